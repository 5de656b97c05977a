// Driving a data grid as a user does, for the window tests: the column of a
// caption, a click on a cell, and typing into a cell (a click on it, F2 to
// open its editor, the text, Enter).
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/qt/DataGrid.h"
#include "support/PersonInput.h"

namespace kelvo::test {

// The column of the grid whose caption is the name; -1 when none.
inline int Column(const qt::DataGrid* grid, const QString& name) {
  const QAbstractItemModel* model = grid->model();
  for (int c = 0; c < model->columnCount(); ++c)
    if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == name) return c;
  return -1;
}

// The grid's open cell editor; nullptr when none is open (closed ones await
// deletion).
inline QLineEdit* OpenCellEditor(const qt::DataGrid* grid) {
  QLineEdit* editor = nullptr;
  for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
    if (e->isVisible()) editor = e;
  return editor;
}

// Clicks a cell of the grid, scrolled into view. A cell editor still open
// (Enter in some grids goes on to edit the next cell) is first left with
// Escape, unchanged, as a user leaves it.
inline void ClickCell(qt::DataGrid* grid, int row, const QString& column) {
  const int c = Column(grid, column);
  ASSERT_GE(c, 0) << column.toStdString();
  if (QLineEdit* open = OpenCellEditor(grid)) KeyClick(open, Qt::Key_Escape);
  RunProgramEvents();
  const QModelIndex index = grid->model()->index(row, c);
  grid->scrollTo(index);
  Click(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
  QApplication::processEvents();
}

// Types into a cell without ending the edit: a click on it, F2 opens its
// editor, the text replaces what the cell held (an empty text empties it).
// `open`, when given, gets the editor left open (null when none opened).
inline void TypeIntoCellOnly(qt::DataGrid* grid, int row, const QString& column,
                             const QString& text, QLineEdit** open = nullptr) {
  if (open) *open = nullptr;
  ClickCell(grid, row, column);
  if (::testing::Test::HasFatalFailure()) return;
  KeyClick(grid, Qt::Key_F2);
  QLineEdit* editor = OpenCellEditor(grid);
  ASSERT_NE(editor, nullptr) << "no cell editor for " << column.toStdString();
  editor->selectAll();
  if (text.isEmpty()) KeyClick(editor, Qt::Key_Delete);
  KeyClicks(editor, text);
  if (open) *open = editor;
}

// Types into a cell as above, then Enter ends the edit. The events then run:
// the editor commits after the key, a refusal shows after that.
inline void TypeInto(qt::DataGrid* grid, int row, const QString& column, const QString& text) {
  QLineEdit* editor = nullptr;
  TypeIntoCellOnly(grid, row, column, text, &editor);
  if (::testing::Test::HasFatalFailure() || !editor) return;
  KeyClick(editor, Qt::Key_Return);
  for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
}

}  // namespace kelvo::test
