// Replacing a database file by a new one. Every replacement of a file (a
// new file from a template, Save As, the upgrade, packaging, the benchmark's
// import, Tabrix's conversion and its copy) writes the new file beside the
// target and renames it over the target only once it is whole. The new file
// (the work file) is made new by the replacement itself, never through a
// link or over a file somebody else put at its name, and it goes over the
// target only while its name still holds that file. Before the rename the
// target's rollback journal is dealt with as SQLite means it to be: a hot
// journal (left by a writer that was killed) is rolled back into the old
// file by opening it, and a journal left over after that is removed only
// while an exclusive lock on the old file shows that no connection can own
// it. Otherwise the next connection would find the old journal beside the
// new file, take it as the new file's, and "roll it back" into it: pages of
// another file written into this one.
#pragma once

#include "platform/db/ReplaceError.h"
#include "platform/db/SideFiles.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kelvo::db {

// One replacement of a file. The work file is the new file being made,
// empty from the start (the engine makes a database of an empty file);
// nothing happens to the target before Commit. From its start to its end the
// replacement holds the target against every other connection: it is
// refused at once when another connection, window or program holds the
// target; connections of this program may open the target meanwhile (to
// read it), but must be closed before Commit. A replacement dropped without
// Commit removes its work file.
class FileReplacement {
 public:
  // Starts the replacement of target; a work file left by an earlier,
  // killed replacement of the same target (a plain file of the user with
  // one name) is removed with its journal, and the work file is made new.
  // A symbolic link is replaced by replacing the file it points to, unless
  // a link on the path is not followed (LinkRefusal: another user's at the
  // name, or at a folder of the path in a folder others may write; it is
  // refused, naming it). Throws ReplaceError when the target is not a
  // regular file, cannot be written (read-only) or is held by another
  // connection (naming the program that holds it where the system tells
  // it), when anything else stands at the work file's name or its
  // journal's (a link, a pipe, a folder, a device, a socket, another user's
  // file, a second name of a file: left as it stands, and named), or when
  // something stands at the work file's name again once it was removed.
  explicit FileReplacement(std::string target);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The path as given (for a link, the file it points to is replaced).
  const std::string& Target() const { return target_; }
  const std::string& WorkPath() const { return work_; }

  // Makes the work file (through the descriptor it was made with) a byte
  // copy of source, the file the walk of its path finds (PathLinks.h) and
  // no other. A database source is copied
  // while a read transaction holds it, so a hot journal beside it is rolled
  // back first and no writer changes it during the copy; any other regular
  // file is copied as it stands. A link on the source's path that is not
  // followed (LinkRefusal), or another file put at its name meanwhile,
  // refuses the copy. Throws ReplaceError.
  void CopyFrom(const std::string& source);

  // Puts the work file in the target's place: the work file is flushed to
  // disk; every connection on the target must be closed; the target (when
  // it exists) is opened and locked exclusively, which rolls back a hot
  // journal; a journal still beside it is removed; the work file takes the
  // target's permissions and is renamed over it, right after a check that
  // its name still holds the file this replacement made. Every connection
  // on the work file must be closed. Throws ReplaceError (the target is then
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
  friend struct SetCommit;
  void MakeWorkFile();
  void CheckWorkFile() const;
  ReplaceError WorkFileRefused(const std::string& what, const std::string& why = "",
                               const std::string& name = "") const;
  void Rename();
  void RemoveWorkFile();
  std::string target_;
  std::string real_;
  std::string work_;
  std::string key_;
  int workFd_ = -1;  // the work file, as this replacement made it
  bool committed_ = false;
};

// Copies source over target through a FileReplacement. Returns the reason of
// a failure, empty after success; the target is unchanged after a failure.
std::string CopyFileReplacing(const std::string& source, const std::string& target);

// For tests: a function called at each step of FileReplacement::CommitAll
// with the step's number: 0 once the set files are written, k after the
// k-th new file of n is in place, n + 1 once the set is marked finished,
// n + 1 + k after the k-th old copy is removed. A test kills the program
// there to leave what a kill at that moment leaves. Empty: none.
void SetReplacementStepHook(std::function<void(std::size_t)> hook);

// For tests: a function called with the work file's path after a
// replacement removed what stood at its name and before it makes the work
// file there. A test plants a file or a link there with it. Empty: none.
void SetWorkFileHook(std::function<void(const std::string&)> hook);

// For tests: a function called instead of removing the old copy (given by
// its path) of a file of a finished set; it returns whether the copy is
// gone. A test makes a removal fail with it. Empty: the copy is removed.
void SetOldCopyRemovalHook(std::function<bool(const std::string&)> hook);

}  // namespace kelvo::db
