// The toolkit-free work of the results browser: the time filter's date
// check, the field tree and X-axis lists read from the results field
// catalogue of the data dictionary, the queries on a results file, the chart
// and grid contents assembled from query rows, the chart definitions of
// Kelvo.Gdb and Kelvo.Udb, and the grid columns the statistics window reads.
// frmResults calls these and copies their results into its controls.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Value.h"

namespace kelvo::results {

// ---- Time filter -------------------------------------------------------

// Check of one trimmed date text "mm/dd/yyyy" or "mm.dd.yyyy". `separator`
// carries the separator found for the from date into the check of the to
// date of the same call (empty when none was found yet).
struct DateCheck {
  bool ok = false;
  std::string message;    // the refusal shown to the user
  std::int32_t serial = 0;  // day serial of the accepted date (1/1/2001 is 36892)
};
DateCheck CheckDateText(const std::string& text, std::string& separator);

// Both boxes of the time filter. An empty box is skipped; its serial is left
// as the caller passed it. timeFilter holds the condition (it begins with
// " AND ") only when both boxes hold accepted dates. A from date after the to
// date is refused (kFromAfterTo, failedBox 1); both serials are then set.
inline constexpr const char* kFromAfterTo =
    "The 'From' date is after the 'To' date, so no results would be shown.  Please enter a "
    "'From' date on or before the 'To' date.";
struct TimeFilterCheck {
  bool ok = true;
  int failedBox = 0;  // 1 the from box, 2 the to box
  std::string message;
  std::string timeFilter;
};
TimeFilterCheck CheckTimeFilter(const std::string& fromText, const std::string& toText,
                                std::int32_t& fromSerial, std::int32_t& toSerial);

// ---- Field catalogue ----------------------------------------------------

struct FieldNodeDef {
  std::string key;   // results column name
  std::string text;  // short name, " (LAYER)" for a layer table field, " [units]"
};
struct ModuleNodeDef {
  std::string name;  // dictionary Module
  std::vector<FieldNodeDef> fields;
};

// The text of a field node: Short, " (LAYER)" for Results_Layer and
// Results_Seasonal_Layer rows, then " [" Units "]" when Units is not empty.
std::string FieldNodeText(const std::string& shortName, const std::string& units,
                          const std::string& table);

// Module and field nodes of the dictionary rows of table1 or table2 (table2
// may be empty): modules in ascending order (Null modules skipped), fields in
// stored order. A field whose key is in `takenKeys` or was given to an
// earlier node adds no node.
std::vector<ModuleNodeDef> GrowNodes(db::Connection& ddb, const std::string& table1,
                                     const std::string& table2,
                                     const std::vector<std::string>& takenKeys = {});

// The "Main" fields of the tables, in ascending field order, split by their
// GraphType: "LAYER" (trimmed, any case) into `layer`, the others into `main`.
struct MainFieldLists {
  std::vector<std::string> main;
  std::vector<std::string> layer;
};
MainFieldLists ReadMainFields(db::Connection& ddb, const std::string& table1,
                              const std::string& table2);

// A dictionary row of one table, looked up by exact field name.
struct DictRow {
  std::optional<std::string> shortName;
  std::optional<std::string> units;
};
std::map<std::string, DictRow> ReadDictTable(db::Connection& ddb, const std::string& table);

// ---- Result rows --------------------------------------------------------

// The rows of a query, read whole, with each column's name and field type.
struct ResultTable {
  std::vector<std::string> names;
  std::vector<int> types;  // AdoType codes
  std::vector<std::vector<db::Value>> rows;
  int Columns() const { return static_cast<int>(names.size()); }
  int Rows() const { return static_cast<int>(rows.size()); }
};
ResultTable ReadResult(db::Recordset& rs);

// A numeric column: type code 2 to 7 (Integer, Long, Single, Double,
// Currency, Date; see db::AdoType).
bool IsNumericColumn(int adoType);

struct Query {
  std::string sql;
  std::vector<db::Value> params;
};

// Names of the columns of a table of the results file ("" when absent).
std::vector<std::string> TableColumns(db::Connection& rdb, const std::string& table);
bool HasColumn(const std::vector<std::string>& columns, const std::string& name);

// The condition that keeps one year's rows of a table: [Year] when the table
// has it, else the [Date] range of the year, else the harvest year of a
// seasonal row; empty when the table has none of them.
std::string YearCondition(const std::vector<std::string>& tableColumns, int year,
                          std::vector<db::Value>& params);

// The field-list query: the listed columns (those the table lacks left out)
// of the experiment's rows, year rows only when year > 0, by date.
Query FieldListQuery(const std::vector<std::string>& tableColumns, const std::string& table,
                     const std::vector<std::string>& columns, double expId, int year);

// A Build Chart query: the X column and the field columns of one experiment
// (and one layer when `layer` is set), within the time filter when the table
// has a Date column, ordered by the X column. `filterApplied` tells whether
// the time filter could be applied.
Query ChartQuery(const std::vector<std::string>& tableColumns, const std::string& table,
                 const std::string& xColumn, const std::vector<std::string>& columns,
                 double expId, std::optional<int> layer,
                 std::optional<std::pair<std::int32_t, std::int32_t>> dateRange,
                 bool& filterApplied);

// Code and legend of a layer field in a layer query: SW( 0), SW(-1); the
// first "(LAYER)" (any case) of the legend becomes "(" + layer text + ")".
std::string LayerCode(const std::string& code, int layer);
std::string LayerLegend(const std::string& legend, const std::string& layerText);

// Text of a value in the results grid: numbers with a sign blank and no 0
// before the point (" 12.5", " .25", "-3"), dates as mm/dd/yyyy, Null empty.
std::string GridCellText(const db::Value& v, int adoType);
// Date text mm/dd/yyyy of a day serial.
std::string DateText(double serial);

// ---- Grid -----------------------------------------------------------------

// The results grid as text: rows and columns from 0, two fixed rows and one
// fixed column; `format` the column format (sections "<text" joined by "|").
struct ResultsGrid {
  int rows = 0;
  int cols = 0;
  std::vector<std::vector<std::string>> cells;  // [row][col]
  std::string format;
  std::string Text(int r, int c) const;
  void SetText(int r, int c, const std::string& text);
  void Resize(int rows, int cols);
};

// Adds one result to the grid: lays it out anew when isFirst; the columns
// follow legends and codes (with "n: " in front when expNumber >= 1).
void FillResultsGrid(ResultsGrid& grid, const ResultTable& rs, bool isFirst, int expNumber,
                     const std::string& xShort, const std::string& xName,
                     const std::vector<std::string>& legends,
                     const std::vector<std::string>& codes);

// The headers of row 0 from column 1 on, sorted: the statistics field list.
std::vector<std::string> StatisticsFields(const ResultsGrid& grid);
// The numbers of the column whose row-0 header is `header`, from row 2 on;
// empty cells are skipped (a missing value is no 0).
std::vector<double> GridColumnValues(const ResultsGrid& grid, const std::string& header);

// ---- Chart ----------------------------------------------------------------

enum class ChartStyle { Bar, Line, XY };

// The chart type code of a style text: "Bar" 1, "Line" 3, "XY" 16; with the
// results window's 3D value set, Bar 0 and Line 2. Any other text leaves
// ctype as it was.
void GetChartType(const std::string& styleText, int chk3D, int& ctype);

struct ChartSeriesDef {
  std::string legend;
  std::string field;  // the results field drawn (a layer's field without its layer: SW)
  bool secondaryAxis = false;
  bool measured = false;  // drawn as markers without a line
};

// The field a series draws, from a column name, a layer code or a measured
// entry: "SW( 1)" and "SW" give SW, " LAI" gives LAI.
std::string SeriesField(const std::string& name);

// The chart's data grid: rows and columns count from 1; a missing value is a
// gap. In XY charts a series is addressed by the first column of its pair.
struct ChartData {
  ChartStyle style = ChartStyle::XY;
  int rows = 0;
  int cols = 0;
  std::map<std::pair<int, int>, double> cells;  // (row, col) -> value; absent: gap
  std::map<int, std::string> rowLabels;
  std::map<int, std::string> colLabels;
  std::map<int, ChartSeriesDef> series;  // by first column
  std::optional<double> Value(int row, int col) const;
  void Clear();
};

// One measured-data series: its list entry text and its (Date, Value) rows.
struct MeasuredSeries {
  std::string entry;
  ResultTable rows;
};

// The field name of a measured-data entry: the text after its first ":", or
// the whole text.
std::string MeasuredFieldName(const std::string& entry);

// Adds one query result (column 0 the X field) to the chart; newChart starts
// it anew and appends the measured series after this result's series.
// currNum > 0 puts "n: " before the legends. Series of one field share an
// axis: the first series' field is drawn on the Y axis, and the first other
// field met, with every series of it, on the secondary axis (so a measured
// field and its simulated values, or one field of two experiments, are on
// one scale); a third field goes back to the Y axis.
void BuildChartData(ChartData& chart, const ResultTable& rs, bool newChart, int currNum,
                    bool xIsDate, const std::vector<std::string>& legends,
                    const std::vector<MeasuredSeries>& measured);

// ---- Chart definitions ----------------------------------------------------

struct ChartDefinition {
  double chartId = 0;               // yyyymmddhhmmss of the first save
  std::string title;
  std::optional<std::string> xAxis; // field name of the X axis
  int type = 2;                     // 0 Bar, 1 Line, 2 XY
  int threeD = 0;
};

// The Charts rows in ascending title order.
std::vector<ChartDefinition> ReadChartList(db::Connection& conn);
// The Field texts of a definition.
std::vector<std::string> ReadChartFields(db::Connection& conn, double chartId);
std::vector<std::string> ReadChartModules(db::Connection& conn, double chartId);

// Writes a definition with its module and field rows in one transaction: a
// chartId of 0 makes a new definition (new id), otherwise its row is
// rewritten and its module and field rows replaced. A title longer than 255
// characters is cut. Throws db::Error (nothing written) on failure.
void SaveChartDefinition(db::Connection& conn, ChartDefinition& def,
                         const std::vector<std::string>& modules,
                         const std::vector<std::string>& fields);
// Removes the definition and its module and field rows in one transaction.
void DeleteChartDefinition(db::Connection& conn, double chartId);

// The first 255 characters of a UTF-8 text.
std::string CutTitle(const std::string& title);

}  // namespace kelvo::results
