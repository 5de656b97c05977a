// Runs in the main window with the windows connected as the program
// connects them: a run of an experiment whose results window is open closes
// the stale window, and "View results..." shows the new results; the list's
// Run of several experiments keeps the results of one its editor refuses and
// one run log of them all.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "harness/crop/RunFixture.h"
#include "model/crop/RunExperiment.h"
#include "ui/common/MainFrame.h"
#include "ui/ShellFixture.h"
#include "ui/results/frmResults.h"
#include "ui/experiment/frmExp.h"
#include "ui/shell/PackageExp.h"
#include "ui/shell/frmListExp.h"
#include "ui/status/FrmStatus.h"
#include "ui/wiring/InstallWindows.h"

namespace kelvo::test {
namespace {

// The files of a folder this program holds open, as the system sees them.
std::vector<std::string> OpenFilesIn(const std::string& folder) {
  std::vector<std::string> open;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink(fd.path(), ec);
    if (!ec && target.string().rfind(folder + "/", 0) == 0) open.push_back(target.string());
  }
  std::sort(open.begin(), open.end());
  return open;
}

// One maize experiment of the fixture's files, harvested on day 290.
void AddMaize(crop::test::RunFiles& f, double id, const char* title) {
  const db::Value rc(id - f.ExpID + 1000.0);
  f.Exec(f.Xdb, "UPDATE [Experiments] SET [Title] = ? WHERE [ExpID] = ?",
         {db::Value(title), db::Value(id)});
  f.Exec(f.Xdb,
         "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
         " [IHarI]) VALUES (?, ?, 1, 'Maize', 'R', 'R')",
         {db::Value(id), rc});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [CropMod], [SpeciesID], [Year], [DOY],"
         " [PPop], [RowSpc], [SDepth]) VALUES (?, ?, 'S', 'MZ', 2001, 120, 8, 75, 5)",
         {db::Value(id), rc});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Harvest_App] ([ExpID], [RcID], [Year], [DOY], [HBPc], [HKnDnPc])"
         " VALUES (?, ?, 2001, 290, 50, 50)",
         {db::Value(id), rc});
}

class RerunTest : public ShellTest {
 protected:
  // The main window with the run status, results and editor windows
  // connected as the program connects them, over the program folder's
  // dictionary and settings files.
  void OpenMainWithRunWindows() {
    for (const char* name : {"Kelvo.Ddb", "Kelvo.Udb"})
      std::filesystem::copy_file(std::string(KELVO_SCHEMA_DIR) + "/" + name, prog + "/" + name);
    InstallRunStatusWindow();
    Main();
    InstallResultsWindow();
    InstallExperimentEditor();
  }
};

TEST_F(RerunTest, ARerunClosesTheExperimentsOpenResultsWindow) {
  OpenMainWithRunWindows();
  crop::test::RunFiles f("rerun");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  f.Exec(f.Xdb,
         "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
         " [IHarI]) VALUES (?, 1, 1, 'Fallow', 'N', 'R')",
         {db::Value(f.ExpID)});
  auto viewResults = [this]() -> frmResults* {
    FrmStatus* status = StatusForm();
    EXPECT_NE(status, nullptr);
    if (!status) return nullptr;
    status->cmdViewResults->click();
    Flush();
    QMdiSubWindow* sub = main->FindChild("Results: Rotation test");
    return sub ? qobject_cast<frmResults*>(sub->widget()) : nullptr;
  };

  f.Run();
  QPointer<frmResults> first = viewResults();
  ASSERT_TRUE(first) << (f.Ui.messages.empty() ? "" : f.Ui.messages.back().text);

  f.Exec(f.Xdb, "UPDATE [Experiments] SET [Frop] = 7");
  f.Run();
  Flush();
  EXPECT_FALSE(first) << "the run closed the window of the old results";
  EXPECT_EQ(main->FindChild("Results: Rotation test"), nullptr);
  QPointer<frmResults> second = viewResults();
  ASSERT_TRUE(second);
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 53);

  crop::SetUnloadResultsWindowHandler(nullptr);
  StatusHooks().openResults = nullptr;
}

// Three experiments of one file, run from the list with its Run button: the
// editor of the second finds its soil nowhere and refuses it, which keeps
// its old results; the first and the third run again, and the status window
// shows the lines of both runs, in the window and in the log it saves.
TEST_F(RerunTest, RunOfSeveralKeepsTheResultsOfARefusedOneAndOneLog) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  crop::test::RunFiles f("listrun");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 7);
  const double ids[] = {f.ExpID, f.ExpID + 1, f.ExpID + 2};
  const char* titles[] = {"First", "Second", "Third"};
  for (int k = 0; k < 3; ++k) {
    const db::Value id(ids[k]), rc(1000.0 + k);
    if (k > 0)
      f.Exec(f.Xdb,
             "INSERT INTO [Experiments] ([ExpID], [Title], [NYrs], [SYear], [SDOY], [Frop],"
             " [SoilID], [StationID], [ISwWat], [ISwNit], [ISwPho]) SELECT ?, ?, [NYrs], [SYear],"
             " [SDOY], [Frop], [SoilID], [StationID], [ISwWat], [ISwNit], [ISwPho]"
             " FROM [Experiments] WHERE [ExpID] = ?",
             {id, db::Value(titles[k]), db::Value(ids[0])});
    f.Exec(f.Xdb, "UPDATE [Experiments] SET [Title] = ? WHERE [ExpID] = ?",
           {db::Value(titles[k]), id});
    f.Exec(f.Xdb,
           "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
           " [IHarI]) VALUES (?, ?, 1, 'Maize', 'R', 'R')",
           {id, rc});
    f.Exec(f.Xdb,
           "INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [CropMod], [SpeciesID], [Year], [DOY],"
           " [PPop], [RowSpc], [SDepth]) VALUES (?, ?, 'S', 'MZ', 2001, 120, 8, 75, 5)",
           {id, rc});
    f.Exec(f.Xdb,
           "INSERT INTO [Mgt_Harvest_App] ([ExpID], [RcID], [Year], [DOY], [HBPc], [HKnDnPc])"
           " VALUES (?, ?, 2001, 290, 50, 50)",
           {id, rc});
    db::Connection conn(f.Xdb);
    db::Recordset row(conn, "SELECT * FROM [Experiments] WHERE [ExpID] = ?", {id});
    crop::RunExperiment(row, f.Xdb, f.Wdb, f.Sdb, f.Cdb, f.Rdb, ids[k]);
  }
  auto days = [&](double id) {
    return f.Count("SELECT COUNT(*) FROM [Results] WHERE [ExpID] = " +
                   std::to_string(static_cast<long long>(id)));
  };
  auto rowsOf = [&](double id) {
    std::string text;
    db::Connection conn(f.Rdb, db::Connection::Mode::ReadOnly);
    db::Recordset rs(conn, "SELECT * FROM [Results_Layer] WHERE [ExpID] = ? ORDER BY [dbnum]",
                     {db::Value(id)});
    for (; !rs.Eof(); rs.MoveNext())
      for (int c = 1; c < rs.FieldCount(); ++c) text += rs.GetValue(c).ToText() + "|";
    return text;
  };
  ASSERT_EQ(days(ids[1]), 53);
  const std::string second = rowsOf(ids[1]);
  // A new output interval for them all, and no soil for the second.
  f.Exec(f.Xdb, "UPDATE [Experiments] SET [Frop] = 5");
  f.Exec(f.Xdb, "UPDATE [Experiments] SET [SoilID] = 'NOSOIL' WHERE [ExpID] = ?",
         {db::Value(ids[1])});

  bool ok = false;
  WindowCaller caller(main.get());
  OpenDataFile(&caller, f.Xdb, ok);
  ASSERT_TRUE(ok);
  frmListExp* list = nullptr;
  for (frmListExp* w : frmListExp::OpenWindows())
    if (w->lblXdbFile() == f.Xdb) list = w;
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->ListExp->count(), 3);
  QListWidget* rows = list->ListExp;
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(0)).center());
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    rows->visualItemRect(rows->item(2)).center());
  ASSERT_EQ(rows->selectedItems().size(), 3);
  f.Ui.messages.clear();
  f.Ui.answers = {ui::Answer::Yes};
  QTest::mouseClick(list->cmdRun, Qt::LeftButton);
  Flush();

  std::string messages;
  for (const auto& m : f.Ui.messages) messages += m.text + "\n";
  EXPECT_NE(messages.find("You have selected to run 3 experiments."), std::string::npos) << messages;
  EXPECT_NE(messages.find("The specified soil id 'NOSOIL' was not found."), std::string::npos)
      << messages;
  EXPECT_EQ(days(ids[0]), 73);
  EXPECT_EQ(days(ids[1]), 53);
  EXPECT_TRUE(rowsOf(ids[1]) == second) << "the refused experiment's rows changed";
  EXPECT_EQ(days(ids[2]), 73);

  FrmStatus* status = StatusForm();
  ASSERT_NE(status, nullptr);
  std::vector<std::string> shown;
  for (int i = 0; i < status->ListEvents->count(); ++i)
    shown.push_back(status->ListEvents->item(i)->text().toStdString());
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "Experiment: First"), 1);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "Experiment: Third"), 1);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "Experiment: Second"), 0);
  const std::string saved = f.Folder + "/log.txt";
  f.Ui.saveFiles.push_back(saved);
  QTest::mouseClick(status->cmdSaveAs, Qt::LeftButton);
  std::ifstream in(saved, std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(log.find("Experiment: First"), std::string::npos);
  EXPECT_NE(log.find("Experiment: Third"), std::string::npos);
  // The batch over, the files its runs read are closed.
  const std::vector<std::string> open = OpenFilesIn(f.Folder);
  for (const std::string& file : {f.Sdb, f.Wdb, f.Cdb})
    EXPECT_EQ(std::count(open.begin(), open.end(), file), 0) << file;

  crop::SetUnloadResultsWindowHandler(nullptr);
  StatusHooks().openResults = nullptr;
  ExpListHooks() = {};
}

// A package made and its experiment run from its editor: neither the
// packaging nor the run leaves a file of the package open once it is done
// (only the experiment file the editor shows), so another program may
// convert the crop, soil or weather file, and no replaced file lives on
// behind this program.
TEST_F(RerunTest, PackagingAndARunOfThePackageLeaveItsFilesClosed) {
  OpenMainWithRunWindows();
  crop::test::RunFiles f("packagerun");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 7);
  AddMaize(f, f.ExpID, "Packaged");
  PackageRequest request;
  request.entries = {{"Packaged", "20260101120000", f.Xdb}};
  request.folder = f.Folder + "/out";
  request.base = "Pkg";
  std::filesystem::create_directories(request.folder);
  const PackageResult packaged = PackageExperiments(nullptr, request);
  ASSERT_TRUE(packaged.ok) << packaged.message;
  EXPECT_EQ(OpenFilesIn(request.folder), std::vector<std::string>{});

  QPointer<frmExp> editor = OpenExpEditor(request.folder + "/Pkg.Xdb", f.ExpID, "Packaged");
  ASSERT_NE(editor, nullptr);
  f.Ui.messages.clear();
  QTest::mouseClick(editor->cmdRun, Qt::LeftButton);
  Flush();
  ASSERT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 0);  // the source's results untouched
  {
    db::Connection results(request.folder + "/Pkg.Rdb", db::Connection::Mode::ReadOnly);
    EXPECT_EQ(results.QueryValue("SELECT COUNT(*) FROM [Results]").ToNumber(), 53)
        << (f.Ui.messages.empty() ? "" : f.Ui.messages.back().text);
  }
  std::vector<std::string> held;
  for (const std::string& file : OpenFilesIn(request.folder))
    if (file.rfind(request.folder + "/Pkg.Xdb", 0) != 0) held.push_back(file);
  EXPECT_EQ(held, std::vector<std::string>{});

  editor->close();
  delete editor.data();
  Flush();
  crop::SetUnloadResultsWindowHandler(nullptr);
  StatusHooks().openResults = nullptr;
}

}  // namespace
}  // namespace kelvo::test
