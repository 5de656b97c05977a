// The statistics window (see frmStats.h).
#include "ui/results/frmStats.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/TextFile.h"
#include "platform/qt/QtUi.h"
#include "platform/qt/RichTextBox.h"
#include "platform/ui/Ui.h"
#include "ui/common/WindowUtil.h"
#include "ui/results/ChildWindow.h"
#include "ui/results/frmResults.h"
#include "platform/db/Failure.h"

namespace kelvo {

namespace {

// Runs the statistics window, from the choice of fields to the finished report. SetSource() stores
// the source handed over and fills the list from it. cmdRun_Click() then takes the ticked names,
// asks the source for the values of each, writes the report to a file and loads that file into
// RT1. Printing and saving work on what RT1 holds, so a run has to come first for them to have a
// report. The tick marks hold the user's choices and are read afresh on each run. Open() fills a
// window that is already there instead of making a second one.
QLabel* Hint(const char* text, QWidget* parent) {
  // One line, never cut: the window opens wide enough for it.
  auto* l = new QLabel(text, parent);
  QFont f = l->font();
  f.setItalic(true);
  l->setFont(f);
  return l;
}

}  // namespace

// Builds the controls, connects them and then sizes the window, because the last two steps need
// the finished controls. Qt parents own the controls and layouts, and WA_DeleteOnClose frees the
// window itself when it closes.
frmStats::frmStats(QWidget* parent) : QWidget(parent) {
  setObjectName("frmStats");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(kCaption);
  qt::SetTag(this, kCaption);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  auto* top = new QHBoxLayout();
  CmdClose = Button("X", "Close", this);
  CmdClose->setObjectName("CmdClose");
  CmdClose->setFixedWidth(24);
  cmdRun = Button("Run ...", "Calculate statistics.", this);
  cmdClear = Button("Clear", "Clear selections/reset.", this);
  cmdPrint = Button("Print", "Print results.", this);
  cmdSave = Button("Save as...", "Save results to text file.", this);
  for (QPushButton* b : {CmdClose, cmdRun, cmdClear, cmdPrint, cmdSave}) top->addWidget(b);
  top->addStretch();
  outer->addLayout(top);

  auto* choices = new QHBoxLayout();
  auto* fieldsFrame = new QGroupBox("Select Fields:", this);
  auto* fieldsLayout = new QVBoxLayout(fieldsFrame);
  ListFields = new QListWidget(fieldsFrame);
  ListFields->setObjectName("ListFields");
  // Each item goes to its sorted place when it is added, so a row number says nothing about the
  // position in source_.fields. Fields are therefore looked up by their text.
  ListFields->setSortingEnabled(true);
  fieldsLayout->addWidget(ListFields, 1);
  fieldsLayout->addWidget(Hint("Check the fields to calculate statistics for.", fieldsFrame));
  choices->addWidget(fieldsFrame, 3);

  auto* statsFrame = new QGroupBox("Select Stats:", this);
  auto* statsLayout = new QVBoxLayout(statsFrame);
  // The position in this array becomes the index in ChkStats and, through TickedStats(), in
  // stats::Boxes. The order must agree with the indexes in stats, such as stats::Variance, or a
  // tick would select a different statistic.
  const char* const names[6] = {"Average", "Minimum, Maximum", "Sum",
                                "Count",   "Standard Deviation", "Variance"};
  for (int i = 0; i < 6; ++i) {
    ChkStats[i] = new QCheckBox(names[i], statsFrame);
    ChkStats[i]->setObjectName(QString("ChkStats%1").arg(i));
    ChkStats[i]->setChecked(i != stats::Variance);
    statsLayout->addWidget(ChkStats[i]);
  }
  statsLayout->addStretch();
  statsLayout->addWidget(Hint("Check the statistics to calculate.", statsFrame));
  choices->addWidget(statsFrame, 2);
  outer->addLayout(choices, 2);

  auto* results = new QGroupBox("Results:", this);
  auto* resultsLayout = new QVBoxLayout(results);
  RT1 = new qt::RichTextBox(results);
  RT1->setObjectName("RT1");
  RT1->setReadOnly(true);  // typing changes nothing
  RT1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  RT1->document()->setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // The report shows at least eight lines when the window opens, measured in
  // the fixed-pitch font it is shown in (the box's own font may be another).
  const QFontMetrics report(RT1->document()->defaultFont());
  // With lines of 16 pixels, a frame of 1 and a document margin of 4, this gives 128 + 2 + 8 = 138
  // pixels.
  RT1->setMinimumHeight(8 * report.lineSpacing() + 2 * RT1->frameWidth() +
                        static_cast<int>(2 * RT1->document()->documentMargin()));
  resultsLayout->addWidget(RT1);
  outer->addWidget(results, 3);

  connect(CmdClose, &QPushButton::clicked, this, &frmStats::CloseStatistics);
  connect(cmdRun, &QPushButton::clicked, this, &frmStats::cmdRun_Click);
  connect(cmdClear, &QPushButton::clicked, this, &frmStats::cmdClear_Click);
  connect(cmdPrint, &QPushButton::clicked, this, &frmStats::PrintReport);
  connect(cmdSave, &QPushButton::clicked, this, &frmStats::SaveReport);
  connect(ListFields, &QListWidget::itemDoubleClicked, this, [this] { RunOnDoubleClick(); });

  // The designed size, or the room the controls need when that is more.
  const QSize least = minimumSizeHint();
  resize(std::max(Px(6840), least.width()), std::max(Px(5910), least.height()));
}

// The cast gives null both when no window is found and when the one found has another class, so
// callers need a single null test.
frmStats* frmStats::Find() { return qobject_cast<frmStats*>(FindOpenWindow(kCaption)); }

frmStats* frmStats::Open(StatsSource source) {
  frmStats* w = Find();
  if (!w) {
    w = new frmStats();
    // Must come before the centring, which needs parentWidget() to be the QMdiSubWindow around
    // this window.
    ShowAsChild(w);
    // Centred, unless it came up maximised beside a maximised window.
    CenterInArea(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    ui::DoEvents();
  }
  RestoreWindow(w);
  w->SetSource(std::move(source));
  return w;
}

void frmStats::SetSource(StatsSource source) {
  source_ = std::move(source);
  ListFields->clear();
  for (const std::string& f : source_.fields) {
    auto* item = new QListWidgetItem(QString::fromStdString(f));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // An item without a check state shows no box at all, so the state is set even though it is the
    // unticked one.
    item->setCheckState(Qt::Unchecked);
    ListFields->addItem(item);
  }
}

stats::Boxes frmStats::TickedStats() const {
  stats::Boxes boxes{};
  for (int i = 0; i < 6; ++i) boxes[i] = ChkStats[i]->isChecked();
  return boxes;
}

void frmStats::cmdRun_Click() {
  // Cleared ahead of the checks, so that a run which stops early leaves no older report that could
  // pass for its result.
  RT1->clear();
  CaptionDuring caption(this, " Calculating...");
  if (ListFields->count() == 0) {
    ui::MsgBox("There are no numeric fields for the selected map layer.", ui::Buttons::OK,
               ui::Icon::Information);
    return;
  }
  // The names are gathered in list order, so the report receives its fields sorted and not in the
  // order of the source.
  std::vector<std::string> ticked;
  for (int i = 0; i < ListFields->count(); ++i)
    if (ListFields->item(i)->checkState() == Qt::Checked)
      ticked.push_back(ListFields->item(i)->text().toStdString());
  if (ticked.empty()) {
    ui::MsgBox("You need to select fields to calculate statistics for.", ui::Buttons::OK,
               ui::Icon::Information);
    ListFields->setFocus();
    return;
  }
  ui::BusyPointer busy;
  std::vector<std::pair<std::string, std::vector<double>>> fields;
  for (const std::string& name : ticked) {
    try {
      // A source without a values function gives the field an empty vector, and the field still
      // goes to the report. An exception ends the whole run here, before the output file is
      // touched.
      fields.emplace_back(name, source_.values ? source_.values(name) : std::vector<double>{});
    } catch (const std::exception& e) {
      ui::MsgBox(db::FailureText("The values of field '" + name + "' could not be read", e),
                 ui::Buttons::OK, ui::Icon::Exclamation);
      return;
    }
  }
  const std::string path = JoinPath(ProgramFolder(), kStatsFileName);
  try {
    // The report is shown by way of the file: it is written first and then loaded back, so RT1
    // shows what the file holds.
    WriteTextFile(path, stats::StatisticsReport(fields, TickedStats()));
  } catch (const std::exception&) {
    ui::MsgBox("There was an error, make sure you have closed the statistics output file "
               "(stats.txt).",
               ui::Buttons::OK, ui::Icon::Exclamation);
    return;
  }
  QString problem;
  if (!RT1->LoadFile(QString::fromStdString(path), &problem)) {
    RT1->clear();
    ui::MsgBox("There was an error, make sure you have closed the statistics output file "
               "(stats.txt).",
               ui::Buttons::OK, ui::Icon::Exclamation);
    return;
  }
  RT1->setFocus();
  ui::DoEvents();
}

// Runs with exactly one ticked field, which need not be the row that was double-clicked. With none
// ticked it does nothing, without the message the Run button would bring, and with two or more the
// user has to press Run.
void frmStats::RunOnDoubleClick() {
  int ticked = 0;
  for (int i = 0; i < ListFields->count(); ++i)
    if (ListFields->item(i)->checkState() == Qt::Checked) ++ticked;
  if (ticked == 1) cmdRun_Click();
}

// The list and source_ stay, so fields can be ticked again at once. The statistics boxes all end
// up unticked, which differs from the constructor's default, where all but the variance are
// ticked.
void frmStats::cmdClear_Click() {
  for (int i = 0; i < ListFields->count(); ++i) ListFields->item(i)->setCheckState(Qt::Unchecked);
  for (QCheckBox* box : ChkStats) box->setChecked(false);
  RT1->clear();
}

void frmStats::PrintReport() {
  if (RT1->document()->isEmpty()) {
    ui::MsgBox("You need to run a calculation first, there is nothing to print.", ui::Buttons::OK,
               ui::Icon::Information);
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  const bool selection = RT1->textCursor().hasSelection();
  // The dialog opens on the selection when there is one; what it returns
  // decides what is printed.
  printer.setPrintRange(selection ? QPrinter::Selection : QPrinter::AllPages);
  const bool go = AskPrinter(printer, this, [selection](QPrintDialog& dialog) {
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, selection);
    if (selection) dialog.setPrintRange(QAbstractPrintDialog::Selection);
  });
  if (!go) return;
  bool printed = false;
  {
    // The enclosing block ends the busy pointer before a failure message can open.
    ui::BusyPointer busy;
    printed = RT1->PrintText(printer);
    ui::DoEvents();
  }
  if (!printed)
    ui::MsgBox("The report could not be printed.", ui::Buttons::OK, ui::Icon::Exclamation);
}

void frmStats::SaveReport() {
  ui::FileDialogOptions o;
  o.filter = "Text files (*.Txt)|*.Txt|All files (*.*)|*.*";
  o.title = "Specify file name...";
  // Asked below, once the program's own files have been refused.
  o.overwritePrompt = false;
  const std::optional<std::string> chosen = ui::SaveFileDialog(o);
  if (!chosen || chosen->empty()) return;
  if (!MayWriteChosenFile(*chosen)) return;
  QString problem;
  if (!RT1->SaveRtf(QString::fromStdString(*chosen), &problem)) {
    ui::MsgBox("The report could not be saved in file: " + *chosen + "\n" + problem.toStdString(),
               ui::Buttons::OK, ui::Icon::Exclamation);
    return;
  }
  ui::MsgBox("Report saved in file: " + *chosen, ui::Buttons::OK, ui::Icon::None);
}

// As an MDI child the window sits inside a QMdiSubWindow, and that frame is what has to be closed.
// No member is used after the close, since closing leads to deletion.
void frmStats::CloseStatistics() {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
  else close();
  ui::DoEvents();
}

// Pending events are handled while the window is still whole. Accepting the event lets the close
// go on to the deletion asked for by WA_DeleteOnClose.
void frmStats::closeEvent(QCloseEvent* event) {
  ui::DoEvents();
  event->accept();
}

}  // namespace kelvo
