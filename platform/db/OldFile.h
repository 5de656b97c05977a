// Internals of the replacement layer: the small file steps its parts share,
// and holding a database file that is about to be replaced or put back (its
// journal settled first).
#pragma once

#include <sqlite3.h>

#include <string>

namespace kelvo::db::detail {

// The files SQLite keeps beside a database while it is written.
inline const char* const kSideFiles[] = {"-journal", "-wal", "-shm"};

void RemoveIfThere(const std::string& path);
bool Exists(const std::string& path);
std::string ErrnoText(int error);
bool EndsWith(const std::string& s, const std::string& tail);

// Writes the file's data to the disk, so that a crash after the rename finds
// the whole new file and not an empty one. Throws ReplaceError.
void FlushFile(const std::string& path);

// Writes the folder's entries to the disk (the rename); a failure here only
// weakens the guarantee after a power cut, so it is not reported.
void FlushFolderOf(const std::string& path);

// An SQLite connection of this file only: the replacement works below the
// project's own Connection, which would refuse what is not a database.
class RawDb {
 public:
  RawDb() = default;
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;
  // Opens the file read-write (or read-only when it cannot be written and
  // readOnlyIsEnough); the result code of the open.
  int Open(const std::string& path, bool readOnlyIsEnough) {
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK && readOnlyIsEnough) {
      Close();
      rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
    }
    if (rc == SQLITE_OK) {
      sqlite3_extended_result_codes(db_, 1);
      sqlite3_busy_timeout(db_, 5000);
    }
    return rc;
  }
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
};


// Opens the file that stands at `real` (when one does) and locks it
// exclusively, which rolls back a hot journal into it and waits out (for a
// few seconds) a writer that is still at work; a file that is not a database
// has no journal of its own. With the file locked (or absent), no connection
// owns what SQLite left beside it: a journal still there is not hot, and
// would only be taken for the next file of that name, so it is removed. A
// journal there that is not played back (JournalRefusal) is left alone, and
// the file is not held: the reason names it.
// Returns "" or why the file cannot be held; `busy` when another holds it.
std::string HoldOldFile(const std::string& real, RawDb& old, bool& busy);

// Puts the kept old file back under its target's name; a kept name that is
// a second name of the target itself is only removed. Only a plain file is
// put back: a link there would put a link to elsewhere in the target's place.
// False on failure.
bool PutBackOldCopy(const std::string& kept, const std::string& real);

}  // namespace kelvo::db::detail
