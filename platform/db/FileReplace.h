// Replacing a database file by a new one, and holding a database file for
// one long writer. Every replacement of a file (a new file from a template,
// Save As, the upgrade, packaging, the benchmark's import) writes the new file
// beside the target and renames it over the target only once it is whole.
// Before the rename the target's rollback journal is dealt with as SQLite
// means it to be: a hot journal (left by a writer that was killed) is rolled
// back into the old file by opening it, and a journal left over after that is
// removed only while an exclusive lock on the old file shows that no
// connection can own it. Otherwise the next connection would find the old
// journal beside the new file, take it as the new file's, and "roll it back"
// into it: pages of another file written into this one.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace kelvo::db {

// A replacement that could not be made; what() says why in words for a
// message ("The file '...' is in use by another program.").
class ReplaceError : public std::runtime_error {
 public:
  explicit ReplaceError(const std::string& what, bool inUse = false)
      : std::runtime_error(what), inUse_(inUse) {}
  // True when another program or a run holds the file.
  bool InUse() const { return inUse_; }

 private:
  bool inUse_;
};

// The work file of a replacement of target, beside it.
std::string ReplacementWorkPathOf(const std::string& target);

// One replacement of a file. The work file is the new file being made;
// nothing happens to the target before Commit. A replacement dropped without
// Commit removes its work file.
class FileReplacement {
 public:
  // Starts the replacement of target; a work file left by an earlier,
  // killed replacement of the same target is removed with its journal.
  explicit FileReplacement(std::string target);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  const std::string& Target() const { return target_; }
  const std::string& WorkPath() const { return work_; }

  // Makes the work file a byte copy of source. A database source is copied
  // while a read transaction holds it, so a hot journal beside it is rolled
  // back first and no writer changes it during the copy; any other file is
  // copied as it stands. Throws ReplaceError.
  void CopyFrom(const std::string& source);

  // Puts the work file in the target's place: the work file is flushed to
  // disk; the target (when it exists) is claimed as a writer would claim it
  // (a running writer's claim refuses the replacement), opened and locked
  // exclusively, which rolls back a hot journal; a journal still beside it
  // is removed; the work file takes the target's permissions and is renamed
  // over it. Every connection on the work file must be closed. Throws
  // ReplaceError (the target is then unchanged and the work file kept until
  // the replacement is dropped).
  void Commit();

 private:
  std::string target_;
  std::string work_;
  bool committed_ = false;
};

// Copies source over target through a FileReplacement. Returns the reason of
// a failure, empty after success; the target is unchanged after a failure.
std::string CopyFileReplacing(const std::string& source, const std::string& target);

// A claim on a database file by one long writer (a run writing its results):
// while it is held, a second claim on the same file, from this process or
// another, is refused at once, and so is a replacement of the file. The claim
// is an advisory lock on a small file beside the database ("-lock" added to
// its name), so it ends when the process ends, however it ends; the lock file
// is removed when the claim is released.
class WriterClaim {
 public:
  // Claims the file; nullptr with `why` set when another claim holds it or
  // the lock file cannot be made.
  static std::unique_ptr<WriterClaim> TryClaim(const std::string& path, std::string& why);
  ~WriterClaim();
  WriterClaim(const WriterClaim&) = delete;
  WriterClaim& operator=(const WriterClaim&) = delete;

  // True while another claim holds the file (a quick check; the answer may
  // change at once).
  static bool IsClaimed(const std::string& path);

 private:
  WriterClaim(std::string lockPath, int fd) : lockPath_(std::move(lockPath)), fd_(fd) {}
  std::string lockPath_;
  int fd_ = -1;
};

// The lock file of a database's writer claim.
std::string WriterClaimPathOf(const std::string& path);

}  // namespace kelvo::db
