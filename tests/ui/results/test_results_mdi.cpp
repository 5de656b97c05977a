// Results windows inside the main window: View > Results makes one "Results"
// window, the transfer lists of the main window feed it, and the status
// window's "View results..." opens a child window for the experiment.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMdiSubWindow>

#include <algorithm>

#include "foundation/Calendar.h"
#include "platform/db/Connection.h"
#include "platform/qt/TreeView.h"
#include "support/ShellFixture.h"
#include "ui/results/frmResults.h"
#include "ui/wiring/InstallWindows.h"

namespace kelvo {
namespace {

class ResultsInMainWindow : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    namespace fs = std::filesystem;
    for (const char* name : {"Kelvo.Ddb", "Kelvo.Udb"})
      fs::copy_file(std::string(KELVO_SCHEMA_DIR) + "/" + name, prog + "/" + name);
    xdb = dir / "trial.Xdb";
    rdb = dir / "trial.Rdb";
    fs::copy_file(std::string(KELVO_SCHEMA_DIR) + "/Template.Xdb", xdb);
    fs::copy_file(std::string(KELVO_SCHEMA_DIR) + "/Template.Rdb", rdb);
    db::Connection c(rdb);
    for (double exp : {1.0, 2.0})
      for (int d = 1; d <= 3; ++d)
        c.Execute("INSERT INTO [Results] ([ExpID], [RcID], [Year], [DOY], [Date], [LAI]) VALUES "
                  "(?, 1, 2001, ?, ?, ?)",
                  {exp, d, DateSerial(2001, 1, d), d * 0.5});
    InstallResultsWindow();
  }
  void TearDown() override {
    StatusHooks().openResults = nullptr;
    ShellTest::TearDown();
  }
  std::string xdb, rdb;
};

TEST_F(ResultsInMainWindow, ViewResultsAndViewResultsOfARun) {
  frmMDI& m = Main();
  m.mnuUtilResults_Click();
  m.mnuUtilResults_Click();
  std::vector<std::string> captions = Captions();
  std::size_t before = captions.size();
  ASSERT_EQ(std::count(captions.begin(), captions.end(), "Results"), 1);
  auto* w = qobject_cast<frmResults*>(m.FindChild("Results")->widget());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->trvinfo->Node(1)->childCount(), 0);

  // The experiment list's transfer lists: the first experiment is loaded.
  m.lblXdbFile = xdb;
  m.ListExpID = {"1", "2"};
  m.ListExpTitle = {"One", "Two"};
  w->AddExpFromMDIList();
  EXPECT_EQ(w->ExpIdValue(), 1.0);
  EXPECT_EQ(w->trvinfo->Node(1)->childCount(), 2);
  EXPECT_EQ(w->cboX->currentText(), "Date");
  EXPECT_NE(w->trvinfo->NodeByKey("LAI"), nullptr);

  // "View results..." of the status window.
  bool shown = false;
  StatusHooks().openResults(rdb, xdb, 2.0, "Two", shown);
  EXPECT_TRUE(shown);
  ASSERT_EQ(Captions().size(), before + 1);
  EXPECT_EQ(Captions().back(), "Results: Two");
  EXPECT_TRUE(ui.messages.empty());
  UnloadResultsWindow(2.0, rdb);
  Flush();
  EXPECT_EQ(Captions().size(), before);
}

}  // namespace
}  // namespace kelvo
