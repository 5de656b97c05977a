// Text files the program writes and reads itself (kelvo.ini, KELVO.LST,
// Report.Txt, stats.txt, exports, the run log) and the text files it imports.
// Inside the program text is UTF-8; on disk the program writes Windows-1252
// with CR LF line ends. Readers accept CR LF or LF, a missing final line end,
// and Windows-1252 or UTF-8 bytes.
#pragma once

#include <cstddef>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// Appends the UTF-8 encoding of one code point.
void AppendUtf8(std::string& out, char32_t c);

// Windows-1252 bytes from UTF-8 text; a character the code page lacks
// becomes "?".
std::string Utf8ToCp1252(std::string_view utf8);

// UTF-8 text from Windows-1252 bytes (the five unassigned bytes map to the
// control characters of the same number).
std::string Cp1252ToUtf8(std::string_view bytes);

// A line read from a file: kept as it is when it is valid UTF-8, else taken
// as Windows-1252. (Real Windows-1252 text with accents is practically never
// valid UTF-8.)
std::string DecodeTextLine(std::string_view bytes);

// Writes the lines, each followed by CR LF, in Windows-1252. The file is
// replaced only when the whole text is written: the text goes to a new file
// beside it that is renamed over it. The new file is made new (never opened
// through a link or over a file somebody put at its name) and renamed only
// while its name still holds it. Throws std::runtime_error on failure (the
// old file is then unchanged).
void WriteTextFile(const std::string& path, const std::vector<std::string>& lines);

// Writes a text file line by line with the same guarantee: nothing replaces
// the file before Commit; a writer dropped without Commit removes its work.
class TextFileWriter {
 public:
  explicit TextFileWriter(const std::string& path);  // throws std::runtime_error
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  void WriteLine(std::string_view text);  // the text and CR LF
  void Commit();                          // throws std::runtime_error

 private:
  void Flush();
  bool TempIsOurs() const;
  void RemoveTemp();
  std::string path_;
  std::string temp_;   // the new file, beside the file
  int fd_ = -1;        // the new file as this writer made it
  std::string buffer_;  // lines not yet written
  int error_ = 0;      // the first failed write (errno)
  bool committed_ = false;
};

// Text files larger than this are refused by the readers: the largest files
// the program reads (DSSAT soil and weather files) take a few megabytes.
inline constexpr long long kMaxTextFileBytes = 64LL << 20;

// Reads a text file line by line, a block at a time. The line ends (CR LF,
// LF, or a lone CR) are removed; a last line without a line end is still a
// line; AtEnd is true once the last line has been read, so a final line end
// gives no empty line. A UTF-8 byte-order mark at the start is skipped. Only
// a regular file of at most kMaxTextFileBytes is read: a device, a pipe or a
// folder, or a larger file, is refused with std::runtime_error naming it
// (also when the file grows past the limit while it is read).
class TextReader {
 public:
  explicit TextReader(const std::string& path);  // throws std::runtime_error
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  bool AtEnd() const { return pos_ >= data_.size() && eof_; }
  std::string ReadLine();  // UTF-8 (DecodeTextLine); "" at the end; throws std::runtime_error

 private:
  bool Fill();  // reads the next block after the unread bytes; false at the end of the file
  std::string path_;
  int fd_ = -1;
  std::unique_ptr<char[]> block_;  // what one read takes
  std::string data_;     // unread bytes from pos_ on
  std::size_t pos_ = 0;
  bool eof_ = false;
  long long total_ = 0;  // bytes read so far
};

// All lines of a text file (see TextReader). Throws std::runtime_error.
std::vector<std::string> ReadTextLines(const std::string& path);

// List files (KELVO.LST, kelvo.ini, notepad.ini) hold list items: items are
// separated by commas or line ends; a double-quoted item is taken without
// its quotes (commas inside stay), an unquoted one without surrounding
// blanks. A blank line gives no item.
std::vector<std::string> ListItemsOfLine(std::string_view line);
std::vector<std::string> ReadListItems(const std::string& path);  // throws std::runtime_error

// Writes each item as a quoted text on a line of its own (as TextFileWriter:
// Windows-1252, CR LF, the old file replaced only when complete).
void WriteListFile(const std::string& path, const std::vector<std::string>& items);

}  // namespace kelvo
