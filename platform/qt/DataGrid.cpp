// Data grid: the recordset model and the view that keeps the data control's
// current row and the grid's current row together.
#include "platform/qt/DataGrid.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QRegularExpression>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <optional>

#include "platform/db/Failure.h"
#include "platform/ui/Ui.h"

namespace kelvo::qt {

namespace {

constexpr int kSingleType = 4;  // field type code of a 32-bit real
constexpr int kDateType = 7;    // field type code of a date (a day serial)

// Day 0 of the day serial that date columns hold.
QDate SerialDayZero() { return QDate(1899, 12, 30); }

// A date column's value as the grid shows it: mm/dd/yyyy for a whole day.
QString DateText(double serial) {
  if (serial == static_cast<double>(static_cast<long long>(serial))) {
    QDate d = SerialDayZero().addDays(static_cast<long long>(serial));
    if (d.isValid()) return d.toString("MM/dd/yyyy");
  }
  return QString::fromStdString(db::FormatNumber(serial));
}

// The day serial of a date typed as m/d/yyyy; nothing when it is not a date.
std::optional<double> ParseDate(const QString& text) {
  static const QRegularExpression pattern(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4})\s*$)");
  QRegularExpressionMatch m = pattern.match(text);
  if (!m.hasMatch()) return std::nullopt;
  QDate d(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
  if (!d.isValid()) return std::nullopt;
  return static_cast<double>(SerialDayZero().daysTo(d));
}

// The whole refusal, with the file and the statement, goes to the program's
// log (standard error); the user is told the field and the value only.
void LogRefusal(const db::Error& e) { qWarning("Refused by the database: %s", e.what()); }

// What a grid says of a write the database refused: nothing when the file
// left its name and a watch over it lets go of it (the watch tells the
// user once, naming the file); else the refusal in the user's words, a
// file that left its name named.
QString RefusalText(const db::Error& e, DataControl* control) {
  LogRefusal(e);
  if (!e.LeftItsName()) return QString::fromStdString(db::UserMessage(e));
  if (control && control->TellFileLost()) return {};
  return QString::fromStdString(db::FailureText("", e));
}

}  // namespace

RecordsetModel::RecordsetModel(DataControl* control, QObject* parent)
    : QAbstractTableModel(parent), control_(control) {
  Reload();
}

int RecordsetModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_ + (HasNewRowLine() ? 1 : 0);
}

bool RecordsetModel::HasNewRowLine() const {
  return addNew_ && !readOnly_ && control_ && control_->HasRecordset() &&
         control_->Recordset().IsUpdatable();
}

void RecordsetModel::SetReadOnly(bool readOnly) {
  if (readOnly == readOnly_) return;
  if (!addNew_) {
    readOnly_ = readOnly;
    return;
  }
  beginResetModel();  // the new-row line comes or goes with it
  readOnly_ = readOnly;
  endResetModel();
}

void RecordsetModel::SetAllowAddNew(bool on) {
  if (on == addNew_) return;
  beginResetModel();
  addNew_ = on;
  endResetModel();
}

int RecordsetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

db::Value RecordsetModel::Value(int row, int column) const {
  const int n = columnCount();
  if (row < 0 || row >= rows_ || column < 0 || column >= n) return {};
  return cells_[static_cast<size_t>(row) * n + column];
}

QString RecordsetModel::Text(int row, int column) const {
  const db::Value v = Value(row, column);
  if (v.IsNull()) return {};
  if (types_[column] == kSingleType && v.IsNumber())
    return QString::fromStdString(db::FormatSingle(static_cast<float>(*v.ToNumber())));
  if (types_[column] == kDateType && v.IsNumber()) return DateText(*v.ToNumber());
  return QString::fromStdString(v.ToText());
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole || role == Qt::EditRole) return Text(index.row(), index.column());
  return {};
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal)
    return section >= 0 && section < columnCount() ? names_[section] : QVariant();
  if (section == rows_ && HasNewRowLine()) return QStringLiteral("*");
  return section + 1;
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (!readOnly_ && control_ && control_->HasRecordset() && control_->Recordset().IsUpdatable())
    f |= Qt::ItemIsEditable;
  return f;
}

bool RecordsetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
    return false;
  db::Recordset& rs = control_->Recordset();
  const QString text = value.toString();
  if (text == Text(index.row(), index.column())) return true;  // nothing changed
  lastError_.clear();
  db::Value typed = text.isEmpty() ? db::Value() : db::Value(text.toStdString());
  if (types_[index.column()] == kDateType && !text.isEmpty()) {
    std::optional<double> serial = ParseDate(text);
    if (!serial) {
      lastError_ = "'" + text + "' is not a date: dates use the format mm/dd/yyyy.";
      emit EditRefused(lastError_);
      return false;
    }
    typed = db::Value(*serial);
  }
  if (index.row() >= rows_) return AddRowFromLine(index, typed);
  try {
    if (rs.AbsolutePosition() != index.row() + 1) control_->MoveTo(index.row() + 1);
    rs.SetValue(index.column(), typed);
  } catch (const db::Error& e) {
    lastError_ = RefusalText(e, control_);
    if (!lastError_.isEmpty()) emit EditRefused(lastError_);
    return false;
  }
  cells_[static_cast<size_t>(index.row()) * columnCount() + index.column()] =
      rs.GetValue(index.column());
  emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
  emit CellEdited(index.column());
  return true;
}

bool RecordsetModel::AddRowFromLine(const QModelIndex& index, const db::Value& typed) {
  db::Recordset& rs = control_->Recordset();
  try {
    rs.AddNew();
    rs.SetValue(index.column(), typed);
    rs.Update();
  } catch (const db::Error& e) {
    if (rs.GetEditMode() != db::EditMode::None) rs.CancelUpdate();
    lastError_ = RefusalText(e, control_);
    if (!lastError_.isEmpty()) emit EditRefused(lastError_);
    return false;
  }
  // The line becomes the new row (an editor open on it stays on that row)
  // and a new line follows below it.
  const int row = rows_;
  const int n = columnCount();
  const long added = rs.RecordCount() - 1;
  beginInsertRows(QModelIndex(), row + 1, row + 1);
  ++rows_;
  for (int c = 0; c < n; ++c) cells_.push_back(rs.ValueAt(added, c));
  endInsertRows();
  if (n > 0) emit dataChanged(this->index(row, 0), this->index(row, n - 1));
  emit headerDataChanged(Qt::Vertical, row, row + 1);
  emit CellEdited(index.column());
  return true;
}

void RecordsetModel::Reload() {
  beginResetModel();
  names_.clear();
  types_.clear();
  cells_.clear();
  rows_ = 0;
  if (control_ && control_->HasRecordset()) {
    db::Recordset& rs = control_->Recordset();
    const int n = rs.FieldCount();
    for (int c = 0; c < n; ++c) {
      names_.push_back(QString::fromStdString(rs.FieldName(c)));
      types_.push_back(rs.FieldType(c));
    }
    rows_ = static_cast<int>(rs.RecordCount());
    cells_.reserve(static_cast<size_t>(rows_) * n);
    for (long r = 0; r < rows_; ++r)
      for (int c = 0; c < n; ++c) cells_.push_back(rs.ValueAt(r, c));
  }
  endResetModel();
}

void RecordsetModel::ReloadCurrentRow() {
  if (!control_ || !control_->HasRecordset()) return;
  db::Recordset& rs = control_->Recordset();
  if (rs.RecordCount() != rows_) {
    Reload();
    return;
  }
  const long p = rs.AbsolutePosition();
  if (p < 1 || p > rows_) return;
  const int n = columnCount();
  for (int c = 0; c < n; ++c) cells_[static_cast<size_t>(p - 1) * n + c] = rs.GetValue(c);
  if (n > 0) emit dataChanged(index(p - 1, 0), index(p - 1, n - 1));
}

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), model_(new RecordsetModel(nullptr, this)) {
  setModel(model_);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::HeadClick);
  // The focus may leave from a cell editor (Enter opens the next cell's
  // editor): the grid itself then gets no focus-out, yet it has been left.
  focusLink_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (!focusInside_ || !old || old == this || !isAncestorOf(old)) return;
    if (now && (now == this || isAncestorOf(now))) return;
    focusInside_ = false;
    emit LostFocus();
  });
}

// The focus moves while the base widget closes; by then this grid is no
// longer a DataGrid, so its watcher goes first.
DataGrid::~DataGrid() { disconnect(focusLink_); }

void DataGrid::SetDataControl(DataControl* control) {
  disconnect(resetLink_);
  disconnect(positionLink_);
  control_ = control;
  auto* old = model_;
  model_ = new RecordsetModel(control, this);
  model_->SetAllowAddNew(allowAddNew_);
  setModel(model_);
  delete old;
  if (!control) return;
  connect(model_, &RecordsetModel::CellEdited, this, &DataGrid::AfterColEdit);
  connect(model_, &RecordsetModel::EditRefused, this, &DataGrid::ShowError);
  resetLink_ = connect(control, &DataControl::RowsReset, model_, &RecordsetModel::Reload);
  positionLink_ = connect(control, &DataControl::PositionChanged, this, &DataGrid::FollowPosition);
  if (control->HasRecordset()) FollowPosition(control->Recordset().AbsolutePosition());
}

void DataGrid::SetAllowAddNew(bool on) {
  allowAddNew_ = on;
  model_->SetAllowAddNew(on);
}

void DataGrid::SetTag(const QString& table) { setProperty("Tag", table); }

QString DataGrid::Tag() const { return property("Tag").toString(); }

void DataGrid::SetReadOnly(bool readOnly) {
  model_->SetReadOnly(readOnly);
  setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                           : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
}

void DataGrid::Refuse(const db::Error& e) {
  const QString text = RefusalText(e, control_);
  if (!text.isEmpty()) ShowError(text);
}

void DataGrid::ShowError(const QString& text) {
  if (!ui::Installed()) return;
  if (state() != QAbstractItemView::EditingState) {
    ui::MsgBox(text.toStdString(), ui::Buttons::OK, ui::Icon::Exclamation);
    return;
  }
  // A cell editor is committing: a modal box now would take the focus from
  // the editor, whose focus-out closes and deletes it while its own key or
  // commit handling is still running. The box waits until the editor is
  // closed; a refusal already waiting is not shown twice.
  if (pendingErrors_.contains(text)) return;
  pendingErrors_ << text;
  QTimer::singleShot(0, this, [this, text] {
    pendingErrors_.removeOne(text);
    if (ui::Installed()) ui::MsgBox(text.toStdString(), ui::Buttons::OK, ui::Icon::Exclamation);
  });
}

bool DataGrid::Commit() {
  if (!control_ || !control_->HasRecordset()) return true;
  db::Recordset& rs = control_->Recordset();
  if (rs.GetEditMode() == db::EditMode::None) return true;
  try {
    rs.UpdateBatch();
    model_->ReloadCurrentRow();
    return true;
  } catch (const db::Error& e) {
    rs.CancelUpdate();
    Refuse(e);
    // A commit made while a cell editor hands over its value: the rows are
    // shown again once the editor has closed, not under it.
    if (state() == QAbstractItemView::EditingState) {
      QPointer<DataControl> control = control_;
      QTimer::singleShot(0, this, [control] {
        if (control) control->NotifyRowsChanged();
      });
    } else {
      control_->NotifyRowsChanged();
    }
    return false;
  }
}

QWidget* DataGrid::OpenEditor() const {
  if (state() != QAbstractItemView::EditingState) return nullptr;
  // The cell's editor lives in the viewport: the one with the focus, else
  // the one shown there.
  QWidget* editor = nullptr;
  QWidget* focus = QApplication::focusWidget();
  for (QWidget* w : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!w->isVisible()) continue;
    if (!editor || (focus && (w == focus || w->isAncestorOf(focus)))) editor = w;
  }
  return editor;
}

void DataGrid::EndCellEdit() {
  QWidget* editor = OpenEditor();
  if (!editor) return;
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool DataGrid::AddRow(const std::vector<std::pair<std::string, db::Value>>& values) {
  if (!control_ || !control_->HasRecordset()) return false;
  db::Recordset& rs = control_->Recordset();
  try {
    rs.AddNew();
    for (const auto& [name, value] : values) rs.SetValue(name, value);
    rs.Update();
  } catch (const db::Error& e) {
    if (rs.GetEditMode() != db::EditMode::None) rs.CancelUpdate();
    Refuse(e);
    control_->NotifyRowsChanged();
    return false;
  }
  control_->NotifyRowsChanged();
  return true;
}

bool DataGrid::DeleteCurrentRow() {
  if (!control_ || !control_->HasRecordset()) return false;
  db::Recordset& rs = control_->Recordset();
  const long position = rs.AbsolutePosition();
  if (position < 1) return false;
  bool cancel = false;
  emit BeforeDelete(&cancel);
  if (cancel) return false;
  try {
    rs.Delete();
    const long count = rs.RecordCount();
    if (count > 0) rs.SetAbsolutePosition(std::min(position, count));
  } catch (const db::Error& e) {
    Refuse(e);
    control_->NotifyRowsChanged();
    return false;
  }
  control_->NotifyRowsChanged();
  return true;
}

int DataGrid::FirstVisibleColumn() const {
  const QHeaderView* header = horizontalHeader();
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    if (!isColumnHidden(logical)) return logical;
  }
  return 0;
}

void DataGrid::FollowPosition(long position) {
  if (position < 1 || position > model_->rowCount()) return;
  if (currentIndex().row() == position - 1 && currentIndex().isValid() &&
      !isColumnHidden(currentIndex().column()))
    return;
  // The column stays, unless it is hidden (or there is none yet): a hidden
  // column, such as the file's row number, never becomes current.
  int column = currentIndex().column();
  if (column < 0 || isColumnHidden(column)) column = FirstVisibleColumn();
  following_ = true;
  setCurrentIndex(model_->index(static_cast<int>(position - 1), column));
  following_ = false;
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (!following_ && control_ && control_->HasRecordset() && current.isValid()) {
    if (current.row() >= model_->RecordRows()) {
      // The new-row line: the row left is written, and the recordset stands
      // after its last row, as there is no current row ("-" and "C" then
      // have no row to work on).
      Commit();
      db::Recordset& rs = control_->Recordset();
      if (rs.RecordCount() > 0 && !rs.Eof()) {
        rs.MoveLast();
        rs.MoveNext();
        control_->NotifyMoved();
      }
    } else if (control_->Recordset().AbsolutePosition() != current.row() + 1) {
      try {
        control_->MoveTo(current.row() + 1);  // moving off a changed row writes it
      } catch (const db::Error& e) {
        control_->Recordset().CancelUpdate();
        Refuse(e);
        control_->NotifyRowsChanged();
      }
    }
  }
  if (current.isValid()) emit RowColChange();
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (enterAsTab_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
    // Enter in a cell editor reaches the grid too, before the delegate's own
    // (queued) commit and close of that editor: the grid moves on when the
    // editor is closed (closeEditor), never while it still commits.
    if (state() == QAbstractItemView::EditingState) {
      enterPending_ = true;
      event->accept();
      return;
    }
    MoveAsTab();
    return;
  }
  if (allowDelete_ && key == Qt::Key_Delete && currentIndex().isValid() &&
      selectionModel()->isRowSelected(currentIndex().row(), QModelIndex())) {
    DeleteCurrentRow();
    return;
  }
  QTableView::keyPressEvent(event);
}

void DataGrid::MoveAsTab() {
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QTableView::keyPressEvent(&tab);
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // The close of the editor Enter was pressed in goes on to edit the next
  // cell, as Tab does; other closes (a move to another row) stay where they go.
  if (enterPending_ && hint == QAbstractItemDelegate::SubmitModelCache)
    hint = QAbstractItemDelegate::EditNextItem;
  enterPending_ = false;
  QTableView::closeEditor(editor, hint);
}

void DataGrid::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles) {
  // The base view puts the model's value into every editor open in the
  // range. An editor the user typed into is left alone: Enter reaches the
  // grid (and may write the row) before the editor hands its text over, and
  // the row's write must not put the value written back into the editor.
  const auto* typed = qobject_cast<const QLineEdit*>(OpenEditor());
  const QModelIndex edited = typed && typed->isModified() ? currentIndex() : QModelIndex();
  const int r = edited.row(), c = edited.column();
  if (!edited.isValid() || r < topLeft.row() || r > bottomRight.row() || c < topLeft.column() ||
      c > bottomRight.column()) {
    QTableView::dataChanged(topLeft, bottomRight, roles);
    return;
  }
  // The range without the edited cell: the rows above and below it, and
  // its own row left and right of it.
  const auto part = [&](int top, int left, int bottom, int right) {
    if (top <= bottom && left <= right)
      QTableView::dataChanged(model()->index(top, left), model()->index(bottom, right), roles);
  };
  part(topLeft.row(), topLeft.column(), r - 1, bottomRight.column());
  part(r + 1, topLeft.column(), bottomRight.row(), bottomRight.column());
  part(r, topLeft.column(), r, c - 1);
  part(r, c + 1, r, bottomRight.column());
  update(edited);
}

void DataGrid::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  if (!focusInside_) {
    focusInside_ = true;
    emit GotFocus();
  }
}

void DataGrid::focusOutEvent(QFocusEvent* event) {
  QTableView::focusOutEvent(event);
  QWidget* next = QApplication::focusWidget();
  if (next && isAncestorOf(next)) return;  // into a cell editor of this grid
  focusInside_ = false;
  emit LostFocus();
}

}  // namespace kelvo::qt
