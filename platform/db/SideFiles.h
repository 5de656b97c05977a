// The names of the files that stand beside a database file: those Kelvo
// makes (a replacement's work file, the old copy a set keeps, a set's set
// file, the lock file of the open marks) and those SQLite makes (the
// rollback journal, the write-ahead log and its index). Each is the database
// file's name with a suffix; every part of the program that makes, removes
// or looks for one of them spells it here.
#pragma once

#include <string>

namespace kelvo::db {

inline constexpr char kWorkFileSuffix[] = ".new~";  // a replacement's new file
inline constexpr char kOldCopySuffix[] = ".old~";   // the old file a set keeps beside
inline constexpr char kSetFileSuffix[] = ".set~";   // what a set replaces
inline constexpr char kLockFileSuffix[] = "-lock";  // the open marks and claims
inline constexpr char kJournalSuffix[] = "-journal";
inline constexpr char kWalSuffix[] = "-wal";
inline constexpr char kShmSuffix[] = "-shm";

// The files SQLite keeps beside a database while it is written.
inline constexpr const char* kEngineFileSuffixes[] = {kJournalSuffix, kWalSuffix, kShmSuffix};

// The work file of a replacement of `target`, beside it.
inline std::string ReplacementWorkPathOf(const std::string& target) {
  return target + kWorkFileSuffix;
}

// The copy of a replaced file kept beside it while a set of files is put in
// place, so that the set can be put back whole when one of them fails.
inline std::string ReplacedOldPathOf(const std::string& target) { return target + kOldCopySuffix; }

// The set file of a target of a set replacement, beside it.
inline std::string SetFilePathOf(const std::string& target) { return target + kSetFileSuffix; }

// The lock file of a database file, beside the name it is given by.
inline std::string LockFilePathOf(const std::string& file) { return file + kLockFileSuffix; }

// True when the path ends with `suffix` after a non-empty name; `stem` (when
// given) then receives the path without it.
inline bool HasSuffix(const std::string& path, const char* suffix, std::string* stem = nullptr) {
  const std::string tail(suffix);
  if (path.size() <= tail.size() || !path.ends_with(tail)) return false;
  if (stem) *stem = path.substr(0, path.size() - tail.size());
  return true;
}

}  // namespace kelvo::db
