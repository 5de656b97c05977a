// A lower limit of open files for the test process, as `ulimit -n` sets a
// desktop program's: what the program does when it has few descriptors
// left, or none; and the files of a folder the process holds open.
#pragma once

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/OpenFiles.h"

namespace kelvo::test {

// While it lives, the process may open `room` files more than it has open
// when it is made, and no more; the limit comes back as it was at the end.
class FileLimit {
 public:
  explicit FileLimit(long room) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(files::OpenFileRoom().open + room);
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  }
  ~FileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  FileLimit(const FileLimit&) = delete;
  FileLimit& operator=(const FileLimit&) = delete;

 private:
  rlimit saved_{};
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
