// A run of several experiments from the experiment list under a real X
// server with a window manager, while the user turns to another program: the
// window manager, not the program, decides which window is active, and the
// program's event loop is busy for long stretches (the checks, each run), so
// what the program last heard of the window system is stale. The keys the
// user types in the other program go there, and no window of the batch takes
// the keyboard back.
// Run by CTest through tests/xserver/with_x_server.sh.
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
}  // namespace kelvo::test
