// Replacement of database files through a work file beside them, with the
// old file's journal settled first, and the writer claim on a database file.
#include "platform/db/FileReplace.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace kelvo::db {

namespace {

// The files SQLite keeps beside a database while it is written.
const char* const kSideFiles[] = {"-journal", "-wal", "-shm"};

void RemoveIfThere(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

std::string ErrnoText(int error) { return std::strerror(error); }

// Writes the file's data to the disk, so that a crash after the rename finds
// the whole new file and not an empty one.
void FlushFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ReplaceError("'" + path + "' cannot be opened: " + ErrnoText(errno));
  const int rc = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (rc != 0) throw ReplaceError("'" + path + "' cannot be written to disk: " + ErrnoText(error));
}

// Writes the folder's entries to the disk (the rename); a failure here only
// weakens the guarantee after a power cut, so it is not reported.
void FlushFolderOf(const std::string& path) {
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// An SQLite connection of this file only: the replacement works below the
// project's own Connection, which would refuse what is not a database.
class RawDb {
 public:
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
  std::string Message() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }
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

bool IsBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

}  // namespace

std::string ReplacementWorkPathOf(const std::string& target) { return target + ".new~"; }

FileReplacement::FileReplacement(std::string target)
    : target_(std::move(target)), work_(ReplacementWorkPathOf(target_)) {
  // A work file is only ever this replacement's: one left by a replacement
  // that was killed holds nothing anybody needs, nor does its journal.
  RemoveIfThere(work_);
  for (const char* side : kSideFiles) RemoveIfThere(work_ + side);
}

FileReplacement::~FileReplacement() {
  if (committed_) return;
  RemoveIfThere(work_);
  for (const char* side : kSideFiles) RemoveIfThere(work_ + side);
}

void FileReplacement::CopyFrom(const std::string& source) {
  RawDb db;
  int rc = db.Open(source, true);
  if (rc != SQLITE_OK)
    throw ReplaceError("'" + source + "' cannot be opened: " + db.Message());
  // The first read takes the read lock; a hot journal is rolled back then.
  rc = db.Exec("BEGIN; SELECT count(*) FROM sqlite_master");
  const bool database = (rc & 0xff) != SQLITE_NOTADB;
  if (!database) {
    db.Close();
  } else if (IsBusy(rc)) {
    throw ReplaceError("'" + source + "' is in use by another program", true);
  } else if (rc != SQLITE_OK) {
    throw ReplaceError("'" + source + "' cannot be read: " + db.Message());
  }
  std::error_code ec;
  fs::copy_file(source, work_, fs::copy_options::overwrite_existing, ec);
  if (ec) throw ReplaceError("'" + source + "' cannot be copied: " + ec.message());
}

void FileReplacement::Commit() {
  if (committed_) return;
  if (!Exists(work_)) throw ReplaceError("the new file '" + work_ + "' is missing");
  if (Exists(work_ + "-journal") || Exists(work_ + "-wal"))
    throw ReplaceError("the new file '" + work_ + "' is still being written");
  FlushFile(work_);

  std::string why;
  std::unique_ptr<WriterClaim> claim = WriterClaim::TryClaim(target_, why);
  if (!claim) throw ReplaceError(why, WriterClaim::IsClaimed(target_));

  RawDb old;
  const bool targetExists = Exists(target_);
  if (targetExists) {
    // Opening the old file and locking it exclusively rolls back a hot
    // journal into it and waits out (for a few seconds) a writer that is
    // still at work; a file that is not a database has no journal of its own.
    int rc = old.Open(target_, false);
    if (rc == SQLITE_OK) rc = old.Exec("PRAGMA journal_mode=DELETE");
    if (rc == SQLITE_OK) rc = old.Exec("BEGIN EXCLUSIVE");
    if (IsBusy(rc)) throw ReplaceError("'" + target_ + "' is in use by another program", true);
    // A write-protected old file has no writer; only a journal beside it
    // would need the rollback that cannot be made.
    const bool writeProtected = (rc & 0xff) == SQLITE_READONLY && !Exists(target_ + "-journal");
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_NOTADB && !writeProtected)
      throw ReplaceError("'" + target_ + "' cannot be replaced: " + old.Message());
  }
  // With the old file locked exclusively (or absent, or no database), no
  // connection owns what SQLite left beside it: a journal that is still
  // there is not hot, and would only be taken for the new file's.
  for (const char* side : kSideFiles) RemoveIfThere(target_ + side);

  std::error_code ec;
  if (targetExists) fs::permissions(work_, fs::status(target_, ec).permissions(), ec);
  if (::rename(work_.c_str(), target_.c_str()) != 0)
    throw ReplaceError("'" + target_ + "' cannot be replaced: " + ErrnoText(errno));
  committed_ = true;
  FlushFolderOf(target_);
}

std::string CopyFileReplacing(const std::string& source, const std::string& target) {
  try {
    FileReplacement replacement(target);
    replacement.CopyFrom(source);
    replacement.Commit();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// ---- writer claim ------------------------------------------------------------

std::string WriterClaimPathOf(const std::string& path) { return path + "-lock"; }

std::unique_ptr<WriterClaim> WriterClaim::TryClaim(const std::string& path, std::string& why) {
  const std::string lockPath = WriterClaimPathOf(path);
  // The lock file is removed on release, so a claim taken on a file that was
  // removed meanwhile is taken again on the file that now stands there.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      why = "'" + lockPath + "' cannot be made: " + ErrnoText(errno);
      return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      why = error == EWOULDBLOCK ? "a run is writing '" + path + "'"
                                 : "'" + lockPath + "' cannot be locked: " + ErrnoText(error);
      return nullptr;
    }
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && ::stat(lockPath.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      return std::unique_ptr<WriterClaim>(new WriterClaim(lockPath, fd));
    }
    ::close(fd);
  }
  why = "'" + lockPath + "' keeps changing";
  return nullptr;
}

WriterClaim::~WriterClaim() {
  ::unlink(lockPath_.c_str());
  ::close(fd_);
}

bool WriterClaim::IsClaimed(const std::string& path) {
  const int fd = ::open(WriterClaimPathOf(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

}  // namespace kelvo::db
