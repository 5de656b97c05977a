// Tabrix's main(): a write past the file-size limit taken as a failed
// write, the Qt dialogs installed and the converter window shown; the
// program ends when the window closes.
#include <QApplication>

#include "platform/files/SizeLimit.h"
#include "platform/qt/QtUi.h"
#include "platform/ui/Ui.h"
#include "tabrix/frmDataConvert.h"

int main(int argc, char** argv) {
  kelvo::files::FailWritesPastTheSizeLimit();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tabrix");
  kelvo::qt::QtUi qtUi;
  kelvo::ui::Install(&qtUi);
  kelvo::tabrix::frmDataConvert window(QCoreApplication::applicationDirPath().toStdString());
  window.show();
  return app.exec();
}
