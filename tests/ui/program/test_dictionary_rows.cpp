// The shipped data dictionary describes every column the windows show: a
// first import into the soil and weather editors, with the data help shown,
// neither writes the dictionary nor tells the user about it.
#include <gtest/gtest.h>

#include <QMdiSubWindow>

#include <filesystem>

#include "support/PersonInput.h"
#include "support/ShellFixture.h"
#include "platform/db/Connection.h"
#include "ui/experiment/ExpLogic.h"
#include "ui/experiment/frmExp.h"
#include "ui/shell/frmSetup.h"
#include "ui/soilcrop/frmSoils.h"
#include "ui/weather/frmWeather.h"
#include "ui/wiring/InstallWindows.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

// Both tests work on template copies: they turn the data help on, install the editors, count the
// dictionary's rows, and only then open a data file and move through its grids. Two checks close
// each test: no message may mention the data dictionary, and the row count must be unchanged.
// Answers to dialogs are queued before the click that asks for them.
const fs::path kDssat = fs::path(KELVO_SHARED_DATA_DIR) / "dssat";

class DictionaryRows : public ShellTest {
 protected:
  // Initialised before SetUp runs, so prog must already be set when the base class is constructed.
  std::string ddb = prog + "/Kelvo.Ddb";
  void SetUp() override {
    ShellTest::SetUp();
    fs::copy_file(std::string(KELVO_SCHEMA_DIR) + "/Kelvo.Ddb", ddb);
  }
  // Opens a fresh read-only connection for each count, so counting cannot itself add a row.
  long long DictionaryRowCount() {
    db::Connection conn(ddb, db::Connection::Mode::ReadOnly);
    return conn.QueryValue("SELECT COUNT(*) FROM [Data_Dictionary]").AsInteger();
  }
  // Opens a data file through the shell, as the open-file window does.
  QWidget* OpenFile(const std::string& path) {
    WindowCaller caller(main.get());
    bool ok = false;
    OpenDataFile(&caller, path, ok);
    // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
    // a pointer.
    EXPECT_TRUE(ok) << (ui.messages.empty() ? "" : ui.messages.back().text);
    QMdiSubWindow* sub = main->FindChild(DataFileCaption(DataFileKindOf(path), path));
    return sub ? sub->widget() : nullptr;
  }
};

TEST_F(DictionaryRows, FirstImportsWithDataHelpShownWriteNoDictionaryRow) {
  if (!fs::exists(kDssat / "soil" / "WA.SOL") || !fs::exists(kDssat / "weather"))
    GTEST_SKIP() << "no DSSAT data";
  Main();
  main->SetupWindow()->ChkShowHelp->setChecked(true);
  InstallSoilEditor();
  InstallWeatherEditor();
  const long long before = DictionaryRowCount();

  const std::string sdb = dir / "soils.Sdb";
  fs::copy_file(prog + "/Template.Sdb", sdb);
  auto* soils = qobject_cast<frmSoils*>(OpenFile(sdb));
  ASSERT_NE(soils, nullptr);
  ui.openFiles.push_back((kDssat / "soil" / "WA.SOL").string());
  ui.answers.push_back(ui::Answer::Yes);
  Click(soils->cmdImport);
  // Without imported rows the dictionary checks below would pass without proving anything, so the
  // test stops here.
  ASSERT_GT(soils->Dc_SBase->Recordset().RecordCount(), 0) << MessageTexts().back();
  soils->Dg_SLayers->setFocus();
  soils->Dg_SBase->setFocus();

  const std::string wdb = dir / "weather.Wdb";
  fs::copy_file(prog + "/Template.Wdb", wdb);
  auto* weather = qobject_cast<frmWeather*>(OpenFile(wdb));
  ASSERT_NE(weather, nullptr);
  std::string wth;
  // Directory order is unspecified, so any .WTH file may be picked; nothing below depends on
  // which.
  for (const auto& e : fs::directory_iterator(kDssat / "weather"))
    if (e.path().extension() == ".WTH" && wth.empty()) wth = e.path().string();
  // The hook outlives this test, so wth is captured by value and the hook is cleared after the
  // click.
  frmWeather::PickImportFiles() = [wth](frmWeather*) { return std::vector<std::string>{wth}; };
  ui.answers = {ui::Answer::Yes};
  ui.inputs = {"ABCD"};
  Click(weather->cmdImport);
  frmWeather::PickImportFiles() = nullptr;
  // Lets events still queued by the import run before messages and rows are checked.
  QApplication::processEvents();

  for (const std::string& text : MessageTexts())
    EXPECT_EQ(text.find("Data dictionary"), std::string::npos) << text;
  EXPECT_EQ(DictionaryRowCount(), before);
}

// Every grid of the experiment editor, with the data help shown: moving
// into each grid and across its columns finds every field in the dictionary,
// and the file's row number is neither listed nor added.
TEST_F(DictionaryRows, ExperimentEditorGridsFindEveryFieldAndHideTheRowNumber) {
  Main();
  main->SetupWindow()->ChkShowHelp->setChecked(true);
  InstallExperimentEditor();
  const std::string xdb = dir / "trial.Xdb";
  fs::copy_file(prog + "/Template.Xdb", xdb);
  {
    db::Connection c(xdb);
    c.Execute("INSERT INTO [Experiments] ([ExpID], [Title]) VALUES (1, 'Trial')");
    c.Execute("INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum]) VALUES (1, 2, 1)");
    // One row per component table, under the same ExpID 1 and RcID 2 as the rotation component;
    // the walk below skips grids without rows.
    for (const char* table : kComponentTables)
      c.Execute(std::string("INSERT INTO [") + table + "] ([ExpID], [RcID]) VALUES (1, 2)");
  }
  const long long before = DictionaryRowCount();
  frmExp* editor = OpenExpEditor(xdb, 1, "Trial");
  ASSERT_NE(editor, nullptr);
  // Set before the walk, which passes over hidden columns.
  editor->chkShowID->setChecked(true);
  for (qt::DataGrid* grid : editor->findChildren<qt::DataGrid*>()) {
    SCOPED_TRACE(grid->Tag().toStdString());
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
      // With five columns and the first hidden, cells (0,1) to (0,4) are visited; without rows,
      // index(0, c) would be invalid.
      if (grid->isColumnHidden(c) || grid->model()->rowCount() == 0) continue;
      grid->setCurrentIndex(grid->model()->index(0, c));
    }
    // MatchFixedString ignores case, so "DbNum" would be found too.
    EXPECT_TRUE(editor->PicHelp->ListField->findItems("dbnum", Qt::MatchFixedString).isEmpty());
  }
  for (const std::string& text : MessageTexts())
    EXPECT_EQ(text.find("Data dictionary"), std::string::npos) << text;
  EXPECT_EQ(DictionaryRowCount(), before);
  // The hooks are shared state, so they are emptied for the tests that follow.
  ExpHooks() = {};
}

}  // namespace
}  // namespace kelvo::test
