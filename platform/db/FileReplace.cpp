// Replacement of database files through a work file beside them, with the
// old file's journal settled first, and the writer claim on a database file.
#include "platform/db/FileReplace.h"

#include "platform/db/DbInternal.h"
#include "platform/db/FileCopy.h"
#include "platform/db/FileKinds.h"
#include "platform/db/Failure.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace kelvo::db {

namespace {

// The files SQLite keeps beside a database while it is written.
const char* const kSideFiles[] = {"-journal", "-wal", "-shm"};

void RemoveIfThere(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

std::string ErrnoText(int error) { return SystemErrorText(error); }

// Writes the file's data to the disk, so that a crash after the rename finds
// the whole new file and not an empty one.
void FlushFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ReplaceError("'" + path + "' cannot be opened: " + ErrnoText(errno));
  const int rc = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (rc != 0) throw ReplaceError("'" + path + "' cannot be written to disk: " + ErrnoText(error));
}

// Writes the folder's entries to the disk (the rename); a failure here only
// weakens the guarantee after a power cut, so it is not reported.
void FlushFolderOf(const std::string& path) {
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// An SQLite connection of this file only: the replacement works below the
// project's own Connection, which would refuse what is not a database.
class RawDb {
 public:
  RawDb() = default;
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;
  // Opens the file read-write (or read-only when it cannot be written and
  // readOnlyIsEnough); the result code of the open.
  int Open(const std::string& path, bool readOnlyIsEnough) {
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK && readOnlyIsEnough) {
      Close();
      rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
    }
    if (rc == SQLITE_OK) {
      sqlite3_extended_result_codes(db_, 1);
      sqlite3_busy_timeout(db_, 5000);
    }
    return rc;
  }
  int Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
  // Why the last call failed: its cause in plain words (a damaged file, a
  // full disk), else SQLite's message.
  std::string Message() const {
    if (!db_) return "out of memory";
    const Cause cause = detail::CauseOfResult(db_, sqlite3_extended_errcode(db_));
    if (cause == Cause::Other) return sqlite3_errmsg(db_);
    return CauseText(Error("", "", "", cause), false);
  }
  void Close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  ~RawDb() {
    if (db_ && !sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
    Close();
  }

 private:
  sqlite3* db_ = nullptr;
};


// ---- the open marks of this process --------------------------------------------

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

std::mutex gMutex;
std::map<std::string, Held> gHeld;    // keyed by the file's canonical path
std::set<std::string> gSweptFolders;  // folders whose leftovers were removed

// A forked child holds nothing of its parent's: the parent's locks stay the
// parent's, and the child takes its own.
void ForgetAfterFork() {
  for (auto& [key, held] : gHeld)
    if (held.fd >= 0) ::close(held.fd);
  gHeld.clear();
  gSweptFolders.clear();
}
const int gAtFork = [] { return ::pthread_atfork(nullptr, nullptr, ForgetAfterFork); }();

// The name under which a file is held: its canonical path (a symbolic link
// and the file it points to are one file).
std::string KeyOf(const std::string& path) {
  if (path.empty() || path == ":memory:") return {};
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return fs::absolute(path, ec).lexically_normal().string();
  return canonical.string();
}

// Sets (or with F_UNLCK clears) a lock of the open file fd on bytes
// [start, start + len) of it, without waiting.
bool SetLock(int fd, short type, off_t start, off_t len) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// True when another open file holds a lock that refuses `type` on the byte.
bool LockedAgainst(int fd, short type, off_t byte) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

bool SameInode(int fd, const std::string& path) {
  struct stat held {}, named {};
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Opens the lock file and takes the lock on it. The lock file is removed by
// its last holder, so a lock taken on a file that was removed meanwhile is
// taken again on the file that now stands there. -1 when another holds a
// refusing lock (busy) or the lock file cannot be made (errno kept).
// `openFlags` are added to the flags of the open (O_NOFOLLOW).
int LockFileWith(const std::string& lockPath, short type, off_t start, off_t len, bool& busy,
                 int openFlags = 0) {
  busy = false;
  for (int attempt = 0; attempt < 20; ++attempt) {
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | openFlags, 0644);
    if (fd < 0 && errno == EACCES && type == F_RDLCK)
      fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | openFlags);
    if (fd < 0) return -1;
    if (!SetLock(fd, type, start, len)) {
      const int error = errno;
      ::close(fd);
      busy = error == EAGAIN || error == EACCES;
      errno = error;
      return -1;
    }
    if (SameInode(fd, lockPath)) return fd;
    ::close(fd);
  }
  errno = EAGAIN;
  busy = true;
  return -1;
}

// Ends this process's hold of a file when nobody here holds it any more:
// the lock file is removed when no other program holds it either.
void DropIfUnheld(std::map<std::string, Held>::iterator it) {
  Held& held = it->second;
  if (held.opens > 0 || held.writers > 0 || held.reserved) return;
  if (held.fd >= 0) {
    if (SetLock(held.fd, F_WRLCK, 0, 2) && SameInode(held.fd, held.lockPath))
      ::unlink(held.lockPath.c_str());
    ::close(held.fd);
  }
  gHeld.erase(it);
}

// Who of this process holds the file apart from `ownOpens` open marks; empty
// when nobody.
std::string HolderHere(const Held& held, int ownOpens) {
  if (held.writers > 0) return ": a run is writing it";
  if (held.reserved) return ": it is being replaced";
  if (held.opens > ownOpens) return "by another window of this program";
  return "";
}

// Who of another process holds the file: looked up on this process's own
// lock file when it has one (its own locks do not count), else on a fresh one.
std::string HolderElsewhere(const std::string& lockPath, int ownFd) {
  int fd = ownFd;
  if (fd < 0) fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "";
  std::string who;
  if (LockedAgainst(fd, F_RDLCK, 1)) who = ": a run is writing it";
  else if (LockedAgainst(fd, F_RDLCK, 0)) who = ": another program is replacing it";
  else if (LockedAgainst(fd, F_WRLCK, 0)) who = "by another program";
  if (fd != ownFd) ::close(fd);
  return who;
}

// The lock file beside the file a key names.
std::string LockPathOfKey(const std::string& key) { return key + "-lock"; }

void SweepFolderOnce(const std::string& key) {
  const std::string folder = fs::path(key).parent_path().string();
  if (folder.empty() || !gSweptFolders.insert(folder).second) return;
  SweepLeftovers(folder);
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string InUseText(const std::string& path, const std::string& who) {
  const std::string holder = who.empty() ? "" : who[0] == ':' ? who : " " + who;
  return "The file '" + path + "' is in use" + holder + ".";
}

// Holds the file for a replacement: refused when anybody else holds it.
void Reserve(const std::string& key, const std::string& shown) {
  std::lock_guard<std::mutex> guard(gMutex);
  auto it = gHeld.find(key);
  if (it != gHeld.end()) {
    const std::string who = HolderHere(it->second, 0);
    throw ReplaceError(InUseText(shown, who), true);
  }
  Held held;
  held.lockPath = LockPathOfKey(key);
  bool busy = false;
  held.fd = LockFileWith(held.lockPath, F_WRLCK, 0, 2, busy);
  if (held.fd < 0 && busy) {
    const std::string who = HolderElsewhere(held.lockPath, -1);
    throw ReplaceError(InUseText(shown, who.empty() ? "by another program" : who), true);
  }
  // Without a lock file (a folder nobody may write) the file cannot be
  // replaced either: the rename refuses it with its own reason.
  held.reserved = true;
  gHeld.emplace(key, std::move(held));
}

void Unreserve(const std::string& key) {
  std::lock_guard<std::mutex> guard(gMutex);
  auto it = gHeld.find(key);
  if (it == gHeld.end() || !it->second.reserved) return;
  Held& held = it->second;
  held.reserved = false;
  // Connections of this program opened meanwhile keep their shared mark.
  if (held.fd >= 0 && (held.opens > 0 || held.writers > 0)) {
    SetLock(held.fd, F_RDLCK, 0, 1);
    if (held.writers == 0) SetLock(held.fd, F_UNLCK, 1, 1);
  }
  DropIfUnheld(it);
}

// ---- holding a file that is put back or replaced ------------------------------

// Opens the file that stands at `real` (when one does) and locks it
// exclusively, which rolls back a hot journal into it and waits out (for a
// few seconds) a writer that is still at work; a file that is not a database
// has no journal of its own. With the file locked (or absent), no connection
// owns what SQLite left beside it: a journal still there is not hot, and
// would only be taken for the next file of that name, so it is removed.
// Returns "" or why the file cannot be held; `busy` when another holds it.
std::string HoldOldFile(const std::string& real, RawDb& old, bool& busy) {
  busy = false;
  if (Exists(real)) {
    int rc = old.Open(real, false);
    if (rc == SQLITE_OK) rc = old.Exec("PRAGMA journal_mode=DELETE");
    if (rc == SQLITE_OK) rc = old.Exec("BEGIN EXCLUSIVE");
    if (detail::LockedByAnotherConnection(rc)) {
      busy = true;
      return "it is in use";
    }
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_NOTADB) return old.Message();
  }
  for (const char* side : kSideFiles) RemoveIfThere(real + side);
  return "";
}

// Puts the kept old file back under its target's name; a kept name that is
// a second name of the target itself is only removed. Only a plain file is
// put back: a link there would put a link to elsewhere in the target's place.
// False on failure.
bool PutBackOldCopy(const std::string& kept, const std::string& real) {
  struct stat a {}, b {};
  if (::lstat(kept.c_str(), &a) != 0 || !S_ISREG(a.st_mode)) return false;
  if (::stat(real.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
    return ::unlink(kept.c_str()) == 0;
  const bool ok = ::rename(kept.c_str(), real.c_str()) == 0;
  if (ok) FlushFolderOf(real);
  return ok;
}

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
  bool Take(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
      bool busy = false;
      const std::string lockPath = LockPathOfKey(path);
      const int fd = LockFileWith(lockPath, F_WRLCK, 0, 2, busy, O_NOFOLLOW);
      if (fd < 0) {
        Release();
        return false;
      }
      held_.emplace_back(lockPath, fd);
    }
    return true;
  }

 private:
  void Release() {
    for (const auto& [lockPath, fd] : held_) {
      if (SameInode(fd, lockPath)) ::unlink(lockPath.c_str());
      ::close(fd);
    }
    held_.clear();
  }
  std::vector<std::pair<std::string, int>> held_;
};

// ---- sets of replacements ------------------------------------------------------
//
// A set of files is put in place one rename at a time. So that a program
// killed (or a power cut) among the renames leaves a set the next program can
// put back whole, every target of the set gets a set file beside it before
// the first rename ("X.Xdb.set~" beside "X.Xdb"), naming every target of the
// set, whether a file stood there before, and which file (device and inode)
// is the old one and which the new one. The set file of the first target
// also says whether the set is finished: it is marked so once every new
// file is in, and only then are the old copies removed, the set files last.
// The next program that finds a set file of an unfinished set puts every
// old copy back and removes what the set made where nothing stood; of a
// finished set it removes the old copies. A set file that is not whole
// was being written when its program was killed, before any file moved.
// The files of a set are in one folder, with their set files: a set file
// that names a file elsewhere was not written by a replacement, and the
// next program does not act on it.

struct FileId {
  unsigned long long dev = 0, ino = 0;
  bool operator==(const FileId&) const = default;
};

std::optional<FileId> IdOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

struct SetMember {
  std::string path;     // the target, as its canonical path
  bool hadOld = false;  // a file stood there: it is kept beside until the set is finished
  FileId next, old;     // the new file and the old one
};

struct ReplacementSet {
  bool finished = false;
  std::vector<SetMember> members;  // in the order of the renames
};

const char kSetHeader[] = "kelvo replacement set\nstate ";
const std::size_t kSetStateAt = sizeof kSetHeader - 1;  // offset of the state letter

std::string SetFilePathOf(const std::string& target) { return target + ".set~"; }

std::string SetText(const ReplacementSet& set) {
  std::string text = std::string(kSetHeader) + (set.finished ? "F" : "P") + "\n";
  for (const SetMember& m : set.members)
    text += "member " + std::to_string(m.hadOld ? 1 : 0) + " " + std::to_string(m.next.dev) +
            " " + std::to_string(m.next.ino) + " " + std::to_string(m.old.dev) + " " +
            std::to_string(m.old.ino) + " " + m.path + "\n";
  return text + "end\n";
}

enum class SetFileState { Whole, NotWhole, NotASetFile };

// Reads one member line ("member H ND NI OD OI PATH"); false when it is not one.
bool ParseMemberLine(const std::string& text, SetMember& m) {
  std::istringstream line(text);
  std::string word;
  int hadOld = -1;
  line >> word >> hadOld >> m.next.dev >> m.next.ino >> m.old.dev >> m.old.ino;
  if (!line || word != "member" || (hadOld != 0 && hadOld != 1) || line.get() != ' ')
    return false;
  std::getline(line, m.path);
  if (m.path.empty() || m.path[0] != '/') return false;
  m.hadOld = hadOld == 1;
  return true;
}

// Reads the text of a set file. Whole: every line is as a set file has it,
// and "end" closes it. NotWhole: it is the start of one, cut short (its
// writer was killed); `set` then holds the members of its whole lines.
// NotASetFile: anything else (a user's file, or one garbled).
SetFileState ParseSetText(const std::string& text, ReplacementSet& set) {
  set = {};
  const std::size_t header = std::min(text.size(), kSetStateAt);
  if (text.compare(0, header, kSetHeader, header) != 0) return SetFileState::NotASetFile;
  if (text.size() > kSetStateAt) {
    const char state = text[kSetStateAt];
    if (state != 'P' && state != 'F') return SetFileState::NotASetFile;
    set.finished = state == 'F';
  }
  if (text.size() > kSetStateAt + 1 && text[kSetStateAt + 1] != '\n')
    return SetFileState::NotASetFile;
  for (std::size_t at = kSetStateAt + 2; at < text.size();) {
    const std::size_t stop = text.find('\n', at);
    if (stop == std::string::npos) return SetFileState::NotWhole;
    const std::string line = text.substr(at, stop - at);
    if (line == "end")
      return stop + 1 == text.size() && !set.members.empty() ? SetFileState::Whole
                                                             : SetFileState::NotASetFile;
    SetMember m;
    if (!ParseMemberLine(line, m)) return SetFileState::NotASetFile;
    set.members.push_back(std::move(m));
    at = stop + 1;
  }
  return SetFileState::NotWhole;
}

// Reads a set file (ParseSetText). Kelvo writes its set files as plain
// files: a link, a pipe or a folder of that name is none of its, and is
// never followed or waited on.
SetFileState ReadSetFile(const std::string& path, ReplacementSet& set) {
  std::string text;
  {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return SetFileState::NotASetFile;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return SetFileState::NotASetFile;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < (1u << 20))
      text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
  }
  return ParseSetText(text, set);
}

// The name of a path after its last "/".
std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Why what stands at `path`, if anything, is not a plain file (a link to
// elsewhere, a folder, a pipe); "" when it is one or nothing is there.
// `what` names it in the reason.
std::string WhyNotAPlainFile(const std::string& what, const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "";
  if (S_ISLNK(st.st_mode)) return what + " is a symbolic link";
  if (!S_ISREG(st.st_mode)) return what + " is not a file";
  return "";
}

// Why `path` cannot be a member of a set whose set files are in `folder` (a
// canonical path); "" when it can: it names a file of a Kelvo kind in that
// folder itself (no ".." or link in the way, no line break in the name), and
// what stands there, if anything, is a plain file, not a link to elsewhere.
std::string WhyNotAMemberIn(const std::string& folder, const std::string& path) {
  const std::string name = NameOf(path);
  const std::string inFolder = folder.ends_with('/') ? folder + name : folder + "/" + name;
  if (path != inFolder || name == "." || name == ".." || path.find('\n') != std::string::npos)
    return "its member '" + path + "' is not in its folder";
  if (!IsKelvoFileName(name)) return "its member '" + path + "' is not a file of a KELVO kind";
  return WhyNotAPlainFile("its member '" + path + "'", path);
}

// The canonical path of the folder of a file; "" when it cannot be found.
std::string CanonicalFolderOf(const std::string& path) {
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  const fs::path canonical = fs::canonical(folder, ec);
  return ec ? "" : canonical.string();
}

// Why the set file at `setPath`, read as `state` and `set`, is not one this
// program acts on; "" when it is. A set file is acted on only when it is a
// set file of Kelvo, whole or cut short, beside a file of a Kelvo kind whose
// name it bears, and every member it names is a file of a Kelvo kind in its
// own folder: a set file planted there can then reach no file elsewhere.
std::string WhyLeftAlone(const std::string& setPath, SetFileState state,
                         const ReplacementSet& set) {
  if (state == SetFileState::NotASetFile) return "it is not a set file of KELVO";
  const std::string ownName = NameOf(setPath.substr(0, setPath.size() - 5));
  if (!setPath.ends_with(".set~") || !IsKelvoFileName(ownName))
    return "it is not beside a file of a KELVO kind";
  const std::string folder = CanonicalFolderOf(setPath);
  if (folder.empty()) return "its folder cannot be found";
  for (const SetMember& m : set.members) {
    std::string why = WhyNotAMemberIn(folder, m.path);
    // A put-back moves the kept old copy over the member: a link there would
    // leave a link to elsewhere in the member's place.
    if (why.empty()) {
      const std::string kept = ReplacedOldPathOf(m.path);
      why = WhyNotAPlainFile("its member's old copy '" + kept + "'", kept);
    }
    if (!why.empty()) return why;
  }
  if (state == SetFileState::Whole &&
      std::none_of(set.members.begin(), set.members.end(),
                   [&](const SetMember& m) { return NameOf(m.path) == ownName; }))
    return "it is not named after one of its members";
  return "";
}

// Names a set file left alone, once per path and process (the sweep and
// every open of the file beside it meet it again).
void LogLeftAlone(const std::string& setPath, const std::string& why) {
  static std::mutex mutex;
  static std::set<std::string> logged;
  std::lock_guard<std::mutex> guard(mutex);
  if (!logged.insert(setPath).second) return;
  std::fprintf(stderr, "The set file '%s' is left alone: %s.\n", setPath.c_str(), why.c_str());
}

// For tests: called at each step of a set's replacement.
std::function<void(std::size_t)> gSetStepHook;
// For tests: called instead of removing the old copy of a finished set.
std::function<bool(const std::string&)> gOldCopyRemovalHook;

// Removes the old copy of a file of a finished set; false when it is still
// there.
bool RemoveOldCopy(const std::string& kept) {
  if (gOldCopyRemovalHook) return gOldCopyRemovalHook(kept);
  return ::unlink(kept.c_str()) == 0 || errno == ENOENT;
}

void StepDone(std::size_t step) {
  if (gSetStepHook) gSetStepHook(step);
}

// Removes the set files of a set, the first target's (which says whether
// the set is finished) last.
void RemoveSetFiles(const ReplacementSet& set) {
  for (std::size_t i = set.members.size(); i-- > 0;) RemoveIfThere(SetFilePathOf(set.members[i].path));
}

// Writes the set file beside every target, each whole on the disk before
// the first rename; on failure removes those written and throws.
void WriteSetFiles(const ReplacementSet& set) {
  const std::string text = SetText(set);
  for (std::size_t i = 0; i < set.members.size(); ++i) {
    const std::string path = SetFilePathOf(set.members[i].path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    int error = errno;
    if (ok) {
      ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
           ::fsync(fd) == 0;
      error = errno;
      ::close(fd);
    }
    if (!ok) {
      ReplacementSet written = set;
      written.members.resize(fd >= 0 ? i + 1 : i);
      RemoveSetFiles(written);
      throw ReplaceError("'" + path + "' cannot be written: " + ErrnoText(error));
    }
    FlushFolderOf(path);
  }
}

// Marks the set finished in the first target's set file.
void MarkSetFinished(const ReplacementSet& set) {
  const std::string path = SetFilePathOf(set.members.front().path);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  bool ok = fd >= 0 && ::pwrite(fd, "F", 1, static_cast<off_t>(kSetStateAt)) == 1 &&
            ::fsync(fd) == 0;
  const int error = errno;
  if (fd >= 0) ::close(fd);
  if (!ok) throw ReplaceError("'" + path + "' cannot be written: " + ErrnoText(error));
}

// True when every target of an unfinished set is as the set left it: the
// old file, or the new one with the old kept beside, or (a target that had
// none) nothing or the new file. Anything else was changed by somebody
// since, and the set is left as it stands.
bool SetCanBePutBack(const ReplacementSet& set) {
  for (const SetMember& m : set.members) {
    const std::optional<FileId> now = IdOf(m.path);
    const std::optional<FileId> kept = IdOf(ReplacedOldPathOf(m.path));
    if (m.hadOld) {
      const bool keptBeside = kept == m.old && (!now || now == m.next || now == m.old);
      const bool notMoved = !kept && now == m.old;
      if (!keptBeside && !notMoved) return false;
    } else if (kept || (now && now != m.next)) {
      return false;
    }
  }
  return true;
}

// Puts an unfinished set back: each old file over its target, and the new
// file of a target that had none removed; their journals are settled
// first. False when a target cannot be held or put back.
bool PutBackSet(const ReplacementSet& set) {
  if (!SetCanBePutBack(set)) return false;
  std::vector<RawDb> targets(set.members.size());
  for (std::size_t i = 0; i < set.members.size(); ++i) {
    bool busy = false;
    if (!HoldOldFile(set.members[i].path, targets[i], busy).empty()) return false;
  }
  bool ok = true;
  for (const SetMember& m : set.members) {
    const std::string kept = ReplacedOldPathOf(m.path);
    if (m.hadOld && Exists(kept)) ok = PutBackOldCopy(kept, m.path) && ok;
    if (!m.hadOld && Exists(m.path)) ok = ::unlink(m.path.c_str()) == 0 && ok;
  }
  return ok;
}

// Settles the set whose set file is `setPath`, when none of its files is
// held by a living program: an unfinished set is put back whole, a finished
// one loses its old copies; then its set files go. A set file cut short is
// removed. A set file this program does not act on (WhyLeftAlone) is left
// as it stands, and named in the log.
void SettleSet(const std::string& setPath) {
  ReplacementSet set;
  const SetFileState state = ReadSetFile(setPath, set);
  const std::string why = WhyLeftAlone(setPath, state, set);
  if (!why.empty()) {
    LogLeftAlone(setPath, why);
    return;
  }
  const std::string target = setPath.substr(0, setPath.size() - 5);
  Holds holds;
  if (state == SetFileState::NotWhole) {
    if (holds.Take({target})) RemoveIfThere(setPath);
    return;
  }
  std::vector<std::string> paths;
  for (const SetMember& m : set.members) paths.push_back(m.path);
  if (!holds.Take(paths)) return;
  // Whether the set is finished, the first target's set file says; without
  // it the set was settled already (it goes last).
  const std::string firstPath = SetFilePathOf(set.members.front().path);
  if (!Exists(firstPath)) {
    RemoveIfThere(setPath);
    return;
  }
  ReplacementSet first;
  const SetFileState firstState = ReadSetFile(firstPath, first);
  const std::string firstWhy = firstState == SetFileState::Whole
                                   ? WhyLeftAlone(firstPath, firstState, first)
                                   : "it is not a whole set file of KELVO";
  if (!firstWhy.empty()) {
    LogLeftAlone(firstPath, firstWhy);
    return;
  }
  if (first.finished) {
    // An old copy that cannot go keeps the set files: without them it would
    // be taken for the old file of an unfinished set and put back.
    bool removed = true;
    for (const SetMember& m : set.members) {
      const std::string kept = ReplacedOldPathOf(m.path);
      if (m.hadOld && IdOf(kept) == m.old && !RemoveOldCopy(kept)) removed = false;
    }
    if (!removed) return;
  } else if (!PutBackSet(set)) {
    return;
  }
  RemoveSetFiles(set);
}

// What a killed replacement left beside a file of a Kelvo kind that is about
// to be opened or replaced (in a program that swept its folder before the
// kill): an unfinished set is put back whole, so the file is whole before
// anybody writes it. A kept old file without its set file is no leftover of
// this program (a user's copy, or one of an older version): it stays.
void SettleLeftoversOf(const std::string& key) {
  const std::string setFile = SetFilePathOf(key);
  if (IsKelvoFileName(key) && Exists(setFile)) SettleSet(setFile);
}

}  // namespace

std::string ReplacementWorkPathOf(const std::string& target) { return target + ".new~"; }

std::string ReplacedOldPathOf(const std::string& target) { return target + ".old~"; }

std::string NotARegularFileReason(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "";
  const std::string name = "'" + path + "'";
  if (S_ISREG(st.st_mode)) return "";
  if (S_ISDIR(st.st_mode)) return name + " is a folder, not a file.";
  if (S_ISFIFO(st.st_mode)) return name + " is a pipe (FIFO), not a file.";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return name + " is a device, not a file.";
  if (S_ISSOCK(st.st_mode)) return name + " is a socket, not a file.";
  return name + " is not a regular file.";
}

std::string ReadOnlyReason(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "";
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)
    return "The file '" + path + "' is read-only.";
  return "";
}

// ---- open marks -------------------------------------------------------------

OpenMark::OpenMark(const std::string& path) : key_(KeyOf(path)) {
  if (key_.empty()) return;
  std::lock_guard<std::mutex> guard(gMutex);
  SweepFolderOnce(key_);
  auto it = gHeld.find(key_);
  if (it == gHeld.end()) {
    // The folder was swept once, but another program may have been killed
    // in the middle of replacing a set of files since. Opened as it stands,
    // a file of that set would be written in place, and the set put back
    // over it later: it is settled first.
    SettleLeftoversOf(key_);
    Held held;
    held.lockPath = LockPathOfKey(key_);
    // A replacement holds the file only for as long as it takes; wait for
    // it a little, as SQLite waits for a writer.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (true) {
      bool busy = false;
      held.fd = LockFileWith(held.lockPath, F_RDLCK, 0, 1, busy);
      if (held.fd >= 0 || !busy) break;
      if (std::chrono::steady_clock::now() > until)
        throw ReplaceError(InUseText(path, ": another program is replacing it"), true);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    it = gHeld.emplace(key_, std::move(held)).first;
  }
  ++it->second.opens;
}

OpenMark::~OpenMark() {
  if (key_.empty()) return;
  std::lock_guard<std::mutex> guard(gMutex);
  auto it = gHeld.find(key_);
  if (it == gHeld.end()) return;
  --it->second.opens;
  DropIfUnheld(it);
}

// ---- replacements -----------------------------------------------------------

FileReplacement::FileReplacement(std::string target) : target_(std::move(target)) {
  real_ = target_;
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(target_, ec))) {
    // The link stays a link: the file it points to is the one replaced.
    const fs::path resolved = fs::weakly_canonical(fs::absolute(target_, ec), ec);
    if (ec) throw ReplaceError("The link '" + target_ + "' cannot be followed: " + ec.message());
    real_ = resolved.string();
  }
  work_ = ReplacementWorkPathOf(real_);
  const std::string notFile = NotARegularFileReason(real_);
  if (!notFile.empty()) throw ReplaceError(notFile);
  if (!ReadOnlyReason(real_).empty()) throw ReplaceError(ReadOnlyReason(target_));
  key_ = KeyOf(real_);
  if (!key_.empty()) {
    SettleLeftoversOf(key_);
    Reserve(key_, target_);
  }
  // A work file is only ever this replacement's: one left by a replacement
  // that was killed holds nothing anybody needs, nor does its journal.
  RemoveIfThere(work_);
  for (const char* side : kSideFiles) RemoveIfThere(work_ + side);
}

FileReplacement::~FileReplacement() {
  if (!committed_) {
    RemoveIfThere(work_);
    for (const char* side : kSideFiles) RemoveIfThere(work_ + side);
  }
  if (!key_.empty()) Unreserve(key_);
}

void FileReplacement::CopyFrom(const std::string& source) {
  const std::string notFile = NotARegularFileReason(source);
  if (!notFile.empty()) throw ReplaceError(notFile);
  RawDb db;
  int rc = db.Open(source, true);
  if (rc != SQLITE_OK)
    throw ReplaceError("'" + source + "' cannot be opened: " + db.Message());
  // The first read takes the read lock; a hot journal is rolled back then.
  rc = db.Exec("BEGIN; SELECT count(*) FROM sqlite_master");
  const bool database = (rc & 0xff) != SQLITE_NOTADB;
  if (!database) {
    db.Close();
  } else if (detail::LockedByAnotherConnection(rc)) {
    throw ReplaceError("'" + source + "' is in use by another program", true);
  } else if (rc != SQLITE_OK) {
    throw ReplaceError("'" + source + "' cannot be read: " + db.Message());
  }
  const std::string failure = CopyFileBytes(source, work_, target_);
  if (!failure.empty()) throw ReplaceError(failure);
}

// Checks that the work file is whole and nobody holds the target, and settles
// the target's journal; `old` keeps the target locked until the rename.
static void PrepareReplacement(const std::string& target, const std::string& real,
                               const std::string& work, const std::string& key, RawDb& old) {
  if (!Exists(work)) throw ReplaceError("the new file '" + work + "' is missing");
  if (Exists(work + "-journal") || Exists(work + "-wal"))
    throw ReplaceError("the new file '" + work + "' is still being written");
  FlushFile(work);
  if (!key.empty()) {
    std::lock_guard<std::mutex> guard(gMutex);
    auto it = gHeld.find(key);
    if (it != gHeld.end() && (it->second.opens > 0 || it->second.writers > 0))
      throw ReplaceError(InUseText(target, HolderHere(it->second, 0)), true);
  }
  bool busy = false;
  const std::string failure = HoldOldFile(real, old, busy);
  if (busy) throw ReplaceError(InUseText(target, "by another program"), true);
  if (!failure.empty()) throw ReplaceError("'" + target + "' cannot be replaced: " + failure);
  std::error_code ec;
  if (Exists(real)) fs::permissions(work, fs::status(real, ec).permissions(), ec);
}

void FileReplacement::Rename() {
  if (::rename(work_.c_str(), real_.c_str()) != 0)
    throw ReplaceError("'" + target_ + "' cannot be replaced: " + ErrnoText(errno));
  committed_ = true;
  FlushFolderOf(real_);
}

void FileReplacement::Commit() {
  if (committed_) return;
  RawDb old;
  PrepareReplacement(target_, real_, work_, key_, old);
  Rename();
}

void FileReplacement::CommitAll(const std::vector<FileReplacement*>& set) {
  if (set.empty()) return;
  // The next program puts back only a set whose files are all of a Kelvo
  // kind in the folder of its set files: a set of other files could not be
  // put back after a kill, and is not begun.
  const std::string folder = CanonicalFolderOf(set.front()->key_);
  for (const FileReplacement* r : set)
    if (r->key_.empty() || folder.empty() || !WhyNotAMemberIn(folder, r->key_).empty())
      throw ReplaceError("'" + r->target_ + "' cannot be replaced with the others: the files of "
                         "a set are replaced together only when all are KELVO files of one "
                         "folder");
  std::vector<RawDb> olds(set.size());
  for (std::size_t i = 0; i < set.size(); ++i) {
    FileReplacement& r = *set[i];
    if (r.committed_) throw ReplaceError("'" + r.target_ + "' was already replaced");
    PrepareReplacement(r.target_, r.real_, r.work_, r.key_, olds[i]);
    // The set keeps the old file under ReplacedOldPathOf and writes its set
    // file beside the target: a file of either name that is there already
    // is not this set's, and is never overwritten.
    const std::string setFile = SetFilePathOf(r.real_), kept = ReplacedOldPathOf(r.real_);
    if (Exists(setFile)) {
      ReplacementSet other;
      const SetFileState state = ReadSetFile(setFile, other);
      const std::string why = WhyLeftAlone(setFile, state, other);
      throw ReplaceError("'" + r.target_ + "' cannot be replaced: '" + setFile + "' is in the way" +
                         (why.empty() ? ": it is left by a replacement that did not finish, and "
                                        "a file of that replacement is in use"
                                      : ": " + why + ", and it is left as it stands (move or "
                                        "rename it)"));
    }
    if (Exists(kept))
      throw ReplaceError("'" + r.target_ + "' cannot be replaced: '" + kept +
                         "' is in the way: the replacement keeps the old file under that name, "
                         "and that file is left as it stands (move or rename it)");
  }
  // Every target is checked and held. The set file beside each target says
  // which files the set replaces, so that the next program puts the set back
  // whole if this one is killed before its end.
  ReplacementSet record;
  for (const FileReplacement* r : set) {
    SetMember m;
    m.path = r->key_.empty() ? KeyOf(r->real_) : r->key_;
    const std::optional<FileId> old = IdOf(r->real_);
    m.hadOld = old.has_value();
    if (old) m.old = *old;
    m.next = IdOf(r->work_).value_or(FileId{});
    record.members.push_back(std::move(m));
  }
  WriteSetFiles(record);
  StepDone(0);
  // Then the renames: each old file is kept beside (ReplacedOldPathOf) until
  // every new one is in and the set is marked finished.
  enum class Moved { No, Linked, Renamed };
  std::vector<Moved> moved(set.size(), Moved::No);
  std::size_t done = 0;
  try {
    for (; done < set.size(); ++done) {
      FileReplacement& r = *set[done];
      if (record.members[done].hadOld) {
        const std::string kept = ReplacedOldPathOf(r.real_);
        // A second name of the old file, so the target never goes missing;
        // where the file system has no such names, the old file moves aside.
        if (::link(r.real_.c_str(), kept.c_str()) == 0) {
          moved[done] = Moved::Linked;
        } else if (::rename(r.real_.c_str(), kept.c_str()) == 0) {
          moved[done] = Moved::Renamed;
        } else {
          throw ReplaceError("'" + r.target_ + "' cannot be kept while the set is replaced: " +
                             ErrnoText(errno));
        }
      }
      r.Rename();
      StepDone(done + 1);
    }
    MarkSetFinished(record);
  } catch (const ReplaceError& e) {
    // Put back what was replaced or moved: every target as it was.
    std::string unrestored;
    for (std::size_t i = 0; i < set.size() && i <= done; ++i) {
      FileReplacement& r = *set[i];
      const std::string kept = ReplacedOldPathOf(r.real_);
      bool ok = true;
      if (i < done || r.committed_)
        ok = record.members[i].hadOld ? PutBackOldCopy(kept, r.real_)
                                      : ::unlink(r.real_.c_str()) == 0;
      else if (moved[i] != Moved::No)
        ok = PutBackOldCopy(kept, r.real_);
      if (!ok) unrestored += " '" + r.target_ + "'";
    }
    // A set that could not be put back whole keeps its set files: the next
    // program puts it back.
    if (unrestored.empty()) RemoveSetFiles(record);
    throw ReplaceError(std::string(e.what()) +
                           (unrestored.empty() ? ""
                                               : ".  These files could not be put back:" +
                                                     unrestored + " (their old copies end in "
                                                     "'.old~')"),
                       e.InUse());
  }
  StepDone(set.size() + 1);
  // The set is in place: the old copies and then the set files go. An old
  // copy that cannot be removed keeps the set files, marked finished, so
  // that the next program removes it instead of putting it back over the
  // new file as the old file of a set that did not finish.
  bool removed = true;
  for (std::size_t i = 0; i < set.size(); ++i) {
    if (record.members[i].hadOld && !RemoveOldCopy(ReplacedOldPathOf(set[i]->real_)))
      removed = false;
    StepDone(set.size() + 2 + i);
  }
  if (removed) RemoveSetFiles(record);
}

std::string CopyFileReplacing(const std::string& source, const std::string& target) {
  try {
    FileReplacement replacement(target);
    replacement.CopyFrom(source);
    replacement.Commit();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// ---- writer claim ------------------------------------------------------------

std::string WriterClaimPathOf(const std::string& path) {
  const std::string key = KeyOf(path);
  return LockPathOfKey(key.empty() ? path : key);
}

std::unique_ptr<WriterClaim> WriterClaim::TryClaim(const std::string& path, std::string& why,
                                                   Scope scope) {
  const std::string key = KeyOf(path);
  std::lock_guard<std::mutex> guard(gMutex);
  auto it = gHeld.find(key);
  if (it != gHeld.end()) {
    Held& held = it->second;
    if (held.reserved) {
      why = "'" + path + "' is being replaced";
      return nullptr;
    }
    if (held.writers > 0) {
      if (!held.batch) {
        why = "a run is writing '" + path + "'";
        return nullptr;
      }
      ++held.writers;
      return std::unique_ptr<WriterClaim>(new WriterClaim(key));
    }
    if (held.fd < 0) {
      why = "'" + held.lockPath + "' cannot be made";
      return nullptr;
    }
    if (!SetLock(held.fd, F_WRLCK, 1, 1)) {
      const int error = errno;
      why = error == EAGAIN || error == EACCES
                ? "a run is writing '" + path + "'"
                : "'" + held.lockPath + "' cannot be locked: " + ErrnoText(error);
      return nullptr;
    }
  } else {
    Held held;
    held.lockPath = LockPathOfKey(key);
    bool busy = false;
    held.fd = LockFileWith(held.lockPath, F_WRLCK, 1, 1, busy);
    if (held.fd < 0) {
      why = busy ? "a run is writing '" + path + "'"
                 : "'" + held.lockPath + "' cannot be made: " + ErrnoText(errno);
      return nullptr;
    }
    it = gHeld.emplace(key, std::move(held)).first;
  }
  it->second.writers = 1;
  it->second.batch = scope == Scope::Batch;
  return std::unique_ptr<WriterClaim>(new WriterClaim(key));
}

WriterClaim::~WriterClaim() {
  std::lock_guard<std::mutex> guard(gMutex);
  auto it = gHeld.find(key_);
  if (it == gHeld.end()) return;
  Held& held = it->second;
  if (--held.writers <= 0) {
    held.writers = 0;
    held.batch = false;
    if (held.fd >= 0) SetLock(held.fd, F_UNLCK, 1, 1);
  }
  DropIfUnheld(it);
}

bool WriterClaim::IsClaimed(const std::string& path) {
  const std::string key = KeyOf(path);
  std::lock_guard<std::mutex> guard(gMutex);
  auto it = gHeld.find(key);
  if (it != gHeld.end() && it->second.writers > 0) return true;
  const int ownFd = it != gHeld.end() ? it->second.fd : -1;
  int fd = ownFd >= 0 ? ownFd
                      : ::open(LockPathOfKey(key).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const bool held = LockedAgainst(fd, F_RDLCK, 1);
  if (fd != ownFd) ::close(fd);
  return held;
}

// ---- leftovers of killed programs ----------------------------------------------

namespace {

// The target of a leftover named `name`: the name without `suffix`, when it
// ends with it and the rest is the name of a file of a Kelvo kind; else "".
std::string LeftoverTarget(const std::string& name, const std::string& suffix) {
  if (!EndsWith(name, suffix)) return "";
  std::string target = name.substr(0, name.size() - suffix.size());
  return IsKelvoFileName(target) ? target : "";
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  return names;
}

}  // namespace

void SetReplacementStepHook(std::function<void(std::size_t)> hook) {
  gSetStepHook = std::move(hook);
}

void SetOldCopyRemovalHook(std::function<bool(const std::string&)> hook) {
  gOldCopyRemovalHook = std::move(hook);
}

void SweepLeftovers(const std::string& folder) {
  const std::string base = folder + "/";
  // Sets first: an unfinished one is put back whole.
  for (const std::string& name : NamesIn(folder)) {
    const std::string target = LeftoverTarget(name, ".set~");
    if (!target.empty()) SettleSet(base + name);
  }
  std::vector<std::string> locks;
  for (const std::string& name : NamesIn(folder)) {
    // The lock files of Kelvo's files and of their work files (opened while
    // a replacement fills them).
    if (!LeftoverTarget(name, "-lock").empty() || !LeftoverTarget(name, ".new~-lock").empty()) {
      locks.push_back(name);
      continue;
    }
    std::string target = LeftoverTarget(name, ".new~");
    if (target.empty()) target = LeftoverTarget(name, ".new~-journal");
    if (!target.empty()) {
      // The work file of a replacement that no program is making any more:
      // its target is not held for a replacement.
      // A pipe of that name would wait for a writer: it is not waited on.
      const std::string lockPath = LockPathOfKey(base + target);
      const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
      const bool replacing = fd >= 0 && LockedAgainst(fd, F_RDLCK, 0);
      if (fd >= 0) ::close(fd);
      if (!replacing) RemoveIfThere(base + name);
      continue;
    }
    // A kept old file ("X.Xdb.old~") is settled only with its set: without
    // a set file it is a user's copy, or one of an older version, and stays.
  }
  for (const std::string& name : locks) {
    // A lock file nobody holds: nobody has the file open or claimed. Kelvo's
    // lock files are plain files; a link of that name is not followed.
    const std::string lockPath = base + name;
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (SetLock(fd, F_WRLCK, 0, 2) && SameInode(fd, lockPath)) ::unlink(lockPath.c_str());
    ::close(fd);
  }
}

}  // namespace kelvo::db
