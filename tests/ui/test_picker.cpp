// The multi-file picker and the about box.
#include "support/ShellFixture.h"

#include <QTimer>

#include "ui/shell/frmAbout.h"
#include "ui/shell/frmSelectFiles.h"
#include "ui/shell/FileLists.h"

#include <gtest/gtest.h>

namespace kelvo::test {
namespace {

TEST_F(ShellTest, PickerReturnsTheSelectedFilesThroughTheMainWindow) {
  Main();
  for (const char* name : {"b.WTH", "a.Wth", "c.txt"}) WriteFile(dir / name, "x");
  std::filesystem::create_directory(dir / "empty");

  // Cancel before any OK: nothing chosen, the start values kept.
  {
    frmSelectFiles picker(main.get());
    picker.CancelFileSelection();
  }
  EXPECT_TRUE(main->ListFiles.empty());
  EXPECT_EQ(main->TmpDir, "/tmp");

  frmSelectFiles picker(main.get());
  EXPECT_EQ(picker.windowTitle(), "Select Files");
  picker.SetPattern("*.Wth");
  picker.SetStartFolder(QString::fromStdString(dir.path.string()));
  ASSERT_EQ(picker.File1->count(), 2);  // letter case ignored, in name order
  EXPECT_EQ(picker.File1->item(0)->text(), "a.Wth");

  picker.AcceptFileSelection();  // none selected
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Files must be selected."});
  EXPECT_TRUE(main->ListFiles.empty());
  EXPECT_EQ(main->TmpDir, dir.path.string());

  picker.txtPattern->setText("*.*");
  EXPECT_EQ(picker.File1->count(), 3);
  picker.ResetFilePattern();
  EXPECT_EQ(picker.txtPattern->text(), "*.Wth");
  picker.SelectAllFiles();
  picker.AcceptFileSelection();
  EXPECT_EQ(main->ListFiles, (std::vector<std::string>{dir / "a.Wth", dir / "b.WTH"}));
  EXPECT_EQ(picker.result(), QDialog::Accepted);

  // An empty folder.
  ui.messages.clear();
  frmSelectFiles empty(main.get());
  empty.SetPattern("*.Wth");
  empty.SetStartFolder(QString::fromStdString(dir / "empty"));
  empty.AcceptFileSelection();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"No files are listed."});
  EXPECT_EQ(main->TmpDir, dir / "empty");
}

TEST_F(ShellTest, AboutBoxShowsNameAndVersion) {
  Main();
  QTimer::singleShot(0, [] {
    auto* about = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), "About Kelvo");
    // One version text, as the open-file window shows it: no "(Beta)".
    EXPECT_EQ(about->lblVersion->text(), "Version 1.0");
    for (const QLabel* label : about->findChildren<QLabel*>())
      EXPECT_FALSE(label->text().contains("Beta")) << label->text().toStdString();
    EXPECT_TRUE(about->cmdOK->isVisible());
    about->cmdOK->click();
  });
  main->ShowAboutBox();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace kelvo::test
