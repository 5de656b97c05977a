// Grid helpers of the file editors (see EditorGrids.h).
#include "ui/common/EditorGrids.h"

#include "foundation/Numeric.h"

namespace kelvo {

void HideRowNumber(qt::DataGrid* grid) {
  auto hide = [grid] {
    qt::RecordsetModel* model = grid->Model();
    if (!model) return;
    for (int c = 0; c < model->columnCount(); ++c)
      grid->setColumnHidden(
          c, model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == "dbnum");
  };
  // The reset handler is tied to the model the grid has now, so the grid needs its model before
  // this call; a grid without one gets neither handler nor hiding.
  if (grid->Model()) QObject::connect(grid->Model(), &QAbstractItemModel::modelReset, grid, hide);
  hide();
}

std::string PositionCaption(qt::DataControl* dc) {
  if (!dc->HasRecordset()) return "";
  db::Recordset& rs = dc->Recordset();
  const long pos = rs.AbsolutePosition();
  // Every position below 1 counts as no current row: -1 among 5 rows reads " 0 of  5".
  return (pos >= 1 ? Str(pos) : std::string(" 0")) + " of " + Str(rs.RecordCount());
}

}  // namespace kelvo
