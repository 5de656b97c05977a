// Fuzz target: the DSSAT line reader and the fixed-column pieces the
// importers cut from its lines (headings, texts, numbers, dates, levels).
#include "foundation/DataLine.h"
#include "foundation/TextFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/ui/ScriptedUi.h"
#include "import/xfile/DssatColumns.h"

using namespace kelvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ui::ScriptedUi headless;  // a message box is recorded, never shown
  headless.messages.clear();
  const std::string& path = fuzz::WriteInput(data, size, ".txt");
  try {
    TextReader file(path);
    std::string line;
    int kind = kLineData;
    for (int guard = 0; guard < 100000; ++guard) {
      xfile::ReadDssatLine(file, line, kind);
      if (kind == kLineEnd && file.AtEnd()) break;
      if (kind == kLineHeader) {
        for (const xfile::HeaderColumn& c : xfile::HeaderColumns(line)) {
          xfile::Columns cols(line);
          cols.Number(c.start, c.width);
          cols.Text(c.start, c.width);
        }
      }
      xfile::Columns cols(line);
      cols.Level();
      cols.Date(1);
      cols.Date(3);
      cols.Whole(7, 5);
      cols.Number(1, 6);
      cols.Trimmed(2, 10);
      cols.Upper(4, 40);
      cols.Piece(5, 3);
    }
  } catch (const std::runtime_error&) {
    // An unreadable file is refused by the reader; that is not a fault.
  }
  return 0;
}
