// The run's soil readers: the soil profile from the soil file and the soil
// biochemistry set-up from the soil file and the system database.
#include "model/data/SoilReader.h"

#include <algorithm>

#include "foundation/FieldAccess.h"
#include "foundation/RunLog.h"
#include "model/data/DataInt.h"
#include "platform/db/Catalog.h"
#include "platform/db/Recordset.h"

namespace kelvo::data {

namespace {

constexpr ReportFlag kWarn = false;
const char* const kSoilSource = "[SetupSoil]";
const char* const kBioSource = "[Setup_Soil_Biochemistry]";

// The soil's layer rows, shallowest first.
db::Recordset OpenSoilLayers(db::Connection& SdbConn, const std::string& SoilID) {
  return db::Recordset(SdbConn,
                       "SELECT * FROM [Soil_Layers] WHERE [SoilID] = ? ORDER BY [Zlyr], [dbnum]",
                       {SoilID});
}

void ReadPondMax(db::Connection& SdbConn, const std::string& SoilID, soil::SoilProfile& profile) {
  db::Recordset base = detail::OpenRows(SdbConn, "Soil_Base", {"SoilID"}, {SoilID});
  if (base.Eof()) {
    ReportError(false, "Soil base record not found for: " + SoilID, kSoilSource);
    profile.PondMax = static_cast<float>(MissingNumber) * 0.1f;
    return;
  }
  profile.PondMax = GetFieldSingle(base, "PondMax", kWarn) * 0.1f;  // mm x 0.1 = cm
}

// One Soil_Layers row into input layer i.
void ReadSoilLayer(const db::Recordset& rs, int i, soil::SoilProfile& p) {
  p.InBD[i] = GetFieldSingle(rs, "BD", kWarn);
  p.InClay[i] = GetFieldSingle(rs, "Clay", kWarn);
  p.InDUL[i] = GetFieldSingle(rs, "DUL", kWarn);
  p.InLL[i] = GetFieldSingle(rs, "LL", kWarn);
  p.InTotN[i] = GetFieldSingle(rs, "TotN", kWarn);
  p.InOC[i] = GetFieldSingle(rs, "OC", kWarn);
  p.InCaCo[i] = GetFieldSingle(rs, "CaCO", kWarn);
  p.InSAT[i] = GetFieldSingle(rs, "SAT", kWarn);
  p.InSHF[i] = GetFieldSingle(rs, "SHF", kWarn);
  p.InSilt[i] = GetFieldSingle(rs, "Silt", kWarn);
  p.InSWCN[i] = GetFieldSingle(rs, "SWCN", kWarn);
  p.InKInfil[i] = p.InSWCN[i] / 10;
  p.InZlyr[i] = GetFieldSingle(rs, "Zlyr", kWarn);
  p.InpH[i] = GetFieldSingle(rs, "pH", kWarn);
}

}  // namespace

void SetupSoil(db::Connection& SdbConn, const std::string& SoilID, soil::SoilProfile& profile,
               bool& ok) {
  ok = false;
  int rows = 0;
  try {
    ReadPondMax(SdbConn, SoilID, profile);
    for (db::Recordset rs = OpenSoilLayers(SdbConn, SoilID); !rs.Eof(); rs.MoveNext()) {
      ++rows;
      // Rows beyond the 20 input layers are counted, not read: InitSoilProfile
      // refuses such a soil.
      if (rows <= soil::kMaxLayers) ReadSoilLayer(rs, rows, profile);
    }
  } catch (const std::exception& failure) {
    detail::ReportReadFailure(failure, kSoilSource);
    return;
  }
  if (rows == 0) {
    ReportError(true, " No soil layers found for soil " + SoilID, SdbConn.path());
    return;
  }
  profile.NLIn = rows;
  ok = soil::InitSoilProfile(profile, SoilID);
  if (!ok) ReportError(false, "Soil not okay", kSoilSource);
}

namespace {

// The per-input-layer biochemistry columns of the soil; false on a failure.
bool ReadSoilBioLayers(db::Connection& SdbConn, const std::string& SoilID,
                       soil::SoilProfile& profile, soil::ElementPools& P,
                       soil::SoilBioParams& params) {
  try {
    db::Recordset rs = OpenSoilLayers(SdbConn, SoilID);
    int rows = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
      ++rows;
      for (soil::PoolArray* a : {&params.DbDepthFactor, &P.DbActIno, &P.DbSloIno, &P.DbLabile}) {
        if (a->Lower() != 1) a->Resize(1, 0);
        a->ResizePreserve(rows);
      }
      params.DbDepthFactor[rows] = GetFieldSingle(rs, "SBioDepF", kWarn);
      P.DbActIno[rows] = GetFieldDouble(rs, "P_ActIno", kWarn);
      P.DbSloIno[rows] = GetFieldDouble(rs, "P_SloIno", kWarn);
      P.DbLabile[rows] = GetFieldDouble(rs, "P_Labile", kWarn);
    }
    profile.NLIn = rows;
    return true;
  } catch (const std::exception& failure) {
    detail::ReportReadFailure(failure, kBioSource);
    return false;
  }
}

// A kinetic value of the system database; a missing one (the getter's
// warning) counts as 0, so that no rate is negative.
double KineticValue(const db::Recordset& rs, const char* column) {
  const double value = GetFieldDouble(rs, column, kWarn);
  return value == MissingNumber ? 0.0 : value;
}

// The kinetic row of one element; an empty recordset when there is none
// (with the warning "Soil <element> kinetic parameters not found").
db::Recordset OpenKineticRow(db::Connection& GdbConn, const char* element) {
  db::Recordset rs = detail::OpenRows(GdbConn, "Soil_Bio_Kinetic_Par", {"Element"}, {element});
  if (rs.Eof())
    ReportError(false, "Soil " + std::string(element) + " kinetic parameters not found",
                kBioSource);
  return rs;
}

void ReadCarbonKinetics(db::Connection& GdbConn, soil::ElementPools& C,
                        soil::SoilBioParams& params, int NL) {
  db::Recordset rs = OpenKineticRow(GdbConn, "C");
  if (rs.Eof()) return;
  C.ActInoRate = KineticValue(rs, "ActInorg");
  C.ActOrgRate = KineticValue(rs, "ActOrg");
  C.SloInoRate = KineticValue(rs, "SloInorg");
  C.SloOrgRate = C.ActOrgRate * 0.015;
  C.ResOrgRate = C.ActOrgRate * 0.0045;
  const double above = KineticValue(rs, "SloFOMAb");
  const double below = KineticValue(rs, "SloFOMBl");
  for (int j = -1; j <= NL; ++j) {
    const bool surface = j <= 0;
    C.SloFOMRate[j] = surface ? above : below;
    C.IntFOMRate[j] = C.SloFOMRate[j] * (surface ? 1.7 : 8.0);
    C.RapFOMRate[j] = C.SloFOMRate[j] * (surface ? 18.2 : 20.0);
  }
  params.ActInoCO2Frac = KineticValue(rs, "ActI2CO2");
  params.ActOrgCO2Frac = KineticValue(rs, "ActO2CO2");
  params.SloOrgCO2Frac = KineticValue(rs, "SloO2CO2");
  params.RapFOMCO2Frac = KineticValue(rs, "Rapd2CO2");
  params.IntFOMCO2Frac = KineticValue(rs, "Intr2CO2");
  params.SloFOMCO2Frac = KineticValue(rs, "Slow2CO2");
  params.MulchToSoilRate = KineticValue(rs, "Mlch2Sl");
}

void ReadNitrogenKinetics(db::Connection& GdbConn, soil::ElementPools& N) {
  db::Recordset rs = OpenKineticRow(GdbConn, "N");
  if (rs.Eof()) return;
  N.LabileRate = KineticValue(rs, "Labile");
  N.LabInSol = KineticValue(rs, "LabInSol");
}

void ReadPhosphorusKinetics(db::Connection& GdbConn, soil::ElementPools& P) {
  db::Recordset rs = OpenKineticRow(GdbConn, "P");
  if (rs.Eof()) return;
  P.ActInoRate = KineticValue(rs, "ActInorg");
  P.ActInoToLabRate = std::min(P.ActInoRate, KineticValue(rs, "ActIn2Lb"));
  P.SloInoRate = KineticValue(rs, "SloInorg");
  P.LabileRate = KineticValue(rs, "Labile");
  P.LabInSol = KineticValue(rs, "LabInSol");
}

// The per-layer arrays the daily soil biochemistry reads, at their set-up
// values: clay factor, environment factors, fertilizer and fresh organic
// matter rates, the flux records.
void SizeDailyArrays(const soil::SoilProfile& profile, soil::ElementPools& C,
                     soil::ElementPools& N, soil::ElementPools& P,
                     soil::ElementFluxes& CFluxes, soil::ElementFluxes& NFluxes,
                     soil::ElementFluxes& PFluxes, soil::SoilBioParams& params) {
  const int NL = profile.NL;
  soil::SetClayFactor(profile, params);
  for (soil::PoolArray* a : {&params.MoistFactor, &params.NLimFactor, &params.PLimFactor,
                             &params.TempFactor}) {
    a->Resize(-1, NL);
    a->Fill(1);
  }
  params.SatFactor.Resize(-1, NL);
  params.OCFactor.Resize(-1, NL);
  params.MulchTransferFactor = 1;
  for (soil::ElementPools* e : {&C, &N, &P}) e->FertRate.Resize(-1, NL);
  for (soil::PoolArray* a : {&C.RapFOMRate, &C.IntFOMRate, &C.SloFOMRate}) a->Resize(-1, NL);
  for (soil::ElementFluxes* f : {&CFluxes, &NFluxes, &PFluxes}) soil::SizeElementFluxes(*f, NL);
}

}  // namespace

void Setup_Soil_Biochemistry(db::Connection& SdbConn, const std::string& SoilID,
                             soil::SoilProfile& profile, soil::ElementPools& C,
                             soil::ElementPools& N, soil::ElementPools& P,
                             soil::ElementFluxes& CFluxes, soil::ElementFluxes& NFluxes,
                             soil::ElementFluxes& PFluxes, soil::SoilBioParams& params,
                             db::Connection& GdbConn) {
  for (soil::ElementPools* e : {&C, &P}) e->Harvested = e->InPlants = 0;
  N.Harvested = N.Leached = N.InPlants = N.FertVolatile = N.ResVolatile = N.Fixed = 0;

  if (!ReadSoilBioLayers(SdbConn, SoilID, profile, P, params)) return;
  // Without simulation layers the soil reader has reported the soil fatal and
  // the run ends before its first day: there are no pools to set up.
  if (profile.NL < 1) return;
  if (!soil::RESET_SOIL_BIO(profile, C, N, P, params)) {
    ReportError(false, "Soil biochemistry not okay", kBioSource);
    return;
  }
  SizeDailyArrays(profile, C, N, P, CFluxes, NFluxes, PFluxes, params);
  try {
    // Without the table the run ends before its first day, saying so in
    // the words Validate used of the file before the run.
    if (!db::FindTable(GdbConn, "Soil_Bio_Kinetic_Par")) {
      ReportError(true, "The system database '" + GdbConn.path() +
                            "' has no table Soil_Bio_Kinetic_Par, in which the run reads the decay "
                            "rates of the soil and of the residues; the run ends before its first "
                            "day " +
                            kBioSource);
      return;
    }
    // A table without any of the element rows would leave every rate at 0:
    // no decay, no mineral N, and a run that ends as if it had gone well.
    // A single element's missing row is the warning of its read.
    if (GdbConn
            .QueryValue("SELECT 1 FROM [Soil_Bio_Kinetic_Par] WHERE [Element] IN ('C', 'N', 'P')"
                        " LIMIT 1")
            .IsNull()) {
      ReportError(true, "The table Soil_Bio_Kinetic_Par of the system database '" +
                            GdbConn.path() +
                            "' holds none of its rows C, N and P, which give the decay rates of "
                            "the soil and of the residues; the run ends before its first day " +
                            kBioSource);
      return;
    }
    ReadCarbonKinetics(GdbConn, C, params, profile.NL);
    ReadNitrogenKinetics(GdbConn, N);
    ReadPhosphorusKinetics(GdbConn, P);
  } catch (const std::exception& failure) {
    detail::ReportReadFailure(failure, kBioSource);
  }
  for (soil::ElementPools* e : {&N, &P}) {
    e->Sol[-1] = e->Sol[0] = 0;
    for (int j = 1; j <= profile.NL; ++j) e->Sol[j] = e->Labile[j] * e->LabInSol;
  }
  C.Total = soil::Total(C, soil::Element::C);
  N.Total = soil::Total(N, soil::Element::N);
  P.Total = soil::Total(P, soil::Element::P);
}

}  // namespace kelvo::data
