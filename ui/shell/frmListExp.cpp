// The experiment list window: its controls, the loading of the list, and the
// commands on the listed experiments.
#include "ui/shell/frmListExp.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

#include "foundation/CopyExp.h"
#include "foundation/DataFiles.h"
#include "foundation/DataFilesInt.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/RunLog.h"
#include "foundation/Util.h"
#include "model/crop/RunBatch.h"
#include "model/crop/RunExperiment.h"
#include "platform/db/Connection.h"
#include "platform/db/Failure.h"
#include "platform/qt/QtUi.h"
#include "platform/ui/Ui.h"
#include "ui/common/LostFile.h"
#include "ui/common/WindowUtil.h"
#include "ui/shell/BatchScreen.h"
#include "ui/shell/ExpListLogic.h"
#include "ui/shell/frmMDI.h"
#include "ui/shell/frmPackage.h"

namespace kelvo {

namespace {

constexpr int kTwipsPerPixel = 15;
constexpr const char* kSelectOne = "An experiment must be selected.";

void Info(const std::string& text) { ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Information); }
void Warn(const std::string& text) { ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Exclamation); }
bool AskYes(const std::string& text) {
  return ui::MsgBox(text, ui::Buttons::YesNoCancel, ui::Icon::Question) == ui::Answer::Yes;
}

std::vector<frmListExp*>& Instances() {
  static std::vector<frmListExp*> windows;
  return windows;
}

// The open windows of the program: the main window's children, or the
// top-level windows when there is no main window.
std::vector<QWidget*> OpenForms() {
  std::vector<QWidget*> forms;
  if (frmMDI* main = MainMdiWindow()) {
    for (QWidget* w : main->Windows())
      if (auto* sub = qobject_cast<QMdiSubWindow*>(w); sub && sub->widget())
        forms.push_back(sub->widget());
  } else {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!w->isHidden() || qt::TagOf(w).size()) forms.push_back(w);
  }
  return forms;
}

// The first open window whose tag or caption equals the text.
QWidget* FindFormWidget(const std::string& text) {
  const QString wanted = Q(text);
  for (QWidget* w : OpenForms())
    if (qt::TagOf(w) == wanted || w->windowTitle() == wanted) return w;
  return nullptr;
}

// Shows a new window as a child of the main window (a top-level window
// without one).
void ShowChild(QWidget* form) {
  if (frmMDI* main = MainMdiWindow()) {
    QMdiSubWindow* sub = main->AddChild(form);
    sub->show();
    main->mdiArea()->setActiveSubWindow(sub);
  } else {
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
  }
}

// The results window the user was in last (tag "frmResults"): of the main
// window's children, by the order they were last active; nullptr when none
// is open.
QWidget* UsersResultsWindow() {
  const QString tag = "frmResults";
  if (frmMDI* main = MainMdiWindow()) {
    const QList<QMdiSubWindow*> subs =
        main->mdiArea()->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = subs.crbegin(); it != subs.crend(); ++it)
      if ((*it)->widget() && qt::TagOf((*it)->widget()) == tag) return (*it)->widget();
    return nullptr;
  }
  return FindFormWidget(tag.toStdString());
}

void BringToFront(QWidget* form) {
  ShowInFront(form);
  form->setFocus();
}

struct FallbackTransfer {
  std::string xdb = "lblXdbFile", formCap = "lblFormCap";
  std::vector<std::string> ids, titles;
};

}  // namespace

ExperimentListHooks& ExpListHooks() {
  static ExperimentListHooks hooks;
  return hooks;
}

ExperimentTransferRefs MdiTransfer() {
  if (frmMDI* main = MainMdiWindow())
    return {main->lblXdbFile, main->lblFormCap, main->ListExpID, main->ListExpTitle};
  static FallbackTransfer own;
  return {own.xdb, own.formCap, own.ids, own.titles};
}

// ---- The list box ----

ExpListBox::ExpListBox(frmListExp* owner) : owner_(owner) {
  setObjectName("ListExp");
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragEnabled(false);
  setAcceptDrops(true);
  setDropIndicatorShown(false);
  QFont font("Courier New");
  font.setPointSizeF(8.25);
  setFont(font);
}

void ExpListBox::mousePressEvent(QMouseEvent* event) {
  QListWidget::mousePressEvent(event);
  pressPos_ = event->position().toPoint();
  pressed_ = true;
  owner_->StartExperimentDrag();
}

void ExpListBox::mouseMoveEvent(QMouseEvent* event) {
  if (!DragControlName(this, event, pressPos_, pressed_)) QListWidget::mouseMoveEvent(event);
}

void ExpListBox::mouseReleaseEvent(QMouseEvent* event) {
  pressed_ = false;  // a release over the list itself drops nothing
  QListWidget::mouseReleaseEvent(event);
}

void ExpListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidget::mouseDoubleClickEvent(event);
  owner_->OpenClickedExperiment();
}

void ExpListBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete) {
    owner_->cmdDeleteExp_Click();
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    owner_->cmdOpenExp_Click();
  } else {
    QListWidget::keyPressEvent(event);
  }
}

bool ExpListBox::AcceptsDrop(const QWidget* source) const {
  return source->objectName() == "ListExp" && qt::TagOf(source) != qt::TagOf(this);
}

void ExpListBox::Dropped(QWidget* source) { owner_->CopyDroppedExperiments(source); }

// ---- The window ----

frmListExp::frmListExp(QWidget* parent) : QWidget(parent) {
  setObjectName("frmListExp");
  setWindowTitle("Experiment File:");
  setWindowIcon(ProgramIcon());
  Instances().push_back(this);
  lostFile_ = new LostFileWatch(this, DataFileKind::Experiment, [this] { return lblXdbFile_; },
                                {&Dc_Exp}, [this] { lblXdbFile_Change(); });

  auto button = [this](QWidget* panel, const char* name, const char* caption, const char* tip,
                       bool enabled, void (frmListExp::*handler)()) {
    return AddButton(panel, this, handler, name, caption, tip, enabled);
  };
  PicTop = new QWidget(this);
  PicTop->setObjectName("PicTop");
  new QHBoxLayout(PicTop);
  PicTop->layout()->setContentsMargins(0, 0, 0, 0);
  PicTop->setFixedHeight(375 / kTwipsPerPixel + 4);
  cmdClose = button(PicTop, "cmdClose", "X", "Close the experiment file.", true,
                    &frmListExp::CmdClose_Click);
  SetBoldFont(cmdClose, 9.75);
  cmdNewExp = button(PicTop, "cmdNewExp", "&New...", "Create a new experiment.", true,
                     &frmListExp::NewExperiment);
  cmdOpenExp = button(PicTop, "cmdOpenExp", "&Open", "Open the selected experiment.", false,
                      &frmListExp::cmdOpenExp_Click);
  cmdEditExpTitle = button(PicTop, "cmdEditExpTitle", "&Title", "Edit experiment title.", false,
                           &frmListExp::EditExperimentTitle);
  cmdRun = button(PicTop, "cmdRun", "&Run", "Run the selected experiment(s).", false,
                  &frmListExp::RunSelectedExperiments);
  cmdResults = button(PicTop, "cmdResults", "R&esults",
                      "View results for selected experiment(s).", false,
                      &frmListExp::ShowExperimentResults);
  cmdRefresh = button(PicTop, "cmdRefresh", "Re&fresh", "Refresh the list.", true,
                      &frmListExp::RefreshExperimentList);
  cmdHelp = button(PicTop, "cmdHelp", "?", "Show help...", true, &frmListExp::ShowExpListHelp);
  SetBoldFont(cmdHelp, 12);

  ListExp = new ExpListBox(this);

  PicBot = new QWidget(this);
  PicBot->setObjectName("PicBot");
  new QHBoxLayout(PicBot);
  PicBot->layout()->setContentsMargins(0, 0, 0, 0);
  PicBot->setFixedHeight(375 / kTwipsPerPixel + 4);
  cmdDeleteExp = button(PicBot, "cmdDeleteExp", "&Delete", "Delete the selected experiment.",
                        false, &frmListExp::cmdDeleteExp_Click);
  cmdCopy = button(PicBot, "cmdCopy", "Copy...", "Make a copy of the selected experiment.", false,
                   &frmListExp::CopySelectedExperiment);
  cmdMsdData = button(PicBot, "cmdMsdData", "Measured data...",
                      "View/edit associated measured data.", true,
                      &frmListExp::OpenMeasuredDataWindow);
  cmdImport = button(PicBot, "cmdImport", "Import...", "Import DSSAT format experiment file.",
                     true, &frmListExp::SelectAndImportXFile);
  cmdPackageExp = button(PicBot, "cmdPackageExp", "Package...",
                         "Package experiment files to a single drive/directory.", false,
                         &frmListExp::PackageSelectedExperiments);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  layout->addWidget(PicTop);
  layout->addWidget(ListExp, 1);
  layout->addWidget(PicBot);
  resize(4905 / kTwipsPerPixel, 3435 / kTwipsPerPixel);

  connect(ListExp, &QListWidget::itemClicked, this, [this]() { ListExp_Click(); });
  connect(ListExp, &QListWidget::currentRowChanged, this, [this](int) { ListExp_Click(); });
  if (frmMDI* main = MainMdiWindow())
    connect(main->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
      if (sub && sub->widget() == this) ActivateExpList();
    });
}

frmListExp::~frmListExp() {
  auto& all = Instances();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<frmListExp*>& frmListExp::OpenWindows() { return Instances(); }

QWidget* frmListExp::Frame() { return FrameOf(this); }

void frmListExp::SetXdbFile(const std::string& path) {
  lblXdbFile_ = path;
  lblXdbFile_Change();
}

std::vector<int> frmListExp::SelectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < ListExp->count(); ++i)
    if (ListExp->item(i)->isSelected()) rows.push_back(i);
  return rows;
}

int frmListExp::FocusRow() const {
  const int row = ListExp->currentRow();
  return row >= 0 && row < ListExp->count() ? row : -1;
}

void frmListExp::SetFocusRow(int row, bool select) {
  ListExp->setCurrentRow(row, select ? QItemSelectionModel::ClearAndSelect
                                     : QItemSelectionModel::NoUpdate);
  ListExp_Click();
}

std::string frmListExp::Caption() const { return windowTitle().toStdString(); }

void frmListExp::SetCaption(const std::string& caption) { setWindowTitle(Q(caption)); }

// The title the file holds for a row ("" for a Null title).
std::string frmListExp::StoredTitle(int row) const {
  const QListWidgetItem* item = ListExp->item(row);
  const QVariant stored = item->data(Qt::UserRole);
  return (stored.isValid() ? stored.toString() : item->text()).toStdString();
}

// ---- Loading and clicking ----

void frmListExp::lblXdbFile_Change() {
  ui::BusyPointer busy;
  {
    const QSignalBlocker block(ListExp);
    ListExp->clear();
  }
  ListExpID.clear();
  qt::SetTag(ListExp, Q(lblXdbFile_));
  // A file that left its name since the list read it is let go of (and said
  // so once); what follows reads the file now at the name.
  if (lostFile_->LetGoIfLost() == FileAtName::Gone) return;
  std::vector<ExperimentListRow> rows;
  try {
    rows = ReadExperimentList(lblXdbFile_);
    Dc_Exp.SetConnectionString(lblXdbFile_);
    Dc_Exp.SetRecordSource("Experiments");
    Dc_Exp.Refresh();
  } catch (const std::exception& e) {
    Warn(db::FailureText("The experiment file '" + lblXdbFile_ + "' could not be read", e));
    return;
  }
  {
    const QSignalBlocker block(ListExp);
    for (const ExperimentListRow& row : rows) {
      // A Null title shows as "(no title)"; the item keeps the stored text.
      auto* item = new QListWidgetItem(Q(row.titleNull ? std::string("(no title)") : row.title));
      item->setData(Qt::UserRole, Q(row.title));
      ListExp->addItem(item);
      ListExpID.push_back(row.idText);
    }
  }
  if (!rows.empty()) SetFocusRow(0, false);
  MdiTransfer().lblXdbFile = lblXdbFile_;
}

void frmListExp::ListExp_Click() {
  const int row = FocusRow();
  if (row < 0) return;
  for (QPushButton* b : {cmdOpenExp, cmdEditExpTitle, cmdDeleteExp, cmdRun, cmdResults, cmdCopy,
                         cmdPackageExp})
    b->setEnabled(true);
  if (Dc_Exp.HasRecordset() && row < Dc_Exp.Recordset().RecordCount()) Dc_Exp.MoveTo(row + 1);
}

void frmListExp::OpenClickedExperiment() {
  ListExp_Click();
  cmdOpenExp_Click();
}

// ---- Opening ----

void frmListExp::Open_Exp(int index) {
  if (index < 0 || index >= static_cast<int>(ListExpID.size())) return;
  OpenExpById(ListExpID[index], ListExp->item(index)->text().toStdString());
}

void frmListExp::OpenExpById(const std::string& idText, const std::string& title, bool toRun) {
  ui::SetBusyPointer(true);
  if (QWidget* open = EditorOf(idText)) {
    BringToFront(open);
    return;
  }
  const ExperimentListHooks& hooks = ExpListHooks();
  if (!hooks.openEditor) {
    ui::SetBusyPointer(false);
    Info("The experiment editor is not available in this version of Kelvo.");
    return;
  }
  if (!hooks.openEditor(lblXdbFile_, idText, title, toRun)) ui::SetBusyPointer(false);
}

// A Run or Delete while a run of several experiments goes on would run an
// experiment inside the batch, or delete and close what the batch is about
// to run. No press of the user's reaches them while the batch lets events
// run (the input gate drops it); one that comes otherwise is refused, with
// what goes on said; true when refused.
bool frmListExp::RefusedWhileRunning() { return crop::RefusedWhileRunsGoOn(); }

// The open editor of an experiment of this file.
QWidget* frmListExp::EditorOf(const std::string& idText) const {
  const ExperimentListHooks& hooks = ExpListHooks();
  return hooks.findEditor ? hooks.findEditor(lblXdbFile_, idText) : nullptr;
}

void frmListExp::cmdOpenExp_Click() {
  const std::vector<int> selected = SelectedRows();
  if (selected.empty() && ListExp->count() != 1) {
    Info(kSelectOne);
    ListExp->setFocus();
    return;
  }
  // The file the list shows may since lead to one of the program's own files.
  if (RefusedAsOwnFileToOpen(lblXdbFile_)) return;
  if (selected.empty()) {
    SetFocusRow(0, true);
    Open_Exp(0);
    ui::SetBusyPointer(false);
    return;
  }
  for (int row : selected) Open_Exp(row);
  ui::SetBusyPointer(false);
}

// ---- New and Title ----

void frmListExp::NewExperiment() {
  if (!FileExists(lblXdbFile_)) {
    Info("An experiment file must be opened first.");
    return;
  }
  std::optional<std::string> title =
      ui::InputBox("Enter a title for the experiment.", "Experiment Title", "?");
  if (!title || title->empty()) return;
  double id = 0;
  {
    ui::BusyPointer busy;
    const std::string xdb = lblXdbFile_;
    if (!NewTimestampId(id, [&xdb](double v) { return ExperimentIdInUse(xdb, v); })) {
      ui::SetBusyPointer(false);
      Warn("Error getting id value!");
      return;
    }
    try {
      if (!Dc_Exp.HasRecordset()) Dc_Exp.Refresh();
      db::Recordset& rs = Dc_Exp.Recordset();
      rs.AddNew();
      rs.SetValue("ExpID", id);
      rs.SetValue("Title", *title);
      rs.Update();
      Dc_Exp.NotifyRowsChanged();
    } catch (const std::exception& e) {
      if (Dc_Exp.HasRecordset()) Dc_Exp.Recordset().CancelUpdate();
      ui::SetBusyPointer(false);
      Warn(db::FailureText(
          "The experiment '" + *title + "' could not be added to '" + lblXdbFile_ + "'", e));
      return;
    }
    ListExpID.push_back(IdText(id));
    {
      const QSignalBlocker block(ListExp);
      ListExp->addItem(Q(*title));
    }
    SetFocusRow(ListExp->count() - 1, true);
    ui::DoEvents();
  }
  cmdOpenExp_Click();
}

void frmListExp::EditExperimentTitle() {
  const int row = FocusRow();
  if (row < 0) {
    Info(kSelectOne);
    ListExp->setFocus();
    return;
  }
  QListWidgetItem* item = ListExp->item(row);
  std::optional<std::string> title =
      ui::InputBox("Enter a title for the experiment.", "Experiment Title", StoredTitle(row));
  if (!title || title->empty()) return;
  try {
    if (!Dc_Exp.HasRecordset()) Dc_Exp.Refresh();
    Dc_Exp.MoveTo(row + 1);
    db::Recordset& rs = Dc_Exp.Recordset();
    rs.SetValue("Title", *title);
    rs.Update();
  } catch (const std::exception& e) {
    if (Dc_Exp.HasRecordset()) Dc_Exp.Recordset().CancelUpdate();
    Warn(db::FailureText("The title could not be written to '" + lblXdbFile_ + "'", e) +
         "  The experiment keeps its title.");
    return;
  }
  item->setText(Q(*title));
  item->setData(Qt::UserRole, Q(*title));
}

// ---- Run and results ----

void frmListExp::RunSelectedExperiments() {
  // The checks, the runs and the opening of their results window are one
  // operation: it ends when this returns.
  ui::Operation operation;
  if (RefusedWhileRunning()) return;
  const std::vector<int> selected = SelectedRows();
  if (selected.empty()) {
    Info("An experiment must be selected first.");
    ListExp->setFocus();
    return;
  }
  // The file the list shows may since lead to one of the program's own
  // files: its experiments are no longer there, and its runs would write
  // into the program's results template.
  if (RefusedAsOwnFileToOpen(lblXdbFile_)) return;
  if (selected.size() > 1 &&
      !AskYes("You have selected to run " + std::to_string(selected.size()) +
              " experiments.  Do you want to continue?"))
    return;
  // The rows as they are now: the experiments are opened by their ids, so
  // that the list may change between two runs.
  std::vector<BatchRow> rows;
  for (int row : selected)
    rows.push_back({ListExpID[row], ListExp->item(row)->text().toStdString()});
  if (selected.size() == 1) {
    // The experiment is run by its editor, opened (or brought to the front)
    // first. A refusal is told once, by the editor's check.
    OpenExpById(rows[0].id, rows[0].title, true);
    QWidget* editor = EditorOf(rows[0].id);
    if (editor && ExpListHooks().runEditor) ExpListHooks().runEditor(editor);
    ui::SetBusyPointer(false);
    return;
  }
  // One batch, through the experiments' editors: what it does to the
  // windows, and why, is BatchScreen.h's.
  std::vector<bool> ran;
  const BatchEditorReach reach{
      [this](const BatchRow& row) { return EditorOf(row.id); },
      [this](const BatchRow& row) { OpenExpById(row.id, row.title, true); }};
  const bool batchRan = RunBatchOnScreen(lblXdbFile_, rows, reach, ran);
  ui::SetBusyPointer(false);
  if (!batchRan) return;
  std::vector<BatchRow> shown;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (ran[i]) shown.push_back(rows[i]);
  ShowBatchResults(shown);
}

void frmListExp::ShowBatchResults(const std::vector<BatchRow>& shown) {
  // The results window shows the experiments that were run, the first of
  // them loaded: one the checks refused has no results of this run (it
  // keeps its old ones, or has none) and would stand first in the window,
  // ticked and loaded, in this and every later batch the window takes. When
  // none was run there is nothing to show.
  if (shown.empty()) return;
  // A results window still open (from an earlier batch, the menu's, or one
  // opened on an experiment) is the user's, with the fields, filters and
  // chart chosen in it: the one the user was in last stays, and shows the
  // first of these, ticked and loaded, as a new one does. Without one, the
  // "Results" window is made.
  frmMDI* main = MainMdiWindow();
  QWidget* results = UsersResultsWindow();
  if (results) {
    ShowInFront(results);
    results->setFocus();
  } else if (main) {
    main->mnuUtilResults_Click();
    results = FindFormWidget("Results");
  }
  ExperimentTransferRefs transfer = MdiTransfer();
  transfer.lblXdbFile = lblXdbFile_;
  transfer.ListExpID.clear();
  transfer.ListExpTitle.clear();
  for (const BatchRow& row : shown) {
    transfer.ListExpID.push_back(row.id);
    transfer.ListExpTitle.push_back(row.title);
  }
  const ExperimentListHooks& hooks = ExpListHooks();
  if (results) {
    if (hooks.showRunExperiments) hooks.showRunExperiments(results);
    else QMetaObject::invokeMethod(results, "ShowRunExperiments");
  }
}

void frmListExp::ShowExperimentResults() {
  const int row = FocusRow();
  if (row < 0) {
    Info(kSelectOne);
    return;
  }
  if (!StatusHooks().openResults) {
    Info("The results window is not available in this version of Kelvo.");
    return;
  }
  const std::optional<double> id = db::ParseNumber(ListExpID[row]);
  bool shown = false;
  StatusHooks().openResults(ResultsFileOf(lblXdbFile_), lblXdbFile_, id.value_or(0),
                            StoredTitle(row), shown);
}

void frmListExp::RefreshExperimentList() { lblXdbFile_Change(); }

void frmListExp::ShowExpListHelp() { ShowHelpTopic("Experiment List"); }

// ---- Measured data, import, package ----

void frmListExp::OpenMeasuredDataWindow() {
  // The file the list shows may since lead to one of the program's own files.
  if (RefusedAsOwnFileToOpen(lblXdbFile_)) return;
  const ExperimentListHooks& hooks = ExpListHooks();
  const std::string caption = "Measured data: " + lblXdbFile_;
  QWidget* form = FindFormWidget(caption);
  if (!form) {
    if (!hooks.newMsdData || !hooks.msdSetXdbFile) {
      Info("The measured data window is not available in this version of Kelvo.");
      return;
    }
    form = hooks.newMsdData();
    if (!form) return;
    form->setWindowTitle(Q(caption));
    ShowChild(form);
    hooks.msdSetXdbFile(form, lblXdbFile_);
    form = FindFormWidget(caption);
    if (!form) return;
  }
  BringToFront(form);
  ui::DoEvents();
  const int row = FocusRow();
  if (row >= 0 && hooks.msdSetExpId) {
    if (Dc_Exp.HasRecordset()) Dc_Exp.MoveTo(row + 1);
    hooks.msdSetExpId(form, ListExpID[row]);
  }
}

void frmListExp::SelectAndImportXFile() {
  // The file the list shows may since lead to one of the program's own files.
  if (RefusedAsOwnFileToChange(lblXdbFile_)) return;
  // A file that left its name takes no import: the list shows the file now
  // at the name first, and the user imports into it with another click.
  if (lostFile_->Lost()) {
    lblXdbFile_Change();
    return;
  }
  // A list whose file is not there (removed since it showed it) has no file
  // to import into: said once, before any file is chosen.
  if (!FileExists(lblXdbFile_)) {
    Warn("File not found: " + lblXdbFile_);
    return;
  }
  frmMDI* main = MainMdiWindow();
  ui::FileDialogOptions options;
  options.fileName = "*.??X";
  options.fileMustExist = true;
  options.filter = "DSSAT Sequence files (*.Sqx)|*.??x|All files (*.*)|*.*";
  options.title = "Select file to import...";
  if (main) options.initialDir = main->LastImpXDir;
  std::optional<std::string> file = ui::OpenFileDialog(options);
  if (!file || file->empty() || file->find('*') != std::string::npos) return;
  if (main) {
    std::string folder, name;
    bool exists = false;
    SplitPath(*file, folder, name, exists);
    main->LastImpXDir = folder;
    main->LastImpXDrv = Left(folder, 2);
  }
  if (!FileExists(*file)) return;
  bool result = false;
  xfile::ImportExperimentFile(*this, *file, lblXdbFile_, result);
}

void frmListExp::PackageSelectedExperiments() {
  if (SelectedRows().empty()) {
    Info(kSelectOne);
    return;
  }
  // The package takes the rows selected now (also when they were selected
  // with the keyboard, after the last mouse press).
  StartExperimentDrag();
  frmPackage* package = frmPackage::LoadAndShow();
  package->AddExpToList();
}

// ---- Copy, drag and drop, delete ----

void frmListExp::CopySelectedExperiment() {
  const std::vector<int> selected = SelectedRows();
  if (selected.size() > 1) {
    Info("Only one experiment should be selected when making a copy.");
    return;
  }
  const int row = FocusRow();
  if (row < 0) {
    Info(kSelectOne);
    ListExp->setFocus();
    return;
  }
  if (RefusedAsOwnFileToChange(lblXdbFile_)) return;
  if (!AskYes("A copy of '" + ListExp->item(row)->text().toStdString() +
              "' will be made in the current experiment file.  Do you want to continue?"))
    return;
  WindowCaller caller(this);
  CaptionKeeper caption(&caller);
  caption.Set("Copying experiment...");
  ui::BusyPointer busy;
  const double oldId = db::ParseNumber(ListExpID[row]).value_or(0);
  double newId = 0;
  bool ok = false;
  CopyExperiment(&caller, oldId, lblXdbFile_, lblXdbFile_, newId, true, ok, StoredTitle(row));
  if (!ok) return;
  caption.Set("Resetting list...");
  lblXdbFile_Change();
  for (std::size_t i = 0; i < ListExpID.size(); ++i)
    if (db::ParseNumber(ListExpID[i]).value_or(-1) == newId) {
      SetFocusRow(static_cast<int>(i), true);
      ListExp->setFocus();
      break;
    }
}

void frmListExp::StartExperimentDrag() {
  ExperimentTransferRefs transfer = MdiTransfer();
  transfer.lblXdbFile = lblXdbFile_;
  transfer.ListExpID.clear();
  transfer.ListExpTitle.clear();
  transfer.lblFormCap = windowTitle().toStdString();
  for (int row : SelectedRows()) {
    transfer.ListExpID.push_back(ListExpID[row]);
    transfer.ListExpTitle.push_back(ListExp->item(row)->text().toStdString());
  }
}

void frmListExp::CopyDroppedExperiments(QWidget* source) {
  if (!source || source->objectName() != "ListExp") return;
  const std::string sourcePath = qt::TagOf(source).toStdString();
  if (sourcePath == qt::TagOf(ListExp).toStdString()) return;
  if (RefusedAsOwnFileToChange(lblXdbFile_)) return;
  if (!AskYes("Copy selected experiments from file '" + sourcePath + "'\n\rto file '" +
              lblXdbFile_ + "'?"))
    return;
  // The ids of the last press, read before the copies (which may take a while).
  const ExperimentTransferRefs transfer = MdiTransfer();
  const std::vector<std::string> ids = transfer.ListExpID;
  const std::vector<std::string> titles = transfer.ListExpTitle;
  std::vector<std::string> failed;
  {
    ui::BusyPointer busy;
    WindowCaller caller(this);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      double newId = 0;
      bool ok = false;
      CopyExperiment(&caller, db::ParseNumber(ids[i]).value_or(0), sourcePath, lblXdbFile_, newId,
                     true, ok, i < titles.size() ? titles[i] : std::string());
      if (!ok) failed.push_back(i < titles.size() ? titles[i] : ids[i]);
    }
  }
  lblXdbFile_Change();
  if (!failed.empty()) {
    std::string text = std::to_string(ids.size() - failed.size()) + " of " +
                       std::to_string(ids.size()) + " experiments were copied to '" +
                       lblXdbFile_ + "'.  Not copied:";
    for (const std::string& title : failed) text += "\n" + title;
    Warn(text);
  }
}

void frmListExp::cmdDeleteExp_Click() {
  if (RefusedWhileRunning()) return;
  const std::vector<int> selected = SelectedRows();
  if (selected.empty()) {
    Info(kSelectOne);
    ListExp->setFocus();
    return;
  }
  const int focus = FocusRow();
  const std::string question =
      selected.size() == 1
          ? "Are you sure you want to delete the selected experiment? (" +
                ListExp->item(focus >= 0 ? focus : selected[0])->text().toStdString() + ")"
          : "Delete the " + std::to_string(selected.size()) + " selected experiments?";
  // The file the list shows may since lead to one of the program's own files.
  if (RefusedAsOwnFileToChange(lblXdbFile_)) return;
  if (!ui::AskDelete(question)) return;

  // An open editor of an experiment to be deleted closes first, as its own
  // close does: left open, it would go on editing rows that are gone.
  for (int row : selected)
    if (QWidget* editor = EditorOf(ListExpID[row])) FrameOf(editor)->close();

  std::vector<double> ids;
  std::vector<std::string> titles;
  for (int row : selected) {
    ids.push_back(db::ParseNumber(ListExpID[row]).value_or(0));
    titles.push_back(ListExp->item(row)->text().toStdString());
  }
  std::string failure;
  {
    ui::BusyPointer busy;
    WindowCaller caller(this);
    CaptionKeeper caption(&caller);
    failure = DeleteExperiments(lblXdbFile_, ids, [&](std::size_t i) {
      caption.Set("Deleting " + titles[i] + "...");
    });
    lblXdbFile_Change();
    if (ListExp->count() > 0) {
      SetFocusRow(focus >= 0 && focus < ListExp->count() ? focus : 0, false);
      ListExp->setFocus();
    }
  }
  if (!failure.empty()) Warn(failure + "  Nothing was deleted.");
}

// ---- Closing, placement, layout, activation ----

void frmListExp::CmdClose_Click() {
  const ExperimentListHooks& hooks = ExpListHooks();
  if (hooks.editorXdbFile)
    for (QWidget* form : OpenForms()) {
      if (form == this) continue;
      const std::string file = hooks.editorXdbFile(form);
      if (!file.empty() && file == lblXdbFile_) {
        Frame()->showMinimized();
        return;
      }
    }
  Frame()->close();
  ui::DoEvents();
}

void frmListExp::closeEvent(QCloseEvent* event) {
  // The list's file is no longer shown: "Save as..." waits for the next list
  // to become the active window.
  if (MainFrame* main = MainWindow()) main->EnableSaveAs(false);
  QWidget::closeEvent(event);
}

void frmListExp::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!placed_) {
    placed_ = true;
    PlaceExpListWindow();
    if (ListExp->count() > 0) ListExp->setFocus();
  }
}

void frmListExp::PlaceExpListWindow() {
  QWidget* frame = Frame();
  // A list that comes up maximised (beside a maximised window) fills the
  // area: its size and place are the area's, and sizing or moving it would
  // leave a maximised frame drawn small.
  if (frame->isMaximized() || frame->isMinimized()) return;
  frame->resize(4905 / kTwipsPerPixel, 3435 / kTwipsPerPixel);
  int n = 0;
  for (frmListExp* w : Instances()) {
    QWidget* f = w->Frame();
    if (w == this || (!f->isHidden() && !f->isMinimized() && !f->isMaximized())) ++n;
  }
  const int offset = 360 * (n - 1) / kTwipsPerPixel;
  frame->move(offset, offset);
  // The MDI area places a new child when it is first shown; the place is
  // set again once that has happened.
  QTimer::singleShot(0, frame, [frame, offset]() {
    if (!frame->isMaximized() && !frame->isMinimized()) frame->move(offset, offset);
  });
  ui::DoEvents();
}

void frmListExp::ActivateExpList() { MdiTransfer().lblXdbFile = lblXdbFile_; }

}  // namespace kelvo
