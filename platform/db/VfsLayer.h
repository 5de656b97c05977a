// A file layer of SQLite's over another: what the journal guard and the
// tests' failing disks are built on.
#pragma once

#include <sqlite3.h>

namespace kelvo::db {

// A file layer named `name` whose every method passes to the layer `under`
// (kept in its pAppData), with room in each open file for a layer's own part
// of `ownFileSize` bytes before the file of the layer under. A layer sets the
// methods it changes (xOpen always: an open file's methods are the layer's
// own) and registers it.
sqlite3_vfs PassThroughVfs(sqlite3_vfs* under, const char* name, int ownFileSize);

}  // namespace kelvo::db
