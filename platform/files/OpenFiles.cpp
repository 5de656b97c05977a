// The descriptors of this process against its limit (see OpenFiles.h).
#include "platform/files/OpenFiles.h"

#include <dirent.h>
#include <sys/resource.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace kelvo::files {

long FileRoom::Left() const { return limit < 0 ? LONG_MAX : limit - open; }

FileRoom OpenFileRoom() {
  FileRoom room;
  rlimit rl{};
  if (::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY &&
      rl.rlim_cur <= static_cast<rlim_t>(LONG_MAX))
    room.limit = static_cast<long>(rl.rlim_cur);
  // Every descriptor the process holds is an entry of /proc/self/fd (the
  // folder's own descriptor, while it is read, is not counted).
  DIR* fds = ::opendir("/proc/self/fd");
  if (!fds) {
    // Refused for want of a descriptor: the process is at its limit (or the
    // system at its own), so it has no room at all. Otherwise nothing is
    // known of what is open, and no limit is told either.
    if ((errno == EMFILE || errno == ENFILE) && room.limit >= 0)
      room.open = room.limit;
    else
      room.limit = -1;
    return room;
  }
  const int own = ::dirfd(fds);
  while (const dirent* entry = ::readdir(fds)) {
    if (entry->d_name[0] == '.') continue;
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (*end == '\0' && fd != own) ++room.open;
  }
  ::closedir(fds);
  return room;
}

}  // namespace kelvo::files
