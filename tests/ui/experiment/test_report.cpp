// "Report...": Report.Txt of the open experiment in the shared layout, opened
// in the text editor; an experiment without components; a folder the report
// cannot be written to.
#include "ExpFixture.h"
#include "support/GridDriver.h"
#include "support/PersonInput.h"
#include "support/ScopedEnv.h"

#include "foundation/Util.h"

#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace kelvo::test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class ExpReportTest : public ExpEditorTest {
 protected:
  std::string opened = dir / "opened.txt";
  std::string report = prog + "/Report.Txt";

  void SetUp() override {
    ExpEditorTest::SetUp();
    // The text editor: a script that notes the file it was started on.
    const std::string editor = dir / "editor.sh";
    std::ofstream(editor) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened << ".part'\nmv '"
                          << opened << ".part' '" << opened << "'\n";
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    std::ofstream(prog + "/notepad.ini") << "\"" << editor << "\"\r\n";
  }
  // The file the editor was started on (waits for the script to note it).
  std::string EditorFile() {
    for (int i = 0; i < 200 && !std::filesystem::exists(opened); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return Bytes(opened);
  }
  void ClickReport() {
    ui.messages.clear();
    Click(w->findChild<QPushButton*>("cmdReport"), Qt::LeftButton);
  }
};

TEST_F(ExpReportTest, TwoComponentsMatchTheGoldenFileLineByLine) {
  Exec(xdb, "UPDATE [Experiments] SET [Person] = '', [SYear] = 1992");
  Exec(xdb, "UPDATE [Mgt_Planting] SET [PPop] = 7.2, [SDepth] = 0.5, [Year] = 1992, [DOY] = 110");
  ASSERT_TRUE(Open());
  w->Dc_Comp->MoveLast();
  w->SSTab1->setCurrentIndex(NotesPage);
  // A second click while the report is written reaches nothing: one
  // report, nothing said.
  bool again = false;
  ui.onDoEvents = [&] {
    if (again) return;
    again = true;
    Click(w->findChild<QPushButton*>("cmdReport"), Qt::LeftButton);
  };
  ClickReport();
  ui.onDoEvents = nullptr;
  EXPECT_TRUE(again);
  EXPECT_TRUE(ui.messages.empty());
  const std::string text = Bytes(report);
  ASSERT_FALSE(text.empty());
  // KELVO_REPORT_OUT names a file that receives the report (to review a new golden file).
  if (const char* out = std::getenv("KELVO_REPORT_OUT")) std::ofstream(out, std::ios::binary) << text;
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);  // CR LF line ends
  const std::vector<std::string> got = Lines(text);
  const std::vector<std::string> want =
      Lines(Bytes(std::string(KELVO_TEST_SOURCE_DIR) + "/golden/ExpReport_two_components.txt"));
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
  EXPECT_EQ(EditorFile(), report);
  // The editor shows the page and the component it showed before (the
  // report passed through the pages).
  EXPECT_EQ(w->SSTab1->currentIndex(), NotesPage);
  EXPECT_EQ(w->Frame_Rc->title(), "Rotation Components: 2 of 2");
}

// After the report, which passes through the pages, the user finds the page
// and the data help as they were: the help of a box of the base page, and of
// a cell of the component grid on the rotation page.
TEST_F(ExpReportTest, TheReportLeavesThePageAndItsHelpAsTheyWere) {
  ASSERT_TRUE(Open());
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  if (!w->PicHelp->PaneShown()) Click(w->cmdDataHelp, Qt::LeftButton);
  ASSERT_TRUE(w->PicHelp->PaneShown());
  for (const int page : {int(BasePage), int(RotationPage)}) {
    SCOPED_TRACE(page == BasePage ? "a box of the base page" : "a cell of the component grid");
    w->SSTab1->setCurrentIndex(page);
    QApplication::processEvents();
    if (page == BasePage) Click(w->Text1[PersonBox], Qt::LeftButton);
    else ClickCell(w->Dg_Comp, 0, "Title");
    QApplication::processEvents();
    const QString table = w->PicHelp->lblTable->text(), name = w->PicHelp->lblField->text();
    ASSERT_FALSE(name.isEmpty()) << "the help shows no field";
    ClickReport();
    QApplication::processEvents();
    EXPECT_EQ(w->SSTab1->currentIndex(), page);
    EXPECT_EQ(w->PicHelp->lblTable->text().toStdString() + "." + w->PicHelp->lblField->text().toStdString(),
              table.toStdString() + "." + name.toStdString());
  }
}

TEST_F(ExpReportTest, WithoutComponentsOrInitialConditionsTheReportIsShort) {
  Exec(xdb, "DELETE FROM [Rotation_Components]");
  Exec(xdb, "DELETE FROM [Mgt_InitialCond]");
  Exec(xdb, "DELETE FROM [Mgt_InitialCond_Lay]");
  // A longer earlier report is replaced whole.
  std::ofstream(report) << std::string(5000, 'x');
  ASSERT_TRUE(Open());
  ClickReport();
  const std::vector<std::string> lines = Lines(Bytes(report));
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "Experiment: Maize");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "Table: Experiments");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "    dbnum: 1");
  EXPECT_EQ(lines[5], "    ExpID: 20010101120000");
  const size_t n = lines.size();
  EXPECT_EQ(lines[n - 5], "    weatherfp:  NULL");
  EXPECT_EQ(lines[n - 4], "");
  EXPECT_EQ(lines[n - 3], "No rotation components are defined for this experiment.");
  EXPECT_EQ(lines[n - 2], "");
  EXPECT_EQ(lines[n - 1], "End of report.");
  for (size_t i = 6; i < n - 4; ++i) EXPECT_EQ(lines[i].rfind("    ", 0), 0u) << lines[i];
  EXPECT_EQ(EditorFile(), report);
}

TEST_F(ExpReportTest, AReportThatCannotBeWrittenSaysSoAndKeepsTheOldOne) {
  ASSERT_TRUE(Open());
  std::filesystem::create_directory(report);  // Report.Txt cannot be replaced by a file
  ClickReport();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text.rfind("The report could not be written to '" + report + "'", 0), 0u)
      << ui.messages[0].text;
  EXPECT_TRUE(std::filesystem::is_directory(report));
  EXPECT_FALSE(std::filesystem::exists(opened));
  EXPECT_EQ(w->Frame_Rc->title(), "Rotation Components: 1 of 2");
  // The editor stays usable: the next report is written.
  std::filesystem::remove(report);
  ClickReport();
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(Lines(Bytes(report)).back(), "End of report.");
  EXPECT_EQ(EditorFile(), report);
}

// Without notepad.ini or a desktop opener the report opens in the program's
// own document viewer, with no message, whatever $VISUAL and $EDITOR name
// (a terminal editor started without a terminal shows nothing and hangs);
// when the viewer too is missing, the message names the report and
// notepad.ini.
TEST_F(ExpReportTest, WithoutAnEditorTheReportOpensInTheDocumentViewer) {
  std::filesystem::remove(prog + "/notepad.ini");
  NoTextEditor noEditor(dir.path);
  noEditor.Set("VISUAL", dir / "editor.sh");
  noEditor.Set("EDITOR", dir / "editor.sh");
  // The program's document viewer (the main window installs it; its window
  // is tested with the main window).
  std::vector<std::string> viewed;
  SetDocumentViewerHandler([&](const std::string& p) {
    viewed.push_back(p);
    return true;
  });
  ASSERT_TRUE(Open());
  ClickReport();
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
  EXPECT_EQ(viewed, std::vector<std::string>{report});
  EXPECT_EQ(Lines(Bytes(report)).back(), "End of report.");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(opened));

  SetDocumentViewerHandler(nullptr);
  ClickReport();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, NoEditorMessage(report));
  EXPECT_NE(ui.messages[0].text.find("notepad.ini"), std::string::npos);
}

}  // namespace
}  // namespace kelvo::test
