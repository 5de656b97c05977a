// The kill harness itself, run with fewer open files than its work needs
// (as `ulimit -n` sets them): at every such limit it says why it stopped,
// removes its work folder, and fails with its own status, never crashing.
#include <gtest/gtest.h>

#include "support/Sanitized.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Ended {
  int status = 0;
  std::string output;  // stdout and stderr, in the order written
};

// Runs kelvo-killtest in a child whose open-files limit is `limit`, with no
// descriptor but the three standard ones open.
Ended RunWithOpenFiles(rlim_t limit) {
  int out[2];
  if (::pipe(out) != 0) return {-1, "no pipe"};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close_range(3, ~0U, 0);
    rlimit r{};
    ::getrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = limit;
    ::setrlimit(RLIMIT_NOFILE, &r);
    ::execl(KELVO_KILLTEST, KELVO_KILLTEST, "--iterations", "1", "run", nullptr);
    _exit(127);
  }
  ::close(out[1]);
  Ended ended;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
    ended.output.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  ::waitpid(pid, &ended.status, 0);
  return ended;
}

}  // namespace

TEST(KillHarness, TooFewOpenFilesStopItSayingWhyWithNothingLeft) {
  if (kelvo::test::kSanitizedBuild) GTEST_SKIP() << "a sanitized harness cannot be run out of descriptors";
  if (!fs::is_directory(std::string(KELVO_SHARED_DATA_DIR) + "/dssat/experiments"))
    GTEST_SKIP() << "no DSSAT data in " << KELVO_SHARED_DATA_DIR;
  // From too few to open its first file to too few for its reference run.
  for (const rlim_t limit : {8, 12, 16, 20, 24}) {
    SCOPED_TRACE("open files " + std::to_string(limit));
    const Ended ended = RunWithOpenFiles(limit);
    EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 2)
        << "status " << ended.status << "\n" << ended.output;
    EXPECT_NE(ended.output.find("kelvo-killtest: preparing the files failed: "),
              std::string::npos)
        << ended.output;
    EXPECT_NE(ended.output.find("too many files are open"), std::string::npos) << ended.output;
    const std::string said = "iterations, in ";
    const std::size_t at = ended.output.find(said);
    if (at == std::string::npos) {
      ADD_FAILURE() << "no work folder named:\n" << ended.output;
      continue;
    }
    const std::size_t start = at + said.size();
    const std::string work = ended.output.substr(start, ended.output.find('\n', start) - start);
    EXPECT_EQ(work.rfind("/tmp/kelvo-killtest-", 0), 0u) << work;
    EXPECT_FALSE(fs::exists(work)) << work << " was left";
  }
}
