// A rollback journal beside a database is played back as that database's own
// journal and nothing more: a journal that names a super-journal (a file
// elsewhere, or another file of the same folder) gets its page records
// rolled back and deletes nothing, whichever way the file is opened; and the
// engine deletes no file but an open database's own journal.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/KilledWriter.h"
#include "support/TempDir.h"
#include "platform/db/Connection.h"
#include "platform/db/FileReplace.h"
#include "platform/db/Recordset.h"
#include "support/Files.h"

namespace fs = std::filesystem;

namespace kelvo::db {
namespace {

using kelvo::test::Bytes;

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

}  // namespace
}  // namespace kelvo::db
