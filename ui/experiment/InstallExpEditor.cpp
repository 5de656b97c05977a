// Connects the experiment editor to the rest of the program (see InstallExpEditor.h).
#include "ui/experiment/InstallExpEditor.h"

#include <QAction>
#include <QMdiSubWindow>

#include "model/crop/RunExperiment.h"
#include "ui/experiment/frmExp.h"
#include "ui/refdata/InstallRefData.h"
#include "ui/results/frmResults.h"
#include "ui/shell/frmMDI.h"
#include "ui/shell/frmOpenFile.h"
#include "ui/soilcrop/frmCrops.h"
#include "ui/shell/frmSetup.h"

namespace kelvo {

// Fills the hook table that ExpHooks returns by reference, through which the experiment editor
// reaches the run, the results and the main window without including their headers. The lambdas
// capture nothing and look the main window up at each call, so this may run before that window
// exists. A hook still empty makes the editor's link buttons fall back or do nothing.
void InstallExperimentEditor() {
  ExpEditorHooks& hooks = ExpHooks();
  hooks.runExperiment = [](const db::Recordset& exp, const std::string& xdb,
                           const std::string& wdb, const std::string& sdb, const std::string& cdb,
                           const std::string& rdb, double expId) {
    crop::RunExperiment(exp, xdb, wdb, sdb, cdb, rdb, expId);
  };
  hooks.openResults = [](const std::string& rdb, const std::string& xdb, double expId,
                         const std::string& title, bool& shown) {
    OpenResults(rdb, xdb, expId, title, shown);
  };
  hooks.showWindow = [](QWidget* editor) {
    if (frmMDI* frame = MainWindow())
      frame->AddChild(editor)->show();
    else
      editor->show();
  };
  hooks.activated = [] {
    DisableMdiSaveAs();
  };
  hooks.offerOpenFile = [](DataFileKind kind) {
    frmMDI* frame = MainWindow();
    // Without a main window, a Yes to the editor's question opens nothing.
    if (!frame) return;
    frmOpenFile* form = frame->LoadOpenFileWindow();
    form->SSTab1->setCurrentIndex(0);
    // Weather gives 1, soil 2 and any other kind 3, which is what the crop buttons get.
    form->SetFileTypeFilter(kind == DataFileKind::Weather ? 1 : kind == DataFileKind::Soil ? 2 : 3);
    form->ShowWindow();
  };
  hooks.showCropSpecies = [](const std::string& cdb, const std::string& cropMod,
                             const std::string& speciesId) {
    return ShowCropSpeciesInForm(cdb, cropMod, speciesId);
  };
  // On false the editor tells the user that there is no measured-data window.
  hooks.openMeasuredData = [](const std::string& xdb, const std::string& expIdText) {
    return OpenMeasuredData(xdb, expIdText);
  };
  // False also while the main or the setup window is absent.
  hooks.showDataHelp = [] {
    frmMDI* frame = MainWindow();
    frmSetup* setup = frame ? frame->SetupWindow() : nullptr;
    return setup && setup->ChkShowHelp->isChecked();
  };
}

}  // namespace kelvo
