// Fixed-column reading of DSSAT data lines, shared by the DSSAT importers
// (experiment and sequence files, soils, weather): pieces of a line by column,
// their conversions to text, numbers and dates, and the two-digit year rule.
// A piece that cannot be what its column holds (letters or a tab where a
// number stands, a day of year out of range) marks the line as malformed, so
// that the caller skips the whole line with a warning instead of storing a
// wrong value.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/TextFile.h"
#include "platform/db/Value.h"

namespace kelvo::xfile {

// The two-digit year of the current local date (26 in 2026).
int CurrentTwoDigitYear();

// The four-digit year of a two-digit DSSAT year: yy at or below the pivot is
// 20yy, above it 19yy. The pivot defaults to the current two-digit year, so in
// 2026 the year 26 is 2026 and 27 is 1927.
int DssatYear(int yy, int pivot);
int DssatYear(int yy);

// ReadDataLine for the importers: the next meaningful line and its kind, with
// Ctrl-Z (the old end-of-file mark) and stray carriage returns removed and
// lines left blank by that (or holding only tabs) passed over.
void ReadDssatLine(TextReader& file, std::string& line, int& kind);

// A DSSAT date field yyddd (five columns) as it was read.
struct DssatDate {
  db::Value Year;  // four-digit year; Null unless the field is a calendar date
  db::Value Day;   // day of year of a calendar date, or the day count of a relative date; Null when
                   // missing
  bool Calendar = false;  // all five columns were digits: a calendar date (timing "R")
};

// A column of an "@" heading line: its name and the columns of its values. A
// DSSAT heading right-aligns each name over its values, so a column runs from
// the one after the previous name to the last letter of its own name. Tabs
// part the names as blanks do (a tab is one column); blanks and tabs after
// the last name name nothing.
struct HeaderColumn {
  std::string name;  // upper-cased
  int start = 1;     // first column, from 1
  int width = 0;
  int index = 0;     // place among the heading's names, from 0
};

// The columns of a heading line that starts with "@".
std::vector<HeaderColumn> HeaderColumns(const std::string& header);

// The first column named by one of the names, tried in order; null when none.
const HeaderColumn* FindColumn(const std::vector<HeaderColumn>& cols,
                               std::initializer_list<const char*> names);

// One data line cut into columns. Columns are counted from 1 and in
// characters (the line is UTF-8); a piece beyond the end of the line is empty,
// and an empty or all-blank piece is missing (Null).
class Columns {
 public:
  explicit Columns(std::string_view line);

  const std::string& Line() const { return line_; }

  // The n characters from column c, as they stand.
  std::string Piece(int c, int n) const;

  // The piece unchanged (blanks kept); Null when blank. A tab in it makes the
  // line malformed.
  db::Value Text(int c, int n);
  // The piece without surrounding blanks; Null when blank.
  db::Value Trimmed(int c, int n);
  // The piece trimmed and in capitals; Null when blank.
  db::Value Upper(int c, int n);
  // The number the piece holds, as a 64-bit real; Null when blank. Anything
  // but one number (letters, a decimal comma, a tab) makes the line malformed.
  db::Value Number(int c, int n);
  // A whole number of the piece: as Number, and a fraction makes the line
  // malformed too.
  db::Value Whole(int c, int n);
  // A date yyddd at columns c .. c+4: five digits are a calendar date (the
  // year by DssatYear, the day 1..366); a single whole number is a relative
  // date (days after planting) with no year; -99 or blanks are missing. A day
  // outside 1..366 or anything else makes the line malformed.
  DssatDate Date(int c);

  // The level of a management line: the whole number of columns 1-2, which
  // must lie in 1..99; otherwise the line is malformed and 0 is returned.
  int Level();

  // True while no piece was malformed; the reason of the first problem.
  bool Ok() const { return problem_.empty(); }
  const std::string& Problem() const { return problem_; }
  void Fail(const std::string& why);

 private:
  // The piece, or nothing when it is blank or holds a tab (which fails the line).
  std::optional<std::string> Checked(int c, int n);

  std::string line_;
  std::string problem_;
};

}  // namespace kelvo::xfile
