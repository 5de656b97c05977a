// The dates and values the run reads of a management row and what it does
// with a row that lacks one or holds one out of bounds.
#include "model/data/MgtRules.h"

#include <limits>
#include <string_view>

#include "foundation/Calendar.h"
#include "foundation/FieldAccess.h"
#include "foundation/Numeric.h"
#include "model/data/Management.h"
#include "model/data/MgtTables.h"

namespace kelvo::data {

namespace {

// Every value the run reads of the rows it applies, table by table.
constexpr RowValueRule kRules[] = {
    {"Mgt_Irrigation_App", "Irrigation", "Amt", "amount", true, true},
    {"Mgt_Fertilizer_App", "Fertilizer", "ANFer", "nitrogen amount", true, true},
    {"Mgt_Fertilizer_App", "Fertilizer", "ACrbFer", "carbon amount", false, true},
    {"Mgt_Fertilizer_App", "Fertilizer", "APFer", "phosphorus amount", false, true},
    {"Mgt_Fertilizer_App", "Fertilizer", "DFert", "depth", true, false},
    {"Mgt_Residue_App", "Residue", "Residue", "amount", true, true},
    {"Mgt_Residue_App", "Residue", "DepRes", "depth", true, false},
    {"Mgt_Tillage_App", "Tillage", "TDep", "depth", true, false, true},
    {kIrrigationAutoTable, "Automatic irrigation", "AIrAm", "amount", true, true},
};

// The bar keeps the table and field apart in one map key. Read and Of must both build their keys
// here, or a stored maximum would not be found again.
std::string Key(std::string_view table, std::string_view field) {
  return std::string(table) + "|" + std::string(field);
}

}  // namespace

// The code is compared whole and case-sensitively, so "r" or "RX" gives no rules. The fertilizer
// table under "R" gives four, in the order of kRules, which is also the order in which
// RowValueIssues reports.
std::vector<RowValueRule> RowValueRules(std::string_view table, std::string_view code) {
  // Scheduled rows are applied on dated codes and by days after planting;
  // the automatic irrigation reads its fixed amount under "F" only.
  const bool applied = table == kIrrigationAutoTable ? code == "F"
                                                      : code == "R" || code == "Y" || code == "D";
  std::vector<RowValueRule> rules;
  if (!applied) return rules;
  for (const RowValueRule& rule : kRules)
    if (rule.Table == table) rules.push_back(rule);
  return rules;
}

AmountMaximums AmountMaximums::Read(DictionaryLimits& dictionary) {
  AmountMaximums m;
  for (const RowValueRule& rule : kRules) {
    // Depths have no maximum here. An amount without one in the dictionary gets no entry, so Of
    // returns nullopt and RowValueIssues never finds it above a maximum.
    if (!rule.Amount) continue;
    if (const auto max = dictionary.Of(rule.Table, rule.Field).MaxNumber())
      m.maximums_.emplace(Key(rule.Table, rule.Field), *max);
  }
  return m;
}

std::optional<double> AmountMaximums::Of(std::string_view table, std::string_view field) const {
  const auto it = maximums_.find(Key(table, field));
  if (it == maximums_.end()) return std::nullopt;
  return it->second;
}

std::vector<RowValueIssue> RowValueIssues(
    std::string_view table, std::string_view code,
    const std::function<std::optional<double>(const char* field)>& value,
    const AmountMaximums& maximums) {
  std::vector<RowValueIssue> issues;
  for (const RowValueRule& rule : RowValueRules(table, code)) {
    // The callback must turn -99 into nullopt itself: a -99 passed through as a number would be
    // found Negative or BelowZero instead of Missing.
    const std::optional<double> v = value(rule.Field);
    if (!v) {
      if (rule.Required) issues.push_back({rule, RowValueFinding::Missing});
      continue;
    }
    if (rule.AboveZero) {
      // The run reads the depth as a single-precision number.
      if (*v < 0)
        issues.push_back({rule, RowValueFinding::BelowZero, *v});
      else if (*v == 0)
        issues.push_back({rule, RowValueFinding::Zero, *v});
      else if (*v > std::numeric_limits<float>::max())
        issues.push_back({rule, RowValueFinding::BeyondField, *v});
      continue;
    }
    // Depths without AboveZero are checked only for being present.
    if (!rule.Amount) continue;
    if (*v < 0) {
      // A negative amount is not compared with the maximum. An amount equal to the maximum raises
      // nothing: with a maximum of 500, 500 passes and 500.5 is AboveMaximum.
      issues.push_back({rule, RowValueFinding::Negative, *v});
    } else if (const auto max = maximums.Of(rule.Table, rule.Field); max && *v > *max) {
      issues.push_back({rule, RowValueFinding::AboveMaximum, *v, *max});
    }
  }
  return issues;
}

bool DatedAfterLastDay(int year, int doy, double lastDay) {
  // The day of year is passed as a day of January, so day 60 relies on DateSerial carrying it into
  // the later months. A row dated on the last day itself is not after it.
  return lastDay > 0 && year >= 1 && doy >= 1 && DateSerial(year, 1, doy) > lastDay;
}

std::string DayWords(int year, int doy) {
  return "day " + std::to_string(doy) + (year >= 1 ? " of " + std::to_string(year) : "");
}

std::string DapWords(int dap) { return std::to_string(dap) + " days after planting"; }

bool PlantingValueMissing(const RowNumberOf& value, const char* field) {
  const std::optional<double> v = value(field);
  return !v || *v <= MissingNumber;
}

// The whole text must match: "s" is taken, a longer word beginning with S is not.
bool RunTakesCropModel(std::string_view cropMod) {
  const std::string model = UpperCase(cropMod);
  return model == "S" || model == "C";
}

bool PlantsNothingByDesign(const RowNumberOf& value) {
  // One date is enough to make the row a real planting: with DOY 120 and no planting values it
  // returns false, and the row goes on to be judged by its dates.
  for (const char* date : {"Year", "DOY"}) {
    const std::optional<double> v = value(date);
    if (v && !IsMissingDate(*v)) return false;
  }
  for (const char* field : kPlantingValues)
    if (!PlantingValueMissing(value, field)) return false;
  return true;
}

bool KindIsFollowed(char kind) {
  // These letters are kinds, not timing codes: 'R' is residue here. Harvest is absent because
  // AddFollowedHarvestRows adds its rows separately.
  return std::string_view("PIFRT").find(kind) != std::string_view::npos;
}

DateVerdict JudgeRowDates(char kind, char letter, int year, int doy, int dap,
                          std::optional<int> shift) {
  DateVerdict v;
  // Returns a copy of the verdict as filled in so far, so RunYear, EveryYear and ShiftDecides must
  // be set before the check that may return.
  auto problem = [&v](DateProblem p, const char* field) {
    v.Problem = p;
    v.Field = field;
    return v;
  };
  auto byDap = [&]() {
    if (IsMissingValue(dap)) return problem(DateProblem::DapMissing, "DAP");
    if (dap < 0) return problem(DateProblem::DapNegative, "DAP");
    return v;
  };
  if (kind == 'E') {
    // Half a date counts as none: year 1982 without a day falls back to days after planting.
    if (IsMissingDate(year) || IsMissingDate(doy)) {
      if (IsMissingValue(dap)) return problem(DateProblem::NoDate, "DAP");
      return byDap();
    }
    v.RunYear = year;
    if (!DayInItsYear(year, doy)) return problem(DateProblem::DayOutsideYear, "DOY");
    return v;
  }
  if (letter == 'D') return byDap();
  const bool yearly = kind == 'P' && letter != 'R';  // a "Y" planting goes by no year
  const bool noYear = !yearly && IsMissingDate(year);
  v.EveryYear = noYear && letter == 'R' && (kind == 'P' || kind == 'H');
  if (IsMissingDate(doy)) return problem(DateProblem::DoyMissing, "DOY");
  if (!yearly && !noYear) {
    // With a known shift the day is tested in the moved year: day 366 moved into 1981 is
    // DayOutsideYear. Without one, day 366 of 1981 passes with ShiftDecides set.
    v.RunYear = shift ? RunYearOf(year, *shift) : year;
    v.ShiftDecides = doy == 366;
    if (!DayInItsYear(v.RunYear, doy) && !(v.ShiftDecides && !shift))
      return problem(DateProblem::DayOutsideYear, "DOY");
  } else if (!DayInItsYear(0, doy)) {
    return problem(DateProblem::DayOutsideYear, "DOY");
  }
  // Checked last, so a missing or impossible day is named first. An irrigation on day 150 without
  // a year is NoYear under "R", but has no problem under "Y".
  if (noYear && letter == 'R' && kind != 'P' && kind != 'H')
    return problem(DateProblem::NoYear, "Year");
  return v;
}

}  // namespace kelvo::data
