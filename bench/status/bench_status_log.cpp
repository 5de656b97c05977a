// A run whose log is long, timed headless (as kelvo-bench runs it) and
// through the windows (the experiment list's Run, which runs the experiment
// from its editor with the run status window showing its log), on the
// offscreen platform. The experiment is the first of UFGA8201.MZX (maize at
// Gainesville) run for 28 years, the public weather of 1982 repeated for
// each later year, with dated irrigation and fertilizer rows on every day
// from its start: each applied row is a line of the events list. Prints the
// seconds, the lines of the log and the memory of each way, and how many
// times slower the windows are.
//
//   bench_status_log [DAYS [IRRIGATIONS FERTILIZERS]]
//
// DAYS (10000) days of rows, IRRIGATIONS (3) and FERTILIZERS (2) rows a day.
// With BENCH_STATUS_LOG_LINES set, the warnings of the headless run are
// printed too.
#include <QApplication>
#include <QListWidget>
#include <QMdiArea>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/DataFiles.h"
#include "foundation/Globals.h"
#include "foundation/Paths.h"
#include "foundation/RunLog.h"
#include "harness/crop/BenchRun.h"
#include "import/sol/ImportSoil.h"
#include "import/wth/ImportWeather.h"
#include "import/xfile/ImportXFile.h"
#include "model/crop/KeptRunData.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ScriptedUi.h"
#include "ui/shell/StartUp.h"
#include "ui/shell/frmListExp.h"
#include "ui/shell/frmMDI.h"
#include "ui/status/FrmStatus.h"
#include "ui/wiring/InstallWindows.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double PeakMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// The peak resident memory from here on is measured afresh.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double HighWaterMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return PeakMb();
}

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int days = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int irrigations = argc > 3 ? std::atoi(argv[2]) : 3;
  const int fertilizers = argc > 3 ? std::atoi(argv[3]) : 2;
  const std::string shared = KELVO_SHARED_DATA_DIR "/dssat/";
  if (!fs::exists(shared + "experiments/UFGA8201.MZX")) {
    std::fprintf(stderr, "no shared DSSAT data in %s\n", shared.c_str());
    return 1;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  const fs::path tmp = fs::temp_directory_path() / ("bench_status_log." + std::to_string(getpid()));
  const fs::path prog = tmp / "program", data = tmp / "data", home = tmp / "home";
  for (const fs::path& p : {prog, data, home}) fs::create_directories(p);
  for (const char* name : {"Template.Xdb", "Template.Rdb", "Template.Sdb", "Template.Cdb",
                           "Template.Wdb", "Temp.Xdb", "Kelvo.Gdb", "Kelvo.Ddb", "Kelvo.Udb",
                           "crops.cdb"})
    fs::copy_file(fs::path(KELVO_SCHEMA_DIR) / name, prog / name);
  setenv("HOME", home.c_str(), 1);
  kelvo::SetProgramFolder(prog.string());
  kelvo::SystemDbPath = (prog / "Kelvo.Gdb").string();

  const std::string xdb = (data / "Long.Xdb").string();
  fs::copy_file(prog / "Template.Xdb", xdb);
  fs::copy_file(prog / "Template.Rdb", data / "Long.Rdb");
  fs::copy_file(prog / "Template.Sdb", data / "Long.Sdb");
  fs::copy_file(prog / "Template.Wdb", data / "Long.Wdb");
  fs::copy_file(prog / "crops.cdb", data / "crops.cdb");
  double id = 0;
  std::string title;
  {
    kelvo::db::Connection sdb((data / "Long.Sdb").string());
    kelvo::sol::ImportSol(sdb, shared + "soil/SOIL.SOL");
    kelvo::db::Connection wdb((data / "Long.Wdb").string());
    kelvo::wth::ImportWth(wdb, shared + "weather/UFGA8201.WTH", "UFGA");
    // 1982's weather for each year to 2010 (31 December of a leap year as
    // the 30th), through the end of a 28-year run from 1982.
    for (int year = 1983; year <= 2010; ++year)
      wdb.Execute("INSERT INTO [Weather] ([StationID], [Year], [DOY], [SRAD], [TMAX], [TMIN],"
                  " [RAIN], [DEWP], [WIND], [PAR]) SELECT [StationID], ?1, [DOY], [SRAD], [TMAX],"
                  " [TMIN], [RAIN], [DEWP], [WIND], [PAR] FROM [Weather] WHERE [Year] = 1982"
                  " UNION ALL SELECT [StationID], ?1, 366, [SRAD], [TMAX], [TMIN], [RAIN], [DEWP],"
                  " [WIND], [PAR] FROM [Weather] WHERE [Year] = 1982 AND [DOY] = 365"
                  " AND ?1 % 4 = 0",
                  {kelvo::db::Value(year)});
    kelvo::db::Connection x(xdb);
    kelvo::xfile::ImportXFile(x, shared + "experiments/UFGA8201.MZX");
    kelvo::db::Recordset exp(x, "SELECT * FROM [Experiments] WHERE [Title] LIKE '% - 1'");
    id = exp.GetValue("ExpID").AsReal();
    title = exp.GetValue("Title").ToText();
    const kelvo::db::Value key(id);
    x.Execute("UPDATE [Experiments] SET [NYrs] = 28 WHERE [ExpID] = ?", {key});
    x.Execute("UPDATE [Rotation_Components] SET [IIrrI] = 'R', [IFerI] = 'R' WHERE [ExpID] = ?",
              {key});
    x.Execute("DELETE FROM [Mgt_Irrigation_App] WHERE [ExpID] = ?", {key});
    x.Execute("DELETE FROM [Mgt_Fertilizer_App] WHERE [ExpID] = ?", {key});
    // The rows of each day from the run's start, `irrigations` and
    // `fertilizers` of them a day.
    const char* dated =
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1 * ?2),"
        " s(y, d) AS (SELECT [SYear], [SDOY] FROM [Experiments] WHERE [ExpID] = ?3),"
        " c(rc) AS (SELECT [RcID] FROM [Rotation_Components] WHERE [ExpID] = ?3"
        "   ORDER BY [OrderNum] LIMIT 1),"
        " t(day) AS (SELECT date(printf('%04d-01-01', y), '+' || (d - 1 + i / ?2) || ' days')"
        "   FROM n, s)"
        " SELECT ?3, rc, CAST(strftime('%Y', day) AS INTEGER), CAST(strftime('%j', day) AS"
        " INTEGER) FROM t, c";
    x.Execute(std::string("INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY],"
                          " [IrrCod], [Amt]) SELECT *, 'IR001', 0.1 FROM (") + dated + ")",
              {kelvo::db::Value(days), kelvo::db::Value(irrigations), key});
    x.Execute(std::string("INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [Year], [DOY],"
                          " [IFType], [DFert], [ANFer], [APFer], [FInP])"
                          " SELECT *, 'FE001', 5, 0.1, 0, 100"
                          " FROM (") + dated + ")",
              {kelvo::db::Value(days), kelvo::db::Value(fertilizers), key});
  }
  std::printf("experiment '%s': 28 years, %d days of %d irrigation and %d fertilizer rows\n",
              title.c_str(), days, irrigations, fertilizers);

  kelvo::ui::ScriptedUi ui;
  ui.answers.assign(8, kelvo::ui::Answer::Yes);

  // Headless, as kelvo-bench runs it.
  double headless = 0;
  std::size_t headlessLines = 0;
  {
    kelvo::db::Connection x(xdb);
    const kelvo::bench::BenchFiles files = kelvo::bench::FilesBeside(xdb);
    std::string refusal;
    ResetPeak();
    const double before = ResidentMb();
    const auto start = Clock::now();
    const bool ran = kelvo::bench::RunBenchExperiments(
        x, {id}, files, 0, [](const kelvo::bench::RunFigures&) {}, refusal);
    headless = Seconds(start);
    headlessLines = kelvo::StatusWindow().ListEvents().size();
    if (std::getenv("BENCH_STATUS_LOG_LINES"))
      for (const std::string& line : kelvo::StatusWindow().ListError())
        std::printf("  | %s\n", line.c_str());
    if (!ran) {
      std::fprintf(stderr, "the headless run was refused: %s\n", refusal.c_str());
      return 1;
    }
    std::printf("headless:     %7.2f s, %zu event lines, %zu warning lines; memory %.0f MB "
                "before, peak %.0f MB\n",
                headless, headlessLines, kelvo::StatusWindow().ListError().size(), before,
                HighWaterMb());
  }
  kelvo::CloseStatusWindow();
  kelvo::crop::ReleaseKeptRunData();

  // Through the windows: the list's Run of the one experiment selected,
  // which the program's event pump serves as it serves the user.
  ui.onDoEvents = [] { QCoreApplication::processEvents(); };
  kelvo::InstallWindows();
  std::unique_ptr<kelvo::frmMDI> main(kelvo::Main());
  main->resize(1200, 900);
  main->show();
  kelvo::WindowCaller caller(main.get());
  bool ok = false;
  kelvo::OpenDataFile(&caller, xdb, ok);
  kelvo::frmListExp* list = nullptr;
  for (kelvo::frmListExp* l : kelvo::frmListExp::OpenWindows()) list = l;
  if (!ok || !list || list->ListExp->count() == 0) {
    std::fprintf(stderr, "the experiment file did not open\n");
    return 1;
  }
  int row = 0;
  for (int i = 0; i < list->ListExp->count(); ++i)
    if (list->ListExp->item(i)->text().toStdString() == title) row = i;
  list->ListExp->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  QCoreApplication::processEvents();
  ResetPeak();
  const double before = ResidentMb();
  const auto start = Clock::now();
  list->RunSelectedExperiments();
  const double windows = Seconds(start);
  const double peak = HighWaterMb();
  kelvo::FrmStatus* status = kelvo::StatusForm();
  std::printf("windows:      %7.2f s, %d event lines shown (%zu in the log), %s; memory %.0f MB "
              "before, peak %.0f MB\n",
              windows, status ? status->ListEvents->model()->rowCount() : 0,
              kelvo::StatusWindow().ListEvents().size(),
              status ? status->lblTime->text().toStdString().c_str() : "no status window", before,
              peak);
  std::printf("windows / headless: %.1f\n", headless > 0 ? windows / headless : 0.0);
  main->mdiArea()->closeAllSubWindows();
  QCoreApplication::processEvents();
  main.reset();
  std::error_code ec;
  fs::remove_all(tmp, ec);
  return 0;
}
