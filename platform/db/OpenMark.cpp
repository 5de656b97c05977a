// The open marks of database files and the lock files that carry them: the
// register of the files this process holds, the locks that tell other
// programs, and the hold for a replacement.
#include "platform/db/OpenMark.h"

#include "platform/db/Leftovers.h"
#include "platform/db/Locks.h"
#include "platform/db/SetFile.h"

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

// Who of another process holds the file: looked up on this process's own
// lock file when it has one (its own locks do not count), else on a fresh one.
std::string HolderElsewhere(const std::string& lockPath, int ownFd) {
  int fd = ownFd;
  if (fd < 0) fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "";
  std::string who;
  if (LockedAgainst(fd, F_RDLCK, 1)) who = ": a run is writing it";
  else if (LockedAgainst(fd, F_RDLCK, 0)) who = ": another program is replacing it";
  else if (LockedAgainst(fd, F_WRLCK, 0)) who = "by another program";
  if (fd != ownFd) ::close(fd);
  return who;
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
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

int LockFileWith(const std::string& lockPath, short type, off_t start, off_t len, bool& busy,
                 int openFlags) {
  busy = false;
  for (int attempt = 0; attempt < 20; ++attempt) {
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | openFlags, 0644);
    if (fd < 0 && errno == EACCES && type == F_RDLCK)
      fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | openFlags);
    if (fd < 0) return -1;
    if (!SetLock(fd, type, start, len)) {
      const int error = errno;
      ::close(fd);
      busy = error == EAGAIN || error == EACCES;
      errno = error;
      return -1;
    }
    if (SameInode(fd, lockPath)) return fd;
    ::close(fd);
  }
  errno = EAGAIN;
  busy = true;
  return -1;
}

void DropIfUnheld(std::map<std::string, Held>::iterator it) {
  Held& held = it->second;
  if (held.opens > 0 || held.writers > 0 || held.reserved) return;
  if (held.fd >= 0) {
    if (SetLock(held.fd, F_WRLCK, 0, 2) && SameInode(held.fd, held.lockPath))
      ::unlink(held.lockPath.c_str());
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
  held.lockPath = LockPathOfKey(key);
  bool busy = false;
  held.fd = LockFileWith(held.lockPath, F_WRLCK, 0, 2, busy);
  if (held.fd < 0 && busy) {
    const std::string who = HolderElsewhere(held.lockPath, -1);
    throw ReplaceError(InUseText(shown, who.empty() ? "by another program" : who), true);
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
    bool busy = false;
    const std::string lockPath = LockPathOfKey(path);
    const int fd = LockFileWith(lockPath, F_WRLCK, 0, 2, busy, O_NOFOLLOW);
    if (fd < 0) {
      Release();
      return false;
    }
    held_.emplace_back(lockPath, fd);
  }
  return true;
}

void Holds::Release() {
  for (const auto& [lockPath, fd] : held_) {
    if (SameInode(fd, lockPath)) ::unlink(lockPath.c_str());
    ::close(fd);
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
    held.lockPath = LockPathOfKey(key_);
    // A replacement holds the file only for as long as it takes; wait for
    // it a little, as SQLite waits for a writer.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (true) {
      bool busy = false;
      held.fd = LockFileWith(held.lockPath, F_RDLCK, 0, 1, busy);
      if (held.fd >= 0 || !busy) break;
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
