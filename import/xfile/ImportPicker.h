// The file picker of the DSSAT import buttons (experiment, soil): the open
// dialog started in the folder of the last import, which then remembers the
// chosen file's folder and drive.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/Ui.h"

namespace kelvo::xfile {

// Shows the open dialog starting in lastDir. A chosen file's folder becomes
// lastDir and its first two characters lastDrv. Returns the path when it
// names an existing, non-empty file (no "*" in it); nothing when cancelled.
std::optional<std::string> ChooseImportFile(ui::FileDialogOptions options, std::string& lastDir,
                                            std::string& lastDrv);

}  // namespace kelvo::xfile
