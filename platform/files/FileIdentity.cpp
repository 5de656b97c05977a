// A file's identity (see FileIdentity.h).
#include "platform/files/FileIdentity.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace kelvo::files {

// Reduces stat results to device and inode pairs, so that paths and descriptors compare by the
// file they reach. IdOf follows links, SameInode does not, and PathOfOpenFile goes from a pair
// back to a path.
FileId IdOfStat(const struct stat& st) {
  return FileId{static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino)};
}

std::optional<FileId> IdOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return IdOfStat(st);
}

std::optional<FileId> IdOfFd(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
  return IdOfStat(st);
}

std::optional<std::string> PathOfOpenFile(const FileId& id) {
  // Every descriptor the process holds is an entry of /proc/self/fd, a link
  // whose text is the path of the file it is open on.
  DIR* fds = ::opendir("/proc/self/fd");
  if (!fds) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(fds)) {
    if (entry->d_name[0] == '.') continue;
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    struct stat st {};
    if (*end != '\0' || fd == ::dirfd(fds) || ::fstat(static_cast<int>(fd), &st) != 0 ||
        IdOfStat(st) != id)
      continue;
    // The link text of a removed file ends in " (deleted)" and is no usable path. The count
    // belongs to the inode, so another descriptor of it would fare no better.
    if (st.st_nlink == 0) break;  // in no folder any longer
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    std::string path(PATH_MAX, '\0');
    const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
    // readlink cuts a long path without an error, so a result that fills the buffer counts as cut.
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) continue;
    path.resize(static_cast<std::size_t>(n));
    found = path;
    break;
  }
  ::closedir(fds);
  return found;
}

bool SameInode(int fd, const std::string& path) {
  struct stat held {};
  return ::fstat(fd, &held) == 0 && SameInode(held, path);
}

bool SameInode(const struct stat& held, const std::string& path) {
  struct stat named {};
  // With lstat a symbolic link at the name gives its own inode, which differs from that of the
  // file it leads to.
  return ::lstat(path.c_str(), &named) == 0 && IdOfStat(held) == IdOfStat(named);
}

}  // namespace kelvo::files
