// The experiment list window on the offscreen platform: loading, new,
// retitle, open, copy within a file, drag and drop between files, delete
// across every table, run of several experiments, and the X rule.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "ExpListFixture.h"

#include "foundation/Numeric.h"
#include "foundation/Util.h"
#include "model/crop/RunBatch.h"
#include "model/crop/RunExperiment.h"
#include "ui/shell/ExpListLogic.h"
#include "support/PersonInput.h"

namespace kelvo::test {
namespace {

using ui::Answer;

TEST_F(ExpListTest, OpenDataFileShowsTheListOfTheFile) {
  const std::string xdb = NewXdb("Trials.Xdb");
  AddExperiment(xdb, 20011231235959.0, "Maize");
  AddExperiment(xdb, 20020101000000.0, "Wheat");
  Exec(xdb, "INSERT INTO [Experiments] ([ExpID]) VALUES (20030101000000)");  // Null title
  frmListExp* w = OpenList(xdb);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), DataFileCaption(DataFileKind::Experiment, xdb));
  EXPECT_EQ(Titles(w), (std::vector<std::string>{"Maize", "Wheat", "(no title)"}));
  EXPECT_EQ(w->ListExpID,
            (std::vector<std::string>{"20011231235959", "20020101000000", "20030101000000"}));
  EXPECT_EQ(w->FocusRow(), 0);
  EXPECT_TRUE(w->SelectedRows().empty());
  EXPECT_TRUE(w->cmdRun->isEnabled());
  EXPECT_TRUE(w->cmdPackageExp->isEnabled());
  EXPECT_EQ(main->lblXdbFile, xdb);

  // Opening the file again brings back the same window.
  OpenList(xdb);
  EXPECT_EQ(frmListExp::OpenWindows().size(), 1u);
}

TEST_F(ExpListTest, EmptyOrUnreadableFileGivesAnEmptyList) {
  const std::string xdb = NewXdb("Empty.Xdb");
  frmListExp* w = OpenList(xdb);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ListExp->count(), 0);
  EXPECT_FALSE(w->cmdOpenExp->isEnabled());
  EXPECT_TRUE(ui.messages.empty());

  // The file's Experiments table is gone: a message, an empty list.
  Exec(xdb, "DROP TABLE [Experiments]");
  w->RefreshExperimentList();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("could not be read"), std::string::npos);
  EXPECT_EQ(w->ListExp->count(), 0);
}

TEST_F(ExpListTest, NewExperimentAddsARowAndOpensIt) {
  const std::string xdb = NewXdb("New.Xdb");
  AddExperiment(xdb, 20010101000000.0, "First");
  frmListExp* w = OpenList(xdb);

  ui.inputs = {std::nullopt};  // cancelled: nothing happens
  w->NewExperiment();
  EXPECT_EQ(w->ListExp->count(), 1);

  ui.inputs = {"Second trial"};
  w->NewExperiment();
  ASSERT_EQ(w->ListExp->count(), 2);
  EXPECT_EQ(ui.inputPrompts.back(), "Enter a title for the experiment.");
  EXPECT_EQ(Titles(w)[1], "Second trial");
  const std::string id = w->ListExpID[1];
  EXPECT_EQ(id.size(), 14u);
  EXPECT_EQ(Count(xdb, "SELECT COUNT(*) FROM [Experiments] WHERE [ExpID] = ? AND [Title] = ?",
                  {*db::ParseNumber(id), "Second trial"}),
            1);
  EXPECT_EQ(w->SelectedRows(), std::vector<int>{1});
  ASSERT_EQ(log.loaded.size(), 1u);
  EXPECT_EQ(log.loaded[0], xdb + "|" + ResultsFileOf(xdb) + "|" + id);
  // The editor is found by its tag: opening again brings it back.
  w->Open_Exp(1);
  EXPECT_EQ(log.loaded.size(), 1u);

  // The file is gone: the message, nothing added.
  std::filesystem::remove(xdb);
  ui.inputs = {"Third"};
  w->NewExperiment();
  EXPECT_EQ(ui.messages.back().text, "An experiment file must be opened first.");
  EXPECT_EQ(w->ListExp->count(), 2);
}

// Just after an import, whose ids run a second apart ahead of the clock, a
// new experiment made with the New button passes over them instead of
// failing on a duplicate key.
TEST_F(ExpListTest, NewExperimentAfterAnImportTakesAFreeId) {
  const std::string xdb = NewXdb("Imported.Xdb");
  double id = 0;
  ASSERT_TRUE(NewTimestampId(id));
  std::vector<std::string> taken;
  for (int i = 0; i < 90; ++i, id = NextTimestampId(id)) {
    AddExperiment(xdb, id, "Imported " + std::to_string(i));
    taken.push_back(IdText(id));
  }
  frmListExp* w = OpenList(xdb);
  ui.messages.clear();
  ui.inputs = {"After the import"};
  Click(w->cmdNewExp, Qt::LeftButton);
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
  ASSERT_EQ(w->ListExp->count(), 91);
  EXPECT_EQ(Titles(w).back(), "After the import");
  EXPECT_EQ(std::count(taken.begin(), taken.end(), w->ListExpID.back()), 0);
}

TEST_F(ExpListTest, TitleIsWrittenToTheFile) {
  const std::string xdb = NewXdb("Title.Xdb");
  AddExperiment(xdb, 20010101000000.0, "Old");
  AddExperiment(xdb, 20010101000001.0, "Other");
  frmListExp* w = OpenList(xdb);
  Select(w, {1}, 1);
  ui.inputs = {"New title"};
  w->EditExperimentTitle();
  EXPECT_EQ(Titles(w), (std::vector<std::string>{"Old", "New title"}));
  EXPECT_EQ(Text(xdb, "SELECT [Title] FROM [Experiments] WHERE [ExpID] = 20010101000001"),
            "New title");

  ui.inputs = {std::nullopt};
  w->EditExperimentTitle();
  EXPECT_EQ(Titles(w)[1], "New title");

  // A title longer than the column: the message, the old title stays.
  ui.inputs = {std::string(300, 'x')};
  w->EditExperimentTitle();
  EXPECT_EQ(ui.messages.back().icon, ui::Icon::Exclamation);
  EXPECT_EQ(Titles(w)[1], "New title");
  EXPECT_EQ(Text(xdb, "SELECT [Title] FROM [Experiments] WHERE [ExpID] = 20010101000001"),
            "New title");
}

TEST_F(ExpListTest, SelectionMessagesOfTheCommands) {
  const std::string xdb = NewXdb("Sel.Xdb");
  AddExperiment(xdb, 20010101000000.0, "A");
  AddExperiment(xdb, 20010101000001.0, "B");
  frmListExp* w = OpenList(xdb);
  w->ListExp->clearSelection();
  w->cmdOpenExp_Click();
  w->RunSelectedExperiments();
  w->cmdDeleteExp_Click();
  w->PackageSelectedExperiments();
  Select(w, {0, 1}, 0);
  w->CopySelectedExperiment();
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{
                                "An experiment must be selected.",
                                "An experiment must be selected first.",
                                "An experiment must be selected.",
                                "An experiment must be selected.",
                                "Only one experiment should be selected when making a copy."}));
  EXPECT_TRUE(log.runs.empty());
  EXPECT_EQ(Count(xdb, "SELECT COUNT(*) FROM [Experiments]"), 2);
}

TEST_F(ExpListTest, CopyWithinTheFileMakesCopyOfWithAllRows) {
  const std::string xdb = NewXdb("Copy.Xdb");
  AddExperiment(xdb, 20010101000000.0, "Maize");
  AddExperiment(xdb, 20010101000001.0, "Wheat");
  frmListExp* w = OpenList(xdb);
  const std::string caption = w->windowTitle().toStdString();
  Select(w, {0}, 0);
  ui.answers = {Answer::Yes};
  w->CopySelectedExperiment();
  EXPECT_EQ(ui.messages.back().text,
            "A copy of 'Maize' will be made in the current experiment file.  Do you want to "
            "continue?");
  ASSERT_EQ(w->ListExp->count(), 3);
  EXPECT_EQ(Titles(w)[2], "Copy of Maize");
  EXPECT_EQ(w->FocusRow(), 2);
  EXPECT_EQ(w->SelectedRows(), std::vector<int>{2});
  const double newId = *db::ParseNumber(w->ListExpID[2]);
  EXPECT_NE(newId, 20010101000000.0);
  for (const char* table : {"Rotation_Components", "Mgt_Planting"})
    EXPECT_EQ(Count(xdb, std::string("SELECT COUNT(*) FROM [") + table + "] WHERE [ExpID] = ?",
                    {newId}),
              1)
        << table;
  EXPECT_EQ(w->windowTitle().toStdString(), caption);

  // Answer No: nothing copied.
  ui.answers = {Answer::No};
  w->CopySelectedExperiment();
  EXPECT_EQ(Count(xdb, "SELECT COUNT(*) FROM [Experiments]"), 3);
}

TEST_F(ExpListTest, DragBetweenTwoFilesCopiesWithNewIds) {
  const std::string x = NewXdb("X.Xdb");
  const std::string y = NewXdb("Y.Xdb");
  AddExperiment(x, 20010101000000.0, "Maize");
  AddExperiment(x, 20010101000001.0, "Wheat");
  AddExperiment(x, 20010101000002.0, "Barley");
  AddExperiment(y, 20050101000000.0, "Cotton");
  frmListExp* wx = OpenList(x);
  frmListExp* wy = OpenList(y);
  ASSERT_TRUE(wx && wy);

  Select(wx, {0, 2}, 2);
  wx->StartExperimentDrag();  // the press in X's list
  EXPECT_EQ(main->ListExpID, (std::vector<std::string>{"20010101000000", "20010101000002"}));
  EXPECT_EQ(main->ListExpTitle, (std::vector<std::string>{"Maize", "Barley"}));
  EXPECT_EQ(main->lblXdbFile, x);
  EXPECT_EQ(main->lblFormCap, wx->windowTitle().toStdString());

  // A drop on the main window's background opens the dragged experiments.
  main->OpenDroppedExperiments("ListExp");
  EXPECT_EQ(log.loaded.size(), 2u);

  // A drop back on the list it came from does nothing.
  wx->CopyDroppedExperiments(wx->ListExp);
  EXPECT_TRUE(ui.messages.empty());

  ui.answers = {Answer::Yes};
  wy->CopyDroppedExperiments(wx->ListExp);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "Copy selected experiments from file '" + x + "'\n\rto file '" + y + "'?");
  EXPECT_EQ(Titles(wy), (std::vector<std::string>{"Cotton", "Maize", "Barley"}));
  EXPECT_NE(wy->ListExpID[1], "20010101000000");
  EXPECT_NE(wy->ListExpID[2], "20010101000002");
  EXPECT_EQ(Count(y, "SELECT COUNT(*) FROM [Mgt_Planting]"), 3);
  EXPECT_EQ(Count(x, "SELECT COUNT(*) FROM [Experiments]"), 3);

  // A copy that fails is reported, not passed over.
  Exec(y, "DROP TABLE [Mgt_Planting]");
  ui.answers = {Answer::Yes};
  wy->CopyDroppedExperiments(wx->ListExp);
  EXPECT_EQ(Count(y, "SELECT COUNT(*) FROM [Experiments]"), 3);
  EXPECT_EQ(ui.messages.back().icon, ui::Icon::Exclamation);
  EXPECT_NE(ui.messages.back().text.find("0 of 2 experiments were copied"), std::string::npos);
}

// Message boxes are the real ones here, every other dialog is scripted: each
// box is measured once it shows (the lines its label draws, in the label's
// own font, against the label's width; the box against the screen), its
// text selected with the mouse and copied, and the box closed with Enter.
class RealBoxes : public ui::ScriptedUi {
 public:
  struct Seen {
    std::string text;  // as the user reads it
    int widest;        // [px] the widest line the label draws
    int room;          // [px] the label's width
    bool onScreen;
    std::string copied;  // what the copy put on the clipboard
  };
  std::vector<Seen> seen;

  ui::Answer MsgBox(const std::string& text, ui::Buttons buttons, ui::Icon icon,
                    const std::string& title, int defaultButton) override {
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      user.stop();
      QLabel* label = box->findChild<QLabel*>("qt_msgbox_label");
      const QRect room = label->contentsRect();
      const QRect drawn = label->fontMetrics().boundingRect(
          QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, label->text());
      // From the label's first letter to its last.
      const QPoint end(label->width() - 1, label->height() - 1);
      QGuiApplication::clipboard()->clear();
      Press(label, Qt::LeftButton, {}, QPoint(1, 1));
      QTest::mouseMove(label, end);
      Release(label, Qt::LeftButton, {}, end);
      KeyClick(label, Qt::Key_C, Qt::ControlModifier);
      seen.push_back({box->text().remove(QChar(0x200B)).toStdString(), drawn.width(),
                      room.width(),
                      box->screen()->availableGeometry().contains(box->frameGeometry()),
                      QGuiApplication::clipboard()->text().toStdString()});
      KeyClick(box, Qt::Key_Return);
    });
    user.start(10);
    messages.push_back({text, buttons, icon, title, ui::ButtonAt(buttons, defaultButton)});
    return real_.MsgBox(text, buttons, icon, title, defaultButton);
  }

 private:
  qt::QtUi real_;
};

// A file name of 200 characters: File > New's "created" and its refusal of
// the open file, and the question of a drop between two lists, wrap their
// paths within the box, which stays on the screen; a copy of the box holds
// the paths as they are.
TEST_F(ExpListTest, LongPathsWrapWithinTheirBoxes) {
  main->show();
  const std::string xdb = dir / (std::string(200, 'n') + ".Xdb");
  const std::string other = NewXdb("Other.Xdb");
  AddExperiment(other, 20010101000000.0, "Maize");
  RealBoxes boxes;
  for (int i = 0; i < 2; ++i) {
    boxes.saveFiles = {xdb};
    ChooseMenuEntry(main->mnuFileNew);
    Flush();
  }
  frmListExp* source = OpenList(other);
  frmListExp* target = nullptr;
  for (frmListExp* w : frmListExp::OpenWindows())
    if (w->lblXdbFile() == xdb) target = w;
  ASSERT_TRUE(source && target);
  Select(source, {0}, 0);
  source->StartExperimentDrag();
  target->CopyDroppedExperiments(source->ListExp);
  const std::vector<std::string> expected = {
      "File '" + xdb + "' created.",
      "The file '" + xdb + "' is open.  Close its window before replacing it.",
      "Copy selected experiments from file '" + other + "'\n\rto file '" + xdb + "'?"};
  ASSERT_EQ(boxes.seen.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i]);
    EXPECT_EQ(boxes.seen[i].text, expected[i]);
    EXPECT_LE(boxes.seen[i].widest, boxes.seen[i].room);
    EXPECT_TRUE(boxes.seen[i].onScreen);
    EXPECT_NE(boxes.seen[i].copied.find(expected[i].substr(0, expected[i].find('\n'))),
              std::string::npos)
        << boxes.seen[i].copied;
  }
}

// Puts one row of the experiment into every table that belongs to it.
void FillEveryTable(const std::string& xdb, double id) {
  db::Connection conn(xdb);
  for (const char* table : ExperimentDeleteTables)
    conn.Execute(std::string("INSERT INTO [") + table + "] ([ExpID]) VALUES (?)", {id});
}

TEST_F(ExpListTest, DeleteRemovesEveryRowAndKeepsTheResults) {
  const std::string xdb = NewXdb("Del.Xdb");
  const std::vector<double> ids = {20010101000000.0, 20010101000001.0, 20010101000002.0,
                                   20010101000003.0, 20010101000004.0};
  for (double id : ids) FillEveryTable(xdb, id);
  Exec(xdb, "UPDATE [Experiments] SET [Title] = 'E' || CAST([ExpID] - 20010101000000 AS INTEGER)");
  Exec(ResultsFileOf(xdb), "INSERT INTO [Results] ([ExpID],[RcID],[Year],[DOY]) VALUES (?,1,2001,1)",
       {ids[1]});
  Exec(ResultsFileOf(xdb), "INSERT INTO [Results_Seasonal] ([ExpID]) VALUES (?)", {ids[2]});
  frmListExp* w = OpenList(xdb);
  ASSERT_EQ(w->ListExp->count(), 5);

  // Rows 1 and 2 selected, focus on row 2.
  Select(w, {1, 2}, 2);
  ui.answers = {Answer::Yes};
  w->cmdDeleteExp_Click();
  EXPECT_EQ(ui.messages.back().text, "Delete the 2 selected experiments?");
  EXPECT_EQ(Titles(w), (std::vector<std::string>{"E0", "E3", "E4"}));
  EXPECT_EQ(w->FocusRow(), 2);
  for (const char* table : ExperimentDeleteTables) {
    const std::string count = std::string("SELECT COUNT(*) FROM [") + table + "] WHERE [ExpID] = ?";
    EXPECT_EQ(Count(xdb, count, {ids[1]}) + Count(xdb, count, {ids[2]}), 0) << table;
    EXPECT_EQ(Count(xdb, count, {ids[3]}), 1) << table;
  }
  EXPECT_EQ(Count(ResultsFileOf(xdb), "SELECT COUNT(*) FROM [Results] WHERE [ExpID] = ?", {ids[1]}),
            1);
  EXPECT_EQ(Count(ResultsFileOf(xdb), "SELECT COUNT(*) FROM [Results_Seasonal]"), 1);

  // The last row while focused: afterwards row 0 has the focus.
  Select(w, {2}, 2);
  ui.answers = {Answer::Yes};
  w->cmdDeleteExp_Click();
  EXPECT_EQ(ui.messages.back().text,
            "Are you sure you want to delete the selected experiment? (E4)");
  EXPECT_EQ(Titles(w), (std::vector<std::string>{"E0", "E3"}));
  EXPECT_EQ(w->FocusRow(), 0);

  // A table missing from the file: nothing at all is deleted, and it is said.
  Exec(xdb, "DROP TABLE [Mgt_Tillage_App]");
  Select(w, {0}, 0);
  ui.answers = {Answer::Yes};
  w->cmdDeleteExp_Click();
  EXPECT_EQ(ui.messages.back().icon, ui::Icon::Exclamation);
  EXPECT_NE(ui.messages.back().text.find("Nothing was deleted."), std::string::npos);
  EXPECT_EQ(Titles(w), (std::vector<std::string>{"E0", "E3"}));
  EXPECT_EQ(Count(xdb, "SELECT COUNT(*) FROM [Mgt_Planting] WHERE [ExpID] = ?", {ids[0]}), 1);
}

TEST_F(ExpListTest, RunsSelectedExperimentsInOrderThenShowsTheirResults) {
  const std::string xdb = NewXdb("Run.Xdb");
  for (int i = 0; i < 4; ++i) AddExperiment(xdb, 20010101000000.0 + i, "E" + std::to_string(i));
  frmListExp* w = OpenList(xdb);

  // One row: no question, no results window.
  Select(w, {1}, 1);
  w->RunSelectedExperiments();
  EXPECT_EQ(log.runs, std::vector<std::string>{"20010101000001"});
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(main->FindChild("Results"), nullptr);

  // Three rows, answered No: nothing runs.
  log.runs.clear();
  Select(w, {0, 2, 3}, 3);
  ui.answers = {Answer::No};
  w->RunSelectedExperiments();
  EXPECT_EQ(ui.messages.back().text,
            "You have selected to run 3 experiments.  Do you want to continue?");
  EXPECT_TRUE(log.runs.empty());

  // Yes: every editor checks its experiment before the first one runs; one
  // its checks refuse is not run, and the others run in list order. The
  // results window gets those that ran.
  log.steps.clear();
  log.refuse = {"20010101000002"};
  ui.answers = {Answer::Yes};
  w->RunSelectedExperiments();
  EXPECT_EQ(log.steps, (std::vector<std::string>{"check 20010101000000", "check 20010101000002",
                                                 "check 20010101000003", "run 20010101000000",
                                                 "run 20010101000003"}));
  EXPECT_NE(main->FindChild("Results"), nullptr);
  EXPECT_EQ(log.resultsIds, (std::vector<std::string>{"20010101000000", "20010101000003"}));
  EXPECT_EQ(log.resultsXdb, xdb);
  EXPECT_EQ(main->ListExpTitle, (std::vector<std::string>{"E0", "E3"}));
}

// While a run of several experiments goes on, a Delete or Run of the list
// that reaches it (pressed by the batch's own steps here: a user's press
// while the batch lets events run reaches nothing) is refused with a message
// that says what goes on: the checks of the run before any experiment runs,
// the run once one has. The rows stay, and the batch runs each experiment
// once.
TEST_F(ExpListTest, DeleteAndRunAreRefusedWhileARunOfSeveralGoesOn) {
  const std::string xdb = NewXdb("Busy.Xdb");
  for (int i = 0; i < 3; ++i) AddExperiment(xdb, 20010101000000.0 + i, "E" + std::to_string(i));
  frmListExp* w = OpenList(xdb);
  const std::vector<std::string> all = {"20010101000000", "20010101000001", "20010101000002"};
  const struct {
    bool atRun;  // pressed after the first run, else after the first check
    const char* button;
  } cases[] = {{false, "cmdDeleteExp"}, {false, "cmdRun"}, {true, "cmdDeleteExp"}, {true, "cmdRun"}};
  ExperimentListHooks& hooks = ExpListHooks();
  const auto check = hooks.checkEditor;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.atRun ? " after a run" : " after a check"));
    log.runs.clear();
    bool pressed = false;
    // The user picks the second row and presses the button.
    auto press = [&] {
      if (pressed) return;
      pressed = true;
      Select(w, {1}, 1);
      Click(w->findChild<QPushButton*>(c.button), Qt::LeftButton);
    };
    hooks.checkEditor = [&](QWidget* editor, std::string& why) {
      if (!c.atRun) press();
      return check(editor, why);
    };
    auto run = [&](QWidget* editor) {
      log.runs.push_back(qt::TagOf(editor).toStdString());
      if (c.atRun) press();
      return true;
    };
    hooks.runCheckedEditor = [&](QWidget* editor, std::string&) { return run(editor); };
    hooks.runEditor = run;
    Select(w, {0, 1, 2}, 0);
    ui.messages.clear();
    ui.answers = {Answer::Yes, Answer::Yes};  // the run's question, and a Delete's
    Click(w->cmdRun, Qt::LeftButton);
    Flush();
    EXPECT_EQ(log.runs, all);
    EXPECT_EQ(Titles(w), (std::vector<std::string>{"E0", "E1", "E2"}));
    EXPECT_EQ(Count(xdb, "SELECT COUNT(*) FROM [Experiments]"), 3);
    const std::vector<std::string> texts = MessageTexts();
    const char* said = c.atRun ? crop::kRunInProgressMessage : crop::kChecksInProgressMessage;
    EXPECT_EQ(std::count(texts.begin(), texts.end(), said), 1);
  }
}

TEST_F(ExpListTest, CloseMinimisesWhileAnEditorOfTheFileIsOpen) {
  const std::string xdb = NewXdb("Close.Xdb");
  AddExperiment(xdb, 20010101000000.0, "Maize");
  frmListExp* w = OpenList(xdb);
  Select(w, {0}, 0);
  w->cmdOpenExp_Click();
  ASSERT_EQ(log.loaded.size(), 1u);
  QPointer<frmListExp> guard(w);
  w->CmdClose_Click();
  Flush();
  ASSERT_TRUE(guard);
  EXPECT_TRUE(w->parentWidget()->isMinimized());

  main->FindChild("20010101000000")->close();
  Flush();
  w->CmdClose_Click();
  Flush();
  EXPECT_FALSE(guard);
}

TEST_F(ExpListTest, MissingWindowsOfOtherPartsAreSaid) {
  const std::string xdb = NewXdb("Msd.Xdb");
  AddExperiment(xdb, 20010101000000.0, "Maize");
  frmListExp* w = OpenList(xdb);
  ExpListHooks().openEditor = nullptr;
  Select(w, {0}, 0);
  w->cmdOpenExp_Click();
  w->OpenMeasuredDataWindow();
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{
                "The experiment editor is not available in this version of Kelvo.",
                "The measured data window is not available in this version of Kelvo."}));
  EXPECT_FALSE(ui.busy);
}

// The folder of an import is where the next import starts, also after files
// were opened in between (each opening rewrites the recent-file list).
TEST_F(ExpListTest, TheNextImportStartsInTheFolderOfTheLastOne) {
  const std::string xdb = NewXdb("Imp.Xdb");
  frmListExp* w = OpenList(xdb);
  const std::string elsewhere = std::string(dir / "dssat") + "/sequence";
  std::filesystem::create_directories(elsewhere);
  ui.openFiles = {elsewhere + "/gone.MZX"};  // a name that is no file: nothing is imported
  w->SelectAndImportXFile();
  OpenList(NewXdb("Other.Xdb"));  // opening a file updates the recent-file list
  ui.openFiles = {std::nullopt};
  w->SelectAndImportXFile();
  ASSERT_EQ(ui.fileDialogs.size(), 2u);
  EXPECT_EQ(ui.fileDialogs[1].initialDir, elsewhere + "/");
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
}

TEST_F(ExpListTest, ImportCancelledDoesNothing) {
  const std::string xdb = NewXdb("Imp.Xdb");
  frmListExp* w = OpenList(xdb);
  main->LastImpXDir = dir / "dssat";
  ui.openFiles = {std::nullopt};
  w->SelectAndImportXFile();
  ASSERT_EQ(ui.fileDialogs.size(), 1u);
  EXPECT_EQ(ui.fileDialogs[0].title, "Select file to import...");
  EXPECT_EQ(ui.fileDialogs[0].initialDir, dir / "dssat");
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(main->LastImpXDir, dir / "dssat");
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

TEST_F(ExpListTest, ImportAddsTheTreatmentsAndReloadsTheList) {
  const std::string xdb = NewXdb("Imp.Xdb");
  frmListExp* w = OpenList(xdb);
  const std::string caption = w->windowTitle().toStdString();
  const std::string file =
      std::string(KELVO_SHARED_DATA_DIR) + "/dssat/experiments/UFGA8201.MZX";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no shared DSSAT data at " << file;
  ui.openFiles = {file};
  ui.answers = {ui::Answer::Yes};
  w->SelectAndImportXFile();
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages[0].text, "File '" + file + "' will be imported to '" + xdb +
                                     "'.  Do you want to continue?");
  EXPECT_GT(w->ListExp->count(), 0);
  EXPECT_EQ(static_cast<double>(w->ListExp->count()),
            Count(xdb, "SELECT COUNT(*) FROM [Experiments]"));
  EXPECT_EQ(w->windowTitle().toStdString(), caption);
  EXPECT_EQ(main->LastImpXDir + "UFGA8201.MZX", file);
}

TEST_F(ExpListTest, WindowsArePlacedOneBelowTheOtherAndFollowActivation) {
  main->show();
  std::vector<frmListExp*> windows;
  for (const char* name : {"P1.Xdb", "P2.Xdb", "P3.Xdb"}) windows.push_back(OpenList(NewXdb(name)));
  Flush();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(windows[i]->parentWidget()->pos(), QPoint(24 * i, 24 * i)) << i;

  main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(windows[1]->parentWidget()));
  EXPECT_EQ(main->lblXdbFile, windows[1]->lblXdbFile());
  EXPECT_TRUE(main->mnuFileSaveAs->isEnabled());
}

TEST_F(ExpListTest, MeasuredDataWindowIsOnePerFileAndFollowsTheFocusRow) {
  const std::string xdb = NewXdb("Msd.Xdb");
  AddExperiment(xdb, 20010101000000.0, "Maize");
  AddExperiment(xdb, 20010101000001.0, "Wheat");
  int made = 0;
  std::vector<std::string> shown;
  ExperimentListHooks& hooks = ExpListHooks();
  hooks.newMsdData = [&]() {
    ++made;
    return new QWidget();
  };
  hooks.msdSetXdbFile = [&](QWidget*, const std::string& path) { shown.push_back("file " + path); };
  hooks.msdSetExpId = [&](QWidget*, const std::string& id) { shown.push_back(id); };
  frmListExp* w = OpenList(xdb);
  w->OpenMeasuredDataWindow();
  Select(w, {1}, 1);
  w->OpenMeasuredDataWindow();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(shown, (std::vector<std::string>{"file " + xdb, "20010101000000", "20010101000001"}));
  EXPECT_NE(main->FindChild("Measured data: " + xdb), nullptr);
}

TEST_F(ExpListTest, NullTitleIsShownAndCanBeGiven) {
  const std::string xdb = NewXdb("Null.Xdb");
  Exec(xdb, "INSERT INTO [Experiments] ([ExpID]) VALUES (20010101000000)");
  frmListExp* w = OpenList(xdb);
  EXPECT_EQ(Titles(w), std::vector<std::string>{"(no title)"});
  ui.inputs = {"Named"};
  w->EditExperimentTitle();
  ASSERT_EQ(ui.inputPrompts.size(), 1u);
  EXPECT_EQ(Text(xdb, "SELECT [Title] FROM [Experiments]"), "Named");
  EXPECT_EQ(Titles(w), std::vector<std::string>{"Named"});
}

}  // namespace
}  // namespace kelvo::test
