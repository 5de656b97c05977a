// The start-up wiring of the windows (see InstallWindows.h).
#include "ui/wiring/InstallWindows.h"

#include <QMdiSubWindow>

#include <filesystem>

#include "model/crop/KeptRunData.h"
#include "model/crop/RunBatch.h"
#include "model/crop/RunExperiment.h"
#include "platform/db/Value.h"
#include "ui/common/ChartWindows.h"
#include "ui/common/FileEditor.h"
#include "ui/common/MainFrame.h"
#include "ui/common/WindowUtil.h"
#include "ui/experiment/frmExp.h"
#include "ui/refdata/frmDataDict.h"
#include "ui/refdata/frmManParam.h"
#include "ui/refdata/frmMsdData.h"
#include "ui/results/frmResults.h"
#include "ui/results/frmStats.h"
#include "ui/results/frmTimeChart.h"
#include "ui/shell/frmListExp.h"
#include "ui/shell/frmMDI.h"
#include "ui/shell/frmSelectFiles.h"
#include "ui/soilcrop/frmCrops.h"
#include "ui/soilcrop/frmSoils.h"
#include "ui/status/FrmStatus.h"
#include "ui/weather/frmWeather.h"

namespace kelvo {

namespace {

// The main window's multi-file picker on "*.Wth", starting in the last
// weather import folder, which then becomes the picker's last folder.
std::vector<std::string> ShowWeatherImportPicker(frmWeather* window) {
  // The list of chosen files and the remembered folders are all held by the main window, so
  // without one there is nothing to read back. The picker is then not even shown, and the caller
  // gets an empty list, the same answer as for a cancel.
  MainFrame* main = MainWindow();
  if (!main) return {};
  frmSelectFiles picker(window);
  picker.lblDef->setText("*.Wth");
  picker.SetPattern("*.Wth");
  std::error_code ec;
  // The error_code overload makes a folder that was deleted or cannot be reached count as "not a
  // directory" instead of throwing. The picker then opens wherever it starts by default.
  if (!main->LastImpWthDir.empty() && std::filesystem::is_directory(main->LastImpWthDir, ec))
    picker.SetStartFolder(QString::fromStdString(main->LastImpWthDir));
  // exec() blocks until the dialog closes, so the main window's fields below are read only after
  // the user has finished.
  const bool accepted = picker.exec() == QDialog::Accepted;
  // Drive and folder are carried over before the result is looked at, so a cancelled picker
  // updates them as well. Only the file list depends on OK.
  main->LastImpWthDrv = main->TmpDrv;
  main->LastImpWthDir = main->TmpDir;
  // A picker left any other way than by OK chose nothing.
  return accepted ? main->ListFiles : std::vector<std::string>{};
}

// The hooks pass chart windows around as plain QWidget pointers, so callers need not know
// frmTimeChart. The cast back to the real type happens here.
void InstallChartWindows() {
  ChartWindowHooks& hooks = ChartHooks();
  hooks.openTimeChart = []() -> QWidget* { return frmTimeChart::Open(); };
  hooks.findTimeChart = []() -> QWidget* { return frmTimeChart::Find(); };
  // With a widget that is not a time chart, null included, this returns without touching `done`,
  // so the caller must set it beforehand. Otherwise `add` chooses between adding to the chart in
  // the window and creating one.
  hooks.chartColumns = [](QWidget* w, qt::DataGrid& grid, qt::DataControl& data, bool add,
                          bool& done) {
    auto* chart = qobject_cast<frmTimeChart*>(w);
    if (!chart) return;
    if (add)
      chart->AddToChart(grid, data, done);
    else
      chart->CreateChart(grid, data, done);
  };
  hooks.openStats = [](StatsSource source) { frmStats::Open(std::move(source)); };
}

}  // namespace

// This only stores callbacks and registers windows. The callbacks ask for the main window when
// they are invoked, not here, which is why this can run before that window exists.
void InstallWindows() {
  InstallRunStatusWindow();
  InstallExperimentList();
  InstallExperimentEditor();
  InstallResultsWindow();
  InstallSoilEditor();
  InstallCropEditor();
  InstallWeatherEditor();
  InstallReferenceEditors();
  frmWeather::PickImportFiles() = ShowWeatherImportPicker;
}

void InstallRunStatusWindow() { InstallStatusWindow({}); }

void InstallExperimentListWindow() {
  DataFileWindowType type;
  type.create = [](const std::string& caption, const std::string& path) -> QWidget* {
    auto* form = new frmListExp();
    form->setWindowTitle(Q(caption));
    form->SetXdbFile(path);
    return form;
  };
  RegisterDataFileWindow(DataFileKind::Experiment, std::move(type));
}

// Editors cross these hooks as QWidget pointers and are cast back with qobject_cast, which gives
// null for a null pointer or another window type. Each hook then does nothing or returns an empty
// or false answer, so a wrong widget causes no crash but no message either.
void InstallExperimentList() {
  InstallExperimentListWindow();
  ExperimentListHooks& hooks = ExpListHooks();
  // The list passes experiment ids as text while the editor looks them up as numbers. Text that
  // does not parse gives nullptr, which the caller cannot tell from "no such editor is open".
  hooks.findEditor = [](const std::string& xdb, const std::string& idText) -> QWidget* {
    const std::optional<double> id = db::ParseNumber(idText);
    return id ? FindExpEditor(xdb, *id) : nullptr;
  };
  hooks.openEditor = [](const std::string& xdb, const std::string& idText,
                        const std::string& title, bool toRun) -> QWidget* {
    const std::optional<double> id = db::ParseNumber(idText);
    return id ? OpenExpEditor(xdb, *id, title, toRun) : nullptr;
  };
  hooks.runEditor = [](QWidget* w) {
    if (auto* editor = qobject_cast<frmExp*>(w)) editor->cmdRun_Click();
  };
  // False has two causes: the editor's own check failed, or the widget is no experiment editor. In
  // the second case `why` is left as the caller passed it.
  hooks.checkEditor = [](QWidget* w, std::string& why) {
    auto* editor = qobject_cast<frmExp*>(w);
    return editor && editor->CheckRun(why);
  };
  hooks.runCheckedEditor = [](QWidget* w, std::string& why) {
    auto* editor = qobject_cast<frmExp*>(w);
    return editor && editor->RunChecked(why);
  };
  hooks.takeCheck = [](QWidget* w) -> std::optional<crop::RunCheckFiles> {
    auto* editor = qobject_cast<frmExp*>(w);
    return editor ? editor->TakeCheck() : std::nullopt;
  };
  hooks.giveCheck = [](QWidget* w, const crop::RunCheckFiles& check) {
    if (auto* editor = qobject_cast<frmExp*>(w)) editor->GiveCheck(check);
  };
  hooks.lostFileOfRun = [](QWidget* w) -> std::pair<std::string, std::string> {
    auto* editor = qobject_cast<frmExp*>(w);
    if (!editor) return {};
    return {editor->LostFileOfRun().kind, editor->LostFileOfRun().path};
  };
  // The path is read from the text of the editor's label, so that label must keep showing the
  // plain file path. Decorating or shortening it would change what the list receives.
  hooks.editorXdbFile = [](QWidget* w) {
    auto* editor = qobject_cast<frmExp*>(w);
    return editor ? editor->lblXdbFile->text().toStdString() : std::string();
  };
  hooks.showRunExperiments = [](QWidget* w) {
    if (auto* results = qobject_cast<frmResults*>(w)) results->ShowRunExperiments();
  };
}

void InstallExperimentEditor() {
  ExpEditorHooks& hooks = ExpHooks();
  hooks.runExperiment = [](const db::Recordset& exp, const std::string& xdb,
                           const std::string& wdb, const std::string& sdb, const std::string& cdb,
                           const std::string& rdb, double expId) {
    crop::RunExperiment(exp, xdb, wdb, sdb, cdb, rdb, expId);
    // A run of the editor's own is over: the files it read are closed. In a
    // run of several experiments they stay open for the next one until the
    // batch ends.
    if (!crop::BatchIsActive()) crop::ReleaseKeptRunData();
  };
  hooks.openResults = [](const std::string& rdb, const std::string& xdb, double expId,
                         const std::string& title, bool& shown) {
    OpenResults(rdb, xdb, expId, title, shown);
  };
  // With a main window the editor is first made its child, and what AddChild returns is shown.
  // Without one, the editor is shown directly as its own window.
  hooks.showWindow = [](QWidget* editor) {
    if (MainFrame* frame = MainWindow())
      ShowNewChild(frame->AddChild(editor));
    else
      editor->show();
  };
  hooks.offerOpenFile = [](DataFileKind kind) {
    frmMDI* frame = MainMdiWindow();
    if (!frame) return;
    frmOpenFile* form = frame->LoadOpenFileWindow();
    form->SSTab1->setCurrentIndex(0);
    // Weather selects filter 1 and soil 2. Every other kind falls through to 3, so a new kind that
    // needs its own filter must be added here.
    form->SetFileTypeFilter(kind == DataFileKind::Weather ? 1 : kind == DataFileKind::Soil ? 2 : 3);
    form->ShowWindow();
  };
  hooks.showCropSpecies = [](const std::string& cdb, const std::string& cropMod,
                             const std::string& speciesId) {
    return ShowCropSpeciesInForm(cdb, cropMod, speciesId);
  };
  hooks.openMeasuredData = [](const std::string& xdb, const std::string& expIdText) {
    return OpenMeasuredDataWindowFor(xdb, expIdText, false) != nullptr;
  };
  hooks.showDataHelp = [] {
    MainFrame* frame = MainWindow();
    return frame && frame->DataHelpAtStart();
  };
}

void InstallResultsWindow() {
  StatusHooks().openResults = OpenResults;
  // A run closes the experiment's results window before it rewrites them.
  crop::SetUnloadResultsWindowHandler(UnloadResultsWindow);
  RegisterUtilityWindow("Results", []() -> QWidget* {
    frmResults* w = frmResults::Create();
    if (w) w->setWindowTitle("Results");
    return w;
  });
}

void InstallSoilEditor() {
  RegisterFileEditor<frmSoils>(DataFileKind::Soil, EditorList::SoilBase, &frmSoils::SetSdbFile,
                               &frmSoils::SetSoilID, &frmSoils::SoilList);
}

void InstallCropEditor() {
  // The braces fill the registration by position: the creator, an empty second slot, then the list
  // query. Reordering the fields of that type would break this call.
  RegisterDataFileWindow(
      DataFileKind::Crop,
      {[](const std::string& caption, const std::string& path) -> QWidget* {
         auto* form = new frmCrops();
         if (!form->Usable()) return nullptr;
         form->setWindowTitle(Q(caption));
         // A file the form does not accept closes the form again and yields nullptr, so callers
         // must expect that no window comes back.
         if (!form->SetCdbFile(path)) {
           form->close();
           return nullptr;
         }
         return form;
       },
       nullptr,
       [](QWidget* w, EditorList list) -> std::optional<OpenEditorList> {
         auto* form = qobject_cast<frmCrops*>(w);
         return form ? form->SpeciesList(list) : std::nullopt;
       }});
  RegisterUtilityWindow("Crop Data", []() -> QWidget* {
    auto* form = new frmCrops();
    return form->Usable() ? form : nullptr;
  });
}

void InstallWeatherEditor() {
  RegisterFileEditor<frmWeather>(DataFileKind::Weather, EditorList::Stations,
                                 &frmWeather::SetWdbFile, &frmWeather::SetStationID,
                                 &frmWeather::StationList);
  InstallChartWindows();
}

void InstallReferenceEditors() {
  RegisterUtilityWindow("Data Dictionary", []() -> QWidget* {
    auto* form = new frmDataDict();
    return form->Usable() ? form : nullptr;
  });
  RegisterUtilityWindow("Management Parameters", []() -> QWidget* {
    auto* form = new frmManParam();
    return form->Usable() ? form : nullptr;
  });
  // These are the same hooks that InstallExperimentList fills, but different members of them.
  // Neither function resets the other's, so they may run in either order.
  ExperimentListHooks& hooks = ExpListHooks();
  hooks.newMsdData = []() -> QWidget* { return new frmMsdData(); };
  hooks.msdSetXdbFile = [](QWidget* w, const std::string& path) {
    if (auto* form = qobject_cast<frmMsdData*>(w)) form->SetXdbFile(path);
  };
  hooks.msdSetExpId = [](QWidget* w, const std::string& idText) {
    if (auto* form = qobject_cast<frmMsdData*>(w)) form->SetExpID(idText);
  };
}

}  // namespace kelvo
