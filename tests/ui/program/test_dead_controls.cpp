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
#include "ui/shell/InstallExpList.h"
#include "ui/shell/StartUp.h"
#include "ui/shell/frmAbout.h"
#include "ui/shell/frmDocView.h"
#include "ui/shell/frmListExp.h"
#include "ui/shell/frmOpenFile.h"
#include "ui/shell/frmPackage.h"
#include "ui/shell/frmSelectFiles.h"
#include "ui/shell/frmSetup.h"
#include "ui/soilcrop/frmBuildSoil.h"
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
    InstallWeatherEditor();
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
  std::vector<std::pair<std::string, QWidget*>> windows;
  windows.push_back({"main window", main.get()});
  windows.push_back({"open-file window", main->OpenFileWindow()});
  windows.push_back({"setup window", main->SetupWindow()});

  // An experiment file: its list, an experiment's editor, packaging, results.
  auto* list = OpenNew<frmListExp>("trial.Xdb");
  ASSERT_NE(list, nullptr);
  windows.push_back({"experiment list", list});
  {
    db::Connection c(list->lblXdbFile());
    c.Execute("INSERT INTO [Experiments] ([ExpID], [Title]) VALUES (20010101000000, 'Maize')");
  }
  frmExp* editor = OpenExpEditor(list->lblXdbFile(), 20010101000000, "Maize");
  ASSERT_NE(editor, nullptr);
  windows.push_back({"experiment editor", editor});
  windows.push_back({"packaging window", frmPackage::LoadAndShow()});
  main->mnuUtilResults_Click();
  windows.push_back({"results window", Child<frmResults>()});

  // Soil and weather files, and the soil builder the soil editor opens.
  auto* soils = OpenNew<frmSoils>("soils.Sdb");
  ASSERT_NE(soils, nullptr);
  windows.push_back({"soil editor", soils});
  auto* weather = OpenNew<frmWeather>("weather.Wdb");
  windows.push_back({"weather editor", weather});
  soils->cmdExpert_Soil_Builder->click();
  Flush();
  windows.push_back({"soil builder", Child<frmBuildSoil>()});

  // Help, documentation, the run status window and the dialogs.
  main->mnuHelpKELVO->trigger();
  windows.push_back({"help viewer", Child<frmDocView>()});
  StatusWindow().Show();
  windows.push_back({"run status window", StatusForm()});
  frmAbout about(main.get());
  about.cmdOK->setVisible(true);  // as Help > About shows it
  windows.push_back({"about box", &about});
  frmSelectFiles picker(main.get());
  windows.push_back({"file picker", &picker});

  for (const auto& [name, window] : windows) {
    SCOPED_TRACE(name);
    ASSERT_NE(window, nullptr);
    std::string dead;
    for (const std::string& d : UnconnectedControls(window)) dead += d + "; ";
    EXPECT_EQ(dead, "");
  }
}

}  // namespace
}  // namespace kelvo::test
