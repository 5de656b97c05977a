// A run of several experiments from the experiment list under a real X
// server with a window manager, while the user turns to another program: the
// window manager, not the program, decides which window is active, and the
// program's event loop is busy for long stretches (the checks, each run), so
// what the program last heard of the window system is stale. The keys the
// user types in the other program go there, and no window of the batch takes
// the keyboard back or comes over the other program's window; a box the
// batch waits on meanwhile asks for attention. The moments the user turns
// away, and the windows as the user left them, are tried as a table. Run by
// CTest through tests/xserver/with_x_server.sh.
#include <QEventLoop>
#include <QMainWindow>
#include <QMenuBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "RerunFixture.h"
#include "model/crop/RunValues.h"
#include "platform/qt/QtUi.h"
#include "support/FileLimit.h"
#include "support/NoWaiting.h"
#include "support/PersonInput.h"
#include "support/XSession.h"
#include "ui/common/WindowUtil.h"
#include "ui/results/frmResults.h"

namespace kelvo::test {
namespace {

// The program's real message boxes while it lives. Every few milliseconds
// while a box waits, `answer` is given the box; it answers the box (or has
// the user answer it) and returns true, or returns false to be asked again.
// The texts of the boxes answered are kept in `shown`.
class RealBoxes {
 public:
  using Answer = std::function<bool(QMessageBox* box)>;
  explicit RealBoxes(Answer answer) : previous_(ui::Installed()), answer_(std::move(answer)) {
    ui::Install(&real_);
    QObject::connect(&user_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(qt::BoxWaitedOn());
      if (!box || !box->isVisible() || box == answered_) return;
      if (!answer_(box)) return;
      answered_ = box;
      shown.push_back(box->text().toStdString());
    });
    user_.start(20);
  }
  ~RealBoxes() {
    user_.stop();
    ui::Install(previous_);
  }
  RealBoxes(const RealBoxes&) = delete;
  RealBoxes& operator=(const RealBoxes&) = delete;

  // The user reads the box and presses Enter in it.
  static bool Enter(QMessageBox* box) {
    KeyClick(box, Qt::Key_Return);
    return true;
  }

  std::vector<std::string> shown;

 private:
  ui::UserInterface* previous_;
  Answer answer_;
  QPointer<QMessageBox> answered_;  // still closing
  qt::QtUi real_;
  QTimer user_;
};

// Counts, while it lives, Qt's warnings that a window was asked to take the
// keyboard although it refuses it ("requestActivate() called for ... which
// has Qt::WindowDoesNotAcceptFocus set").
class RefusedActivations {
 public:
  RefusedActivations() { previous_ = qInstallMessageHandler(&Heard); }
  ~RefusedActivations() { qInstallMessageHandler(previous_); }
  RefusedActivations(const RefusedActivations&) = delete;
  RefusedActivations& operator=(const RefusedActivations&) = delete;
  static int Count() { return count_; }

 private:
  static void Heard(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains("requestActivate()")) ++count_;
    if (previous_) previous_(type, context, text);
  }
  static inline QtMessageHandler previous_ = nullptr;
  static inline int count_ = 0;
};

class BatchUnderX : public RerunTest {
 protected:
  XSession x;
  std::unique_ptr<OtherProgram> other;
  int typed = 0;         // keys typed into the other program so far
  bool keysLost = false;  // some did not arrive there

  void SetUp() override {
    RerunTest::SetUp();
    OpenMainWithRunWindows();
    InstallExperimentList();
    StartBesideAnotherProgram(x, other, main.get(), dir / "keys.txt");
  }
  void TearDown() override {
    crop::SetDayObserver(nullptr);
    EndRunWindows();
    other.reset();
    RerunTest::TearDown();
  }

  xcb_window_t MainWindowId() const { return static_cast<xcb_window_t>(main->winId()); }

  // The user turns to the other program: the window manager activates it.
  void Leave(const char* when) {
    EXPECT_TRUE(x.Activate(other->Window())) << "the other program could not be activated " << when;
  }
  // The user comes back to Kelvo's window.
  void ComeBack(const char* when) {
    EXPECT_TRUE(x.Activate(MainWindowId())) << "Kelvo could not be activated " << when;
  }
  // The user, in the other program, types two spaces, and they arrive there.
  void TypeThere(const char* when) {
    EXPECT_EQ(x.ActiveWindow(), other->Window()) << "the other program lost its window " << when;
    EXPECT_EQ(x.InputFocus(), other->Window()) << "the other program lost the keyboard " << when;
    if (keysLost) return;  // counted already; no second wait
    x.Type({"space", "space"});
    typed += 2;
    keysLost = !XSession::WaitUntil([&] { return other->KeysReceived() >= typed; });
    EXPECT_FALSE(keysLost) << "the spaces typed " << when << " did not reach the other program";
  }
};

class KeyboardStays : public BatchUnderX, public ::testing::WithParamInterface<bool> {};

// The batch reruns three experiments that have results. The user goes to
// the other program as the batch checks its first experiment and types there
// during the checks and the first run; comes back to Kelvo during the second
// run and leaves again later in it; and types there during the third run and
// after the batch. Every key arrives in the other program, which keeps the
// keyboard throughout, and every run completes whole. With the list
// maximised, the editors and the results window the batch opens come
// forward in the maximised area, as the area shows them.
TEST_P(KeyboardStays, WhileTheBatchChecksAndRuns) {
  const bool maximised = GetParam();
  crop::test::RunFiles f(maximised ? "xkeysmax" : "xkeys");
  const std::vector<double> ids = ThreeExperiments(f);
  for (double id : ids) RunOne(f, id);
  const long seasonal = f.Count("SELECT COUNT(*) FROM [Results_Seasonal]");
  ASSERT_GT(seasonal, 0);
  f.Exec(f.Xdb, "UPDATE [Experiments] SET [Frop] = 5");  // 73 daily rows instead of 53
  CloseStatusWindow();
  frmListExp* list = ListWithAllSelected(f);
  ASSERT_NE(list, nullptr);
  if (maximised) FrameOf(list)->showMaximized();
  QApplication::processEvents();

  RealBoxes boxes(RealBoxes::Enter);
  ExperimentListHooks& hooks = ExpListHooks();
  const auto check = hooks.checkEditor;
  int checks = 0;
  hooks.checkEditor = [&](QWidget* editor, std::string& why) {
    if (checks++ == 0)
      Leave("as the batch checks its first experiment");
    TypeThere("during the checks");
    return check(editor, why);
  };
  crop::SetDayObserver([&](const crop::RunContext& r) {
    const auto run = std::find(ids.begin(), ids.end(), r.ExpID) - ids.begin();
    if (run == 0 && r.cDay == 20) TypeThere("during the first run");
    if (run == 1 && r.cDay == 10) ComeBack("during the second run");
    if (run == 1 && r.cDay == 150) {
      Leave("later in the second run");
      TypeThere("during the second run");
    }
    if (run == 2 && r.cDay == 20) TypeThere("during the third run");
  });
  Click(list->cmdRun, Qt::LeftButton);
  crop::SetDayObserver(nullptr);
  hooks.checkEditor = check;
  QApplication::processEvents();
  TypeThere("after the batch");

  EXPECT_EQ(checks, 3);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0], "You have selected to run 3 experiments.  Do you want to continue?");
  for (double id : ids) EXPECT_EQ(Days(f, id), 73) << "experiment " << IdText(id);
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Seasonal]"), seasonal);
  const std::vector<std::string>& events = StatusWindow().ListEvents();
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const std::string& e) { return e.rfind("Run completed: ", 0) == 0; }),
            3);
}

INSTANTIATE_TEST_SUITE_P(List, KeyboardStays, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Maximised" : "Normal"; });

// The user stays in Kelvo through a batch, the list at its normal size and
// maximised, and presses Enter on the run question with the keyboard: Kelvo
// keeps the keyboard throughout, each run's status window comes in front
// with the keyboard focus on its stop button, and the results window the
// batch opens comes in front with the focus, as the area shows it (maximised
// where the list is).
TEST_F(BatchUnderX, TheUserWhoStaysInKelvoHasItsWindowsInFrontWithTheKeyboard) {
  crop::test::RunFiles f("xstays");
  const std::vector<double> ids = ThreeExperiments(f);
  frmListExp* list = ListWithAllSelected(f);
  ASSERT_NE(list, nullptr);
  for (const bool maximised : {false, true}) {
    SCOPED_TRACE(maximised ? "the list maximised" : "the list at its normal size");
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
      if (qobject_cast<frmResults*>(sub->widget())) sub->close();
    Flush();
    ShowInFront(list);
    ShowFrameAs(FrameOf(list), maximised ? Qt::WindowMaximized : Qt::WindowNoState);
    ComeBack("before the batch");
    RealBoxes boxes([&](QMessageBox* box) {
      if (x.InputFocus() != static_cast<xcb_window_t>(box->winId())) return false;
      x.Type({"Return"});
      return true;
    });
    int runs = 0, keyboard = 0, statusInFront = 0;
    crop::SetDayObserver([&](const crop::RunContext& r) {
      if (r.cDay != 100) return;
      ++runs;
      if (x.HasKeyboard(MainWindowId())) ++keyboard;
      FrmStatus* status = StatusForm();
      if (status && main->mdiArea()->activeSubWindow() == FrameOf(status) &&
          QApplication::focusWidget() == status->CmdCancelRun)
        ++statusInFront;
    });
    Click(list->cmdRun, Qt::LeftButton);
    crop::SetDayObserver(nullptr);
    Flush();
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(keyboard, runs) << "Kelvo lost the keyboard during a run";
    EXPECT_EQ(statusInFront, runs) << "a run's status window was not in front with the focus";
    EXPECT_TRUE(x.HasKeyboard(MainWindowId())) << "Kelvo lost the keyboard after the batch";
    QMdiSubWindow* results = main->mdiArea()->activeSubWindow();
    ASSERT_NE(results, nullptr);
    EXPECT_NE(qobject_cast<frmResults*>(results->widget()), nullptr)
        << "the results window is not in front";
    EXPECT_TRUE(results->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(results->isMaximized(), maximised);
    CloseStatusWindow();
  }
}

// The user goes to the other program as the batch checks its first
// experiment; each of the next four names a weather station that no weather
// file holds, and its check waits on a box that says so. While a box waits,
// Kelvo's window asks for the user's attention; neither the box nor Kelvo's
// window is on the screen over the other program's window, and the other
// program keeps the keyboard: the keys the user types there arrive there.
// The user comes back to Kelvo (as with a click on its task-bar entry): the
// box comes with the keyboard, a click into it keeps it there, and Enter
// answers it; the mark goes. Then the user goes to the other program again
// as the batch checks the next experiment. The batch runs the two others.
TEST_F(BatchUnderX, ABoxTheBatchWaitsOnLeavesTheOtherProgramInFront) {
  crop::test::RunFiles f("xattention");
  const std::vector<double> ids = ThreeExperiments(f);
  constexpr int kBoxes = 4;
  std::vector<double> all = {ids[0]};
  for (int k = 0; k < kBoxes; ++k) {
    const double id = ids[0] + 10 + k;
    f.Exec(f.Xdb,
           "INSERT INTO [Experiments] ([ExpID], [Title], [NYrs], [SYear], [SDOY], [Frop],"
           " [SoilID], [StationID], [ISwWat], [ISwNit], [ISwPho]) SELECT ?, ?, [NYrs], [SYear],"
           " [SDOY], [Frop], [SoilID], 'NOWHERE', [ISwWat], [ISwNit], [ISwPho]"
           " FROM [Experiments] WHERE [ExpID] = ?",
           {db::Value(id), db::Value("Nowhere " + std::to_string(k + 1)), db::Value(ids[0])});
    AddMaize(f, id, ("Nowhere " + std::to_string(k + 1)).c_str());
    all.push_back(id);
  }
  all.push_back(ids[1]);
  f.Exec(f.Xdb, "DELETE FROM [Experiments] WHERE [ExpID] = ?", {db::Value(ids[2])});
  bool ok = false;
  WindowCaller caller(main.get());
  OpenDataFile(&caller, f.Xdb, ok);
  ASSERT_TRUE(ok);
  frmListExp* list = frmListExp::OpenWindows().back();
  ASSERT_EQ(list->ListExp->count(), kBoxes + 2);
  list->ListExp->selectAll();

  // Each station's box, looked at again until each step is seen (or the
  // step's patience runs out): while the user is in the other program, and
  // once the box has waited a moment (the window manager has had time to put
  // on the screen whatever it was asked to), what the user sees and where
  // the keys go; then the user comes back, finds the box with the keyboard,
  // clicks into it and presses Enter.
  struct Seen {
    bool marked = false, keyboardThere = false, keysArrived = false, boxOver = false,
         frameOver = false, boxTookKeyboard = false, keptAfterClick = false;
  };
  std::vector<Seen> seen;
  enum class Step { Away, Back, Clicked } step = Step::Away;
  using Clock = std::chrono::steady_clock;
  Clock::time_point since{};
  bool left = false;  // the user is in the other program
  RealBoxes boxes([&](QMessageBox* box) {
    if (box->text().startsWith("You have selected to run")) return RealBoxes::Enter(box);
    const auto waited = [&](int ms) { return Clock::now() - since > std::chrono::milliseconds(ms); };
    const auto boxWindow = static_cast<xcb_window_t>(box->winId());
    switch (step) {
      case Step::Away: {
        if (since == Clock::time_point{}) {
          since = Clock::now();
          seen.emplace_back();
        }
        Seen& now = seen.back();
        now.marked = x.DemandsAttention(MainWindowId());
        if ((!now.marked && !waited(10000)) || !waited(300)) return false;
        now.keyboardThere = x.HasKeyboard(other->Window());
        now.boxOver = x.ShownAbove(boxWindow, other->Window());
        now.frameOver = x.ShownAbove(MainWindowId(), other->Window());
        x.Type({"space", "b"});
        typed += 2;
        now.keysArrived = XSession::WaitUntil([&] { return other->KeysReceived() >= typed; });
        if (!now.keysArrived) typed = other->KeysReceived();
        x.AskToActivate(MainWindowId());
        left = false;
        step = Step::Back;
        since = Clock::now();
        return false;
      }
      case Step::Back:
        seen.back().boxTookKeyboard = x.InputFocus() == boxWindow;
        if (!seen.back().boxTookKeyboard && !waited(10000)) return false;
        if (!seen.back().boxTookKeyboard) break;  // answered without the keyboard below
        XSession::Click(boxWindow, 10, 10);
        step = Step::Clicked;
        since = Clock::now();
        return false;
      case Step::Clicked:
        seen.back().keptAfterClick = x.InputFocus() == boxWindow;
        if (!seen.back().keptAfterClick && !waited(2000)) return false;
        if (!seen.back().keptAfterClick) break;
        x.Type({"Return"});
        step = Step::Away;
        since = {};
        return true;
    }
    step = Step::Away;
    since = {};
    return RealBoxes::Enter(box);
  });
  ExperimentListHooks& hooks = ExpListHooks();
  const auto check = hooks.checkEditor;
  hooks.checkEditor = [&](QWidget* editor, std::string& why) {
    if (!left) {
      Leave("as the batch checks an experiment");
      TypeThere("during the checks");
      left = true;
    }
    return check(editor, why);
  };
  const int refusedBefore = RefusedActivations::Count();
  {
    RefusedActivations refused;
    Click(list->cmdRun, Qt::LeftButton);
  }
  hooks.checkEditor = check;
  QApplication::processEvents();

  EXPECT_EQ(RefusedActivations::Count() - refusedBefore, 0)
      << "Qt was asked to activate a box that refuses the keyboard";
  ASSERT_EQ(boxes.shown.size(), 1u + kBoxes);
  ASSERT_EQ(seen.size(), static_cast<size_t>(kBoxes));
  for (int k = 0; k < kBoxes; ++k) {
    SCOPED_TRACE("box " + std::to_string(k + 1));
    EXPECT_NE(boxes.shown[1 + k].find("NOWHERE"), std::string::npos) << boxes.shown[1 + k];
    EXPECT_TRUE(seen[k].marked) << "Kelvo's window did not ask for attention while the box waited";
    EXPECT_TRUE(seen[k].keyboardThere) << "the box took the keyboard from the other program";
    EXPECT_TRUE(seen[k].keysArrived) << "keys typed while the box waited did not reach the other program";
    EXPECT_FALSE(seen[k].boxOver) << "the box is on the screen over the other program";
    EXPECT_FALSE(seen[k].frameOver) << "Kelvo's window is on the screen over the other program";
    EXPECT_TRUE(seen[k].boxTookKeyboard) << "back in Kelvo, the box did not get the keyboard";
    EXPECT_TRUE(seen[k].keptAfterClick) << "a click into the box took the keyboard from it";
  }
  EXPECT_TRUE(XSession::WaitUntil([&] {
    QApplication::processEvents();
    return !x.DemandsAttention(MainWindowId());
  })) << "the mark stayed after the user came back and answered";
  EXPECT_GT(Days(f, all.front()), 0);
  for (int k = 1; k <= kBoxes; ++k) EXPECT_EQ(Days(f, all[k]), 0);
  EXPECT_GT(Days(f, all.back()), 0);
}

using FilesUnderX = RerunTest;

// A batch near the limit of open files, under the window system, with the
// user in Kelvo: with room for what its steps take (though not for an editor
// per experiment, each with its own connections to its files) it runs to its
// end; with too little it stops at once with one box, which the window
// system shows and the user answers with Enter. Nothing waits: at the limit
// itself, the first box shown would wait for ever on the X server.
TEST_F(FilesUnderX, ABatchNearTheLimitOfOpenFilesEndsWithOneBox) {
  OpenActiveMainWithBatchWindows();
  const struct {
    long room;  // files the program may open beyond those it has open
    int experiments;
    bool run;  // else none runs
  } cases[] = {{128, 8, true}, {16, 3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.room);
    crop::test::RunFiles f("xfiles" + std::to_string(c.room));
    const std::vector<double> ids = NumberedExperiments(f, c.experiments);
    frmListExp* list = ListOf(f);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> shown;
    {
      const NoWaiting guard;
      const FileLimit limit(c.room);
      RealBoxes user(&RealBoxes::Enter);
      RunAll(list);
      shown = user.shown;
    }
    ASSERT_EQ(shown.size(), c.run ? 1u : 2u) << ::testing::PrintToString(shown);
    if (!c.run) {
      EXPECT_NE(shown[1].find("Kelvo cannot open the files of another experiment: "),
                std::string::npos)
          << shown[1];
    }
    for (double id : ids) EXPECT_EQ(Days(f, id), c.run ? 53 : 0) << IdText(id);
    main->mdiArea()->closeAllSubWindows();
    Flush();
  }
  EndRunWindows();
}

// The user clicks the close button of the help window, open beside the
// list, as a batch checks its first experiment, and turns to the other
// program as it checks the second, which names a weather station no file
// holds: the box that says so waits while the user is away. The user comes
// back, the box comes with the keyboard, and Enter answers it. The close
// clicked is the batch's to carry out once it has ended, however its box
// waited and was answered: the help window stays through the box and the
// run after it, and closes once the batch is done.
TEST_F(BatchUnderX, AClickedCloseWaitsThroughAWaitingBoxForTheBatchsEnd) {
  crop::test::RunFiles f("xclosewaits");
  const BatchWithABox b = HelpBesideABatchWithABox(f);
  if (HasFailure()) return;
  QMdiSubWindow* helpFrame = b.help;
  QPointer<QWidget> help = helpFrame;
  QPushButton* helpX = b.helpClose;
  frmListExp* list = b.list;
  ShowInFront(list);
  // Beside the list, its close button in sight.
  helpFrame->setGeometry(list->parentWidget()->geometry().right() + 10, 0, 380, 300);
  Flush();
  bool away = false, answered = false, closedDuring = false;
  RealBoxes boxes([&](QMessageBox* box) {
    if (box->text().startsWith("You have selected to run")) return RealBoxes::Enter(box);
    if (away) {  // the box waits: the user comes back to Kelvo's window
      away = false;
      x.AskToActivate(MainWindowId());
      return false;
    }
    if (x.InputFocus() != static_cast<xcb_window_t>(box->winId())) return false;
    x.Type({"Return"});
    // Events run a while as the box goes, before the batch goes on.
    QEventLoop after;
    QTimer::singleShot(150, &after, &QEventLoop::quit);
    after.exec();
    answered = true;
    return true;
  });
  ExperimentListHooks& hooks = ExpListHooks();
  const auto check = hooks.checkEditor;
  int checks = 0;
  hooks.checkEditor = [&](QWidget* editor, std::string& why) {
    closedDuring = closedDuring || !help || !help->isVisible();
    if (checks == 0) {
      // The help window in sight over the editor the check opened.
      helpFrame->raise();
      const QPoint at = helpX->mapTo(main.get(), helpX->rect().center());
      x.ClickAt(MainWindowId(), at.x(), at.y());
    }
    if (checks++ == 1) {
      Leave("as the batch checks the experiment whose station is missing");
      away = true;
    }
    return check(editor, why);
  };
  crop::SetDayObserver([&](const crop::RunContext&) {
    closedDuring = closedDuring || !help || !help->isVisible();
  });
  // As the batch ends: the watch ends there, the close is carried out after.
  bool atTheEnd = false;
  KeyClickThenLook(list->cmdRun, Qt::Key_Space, [&] {
    crop::SetDayObserver(nullptr);
    hooks.checkEditor = check;
    atTheEnd = help && help->isVisible();
  });

  EXPECT_EQ(checks, 3);
  ASSERT_TRUE(answered);
  ExpectTheCloseWaitedForTheBatch(f, b, boxes.shown, closedDuring, atTheEnd, help);
}

// ---- Closes clicked during a batch ----

// Counts the closes a window is sent (after the input gate has looked at
// them: a close the gate keeps for later is not sent yet).
class CloseCount : public QObject {
 public:
  explicit CloseCount(QWidget* window) { window->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Close) ++count;
    return false;
  }
};

// The user clicks, with the mouse, at a point of a child window's frame (in
// the frame's coordinates) that nothing covers, and the test says so.
void ClickInFrame(XSession& x, QMainWindow* main, QWidget* frame, QPoint at) {
  const QPoint inMain = frame->mapTo(main, at);
  QWidget* under = main->childAt(inMain);
  ASSERT_TRUE(under == frame || frame->isAncestorOf(under))
      << "the point clicked in " << frame->windowTitle().toStdString() << " is covered by "
      << (under ? under->metaObject()->className() : "nothing");
  x.ClickAt(static_cast<xcb_window_t>(main->winId()), inMain.x(), inMain.y());
}

// During a batch the user closes windows with the mouse: as the batch
// checks its second experiment, the X button of an editor open beside the
// list, and as it checks the third, the editor's frame's close box; during
// the first run, while the status window has switched the other windows
// off, the list's frame's close box. Nothing closes while the batch goes on,
// and every run is whole. Once the batch has ended each window clicked
// closes, once: the editor is sent one close (asked for twice, by its X
// and by its close box), and the list closes although its frame was off as
// its close box was clicked.
TEST_F(BatchUnderX, ClosesClickedDuringTheBatchAreCarriedOutOnceAtItsEnd) {
  crop::test::RunFiles f("xcloses");
  const std::vector<double> ids = ThreeExperiments(f);
  frmListExp* list = ListOf(f);
  ASSERT_NE(list, nullptr);
  frmExp* editor = OpenFromList(list, 0, f, ids[0]);
  ASSERT_NE(editor, nullptr);
  // The list and the editor side by side at the foot of the area, where the
  // editors the checks open and the status window leave them in sight.
  QMdiArea* area = main->mdiArea();
  const QSize size(360, 220);
  const int top = area->viewport()->height() - size.height() - 5;
  QPointer<QWidget> listFrame = FrameOf(list), editorFrame = FrameOf(editor);
  listFrame->setGeometry(QRect(QPoint(5, top), size));
  editorFrame->setGeometry(QRect(QPoint(size.width() + 20, top), size));
  auto* editorSub = qobject_cast<QMdiSubWindow*>(editorFrame.data());
  auto* listSub = qobject_cast<QMdiSubWindow*>(listFrame.data());
  ASSERT_TRUE(editorSub && listSub);
  CloseCount editorCloses(editorFrame);
  list->ListExp->selectAll();
  Flush();
  ComeBack("before the batch");

  RealBoxes boxes(RealBoxes::Enter);
  ExperimentListHooks& hooks = ExpListHooks();
  const auto check = hooks.checkEditor;
  int checks = 0;
  hooks.checkEditor = [&](QWidget* checked, std::string& why) {
    ++checks;
    for (QWidget* w : {listFrame.data(), editorFrame.data()}) w->raise();
    if (checks == 2)
      ClickInFrame(x, main.get(), editorFrame,
                   editor->cmdClose->mapTo(editorFrame, editor->cmdClose->rect().center()));
    if (checks == 3) ClickInFrame(x, main.get(), editorFrame, CloseBoxOf(editorSub).center());
    return check(checked, why);
  };
  bool clickedInRun = false, goneDuring = false;
  crop::SetDayObserver([&](const crop::RunContext& r) {
    goneDuring = goneDuring || !listFrame || !editorFrame || !listFrame->isVisible() ||
                 !editorFrame->isVisible();
    if (r.ExpID != ids[0] || r.cDay != 30) return;
    EXPECT_FALSE(listFrame->isEnabled()) << "the status window left the list on during the run";
    listFrame->raise();
    ClickInFrame(x, main.get(), listFrame, CloseBoxOf(listSub).center());
    clickedInRun = true;
  });
  // As the batch ends, before the events that carry out the closes kept.
  int closesBefore = -1;
  ClickThenLook(list->cmdRun, [&] {
    crop::SetDayObserver(nullptr);
    hooks.checkEditor = check;
    EXPECT_EQ(checks, 3);
    EXPECT_TRUE(clickedInRun);
    EXPECT_FALSE(goneDuring) << "a window closed while the batch went on";
    for (double id : ids) EXPECT_EQ(Days(f, id), 53) << IdText(id);
    EXPECT_TRUE(editorFrame && listFrame) << "a window went as the batch ended";
    closesBefore = editorCloses.count;
  });
  for (int pass = 0; pass < 5; ++pass) Flush();
  EXPECT_EQ(closesBefore, 0) << "the editor was sent a close during the batch";
  EXPECT_TRUE(!editorFrame || !editorFrame->isVisible()) << "the editor's close was not carried out";
  EXPECT_EQ(editorCloses.count, 1) << "the editor's close was not carried out once";
  EXPECT_TRUE(!listFrame || !listFrame->isVisible())
      << "the close box clicked on the list's frame, off during the run, was not carried out";
}

// ---- A click beside a box ----

// Where the user clicks beside the box: on a window of Kelvo that the box
// holds.
struct BesideCase {
  const char* name;
  // The point clicked, in the main window: the editor's Validate... button,
  // the experiment list, the main window's menu bar.
  QPoint (*at)(QMainWindow* main, frmExp* editor, frmListExp* list);
};
void PrintTo(const BesideCase& c, std::ostream* os) { *os << c.name; }

QPoint CenterIn(QMainWindow* main, QWidget* w) { return w->mapTo(main, w->rect().center()); }

constexpr BesideCase kBeside[] = {
    {"TheEditorsValidateButton",
     [](QMainWindow* main, frmExp* editor, frmListExp*) {
       return CenterIn(main, editor->cmdValidateExp);
     }},
    {"TheExperimentList",
     [](QMainWindow* main, frmExp*, frmListExp* list) { return CenterIn(main, list->ListExp); }},
    {"TheMenuBar",
     [](QMainWindow* main, frmExp*, frmListExp*) {
       QWidget* bar = main->menuBar();
       return bar->mapTo(main, QPoint(bar->width() - 5, bar->height() / 2));
     }},
};

class ClickBesideABox : public BatchUnderX, public ::testing::WithParamInterface<BesideCase> {};

// An experiment whose weather station no file holds opens in its editor,
// whose load waits on the box that says so; the box has the keyboard. The
// user clicks beside the box, on a window of Kelvo that the box holds (the
// editor's Validate... button, the list, the menu bar): as a box that blocks
// its program, the box has the keyboard back at once, and the Return typed
// next answers it. Nothing the click was on starts; the editor opens.
TEST_P(ClickBesideABox, GivesTheKeyboardBackToTheBox) {
  crop::test::RunFiles f(std::string("xbeside") + GetParam().name);
  const std::vector<double> ids = ThreeExperiments(f);
  f.Exec(f.Xdb, "UPDATE [Experiments] SET [StationID] = 'ZZZZ' WHERE [ExpID] = ?",
         {db::Value(ids[1])});
  frmListExp* list = ListOf(f);
  ASSERT_NE(list, nullptr);
  QWidget* listFrame = FrameOf(list);
  listFrame->setGeometry(0, 0, listFrame->width(), listFrame->height());
  Select(list, 1);
  ComeBack("before the editor opens");
  enum class Step { Shown, Clicked, Typed } step = Step::Shown;
  using Clock = std::chrono::steady_clock;
  Clock::time_point since = Clock::now();
  const auto waited = [&](int ms) { return Clock::now() - since > std::chrono::milliseconds(ms); };
  bool boxHadKeyboard = false, keptAfterClick = false, answeredOtherwise = false;
  std::string text;  // of the box
  RealBoxes boxes([&](QMessageBox* box) {
    const auto boxWindow = static_cast<xcb_window_t>(box->winId());
    switch (step) {
      case Step::Shown: {
        text = box->text().toStdString();
        // The box has the keyboard, and the program has heard so.
        boxHadKeyboard = x.InputFocus() == boxWindow &&
                         QGuiApplication::focusWindow() == box->windowHandle();
        if (!boxHadKeyboard && !waited(5000)) return false;
        frmExp* editor = nullptr;
        for (QWidget* w : QApplication::allWidgets())
          if (auto* e = qobject_cast<frmExp*>(w); e && e->isVisible()) editor = e;
        if (!editor) return false;
        // The box beside the editor, off the point clicked.
        box->move(main->mapToGlobal(QPoint(main->width() - box->width() - 10, 40)));
        const QPoint at = GetParam().at(main.get(), editor, list);
        x.ClickAt(MainWindowId(), at.x(), at.y());
        step = Step::Clicked;
        since = Clock::now();
        return false;
      }
      case Step::Clicked:
        // The window manager and the program have had time to do what the
        // click asked.
        if (!waited(500)) return false;
        keptAfterClick = x.InputFocus() == boxWindow;
        x.Type({"Return"});
        step = Step::Typed;
        since = Clock::now();
        return false;
      case Step::Typed:
        // Still there: the Return went elsewhere. The user presses it in
        // the box.
        if (!waited(2000)) return false;
        answeredOtherwise = true;
        break;
    }
    return RealBoxes::Enter(box);
  });
  Click(list->cmdOpenExp);
  Flush();
  ASSERT_EQ(step, Step::Typed) << "the box did not come up";
  EXPECT_NE(text.find("ZZZZ"), std::string::npos) << text;
  EXPECT_TRUE(boxHadKeyboard) << "the box did not have the keyboard as it showed";
  EXPECT_TRUE(keptAfterClick) << "a click on " << GetParam().name << " took the keyboard from the box";
  EXPECT_FALSE(answeredOtherwise) << "the Return typed after the click did not answer the box";
  EXPECT_NE(ExpListHooks().findEditor(f.Xdb, IdText(ids[1])), nullptr) << "the editor did not open";
  EXPECT_FALSE(StatusWindowExists() && StatusWindow().Caption().find("Validat") != std::string::npos)
      << "the click started a validation";
}

INSTANTIATE_TEST_SUITE_P(Box, ClickBesideABox, ::testing::ValuesIn(kBeside),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- A box that comes up as the user turns to another program ----

// When the user turns to the other program, next to the making and the
// showing of a box the batch's checks wait on.
enum class Turn {
  BeforeTheBoxIsMade,       // the switch done as the check of the experiment begins
  AsTheBoxIsMade,           // asked for as the check begins, racing the box's making
  BetweenMakingAndShowing,  // done while the box, made, is slow to come up
  AsTheBoxShows,            // asked for as the box is about to be shown
  AsTheBoxMaps,             // asked for as soon as the box is seen on the screen
  AfterTheBoxShows,         // once the box has the keyboard
};

const char* NameOf(Turn t) {
  switch (t) {
    case Turn::BeforeTheBoxIsMade: return "BeforeTheBoxIsMade";
    case Turn::AsTheBoxIsMade: return "AsTheBoxIsMade";
    case Turn::BetweenMakingAndShowing: return "BetweenMakingAndShowing";
    case Turn::AsTheBoxShows: return "AsTheBoxShows";
    case Turn::AsTheBoxMaps: return "AsTheBoxMaps";
    case Turn::AfterTheBoxShows: return "AfterTheBoxShows";
  }
  return "";
}

// A cell of the table: the moment, and how many times it is tried.
struct TurnCell {
  Turn turn;
  int tries;
};
void PrintTo(const TurnCell& c, std::ostream* os) { *os << NameOf(c.turn) << " x" << c.tries; }

// Each moment around a box is tried so many times: ten, but for the user
// who has left before the box is made, whom the test of the boxes a batch
// waits on meets four times already.
TurnCell CellOf(Turn t) { return {t, t == Turn::BeforeTheBoxIsMade ? 4 : 10}; }

class BoxAsTheUserTurns : public BatchUnderX, public ::testing::WithParamInterface<TurnCell> {
 protected:
  std::unique_ptr<crop::test::RunFiles> files;
  std::vector<double> ids;
  frmListExp* list = nullptr;

  void SetUp() override {
    BatchUnderX::SetUp();
    if (HasFatalFailure()) return;
    files = std::make_unique<crop::test::RunFiles>(std::string("xturn") + NameOf(GetParam().turn));
    ids = ThreeExperiments(*files);
    files->Exec(files->Xdb, "UPDATE [Experiments] SET [StationID] = 'ZZZZ' WHERE [ExpID] = ?",
                {db::Value(ids[1])});
    list = ListWithAllSelected(*files);
    ASSERT_NE(list, nullptr);
  }
  void TearDown() override {
    qt::SetBeforeBoxShows(nullptr);
    BatchUnderX::TearDown();
  }

  // What one try saw of the station's box.
  struct Seen {
    bool shown = false;            // the box came up
    bool keysArrived = false;      // the keys typed in the other program arrived there
    bool otherKept = false;        // the other program kept the keyboard meanwhile
    bool boxAbove = false;         // the box was on the screen over the other program
    bool frameAbove = false;       // so was Kelvo's window
    bool boxTookKeyboard = false;  // back in Kelvo, the box had the keyboard
    bool answeredOnReturn = false; // and the user's Enter answered it
  };

  // One try: the batch of the three experiments, the second of which names
  // a weather station no file holds; its check waits on a box that says so.
  // The user turns to the other program at the moment, types Enter, a space
  // and a letter there, comes back to Kelvo's window and answers the box
  // with Enter.
  Seen Try(Turn turn) {
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
      if (qobject_cast<frmExp*>(sub->widget()) || qobject_cast<frmResults*>(sub->widget()))
        sub->close();
    Flush();
    ComeBack("before the batch");
    Seen seen;
    const xcb_window_t there = other->Window();
    // The user turns away, and waits until the window manager has done so
    // when `done`.
    auto turnAway = [&](bool done) {
      if (done) Leave("next to the box");
      else x.AskToActivate(there);
    };
    ExperimentListHooks& hooks = ExpListHooks();
    const auto check = hooks.checkEditor;
    int checks = 0;
    hooks.checkEditor = [&](QWidget* editor, std::string& why) {
      if (checks++ == 1 && turn == Turn::BeforeTheBoxIsMade) turnAway(true);
      if (checks == 2 && turn == Turn::AsTheBoxIsMade) turnAway(false);
      return check(editor, why);
    };
    qt::SetBeforeBoxShows([&](QWidget* box) {
      auto* message = qobject_cast<QMessageBox*>(box);
      if (!message || !message->text().contains("ZZZZ")) return;
      if (turn == Turn::BetweenMakingAndShowing) turnAway(true);
      if (turn == Turn::AsTheBoxShows) turnAway(false);
    });
    enum class Step { Shown, Away, Typed, Back } step = Step::Shown;
    using Clock = std::chrono::steady_clock;
    Clock::time_point since = Clock::now();
    const auto waited = [&](int ms) { return Clock::now() - since > std::chrono::milliseconds(ms); };
    int typed = other->KeysReceived();
    RealBoxes boxes([&](QMessageBox* box) {
      if (box->text().startsWith("You have selected to run")) return RealBoxes::Enter(box);
      const auto boxWindow = static_cast<xcb_window_t>(box->winId());
      switch (step) {
        case Step::Shown:
          seen.shown = true;
          if (turn == Turn::AsTheBoxMaps) turnAway(false);
          if (turn == Turn::AfterTheBoxShows) {
            if (x.InputFocus() != boxWindow && !waited(5000)) return false;
            turnAway(false);
          }
          step = Step::Away;
          since = Clock::now();
          return false;
        case Step::Away:
          // The window manager has had time to do whatever it was asked.
          if (!x.HasKeyboard(there) && !waited(5000)) return false;
          if (!waited(300)) return false;
          seen.boxAbove = x.ShownAbove(boxWindow, there);
          seen.frameAbove = x.ShownAbove(MainWindowId(), there);
          x.Type({"Return", "space", "k"});
          typed += 3;
          step = Step::Typed;
          since = Clock::now();
          return false;
        case Step::Typed:
          seen.keysArrived = other->KeysReceived() >= typed;
          if (!seen.keysArrived && !waited(3000)) return false;
          seen.otherKept = x.HasKeyboard(there);
          typed = other->KeysReceived();
          x.AskToActivate(MainWindowId());
          step = Step::Back;
          since = Clock::now();
          return false;
        case Step::Back:
          seen.boxTookKeyboard = x.InputFocus() == boxWindow;
          if (!seen.boxTookKeyboard && !waited(10000)) return false;
          if (!seen.boxTookKeyboard) return RealBoxes::Enter(box);
          x.Type({"Return"});
          seen.answeredOnReturn = true;
          return true;
      }
      return false;
    });
    Click(list->cmdRun, Qt::LeftButton);
    hooks.checkEditor = check;
    qt::SetBeforeBoxShows(nullptr);
    Flush();
    EXPECT_EQ(checks, 3);
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_GT(Days(*files, ids[0]), 0) << "the first experiment did not run";
    EXPECT_EQ(Days(*files, ids[1]), 0) << "the refused experiment has results";
    EXPECT_GT(Days(*files, ids[2]), 0) << "the third experiment did not run";
    CloseStatusWindow();
    return seen;
  }
};

// The user turns to the other program at one of the moments around the box
// a batch's checks wait on (its weather station is in no file): before the
// box is made, as it is made, while it is slow to come up after it was made,
// as it is shown, as soon as it is on the screen, or once it has the
// keyboard; each moment is tried several times (TriesOf). The box never
// takes the keyboard from the other program: the Enter, space and letter
// typed there arrive there and answer nothing; neither the box nor Kelvo's
// window comes over the other program; back in Kelvo's window the user finds
// the box with the keyboard and answers it with Enter, and the batch runs
// the two others.
TEST_P(BoxAsTheUserTurns, LeavesTheKeysToTheOtherProgram) {
  const TurnCell cell = GetParam();
  for (int k = 1; k <= cell.tries; ++k) {
    SCOPED_TRACE(std::string("the switch ") + NameOf(cell.turn) + ", try " + std::to_string(k));
    const Seen seen = Try(cell.turn);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(seen.shown) << "the box did not come up";
    EXPECT_TRUE(seen.keysArrived) << "keys typed in the other program did not arrive there";
    EXPECT_TRUE(seen.otherKept) << "the other program lost the keyboard";
    EXPECT_FALSE(seen.boxAbove) << "the box came over the other program";
    EXPECT_FALSE(seen.frameAbove) << "Kelvo's window came over the other program";
    EXPECT_TRUE(seen.boxTookKeyboard) << "back in Kelvo, the box did not have the keyboard";
    EXPECT_TRUE(seen.answeredOnReturn) << "the box was not answered by the user's Enter";
  }
}

INSTANTIATE_TEST_SUITE_P(Box, BoxAsTheUserTurns,
                         ::testing::Values(CellOf(Turn::BeforeTheBoxIsMade),
                                           CellOf(Turn::AsTheBoxIsMade),
                                           CellOf(Turn::BetweenMakingAndShowing),
                                           CellOf(Turn::AsTheBoxShows), CellOf(Turn::AsTheBoxMaps),
                                           CellOf(Turn::AfterTheBoxShows)),
                         [](const auto& info) { return std::string(NameOf(info.param.turn)); });

// The same on a busy machine (CTest runs it with the X server, the window
// manager and the program sharing one processor with loops that keep it
// busy): the window manager acts on each request long after it came, and
// the user's switch asked for as the box is shown is still its own. The
// instant of showing, where a box mapped before the window manager had
// acted on the switch took the keyboard, is tried thirty times.
INSTANTIATE_TEST_SUITE_P(BoxOnABusyMachine, BoxAsTheUserTurns,
                         ::testing::Values(TurnCell{Turn::AsTheBoxShows, 30}),
                         [](const auto& info) { return std::string(NameOf(info.param.turn)); });

// ---- The keyboard during a batch, as a table of moments and arrangements ----

// Where the user leaves the windows before pressing Run.
enum class Arrangement { ListNormal, ListMaximised, ListMinimised, EditorMaximised };

const char* NameOf(Arrangement a) {
  switch (a) {
    case Arrangement::ListNormal: return "ListNormal";
    case Arrangement::ListMaximised: return "ListMaximised";
    case Arrangement::ListMinimised: return "ListMinimised";
    case Arrangement::EditorMaximised: return "EditorMaximised";
  }
  return "";
}

// When the user turns to the other program: so long after pressing Enter on
// the run question, or (a negative time) as the first run has gone on a
// while; and how often each cell of the moment is tried. Ten tries show a
// race lost one time in three but for a chance of 2 in 100. The switch 2 s
// after Enter falls inside the second run, a phase of a run that the switch
// during the first run tries ten times already: fewer tries there.
struct Moment {
  const char* name;
  int afterEnterMs;
  int tries;
};
constexpr Moment kMoments[] = {{"0.1 s after Enter", 100, 10}, {"0.3 s after Enter", 300, 10},
                               {"0.5 s after Enter", 500, 10}, {"1 s after Enter", 1000, 10},
                               {"2 s after Enter", 2000, 4},   {"during the runs", -1, 10}};

// The user of one try, on a thread of its own while the program's thread is
// busy with the batch: presses Enter on the run question once it has the
// keyboard, turns to the other program at the moment, and types spaces and
// letters there until the batch has ended, watching all along that the
// other program keeps the keyboard and its window and that Kelvo's window
// does not come over it.
class User {
 public:
  // Set by the program's thread.
  std::atomic<xcb_window_t> question{XCB_NONE};  // the run question, once shown
  std::atomic<bool> runsGoOn{false};             // the first run has gone on a while
  std::atomic<bool> batchOver{false};            // the batch and its results window are done
  // Set by this thread.
  std::atomic<bool> turned{false};       // the user has turned to the other program
  std::atomic<bool> typedEnough{false};  // a few keys typed since
  std::atomic<bool> done{false};

  // What the try saw.
  bool enterPressed = false;
  int typed = 0;
  std::string lost;  // how and when the other program lost the keyboard or its place first

  User(OtherProgram& other, xcb_window_t kelvo, Moment moment)
      : other_(other), kelvo_(kelvo), moment_(moment), thread_([this] { Act(); }) {}
  ~User() { Join(); }
  // Waits for the user to be done; what the try saw may be read after.
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  User(const User&) = delete;
  User& operator=(const User&) = delete;

 private:
  using Clock = std::chrono::steady_clock;

  void Act() {
    XSession x;
    const xcb_window_t there = other_.Window();
    const auto until = Clock::now() + XSession::kPatience;
    // The question has the keyboard: Enter answers it.
    while (Clock::now() < until && (question == XCB_NONE || x.InputFocus() != question.load()))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (Clock::now() >= until) return Done();
    x.Type({"Return"});
    enterPressed = true;
    const auto enter = Clock::now();
    if (moment_.afterEnterMs >= 0)
      std::this_thread::sleep_until(enter + std::chrono::milliseconds(moment_.afterEnterMs));
    else
      while (!runsGoOn && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto turnedAt = Clock::now();
    auto at = [&] {
      return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                Clock::now() - turnedAt).count()) +
             " ms after the user turned to it" + (batchOver ? ", after the batch" : "");
    };
    x.AskToActivate(there);
    turned = true;
    // The window manager activates the other program at once: it may
    // only lose it again.
    const auto granted = Clock::now() + std::chrono::seconds(3);
    while (!x.HasKeyboard(there) && Clock::now() < granted)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!x.HasKeyboard(there))
      lost = "Kelvo took the keyboard back at once: the other program did not hold it in the " +
             at();
    // The user types on there, a space and a letter at a time, and looks
    // between the keys, to the end; once Kelvo has taken the keyboard, the
    // user stops typing (what Kelvo would make of the keys is not this
    // test's to find out).
    const char* letters = "kelvo";
    int afterBatch = 0;
    for (int burst = 0; Clock::now() < until && lost.empty(); ++burst) {
      for (int look = 0; look < 3 && lost.empty(); ++look) {
        if (x.ActiveWindow() != there)
          lost = "another window was made active " + at();
        else if (x.InputFocus() != there)
          lost = "the keyboard went elsewhere " + at();
        else if (x.ShownAbove(kelvo_, there))
          lost = "Kelvo's window came over it " + at();
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
      }
      if (!lost.empty()) break;
      x.Type({"space", QString(QChar(letters[burst % 5]))});
      typed += 2;
      if (typed >= 4) typedEnough = true;
      if (batchOver && (afterBatch += 2) >= 2) break;
    }
    Done();
  }
  void Done() {
    turned = typedEnough = true;
    done = true;
  }

  OtherProgram& other_;
  xcb_window_t kelvo_;
  Moment moment_;
  std::thread thread_;
};

class KeyboardTable : public BatchUnderX, public ::testing::WithParamInterface<Arrangement> {
 protected:
  std::unique_ptr<crop::test::RunFiles> made;  // after the fixture's program folder
  crop::test::RunFiles& Files() { return *made; }
  std::vector<double> ids;
  std::vector<long> days, seasons;  // of each experiment's whole run
  frmListExp* list = nullptr;

  void SetUp() override {
    BatchUnderX::SetUp();
    if (HasFatalFailure()) return;
    made = std::make_unique<crop::test::RunFiles>(std::string("xtable") + NameOf(GetParam()));
    crop::test::RunFiles& files = Files();
    // Two experiments of the fixture's maize season, each run whole once.
    ids = ThreeExperiments(files);
    ids.pop_back();
    files.Exec(files.Xdb, "DELETE FROM [Experiments] WHERE [ExpID] > ?", {db::Value(ids[1])});
    for (double id : ids) {
      RunOne(files, id);
      days.push_back(Days(files, id));
      seasons.push_back(Seasons(id));
      ASSERT_GT(days.back(), 0);
      ASSERT_GT(seasons.back(), 0);
    }
    CloseStatusWindow();
    bool ok = false;
    WindowCaller caller(main.get());
    OpenDataFile(&caller, files.Xdb, ok);
    ASSERT_TRUE(ok);
    list = frmListExp::OpenWindows().back();
    ASSERT_EQ(list->ListExp->count(), 2);
  }

  long Seasons(double id) {
    return Files().Count("SELECT COUNT(*) FROM [Results_Seasonal] WHERE [ExpID] = " + IdText(id));
  }

  // The windows as the user leaves them, Kelvo active, both rows selected.
  void Arrange() {
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
      if (qobject_cast<frmExp*>(sub->widget()) || qobject_cast<frmResults*>(sub->widget()))
        sub->close();
    Flush();
    QWidget* frame = FrameOf(list);
    ShowFrameAs(frame, Qt::WindowNoState);
    ShowInFront(list);
    switch (GetParam()) {
      case Arrangement::ListNormal:
        break;
      case Arrangement::ListMaximised:
        ShowFrameAs(frame, Qt::WindowMaximized);
        break;
      case Arrangement::ListMinimised:
        ShowFrameAs(frame, Qt::WindowMinimized);
        break;
      case Arrangement::EditorMaximised:
        if (QWidget* editor = OpenFromList(list, 0, Files(), ids[0]))
          ShowFrameAs(FrameOf(editor), Qt::WindowMaximized);
        break;
    }
    list->ListExp->clearSelection();
    for (int row = 0; row < 2; ++row) list->ListExp->item(row)->setSelected(true);
    Flush();
  }

  // One try: the batch of both experiments, the user turning away at the
  // moment. Failures name the cell and the try.
  void Try(const Moment& moment) {
    Arrange();
    ComeBack("before the batch");
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    const int before = other->KeysReceived();
    User user(*other, MainWindowId(), moment);
    // The run question shows: the user reads it and presses Enter.
    QTimer question;
    QObject::connect(&question, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(qt::BoxWaitedOn());
      if (!box || !box->isVisible() || !box->text().startsWith("You have selected to run")) return;
      user.question = static_cast<xcb_window_t>(box->winId());
      if (user.done) KeyClick(box, Qt::Key_Return);  // the user gave up on it
    });
    question.start(5);
    // Any other box is answered with Enter, and fails the try.
    RealBoxes boxes([](QMessageBox* box) {
      return !box->text().startsWith("You have selected to run") && RealBoxes::Enter(box);
    });
    crop::SetDayObserver([&](const crop::RunContext& r) {
      // Until the user turns away, the runs take their time (a day a few
      // milliseconds): the moments fall in the checks, the first and the
      // second run.
      if (!user.turned) std::this_thread::sleep_for(std::chrono::milliseconds(3));
      if (r.ExpID == ids[0] && r.cDay == 60) user.runsGoOn = true;
      // The last run waits until the user has typed a few keys: the switch
      // comes before the batch's end, whatever the moment.
      if (r.ExpID == ids[1] && r.cDay == 200)
        XSession::WaitUntil([&] { return user.typedEnough.load(); });
    });
    // Run, clicked where the list shows it; with the list minimised or behind
    // a maximised editor the list's command itself, as a click would first
    // bring the list forward and so change the arrangement under test.
    if (GetParam() == Arrangement::ListNormal || GetParam() == Arrangement::ListMaximised)
      Click(list->cmdRun);
    else
      list->RunSelectedExperiments();
    crop::SetDayObserver(nullptr);
    question.stop();
    user.batchOver = true;
    XSession::WaitUntil([&] {
      QApplication::processEvents();
      return user.done.load();
    });
    user.Join();
    ASSERT_TRUE(user.enterPressed) << "the run question did not get the keyboard";
    EXPECT_EQ(user.lost, "") << "the other program lost the keyboard or its place";
    EXPECT_TRUE(XSession::WaitUntil([&] { return other->KeysReceived() - before >= user.typed; }))
        << other->KeysReceived() - before << " of " << user.typed
        << " keys typed reached the other program";
    for (size_t k = 0; k < ids.size(); ++k) {
      EXPECT_EQ(Days(Files(), ids[k]), days[k]) << "experiment " << k + 1 << " lost daily rows";
      EXPECT_EQ(Seasons(ids[k]), seasons[k]) << "experiment " << k + 1 << " lost its season";
    }
    EXPECT_TRUE(boxes.shown.empty());
    CloseStatusWindow();
  }
};

// The user starts a run of two experiments that already have results from
// the list (at its normal size, maximised, minimised, or behind a maximised
// editor), presses Enter on the question, and turns to another program at
// one of the moments: 0.1 to 2 seconds after Enter (the checks open the
// editors, the runs show the status window, the batch opens its results
// window) or as the first run goes on, each moment several times (kMoments).
// The other program keeps the keyboard and stays over Kelvo's window
// throughout, every key typed there arrives there, and every run is whole
// (its daily rows and its seasonal row).
TEST_P(KeyboardTable, StaysWithTheOtherProgramAtEveryMoment) {
  for (const Moment& moment : kMoments)
    for (int k = 1; k <= moment.tries; ++k) {
      SCOPED_TRACE(std::string(NameOf(GetParam())) + ", the switch " + moment.name + ", try " +
                   std::to_string(k));
      Try(moment);
      if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Batch, KeyboardTable,
                         ::testing::Values(Arrangement::ListNormal, Arrangement::ListMaximised,
                                           Arrangement::ListMinimised,
                                           Arrangement::EditorMaximised),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

// ---- A close key during a batch, as a table of moments ----

// When, in the fifth run of a batch of ten, the user clicks the list's title
// bar (and 0.05 s later presses Ctrl+W): on the run's day so-and-so.
struct CloseKeyMoment {
  const char* name;
  int day;
};
constexpr CloseKeyMoment kCloseKeyMoments[] = {
    {"as the fifth run starts", 1}, {"in the middle of it", 180}, {"as it ends", 362}};
constexpr int kCloseKeyTries = 3;
void PrintTo(const CloseKeyMoment& m, std::ostream* os) { *os << m.name; }

class CloseKeyTable : public BatchUnderX,
                      public ::testing::WithParamInterface<CloseKeyMoment> {};

// The user stays in Kelvo through a batch of ten runs. During the fifth the
// user clicks the list's title bar, as if to go to the list, and 0.05 s
// later presses Ctrl+W, the key that closes the window in front; the batch
// goes on meanwhile, and its next run brings the status window forward with
// the keyboard. A key is no close during an operation: after the batch every
// window is still open, the status window with the log of all ten runs.
TEST_P(CloseKeyTable, NothingClosesAfterTheBatch) {
  const CloseKeyMoment moment = GetParam();
  crop::test::RunFiles f(std::string("xclosekey") + std::to_string(moment.day));
  std::vector<double> ids = ThreeExperiments(f);
  for (int k = 4; k <= 10; ++k) {
    const double id = ids[0] + k;
    f.Exec(f.Xdb,
           "INSERT INTO [Experiments] ([ExpID], [Title], [NYrs], [SYear], [SDOY], [Frop],"
           " [SoilID], [StationID], [ISwWat], [ISwNit], [ISwPho]) SELECT ?, ?, [NYrs], [SYear],"
           " [SDOY], [Frop], [SoilID], [StationID], [ISwWat], [ISwNit], [ISwPho]"
           " FROM [Experiments] WHERE [ExpID] = ?",
           {db::Value(id), db::Value("Run " + std::to_string(k)), db::Value(ids[0])});
    AddMaize(f, id, ("Run " + std::to_string(k)).c_str());
    ids.push_back(id);
  }
  bool ok = false;
  WindowCaller caller(main.get());
  OpenDataFile(&caller, f.Xdb, ok);
  ASSERT_TRUE(ok);
  frmListExp* list = frmListExp::OpenWindows().back();
  ASSERT_EQ(list->ListExp->count(), 10);
  for (int k = 1; k <= kCloseKeyTries; ++k) {
    SCOPED_TRACE(std::string("the click ") + moment.name + ", try " + std::to_string(k));
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
      if (qobject_cast<frmResults*>(sub->widget())) sub->close();
    CloseStatusWindow();
    Flush();
    ShowInFront(list);
    list->ListExp->selectAll();
    ComeBack("before the batch");
    RealBoxes boxes(RealBoxes::Enter);
    // The user's hand, on a thread of its own while the program is busy.
    std::atomic<bool> go{false}, done{false};
    QMdiSubWindow* frame = qobject_cast<QMdiSubWindow*>(FrameOf(list));
    ASSERT_NE(frame, nullptr);
    const int titleBar = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
    const QPoint title = frame->mapTo(main.get(), QPoint(frame->width() / 3, titleBar / 2));
    const xcb_window_t kelvo = MainWindowId();
    std::thread hand([&] {
      XSession own;
      XSession::WaitUntil([&] { return go.load(); });
      own.ClickAt(kelvo, title.x(), title.y());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      own.Chord({"Control_L", "w"});
      done = true;
    });
    crop::SetDayObserver([&](const crop::RunContext& r) {
      const auto run = std::find(ids.begin(), ids.end(), r.ExpID) - ids.begin();
      if (run == 4 && r.cDay == moment.day) go = true;
      // The keys reach the program while the batch goes on.
      if (run == 9 && r.cDay == 100) XSession::WaitUntil([&] { return done.load(); });
    });
    Click(list->cmdRun, Qt::LeftButton);
    crop::SetDayObserver(nullptr);
    go = true;
    hand.join();
    std::vector<QPointer<QMdiSubWindow>> open;
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList()) open.emplace_back(sub);
    for (int pass = 0; pass < 20; ++pass) {
      Flush();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(done.load());
    EXPECT_EQ(boxes.shown.size(), 1u);
    for (const QPointer<QMdiSubWindow>& sub : open)
      EXPECT_TRUE(sub && sub->isVisible()) << "closed after the batch: "
                                           << (sub ? sub->windowTitle().toStdString() : "");
    ASSERT_TRUE(StatusWindowExists()) << "the status window closed, its log lost";
    const std::vector<std::string>& events = StatusWindow().ListEvents();
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.rfind("Run completed: ", 0) == 0; }),
              10);
    for (double id : ids) EXPECT_EQ(Days(f, id), 53) << "experiment " << IdText(id);
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Batch, CloseKeyTable, ::testing::ValuesIn(kCloseKeyMoments),
                         [](const auto& info) {
                           return "Day" + std::to_string(info.param.day) + "OfTheFifthRun";
                         });

// ---- Clicks a person paces across the batch's steps ----

// What the user sees of a batch's editors at a moment: whether one the
// batch opened shows over the status window, and whether the keyboard is
// out of Kelvo or in an editor the batch opened. `own`: the user's own
// editor, left out.
struct EditorsSeen {
  int looks = 0, covered = 0, keyboardTaken = 0;
  void Look(XSession& x, QMainWindow* main, QWidget* own) {
    FrmStatus* status = StatusForm();
    if (!status || !FrameOf(status)->isVisible()) return;
    ++looks;
    const QList<QMdiSubWindow*> stack = main->findChild<QMdiArea*>()->subWindowList(
        QMdiArea::StackingOrder);
    const auto statusAt = stack.indexOf(qobject_cast<QMdiSubWindow*>(FrameOf(status)));
    for (QWidget* w : QApplication::allWidgets()) {
      auto* editor = qobject_cast<frmExp*>(w);
      if (!editor || editor == own || !FrameOf(editor)->isVisible()) continue;
      if (stack.indexOf(qobject_cast<QMdiSubWindow*>(FrameOf(editor))) > statusAt) ++covered;
    }
    // The user's own editor has it once the user clicks on its frame.
    bool inEditor = false;
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
      inEditor = inEditor || (qobject_cast<frmExp*>(w) && w != own);
    if (inEditor || !x.HasKeyboard(static_cast<xcb_window_t>(main->winId()))) ++keyboardTaken;
  }
};

// The session's first batch, of four experiments, the user in Kelvo: the
// status window shows from the first check, over the editors the checks
// open, with the keyboard in it. The user presses the mouse on the stop
// button as the second experiment is checked and lets go as the third is:
// the batch stops after that check, nothing runs.
TEST_F(BatchUnderX, APacedClickOnTheStopButtonAcrossAChecksStopsTheBatch) {
  crop::test::RunFiles f("xpacedstop");
  const std::vector<double> ids = NumberedExperiments(f, 4);
  frmListExp* list = ListOf(f);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(StatusForm(), nullptr);
  list->ListExp->selectAll();
  Flush();
  ComeBack("before the batch");

  RealBoxes boxes(RealBoxes::Enter);
  ExperimentListHooks& hooks = ExpListHooks();
  const auto check = hooks.checkEditor;
  int checks = 0;
  bool pressed = false, released = false;
  EditorsSeen seen;
  hooks.checkEditor = [&](QWidget* checked, std::string& why) {
    ++checks;
    seen.Look(x, main.get(), nullptr);
    FrmStatus* status = StatusForm();
    if (checks == 2 && status) {
      QPushButton* stop = status->CmdCancelRun;
      const QPoint at = stop->mapTo(main.get(), stop->rect().center());
      EXPECT_EQ(main->childAt(at), stop) << "the stop button is covered";
      EXPECT_TRUE(stop->isEnabled());
      x.PressAt(MainWindowId(), at.x(), at.y());
      pressed = true;
    }
    if (checks == 3 && pressed) {
      x.ReleaseButton();
      released = true;
    }
    const bool passed = check(checked, why);
    seen.Look(x, main.get(), nullptr);
    return passed;
  };
  Click(list->cmdRun, Qt::LeftButton);
  hooks.checkEditor = check;
  Flush();

  EXPECT_TRUE(pressed) << "no stop button was shown during the checks";
  EXPECT_TRUE(released);
  EXPECT_EQ(checks, 3);
  EXPECT_EQ(seen.covered, 0) << "an editor came over the status window";
  EXPECT_EQ(seen.keyboardTaken, 0) << "an editor, or no window of Kelvo, had the keyboard";
  EXPECT_EQ(StatusWindow().Caption(), " Run cancelled before completion.");
  const std::vector<std::string>& events = StatusWindow().ListEvents();
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const std::string& e) {
    return e.rfind("Run cancelled during the checks, after 3 of 4 experiments", 0) == 0;
  }));
  for (double id : ids) EXPECT_EQ(Days(f, id), 0) << IdText(id);
}

// The user presses the mouse on the stop button as the third of four
// experiments is checked and holds it past the end of the checks, letting
// go during the first run: the press was made during the checks, so the
// batch stops there. The first run ends cancelled, no other runs, and the
// log says so. Through the hold the button looks pressed.
TEST_F(BatchUnderX, AStopHeldPastTheChecksStopsTheBatchAtItsRelease) {
  crop::test::RunFiles f("xheldstop");
  const std::vector<double> ids = NumberedExperiments(f, 4);
  frmListExp* list = ListOf(f);
  ASSERT_NE(list, nullptr);
  list->ListExp->selectAll();
  Flush();
  ComeBack("before the batch");

  RealBoxes boxes(RealBoxes::Enter);
  ExperimentListHooks& hooks = ExpListHooks();
  const auto check = hooks.checkEditor;
  int checks = 0, heldLooks = 0, heldUnpressed = 0;
  bool pressed = false, released = false;
  auto lookHeld = [&] {
    FrmStatus* status = StatusForm();
    if (!pressed || released || !status) return;
    ++heldLooks;
    heldUnpressed += !status->CmdCancelRun->isDown();
  };
  hooks.checkEditor = [&](QWidget* checked, std::string& why) {
    ++checks;
    FrmStatus* status = StatusForm();
    if (checks == 3 && status) {
      QPushButton* stop = status->CmdCancelRun;
      const QPoint at = stop->mapTo(main.get(), stop->rect().center());
      EXPECT_EQ(main->childAt(at), stop) << "the stop button is covered";
      x.PressAt(MainWindowId(), at.x(), at.y());
      pressed = true;
    }
    const bool passed = check(checked, why);
    if (checks >= 3) lookHeld();
    return passed;
  };
  crop::SetDayObserver([&](const crop::RunContext& r) {
    if (r.ExpID != ids[0] || !pressed || released) return;
    if (r.cDay % 10 == 0) lookHeld();
    if (r.cDay == 60) {
      x.ReleaseButton();
      released = true;
    }
  });
  Click(list->cmdRun, Qt::LeftButton);
  hooks.checkEditor = check;
  crop::SetDayObserver(nullptr);
  Flush();

  EXPECT_TRUE(pressed) << "no stop button was shown during the checks";
  EXPECT_TRUE(released) << "the first experiment did not run";
  EXPECT_EQ(checks, 4);
  EXPECT_GT(heldLooks, 3);
  EXPECT_EQ(heldUnpressed, 0) << "the stop button looked unpressed while it was held";
  EXPECT_EQ(StatusWindow().Caption(), " Run cancelled before completion.");
  const std::vector<std::string>& events = StatusWindow().ListEvents();
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const std::string& e) {
    return e.rfind("Run cancelled by the stop pressed during the checks, after 1 of 4 "
                   "experiments: run: Maize 1 (cancelled before completion)",
                   0) == 0;
  }));
  EXPECT_LT(Days(f, ids[0]), 53);
  for (std::size_t k = 1; k < ids.size(); ++k) EXPECT_EQ(Days(f, ids[k]), 0) << k;
}

// Two batches of four, each started with Run and its question answered with
// Enter. The first is stopped with a click on the stop button as its second
// experiment is checked. As the second begins the user turns to another
// program, comes back to Kelvo as its second experiment is checked and types
// Space as the third is: the stop button has the keyboard inside the status window
// again (marked so while the user was away, without taking the keyboard from
// the other program), and the batch stops there.
TEST_F(BatchUnderX, SpaceStopsTheBatchAfterAStoppedOne) {
  crop::test::RunFiles f("xspaceagain");
  const std::vector<double> ids = NumberedExperiments(f, 4);
  frmListExp* list = ListOf(f);
  ASSERT_NE(list, nullptr);
  list->ListExp->selectAll();
  Flush();
  ComeBack("before the batches");

  bool leaves = false;  // the user turns away once the question is answered
  RealBoxes boxes([&](QMessageBox* box) {
    RealBoxes::Enter(box);
    if (leaves) Leave("as the second batch begins");
    return true;
  });
  ExperimentListHooks& hooks = ExpListHooks();
  const auto check = hooks.checkEditor;
  for (const bool space : {false, true}) {
    SCOPED_TRACE(space ? "second batch, Space" : "first batch, a click");
    leaves = space;
    int checks = 0;
    bool stopped = false, keyboardThere = false;
    hooks.checkEditor = [&](QWidget* checked, std::string& why) {
      ++checks;
      FrmStatus* status = StatusForm();
      if (space && checks == 1) TypeThere("during the first check");
      if (space && checks == 2) ComeBack("during the second check");
      // With the mouse at the second check; Space once the program has
      // heard of the user's return, as the third is checked.
      if (checks == (space ? 3 : 2) && status) {
        stopped = true;
        QPushButton* stop = status->CmdCancelRun;
        if (space) {
          keyboardThere = QApplication::focusWidget() == stop;
          x.Type({"space"});
        } else {
          const QPoint at = stop->mapTo(main.get(), stop->rect().center());
          x.PressAt(MainWindowId(), at.x(), at.y());
          x.ReleaseButton();
        }
      }
      return check(checked, why);
    };
    Click(list->cmdRun, Qt::LeftButton);
    hooks.checkEditor = check;
    Flush();
    ASSERT_TRUE(stopped) << "no check to stop at";
    if (space) { EXPECT_TRUE(keyboardThere) << "the stop button had not the keyboard"; }
    const std::vector<std::string>& events = StatusWindow().ListEvents();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const std::string& e) {
      return e.rfind("Run cancelled during the checks, after ", 0) == 0;
    }));
    for (double id : ids) EXPECT_EQ(Days(f, id), 0) << IdText(id);
    // The user comes back to the list for the next batch.
    Click(list->ListExp->viewport(), Qt::LeftButton, {},
          list->ListExp->visualItemRect(list->ListExp->item(0)).center());
    list->ListExp->selectAll();
    Flush();
  }
}

// A batch of three, the user's own editor open beside the list. Through the
// checks and the runs the editors the batch opens stay under the status
// window and off the keyboard. The user presses the mouse on the close box
// of the own editor as the last experiment is checked and lets go during
// the first run (the status window has switched the editor off meanwhile):
// the editor stays to the batch's end and closes then, once; every run is
// whole, and the editors the batch opened have closed.
TEST_F(BatchUnderX, TheEditorsOfABatchStayBehindAndAPacedCloseWaitsForItsEnd) {
  crop::test::RunFiles f("xpacedclose");
  const std::vector<double> ids = ThreeExperiments(f);
  frmListExp* list = ListOf(f);
  ASSERT_NE(list, nullptr);
  frmExp* editor = OpenFromList(list, 0, f, ids[0]);
  ASSERT_NE(editor, nullptr);
  QMdiArea* area = main->mdiArea();
  const QSize size(360, 220);
  const int top = area->viewport()->height() - size.height() - 5;
  QPointer<QWidget> editorFrame = FrameOf(editor);
  FrameOf(list)->setGeometry(QRect(QPoint(5, top), size));
  editorFrame->setGeometry(QRect(QPoint(size.width() + 20, top), size));
  auto* editorSub = qobject_cast<QMdiSubWindow*>(editorFrame.data());
  ASSERT_NE(editorSub, nullptr);
  CloseCount editorCloses(editorFrame);
  list->ListExp->selectAll();
  Flush();
  ComeBack("before the batch");

  RealBoxes boxes(RealBoxes::Enter);
  ExperimentListHooks& hooks = ExpListHooks();
  const auto check = hooks.checkEditor;
  int checks = 0;
  bool pressed = false, released = false, onAtPress = false, offAtRelease = false;
  EditorsSeen seen;
  hooks.checkEditor = [&](QWidget* checked, std::string& why) {
    ++checks;
    seen.Look(x, main.get(), editor);
    if (checks == 3) {
      editorFrame->raise();
      const QPoint at = editorFrame->mapTo(main.get(), CloseBoxOf(editorSub).center());
      QWidget* under = main->childAt(at);
      EXPECT_TRUE(under == editorFrame || editorFrame->isAncestorOf(under))
          << "the close box is covered";
      onAtPress = editorFrame->isEnabled();
      x.PressAt(MainWindowId(), at.x(), at.y());
      pressed = true;
    }
    const bool passed = check(checked, why);
    seen.Look(x, main.get(), editor);
    return passed;
  };
  crop::SetDayObserver([&](const crop::RunContext& r) {
    if (r.cDay == 100) seen.Look(x, main.get(), editor);
    if (r.ExpID != ids[0] || r.cDay != 20 || !pressed || released) return;
    offAtRelease = editorFrame && !editorFrame->isEnabled();
    x.ReleaseButton();
    released = true;
  });
  int closesBefore = -1;
  bool thereAtTheEnd = false;
  ClickThenLook(list->cmdRun, [&] {
    crop::SetDayObserver(nullptr);
    hooks.checkEditor = check;
    thereAtTheEnd = editorFrame && editorFrame->isVisible();
    closesBefore = editorCloses.count;
  });
  for (int pass = 0; pass < 5; ++pass) Flush();

  EXPECT_TRUE(pressed && released);
  EXPECT_TRUE(onAtPress);
  EXPECT_TRUE(offAtRelease);
  EXPECT_GT(seen.looks, 5);
  EXPECT_EQ(seen.covered, 0) << "an editor the batch opened came over the status window";
  EXPECT_EQ(seen.keyboardTaken, 0) << "an editor, or no window of Kelvo, had the keyboard";
  for (double id : ids) EXPECT_EQ(Days(f, id), 53) << IdText(id);
  EXPECT_TRUE(thereAtTheEnd) << "the editor closed while the batch went on";
  EXPECT_EQ(closesBefore, 0);
  EXPECT_TRUE(!editorFrame || !editorFrame->isVisible()) << "the close was not carried out";
  EXPECT_EQ(editorCloses.count, 1);
  int editorsLeft = 0;
  for (QWidget* w : QApplication::allWidgets()) editorsLeft += qobject_cast<frmExp*>(w) != nullptr;
  EXPECT_EQ(editorsLeft, 0) << "an editor the batch opened stayed";
}

}  // namespace
}  // namespace kelvo::test
