// The measured-data window (see frmMsdData.h).
#include "ui/refdata/frmMsdData.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

#include "foundation/FieldAccess.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/Util.h"
#include "import/tfile/ImportTFile.h"
#include "platform/db/Connection.h"
#include "platform/db/Failure.h"
#include "platform/qt/QtUi.h"
#include "platform/ui/Ui.h"
#include "ui/common/GridPattern.h"
#include "ui/common/LostFile.h"
#include "ui/common/MainFrame.h"
#include "ui/common/WindowUtil.h"

namespace kelvo {

namespace {

// Edits the measured series and the notes of one experiment file through four data controls on the
// same path. Setting the file fills the experiment combo; setting the id finds the experiment's
// row, loads or creates its note row and lists its distinct field names; picking a name queries
// that field's rows into the grid. Path and id are kept as text, and reopening the file empties
// the id, so the file has to be set before the id. A cell edit still open in the grid is committed
// before another field is shown, a field is renamed or an import runs.
constexpr const char* kNoTitle = "(no title)";
constexpr const char* kCaptionPrefix = "Measured data: ";
// The parameters are bound in the order experiment id, field name. [dbnum] settles the order of
// rows that share a date or have none.
constexpr const char* kVariableRows =
    "SELECT * FROM [Measured_Data] WHERE [ExpID] = ? AND [FieldName] = ? ORDER BY [Date], [dbnum]";

QFont FixedFont() { return QFontDatabase::systemFont(QFontDatabase::FixedFont); }

}  // namespace

// ---- The variable list as a drag source ----

void MsdFieldList::mousePressEvent(QMouseEvent* event) {
  // The list handles the press first, so the entry under the pointer is current before a drag can
  // begin.
  QListWidget::mousePressEvent(event);
  pressPos_ = event->position().toPoint();
  pressed_ = event->button() == Qt::LeftButton;
}

void MsdFieldList::mouseMoveEvent(QMouseEvent* event) {
  // A move that the drag helper takes is kept from the list, whose own handling could move the
  // selection as the pointer crosses other entries.
  if (!DragControlName(this, event, pressPos_, pressed_)) QListWidget::mouseMoveEvent(event);
}

void MsdFieldList::mouseReleaseEvent(QMouseEvent* event) {
  pressed_ = false;  // a release over the list itself drags nothing
  QListWidget::mouseReleaseEvent(event);
}

// ---- The window ----

frmMsdData::frmMsdData(QWidget* parent) : QWidget(parent) {
  // Closing deletes the window, so a pointer to it is good only while it is open.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("frmMsdData");
  resize(Px(8070), Px(5850));

  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  cmdClose = Button("X", "Close", this);
  cmdClose->setObjectName("cmdClose");
  cmdClose->setFixedSize(24, 24);
  CboExp = new QComboBox(this);
  CboExp->setFont(FixedFont());
  CboExp->setToolTip("Select an experiment from this list.");
  CboExp->setMinimumWidth(260);
  CboExp->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cmdImport = Button("Import...", "Import DSSAT format file.", this);
  cmdHelp = Button("?", "Help", this);
  cmdHelp->setFixedSize(24, 24);
  top->addWidget(cmdClose);
  top->addWidget(new QLabel("Experiment:", this));
  top->addWidget(CboExp, 1);
  top->addWidget(cmdImport);
  top->addWidget(cmdHelp);
  outer->addLayout(top);

  auto* body = new QHBoxLayout();
  auto* left = new QVBoxLayout();
  cmdAddField = Button("&Add", "Add a new field.", this);
  cmdRenameField = Button("&Name", "Rename the selected field.", this);
  cmdDeleteField = Button("&Delete", "Delete the selected field and all associated data.", this);
  // Both wait for a field to be shown; ListFields_Click enables them.
  cmdRenameField->setEnabled(false);
  cmdDeleteField->setEnabled(false);
  auto* fieldButtons = new QHBoxLayout();
  for (QPushButton* b : {cmdAddField, cmdRenameField, cmdDeleteField}) fieldButtons->addWidget(b);
  left->addLayout(fieldButtons);
  left->addWidget(new QLabel("Fields:", this));
  ListFields = new MsdFieldList(this);
  ListFields->setObjectName("ListFields");
  ListFields->setFont(FixedFont());
  ListFields->setToolTip("Select a field from this list.");
  left->addWidget(ListFields, 1);
  body->addLayout(left, 2);

  auto* data = new QVBoxLayout();
  auto* recButtons = new QHBoxLayout();
  cmdAddRec = Button("Add &record", "Add a single record, use the current year if available.", this);
  cmdDeleteRecord = Button("D&elete record", "Delete the current record.", this);
  cmdDeleteAll = Button("D&elete all", "Delete all records in the data view.", this);
  for (QPushButton* b : {cmdAddRec, cmdDeleteRecord, cmdDeleteAll}) recButtons->addWidget(b);
  recButtons->addStretch();
  data->addLayout(recButtons);
  auto* gridTitle = new QHBoxLayout();
  gridTitle->addWidget(new QLabel("Data:", this));
  lblGridCaption = new QLabel(this);
  lblGridCaption->setObjectName("lblGridCaption");
  gridTitle->addWidget(lblGridCaption, 1);
  data->addLayout(gridTitle);
  // Dc_Exp holds the experiment list, Dc_Notes the note row, Dc1 the distinct field names and
  // Dc_Msd the rows of the selected field. Only Dc_Msd is bound to the grid.
  Dc_Exp = new qt::DataControl(this);
  Dc_Notes = new qt::DataControl(this);
  Dc1 = new qt::DataControl(this);
  Dc_Msd = new qt::DataControl(this);
  Dg_Msd = new qt::DataGrid(this);
  Dg_Msd->setObjectName("Dg_Msd");
  Dg_Msd->SetTag("Measured_Data");
  Dg_Msd->SetDataControl(Dc_Msd);
  Dg_Msd->hide();
  data->addWidget(Dg_Msd, 1);
  data->addWidget(new QLabel("Note:  Dates use  format  mm/dd/yyyy.", this));
  body->addLayout(data, 3);
  outer->addLayout(body, 3);

  outer->addWidget(new QLabel("Notes:", this));
  txtNotes = new QPlainTextEdit(this);
  txtNotes->setObjectName("txtNotes");
  txtNotes->setFont(FixedFont());
  txtNotes->setStyleSheet("QPlainTextEdit { color: #000080; }");
  txtNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  outer->addWidget(txtNotes, 1);

  // Cell edits are written at once; Enter moves on as Tab does.
  GridPatternOptions o;
  o.commit = GridPatternOptions::Commit::AfterEdit;
  AttachGridPattern(Dg_Msd, nullptr, o);
  // The key columns are hidden again on each row reset, whichever handler caused it.
  connect(Dc_Msd, &qt::DataControl::RowsReset, this, [this] { HideKeyColumns(); });

  connect(cmdClose, &QPushButton::clicked, this, [this] { CloseMsdDataWindow(); });
  // The activated signal comes from the user's choice alone, so setCurrentIndex in
  // ShowMsdExperiment does not lead back here. It also comes when the shown entry is chosen again,
  // which SelectMsdExperiment relies on.
  connect(CboExp, &QComboBox::activated, this, [this](int) { SelectMsdExperiment(); });
  connect(cmdImport, &QPushButton::clicked, this, [this] { ImportMeasuredData(); });
  connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowMsdDataHelp(); });
  // Row -1 means that no entry is current, and there is nothing to load for it.
  connect(ListFields, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) ListFields_Click();
  });
  connect(cmdAddField, &QPushButton::clicked, this, [this] { cmdAddField_Click(); });
  connect(cmdRenameField, &QPushButton::clicked, this, [this] { RenameMeasuredField(); });
  connect(cmdDeleteField, &QPushButton::clicked, this, [this] { DeleteMeasuredField(); });
  connect(cmdAddRec, &QPushButton::clicked, this, [this] { AddMeasuredRecord(); });
  connect(cmdDeleteRecord, &QPushButton::clicked, this, [this] { ConfirmDeleteRecord(); });
  connect(cmdDeleteAll, &QPushButton::clicked, this, [this] { DeleteAllFieldRecords(); });
  // Each change of the text is saved at once. Changes made by loading a note fire the same signal
  // and are held out by loadingNotes_.
  connect(txtNotes, &QPlainTextEdit::textChanged, this, [this] { SaveMsdNotes(); });
  // The path is passed as a function because it is still empty here and is set later by
  // SetXdbFile.
  lostFile_ = new LostFileWatch(this, DataFileKind::Experiment, [this] { return lblXdbFile_; },
                                {Dc_Msd, Dc_Exp, Dc_Notes, Dc1}, [this] { OpenMsdDatabase(); });
}

void frmMsdData::ShowError(const std::string& what, const std::exception& e) {
  // Callers may still hold a BusyPointer, so the normal pointer is put back before the box waits
  // for the user.
  ui::SetBusyPointer(false);
  ui::MsgBox(db::FailureText(what + "\n", e), ui::Buttons::OK, ui::Icon::Exclamation);
}

void frmMsdData::SetXdbFile(const std::string& path) {
  if (path == lblXdbFile_) return;
  lblXdbFile_ = path;
  OpenMsdDatabase();
}

void frmMsdData::SetExpID(const std::string& idText) {
  // The texts are compared as they stand: "7" after " 7" counts as a change and shows the
  // experiment again.
  if (idText == lblExpID_) return;
  lblExpID_ = idText;
  ShowMsdExperiment();
}

bool frmMsdData::ShownExperiment(double& expId) const {
  // The text is trimmed because Str puts a blank before a positive number: " 12" gives 12. Text
  // that is not a number and the id 0 both mean that no experiment is shown, and expId is then
  // left as it was.
  std::optional<double> id = db::ParseNumber(Trim(lblExpID_));
  if (!id || *id == 0) return false;
  expId = *id;
  return true;
}

bool frmMsdData::SelectedField(std::string& name) const {
  QListWidgetItem* item = ListFields->currentItem();
  if (!item) return false;
  name = item->text().toStdString();
  return true;
}

bool frmMsdData::MsdHasRows() const {
  return Dc_Msd->HasRecordset() && Dc_Msd->Recordset().RecordCount() > 0;
}

bool frmMsdData::DeleteShownRows(const std::string& name) {
  ui::BusyPointer busy;
  bool ok = false;
  DeleteAllRecords(Dc_Msd->Recordset(), ok);
  // The rows were deleted on the recordset itself, so the control has to be told. This is done
  // after a failure too, to keep the grid in line with the recordset.
  Dc_Msd->NotifyRowsChanged();
  if (ok) return true;
  ui::SetBusyPointer(false);
  ui::MsgBox("The data of field '" + name + "' could not be deleted; nothing was deleted.",
             ui::Buttons::OK, ui::Icon::Exclamation);
  return false;
}

void frmMsdData::HideKeyColumns() {
  if (!Dc_Msd->HasRecordset()) return;
  db::Recordset& rs = Dc_Msd->Recordset();
  for (int c = 0; c < rs.FieldCount(); ++c) {
    const std::string name = UpperCase(rs.FieldName(c));
    // Field index and grid column are the same number here. The state is set for each column, so
    // one hidden under an earlier row set shows again unless it is a key column.
    Dg_Msd->setColumnHidden(c, name == "DBNUM" || name == "EXPID" || name == "FIELDNAME");
  }
}

// ---- File and experiment ----

void frmMsdData::OpenMsdDatabase() {
  // A file that left its name since the window read it is let go of (and
  // said so once); what follows reads the file now at the name.
  const FileAtName at = lostFile_->LetGoIfLost();
  // When no file is at the path, the window keeps what it shows, unless the watch reports Gone;
  // then the lists below are emptied.
  if (at != FileAtName::Gone && !FileExists(lblXdbFile_)) return;
  ui::BusyPointer busy;
  ListFields->blockSignals(true);
  ListFields->clear();
  ListFields->blockSignals(false);
  Dg_Msd->hide();
  lblGridCaption->clear();
  // With the id empty, SetExpID takes the same id as a change and shows the experiment from the
  // reopened file.
  lblExpID_.clear();
  if (at != FileAtName::Kept) {
    // The notes shown were the lost file's.
    loadingNotes_ = true;
    // Clearing fires textChanged. Without the flag, SaveMsdNotes would store the empty text in a
    // note row that Dc_Notes still holds.
    txtNotes->clear();
    loadingNotes_ = false;
  }
  if (at == FileAtName::Gone) {
    CboExp->clear();
    return;
  }
  try {
    for (qt::DataControl* dc : {Dc_Msd, Dc_Exp, Dc_Notes, Dc1})
      dc->SetConnectionString(lblXdbFile_);
    Dc_Exp->SetRecordSource("SELECT [dbnum], [ExpID], [Title] FROM [Experiments] ORDER BY [dbnum]");
    Dc_Exp->Refresh();
    CboExp->clear();
    db::Recordset& rs = Dc_Exp->Recordset();
    for (long r = 0; r < rs.RecordCount(); ++r) {
      // Columns count from 0 as in the SELECT: 1 is ExpID, 2 the title. A row without a title
      // still gets an entry, because combo index and row number have to match.
      const db::Value& title = rs.ValueAt(r, 2);
      CboExp->addItem(title.IsNull() ? kNoTitle : Q(title.ToText()));
    }
    if (rs.RecordCount() > 0) Dc_Exp->MoveFirst();
    // Qt makes the first item added to an empty combo current. It is set back to none, as no
    // experiment is shown yet.
    CboExp->setCurrentIndex(-1);
  } catch (const std::exception& e) {
    ShowError("The experiment file could not be opened: " + lblXdbFile_, e);
  }
}

void frmMsdData::ShowMsdExperiment() {
  double id = 0;
  if (!ShownExperiment(id) || !Dc_Exp->HasRecordset()) return;
  ui::BusyPointer busy;
  // The combo and the experiment rows list the same experiments in the same
  // order; an id that is not in the file shows nothing.
  db::Recordset& exps = Dc_Exp->Recordset();
  long row = -1;
  for (long r = 0; r < exps.RecordCount() && row < 0; ++r)
    if (exps.ValueAt(r, 1).ToNumber() == id) row = r;
  if (row < 0) return;
  // Record positions count from 1, rows and combo entries from 0: the third experiment is row 2,
  // record 3 and combo entry 2.
  Dc_Exp->MoveTo(row + 1);
  CboExp->setCurrentIndex(static_cast<int>(row));
  // An open cell edit belongs to the field shown so far and is written before the lists change.
  if (Dc_Msd->HasRecordset()) Dg_Msd->Commit();

  try {
    // The flag covers the whole load, as setPlainText fires textChanged and SaveMsdNotes would
    // write the text straight back. The catch has to reset it too, or later typing would not be
    // saved.
    loadingNotes_ = true;
    Dc_Notes->SetRecordSource("SELECT * FROM [Measured_Data_Notes] WHERE [ExpID] = ?", {id});
    Dc_Notes->Refresh();
    db::Recordset& notes = Dc_Notes->Recordset();
    // An experiment without a note row gets one now, because SaveMsdNotes only changes the current
    // row and does nothing when there is none.
    if (notes.RecordCount() == 0) {
      notes.AddNew();
      notes.SetValue("ExpID", id);
      notes.Update();
    }
    notes.MoveFirst();
    const db::Value& text = notes.GetValue("Notes");
    txtNotes->setPlainText(text.IsNull() ? QString() : Q(text.ToText()));
    loadingNotes_ = false;
  } catch (const std::exception& e) {
    loadingNotes_ = false;
    ShowError("The notes of the experiment could not be read.", e);
    return;
  }
  // A failed save is reported afresh after an experiment has been shown.
  notesErrorShown_ = false;

  if (!ListVariables()) {
    ui::SetBusyPointer(false);
    // Only Yes goes on to the name prompt. No and Cancel both leave the experiment shown with an
    // empty field list.
    if (ui::MsgBox("No measured data exists for the selected experiment, do you want to add data now?",
                   ui::Buttons::YesNoCancel, ui::Icon::Question, "", 1) == ui::Answer::Yes)
      cmdAddField_Click();
  }
}

bool frmMsdData::ListVariables() {
  double id = 0;
  ListFields->blockSignals(true);
  ListFields->clear();
  ListFields->blockSignals(false);
  Dg_Msd->hide();
  lblGridCaption->clear();
  if (!ShownExperiment(id)) return false;
  try {
    Dc1->SetRecordSource(
        "SELECT DISTINCT [FieldName] FROM [Measured_Data] WHERE [ExpID] = ? AND [FieldName] IS "
        "NOT NULL ORDER BY [FieldName]",
        {id});
    Dc1->Refresh();
    db::Recordset& rs = Dc1->Recordset();
    for (long r = 0; r < rs.RecordCount(); ++r) ListFields->addItem(Q(rs.ValueAt(r, 0).ToText()));
  } catch (const std::exception& e) {
    ShowError("The measured variables of the experiment could not be read.", e);
    // True although nothing is listed: false would make ShowMsdExperiment ask about adding data
    // right after the error message.
    return true;
  }
  if (ListFields->count() == 0) return false;
  // Making the first entry current fires currentRowChanged, and ListFields_Click then loads its
  // rows. The list's signals have to be unblocked by now.
  ListFields->setCurrentRow(0);
  return true;
}

void frmMsdData::SelectMsdExperiment() {
  const int index = CboExp->currentIndex();
  if (index < 0 || !Dc_Exp->HasRecordset()) return;
  db::Recordset& rs = Dc_Exp->Recordset();
  if (index >= rs.RecordCount()) return;
  Dc_Exp->MoveTo(index + 1);
  const db::Value& id = rs.GetValue("ExpID");
  if (id.IsNull()) return;
  const std::string text = Str(id.AsReal());
  // Choosing the shown experiment again shows it again.
  if (text == lblExpID_) lblExpID_.clear();
  SetExpID(text);
}

// ---- Variables ----

void frmMsdData::ListFields_Click() {
  std::string name;
  double id = 0;
  if (!SelectedField(name) || !ShownExperiment(id)) return;
  // An open cell edit is written while its row is still loaded, since the query below replaces the
  // rows.
  if (Dc_Msd->HasRecordset()) Dg_Msd->Commit();
  try {
    Dc_Msd->SetRecordSource(kVariableRows, {id, name});
    Dc_Msd->Refresh();
  } catch (const std::exception& e) {
    ShowError("The measured data of field '" + name + "' could not be read.", e);
    return;
  }
  Dg_Msd->show();
  lblGridCaption->setText(Q(name));
  HideKeyColumns();
  cmdRenameField->setEnabled(true);
  cmdDeleteField->setEnabled(true);
}

std::string frmMsdData::AskFieldName(const std::string& prompt, const std::string& title,
                                     const std::string& defaultText, int except, bool renaming) {
  long size = 50;
  try {
    db::Connection xdb(lblXdbFile_, db::Connection::Mode::ReadOnly);
    // The condition is never true, so the query brings no rows but still describes the column,
    // from which the allowed length is taken.
    db::Recordset rs(xdb, "SELECT [FieldName] FROM [Measured_Data] WHERE 0 = 1");
    size = rs.Fields(0).DefinedSize();
  } catch (const std::exception&) {
    // The usual size stands in; a file that cannot be read reports itself
    // when the field is written.
  }
  const std::string tooLong = "The specified name can have a maximum of " + std::to_string(size) +
                              " characters, please respecify.";
  for (;;) {
    std::optional<std::string> answer = ui::InputBox(prompt, title, defaultText);
    if (!answer) return "";
    // Confirming the old name unchanged ends a rename just as Cancel does.
    if (renaming && *answer == defaultText) return "";
    const std::string name = Trim(*answer);
    if (name.empty()) return "";
    bool taken = false;
    // The row being renamed is left out, so a change of case alone is allowed: "yield" may become
    // "Yield" unless another row already has that name in some case. Adding passes -1, which
    // excludes no row.
    for (int i = 0; i < ListFields->count(); ++i)
      if (i != except &&
          ListFields->item(i)->text().compare(Q(name), Qt::CaseInsensitive) == 0)
        taken = true;
    if (!renaming && taken) {
      ui::MsgBox("A field already exists with the specified name, please specify a unique field name.",
                 ui::Buttons::OK, ui::Icon::Information);
      continue;
    }
    // With a size of 50, a name of 50 characters passes and one of 51 is asked for again. A size
    // of 0 or less sets no limit.
    if (size > 0 && Len(name) > static_cast<std::size_t>(size)) {
      ui::MsgBox(tooLong, ui::Buttons::OK, ui::Icon::Information);
      continue;
    }
    if (renaming && taken) {
      ui::MsgBox("A field of the specified name already exists, please respecify.");
      continue;
    }
    return name;
  }
}

void frmMsdData::cmdAddField_Click() {
  double id = 0;
  if (!ShownExperiment(id)) {
    ui::MsgBox("An experiment must be selected first.", ui::Buttons::OK, ui::Icon::Information);
    CboExp->setFocus();
    return;
  }
  const std::string name = AskFieldName("Specify data field name:", "Add data field", "", -1, false);
  if (name.empty()) return;
  ui::BusyPointer busy;
  if (Dc_Msd->HasRecordset()) Dg_Msd->Commit();
  try {
    // The grid is moved to the new name before the row is added, so that the row lands in the set
    // on show. A field exists in the file only through its rows, hence the row that carries just
    // the two keys.
    Dc_Msd->SetRecordSource(kVariableRows, {id, name});
    Dc_Msd->Refresh();
    db::Recordset& rs = Dc_Msd->Recordset();
    rs.AddNew();
    rs.SetValue("ExpID", id);
    rs.SetValue("FieldName", name);
    rs.Update();
  } catch (const std::exception& e) {
    // A row that was begun but not stored is dropped, so that the recordset does not stay in edit
    // mode.
    if (Dc_Msd->HasRecordset() && Dc_Msd->Recordset().GetEditMode() != db::EditMode::None)
      Dc_Msd->Recordset().CancelUpdate();
    ShowError("The field '" + name + "' could not be added.", e);
    return;
  }
  // The name goes to the end of the list and takes its sorted place when ListVariables next reads
  // the names.
  ListFields->addItem(Q(name));
  for (int i = 0; i < ListFields->count(); ++i)
    if (ListFields->item(i)->text() == Q(name)) {
      // setCurrentRow fires no signal for a row that is already current, so its rows are then
      // loaded by a direct call.
      if (ListFields->currentRow() == i) ListFields_Click();
      ListFields->setCurrentRow(i);
      break;
    }
  Dg_Msd->show();
}

void frmMsdData::RenameMeasuredField() {
  std::string old;
  double id = 0;
  if (!SelectedField(old) || !ShownExperiment(id)) {
    ui::MsgBox("A field must be selected.", ui::Buttons::OK, ui::Icon::Information);
    return;
  }
  const int row = ListFields->currentRow();
  const std::string name = AskFieldName("Enter new field name:", "Rename field", old, row, true);
  if (name.empty() || name == old) return;
  ui::BusyPointer busy;
  // The rename runs on a connection of its own, so an open cell edit is written first through the
  // grid's.
  if (Dc_Msd->HasRecordset()) Dg_Msd->Commit();
  try {
    db::Connection xdb(lblXdbFile_);
    db::Transaction tx(xdb);
    // Only this experiment's rows change; a field of the same name in another experiment keeps it.
    xdb.Execute("UPDATE [Measured_Data] SET [FieldName] = ? WHERE [ExpID] = ? AND [FieldName] = ?",
                {name, id, old});
    tx.Commit();
  } catch (const std::exception& e) {
    ShowError("The field '" + old + "' could not be renamed.", e);
    return;
  }
  ListFields->item(row)->setText(Q(name));
  // The grid's query still asks for the old name, so the rows are queried again under the new one.
  ListFields_Click();
}

void frmMsdData::DeleteMeasuredField() {
  std::string name;
  if (!SelectedField(name)) {
    ui::MsgBox("A field must be selected first.", ui::Buttons::OK, ui::Icon::Information);
    return;
  }
  if (!MsdHasRows()) return;
  if (!ui::AskDelete("Delete field '" + name + "' and all associated data?"))
    return;
  if (!DeleteShownRows(name)) return;
  // With signals on, taking out the current entry would make a neighbour current and load its
  // rows. The window is to show no field instead.
  ListFields->blockSignals(true);
  delete ListFields->takeItem(ListFields->currentRow());
  ListFields->setCurrentRow(-1);
  ListFields->blockSignals(false);
  Dg_Msd->hide();
  lblGridCaption->clear();
}

// ---- Observations ----

void frmMsdData::AddMeasuredRecord() {
  std::string name;
  double id = 0;
  if (!SelectedField(name) || !ShownExperiment(id)) {
    if (ListFields->count() == 0) {
      ui::MsgBox("A field must be added first.", ui::Buttons::OK, ui::Icon::Information);
    } else {
      ui::MsgBox("A field must be selected.", ui::Buttons::OK, ui::Icon::Information);
      ListFields->setFocus();
    }
    return;
  }
  ui::BusyPointer busy;
  // AddRow is given the two keys because their columns are hidden from the user, and the grid's
  // query finds a row only by them.
  if (!Dg_Msd->AddRow({{"ExpID", id}, {"FieldName", name}})) return;
  Dg_Msd->show();
  ui::DoEvents();
  try {
    // Reading again puts the new row in its sorted place.
    Dc_Msd->Refresh();
  } catch (const std::exception& e) {
    ShowError("The measured data of field '" + name + "' could not be read.", e);
    return;
  }
  HideKeyColumns();
  // The new row has no date yet, so it sorts first.
  if (MsdHasRows()) Dc_Msd->MoveFirst();
  Dg_Msd->setFocus();
  for (int c = 0; c < Dc_Msd->Recordset().FieldCount(); ++c)
    if (!Dg_Msd->isColumnHidden(c)) {
      // Row 0 is the record that MoveFirst made current; the cursor goes to its first visible
      // column.
      Dg_Msd->setCurrentIndex(Dg_Msd->model()->index(0, c));
      break;
    }
}

void frmMsdData::ConfirmDeleteRecord() {
  std::string name;
  if (!SelectedField(name) || !Dc_Msd->HasRecordset()) return;
  // Positions start at 1, so a lower value means that no record is current.
  if (Dc_Msd->Recordset().AbsolutePosition() < 1) return;
  if (!ui::AskDelete("Delete current record?"))
    return;
  DeleteGridRecord(Dg_Msd);
}

void frmMsdData::DeleteAllFieldRecords() {
  std::string name;
  if (!SelectedField(name) || !MsdHasRows()) return;
  if (!ui::AskDelete("Delete all records for the selected field?"))
    return;
  // The field's entry stays in the list. As names are read from the rows, it is missing after the
  // next ListVariables unless a record is added before.
  DeleteShownRows(name);
}

// ---- Notes, import, help, close ----

void frmMsdData::SaveMsdNotes() {
  if (loadingNotes_ || !Dc_Notes->HasRecordset()) return;
  db::Recordset& rs = Dc_Notes->Recordset();
  // Without a current row there is nothing to write the text to.
  if (rs.Bof() || rs.Eof()) return;
  try {
    rs.SetValue("Notes", txtNotes->toPlainText().toStdString());
    rs.Update();
    notesErrorShown_ = false;
  } catch (const std::exception& e) {
    // The failed edit is taken back, but the typed text stays in the box and is tried again as a
    // whole at the next change.
    if (rs.GetEditMode() != db::EditMode::None) rs.CancelUpdate();
    // One message per failure, not one per keystroke.
    if (notesErrorShown_) return;
    notesErrorShown_ = true;
    ui::MsgBox(db::FailureText("The notes could not be saved", e), ui::Buttons::OK,
               ui::Icon::Exclamation);
  }
}

void frmMsdData::ImportMeasuredData() {
  // The window's file may since lead to one of the program's own files.
  if (RefusedAsOwnFileToChange(lblXdbFile_)) return;
  // A file that left its name takes no import: the window shows the file
  // now at the name first, and the user imports into it with another click.
  if (lostFile_->Lost()) {
    OpenMsdDatabase();
    return;
  }
  ui::FileDialogOptions options;
  options.fileName = "*.*";
  options.filter = "DSSAT files (*.??T)|*.??T|All files (*.*)|*.*";
  options.title = "Select file to import...";
  options.fileMustExist = true;
  MainFrame* main = MainWindow();
  options.initialDir = main && !main->LastImpXDir.empty() ? main->LastImpXDir : ProgramFolder();
  std::optional<std::string> file = ui::OpenFileDialog(options);
  // The dialog starts with "*.*" as its file name, so an answer that contains a star is a pattern
  // and not a file.
  if (!file || file->empty() || file->find('*') != std::string::npos) return;
  if (!FileExists(*file) || !FileExists(lblXdbFile_)) return;

  tfile::TFileImportSummary s;
  {
    // The import lets events run as it shows its caption: an operation of
    // its own, ended as it returns.
    ui::Operation operation;
    ui::BusyPointer busy;
    const QString caption = windowTitle();
    setWindowTitle("Importing measured data...");
    ui::DoEvents();
    // The import writes through its own connection, so an open cell edit is stored before it
    // starts.
    if (Dc_Msd->HasRecordset()) Dg_Msd->Commit();
    try {
      db::Connection xdb(lblXdbFile_);
      s = tfile::ImportTFile(xdb, *file);
    } catch (const std::exception& e) {
      // A failure to open goes into the same summary as the import's own result, so the one
      // message at the end serves both.
      s.refused = true;
      s.message =
          db::FailureText("The experiment file could not be opened: " + lblXdbFile_ + "\n", e);
    }
    // The caption has to come back exactly, because FindMsdWindow finds the open window by it.
    setWindowTitle(caption);
    // The shown experiment's variables again, on the variable shown before.
    if (s.committed) {
      std::string shown;
      // The name is kept because ListVariables empties the list and selects the first entry. If
      // the name is no longer listed, that first entry stays shown.
      const bool hadField = SelectedField(shown);
      ListVariables();
      if (hadField)
        for (int i = 0; i < ListFields->count(); ++i)
          if (ListFields->item(i)->text().compare(Q(shown), Qt::CaseInsensitive) == 0)
            ListFields->setCurrentRow(i);
    }
  }
  // The message comes after the block, so that the operation and the busy pointer have ended
  // before the box waits.
  ui::MsgBox(s.message, ui::Buttons::OK,
             s.refused ? ui::Icon::Exclamation : ui::Icon::Information);
}

void frmMsdData::ShowMsdDataHelp() { ShowHelpTopic("Other Topics: Measured Data"); }

void frmMsdData::CloseMsdDataWindow() {
  if (Dc_Msd->HasRecordset()) Dg_Msd->Commit();
  close();
  // close() has marked the window for deletion, so no member may be used once the events have run.
  ui::DoEvents();
}

// ---- Opening ----

namespace {

// The open window captioned so: a child of the main window, or a top-level
// window when there is no main window.
frmMsdData* FindMsdWindow(const std::string& caption) {
  const QString wanted = Q(caption);
  if (MainFrame* main = MainWindow()) {
    QMdiSubWindow* sub = main->FindChild(caption);
    // The cast gives null when the child with this caption holds another kind of window.
    return sub ? qobject_cast<frmMsdData*>(sub->widget()) : nullptr;
  }
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<frmMsdData*>(w); form && w->windowTitle() == wanted) return form;
  return nullptr;
}

}  // namespace

QWidget* OpenMeasuredDataWindowFor(const std::string& xdbFile, const std::string& idText,
                                   bool switchOpenWindow) {
  const std::string caption = kCaptionPrefix + xdbFile;
  frmMsdData* form = FindMsdWindow(caption);
  const bool isNew = form == nullptr;
  if (isNew) {
    form = new frmMsdData();
    form->setWindowTitle(Q(caption));
    if (MainFrame* main = MainWindow())
      main->AddChild(form)->show();
    else
      form->show();
    ui::DoEvents();
    // The file comes before the id, because ShowMsdExperiment looks the id up in the experiment
    // list that this call reads.
    form->SetXdbFile(xdbFile);
  }
  ShowInFront(form);
  form->setFocus();
  if (!idText.empty() && (isNew || switchOpenWindow)) form->SetExpID(idText);
  return form;
}

}  // namespace kelvo
