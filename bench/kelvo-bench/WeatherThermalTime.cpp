// kelvo-bench thermal-time: the simple crop's thermal time of every day of
// DSSAT weather files, from the weather alone. The crop development rows
// (schema/rows/tools/gen_development.py) sum it from sowing to an observed
// maturity, so they count it with the model's own ThermalTime.
#include "bench/kelvo-bench/WeatherThermalTime.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "foundation/FieldAccess.h"
#include "foundation/Numeric.h"
#include "import/wth/ImportWeather.h"
#include "model/crop/SimpleCropModel.h"
#include "model/data/SimpleCrop.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace fs = std::filesystem;

namespace kelvo::bench {

namespace {

// A folder of its own below the temporary folder, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder() {
    path_ = fs::temp_directory_path() / ("kelvo_tt_" + std::to_string(::getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

int PrintWeatherThermalTime(const std::vector<std::string>& args, const std::string& templateWdb) {
  float tbase = 0, topt = 0;
  bool haveBase = false, haveOpt = false;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--tbase" && i + 1 < args.size()) {
      tbase = static_cast<float>(Val(args[++i]));
      haveBase = true;
    } else if (args[i] == "--topt" && i + 1 < args.size()) {
      topt = static_cast<float>(Val(args[++i]));
      haveOpt = true;
    } else {
      files.push_back(args[i]);
    }
  }
  if (!haveBase || !haveOpt || files.empty()) return 2;
  const std::string station = wth::StationIdOfFileName(files.front());
  for (const std::string& file : files) {
    if (wth::StationIdOfFileName(file) != station)
      throw std::runtime_error("the weather files are of more than one station: " + file);
  }
  // The files go through the weather import into a scratch weather file, so
  // the days are read as a run reads them.
  ScratchFolder scratch;
  const std::string wdbPath = (scratch.Path() / "tt.Wdb").string();
  fs::copy_file(templateWdb, wdbPath);
  db::Connection wdb(wdbPath);
  for (const std::string& file : files) {
    const wth::WeatherImportSummary s = wth::ImportWth(wdb, file, station);
    if (s.refused) throw std::runtime_error(file + ": " + s.message);
  }
  // A planted crop's own factors (cold, heat, day length) as the reset
  // leaves them; water, nitrogen and phosphorus without stress.
  data::SimpleCrop crop;
  data::ResetSimpleCrop(crop);
  db::Recordset days(wdb,
                     "SELECT [Year], [DOY], [TMAX], [TMIN] FROM [Weather] WHERE [StationID] = ? "
                     "ORDER BY [Year], [DOY]",
                     {db::Value(station)});
  for (; !days.Eof(); days.MoveNext()) {
    const int year = GetFieldInteger(days, "Year");
    const int doy = GetFieldInteger(days, "DOY");
    const float tmax = GetFieldSingle(days, "TMAX");
    const float tmin = GetFieldSingle(days, "TMIN");
    // A run stops with a fatal report on a day without its temperatures.
    if (IsMissingValue(tmax) || IsMissingValue(tmin)) {
      std::printf("%d %d missing\n", year, doy);
      continue;
    }
    const float tt = crop::ThermalTime(crop.ColdFac, 1, crop.HeatFac, 1, crop.PhotoFac, 1, tbase,
                                       tmax, tmin, topt);
    std::printf("%d %d %s %s %.9g\n", year, doy, Trim(Str(tmax)).c_str(),
                Trim(Str(tmin)).c_str(), tt);
  }
  return 0;
}

}  // namespace kelvo::bench
