// End-of-day integration and harvest residues.
#include "model/crop/EndOfDay.h"

#include <algorithm>
#include <cmath>

#include "foundation/Globals.h"
#include "foundation/RunLog.h"
#include "model/crop/CropInt.h"
#include "model/crop/SimpleCropModel.h"
#include "model/soil/WaterBal.h"

namespace kelvo::crop {

void IntegrateDay(RunContext& r) {
  soil::SoilProfile& p = r.Profile;
  soil::CopyLayerArrays(p.SATToday, p.SWToday, p.SAT, p.SW);
  if (r.CropLetter == "S" && r.Simple.Growing) {
    SimpleCropEndOfDay(r.Simple, r.RootLoss);
    r.RelatvTT += r.Simple.TTtoMatr > 0 ? r.Simple.dThrTime / r.Simple.TTtoMatr : 0.001f;
  } else if (r.CropLetter == "C" && r.Complex.Growing) {
    if (InstalledComplexCrop().UpdateStateVars) InstalledComplexCrop().UpdateStateVars(r);
  }
  if (NitrogenOn && p.NL >= 1 && !r.C.RapFOM.Empty()) {
    soil::IntegrateSoilBio(r.Params, r.C, r.N, r.P, r.CFluxes, r.NFluxes, r.PFluxes, p.ResidueMass,
                           p.NL, r.FertInC, r.FertInN, r.FertInP, r.PlantFomN, r.PlantFomP,
                           r.Totals, r.CropAge, r.HarvestFlag ? -1 : 0);
  }
}

namespace {

// Removal of one element with the harvest [kg ha-1]: the grain at its
// concentration and the removed share of the rest, never more than the
// shoot's share of what the crop holds. A crop yields its grain whether it
// had finished or not.
double Removal(const RunContext& r, double Np, double grainConc) {
  const double X = r.CropRootMass, S = r.CropShootMass, V = r.CropHarvestIndex;
  const double R = r.HarvestBPFrac;
  if (X + S <= 0) return 0;
  const double grain = 10 * S * V * grainConc;
  const double rest = std::max(0.0f, static_cast<float>(Np - grain));
  return std::min(S * Np / (X + S), grain + rest * S * (1 - V) * R / (X + S));
}

double GrainConcentration(const RunContext& r, const soil::CropNutrient& nut) {
  if (r.CropLetter == "S") return nut.GrnAtMt;
  if (r.CropLetter == "C") return nut.MxKr * nut.RlKr;
  return 0;
}

// The living crop's account of one element after the harvest.
void SettleLivePlant(double& Np, double removal, double roots, double surface, double standing,
                     bool finished, const char* element) {
  Np = Np - removal - roots - surface - standing;
  if (!finished) {
    // A green crop's residues take all that was not removed, so only
    // rounding is left; nothing may stay for the next crop to overwrite.
    if (std::fabs(Np) <= 0.0001) Np = 0;
    return;
  }
  if (std::fabs(Np) > 0.0001) {
    ReportError(false, std::string("Live Plant ") + element + " has not zeroed after maturity");
  } else {
    Np = 0;
  }
}

}  // namespace

void HarvestResidues(RunContext& r) {
  if (r.Profile.NL < 1 || r.C.RapFOM.Empty()) return;
  const double X = r.CropRootMass, S = r.CropShootMass, V = r.CropHarvestIndex;
  const double R = r.HarvestBPFrac, E = r.HarvestKnDnFrac;
  const bool finished = r.CropFinished;

  const double removeN = Removal(r, r.N.InPlants, GrainConcentration(r, r.NNutrient));
  const double removeP = Removal(r, r.P.InPlants, GrainConcentration(r, r.PNutrient));
  r.NFluxes.HarvestToday = removeN;
  r.PFluxes.HarvestToday = removeP;

  // The shoot left in the field: the by-product not removed once the grain
  // has left, finished or not (the grain's mass leaves with its N and P and
  // is never also returned).
  const double shootLeft = S * (1 - V) * (1 - R);
  // The residues' N and P content: what the crop holds less the removal,
  // over all the mass returned, roots or shoot alone included; 0 only when
  // nothing is returned.
  double pctN = 0, pctP = 0;
  const double residue = 10 * (X + shootLeft);
  if (residue > 0) {
    pctN = 100 * (r.N.InPlants - removeN) / residue;
    pctP = 100 * (r.P.InPlants - removeP) / residue;
  }
  // What each placement adds, to settle the living crop's account.
  const double rootN0 = r.PlantFomN, rootP0 = r.PlantFomP;
  const double surfN0 = r.SurfaceResN, surfP0 = r.SurfaceResP;
  const double standN0 = r.StandingResN, standP0 = r.StandingResP;
  // Every crop leaves its roots and the shoot not removed: the whole plant
  // account leaves the living crop at harvest, green or finished.
  const ResidueComposition roots{r.RootC, pctN, pctP, r.RootSloC, r.RootIntC, r.RootSloN};
  PlaceResidue(10 * X, 100, r.CropRootFront, r.CropRootDepth, r.CropRootDist, r.CropRootDepth,
               roots, r.Profile, r.C, r.N, r.P, r.Params, r.PlantFomC, r.PlantFomN, r.PlantFomP);
  const soil::LayerSingles noShares{};
  if (R < 1) {
    const ResidueComposition veg{r.VegC, pctN, pctP, r.VegSloC, r.VegIntC, r.VegSloN};
    PlaceResidue(10 * shootLeft * E, 0, 0, 0, noShares, 0, veg, r.Profile, r.C, r.N, r.P, r.Params,
                 r.SurfaceResC, r.SurfaceResN, r.SurfaceResP);
    PlaceResidue(10 * shootLeft * (1 - E), 0, 0, 0, noShares, -1, veg, r.Profile, r.C, r.N, r.P,
                 r.Params, r.StandingResC, r.StandingResN, r.StandingResP);
  }
  r.N.Harvested += removeN;
  r.P.Harvested += removeP;
  SettleLivePlant(r.N.InPlants, removeN, r.PlantFomN - rootN0, r.SurfaceResN - surfN0,
                  r.StandingResN - standN0, finished, "N");
  SettleLivePlant(r.P.InPlants, removeP, r.PlantFomP - rootP0, r.SurfaceResP - surfP0,
                  r.StandingResP - standP0, finished, "P");
}

}  // namespace kelvo::crop
