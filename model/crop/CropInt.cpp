// Helpers shared by the run driver's own files.
#include "model/crop/CropInt.h"

#include "model/soil/SoilBioPlacement.h"

namespace kelvo::crop {

// Packs the loose arguments into one batch record; percentages are passed on unconverted, so
// amount and shares must arrive in the units the header gives.
void PlaceResidue(double amount, double pctIncorp, int distMode, float distDepth,
                  const soil::LayerSingles& dist, double depth, const ResidueComposition& comp,
                  const soil::SoilProfile& profile, soil::ElementPools& C, soil::ElementPools& N,
                  soil::ElementPools& P, soil::SoilBioParams& params, double& cIn, double& nIn,
                  double& pIn) {
  soil::FOMBatch b;
  b.Amount = amount;
  b.PctIncorp = pctIncorp;
  b.DistMode = distMode;
  b.DistDepth = distDepth;
  b.Distribution = dist;
  b.Depth = depth;
  b.PctC = comp.C;
  b.PctN = comp.N;
  b.PctP = comp.P;
  b.SlowCPct = comp.SloC;
  b.IntermdCPct = comp.IntC;
  b.SlowNPct = comp.SloN;
  b.VolNFrac = 0;
  // Empty rate arrays stand for no rates set by the caller, which leaves decay to the pools' own.
  soil::RateArray slo{}, inter{}, rap{};
  // The three totals pass through by reference and are not reset here, so several placements add
  // up until the caller clears them.
  soil::FOM_Placement(b, slo, inter, rap, C, N, P, params, profile.Thick, profile.NL, cIn, nIn,
                      pIn);
}

}  // namespace kelvo::crop
