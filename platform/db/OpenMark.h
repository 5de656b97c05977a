// The open mark of a database file: nothing replaces or restructures a file
// that another connection holds.
#pragma once

#include "platform/db/ReplaceError.h"

#include <string>

namespace kelvo::db {

// Every Kelvo program marks the database files it has open, and nothing
// replaces or restructures a file that another connection holds. The mark is
// a lock on a small file beside the name the database is given by ("-lock"
// added to it; for a symbolic link, beside the link, never beside the file
// it leads to) and the same lock on the database file itself, on bytes the
// engine never locks: every open connection holds a shared lock on the first
// byte, a writer claim (a run writing its results) an exclusive lock on the
// second, and a replacement an exclusive lock on both. Held on the file
// itself, a mark meets every other mark of the file by whatever name it was
// given (a link, a second path to its folder). The locks belong to the open
// file, so they end with the process however it ends, and they tell two
// windows of one program apart as well as two programs. The lock file is
// removed by the last holder; one left by a killed program is removed by the
// next program that opens a file of the folder.

// Holds the open mark of one database file for as long as it lives. Every
// Connection holds one; a run holds one on every file it reads for its
// whole length. Waits BusyTimeout() while a replacement of the file is
// under way, then throws ReplaceError (in use). A symbolic link on the path
// that is not followed (LinkRefusal: another user's at the name, or at a
// folder of the path in a folder others may write): ReplaceError naming
// it. A set whose replacement a killed program left unfinished beside the
// file is put back whole first.
namespace detail {
struct WalkedPath;
}

class OpenMark {
 public:
  explicit OpenMark(const std::string& path);
  // The mark of the file the walk `walked` of `path` found (the layer's
  // connections walk the path once, for the mark and the engine's open).
  OpenMark(const std::string& path, const detail::WalkedPath& walked);
  ~OpenMark();
  OpenMark(const OpenMark&) = delete;
  OpenMark& operator=(const OpenMark&) = delete;

  // The name under which this process holds the file (its canonical path);
  // empty for the name of no file.
  const std::string& key() const { return key_; }
  // True when this process held the file by that name already (another
  // connection's or run's mark, which this one joined) before this mark.
  bool heldBefore() const { return heldBefore_; }

 private:
  std::string key_;
  bool heldBefore_ = false;
};

// The database files directly in `folder` (a canonical path) whose open mark
// this process holds with both its descriptors (the lock file and the
// file's handle): a connection opened on one of them takes no descriptor
// for its mark.
long MarkedFilesIn(const std::string& folder);

}  // namespace kelvo::db
