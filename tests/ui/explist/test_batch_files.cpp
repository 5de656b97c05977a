// A run of several experiments from the experiment list within the limit of
// open files the system gives the program (the test process's own limit,
// lowered as `ulimit -n` lowers a desktop program's): the files the batch
// holds open do not grow with its number of experiments, its windows give
// them back when they close, and a batch that cannot have the files of its
// next step stops with one message in words instead of waiting.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "RerunFixture.h"
#include "harness/crop/RunFixture.h"
#include "platform/files/MemoryRoom.h"
#include "platform/ui/Ui.h"
#include "support/FileLimit.h"
#include "support/NoWaiting.h"
#include "support/PersonInput.h"
#include "support/UiActions.h"
#include "ui/experiment/frmExp.h"
#include "ui/shell/frmListExp.h"

namespace kelvo::test {
namespace {

using BatchFiles = RerunTest;

// Twelve experiments, all selected, Run and Enter, run to their end with
// room for a hundred and twenty-eight more files than the program had open
// before: an editor per experiment, each holding its own connections to the
// experiment file and the dictionary (eighteen), would need more than that.
// The editors the batch opened close after their runs and give back every
// file they held.
TEST_F(BatchFiles, ABatchsOpenFilesDoNotGrowWithItsExperiments) {
  OpenActiveMainWithBatchWindows();
  crop::test::RunFiles f("batchfiles");
  const std::vector<double> ids = NumberedExperiments(f, 12);
  frmListExp* list = ListOf(f);
  ASSERT_NE(list, nullptr);
  const std::vector<std::string> data = OpenFilesIn(f.Folder), program = OpenFilesIn(prog);
  std::vector<std::string> shown;
  {
    const NoWaiting guard;
    const FileLimit limit(128);
    UserAtTheBoxes user;
    RunAll(list);
    shown = user.seen;
  }
  EXPECT_EQ(shown, std::vector<std::string>{"You have selected to run 12 experiments.  Do you "
                                            "want to continue?"});
  for (double id : ids) EXPECT_EQ(Days(f, id), 53) << IdText(id);

  Flush();
  for (double id : ids)
    EXPECT_EQ(ExpListHooks().findEditor(f.Xdb, IdText(id)), nullptr) << IdText(id);
  EXPECT_EQ(OpenFilesIn(f.Folder), data);
  EXPECT_EQ(OpenFilesIn(prog), program);
  EndRunWindows();
}

// With too few files left for the checks of an experiment and its run
// (hardly any: the few the toolkit's own event loop takes for a box; or
// fewer than a step may take with the box that tells it), the batch opens no
// editor, runs nothing, and says so once, in words.
TEST_F(BatchFiles, ABatchWithoutRoomForItsFilesStopsWithOneMessage) {
  OpenActiveMainWithBatchWindows();
  // The second room leaves the box what it may take to be drawn, and too
  // little for the checks of an experiment with it.
  for (const long room : {4L, ui::FilesOfABox() + 5}) {
    SCOPED_TRACE(room);
    crop::test::RunFiles f("batchnofiles" + std::to_string(room));
    const std::vector<double> ids = NumberedExperiments(f, 5);
    frmListExp* list = ListOf(f);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> shown;
    {
      const NoWaiting guard;
      const FileLimit limit(room);
      UserAtTheBoxes user;
      RunAll(list);
      shown = user.seen;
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

// The batch's memory runs out in its middle (the room it reads before each
// step stands in for a limit of the address space that the batch's own use
// reaches): before the check or the run of the third of five experiments,
// the room left is short of what a step and a box take. The batch stops
// there with one box in words that names the experiment it stops before and
// says what became of it and those after it; what was run stays run, the
// rest keep their old results, no editor the batch opened stays, and no
// lock file is left once the windows are closed.
TEST_F(BatchFiles, ABatchWhoseMemoryRunsOutStopsWithOneBoxNamingWhatWasNotRun) {
  OpenActiveMainWithBatchWindows();
  constexpr long long kMb = 1024 * 1024;
  struct Moment {
    const char* name;
    int room;  // the steps with room: five checks, then a run each
    const char* told;
    long ran;  // the experiments run
  } moments[] = {
      {"check", 2,
       "The run of these experiments stops while they are checked, before 'Maize 3': none of "
       "them was run, and each keeps its old results.",
       0},
      {"run", 7,
       "The run of these experiments stops before 'Maize 3': it and the experiments after it "
       "were not run, and keep their old results.",
       2},
  };
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    crop::test::RunFiles f(std::string("batchmemory") + m.name);
    const std::vector<double> ids = NumberedExperiments(f, 5);
    frmListExp* list = ListOf(f);
    ASSERT_NE(list, nullptr);
    // 900 MB used of 1 GB: a step's room, then a megabyte left.
    int asked = 0;
    files::SetMemoryRoomSource([&] {
      ++asked;
      return files::MemoryRoom{900 * kMb, 900 * kMb + (asked <= m.room ? 124 : 1) * kMb};
    });
    std::vector<std::string> shown;
    {
      const NoWaiting guard;
      UserAtTheBoxes user;
      RunAll(list);
      shown = user.seen;
    }
    files::SetMemoryRoomSource(nullptr);
    ASSERT_EQ(shown.size(), 2u) << ::testing::PrintToString(shown);
    EXPECT_NE(shown[1].find("Kelvo has too little memory left for another experiment: it uses "
                            "900 MB, and the system lets it have 901 MB at most."),
              std::string::npos)
        << shown[1];
    EXPECT_NE(shown[1].find(m.told), std::string::npos) << shown[1];
    for (std::size_t k = 0; k < ids.size(); ++k) {
      EXPECT_EQ(Days(f, ids[k]), static_cast<long>(k) < m.ran ? 53 : 0) << IdText(ids[k]);
      EXPECT_EQ(ExpListHooks().findEditor(f.Xdb, IdText(ids[k])), nullptr) << IdText(ids[k]);
    }
    main->mdiArea()->closeAllSubWindows();
    Flush();
    std::vector<std::string> locks;
    for (const auto& entry : std::filesystem::directory_iterator(f.Folder))
      if (entry.path().filename().string().ends_with("-lock"))
        locks.push_back(entry.path().string());
    EXPECT_EQ(locks, std::vector<std::string>{});
  }
  EndRunWindows();
}

}  // namespace
}  // namespace kelvo::test
