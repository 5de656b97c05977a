// The editing pattern every editor grid follows: write-back after a cell edit
// (or on leaving the grid, or on Enter), a question before a row is deleted,
// Enter acting as Tab, the help pane following the grid's table and column,
// the frame of the focused grid emphasised with its "-" and "C" enabled, and
// valid values dropped from the help pane. Also the "C" copy and the plain
// "-" delete shared by the editors' grids.
#pragma once

#include <QGroupBox>
#include <QObject>

#include <string>

#include "platform/qt/DataGrid.h"

class QAbstractButton;

namespace kelvo {

class DataHelpPane;

struct GridPatternOptions {
  // OnEnter also covers Enter that ends the edit of a cell.
  enum class Commit { None, AfterEdit, OnLeave, OnEnter, OnEnterAndLeave, AfterEditAndOnEnter };
  Commit commit = Commit::AfterEdit;
  bool confirmDelete = true;       // "Delete the current record?" before the grid deletes
  bool enterToTab = true;
  bool helpOnRowColChange = true;  // SetHelp when the current cell moves
  bool helpOnHeadClick = false;    // SetHelp on a header click
  bool helpOnlyWhenNotSuppressed = false;  // the row/column help waits for SuppressDataEvents
  QGroupBox* frame = nullptr;      // emphasised while the grid has the focus
  bool unhighlightOnLeave = true;
  QAbstractButton* deleteButton = nullptr;  // enabled on focus when the grid has rows
  QAbstractButton* copyButton = nullptr;
  bool disableCopyOnFocus = false;  // the planting grid: one row per component
  bool acceptHelpDrops = false;     // valid values from the pane's ListVal
};

// Gives the grid the pattern; the pane may be null (no help).
void AttachGridPattern(qt::DataGrid* grid, DataHelpPane* pane, const GridPatternOptions& options);

// Shows the grid's table and current column in the pane, setting each label
// only when it changes; nothing when the grid has no current column or it
// stands in a hidden column.
void SetHelp(qt::DataGrid* grid, DataHelpPane* pane);

// Frame emphasis: the frame's caption in bold; the controls inside keep their font.
void HighlightGridFrame(QGroupBox* frame, bool on);

// The value of a valid-values item: the text before the first " = ", trimmed.
std::string HelpItemValue(const std::string& item);

// Writes the pane's selected valid value into the field selected in the
// pane's field list, in the grid's current row, and writes the row back.
// Refused silently (false) when the source is not "ListVal", the pane shows
// another table or the grid has no current row; a value the field refuses
// gives a message and leaves the row as it was.
bool DropHelpValue(qt::DataGrid* grid, DataHelpPane* pane, const QString& sourceName);

// "C": appends a copy of the grid's current row (keys included, or with the
// named field given `value`, so that a unique key is not repeated) and makes
// it current. kCopyFailedMessage when it cannot (NothingToCopyMessage, with
// the reason, when there is no current row).
bool CopyGridRecord(qt::DataGrid* grid, const std::string& field = {},
                    const db::Value& value = {});

// "-": deletes the current row without a question; false (with a message
// when the database refused it) when nothing was deleted.
bool DeleteGridRecord(qt::DataGrid* grid);

}  // namespace kelvo
