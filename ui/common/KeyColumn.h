// The key column of an editor grid (SoilID, StationID): an edit of it never
// goes into the row as it stands, because the rows of other tables hang on
// the key. The window's handler gets the new text once the cell's editor has
// closed and either carries the change to those rows in one transaction or
// refuses it with a message; the cell shows the stored key meanwhile.
#pragma once

#include <QString>

#include <functional>
#include <string>

#include "platform/qt/DataGrid.h"

namespace kelvo {

// Handles edits of the grid's column named `field` (letter case ignored):
// `change` gets the edited row's dbnum (0 when the grid shows none) and the
// text typed. Call it before AttachGridPattern, which listens to the grid's
// item delegate.
void GuardKeyColumn(qt::DataGrid* grid, const QString& field,
                    std::function<void(long long dbnum, const std::string& text)> change);

}  // namespace kelvo
