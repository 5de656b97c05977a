// The toolkit-free work of the results browser: date check, field catalogue,
// queries, grid and chart contents, chart definitions (see ResultsLogic.h).
#include "ui/results/ResultsLogic.h"

#include <algorithm>
#include <cstdio>

#include "foundation/Calendar.h"
#include "foundation/Numeric.h"
#include "foundation/Util.h"
#include "platform/db/Catalog.h"

namespace kelvo::results {

namespace {

// CheckDateText stops at its first failed test and returns the text that belongs to it, so the
// order of its tests decides which of these the user reads.
const char* const kFormatMsg = "Incorrect format for date.  Please enter dates as mm/dd/yyyy.";
const char* const kSeparatorMsg =
    "Incorrect format for date.  Please enter dates as 'mm/dd/yyyy' or 'mm.dd.yyyy'.  Be sure to "
    "use a 4 digit year.";
const char* const kMonthMsg =
    "Value for month is incorrect.  Please enter dates as 'mm/dd/yyyy' or 'mm.dd.yyyy'.";
const char* const kSecondSeparatorMsg =
    "Incorrect format for date.  Please enter dates as 'mm/dd/yyyy' or 'mm.dd.yyyy'.";
const char* const kYearMsg = "Please specify year as 4 digits, ex.  1999, 2000, 2001 etc.";
const char* const kLeapDayMsg =
    "Value for day is incorrect.  Please enter dates as 'mm/dd/yyyy' or 'mm.dd.yyyy'.";
const char* const kDayLowMsg =
    "Value for day is incorrect.  Day must be one or greater.  Please enter dates as "
    "'mm/dd/yyyy' or 'mm.dd.yyyy'.";
const char* const kDayHighMsg =
    "Value for day exceeds the days in the specified month.  Please enter dates as 'mm/dd/yyyy' "
    "or 'mm.dd.yyyy'.";

// The leading decimal number of a text part (0 when it has none).
long LeadingNumber(const std::string& part) {
  // Reads digits up to the first other character: "12abc" gives 12, "abc" and "-5" give 0. The
  // callers rely on that 0, since it fails their test for a month or a day of at least 1.
  std::string t = Trim(part);
  long value = 0;
  std::size_t i = 0;
  // The bound on value keeps the number within a 32-bit long: the largest value that may still
  // grow is 99999999, which becomes at most 999999999.
  while (i < t.size() && t[i] >= '0' && t[i] <= '9' && value < 100000000) {
    value = value * 10 + (t[i] - '0');
    ++i;
  }
  return value;
}

std::string Upper(const std::string& s) { return UpperCase(s); }

// Plain digits without quotes, because CheckTimeFilter writes the serial straight into its SQL
// condition.
std::string FormatSerial(std::int32_t serial) { return std::to_string(serial); }

}  // namespace

// ---- Time filter -------------------------------------------------------

DateCheck CheckDateText(const std::string& text, std::string& separator) {
  DateCheck r;
  // The separator goes in as well as out: text with neither "/" nor "." keeps the one the caller
  // passed. With "/" left from an earlier date, "01-05-2001" is then refused for its missing
  // separator. With none set, the month part is empty, counts as 0 and is refused as a wrong
  // month.
  if (text.find('/') != std::string::npos) separator = "/";
  else if (text.find('.') != std::string::npos) separator = ".";
  // "1/1/2001" is the shortest full date with 8 characters, "12/31/2001" the longest with 10. A
  // two-digit year as in "12/31/99" also has 8 and passes here; the test of the year part below
  // refuses it.
  if (text.size() < 8 || text.size() > 10) {
    r.message = kFormatMsg;
    return r;
  }
  // An empty separator counts as found before the first character.
  std::size_t first = separator.empty() ? 0 : text.find(separator);
  if (first == std::string::npos) {
    r.message = kSeparatorMsg;
    return r;
  }
  std::string monthText = Trim(text.substr(0, first));
  long month = monthText.empty() ? 0 : LeadingNumber(monthText);
  if (month < 1 || month > 12) {
    r.message = kMonthMsg;
    return r;
  }
  // The rest is split once more at the same separator. "01/15/2001" leaves "15/2001", which gives
  // day "15" and year "2001"; "01/15.2001" has no second "/" and is refused.
  std::string rest = text.substr(first + separator.size());
  std::size_t second = rest.find(separator);
  if (separator.empty() || second == std::string::npos) {
    r.message = kSecondSeparatorMsg;
    return r;
  }
  std::string dayText = Trim(rest.substr(0, second));
  std::string yearText = Trim(rest.substr(second + separator.size()));
  // The year is tested before the day because the highest day of February depends on it.
  if (yearText.size() != 4) {
    r.message = kYearMsg;
    return r;
  }
  long day = LeadingNumber(dayText);
  long year = LeadingNumber(yearText);
  // DaysInMonth is given the month but no year, so February of a leap year needs its own limit of
  // 29. Every other month, and February of a common year, goes through the two tests below.
  if (IsLeapYear(static_cast<int>(year)) && month == 2) {
    if (day < 1 || day > 29) {
      r.message = kLeapDayMsg;
      return r;
    }
  } else if (day < 1) {
    r.message = kDayLowMsg;
    return r;
  } else if (day > DaysInMonth(static_cast<int>(month))) {
    r.message = kDayHighMsg;
    return r;
  }
  r.ok = true;
  r.serial = static_cast<std::int32_t>(
      DateSerial(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)));
  return r;
}

// Checks the From and To boxes and builds the condition for the result queries. An empty box is
// passed over without complaint, and a condition is made only when both hold a date; with one date
// alone timeFilter stays as constructed. A serial is written as soon as its box is accepted, so
// fromSerial may have changed although the To box then fails.
TimeFilterCheck CheckTimeFilter(const std::string& fromText, const std::string& toText,
                                std::int32_t& fromSerial, std::int32_t& toSerial) {
  TimeFilterCheck r;
  // Declared outside the loop on purpose of sharing: the separator found in the From box is what
  // CheckDateText falls back on for a To text that has neither "/" nor ".".
  std::string separator;
  const std::string* texts[2] = {&fromText, &toText};
  std::int32_t* serials[2] = {&fromSerial, &toSerial};
  int accepted = 0;
  for (int box = 0; box < 2; ++box) {
    std::string text = Trim(*texts[box]);
    if (text.empty()) continue;
    DateCheck c = CheckDateText(text, separator);
    if (!c.ok) {
      r.ok = false;
      // 1 stands for the From box and 2 for the To box, so the caller can tell which text was
      // refused.
      r.failedBox = box + 1;
      r.message = c.message;
      return r;
    }
    *serials[box] = c.serial;
    ++accepted;
  }
  if (accepted == 2) {
    // A range that ends before it begins keeps no row: refused, so the user
    // is not shown an empty chart without a word.
    if (fromSerial > toSerial) {
      r.ok = false;
      r.failedBox = 1;
      r.message = kFromAfterTo;
      return r;
    }
    // Begins with " AND" because it is to be added to an existing WHERE clause. Serials 36892 and
    // 36922 give " AND [Date] >= 36892 AND [Date] <= 36922", with both end days included.
    r.timeFilter = " AND [Date] >= " + FormatSerial(fromSerial) + " AND [Date] <= " +
                   FormatSerial(toSerial);
  }
  return r;
}

// ---- Field catalogue ----------------------------------------------------

std::string FieldNodeText(const std::string& shortName, const std::string& units,
                          const std::string& table) {
  // The name, the layer mark and the units are joined in this order: "NO3" with "kg/ha" from
  // Results_Layer becomes "NO3 (LAYER) [kg/ha]". LayerLegend later looks for exactly this
  // "(LAYER)", so the two must change together.
  std::string text = shortName;
  std::string t = Upper(table);
  if (t == "RESULTS_LAYER" || t == "RESULTS_SEASONAL_LAYER") text += " (LAYER)";
  if (!units.empty()) text += " [" + units + "]";
  return text;
}

// Reads the modules by name, then the fields of each module by dbnum. A field key is handed out
// once over the whole tree: keys in takenKeys are skipped, and a field listed under two modules
// goes to the module that comes first.
std::vector<ModuleNodeDef> GrowNodes(db::Connection& ddb, const std::string& table1,
                                     const std::string& table2,
                                     const std::vector<std::string>& takenKeys) {
  std::vector<ModuleNodeDef> modules;
  std::vector<std::string> keys = takenKeys;
  auto taken = [&keys](const std::string& k) {
    return std::find(keys.begin(), keys.end(), k) != keys.end();
  };
  db::Recordset mods(ddb,
                     "SELECT DISTINCT [Module] FROM [Data_Dictionary] WHERE [Table] = ? OR "
                     "[Table] = ? ORDER BY [Module]",
                     {table1, table2});
  std::vector<std::string> names;
  for (; !mods.Eof(); mods.MoveNext())
    if (!mods.GetValue(0).IsNull()) names.push_back(mods.GetValue(0).ToText());
  for (const std::string& name : names) {
    ModuleNodeDef m;
    m.name = name;
    db::Recordset rows(ddb,
                       "SELECT [Module], [Table], [Field], [Short], [Units] FROM "
                       "[Data_Dictionary] WHERE [Module] = ? AND ([Table] = ? OR [Table] = ?) "
                       "ORDER BY [dbnum]",
                       {name, table1, table2});
    for (; !rows.Eof(); rows.MoveNext()) {
      // The module comparison is exact, letter case included.
      if (rows.GetValue(0).ToText() != name || rows.GetValue(2).IsNull()) continue;
      std::string key = rows.GetValue(2).ToText();
      // Keys compare with letter case, so two spellings of one field count as two keys.
      if (taken(key)) continue;
      keys.push_back(key);
      m.fields.push_back({key, FieldNodeText(rows.GetValue(3).ToText(), rows.GetValue(4).ToText(),
                                             rows.GetValue(1).ToText())});
    }
    // A module is kept even when all its fields were already taken; it then has an empty field
    // list.
    modules.push_back(std::move(m));
  }
  return modules;
}

// Splits the fields of module Main by their GraphType: "LAYER", in any case and with blanks around
// it, goes to the layer list. Everything else, a NULL GraphType included, goes to the main list.
MainFieldLists ReadMainFields(db::Connection& ddb, const std::string& table1,
                              const std::string& table2) {
  MainFieldLists lists;
  db::Recordset rs(ddb,
                   "SELECT [Field], [GraphType] FROM [Data_Dictionary] WHERE ([Table] = ? OR "
                   "[Table] = ?) AND [Module] = 'Main' ORDER BY [Field]",
                   {table1, table2});
  for (; !rs.Eof(); rs.MoveNext()) {
    if (rs.GetValue(0).IsNull()) continue;
    const db::Value& g = rs.GetValue(1);
    bool layer = !g.IsNull() && Upper(Trim(g.ToText())) == "LAYER";
    (layer ? lists.layer : lists.main).push_back(rs.GetValue(0).ToText());
  }
  return lists;
}

// Maps each field of one dictionary table to its short name and units. A NULL in either leaves
// that member of the DictRow at its default, so the field is still found in the map.
std::map<std::string, DictRow> ReadDictTable(db::Connection& ddb, const std::string& table) {
  std::map<std::string, DictRow> out;
  db::Recordset rs(ddb,
                   "SELECT [Field], [Short], [Units] FROM [Data_Dictionary] WHERE [Table] = ? "
                   "ORDER BY [Field]",
                   {table});
  for (; !rs.Eof(); rs.MoveNext()) {
    if (rs.GetValue(0).IsNull()) continue;
    std::string f = rs.GetValue(0).ToText();
    if (out.count(f)) continue;  // the first row of a field counts
    DictRow row;
    if (!rs.GetValue(1).IsNull()) row.shortName = rs.GetValue(1).ToText();
    if (!rs.GetValue(2).IsNull()) row.units = rs.GetValue(2).ToText();
    out.emplace(f, row);
  }
  return out;
}

// ---- Result rows --------------------------------------------------------

ResultTable ReadResult(db::Recordset& rs) {
  // Copies the whole recordset, so that the grid and the chart can both work from the same rows.
  // Names, types and the values of a row share one index: column i of a row has the type types[i].
  ResultTable t;
  for (int i = 0; i < rs.FieldCount(); ++i) {
    t.names.push_back(rs.FieldName(i));
    t.types.push_back(rs.FieldType(i));
  }
  long n = rs.RecordCount();
  t.rows.reserve(static_cast<std::size_t>(n));
  for (long r = 0; r < n; ++r) {
    std::vector<db::Value> row;
    row.reserve(t.names.size());
    for (int i = 0; i < rs.FieldCount(); ++i) row.push_back(rs.ValueAt(r, i));
    t.rows.push_back(std::move(row));
  }
  // An empty recordset has no first row to go to, hence the test.
  if (n > 0) rs.MoveFirst();
  return t;
}

// Takes ADO type codes 2 to 7. The date type is 7 in ADO, so date columns count as numeric here.
bool IsNumericColumn(int adoType) { return adoType >= 2 && adoType < 8; }

// A table that does not exist gives an empty list rather than an error. HasColumn then finds
// nothing, and FieldListQuery and ChartQuery return a query with empty SQL.
std::vector<std::string> TableColumns(db::Connection& rdb, const std::string& table) {
  std::vector<std::string> cols;
  if (!db::FindTable(rdb, table)) return cols;
  for (const auto& c : db::DescribeTable(rdb, table).columns) cols.push_back(c.name);
  return cols;
}

// Column names compare without regard to letter case, so the spelling in the dictionary may differ
// from that in the results file.
bool HasColumn(const std::vector<std::string>& columns, const std::string& name) {
  std::string u = Upper(name);
  return std::any_of(columns.begin(), columns.end(),
                     [&u](const std::string& c) { return Upper(c) == u; });
}

// Tries the columns Year, Date and HrvYear in that order and uses the first the table has; with
// none of them the year does not narrow the query. The values are appended to params in the order
// of the "?" marks, so the returned text must follow whatever conditions params already serves.
std::string YearCondition(const std::vector<std::string>& tableColumns, int year,
                          std::vector<db::Value>& params) {
  if (HasColumn(tableColumns, "Year")) {
    params.emplace_back(year);
    return " AND [Year] = ?";
  }
  if (HasColumn(tableColumns, "Date")) {
    params.emplace_back(DateSerial(year, 1, 1));
    params.emplace_back(DateSerial(year, 12, 31));
    return " AND [Date] >= ? AND [Date] <= ?";
  }
  if (HasColumn(tableColumns, "HrvYear")) {
    params.emplace_back(year);
    return " AND [HrvYear] = ?";
  }
  return "";
}

namespace {
// Columns the table lacks are left out, since naming one would make the whole query fail. An empty
// list means that none of the wanted columns exists.
std::string SelectList(const std::vector<std::string>& tableColumns,
                       const std::vector<std::string>& columns) {
  std::string list;
  for (const std::string& c : columns) {
    if (!HasColumn(tableColumns, c)) continue;
    if (!list.empty()) list += ", ";
    list += db::QuoteName(c);
  }
  return list;
}
// Within one date, dbnum decides, which keeps the order of equal dates fixed from one query to the
// next.
std::string OrderByDate(const std::vector<std::string>& tableColumns) {
  return HasColumn(tableColumns, "Date") ? " ORDER BY [Date], [dbnum]" : " ORDER BY [dbnum]";
}
}  // namespace

// Returns empty SQL when the table has none of the columns, so the caller must test for that
// before running it. A year of 0 or less asks for the rows of all years.
Query FieldListQuery(const std::vector<std::string>& tableColumns, const std::string& table,
                     const std::vector<std::string>& columns, double expId, int year) {
  Query q;
  std::string list = SelectList(tableColumns, columns);
  if (list.empty()) return q;
  q.params.emplace_back(expId);
  q.sql = "SELECT " + list + " FROM " + db::QuoteName(table) + " WHERE [ExpID] = ?";
  if (year > 0) q.sql += YearCondition(tableColumns, year, q.params);
  q.sql += OrderByDate(tableColumns);
  return q;
}

// Selects the X column and the charted columns of one experiment, and of one layer when a layer is
// given. filterApplied comes back false when a date range was asked for but could not be used,
// either because the table has no Date column or because it lacks the X column. In the latter case
// the SQL is empty too.
Query ChartQuery(const std::vector<std::string>& tableColumns, const std::string& table,
                 const std::string& xColumn, const std::vector<std::string>& columns,
                 double expId, std::optional<int> layer,
                 std::optional<std::pair<std::int32_t, std::int32_t>> dateRange,
                 bool& filterApplied) {
  Query q;
  filterApplied = !dateRange.has_value();
  if (!HasColumn(tableColumns, xColumn)) return q;
  // X must come first: FillPass and FillResultsGrid both take column 0 of the result as X.
  std::vector<std::string> all{xColumn};
  all.insert(all.end(), columns.begin(), columns.end());
  q.sql = "SELECT " + SelectList(tableColumns, all) + " FROM " + db::QuoteName(table) +
          " WHERE [ExpID] = ?";
  q.params.emplace_back(expId);
  // From here the conditions and their values are added in step. The "?" marks are filled by
  // position: the experiment, then the layer, then the two dates.
  if (layer) {
    q.sql += " AND [Layer] = ?";
    q.params.emplace_back(*layer);
  }
  if (dateRange && HasColumn(tableColumns, "Date")) {
    q.sql += " AND [Date] >= ? AND [Date] <= ?";
    q.params.emplace_back(static_cast<double>(dateRange->first));
    q.params.emplace_back(static_cast<double>(dateRange->second));
    filterApplied = true;
  }
  // Rows come in rising X, so a line through the points runs from left to right; dbnum settles
  // equal X values.
  q.sql += " ORDER BY " + db::QuoteName(xColumn) + ", [dbnum]";
  return q;
}

// A layer from 0 up gets a blank where the minus sign would stand: code "NO3" gives "NO3( 3)" for
// layer 3 and "NO3(-1)" for layer -1. SeriesField cuts this ending off again.
std::string LayerCode(const std::string& code, int layer) {
  return code + "(" + (layer >= 0 ? " " : "") + std::to_string(layer) + ")";
}

// Puts the layer's text in place of the mark: "NO3 (LAYER) [kg/ha]" with "0-2 cm" becomes "NO3
// (0-2 cm) [kg/ha]". The position comes from the upper-case copy but is used in the original, so
// Upper must keep the length. The 7 is the length of "(LAYER)". A legend without the mark is
// returned unchanged.
std::string LayerLegend(const std::string& legend, const std::string& layerText) {
  std::size_t at = Upper(legend).find("(LAYER)");
  if (at == std::string::npos) return legend;
  return legend.substr(0, at) + "(" + layerText + ")" + legend.substr(at + 7);
}

std::string DateText(double serial) {
  int y = 0, m = 0, d = 0;
  DateFromSerial(serial, y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, d, y);
  return buf;
}

std::string GridCellText(const db::Value& v, int adoType) {
  if (v.IsNull()) return "";
  if (adoType == db::adDate && v.IsNumber()) return DateText(v.AsReal());
  if (v.Kind() == db::ValueKind::Integer) return Str(static_cast<long long>(v.AsInteger()));
  if (v.Kind() == db::ValueKind::Real) {
    // A single such as 0.1 held as a double is about 0.10000000149. Turning it back into a float
    // spares the grid those extra digits.
    if (adoType == db::adSingle) return Str(static_cast<float>(v.AsReal()));
    return Str(v.AsReal());
  }
  return v.ToText();
}

// ---- Grid -----------------------------------------------------------------

std::string ResultsGrid::Text(int r, int c) const {
  // A position outside the grid reads as empty text, and SetText ignores one, so callers need no
  // range tests of their own.
  if (r < 0 || c < 0 || r >= rows || c >= cols) return "";
  return cells[r][c];
}

void ResultsGrid::SetText(int r, int c, const std::string& text) {
  if (r < 0 || c < 0 || r >= rows || c >= cols) return;
  cells[r][c] = text;
}

// The row count and the column count must match cells, because Text and SetText test against them
// before they index. Texts that still fit are kept, and new cells are empty.
void ResultsGrid::Resize(int newRows, int newCols) {
  rows = newRows;
  cols = newCols;
  cells.resize(rows);
  for (auto& row : cells) row.resize(cols);
}

// Adds one query result to the grid. Row 0 holds the headers, row 1 the codes, and the data begin
// in row 2. The first call empties the grid and lays down the X column; later calls add their
// columns at the right and leave out their own X. Rows are placed by their number in the result,
// not by their X value.
void FillResultsGrid(ResultsGrid& grid, const ResultTable& rs, bool isFirst, int expNumber,
                     const std::string& xShort, const std::string& xName,
                     const std::vector<std::string>& legends,
                     const std::vector<std::string>& codes) {
  std::string prefix = expNumber >= 1 ? std::to_string(expNumber) + ": " : "";
  if (isFirst) {
    grid.cells.clear();
    grid.Resize(rs.Rows() + 2, 1);
    // The format text describes the columns, parted by "|", each with an alignment sign in front.
    // It grows with each call and the headers are cut from it again below, so a legend must not
    // contain "|".
    grid.format = "<" + xShort;
    if (Trim(xShort).size() <= 5) grid.format += std::string(12, ' ');
    grid.SetText(1, 0, xName);
  }
  for (std::size_t i = 0; i < legends.size(); ++i) {
    grid.Resize(grid.rows, grid.cols + 1);
    std::string header = prefix + legends[i];
    grid.format += " |<" + header;
    // Without a code for the column, row 1 shows just the experiment's prefix.
    grid.SetText(1, grid.cols - 1, prefix + (i < codes.size() ? codes[i] : ""));
  }
  // Row 0 holds the headers as the format text gives them.
  std::size_t start = 0;
  // All headers are written anew on each call. The " |<" between sections leaves a blank at the
  // end of every header but the last: "<Year |<Yield" gives "Year " and "Yield". A column that was
  // last therefore gains that blank once another follows, so compare headers with texts taken from
  // the grid as it stands.
  for (int c = 0; c < grid.cols; ++c) {
    std::size_t bar = grid.format.find('|', start);
    std::string section = grid.format.substr(start, bar == std::string::npos ? std::string::npos
                                                                             : bar - start);
    if (!section.empty() && (section[0] == '<' || section[0] == '>' || section[0] == '^'))
      section.erase(0, 1);
    grid.SetText(0, c, section);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  for (int k = 1; k <= rs.Rows(); ++k) {
    // A result longer than those before it adds rows, in which the earlier columns stay empty.
    if (grid.rows < k + 2) grid.Resize(k + 2, grid.cols);
    const auto& row = rs.rows[k - 1];
    for (int c = isFirst ? 0 : 1; c < rs.Columns(); ++c) {
      // A later result fills the rightmost columns. With 3 columns present and 2 legends added the
      // grid has 5; a result of X and 2 fields then puts c = 1 into column 5 - 3 + 1 = 3 and c = 2
      // into column 4. This needs one legend for each result column after X.
      int col = isFirst ? c : grid.cols - rs.Columns() + c;
      grid.SetText(k + 1, col, GridCellText(row[c], rs.types[c]));
    }
  }
}

// Column 0 is left out because it holds X. The texts are returned as they stand in row 0, since
// GridColumnValues looks them up by exact comparison.
std::vector<std::string> StatisticsFields(const ResultsGrid& grid) {
  std::vector<std::string> out;
  for (int c = 1; c < grid.cols; ++c) out.push_back(grid.Text(0, c));
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<double> GridColumnValues(const ResultsGrid& grid, const std::string& header) {
  std::vector<double> out;
  for (int c = 1; c < grid.cols; ++c) {
    if (grid.Text(0, c) != header) continue;
    for (int r = 2; r < grid.rows; ++r) {
      std::string t = Trim(grid.Text(r, c));
      // An empty cell is a missing value. Passing it on as 0 would distort the statistics.
      if (t.empty()) continue;
      out.push_back(Val(t));
    }
    // The first column with this header counts; a later one of the same name is not read.
    break;
  }
  return out;
}

// ---- Chart ----------------------------------------------------------------

void GetChartType(const std::string& styleText, int chk3D, int& ctype) {
  // The two flat types lie one above their 3D forms: Bar is 1 or 0, Line is 3 or 2. XY is 16
  // whatever chk3D says, and an unknown style leaves ctype as the caller set it.
  int flat = 0;
  if (styleText == "XY") {
    ctype = 16;
    return;
  }
  if (styleText == "Bar") flat = 1;
  else if (styleText == "Line") flat = 3;
  else return;
  ctype = chk3D != 0 ? flat - 1 : flat;
}

std::optional<double> ChartData::Value(int row, int col) const {
  auto it = cells.find({row, col});
  // A cell that was not filled is a gap, which differs from a cell holding 0.
  if (it == cells.end()) return std::nullopt;
  return it->second;
}

// The style is kept, because BuildChartData clears the chart after the caller has chosen it.
void ChartData::Clear() {
  rows = cols = 0;
  cells.clear();
  rowLabels.clear();
  colLabels.clear();
  series.clear();
}

// Cuts an ending in brackets, so that "NO3( 1)" and "NO3( 2)" both give "NO3" and MarkSecondary
// keeps all layers of a field on one axis. A name that does not end in ")" is merely trimmed.
std::string SeriesField(const std::string& name) {
  std::string field = Trim(name);
  const std::size_t open = field.find('(');
  if (open != std::string::npos && !field.empty() && field.back() == ')')
    field = Trim(field.substr(0, open));
  return field;
}

// Takes what follows the first ":", so "1:Yield" gives "Yield"; an entry without one is the name
// itself.
std::string MeasuredFieldName(const std::string& entry) {
  std::size_t at = entry.find(':');
  return at == std::string::npos ? entry : entry.substr(at + 1);
}

namespace {

// A value as the chart's number: a date column in an XY chart with X "Date"
// as its decimal year.
std::optional<double> ChartNumber(const db::Value& v, bool asDecimalYear) {
  // NULL and text that is no number give no value, which the callers leave as a gap in the chart.
  if (v.IsNull()) return std::nullopt;
  std::optional<double> n = v.ToNumber();
  if (!n) return std::nullopt;
  if (asDecimalYear) return static_cast<double>(DecimalYear(static_cast<std::int32_t>(*n)));
  return n;
}

std::string RowLabelOf(const db::Value& v, int type) {
  if (v.IsNull()) return "";
  if (type == db::adDate && v.IsNumber()) return DateText(v.AsReal());
  return Trim(GridCellText(v, type));
}

// The series in column order: the first series' field stays on the Y axis;
// the first other field, with all its series, goes to the secondary axis.
void MarkSecondary(ChartData& chart) {
  // For series with fields A, B, C, A, only B goes to the secondary axis; C, a third field, stays
  // with A. The flag is set afresh for all series, so the outcome follows the chart as it now
  // stands.
  std::optional<std::string> first;
  std::optional<std::string> second;
  for (auto& [col, s] : chart.series) {
    const std::string field = UpperCase(s.field);  // field names compare without case
    if (!first) first = field;
    else if (!second && field != *first) second = field;
    s.secondaryAxis = second && field == *second;
  }
}

// Fills one result at offset o; returns the columns it used.
int FillPass(ChartData& chart, const ResultTable& rs, int o, bool xIsDate, bool hasMeasured) {
  // An XY chart needs a pair of columns, X and Y, for each series; the other styles need one, with
  // X as the row label. A result of X and 2 fields at o = 4 thus takes columns 5 to 8 in XY, and 5
  // and 6 otherwise. Rows and columns of the chart count from 1.
  bool xy = chart.style == ChartStyle::XY;
  int f = rs.Columns();
  int used = 0;
  if (xy) used = f >= 2 ? 2 * (f - 1) : 2;
  else used = f >= 2 ? f - 1 : 1;
  chart.cols = std::max(chart.cols, o + used);
  chart.rows = std::max(chart.rows, rs.Rows());
  const std::string& xName = rs.names.empty() ? std::string() : rs.names[0];
  for (int r = 1; r <= rs.Rows(); ++r) {
    const auto& row = rs.rows[r - 1];
    // A later result overwrites the labels of the rows it has, so outside XY the results share one
    // set of X labels by row number.
    chart.rowLabels[r] = RowLabelOf(row[0], rs.types[0]);
    if (f == 1) {
      std::optional<double> x = ChartNumber(row[0], false);
      if (x) chart.cells[{r, o + 1}] = *x;
      // A result with X alone is drawn against itself in XY, unless measured data are there; then
      // its Y cells stay empty, though the column remains reserved.
      if (xy && !hasMeasured && x) chart.cells[{r, o + 2}] = *x;
      continue;
    }
    std::optional<double> x = xy ? ChartNumber(row[0], xIsDate) : std::nullopt;
    for (int j = 1; j < f; ++j) {
      std::optional<double> y = ChartNumber(row[j], false);
      if (xy) {
        // A point without X cannot be placed: both cells stay gaps.
        if (!x) continue;
        chart.cells[{r, o + 2 * j - 1}] = *x;
        if (y) chart.cells[{r, o + 2 * j}] = *y;
      } else if (y) {
        chart.cells[{r, o + j}] = *y;
      }
    }
  }
  if (f == 1) {
    chart.colLabels[o + 1] = xName;
  } else {
    for (int j = 1; j < f; ++j) {
      if (xy) {
        if (o + 2 * j - 1 > 1) chart.colLabels[o + 2 * j - 1] = xName;
        chart.colLabels[o + 2 * j] = rs.names[j];
      } else {
        chart.colLabels[o + j] = rs.names[j];
      }
    }
  }
  return used;
}

}  // namespace

// Appends one result to the chart. The first call of a build passes newChart, which clears the
// chart and adds the measured series behind the first result; later calls append behind both. The
// caller sets the chart's style beforehand, since it decides how many columns a series takes.
void BuildChartData(ChartData& chart, const ResultTable& rs, bool newChart, int currNum,
                    bool xIsDate, const std::vector<std::string>& legends,
                    const std::vector<MeasuredSeries>& measured) {
  bool xy = chart.style == ChartStyle::XY;
  if (newChart) chart.Clear();
  // Read before FillPass, which moves chart.cols on; the series below are keyed from this old end.
  int o = chart.cols;
  if (rs.Columns() > 0) {
    FillPass(chart, rs, o, xIsDate, !measured.empty());
    // Legends of this call's series, from the query's own legends. An
    // experiment's series begin with its number and ": " in every chart
    // style (not " [n] " after the legend in line and bar charts): the
    // number leads as it does in the experiment's tree node and in its grid
    // columns, so one reading serves the tree, the grid and the legend.
    int step = xy ? 2 : 1;
    // A series is keyed by its first column. In XY with o = 4 and two fields, the keys are 5 and
    // 7. Legends are matched by position to the result columns after X, and the column name stands
    // in where one is missing.
    int k = o + 1;
    for (int j = 1; j < rs.Columns(); ++j, k += step) {
      std::size_t i = static_cast<std::size_t>(j - 1);
      std::string legend = i < legends.size() ? legends[i] : rs.names[j];
      ChartSeriesDef s;
      s.legend = currNum > 0 ? std::to_string(currNum) + ": " + legend : legend;
      s.field = SeriesField(rs.names[j]);
      chart.series[k] = s;
    }
    if (rs.Columns() == 1) {
      chart.series[o + 1].legend = rs.names[0];
      chart.series[o + 1].field = SeriesField(rs.names[0]);
    }
  }
  if (newChart) {
    // Each entry becomes one series, keyed by its first column. Its X is passed as a date, so in
    // an XY chart it is turned into a decimal year.
    for (const MeasuredSeries& m : measured) {
      int mo = chart.cols;
      ResultTable t = m.rows;
      FillPass(chart, t, mo, true, true);
      ChartSeriesDef s;
      s.legend = m.entry + " (Measured)";
      s.field = SeriesField(MeasuredFieldName(m.entry));
      s.measured = true;
      chart.series[mo + 1] = s;
    }
  }
  MarkSecondary(chart);
}

// ---- Chart definitions ----------------------------------------------------

std::string CutTitle(const std::string& title) {
  // Counts UTF-8 characters, not bytes: a byte of the form 10xxxxxx continues a character and is
  // not counted. The cut falls where the 256th character starts, so 255 whole characters remain
  // and none is split.
  std::size_t chars = 0;
  for (std::size_t i = 0; i < title.size(); ++i) {
    if ((static_cast<unsigned char>(title[i]) & 0xC0) != 0x80) {
      if (chars == 255) return title.substr(0, i);
      ++chars;
    }
  }
  return title;
}

std::vector<ChartDefinition> ReadChartList(db::Connection& conn) {
  std::vector<ChartDefinition> out;
  db::Recordset rs(conn,
                   "SELECT [ChartID], [Title], [XAxis], [Type], [3D] FROM [Charts] ORDER BY "
                   "[Title], [dbnum]");
  for (; !rs.Eof(); rs.MoveNext()) {
    ChartDefinition d;
    d.chartId = rs.GetValue(0).AsReal();
    d.title = rs.GetValue(1).ToText();
    // A NULL axis leaves xAxis unset, and SaveChartDefinition writes an unset one back as NULL.
    if (!rs.GetValue(2).IsNull()) d.xAxis = rs.GetValue(2).ToText();
    d.type = static_cast<int>(rs.GetValue(3).AsInteger());
    d.threeD = static_cast<int>(rs.GetValue(4).AsInteger());
    out.push_back(d);
  }
  return out;
}

namespace {
// The statement must have one "?" for the id and the wanted text in its first column; NULL texts
// are dropped.
std::vector<std::string> ReadTexts(db::Connection& conn, const std::string& sql, double id) {
  std::vector<std::string> out;
  db::Recordset rs(conn, sql, {id});
  for (; !rs.Eof(); rs.MoveNext())
    if (!rs.GetValue(0).IsNull()) out.push_back(rs.GetValue(0).ToText());
  return out;
}
}  // namespace

std::vector<std::string> ReadChartFields(db::Connection& conn, double chartId) {
  return ReadTexts(conn, "SELECT [Field] FROM [Chart-Fields] WHERE [ChartID] = ? ORDER BY [dbnum]",
                   chartId);
}

std::vector<std::string> ReadChartModules(db::Connection& conn, double chartId) {
  return ReadTexts(conn,
                   "SELECT [Module] FROM [Chart-Modules] WHERE [ChartID] = ? ORDER BY [dbnum]",
                   chartId);
}

// Inserts the definition when its chartId is 0 and otherwise updates the stored one. The work is
// done on a copy, so after an exception the caller's def still has its old id and title.
void SaveChartDefinition(db::Connection& conn, ChartDefinition& def,
                         const std::vector<std::string>& modules,
                         const std::vector<std::string>& fields) {
  ChartDefinition d = def;
  d.title = CutTitle(d.title);
  bool isNew = d.chartId == 0;
  // Lets NewTimestampId ask whether an id is already used by a stored chart.
  const IdInUse chartIdUsed = [&conn](double id) {
    return !conn.QueryValue("SELECT 1 FROM [Charts] WHERE [ChartID] = ?", {id}).IsNull();
  };
  if (isNew && !NewTimestampId(d.chartId, chartIdUsed))
    throw db::Error("The time could not be read for a new chart id.", conn.path(), "");
  db::Value xAxis = d.xAxis ? db::Value(*d.xAxis) : db::Value();
  // The chart's row and its two lists change in one transaction, as a definition is of use only
  // with the modules and fields that belong to it.
  db::Transaction tx(conn);
  if (isNew) {
    conn.Execute("INSERT INTO [Charts] ([ChartID], [Title], [XAxis], [Type], [3D]) VALUES (?, ?, "
                 "?, ?, ?)",
                 {d.chartId, d.title, xAxis, d.type, d.threeD});
  } else {
    conn.Execute("UPDATE [Charts] SET [Title] = ?, [XAxis] = ?, [Type] = ?, [3D] = ? WHERE "
                 "[ChartID] = ?",
                 {d.title, xAxis, d.type, d.threeD, d.chartId});
  }
  // The lists are replaced as a whole: old entries go first, then the new ones are inserted in the
  // caller's order. For a new chart the delete finds nothing.
  conn.Execute("DELETE FROM [Chart-Modules] WHERE [ChartID] = ?", {d.chartId});
  for (const std::string& m : modules)
    conn.Execute("INSERT INTO [Chart-Modules] ([ChartID], [Module]) VALUES (?, ?)", {d.chartId, m});
  conn.Execute("DELETE FROM [Chart-Fields] WHERE [ChartID] = ?", {d.chartId});
  for (const std::string& f : fields)
    conn.Execute("INSERT INTO [Chart-Fields] ([ChartID], [Field]) VALUES (?, ?)", {d.chartId, f});
  tx.Commit();
  // Copied back after the commit, so the caller gets the new id and the shortened title only once
  // they are stored.
  def = d;
}

void DeleteChartDefinition(db::Connection& conn, double chartId) {
  // The entries in Chart-Modules and Chart-Fields go together with the chart, as they are found
  // through its id alone.
  db::Transaction tx(conn);
  conn.Execute("DELETE FROM [Charts] WHERE [ChartID] = ?", {chartId});
  conn.Execute("DELETE FROM [Chart-Modules] WHERE [ChartID] = ?", {chartId});
  conn.Execute("DELETE FROM [Chart-Fields] WHERE [ChartID] = ?", {chartId});
  tx.Commit();
}

}  // namespace kelvo::results
