// The file layer that keeps a journal beside a database from reaching any
// other file, and plays back only a journal of the user's or of the file's
// owner: see JournalGuard.h.
#include "platform/db/JournalGuard.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/db/EngineOpen.h"
#include "platform/db/SideFiles.h"
#include "platform/db/VfsLayer.h"
#include "platform/db/WhatStands.h"

namespace kelvo::db {

namespace {

// The magic bytes that end a journal's super-journal record.
constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

sqlite3_vfs* gReal = nullptr;  // the layer under this one

// The database a file beside it belongs to: `name` without its `-journal`,
// `-wal` or `-shm`; empty when it ends with none of them.
std::string_view DatabaseOf(std::string_view name) {
  for (std::string_view side : kEngineFileSuffixes)
    if (name.size() > side.size() && name.substr(name.size() - side.size()) == side)
      return name.substr(0, name.size() - side.size());
  return {};
}

// What the file beside a database named `side` is to it, as a message names
// it: "the file's journal '<side>'", "the file's write-ahead log '<side>'",
// "the file's shared-memory index '<side>'".
std::string NamedSide(std::string_view side) {
  const char* what = side.ends_with(kWalSuffix)   ? "write-ahead log"
                     : side.ends_with(kShmSuffix) ? "shared-memory index"
                                                  : "journal";
  return "the file's " + std::string(what) + " '" + std::string(side) + "'";
}

// Why what stands at `side` (as lstat or fstat found it) is not played back
// as a journal of the database `db`: anything but a plain file, a plain
// file with a second name (a hard link: it is that other file), and a plain
// file of another user than the one running the program or the database
// file's owner. "" when it may be played back.
std::string WhyRefused(std::string_view side, const struct stat& st, std::string_view db) {
  const std::string named = NamedSide(side);
  if (!S_ISREG(st.st_mode))
    return named + " is " + detail::KindOf(st.st_mode) + ", not a file; it was left alone";
  if (detail::HasOtherNames(st))
    return named + " " + detail::OtherNamesText() + ", so it is not this file's; it was left alone";
  if (st.st_uid == ::geteuid()) return "";
  struct stat owner {};
  if (::stat(std::string(db).c_str(), &owner) == 0 && owner.st_uid == st.st_uid) return "";
  return named + " belongs to " + detail::AnotherUserText(st.st_uid) +
         ", so it is not played back into the file; it was left alone";
}

// Why what stands at the name `side` beside the database `db` is not played
// back, looked at without opening it; "" when nothing stands there.
std::string LookAt(const std::string& side, std::string_view db) {
  struct stat st {};
  if (::lstat(side.c_str(), &st) != 0) return "";
  return WhyRefused(side, st, db);
}

// What the layer refused beside a database, kept by the database's name (as
// the engine names it) until the database layer takes it to tell
// (TakeJournalRefusal) or the database's last connection closes: why, in
// the words of JournalRefusal, and whether a folder of the database's path
// was put in place of the one it was opened in.
struct Refusal {
  std::string text;
  bool moved = false;
};
std::mutex gRefusedMutex;
std::map<std::string, Refusal, std::less<>> gRefused;

void KeepRefusal(std::string_view db, std::string text, bool moved = false) {
  std::lock_guard<std::mutex> lock(gRefusedMutex);
  gRefused.insert_or_assign(std::string(db), Refusal{std::move(text), moved});
}

// True (the refusal kept) when `name` is a file beside a database that is
// not played back.
bool Refuses(const char* name) {
  const std::string_view db = DatabaseOf(name);
  if (db.empty()) return false;
  std::string why = LookAt(name, db);
  if (why.empty()) return false;
  KeepRefusal(db, std::move(why));
  return true;
}

// The databases open through this layer, by the full names the engine gave
// them (a name twice when two connections have it open), each with the
// folder it was opened in, held (null when it could not be).
std::mutex gOpenMutex;
using OpenSet = std::multimap<std::string, detail::FolderRef, std::less<>>;
OpenSet gOpen;

// The folders the database `db` is open in (none known: empty).
std::vector<detail::FolderRef> FoldersOf(std::string_view db) {
  std::vector<detail::FolderRef> folders;
  std::lock_guard<std::mutex> lock(gOpenMutex);
  const auto [first, last] = gOpen.equal_range(db);
  for (auto it = first; it != last; ++it)
    if (it->second) folders.push_back(it->second);
  return folders;
}

// The refusal of a file beside the database `db` that is no longer in the
// folder the database was opened in.
void RefuseMovedFolder(std::string_view side, std::string_view db) {
  KeepRefusal(db,
              NamedSide(side) + " is not in the folder the file was opened in (a folder of "
                                "its path was put in place of that folder since), so it was "
                                "left alone",
              true);
  errno = EPERM;
}

// The system's open, stat and unlink as the layer under calls them. What
// they are called for (the main database a connection said it is to be, a
// file beside a database being opened or removed) is said by the
// EngineCall of this thread (EngineOpen.h).
using SystemOpen = int (*)(const char*, int, int);
using SystemStat = int (*)(const char*, struct stat*);
using SystemUnlink = int (*)(const char*);
SystemOpen gSystemOpen = nullptr;
SystemStat gSystemStat = nullptr;
SystemUnlink gSystemUnlink = nullptr;

// A file beside a database is opened only when it may be played back. What
// stands at its name is looked at first, and the file is opened in the
// folder the database was opened in, without following a link and without
// waiting on a pipe; what was opened is looked at again (a file put in its
// place meanwhile is refused as well).
int OpenBeside(const char* name, int flags, int mode) {
  if (Refuses(name)) {
    errno = EPERM;
    return -1;
  }
  const std::string_view db = DatabaseOf(name);
  const int fd = detail::OpenInFolder(name, FoldersOf(db), flags | O_NONBLOCK, mode);
  if (fd < 0) {
    if (errno == EXDEV) RefuseMovedFolder(name, db);
    return fd;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  std::string why = WhyRefused(name, st, db);
  if (!why.empty()) {
    ::close(fd);
    KeepRefusal(db, std::move(why));
    errno = EPERM;
    return -1;
  }
  if ((flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// The system's open, for the layer under.
int SystemOpenHere(const char* name, int flags, int mode) {
  // A descriptor below 3 is given up for "/dev/null" by the layer under.
  if (detail::ExpectOpen* main = detail::ExpectOpen::Opening();
      main && name && std::strcmp(name, "/dev/null") != 0)
    return main->Open(name, flags, mode);
  if (detail::EngineCall::CurrentOn(detail::EngineCall::Kind::OpenBeside, name))
    return OpenBeside(name, flags, mode);
  return gSystemOpen(name, flags, mode);
}

// The system's stat, for the layer under: before it opens a main database
// it looks for a descriptor of that file to take up instead.
int SystemStatHere(const char* name, struct stat* st) {
  if (detail::ExpectOpen* main = detail::ExpectOpen::Opening(); main && name)
    return main->Stat(name, st);
  return gSystemStat(name, st);
}

// The system's unlink, for the layer under: a file beside a database is
// removed from the folder the database was opened in only.
int SystemUnlinkHere(const char* name) {
  detail::EngineCall* removing =
      detail::EngineCall::CurrentOn(detail::EngineCall::Kind::RemoveBeside, name);
  if (!removing) return gSystemUnlink(name);
  const std::string_view db = DatabaseOf(name);
  const int rc = detail::UnlinkInFolder(name, FoldersOf(db));
  if (rc != 0 && errno == EXDEV) {
    RefuseMovedFolder(name, db);
    removing->folderMoved = true;
  }
  return rc;
}

// Opens through the layer under, with `beside` (a file beside a database,
// or nullptr) checked as OpenBeside checks it.
template <typename Call>
int OpeningBeside(const char* beside, Call call) {
  if (!beside) return call();
  const detail::EngineCall opening(detail::EngineCall::Kind::OpenBeside, beside);
  return call();
}

// One open file: the layer's part first, then the file of the layer under.
struct File {
  LayerFile layer;
  bool isOpenDb;          // a database, its name kept in gOpen while it is open
  OpenSet::iterator dbName;
  sqlite3_int64 visible;  // a journal's end as the engine sees it; -1: its real end
};

File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
sqlite3_file* Real(sqlite3_file* f) { return Of(f)->layer.under; }

// The length of the super-journal records at the end of a journal of `size`
// bytes: 0 when it ends with none. The records are recognised as the engine
// reads them (a name of 1 to maxName bytes, its length, a checksum and the
// magic bytes, after a 4-byte page number); hiding one may leave another at
// the new end, so all of them are counted. A tail of that shape is hidden
// whatever its checksum: it is no page record of this program's.
sqlite3_int64 SuperJournalTail(sqlite3_file* journal, sqlite3_int64 size, int maxName) {
  sqlite3_int64 end = size;
  for (;;) {
    unsigned char tail[16];
    if (end < 16 || journal->pMethods->xRead(journal, tail, 16, end - 16) != SQLITE_OK) break;
    if (std::memcmp(tail + 8, kJournalMagic, 8) != 0) break;
    const std::uint32_t len = (std::uint32_t{tail[0]} << 24) | (std::uint32_t{tail[1]} << 16) |
                              (std::uint32_t{tail[2]} << 8) | std::uint32_t{tail[3]};
    if (len == 0 || len > static_cast<std::uint32_t>(maxName) ||
        static_cast<sqlite3_int64>(len) > end - 16)
      break;
    end -= 16 + static_cast<sqlite3_int64>(len);
    end = end >= 4 ? end - 4 : 0;
  }
  return size - end;
}

// A journal whose tail is hidden is cut to what the engine sees before the
// engine first changes it (it then holds the database's exclusive lock).
int Unhide(File* s) {
  if (s->visible < 0) return SQLITE_OK;
  sqlite3_file* real = s->layer.under;
  const int rc = real->pMethods->xTruncate(real, s->visible);
  if (rc == SQLITE_OK) s->visible = -1;
  return rc;
}

// The methods the layer changes; every other passes to the file under.
int Close(sqlite3_file* f) {
  File* s = Of(f);
  if (s->isOpenDb) {
    std::lock_guard<std::mutex> lock(gOpenMutex);
    const std::string db = s->dbName->first;
    gOpen.erase(s->dbName);
    s->isOpenDb = false;
    // A refusal nobody took goes with the database's last connection.
    if (gOpen.count(db) == 0) {
      std::lock_guard<std::mutex> refused(gRefusedMutex);
      gRefused.erase(db);
    }
  }
  return Real(f)->pMethods->xClose(Real(f));
}
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  File* s = Of(f);
  if (s->visible >= 0 && offset + amount > s->visible) {
    std::memset(buffer, 0, static_cast<size_t>(amount));
    if (offset < s->visible) {
      const int part = static_cast<int>(s->visible - offset);
      const int rc = Real(f)->pMethods->xRead(Real(f), buffer, part, offset);
      if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
    }
    return SQLITE_IOERR_SHORT_READ;
  }
  return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  const int rc = Unhide(Of(f));
  if (rc != SQLITE_OK) return rc;
  return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  const int rc = Unhide(Of(f));
  if (rc != SQLITE_OK) return rc;
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  File* s = Of(f);
  const int rc = Real(f)->pMethods->xFileSize(Real(f), size);
  if (rc == SQLITE_OK && s->visible >= 0 && *size > s->visible) *size = s->visible;
  return rc;
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  File* s = Of(f);
  if (!s->isOpenDb) return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
  // The first call opens the database's `-shm`.
  const std::string shm = s->dbName->first + kShmSuffix;
  return OpeningBeside(shm.c_str(), [&] {
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
  });
}

// The methods of a file, of the version of the file under it (1: no shared
// memory, 2: no memory mapping, 3: both).
sqlite3_io_methods MethodsOfVersion(int version) {
  sqlite3_io_methods methods = PassThroughMethods(version);
  methods.xClose = Close;
  methods.xRead = Read;
  methods.xWrite = Write;
  methods.xTruncate = Truncate;
  methods.xFileSize = FileSize;
  if (version >= 2) methods.xShmMap = ShmMap;
  return methods;
}
const sqlite3_io_methods* MethodsOf(int version) {
  static const sqlite3_io_methods methods[3] = {MethodsOfVersion(1), MethodsOfVersion(2),
                                                MethodsOfVersion(3)};
  return &methods[version < 1 ? 0 : version > 3 ? 2 : version - 1];
}

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  File* s = new (f) File{};
  // Only a transaction over several files reads or writes a super-journal,
  // and this program makes none: a journal naming one was not written here.
  if (flags & SQLITE_OPEN_SUPER_JOURNAL) return SQLITE_CANTOPEN;
  sqlite3_file* real = reinterpret_cast<sqlite3_file*>(s + 1);
  s->layer.under = real;
  s->isOpenDb = false;
  s->visible = -1;
  const bool beside = (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) != 0;
  // Under a layer whose open cannot be replaced, what stands there is at
  // least looked at first.
  if (beside && !gSystemOpen && name && Refuses(name)) return SQLITE_CANTOPEN;
  // A main database that a connection said it is to be (it walked the path
  // and checked what stands there) is opened as that file or not at all.
  detail::ExpectOpen* expected =
      (flags & SQLITE_OPEN_MAIN_DB) != 0 && gSystemOpen ? detail::ExpectOpen::Take() : nullptr;
  if (expected) expected->BeginOpen();
  int rc = OpeningBeside(beside ? name : nullptr,
                         [&] { return gReal->xOpen(gReal, name, real, flags, outFlags); });
  if (expected) expected->EndOpen();
  if (rc != SQLITE_OK) {
    if (real->pMethods) real->pMethods->xClose(real);
    return rc;
  }
  if (!real->pMethods) return SQLITE_CANTOPEN;
  if ((flags & SQLITE_OPEN_MAIN_JOURNAL) != 0) {
    sqlite3_int64 size = 0;
    rc = real->pMethods->xFileSize(real, &size);
    if (rc != SQLITE_OK) {
      real->pMethods->xClose(real);
      return rc;
    }
    const sqlite3_int64 tail = SuperJournalTail(real, size, vfs->mxPathname);
    if (tail > 0) s->visible = size - tail;
  }
  if ((flags & SQLITE_OPEN_MAIN_DB) != 0 && name) {
    detail::FolderRef folder = expected ? expected->folder() : detail::HoldFolderOf(name);
    std::lock_guard<std::mutex> lock(gOpenMutex);
    s->dbName = gOpen.emplace(name, folder);
    s->isOpenDb = true;
  }
  const int version = real->pMethods->iVersion;
  s->layer.base.pMethods = MethodsOf(version);
  return SQLITE_OK;
}

// True when `name` is the `-journal`, `-wal` or `-shm` of a database open
// through this layer.
bool OwnFileOfOpenDatabase(std::string_view name) {
  const std::string_view db = DatabaseOf(name);
  if (db.empty()) return false;
  std::lock_guard<std::mutex> lock(gOpenMutex);
  return gOpen.count(db) > 0;
}

// Why the file beside a database at `side` cannot be removed by the user
// running the program, so that the database cannot be settled: a file of
// another user in a folder that lets only the owners remove their files (a
// sticky one, as a shared folder is), or a folder the user may not write.
// "" for any other reason (a disk error, which the failure tells).
std::string WhyNotRemoved(const std::string& side) {
  const std::string named = NamedSide(side) + " cannot be settled: ";
  const std::string folder = detail::FolderOfPath(side);
  struct stat file {}, dir {};
  if (::lstat(side.c_str(), &file) == 0 && ::stat(folder.c_str(), &dir) == 0 &&
      (dir.st_mode & S_ISVTX) != 0 && file.st_uid != ::geteuid() && dir.st_uid != ::geteuid()) {
    return named + "it belongs to " + detail::AnotherUserText(file.st_uid) + ", and its folder '" +
           folder +
           "' lets only a file's owner remove it, so this user may play it back but not remove "
           "it; it was left for its owner to open the file";
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return named + "this user may not remove files from its folder '" + folder +
           "'; it was left alone";
  return "";
}

// A file beside a database that is not played back is not deleted either.
// One the engine played back but could not remove keeps the database from
// being settled: the layer tells why.
int Delete(sqlite3_vfs*, const char* name, int syncFolder) {
  if (!name || !OwnFileOfOpenDatabase(name) || !LookAt(name, DatabaseOf(name)).empty())
    return SQLITE_IOERR_DELETE;
  detail::EngineCall removing(detail::EngineCall::Kind::RemoveBeside, name);
  const int rc = gReal->xDelete(gReal, name, syncFolder);
  if ((rc & 0xff) == SQLITE_IOERR && rc != SQLITE_IOERR_DELETE_NOENT && !removing.folderMoved) {
    std::string why = WhyNotRemoved(name);
    if (!why.empty()) KeepRefusal(DatabaseOf(name), std::move(why));
  }
  return rc;
}

// The engine asks whether a journal is there before it plays it back: one
// that is not played back is refused here, before anything opens it. The
// engine asks before every read of the file, and nearly always nothing is
// there: what stands there is looked at only when the layer under finds
// something. What it does not count (an empty file, a link that leads
// nowhere) is neither read nor removed, and its open (for a write) is
// refused as OpenBeside refuses it.
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  const int rc = gReal->xAccess(gReal, name, flags, out);
  if (rc != SQLITE_OK || *out == 0 || !name || !Refuses(name)) return rc;
  *out = 0;
  return SQLITE_IOERR_ACCESS;
}

// The engine makes a database's name whole (every link on it resolved)
// before it opens it. A name a connection walked and resolved (it said which
// file it is to be) that the engine can no longer resolve as it stands (a
// link on it now, or a name on it that changed between two looks) was
// changed meanwhile: its open is refused as another file would be.
// A name too long is no change: the open fails for it, and says so. Too
// long is a name the system refuses, or one that leaves no room for its
// journal's name within the engine's longest name (the engine refuses to
// open a database whose journal it could not name: 504 bytes of 512).
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  const int rc = gReal->xFullPathname(gReal, name, size, out);
  const int error = errno;
  detail::ExpectOpen* expected = detail::ExpectOpen::Pending();
  if (expected && name) {
    // The whole name, or (where the engine could not make it whole) the
    // name as given, which the walk made whole already.
    const std::size_t whole = std::strlen(rc == SQLITE_OK ? out : name);
    const std::size_t room = static_cast<std::size_t>(gReal->mxPathname);
    if ((rc != SQLITE_OK && error == ENAMETOOLONG) ||
        whole + std::strlen(kJournalSuffix) > room)
      expected->NoteError(ENAMETOOLONG);
    else if (rc != SQLITE_OK)
      expected->RefuseName();
  }
  errno = error;
  return rc;
}

// The layer goes in as the program starts, before any file is opened.
[[maybe_unused]] const bool kInstalled = (InstallJournalGuard(), true);

}  // namespace

void InstallJournalGuard() {
  static std::once_flag once;
  std::call_once(once, [] {
    gReal = sqlite3_vfs_find(nullptr);
    if (!gReal) return;
    static sqlite3_vfs vfs =
        PassThroughVfs(gReal, "kelvo-journal-guard", static_cast<int>(sizeof(File)));
    vfs.xOpen = Open;
    vfs.xDelete = Delete;
    vfs.xAccess = Access;
    vfs.xFullPathname = FullPathname;
    // The layer under opens, looks at and removes the files through the
    // system's calls, which it lets be replaced: a main database a
    // connection said it is to be is opened as ExpectOpen opens it, a file
    // beside a database as OpenBeside opens it, and removed from the folder
    // the database was opened in.
    if (gReal->iVersion >= 3 && gReal->xGetSystemCall && gReal->xSetSystemCall) {
      const auto replace = [](const char* call, auto& system, auto here) {
        system = reinterpret_cast<std::remove_reference_t<decltype(system)>>(
            gReal->xGetSystemCall(gReal, call));
        if (system) gReal->xSetSystemCall(gReal, call, reinterpret_cast<sqlite3_syscall_ptr>(here));
      };
      replace("stat", gSystemStat, SystemStatHere);
      replace("unlink", gSystemUnlink, SystemUnlinkHere);
      // The main database's open is checked only where its stat is too.
      if (gSystemStat) replace("open", gSystemOpen, SystemOpenHere);
    }
    sqlite3_vfs_register(&vfs, 1);
  });
}

std::string JournalRefusal(const std::string& path) {
  InstallJournalGuard();
  if (!gReal) return "";
  // The names the engine gives the files beside it: beside its full name.
  std::string full(static_cast<std::size_t>(gReal->mxPathname) + 1, '\0');
  if ((gReal->xFullPathname(gReal, path.c_str(), static_cast<int>(full.size()), full.data()) &
       0xff) == SQLITE_OK)
    full.resize(std::strlen(full.c_str()));
  else
    full = path;
  return JournalRefusalBeside(full);
}

std::string JournalRefusalBeside(const std::string& name) {
  for (std::string_view side : kEngineFileSuffixes) {
    std::string why = LookAt(name + std::string(side), name);
    if (!why.empty()) return why;
  }
  return "";
}

std::string TakeJournalRefusal(const char* engineName, bool* folderMoved) {
  if (folderMoved) *folderMoved = false;
  if (!engineName) return "";
  std::lock_guard<std::mutex> lock(gRefusedMutex);
  const auto it = gRefused.find(std::string_view(engineName));
  if (it == gRefused.end()) return "";
  const Refusal taken = std::move(it->second);
  gRefused.erase(it);
  if (folderMoved) *folderMoved = taken.moved;
  return taken.text;
}

}  // namespace kelvo::db
