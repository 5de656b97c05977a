// The soil of one run: the input layers as the soil database describes them,
// the same soil laid onto the simulation layers, the day's water terms and the
// run totals of the water balance. The run driver owns one SoilProfile per run
// (zeroed at start), the soil reader fills the input half and InitSoilProfile
// completes it; every daily soil procedure then works on it by reference.
#pragma once

#include <string_view>

#include "model/soil/LayerArray.h"

namespace kelvo::soil {

// At most 20 input layers and 20 simulation layers.
inline constexpr int kMaxLayers = 20;

// Simulation-layer array: index 0 is the soil surface, 1..NL the simulation
// layers, entries above NL hold 0. Index 21 holds the virtual 5 cm layer below
// the deepest possible profile that soil temperature and nitrate transport use
// at NL + 1, so that a 20-layer profile stays in range.
using LayerSingles = LayerArray<float, 0, kMaxLayers + 1>;
// Input-layer array: entries 1..NLIn hold the soil database's layers.
using InputSingles = LayerArray<float, 0, kMaxLayers>;

// Standard bottoms of the simulation layers (cm), index 0..20: 0, 2, 7, 15,
// 26, 40, 57, 77, then 100, 125, ... 400 (75 + 25 x (index - 7)).
using StandardBottoms = LayerArray<float, 0, kMaxLayers>;
StandardBottoms StandardLayerBottoms();

struct SoilProfile {
  // Day terms and state scalars.
  float DrainOutflow = 0;       // water leaving through the tile drain today [cm]
  float ProfileDepth = 0;       // bottom of the deepest input layer [cm]
  float PotET = 0;              // potential evapotranspiration of the day [cm]
  float ep = 0;                 // actual transpiration of the day [cm]
  float PotTransp = 0;          // potential transpiration of the day [cm]
  float SoilEvap = 0;           // actual soil evaporation of the day [cm]
  float IrrigToday = 0;         // irrigation water applied today [cm]
  float ResidueCover = 0;       // fraction of the surface covered by residue [-]
  float ResidueMass = 0;        // dry matter of the surface residue [kg ha-1]
  float MulchCapacity = 0;      // water the surface residue can hold [cm]
  float mulchwat = 0;           // water held in the surface residue [cm]
  int NL = 0;                   // number of simulation layers, 1..20
  float ExtractableSW = 0;      // plant-extractable water of the profile [cm]
  float Pond = 0;               // water ponded on the surface [cm]
  float PondMax = 0;            // ponding depth the surface holds [cm]
  float RunoffToday = 0;        // runoff of the day [cm]
  float PondMaxSettled = 0;     // PondMax of the settled, untilled surface [cm]
  float Snow = 0;               // water held in the snow pack [cm]
  float CumDrainOutflow = 0;    // run total of DrainOutflow [cm]
  float WaterStressFactor = 0;  // crop water-stress factor, 1 = no stress [0..1]
  int DrainLayer = 0;           // simulation layer holding the tile drain, -99 = none
  float Infiltration = 0;       // water entering the soil surface today [cm]
  float DampDepth = 0;          // damping depth of the soil temperature wave [cm]

  // Simulation-layer arrays (index 0 = surface, 1..NL layers).
  LayerSingles AirDry;          // air-dry water content [cm3 cm-3]
  LayerSingles LayerTop;        // depth of the layer top [cm]
  LayerSingles BD;              // bulk density [g cm-3]
  LayerSingles CaCo;            // calcium carbonate, as stored in the soil database [%]
  LayerSingles CondA;           // soil heat-conductivity function, term A
  LayerSingles CondB;           // term B
  LayerSingles CondC;           // term C
  LayerSingles CondD;           // term D
  LayerSingles CondE;           // term E
  LayerSingles Clay;            // clay fraction [0..1]
  LayerSingles Thick;           // layer thickness [cm]; NL + 1 = 5 cm virtual layer
  LayerSingles DUL;             // drained upper limit [cm3 cm-3]
  LayerSingles flowd;           // downward flux out of the layer bottom; 0 = infiltration [cm d-1]
  LayerSingles FlowUp;          // upward flux across the top of layer i + 1, at i [cm d-1]
  LayerSingles EvapWeight;      // weight of the layer in soil evaporation [-]
  LayerSingles KInfil;          // conductivity used for infiltration [cm d-1]
  LayerSingles LL;              // lower limit of plant-extractable water [cm3 cm-3]
  LayerSingles SATToday;        // saturated water content during the day [cm3 cm-3]
  LayerSingles SWToday;         // water content during the day [cm3 cm-3]
  LayerSingles OC;              // organic carbon [%]
  LayerSingles RootUptake;      // water taken up by roots today [cm d-1]
  LayerSingles Sand;            // sand fraction [0..1]; -99 where the texture is impossible
  LayerSingles SAT;             // saturated water content at the end of the day [cm3 cm-3]
  LayerSingles BDSettled;       // bulk density of the settled soil [g cm-3]
  LayerSingles SWCNSettled;     // saturated conductivity of the settled soil [cm d-1]
  LayerSingles SHF;             // root growth factor [0..1]
  LayerSingles CumRainEnergy;   // rain energy that reached the layer since the last tillage
  LayerSingles Silt;            // silt fraction [0..1]
  LayerSingles ST;              // soil temperature; NL + 1 = deep boundary [deg C]
  LayerSingles STPrev;          // soil temperature of the previous step [deg C]
  LayerSingles SW;              // water content at the end of the day [cm3 cm-3]
  LayerSingles SWCN;            // saturated hydraulic conductivity [cm d-1]
  LayerSingles DrainCoef;       // fraction of the drainable water that drains in a day [-]
  LayerSingles BDTilled;        // bulk density right after the last tillage [g cm-3]
  LayerSingles SWCNTilled;      // saturated conductivity right after the last tillage [cm d-1]
  LayerSingles TotN;            // total nitrogen, as stored in the soil database [%]
  LayerSingles LayerMid;        // depth of the layer centre [cm]
  LayerSingles LayerBottom;     // depth of the layer bottom; index 0 = 0 [cm]
  LayerSingles pH;              // pH as stored in the soil database [-]

  // Input half: entries 1..NLIn, one per Soil_Layers row in rising Zlyr.
  int NLIn = 0;                 // number of input layers, 1..20
  InputSingles InBD;            // bulk density [g cm-3]
  InputSingles InCaCo;          // calcium carbonate [%]
  InputSingles InClay;          // clay [%]; a fraction [0..1] after InitSoilProfile
  InputSingles InDUL;           // drained upper limit, given or estimated [cm3 cm-3]
  InputSingles InKInfil;        // infiltration conductivity: SWCN / 10 [cm h-1]; [cm d-1] after InitSoilProfile
  InputSingles InLL;            // lower limit, given or estimated [cm3 cm-3]
  InputSingles InOC;            // organic carbon [%]
  InputSingles InPAW;           // estimated plant-available water, InDUL - InLL [cm3 cm-3]
  InputSingles InSand;          // sand [%] during the checks, a fraction [0..1] after them
  InputSingles InSAT;           // saturated water content, given or estimated [cm3 cm-3]
  InputSingles InSHF;           // root growth factor [0..1]
  InputSingles InSilt;          // silt [%]; a fraction [0..1] after InitSoilProfile
  InputSingles InStones;        // stones, 0 = none [% by volume]
  InputSingles InSWInit;        // initial water content [cm3 cm-3]
  InputSingles InSWCN;          // saturated conductivity [cm h-1] as read; [cm d-1] after InitSoilProfile
  InputSingles InTotN;          // total nitrogen [%]
  InputSingles InZlyr;          // bottom depth of the input layer [cm]
  InputSingles InpH;            // pH [-]

  // Run totals of the water balance.
  float CumEP = 0;              // transpiration [cm]
  float CumSoilEvap = 0;        // soil evaporation [cm]
  float CumET = 0;              // ep + SoilEvap [cm]
  float CumRain = 0;            // precipitation handed to the water balance [cm]
  int IrrigCount = 0;           // days with irrigation
  float CumDrain = 0;           // drainage out of the profile bottom [cm]
  float CumIrrig = 0;           // irrigation [mm] (not cm)
  float CumRunoff = 0;          // runoff [cm]
};

// Lays a soil of the given depth onto the standard bottoms. count is the
// number of standard bottoms (20); bottoms and thick receive indexes 1..20
// (0 where unused); nl receives the number of layers. Below 400 cm the soil is
// not simulated. A last layer thinner than three quarters of the one above is
// evened out with it (both take half their combined thickness). A depth of 0
// or less gives nl = 0 and empty arrays (InitSoilProfile refuses such a soil
// before it gets here).
void SetSimLayers(int count, const StandardBottoms& standard, float depth,
                  LayerSingles& bottoms, LayerSingles& thick, int& nl);

// Completes the profile once the soil reader has filled PondMax, NLIn and the
// input arrays 1..NLIn (a missing database value arrives as -99): checks and
// estimates the input layers, converts conductivities from cm/h to cm/day,
// builds the simulation layers and maps every property onto them, and derives
// the per-layer constants of the water balance. Problems with single values
// are warnings through the run log; a missing OC, TotN or CaCo counts as 0, a
// missing pH as 7 and a missing SHF as 1, each field with one warning. A
// missing clay or silt takes the nearest layer's value; a soil with none in
// any layer gets its texture from each layer's LL and DUL (the inverse of the
// water-limit estimate), with one warning each. The reader sets NLIn to the number of Soil_Layers rows even when there are
// more than 20 (it fills only 20). A soil that cannot be simulated (no
// layers, more than 20, a missing or non-rising bottom depth, bulk densities
// missing or not above 0 (one report naming the layers), neither texture nor
// water limits, water limits that are missing and cannot be estimated) is a
// fatal report naming soilId; no simulation layers are then built (NL stays as it
// was, 0 in a fresh profile) and the result is false. Otherwise true.
bool InitSoilProfile(SoilProfile& profile, std::string_view soilId);

}  // namespace kelvo::soil
