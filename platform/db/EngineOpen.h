// Internals of the database layer: the file the engine opens is the file
// that was checked.
//
// A connection looks at what stands at a name (the links on its path, what
// kind of file it is, the journals beside it) and marks the file, and then
// the engine opens the name again: a name swapped for a link in between
// would have the engine read and write whatever file the link leads to. So
// the layer walks the path once (PathLinks.h), gives the engine the name the
// walk resolved, and says which file that is to be (ExpectOpen): the file
// layer under the engine opens it in the folder the walk found, without
// following a link at its name, and refuses a file that is not the one the
// walk found (compared by device and inode), naming the name. The files
// the engine keeps beside it (its journal) are opened in the same folder
// and removed from it only: a folder of the path put in place of the one the
// database was opened in is refused as well.
#pragma once

#include "platform/files/FileIdentity.h"
#include "platform/db/PathLinks.h"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

namespace kelvo::db::detail {

// Says, for as long as it lives, which file the engine is to open next on
// this thread as a main database: the one the walk `walked` ended at (or, where
// nothing stood there, a new file made in that folder). Without a folder
// (the walk did not reach one) nothing is said, and nothing is checked.
class ExpectOpen {
 public:
  explicit ExpectOpen(const WalkedPath& walked);
  ~ExpectOpen();
  ExpectOpen(const ExpectOpen&) = delete;
  ExpectOpen& operator=(const ExpectOpen&) = delete;

  // Why the engine's open was refused, in the words that follow the file's
  // name in a message ("is no longer the file that was checked: ..."); ""
  // when it was not.
  const std::string& refusal() const { return refusal_; }

  // For the file layer: the expectation of this thread that no open has
  // used yet (nullptr: none); Take marks it used.
  static ExpectOpen* Pending();
  static ExpectOpen* Take();

  // For the file layer: the engine could not resolve the name the walk
  // resolved (a link or a folder changed on it meanwhile): the open is
  // refused.
  void RefuseName() { Refuse(); }

  // For the file layer, while it opens the main database through the layer
  // under: the system's open and stat of that file. Open opens `name` in
  // the folder the walk found (never through a link at its name, never
  // waiting on a pipe) and refuses another file than the walk found there;
  // Stat answers as the system does for the file the walk found and as
  // "nothing there" for any other, so that no descriptor of another file is
  // taken up instead of an open.
  int Open(const char* name, int flags, int mode);
  int Stat(const char* name, struct stat* st) const;

  // The folder the file is opened in, as the walk held it.
  const FolderRef& folder() const { return folder_; }

 private:
  // Refuses the open: errno EPERM, and the refusal kept.
  void Refuse();
  FolderRef folder_;
  std::optional<files::FileId> file_;
  std::string name_;  // the file's name in its folder
  std::string refusal_;
  ExpectOpen* outer_ = nullptr;
  bool used_ = false;
};

// Why a file was not opened because another stood at its name (or another
// folder at a folder of its path) than the one checked, in the words that
// follow the file's name in a message: "is no longer the file that was
// checked: ...; it was left alone".
std::string ChangedText();

// The same when this program holds a file by that name already, opened
// before another was put at its name (or in place of a folder of its path):
// "is not the file this program has open by that name: ...; it was left
// alone".
std::string ReplacedSinceOpenedText();

// The same of an open file when the engine finds, before it writes it, that
// it is no longer at its name `path`: "is no longer the file at its name:
// something else was put at its name, ...; it was left alone", or, when
// nothing stands at the name (the file, or a folder of its path, was
// removed or renamed), "is no longer the file at its name: it was removed
// or moved since it was opened, so it was not written".
std::string MovedText(const std::string& path);

// Opens the file the walk `walked` ended at, in the folder it found, never
// through a link at its name and never waiting on a pipe, with `flags`
// (O_CREAT makes it where nothing stood); -1 with errno set when it cannot
// be opened, and `changed` true when another file or folder stands there
// now than the walk found.
int OpenWalked(const WalkedPath& walked, int flags, int mode, bool& changed);

// Opens `path` in its folder, when that folder (as its name leads there
// now) is one of `folders` (the folders the database beside it was opened
// in, held since), with `flags` and O_NOFOLLOW: the file is opened in the
// folder held, whatever the folder's name leads to by then. With no folder
// given, opened as it is named. -1 with errno set otherwise (EXDEV when the
// folder is another).
int OpenInFolder(const char* path, const std::vector<FolderRef>& folders, int flags, int mode);

// Removes `path` from its folder, as OpenInFolder opens it; -1 with errno
// set otherwise (EXDEV when the folder is another).
int UnlinkInFolder(const char* path, const std::vector<FolderRef>& folders);

}  // namespace kelvo::db::detail
