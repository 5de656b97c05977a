// A program of its own that runs a batch of experiments from the experiment
// list as a user does (every row selected, Run, Enter on the question), with
// the program's real boxes, each answered with Enter once it shows: under a
// limit of its address space, it shows what the batch does at that limit.
// It writes to its standard output a line for each box ("box: " and its
// text) and, once its windows are closed, a line for each experiment ("ran
// <title> <days>"). With --measure it also writes, before each step of the
// batch, the address space mapped then and the most it had mapped so far
// ("step <used> <peak>", in bytes). With --room MB the limit of its address
// space is set as the batch starts (as the user answers its question), MB
// megabytes above what it has mapped then; started under `ulimit -v`, it
// has the limit from its start instead.
//
//   batch_memory_child FOLDER COUNT [--measure | --room MB]
//
// Its files are made in FOLDER (kept there, to be looked at afterwards).
#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/DataFiles.h"
#include "foundation/Paths.h"
#include "harness/crop/RunFixture.h"
#include "model/crop/RunExperiment.h"
#include "platform/files/MemoryRoom.h"
#include "platform/qt/QtUi.h"
#include "platform/ui/Ui.h"
#include "tests/support/PersonInput.h"
#include "ui/shell/StartUp.h"
#include "ui/shell/frmListExp.h"
#include "ui/shell/frmMDI.h"
#include "ui/wiring/InstallWindows.h"

namespace {

// A line of /proc/self/status ("VmSize:", "VmPeak:") in bytes.
long long StatusBytes(const std::string& name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(name, 0) == 0) return std::atoll(line.c_str() + name.size()) * 1024;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using namespace kelvo;
  if (argc < 3) return 2;
  const bool measure = argc > 3 && std::string(argv[3]) == "--measure";
  const long long room = argc > 4 && std::string(argv[3]) == "--room" ? std::atoll(argv[4]) : -1;
  const int count = std::atoi(argv[2]);
  setenv("TMPDIR", argv[1], 1);
  setenv("KELVO_KEEP_RUN_FILES", "1", 1);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QApplication app(argc, argv);
  const std::string prog = (fs::path(argv[1]) / "program").string();
  fs::create_directories(prog);
  for (const char* name : {"Template.Xdb", "Template.Rdb", "Template.Sdb", "Template.Cdb",
                           "Template.Wdb", "Kelvo.Gdb", "Kelvo.Ddb", "Kelvo.Udb"})
    fs::copy_file(std::string(KELVO_SCHEMA_DIR) + "/" + name, prog + "/" + name,
                  fs::copy_options::overwrite_existing);
  SetProgramFolder(prog);

  // `count` maize experiments over 2001, "Maize 1" to "Maize <count>".
  crop::test::RunFiles f("memory");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 7);
  for (int k = 0; k < count; ++k) {
    const double id = f.ExpID + k;
    const std::string title = "Maize " + std::to_string(k + 1);
    if (k > 0)
      f.Exec(f.Xdb,
             "INSERT INTO [Experiments] ([ExpID], [Title], [NYrs], [SYear], [SDOY], [Frop],"
             " [SoilID], [StationID], [ISwWat], [ISwNit], [ISwPho]) SELECT ?, ?, [NYrs],"
             " [SYear], [SDOY], [Frop], [SoilID], [StationID], [ISwWat], [ISwNit], [ISwPho]"
             " FROM [Experiments] WHERE [ExpID] = ?",
             {db::Value(id), db::Value(title), db::Value(f.ExpID)});
    f.Exec(f.Xdb, "UPDATE [Experiments] SET [Title] = ? WHERE [ExpID] = ?",
           {db::Value(title), db::Value(id)});
    f.AddMaize(id, k + 1000.0);
  }
  // The room as the program reads it, told before each step.
  if (measure)
    files::SetMemoryRoomSource([] {
      files::MemoryRoom room;
      room.used = StatusBytes("VmSize:");
      rlimit rl{};
      if (::getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        room.limit = static_cast<long long>(rl.rlim_cur);
      std::printf("step %lld %lld\n", room.used, StatusBytes("VmPeak:"));
      return room;
    });

  // The program's real boxes, each answered with Enter once it shows.
  qt::QtUi boxes;
  ui::Install(&boxes);
  QPointer<QWidget> answered;
  bool limited = false;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    QWidget* box = qt::BoxWaitedOn();
    if (!box || !box->isVisible() || box == answered) return;
    answered = box;
    // The batch starts with the answer to its question.
    if (room >= 0 && !limited) {
      limited = true;
      const long long limit = StatusBytes("VmSize:") + room * 1024 * 1024;
      const rlimit rl{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
      ::setrlimit(RLIMIT_AS, &rl);
    }
    if (auto* message = qobject_cast<QMessageBox*>(box))
      std::printf("box: %s\n", message->text().remove(QChar(0x200B)).toStdString().c_str());
    else
      std::printf("box: (%s)\n", box->windowTitle().toStdString().c_str());
    test::KeyClick(box, Qt::Key_Return);
  });
  user.start(10);

  InstallWindows();
  std::unique_ptr<frmMDI> main(kelvo::Main());
  main->resize(1000, 750);
  main->show();
  WindowCaller caller(main.get());
  bool ok = false;
  OpenDataFile(&caller, f.Xdb, ok);
  frmListExp* list = frmListExp::OpenWindows().empty() ? nullptr : frmListExp::OpenWindows().back();
  if (!ok || !list) return 3;
  // Every row selected (a click on the first, Ctrl+A) and Run, from within
  // the program's event loop; the loop ends once the batch has.
  QTimer::singleShot(0, list->cmdRun, [&] {
    QListWidget* rows = list->ListExp;
    test::Click(rows->viewport(), Qt::LeftButton, {},
                rows->visualItemRect(rows->item(0)).center());
    test::KeyClick(rows, Qt::Key_A, Qt::ControlModifier);
    test::Click(list->cmdRun);
    main->mdiArea()->closeAllSubWindows();
    QTimer::singleShot(200, &app, &QApplication::quit);
  });
  const int status = app.exec();
  if (measure) std::printf("end %lld %lld\n", StatusBytes("VmSize:"), StatusBytes("VmPeak:"));
  user.stop();
  main.reset();
  ui::Install(&f.Ui);
  files::SetMemoryRoomSource(nullptr);
  for (int k = 0; k < count; ++k)
    std::printf("ran Maize %d %ld\n", k + 1,
                f.Count("SELECT COUNT(*) FROM [Results] WHERE [ExpID] = " +
                        std::to_string(static_cast<long long>(f.ExpID + k))));
  return status;
}
