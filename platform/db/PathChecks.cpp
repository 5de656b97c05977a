// What stands at a path (see PathChecks.h).
#include "platform/db/PathChecks.h"

#include "platform/db/FileSteps.h"
#include "platform/db/WhatStands.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kelvo::db {

std::string NotARegularFileReason(const std::string& path) {
  struct stat st {};
  // Any failure of stat counts as nothing standing there, so a dangling link or an unsearchable
  // folder gives "" too.
  if (::stat(path.c_str(), &st) != 0) return "";
  if (S_ISREG(st.st_mode)) return "";
  return "'" + path + "' is " + detail::KindOf(st.st_mode) + ", not a file.";
}

std::string ReadOnlyReason(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "";
  // Mode 0444 stops at the bit test, since access would let root through; another user's 0644 file
  // passes that test, and access refuses it to an ordinary user.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)
    return "The file '" + path + "' is read-only.";
  return "";
}

}  // namespace kelvo::db
