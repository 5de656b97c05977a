// The rows applied today, the typed getters of the rows read and the helpers
// the scheduled and automatic management share, planting among them. (The
// reads themselves are MgtReads.cpp.)
#include "model/data/MgtInt.h"

#include <optional>
#include <utility>

#include "foundation/Calendar.h"
#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/RunLog.h"
#include "model/data/EnvMod.h"
#include "platform/db/Catalog.h"

namespace kelvo::data {

// Carries a day's management from stored rows to the crop: RowsDueOn picks a component's rows for
// a day, the typed getters read their cells, ValuesAllowRow or TellMethodNotUsed rules a row out,
// and PlantFromRow turns a planting row into crop records. The getters go through Find, so an
// absent column and a short row look the same to them. The MgtDb passed along holds the shared
// state: which rows were handed out on the current day, which warnings were given and which rows
// were refused. Asking whether a row is applied for the first time also marks it, so that question
// comes after the other tests.
int EventCount(const MgtEventList& list) {
  return list.empty() ? 0 : static_cast<int>(list.size()) - 1;
}

bool MgtDb::FirstApplicationToday(const std::string& table, std::int64_t dbnum) {
  return FirstApplicationOn(CurrentDate.DateValue, table, dbnum);
}

// Answers true once per row and day, and marks the row in the same step, so a caller must ask only
// when it is ready to apply the row. Only one day is remembered: asking for day 100, then 101,
// then 100 again starts afresh each time, and a row already given on day 100 would be given again.
bool MgtDb::FirstApplicationOn(double day, const std::string& table, std::int64_t dbnum) {
  if (day != appliedDay_) {
    applied_.clear();
    appliedDay_ = day;
  }
  // Reported for a repeated row as well, because it comes before the set is asked.
  Seasons.Reached(table, dbnum, day);
  return applied_.emplace(table, dbnum).second;
}

namespace detail {

namespace {

// Gives a pointer into the row's own values, valid only while the row lives and its values are
// unchanged. A row without columns, a name not among them and a row with fewer values than names
// all give nullptr, which the callers treat as no value.
const db::Value* Find(const MgtRow& row, std::string_view field) {
  if (!row.Columns) return nullptr;
  const auto& names = row.Columns->Names;
  for (std::size_t i = 0; i < names.size() && i < row.Values.size(); ++i)
    if (db::SameName(names[i], field)) return &row.Values[i];
  return nullptr;
}

// The query text that names the row's table in the getters' messages.
std::string_view SourceOf(const MgtRow& row) {
  return row.Columns ? std::string_view(row.Columns->Sql) : std::string_view();
}

}  // namespace

// Text that does not convert counts as null here, so a caller that gets false can rely on the cell
// holding a number.
bool RowIsNull(const MgtRow& row, std::string_view field) {
  const db::Value* v = Find(row, field);
  return v == nullptr || v->IsNull() || !v->ToNumber();
}

double RowDouble(const MgtRow& row, std::string_view field, ReportFlag report) {
  return FieldValueDouble(Find(row, field), field, SourceOf(row), report);
}

float RowSingle(const MgtRow& row, std::string_view field, ReportFlag report) {
  return FieldValueSingle(Find(row, field), field, SourceOf(row), report);
}

std::int16_t RowInteger(const MgtRow& row, std::string_view field, ReportFlag report) {
  return FieldValueInteger(Find(row, field), field, SourceOf(row), report);
}

std::string RowString(const MgtRow& row, std::string_view field, ReportFlag report) {
  return FieldValueString(Find(row, field), field, SourceOf(row), report);
}

std::string LookedUpCode(const CodeLookup& lookup, const MgtRow& row) {
  return LookedUpCodeOf(Find(row, lookup.Column));
}

// The -99 test reads with the report flag off, so asking whether a value is missing leaves no
// message in the run's log.
bool RowIsMissing(const MgtRow& row, std::string_view field) {
  return RowIsNull(row, field) || RowDouble(row, field, false) == MissingNumber;
}

// The returned function keeps a reference to the row, not a copy, so it must not outlive it.
// Unlike RowIsMissing it passes a stored -99 on as a number and leaves its meaning to the rules
// that receive it.
RowNumberOf RowNumbers(const MgtRow& row) {
  return [&row](const char* field) -> std::optional<double> {
    const db::Value* v = Find(row, field);
    if (v == nullptr || v->IsNull()) return std::nullopt;
    return v->ToNumber();
  };
}

// A key that is absent or not a number becomes -1, and a fraction is cut off. The result
// identifies the row in the applied set, the warnings and the refusals.
std::int64_t RowDbnum(const MgtRow& row) {
  const db::Value* v = Find(row, "dbnum");
  auto n = v ? v->ToNumber() : std::nullopt;
  return n ? static_cast<std::int64_t>(*n) : -1;
}

ComponentKey KeyOf(const db::Recordset& ExpRs, const db::Recordset& RotationRs) {
  return {GetFieldDouble(ExpRs, "ExpID"), GetFieldDouble(RotationRs, "RcID")};
}

std::vector<MgtRow> ComponentRows(MgtDb& db, const std::string& table, const ComponentKey& key) {
  // The table name is quoted into the text because SQL parameters can stand only for values; the
  // two keys are bound. The order by dbnum makes the single row returned the one with the lowest
  // key.
  return db.Reads.KeptXdbRows("SELECT * FROM " + db::QuoteName(table) +
                            " WHERE [ExpID] = ? AND [RcID] = ? ORDER BY [dbnum] LIMIT 1",
                        {key.ExpID, key.RcID});
}

std::string TimingCode(const db::Recordset& RotationRs, std::string_view column) {
  return UpperCase(GetFieldString(RotationRs, column));
}

void EventLine(const std::string& text) { AddEventLine(CurrentDate.DateText + ":   " + text); }

std::string NumberText(float value) {
  return (value >= 0 ? " " : "") + db::FormatSingle(value);
}

// Cutting comes before trimming, so a blank left at the 30th character is removed too.
std::string ShownName(const std::string& name) { return Trim(Left(name, 30)); }

std::string HarvestText(MgtDb& db, const MgtRecords& rec, float yield) {
  // The crop letter set by PlantFromRow decides which record names the species. With any letter
  // other than S or C the species stays empty, no look-up is made and the line says "Crop".
  const std::string species = UpperCase(Trim(rec.CropLetter == "S"   ? rec.Simple.SpeciesID
                                             : rec.CropLetter == "C" ? rec.Species.SpeciesID
                                                                     : std::string()));
  std::string name = "Crop";
  if (!species.empty()) {
    db.Reads.CodeName("Crop_Par", species, name);
    name = ShownName(name);
  }
  return "Harvested " + name + " " + Format(yield, "####0.0") + " kg/ha";
}

void MgtWarning(const std::string& text, const std::string& procedure) {
  ReportError(false, text + " on " + CurrentDate.DateText + " [" + procedure + "]");
}

bool ValuesAllowRow(MgtDb& db, const std::string& procedure, const std::string& table,
                    const std::string& code, const ComponentKey& key, const MgtRow& row) {
  // Null and -99 both reach the rules as no value, so a stored -99 is judged as missing and not as
  // a negative amount.
  const auto value = [&](const char* field) -> std::optional<double> {
    if (RowIsMissing(row, field)) return std::nullopt;
    return RowDouble(row, field, false);
  };
  bool applied = true;
  for (const RowValueIssue& issue : RowValueIssues(table, code, value, db.Maximums)) {
    // Settled before the check for an earlier warning: on a later day the same row gives no new
    // message but must still be refused. One skipping issue is enough, so a zero depth that would
    // apply does not rescue a row whose amount is negative.
    applied = applied && !issue.SkipsRow();
    const std::int64_t dbnum = RowDbnum(row);
    if (!db.Told.First(table, dbnum, issue.Rule.Field)) continue;
    const std::string field = issue.Rule.Field;
    const std::string shown = db::FormatSingle(static_cast<float>(issue.Value));
    std::string problem;
    switch (issue.Finding) {
      case RowValueFinding::Missing:
        problem = " missing (" + field + "), row not applied";
        break;
      case RowValueFinding::Negative:
        problem = " negative (" + field + " " + shown + "), row not applied";
        break;
      case RowValueFinding::AboveMaximum:
        problem = " above the data dictionary's maximum (" + field + " " + shown + ", maximum " +
                  Trim(Str(issue.Maximum)) + "), applied as stored";
        break;
      case RowValueFinding::BelowZero:
        problem = " (" + field + " " + Trim(Str(issue.Value)) + ") is below 0, row not applied";
        break;
      case RowValueFinding::Zero:
        problem = " (" + field + " 0) " + LimitPhrase(true, 0) + ", applied " + kZeroDepthApplies;
        break;
      case RowValueFinding::BeyondField:
        problem = " (" + field + " " + Trim(Str(issue.Value)) +
                  ") is beyond the largest depth the field holds, row not applied";
        break;
    }
    MgtWarning(std::string(issue.Rule.Noun) + " row " +
                   std::to_string(db.Reads.RowNumber(table, key.ExpID, key.RcID, dbnum)) + ": " +
                   issue.Rule.What + problem,
               procedure);
    // The fate is noted along with the first warning only, while the refusal below is noted on
    // each call that leaves the row out.
    if (issue.SkipsRow()) NoteRowTold(table, {dbnum}, RowFate::NotApplied);
  }
  if (!applied) db.Told.NoteRefused(table, RowDbnum(row));
  return applied;
}

void TellMethodNotUsed(MgtDb& db, const std::string& procedure, const std::string& table,
                       const char* noun, const char* column, const ComponentKey& key,
                       const MgtRow& row, const std::string& sentence) {
  const std::int64_t dbnum = RowDbnum(row);
  // Noted ahead of the early return, so the row counts as refused even when its warning was given
  // before.
  db.Told.NoteRefused(table, dbnum);
  if (!db.Told.First(table, dbnum, column)) return;
  const std::string method = RowString(row, column);
  MgtWarning(std::string(noun) + " row " +
                 std::to_string(db.Reads.RowNumber(table, key.ExpID, key.RcID, dbnum)) + ": " +
                 sentence + " (" + column + " " +
                 (method == MissingText ? std::string("missing") : method) + "), row not applied",
             procedure);
  NoteRowTold(table, {dbnum}, RowFate::NotApplied);
}

int SeedLayerOf(const soil::SoilProfile& soil, float depth, const std::string& procedure,
                const std::string& title) {
  const int NL = soil.NL;
  if (NL < 1) return 1;
  // Layers count from 1, and a depth exactly on a boundary stays in the upper layer. With bottoms
  // at 5, 20 and 40, a depth of 5 gives layer 1, 6 gives layer 2, and 50 stops at layer 3 and
  // draws the warning below.
  int layer = 1;
  while (layer < NL && depth > soil.LayerBottom[layer]) ++layer;
  if (depth > soil.LayerBottom[NL])
    MgtWarning(std::string("Sowing depth below the soil profile") +
                   (title.empty() ? "" : " for rotation component '" + title + "'") +
                   ", seed placed in the deepest layer",
               procedure);
  return layer;
}

double StoredDay(int year, int doy) {
  DateRec d;
  SetDateFromYearDoy(year, doy, d);
  return d.DateValue;
}

namespace {

// A planting value that is not given: Null, or -99 or below (no population,
// depth or spacing can be).
bool NoPlantingValue(const MgtRow& row, std::string_view field) {
  return RowIsNull(row, field) || RowSingle(row, field, false) <= MissingNumber;
}

// A planting value that must be given: fatal report and 0 when it is empty.
float RequiredSingle(const MgtRow& row, std::string_view field, const std::string& message) {
  // The caller carries on with the 0 returned, so one planting can report several missing values.
  if (NoPlantingValue(row, field)) {
    ReportError(true, message);
    NoteRowTold("Mgt_Planting", {RowDbnum(row)}, RowFate::EndsRun);
    return 0;
  }
  return RowSingle(row, field, false);
}

}  // namespace

// Foretells, without planting, the fatal outcomes of PlantFromRow: a missing planting value or a
// crop model it does not take. A change to what either one demands has to be made in both, or the
// forecast and the run will disagree.
bool PlantingEndsRun(const MgtRow& row) {
  for (const char* field : kPlantingValues)
    if (PlantingValueMissing(RowNumbers(row), field)) return true;
  return !RunTakesCropModel(RowString(row, "CropMod"));
}

void PlantFromRow(const MgtRow& row, MgtDb& db, MgtRecords& rec, int& DAP,
                  std::string (*populationText)(float), const std::string& procedure,
                  const std::string& title) {
  const std::string species = UpperCase(RowString(row, "SpeciesID"));
  std::string name;
  db.Reads.CodeName("Crop_Par", species, name);
  // A missing population is shown as 0 in the event line, which is written before the fatal report
  // that follows.
  const float shownPop = NoPlantingValue(row, "PPop") ? 0.0f : RowSingle(row, "PPop");
  EventLine("Planted " + ShownName(name) + " at " + populationText(shownPop) + " plants/m**2");
  const std::string component = " for rotation component '" + title + "'.";
  // Not fatal: the planting goes on and replaces the earlier crop's values. DAP must still hold
  // its old value here, where 0 or more means a crop was already planted; it is reset only at the
  // end.
  if (DAP >= 0) ReportError(false, "Attempt to plant crop multiple times" + component);

  const float population =
      RequiredSingle(row, "PPop", "Plant population not specified" + component);
  const float depth = RequiredSingle(row, "SDepth", "Sowing Depth not specified" + component);
  const int seedLayer = SeedLayerOf(rec.Soil, depth, procedure, title);
  const int frontLayer = ArrayMin(seedLayer, rec.Soil.NL < 1 ? 1 : rec.Soil.NL);
  const float rowSpacing = RequiredSingle(row, "RowSpc", "Row Spacing not specified" + component);

  const std::string model = UpperCase(RowString(row, "CropMod", true));
  rec.CropLetter = Left(model, 1);
  // The nutrient multipliers belong to the crop planted now: the complex
  // crop's cultivar sets its own, the simple crop takes the default, and
  // neither keeps an earlier crop's.
  rec.NNutrient.MnMlt = rec.PNutrient.MnMlt = 0;
  if (model == "S") {
    Setup_CropSimp(species, rec.Simple, rec.NNutrient, rec.PNutrient, db.Reads.Cdb, db.Reads.Gdb,
                   population, depth, seedLayer, frontLayer, rowSpacing);
    soil::InitNutrientUptake(rec.NNutrient, "N", 0.6);
    soil::InitNutrientUptake(rec.PNutrient, "P", 0.6);
    rec.Simple.PlntYear = CurrentDate.Year;
    rec.Simple.PlntDOY = CurrentDate.DOY;
    rec.Simple.Growing = true;
  } else if (model == "C") {
    Setup_Species(species, rec.Species, rec.Phases, db.Reads.Cdb);
    Setup_Cultivar(species, RowString(row, "CultivarID"), rec.Complex, rec.Species, population,
                   depth, seedLayer, frontLayer, rowSpacing, rec.NNutrient, rec.PNutrient,
                   db.Reads.Cdb, db.Reads.Gdb);
    soil::InitNutrientUptake(rec.NNutrient, "N", 0);
    soil::InitNutrientUptake(rec.PNutrient, "P", 0);
    PlantCrop(rec.Complex);
  } else {
    ReportError(true, "Crop model not specified" + component);
    NoteRowTold("Mgt_Planting", {RowDbnum(row)}, RowFate::EndsRun);
  }
  // The row is noted as applied only if no fatal error stands, since the missing values above do
  // not leave the method early.
  if (!FatalErrorOccurred) NoteRowTold("Mgt_Planting", {RowDbnum(row)}, RowFate::Applied);
  DAP = 0;
}

std::vector<MgtRow> RowsDueOn(MgtDb& db, const std::string& table, const ComponentKey& key,
                              const std::string& code, const DateRec& day, int ShiftedYear,
                              int DAP) {
  std::vector<MgtRow> due;
  if (code != "R" && code != "Y" && code != "D") return due;
  // Years from the stored date to the run's: on a day in 2002 with a shifted year of 1982 the
  // shift is -20.
  const int YearShift = ShiftedYear - day.Year;
  // The rows of the day's date (on reported dates: of its stored year; by
  // days after planting: of today's count).
  const MgtDb::IndexedRows& rows = db.Reads.RowsByDate(table, key.ExpID, key.RcID);
  // Stays null when the index has no entry for the day, which ends the search with an empty
  // result.
  const std::vector<std::size_t>* at = nullptr;
  if (code == "R") {
    const auto found = rows.ByYearDoy.find({ShiftedYear, day.DOY});
    if (found != rows.ByYearDoy.end()) at = &found->second;
  } else {
    const auto& byDate = code == "D" ? rows.ByDap : rows.ByDoy;
    const auto found = byDate.find(code == "D" ? DAP : day.DOY);
    if (found != byDate.end()) at = &found->second;
  }
  if (at == nullptr) return due;
  // A row its event list cannot hold is never applied, as the list left it
  // out: another entry due today must not bring it in.
  const RowsOverTheCap* over = db.KnownOverTheCap(key.ExpID, key.RcID);
  for (const std::size_t i : *at) {
    const MgtRow& row = rows.Rows[i];
    if (over && !over->Rows.empty() && over->Has(table, RowDbnum(row))) continue;
    if (code != "D") {
      // The null test comes first because the getter would turn an empty year into -99.
      if (code == "R" && (RowIsNull(row, "Year") || RowInteger(row, "Year") != ShiftedYear))
        continue;
      // A dated row whose day lies outside its year (the year the component's
      // shift moves it to) is left out, as the event list left it out:
      // another entry due today must not bring it in.
      if (!DayInItsYear(RunYearOf(RowInteger(row, "Year"), YearShift), RowInteger(row, "DOY")))
        continue;
    }
    // Kept last because it marks the row: a row dropped above must not count as applied. A second
    // call for the same day, table and component therefore returns none of the rows already given.
    if (db.FirstApplicationOn(day.DateValue, table, RowDbnum(row))) due.push_back(row);
  }
  return due;
}

}  // namespace detail
}  // namespace kelvo::data
