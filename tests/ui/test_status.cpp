// The run status window: its states, counters and lists, cancel, the
// enabling of the other windows, save and print of the log, and closing.
#include "support/PersonInput.h"
#include "support/ShellFixture.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <functional>

#include "foundation/TextFile.h"
#include "ui/status/FrmStatus.h"

#include <gtest/gtest.h>

namespace kelvo::test {
namespace {

// The preparation and release every operation's window goes through, as a
// run of several experiments makes them: each run keeps the lines of the
// runs before it and counts its own warnings and errors.
void PrepareRun(RunStatus& s) {
  RunInProgress = true;
  s.StartLog(/*keepLines=*/true);
  s.BeginOperation("Cancel Run");
}

void FinishRun(RunStatus& s, const std::string& caption) {
  s.SetCaption(caption);
  s.EndOperation({StatusButton::cmdViewResults, StatusButton::cmdPrint, StatusButton::cmdSaveAs,
                  StatusButton::cmdClose});
}

std::vector<int> SelectedRows(const QAbstractItemView* list) {
  std::vector<int> rows;
  for (int i = 0; i < list->model()->rowCount(); ++i)
    if (list->selectionModel()->isRowSelected(i)) rows.push_back(i);
  return rows;
}

int LineCount(const QAbstractItemView* list) { return list->model()->rowCount(); }

QString LineText(const QAbstractItemView* list, int row) {
  return list->model()->index(row, 0).data().toString();
}

// Clicks a line of a list where it shows, scrolled to first.
void ClickLine(QAbstractItemView* list, int row, Qt::KeyboardModifiers mods = {}) {
  const QModelIndex line = list->model()->index(row, 0);
  list->scrollTo(line);
  Click(list->viewport(), Qt::LeftButton, mods, list->visualRect(line).center());
}

class StatusTest : public ShellTest {
 protected:
  QMdiSubWindow* other = nullptr;
  void SetUp() override {
    ShellTest::SetUp();
    InstallStatusWindow({});  // as the start-up wiring installs it
    Main();
    other = main->AddChild(new QLabel("an editor"));
    other->show();
  }
};

TEST_F(StatusTest, RunShowsProgressReportsAndDisablesTheOtherWindows) {
  RunStatus& s = StatusWindow();
  FrmStatus* form = StatusForm();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->parentWidget()->isVisible());  // created hidden
  PrepareRun(s);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Run Status");
  EXPECT_EQ(form->CmdCancelRun->text(), "Cancel Run");
  EXPECT_TRUE(form->CmdCancelRun->isEnabled());
  EXPECT_FALSE(form->cmdClose->isEnabled());
  EXPECT_FALSE(form->cmdViewResults->isEnabled());
  EXPECT_FALSE(other->isEnabled());
  EXPECT_TRUE(form->parentWidget()->isEnabled());
  EXPECT_TRUE(main->isEnabled());

  s.SetProgressValue(40);
  s.SetLabel(StatusLabel::lblPct, "40%");
  AddEventLine("01-JAN-2001:   Planted ");
  ReportError(false, "  dry soil  ");
  ReportError(true, "no weather", "[SetupSoil]");
  EXPECT_EQ(form->StatusBar->value(), 40);
  EXPECT_EQ(form->lblPct->text(), "40%");
  ASSERT_EQ(LineCount(form->ListEvents), 1);
  EXPECT_EQ(form->ListEvents->currentIndex().row(), 0);
  ASSERT_EQ(LineCount(form->ListError), 4);
  EXPECT_EQ(LineText(form->ListError, 0), "dry soil");
  EXPECT_EQ(LineText(form->ListError, 1), "* FATAL ERROR: no weather");
  EXPECT_EQ(LineText(form->ListError, 2), "* FILENAME: [SetupSoil]");
  EXPECT_EQ(LineText(form->ListError, 3), "Experiment ended with Fatal Error");
  EXPECT_EQ(form->ListError->currentIndex().row(), 2);
  EXPECT_EQ(s.Label(StatusLabel::lblNumWarnings), "1");
  EXPECT_EQ(s.Label(StatusLabel::lblNumErrors), "2");
  EXPECT_EQ(form->ListError->palette().color(QPalette::Text), QColor(192, 0, 0));

  FinishRun(s, " Run terminated with fatal error.");
  Flush();  // the operation has ended: its buttons that start something come on
  EXPECT_EQ(form->windowTitle(), " Run terminated with fatal error.");
  EXPECT_TRUE(other->isEnabled());
  EXPECT_FALSE(form->CmdCancelRun->isEnabled());
  EXPECT_TRUE(form->cmdViewResults->isEnabled());
  EXPECT_TRUE(form->cmdSaveAs->isEnabled());
  EXPECT_TRUE(form->cmdPrint->isEnabled());
  EXPECT_TRUE(form->cmdClose->isEnabled());

  // Save and print the log.
  ui.saveFiles.push_back(dir / "log.txt");
  Click(form->cmdSaveAs);
  std::vector<std::string> lines = ReadTextLines(dir / "log.txt");
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "01-JAN-2001:   Planted ");
  EXPECT_EQ(lines[3], "Warning/Error List");
  EXPECT_EQ(MessageTexts().back(), "File saved.");
  Click(form->cmdPrint);
  ASSERT_EQ(ui.printed.size(), 1u);
  EXPECT_EQ(ui.printed[0], lines);

  // "View results..." without a results window says so.
  ui.messages.clear();
  Click(form->cmdViewResults);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"There is no results window in this version of Kelvo."});
  EXPECT_FALSE(ui.busy);

  // "X" closes it; the next report makes a fresh, hidden window.
  Click(form->cmdClose);
  Flush();
  EXPECT_EQ(StatusForm(), nullptr);
  EXPECT_FALSE(StatusWindowExists());
  AddEventLine("again");
  ASSERT_NE(StatusForm(), nullptr);
  EXPECT_EQ(LineCount(StatusForm()->ListEvents), 1);
}

TEST_F(StatusTest, CancelEnablesTheOtherWindowsAtOnce) {
  RunStatus& s = StatusWindow();
  PrepareRun(s);
  FrmStatus* form = StatusForm();
  EXPECT_FALSE(other->isEnabled());
  // The window's own close box does nothing while the run works.
  form->parentWidget()->close();
  Flush();
  ASSERT_EQ(StatusForm(), form);

  Click(form->CmdCancelRun);
  EXPECT_TRUE(CancelRequested);
  EXPECT_FALSE(RunInProgress);
  EXPECT_EQ(form->windowTitle(), " Run cancelled.");
  EXPECT_TRUE(other->isEnabled());
  EXPECT_TRUE(form->cmdClose->isEnabled());
  FinishRun(s, " Run cancelled before completion.");
  EXPECT_EQ(form->windowTitle(), " Run cancelled before completion.");

  // A second run appends to the lists while the window stays open.
  AddEventLine("first");
  PrepareRun(s);
  AddEventLine("second");
  EXPECT_EQ(LineCount(form->ListEvents), 2);
  EXPECT_EQ(s.Label(StatusLabel::lblNumWarnings), "0");
}

// While a run adds lines, the user reads the log: the lists follow their
// newest line only while the user is at their end and has selected nothing;
// scrolled back or with lines selected, the place and the selection stay as
// lines come, and Ctrl+C copies the selected lines. All of it while the run
// lets events run, as the user meets it.
TEST_F(StatusTest, TheLogFollowsItsEndOnlyWhileTheUserIsThere) {
  RunStatus& s = StatusWindow();
  PrepareRun(s);
  FrmStatus* form = StatusForm();
  for (int i = 0; i < 300; ++i) {
    AddEventLine("event " + std::to_string(i));
    ReportError(false, "warning " + std::to_string(i));
  }
  Flush();
  struct Case {
    const char* name;
    QListView* FrmStatus::*list;
    // What the user does while the run lets events run.
    std::function<void(QListView*)> reads;
    bool follows;             // the list goes on following its newest line
    std::vector<int> chosen;  // the rows the user selected (when it does not follow)
  };
  const Case cases[] = {
      {"nothing", &FrmStatus::ListEvents, [](QListView*) {}, true, {}},
      {"the wheel back", &FrmStatus::ListEvents,
       [](QListView* l) { TurnWheel(l->viewport(), 5); }, false, {}},
      {"the wheel back and down to the end again", &FrmStatus::ListError,
       [](QListView* l) {
         TurnWheel(l->viewport(), 5);
         TurnWheel(l->viewport(), -500);
       },
       true, {}},
      {"a line clicked", &FrmStatus::ListEvents, [&](QListView* l) { ClickLine(l, 268); }, false,
       {268}},
      {"warnings selected", &FrmStatus::ListError,
       [&](QListView* l) {
         ClickLine(l, 40);
         ClickLine(l, 42, Qt::ShiftModifier);
       },
       false, {40, 41, 42}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QListView* list = form->*c.list;
    ASSERT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
    ui.onDoEvents = [&] { c.reads(list); };
    ui::DoEvents();
    ui.onDoEvents = nullptr;
    const int place = list->verticalScrollBar()->value();
    const std::vector<int> before = SelectedRows(list);
    AddEventLine("a new event");
    ReportError(false, "a new warning");
    ui::DoEvents();
    Flush();
    const int last = LineCount(list) - 1;
    if (c.follows) {
      EXPECT_EQ(SelectedRows(list), std::vector<int>{last});
      EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
    } else {
      EXPECT_EQ(list->verticalScrollBar()->value(), place);
      EXPECT_LT(place, list->verticalScrollBar()->maximum());
      EXPECT_EQ(SelectedRows(list), before);
      if (!c.chosen.empty()) { EXPECT_EQ(SelectedRows(list), c.chosen); }
    }
    if (!c.chosen.empty()) {
      // Ctrl+C while the run goes on copies the selected lines.
      QGuiApplication::clipboard()->clear();
      ui.onDoEvents = [&] { KeyClick(list, Qt::Key_C, Qt::ControlModifier); };
      ui::DoEvents();
      ui.onDoEvents = nullptr;
      QStringList lines;
      for (int row : c.chosen) lines << LineText(list, row);
      EXPECT_EQ(QGuiApplication::clipboard()->text(), lines.join('\n'));
    }
    // The user goes back to following: the selection taken away, the list
    // at its end.
    list->clearSelection();
    list->scrollToBottom();
    AddEventLine("after");
    ReportError(false, "after");
    Flush();
  }
}

// Ctrl+C copies what the user selected last, in the list the user selected
// it in, wherever the keyboard is in the window: an events line clicked,
// then four warnings selected, copies the warnings; the other way round,
// the events line. The same while the run lets events run and at rest.
TEST_F(StatusTest, CopyTakesTheLinesTheUserSelectedLast) {
  RunStatus& s = StatusWindow();
  PrepareRun(s);
  FrmStatus* form = StatusForm();
  ASSERT_NE(form, nullptr);
  QMdiSubWindow* editor = main->AddChild(new QLineEdit);
  editor->show();
  for (int i = 0; i < 60; ++i) {
    AddEventLine("event " + std::to_string(i));
    ReportError(false, "warning " + std::to_string(i));
  }
  Flush();
  // The user's steps, then Ctrl+C typed where the keyboard is. During the
  // run, the run moves the keyboard meanwhile: another window comes forward
  // and the status window back between the user's first click and the next
  // (a batch opens the editor of its next experiment), and the next run
  // offers its stop button with the keyboard before the user copies.
  const auto copy = [&](bool warningsLast, bool duringTheRun) {
    const auto meanwhile = [&] {
      if (!duringTheRun) return;
      main->mdiArea()->setActiveSubWindow(editor);
      editor->widget()->setFocus();
      RunProgramEvents();
      s.Show();
      RunProgramEvents();
    };
    if (warningsLast) {
      ClickLine(form->ListEvents, 12);
      meanwhile();
      ClickLine(form->ListError, 20);
      ClickLine(form->ListError, 23, Qt::ShiftModifier);
    } else {
      ClickLine(form->ListError, 20);
      ClickLine(form->ListError, 23, Qt::ShiftModifier);
      meanwhile();
      ClickLine(form->ListEvents, 12);
    }
    if (duringTheRun) {
      s.SetFocus(StatusButton::CmdCancelRun);
      RunProgramEvents();
    }
    QGuiApplication::clipboard()->clear();
    QWidget* keys = QApplication::focusWidget();
    KeyClick(keys && form->isAncestorOf(keys) ? keys : form, Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text().toStdString();
  };
  const std::string warnings = "warning 20\nwarning 21\nwarning 22\nwarning 23";
  for (const bool duringTheRun : {true, false}) {
    for (const bool warningsLast : {true, false}) {
      SCOPED_TRACE(std::string(duringTheRun ? "during the run" : "at rest") +
                   (warningsLast ? ", warnings selected last" : ", an event clicked last"));
      std::string copied;
      if (duringTheRun) {
        ui.onDoEvents = [&] {
          copied = copy(warningsLast, true);
          AddEventLine("a new event");
          ReportError(false, "a new warning");
        };
        ui::DoEvents();
        ui.onDoEvents = nullptr;
      } else {
        copied = copy(warningsLast, false);
      }
      EXPECT_EQ(copied, warningsLast ? warnings : std::string("event 12"));
      form->ListEvents->clearSelection();
      form->ListError->clearSelection();
    }
    if (duringTheRun) FinishRun(s, " Run completed.");
    Flush();
  }
}

// A run lets events run each day and adds a few lines on most days. A long
// log is not laid out again each time events run (which made a run with a
// long log spend its time laying out the log): the lines added come into
// view in blocks, laid out at most once every tenth of a second, which the
// scroll range shows as it grows; at the end every line is laid out, the
// last one in view.
TEST_F(StatusTest, ALongLogIsLaidOutInBlocks) {
  RunStatus& s = StatusWindow();
  PrepareRun(s);
  FrmStatus* form = StatusForm();
  ASSERT_NE(form, nullptr);
  for (int i = 0; i < 2000; ++i) AddEventLine("earlier event " + std::to_string(i));
  Flush();
  int layouts = 0;
  QObject::connect(form->ListEvents->verticalScrollBar(), &QScrollBar::rangeChanged,
                   [&layouts] { ++layouts; });
  ui.onDoEvents = [] { QCoreApplication::processEvents(); };
  constexpr int kDays = 1000;
  QElapsedTimer clock;
  clock.start();
  for (int day = 0; day < kDays; ++day) {
    for (int k = 0; k < 5; ++k)
      AddEventLine("day " + std::to_string(day) + ": event " + std::to_string(k));
    ui::DoEvents();
  }
  const qint64 tenths = clock.elapsed() / 100;
  ui.onDoEvents = nullptr;
  EXPECT_LE(layouts, tenths + 3) << "laid out " << layouts << " times while events ran " << kDays
                                 << " times in " << tenths << " tenths of a second";
  FinishRun(s, " Run completed.");
  Flush();
  QListView* list = form->ListEvents;
  ASSERT_EQ(LineCount(list), 2000 + 5 * kDays);
  EXPECT_EQ(list->currentIndex().row(), LineCount(list) - 1);
  const QModelIndex newest = list->model()->index(LineCount(list) - 1, 0);
  QTRY_VERIFY(list->viewport()->rect().intersects(list->visualRect(newest)));
  CloseStatusWindow();
  Flush();
}

// A new log (a run after the one before) shows its own lines at their own
// size: a short line where the log before had a long, wrapped one takes one
// line, and a long line where it had a short one is wrapped whole.
TEST_F(StatusTest, ANewLogIsLaidOutAfresh) {
  RunStatus& s = StatusWindow();
  s.Show();
  FrmStatus* form = StatusForm();
  ASSERT_NE(form, nullptr);
  form->parentWidget()->resize(600, 500);
  QListView* list = form->ListEvents;
  const QFontMetrics fm(list->font());
  std::string wrapped;
  while (fm.horizontalAdvance(QString::fromStdString(wrapped)) < 3 * list->viewport()->width())
    wrapped += "word ";
  const auto heights = [&] {
    Flush();
    std::vector<int> h;
    for (int row = 0; row < LineCount(list); ++row)
      h.push_back(list->visualRect(list->model()->index(row, 0)).height());
    return h;
  };
  for (const bool longFirst : {true, false}) {
    SCOPED_TRACE(longFirst ? "long lines, then short" : "short lines, then long");
    s.StartLog();
    for (int i = 0; i < 5; ++i) AddEventLine(longFirst ? wrapped : "short");
    const std::vector<int> before = heights();
    s.StartLog();
    for (int i = 0; i < 5; ++i) AddEventLine(longFirst ? "short" : wrapped);
    const std::vector<int> after = heights();
    ASSERT_EQ(after.size(), 5u);
    for (std::size_t row = 0; row < 5; ++row) {
      if (longFirst) {
        EXPECT_LT(after[row], 2 * fm.lineSpacing()) << "row " << row;
      } else {
        EXPECT_GE(after[row], 3 * fm.lineSpacing()) << "row " << row;
        EXPECT_GT(after[row], before[row]) << "row " << row;
      }
    }
  }
}

TEST_F(StatusTest, ResizingKeepsTheListsInside) {
  StatusWindow().Show();
  FrmStatus* form = StatusForm();
  QWidget* frame = form->parentWidget();
  int warningsHeight = 0;
  for (const QSize size : {QSize(600, 500), QSize(800, 640), QSize(800, 900)}) {
    frame->resize(size);
    QApplication::processEvents();
    // Both lists fill the width and share the height: a taller window shows
    // more warnings (at least the three lines of the smallest window).
    EXPECT_EQ(form->ListError->width(), form->ListEvents->width());
    EXPECT_GT(form->ListEvents->width(), form->width() - 30);
    EXPECT_LE(form->ListEvents->geometry().right(), form->width());
    EXPECT_LE(form->ListEvents->geometry().bottom(), form->PicBot->y());
    EXPECT_LE(form->PicBot->geometry().bottom(), form->height());
    EXPECT_GE(form->ListError->height(), 900 / 15);
    EXPECT_GT(form->ListEvents->height(), form->ListError->height());
    EXPECT_GT(form->ListError->height(), warningsHeight) << size.height();
    warningsHeight = form->ListError->height();
  }
  // At 900 pixels the warnings list holds well over three lines.
  EXPECT_GT(warningsHeight, 6 * form->ListError->fontMetrics().height());
}

// A run started from a maximised child window: opening the status window,
// its updates (after a cancel the user went back to the window; the run's end
// puts the focus on "View results...") and "X" leave that window maximised
// and active, and what the user types next goes into the box that had the
// focus.
TEST_F(StatusTest, TheWindowThatStartedItKeepsItsStateAndFocus) {
  auto* box = new QLineEdit();
  QMdiSubWindow* starter = main->AddChild(box);
  starter->show();
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  starter->showMaximized();
  box->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), box);

  RunStatus& s = StatusWindow();
  PrepareRun(s);
  FrmStatus* form = StatusForm();
  EXPECT_EQ(main->mdiArea()->activeSubWindow(), form->parentWidget());
  EXPECT_TRUE(starter->isMaximized());
  Click(form->CmdCancelRun, Qt::LeftButton);
  Click(box, Qt::LeftButton);
  EXPECT_EQ(main->mdiArea()->activeSubWindow(), starter);
  FinishRun(s, " Run cancelled before completion.");
  Flush();
  s.SetFocus(StatusButton::cmdViewResults);
  EXPECT_EQ(QApplication::focusWidget(), form->cmdViewResults);
  EXPECT_TRUE(starter->isMaximized());
  EXPECT_FALSE(form->parentWidget()->isMaximized());

  Click(form->cmdClose, Qt::LeftButton);
  Flush();
  EXPECT_EQ(StatusForm(), nullptr);
  EXPECT_TRUE(starter->isMaximized());
  EXPECT_EQ(main->mdiArea()->activeSubWindow(), starter);
  KeyClicks(QApplication::focusWidget(), "1993");
  EXPECT_EQ(box->text(), "1993");
}

}  // namespace
}  // namespace kelvo::test
