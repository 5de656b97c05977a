// Holding a database file that is about to be replaced or put back, and
// putting a kept old copy back in its place (see OldFile.h).
#include "platform/db/OldFile.h"

#include "platform/db/FileSteps.h"
#include "platform/db/SideFiles.h"
#include "platform/db/JournalGuard.h"
#include "platform/db/WhatStands.h"
#include "platform/files/FileIdentity.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kelvo::db::detail {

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
  // Looked at again before anything beside it goes: the wait for the lock
  // gave time to put something there.
  refused = JournalRefusal(real);
  if (!refused.empty()) return refused;
  for (const char* side : kEngineFileSuffixes) RemoveIfThere(real + side);
  return "";
}

bool PutBackOldCopy(const std::string& kept, const std::string& real) {
  struct stat a {};
  if (::lstat(kept.c_str(), &a) != 0 || !S_ISREG(a.st_mode)) return false;
  if (files::IdOf(real) == files::IdOfStat(a)) return ::unlink(kept.c_str()) == 0;
  const bool ok = ::rename(kept.c_str(), real.c_str()) == 0;
  if (ok) FlushFolderOf(real);
  return ok;
}

}  // namespace kelvo::db::detail
