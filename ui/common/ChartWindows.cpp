// The chart windows' hooks and the grid selection a chart takes (see ChartWindows.h).
#include "ui/common/ChartWindows.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace kelvo {

std::vector<int> SelectedGridColumns(const QTableView* grid) {
  std::vector<int> columns;
  if (!grid || !grid->selectionModel() || !grid->model() || grid->model()->rowCount() == 0)
    return columns;
  for (const QModelIndex& index : grid->selectionModel()->selectedColumns())
    if (!grid->isColumnHidden(index.column())) columns.push_back(index.column());
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  return columns;
}

ChartWindowHooks& ChartHooks() {
  static ChartWindowHooks hooks;
  return hooks;
}

}  // namespace kelvo
