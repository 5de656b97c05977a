// The soil carbon, nitrogen and phosphorus pools of one run (one ElementPools
// record per element) and the rates and multipliers shared by the three
// elements (SoilBioParams), with RESET_SOIL_BIO that sizes them for the
// simulation layers and sets the initial pools from the soil profile.
// Pool layer index: -1 standing dead matter, 0 the surface (residue, litter,
// mulch), 1..NL the simulation layers of SoilProfile. Input-layer arrays
// (Db...) run 1..NLIn. Amounts are kg of the element per hectare in the layer
// [kg ha-1]; rates are fractions of the pool per day [d-1].
#pragma once

#include "model/soil/LayerArray.h"
#include "model/soil/SoilProfile.h"

namespace kelvo::soil {

// Per-layer array of the pools and parameters, sized once at run set-up
// (-1..NL, or 1..NLIn for the input-layer arrays) and never resized.
using PoolArray = LayerVector<double>;

// The three elements of the soil model.
enum class Element { C, N, P };

// Pools of one element. A field an element does not use stays 0; an array it
// does not use stays unsized (C: Fert, ActIno, SloIno, ActOrg, SloOrg, ResOrg,
// RapFOM, IntFOM, SloFOM; N: Fert, Labile, Sol, the six organic pools, Plants;
// P: all twelve pool arrays).
struct ElementPools {
  double Harvested = 0;      // removed from the field by harvest, cumulative [kg ha-1]
  double Leached = 0;        // N leached below the deepest layer, cumulative [kg ha-1]
  double InPlants = 0;       // held in the live crop as the soil model accounts it [kg ha-1]
  double FertVolatile = 0;   // N of surface fertilizer waiting for volatilization [kg ha-1]
  double ResVolatile = 0;    // N of surface residue waiting for volatilization [kg ha-1]
  double Fixed = 0;          // N fixed by the crop, cumulative [kg ha-1]
  PoolArray Fert;            // fertilizer not yet released, -1..NL [kg ha-1]
  PoolArray ActIno;          // active inorganic pool (C, P) [kg ha-1]
  PoolArray SloIno;          // slow inorganic pool (C, P) [kg ha-1]
  PoolArray Labile;          // labile (exchangeable) inorganic pool (N, P) [kg ha-1]
  PoolArray Sol;             // part of Labile in solution: Labile x LabInSol (N, P) [kg ha-1]
  PoolArray ActOrg;          // active soil organic matter [kg ha-1]
  PoolArray SloOrg;          // slow soil organic matter [kg ha-1]
  PoolArray ResOrg;          // resistant soil organic matter [kg ha-1]
  PoolArray RapFOM;          // rapidly decomposing fresh organic matter [kg ha-1]
  PoolArray IntFOM;          // intermediate fresh organic matter [kg ha-1]
  PoolArray SloFOM;          // slowly decomposing fresh organic matter [kg ha-1]
  PoolArray Plants;          // taken up by crops from the layer, run total (N, P) [kg ha-1]
  double Total = 0;          // soil total at the last mass-balance check [kg ha-1]
  PoolArray DbActIno;        // Soil_Layers P_ActIno by input layer, 1..NLIn [ppm]
  PoolArray DbSloIno;        // Soil_Layers P_SloIno by input layer, 1..NLIn [ppm]
  PoolArray DbLabile;        // Soil_Layers P_Labile by input layer, 1..NLIn [ppm]
  PoolArray FertRate;        // daily release rate of Fert, -1..NL [d-1]
  double ActInoRate = 0;     // daily rate of ActIno (C, P) [d-1]
  double ActInoToLabRate = 0;  // part of the P ActInoRate that goes to Labile [d-1]
  double ActOrgRate = 0;     // daily rate of ActOrg (C) [d-1]
  double SloOrgRate = 0;     // daily rate of SloOrg = ActOrgRate x 0.015 (C) [d-1]
  double SloInoRate = 0;     // daily rate of SloIno (C, P) [d-1]
  double ResOrgRate = 0;     // daily rate of ResOrg = ActOrgRate x 0.0045 (C) [d-1]
  PoolArray RapFOMRate;      // daily rate of RapFOM by layer (C) [d-1]
  PoolArray IntFOMRate;      // daily rate of IntFOM by layer (C) [d-1]
  PoolArray SloFOMRate;      // daily rate of SloFOM by layer (C) [d-1]
  double LabileRate = 0;     // daily rate of the labile pool's loss (N, P) [d-1]
  double LabInSol = 0;       // share of the labile pool in solution (N, P) [-]
  double FertVolFrac = 0;    // share of a fertilizer's surface N entering FertVolatile [-]
  double FertVolRate = 0;    // daily volatilization rate of FertVolatile [d-1]
  double ResVolRate = 0;     // daily volatilization rate of ResVolatile [d-1]
};

// Rates, environment multipliers and per-layer conversion factors shared by
// the three elements. Per-layer arrays run -1..NL.
struct SoilBioParams {
  double ActInoCO2Frac = 0;    // share of decayed ActIno C lost as CO2 [-]
  double ActOrgCO2Frac = 0;    // share of decayed ActOrg C lost as CO2 [-]
  double SloOrgCO2Frac = 0;    // share of decayed SloOrg C lost as CO2 [-]
  double RapFOMCO2Frac = 0;    // share of decayed RapFOM C lost as CO2 [-]
  double IntFOMCO2Frac = 0;    // share of decayed IntFOM C lost as CO2 [-]
  double SloFOMCO2Frac = 0;    // share of decayed SloFOM C lost as CO2 [-]
  double MulchToSoilRate = 0;  // daily transfer of surface organic matter into layer 1 [d-1]
  PoolArray DepthFactor;       // SBioDepF on the simulation layers; 1 at -1 and 0 [-]
  PoolArray DbDepthFactor;     // Soil_Layers SBioDepF by input layer, 1..NLIn [-]
  PoolArray ClayFactor;        // clay multiplier of organic-matter decay [-]
  PoolArray MoistFactor;       // moisture multiplier of decay; 1 at set-up [-]
  PoolArray NLimFactor;        // N-availability multiplier of decay; 1 at set-up [-]
  PoolArray PLimFactor;        // P-availability multiplier of decay; 1 at set-up [-]
  PoolArray TempFactor;        // temperature multiplier of decay; 1 at set-up [-]
  double MulchTransferFactor = 0;  // multiplier of the surface-to-soil transfer (1 or 5) [-]
  PoolArray SatFactor;         // saturation multiplier of the labile-N loss; 0 at set-up [-]
  PoolArray OCFactor;          // organic-carbon multiplier of the labile-N loss; 0 at set-up [-]
  PoolArray DecompFactor;      // current tillage multiplier of decomposition, 1 = untilled [-]
  PoolArray DecompSettled;     // multiplier of the settled soil that DecompFactor returns to [-]
  PoolArray DecompTilled;      // multiplier right after the latest tillage [-]
  PoolArray SloFOMNC;          // N:C ratio of SloFOM [-]
  PoolArray IntFOMNC;          // N:C ratio of IntFOM [-]
  PoolArray RapFOMNC;          // N:C ratio of RapFOM [-]
  PoolArray SloFOMPC;          // P:C ratio of SloFOM [-]
  PoolArray IntFOMPC;          // P:C ratio of IntFOM [-]
  PoolArray RapFOMPC;          // P:C ratio of RapFOM [-]
  PoolArray KgHaToPpm;         // 1 / PpmToKgHa; 0 where PpmToKgHa is not above 0 [ppm per kg ha-1]
  PoolArray PpmToKgHa;         // 0.1 x BD x Thick; 0 at -1 and 0 [kg ha-1 per ppm]
};

// Sizes the pool arrays and the per-layer arrays of params for the simulation
// layers (-1..NL) and sets the initial pools from the profile: organic C split
// by the texture group's active share, inorganic C from CaCO3, organic N and P
// by fixed C:N and C:P ratios, the rest of the total N as labile N, the P
// pools from the soil's P_ActIno, P_SloIno and P_Labile (ppm). Lays the
// profile's layers out again (ProfileDepth, LayerBottom, Thick, NL), with the
// same result as InitSoilProfile. Expects NLIn, InZlyr and the simulation
// arrays BD, OC, CaCo, Clay, Sand and TotN of the profile, and DbActIno,
// DbSloIno, DbLabile of P and DbDepthFactor of params for input layers
// 1..NLIn. A missing OC, CaCO3, total N or P pool (below 0) counts as 0 and a
// missing depth factor as 1, each with one warning, so no pool starts
// negative. A profile without usable layers (NLIn outside 1..20 or a deepest
// bottom of 0 or less) is a fatal report and the result is false; otherwise
// true.
bool RESET_SOIL_BIO(SoilProfile& profile, ElementPools& C, ElementPools& N,
                    ElementPools& P, SoilBioParams& params);

// Clay multiplier of organic-matter decay for a soil layer with clay
// percentage c: 0.93 - 0.0042 x c above 20 %, else 1 - 0.0005 x c^2. A
// missing (negative) clay content counts as 0 % (factor 1).
double ClayFactor(double clayPercent);

// Sizes params.ClayFactor to -1..NL: 1 for layers -1 and 0, ClayFactor of
// Clay x 100 in the soil layers.
void SetClayFactor(const SoilProfile& profile, SoilBioParams& params);

// The element's soil total over layers -1..NL as the set-up takes it after
// RESET_SOIL_BIO: C: ActIno + SloIno + the six organic pools; N: Labile + the
// six organic pools; P: ActIno + SloIno + Labile + the six organic pools.
// Unsized arrays count as 0.
double Total(const ElementPools& pools, Element element);

}  // namespace kelvo::soil
