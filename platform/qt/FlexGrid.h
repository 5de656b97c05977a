// The flexible grid: a read-only table of texts with fixed header rows and
// columns, a current cell and whole-grid text access, shown in a QTableView.
// The results window shows its query results in one and the grid export
// writes one to a text file.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include <vector>

namespace kelvo::qt {

// The texts of the grid; rows and columns count from 0, fixed ones first.
// Text and SetText reach every cell. To the view the fixed rows are the
// column header (so they stay in sight while the rows scroll): model row i is
// grid row FixedRows() + i.
class FlexGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit FlexGridModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // The texts of the fixed rows of that column, one line each.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Size changes keep the texts of the cells that stay; new cells are empty.
  void Resize(int rows, int cols);
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  void SetFixed(int fixedRows, int fixedCols);
  int FixedRows() const { return fixedRows_; }
  int FixedCols() const { return fixedCols_; }
  bool IsFixed(int row, int col) const { return row < fixedRows_ || col < fixedCols_; }

  // Text of a cell; out of range reads empty and writes nothing.
  QString Text(int row, int col) const;
  void SetText(int row, int col, const QString& text);

  void SetAlignment(int col, Qt::Alignment alignment);
  Qt::Alignment Alignment(int col) const;

  void ClearTexts();

 private:
  int rows_ = 0;
  int cols_ = 0;
  int fixedRows_ = 0;
  int fixedCols_ = 0;
  std::vector<QString> cells_;  // row-major
  std::vector<Qt::Alignment> alignments_;
};

class FlexGrid : public QTableView {
  Q_OBJECT

 public:
  // A new grid has 2 rows and 2 columns, one of each fixed.
  explicit FlexGrid(QWidget* parent = nullptr);

  FlexGridModel* Model() const { return model_; }

  int Rows() const { return model_->Rows(); }
  void SetRows(int rows);  // fewer rows than fixed ones lower the fixed ones
  int Cols() const { return model_->Cols(); }
  void SetCols(int cols);  // likewise for columns
  int FixedRows() const { return model_->FixedRows(); }
  void SetFixedRows(int rows);  // less than the rows
  int FixedCols() const { return model_->FixedCols(); }
  void SetFixedCols(int cols);  // less than the columns

  // The current cell. Setting it to a cell outside the grid is ignored.
  int Row() const { return row_; }
  void SetRow(int row);
  int Col() const { return col_; }
  void SetCol(int col);
  QString Text() const { return model_->Text(row_, col_); }
  void SetText(const QString& text) { model_->SetText(row_, col_, text); }

  QString TextMatrix(int row, int col) const { return model_->Text(row, col); }
  void SetTextMatrix(int row, int col, const QString& text) { model_->SetText(row, col, text); }

  // The column format: sections separated by "|", one per column from
  // column 0; a section starts with "<" (left), "^" (centre) or ">" (right)
  // alignment, the rest is the text of row 0 and sets the column's width.
  // Missing columns are added.
  void SetFormatString(const QString& format);
  QString FormatString() const { return format_; }

  // Column width [px].
  void SetColWidth(int col, int width) { setColumnWidth(col, width); }
  int ColWidth(int col) const { return columnWidth(col); }

  // Empties every cell; the size stays.
  void Clear() { model_->ClearTexts(); }

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  void ShowCurrent();  // the view's current cell becomes Row, Col

  FlexGridModel* model_;
  int row_ = 0;
  int col_ = 0;
  QString format_;
};

}  // namespace kelvo::qt
