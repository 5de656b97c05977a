// Opening database files from connection texts, and refusing what is no database.
#include "platform/db/Connection.h"
#include "platform/db/Failure.h"
#include "platform/db/ReplaceError.h"
#include "platform/files/SizeLimit.h"
#include "support/FileLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;
using kelvo::db::Connection;

TEST(Connection, DataSourceIsTakenFromTheConnectionText) {
  struct Case { const char* text; const char* path; };
  const Case cases[] = {
      {"Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=/tmp/a b.Xdb", "/tmp/a b.Xdb"},
      {"Provider=Microsoft.Jet.OLEDB.4.0; Data Source=/x/y.mdb", "/x/y.mdb"},
      {"/plain/path.Sdb", "/plain/path.Sdb"},
  };
  for (const auto& c : cases) EXPECT_EQ(kelvo::db::DataSourceOf(c.text), c.path) << c.text;
}

TEST(Connection, RefusesMissingFileAndFileThatIsNoDatabase) {
  auto dir = fs::temp_directory_path() / ("kelvo_test_connection_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  EXPECT_THROW(Connection((dir / "missing.Xdb").string()), kelvo::db::Error);
  auto junk = dir / "junk.Xdb";
  std::ofstream(junk) << "this is not a database file at all, just some text";
  EXPECT_THROW(Connection(junk.string()), kelvo::db::Error);
  fs::remove_all(dir);
}

// A file that cannot be opened says why, in the words of what the system
// said at the step that failed: a name longer than a folder takes, a path
// longer than the system takes, no file there, no descriptor left. None of
// them is told as something put at its name meanwhile, and the name stays
// free of anything the open made.
TEST(Connection, AFileThatCannotBeOpenedSaysWhy) {
  using kelvo::db::Error;
  using kelvo::db::FailureText;
  TempDir dir;
  const std::string there = dir / "There.Sdb";
  Connection(there, Connection::Mode::Create).ExecuteScript("CREATE TABLE [Soil_Base] (a)");
  const std::string bytes = [&] {
    std::ifstream in(there, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  // A database at the end of a path longer than the system takes, made one
  // folder at a time (no call of the system takes the whole path), and
  // removed so at the end.
  std::vector<std::string> folders;
  for (int n = 0; n < 20; ++n)
    folders.push_back(std::string(1, static_cast<char>('a' + n)) + std::string(249, 'f'));
  std::vector<int> held{::open(dir.path.c_str(), O_PATH | O_DIRECTORY)};
  for (const std::string& name : folders) {
    ASSERT_EQ(::mkdirat(held.back(), name.c_str(), 0755), 0);
    held.push_back(::openat(held.back(), name.c_str(), O_PATH | O_DIRECTORY));
  }
  {
    const int fd = ::openat(held.back(), "Deep.Sdb", O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  struct RemoveDeep {
    std::vector<int>& held;
    const std::vector<std::string>& folders;
    ~RemoveDeep() {
      ::unlinkat(held.back(), "Deep.Sdb", 0);
      for (std::size_t n = folders.size(); n > 0; --n) {
        ::close(held[n]);
        ::unlinkat(held[n - 1], folders[n - 1].c_str(), AT_REMOVEDIR);
      }
      ::close(held[0]);
    }
  } removeDeep{held, folders};
  std::string deep = dir.path.string();
  for (const std::string& name : folders) deep += "/" + name;
  deep += "/Deep.Sdb";
  ASSERT_GT(deep.size(), static_cast<std::size_t>(PATH_MAX));
  const struct {
    const char* what;
    std::string path;
    Connection::Mode mode;
    long room;  // files the process may still open; -1: as many as it likes
    const char* why;
  } cases[] = {
      {"a name of 256 characters", dir / (std::string(252, 'n') + ".Sdb"),
       Connection::Mode::ReadWrite, -1, "its name is too long"},
      {"a new file's name of 256 characters", dir / (std::string(252, 'n') + ".Sdb"),
       Connection::Mode::Create, -1, "its name is too long"},
      {"a path over the system's limit", deep, Connection::Mode::ReadWrite, -1,
       "its path is too long"},
      {"no file at the name", dir / "Missing.Sdb", Connection::Mode::ReadWrite, -1,
       "there is no such file or folder"},
      {"no file at the name, read-only", dir / "Missing.Sdb", Connection::Mode::ReadOnly, -1,
       "there is no such file or folder"},
      {"no descriptor left", there, Connection::Mode::ReadWrite, 0, "too many files are open"},
      {"one descriptor left", there, Connection::Mode::ReadWrite, 1, "too many files are open"},
  };
  const std::string what = "The file could not be opened";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      std::optional<kelvo::test::FileLimit> limit;
      if (c.room >= 0) limit.emplace(c.room);
      Connection conn(c.path, c.mode);
      ADD_FAILURE() << "opened";
    } catch (const Error& e) {
      EXPECT_EQ(FailureText(what, e),
                what + ": the file '" + c.path + "' cannot be opened: " + c.why + ".");
    }
  }
  // The opens made nothing beside the names they could not open.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"There.Sdb", folders[0]}));
  // With descriptors to spare, the same file opens.
  EXPECT_NO_THROW(Connection(there, Connection::Mode::ReadWrite));
}

// The engine opens a file whose whole path leaves room for its journal's
// name within 512 bytes: 504 bytes at most. A longer path is refused for its
// length, in those words, also where the engine could not make it whole (512
// bytes and more), never as something put at its name; a new file is not
// made there.
TEST(Connection, APathLongerThanTheEngineTakesIsToldAsTooLong) {
  using kelvo::db::Error;
  using kelvo::db::FailureText;
  TempDir dir;
  const std::string there = dir / "There.Sdb";
  Connection(there, Connection::Mode::Create).ExecuteScript("CREATE TABLE [T] (a)");
  // A path of `length` bytes in the test's folder: folders of 150 bytes,
  // then a file name of what is left.
  const auto pathOf = [&](std::size_t length) {
    std::string path = dir.path.string();
    while (length - path.size() > 200) path += "/" + std::string(149, 'f');
    return path + "/" + std::string(length - path.size() - 5, 'n') + ".Sdb";
  };
  const struct {
    std::size_t length;
    Connection::Mode mode;
    bool opens;
  } cases[] = {
      {504, Connection::Mode::ReadWrite, true},  {505, Connection::Mode::ReadWrite, false},
      {511, Connection::Mode::ReadWrite, false}, {512, Connection::Mode::ReadWrite, false},
      {512, Connection::Mode::ReadOnly, false},  {512, Connection::Mode::Create, false},
      {513, Connection::Mode::ReadWrite, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " bytes, mode " +
                 std::to_string(static_cast<int>(c.mode)));
    const std::string path = pathOf(c.length);
    ASSERT_EQ(path.size(), c.length);
    fs::create_directories(fs::path(path).parent_path());
    if (c.mode != Connection::Mode::Create) fs::copy_file(there, path);
    try {
      Connection conn(path, c.mode);
      EXPECT_TRUE(c.opens) << "opened";
    } catch (const Error& e) {
      EXPECT_FALSE(c.opens) << e.what();
      EXPECT_EQ(FailureText("Not opened", e),
                "Not opened: the file '" + path + "' cannot be opened: its path is too long.");
    }
    EXPECT_EQ(fs::exists(path), c.mode != Connection::Mode::Create);
    fs::remove_all(dir / std::string(149, 'f'));
  }
}

// A write whose journal cannot be opened for want of a descriptor says so,
// as an open does; with one to spare the same write goes in.
TEST(Connection, AWriteWithNoDescriptorForItsJournalSaysWhy) {
  TempDir dir;
  const std::string path = dir / "Full.Sdb";
  Connection c(path, Connection::Mode::Create);
  c.ExecuteScript("CREATE TABLE [T] (a)");
  try {
    kelvo::test::FileLimit limit(0);
    c.Execute("INSERT INTO [T] VALUES (1)");
    ADD_FAILURE() << "written";
  } catch (const kelvo::db::Error& e) {
    EXPECT_EQ(kelvo::db::FailureText("The row could not be written", e),
              "The row could not be written: the file '" + path +
                  "' cannot be opened: too many files are open.");
  }
  EXPECT_EQ(c.Execute("INSERT INTO [T] VALUES (1)"), 1);
}

TEST(Connection, WritableFilesUseTheRollbackJournal) {
  auto dir = fs::temp_directory_path() / ("kelvo_test_connection_journal_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "Old.Wdb").string();
  {
    Connection c(path, Connection::Mode::Create);
    c.ExecuteScript("CREATE TABLE [T] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT); PRAGMA journal_mode=WAL;");
  }
  Connection c(path);
  EXPECT_EQ(c.QueryValue("PRAGMA journal_mode"), kelvo::db::Value("delete"));
  fs::remove_all(dir);
}

TEST(Connection, TotalChangesCountsWrittenRowsNotReads) {
  auto dir = fs::temp_directory_path() / ("kelvo_test_connection_changes_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  Connection c((dir / "Count.Xdb").string(), Connection::Mode::Create);
  c.ExecuteScript("CREATE TABLE [T] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT, [v] INTEGER)");
  const std::int64_t start = c.TotalChanges();
  c.Execute("INSERT INTO [T] ([v]) VALUES (1), (2), (3)");
  EXPECT_EQ(c.TotalChanges(), start + 3);
  c.QueryValue("SELECT COUNT(*) FROM [T]");
  EXPECT_EQ(c.TotalChanges(), start + 3);
  c.Execute("UPDATE [T] SET [v] = 0 WHERE [v] > 1");
  EXPECT_EQ(c.TotalChanges(), start + 5);
  fs::remove_all(dir);
}

// An open file has left its name when the name, as it was given and links
// followed, leads to another file now: another file renamed over it, or a
// link on the way turned to another file or folder (the file first opened
// keeps its own name then). The name leading to the same file by another
// way (a link to another of its names) is no change.
TEST(Connection, AFileLeftItsNameWhenItsNameLeadsToAnotherFile) {
  TempDir dir;
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  const auto make = [](const std::string& path) {
    Connection(path, Connection::Mode::Create).ExecuteScript("CREATE TABLE [T] (a)");
  };
  // A link put at `link` in one step, as a program turns a link elsewhere.
  const auto turn = [&](const std::string& link, const std::string& to) {
    fs::create_symlink(to, dir / "turned");
    fs::rename(dir / "turned", link);
  };
  const struct {
    const char* what;
    const char* opened;  // the name the file is opened by, in the test's folder
    std::function<void()> change;
    bool left;
  } cases[] = {
      {"nothing changed", "Link.Sdb", [] {}, false},
      {"another file renamed over it", "a/File.Sdb",
       [&] { fs::rename(dir / "b/File.Sdb", dir / "a/File.Sdb"); }, true},
      {"the link at its name turned to another file", "Link.Sdb",
       [&] { turn(dir / "Link.Sdb", dir / "b/File.Sdb"); }, true},
      {"the link of its folder turned to another folder", "Folder/File.Sdb",
       [&] { turn(dir / "Folder", dir / "b"); }, true},
      {"the link at its name turned to another name of the file", "Link.Sdb",
       [&] {
         fs::create_hard_link(dir / "a/File.Sdb", dir / "a/Hard.Sdb");
         turn(dir / "Link.Sdb", dir / "a/Hard.Sdb");
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"a/File.Sdb", "a/Hard.Sdb", "b/File.Sdb", "Link.Sdb", "Folder"})
      fs::remove(dir / name);
    make(dir / "a/File.Sdb");
    make(dir / "b/File.Sdb");
    fs::create_symlink(dir / "a/File.Sdb", dir / "Link.Sdb");
    fs::create_directory_symlink(dir / "a", dir / "Folder");
    Connection conn(dir / c.opened);
    c.change();
    EXPECT_EQ(conn.LeftItsName(), c.left);
    if (c.left) {
      try {
        conn.CheckAtItsName(false);
        ADD_FAILURE() << "no failure";
      } catch (const kelvo::db::Error& e) {
        EXPECT_TRUE(e.LeftItsName());
      }
    } else {
      EXPECT_NO_THROW(conn.CheckAtItsName(false));
    }
  }
}

// A statement that waits in vain for another connection's lock fails as a
// file in use: the user is told so, the log keeps the engine's words, the
// file and the statement.
TEST(Connection, AStatementBlockedByAnotherWriterIsAFileInUse) {
  auto dir = fs::temp_directory_path() / ("kelvo_test_connection_busy_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "Held.Xdb").string();
  Connection c(path, Connection::Mode::Create);
  c.ExecuteScript("CREATE TABLE [T] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT, [v] INTEGER)");
  Connection other(path);
  other.Execute("BEGIN IMMEDIATE");
  try {
    c.Execute("INSERT INTO [T] ([v]) VALUES (1)");
    ADD_FAILURE() << "written";
  } catch (const kelvo::db::Error& e) {
    EXPECT_TRUE(e.InUse());
    EXPECT_EQ(kelvo::db::UserMessage(e), "The file is in use by another program.");
    EXPECT_EQ(e.statement(), "INSERT INTO [T] ([v]) VALUES (1)");
    EXPECT_NE(std::string(e.what()).find("database is locked"), std::string::npos) << e.what();
  }
  other.Execute("ROLLBACK");
  c.Execute("INSERT INTO [T] ([v]) VALUES (1)");
  EXPECT_EQ(c.QueryValue("SELECT COUNT(*) FROM [T]").AsInteger(), 1);
  fs::remove_all(dir);
}

// Whatever the cause's own text, the message a user reads of a failure ends
// with a full stop, once: a replacement's reason and an engine's refusal are
// clauses without one; a text that ends a sentence already keeps its own.
TEST(Connection, AFailureIsToldAsSentencesWhateverItsCause) {
  using kelvo::db::Error;
  using kelvo::db::FailureText;
  using kelvo::db::ReplaceError;
  const std::string what = "The package could not be made";
  EXPECT_EQ(FailureText(what, ReplaceError("'a.Xdb' cannot be written: the disk is full")),
            what + ": 'a.Xdb' cannot be written: the disk is full.");
  EXPECT_EQ(FailureText(what, Error("CHECK constraint failed: n > 0", "a.Xdb", "INSERT")),
            what + ": CHECK constraint failed: n > 0.");
  EXPECT_EQ(FailureText(what, std::runtime_error("The file 'a.Xdb' is read-only.")),
            what + ": The file 'a.Xdb' is read-only.");
  EXPECT_EQ(FailureText(what + "\n", std::runtime_error("no room left\n")),
            what + "\nno room left\n");
  // The words a box shows alone, after a line of its own, end as a sentence.
  using kelvo::db::UserMessage;
  EXPECT_EQ(UserMessage(Error("CHECK constraint failed: n > 0", "a.Xdb", "INSERT")),
            "CHECK constraint failed: n > 0.");
  EXPECT_EQ(UserMessage(std::runtime_error("no room left")), "no room left.");
  EXPECT_EQ(UserMessage(std::runtime_error("The file is gone.")), "The file is gone.");
}

// Past the file-size limit a write fails (EFBIG) instead of the signal
// ending the program; a program it starts still has the signal's default.
// The child tells through a pipe that its write failed, before it starts
// the shell: a child the signal ended at its write tells nothing.
TEST(SizeLimit, AWritePastItFailsAndAStartedProgramKeepsTheDefault) {
  int told[2];
  ASSERT_EQ(::pipe(told), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(told[0]);
    kelvo::files::FailWritesPastTheSizeLimit();
    rlimit small{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &small);
    char name[] = "/tmp/kelvo_sizelimit_XXXXXX";
    const int fd = ::mkstemp(name);
    ::unlink(name);
    static char block[8192];
    const bool failed = fd >= 0 && ::write(fd, block, sizeof block) == 4096 &&
                        ::write(fd, block, sizeof block) < 0 && errno == EFBIG;
    if (!failed) ::_exit(2);
    (void)!::write(told[1], "EFBIG", 5);
    ::close(told[1]);
    // The shell sends itself the signal: with its default it ends there.
    ::execl("/bin/sh", "sh", "-c", "kill -XFSZ $$; exit 3", static_cast<char*>(nullptr));
    ::_exit(4);
  }
  ::close(told[1]);
  std::string text;
  char buf[16];
  for (ssize_t n; (n = ::read(told[0], buf, sizeof buf)) > 0;) text.append(buf, n);
  ::close(told[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(text, "EFBIG") << "the write past the limit did not fail with EFBIG";
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
}
