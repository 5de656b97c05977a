// Replacing one database file: beside a killed writer's journal, from a
// database that has one, through a link, and refused for a file that is not a
// writable file or that another program holds open.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/FileCopy.h"
#include "platform/db/FileReplace.h"
#include "platform/db/Leftovers.h"
#include "platform/db/WriterClaim.h"
#include "support/Files.h"
#include "support/KilledWriter.h"
#include "support/ProcessWords.h"

#include "ReplaceFixture.h"

namespace fs = std::filesystem;

namespace kelvo::db {
namespace {

using namespace replacing;
using FileReplace = ReplaceFiles;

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

// True when another process finds a lock of the engine's on the file (its
// pending, reserved or shared bytes), as a second program's engine would.
bool EngineLockSeenElsewhere(const std::string& path) {
  int said[2];
  if (::pipe(said) != 0) return false;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // No engine here: the child shares this process's engine records.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0x40000000;
    fl.l_len = 512;
    const int fd = ::open(path.c_str(), O_RDONLY);
    const char c = fd >= 0 && ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK ? 'y' : 'n';
    (void)!::write(said[1], &c, 1);
    _exit(0);
  }
  char c = 0;
  const bool read = pid > 0 && ::read(said[0], &c, 1) == 1;
  if (pid > 0) ::waitpid(pid, nullptr, 0);
  ::close(said[0]);
  ::close(said[1]);
  return read && c == 'y';
}

// A copy from a file that a connection of this program is writing leaves
// that connection's locks in place: the copy reads through descriptors of
// its own, and closing one of them must not let another program write the
// file meanwhile.
TEST_F(FileReplace, ACopyLeavesTheLocksOfThisProgramsWriterOnTheSource) {
  Connection writer(target);
  Transaction tx(writer);
  writer.Execute("INSERT INTO [Results] (t) VALUES ('being written')");
  ASSERT_TRUE(EngineLockSeenElsewhere(target));
  EXPECT_EQ(CopyFileReplacing(target, dir / "Copy.Rdb"), "");
  EXPECT_TRUE(EngineLockSeenElsewhere(target)) << "the writer's locks were dropped";
  EXPECT_EQ(Count(dir / "Copy.Rdb", "Results"), 300);
  tx.Commit();
  EXPECT_EQ(Count(target, "Results"), 301);
}

// Reading the start of a file (its header) leaves the locks of a writer of
// this program in place too; a file that is missing or no file reads empty.
TEST_F(FileReplace, ReadingAFilesStartLeavesTheLocksOfThisProgramsWriter) {
  Connection writer(target);
  Transaction tx(writer);
  writer.Execute("INSERT INTO [Results] (t) VALUES ('being written')");
  ASSERT_TRUE(EngineLockSeenElsewhere(target));
  EXPECT_EQ(ReadFileStart(target, 16), std::string("SQLite format 3\0", 16));
  EXPECT_TRUE(EngineLockSeenElsewhere(target)) << "the writer's locks were dropped";
  tx.Commit();
  EXPECT_EQ(ReadFileStart(dir / "none.Rdb", 16), "");
  EXPECT_EQ(ReadFileStart(dir.path.string(), 16), "");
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

// A work file is made new, never opened through a link or over a file that
// stands at its name: a link put there by somebody else once the
// replacement removed what stood there (to a file elsewhere, or to nothing
// yet), or put in place of the work file once it was made, is neither
// written through nor renamed over the target. The replacement stops,
// naming the work file; the target, the file the link leads to and the
// link stay as they were, and nothing is made where it points. A second
// name of another file there is that file, and stays as well.
TEST_F(FileReplace, AWorkFileIsMadeNewAndGoesInOnlyWhileItIsTheFileMade) {
  fs::create_directories(dir / "elsewhere");
  const std::string thesis = dir / "elsewhere/thesis.txt", made = dir / "elsewhere/made";
  std::ofstream(thesis) << "the thesis";
  const std::string work = ReplacementWorkPathOf(target);
  const std::string before = Bytes(target);
  const auto replace = [&](bool plantFirst, const std::string& to) -> std::string {
    const auto plant = [&](const std::string& at) { fs::create_symlink(to, at); };
    try {
      if (plantFirst) SetWorkFileHook(plant);
      FileReplacement replacement(target);
      SetWorkFileHook({});
      replacement.CopyFrom(templ);
      fs::remove(work);
      plant(work);
      replacement.Commit();
    } catch (const ReplaceError& e) {
      SetWorkFileHook({});
      return e.what();
    }
    return "replaced";
  };
  const struct {
    const char* name;
    bool plantFirst;  // between the removal and the making, else before the rename
    std::string to;
  } cases[] = {
      {"a link to a file, before it is made", true, thesis},
      {"a link to nothing yet, before it is made", true, made},
      {"a link to a file, before the rename", false, thesis},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(replace(c.plantFirst, c.to),
              "'" + target + "' cannot be replaced: its work file '" + work +
                  "' is a symbolic link that this program did not make, and it is left as it "
                  "stands (move or remove it).");
    EXPECT_TRUE(Bytes(target) == before) << "the target was replaced";
    EXPECT_TRUE(Bytes(thesis) == "the thesis") << "the file the link leads to was written";
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(fs::is_symlink(work));
    fs::remove(work);
  }
  // A second name of the user's file at the work file's name (a hard link)
  // is that file, never a work file: it stays, through the sweep of the
  // folder's leftovers too, and the replacement stops, naming it.
  ASSERT_EQ(::link(thesis.c_str(), work.c_str()), 0);
  EXPECT_EQ(CopyFileReplacing(templ, target),
            "'" + target + "' cannot be replaced: its work file '" + work +
                "' has more than one name (it is a second name, a hard link, of another file), "
                "and it is left as it stands (move or remove it).");
  SweepLeftovers(dir.path.string());
  EXPECT_TRUE(Bytes(target) == before) << "the target was replaced";
  EXPECT_EQ(fs::hard_link_count(thesis), 2u);
  EXPECT_TRUE(Bytes(thesis) == "the thesis");
  fs::remove(work);
  EXPECT_EQ(CopyFileReplacing(templ, target), "");
  EXPECT_EQ(Count(target, "Other"), 3);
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

// Another program that holds the file open, idle and with no lock of the
// engine's (a database browser left open on it), stops a replacement as "in
// use", naming that program, before and after the new file is made; the
// target stays as it was.
// This program's own open files are not another program's.
TEST_F(FileReplace, AFileAnotherProgramHoldsOpenIdleIsNotReplaced) {
  const std::string before = Bytes(target);
  {
    HoldingChild browser([&] { (void)::open(target.c_str(), O_RDWR); });
    ASSERT_TRUE(browser.Ready());
    EXPECT_EQ(CopyFileReplacing(templ, target),
              "The file '" + target + "' is in use by another program (" +
                  test::ProcessWords(browser.Pid()) + ").");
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
      EXPECT_EQ(std::string(e.what()), "The file '" + target + "' is in use by another program (" +
                                           test::ProcessWords(browser.Pid()) + ").");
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
