// The DSSAT text line reader.
#include "foundation/DataLine.h"

namespace kelvo {

namespace {
// Finds the next meaningful line, using Skipped to pass over blanks and comments, and classifies
// it by its first character.
bool Skipped(const std::string& line) {
  return line.find_first_not_of(' ') == std::string::npos || line[0] == '!';
}
}  // namespace

void ReadDataLine(TextReader& file, std::string& line, int& kind) {
  line = "!";
  if (file.AtEnd()) {
    kind = kLineEnd;
    return;
  }
  line = file.ReadLine();
  while (Skipped(line) && !file.AtEnd()) line = file.ReadLine();
  // The loop also stops at the end of the file, so its last line may still be a data row and is
  // tested once more.
  if (Skipped(line)) {
    kind = kLineEnd;
    line = "!";
    return;
  }
  switch (line[0]) {
    case '*': kind = kLineSection; break;
    case '#': kind = kLineHash; break;
    case '$': kind = kLineDollar; break;
    case '@': kind = kLineHeader; break;
    case '=': kind = kLineEnd; break;
    default: kind = kLineData; break;
  }
  std::size_t bang = line.find('!', 1);
  if (bang != std::string::npos) line.erase(bang);
}

}  // namespace kelvo
