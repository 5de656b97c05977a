// The main window's caption as the user meets it while windows come and go:
// the program's name, with the caption of the maximised window in front in
// brackets, and nothing else; no caption of a window that came before, nor a
// progress text that has passed, stays in it.
#include <QListWidget>
#include <QMenu>
#include <QMdiSubWindow>
#include <QTest>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "support/PersonInput.h"
#include "support/UiActions.h"
#include "ui/common/WindowUtil.h"

namespace kelvo::test {
namespace {

class FrameCaption : public ProgramWindows {
 protected:
  void SetUp() override {
    ProgramWindows::SetUp();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  }
  std::string Caption() {
    Flush();
    return main->windowTitle().toStdString();
  }
  // Chooses the window's entry in the Window menu with the mouse.
  void ChooseFromWindowMenu(QWidget* window) {
    QMenu* menu = main->mnuWindow;
    OpenMenu(menu);
    const QString caption = ShownCaption(FrameOf(window));
    for (QAction* a : menu->actions())
      if (a->text().endsWith(" " + caption)) {
        Click(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        break;
      }
    Flush();
  }
};

TEST_F(FrameCaption, NamesTheMaximisedWindowInFrontAndNothingElse) {
  EXPECT_EQ(Caption(), "Kelvo");
  ChooseMenuEntry(main->mnuUtilResults);
  QWidget* results = Child<frmResults>();
  ASSERT_NE(results, nullptr);
  FrameOf(results)->showMaximized();
  EXPECT_EQ(Caption(), "Kelvo - [Results]");

  // A window opened while the area is maximised is named alone, and the
  // window under it again once it has closed.
  ChooseMenuEntry(main->mnuUtilDataDict);
  EXPECT_EQ(Caption(), "Kelvo - [Data Dictionary]");
  FrameOf(Active())->close();
  EXPECT_EQ(Caption(), "Kelvo - [Results]");

  // File > New: the frame's own progress texts come and go, and the new
  // file's list is named alone.
  const std::string path = dir / "g1new.Xdb";
  ui.saveFiles.push_back(path);
  ChooseMenuEntry(main->mnuFileNew);
  auto* list = Child<frmListExp>();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(Active(), list);
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
  const std::string named = "Kelvo - [Experiment file: " + lower + "]";
  EXPECT_EQ(Caption(), named);

  // The list's own progress texts ("Copying experiment...") pass too.
  {
    db::Connection c(path);
    c.Execute("INSERT INTO [Experiments] ([ExpID], [Title]) VALUES (20010101000000, 'Maize')");
  }
  list->lblXdbFile_Change();
  list->ListExp->setCurrentRow(0);
  ui.answers = {ui::Answer::Yes};
  Click(list->cmdCopy, Qt::LeftButton);
  ASSERT_EQ(list->ListExp->count(), 2);
  EXPECT_EQ(Caption(), named);

  // Not maximised: the program's name alone; maximised again, named again.
  FrameOf(list)->showNormal();
  EXPECT_EQ(Caption(), "Kelvo");
  FrameOf(list)->showMaximized();
  EXPECT_EQ(Caption(), named);
  main->mdiArea()->closeAllSubWindows();
  EXPECT_EQ(Caption(), "Kelvo");
}

// The run status window's captions start with a blank (" Run stopped early
// on ..."); its Window menu entry and the frame's caption name it without.
TEST_F(FrameCaption, TheStatusWindowIsNamedWithoutItsLeadingBlank) {
  const std::string stopped = "Run stopped early on 01-JAN-2002: weather data ended.";
  StatusWindow().SetCaption(" " + stopped);
  StatusWindow().Show();
  FrameOf(StatusForm())->showMaximized();
  EXPECT_EQ(Caption(), "Kelvo - [" + stopped + "]");
  const QStringList entries = WindowMenu();
  const QString entry = QString("&%1 %2").arg(entries.size()).arg(QString::fromStdString(stopped));
  EXPECT_TRUE(entries.contains(entry)) << entries.join(" | ").toStdString();
}

// The caption follows the windows as they are drawn: it names a window only
// while that window is maximised in front. The status window of a run,
// maximised once and set back to its normal size, shown for the next run in
// front of a maximised editor, is not named, nor is the editor behind it.
// While a run has the other windows disabled, a window chosen from the
// Window menu comes in front of the maximised status window (a disabled
// window cannot become the active one): the status window behind is not
// named either.
TEST_F(FrameCaption, NamesOnlyTheWindowDrawnInFront) {
  const std::string stopped = "Run stopped early on 01-JAN-2002: weather data ended.";
  ChooseMenuEntry(main->mnuUtilManPar);
  QWidget* parameters = Active();
  ASSERT_NE(parameters, nullptr);
  StatusWindow().SetCaption(" " + stopped);
  StatusWindow().Show();
  QWidget* status = FrameOf(StatusForm());
  status->showMaximized();
  EXPECT_EQ(Caption(), "Kelvo - [" + stopped + "]");
  status->showNormal();
  EXPECT_EQ(Caption(), "Kelvo");
  ChooseMenuEntry(main->mnuUtilDataDict);
  QWidget* dictionary = Active();
  ASSERT_NE(dictionary, nullptr);
  FrameOf(dictionary)->showMaximized();
  EXPECT_EQ(Caption(), "Kelvo - [Data Dictionary]");
  StatusWindow().Show();
  EXPECT_EQ(Active(), StatusForm());
  EXPECT_FALSE(status->isMaximized());
  EXPECT_TRUE(FrameOf(dictionary)->isMaximized());
  EXPECT_EQ(Caption(), "Kelvo");

  status->showMaximized();
  EXPECT_EQ(Caption(), "Kelvo - [" + stopped + "]");
  StatusWindow().DisableForms();  // as a run does while it works
  ChooseFromWindowMenu(parameters);
  const QList<QMdiSubWindow*> stack = main->mdiArea()->subWindowList(QMdiArea::StackingOrder);
  ASSERT_EQ(stack.back(), FrameOf(parameters));
  EXPECT_FALSE(FrameOf(parameters)->isMaximized());
  EXPECT_EQ(Caption(), "Kelvo");
  // Enabled again, it becomes the active window, maximised as the area is.
  StatusWindow().EnableForms();
  ChooseFromWindowMenu(parameters);
  EXPECT_EQ(Active(), parameters);
  EXPECT_TRUE(FrameOf(parameters)->isMaximized());
  EXPECT_EQ(Caption(), "Kelvo - [Management Parameters]");
}

}  // namespace
}  // namespace kelvo::test
