// The writer claim on a database file: an exclusive lock on the second byte
// of its lock file and on the second claim byte of the file itself, held by
// a run (or a batch) for as long as it writes the file.
#include "platform/db/WriterClaim.h"

#include "platform/db/EngineOpen.h"
#include "platform/db/FileWords.h"
#include "platform/db/Locks.h"
#include "platform/db/PathLinks.h"

#include <fcntl.h>

#include <cerrno>
#include <mutex>
#include <optional>

namespace kelvo::db {

using namespace detail;

namespace {

// The refusal of a writer claim on the file `path` by the run `run` that
// writes it (of this program or of another).
WriterClaim::Refusal ByARun(const std::string& path, const Holder& run) {
  return {ClaimRefusalText(path, run), true, run.whose};
}

// Why a writer claim on the file `path` (the file its walk `walked` found)
// is refused by a lock another holds on its claim byte (on the lock file
// `lockPath` or on the file; `lockFd` and `fileFd` are this process's own
// descriptors of them, or -1), told by who holds it (LockLook::WhoHolds):
// another run writing it (a refusal by another run) or another program
// replacing it, named by the processes that hold the file and the owner of
// its lock file where the system tells them; or another program that holds
// the file open, named by its process and owner where the system's list of
// locks gives them.
WriterClaim::Refusal ClaimRefused(const std::string& path, const WalkedPath& walked,
                                  const std::string& lockPath, int lockFd, int fileFd) {
  const LockLook::Claimant claimant = LockLook(walked, lockPath, lockFd, fileFd).WhoHolds();
  switch (claimant.holding) {
    case LockLook::Holding::Replacement:
      return {ClaimRefusalText(
          path, {HeldBy::ReplacementElsewhere, WhoseElsewhere(walked.Id(), lockPath)})};
    case LockLook::Holding::OpenElsewhere:
      return {ClaimRefusalText(path, {HeldBy::OpenElsewhere, ProcessText(claimant.pid)})};
    case LockLook::Holding::Run:
    case LockLook::Holding::Nobody:
      // No holder left by the look (it let go since): told as a run.
      break;
  }
  return ByARun(path, {HeldBy::RunElsewhere, WhoseElsewhere(walked.Id(), lockPath)});
}

// Why the lock file at `lockPath` cannot be opened or made (`error`): its
// owner when it is another user's, else the system's reason.
std::string LockFileFailureText(const std::string& lockPath, int error) {
  const std::string foreign = ForeignLockFileText(lockPath);
  if (!foreign.empty()) return foreign + ", and this user may not write it";
  return "'" + lockPath + "' cannot be made: " + SystemErrorText(error);
}

// The refusal of a writer claim on the file `path` whose name another file
// or a link took since its walk.
std::string ChangedClaimText(const std::string& path) {
  return "'" + path + "' " + ChangedText();
}

// Claims the file `path` (the file its walk `walked` found) for a writer
// where this process holds it already (open, by this name or another);
// false with `refusal` set when it cannot.
bool ClaimHeld(Held& held, const std::string& path, const WalkedPath& walked,
               WriterClaim::Refusal& refusal) {
  if (held.fd < 0) {
    refusal = {"'" + held.lockPath + "' cannot be made"};
    return false;
  }
  if (!SetLock(held.fd, F_WRLCK, kWriterByte)) {
    const int error = errno;
    if (error == EAGAIN || error == EACCES)
      refusal = ClaimRefused(path, walked, held.lockPath, held.fd, held.fileFd);
    else if (error == EBADF)
      refusal = {LockFileFailureText(held.lockPath, EACCES)};
    else
      refusal = {"'" + held.lockPath + "' cannot be locked: " + SystemErrorText(error)};
    return false;
  }
  // A file made since it was opened is claimed on itself from now on.
  if (held.fileFd < 0) {
    const FileClaim claim = ClaimWalkedWith(walked, F_RDLCK, kOpenByte);
    if (claim.changed) {
      SetLock(held.fd, F_UNLCK, kWriterByte);
      refusal = {ChangedClaimText(path)};
      return false;
    }
    held.fileFd = claim.fd;
    held.id = claim.id;
  }
  if (!SetFileClaim(held.fileFd, F_WRLCK, kWriterByte)) {
    SetLock(held.fd, F_UNLCK, kWriterByte);
    refusal = ClaimRefused(path, walked, held.lockPath, held.fd, held.fileFd);
    return false;
  }
  return true;
}

// Claims the file `path` (the file its walk `walked` found) for a writer
// where this process does not hold it yet, on its lock file `lockPath` and
// on the file itself.
bool ClaimNew(Held& held, const std::string& path, const WalkedPath& walked,
              const std::string& lockPath, WriterClaim::Refusal& refusal) {
  held.lockPath = lockPath;
  const Lock lock = LockFileWith(held.lockPath, F_WRLCK, kWriterByte);
  if (lock.fd < 0) {
    if (!lock.refused.empty())
      refusal = {LockRefusedReason(held.lockPath, lock.refused)};
    else if (lock.busy)
      refusal = ClaimRefused(path, walked, held.lockPath, -1, -1);
    else
      refusal = {LockFileFailureText(held.lockPath, lock.error)};
    return false;
  }
  const FileClaim claim = ClaimWalkedWith(walked, F_WRLCK, kWriterByte);
  if (claim.busy || claim.changed) {
    if (claim.changed)
      refusal = {ChangedClaimText(path)};
    else
      refusal = ClaimRefused(path, walked, held.lockPath, lock.fd, -1);
    LetGoLockFile(lock.fd, held.lockPath, lock.made);
    return false;
  }
  held.fd = lock.fd;
  held.made = lock.made;
  held.fileFd = claim.fd;
  held.id = claim.id;
  return true;
}

}  // namespace

std::string WriterClaimPathOf(const std::string& path) { return LockPathOf(path); }

std::string HeldByAnotherProgramText(const std::string& path) {
  return HeldElsewhereText(path, WalkPath(path).Id());
}

std::string LockFileOwnerText(const std::string& path) {
  return ForeignLockFileText(LockPathOf(path));
}

std::unique_ptr<WriterClaim> WriterClaim::TryClaim(const std::string& path, std::string& why,
                                                   Scope scope) {
  Refusal refusal;
  std::unique_ptr<WriterClaim> claim = TryClaim(path, refusal, scope);
  why = refusal.why;
  return claim;
}

std::unique_ptr<WriterClaim> WriterClaim::TryClaim(const std::string& path, Refusal& refusal,
                                                   Scope scope) {
  refusal = {};
  // A symbolic link on its path that is not followed (another user's at its
  // name, or at a folder of it in a folder others may write).
  const WalkedPath walked = WalkPath(path);
  if (!walked.refusal.empty()) {
    refusal.why = "'" + path + "' " + walked.refusal;
    return nullptr;
  }
  const HeldNames names = HeldNamesOf(walked);
  const std::string& key = names.key;
  std::lock_guard<std::mutex> guard(gMutex);
  auto it = FindHeld(key, walked.Id());
  if (it != gHeld.end()) {
    Held& held = it->second;
    if (held.reserved) {
      refusal.why = ClaimRefusalText(path, {HeldBy::ReplacementHere});
      return nullptr;
    }
    if (held.writers > 0) {
      if (!held.batch) {
        refusal = ByARun(path, {HeldBy::RunHere, ForeignLockFileText(held.lockPath)});
        return nullptr;
      }
      ++held.writers;
      return std::unique_ptr<WriterClaim>(new WriterClaim(it->first));
    }
    if (!ClaimHeld(held, path, walked, refusal)) return nullptr;
  } else {
    Held held;
    if (!ClaimNew(held, path, walked, names.lockPath, refusal)) return nullptr;
    it = gHeld.emplace(key, std::move(held)).first;
  }
  it->second.writers = 1;
  it->second.batch = scope == Scope::Batch;
  return std::unique_ptr<WriterClaim>(new WriterClaim(it->first));
}

WriterClaim::~WriterClaim() {
  std::lock_guard<std::mutex> guard(gMutex);
  auto it = gHeld.find(key_);
  if (it == gHeld.end()) return;
  Held& held = it->second;
  if (--held.writers <= 0) {
    held.writers = 0;
    held.batch = false;
    if (held.fd >= 0) SetLock(held.fd, F_UNLCK, kWriterByte);
    SetFileClaim(held.fileFd, F_UNLCK, kWriterByte);
  }
  DropIfUnheld(it);
}

bool WriterClaim::IsClaimed(const std::string& path) {
  const std::string key = KeyOf(path);
  const std::string lockPath = LockPathOf(path);
  std::lock_guard<std::mutex> guard(gMutex);
  auto it = FindHeld(key, files::IdOf(path));
  if (it != gHeld.end() && it->second.writers > 0) return true;
  const Held* own = it != gHeld.end() ? &it->second : nullptr;
  return LockLook(path, lockPath, own && own->lockPath == lockPath ? own->fd : -1,
                  own ? own->fileFd : -1)
      .HeldExclusively(kWriterByte);
}

}  // namespace kelvo::db
