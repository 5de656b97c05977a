// A lower limit of open files for the test process, as `ulimit -n` sets a
// desktop program's: what the program does when it has few descriptors
// left, or none; and the files of a folder the process holds open.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/OpenFiles.h"

namespace kelvo::test {

// While it lives, the process may open `room` files more than it has open
// when it is made, and no more; the limit comes back as it was at the end.
// The numbers free below the highest descriptor open are taken first (by
// /dev/null), as the system gives the lowest free number to the next open:
// the room is then the numbers above them, so that with no room not one
// descriptor is left, and even a read of /proc/self/fd is refused.
class FileLimit {
 public:
  explicit FileLimit(long room) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    int highest = -1;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd"))
      highest = std::max(highest, std::stoi(fd.path().filename().string()));
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
      if (fd > highest) {
        ::close(fd);
        break;
      }
      gaps_.push_back(fd);
    }
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(files::OpenFileRoom().open + room);
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  }
  ~FileLimit() {
    ::setrlimit(RLIMIT_NOFILE, &saved_);
    for (int fd : gaps_) ::close(fd);
  }
  FileLimit(const FileLimit&) = delete;
  FileLimit& operator=(const FileLimit&) = delete;

 private:
  rlimit saved_{};
  std::vector<int> gaps_;  // the descriptors that fill the free numbers below the highest
};

// The files of a folder the process holds open, as the system sees them.
inline std::vector<std::string> OpenFilesIn(const std::string& folder) {
  // The system names the files by their real paths.
  const std::string root = std::filesystem::weakly_canonical(folder).string();
  std::vector<std::string> open;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink(fd.path(), ec);
    if (!ec && target.string().rfind(root + "/", 0) == 0) open.push_back(target.string());
  }
  std::sort(open.begin(), open.end());
  return open;
}

}  // namespace kelvo::test
