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

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

// The copy of a replaced file kept beside it while a set of files is put in
// place, so that the set can be put back whole when one of them fails.
std::string ReplacedOldPathOf(const std::string& target);

// Why a path cannot be a database file Kelvo opens or replaces: "" for a
// regular file or a path where nothing stands yet; otherwise the reason in
// words ("'x' is a folder, not a file."). Symbolic links are followed.
std::string NotARegularFileReason(const std::string& path);

// Why a file must not be written: "The file '<path>' is read-only." when no
// write permission bit is set (a user's mark that the file is not to be
// changed, which holds for root too, who may write any file) or this process
// may not write it; "" otherwise, also where nothing stands yet.
std::string ReadOnlyReason(const std::string& path);

// ---- files in use ------------------------------------------------------------
//
// Every Kelvo program marks the database files it has open, and nothing
// replaces or restructures a file that another connection holds. The mark is
// a lock on a small file beside the database ("-lock" added to its name; for
// a symbolic link, beside the file the link points to): every open
// connection holds a shared lock on its first byte, a writer claim (a run
// writing its results) an exclusive lock on its second byte, and a
// replacement an exclusive lock on the first. The locks belong to the open
// file, so they end with the process however it ends, and they tell two
// windows of one program apart as well as two programs. The lock file is
// removed by the last holder; one left by a killed program is removed by the
// next program that opens a file of the folder.

// Holds the open mark of one database file for as long as it lives. Every
// Connection holds one; a run holds one on every file it reads for its
// whole length. Waits a few seconds while a replacement of the file is
// under way, then throws ReplaceError (in use). A set whose replacement a
// killed program left unfinished beside the file is put back whole first.
class OpenMark {
 public:
  explicit OpenMark(const std::string& path);
  ~OpenMark();
  OpenMark(const OpenMark&) = delete;
  OpenMark& operator=(const OpenMark&) = delete;

 private:
  std::string key_;
};

// One replacement of a file. The work file is the new file being made;
// nothing happens to the target before Commit. From its start to its end the
// replacement holds the target against every other connection: it is
// refused at once when another connection, window or program holds the
// target; connections of this program may open the target meanwhile (to
// read it), but must be closed before Commit. A replacement dropped without
// Commit removes its work file.
class FileReplacement {
 public:
  // Starts the replacement of target; a work file left by an earlier,
  // killed replacement of the same target is removed with its journal.
  // A symbolic link is replaced by replacing the file it points to. Throws
  // ReplaceError when the target is not a regular file, cannot be written
  // (read-only) or is held by another connection.
  explicit FileReplacement(std::string target);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The path as given (for a link, the file it points to is replaced).
  const std::string& Target() const { return target_; }
  const std::string& WorkPath() const { return work_; }

  // Makes the work file a byte copy of source. A database source is copied
  // while a read transaction holds it, so a hot journal beside it is rolled
  // back first and no writer changes it during the copy; any other regular
  // file is copied as it stands. Throws ReplaceError.
  void CopyFrom(const std::string& source);

  // Puts the work file in the target's place: the work file is flushed to
  // disk; every connection on the target must be closed; the target (when
  // it exists) is opened and locked exclusively, which rolls back a hot
  // journal; a journal still beside it is removed; the work file takes the
  // target's permissions and is renamed over it. Every connection on the
  // work file must be closed. Throws ReplaceError (the target is then
  // unchanged and the work file kept until the replacement is dropped).
  void Commit();

  // Puts every work file of the set in place of its target, all or nothing:
  // each is checked and made ready first; a set file beside each target
  // names the set, and the old files are kept beside (ReplacedOldPathOf)
  // until every new file is in and the set is marked finished, so that a
  // set this program could not finish (a failed rename here, or a kill) is
  // put back whole: here at once, or by the next program's sweep. The
  // targets must all be files of a Kelvo kind (FileKinds.h) in one folder,
  // and none may have a set file or an old copy of that name beside it
  // already. Throws ReplaceError naming the file that failed; every target
  // is then as it was.
  static void CommitAll(const std::vector<FileReplacement*>& set);

 private:
  void Rename();
  std::string target_;
  std::string real_;
  std::string work_;
  std::string key_;
  bool committed_ = false;
};

// Copies source over target through a FileReplacement. Returns the reason of
// a failure, empty after success; the target is unchanged after a failure.
std::string CopyFileReplacing(const std::string& source, const std::string& target);

// A claim on a database file by one long writer (a run writing its results):
// while it is held, a second claim on the same file, from this process or
// another, is refused at once, and so is a replacement of the file. A batch
// claim (one claim for all the runs of a batch) lets the runs of this process
// claim the file under it.
class WriterClaim {
 public:
  enum class Scope { Run, Batch };
  // Claims the file; nullptr with `why` set when another claim holds it or
  // the lock file cannot be made.
  static std::unique_ptr<WriterClaim> TryClaim(const std::string& path, std::string& why,
                                               Scope scope = Scope::Run);
  ~WriterClaim();
  WriterClaim(const WriterClaim&) = delete;
  WriterClaim& operator=(const WriterClaim&) = delete;

  // True while another claim holds the file (a quick check; the answer may
  // change at once).
  static bool IsClaimed(const std::string& path);

 private:
  explicit WriterClaim(std::string key) : key_(std::move(key)) {}
  std::string key_;
};

// The lock file that marks a database file open and claimed.
std::string WriterClaimPathOf(const std::string& path);

// Settles, in the folder, what killed programs left beside database files of
// a Kelvo kind (FileKinds.h) and no living program holds: a set whose
// replacement did not finish is put back whole, the old copies of a
// finished set, work files of replacements and lock files are removed.
// A set file is acted on only when it is whole (or cut short by a kill, and
// then only removed), bears the name of one of its members, and every
// member it names is a file of a Kelvo kind in the folder itself (no path
// that leaves it, by ".." or a symbolic link); any other is left as it
// stands and named on the standard error. A kept old file without its set
// file is a user's copy (or an older version's) and stays. Files of other
// names, however they are named, are never touched. Done once per folder
// and process by the first OpenMark; callable again. An OpenMark and a
// replacement settle what was left beside their own file before they start.
void SweepLeftovers(const std::string& folder);

// For tests: a function called at each step of FileReplacement::CommitAll
// with the step's number: 0 once the set files are written, k after the
// k-th new file of n is in place, n + 1 once the set is marked finished,
// n + 1 + k after the k-th old copy is removed. A test kills the program
// there to leave what a kill at that moment leaves. Empty: none.
void SetReplacementStepHook(std::function<void(std::size_t)> hook);

// For tests: a function called instead of removing the old copy (given by
// its path) of a file of a finished set; it returns whether the copy is
// gone. A test makes a removal fail with it. Empty: the copy is removed.
void SetOldCopyRemovalHook(std::function<bool(const std::string&)> hook);

}  // namespace kelvo::db
