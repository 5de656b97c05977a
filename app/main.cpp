// Kelvo's main(): the Qt application with the Qt dialogs installed, the
// program folder taken from the executable's own folder, then start-up.
#include <QApplication>

#include <memory>

#include "foundation/Paths.h"
#include "platform/qt/QtUi.h"
#include "platform/ui/Ui.h"
#include "ui/experiment/InstallExpEditor.h"
#include "ui/refdata/InstallRefData.h"
#include "ui/results/frmResults.h"
#include "ui/shell/StartUp.h"
#include "ui/shell/InstallExpList.h"
#include "ui/shell/frmMDI.h"
#include "ui/soilcrop/frmCrops.h"
#include "ui/soilcrop/frmSoils.h"
#include "ui/weather/frmWeather.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Kelvo");
  QApplication::setWindowIcon(kelvo::ProgramIcon());

  kelvo::qt::QtUi qtUi;
  kelvo::ui::Install(&qtUi);
  kelvo::SetProgramFolder(QCoreApplication::applicationDirPath().toStdString());

  qtUi.SetWindowList([]() {
    kelvo::frmMDI* frame = kelvo::MainWindow();
    return frame ? frame->Windows() : std::vector<QWidget*>{};
  });
  kelvo::InstallExperimentList();
  kelvo::InstallExperimentEditor();
  kelvo::InstallResultsWindow();
  kelvo::InstallSoilEditor();
  kelvo::InstallCropEditor();
  kelvo::InstallWeatherEditor();
  kelvo::InstallReferenceEditors();
  std::unique_ptr<kelvo::frmMDI> main(kelvo::Main());
  return app.exec();
}
