// A file's identity (see FileIdentity.h).
#include "platform/files/FileIdentity.h"

#include <sys/stat.h>

namespace kelvo::files {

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

bool SameInode(int fd, const std::string& path) {
  struct stat held {};
  return ::fstat(fd, &held) == 0 && SameInode(held, path);
}

bool SameInode(const struct stat& held, const std::string& path) {
  struct stat named {};
  return ::lstat(path.c_str(), &named) == 0 && IdOfStat(held) == IdOfStat(named);
}

}  // namespace kelvo::files
