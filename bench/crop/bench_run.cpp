// Time of whole runs: the two-year simple-crop rotation of the run driver's
// tests with every day an output day, with the results committed every
// output day (argument 1), in groups of that many output days, or (argument
// 0) in the run's own groups of about a second of wall time; the same run
// into an empty results file and over the rows of the run before (the
// re-run path: the old rows are deleted first, here by clearing the tables
// whole, as the file holds no other experiment's); one experiment run again
// among many (its rows deleted from among the others'); and the fixed cost
// of a run (set-up, file opening, clearing, end) measured on a run cancelled
// after its first day.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "foundation/RunLog.h"
#include "harness/crop/RunFixture.h"
#include "model/crop/RunExperiment.h"
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"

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

// One experiment of a results file that holds the rows of twenty others,
// ten before its own and ten after (in stored order and by ExpID): run into
// the file without rows of its own (argument 0) or over them (argument 1,
// the re-run, whose old rows are deleted from among the others', where
// clearing the tables whole does not apply). The file is put back before
// each run (not timed).
void BM_RunOneAmongMany(benchmark::State& st) {
  test::RunFiles files("bench_among");
  files.AddWeather(2001, 2003);
  files.AddExperiment(2001, 1, 2, 1);
  files.AddRotation();
  files.Run();
  const std::string among = files.Folder + "/among.Rdb";
  const std::string without = files.Folder + "/without.Rdb";
  {
    db::Connection rdb(files.Rdb);
    const char* tables[] = {"Results", "Results_Layer", "Results_Seasonal"};
    for (const char* table : tables) {
      const std::string copy = "[Copy" + std::string(table) + "]";
      rdb.ExecuteScript("CREATE TEMP TABLE " + copy + " AS SELECT * FROM " + db::QuoteName(table) +
                        "; UPDATE " + copy + " SET [dbnum] = NULL");
    }
    // Experiment ids below and above the run's, so that its index entries
    // lie among the others' too; written in id order, as runs write them.
    auto write = [&](bool withRun) {
      for (const char* table : tables) rdb.Execute("DELETE FROM " + db::QuoteName(table));
      for (int k = -10; k <= 10; ++k) {
        if (k == 0 && !withRun) continue;
        for (const char* table : tables) {
          const std::string copy = "[Copy" + std::string(table) + "]";
          rdb.Execute("UPDATE " + copy + " SET [ExpID] = ?", {db::Value(files.ExpID + k)});
          rdb.Execute("INSERT INTO " + db::QuoteName(table) + " SELECT * FROM " + copy);
        }
      }
      rdb.Execute("VACUUM INTO ?", {db::Value(withRun ? among : without)});
    };
    write(true);
    write(false);
  }
  const std::string& start = st.range(0) == 0 ? without : among;
  for (auto _ : st) {
    st.PauseTiming();
    std::filesystem::copy_file(start, files.Rdb, std::filesystem::copy_options::overwrite_existing);
    st.ResumeTiming();
    files.Run();
  }
  st.SetLabel(st.range(0) == 0 ? "fresh" : "re-run");
  st.counters["days/s"] =
      benchmark::Counter(730.0 * static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunOneAmongMany)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A one-year run of one component cancelled after its first day: what a
// short run costs besides its days.
void BM_RunFixedCost(benchmark::State& st) {
  test::RunFiles files("bench_fixed");
  files.AddWeather(2001, 2001);
  files.AddExperiment(2001, 1, 1, 1);
  files.AddRotation();
  int pumps = 0;
  // The first two pumps are the status window's own; the next one starts day 1.
  files.Ui.onDoEvents = [&] {
    if (++pumps == 3) StatusWindow().CancelRun();
  };
  for (auto _ : st) {
    pumps = 0;
    files.Run();
  }
}
BENCHMARK(BM_RunFixedCost)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo::crop
