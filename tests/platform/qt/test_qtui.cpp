// The Qt user-interface services: button and icon mapping, filters, printing
// lines, the pointer, window lookup, and real boxes answered by a timer.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/qt/QtUi.h"
#include "support/PersonInput.h"

using namespace kelvo;
using kelvo::qt::QtUi;

namespace {

// Runs action on the modal dialog once it is open.
template <class Dialog, class Action>
void WhenOpen(Action action) {
  // A zero-delay timer fires only once an event loop runs, and the modal dialog supplies that
  // loop. WhenOpen must therefore come before the blocking call that opens the dialog. The action
  // is copied into the timer's lambda because WhenOpen has returned by the time it runs.
  QTimer::singleShot(0, [action] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    // The cast gives null both when no modal dialog is open and when it is of another class. The
    // assertion leaves only this lambda, not the test, and the action is then not run.
    ASSERT_NE(dialog, nullptr);
    action(dialog);
  });
}

}  // namespace

TEST(QtUi, ButtonsAndAnswersMap) {
  using ui::Answer;
  using ui::Buttons;
  EXPECT_EQ(qt::StandardButtonsOf(Buttons::YesNoCancel),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(qt::StandardButtonsOf(Buttons::RetryCancel), QMessageBox::Retry | QMessageBox::Cancel);
  EXPECT_EQ(qt::StandardButtonsOf(Buttons::AbortRetryIgnore),
            QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
  EXPECT_EQ(qt::IconOf(ui::Icon::Exclamation), QMessageBox::Warning);
  EXPECT_EQ(qt::IconOf(ui::Icon::Information), QMessageBox::Information);
  // NoButton stands for a box closed without a press. The expected answer is then Cancel where the
  // set has one, OK for a lone OK button, and Yes for YesNo, which has no Cancel.
  const struct { QMessageBox::StandardButton pressed; Buttons buttons; Answer answer; } cases[] = {
      {QMessageBox::Yes, Buttons::YesNo, Answer::Yes},
      {QMessageBox::No, Buttons::YesNoCancel, Answer::No},
      {QMessageBox::Retry, Buttons::RetryCancel, Answer::Retry},
      {QMessageBox::Ignore, Buttons::AbortRetryIgnore, Answer::Ignore},
      {QMessageBox::NoButton, Buttons::YesNoCancel, Answer::Cancel},
      {QMessageBox::NoButton, Buttons::OK, Answer::OK},
      {QMessageBox::NoButton, Buttons::YesNo, Answer::Yes},
  };
  for (const auto& c : cases) EXPECT_EQ(qt::AnswerOf(c.pressed, c.buttons), c.answer);
}

TEST(QtUi, RealMessageBoxReturnsTheButtonPressed) {
  QtUi ui;
  // The handler is armed before MsgBox, since MsgBox does not return until the box is closed.
  WhenOpen<QMessageBox>([](QMessageBox* box) {
    EXPECT_EQ(box->text(), "Delete the experiment?");
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    kelvo::test::Click(box->button(QMessageBox::No));
  });
  // Position 1 makes Yes the default button, so an answer of No can only come from the click.
  EXPECT_EQ(ui.MsgBox("Delete the experiment?", ui::Buttons::YesNoCancel, ui::Icon::Question, "", 1),
            ui::Answer::No);
  // reject() closes the box with no button clicked, which must read as Cancel.
  WhenOpen<QMessageBox>([](QMessageBox* box) { box->reject(); });
  EXPECT_EQ(ui.MsgBox("Go on?", ui::Buttons::OKCancel, ui::Icon::None, "T", 1), ui::Answer::Cancel);
}

TEST(QtUi, EnterPressesTheDefaultButton) {
  QtUi ui;
  for (const int position : {1, 2}) {
    // The key goes to the box, not to a button, so the button that answers is the one MsgBox made
    // the default from its last argument: 1 gives Yes, 2 gives No.
    WhenOpen<QMessageBox>([](QMessageBox* box) { kelvo::test::KeyClick(box, Qt::Key_Return); });
    EXPECT_EQ(ui.MsgBox("Delete the row?", ui::Buttons::YesNo, ui::Icon::Question, "", position),
              position == 1 ? ui::Answer::Yes : ui::Answer::No);
  }
  // Positions count from 1, so 3 in YesNoCancel is Cancel. A position past the end, such as 7 of
  // two buttons, falls back to the first.
  EXPECT_EQ(ui::ButtonAt(ui::Buttons::YesNoCancel, 3), ui::Answer::Cancel);
  EXPECT_EQ(ui::ButtonAt(ui::Buttons::YesNo, 7), ui::Answer::Yes);
}

// A short message makes a narrow box; its caption still reads whole in a
// title bar that holds the window's icon and three buttons (squares of the
// title bar's height) and a margin at either end, in the bold title font.
TEST(QtUi, MessageBoxCaptionsReadWhole) {
  // The application name is shared by every test in the process, so it is kept here and put back
  // at the end. It is set because a box with an empty title takes the name as its caption.
  const QString program = QApplication::applicationName();
  QApplication::setApplicationName("Kelvo");
  QtUi ui;
  const struct { const char* text; const char* title; const char* caption; } cases[] = {
      {"File saved.", "", "Kelvo"},
      {"OK?", "Update Data Dictionary", "Update Data Dictionary"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    WhenOpen<QMessageBox>([&](QMessageBox* box) {
      EXPECT_EQ(box->windowTitle(), c.caption);
      // Qt keeps fonts per widget class; this asks for the one used in sub-window title bars and
      // gets the application font if none is set for that class.
      QFont font = QApplication::font("QMdiSubWindowTitleBar");
      font.setBold(true);
      const int bar = box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
      // Four squares are the icon and three buttons, and 8 px is the margin at each end. With a 24
      // px bar, a box 300 px wide leaves 300 - 96 - 16 = 188 px for the caption.
      EXPECT_GE(box->width() - 4 * bar - 2 * 8, QFontMetrics(font).horizontalAdvance(c.caption))
          << box->width() << " px wide";
      box->accept();
    });
    ui.MsgBox(c.text, ui::Buttons::OK, ui::Icon::Information, c.title, 1);
  }
  QApplication::setApplicationName(program);
}

TEST(QtUi, RealInputBoxGivesTextOrCancel) {
  QtUi ui;
  WhenOpen<QInputDialog>([](QInputDialog* d) {
    EXPECT_EQ(d->labelText(), "Title:");
    EXPECT_EQ(d->textValue(), "Old");
    d->setTextValue("New title");
    d->accept();
  });
  // The optional tells an accepted text from a cancelled box, so a caller can tell Cancel from an
  // empty entry.
  EXPECT_EQ(ui.InputBox("Title:", "", "Old"), std::optional<std::string>("New title"));
  WhenOpen<QInputDialog>([](QInputDialog* d) { d->reject(); });
  EXPECT_EQ(ui.InputBox("Title:", "", "Old"), std::nullopt);
}

// Each filter becomes its description as written, then the patterns it
// lists by in brackets (the dialog shows the description alone).
TEST(QtUi, FilterTextBecomesNameFilters) {
  // The text is a run of description and pattern pairs split by bars. A lone *.* becomes * because
  // Qt's *.* needs a dot in the name and would leave out a file such as README.
  EXPECT_EQ(qt::NameFiltersOf("Text files (*.txt)|*.txt|All files (*.*)|*.*"),
            QStringList({"Text files (*.txt) (*.txt)", "All files (*.*) (*)"}));
  // Semicolons between patterns become spaces, which is how Qt separates patterns inside the
  // brackets.
  EXPECT_EQ(qt::NameFiltersOf("Soil files|*.sol;*.SOL"),
            QStringList({"Soil files (*.sol *.SOL)"}));
  // The blank before the bar is not doubled when the bracket is added, and *.*db stays as it is:
  // only the whole pattern *.* turns into *.
  EXPECT_EQ(qt::NameFiltersOf("Database Files (*.*db) |*.*db|All Files (*.*)|*.*"),
            QStringList({"Database Files (*.*db) (*.*db)", "All Files (*.*) (*)"}));
  EXPECT_TRUE(qt::NameFiltersOf("").isEmpty());
}

// The real file dialog, opened with each filter the program uses on one
// folder: the type box shows the filter's description as written, and the
// list holds the files its pattern matches, in any letter case (DSSAT names
// are upper case on disk), and none other.
TEST(QtUi, FileDialogListsTheFilesOfTheFiltersPattern) {
  QTemporaryDir dir;
  const char* const files[] = {"UFGA8201.MZX", "IBWH9801.SNX", "trial.Sqx",    "UFGA8201.MZA",
                               "UFGA8201.MZT", "ibwh9801.snt", "SOIL.SOL",     "notes.txt",
                               "RUN.TXT",      "run.txt.bak",  "trial.Xdb",    "trial.Rdb",
                               "site.Sdb",     "old.WDB",      "README",       "Kelvo.Gdb"};
  for (const char* name : files) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  struct Case {
    const char* filter;
    int index;  // 1-based entry selected
    bool save;
    const char* shown;
    QStringList listed;  // every other file of the folder is not
  };
  const Case cases[] = {
      {"DSSAT Sequence files (*.Sqx)|*.??x|All files (*.*)|*.*", 1, false,
       "DSSAT Sequence files (*.Sqx)", {"IBWH9801.SNX", "trial.Sqx", "UFGA8201.MZX"}},
      {"DSSAT Sequence files (*.Sqx)|*.??x|All files (*.*)|*.*", 2, false, "All files (*.*)",
       {"IBWH9801.SNX", "ibwh9801.snt", "Kelvo.Gdb", "notes.txt", "old.WDB", "README",
        "run.txt.bak", "RUN.TXT", "site.Sdb", "SOIL.SOL", "trial.Rdb", "trial.Sqx", "trial.Xdb",
        "UFGA8201.MZA", "UFGA8201.MZT", "UFGA8201.MZX"}},
      {"DSSAT files (*.??T)|*.??T|All files (*.*)|*.*", 1, false, "DSSAT files (*.??T)",
       {"ibwh9801.snt", "notes.txt", "RUN.TXT", "UFGA8201.MZT"}},
      {"DSSAT soil files (*.Sol)|*.Sol|All files (*.*)|*.*", 1, false, "DSSAT soil files (*.Sol)",
       {"SOIL.SOL"}},
      {"Text files (*.Txt)|*.Txt|All files (*.*)|*.*", 1, true, "Text files (*.Txt)",
       {"notes.txt", "RUN.TXT"}},
      {"KELVO weather files (*.Wdb)|*.Wdb|All files (*.*)|*.*", 1, false,
       "KELVO weather files (*.Wdb)", {"old.WDB"}},
      {"Experiment File (*.Xdb)|*.xdb|Crop File (*.Cdb)|*.cdb|Soil File (*.Sdb)|*.sdb|"
       "Weather File (*.Wdb)|*.wdb|",
       1, true, "Experiment File (*.Xdb)", {"trial.Xdb"}},
      {"Experiment File (*.Xdb)|*.xdb|Crop File (*.Cdb)|*.cdb|Soil File (*.Sdb)|*.sdb|"
       "Weather File (*.Wdb)|*.wdb|",
       3, true, "Soil File (*.Sdb)", {"site.Sdb"}},
      {"*.Xdb|*.Xdb|", 1, true, "*.Xdb", {"trial.Xdb"}},
      {"Soil File (*.Sdb)|*.Sdb|", 1, false, "Soil File (*.Sdb)", {"site.Sdb"}},
      {"Database Files (*.*db) |*.*db|All Files (*.*)|*.*", 1, false, "Database Files (*.*db)",
       {"Kelvo.Gdb", "old.WDB", "site.Sdb", "trial.Rdb", "trial.Xdb"}},
  };
  QtUi ui;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " #" + std::to_string(c.index));
    // Both results live outside the lambda, so they can be checked after the dialog has closed.
    // They stay empty if the widgets below are not found, and the comparisons then fail.
    QString shown;
    QStringList listed;
    WhenOpen<QFileDialog>([&](QFileDialog* dialog) {
      // These are the object names inside Qt's own file dialog; a native system dialog has no such
      // children to find.
      auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
      auto* view = dialog->findChild<QListView*>("listView");
      if (types) shown = types->currentText();
      // The folder is read in the background: wait for the files that
      // belong, then take the whole list.
      auto names = [&] {
        QStringList out;
        // The model is a tree, so only the children of the view's root are the files of the folder
        // on show.
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r)
          out << view->model()->index(r, 0, root).data().toString();
        out.sort(Qt::CaseInsensitive);
        return out;
      };
      if (view) {
        (void)QTest::qWaitFor([&] { return names().size() >= c.listed.size(); }, 3000);
        // The wait above ends as soon as enough names are there, for example at three for the
        // first case. The pause lets any file that does not belong turn up too, so that it is
        // caught.
        QTest::qWait(50);
        listed = names();
      }
      dialog->reject();
    });
    // The options come after WhenOpen, but its action runs only inside the dialog call below, so
    // the order is sound.
    ui::FileDialogOptions options;
    options.filter = c.filter;
    options.filterIndex = c.index;
    options.initialDir = dir.path().toStdString();
    options.fileMustExist = !c.save;
    const auto chosen = c.save ? ui.SaveFileDialog(options) : ui.OpenFileDialog(options);
    EXPECT_EQ(chosen, std::nullopt);
    EXPECT_EQ(shown.toStdString(), c.shown);
    QStringList expected = c.listed;
    // Both lists are sorted the same way, so the order in which the dialog shows the files does
    // not matter.
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(listed.join(", ").toStdString(), expected.join(", ").toStdString());
  }
}

TEST(QtUi, PrintsLinesToPdf) {
  QTemporaryDir dir;
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("lines.pdf"));
  // The 150 lines are meant to overflow one page, so that PrintLinesTo has to start another.
  std::vector<std::string> lines(150, "Soil_Layers  0.25  0.31");
  ASSERT_TRUE(qt::PrintLinesTo(printer, "Report", lines));
  QFile pdf(dir.filePath("lines.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF-"));
  // Page objects are counted in the raw bytes. The character after /Page must be a newline or a
  // blank, which keeps out the /Pages node that holds the page tree.
  EXPECT_GE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), 2) << "several pages";
}

TEST(QtUi, BusyPointerTogglesOnce) {
  QtUi ui;
  ui.SetBusyPointer(true);
  // Qt stacks override cursors, one restore for each one set. The second call must not push
  // another, or the single SetBusyPointer(false) below would leave the wait cursor showing.
  ui.SetBusyPointer(true);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  ui.SetBusyPointer(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // Turning it off when it is already off must change nothing.
  ui.SetBusyPointer(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtUi, FindFormByTagOrCaptionInWindowOrder) {
  QMdiArea area;
  auto* help = new QWidget;
  help->setWindowTitle("Help");
  qt::SetTag(help, "frmDocView");
  auto* list = new QWidget;
  list->setWindowTitle("Experiment file: /data/trial.xdb");
  // addSubWindow wraps the widget in a frame that belongs to the area, so neither widget is
  // deleted by hand.
  QMdiSubWindow* first = area.addSubWindow(help);
  area.addSubWindow(list);
  QtUi ui;
  // The list holds the frames, while the tag was set on the widget inside, so a match by tag has
  // to look through the frame. The area is captured by reference and, being declared before ui,
  // outlives it.
  ui.SetWindowList([&area] {
    std::vector<QWidget*> windows;
    for (QMdiSubWindow* w : area.subWindowList()) windows.push_back(w);
    return windows;
  });
  EXPECT_EQ(ui.FindForm("Help"), 0);
  EXPECT_EQ(ui.FindForm("frmDocView"), 0);
  EXPECT_EQ(ui.FindForm("Experiment file: /data/trial.xdb"), 1);
  EXPECT_EQ(ui.FindForm("help"), -1) << "letter case counts";
  EXPECT_EQ(ui.FindForm("Results: X"), -1);
  // Deleting the frame takes it out of the area, and the other window moves from index 1 to 0.
  // FindForm must therefore ask for the list afresh rather than keep an old one.
  delete first;
  EXPECT_EQ(ui.FindForm("Experiment file: /data/trial.xdb"), 0);
}
