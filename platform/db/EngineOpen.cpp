// The file the engine opens is the file that was checked (see EngineOpen.h).
#include "platform/db/EngineOpen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kelvo::db::detail {

namespace {

thread_local ExpectOpen* tExpected = nullptr;

// The folder of `path` (the name before its last "/") and its last name.
std::string FolderOf(const char* path) {
  const std::string p(path);
  const std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}
std::string NameOf(const char* path) {
  const std::string p(path);
  const std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// The folder of `path`, open to act in, when it is one of `folders` (any
// when none is given); -1 with errno set otherwise (EXDEV: another folder).
int OpenFolder(const char* path, const std::vector<FileId>& folders) {
  const int fd = ::open(FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || folders.empty()) return fd;
  const std::optional<FileId> id = IdOfFd(fd);
  if (id && std::find(folders.begin(), folders.end(), *id) != folders.end()) return fd;
  ::close(fd);
  errno = EXDEV;
  return -1;
}

}  // namespace

ExpectOpen::ExpectOpen(const WalkedPath& walked) {
  if (!walked.folder) return;
  folder_ = walked.folder;
  if (walked.file) file_ = IdOfStat(*walked.file);
  name_ = NameOf(walked.resolved.c_str());
  outer_ = tExpected;
  tExpected = this;
}

ExpectOpen::~ExpectOpen() {
  if (folder_ && tExpected == this) tExpected = outer_;
}

ExpectOpen* ExpectOpen::Pending() {
  return tExpected && !tExpected->used_ ? tExpected : nullptr;
}

ExpectOpen* ExpectOpen::Take() {
  ExpectOpen* pending = Pending();
  if (pending) pending->used_ = true;
  return pending;
}

std::string ChangedText() {
  return "is no longer the file that was checked: something else was put at its name, or in "
         "place of a folder of its path, while it was being opened, so it was not opened; it "
         "was left alone";
}

std::string MovedText() {
  return "is no longer the file at its name: something else was put at its name, or in place "
         "of a folder of its path, since it was opened, so it was not written; it was left "
         "alone";
}

void ExpectOpen::Refuse() {
  refusal_ = ChangedText();
  errno = EPERM;
}

namespace {

// Opens `name` in the folder of `path` when that folder is `folder`, as
// OpenWalked opens a file; the file must be `file` (none: a plain file
// where nothing stood).
int OpenChecked(const char* path, const std::string& name, const FileId& folder,
                const std::optional<FileId>& file, int flags, int mode, bool& changed) {
  changed = false;
  const int in = OpenFolder(path, {folder});
  if (in < 0) {
    changed = errno == EXDEV;
    return -1;
  }
  const int fd = ::openat(in, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          static_cast<mode_t>(mode));
  const int error = errno;
  ::close(in);
  if (fd < 0) {
    changed = error == ELOOP;
    errno = error;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || (file ? IdOfStat(st) != *file : !S_ISREG(st.st_mode))) {
    ::close(fd);
    changed = true;
    errno = EPERM;
    return -1;
  }
  if ((flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

int OpenWalked(const WalkedPath& walked, int flags, int mode, bool& changed) {
  changed = false;
  if (!walked.folder) return ::open(walked.resolved.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
  const std::optional<FileId> file =
      walked.file ? std::optional(IdOfStat(*walked.file)) : std::nullopt;
  return OpenChecked(walked.resolved.c_str(), NameOf(walked.resolved.c_str()), *walked.folder,
                     file, flags, mode, changed);
}

int ExpectOpen::Open(const char* name, int flags, int mode) {
  bool changed = NameOf(name) != name_;
  const int fd = changed ? -1 : OpenChecked(name, name_, *folder_, file_, flags, mode, changed);
  if (changed) Refuse();
  return fd;
}

int ExpectOpen::Stat(const char* name, struct stat* st) const {
  const int rc = ::stat(name, st);
  if (rc != 0) return rc;
  if (file_ && IdOfStat(*st) == *file_) return 0;
  errno = ENOENT;
  return -1;
}

int OpenInFolder(const char* path, const std::vector<FileId>& folders, int flags, int mode) {
  const int folder = OpenFolder(path, folders);
  if (folder < 0) return -1;
  const int fd = ::openat(folder, NameOf(path).c_str(), flags | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(mode));
  const int error = errno;
  ::close(folder);
  errno = error;
  return fd;
}

int UnlinkInFolder(const char* path, const std::vector<FileId>& folders) {
  const int folder = OpenFolder(path, folders);
  if (folder < 0) return -1;
  const int rc = ::unlinkat(folder, NameOf(path).c_str(), 0);
  const int error = errno;
  ::close(folder);
  errno = error;
  return rc;
}

std::optional<FileId> FolderIdOf(const char* path) {
  const int fd = OpenFolder(path, {});
  if (fd < 0) return std::nullopt;
  const std::optional<FileId> id = IdOfFd(fd);
  ::close(fd);
  return id;
}

}  // namespace kelvo::db::detail
