// The program's own files and the look at whether a path reaches one of them.
#include "foundation/ProgramFiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "platform/files/FileIdentity.h"
#include "platform/ui/Ui.h"

namespace fs = std::filesystem;

namespace kelvo {

namespace {

// True when the build's list of the program folder's files (KELVO_PROGRAM_FILES,
// separated by ",") holds `name`.
constexpr bool BuiltListHolds(std::string_view name) {
  const std::string_view list = KELVO_PROGRAM_FILES;
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    if (list.substr(start, end - start) == name) return true;
    start = end + 1;
  }
  return false;
}
static_assert(BuiltListHolds(kSystemDbName) && BuiltListHolds(kDictionaryDbName) &&
                  BuiltListHolds(kUserDbName),
              "the program folder's databases are named as the build makes them");

bool Listed(const std::string& name) {
  const std::string lower = LowerAscii(name);
  for (const std::string& own : ProgramFileNames())
    if (lower == own) return true;
  return false;
}

// The name of the program folder's file that `name` names, as it is spelled
// there (letter case ignored).
std::string SpelledInProgramFolder(const fs::path& name) {
  return fs::path(PathNoCase(ProgramFolder(), name.filename().string())).filename().string();
}

// The program's file of that name (as it stands in the program folder).
OwnFile Found(const std::string& name, bool throughLink) {
  OwnFile own;
  own.path = JoinPath(ProgramFolder(), name);
  const std::string lower = LowerAscii(name);
  own.isTemplate = lower.rfind("template.", 0) == 0;
  own.isCropLibrary = lower == LowerAscii(KELVO_CROP_LIBRARY);
  own.throughLink = throughLink;
  return own;
}

}  // namespace

std::string ProgramFilePath(const std::string& name) { return PathNoCase(ProgramFolder(), name); }

const std::vector<std::string>& ProgramFileNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const char* name : {kSetupFileName, kRecentListName, kRecentScratchName,
                             kEditorFileName, kReportFileName, kStatsFileName})
      list.push_back(LowerAscii(name));
    // The build's own list (KELVO_PROGRAM_FILES), separated by ",".
    const std::string built = KELVO_PROGRAM_FILES;
    for (std::size_t start = 0; start <= built.size();) {
      std::size_t end = built.find(',', start);
      if (end == std::string::npos) end = built.size();
      if (end > start) list.push_back(LowerAscii(built.substr(start, end - start)));
      start = end + 1;
    }
    return list;
  }();
  return names;
}

OwnFile OwnFileAt(const std::string& path) {
  if (Trim(path).empty()) return {};
  const std::optional<files::FileId> folder = files::IdOf(ProgramFolder());
  if (!folder) return {};
  std::error_code ec;
  const fs::path given = fs::absolute(path, ec).lexically_normal();
  if (ec) return {};
  // One of them by its name: the name the path leads to (its own links and
  // its folders' followed), or the name as it is spelled, stands in the
  // program folder. The folder is told by what it is (device and inode), so
  // another spelling or a second mount of the program folder is that folder.
  fs::path real = fs::weakly_canonical(given, ec);
  if (ec) real = given;
  const auto inProgramFolder = [&folder](const fs::path& name) {
    return Listed(name.filename().string()) &&
           files::IdOf((name.has_parent_path() ? name.parent_path() : fs::path("/")).string()) ==
               folder;
  };
  if (inProgramFolder(real)) return Found(SpelledInProgramFolder(real), real != given);
  if (real != given && inProgramFolder(given)) return Found(SpelledInProgramFolder(given), false);
  // A file with more than one name may be a second name of one of them,
  // anywhere on its disk.
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0 || file.st_nlink < 2) return {};
  for (fs::directory_iterator it(ProgramFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (Listed(name) && files::IdOf(it->path().string()) == files::IdOfStat(file))
      return Found(name, true);
  }
  return {};
}

std::string OwnFileWords(const std::string& path, const OwnFile& own) {
  if (own.throughLink)
    return "The file '" + path + "' is a link to Kelvo's own file '" + own.path + "'";
  // Named as it stands in the program folder: the name given may differ in
  // its letter case ("crops.Cdb" for crops.cdb).
  return "The file '" + own.path + "' is one of Kelvo's own files";
}

std::string OwnFileOpenRefusal(const std::string& path) {
  const OwnFile own = OwnFileAt(path);
  if (!own || own.isCropLibrary) return "";
  if (own.isTemplate && !own.throughLink) return "Template files cannot be opened.";
  return OwnFileWords(path, own) + " and cannot be opened.";
}

std::string OwnFileWriteRefusal(const std::string& path) {
  const OwnFile own = OwnFileAt(path);
  return own ? OwnFileWords(path, own) + " and cannot be written." : "";
}

bool RefusedAsOwnFileToOpen(const std::string& path) {
  const std::string refusal = OwnFileOpenRefusal(path);
  if (refusal.empty()) return false;
  ui::MsgBox(refusal, ui::Buttons::OK, ui::Icon::Exclamation);
  return true;
}

bool RefusedAsOwnFileToChange(const std::string& path) {
  const OwnFile own = OwnFileAt(path);
  if (!own || own.isCropLibrary) return false;
  ui::MsgBox(OwnFileWords(path, own) + " and cannot be changed.", ui::Buttons::OK,
             ui::Icon::Exclamation);
  return true;
}

bool RefusedAsProgramFile(const std::string& target) {
  const OwnFile own = OwnFileAt(target);
  if (!own) return false;
  if (own.isTemplate && !own.throughLink)
    ui::MsgBox(
        "Template files cannot be created or overwritten.  Please specify another file name.",
        ui::Buttons::OK, ui::Icon::Information);
  else
    ui::MsgBox(OwnFileWords(target, own) +
                   " and cannot be overwritten.  Please specify another file name.",
               ui::Buttons::OK, ui::Icon::Information);
  return true;
}

bool MayWriteChosenFile(const std::string& target) {
  return !RefusedAsProgramFile(target) && ConfirmReplacing(target);
}

}  // namespace kelvo
