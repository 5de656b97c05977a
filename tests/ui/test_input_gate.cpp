// The one gate of the user's input while an operation lets events run, met
// as a user meets it in the main window with a child window and the status
// window: what reaches (the stop button, File > Exit and its key, the frames
// of the windows), what is dropped (clicks, keys, menu commands), and what
// is kept for the operation's end (a close, however asked for, carried out
// once). The status window's buttons that start something stay off until
// the operation has ended.
#include "support/ShellFixture.h"
#include "support/UiActions.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include "platform/ui/Ui.h"
#include "ui/common/InputGate.h"
#include "ui/common/WindowUtil.h"
#include "ui/status/FrmStatus.h"

#include <gtest/gtest.h>

namespace kelvo::test {
namespace {

// A child window: a command, a text box and its "X", each counted.
class Child : public QWidget {
 public:
  Child() {
    auto* layout = new QVBoxLayout(this);
    command = new QPushButton("Command", this);
    box = new QLineEdit(this);
    x = new QPushButton("X", this);
    for (QWidget* w : {static_cast<QWidget*>(command), static_cast<QWidget*>(box),
                       static_cast<QWidget*>(x)})
      layout->addWidget(w);
    connect(command, &QPushButton::clicked, this, [this] { ++commands; });
    connect(x, &QPushButton::clicked, this, [this] { FrameOf(this)->close(); });
    setWindowTitle("Child");
  }
  QPushButton* command;
  QLineEdit* box;
  QPushButton* x;
  int commands = 0;
  int closes = 0;

 protected:
  void closeEvent(QCloseEvent* event) override {
    ++closes;
    event->accept();
  }
};

class InputGateTest : public ShellTest {
 protected:
  Child* child = nullptr;
  QMdiSubWindow* frame = nullptr;

  void SetUp() override {
    ShellTest::SetUp();
    InstallStatusWindow({});
    Main();
    child = new Child;
    frame = main->AddChild(child);
    // Counted after its close.
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    child->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->resize(300, 200);
    frame->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    main->mdiArea()->setActiveSubWindow(frame);
    child->box->setFocus();
    Flush();
  }

  // An operation of the program that lets events run once; the user's
  // input comes then.
  void DuringAnOperation(const std::function<void()>& input) {
    ui.onDoEvents = [&] {
      input();
      QCoreApplication::processEvents();
    };
    ui::DoEvents();
    ui.onDoEvents = nullptr;
  }
};

// Each input, done while an operation lets events run: whether it reached
// its window then, and whether the child window is closed once the
// operation has ended (the program back in its event loop).
TEST_F(InputGateTest, OnlyTheStopExitAndTheFramesTakeInputAndACloseWaitsForTheEnd) {
  const struct {
    const char* name;
    std::function<void()> input;
    bool closedAfter;
  } cases[] = {
      {"a click on a command",
       [this] { QTest::mouseClick(child->command, Qt::LeftButton); }, false},
      {"Space on the focused command",
       [this] {
         child->command->setFocus();
         QTest::keyClick(child->command, Qt::Key_Space);
       },
       false},
      {"a key typed into the box",
       [this] { QTest::keyClicks(child->box, "abc"); }, false},
      {"File > New... from the menu",
       [this] { ClickMenuEntry(*main, main->mnuFile, main->mnuFileNew); },
       false},
      {"Ctrl+N",
       [this] { QTest::keyClick(child->box, Qt::Key_N, Qt::ControlModifier); },
       false},
      {"the X clicked twice",
       [this] {
         QTest::mouseClick(child->x, Qt::LeftButton);
         QTest::mouseClick(child->x, Qt::LeftButton);
       },
       true},
      {"Space on the focused X",
       [this] {
         child->x->setFocus();
         QTest::keyClick(child->x, Qt::Key_Space);
       },
       false},
      {"the frame's close box", [this] { ClickCloseBox(frame); }, true},
      {"Ctrl+F4 in the window",
       [this] { QTest::keyClick(child->box, Qt::Key_F4, Qt::ControlModifier); },
       true},
      {"Ctrl+W in the window",
       [this] { QTest::keyClick(child->box, Qt::Key_W, Qt::ControlModifier); },
       QKeySequence::keyBindings(QKeySequence::Close).contains(QKeySequence(Qt::CTRL | Qt::Key_W))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frame->show();
    child->box->clear();
    child->box->setFocus();
    child->commands = child->closes = 0;
    ui.fileDialogs.clear();
    bool duringClosed = true;
    DuringAnOperation([&] {
      c.input();
      duringClosed = child->closes > 0 || !frame->isVisible();
    });
    EXPECT_FALSE(duringClosed) << "closed while the operation let events run";
    EXPECT_TRUE(InputGate::Instance().OperationGoesOn());
    Flush();  // back in the event loop: the operation has ended
    EXPECT_FALSE(InputGate::Instance().OperationGoesOn());
    EXPECT_EQ(child->commands, 0);
    EXPECT_EQ(child->box->text(), "");
    EXPECT_TRUE(ui.fileDialogs.empty()) << "a menu command was carried out";
    EXPECT_EQ(child->closes, c.closedAfter ? 1 : 0);
    EXPECT_EQ(frame->isVisible(), !c.closedAfter);
    // A menu opened meanwhile stays open until the user leaves it.
    if (QWidget* menu = QApplication::activePopupWidget()) QTest::keyClick(menu, Qt::Key_Escape);
  }
  // Outside an operation the same input reaches at once.
  frame->show();
  child->commands = 0;
  QTest::mouseClick(child->command, Qt::LeftButton);
  EXPECT_EQ(child->commands, 1);
  QTest::mouseClick(child->x, Qt::LeftButton);
  EXPECT_FALSE(frame->isVisible());
}

// The stop button is heard, and the child window's frame is moved by its
// title bar, while the operation lets events run.
TEST_F(InputGateTest, TheStopButtonAndTheFramesReach) {
  RunStatus& status = StatusWindow();
  status.BeginOperation("Cancel Run");
  FrmStatus* form = StatusForm();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->CmdCancelRun->isEnabled());
  const QPoint before = frame->pos();
  DuringAnOperation([&] {
    QTest::mouseClick(form->CmdCancelRun, Qt::LeftButton);
    const QPoint title(frame->width() / 3, frame->style()->pixelMetric(QStyle::PM_TitleBarHeight) / 2);
    QTest::mouseMove(frame, title);
    QTest::mousePress(frame, Qt::LeftButton, {}, title);
    QTest::mouseMove(frame, title + QPoint(40, 30));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, title + QPoint(40, 30));
  });
  EXPECT_TRUE(CancelRequested);
  EXPECT_EQ(status.Caption(), " Run cancelled.");
  EXPECT_NE(frame->pos(), before) << "the frame was not moved";
  status.EndOperation({StatusButton::cmdClose});
  Flush();
}

// File > Exit, with the mouse or its key F12, ends the program while an
// operation lets events run, as it does outside one; the child window's
// close, asked for by the end of the program, is carried out once the
// operation has ended.
TEST_F(InputGateTest, FileExitReaches) {
  for (const bool key : {false, true}) {
    SCOPED_TRACE(key ? "F12" : "the menu");
    Main();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    auto* other = new Child;
    QMdiSubWindow* otherFrame = main->AddChild(other);
    otherFrame->show();
    QPointer<Child> kept(other);
    int closesDuring = -1;
    DuringAnOperation([&] {
      if (key)
        QTest::keyClick(main.get(), Qt::Key_F12);
      else
        ClickMenuEntry(*main, main->mnuFile, main->mnuFileExit);
      closesDuring = kept ? kept->closes : -1;
    });
    EXPECT_FALSE(main->isVisible()) << "the program did not end";
    EXPECT_EQ(closesDuring, 0) << "a window closed while the operation let events run";
    ASSERT_TRUE(kept);
    Flush();
    EXPECT_TRUE(!kept || kept->closes == 1);
    main.reset();
    Flush();
  }
}

// "View results...", "Save as..." and "Print" stay off from the first time
// an operation lets events run to its end, whatever its runs offered; they
// come on once it has ended, "View results..." with the focus while the
// status window is still in front, and without it when the operation opened
// another window after its run (a batch's results).
TEST_F(InputGateTest, TheStatusWindowsStartsWaitForTheEndOfTheOperation) {
  for (const bool openedAfter : {false, true}) {
    SCOPED_TRACE(openedAfter ? "a window opened after the run" : "the status window in front");
    RunStatus& status = StatusWindow();
    status.BeginOperation("Cancel Run");
    status.EndOperation({StatusButton::cmdViewResults, StatusButton::cmdPrint,
                         StatusButton::cmdSaveAs, StatusButton::cmdClose},
                        StatusButton::cmdViewResults);
    FrmStatus* form = StatusForm();
    ASSERT_NE(form, nullptr);
    for (QPushButton* b : {form->cmdViewResults, form->cmdSaveAs, form->cmdPrint})
      EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(form->cmdClose->isEnabled());
    if (openedAfter) {
      main->mdiArea()->setActiveSubWindow(frame);
      child->box->setFocus();
    }
    Flush();
    for (QPushButton* b : {form->cmdViewResults, form->cmdSaveAs, form->cmdPrint})
      EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    EXPECT_EQ(QApplication::focusWidget() == form->cmdViewResults, !openedAfter);
    CloseStatusWindow();
    Flush();
  }
}

}  // namespace
}  // namespace kelvo::test
