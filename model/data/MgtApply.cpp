// Application of a due scheduled management event: the rows of the
// component's management table that belong to today are read again and
// applied one by one (planting, irrigation, fertilizer, residue, tillage,
// environment modification), each with its event line; a harvest entry only
// raises the harvest flag.
#include <string>

#include "foundation/Calendar.h"
#include "foundation/FieldAccess.h"
#include "foundation/IrrigationMethods.h"
#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/RunLog.h"
#include "model/data/DataInt.h"
#include "model/data/EnvMod.h"
#include "model/data/Management.h"
#include "model/data/MgtInt.h"
#include "model/soil/SoilBioPlacement.h"
#include "model/soil/TillSoilBio.h"
#include "model/soil/Tillage.h"

namespace kelvo::data {

using detail::ComponentKey;
using detail::EventLine;
using detail::NumberText;
using detail::RowDouble;
using detail::RowIsNull;
using detail::RowSingle;
using detail::RowString;

namespace {

constexpr const char* kProc = "ApplyManagementEvent";

// The scheduled planting line shows the population as number text without
// its leading blank: 0.5 is "0.5".
std::string ScheduledPopulationText(float value) { return LTrim(NumberText(value)); }

// The rows of a kind's table that the component's timing code selects today,
// less the rows applied already today (detail::RowsDueOn).
std::vector<MgtRow> TodaysRows(MgtDb& db, const std::string& table, const ComponentKey& key,
                               const std::string& code, int ShiftedYear, int DAP) {
  return detail::RowsDueOn(db, table, key, code, CurrentDate, ShiftedYear, DAP);
}

void Planting(MgtDb& db, const ComponentKey& key, const std::string& title, MgtRecords& rec,
              int& DAP) {
  const auto rows = detail::ComponentRows(db, "Mgt_Planting", key);
  if (rows.empty() || !db.FirstApplicationToday("Mgt_Planting", detail::RowDbnum(rows[0])))
    return;
  detail::PlantFromRow(rows[0], db, rec, DAP, &ScheduledPopulationText, kProc, title);
}

// The harvest flag; the harvest's line when the component planted a crop (a
// fallow harvests nothing and says nothing of it).
void Harvest(MgtDb& db, const MgtRecords& rec, int DAP, bool& HarvestFlag, float CropShootMass,
             float CropHarvestIndex) {
  HarvestFlag = true;
  if (DAP >= 0) EventLine(detail::HarvestText(db, rec, CropShootMass * 10 * CropHarvestIndex));
}

void Irrigation(MgtDb& db, const MgtRow& row, const std::string& timing, const ComponentKey& key,
                soil::SoilProfile& s) {
  const std::string code = RowString(row, "IrrCod");
  std::string name;
  db.Reads.CodeName("Irr_Par", code, name);
  name = detail::ShownName(name);
  if (!detail::ValuesAllowRow(db, kProc, "Mgt_Irrigation_App", timing, key, row)) return;
  const float Amt = RowSingle(row, "Amt");  // [mm]
  const float amount = Amt * 0.1f;           // [cm]
  const IrrigationEffect effect = IrrigationEffectOf(code);
  if (effect != IrrigationEffect::NotApplied)
    NoteRowTold("Mgt_Irrigation_App", {detail::RowDbnum(row)}, RowFate::Applied);
  if (effect == IrrigationEffect::Added) {
    s.IrrigToday += amount;
    EventLine("Irrigated using " + name + " with " + NumberText(Amt) + " mm");
  } else if (effect == IrrigationEffect::FloodDepth) {
    s.Pond = amount;
    EventLine(name + " = " + NumberText(Amt) + " mm");
  } else if (effect == IrrigationEffect::BundHeight) {
    s.PondMaxSettled = amount;
    if (amount > s.PondMax) s.PondMax = amount;
    EventLine(name + " = " + NumberText(Amt) + " mm");
  } else {
    // A method the model does not use changes nothing: told once per run,
    // its line written every time.
    detail::TellMethodNotUsed(db, kProc, "Mgt_Irrigation_App", "Irrigation", "IrrCod", key, row,
                              name + " irrigation not used by model");
    EventLine("IGNORED " + name + " -- " + NumberText(Amt) + " mm");
  }
}

// The row's value when it is above 0, else the parameter row's.
double RowElseType(const MgtRow& row, const MgtRow& type, const char* field) {
  const double own = RowIsNull(row, field) ? 0 : RowDouble(row, field);
  return own > 0 ? own : RowDouble(type, field, false);
}

// A value of a row that defaults to no effect: missing (with the getter's
// warning) reads 0, never -99.
double OrZero(const MgtRow& row, const char* field) {
  const double v = RowDouble(row, field, false);
  return RowIsNull(row, field) ? 0 : v;
}

// The parameter row of the row's code (detail::ParameterRowOfCode). A code
// the table lacks is a warning, once per run, that names the row and the day
// ("Residue row 2: Residue type IB001 is undefined (ResCode), row not applied
// on 30-APR-1990"), and, where the row's kind writes an event line (unit),
// the line that says the row was ignored, with its amount (amountColumn):
// "IGNORED Residue type IB001 (undefined) -- 3000 kg/ha". Nothing is placed.
// A system database without the table is a fatal report that names the
// row, the file and the table; the run ends that day.
std::vector<MgtRow> TypeOf(MgtDb& db, const MgtRow& row, const ComponentKey& key,
                           const char* table, const char* unit = nullptr,
                           const char* amountColumn = nullptr) {
  const CodeLookup& lookup = *CodeLookupOf(table);
  const std::string code = detail::LookedUpCode(lookup, row);
  if (!db.Reads.SystemHasTable(lookup.ParTable)) {
    const std::int64_t dbnum = detail::RowDbnum(row);
    ReportError(true, std::string(lookup.Noun) + " row " +
                          std::to_string(db.Reads.RowNumber(table, key.ExpID, key.RcID, dbnum)) +
                          ": the system database '" + db.Reads.Gdb.path() + "' has no table " +
                          lookup.ParTable + ", in which the run looks up its " +
                          LowerAscii(lookup.Words) + " (" + lookup.Column + " " + code +
                          "), row not applied; the run ends on " + CurrentDate.DateText + " [" +
                          kProc + "]");
    NoteRowTold(table, {dbnum}, RowFate::EndsRun);
    return {};
  }
  auto types = detail::ParameterRowOfCode(db, lookup, code);
  if (types.empty()) {
    const std::int64_t dbnum = detail::RowDbnum(row);
    db.Told.NoteRefused(table, dbnum);
    if (db.Told.First(table, dbnum, lookup.Column)) {
      detail::MgtWarning(std::string(lookup.Noun) + " row " +
                             std::to_string(db.Reads.RowNumber(table, key.ExpID, key.RcID, dbnum)) +
                             ": " + lookup.Words + " " + code + " is undefined (" +
                             lookup.Column + "), row not applied",
                         kProc);
      NoteRowTold(table, {dbnum}, RowFate::NotApplied);
    }
    if (unit)
      EventLine("IGNORED " + std::string(lookup.Words) + " " + code + " (undefined)" +
                (detail::RowIsMissing(row, amountColumn)
                     ? std::string()
                     : " -- " + Format(RowDouble(row, amountColumn, false), "##0") + " " + unit));
  }
  return types;
}

void Fertilizer(MgtDb& db, const MgtRow& row, const std::string& timing, const ComponentKey& key,
                MgtRecords& rec) {
  const auto types = TypeOf(db, row, key, "Mgt_Fertilizer_App", "kg N/ha", "ANFer");
  if (types.empty()) return;
  if (!detail::ValuesAllowRow(db, kProc, "Mgt_Fertilizer_App", timing, key, row)) return;
  const MgtRow& t = types[0];
  const std::string name = RowString(t, "Name", false);
  RowDouble(t, "NO3Frac", false);
  RowDouble(t, "NH4Frac", false);
  const double UreaFrac = RowDouble(t, "UreaFrac", false);
  soil::RateArray rate;
  rate.Fill(RowElseType(row, t, "FerDecRt"));
  soil::RateArray CRate = rate, NRate = rate, PRate = rate;
  rec.N.FertVolFrac = RowElseType(row, t, "VolN") / 100;
  rec.N.FertVolRate = RowElseType(row, t, "VolNRate");

  soil::FertilizerApplication app;
  app.CAmount = detail::RowIsMissing(row, "ACrbFer") ? 0 : RowDouble(row, "ACrbFer");
  app.NAmount = RowDouble(row, "ANFer");
  app.PAmount = detail::RowIsMissing(row, "APFer") ? 0 : RowDouble(row, "APFer");
  app.PctIncorp = RowDouble(row, "FInP", false);
  // Never deeper than the bottom of the profile.
  app.Depth = ArrayMin(RowDouble(row, "DFert"), static_cast<double>(rec.Soil.LayerBottom[rec.Soil.NL]));
  app.VolNFrac = 0;
  app.UreaFrac = UreaFrac;
  soil::Fertilizer_Placement(app, CRate, NRate, PRate, rec.C, rec.N, rec.P, rec.Soil.Thick,
                             rec.Soil.OC, rec.Soil.pH, rec.Soil.NL, rec.FertInC, rec.FertInN,
                             rec.FertInP);
  EventLine("Added " + Format(app.NAmount, "##0") + " kg N/ha " + detail::ShownName(name));
  NoteRowTold("Mgt_Fertilizer_App", {detail::RowDbnum(row)}, RowFate::Applied);
}

// Decay rates of the residue's slow, intermediate and rapid fresh organic
// matter: from the carbon kinetic row (SloFOMAb on and above the surface,
// SloFOMBl in the soil); 0 (the pools' own rates) where it gives none.
void ResidueRates(MgtDb& db, soil::RateArray& slow, soil::RateArray& intermediate,
                  soil::RateArray& rapid) {
  const auto kinetic = db.Reads.Rows(
      db.Reads.Gdb,
      "SELECT * FROM [Soil_Bio_Kinetic_Par] WHERE [Element] = ? ORDER BY [dbnum] LIMIT 1", {"C"});
  slow.Fill(0);
  intermediate.Fill(0);
  rapid.Fill(0);
  if (kinetic.empty()) return;
  const MgtRow& k = kinetic[0];
  if (!RowIsNull(k, "SloFOMAb")) {
    const double v = RowSingle(k, "SloFOMAb");
    for (int L = -1; L <= 0; ++L) {
      slow[L] = v;
      intermediate[L] = v * 1.7;
      rapid[L] = v * 18.2;
    }
  }
  if (!RowIsNull(k, "SloFOMBl")) {
    const double v = RowSingle(k, "SloFOMBl");
    for (int L = 1; L <= soil::kMaxLayers; ++L) {
      slow[L] = v;
      intermediate[L] = v * 8;
      rapid[L] = v * 20;
    }
  }
}

// A content of the residue row when it is above 0 (read with the getter's
// warning), else the residue type's.
double ContentOf(const MgtRow& row, const MgtRow& type, const char* field) {
  const float own = RowSingle(row, field, false);
  return own > 0 ? own : RowSingle(type, field, false);
}

void Residue(MgtDb& db, const MgtRow& row, const std::string& timing, const ComponentKey& key,
             MgtRecords& rec) {
  const auto types = TypeOf(db, row, key, "Mgt_Residue_App", "kg/ha", "Residue");
  if (types.empty()) return;
  if (!detail::ValuesAllowRow(db, kProc, "Mgt_Residue_App", timing, key, row)) return;
  const MgtRow& t = types[0];
  const std::string name = RowString(t, "Name", false);
  rec.N.ResVolRate = RowSingle(t, "VolNRate", false);
  soil::FOMBatch batch;
  batch.Amount = RowSingle(row, "Residue");
  batch.PctIncorp = RowSingle(row, "RInP", false);
  const float DepRes = RowSingle(row, "DepRes");
  batch.PctC = ContentOf(row, t, "ResC");
  batch.PctN = ContentOf(row, t, "ResN");
  batch.PctP = ContentOf(row, t, "ResP");
  batch.SlowCPct = RowSingle(t, "SlowC", false);
  batch.IntermdCPct = RowSingle(t, "IntermdC", false);
  batch.SlowNPct = RowSingle(t, "SlowN", false);
  batch.VolNFrac = RowSingle(t, "VolN", false) / 100.0;
  batch.DistMode = 0;
  batch.DistDepth = 0;
  // Never deeper than the bottom of the profile.
  batch.Depth = ArrayMin(DepRes, rec.Soil.LayerBottom[rec.Soil.NL]);
  soil::RateArray slow, intermediate, rapid;
  ResidueRates(db, slow, intermediate, rapid);
  soil::FOM_Placement(batch, slow, intermediate, rapid, rec.C, rec.N, rec.P, rec.BioParams,
                      rec.Soil.Thick, rec.Soil.NL, rec.ResidueInC, rec.ResidueInN,
                      rec.ResidueInP);
  EventLine("Added " + Format(batch.Amount, "##0") + " kg/ha " + detail::ShownName(name));
  NoteRowTold("Mgt_Residue_App", {detail::RowDbnum(row)}, RowFate::Applied);
}

void Tillage(MgtDb& db, const MgtRow& row, const std::string& timing, const ComponentKey& key,
             MgtRecords& rec) {
  const auto types = TypeOf(db, row, key, "Mgt_Tillage_App");
  if (types.empty()) return;
  if (!detail::ValuesAllowRow(db, kProc, "Mgt_Tillage_App", timing, key, row)) return;
  const MgtRow& t = types[0];
  const std::string name = RowString(t, "Name", false);
  const float BDFac = static_cast<float>(OrZero(t, "BDFac"));
  const float KsMcFac = static_cast<float>(OrZero(t, "KsMcFac"));
  const float PondFac = static_cast<float>(OrZero(t, "PondFac"));
  const float MixFrac = static_cast<float>(OrZero(t, "MixFrac"));
  const float KnDnFrac = static_cast<float>(OrZero(t, "KnDnFrac"));
  const float DecomFac = static_cast<float>(OrZero(t, "DecomFac"));
  const float TDep = RowSingle(row, "TDep");
  soil::TillSoilPhysics(rec.Soil, TDep, MixFrac, BDFac, KsMcFac, PondFac);
  if (NitrogenOn)
    soil::TillSoilBio(rec.Soil, rec.C, rec.N, rec.P, rec.CFluxes, rec.NFluxes, rec.PFluxes, TDep,
                      KnDnFrac, MixFrac, DecomFac, rec.BioParams.DecompFactor,
                      rec.BioParams.DecompSettled, rec.BioParams.DecompTilled);
  EventLine("Tilled: " + detail::ShownName(name) + " to " + Format(TDep, "####0.0") + " cm");
  NoteRowTold("Mgt_Tillage_App", {detail::RowDbnum(row)}, RowFate::Applied);
}

// The environment-modification rows an entry selects today: by the run's DAP
// (entry DAP 1 or more), by this day of this simulation year (entry Year 1
// or more), by this day of year (entry DOY 1 or more), else none.
std::vector<MgtRow> EnvModRows(MgtDb& db, const MgtEvent& e, const ComponentKey& key, int DAP) {
  const std::string base =
      "SELECT * FROM [Mgt_EnvMod_App] WHERE [ExpID] = ? AND [RcID] = ? AND ";
  std::vector<MgtRow> rows;
  if (e.DAP >= 1)
    rows = db.Reads.Rows(db.Reads.Xdb, base + "[DAP] = ? ORDER BY [dbnum]",
                         {key.ExpID, key.RcID, DAP});
  else if (e.Year >= 1)
    rows = db.Reads.Rows(db.Reads.Xdb, base + "[DOY] = ? AND [Year] = ? ORDER BY [dbnum]",
                   {key.ExpID, key.RcID, CurrentDate.DOY, CurrentDate.Year});
  else if (e.DOY >= 1)
    rows = db.Reads.Rows(db.Reads.Xdb, base + "[DOY] = ? ORDER BY [dbnum]",
                   {key.ExpID, key.RcID, CurrentDate.DOY});
  std::vector<MgtRow> fresh;
  const RowsOverTheCap* over = db.KnownOverTheCap(key.ExpID, key.RcID);
  for (MgtRow& row : rows) {
    // A row chosen by its date whose day lies outside its year is left out,
    // as the event list left it out; so is a row the list cannot hold.
    const int year = detail::RowInteger(row, "Year"), doy = detail::RowInteger(row, "DOY");
    if (e.DAP < 1 && !IsMissingDate(year) && !IsMissingDate(doy) && !DayInItsYear(year, doy))
      continue;
    if (over && over->Has("Mgt_EnvMod_App", detail::RowDbnum(row))) continue;
    if (db.FirstApplicationToday("Mgt_EnvMod_App", detail::RowDbnum(row)))
      fresh.push_back(std::move(row));
  }
  return fresh;
}

void EnvironmentModification(MgtDb& db, const MgtEvent& e, const ComponentKey& key, int DAP,
                             EnvMod& env) {
  struct Pair {
    const char* Fac;
    const char* Adj;
    std::string EnvMod::*Op;
    float EnvMod::*Value;
    const char* Label;
  };
  static const Pair pairs[] = {
      {"DayFac", "DayAdj", &EnvMod::DayFac, &EnvMod::DayAdj, ":   Modified Daylength: "},
      {"RadFac", "RadAdj", &EnvMod::RadFac, &EnvMod::RadAdj, ":   Modified Radiation: "},
      {"TxFac", "TxAdj", &EnvMod::TxFac, &EnvMod::TxAdj, ":   Modified Max. Temp.: "},
      {"TnFac", "TnAdj", &EnvMod::TnFac, &EnvMod::TnAdj, ":   Modified Min. Temp.: "},
      {"PrcFac", "PrcAdj", &EnvMod::PrcFac, &EnvMod::PrcAdj, ":   Modified Precip.: "},
  };
  for (const MgtRow& row : EnvModRows(db, e, key, DAP)) {
    for (const Pair& p : pairs) {
      const std::string op = RowString(row, p.Fac);
      if (op == MissingText || RowIsNull(row, p.Adj)) continue;
      env.Active = true;
      env.*p.Value = RowSingle(row, p.Adj);
      env.*p.Op = Left(op, 1);
      AddEventLine(CurrentDate.DateText + p.Label + env.*p.Op + " " + NumberText(env.*p.Value));
    }
  }
}

// Applies every row of the kind ('I', 'F', 'R', 'T') that its timing code
// selects today with apply(row, code).
template <typename Apply>
void ApplyTodaysRows(MgtDb& db, char kind, const db::Recordset& RotationRs,
                     const ComponentKey& key, int ShiftedYear, int DAP, Apply apply) {
  const ScheduledKind k = ScheduledKindOf(kind);
  const std::string code = detail::TimingCode(RotationRs, k.CodeColumn);
  for (const MgtRow& row : TodaysRows(db, k.Table, key, code, ShiftedYear, DAP)) apply(row, code);
}

}  // namespace

void ApplyManagementEvent(const MgtEvent& event, MgtDb& db, const db::Recordset& ExpRs,
                          const db::Recordset& RotationRs, int& DAP, MgtRecords& rec,
                          float CropShootMass, float CropHarvestIndex, int ShiftedYear,
                          bool& HarvestFlag) {
  try {
    const ComponentKey key = detail::KeyOf(ExpRs, RotationRs);
    switch (event.Kind) {
      case 'P':
        Planting(db, key, GetFieldString(RotationRs, "Title"), rec, DAP);
        break;
      case 'I':
        ApplyTodaysRows(db, 'I', RotationRs, key, ShiftedYear, DAP,
                        [&](const MgtRow& row, const std::string& code) {
                          Irrigation(db, row, code, key, rec.Soil);
                        });
        break;
      case 'F':
        ApplyTodaysRows(db, 'F', RotationRs, key, ShiftedYear, DAP,
                        [&](const MgtRow& row, const std::string& code) {
                          Fertilizer(db, row, code, key, rec);
                        });
        break;
      case 'R':
        ApplyTodaysRows(db, 'R', RotationRs, key, ShiftedYear, DAP,
                        [&](const MgtRow& row, const std::string& code) {
                          Residue(db, row, code, key, rec);
                        });
        break;
      case 'H':
        for (const std::int64_t dbnum : detail::HarvestRowsReached(
                 db, key, event, ShiftedYear - CurrentDate.Year, CurrentDate.DateValue))
          NoteRowTold("Mgt_Harvest_App", {dbnum}, RowFate::Applied);
        Harvest(db, rec, DAP, HarvestFlag, CropShootMass, CropHarvestIndex);
        break;
      case 'E':
        EnvironmentModification(db, event, key, DAP, rec.Env);
        break;
      case 'T':
        ApplyTodaysRows(db, 'T', RotationRs, key, ShiftedYear, DAP,
                        [&](const MgtRow& row, const std::string& code) {
                          Tillage(db, row, code, key, rec);
                        });
        break;
      default:
        break;
    }
  } catch (const std::exception& failure) {
    detail::ReportReadFailure(failure, kProc);
  }
}

namespace detail {

std::vector<MgtRow> ParameterRowOfCode(MgtDb& db, const CodeLookup& lookup,
                                       const std::string& code) {
  return db.Reads.Rows(db.Reads.Gdb, ParameterRowQuery(lookup), {code});
}

}  // namespace detail

}  // namespace kelvo::data
