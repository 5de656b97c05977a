// A set of files replaced all or nothing: refused before anything moves,
// killed at any step and whole again in the next program, and never over an
// old copy that is not its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/FileKinds.h"
#include "platform/db/FileReplace.h"
#include "support/Files.h"

#include "ReplaceFixture.h"

namespace fs = std::filesystem;

namespace kelvo::db {
namespace {

using namespace replacing;
using ReplaceSet = ReplaceFiles;

// A set is replaced all or nothing: a target held when the set is put in
// place, or a work file whose name no longer holds the file the set made (a
// link put there, found once the files before it are in), leaves every
// target as it was, the link and the file it leads to as they stood, and no
// work or old file of the set behind.
TEST_F(ReplaceSet, ASetIsReplacedWholeOrNotAtAll) {
  const std::string second = dir / "Second.Rdb", third = dir / "Third.Rdb";
  const std::string thesis = dir / "thesis.txt", thirdWork = ReplacementWorkPathOf(third);
  MakeDb(second, "Results", 20);
  std::ofstream(thesis) << "the thesis";
  const std::string before1 = Bytes(target), before2 = Bytes(second);
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link in place of the last work file" : "a target held by a window");
    {
      FileReplacement a(target), b(second), c(third);
      for (FileReplacement* r : {&a, &b, &c}) r->CopyFrom(templ);
      std::optional<Connection> window;
      if (link) {
        fs::remove(thirdWork);
        fs::create_symlink(thesis, thirdWork);
      } else {
        window.emplace(second);  // opened by a window while the set was made
      }
      try {
        FileReplacement::CommitAll({&a, &b, &c});
        ADD_FAILURE() << "replaced";
      } catch (const ReplaceError& e) {
        const std::string says =
            link ? "'" + third + "' cannot be replaced: its work file '" + thirdWork +
                       "' is a symbolic link that this program did not make"
                 : "'" + second + "' is in use";
        EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
      }
    }
    EXPECT_TRUE(Bytes(target) == before1) << "the first target changed";
    EXPECT_TRUE(Bytes(second) == before2) << "the second target changed";
    EXPECT_FALSE(fs::exists(fs::symlink_status(third)));
    EXPECT_EQ(Bytes(thesis), "the thesis");
    EXPECT_EQ(TildeFilesIn(dir.path), link ? " Third.Rdb.new~" : "");
    fs::remove(thirdWork);
  }
  {
    FileReplacement a(target), b(second), c(third);
    for (FileReplacement* r : {&a, &b, &c}) r->CopyFrom(templ);
    FileReplacement::CommitAll({&a, &b, &c});
  }
  for (const std::string& path : {target, second, third}) EXPECT_EQ(Bytes(path), Bytes(templ));
  EXPECT_EQ(TildeFilesIn(dir.path), "");
}

// A program killed at any step of a set's replacement (two files replaced,
// one made where none stood) leaves what the next program puts back whole:
// the old set while any new file was not in yet, the new set once all were.
// No old copy, set file or work file stays.
TEST_F(ReplaceSet, ASetKilledAtAnyStepIsWholeAgainInTheNextProgram) {
  const std::string second = dir / "Second.Sdb", third = dir / "Third.Wdb";
  MakeDb(second, "Soils", 20);
  const std::string before1 = Bytes(target), before2 = Bytes(second), after = Bytes(templ);
  const std::size_t setSize = 3;
  auto replaceSet = [&](const std::string& from) {
    FileReplacement a(target), b(second), c(third);
    for (FileReplacement* r : {&a, &b, &c}) r->CopyFrom(from);
    FileReplacement::CommitAll({&a, &b, &c});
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
    EXPECT_EQ(TildeFilesIn(dir.path), "");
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
  EXPECT_EQ(TildeFilesIn(dir.path), "");
}

// A program that swept the folder before another one was killed at a step of
// a set's replacement settles that set before it opens one of its files:
// what it then writes into the file stays when the set is settled next (by
// its own replacement of another file of the set, or by the next program),
// and the set is whole.
TEST_F(ReplaceSet, ASetKilledAfterTheSweepIsSettledBeforeAFileOfItIsOpened) {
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
    EXPECT_EQ(TildeFilesIn(dir.path), "");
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
TEST_F(ReplaceSet, AnOldCopyThatCannotBeRemovedIsNeverPutBack) {
  const std::string second = dir / "Second.Sdb";
  MakeDb(second, "Soils", 20);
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
  EXPECT_EQ(TildeFilesIn(dir.path), "");

  // In this program, opening a file of the set removes the copies once it can.
  SetOldCopyRemovalHook([](const std::string&) { return false; });
  {
    FileReplacement a(target), b(second);
    for (FileReplacement* r : {&a, &b}) r->CopyFrom(templ);
    FileReplacement::CommitAll({&a, &b});
  }
  SetOldCopyRemovalHook({});
  { Connection c(target); }
  EXPECT_EQ(TildeFilesIn(dir.path), "");
  {
    HoldingChild next([&] { Connection c(templ); });
    ASSERT_TRUE(next.Ready());
  }
  EXPECT_EQ(Count(target, "Other"), 3);
  EXPECT_EQ(Count(second, "Other"), 3);
}

// A replacement of a set begins only when every target is a file of a Kelvo
// kind in one folder, as the next program puts back no other set: files in
// two folders or of another kind, a link put at a member's name since it
// was held, or a folder whose name holds a line break (a set file holds one
// path a line) are refused before anything moves, and the refusal gives the
// reason found.
TEST_F(ReplaceSet, ASetOfFilesInTwoFoldersOrOfAnotherKindIsNotBegun) {
  fs::create_directories(dir / "elsewhere");
  fs::create_directories(dir / "line\nbreak");
  const std::string folder = fs::canonical(dir.path).string();
  const std::string linked = dir / "Linked.Sdb";
  const struct {
    const char* name;
    std::string second;
    std::function<void(const std::string&)> after;  // done once the set holds its files
    std::string why;                                 // the reason the refusal gives
  } cases[] = {
      {"two folders", dir / "elsewhere/Second.Sdb", {},
       "the set's member '" + folder + "/elsewhere/Second.Sdb' is not in its folder"},
      {"another kind", dir / "notes.txt", {},
       "the set's member '" + folder + "/notes.txt' is not a file of a KELVO kind"},
      {"a link put at a member's name", dir / "Second.Sdb",
       [&](const std::string& second) {
         fs::rename(second, linked);
         fs::create_symlink(linked, second);
       },
       "the set's member '" + folder + "/Second.Sdb' is a symbolic link"},
      {"a line break in its folder's name", dir / "line\nbreak/Second.Sdb", {},
       "the set's member '" + folder +
           "/line\nbreak/Second.Sdb' has a line break in its path, which a set file cannot "
           "hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(c.second) << "before";
    const std::string before = Bytes(target);
    {
      FileReplacement a(target), b(c.second);
      for (FileReplacement* r : {&a, &b}) r->CopyFrom(templ);
      if (c.after) c.after(c.second);
      try {
        FileReplacement::CommitAll({&a, &b});
        ADD_FAILURE() << "replaced";
      } catch (const ReplaceError& e) {
        EXPECT_NE(std::string(e.what()).find("'" + c.second + "' cannot be replaced with the "
                                             "others: the files of a set are replaced together "
                                             "only when all are KELVO files of one folder, and " +
                                             c.why),
                  std::string::npos)
            << e.what();
      }
    }
    EXPECT_EQ(Bytes(target), before);
    EXPECT_EQ(Bytes(c.second), "before");
    for (const std::string& f : {dir.path.string(), dir / "elsewhere", dir / "line\nbreak"})
      EXPECT_EQ(TildeFilesIn(f), "") << f;
  }
  EXPECT_TRUE(fs::is_symlink(dir / "Second.Sdb")) << "the link put there was removed";
}

// A kept old file without its set file is no leftover of this program (a
// user's copy, or one of an older version): of every kind, it stays as it
// is and the file beside it keeps its rows, whether the next program sweeps
// the folder, this one opens the file or replaces it alone. A set
// replacement of the file would keep the old file under that name: it is
// refused, naming the file in the way, and changes nothing.
TEST_F(ReplaceSet, AStrayOldCopyOfEveryKindStaysWhereItIsAndIsNeverPutBack) {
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

}  // namespace
}  // namespace kelvo::db
