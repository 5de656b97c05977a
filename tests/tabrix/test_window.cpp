// Tabrix's converter window as a user meets it: the labels at start, the two
// Get File buttons and their dialogs, Go with its questions and its final
// message, the copy option, and Exit.
#include "tabrix/frmDataConvert.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/DbFailures.h"
#include "support/KilledWriter.h"
#include "support/NoWaiting.h"
#include "support/TabrixFixture.h"
#include "support/TempDir.h"
#include "platform/db/Catalog.h"
#include "platform/db/FileReplace.h"
#include "platform/ui/ScriptedUi.h"
#include "support/DeadControls.h"
#include "support/PersonInput.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;
using tabrix::frmDataConvert;

class TabrixWindow : public ::testing::Test {
 protected:
  TempDir dir;
  ui::ScriptedUi ui;
  std::string program = dir / "program";
  std::string data = dir / "data";
  std::string old = dir / "data/Old.Xdb";
  std::unique_ptr<frmDataConvert> window;

  void SetUp() override {
    fs::create_directories(program);
    fs::create_directories(data);
    MakeDb(program + "/Template.Xdb", kTemplateSql);
    MakeDb(old, kOldSql);
    window = std::make_unique<frmDataConvert>(program);
    window->show();
  }
  void Click(QWidget* button) { test::Click(button); }
  // Go on file with the messages cleared, both questions answered No.
  void GoAnsweringNo(const std::string& file) {
    window->lblConvert->setText(QString::fromStdString(file));
    ui.messages.clear();
    ui.answers = {ui::Answer::No, ui::Answer::No};
    Click(window->CmdGo);
  }
  void GoOnAFileWithAJournalNotOfTheUser(bool others);
};

TEST_F(TabrixWindow, StartsWithTheTemplateBesideTheProgramAndEveryButtonWired) {
  EXPECT_EQ(window->windowTitle(), "Database Conversion Utility");
  EXPECT_EQ(window->lblCap->text().toStdString(), program + "/Template.Xdb");
  EXPECT_EQ(window->lblConvert->text(), " ");
  EXPECT_TRUE(window->OptSave[0]->isChecked());
  EXPECT_EQ(UnconnectedControls(window.get()), std::vector<std::string>{});
}

TEST_F(TabrixWindow, EachFileDialogOpensInTheOtherFilesFolderAndCancelKeepsTheLabel) {
  Click(window->CmdGet);  // no old file yet: the dialog's own folder
  ASSERT_EQ(ui.fileDialogs.size(), 1u);
  EXPECT_EQ(ui.fileDialogs[0].title, "Select Database to Copy");
  EXPECT_EQ(ui.fileDialogs[0].initialDir, "");
  EXPECT_EQ(ui.fileDialogs[0].filter, "Database Files (*.*db) |*.*db|All Files (*.*)|*.*");
  EXPECT_EQ(window->lblCap->text().toStdString(), program + "/Template.Xdb");

  ui.openFiles.push_back(old);
  Click(window->CmdLoc);
  EXPECT_EQ(ui.fileDialogs[1].title, "Select Database to change");
  EXPECT_EQ(ui.fileDialogs[1].initialDir, program + "/");
  EXPECT_EQ(window->lblConvert->text().toStdString(), old);

  Click(window->CmdGet);
  EXPECT_EQ(ui.fileDialogs[2].initialDir, data + "/");
}

TEST_F(TabrixWindow, GoAsksAboutWhatTheTemplateLacksAndConverts) {
  window->lblConvert->setText(QString::fromStdString(old));
  ui.answers = {ui::Answer::No, ui::Answer::Yes};  // keep Owner, delete Old_Notes
  Click(window->CmdGo);
  ASSERT_EQ(ui.messages.size(), 3u);
  EXPECT_EQ(ui.messages[0].title, "Delete Field?");
  EXPECT_EQ(ui.messages[0].text,
            "The Field Owner was not found in the Database.  Would you like to delete it?");
  EXPECT_EQ(ui.messages[1].title, "Delete Table?");
  EXPECT_EQ(ui.messages[1].text,
            "The Table Old_Notes was not found in the Database.  Would you like to delete the "
            "Table?");
  EXPECT_EQ(ui.messages[0].defaultAnswer, ui::Answer::No);  // Enter keeps the field
  EXPECT_EQ(ui.messages[1].defaultAnswer, ui::Answer::No);
  EXPECT_EQ(ui.messages[2].text, "Database has been successfully converted.");
  EXPECT_EQ(window->ProgressWindow(), nullptr);
  db::Connection conn(old, db::Connection::Mode::ReadOnly);
  EXPECT_TRUE(db::DescribeTable(conn, "Sites").Column("Owner"));
  EXPECT_TRUE(db::DescribeTable(conn, "Sites").Column("Elev"));
  EXPECT_FALSE(db::FindTable(conn, "Old_Notes"));
}

// The user's views and triggers: those that still run on the converted
// tables are kept and work; the one on a table the user deleted and the one
// on a field the user deleted are named in the final message.
TEST_F(TabrixWindow, GoKeepsTheViewsAndTriggersThatStillRunAndNamesTheOthers) {
  db::Connection(old).ExecuteScript(R"(
    CREATE VIEW [SiteNames] AS SELECT [SiteID], [Lat] FROM [Sites];
    CREATE TRIGGER [SiteAdded] AFTER INSERT ON [Sites] BEGIN
      UPDATE [Sites] SET [Lat] = 0 WHERE [dbnum] = NEW.[dbnum] AND [Lat] IS NULL; END;
    CREATE VIEW [NoteTexts] AS SELECT [Text] FROM [Old_Notes];
    CREATE TRIGGER [OwnerKept] AFTER UPDATE OF [Lat] ON [Sites] BEGIN
      UPDATE [Sites] SET [Owner] = 'moved' WHERE [dbnum] = NEW.[dbnum]; END;
  )");
  window->lblConvert->setText(QString::fromStdString(old));
  ui.answers = {ui::Answer::Yes, ui::Answer::Yes};  // delete Owner and Old_Notes
  Click(window->CmdGo);
  ASSERT_EQ(ui.messages.size(), 3u);
  EXPECT_EQ(ui.messages[2].text,
            "Database has been successfully converted.\n\n"
            "These views and triggers no longer run on the converted tables and were not kept:\n"
            "  view 'NoteTexts': no such table: main.Old_Notes\n"
            "  trigger 'OwnerKept': no such column: Owner");

  db::Connection conn(old);
  EXPECT_EQ(conn.QueryValue("SELECT group_concat([type] || ' ' || [name], ', ') FROM "
                            "(SELECT [type], [name] FROM [sqlite_schema] WHERE [type] IN "
                            "('view', 'trigger') ORDER BY [name])")
                .ToText(),
            "trigger SiteAdded, view SiteNames");
  conn.Execute("INSERT INTO [Sites] ([SiteID]) VALUES ('NEW1')");
  EXPECT_EQ(conn.QueryValue("SELECT [Lat] FROM [SiteNames] WHERE [SiteID] = 'NEW1'").ToNumber(), 0);
  EXPECT_EQ(conn.QueryValue("SELECT COUNT(*) FROM [SiteNames]").ToNumber(), 4);
}

// Go before a file to convert was chosen asks for the file, and starts
// nothing.
TEST_F(TabrixWindow, GoWithoutAFileAsksForOne) {
  window->OptSave[1]->setChecked(true);  // no name for a copy is asked either
  Click(window->CmdGo);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "Choose the database file to convert first: press Get File beside its name.");
  EXPECT_TRUE(ui.fileDialogs.empty());
  EXPECT_EQ(window->ProgressWindow(), nullptr);
}

// A conversion that cannot start says why in the error's own sentence, and
// the verdict follows in a paragraph of its own; a link that leads round in
// a loop is named as such, not as a missing file.
TEST_F(TabrixWindow, GoThatCannotStartSaysWhyAndThatNothingChanged) {
  const std::string loop = data + "/Loop.Xdb";
  fs::create_symlink("Loop.Xdb", loop);
  const struct {
    std::string file, says;
  } cases[] = {
      {loop, "75   '" + loop + "' is a symbolic link that leads round in a loop to no file."},
      {old, "70   The file '" + old + "' is in use by another window of this program."},
  };
  const std::string before = Bytes(old);
  db::Connection holder(old);  // held while Go runs
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    window->lblConvert->setText(QString::fromStdString(c.file));
    ui.messages.clear();
    Click(window->CmdGo);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, c.says + "\n\nAn error has occurred.  Database not changed.");
    EXPECT_EQ(window->ProgressWindow(), nullptr);
  }
  EXPECT_EQ(Bytes(old), before);
}

// Go on a file that fails (a full disk, held by another program, read-only,
// damaged, not a database): the message names the cause in plain words and
// the file once, without SQL or the engine's words, and leaves no work file.
TEST_F(TabrixWindow, GoOnAFailingFileSaysTheCauseInPlainWords) {
  const std::string work = db::ReplacementWorkPathOf(old);
  for (const DbFailureCase& c : kDbFailures) {
    SCOPED_TRACE(c.name);
    {
      FailingFiles failing(c.failure, c.failure == DbFailure::Full
                                          ? std::vector<std::string>{old, work}
                                          : std::vector<std::string>{old});
      GoAnsweringNo(old);
      ASSERT_FALSE(ui.messages.empty());
      const std::string& text = ui.messages.back().text;
      ExpectPlainFailure(text, old, c);
      EXPECT_TRUE(text.ends_with("An error has occurred.  Database not changed.")) << text;
    }
    EXPECT_FALSE(fs::exists(work));
    db::Connection conn(old, db::Connection::Mode::ReadOnly);
    EXPECT_EQ(conn.QueryValue("SELECT COUNT(*) FROM [Sites]").AsInteger(), 3);
    EXPECT_FALSE(db::DescribeTable(conn, "Sites").Column("Elev"));
  }
}

// Go on a file beside which stands a journal that is not the user's (another
// user's, which would cut the file to its first page, in a test of its own:
// giving a file away needs root; a pipe): the message names it once and
// says what it is, the file keeps every byte and nothing waits.
void TabrixWindow::GoOnAFileWithAJournalNotOfTheUser(bool others) {
  NoWaiting noWaiting;
  const std::string journal = old + "-journal", before = Bytes(old);
  if (others) {
    WriteEmptyJournal(journal, 1);
    ASSERT_EQ(::chown(journal.c_str(), 65534, 65534), 0);
  } else {
    ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0);
  }
  GoAnsweringNo(old);
  ASSERT_FALSE(ui.messages.empty());
  const std::string& text = ui.messages.back().text;
  ExpectNoEngineText(text, journal);
  const std::string says =
      others ? "belongs to another user (nobody)" : "is a pipe (FIFO), not a file";
  EXPECT_NE(text.find("'" + journal + "' " + says), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("Database not changed.")) << text;
  EXPECT_EQ(Bytes(old), before);
  EXPECT_TRUE(fs::exists(fs::symlink_status(journal)));
  EXPECT_FALSE(fs::exists(db::ReplacementWorkPathOf(old)));
}

TEST_F(TabrixWindow, GoOnAFileWithAJournalNotOfTheUserNamesItAndChangesNothing) {
  GoOnAFileWithAJournalNotOfTheUser(false);
}

TEST_F(TabrixWindow, GoOnAFileWithAJournalOfAnotherUserNamesItAndChangesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  GoOnAFileWithAJournalNotOfTheUser(true);
}

// Go on a name in a shared folder that another user made a symbolic link to
// the user's private file: the link is not followed. The message names it,
// its owner and where it leads; the private file keeps every byte and the
// link stays.
TEST_F(TabrixWindow, GoOnAnotherUsersLinkToAPrivateFileNamesItAndChangesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  ASSERT_EQ(::chmod(data.c_str(), 01777), 0);
  fs::create_directories(dir / "private");
  const std::string mine = dir / "private/Mine.Xdb", link = data + "/Shared.Xdb";
  MakeDb(mine, kOldSql);
  fs::create_symlink(mine, link);
  ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
  const std::string before = Bytes(mine);
  GoAnsweringNo(link);
  ASSERT_FALSE(ui.messages.empty());
  const std::string& text = ui.messages.back().text;
  EXPECT_NE(text.find("'" + link + "'"), std::string::npos) << text;
  EXPECT_NE(text.find("is a symbolic link of another user (nobody) that leads to '" + mine +
                      "', so it is not followed"),
            std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with("Database not changed.")) << text;
  EXPECT_EQ(Bytes(mine), before);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_FALSE(fs::exists(db::ReplacementWorkPathOf(mine)));
  EXPECT_FALSE(fs::exists(db::ReplacementWorkPathOf(link)));
}

TEST_F(TabrixWindow, RenameOldDatabaseKeepsACopyAndACancelledNameDoesNothing) {
  const std::string before = Bytes(old);
  window->lblConvert->setText(QString::fromStdString(old));
  Click(window->OptSave[1]);
  ASSERT_TRUE(window->OptSave[1]->isChecked());

  Click(window->CmdGo);  // the name dialog cancelled
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(Bytes(old), before);
  ASSERT_EQ(ui.fileDialogs.size(), 1u);
  EXPECT_EQ(ui.fileDialogs[0].title, "Enter Name to Rename File");
  EXPECT_EQ(ui.fileDialogs[0].initialDir, data + "/");

  ui.saveFiles.push_back(data + "/Old copy.Xdb");
  Click(window->CmdGo);
  EXPECT_EQ(ui.messages.back().text, "Database has been successfully converted.");
  EXPECT_EQ(Bytes(data + "/Old copy.Xdb"), before);
  EXPECT_NE(Bytes(old), before);
}

TEST_F(TabrixWindow, ExitClosesTheWindow) {
  Click(window->CmdExit);
  EXPECT_FALSE(window->isVisible());
}

// Escape, wherever the keyboard is in the window, is its Exit; another key
// is not.
TEST_F(TabrixWindow, EscapeIsExit) {
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->CmdGet->setFocus();
  KeyClick(QApplication::focusWidget(), Qt::Key_A);
  EXPECT_TRUE(window->isVisible());
  KeyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
}

// Pictures of the converter and its progress window for a look by eye, made
// only on request: KELVO_TABRIX_PICTURES names the folder they go to.
TEST_F(TabrixWindow, PictureOfTheWindows) {
  const char* folder = std::getenv("KELVO_TABRIX_PICTURES");
  if (!folder) GTEST_SKIP() << "set KELVO_TABRIX_PICTURES to a folder to make the pictures";
  window->lblConvert->setText(QString::fromStdString(old));
  window->grab().save(QString::fromStdString(std::string(folder) + "/tabrix.png"));
  tabrix::frmProg progress;
  progress.show();
  progress.SetPercent(52);
  progress.grab().save(QString::fromStdString(std::string(folder) + "/tabrix-progress.png"));
}

}  // namespace
}  // namespace kelvo::test
