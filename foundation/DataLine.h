// The line reader of the DSSAT text files the importers read (weather,
// hourly rain, experiment and sequence files): it skips comments and blank
// lines and hands back the next meaningful line with its kind.
#pragma once

#include <string>

#include "foundation/TextFile.h"

namespace kelvo {

// Kinds of the lines ReadDataLine returns, by their first character.
enum DataLineKind : int {
  kLineEnd = 0,      // "=" or the end of the file: stop reading
  kLineData = 1,     // anything else (a digit, a blank, a letter): a data row
  kLineSection = 2,  // "*"
  kLineHash = 3,     // "#"
  kLineDollar = 4,   // "$"
  kLineHeader = 5,   // "@": column headers
};

// Reads the next line that is neither blank (only blanks) nor a comment
// (first character "!"). At the end of the file, or when only such lines are
// left, kind is kLineEnd and line is "!". Otherwise kind follows the first
// character of the full line, and a "!" at the second character or later cuts
// the line before it (the blanks before it stay). A line of "=" ends the
// reading although the file goes on; the next call continues after it.
void ReadDataLine(TextReader& file, std::string& line, int& kind);

}  // namespace kelvo
