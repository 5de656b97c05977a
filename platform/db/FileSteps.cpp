// The small steps on plain files of the database layer (see FileSteps.h).
#include "platform/db/FileSteps.h"

#include "platform/db/FileWords.h"
#include "platform/db/PathLinks.h"
#include "platform/db/ReplaceError.h"
#include "platform/db/WhatStands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace kelvo::db::detail {

void RemoveIfThere(const std::string& path) {
  std::error_code ec;
  // The error_code overload puts a failure in ec instead of throwing, and ec is then dropped, so a
  // caller learns nothing from the return. A folder that still holds entries stays.
  fs::remove(path, ec);
}

bool RemoveIfLeftHere(const std::string& path, std::string* why) {
  struct stat st {};
  // lstat looks at a link itself, so a link is judged as a link and not as the file it leads to.
  if (::lstat(path.c_str(), &st) != 0) return true;
  std::string words = NotOwnPlainFileText(st);
  // A file that vanished between the lstat and the unlink counts as removed: the name is free
  // either way.
  if (words.empty()) return ::unlink(path.c_str()) == 0 || errno == ENOENT;
  if (why) *why = std::move(words);
  return false;
}

std::string LeftAsItStandsText(const std::string& why) {
  return why + (why.rfind("is ", 0) == 0 ? " that this program did not make," : ",") +
         " and it is left as it stands (move or remove it).";
}

int MakeNewFile(const std::string& path, unsigned mode) {
  // O_EXCL with O_CREAT makes the check and the creation one step, so nothing can slip in at the
  // name between them.
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                static_cast<mode_t>(mode));
}

void FlushFile(int fd, const std::string& name) {
  if (::fsync(fd) != 0)
    throw ReplaceError("'" + name + "' cannot be written to disk: " + SystemErrorText(errno));
}

void FlushFolderOf(const std::string& path) {
  const int fd = ::open(FolderOfPath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace kelvo::db::detail
