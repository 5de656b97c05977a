// The marks of files in use: the writer claim that keeps a second writer off
// a file, every holder of a file refusing its replacement, and lock files
// that are never followed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/Failure.h"
#include "platform/db/FileReplace.h"
#include "platform/db/Locks.h"
#include "platform/db/Leftovers.h"
#include "platform/db/OpenMark.h"
#include "platform/db/Recordset.h"
#include "platform/db/WriterClaim.h"
#include "support/Files.h"
#include "support/ProcessWords.h"
#include "support/SpecialFiles.h"

#include "ReplaceFixture.h"

namespace fs = std::filesystem;

namespace kelvo::db {
namespace {

using namespace replacing;
using OpenMarks = ReplaceFiles;

TEST_F(OpenMarks, WriterClaimRefusesASecondClaimAndAReplacementInThisProcessAndAnother) {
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

// Every holder of the file, in this program or another, idle or reading or
// writing, refuses its replacement at once and says who holds it; once it
// lets go, the file is replaced.
TEST_F(OpenMarks, AFileAnyOtherConnectionHoldsIsNeverReplaced) {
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

// Lock files are never followed. A data file that is a link to a file
// elsewhere has its lock beside the link: opening, claiming and replacing it
// neither take nor remove the "-lock" file beside the file it leads to (a
// user's file there). A lock name that is a link (to a file, or to nothing
// yet), a second name of a user's file (a hard link), a folder or a socket
// stops the open, the writer claim and the replacement, naming it; nothing is made
// where the link points, and the links stay, also through the sweep of the
// folder's leftovers.
TEST_F(OpenMarks, LockFilesAreNeverFollowed) {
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
    const char* is;  // what the lock name is, as the refusal says it
  } locks[] = {
      {"Dangling.Rdb", [&](const std::string& lock) { fs::create_symlink(victim + "/made", lock); },
       "is a symbolic link"},
      {"Linked.Rdb", [&](const std::string& lock) { fs::create_symlink(notes + "-lock", lock); },
       "is a symbolic link"},
      {"Folder.Rdb", [](const std::string& lock) { fs::create_directory(lock); }, "is not a file"},
      {"Socket.Rdb", [](const std::string& lock) { ASSERT_TRUE(test::MakeSocketAt(lock)); },
       "is not a file"},
      {"Hard.Rdb",
       [&](const std::string& lock) {
         std::ofstream(victim + "/thesis") << "the user's thesis";
         ASSERT_EQ(::link((victim + "/thesis").c_str(), lock.c_str()), 0);
       },
       "has more than one name (it is a second name, a hard link, of another file)"},
  };
  for (const auto& l : locks) {
    SCOPED_TRACE(l.name);
    const std::string file = shared + "/" + l.name, lock = file + "-lock";
    MakeDb(file, "Results", 2);
    const std::string before = Bytes(file);
    l.make(lock);
    // The lock file named once, what it is, and a full stop: no words of
    // the engine's.
    const std::string reason = "its lock file '" + lock + "' " + l.is +
                               ", and it is left as it stands (move or remove it).";
    try {
      Connection c(file);
      ADD_FAILURE() << "opened";
    } catch (const Error& e) {
      const std::string what = "The file '" + file + "' could not be opened";
      EXPECT_EQ(FailureText(what, e), what + ": " + reason);
    }
    std::string why;
    EXPECT_EQ(WriterClaim::TryClaim(file, why), nullptr);
    EXPECT_EQ(why, reason);
    EXPECT_EQ(CopyFileReplacing(templ, file), "'" + file + "' cannot be used: " + reason);
    EXPECT_EQ(Bytes(file), before);
    SweepLeftovers(shared);
    EXPECT_TRUE(fs::is_symlink(lock) || fs::is_directory(lock) || fs::is_socket(lock) ||
                fs::hard_link_count(lock) == 2);
  }
  EXPECT_FALSE(fs::exists(victim + "/made"));
  EXPECT_EQ(Bytes(victim + "/thesis"), "the user's thesis");
  EXPECT_EQ(Bytes(notes + "-lock"), "the user's");
}

// Another program of another user that may only read the file and holds a
// shared lock on the byte a run claims is no run: a claim, whether this
// program has the file open already or not, is refused saying that another
// program holds the file, with its process and owner where the system's
// list of locks gives them (a lock of a process); a lock of an open file
// names no process.
TEST_F(OpenMarks, AReadLockOfAnotherProgramOnTheClaimByteIsNotTakenForARun) {
  if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  for (const int command : {F_SETLK, F_OFD_SETLK})
    for (const bool openHere : {false, true}) {
      SCOPED_TRACE(testing::Message() << (command == F_SETLK ? "a process's lock" : "a file's lock")
                                      << (openHere ? ", open here" : ""));
      HoldingChild other([&] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(1);
        const int fd = ::open(target.c_str(), O_RDONLY);
        struct flock fl {};
        fl.l_type = F_RDLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = detail::OnFile(detail::kWriterByte).start;
        fl.l_len = detail::OnFile(detail::kWriterByte).len;
        if (fd < 0 || ::fcntl(fd, command, &fl) != 0) _exit(1);
      });
      ASSERT_TRUE(other.Ready());
      std::unique_ptr<Connection> open;
      if (openHere) open = std::make_unique<Connection>(target);
      std::string why;
      EXPECT_EQ(WriterClaim::TryClaim(target, why), nullptr);
      EXPECT_FALSE(WriterClaim::IsClaimed(target));
      if (command == F_SETLK) {
        EXPECT_EQ(why.rfind("another program holds '" + target + "' (the program '", 0), 0u) << why;
        EXPECT_TRUE(why.ends_with("', process " + std::to_string(other.Pid()) +
                                  ", of the user 'nobody')"))
            << why;
      } else {
        EXPECT_EQ(why, "another program holds '" + target + "'");
      }
    }
}

// A symbolic link at a data file's name is followed only when it belongs to
// the user or to the folder's owner. In a shared sticky folder, links of
// another user to the user's private file (and to a name where nothing
// stands yet) are not followed by any road: opening in every mode, the open
// mark, the writer claim, a replacement of it or from it. Each stops,
// naming the link, its owner and where it leads; the private file keeps
// every byte, nothing is made where a link leads and the links stay. Links
// of the folder's owner are followed.
TEST_F(OpenMarks, AnotherUsersLinkAtAFilesNameIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  fs::create_directories(dir / "shared");
  fs::create_directories(dir / "private");
  const std::string shared = fs::canonical(dir / "shared").string();
  const std::string mine = fs::canonical(dir / "private").string() + "/Mine.Rdb";
  const std::string made = fs::canonical(dir / "private").string() + "/Made.Rdb";
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  MakeDb(mine, "Results", 66);
  const std::string before = Bytes(mine);
  const std::string link = shared + "/Bench.Rdb", dangling = shared + "/New.Rdb";
  fs::create_symlink(mine, link);
  fs::create_symlink(made, dangling);
  for (const std::string& l : {link, dangling}) ASSERT_EQ(::lchown(l.c_str(), 65534, 65534), 0);
  const auto words = [](const std::string& to) {
    return "is a symbolic link of another user (nobody) that leads to '" + to +
           "', so it is not followed; it was left alone";
  };

  for (const auto mode : {Connection::Mode::ReadWrite, Connection::Mode::ReadOnly}) {
    try {
      Connection c(link, mode);
      ADD_FAILURE() << "opened";
    } catch (const Error& e) {
      EXPECT_EQ(e.cause(), Cause::LinkRefused);
      EXPECT_EQ(FailureText("The file '" + link + "' could not be opened", e),
                "The file '" + link + "' could not be opened: the file " + words(mine) + ".");
    }
  }
  try {
    Connection c(dangling, Connection::Mode::Create);
    ADD_FAILURE() << "made";
  } catch (const Error& e) {
    EXPECT_EQ(CauseText(e, true), "the file '" + dangling + "' " + words(made));
  }
  try {
    OpenMark mark(link);
    ADD_FAILURE() << "marked";
  } catch (const ReplaceError& e) {
    EXPECT_EQ(std::string(e.what()), "'" + link + "' cannot be used: it " + words(mine) + ".");
  }
  std::string why;
  EXPECT_EQ(WriterClaim::TryClaim(link, why), nullptr);
  EXPECT_EQ(why, "'" + link + "' " + words(mine));
  EXPECT_EQ(CopyFileReplacing(templ, link),
            "'" + link + "' cannot be replaced: it " + words(mine) + ".");
  EXPECT_EQ(CopyFileReplacing(templ, dangling),
            "'" + dangling + "' cannot be replaced: it " + words(made) + ".");
  EXPECT_EQ(CopyFileReplacing(link, dir / "Copy.Rdb"),
            "'" + link + "' cannot be read: it " + words(mine) + ".");

  EXPECT_TRUE(Bytes(mine) == before) << "the private file changed";
  EXPECT_FALSE(fs::exists(made));
  EXPECT_FALSE(fs::exists(dir / "Copy.Rdb"));
  EXPECT_TRUE(fs::is_symlink(link) && fs::is_symlink(dangling));
  EXPECT_EQ(TildeFilesIn(shared) + TildeFilesIn(dir / "private"), "");
  EXPECT_FALSE(fs::exists(link + "-lock"));

  // The folder's owner's links are followed.
  ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
  EXPECT_EQ(Count(link, "Results"), 66);
  EXPECT_NE(WriterClaim::TryClaim(link, why), nullptr) << why;
  EXPECT_EQ(CopyFileReplacing(templ, link), "");
  EXPECT_EQ(Count(mine, "Other"), 3);
}

// A replacement under way in another program is no run: a writer claim it
// refuses says that program is replacing the file, not that another run is
// writing it, and so does a second replacement; once it ends, both go
// ahead.
TEST_F(OpenMarks, AReplacementInAnotherProgramIsToldAsThatNotAsARun) {
  {
    HoldingChild replacing([&] { new FileReplacement(target); });
    ASSERT_TRUE(replacing.Ready());
    const std::string who = test::ProcessWords(replacing.Pid());
    WriterClaim::Refusal refusal;
    EXPECT_EQ(WriterClaim::TryClaim(target, refusal), nullptr);
    EXPECT_FALSE(refusal.byAnotherRun);
    EXPECT_EQ(refusal.why, "another program is replacing '" + target + "' (" + who + ")");
    EXPECT_EQ(CopyFileReplacing(templ, target),
              "The file '" + target + "' is in use: another program is replacing it (" + who +
                  ").");
  }
  WriterClaim::Refusal refusal;
  EXPECT_NE(WriterClaim::TryClaim(target, refusal), nullptr) << refusal.why;
  EXPECT_FALSE(refusal.byAnotherRun);
}

// Two names of one file are one file for every claim: through a link to it,
// a second hard link or a path through a linked folder, a run writing the
// file (in another program, which the refusal names with its process, or in
// this one) refuses a second claim at once,
// and the file's replacement; a program that only has it open by another
// name refuses the replacement as a program, not as a run. Every lock file
// stays beside the name given.
TEST_F(OpenMarks, TwoNamesOfOneFileAreOneFileForEveryClaim) {
  fs::create_directories(dir / "links");
  fs::create_symlink(target, dir / "links/Old.Rdb");
  fs::create_hard_link(target, dir / "Hard.Rdb");
  fs::create_directory_symlink(dir.path, dir / "folder");
  const std::string before = Bytes(target);
  for (const std::string& other : {dir / "links/Old.Rdb", dir / "Hard.Rdb", dir / "folder/Old.Rdb"}) {
    SCOPED_TRACE(other);
    std::string why;
    {
      HoldingChild run([&] {
        std::string w;
        WriterClaim::TryClaim(target, w).release();
      });
      ASSERT_TRUE(run.Ready());
      EXPECT_TRUE(WriterClaim::IsClaimed(other));
      EXPECT_EQ(WriterClaim::TryClaim(other, why), nullptr);
      EXPECT_EQ(why, "a run is writing '" + other + "' (" + test::ProcessWords(run.Pid()) + ")");
      EXPECT_EQ(CopyFileReplacing(templ, other), "The file '" + other +
                                                     "' is in use: a run is writing it (" +
                                                     test::ProcessWords(run.Pid()) + ").");
    }
    {
      // Another program that only has the file open by the other name is
      // told as that, not as a run.
      HoldingChild viewer([&] { new Connection(other); });
      ASSERT_TRUE(viewer.Ready());
      EXPECT_FALSE(WriterClaim::IsClaimed(target));
      EXPECT_EQ(CopyFileReplacing(templ, target), "The file '" + target +
                                                      "' is in use by another program (" +
                                                      test::ProcessWords(viewer.Pid()) + ").");
    }
    {
      const auto claim = WriterClaim::TryClaim(target, why);
      ASSERT_NE(claim, nullptr) << why;
      EXPECT_EQ(WriterClaim::TryClaim(other, why), nullptr);
      EXPECT_EQ(why, "a run is writing '" + other + "'");
    }
    const auto claim = WriterClaim::TryClaim(other, why);
    EXPECT_NE(claim, nullptr) << why;
    EXPECT_TRUE(Bytes(target) == before) << "the file was replaced";
  }
  EXPECT_FALSE(fs::exists(dir / "links/Old.Rdb-lock"));
  EXPECT_FALSE(fs::exists(dir / "Hard.Rdb-lock"));
}

// A lock file of another user that refuses a claim is named with its owner,
// so that the user knows whom to ask (or what to remove): held by a run, it
// refuses the claim and the replacement naming both; one this user may not
// write refuses the claim naming both too.
TEST_F(OpenMarks, ALockFileOfAnotherUserIsNamedWithItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const std::string lock = WriterClaimPathOf(target);
  std::ofstream(lock) << "";
  ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
  const std::string owner = "its lock file '" + lock + "' belongs to the user 'nobody'";
  EXPECT_EQ(LockFileOwnerText(target), owner);
  HoldingChild run([&] {
    std::string w;
    WriterClaim::TryClaim(target, w).release();
  });
  ASSERT_TRUE(run.Ready());
  std::string why;
  EXPECT_EQ(WriterClaim::TryClaim(target, why), nullptr);
  EXPECT_EQ(why, "a run is writing '" + target + "' (" + test::ProcessWords(run.Pid()) + "; " +
                     owner + ")");
  EXPECT_EQ(CopyFileReplacing(templ, target), "The file '" + target +
                                                  "' is in use: a run is writing it (" +
                                                  test::ProcessWords(run.Pid()) + "; " + owner +
                                                  ").");

  // The user 'nobody' may not write root's lock file.
  ASSERT_EQ(::chown(lock.c_str(), 0, 0), 0);
  int said[2];
  ASSERT_EQ(::pipe(said), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::string w = "not refused";
    if (::setgid(65534) == 0 && ::setuid(65534) == 0 && !WriterClaim::TryClaim(target, w)) {
      (void)!::write(said[1], w.data(), w.size());
    }
    _exit(0);
  }
  ::close(said[1]);
  std::string told;
  char buffer[512];
  for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;) told.append(buffer, n);
  ::close(said[0]);
  ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(told, "its lock file '" + lock + "' belongs to the user 'root', and this user may not "
                  "write it");
}

}  // namespace
}  // namespace kelvo::db
