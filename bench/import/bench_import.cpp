// Speed of the DSSAT experiment import: the 52 treatments of a 30-season rice
// experiment into a fresh experiment database, one transaction per file; and
// a file that holds one experiment many times over against the same copies in
// files of their own, whose cost should grow alike, with the copies. And the
// quick check a file is given as its window opens, on the largest files a
// user opens that way: every public experiment imported into one file, that
// file with hundreds of experiments more, and a weather file of the largest
// size the editors check.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/DataFiles.h"
#include "import/xfile/ImportXFile.h"
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"

namespace fs = std::filesystem;

namespace {

// A fresh experiment database at the path, a copy of the build's template.
void FreshExperimentFile(const fs::path& target) {
  fs::copy_file(fs::path(KELVO_SCHEMA_BUILD_DIR) / "Template.Xdb", target,
                fs::copy_options::overwrite_existing);
}

// Import options that give the experiments the ids 1, 2, 3 ... in turn.
kelvo::xfile::ImportOptions CountedIds(double& next) {
  kelvo::xfile::ImportOptions options;
  options.newId = [&next](double& id) {
    id = ++next;
    return true;
  };
  return options;
}

// Imports the files into a fresh experiment database per iteration, one
// import per file, with ids counted from 1.
void ImportFiles(benchmark::State& state, const std::vector<fs::path>& files) {
  const fs::path target = fs::temp_directory_path() / "kelvo_bench_import.Xdb";
  for (auto _ : state) {
    state.PauseTiming();
    FreshExperimentFile(target);
    double next = 0;
    const kelvo::xfile::ImportOptions options = CountedIds(next);
    {
      kelvo::db::Connection xdb(target.string());
      state.ResumeTiming();
      for (const fs::path& file : files) {
        kelvo::xfile::ImportSummary s = kelvo::xfile::ImportXFile(xdb, file.string(), options);
        if (!s.committed) state.SkipWithError(s.message.c_str());
      }
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  fs::remove(target);
}

}  // namespace

static void BM_ImportExperimentFile(benchmark::State& state) {
  const fs::path source =
      fs::path(KELVO_SHARED_DATA_DIR) / "dssat" / "experiments" / "UAFD7465.SNX";
  if (!fs::exists(source) || !fs::exists(fs::path(KELVO_SCHEMA_BUILD_DIR) / "Template.Xdb")) {
    state.SkipWithError("no shared data or template");
    return;
  }
  ImportFiles(state, {source});
}
BENCHMARK(BM_ImportExperimentFile)->Unit(benchmark::kMillisecond);

namespace {

const fs::path kCopied = fs::path(KELVO_SHARED_DATA_DIR) / "dssat" / "experiments" / "UAFD0011.RIX";

// The 15 treatments of UAFD0011.RIX, state.range(0) times over, in one file
// (`oneFile`) or in as many files.
void BM_ImportCopies(benchmark::State& state, bool oneFile) {
  if (!fs::exists(kCopied)) {
    state.SkipWithError("no shared data");
    return;
  }
  std::stringstream text;
  text << std::ifstream(kCopied, std::ios::binary).rdbuf();
  const fs::path folder = fs::temp_directory_path() / "kelvo_bench_import_copies";
  fs::create_directories(folder);
  std::vector<fs::path> files;
  const int copies = static_cast<int>(state.range(0));
  if (oneFile) {
    files.push_back(folder / "ALL.RIX");
    std::ofstream out(files.back(), std::ios::binary);
    for (int k = 0; k < copies; ++k) out << text.str();
  } else {
    for (int k = 0; k < copies; ++k) {
      files.push_back(folder / ("COPY" + std::to_string(k) + ".RIX"));
      std::ofstream(files.back(), std::ios::binary) << text.str();
    }
  }
  ImportFiles(state, files);
  fs::remove_all(folder);
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK_CAPTURE(BM_ImportCopies, OneFile, true)
    ->RangeMultiplier(2)->Range(5, 40)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImportCopies, SeparateFiles, false)
    ->RangeMultiplier(2)->Range(5, 40)->Complexity()->Unit(benchmark::kMillisecond);

namespace {

// Imports the files into a new experiment file at the path, once.
bool ImportInto(const fs::path& target, const std::vector<fs::path>& files) {
  FreshExperimentFile(target);
  double next = 0;
  const kelvo::xfile::ImportOptions options = CountedIds(next);
  kelvo::db::Connection xdb(target.string());
  for (const fs::path& file : files)
    if (!kelvo::xfile::ImportXFile(xdb, file.string(), options).committed) return false;
  return true;
}

// The DSSAT experiment files of the public data, in name order.
std::vector<fs::path> PublicExperimentFiles() {
  std::vector<fs::path> files;
  for (const char* set : {"dssat", "dssat-coverage"}) {
    const fs::path folder = fs::path(KELVO_SHARED_DATA_DIR) / set / "experiments";
    if (!fs::is_directory(folder)) continue;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
      if (e.is_regular_file() && e.path().extension() != ".MOW") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The check as the window pays for it: the file opened, checked, closed.
void TimeQuickCheck(benchmark::State& state, const fs::path& file) {
  for (auto _ : state) {
    kelvo::db::Connection conn(file.string(), kelvo::db::Connection::Mode::ReadOnly);
    kelvo::db::QuickCheck(conn);
  }
  state.counters["MB"] = static_cast<double>(fs::file_size(file)) / (1 << 20);
}

}  // namespace

// Every public experiment file in one experiment file, with the 15
// treatments of UAFD0011.RIX state.range(0) times over besides.
static void BM_QuickCheckOfAnExperimentFile(benchmark::State& state) {
  std::vector<fs::path> files = PublicExperimentFiles();
  if (files.empty() || !fs::exists(kCopied)) {
    state.SkipWithError("no shared data");
    return;
  }
  files.insert(files.end(), static_cast<std::size_t>(state.range(0)), kCopied);
  const fs::path target = fs::temp_directory_path() / "kelvo_bench_quick_check.Xdb";
  if (!ImportInto(target, files)) {
    state.SkipWithError("the import failed");
    return;
  }
  {
    kelvo::db::Connection xdb(target.string(), kelvo::db::Connection::Mode::ReadOnly);
    state.counters["experiments"] =
        static_cast<double>(xdb.QueryValue("SELECT COUNT(*) FROM [Experiments]").AsInteger());
  }
  TimeQuickCheck(state, target);
  fs::remove(target);
}
BENCHMARK(BM_QuickCheckOfAnExperimentFile)->Arg(0)->Arg(20)->Arg(60)->Unit(benchmark::kMillisecond);

// A weather file filled with days up to the largest size a soil, crop or
// weather editor checks as it opens.
static void BM_QuickCheckOfTheLargestCheckedWeatherFile(benchmark::State& state) {
  const fs::path target = fs::temp_directory_path() / "kelvo_bench_quick_check.Wdb";
  fs::copy_file(fs::path(KELVO_SCHEMA_BUILD_DIR) / "Template.Wdb", target,
                fs::copy_options::overwrite_existing);
  {
    kelvo::db::Connection wdb(target.string());
    for (int station = 0; fs::file_size(target) < kelvo::kQuickCheckLargest; ++station)
      wdb.Execute(
          "WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d WHERE n < 3649) "
          "INSERT INTO [Weather] ([StationID], [Year], [DOY], [SRAD], [TMAX], [TMIN], [RAIN]) "
          "SELECT printf('S%03d', ?), 1900 + n / 365, 1 + n % 365, 15.5, 25.25, 12.75, n % 7 "
          "FROM d",
          {kelvo::db::Value(static_cast<double>(station))});
  }
  TimeQuickCheck(state, target);
  fs::remove(target);
}
BENCHMARK(BM_QuickCheckOfTheLargestCheckedWeatherFile)->Unit(benchmark::kMillisecond);
