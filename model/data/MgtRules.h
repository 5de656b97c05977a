// What a run does with the dates, amounts and depths of a management row,
// written once for the run that lists and applies the rows and for the
// experiment validation that names beforehand what the run will skip or warn
// of: a row whose dates never come due is not applied; a row whose required
// amount or depth is missing, or whose amount is negative, is not applied; an
// amount above the data dictionary's maximum is applied as stored, with a
// warning.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DictionaryLimits.h"

namespace kelvo::data {

// One value of a management table that the run reads of a row it applies.
struct RowValueRule {
  const char* Table;  // the management table
  const char* Noun;   // the row's kind in the run's warnings: "Irrigation"
  const char* Field;  // the column
  const char* What;   // the value in the run's warnings: "amount", "nitrogen amount", "depth"
  bool Required;      // missing (Null or -99): the row is not applied
  bool Amount;        // negative: not applied; above the maximum: applied as stored, warned
  // A depth that works the soil down to it (a tillage): one below 0, or
  // beyond the largest the field holds, works nothing, and the row is not
  // applied; one of 0, which the data dictionary does not take, works the
  // surface alone (the standing residue knocked down, the surface mixed into
  // the first layer, the pond's maximum set) and is applied as stored.
  bool AboveZero = false;
};

// The last day a run simulates (a day serial): the day before its end date,
// which it does not simulate. A row dated after it takes no place in its
// component's event list (DatedAfterLastDay) and is told at the run's end
// as not reached in the run.
inline double RunLastDayOf(double endDate) { return endDate - 1; }

// Whether a row dated with a year (year and doy 1 or more, in the run's
// calendar) lies after the run's last day `lastDay` (0: not known). A year
// shift only moves a row later, so no season reaches such a row.
bool DatedAfterLastDay(int year, int doy, double lastDay);

// A row's date in the words of the run's lines and Validate's findings:
// "day 60 of 1982", "day 150" (a year below 1 names none: every year);
// "30 days after planting".
std::string DayWords(int year, int doy);
std::string DapWords(int dap);

// What a run does with a depth of 0 (RowValueFinding::Zero), in the run's
// warning ("applied " + this) and Validate's ("the run applies it " + this).
inline constexpr const char* kZeroDepthApplies = "as stored, working the surface alone";

// The values the run reads of a row of `table` that it applies under the
// component's timing code for the table (upper-cased): the amounts and
// depths of scheduled irrigation, fertilizer, residue and tillage rows
// (codes R, Y and D) and the fixed amount of automatic irrigation (code F).
// Empty for any other table or code.
std::vector<RowValueRule> RowValueRules(std::string_view table, std::string_view code);

// What a rule finds in a row.
enum class RowValueFinding { Missing, Negative, AboveMaximum, BelowZero, Zero, BeyondField };
struct RowValueIssue {
  RowValueRule Rule;
  RowValueFinding Finding;
  double Value = 0;    // the stored value (all but Missing)
  double Maximum = 0;  // the dictionary's maximum (AboveMaximum)
  // Whether the run leaves the row out for it (else it applies the row as stored).
  bool SkipsRow() const {
    return Finding != RowValueFinding::AboveMaximum && Finding != RowValueFinding::Zero;
  }
};

// The data dictionary's maximums of the amounts of every rule, read once
// for a run.
class AmountMaximums {
 public:
  AmountMaximums() = default;  // no maximums: nothing is above one
  // Reads the maximum of every amount of RowValueRules. Throws db::Error.
  static AmountMaximums Read(DictionaryLimits& dictionary);
  std::optional<double> Of(std::string_view table, std::string_view field) const;

 private:
  std::map<std::string, double> maximums_;  // by "Table|Field"
};

// The issues of a row of `table` under `code`, rule by rule: `value(field)`
// gives the stored number of a column, nullopt when it is missing (Null, not
// a number, or -99). A row with an issue that SkipsRow is not applied.
std::vector<RowValueIssue> RowValueIssues(
    std::string_view table, std::string_view code,
    const std::function<std::optional<double>(const char* field)>& value,
    const AmountMaximums& maximums);

// A stored number of a row: nullopt when the cell is missing (Null or not a
// number); -99 is returned as stored.
using RowNumberOf = std::function<std::optional<double>(const char* field)>;

// The values a planting reads of its row (population, sowing depth, row
// spacing): the run that plants from a row without one of them (Null, or -99
// and below) ends with a fatal error.
inline constexpr const char* kPlantingValues[] = {"PPop", "SDepth", "RowSpc"};
bool PlantingValueMissing(const RowNumberOf& value, const char* field);

// Whether a run plants by a planting row's crop model (its CropMod, the
// whole text upper-cased): "S" the simple crop, "C" the complex crop. A
// planting by any other model, or by none, ends the run with a fatal error.
bool RunTakesCropModel(std::string_view cropMod);

// A planting row that plants nothing by design, as a fallow's: no year, no
// day of year and none of the planting values. The run gives it no entry and
// no warning, and the experiment validation names nothing of it.
bool PlantsNothingByDesign(const RowNumberOf& value);

// What keeps a scheduled row from coming due by its dates.
enum class DateProblem {
  None,            // the row comes due by its dates
  DapMissing,      // timed by days after planting without a count
  DapNegative,     // timed by days after planting with a count below 0
  NoDate,          // an environment modification with neither a date nor days after planting
  DoyMissing,      // dated without a day of year (a planting by it plants no crop)
  DayOutsideYear,  // its day lies outside the year it goes by
  NoYear,          // on reported dates ("R") without a year: no day's stored year is its own
};
struct DateVerdict {
  DateProblem Problem = DateProblem::None;
  const char* Field = "";  // the field that keeps the row from coming due: "DAP", "DOY", "Year"
  int RunYear = -99;       // the year its day goes by (-99: none, it recurs every year)
  // A planting or harvest on reported dates without a year: due on its day
  // every year (a planting says so; also with its day missing).
  bool EveryYear = false;
  // Its day is 366 and its year is one the component's year shift moves: a
  // season whose shift moves it into a common year misses it (the seasons
  // tell it at the run's end, for the kinds they follow, KindIsFollowed; a
  // harvest's is told when the season's list is built).
  bool ShiftDecides = false;
};

// The kinds of scheduled rows whose fate the seasons of a run follow
// (SeasonLedger): planting, irrigation, fertilizer, residue, tillage.
bool KindIsFollowed(char kind);

// The dates of a scheduled row as the run lists it (BuildEventList): kind
// 'P', 'I', 'F', 'R', 'T', 'E' or 'H'; letter the first letter of the kind's
// upper-cased timing code ('R' or 'Y' dated, 'D' by days after planting;
// not read for 'E'); year, doy and dap as the run reads them (-99 and below
// missing). An environment modification goes by its date, not shifted, when
// it gives both year and day, else by days after planting; a "Y" planting
// goes by no year. The other dated rows go by their stored year moved by the
// component's shift; with the shift not known (nullopt: before the run) a
// day 366 that a shift moves is left to the seasons (None, ShiftDecides):
// each season's shift decides whether its year has that day. The first
// problem in the run's order: days after planting, the day, the day's
// year, the year.
DateVerdict JudgeRowDates(char kind, char letter, int year, int doy, int dap,
                          std::optional<int> shift);

}  // namespace kelvo::data
