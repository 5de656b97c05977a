// Helpers shared by the run driver's own files (not for other modules).
#pragma once

#include "model/soil/SoilPools.h"
#include "model/soil/SoilProfile.h"

namespace kelvo::crop {

// Composition of plant residue [%]: C, N and P content of the dry matter,
// the slow and intermediate shares of its C and the slow share of its N.
struct ResidueComposition {
  double C = 0, N = 0, P = 0, SloC = 0, IntC = 0, SloN = 0;
};

// Places plant residue into the soil pools with FOM_Placement, the pools'
// own decay rates and no volatile N: amount [kg ha-1 dry matter], share
// worked in [%], the spread (distMode above 0: by dist down to distDepth;
// else by thickness down to depth; depth below 0: standing dead matter).
// cIn, nIn, pIn grow by the C, N and P placed [kg ha-1].
void PlaceResidue(double amount, double pctIncorp, int distMode, float distDepth,
                  const soil::LayerSingles& dist, double depth, const ResidueComposition& comp,
                  const soil::SoilProfile& profile, soil::ElementPools& C, soil::ElementPools& N,
                  soil::ElementPools& P, soil::SoilBioParams& params, double& cIn, double& nIn,
                  double& pIn);

}  // namespace kelvo::crop
