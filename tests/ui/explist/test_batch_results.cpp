// What a run of several experiments from the experiment list shows at its
// end, and tells when a file leaves during it: its results in the results
// window the user has open, known by experiment file and id together; a
// weather file moved away named, with the experiments not run.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidgetItem>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "RerunFixture.h"
#include "foundation/DataFilesInt.h"
#include "harness/crop/RunFixture.h"
#include "platform/db/Connection.h"
#include "platform/qt/TreeView.h"
#include "support/PersonInput.h"
#include "ui/results/frmResults.h"
#include "ui/shell/frmListExp.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

// The texts of the window's experiment nodes, " ticked" after a ticked one.
std::vector<std::string> Nodes(frmResults* w) {
  QTreeWidgetItem* root = w->trvinfo->Node(1);
  std::vector<std::string> texts;
  for (int i = 0; i < root->childCount(); ++i)
    texts.push_back(root->child(i)->text(0).toStdString() +
                    (w->trvinfo->ImageOf(root->child(i)) == frmResults::kTicked ? " ticked" : ""));
  return texts;
}

class BatchResultsTest : public RerunTest {
 protected:
  // The list window of an experiment file, opened as the program opens it.
  frmListExp* ListOfFile(const std::string& xdb) {
    bool ok = false;
    WindowCaller caller(main.get());
    OpenDataFile(&caller, xdb, ok);
    EXPECT_TRUE(ok);
    for (frmListExp* w : frmListExp::OpenWindows())
      if (w->lblXdbFile() == xdb) return w;
    return nullptr;
  }
  // The user selects the rows first..last of the list and clicks Run, Yes;
  // the editors the batch opened are closed after.
  void RunRows(crop::test::RunFiles& f, frmListExp* list, int first, int last) {
    QListWidget* rows = list->ListExp;
    Select(list, first);
    Click(rows->viewport(), Qt::LeftButton, Qt::ShiftModifier,
          rows->visualItemRect(rows->item(last)).center());
    ASSERT_EQ(rows->selectedItems().size(), last - first + 1);
    f.Ui.answers = {ui::Answer::Yes};
    Click(list->cmdRun);
    Flush();
    for (QMdiSubWindow* s : main->mdiArea()->subWindowList())
      if (qobject_cast<frmExp*>(s->widget())) s->close();
    Flush();
  }
  // The user ticks the first field of the first module and builds the chart.
  static void ChartFirstField(frmResults* w) {
    QTreeWidgetItem* module = w->trvinfo->Node(2)->child(0);
    ASSERT_NE(module, nullptr);
    ASSERT_GT(module->childCount(), 0);
    w->trvinfo->expandItem(w->trvinfo->Node(2));
    w->trvinfo->expandItem(module);
    QTreeWidgetItem* field = module->child(0);
    w->trvinfo->scrollToItem(field);
    Click(w->trvinfo->viewport(), Qt::LeftButton, {}, w->trvinfo->visualItemRect(field).center());
    ASSERT_EQ(w->trvinfo->ImageOf(field), frmResults::kTicked);
    Click(w->cmdBuildChart);
    ASSERT_TRUE(w->ChartShown());
  }
};

// The same experiments run again: the runs do not close the window that
// shows the first of them (the user's, a field ticked and charted in it);
// the batch's end shows its new results there, charted again.
TEST_F(BatchResultsTest, ABatchRunAgainKeepsTheUsersResultsWindow) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  crop::test::RunFiles f("batchagain");
  const std::vector<double> ids = ThreeExperiments(f);
  frmListExp* list = ListOfFile(f.Xdb);
  ASSERT_NE(list, nullptr);
  RunRows(f, list, 0, 1);
  QMdiSubWindow* sub = main->FindChild("Results");
  ASSERT_NE(sub, nullptr);
  QPointer<frmResults> w = qobject_cast<frmResults*>(sub->widget());
  ASSERT_NE(w, nullptr);
  ChartFirstField(w);

  f.Exec(f.Xdb, "UPDATE [Experiments] SET [Frop] = 3");
  RunRows(f, list, 0, 1);
  ASSERT_TRUE(w) << "the user's results window was closed";
  EXPECT_EQ(main->FindChild("Results"), sub);
  EXPECT_EQ(frmResults::OpenWindows().size(), 1u);
  EXPECT_EQ(Nodes(w), (std::vector<std::string>{"1: First ticked", "2: Second"}));
  EXPECT_EQ(w->lblExpID, IdText(ids[0]));
  EXPECT_EQ(Days(f, ids[0]), 122);
  EXPECT_TRUE(w->ChartShown());
  EXPECT_EQ(w->ChartDataOf().rows, 122);
  EndRunWindows();
}

// A copy of an experiment file keeps its ids. After a batch in the original
// and then one in the copy (whose experiments write a day every 3 days, the
// original's every 7), the window the first batch opened lists the copy's
// experiments beside the original's, ticks the copy's first and charts it
// from the copy's results file: not the original's of the same id.
TEST_F(BatchResultsTest, ABatchInACopyOfAFileShowsTheCopysResults) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  crop::test::RunFiles f("batchinacopy");
  const std::vector<double> ids = ThreeExperiments(f);
  frmListExp* list = ListOfFile(f.Xdb);
  ASSERT_NE(list, nullptr);
  RunRows(f, list, 0, 1);
  QMdiSubWindow* sub = main->FindChild("Results");
  ASSERT_NE(sub, nullptr);
  QPointer<frmResults> w = qobject_cast<frmResults*>(sub->widget());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Nodes(w), (std::vector<std::string>{"1: First ticked", "2: Second"}));
  ChartFirstField(w);
  const int originalRows = w->ChartDataOf().rows;
  ASSERT_EQ(originalRows, 53);

  const std::string copyXdb = f.Folder + "/copy.Xdb", copyRdb = f.Folder + "/copy.Rdb";
  fs::copy_file(f.Xdb, copyXdb);
  fs::copy_file(f.Rdb, copyRdb);
  f.Exec(copyXdb, "UPDATE [Experiments] SET [Frop] = 3");
  frmListExp* copy = ListOfFile(copyXdb);
  ASSERT_NE(copy, nullptr);
  RunRows(f, copy, 0, 1);

  ASSERT_TRUE(w) << "the user's results window was closed";
  EXPECT_EQ(main->FindChild("Results"), sub);
  EXPECT_EQ(Nodes(w), (std::vector<std::string>{"1: First", "2: Second", "3: First ticked",
                                                "4: Second"}));
  EXPECT_EQ(w->lblExpID, IdText(ids[0]));
  EXPECT_TRUE(datafiles::SameFile(w->lblRdbFile, copyRdb)) << w->lblRdbFile;
  db::Connection rdb(copyRdb, db::Connection::Mode::ReadOnly);
  const double copyDays =
      rdb.QueryValue("SELECT COUNT(*) FROM [Results] WHERE [ExpID] = ?", {db::Value(ids[0])})
          .ToNumber()
          .value_or(0);
  EXPECT_EQ(copyDays, 122);
  EXPECT_TRUE(w->ChartShown());
  EXPECT_EQ(w->ChartDataOf().rows, static_cast<int>(copyDays));
  EndRunWindows();
}

// The user opened the results of an experiment that has none yet (the
// window says so and stays) and typed a time filter in it. A batch of two
// other experiments then shows its first in that window, with the filter,
// and opens no second one.
TEST_F(BatchResultsTest, ABatchShowsItsResultsInTheWindowTheUserOpened) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  crop::test::RunFiles f("batchinusers");
  const std::vector<double> ids = ThreeExperiments(f);
  frmListExp* list = ListOfFile(f.Xdb);
  ASSERT_NE(list, nullptr);
  Select(list, 2);
  f.Ui.messages.clear();
  Click(list->cmdResults);
  Flush();
  ASSERT_EQ(f.Ui.messages.size(), 1u);
  EXPECT_EQ(f.Ui.messages[0].text,
            "There are no results for the current experiment, you need to run the experiment "
            "first.");
  QMdiSubWindow* sub = main->FindChild("Results: Third");
  ASSERT_NE(sub, nullptr);
  QPointer<frmResults> w = qobject_cast<frmResults*>(sub->widget());
  ASSERT_NE(w, nullptr);
  KeyClicks(w->txtFromDate, "3/1/2001");
  KeyClicks(w->txtToDate, "9/30/2001");
  Click(w->cmdApplyFilter);
  ASSERT_EQ(frmResults::OpenWindows().size(), 1u);

  RunRows(f, list, 0, 1);
  ASSERT_TRUE(w) << "the user's results window was closed";
  EXPECT_EQ(frmResults::OpenWindows().size(), 1u) << "the batch opened a second window";
  EXPECT_EQ(main->FindChild("Results"), nullptr);
  EXPECT_EQ(Nodes(w), (std::vector<std::string>{"1: Third", "2: First ticked", "3: Second"}));
  EXPECT_EQ(w->lblExpID, IdText(ids[0]));
  EXPECT_EQ(w->windowTitle(), "Results: First");
  EXPECT_EQ(w->txtFromDate->text(), "3/1/2001");
  EXPECT_EQ(w->txtToDate->text(), "9/30/2001");
  EXPECT_GT(w->trvinfo->Node(2)->childCount(), 0) << "the experiment's fields were not loaded";
  EndRunWindows();
}


// The weather file of a batch's experiments moved away while the first of
// them runs: one box names the file that left and the experiments not run
// (not the station, which the file still holds where it went), and those
// keep what they had; the first one's results stand. The same when the
// experiments are checked again at their runs (a base row changed since
// the checks), which searched for the station anew.
TEST_F(BatchResultsTest, AWeatherFileMovedAwayIsNamedWithTheExperimentsNotRun) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  for (const bool checkedAgain : {false, true}) {
    SCOPED_TRACE(checkedAgain ? "checked again at their runs" : "run as checked");
    crop::test::RunFiles f(checkedAgain ? "weathermovedagain" : "weathermovedaway");
    const std::vector<double> ids = ThreeExperiments(f);
    frmListExp* list = ListWithAllSelected(f);
    ASSERT_NE(list, nullptr);
    const std::string away = f.Folder + "/away";
    fs::create_directories(away);
    bool moved = false;
    // Moved on a day of the first run, its weather read.
    f.Ui.onDoEvents = [&] {
      if (moved || StatusWindow().Caption().find("Running First") == std::string::npos) return;
      const std::vector<std::string>& events = StatusWindow().ListEvents();
      if (std::none_of(events.begin(), events.end(), [](const std::string& e) {
            return e.find(": Started component") != std::string::npos;
          }))
        return;
      fs::rename(f.Wdb, away + "/wth.Wdb");
      moved = true;
      // The editors of the two others, their base rows changed.
      if (checkedAgain)
        for (double id : {ids[1], ids[2]})
          if (auto* editor = qobject_cast<frmExp*>(ExpListHooks().findEditor(f.Xdb, IdText(id))))
            editor->ExpBaseModified = true;
    };
    f.Ui.messages.clear();
    f.Ui.answers = {ui::Answer::Yes};
    Click(list->cmdRun);
    Flush();
    f.Ui.onDoEvents = nullptr;
    ASSERT_TRUE(moved);
    std::vector<std::string> boxes;
    for (const auto& m : f.Ui.messages)
      if (m.buttons == ui::Buttons::OK) boxes.push_back(m.text);
    EXPECT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    const std::string box = boxes.empty() ? std::string() : boxes[0];
    EXPECT_NE(box.find("'" + f.Wdb + "'"), std::string::npos) << box;
    EXPECT_NE(box.find("weather file"), std::string::npos) << box;
    EXPECT_NE(box.find("\nSecond\nThird"), std::string::npos) << box;
    EXPECT_EQ(box.find("First"), std::string::npos) << box;
    EXPECT_EQ(box.find("weather station"), std::string::npos) << box;
    EXPECT_EQ(Days(f, ids[0]), 53);
    EXPECT_EQ(Days(f, ids[1]), 0);
    EXPECT_EQ(Days(f, ids[2]), 0);
    main->mdiArea()->closeAllSubWindows();
    CloseStatusWindow();
    Flush();
  }
  EndRunWindows();
}

}  // namespace
}  // namespace kelvo::test
