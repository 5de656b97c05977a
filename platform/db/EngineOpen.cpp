// The file the engine opens is the file that was checked (see EngineOpen.h).
#include "platform/db/EngineOpen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace kelvo::db::detail {

namespace {

// The call said last on this thread: the one hand-off to the file layer
// (EngineCall).
thread_local EngineCall* tCall = nullptr;

// The folder held among `folders` that the folder of `path` is, as its name
// leads there now; nullptr with errno set when none is (EXDEV: another
// folder).
const HeldFolder* FolderAmong(const char* path, const std::vector<FolderRef>& folders) {
  struct stat at {};
  // stat follows links, so the folder is judged by what its name leads to at this moment; when
  // stat fails, its own errno is what the caller sees.
  if (::stat(FolderOfPath(path).c_str(), &at) != 0) return nullptr;
  for (const FolderRef& folder : folders)
    if (folder->id == files::IdOfStat(at)) return folder.get();
  // Set only after every held folder has been compared, because a successful stat leaves no errno
  // that tells this case.
  errno = EXDEV;
  return nullptr;
}

}  // namespace

// The exchange makes the calls of a thread a stack: the new call becomes the current one and keeps
// the one before it in outer_.
EngineCall::EngineCall(ExpectOpen& main)
    : kind(Kind::OpenMain), main(&main), outer_(std::exchange(tCall, this)) {}

EngineCall::EngineCall(Kind kind, const char* name)
    : kind(kind), name(name), outer_(std::exchange(tCall, this)) {}

EngineCall::~EngineCall() {
  // Only the newest call restores its predecessor; one destroyed while a later call is current
  // leaves tCall alone.
  if (tCall == this) tCall = outer_;
}

EngineCall* EngineCall::Current() { return tCall; }

EngineCall* EngineCall::CurrentOn(Kind kind, const char* name) {
  EngineCall* call = tCall;
  // Names are compared by their text, not by pointer. An OpenMain call built from an ExpectOpen
  // has no name, so it never matches here.
  if (!call || call->kind != kind || !call->name || !name || std::strcmp(call->name, name) != 0)
    return nullptr;
  return call;
}

ExpectOpen::ExpectOpen(const WalkedPath& walked) {
  if (!walked.folder) return;
  folder_ = walked.folder;
  file_ = walked.Id();
  name_ = walked.Name();
  // Said last, once the folder, identity and name are in place. said_ is also the last member
  // declared, so it is destroyed first and the thread stops pointing here before the other members
  // go.
  said_.emplace(*this);
}

ExpectOpen* ExpectOpen::Pending() {
  EngineCall* call = EngineCall::Current();
  // Only the newest call counts: while an OpenBeside or RemoveBeside call is current, an outer
  // expectation is not found.
  if (!call || call->kind != EngineCall::Kind::OpenMain || call->main->used_) return nullptr;
  return call->main;
}

ExpectOpen* ExpectOpen::Take() {
  ExpectOpen* pending = Pending();
  // One expectation serves one open: after this, Pending returns nullptr for it, while Opening,
  // which does not look at used_, can still find it.
  if (pending) pending->used_ = true;
  return pending;
}

ExpectOpen* ExpectOpen::Opening() {
  EngineCall* call = EngineCall::Current();
  if (!call || call->kind != EngineCall::Kind::OpenMain || !call->main->opening_) return nullptr;
  return call->main;
}

std::string ChangedText() {
  return "is no longer the file that was checked: something else was put at its name, or in "
         "place of a folder of its path, while it was being opened, so it was not opened; it "
         "was left alone";
}

std::string ReplacedSinceOpenedText() {
  return "is not the file this program has open by that name: something else was put at its "
         "name, or in place of a folder of its path, since this program opened it, so it was "
         "not opened; it was left alone";
}

std::string MovedText(const std::string& path) {
  struct stat st {};
  // lstat does not follow a link, so a dangling link at the name counts as something put there. An
  // error other than these two, such as EACCES, gets the second text too.
  if (::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
    return "is no longer the file at its name: it was removed or moved since it was opened, so "
           "it was not written";
  return "is no longer the file at its name: something else was put at its name, or in place "
         "of a folder of its path, since it was opened, so it was not written; it was left "
         "alone";
}

std::string MovedAfterWritingText(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
    return "is no longer the file at its name: it was removed or moved since it was opened; "
           "what was written is in the file that was opened, not at that name";
  return "is no longer the file at its name: something else was put at its name, or in place "
         "of a folder of its path, since it was opened; what was written is in the file that "
         "was opened, not in what stands at that name now, which was left alone";
}

void ExpectOpen::Refuse() {
  refusal_ = ChangedText();
  // Set after the text is stored, since building a string may allocate and change errno.
  errno = EPERM;
}

namespace {

// Opens `name` in the held folder `folder`, never through a link at its name
// and never waiting on a pipe; the file must be `file` (none: a plain file
// where nothing stood), else `changed` is set.
int OpenChecked(const HeldFolder& folder, const std::string& name,
                const std::optional<files::FileId>& file, int flags, int mode, bool& changed) {
  changed = false;
  // The name is looked up from the held descriptor, so renaming or replacing the folder's path
  // does not redirect the open.
  const int fd = ::openat(folder.fd, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          static_cast<mode_t>(mode));
  if (fd < 0) {
    // With O_NOFOLLOW, ELOOP means a link stands at the name, which is a change; other errors,
    // such as ENOENT, are reported as plain failures.
    changed = errno == ELOOP;
    return -1;
  }
  struct stat st {};
  // With an identity given, the device and inode decide; without one, a regular file is accepted
  // and a pipe or a device is refused.
  if (::fstat(fd, &st) != 0 || (file ? files::IdOfStat(st) != *file : !S_ISREG(st.st_mode))) {
    ::close(fd);
    changed = true;
    // Set after close, which may overwrite errno.
    errno = EPERM;
    return -1;
  }
  // A plain file: the flag that kept a pipe from making the open wait
  // changes nothing on it.
  return fd;
}

}  // namespace

int OpenWalked(const WalkedPath& walked, int flags, int mode, bool& changed) {
  changed = false;
  // With no folder held there is nothing to compare with, so `changed` stays false whatever the
  // result.
  if (!walked.folder) return ::open(walked.resolved.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
  return OpenChecked(*walked.folder, walked.Name(), walked.Id(), flags, mode, changed);
}

int ExpectOpen::Open(const char* name, int flags, int mode) {
  bool changed = LastNameOf(name) != name_;
  // A differing last name is refused without touching the system; otherwise OpenChecked sets
  // `changed` itself.
  const int fd = changed ? -1 : OpenChecked(*folder_, name_, file_, flags, mode, changed);
  if (changed) {
    Refuse();
  } else if (fd < 0) {
    // Kept across NoteError so that the caller still reads the errno of the failed open.
    const int error = errno;
    NoteError(error);
    errno = error;
  } else {
    opened_ = files::IdOfFd(fd);
  }
  return fd;
}

int ExpectOpen::Stat(const char* name, struct stat* st) const {
  const int rc = ::stat(name, st);
  if (rc != 0) return rc;
  // Where the walk found nothing, file_ is empty and even an existing file is answered with
  // ENOENT.
  if (file_ && files::IdOfStat(*st) == *file_) return 0;
  errno = ENOENT;
  return -1;
}

int OpenInFolder(const char* path, const std::vector<FolderRef>& folders, int flags, int mode) {
  if (folders.empty()) return ::open(path, flags | O_NOFOLLOW | O_CLOEXEC, mode);
  const HeldFolder* folder = FolderAmong(path, folders);
  if (!folder) return -1;
  // The path only served to pick the folder; the open goes through the held descriptor, so a
  // folder swapped in after the check is not used.
  return ::openat(folder->fd, LastNameOf(path).c_str(), flags | O_NOFOLLOW | O_CLOEXEC,
                  static_cast<mode_t>(mode));
}

int UnlinkInFolder(const char* path, const std::vector<FolderRef>& folders) {
  if (folders.empty()) return ::unlink(path);
  const HeldFolder* folder = FolderAmong(path, folders);
  if (!folder) return -1;
  // Without AT_REMOVEDIR a directory is not removed, and a link at the name is removed itself, not
  // its target.
  return ::unlinkat(folder->fd, LastNameOf(path).c_str(), 0);
}

}  // namespace kelvo::db::detail
