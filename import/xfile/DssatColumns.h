// Fixed-column reading of DSSAT data lines, shared by the DSSAT importers
// (experiment and sequence files, soils, weather): pieces of a line by column,
// their conversions to text, numbers and dates, and the two-digit year rule.
// A piece that cannot be what its column holds (letters or a tab where a
// number stands, a day of year out of range) marks the line as malformed, so
// that the caller skips the whole line with a warning instead of storing a
// wrong value.
#pragma once

#include <string>
#include <string_view>

#include "platform/db/Value.h"

namespace kelvo::xfile {

// The two-digit year of the current local date (26 in 2026).
int CurrentTwoDigitYear();

// The four-digit year of a two-digit DSSAT year: yy at or below the pivot is
// 20yy, above it 19yy. The pivot defaults to the current two-digit year, so in
// 2026 the year 26 is 2026 and 27 is 1927.
int DssatYear(int yy, int pivot);
int DssatYear(int yy);

// A DSSAT date field yyddd (five columns) as it was read.
struct DssatDate {
  db::Value Year;     // four-digit year; Null unless the field is a calendar date
  db::Value Day;      // day of year of a calendar date, or the day count of a relative date; Null when missing
  bool Calendar = false;  // all five columns were digits: a calendar date (timing "R")
};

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
  std::string line_;
  std::string problem_;
};

}  // namespace kelvo::xfile
