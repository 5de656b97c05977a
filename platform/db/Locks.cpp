// The locks that mark database files open, claimed or being replaced: on the
// lock files beside them and on the files themselves, this process's
// register of the files it holds, the hold of a replacement, and the search
// for other programs that have a file open (see Locks.h).
#include "platform/db/Locks.h"

#include "platform/db/EngineOpen.h"
#include "platform/db/FileKinds.h"
#include "platform/db/FileWords.h"
#include "platform/db/ReplaceError.h"
#include "platform/db/SideFiles.h"
#include "platform/db/WhatStands.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace kelvo::db::detail {

std::mutex gMutex;
std::map<std::string, Held> gHeld;

namespace {

// The bytes the engine locks on a database file (SQLite's pending, reserved
// and shared bytes), before the mark bytes on it (OnFile).
constexpr off_t kEngineLockAt = 0x40000000;
constexpr off_t kEngineLockBytes = 512;

// Descriptors of database files whose close waits until the engine holds
// no lock on the file (see CloseFile); under their own mutex, as a
// replacement closes its work file outside the register.
std::mutex gUnclosedMutex;
std::vector<int> gUnclosed;

// A forked child holds nothing of its parent's: the parent's locks stay the
// parent's, and the child takes its own.
void ForgetAfterFork() {
  for (auto& [key, held] : gHeld) {
    if (held.fd >= 0) ::close(held.fd);
    if (held.fileFd >= 0) ::close(held.fileFd);
  }
  gHeld.clear();
  for (const int fd : gUnclosed) ::close(fd);
  gUnclosed.clear();
}
const int gAtFork = [] { return ::pthread_atfork(nullptr, nullptr, ForgetAfterFork); }();

// True when `lockPath` names the lock file of a file of a Kelvo kind, or of
// the work file of one: a lock file the sweep removes.
bool IsKelvoLockFileName(const std::string& lockPath) {
  std::string target;
  if (!HasSuffix(lockPath, kLockFileSuffix, &target)) return false;
  HasSuffix(target, kWorkFileSuffix, &target);
  return IsKelvoFileName(LastNameOf(target));
}

// True when this process holds a POSIX lock on the file `ino`, as the
// system's list of locks says (or when the list cannot be read). The list
// is matched by inode alone: its device numbers need not be those stat
// gives, and a lock on another file of that inode only delays a close.
bool ThisProcessLocks(ino_t ino) {
  std::ifstream list("/proc/locks");
  if (!list) return true;
  const std::string self = std::to_string(::getpid());
  const std::string inode = ":" + std::to_string(ino);
  std::string line;
  while (std::getline(list, line)) {
    std::istringstream words(line);
    std::string number, kind, advisory, mode, pid, file;
    words >> number >> kind >> advisory >> mode >> pid >> file;
    if (kind == "POSIX" && pid == self && file.ends_with(inode)) return true;
  }
  return false;
}

// True when the engine of this process holds a lock on the open file fd
// (or when that cannot be told): its descriptor must not be closed yet.
bool EngineLocksHere(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kEngineLockAt;
  fl.l_len = kEngineLockBytes;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return true;
  if (fl.l_type == F_UNLCK) return false;
  // Some program locks the file; it matters only when it is this one.
  struct stat st {};
  return ::fstat(fd, &st) != 0 || ThisProcessLocks(st.st_ino);
}

// Closes the descriptors kept open by CloseFile that can be closed now.
void CloseUnclosed() {
  std::erase_if(gUnclosed, [](int fd) {
    if (EngineLocksHere(fd)) return false;
    ::close(fd);
    return true;
  });
}

// A lock another open file holds that refuses `type` on `bytes` of the
// open file fd, as the system's list of locks describes it; none when
// nobody holds one.
std::optional<struct flock> LockAgainst(int fd, short type, MarkBytes bytes) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = bytes.start;
  fl.l_len = bytes.len;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK) return std::nullopt;
  return fl;
}

bool LockedAgainst(int fd, short type, MarkBytes bytes) {
  return LockAgainst(fd, type, bytes).has_value();
}

// Opens the file `name` leads to in the folder `at` (AT_FDCWD: as named), to
// claim it or look at its claims; -1 when no regular file stands there.
// Close it with CloseFile. With `follow` false a link at the name is not
// followed, and `link` (when given) is set when one stands there. `id`
// (when given) receives the identity of the file opened.
int OpenFileToLook(int at, const std::string& name, bool follow, files::FileId* id = nullptr,
                   bool* link = nullptr) {
  // Only a regular file is opened: opening a device may act on it, and a
  // pipe would wait for a writer.
  struct stat st {};
  if (::fstatat(at, name.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return -1;
  if (link && S_ISLNK(st.st_mode)) *link = true;
  if (!S_ISREG(st.st_mode)) return -1;
  const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW);
  int fd = ::openat(at, name.c_str(), O_RDWR | flags);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY))
    fd = ::openat(at, name.c_str(), O_RDONLY | flags);
  if (fd < 0) {
    if (link && errno == ELOOP) *link = true;
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  if (id) *id = files::IdOfStat(st);
  return fd;
}

// Takes the lock `type` on the mark bytes `bytes` of the file `name` leads
// to in the folder `at` (as OpenFileToLook opens it), for as long as the name
// holds the file once it is locked.
FileClaim ClaimAt(int at, const std::string& name, bool follow, short type, MarkBytes bytes) {
  FileClaim claim;
  for (int attempt = 0; attempt < 20; ++attempt) {
    files::FileId opened;
    bool link = false;
    const int fd = OpenFileToLook(at, name, follow, &opened, &link);
    if (fd < 0) {
      claim.changed = link;
      return claim;
    }
    if (!SetFileClaim(fd, type, bytes)) {
      const int error = errno;
      CloseFile(fd);
      claim.busy = error == EAGAIN || error == EACCES;
      return claim;
    }
    // The claim holds for the file that still stands at the name; one that
    // was replaced meanwhile is left for the file that took its place.
    struct stat now {};
    if (::fstatat(at, name.c_str(), &now, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0 &&
        files::IdOfStat(now) == opened) {
      claim.fd = fd;
      claim.id = opened;
      return claim;
    }
    CloseFile(fd);
  }
  // Another file took the name at every look: none of them is claimed,
  // and nobody else holds it.
  claim.changed = true;
  return claim;
}

// `path` with every link resolved, as weakly_canonical resolves it: a path
// that stands there is resolved as the system resolves it, without being
// looked at a second time first.
fs::path Resolved(const fs::path& path, std::error_code& ec) {
  ec.clear();
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    fs::path resolved(real);
    std::free(real);
    return resolved;
  }
  return fs::weakly_canonical(path, ec);
}

}  // namespace

std::string KeyOf(const std::string& path) {
  if (NamesNoFile(path)) return {};
  std::error_code ec;
  fs::path canonical = Resolved(fs::absolute(path, ec), ec);
  if (ec) return fs::absolute(path, ec).lexically_normal().string();
  return canonical.string();
}

std::optional<files::FileId> MarkedFileOf(const std::string& key) {
  std::lock_guard<std::mutex> guard(gMutex);
  const auto it = gHeld.find(key);
  if (it == gHeld.end() || it->second.fileFd < 0) return std::nullopt;
  return it->second.id;
}

std::map<std::string, Held>::iterator FindHeld(const std::string& key,
                                               const std::optional<files::FileId>& id) {
  auto it = gHeld.find(key);
  if (it != gHeld.end() || !id) return it;
  return std::find_if(gHeld.begin(), gHeld.end(), [&](const auto& entry) {
    return entry.second.fileFd >= 0 && entry.second.id == *id;
  });
}

std::string LockPathOf(const std::string& path) {
  std::error_code ec;
  const fs::path named = fs::absolute(path, ec).lexically_normal();
  if (ec || !named.has_filename()) return LockFilePathOf(KeyOf(path));
  fs::path folder = Resolved(named.parent_path(), ec);
  if (ec) folder = named.parent_path();
  return LockFilePathOf((folder / named.filename()).string());
}

HeldNames HeldNamesOf(const WalkedPath& walked) {
  if (walked.resolved.empty()) return {};
  return {walked.resolved, LockFilePathOf(walked.named)};
}

std::string LockRefusedReason(const std::string& lockPath, const std::string& why) {
  return "its lock file '" + lockPath + "' " + why +
         ", and it is left as it stands (move or remove it).";
}

ReplaceError LockRefused(const std::string& path, const std::string& lockPath,
                         const std::string& why) {
  const std::string reason = LockRefusedReason(lockPath, why);
  return ReplaceError("'" + path + "' cannot be used: " + reason).WithReason(reason);
}

ReplaceError NameChanged(const std::string& path, const std::string& verb) {
  const std::string reason = "it " + ChangedText() + ".";
  return ReplaceError("'" + path + "' cannot be " + verb + ": " + reason)
      .WithReason(reason)
      .AsChanged();
}

bool SetLock(int fd, short type, MarkBytes bytes) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = bytes.start;
  fl.l_len = bytes.len;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

Lock LockFileWith(const std::string& lockPath, short type, MarkBytes bytes) {
  Lock lock;
  const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  for (int attempt = 0; attempt < 20; ++attempt) {
    bool made = true;
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | flags, 0644);
    if (fd < 0 && errno == EEXIST) {
      made = false;
      fd = ::open(lockPath.c_str(), O_RDWR | flags);
      if (fd < 0 && errno == EACCES && type == F_RDLCK)
        fd = ::open(lockPath.c_str(), O_RDONLY | flags);
      if (fd < 0 && errno == ENOENT) continue;  // removed by its last holder meanwhile
    }
    if (fd < 0) {
      lock.error = errno;
      // A link is never followed, and what is no plain file (a folder, a
      // socket, which cannot be opened) is no lock file: the operation
      // stops, naming it, rather than go on without its lock.
      struct stat st {};
      if (lock.error == ELOOP) lock.refused = "is a symbolic link";
      else if (::lstat(lockPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        lock.refused = S_ISLNK(st.st_mode) ? "is a symbolic link" : "is not a file";
      errno = lock.error;
      return lock;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      lock.refused = "is not a file";
      return lock;
    }
    // A second name of another file is that file, never a lock file.
    if (HasOtherNames(st)) {
      ::close(fd);
      lock.refused = OtherNamesText();
      return lock;
    }
    if (!SetLock(fd, type, bytes)) {
      lock.error = errno;
      ::close(fd);
      lock.busy = lock.error == EAGAIN || lock.error == EACCES;
      errno = lock.error;
      return lock;
    }
    if (files::SameInode(st, lockPath)) {
      lock.fd = fd;
      lock.made = made;
      return lock;
    }
    ::close(fd);
  }
  lock.error = errno = EAGAIN;
  lock.busy = true;
  return lock;
}

void LetGoLockFile(int fd, const std::string& lockPath, bool made) {
  if (fd < 0) return;
  if ((made || IsKelvoLockFileName(lockPath)) && SetLock(fd, F_WRLCK, kBothBytes) &&
      files::SameInode(fd, lockPath))
    ::unlink(lockPath.c_str());
  ::close(fd);
}

bool SetFileClaim(int fd, short type, MarkBytes bytes) {
  if (fd < 0 || SetLock(fd, type, OnFile(bytes))) return true;
  // A file this process may only read carries no write claim; its lock
  // file carries it alone.
  return errno == EBADF;
}

LockLook::LockLook(int lockFd, int fileFd, const std::string& lockPath)
    : lock_(lockFd), file_(fileFd), ownLock_(lockFd >= 0), ownFile_(fileFd >= 0) {
  if (!ownLock_)
    lock_ = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
}

LockLook::LockLook(const std::string& path, const std::string& lockPath, int lockFd, int fileFd)
    : LockLook(lockFd, fileFd, lockPath) {
  if (!ownFile_) file_ = OpenFileToLook(AT_FDCWD, path, true);
}

LockLook::LockLook(const WalkedPath& walked, const std::string& lockPath, int lockFd,
                   int fileFd)
    : LockLook(lockFd, fileFd, lockPath) {
  if (!ownFile_ && walked.folder) file_ = OpenFileToLook(walked.folder->fd, walked.Name(), false);
}

LockLook::~LockLook() {
  if (!ownLock_ && lock_ >= 0) ::close(lock_);
  if (!ownFile_) CloseFile(file_);
}

std::optional<LockLook::Holder> LockLook::HolderOf(MarkBytes byte) const {
  for (const auto& [fd, at] : {std::pair{lock_, byte}, std::pair{file_, OnFile(byte)}}) {
    if (fd < 0) continue;
    if (const std::optional<struct flock> fl = LockAgainst(fd, F_WRLCK, at))
      return Holder{fl->l_type == F_WRLCK, fl->l_pid > 0 ? fl->l_pid : 0};
  }
  return std::nullopt;
}

bool LockLook::HeldExclusively(MarkBytes byte) const {
  return (lock_ >= 0 && LockedAgainst(lock_, F_RDLCK, byte)) ||
         (file_ >= 0 && LockedAgainst(file_, F_RDLCK, OnFile(byte)));
}

LockLook::Claimant LockLook::WhoHolds() const {
  if (HeldExclusively(kOpenByte)) return {Holding::Replacement};
  const std::optional<Holder> holder = HolderOf(kWriterByte);
  if (!holder) return {};
  if (holder->exclusive) return {Holding::Run};
  return {Holding::OpenElsewhere, holder->pid};
}

FileClaim ClaimFileWith(const std::string& path, short type, MarkBytes bytes) {
  return ClaimAt(AT_FDCWD, path, true, type, bytes);
}

FileClaim ClaimWalkedWith(const WalkedPath& walked, short type, MarkBytes bytes) {
  if (!walked.folder) return {};
  return ClaimAt(walked.folder->fd, walked.Name(), false, type, bytes);
}

void CloseFile(int fd) {
  if (fd < 0) return;
  SetLock(fd, F_UNLCK, OnFile(kBothBytes));
  std::lock_guard<std::mutex> guard(gUnclosedMutex);
  gUnclosed.push_back(fd);
  CloseUnclosed();
}

namespace {

// True when the open file whose entry in /proc is `fdinfo` holds a write
// lock on the byte at `at`, as the system lists its locks there
// ("lock:\t1: OFDLCK ADVISORY  WRITE -1 fe:00:1234 1 1").
bool HoldsWriteLockAt(const std::string& fdinfo, off_t at) {
  std::ifstream in(fdinfo);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("lock:", 0) != 0) continue;
    std::istringstream text(line.substr(5));
    std::vector<std::string> words;
    for (std::string word; text >> word;) words.push_back(word);
    // After the lock's kind: its holder, the file, and its first and last byte.
    const auto write = std::find(words.begin(), words.end(), "WRITE");
    if (write == words.end() || words.end() - write < 5) continue;
    const long long first = std::atoll(write[3].c_str());
    const bool toEnd = write[4] == "EOF";
    if (first <= at && (toEnd || at <= std::atoll(write[4].c_str()))) return true;
  }
  return false;
}

// The processes other than this one that have the file `file` open, in the
// order the system lists them (only the first with `firstOnly`); each that
// holds the writer byte exclusively, on the file or on its lock file
// `lockFile`, is told as writing it.
std::vector<FileHolder> Holders(const std::optional<files::FileId>& file,
                                const std::optional<files::FileId>& lockFile, bool firstOnly) {
  std::vector<FileHolder> holders;
  if (!file) return holders;
  DIR* proc = ::opendir("/proc");
  if (!proc) return holders;
  const std::string self = std::to_string(::getpid());
  while (const dirent* entry = ::readdir(proc)) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
    const std::string fdFolder = "/proc/" + pid + "/fd";
    // A process of another user, or one that has ended, is not looked at.
    DIR* fds = ::opendir(fdFolder.c_str());
    if (!fds) continue;
    bool holds = false, writing = false;
    while (const dirent* fd = ::readdir(fds)) {
      if (fd->d_name[0] == '.') continue;
      struct stat st {};
      if (::stat((fdFolder + "/" + fd->d_name).c_str(), &st) != 0) continue;
      const files::FileId id = files::IdOfStat(st);
      const bool isFile = id == *file, isLock = lockFile && id == *lockFile;
      holds = holds || isFile;
      if ((isFile || isLock) && !writing && !firstOnly)
        writing = HoldsWriteLockAt("/proc/" + pid + "/fdinfo/" + fd->d_name,
                                   isFile ? OnFile(kWriterByte).start : kWriterByte.start);
      if (holds && (firstOnly || writing)) break;
    }
    ::closedir(fds);
    if (holds) holders.push_back({static_cast<pid_t>(std::stol(pid)), writing});
    if (firstOnly && holds) break;
  }
  ::closedir(proc);
  return holders;
}

}  // namespace

pid_t ProcessHolding(const std::optional<files::FileId>& file) {
  const std::vector<FileHolder> holders = Holders(file, std::nullopt, true);
  return holders.empty() ? 0 : holders.front().pid;
}

std::vector<FileHolder> ProcessesHolding(const std::optional<files::FileId>& file,
                                         const std::optional<files::FileId>& lockFile) {
  return Holders(file, lockFile, false);
}

std::string HeldElsewhereText(const std::string& shown, const std::optional<files::FileId>& file) {
  return InUseText(shown, {HeldBy::OpenElsewhere, HoldersText(ProcessesHolding(file))});
}

void DropIfUnheld(std::map<std::string, Held>::iterator it) {
  Held& held = it->second;
  if (held.opens > 0 || held.writers > 0 || held.reserved) return;
  LetGoLockFile(held.fd, held.lockPath, held.made);
  CloseFile(held.fileFd);
  gHeld.erase(it);
}

std::string WhoseElsewhere(const std::optional<files::FileId>& file, const std::string& lockPath) {
  return JoinedBySemicolon(HoldersText(ProcessesHolding(file, files::IdOf(lockPath))),
                           ForeignLockFileText(lockPath));
}

Holder HolderHere(const Held& held) {
  if (held.writers > 0) return {HeldBy::RunHere};
  if (held.reserved) return {HeldBy::ReplacementHere};
  if (held.opens > 0) return {HeldBy::WindowHere};
  return {};
}

std::optional<Holder> HolderElsewhere(const WalkedPath& walked, const std::string& lockPath,
                                      int lockFd) {
  const LockLook::Holding holding = LockLook(walked, lockPath, lockFd).WhoHolds().holding;
  if (holding != LockLook::Holding::Replacement && holding != LockLook::Holding::Run)
    return std::nullopt;
  return Holder{holding == LockLook::Holding::Replacement ? HeldBy::ReplacementElsewhere
                                                          : HeldBy::RunElsewhere,
                WhoseElsewhere(walked.Id(), lockPath)};
}

std::optional<files::FileId> Reserve(const WalkedPath& walked, const std::string& shown) {
  const HeldNames names = HeldNamesOf(walked);
  std::lock_guard<std::mutex> guard(gMutex);
  auto it = FindHeld(names.key, walked.Id());
  if (it != gHeld.end()) {
    throw ReplaceError(InUseText(shown, HolderHere(it->second)), true);
  }
  Held held;
  held.lockPath = names.lockPath;
  const Lock lock = LockFileWith(held.lockPath, F_WRLCK, kBothBytes);
  if (!lock.refused.empty())
    throw LockRefused(shown, held.lockPath, lock.refused);
  FileClaim claim;
  if (!lock.busy) claim = ClaimWalkedWith(walked, F_WRLCK, kBothBytes);
  if (claim.changed) {
    LetGoLockFile(lock.fd, held.lockPath, lock.made);
    throw NameChanged(shown, "replaced");
  }
  if (lock.busy || claim.busy) {
    // Its own lock on the lock file, taken just now, is no other holder.
    const std::optional<Holder> holder = HolderElsewhere(walked, held.lockPath, lock.fd);
    LetGoLockFile(lock.fd, held.lockPath, lock.made);
    throw ReplaceError(
        holder ? InUseText(shown, *holder) : HeldElsewhereText(shown, walked.Id()), true);
  }
  // Without a lock file (a folder nobody may write) the file cannot be
  // replaced either: the rename refuses it with its own reason.
  held.fd = lock.fd;
  held.made = lock.made;
  held.fileFd = claim.fd;
  held.id = claim.id;
  held.reserved = true;
  gHeld.emplace(names.key, std::move(held));
  return claim.fd >= 0 ? std::optional(claim.id) : std::nullopt;
}

void Unreserve(const std::string& key) {
  std::lock_guard<std::mutex> guard(gMutex);
  auto it = gHeld.find(key);
  if (it == gHeld.end() || !it->second.reserved) return;
  Held& held = it->second;
  held.reserved = false;
  // No writer claims a file while it is being replaced (WriterClaim refuses
  // it): only connections of this program opened meanwhile hold it.
  if (held.opens > 0) {
    // They keep their shared mark, on the file that now stands at the name
    // (the new one, once replaced).
    if (held.fd >= 0) {
      SetLock(held.fd, F_RDLCK, kOpenByte);
      SetLock(held.fd, F_UNLCK, kWriterByte);
    }
    if (held.fileFd >= 0 && files::IdOf(key) == held.id) {
      SetFileClaim(held.fileFd, F_RDLCK, kOpenByte);
      SetFileClaim(held.fileFd, F_UNLCK, kWriterByte);
    } else {
      CloseFile(held.fileFd);
      const FileClaim claim = ClaimFileWith(key, F_RDLCK, kOpenByte);
      held.fileFd = claim.fd;
      held.id = claim.id;
    }
  }
  DropIfUnheld(it);
}

bool Holds::Take(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    const std::string lockPath = LockFilePathOf(path);
    const Lock lock = LockFileWith(lockPath, F_WRLCK, kBothBytes);
    if (lock.fd < 0) {
      Release();
      return false;
    }
    const FileClaim claim = ClaimFileWith(path, F_WRLCK, kBothBytes);
    held_.push_back({lockPath, lock.fd, lock.made, claim.fd});
    if (claim.busy || claim.changed) {
      Release();
      return false;
    }
  }
  return true;
}

void Holds::Release() {
  for (const Taken& taken : held_) {
    LetGoLockFile(taken.fd, taken.lockPath, taken.made);
    CloseFile(taken.fileFd);
  }
  held_.clear();
}

}  // namespace kelvo::db::detail
