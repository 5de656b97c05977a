// Replacing database files beside a killed writer's journal, copying a
// database that has one, refusing a replacement of a file in use, and the
// writer claim that keeps a second writer off a file.
#include "platform/db/FileReplace.h"
#include "platform/db/Leftovers.h"
#include "platform/db/OpenMark.h"
#include "platform/db/WriterClaim.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <fstream>
#include <iterator>

#include "support/Files.h"
#include "support/SetFiles.h"
#include "support/KilledWriter.h"
#include "support/TempDir.h"
#include "platform/db/Connection.h"
#include "platform/db/Failure.h"
#include "platform/db/FileKinds.h"
#include "platform/db/Recordset.h"

namespace fs = std::filesystem;

namespace kelvo::db {
namespace {

using kelvo::test::Bytes;
using kelvo::test::IdText;
using kelvo::test::MadeMember;
using kelvo::test::SetFileText;

// A database with one table of `rows` rows of text.
void MakeDb(const std::string& path, const std::string& table, int rows) {
  Connection c(path, Connection::Mode::Create);
  c.ExecuteScript("CREATE TABLE [" + table + "] (dbnum INTEGER PRIMARY KEY, t TEXT)");
  Transaction tx(c);
  for (int i = 0; i < rows; ++i)
    c.Execute("INSERT INTO [" + table + "] (t) VALUES (?)", {Value("row " + std::to_string(i))});
  tx.Commit();
}

long long Count(const std::string& path, const std::string& table) {
  Connection c(path, Connection::Mode::ReadOnly);
  return c.QueryValue("SELECT count(*) FROM [" + table + "]").AsInteger();
}

class FileReplace : public ::testing::Test {
 protected:
  TempDir dir;
  std::string target = dir / "Old.Rdb";
  std::string templ = dir / "Template.Rdb";
  void SetUp() override {
    MakeDb(target, "Results", 300);
    MakeDb(templ, "Other", 3);
  }
};

TEST_F(FileReplace, NewFileOverAKilledWritersFileDoesNotTakeItsJournal) {
  // A plain copy and rename, as the replacements did, gets the journal
  // played into the new file.
  const std::string plain = dir / "Plain.Rdb";
  MakeDb(plain, "Results", 300);
  ASSERT_TRUE(test::KillWriterMidTransaction(plain));
  fs::copy_file(templ, plain + ".tmp");
  fs::rename(plain + ".tmp", plain);
  EXPECT_NE(test::IntegrityCheck(plain), "ok");

  ASSERT_TRUE(test::KillWriterMidTransaction(target));
  EXPECT_EQ(CopyFileReplacing(templ, target), "");
  EXPECT_FALSE(fs::exists(target + "-journal"));
  EXPECT_FALSE(fs::exists(ReplacementWorkPathOf(target)));
  EXPECT_FALSE(fs::exists(WriterClaimPathOf(target)));
  EXPECT_EQ(test::IntegrityCheck(target), "ok");
  EXPECT_EQ(Bytes(target), Bytes(templ));
  EXPECT_EQ(Count(target, "Other"), 3);
}

TEST_F(FileReplace, JournalsLeftBesideAMissingFileOrANonDatabaseAreNotTaken) {
  struct Case {
    const char* name;
    bool targetIsText;  // the target is a text file, else absent
  };
  for (const Case c : {Case{"Gone.Rdb", false}, Case{"Text.Rdb", true}}) {
    const std::string path = dir / c.name;
    MakeDb(path, "Results", 300);
    ASSERT_TRUE(test::KillWriterMidTransaction(path));
    fs::remove(path);
    if (c.targetIsText) std::ofstream(path) << "not a database";
    EXPECT_EQ(CopyFileReplacing(templ, path), "") << c.name;
    EXPECT_FALSE(fs::exists(path + "-journal")) << c.name;
    EXPECT_EQ(test::IntegrityCheck(path), "ok") << c.name;
    EXPECT_EQ(Bytes(path), Bytes(templ)) << c.name;
  }
}

TEST_F(FileReplace, CopyOfAFileWithAHotJournalIsTheFileBeforeTheKilledTransaction) {
  const std::string before = Bytes(target);
  ASSERT_TRUE(test::KillWriterMidTransaction(target));
  ASSERT_NE(Bytes(target), before);
  const std::string copy = dir / "Copy.Rdb";
  EXPECT_EQ(CopyFileReplacing(target, copy), "");
  // The source was rolled back first, so both are the file as it was.
  EXPECT_FALSE(fs::exists(target + "-journal"));
  EXPECT_EQ(test::IntegrityCheck(copy), "ok");
  EXPECT_EQ(Count(copy, "Results"), 300);
  EXPECT_EQ(Bytes(copy), before);
  EXPECT_EQ(Bytes(target), before);
  // What is not a database is copied as it stands.
  std::ofstream(dir / "notes.txt") << "some text";
  EXPECT_EQ(CopyFileReplacing(dir / "notes.txt", dir / "notes2.txt"), "");
  EXPECT_EQ(Bytes(dir / "notes2.txt"), "some text");
}

TEST_F(FileReplace, FileInUseOrMissingSourceLeavesTheTargetAsItWas) {
  const std::string before = Bytes(target);
  {
    Connection writer(target);
    Transaction tx(writer);
    writer.Execute("INSERT INTO [Results] (t) VALUES ('open')");
    const std::string failure = CopyFileReplacing(templ, target);
    EXPECT_NE(failure.find("in use"), std::string::npos) << failure;
  }
  EXPECT_EQ(Bytes(target), before);
  EXPECT_NE(CopyFileReplacing(dir / "none.Rdb", target), "");
  EXPECT_EQ(Bytes(target), before);
  EXPECT_FALSE(fs::exists(ReplacementWorkPathOf(target)));
  // A work file dropped before its commit is removed.
  {
    FileReplacement r(target);
    r.CopyFrom(templ);
    EXPECT_TRUE(fs::exists(r.WorkPath()));
  }
  EXPECT_FALSE(fs::exists(ReplacementWorkPathOf(target)));
  EXPECT_EQ(Bytes(target), before);
}

TEST_F(FileReplace, WriterClaimRefusesASecondClaimAndAReplacementInThisProcessAndAnother) {
  std::string why;
  auto first = WriterClaim::TryClaim(target, why);
  ASSERT_NE(first, nullptr) << why;
  EXPECT_TRUE(WriterClaim::IsClaimed(target));
  EXPECT_EQ(WriterClaim::TryClaim(target, why), nullptr);
  EXPECT_NE(why.find("a run is writing"), std::string::npos) << why;
  EXPECT_NE(CopyFileReplacing(templ, target).find("a run is writing"), std::string::npos);
  first.reset();
  EXPECT_FALSE(fs::exists(WriterClaimPathOf(target)));
  EXPECT_FALSE(WriterClaim::IsClaimed(target));

  // Another process holds the claim until it is killed.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::string w;
    auto claim = WriterClaim::TryClaim(target, w);
    const char c = claim ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    ::pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  EXPECT_EQ(WriterClaim::TryClaim(target, why), nullptr);
  EXPECT_NE(CopyFileReplacing(templ, target), "");
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  // The killed holder's lock file stays, its lock does not.
  EXPECT_TRUE(fs::exists(WriterClaimPathOf(target)));
  EXPECT_NE(WriterClaim::TryClaim(target, why), nullptr) << why;
  EXPECT_EQ(CopyFileReplacing(templ, target), "");
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
}  // namespace kelvo::db

namespace kelvo::db {
namespace {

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
  bool Ready() const { return ok_; }

 private:
  pid_t pid_ = -1;
  bool ok_ = false;
};

// Runs `replace` in a child process killed at the replacement's step `step`
// (or left to finish); true when it was killed there.
bool KilledAtStep(std::size_t step, const std::function<void()>& replace) {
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

// Every holder of the file, in this program or another, idle or reading or
// writing, refuses its replacement at once and says who holds it; once it
// lets go, the file is replaced.
TEST_F(FileReplace, AFileAnyOtherConnectionHoldsIsNeverReplaced) {
  const struct {
    const char* name;
    std::function<std::shared_ptr<void>()> hold;
    const char* says;
  } cases[] = {
      {"idle connection here", [&] { return std::make_shared<Connection>(target); },
       "in use by another window of this program"},
      {"recordset here",
       [&] {
         auto c = std::make_shared<Connection>(target, Connection::Mode::ReadOnly);
         auto rs = std::make_shared<Recordset>(*c, "SELECT * FROM [Results]");
         return std::shared_ptr<void>(rs, rs.get());
       },
       "in use by another window of this program"},
      {"writer claim here",
       [&] {
         std::string why;
         return std::shared_ptr<void>(WriterClaim::TryClaim(target, why));
       },
       "a run is writing"},
      {"idle connection in another program",
       [&] {
         return std::make_shared<HoldingChild>([&] { new Connection(target); });
       },
       "in use by another program"},
      {"writer claim in another program",
       [&] {
         return std::make_shared<HoldingChild>([&] {
           std::string why;
           WriterClaim::TryClaim(target, why).release();
         });
       },
       "a run is writing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Bytes(target);
    {
      std::shared_ptr<void> holder = c.hold();
      const std::string failure = CopyFileReplacing(templ, target);
      EXPECT_NE(failure.find("'" + target + "' is in use"), std::string::npos) << failure;
      EXPECT_NE(failure.find(c.says), std::string::npos) << failure;
      EXPECT_EQ(Bytes(target), before);
      EXPECT_FALSE(fs::exists(ReplacementWorkPathOf(target)));
    }
    EXPECT_EQ(CopyFileReplacing(templ, target), "");
    EXPECT_EQ(Count(target, "Other"), 3);
    MakeDb(dir / "fresh.Rdb", "Results", 300);
    fs::rename(dir / "fresh.Rdb", target);
  }
  // A replacement under way keeps another program from opening the file.
  FileReplacement replacing(target);
  {
    HoldingChild child([&] {
      try {
        Connection c(target);
      } catch (const Error& e) {
        if (std::string(e.what()).find("another program is replacing it") != std::string::npos)
          return;
      }
      _exit(3);
    });
    EXPECT_TRUE(child.Ready());
  }
}

// A link is replaced through: the link stays a link and the file it points
// to gets the new content. Write-protected files, folders, pipes and devices
// are refused by name and left as they are; a pipe never makes a reader wait.
TEST_F(FileReplace, LinksAreFollowedAndWhatIsNotAWritableFileIsRefused) {
  const std::string link = dir / "Link.Rdb";
  fs::create_symlink(target, link);
  EXPECT_EQ(CopyFileReplacing(templ, link), "");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Bytes(target), Bytes(templ));
  EXPECT_FALSE(fs::exists(ReplacementWorkPathOf(link)));

  const std::string readOnly = dir / "ReadOnly.Rdb";
  MakeDb(readOnly, "Results", 3);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string pipe = dir / "Pipe.Rdb", folder = dir / "Folder.Rdb";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  fs::create_directories(folder);
  const struct {
    std::string path;
    const char* says;
  } cases[] = {{readOnly, "is read-only"},
               {pipe, "is a pipe (FIFO), not a file"},
               {folder, "is a folder, not a file"},
               {"/dev/null", "is a device, not a file"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string failure = CopyFileReplacing(templ, c.path);
    EXPECT_NE(failure.find("'" + c.path + "' " + c.says), std::string::npos) << failure;
    if (c.path != "/dev/null") {
      // A write-protected file can be read and copied; the others cannot.
      EXPECT_EQ(CopyFileReplacing(c.path, dir / "Copy.Rdb") == "", c.path == readOnly);
      try {
        Connection conn(c.path, Connection::Mode::ReadOnly);
        if (c.path != readOnly) ADD_FAILURE() << "opened";
      } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      }
    }
  }
  EXPECT_EQ(Count(readOnly, "Results"), 3);
}

// A set is replaced all or nothing: a target held when the set is put in
// place leaves every target as it was and no work or old file behind.
TEST_F(FileReplace, ASetIsReplacedWholeOrNotAtAll) {
  const std::string second = dir / "Second.Rdb", third = dir / "Third.Rdb";
  MakeDb(second, "Results", 20);
  const std::string before1 = Bytes(target), before2 = Bytes(second);
  {
    FileReplacement a(target), b(second), c(third);
    for (FileReplacement* r : {&a, &b, &c}) r->CopyFrom(templ);
    Connection window(second);  // opened by a window while the set was made
    try {
      FileReplacement::CommitAll({&a, &b, &c});
      ADD_FAILURE() << "replaced";
    } catch (const ReplaceError& e) {
      EXPECT_NE(std::string(e.what()).find("'" + second + "' is in use"), std::string::npos)
          << e.what();
    }
  }
  EXPECT_EQ(Bytes(target), before1);
  EXPECT_EQ(Bytes(second), before2);
  EXPECT_FALSE(fs::exists(third));
  for (const auto& entry : fs::directory_iterator(dir.path))
    EXPECT_EQ(entry.path().string().find('~'), std::string::npos) << entry.path();
  {
    FileReplacement a(target), b(second), c(third);
    for (FileReplacement* r : {&a, &b, &c}) r->CopyFrom(templ);
    FileReplacement::CommitAll({&a, &b, &c});
  }
  for (const std::string& path : {target, second, third}) EXPECT_EQ(Bytes(path), Bytes(templ));
  for (const auto& entry : fs::directory_iterator(dir.path))
    EXPECT_EQ(entry.path().string().find('~'), std::string::npos) << entry.path();
}

// What killed programs left beside their files (lock files, work files of
// replacements and their journals) is removed by the next program that
// opens a file of the folder; what a living program holds stays, and so
// does a kept old file without its set file.
TEST_F(FileReplace, LeftoversOfKilledProgramsAreRemovedByTheNextProgram) {
  const std::string held = dir / "Held.Rdb";
  MakeDb(held, "Results", 3);
  {
    HoldingChild killed([&] {
      new Connection(target);
      std::string why;
      WriterClaim::TryClaim(target, why).release();
    });
    ASSERT_TRUE(killed.Ready());
  }
  EXPECT_TRUE(fs::exists(WriterClaimPathOf(target)));
  const std::vector<std::string> left = {dir / "Old.Rdb.new~", dir / "Old.Rdb.new~-journal",
                                         dir / "Gone.Xdb.new~", dir / "Gone.Xdb-lock"};
  for (const std::string& path : left) std::ofstream(path) << "left";
  std::ofstream(dir / "Old.Rdb.old~") << "a copy";
  HoldingChild living([&] { new Connection(held); });
  ASSERT_TRUE(living.Ready());
  {
    HoldingChild next([&] { Connection c(templ); });
    ASSERT_TRUE(next.Ready());
  }
  for (const std::string& path : left) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_EQ(Bytes(dir / "Old.Rdb.old~"), "a copy");
  EXPECT_EQ(Count(target, "Results"), 300);
  EXPECT_FALSE(fs::exists(WriterClaimPathOf(target)));
  EXPECT_TRUE(fs::exists(WriterClaimPathOf(held)));
  EXPECT_NE(CopyFileReplacing(templ, held), "");
  EXPECT_EQ(CopyFileReplacing(templ, target), "");
}

// A program killed at any step of a set's replacement (two files replaced,
// one made where none stood) leaves what the next program puts back whole:
// the old set while any new file was not in yet, the new set once all were.
// No old copy, set file or work file stays.
TEST_F(FileReplace, ASetKilledAtAnyStepIsWholeAgainInTheNextProgram) {
  const std::string second = dir / "Second.Sdb", third = dir / "Third.Wdb";
  MakeDb(second, "Soils", 20);
  const std::string before1 = Bytes(target), before2 = Bytes(second), after = Bytes(templ);
  const std::size_t setSize = 3;
  auto replaceSet = [&](const std::string& from) {
    FileReplacement a(target), b(second), c(third);
    for (FileReplacement* r : {&a, &b, &c}) r->CopyFrom(from);
    FileReplacement::CommitAll({&a, &b, &c});
  };
  auto leftovers = [&] {
    std::string found;
    for (const auto& entry : fs::directory_iterator(dir.path))
      if (entry.path().string().find('~') != std::string::npos)
        found += " " + entry.path().filename().string();
    return found;
  };
  for (std::size_t step = 0;; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    const bool killed = KilledAtStep(step, [&] { replaceSet(templ); });
    {
      HoldingChild next([&] { Connection c(templ); });
      ASSERT_TRUE(next.Ready());
    }
    const bool whole = !killed || step > setSize;
    EXPECT_TRUE(Bytes(target) == (whole ? after : before1));
    EXPECT_TRUE(Bytes(second) == (whole ? after : before2));
    EXPECT_EQ(fs::exists(third), whole);
    if (whole) {
      EXPECT_TRUE(Bytes(third) == after);
    }
    EXPECT_EQ(leftovers(), "");
    if (!killed) break;
    for (const auto& [path, bytes] : {std::pair{target, before1}, {second, before2}})
      std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    fs::remove(third);
  }

  // In a program that swept the folder before the kill, replacing the set
  // again first puts back what the killed one left.
  const std::string other = dir / "Other.Rdb";
  MakeDb(other, "Other", 7);
  fs::remove(third);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    SetReplacementStepHook([](std::size_t at) {
      if (at == 2) ::kill(::getpid(), SIGKILL);
    });
    replaceSet(templ);
    _exit(0);
  }
  ::waitpid(pid, nullptr, 0);
  replaceSet(other);
  for (const std::string& path : {target, second, third}) EXPECT_TRUE(Bytes(path) == Bytes(other)) << path;
  EXPECT_EQ(leftovers(), "");
}

// A program that swept the folder before another one was killed at a step of
// a set's replacement settles that set before it opens one of its files:
// what it then writes into the file stays when the set is settled next (by
// its own replacement of another file of the set, or by the next program),
// and the set is whole.
TEST_F(FileReplace, ASetKilledAfterTheSweepIsSettledBeforeAFileOfItIsOpened) {
  const std::string second = dir / "Second.Sdb", third = dir / "Third.Wdb";
  MakeDb(second, "Soils", 20);
  const std::string before1 = Bytes(target), before2 = Bytes(second);
  const std::size_t setSize = 3;
  for (std::size_t step = 0;; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    const bool killed = KilledAtStep(step, [&] {
      FileReplacement a(target), b(second), c(third);
      for (FileReplacement* r : {&a, &b, &c}) r->CopyFrom(templ);
      FileReplacement::CommitAll({&a, &b, &c});
    });
    {
      Connection c(target);
      c.ExecuteScript("CREATE TABLE [Edit] (x); INSERT INTO [Edit] VALUES (1)");
    }
    EXPECT_EQ(CopyFileReplacing(templ, second), "");
    {
      HoldingChild next([&] { Connection c(templ); });
      ASSERT_TRUE(next.Ready());
    }
    const bool whole = !killed || step > setSize;
    EXPECT_EQ(Connection(target, Connection::Mode::ReadOnly)
                  .QueryValue("SELECT count(*) FROM sqlite_master WHERE name = 'Edit'")
                  .AsInteger(),
              1);
    EXPECT_EQ(Count(target, whole ? "Other" : "Results"), whole ? 3 : 300);
    EXPECT_EQ(fs::exists(third), whole);
    for (const auto& entry : fs::directory_iterator(dir.path))
      EXPECT_EQ(entry.path().string().find('~'), std::string::npos) << entry.path();
    if (!killed) break;
    for (const auto& [path, bytes] : {std::pair{target, before1}, {second, before2}})
      std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    fs::remove(third);
  }
}

// An old copy that cannot be removed once its set is in place is never put
// back over the new file: the set files stay, marked finished, until a
// program can remove the copy (this one when it opens a file of the set, or
// the next one).
TEST_F(FileReplace, AnOldCopyThatCannotBeRemovedIsNeverPutBack) {
  const std::string second = dir / "Second.Sdb";
  MakeDb(second, "Soils", 20);
  auto leftovers = [&] {
    std::string found;
    for (const auto& entry : fs::directory_iterator(dir.path))
      if (entry.path().string().find('~') != std::string::npos)
        found += " " + entry.path().filename().string();
    return found;
  };
  SetOldCopyRemovalHook([](const std::string&) { return false; });
  {
    FileReplacement a(target), b(second);
    for (FileReplacement* r : {&a, &b}) r->CopyFrom(templ);
    FileReplacement::CommitAll({&a, &b});
  }
  EXPECT_TRUE(fs::exists(ReplacedOldPathOf(target)));
  { Connection c(second); }  // settled here, and the copies still cannot go
  EXPECT_TRUE(fs::exists(ReplacedOldPathOf(second)));
  SetOldCopyRemovalHook({});
  {
    HoldingChild next([&] { Connection c(templ); });
    ASSERT_TRUE(next.Ready());
  }
  EXPECT_EQ(Count(target, "Other"), 3);
  EXPECT_EQ(Count(second, "Other"), 3);
  EXPECT_EQ(leftovers(), "");

  // In this program, opening a file of the set removes the copies once it can.
  SetOldCopyRemovalHook([](const std::string&) { return false; });
  {
    FileReplacement a(target), b(second);
    for (FileReplacement* r : {&a, &b}) r->CopyFrom(templ);
    FileReplacement::CommitAll({&a, &b});
  }
  SetOldCopyRemovalHook({});
  { Connection c(target); }
  EXPECT_EQ(leftovers(), "");
  {
    HoldingChild next([&] { Connection c(templ); });
    ASSERT_TRUE(next.Ready());
  }
  EXPECT_EQ(Count(target, "Other"), 3);
  EXPECT_EQ(Count(second, "Other"), 3);
}

// Only Kelvo's own leftovers go, those beside a database file of a Kelvo
// kind (in any letter case); files named like them otherwise are the user's
// and stay, and so does a set file that is not Kelvo's.
TEST_F(FileReplace, FilesNamedLikeLeftoversAreRemovedOnlyBesideAKelvoFile) {
  const struct {
    const char* name;
    bool kept;
  } cases[] = {
      {"notes-lock", true},         {"draft.txt.new~", true},   {"thesis.old~", true},
      {"photo.jpg.old~", true},     {"data.sqlite-lock", true}, {"Plan.Xdb.bak.new~", true},
      {"Second.Rdb.set~", true},    {"crops.cdb-lock", false},  {"Trial.XDB.new~", false},
      {"Trial.XDB.new~-journal", false}, {"Trial.XDB.new~-lock", false},
  };
  MakeDb(dir / "Second.Rdb", "Results", 2);
  for (const auto& c : cases) std::ofstream(dir / c.name) << "the user's own";
  {
    HoldingChild next([&] { Connection c(templ); });
    ASSERT_TRUE(next.Ready());
  }
  for (const auto& c : cases) {
    EXPECT_EQ(fs::exists(dir / c.name), c.kept) << c.name;
    if (c.kept) {
      EXPECT_EQ(Bytes(dir / c.name), "the user's own") << c.name;
    }
  }
  EXPECT_EQ(Count(dir / "Second.Rdb", "Results"), 2);
}

// A set file acts only on files of a Kelvo kind in its own folder and only
// when it bears one member's name: set files planted in a shared folder,
// each written as a set to put back (whose files would go), reach no file
// elsewhere (by absolute path, "..", a linked folder or a linked file),
// nor a file of another kind there, nor the lock file of a member
// elsewhere; nor is a lock file that is a link followed elsewhere. The
// planted set files, and a garbled one, stay as they are and are named in
// the log, whoever meets them: the sweep, a replacement of the file they
// stand beside, the next program. A set cut short by a kill beside them is
// put back whole, and a set file cut short while it was written is removed.
TEST_F(FileReplace, ASetFileActsOnlyOnKelvoFilesOfItsOwnFolder) {
  fs::create_directories(dir / "shared");
  fs::create_directories(dir / "victim");
  const std::string shared = fs::canonical(dir / "shared").string();
  const std::string victim = fs::canonical(dir / "victim").string();
  const std::map<std::string, std::string> untouchable = {
      {victim + "/thesis.txt", "the thesis"},  {victim + "/notes", "notes"},
      {victim + "/notes-lock", "a lock"},      {victim + "/Thesis.Xdb", "an experiment"},
      {victim + "/Linked.Rdb", "results"},     {victim + "/Evil.Xdb", "linked to"},
      {shared + "/notes.txt", "another kind"}, {shared + "/Other.Sdb", "a soil file"},
  };
  for (const auto& [path, bytes] : untouchable) std::ofstream(path) << bytes;
  fs::create_directory_symlink(victim, shared + "/link");
  fs::create_symlink(victim + "/Evil.Xdb", shared + "/Evil.Xdb");

  // A set of three files killed after its second new file was in.
  const std::string l1 = shared + "/Lost.Rdb", l2 = shared + "/Lost.Sdb", l3 = shared + "/Lost.Wdb";
  MakeDb(l1, "Results", 30);
  MakeDb(l2, "Soils", 20);
  const std::string before1 = Bytes(l1), before2 = Bytes(l2);
  ASSERT_TRUE(KilledAtStep(2, [&] {
    FileReplacement a(l1), b(l2), c(l3);
    for (FileReplacement* r : {&a, &b, &c}) r->CopyFrom(templ);
    FileReplacement::CommitAll({&a, &b, &c});
  }));
  ASSERT_TRUE(fs::exists(l1 + ".set~"));

  // "0 NEXT 0 0 PATH": a member where nothing stood; the file whose id is
  // NEXT is removed when its set is put back.
  const auto made = MadeMember;
  const struct {
    const char* name;  // the set file, in the shared folder
    std::string text;
  } planted[] = {
      {"Abs.Xdb.set~", SetFileText('P', {made(shared + "/Abs.Xdb"), made(victim + "/thesis.txt")})},
      {"Dots.Xdb.set~",
       SetFileText('P', {made(shared + "/Dots.Xdb"), made(shared + "/../victim/Thesis.Xdb")})},
      {"Folder.Xdb.set~",
       SetFileText('P', {made(shared + "/Folder.Xdb"), made(shared + "/link/Linked.Rdb")})},
      {"File.Xdb.set~", SetFileText('P', {made(shared + "/File.Xdb"), made(shared + "/Evil.Xdb")})},
      {"Kind.Xdb.set~", SetFileText('P', {made(shared + "/Kind.Xdb"), made(shared + "/notes.txt")})},
      {"Lock.Xdb.set~", SetFileText('P', {made(shared + "/Lock.Xdb"), made(victim + "/notes")})},
      {"Named.Xdb.set~", SetFileText('P', {made(shared + "/Other.Sdb")})},
      {"Garbled.Xdb.set~",
       SetFileText('P', {made(shared + "/Garbled.Xdb"), "this is no member line"}, false)},
      {"Short.Xdb.set~",
       SetFileText('P', {made(shared + "/Short.Xdb"), made(victim + "/thesis.txt")}, false) +
           "member 0 1"},
  };
  for (const auto& p : planted) std::ofstream(shared + "/" + p.name) << p.text;
  // Cut short while it was written, naming files of its own folder only.
  const std::string cut = shared + "/Cut.Xdb.set~";
  std::ofstream(cut) << SetFileText('P', {made(shared + "/Cut.Xdb")}, false) << "member 0 ";
  // Lock files that are links to elsewhere: to a lock file there, and to
  // nothing yet, beside the one member of a set of this folder.
  fs::create_symlink(victim + "/notes-lock", shared + "/Linked.Xdb-lock");
  fs::create_symlink(victim + "/made-by-a-lock", shared + "/Dangling.Xdb-lock");
  std::ofstream(shared + "/Dangling.Xdb.set~") << SetFileText('P', {made(shared + "/Dangling.Xdb")});

  ::testing::internal::CaptureStderr();
  SweepLeftovers(shared);
  const std::string log = ::testing::internal::GetCapturedStderr();
  for (const auto& p : planted) {
    SCOPED_TRACE(p.name);
    const std::string setFile = shared + "/" + p.name;
    EXPECT_NE(log.find("The set file '" + setFile + "' is left alone: "), std::string::npos) << log;
    // Replacing the file the set file stands beside meets it too.
    const std::string own = setFile.substr(0, setFile.size() - 5);
    FileReplacement replacing(own);
  }
  {
    HoldingChild next([&] { Connection c(l1, Connection::Mode::ReadOnly); });
    ASSERT_TRUE(next.Ready());
  }
  for (const auto& [path, bytes] : untouchable) EXPECT_EQ(Bytes(path), bytes) << path;
  EXPECT_TRUE(fs::is_symlink(shared + "/link"));
  EXPECT_TRUE(fs::is_symlink(shared + "/Evil.Xdb"));
  EXPECT_TRUE(fs::is_symlink(shared + "/Linked.Xdb-lock"));
  EXPECT_FALSE(fs::exists(victim + "/made-by-a-lock"));
  for (const auto& p : planted) EXPECT_EQ(Bytes(shared + "/" + p.name), p.text) << p.name;
  EXPECT_FALSE(fs::exists(cut));
  EXPECT_EQ(Bytes(l1), before1);
  EXPECT_EQ(Bytes(l2), before2);
  EXPECT_FALSE(fs::exists(l3));
  for (const std::string& path : {l1, l2, l3})
    for (const char* beside : {".set~", ".old~", ".new~", "-lock"})
      EXPECT_FALSE(fs::exists(path + beside)) << path << beside;
}

// A put-back moves a member's kept old copy over the member: a set file
// planted beside a kept old copy that is a link to a file elsewhere (named
// as the old file by its id) is left alone, and the member keeps its file,
// not a link in its place.
TEST_F(FileReplace, AnOldCopyThatIsALinkIsNeverPutBack) {
  fs::create_directories(dir / "shared");
  fs::create_directories(dir / "victim");
  const std::string shared = fs::canonical(dir / "shared").string();
  const std::string victim = fs::canonical(dir / "victim").string() + "/thesis.txt";
  std::ofstream(victim) << "the thesis";
  const std::string home = shared + "/Home.Xdb";
  MakeDb(home, "Results", 12);
  fs::create_symlink(victim, ReplacedOldPathOf(home));
  const std::string setFile = home + ".set~";
  const std::string text =
      SetFileText('P', {"1 " + IdText(home) + " " + IdText(victim) + " " + home});
  std::ofstream(setFile) << text;

  ::testing::internal::CaptureStderr();
  SweepLeftovers(shared);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("The set file '" + setFile + "' is left alone: "), std::string::npos) << log;
  EXPECT_FALSE(fs::is_symlink(home));
  EXPECT_EQ(Count(home, "Results"), 12);
  EXPECT_EQ(Bytes(victim), "the thesis");
  EXPECT_TRUE(fs::is_symlink(ReplacedOldPathOf(home)));
  EXPECT_EQ(Bytes(setFile), text);
}

// A pipe standing where a lock file would be, beside a work file left by a
// killed replacement, is looked at without waiting for a writer: the sweep
// ends (in a child, which an alarm ends after 10 seconds). It is no lock
// file, so the sweep leaves it, and opening the file stops, naming it.
TEST_F(FileReplace, APipeNamedAsALockFileDoesNotStopTheSweep) {
  std::ofstream(ReplacementWorkPathOf(target)) << "half written";
  ASSERT_EQ(::mkfifo((target + "-lock").c_str(), 0644), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::alarm(10);
    SweepLeftovers(dir.path.string());
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(fs::is_fifo(target + "-lock"));
  try {
    Count(target, "Results");
    ADD_FAILURE() << "opened";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("its lock file '" + target + "-lock' is not a file"),
              std::string::npos)
        << e.what();
  }
  fs::remove(target + "-lock");
  EXPECT_EQ(Count(target, "Results"), 300);
}

// A replacement of a set begins only when every target is a file of a Kelvo
// kind in one folder, as the next program puts back no other set: files in
// two folders or of another kind are refused before anything moves.
TEST_F(FileReplace, ASetOfFilesInTwoFoldersOrOfAnotherKindIsNotBegun) {
  fs::create_directories(dir / "elsewhere");
  const struct {
    const char* name;
    std::string second;
  } cases[] = {{"two folders", dir / "elsewhere/Second.Sdb"}, {"another kind", dir / "notes.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(c.second) << "before";
    const std::string before = Bytes(target);
    {
      FileReplacement a(target), b(c.second);
      for (FileReplacement* r : {&a, &b}) r->CopyFrom(templ);
      try {
        FileReplacement::CommitAll({&a, &b});
        ADD_FAILURE() << "replaced";
      } catch (const ReplaceError& e) {
        EXPECT_NE(std::string(e.what()).find("'" + c.second + "' cannot be replaced with the "
                                             "others"),
                  std::string::npos)
            << e.what();
      }
    }
    EXPECT_EQ(Bytes(target), before);
    EXPECT_EQ(Bytes(c.second), "before");
    for (const std::string& folder : {dir.path.string(), dir / "elsewhere"})
      for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().string().find('~'), std::string::npos) << entry.path();
  }
}

// A kept old file without its set file is no leftover of this program (a
// user's copy, or one of an older version): of every kind, it stays as it
// is and the file beside it keeps its rows, whether the next program sweeps
// the folder, this one opens the file or replaces it alone. A set
// replacement of the file would keep the old file under that name: it is
// refused, naming the file in the way, and changes nothing.
TEST_F(FileReplace, AStrayOldCopyOfEveryKindStaysWhereItIsAndIsNeverPutBack) {
  std::vector<std::string> files;
  for (const KelvoFileKind& kind : kKelvoFileKinds)
    files.push_back(dir / (std::string("Bench") + kind.extension));
  files.push_back(dir / "crops.cdb");
  for (const std::string& file : files) {
    MakeDb(file, "Results", 310);
    MakeDb(ReplacedOldPathOf(file), "Results", 0);  // a user's empty copy
  }
  std::map<std::string, std::string> copies;
  for (const std::string& file : files) copies[file] = Bytes(ReplacedOldPathOf(file));
  auto unchanged = [&](const char* after) {
    SCOPED_TRACE(after);
    for (const std::string& file : files) {
      EXPECT_EQ(Bytes(ReplacedOldPathOf(file)), copies[file]) << file;
      EXPECT_EQ(Count(file, "Results"), 310) << file;
    }
  };
  {
    HoldingChild next([&] { Connection c(templ); });
    ASSERT_TRUE(next.Ready());
  }
  unchanged("the next program's sweep");
  for (const std::string& file : files) Connection(file).Execute("SELECT 1");
  unchanged("opening each file");
  for (const std::string& file : {files[0], files[1]}) {
    SCOPED_TRACE(file);
    FileReplacement a(file), b(file == files[0] ? dir / "New.Wdb" : dir / "New.Udb");
    for (FileReplacement* r : {&a, &b}) r->CopyFrom(templ);
    try {
      FileReplacement::CommitAll({&a, &b});
      ADD_FAILURE() << "replaced";
    } catch (const ReplaceError& e) {
      EXPECT_NE(std::string(e.what()).find("'" + ReplacedOldPathOf(file) + "' is in the way"),
                std::string::npos)
          << e.what();
    }
  }
  unchanged("a refused set replacement");
  EXPECT_FALSE(fs::exists(dir / "New.Wdb"));
  EXPECT_FALSE(fs::exists(dir / "New.Udb"));
  EXPECT_EQ(CopyFileReplacing(templ, files[0]), "");
  EXPECT_EQ(Count(files[0], "Other"), 3);
  EXPECT_EQ(Bytes(ReplacedOldPathOf(files[0])), copies[files[0]]);
}

// A set file, and the old copies it names, are this program's only when they
// belong to the user running it: in a shared folder a set file of another
// user that names the user's file as made by the set, and a set file of the
// user's naming an old copy of another user as the old file, are left alone
// and named; the user's files keep their rows and the other's copy stays.
TEST_F(FileReplace, ASetFileOrAnOldCopyOfAnotherUserIsLeftAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const std::string shared = fs::canonical(dir.path).string();
  const std::string rdb = shared + "/Bench.Rdb", xdb = shared + "/Bench.Xdb";
  const std::string other = ReplacedOldPathOf(xdb);
  MakeDb(rdb, "Results", 7);
  MakeDb(xdb, "Results", 9);
  MakeDb(other, "Results", 1);
  const struct {
    std::string setFile, text, othersFile;
  } cases[] = {
      {rdb + ".set~", SetFileText('P', {"0 " + IdText(rdb) + " 0 0 " + rdb}), rdb + ".set~"},
      {xdb + ".set~", SetFileText('P', {"1 " + IdText(xdb) + " " + IdText(other) + " " + xdb}),
       other},
  };
  for (const auto& c : cases) {
    std::ofstream(c.setFile) << c.text;
    ASSERT_EQ(::chown(c.othersFile.c_str(), 65534, 65534), 0);
  }
  ::testing::internal::CaptureStderr();
  SweepLeftovers(shared);
  { FileReplacement replacing(rdb); }
  const std::string log = ::testing::internal::GetCapturedStderr();
  for (const auto& c : cases) {
    EXPECT_NE(log.find("The set file '" + c.setFile + "' is left alone: "), std::string::npos)
        << log;
    EXPECT_EQ(Bytes(c.setFile), c.text);
  }
  EXPECT_NE(log.find("belongs to another user"), std::string::npos) << log;
  EXPECT_EQ(Count(rdb, "Results"), 7);
  EXPECT_EQ(Count(xdb, "Results"), 9);
  EXPECT_EQ(Count(other, "Results"), 1);
  // The user's own set file and old copy are still put back.
  ASSERT_EQ(::chown(other.c_str(), ::geteuid(), ::getegid()), 0);
  ::testing::internal::CaptureStderr();
  SweepLeftovers(shared);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(xdb, "Results"), 1);
  EXPECT_FALSE(fs::exists(xdb + ".set~"));
}

// Lock files are never followed. A data file that is a link to a file
// elsewhere has its lock beside the link: opening, claiming and replacing it
// neither take nor remove the "-lock" file beside the file it leads to (a
// user's file there). A lock name that is a link (to a file, or to nothing
// yet) or a folder stops the open, the writer claim and the replacement,
// naming it; nothing is made where the link points, and the links stay.
TEST_F(FileReplace, LockFilesAreNeverFollowed) {
  fs::create_directories(dir / "shared");
  fs::create_directories(dir / "victim");
  const std::string shared = fs::canonical(dir / "shared").string();
  const std::string victim = fs::canonical(dir / "victim").string();
  const std::string notes = victim + "/notes";
  MakeDb(notes, "Results", 4);
  std::ofstream(notes + "-lock") << "the user's";
  const std::string linked = shared + "/Bench.Rdb";
  fs::create_symlink(notes, linked);
  {
    Connection c(linked);
    std::string why;
    const auto claim = WriterClaim::TryClaim(linked, why);
    EXPECT_NE(claim, nullptr) << why;
    EXPECT_EQ(Count(linked, "Results"), 4);
  }
  EXPECT_EQ(CopyFileReplacing(templ, linked), "");
  EXPECT_EQ(Count(linked, "Other"), 3);
  EXPECT_EQ(Bytes(notes + "-lock"), "the user's");
  EXPECT_FALSE(fs::exists(linked + "-lock"));

  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
  } locks[] = {
      {"Dangling.Rdb", [&](const std::string& lock) { fs::create_symlink(victim + "/made", lock); }},
      {"Linked.Rdb", [&](const std::string& lock) { fs::create_symlink(notes + "-lock", lock); }},
      {"Folder.Rdb", [](const std::string& lock) { fs::create_directory(lock); }},
  };
  for (const auto& l : locks) {
    SCOPED_TRACE(l.name);
    const std::string file = shared + "/" + l.name, lock = file + "-lock";
    MakeDb(file, "Results", 2);
    const std::string before = Bytes(file);
    l.make(lock);
    const std::string named = "its lock file '" + lock + "' ";
    try {
      Connection c(file);
      ADD_FAILURE() << "opened";
    } catch (const Error& e) {
      EXPECT_NE(FailureText("The file could not be opened", e).find(named), std::string::npos)
          << FailureText("The file could not be opened", e);
    }
    std::string why;
    EXPECT_EQ(WriterClaim::TryClaim(file, why), nullptr);
    EXPECT_NE(why.find(named), std::string::npos) << why;
    const std::string failure = CopyFileReplacing(templ, file);
    EXPECT_NE(failure.find(named), std::string::npos) << failure;
    EXPECT_EQ(Bytes(file), before);
    EXPECT_TRUE(fs::is_symlink(lock) || fs::is_directory(lock));
  }
  EXPECT_FALSE(fs::exists(victim + "/made"));
  EXPECT_EQ(Bytes(notes + "-lock"), "the user's");
}

// Another program that holds the file open, idle and with no lock of the
// engine's (a database browser left open on it), stops a replacement as "in
// use", before and after the new file is made; the target stays as it was.
// This program's own open files are not another program's.
TEST_F(FileReplace, AFileAnotherProgramHoldsOpenIdleIsNotReplaced) {
  const std::string before = Bytes(target);
  {
    HoldingChild browser([&] { (void)::open(target.c_str(), O_RDWR); });
    ASSERT_TRUE(browser.Ready());
    EXPECT_NE(CopyFileReplacing(templ, target).find("The file '" + target +
                                                    "' is in use by another program."),
              std::string::npos);
    EXPECT_EQ(Bytes(target), before);
    EXPECT_FALSE(fs::exists(ReplacementWorkPathOf(target)));
  }
  {
    FileReplacement replacement(target);
    replacement.CopyFrom(templ);
    HoldingChild browser([&] { (void)::open(target.c_str(), O_RDONLY); });
    ASSERT_TRUE(browser.Ready());
    try {
      replacement.Commit();
      ADD_FAILURE() << "replaced";
    } catch (const ReplaceError& e) {
      EXPECT_TRUE(e.InUse()) << e.what();
      EXPECT_STREQ(e.what(), ("The file '" + target + "' is in use by another program.").c_str());
    }
    EXPECT_EQ(Bytes(target), before);
  }
  const int own = ::open(target.c_str(), O_RDONLY);
  ASSERT_GE(own, 0);
  EXPECT_EQ(CopyFileReplacing(templ, target), "");
  ::close(own);
  EXPECT_EQ(Count(target, "Other"), 3);
}

}  // namespace
}  // namespace kelvo::db
