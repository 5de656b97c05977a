// The field, management, soil and crop checks of a full validation (see ExpChecks.h).
#include "ui/experiment/ExpChecks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "foundation/Calendar.h"
#include "foundation/FieldAccess.h"
#include "foundation/FindFiles.h"
#include "foundation/Numeric.h"
#include "foundation/ParameterCodes.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/RunLog.h"
#include "model/crop/InitialConditions.h"
#include "model/crop/RunParameters.h"
#include "model/data/MgtTables.h"
#include "platform/db/Catalog.h"
#include "platform/db/Failure.h"

namespace kelvo {

namespace {

// Field types that get a limit check: small, long, single, tiny, big integer, numeric.
bool HasLimitCheck(int type) {
  return type == 2 || type == 3 || type == 4 || type == 16 || type == 20 || type == 131;
}

// The cast to unsigned char matters because std::toupper is undefined for negative arguments other
// than EOF, and a plain char can be negative for bytes above 127.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Trims the right side alone, so the padding of a fixed-length field does not stop a match while
// leading blanks still count. Null gives the same empty text as a blank cell, so a caller that
// must tell them apart has to test IsNull itself.
std::string KeyText(const db::Value& v) { return RTrim(v.IsNull() ? std::string() : v.ToText()); }

// The text of a field, blank when Null or missing.
std::string FieldText(const db::Recordset& rs, const char* field) {
  const int i = rs.FindField(field);
  if (i < 0) return {};
  const db::Value& v = rs.GetValue(i);
  return v.IsNull() ? std::string() : Trim(v.ToText());
}

}  // namespace

// On any failure both ddb_ and limits_ end up null, and that is the state the other methods test
// before they touch the dictionary. The constructor itself does not throw for an unreadable
// dictionary; it leaves an object whose limit and choice checks find nothing.
FieldRules::FieldRules(const std::string& ddbPath, CheckCaption caption)
    : ddbPath_(ddbPath), caption_(std::move(caption)) {
  try {
    ddb_ = std::make_unique<db::Connection>(ddbPath, db::Connection::Mode::ReadOnly);
    // The results of these two calls are not kept. An exception from either one lands in the catch
    // below, before any check has begun to rely on the connection.
    db::DescribeTable(*ddb_, "Data_Dictionary");
    db::DescribeTable(*ddb_, "Data_Field_Choices");
    limits_ = std::make_unique<DictionaryLimits>(*ddb_);
  } catch (const std::exception& e) {
    // limits_ was built on the connection, so it is released before ddb_.
    limits_.reset();
    ddb_.reset();
    ReportError(false, db::FailureText("The data dictionary '" + ddbPath +
                                           "' could not be read; field limits and valid values "
                                           "were not checked",
                                       e));
  }
}

FieldRules::~FieldRules() = default;

// Dereferences limits_ without a test, so it may be reached only with an open dictionary. The
// callers ensure this by testing ddb_ first. LimitedFields keeps the address of the result, so the
// limit must stay in place while its list is in use.
const DictionaryLimit& FieldRules::LimitsOf(const std::string& table, const std::string& field) {
  return limits_->Of(table, field);
}

// Needs an open ddb_. The cache key is the upper-cased name, while the query uses the name as it
// was passed. An empty list is cached as well, so a field without choices costs one query and not
// one per row. References into a std::map survive later insertions, so a returned list stays valid
// as other fields are added.
const std::vector<std::string>& FieldRules::ChoicesOf(const std::string& field) {
  const std::string key = Upper(field);
  auto it = choices_.find(key);
  if (it != choices_.end()) return it->second;
  std::vector<std::string> values;
  db::Recordset rs(*ddb_, "SELECT [ValueStr] FROM [Data_Field_Choices] WHERE [Field] = ? ORDER BY [dbnum]",
                   {db::Value(field)});
  // Stored values get the same right trim and upper-casing that CheckRecordChoices gives the row's
  // value; changing one side alone would make valid codes fail.
  for (; !rs.Eof(); rs.MoveNext()) values.push_back(Upper(KeyText(rs.GetValue(0))));
  return choices_.emplace(key, std::move(values)).first->second;
}

// Works from the column types and names, not from a row, so one list serves all rows of the
// recordset.
std::vector<FieldRules::FieldLimits> FieldRules::LimitedFields(const db::Recordset& rs,
                                                              const std::string& table) {
  std::vector<FieldLimits> fields;
  for (int i = 0; i < rs.FieldCount(); ++i) {
    const int type = rs.FieldType(i);
    if (!HasLimitCheck(type)) continue;
    // Set before the dictionary lookup, so it also records a field that turns out to have no
    // limits. CheckRecordChoices later shows this name in its caption.
    lastField_ = rs.FieldName(i);
    const DictionaryLimit& limits = LimitsOf(table, lastField_);
    if (limits.Found) fields.push_back({i, type, &limits});
  }
  return fields;
}

// Callers read bound only after a true result. It receives the limit at full precision, so the
// warning shows the dictionary's number and not the single-precision copy used for the comparison.
bool FieldRules::Outside(const FieldLimits& f, double value, bool below, double& bound) const {
  const std::optional<double> b = below ? f.limits->MinNumber() : f.limits->MaxNumber();
  if (!b) return false;
  bound = *b;
  // A single-precision field holds its limit as typed only at its own
  // precision (0.1 stored is 0.100000001): compare it there.
  double v = value, l = *b;
  // With a Max of 0.1, a single field holding 0.1 reads back as about 0.100000001 in double
  // precision and would count as above the limit. Once both sides are cast to float they are equal
  // and the value passes.
  if (f.type == db::adSingle) {
    v = static_cast<float>(v);
    l = static_cast<float>(l);
  }
  // Both comparisons are strict, which is what lets a value equal to its limit pass.
  return below ? v < l : v > l;
}

void FieldRules::CheckRowLimits(const db::Recordset& rs, long row, const std::string& table,
                                const std::vector<FieldLimits>& fields,
                                const std::function<std::string()>& where,
                                std::set<std::string>* badLimitsTold,
                                const std::set<std::string>& named) {
  for (const FieldLimits& f : fields) {
    const std::string& name = rs.FieldName(f.index);
    // The set holds upper-cased names, so the field name is upper-cased for the lookup; a name
    // stored in another case would not be found and its limit would be told again.
    if (named.count(Upper(name))) continue;
    const std::optional<double> value = rs.ValueAt(row, f.index).ToNumber();
    // A missing value (Null, or the -99 that imported files store for one)
    // is missing, never below or above a limit.
    if (!value || *value == MissingNumber) continue;
    // Min and Max are judged separately, so an unusable Min still leaves the Max to be checked.
    for (const bool below : {true, false}) {
      const db::Value& limit = below ? f.limits->Min : f.limits->Max;
      const char* which = below ? "Min" : "Max";
      // Separates a Null limit from one that holds text. Null falls through to Outside, which
      // returns false without a message; text that is no number is reported and skipped. The key
      // in the set joins field and side, such as "PPopMin", so a bad Min does not silence a bad
      // Max. Without a set, each call reports it.
      if (!limit.IsNull() && !limit.ToNumber()) {
        // Told once for the rows of one table check.
        if (!badLimitsTold || badLimitsTold->insert(name + which).second)
          ReportError(false, "The " + std::string(which) + " of field '" + name + "' of table '" +
                                 table + "' in the data dictionary '" + ddbPath_ +
                                 "' is not a number: '" + limit.ToText() + "'.");
        continue;
      }
      double bound = 0;
      if (Outside(f, *value, below, bound))
        ReportError(false, "Value for '" + name + "' " + LimitPhrase(below, bound) +
                               (where ? where() : std::string()) + ".");
    }
  }
}

void FieldRules::CheckRecordLimits(const db::Recordset& rs, const std::string& table) {
  if (caption_) caption_("Checking field limits, table = '" + table + "'...");
  // AbsolutePosition counts rows from 1 while ValueAt counts from 0, hence the subtraction below.
  // A position under 1 means there is no current row to check.
  if (!ddb_ || rs.AbsolutePosition() < 1) return;
  CheckRowLimits(rs, rs.AbsolutePosition() - 1, table, LimitedFields(rs, table), nullptr,
                 nullptr, {});
}

void FieldRules::CheckTableLimits(const db::Recordset& rs, const std::string& table,
                                  const std::function<std::string(long)>& where,
                                  const std::function<std::set<std::string>(long)>& before) {
  if (caption_) caption_("Checking field limits, table = '" + table + "'...");
  // An unopened dictionary gives an empty list instead of an early return, because the row loop
  // must still run for the sake of the before callback.
  const std::vector<FieldLimits> fields =
      ddb_ ? LimitedFields(rs, table) : std::vector<FieldLimits>{};
  std::set<std::string> badLimitsTold;
  const long rows = rs.RecordCount();
  for (long row = 0; row < rows; ++row) {
    // Called for each row even when no field has limits: in CheckManagementRows this callback is
    // what reports the run's findings, so moving it inside the test below would lose them for
    // tables without limited fields.
    const std::set<std::string> named = before ? before(row) : std::set<std::string>{};
    // The row is named only in a warning: most rows get none.
    if (!fields.empty())
      CheckRowLimits(rs, row, table, fields, [&] { return where(row); }, &badLimitsTold, named);
  }
}

const data::AmountMaximums& FieldRules::Maximums() {
  // The optional is filled with default maximums before the read is tried. If the read throws,
  // those defaults stay and later calls return them, so the warning is given once and the read is
  // not repeated.
  if (!maximums_) {
    maximums_.emplace();
    try {
      if (limits_) maximums_ = data::AmountMaximums::Read(*limits_);
    } catch (const std::exception& e) {
      ReportError(false, db::FailureText("The data dictionary '" + ddbPath_ +
                                             "' could not be read; the management amounts were "
                                             "not checked against its maximums",
                                         e));
    }
  }
  return *maximums_;
}

std::vector<std::string> FieldRules::CheckRecordChoices(const db::Recordset& rs) {
  if (caption_) caption_("Checking valid values, field = '" + lastField_ + "'...");
  std::vector<std::string> invalid;
  if (!ddb_ || rs.AbsolutePosition() < 1) return invalid;
  for (int i = 0; i < rs.FieldCount(); ++i) {
    if (rs.FieldType(i) != db::adChar) continue;
    const std::vector<std::string>& choices = ChoicesOf(rs.FieldName(i));
    // No stored choices means the field is unrestricted, not that every value is wrong.
    if (choices.empty()) continue;
    const db::Value& v = rs.GetValue(i);
    const std::string value = Upper(KeyText(v));
    // Null is tested separately because KeyText turns it into empty text, which would pass if a
    // blank were among the choices.
    if (v.IsNull() || std::find(choices.begin(), choices.end(), value) == choices.end())
      invalid.push_back(rs.FieldName(i));
  }
  return invalid;
}

const char* TimingFieldOfPage(int page) {
  // The position in this array is the page number, so the order must follow the page constants.
  // The sixth slot is null for the page without a timing code.
  static const char* const fields[MgtPageCount] = {"IPltI", "IIrrI", "IFerI", "IResI",
                                                   "ITilI", nullptr,  "IHarI"};
  // A page outside the range gives the same nullptr as a page without a code, so callers need a
  // single test.
  return page >= 0 && page < MgtPageCount ? fields[page] : nullptr;
}

// An empty result {} means no table and no required row, and it is also the answer for codes not
// listed here. Codes are compared exactly, so a lower-case "r" would silently ask for nothing. The
// missing texts end in an open quote that the caller closes after the component's title.
MgtRequirement RequirementOf(int page, const std::string& code) {
  // Shared by the pages whose rows are timed by R, D or Y. Planting tests its codes one by one
  // instead: there R requires a row, Y does not, and D asks for no table.
  const bool dated = code == "R" || code == "D" || code == "Y";
  switch (page) {
    case PlantingPage:
      if (code == "A")
        return {data::kPlantingAutoTable, true,
                "An automatic planting record is needed for rotation component '"};
      if (code == "R")
        return {"Mgt_Planting", true, "A planting record is needed for rotation component '"};
      // A planting every year on its day: the run reads its rows too.
      if (code == "Y") return {"Mgt_Planting", false, nullptr};
      return {};
    case IrrigationPage:
      // A fixed amount ("F") is read from the automatic irrigation row as well.
      if (code == "A" || code == "F")
        return {data::kIrrigationAutoTable, true,
                "An automatic irrigation record is needed for rotation component '"};
      if (dated) return {"Mgt_Irrigation_App", false, nullptr};
      return {};
    case FertilizerPage:
      // For fertilizer, F names the same application table as the dated codes, whereas for
      // irrigation F leads to the automatic table.
      if (dated || code == "F") return {"Mgt_Fertilizer_App", false, nullptr};
      return {};
    case ResiduePage:
      if (code == "A")
        return {data::kResidueAutoTable, true,
                "An automatic residue management record is needed for rotation component '"};
      if (dated) return {"Mgt_Residue_App", false, nullptr};
      return {};
    case TillagePage:
      if (dated) return {"Mgt_Tillage_App", false, nullptr};
      return {};
    case EnvModPage:
      return {"Mgt_EnvMod_App", false, nullptr};
    case HarvestPage:
      if (code == "A")
        return {data::kHarvestAutoTable, true,
                "An automatic harvest record is needed for rotation component '"};
      if (dated) return {"Mgt_Harvest_App", false, nullptr};
      return {};
    default:
      return {};
  }
}

namespace {

// A whole number of the row, nullopt when missing (Null, not a number, or
// the -99 of imported files and of the run's getters).
std::optional<long> WholeAt(const db::Recordset& rs, long row, const char* field) {
  const int i = rs.FindField(field);
  if (i < 0) return std::nullopt;
  const std::optional<double> v = rs.ValueAt(row, i).ToNumber();
  if (!v || IsMissingDate(*v)) return std::nullopt;
  // Rounds instead of truncating, so a day held as 199.9999 is shown as 200 and not 199.
  return static_cast<long>(std::lround(*v));
}

// The row's date as the warnings show it: " (1995, day 200)", " (day 200)",
// " (30 days after planting)" for rows timed by days after planting; empty
// when the row has none.
std::string RowDateText(const db::Recordset& rs, long row, const std::string& code) {
  const auto year = WholeAt(rs, row, "Year"), doy = WholeAt(rs, row, "DOY"),
             dap = WholeAt(rs, row, "DAP");
  // Days after planting win when the timing code is D, even if the row also has a day of year.
  // Under other codes they are used only when the day is missing. With DAP 30 and DOY 200, code D
  // gives " (30 days after planting)" and code R gives the day 200 form.
  if (dap && (code == "D" || !doy)) return " (" + std::to_string(*dap) + " days after planting)";
  // A year without a day is not shown: the row then counts as having no date.
  if (!doy) return {};
  return " (" + (year ? std::to_string(*year) + ", " : std::string()) + "day " +
         std::to_string(*doy) + ")";
}

// The number of a cell of the row, nullopt when Null or not a number.
data::RowNumberOf NumbersAt(const db::Recordset& rs, long row) {
  // The returned function holds the recordset by reference and the row by value, so it must not
  // outlive the recordset, but it keeps reading the same row if the current position moves.
  return [&rs, row](const char* field) -> std::optional<double> {
    const int i = rs.FindField(field);
    return i < 0 ? std::nullopt : rs.ValueAt(row, i).ToNumber();
  };
}

std::int64_t DbnumAt(const db::Recordset& rs, long row) {
  const auto v = NumbersAt(rs, row)("dbnum");
  // -1 marks a row whose dbnum is absent or not a number.
  return v ? static_cast<std::int64_t>(*v) : -1;
}

// The findings of one row, told as "Value for '<field>' <what><where>;
// <consequence>." (without a consequence: "...<where>."), each field once;
// a finding of the row's date as "<place>[, <moved>,] <what>;
// <consequence>.", the place naming the row and its date first. What they
// named. A finding about what the run does with the row is heard by the
// listener of data::NoteRowTold with its fate.
class RowFindings {
 public:
  // rs and table are kept as references, so both must outlive this object; a temporary string
  // passed as the table name would dangle.
  RowFindings(const db::Recordset& rs, const std::string& table, long row,
              std::function<std::string()> where, std::function<std::string()> place = {})
      : rs_(rs), table_(table), row_(row), where_(std::move(where)), place_(std::move(place)) {}

  void Tell(const std::string& field, const std::string& what, const std::string& consequence,
            std::optional<data::RowFate> fate = std::nullopt,
            std::vector<std::int64_t> copies = {}, bool ofSeasons = false) {
    // Takes the recordset's own spelling of the name when the field exists, and the given name
    // otherwise, so the warning shows the column as stored.
    const int i = rs_.FindField(field);
    const std::string name = i < 0 ? field : rs_.FieldName(i);
    // The first finding of a field wins, whatever its case, and a later one is dropped together
    // with its fate. The order of the Tell calls therefore decides which message the user sees.
    if (!named_.insert(Upper(name)).second) return;
    Told("Value for '" + name + "' " + what + where_(), consequence, fate, std::move(copies),
         ofSeasons);
  }
  void Tell(const data::RowFinding& f) {
    // A date finding falls back to the ordinary "Value for" form when no place function was given,
    // as in CheckComponentRow.
    if (!f.OfDate || !place_) {
      Tell(f.Field, f.What, f.Consequence, f.Fate, f.Copies, f.OfSeasons);
      return;
    }
    // Date findings share the named set with the others, so a date field told here also has its
    // limit check skipped later.
    const int i = rs_.FindField(f.Field);
    if (!named_.insert(Upper(i < 0 ? f.Field : rs_.FieldName(i))).second) return;
    Told(place_() + (f.Moved.empty() ? " " : ", " + f.Moved + ", ") + f.What, f.Consequence,
         f.Fate, f.Copies, f.OfSeasons);
  }
  const std::set<std::string>& Named() const { return named_; }

 private:
  void Told(const std::string& finding, const std::string& consequence,
            std::optional<data::RowFate> fate, std::vector<std::int64_t> copies,
            bool ofSeasons) {
    ReportError(false, finding + (consequence.empty() ? "" : "; " + consequence) + ".");
    // A finding without a fate is a warning alone; the listener hears nothing of it.
    if (!fate) return;
    // An empty list of copies means the finding concerns this row itself, so its own dbnum is
    // passed on.
    if (copies.empty()) copies.push_back(DbnumAt(rs_, row_));
    data::NoteRowTold(table_, std::move(copies), *fate, ofSeasons);
  }

  const db::Recordset& rs_;
  const std::string& table_;
  long row_;
  std::function<std::string()> where_;
  std::function<std::string()> place_;
  std::set<std::string> named_;
};

}  // namespace

// Hands CheckTableLimits two callbacks: runFindings reports what the run does with a row and
// returns the fields it named, and where ends each limit warning. They capture locals by
// reference, which is sound because CheckTableLimits calls them before it returns.
void CheckManagementRows(const db::Recordset& rs, const std::string& table,
                         const std::string& code, const std::string& title,
                         data::ManagementFindings& findings, FieldRules& rules) {
  const std::string in = " in " + table + ", rotation component '" + title + "', row ";
  // Rows are counted from 0 inside the checks and from 1 in the messages.
  auto where = [&](long row) { return in + std::to_string(row + 1) + RowDateText(rs, row, code); };
  bool lookups = true;  // false once the system database could not be read
  // What the run does with the row comes first; the limits of the fields it
  // named are not told again.
  // "Row 2 (2002, day 10) in Mgt_Irrigation_App, rotation component 'Wheat'".
  auto place = [&](long row) {
    return "Row " + std::to_string(row + 1) + RowDateText(rs, row, code) + " in " + table +
           ", rotation component '" + title + "'";
  };
  auto runFindings = [&](long row) {
    RowFindings out(rs, table, row, [&] { return where(row); }, [&] { return place(row); });
    try {
      if (lookups)
        for (const data::RowFinding& f :
             findings.OfRow(table, code, data::RowOfRecordset(rs, row), row == 0))
          out.Tell(f);
    } catch (const std::exception& e) {
      // One failure ends the run findings for the rest of this table, so the warning is given
      // once. The limit checks go on, and what this row had already named is still returned.
      lookups = false;
      ReportError(false, db::FailureText("What the run does with the rows of " + table +
                                             " could not be worked out",
                                         e));
    }
    return out.Named();
  };
  rules.CheckTableLimits(rs, table, where, runFindings);
}

void CheckComponentRow(const db::Recordset& comp, long number, const std::string& title,
                       const data::ManagementFindings& findings, FieldRules& rules) {
  // Here the position picks the row to read, while number is the component's place in the rotation
  // and is used only in the text.
  const long row = comp.AbsolutePosition() - 1;
  if (row < 0) return;
  const std::string table = "Rotation_Components";
  RowFindings out(comp, table, row, [&] {
    return " in Rotation_Components, rotation component '" + title + "', row " +
           std::to_string(number);
  });
  // The run's findings must come before the valid-value check. Both may name the same timing
  // field, and the first message, which says what the run will do, is the one kept.
  for (const data::RowFinding& f : findings.OfComponent(data::RowOfRecordset(comp, row)))
    out.Tell(f);
  for (const std::string& field : rules.CheckRecordChoices(comp)) {
    const int i = comp.FindField(field);
    const db::Value& v = comp.GetValue(i);
    // No fate is passed, so this stays a plain warning. A code W that is not among the choices
    // reads "Value for 'IHarI' (W) is not valid in Rotation_Components, ...", and a Null reads "is
    // missing".
    out.Tell(field, v.IsNull() ? std::string("is missing") : "(" + KeyText(v) + ") is not valid",
             "");
  }
}

std::string OnlyTheRunKnowsText(const data::RotationPlan& plan) {
  return "From " + plan.OpenFrom() +
         " on, only the run can tell which management rows the seasons reach: rotation "
         "component '" + plan.OpenComponent() + "' starts a season then, and " + plan.OpenWhy() +
         ". The run names each row it does not apply.";
}

// Whether the experiment's initial N by layer sets the labile N a run starts
// with; false, with a warning, when the experiment file cannot be read.
static bool InitialNitrogenByLayer(const std::string& xdbFile, double expId) {
  // Opens its own read-only connection for this one question. After a failure the caller goes on
  // as if there were no initial N by layer.
  try {
    db::Connection conn(xdbFile, db::Connection::Mode::ReadOnly);
    return crop::InitialNitrogenByLayer(conn, expId);
  } catch (const std::exception& e) {
    ReportError(false, db::FailureText("The initial conditions by layer of '" + xdbFile +
                                           "' could not be read",
                                       e));
    return false;
  }
}

void CheckSoil(const std::string& soilId, const std::string& sdbFile, const std::string& xdbFile,
               double expId, FieldRules& rules) {
  std::string found;
  bool ok = false;
  FindSoilFile(soilId, found, ok, xdbFile, sdbFile);  // the file the run will read first
  if (!ok) ReportError(true, "Soil file containing " + soilId + " not found.");
  // The rows below are read from sdbFile itself, not from the path the search returned, so its
  // existence is tested separately.
  if (!FileExists(sdbFile)) return;
  try {
    db::Connection conn(sdbFile, db::Connection::Mode::ReadOnly);
    db::Recordset base(conn, "SELECT * FROM [Soil_Base] WHERE [SoilID] = ? ORDER BY [dbnum]",
                       {db::Value(soilId)});
    if (base.Eof())
      ReportError(false, "Soil '" + soilId + "' was not found in table Soil_Base of '" + sdbFile +
                             "'; its limits were not checked.");
    else
      rules.CheckRecordLimits(base, "Soil_Base");
    // The order by Zlyr makes the last row the deepest layer, on which the bottom depth and the
    // layer numbers below depend; dbnum settles ties.
    db::Recordset layers(
        conn, "SELECT * FROM [Soil_Layers] WHERE [SoilID] = ? ORDER BY [Zlyr], [dbnum]",
        {db::Value(soilId)});
    const std::int32_t count = RecordCountByWalk(layers);
    AddEventLine("Validating soil " + soilId + "...");
    // Must come before the moves and field reads below, which need at least one row.
    if (count == 0) {
      ReportError(false, "Soil '" + soilId + "' has no layers in '" + sdbFile +
                             "'; its layers were not checked.");
      return;
    }
    layers.MoveLast();
    const float bottom = GetFieldSingle(layers, "Zlyr");
    // CheckRecordLimits looks at the current row alone, so the recordset has to be back on the
    // first layer before that call.
    layers.MoveFirst();
    AddEventLine("Last soil layer is No. " + Format(static_cast<double>(count), "##0") + ".");
    AddEventLine("Bottom of last soil layer is at " + Format(bottom, "##0") + " cm.");
    rules.CheckRecordLimits(layers, "Soil_Layers");
    // A layer whose total N is above its organic C; a missing value is no such layer.
    auto value = [&](const char* field) {
      const int i = layers.FindField(field);
      const std::optional<double> v = i < 0 ? std::nullopt : layers.GetValue(i).ToNumber();
      return v ? static_cast<float>(*v) : -1.0f;
    };
    // The experiment's initial conditions are read only for such a layer, once.
    std::optional<bool> initialN;
    auto initialNByLayer = [&] {
      // The answer is kept even when it is false after a failed read, so several layers with too
      // much N do not repeat the warning about the experiment file.
      if (!initialN) initialN = InitialNitrogenByLayer(xdbFile, expId);
      return *initialN;
    };
    int layer = 0;
    for (layers.MoveFirst(); !layers.Eof(); layers.MoveNext()) {
      // The layer number goes up for every row, whether or not it gives a warning, so it matches
      // the depth order of the query and starts at 1.
      if (auto warning = crop::NitrogenAboveCarbon(soilId, ++layer, value("Zlyr"), value("TotN"),
                                                   value("OC"), initialNByLayer))
        ReportError(false, *warning);
    }
  } catch (const std::exception& e) {
    ReportError(false, db::FailureText("Soil file '" + sdbFile + "' could not be read", e));
  }
}

namespace {

// The first row of a look-up of the species in a table, with its limits
// checked; false (with a warning) when the table has no row of the species.
bool CheckSpeciesRow(db::Connection& conn, const char* table, const char* keyField,
                     const std::string& species, const std::string& file, FieldRules& rules,
                     db::Recordset& rs) {
  // Opens the caller's recordset and leaves it on the first matching row, so the caller can go on
  // to read fields from it after a true result.
  rs.Open(conn,
          "SELECT * FROM " + db::QuoteName(table) + " WHERE " + db::QuoteName(keyField) +
              " = ? ORDER BY [dbnum]",
          {db::Value(species)});
  if (rs.Eof()) {
    ReportError(false, "Species '" + species + "' was not found in table " + table + " of '" +
                           file + "'; its limits were not checked.");
    return false;
  }
  rules.CheckRecordLimits(rs, table);
  return true;
}

// A nitrogen-fixing species: ISWSYM holds "Y" (or a flag that is set).
bool FixesNitrogen(const db::Recordset& rs) {
  // Accepts both ways of storing the flag: the text "Y" in either case, or a value that reads as
  // true.
  const std::string flag = Upper(FieldText(rs, "ISWSYM"));
  return flag == "Y" || GetFieldBoolean(rs, "ISWSYM");
}

}  // namespace

void CheckPlantingCrop(const db::Recordset& planting, const std::string& title,
                       const std::string& cdbFile, const std::string& gdbFile, FieldRules& rules) {
  const std::string component = " for rotation component '" + title + "'.";
  // The position is tested first because the row index below is one less than it and would be
  // negative without a current row.
  if (planting.AbsolutePosition() > 0 &&
      data::PlantsNothingByDesign(NumbersAt(planting, planting.AbsolutePosition() - 1)))
    return;  // a fallow's empty planting row
  const std::string model = Upper(FieldText(planting, "CropMod"));
  const std::string species = FieldText(planting, "SpeciesID");
  // The complex model is checked for its two identifiers and then left; neither database file is
  // opened for it.
  if (model == "C") {
    if (species.empty())
      ReportError(false,
                  "A species must be identified when running the complex crop model" + component);
    if (FieldText(planting, "CultivarID").empty())
      ReportError(false,
                  "A cultivar must be identified when running the complex crop model" + component);
    return;
  }
  if (model != "S") {
    ReportError(false, "Invalid (or no) crop model identified" + component);
    return;
  }
  // A missing species does not end the checks: both files are still tested for existence, and only
  // the lookups by species are skipped.
  if (species.empty())
    ReportError(false,
                "A species must be identified when running the simple crop model" + component);
  if (!FileExists(cdbFile)) {
    ReportError(false, "Crop database file not found: " + cdbFile, "[ValidateExp]");
  } else if (!species.empty()) {
    try {
      db::Connection conn(cdbFile, db::Connection::Mode::ReadOnly);
      db::Recordset crop;
      // The order of the two conditions matters: the nitrogen-fixing flag is read from the
      // Simple_Crop row, so it may be asked for only once that row was found. N_Fix is then
      // searched for fixing species alone, and others get no warning for lacking a row there.
      if (CheckSpeciesRow(conn, "Simple_Crop", "SpeciesID", species, cdbFile, rules, crop) &&
          FixesNitrogen(crop)) {
        db::Recordset fix;
        CheckSpeciesRow(conn, "N_Fix", "speciesID", species, cdbFile, rules, fix);
      }
    } catch (const std::exception& e) {
      ReportError(false, db::FailureText("Crop file '" + cdbFile + "' could not be read", e));
    }
  }
  // Independent of the crop file's outcome, so one pass can report trouble with both files.
  // Species are looked up in Crop_Par by its Code column.
  if (!FileExists(gdbFile)) {
    ReportError(false, "Global Parameters file not found: " + gdbFile, "[ValidateExp]");
  } else if (!species.empty()) {
    try {
      db::Connection conn(gdbFile, db::Connection::Mode::ReadOnly);
      db::Recordset par;
      CheckSpeciesRow(conn, "Crop_Par", "Code", species, gdbFile, rules, par);
    } catch (const std::exception& e) {
      ReportError(false, db::FailureText("System file '" + gdbFile + "' could not be read", e));
    }
  }
}

void CheckSystemDatabase(db::Connection& gdb, const std::string& gdbFile) {
  for (const RunParameterTable& t : RunParameterTables()) {
    try {
      // A table that is present needs no message; only an absent one reaches the warning at the
      // end of the loop.
      if (db::FindTable(gdb, t.Table)) continue;
    } catch (const std::exception& e) {
      ReportError(false, db::FailureText("System file '" + gdbFile + "' could not be read", e));
      // Stops at the first catalogue failure, since trying the other tables could repeat the same
      // warning for each of them.
      return;
    }
    ReportError(false, "The system database '" + gdbFile + "' has no table " + t.Table +
                           ", in which the run reads " + t.ReadFor + "; " + t.Without + ".");
  }
}

std::string SystemDatabaseFile() { return ProgramFilePath(kSystemDbName); }

}  // namespace kelvo
