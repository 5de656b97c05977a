// A program of its own that ends as Kelvo ends after File > Exit (F12)
// pressed during a run of several experiments from the experiment list: its
// application is made in main() and gone at its end, as Kelvo's is, so that
// whatever touches the windows after the application has gone says so on
// the error output. The folder to work in is its one argument.
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/DataFiles.h"
#include "foundation/Paths.h"
#include "harness/crop/RunFixture.h"
#include "model/crop/RunExperiment.h"
#include "tests/support/PersonInput.h"
#include "ui/shell/frmListExp.h"
#include "ui/shell/StartUp.h"
#include "ui/shell/frmMDI.h"
#include "ui/wiring/InstallWindows.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using namespace kelvo;
  if (argc != 2) return 2;
  QApplication app(argc, argv);
  // A program folder of its own: the program writes its lists there.
  const std::string prog = (fs::path(argv[1]) / "program").string();
  fs::create_directories(prog);
  for (const char* name : {"Template.Xdb", "Template.Rdb", "Template.Sdb", "Template.Cdb",
                           "Template.Wdb", "Kelvo.Gdb", "Kelvo.Ddb", "Kelvo.Udb"})
    fs::copy_file(std::string(KELVO_SCHEMA_DIR) + "/" + name, prog + "/" + name,
                  fs::copy_options::overwrite_existing);
  SetProgramFolder(prog);

  // Three maize experiments over 2001.
  crop::test::RunFiles f("exitchild");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 7);
  for (int k = 0; k < 3; ++k) {
    const double id = f.ExpID + k;
    if (k > 0)
      f.Exec(f.Xdb,
             "INSERT INTO [Experiments] ([ExpID], [Title], [NYrs], [SYear], [SDOY], [Frop],"
             " [SoilID], [StationID], [ISwWat], [ISwNit], [ISwPho]) SELECT ?, 'More', [NYrs],"
             " [SYear], [SDOY], [Frop], [SoilID], [StationID], [ISwWat], [ISwNit], [ISwPho]"
             " FROM [Experiments] WHERE [ExpID] = ?",
             {db::Value(id), db::Value(f.ExpID)});
    f.AddMaize(id, id - f.ExpID + 1000.0);
  }

  InstallWindows();
  std::unique_ptr<frmMDI> main(kelvo::Main());
  // The user is in the program: its keys reach its menus.
  main->activateWindow();
  if (!QTest::qWaitForWindowActive(main.get())) return 5;
  WindowCaller caller(main.get());
  bool ok = false;
  OpenDataFile(&caller, f.Xdb, ok);
  frmListExp* list = frmListExp::OpenWindows().empty() ? nullptr : frmListExp::OpenWindows().back();
  if (!ok || !list) return 3;
  list->ListExp->selectAll();
  f.Ui.answers = {ui::Answer::Yes};
  bool pressed = false;
  // F12 once the first run goes on.
  f.Ui.onDoEvents = [&] {
    if (pressed || !crop::RunIsActive()) return;
    pressed = true;
    test::KeyClick(main.get(), Qt::Key_F12);
  };
  // Run, pressed from within the program's event loop as the user presses it.
  QTimer::singleShot(0, list->cmdRun, [list] { test::Click(list->cmdRun); });
  const int status = app.exec();
  f.Ui.onDoEvents = nullptr;
  main.reset();
  return pressed ? status : 4;
}
