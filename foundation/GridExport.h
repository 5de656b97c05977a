// Export of a grid of text cells (the results browser's grid) as a
// comma-separated text file: the first two rows as header lines, then every
// row after the fixed rows. Fields are quoted as CSV readers expect.
#pragma once

#include "foundation/DataFiles.h"

#include <string>

namespace kelvo {

// The grid as the export reads it; the window layer wraps its grid control.
class GridText {
 public:
  virtual ~GridText() = default;
  virtual int Rows() const = 0;
  virtual int Cols() const = 0;
  virtual int FixedRows() const = 0;
  virtual std::string TextAt(int row, int col) const = 0;
  // Makes a cell current (the grid follows the export); optional.
  virtual void SetCurrentCell(int /*row*/, int /*col*/) {}
};

// One CSV field: quoted when it holds a comma, a double quote, a line end or
// when `always` is set; double quotes inside are doubled.
std::string CsvField(const std::string& text, bool always);

// Asks for the file ("Specify export file"); one of the program's own files
// is refused and an existing file replaced on the user's Yes
// (MayWriteChosenFile). Writes the grid (Windows-1252, CR LF): rows 0 and 1
// with every cell quoted and untrimmed, then rows FixedRows .. Rows-1 with
// every cell trimmed and quoted only where needed.
// The file is replaced only when complete. "Data saved as '" + path + "'."
// ends it; ok true after the file was written, false on cancel or failure.
void ExportGridToText(CallerWindow* window, GridText& grid, bool& ok);

}  // namespace kelvo
