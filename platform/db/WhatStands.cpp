// What stands at a name and whose it is (see WhatStands.h).
#include "platform/db/WhatStands.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace kelvo::db::detail {

// Uses lstat, so a link whose target is gone still counts as standing there.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A link is recognized only in a mode from lstat; stat follows it and gives the mode of its
// target.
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
  // The name found points into this buffer, so it is returned as a string copy before the buffer
  // goes.
  std::vector<char> buffer(16384);
  // An unknown user is no error to getpwuid_r: it returns 0 and leaves found null.
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_name)
    return found->pw_name;
  return "";
}

std::string AnotherUserText(uid_t uid) {
  const std::string name = LoginNameOf(uid);
  return "another user (" + (name.empty() ? "user id " + std::to_string(uid) : name) + ")";
}

// Compares with the effective user, the one whose rights the program acts with.
std::optional<uid_t> ForeignOwnerOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || st.st_uid == ::geteuid()) return std::nullopt;
  return st.st_uid;
}

// Folders are left out because their link count is commonly above 1 without any hard link.
bool HasOtherNames(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink > 1; }

std::string OtherNamesText() {
  return "has more than one name (it is a second name, a hard link, of another file)";
}

// The first reason that applies is the one given: another user's file with two names is reported
// by its owner, not its names.
std::string NotOwnPlainFileText(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return "is " + KindOf(st.st_mode);
  if (st.st_uid != ::geteuid()) return "belongs to " + AnotherUserText(st.st_uid);
  if (HasOtherNames(st)) return OtherNamesText();
  return "";
}

}  // namespace kelvo::db::detail
