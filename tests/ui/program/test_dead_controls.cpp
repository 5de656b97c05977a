// Every top-level window and dialog of the program, opened as a user opens
// them with the windows connected as main() connects them: none shows a push
// button or menu action that is wired to nothing.
#include <gtest/gtest.h>

#include <QMdiSubWindow>

#include <filesystem>

#include "../DeadControls.h"
#include "../ShellFixture.h"
#include "foundation/RunLog.h"
#include "platform/db/Connection.h"
#include "ui/experiment/InstallExpEditor.h"
#include "ui/experiment/frmExp.h"
#include "ui/results/frmResults.h"
#include "ui/refdata/InstallRefData.h"
#include "ui/shell/InstallExpList.h"
#include "ui/shell/StartUp.h"
#include "ui/shell/frmAbout.h"
#include "ui/shell/frmDocView.h"
#include "ui/shell/frmListExp.h"
#include "ui/shell/frmOpenFile.h"
#include "ui/shell/frmPackage.h"
#include "ui/shell/frmSelectFiles.h"
#include "ui/shell/frmSetup.h"
#include "ui/results/frmStats.h"
#include "ui/results/frmTimeChart.h"
#include "ui/soilcrop/frmBuildSoil.h"
#include "ui/soilcrop/frmCrops.h"
#include "ui/soilcrop/frmSoils.h"
#include "ui/status/FrmStatus.h"
#include "ui/weather/frmWeather.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

class ProgramWindows : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    for (const char* name : {"Kelvo.Ddb", "Kelvo.Udb"})
      fs::copy_file(std::string(KELVO_SCHEMA_DIR) + "/" + name, prog + "/" + name);
    for (const char* name : {"KELVO.rtf", "ModelDoc.Rtf"})
      fs::copy_file(std::string(KELVO_PROGRAM_DIR) + "/" + name, prog + "/" + name);
    // As main() does, before start-up.
    InstallExperimentList();
    InstallExperimentEditor();
    InstallResultsWindow();
    InstallSoilEditor();
    InstallCropEditor();
    InstallWeatherEditor();
    InstallReferenceEditors();
    main.reset(kelvo::Main());
    ASSERT_NE(main, nullptr);
    main->resize(1000, 750);
  }
  void TearDown() override {
    main.reset();
    Flush();
    ExpHooks() = {};
    ExpListHooks() = {};
    ShellTest::TearDown();
  }

  // A data file of the kind, made from its template, opened as the open-file
  // window opens it; the window that shows it.
  template <class Window>
  Window* OpenNew(const std::string& name) {
    const std::string path = dir / name;
    fs::copy_file(prog + "/Template" + name.substr(name.size() - 4), path);
    WindowCaller caller(main.get());
    bool ok = false;
    OpenDataFile(&caller, path, ok);
    EXPECT_TRUE(ok) << (ui.messages.empty() ? "" : ui.messages.back().text);
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
      if (auto* w = qobject_cast<Window*>(sub->widget())) return w;
    return nullptr;
  }
  template <class Window>
  Window* Child() {
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
      if (auto* w = qobject_cast<Window*>(sub->widget())) return w;
    return nullptr;
  }
};

TEST_F(ProgramWindows, EveryVisibleButtonAndMenuActionIsWired) {
  // Each window is looked at as soon as it is open: opening one may close
  // another (the soil builder takes over the soil editor's file).
  auto check = [](const std::string& name, QWidget* window) {
    SCOPED_TRACE(name);
    ASSERT_NE(window, nullptr);
    std::string dead;
    for (const std::string& d : UnconnectedControls(window)) dead += d + "; ";
    EXPECT_EQ(dead, "");
  };
  check("main window", main.get());
  check("open-file window", main->OpenFileWindow());
  check("setup window", main->SetupWindow());

  // An experiment file: its list, an experiment's editor, packaging, results.
  auto* list = OpenNew<frmListExp>("trial.Xdb");
  ASSERT_NE(list, nullptr);
  check("experiment list", list);
  {
    db::Connection c(list->lblXdbFile());
    c.Execute("INSERT INTO [Experiments] ([ExpID], [Title]) VALUES (20010101000000, 'Maize')");
  }
  frmExp* editor = OpenExpEditor(list->lblXdbFile(), 20010101000000, "Maize");
  ASSERT_NE(editor, nullptr);
  check("experiment editor", editor);
  check("packaging window", frmPackage::LoadAndShow());
  main->mnuUtilResults_Click();
  check("results window", Child<frmResults>());
  auto active = [this] {
    Flush();
    QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
    return sub ? sub->widget() : nullptr;
  };
  list->cmdMsdData->click();
  check("measured-data window", active());
  main->mnuUtilDataDict->trigger();
  check("data-dictionary window", active());
  main->mnuUtilManPar->trigger();
  check("management-parameter window", active());
  main->mnuUtilCropPar->trigger();
  check("crop parameters", active());

  check("statistics window", frmStats::Open({{"LAI"}, [](const std::string&) {
                                               return std::vector<double>{1, 2};
                                             }, ""}));

  // Soil, crop and weather files, the soil builder the soil editor opens and
  // the time chart the weather editor feeds.
  auto* soils = OpenNew<frmSoils>("soils.Sdb");
  ASSERT_NE(soils, nullptr);
  check("soil editor", soils);
  check("crop editor", OpenNew<frmCrops>("crops.Cdb"));
  check("weather editor", OpenNew<frmWeather>("weather.Wdb"));
  check("time chart", frmTimeChart::Open());
  soils->cmdExpert_Soil_Builder->click();
  Flush();
  check("soil builder", Child<frmBuildSoil>());

  // Help, documentation, the run status window and the dialogs.
  main->mnuHelpKELVO->trigger();
  check("help viewer", Child<frmDocView>());
  main->mnuHelpModelDoc->trigger();
  check("model documentation", main->FindChild("Kelvo Model Documentation")->widget());
  StatusWindow().Show();
  check("run status window", StatusForm());
  frmAbout about(main.get());
  about.cmdOK->setVisible(true);  // as Help > About shows it
  check("about box", &about);
  frmSelectFiles picker(main.get());
  check("file picker", &picker);

  check("main window with every window open", main.get());
}

// The buttons and menu entries that open another part's window find it:
// none answers that its window is missing from this version.
TEST_F(ProgramWindows, EveryWindowAButtonOpensIsThere) {
  auto* list = OpenNew<frmListExp>("trial.Xdb");
  ASSERT_NE(list, nullptr);
  {
    db::Connection c(list->lblXdbFile());
    c.Execute("INSERT INTO [Experiments] ([ExpID], [Title]) VALUES (20010101000000, 'Maize')");
  }
  list->lblXdbFile_Change();
  frmExp* editor = OpenExpEditor(list->lblXdbFile(), 20010101000000, "Maize");
  ASSERT_NE(editor, nullptr);
  ui.messages.clear();
  std::vector<std::string> opened;
  auto press = [&](const std::string& name, auto&& action) {
    const auto before = main->mdiArea()->subWindowList().size();
    action();
    Flush();
    for (const std::string& text : MessageTexts())
      EXPECT_EQ(text.find("in this version"), std::string::npos) << name << ": " << text;
    ui.messages.clear();
    QMdiSubWindow* active = main->mdiArea()->activeSubWindow();
    EXPECT_TRUE(active && active->isVisible()) << name;
    EXPECT_GE(main->mdiArea()->subWindowList().size(), before) << name;
    if (active) opened.push_back(active->windowTitle().toStdString());
  };
  for (QAction* action : main->MnuUtil->actions())
    press(action->text().toStdString(), [action] { action->trigger(); });
  press("list's Measured data...", [list] { list->cmdMsdData->click(); });
  press("editor's measured data", [editor] { editor->cmdMsddata->click(); });
  EXPECT_EQ(opened.size(), main->MnuUtil->actions().size() + 2);
}

}  // namespace
}  // namespace kelvo::test
