// The open marks of database files and the lock files that carry them: the
// register of the files this process holds, the locks that tell other
// programs, and the hold for a replacement.
#include "platform/db/OpenMark.h"

#include "platform/db/Failure.h"
#include "platform/db/FileKinds.h"
#include "platform/db/Leftovers.h"
#include "platform/db/Locks.h"
#include "platform/db/SetFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace kelvo::db {

namespace detail {

std::mutex gMutex;
std::map<std::string, Held> gHeld;

namespace {

std::set<std::string> gSweptFolders;  // folders whose leftovers were removed

// A forked child holds nothing of its parent's: the parent's locks stay the
// parent's, and the child takes its own.
void ForgetAfterFork() {
  for (auto& [key, held] : gHeld)
    if (held.fd >= 0) ::close(held.fd);
  gHeld.clear();
  gSweptFolders.clear();
}
const int gAtFork = [] { return ::pthread_atfork(nullptr, nullptr, ForgetAfterFork); }();

// Who of another process holds the file, when it is a run or a replacement
// ("" for an open connection, or nobody): looked up on this process's own
// lock file when it has one (its own locks do not count), else on a fresh one.
std::string HolderElsewhere(const std::string& lockPath, int ownFd) {
  int fd = ownFd;
  if (fd < 0) fd = OpenLockFileToLook(lockPath);
  if (fd < 0) return "";
  std::string who;
  if (LockedAgainst(fd, F_RDLCK, 1)) who = ": a run is writing it";
  else if (LockedAgainst(fd, F_RDLCK, 0)) who = ": another program is replacing it";
  if (fd != ownFd) ::close(fd);
  return who;
}

// True when `lockPath` names the lock file of a file of a Kelvo kind, or of
// the work file of one: a lock file the sweep removes.
bool IsKelvoLockFileName(const std::string& lockPath) {
  const std::string suffix = "-lock";
  if (!lockPath.ends_with(suffix)) return false;
  std::string target = lockPath.substr(0, lockPath.size() - suffix.size());
  if (target.ends_with(".new~")) target.resize(target.size() - 5);
  return IsKelvoFileName(fs::path(target).filename().string());
}

void SweepFolderOnce(const std::string& key) {
  const std::string folder = fs::path(key).parent_path().string();
  if (folder.empty() || !gSweptFolders.insert(folder).second) return;
  SweepLeftovers(folder);
}

}  // namespace

std::string KeyOf(const std::string& path) {
  if (path.empty() || path == ":memory:") return {};
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return fs::absolute(path, ec).lexically_normal().string();
  return canonical.string();
}

std::string LockPathOfKey(const std::string& key) { return key + "-lock"; }

std::string LockPathOf(const std::string& path) {
  std::error_code ec;
  const fs::path named = fs::absolute(path, ec).lexically_normal();
  if (ec || !named.has_filename()) return LockPathOfKey(KeyOf(path));
  fs::path folder = fs::weakly_canonical(named.parent_path(), ec);
  if (ec) folder = named.parent_path();
  return (folder / named.filename()).string() + "-lock";
}

std::string LockRefusedText(const std::string& path, const std::string& lockPath,
                            const std::string& why) {
  return "'" + path + "' cannot be used: its lock file '" + lockPath + "' " + why +
         ", and it is left as it stands (move or remove it)";
}

bool SetLock(int fd, short type, off_t start, off_t len) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool LockedAgainst(int fd, short type, off_t byte) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

bool SameInode(int fd, const std::string& path) {
  struct stat held {}, named {};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

Lock LockFileWith(const std::string& lockPath, short type, off_t start, off_t len) {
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
      if (lock.error == ELOOP) lock.refused = "is a symbolic link";
      if (lock.error == EISDIR) lock.refused = "is not a file";
      errno = lock.error;
      return lock;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      lock.refused = "is not a file";
      return lock;
    }
    if (!SetLock(fd, type, start, len)) {
      lock.error = errno;
      ::close(fd);
      lock.busy = lock.error == EAGAIN || lock.error == EACCES;
      errno = lock.error;
      return lock;
    }
    if (SameInode(fd, lockPath)) {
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

void RemoveLockFileIfUnheld(int fd, const std::string& lockPath, bool made) {
  if (!made && !IsKelvoLockFileName(lockPath)) return;
  if (SetLock(fd, F_WRLCK, 0, 2) && SameInode(fd, lockPath)) ::unlink(lockPath.c_str());
}

int OpenLockFileToLook(const std::string& lockPath) {
  return ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
}

bool OpenInAnotherProcess(const std::string& path) {
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) return false;
  DIR* proc = ::opendir("/proc");
  if (!proc) return false;
  const std::string self = std::to_string(::getpid());
  bool found = false;
  while (!found) {
    const dirent* entry = ::readdir(proc);
    if (!entry) break;
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
    const std::string fdFolder = "/proc/" + pid + "/fd";
    // A process of another user, or one that has ended, is not looked at.
    DIR* fds = ::opendir(fdFolder.c_str());
    if (!fds) continue;
    while (const dirent* fd = ::readdir(fds)) {
      if (fd->d_name[0] == '.') continue;
      struct stat st {};
      if (::stat((fdFolder + "/" + fd->d_name).c_str(), &st) == 0 &&
          st.st_dev == target.st_dev && st.st_ino == target.st_ino) {
        found = true;
        break;
      }
    }
    ::closedir(fds);
  }
  ::closedir(proc);
  return found;
}

void DropIfUnheld(std::map<std::string, Held>::iterator it) {
  Held& held = it->second;
  if (held.opens > 0 || held.writers > 0 || held.reserved) return;
  if (held.fd >= 0) {
    RemoveLockFileIfUnheld(held.fd, held.lockPath, held.made);
    ::close(held.fd);
  }
  gHeld.erase(it);
}

std::string HolderHere(const Held& held, int ownOpens) {
  if (held.writers > 0) return ": a run is writing it";
  if (held.reserved) return ": it is being replaced";
  if (held.opens > ownOpens) return "by another window of this program";
  return "";
}

std::string InUseText(const std::string& path, const std::string& who) {
  const std::string holder = who.empty() ? "" : who[0] == ':' ? who : " " + who;
  return "The file '" + path + "' is in use" + holder + ".";
}

void Reserve(const std::string& key, const std::string& shown) {
  std::lock_guard<std::mutex> guard(gMutex);
  auto it = gHeld.find(key);
  if (it != gHeld.end()) {
    const std::string who = HolderHere(it->second, 0);
    throw ReplaceError(InUseText(shown, who), true);
  }
  Held held;
  held.lockPath = LockPathOf(shown);
  const Lock lock = LockFileWith(held.lockPath, F_WRLCK, 0, 2);
  if (!lock.refused.empty())
    throw ReplaceError(LockRefusedText(shown, held.lockPath, lock.refused));
  held.fd = lock.fd;
  held.made = lock.made;
  if (held.fd < 0 && lock.busy) {
    const std::string who = HolderElsewhere(held.lockPath, -1);
    throw ReplaceError(who.empty() ? FileInUseByAnotherProgram(shown) : InUseText(shown, who),
                       true);
  }
  // Without a lock file (a folder nobody may write) the file cannot be
  // replaced either: the rename refuses it with its own reason.
  held.reserved = true;
  gHeld.emplace(key, std::move(held));
}

void Unreserve(const std::string& key) {
  std::lock_guard<std::mutex> guard(gMutex);
  auto it = gHeld.find(key);
  if (it == gHeld.end() || !it->second.reserved) return;
  Held& held = it->second;
  held.reserved = false;
  // Connections of this program opened meanwhile keep their shared mark.
  if (held.fd >= 0 && (held.opens > 0 || held.writers > 0)) {
    SetLock(held.fd, F_RDLCK, 0, 1);
    if (held.writers == 0) SetLock(held.fd, F_UNLCK, 1, 1);
  }
  DropIfUnheld(it);
}

bool Holds::Take(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    const std::string lockPath = LockPathOfKey(path);
    const Lock lock = LockFileWith(lockPath, F_WRLCK, 0, 2);
    if (lock.fd < 0) {
      Release();
      return false;
    }
    held_.push_back({lockPath, lock.fd, lock.made});
  }
  return true;
}

void Holds::Release() {
  for (const Taken& taken : held_) {
    RemoveLockFileIfUnheld(taken.fd, taken.lockPath, taken.made);
    ::close(taken.fd);
  }
  held_.clear();
}

}  // namespace detail

using namespace detail;

OpenMark::OpenMark(const std::string& path) : key_(KeyOf(path)) {
  if (key_.empty()) return;
  std::lock_guard<std::mutex> guard(gMutex);
  SweepFolderOnce(key_);
  auto it = gHeld.find(key_);
  if (it == gHeld.end()) {
    // The folder was swept once, but another program may have been killed
    // in the middle of replacing a set of files since. Opened as it stands,
    // a file of that set would be written in place, and the set put back
    // over it later: it is settled first.
    SettleLeftoversOf(key_);
    Held held;
    held.lockPath = LockPathOf(path);
    // A replacement holds the file only for as long as it takes; wait for
    // it a little, as SQLite waits for a writer.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (true) {
      const Lock lock = LockFileWith(held.lockPath, F_RDLCK, 0, 1);
      if (!lock.refused.empty())
        throw ReplaceError(LockRefusedText(path, held.lockPath, lock.refused));
      held.fd = lock.fd;
      held.made = lock.made;
      if (held.fd >= 0 || !lock.busy) break;
      if (std::chrono::steady_clock::now() > until)
        throw ReplaceError(InUseText(path, ": another program is replacing it"), true);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    it = gHeld.emplace(key_, std::move(held)).first;
  }
  ++it->second.opens;
}

OpenMark::~OpenMark() {
  if (key_.empty()) return;
  std::lock_guard<std::mutex> guard(gMutex);
  auto it = gHeld.find(key_);
  if (it == gHeld.end()) return;
  --it->second.opens;
  DropIfUnheld(it);
}

}  // namespace kelvo::db
