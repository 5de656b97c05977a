// A run of an experiment whose results window is open, in the main window
// with the windows connected as the program connects them: the run closes
// the stale window, and "View results..." shows the new results.
#include <gtest/gtest.h>

#include <QPointer>

#include "harness/crop/RunFixture.h"
#include "model/crop/RunExperiment.h"
#include "ui/ShellFixture.h"
#include "ui/results/frmResults.h"
#include "ui/status/FrmStatus.h"
#include "ui/wiring/InstallWindows.h"

namespace kelvo::test {
namespace {

class RerunTest : public ShellTest {};

TEST_F(RerunTest, ARerunClosesTheExperimentsOpenResultsWindow) {
  for (const char* name : {"Kelvo.Ddb", "Kelvo.Udb"})
    std::filesystem::copy_file(std::string(KELVO_SCHEMA_DIR) + "/" + name, prog + "/" + name);
  InstallRunStatusWindow();
  Main();
  InstallResultsWindow();
  InstallExperimentEditor();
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

}  // namespace
}  // namespace kelvo::test
