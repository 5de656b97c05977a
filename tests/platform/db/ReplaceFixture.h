// What the tests of the replacement layer share: a folder with a file to
// replace and a template to replace it with, small databases, a child
// process that holds a file its own way, and a child killed at a step of a
// set's replacement.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/FileReplace.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace kelvo::db::replacing {

using kelvo::test::Bytes;

// A database with one table of `rows` rows of text.
inline void MakeDb(const std::string& path, const std::string& table, int rows) {
  Connection c(path, Connection::Mode::Create);
  c.ExecuteScript("CREATE TABLE [" + table + "] (dbnum INTEGER PRIMARY KEY, t TEXT)");
  Transaction tx(c);
  for (int i = 0; i < rows; ++i)
    c.Execute("INSERT INTO [" + table + "] (t) VALUES (?)", {Value("row " + std::to_string(i))});
  tx.Commit();
}

inline long long Count(const std::string& path, const std::string& table) {
  Connection c(path, Connection::Mode::ReadOnly);
  return c.QueryValue("SELECT count(*) FROM [" + table + "]").AsInteger();
}

// The names of the files of a folder that end in '~' (work files, old
// copies, set files), each after a blank; "" when there are none.
inline std::string TildeFilesIn(const std::filesystem::path& folder) {
  std::string found;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().string().find('~') != std::string::npos)
      found += " " + entry.path().filename().string();
  return found;
}

// A folder with the file "Old.Rdb" of 300 rows to replace and the
// "Template.Rdb" of 3 rows of another table to replace it with.
class ReplaceFiles : public ::testing::Test {
 protected:
  TempDir dir;
  std::string target = dir / "Old.Rdb";
  std::string templ = dir / "Template.Rdb";
  void SetUp() override {
    MakeDb(target, "Results", 300);
    MakeDb(templ, "Other", 3);
  }
};

// A child process that runs `hold` (opening the file its own way) and keeps
// what it opened until it is killed.
class HoldingChild {
 public:
  explicit HoldingChild(const std::function<void()>& hold) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      hold();
      (void)!::write(ready[1], "y", 1);
      ::pause();
      _exit(0);
    }
    char c = 0;
    ok_ = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~HoldingChild() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  HoldingChild(const HoldingChild&) = delete;
  HoldingChild& operator=(const HoldingChild&) = delete;
  bool Ready() const { return ok_; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool ok_ = false;
};

// Runs `replace` in a child process killed at the replacement's step `step`
// (or left to finish); true when it was killed there.
inline bool KilledAtStep(std::size_t step, const std::function<void()>& replace) {
  const pid_t pid = ::fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return false;
  }
  if (pid == 0) {
    SetReplacementStepHook([step](std::size_t at) {
      if (at == step) ::kill(::getpid(), SIGKILL);
    });
    replace();
    _exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (!killed) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  return killed;
}

}  // namespace kelvo::db::replacing
