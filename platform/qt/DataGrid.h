// The data grid: a QTableView over the rows of a data control's recordset.
// Cell edits go into the recordset's row and are written when the window
// commits (or when the recordset moves off the row); rows are added and
// deleted through the recordset. The grid's tag holds its table's name. The
// editor windows show their tables in these.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <QTableView>

#include <vector>

#include "platform/db/Value.h"
#include "platform/qt/DataControl.h"

namespace kelvo::qt {

// The recordset's rows as a table: a copy of the values for display, read
// again whenever the data control reports changed rows. Column c is field c.
// Date columns (day serials) are shown and typed as mm/dd/yyyy.
class RecordsetModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit RecordsetModel(DataControl* control, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Puts the text (empty: Null) into the field of that row through the
  // recordset, which converts and checks it. A refused value gives false and
  // the user's text of the refusal (field and value, no SQL) in LastError;
  // the row keeps its old value.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // The value shown at a cell (Null when out of range).
  db::Value Value(int row, int column) const;
  // Field values as text: numbers in their shortest form, singles as singles.
  QString Text(int row, int column) const;
  const QString& LastError() const { return lastError_; }

  void SetReadOnly(bool readOnly);

  // The new-row line: an empty line below the rows, marked "*" in the row
  // header, where a new row is typed. A value typed into one of its cells
  // adds a row with that value (the table's defaults in the other fields)
  // and writes it at once; the line then stands below the new row. A value
  // the recordset refuses adds nothing.
  void SetAllowAddNew(bool on);
  // Whether the line is shown (allowed, and the rows can be written).
  bool HasNewRowLine() const;
  // The number of the recordset's rows shown, without the new-row line.
  int RecordRows() const { return rows_; }

  // Reads every row of the recordset again, keeping its current row.
  void Reload();
  // Reads the current row of the recordset again.
  void ReloadCurrentRow();

 signals:
  void CellEdited(int column);
  void EditRefused(const QString& message);

 private:
  QPointer<DataControl> control_;  // the window's, which may go first as it closes
  std::vector<QString> names_;
  std::vector<int> types_;
  std::vector<db::Value> cells_;  // row-major
  int rows_ = 0;
  bool readOnly_ = false;
  bool addNew_ = false;
  QString lastError_;

  bool AddRowFromLine(const QModelIndex& index, const db::Value& typed);
};

class DataGrid : public QTableView {
  Q_OBJECT

 public:
  explicit DataGrid(QWidget* parent = nullptr);
  ~DataGrid() override;

  // Binds the grid to a data control (not owned); nullptr unbinds.
  void SetDataControl(DataControl* control);
  DataControl* Control() const { return control_; }
  RecordsetModel* Model() const { return model_; }

  // The name of the table the grid shows.
  void SetTag(const QString& table);
  QString Tag() const;

  // Enter moves on as Tab does (also out of a cell being edited).
  void SetEnterActsAsTab(bool on) { enterAsTab_ = on; }
  // Delete on a selected whole row deletes it (after BeforeDelete).
  void SetAllowDelete(bool on) { allowDelete_ = on; }
  void SetReadOnly(bool readOnly);
  // Shows the new-row line below the rows (see RecordsetModel), where the
  // user types a new row.
  void SetAllowAddNew(bool on);

  // Writes the pending change of the recordset (the batch update). A refused
  // write is shown as a message, the change is dropped and false returned.
  bool Commit();

  // Ends the edit of a cell under way as leaving the cell ends it: the text
  // typed goes to the row and the cell's editor closes. Called before the
  // rows change under a cell being edited (its editor would be left behind,
  // the text lost). Nothing when no cell is being edited.
  void EndCellEdit();

  // Appends a row with the given field values (others take the table's
  // defaults), writes it and makes it current. A refused row is shown as a
  // message, nothing is added and false returned.
  bool AddRow(const std::vector<std::pair<std::string, db::Value>>& values = {});

  // Deletes the current row after BeforeDelete lets it; the next row (or the
  // new last one) becomes current. False when cancelled, without a current
  // row, or refused (with a message).
  bool DeleteCurrentRow();

 signals:
  void AfterColEdit(int column);
  // Set *cancel to keep the row.
  void BeforeDelete(bool* cancel);
  void HeadClick(int column);
  void RowColChange();
  void GotFocus();
  void LostFocus();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  // A cell whose editor holds text the user typed keeps that text when the
  // model's values change under it (a write of its row reads the row again):
  // the value the user is confirming is never put back to the one written.
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void ShowError(const QString& text);
  void Refuse(const db::Error& e);
  void FollowPosition(long position);
  int FirstVisibleColumn() const;
  void MoveAsTab();  // the current cell moves on as Tab moves it
  // The cell editor open in the viewport (the one with the focus, else the
  // one shown); nullptr when no cell is being edited.
  QWidget* OpenEditor() const;

  QPointer<DataControl> control_;  // the window's, which may go first as it closes
  RecordsetModel* model_ = nullptr;
  bool enterAsTab_ = false;
  bool enterPending_ = false;  // Enter was pressed in a cell editor that is closing
  bool allowDelete_ = false;
  bool allowAddNew_ = false;
  bool following_ = false;    // the grid is moving to the control's row
  bool focusInside_ = false;  // the grid or one of its cell editors has the focus
  QStringList pendingErrors_;  // refusals waiting for the cell editor to close
  QMetaObject::Connection resetLink_;
  QMetaObject::Connection positionLink_;
  QMetaObject::Connection focusLink_;  // to the application's focus changes
};

}  // namespace kelvo::qt
