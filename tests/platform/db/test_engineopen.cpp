// The file the engine opens is the file that was checked and marked: a name
// swapped between the checks and the engine's open (for a link, another
// file, or a folder of its path for a link) is refused in the program's
// words, and nothing is read or written elsewhere; the journal of an open
// file stays in the folder the file was opened in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/Failure.h"
#include "platform/db/FileReplace.h"
#include "support/Files.h"
#include "support/NameRacer.h"

#include "ReplaceFixture.h"

namespace fs = std::filesystem;

namespace kelvo::db {
namespace {

using namespace replacing;

const std::string kChanged =
    "is no longer the file that was checked: something else was put at its name, or in place "
    "of a folder of its path, while it was being opened, so it was not opened; it was left "
    "alone";

// A folder anybody may write ("shared", mode 777) with a project folder of
// the user's in it, and a private folder (mode 700) with the user's own
// results file and a note.
class EngineOpen : public ReplaceFiles {
 protected:
  std::string shared, proj, priv, name, mine;
  void SetUp() override {
    ReplaceFiles::SetUp();
    fs::create_directories(dir / "shared/proj");
    fs::create_directories(dir / "private");
    shared = fs::canonical(dir / "shared").string();
    proj = shared + "/proj";
    priv = fs::canonical(dir / "private").string();
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(priv.c_str(), 0700), 0);
    name = proj + "/Bench.Rdb";
    mine = priv + "/Bench.Rdb";
    MakeDb(name, "Results", 5);
    MakeDb(mine, "Results", 66);
    std::ofstream(priv + "/notes") << "the user's notes";
  }
  void TearDown() override { SetEngineOpenHook({}); }
  // The names in the private folder, each after a blank.
  std::string PrivateNames() const {
    std::string names;
    for (const auto& entry : fs::directory_iterator(priv))
      names += " " + entry.path().filename().string();
    return names;
  }
};

// Whatever is put at the name, or in place of a folder of the path, after
// the checks and before the engine's open (a link to the user's private
// file, a link to the private folder, another file, a link where nothing
// stood yet), the open is refused naming the name, and so is a copy from
// it; the private files keep every byte, nothing is made beside them, the
// file put there is not written, and what was put there stays.
TEST_F(EngineOpen, TheEngineOpensTheFileThatWasCheckedOrNone) {
  const std::string other = dir / "Other.Rdb";
  MakeDb(other, "Results", 7);
  const std::string theirs = Bytes(other);
  const std::string created = proj + "/New.Rdb";
  const struct {
    const char* what;
    std::string path;
    Connection::Mode mode;
    std::function<void()> swap, undo;
  } cases[] = {
      {"a link at the name to a private file", name, Connection::Mode::ReadWrite,
       [&] {
         fs::rename(name, name + ".mine");
         fs::create_symlink(mine, name);
       },
       [&] {
         fs::remove(name);
         fs::rename(name + ".mine", name);
       }},
      {"a link to a private folder in place of a folder of the path", name,
       Connection::Mode::ReadWrite,
       [&] {
         fs::rename(proj, proj + ".mine");
         fs::create_directory_symlink(priv, proj);
       },
       [&] {
         fs::remove(proj);
         fs::rename(proj + ".mine", proj);
       }},
      {"another file at the name", name, Connection::Mode::ReadWrite,
       [&] {
         fs::rename(name, name + ".mine");
         ASSERT_EQ(::link(other.c_str(), name.c_str()), 0);
       },
       [&] {
         fs::remove(name);
         fs::rename(name + ".mine", name);
       }},
      {"a link where nothing stood yet", created, Connection::Mode::Create,
       [&] { fs::create_symlink(priv + "/New.Rdb", created); }, [&] { fs::remove(created); }},
  };
  const std::string before = Bytes(mine), names = PrivateNames();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool swapped = false;
    const auto swapOnce = [&](const std::string& opened) {
      if (opened != c.path || swapped) return;
      swapped = true;
      c.swap();
    };
    SetEngineOpenHook(swapOnce);
    try {
      Connection conn(c.path, c.mode);
      conn.ExecuteScript(
          "CREATE TABLE IF NOT EXISTS [Results] (dbnum INTEGER PRIMARY KEY, t TEXT)");
      conn.Execute("INSERT INTO [Results] (t) VALUES ('written')");
      ADD_FAILURE() << "opened and written";
    } catch (const Error& e) {
      EXPECT_EQ(e.cause(), Cause::LinkRefused) << e.what();
      const std::string what = "The file '" + c.path + "' could not be opened";
      EXPECT_EQ(FailureText(what, e), what + ": the file " + kChanged + ".");
    }
    EXPECT_TRUE(swapped);
    EXPECT_TRUE(fs::exists(fs::symlink_status(c.path))) << "what was put there was removed";
    c.undo();
    if (c.mode != Connection::Mode::Create) {
      swapped = false;
      EXPECT_EQ(CopyFileReplacing(c.path, dir / "Copy.Rdb"),
                "'" + c.path + "' cannot be opened: it " + kChanged);
      EXPECT_TRUE(swapped);
      c.undo();
      EXPECT_FALSE(fs::exists(dir / "Copy.Rdb"));
    }
    SetEngineOpenHook({});
    EXPECT_TRUE(Bytes(mine) == before) << "the private file changed";
    EXPECT_EQ(PrivateNames(), names);
    EXPECT_TRUE(Bytes(other) == theirs) << "the file put at the name was written";
  }
  EXPECT_EQ(Count(name, "Results"), 5);
  EXPECT_EQ(Count(mine, "Results"), 66);
}

// A file this program holds open by a name (a window's) that another file
// took since (another file put at the name, or another folder in place of
// its folder) is not the file a new open of that name finds: the open is
// refused in words that say the name changed since this program opened the
// file, not while it was being opened; once nothing here holds the old
// file, the file at the name opens.
TEST_F(EngineOpen, AFileReplacedSinceThisProgramOpenedItIsToldSo) {
  const std::string other = dir / "Other.Rdb";
  MakeDb(other, "Results", 7);
  const struct {
    const char* what;
    std::function<void()> swap, undo;
  } cases[] = {
      {"another file at the name",
       [&] {
         fs::rename(name, name + ".mine");
         fs::copy_file(other, name);
       },
       [&] {
         fs::remove(name);
         fs::rename(name + ".mine", name);
       }},
      {"another folder in place of its folder",
       [&] {
         fs::rename(proj, proj + ".mine");
         fs::create_directories(proj);
         fs::copy_file(other, name);
       },
       [&] {
         fs::remove_all(proj);
         fs::rename(proj + ".mine", proj);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      Connection held(name);
      EXPECT_EQ(held.QueryValue("SELECT COUNT(*) FROM [Results]").AsInteger(), 5);
      c.swap();
      try {
        Connection again(name);
        ADD_FAILURE() << "opened while the old file is held";
      } catch (const Error& e) {
        EXPECT_EQ(e.cause(), Cause::LinkRefused) << e.what();
        const std::string what = "The file '" + name + "' could not be opened";
        EXPECT_EQ(FailureText(what, e),
                  what + ": the file is not the file this program has open by that name: "
                         "something else was put at its name, or in place of a folder of its "
                         "path, since this program opened it, so it was not opened; it was "
                         "left alone.");
      }
    }
    EXPECT_EQ(Connection(name).QueryValue("SELECT COUNT(*) FROM [Results]").AsInteger(), 7);
    c.undo();
  }
  EXPECT_EQ(Count(name, "Results"), 5);
}

// The journal of an open file is opened and removed only in the folder the
// file was opened in: with a link to the private folder put in place of a
// folder of its path while the file is open, a write is refused naming the
// journal, and the user's file of the journal's name there is neither
// played back nor removed; the file keeps its rows.
TEST_F(EngineOpen, AJournalStaysInTheFolderItsFileWasOpenedIn) {
  const std::string journal = priv + "/Bench.Rdb-journal";
  std::ofstream(journal) << "the user's journal of the private file";
  const std::string kept = Bytes(journal);
  {
    Connection conn(name);
    fs::rename(proj, proj + ".mine");
    fs::create_directory_symlink(priv, proj);
    try {
      conn.Execute("INSERT INTO [Results] (t) VALUES ('written')");
      ADD_FAILURE() << "written";
    } catch (const Error& e) {
      EXPECT_EQ(e.cause(), Cause::JournalRefused) << e.what();
      EXPECT_EQ(CauseText(e, true),
                "the file's journal '" + name +
                    "-journal' is not in the folder the file was opened in (a folder of its "
                    "path was put in place of that folder since), so it was left alone");
    }
  }
  EXPECT_EQ(Bytes(journal), kept);
  fs::remove(proj);
  fs::rename(proj + ".mine", proj);
  EXPECT_EQ(Count(name, "Results"), 5);
  EXPECT_EQ(Count(mine, "Results"), 66);
}

// A walk may start in a folder walked to before, but never in one that is no
// longer at its path: a project folder the user renamed and made again, or
// made a link to another folder, is walked to again, and the file opened is
// the one at the path now.
TEST_F(EngineOpen, AFolderWalkedToBeforeIsWalkedAgainOnceItIsReplaced) {
  const std::string folder = dir / "project", file = folder + "/Bench.Rdb";
  fs::create_directories(folder);
  MakeDb(file, "Results", 5);
  EXPECT_EQ(Count(file, "Results"), 5);
  fs::rename(folder, folder + ".old");
  fs::create_directories(folder);
  MakeDb(file, "Results", 7);
  EXPECT_EQ(Count(file, "Results"), 7);
  fs::rename(folder, folder + ".second");
  fs::create_directory_symlink(priv, folder);
  EXPECT_EQ(Count(file, "Results"), 66);
  EXPECT_EQ(Count(folder + ".old/Bench.Rdb", "Results"), 5);
}

// Another user races the user for the name in the shared folder: over and
// over it swaps the user's file with its own link to the user's private
// file, while the user opens the file and writes a row, 300 times. Each
// time the row goes into the user's file, or the open or the write is
// refused in the program's words (another user's link is not followed; the
// file is no longer the one checked, or no longer at its name); the private
// file never gets a row.
TEST_F(EngineOpen, ARacerSwappingTheNameNeverLeadsTheEngineElsewhere) {
  if (::geteuid() != 0) GTEST_SKIP() << "racing as another user needs root";
  const std::string file = shared + "/Bench.Rdb", link = shared + "/.racer";
  MakeDb(file, "Results", 0);
  fs::create_symlink(mine, link);
  ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
  const std::string before = Bytes(mine);
  int written = 0, refused = 0;
  {
    test::NameRacer racer(file, link);
    ASSERT_TRUE(racer.Ready());
    for (int i = 0; i < 300; ++i) {
      try {
        Connection conn(file);
        conn.Execute("INSERT INTO [Results] (t) VALUES ('the user''s')");
        ++written;
      } catch (const Error& e) {
        ++refused;
        const std::string text = FailureText("", e);
        EXPECT_TRUE(text.find("is a symbolic link of another user (nobody)") !=
                        std::string::npos ||
                    text.find("something else was put at its name") != std::string::npos)
            << text;
      }
    }
  }
  RecordProperty("written", written);
  RecordProperty("refused", refused);
  EXPECT_TRUE(Bytes(mine) == before) << "the private file changed";
  EXPECT_EQ(Count(mine, "Results"), 66);
  EXPECT_EQ(Count(file, "Results"), written);
}

}  // namespace
}  // namespace kelvo::db
