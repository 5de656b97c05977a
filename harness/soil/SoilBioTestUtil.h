// Small hand-made soils for the soil biochemistry tests: layers of given
// thickness, pool and parameter records sized for them with neutral factors,
// the kinetic rates of the system database, and run-log helpers.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/Calendar.h"
#include "harness/soil/SoilFixtures.h"
#include "model/soil/SoilBio.h"
#include "model/soil/SoilBioFluxes.h"
#include "model/soil/SoilPools.h"
#include "model/soil/SoilProfile.h"

namespace kelvo::soil::test {

// Sets NL, Thick, LayerTop, LayerBottom and LayerMid from the thicknesses.
inline void SetLayers(SoilProfile& profile, std::initializer_list<float> thicknesses) {
  int L = 0;
  float bottom = 0;
  for (float t : thicknesses) {
    ++L;
    profile.Thick[L] = t;
    profile.LayerTop[L] = bottom;
    profile.LayerMid[L] = bottom + t / 2;
    bottom += t;
    profile.LayerBottom[L] = bottom;
  }
  profile.NL = L;
  profile.Thick[L + 1] = 5;
}

inline void SizePools(ElementPools& e, int NL) {
  for (PoolArray* a : {&e.Fert, &e.ActIno, &e.SloIno, &e.Labile, &e.Sol, &e.ActOrg, &e.SloOrg,
                       &e.ResOrg, &e.RapFOM, &e.IntFOM, &e.SloFOM, &e.Plants, &e.FertRate,
                       &e.RapFOMRate, &e.IntFOMRate, &e.SloFOMRate}) {
    a->Resize(-1, NL);
  }
}

// Every per-layer array sized -1..NL; all factors 1 (the FOM ratios, the
// conversion factors, SatFactor and OCFactor 0).
inline void SizeParams(SoilBioParams& p, int NL) {
  for (PoolArray* a : {&p.DepthFactor, &p.ClayFactor, &p.MoistFactor, &p.NLimFactor,
                       &p.PLimFactor, &p.TempFactor, &p.DecompFactor, &p.DecompSettled,
                       &p.DecompTilled}) {
    a->Resize(-1, NL);
    a->Fill(1.0);
  }
  for (PoolArray* a : {&p.SatFactor, &p.OCFactor, &p.SloFOMNC, &p.IntFOMNC, &p.RapFOMNC,
                       &p.SloFOMPC, &p.IntFOMPC, &p.RapFOMPC, &p.KgHaToPpm, &p.PpmToKgHa}) {
    a->Resize(-1, NL);
  }
  p.MulchTransferFactor = 1;
}

// A hand-made soil of the given layers with empty pools.
struct SmallSoil {
  SoilProfile Profile;
  ElementPools C, N, P;
  ElementFluxes CF, NF, PF;
  SoilBioParams Params;
  explicit SmallSoil(std::initializer_list<float> thicknesses) {
    SetLayers(Profile, thicknesses);
    const int NL = Profile.NL;
    SizePools(C, NL);
    SizePools(N, NL);
    SizePools(P, NL);
    SizeParams(Params, NL);
    SizeElementFluxes(CF, NL);
    SizeElementFluxes(NF, NL);
    SizeElementFluxes(PF, NL);
  }
};

// The kinetic rates and CO2 shares of the system database's
// Soil_Bio_Kinetic_Par rows, as the soil biochemistry set-up reads them.
inline void SetKineticRates(ElementPools& C, ElementPools& N, ElementPools& P,
                            SoilBioParams& params, int NL) {
  const double ActOrg = 0.015, SloFOMAb = 0.0076, SloFOMBl = 0.0095;
  C.ActInoRate = 0.00003;
  C.ActOrgRate = ActOrg;
  C.SloInoRate = 0.000002;
  C.SloOrgRate = ActOrg * 0.015;
  C.ResOrgRate = ActOrg * 0.0045;
  for (int L = -1; L <= NL; ++L) {
    const double slow = L <= 0 ? SloFOMAb : SloFOMBl;
    C.RapFOMRate[L] = slow * (L <= 0 ? 18.2 : 20);
    C.IntFOMRate[L] = slow * (L <= 0 ? 1.7 : 8);
    C.SloFOMRate[L] = slow;
  }
  params.ActInoCO2Frac = 1.0;
  params.ActOrgCO2Frac = 0.6;
  params.SloOrgCO2Frac = 0.55;
  params.RapFOMCO2Frac = 0.55;
  params.IntFOMCO2Frac = 0.45;
  params.SloFOMCO2Frac = 0.30;
  params.MulchToSoilRate = 0.01;
  N.LabileRate = 0.05;
  N.LabInSol = 0.8;
  P.ActInoRate = 0.0001;
  P.ActInoToLabRate = 0.00005;
  P.LabInSol = 0.02;
}

// Run-log lines that contain the text.
inline int CountLines(const std::string& text) {
  int n = 0;
  for (const std::string& line : RunLogLines()) n += line.find(text) != std::string::npos;
  return n;
}

// Number of lines in the run log.
inline int RunLogLinesCount() { return static_cast<int>(RunLogLines().size()); }

// Sets the simulated day (for the dated warnings) and clears the run log.
inline void StartDay(int year = 2001, int doy = 100) {
  SetDateFromYearDoy(year, doy, CurrentDate);
  ClearRunLog();
}

}  // namespace kelvo::soil::test
