// Internals of the replacement layer: the bare SQLite connection it holds
// and copies files with, below the project's own Connection. Its calls that
// word a failure are defined with the connection's (Connection.cpp), which
// owns the translation of SQLite's result codes; this header needs none of
// it, so the layer's plain-file parts reach no connection through it.
#pragma once

#include <sqlite3.h>

#include <string>

namespace kelvo::db::detail {

// True when an SQLite result code says another connection held the file
// locked longer than the busy timeout (SQLITE_BUSY and its extended codes).
// SQLITE_LOCKED is not one: without a shared cache it only comes from a
// conflict within one connection, never from another program.
bool LockedByAnotherConnection(int rc);

// An SQLite connection of one file below the project's own Connection (which
// would refuse what is not a database, and marks the file open): the
// replacement layer holds and copies files with it.
class RawDb {
 public:
  RawDb() = default;
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;
  // Opens the file read-write (or read-only when it cannot be written and
  // readOnlyIsEnough); the result code of the open. Like a Connection, it
  // opens the file the walk of the path finds (PathLinks.h) and no other: a
  // link on the path that is not followed, or another file put at its name
  // meanwhile, fails the open (SQLITE_CANTOPEN), and Message() says why.
  int Open(const std::string& path, bool readOnlyIsEnough);
  int Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
  // Why the last call failed: its cause in plain words (a damaged file, a
  // full disk), else SQLite's message.
  std::string Message() const;
  void Close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  ~RawDb() {
    if (db_ && !sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
    Close();
  }

 private:
  sqlite3* db_ = nullptr;
  std::string refusal_;  // why the last open was refused, in the words of a cause
  std::string path_;     // the file of the last open
  int systemError_ = 0;  // the system's error number of a failed open, where it says why
};

}  // namespace kelvo::db::detail
