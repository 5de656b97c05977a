// The recent-file list KELVO.LST, rewritten through KELVO.TMP.
#include "foundation/RecentFiles.h"

#include "foundation/DataFiles.h"
#include "foundation/DataFilesInt.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/TextFile.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace kelvo {

std::string RecentListPath() { return PathNoCase(ProgramFolder(), kRecentListName); }

std::vector<std::string> ReadRecentFiles() {
  std::string list = RecentListPath();
  if (!FileExists(list)) return {};
  try {
    return ReadListItems(list);
  } catch (const std::exception&) {
    return {};
  }
}

std::vector<std::string> RecentFileMenuEntries(int count) {
  std::vector<std::string> entries;
  for (const std::string& item : ReadRecentFiles()) {
    if (static_cast<int>(entries.size()) >= count) break;
    if (FileExists(item)) entries.push_back(item);
  }
  return entries;
}

namespace {

// Replaces the list with `items` through KELVO.TMP and tells the windows;
// false when it could not be written (the old list then stays as it was).
bool WriteRecentList(const std::vector<std::string>& items) {
  bool written = false;
  std::string scratch = PathNoCase(ProgramFolder(), kRecentScratchName);
  try {
    WriteListFile(scratch, items);
    std::error_code ec;
    fs::rename(scratch, RecentListPath(), ec);  // replaces the old list in one step
    written = !ec;
    if (ec) fs::remove(scratch, ec);
  } catch (const std::exception&) {
    written = false;
  }
  if (DataFileHooks().recentFilesChanged) DataFileHooks().recentFilesChanged();
  return written;
}

}  // namespace

bool AddRecentFile(const std::string& path) {
  std::vector<std::string> items{path};
  for (const std::string& item : ReadRecentFiles()) {
    if (static_cast<int>(items.size()) >= RecentFileLimit) break;
    if (!FileExists(item)) continue;
    bool again = false;
    for (const std::string& kept : items) again = again || datafiles::SameFile(item, kept);
    if (!again) items.push_back(item);
  }
  return WriteRecentList(items);
}

bool DropRecentFile(const std::string& path) {
  std::vector<std::string> items = ReadRecentFiles();
  if (std::erase(items, path) == 0) return true;
  return WriteRecentList(items);
}

}  // namespace kelvo
