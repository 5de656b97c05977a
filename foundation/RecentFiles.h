// The recent-file list KELVO.LST in the program folder: at most 10 quoted
// paths, newest first, each of a file that existed when the list was written.
// It is rewritten through KELVO.TMP, which is renamed over it.
#pragma once

#include <string>
#include <vector>

namespace kelvo {

// Most entries the list keeps.
inline constexpr int RecentFileLimit = 10;

// Path of KELVO.LST in the program folder.
std::string RecentListPath();

// The list's items in order; none when the list is missing or unreadable.
std::vector<std::string> ReadRecentFiles();

// The first `count` items whose files exist and are not empty (the File
// menu shows four).
std::vector<std::string> RecentFileMenuEntries(int count = 4);

// Puts the path at the top of the list, drops entries of missing or empty
// files and earlier entries of the same file, keeps at most 10, and tells the
// windows (DataFileHooks().recentFilesChanged). The list is replaced only
// when the new one is complete; false when it could not be written (the old
// list then stays as it was).
bool AddRecentFile(const std::string& path);

// Takes the entries that read `path` off the list (a path that may not be
// opened), and tells the windows when there were any. False when the list
// could not be written.
bool DropRecentFile(const std::string& path);

}  // namespace kelvo
