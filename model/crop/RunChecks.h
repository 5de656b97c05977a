// The checks an experiment passes before it is run, in one place for every
// way to start a run: the experiment editor's Run and Validate, the
// experiment list's run of several experiments through the editors, and
// kelvo-bench with the other headless runs. Each check and its message is
// here once; a refused experiment gets its reason back as text, and the
// caller says it (a window in one message box, a batch in its run log too).
// Where the files are looked for is the caller's: the editor searches as the
// file finders do (foundation/FindFiles.h), a headless run reads the files it
// was given. No toolkit is involved.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/crop/RunParameters.h"
#include "platform/ui/Ui.h"

namespace kelvo::crop {

// The checks, in the order they are made.
enum class RunCheck {
  SoilId,        // "A soil must be identified."
  Soil,          // no file holds the soil id
  StationId,     // "A weather station must be identified."
  Station,       // no file holds the station id
  RunParameter,  // start year, start day, years, output interval
  BaseRow,       // the caller's own step before the rotation (the editor saves its row)
  Rotation,      // "Rotation components must be identified."
  Planting,      // "A planting record must be added for each rotation component."
  Crop,          // crop model, species, or no file holds the species
};

struct RunRefusal {
  RunCheck check;
  std::string message;  // what the user is told, and what a batch logs
  ui::Icon icon = ui::Icon::Exclamation;
  RunParameter parameter = RunParameter::StartYear;  // the one refused (RunCheck::RunParameter)
};

// A planting row's crop model (as stored; compared upper-cased) and species.
struct PlantingToCheck {
  std::string cropMod;
  std::optional<std::string> speciesId;  // nullopt when missing or empty
};

// The experiment as the checks see it, and where its files are found.
struct RunCheckSubject {
  // The ids and run parameters as the run will use them (blanks around the
  // ids do not count).
  std::string soilId, stationId;
  std::string startYear, startDay, years, outputInterval;
  // Finders: true with path := the file that holds the id; a file found
  // nowhere leaves path as it was.
  std::function<bool(const std::string& soilId, std::string& path)> findSoil;
  std::function<bool(const std::string& stationId, std::string& path)> findStation;
  // Species id, crop model "S" or "C" (upper case).
  std::function<bool(const std::string& cropMod, const std::string& speciesId, std::string& path)>
      findCrop;
  // Optional: called once the run parameters passed, before the rotation
  // is judged; a refusal it returns stops the checks (the editor saves its
  // base row here).
  std::function<std::optional<RunRefusal>()> beforeRotation;
  // Whether the experiment has a rotation component.
  std::function<bool()> hasRotation;
  // The planting rows whose crop is looked for, in order.
  std::function<std::vector<PlantingToCheck>()> plantings;
  // No planting row passes without a crop search (the editor's planting grid
  // is showing, without a row).
  bool plantingsMayBeEmpty = false;
};

// The files the checks found; each is written only when found.
struct RunCheckFiles {
  std::string sdb, wdb, cdb;  // cdb: the file of the first planting row's species
};

// The first check the experiment fails, with its reason; nullopt when it
// may run. In order: the soil id is given and a file holds it; the same for
// the station; the run parameters (CheckRunParameters); beforeRotation; a
// rotation component; a planting row (unless plantingsMayBeEmpty); for each
// planting row its crop model, its species and a file that holds it.
std::optional<RunRefusal> CheckExperimentRun(const RunCheckSubject& subject, RunCheckFiles& found);

}  // namespace kelvo::crop
