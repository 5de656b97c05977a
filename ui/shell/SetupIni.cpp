// kelvo.ini: reading with fallbacks, writing, and the setup window's folder test.
#include "ui/shell/SetupIni.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/TextFile.h"

namespace kelvo {

// Loads and saves the setup window's folders and its help flag as a list file whose records are
// matched by position: the folders in SetupBox order, then the flag. Loading replaces a stored
// folder that no longer exists with a fallback, and saving does the same before it writes. Both
// use one existence test, which an empty folder passes. Saving can also refuse, by returning the
// box for which no folder was found.
std::string KelvoIniPath() { return PathNoCase(ProgramFolder(), kSetupFileName); }

std::string DataFolder() { return JoinPath(ProgramFolder(), "Data"); }

// With HOME set to /home/u, ImpSoilDir gives dssat35/soil below it and ImpXDir gives dssat35
// itself. An unset or empty HOME puts dssat35 under the program folder. Callers test whether the
// result exists.
std::string DssatFolder(SetupBox importKind) {
  const char* home = std::getenv("HOME");
  std::string base = JoinPath(home && *home ? home : ProgramFolder(), "dssat35");
  switch (importKind) {
    case ImpSoilDir: return JoinPath(base, "soil");
    case ImpWeaDir: return JoinPath(base, "weather");
    default: return base;
  }
}

bool SetupDirExists(const std::string& folder) { return folder.empty() || DirExists(folder); }

namespace {

// Relies on the import boxes coming last in SetupBox, from ImpXDir on.
bool IsImport(int i) { return i >= ImpXDir; }

// The value of a box without kelvo.ini.
std::string DefaultFolder(int i) {
  const std::string data = DataFolder();
  switch (i) {
    case SoilDir:
    case WeatherDir: return DirExists(data) ? data : ProgramFolder();
    case CropDir: return ProgramFolder();
    case ExpDir: return "";
    default: {
      std::string dssat = DssatFolder(static_cast<SetupBox>(i));
      if (DirExists(dssat)) return dssat;
      return DirExists(data) ? data : ProgramFolder();
    }
  }
}

// The value of a box from its stored record.
std::string StoredFolder(int i, const std::string& record) {
  // An empty record passes too, so a box saved blank stays blank instead of getting a fallback.
  if (SetupDirExists(record)) return record;
  const std::string data = DataFolder();
  if (i == CropDir) return ProgramFolder();
  if (IsImport(i)) {
    std::string dssat = DssatFolder(static_cast<SetupBox>(i));
    if (DirExists(dssat)) return dssat;
  }
  return DirExists(data) ? data : ProgramFolder();
}

}  // namespace

SetupValues LoadSetupValues() {
  SetupValues values;
  std::vector<std::string> records;
  const std::string ini = KelvoIniPath();
  if (FileExists(ini)) {
    try {
      records = ReadListItems(ini);
      // Set after the read, so a read that throws leaves the flag at its initial value.
      values.fromFile = true;
    } catch (const std::runtime_error&) {
      records.clear();  // unreadable: the values without a settings file
    }
  }
  // A short file is accepted: with three records, boxes 0 to 2 come from the file and the rest
  // from DefaultFolder.
  for (int i = 0; i < SetupFolderCount; ++i)
    values.folders[i] = i < static_cast<int>(records.size()) ? StoredFolder(i, records[i])
                                                            : DefaultFolder(i);
  if (records.size() > SetupFolderCount) values.showHelp = Val(records[SetupFolderCount]) == 1;
  return values;
}

std::optional<SetupBox> SaveSetupValues(const std::array<std::string, SetupFolderCount>& boxes,
                                           bool showHelp) {
  std::vector<std::string> records;
  const std::string data = DataFolder();
  for (int i = 0; i < SetupFolderCount; ++i) {
    std::string value = boxes[i];
    if (!SetupDirExists(value)) {
      std::string dssat = IsImport(i) ? DssatFolder(static_cast<SetupBox>(i)) : "";
      if (!dssat.empty() && DirExists(dssat)) value = dssat;
      else if (DirExists(data)) value = data;
      else return static_cast<SetupBox>(i);
    }
    records.push_back(value);
  }
  records.push_back(showHelp ? " 1" : " 0");
  WriteListFile(KelvoIniPath(), records);
  return std::nullopt;
}

std::string SetupFolderMessage(SetupBox folder) {
  switch (folder) {
    case SoilDir: return "The specified soil file directory was not found.";
    case WeatherDir: return "The specified weather file directory was not found.";
    case CropDir: return "The specified crop file directory was not found.";
    case ExpDir: return "The specified experiement file directory was not found.";
    case ImpXDir: return "The specified directory for importing DSSAT File-X's was not found.";
    case ImpSoilDir: return "The specified directory for importing DSSAT soil files was not found.";
    case ImpWeaDir: return "The specified directory for importing DSSAT weather files was not found.";
  }
  return "";
}

}  // namespace kelvo
