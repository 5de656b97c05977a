// The experiment list connected to the real experiment editor: Open makes
// one editor per experiment of the file, and X keeps the list while an
// editor of its file is open.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kelvo::test
