// The findings of the experiment validation about management rows and
// timing codes, by the run's own rules (see MgtFindings.h).
#include "model/data/MgtFindings.h"

#include <functional>
#include <string_view>

#include "foundation/FieldAccess.h"
#include "foundation/IrrigationMethods.h"
#include "foundation/Numeric.h"
#include "model/data/MgtInt.h"
#include "model/data/MgtTables.h"

namespace kelvo::data {

using detail::RowInteger;

namespace {

constexpr const char* kSkips = "the run skips the row";
constexpr const char* kEndsRun = "the run ends with a fatal error";

// The kind of the scheduled table ('P', 'I', ...); ' ' for any other table.
char KindOfTable(std::string_view table) {
  for (const ScheduledKind& k : ScheduledKinds())
    if (k.Table && table == k.Table) return k.Kind;
  return ' ';
}

std::string NumberWords(double value) { return Trim(Str(value)); }

// What is said of a row's irrigation method (column IrrCod or IAMe) when the
// run applies no water by it (IrrigationEffectOf, as the run decides it);
// nullopt when the run uses the method.
std::optional<std::string> UnusedIrrigationMethod(const MgtRow& row, const char* column) {
  const std::string method = detail::RowString(row, column);
  if (IrrigationEffectOf(method) != IrrigationEffect::NotApplied) return std::nullopt;
  if (method == MissingText) return std::string("is missing");
  return "(" + method + ") is an irrigation method not used by model";
}

// The findings of one row, gathered in order.
struct Findings {
  std::vector<RowFinding> list;
  void Add(std::string field, std::string what, std::string consequence,
           std::optional<RowFate> fate = std::nullopt) {
    RowFinding f;
    f.Field = std::move(field);
    f.What = std::move(what);
    f.Consequence = std::move(consequence);
    f.Fate = fate;
    list.push_back(std::move(f));
  }
  void Skips(std::string field, std::string what) {
    Add(std::move(field), std::move(what), kSkips, RowFate::NotApplied);
  }
};

// The row's dates as the run judges them, the shift not known before the run.
DateVerdict DatesOf(char kind, char letter, const MgtRow& row) {
  return JudgeRowDates(kind, letter, RowInteger(row, "Year"), RowInteger(row, "DOY"),
                       RowInteger(row, "DAP"), std::nullopt);
}

// What keeps the row from coming due by its dates (DatesOf); false when it
// never comes due.
bool DateFindings(char kind, const DateVerdict& v, const MgtRow& row, Findings& out) {
  const int doy = RowInteger(row, "DOY"), dap = RowInteger(row, "DAP");
  switch (v.Problem) {
    case DateProblem::None:
      if (kind == 'P' && v.EveryYear)
        out.Add("Year", "is missing", "the run plants on day " + std::to_string(doy) +
                                          " of every year");
      return true;
    case DateProblem::DapMissing:
      out.Skips("DAP", "is missing");
      return false;
    case DateProblem::NoDate:
      out.Skips("DAP", "is missing in a row without a date,");
      return false;
    case DateProblem::DapNegative:
      out.Skips("DAP", "is negative (" + std::to_string(dap) + ")");
      return false;
    case DateProblem::DoyMissing:
      if (kind == 'P')
        out.Add("DOY", "is missing", "the run plants no crop by the row",
                RowFate::PlantsNothing);
      else
        out.Skips("DOY", "is missing");
      return false;
    case DateProblem::DayOutsideYear:
      out.Skips("DOY", "lies outside its year");
      return false;
    case DateProblem::NoYear:
      out.Skips("Year", "is missing");
      return false;
  }
  return true;
}

}  // namespace

bool ManagementFindings::RefusedWhereDue(const std::string& table, const std::string& code,
                                         const MgtRow& row) {
  const auto value = [&row](const char* field) -> std::optional<double> {
    if (detail::RowIsMissing(row, field)) return std::nullopt;
    return detail::RowDouble(row, field, false);
  };
  for (const RowValueIssue& issue : RowValueIssues(table, code, value, maximums_))
    if (issue.SkipsRow()) return true;
  if (KindOfTable(table) == 'I' && UnusedIrrigationMethod(row, "IrrCod")) return true;
  if (const CodeLookup* lookup = CodeLookupOf(table); lookup && gdb_)
    if (gdb_->Reads.SystemHasTable(lookup->ParTable) && !tablesShort_.count(lookup->ParTable) &&
        detail::ParameterRowOfCode(*gdb_, *lookup, detail::LookedUpCode(*lookup, row)).empty())
      return true;
  return false;
}

ManagementFindings::ManagementFindings(db::Connection* gdb, const RotationPlan* plan,
                                       AmountMaximums maximums)
    : plan_(plan), maximums_(std::move(maximums)) {
  if (gdb) {
    gdb_ = std::make_unique<MgtDb>(*gdb, *gdb, *gdb);
    gdb_->Quiet = true;
  }
}

ManagementFindings::~ManagementFindings() = default;

namespace {

using Verdict = RotationPlan::Verdict;

// The amounts and depths the run reads of the row (RowValueIssues): a
// missing, negative or misplaced one skips the row; one above the data
// dictionary's maximum is told as the run applies it only of a row the run
// may apply (applicable).
void AmountFindings(const std::string& table, const std::string& code, const MgtRow& row,
                    const AmountMaximums& maximums, bool applicable, Findings& out) {
  const auto value = [&row](const char* field) -> std::optional<double> {
    if (detail::RowIsMissing(row, field)) return std::nullopt;
    return detail::RowDouble(row, field, false);
  };
  for (const RowValueIssue& issue : RowValueIssues(table, code, value, maximums)) {
    const std::string shown = NumberWords(issue.Value);
    switch (issue.Finding) {
      case RowValueFinding::Missing:
        out.Skips(issue.Rule.Field, "is missing");
        break;
      case RowValueFinding::Negative:
        out.Skips(issue.Rule.Field, "is negative (" + shown + ")");
        break;
      case RowValueFinding::BelowZero:
        out.Skips(issue.Rule.Field, "(" + shown + ") is below 0");
        break;
      case RowValueFinding::Zero:
        // As the data dictionary's limits are told, and what the run does.
        out.Add(issue.Rule.Field, LimitPhrase(true, 0),
                std::string("the run applies it ") + kZeroDepthApplies);
        break;
      case RowValueFinding::BeyondField:
        out.Skips(issue.Rule.Field, detail::DepthProblemWords(row, issue.Rule.Field));
        break;
      case RowValueFinding::AboveMaximum:
        if (applicable)
          out.Add(issue.Rule.Field,
                  "(" + shown + ") is above the data dictionary's maximum of " +
                      NumberWords(issue.Maximum),
                  "the run applies it as stored");
        break;
    }
  }
}

// A row of an automatic table: its amounts and, of the component's first row
// (the only one the run reads), what ends the run on its first day
// (JudgeAutomaticRow) and an automatic irrigation method the model does not
// use.
void AutomaticRowFindings(const std::string& table, const std::string& code, const MgtRow& row,
                          bool first, const AmountMaximums& maximums, Findings& out) {
  AmountFindings(table, code, row, maximums, true, out);
  if (!first) return;
  const detail::AutoRowVerdict v = detail::JudgeAutomaticRow(table, row);
  switch (v.Problem) {
    case detail::AutoRowProblem::None:
      break;
    case detail::AutoRowProblem::DayMissing:
      out.Add(v.Field, "is missing", kEndsRun, RowFate::EndsRun);
      break;
    case detail::AutoRowProblem::DayOutsideYear:
      out.Add(v.Field, "lies outside its year", kEndsRun, RowFate::EndsRun);
      break;
    case detail::AutoRowProblem::DepthNotAbove0:
      out.Add(v.Field, detail::DepthProblemWords(row, v.Field), kEndsRun, RowFate::EndsRun);
      break;
  }
  if (table == kIrrigationAutoTable)
    if (const auto what = UnusedIrrigationMethod(row, "IAMe"))
      out.Add("IAMe", *what, "the run applies no water by the automatic irrigation",
              RowFate::NotApplied);
}

// A row its component's event list cannot hold (RotationPlan::OverTheCap):
// the run never applies it. Named by its date, or by its days after planting.
void OverTheCapFinding(char kind, char letter, const MgtRow& row, Findings& out) {
  const bool dated = letter != 'D' && (kind != 'E' || !detail::RowIsMissing(row, "DOY"));
  out.Skips(dated ? "DOY" : "DAP",
            "lies past the " + std::to_string(kMaxMgtEvents) +
                " management events its rotation component's event list holds,");
}

// What the seasons worked out before the run (plan; nullptr: not known) do
// with a row that comes due by its dates: a harvest on day 366 that a
// season's shift moves into a year without that day, a row no season reaches
// (named once, at the first component that holds it), a row that a season of
// a component the run starts again misses while another applies it (unless
// the run refuses the row wherever it comes due, refusedWhereDue). Returns
// the plan's verdict on the row: NotFollowed for a kind the seasons do not
// follow, Unknown without a plan.
Verdict SeasonFindings(const RotationPlan* plan, const std::string& table, char kind,
                       const DateVerdict& dates, const MgtRow& row,
                       const std::function<bool()>& refusedWhereDue, Findings& out) {
  Verdict verdict = Verdict::NotFollowed;
  // A harvest on day 366: a season whose shift moves it into a year without
  // that day does not list it.
  if (kind == 'H' && dates.ShiftDecides && plan)
    if (const RotationPlan::RowVerdict v = plan->Of(table, detail::RowDbnum(row));
        v.verdict == Verdict::NotApplied && !v.ofRunEnd) {
      out.Add(v.field, "lies outside its year in " + v.seasons, "the run skips the row there",
              RowFate::NotApplied);
      out.list.back().OfSeasons = true;
      out.list.back().OfDate = true;
    }
  // The seasons follow the kind's rows; a harvest row only where the run's
  // end leaves it.
  if (!KindIsFollowed(kind) && kind != 'H') return verdict;
  verdict = Verdict::Unknown;
  if (!plan) return verdict;
  RotationPlan::RowVerdict v = plan->Of(table, detail::RowDbnum(row));
  verdict = v.verdict;
  // Named once, at the first component that holds the row.
  if (v.verdict == Verdict::NotApplied && v.names) {
    out.Add(v.field, "is not reached in " + v.seasons, kSkips, RowFate::NotApplied);
    out.list.back().Copies = std::move(v.copies);
    out.list.back().OfSeasons = true;
    // Named by its date, as the run names it, not by a field.
    out.list.back().OfDate = true;
    out.list.back().Moved = std::move(v.moved);
  } else if (v.verdict == Verdict::Applied && v.names && !v.notInSeasons.empty() &&
             !refusedWhereDue()) {
    // A season of a component the run starts again that misses a row
    // another season applies.
    out.Add(v.notInField, "is not reached in " + v.notInSeasons,
            "the run does not apply it there, only in " + v.appliedIn, RowFate::NotInSeason);
    out.list.back().Copies = std::move(v.copies);
    out.list.back().OfSeasons = true;
    out.list.back().OfDate = true;
    out.list.back().Moved = std::move(v.moved);
  }
  return verdict;
}

// The code the run looks up before it applies the row (gdb: the look-ups;
// nullptr: none is looked up): without the table to look it up in, or with
// a table that holds none of the codes of the experiment's rows
// (tablesShort), the run ends before its first day (told only of a row it
// may apply, applicable); a code the table lacks skips the row. Returns
// whether the row stays applicable.
bool CodeFindings(MgtDb* gdb, const std::set<std::string>& tablesShort, const std::string& table,
                  const MgtRow& row, bool applicable, Findings& out) {
  const CodeLookup* lookup = CodeLookupOf(table);
  if (!lookup || !gdb) return applicable;
  const std::string looked = detail::LookedUpCode(*lookup, row);
  const bool missing = !gdb->Reads.SystemHasTable(lookup->ParTable);
  if (missing || tablesShort.count(lookup->ParTable)) {
    if (applicable)
      out.Add(lookup->Column,
              "(" + looked + ") cannot be looked up, as the system database " +
                  (missing ? "has no table " + std::string(lookup->ParTable)
                           : "holds none of the codes of the experiment's rows in " +
                                 std::string(lookup->ParTable)) +
                  ",",
              "the run ends with a fatal error before its first day", RowFate::EndsRun);
    return false;
  }
  if (detail::ParameterRowOfCode(*gdb, *lookup, looked).empty()) {
    out.Skips(lookup->Column, looked.empty() || looked == MissingText
                                  ? std::string("is missing")
                                  : "(" + looked + ") is not a code of " + lookup->ParTable);
    return false;
  }
  return applicable;
}

// The values and the crop model a planting reads of the component's first
// row: told as the end of the run when a season plants by the row
// (verdict Applied), as the end of a run that plants by it when only the run
// knows whether one does.
void PlantingFindings(const MgtRow& row, Verdict verdict, Findings& out) {
  const std::string consequence = verdict == Verdict::Applied
                                      ? kEndsRun
                                      : "the run ends with a fatal error if it plants by the row";
  for (const char* field : kPlantingValues)
    if (PlantingValueMissing(detail::RowNumbers(row), field))
      out.Add(field, "is missing", consequence, RowFate::EndsRun);
  const std::string model = detail::RowString(row, "CropMod");
  if (!RunTakesCropModel(model))
    out.Add("CropMod",
            model == MissingText ? std::string("is missing")
                                 : "(" + model + ") is not a crop model (S simple, C complex)",
            consequence, RowFate::EndsRun);
}

}  // namespace

std::vector<RowFinding> ManagementFindings::OfRow(const std::string& table,
                                                  const std::string& code, const MgtRow& row,
                                                  bool first) {
  Findings out;
  const char kind = KindOfTable(table);
  // A fallow plants nothing by design: its empty planting row is no finding.
  if (kind == 'P' && PlantsNothingByDesign(detail::RowNumbers(row))) return out.list;
  if (IsAutomaticTable(table)) {
    AutomaticRowFindings(table, code, row, first, maximums_, out);
    return out.list;
  }
  if (kind == ' ') return out.list;

  // The run lists the kind's rows on dated codes and by days after planting
  // (an environment modification by its own dates).
  const char letter = kind == 'E' ? ' ' : code.empty() ? ' ' : code[0];
  if (kind != 'E' && letter != 'R' && letter != 'Y' && letter != 'D') {
    AmountFindings(table, code, row, maximums_, true, out);
    return out.list;
  }
  // A row its component's event list cannot hold is never applied.
  if (plan_ && plan_->OverTheCap(table, detail::RowDbnum(row))) {
    OverTheCapFinding(kind, letter, row, out);
    AmountFindings(table, code, row, maximums_, false, out);
    return out.list;
  }
  const DateVerdict dates = DatesOf(kind, letter, row);
  const bool dueSometime = DateFindings(kind, dates, row, out);
  const Verdict verdict =
      dueSometime ? SeasonFindings(plan_, table, kind, dates, row,
                                   [&] { return RefusedWhereDue(table, code, row); }, out)
                  : Verdict::NotFollowed;
  bool applicable = dueSometime && verdict != Verdict::NotApplied && verdict != Verdict::Untold;
  applicable = CodeFindings(gdb_.get(), tablesShort_, table, row, applicable, out);
  // The method the run decides an irrigation row's effect by.
  if (kind == 'I')
    if (const auto what = UnusedIrrigationMethod(row, "IrrCod")) {
      out.Skips("IrrCod", *what);
      applicable = false;
    }
  AmountFindings(table, code, row, maximums_, applicable, out);
  // The planting reads its values and crop model of the first row, when a
  // season may plant by it.
  if (kind == 'P' && dueSometime && first &&
      (verdict == Verdict::Applied || verdict == Verdict::Unknown ||
       verdict == Verdict::NotFollowed))
    PlantingFindings(row, verdict, out);
  return out.list;
}

std::vector<RowFinding> ManagementFindings::OfComponent(const MgtRow& component) const {
  std::vector<RowFinding> findings;
  for (const ScheduledKind& k : ScheduledKinds()) {
    if (!k.CodeColumn) continue;
    const std::string code = detail::RowString(component, k.CodeColumn);
    if (RunTakesTimingCode(k.Kind, code)) continue;
    RowFinding f;
    f.Field = k.CodeColumn;
    f.What = code == MissingText ? std::string("is missing") : "(" + Trim(code) + ") is not valid";
    if (k.Kind == 'P') {
      f.Consequence = "the run plants no crop in the component";
      f.Fate = RowFate::PlantsNothing;
    } else if (k.Kind == 'H') {
      // The run ends at the start of the component's first season.
      const RotationPlan::Start start =
          plan_ ? plan_->StartsComponent(detail::RowDouble(component, "RcID", false))
                : RotationPlan::Start::Unknown;
      if (start == RotationPlan::Start::Yes) {
        f.Consequence = "the run ends with a fatal error when the component starts";
        f.Fate = RowFate::EndsRun;
      } else if (start == RotationPlan::Start::Unknown) {
        f.Consequence = "the run ends with a fatal error if it starts the component";
      } else {
        f.Consequence = "the run never starts the component";
      }
    } else {
      f.Consequence = std::string("the run applies none of the component's ") + k.Table + " rows";
      f.Fate = RowFate::NotApplied;
    }
    findings.push_back(std::move(f));
  }
  return findings;
}

MgtRow RowOfRecordset(const db::Recordset& rs, long row) {
  auto columns = std::make_shared<MgtColumns>();
  columns->Sql = rs.Source();
  MgtRow r{nullptr, {}};
  for (int i = 0; i < rs.FieldCount(); ++i) {
    columns->Names.push_back(rs.FieldName(i));
    r.Values.push_back(rs.ValueAt(row, i));
  }
  r.Columns = std::move(columns);
  return r;
}

}  // namespace kelvo::data
