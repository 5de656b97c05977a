// Headless tests of the results browser's logic: the time filter's date
// check, layer codes and legends, grid texts and layout, chart contents.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "ui/results/ChartPlan.h"
#include "ui/results/ResultsLogic.h"

namespace kelvo::results {
namespace {

// Checks, without opening a window, the functions that turn what a user picks in the results
// browser into SQL conditions, grid cells, chart series and query plans. Most tests build small
// result tables or dictionary rows in memory, call one or two functions and compare exact texts,
// counts or indexes. Grid and chart tests feed several results into one object in turn, so there
// the order of calls and the flag marking the first result matter. The catalogue test alone needs
// a database, which it creates as a temporary file.
struct DateCase {
  const char* text;
  bool ok;
  std::int32_t serial;  // when ok
  const char* messageStart;  // when refused
};

TEST(TimeFilter, DateTextsAreCheckedAsTyped) {
  // Serials count days, with 36892 for 1 January 2001, so 31 December is 36892 + 364 = 37256 and
  // 15 January is 36892 + 14 = 36906. 29 February passes in 2000 but not in 1900, as a century
  // year is a leap year only when 400 divides it. Day errors have separate wordings: 29 February
  // in a common year "exceeds", while 30 February is "incorrect" even in a leap year.
  const DateCase cases[] = {
      {"1/1/2001", true, 36892, ""},
      {"12/31/2001", true, 37256, ""},
      {"1.15.2001", true, 36906, ""},
      {"2/29/2000", true, 36585, ""},
      {"2/29/1900", false, 0, "Value for day exceeds"},
      {"2/29/2001", false, 0, "Value for day exceeds"},
      {"4/31/2001", false, 0, "Value for day exceeds"},
      {"2/30/2000", false, 0, "Value for day is incorrect.  Please"},
      {"2/0/2000", false, 0, "Value for day is incorrect.  Please"},
      {"1/0/2001", false, 0, "Value for day is incorrect.  Day must"},
      {"13/1/2001", false, 0, "Value for month"},
      {"0/10/2001", false, 0, "Value for month"},
      {"1/1/01", false, 0, "Incorrect format for date.  Please enter dates as mm/dd/yyyy."},
      {"01/01/01", false, 0, "Please specify year as 4 digits"},
      {"01012001", false, 0, "Value for month"},
  };
  for (const DateCase& c : cases) {
    // A fresh separator for each case, because CheckDateText carries it from one call to the next.
    // "01012001" is refused over its month here, but over its format once an earlier date has set
    // a slash, as the next test shows.
    std::string sep;
    DateCheck r = CheckDateText(c.text, sep);
    EXPECT_EQ(r.ok, c.ok) << c.text;
    // A refused text is matched by prefix: rfind with position 0 can find the start of the message
    // only at index 0, so the rest of the wording may change freely.
    if (c.ok) { EXPECT_EQ(r.serial, c.serial) << c.text; }
    else EXPECT_EQ(r.message.rfind(c.messageStart, 0), 0u) << c.text << ": " << r.message;
  }
}

TEST(TimeFilter, BoxesGiveSerialsAndTheCondition) {
  std::int32_t from = 0, to = 0;
  // Blanks around a date are ignored. With only one box filled the check succeeds and gives that
  // serial, but the condition stays empty: it is written only when both ends are known.
  TimeFilterCheck c = CheckTimeFilter(" 1/15/2001 ", "", from, to);
  EXPECT_TRUE(c.ok);
  EXPECT_EQ(from, 36906);
  EXPECT_EQ(to, 0);
  EXPECT_TRUE(c.timeFilter.empty());

  from = to = 0;
  c = CheckTimeFilter("1/1/2001", "12/31/2001", from, to);
  EXPECT_TRUE(c.ok);
  EXPECT_EQ(c.timeFilter, " AND [Date] >= 36892 AND [Date] <= 37256");

  // The from box's separator stays in force for the to box.
  from = to = 0;
  c = CheckTimeFilter("01/01/2001", "01012001", from, to);
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.failedBox, 2);
  EXPECT_EQ(c.message.rfind("Incorrect format for date.  Please enter dates as 'mm/dd/yyyy' or "
                            "'mm.dd.yyyy'.  Be sure",
                            0),
            0u);
  // The from serial is stored before the to box is checked, so a refusal does not mean the outputs
  // are untouched. Callers have to look at ok before using them.
  EXPECT_EQ(from, 36892);
  EXPECT_TRUE(c.timeFilter.empty());

  // A range that ends before it begins is refused at the from box.
  from = to = 0;
  c = CheckTimeFilter("12/31/2001", "1/1/2001", from, to);
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.failedBox, 1);
  EXPECT_EQ(c.message, kFromAfterTo);
  EXPECT_TRUE(c.timeFilter.empty());
  c = CheckTimeFilter("1/1/2001", "1/1/2001", from, to);  // one day is a range
  EXPECT_TRUE(c.ok);
  EXPECT_EQ(c.timeFilter, " AND [Date] >= 36892 AND [Date] <= 36892");

  // Starting from 7 instead of 0 shows that blank boxes leave both serials as they were and do not
  // reset them. A caller must therefore set its own starting values.
  from = to = 7;
  c = CheckTimeFilter("", "  ", from, to);
  EXPECT_TRUE(c.ok);
  EXPECT_EQ(from, 7);
  EXPECT_EQ(to, 7);
}

TEST(Legends, LayerCodesAndLegends) {
  // A number that is not negative gets a blank where the minus sign would stand, also with two
  // digits: "SW( 0)", "SW(-1)", "SW( 10)". Codes are compared as text, so the blank is part of the
  // code.
  EXPECT_EQ(LayerCode("SW", 0), "SW( 0)");
  EXPECT_EQ(LayerCode("SW", -1), "SW(-1)");
  EXPECT_EQ(LayerCode("SW", 10), "SW( 10)");
  // The word in brackets is replaced whatever its case, and the units after it are kept.
  // FieldNodeText below produces that "(LAYER)" mark for fields of the layer table, so the two
  // texts must keep fitting each other.
  EXPECT_EQ(LayerLegend("Soil water (LAYER) [cm3/cm3]", "0-2 cm"), "Soil water (0-2 cm) [cm3/cm3]");
  EXPECT_EQ(LayerLegend("Soil water (layer)", "Surface"), "Soil water (Surface)");
  EXPECT_EQ(FieldNodeText("Soil water", "cm", "Results_Layer"), "Soil water (LAYER) [cm]");
  EXPECT_EQ(FieldNodeText("Soil water", "", "Results_Layer"), "Soil water (LAYER)");
  EXPECT_EQ(FieldNodeText("Rain", "", "Results"), "Rain");
}

TEST(Grid, CellTexts) {
  // Numbers keep a leading blank in place of a minus sign and lose the zero before the decimal
  // point: 0.25 becomes " .25". A Null gives an empty text, not " 0".
  EXPECT_EQ(GridCellText(db::Value(12.5), db::adDouble), " 12.5");
  EXPECT_EQ(GridCellText(db::Value(0.25), db::adDouble), " .25");
  EXPECT_EQ(GridCellText(db::Value(-3), db::adInteger), "-3");
  EXPECT_EQ(GridCellText(db::Value(), db::adDouble), "");
  // The column type decides the text, not the value: the same kind of double shows as a date only
  // because the column is adDate.
  EXPECT_EQ(GridCellText(db::Value(36892.0), db::adDate), "01/01/2001");
}

// Builds a result from parallel lists: types[i] belongs to names[i], and each row needs one value
// per name in the same order. Nothing here checks the lengths.
ResultTable Table(std::vector<std::string> names, std::vector<int> types,
                  std::vector<std::vector<db::Value>> rows) {
  ResultTable t;
  t.names = std::move(names);
  t.types = std::move(types);
  t.rows = std::move(rows);
  return t;
}

TEST(Grid, TwoExperimentsSideBySide) {
  ResultsGrid g;
  ResultTable a = Table({"Date", "LAI"}, {db::adDate, db::adSingle},
                        {{36892.0, 0.25}, {36893.0, db::Value()}});
  ResultTable b = Table({"Date", "LAI"}, {db::adDate, db::adSingle},
                        {{36892.0, 1.5}, {36893.0, 2.0}, {36894.0, -1.0}});
  // The flag is true for the first result, which lays out the grid, and false for the next one,
  // which adds its columns beside it. The number after it becomes the "1: " or "2: " of the
  // headings.
  FillResultsGrid(g, a, true, 1, "Date", "Date", {"Leaf area index"}, {"LAI"});
  FillResultsGrid(g, b, false, 2, "Date", "Date", {"Leaf area index"}, {"LAI"});
  // Two heading rows plus the three rows of the longer result make 5. The date column is shared,
  // so the columns are 1 + 1 + 1 = 3.
  EXPECT_EQ(g.rows, 5);
  EXPECT_EQ(g.cols, 3);
  EXPECT_EQ(g.Text(0, 0), "Date" + std::string(13, ' '));
  EXPECT_EQ(g.Text(0, 1), "1: Leaf area index ");
  EXPECT_EQ(g.Text(0, 2), "2: Leaf area index");
  EXPECT_EQ(g.Text(1, 0), "Date");
  EXPECT_EQ(g.Text(1, 2), "2: LAI");
  EXPECT_EQ(g.Text(2, 0), "01/01/2001");
  EXPECT_EQ(g.Text(2, 1), " .25");
  EXPECT_EQ(g.Text(3, 1), "");
  EXPECT_EQ(g.Text(4, 0), "");  // beyond the first result's rows
  EXPECT_EQ(g.Text(4, 2), "-1");
  // Statistics skip the empty cell rather than counting it as 0.
  EXPECT_EQ(GridColumnValues(g, "1: Leaf area index ").size(), 1u);
  // The date column is not offered for statistics. Names come back exactly as the heading holds
  // them, trailing blank included, so they can be passed to GridColumnValues, which was given that
  // same text above.
  std::vector<std::string> fields = StatisticsFields(g);
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0], "1: Leaf area index ");
}

TEST(Chart, XyPairsLegendsSecondaryAxisAndGaps) {
  ChartData c;
  c.style = ChartStyle::XY;
  ResultTable a = Table({"Date", "LAI"}, {db::adDate, db::adSingle},
                        {{36892.0, 1.0}, {36893.0, db::Value()}});
  ResultTable b = Table({"Date", "LAI"}, {db::adDate, db::adSingle}, {{36892.0, 3.0}});
  MeasuredSeries m{"LAI", Table({"Date", "Value"}, {db::adDate, db::adDouble}, {{36900.0, 2.0}})};
  // An XY chart takes two columns per series, X then Y. The first result fills columns 1 and 2,
  // its measured data 3 and 4, and the second result 5 and 6; series are therefore found under 1,
  // 3 and 5, the X column of each pair.
  BuildChartData(c, a, true, 1, true, {"Leaf area index"}, {m});
  BuildChartData(c, b, false, 2, true, {"Leaf area index"}, {});
  EXPECT_EQ(c.cols, 6);
  // The longest series sets the row count: two rows from the first result, though the other two
  // series have one each.
  EXPECT_EQ(c.rows, 2);
  // The first day of a 365-day year counts as one day gone: 2001 + 1/365 = 2001.00274. The
  // comparison in single precision still tells neighbouring days apart.
  EXPECT_FLOAT_EQ(*c.Value(1, 1), 2001.00274f);  // 1 Jan 2001 as a decimal year
  EXPECT_FALSE(c.Value(2, 2).has_value());        // a Null value is a gap
  EXPECT_EQ(c.series.at(1).legend, "1: Leaf area index");
  // Measured data take their legend from the field name of the entry, without an experiment number
  // even when experiments are numbered.
  EXPECT_EQ(c.series.at(3).legend, "LAI (Measured)");
  EXPECT_TRUE(c.series.at(3).measured);
  EXPECT_EQ(c.series.at(5).legend, "2: Leaf area index");
  // One field throughout (simulated, measured, a second experiment): one scale.
  for (int k : {1, 3, 5}) EXPECT_FALSE(c.series.at(k).secondaryAxis) << k;
  EXPECT_EQ(c.rowLabels.at(1), "01/01/2001");
}

// Series of the same field share the Y axis; the first other field goes to
// the secondary axis with all of its series, a third field back to the Y axis.
TEST(Chart, SecondaryAxisIsForADifferentField) {
  struct Case {
    const char* name;
    std::vector<std::string> columns;  // Y columns of one result, after Date
    std::vector<std::string> measured;  // measured entries
    std::vector<bool> secondary;        // per series, in column order
  };
  // Simulated columns come before measured ones. In the third case LAI takes the Y axis, GWAD the
  // secondary one, and measured LAI returns to the axis of its own field, giving false, true,
  // false. "SW( 1)" counts as the field SW, so layers stay on one scale.
  const Case cases[] = {
      {"simulated and measured LAI", {"LAI"}, {"LAI"}, {false, false}},
      {"LAI and a measured yield", {"LAI"}, {"GWAD"}, {false, true}},
      {"LAI, yield, measured LAI", {"LAI", "GWAD"}, {"LAI"}, {false, true, false}},
      {"three fields", {"LAI", "GWAD", "Rain"}, {}, {false, true, false}},
      {"layers of one field and a measured layer", {"SW", "SW"}, {"SW( 1)"}, {false, false, false}},
  };
  for (const Case& c : cases) {
    ChartData chart;
    chart.style = ChartStyle::XY;
    std::vector<std::string> names{"Date"};
    std::vector<int> types{db::adDate};
    std::vector<db::Value> row{36892.0};
    for (const std::string& col : c.columns) {
      names.push_back(col);
      types.push_back(db::adSingle);
      row.push_back(1.0);
    }
    std::vector<MeasuredSeries> measured;
    for (const std::string& m : c.measured)
      measured.push_back({m, Table({"Date", "Value"}, {db::adDate, db::adDouble}, {{36900.0, 2.0}})});
    BuildChartData(chart, Table(names, types, {row}), true, 0, true, {}, measured);
    std::vector<bool> secondary;
    for (const auto& [col, s] : chart.series) secondary.push_back(s.secondaryAxis);
    EXPECT_EQ(secondary, c.secondary) << c.name;
  }
  // The layer number and a leading blank are dropped before fields are compared. MeasuredFieldName
  // leaves just such a blank when it cuts "2: " from a legend.
  EXPECT_EQ(SeriesField("SW( 10)"), "SW");
  EXPECT_EQ(SeriesField(" LAI"), "LAI");
}

TEST(Chart, LineColumnsAndChartTypes) {
  ChartData c;
  c.style = ChartStyle::Line;
  ResultTable a = Table({"DOY", "LAI", "SW"}, {db::adInteger, db::adSingle, db::adSingle},
                        {{1, 1.0, 0.2}, {2, 1.5, 0.3}});
  // In a line chart the X column becomes the row labels, so each field takes one column and series
  // are numbered 1, 2, not 1, 3. Experiment number 0 leaves the legends without a prefix.
  BuildChartData(c, a, true, 0, false, {"LAI [m2/m2]", "Soil water"}, {});
  EXPECT_EQ(c.cols, 2);
  EXPECT_DOUBLE_EQ(*c.Value(2, 2), 0.3);
  EXPECT_TRUE(c.series.at(2).secondaryAxis);
  EXPECT_EQ(c.rowLabels.at(2), "2");
  // Experiments compared in a line chart: the number leads, as in XY charts.
  BuildChartData(c, a, true, 2, false, {"LAI [m2/m2]", "Soil water"}, {});
  EXPECT_EQ(c.series.at(1).legend, "2: LAI [m2/m2]");
  EXPECT_EQ(c.series.at(2).legend, "2: Soil water");

  // The type comes back through the last argument, and t is carried from call to call. It starts
  // at 5, a value none of the expectations use, so the first one proves a write.
  int t = 5;
  GetChartType("XY", 1, t);
  EXPECT_EQ(t, 16);
  GetChartType("Bar", 1, t);
  EXPECT_EQ(t, 0);
  GetChartType("Line", 0, t);
  EXPECT_EQ(t, 3);
  GetChartType("Area", 0, t);
  EXPECT_EQ(t, 3);
  EXPECT_EQ(MeasuredFieldName("2: LAI"), " LAI");
  EXPECT_EQ(MeasuredFieldName("LAI"), "LAI");
}

// The queries of one build: experiment by experiment, the main query and
// then one per ticked layer, each with the codes and legends of its columns.
TEST(ChartPlan, QueriesFollowTheTickedExperimentsFieldsAndLayers) {
  const std::vector<PlanField> lai{{"LAI", "LAI [m2/m2]"}};
  const std::vector<PlanField> laiSw{{"LAI", "LAI [m2/m2]"},
                                     {"SW", "Soil water (LAYER) [cm3/cm3]"}};
  const std::vector<PlanField> swOnly{{"SW", "Soil water (LAYER) [cm3/cm3]"}};
  // Twelve layers, where the position is one more than the layer number used in queries: "Surface"
  // at index 1 is layer 0 and "0-2 cm" at index 2 is layer 1.
  std::vector<PlanLayer> noLayer(12);
  std::vector<PlanLayer> surface02(12);
  const char* texts[12] = {"Standing Dead", "Surface", "0-2 cm", "2-7 cm", "7-15 cm",
                           "15-26 cm", "26-40 cm", "40-57 cm", "57-77 cm", "77-100 cm",
                           "100-125 cm", "125-150 cm"};
  for (int i = 0; i < 12; ++i) noLayer[i].text = surface02[i].text = texts[i];
  surface02[1].ticked = surface02[2].ticked = true;
  const std::vector<PlanExperiment> one{{true, "1: Trial one", true}};
  const std::vector<PlanExperiment> two{{true, "1: Trial one", true}, {true, "2: Trial two", true}};
  // The step keeps the position in the whole list, here 1, but its number is 0, since numbering
  // starts only when more than one experiment is ticked.
  const std::vector<PlanExperiment> secondOnly{{false, "1: Trial one", true},
                                               {true, "2: Trial two", true}};
  struct Case {
    const char* name;
    std::vector<PlanField> ticked;
    std::vector<PlanExperiment> experiments;
    std::vector<PlanLayer> layers;
    bool seasonal;
    std::string x;
    bool measured;
    NothingToQuery nothing;
    // Each step as "experiment number table layer codes|legends".
    std::vector<std::string> steps;
  };
  // Flattens a step into one line so that a mismatch prints readably. It reads legends[i] for each
  // code, so both lists must have equal length; "-" stands for a query without a layer.
  auto describe = [](const ChartStep& s) {
    std::string d = std::to_string(s.experiment) + " " + std::to_string(s.expNumber) + " " +
                    s.table + " " + (s.layer ? std::to_string(*s.layer) : "-");
    for (std::size_t i = 0; i < s.codes.size(); ++i) d += " " + s.codes[i] + "|" + s.legends[i];
    return d;
  };
  // A layer field without a ticked layer is dropped quietly while another field remains, and
  // reported as NoLayerTicked only when nothing else is left to query. Measured data alone give no
  // steps but still count as something to chart.
  const Case cases[] = {
      {"one field", lai, one, noLayer, false, "Date", false, NothingToQuery::No,
       {"0 0 Results - LAI|LAI [m2/m2]"}},
      {"two experiments numbered", lai, two, noLayer, false, "Date", false, NothingToQuery::No,
       {"0 1 Results - LAI|LAI [m2/m2]", "1 2 Results - LAI|LAI [m2/m2]"}},
      {"one of two ticked: no number", lai, secondOnly, noLayer, false, "Date", false,
       NothingToQuery::No, {"1 0 Results - LAI|LAI [m2/m2]"}},
      {"main then layers", laiSw, one, surface02, false, "Date", false, NothingToQuery::No,
       {"0 0 Results - LAI|LAI [m2/m2]",
        "0 0 Results_Layer 0 SW( 0)|Soil water (Surface) [cm3/cm3]",
        "0 0 Results_Layer 1 SW( 1)|Soil water (0-2 cm) [cm3/cm3]"}},
      {"layer field without layer", laiSw, one, noLayer, false, "Date", false, NothingToQuery::No,
       {"0 0 Results - LAI|LAI [m2/m2]"}},
      {"only a layer field, no layer", swOnly, one, noLayer, false, "Date", false,
       NothingToQuery::NoLayerTicked, {}},
      {"only the X-axis field", lai, one, noLayer, false, "LAI", false, NothingToQuery::OnlyXAxis,
       {}},
      {"measured data alone", {}, one, noLayer, false, "Date", true, NothingToQuery::No, {}},
      {"seasonal: no layer query", laiSw, one, surface02, true, "HrvYear", false,
       NothingToQuery::No, {"0 0 Results_Seasonal - LAI|LAI [m2/m2]"}},
  };
  for (const Case& c : cases) {
    const ChartPlan plan = PlanChart(c.ticked, c.experiments, c.layers, c.seasonal, c.x, c.measured);
    EXPECT_EQ(plan.nothing, c.nothing) << c.name;
    std::vector<std::string> steps;
    for (const ChartStep& s : plan.steps) steps.push_back(describe(s));
    EXPECT_EQ(steps, c.steps) << c.name;
  }
  // Layer mode needs a ticked layer and a ticked layer field.
  EXPECT_TRUE(LayerMode(laiSw, surface02));
  EXPECT_FALSE(LayerMode(lai, surface02));
  EXPECT_FALSE(LayerMode(laiSw, noLayer));
}

TEST(Queries, YearAndDateConditionsFollowTheTablesColumns) {
  std::vector<std::string> layerCols{"ExpID", "Date", "Layer", "SW"};
  // The column list decides the SQL. This table has no Year column, so the year becomes a range on
  // Date, and "Missing" is left out because the table lacks it. Rows are always ordered by dbnum
  // last, though neither list here names it, so a queried table must have that column.
  Query q = FieldListQuery(layerCols, "Results_Layer", {"Layer", "Missing"}, 5.0, 2001);
  EXPECT_EQ(q.sql,
            "SELECT [Layer] FROM [Results_Layer] WHERE [ExpID] = ? AND [Date] >= ? AND [Date] <= ? "
            "ORDER BY [Date], [dbnum]");
  std::vector<std::string> seasonCols{"ExpID", "PlntYear", "HrvYear", "LAI"};
  // Starts as true so that the false below must come from ChartQuery. Without a Date column the
  // range cannot be used: the query then returns all the experiment's rows, and this flag is how
  // the caller learns it.
  bool applied = true;
  q = ChartQuery(seasonCols, "Results_Seasonal", "PlntYear", {"LAI"}, 5.0, std::nullopt,
                 std::make_pair(36892, 37256), applied);
  EXPECT_FALSE(applied);
  EXPECT_EQ(q.sql,
            "SELECT [PlntYear], [LAI] FROM [Results_Seasonal] WHERE [ExpID] = ? ORDER BY "
            "[PlntYear], [dbnum]");
  EXPECT_EQ(CutTitle(std::string(300, 'a')).size(), 255u);
}

TEST(Catalogue, ModulesFieldsAndMainFieldsFromTheDictionary) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time from sharing a file. The removal that follows
  // is needed because a failed ASSERT returns early and skips the one at the end.
  fs::path file = fs::temp_directory_path() / ("kelvo_results_catalogue_" + std::to_string(::getpid()) + ".Ddb");
  fs::remove(file);
  {
    db::Connection ddb(file.string(), db::Connection::Mode::Create);
    ddb.ExecuteScript(
        "CREATE TABLE [Data_Dictionary] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT, [Module] "
        "VARCHAR(50), [Table] VARCHAR(50), [Field] VARCHAR(50), [Short] VARCHAR(50), [Units] "
        "VARCHAR(50), [GraphType] VARCHAR(10));");
    // The rows are stored out of module order to show that modules come back sorted by name, while
    // fields keep their stored order. LAI stands in both tables for one module, and the blanks and
    // small letters of " layer " must not keep Layer from the layer list.
    const char* rows[][6] = {
        {"Soil", "Results", "SWXD", "Extractable water", "mm", ""},
        {"Crop", "Results", "LAI", "LAI", "", ""},
        {"Crop", "Results_Layer", "LAI", "LAI", "", "LAYER"},
        {"Crop", "Results", "GWAD", "Grain", "kg/ha", ""},
        {"Main", "Results", "Date", "Date", "", ""},
        {"Main", "Results_Layer", "Layer", "Layer", "", " layer "},
        {"Main", "Results_Seasonal", "PlntYear", "Planting year", "yr", ""},
        {"Water", "Results_Layer", "SW", "Soil water", "cm3/cm3", "LAYER"},
    };
    for (auto& r : rows)
      ddb.Execute("INSERT INTO [Data_Dictionary] ([Module], [Table], [Field], [Short], [Units], "
                  "[GraphType]) VALUES (?, ?, ?, ?, ?, ?)",
                  {r[0], r[1], r[2], r[3], r[4], r[5]});
    ddb.Execute("INSERT INTO [Data_Dictionary] ([Table], [Field]) VALUES ('Results', 'ExpID')");

    // Only the two named tables are read, so PlntYear of the seasonal table adds nothing to Main.
    // The last argument lists fields the tree already holds, which are not added again. LAI
    // appears without "(LAYER)", from its row in the main table.
    std::vector<ModuleNodeDef> mods = GrowNodes(ddb, "Results", "Results_Layer", {"Date"});
    ASSERT_EQ(mods.size(), 4u);  // Crop, Main, Soil, Water; the Null module gives none
    EXPECT_EQ(mods[0].name, "Crop");
    ASSERT_EQ(mods[0].fields.size(), 2u);  // LAI once, in stored order
    EXPECT_EQ(mods[0].fields[0].text, "LAI");
    EXPECT_EQ(mods[0].fields[1].text, "Grain [kg/ha]");
    ASSERT_EQ(mods[1].fields.size(), 1u);  // Date is already a key
    EXPECT_EQ(mods[1].fields[0].text, "Layer (LAYER)");
    EXPECT_EQ(mods[3].fields[0].text, "Soil water (LAYER) [cm3/cm3]");

    MainFieldLists lists = ReadMainFields(ddb, "Results", "Results_Layer");
    EXPECT_EQ(lists.main, std::vector<std::string>{"Date"});
    EXPECT_EQ(lists.layer, std::vector<std::string>{"Layer"});
    EXPECT_EQ(ReadMainFields(ddb, "Results_Seasonal", "").main,
              std::vector<std::string>{"PlntYear"});
  }
  fs::remove(file);
}

}  // namespace
}  // namespace kelvo::results
