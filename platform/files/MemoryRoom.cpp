// The address space of this process against its limit (see MemoryRoom.h).
#include "platform/files/MemoryRoom.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdio>
#include <utility>

namespace kelvo::files {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kShadowMemory = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
constexpr bool kShadowMemory = true;
#else
constexpr bool kShadowMemory = false;
#endif
#else
constexpr bool kShadowMemory = false;
#endif

std::function<MemoryRoom()>& Source() {
  static std::function<MemoryRoom()> source;
  return source;
}

MemoryRoom OwnRoom() {
  MemoryRoom room;
  if (kShadowMemory) return room;
  // The first number of /proc/self/statm is the pages the process has
  // mapped, reserved ones included: what the system holds against the limit.
  std::FILE* statm = std::fopen("/proc/self/statm", "re");
  if (!statm) return room;  // nothing known of the use: no limit told either
  long long pages = 0;
  const bool read = std::fscanf(statm, "%lld", &pages) == 1;
  std::fclose(statm);
  if (!read) return room;
  room.used = pages * ::sysconf(_SC_PAGESIZE);
  rlimit rl{};
  if (::getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY &&
      rl.rlim_cur <= static_cast<rlim_t>(LLONG_MAX))
    room.limit = static_cast<long long>(rl.rlim_cur);
  return room;
}

}  // namespace

long long MemoryRoom::Left() const { return limit < 0 ? LLONG_MAX : limit - used; }

long long ThreadStackSize() {
  pthread_attr_t attr;
  std::size_t size = 0;
  if (::pthread_getattr_default_np(&attr) == 0) {
    ::pthread_attr_getstacksize(&attr, &size);
    ::pthread_attr_destroy(&attr);
  }
  // The system's own default where none can be read.
  return size > 0 ? static_cast<long long>(size) : 8LL * 1024 * 1024;
}

MemoryRoom AddressSpaceRoom() { return Source() ? Source()() : OwnRoom(); }

void SetMemoryRoomSource(std::function<MemoryRoom()> source) { Source() = std::move(source); }

}  // namespace kelvo::files
