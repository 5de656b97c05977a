// Runs the GoogleTest cases of the Qt controls inside one QApplication
// (the tests run on the offscreen platform).
#include <QApplication>
#include <QString>

#include <gtest/gtest.h>

namespace {

QtMessageHandler previousHandler = nullptr;

// Qt's complaint that a view was handed a cell editor it no longer owns means
// a grid reset its rows while an editor was still closing: the typed value may
// be lost. Any test that makes a grid print it fails. So does a test that
// clicks what a person cannot reach (tests/support/PersonInput.h says so).
void FailOnForeignEditor(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains("called with an editor that does not belong to this view") ||
      text.startsWith("A person cannot "))
    ADD_FAILURE() << "Qt: " << text.toStdString();
  if (previousHandler) previousHandler(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
  // Test discovery runs the program at build time, outside CTest's environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  previousHandler = qInstallMessageHandler(FailOnForeignEditor);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
