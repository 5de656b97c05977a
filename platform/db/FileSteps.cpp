// The small steps on plain files of the replacement layer (see FileSteps.h).
#include "platform/db/FileSteps.h"

#include "platform/db/FileWords.h"
#include "platform/db/ReplaceError.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace kelvo::db::detail {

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
  return ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

void RemoveIfThere(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

std::string KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe (FIFO)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISREG(mode)) return "a file";
  return "a special file";
}

std::string WhatStandsAt(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "";
  return "is " + KindOf(st.st_mode);
}

std::string LoginNameOf(uid_t uid) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_name)
    return found->pw_name;
  return "";
}

std::string AnotherUserText(uid_t uid) {
  const std::string name = LoginNameOf(uid);
  return "another user (" + (name.empty() ? "user id " + std::to_string(uid) : name) + ")";
}

std::optional<uid_t> ForeignOwnerOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || st.st_uid == ::geteuid()) return std::nullopt;
  return st.st_uid;
}

std::string ForeignLinkText(const std::string& path, bool* isLink) {
  struct stat link {};
  const bool linked = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  if (isLink) *isLink = linked;
  if (!linked) return "";
  if (link.st_uid == ::geteuid()) return "";
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  struct stat owner {};
  if (::stat(folder.c_str(), &owner) == 0 && owner.st_uid == link.st_uid) return "";
  std::error_code ec;
  const fs::path target = fs::read_symlink(path, ec);
  return "is a symbolic link of " + AnotherUserText(link.st_uid) +
         (ec ? "" : " that leads to '" + target.string() + "'") +
         ", so it is not followed; it was left alone";
}

bool HasOtherNames(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink > 1; }

std::string OtherNamesText() {
  return "has more than one name (it is a second name, a hard link, of another file)";
}

int MakeNewFile(const std::string& path, unsigned mode) {
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                static_cast<mode_t>(mode));
}

void FlushFile(int fd, const std::string& name) {
  if (::fsync(fd) != 0)
    throw ReplaceError("'" + name + "' cannot be written to disk: " + SystemErrorText(errno));
}

void FlushFolderOf(const std::string& path) {
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace kelvo::db::detail
