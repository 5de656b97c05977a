// The sweep of what killed programs left beside files of a Kelvo kind: only
// Kelvo's own leftovers that no living program holds go, and set files
// planted by others, of other users or naming files elsewhere are left alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/FileReplace.h"
#include "platform/db/Leftovers.h"
#include "platform/db/WriterClaim.h"
#include "support/Files.h"
#include "support/SetFiles.h"
#include "support/SpecialFiles.h"

#include "ReplaceFixture.h"

namespace fs = std::filesystem;

namespace kelvo::db {
namespace {

using namespace replacing;
using kelvo::test::IdText;
using kelvo::test::MadeMember;
using kelvo::test::SetFileText;
using Leftovers = ReplaceFiles;

// What killed programs left beside their files (lock files, work files of
// replacements and their journals) is removed by the next program that
// opens a file of the folder; what a living program holds stays, and so
// does a kept old file without its set file.
TEST_F(Leftovers, LeftoversOfKilledProgramsAreRemovedByTheNextProgram) {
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

// Only Kelvo's own leftovers go, those beside a database file of a Kelvo
// kind (in any letter case); files named like them otherwise are the user's
// and stay, and so does a set file that is not Kelvo's.
TEST_F(Leftovers, FilesNamedLikeLeftoversAreRemovedOnlyBesideAKelvoFile) {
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
TEST_F(Leftovers, ASetFileActsOnlyOnKelvoFilesOfItsOwnFolder) {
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
  const auto notInFolder = [](const std::string& member) {
    return "its member '" + member + "' is not in its folder";
  };
  const struct {
    const char* name;  // the set file, in the shared folder
    std::string text;
    std::string why;  // why it is left alone, as the log says it
  } planted[] = {
      {"Abs.Xdb.set~", SetFileText('P', {made(shared + "/Abs.Xdb"), made(victim + "/thesis.txt")}),
       notInFolder(victim + "/thesis.txt")},
      {"Dots.Xdb.set~",
       SetFileText('P', {made(shared + "/Dots.Xdb"), made(shared + "/../victim/Thesis.Xdb")}),
       notInFolder(shared + "/../victim/Thesis.Xdb")},
      {"Folder.Xdb.set~",
       SetFileText('P', {made(shared + "/Folder.Xdb"), made(shared + "/link/Linked.Rdb")}),
       notInFolder(shared + "/link/Linked.Rdb")},
      {"File.Xdb.set~", SetFileText('P', {made(shared + "/File.Xdb"), made(shared + "/Evil.Xdb")}),
       "its member '" + shared + "/Evil.Xdb' is a symbolic link"},
      {"Kind.Xdb.set~", SetFileText('P', {made(shared + "/Kind.Xdb"), made(shared + "/notes.txt")}),
       "its member '" + shared + "/notes.txt' is not a file of a KELVO kind"},
      {"Lock.Xdb.set~", SetFileText('P', {made(shared + "/Lock.Xdb"), made(victim + "/notes")}),
       notInFolder(victim + "/notes")},
      {"Named.Xdb.set~", SetFileText('P', {made(shared + "/Other.Sdb")}),
       "it is not named after one of its members"},
      {"Garbled.Xdb.set~",
       SetFileText('P', {made(shared + "/Garbled.Xdb"), "this is no member line"}, false),
       "it is not a set file of KELVO"},
      {"Short.Xdb.set~",
       SetFileText('P', {made(shared + "/Short.Xdb"), made(victim + "/thesis.txt")}, false) +
           "member 0 1",
       notInFolder(victim + "/thesis.txt")},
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
    EXPECT_NE(log.find("The set file '" + setFile + "' is left alone: " + p.why + ".\n"),
              std::string::npos)
        << log;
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
TEST_F(Leftovers, AnOldCopyThatIsALinkIsNeverPutBack) {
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

// A set file, and the old copies it names, with a second name (a hard link
// to a file of the user's elsewhere) are that other file, not this
// program's: a set planted to put a private file back over a shared one
// (whose later writes would then go into the private file), and a set file
// that would remove the file it names as made by the set, are left alone
// and named, and every file keeps its rows. The one second name an old
// copy has of its own (its member's, while a killed set had not yet put the
// new file in) is still settled.
TEST_F(Leftovers, ASetFileOrAnOldCopyWithASecondNameIsLeftAlone) {
  fs::create_directories(dir / "shared");
  fs::create_directories(dir / "private");
  const std::string shared = fs::canonical(dir / "shared").string();
  const std::string secret = fs::canonical(dir / "private").string() + "/Mine.Xdb";
  const std::string notes = fs::canonical(dir / "private").string() + "/notes.txt";
  const std::string xdb = shared + "/Bench.Xdb", rdb = shared + "/Bench.Rdb";
  MakeDb(secret, "Results", 5);
  MakeDb(xdb, "Results", 9);
  MakeDb(rdb, "Results", 7);
  ASSERT_EQ(::link(secret.c_str(), ReplacedOldPathOf(xdb).c_str()), 0);
  const std::string xdbSet = xdb + ".set~", rdbSet = rdb + ".set~";
  const std::string xdbText =
      SetFileText('P', {"1 " + IdText(xdb) + " " + IdText(secret) + " " + xdb});
  std::ofstream(xdbSet) << xdbText;
  const std::string rdbText = SetFileText('P', {MadeMember(rdb)});
  std::ofstream(notes) << rdbText;
  ASSERT_EQ(::link(notes.c_str(), rdbSet.c_str()), 0);

  ::testing::internal::CaptureStderr();
  SweepLeftovers(shared);
  { FileReplacement replacing(xdb); }
  const std::string log = ::testing::internal::GetCapturedStderr();
  const std::string twoNames =
      "has more than one name (it is a second name, a hard link, of another file)";
  EXPECT_NE(log.find("The set file '" + xdbSet + "' is left alone: its member's old copy '" +
                     ReplacedOldPathOf(xdb) + "' " + twoNames),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("The set file '" + rdbSet + "' is left alone: it " + twoNames),
            std::string::npos)
      << log;
  EXPECT_EQ(Count(xdb, "Results"), 9);
  EXPECT_EQ(Count(rdb, "Results"), 7);
  EXPECT_EQ(Count(secret, "Results"), 5);
  EXPECT_EQ(fs::hard_link_count(secret), 2u);
  EXPECT_EQ(Bytes(xdbSet), xdbText);
  EXPECT_EQ(Bytes(notes), rdbText);
  EXPECT_EQ(fs::hard_link_count(notes), 2u);

  // A set killed after its old file was kept as a second name of its
  // member, before the new file went in: settled, the member keeps its file.
  const std::string sdb = shared + "/Bench.Sdb";
  MakeDb(sdb, "Results", 4);
  ASSERT_EQ(::link(sdb.c_str(), ReplacedOldPathOf(sdb).c_str()), 0);
  std::ofstream(sdb + ".set~") << SetFileText('P', {"1 0 0 " + IdText(sdb) + " " + sdb});
  ::testing::internal::CaptureStderr();
  SweepLeftovers(shared);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(sdb, "Results"), 4);
  EXPECT_FALSE(fs::exists(ReplacedOldPathOf(sdb)));
  EXPECT_FALSE(fs::exists(sdb + ".set~"));
}

// A pipe standing where a lock file would be, beside a work file left by a
// killed replacement, is looked at without waiting for a writer: the sweep
// ends (in a child, which an alarm ends after 10 seconds). It is no lock
// file, so the sweep leaves it, and opening the file stops, naming it.
TEST_F(Leftovers, APipeNamedAsALockFileDoesNotStopTheSweep) {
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

// A set file, and the old copies it names, are this program's only when they
// belong to the user running it: in a shared folder a set file of another
// user that names the user's file as made by the set, and a set file of the
// user's naming an old copy of another user as the old file, are left alone
// and named; the user's files keep their rows and the other's copy stays.
TEST_F(Leftovers, ASetFileOrAnOldCopyOfAnotherUserIsLeftAlone) {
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

// Only a plain file of the user with one name at a work file's name (or its
// journal's) beside a file of a Kelvo kind is a leftover of this program,
// and goes. Anything else there (another user's link, a pipe, a folder, a
// device, a socket, another user's plain file, a second name of the user's
// file) was not made by it: the sweep leaves it as it stands and names it
// in its log, and a replacement of the file (an import, a conversion)
// stops, naming it, and leaves the file as it was. What needs root to make
// (another user's files, a device) is a test of its own.
void ExpectOnlyTheUsersPlainFileAtAWorkFilesNameToGo(const std::string& target,
                                                     const std::string& templ,
                                                     const TempDir& dir, bool needingRoot) {
  const std::string work = ReplacementWorkPathOf(target), elsewhere = dir / "elsewhere";
  std::ofstream(elsewhere) << "the user's other file";
  const std::string before = Bytes(target);
  const struct {
    const char* what;
    std::string at;
    std::function<void(const std::string&)> make;
    std::string is;  // what it is, in the words after its name
    bool needsRoot;
  } cases[] = {
      {"another user's link", work,
       [&](const std::string& at) {
         fs::create_symlink(elsewhere, at);
         ASSERT_EQ(::lchown(at.c_str(), 65534, 65534), 0);
       },
       "is a symbolic link", true},
      {"a pipe", work, [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
       "is a pipe (FIFO)", false},
      {"a folder", work, [](const std::string& at) { fs::create_directory(at); }, "is a folder",
       false},
      {"a device", work, [](const std::string& at) { ASSERT_TRUE(test::MakeDeviceAt(at)); },
       "is a device", true},
      {"a socket", work, [](const std::string& at) { ASSERT_TRUE(test::MakeSocketAt(at)); },
       "is a socket", false},
      {"another user's plain file", work,
       [](const std::string& at) {
         std::ofstream(at) << "theirs";
         ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0);
       },
       "belongs to another user (nobody)", true},
      {"a second name of the user's file", work,
       [&](const std::string& at) { ASSERT_EQ(::link(elsewhere.c_str(), at.c_str()), 0); },
       "has more than one name (it is a second name, a hard link, of another file)", false},
      {"a pipe at the work file's journal", work + "-journal",
       [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
       "is a pipe (FIFO)", false},
  };
  for (const auto& c : cases) {
    if (c.needsRoot != needingRoot) continue;
    SCOPED_TRACE(c.what);
    c.make(c.at);
    ::testing::internal::CaptureStderr();
    SweepLeftovers(dir.path.string());
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("The work file '" + c.at + "' is left alone: it " + c.is + ".\n"),
              std::string::npos)
        << log;
    EXPECT_TRUE(fs::exists(fs::symlink_status(c.at))) << "it was removed";
    const std::string named = c.at == work ? "its work file '" + work + "' "
                                           : "'" + c.at + "', beside its work file, ";
    const std::string left = c.is.rfind("is ", 0) == 0 ? " that this program did not make," : ",";
    EXPECT_EQ(CopyFileReplacing(templ, target),
              "'" + target + "' cannot be replaced: " + named + c.is + left +
                  " and it is left as it stands (move or remove it).");
    EXPECT_TRUE(fs::exists(fs::symlink_status(c.at))) << "it was removed";
    EXPECT_TRUE(Bytes(target) == before) << "the file was replaced";
    fs::remove(c.at);
  }
  EXPECT_EQ(Bytes(elsewhere), "the user's other file");
  // The user's own work file and journal, left by a killed replacement, go.
  for (const std::string& left : {work, work + "-journal"}) std::ofstream(left) << "left";
  SweepLeftovers(dir.path.string());
  EXPECT_FALSE(fs::exists(work));
  EXPECT_FALSE(fs::exists(work + "-journal"));
  EXPECT_EQ(CopyFileReplacing(templ, target), "");
}

TEST_F(Leftovers, OnlyTheUsersPlainFileAtAWorkFilesNameGoes) {
  ExpectOnlyTheUsersPlainFileAtAWorkFilesNameToGo(target, templ, dir, false);
}

TEST_F(Leftovers, NothingOfAnotherUserOrADeviceAtAWorkFilesNameGoes) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "giving a file to another user or making a device needs root";
  ExpectOnlyTheUsersPlainFileAtAWorkFilesNameToGo(target, templ, dir, true);
}

}  // namespace
}  // namespace kelvo::db
