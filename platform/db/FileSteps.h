// Internals of the database layer: the small steps on plain files its parts
// share: making a file new, removing one, writing one and its folder to the
// disk.
#pragma once

#include <string>

namespace kelvo::db::detail {

// Removes what stands at `path` (a link itself, not what it leads to), if
// anything.
void RemoveIfThere(const std::string& path);

// Removes what stands at `path` when it is a file this program may have made
// there (a plain file of the user with one name: a work file, or its
// journal, that a killed replacement left); true when nothing stands there
// now. Anything else is left as it stands, and `why` (when given) receives
// what it is, in the words after its name (NotOwnPlainFileText).
bool RemoveIfLeftHere(const std::string& path, std::string* why = nullptr);

// The words of a leftover that RemoveIfLeftHere left as it stands (`why`),
// after its name: "is a socket that this program did not make, and it is
// left as it stands (move or remove it).", "belongs to another user
// (nobody), and it is left as it stands (move or remove it).".
std::string LeftAsItStandsText(const std::string& why);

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
