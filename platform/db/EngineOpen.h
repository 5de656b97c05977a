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

class ExpectOpen;

// What the file layer under the engine (JournalGuard.h) is doing for it on
// this thread. The engine calls that layer, and the layer calls the system,
// with a file's name alone: what a call is for is said by an EngineCall for
// as long as it lives, and the layer looks at the latest one said on this
// thread (Current). It is the one thing handed to the layer beside the
// name; the rest of an open is passed along its steps ("How one open goes"
// in ARCHITECTURE.md).
class EngineCall {
 public:
  enum class Kind {
    OpenMain,      // the engine is to open the main database `main` says it is to be
    OpenBeside,    // the engine opens `name`, beside an open database
    RemoveBeside,  // the engine removes `name`, beside an open database
  };
  explicit EngineCall(ExpectOpen& main);
  EngineCall(Kind kind, const char* name);
  ~EngineCall();
  EngineCall(const EngineCall&) = delete;
  EngineCall& operator=(const EngineCall&) = delete;

  // The call said last on this thread; nullptr when none is.
  static EngineCall* Current();
  // The call said last, when it is a call of `kind` on the file `name`
  // (OpenBeside, RemoveBeside); nullptr otherwise.
  static EngineCall* CurrentOn(Kind kind, const char* name);

  const Kind kind;
  ExpectOpen* const main = nullptr;  // OpenMain
  const char* const name = nullptr;  // OpenBeside, RemoveBeside: the file beside the database
  // RemoveBeside: the removal was refused because the folder the database
  // was opened in no longer stands at its path.
  bool folderMoved = false;

 private:
  EngineCall* outer_;
};

// Says, for as long as it lives, which file the engine is to open next on
// this thread as a main database: the one the walk `walked` ended at (or, where
// nothing stood there, a new file made in that folder). Without a folder
// (the walk did not reach one) nothing is said, and nothing is checked.
class ExpectOpen {
 public:
  explicit ExpectOpen(const WalkedPath& walked);
  ExpectOpen(const ExpectOpen&) = delete;
  ExpectOpen& operator=(const ExpectOpen&) = delete;

  // Why the engine's open was refused, in the words that follow the file's
  // name in a message ("is no longer the file that was checked: ..."); ""
  // when it was not.
  const std::string& refusal() const { return refusal_; }

  // For the file layer: the expectation said last on this thread that no
  // open has used yet (nullptr: none); Take marks it used.
  static ExpectOpen* Pending();
  static ExpectOpen* Take();
  // For the file layer's system calls: the expectation whose file the
  // layer under the engine is opening now (between BeginOpen and EndOpen);
  // nullptr when none is.
  static ExpectOpen* Opening();
  void BeginOpen() { opening_ = true; }
  void EndOpen() { opening_ = false; }

  // For the file layer: the engine could not resolve the name the walk
  // resolved (a link or a folder changed on it meanwhile): the open is
  // refused.
  void RefuseName() { Refuse(); }

  // The system's error number of the open's failed step, when it failed
  // for a reason of its own (no such file, a name too long, no descriptor
  // left) rather than for a change at the name; 0 when none is known.
  int error() const { return error_; }
  void NoteError(int error) {
    if (error_ == 0) error_ = error;
  }

  // The file the layer opened for the engine (its device and inode); none
  // when it opened none.
  const std::optional<files::FileId>& opened() const { return opened_; }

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
  int error_ = 0;
  std::optional<files::FileId> opened_;
  bool used_ = false;
  bool opening_ = false;
  std::optional<EngineCall> said_;  // said while a folder is known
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

// The same of an open file that was written before its name was found to
// hold another (or nothing): "is no longer the file at its name: something
// else was put at its name, or in place of a folder of its path, since it
// was opened; what was written is in the file that was opened, not in what
// stands at that name now, which was left alone", or, when nothing stands
// at the name, "is no longer the file at its name: it was removed or moved
// since it was opened; what was written is in the file that was opened,
// not at that name".
std::string MovedAfterWritingText(const std::string& path);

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
