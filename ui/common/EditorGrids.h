// Small pieces the file editors' grids share: the hidden row number and the
// position caption of a data control.
#pragma once

#include <string>

#include "platform/qt/DataControl.h"
#include "platform/qt/DataGrid.h"

namespace kelvo {

// Keeps the file's row number (dbnum) hidden in the grid, also after reloads.
void HideRowNumber(qt::DataGrid* grid);

// " 2 of  5": the current row's position and the row count, each with a
// leading blank for its sign; " 0 of  n" without a current row; empty
// before the control has a recordset.
std::string PositionCaption(qt::DataControl* dc);

}  // namespace kelvo
