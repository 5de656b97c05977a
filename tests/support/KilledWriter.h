// Test helpers: leave a database file as a killed writer leaves it. A writer
// killed in the middle of a transaction (a run killed while writing results)
// leaves a hot rollback journal beside it and changed pages in it: a child
// process opens the file, writes rows into a table of its own under a small
// page cache, flushes the changed pages into the file and kills itself with
// SIGKILL. A writer in write-ahead-log mode killed after a commit leaves its
// rows in the `-wal` beside the file. The file must not be open in the
// calling process (the child would share its SQLite lock records).
#pragma once

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace kelvo::test {

// Runs `sql` on the file in a child process that then kills itself with
// SIGKILL, after `flushed` has its changed pages written into the file; true
// when the child was killed so.
inline bool KillWriterAfter(const std::string& path, const std::string& sql, bool flushed) {
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) _exit(3);
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) _exit(4);
    if (flushed) sqlite3_db_cacheflush(db);
    ::kill(::getpid(), SIGKILL);
    _exit(5);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// True when the child was killed and left the journal beside the file.
inline bool KillWriterMidTransaction(const std::string& path) {
  return KillWriterAfter(path,
                         "PRAGMA cache_size = 8; BEGIN IMMEDIATE; CREATE TABLE killed_writer"
                         " (x BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1"
                         " FROM n WHERE i < 400) INSERT INTO killed_writer SELECT randomblob(700)"
                         " FROM n;",
                         true) &&
         std::filesystem::exists(path + "-journal");
}

// Leaves a database file as a writer in write-ahead-log mode leaves it when
// it is killed after a commit: the file turned to that mode and, beside it,
// a `-wal` whose frames hold a table of the writer's (`wal_writer`, `rows`
// rows) that the file itself does not hold yet, and the `-shm`. The file
// must not be open in the calling process. True when the `-wal` is there.
inline bool KillWalWriterAfterCommit(const std::string& path, int rows = 50) {
  return KillWriterAfter(path,
                         "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                         " CREATE TABLE wal_writer (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL"
                         " SELECT i + 1 FROM n WHERE i < " +
                             std::to_string(rows) + ") INSERT INTO wal_writer SELECT i FROM n;",
                         false) &&
         std::filesystem::exists(path + "-wal");
}

// The result of PRAGMA integrity_check ("ok" for a sound file), or the
// failure to open or read the file.
inline std::string IntegrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::string m = db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    return m;
  }
  std::string result;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) {
    result = sqlite3_errmsg(db);
  } else {
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      if (!result.empty()) result += "; ";
      result += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    if (rc != SQLITE_DONE) result += std::string(result.empty() ? "" : "; ") + sqlite3_errmsg(db);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return result;
}

// Appends to a rollback journal the record that names a super-journal, as
// the engine writes it at the end of the journal of one file of a
// transaction over several: a page number no page has (the one of the lock
// byte's page plus one), the name, its length, the checksum of its bytes and
// the journal's magic bytes.
inline void AppendSuperJournalRecord(const std::string& journal, const std::string& super,
                                     int pageSize = 4096) {
  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  std::uint32_t sum = 0;
  for (char c : super) sum += static_cast<std::uint32_t>(static_cast<signed char>(c));
  std::ofstream out(journal, std::ios::binary | std::ios::app);
  out << be32(0x40000000u / static_cast<std::uint32_t>(pageSize) + 1) << super
      << be32(static_cast<std::uint32_t>(super.size())) << be32(sum)
      << std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
}

// Writes a rollback journal of no page records for a database of `pages`
// pages: its header alone (the magic bytes, no record count, a checksum
// seed, the database's size in pages, the sector and page sizes), padded to
// a 512-byte sector.
inline void WriteEmptyJournal(const std::string& journal, std::uint32_t pages,
                              int pageSize = 4096) {
  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  std::string header("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
  header += be32(0) + be32(0x12345678u) + be32(pages) + be32(512) +
            be32(static_cast<std::uint32_t>(pageSize));
  header.resize(512, '\0');
  std::ofstream(journal, std::ios::binary | std::ios::trunc) << header;
}

}  // namespace kelvo::test
