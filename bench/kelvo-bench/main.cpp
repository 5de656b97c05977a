// kelvo-bench: imports DSSAT soil, weather, hourly rain and experiment files
// into bench databases made from the templates, and runs experiments
// headless with the run driver, printing one line of figures per run and
// the totals (days per second, peak memory).
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "bench/kelvo-bench/WeatherThermalTime.h"
#include "harness/crop/BenchRun.h"
#include "import/sol/ImportSoil.h"
#include "import/wth/ImportWeather.h"
#include "import/xfile/DssatColumns.h"
#include "import/xfile/ImportXFile.h"
#include "model/crop/RunExperiment.h"
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/Failure.h"
#include "platform/db/FileReplace.h"
#include "platform/db/OpenMark.h"
#include "platform/db/WriterClaim.h"
#include "platform/db/Recordset.h"
#include "platform/db/Statement.h"
#include "platform/files/SizeLimit.h"
#include "platform/ui/ScriptedUi.h"

namespace fs = std::filesystem;
using namespace kelvo;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: kelvo-bench import --out DIR FILE...\n"
               "       kelvo-bench run --xdb FILE.Xdb [--exp ID] [--frop N] [--repeat N] [--log]\n"
               "       kelvo-bench compare A.Rdb B.Rdb\n"
               "       kelvo-bench thermal-time --tbase TB --topt TO FILE.WTH...\n"
               "       kelvo-bench dssat-year YY...\n");
  return 2;
}

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// Fresh databases from the build's templates in place of earlier ones (also
// ones whose run was killed: their journals are not taken for the new
// files), all or nothing: a file another program holds (a run reading the
// experiments) refuses the import before any file is replaced.
void CopyTemplates(const std::vector<std::pair<std::string, fs::path>>& files) {
  std::vector<std::unique_ptr<db::FileReplacement>> set;
  std::vector<db::FileReplacement*> all;
  try {
    for (const auto& [name, to] : files) {
      set.push_back(std::make_unique<db::FileReplacement>(to.string()));
      set.back()->CopyFrom((fs::path(KELVO_SCHEMA_DIR) / name).string());
      all.push_back(set.back().get());
    }
    db::FileReplacement::CommitAll(all);
  } catch (const db::ReplaceError& e) {
    throw std::runtime_error(db::FailureText("the bench files cannot be made", e) +
                             "  No file was replaced.");
  }
}

// The non-blank lines of a message on `out`, trimmed, each after "    ",
// the first after `first` when one is given.
void PrintLines(std::FILE* out, const std::string& message, const char* first = nullptr) {
  std::string line;
  for (char c : message + "\n") {
    if (c == '\n' || c == '\r') {
      if (!Trim(line).empty()) {
        std::fprintf(out, "%s%s\n", first ? first : "    ", Trim(line).c_str());
        first = nullptr;
      }
      line.clear();
    } else {
      line += c;
    }
  }
}

// "Import completed." and its lines, indented under the file name.
void PrintMessage(const std::string& message) { PrintLines(stdout, message); }

void PrintWarnings(const std::vector<std::string>& warnings) {
  const size_t shown = std::min<size_t>(warnings.size(), 5);
  for (size_t i = 0; i < shown; ++i) std::printf("    warning: %s\n", warnings[i].c_str());
  if (warnings.size() > shown) std::printf("    ... %zu more\n", warnings.size() - shown);
}

// An import whose write failed for a cause of a bench file (a full disk, a
// file no longer at its name): nothing more is written, so the import stops
// with its one message on the error output, and nothing is told as
// imported.
int ImportFailed(const std::string& message) {
  std::fflush(stdout);
  PrintLines(stderr, message, "kelvo-bench: ");
  return 1;
}

int Import(const std::vector<std::string>& args) {
  std::string out;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size()) out = args[++i];
    else files.push_back(args[i]);
  }
  if (out.empty() || files.empty()) return Usage();
  const fs::path dir(out);
  fs::create_directories(dir);
  // Fresh databases each time, so the figures of a run never mix two imports.
  CopyTemplates({{"Template.Xdb", dir / "Bench.Xdb"},
                 {"Template.Rdb", dir / "Bench.Rdb"},
                 {"Template.Sdb", dir / "Bench.Sdb"},
                 {"Template.Wdb", dir / "Bench.Wdb"},
                 {"crops.cdb", dir / "crops.cdb"}});
  db::Connection xdb((dir / "Bench.Xdb").string());
  db::Connection sdb((dir / "Bench.Sdb").string());
  db::Connection wdb((dir / "Bench.Wdb").string());
  int refused = 0;
  // Soils and weather first, then the experiments that name them.
  std::stable_sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    auto rank = [](const std::string& f) {
      const std::string ext = Upper(fs::path(f).extension().string());
      return ext == ".SOL" ? 0 : ext == ".WTH" ? 1 : ext == ".RAI" ? 2 : 3;
    };
    return rank(a) < rank(b);
  });
  for (const std::string& file : files) {
    const fs::path p(file);
    const std::string ext = Upper(p.extension().string());
    const std::string station = wth::StationIdOfFileName(file);
    if (ext == ".SOL") {
      const sol::SoilImportSummary s = sol::ImportSol(sdb, file);
      if (s.failed) return ImportFailed(s.message);
      std::printf("%s: soil, %d soils, %d layers, %d soils skipped, %d lines skipped%s\n",
                  file.c_str(), s.soilsImported, s.layers, s.soilsSkipped, s.linesSkipped,
                  s.refused ? " REFUSED" : "");
      if (s.refused) ++refused, PrintMessage(s.message);
      PrintWarnings(s.warnings);
    } else if (ext == ".WTH" || ext == ".RAI") {
      const wth::WeatherImportSummary s = ext == ".WTH" ? wth::ImportWth(wdb, file, station)
                                                        : wth::ImportRai(wdb, file, station);
      if (s.failed) return ImportFailed(s.message);
      std::printf("%s: %s station %s, %d rows added, %d updated, %d lines skipped, %d value "
                  "flags ignored%s\n",
                  file.c_str(), ext == ".WTH" ? "weather" : "hourly rain", station.c_str(),
                  s.rowsAdded, s.rowsUpdated, s.linesSkipped, s.flagsIgnored,
                  s.refused ? " REFUSED" : "");
      if (s.refused) ++refused, PrintMessage(s.message);
      PrintWarnings(s.warnings);
    } else if (ext.size() == 4 && ext.back() == 'X') {
      const xfile::ImportSummary s = xfile::ImportXFile(xdb, file);
      if (s.failed) return ImportFailed(s.message);
      std::printf("%s: experiments %d, rotation components %d, %d lines skipped, %d values "
                  "refused%s\n",
                  file.c_str(), s.experiments, s.components, s.linesSkipped, s.fieldWarnings,
                  s.refused ? " REFUSED" : "");
      if (s.refused) ++refused, PrintMessage(s.message);
      PrintWarnings(s.warnings);
      for (const std::string& section : s.sectionsNotImported)
        std::printf("    section not imported: %s\n", section.c_str());
    } else {
      std::printf("%s: not a SOL, WTH, RAI or experiment file, skipped\n", file.c_str());
    }
  }
  // Each import looked at its file's name at its end; the files written
  // are looked at once more as the whole import ends: rows in a file that
  // no longer stands at its name are no import into the bench files.
  for (const db::Connection* written : {&sdb, &wdb, &xdb}) {
    if (written->TotalChanges() == 0) continue;
    try {
      written->CheckAtItsName(true);
    } catch (const std::exception& e) {
      return ImportFailed(db::FailureText("The import into '" + written->path() + "' failed", e));
    }
  }
  std::printf("imported into %s\n", (dir / "Bench.Xdb").string().c_str());
  return refused > 0 ? 1 : 0;
}

std::string Quoted(const std::string& text) {
  std::string q;
  for (char c : text) q += c == '"' ? '\'' : c;
  return q;
}

// The processor time the program has used so far, user and system [s]:
// on a busy machine it varies less than the wall time.
double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct PassTotals {
  long days = 0;       // days simulated
  double seconds = 0;  // wall time of the runs [s]
  double cpuSeconds = 0;  // processor time of the whole pass, user and system [s]
  bool fatal = false;  // a run ended with a fatal report, or the pass ran less than all
};

// Runs the experiments once each, as the experiment list runs several (one
// batch: every experiment checked before any old result is deleted),
// printing a line per experiment. A re-run's deletion of the old results is
// part of each run's time.
PassTotals RunPass(db::Connection& xdb, const std::vector<double>& ids,
                   const bench::BenchFiles& files, int frop, bool log) {
  PassTotals t;
  std::string refusal;
  auto report = [&](const bench::RunFigures& f) {
    t.days += f.Days;
    t.seconds += f.Seconds;
    t.fatal = t.fatal || f.Fatal;
    std::printf("exp=%s title=\"%s\" days=%ld seconds=%.3f warnings=%d balance_warnings=%d "
                "fatal=%d yield_kg_ha=%.0f maturity_doy=%d top_weight_kg_ha=%.0f\n",
                Trim(Str(f.ExpID)).c_str(), Quoted(f.Title).c_str(), f.Days, f.Seconds, f.Warnings,
                f.BalanceWarnings, f.Fatal ? 1 : 0, f.Yield, f.MaturityDoy, f.TopWeight);
    if (f.Days < f.PlannedDays)
      std::printf("    stopped after %ld of %ld days\n", f.Days, f.PlannedDays);
    if (!f.CropLeftInField.empty()) std::printf("    not harvested: %s\n", f.CropLeftInField.c_str());
    if (log) {
      for (const std::string& line : f.Log) std::printf("    | %s\n", line.c_str());
    } else if (!f.FirstProblem.empty()) {
      std::printf("    first: %s\n", f.FirstProblem.c_str());
    }
    std::fflush(stdout);
    // An experiment the batch skipped was not run: what the batch logged of
    // it (its name, the refusal, what its results file keeps) on stderr.
    if (f.Skipped) {
      std::string words;
      for (const std::string& line : f.Log) {
        if (line == "Warning/Error List") break;
        if (!Trim(line).empty()) words += (words.empty() ? "" : "  ") + Trim(line);
      }
      std::fprintf(stderr, "kelvo-bench: %s\n", words.c_str());
    }
  };
  std::string stopped;
  const double cpuBefore = ProcessorSeconds();
  if (!bench::RunBenchExperiments(xdb, ids, files, frop, report, refusal, &stopped)) {
    std::fprintf(stderr, "kelvo-bench: %s\n", refusal.c_str());
    t.fatal = true;
  } else if (!stopped.empty()) {
    // The batch stopped before its end: the experiments left were not run.
    std::fflush(stdout);
    PrintLines(stderr, stopped, "kelvo-bench: ");
    t.fatal = true;
  }
  t.cpuSeconds = ProcessorSeconds() - cpuBefore;
  return t;
}

// Whether the results file holds a daily or seasonal row of any of the
// experiments ids; false when it cannot be read.
bool HoldsRowsOfAny(const std::string& rdb, const std::vector<double>& ids) {
  try {
    db::Connection conn(rdb, db::Connection::Mode::ReadOnly);
    for (double id : ids)
      for (const char* table : {"Results", "Results_Seasonal"})
        if (!conn.QueryValue("SELECT 1 FROM " + db::QuoteName(table) +
                                 " WHERE [ExpID] = ? LIMIT 1",
                             {db::Value(id)})
                 .IsNull())
          return true;
  } catch (const std::exception&) {
    // A file that cannot be read holds no row this pass can compare with:
    // the pass is then reported as a first pass, without a re-run line.
    return false;
  }
  return false;
}

int Run(const std::vector<std::string>& args) {
  std::string xdbPath, expText;
  int frop = 0;
  int repeat = 1;
  bool log = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--xdb" && i + 1 < args.size()) xdbPath = args[++i];
    else if (args[i] == "--exp" && i + 1 < args.size()) expText = args[++i];
    else if (args[i] == "--log") log = true;
    else if (args[i] == "--frop" && i + 1 < args.size()) frop = static_cast<int>(Val(args[++i]));
    else if (args[i] == "--repeat" && i + 1 < args.size()) repeat = static_cast<int>(Val(args[++i]));
    else return Usage();
  }
  if (repeat < 1) return Usage();
  if (xdbPath.empty() || xdbPath.size() < 5) return Usage();
  const bench::BenchFiles files = bench::FilesBeside(xdbPath);
  db::Connection xdb(xdbPath);
  // The batch holds every file it reads for its whole length, and claims its
  // results file once for all its experiments: another run or an import of
  // these files is refused at once, not between two experiments.
  std::vector<std::unique_ptr<db::OpenMark>> held;
  for (const std::string* path : {&files.Wdb, &files.Sdb, &files.Cdb, &files.Rdb})
    if (fs::exists(*path)) held.push_back(std::make_unique<db::OpenMark>(*path));
  std::string why;
  const std::unique_ptr<db::WriterClaim> claim =
      db::WriterClaim::TryClaim(files.Rdb, why, db::WriterClaim::Scope::Batch);
  if (!claim) {
    std::fprintf(stderr, "kelvo-bench: the results file '%s' cannot be claimed for the runs: %s\n",
                 files.Rdb.c_str(), why.c_str());
    return 1;
  }
  std::vector<double> ids;
  {
    db::Recordset list(xdb, "SELECT [ExpID] FROM [Experiments] ORDER BY [dbnum]");
    for (; !list.Eof(); list.MoveNext())
      ids.push_back(list.GetValue("ExpID").ToNumber().value_or(0));
  }
  if (!expText.empty()) {
    const double wanted = Val(expText);
    ids.erase(std::remove_if(ids.begin(), ids.end(), [&](double id) { return id != wanted; }),
              ids.end());
    if (ids.empty()) {
      std::fprintf(stderr, "no experiment %s in %s\n", expText.c_str(), xdbPath.c_str());
      return 1;
    }
  }
  bool anyFatal = false;
  // Whether the first pass writes into a results file without rows of these
  // experiments (a fresh run) or over them (a re-run itself).
  const bool firstIsFresh = !HoldsRowsOfAny(files.Rdb, ids);
  PassTotals first;
  // Each pass after the first runs over the rows the pass before wrote: the
  // re-run figures.
  for (int pass = 1; pass <= repeat; ++pass) {
    const PassTotals t = RunPass(xdb, ids, files, frop, log);
    anyFatal = anyFatal || t.fatal;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const std::string passText = repeat > 1 ? " pass=" + std::to_string(pass) : "";
    std::printf("total%s days=%ld seconds=%.3f days_per_second=%.0f cpu_seconds=%.3f "
                "peak_rss_mb=%.1f\n",
                passText.c_str(), t.days, t.seconds, t.seconds > 0 ? t.days / t.seconds : 0.0,
                t.cpuSeconds, usage.ru_maxrss / 1024.0);
    // The re-run beside the first pass: the time of the pass over the time
    // of the first, wall and processor.
    if (pass == 1) first = t;
    if (pass > 1)
      std::printf("rerun pass=%d %s=%.3f rerun_seconds=%.3f ratio=%.2f %s_cpu_seconds=%.3f "
                  "rerun_cpu_seconds=%.3f cpu_ratio=%.2f\n",
                  pass, firstIsFresh ? "fresh_seconds" : "first_pass_seconds", first.seconds,
                  t.seconds, first.seconds > 0 ? t.seconds / first.seconds : 0.0,
                  firstIsFresh ? "fresh" : "first_pass", first.cpuSeconds, t.cpuSeconds,
                  first.cpuSeconds > 0 ? t.cpuSeconds / first.cpuSeconds : 0.0);
    std::fflush(stdout);
  }
  return anyFatal ? 1 : 0;
}

// Compares the results tables of two results files row for row, in stored
// order, every column but dbnum; prints each table's row count and the
// first differences. 0 when they are equal.
int Compare(const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage();
  db::Connection a(args[0], db::Connection::Mode::ReadOnly);
  db::Connection b(args[1], db::Connection::Mode::ReadOnly);
  long differences = 0;
  for (const char* table : {"Results", "Results_Layer", "Results_Seasonal"}) {
    std::string columns;
    for (const db::ColumnInfo& c : db::DescribeTable(a, table).columns)
      if (!c.autoIncrement) columns += (columns.empty() ? "" : ", ") + db::QuoteName(c.name);
    const std::string sql =
        "SELECT " + columns + " FROM " + db::QuoteName(table) + " ORDER BY [dbnum]";
    db::Statement ra(a, sql), rb(b, sql);
    long rows = 0, differing = 0;
    while (true) {
      const bool moreA = ra.Step(), moreB = rb.Step();
      if (!moreA || !moreB) {
        if (moreA || moreB) {
          std::printf("%s: %s has more rows\n", table, moreA ? args[0].c_str() : args[1].c_str());
          ++differing;
        }
        break;
      }
      ++rows;
      for (int c = 0; c < ra.ColumnCount(); ++c) {
        if (ra.ColumnValue(c) == rb.ColumnValue(c)) continue;
        if (++differing <= 5)
          std::printf("%s row %ld column %s: %s | %s\n", table, rows, ra.ColumnName(c).c_str(),
                      ra.ColumnValue(c).ToText().c_str(), rb.ColumnValue(c).ToText().c_str());
        break;
      }
    }
    std::printf("%s: %ld rows compared, %ld differ\n", table, rows, differing);
    differences += differing;
  }
  return differences == 0 ? 0 : 1;
}

// Prints the four-digit year that the importers read for each two-digit
// year given (0 to 99), one a line, so that scripts reading DSSAT dates
// follow the same rule.
int DssatYears(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  std::vector<int> years;
  for (const std::string& a : args) {
    if (a.empty() || a.size() > 2 ||
        !std::all_of(a.begin(), a.end(), [](unsigned char c) { return std::isdigit(c); }))
      return Usage();
    years.push_back(xfile::DssatYear(std::stoi(a)));
  }
  for (int year : years) std::printf("%d\n", year);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A write past a file-size limit fails as on a full disk: told, and
  // rolled back, never the end of the program halfway through a write.
  files::FailWritesPastTheSizeLimit();
  if (argc < 2) return Usage();
  std::vector<std::string> args(argv + 2, argv + argc);
  const std::string command = argv[1];
  // Headless: messages are recorded, never shown; the system tables come from
  // the build's pristine Kelvo.Gdb.
  ui::ScriptedUi headless;
  SystemDbPath = std::string(KELVO_SCHEMA_DIR) + "/Kelvo.Gdb";
  try {
    if (command == "import") return Import(args);
    if (command == "run") return Run(args);
    if (command == "compare") return Compare(args);
    if (command == "dssat-year") return DssatYears(args);
    if (command == "thermal-time") {
      const int status = bench::PrintWeatherThermalTime(
          args, (fs::path(KELVO_SCHEMA_DIR) / "Template.Wdb").string());
      return status == 2 ? Usage() : status;
    }
  } catch (const std::exception& e) {
    // A database failure is told in words, naming its file, never its SQL.
    const auto* error = dynamic_cast<const db::Error*>(&e);
    std::string text =
        error && !error->file().empty()
            ? db::FailureText("The file '" + error->file() + "' cannot be used", e)
            : db::FailureText("", e);
    if (!text.empty() && text.back() != '.') text += '.';
    std::fprintf(stderr, "kelvo-bench: %s\n", text.c_str());
    return 1;
  }
  return Usage();
}
