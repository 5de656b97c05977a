// A file's identity: its device and inode. Two names of one file (a symbolic
// link, a second hard link, a second path to its folder) give one identity;
// a file put at a name in place of another gives another. Every comparison
// of files by what they are rather than by their names is made with these:
// the database layer's (two names of one file are one file for every claim,
// a file opened is told from the file checked), and the foundation's (the
// program's own files by whatever name reaches them, a work file still at
// its name, two paths of one file).
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

namespace kelvo::files {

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

// Where the file `id`, which this process holds open, stands now: the path
// the system keeps for an open file, which follows it when it or a folder of
// its path is renamed. None when the process holds no descriptor of it, or
// when no folder holds it any longer (it was removed, or another file was
// renamed over it).
std::optional<std::string> PathOfOpenFile(const FileId& id);

// True when the open file fd is the file named `path` itself (a link of
// that name is not followed).
bool SameInode(int fd, const std::string& path);

// The same for an open file whose fstat gave `held`.
bool SameInode(const struct stat& held, const std::string& path);

}  // namespace kelvo::files
