// Paths and files.
#include "foundation/Paths.h"

#include <filesystem>
#include <system_error>

#include "foundation/Numeric.h"
#include "platform/ui/Ui.h"

namespace fs = std::filesystem;

namespace kelvo {

namespace {
// Joins, splits and tests paths, and runs the save dialog on top of these helpers. The program
// folder is kept in this one variable, found on first use unless SetProgramFolder filled it
// earlier; setting it to an empty text makes the next ProgramFolder call find it again. The file
// tests take error codes instead of exceptions, so a failing file system reads as "not there".
// ShowSaveDialog passes the chosen path to SplitPath, which in turn asks FileExists.
std::string g_programFolder;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Folds only ASCII letters; all other bytes, such as those of UTF-8 accented letters, must be
// identical.
bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}
}  // namespace

std::string ProgramFolder() {
  if (g_programFolder.empty()) {
    std::error_code ec;
    // On Linux this link names the running executable; where it cannot be read, the current folder
    // serves instead.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    g_programFolder = ec ? fs::current_path(ec).string() : exe.parent_path().string();
  }
  return g_programFolder;
}

void SetProgramFolder(const std::string& folder) {
  g_programFolder = folder;
  // Stopping at one character keeps the root folder "/" from becoming empty.
  while (g_programFolder.size() > 1 && IsSeparator(g_programFolder.back()))
    g_programFolder.pop_back();
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  std::string f = Trim(folder);
  std::string n = Trim(name);
  if (f.empty()) return n;
  bool fSep = IsSeparator(f.back());
  bool nSep = !n.empty() && IsSeparator(n.front());
  // "data/" and "/a.txt" would double the separator, so one is dropped: "data/a.txt".
  if (fSep && nSep) return f.substr(0, f.size() - 1) + n;
  if (fSep || nSep) return f + n;
  return f + "/" + n;
}

void SplitPath(const std::string& path, std::string& folder, std::string& name, bool& exists) {
  // Testing before decrementing lets the unsigned index reach 0 without wrapping. "/data/run.txt"
  // gives "/data/" and "run.txt".
  for (std::size_t i = path.size(); i-- > 0;) {
    if (IsSeparator(path[i])) {
      folder = RTrim(path.substr(0, i + 1));
      name = RTrim(path.substr(i + 1));
      exists = FileExists(folder + name);
      return;
    }
  }
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(path, ec)) return false;
  auto size = fs::file_size(path, ec);
  // A failed file_size returns the largest possible number, so the size alone would pass for a
  // filled file.
  return !ec && size > 0;
}

bool DirExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

std::string PathNoCase(const std::string& folder, const std::string& name) {
  std::string exact = JoinPath(folder, name);
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact;
  // A folder that cannot be opened yields the end iterator, which leads to the joined path below.
  // Among several names differing only in case, the first in directory order wins.
  for (fs::directory_iterator it(Trim(folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (EqualNoCase(entry, Trim(name))) return JoinPath(folder, entry);
  }
  return exact;
}

void ShowSaveDialog(const std::string& title, const std::string& filter, std::string& folder,
                    std::string& name, const std::string& defaultExt, bool& ok,
                    const std::string& initialDir, OverwritePrompt prompt, int* type) {
  ok = false;
  ui::FileDialogOptions options;
  options.initialDir = initialDir;
  if (!RTrim(title).empty()) options.title = title;
  options.filter = filter;
  options.filterIndex = 1;
  options.defaultExt = defaultExt;
  options.overwritePrompt = prompt == OverwritePrompt::InDialog;
  std::optional<ui::FileChoice> chosen;
  try {
    chosen = ui::SaveFileChoice(options);
  } catch (const std::exception&) {
    // A dialog that fails looks like a cancel to the caller, with ok still false.
    return;
  }
  if (!chosen || chosen->path.empty()) return;
  // SplitPath leaves its outputs alone when the path has no separator, so the name is set
  // beforehand.
  name = chosen->path;
  bool exists = false;
  SplitPath(chosen->path, folder, name, exists);
  if (type) *type = chosen->filterIndex;
  ok = true;
}

std::string ExtensionOfType(const std::string& filter, int index, const std::string& fallback) {
  // The filter alternates a type's words and its patterns: the patterns of
  // type i are its (2i)th part.
  std::string::size_type start = 0;
  // With "Text|*.txt|All|*.*", index 2 reaches part 4, "*.*", whose "*" gives the fallback. An
  // index below 1 skips the loop.
  for (int part = 1; index >= 1 && start <= filter.size(); ++part) {
    const std::string::size_type bar = filter.find('|', start);
    const std::string text =
        filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (part == 2 * index) {
      const std::string pattern = Trim(text);
      // At least three characters guarantee a first letter after "*.", which spelled[0] relies on.
      if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) return fallback;
      const std::string ext = pattern.substr(2);
      if (ext.find_first_of("*?;. ") != std::string::npos) return fallback;
      std::string spelled = ext;
      for (char& c : spelled)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (spelled[0] >= 'a' && spelled[0] <= 'z')
        spelled[0] = static_cast<char>(spelled[0] - 'a' + 'A');
      return spelled;
    }
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return fallback;
}

bool ConfirmReplacing(const std::string& target) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a link whose target is gone still counts as
  // standing there.
  if (!fs::exists(fs::symlink_status(target, ec)) || ec) return true;
  return ui::AskDelete("The file '" + target + "' already exists.  Do you want to replace it?",
                       ui::Buttons::YesNo, ui::Icon::Exclamation);
}

}  // namespace kelvo
