// The settings file kelvo.ini of the program folder: eight quoted records
// (soil, weather, crop and experiment folders, the File-X, soil and weather
// import folders, the show-data-help flag as " 1" or " 0"), and the fallback
// folders the setup window uses when a stored folder no longer exists. No
// toolkit: the setup window shows and edits what these functions read.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace kelvo {

// The seven folder settings in the file's order.
enum SetupBox { SoilDir, WeatherDir, CropDir, ExpDir, ImpXDir, ImpSoilDir, ImpWeaDir };
inline constexpr int SetupFolderCount = 7;

std::string KelvoIniPath();     // kelvo.ini in the program folder
std::string DataFolder();       // "Data" under the program folder
// The DSSAT folder of an import kind (ImpXDir, ImpSoilDir, ImpWeaDir):
// dssat35, dssat35/soil and dssat35/weather in the user's home folder.
std::string DssatFolder(SetupBox importKind);

// The folder test of the setup window: an empty text counts as existing (the
// current folder), any other text must name an existing folder.
bool SetupDirExists(const std::string& folder);

// What Load puts into the boxes: a value for every box (the file's record or
// its fallback; a box the file does not reach gets the value it has without
// a settings file) and the check box.
struct SetupValues {
  std::array<std::string, SetupFolderCount> folders;
  bool showHelp = true;
  bool fromFile = false;  // kelvo.ini was read (wholly or in part)
};
SetupValues LoadSetupValues();

// Saves the boxes: each folder as typed when it exists, else its fallback
// (the data folder; for an import folder first its DSSAT folder). Returns the
// first folder that has neither (nothing is written then), or nullopt after
// the file was written. Throws std::runtime_error when the file cannot be
// written (the old file then stays as it was).
std::optional<SetupBox> SaveSetupValues(const std::array<std::string, SetupFolderCount>& boxes,
                                           bool showHelp);

// "The specified soil file directory was not found." and its siblings.
std::string SetupFolderMessage(SetupBox folder);

}  // namespace kelvo
