// A file layer of SQLite's that passes every call to the layer under it, and
// the methods of its open files that pass every call to the file under them:
// see VfsLayer.h.
#include "platform/db/VfsLayer.h"

namespace kelvo::db {

namespace {

// Finds the layer below through pAppData, which PassThroughVfs fills. A layer built on this must
// leave that field alone, as every function of the file layer here depends on it. Calls hand the
// lower layer its own pointer, not this one, because it may look up its own data there.
sqlite3_vfs* Under(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

// Hands over f itself, with no room skipped for a layer's own part and no LayerFile filled in. The
// file methods below therefore cannot be used on a file opened this way; a layer with its own part
// needs its own xOpen.
int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  return Under(vfs)->xOpen(Under(vfs), name, f, flags, outFlags);
}
int Delete(sqlite3_vfs* vfs, const char* name, int syncFolder) {
  return Under(vfs)->xDelete(Under(vfs), name, syncFolder);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return Under(vfs)->xAccess(Under(vfs), name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return Under(vfs)->xFullPathname(Under(vfs), name, size, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) { return Under(vfs)->xDlOpen(Under(vfs), name); }
void DlError(sqlite3_vfs* vfs, int size, char* out) { Under(vfs)->xDlError(Under(vfs), size, out); }
// Returns a pointer to a function, the form SQLite sets for xDlSym; the brackets around the name
// and its parameters are what make it so.
void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
  return Under(vfs)->xDlSym(Under(vfs), handle, symbol);
}
void DlClose(sqlite3_vfs* vfs, void* handle) { Under(vfs)->xDlClose(Under(vfs), handle); }
int Randomness(sqlite3_vfs* vfs, int size, char* out) {
  return Under(vfs)->xRandomness(Under(vfs), size, out);
}
int Sleep(sqlite3_vfs* vfs, int microseconds) {
  return Under(vfs)->xSleep(Under(vfs), microseconds);
}
int CurrentTime(sqlite3_vfs* vfs, double* out) {
  return Under(vfs)->xCurrentTime(Under(vfs), out);
}
int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
  return Under(vfs)->xGetLastError(Under(vfs), size, out);
}
// This slot exists in a file layer only from interface version 2, and it is called without a
// check, so the layer below must provide it.
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return Under(vfs)->xCurrentTimeInt64(Under(vfs), out);
}

// The cast holds only because base is the first member of LayerFile and a LayerFile begins each
// layer's own part. The layer's open must set under before any of the methods below is called.
sqlite3_file* Under(sqlite3_file* f) { return reinterpret_cast<LayerFile*>(f)->under; }

// Closes the lower file only. Its memory is part of the block the engine allotted for the whole
// open file, so nothing is freed here.
int Close(sqlite3_file* f) { return Under(f)->pMethods->xClose(Under(f)); }
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return Under(f)->pMethods->xRead(Under(f), buffer, amount, offset);
}
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  return Under(f)->pMethods->xWrite(Under(f), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  return Under(f)->pMethods->xTruncate(Under(f), size);
}
int Sync(sqlite3_file* f, int flags) { return Under(f)->pMethods->xSync(Under(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Under(f)->pMethods->xFileSize(Under(f), size);
}
// The lock level is kept by the lower file alone; no copy is held here that could fall out of step
// with it.
int Lock(sqlite3_file* f, int level) { return Under(f)->pMethods->xLock(Under(f), level); }
int Unlock(sqlite3_file* f, int level) { return Under(f)->pMethods->xUnlock(Under(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Under(f)->pMethods->xCheckReservedLock(Under(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Under(f)->pMethods->xFileControl(Under(f), op, arg);
}
int SectorSize(sqlite3_file* f) { return Under(f)->pMethods->xSectorSize(Under(f)); }
int DeviceCharacteristics(sqlite3_file* f) {
  return Under(f)->pMethods->xDeviceCharacteristics(Under(f));
}
// This and the next three methods serve the shared memory of the write-ahead log.
// PassThroughMethods offers them from version 2 on.
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return Under(f)->pMethods->xShmMap(Under(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Under(f)->pMethods->xShmLock(Under(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Under(f)->pMethods->xShmBarrier(Under(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
  return Under(f)->pMethods->xShmUnmap(Under(f), deleteFlag);
}
// Memory-mapped reading, offered from version 3 on. A page fetched through the lower file goes
// back to that same file by Unfetch.
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return Under(f)->pMethods->xFetch(Under(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
  return Under(f)->pMethods->xUnfetch(Under(f), offset, p);
}

}  // namespace

// Pass the version of the lower file's own methods: with 2, the shared memory methods are filled
// in and Fetch and Unfetch stay null, so the engine does not call what the lower file lacks. The
// entries are positional and must keep the order of sqlite3_io_methods. An open file only points
// to its table, so the caller must keep the result for as long as files use it.
sqlite3_io_methods PassThroughMethods(int version) {
  return {version,
          Close,
          Read,
          Write,
          Truncate,
          Sync,
          FileSize,
          Lock,
          Unlock,
          CheckReservedLock,
          FileControl,
          SectorSize,
          DeviceCharacteristics,
          version >= 2 ? ShmMap : nullptr,
          version >= 2 ? ShmLock : nullptr,
          version >= 2 ? ShmBarrier : nullptr,
          version >= 2 ? ShmUnmap : nullptr,
          version >= 3 ? Fetch : nullptr,
          version >= 3 ? Unfetch : nullptr};
}

// The result is a plain value and is not registered here. SQLite keeps the pointer it is
// registered with, so the caller's copy must stay in place while registered, and so must name and
// under, which are stored as pointers.
sqlite3_vfs PassThroughVfs(sqlite3_vfs* under, const char* name, int ownFileSize) {
  sqlite3_vfs vfs{};
  // Version 2 is the one that adds xCurrentTimeInt64; the system call slots of version 3 stay
  // null.
  vfs.iVersion = 2;
  // The engine allots this many bytes for each open file: an own part of 32 over a lower file of
  // 120 makes 152, with the lower file starting at byte 32.
  vfs.szOsFile = ownFileSize + under->szOsFile;
  vfs.mxPathname = under->mxPathname;
  vfs.zName = name;
  vfs.pAppData = under;
  vfs.xOpen = Open;
  vfs.xDelete = Delete;
  vfs.xAccess = Access;
  vfs.xFullPathname = FullPathname;
  vfs.xDlOpen = DlOpen;
  vfs.xDlError = DlError;
  vfs.xDlSym = DlSym;
  vfs.xDlClose = DlClose;
  vfs.xRandomness = Randomness;
  vfs.xSleep = Sleep;
  vfs.xCurrentTime = CurrentTime;
  vfs.xGetLastError = GetLastError;
  vfs.xCurrentTimeInt64 = CurrentTimeInt64;
  return vfs;
}

}  // namespace kelvo::db
