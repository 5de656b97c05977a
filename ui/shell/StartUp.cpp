// The start-up procedure.
#include "ui/shell/StartUp.h"

#include <QTabWidget>

#include "foundation/Globals.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "platform/ui/Ui.h"
#include "ui/shell/frmMDI.h"
#include "ui/shell/frmOpenFile.h"

namespace kelvo {

// Puts the main window up first, so that a missing system database is reported over a visible
// frame. SystemDbPath is set only once the file is found, before the setup and open-file windows
// load.
frmMDI* Main() {
  ui::SetBusyPointer(true);
  auto* main = new frmMDI();
  main->showMaximized();

  const std::string path = ProgramFilePath(kSystemDbName);
  if (!FileExists(path)) {
    ui::SetBusyPointer(false);
    ui::MsgBox("System file not found: " + path + "'.  Cannot continue.", ui::Buttons::OK,
               ui::Icon::Exclamation);
    return main;
  }
  SystemDbPath = path;

  main->SetupWindow();
  frmOpenFile* open = main->LoadOpenFileWindow();
  // The pointer is restored first, as the user can work from here on.
  ui::SetBusyPointer(false);
  open->ShowWindow();
  if (open->SSTab1->currentIndex() == 1 && open->ListRecent->count() > 0)
    open->ListRecent->setFocus();
  return main;
}

}  // namespace kelvo
