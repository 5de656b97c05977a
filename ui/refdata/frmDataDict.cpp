// The data-dictionary window (see frmDataDict.h).
#include "ui/refdata/frmDataDict.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "foundation/FieldAccess.h"
#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "platform/ui/Ui.h"
#include "ui/common/EditorGrids.h"
#include "ui/common/FileEditor.h"
#include "ui/common/GridPattern.h"
#include "ui/common/WindowUtil.h"
#include "platform/db/Failure.h"

namespace kelvo {

namespace {

// Shows a dictionary file in two linked grids: choosing a table loads its rows above, and each
// completed move there loads the valid values of the current row's field below. A grid's pending
// edits are committed before its rows are replaced, copied or deleted. SuppressDataEvents is
// raised while a row is added and the rows are read again. After adding a dictionary row, the
// lower grid is therefore brought up to date by a direct call to ShowFieldChoices.
constexpr const char* kFieldRows =
    "SELECT * FROM [Data_Dictionary] WHERE [Table] = ? ORDER BY [dbnum]";
// The choices are found by field name alone, so fields of the same name in two tables share one
// list of valid values.
constexpr const char* kChoiceRows =
    "SELECT * FROM [Data_Field_Choices] WHERE [Field] = ? ORDER BY [dbnum]";
// The valid values shown for a row without a field name: normally none.
constexpr const char* kNoField = "XX";

// font() hands back a read-only reference, so a copy is changed and set again.
void SetBold(QGroupBox* frame) {
  QFont f = frame->font();
  f.setBold(true);
  frame->setFont(f);
}

}  // namespace

frmDataDict::frmDataDict(QWidget* parent) : QWidget(parent) {
  // Closing the window also deletes it, so no pointer to the form may be kept past its close.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("frmDataDict");
  setWindowTitle("Data Dictionary");
  resize(Px(6870), Px(6870));

  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  CmdClose = SmallButton("X", "Close", this);
  CmdClose->setObjectName("CmdClose");
  cboTable = new QComboBox(this);
  // The box can be typed in, but NoInsert keeps typed text out of the list. The text may then
  // differ from the current entry, which is what ChosenTable tests.
  cboTable->setEditable(true);
  cboTable->setInsertPolicy(QComboBox::NoInsert);
  cboTable->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  cboTable->setMinimumWidth(220);
  top->addWidget(CmdClose);
  top->addWidget(new QLabel("Table:", this));
  top->addWidget(cboTable);
  top->addStretch();
  outer->addLayout(top);

  Dc_FieldData = new qt::DataControl(this);
  Dc_DataChoices = new qt::DataControl(this);
  // Dc_DD has no grid; it only runs the query that fills the table list.
  Dc_DD = new qt::DataControl(this);

  // One frame per grid: "+", "-" and "C" with the data control's caption above the grid.
  auto frame = [this](const char* title, QPushButton*& add, QPushButton*& remove,
                      QPushButton*& copy, QLabel*& caption, qt::DataGrid*& grid,
                      qt::DataControl* dc, const char* gridName, const char* tag) {
    // The widgets go back through the reference parameters, so one call sets the members of one
    // frame. The title and the tag are separate: the tag carries the table name.
    auto* box = new QGroupBox(title, this);
    SetBold(box);
    auto* v = new QVBoxLayout(box);
    auto* bar = new QHBoxLayout();
    add = SmallButton("+", nullptr, box);
    remove = SmallButton("-", nullptr, box);
    copy = SmallButton("C", nullptr, box);
    caption = PositionLabel(box);
    for (QWidget* w : std::initializer_list<QWidget*>{add, remove, copy, caption}) bar->addWidget(w);
    bar->addStretch();
    v->addLayout(bar);
    grid = new qt::DataGrid(box);
    grid->setObjectName(gridName);
    grid->SetTag(tag);
    grid->SetDataControl(dc);
    HideRowNumber(grid);
    v->addWidget(grid, 1);
    return box;
  };
  Frame1 = frame("Field Data", cmdAddField, cmdDeleteField, CmdCopy_FieldData, lblFieldData,
                 Dg_FieldData, Dc_FieldData, "Dg_FieldData", "Data_Dictionary");
  Frame2 = frame("Data Values", cmdAddDataChoice, cmdDeleteDataChoice, CmdCopy_DataChoices,
                 lblDataChoices, Dg_DataChoices, Dc_DataChoices, "Dg_DataChoices",
                 "Data_Field_Choices");
  outer->addWidget(Frame1, 1);
  outer->addWidget(Frame2, 1);

  // Enter moves on as Tab does; edits are written when the grid loses the focus.
  GridPatternOptions o;
  // Because the commit waits until the grid is left, code that replaces the rows while the focus
  // is still inside must call Commit itself.
  o.commit = GridPatternOptions::Commit::OnLeave;
  AttachGridPattern(Dg_FieldData, nullptr, o);
  AttachGridPattern(Dg_DataChoices, nullptr, o);
  connect(Dg_FieldData, &qt::DataGrid::AfterColEdit, this, [this](int c) { KeepTableNamed(c); });

  // This connection links the two grids: when the upper one has settled on a row, the lower one is
  // read for that row's field.
  connect(Dc_FieldData, &qt::DataControl::MoveComplete, this, [this] { ShowFieldChoices(); });
  connect(Dc_DataChoices, &qt::DataControl::PositionChanged, this, [this](long) { ShowRecordPosition(); });
  connect(Dc_DataChoices, &qt::DataControl::RowsReset, this, [this] { ShowRecordPosition(); });
  // activated comes only from the user's choice, not from setCurrentIndex, so SetTableList has to
  // call cboTable_Click itself.
  connect(cboTable, &QComboBox::activated, this, [this](int) { cboTable_Click(); });
  connect(CmdClose, &QPushButton::clicked, this, [this] { CloseDataDictWindow(); });
  connect(cmdAddField, &QPushButton::clicked, this, [this] { AddDictionaryField(); });
  connect(cmdAddDataChoice, &QPushButton::clicked, this, [this] { AddFieldChoice(); });
  connect(CmdCopy_FieldData, &QPushButton::clicked, this, [this] { CopyFieldRow(); });
  connect(CmdCopy_DataChoices, &QPushButton::clicked, this, [this] { CopyChoiceRow(); });
  connect(cmdDeleteField, &QPushButton::clicked, this, [this] { ConfirmDeleteRecord(Dg_FieldData); });
  connect(cmdDeleteDataChoice, &QPushButton::clicked, this,
          [this] { ConfirmDeleteRecord(Dg_DataChoices); });

  // Load: the dictionary file of the program folder, its tables listed.
  const std::optional<std::string> ddb =
      RequiredProgramFile(this, kDictionaryDbName, "Data dictionary file");
  // Without the file no control gets a connection and no recordset exists. The HasRecordset tests
  // in the other methods cover this state.
  if (!ddb) {
    usable_ = false;
    return;
  }
  ddbPath_ = *ddb;
  ui::BusyPointer busy;
  const QString caption = windowTitle();
  setWindowTitle(" Connecting...");
  for (qt::DataControl* dc : {Dc_DD, Dc_FieldData, Dc_DataChoices}) dc->SetConnectionString(ddbPath_);
  ui::DoEvents();
  // This must follow the connection strings, since it reads the table list and goes on to load
  // both grids for the first table.
  SetTableList();
  setWindowTitle(caption);
}

// A grid without a recordset, as after a load that found no file, has nothing to write and is
// passed over.
void frmDataDict::closeEvent(QCloseEvent* event) {
  // What the grids hold unwritten goes to the file before the window goes.
  for (qt::DataGrid* g : {Dg_FieldData, Dg_DataChoices})
    if (g->Control()->HasRecordset()) g->Commit();
  QWidget::closeEvent(event);
}

// Callers may still hold a BusyPointer here, so the normal pointer is restored before the message
// waits for an answer.
void frmDataDict::ShowError(const std::string& what, const std::exception& e) {
  ui::SetBusyPointer(false);
  ui::MsgBox(db::FailureText(what + "\n", e), ui::Buttons::OK, ui::Icon::Exclamation);
}

// The text must equal the current entry exactly. With the entry "Crop" current and "Cro" typed,
// the answer is false and the caller's string stays untouched.
bool frmDataDict::ChosenTable(std::string& table) const {
  const int index = cboTable->currentIndex();
  if (index < 0 || cboTable->currentText() != cboTable->itemText(index)) return false;
  table = cboTable->itemText(index).toStdString();
  return true;
}

bool frmDataDict::CurrentField(std::string& field) const {
  if (!Dc_FieldData->HasRecordset()) return false;
  db::Recordset& rs = Dc_FieldData->Recordset();
  // Positions count from 1, so a value below 1 means there is no current row to read.
  if (rs.AbsolutePosition() < 1) return false;
  const db::Value& v = rs.GetValue("Field");
  // Only a null counts as a missing name; an empty text is still returned as a field name.
  if (v.IsNull()) return false;
  field = v.ToText();
  return true;
}

void frmDataDict::SetTableList() {
  cboTable->clear();
  try {
    Dc_DD->SetRecordSource(
        "SELECT DISTINCT [Table] FROM [Data_Dictionary] WHERE [Table] IS NOT NULL ORDER BY [Table]");
    Dc_DD->Refresh();
    db::Recordset& rs = Dc_DD->Recordset();
    for (long r = 0; r < rs.RecordCount(); ++r) cboTable->addItem(Q(rs.ValueAt(r, 0).ToText()));
  } catch (const std::exception& e) {
    ShowError("The tables of the data dictionary could not be read.", e);
    return;
  }
  // With no table listed there is nothing to choose, and the grids are left as they are.
  if (cboTable->count() == 0) return;
  cboTable->setCurrentIndex(0);
  cboTable_Click();
}

void frmDataDict::cboTable_Click() {
  std::string table;
  if (!ChosenTable(table)) return;
  ui::BusyPointer busy;
  // The edits belong to the table shown so far and must be written before the record source
  // changes. shownTable_ still names that table during this commit.
  if (Dc_FieldData->HasRecordset()) Dg_FieldData->Commit();
  try {
    shownTable_ = table;
    Dc_FieldData->SetRecordSource(kFieldRows, {table});
    Dc_FieldData->Refresh();
  } catch (const std::exception& e) {
    ShowError("The dictionary rows of table '" + table + "' could not be read.", e);
    return;
  }
  Frame1->setTitle(Q("Field data for table '" + table + "'"));
  // An empty table reports no move: its valid values are emptied here.
  if (Dc_FieldData->Recordset().RecordCount() == 0) ShowFieldChoices();
}

// Besides each completed move, this runs after rows were added, copied or deleted and for an empty
// table, so it has to cope with having no current row.
void frmDataDict::ShowFieldChoices() {
  if (!Dc_FieldData->HasRecordset()) return;
  db::Recordset& rs = Dc_FieldData->Recordset();
  std::string field;
  bool named = false;
  if (rs.RecordCount() > 0) {
    // Off either end of the rows, the method only moves to a real row and returns. That move
    // reports its own completion, which calls this method again; going on here would read the
    // choices twice.
    if (rs.Bof()) {
      Dc_FieldData->MoveFirst();
      return;
    }
    if (rs.Eof()) {
      Dc_FieldData->MoveLast();
      return;
    }
    named = CurrentField(field);
  }
  lblFieldData->setText(named ? Q(PositionCaption(Dc_FieldData)) : QString("Field Data"));
  // The lower grid may still hold an edit for the previous field; it is written before the rows
  // are replaced.
  if (Dc_DataChoices->HasRecordset()) Dg_DataChoices->Commit();
  try {
    // An unnamed row is queried with "XX" instead of a name. As this normally matches nothing, the
    // lower grid empties instead of keeping the previous field's values.
    Dc_DataChoices->SetRecordSource(kChoiceRows, {named ? field : std::string(kNoField)});
    Dc_DataChoices->Refresh();
  } catch (const std::exception& e) {
    ShowError("The valid values of field '" + field + "' could not be read.", e);
    return;
  }
  Frame2->setTitle(named ? Q("Data choices for field '" + field + "'") : QString("Data choices"));
}

// Connected to both the position change and the row reset, so the label also changes when a new
// set of rows arrives without a move.
void frmDataDict::ShowRecordPosition() {
  const bool rows = Dc_DataChoices->HasRecordset() && Dc_DataChoices->Recordset().RecordCount() > 0;
  lblDataChoices->setText(rows ? Q(PositionCaption(Dc_DataChoices)) : QString("Data Choices"));
}

// A dictionary row always names its table: the grid shows one table's rows,
// and a row whose table were emptied would vanish from every list.
void frmDataDict::KeepTableNamed(int column) {
  if (!Dc_FieldData->HasRecordset()) return;
  db::Recordset& rs = Dc_FieldData->Recordset();
  // The column is recognised by name without regard to case, so its place in the SELECT * result
  // does not matter.
  if (column < 0 || column >= rs.FieldCount() || UpperCase(rs.FieldName(column)) != "TABLE") return;
  if (rs.AbsolutePosition() < 1 || !rs.GetValue(column).IsNull()) return;
  ui::MsgBox("A dictionary row must name its table; the table '" + shownTable_ + "' is kept.",
             ui::Buttons::OK, ui::Icon::Information);
  try {
    rs.SetValue(column, shownTable_);
  } catch (const std::exception&) {
    // If the name cannot be put back, the pending change is dropped, so the row does not keep an
    // emptied table name.
    rs.CancelUpdate();
  }
  // The value was changed in the recordset behind the grid, so the grid must read the row again to
  // show it.
  Dg_FieldData->Model()->ReloadCurrentRow();
}

void frmDataDict::AddDictionaryField() {
  std::string table;
  if (!ChosenTable(table)) {
    ui::MsgBox("A table must be selected first.", ui::Buttons::OK, ui::Icon::Information);
    cboTable->setFocus();
    return;
  }
  // The chosen table can differ from the one on display. It is loaded first, so that the new row
  // appears among the rows of its own table.
  if (table != shownTable_) cboTable_Click();
  ui::BusyPointer busy;
  Dg_FieldData->Commit();
  // While this flag is up, the add, the reread and the move count as one step; it has to come down
  // on every way out.
  SuppressDataEvents = true;
  bool added = Dg_FieldData->AddRow({{"Table", table}});
  if (added) {
    try {
      Dc_FieldData->Refresh();
      // The rows are sorted by dbnum, so the last row is the new one provided it received the
      // highest number.
      Dc_FieldData->MoveLast();
    } catch (const std::exception& e) {
      added = false;
      // Lowered before the message, because a message box handles events while it waits.
      SuppressDataEvents = false;
      ShowError("The dictionary rows could not be read again.", e);
    }
  }
  SuppressDataEvents = false;
  if (!added) return;
  // Called after the flag is down, so that the lower grid follows the new row, which has no field
  // name yet and thus shows no choices.
  ShowFieldChoices();
  Dg_FieldData->show();
  Dg_FieldData->setFocus();
}

void frmDataDict::AddFieldChoice() {
  std::string field;
  if (!CurrentField(field)) {
    ui::MsgBox("A field must be selected first.", ui::Buttons::OK, ui::Icon::Information);
    return;
  }
  ui::BusyPointer busy;
  Dg_DataChoices->Commit();
  SuppressDataEvents = true;
  // The field name is filled in at once, since the lower grid selects by it and a row without it
  // would not be found on the reread.
  bool added = Dg_DataChoices->AddRow({{"Field", field}});
  if (added) {
    try {
      Dc_DataChoices->Refresh();
      Dc_DataChoices->MoveLast();
    } catch (const std::exception& e) {
      added = false;
      SuppressDataEvents = false;
      ShowError("The valid values could not be read again.", e);
    }
  }
  SuppressDataEvents = false;
  if (added) Dg_DataChoices->setFocus();
}

// A copy of a dictionary row takes every value but the field name: a table
// holds one row per field, and the user names the copy in the grid.
void frmDataDict::CopyFieldRow() {
  // Committing first lets the copy include what was just typed.
  Dg_FieldData->Commit();
  // The null value replaces the field name in the copy. The choices are then read again for the
  // row that is current.
  if (CopyGridRecord(Dg_FieldData, std::string("Field"), db::Value())) ShowFieldChoices();
}

void frmDataDict::CopyChoiceRow() {
  Dg_DataChoices->Commit();
  CopyGridRecord(Dg_DataChoices);
}

void frmDataDict::ConfirmDeleteRecord(qt::DataGrid* grid) {
  qt::DataControl* dc = grid->Control();
  if (!dc->HasRecordset() || dc->Recordset().AbsolutePosition() < 1) return;
  if (!ui::AskDelete("Delete current record?"))
    return;
  // The commit comes after the question, so answering no leaves an unfinished edit as it was.
  grid->Commit();
  // Only a deletion in the upper grid can change the current field, so only then are the choices
  // read again.
  if (DeleteGridRecord(grid) && grid == Dg_FieldData) ShowFieldChoices();
}

void frmDataDict::CloseDataDictWindow() {
  // close() runs closeEvent, which writes the pending edits. No member is used afterwards, since
  // the form may be deleted from then on.
  close();
  ui::DoEvents();
}

}  // namespace kelvo
