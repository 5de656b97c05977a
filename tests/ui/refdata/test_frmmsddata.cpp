// The measured-data window driven through its buttons, list, combo, grid and
// notes on the offscreen platform: opened from the experiment list, a
// variable typed in and charted by the results window, the rules for
// variable names, the deletes, the notes, and the import of the public maize
// time-series file after its experiment file.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItem>

#include <algorithm>
#include <filesystem>

#include "RefDataFixture.h"
#include "foundation/Calendar.h"
#include "foundation/Util.h"
#include "import/xfile/ImportXFile.h"
#include "platform/qt/ChartControl.h"
#include "platform/qt/TreeView.h"
#include "support/DeadControls.h"
#include "support/PersonInput.h"
#include "ui/refdata/frmMsdData.h"
#include "ui/results/frmResults.h"
#include "ui/wiring/InstallWindows.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

const fs::path kDssat = fs::path(KELVO_FIXTURES_DIR) / "dssat";

constexpr double kExpA = 20010101000001.0;
constexpr double kExpB = 20010101000002.0;

class MsdDataTest : public RefDataTest {
 protected:
  std::string xdb;

  void SetUp() override {
    RefDataTest::SetUp();
    xdb = NewXdb("trial.Xdb");
    Exec(xdb, "INSERT INTO [Experiments] ([ExpID], [Title]) VALUES (?, 'Trial A'), (?, 'Trial B')",
         {kExpA, kExpB});
  }
  void TearDown() override {
    for (frmResults* w : std::vector<frmResults*>(frmResults::OpenWindows())) delete w;
    RefDataTest::TearDown();
  }

  void AddValue(double exp, const std::string& name, int doy, double value) {
    Exec(xdb, "INSERT INTO [Measured_Data] ([ExpID], [FieldName], [Date], [Value]) VALUES (?, ?, ?, ?)",
         {exp, name, DateSerial(2001, 1, doy), value});
  }
  frmMsdData* Open(double exp) {
    return qobject_cast<frmMsdData*>(OpenMeasuredDataWindowFor(xdb, Str(exp), true));
  }
  static std::vector<std::string> Fields(frmMsdData* w) {
    std::vector<std::string> names;
    for (int i = 0; i < w->ListFields->count(); ++i)
      names.push_back(w->ListFields->item(i)->text().toStdString());
    return names;
  }
  static std::string Shown(frmMsdData* w) {
    QListWidgetItem* item = w->ListFields->currentItem();
    return item ? item->text().toStdString() : "<none>";
  }
  static void Choose(frmMsdData* w, const std::string& name) {
    for (int i = 0; i < w->ListFields->count(); ++i)
      if (w->ListFields->item(i)->text().toStdString() == name) {
        QRect r = w->ListFields->visualItemRect(w->ListFields->item(i));
        Click(w->ListFields->viewport(), Qt::LeftButton, {}, r.center());
        return;
      }
    FAIL() << "no field " << name;
  }
  // The public maize experiment file imported into the experiment file xdbFile,
  // one experiment per treatment; whether the import was committed.
  static bool ImportMaizeInto(const std::string& xdbFile) {
    db::Connection conn(xdbFile);
    xfile::TimestampIds ids(conn);
    xfile::ImportOptions options;
    options.newId = [&ids](double& id) { return ids(id); };
    return xfile::ImportXFile(conn, (kDssat / "UFGA8201.MZX").string(), options).committed;
  }
  // The experiment file opened through the data-file operations: the
  // experiment list window, the only one; nullptr when it did not open.
  frmListExp* OpenList(const std::string& xdbFile) {
    WindowCaller caller(main.get());
    bool ok = false;
    OpenDataFile(&caller, xdbFile, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(frmListExp::OpenWindows().size(), 1u);
    return ok && frmListExp::OpenWindows().size() == 1u ? frmListExp::OpenWindows().front()
                                                        : nullptr;
  }
  long long Rows(double exp, const std::string& name, bool exactCase = false) {
    return Count(xdb,
                 std::string("SELECT COUNT(*) FROM [Measured_Data] WHERE [ExpID] = ? AND "
                             "[FieldName] = ?") +
                     (exactCase ? " COLLATE BINARY" : ""),
                 {exp, name});
  }
};

// A variable added with three dated values through the window's buttons and
// grid is drawn by the results window beside the simulated leaf area index.
TEST_F(MsdDataTest, TypedVariableIsChartedBesideTheSimulatedSeries) {
  const std::string rdb = dir / "trial.Rdb";
  for (int d = 1; d <= 10; ++d)
    Exec(rdb,
         "INSERT INTO [Results] ([ExpID], [RcID], [Year], [DOY], [Date], [LAI]) VALUES (?, 1, "
         "2001, ?, ?, ?)",
         {kExpA, d, DateSerial(2001, 1, d), d * 0.3});

  // No data yet: the question's default (Yes) asks for the first name.
  ui.inputs = {"LAI"};
  frmMsdData* w = Open(kExpA);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{
                                "No measured data exists for the selected experiment, do you want "
                                "to add data now?"});
  EXPECT_EQ(Fields(w), std::vector<std::string>{"LAI"});
  ASSERT_TRUE(w->Dg_Msd->isVisible());
  EXPECT_EQ(w->lblGridCaption->text(), "LAI");
  ASSERT_EQ(w->Dg_Msd->model()->rowCount(), 1);
  for (const char* hidden : {"dbnum", "ExpID", "FieldName"})
    EXPECT_TRUE(w->Dg_Msd->isColumnHidden(Column(w->Dg_Msd, hidden))) << hidden;

  TypeInto(w->Dg_Msd, 0, "Date", "01/03/2001");
  TypeInto(w->Dg_Msd, 0, "Value", "0.5");
  for (auto [date, value] : {std::pair{"01/06/2001", "1.25"}, std::pair{"01/09/2001", "2"}}) {
    Click(w->cmdAddRec);
    ASSERT_EQ(Cell(w->Dg_Msd, 0, "Date"), "") << "the new row sorts first";
    TypeInto(w->Dg_Msd, 0, "Date", date);
    TypeInto(w->Dg_Msd, 0, "Value", value);
  }
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
  EXPECT_EQ(Rows(kExpA, "LAI"), 3);
  EXPECT_DOUBLE_EQ(Query(xdb, "SELECT [Value] FROM [Measured_Data] WHERE [Date] = ?",
                         {DateSerial(2001, 1, 6)}).AsReal(),
                   1.25);

  bool shown = false;
  OpenResults(rdb, xdb, kExpA, "Trial A", shown);
  ASSERT_TRUE(shown);
  ASSERT_EQ(frmResults::OpenWindows().size(), 1u);
  frmResults* r = frmResults::OpenWindows().front();
  ASSERT_EQ(r->ListMsd->count(), 1);
  EXPECT_EQ(r->ListMsd->item(0)->text(), "LAI");
  QTreeWidgetItem* lai = r->trvinfo->NodeByKey("LAI");
  ASSERT_NE(lai, nullptr);
  r->ToggleTreeNode(lai);
  r->ListMsd->item(0)->setCheckState(Qt::Checked);
  Click(r->cmdBuildChart);
  qt::ChartControl* c = r->Chart1;
  int measured = -1;
  for (int s = 1; s <= c->ColumnCount(); ++s)
    if (c->Series(s).legend == "LAI (Measured)") measured = s;
  ASSERT_GT(measured, 0) << "no measured series";
  EXPECT_TRUE(c->Series(measured).showMarkers);
  // The chart's X is the date (as a decimal year), the series' values the typed ones.
  const int y = c->ChartType() == 16 ? measured + 1 : measured;
  std::vector<double> values;
  for (int row = 1; row <= c->RowCount(); ++row)
    if (auto v = c->Value(row, y)) values.push_back(*v);
  EXPECT_EQ(values, (std::vector<double>{0.5, 1.25, 2}));
  EXPECT_TRUE(c->Series(1).legend.contains("LAI")) << "the simulated series";
}

// The experiment list's "Measured data..." opens one window per file and
// shows the list's experiment in it.
TEST_F(MsdDataTest, ExperimentListOpensOneWindowOnItsExperiment) {
  InstallExperimentList();
  AddValue(kExpA, "CWAD", 10, 100);
  AddValue(kExpB, "LAI", 10, 1);
  frmListExp* list = OpenList(xdb);
  ASSERT_NE(list, nullptr);
  list->ListExp->setCurrentRow(1);
  Click(list->cmdMsdData);
  QMdiSubWindow* sub = main->FindChild("Measured data: " + xdb);
  ASSERT_NE(sub, nullptr);
  auto* w = qobject_cast<frmMsdData*>(sub->widget());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->CboExp->currentText(), "Trial B");
  EXPECT_EQ(Fields(w), std::vector<std::string>{"LAI"});

  list->ListExp->setCurrentRow(0);
  Click(list->cmdMsdData);
  int windows = 0;
  for (QMdiSubWindow* s : main->mdiArea()->subWindowList())
    windows += s->windowTitle() == QString::fromStdString("Measured data: " + xdb);
  EXPECT_EQ(windows, 1);
  EXPECT_EQ(w->CboExp->currentText(), "Trial A");
  EXPECT_EQ(Fields(w), std::vector<std::string>{"CWAD"});
  EXPECT_EQ(UnconnectedControls(w), std::vector<std::string>{});

  // The editor's button leaves an open window on its experiment.
  EXPECT_NE(OpenMeasuredDataWindowFor(xdb, Str(kExpB), false), nullptr);
  EXPECT_EQ(w->CboExp->currentText(), "Trial A");
}

TEST_F(MsdDataTest, VariableNamesAreUniqueWithoutRegardToCase) {
  AddValue(kExpA, "LAI", 10, 1);
  AddValue(kExpA, "LAI", 20, 2);
  AddValue(kExpA, "CWAD", 10, 100);
  AddValue(kExpB, "LAI", 10, 3);
  frmMsdData* w = Open(kExpA);
  EXPECT_EQ(Fields(w), (std::vector<std::string>{"CWAD", "LAI"}));
  EXPECT_EQ(Shown(w), "CWAD");
  EXPECT_EQ(w->Dg_Msd->model()->rowCount(), 1);
  EXPECT_TRUE(w->cmdRenameField->isEnabled());

  // Adding: a name in another case is refused, so is one too long.
  ui.inputs = {"lai", std::string(51, 'x'), "SWAD"};
  Click(w->cmdAddField);
  EXPECT_EQ(TakeMessages(),
            (std::vector<std::string>{
                "A field already exists with the specified name, please specify a unique field name.",
                "The specified name can have a maximum of 50 characters, please respecify."}));
  EXPECT_EQ(Fields(w), (std::vector<std::string>{"CWAD", "LAI", "SWAD"}));
  EXPECT_EQ(Shown(w), "SWAD");
  EXPECT_EQ(w->Dg_Msd->model()->rowCount(), 1) << "one row with empty date and value";
  EXPECT_EQ(Rows(kExpA, "SWAD"), 1);

  // Renaming: to another variable's name is refused, a change of case is not.
  Choose(w, "LAI");
  EXPECT_EQ(w->Dg_Msd->model()->rowCount(), 2);
  ui.inputs = {"cwad", "Lai"};
  Click(w->cmdRenameField);
  EXPECT_EQ(TakeMessages(),
            std::vector<std::string>{"A field of the specified name already exists, please respecify."});
  EXPECT_EQ(Fields(w), (std::vector<std::string>{"CWAD", "Lai", "SWAD"}));
  EXPECT_EQ(Rows(kExpA, "Lai", true), 2);
  EXPECT_EQ(Rows(kExpB, "LAI", true), 1) << "only the shown experiment's rows are renamed";
  EXPECT_EQ(w->lblGridCaption->text(), "Lai");

  // A cancelled prompt changes nothing.
  ui.inputs = {std::nullopt};
  Click(w->cmdRenameField);
  EXPECT_EQ(Rows(kExpA, "Lai", true), 2);
}

// A name's length is counted in characters, as the file counts it: 50
// letters from outside the Basic Multilingual Plane (two UTF-16 units each)
// are taken, 51 are not.
TEST_F(MsdDataTest, NameLengthIsCountedInCharacters) {
  AddValue(kExpA, "LAI", 10, 1);
  frmMsdData* w = Open(kExpA);
  std::string wide;
  for (int i = 0; i < 50; ++i) wide += "\xF0\x9D\x91\xA5";  // U+1D465
  ui.inputs = {wide + "\xF0\x9D\x91\xA5", wide};
  Click(w->cmdAddField);
  EXPECT_EQ(TakeMessages(),
            std::vector<std::string>{
                "The specified name can have a maximum of 50 characters, please respecify."});
  EXPECT_EQ(Rows(kExpA, wide), 1);
}

TEST_F(MsdDataTest, DeletesAskFirstAndKeepOtherRows) {
  AddValue(kExpA, "LAI", 10, 1);
  AddValue(kExpA, "LAI", 20, 2);
  AddValue(kExpA, "CWAD", 10, 100);
  AddValue(kExpB, "LAI", 10, 3);
  frmMsdData* w = Open(kExpA);
  Choose(w, "LAI");

  // One row: No is the default of "Delete current record?", so Enter keeps
  // it; Yes deletes it.
  Click(w->cmdDeleteRecord);
  EXPECT_EQ(Rows(kExpA, "LAI"), 2);
  ui.answers = {ui::Answer::Yes};
  Click(w->cmdDeleteRecord);
  EXPECT_EQ(TakeMessages(),
            (std::vector<std::string>{"Delete current record?", "Delete current record?"}));
  EXPECT_EQ(Rows(kExpA, "LAI"), 1);

  // All rows: No is the default; Yes empties the variable, which stays listed.
  Click(w->cmdDeleteAll);
  EXPECT_EQ(Rows(kExpA, "LAI"), 1);
  ui.answers = {ui::Answer::Yes};
  Click(w->cmdDeleteAll);
  EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"Delete all records for the selected field?",
                                                      "Delete all records for the selected field?"}));
  EXPECT_EQ(Rows(kExpA, "LAI"), 0);
  EXPECT_EQ(Fields(w), (std::vector<std::string>{"CWAD", "LAI"}));
  EXPECT_EQ(w->Dg_Msd->model()->rowCount(), 0);
  // Deleting the emptied variable does nothing: it has no rows.
  Click(w->cmdDeleteField);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{});

  Choose(w, "CWAD");
  ui.answers = {ui::Answer::Yes};
  Click(w->cmdDeleteField);
  EXPECT_EQ(TakeMessages(),
            std::vector<std::string>{"Delete field 'CWAD' and all associated data?"});
  EXPECT_EQ(Rows(kExpA, "CWAD"), 0);
  EXPECT_EQ(Fields(w), std::vector<std::string>{"LAI"});
  EXPECT_EQ(Rows(kExpB, "LAI"), 1);

  // With no variable chosen the commands say so or do nothing.
  Click(w->cmdRenameField);
  Click(w->cmdDeleteField);
  Click(w->cmdAddRec);
  EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"A field must be selected.",
                                                      "A field must be selected first.",
                                                      "A field must be selected."}));
}

// An experiment without data: the question declined leaves an empty list and
// a hidden grid, and the commands leave the rows shown before alone.
TEST_F(MsdDataTest, ExperimentWithoutDataAndNoExperimentAtAll) {
  AddValue(kExpA, "LAI", 10, 1);
  frmMsdData* w = Open(kExpA);
  EXPECT_EQ(Fields(w), std::vector<std::string>{"LAI"});
  EXPECT_EQ(Count(xdb, "SELECT COUNT(*) FROM [Measured_Data_Notes] WHERE [ExpID] = ?", {kExpA}), 1);

  ui.answers = {ui::Answer::No};
  w->CboExp->setFocus();
  KeyClick(w->CboExp, Qt::Key_Down);  // Trial B
  EXPECT_EQ(w->CboExp->currentText(), "Trial B");
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{
                                "No measured data exists for the selected experiment, do you want "
                                "to add data now?"});
  EXPECT_TRUE(Fields(w).empty());
  EXPECT_FALSE(w->Dg_Msd->isVisible());
  EXPECT_EQ(Count(xdb, "SELECT COUNT(*) FROM [Measured_Data_Notes] WHERE [ExpID] = ?", {kExpB}), 1);
  ui.answers = {ui::Answer::Yes, ui::Answer::Yes};
  Click(w->cmdDeleteAll);
  Click(w->cmdDeleteRecord);
  Click(w->cmdAddRec);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"A field must be added first."});
  EXPECT_EQ(Rows(kExpA, "LAI"), 1);

  // A window on the file with no experiment shown adds nothing.
  w->close();
  Flush();
  auto* bare = qobject_cast<frmMsdData*>(OpenMeasuredDataWindowFor(xdb, "", false));
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->CboExp->count(), 2);
  EXPECT_EQ(bare->CboExp->currentIndex(), -1);
  Click(bare->cmdAddField);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"An experiment must be selected first."});
}

TEST_F(MsdDataTest, NotesAreWrittenAsTheyAreTyped) {
  AddValue(kExpA, "LAI", 10, 1);
  frmMsdData* w = Open(kExpA);
  w->txtNotes->setFocus();
  KeyClicks(w->txtNotes, "Leaf area from 5 plants");
  EXPECT_EQ(Query(xdb, "SELECT [Notes] FROM [Measured_Data_Notes] WHERE [ExpID] = ?", {kExpA})
                .ToText(),
            "Leaf area from 5 plants");
  w->close();
  Flush();
  frmMsdData* again = Open(kExpA);
  EXPECT_EQ(again->txtNotes->toPlainText(), "Leaf area from 5 plants");
}

TEST_F(MsdDataTest, RefusedDatesAndValuesAreSaidAndNotWritten) {
  AddValue(kExpA, "LAI", 10, 1);
  frmMsdData* w = Open(kExpA);
  TypeInto(w->Dg_Msd, 0, "Value", "many");
  TypeInto(w->Dg_Msd, 0, "Date", "02/30/2001");
  QApplication::processEvents();
  std::vector<std::string> m = TakeMessages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_NE(m[0].find("'many' is not a number"), std::string::npos) << m[0];
  EXPECT_EQ(m[1], "'02/30/2001' is not a date: dates use the format mm/dd/yyyy.");
  EXPECT_DOUBLE_EQ(Query(xdb, "SELECT [Value] FROM [Measured_Data]").AsReal(), 1);
  EXPECT_DOUBLE_EQ(Query(xdb, "SELECT [Date] FROM [Measured_Data]").AsReal(), DateSerial(2001, 1, 10));
  EXPECT_EQ(Cell(w->Dg_Msd, 0, "Date"), "01/10/2001");
}

// The public maize experiment file imported first, then its time-series file
// through the window's Import button: each treatment's leaf area and grain
// values are found under the experiment made from that treatment.
TEST_F(MsdDataTest, ImportButtonReadsTheTimeSeriesFileOfTheImportedExperiments) {
  const std::string maize = NewXdb("maize.Xdb");
  ASSERT_TRUE(ImportMaizeInto(maize));
  std::vector<double> exps;
  {
    db::Connection conn(maize, db::Connection::Mode::ReadOnly);
    db::Recordset rs(conn, "SELECT [ExpID] FROM [Experiments] ORDER BY [dbnum]");
    for (; !rs.Eof(); rs.MoveNext()) exps.push_back(rs.GetValue(0).AsReal());
  }
  ASSERT_EQ(exps.size(), 6u);
  ui.answers = {ui::Answer::No};  // no data yet: none added now
  auto* w = qobject_cast<frmMsdData*>(OpenMeasuredDataWindowFor(maize, Str(exps[0]), true));
  TakeMessages();

  // A cancelled dialog imports nothing.
  ui.openFiles = {std::nullopt};
  Click(w->cmdImport);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{});

  ui.openFiles = {(kDssat / "UFGA8201.MZT").string()};
  Click(w->cmdImport);
  ASSERT_EQ(ui.fileDialogs.size(), 2u);
  EXPECT_EQ(ui.fileDialogs.back().filter, "DSSAT files (*.??T)|*.??T|All files (*.*)|*.*");
  std::vector<std::string> m = TakeMessages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].rfind("Measured data imported from 'UFGA8201.MZT': 1752 values", 0), 0u) << m[0];
  EXPECT_EQ(ui.messages.size(), 0u);
  for (double exp : exps) {
    EXPECT_EQ(Count(maize, "SELECT COUNT(*) FROM [Measured_Data] WHERE [ExpID] = ? AND [FieldName] = 'LAI'",
                    {exp}),
              13);
    EXPECT_EQ(Count(maize, "SELECT COUNT(*) FROM [Measured_Data] WHERE [ExpID] = ? AND [FieldName] = 'GWAD'",
                    {exp}),
              13);
  }
  // The window lists the shown experiment's new variables.
  std::vector<std::string> fields = Fields(w);
  EXPECT_NE(std::find(fields.begin(), fields.end(), "LAI"), fields.end());
  EXPECT_NE(std::find(fields.begin(), fields.end(), "GWAD"), fields.end());
  EXPECT_NE(std::find(fields.begin(), fields.end(), "SW( 1)"), fields.end());
  EXPECT_TRUE(w->Dg_Msd->isVisible());
}

// A results window opened before measured data are imported offers the
// imported fields once the user is back in it, and charts them; a field
// that reaches the file while the window stays in front is offered when
// the user builds a chart.
TEST_F(MsdDataTest, AResultsWindowOpenBeforeAnImportOffersTheImportedFields) {
  InstallExperimentList();
  InstallResultsWindow();
  const std::string maize = NewXdb("maize.Xdb");
  ASSERT_TRUE(ImportMaizeInto(maize));
  const double exp = Query(maize, "SELECT [ExpID] FROM [Experiments] ORDER BY [dbnum] LIMIT 1").AsReal();
  const std::string rdb = dir / "maize.Rdb";
  for (int doy = 60; doy <= 200; doy += 10)
    Exec(rdb,
         "INSERT INTO [Results] ([ExpID], [RcID], [Year], [DOY], [Date], [LAI]) VALUES (?, 1, "
         "1982, ?, ?, ?)",
         {exp, doy, DateSerial(1982, 1, doy), doy / 100.0});

  // The experiment's results from its list, then its measured-data window.
  frmListExp* list = OpenList(maize);
  ASSERT_NE(list, nullptr);
  list->ListExp->setCurrentRow(0);
  Click(list->cmdResults, Qt::LeftButton);
  ASSERT_EQ(frmResults::OpenWindows().size(), 1u);
  frmResults* r = frmResults::OpenWindows().front();
  EXPECT_EQ(r->ListMsd->count(), 0);
  ui.answers = {ui::Answer::No};  // no measured data yet: none typed now
  Click(list->cmdMsdData, Qt::LeftButton);
  QMdiSubWindow* sub = main->FindChild("Measured data: " + maize);
  ASSERT_NE(sub, nullptr);
  auto* w = qobject_cast<frmMsdData*>(sub->widget());
  ASSERT_NE(w, nullptr);
  TakeMessages();
  ui.openFiles = {(kDssat / "UFGA8201.MZT").string()};
  Click(w->cmdImport, Qt::LeftButton);
  std::vector<std::string> m = TakeMessages();
  ASSERT_EQ(m.size(), 1u);
  ASSERT_EQ(m[0].rfind("Measured data imported from 'UFGA8201.MZT'", 0), 0u) << m[0];
  ASSERT_EQ(main->mdiArea()->activeSubWindow(), sub);

  // Back in the results window: the simulated LAI ticked in the tree.
  QTreeWidgetItem* lai = r->trvinfo->NodeByKey("LAI");
  ASSERT_NE(lai, nullptr);
  r->trvinfo->scrollToItem(lai);
  Click(r->trvinfo->viewport(), Qt::LeftButton, {},
        r->trvinfo->visualItemRect(lai).center());
  Flush();
  ASSERT_NE(main->mdiArea()->activeSubWindow(), sub);
  EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), r);
  auto offered = [r] {
    std::vector<std::string> names;
    for (int i = 0; i < r->ListMsd->count(); ++i)
      names.push_back(r->ListMsd->item(i)->text().toStdString());
    return names;
  };
  std::vector<std::string> names = offered();
  for (const char* field : {"LAI", "GWAD"})
    EXPECT_NE(std::find(names.begin(), names.end(), field), names.end()) << field;
  EXPECT_EQ(r->ListMsdExpID, std::vector<std::string>(names.size(), IdText(exp)));
  EXPECT_EQ(r->ListMsdXdbFile, std::vector<std::string>(names.size(), maize));

  // The measured LAI ticked (a click on it, then Space) and charted.
  const auto at = std::find(names.begin(), names.end(), "LAI");
  ASSERT_NE(at, names.end());
  QListWidgetItem* measured = r->ListMsd->item(static_cast<int>(at - names.begin()));
  Click(r->ListMsd->viewport(), Qt::LeftButton, {},
        r->ListMsd->visualItemRect(measured).center());
  KeyClick(r->ListMsd, Qt::Key_Space);
  ASSERT_EQ(measured->checkState(), Qt::Checked);
  ui.messages.clear();
  Click(r->cmdBuildChart, Qt::LeftButton);
  Flush();
  qt::ChartControl* c = r->Chart1;
  bool drawn = false;
  for (int col = 1; col <= c->ColumnCount(); ++col)
    drawn = drawn || c->Series(col).legend == "LAI (Measured)";
  EXPECT_TRUE(drawn) << "no measured series";

  // A field that reaches the file while the window stays in front (another
  // program's import) is offered by Build Chart, after the others, which
  // keep their ticks.
  Exec(maize, "INSERT INTO [Measured_Data] ([ExpID], [FieldName], [Date], [Value]) VALUES (?, 'NEWF', ?, 1)",
       {exp, DateSerial(1982, 1, 100)});
  ASSERT_EQ(main->mdiArea()->activeSubWindow()->widget(), r);
  Click(r->cmdBuildChart, Qt::LeftButton);
  Flush();
  std::vector<std::string> again = offered();
  ASSERT_EQ(again.size(), names.size() + 1);
  EXPECT_EQ(again.back(), "NEWF");
  EXPECT_TRUE(std::equal(names.begin(), names.end(), again.begin()));
  EXPECT_EQ(measured->checkState(), Qt::Checked);
}

}  // namespace
}  // namespace kelvo::test
