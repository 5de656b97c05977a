// Internals of the database layer: a file's identity (its device and inode),
// by which two names of one file are one file and a file opened is told
// from the file checked before.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

namespace kelvo::db::detail {

// A file's identity: its device and inode.
struct FileId {
  unsigned long long dev = 0, ino = 0;
  bool operator==(const FileId&) const = default;
};

// A file's identity as stat, lstat or fstat gave it.
FileId IdOfStat(const struct stat& st);

// The identity of the file at `path` (links followed); none when nothing
// stands there.
std::optional<FileId> IdOf(const std::string& path);

// The identity of the open file fd; none when it cannot be read.
std::optional<FileId> IdOfFd(int fd);

// True when the open file fd is the file named `path` itself (a link of
// that name is not followed).
bool SameInode(int fd, const std::string& path);

// The same for an open file whose fstat gave `held`.
bool SameInode(const struct stat& held, const std::string& path);

}  // namespace kelvo::db::detail
