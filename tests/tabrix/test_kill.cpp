// A conversion killed at random moments leaves, under the user's path,
// either the untouched old file or the finished converted one, each whole;
// and the next conversion still succeeds.
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "support/ConvertChild.h"
#include "support/ProcessWords.h"
#include "support/SetFiles.h"
#include "support/TabrixFixture.h"
#include "support/TempDir.h"
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/WriterClaim.h"
#include "tabrix/Restructure.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 30000;

void MakeBigOldFile(const std::string& path) {
  MakeDb(path, kOldSql);
  db::Connection conn(path);
  db::Transaction tx(conn);
  for (int i = 0; i < kRows; ++i)
    conn.Execute("INSERT INTO [Sites] ([SiteID],[Lat],[Owner]) VALUES (?, ?, 'owner')",
                 {"S" + std::to_string(i), i * 0.001});
  tx.Commit();
}

pid_t StartChild(const std::string& old, const std::string& tmpl) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl(KELVO_CONVERT_CHILD, KELVO_CONVERT_CHILD, old.c_str(), tmpl.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Another program holding the file, idle or with a recordset open, refuses
// the conversion at once; the file is left as it was and this program's
// connections go on writing it. Closed, the file converts.
TEST(TabrixKill, AFileAnotherProgramHasOpenIsRefusedAsInUse) {
  TempDir dir;
  const std::string tmpl = dir / "Template.Xdb", old = dir / "Old.Xdb";
  MakeDb(tmpl, kTemplateSql);
  MakeDb(old, kOldSql);
  const std::string before = Bytes(old);
  std::string message;
  {
    db::Connection idle(old);
    db::Connection reader(old, db::Connection::Mode::ReadOnly);
    db::Recordset sites(reader, "SELECT * FROM [Sites]");
    EXPECT_EQ(ConvertInChild(old, tmpl, message), 1);
    EXPECT_NE(message.find("'" + old + "' is in use by another program"), std::string::npos)
        << message;
    EXPECT_EQ(Bytes(old), before);
    EXPECT_FALSE(fs::exists(old + ".new~"));
    idle.Execute("INSERT INTO [Sites] ([SiteID]) VALUES ('after')");
  }
  EXPECT_EQ(ConvertInChild(old, tmpl, message), 0) << message;
  db::Connection converted(old);
  EXPECT_EQ(converted.QueryValue("SELECT COUNT(*) FROM [Sites] WHERE [SiteID] = 'after'").AsInteger(), 1);
  converted.Execute("INSERT INTO [Sites] ([SiteID]) VALUES ('later')");
}

TEST(TabrixKill, AKilledConversionLeavesTheOldOrTheFinishedFile) {
  TempDir dir;
  const std::string tmpl = dir / "Template.Xdb", original = dir / "Original.Xdb",
                    old = dir / "Old.Xdb";
  MakeDb(tmpl, kTemplateSql);
  MakeBigOldFile(original);
  const std::string before = Bytes(original);

  // How long a whole conversion takes here, to spread the kills over it.
  fs::copy_file(original, old);
  const auto start = Clock::now();
  int status = 0;
  waitpid(StartChild(old, tmpl), &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);

  std::mt19937 random(20261214);
  int killedBefore = 0, killedAfter = 0;
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE(run);
    fs::copy_file(original, old, fs::copy_options::overwrite_existing);
    const pid_t pid = StartChild(old, tmpl);
    std::this_thread::sleep_for(std::chrono::microseconds(
        std::uniform_int_distribution<long>(0, whole.count() * 11 / 10)(random)));
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);

    if (Bytes(old) == before) {
      ++killedBefore;
    } else {
      ++killedAfter;
      db::Connection conn(old, db::Connection::Mode::ReadOnly);
      EXPECT_EQ(conn.QueryValue("PRAGMA integrity_check").ToText(), "ok");
      EXPECT_TRUE(db::DescribeTable(conn, "Sites").Column("Elev"));
      EXPECT_EQ(conn.QueryValue("SELECT COUNT(*) FROM [Sites]").AsInteger(), kRows + 3);
    }
    // A work file left by the killed run does not stop the next conversion.
    tabrix::RestructureFile({old, tmpl, ""}, {});
    db::Connection conn(old, db::Connection::Mode::ReadOnly);
    EXPECT_EQ(conn.QueryValue("PRAGMA integrity_check").ToText(), "ok");
    EXPECT_EQ(conn.QueryValue("SELECT COUNT(*) FROM [Sites]").AsInteger(), kRows + 3);
  }
  RecordProperty("killed_before_rename", killedBefore);
  RecordProperty("killed_after_rename", killedAfter);
}

// A conversion in a folder shared with others meets a set file planted
// there, naming files of another folder with their device and inode as a
// set replacement names its files, and a user's copy of the converted file
// under the name a replacement keeps old files by: the conversion succeeds,
// converts the file itself, and leaves every one of them as it is.
TEST(TabrixKill, AConversionLeavesSetFilesAndOldCopiesOfOthersAsTheyAre) {
  TempDir dir;
  const std::string shared = dir / "shared", victim = dir / "victim";
  fs::create_directories(shared);
  fs::create_directories(victim);
  const std::string tmpl = shared + "/Template.Xdb", old = shared + "/Old.Xdb";
  MakeDb(tmpl, kTemplateSql);
  MakeDb(old, kOldSql);
  for (const char* name : {"thesis.txt", "notes", "notes-lock"})
    std::ofstream(victim + "/" + name) << name;
  const std::string planted =
      SetFileText('P', {MadeMember(shared + "/Planted.Xdb"), MadeMember(victim + "/thesis.txt"),
                        MadeMember(victim + "/notes")});
  std::ofstream(shared + "/Planted.Xdb.set~") << planted;
  std::ofstream(old + ".old~") << "the user's copy";

  std::string message;
  EXPECT_EQ(ConvertInChild(old, tmpl, message), 0) << message;
  EXPECT_NE(message.find("The set file '" + shared + "/Planted.Xdb.set~' is left alone"),
            std::string::npos)
      << message;
  for (const char* name : {"thesis.txt", "notes", "notes-lock"})
    EXPECT_EQ(Bytes(victim + "/" + name), name) << name;
  EXPECT_EQ(Bytes(shared + "/Planted.Xdb.set~"), planted);
  EXPECT_EQ(Bytes(old + ".old~"), "the user's copy");
  db::Connection conn(old, db::Connection::Mode::ReadOnly);
  EXPECT_TRUE(db::DescribeTable(conn, "Sites").Column("Elev"));
  EXPECT_EQ(conn.QueryValue("SELECT COUNT(*) FROM [Sites]").AsInteger(), 3);
}

// A program that is not KELVO holding the file open, idle and with no lock
// of the engine's (a database browser left open on it), refuses the
// conversion as in use, naming it: found among the system's open files, it
// is not left writing into a replaced old file. Once it is gone, the file
// converts.
TEST(TabrixKill, AFileAnotherProgramHoldsOpenIdleIsRefusedAsInUse) {
  TempDir dir;
  const std::string tmpl = dir / "Template.Xdb", old = dir / "Old.Xdb";
  MakeDb(tmpl, kTemplateSql);
  MakeDb(old, kOldSql);
  const std::string before = Bytes(old);
  int ready[2];
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    // An idle program with the file open: `sleep`, its fd 3 on the file.
    const int fd = ::open(old.c_str(), O_RDWR);
    if (fd < 0 || ::dup2(fd, 3) != 3) _exit(1);
    (void)!::write(ready[1], "y", 1);
    execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(ready[1]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  std::string message;
  EXPECT_EQ(ConvertInChild(old, tmpl, message), 1);
  EXPECT_NE(message.find("The file '" + old + "' is in use by another program (" +
                         ProcessWords(holder) + ")."),
            std::string::npos)
      << message;
  EXPECT_EQ(Bytes(old), before);
  EXPECT_FALSE(fs::exists(old + ".new~"));
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  EXPECT_EQ(ConvertInChild(old, tmpl, message), 0) << message;
}

// A file that a run of another program is writing, or reading, refuses the
// conversion naming that program, its process and its user, as a run's
// refusal names another program that holds its results file.
TEST(TabrixKill, AFileARunHoldsIsRefusedNamingTheRunsProgram) {
  TempDir dir;
  const std::string tmpl = dir / "Template.Xdb", old = dir / "Old.Xdb";
  MakeDb(tmpl, kTemplateSql);
  MakeDb(old, kOldSql);
  const std::string before = Bytes(old);
  for (const bool writing : {true, false}) {
    SCOPED_TRACE(writing ? "writing" : "reading");
    std::string why;
    const std::unique_ptr<db::WriterClaim> claim =
        writing ? db::WriterClaim::TryClaim(old, why) : nullptr;
    const db::Connection reading(old);
    std::string message;
    EXPECT_EQ(ConvertInChild(old, tmpl, message), 1);
    EXPECT_NE(message.find("The file '" + old + "' is in use" +
                           (writing ? ": a run is writing it (" : " by another program (") +
                           ProcessWords(::getpid()) + ")."),
              std::string::npos)
        << message;
    EXPECT_EQ(Bytes(old), before);
  }
}

// A file three other programs hold (KELVO open on it, idle, in two of them
// and running into it in the third) refuses the conversion naming one of
// them and how many others: the one running when one is, else the first.
TEST(TabrixKill, AFileSeveralProgramsHoldIsRefusedNamingTheRunAndTheOthers) {
  TempDir dir;
  const std::string tmpl = dir / "Template.Xdb", old = dir / "Old.Xdb";
  MakeDb(tmpl, kTemplateSql);
  MakeDb(old, kOldSql);
  const std::string before = Bytes(old);
  for (const bool running : {true, false}) {
    SCOPED_TRACE(running ? "one of them running" : "all idle");
    // Three holders, each open on the file, the last one writing it when running.
    std::vector<pid_t> holders;
    for (int k = 0; k < 3; ++k) {
      int ready[2];
      ASSERT_EQ(::pipe(ready), 0);
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        const db::Connection open(old);
        std::string why;
        const std::unique_ptr<db::WriterClaim> claim =
            running && k == 2 ? db::WriterClaim::TryClaim(old, why) : nullptr;
        // Told either way: a claim refused fails the test, never hangs it.
        const char held = !running || k != 2 || claim ? 'y' : 'n';
        (void)!::write(ready[1], &held, 1);
        ::pause();
        _exit(0);
      }
      char c = 0;
      EXPECT_EQ(::read(ready[0], &c, 1), 1);
      EXPECT_EQ(c, 'y') << "holder " << k << " could not claim the file";
      ::close(ready[0]);
      ::close(ready[1]);
      holders.push_back(pid);
    }
    std::string message;
    EXPECT_EQ(ConvertInChild(old, tmpl, message), 1);
    const std::string named =
        running ? "The file '" + old + "' is in use: a run is writing it (" +
                      ProcessWords(holders[2]) + ", and 2 other processes)."
                : "The file '" + old + "' is in use by another program (" +
                      ProcessWords(holders[0]) + ", and 2 other processes).";
    EXPECT_NE(message.find(named), std::string::npos) << message;
    for (const pid_t pid : holders) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(Bytes(old), before);
  }
}

// A lock name beside the file that is a link, to nothing yet or to another
// file, stops the conversion with a message naming it: nothing is made
// where it points, the file it points to stays, and the file is unchanged.
TEST(TabrixKill, ALockNameThatIsALinkStopsTheConversion) {
  TempDir dir;
  const std::string base = fs::canonical(dir.path).string();
  const std::string tmpl = base + "/Template.Xdb", old = base + "/Old.Xdb";
  MakeDb(tmpl, kTemplateSql);
  MakeDb(old, kOldSql);
  const std::string before = Bytes(old);
  std::ofstream(base + "/notes") << "the user's";
  for (const std::string& to : {base + "/made", base + "/notes"}) {
    SCOPED_TRACE(to);
    fs::create_symlink(to, old + "-lock");
    std::string message;
    EXPECT_EQ(ConvertInChild(old, tmpl, message), 1);
    EXPECT_NE(message.find("its lock file '" + old + "-lock'"), std::string::npos) << message;
    EXPECT_EQ(Bytes(old), before);
    fs::remove(old + "-lock");
  }
  EXPECT_FALSE(fs::exists(base + "/made"));
  EXPECT_EQ(Bytes(base + "/notes"), "the user's");
}

}  // namespace
}  // namespace kelvo::test
