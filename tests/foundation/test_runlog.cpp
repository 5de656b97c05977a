// The run log: reports, counters, the fatal flag, the status window's buttons
// and the run log file.
#include "foundation/RunLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/Globals.h"
#include "platform/ui/ScriptedUi.h"
#include "support/Files.h"
#include "support/TempDir.h"

using namespace kelvo;
namespace fs = std::filesystem;

namespace {

// The log window, its hooks and the run flags outlive a test, so each test begins with no window.
// The next StatusWindow() or report then creates one with empty lists and labels.
class RunLogTest : public ::testing::Test {
 protected:
  // The hooks are cleared before the window is closed: tests set hooks that
  // capture their locals by reference, and closing the window calls them.
  void SetUp() override {
    StatusHooks() = StatusWindowHooks{};
    CloseStatusWindow();
    // TearDown leaves these flags alone, so they are reset here. A true left by the fatal report
    // test would otherwise fail the check for false in the warning test.
    FatalErrorOccurred = false;
    CancelRequested = false;
    RunInProgress = false;
  }
  void TearDown() override {
    StatusHooks() = StatusWindowHooks{};
    CloseStatusWindow();
  }
  // The counters exist as label text. In a new window they are empty rather than "0", so an empty
  // string means that nothing has been counted.
  static const std::string& Warnings() { return StatusWindow().Label(StatusLabel::lblNumWarnings); }
  static const std::string& Errors() { return StatusWindow().Label(StatusLabel::lblNumErrors); }
};

using kelvo::test::Bytes;

}  // namespace

TEST_F(RunLogTest, WarningIsTrimmedAndCounted) {
  ReportError(false, "  x  ");
  EXPECT_EQ(StatusWindow().ListError(), std::vector<std::string>{"x"});
  EXPECT_EQ(Warnings(), "1");
  EXPECT_EQ(Errors(), "");
  EXPECT_FALSE(FatalErrorOccurred);
  EXPECT_FALSE(StatusWindow().Visible());  // a report creates the window hidden
}

TEST_F(RunLogTest, FatalReportWithSourceAddsThreeLinesCountsTwoAndSetsTheFlag) {
  // Line number 0 stands for no line, so the source line ends after the name, without a "LINE:"
  // part.
  ReportError(true, "y", "[SetupSoil]", 0);
  const std::vector<std::string> expected = {"* FATAL ERROR: y", "* FILENAME: [SetupSoil]",
                                             "Experiment ended with Fatal Error"};
  EXPECT_EQ(StatusWindow().ListError(), expected);
  // The message and its source line count one each. The closing line is added without being
  // counted, hence 2 for three lines.
  EXPECT_EQ(Errors(), "2");
  EXPECT_TRUE(FatalErrorOccurred);
  // List indexes start at 0, so 1 is the source line, the last one that was counted.
  EXPECT_EQ(StatusWindow().ListErrorIndex(), 1);  // the closing line is not selected
}

TEST_F(RunLogTest, SourceWithLineNumberAndCountersRestartingAtZero) {
  // Blanks around the source name are trimmed too, and a line number above 0 is appended to it.
  ReportError(false, "w", " Soil.Sdb ", 12);
  EXPECT_EQ(StatusWindow().ListError()[1], "* FILENAME: Soil.Sdb LINE: 12");
  EXPECT_EQ(Warnings(), "2");
  // A second run sets the counters to "0"; the lines stay.
  StatusWindow().SetLabel(StatusLabel::lblNumWarnings, "0");
  AddErrorLine(false, "next");
  AddErrorLine(true, "bad");
  // The next count comes from the label's text and not from the length of the list: "0" becomes
  // "1" although the list already holds two warning lines.
  EXPECT_EQ(Warnings(), "1");
  EXPECT_EQ(Errors(), "1");
  EXPECT_EQ(StatusWindow().ListError().size(), 4u);
  // A counter that is not a number counts as 0.
  StatusWindow().SetLabel(StatusLabel::lblNumErrors, "abc");
  AddErrorLine(true, "again");
  EXPECT_EQ(Errors(), "1");
}

TEST_F(RunLogTest, EventLinesAreAppendedAndSelected) {
  AddEventLine("first");
  AddEventLine("second");
  EXPECT_EQ(StatusWindow().ListEvents().size(), 2u);
  EXPECT_EQ(StatusWindow().ListEventsIndex(), 1);
}

TEST_F(RunLogTest, CancelRunSetsTheFlagsAndEnablesTheWindows) {
  int enabled = 0;
  // The hook captures a local by reference, so it must be cleared before the window is closed in
  // TearDown.
  StatusHooks().enableForms = [&] { ++enabled; };
  RunInProgress = true;
  StatusWindow().CancelRun();
  EXPECT_TRUE(CancelRequested);
  EXPECT_FALSE(RunInProgress);
  EXPECT_EQ(StatusWindow().Caption(), " Run cancelled.");
  EXPECT_TRUE(StatusWindow().GetButton(StatusButton::cmdClose).Enabled);
  EXPECT_TRUE(StatusWindow().GetButton(StatusButton::CmdCancelRun).Enabled);
  EXPECT_EQ(enabled, 1);
}

TEST_F(RunLogTest, ListenerHearsChangesAndCloseDiscardsTheLines) {
  int created = 0, closed = 0, changes = 0;
  // The hook receives the new window before the first line is added, so a listener set here also
  // hears the change made by the line that caused the window to be created.
  StatusHooks().created = [&](RunStatus& s) {
    ++created;
    s.SetListener([&](StatusChange) { ++changes; });
  };
  StatusHooks().closed = [&] { ++closed; };
  AddEventLine("a");
  EXPECT_EQ(created, 1);
  EXPECT_GT(changes, 0);
  CloseStatusWindow();
  EXPECT_EQ(closed, 1);
  // This has to come before the next check, whose StatusWindow() call creates a new window and so
  // raises the created count to 2.
  EXPECT_FALSE(StatusWindowExists());
  EXPECT_TRUE(StatusWindow().ListEvents().empty());
  EXPECT_EQ(created, 2);
}

TEST_F(RunLogTest, ViewResultsPassesTheHiddenLabels) {
  ui::ScriptedUi ui;
  std::string rdb, xdb, title;
  double id = 0;
  // The results file comes first and the experiment file second. The two labels hold different
  // paths, so swapped arguments would fail the test.
  StatusHooks().openResults = [&](const std::string& r, const std::string& x, double e,
                                   const std::string& t, bool& shown) {
    rdb = r, xdb = x, id = e, title = t;
    EXPECT_FALSE(shown);
    // The flag is passed by reference and arrives false; the hook sets it to report that the
    // results were shown.
    shown = true;
  };
  RunStatus& s = StatusWindow();
  s.SetLabel(StatusLabel::lblXdbFile, "/d/a.Xdb");
  s.SetLabel(StatusLabel::lblRdbFile, "/d/a.Rdb");
  s.SetLabel(StatusLabel::lblExpID, "20011231235959");
  s.SetLabel(StatusLabel::lblExpTitle, "Maize");
  s.ViewRunResults();
  EXPECT_EQ(rdb, "/d/a.Rdb");
  EXPECT_EQ(xdb, "/d/a.Xdb");
  // The label's text becomes a double. A 14-digit id is below 2^53 (about 9.0e15), so it is held
  // exactly and can be compared with ==.
  EXPECT_EQ(id, 20011231235959.0);
  EXPECT_EQ(title, "Maize");
}

TEST_F(RunLogTest, SavedLogHasTheWarningBlockOnlyWithWarnings) {
  ui::ScriptedUi ui;
  TempDir tmp;
  fs::path dir = tmp.path;
  fs::path file = dir / "log.Txt";

  AddEventLine("Run started");
  AddEventLine("Temp 25 °C");
  // Each queued path answers one save dialog. With the queue empty the dialog counts as cancelled,
  // which the later cancel case relies on.
  ui.saveFiles.push_back(file.string());
  StatusWindow().SaveRunLog();
  // The literal is split because C is a hex digit and would be read as part of the \xB0 escape.
  // The degree sign is written as its single Windows-1252 byte.
  EXPECT_EQ(Bytes(file), "Run started\r\nTemp 25 \xB0" "C\r\n");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "File saved.");
  EXPECT_EQ(ui.messages[0].icon, ui::Icon::Information);
  EXPECT_EQ(ui.fileDialogs[0].title, "Specify file name...");
  EXPECT_EQ(ui.fileDialogs[0].filter, "Text files (*.Txt)|*.Txt|All files (*.*)|*.*");
  // The question before a file is replaced is asked after the dialog.
  EXPECT_FALSE(ui.fileDialogs[0].overwritePrompt);
  EXPECT_FALSE(ui.busy);

  // The file that stands there now: kept on No (the default), replaced on Yes.
  ReportError(false, "dry soil");
  const std::string question =
      "The file '" + file.string() + "' already exists.  Do you want to replace it?";
  ui.messages.clear();
  ui.saveFiles.push_back(file.string());
  // No answer is queued, so the question gets its default, No, and the question is the only
  // message.
  StatusWindow().SaveRunLog();
  EXPECT_EQ(Bytes(file), "Run started\r\nTemp 25 \xB0" "C\r\n");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, question);
  EXPECT_EQ(ui.messages[0].defaultAnswer, ui::Answer::No);
  ui.messages.clear();
  ui.saveFiles.push_back(file.string());
  ui.answers.push_back(ui::Answer::Yes);
  StatusWindow().SaveRunLog();
  // With a warning present, two blank lines, the heading and another blank line separate the
  // events from the warnings.
  EXPECT_EQ(Bytes(file),
            "Run started\r\nTemp 25 \xB0" "C\r\n\r\n\r\nWarning/Error List\r\n\r\ndry soil\r\n");
  // The question and the confirmation make two. The list is not cleared again, so an unchanged 2
  // below proves that no message was added.
  EXPECT_EQ(ui.messages.size(), 2u);

  // Cancel writes nothing and says nothing.
  StatusWindow().SaveRunLog();
  EXPECT_EQ(ui.messages.size(), 2u);
  // A file that cannot be written: no message, nothing left behind.
  ui.saveFiles.push_back((dir / "missing" / "log.Txt").string());
  StatusWindow().SaveRunLog();
  EXPECT_EQ(ui.messages.size(), 2u);
  EXPECT_FALSE(ui.busy);
}

TEST_F(RunLogTest, PrintSendsTheLogLines) {
  ui::ScriptedUi ui;
  AddEventLine("e1");
  ReportError(false, "w1");
  StatusWindow().PrintRunLog();
  ASSERT_EQ(ui.printed.size(), 1u);
  // The printer gets the same layout as the saved file, one entry per line and without line ends.
  const std::vector<std::string> expected = {"e1", "", "", "Warning/Error List", "", "w1"};
  EXPECT_EQ(ui.printed[0], expected);
  ui.printResults.push_back(false);  // cancelled printer dialog
  StatusWindow().PrintRunLog();
  // The cancelled print is not recorded, so the count stays at 1, and the busy state must end on
  // this path as well.
  EXPECT_EQ(ui.printed.size(), 1u);
  EXPECT_FALSE(ui.busy);
}
