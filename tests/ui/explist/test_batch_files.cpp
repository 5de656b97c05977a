// A run of several experiments from the experiment list within the limit of
// open files the system gives the program (the test process's own limit,
// lowered as `ulimit -n` lowers a desktop program's): the files the batch
// holds open do not grow with its number of experiments, its windows give
// them back when they close, and a batch that cannot have the files of its
// next step stops with one message in words instead of waiting.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "RerunFixture.h"
#include "harness/crop/RunFixture.h"
#include "support/FileLimit.h"
#include "support/NoWaiting.h"
#include "support/UiActions.h"
#include "ui/experiment/frmExp.h"
#include "ui/shell/frmListExp.h"

namespace kelvo::test {
namespace {

// The program's events as they run between a person's press and release:
// the windows closed meanwhile deleted too.
void RunTheEvents() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// A click as a person makes it: the press, the program's events, the release.
void Click(QWidget* widget, QPoint at = {}) {
  if (at.isNull()) at = widget->rect().center();
  QTest::mousePress(widget, Qt::LeftButton, {}, at);
  RunTheEvents();
  QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// A key with its modifiers as a person types it.
void Type(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyPress(widget, key, modifiers);
  RunTheEvents();
  QTest::keyRelease(widget, key, modifiers);
}

class BatchFiles : public RerunTest {
 protected:
  // `count` maize experiments, "Maize 1" to "Maize <count>"; their ids.
  static std::vector<double> Experiments(crop::test::RunFiles& f, int count) {
    std::vector<std::string> titles;
    for (int k = 1; k <= count; ++k) titles.push_back("Maize " + std::to_string(k));
    return MaizeExperiments(f, titles);
  }
  // The user selects every experiment of the list (a click on the first,
  // Ctrl+A), clicks Run and answers each box with Enter; the boxes' texts.
  static std::vector<std::string> RunAll(frmListExp* list) {
    EnterOnEveryBox user;
    QListWidget* rows = list->ListExp;
    Click(rows->viewport(), rows->visualItemRect(rows->item(0)).center());
    Type(rows, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(rows->selectedItems().size(), rows->count());
    Click(list->cmdRun);
    Flush();
    return user.shown;
  }
};

// Twelve experiments run to their end with room for a hundred and
// twenty-eight more files than the program had open before: an editor per
// experiment, each holding its own connections to the experiment file and
// the dictionary (eighteen), would need more than that. Closed, the editors
// give back every file they held.
TEST_F(BatchFiles, ABatchsOpenFilesDoNotGrowWithItsExperiments) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  crop::test::RunFiles f("batchfiles");
  const std::vector<double> ids = Experiments(f, 12);
  frmListExp* list = ListOf(f);
  ASSERT_NE(list, nullptr);
  const std::vector<std::string> data = OpenFilesIn(f.Folder), program = OpenFilesIn(prog);
  std::vector<std::string> shown;
  {
    const NoWaiting guard;
    const FileLimit limit(128);
    shown = RunAll(list);
  }
  EXPECT_EQ(shown, std::vector<std::string>{"You have selected to run 12 experiments.  Do you "
                                            "want to continue?"});
  for (double id : ids) EXPECT_EQ(Days(f, id), 53) << IdText(id);

  // The user closes each editor with its "X".
  for (double id : ids) {
    auto* editor = qobject_cast<frmExp*>(ExpListHooks().findEditor(f.Xdb, IdText(id)));
    ASSERT_NE(editor, nullptr) << IdText(id);
    Click(editor->cmdClose);
    Flush();
  }
  EXPECT_EQ(ExpListHooks().findEditor(f.Xdb, IdText(ids[0])), nullptr);
  EXPECT_EQ(OpenFilesIn(f.Folder), data);
  EXPECT_EQ(OpenFilesIn(prog), program);
  EndRunWindows();
}

// With too few files left for the checks of an experiment and its run
// (hardly any: the few the toolkit's own event loop takes for a box; or
// fewer than a step may take with the box that tells it), the batch opens no
// editor, runs nothing, and says so once, in words.
TEST_F(BatchFiles, ABatchWithoutRoomForItsFilesStopsWithOneMessage) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  for (const long room : {4L, 16L}) {
    SCOPED_TRACE(room);
    crop::test::RunFiles f("batchnofiles" + std::to_string(room));
    const std::vector<double> ids = Experiments(f, 5);
    frmListExp* list = ListOf(f);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> shown;
    {
      const NoWaiting guard;
      const FileLimit limit(room);
      shown = RunAll(list);
    }
    ASSERT_EQ(shown.size(), 2u) << ::testing::PrintToString(shown);
    EXPECT_NE(shown[1].find("Kelvo cannot open the files of another experiment: it has "),
              std::string::npos)
        << shown[1];
    EXPECT_NE(shown[1].find("The run of these experiments stops while they are checked, before "
                            "'Maize 1': none of them was run, and each keeps its old results."),
              std::string::npos)
        << shown[1];
    for (double id : ids) {
      EXPECT_EQ(Days(f, id), 0) << IdText(id);
      EXPECT_EQ(ExpListHooks().findEditor(f.Xdb, IdText(id)), nullptr) << IdText(id);
    }
    main->mdiArea()->closeAllSubWindows();
    Flush();
  }
  EndRunWindows();
}

}  // namespace
}  // namespace kelvo::test
