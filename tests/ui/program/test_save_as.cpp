// The File menu's "Save as..." saves the experiment list's file: with every
// window of the program open, it is enabled while a list is the active child
// window and disabled while any other child window is. It never writes over
// the program's own files, tells the copy in the frame's caption only once
// the user agreed to replace a file, gives the copy a results file of its
// own, and says why a copy failed naming each file once.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

#include "support/DbFailures.h"
#include "support/PersonInput.h"
#include "support/UiActions.h"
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
// the user leaves it after a click on its frame; the main window shown, so
// that its menus are chosen with the mouse.
class SaveAsFromAList : public ProgramWindows {
 protected:
  void SetUp() override {
    ProgramWindows::SetUp();
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  }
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
  // File > Save as..., chosen in the menu, onto the target the user picks in
  // its dialog; the answers to the questions that follow, if any.
  void SaveAs(const std::string& target, std::deque<ui::Answer> answers = {}) {
    ChooseInFileMenu(main->mnuFileSaveAs, target, std::move(answers));
  }
  // File > New..., the same way.
  void FileNew(const std::string& target, std::deque<ui::Answer> answers = {}) {
    ChooseInFileMenu(main->mnuFileNew, target, std::move(answers));
  }
  void ChooseInFileMenu(QAction* entry, const std::string& target,
                        std::deque<ui::Answer> answers) {
    ui.messages.clear();
    ui.fileDialogs.clear();
    ui.saveFiles.push_back(target);
    ui.answers = std::move(answers);
    ASSERT_TRUE(entry->isEnabled());
    ChooseMenuEntry(entry);
    Flush();
    ASSERT_EQ(ui.fileDialogs.size(), 1u) << "the file menu's dialog was not shown";
    // The picker never asks itself: its question would come before the
    // refusals below.
    EXPECT_FALSE(ui.fileDialogs[0].overwritePrompt);
    EXPECT_TRUE(ui.saveFiles.empty() && ui.answers.empty()) << "an answer was not asked for";
  }
};

// Every file the program folder ships or the program keeps there (its
// databases, settings and recent list, the help documents, the programs, the
// reports) is refused as the target of Save as... and of File > New, chosen
// in the File menu, whatever the letter case of the name: the refusal is the
// only message, no question comes before it, and the file keeps its bytes. A
// user's own file in the program folder is not one of them.
TEST_F(SaveAsFromAList, NeverWritesOverTheProgramsOwnFiles) {
  namespace fs = std::filesystem;
  frmListExp* list = OpenList("Walk.Xdb");
  ASSERT_NE(list, nullptr);
  fs::copy_file(prog + "/Template.Xdb", prog + "/Temp.Xdb");
  fs::copy_file(prog + "/Template.Cdb", prog + "/crops.cdb");
  for (const char* name :
       {"kelvo.ini", "KELVO.LST", "notepad.ini", "Report.Txt", "stats.txt", "kelvo", "tabrix"})
    if (!fs::exists(prog + "/" + name)) WriteFile(prog + "/" + name, std::string("own ") + name);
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
      {"Crops.Cdb", "crops.cdb", false},      {"kelvo.ini", "kelvo.ini", false},
      {"Kelvo.Ini", "kelvo.ini", false},      {"KELVO.LST", "KELVO.LST", false},
      {"KELVO.rtf", "KELVO.rtf", false},      {"modeldoc.rtf", "ModelDoc.Rtf", false},
      {"kelvo", "kelvo", false},              {"tabrix", "tabrix", false},
      {"notepad.ini", "notepad.ini", false},  {"Report.Txt", "Report.Txt", false},
      {"stats.txt", "stats.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = prog + "/" + c.file;
    // The refusal names the file as it stands in the program folder.
    const std::vector<std::string> refusal{c.templateFile ? templateRefusal : ownRefusal(file)};
    const std::string before = Bytes(file);
    Activate(list);
    SaveAs(prog + "/" + c.name);
    EXPECT_EQ(MessageTexts(), refusal) << "Save as...";
    if (c.name.find('.') == std::string::npos) {
      // File > New gives a name typed without an extension the kind's
      // (the experiment's, shown first): it names a file of the user.
      const std::string made = prog + "/" + c.name + ".Xdb";
      FileNew(prog + "/" + c.name);
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{"File '" + made + "' created."});
      EXPECT_TRUE(fs::exists(made)) << "File > New";
    } else {
      FileNew(prog + "/" + c.name);
      EXPECT_EQ(MessageTexts(), refusal) << "File > New";
    }
    EXPECT_TRUE(Bytes(file) == before) << "the program's file was changed";
  }
  // Through another spelling of the program folder too.
  Activate(list);
  SaveAs(prog + "/../program/Kelvo.Gdb");
  EXPECT_EQ(ui.messages.size(), 1u);
  // Through a name in the user's folder that leads to one of them (a
  // symbolic link, a second link of the file, a link to the program folder),
  // which the copy would replace: the refusal says where it leads.
  fs::create_symlink(prog + "/Template.Xdb", dir / "Linked.Xdb");
  fs::create_hard_link(prog + "/Kelvo.Gdb", dir / "Second.Gdb");
  fs::create_directory_symlink(prog, dir / "linked");
  const struct {
    std::string path, file;
  } links[] = {
      {dir / "Linked.Xdb", "Template.Xdb"},
      {dir / "Second.Gdb", "Kelvo.Gdb"},
      {dir / "linked/stats.txt", "stats.txt"},
  };
  for (const auto& link : links) {
    SCOPED_TRACE(link.path);
    const std::vector<std::string> refusal{
        "The file '" + link.path + "' is a link to Kelvo's own file '" + prog + "/" + link.file +
        "' and cannot be overwritten.  Please specify another file name."};
    const std::string before = Bytes(prog + "/" + link.file);
    Activate(list);
    SaveAs(link.path);
    EXPECT_EQ(MessageTexts(), refusal) << "Save as...";
    FileNew(link.path);
    EXPECT_EQ(MessageTexts(), refusal) << "File > New";
    EXPECT_TRUE(Bytes(prog + "/" + link.file) == before) << "the program's file was changed";
  }
  // A user's own file in the program folder is saved.
  Activate(list);
  SaveAs(prog + "/Mine.Xdb");
  EXPECT_TRUE(ui.messages.empty()) << MessageTexts().front();
  db::Connection mine(prog + "/Mine.Xdb", db::Connection::Mode::ReadOnly);
  EXPECT_EQ(mine.QueryValue("SELECT [Title] FROM [Experiments]").ToText(), "Maize");
}

// File > New... chosen in the menu, a name typed without an extension and a
// kind chosen in the dialog's type list: the new file is a copy of that
// kind's template with its extension, and opens in its window; only a new
// experiment gets a results file beside it. A name typed with an extension
// keeps it, whatever kind the list shows.
TEST_F(SaveAsFromAList, ANewFileTakesTheExtensionOfTheKindChosen) {
  namespace fs = std::filesystem;
  const struct {
    int type;  // in the list: experiment, crop, soil, weather
    std::string typed, made;
    std::vector<std::string> beside;  // other files made with it
  } cases[] = {
      {1, "NewX", "NewX.Xdb", {"NewX.Rdb"}}, {2, "NewC", "NewC.Cdb", {}},
      {3, "NewS", "NewS.Sdb", {}},           {4, "WalkW2", "WalkW2.Wdb", {}},
      {4, "Typed.Sdb", "Typed.Sdb", {}},
  };
  const auto names = [this] {
    std::vector<std::string> out;
    // The files a user sees: not the lock files of the windows open on them.
    for (const auto& entry : fs::directory_iterator(dir.path)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && !name.ends_with("-lock")) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::vector<std::string> before = names();
    ui.saveTypes = {c.type};
    FileNew(dir / c.typed);
    EXPECT_TRUE(ui.saveTypes.empty()) << "the dialog's type was not asked for";
    const std::string made = dir / c.made;
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"File '" + made + "' created."});
    EXPECT_TRUE(Bytes(made) == Bytes(prog + "/Template" + made.substr(made.size() - 4)));
    std::vector<std::string> added;
    for (const std::string& name : names())
      if (std::find(before.begin(), before.end(), name) == before.end()) added.push_back(name);
    std::vector<std::string> expected = c.beside;
    expected.push_back(c.made);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(added, expected);
    EXPECT_NE(main->FindChild(DataFileCaption(DataFileKindOf(made), made)), nullptr)
        << "its window did not open";
  }
}

// The walk of a person: File > New... chosen with the mouse, in Qt's own
// dialog "Weather File (*.Wdb)" chosen in the type list and a name typed
// without an extension, Enter; the box that tells the file made answered
// with Enter. A weather file is made, no experiment and no results file.
TEST_F(SaveAsFromAList, ANewFileOfTheKindChosenInTheDialogItself) {
  namespace fs = std::filesystem;
  const std::string typed = dir / "WalkW2";
  UserAtTheBoxes user({[&](QWidget* box) {
    auto* types = box->findChild<QComboBox*>("fileTypeCombo");
    auto* name = box->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(types && name) << "no file picker";
    Click(types);
    QAbstractItemView* list = types->view();
    ASSERT_TRUE(list->isVisible()) << "the type list did not open";
    Click(list->viewport(), Qt::LeftButton, {},
          list->visualRect(list->model()->index(3, 0)).center());
    ASSERT_EQ(types->currentText().toStdString(), "Weather File (*.Wdb)");
    Click(name);
    KeyClicks(name, QString::fromStdString(typed));
    KeyClick(name, Qt::Key_Return);
  }});
  ChooseMenuEntry(main->mnuFileNew);
  Flush();
  EXPECT_EQ(user.seen, (std::vector<std::string>{"Create New File",
                                                 "File '" + typed + ".Wdb' created."}));
  EXPECT_TRUE(fs::exists(typed + ".Wdb"));
  EXPECT_FALSE(fs::exists(typed + ".Xdb") || fs::exists(typed + ".Rdb"))
      << "an experiment was made";
  EXPECT_NE(main->FindChild(DataFileCaption(DataFileKind::Weather, typed + ".Wdb")), nullptr)
      << "the weather window did not open";
}

// A file of the user that stands at the target is replaced only when the
// user says so, asked once the picker has closed: Enter (No) keeps it, Yes
// replaces it; a new name is not asked about. The same for File > New and
// for the New button of the open-file window.
TEST_F(SaveAsFromAList, AFileThatStandsThereIsReplacedOnlyOnYes) {
  namespace fs = std::filesystem;
  using ui::Answer;
  frmListExp* list = OpenList("Walk.Xdb");
  ASSERT_NE(list, nullptr);
  const std::string other = dir / "Other.Xdb";
  fs::copy_file(prog + "/Template.Xdb", other);
  {
    db::Connection c(other);
    c.Execute("INSERT INTO [Experiments] ([ExpID], [Title]) VALUES (1, 'Other')");
  }
  const std::string before = Bytes(other);
  const std::string question =
      "The file '" + other + "' already exists.  Do you want to replace it?";

  Activate(list);
  SaveAs(other);
  ASSERT_EQ(MessageTexts(), std::vector<std::string>{question});
  EXPECT_EQ(ui.messages[0].defaultAnswer, Answer::No);
  EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::YesNo);
  EXPECT_TRUE(Bytes(other) == before) << "replaced without a Yes";
  Activate(list);
  SaveAs(other, {Answer::Yes});
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{question});
  EXPECT_TRUE(Bytes(other) == Bytes(list->lblXdbFile()));

  FileNew(other);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{question});
  EXPECT_TRUE(Bytes(other) == Bytes(list->lblXdbFile())) << "replaced without a Yes";
  FileNew(other, {Answer::Yes});
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{question, "File '" + other + "' created."}));
  EXPECT_TRUE(Bytes(other) == Bytes(prog + "/Template.Xdb"));

  // The open-file window's New button, over a soil file.
  const std::string soils = dir / "Soils.Sdb";
  WriteFile(soils, "a user's soils");
  ChooseMenuEntry(main->mnuFileOpen);
  frmOpenFile* open = main->OpenFileWindow();
  ASSERT_NE(open, nullptr);
  open->cboFileType->setCurrentIndex(2);  // Soil file (*.Sdb)
  ui.messages.clear();
  ui.saveFiles.push_back(soils);
  Click(open->cmdOpenFile[6], Qt::LeftButton);
  Flush();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The file '" + soils +
                                                     "' already exists.  Do you want to replace "
                                                     "it?"});
  EXPECT_FALSE(ui.fileDialogs.back().overwritePrompt);
  EXPECT_EQ(Bytes(soils), "a user's soils");

  // A new name: no question.
  Activate(list);
  SaveAs(dir / "New.Xdb");
  EXPECT_TRUE(ui.messages.empty()) << MessageTexts().front();
}

// Save as... onto a file that stands there: while the question whether to
// replace it is on screen the frame's caption is its own; the copy's progress
// text comes only after Yes, and goes when the copy is done.
TEST_F(SaveAsFromAList, TheCopyIsToldInTheCaptionOnlyAfterYes) {
  namespace fs = std::filesystem;
  frmListExp* list = OpenList("Walk.Xdb");
  ASSERT_NE(list, nullptr);
  const std::string other = dir / "Other.Xdb";
  fs::copy_file(prog + "/Template.Xdb", other);
  // A user who reads the frame's caption whenever it changes and whenever a
  // question is on screen.
  struct CaptionReader : ui::ScriptedUi {
    QWidget* frame = nullptr;
    std::vector<std::string> read;
    ui::Answer MsgBox(const std::string& text, ui::Buttons buttons, ui::Icon icon,
                      const std::string& title, int defaultButton) override {
      read.push_back("asked under " + frame->windowTitle().toStdString());
      return ScriptedUi::MsgBox(text, buttons, icon, title, defaultButton);
    }
  } user;
  user.frame = main.get();
  QObject::connect(main.get(), &QWidget::windowTitleChanged, main.get(),
                   [&user](const QString& caption) { user.read.push_back(caption.toStdString()); });
  const std::string copying = "Copying " + list->lblXdbFile() + " to " + other + "...";

  for (const ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
    SCOPED_TRACE(answer == ui::Answer::Yes ? "Yes" : "No");
    Activate(list);
    user.read.clear();
    user.saveFiles.push_back(other);
    user.answers = {answer};
    ChooseMenuEntry(main->mnuFileSaveAs);
    Flush();
    ASSERT_FALSE(user.read.empty());
    EXPECT_EQ(user.read.front(), "asked under Kelvo");
    const bool told = std::find(user.read.begin(), user.read.end(), copying) != user.read.end();
    EXPECT_EQ(told, answer == ui::Answer::Yes);
    EXPECT_EQ(main->windowTitle().toStdString(), "Kelvo");
  }
  EXPECT_TRUE(Bytes(other) == Bytes(list->lblXdbFile()));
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

// A file of the user that the file layer refuses to replace (read-only
// here) is refused before the replace question: Save as... and File > New
// each say the refusal alone, and the file keeps its bytes.
TEST_F(SaveAsFromAList, ARefusedTargetIsToldBeforeAnyQuestion) {
  namespace fs = std::filesystem;
  frmListExp* list = OpenList("Walk.Xdb");
  ASSERT_NE(list, nullptr);
  const std::string kept = dir / "Kept.Xdb";
  fs::copy_file(prog + "/Template.Xdb", kept);
  fs::permissions(kept, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = Bytes(kept);
  Activate(list);
  SaveAs(kept, {ui::Answer::Yes});
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The file '" + kept +
                                                     "' could not be written: it is read-only."});
  FileNew(kept, {ui::Answer::Yes});
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The file '" + kept +
                                                     "' could not be created: it is read-only."});
  EXPECT_TRUE(Bytes(kept) == before);
}

// A new file reached through another user's link at its folder, in a
// folder every user may write: Save as... and File > New each say, naming
// the file once, that the link is not followed and was left alone (the
// file is to be made, not replaced); nothing is made where the link leads.
// (Giving a link to another user needs root.)
TEST_F(SaveAsFromAList, ANewFileThroughAnotherUsersFolderLinkNamesTheLink) {
  namespace fs = std::filesystem;
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  frmListExp* list = OpenList("Walk.Xdb");
  ASSERT_NE(list, nullptr);
  const std::string shared = dir / "shared", elsewhere = dir / "elsewhere";
  fs::create_directories(shared);
  fs::create_directories(elsewhere);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  const std::string link = shared + "/gui", target = link + "/Linked.Xdb";
  fs::create_directory_symlink(elsewhere, link);
  ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
  const std::string why = ": it is reached through the folder '" + link +
                          "', a symbolic link of another user (nobody) that leads to '" +
                          elsewhere + "', so the link is not followed and was left alone.";
  const struct {
    const char* what;
    std::function<void()> choose;
    std::string said;
  } cases[] = {
      {"Save as...", [&] { SaveAs(target); }, "The file '" + target + "' could not be written" + why},
      {"File > New", [&] { FileNew(target); }, "The file '" + target + "' could not be created" + why},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Activate(list);
    c.choose();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.said});
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "a file was made where the link leads";
    EXPECT_TRUE(fs::is_symlink(link));
  }
}

// A damaged experiment file saved into another folder: the message says the
// source is damaged in plain words, without the engine's text, the work
// file or SQL; nothing is written.
TEST_F(SaveAsFromAList, DamagedSourceIntoAnotherFolderIsNamedInPlainWords) {
  namespace fs = std::filesystem;
  frmListExp* list = OpenList("Walk.Xdb");
  ASSERT_NE(list, nullptr);
  const std::string source = list->lblXdbFile();
  // The first page of the Experiments table made unreadable.
  ASSERT_GT(DamageFirstPageOf(source, "Experiments"), 1);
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
