// Time of whole runs: the two-year simple-crop rotation of the run driver's
// tests with every day an output day, with the results committed every
// output day (argument 1), in groups of that many output days, or (argument
// 0) in the run's own groups of about a second of wall time; the same run
// into an empty results file and over the rows of the run before (the
// re-run path: the old rows are deleted first, here by clearing the tables
// whole, as the file holds no other experiment's); one experiment run again
// among many (its rows deleted from among the others'); and the fixed cost
// of a run (set-up, file opening, clearing, end) measured on a run cancelled
// after its first day; and a public trial with many dated management rows
// against the same run without them, with the peak memory of the run.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/RunLog.h"
#include "harness/crop/RunFixture.h"
#include "import/sol/ImportSoil.h"
#include "import/wth/ImportWeather.h"
#include "import/xfile/ImportXFile.h"
#include "model/crop/RunExperiment.h"
#include "model/crop/RunParameters.h"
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

// The resident memory of this process, from /proc/self/status: now (VmRSS)
// or its peak since the last ResetPeakMemory (VmHWM) [MB]; 0 where the
// system does not say.
double MemoryMb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;  // kB
  return 0;
}

// Lets the peak start again from the memory in use now: what the heap keeps
// of earlier cases is given back first, so that it does not count as this
// case's.
void ResetPeakMemory() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The first experiment of UFGA8201.MZX (maize at Gainesville, 1982) run for
// 28 years, as imported (first argument 0) or with that many irrigation rows
// of 0.1 mm dated on consecutive days from its start (its irrigation on
// reported dates): the cost of dated rows on the days of a run. Second
// argument: the years of weather, the public weather of 1982 repeated for
// each year after it, so that the run stops when the weather ends (1: about
// 310 days; 28: the whole run), and the rotation starts its maize once a
// year, each time with the rows moved on by its year shift. The days run are
// the counter "days"; "peak_MB" is the process's peak resident memory during
// the runs, and "run_MB" what that peak lies above the memory in use before
// them: with the rows' cost growing with the rows plus the days, run_MB of
// many rows over many years is about that of the rows in one year plus that
// of the years without rows. Third argument: the rows dated on each day, 1
// stored in the order of their dates, or 3 stored in no order of them (a
// permutation), so that 30,000 rows spread over 1982 to 2009 each lie among
// rows of other years, and are missed by every season but those of their
// year; fourth: the output interval the run writes its results at (0: as
// imported), so that the rows' cost is not hidden by the daily results.
void BM_RunManyDatedRows(benchmark::State& st) {
  const std::string data = KELVO_SHARED_DATA_DIR "/dssat/";
  if (!std::filesystem::exists(data + "experiments/UFGA8201.MZX")) {
    st.SkipWithError("no shared DSSAT data");
    return;
  }
  test::RunFiles files("bench_dated_rows");
  {
    db::Connection sdb(files.Sdb);
    sol::ImportSol(sdb, data + "soil/SOIL.SOL");
    db::Connection wdb(files.Wdb);
    wth::ImportWth(wdb, data + "weather/UFGA8201.WTH", "UFGA");
    // 31 December of a leap year as the 30th. With 28 years, through the
    // run's end date (day 56 of 2010).
    const int last = 1982 + static_cast<int>(st.range(1)) - (st.range(1) < 28 ? 1 : 0);
    for (int year = 1983; year <= last; ++year)
      wdb.Execute("INSERT INTO [Weather] ([StationID], [Year], [DOY], [SRAD], [TMAX], [TMIN],"
                  " [RAIN], [DEWP], [WIND], [PAR]) SELECT [StationID], ?1, [DOY], [SRAD], [TMAX],"
                  " [TMIN], [RAIN], [DEWP], [WIND], [PAR] FROM [Weather] WHERE [Year] = 1982"
                  " UNION ALL SELECT [StationID], ?1, 366, [SRAD], [TMAX], [TMIN], [RAIN], [DEWP],"
                  " [WIND], [PAR] FROM [Weather] WHERE [Year] = 1982 AND [DOY] = 365 AND ?1 % 4 = 0",
                  {db::Value(year)});
    db::Connection xdb(files.Xdb);
    xfile::ImportXFile(xdb, data + "experiments/UFGA8201.MZX");
    db::Recordset exp(xdb, "SELECT * FROM [Experiments] WHERE [Title] LIKE '% - 1'");
    files.ExpID = exp.GetValue("ExpID").AsReal();
    ApplyModelSwitches(
        RunModeOfSwitches(exp.GetValue("ISwPho"), exp.GetValue("ISwNit"), exp.GetValue("ISwWat")));
    const db::Value id(files.ExpID);
    xdb.Execute("UPDATE [Experiments] SET [NYrs] = 28 WHERE [ExpID] = ?", {id});
    if (st.range(3) > 0)
      xdb.Execute("UPDATE [Experiments] SET [Frop] = ? WHERE [ExpID] = ?",
                  {db::Value(static_cast<std::int64_t>(st.range(3))), id});
    if (st.range(0) > 0) {
      const db::Value rc = xdb.QueryValue(
          "SELECT [RcID] FROM [Rotation_Components] WHERE [ExpID] = ?", {id});
      xdb.Execute("UPDATE [Rotation_Components] SET [IIrrI] = 'R' WHERE [ExpID] = ?", {id});
      xdb.Execute("DELETE FROM [Mgt_Irrigation_App] WHERE [ExpID] = ?", {id});
      // range(2) rows a day from the start (day 56 of 1982).
      xdb.Execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?)"
                  " INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod],"
                  " [Amt]) SELECT ?, ?, CAST(strftime('%Y', date('1982-02-25', '+' || (i / ?4) ||"
                  " ' days')) AS INTEGER), CAST(strftime('%j', date('1982-02-25', '+' || (i / ?4)"
                  " || ' days')) AS INTEGER), 'IR001', 0.1 FROM n"
                  " ORDER BY CASE WHEN ?4 > 1 THEN (i * 7919) % ?1 ELSE i END",
                  {db::Value(static_cast<std::int64_t>(st.range(0))), id, rc,
                   db::Value(static_cast<std::int64_t>(st.range(2)))});
    }
  }
  long days = 0;
  ResetPeakMemory();
  const double before = MemoryMb("VmRSS");
  for (auto _ : st) {
    files.Run();
    st.PauseTiming();
    days = files.Count("SELECT COUNT(*) FROM [Results]");
    st.ResumeTiming();
  }
  const double peak = MemoryMb("VmHWM");
  st.counters["days"] = static_cast<double>(days);
  st.counters["peak_MB"] = peak;
  st.counters["run_MB"] = peak - before;
  st.SetLabel(st.range(0) > 0 ? "with the rows" : "without them");
}
BENCHMARK(BM_RunManyDatedRows)
    ->ArgsProduct({{0, 10000, 50000}, {1, 7, 28}, {1}, {0}})
    ->Unit(benchmark::kMillisecond);
// Rows spread over the run's years, three a day, at an output interval of
// 30 days: peak_MB of 28 years lies within 1.3 times that of one year, and
// the time with 10,000 rows within 3 times that without them.
BENCHMARK(BM_RunManyDatedRows)
    ->ArgsProduct({{0, 10000, 30000}, {1, 28}, {3}, {30}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo::crop
