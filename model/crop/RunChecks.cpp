// The checks an experiment passes before it is run (see RunChecks.h).
#include "model/crop/RunChecks.h"

#include "foundation/FindFiles.h"
#include "foundation/Numeric.h"

namespace kelvo::crop {

namespace {

// The miss brings its own message and icon, so a refusal made here can show another icon than the
// default Exclamation.
RunRefusal Refusal(RunCheck check, const SearchMiss& miss) {
  return RunRefusal{check, miss.message, miss.icon};
}

}  // namespace

// Returns at the first failure, so no later callback is called; files that earlier checks found
// stay in found even when a later one refuses.
std::optional<RunRefusal> CheckExperimentRun(const RunCheckSubject& s, RunCheckFiles& found) {
  // The soil, then the station: an empty id, or an id no file holds.
  const std::string soil = Trim(s.soilId);
  if (soil.empty()) return RunRefusal{RunCheck::SoilId, "A soil must be identified."};
  // A finder that was not set counts as an id no file holds.
  if (!s.findSoil || !s.findSoil(soil, found.sdb))
    return Refusal(RunCheck::Soil, SoilNotFound(soil));
  const std::string station = Trim(s.stationId);
  if (station.empty())
    return RunRefusal{RunCheck::StationId, "A weather station must be identified."};
  if (!s.findStation || !s.findStation(station, found.wdb))
    return Refusal(RunCheck::Station, StationNotFound(station));
  if (const auto bad = CheckRunParameters(s.startYear, s.startDay, s.years, s.outputInterval)) {
    RunRefusal r{RunCheck::RunParameter, bad->message};
    r.parameter = bad->parameter;
    return r;
  }
  // Unlike the finders, this step passes when it is not set.
  if (s.beforeRotation)
    if (auto refused = s.beforeRotation()) return refused;
  if (!s.hasRotation || !s.hasRotation())
    return RunRefusal{RunCheck::Rotation, "Rotation components must be identified."};
  const std::vector<PlantingToCheck> plantings =
      s.plantings ? s.plantings() : std::vector<PlantingToCheck>();
  if (plantings.empty() && !s.plantingsMayBeEmpty)
    return RunRefusal{RunCheck::Planting,
                      "A planting record must be added for each rotation component."};
  bool first = true;
  for (const PlantingToCheck& p : plantings) {
    const std::string mod = UpperCase(p.cropMod);
    // Must come before the search below, which dereferences speciesId and relies on a missing one
    // being refused here.
    if (const auto problem = CropSearchProblem(mod, p.speciesId))
      return Refusal(RunCheck::Crop, *problem);
    // Only the first row starts from and updates found.cdb: with species found in A, then B, cdb
    // stays A, and B is dropped once its row passes.
    std::string path = first ? found.cdb : std::string();
    if (!s.findCrop || !s.findCrop(mod, *p.speciesId, path))
      return Refusal(RunCheck::Crop, CropNotFound(*p.speciesId));
    if (first) found.cdb = path;
    first = false;
  }
  return std::nullopt;
}

}  // namespace kelvo::crop
