// Internals of the replacement layer: the locks that mark database files
// open, claimed or being replaced, and this process's register of the files
// it holds (see OpenMark.h for what the locks mean).
//
// Every mark is carried twice, by open-file-description locks: on the lock
// file beside the name the file is given by (it stands before the file does
// and outlives a replacement of the file, and tells who holds it), and on
// the database file itself, on bytes the engine never locks, so that one
// file reached by two names (a link, a second path to its folder, a second
// hard link) is one file for every claim. A lock of either kind refuses a
// mark the other would refuse.
#pragma once

#include "platform/files/FileIdentity.h"
#include "platform/db/HolderWords.h"
#include "platform/db/PathLinks.h"
#include "platform/db/ReplaceError.h"

#include <sys/types.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kelvo::db::detail {

// A range of bytes a mark locks, [start, start + len): the same range on the
// lock file and, far past the bytes the engine locks, on the database file
// itself (SetFileClaim puts it there).
struct MarkBytes {
  off_t start;
  off_t len;
};

// The open byte: every open connection and every run holds it shared for as
// long as it has the file open. Held exclusively, it says the file is being
// replaced (a replacement takes it with the writer byte).
inline constexpr MarkBytes kOpenByte{0, 1};

// The writer byte: a run writing its results holds it exclusively for as
// long as it writes; held exclusively, it says a run is writing the file. A
// writer holds the open byte shared beside it.
inline constexpr MarkBytes kWriterByte{1, 1};

// Both bytes: a replacement holds them exclusively, which refuses every open
// mark and writer claim while it lasts; the last holder of a lock file takes
// them the same way before it removes the file, so that nobody else holds it.
inline constexpr MarkBytes kBothBytes{0, 2};

// Where the mark bytes lie on the database file itself: far past the bytes
// the engine locks there (a claim on those would refuse the engine's own
// locks, even in this process).
inline constexpr off_t kFileClaimAt = 0x50000000;

// The mark bytes `bytes` as they lie on the database file itself: the
// writer byte of a run, for one, at 0x50000001.
constexpr MarkBytes OnFile(MarkBytes bytes) { return {kFileClaimAt + bytes.start, bytes.len}; }

// One database file held by this process: its lock file, the file itself,
// and who holds it here. An entry exists while anybody of this process
// holds the file.
struct Held {
  int fd = -1;            // the lock file; -1 when it cannot be made (read-only folder)
  std::string lockPath;   // the lock file's name
  bool made = false;      // this process made the lock file, and removes it
  int fileFd = -1;        // the file itself; -1 when nothing stood there
  files::FileId id;       // the file fileFd has open
  int opens = 0;          // OpenMarks
  int writers = 0;        // WriterClaims, nested ones included
  bool batch = false;     // the first writer claim is a batch's
  bool reserved = false;  // a FileReplacement holds the file
};

// The register; every access holds gMutex.
extern std::mutex gMutex;
extern std::map<std::string, Held> gHeld;  // keyed by the file's canonical path

// True for a name of no file (an empty path, ":memory:"): it has no key.
inline bool NamesNoFile(const std::string& path) { return path.empty() || path == ":memory:"; }

// The file held under `key` on itself (the file its mark or claim locks);
// none when nothing is held there or the file is not locked on itself.
std::optional<files::FileId> MarkedFileOf(const std::string& key);

// The name under which a file is held: its canonical path (a symbolic link
// and the file it points to are one file).
std::string KeyOf(const std::string& path);

// The entry of the file held under `key`, or else of the file `id` (a
// second name of a file this process holds); gHeld.end() when none.
std::map<std::string, Held>::iterator FindHeld(const std::string& key,
                                               const std::optional<files::FileId>& id);

// The lock file of the file named `path`: beside the name as given, with
// the links of its folder resolved but not a link of its own name. A file
// that is a link to a file elsewhere has its lock beside the link, so that
// opening it makes and removes no file beside the file it leads to.
std::string LockPathOf(const std::string& path);

// The names a file is held by, from the walk of its path (PathLinks.h): its
// key, the path the walk resolved (as KeyOf gives it, but of the file the
// walk looked at, not of whatever stands at the name when it is looked at
// again), and its lock file, beside the name as given with the links of its
// folders resolved (LockPathOf). Empty for no file (an empty path,
// ":memory:").
struct HeldNames {
  std::string key;
  std::string lockPath;
};
HeldNames HeldNamesOf(const WalkedPath& walked);

// Sets (or with F_UNLCK clears) a lock of the open file fd on `bytes` of
// it, without waiting.
bool SetLock(int fd, short type, MarkBytes bytes);

// A lock taken, or not, on a lock file.
struct Lock {
  int fd = -1;          // the lock file, locked; -1 when not
  bool busy = false;    // another holds a lock that refuses this one
  bool made = false;    // the lock file was made by this process
  int error = 0;        // why the lock file cannot be opened or made (errno)
  std::string refused;  // why the name is no lock file (a link, not a file)
};

// Opens the lock file, making it when nothing stands there, and takes the
// lock on it. A lock file is a plain file: a link of that name (pointing
// anywhere or nowhere) is never followed, and neither it nor a folder, a
// pipe or a device of that name is locked, made or removed: `refused` says
// so, naming it. The lock file is removed by its last holder, so a lock
// taken on a file that was removed meanwhile is taken again on the file
// that now stands there. A file of that name with a second name (a hard
// link) is another file, and is refused as well.
Lock LockFileWith(const std::string& lockPath, short type, MarkBytes bytes);

// Why an operation on a file stops: its lock file `lockPath` is no lock file
// (`why`: "is a symbolic link", "is not a file"): "its lock file '<lockPath>'
// is a symbolic link, and it is left as it stands (move or remove it).".
std::string LockRefusedReason(const std::string& lockPath, const std::string& why);

// The failure of it, for the file `path`: what() names the file, Reason()
// is the reason alone.
ReplaceError LockRefused(const std::string& path, const std::string& lockPath,
                         const std::string& why);

// The failure of a mark or a claim of the file `path` whose name another
// file or a link took since it was checked (FileClaim::changed): "'<path>'
// cannot be <verb>: it is no longer the file that was checked: ...".
ReplaceError NameChanged(const std::string& path, const std::string& verb);

// Lets go of the lock file held open at fd, and closes fd: the lock file is
// removed when nobody else holds it and this process made it, or it is a
// lock file of a file of a Kelvo kind (which the sweep removes as well); a
// file of that name that is not the one held stays.
void LetGoLockFile(int fd, const std::string& lockPath, bool made);

// A look at the locks other open files hold on a file named `path`: on its
// lock file `lockPath` (never followed if it is a link, never waited on if
// it is a pipe) and on the file itself. This process's own descriptors of
// them are looked through where it has them (`lockFd`, `fileFd`; its own
// locks do not count); the others are opened for the look and closed after.
class LockLook {
 public:
  LockLook(const std::string& path, const std::string& lockPath, int lockFd = -1,
           int fileFd = -1);
  // The same of the file at the name the walk `walked` resolved, in the
  // folder it held, never through a link at its name.
  LockLook(const WalkedPath& walked, const std::string& lockPath, int lockFd = -1,
           int fileFd = -1);
  ~LockLook();
  LockLook(const LockLook&) = delete;
  LockLook& operator=(const LockLook&) = delete;
  // True when another holds the mark byte `byte` (kOpenByte: open or
  // replaced, kWriterByte: written by a run) exclusively, on the lock file or
  // on the file.
  bool HeldExclusively(MarkBytes byte) const;
  // A lock another holds on the mark byte `byte`, on the lock file or on the
  // file, that refuses a write claim there: whether it is exclusive, and
  // the process that holds it as the system's list of locks gives it (0
  // when the list names none: a lock of an open file, which belongs to no
  // one process). None when nobody holds one.
  struct Holder {
    bool exclusive = false;
    pid_t pid = 0;
  };
  std::optional<Holder> HolderOf(MarkBytes byte) const;
  // Who holds the file against a writer, as the mark bytes tell it: a
  // replacement holds both bytes exclusively (the open byte too, which no
  // run holds so), a run the writer byte alone, and another program's open
  // file holds them shared (with its process where the system's list of
  // locks gives it). The one place where a replacement is told from a run.
  enum class Holding { Nobody, Replacement, Run, OpenElsewhere };
  struct Claimant {
    Holding holding = Holding::Nobody;
    pid_t pid = 0;  // of an open file elsewhere; 0 when the list names none
  };
  Claimant WhoHolds() const;

 private:
  LockLook(int lockFd, int fileFd, const std::string& lockPath);
  int lock_, file_;
  bool ownLock_, ownFile_;
};

// A claim taken, or not, on the database file itself.
struct FileClaim {
  int fd = -1;           // the file, locked; -1 when nothing stands there (or not a file)
  files::FileId id;      // the file fd has open
  bool busy = false;     // another holds a claim that refuses this one
  bool changed = false;  // the name went on changing (or a link took it): nothing claimed
};

// Takes the lock `type` on the mark bytes `bytes` of the file `path` leads
// to, without waiting. Nothing is claimed where no regular file stands, or
// where it cannot be opened. The claim holds for the file that still stands
// at the name once it is locked: one replaced meanwhile is left for the file
// that took its place, and a name that changes at every look is `changed`.
FileClaim ClaimFileWith(const std::string& path, short type, MarkBytes bytes);

// The same of the file at the name the walk `walked` resolved, in the folder
// the walk held, never through a link at its name: a link there (put there
// since the walk) is `changed`, and so is a name that changes at every look.
// Nothing is claimed where the walk reached no folder.
FileClaim ClaimWalkedWith(const WalkedPath& walked, short type, MarkBytes bytes);

// Sets (or clears) the lock `type` on the mark bytes `bytes` of the
// database file held open at fd; true when fd is -1 (nothing to claim).
bool SetFileClaim(int fd, short type, MarkBytes bytes);

// Closes a descriptor of a database file. Closing any descriptor of a file
// drops every lock the engine holds on it in this process (they are POSIX
// locks): a descriptor is closed only while no lock stands on the engine's
// lock bytes, and is otherwise kept (its claims let go) and closed later,
// once that holds.
void CloseFile(int fd);

// Ends this process's hold of a file when nobody here holds it any more:
// the lock file is removed when no other program holds it either.
void DropIfUnheld(std::map<std::string, Held>::iterator it);

// Who of this process holds the file.
Holder HolderHere(const Held& held);

// Who of another process holds the file `file` (or its lock file
// `lockPath`), where the system tells it: the processes that hold it, the
// one writing it first (HoldersText), and the owner of the lock file when
// that is another user (ForeignLockFileText); the `whose` of a holder in
// another program.
std::string WhoseElsewhere(const std::optional<files::FileId>& file, const std::string& lockPath);

// Who of another process holds the file the walk `walked` found, when it is
// a run or a replacement, with the processes that hold it (the one writing
// it first) and the owner of its lock file when that is another user, looked
// up as a LockLook of the walk looks (through this process's own descriptor
// `lockFd` of the lock file `lockPath` where it has one: its own locks do
// not count); none for an open connection, or nobody.
std::optional<Holder> HolderElsewhere(const WalkedPath& walked, const std::string& lockPath,
                                      int lockFd);

// Another process that holds the file `file` open, found among the open
// files of the processes this user may look at (on Linux the links in
// /proc/<pid>/fd), matched by device and inode: its id; 0 when none does
// (or no file is given). This process's own connections are not counted
// (its lock files tell them apart).
pid_t ProcessHolding(const std::optional<files::FileId>& file);

// Every such process, in the order the system lists them, and whether it
// is writing the file: it holds the writer byte exclusively on the file or
// on its lock file `lockFile` (a run writing it), as the system lists the
// locks of each open file (on Linux /proc/<pid>/fdinfo).
std::vector<FileHolder> ProcessesHolding(const std::optional<files::FileId>& file,
                                         const std::optional<files::FileId>& lockFile = {});

// The refusal of the file named `shown` that other programs hold (the file
// `file`, as found where it was checked, never by its name again): "The
// file '<shown>' is in use by another program (the program 'sleep', process
// 4242, of the user 'nobody').", naming the programs where the system
// tells them (HoldersText), else without the brackets.
std::string HeldElsewhereText(const std::string& shown, const std::optional<files::FileId>& file);

// Holds the file the walk `walked` found for a replacement (claimed as
// ClaimWalkedWith claims it): refused (ReplaceError, in use) when anybody
// else holds it, by any name, and refused naming the change when another
// file or a link took its name since the walk. `shown` names the file in
// the message; the lock file is beside it. The file held; none when nothing
// stands at its name.
std::optional<files::FileId> Reserve(const WalkedPath& walked, const std::string& shown);
// Ends the hold; connections of this program opened meanwhile keep their
// marks, now on the file that stands at the key's name.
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
  // Takes the lock of every file, on its lock file and on the file itself;
  // false (and none held) when any is held elsewhere or its lock file cannot
  // be made. A lock file is never a symbolic link: one that is would lead
  // the lock, and its removal, elsewhere, and is refused.
  bool Take(const std::vector<std::string>& paths);

 private:
  void Release();
  struct Taken {
    std::string lockPath;
    int fd;
    bool made;
    int fileFd;
  };
  std::vector<Taken> held_;
};

}  // namespace kelvo::db::detail
