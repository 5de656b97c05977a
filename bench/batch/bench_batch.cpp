// A batch of experiments run from the experiment list, timed run by run
// against the same experiments run one at a time. The program folder is made
// in a temporary folder from the generated databases; the DSSAT experiment
// file's treatments are repeated up to the batch's size (its treatment lines
// cycled), imported beside the soil and weather files, and the windows are
// driven as a user drives them on the offscreen platform: one experiment
// selected and Run, then every experiment selected, Run, Yes. Prints the
// seconds of each single run, the seconds of the batch's runs by tens, the
// whole batch, and the peak memory after each phase; then the open files
// and the memory at the batch's peak, and both again once the windows the
// batch opened are closed (against the process's limit of open files, as
// `ulimit -n` sets it).
//
//   bench_batch FILE.MZX FILE.SOL FILE.WTH [COUNT]
//
// The weather file's station id is the first four characters of its name.
// A file holds at most 99 treatments: a larger COUNT imports the repeated
// file several times, as a user imports one file again.
#include <QApplication>
#include <QEventLoop>
#include <QListView>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/DataFiles.h"
#include "foundation/Paths.h"
#include "foundation/RunLog.h"
#include "import/sol/ImportSoil.h"
#include "import/wth/ImportWeather.h"
#include "import/xfile/ImportXFile.h"
#include "platform/db/Connection.h"
#include "platform/files/OpenFiles.h"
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

// The processor seconds the process has used so far (user and system).
double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The memory the process holds now (its resident set) [MB].
double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// The most descriptors and memory the process held while it lives: looked
// at every 20 ms while the program lets events run, at each line the run
// status window's log gains (a run's files are open while it writes them),
// and when told.
class PeakWatch {
 public:
  explicit PeakWatch(QListView* log) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start(20);
    QObject::connect(log->model(), &QAbstractItemModel::rowsInserted, &timer_, [this] { Look(); });
  }
  void Look() {
    peakFiles_ = std::max(peakFiles_, kelvo::files::OpenFileRoom().open);
    peakMb_ = std::max(peakMb_, ResidentMb());
  }
  long Files() const { return peakFiles_; }
  double Mb() const { return peakMb_; }

 private:
  QTimer timer_;
  long peakFiles_ = 0;
  double peakMb_ = 0;
};

// The experiment file with its treatment lines repeated, numbered 1 to count.
void WriteRepeated(const std::string& from, const std::string& to, int count) {
  std::ifstream in(from, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::ofstream out(to, std::ios::binary);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out << lines[i] << '\n';
    if (lines[i].rfind("@N R O C", 0) != 0) continue;
    std::vector<std::string> treatments;
    std::size_t j = i + 1;
    for (; j < lines.size() && lines[j].find_first_not_of(" \r") != std::string::npos; ++j)
      treatments.push_back(lines[j]);
    for (int n = 1; n <= count && !treatments.empty(); ++n) {
      const std::string& t = treatments[static_cast<std::size_t>(n - 1) % treatments.size()];
      char number[16];
      std::snprintf(number, sizeof number, "%2d", n);
      out << number << t.substr(2) << '\n';
    }
    i = j - 1;
  }
}

// Seconds from each "Experiment: " line of the run status window's log to
// the next one (the last to the end of the batch): each run of the batch with
// everything the batch does around it.
class RunClock {
 public:
  explicit RunClock(QListView* log) {
    QObject::connect(log->model(), &QAbstractItemModel::rowsInserted, log,
                     [this, log](const QModelIndex&, int first, int last) {
                       for (int row = first; row <= last; ++row)
                         if (log->model()->index(row, 0).data().toString().startsWith("Experiment: "))
                           starts_.push_back(Clock::now());
                     });
  }
  Clock::time_point First() const { return starts_.empty() ? Clock::now() : starts_.front(); }
  std::vector<double> Seconds(Clock::time_point end) const {
    std::vector<double> s;
    for (std::size_t i = 0; i < starts_.size(); ++i)
      s.push_back(std::chrono::duration<double>((i + 1 < starts_.size() ? starts_[i + 1] : end) -
                                                starts_[i])
                      .count());
    return s;
  }

 private:
  std::vector<Clock::time_point> starts_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_batch FILE.MZX FILE.SOL FILE.WTH [COUNT]\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const int count = argc > 4 ? std::atoi(argv[4]) : 99;

  const fs::path tmp = fs::temp_directory_path() / ("bench_batch." + std::to_string(getpid()));
  const fs::path prog = tmp / "program", data = tmp / "data", home = tmp / "home";
  for (const fs::path& p : {prog, data, home}) fs::create_directories(p);
  for (const char* name : {"Template.Xdb", "Template.Rdb", "Template.Sdb", "Template.Cdb",
                           "Template.Wdb", "Temp.Xdb", "Kelvo.Gdb", "Kelvo.Ddb", "Kelvo.Udb",
                           "crops.cdb"})
    fs::copy_file(fs::path(KELVO_SCHEMA_DIR) / name, prog / name);
  setenv("HOME", home.c_str(), 1);
  kelvo::SetProgramFolder(prog.string());

  const std::string xdb = (data / "Walk.Xdb").string();
  fs::copy_file(prog / "Template.Xdb", xdb);
  fs::copy_file(prog / "Template.Rdb", data / "Walk.Rdb");
  fs::copy_file(prog / "Template.Sdb", data / "Walk.Sdb");
  fs::copy_file(prog / "Template.Wdb", data / "Walk.Wdb");
  fs::copy_file(prog / "crops.cdb", data / "crops.cdb");
  const std::string repeated = (tmp / "REPEATED.MZX").string();
  {
    kelvo::db::Connection sdb((data / "Walk.Sdb").string());
    kelvo::db::Connection wdb((data / "Walk.Wdb").string());
    kelvo::db::Connection x(xdb);
    kelvo::sol::ImportSol(sdb, argv[2]);
    kelvo::wth::ImportWth(wdb, argv[3], kelvo::wth::StationIdOfFileName(argv[3]));
    int imported = 0;
    for (int left = count; left > 0; left -= 99) {
      WriteRepeated(argv[1], repeated, std::min(left, 99));
      imported += kelvo::xfile::ImportXFile(x, repeated).experiments;
    }
    std::printf("imported %d experiments\n", imported);
  }

  kelvo::ui::ScriptedUi ui;
  // The program's pump, as the program has it: the events that wait run.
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
  const int rows = list->ListExp->count();

  // One at a time: a row selected, Run.
  std::printf("single runs:");
  for (int row : {0, 1, 2}) {
    list->ListExp->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    const auto start = Clock::now();
    list->cmdRun->click();
    std::printf(" %.2f", std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::printf(" s; peak %.0f MB\n", PeakMb());

  // All of them: select all, Run, Yes.
  list->ListExp->selectAll();
  ui.answers = {kelvo::ui::Answer::Yes};
  kelvo::FrmStatus* status = kelvo::StatusForm();
  if (!status) {
    std::fprintf(stderr, "no run status window\n");
    return 1;
  }
  RunClock clock(status->ListEvents);
  const long filesBefore = kelvo::files::OpenFileRoom().open;
  const double mbBefore = ResidentMb();
  PeakWatch peak(status->ListEvents);
  const auto start = Clock::now();
  const double processorBefore = ProcessorSeconds();
  list->cmdRun->click();
  const auto end = Clock::now();
  const double processor = ProcessorSeconds() - processorBefore;
  peak.Look();
  const std::vector<double> runs = clock.Seconds(end);
  std::printf("batch of %d: %.1f s, %.1f s before the first run, %zu runs timed; peak %.0f MB\n",
              rows, std::chrono::duration<double>(end - start).count(),
              std::chrono::duration<double>(clock.First() - start).count(), runs.size(), PeakMb());
  // The log is the one thing a batch keeps that grows with it: its text is
  // what the status window shows and "Save as..." writes.
  double logMb = 0;
  for (const auto* lines : {&kelvo::StatusWindow().ListEvents(), &kelvo::StatusWindow().ListError()})
    for (const std::string& line : *lines)
      logMb += static_cast<double>(sizeof line + (line.size() > 15 ? line.capacity() + 1 : 0));
  logMb /= 1048576.0;
  std::printf("run log: %zu event lines, %zu warning lines, %.1f MB held\n",
              kelvo::StatusWindow().ListEvents().size(), kelvo::StatusWindow().ListError().size(),
              logMb);
  // What a batch costs for each of its experiments, and its peak memory
  // above what the program held before it: both stay flat as batches grow.
  std::printf("per experiment: %.3f s of processor, %.3f s elapsed; memory at the batch's peak "
              "%.0f MB (%.0f MB above before it)\n",
              processor / rows, std::chrono::duration<double>(end - start).count() / rows,
              peak.Mb(), peak.Mb() - mbBefore);
  for (std::size_t i = 0; i < runs.size(); i += 10) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t k = i; k < runs.size() && k < i + 10; ++k, ++n) sum += runs[k];
    std::printf("  runs %3zu-%3zu: %.2f s each\n", i + 1, i + n, sum / static_cast<double>(n));
  }
  // Every window the batch opened closed (the editors, the results), and
  // the program's events run until they are gone and a second more, as they
  // run while the user looks at what is left.
  const auto closing = Clock::now();
  main->mdiArea()->closeAllSubWindows();
  QEventLoop settle;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (main->mdiArea()->subWindowList().isEmpty()) settle.quit();
  });
  look.start(100);
  settle.exec();
  const double closeSeconds = std::chrono::duration<double>(Clock::now() - closing).count();
  look.stop();
  QTimer::singleShot(1000, &settle, &QEventLoop::quit);
  settle.exec();
  const kelvo::files::FileRoom after = kelvo::files::OpenFileRoom();
  std::printf("open files (limit %ld): %ld before the batch, %ld at its peak, %ld after its "
              "windows closed\n",
              after.limit, filesBefore, peak.Files(), after.open);
  std::printf("memory: %.0f MB before the batch, %.0f MB at its peak, %.0f MB after its windows "
              "closed (in %.1f s)\n",
              mbBefore, peak.Mb(), ResidentMb(), closeSeconds);
  main.reset();
  std::error_code ec;
  fs::remove_all(tmp, ec);
  return 0;
}
