// kelvo-killtest: kills Kelvo's writing operations with SIGKILL at random
// moments and checks what they leave. Each operation runs in a child process
// that the harness kills after a random share of the time the operation
// takes whole (measured first); then every file it touches must pass
// PRAGMA integrity_check, the user's files it reads must be byte for byte as
// they were, and what it writes must be all or nothing:
//   run      a daily-output run of a 30-year experiment over the rows of the
//            last one: the results are a prefix of whole days (each day's
//            Results row with all its Results_Layer rows), equal to those of
//            a run to its end, and the seasonal rows a prefix of its seasons;
//   rerun    three such experiments run again over their whole results, in
//            turn all three as the experiment list runs all of a file (one
//            batch through the list's code, crop::RunExperiments, each run
//            deleting its own old rows with its first results) and the
//            middle one alone (its old rows deleted among the others'): each
//            experiment keeps its old rows whole or holds a prefix of whole
//            days of its new run, never nothing, in run order (those before
//            the one killed whole, those after it whole with their old
//            rows), and the experiments not run keep theirs; a run left
//            whole must run every experiment (a batch that stops, for want
//            of open files or memory, or skips one says why and fails);
//   import   a fresh experiment file from its template (replacing the last
//            one) and a DSSAT experiment file imported into it: no
//            experiment or all of them with every row;
//   upgrade  an older weather file rebuilt from the template: the old file
//            byte for byte, or the upgraded one with every row;
//   copy     an experiment copied into a fresh file, and Save As of an
//            experiment file over an older copy: nothing or everything;
//   package  experiments packaged into five files over the last package:
//            each file whole once the next program has settled what the
//            killed one left, and nothing left beside them.
//   convert  Tabrix converting a weather file that has a column the
//            template lacks: under the file's name, the old file byte for
//            byte or the whole converted one, every day with the kept
//            column's values.
// The data come from the public DSSAT files (--data, default the dssat folder
// of the build's KELVO_SHARED_DATA_DIR; a folder given with --data that holds
// no DSSAT data is a failure).
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/CopyExp.h"
#include "foundation/DataFiles.h"
#include "foundation/Globals.h"
#include "foundation/Paths.h"
#include "foundation/Upgrade.h"
#include "harness/crop/BenchRun.h"
#include "import/sol/ImportSoil.h"
#include "import/wth/ImportWeather.h"
#include "import/xfile/ImportXFile.h"
#include "model/crop/RunExperiment.h"
#include "platform/db/Connection.h"
#include "platform/db/FileReplace.h"
#include "platform/db/Leftovers.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ScriptedUi.h"
#include "support/Files.h"
#include "tabrix/Restructure.h"
#include "ui/shell/PackageExp.h"

namespace fs = std::filesystem;
using namespace kelvo;

namespace {

using Rows = std::vector<std::string>;  // each row's values, joined

using kelvo::test::Bytes;

void WriteBytes(const std::string& path, const std::string& bytes) {
  for (const char* side : db::kEngineFileSuffixes) fs::remove(path + side);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Rows of a query, each row's columns joined with a separator; reads with a
// plain read-write SQLite connection, as any other program would open the file.
Rows Query(const std::string& path, const std::string& sql, double id = 0) {
  sqlite3* db = nullptr;
  Rows rows;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return {"<cannot open>"};
  }
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    rows.push_back(std::string("<") + sqlite3_errmsg(db) + ">");
  } else {
    if (sqlite3_bind_parameter_count(st) > 0) sqlite3_bind_double(st, 1, id);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        const unsigned char* t = sqlite3_column_text(st, c);
        row += (t ? reinterpret_cast<const char*>(t) : "NULL");
        row += '|';
      }
      rows.push_back(row);
    }
    if (rc != SQLITE_DONE) rows.push_back(std::string("<") + sqlite3_errmsg(db) + ">");
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

std::string Integrity(const std::string& path) {
  const Rows r = Query(path, "PRAGMA integrity_check");
  return r.size() == 1 && r[0] == "ok|" ? "ok" : (r.empty() ? "no answer" : r[0]);
}

long CountOf(const std::string& path, const std::string& sql, double id = 0) {
  const Rows r = Query(path, sql, id);
  return r.size() == 1 ? std::atol(r[0].c_str()) : -1;
}

// Every column but dbnum, in stored order, of one experiment's rows.
std::string RowsSql(const std::string& path, const std::string& table) {
  std::string cols;
  for (const std::string& c : Query(path, "SELECT name FROM pragma_table_info('" + table + "')")) {
    const std::string name = c.substr(0, c.size() - 1);
    if (name == "dbnum") continue;
    cols += (cols.empty() ? "[" : ", [") + name + "]";
  }
  return "SELECT " + cols + " FROM [" + table + "] WHERE [ExpID] = ? ORDER BY [dbnum]";
}

// The rows of one experiment's whole run.
struct Reference {
  Rows days, layers, seasons;
};

Reference RowsOf(const std::string& rdb, double id) {
  return {Query(rdb, RowsSql(rdb, "Results"), id), Query(rdb, RowsSql(rdb, "Results_Layer"), id),
          Query(rdb, RowsSql(rdb, "Results_Seasonal"), id)};
}

// What a results file holds of an experiment, against the rows of its
// whole run: all of them, a prefix of whole days (with the seasons of those
// days), none, or something else (Bad, with why set).
enum class Held { Whole, Part, None, Bad };

template <typename T>
bool IsPrefix(const std::vector<T>& part, const std::vector<T>& whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

Held HeldRows(const std::string& rdb, double id, const Reference& ref, std::string& why,
              std::size_t& dayCount) {
  const Reference now = RowsOf(rdb, id);
  dayCount = now.days.size();
  if (!IsPrefix(now.days, ref.days)) {
    why = "Results rows are not the first days of the whole run";
    return Held::Bad;
  }
  // The layer rows of exactly those days: every day whole.
  std::size_t want = 0;
  if (!now.days.empty()) {
    const Rows dates = Query(rdb,
                             "SELECT COUNT(*) FROM [Results_Layer] WHERE [ExpID] = ? AND [Date] <= "
                             "(SELECT MAX([Date]) FROM [Results] WHERE [ExpID] = ?1)",
                             id);
    want = static_cast<std::size_t>(std::atol(dates[0].c_str()));
  }
  if (now.layers.size() != want || !IsPrefix(now.layers, ref.layers)) {
    why = "Results_Layer rows are not those of the days written (" +
          std::to_string(now.layers.size()) + " rows for " + std::to_string(now.days.size()) +
          " days)";
    return Held::Bad;
  }
  if (!IsPrefix(now.seasons, ref.seasons)) {
    why = "Results_Seasonal rows are not the first seasons of the whole run";
    return Held::Bad;
  }
  if (now.days.empty() && now.seasons.empty()) return Held::None;
  const bool whole = now.days.size() == ref.days.size() && now.layers.size() == ref.layers.size() &&
                     now.seasons.size() == ref.seasons.size();
  return whole ? Held::Whole : Held::Part;
}

struct Tally {
  int iterations = 0;
  int killed = 0;  // children killed before they ended by themselves
  int failures = 0;
};

// Forks the operation, kills it after `after` (never when negative), and
// says whether the child was killed; *status, when given, is the child's
// wait status.
bool RunAndKill(const std::function<void()>& operation, double afterSeconds,
                int* waitStatus = nullptr) {
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("fork");
    std::exit(2);
  }
  if (pid == 0) {
    operation();
    _exit(0);
  }
  if (afterSeconds >= 0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(afterSeconds));
    ::kill(pid, SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (waitStatus) *waitStatus = status;
  return WIFSIGNALED(status);
}

// True when a child the harness did not kill ended by itself with status 0.
bool EndedWell(int waitStatus) { return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0; }

// Wall time of one whole run of the operation [s].
double TimeOf(const std::function<void()>& operation, int* waitStatus = nullptr) {
  const auto start = std::chrono::steady_clock::now();
  RunAndKill(operation, -1, waitStatus);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class Harness {
 public:
  Harness(std::string work, std::string data, unsigned seed)
      : work_(std::move(work)), data_(std::move(data)), random_(seed) {}

  // Makes the files every operation starts from; "" when they are ready,
  // else why they are not (a failure of its own, or one it met, thrown).
  std::string Prepare();
  Tally Run(const std::string& operation, int iterations);

 private:
  bool Fail(Tally& t, const std::string& what) {
    std::printf("    FAILED: %s\n", what.c_str());
    ++t.failures;
    return false;
  }
  double Moment(double whole) {
    return std::uniform_real_distribution<double>(0.0, 1.15 * whole)(random_);
  }
  bool Intact(Tally& t, const std::map<std::string, std::string>& originals);

  Tally KillRuns(int iterations);
  Tally KillReruns(int iterations);
  Tally KillImports(int iterations);
  Tally KillUpgrades(int iterations);
  Tally KillCopies(int iterations);
  Tally KillPackages(int iterations);
  Tally KillConversions(int iterations);

  std::string work_, data_;
  std::mt19937 random_;
  bench::BenchFiles files_;
  double runId_ = 0;
  std::vector<double> ids_;
  Reference ref_;
};

std::string Harness::Prepare() {
  const std::string prog = work_ + "/program";
  fs::create_directories(prog);
  for (const char* name : {"Template.Xdb", "Template.Rdb", "Template.Sdb", "Template.Cdb",
                           "Template.Wdb", "Kelvo.Gdb", "crops.cdb"})
    fs::copy_file(fs::path(KELVO_SCHEMA_DIR) / name, fs::path(prog) / name);
  SetProgramFolder(prog);
  SystemDbPath = prog + "/Kelvo.Gdb";
  const std::string dataDir = work_ + "/data";
  fs::create_directories(dataDir);
  files_ = bench::FilesBeside(dataDir + "/Kill.Xdb");
  for (const auto& [from, to] : {std::pair{"Template.Xdb", files_.Xdb}, {"Template.Rdb", files_.Rdb},
                                 {"Template.Sdb", files_.Sdb}, {"Template.Wdb", files_.Wdb},
                                 {"crops.cdb", files_.Cdb}})
    fs::copy_file(prog + "/" + from, to);
  MainFileList().Path = dataDir;
  MainFileList().Pattern = "*.*";
  {
    db::Connection sdb(files_.Sdb), wdb(files_.Wdb), xdb(files_.Xdb);
    for (const auto& e : fs::directory_iterator(data_ + "/soil")) {
      const sol::SoilImportSummary s = sol::ImportSol(sdb, e.path().string());
      if (s.refused || s.failed) return "the soil import failed: " + s.message;
    }
    for (const auto& e : fs::directory_iterator(data_ + "/weather")) {
      const std::string path = e.path().string();
      const wth::WeatherImportSummary s = wth::ImportWth(wdb, path, wth::StationIdOfFileName(path));
      if (s.refused) return "the weather import failed: " + s.message;
    }
    const xfile::ImportSummary x = xfile::ImportXFile(xdb, data_ + "/experiments/UAFD7465.SNX");
    if (x.refused) return "the experiment import failed: " + x.message;
    db::Recordset list(xdb, "SELECT [ExpID] FROM [Experiments] ORDER BY [dbnum]");
    for (; !list.Eof(); list.MoveNext()) ids_.push_back(list.GetValue("ExpID").ToNumber().value_or(0));
  }
  if (ids_.size() < 3)
    return "the experiment file holds " + std::to_string(ids_.size()) +
           " experiments, and the operations need 3";
  runId_ = ids_[0];
  // The reference: the first experiment run to its end with daily output.
  // The run's own reason for ending early is on stderr, from the child.
  int status = 0;
  RunAndKill([this] {
    try {
      db::Connection xdb(files_.Xdb);
      db::Recordset exp(xdb, "SELECT * FROM [Experiments] WHERE [ExpID] = ?", {db::Value(runId_)});
      const bench::RunFigures f = bench::RunBenchExperiment(exp, files_, 1);
      if (f.Fatal) {
        std::fprintf(stderr, "kelvo-killtest: the reference run failed: %s\n",
                     f.FirstProblem.c_str());
        _exit(3);
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kelvo-killtest: the reference run failed: %s\n",
                   db::UserMessage(e).c_str());
      _exit(3);
    }
  }, -1, &status);
  if (!EndedWell(status)) return "the reference run failed";
  ref_ = RowsOf(files_.Rdb, runId_);
  // Query's rows of a file it could not read: the reason, between <>.
  for (const Rows* rows : {&ref_.days, &ref_.layers, &ref_.seasons})
    if (!rows->empty() && rows->front().rfind('<', 0) == 0)
      return "the reference run's results could not be read: " + rows->front();
  std::printf("prepared: %zu experiments; reference run %zu days, %zu layer rows, %zu seasons\n",
              ids_.size(), ref_.days.size(), ref_.layers.size(), ref_.seasons.size());
  if (ref_.days.size() <= 1000)
    return "the reference run wrote " + std::to_string(ref_.days.size()) +
           " days of results, and the operations need more than 1000";
  return "";
}

bool Harness::Intact(Tally& t, const std::map<std::string, std::string>& originals) {
  bool ok = true;
  for (const auto& [path, bytes] : originals)
    if (Bytes(path) != bytes) ok = Fail(t, "the user's file changed: " + path);
  return ok;
}

Tally Harness::KillRuns(int iterations) {
  Tally t;
  std::map<std::string, std::string> originals;
  for (const std::string& f : {files_.Xdb, files_.Sdb, files_.Wdb, files_.Cdb}) originals[f] = Bytes(f);
  auto run = [this] {
    db::Connection xdb(files_.Xdb);
    db::Recordset exp(xdb, "SELECT * FROM [Experiments] WHERE [ExpID] = ?", {db::Value(runId_)});
    bench::RunBenchExperiment(exp, files_, 1);
  };
  const double whole = TimeOf(run);
  std::printf("  run: %.2f s whole\n", whole);
  for (int i = 0; i < iterations; ++i) {
    ++t.iterations;
    const double at = Moment(whole);
    t.killed += RunAndKill(run, at);
    const std::string integrity = Integrity(files_.Rdb);
    if (integrity != "ok") Fail(t, "results file: " + integrity);
    std::string why;
    std::size_t days = 0;
    if (HeldRows(files_.Rdb, runId_, ref_, why, days) == Held::Bad) Fail(t, why);
    const std::size_t seasons =
        Query(files_.Rdb, RowsSql(files_.Rdb, "Results_Seasonal"), runId_).size();
    std::printf("    kill at %.3f s: %zu of %zu days, %zu seasons\n", at, days, ref_.days.size(),
                seasons);
    Intact(t, originals);
  }
  return t;
}

Tally Harness::KillReruns(int iterations) {
  Tally t;
  std::map<std::string, std::string> originals;
  for (const std::string& f : {files_.Xdb, files_.Sdb, files_.Wdb, files_.Cdb}) originals[f] = Bytes(f);
  bench::BenchFiles files = files_;
  files.Rdb = work_ + "/data/Rerun.Rdb";
  fs::copy_file(work_ + "/program/Template.Rdb", files.Rdb, fs::copy_options::overwrite_existing);
  const std::vector<double> all(ids_.begin(), ids_.begin() + 3);
  const std::vector<double> middle = {ids_[1]};
  // Runs the experiments as the experiment list runs those selected;
  // commits come every 50 ms rather than every second, so that kills fall
  // between many of them. A batch refused, stopped before its end (too few
  // open files or too little memory for a step) or with an experiment not
  // run says why on stderr and ends with status 3: it ran less than all.
  auto runAll = [&files](const std::vector<double>& ids) {
    crop::ResultsCommitSeconds = 0.05;
    db::Connection xdb(files.Xdb);
    std::string refusal, stopped;
    bool skipped = false;
    auto report = [&skipped](const bench::RunFigures& f) {
      if (f.Skipped) std::fprintf(stderr, "not run: %s\n", f.FirstProblem.c_str());
      skipped = skipped || f.Skipped;
    };
    if (!bench::RunBenchExperiments(xdb, ids, files, 1, report, refusal, &stopped)) {
      std::fprintf(stderr, "the batch was refused: %s\n", refusal.c_str());
      _exit(3);
    }
    if (!stopped.empty()) std::fprintf(stderr, "the batch stopped: %s\n", stopped.c_str());
    if (!stopped.empty() || skipped) _exit(3);
  };
  // The runs whole, unkilled, must run every experiment: a batch that ran
  // less gives no reference to check a killed one against.
  int status = 0;
  RunAndKill([&] { runAll(all); }, -1, &status);
  if (!EndedWell(status)) {
    Fail(t, "the whole run of the three experiments did not run them all (its words above)");
    return t;
  }
  std::vector<Reference> refs;
  for (double id : all) refs.push_back(RowsOf(files.Rdb, id));
  for (std::size_t k = 0; k < refs.size(); ++k) {
    if (refs[k].days.empty()) {
      Fail(t, "the whole run of experiment " + std::to_string(k + 1) + " wrote no rows");
      return t;
    }
  }
  const std::string full = Bytes(files.Rdb);
  const double wholeAll = TimeOf([&] { runAll(all); }, &status);
  WriteBytes(files.Rdb, full);
  int statusOne = 0;
  const double wholeOne = TimeOf([&] { runAll(middle); }, &statusOne);
  if (!EndedWell(status) || !EndedWell(statusOne)) {
    Fail(t, "a whole re-run did not run every experiment (its words above)");
    return t;
  }
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (RowsOf(files.Rdb, all[k]).days != refs[k].days) {
      Fail(t, "a re-run does not give the rows of the first run");
      return t;
    }
  }
  std::printf("  rerun: %.2f s whole for all three, %.2f s for the middle one; %zu, %zu, %zu days\n",
              wholeAll, wholeOne, refs[0].days.size(), refs[1].days.size(), refs[2].days.size());
  const char* names[] = {"whole", "part", "none", "bad"};
  for (int i = 0; i < iterations; ++i) {
    ++t.iterations;
    const bool one = i % 2 == 1;
    WriteBytes(files.Rdb, full);
    const double at = Moment(one ? wholeOne : wholeAll);
    const bool killed = RunAndKill([&] { runAll(one ? middle : all); }, at, &status);
    t.killed += killed;
    // Not killed, it ran to its end: every experiment, or it says why not.
    if (!killed && !EndedWell(status)) Fail(t, "the re-run did not run every experiment");
    const std::string integrity = Integrity(files.Rdb);
    if (integrity != "ok") Fail(t, "results file: " + integrity);
    std::vector<Held> held;
    std::string shown;
    for (std::size_t k = 0; k < all.size(); ++k) {
      std::string why;
      std::size_t days = 0;
      held.push_back(HeldRows(files.Rdb, all[k], refs[k], why, days));
      if (held.back() == Held::Bad) Fail(t, "experiment " + std::to_string(k + 1) + ": " + why);
      shown += std::string(" ") + names[static_cast<int>(held.back())];
      if (held.back() == Held::Part) shown += "(" + std::to_string(days) + ")";
    }
    // An experiment's old rows go only with the first results of its own run.
    if (std::find(held.begin(), held.end(), Held::None) != held.end())
      Fail(t, "an experiment lost its old rows with nothing in their place");
    if (one) {
      if (held[0] != Held::Whole || held[2] != Held::Whole)
        Fail(t, "the experiments not run lost rows");
    } else {
      // Whole up to the one killed; after it, every one whole with its old rows.
      std::size_t k = 0;
      while (k < held.size() && held[k] == Held::Whole) ++k;
      if (k < held.size() && !std::all_of(held.begin() + static_cast<long>(k) + 1, held.end(),
                                          [](Held h) { return h == Held::Whole; }))
        Fail(t, "an experiment after the one killed lost its old rows");
    }
    std::printf("    %s killed at %.3f s:%s\n", one ? "middle one" : "all three", at, shown.c_str());
    Intact(t, originals);
  }
  return t;
}

Tally Harness::KillImports(int iterations) {
  Tally t;
  const std::string xdb = work_ + "/data/Import.Xdb";
  const std::string source = data_ + "/experiments/UAFD7465.SNX";
  const std::map<std::string, std::string> originals = {{source, Bytes(source)}};
  auto import = [&] {
    const std::string failure =
        db::CopyFileReplacing(work_ + "/program/Template.Xdb", xdb);
    if (!failure.empty()) _exit(3);
    db::Connection conn(xdb);
    xfile::ImportXFile(conn, source);
  };
  const double whole = TimeOf(import);
  std::printf("  import: %.2f s whole\n", whole);
  const char* tables[] = {"Experiments", "Rotation_Components", "Mgt_Planting",
                          "Mgt_Fertilizer_App", "Mgt_Irrigation_App", "Mgt_InitialCond_Lay"};
  std::map<std::string, long> wholeCounts;
  for (const char* table : tables)
    wholeCounts[table] = CountOf(xdb, std::string("SELECT COUNT(*) FROM [") + table + "]");
  for (int i = 0; i < iterations; ++i) {
    ++t.iterations;
    const double at = Moment(whole);
    t.killed += RunAndKill(import, at);
    const std::string integrity = Integrity(xdb);
    if (integrity != "ok") Fail(t, "experiment file: " + integrity);
    const bool empty = CountOf(xdb, "SELECT COUNT(*) FROM [Experiments]") == 0;
    for (const char* table : tables) {
      const long n = CountOf(xdb, std::string("SELECT COUNT(*) FROM [") + table + "]");
      if (n != (empty ? 0 : wholeCounts[table]))
        Fail(t, std::string("table ") + table + " holds " + std::to_string(n) + " rows");
    }
    std::printf("    kill at %.3f s: %s\n", at, empty ? "nothing imported" : "all imported");
    Intact(t, originals);
  }
  return t;
}

Tally Harness::KillUpgrades(int iterations) {
  Tally t;
  const std::string wdb = work_ + "/data/Old.Wdb";
  fs::copy_file(files_.Wdb, wdb, fs::copy_options::overwrite_existing);
  {
    db::Connection c(wdb);
    c.Execute("UPDATE [Version_Control] SET [Version] = 0.5");
  }
  const std::string old = Bytes(wdb);
  const long days = CountOf(wdb, "SELECT COUNT(*) FROM [Weather]");
  auto upgrade = [&] { UpgradeDataFile(nullptr, wdb, work_ + "/program/Template.Wdb"); };
  const double whole = TimeOf(upgrade);
  std::printf("  upgrade: %.2f s whole, %ld weather days\n", whole, days);
  for (int i = 0; i < iterations; ++i) {
    ++t.iterations;
    WriteBytes(wdb, old);
    const double at = Moment(whole);
    t.killed += RunAndKill(upgrade, at);
    const bool unchanged = Bytes(wdb) == old;
    const std::string integrity = Integrity(wdb);
    if (integrity != "ok") Fail(t, "weather file: " + integrity);
    if (!unchanged) {
      if (CountOf(wdb, "SELECT COUNT(*) FROM [Weather]") != days)
        Fail(t, "the upgraded file lacks weather days");
      if (Query(wdb, "SELECT [Version] FROM [Version_Control]") != Rows{"1.0|"} &&
          Query(wdb, "SELECT [Version] FROM [Version_Control]") != Rows{"1|"})
        Fail(t, "the upgraded file is not current");
    }
    std::printf("    kill at %.3f s: %s\n", at, unchanged ? "old file" : "upgraded file");
  }
  return t;
}

Tally Harness::KillCopies(int iterations) {
  Tally t;
  const std::string target = work_ + "/data/Copy.Xdb";
  const std::string saved = work_ + "/data/Saved.Xdb";
  const std::map<std::string, std::string> originals = {{files_.Xdb, Bytes(files_.Xdb)}};
  const double id = ids_[1];
  auto copy = [&] {
    db::CopyFileReplacing(work_ + "/program/Template.Xdb", target);
    double newId = id;
    bool ok = false;
    CopyExperiment(nullptr, id, files_.Xdb, target, newId, false, ok);
  };
  auto saveAs = [&] { db::CopyFileReplacing(files_.Xdb, saved); };
  const double wholeCopy = TimeOf(copy);
  const double wholeSave = TimeOf(saveAs);
  std::printf("  copy: %.2f s whole, Save As %.2f s whole\n", wholeCopy, wholeSave);
  const long components = CountOf(files_.Xdb,
                                  "SELECT COUNT(*) FROM [Rotation_Components] WHERE [ExpID] = ?", id);
  const std::string template_ = Bytes(work_ + "/program/Template.Xdb");
  for (int i = 0; i < iterations; ++i) {
    ++t.iterations;
    if (i % 2 == 0) {
      const double at = Moment(wholeCopy);
      t.killed += RunAndKill(copy, at);
      const std::string integrity = Integrity(target);
      if (integrity != "ok") Fail(t, "copy target: " + integrity);
      const long n = CountOf(target, "SELECT COUNT(*) FROM [Experiments]");
      const long c = CountOf(target, "SELECT COUNT(*) FROM [Rotation_Components]");
      if (!((n == 0 && c == 0) || (n == 1 && c == components)))
        Fail(t, "copy target holds " + std::to_string(n) + " experiments, " + std::to_string(c) +
                    " components");
      std::printf("    copy killed at %.3f s: %ld experiment(s)\n", at, n);
    } else {
      // Save As over an older copy: the old copy or the whole file.
      WriteBytes(saved, template_);
      const double at = Moment(wholeSave);
      t.killed += RunAndKill(saveAs, at);
      const std::string now = Bytes(saved);
      if (now != template_ && now != originals.begin()->second)
        Fail(t, "Save As left a file that is neither the old one nor the saved one");
      const std::string integrity = Integrity(saved);
      if (integrity != "ok") Fail(t, "saved file: " + integrity);
      std::printf("    Save As killed at %.3f s: %s\n", at,
                  now == template_ ? "old file" : "saved file");
    }
    Intact(t, originals);
  }
  return t;
}

Tally Harness::KillPackages(int iterations) {
  Tally t;
  PackageRequest request;
  request.kinds = {true, true, true, true, true};
  request.folder = work_ + "/package";
  request.base = "Pack";
  fs::create_directories(request.folder);
  for (std::size_t k = 0; k < 3; ++k) {
    char idText[32];
    std::snprintf(idText, sizeof idText, "%.0f", ids_[k]);
    request.entries.push_back({"experiment " + std::to_string(k + 1), idText, files_.Xdb});
  }
  std::map<std::string, std::string> originals;
  for (const std::string& f : {files_.Xdb, files_.Rdb, files_.Sdb, files_.Wdb, files_.Cdb})
    originals[f] = Bytes(f);
  auto package = [&] { PackageExperiments(nullptr, request); };
  const double whole = TimeOf(package);
  std::printf("  package: %.2f s whole\n", whole);
  const std::string xdb = PackageTarget(request, ".Xdb");
  for (int i = 0; i < iterations; ++i) {
    ++t.iterations;
    const double at = Moment(whole);
    t.killed += RunAndKill(package, at);
    // What the killed packaging left is settled as the next program settles
    // it: a set that did not finish is put back whole, and nothing stays.
    db::SweepLeftovers(request.folder);
    for (const auto& e : fs::directory_iterator(request.folder))
      if (e.path().filename().string().find('~') != std::string::npos)
        Fail(t, "left after the sweep: " + e.path().string());
    for (const std::string& target : PackageTargets(request)) {
      const std::string integrity = Integrity(target);
      if (integrity != "ok") Fail(t, target + ": " + integrity);
    }
    const long n = CountOf(xdb, "SELECT COUNT(*) FROM [Experiments]");
    if (n != 3) Fail(t, "the package's experiment file holds " + std::to_string(n) + " experiments");
    std::printf("    kill at %.3f s\n", at);
    Intact(t, originals);
  }
  return t;
}

// Tabrix converting a weather file that has a column the template lacks
// (kept): under the file's name, the old file or the whole converted one.
Tally Harness::KillConversions(int iterations) {
  Tally t;
  // In a folder of its own: the file the packaging searches for weather
  // stays the harness's own.
  fs::create_directories(work_ + "/convert");
  const std::string wdb = work_ + "/convert/Convert.Wdb";
  fs::copy_file(files_.Wdb, wdb, fs::copy_options::overwrite_existing);
  {
    db::Connection c(wdb);
    c.Execute("ALTER TABLE [Weather] ADD COLUMN [OldNote] VARCHAR(10) COLLATE NOCASE DEFAULT 'x'");
  }
  const std::string old = Bytes(wdb);
  const long days = CountOf(wdb, "SELECT COUNT(*) FROM [Weather]");
  const std::string tmpl = work_ + "/program/Template.Wdb";
  auto convert = [&] {
    try {
      tabrix::RestructureFile({wdb, tmpl, ""}, {});
    } catch (const std::exception&) {
      _exit(3);
    }
  };
  const double whole = TimeOf(convert);
  std::printf("  conversion: %.2f s whole, %ld weather days\n", whole, days);
  for (int i = 0; i < iterations; ++i) {
    ++t.iterations;
    WriteBytes(wdb, old);
    const double at = Moment(whole);
    t.killed += RunAndKill(convert, at);
    const bool unchanged = Bytes(wdb) == old;
    const std::string integrity = Integrity(wdb);
    if (integrity != "ok") Fail(t, "converted file: " + integrity);
    if (!unchanged) {
      if (CountOf(wdb, "SELECT COUNT(*) FROM [Weather]") != days)
        Fail(t, "the converted file lacks weather days");
      if (CountOf(wdb, "SELECT COUNT(*) FROM [Weather] WHERE [OldNote] = 'X'") != days)
        Fail(t, "the converted file lost the kept column's values or collation");
    }
    std::printf("    kill at %.3f s: %s\n", at, unchanged ? "old file" : "converted file");
  }
  return t;
}

Tally Harness::Run(const std::string& operation, int iterations) {
  if (operation == "run") return KillRuns(iterations);
  if (operation == "rerun") return KillReruns(iterations);
  if (operation == "import") return KillImports(iterations);
  if (operation == "upgrade") return KillUpgrades(iterations);
  if (operation == "copy") return KillCopies(iterations);
  if (operation == "package") return KillPackages(iterations);
  if (operation == "convert") return KillConversions(iterations);
  std::fprintf(stderr, "unknown operation %s\n", operation.c_str());
  std::exit(2);
}

int Usage() {
  std::fprintf(stderr,
               "usage: kelvo-killtest [--iterations N] [--seed S] [--data DIR] [--keep] "
               "[run|rerun|import|upgrade|copy|package|convert]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int iterations = 5;
  unsigned seed = static_cast<unsigned>(std::random_device{}());
  std::string data = std::string(KELVO_SHARED_DATA_DIR) + "/dssat";
  bool keep = false;
  bool dataGiven = false;
  std::vector<std::string> operations;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--iterations" && i + 1 < argc) iterations = std::atoi(argv[++i]);
    else if (a == "--seed" && i + 1 < argc) seed = static_cast<unsigned>(std::atol(argv[++i]));
    else if (a == "--data" && i + 1 < argc) {
      data = argv[++i];
      dataGiven = true;
    }
    else if (a == "--keep") keep = true;
    else if (a.rfind("--", 0) == 0) return Usage();
    else operations.push_back(a);
  }
  const std::vector<std::string> known = {"run",  "rerun",   "import", "upgrade",
                                           "copy", "package", "convert"};
  if (operations.empty()) operations = known;
  for (const std::string& op : operations)
    if (std::find(known.begin(), known.end(), op) == known.end()) {
      std::fprintf(stderr, "unknown operation %s\n", op.c_str());
      return Usage();
    }
  if (!fs::is_directory(data + "/experiments")) {
    // Data asked for and not there is a failure; without the default data
    // (a checkout without the shared folder) there is nothing to test.
    if (dataGiven) {
      std::fprintf(stderr, "kelvo-killtest: no DSSAT data in %s (it has no experiments folder)\n",
                   data.c_str());
      return 2;
    }
    std::printf("kelvo-killtest: no DSSAT data in %s, nothing to do\n", data.c_str());
    return 0;
  }
  char pattern[] = "/tmp/kelvo-killtest-XXXXXX";
  if (!::mkdtemp(pattern)) {
    std::fprintf(stderr, "kelvo-killtest: no work folder could be made in /tmp: %s\n",
                 std::strerror(errno));
    return 2;
  }
  const std::string work = pattern;
  std::printf("kelvo-killtest: seed %u, %d iterations, in %s\n", seed, iterations, work.c_str());
  // Whatever stops the harness (a failure of the files it prepares, or one
  // it meets on the way: too few open files, a full disk), it says why,
  // leaves no work folder behind unless --keep asked for it, and fails.
  const auto stop = [&](const std::string& what, const std::string& why) {
    std::fflush(stdout);
    std::fprintf(stderr, "kelvo-killtest: %s failed: %s\n", what.c_str(), why.c_str());
    std::error_code ec;
    if (!keep) fs::remove_all(work, ec);
    if (ec)
      std::fprintf(stderr, "kelvo-killtest: the work folder %s could not be removed: %s\n",
                   work.c_str(), ec.message().c_str());
    else if (keep)
      std::fprintf(stderr, "kelvo-killtest: the work folder %s is kept\n", work.c_str());
    return 2;
  };
  std::string step = "preparing the files";
  try {
    ui::ScriptedUi headless;
    Harness harness(work, data, seed);
    const std::string why = harness.Prepare();
    if (!why.empty()) return stop(step, why);
    int failures = 0;
    std::vector<std::pair<std::string, Tally>> tallies;
    for (const std::string& op : operations) {
      step = "the " + op + " operation";
      const Tally t = harness.Run(op, iterations);
      tallies.emplace_back(op, t);
      failures += t.failures;
    }
    for (const auto& [op, t] : tallies)
      std::printf("%-8s iterations=%d killed=%d failures=%d\n", op.c_str(), t.iterations,
                  t.killed, t.failures);
    if (!keep) fs::remove_all(work);
    return failures == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    return stop(step, db::UserMessage(e));
  }
}
