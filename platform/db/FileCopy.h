// Reading the start of a file, and copying a file's bytes into a new file
// with a failure told in words that name the file that failed and its cause.
#pragma once

#include <cstddef>
#include <string>

namespace kelvo::db {

// Copies the bytes of the open file `from` (named `source`), from its start,
// into the open, empty file `to`, which takes the permissions of `from`.
// Returns "" when done; otherwise what failed: "'<source>' cannot be read:
// ..." or "'<toName>' cannot be written: the disk is full". `toName` is the
// name the user knows the new file by (the file it is to replace), where
// `to` is a work file beside it. Neither descriptor is closed.
std::string CopyFileBytes(int from, const std::string& source, int to, const std::string& toName);

// The first `count` bytes of the file at `path` (a database header, say);
// fewer when the file is shorter, empty when it cannot be read. Read through
// a descriptor that is closed as the layer closes one: closing a plain
// descriptor of a database file would drop every lock the engine holds on it
// in this process, and let another program write it under a connection here.
std::string ReadFileStart(const std::string& path, std::size_t count);

}  // namespace kelvo::db
