// Speed of the DSSAT experiment import: the 52 treatments of a 30-season rice
// experiment into a fresh experiment database, one transaction per file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "import/xfile/ImportXFile.h"
#include "platform/db/Connection.h"

namespace fs = std::filesystem;

static void BM_ImportExperimentFile(benchmark::State& state) {
  const fs::path source =
      fs::path(KELVO_SHARED_DATA_DIR) / "dssat" / "experiments" / "UAFD7465.SNX";
  const fs::path pristine = fs::path(KELVO_SCHEMA_BUILD_DIR) / "Template.Xdb";
  if (!fs::exists(source) || !fs::exists(pristine)) {
    state.SkipWithError("no shared data or template");
    return;
  }
  const fs::path target = fs::temp_directory_path() / "kelvo_bench_import.Xdb";
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(pristine, target, fs::copy_options::overwrite_existing);
    double next = 0;
    kelvo::xfile::ImportOptions options;
    options.newId = [&next](double& id) {
      id = ++next;
      return true;
    };
    {
      kelvo::db::Connection xdb(target.string());
      state.ResumeTiming();
      kelvo::xfile::ImportSummary s = kelvo::xfile::ImportXFile(xdb, source.string(), options);
      benchmark::DoNotOptimize(s.experiments);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  fs::remove(target);
}
BENCHMARK(BM_ImportExperimentFile)->Unit(benchmark::kMillisecond);
