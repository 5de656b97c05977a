// Automatic management of a rotation component, tried once a day before the
// scheduled events: planting inside a window when the topsoil's water and
// temperature allow it, irrigation when the topsoil dries below a threshold,
// and harvest at maturity or a set number of days after it.
#include <string>

#include "foundation/Calendar.h"
#include "foundation/FieldAccess.h"
#include "foundation/IrrigationMethods.h"
#include "foundation/Numeric.h"
#include "foundation/RunLog.h"
#include "model/data/DataInt.h"
#include "model/data/EnvMod.h"
#include "model/data/Management.h"
#include "model/data/MgtInt.h"
#include "model/data/MgtTables.h"

namespace kelvo::data {

using detail::ComponentKey;
using detail::EventLine;
using detail::RowIsNull;
using detail::RowInteger;
using detail::RowSingle;
using detail::RowString;

namespace {

constexpr const char* kProc = "ApplyAutomaticManagement";

// The automatic planting line shows the population without a leading blank
// and without a 0 before the point: 0.5 is ".5".
std::string AutoPopulationText(float value) { return LTrim(Str(value)); }

// Available water of the top `depth` cm as a percentage of its capacity
// (available water counted from the lower limit, never below it). False, with
// a warning, when the layers hold no capacity.
bool TopsoilWaterPercent(const soil::SoilProfile& s, float depth, float& percent) {
  float available = 0;
  float capacity = 0;
  for (int J = 1; J <= s.NL && s.LayerTop[J] < depth; ++J) {
    const float part = ArrayMin(s.Thick[J], depth - s.LayerTop[J]);
    available += part * ArrayMax(s.SW[J] - s.LL[J], 0.0f);
    capacity += part * (s.DUL[J] - s.LL[J]);
  }
  if (!(capacity > 0)) {
    detail::MgtWarning("No plant-available water capacity in the planting test depth", kProc);
    return false;
  }
  percent = available / capacity * 100;
  return true;
}

// Thickness-weighted mean soil temperature of the top three layers (of all
// layers when the profile has fewer). False when there is no layer.
bool TopsoilTemperature(const soil::SoilProfile& s, float& mean) {
  const int last = ArrayMin(3, s.NL);
  if (last < 1 || !(s.LayerBottom[last] > 0)) return false;
  float sum = 0;
  for (int J = 1; J <= last; ++J) sum += s.ST[J] * s.Thick[J];
  mean = sum / s.LayerBottom[last];
  return true;
}

// The component's title, for the messages that name it; read only for a
// message or the planting, not on each day the planting waits.
std::string TitleOf(const db::Recordset& RotationRs) { return GetFieldString(RotationRs, "Title"); }

// Tells what of the row (JudgeAutomaticRow) ends the run, each telling
// heard right after its line: a day outside its year as a warning that names
// the row ("Latest harvest of rotation component 'Maize': day 400 of 2001
// outside its year (HLDOY), row not applied"), before the fatal report
// `fatal`; any other problem by the fatal report, which names the component.
void EndRunForRow(const MgtRow& row, const char* table, const detail::AutoRowVerdict& v,
                  const std::string& title, const std::string& fatal) {
  const std::int64_t dbnum = detail::RowDbnum(row);
  if (v.Problem == detail::AutoRowProblem::DayOutsideYear) {
    const int year = RowInteger(row, v.YearField), doy = RowInteger(row, v.Field);
    detail::MgtWarning(std::string(v.What) + " of rotation component '" + title + "': day " +
                           std::to_string(doy) +
                           (year >= 1 ? " of " + std::to_string(year) + " outside its year"
                                      : " outside the year") +
                           " (" + v.Field + "), row not applied",
                       kProc);
    NoteRowTold(table, {dbnum}, RowFate::EndsRun);
    ReportError(true, fatal);
    return;
  }
  ReportError(true, fatal);
  NoteRowTold(table, {dbnum}, RowFate::EndsRun);
}

// A message of the component's planting, naming the component before its
// closing mark: "Planting window passed for rotation component 'Maize'". The
// title is read only here and at the planting, not on each day the planting
// waits for its window and soil.
std::string OfPlanting(const std::string& text, const db::Recordset& RotationRs) {
  const std::string title = TitleOf(RotationRs);
  const bool mark = !text.empty() && (text.back() == '.' || text.back() == '!');
  return (mark ? text.substr(0, text.size() - 1) : text) + " for rotation component '" + title +
         "'" + (mark ? text.substr(text.size() - 1) : "");
}

// A strict test low < value < high; a missing limit fails it.
bool Between(const MgtRow& row, const char* low, const char* high, float value) {
  if (RowIsNull(row, low) || RowIsNull(row, high)) return false;
  return RowSingle(row, low) < value && value < RowSingle(row, high);
}

void AutomaticPlanting(MgtDb& db, const ComponentKey& key, const db::Recordset& RotationRs,
                       MgtRecords& rec, int& DAP, int ShiftedYear, bool& HarvestFlag) {
  const auto window = detail::ComponentRows(db, kPlantingAutoTable, key);
  if (window.empty()) {
    ReportError(true, OfPlanting("No automatic planting information available!", RotationRs));
    return;
  }
  const MgtRow& w = window[0];
  // A window whose day lies outside its year is no window: as when there is none.
  if (const auto v = detail::JudgeAutomaticRow(kPlantingAutoTable, w); v.EndsRun()) {
    EndRunForRow(w, kPlantingAutoTable, v, TitleOf(RotationRs),
                 OfPlanting(v.Problem == detail::AutoRowProblem::DayMissing
                                ? "Automatic planting window dates not specified."
                                : "No automatic planting information available!",
                            RotationRs));
    return;
  }
  const double today = detail::StoredDay(ShiftedYear, CurrentDate.DOY);
  if (today > detail::StoredDay(RowInteger(w, "LYear"), RowInteger(w, "LDOY"))) {
    HarvestFlag = true;
    ReportError(false, OfPlanting("Planting window passed", RotationRs));
    EventLine("Forced to next component");
    return;
  }
  if (today <= detail::StoredDay(RowInteger(w, "FYear"), RowInteger(w, "FDOY"))) return;
  const float SwPltD = RowSingle(w, "SwPltD");
  if (SwPltD <= 2) {
    ReportError(true, OfPlanting("Auto planting management too shallow.", RotationRs));
    return;
  }
  float percent = 0;
  if (!TopsoilWaterPercent(rec.Soil, SwPltD, percent)) return;
  const bool waterOk = Between(w, "SwPltL", "SwPltH", percent);
  float mean = 0;
  const bool temperatureOk = TopsoilTemperature(rec.Soil, mean) && Between(w, "PTTn", "PTx", mean);
  if (!waterOk || !temperatureOk) return;

  const auto planting = detail::ComponentRows(db, "Mgt_Planting", key);
  if (planting.empty()) {
    ReportError(true, OfPlanting("Planting information not available", RotationRs));
    return;
  }
  detail::PlantFromRow(planting[0], db, rec, DAP, &AutoPopulationText, kProc,
                       GetFieldString(RotationRs, "Title"));
}

void AutomaticIrrigation(MgtDb& db, const ComponentKey& key, const std::string& code,
                         const db::Recordset& RotationRs, soil::SoilProfile& s) {
  const auto rows = detail::ComponentRows(db, kIrrigationAutoTable, key);
  if (rows.empty()) {
    ReportError(true, "No automatic irrigation information available!");
    return;
  }
  const MgtRow& r = rows[0];
  if (const auto v = detail::JudgeAutomaticRow(kIrrigationAutoTable, r); v.EndsRun()) {
    // A depth given but not above 0 (or beyond what the field holds) is told
    // with its value: the run adds no water by the row and ends.
    const std::string component = "rotation component '" + TitleOf(RotationRs) + "'";
    EndRunForRow(r, kIrrigationAutoTable, v, TitleOf(RotationRs),
                 detail::RowIsMissing(r, "DSoil")
                     ? "Management depth of automatic irrigation not specified for " + component +
                           "."
                     : "Management depth of automatic irrigation of " + component + " (DSoil) " +
                           detail::DepthProblemWords(r, "DSoil") +
                           ": the run adds no water by it and ends.");
    return;
  }
  const float DSoil = RowSingle(r, "DSoil");
  float capacity = 0;
  float available = 0;
  for (int J = 1; J <= s.NL && s.LayerTop[J] < DSoil; ++J) {
    const float part = ArrayMin(s.Thick[J], DSoil - s.LayerTop[J]);
    capacity += part * (s.DUL[J] - s.LL[J]);
    available += part * (s.SW[J] - s.LL[J]);
  }
  if (!(capacity > 0)) {
    detail::MgtWarning("No plant-available water capacity in the irrigation management depth",
                       kProc);
    return;
  }
  if (RowIsNull(r, "ThetaC") || !(available / capacity < RowSingle(r, "ThetaC") / 100)) return;
  float amount = 0;  // [cm]
  if (code == "F") {
    // A missing or negative fixed amount: no irrigation (told once per run).
    if (!detail::ValuesAllowRow(db, kProc, kIrrigationAutoTable, code, key, r)) return;
    const float AIrAm = RowSingle(r, "AIrAm");  // [mm]
    amount = AIrAm * 0.1f;
  } else {
    amount = capacity - available;
  }
  const std::string method = RowString(r, "IAMe");
  std::string name;
  db.Reads.CodeName("Irr_Par", method, name);
  name = detail::ShownName(name);
  const IrrigationEffect effect = IrrigationEffectOf(method);
  const float mm = amount * 10;
  const std::int64_t dbnum = detail::RowDbnum(r);
  if (effect != IrrigationEffect::NotApplied)
    NoteRowTold(kIrrigationAutoTable, {dbnum}, RowFate::Applied);
  if (effect == IrrigationEffect::Added) {
    s.IrrigToday += amount;
    EventLine("Irrigated using " + name + " with " + Format(mm, "##0.0") + " mm");
  } else if (effect == IrrigationEffect::FloodDepth) {
    s.Pond = amount;
    EventLine(name + " = " + Format(mm, "##0.00") + " mm");
  } else if (effect == IrrigationEffect::BundHeight) {
    s.PondMaxSettled = amount;
    if (amount > s.PondMax) s.PondMax = amount;
    EventLine(name + " = " + Format(mm, "##0.00") + " mm");
  } else {
    // A method the model does not use changes nothing: its line is written
    // every day it would have irrigated, and the days are told once, at the
    // run's end, with their count and the first and last of them.
    db.Told.NoteDayWithoutWater(kIrrigationAutoTable, dbnum, CurrentDate.DateValue, [&] {
      return "Automatic irrigation row " +
             std::to_string(db.Reads.RowNumber(kIrrigationAutoTable, key.ExpID, key.RcID, dbnum)) +
             " of rotation component '" + TitleOf(RotationRs) + "': " + name +
             " not used by model (IAMe " + (method == MissingText ? std::string("missing") : method) +
             ")";
    });
    EventLine("IGNORED " + name + " -- " + Format(mm, "##0.00") + " mm");
  }
}

// The harvest's line when the component planted a crop (a fallow harvests
// nothing and says nothing of it).
void HarvestLine(MgtDb& db, const MgtRecords& rec, int DAP, float CropShootMass,
                 float CropHarvestIndex, float PopulationX10) {
  if (DAP < 0) return;
  float yield = 0;  // [kg ha-1]
  if (rec.CropLetter == "S") {
    yield = CropShootMass * 10 * CropHarvestIndex;
  } else if (rec.CropLetter == "C") {
    float grain = 0;
    for (int k = 1; k <= rec.Complex.Components && k <= 2; ++k) grain += rec.Complex.GrainMass[k];
    yield = grain * PopulationX10;
  }
  EventLine(detail::HarvestText(db, rec, yield));
}

void AutomaticHarvest(MgtDb& db, const ComponentKey& key, const std::string& code,
                      const db::Recordset& RotationRs, const MgtRecords& rec, int DAP,
                      int ShiftedYear, bool CropFinished,
                      int DaysSinceFinished, bool& HarvestFlag, float CropShootMass,
                      float CropHarvestIndex, float PopulationX10) {
  if (code == "M") {
    if (!CropFinished) return;
  } else {
    const auto rows = detail::ComponentRows(db, kHarvestAutoTable, key);
    if (rows.empty()) {
      ReportError(true, "No automatic harvesting information available!");
      return;
    }
    const MgtRow& r = rows[0];
    // A latest harvest day outside its year: the row is not used, as when
    // the component has none.
    if (const auto v = detail::JudgeAutomaticRow(kHarvestAutoTable, r); v.EndsRun()) {
      EndRunForRow(r, kHarvestAutoTable, v, TitleOf(RotationRs),
                   "No automatic harvesting information available!");
      return;
    }
    const std::int16_t HDlay = RowInteger(r, "HDlay");
    // Without a latest harvest day the delay alone decides.
    const bool latestGiven = !RowIsNull(r, "HLYear") && !RowIsNull(r, "HLDOY");
    const bool beforeLatest =
        !latestGiven || detail::StoredDay(ShiftedYear, CurrentDate.DOY) <=
                            detail::StoredDay(RowInteger(r, "HLYear"), RowInteger(r, "HLDOY"));
    if (!(beforeLatest && DaysSinceFinished >= HDlay && HDlay > 0)) return;
  }
  HarvestFlag = true;
  HarvestLine(db, rec, DAP, CropShootMass, CropHarvestIndex, PopulationX10);
}

}  // namespace

void ApplyAutomaticManagement(MgtDb& db, const db::Recordset& ExpRs,
                              const db::Recordset& RotationRs, MgtRecords& rec, int& DAP,
                              int ShiftedYear, bool CropFinished, int DaysSinceFinished,
                              bool& HarvestFlag, float CropShootMass, float CropHarvestIndex,
                              float PopulationX10) {
  try {
    const ComponentKey key = detail::KeyOf(ExpRs, RotationRs);
    if (detail::TimingCode(RotationRs, "IPltI") == "A" && DAP < 0)
      AutomaticPlanting(db, key, RotationRs, rec, DAP, ShiftedYear, HarvestFlag);
    const std::string irrigation = detail::TimingCode(RotationRs, "IIrrI");
    if (RunIrrigatesAutomatically(irrigation))
      AutomaticIrrigation(db, key, irrigation, RotationRs, rec.Soil);
    const std::string harvest = detail::TimingCode(RotationRs, "IHarI");
    if (harvest == "M" || harvest == "A")
      AutomaticHarvest(db, key, harvest, RotationRs, rec, DAP, ShiftedYear, CropFinished,
                       DaysSinceFinished,
                       HarvestFlag, CropShootMass, CropHarvestIndex, PopulationX10);
  } catch (const std::exception& failure) {
    detail::ReportReadFailure(failure, kProc);
  }
}

namespace detail {

std::string DepthProblemWords(const MgtRow& row, std::string_view field) {
  if (RowIsMissing(row, field)) return "is missing";
  const double value = RowDouble(row, field, false);
  const std::string shown = "(" + Trim(Str(value)) + ")";
  // Above 0 but not a number the run reads (a single-precision field).
  if (value > 0) return shown + " is beyond the largest depth the field holds";
  return shown + " is not above 0";
}

AutoRowVerdict JudgeAutomaticRow(std::string_view table, const MgtRow& row) {
  AutoRowVerdict v;
  auto outside = [&](const char* yearField, const char* doyField, const char* what) {
    const int year = RowInteger(row, yearField), doy = RowInteger(row, doyField);
    if (IsMissingDate(doy) || DayInItsYear(year, doy)) return false;
    v = {AutoRowProblem::DayOutsideYear, doyField, yearField, what};
    return true;
  };
  if (table == kPlantingAutoTable) {
    for (const char* field : {"FYear", "FDOY", "LYear", "LDOY"})
      if (RowIsNull(row, field)) return {AutoRowProblem::DayMissing, field, "", ""};
    if (outside("FYear", "FDOY", "Automatic planting window start")) return v;
    outside("LYear", "LDOY", "Automatic planting window end");
  } else if (table == kHarvestAutoTable) {
    outside("HLYear", "HLDOY", "Latest harvest");
  } else if (table == kIrrigationAutoTable) {
    if (!(RowSingle(row, "DSoil") > 0)) v = {AutoRowProblem::DepthNotAbove0, "DSoil", "", ""};
  }
  return v;
}

}  // namespace detail

void ReportAutoIrrigationNotApplied(MgtDb& db) {
  for (const MgtTold::DaysWithoutWater& d : db.Told.TakeDaysWithoutWater()) {
    ReportError(false, d.Told + ", no water added on " +
                           (d.Days == 1 ? "1 day, " + DateTextOfSerial(d.First)
                                        : std::to_string(d.Days) + " days from " + DateTextOfSerial(d.First) +
                                              " to " + DateTextOfSerial(d.Last)) +
                           ", row not applied [ReportAutoIrrigationNotApplied]");
    NoteRowTold(d.Table, {d.Dbnum}, RowFate::NotApplied);
  }
}

}  // namespace kelvo::data
