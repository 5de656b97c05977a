// Fuzz target: an experiment file imported into an empty experiment
// database beside the soils and weather of the public DSSAT sets, and the
// first experiments it made run for a short span, so that mutated values
// reach the model. A run the program ends with a fatal report (a missing
// soil, a value the model refuses) is a result, not a fault; a crash, a
// sanitizer report, an uncaught exception or a hang is.
//
// The soils (*.SOL) and weather files (*.WTH, each under the station named by
// the first four letters of its file name, as the experiment files name
// their stations) are imported once per process from KELVO_FUZZ_DATA, by
// default the build's KELVO_SHARED_DATA_DIR (its dssat and dssat-coverage
// folders). Without them every run stops at its soil check.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/RunLog.h"
#include "fuzz/FuzzSupport.h"
#include "harness/crop/BenchRun.h"
#include "import/sol/ImportSoil.h"
#include "import/wth/ImportWeather.h"
#include "import/xfile/ImportXFile.h"
#include "model/crop/RunExperiment.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ScriptedUi.h"

namespace fs = std::filesystem;
using namespace kelvo;

namespace {

// Days each run goes on before it is cancelled, as a user's Cancel Run would.
constexpr long kRunDays = 45;
// Experiments run per input: a file of many treatments would otherwise make
// one input last seconds.
constexpr int kRunsPerInput = 3;

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

fs::path Schema(const char* name) { return fs::path(KELVO_SCHEMA_DIR) / name; }

void CopyOver(const fs::path& from, const fs::path& to) {
  fuzz::CopyFile(from.string(), to.string());
}

// The databases of this process: soil, weather and crop files made once,
// experiment and results files made afresh from the templates for each input.
struct RunFolder {
  fs::path dir;
  bench::BenchFiles files;

  RunFolder() {
    dir = fuzz::InputPath(".run");
    fs::create_directories(dir);
    files.Xdb = (dir / "Fuzz.Xdb").string();
    files.Rdb = (dir / "Fuzz.Rdb").string();
    files.Sdb = (dir / "Fuzz.Sdb").string();
    files.Wdb = (dir / "Fuzz.Wdb").string();
    files.Cdb = (dir / "crops.cdb").string();
    CopyOver(Schema("Template.Sdb"), files.Sdb);
    CopyOver(Schema("Template.Wdb"), files.Wdb);
    CopyOver(Schema("crops.cdb"), files.Cdb);
    const char* env = std::getenv("KELVO_FUZZ_DATA");
    const fs::path data = env && *env ? fs::path(env) : fs::path(KELVO_SHARED_DATA_DIR);
    db::Connection sdb(files.Sdb);
    db::Connection wdb(files.Wdb);
    int soils = 0, stations = 0;
    for (const char* set : {"dssat", "dssat-coverage"}) {
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(data / set / "soil", ec)) {
        if (Upper(e.path().extension().string()) != ".SOL") continue;
        soils += sol::ImportSol(sdb, e.path().string()).soilsImported;
      }
      for (const auto& e : fs::directory_iterator(data / set / "weather", ec)) {
        if (Upper(e.path().extension().string()) != ".WTH") continue;
        const std::string path = e.path().string();
        if (!wth::ImportWth(wdb, path, wth::StationIdOfFileName(path)).refused) ++stations;
      }
    }
    std::fprintf(stderr, "fuzz_run: %d soils and %d weather files from %s\n", soils, stations,
                 data.string().c_str());
  }
};

ui::ScriptedUi* headless = nullptr;  // a message box is recorded, never shown
const RunFolder* folder = nullptr;

}  // namespace

// The soils and weather are imported before the first input, outside the
// time each input is allowed.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  headless = new ui::ScriptedUi;
  SystemDbPath = Schema("Kelvo.Gdb").string();
  folder = new RunFolder;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  headless->messages.clear();
  const bench::BenchFiles& files = folder->files;
  CopyOver(Schema("Template.Xdb"), files.Xdb);
  CopyOver(Schema("Template.Rdb"), files.Rdb);
  const std::string& path = fuzz::WriteInput(data, size, ".MZX");
  db::Connection xdb(files.Xdb);
  double next = 20000101000000;
  xfile::ImportOptions options;
  options.newId = [&next](double& id) {
    id = ++next;
    return true;
  };
  if (!xfile::ImportXFile(xdb, path, options).committed) return 0;

  long days = 0;
  crop::SetDayObserver([&days](const crop::RunContext&) {
    if (++days >= kRunDays) CancelRequested = true;
  });
  std::vector<db::Value> ids;
  {
    db::Recordset list(xdb, "SELECT [ExpID] FROM [Experiments] ORDER BY [dbnum] LIMIT ?",
                       {db::Value(kRunsPerInput)});
    for (; !list.Eof(); list.MoveNext()) ids.push_back(list.GetValue("ExpID"));
  }
  for (const db::Value& id : ids) {
    db::Recordset exp(xdb, "SELECT * FROM [Experiments] WHERE [ExpID] = ?", {id});
    std::string message;
    // The editor's checks before its Run; an experiment they refuse is not run.
    if (!bench::ValidateBenchExperiment(exp, files, message)) continue;
    if (StatusWindowExists()) CloseStatusWindow();
    days = 0;
    crop::RunExperiment(exp, files.Xdb, files.Wdb, files.Sdb, files.Cdb, files.Rdb,
                        exp.GetValue("ExpID").ToNumber().value_or(0));
  }
  crop::SetDayObserver({});
  return 0;
}
