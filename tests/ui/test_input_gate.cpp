// The one gate of the user's input while an operation lets events run, met
// as a user meets it in the main window with a child window and the status
// window: what reaches (the stop button, File > Exit and its key, the frames
// of the windows, what only moves the view, the help), what is dropped
// (clicks, keys, menu commands) and shows that it is held (entries and
// buttons off, the hourglass over it), and what is kept for the operation's
// end (a click on a close button or a close box, carried out once; a key is
// no close). The status window's buttons that start something stay off
// until the operation has ended.
#include "support/PersonInput.h"
#include "support/ShellFixture.h"
#include "support/UiActions.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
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

// A child window: a command, a text box, a button captioned "X" that is a
// command too, its close button (named as every window names it, captioned
// as it may be), a list of many lines and a choice, each counted.
class Child : public QWidget {
 public:
  Child() {
    auto* layout = new QVBoxLayout(this);
    command = new QPushButton("Command", this);
    box = new QLineEdit(this);
    marked = new QPushButton("X", this);
    x = new QPushButton("Close", this);
    x->setObjectName("cmdClose");
    lines = new QListWidget(this);
    for (int i = 0; i < 200; ++i) lines->addItem(QString("Line %1").arg(i));
    choice = new QComboBox(this);
    choice->addItems({"One", "Two", "Three"});
    for (QWidget* w : std::initializer_list<QWidget*>{command, box, marked, x, lines, choice})
      layout->addWidget(w);
    connect(command, &QPushButton::clicked, this, [this] { ++commands; });
    connect(marked, &QPushButton::clicked, this, [this] { ++commands; });
    connect(x, &QPushButton::clicked, this, [this] { FrameOf(this)->close(); });
    setWindowTitle("Child");
  }
  QPushButton* command;
  QLineEdit* box;
  QPushButton* marked;
  QPushButton* x;
  QListWidget* lines;
  QComboBox* choice;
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
    frame->resize(300, 320);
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
// operation has ended (the program back in its event loop). A click on the
// close button or the close box closes it then, once however many ways it
// was asked for (the close box of a frame that is off too, and a close
// button off or hidden by then as the close box does); a close key does
// not, nor a command that is only captioned "X".
TEST_F(InputGateTest, OnlyTheStopExitAndTheFramesTakeInputAndACloseWaitsForTheEnd) {
  const struct {
    const char* name;
    std::function<void()> input;
    bool closedAfter;
  } cases[] = {
      {"a click on a command",
       [this] { Click(child->command, Qt::LeftButton); }, false},
      {"Space on the focused command",
       [this] {
         child->command->setFocus();
         KeyClick(child->command, Qt::Key_Space);
       },
       false},
      {"a key typed into the box",
       [this] { KeyClicks(child->box, "abc"); }, false},
      {"File > New... from the menu",
       [this] { ChooseMenuEntry(main->mnuFileNew); },
       false},
      {"Ctrl+N",
       [this] { KeyClick(child->box, Qt::Key_N, Qt::ControlModifier); },
       false},
      {"the close button clicked twice",
       [this] {
         Click(child->x, Qt::LeftButton);
         Click(child->x, Qt::LeftButton);
       },
       true},
      {"Space on the focused close button",
       [this] {
         child->x->setFocus();
         KeyClick(child->x, Qt::Key_Space);
       },
       false},
      {"a command captioned X clicked",
       [this] { Click(child->marked, Qt::LeftButton); }, false},
      {"the frame's close box", [this] { ClickCloseBox(frame); }, true},
      {"the close button, then the frame's close box",
       [this] {
         Click(child->x, Qt::LeftButton);
         ClickCloseBox(frame);
       },
       true},
      {"the close box of a frame switched off (as the status window does during a run)",
       [this] {
         frame->setEnabled(false);
         ClickCloseBox(frame);
       },
       true},
      {"the close button, off by the operation's end",
       [this] {
         Click(child->x, Qt::LeftButton);
         child->x->setEnabled(false);
       },
       true},
      {"the close button, hidden by the operation's end",
       [this] {
         Click(child->x, Qt::LeftButton);
         child->x->hide();
       },
       true},
      {"Ctrl+F4 in the window",
       [this] { KeyClick(child->box, Qt::Key_F4, Qt::ControlModifier); },
       false},
      {"Ctrl+W in the window",
       [this] { KeyClick(child->box, Qt::Key_W, Qt::ControlModifier); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frame->show();
    child->show();  // a close before hid the window in its frame
    frame->setEnabled(true);
    child->x->setEnabled(true);
    child->x->show();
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
    if (QWidget* menu = QApplication::activePopupWidget()) KeyClick(menu, Qt::Key_Escape);
  }
  // Outside an operation the same input reaches at once.
  frame->show();
  child->commands = 0;
  Click(child->command, Qt::LeftButton);
  EXPECT_EQ(child->commands, 1);
  Click(child->x, Qt::LeftButton);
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
    Click(form->CmdCancelRun, Qt::LeftButton);
    const QPoint title(frame->width() / 3, frame->style()->pixelMetric(QStyle::PM_TitleBarHeight) / 2);
    QTest::mouseMove(frame, title);
    Press(frame, Qt::LeftButton, {}, title);
    QTest::mouseMove(frame, title + QPoint(40, 30));
    Release(frame, Qt::LeftButton, {}, title + QPoint(40, 30));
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
        KeyClick(main.get(), Qt::Key_F12);
      else
        ChooseMenuEntry(main->mnuFileExit);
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

// While an operation lets events run, what only moves the view reaches as
// it does at rest: the wheel scrolls a list (not a choice, which it would
// change), its scroll bar is dragged, the status window's lines are scrolled,
// selected and copied, and the help opens, by F1 and by the Help menu; the
// about box, which would hold the operation, does not.
TEST_F(InputGateTest, WhatOnlyMovesTheViewReaches) {
  WriteFile(prog + "/KELVO.rtf", "{\\rtf1 Help of Kelvo.\\par [Experiment List]\\par}");
  WriteFile(prog + "/ModelDoc.Rtf", "{\\rtf1 The model.\\par}");
  RunStatus& status = StatusWindow();
  for (int i = 0; i < 300; ++i) AddEventLine("Event " + std::to_string(i));
  status.Show();
  FrmStatus* form = StatusForm();
  ASSERT_NE(form, nullptr);
  Flush();
  QScrollBar* events = form->ListEvents->verticalScrollBar();
  const int eventsAt = events->value();
  const int choice = child->choice->currentIndex();
  QScrollBar* lines = child->lines->verticalScrollBar();
  int wheeled = -1, dragged = -1;
  std::string copied;
  DuringAnOperation([&] {
    TurnWheel(child->lines->viewport(), -3);
    wheeled = lines->value();
    Click(lines, Qt::LeftButton, {}, QPoint(lines->width() / 2, lines->height() - 20));
    dragged = lines->value();
    TurnWheel(child->choice, -1);
    TurnWheel(form->ListEvents->viewport(), 3);
    QListView* list = form->ListEvents;
    const QModelIndex line = list->indexAt(QPoint(5, 5));
    ASSERT_TRUE(line.isValid());
    Click(list->viewport(), Qt::LeftButton, {}, list->visualRect(line).center());
    QGuiApplication::clipboard()->clear();
    KeyClick(list, Qt::Key_C, Qt::ControlModifier);
    copied = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(copied, line.data().toString().toStdString());
    KeyClick(main.get(), Qt::Key_F1);
    ChooseMenuEntry(main->mnuHelpModelDoc);
    ChooseMenuEntry(main->mnuHelpAbout);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the about box opened";
  });
  EXPECT_GT(wheeled, 0) << "the wheel did not scroll the list";
  EXPECT_GT(dragged, wheeled) << "the scroll bar did not move";
  EXPECT_EQ(child->choice->currentIndex(), choice) << "the wheel changed the choice";
  EXPECT_LT(events->value(), eventsAt) << "the events list did not scroll back";
  EXPECT_FALSE(copied.empty());
  EXPECT_NE(main->FindChild("Help"), nullptr) << "F1 opened no help";
  EXPECT_NE(main->FindChild("Kelvo Model Documentation"), nullptr);
  Flush();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the about box opened after";
  CloseStatusWindow();
  Flush();
}

// What is held shows it while an operation lets events run: a menu opened
// then shows its held entries off (File > New..., the Window menu's windows,
// Help > About) and those that reach on (File > Exit, the help); the pointer
// is the hourglass over a command and the default pointer over the stop
// button, the status window's lists and the close button, whose click is
// kept; once the operation has gone on a moment its held buttons are drawn
// off. Once it has ended, every entry and button is as it was and the
// pointer is the program's own.
TEST_F(InputGateTest, WhatIsHeldShowsItIsHeld) {
  RunStatus& status = StatusWindow();
  status.BeginOperation("Cancel Run");
  FrmStatus* form = StatusForm();
  ASSERT_NE(form, nullptr);
  Flush();
  const QPalette before = child->command->palette();
  auto drawnOff = [](QWidget* w) {
    const QPalette& p = w->palette();
    return p.color(QPalette::Active, QPalette::ButtonText) ==
           p.color(QPalette::Disabled, QPalette::ButtonText);
  };
  ASSERT_FALSE(drawnOff(child->command)) << "the style draws an enabled button as one that is off";
  struct Entry {
    QMenu* menu;
    QAction* action;
    bool on;  // during the operation
  };
  std::vector<Entry> entries = {{main->mnuFile, main->mnuFileNew, false},
                                {main->mnuFile, main->mnuFileExit, true},
                                {main->mnuHelp, main->mnuHelpKELVO, true},
                                {main->mnuHelp, main->mnuHelpModelDoc, true},
                                {main->mnuHelp, main->mnuHelpAbout, false}};
  std::vector<std::string> wrong;
  int windowEntriesOn = -1;
  auto pointerOver = [](QWidget* w) {
    QTest::mouseMove(w, w->rect().center());
    const QCursor* c = QApplication::overrideCursor();
    return c ? c->shape() : w->cursor().shape();
  };
  DuringAnOperation([&] {
    for (const Entry& e : entries) {
      OpenMenu(e.menu);
      if (e.action->isEnabled() != e.on) wrong.push_back(e.action->text().toStdString());
      KeyClick(e.menu, Qt::Key_Escape);
    }
    OpenMenu(main->mnuWindow);
    windowEntriesOn = 0;
    for (QAction* a : main->mnuWindow->actions()) windowEntriesOn += a->isEnabled() ? 1 : 0;
    KeyClick(main->mnuWindow, Qt::Key_Escape);
    EXPECT_EQ(pointerOver(child->command), Qt::WaitCursor);
    EXPECT_EQ(pointerOver(child->box), Qt::WaitCursor);
    EXPECT_EQ(pointerOver(form->CmdCancelRun), Qt::ArrowCursor);
    EXPECT_EQ(pointerOver(form->ListEvents->viewport()), Qt::ArrowCursor);
    EXPECT_NE(pointerOver(child->x), Qt::WaitCursor);
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawnOff(child->command); }))
        << "the held command is not drawn off";
    EXPECT_TRUE(drawnOff(child->marked));
    EXPECT_FALSE(drawnOff(form->CmdCancelRun)) << "the stop button is drawn off";
    EXPECT_FALSE(drawnOff(child->x)) << "the close button, whose click is kept, is drawn off";
  });
  EXPECT_EQ(wrong, std::vector<std::string>{}) << "entries on that are held, or off that reach";
  EXPECT_EQ(windowEntriesOn, 0) << "the Window menu offers its windows";
  status.EndOperation({StatusButton::cmdClose});
  Flush();
  EXPECT_FALSE(InputGate::Instance().OperationGoesOn());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(child->command->palette(), before);
  for (const Entry& e : entries) EXPECT_TRUE(e.action->isEnabled()) << e.action->text().toStdString();
  OpenMenu(main->mnuWindow);
  for (QAction* a : main->mnuWindow->actions()) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  KeyClick(main->mnuWindow, Qt::Key_Escape);
  CloseStatusWindow();
  Flush();
}

// A menu opened while an operation lets events run and still open as the
// operation ends has its entries back once it has ended, and keeps them
// after the user leaves it.
TEST_F(InputGateTest, AMenuOpenAsTheOperationEndsHasItsEntriesBack) {
  ASSERT_TRUE(main->mnuFileNew->isEnabled());
  DuringAnOperation([&] {
    OpenMenu(main->mnuFile);
    ASSERT_TRUE(main->mnuFile->isVisible());
    EXPECT_FALSE(main->mnuFileNew->isEnabled()) << "File > New is not shown held";
  });
  Flush();
  ASSERT_TRUE(main->mnuFile->isVisible());
  EXPECT_TRUE(main->mnuFileNew->isEnabled()) << "File > New is off after the operation";
  KeyClick(main->mnuFile, Qt::Key_Escape);
  Flush();
  EXPECT_TRUE(main->mnuFileNew->isEnabled()) << "File > New stays off after the operation";
}

// An entry a menu shows held keeps what the program does with it meanwhile:
// Save as... turned off as the operation brings forward a window it does not
// serve stays off when the menu lets it go, and File > New comes back on.
TEST_F(InputGateTest, AHeldEntryKeepsWhatTheProgramDidMeanwhile) {
  main->EnableSaveAs(true);
  DuringAnOperation([&] {
    OpenMenu(main->mnuFile);
    ASSERT_TRUE(main->mnuFile->isVisible());
    EXPECT_FALSE(main->mnuFileSaveAs->isEnabled()) << "Save as... is not shown held";
    main->EnableSaveAs(false);
    KeyClick(main->mnuFile, Qt::Key_Escape);
    QApplication::processEvents();
  });
  Flush();
  EXPECT_FALSE(main->mnuFileSaveAs->isEnabled()) << "the gate turned Save as... back on";
  EXPECT_TRUE(main->mnuFileNew->isEnabled());
}

}  // namespace
}  // namespace kelvo::test
