// Connects the reference-data windows to the program (see InstallRefData.h).
#include "ui/refdata/InstallRefData.h"

#include "ui/refdata/frmDataDict.h"
#include "ui/refdata/frmManParam.h"
#include "ui/refdata/frmMsdData.h"
#include "ui/shell/frmListExp.h"
#include "ui/shell/frmMDI.h"

namespace kelvo {

// Registers creators for two utility windows and fills the experiment list's hooks, so that those
// callers build and drive the forms through plain QWidget pointers. A creator answers null when
// the form reports itself unusable after its load. The hooks that take a widget do nothing when it
// is not a frmMsdData.
void InstallReferenceEditors() {
  RegisterUtilityWindow("Data Dictionary", []() -> QWidget* {
    auto* form = new frmDataDict();
    return form->Usable() ? form : nullptr;
  });
  RegisterUtilityWindow("Management Parameters", []() -> QWidget* {
    auto* form = new frmManParam();
    return form->Usable() ? form : nullptr;
  });
  ExperimentListHooks& hooks = ExpListHooks();
  hooks.newMsdData = []() -> QWidget* { return new frmMsdData(); };
  hooks.msdSetXdbFile = [](QWidget* w, const std::string& path) {
    if (auto* form = qobject_cast<frmMsdData*>(w)) form->SetXdbFile(path);
  };
  hooks.msdSetExpId = [](QWidget* w, const std::string& idText) {
    if (auto* form = qobject_cast<frmMsdData*>(w)) form->SetExpID(idText);
  };
}

// The caller learns whether a window came back, not which one.
bool OpenMeasuredData(const std::string& xdbFile, const std::string& expIdText) {
  return OpenMeasuredDataWindowFor(xdbFile, expIdText, false) != nullptr;
}

}  // namespace kelvo
