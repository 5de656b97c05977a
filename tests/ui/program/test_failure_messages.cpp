// Failures as the windows word them: the cause in plain words, the file once,
// no engine phrase or internal name, and after a colon the sentence goes on
// in lower case.
#include <QPushButton>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/DbFailures.h"
#include "support/NoWaiting.h"
#include "support/PersonInput.h"
#include "support/UiActions.h"
#include "ProgramFixture.h"
#include "ui/shell/FileLists.h"

namespace kelvo::test {
namespace {

using FailureMessages = ProgramWindows;

// A database of another program named like a soil file, opened as the
// open-file window opens it, is not a KELVO data file, as a text file is not.
TEST_F(FailureMessages, ADatabaseWithoutTheProgramsTablesIsNotAKelvoDataFile) {
  const std::string odd = dir / "odd.Sdb";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(odd.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE Notes (Line TEXT)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  WindowCaller caller(main.get());
  bool ok = true;
  OpenDataFile(&caller, odd, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"File '" + odd +
                                                     "' cannot be read: the file is not a "
                                                     "KELVO data file."});
  EXPECT_EQ(Child<frmSoils>(), nullptr);
}

// A new experiment that cannot be written says why after the colon, in
// lower case.
TEST_F(FailureMessages, ANewExperimentThatCannotBeWrittenSaysWhyInLowerCase) {
  namespace fs = std::filesystem;
  const std::string xdb = dir / "RO.Xdb";
  fs::copy_file(prog + "/Template.Xdb", xdb);
  fs::copy_file(prog + "/Template.Rdb", dir / "RO.Rdb");
  FailingFiles readOnly(DbFailure::ReadOnly, {xdb});
  auto* list = OpenExisting<frmListExp>(xdb);
  ASSERT_NE(list, nullptr);
  ui.messages.clear();
  ui.inputs.push_back(std::string("Wheat"));
  Click(list->cmdNewExp);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The experiment 'Wheat' could not be added "
                                                     "to '" + xdb + "': the file is read-only."});
  EXPECT_EQ(list->ListExp->count(), 0);
}

// Copy and Delete of an experiment in a read-only file say why after the
// colon, in lower case, naming the experiment and the file once.
TEST_F(FailureMessages, CopyAndDeleteInAReadOnlyFileSayWhyInLowerCase) {
  namespace fs = std::filesystem;
  const std::string xdb = dir / "RO.Xdb";
  fs::copy_file(prog + "/Template.Xdb", xdb);
  fs::copy_file(prog + "/Template.Rdb", dir / "RO.Rdb");
  {
    db::Connection c(xdb);
    c.Execute("INSERT INTO [Experiments] ([ExpID], [Title]) VALUES (20010101000000, 'Maize')");
  }
  FailingFiles readOnly(DbFailure::ReadOnly, {xdb});
  auto* list = OpenExisting<frmListExp>(xdb);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->ListExp->count(), 1);
  const struct {
    QPushButton* button;
    std::string said;
  } cases[] = {
      {list->cmdCopy, "The experiment 'Maize' could not be copied to '" + xdb +
                          "': the file is read-only.  Nothing was copied."},
      {list->cmdDeleteExp, "The experiments could not be deleted from '" + xdb +
                               "': the file is read-only.  Nothing was deleted."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button->text().toStdString());
    Click(list->ListExp->viewport(), Qt::LeftButton, {},
          list->ListExp->visualItemRect(list->ListExp->item(0)).center());
    ui.messages.clear();
    ui.answers = {ui::Answer::Yes};
    Click(c.button);
    Flush();
    ASSERT_EQ(ui.messages.size(), 2u) << ::testing::PrintToString(MessageTexts());
    EXPECT_EQ(ui.messages[1].text, c.said);
  }
  EXPECT_EQ(list->ListExp->count(), 1);
}

// The results window's failures say the cause, not only the file.
TEST_F(FailureMessages, TheResultsWindowSaysWhyItCannotReadTheResults) {
  namespace fs = std::filesystem;
  auto* list = OpenNew<frmListExp>("trial.Xdb");
  ASSERT_NE(list, nullptr);
  const std::string xdb = list->lblXdbFile();
  const std::string rdb = dir / "trial.Rdb";
  if (!fs::exists(rdb)) fs::copy_file(prog + "/Template.Rdb", rdb);
  ui.messages.clear();
  FailingFiles damaged(DbFailure::NotADatabase, {rdb});
  bool shown = false;
  OpenResults(rdb, xdb, 20010101000000, "Maize", shown);
  const std::vector<std::string> said = MessageTexts();
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said[0], "The results file could not be read. The file '" + rdb +
                         "' is not a KELVO data file.");
}

// A journal beside a data file that is no file (a link, a folder, a pipe)
// keeps the file unopened: the message names it once and says what it is,
// instead of the engine's words ("attempt to write a readonly database",
// "disk I/O error"), and nothing waits.
TEST_F(FailureMessages, AJournalThatIsNoFileIsNamedOnceAndSaysWhatItIs) {
  namespace fs = std::filesystem;
  NoWaiting noWaiting;
  const std::string sdb = dir / "soils.Sdb", journal = sdb + "-journal";
  fs::copy_file(prog + "/Template.Sdb", sdb);
  std::ofstream(dir / "elsewhere") << "a user's file";
  const std::pair<void (*)(const std::string&, const std::string&), const char*> cases[] = {
      {[](const std::string& at, const std::string& folder) {
         fs::create_symlink(folder + "/elsewhere", at);
       },
       "a symbolic link"},
      {[](const std::string& at, const std::string&) { fs::create_directory(at); }, "a folder"},
      {[](const std::string& at, const std::string&) { ::mkfifo(at.c_str(), 0600); },
       "a pipe (FIFO)"},
  };
  for (const auto& [plant, what] : cases) {
    SCOPED_TRACE(what);
    plant(journal, dir.path.string());
    ui.messages.clear();
    WindowCaller caller(main.get());
    bool ok = true;
    OpenDataFile(&caller, sdb, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"File '" + sdb +
                                                       "' cannot be read: the file's journal '" +
                                                       journal + "' is " + what +
                                                       ", not a file; it was left alone."});
    EXPECT_EQ(Child<frmSoils>(), nullptr);
    EXPECT_TRUE(fs::exists(fs::symlink_status(journal)));
    fs::remove(journal);
  }
}

// A file damaged in an index, opened from the open-file window as a user
// opens it (File > Open, the file's type, the file clicked, Open), is told
// damaged at once, in plain words naming the file; its window opens all the
// same and shows what can be read. A sound file opens without a word.
TEST_F(FailureMessages, AFileDamagedInAnIndexIsToldAsItIsOpened) {
  namespace fs = std::filesystem;
  main->show();
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  const struct {
    const char* name;
    int type;            // index in the open-file window's list of types
    const char* index;   // the index whose first page is damaged; none: sound
    const char* insert;  // a row the window shows
  } cases[] = {
      {"Trial.Xdb", 0, "Experiments_Key",
       "INSERT INTO [Experiments] ([ExpID], [Title]) VALUES (20010101000000, 'Maize')"},
      {"Soils.Sdb", 2, "Soil_Base_Key", "INSERT INTO [Soil_Base] ([SoilID]) VALUES ('S1')"},
      {"Sound.Xdb", 0, nullptr,
       "INSERT INTO [Experiments] ([ExpID], [Title]) VALUES (20010101000000, 'Maize')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    fs::copy_file(prog + "/Template" + path.substr(path.size() - 4), path);
    {
      db::Connection conn(path);
      conn.Execute(c.insert);
    }
    if (c.index) {
      ASSERT_GT(DamageFirstPageOf(path, c.index), 1);
    }

    ChooseMenuEntry(main->mnuFileOpen);
    frmOpenFile* open = main->OpenFileWindow();
    ASSERT_NE(open, nullptr);
    ClickTab(open->SSTab1, 0);
    open->cboFileType->setCurrentIndex(c.type);
    open->Dir1->SetPath(QString::fromStdString(dir.path.string()));
    Flush();
    const auto found = open->File1->findItems(c.name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    Click(open->File1->viewport(), Qt::LeftButton, {},
          open->File1->visualItemRect(found[0]).center());
    ui.messages.clear();
    Click(open->cmdOpenFile[0], Qt::LeftButton);
    Flush();

    if (c.index) {
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The file '" + path +
                                                         "' is damaged.  What its window shows "
                                                         "may be incomplete."});
    } else {
      EXPECT_TRUE(ui.messages.empty()) << MessageTexts().front();
    }
    if (c.type == 0) {
      auto* list = Child<frmListExp>();
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->ListExp->count(), 1);
      list->parentWidget()->close();
    } else {
      ASSERT_NE(Child<frmSoils>(), nullptr);
      Child<frmSoils>()->parentWidget()->close();
    }
    Flush();
  }
}

}  // namespace
}  // namespace kelvo::test
