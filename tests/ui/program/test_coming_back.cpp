// The user in another program: coming back to Kelvo leaves the child
// windows as the user left them (each keeps its state, maximised, normal or
// minimised, the window in front stays in front, the frame's caption does
// not change, and the keyboard is in the current window, whatever had the
// focus when the user went away), and a window a run brings forward
// meanwhile leaves the keyboard with the other program.
#include <QMdiSubWindow>
#include <QTest>

#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "support/PersonInput.h"
#include "support/UiActions.h"
#include "ui/common/WindowUtil.h"

namespace kelvo::test {
namespace {

class ComingBack;

struct Arrangement {
  const char* name;
  // Arranges the windows as the user leaves them.
  std::function<void(ComingBack&)> arrange;
  const char* caption;  // the frame's caption as the user leaves
};
void PrintTo(const Arrangement& a, std::ostream* os) { *os << a.name; }

class ComingBack : public ProgramWindows, public ::testing::WithParamInterface<Arrangement> {
 public:
  using ProgramWindows::Active;
  using ProgramWindows::main;

  // Another program's window.
  QWidget other;

  // The windows as the user sees them: each one's state, the window drawn
  // in front, the current one and the frame's caption.
  struct Look {
    std::map<std::string, std::string> states;
    std::string front, current, caption;
  };
  Look Seen() {
    Flush();
    Look look;
    QMdiArea* area = main->mdiArea();
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::StackingOrder)) {
      const std::string caption = sub->windowTitle().toStdString();
      look.states[caption] = sub->isMinimized()   ? "minimised"
                             : sub->isMaximized() ? "maximised"
                                                  : "normal";
      if (sub->isVisible() && !sub->isMinimized()) look.front = caption;
    }
    if (QMdiSubWindow* current = area->currentSubWindow())
      look.current = current->windowTitle().toStdString();
    look.caption = main->windowTitle().toStdString();
    return look;
  }

  void View(QAction* entry) { ChooseMenuEntry(entry); }
  QWidget* ActiveFrame() { return FrameOf(Active()); }

  // The editor of the one experiment of a file that can be run, opened
  // with its list's "Open" button.
  frmExp* RunnableEditor() {
    frmListExp* list = RunnableMaizeList();
    if (!list) return nullptr;
    list->ListExp->setCurrentRow(0);
    Click(list->cmdOpenExp, Qt::LeftButton);
    Flush();
    return Child<frmExp>();
  }

  void GoToTheOtherProgram() {
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  }
};

TEST_P(ComingBack, LeavesEveryWindowAsItWas) {
  other.setWindowTitle("Another program");
  other.show();
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  GetParam().arrange(*this);
  if (HasFatalFailure()) return;
  const Look left = Seen();
  ASSERT_EQ(left.caption, GetParam().caption);

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    if (QApplication::activeWindow() == main.get()) GoToTheOtherProgram();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    const Look back = Seen();
    EXPECT_EQ(back.states, left.states);
    EXPECT_EQ(back.front, left.front);
    EXPECT_EQ(back.current, left.current);
    EXPECT_EQ(back.caption, left.caption);
    QWidget* focus = QApplication::focusWidget();
    if (QMdiSubWindow* current = main->mdiArea()->currentSubWindow()) {
      EXPECT_TRUE(focus && (focus == current || current->isAncestorOf(focus)))
          << (focus ? focus->metaObject()->className() : "no focus");
    }
  }
}

const Arrangement kArrangements[] = {
    // Shown without a run, the status window's buttons are disabled: the
    // focus is nowhere in the program when the user goes away.
    {"StatusWindowWithoutARunOverTheMaximisedDictionary",
     [](ComingBack& t) {
       t.View(t.main->mnuUtilDataDict);
       t.ActiveFrame()->showMaximized();
       StatusWindow().Show();
     },
     "Kelvo"},
    {"MaximisedEditorWithAMinimisedOne",
     [](ComingBack& t) {
       t.View(t.main->mnuUtilManPar);
       t.ActiveFrame()->showMinimized();
       t.View(t.main->mnuUtilCropPar);
       t.ActiveFrame()->showMaximized();
     },
     "Kelvo - [Crop Data]"},
    {"StatusWindowInFrontAfterARun",
     [](ComingBack& t) {
       frmExp* editor = t.RunnableEditor();
       ASSERT_NE(editor, nullptr);
       FrameOf(editor)->showMaximized();
       Click(editor->cmdRun, Qt::LeftButton);
       ASSERT_NE(StatusForm(), nullptr);
       ASSERT_EQ(t.Active(), StatusForm());
     },
     "Kelvo"},
    // The status window comes forward inside the area while the user is in
    // the other program.
    {"StatusWindowInFrontAfterARunWhileAway",
     [](ComingBack& t) {
       frmExp* editor = t.RunnableEditor();
       ASSERT_NE(editor, nullptr);
       FrameOf(editor)->showMaximized();
       auto run = ExpHooks().runExperiment;
       ExpHooks().runExperiment = [&t, run](const auto&... args) {
         t.GoToTheOtherProgram();
         run(args...);
       };
       Click(editor->cmdRun, Qt::LeftButton);
       ExpHooks().runExperiment = run;
       ASSERT_NE(StatusForm(), nullptr);
       ASSERT_EQ(t.Active(), StatusForm());
       EXPECT_EQ(QApplication::activeWindow(), &t.other);
     },
     "Kelvo"},
    {"NoChildWindow", [](ComingBack& t) { t.main->mdiArea()->closeAllSubWindows(); }, "Kelvo"},
};

INSTANTIATE_TEST_SUITE_P(Arrangements, ComingBack, ::testing::ValuesIn(kArrangements),
                         [](const auto& info) { return std::string(info.param.name); });

// The status window that the user minimised, shown again by the next run
// while the user works in another program, comes back inside the area and
// leaves the keyboard where the user put it.
class WhileAway : public ProgramWindows {};

TEST_F(WhileAway, AMinimisedStatusWindowComesBackWithoutTheKeyboard) {
  QWidget other;
  other.setWindowTitle("Another program");
  other.show();
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  ChooseMenuEntry(main->mnuUtilDataDict);
  StatusWindow().Show();
  Flush();
  QWidget* status = FrameOf(StatusForm());
  ASSERT_EQ(Active(), StatusForm());
  status->showMinimized();
  Flush();

  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  StatusWindow().Show();  // as the next run shows it when it starts
  Flush();
  QTest::qWait(20);  // the activation a window system would report
  EXPECT_EQ(QApplication::activeWindow(), &other);
  EXPECT_FALSE(status->isMinimized());
  EXPECT_EQ(main->mdiArea()->currentSubWindow(), status);
  const QList<QMdiSubWindow*> stack = main->mdiArea()->subWindowList(QMdiArea::StackingOrder);
  EXPECT_EQ(stack.back(), status);
}

}  // namespace
}  // namespace kelvo::test
