// The experiment list connected to the real experiment editor: Open makes
// one editor per experiment of the file, X keeps the list while an editor of
// its file is open, and a run of several experiments leaves the unsaved
// edits of another open editor to that editor.
#include <gtest/gtest.h>

#include <QTest>

#include "ExpListFixture.h"

#include "foundation/Globals.h"
#include "model/crop/RunBatch.h"
#include "ui/experiment/frmExp.h"
#include "ui/wiring/InstallWindows.h"
#include "support/PersonInput.h"

namespace kelvo::test {
namespace {

TEST_F(ExpListTest, OpenShowsTheExperimentInTheEditorOnce) {
  ExpListHooks() = {};
  InstallExperimentList();
  // The editor goes into the main window, as the program installs it.
  ExpHooks().showWindow = [this](QWidget* editor) { main->AddChild(editor)->show(); };
  const std::string xdb = NewXdb("Real.Xdb");
  AddExperiment(xdb, 20010101000000.0, "Maize");
  AddExperiment(xdb, 20010101000001.0, "Wheat");
  frmListExp* w = OpenList(xdb);
  Select(w, {1}, 1);
  w->cmdOpenExp_Click();
  frmExp* editor = FindExpEditor(xdb, 20010101000001.0);
  ASSERT_NE(editor, nullptr) << (ui.messages.empty() ? "" : ui.messages.back().text);
  EXPECT_EQ(editor->windowTitle().toStdString(), "Experiment: Wheat");
  EXPECT_EQ(editor->lblXdbFile->text().toStdString(), xdb);
  EXPECT_EQ(editor->lblRdbFile->text().toStdString(), ResultsFileOf(xdb));
  const auto editors = [&] {
    int n = 0;
    for (QWidget* f : main->Windows())
      if (qobject_cast<frmExp*>(static_cast<QMdiSubWindow*>(f)->widget())) ++n;
    return n;
  };
  w->Open_Exp(1);
  EXPECT_EQ(editors(), 1);

  QPointer<frmListExp> guard(w);
  w->CmdClose_Click();
  Flush();
  ASSERT_TRUE(guard);
  EXPECT_TRUE(w->parentWidget()->isMinimized());
  ExpHooks().showWindow = nullptr;
}

// Run on two rows opens and runs each in its editor, and each saves its own
// base row; the title typed in the open editor of a third experiment stays
// in that editor and is stored when it closes.
TEST_F(ExpListTest, RunningSeveralLeavesTheEditsOfAnotherEditor) {
  ExpListHooks() = {};
  InstallExperimentList();
  ExpHooks().showWindow = [this](QWidget* editor) { main->AddChild(editor)->show(); };
  std::vector<std::string> runs;
  ExpHooks().runExperiment = [&runs](const db::Recordset& exp, const std::string&,
                                     const std::string&, const std::string&, const std::string&,
                                     const std::string&, double) {
    runs.push_back(exp.GetValue("Title").ToText());
  };
  const std::string xdb = NewXdb("Edits.Xdb");
  Exec(NewFile("soil.Sdb"), "INSERT INTO [Soil_Base] ([SoilID]) VALUES ('IB001')");
  Exec(NewFile("weather.Wdb"), "INSERT INTO [Stations] ([StationID]) VALUES ('UFGA')");
  Exec(NewFile("crop.Cdb"), "INSERT INTO [Simple_Crop] ([SpeciesID]) VALUES ('MZ')");
  for (int i = 0; i < 3; ++i)
    AddExperiment(xdb, 20010101000000.0 + i, "E" + std::to_string(i), "IB001", "UFGA");
  Exec(xdb, "UPDATE [Experiments] SET [Frop] = 1");
  frmListExp* w = OpenList(xdb);
  Select(w, {0}, 0);
  Click(w->cmdOpenExp, Qt::LeftButton);
  QPointer<frmExp> editor = FindExpEditor(xdb, 20010101000000.0);
  ASSERT_TRUE(editor);
  QLineEdit* title = editor->Text1[TitleBox];
  KeyClick(title, Qt::Key_A, Qt::ControlModifier);
  KeyClicks(title, "E0 irrigated");

  Select(w, {1, 2}, 1);
  ui.answers = {ui::Answer::Yes};
  Click(w->cmdRun, Qt::LeftButton);
  EXPECT_EQ(runs, (std::vector<std::string>{"E1", "E2"}));
  EXPECT_EQ(title->text(), "E0 irrigated");

  Click(editor->cmdClose, Qt::LeftButton);
  Flush();
  EXPECT_FALSE(editor);
  EXPECT_EQ(Text(xdb, "SELECT [Title] FROM [Experiments] WHERE [ExpID] = 20010101000000"),
            "E0 irrigated");
  ExpHooks() = {};
}

// Run on two rows checks each experiment once: its editor's validation
// (here its note on the soil file's newer version) comes once, and the run
// uses what that check found, under the experiment's own switches, also
// where the editor the batch opened for the check has closed since. Only an
// editor whose base row was changed after its check (the user's own editor
// of E1, typed into in the moment between two runs) checks again, and one
// that check refuses is not run.
TEST_F(ExpListTest, RunningSeveralChecksEachExperimentOnce) {
  ExpListHooks() = {};
  InstallExperimentList();
  ExpHooks().showWindow = [this](QWidget* editor) { main->AddChild(editor)->show(); };
  const std::string xdb = TwoExperimentsWithTheirFiles("Once.Xdb");
  const std::string sdb = dir / "soil.Sdb";
  Exec(sdb, "INSERT INTO [Version_Control] ([Version], [ReleaseDate]) VALUES (99.0, 99999)");
  const auto& ids = kTwoIds;
  Exec(xdb, "UPDATE [Experiments] SET [ISwNit] = 'Y', [ISwPho] = 'Y' WHERE [ExpID] = ?", {ids[1]});

  const struct {
    const char* name;
    const char* typed;  // typed into E1's box during E0's run, or nullptr
    int box;            // that box: 0 title, 4 output frequency
    std::vector<std::string> runs;
    int notes;  // the soil file's note, once per check
  } cases[] = {
      {"unchanged", nullptr, 0, {"E0 YNN", "E1 YYY"}, 2},
      {"title changed", "E1 again", 0, {"E0 YNN", "E1 again YYY"}, 3},
      {"refused when checked again", "0", 4, {"E0 YNN"}, 2},
  };
  const std::string note = "is a more current release version than the current installed version";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> runs;
    ExpHooks().runExperiment = [&](const db::Recordset& exp, const std::string&,
                                   const std::string& wdb, const std::string& s,
                                   const std::string& cdb, const std::string&, double) {
      const std::string yn = std::string(WaterBalanceOn ? "Y" : "N") + (NitrogenOn ? "Y" : "N") +
                             (PhosphorusOn ? "Y" : "N");
      runs.push_back(exp.GetValue("Title").ToText() + " " + yn);
      EXPECT_EQ(s, sdb);
      EXPECT_FALSE(wdb.empty() || cdb.empty());
      if (!c.typed || runs.size() != 1) return;
      // The user types into the other editor between the two runs.
      frmExp* other = FindExpEditor(xdb, ids[1]);
      ASSERT_NE(other, nullptr);
      KeyClick(other->Text1[c.box], Qt::Key_A, Qt::ControlModifier);
      KeyClicks(other->Text1[c.box], c.typed);
    };
    frmListExp* w = OpenList(xdb);
    ASSERT_NE(w, nullptr);
    Select(w, {1}, 1);
    Click(w->cmdOpenExp, Qt::LeftButton);
    Flush();
    Select(w, {0, 1}, 0);
    ui.messages.clear();
    ui.answers = {ui::Answer::Yes};
    Click(w->cmdRun, Qt::LeftButton);
    Flush();
    EXPECT_EQ(runs, c.runs);
    int notes = 0;
    for (const std::string& text : MessageTexts()) notes += text.find(note) != std::string::npos;
    EXPECT_EQ(notes, c.notes);
    if (c.runs.size() == 1) {
      EXPECT_EQ(MessageTexts().back(), "Output frequency (days) must be identified.");
    }
    // Each case starts from closed editors and the rows as they were.
    for (double id : ids)
      if (frmExp* editor = FindExpEditor(xdb, id)) Click(editor->cmdClose, Qt::LeftButton);
    Flush();
    for (int k = 0; k < 2; ++k)
      Exec(xdb, "UPDATE [Experiments] SET [Frop] = 1, [Title] = ? WHERE [ExpID] = ?",
           {"E" + std::to_string(k), ids[k]});
  }
  ExpHooks() = {};
}

// The program ended between the two runs of a batch (the windows take
// clicks then, the main window's close box among them): the editors close
// through their own close, which keeps the title typed into the second one
// (the user's own editor, open beside the list),
// yet stay in being until the program has gone, so the run working then ends
// on its own windows; the batch starts no further run.
TEST_F(ExpListTest, TheEndBetweenTheRunsOfABatchKeepsTheTypedTitle) {
  ExpListHooks() = {};
  InstallExperimentList();
  ExpHooks().showWindow = [this](QWidget* editor) { main->AddChild(editor)->show(); };
  const std::string xdb = TwoExperimentsWithTheirFiles("Exit.Xdb");
  const auto& ids = kTwoIds;

  std::vector<std::string> runs;
  ExpHooks().runExperiment = [&](const db::Recordset& exp, const std::string&, const std::string&,
                                 const std::string&, const std::string&, const std::string&,
                                 double) {
    runs.push_back(exp.GetValue("Title").ToText());
    if (runs.size() != 1) return;
    frmExp* other = FindExpEditor(xdb, ids[1]);
    ASSERT_NE(other, nullptr);
    KeyClick(other->Text1[TitleBox], Qt::Key_End);
    KeyClicks(other->Text1[TitleBox], " late");
    main->close();  // the main window's close box
    QApplication::processEvents();
  };
  frmListExp* w = OpenList(xdb);
  ASSERT_NE(w, nullptr);
  Select(w, {1}, 1);
  Click(w->cmdOpenExp, Qt::LeftButton);
  Flush();
  Select(w, {0, 1}, 0);
  ui.answers = {ui::Answer::Yes};
  Click(w->cmdRun, Qt::LeftButton);
  Flush();
  EXPECT_FALSE(main->isVisible());
  // The program ended during the first run: the second is not started.
  EXPECT_EQ(runs, std::vector<std::string>{"E0"});
  EXPECT_FALSE(crop::BatchIsActive());
  EXPECT_EQ(Text(xdb, "SELECT [Title] FROM [Experiments] WHERE [ExpID] = 20010101000001"),
            "E1 late");
  main.reset();
  Flush();
  ExpHooks() = {};
}

}  // namespace
}  // namespace kelvo::test
