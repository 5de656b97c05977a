// The writer claim on a database file: a lock on the second byte of its lock
// file, held by a run (or a batch) for as long as it writes the file.
#include "platform/db/WriterClaim.h"

#include "platform/db/Failure.h"
#include "platform/db/Locks.h"
#include "platform/db/OldFile.h"

#include <fcntl.h>

#include <cerrno>
#include <mutex>

namespace kelvo::db {

using namespace detail;

std::string WriterClaimPathOf(const std::string& path) {
  return LockPathOf(path);
}

std::unique_ptr<WriterClaim> WriterClaim::TryClaim(const std::string& path, std::string& why,
                                                   Scope scope) {
  const std::string key = KeyOf(path);
  std::lock_guard<std::mutex> guard(gMutex);
  auto it = gHeld.find(key);
  if (it != gHeld.end()) {
    Held& held = it->second;
    if (held.reserved) {
      why = "'" + path + "' is being replaced";
      return nullptr;
    }
    if (held.writers > 0) {
      if (!held.batch) {
        why = "a run is writing '" + path + "'";
        return nullptr;
      }
      ++held.writers;
      return std::unique_ptr<WriterClaim>(new WriterClaim(key));
    }
    if (held.fd < 0) {
      why = "'" + held.lockPath + "' cannot be made";
      return nullptr;
    }
    if (!SetLock(held.fd, F_WRLCK, 1, 1)) {
      const int error = errno;
      why = error == EAGAIN || error == EACCES
                ? "a run is writing '" + path + "'"
                : "'" + held.lockPath + "' cannot be locked: " + ErrnoText(error);
      return nullptr;
    }
  } else {
    Held held;
    held.lockPath = LockPathOf(path);
    const Lock lock = LockFileWith(held.lockPath, F_WRLCK, 1, 1);
    if (lock.fd < 0) {
      why = !lock.refused.empty() ? LockRefusedText(path, held.lockPath, lock.refused)
            : lock.busy           ? "a run is writing '" + path + "'"
                                  : "'" + held.lockPath + "' cannot be made: " + ErrnoText(lock.error);
      return nullptr;
    }
    held.fd = lock.fd;
    held.made = lock.made;
    it = gHeld.emplace(key, std::move(held)).first;
  }
  it->second.writers = 1;
  it->second.batch = scope == Scope::Batch;
  return std::unique_ptr<WriterClaim>(new WriterClaim(key));
}

WriterClaim::~WriterClaim() {
  std::lock_guard<std::mutex> guard(gMutex);
  auto it = gHeld.find(key_);
  if (it == gHeld.end()) return;
  Held& held = it->second;
  if (--held.writers <= 0) {
    held.writers = 0;
    held.batch = false;
    if (held.fd >= 0) SetLock(held.fd, F_UNLCK, 1, 1);
  }
  DropIfUnheld(it);
}

bool WriterClaim::IsClaimed(const std::string& path) {
  const std::string key = KeyOf(path);
  std::lock_guard<std::mutex> guard(gMutex);
  auto it = gHeld.find(key);
  if (it != gHeld.end() && it->second.writers > 0) return true;
  const int ownFd = it != gHeld.end() ? it->second.fd : -1;
  int fd = ownFd >= 0 ? ownFd : OpenLockFileToLook(LockPathOf(path));
  if (fd < 0) return false;
  const bool held = LockedAgainst(fd, F_RDLCK, 1);
  if (fd != ownFd) ::close(fd);
  return held;
}

}  // namespace kelvo::db
