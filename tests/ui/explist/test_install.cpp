// The experiment list connected to the real experiment editor: Open makes
// one editor per experiment of the file, X keeps the list while an editor of
// its file is open, and a run of several experiments leaves the unsaved
// edits of another open editor to that editor.
#include <gtest/gtest.h>

#include <QTest>

#include "ExpListFixture.h"

#include "ui/experiment/frmExp.h"
#include "ui/wiring/InstallWindows.h"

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
  QTest::mouseClick(w->cmdOpenExp, Qt::LeftButton);
  QPointer<frmExp> editor = FindExpEditor(xdb, 20010101000000.0);
  ASSERT_TRUE(editor);
  QLineEdit* title = editor->Text1[0];
  QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(title, "E0 irrigated");

  Select(w, {1, 2}, 1);
  ui.answers = {ui::Answer::Yes};
  QTest::mouseClick(w->cmdRun, Qt::LeftButton);
  EXPECT_EQ(runs, (std::vector<std::string>{"E1", "E2"}));
  EXPECT_EQ(title->text(), "E0 irrigated");

  QTest::mouseClick(editor->cmdClose, Qt::LeftButton);
  Flush();
  EXPECT_FALSE(editor);
  EXPECT_EQ(Text(xdb, "SELECT [Title] FROM [Experiments] WHERE [ExpID] = 20010101000000"),
            "E0 irrigated");
  ExpHooks() = {};
}

}  // namespace
}  // namespace kelvo::test
