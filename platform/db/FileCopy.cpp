// Copying a file's bytes into a new file (see FileCopy.h).
#include "platform/db/FileCopy.h"

#include "platform/db/Failure.h"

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

}  // namespace kelvo::db
