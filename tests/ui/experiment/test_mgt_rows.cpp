// Management rows typed into the experiment editor's grids as a user types
// them, with the windows connected as the program connects them: Validate
// names every row outside the dictionary's limits or outside its year, with
// its table, component and date; the run skips a negative amount and a day
// outside its year with a warning that names the row, and applies the valid
// rows as before.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include <algorithm>
#include <array>
#include <set>

#include "harness/crop/RunFixture.h"
#include "foundation/Globals.h"
#include "model/data/MgtSeasons.h"
#include "support/GridDriver.h"
#include "support/PersonInput.h"
#include "support/ShellFixture.h"
#include "support/UiActions.h"
#include "ui/common/WindowUtil.h"
#include "ui/experiment/frmExp.h"
#include "ui/status/FrmStatus.h"
#include "ui/wiring/InstallWindows.h"

namespace kelvo::test {
namespace {

class MgtRowsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    for (const char* name : {"Kelvo.Ddb", "Kelvo.Udb"})
      std::filesystem::copy_file(std::string(KELVO_SCHEMA_DIR) + "/" + name, prog + "/" + name);
    InstallRunStatusWindow();
    Main();
    InstallExperimentEditor();
  }
  void TearDown() override {
    if (editor) {
      editor->close();
      Flush();
    }
    ExpHooks() = {};
    ShellTest::TearDown();
  }

  // A maize component of 2001: planted on day 120, irrigated with 20, 25,
  // 30 and 35 mm on days 150, 170, 190 and 200 and with 10 mm more on day
  // 150, harvested on day 290.
  static void AddIrrigatedMaize(crop::test::RunFiles& f) {
    f.AddWeather(2001, 2001);
    f.AddExperiment(2001, 1, 1, 1);
    const double rc = 20260101120001.0;
    f.AddMaize(f.ExpID, rc, true);
    f.Exec(f.Xdb,
           "INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt])"
           " VALUES (?1, ?2, 2001, 150, 'IR001', 20), (?1, ?2, 2001, 170, 'IR001', 25),"
           " (?1, ?2, 2001, 190, 'IR001', 30), (?1, ?2, 2001, 200, 'IR001', 35),"
           " (?1, ?2, 2001, 150, 'IR001', 10)",
           {db::Value(f.ExpID), db::Value(rc)});
  }

  static std::vector<std::string> Lines(const QAbstractItemView* list) {
    std::vector<std::string> lines;
    const QAbstractItemModel* rows = list->model();
    for (int i = 0; i < rows->rowCount(); ++i)
      lines.push_back(rows->index(i, 0).data().toString().toStdString());
    return lines;
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }

  // A component of simple maize titled `title`, `order`th in the rotation:
  // its timing codes (IPltI, IIrrI, IFerI, IResI, ITilI and IHarI, a letter
  // each), its planting row on day plantDoy of plantYear (0: no year) and,
  // unless it is harvested at maturity, its harvest row on day harvestDoy of
  // harvestYear, or (harvestYear 0) at harvestDoy days after planting.
  static void AddComponent(crop::test::RunFiles& f, double rc, int order, const char* title,
                           const std::string& codes, int plantYear, int plantDoy,
                           int harvestYear = 0, int harvestDoy = 0) {
    const db::Value id(f.ExpID), rcId(rc);
    auto year = [](int y) { return y > 0 ? db::Value(y) : db::Value(); };
    std::vector<db::Value> values = {id, rcId, db::Value(order), db::Value(title)};
    for (const char letter : codes) values.emplace_back(std::string(1, letter));
    f.Exec(f.Xdb,
           "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
           " [IIrrI], [IFerI], [IResI], [ITilI], [IHarI]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           values);
    f.Exec(f.Xdb,
           "INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [CropMod], [SpeciesID], [Year], [DOY],"
           " [PPop], [RowSpc], [SDepth]) VALUES (?, ?, 'S', 'MZ', ?, ?, 8, 75, 5)",
           {id, rcId, year(plantYear), db::Value(plantDoy)});
    if (codes[5] == 'M') return;
    f.Exec(f.Xdb,
           "INSERT INTO [Mgt_Harvest_App] ([ExpID], [RcID], [Year], [DOY], [DAP], [HBPc],"
           " [HKnDnPc]) VALUES (?, ?, ?, ?, ?, 50, 50)",
           {id, rcId, year(harvestYear), harvestYear > 0 ? db::Value(harvestDoy) : db::Value(),
            harvestYear > 0 ? db::Value() : db::Value(harvestDoy)});
  }

  // Validate's findings about management rows, as the status window lists them.
  std::vector<std::string> ValidateRowFindings() {
    Click(editor->cmdValidateExp, Qt::LeftButton);
    FrmStatus* status = StatusForm();
    EXPECT_NE(status, nullptr);
    if (!status) return {};
    EXPECT_EQ(StatusWindow().Caption(), " Validation completed.");
    std::vector<std::string> findings;
    for (const std::string& line : Lines(status->ListError))
      if (line.find(" in Mgt_") != std::string::npos) findings.push_back(line);
    return findings;
  }
  // The run's lines at its end about the rows it did not apply; its events.
  std::vector<std::string> RunRowsNotApplied(std::vector<std::string>& events) {
    Click(editor->cmdRun, Qt::LeftButton);
    Flush();
    FrmStatus* status = StatusForm();
    EXPECT_NE(status, nullptr);
    if (!status) return {};
    std::vector<std::string> told;
    for (const std::string& line : Lines(status->ListError))
      if (line.find("[ReportRowsNotApplied]") != std::string::npos) told.push_back(line);
    events = Lines(status->ListEvents);
    return told;
  }

  QPointer<frmExp> editor;
};

TEST_F(MgtRowsTest, RowsNoFieldCanHaveAreNamedByValidateAndSkippedByTheRun) {
  crop::test::RunFiles f("mgtrows");
  AddIrrigatedMaize(f);
  editor = OpenExpEditor(f.Xdb, f.ExpID, "Rotation test");
  ASSERT_TRUE(editor);

  // The user types the values into the grids.
  ClickTab(editor->SSTab1, 2);
  ClickTab(editor->SSTab2, 1);
  qt::DataGrid* irrigation = editor->Grid("Mgt_Irrigation_App").dg;
  TypeInto(irrigation, 0, "Amt", "-500");
  TypeInto(irrigation, 1, "DOY", "0");
  TypeInto(irrigation, 2, "Amt", "99999");
  ClickTab(editor->SSTab2, 0);
  TypeInto(editor->Grid("Mgt_Planting").dg, 0, "DOY", "367");
  {
    db::Connection c(f.Xdb, db::Connection::Mode::ReadOnly);
    EXPECT_EQ(c.QueryValue("SELECT GROUP_CONCAT([DOY] || ':' || [Amt], ' ') FROM"
                           " (SELECT * FROM [Mgt_Irrigation_App] ORDER BY [dbnum])")
                  .ToText(),
              "150:-500.0 0:25.0 190:99999.0 200:35.0 150:10.0");
    EXPECT_EQ(c.QueryValue("SELECT [DOY] FROM [Mgt_Planting]").AsInteger(), 367);
  }

  // Validate names each row, not only each table's first.
  f.Ui.messages.clear();
  Click(editor->cmdValidateExp, Qt::LeftButton);
  FrmStatus* status = StatusForm();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(StatusWindow().Caption(), " Validation completed.");
  const std::vector<std::string> validation = Lines(status->ListError);
  const std::vector<std::string> named = {
      "Value for 'DOY' lies outside its year in Mgt_Planting, rotation component 'Maize', row 1 "
      "(2001, day 367); the run skips the row.",
      "Value for 'Amt' is negative (-500) in Mgt_Irrigation_App, rotation component 'Maize', "
      "row 1 (2001, day 150); the run skips the row.",
      "Value for 'DOY' lies outside its year in Mgt_Irrigation_App, rotation component 'Maize', "
      "row 2 (2001, day 0); the run skips the row.",
      "Value for 'Amt' (99999) is above the data dictionary's maximum of 1000 in "
      "Mgt_Irrigation_App, rotation component 'Maize', row 3 (2001, day 190); the run applies it "
      "as stored.",
  };
  std::vector<std::string> management;
  for (const std::string& line : validation)
    if (line.find(" in Mgt_") != std::string::npos) management.push_back(line);
  EXPECT_EQ(management, named);

  // The run skips the negative amount, the day 0 and the day 367, each with
  // a warning that names it, and applies the amount above the maximum as
  // stored, saying so; the valid rows are applied as before.
  f.Ui.messages.clear();
  Click(editor->cmdRun, Qt::LeftButton);
  Flush();
  status = StatusForm();
  ASSERT_NE(status, nullptr);
  const std::vector<std::string> warnings = Lines(status->ListError);
  for (const char* text :
       {"Planting row 1 of rotation component 'Maize': day 367 of 2001 outside its year (DOY), row "
        "not applied [BuildEventList]",
        "Irrigation row 2: day 0 of 2001 outside its year (DOY), row not applied [BuildEventList]",
        "Irrigation row 1: amount negative (Amt -500), row not applied on 30-MAY-2001 "
        "[ApplyManagementEvent]",
        "Irrigation row 3: amount above the data dictionary's maximum (Amt 99999, maximum 1000), "
        "applied as stored on 09-JUL-2001 [ApplyManagementEvent]"})
    EXPECT_TRUE(Has(warnings, text)) << text;
  const std::vector<std::string> events = Lines(status->ListEvents);
  EXPECT_FALSE(Has(events, "-500")) << "a negative amount was applied";
  EXPECT_FALSE(Has(events, "Planted")) << "a crop was planted on a day no year has";
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const std::string& e) { return e.rfind("30-MAY-2001:   Irr", 0) == 0; }),
            1)
      << "row 5 only";
  EXPECT_TRUE(Has(events, "09-JUL-2001:   Irrigated using ")) << "row 3, as typed";
  EXPECT_TRUE(Has(events, "19-JUL-2001:   Irrigated using ")) << "row 4, unchanged";
  // The results count the water of rows 3, 4 and 5: the -500 mm of row 1 no
  // longer cancels the 10 mm of row 5 on the same day.
  EXPECT_DOUBLE_EQ(f.Number("SELECT MAX([IRRC]) FROM [Results]"), 99999.0 + 35.0 + 10.0);
}

// What the run refuses of the rows a user types, Validate names first, each
// in the run's own terms: a negative fertilizer amount in the second row (a
// field of double precision, which the dictionary's limit check passes
// over), a planting whose year was emptied (the run plants on its day every
// year, and says so), a fertilizer row dated after the component's harvest
// (the season the run gives the component ends then; the next, which the
// rotation starts at the harvest, moves the row to 2003; the run ends with
// 2001).
// The run then tells each once.
TEST_F(MgtRowsTest, ValidateNamesWhatTheRunSkipsOrCannotApply) {
  crop::test::RunFiles f("mgtskips");
  f.AddWeather(2001, 2002);
  f.AddExperiment(2001, 1, 1, 1);
  const double rc = 20260101120001.0;
  f.AddMaize(f.ExpID, rc);
  f.Exec(f.Xdb, "UPDATE [Rotation_Components] SET [IFerI] = 'R'");
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [Year], [DOY], [IFType], [DFert],"
         " [ANFer], [FInP]) VALUES (?1, ?2, 2001, 125, 'FE001', 5, 50, 100),"
         " (?1, ?2, 2001, 140, 'FE001', 5, 40, 100), (?1, ?2, 2001, 160, 'FE001', 5, 30, 100)",
         {db::Value(f.ExpID), db::Value(rc)});
  editor = OpenExpEditor(f.Xdb, f.ExpID, "Rotation test");
  ASSERT_TRUE(editor);

  ClickTab(editor->SSTab1, 2);
  ClickTab(editor->SSTab2, 0);
  TypeInto(editor->Grid("Mgt_Planting").dg, 0, "Year", "");
  ClickTab(editor->SSTab2, 2);
  qt::DataGrid* fertilizer = editor->Grid("Mgt_Fertilizer_App").dg;
  TypeInto(fertilizer, 1, "ANFer", "-60");
  TypeInto(fertilizer, 2, "Year", "2002");
  {
    db::Connection c(f.Xdb, db::Connection::Mode::ReadOnly);
    EXPECT_TRUE(c.QueryValue("SELECT [Year] FROM [Mgt_Planting]").IsNull());
    EXPECT_EQ(c.QueryValue("SELECT GROUP_CONCAT([Year] || ':' || [ANFer], ' ') FROM"
                           " (SELECT * FROM [Mgt_Fertilizer_App] ORDER BY [dbnum])")
                  .ToText(),
              "2001:50.0 2001:-60.0 2002:30.0");
  }

  Click(editor->cmdValidateExp, Qt::LeftButton);
  FrmStatus* status = StatusForm();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(StatusWindow().Caption(), " Validation completed.");
  std::vector<std::string> management;
  for (const std::string& line : Lines(status->ListError))
    if (line.find(" in Mgt_") != std::string::npos) management.push_back(line);
  EXPECT_EQ(management,
            (std::vector<std::string>{
                "Value for 'Year' is missing in Mgt_Planting, rotation component 'Maize', row 1 "
                "(day 120); the run plants on day 120 of every year.",
                "Value for 'ANFer' is negative (-60) in Mgt_Fertilizer_App, rotation component "
                "'Maize', row 2 (2001, day 140); the run skips the row.",
                "Row 3 (2002, day 160) in Mgt_Fertilizer_App, rotation component 'Maize' is not "
                "reached in the run, whose last day is 31-DEC-2001; the run skips the row."}));

  Click(editor->cmdRun, Qt::LeftButton);
  Flush();
  status = StatusForm();
  ASSERT_NE(status, nullptr);
  const std::vector<std::string> warnings = Lines(status->ListError);
  for (const char* text :
       {"No year for planting date of rotation component 'Maize'; the crop is planted on day 120 "
        "of every year.",
        "Fertilizer row 2: nitrogen amount negative (ANFer -60), row not applied on 20-MAY-2001 "
        "[ApplyManagementEvent]",
        "Fertilizer row 3 of rotation component 'Maize': day 160 of 2002 not reached in the run, "
        "whose last day is 31-DEC-2001, row not applied [ReportRowsNotApplied]"})
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), text), 1) << text;
  const std::vector<std::string> events = Lines(status->ListEvents);
  EXPECT_TRUE(Has(events, "30-APR-2001:   Planted ")) << "planted on its day";
  EXPECT_TRUE(Has(events, "05-MAY-2001:   Added 50 kg N/ha"));
  EXPECT_FALSE(Has(events, "Added -60")) << "a negative amount was applied";
  EXPECT_FALSE(Has(events, "Added 30 kg N/ha")) << "a row past the season was applied";
}

// A tillage depth of 0, which the data dictionary does not take, works the
// surface alone: Validate says so in the dictionary's words and that the
// run applies it, and the run applies it and tells it once; a depth below 0
// works nothing: Validate and the run name it with its value, and the run
// skips the row.
TEST_F(MgtRowsTest, ATillageDepthOf0IsAppliedAndOneBelow0SkippedAsValidateSays) {
  crop::test::RunFiles f("mgttilldepth");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  const double rc = 20260101120001.0;
  f.AddMaize(f.ExpID, rc);
  f.Exec(f.Xdb, "UPDATE [Rotation_Components] SET [ITilI] = 'R'");
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Tillage_App] ([ExpID], [RcID], [Year], [DOY], [TImpl], [TDep])"
         " VALUES (?1, ?2, 2001, 110, 'TI001', 0), (?1, ?2, 2001, 115, 'TI001', -5)",
         {db::Value(f.ExpID), db::Value(rc)});
  editor = OpenExpEditor(f.Xdb, f.ExpID, "Rotation test");
  ASSERT_TRUE(editor);
  EXPECT_EQ(ValidateRowFindings(),
            (std::vector<std::string>{
                "Value for 'TDep' must be greater than 0 in Mgt_Tillage_App, rotation component "
                "'Maize', row 1 (2001, day 110); the run applies it as stored, working the "
                "surface alone.",
                "Value for 'TDep' (-5) is below 0 in Mgt_Tillage_App, rotation component "
                "'Maize', row 2 (2001, day 115); the run skips the row."}));
  std::vector<std::string> events;
  EXPECT_EQ(RunRowsNotApplied(events), std::vector<std::string>{});
  const std::vector<std::string> warnings = Lines(StatusForm()->ListError);
  for (const char* text :
       {"Tillage row 1: depth (TDep 0) must be greater than 0, applied as stored, working the "
        "surface alone on 20-APR-2001 [ApplyManagementEvent]",
        "Tillage row 2: depth (TDep -5) is below 0, row not applied on 25-APR-2001 "
        "[ApplyManagementEvent]"})
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), text), 1) << text;
  EXPECT_TRUE(Has(events, "20-APR-2001:   Tilled: ")) << "the depth of 0 was not applied";
  EXPECT_TRUE(Has(events, " to 0.0 cm"));
  EXPECT_FALSE(Has(events, "25-APR-2001:   Tilled: ")) << "a depth below 0 was applied";
}

// A maize whose rows need more entries than the 32767 its event list holds
// (harvested at maturity, so that from its start only the run knows which
// rows its seasons reach): 32766 environment modifications (one a day from
// 1900, before the run) fill the list with its planting; its latest rows,
// the irrigation row and the fertilizer row due in its season, are left
// out. Validate names both first, each as past the events the list holds;
// the run tells both once, as left out by the list, and applies neither.
TEST_F(MgtRowsTest, RowsPastTheEventListsLastEntryAreNamedByValidateFirst) {
  crop::test::RunFiles f("mgtcap");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  const double rc = 20260101120001.0;
  f.AddMaize(f.ExpID, rc, true);
  f.Exec(f.Xdb, "UPDATE [Rotation_Components] SET [IFerI] = 'R', [IHarI] = 'M'");
  const db::Value id(f.ExpID), rcId(rc);
  f.Exec(f.Xdb,
         "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 32766)"
         " INSERT INTO [Mgt_EnvMod_App] ([ExpID], [RcID], [Year], [DOY], [PrcFac], [PrcAdj])"
         " SELECT ?, ?, 1900 + i / 365, 1 + i % 365, 'A', 0 FROM n",
         {id, rcId});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt])"
         " VALUES (?, ?, 2001, 150, 'IR001', 20)",
         {id, rcId});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [Year], [DOY], [IFType], [DFert],"
         " [ANFer], [FInP]) VALUES (?, ?, 2001, 140, 'FE001', 5, 40, 100)",
         {id, rcId});
  editor = OpenExpEditor(f.Xdb, f.ExpID, "Rotation test");
  ASSERT_TRUE(editor);
  // The two rows left out, and what each side told of them.
  std::set<std::pair<std::string, std::int64_t>> leftOut, validated, told, applied;
  {
    db::Connection conn(f.Xdb, db::Connection::Mode::ReadOnly);
    for (const char* table : {"Mgt_Irrigation_App", "Mgt_Fertilizer_App"})
      leftOut.insert({table, conn.QueryValue(std::string("SELECT MAX([dbnum]) FROM [") + table +
                                             "]")
                                 .AsInteger()});
  }
  std::set<std::pair<std::string, std::int64_t>>* hearing = &validated;
  data::SetRowToldListener([&](const data::RowTold& row) {
    for (const std::int64_t dbnum : row.Rows) {
      if (!leftOut.count({row.Table, dbnum})) continue;
      if (row.Fate == data::RowFate::Applied) applied.insert({row.Table, dbnum});
      if (row.Fate == data::RowFate::NotApplied) hearing->insert({row.Table, dbnum});
    }
  });
  const std::string past =
      "Value for 'DOY' lies past the 32767 management events its rotation component's event "
      "list holds, in ";
  std::vector<std::string> findings;
  for (const std::string& line : ValidateRowFindings())
    if (line.find(" management events ") != std::string::npos) findings.push_back(line);
  EXPECT_EQ(findings,
            (std::vector<std::string>{
                past + "Mgt_Irrigation_App, rotation component 'Maize', row 1 (2001, day "
                       "150); the run skips the row.",
                past + "Mgt_Fertilizer_App, rotation component 'Maize', row 1 (2001, day 140); "
                       "the run skips the row."}));
  hearing = &told;
  std::vector<std::string> events;
  RunRowsNotApplied(events);
  data::SetRowToldListener(nullptr);
  FrmStatus* status = StatusForm();
  ASSERT_NE(status, nullptr);
  const std::vector<std::string> warnings = Lines(status->ListError);
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                       "Rows of rotation component 'Maize' past the 32767 management events its "
                       "event list holds, not applied: Irrigation row 1: day 150 of 2001; "
                       "Fertilizer row 1: day 140 of 2001 [BuildEventList]"),
            1);
  for (const std::string& line : warnings) {
    if (line.rfind("Rows of rotation component 'Maize' past the", 0) == 0) continue;
    for (const char* row : {"Irrigation row", "Fertilizer row"})
      EXPECT_EQ(line.find(row), std::string::npos) << line;
  }
  EXPECT_FALSE(Has(events, "Irrigated using "));
  EXPECT_FALSE(Has(events, "Added 40 kg N/ha"));
  EXPECT_EQ(validated, leftOut);
  EXPECT_EQ(told, leftOut);
  EXPECT_TRUE(applied.empty());
}

// A system database without the table of tillage implements, or with one
// that holds none of the implements the rows name: Validate names the table
// with its file before the run, and the tillage row as the run's fatal end;
// the run ends before its first day, naming the table, its file and the
// code of the row that needs it, and applies no row (the residue row before
// the tillage row neither).
TEST_F(MgtRowsTest, ASystemDatabaseWithoutATableTheRunReadsIsNamedByValidateFirst) {
  for (const bool dropped : {true, false}) {
    SCOPED_TRACE(dropped ? "dropped" : "emptied");
    crop::test::RunFiles f(dropped ? "mgtnotable" : "mgtemptytable");
    f.AddWeather(2001, 2001);
    f.AddExperiment(2001, 1, 1, 1);
    const double rc = 20260101120001.0;
    f.AddMaize(f.ExpID, rc);
    f.Exec(f.Xdb, "UPDATE [Rotation_Components] SET [IResI] = 'R', [ITilI] = 'R'");
    const db::Value id(f.ExpID), rcId(rc);
    f.Exec(f.Xdb,
           "INSERT INTO [Mgt_Residue_App] ([ExpID], [RcID], [Year], [DOY], [ResCode], [Residue],"
           " [RInP], [DepRes]) VALUES (?, ?, 2001, 100, 'RE001', 1000, 50, 10)",
           {id, rcId});
    f.Exec(f.Xdb,
           "INSERT INTO [Mgt_Tillage_App] ([ExpID], [RcID], [Year], [DOY], [TImpl], [TDep])"
           " VALUES (?, ?, 2001, 110, 'TI001', 10)",
           {id, rcId});
    const std::string gdbFile = prog + "/Kelvo.Gdb";
    std::filesystem::copy_file(std::string(KELVO_SCHEMA_DIR) + "/Kelvo.Gdb", gdbFile,
                               std::filesystem::copy_options::overwrite_existing);
    f.Exec(gdbFile, dropped ? "DROP TABLE [Till_Par]" : "DELETE FROM [Till_Par]");
    SystemDbPath = gdbFile;
    editor = OpenExpEditor(f.Xdb, f.ExpID, "Rotation test");
    ASSERT_TRUE(editor);
    std::set<std::pair<std::string, std::int64_t>> validated, told;
    std::set<std::pair<std::string, std::int64_t>>* hearing = &validated;
    data::SetRowToldListener([&](const data::RowTold& row) {
      if (row.Fate == data::RowFate::EndsRun)
        for (const std::int64_t dbnum : row.Rows) hearing->insert({row.Table, dbnum});
    });
    Click(editor->cmdValidateExp, Qt::LeftButton);
    FrmStatus* status = StatusForm();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(StatusWindow().Caption(), " Validation completed.");
    std::vector<std::string> lines = Lines(status->ListError);
    const std::string table =
        dropped ? "The system database '" + gdbFile +
                      "' has no table Till_Par, in which the run reads the implements of the "
                      "tillage rows and of the initial tillage; a run with tillage rows or an "
                      "initial tillage ends with a fatal error before its first day."
                : "The table Till_Par of the system database '" + gdbFile +
                      "' holds none of the implements of the run's tillage rows (TImpl TI001); a "
                      "run ends with a fatal error before its first day.";
    const std::string row =
        std::string("Value for 'TImpl' (TI001) cannot be looked up, as the system database ") +
        (dropped ? "has no table Till_Par"
                 : "holds none of the codes of the experiment's rows in Till_Par") +
        ", in Mgt_Tillage_App, rotation component 'Maize', row 1 (2001, day 110); the run ends "
        "with a fatal error before its first day.";
    for (const std::string& line : {table, row})
      EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
    EXPECT_FALSE(Has(lines, "could not be worked out"));
    hearing = &told;
    Click(editor->cmdRun, Qt::LeftButton);
    Flush();
    data::SetRowToldListener(nullptr);
    status = StatusForm();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
    lines = Lines(status->ListError);
    EXPECT_TRUE(Has(lines, dropped ? "* FATAL ERROR: The system database '" + gdbFile +
                                         "' has no table Till_Par, in which the run reads the "
                                         "implements of its tillage rows (TImpl TI001); the run "
                                         "ends before its first day [SetUpRun]"
                                   : "* FATAL ERROR: The table Till_Par of the system database '" +
                                         gdbFile +
                                         "' holds none of the implements of the run's tillage "
                                         "rows (TImpl TI001); the run ends before its first day "
                                         "[SetUpRun]"))
        << lines.size();
    EXPECT_FALSE(Has(Lines(status->ListEvents), "Added 1000 kg/ha"));
    EXPECT_EQ(validated.size(), 1u);
    EXPECT_EQ(told, validated);
    editor->close();
    Flush();
  }
}

// A system database without a table the run reads as it sets up (the soil's
// decay rates, with or without the nitrogen switch; the nutrient contents of
// the previous crop's residues the initial conditions place): Validate names
// the table with its file and says the run will not go on; the run ends
// before its first day with a fatal report that names the table and its
// file (no unexpected failure), and tells the rows it never reached, as any
// early end does.
TEST_F(MgtRowsTest, ARunWithoutATableItSetsUpFromEndsBeforeItsFirstDayTellingItsRows) {
  struct Case {
    const char* table;
    bool nitrogen;
    const char* validate;  // what Validate says a run does without it
    const char* run;       // what the run read there
    const char* source;
  };
  const Case cases[] = {
      {"Soil_Bio_Kinetic_Par", true, "a run ends with a fatal error as it starts",
       "the decay rates of the soil and of the residues", "[Setup_Soil_Biochemistry]"},
      {"Soil_Bio_Kinetic_Par", false, "a run ends with a fatal error as it starts",
       "the decay rates of the soil and of the residues", "[Setup_Soil_Biochemistry]"},
      {"Crop_Par", true,
       "a run goes on without the names, with a warning each time it looks for one, and ends "
       "before its first day where its initial conditions place a previous crop's residues",
       "the nutrient contents of the previous crop's residues (PrCrop MZ)", "[InitialConditions]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + (c.nitrogen ? " N" : ""));
    crop::test::RunFiles f(std::string("mgtnosetup_") + c.table + (c.nitrogen ? "_n" : ""));
    f.AddWeather(2001, 2001);
    f.AddExperiment(2001, 1, 1, 1, true, c.nitrogen);
    const double rc = 20260101120001.0;
    f.AddMaize(f.ExpID, rc, true);
    f.Exec(f.Xdb,
           "INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt])"
           " VALUES (?, ?, 2001, 150, 'IR001', 20)",
           {db::Value(f.ExpID), db::Value(rc)});
    f.Exec(f.Xdb,
           "INSERT INTO [Mgt_InitialCond] ([ExpID], [PrCrop], [WResR], [WResAG], [KnDnFrac])"
           " VALUES (?, 'MZ', 500, 1000, 1)",
           {db::Value(f.ExpID)});
    const std::string gdbFile = prog + "/Kelvo.Gdb";
    std::filesystem::copy_file(std::string(KELVO_SCHEMA_DIR) + "/Kelvo.Gdb", gdbFile,
                               std::filesystem::copy_options::overwrite_existing);
    f.Exec(gdbFile, std::string("DROP TABLE [") + c.table + "]");
    SystemDbPath = gdbFile;
    editor = OpenExpEditor(f.Xdb, f.ExpID, "Rotation test");
    ASSERT_TRUE(editor);
    Click(editor->cmdValidateExp, Qt::LeftButton);
    FrmStatus* status = StatusForm();
    ASSERT_NE(status, nullptr);
    const std::string hasNo = "The system database '" + gdbFile + "' has no table " + c.table;
    EXPECT_TRUE(Has(Lines(status->ListError), hasNo + ", in which the run reads "))
        << Lines(status->ListError).size();
    EXPECT_TRUE(Has(Lines(status->ListError), std::string("; ") + c.validate + "."));
    Click(editor->cmdRun, Qt::LeftButton);
    Flush();
    status = StatusForm();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
    const std::vector<std::string> lines = Lines(status->ListError);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "* FATAL ERROR: " + hasNo + ", in which the run reads " + c.run +
                             "; the run ends before its first day " + c.source),
              1);
    EXPECT_FALSE(Has(lines, "unexpected failure"));
    EXPECT_FALSE(Has(lines, "Database error"));
    EXPECT_TRUE(Has(lines,
                    "Rows the run never reached, as it ended with a fatal error on 01-JAN-2001, "
                    "not applied: Planting row 1 of rotation component 'Maize': day 120 of 2001, "
                    "before its season; Irrigation row 1 of rotation component 'Maize': day 150 "
                    "of 2001, before its season; Harvest row 1 of rotation component 'Maize': "
                    "day 290 of 2001, before its season [ReportRowsNotApplied]"));
    // No day was simulated: no component started, no row applied.
    EXPECT_FALSE(Has(Lines(status->ListEvents), "Started component"));
    editor->close();
    Flush();
  }
}

// A fallow whose harvest row is dated on the day the maize before it is
// harvested starts on that day, whose management was the maize's: its
// season never reaches the row, and the fallow is never harvested. Validate
// names the row by its date, for that season, and the run tells it so;
// neither applies it.
TEST_F(MgtRowsTest, AFallowsHarvestOnTheDayItStartsIsToldByBoth) {
  crop::test::RunFiles f("mgtfallowharvest");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  AddComponent(f, 20260101120001.0, 1, "Maize", "RNNNNR", 2001, 120, 2001, 290);
  const db::Value id(f.ExpID), fallow(20260101120002.0);
  f.Exec(f.Xdb,
         "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
         " [IIrrI], [IFerI], [IResI], [ITilI], [IHarI]) VALUES (?, ?, 2, 'Fallow', 'R', 'N', 'N',"
         " 'N', 'N', 'R')",
         {id, fallow});
  f.Exec(f.Xdb, "INSERT INTO [Mgt_Planting] ([ExpID], [RcID]) VALUES (?, ?)", {id, fallow});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Harvest_App] ([ExpID], [RcID], [Year], [DOY], [HBPc], [HKnDnPc])"
         " VALUES (?, ?, 2001, 290, 0, 0)",
         {id, fallow});
  std::set<std::int64_t> validated, told, applied;
  std::set<std::int64_t>* hearing = &validated;
  data::SetRowToldListener([&](const data::RowTold& row) {
    if (row.Table != "Mgt_Harvest_App") return;
    for (const std::int64_t dbnum : row.Rows)
      (row.Fate == data::RowFate::Applied ? applied : *hearing).insert(dbnum);
  });
  editor = OpenExpEditor(f.Xdb, f.ExpID, "Rotation test");
  ASSERT_TRUE(editor);
  const std::string startDay =
      " (dated on the day the component started, whose management was the harvested "
      "component's)";
  EXPECT_EQ(ValidateRowFindings(),
            std::vector<std::string>{
                "Row 1 (2001, day 290) in Mgt_Harvest_App, rotation component 'Fallow' is not "
                "reached in the component's season from 17-OCT-2001 to 31-DEC-2001" + startDay +
                "; the run skips the row."});
  hearing = &told;
  std::vector<std::string> events;
  EXPECT_EQ(RunRowsNotApplied(events),
            std::vector<std::string>{
                "Harvest row 1 of rotation component 'Fallow': day 290 of 2001 not reached in its "
                "season from 17-OCT-2001 to 31-DEC-2001" + startDay +
                ", row not applied [ReportRowsNotApplied]"});
  data::SetRowToldListener(nullptr);
  EXPECT_EQ(told, validated);
  EXPECT_EQ(told.size(), 1u);
  EXPECT_EQ(applied.size(), 1u);  // the maize's own
  EXPECT_EQ(applied.count(*told.begin()), 0u);
}

// In a rotation of maize, a fallow and maize again, Validate names first,
// in the run's words, what the run tells at its end: an irrigation row both
// maize components carry (one level of the file), dated in the fallow,
// which neither applies (named once, with the seasons of both), and a
// fertilizer row of the second maize dated on the day it starts, whose
// management is the fallow's. The fallow's empty planting row is named by
// neither; the rows some component applies are named by neither.
TEST_F(MgtRowsTest, ValidateNamesTheRowsTheSeasonsMissAsTheRunTellsThem) {
  crop::test::RunFiles f("mgtseasons");
  f.AddWeather(2001, 2002);
  f.AddExperiment(2001, 1, 1, 1);
  const db::Value id(f.ExpID);
  const double maize = 20260101120001, fallow = 20260101120002, maize2 = 20260101120003;
  f.Exec(f.Xdb,
         "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
         " [IIrrI], [IFerI], [IResI], [ITilI], [IHarI]) VALUES"
         " (?1, ?2, 1, 'Maize', 'R', 'R', 'N', 'N', 'N', 'R'),"
         " (?1, ?3, 2, 'Fallow', 'R', 'N', 'N', 'N', 'N', 'R'),"
         " (?1, ?4, 3, 'Maize 2', 'R', 'R', 'R', 'N', 'N', 'R')",
         {id, db::Value(maize), db::Value(fallow), db::Value(maize2)});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [CropMod], [SpeciesID], [CultivarID],"
         " [Year], [DOY], [PPop], [RowSpc], [SDepth]) VALUES"
         " (?1, ?2, 'S', 'MZ', NULL, 2001, 120, 8, 75, 5),"
         " (?1, ?3, 'S', 'FA', 'IB0001', NULL, NULL, NULL, NULL, NULL),"
         " (?1, ?4, 'S', 'MZ', NULL, 2001, 280, 8, 75, 5)",
         {id, db::Value(maize), db::Value(fallow), db::Value(maize2)});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Harvest_App] ([ExpID], [RcID], [Year], [DOY], [HBPc], [HKnDnPc])"
         " VALUES (?1, ?2, 2001, 250, 50, 50), (?1, ?3, 2001, 270, 50, 50),"
         " (?1, ?4, 2001, 350, 50, 50)",
         {id, db::Value(maize), db::Value(fallow), db::Value(maize2)});
  for (const double rc : {maize, maize2})
    f.Exec(f.Xdb,
           "INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt])"
           " VALUES (?1, ?2, 2001, 150, 'IR001', 15), (?1, ?2, 2001, 260, 'IR001', 20),"
           " (?1, ?2, 2001, 300, 'IR001', 25)",
           {id, db::Value(rc)});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [Year], [DOY], [IFType], [DFert],"
         " [ANFer], [FInP]) VALUES (?, ?, 2001, 270, 'FE001', 5, 40, 100)",
         {id, db::Value(maize2)});
  editor = OpenExpEditor(f.Xdb, f.ExpID, "Rotation test");
  ASSERT_TRUE(editor);

  Click(editor->cmdValidateExp, Qt::LeftButton);
  FrmStatus* status = StatusForm();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(StatusWindow().Caption(), " Validation completed.");
  std::vector<std::string> management;
  for (const std::string& line : Lines(status->ListError))
    if (line.find(" in Mgt_") != std::string::npos) management.push_back(line);
  const std::string startDay =
      " (dated on the day the component started, whose management was the harvested "
      "component's)";
  EXPECT_EQ(management,
            (std::vector<std::string>{
                "Row 2 (2001, day 260) in Mgt_Irrigation_App, rotation component 'Maize' is not "
                "reached in the seasons of 'Maize' from 01-JAN-2001 to 07-SEP-2001 and 'Maize 2' "
                "from 27-SEP-2001 to 16-DEC-2001; the run skips the row.",
                "Row 1 (2001, day 270) in Mgt_Fertilizer_App, rotation component 'Maize 2' is not "
                "reached in the component's season from 27-SEP-2001 to 16-DEC-2001" + startDay +
                    "; the run skips the row."}));
  EXPECT_FALSE(Has(Lines(status->ListEvents), "only the run can tell"));

  Click(editor->cmdRun, Qt::LeftButton);
  Flush();
  status = StatusForm();
  ASSERT_NE(status, nullptr);
  std::vector<std::string> rows;
  for (const std::string& line : Lines(status->ListError))
    if (line.find(" row") != std::string::npos) rows.push_back(line);
  EXPECT_EQ(rows,
            (std::vector<std::string>{
                "Irrigation row 2 of rotation component 'Maize' (also in 'Maize 2'): day 260 of "
                "2001 not reached in the seasons of 'Maize' from 01-JAN-2001 to 07-SEP-2001 and "
                "'Maize 2' from 27-SEP-2001 to 16-DEC-2001, row not applied "
                "[ReportRowsNotApplied]",
                "Fertilizer row 1 of rotation component 'Maize 2': day 270 of 2001 not reached "
                "in its season from 27-SEP-2001 to 16-DEC-2001" + startDay + ", row not applied "
                "[ReportRowsNotApplied]"}));
  const std::vector<std::string> events = Lines(status->ListEvents);
  EXPECT_TRUE(Has(events, "27-SEP-2001: Started component Maize 2"));
  EXPECT_TRUE(Has(events, "30-MAY-2001:   Irrigated using ")) << "the first maize's row";
  EXPECT_TRUE(Has(events, "27-OCT-2001:   Irrigated using ")) << "the second maize's row";
  EXPECT_FALSE(Has(events, "17-SEP-2001:   Irrigated using ")) << "a row of the fallow's days";
  EXPECT_FALSE(Has(events, "Added 40 kg N/ha")) << "the start day's management was the fallow's";
}

// A day 366 of a leap year in a single season, which no year shift moves,
// is no finding of Validate, and the run applies it on 31 December (the
// harvest of the next year, after the run's last day, is named by both, as
// any row past the run's end). Where the season ends when the crop matures,
// Validate cannot know which rows it reaches: it says so once, and names
// none of them.
TEST_F(MgtRowsTest, ADay366ThatNoShiftMovesIsNoFinding) {
  struct Case {
    const char* harvest;  // the component's harvest code
    bool onlyTheRunKnows;
  };
  for (const Case c : {Case{"R", false}, Case{"M", true}}) {
    SCOPED_TRACE(c.harvest);
    crop::test::RunFiles f(std::string("leapday") + c.harvest);
    f.AddWeather(2004, 2005);
    f.AddExperiment(2004, 1, 1, 1);
    const double rc = 20260101120001.0;
    f.AddMaize(f.ExpID, rc, true);
    f.Exec(f.Xdb, "UPDATE [Mgt_Planting] SET [Year] = 2004");
    f.Exec(f.Xdb, "UPDATE [Mgt_Harvest_App] SET [Year] = 2005, [DOY] = 30");
    f.Exec(f.Xdb, "UPDATE [Rotation_Components] SET [IHarI] = ?", {db::Value(c.harvest)});
    f.Exec(f.Xdb,
           "INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt])"
           " VALUES (?, ?, 2004, 366, 'IR001', 20)",
           {db::Value(f.ExpID), db::Value(rc)});
    editor = OpenExpEditor(f.Xdb, f.ExpID, "Rotation test");
    ASSERT_TRUE(editor);
    Click(editor->cmdValidateExp, Qt::LeftButton);
    FrmStatus* status = StatusForm();
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(Has(Lines(status->ListError), " in Mgt_Irrigation_App"));
    EXPECT_EQ(Has(Lines(status->ListEvents),
                  "From 01-JAN-2004 on, only the run can tell which management rows the seasons "
                  "reach: rotation component 'Maize' starts a season then, and it is harvested "
                  "when its crop matures. The run names each row it does not apply."),
              c.onlyTheRunKnows);
    if (!c.onlyTheRunKnows) {
      Click(editor->cmdRun, Qt::LeftButton);
      Flush();
      status = StatusForm();
      ASSERT_NE(status, nullptr);
      EXPECT_TRUE(Has(Lines(status->ListEvents), "31-DEC-2004:   Irrigated using "));
      EXPECT_FALSE(Has(Lines(status->ListError), "Irrigation row "));
    }
    editor->close();
    Flush();
  }
}

// Where Validate's seasons stop (the second component is harvested when its
// crop matures), the line that says from where only the run can tell stands
// under that component's line, not before the first component's.
TEST_F(MgtRowsTest, TheLineFromWhereOnlyTheRunKnowsStandsUnderItsComponent) {
  crop::test::RunFiles f("mgtopenline");
  f.AddWeather(2001, 2002);
  f.AddExperiment(2001, 1, 2, 1);
  f.AddMaize(f.ExpID, 20260101120001.0);
  AddComponent(f, 20260101120002.0, 2, "Cover", "RNNNNM", 2001, 300);
  editor = OpenExpEditor(f.Xdb, f.ExpID, "Rotation test");
  ASSERT_TRUE(editor);
  Click(editor->cmdValidateExp, Qt::LeftButton);
  FrmStatus* status = StatusForm();
  ASSERT_NE(status, nullptr);
  const std::vector<std::string> events = Lines(status->ListEvents);
  const auto at = std::find(events.begin(), events.end(),
                            "Validating rotation component No. 2: Cover");
  ASSERT_NE(at, events.end());
  ASSERT_NE(at + 1, events.end());
  EXPECT_EQ(*(at + 1),
            "From 17-OCT-2001 on, only the run can tell which management rows the seasons "
            "reach: rotation component 'Cover' starts a season then, and it is harvested when "
            "its crop matures. The run names each row it does not apply.");
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const std::string& l) { return Has({l}, "only the run can tell"); }),
            1);
}

// A value of the editor that the file refuses stops Run..., and the box
// says that the run did not start, and why. Behind the box the maximised
// editor reads its own caption again, not that of the search the checks
// made last.
TEST_F(MgtRowsTest, ARefusedValueSaysTheRunDidNotStart) {
  crop::test::RunFiles f("refusedtitle");
  AddIrrigatedMaize(f);
  editor = OpenExpEditor(f.Xdb, f.ExpID, "Rotation test");
  ASSERT_TRUE(editor);
  FrameOf(editor)->showMaximized();
  QLineEdit* title = editor->Text1[TitleBox];
  title->setFocus();
  KeyClick(title, Qt::Key_A, Qt::ControlModifier);
  KeyClicks(title, QString(300, 'x'));
  f.Ui.messages.clear();
  QString behindTheBox;
  f.Ui.onMessage = [&](const ui::ScriptedUi::Message&) { behindTheBox = main->windowTitle(); };
  Click(editor->cmdRun, Qt::LeftButton);
  f.Ui.onMessage = nullptr;
  Flush();
  EXPECT_EQ(behindTheBox.toStdString(), "Kelvo - [Experiment: Rotation test]");
  ASSERT_EQ(f.Ui.messages.size(), 1u);
  EXPECT_EQ(f.Ui.messages[0].text,
            "Title: the text of 300 characters is longer than the field's size of 255.\n\n"
            "The run did not start.");
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 0);
}

// A row dated after the component's harvest is named by its date, as the
// run names it: in the harvest's year with the season that does not reach
// it; in a later year, after the run's last day, with the run's end, which
// no season passes. The run applies none of them (the season the rotation
// starts at the harvest moves them a year on, past the run's end).
TEST_F(MgtRowsTest, ARowAfterTheHarvestIsNamedByItsDate) {
  crop::test::RunFiles f("mgtafterharvest");
  f.AddWeather(2001, 2002);
  f.AddExperiment(2001, 1, 1, 1);
  const double rc = 20260101120001.0;
  f.AddMaize(f.ExpID, rc);
  f.Exec(f.Xdb, "UPDATE [Rotation_Components] SET [IFerI] = 'R'");
  struct Case {
    int year, doy;
    double amount;  // [kg N/ha]
  };
  const Case cases[] = {{2001, 300, 11}, {2002, 100, 12}, {2002, 300, 13}};
  std::vector<std::string> named;
  for (const Case& c : cases) {
    f.Exec(f.Xdb,
           "INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [Year], [DOY], [IFType], [DFert],"
           " [ANFer], [FInP]) VALUES (?, ?, ?, ?, 'FE001', 5, ?, 100)",
           {db::Value(f.ExpID), db::Value(rc), db::Value(c.year), db::Value(c.doy),
            db::Value(c.amount)});
    // A row of the harvest's year lies outside the season; one of a later
    // year after the run's last day.
    const std::string row = std::to_string(named.size() + 1);
    const std::string date = " (" + std::to_string(c.year) + ", day " + std::to_string(c.doy) + ")";
    if (c.year == 2001)
      named.push_back("Row " + row + date + " in Mgt_Fertilizer_App, rotation component 'Maize' "
                      "is not reached in the component's season from 01-JAN-2001 to "
                      "17-OCT-2001; the run skips the row.");
    else
      named.push_back("Row " + row + date + " in Mgt_Fertilizer_App, rotation component 'Maize' "
                      "is not reached in the run, whose last day is 31-DEC-2001; the run skips "
                      "the row.");
  }
  editor = OpenExpEditor(f.Xdb, f.ExpID, "Rotation test");
  ASSERT_TRUE(editor);
  Click(editor->cmdValidateExp, Qt::LeftButton);
  FrmStatus* status = StatusForm();
  ASSERT_NE(status, nullptr);
  std::vector<std::string> management;
  for (const std::string& line : Lines(status->ListError))
    if (line.find(" in Mgt_") != std::string::npos) management.push_back(line);
  EXPECT_EQ(management, named);

  Click(editor->cmdRun, Qt::LeftButton);
  Flush();
  status = StatusForm();
  ASSERT_NE(status, nullptr);
  EXPECT_FALSE(Has(Lines(status->ListEvents), "kg N/ha")) << "a row past the harvest was applied";
}

// A run of 2001 that ends with its crop still in the field (planted in
// October, harvested on a date of 2002) does not reach the irrigation rows
// dated in 2002 nor its harvest row: Validate names each by its date, and
// the run tells the irrigation rows in one line, with their count and first
// and last dates, and the harvest row; the row of 2001 is applied.
TEST_F(MgtRowsTest, RowsDatedAfterTheRunsLastDayAreToldOnBothSides) {
  crop::test::RunFiles f("mgtafterend");
  f.AddWeather(2001, 2002);
  f.AddExperiment(2001, 1, 1, 1);
  const db::Value id(f.ExpID), rc(20260101120001.0);
  AddComponent(f, rc.AsReal(), 1, "Wheat", "RRNNNR", 2001, 280, 2002, 180);
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt])"
         " VALUES (?1, ?2, 2001, 300, 'IR001', 20), (?1, ?2, 2002, 10, 'IR001', 21),"
         " (?1, ?2, 2002, 20, 'IR001', 22), (?1, ?2, 2002, 40, 'IR001', 23)",
         {id, rc});
  editor = OpenExpEditor(f.Xdb, f.ExpID, "Rotation test");
  ASSERT_TRUE(editor);

  std::vector<std::string> named;
  for (const auto& [row, doy] : {std::pair{2, 10}, {3, 20}, {4, 40}})
    named.push_back("Row " + std::to_string(row) + " (2002, day " + std::to_string(doy) +
                    ") in Mgt_Irrigation_App, rotation component 'Wheat' is not reached in the "
                    "run, whose last day is 31-DEC-2001; the run skips the row.");
  named.push_back("Row 1 (2002, day 180) in Mgt_Harvest_App, rotation component 'Wheat' is not "
                  "reached in the run, whose last day is 31-DEC-2001; the run skips the row.");
  EXPECT_EQ(ValidateRowFindings(), named);

  std::vector<std::string> events;
  EXPECT_EQ(RunRowsNotApplied(events),
            (std::vector<std::string>{
                "Irrigation rows of rotation component 'Wheat', 3 from day 10 of 2002 (row 2) to "
                "day 40 of 2002 (row 4): not reached in the run, whose last day is 31-DEC-2001, "
                "rows not applied [ReportRowsNotApplied]",
                "Harvest row 1 of rotation component 'Wheat': day 180 of 2002 not reached in the "
                "run, whose last day is 31-DEC-2001, row not applied [ReportRowsNotApplied]"}));
  EXPECT_TRUE(Has(events, "27-OCT-2001:   Irrigated using "));
  EXPECT_FALSE(Has(events, "with  21 mm"));
}

// Validate names every row dated after the run's last day, which no season
// reaches whatever the year shifts, also where from some day on only the
// run can tell which rows the seasons reach (a wheat harvested when its crop
// matures): by its date, and, where its season's year shift moved it there
// (a maize of 2000 run in 2001), saying so. The run tells the same rows,
// both sides hear them as not applied, and the rows only the run can tell
// of stay the run's.
TEST_F(MgtRowsTest, RowsAfterTheRunsLastDayAreNamedByTheirDateWhateverComesBefore) {
  struct Case {
    const char* name;
    const char* codes;
    int plantYear, plantDoy, harvestYear, harvestDoy;
    std::vector<std::array<int, 2>> irrigation;  // year, day of year
    bool onlyTheRunKnows;
    std::vector<std::string> validate, run;
  };
  const Case cases[] = {
      {"open",
       "RRNNNM",
       2001,
       280,
       0,
       0,
       {{2001, 300}, {2002, 10}, {2002, 20}},
       true,
       {"Row 2 (2002, day 10) in Mgt_Irrigation_App, rotation component 'Wheat' is not reached "
        "in the run, whose last day is 31-DEC-2001; the run skips the row.",
        "Row 3 (2002, day 20) in Mgt_Irrigation_App, rotation component 'Wheat' is not reached "
        "in the run, whose last day is 31-DEC-2001; the run skips the row."},
       {"Irrigation rows of rotation component 'Wheat', 2 from day 10 of 2002 (row 2) to day 20 "
        "of 2002 (row 3): not reached in the run, whose last day is 31-DEC-2001, rows not "
        "applied [ReportRowsNotApplied]"}},
      {"moved",
       "RRNNNR",
       2000,
       120,
       2000,
       290,
       {{2000, 150}, {2001, 50}},
       false,
       {"Row 2 (2001, day 50) in Mgt_Irrigation_App, rotation component 'Wheat', moved to 2002 "
        "by the year shift, is not reached in the run, whose last day is 31-DEC-2001; the run "
        "skips the row."},
       {"Irrigation row 2 of rotation component 'Wheat': day 50 of 2001, moved to 2002 by the "
        "year shift, not reached in the run, whose last day is 31-DEC-2001, row not applied "
        "[ReportRowsNotApplied]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    crop::test::RunFiles f(std::string("mgtafterend_") + c.name);
    f.AddWeather(2001, 2002);
    f.AddExperiment(2001, 1, 1, 1);
    const double rc = 20260101120001.0;
    AddComponent(f, rc, 1, "Wheat", c.codes, c.plantYear, c.plantDoy, c.harvestYear,
                 c.harvestDoy);
    for (const auto& [year, doy] : c.irrigation)
      f.Exec(f.Xdb,
             "INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt])"
             " VALUES (?, ?, ?, ?, 'IR001', 20)",
             {db::Value(f.ExpID), db::Value(rc), db::Value(year), db::Value(doy)});
    std::set<std::pair<std::int64_t, data::RowFate>> validated, run;
    auto* hearing = &validated;
    data::SetRowToldListener([&](const data::RowTold& told) {
      if (told.Table == "Mgt_Irrigation_App" && told.Fate != data::RowFate::Applied)
        hearing->insert({told.Rows.front(), told.Fate});
    });
    editor = OpenExpEditor(f.Xdb, f.ExpID, "Rotation test");
    ASSERT_TRUE(editor);
    EXPECT_EQ(ValidateRowFindings(), c.validate);
    EXPECT_EQ(Has(Lines(StatusForm()->ListEvents), "only the run can tell"), c.onlyTheRunKnows);
    hearing = &run;
    std::vector<std::string> events;
    EXPECT_EQ(RunRowsNotApplied(events), c.run);
    data::SetRowToldListener(nullptr);
    // What the run tells of a row, Validate told first.
    for (const auto& told : run) EXPECT_EQ(validated.count(told), 1u) << told.first;
    EXPECT_EQ(run.size(), c.validate.size());
    editor->close();
    Flush();
  }
}

// A run of 2001 whose wheat is harvested in 2002 never starts the maize
// after it: Validate names the maize's rows, dated inside the run, as lying
// before its season, and the run tells the same rows in the same words.
TEST_F(MgtRowsTest, RowsOfAComponentTheRunNeverStartsAreNamedByValidateFirst) {
  crop::test::RunFiles f("mgtneverstarted");
  f.AddWeather(2001, 2002);
  f.AddExperiment(2001, 1, 1, 1);
  AddComponent(f, 20260101120001.0, 1, "Wheat", "RNNNNR", 2001, 280, 2002, 180);
  const double maize = 20260101120002.0;
  AddComponent(f, maize, 2, "Maize", "RRNNNM", 2001, 120);
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt])"
         " VALUES (?, ?, 2001, 150, 'IR001', 20)",
         {db::Value(f.ExpID), db::Value(maize)});
  editor = OpenExpEditor(f.Xdb, f.ExpID, "Rotation test");
  ASSERT_TRUE(editor);
  const std::string before = "the run, which ends on 31-DEC-2001 before the component's season";
  EXPECT_EQ(ValidateRowFindings(),
            (std::vector<std::string>{
                "Row 1 (2002, day 180) in Mgt_Harvest_App, rotation component 'Wheat' is not "
                "reached in the run, whose last day is 31-DEC-2001; the run skips the row.",
                "Row 1 (2001, day 120) in Mgt_Planting, rotation component 'Maize' is not reached "
                "in " + before + "; the run skips the row.",
                "Row 1 (2001, day 150) in Mgt_Irrigation_App, rotation component 'Maize' is not "
                "reached in " + before + "; the run skips the row."}));
  std::vector<std::string> events;
  const std::vector<std::string> told = RunRowsNotApplied(events);
  for (const char* row : {"Planting row 1 of rotation component 'Maize': day 120 of 2001",
                          "Irrigation row 1 of rotation component 'Maize': day 150 of 2001"})
    EXPECT_TRUE(Has(told, std::string(row) + " not reached in the run, which ended on "
                          "31-DEC-2001 before the component's season, row not applied"))
        << row;
  EXPECT_FALSE(Has(events, "Started component Maize"));
}

// A component the rotation starts again gets its rows anew: the wheat's
// tillage rows of June 2001 are applied in its first season; the year shift
// of its second season (from the maize's harvest on 21 June 2002) moves them
// before that season's start, so the second wheat gets no tillage. Validate
// names each row for that season, and the run tells them in one line, each
// naming the season that applied them.
TEST_F(MgtRowsTest, ASeasonOfARestartedComponentThatMissesItsRowsIsToldForThatSeason) {
  crop::test::RunFiles f("mgtrestart");
  f.AddWeather(2001, 2002);
  f.AddExperiment(2001, 1, 2, 1);
  const db::Value id(f.ExpID), wheat(20260101120001.0);
  AddComponent(f, wheat.AsReal(), 1, "Wheat", "RNNNRR", 2001, 187, 2001, 333);
  AddComponent(f, 20260101120002.0, 2, "Maize", "RNNNNR", 2001, 349, 2002, 172);
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Tillage_App] ([ExpID], [RcID], [Year], [DOY], [TImpl], [TDep])"
         " VALUES (?1, ?2, 2001, 159, 'TI001', 20), (?1, ?2, 2001, 161, 'TI004', 20),"
         " (?1, ?2, 2001, 171, 'TI005', 15)",
         {id, wheat});
  editor = OpenExpEditor(f.Xdb, f.ExpID, "Rotation test");
  ASSERT_TRUE(editor);

  const std::string second = "season from 21-JUN-2002 to 29-NOV-2002";
  const std::string first = "season from 01-JAN-2001 to 29-NOV-2001";
  std::vector<std::string> named;
  for (const auto& [row, doy] : {std::pair{1, 159}, {2, 161}, {3, 171}})
    named.push_back("Row " + std::to_string(row) + " (2001, day " + std::to_string(doy) +
                    ") in Mgt_Tillage_App, rotation component 'Wheat', moved to 2002 by the year "
                    "shift, is not reached in the component's " + second +
                    "; the run does not apply it there, only in the component's " + first + ".");
  EXPECT_EQ(ValidateRowFindings(), named);

  std::vector<std::string> events;
  EXPECT_EQ(RunRowsNotApplied(events),
            std::vector<std::string>{
                "Tillage rows of rotation component 'Wheat', 3 from day 159 of 2001 (row 1) to "
                "day 171 of 2001 (row 3), moved to 2002 by the year shift: not reached in its " +
                second + ", rows not applied in that season; its " + first +
                " applied them [ReportRowsNotApplied]"});
  EXPECT_TRUE(Has(events, "08-JUN-2001:   Tilled: "));
  EXPECT_TRUE(Has(events, "21-JUN-2002: Started component Wheat"));
  EXPECT_TRUE(Has(events, "06-JUL-2002:   Planted "));
  EXPECT_FALSE(Has(events, "-2002:   Tilled: "));
}

// A yearly planting on day 366 plants only in a leap year: a season that
// runs past the end of a common year without planting is told for that
// season, by Validate and by the run: where no season plants (a run of
// 2003), and where the season of 2003 and 2004 planted on 31 December 2004
// and the next, of 2005, plants nothing.
TEST_F(MgtRowsTest, AYearlyPlantingOnDay366IsToldForASeasonWhoseYearLacksIt) {
  struct Case {
    int years;
    std::string validate, run;
  };
  const std::string common = " not reached in the component's ";
  const Case cases[] = {
      {1,
       "season from 01-JAN-2003 to 31-DEC-2003 (2003 has no such day); the run skips the row.",
       "Planting row 1 of rotation component 'Wheat': day 366 not reached in its season from "
       "01-JAN-2003 to 31-DEC-2003 (2003 has no such day), row not applied "
       "[ReportRowsNotApplied]"},
      {3,
       "season from 01-MAR-2005 to 31-DEC-2005 (2005 has no such day); the run does not apply "
       "it there, only in the component's season from 01-JAN-2003 to 01-MAR-2005.",
       "Planting row 1 of rotation component 'Wheat': day 366 not reached in its season from "
       "01-MAR-2005 to 31-DEC-2005 (2005 has no such day), row not applied in that season; its "
       "season from 01-JAN-2003 to 01-MAR-2005 applied it [ReportRowsNotApplied]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.years);
    crop::test::RunFiles f("mgtyearly366_" + std::to_string(c.years));
    f.AddWeather(2003, 2002 + c.years);
    f.AddExperiment(2003, 1, c.years, 1);
    AddComponent(f, 20260101120001.0, 1, "Wheat", "YNNNND", 0, 366, 0, 60);
    editor = OpenExpEditor(f.Xdb, f.ExpID, "Rotation test");
    ASSERT_TRUE(editor);
    EXPECT_EQ(ValidateRowFindings(),
              std::vector<std::string>{
                  "Row 1 (day 366) in Mgt_Planting, rotation component 'Wheat' is" + common +
                  c.validate});
    std::vector<std::string> events;
    EXPECT_EQ(RunRowsNotApplied(events), std::vector<std::string>{c.run});
    EXPECT_EQ(Has(events, "31-DEC-2004:   Planted "), c.years == 3);
    editor->close();
    Flush();
  }
}

// A crop model the run does not take (a bean of model X after a maize) ends
// the run when it plants by the row: Validate names the row, its code and
// that end first, and both sides are heard with that fate on the same row.
TEST_F(MgtRowsTest, ACropModelTheRunDoesNotTakeIsNamedAsTheRunsEnd) {
  crop::test::RunFiles f("mgtcropmodel");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  f.AddMaize(f.ExpID, 20260101120001.0);
  AddComponent(f, 20260101120002.0, 2, "Bean", "RNNNNR", 2001, 300, 2001, 350);
  f.Exec(f.Xdb, "UPDATE [Mgt_Planting] SET [CropMod] = 'X' WHERE [RcID] = 20260101120002");
  using Rows = std::vector<std::pair<std::string, std::int64_t>>;  // table, dbnum
  Rows validated, run;
  Rows* hearing = &validated;
  data::SetRowToldListener([&](const data::RowTold& told) {
    if (told.Fate == data::RowFate::EndsRun) hearing->emplace_back(told.Table, told.Rows.front());
  });
  editor = OpenExpEditor(f.Xdb, f.ExpID, "Rotation test");
  ASSERT_TRUE(editor);
  const std::vector<std::string> named = ValidateRowFindings();
  EXPECT_TRUE(Has(named, "Value for 'CropMod' (X) is not a crop model (S simple, C complex) in "
                         "Mgt_Planting, rotation component 'Bean', row 1 (2001, day 300); the "
                         "run ends with a fatal error."));
  hearing = &run;
  std::vector<std::string> events;
  RunRowsNotApplied(events);
  data::SetRowToldListener(nullptr);
  EXPECT_TRUE(Has(Lines(StatusForm()->ListError),
                  "* FATAL ERROR: Crop model not specified for rotation component 'Bean'."));
  EXPECT_TRUE(Has(events, "27-OCT-2001:   Planted "));
  db::Connection c(f.Xdb, db::Connection::Mode::ReadOnly);
  const std::pair<std::string, std::int64_t> bean{
      "Mgt_Planting",
      c.QueryValue("SELECT [dbnum] FROM [Mgt_Planting] WHERE [CropMod] = 'X'").AsInteger()};
  EXPECT_EQ(validated, Rows{bean});
  EXPECT_EQ(run, Rows{bean});
}

// A harvest dated on day 366 goes by the year each season's shift moves it
// to, and Validate says what the run does: a taro harvested on 31 December
// 1992 is started again that day, its shift moving the harvest into 1993,
// which has no such day (both name the row for that season); a maize row of
// day 366 of 1991, which the shift of its one season moves into 1992, is
// harvested on 31 December 1992 and named by neither for its day 366.
TEST_F(MgtRowsTest, AHarvestOnDay366GoesByTheYearTheShiftMovesItTo) {
  const struct {
    int storedYear, plantDoy, startDoy;
    bool cover;  // a second component, which the run starts at the harvest
    const char* validate;
    const char* run;
  } cases[] = {
      {1992, 177, 167, false,
       "Row 1 (1992, day 366) in Mgt_Harvest_App, rotation component 'Crop' lies outside its "
       "year in the component's season from 31-DEC-1992 (whose year shift moved the date to "
       "1993, a year without that day); the run skips the row there.",
       "Harvest row 1: day 366 of 1992, in 1993 by the component's year shift, outside that year "
       "(DOY), row not applied [BuildEventList]"},
      {1991, 100, 1, true, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.storedYear);
    crop::test::RunFiles f("mgtharvest366_" + std::to_string(c.storedYear));
    f.AddWeather(1992, 1993);
    f.AddExperiment(1992, c.startDoy, 1, 1);
    AddComponent(f, 20260101120001.0, 1, "Crop", "RNNNNR", c.storedYear, c.plantDoy,
                 c.storedYear, 366);
    if (c.cover) AddComponent(f, 20260101120002.0, 2, "Cover", "RNNNNR", 1993, 10, 1993, 200);
    editor = OpenExpEditor(f.Xdb, f.ExpID, "Rotation test");
    ASSERT_TRUE(editor);
    std::vector<std::string> validated;
    for (const std::string& line : ValidateRowFindings())
      if (line.find("Mgt_Harvest_App") != std::string::npos &&
          line.find("day 366)") != std::string::npos)
        validated.push_back(line);
    EXPECT_EQ(validated, *c.validate ? std::vector<std::string>{c.validate}
                                     : std::vector<std::string>{});
    std::vector<std::string> events;
    RunRowsNotApplied(events);
    std::vector<std::string> told;
    for (const std::string& line : Lines(StatusForm()->ListError))
      if (line.rfind("Harvest row", 0) == 0 && line.find("day 366") != std::string::npos)
        told.push_back(line);
    EXPECT_EQ(told, *c.run ? std::vector<std::string>{c.run} : std::vector<std::string>{});
    EXPECT_TRUE(Has(events, "31-DEC-1992:   Harvested Maize"));
    editor->close();
    Flush();
  }
}

}  // namespace
}  // namespace kelvo::test
