// The multi-file picker and the about box.
#include "support/ShellFixture.h"

#include <QFrame>
#include <QTest>
#include <QTimer>

#include "ui/shell/frmAbout.h"
#include "ui/shell/frmSelectFiles.h"
#include "ui/shell/FileLists.h"
#include "support/PersonInput.h"
#include "support/UiActions.h"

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

// What the about box shows: the name, the version, and under the version the
// grey "(Beta)", all above the line and inside the box.
void CheckAboutBox(const frmAbout& about) {
  EXPECT_EQ(about.windowTitle(), "About Kelvo");
  // One version text, as the open-file window shows it.
  EXPECT_EQ(about.lblVersion->text(), "Version 1.0");
  const QLabel* beta = nullptr;
  for (const QLabel* label : about.findChildren<QLabel*>())
    if (label->text() == "(Beta)") beta = label;
  ASSERT_NE(beta, nullptr) << "no \"(Beta)\" label";
  EXPECT_TRUE(beta->isVisible());
  EXPECT_EQ(beta->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0x80));
  const QRect version = about.lblVersion->geometry();
  const QRect below = beta->geometry();
  EXPECT_GE(below.top(), version.bottom()) << "not under the version";
  EXPECT_EQ(below.left(), version.left());
  EXPECT_TRUE(about.rect().contains(below)) << "cut off by the box";
  const QFrame* line = nullptr;
  for (const QFrame* frame : about.findChildren<QFrame*>())
    if (frame->frameShape() == QFrame::HLine) line = frame;
  ASSERT_NE(line, nullptr);
  EXPECT_LE(below.bottom(), line->geometry().top()) << "not above the line";
  EXPECT_TRUE(about.cmdOK->isVisible());
}

TEST_F(ShellTest, HelpAboutShowsNameVersionAndBeta) {
  Main();
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  bool seen = false;
  QTimer user;  // looks at the box once it shows, then clicks its OK
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* about = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
    if (!about || !about->isVisible() || seen) return;
    seen = true;
    CheckAboutBox(*about);
    Click(about->cmdOK, Qt::LeftButton);
  });
  user.start(10);
  ChooseMenuEntry(main->mnuHelpAbout);
  user.stop();
  EXPECT_TRUE(seen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace kelvo::test
