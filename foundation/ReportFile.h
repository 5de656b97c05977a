// Report.Txt, the one text report of the program: the experiment, crop and
// soil reports all write it with the same line kinds (title, table lines,
// "name: value" field lines, "End of report."). The file is written beside
// its place and renamed over the old report only when it is complete, so a
// failed report never leaves half a file; only one report is written at a
// time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/TextFile.h"

namespace kelvo {

namespace db {
class Recordset;
}

// A field's value as a report prints it: numbers in their shortest ordinary
// form with at most 7 significant digits for single-precision columns and 15
// for double-precision ones (a 14-digit id prints whole), Yes/No values as
// True or False, text as stored. nullopt for Null.
std::optional<std::string> ReportValueText(const db::Recordset& rs, int index);

class ReportFile {
 public:
  // Starts a report that will replace `path`. Throws std::runtime_error when
  // the file cannot be written or another report is being written.
  explicit ReportFile(const std::string& path);
  // Without End, the report is dropped and the old file kept.
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // True while a report is being written (a second one must wait).
  static bool Busy();

  void Line(std::string_view text = {});
  // "Table: " and the name, after `indent` blanks (no blank line before it).
  void TableLine(int indent, std::string_view table);
  // A blank line, then one "name: value" line per column of the recordset's
  // current row, after `indent` blanks; a Null value gives "name:  NULL".
  void Fields(int indent, const db::Recordset& rs);
  // When the recordset holds rows: a blank line, the table line (indent) and
  // Fields (fieldIndent) of every row from the first; the recordset is left
  // after its last row. Prints nothing for an empty recordset.
  void Table(int indent, int fieldIndent, std::string_view table, db::Recordset& rs);
  // A blank line, "End of report.", and the file takes the old report's place.
  void End();  // throws std::runtime_error
  // A report that found nothing to write: an empty file takes the old
  // report's place. Only before any line was written (std::logic_error else).
  void EndEmpty();  // throws std::runtime_error

 private:
  void Write(std::string_view text);

  struct BusyFlag {  // set while this report exists; throws when already set
    BusyFlag();
    ~BusyFlag();
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;
  };
  BusyFlag busy_;  // before writer_: cleared also when the writer cannot start
  TextFileWriter writer_;
  bool written_ = false;  // a line was written
};

}  // namespace kelvo
