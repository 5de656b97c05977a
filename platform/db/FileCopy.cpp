// Copying a file's bytes into a new file (see FileCopy.h).
#include "platform/db/FileCopy.h"

#include "platform/db/Failure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kelvo::db {

namespace {

// A file descriptor closed when it goes out of scope.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string CopyFileBytes(const std::string& source, const std::string& to,
                          const std::string& toName) {
  const auto readFailure = [&](int error) {
    return "'" + source + "' cannot be read: " + SystemErrorText(error);
  };
  const auto writeFailure = [&](int error) {
    return "'" + toName + "' cannot be written: " + SystemErrorText(error);
  };
  Fd in;
  in.fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in.fd < 0) return readFailure(errno);
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) return readFailure(errno);
  Fd out;
  out.fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777);
  if (out.fd < 0) return writeFailure(errno);
  if (::fchmod(out.fd, st.st_mode & 0777) != 0 && errno != EPERM) return writeFailure(errno);
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(in.fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return readFailure(errno);
    }
    if (got == 0) break;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out.fd, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      // A write that takes nothing in has no room left.
      if (put <= 0) return writeFailure(put == 0 ? ENOSPC : errno);
      done += put;
    }
  }
  const int fd = out.fd;
  out.fd = -1;
  if (::close(fd) != 0) return writeFailure(errno);
  return "";
}

}  // namespace kelvo::db
