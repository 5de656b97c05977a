// Start-up, new files from the templates, opening files into their windows,
// and the recent files of the File menu and the open-file window.
#include "support/DeadControls.h"
#include "support/KilledWriter.h"
#include "support/PersonInput.h"
#include "support/UiActions.h"
#include "support/ShellFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include "foundation/RecentFiles.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "foundation/TextFile.h"
#include "ui/shell/FileLists.h"
#include "ui/shell/StartUp.h"
#include "foundation/Util.h"
#include "ui/shell/frmOpenFile.h"
#include "ui/shell/frmSelectFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An experiment list stand-in: a label that names the file it shows.
class ShellWithWindows : public ShellTest {
 protected:
  std::vector<std::string> loaded;
  void SetUp() override {
    ShellTest::SetUp();
    for (DataFileKind kind : {DataFileKind::Experiment, DataFileKind::Soil})
      RegisterDataFileWindow(kind, {[this](const std::string&, const std::string& path) {
                                      loaded.push_back(path);
                                      return new QLabel(QString::fromStdString(path));
                                    },
                                    nullptr, nullptr});
  }
  void TearDown() override {
    ShellTest::TearDown();
    RegisterDataFileWindow(DataFileKind::Experiment, {});
    RegisterDataFileWindow(DataFileKind::Soil, {});
  }
};

TEST_F(ShellTest, StartUpWithoutSystemDatabaseStopsAfterTheMessage) {
  fs::remove(prog + "/Kelvo.Gdb");
  main.reset(kelvo::Main());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "System file not found: " + prog + "/Kelvo.Gdb'.  Cannot continue.");
  EXPECT_EQ(ui.messages[0].icon, ui::Icon::Exclamation);
  EXPECT_TRUE(SystemDbPath.empty());
  EXPECT_TRUE(main->isVisible());
  EXPECT_EQ(main->windowTitle(), "Kelvo");
  EXPECT_EQ(main->OpenFileWindow(), nullptr);
  EXPECT_FALSE(ui.busy);
}

TEST_F(ShellTest, StartUpShowsTheOpenFileWindowOnTheRecentFiles) {
  // An empty system database counts as missing.
  fs::resize_file(prog + "/Kelvo.Gdb", 0);
  main.reset(kelvo::Main());
  EXPECT_EQ(ui.messages.size(), 1u);
  main.reset();
  ui.messages.clear();

  fs::copy_file(std::string(KELVO_SCHEMA_DIR) + "/Kelvo.Gdb", prog + "/Kelvo.Gdb",
                fs::copy_options::overwrite_existing);
  const std::string xdb = dir / "a.Xdb";
  fs::copy_file(prog + "/Template.Xdb", xdb);
  WriteListFile(prog + "/KELVO.LST", {xdb});
  main.reset(kelvo::Main());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(SystemDbPath, prog + "/Kelvo.Gdb");
  frmOpenFile* open = main->OpenFileWindow();
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(open->isVisible());
  EXPECT_EQ(open->SSTab1->currentIndex(), 1);
  EXPECT_EQ(open->lblVersion->text(), "Version 1.0") << "the about box's version text";
  ASSERT_EQ(open->ListRecent->count(), 1);
  EXPECT_EQ(open->ListRecent->currentRow(), 0);
  // The setup window is loaded, minimised.
  auto captions = Captions();
  EXPECT_NE(std::find(captions.begin(), captions.end(), "Setup"), captions.end());
  EXPECT_NE(std::find(captions.begin(), captions.end(), "Open File"), captions.end());
  EXPECT_FALSE(ui.busy);
}

TEST_F(ShellWithWindows, FileNewMakesTheExperimentAndResultsFilesAndOpensThem) {
  Main();
  const std::string xdb = dir / "trial.Xdb";
  ui.saveFiles.push_back(xdb);
  main->NewFileFromTemplate();
  ASSERT_TRUE(fs::exists(xdb));
  ASSERT_TRUE(fs::exists(dir / "trial.Rdb"));
  EXPECT_EQ(Bytes(xdb), Bytes(prog + "/Template.Xdb"));
  EXPECT_EQ(Bytes(dir / "trial.Rdb"), Bytes(prog + "/Template.Rdb"));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"File '" + xdb + "' created."});
  EXPECT_EQ(ui.fileDialogs.back().title, "Create New File");
  // Opened through the opener: its window, the recent list and the menu.
  EXPECT_EQ(loaded, std::vector<std::string>{xdb});
  auto captions = Captions();
  EXPECT_NE(std::find(captions.begin(), captions.end(), "Experiment file: " + Lower(xdb)),
            captions.end());
  EXPECT_EQ(ReadRecentFiles(), std::vector<std::string>{xdb});
  EXPECT_EQ(main->mnuFileOpenHist[0]->text().toStdString(), xdb);
  EXPECT_TRUE(main->mnuFileOpenHist[0]->isVisible());
  EXPECT_EQ(main->windowTitle(), "Kelvo");
  EXPECT_FALSE(ui.busy);

  // An open file is not replaced under its window.
  ui.messages.clear();
  ui.saveFiles.push_back(xdb);
  main->NewFileFromTemplate();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("is open"), std::string::npos);
}

TEST_F(ShellWithWindows, FileNewRefusals) {
  Main();
  WriteFile(dir / "b.Rdb", "old results");
  WriteFile(dir / "b.Xdb", "old experiment");
  struct Case {
    std::string chosen;
    std::string message;  // first message
  };
  const Case cases[] = {
      {prog + "/Template.xdb",
       "Template files cannot be created or overwritten.  Please specify another file name."},
      {prog + "/template.SDB",
       "Template files cannot be created or overwritten.  Please specify another file name."},
      {dir / "x.abc", "Template file not found: '" + prog + "/template.abc'.  Cannot create new file."},
      {dir / "b*.Xdb", "The file name must not contain a path separator or a wildcard: b*.Xdb"},
      {dir / "gone/new.Xdb", "The file '" + dir / "gone/new.Xdb" + "' cannot be created: its "
                             "folder '" + dir / "gone" + "' does not exist."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    ui.messages.clear();
    ui.saveFiles.push_back(c.chosen);
    main->NewFileFromTemplate();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0].text, c.message);
    EXPECT_FALSE(fs::exists(dir / "x.abc"));
    EXPECT_FALSE(fs::exists(dir / "gone"));
  }
  // Cancelled: nothing at all.
  ui.messages.clear();
  ui.saveFiles.push_back(std::nullopt);
  main->NewFileFromTemplate();
  EXPECT_TRUE(ui.messages.empty());

  // An existing experiment file is replaced once the user says so; its
  // results file stays.
  ui.saveFiles.push_back(dir / "b.Xdb");
  main->NewFileFromTemplate();
  EXPECT_EQ(Bytes(dir / "b.Xdb"), "old experiment");
  ui.saveFiles.push_back(dir / "b.Xdb");
  ui.answers.push_back(ui::Answer::Yes);
  main->NewFileFromTemplate();
  EXPECT_EQ(Bytes(dir / "b.Xdb"), Bytes(prog + "/Template.Xdb"));
  EXPECT_EQ(Bytes(dir / "b.Rdb"), "old results");

  // Without the results template the experiment file is made alone.
  ui.messages.clear();
  fs::remove(prog + "/Template.Rdb");
  ui.saveFiles.push_back(dir / "c.Xdb");
  main->NewFileFromTemplate();
  EXPECT_TRUE(fs::exists(dir / "c.Xdb"));
  EXPECT_FALSE(fs::exists(dir / "c.Rdb"));
  ASSERT_GE(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text, "Results template file not found: " + prog + "/template.Rdb");
  EXPECT_EQ(ui.messages[1].text, "File '" + dir / "c.Xdb" + "' created.");
}

TEST_F(ShellWithWindows, OpenFileWindowNewAndOpen) {
  Main();
  frmOpenFile* open = main->LoadOpenFileWindow();
  // Start folder: no experiment folder set and no Data folder: the program folder.
  EXPECT_EQ(open->Dir1->Path().toStdString(), prog);
  EXPECT_EQ(open->SSTab1->currentIndex(), 0);  // no KELVO.LST
  EXPECT_FALSE(open->cmdOpenFile[3]->isEnabled());
  open->Dir1->SetPath(QString::fromStdString(dir.path.string()));

  // Soil type, name without extension: site.Sdb, no results file.
  open->SetFileTypeFilter(2);
  EXPECT_EQ(open->FileTypeTag(), "sdb");
  ui.saveFiles.push_back(dir / "site");
  open->RunOpenFileCommand(6);
  EXPECT_EQ(ui.fileDialogs.back().title, "New Soil file (*.Sdb)");
  EXPECT_EQ(ui.fileDialogs.back().initialDir, dir.path.string());
  EXPECT_TRUE(fs::exists(dir / "site.Sdb"));
  EXPECT_FALSE(fs::exists(dir / "site.Rdb"));
  EXPECT_EQ(loaded, std::vector<std::string>{dir / "site.Sdb"});
  Flush();
  EXPECT_EQ(main->OpenFileWindow(), nullptr);  // unloaded after New

  // Experiment type with a wrong extension.
  open = main->LoadOpenFileWindow();
  ui.messages.clear();
  ui.saveFiles.push_back(dir / "trial.txt");
  open->RunOpenFileCommand(6);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"The file extension must be identified. (*.Xdb)"});

  // Existing tab: nothing selected; a template; a file of another type.
  open->Dir1->SetPath(QString::fromStdString(prog));
  ui.messages.clear();
  open->RunOpenFileCommand(0);
  ASSERT_EQ(open->File1->count(), 1);  // Template.Xdb
  open->File1->setCurrentRow(0);
  open->RunOpenFileCommand(0);
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"A file must be selected.",
                                      "Template files cannot be opened.  Please select another file."}));
  EXPECT_NE(main->OpenFileWindow(), nullptr);

  // Recent tab after the list exists: experiment files only.
  const std::string xdb = dir / "e.Xdb";
  fs::copy_file(prog + "/Template.Xdb", xdb);
  WriteListFile(prog + "/KELVO.LST", {dir / "site.Sdb", xdb, dir / "gone.Xdb"});
  open->SetListRecent();
  EXPECT_EQ(open->ListRecent->count(), 2);
  main->ShowOpenFileWindow();  // on the screen, as File > Open... shows it
  ASSERT_EQ(main->OpenFileWindow(), open);
  ClickTab(open->SSTab1, 1);  // the Recent page, where the choice of types is
  Click(open->OptFileType[1]);
  ASSERT_EQ(open->ListRecent->count(), 1);
  EXPECT_EQ(open->ListRecent->item(0)->text().toStdString(), xdb);
  ui.messages.clear();
  open->ListRecent->setCurrentRow(0);
  open->RunOpenFileCommand(3);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(loaded.back(), xdb);
  Flush();
  EXPECT_EQ(main->OpenFileWindow(), nullptr);
}

// At the sizes the windows open with, the file types and the file names read
// whole: the type list shows "Experiment file (*.Xdb)", the file lists
// "Template.Xdb" and an eight-letter DSSAT name, without scrolling.
TEST_F(ShellWithWindows, FileTypesAndFileNamesReadWhole) {
  Main();
  main->show();
  Flush();
  KeyClick(main.get(), Qt::Key_O, Qt::ControlModifier);  // File > Open...
  Flush();
  frmOpenFile* open = main->OpenFileWindow();
  ASSERT_NE(open, nullptr);
  ASSERT_TRUE(open->isVisible());
  open->Dir1->SetPath(QString::fromStdString(prog));
  Flush();
  QStyleOptionComboBox option;
  option.initFrom(open->cboFileType);
  const QRect field = open->cboFileType->style()->subControlRect(
      QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, open->cboFileType);
  // The text is drawn one pixel inside each side of the field.
  for (int i = 0; i < open->cboFileType->count(); ++i)
    EXPECT_GE(field.width() - 2,
              open->cboFileType->fontMetrics().horizontalAdvance(open->cboFileType->itemText(i)))
        << open->cboFileType->itemText(i).toStdString();
  auto wholeNames = [](QListWidget* list) {
    for (int i = 0; i < list->count(); ++i)
      if (list->visualItemRect(list->item(i)).right() > list->viewport()->width()) return false;
    return list->count() > 0;
  };
  ASSERT_EQ(open->File1->count(), 1);
  EXPECT_EQ(open->File1->item(0)->text(), "Template.Xdb");
  EXPECT_TRUE(wholeNames(open->File1));

  WriteFile(dir / "UFGA8201.WTH", "x");
  frmSelectFiles picker(main.get());
  picker.SetPattern("*.Wth");
  picker.SetStartFolder(QString::fromStdString(dir.path.string()));
  picker.show();
  Flush();
  EXPECT_TRUE(wholeNames(picker.File1));
}

TEST_F(ShellWithWindows, KindWithoutWindowGivesAMessage) {
  Main();
  const std::string wdb = dir / "w.Wdb";
  fs::copy_file(prog + "/Template.Wdb", wdb);
  WindowCaller caller(main.get());
  bool ok = false;
  OpenDataFile(&caller, wdb, ok);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "There is no window for weather files in this version of Kelvo."
                                 "  The file '" + wdb + "' was not shown.");
}

// A crop file while there is no crop window: the message, and the file is
// not opened: the open-file window stays for another choice and the file
// does not enter the recent list.
TEST_F(ShellWithWindows, AFileWithoutItsWindowIsNotOpened) {
  const std::string cdb = dir / "library.Cdb";
  fs::copy_file(prog + "/Template.Cdb", cdb);
  const std::string xdb = dir / "e.Xdb";
  fs::copy_file(prog + "/Template.Xdb", xdb);
  WriteListFile(prog + "/KELVO.LST", {xdb});
  Main();
  main->ShowOpenFileWindow();  // File > Open...
  frmOpenFile* open = main->OpenFileWindow();
  ASSERT_NE(open, nullptr);
  open->SSTab1->setCurrentIndex(0);
  open->Dir1->SetPath(QString::fromStdString(dir.path.string()));
  open->SetFileTypeFilter(3);
  ASSERT_EQ(open->File1->count(), 1);
  open->File1->setCurrentRow(0);
  ui.messages.clear();
  Click(open->cmdOpenFile[0], Qt::LeftButton);
  Flush();
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"There is no window for crop files in this version of Kelvo."
                                     "  The file '" + cdb + "' was not shown."});
  EXPECT_EQ(main->OpenFileWindow(), open);
  EXPECT_EQ(ReadRecentFiles(), std::vector<std::string>{xdb});

  // Chosen from the recent list, the same: the window stays, the list as it was.
  WriteListFile(prog + "/KELVO.LST", {cdb, xdb});
  open->SSTab1->setCurrentIndex(1);
  open->SetListRecent();
  ASSERT_EQ(open->ListRecent->count(), 2);
  open->ListRecent->setCurrentRow(0);
  ui.messages.clear();
  Click(open->cmdOpenFile[3], Qt::LeftButton);
  Flush();
  EXPECT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(main->OpenFileWindow(), open);
  EXPECT_EQ(ReadRecentFiles(), (std::vector<std::string>{cdb, xdb}));
}

// A file that another program keeps locked is said to be in use, not "not a
// database file"; nothing opens and the open-file window stays.
TEST_F(ShellWithWindows, AFileAnotherProgramHoldsIsSaidToBeInUse) {
  const std::string xdb = dir / "held.Xdb";
  fs::copy_file(prog + "/Template.Xdb", xdb);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(xdb.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  Main();
  main->ShowOpenFileWindow();  // File > Open...
  frmOpenFile* open = main->OpenFileWindow();
  ASSERT_NE(open, nullptr);
  open->SSTab1->setCurrentIndex(0);
  open->Dir1->SetPath(QString::fromStdString(dir.path.string()));
  ASSERT_EQ(open->File1->count(), 1);
  open->File1->setCurrentRow(0);
  ui.messages.clear();
  Click(open->cmdOpenFile[0], Qt::LeftButton);
  Flush();
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"The file '" + xdb + "' is in use by another program."});
  EXPECT_TRUE(loaded.empty());
  EXPECT_EQ(main->OpenFileWindow(), open);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}

TEST_F(ShellTest, FileMenuShowsTheFirstFourExistingRecentFiles) {
  std::vector<std::string> list;
  std::vector<std::string> existing;
  for (int i = 0; i < 8; ++i) {
    std::string path = dir / ("f" + std::to_string(i) + ".Sdb");
    if (i != 1 && i != 3) {
      WriteFile(path, "x");
      existing.push_back(path);
    }
    list.push_back(path);
  }
  WriteListFile(prog + "/KELVO.LST", list);
  Main();
  EXPECT_TRUE(main->MnuSepList->isVisible());
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(main->mnuFileOpenHist[i]->isVisible());
    EXPECT_EQ(main->mnuFileOpenHist[i]->text().toStdString(), existing[i]);
  }
  EXPECT_EQ(ReadRecentFiles(), list);  // the list file is not changed

  // Only missing files: no entries and no separator.
  WriteListFile(prog + "/KELVO.LST", {dir / "gone1.Xdb", dir / "gone2.Xdb"});
  main->MDI_SetFileList();
  EXPECT_FALSE(main->MnuSepList->isVisible());
  for (QAction* entry : main->mnuFileOpenHist) EXPECT_FALSE(entry->isVisible());

  // An unreadable list (a folder in its place) is no list.
  fs::remove(prog + "/KELVO.LST");
  fs::create_directory(prog + "/KELVO.LST");
  main->MDI_SetFileList();
  EXPECT_FALSE(main->MnuSepList->isVisible());
}

TEST_F(ShellTest, SaveAsCopiesTheLastExperimentFile) {
  Main();
  const std::string source = dir / "s.Xdb";
  WriteFile(source, "experiment bytes");
  main->lblXdbFile = source;
  ui.saveFiles.push_back(dir / "copy.Xdb");
  main->mnuFileSaveAs_Click();
  EXPECT_EQ(Bytes(dir / "copy.Xdb"), "experiment bytes");
  EXPECT_EQ(main->windowTitle(), "Kelvo");
  // Onto itself: refused, the file kept.
  ui.saveFiles.push_back(source);
  main->mnuFileSaveAs_Click();
  EXPECT_EQ(Bytes(source), "experiment bytes");
  // A missing source.
  ui.messages.clear();
  main->lblXdbFile = dir / "none.Xdb";
  ui.saveFiles.push_back(dir / "copy2.Xdb");
  main->mnuFileSaveAs_Click();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Source file not found: " + dir / "none.Xdb"});
  EXPECT_FALSE(fs::exists(dir / "copy2.Xdb"));
}

// A packaged experiment names its soil and weather files without a folder,
// found beside its file. Its Save As into another folder names them by their
// path beside the source, so the copy runs on the package's files as a
// copied experiment does; into the same folder the copy is the source's
// bytes. A path with a folder is kept as it is, and the source is untouched.
TEST_F(ShellWithWindows, SaveAsIntoAnotherFolderKeepsThePackagesFiles) {
  Main();
  fs::create_directories(dir.path / "pkg");
  fs::create_directories(dir.path / "other");
  const std::string source = dir / "pkg/Trial.Xdb";
  fs::copy_file(prog + "/Template.Xdb", source);
  {
    db::Connection c(source);
    c.Execute("INSERT INTO [Experiments] ([ExpID],[Title],[soilfp],[weatherfp]) "
              "VALUES (1,'a','Trial.Sdb','/data/w.Wdb'), (2,'b',' Trial.Sdb ',NULL), "
              "(3,'c','C:\\Data\\x.Sdb','Trial.Wdb')");
  }
  const std::string before = Bytes(source);
  main->lblXdbFile = source;
  main->mnuFileSaveAs->setEnabled(true);
  const std::string beside = dir / "pkg/Beside.Xdb", away = dir / "other/Away.Xdb";
  for (const std::string& target : {beside, away}) {
    ui.saveFiles.push_back(target);
    ChooseMenuEntry(main->mnuFileSaveAs);
  }
  EXPECT_TRUE(ui.messages.empty()) << MessageTexts().front();
  EXPECT_EQ(Bytes(source), before);
  EXPECT_EQ(Bytes(beside), before);
  auto named = [](const std::string& xdb) {
    db::Connection c(xdb, db::Connection::Mode::ReadOnly);
    std::vector<std::string> rows;
    for (db::Recordset rs(c, "SELECT [soilfp], [weatherfp] FROM [Experiments] ORDER BY [ExpID]");
         !rs.Eof(); rs.MoveNext())
      rows.push_back(rs.GetValue(0).ToText() + "|" + rs.GetValue(1).ToText());
    return rows;
  };
  const std::string pkg = (dir.path / "pkg").string();
  EXPECT_EQ(named(away), (std::vector<std::string>{pkg + "/Trial.Sdb|/data/w.Wdb",
                                                   pkg + "/Trial.Sdb|",
                                                   "C:\\Data\\x.Sdb|" + pkg + "/Trial.Wdb"}));
  EXPECT_EQ(IntegrityCheck(away), "ok");
  // Nothing of the rewrite is left beside the copy, which has a results file
  // of its own, made from the template.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path / "other"))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Away.Rdb", "Away.Xdb"}));
  EXPECT_TRUE(Bytes(dir / "other/Away.Rdb") == Bytes(prog + "/Template.Rdb"));
}

// File > New and Save As over files whose run was killed in the middle of
// writing: the new file is the template (or the saved file) and passes the
// integrity check; the killed run's journal is not taken for it.
TEST_F(ShellWithWindows, NewAndSaveAsOverAKilledRunsFileDoNotTakeItsJournal) {
  Main();
  const std::string xdb = dir / "killed.Xdb";
  fs::copy_file(prog + "/Template.Xdb", xdb);
  { db::Connection c(xdb); c.Execute("INSERT INTO [Experiments] ([ExpID],[Title]) VALUES (1,'x')"); }
  ASSERT_TRUE(KillWriterMidTransaction(xdb));
  ui.saveFiles.push_back(xdb);
  ui.answers.push_back(ui::Answer::Yes);  // replace it
  ChooseMenuEntry(main->mnuFileNew);
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{
                "The file '" + xdb + "' already exists.  Do you want to replace it?",
                "File '" + xdb + "' created."}));
  EXPECT_FALSE(fs::exists(xdb + "-journal"));
  EXPECT_EQ(IntegrityCheck(xdb), "ok");
  EXPECT_EQ(Bytes(xdb), Bytes(prog + "/Template.Xdb"));

  const std::string source = dir / "source.Xdb";
  fs::copy_file(prog + "/Template.Xdb", source);
  { db::Connection c(source); c.Execute("INSERT INTO [Experiments] ([ExpID],[Title]) VALUES (2,'y')"); }
  const std::string saved = dir / "saved.Xdb";
  fs::copy_file(source, saved);
  { db::Connection c(saved); c.Execute("DELETE FROM [Experiments]"); }
  ASSERT_TRUE(KillWriterMidTransaction(saved));
  main->lblXdbFile = source;
  main->mnuFileSaveAs->setEnabled(true);
  ui.messages.clear();
  ui.saveFiles.push_back(saved);
  ui.answers.push_back(ui::Answer::Yes);  // replace it
  ChooseMenuEntry(main->mnuFileSaveAs);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"The file '" + saved +
                                     "' already exists.  Do you want to replace it?"});
  EXPECT_FALSE(fs::exists(saved + "-journal"));
  EXPECT_EQ(IntegrityCheck(saved), "ok");
  EXPECT_EQ(Bytes(saved), Bytes(source));
}

TEST_F(ShellTest, ViewCommandsWithoutTheirWindowsSaySo) {
  Main();
  main->ShowCropParametersWindow();
  main->mnuUtilResults_Click();
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{
                "The Crop Data window is not available in this version of Kelvo.",
                "The Results window is not available in this version of Kelvo."}));
  // A registered one is made once and then restored.
  int made = 0;
  RegisterUtilityWindow("Results", [&made]() {
    ++made;
    return new QLabel("results");
  });
  main->mnuUtilResults_Click();
  main->mdiArea()->subWindowList().back()->showMinimized();
  main->mnuUtilResults_Click();
  EXPECT_EQ(made, 1);
  EXPECT_FALSE(main->mdiArea()->subWindowList().back()->isMinimized());
  RegisterUtilityWindow("Results", nullptr);
}

// A picture of the main window at start-up, with the open-file window on its
// recent files and a run's status window, for a look by eye.
TEST_F(ShellWithWindows, PictureOfTheMainWindow) {
  const std::string xdb = dir / "trial.Xdb";
  fs::copy_file(prog + "/Template.Xdb", xdb);
  WriteListFile(prog + "/KELVO.LST", {xdb});
  main.reset(kelvo::Main());
  main->showNormal();
  main->resize(1000, 700);
  RunStatus& status = StatusWindow();
  status.Show();
  AddEventLine("01-JAN-2001:   Planted Wheat");
  ReportError(false, "Soil water below the lower limit in layer 3");
  main->OpenFileWindow()->parentWidget()->raise();
  QCoreApplication::processEvents();
  const QPixmap picture = main->grab();
  EXPECT_EQ(picture.width(), 1000);
  picture.save(QString::fromStdString(std::string(KELVO_PROGRAM_DIR) + "/../kelvo-main-window.png"));

  // The other tab, the status window in front, and the help window.
  main->OpenFileWindow()->SSTab1->setCurrentIndex(0);
  fs::copy_file(std::string(KELVO_PROGRAM_DIR) + "/KELVO.rtf", prog + "/KELVO.rtf");
  ShowHelpTopic("Opening a Kelvo File");
  main->FindChild("Help")->move(420, 20);
  status.Show();
  QCoreApplication::processEvents();
  main->grab().save(
      QString::fromStdString(std::string(KELVO_PROGRAM_DIR) + "/../kelvo-windows.png"));
}

TEST_F(ShellTest, MainWindowMenusAreAllWired) {
  Main();
  EXPECT_EQ(UnconnectedControls(main.get()), std::vector<std::string>{});
}

TEST(DeadControls, FindsButtonsAndActionsWiredToNothing) {
  QWidget window;
  auto* wired = new QPushButton("&Run", &window);
  QObject::connect(wired, &QPushButton::clicked, [] {});
  auto* dead = new QPushButton("&Set...", &window);
  dead->setObjectName("cmdSetSoil");
  auto* hidden = new QPushButton("Hidden", &window);
  hidden->hide();
  new QCheckBox("Show help", &window);
  auto* bar = new QMenuBar(&window);
  QMenu* file = bar->addMenu("&File");
  QObject::connect(file->addAction("&Open"), &QAction::triggered, [] {});
  file->addAction("E&xit");
  QMenu* recent = file->addMenu("Recent");
  recent->addAction("a.Xdb");
  QObject::connect(recent, &QMenu::triggered, [](QAction*) {});
  EXPECT_EQ(UnconnectedControls(&window),
            (std::vector<std::string>{"button \"Set...\" (cmdSetSoil)", "menu action \"Exit\""}));
}

}  // namespace
}  // namespace kelvo::test
