// Internals of the database layer shared by its source files: the shared
// state of one open file and the translation of SQLite failures into errors
// (the bare connection the replacement layer works with is in RawDb.h).
#pragma once

#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/OpenMark.h"
#include "platform/db/RawDb.h"
#include "platform/files/FileIdentity.h"

#include <sqlite3.h>

#include <map>
#include <optional>
#include <memory>
#include <string>

namespace kelvo::db::detail {

// One open database file. Connections, statements and recordsets share it,
// so the file stays open as long as any of them needs it.
struct Link {
  sqlite3* db = nullptr;
  std::string path;
  int transactionDepth = 0;  // open Transaction objects, outermost is 1
  // Prepared statements of the recordsets' writes, keyed by their SQL text.
  std::map<std::string, sqlite3_stmt*, std::less<>> statements;
  // Catalogue entries read so far, keyed by upper-cased table name, valid
  // while the file's schema version is catalogueVersion.
  std::map<std::string, TableInfo, std::less<>> tables;
  int catalogueVersion = -1;
  // The file's open mark: no other program or window replaces the file
  // while this connection has it open. Released after the file is closed.
  std::unique_ptr<OpenMark> mark;
  // The file the engine opened (device and inode), where it is known: a
  // file at the name that is another is one put there since.
  std::optional<files::FileId> file;

  ~Link();
  // A statement of the cache, reset and with its bindings cleared.
  sqlite3_stmt* Cached(const std::string& sql);
  // The catalogue entry of a table (name matched without case), or nullptr.
  const TableInfo* Table(std::string_view name);
};

// The cause of a failed SQLite call as a user is told it: a full disk, a
// file in use, read-only, damaged, not a database, a disk error. `error` is
// the system's error number right after the call (0: none known).
Cause CauseOfResult(sqlite3* db, int rc, int error = 0);

// Throws the db::Error for a failed SQLite call on db: SQLite's message made
// plain for the refusals a user meets (duplicate key, missing required field);
// a busy file is marked in use; a journal the file layer refused is told as
// the cause.
[[noreturn]] void Fail(sqlite3* db, int rc, const std::string& path, const std::string& sql);

// Throws the db::Error of a journal the file layer refused (JournalGuard.h)
// while it served the last call on db, when it refused one.
void FailIfJournalRefused(sqlite3* db, const std::string& path, const std::string& sql);

// Checks the result of an SQLite call and throws on failure.
inline void Check(sqlite3* db, int rc, const std::string& path, const std::string& sql) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(db, rc, path, sql);
}

// Binds one value to a statement parameter (1-based).
int BindValue(sqlite3_stmt* st, int index, const Value& v);

// Reads one column of the current row of a statement.
Value ColumnValue(sqlite3_stmt* st, int index);

// Upper-cases ASCII letters (names are compared this way).
std::string Upper(std::string_view s);

}  // namespace kelvo::db::detail
