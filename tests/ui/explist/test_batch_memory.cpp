// A batch of experiments run from the experiment list under limits of the
// program's address space (as `ulimit -v` sets one), set as the batch starts
// and spread from hardly any room to more than the whole batch takes: at
// each limit the program either runs every experiment or stops before one
// with its one box, in words, and those after it keep their old results; it
// is never ended by a signal, and it leaves no lock file behind.
#include <gtest/gtest.h>

#include "support/Sanitized.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

// reserves its shadow memory: no limit lets it start
constexpr bool kSanitized = kelvo::test::kSanitizedBuild;

constexpr int kExperiments = 60;

struct Outcome {
  int status = -1;  // the exit status; -1 when ended by a signal
  int signal = 0;
  std::vector<std::string> boxes;
  std::vector<long> days;  // each experiment's result rows, in the batch's order
  std::vector<std::pair<long long, long long>> steps;  // address space and its peak at each step
  std::string output;
};

// The child program in `folder`: with `room` megabytes of address space
// left as its batch starts, or with no limit where `room` is below 0 (and
// the room told before each step).
Outcome RunChild(const fs::path& folder, long long room) {
  fs::create_directories(folder);
  const std::string out = (folder / "output.txt").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    const std::string count = std::to_string(kExperiments), mb = std::to_string(room);
    if (room < 0)
      ::execl(KELVO_MEMORY_CHILD, KELVO_MEMORY_CHILD, folder.c_str(), count.c_str(), "--measure",
              static_cast<char*>(nullptr));
    else
      ::execl(KELVO_MEMORY_CHILD, KELVO_MEMORY_CHILD, folder.c_str(), count.c_str(), "--room",
              mb.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  Outcome o;
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) o.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
  std::ifstream in(out);
  for (std::string line; std::getline(in, line);) {
    o.output += line + "\n";
    if (line.rfind("box: ", 0) == 0) o.boxes.push_back(line.substr(5));
    if (line.rfind("ran Maize ", 0) == 0)
      o.days.push_back(std::stol(line.substr(line.rfind(' ') + 1)));
    if (line.rfind("step ", 0) == 0) {
      std::istringstream words(line.substr(5));
      long long used = 0, peak = 0;
      words >> used >> peak;
      o.steps.emplace_back(used, peak);
    }
  }
  return o;
}

std::vector<std::string> LockFilesIn(const fs::path& folder) {
  std::vector<std::string> locks;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 5 && name.ends_with("-lock")) locks.push_back(entry.path().string());
  }
  return locks;
}

TEST(BatchMemory, ABatchAtTenLimitsOfItsAddressSpaceRunsAllOrStopsWithOneBox) {
  if (kSanitized) GTEST_SKIP() << "a sanitized program cannot start under a limit";
  TempDir work;
  const std::string question = "You have selected to run " + std::to_string(kExperiments) +
                               " experiments.  Do you want to continue?";
  // Without a limit: every experiment runs, and the address space the
  // program has mapped before each step is told.
  const Outcome free = RunChild(work.path / "free", -1);
  ASSERT_EQ(free.signal, 0) << free.output;
  ASSERT_EQ(free.status, 0) << free.output;
  ASSERT_EQ(free.boxes, std::vector<std::string>{question});
  ASSERT_EQ(free.days, std::vector<long>(kExperiments, 53));
  ASSERT_EQ(free.steps.size(), 2u * kExperiments);
  // What the batch mapped beyond what the program had mapped as it started.
  long long grown = 0;
  for (const auto& step : free.steps) grown = std::max(grown, step.first - free.steps[0].first);
  // Ten rooms from one megabyte to 32 more than the batch grew by.
  const long long mb = 1024 * 1024;
  int stopped = 0, ranAll = 0;
  for (int k = 0; k < 10; ++k) {
    const long long room = 1 + (grown / mb + 32) * k / 9;
    SCOPED_TRACE("room " + std::to_string(room) + " MB");
    const fs::path folder = work.path / ("limit" + std::to_string(k));
    const Outcome o = RunChild(folder, room);
    ASSERT_EQ(o.signal, 0) << "ended by a signal\n" << o.output;
    EXPECT_EQ(o.status, 0) << o.output;
    ASSERT_EQ(o.days.size(), static_cast<std::size_t>(kExperiments)) << o.output;
    ASSERT_FALSE(o.boxes.empty()) << o.output;
    EXPECT_EQ(o.boxes.front(), question);
    const auto ran = static_cast<std::size_t>(
        std::find(o.days.begin(), o.days.end(), 0L) - o.days.begin());
    if (ran == o.days.size()) {
      EXPECT_EQ(o.boxes.size(), 1u) << o.output;
      ++ranAll;
    } else {
      // One box says why, before which experiment, and what became of it and
      // those after it; they were not run, those before it ran whole.
      ASSERT_EQ(o.boxes.size(), 2u) << o.output;
      const std::string& box = o.boxes[1];
      EXPECT_NE(box.find("Kelvo has too little memory left for another experiment"),
                std::string::npos)
          << box;
      // Stopped in the checks, before any run, or before the first not run.
      const bool inTheChecks = box.find("stops while they are checked, before 'Maize ") !=
                               std::string::npos;
      if (inTheChecks) {
        EXPECT_EQ(ran, 0u);
        EXPECT_NE(box.find("none of them was run, and each keeps its old results."),
                  std::string::npos)
            << box;
      } else {
        EXPECT_NE(box.find("stops before 'Maize " + std::to_string(ran + 1) +
                           "': it and the experiments after it were not run"),
                  std::string::npos)
            << box;
      }
      for (std::size_t i = 0; i < o.days.size(); ++i)
        EXPECT_EQ(o.days[i], i < ran ? 53 : 0) << "Maize " << i + 1;
      ++stopped;
    }
    EXPECT_EQ(LockFilesIn(folder), std::vector<std::string>{});
    std::printf("room %lld MB: %zu of %d run\n", room, ran, kExperiments);
  }
  EXPECT_GT(stopped, 0);
  EXPECT_GT(ranAll, 0);
}

}  // namespace
}  // namespace kelvo::test
