// What stands at a path, looked at before a database file there is opened,
// written or replaced: whether it can be a database file at all, and whether
// it may be written.
#pragma once

#include <string>

namespace kelvo::db {

// Why a path cannot be a database file Kelvo opens or replaces: "" for a
// regular file or a path where nothing stands yet; otherwise the reason in
// words ("'x' is a folder, not a file."). Symbolic links are followed.
std::string NotARegularFileReason(const std::string& path);

// Why a file must not be written: "The file '<path>' is read-only." when no
// write permission bit is set (a user's mark that the file is not to be
// changed, which holds for root too, who may write any file) or this process
// may not write it; "" otherwise, also where nothing stands yet.
std::string ReadOnlyReason(const std::string& path);

}  // namespace kelvo::db
