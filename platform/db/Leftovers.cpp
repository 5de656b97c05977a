// The sweep of leftovers of killed programs: unfinished sets put back, and
// work files and lock files that no living program holds removed.
#include "platform/db/Leftovers.h"

#include "platform/db/FileKinds.h"
#include "platform/db/FileSteps.h"
#include "platform/db/Locks.h"
#include "platform/db/SetFile.h"
#include "platform/db/SideFiles.h"
#include "platform/db/WhatStands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace kelvo::db {

using namespace detail;

namespace {

// The target of a leftover named `name`: the name without `suffix`, when it
// ends with it and the rest is the name of a file of a Kelvo kind; else "".
std::string LeftoverTarget(const std::string& name, const std::string& suffix) {
  std::string target;
  return HasSuffix(name, suffix.c_str(), &target) && IsKelvoFileName(target) ? target : "";
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  return names;
}

}  // namespace

void SweepLeftovers(const std::string& folder) {
  const std::string base = folder + "/";
  // Sets first: an unfinished one is put back whole.
  for (const std::string& name : NamesIn(folder)) {
    const std::string target = LeftoverTarget(name, kSetFileSuffix);
    if (!target.empty()) SettleSet(base + name);
  }
  std::vector<std::string> locks;
  for (const std::string& name : NamesIn(folder)) {
    // The lock files of Kelvo's files and of their work files (opened while
    // a replacement fills them).
    if (!LeftoverTarget(name, kLockFileSuffix).empty() ||
        !LeftoverTarget(name, std::string(kWorkFileSuffix) + kLockFileSuffix).empty()) {
      locks.push_back(name);
      continue;
    }
    std::string target = LeftoverTarget(name, kWorkFileSuffix);
    if (target.empty()) target = LeftoverTarget(name, std::string(kWorkFileSuffix) + kJournalSuffix);
    if (!target.empty()) {
      // The work file of a replacement that no program is making any more:
      // its target is not held for a replacement, by its lock file here or
      // on itself (a replacement through a link to it has its lock file
      // beside the link). Only a plain file of the user with one name can
      // be one: anything else of that name (a link, a pipe, a folder, a
      // device, a socket, another user's file, a second name of another
      // file) is left as it stands, and named.
      const std::string path = base + target;
      if (LockLook(path, LockFilePathOf(path)).HeldExclusively(kOpenByte)) continue;
      std::string why;
      if (!RemoveIfLeftHere(base + name, &why))
        std::fprintf(stderr, "The work file '%s' is left alone: it %s.\n", (base + name).c_str(),
                     why.c_str());
      continue;
    }
    // A kept old file ("X.Xdb.old~") is settled only with its set: without
    // a set file it is a user's copy, or one of an older version, and stays.
  }
  for (const std::string& name : locks) {
    // A lock file nobody holds: nobody has the file open or claimed. Kelvo's
    // lock files are plain files; a link of that name is not followed, and
    // a pipe, a folder or a device of that name is not removed, nor a second
    // name of another file.
    const std::string lockPath = base + name;
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !HasOtherNames(st))
      LetGoLockFile(fd, lockPath, false);
    else if (fd >= 0)
      ::close(fd);
  }
}

}  // namespace kelvo::db
