// Helpers shared by the management sources: the typed getters of a row read
// by a management query (missing values and messages as the field getters of
// a recordset give them), the component's keys and its timing codes, the
// event line and the number forms of the event lines, the seed layer and the
// planting shared by the scheduled and the automatic planting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/FieldAccess.h"
#include "foundation/ParameterCodes.h"
#include "model/data/Management.h"

namespace kelvo::data::detail {

// RowIsNull: the field holds no number (Null, absent, or text that is not a
// number). Getters of a management row: a Null value gives -99 ("-" for text) and,
// with the report flag, "TABLE: missing data Field"; a column the row lacks
// or a value that does not convert gives the same missing value and "Field
// is not a variable in TABLE.". RowInteger rounds halves to even.
bool RowIsNull(const MgtRow& row, std::string_view field);
// A value left missing: Null (or no number), or the -99 that DSSAT files
// write for one.
bool RowIsMissing(const MgtRow& row, std::string_view field);
double RowDouble(const MgtRow& row, std::string_view field, ReportFlag report = {});
float RowSingle(const MgtRow& row, std::string_view field, ReportFlag report = {});
std::int16_t RowInteger(const MgtRow& row, std::string_view field, ReportFlag report = {});
std::string RowString(const MgtRow& row, std::string_view field, ReportFlag report = {});
std::int64_t RowDbnum(const MgtRow& row);
// The row's numbers for the rules of MgtRules.h: nullopt for a cell that is
// Null or holds no number.
RowNumberOf RowNumbers(const MgtRow& row);

// The current component: ExpID of the experiment row, RcID of the rotation row.
struct ComponentKey {
  double ExpID = 0;
  double RcID = 0;
};
ComponentKey KeyOf(const db::Recordset& ExpRs, const db::Recordset& RotationRs);

// The first row of a management table of the component (an empty vector when
// it has none).
std::vector<MgtRow> ComponentRows(MgtDb& db, const std::string& table, const ComponentKey& key);

// The upper-cased timing code of the rotation row ("-" when missing).
std::string TimingCode(const db::Recordset& RotationRs, std::string_view column);

// Adds CurrentDate's date text, ":   " and the text to the run's event list.
void EventLine(const std::string& text);

// The value's shortest decimal text, one blank before it when it is not
// negative: NumberText(20) is " 20", NumberText(-3) is "-3", NumberText(0.5f)
// is " 0.5".
std::string NumberText(float value);

// A parameter-table name as the event lines show it: cut to 30 characters,
// trimmed of blanks.
std::string ShownName(const std::string& name);

// The event line of a harvest of the crop planted in the component, with its
// yield [kg ha-1]: "Harvested Maize 2250.0 kg/ha", the crop named as its
// planting line named it ("Crop" when the records name no species).
std::string HarvestText(MgtDb& db, const MgtRecords& rec, float yield);

// A new warning of the management events, naming the simulated day and the
// procedure: text + " on " + date text + " [" + procedure + "]".
void MgtWarning(const std::string& text, const std::string& procedure);

// The amounts and depths the run reads of a row of `table` that it applies
// today under the component's timing code `code`, checked by the rules of
// the table (RowValueIssues): each issue is warned once per run, naming the
// row by its number and the day it is due ("Irrigation row 1: amount
// negative (Amt -500), row not applied on 30-MAY-2001 [procedure]"). False
// when one of them leaves the row out; an amount above the dictionary's
// maximum is applied as stored ("..., applied as stored on ...").
bool ValuesAllowRow(MgtDb& db, const std::string& procedure, const std::string& table,
                    const std::string& code, const ComponentKey& key, const MgtRow& row);

// The warning, once per run, of a row whose irrigation method (in `column`)
// the model does not use (IrrigationEffectOf): it names the row of `table`
// by its number, keeps the sentence the run says of the method, and names
// the method and the day: "Irrigation row 2: Drip irrigation not used by
// model (IrrCod IR007), row not applied on 05-MAY-2000 [procedure]". Heard
// as not applied.
void TellMethodNotUsed(MgtDb& db, const std::string& procedure, const std::string& table,
                       const char* noun, const char* column, const ComponentKey& key,
                       const MgtRow& row, const std::string& sentence);

// The first simulation layer whose bottom reaches depth (1 for a depth of 0
// or less); a depth below the profile gives the deepest layer NL, with a
// warning that names the component titled `title` when one is given.
int SeedLayerOf(const soil::SoilProfile& soil, float depth, const std::string& procedure,
                const std::string& title = {});

// Plants from a Mgt_Planting row of the component titled `title`: the
// "Planted ..." line (population shown by populationText), the planting
// values (a missing population, sowing depth or row spacing is fatal and
// reads 0), the crop model from CropMod ("S" simple, "C" complex, anything
// else fatal) and DAP 0. The fatal reports name the component.
void PlantFromRow(const MgtRow& row, MgtDb& db, MgtRecords& rec, int& DAP,
                  std::string (*populationText)(float), const std::string& procedure,
                  const std::string& title);

// Whether the run ends with a fatal error when it plants from the row: a
// planting value missing, or a crop model other than "S" and "C".
bool PlantingEndsRun(const MgtRow& row);

// BuildEventList's work; false when the harvest code is one the run does
// not take (a fatal report unless db.Quiet).
bool BuildEntries(MgtEventList& list, const db::Recordset& RotationRs, MgtDb& db,
                  const db::Recordset& ExpRs, int YearShift);

// A harvest entry due on `day` (a day serial): the component's harvest rows
// dated with a year that gave it (their day of year, their year moved by
// YearShift) are reached in the season (MgtDb::FirstApplicationOn); their
// keys (dbnum).
std::vector<std::int64_t> HarvestRowsReached(MgtDb& db, const ComponentKey& key,
                                             const MgtEvent& event, int YearShift, double day);

// ComputeYearShift for a component that starts on `today`; false when the
// component lacks the planting row or window its code needs (a fatal report
// unless db.Quiet; YearShift is then unchanged).
bool YearShiftOn(MgtDb& db, const db::Recordset& ExpRs, const db::Recordset& RotationRs,
                 const DateRec& today, int& YearShift);

// The component's rows of a scheduled table that its timing code selects on
// `day` ("R": that day of year of the stored year ShiftedYear, "Y": that day
// of year of any year, "D": the run's DAP; any other code: none), less a
// dated row whose day lies outside the year the shift moves it to and the
// rows applied already that day (MgtDb::FirstApplicationOn), in stored order.
std::vector<MgtRow> RowsDueOn(MgtDb& db, const std::string& table, const ComponentKey& key,
                              const std::string& code, const DateRec& day, int ShiftedYear,
                              int DAP);

// What in the first row of an automatic table ends the run on the
// component's first day, as the run reads the row there (the run's own
// automatic management and the seasons worked out before it judge the row
// alike): a window date of the automatic planting missing (FYear, FDOY,
// LYear, LDOY Null) or a window day outside its year; a latest harvest day
// outside its year; a management depth of the automatic irrigation not above
// 0 (or missing).
enum class AutoRowProblem { None, DayMissing, DayOutsideYear, DepthNotAbove0 };
struct AutoRowVerdict {
  AutoRowProblem Problem = AutoRowProblem::None;
  const char* Field = "";      // the field at fault: "FDOY", "DSoil"
  const char* YearField = "";  // DayOutsideYear: the year of the day: "FYear"
  const char* What = "";       // DayOutsideYear: the day in the run's words: "Latest harvest"
  bool EndsRun() const { return Problem != AutoRowProblem::None; }
};
// table: Mgt_Planting_Auto, Mgt_Harvest_Auto or Mgt_Irrigation_Auto (any
// other: None).
AutoRowVerdict JudgeAutomaticRow(std::string_view table, const MgtRow& row);

// What keeps the run from taking a depth (DepthNotAbove0), as the experiment
// validation and the run say it: "is missing", "(0) is not above 0",
// "(1E+308) is beyond the largest depth the field holds".
std::string DepthProblemWords(const MgtRow& row, std::string_view field);

// The code the run looks up for a row of the lookup's table
// (LookedUpCodeOf its code cell).
std::string LookedUpCode(const CodeLookup& lookup, const MgtRow& row);
// The first row of the parameter table with the code, on db.Reads.Gdb (empty when
// it has none), read by ParameterRowQuery: the look-up of the run and of the
// experiment validation. Database failures throw db::Error.
std::vector<MgtRow> ParameterRowOfCode(MgtDb& db, const CodeLookup& lookup,
                                       const std::string& code);

// The day serial of a day of year of a year (a day beyond the year's length
// runs into the next year).
double StoredDay(int year, int doy);

}  // namespace kelvo::data::detail
