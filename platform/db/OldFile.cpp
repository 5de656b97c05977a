// Holding a database file that is about to be replaced or put back, putting
// a kept old copy back in its place, and the small file steps of the
// replacement layer.
#include "platform/db/OldFile.h"

#include "platform/db/DbInternal.h"
#include "platform/db/Failure.h"
#include "platform/db/FileReplace.h"
#include "platform/db/JournalGuard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace kelvo::db::detail {

void RemoveIfThere(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

std::string ErrnoText(int error) { return SystemErrorText(error); }

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void FlushFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ReplaceError("'" + path + "' cannot be opened: " + ErrnoText(errno));
  const int rc = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (rc != 0) throw ReplaceError("'" + path + "' cannot be written to disk: " + ErrnoText(error));
}

void FlushFolderOf(const std::string& path) {
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string RawDb::Message() const {
  if (!db_) return "out of memory";
  std::string refused = TakeJournalRefusal(sqlite3_db_filename(db_, "main"));
  if (!refused.empty()) return refused;
  const Cause cause = CauseOfResult(db_, sqlite3_extended_errcode(db_));
  if (cause == Cause::Other) return sqlite3_errmsg(db_);
  return CauseText(Error("", "", "", cause), false);
}

std::string HoldOldFile(const std::string& real, RawDb& old, bool& busy) {
  busy = false;
  // A journal beside it that is not played back is left alone, and so is
  // the file.
  std::string refused = JournalRefusal(real);
  if (!refused.empty()) return refused;
  if (Exists(real)) {
    int rc = old.Open(real, false);
    if (rc == SQLITE_OK) rc = old.Exec("PRAGMA journal_mode=DELETE");
    if (rc == SQLITE_OK) rc = old.Exec("BEGIN EXCLUSIVE");
    if (LockedByAnotherConnection(rc)) {
      busy = true;
      return "it is in use";
    }
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_NOTADB) return old.Message();
  }
  for (const char* side : kSideFiles) RemoveIfThere(real + side);
  return "";
}

bool PutBackOldCopy(const std::string& kept, const std::string& real) {
  struct stat a {}, b {};
  if (::lstat(kept.c_str(), &a) != 0 || !S_ISREG(a.st_mode)) return false;
  if (::stat(real.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
    return ::unlink(kept.c_str()) == 0;
  const bool ok = ::rename(kept.c_str(), real.c_str()) == 0;
  if (ok) FlushFolderOf(real);
  return ok;
}

}  // namespace kelvo::db::detail
