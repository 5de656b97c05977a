// Shared fixtures of the soil tests: the loam soil and the run log access.
#include "harness/soil/SoilFixtures.h"

#include <stdexcept>

#include "foundation/Globals.h"
#include "foundation/RunLog.h"

namespace kelvo::soil::test {

// Rows are filled by position in the column order of the heading. The first column is the
// cumulative depth, 15 to 120, not the layer thickness.
std::vector<SoilLayerRow> LoamRows() {
  //  Zlyr   BD   Clay Silt  OC   TotN  CaCo pH   SHF  DUL   LL    SAT   SWCN  ActIno SloIno Labile DepF
  return {
      {15, 1.35f, 20, 40, 1.2f, 0.12f, 0, 6.5f, 1.0f, 0.28f, 0.12f, 0.45f, 1.2f, 20, 80, 10, 1.0f},
      {30, 1.40f, 22, 38, 0.8f, 0.09f, 0, 6.6f, 0.8f, 0.28f, 0.13f, 0.43f, 0.9f, 15, 70, 8, 1.0f},
      {60, 1.45f, 24, 36, 0.5f, 0.06f, 0, 6.8f, 0.5f, 0.27f, 0.13f, 0.41f, 0.6f, 10, 60, 5, 0.8f},
      {90, 1.50f, 25, 35, 0.3f, 0.04f, 0.5f, 7.2f, 0.2f, 0.26f, 0.13f, 0.39f, 0.4f, 8, 50, 3, 0.5f},
      {120, 1.55f, 26, 34, 0.2f, 0.03f, 1.0f, 7.5f, 0.1f, 0.26f, 0.13f, 0.38f, 0.3f, 5, 40, 2, 0.3f},
  };
}

// Copies the zero-based rows into the profile's one-based input arrays, stopping at kMaxLayers.
// The layers used for simulation exist only after InitSoilProfile has run on the result.
SoilProfile ProfileFromRows(const std::vector<SoilLayerRow>& rows, float pondMax) {
  SoilProfile p;
  p.PondMax = pondMax;
  const int n = static_cast<int>(rows.size());
  p.NLIn = n;
  for (int i = 1; i <= n && i <= kMaxLayers; ++i) {
    const SoilLayerRow& r = rows[static_cast<std::size_t>(i - 1)];
    p.InZlyr[i] = r.Zlyr;
    p.InBD[i] = r.BD;
    p.InClay[i] = r.Clay;
    p.InSilt[i] = r.Silt;
    p.InOC[i] = r.OC;
    p.InTotN[i] = r.TotN;
    p.InCaCo[i] = r.CaCo;
    p.InpH[i] = r.pH;
    p.InSHF[i] = r.SHF;
    p.InDUL[i] = r.DUL;
    p.InLL[i] = r.LL;
    p.InSAT[i] = r.SAT;
    p.InSWCN[i] = r.SWCN;
    // Infiltration conductivity is derived, not listed: a SWCN of 1.2 gives 0.12.
    p.InKInfil[i] = r.SWCN / 10;
  }
  return p;
}

// Throws instead of returning a half-built soil, so a bad fixture stops the test at once.
SoilProfile LoamProfile() {
  SoilProfile p = ProfileFromRows(LoamRows());
  if (!InitSoilProfile(p, "LOAM120")) throw std::logic_error("loam fixture did not initialise");
  return p;
}

// Builds in a fixed order: profile, database inputs, pools, factors, dissolved share, totals.
SoilState StateFromRows(const std::vector<SoilLayerRow>& rows) {
  SoilState s;
  s.Profile = ProfileFromRows(rows);
  if (!InitSoilProfile(s.Profile, "FIXTURE")) throw std::logic_error("soil did not initialise");
  const int nIn = s.Profile.NLIn;
  // These inputs follow the rows, 1..NLIn, while the arrays resized further down follow the
  // simulated layers, -1..NL. They must be filled before RESET_SOIL_BIO runs.
  s.P.DbActIno.Resize(1, nIn);
  s.P.DbSloIno.Resize(1, nIn);
  s.P.DbLabile.Resize(1, nIn);
  s.Params.DbDepthFactor.Resize(1, nIn);
  for (int i = 1; i <= nIn; ++i) {
    const SoilLayerRow& r = rows[static_cast<std::size_t>(i - 1)];
    s.P.DbActIno[i] = r.P_ActIno;
    s.P.DbSloIno[i] = r.P_SloIno;
    s.P.DbLabile[i] = r.P_Labile;
    s.Params.DbDepthFactor[i] = r.SBioDepF;
  }
  if (!RESET_SOIL_BIO(s.Profile, s.C, s.N, s.P, s.Params)) {
    throw std::logic_error("soil pools did not initialise");
  }
  const int nl = s.Profile.NL;
  SetClayFactor(s.Profile, s.Params);
  for (PoolArray* a : {&s.Params.MoistFactor, &s.Params.NLimFactor, &s.Params.PLimFactor,
                       &s.Params.TempFactor}) {
    // A factor of 1 leaves a rate unchanged when multiplied in.
    a->Resize(-1, nl);
    a->Fill(1);
  }
  s.Params.SatFactor.Resize(-1, nl);
  s.Params.OCFactor.Resize(-1, nl);
  s.Params.MulchTransferFactor = 1;
  for (ElementPools* e : {&s.C, &s.N, &s.P}) e->FertRate.Resize(-1, nl);
  // SetKineticRates writes to these three arrays without sizing them, so they need their range
  // here.
  s.C.RapFOMRate.Resize(-1, nl);
  s.C.IntFOMRate.Resize(-1, nl);
  s.C.SloFOMRate.Resize(-1, nl);
  for (ElementPools* e : {&s.N, &s.P}) {
    for (int L = 1; L <= nl; ++L) e->Sol[L] = e->Labile[L] * e->LabInSol;
  }
  // Taken last, so the totals describe the finished pools; later changes to a pool must adjust
  // them too, as BioSeason does.
  s.C.Total = Total(s.C, Element::C);
  s.N.Total = Total(s.N, Element::N);
  s.P.Total = Total(s.P, Element::P);
  return s;
}

SoilState LoamState() { return StateFromRows(LoamRows()); }

std::vector<std::string> RunLogLines() { return StatusWindow().ListError(); }

// Also resets the global fatal error flag, so an error raised in one test does not carry over into
// the next.
void ClearRunLog() {
  if (StatusWindowExists()) CloseStatusWindow();
  FatalErrorOccurred = false;
}

}  // namespace kelvo::soil::test
