// The open mark of a database file: the sweep of the folder's leftovers
// once per process, and the shared lock that tells every other program the
// file is open (see OpenMark.h; the locks themselves are in Locks.cpp).
#include "platform/db/OpenMark.h"

#include "platform/db/BusyTimeout.h"
#include "platform/db/Leftovers.h"
#include "platform/db/Locks.h"
#include "platform/db/PathLinks.h"
#include "platform/db/SetFile.h"

#include <fcntl.h>

#include <pthread.h>

#include <chrono>
#include <set>
#include <thread>

namespace kelvo::db {

using namespace detail;

namespace {

std::set<std::string> gSweptFolders;  // folders whose leftovers were removed

// A forked child sweeps for itself.
const int gAtFork = [] {
  return ::pthread_atfork(nullptr, nullptr, [] { gSweptFolders.clear(); });
}();

void SweepFolderOnce(const std::string& key) {
  if (key.find('/') == std::string::npos) return;  // no file of a folder
  const std::string folder = FolderOfPath(key);
  if (!gSweptFolders.insert(folder).second) return;
  SweepLeftovers(folder);
}

// Takes the shared mark of the file named `path` for a new entry of the
// register, on its lock file `lockPath` and on the file the walk `walked`
// of the path resolved (as ClaimWalkedWith claims it). A replacement holds
// the file only for as long as it takes: it is waited for a little, as
// SQLite waits for a writer. A link put at the name since the walk, or a
// name that changes at every look, is refused naming the change.
Held MarkOpen(const std::string& path, const std::string& lockPath, const WalkedPath& walked) {
  Held held;
  held.lockPath = lockPath;
  const auto until = std::chrono::steady_clock::now() + BusyTimeout();
  while (true) {
    const Lock lock = LockFileWith(held.lockPath, F_RDLCK, kOpenByte);
    if (!lock.refused.empty())
      throw LockRefused(path, held.lockPath, lock.refused);
    FileClaim claim;
    if (!lock.busy) claim = ClaimWalkedWith(walked, F_RDLCK, kOpenByte);
    if (claim.changed) {
      LetGoLockFile(lock.fd, held.lockPath, lock.made);
      throw NameChanged(path, "used");
    }
    // Without a lock file (a folder nobody may write) the file is marked
    // on itself alone.
    if (!lock.busy && !claim.busy) {
      held.fd = lock.fd;
      held.made = lock.made;
      held.fileFd = claim.fd;
      held.id = claim.id;
      return held;
    }
    LetGoLockFile(lock.fd, held.lockPath, lock.made);
    if (std::chrono::steady_clock::now() > until)
      throw ReplaceError(InUseText(path, {HeldBy::ReplacementElsewhere}), true);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

OpenMark::OpenMark(const std::string& path) : OpenMark(path, WalkPath(path)) {}

OpenMark::OpenMark(const std::string& path, const WalkedPath& walked) {
  if (NamesNoFile(path)) return;
  // A symbolic link on its path that is not followed (another user's at its
  // name, or at a folder of it in a folder others may write): neither the
  // folder it leads to is swept, nor a file there marked.
  if (!walked.refusal.empty())
    throw ReplaceError("'" + path + "' cannot be used: it " + walked.refusal + ".")
        .WithReason("it " + walked.refusal + ".");
  const HeldNames names = HeldNamesOf(walked);
  const std::string& key = names.key;
  std::lock_guard<std::mutex> guard(gMutex);
  SweepFolderOnce(key);
  auto it = FindHeld(key, walked.Id());
  heldBefore_ = it != gHeld.end();
  if (it == gHeld.end()) {
    // The folder was swept once, but another program may have been killed
    // in the middle of replacing a set of files since. Opened as it stands,
    // a file of that set would be written in place, and the set put back
    // over it later: it is settled first.
    SettleLeftoversOf(key);
    it = gHeld.emplace(key, MarkOpen(path, names.lockPath, walked)).first;
  }
  key_ = it->first;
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

long MarkedFilesIn(const std::string& folder) {
  std::lock_guard<std::mutex> guard(gMutex);
  long marked = 0;
  for (const auto& [key, held] : gHeld) {
    const bool in = key.size() > folder.size() + 1 && key.starts_with(folder) &&
                    key[folder.size()] == '/' && key.find('/', folder.size() + 1) == std::string::npos;
    if (in && held.fd >= 0 && held.fileFd >= 0) ++marked;
  }
  return marked;
}

}  // namespace kelvo::db
