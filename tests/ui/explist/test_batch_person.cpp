// A batch from the experiment list as a person meets it: a press and its
// release lie in different turns of the program's events, with a check
// between them; the editors the batch opens stay behind the status window,
// off the keyboard, and close after their step unless the user took them up.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RerunFixture.h"
#include "foundation/Globals.h"
#include "model/crop/RunBatch.h"
#include "support/PersonInput.h"
#include "ui/common/WindowUtil.h"

namespace kelvo::test {
namespace {

// The editors open now.
std::vector<frmExp*> OpenEditorWindows() {
  std::vector<frmExp*> editors;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* e = qobject_cast<frmExp*>(w)) editors.push_back(e);
  return editors;
}

// The number of the experiment the status window shows checked (" Checking
// experiment k of n..."), 0 when it shows no check.
int CheckShown() {
  if (!StatusWindowExists()) return 0;
  const std::string& caption = StatusWindow().Caption();
  const std::string lead = " Checking experiment ";
  if (caption.rfind(lead, 0) != 0) return 0;
  return std::atoi(caption.c_str() + lead.size());
}

class BatchAsAPersonMeetsIt : public RerunTest {
 protected:
  void SetUp() override {
    RerunTest::SetUp();
    OpenActiveMainWithBatchWindows();
  }
  void TearDown() override {
    crop::SetDayObserver(nullptr);
    EndRunWindows();
    RerunTest::TearDown();
  }
};

// The stop button pressed while the batch checks one experiment and released
// while it checks a later one (the batch opens the next editor and checks it
// between): the batch stops after the check at work as the release comes,
// nothing runs, and the window says so. By the mouse and by Space (the stop
// button has the keyboard from the first check), in the session's first
// batch (no status window yet: it shows from the first check) and with a
// window an earlier run left shown.
TEST_F(BatchAsAPersonMeetsIt, AStopPressedAndReleasedAcrossAChecksStopsTheBatch) {
  const struct {
    const char* name;
    bool space;       // Space on the stop button, else the mouse
    bool leftShown;   // an earlier run left the status window shown
    int pressAt;      // the check during which the stop is pressed
    int releaseAt;    // and released
  } cases[] = {
      {"mouse, first batch", false, false, 1, 2},
      {"Space, first batch", true, false, 2, 4},
      {"mouse, window left shown", false, true, 3, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    crop::test::RunFiles f(std::string("pacedstop") + std::to_string(&c - cases));
    const std::vector<double> ids = NumberedExperiments(f, 4);
    if (c.leftShown) RunOne(f, ids[0]);
    const long before = Days(f, ids[0]);
    EXPECT_EQ(StatusForm() != nullptr, c.leftShown);
    frmListExp* list = ListOf(f);
    ASSERT_NE(list, nullptr);
    bool pressed = false, released = false, shownAtPress = false, keyboardAtPress = false;
    f.Ui.onDoEvents = [&] {
      QApplication::processEvents();
      FrmStatus* status = StatusForm();
      const int shown = CheckShown();
      if (!status || shown == 0) return;
      QPushButton* stop = status->CmdCancelRun;
      if (!pressed && shown == c.pressAt) {
        pressed = true;
        shownAtPress = stop->isEnabled() && stop->isVisible() && FrameOf(status)->isVisible();
        keyboardAtPress = QApplication::focusWidget() == stop;
        if (c.space)
          PressKey(QApplication::focusWidget() ? QApplication::focusWidget() : stop, Qt::Key_Space);
        else
          Press(stop);
      } else if (pressed && !released && shown == c.releaseAt) {
        released = true;
        if (c.space)
          ReleaseKey(QApplication::focusWidget() ? QApplication::focusWidget() : stop,
                     Qt::Key_Space);
        else
          Release(stop);
      }
    };
    f.Ui.answers = {ui::Answer::Yes};
    RunAll(list);
    f.Ui.onDoEvents = nullptr;

    ASSERT_TRUE(pressed) << "no check was shown";
    EXPECT_TRUE(released);
    EXPECT_TRUE(shownAtPress) << "the stop button was not shown during the checks";
    if (c.space) { EXPECT_TRUE(keyboardAtPress) << "the stop button had not the keyboard"; }
    EXPECT_EQ(StatusWindow().Caption(), " Run cancelled before completion.");
    const std::vector<std::string>& events = StatusWindow().ListEvents();
    const std::string stopped = "Run cancelled during the checks, after " +
                                std::to_string(c.releaseAt) + " of 4 experiments";
    EXPECT_TRUE(std::any_of(events.begin(), events.end(),
                            [&](const std::string& e) { return e.rfind(stopped, 0) == 0; }))
        << stopped;
    EXPECT_EQ(Days(f, ids[0]), before);
    for (std::size_t k = 1; k < ids.size(); ++k) EXPECT_EQ(Days(f, ids[k]), 0) << k;
    CloseStatusWindow();
    main->mdiArea()->closeAllSubWindows();
    Flush();
  }
}

// The number of the experiment whose run the status window shows
// (" Running Maize k..."), 0 when it shows none.
int RunShown() {
  if (!StatusWindowExists()) return 0;
  const std::string& caption = StatusWindow().Caption();
  const std::string lead = " Running Maize ";
  if (caption.rfind(lead, 0) != 0) return 0;
  return std::atoi(caption.c_str() + lead.size());
}

bool HasLineStarting(const std::vector<std::string>& lines, const std::string& lead) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.rfind(lead, 0) == 0; });
}

// A press of the stop button belongs to what the window showed as it was
// made. Made during the checks, it stops the batch wherever its release
// falls: in the first run (which ends cancelled), before the first run
// offers its stop (nothing runs), or in the second run (the first stays
// whole). Made during a run, it is that run's only: released in the next,
// it stops nothing. While it is held the button looks pressed. By the mouse
// and by Space; the press and the release lie in different turns of the
// program's events, with the end of the checks between them.
TEST_F(BatchAsAPersonMeetsIt, AStopPressedDuringTheChecksStopsTheBatchWhereverItIsReleased) {
  enum class At { Check, RunOffered, RunNotYetOffered };
  const struct {
    const char* name;
    bool space;
    At pressAt;
    int pressOf;  // the check or run the press is made in
    At releaseAt;
    int releaseOf;
    std::vector<long> days;  // each experiment's days after the batch (-1: some, not all)
    const char* line;        // the line the log ends the batch with (empty: none)
  } cases[] = {
      {"mouse, released in the first run", false, At::Check, 3, At::RunOffered, 1,
       {-1, 0, 0, 0},
       "Run cancelled by the stop pressed during the checks, after 1 of 4 experiments: run: "
       "Maize 1 (cancelled before completion); not run"},
      {"Space, released in the first run", true, At::Check, 4, At::RunOffered, 1,
       {-1, 0, 0, 0}, "Run cancelled by the stop pressed during the checks, after 1 of 4"},
      {"mouse, released before the first run offers its stop", false, At::Check, 4,
       At::RunNotYetOffered, 1, {0, 0, 0, 0},
       "Run cancelled by the stop pressed during the checks, before any of 4 experiments ran: "
       "not run, keeping the results they held before: Maize 1, Maize 2, Maize 3, Maize 4."},
      {"mouse, released in the second run", false, At::Check, 2, At::RunOffered, 2,
       {53, -1, 0, 0},
       "Run cancelled by the stop pressed during the checks, after 2 of 4 experiments: run: "
       "Maize 1, Maize 2 (cancelled before completion); not run"},
      {"mouse, pressed in the first run, released in the second", false, At::RunOffered, 1,
       At::RunOffered, 2, {53, 53, 53, 53}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    crop::test::RunFiles f(std::string("heldstop") + std::to_string(&c - cases));
    const std::vector<double> ids = NumberedExperiments(f, 4);
    frmListExp* list = ListOf(f);
    ASSERT_NE(list, nullptr);
    bool pressed = false, released = false;
    int heldLooks = 0, heldUnpressed = 0, pumpsInRun = 0, runSeen = 0;
    auto reached = [&](At at, int of) {
      FrmStatus* status = StatusForm();
      if (!status) return false;
      const bool offered = status->CmdCancelRun->isEnabled();
      switch (at) {
        case At::Check: return CheckShown() == of;
        case At::RunNotYetOffered: return RunShown() == of && !offered;
        case At::RunOffered: return RunShown() == of && offered && pumpsInRun >= 20;
      }
      return false;
    };
    f.Ui.onDoEvents = [&] {
      QApplication::processEvents();
      FrmStatus* status = StatusForm();
      if (!status) return;
      if (RunShown() != runSeen) {
        runSeen = RunShown();
        pumpsInRun = 0;
      }
      ++pumpsInRun;
      QPushButton* stop = status->CmdCancelRun;
      if (pressed && !released) {
        ++heldLooks;
        heldUnpressed += !stop->isDown();
      }
      if (!pressed && reached(c.pressAt, c.pressOf)) {
        pressed = true;
        if (c.space) {
          ASSERT_EQ(QApplication::focusWidget(), stop) << "the stop button has not the keyboard";
          PressKey(stop, Qt::Key_Space);
        } else {
          Press(stop);
        }
      } else if (pressed && !released && reached(c.releaseAt, c.releaseOf)) {
        released = true;
        if (c.space)
          ReleaseKey(QApplication::focusWidget() ? QApplication::focusWidget() : stop,
                     Qt::Key_Space);
        else
          Release(stop);
      }
    };
    f.Ui.answers = {ui::Answer::Yes};
    RunAll(list);
    f.Ui.onDoEvents = nullptr;
    Flush();

    ASSERT_TRUE(pressed);
    ASSERT_TRUE(released);
    EXPECT_GT(heldLooks, 0);
    EXPECT_EQ(heldUnpressed, 0) << "the button looked unpressed while the press was held";
    EXPECT_FALSE(StatusForm()->CmdCancelRun->isDown());
    for (std::size_t k = 0; k < ids.size(); ++k) {
      if (c.days[k] < 0) {
        EXPECT_LT(Days(f, ids[k]), 53) << k;
      } else {
        EXPECT_EQ(Days(f, ids[k]), c.days[k]) << k;
      }
    }
    const std::vector<std::string>& events = StatusWindow().ListEvents();
    if (*c.line) {
      EXPECT_TRUE(HasLineStarting(events, c.line)) << c.line << "\n" << [&] {
        std::string all;
        for (const std::string& e : events) all += e + "\n";
        return all;
      }();
      EXPECT_EQ(StatusWindow().Caption(), " Run cancelled before completion.");
    } else {
      EXPECT_FALSE(HasLineStarting(events, "Run cancelled"));
    }
    CloseStatusWindow();
    main->mdiArea()->closeAllSubWindows();
    Flush();
  }
}

// After a batch the user stopped, the next batch's stop button has the
// keyboard inside the status window from its first check: Space stops it,
// also when the user was in another window as the batch began and comes
// back to Kelvo during its checks (the window the user was in keeps the
// keyboard meanwhile).
TEST_F(BatchAsAPersonMeetsIt, SpaceStopsTheBatchAfterAStoppedOne) {
  crop::test::RunFiles f("spaceagain");
  const std::vector<double> ids = NumberedExperiments(f, 4);
  frmListExp* list = ListOf(f);
  ASSERT_NE(list, nullptr);
  // Another window the user turns to, not Kelvo's.
  QWidget other;
  other.setWindowTitle("another program");
  other.resize(200, 100);
  const struct {
    const char* name;
    bool space;  // Space, else the mouse
    bool away;   // the user was in the other window as the batch began
  } batches[] = {
      {"first batch, the mouse", false, false},
      {"second batch, Space", true, false},
      {"third batch, Space, the user back from elsewhere", true, true},
  };
  for (const auto& b : batches) {
    SCOPED_TRACE(b.name);
    bool stopped = false, keyboardAtPress = false, keptElsewhere = true, away = false;
    f.Ui.onDoEvents = [&] {
      QApplication::processEvents();
      FrmStatus* status = StatusForm();
      if (stopped || !status || CheckShown() == 0) return;
      if (b.away && QApplication::activeWindow() != &other) keptElsewhere = false;
      if (CheckShown() != 2) return;
      stopped = true;
      if (b.away) {
        // Back to Kelvo as a person comes back: a click on its window's frame.
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
        RunProgramEvents();
      }
      QPushButton* stop = status->CmdCancelRun;
      keyboardAtPress = QApplication::focusWidget() == stop;
      if (b.space)
        KeyClick(QApplication::focusWidget() ? QApplication::focusWidget() : stop, Qt::Key_Space);
      else
        Click(stop);
    };
    // The user answers the question whether to run them and, when away,
    // turns to the other window as the batch begins.
    f.Ui.onMessage = [&](const ui::ScriptedUi::Message&) {
      if (!b.away || away) return;
      away = true;
      other.show();
      other.activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
    };
    f.Ui.answers = {ui::Answer::Yes};
    RunAll(list);
    f.Ui.onDoEvents = nullptr;
    f.Ui.onMessage = nullptr;
    Flush();
    other.hide();
    ASSERT_TRUE(stopped);
    if (b.space) { EXPECT_TRUE(keyboardAtPress) << "the stop button had not the keyboard"; }
    if (b.away) {
      EXPECT_TRUE(keptElsewhere) << "the batch took the keyboard from the other window";
    }
    EXPECT_TRUE(HasLineStarting(StatusWindow().ListEvents(),
                                "Run cancelled during the checks, after 2 of 4 experiments"));
    for (double id : ids) EXPECT_EQ(Days(f, id), 0);
  }
}

// The editors of a batch of four: the user's own editor of the second
// experiment is open beside the list, and the user clicks into the editor
// the batch opened for the third while it is checked. Throughout the batch
// the status window shows over every editor, the keyboard stays out of the
// editors, and no more than one editor the batch opened is open at a time
// besides those two. At the end the user's editor and the one clicked into
// stay, both on; the two others have closed. Every experiment ran.
TEST_F(BatchAsAPersonMeetsIt, ItsEditorsStayBehindAndCloseAfterTheirStep) {
  crop::test::RunFiles f("editorsbehind");
  const std::vector<double> ids = NumberedExperiments(f, 4);
  frmListExp* list = ListOf(f);
  ASSERT_NE(list, nullptr);
  QPointer<frmExp> own = OpenFromList(list, 1, f, ids[1]);
  ASSERT_NE(own, nullptr);
  QPointer<frmExp> clicked;
  int looks = 0, covered = 0, keyboardTaken = 0, mostOpen = 0;
  auto look = [&] {
    // While the batch goes on (its results window comes forward at its end).
    FrmStatus* status = StatusForm();
    if (!status || !FrameOf(status)->isVisible() || !crop::RunsGoOn()) return;
    ++looks;
    const QList<QMdiSubWindow*> stack = main->mdiArea()->subWindowList(QMdiArea::StackingOrder);
    const auto statusAt = stack.indexOf(qobject_cast<QMdiSubWindow*>(FrameOf(status)));
    bool under = true;
    for (frmExp* e : OpenEditorWindows())
      if (FrameOf(e)->isVisible())
        under = under && stack.indexOf(qobject_cast<QMdiSubWindow*>(FrameOf(e))) < statusAt;
    covered += !under;
    // The user is in the status window, which the batch brought forward.
    if (!FrameOf(status)->isAncestorOf(QApplication::focusWidget())) ++keyboardTaken;
    mostOpen = std::max(mostOpen, static_cast<int>(OpenEditorWindows().size()));
  };
  f.Ui.onDoEvents = [&] {
    QApplication::processEvents();
    look();
    if (!clicked && CheckShown() == 3) {
      clicked = qobject_cast<frmExp*>(ExpListHooks().findEditor(f.Xdb, IdText(ids[2])));
      if (clicked) Click(clicked->SSTab1);
    }
  };
  crop::SetDayObserver([&](const crop::RunContext& r) {
    if (r.cDay == 100) look();
  });
  f.Ui.answers = {ui::Answer::Yes};
  RunAll(list);
  f.Ui.onDoEvents = nullptr;
  crop::SetDayObserver(nullptr);
  Flush();

  for (double id : ids) EXPECT_EQ(Days(f, id), 53) << IdText(id);
  EXPECT_GT(looks, 10);
  EXPECT_EQ(covered, 0) << "an editor came over the status window";
  EXPECT_EQ(keyboardTaken, 0) << "the status window lost the keyboard";
  // The user's editor, the one clicked into, and the one of the step at work.
  EXPECT_LE(mostOpen, 3);
  ASSERT_TRUE(own);
  ASSERT_TRUE(clicked) << "the third experiment's editor was not open as it was checked";
  std::vector<frmExp*> left = OpenEditorWindows();
  std::sort(left.begin(), left.end());
  std::vector<frmExp*> expected = {own.data(), clicked.data()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
  EXPECT_TRUE(FrameOf(own)->isEnabled());
  EXPECT_TRUE(FrameOf(clicked)->isEnabled());
}

// The run the status window shows at work (its index in `ids`), once the
// run offers its stop; -1 while none does (the checks, between two runs,
// the batch's end).
int RunShown(const std::vector<double>& ids) {
  FrmStatus* status = StatusForm();
  if (!status || !status->CmdCancelRun->isEnabled() ||
      StatusWindow().Caption().rfind(" Running ", 0) != 0)
    return -1;
  const std::string shown = StatusWindow().Label(StatusLabel::lblExpID);
  for (std::size_t k = 0; k < ids.size(); ++k)
    if (shown == std::to_string(static_cast<long long>(ids[k]))) return static_cast<int>(k);
  return -1;
}

// The stop button pressed during one run of a batch of three and held while
// that run ends and the next begins, then released: the press was that
// run's, which ended on its own, so the run at work as the release comes is
// not cancelled and the batch goes on to its end, every experiment run
// whole. Moments of the press and the release (by the progress the window
// shows; a release between two runs too), by the mouse and by Space; and,
// to show the press reaches, a press and release within one run, which
// ends that run only.
TEST_F(BatchAsAPersonMeetsIt, AStopPressedInOneRunAndReleasedInALaterOneCancelsNothing) {
  const struct {
    const char* name;
    bool space;       // Space on the stop button, else the mouse
    int pressRun;     // the run during which the stop is pressed
    int pressAt;      // once the window shows this much progress (%)
    int releaseRun;   // and released (-1: between two runs, none shown)
    int releaseAt;
    int cancelled;    // the run cancelled, -1 for none
  } cases[] = {
      {"mouse, half-way through the first, as the second begins", false, 0, 50, 1, 0, -1},
      {"mouse, as the first begins, half-way through the second", false, 0, 0, 1, 50, -1},
      {"mouse, near the first's end, in the third", false, 0, 90, 2, 30, -1},
      {"mouse, half-way through the first, between the runs", false, 0, 50, -1, 0, -1},
      {"Space, half-way through the first, as the second begins", true, 0, 50, 1, 0, -1},
      {"mouse, both within the second", false, 1, 10, 1, 60, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    crop::test::RunFiles f(std::string("stopheld") + std::to_string(&c - cases));
    const std::vector<double> ids = NumberedExperiments(f, 3);
    frmListExp* list = ListOf(f);
    ASSERT_NE(list, nullptr);
    bool pressed = false, released = false, keyboardAtPress = false;
    QPointer<QWidget> keyPressedOn;
    f.Ui.onDoEvents = [&] {
      QApplication::processEvents();
      const int run = RunShown(ids);
      if (!StatusForm() || (run < 0 && (!pressed || c.releaseRun >= 0 || !crop::RunsGoOn())))
        return;
      QPushButton* stop = StatusForm()->CmdCancelRun;
      const int progress = StatusWindow().ProgressValue();
      if (!pressed && run == c.pressRun && progress >= c.pressAt) {
        pressed = true;
        if (c.space) {
          keyboardAtPress = QApplication::focusWidget() == stop;
          keyPressedOn = QApplication::focusWidget() ? QApplication::focusWidget() : stop;
          PressKey(keyPressedOn.data(), Qt::Key_Space);
        } else {
          Press(stop);
        }
      } else if (pressed && !released && run == c.releaseRun &&
                 (run < 0 || progress >= c.releaseAt)) {
        released = true;
        // The key comes up where the keyboard is now.
        if (c.space)
          ReleaseKey(QApplication::focusWidget() ? QApplication::focusWidget() : stop,
                     Qt::Key_Space);
        else
          Release(stop);
      }
    };
    f.Ui.answers = {ui::Answer::Yes};
    RunAll(list);
    f.Ui.onDoEvents = nullptr;

    ASSERT_TRUE(pressed) << "the run was not shown";
    EXPECT_TRUE(released) << "the later run was not shown";
    if (c.space) { EXPECT_TRUE(keyboardAtPress) << "the stop button had not the keyboard"; }
    for (std::size_t k = 0; k < ids.size(); ++k) {
      if (static_cast<int>(k) == c.cancelled)
        EXPECT_LT(Days(f, ids[k]), 53) << "run " << k + 1 << " was not cancelled";
      else
        EXPECT_EQ(Days(f, ids[k]), 53) << "run " << k + 1;
    }
    int cancelledLines = 0, completedLines = 0;
    for (const std::string& e : StatusWindow().ListEvents()) {
      cancelledLines += e.rfind("Run cancelled", 0) == 0;
      completedLines += e.rfind("Run completed: ", 0) == 0;
    }
    EXPECT_EQ(cancelledLines, c.cancelled < 0 ? 0 : 1);
    EXPECT_EQ(completedLines, c.cancelled < 0 ? 3 : 2);
    CloseStatusWindow();
    main->mdiArea()->closeAllSubWindows();
    Flush();
  }
}

}  // namespace
}  // namespace kelvo::test
