// Connects the experiment list to the experiment editor (open, find, run) and
// to the results window (the experiments of a run of several).
#include "ui/shell/InstallExpList.h"

#include "model/crop/RunExperiment.h"
#include "platform/db/Value.h"
#include "ui/experiment/frmExp.h"
#include "ui/results/frmResults.h"
#include "ui/shell/frmListExp.h"

namespace kelvo {

// Fills the hooks through which the experiment list reaches the editor and results windows, so
// that the hooks pass plain QWidget pointers and text ids. The list window is installed first,
// then the hooks are set on the object that ExpListHooks() returns by reference. An id text that
// does not parse as a number gives nullptr, and no editor is looked up or opened for it.
void InstallExperimentList() {
  InstallExperimentListWindow();
  ExperimentListHooks& hooks = ExpListHooks();
  hooks.findEditor = [](const std::string& xdb, const std::string& idText) -> QWidget* {
    const std::optional<double> id = db::ParseNumber(idText);
    return id ? FindExpEditor(xdb, *id) : nullptr;
  };
  hooks.openEditor = [](const std::string& xdb, const std::string& idText,
                        const std::string& title) -> QWidget* {
    const std::optional<double> id = db::ParseNumber(idText);
    return id ? OpenExpEditor(xdb, *id, title) : nullptr;
  };
  // A widget of another class, or a null pointer, makes qobject_cast return null, so nothing runs.
  hooks.runEditor = [](QWidget* w) {
    if (auto* editor = qobject_cast<frmExp*>(w)) editor->cmdRun_Click();
  };
  hooks.clearResultsForRuns = [](const std::string& rdb, const std::vector<double>& ids) {
    crop::ClearResultsForRuns(rdb, ids);
  };
  hooks.editorXdbFile = [](QWidget* w) {
    auto* editor = qobject_cast<frmExp*>(w);
    return editor ? editor->lblXdbFile->text().toStdString() : std::string();
  };
  hooks.addExpFromMdiList = [](QWidget* w) {
    if (auto* results = qobject_cast<frmResults*>(w)) results->AddExpFromMDIList();
  };
}

}  // namespace kelvo
