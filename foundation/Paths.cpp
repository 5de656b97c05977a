// Paths and files.
#include "foundation/Paths.h"

#include <filesystem>
#include <system_error>

#include "foundation/Numeric.h"
#include "platform/ui/Ui.h"

namespace fs = std::filesystem;

namespace kelvo {

namespace {
std::string g_programFolder;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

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
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    g_programFolder = ec ? fs::current_path(ec).string() : exe.parent_path().string();
  }
  return g_programFolder;
}

void SetProgramFolder(const std::string& folder) {
  g_programFolder = folder;
  while (g_programFolder.size() > 1 && IsSeparator(g_programFolder.back()))
    g_programFolder.pop_back();
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  std::string f = Trim(folder);
  std::string n = Trim(name);
  if (f.empty()) return n;
  bool fSep = IsSeparator(f.back());
  bool nSep = !n.empty() && IsSeparator(n.front());
  if (fSep && nSep) return f.substr(0, f.size() - 1) + n;
  if (fSep || nSep) return f + n;
  return f + "/" + n;
}

void SplitPath(const std::string& path, std::string& folder, std::string& name, bool& exists) {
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
  for (fs::directory_iterator it(Trim(folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (EqualNoCase(entry, Trim(name))) return JoinPath(folder, entry);
  }
  return exact;
}

void ShowSaveDialog(const std::string& title, const std::string& filter, std::string& folder,
                    std::string& name, const std::string& defaultExt, bool& ok,
                    const std::string& initialDir, OverwritePrompt prompt) {
  ok = false;
  ui::FileDialogOptions options;
  options.initialDir = initialDir;
  if (!RTrim(title).empty()) options.title = title;
  options.filter = filter;
  options.filterIndex = 1;
  options.defaultExt = defaultExt;
  options.overwritePrompt = prompt == OverwritePrompt::InDialog;
  std::optional<std::string> chosen;
  try {
    chosen = ui::SaveFileDialog(options);
  } catch (const std::exception&) {
    return;
  }
  if (!chosen || chosen->empty()) return;
  name = *chosen;
  bool exists = false;
  SplitPath(*chosen, folder, name, exists);
  ok = true;
}

bool ConfirmReplacing(const std::string& target) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(target, ec)) || ec) return true;
  return ui::AskDelete("The file '" + target + "' already exists.  Do you want to replace it?",
                       ui::Buttons::YesNo, ui::Icon::Exclamation);
}

}  // namespace kelvo
