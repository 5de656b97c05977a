// Kelvo's main(): a write past the file-size limit taken as a failed write,
// the Qt application with the Qt dialogs installed, the program folder
// taken from the executable's own folder, the windows wired to each other,
// then start-up.
#include <QApplication>

#include <memory>

#include "foundation/Paths.h"
#include "platform/files/SizeLimit.h"
#include "platform/qt/QtUi.h"
#include "platform/ui/Ui.h"
#include "ui/shell/StartUp.h"
#include "ui/shell/frmMDI.h"
#include "ui/wiring/InstallWindows.h"

int main(int argc, char** argv) {
  kelvo::files::FailWritesPastTheSizeLimit();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Kelvo");
  QApplication::setWindowIcon(kelvo::ProgramIcon());

  kelvo::qt::QtUi qtUi;
  kelvo::ui::Install(&qtUi);
  kelvo::SetProgramFolder(QCoreApplication::applicationDirPath().toStdString());

  qtUi.SetWindowList([]() {
    kelvo::MainFrame* frame = kelvo::MainWindow();
    return frame ? frame->Windows() : std::vector<QWidget*>{};
  });
  kelvo::InstallWindows();
  std::unique_ptr<kelvo::frmMDI> main(kelvo::Main());
  return app.exec();
}
