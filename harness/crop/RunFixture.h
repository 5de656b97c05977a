// Fixture files of a run for the run driver's tests and the run benchmark: a
// results, experiment, soil and weather file made from the program folder's
// templates in a fresh folder, with a loam soil, a station with synthetic
// weather, and an experiment whose rows each test adds; and the run log
// lines a test reads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/crop/RunExperiment.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ScriptedUi.h"

namespace kelvo::crop::test {

class RunFiles {
 public:
  // Makes the files in a new folder below the temporary folder, named after
  // the test; points SystemDbPath at the program folder's Kelvo.Gdb, clears
  // the status window and installs a scripted user interface.
  explicit RunFiles(const std::string& name);
  ~RunFiles();

  std::string Folder, Xdb, Rdb, Sdb, Wdb, Cdb;
  double ExpID = 20260101120000;
  ui::ScriptedUi Ui;

  // Weather of the station "TEST" for the years first..last (every day), with
  // rain on about a third of the days; skipDoy leaves one day out of the first year.
  void AddWeather(int first, int last, int skipDoy = -1);
  // The experiment row: start (year, day), years, output interval.
  void AddExperiment(int SYear, int SDOY, int NYrs, int Frop, bool water = true,
                     bool nitrogen = true, bool phosphorus = true);
  // Mineral N of the fixture loam at the start, as a spring soil holds it:
  // 8 ppm down to 30 cm, 4 ppm to 60 cm, 2 ppm below (about 78 kg N/ha),
  // in the experiment's initial conditions.
  void AddInitialNitrogen();
  // A two-component simple-crop rotation on the initial mineral N: maize planted on day 120 of 2001
  // with residue, tillage, fertilizer and two irrigations, harvested on day
  // 290; then soybean planted on day 130 of 2002, harvested on day 300.
  void AddRotation();
  // A simple-crop maize component "Maize", first in the rotation of the
  // experiment expId: planted on day 120 of 2001 (8 plants per m2, rows
  // 75 cm apart, 5 cm deep) and harvested on day 290 (half the by-product
  // harvested, half the residue knocked down). Its irrigation follows the
  // dated rows the caller adds when datedIrrigation, else it has none; it has
  // no fertilizer, residue or tillage.
  void AddMaize(double expId, double rcId, bool datedIrrigation = false);
  // `count` irrigation rows of 1 mm (method IR001) of component rcId of the
  // fixture's experiment, dated one a day from day 1 of `fromYear`, 365 a
  // year (every day lies in its year).
  void AddDailyIrrigation(double rcId, int count, int fromYear);
  // Runs SQL on one of the files.
  void Exec(const std::string& file, const std::string& sql,
            const std::vector<db::Value>& params = {});
  // Runs the experiment with the fixture's files.
  crop::RunOutcome Run();

  // Rows of a query on the results file.
  long Count(const std::string& sql);
  double Number(const std::string& sql);
};

// The warnings list of the status window.
std::vector<std::string> ErrorLines();
bool HasErrorContaining(const std::string& text);
// The figure of the first harvest's event line ("Harvested Maize 2250.0
// kg/ha") [kg ha-1]; -1 when none.
double HarvestLineYield();

}  // namespace kelvo::crop::test
