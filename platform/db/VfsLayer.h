// A file layer of SQLite's over another, and the open files of one: what the
// journal guard and the tests' failing disks are built on.
#pragma once

#include <sqlite3.h>

namespace kelvo::db {

// A file layer named `name` whose every method passes to the layer `under`
// (kept in its pAppData), with room in each open file for a layer's own part
// of `ownFileSize` bytes before the file of the layer under. A layer sets the
// methods it changes (xOpen always: an open file's methods are the layer's
// own) and registers it.
sqlite3_vfs PassThroughVfs(sqlite3_vfs* under, const char* name, int ownFileSize);

// The start of a layer's own part of an open file: the file the engine sees,
// whose methods are the layer's, and the file of the layer under, which the
// layer's open puts after its own part. A layer's own part begins with it.
struct LayerFile {
  sqlite3_file base;
  sqlite3_file* under;
};

// The methods of an open file that pass every call to the file under it
// (LayerFile::under), as many as the file under has (`version` 1: no shared
// memory, 2: no memory mapping, 3: both). A layer sets the methods it
// changes.
sqlite3_io_methods PassThroughMethods(int version);

}  // namespace kelvo::db
