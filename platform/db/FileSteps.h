// Internals of the replacement layer: the small steps on plain files its
// parts share (a file's identity, what stands at a name and whose it is,
// making a file new, removing one, writing one and its folder to the disk).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace kelvo::db::detail {

// A file's identity: its device and inode.
struct FileId {
  unsigned long long dev = 0, ino = 0;
  bool operator==(const FileId&) const = default;
};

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

// A file's identity as stat, lstat or fstat gave it.
FileId IdOfStat(const struct stat& st);

// True when something stands at `path` (a link there counts, wherever it
// leads).
bool Exists(const std::string& path);

// Removes what stands at `path` (a link itself, not what it leads to), if
// anything.
void RemoveIfThere(const std::string& path);

// What a file of the mode `mode` (as lstat or stat gives it) is, as a
// message says it after "is": "a symbolic link", "a folder", "a pipe
// (FIFO)", "a device", "a socket", "a file", else "a special file".
std::string KindOf(mode_t mode);

// What stands at `path`, as a message says it after the name: "is a
// symbolic link", "is a folder", "is a pipe (FIFO)", "is a file" (KindOf);
// "" when nothing stands there.
std::string WhatStandsAt(const std::string& path);

// The login name of the user `uid`; "" when the system knows none.
std::string LoginNameOf(uid_t uid);

// "another user (nobody)": the user `uid` as a message names the owner of a
// file it does not follow or play back; "another user (user id 1234)" when
// the system knows no login name.
std::string AnotherUserText(uid_t uid);

// The owner of what stands at `path` (a link itself, not what it leads to)
// when that is another user than the one running this program; none when it
// is this user's or nothing stands there.
std::optional<uid_t> ForeignOwnerOf(const std::string& path);

// Why the symbolic link that stands at `path`, if one does, is not followed,
// in the words that follow the name in a message: "is a symbolic link of
// another user (nobody) that leads to '<target>', so it is not followed; it
// was left alone". A link is followed only when it belongs to the user
// running this program or to the owner of the folder it stands in (the rule
// the kernel keeps in shared sticky folders when it is switched on): one
// that somebody else put at the name of a user's data file would have the
// program read and write whatever file it leads to. "" when no link stands
// there or it may be followed. Looked at once per file opened or claimed.
// `isLink` (when given) receives whether a symbolic link stands there.
std::string ForeignLinkText(const std::string& path, bool* isLink = nullptr);

// True when the plain file that `st` (as lstat or fstat gave it) describes
// has more than one name: a second name of another file (a hard link),
// never a file this program made beside a database file.
bool HasOtherNames(const struct stat& st);

// The words of it, after the name: "has more than one name (it is a second
// name, a hard link, of another file)".
std::string OtherNamesText();

// Makes a new, empty file at `path` with the permissions `mode` (less the
// process's mask) and opens it to read and write: never through a link, and
// never over anything that stands at that name already. The open file, or
// -1 with errno set (EEXIST: something stands there).
int MakeNewFile(const std::string& path, unsigned mode);

// Writes the data of the open file fd to the disk, so that a crash after a
// rename finds the whole new file and not an empty one; `name` names it in
// the failure. Throws ReplaceError.
void FlushFile(int fd, const std::string& name);

// Writes the folder's entries to the disk (a rename); a failure here only
// weakens the guarantee after a power cut, so it is not reported.
void FlushFolderOf(const std::string& path);

}  // namespace kelvo::db::detail
