// Time of whole runs: the two-year simple-crop rotation of the run driver's
// tests with every day an output day, with the results committed every
// output day (argument 1), in groups of that many output days, or (argument
// 0) in the run's own groups of about a second of wall time; the same run
// into an empty results file and over the rows of the run before (the
// re-run path: the old rows are deleted first); and the fixed cost of a run
// (set-up, file opening, clearing, end) measured on a run cancelled after
// its first day.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "foundation/RunLog.h"
#include "model/crop/RunExperiment.h"
#include "model/crop/RunFixture.h"

namespace kelvo::crop {
namespace {

void BM_RunTwoYearRotation(benchmark::State& st) {
  test::RunFiles files("bench");
  files.AddWeather(2001, 2003);
  files.AddExperiment(2001, 1, 2, 1);
  files.AddRotation();
  const int saved = ResultsCommitInterval;
  if (st.range(0) > 0) ResultsCommitInterval = static_cast<int>(st.range(0));
  for (auto _ : st) files.Run();
  ResultsCommitInterval = saved;
  st.counters["days/s"] =
      benchmark::Counter(730.0 * static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunTwoYearRotation)->Arg(1)->Arg(50)->Arg(0)->Unit(benchmark::kMillisecond);

// The rotation into an empty results file (argument 0: a fresh copy of the
// template before each run, not timed) or over the rows of the run before
// (argument 1).
void BM_RunFreshOrRerun(benchmark::State& st) {
  test::RunFiles files("bench_rerun");
  files.AddWeather(2001, 2003);
  files.AddExperiment(2001, 1, 2, 1);
  files.AddRotation();
  const std::string empty = files.Folder + "/empty.Rdb";
  std::filesystem::copy_file(files.Rdb, empty);
  files.Run();
  for (auto _ : st) {
    if (st.range(0) == 0) {
      st.PauseTiming();
      std::filesystem::copy_file(empty, files.Rdb, std::filesystem::copy_options::overwrite_existing);
      st.ResumeTiming();
    }
    files.Run();
  }
  st.SetLabel(st.range(0) == 0 ? "fresh" : "re-run");
  st.counters["days/s"] =
      benchmark::Counter(730.0 * static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunFreshOrRerun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A one-year run of one component cancelled after its first day: what a
// short run costs besides its days.
void BM_RunFixedCost(benchmark::State& st) {
  test::RunFiles files("bench_fixed");
  files.AddWeather(2001, 2001);
  files.AddExperiment(2001, 1, 1, 1);
  files.AddRotation();
  int pumps = 0;
  // The first pump is the status window's own; the next one starts day 1.
  files.Ui.onDoEvents = [&] {
    if (++pumps == 2) StatusWindow().CancelRun();
  };
  for (auto _ : st) {
    pumps = 0;
    files.Run();
  }
}
BENCHMARK(BM_RunFixedCost)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo::crop
