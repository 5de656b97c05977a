// Shared fixtures of the soil tests: a typical 120 cm loam soil laid onto the
// simulation layers through InitSoilProfile, its pools set up the way a run
// sets them up, and access to the run log the soil procedures report into.
// The water-balance, soil-temperature and biochemistry tests reuse them.
#pragma once

#include <string>
#include <vector>

#include "model/soil/SoilPools.h"
#include "model/soil/SoilProfile.h"

namespace kelvo::soil::test {

// One Soil_Layers row as the soil reader delivers it (-99 = missing).
struct SoilLayerRow {
  float Zlyr;        // bottom depth [cm]
  float BD;          // bulk density [g cm-3]
  float Clay;        // [%]
  float Silt;        // [%]
  float OC;          // organic carbon [%]
  float TotN;        // total nitrogen [%]
  float CaCo;        // calcium carbonate [%]
  float pH;          // [-]
  float SHF;         // root growth factor [0..1]
  float DUL;         // drained upper limit [cm3 cm-3]
  float LL;          // lower limit [cm3 cm-3]
  float SAT;         // saturated water content [cm3 cm-3]
  float SWCN;        // saturated conductivity [cm h-1]
  double P_ActIno;   // [ppm]
  double P_SloIno;   // [ppm]
  double P_Labile;   // [ppm]
  float SBioDepF;    // depth factor of the soil biology [-]
};

// The five layers of the loam soil "LOAM120": sand 40-45 %, clay 20-26 %,
// organic carbon falling from 1.2 % to 0.2 %, 120 cm deep (NL = 10).
std::vector<SoilLayerRow> LoamRows();

// Fills the input half of a zeroed profile from the rows as the soil reader
// does (PondMax in cm, SWCN in cm/h, InKInfil = SWCN / 10, NLIn), without
// calling InitSoilProfile.
SoilProfile ProfileFromRows(const std::vector<SoilLayerRow>& rows, float pondMax = 0.5f);

// The loam soil completed by InitSoilProfile (asserts success).
SoilProfile LoamProfile();

// A profile with its pools and parameters as the run's set-up leaves them:
// RESET_SOIL_BIO, the clay factor, the environment factors at their set-up
// values (MoistFactor, NLimFactor, PLimFactor, TempFactor 1; SatFactor,
// OCFactor 0; MulchTransferFactor 1), FertRate 0, Sol = Labile x LabInSol and
// each Total. Kinetic rates and CO2 shares are left 0 (they come from the
// system database); set them in the test that needs them.
struct SoilState {
  SoilProfile Profile;
  ElementPools C;
  ElementPools N;
  ElementPools P;
  SoilBioParams Params;
};
SoilState StateFromRows(const std::vector<SoilLayerRow>& rows);
SoilState LoamState();

// The warnings list of the run log, and a fresh run log with the fatal flag
// cleared.
std::vector<std::string> RunLogLines();
void ClearRunLog();

}  // namespace kelvo::soil::test
