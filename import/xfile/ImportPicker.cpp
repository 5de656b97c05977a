// The open dialog of the DSSAT import buttons.
#include "import/xfile/ImportPicker.h"

#include "foundation/Paths.h"

namespace kelvo::xfile {

// Runs the open dialog from the caller's last folder and updates the caller's strings before
// testing the path, so even a rejected name can move the next dialog's start.
std::optional<std::string> ChooseImportFile(ui::FileDialogOptions options, std::string& lastDir,
                                            std::string& lastDrv) {
  options.initialDir = lastDir;
  options.fileMustExist = true;
  std::optional<std::string> chosen = ui::OpenFileDialog(options);
  if (!chosen) return std::nullopt;
  auto slash = chosen->find_last_of("/\\");
  if (slash != std::string::npos) {
    lastDir = chosen->substr(0, slash);
    // Picking C:\data\a.SQX gives lastDir C:\data and lastDrv C:.
    lastDrv = lastDir.substr(0, 2);
  }
  if (chosen->empty() || chosen->find('*') != std::string::npos || !FileExists(*chosen))
    return std::nullopt;
  return chosen;
}

}  // namespace kelvo::xfile
