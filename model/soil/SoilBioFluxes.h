// The day's carbon, nitrogen and phosphorus fluxes between the soil pools (one
// ElementFluxes record per element) and the first-order decay rule that nearly
// every flux uses. The daily transformations write the fluxes, the end-of-day
// integration applies them to the pools, the mass balance and the results
// writer read them.
#pragma once

#include "model/soil/SoilPools.h"

namespace kelvo::soil {

// Fluxes of one element for the current day [kg ha-1 d-1]. Arrays run -1..NL
// (-1 standing dead matter, 0 the surface, 1..NL the soil layers). One record
// type serves all three elements; a field an element does not use stays 0.
// Nothing clears the record between days: each writer overwrites what it sets.
struct ElementFluxes {
  PoolArray FertToLabile;     // Fert decayed into Labile (N, P) [kg ha-1]
  PoolArray FertToActIno;     // C Fert decayed into ActIno [kg ha-1]
  PoolArray ActInoToSloIno;   // P ActIno moved to SloIno [kg ha-1]
  PoolArray ActInoToLabile;   // P ActIno moved to Labile [kg ha-1]
  PoolArray ActOrgToSloOrg;   // non-respired part of the C ActOrg decay, into SloOrg [kg ha-1]
  PoolArray SloInoToActIno;   // C SloIno decayed into ActIno [kg ha-1]
  PoolArray SloOrgToResOrg;   // non-respired part of the C SloOrg decay, into ResOrg [kg ha-1]
  PoolArray RapFOMToActOrg;   // non-respired part of the C RapFOM decay, into ActOrg; 0 at -1 [kg ha-1]
  PoolArray IntFOMToActOrg;   // the same for IntFOM [kg ha-1]
  PoolArray SloFOMToSloOrg;   // the same for SloFOM, into SloOrg [kg ha-1]
  PoolArray LabileLoss;       // labile N that leaves the soil [kg ha-1]
  PoolArray FlowOut;          // labile N leaving each layer downward; 0 = surface into layer 1,
                              // NL = leached [kg ha-1]
  PoolArray FlowNet;          // net labile N a layer (0..NL) loses by water movement [kg ha-1]
  PoolArray Uptake;           // crop uptake from each soil layer 1..NL (N, P) [kg ha-1]
  double HarvestToday = 0;    // removed by harvest today (N, P; set by the harvest) [kg ha-1]
  PoolArray ActInoCO2;        // CO2-C of the ActIno decay [kg ha-1]
  PoolArray ActOrgCO2;        // CO2-C of the ActOrg decay [kg ha-1]
  PoolArray SloOrgCO2;        // CO2-C of the SloOrg decay [kg ha-1]
  PoolArray ResOrgCO2;        // CO2-C of the ResOrg decay (the whole decay) [kg ha-1]
  PoolArray RapFOMCO2;        // CO2-C of the RapFOM decay (the whole decay at -1) [kg ha-1]
  PoolArray IntFOMCO2;        // CO2-C of the IntFOM decay; 0 at -1 [kg ha-1]
  PoolArray SloFOMCO2;        // CO2-C of the SloFOM decay; 0 at -1 [kg ha-1]
  double TillRapFOM = 0;      // standing dead RapFOM knocked down by the last tillage [kg ha-1]
  double TillIntFOM = 0;      // the same for IntFOM [kg ha-1]
  double TillSloFOM = 0;      // the same for SloFOM [kg ha-1]
  double ActOrgToLayer1 = 0;  // surface ActOrg moved into layer 1 [kg ha-1]
  double SloOrgToLayer1 = 0;  // surface SloOrg moved into layer 1 [kg ha-1]
  double ResOrgToLayer1 = 0;  // surface ResOrg moved into layer 1 [kg ha-1]
  double FertVolLoss = 0;     // N volatilized today from FertVolatile [kg ha-1]
  double ResVolLoss = 0;      // N volatilized today from ResVolatile [kg ha-1]
  double Fixation = 0;        // N fixed by the crop today [kg ha-1]
};

// Sizes every array of the record to -1..NL, all 0, and sets the scalars to 0.
// The soil biochemistry set-up calls it once per run for each element.
void SizeElementFluxes(ElementFluxes& fluxes, int NL);

// Decay of a pool today [kg ha-1]: 0 unless Amount is above 5 kg/ha; else
// Rate x Amount x F6 x F1 x F8 times, when F2 exceeds 1, F2 x the smallest of
// F3, F4, F5, F7, otherwise the smallest of F2, F3, F4, F5, F7.
// Slots: F1 clay, F2 moisture, F3 organic carbon, F4 N limit, F5 P limit,
// F6 temperature, F7 depth, F8 tillage (1 where a flux has none).
// The result is kept within 0..Amount: a pool never loses more than it holds,
// and a factor that has turned negative never makes a pool grow.
double DecayAmount(double Amount, float Rate, double F1, double F2, double F3, double F4,
                   double F5, double F6, double F7, double F8);

}  // namespace kelvo::soil
