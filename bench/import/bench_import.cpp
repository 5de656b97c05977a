// Speed of the DSSAT experiment import: the 52 treatments of a 30-season rice
// experiment into a fresh experiment database, one transaction per file; and
// a file that holds one experiment many times over against the same copies in
// files of their own, whose cost should grow alike, with the copies.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "import/xfile/ImportXFile.h"
#include "platform/db/Connection.h"

namespace fs = std::filesystem;

namespace {

// Imports the files into a fresh experiment database per iteration, one
// import per file, with ids counted from 1.
void ImportFiles(benchmark::State& state, const std::vector<fs::path>& files) {
  const fs::path pristine = fs::path(KELVO_SCHEMA_BUILD_DIR) / "Template.Xdb";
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
