// What the user does in Kelvo while the experiment list's Run checks and
// runs its experiments: the keys and clicks come whenever the program lets
// events run (the checks switch pages, each run shows its progress), and
// only the stop button, File > Exit and the frames of the windows take them
// then. A close asked for meanwhile waits for the operation's end, when it
// is carried out; every experiment is checked and run as if nothing had been
// pressed.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

#include "RerunFixture.h"
#include "model/crop/RunBatch.h"
#include "model/crop/RunExperiment.h"
#include "platform/db/Connection.h"
#include "platform/qt/QtUi.h"
#include "support/PersonInput.h"
#include "support/UiActions.h"
#include "ui/common/WindowUtil.h"
#include "ui/experiment/frmExp.h"
#include "ui/results/frmResults.h"

namespace kelvo::test {
namespace {

// An open editor whose checks go on: its caption names the check at work.
frmExp* EditorBeingChecked() {
  for (QWidget* w : QApplication::allWidgets()) {
    auto* editor = qobject_cast<frmExp*>(w);
    if (!editor) continue;
    const QString caption = editor->windowTitle();
    if (caption.startsWith("Looking for") || caption == "Validating experiment...") return editor;
  }
  return nullptr;
}

// The user clicks into a window, which makes it the active one with the
// keyboard.
void ClickInto(QWidget* w) {
  Click(w, Qt::LeftButton);
  QCoreApplication::processEvents();
}

struct CloseCase {
  const char* name;
  // Presses what closes a window, the editor being checked or the list;
  // returns the window pressed.
  QWidget* (*press)(frmExp* editor, frmListExp* list);
  // Whether the window closes once the batch is done: a click on its close
  // button does, a close key does not (the batch moves the focus between
  // its windows, and the key may reach any of them).
  bool closes;
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class ClosingDuringABatch : public RerunTest, public ::testing::WithParamInterface<CloseCase> {};

// During the checks of each experiment of a batch, the user closes the
// editor being checked, or the list that runs them: each window stays while
// the batch uses it, all three experiments run whole, and once the batch is
// done each window whose close button was clicked closes, as asked; a close
// key closes nothing.
TEST_P(ClosingDuringABatch, ClosesTheWindowOnceTheBatchIsDone) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  main->activateWindow();  // the user is in Kelvo
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  crop::test::RunFiles f("closechecked");
  const std::vector<double> ids = ThreeExperiments(f);
  QPointer<frmListExp> list = ListWithAllSelected(f);
  ASSERT_NE(list, nullptr);
  std::vector<QPointer<QWidget>> pressed;
  bool gone = false;  // a window pressed was gone while the batch went on
  f.Ui.onDoEvents = [&] {
    for (const QPointer<QWidget>& w : pressed) gone = gone || !w;
    frmExp* editor = EditorBeingChecked();
    if (editor && list) pressed.emplace_back(GetParam().press(editor, list));
    QCoreApplication::processEvents();
  };
  f.Ui.answers = {ui::Answer::Yes};
  Click(list->cmdRun, Qt::LeftButton);
  f.Ui.onDoEvents = nullptr;

  EXPECT_GE(pressed.size(), 3u);
  EXPECT_FALSE(gone) << "a window closed while the batch used it";
  for (double id : ids) EXPECT_EQ(Days(f, id), 53) << IdText(id);
  for (const QPointer<QWidget>& w : pressed) EXPECT_TRUE(w) << "closed before the batch's end";
  // Done, the closes asked for are carried out (the windows deleted once
  // events run again).
  Flush();
  Flush();
  for (const QPointer<QWidget>& w : pressed) EXPECT_EQ(!w, GetParam().closes);
  EndRunWindows();
}

INSTANTIATE_TEST_SUITE_P(
    Presses, ClosingDuringABatch,
    ::testing::Values(
        CloseCase{"TheEditorsX",
                  [](frmExp* e, frmListExp*) -> QWidget* {
                    Click(e->cmdClose, Qt::LeftButton);
                    return e;
                  },
                  true},
        CloseCase{"CtrlF4InTheEditor",
                  [](frmExp* e, frmListExp*) -> QWidget* {
                    // Into the page the check shows, then the key where
                    // the keyboard is.
                    ClickInto(e->cmdClose->parentWidget());
                    QWidget* focus = QApplication::focusWidget();
                    KeyClick(focus && e->isAncestorOf(focus) ? focus : e, Qt::Key_F4,
                             Qt::ControlModifier);
                    return e;
                  },
                  false},
        CloseCase{"CtrlF4InTheList",
                  [](frmExp*, frmListExp* l) -> QWidget* {
                    ClickInto(l->cmdHelp->parentWidget());
                    KeyClick(l->ListExp, Qt::Key_F4, Qt::ControlModifier);
                    return l;
                  },
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// A command of the editor, and the moment during it at which the user
// presses the editor's "X", after pressing the status window's stop button
// when the case says so.
struct EditorCase {
  const char* name;
  // Starts the command; `look` runs as the click that starts it returns.
  void (*command)(frmExp* editor, const std::function<void()>& look);
  bool (*moment)(frmExp* editor);
  bool stopFirst;       // the status window's stop button first
  const char* caption;  // the status window's caption once the command is done
};
void PrintTo(const EditorCase& c, std::ostream* os) { *os << c.name; }

class ClosingTheEditorDuringItsCommand : public RerunTest,
                                         public ::testing::WithParamInterface<EditorCase> {};

// The texts of the message boxes shown.
std::vector<std::string> Told(const crop::test::RunFiles& f) {
  std::vector<std::string> texts;
  for (const auto& m : f.Ui.messages) texts.push_back(m.text);
  return texts;
}

bool StopOffered(const char* caption) {
  FrmStatus* status = StatusForm();
  return status && status->CmdCancelRun->isEnabled() &&
         StatusWindow().Caption().rfind(caption, 0) == 0;
}

// The editor's "X" pressed while a command of the editor lets events run:
// the editor stays until the command is done, the command ends as it would,
// and the editor closes then, as asked.
TEST_P(ClosingTheEditorDuringItsCommand, ClosesItOnceTheCommandIsDone) {
  const EditorCase& c = GetParam();
  OpenMainWithRunWindows();
  InstallExperimentList();
  crop::test::RunFiles f("closeduring");
  const std::vector<double> ids = ThreeExperiments(f);
  frmListExp* list = ListWithAllSelected(f);
  ASSERT_NE(list, nullptr);
  QPointer<frmExp> editor = OpenFromList(list, 0, f, ids[0]);
  ASSERT_TRUE(editor);

  int presses = 0;
  bool goneWhileUsed = false;
  f.Ui.onDoEvents = [&] {
    if (editor && presses == 0 && c.moment(editor)) {
      if (c.stopFirst) Click(StatusForm()->CmdCancelRun, Qt::LeftButton);
      Click(editor->cmdClose, Qt::LeftButton);
      ++presses;
    }
    QCoreApplication::processEvents();
    goneWhileUsed = goneWhileUsed || (presses > 0 && !editor);
  };
  c.command(editor, [&] {
    f.Ui.onDoEvents = nullptr;
    ASSERT_EQ(presses, 1);
    EXPECT_FALSE(goneWhileUsed);
    ASSERT_TRUE(editor && editor->isVisible()) << "closed before its command was done";
    if (c.caption) {
      EXPECT_EQ(StatusWindow().Caption(), c.caption);
    }
  });
  f.Ui.onDoEvents = nullptr;
  // Done: the "X" pressed meanwhile is carried out (the editor deleted once
  // events run again).
  Flush();
  Flush();
  EXPECT_FALSE(editor);
  EndRunWindows();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ClosingTheEditorDuringItsCommand,
    ::testing::Values(
        EditorCase{"RunWhileItChecks",
                   [](frmExp* e, const std::function<void()>& look) {
                     ClickThenLook(e->cmdRun, look);
                   },
                   [](frmExp* e) { return e->windowTitle().startsWith("Looking for"); }, false,
                   " Run completed."},
        EditorCase{"RunAfterCancel",
                   [](frmExp* e, const std::function<void()>& look) {
                     ClickThenLook(e->cmdRun, look);
                   },
                   [](frmExp*) { return StopOffered(" Running "); }, true,
                   " Run cancelled before completion."},
        EditorCase{"ValidateAfterStop",
                   [](frmExp* e, const std::function<void()>& look) {
                     ClickThenLook(e->cmdValidateExp, look);
                   },
                   [](frmExp*) { return StopOffered("Validating Rotation Components"); }, true,
                   " Validation cancelled before completion."},
        EditorCase{"PageSwitch",
                   [](frmExp* e, const std::function<void()>& look) {
                     // The tab bar shows the page as the tab is pressed.
                     QTabBar* tabs = e->SSTab1->tabBar();
                     PressThenLook(tabs, look, tabs->tabRect(InitialConditionsPage).center());
                   },
                   [](frmExp* e) { return e->SSTab1->currentIndex() == InitialConditionsPage; },
                   false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Stop, then the status window's "X", pressed as the window first offers
// its stop, before the operation has gone any further: the operation ends
// as stopped, in the window that shows it ended, and a run's window still
// names the experiment its "View results..." opens. The "X" is carried out
// once the operation has ended: the window closes then.
TEST_F(RerunTest, StopAndXAsTheStopIsOfferedEndTheOperation) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  const struct {
    const char* name;
    bool run;  // else Validate...
    const char* offered;
    const char* ended;
  } cases[] = {
      {"run", true, " Running ", " Run cancelled before completion."},
      {"validation", false, "Validating Rotation Components",
       " Validation cancelled before completion."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    crop::test::RunFiles f(std::string("stopandx") + c.name);
    const std::vector<double> ids = ThreeExperiments(f);
    frmListExp* list = ListWithAllSelected(f);
    ASSERT_NE(list, nullptr);
    frmExp* editor = OpenFromList(list, 0, f, ids[0]);
    ASSERT_NE(editor, nullptr);
    bool pressed = false;
    f.Ui.onDoEvents = [&] {
      if (!pressed && StopOffered(c.offered)) {
        pressed = true;
        Click(StatusForm()->CmdCancelRun, Qt::LeftButton);
        Click(StatusForm()->cmdClose, Qt::LeftButton);
      }
      QCoreApplication::processEvents();
    };
    // As the operation ends, before the events that carry out the X.
    ClickThenLook(c.run ? editor->cmdRun : editor->cmdValidateExp, [&] {
      f.Ui.onDoEvents = nullptr;
      ASSERT_TRUE(pressed);
      ASSERT_TRUE(StatusWindowExists());
      EXPECT_TRUE(StatusWindow().Visible());
      EXPECT_EQ(StatusWindow().Caption(), c.ended);
      if (c.run) {
        EXPECT_EQ(StatusWindow().Label(StatusLabel::lblExpID), IdText(ids[0]));
        EXPECT_EQ(StatusWindow().Label(StatusLabel::lblExpTitle), "First");
      }
    });
    f.Ui.onDoEvents = nullptr;
    Flush();
    EXPECT_FALSE(StatusWindowExists()) << "the X pressed during the operation";
    main->mdiArea()->closeAllSubWindows();
    Flush();
  }
  EndRunWindows();
}

// While the editor's Run checks its experiment, the user starts something
// else that would run inside it: the Run again (Space on its focused
// button), Validate..., the list's Run, the list's Delete. None of them
// reaches its window, then or later: nothing is asked or told, and the
// experiment is run once, whole.
TEST_F(RerunTest, WhatIsStartedWhileARunChecksReachesNothing) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  const struct {
    const char* name;
    void (*press)(frmExp* editor, frmListExp* list);
  } cases[] = {
      {"Space on Run", [](frmExp* e, frmListExp*) { KeyClick(e->cmdRun, Qt::Key_Space); }},
      {"Validate", [](frmExp* e, frmListExp*) { Click(e->cmdValidateExp, Qt::LeftButton); }},
      {"the list's Run", [](frmExp*, frmListExp* l) { Click(l->cmdRun, Qt::LeftButton); }},
      {"the list's Delete", [](frmExp*, frmListExp* l) { KeyClick(l->ListExp, Qt::Key_Delete); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    crop::test::RunFiles f(std::string("startedwhilechecking") + std::to_string(&c - cases));
    const std::vector<double> ids = ThreeExperiments(f);
    frmListExp* list = ListWithAllSelected(f);
    ASSERT_NE(list, nullptr);
    frmExp* editor = OpenFromList(list, 0, f, ids[0]);
    ASSERT_NE(editor, nullptr);
    bool pressed = false;
    f.Ui.onDoEvents = [&] {
      if (!pressed && editor->windowTitle().startsWith("Looking for")) {
        pressed = true;
        c.press(editor, list);
      }
      QCoreApplication::processEvents();
    };
    f.Ui.messages.clear();
    f.Ui.answers = {ui::Answer::Yes};  // a question of the start pressed is answered Yes
    Click(editor->cmdRun, Qt::LeftButton);
    f.Ui.onDoEvents = nullptr;
    Flush();

    ASSERT_TRUE(pressed);
    EXPECT_EQ(Told(f), std::vector<std::string>{});
    const std::vector<std::string>& events = StatusWindow().ListEvents();
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.rfind("Run started: ", 0) == 0; }),
              1);
    EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
    EXPECT_EQ(Days(f, ids[0]), 53);
    EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results] WHERE [ExpID] <> " + IdText(ids[0])), 0);
    EXPECT_EQ(db::Connection(f.Xdb).QueryValue("SELECT COUNT(*) FROM [Experiments]").AsInteger(), 3);
    CloseStatusWindow();
    main->mdiArea()->closeAllSubWindows();
    Flush();
  }
  EndRunWindows();
}

// Space pressed as a batch's last run ends, while the list makes the
// batch's results window (each time the program lets events run then): the
// key goes to what has the focus, first the status window's "View
// results...", then the half-made results window's "X". Nothing of it is
// carried out until the batch and the opening of its window are done: no
// window is opened or closed meanwhile, and the batch's window shows its
// first experiment whole. Once done, "View results..." is on and opens the
// last one's. A table of moments: one press at each of the first times
// events run after the last run ended, and a press at every one of them.
TEST_F(RerunTest, SpaceAsABatchEndsReachesNothingUntilItsResultsAreOpen) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  constexpr int kEvery = -1;
  for (const int moment : {0, 1, 2, 3, 4, 5, kEvery}) {
    SCOPED_TRACE(moment == kEvery ? std::string("every time") : "moment " + std::to_string(moment));
    crop::test::RunFiles f("spaceatend" + std::to_string(moment + 1));
    const std::vector<double> ids = ThreeExperiments(f);
    frmListExp* list = ListWithAllSelected(f);
    ASSERT_NE(list, nullptr);
    auto runsEnded = [] {
      const std::vector<std::string>& events = StatusWindow().ListEvents();
      return std::count_if(events.begin(), events.end(), [](const std::string& e) {
        return e.rfind("Run completed: ", 0) == 0;
      });
    };
    int pumps = 0, presses = 0;
    f.Ui.onDoEvents = [&] {
      FrmStatus* status = StatusForm();
      if (status && runsEnded() == 3 && presses < 30 &&
          (moment == kEvery || pumps++ == moment)) {
        ++presses;  // counted first: a press that reached View results ran events again
        QWidget* focus = QApplication::focusWidget();
        KeyClick(focus ? focus : status->cmdViewResults, Qt::Key_Space);
      }
      QCoreApplication::processEvents();
    };
    f.Ui.answers = {ui::Answer::Yes};
    Click(list->cmdRun, Qt::LeftButton);
    f.Ui.onDoEvents = nullptr;
    const std::vector<std::string> captionsAtTheEnd = Captions();
    Flush();

    EXPECT_GE(presses, 1);
    for (double id : ids) EXPECT_EQ(Days(f, id), 53) << IdText(id);
    EXPECT_EQ(std::count(captionsAtTheEnd.begin(), captionsAtTheEnd.end(), "Results: Third"), 0)
        << "a press reached View results...";
    QMdiSubWindow* batchResults = main->FindChild("Results");
    ASSERT_NE(batchResults, nullptr) << ::testing::PrintToString(Captions());
    auto* shown = qobject_cast<frmResults*>(batchResults->widget());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->lblExpID, IdText(ids[0]));
    EXPECT_EQ(shown->cboX->findText("Date"), shown->cboX->currentIndex()) << "its fields listed";
    ASSERT_TRUE(StatusForm()->cmdViewResults->isEnabled());
    Click(StatusForm()->cmdViewResults, Qt::LeftButton);
    Flush();
    EXPECT_NE(main->FindChild("Results: Third"), nullptr);
    CloseStatusWindow();
    main->mdiArea()->closeAllSubWindows();
    Flush();
  }
  EndRunWindows();
}

// The program's real message boxes, each read and answered with Enter by
// the user; after each answer events run a while before the step that
// showed the box goes on (the pass of the event loop in which a box hides
// runs what falls due then). Every time the program lets events run,
// `onDoEvents` is called first.
class AnsweredBoxes : public qt::QtUi {
 public:
  AnsweredBoxes() : previous_(ui::Installed()) {
    ui::Install(this);
    QObject::connect(&user_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      shown.push_back(box->text().remove(QChar(0x200B)).toStdString());
      KeyClick(box, Qt::Key_Return);
      QEventLoop after;
      QTimer::singleShot(150, &after, &QEventLoop::quit);
      after.exec();
    });
    user_.start(10);
  }
  ~AnsweredBoxes() override {
    user_.stop();
    ui::Install(previous_);
  }
  AnsweredBoxes(const AnsweredBoxes&) = delete;
  AnsweredBoxes& operator=(const AnsweredBoxes&) = delete;

  void DoEvents() override {
    if (onDoEvents) onDoEvents();
    qt::QtUi::DoEvents();
  }

  std::function<void()> onDoEvents;
  std::vector<std::string> shown;

 private:
  ui::UserInterface* previous_;
  QTimer user_;
};

// The user clicks the close button of the help window, open beside the
// list, as a batch checks its first experiment; the second names a weather
// station no file holds, and the batch waits on the box that says so until
// the user answers it. The close clicked is the batch's to carry out when it
// has ended: the help window stays through the box and the runs after it,
// and closes once the batch (and the opening of its results window) is done.
TEST_F(RerunTest, AClickedCloseWaitsThroughTheBoxesOfTheBatchForItsEnd) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  crop::test::RunFiles f("closethroughbox");
  const BatchWithABox b = HelpBesideABatchWithABox(f);
  if (HasFailure()) return;
  QPointer<QWidget> help = b.help;
  QPushButton* x = b.helpClose;
  frmListExp* list = b.list;
  AnsweredBoxes boxes;
  bool clicked = false, closedDuring = false;
  boxes.onDoEvents = [&] {
    closedDuring = closedDuring || !help || !help->isVisible();
    if (clicked || !EditorBeingChecked()) return;
    clicked = true;
    Click(x, Qt::LeftButton);
  };
  crop::SetDayObserver([&](const crop::RunContext&) {
    closedDuring = closedDuring || !help || !help->isVisible();
  });
  // Run pressed with the keyboard, the mouse free for the click meanwhile.
  list->cmdRun->setFocus();
  // As the batch ends: the watch ends there, the close is carried out after.
  bool atTheEnd = false;
  KeyClickThenLook(list->cmdRun, Qt::Key_Space, [&] {
    crop::SetDayObserver(nullptr);
    boxes.onDoEvents = nullptr;
    atTheEnd = help && help->isVisible();
  });

  ASSERT_TRUE(clicked);
  ExpectTheCloseWaitedForTheBatch(f, b, boxes.shown, closedDuring, atTheEnd, help);
  EndRunWindows();
}

}  // namespace
}  // namespace kelvo::test
