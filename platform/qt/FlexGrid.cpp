// Flexible grid: a plain text model and the view that keeps a current cell.
#include "platform/qt/FlexGrid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPalette>

#include <algorithm>

namespace kelvo::qt {

FlexGridModel::FlexGridModel(QObject* parent) : QAbstractTableModel(parent) {}

int FlexGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int FlexGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cols_;
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return Text(index.row(), index.column());
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Alignment(index.column()) | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      if (IsFixed(index.row(), index.column())) return QApplication::palette().button();
      return {};
    default:
      return {};
  }
}

Qt::ItemFlags FlexGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  if (IsFixed(index.row(), index.column())) return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void FlexGridModel::Resize(int rows, int cols) {
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  if (cols == cols_) {
    // Rows only: the row-major cells grow or shrink at the end.
    if (rows > rows_) {
      beginInsertRows(QModelIndex(), rows_, rows - 1);
      cells_.resize(static_cast<size_t>(rows) * cols);
      rows_ = rows;
      endInsertRows();
    } else if (rows < rows_) {
      beginRemoveRows(QModelIndex(), rows, rows_ - 1);
      cells_.resize(static_cast<size_t>(rows) * cols);
      rows_ = rows;
      fixedRows_ = std::min(fixedRows_, rows_);
      endRemoveRows();
    }
    return;
  }
  beginResetModel();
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
  fixedRows_ = std::clamp(fixedRows, 0, rows_);
  fixedCols_ = std::clamp(fixedCols, 0, cols_);
  if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
}

QString FlexGridModel::Text(int row, int col) const {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return {};
  return cells_[static_cast<size_t>(row) * cols_ + col];
}

void FlexGridModel::SetText(int row, int col, const QString& text) {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return;
  cells_[static_cast<size_t>(row) * cols_ + col] = text;
  const QModelIndex i = index(row, col);
  emit dataChanged(i, i, {Qt::DisplayRole});
}

void FlexGridModel::SetAlignment(int col, Qt::Alignment alignment) {
  if (col < 0 || col >= cols_) return;
  alignments_[col] = alignment;
  if (rows_ > 0) emit dataChanged(index(0, col), index(rows_ - 1, col));
}

Qt::Alignment FlexGridModel::Alignment(int col) const {
  return col >= 0 && col < cols_ ? alignments_[col] : Qt::Alignment(Qt::AlignLeft);
}

void FlexGridModel::ClearTexts() {
  for (QString& cell : cells_) cell.clear();
  if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
}

FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent), model_(new FlexGridModel(this)) {
  setModel(model_);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  model_->Resize(2, 2);
  model_->SetFixed(1, 1);
  row_ = col_ = 1;
}

void FlexGrid::SetRows(int rows) {
  model_->Resize(rows, Cols());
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
  if (!model_->IsFixed(row_, col_)) setCurrentIndex(model_->index(row_, col_));
}

void FlexGrid::SetCol(int col) {
  if (col < 0 || col >= Cols()) return;
  col_ = col;
  if (!model_->IsFixed(row_, col_)) setCurrentIndex(model_->index(row_, col_));
}

void FlexGrid::SetFormatString(const QString& format) {
  format_ = format;
  const QStringList sections = format.split('|');
  if (sections.size() > Cols()) SetCols(static_cast<int>(sections.size()));
  if (Rows() == 0) SetRows(1);
  const QFontMetrics metrics(font());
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
  if (current.isValid()) {
    row_ = current.row();
    col_ = current.column();
  }
}

}  // namespace kelvo::qt
