// The whole program in a temporary program folder: every window connected as
// main() connects it, start-up run, and a walk that opens every top-level
// window and dialog the way a user opens it, handing each to a visitor as
// soon as it is open (opening one may close another: the soil builder takes
// over the soil editor's file).
#pragma once

#include <QMdiSubWindow>
#include <QMenu>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <string>

#include "support/PersonInput.h"
#include "support/ShellFixture.h"
#include "foundation/RunLog.h"
#include "platform/db/Connection.h"
#include "ui/common/ChartWindows.h"
#include "ui/experiment/frmExp.h"
#include "ui/results/frmResults.h"
#include "ui/results/frmStats.h"
#include "ui/results/frmTimeChart.h"
#include "ui/shell/StartUp.h"
#include "ui/shell/frmAbout.h"
#include "ui/shell/frmDocView.h"
#include "ui/shell/frmListExp.h"
#include "ui/shell/frmOpenFile.h"
#include "ui/shell/frmPackage.h"
#include "ui/shell/frmSelectFiles.h"
#include "ui/shell/frmSetup.h"
#include "ui/soilcrop/frmBuildSoil.h"
#include "ui/soilcrop/frmCrops.h"
#include "ui/soilcrop/frmSoils.h"
#include "ui/status/FrmStatus.h"
#include "ui/weather/frmWeather.h"
#include "ui/wiring/InstallWindows.h"

namespace kelvo::test {

class ProgramWindows : public ShellTest {
 protected:
  using Visit = std::function<void(const std::string& name, QWidget* window)>;

  void SetUp() override {
    namespace fs = std::filesystem;
    ShellTest::SetUp();
    for (const char* name : {"Kelvo.Ddb", "Kelvo.Udb"})
      fs::copy_file(std::string(KELVO_SCHEMA_DIR) + "/" + name, prog + "/" + name);
    for (const char* name : {"KELVO.rtf", "ModelDoc.Rtf"})
      fs::copy_file(std::string(KELVO_PROGRAM_DIR) + "/" + name, prog + "/" + name);
    // As main() does, before start-up.
    InstallWindows();
    main.reset(kelvo::Main());
    ASSERT_NE(main, nullptr);
  }
  void TearDown() override {
    main.reset();
    Flush();
    ExpHooks() = {};
    ExpListHooks() = {};
    ChartHooks() = {};
    frmWeather::PickImportFiles() = nullptr;
    ShellTest::TearDown();
  }

  // A data file of the kind, made from its template, opened as the open-file
  // window opens it; the window that shows it.
  template <class Window>
  Window* OpenNew(const std::string& name) {
    namespace fs = std::filesystem;
    const std::string path = dir / name;
    fs::copy_file(prog + "/Template" + name.substr(name.size() - 4), path);
    return OpenExisting<Window>(path);
  }
  // A data file opened as the open-file window opens it; the window that
  // shows it.
  template <class Window>
  Window* OpenExisting(const std::string& path) {
    WindowCaller caller(main.get());
    bool ok = false;
    OpenDataFile(&caller, path, ok);
    EXPECT_TRUE(ok) << (ui.messages.empty() ? "" : ui.messages.back().text);
    return Child<Window>();
  }
  template <class Window>
  Window* Child() {
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
      if (auto* w = qobject_cast<Window*>(sub->widget())) return w;
    return nullptr;
  }
  // The window of the active child frame, once the events have run.
  QWidget* Active() {
    Flush();
    QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
    return sub ? sub->widget() : nullptr;
  }
  // The entries of the Window menu as the user opens it.
  QStringList WindowMenu() {
    OpenMenu(main->mnuWindow);
    QStringList entries;
    for (QAction* a : main->mnuWindow->actions()) entries << a->text();
    LeaveMenu(main->mnuWindow);
    return entries;
  }

  // Opens every window of the program, one after the other, and visits each
  // as soon as it is open. The main window, the open-file and the setup
  // window come first, the main window with everything open last.
  // A new experiment file of the one experiment Maize (id 20010101000000),
  // its list showing it; nullptr when the list did not open.
  frmListExp* MaizeList(const std::string& name = "trial.Xdb") {
    auto* list = OpenNew<frmListExp>(name);
    if (!list) return nullptr;
    {
      db::Connection c(list->lblXdbFile());
      c.Execute("INSERT INTO [Experiments] ([ExpID], [Title]) VALUES (20010101000000, 'Maize')");
    }
    list->lblXdbFile_Change();
    return list;
  }

  // MaizeList's file with what a run of its experiment needs: its soil S1,
  // station W1 and crop MZ in files beside it, one rotation component of
  // maize. The station has no weather days: the run stops early on its
  // first day.
  frmListExp* RunnableMaizeList() {
    auto* list = MaizeList();
    if (!list) return nullptr;
    db::Connection x(list->lblXdbFile());
    x.Execute("UPDATE [Experiments] SET [SoilID] = 'S1', [StationID] = 'W1', [SYear] = 2001, "
              "[SDOY] = 1, [NYrs] = 1, [Frop] = 1");
    x.Execute("INSERT INTO [Rotation_Components] ([ExpID],[RcID],[OrderNum],[Title],[IPltI],"
              "[IIrrI],[IFerI],[IResI],[ITilI],[IHarI]) VALUES "
              "(20010101000000, 20010101000001, 1, 'Maize', 'R', 'N', 'N', 'N', 'N', 'M')");
    x.Execute("INSERT INTO [Mgt_Planting] ([ExpID],[RcID],[CropMod],[SpeciesID]) VALUES "
              "(20010101000000, 20010101000001, 'S', 'MZ')");
    const std::pair<const char*, const char*> files[] = {
        {"soils.Sdb", "[Soil_Base] ([SoilID]) VALUES ('S1')"},
        {"weather.Wdb", "[Stations] ([StationID]) VALUES ('W1')"},
        {"crops.Cdb", "[Simple_Crop] ([SpeciesID]) VALUES ('MZ')"}};
    for (const auto& [name, row] : files) {
      const std::string path = dir / name;
      std::filesystem::copy_file(prog + "/Template" + path.substr(path.size() - 4), path);
      db::Connection(path).Execute(std::string("INSERT INTO ") + row);
    }
    return list;
  }

  void OpenEveryWindow(const Visit& visit) {
    visit("main window", main.get());
    visit("open-file window", main->OpenFileWindow());
    visit("setup window", main->SetupWindow());

    // An experiment file: its list, an experiment's editor, packaging,
    // results, statistics and measured data.
    auto* list = MaizeList();
    visit("experiment list", list);
    if (!list) return;
    visit("experiment editor", OpenExpEditor(list->lblXdbFile(), 20010101000000, "Maize"));
    visit("packaging window", frmPackage::LoadAndShow());
    main->mnuUtilResults_Click();
    visit("results window", Child<frmResults>());
    visit("statistics window", frmStats::Open({{"LAI"}, [](const std::string&) {
                                                 return std::vector<double>{1, 2};
                                               }, ""}));
    Click(list->cmdMsdData);
    visit("measured-data window", Active());
    ChooseMenuEntry(main->mnuUtilDataDict);
    visit("data-dictionary window", Active());
    ChooseMenuEntry(main->mnuUtilManPar);
    visit("management-parameter window", Active());
    ChooseMenuEntry(main->mnuUtilCropPar);
    visit("crop parameters", Active());

    // Soil, crop and weather files, the soil builder the soil editor opens
    // and the time chart the weather editor feeds.
    auto* soils = OpenNew<frmSoils>("soils.Sdb");
    visit("soil editor", soils);
    visit("crop editor", OpenNew<frmCrops>("crops.Cdb"));
    visit("weather editor", OpenNew<frmWeather>("weather.Wdb"));
    visit("time chart", frmTimeChart::Open());
    if (soils) {
      Click(soils->cmdExpert_Soil_Builder);
      Flush();
      visit("soil builder", Child<frmBuildSoil>());
    }

    // Help, documentation, the run status window and the dialogs.
    ChooseMenuEntry(main->mnuHelpKELVO);
    visit("help viewer", Child<frmDocView>());
    ChooseMenuEntry(main->mnuHelpModelDoc);
    visit("model documentation", Active());
    StatusWindow().Show();
    Flush();
    visit("run status window", StatusForm());
    frmAbout about(main.get());
    about.cmdOK->setVisible(true);  // as Help > About shows it
    about.show();
    visit("about box", &about);
    about.close();
    frmSelectFiles picker(main.get());
    picker.show();
    visit("file picker", &picker);
    picker.close();

    visit("main window with every window open", main.get());
  }
};

}  // namespace kelvo::test
