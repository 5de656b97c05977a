// The document viewer: topics, find with wrap-around, the help window and
// the model documentation.
#include "support/PersonInput.h"
#include "support/ScopedEnv.h"
#include "support/ShellFixture.h"

#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>

#include "foundation/Util.h"
#include "platform/qt/RichTextBox.h"
#include "ui/shell/frmDocView.h"


#include <gtest/gtest.h>

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

// Each text is trimmed of the spaces inside its brackets, so "[ Soils ]" gives a second "Soils"
// that is kept, and "[open" gives nothing because no bracket closes it. In "[] x] [a]" the search
// for the first end begins at index 2, passes over the bracket at 1 and stops at 4, which leaves
// "] x".
TEST(DocumentTopics, BracketedTextsSortedWithDuplicates) {
  EXPECT_EQ(DocumentTopics("[Soils] a [Crops] b [ Soils ] c [open"),
            (QStringList{"Crops", "Soils", "Soils"}));
  EXPECT_TRUE(DocumentTopics("no topics here").isEmpty());
  // The closing bracket is searched from two characters after the opening one.
  EXPECT_EQ(DocumentTopics("[] x] [a]"), (QStringList{"] x", "a"}));
}

TEST_F(ShellTest, ViewerListsTopicsAndFindsWithWrap) {
  Main();
  const std::string doc = dir / "doc.rtf";
  WriteFile(doc, "{\\rtf1\\ansi xx water [Soils]\\par water [Crops]\\par water\\par}");
  frmDocView* view = OpenDocumentViewer("Doc", doc);
  EXPECT_EQ(view->cboTopic->count(), 2);
  EXPECT_EQ(view->cboTopic->itemText(0), "Crops");
  EXPECT_TRUE(view->PicBot->isVisible());

  view->txtFind->setText("water");
  std::vector<int> found;
  // The document holds three occurrences, so the fourth click has to wrap and report the first
  // position again.
  for (int i = 0; i < 4; ++i) {
    view->cmdFind_Click();
    // The label holds the match's character position as text, and -1 after a failed search.
    found.push_back(view->lblStartPnt.toInt());
  }
  // Expected positions come from the text the viewer shows, since the RTF control words in the
  // file would shift every index.
  const QString text = view->RTBox1->Text();
  const int first = text.indexOf("water");
  const int second = text.indexOf("water", first + 1);
  const int third = text.indexOf("water", second + 1);
  EXPECT_EQ(found, (std::vector<int>{first, second, third, first}));
  EXPECT_EQ(view->RTBox1->SelText(), "water");
  EXPECT_TRUE(ui.messages.empty());

  // Not found: the message, and the position -1.
  view->txtFind->setText("maize");
  view->cmdFind_Click();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Text not found: 'maize'"});
  EXPECT_EQ(view->lblStartPnt, "-1");

  // A topic moves to its heading even when the search was past it.
  view->GoToTopic("Soils");
  // The selection includes the brackets, so the heading itself was matched and not a plain mention
  // of the word.
  EXPECT_EQ(view->RTBox1->SelText(), "[Soils]");

  // A document without topics hides the topic bar; typing changes nothing.
  WriteFile(doc, "plain text only");
  // The path is the same as before, so this also shows that setting the name again reads the
  // rewritten file.
  view->SetLblFileName(QString::fromStdString(doc));
  EXPECT_FALSE(view->PicBot->isVisible());
  view->RTBox1->MoveToStart();
  KeyClicks(view->RTBox1, "abc");
  EXPECT_EQ(view->RTBox1->Text(), "plain text only");
}

TEST_F(ShellTest, HelpTopicsOpenOneHelpWindow) {
  Main();
  ShowHelpTopic("Time Chart");  // no help document yet
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The Kelvo help file '" + prog +
                                                     "/KELVO.rtf' was not found."});
  EXPECT_EQ(main->FindChild("Help"), nullptr);
  // Dropping the expected message lets the check for no messages further down speak only for the
  // calls made after the help document exists.
  ui.messages.clear();
  // The contents line names the first topic without brackets ahead of its bracketed heading, so
  // the two places a search could land on have different positions.
  WriteFile(prog + "/KELVO.rtf",
            "{\\rtf1\\ansi Contents: Setup Form: General Information\\par "
            "[Setup Form: General Information]\\par The setup window.\\par "
            "[Opening a Kelvo File]\\par Files.\\par}");
  ShowHelpTopic("Setup Form: General Information");
  // The capitals differ from the document's "Kelvo" on purpose: the topic is still found, and the
  // selection checked below has the document's spelling.
  ShowHelpTopic("Opening a KELVO File");
  int helpWindows = 0;
  for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
    if (sub->windowTitle() == "Help") ++helpWindows;
  EXPECT_EQ(helpWindows, 1);
  // This pointer serves the rest of the test, which relies on later calls reusing the one help
  // window.
  auto* view = qobject_cast<frmDocView*>(main->FindChild("Help")->widget());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->RTBox1->SelText(), "Opening a Kelvo File");
  // The first topic: its first occurrence from the start of the document.
  ShowHelpTopic("Setup Form: General Information");
  // "Contents: " takes 10 characters, so the match is at 10, in the contents line and not at the
  // heading. The previous topic lay further down, so the search cannot have simply continued from
  // there.
  EXPECT_EQ(view->lblStartPnt.toInt(), view->RTBox1->Text().indexOf("Setup Form"));
  // A window without a topic of its own opens the help without a search.
  ShowHelpTopic("");
  EXPECT_EQ(view->lblStartPnt.toInt(), view->RTBox1->Text().indexOf("Setup Form"));
  EXPECT_TRUE(ui.messages.empty());

  // Minimised, it comes back.
  main->FindChild("Help")->showMinimized();
  ShowHelpTopic("Opening a Kelvo File");
  EXPECT_FALSE(main->FindChild("Help")->isMinimized());
  EXPECT_FALSE(ui.busy);
}

TEST_F(ShellTest, ModelDocumentationOnceOrItsMessage) {
  Main();
  main->ShowModelDocumentation();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The Kelvo documentation file '" + prog +
                                                     "/ModelDoc.Rtf' was not found."});
  // The document is put in place only now, because the first call needs it to be absent.
  fs::copy_file(std::string(KELVO_PROGRAM_DIR) + "/ModelDoc.Rtf", prog + "/ModelDoc.Rtf");
  main->ShowModelDocumentation();
  main->ShowModelDocumentation();
  int viewers = 0;
  for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
    if (sub->windowTitle() == "Kelvo Model Documentation") ++viewers;
  EXPECT_EQ(viewers, 1);
}

// A report that no editor can show opens in the document viewer of the main
// window, captioned with its file name; the next report reloads that viewer.
TEST_F(ShellTest, AReportWithoutAnEditorOpensInTheDocumentViewer) {
  Main();
  // A named local lasts until the test ends, so both reports are opened under it.
  NoTextEditor noEditor(dir.path);
  WriteFile(prog + "/Report.Txt", "Experiment: Maize\r\nEnd of report.\r\n");
  std::int32_t task = 0;
  OpenInNotepad(prog, "Report.Txt", 1, task);
  // The streamed text is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
  QMdiSubWindow* sub = main->FindChild("Report.Txt");
  ASSERT_NE(sub, nullptr);
  auto* viewer = qobject_cast<frmDocView*>(sub->widget());
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->RTBox1->Text().startsWith("Experiment: Maize"));
  WriteFile(prog + "/Report.Txt", "Experiment: Wheat\r\n");
  OpenInNotepad(prog, "Report.Txt", 1, task);
  // Comparing the frame's pointer tells a reloaded viewer from a new window with the same caption.
  EXPECT_EQ(main->FindChild("Report.Txt"), sub);
  EXPECT_TRUE(viewer->RTBox1->Text().startsWith("Experiment: Wheat"));
}

// The shipped documents open at their start; a help topic opens with its
// heading at the top of the window.
TEST_F(ShellTest, DocumentsOpenAtTheTopOrAtTheirTopic) {
  Main();
  fs::copy_file(std::string(KELVO_PROGRAM_DIR) + "/KELVO.rtf", prog + "/KELVO.rtf");
  fs::copy_file(std::string(KELVO_PROGRAM_DIR) + "/ModelDoc.Rtf", prog + "/ModelDoc.Rtf");
  ChooseMenuEntry(main->mnuHelpModelDoc);
  ChooseMenuEntry(main->mnuHelpKELVO);
  // Pending events are handled first, so that the scroll bars are read after the windows have been
  // laid out.
  QApplication::processEvents();
  for (const char* caption : {"Kelvo Model Documentation", "Help"}) {
    SCOPED_TRACE(caption);
    QMdiSubWindow* sub = main->FindChild(caption);
    ASSERT_NE(sub, nullptr);
    auto* view = qobject_cast<frmDocView*>(sub->widget());
    EXPECT_EQ(view->RTBox1->textCursor().position(), 0);
    EXPECT_EQ(view->RTBox1->verticalScrollBar()->value(), 0);
    // Without something to scroll, the value 0 checked above would hold wherever the document had
    // opened.
    EXPECT_GT(view->RTBox1->verticalScrollBar()->maximum(), 0) << "a document longer than its window";
  }
  // The help window from the menu is closed first, so the topic is not shown by merely moving a
  // window that is already open.
  main->FindChild("Help")->close();
  Flush();
  ShowHelpTopic("Soils Data Form: General Information");
  QApplication::processEvents();
  auto* help = qobject_cast<frmDocView*>(main->FindChild("Help")->widget());
  EXPECT_EQ(help->RTBox1->SelText(), "Soils Data Form: General Information");
  // A value above 0 proves the view scrolled; a heading near the document's start could otherwise
  // pass the next check unscrolled.
  EXPECT_GT(help->RTBox1->verticalScrollBar()->value(), 0);
  // cursorRect is measured from the top of the visible area, not of the document. With a font
  // height of 16, for example, the cursor's top must be below 32.
  EXPECT_LT(help->RTBox1->cursorRect().top(), help->RTBox1->fontMetrics().height() * 2)
      << "the topic's heading is on the window's first line";
}

TEST_F(ShellTest, ShippedHelpHoldsEveryTopicTheWindowsAskFor) {
  Main();
  fs::copy_file(std::string(KELVO_PROGRAM_DIR) + "/KELVO.rtf", prog + "/KELVO.rtf");
  for (const char* topic :
       {"Experiment Form: Base Information", "Experiment Form: Initial Conditions",
        "Experiment Form: Rotation Components", "Experiment List",
        "Crop Data Form: General Information", "Soils Data Form: General Information",
        "Weather Data Form: General Information", "Opening a Kelvo File", "Time Chart",
        "Setup Form: General Information", "Statistics Form", "Other Topics: Measured Data",
        "Other Topics: Packaging An Experiment", "Other Topics: Building a Soil",
        "Select Files", "Results Form: General Information"}) {
    SCOPED_TRACE(topic);
    ShowHelpTopic(topic);
    auto* view = qobject_cast<frmDocView*>(main->FindChild("Help")->widget());
    ASSERT_NE(view, nullptr);
    // MatchFixedString compares the whole entry without regard to case, and findText returns -1
    // when no entry matches, so a topic that is only part of a longer heading fails here.
    EXPECT_TRUE(view->cboTopic->findText(topic, Qt::MatchFixedString) >= 0);
  }
  // Checked once after the loop, this covers the calls for all the topics together.
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace kelvo::test
