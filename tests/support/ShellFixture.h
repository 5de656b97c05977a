// A program folder with fresh copies of the generated databases in a
// temporary folder, a scripted user interface, a home folder of its own, and
// the main window made on demand.
#pragma once

#include "support/TempDir.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/DataFiles.h"
#include "foundation/Globals.h"
#include "foundation/Paths.h"
#include "foundation/RunLog.h"
#include "platform/ui/ScriptedUi.h"
#include "support/Files.h"
#include "ui/shell/frmMDI.h"

namespace kelvo::test {

// Before each test, points the process-wide program folder, HOME and SystemDbPath at that test's
// own folders, and afterwards puts back the first two and empties the third. The window is built
// only when a test first asks for it, so files can be planted and settings changed beforehand. The
// reading helpers look at that window and at the scripted interface without changing either.
class ShellTest : public ::testing::Test {
 protected:
  // Declared first because prog and home are built from it; being destroyed last, it removes the
  // folder only after the other members are gone.
  TempDir dir;
  std::string prog = dir / "program";
  std::string home = dir / "home";
  ui::ScriptedUi ui;
  std::unique_ptr<frmMDI> main;

  void SetUp() override {
    namespace fs = std::filesystem;
    fs::create_directories(prog);
    fs::create_directories(home);
    for (const char* name : {"Template.Xdb", "Template.Rdb", "Template.Sdb", "Template.Cdb",
                             "Template.Wdb", "Kelvo.Gdb"})
      fs::copy_file(std::string(KELVO_SCHEMA_DIR) + "/" + name, prog + "/" + name);
    oldProgram_ = ProgramFolder();
    SetProgramFolder(prog);
    const char* oldHome = std::getenv("HOME");
    oldHome_ = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    SystemDbPath.clear();
  }
  void TearDown() override {
    // The window goes first, while the program folder and HOME still name this test's folders.
    main.reset();
    CloseStatusWindow();
    SetProgramFolder(oldProgram_);
    setenv("HOME", oldHome_.c_str(), 1);
    SystemDbPath.clear();
    // These flags are global, so one left set would carry over into the next test in the same
    // process.
    RunInProgress = CancelRequested = FatalErrorOccurred = false;
  }

  frmMDI& Main() {
    if (!main) {
      main = std::make_unique<frmMDI>();
      main->resize(900, 700);
      main->show();
    }
    return *main;
  }

  // Runs the deferred deletions of closed windows.
  static void Flush() {
    // processEvents alone leaves deleteLater deletions pending when no event loop is running, so
    // they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    // Gives an empty list before the first Main() call rather than making the window.
    if (main)
      for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
        captions.push_back(sub->windowTitle().toStdString());
    return captions;
  }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : ui.messages) texts.push_back(m.text);
    return texts;
  }

  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Replaces an existing file; the temporary stream closes at the end of the statement, so the
    // bytes are written out before the return.
    std::ofstream(path, std::ios::binary) << bytes;
  }

 private:
  std::string oldProgram_;
  std::string oldHome_;
};

}  // namespace kelvo::test
