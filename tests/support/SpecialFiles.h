// Things other than plain files, made at a name for the tests of what the
// program leaves where it finds them: a socket, and a device (root only).
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace kelvo::test {

// Makes a local socket at `path` (it stays when its descriptor is closed);
// false when it cannot be made.
inline bool MakeSocketAt(const std::string& path) {
  sockaddr_un address {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool made = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return made;
}

// Makes a character device at `path` (the numbers of /dev/null); false when
// it cannot be made (it needs root).
inline bool MakeDeviceAt(const std::string& path) {
  return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

}  // namespace kelvo::test
