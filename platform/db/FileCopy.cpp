// Reading the start of a file, and copying a file's bytes into a new file
// (see FileCopy.h).
#include "platform/db/FileCopy.h"

#include "platform/db/FileWords.h"
#include "platform/db/Locks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kelvo::db {

std::string CopyFileBytes(int from, const std::string& source, int to, const std::string& toName) {
  const auto readFailure = [&](int error) {
    return "'" + source + "' cannot be read: " + SystemErrorText(error);
  };
  const auto writeFailure = [&](int error) {
    return "'" + toName + "' cannot be written: " + SystemErrorText(error);
  };
  struct stat st {};
  if (::fstat(from, &st) != 0) return readFailure(errno);
  if (::fchmod(to, st.st_mode & 0777) != 0 && errno != EPERM) return writeFailure(errno);
  char buffer[1 << 16];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(from, buffer, sizeof buffer, at);
    if (got < 0) {
      if (errno == EINTR) continue;
      return readFailure(errno);
    }
    if (got == 0) break;
    at += got;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      // A write that takes nothing in has no room left.
      if (put <= 0) return writeFailure(put == 0 ? ENOSPC : errno);
      done += put;
    }
  }
  return "";
}

std::string ReadFileStart(const std::string& path, std::size_t count) {
  // Not waiting on a pipe: what is no regular file has no start to read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    bytes.resize(count);
    std::size_t got = 0;
    while (got < count) {
      const ssize_t n = ::pread(fd, bytes.data() + got, count - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
  }
  detail::CloseFile(fd);
  return bytes;
}

}  // namespace kelvo::db
