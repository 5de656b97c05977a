// Flexible grid: a plain text model and the view that keeps a current cell.
#include "platform/qt/FlexGrid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPalette>

#include <algorithm>

namespace kelvo::qt {

// Keeps a grid of texts in one row-major vector and shows it in a table view, with the leading
// fixed rows moved out of the model's body into the column header. The model's public calls count
// grid rows from 0, while Qt's indexes count from the first row that isn't fixed, so each crossing
// adds or subtracts the fixed row count. Changes go through the model, which signals the view. The
// view holds its own current row and column, which setters and user moves both update, so they can
// also name a fixed cell that the view cannot make current.
FlexGridModel::FlexGridModel(QObject* parent) : QAbstractTableModel(parent) {}

int FlexGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_ - fixedRows_;
}

int FlexGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cols_;
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row() + fixedRows_;
  switch (role) {
    case Qt::DisplayRole:
      return Text(row, index.column());
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Alignment(index.column()) | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      // Body rows start below the fixed ones, so here only the fixed columns match and get the
      // button colour.
      if (IsFixed(row, index.column())) return QApplication::palette().button();
      return {};
    default:
      return {};
  }
}

Qt::ItemFlags FlexGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  if (IsFixed(index.row() + fixedRows_, index.column())) return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= cols_) return {};
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Alignment(section) | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  QStringList lines;
  // With two fixed rows holding "Mass" and "kg", the header shows "Mass" above "kg".
  for (int r = 0; r < fixedRows_; ++r) lines << Text(r, section);
  return lines.join('\n');
}

void FlexGridModel::Resize(int rows, int cols) {
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  if (cols == cols_) {
    // Rows only: the row-major cells grow or shrink at the end.
    if (rows > rows_) {
      // The range is in model rows, inclusive: growing from 2 to 5 rows with 1 fixed announces
      // rows 1 to 3.
      beginInsertRows(QModelIndex(), rows_ - fixedRows_, rows - fixedRows_ - 1);
      cells_.resize(static_cast<size_t>(rows) * cols);
      rows_ = rows;
      endInsertRows();
      return;
    }
    // Shrinking into the fixed rows changes the header too, so that case falls through to the full
    // reset, which lowers the fixed count.
    if (rows < rows_ && rows >= fixedRows_) {
      beginRemoveRows(QModelIndex(), rows - fixedRows_, rows_ - fixedRows_ - 1);
      cells_.resize(static_cast<size_t>(rows) * cols);
      rows_ = rows;
      endRemoveRows();
      return;
    }
    if (rows == rows_) return;
  }
  beginResetModel();
  // A new width moves each cell in the row-major order: going from 2 to 3 columns, cell (1, 0)
  // moves from position 2 to 3. The texts are therefore copied by row and column into a fresh
  // vector.
  std::vector<QString> cells(static_cast<size_t>(rows) * cols);
  for (int r = 0; r < std::min(rows, rows_); ++r)
    for (int c = 0; c < std::min(cols, cols_); ++c)
      cells[static_cast<size_t>(r) * cols + c] =
          std::move(cells_[static_cast<size_t>(r) * cols_ + c]);
  cells_ = std::move(cells);
  rows_ = rows;
  cols_ = cols;
  alignments_.resize(cols, Qt::AlignLeft);
  fixedRows_ = std::min(fixedRows_, rows_);
  fixedCols_ = std::min(fixedCols_, cols_);
  endResetModel();
}

void FlexGridModel::SetFixed(int fixedRows, int fixedCols) {
  // The fixed row count shifts the mapping between model and grid rows, so indexes held by the
  // view lose their meaning and a reset is needed.
  beginResetModel();
  fixedRows_ = std::clamp(fixedRows, 0, rows_);
  fixedCols_ = std::clamp(fixedCols, 0, cols_);
  endResetModel();
}

QString FlexGridModel::Text(int row, int col) const {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return {};
  return cells_[static_cast<size_t>(row) * cols_ + col];
}

void FlexGridModel::SetText(int row, int col, const QString& text) {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return;
  cells_[static_cast<size_t>(row) * cols_ + col] = text;
  // A fixed row has no model index; its text is reported as a header change.
  if (row < fixedRows_) {
    emit headerDataChanged(Qt::Horizontal, col, col);
    return;
  }
  const QModelIndex i = index(row - fixedRows_, col);
  emit dataChanged(i, i, {Qt::DisplayRole});
}

void FlexGridModel::SetAlignment(int col, Qt::Alignment alignment) {
  if (col < 0 || col >= cols_) return;
  alignments_[col] = alignment;
  emit headerDataChanged(Qt::Horizontal, col, col);
  if (rowCount() > 0) emit dataChanged(index(0, col), index(rowCount() - 1, col));
}

Qt::Alignment FlexGridModel::Alignment(int col) const {
  return col >= 0 && col < cols_ ? alignments_[col] : Qt::Alignment(Qt::AlignLeft);
}

void FlexGridModel::ClearTexts() {
  beginResetModel();
  for (QString& cell : cells_) cell.clear();
  endResetModel();
}

FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent), model_(new FlexGridModel(this)) {
  setModel(model_);
  verticalHeader()->hide();
  horizontalHeader()->setSectionsClickable(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The size comes first because SetFixed clamps to it; on an empty grid both fixed counts would
  // stay 0.
  model_->Resize(2, 2);
  model_->SetFixed(1, 1);
  row_ = col_ = 1;
}

void FlexGrid::SetRows(int rows) {
  model_->Resize(rows, Cols());
  // The current row stays in range after a shrink, and is 0 when no rows are left.
  row_ = std::clamp(row_, 0, std::max(Rows() - 1, 0));
}

void FlexGrid::SetCols(int cols) {
  model_->Resize(Rows(), cols);
  col_ = std::clamp(col_, 0, std::max(Cols() - 1, 0));
}

void FlexGrid::SetFixedRows(int rows) {
  if (rows < 0 || rows >= Rows()) return;
  model_->SetFixed(rows, FixedCols());
}

void FlexGrid::SetFixedCols(int cols) {
  if (cols < 0 || cols >= Cols()) return;
  model_->SetFixed(FixedRows(), cols);
}

void FlexGrid::SetRow(int row) {
  if (row < 0 || row >= Rows()) return;
  row_ = row;
  ShowCurrent();
}

void FlexGrid::SetCol(int col) {
  if (col < 0 || col >= Cols()) return;
  col_ = col;
  ShowCurrent();
}

void FlexGrid::ShowCurrent() {
  // For a fixed cell the view's selection stays where it was, while Text and SetText still use the
  // stored row and column.
  if (!model_->IsFixed(row_, col_)) setCurrentIndex(model_->index(row_ - FixedRows(), col_));
}

void FlexGrid::SetFormatString(const QString& format) {
  format_ = format;
  const QStringList sections = format.split('|');
  if (sections.size() > Cols()) SetCols(static_cast<int>(sections.size()));
  // SetText ignores cells out of range, so row 0 must exist before the titles are written.
  if (Rows() == 0) SetRows(1);
  const QFontMetrics metrics(font());
  // For "<Name|>Qty", column 0 becomes left-aligned "Name" and column 1 right-aligned "Qty", each
  // as wide as its text plus two average characters.
  for (int c = 0; c < sections.size(); ++c) {
    QString text = sections[c];
    Qt::Alignment alignment = Qt::AlignLeft;
    if (text.startsWith('<')) text.remove(0, 1);
    else if (text.startsWith('^')) alignment = Qt::AlignHCenter, text.remove(0, 1);
    else if (text.startsWith('>')) alignment = Qt::AlignRight, text.remove(0, 1);
    model_->SetAlignment(c, alignment);
    model_->SetText(0, c, text);
    setColumnWidth(c, metrics.horizontalAdvance(text) + 2 * metrics.averageCharWidth());
  }
}

void FlexGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // An invalid index means the view has no current cell; the stored position is then kept.
  if (current.isValid()) {
    row_ = current.row() + FixedRows();
    col_ = current.column();
  }
}

}  // namespace kelvo::qt
