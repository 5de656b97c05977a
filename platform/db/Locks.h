// Internals of the replacement layer: the lock files that mark database files
// open, claimed or being replaced, and this process's register of the files
// it holds (see OpenMark.h for what the locks mean).
#pragma once

#include <sys/types.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kelvo::db::detail {

// One database file held by this process: the lock file and who holds it
// here. An entry exists while anybody of this process holds the file.
struct Held {
  int fd = -1;            // the lock file; -1 when it cannot be made (read-only folder)
  std::string lockPath;   // the lock file's name
  int opens = 0;          // OpenMarks
  int writers = 0;        // WriterClaims, nested ones included
  bool batch = false;     // the first writer claim is a batch's
  bool reserved = false;  // a FileReplacement holds the file
};

// The register; every access holds gMutex.
extern std::mutex gMutex;
extern std::map<std::string, Held> gHeld;  // keyed by the file's canonical path

// The name under which a file is held: its canonical path (a symbolic link
// and the file it points to are one file).
std::string KeyOf(const std::string& path);

// The lock file beside the file a key names.
std::string LockPathOfKey(const std::string& key);

// Sets (or with F_UNLCK clears) a lock of the open file fd on bytes
// [start, start + len) of it, without waiting.
bool SetLock(int fd, short type, off_t start, off_t len);

// True when another open file holds a lock that refuses `type` on the byte.
bool LockedAgainst(int fd, short type, off_t byte);

bool SameInode(int fd, const std::string& path);

// Opens the lock file and takes the lock on it. The lock file is removed by
// its last holder, so a lock taken on a file that was removed meanwhile is
// taken again on the file that now stands there. -1 when another holds a
// refusing lock (busy) or the lock file cannot be made (errno kept).
// `openFlags` are added to the flags of the open (O_NOFOLLOW).
int LockFileWith(const std::string& lockPath, short type, off_t start, off_t len, bool& busy,
                 int openFlags = 0);

// Ends this process's hold of a file when nobody here holds it any more:
// the lock file is removed when no other program holds it either.
void DropIfUnheld(std::map<std::string, Held>::iterator it);

// Who of this process holds the file apart from `ownOpens` open marks; empty
// when nobody.
std::string HolderHere(const Held& held, int ownOpens);

// "The file '<path>' is in use" and who holds it: `who` starts with ": " or
// is a phrase joined with a blank ("by another program").
std::string InUseText(const std::string& path, const std::string& who);

// Holds the file for a replacement: refused (ReplaceError, in use) when
// anybody else holds it. `shown` names the file in the message.
void Reserve(const std::string& key, const std::string& shown);
void Unreserve(const std::string& key);

// The replacement locks of files that no living program holds, taken by
// whoever puts leftovers back: while they are held nobody opens the files.
// Their lock files go when they are let go.
class Holds {
 public:
  Holds() = default;
  Holds(const Holds&) = delete;
  Holds& operator=(const Holds&) = delete;
  ~Holds() { Release(); }
  // Takes the lock of every file; false (and none held) when any is held
  // elsewhere or its lock file cannot be made. A lock file is never a
  // symbolic link: one that is would lead the lock, and its removal,
  // elsewhere, and is refused.
  bool Take(const std::vector<std::string>& paths);

 private:
  void Release();
  std::vector<std::pair<std::string, int>> held_;
};

}  // namespace kelvo::db::detail
