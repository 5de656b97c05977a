// A run of several experiments from the experiment list under a real X
// server with a window manager, while the user turns to another program: the
// window manager, not the program, decides which window is active, and the
// program's event loop is busy for long stretches (the checks, each run), so
// what the program last heard of the window system is stale. The keys the
// user types in the other program go there, and no window of the batch takes
// the keyboard back; a box the batch waits on meanwhile asks for attention.
// Run by CTest through tests/xserver/with_x_server.sh.
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "RerunFixture.h"
#include "model/crop/RunValues.h"
#include "platform/qt/QtUi.h"
#include "support/XSession.h"
#include "ui/common/WindowUtil.h"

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
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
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
    QTest::keyClick(box, Qt::Key_Return);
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

class BatchUnderX : public RerunTest {
 protected:
  XSession x;
  std::unique_ptr<OtherProgram> other;
  int typed = 0;         // keys typed into the other program so far
  bool keysLost = false;  // some did not arrive there

  void SetUp() override {
    RerunTest::SetUp();
    ASSERT_TRUE(x.Connected()) << "no X server at DISPLAY (run through with_x_server.sh)";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    OpenMainWithRunWindows();
    InstallExperimentList();
    other = std::make_unique<OtherProgram>("Another program", dir / "keys.txt");
    ASSERT_NE(other->Window(), XCB_NONE) << other->Errors();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    ASSERT_TRUE(x.Activate(MainWindowId()));
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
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
    XSession::Type({"space", "space"});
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
  QTest::mouseClick(list->cmdRun, Qt::LeftButton);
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

// The user goes to the other program as the batch checks its first
// experiment; the second names a weather station that no weather file holds,
// and its check waits on a box that says so. While the box waits, Kelvo's
// window asks for the user's attention, and the other program keeps the
// keyboard. The user comes back with a click into the box: the box has the
// keyboard and Enter answers it, and the mark goes; the batch runs the other
// two.
TEST_F(BatchUnderX, ABoxTheBatchWaitsOnAsksForAttention) {
  crop::test::RunFiles f("xattention");
  const std::vector<double> ids = ThreeExperiments(f);
  f.Exec(f.Xdb, "UPDATE [Experiments] SET [StationID] = 'NOWHERE' WHERE [ExpID] = ?",
         {db::Value(ids[1])});
  frmListExp* list = ListWithAllSelected(f);
  ASSERT_NE(list, nullptr);

  // The station's box: the user, in the other program, sees Kelvo's window
  // marked, comes back with a click into the box, and presses Enter on the
  // keyboard once the box has it. Each step is looked at again until it is
  // seen, or until the test's patience runs out.
  bool marked = false, keyboardThere = false, boxTookKeyboard = false;
  std::optional<std::chrono::steady_clock::time_point> markedBy, backBy;
  auto late = [](std::optional<std::chrono::steady_clock::time_point>& by) {
    const auto now = std::chrono::steady_clock::now();
    if (!by) by = now + XSession::kPatience;
    return now > *by;
  };
  RealBoxes boxes([&](QMessageBox* box) {
    if (box->text().startsWith("You have selected to run")) return RealBoxes::Enter(box);
    if (!backBy) {
      marked = x.DemandsAttention(MainWindowId());
      if (!marked && !late(markedBy)) return false;
      keyboardThere = x.HasKeyboard(other->Window());
      XSession::Click(static_cast<xcb_window_t>(box->winId()), 10, 10);
      late(backBy);
      return false;
    }
    boxTookKeyboard = x.InputFocus() == static_cast<xcb_window_t>(box->winId());
    if (!boxTookKeyboard && !late(backBy)) return false;
    if (!boxTookKeyboard) return RealBoxes::Enter(box);
    XSession::Type({"Return"});
    return true;
  });
  ExperimentListHooks& hooks = ExpListHooks();
  const auto check = hooks.checkEditor;
  bool left = false;
  hooks.checkEditor = [&](QWidget* editor, std::string& why) {
    if (!left) {
      Leave("as the batch checks its first experiment");
      TypeThere("during the checks");
      left = true;
    }
    return check(editor, why);
  };
  QTest::mouseClick(list->cmdRun, Qt::LeftButton);
  hooks.checkEditor = check;
  QApplication::processEvents();

  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_NE(boxes.shown[1].find("NOWHERE"), std::string::npos) << boxes.shown[1];
  EXPECT_TRUE(marked) << "Kelvo's window did not ask for attention while the box waited";
  EXPECT_TRUE(keyboardThere) << "the box took the keyboard from the other program";
  EXPECT_TRUE(boxTookKeyboard) << "back in Kelvo, the box did not get the keyboard";
  EXPECT_TRUE(XSession::WaitUntil([&] {
    QApplication::processEvents();
    return !x.DemandsAttention(MainWindowId());
  })) << "the mark stayed after the user came back and answered";
  EXPECT_GT(Days(f, ids[0]), 0);
  EXPECT_EQ(Days(f, ids[1]), 0);
  EXPECT_GT(Days(f, ids[2]), 0);
}

}  // namespace
}  // namespace kelvo::test
