// Internals of the database layer: what stands at a name, looked at without
// following a link there: its kind, its owner, and whether it is a file with
// more than one name; and the words a message names them with.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace kelvo::db::detail {

// True when something stands at `path` (a link there counts, wherever it
// leads).
bool Exists(const std::string& path);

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

// True when the plain file that `st` (as lstat or fstat gave it) describes
// has more than one name: a second name of another file (a hard link),
// never a file this program made beside a database file.
bool HasOtherNames(const struct stat& st);

// The words of it, after the name: "has more than one name (it is a second
// name, a hard link, of another file)".
std::string OtherNamesText();

// Why what `st` (as lstat gave it) describes is no file this program made
// beside a database file (a replacement's work file, a lock file it
// removes), in the words after the name: "is a socket", "belongs to another
// user (nobody)", OtherNamesText(). Only a plain file of the user running
// the program with one name may be one: "" for it.
std::string NotOwnPlainFileText(const struct stat& st);

}  // namespace kelvo::db::detail
