// The finders of the file that holds a soil, weather station or crop species:
// the soil and weather finders look first in the file the experiment names
// (chosen with "Set...", or the package's own file, named without a folder)
// when it exists and holds the id; each then looks in the open editors of its kind, then in the files of its
// kind in the experiment file's folder (when the caller gives the experiment
// file), in the folder of the main window's hidden file list (the folder of
// the data file opened last) and in the setup folder of its kind, and stops
// at the first file that holds the id. A search changes none of these
// places: what an earlier search found or missed never moves the next one.
#pragma once

#include "platform/db/Recordset.h"
#include "platform/ui/Ui.h"

#include <optional>
#include <string>

namespace kelvo {

// The file an experiment names for a kind with "Set..." (its field
// "soilfp" or "weatherfp"), trimmed: the soil and weather finders look
// there first. Empty when the row has no such field or it is Null.
std::string NamedFileOf(const db::Recordset& experiment, const char* field);

// Where a named file is: a path with a folder as it stands ("Set..." stores
// the absolute path the user chose); a name without a folder (a package
// names its own files so) in the folder of the experiment file, so that a
// package finds its own files wherever its folder is copied or moved.
// Empty for an empty name.
std::string NamedFilePath(const std::string& named, const std::string& expFile);

// What a search that found nothing says, and with which icon: the finders
// below show it in a message box; the run checks (model/crop/RunChecks.h)
// return it to the window that shows it once.
struct SearchMiss {
  std::string message;
  ui::Icon icon = ui::Icon::Information;
};
SearchMiss SoilNotFound(const std::string& soilId);
SearchMiss StationNotFound(const std::string& stationId);
SearchMiss CropNotFound(const std::string& speciesId);
// A planting row's crop model (upper case) and species as a crop search
// needs them: "Crop model must be identified." when the model is neither
// "S" nor "C", else "Species ID must be identified." when there is no
// species; nullopt when both are there.
std::optional<SearchMiss> CropSearchProblem(const std::string& cropMod,
                                            const std::optional<std::string>& speciesId);

// The searches of FindSoilFile, FindWeatherFile and FindCropFile without a
// message: true with path := the file that holds the id; false with path
// unchanged. LocateCropFile takes the crop model ("S" or "C", upper case)
// and species of a planting row that CropSearchProblem passed.
bool LocateSoilFile(const std::string& soilId, std::string& path, const std::string& expFile = {},
                    const std::string& namedFile = {});
bool LocateWeatherFile(const std::string& stationId, std::string& path,
                       const std::string& expFile = {}, const std::string& namedFile = {});
bool LocateCropFile(const std::string& cropMod, const std::string& speciesId, std::string& path,
                    const std::string& expFile = {});

// Soil id in Soil_Base. In open editors the ids are compared without regard
// to letter case; files compare with their own text rule (case ignored).
// Found: path := the file, found true. Not found: the soil message, path
// unchanged, found false.
void FindSoilFile(const std::string& soilId, std::string& path, bool& found,
                  const std::string& expFile = {}, const std::string& namedFile = {});

// Station id in Stations. In open editors letter case counts. quiet: no
// message when the station is found nowhere.
void FindWeatherFile(const std::string& stationId, std::string& path, bool& found,
                     bool quiet = false, const std::string& expFile = {},
                     const std::string& namedFile = {});

// The species of the first planting row (the rows are moved to their first
// row and left there): CropMod "S" searches Simple_Crop, "C" searches the
// open editors' Complex_Species_Base and the files' Complex_Cultivar.
// "Crop model must be identified." or "Species ID must be identified." when
// the row lacks them (after the open editors were visited).
void FindCropFile(db::Recordset& plantings, std::string& path, bool& found,
                  const std::string& expFile = {});

}  // namespace kelvo
