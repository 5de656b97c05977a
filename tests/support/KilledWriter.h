// Test helper: leaves a database file as a writer killed in the middle of a
// transaction leaves it (a run killed while writing results): a hot rollback
// journal beside it and changed pages in it. A child process opens the file,
// writes rows into a table of its own under a small page cache, flushes the
// changed pages into the file and kills itself with SIGKILL. The file must
// not be open in the calling process (the child would share its SQLite lock
// records).
#pragma once

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace kelvo::test {

// True when the child was killed and left the journal beside the file.
inline bool KillWriterMidTransaction(const std::string& path) {
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) _exit(3);
    const char* sql =
        "PRAGMA cache_size = 8; BEGIN IMMEDIATE; CREATE TABLE killed_writer (x BLOB);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
        " INSERT INTO killed_writer SELECT randomblob(700) FROM n;";
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) _exit(4);
    sqlite3_db_cacheflush(db);
    ::kill(::getpid(), SIGKILL);
    _exit(5);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL &&
         std::filesystem::exists(path + "-journal");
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

}  // namespace kelvo::test
