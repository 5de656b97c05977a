// The File menu's "Save as..." saves the experiment list's file: with every
// window of the program open, it is enabled while a list is the active child
// window and disabled while any other child window is. It never writes over
// the program's own files, gives the copy a results file of its own, and
// says why a copy failed naming each file once.
#include <QPointer>

#include <gtest/gtest.h>

#include <fstream>

#include "support/DbFailures.h"
#include "ProgramFixture.h"

namespace kelvo::test {
namespace {

TEST_F(ProgramWindows, SaveAsIsEnabledOnlyWhileAnExperimentListIsActive) {
  QPointer<QMdiSubWindow> listFrame;
  auto activate = [this](QMdiSubWindow* sub) {
    main->mdiArea()->setActiveSubWindow(sub);
    Flush();
  };
  OpenEveryWindow([&](const std::string& name, QWidget* window) {
    SCOPED_TRACE(name);
    auto* sub = window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
    if (!sub) return;  // not a child window
    if (qobject_cast<frmListExp*>(window)) {
      listFrame = sub;
      activate(sub);
      EXPECT_TRUE(main->mnuFileSaveAs->isEnabled());
      return;
    }
    if (listFrame) {
      activate(listFrame);
      ASSERT_TRUE(main->mnuFileSaveAs->isEnabled());
    }
    activate(sub);
    EXPECT_FALSE(main->mnuFileSaveAs->isEnabled());
  });
  ASSERT_FALSE(listFrame.isNull());
}

// The experiment list of a file of the folder with one experiment, active as
// the user leaves it after a click on its frame.
class SaveAsFromAList : public ProgramWindows {
 protected:
  frmListExp* OpenList(const std::string& name) {
    std::filesystem::copy_file(prog + "/Template.Rdb", ResultsFileOf(dir / name));
    auto* list = OpenNew<frmListExp>(name);
    if (!list) return nullptr;
    {
      db::Connection c(list->lblXdbFile());
      c.Execute("INSERT INTO [Experiments] ([ExpID], [Title], [soilfp]) VALUES"
                " (20010101000000, 'Maize', 'Walk.Sdb')");
    }
    list->lblXdbFile_Change();
    return list;
  }
  void Activate(QWidget* window) {
    main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
    Flush();
  }
  // File > Save as... onto the target the user picks in its dialog.
  void SaveAs(const std::string& target) {
    ui.messages.clear();
    ui.saveFiles.push_back(target);
    ASSERT_TRUE(main->mnuFileSaveAs->isEnabled());
    main->mnuFileSaveAs->trigger();
    Flush();
  }
};

// The templates and every other database file of the program folder are
// refused as a target, whatever the letter case of the name; a user's file
// in the program folder is not one of them.
TEST_F(SaveAsFromAList, NeverWritesOverTheProgramsOwnFiles) {
  namespace fs = std::filesystem;
  frmListExp* list = OpenList("Walk.Xdb");
  ASSERT_NE(list, nullptr);
  fs::copy_file(prog + "/Template.Xdb", prog + "/Temp.Xdb");
  fs::copy_file(prog + "/Template.Cdb", prog + "/crops.cdb");
  const std::string templateRefusal =
      "Template files cannot be created or overwritten.  Please specify another file name.";
  auto ownRefusal = [](const std::string& path) {
    return "The file '" + path +
           "' is one of Kelvo's own files and cannot be overwritten.  Please specify another "
           "file name.";
  };
  struct Case {
    std::string name;     // as typed into the dialog
    std::string file;     // the file of the program folder it names
    bool templateFile;
  };
  const Case cases[] = {
      {"Template.Xdb", "Template.Xdb", true}, {"template.xdb", "Template.Xdb", true},
      {"Template.Rdb", "Template.Rdb", true}, {"TEMPLATE.SDB", "Template.Sdb", true},
      {"Temp.Xdb", "Temp.Xdb", false},        {"Kelvo.Gdb", "Kelvo.Gdb", false},
      {"kelvo.ddb", "Kelvo.Ddb", false},      {"Kelvo.Udb", "Kelvo.Udb", false},
      {"Crops.Cdb", "crops.cdb", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = prog + "/" + c.file;
    const std::string before = Bytes(file);
    Activate(list);
    SaveAs(prog + "/" + c.name);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.templateFile ? templateRefusal
                                                                      : ownRefusal(prog + "/" +
                                                                                   c.name)});
    EXPECT_TRUE(Bytes(file) == before) << "the program's file was changed";
  }
  // Through another spelling of the program folder too.
  Activate(list);
  SaveAs(prog + "/../program/Kelvo.Gdb");
  EXPECT_EQ(ui.messages.size(), 1u);
  // A user's own file in the program folder is saved.
  Activate(list);
  SaveAs(prog + "/Mine.Xdb");
  EXPECT_TRUE(ui.messages.empty()) << MessageTexts().front();
  db::Connection mine(prog + "/Mine.Xdb", db::Connection::Mode::ReadOnly);
  EXPECT_EQ(mine.QueryValue("SELECT [Title] FROM [Experiments]").ToText(), "Maize");
}

// The copy runs: a results file made from the results template stands
// beside it; the source's results are not copied, and a results file that
// stands there already is left as it is.
TEST_F(SaveAsFromAList, GivesTheCopyAResultsFileOfItsOwn) {
  namespace fs = std::filesystem;
  frmListExp* list = OpenList("Walk.Xdb");
  ASSERT_NE(list, nullptr);
  const std::string rdb = dir / "Walk.Rdb";
  ASSERT_TRUE(fs::exists(rdb));
  {
    db::Connection c(rdb);
    c.Execute("INSERT INTO [Results_Seasonal] ([ExpID]) VALUES (20010101000000)");
  }
  fs::create_directories(dir.path / "copies");
  const std::string copy = dir / "copies/WalkCopy.Xdb";
  Activate(list);
  SaveAs(copy);
  EXPECT_TRUE(ui.messages.empty()) << MessageTexts().front();
  EXPECT_TRUE(Bytes(dir / "copies/WalkCopy.Rdb") == Bytes(prog + "/Template.Rdb"));
  // Beside the source, over a copy whose results file is there already.
  const std::string again = dir / "Walk2.Xdb";
  const std::string keptRdb = dir / "Walk2.Rdb";
  fs::copy_file(rdb, keptRdb);
  const std::string kept = Bytes(keptRdb);
  Activate(list);
  SaveAs(again);
  EXPECT_TRUE(ui.messages.empty()) << MessageTexts().front();
  EXPECT_TRUE(Bytes(keptRdb) == kept) << "the results file beside was replaced";
  EXPECT_TRUE(Bytes(again) == Bytes(list->lblXdbFile()));
}

// A copy onto a file another window shows is refused, the file named once.
TEST_F(SaveAsFromAList, RefusalNamesTheTargetOnce) {
  frmListExp* list = OpenList("Walk.Xdb");
  ASSERT_NE(list, nullptr);
  const std::string other = dir / "Walk2.Xdb";
  std::filesystem::copy_file(prog + "/Template.Xdb", other);
  ASSERT_NE(OpenExisting<frmListExp>(other), nullptr);
  const std::string before = Bytes(other);
  Activate(list);
  SaveAs(other);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"The file '" + other +
                                     "' could not be written: it is in use by another window "
                                     "of this program."});
  EXPECT_TRUE(Bytes(other) == before);
}

// A damaged experiment file saved into another folder: the message says the
// source is damaged in plain words, without the engine's text, the work
// file or SQL; nothing is written.
TEST_F(SaveAsFromAList, DamagedSourceIntoAnotherFolderIsNamedInPlainWords) {
  namespace fs = std::filesystem;
  frmListExp* list = OpenList("Walk.Xdb");
  ASSERT_NE(list, nullptr);
  const std::string source = list->lblXdbFile();
  {
    // The first page of the Experiments table made unreadable.
    long long root = 0, pageSize = 0;
    {
      db::Connection c(source, db::Connection::Mode::ReadOnly);
      root = c.QueryValue("SELECT [rootpage] FROM [sqlite_master] WHERE [name] = 'Experiments'")
                 .AsInteger();
      pageSize = c.QueryValue("PRAGMA page_size").AsInteger();
    }
    ASSERT_GT(root, 1);
    std::fstream out(source, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp((root - 1) * pageSize);
    const std::string junk(16, '\xff');
    out.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  fs::create_directories(dir.path / "away");
  const std::string target = dir / "away/Walk.Xdb";
  Activate(list);
  SaveAs(target);
  ASSERT_EQ(ui.messages.size(), 1u);
  const std::string message = ui.messages[0].text;
  EXPECT_EQ(message, "The file '" + target + "' could not be written: the file '" + source +
                         "' is damaged.");
  ExpectPlainFailure(message, source, kDbFailures[3]);
  EXPECT_EQ(message.find(".new~"), std::string::npos) << "the work file's name";
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "away"), fs::directory_iterator()), 0);
}

}  // namespace
}  // namespace kelvo::test
