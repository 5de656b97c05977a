// A disk that fills up under the plain files this program writes (a report,
// a list, an export), and the count of the program's open descriptors, which
// a failed write must not leave higher. (Database files fail through the
// file layer of DbFailures.h instead.)
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstddef>
#include <filesystem>
#include <iterator>

namespace kelvo::test {

// While it lives, every write of this program that would make a file larger
// than `bytes` is refused as the system refuses a write to a full disk (the
// write fails, EFBIG, instead of the program being stopped); the limit and
// the signal's handling come back as they were at the end.
class DiskFullAfter {
 public:
  explicit DiskFullAfter(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~DiskFullAfter() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, handler_);
  }
  DiskFullAfter(const DiskFullAfter&) = delete;
  DiskFullAfter& operator=(const DiskFullAfter&) = delete;

 private:
  rlimit saved_{};
  void (*handler_)(int) = SIG_DFL;
};

// The descriptors this program has open.
inline std::ptrdiff_t OpenDescriptors() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                       std::filesystem::directory_iterator());
}

}  // namespace kelvo::test
