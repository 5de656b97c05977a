// The grid text export of the results browser.
#include "foundation/GridExport.h"

#include "foundation/DataFilesInt.h"
#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/TextFile.h"
#include "platform/db/Failure.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"

namespace kelvo {

std::string CsvField(const std::string& text, bool always) {
  bool needs = always || text.find_first_of(",\"\r\n") != std::string::npos;
  if (!needs) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

namespace {

// Sets SuppressDataEvents for its lifetime, so the grid's moves raise nothing.
struct SuppressEvents {
  SuppressEvents() { SuppressDataEvents = true; }
  ~SuppressEvents() { SuppressDataEvents = false; }
};

std::string GridLine(GridText& grid, int row, bool header) {
  std::string line;
  for (int col = 0; col < grid.Cols(); ++col) {
    grid.SetCurrentCell(row, col);
    if (col) line += ',';
    std::string text = grid.TextAt(row, col);
    line += header ? CsvField(text, true) : CsvField(Trim(text), false);
  }
  return line;
}

}  // namespace

void ExportGridToText(CallerWindow* window, GridText& grid, bool& ok) {
  ok = false;
  std::string folder, name;
  bool chosen = false;
  // The question before an existing file is replaced is asked here, after
  // the program's own files have been refused.
  ShowSaveDialog("Specify export file", "Text files (*.txt)|*.txt|All files (*.*)|*.*", folder,
                 name, "Txt", chosen, "", OverwritePrompt::ByCaller);
  if (!chosen) return;
  std::string path = JoinPath(folder, name);
  if (!MayWriteChosenFile(path)) return;

  SuppressEvents suppress;
  std::string failure;
  {
    ui::BusyPointer busy;
    CaptionKeeper caption(window);
    try {
      // The old file is replaced only when the new one is complete.
      TextFileWriter out(path);
      caption.Set(" Creating header ...");
      for (int row = 0; row < 2 && row < grid.Rows(); ++row) out.WriteLine(GridLine(grid, row, true));
      for (int row = grid.FixedRows(); row < grid.Rows(); ++row) {
        caption.Set(" Exporting data, record number " + std::to_string(row));
        out.WriteLine(GridLine(grid, row, false));
      }
      out.Commit();
    } catch (const std::exception& e) {
      failure = db::FailureText("The export file '" + path + "' could not be written", e);
    }
    ui::DoEvents();
  }
  if (!failure.empty()) {
    ui::MsgBox(failure, ui::Buttons::OK, ui::Icon::Exclamation);
    return;
  }
  ui::MsgBox("Data saved as '" + path + "'.", ui::Buttons::OK, ui::Icon::Information);
  ok = true;
}

}  // namespace kelvo
