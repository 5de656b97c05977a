// A rollback journal beside a database is played back as that database's own
// journal and nothing more: a journal that names a super-journal (a file
// elsewhere, or another file of the same folder) gets its page records
// rolled back and deletes nothing, whichever way the file is opened; and the
// engine deletes no file but an open database's own journal. A journal, log
// or index beside a database that is not a plain file of the user or of the
// file's owner with one name is left alone, and the file unopened, with a
// message naming it as what it is; nothing waits on a pipe.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include "support/KilledWriter.h"
#include "support/NoWaiting.h"
#include "support/TempDir.h"
#include "platform/db/Connection.h"
#include "platform/db/Failure.h"
#include "platform/db/FileReplace.h"
#include "platform/db/JournalGuard.h"
#include "platform/db/Recordset.h"
#include "support/Files.h"

namespace fs = std::filesystem;

namespace kelvo::db {
namespace {

using kelvo::test::Bytes;
using kelvo::test::Count;

void MakeDb(const std::string& path, int rows) {
  Connection c(path, Connection::Mode::Create);
  c.ExecuteScript("CREATE TABLE Results (dbnum INTEGER PRIMARY KEY, t TEXT)");
  Transaction tx(c);
  for (int i = 0; i < rows; ++i)
    c.Execute("INSERT INTO Results (t) VALUES (?)", {Value("row " + std::to_string(i))});
  tx.Commit();
}

// The page size and page count a database's header gives.
std::pair<int, std::uint32_t> PageSizeAndCount(const std::string& path) {
  const std::string b = Bytes(path);
  auto u8 = [&](size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[i])); };
  const int size = static_cast<int>((u8(16) << 8) | u8(17));
  return {size == 1 ? 65536 : size, (u8(28) << 24) | (u8(29) << 16) | (u8(30) << 8) | u8(31)};
}

enum class JournalOf { KilledWriter, NoPages };
enum class Victim { Elsewhere, SameFolder };
enum class OpenBy { ReadWrite, ReadOnly, Replacement };

TEST(JournalGuard, ASuperJournalNamedByAJournalIsNeverDeleted) {
  for (JournalOf journalOf : {JournalOf::KilledWriter, JournalOf::NoPages})
    for (Victim where : {Victim::Elsewhere, Victim::SameFolder})
      for (OpenBy openBy : {OpenBy::ReadWrite, OpenBy::ReadOnly, OpenBy::Replacement}) {
        SCOPED_TRACE(testing::Message() << "journal " << static_cast<int>(journalOf) << ", victim "
                                        << static_cast<int>(where) << ", opened by "
                                        << static_cast<int>(openBy));
        TempDir data;
        TempDir other;
        const std::string db = data / "Bench.Wdb";
        const std::string victim =
            where == Victim::Elsewhere ? other / "thesis.txt" : data / "notes.txt";
        std::ofstream(victim) << "a user's own words\n";
        MakeDb(db, 200);
        const std::string before = Bytes(db);
        if (journalOf == JournalOf::KilledWriter) {
          ASSERT_TRUE(test::KillWriterMidTransaction(db));
          ASSERT_NE(Bytes(db), before);  // changed pages reached the file
        } else {
          test::WriteEmptyJournal(db + "-journal", PageSizeAndCount(db).second,
                                  PageSizeAndCount(db).first);
        }
        test::AppendSuperJournalRecord(db + "-journal", fs::canonical(victim).string(),
                                       PageSizeAndCount(db).first);

        if (openBy == OpenBy::Replacement) {
          const std::string templ = other / "Template.Wdb";
          MakeDb(templ, 3);
          EXPECT_EQ(CopyFileReplacing(templ, db), "");
          EXPECT_EQ(Bytes(db), Bytes(templ));
        } else {
          Connection c(db, openBy == OpenBy::ReadOnly ? Connection::Mode::ReadOnly
                                                      : Connection::Mode::ReadWrite);
          EXPECT_EQ(c.QueryValue("SELECT count(*) FROM Results").AsInteger(), 200);
          EXPECT_EQ(c.QueryValue("SELECT count(*) FROM sqlite_master WHERE name = 'killed_writer'")
                        .AsInteger(),
                    0);
        }
        EXPECT_TRUE(fs::exists(victim));
        EXPECT_EQ(Bytes(victim), "a user's own words\n");
        EXPECT_FALSE(fs::exists(db + "-journal"));
        EXPECT_EQ(test::IntegrityCheck(db), "ok");
        if (openBy != OpenBy::Replacement) {
          EXPECT_EQ(Bytes(db), before);  // rolled back whole
        }
      }
}

TEST(JournalGuard, TheEngineDeletesOnlyTheJournalsOfOpenDatabases) {
  TempDir dir;
  const std::string db = fs::weakly_canonical(dir / "Bench.Wdb").string();
  MakeDb(db, 1);
  const std::string other = fs::weakly_canonical(dir / "Other.Wdb").string();
  Connection c(db);
  for (const std::string& f : {db + "-journal", db + "-wal", other + "-journal", db + ".txt"})
    std::ofstream(f) << "x";
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  // A file of the same folder, or the journal of a database not open: kept.
  EXPECT_NE(vfs->xDelete(vfs, (db + ".txt").c_str(), 0), SQLITE_OK);
  EXPECT_NE(vfs->xDelete(vfs, (other + "-journal").c_str(), 0), SQLITE_OK);
  EXPECT_TRUE(fs::exists(db + ".txt"));
  EXPECT_TRUE(fs::exists(other + "-journal"));
  // The open database's own journal and log go.
  EXPECT_EQ(vfs->xDelete(vfs, (db + "-journal").c_str(), 0), SQLITE_OK);
  EXPECT_EQ(vfs->xDelete(vfs, (db + "-wal").c_str(), 0), SQLITE_OK);
  EXPECT_FALSE(fs::exists(db + "-journal"));
  EXPECT_FALSE(fs::exists(db + "-wal"));
}

enum class Planted {
  OthersJournal,
  OthersWal,
  OthersShm,
  LinkJournal,
  FolderJournal,
  PipeJournal,
  PipeWal,
  SecondNameJournal,  // a second name of a user's file, its first byte 0
  SecondNameWal,      // a second name of a user's file, and of another as the index
};
enum class Met {
  OpenReadWrite,
  OpenReadOnly,
  UnderAnOpenConnection,  // put there after a connection opened the file
  WhenAWriteOpensIt,      // put there while a transaction holds the file, before its first write
  Replacement,
  Engine,                 // the engine alone, without the database layer's own check
};

struct PlantedCase {
  const char* name;
  Planted planted;
  const char* side;  // the name beside the database
  const char* says;  // what the message says it is
};

// What the message calls the file beside the database of each name.
std::string Noun(const std::string& side) {
  if (side == "-wal") return "the file's write-ahead log";
  if (side == "-shm") return "the file's shared-memory index";
  return "the file's journal";
}

constexpr char kSecondName[] =
    "has more than one name (it is a second name, a hard link, of another file), so it is not "
    "this file's; it was left alone";

constexpr PlantedCase kPlanted[] = {
    {"a journal of another user", Planted::OthersJournal, "-journal",
     "belongs to another user (nobody), so it is not played back into the file"},
    {"a log of another user", Planted::OthersWal, "-wal",
     "belongs to another user (nobody), so it is not played back into the file"},
    {"an index of another user", Planted::OthersShm, "-shm", "belongs to another user (nobody)"},
    {"a journal that is a link", Planted::LinkJournal, "-journal",
     "is a symbolic link, not a file"},
    {"a journal that is a folder", Planted::FolderJournal, "-journal", "is a folder, not a file"},
    {"a journal that is a pipe", Planted::PipeJournal, "-journal", "is a pipe (FIFO), not a file"},
    {"a log that is a pipe", Planted::PipeWal, "-wal", "is a pipe (FIFO), not a file"},
    {"a journal that is a second name of a user's file", Planted::SecondNameJournal, "-journal",
     kSecondName},
    {"a log and an index that are second names of a user's files", Planted::SecondNameWal, "-wal",
     kSecondName},
};

bool OfAnotherUser(Planted p) {
  return p == Planted::OthersJournal || p == Planted::OthersWal || p == Planted::OthersShm;
}

// Puts what the case plants beside `db`: each would change the file if it
// were played back (a journal of one page cuts it to its first page; a log
// holds the rows of a table the file has not), or make the engine wait (a
// pipe). `other` is a folder for the files it needs elsewhere.
void Plant(const PlantedCase& c, const std::string& db, const std::string& other) {
  const std::string side = db + c.side;
  switch (c.planted) {
    case Planted::OthersJournal:
      test::WriteEmptyJournal(side, 1, PageSizeAndCount(db).first);
      break;
    case Planted::OthersWal: {
      const std::string copy = other + "/copy.Wdb";
      fs::copy_file(db, copy, fs::copy_options::overwrite_existing);
      ASSERT_TRUE(test::KillWalWriterAfterCommit(copy));
      fs::rename(copy + "-wal", side);
      break;
    }
    case Planted::OthersShm:
      std::ofstream(side) << std::string(32768, '\x7f');
      break;
    case Planted::LinkJournal:
      test::WriteEmptyJournal(other + "/cut-journal", 1, PageSizeAndCount(db).first);
      fs::create_symlink(other + "/cut-journal", side);
      break;
    case Planted::FolderJournal:
      fs::create_directory(side);
      break;
    case Planted::PipeJournal:
    case Planted::PipeWal:
      ASSERT_EQ(::mkfifo(side.c_str(), 0600), 0);
      break;
    case Planted::SecondNameJournal:
    case Planted::SecondNameWal: {
      // Files of the user's own, private ones among them: taken as the
      // journal, the first would be cut to nothing; as the log and its
      // index, the second would be overwritten with the index.
      const std::string notes = other + "/notes", index = other + "/index";
      std::ofstream(notes) << '\0' << std::string(10003, 'n');
      ASSERT_EQ(::chmod(notes.c_str(), 0600), 0);
      ASSERT_EQ(::link(notes.c_str(), side.c_str()), 0);
      if (c.planted == Planted::SecondNameWal) {
        std::ofstream(index) << std::string(32768, 'i');
        ASSERT_EQ(::link(index.c_str(), (db + "-shm").c_str()), 0);
      }
      break;
    }
  }
  if (OfAnotherUser(c.planted)) {
    ASSERT_EQ(::lchown(side.c_str(), 65534, 65534), 0);
  }
}

// What stands at a name, as lstat tells it, and a plain file's bytes.
std::string StandsAt(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "nothing";
  std::string what = std::to_string(st.st_mode) + " of " + std::to_string(st.st_uid);
  if (S_ISREG(st.st_mode)) what += ": " + Bytes(path);
  if (S_ISLNK(st.st_mode)) what += " to " + fs::read_symlink(path).string();
  return what;
}

// A journal, log or index beside a database that is no plain file of the
// user's or of the file's owner with one name (a second name of a user's
// file, a hard link, is that file) is left alone, whichever way the file is met
// (opened, read again by a connection opened before it was put there,
// written by a transaction begun before, replaced, or opened by the engine
// alone): the file is not opened, the message names what stands there once
// and says what it is, the file keeps every byte, and nothing waits. The
// cases of another user's files, which need root to give a file away, are a
// test of their own.
void ExpectJournalsNotOfTheUserLeftAlone(bool ofAnotherUser) {
  test::NoWaiting noWaiting;
  for (const PlantedCase& c : kPlanted)
    for (Met met : {Met::OpenReadWrite, Met::OpenReadOnly, Met::UnderAnOpenConnection,
                    Met::WhenAWriteOpensIt, Met::Replacement, Met::Engine}) {
      if (OfAnotherUser(c.planted) != ofAnotherUser) continue;
      // The engine never reads an index beside a file that keeps a rollback
      // journal: only an open is refused for it. A write opens the journal
      // alone.
      if (c.planted == Planted::OthersShm &&
          (met == Met::UnderAnOpenConnection || met == Met::Engine))
        continue;
      if (met == Met::WhenAWriteOpensIt && std::string(c.side) != "-journal") continue;
      SCOPED_TRACE(testing::Message() << c.name << ", met " << static_cast<int>(met));
      TempDir data;
      TempDir other;
      const std::string db = fs::canonical(data.path).string() + "/Bench.Wdb";
      const std::string side = db + c.side;
      MakeDb(db, 200);
      std::optional<Connection> before;
      if (met == Met::UnderAnOpenConnection || met == Met::WhenAWriteOpensIt) {
        before.emplace(db);
        EXPECT_EQ(before->QueryValue("SELECT count(*) FROM Results").AsInteger(), 200);
        if (met == Met::WhenAWriteOpensIt) before->Execute("BEGIN IMMEDIATE");
      }
      const std::string bytes = Bytes(db);
      Plant(c, db, other.path.string());
      std::vector<std::string> planted;
      for (const char* s : {"-journal", "-wal", "-shm"}) planted.push_back(StandsAt(db + s));

      std::string message;
      switch (met) {
        case Met::OpenReadWrite:
        case Met::OpenReadOnly:
        case Met::UnderAnOpenConnection:
        case Met::WhenAWriteOpensIt:
          try {
            if (met == Met::UnderAnOpenConnection) {
              before->QueryValue("SELECT count(*) FROM Results");
            } else if (met == Met::WhenAWriteOpensIt) {
              before->Execute("DELETE FROM Results");
            } else {
              Connection c2(db, met == Met::OpenReadOnly ? Connection::Mode::ReadOnly
                                                         : Connection::Mode::ReadWrite);
              c2.QueryValue("SELECT count(*) FROM Results");
            }
            ADD_FAILURE() << "opened";
          } catch (const Error& e) {
            EXPECT_EQ(e.cause(), Cause::JournalRefused) << e.what();
            message = FailureText("The file '" + db + "' could not be read", e);
          }
          break;
        case Met::Replacement: {
          const std::string templ = other / "Template.Wdb";
          MakeDb(templ, 3);
          message = CopyFileReplacing(templ, db);
          break;
        }
        case Met::Engine: {
          sqlite3* raw = nullptr;
          ASSERT_EQ(sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
          EXPECT_NE(sqlite3_exec(raw, "SELECT count(*) FROM Results", nullptr, nullptr, nullptr),
                    SQLITE_OK);
          message = TakeJournalRefusal(sqlite3_db_filename(raw, "main"));
          sqlite3_close_v2(raw);
          break;
        }
      }
      before.reset();
      SCOPED_TRACE(message);
      const std::string named = Noun(c.side) + " '" + side + "' " + c.says;
      EXPECT_NE(message.find(named), std::string::npos) << named;
      EXPECT_EQ(message.find("'" + side + "'"), message.rfind("'" + side + "'"));
      for (const char* engine : {"disk I/O error", "readonly database", "unable to open"})
        EXPECT_EQ(message.find(engine), std::string::npos) << engine;
      const std::string after = Bytes(db);
      EXPECT_TRUE(after == bytes) << "the file changed: " << bytes.size() << " -> " << after.size()
                                  << " bytes";
      std::vector<std::string> beside;
      for (const char* s : {"-journal", "-wal", "-shm"}) beside.push_back(StandsAt(db + s));
      EXPECT_TRUE(beside == planted) << "what stands beside it changed";
      EXPECT_FALSE(fs::exists(db + "-lock"));
    }
}

TEST(JournalGuard, AJournalNotOfTheUserIsLeftAloneAndTheFileUnopened) {
  ExpectJournalsNotOfTheUserLeftAlone(false);
}

TEST(JournalGuard, AJournalOfAnotherUserIsLeftAloneAndTheFileUnopened) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  ExpectJournalsNotOfTheUserLeftAlone(true);
}

// What the engine does not count as a journal when it reads (a link that
// leads nowhere, an empty second name of a user's file), put beside a file
// a connection has open, is never opened or written through: reading goes
// on, as nothing there can be played back; a write that would make the
// journal there is refused, naming it, and the link's target is never made.
TEST(JournalGuard, ANothingBesideAnOpenFileIsNeverWrittenThrough) {
  test::NoWaiting noWaiting;
  struct Case {
    const char* name;
    bool link;
    const char* says;
  };
  for (const Case& c : {Case{"a link that leads nowhere", true, "is a symbolic link, not a file"},
                        Case{"an empty second name", false, kSecondName}}) {
    SCOPED_TRACE(c.name);
    TempDir data;
    TempDir other;
    const std::string db = fs::canonical(data.path).string() + "/Bench.Wdb";
    const std::string journal = db + "-journal";
    const std::string target = other / "made-by-the-engine";
    MakeDb(db, 20);
    Connection open(db);
    const std::string bytes = Bytes(db);
    if (c.link) {
      fs::create_symlink(target, journal);
    } else {
      std::ofstream(target).flush();
      ASSERT_EQ(::link(target.c_str(), journal.c_str()), 0);
    }
    EXPECT_EQ(open.QueryValue("SELECT count(*) FROM Results").AsInteger(), 20);
    try {
      open.Execute("DELETE FROM Results");
      ADD_FAILURE() << "written";
    } catch (const Error& e) {
      EXPECT_EQ(e.cause(), Cause::JournalRefused) << e.what();
      const std::string named = "the file's journal '" + journal + "' " + c.says;
      EXPECT_NE(CauseText(e, true).find(named), std::string::npos) << CauseText(e, true);
    }
    EXPECT_TRUE(Bytes(db) == bytes) << "the file changed";
    EXPECT_EQ(fs::exists(target), !c.link);
    if (!c.link) {
      EXPECT_EQ(fs::file_size(target), 0u);
    }
    EXPECT_EQ(fs::is_symlink(journal), c.link);
  }
}

// The user's own journal, and a journal of the file's owner when another
// user opens it, are played back: a killed writer's changes are rolled back
// and the journal goes; the rows a killed writer committed to its log are
// read and written into the file, which keeps the rollback journal again.
// The owner's journal, given to another user, is a test of its own: giving a
// file away needs root.
void ExpectJournalPlayedBack(bool ownersWhileAnotherOpens) {
  test::NoWaiting noWaiting;
  TempDir data;
  const std::string db = fs::canonical(data.path).string() + "/Bench.Wdb";
  MakeDb(db, 200);
  const std::string before = Bytes(db);
  ASSERT_TRUE(test::KillWriterMidTransaction(db));
  if (ownersWhileAnotherOpens) {
    for (const std::string& f : {db, db + "-journal"}) {
      ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);
    }
  }
  {
    Connection c(db);
    EXPECT_EQ(c.QueryValue("SELECT count(*) FROM Results").AsInteger(), 200);
  }
  EXPECT_EQ(Bytes(db), before);
  EXPECT_FALSE(fs::exists(db + "-journal"));

  ASSERT_TRUE(test::KillWalWriterAfterCommit(db, 40));
  if (ownersWhileAnotherOpens) {
    for (const std::string& f : {db + "-wal", db + "-shm"}) {
      ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);
    }
  }
  {
    Connection c(db);
    EXPECT_EQ(c.QueryValue("SELECT count(*) FROM wal_writer").AsInteger(), 40);
  }
  EXPECT_FALSE(fs::exists(db + "-wal"));
  EXPECT_EQ(Count(db, "SELECT count(*) FROM wal_writer"), 40);
  EXPECT_EQ(test::IntegrityCheck(db), "ok");
}

TEST(JournalGuard, AJournalOfTheUserIsPlayedBack) { ExpectJournalPlayedBack(false); }

TEST(JournalGuard, AJournalOfTheFilesOwnerIsPlayedBackWhenAnotherUserOpensIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  ExpectJournalPlayedBack(true);
}

// Runs `open` in a child process as the user `uid`, and gives back what it
// said.
std::string AsUser(uid_t uid, const std::function<std::string()>& open) {
  int said[2];
  if (::pipe(said) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(said[0]);
    const std::string text =
        ::setgid(uid) == 0 && ::setuid(uid) == 0 ? open() : "no other user";
    (void)!::write(said[1], text.data(), text.size());
    _exit(0);
  }
  ::close(said[1]);
  std::string told;
  char buffer[1024];
  for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;) told.append(buffer, n);
  ::close(said[0]);
  ::waitpid(pid, nullptr, 0);
  return told;
}

// In a shared sticky folder, the journal a killed writer left beside its
// file, both of the file's owner and both writable by everybody, may be
// played back by another user but not removed by them (the folder lets
// only the owners remove their files). Opening the file as that user
// names the journal and why it cannot be settled; the journal stays for
// the owner, who plays it back.
TEST(JournalGuard, AJournalTheUserMayPlayBackButNotRemoveIsNamed) {
  if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  TempDir data;
  const std::string shared = fs::canonical(data.path).string() + "/shared";
  fs::create_directories(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string db = shared + "/Bench.Rdb", journal = db + "-journal";
  MakeDb(db, 200);
  ASSERT_TRUE(test::KillWriterMidTransaction(db));
  for (const std::string& f : {db, journal}) {
    ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(f.c_str(), 0666), 0);
  }
  for (const auto mode : {Connection::Mode::ReadWrite, Connection::Mode::ReadOnly}) {
    // A user who is neither the owner nor the one who runs the test.
    const std::string said = AsUser(54321, [&]() -> std::string {
      try {
        Connection c(db, mode);
        c.QueryValue("SELECT count(*) FROM Results");
        return "opened";
      } catch (const Error& e) {
        return FailureText("The file '" + db + "' could not be read", e);
      }
    });
    EXPECT_EQ(said, "The file '" + db + "' could not be read: the file's journal '" + journal +
                        "' cannot be settled: it belongs to another user (nobody), and its "
                        "folder '" + shared +
                        "' lets only a file's owner remove it, so this user may play it back but "
                        "not remove it; it was left for its owner to open the file.");
    EXPECT_TRUE(fs::exists(journal));
  }
  const std::string rows =
      AsUser(65534, [&] { return std::to_string(Count(db, "SELECT count(*) FROM Results")); });
  EXPECT_EQ(rows.substr(0, rows.find('.')), "200");
  EXPECT_FALSE(fs::exists(journal));
  EXPECT_EQ(test::IntegrityCheck(db), "ok");
}

// A journal of another user put beside the file while a replacement waits
// for a reader of the file to let go is left alone as well: the
// replacement, which looked beside the file before it waited, looks again
// once it holds the file, and stops, naming the journal; the file keeps
// every byte.
TEST(JournalGuard, AJournalPutThereWhileAReplacementWaitsIsLeftAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  test::NoWaiting noWaiting;
  TempDir data;
  TempDir other;
  const std::string db = fs::canonical(data.path).string() + "/Bench.Wdb";
  const std::string journal = db + "-journal";
  const std::string templ = other / "Template.Wdb";
  MakeDb(db, 200);
  MakeDb(templ, 3);
  const std::string bytes = Bytes(db);
  // A reader of this program's engine, which no open mark tells of.
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM Results", nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Closed only at the end: closing it would drop the engine's locks.
  const int look = ::open(db.c_str(), O_RDONLY);
  ASSERT_GE(look, 0);
  std::thread planter([&] {
    // Once the replacement waits for the reader (it holds the engine's
    // pending and reserved bytes), the journal goes beside the file, and
    // the reader lets go.
    for (;;) {
      struct flock fl {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      fl.l_start = 0x40000000;
      fl.l_len = 2;
      if (::fcntl(look, F_OFD_GETLK, &fl) != 0 || fl.l_type != F_UNLCK) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    test::WriteEmptyJournal(journal, 1, PageSizeAndCount(db).first);
    EXPECT_EQ(::lchown(journal.c_str(), 65534, 65534), 0);
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  });
  const std::string message = CopyFileReplacing(templ, db);
  planter.join();
  sqlite3_close_v2(reader);
  ::close(look);
  EXPECT_NE(message.find("'" + journal + "' belongs to another user (nobody)"), std::string::npos)
      << message;
  EXPECT_TRUE(Bytes(db) == bytes) << "the file changed";
  EXPECT_TRUE(fs::exists(journal)) << "the journal was removed";
}

}  // namespace
}  // namespace kelvo::db
