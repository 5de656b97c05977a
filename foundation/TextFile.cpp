// Windows-1252 text files with CR LF line ends, written by replacing the old
// file only after the new one is complete.
#include "foundation/TextFile.h"

#include "platform/db/FileWords.h"
#include "platform/files/FileIdentity.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo {

namespace {

// Unicode code points of the bytes 0x80..0x9F; 0 marks the unassigned ones.
const char32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Decodes one UTF-8 sequence at i; returns false for an invalid one.
bool NextCodePoint(std::string_view s, std::size_t& i, char32_t& c) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  int extra = 0;
  if (b < 0x80) { c = b; ++i; return true; }
  if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
  else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
  else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
  else return false;
  if (i + extra >= s.size()) return false;
  for (int k = 1; k <= extra; ++k) {
    unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return false;
    c = (c << 6) | (t & 0x3F);
  }
  static const char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  i += extra + 1;
  return true;
}

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  char32_t c;
  while (i < s.size())
    if (!NextCodePoint(s, i, c)) return false;
  return true;
}

std::string TempPathFor(const std::string& path) {
  return path + ".tmp" + std::to_string(::getpid());
}

// A failure of the file at `path` (`failed`: "could not be read"), for the
// system's reason in errno.
[[noreturn]] void Fail(const std::string& failed, const std::string& path) {
  throw db::FileError(path, failed, db::SystemErrorText(errno));
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t c = 0;
    if (!NextCodePoint(utf8, i, c)) {  // a stray byte: keep it as it is
      out += utf8[i++];
      continue;
    }
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
      continue;
    }
    char byte = '?';
    for (int k = 0; k < 32; ++k)
      if (kHigh[k] == c && c != 0) byte = static_cast<char>(0x80 + k);
    if (c >= 0x80 && c <= 0x9F && kHigh[c - 0x80] == 0) byte = static_cast<char>(c);
    out += byte;
  }
  return out;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (b < 0x80) out += ch;
    else if (b < 0xA0) AppendUtf8(out, kHigh[b - 0x80] ? kHigh[b - 0x80] : b);
    else AppendUtf8(out, b);
  }
  return out;
}

std::string DecodeTextLine(std::string_view bytes) {
  return IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
}

// ---- writing ----------------------------------------------------------------

// The work file is made new at its name: never opened through a link or
// over a file that somebody else put there (a link to a file elsewhere
// would have that file written, and the link put in the file's place).
TextFileWriter::TextFileWriter(const std::string& path) : path_(path), temp_(TempPathFor(path)) {
  struct stat st {};
  if (::lstat(temp_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
    std::remove(temp_.c_str());  // left by this program, killed while it wrote
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  // The work file is this writer's own: its failure is told of the file.
  if (fd_ < 0) Fail("could not be written", path_);
}

TextFileWriter::~TextFileWriter() {
  if (!committed_) RemoveTemp();
  if (fd_ >= 0) ::close(fd_);
}

// True while the work file's name holds the file this writer made.
bool TextFileWriter::TempIsOurs() const {
  return fd_ >= 0 && files::SameInode(fd_, temp_);
}

// Removes the work file while its name still holds the file this writer made.
void TextFileWriter::RemoveTemp() {
  if (TempIsOurs()) std::remove(temp_.c_str());
}

void TextFileWriter::WriteLine(std::string_view text) {
  buffer_ += Utf8ToCp1252(text);
  buffer_ += "\r\n";
  if (buffer_.size() >= (1u << 16)) Flush();
}

void TextFileWriter::Flush() {
  for (std::size_t done = 0; done < buffer_.size() && error_ == 0;) {
    const ssize_t put = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) error_ = put == 0 ? ENOSPC : errno;
    else done += static_cast<std::size_t>(put);
  }
  buffer_.clear();
}

void TextFileWriter::Commit() {
  Flush();
  const bool same = TempIsOurs();
  // Closed whatever became of the writes: a failed one (a full disk) must
  // not keep the descriptor open.
  const int closed = ::close(fd_);
  if (error_ == 0 && closed != 0) error_ = errno;
  fd_ = -1;
  committed_ = true;
  if (error_ != 0) {
    if (same) std::remove(temp_.c_str());
    errno = error_;
    Fail("could not be written", path_);
  }
  // Only the file this writer made goes in the file's place.
  if (!same)
    throw std::runtime_error("Cannot replace file '" + path_ + "': its work file '" + temp_ +
                             "' is no longer the file this program wrote, and it is left as "
                             "it stands");
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
    int saved = errno;
    std::remove(temp_.c_str());
    errno = saved;
    Fail("could not be written", path_);
  }
}

void WriteTextFile(const std::string& path, const std::vector<std::string>& lines) {
  TextFileWriter writer(path);
  for (const std::string& line : lines) writer.WriteLine(line);
  writer.Commit();
}

// ---- reading ----------------------------------------------------------------

namespace {

std::string SizeText(long long bytes) { return std::to_string(bytes >> 20) + " MB"; }

[[noreturn]] void TooLarge(const std::string& path) {
  throw std::runtime_error("The file '" + path + "' is larger than " +
                           SizeText(kMaxTextFileBytes) + " and is not read.");
}

}  // namespace

TextReader::TextReader(const std::string& path) : path_(path) {
  // Opened without waiting, so that a pipe nobody writes cannot hold the
  // program; it is refused below with every other file that is not a
  // regular one.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) Fail("could not be opened", path);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    const int error = errno;
    ::close(fd_);
    errno = error;
    Fail("could not be read", path);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd_);
    throw std::runtime_error("'" + path + "' is not a regular file and is not read.");
  }
  if (st.st_size > kMaxTextFileBytes) {
    ::close(fd_);
    TooLarge(path);
  }
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  try {
    while (data_.size() < 3 && Fill()) {
    }
  } catch (...) {
    ::close(fd_);
    throw;
  }
  if (data_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;  // a UTF-8 byte-order mark
}

TextReader::~TextReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool TextReader::Fill() {
  if (eof_) return false;
  // The bytes already taken go; the unread ones move to the front.
  data_.erase(0, pos_);
  pos_ = 0;
  constexpr std::size_t kBlock = 64 * 1024;
  if (!block_) block_ = std::make_unique_for_overwrite<char[]>(kBlock);
  ssize_t n;
  do {
    n = ::read(fd_, block_.get(), kBlock);
  } while (n < 0 && errno == EINTR);
  if (n < 0) Fail("could not be read", path_);
  data_.append(block_.get(), static_cast<std::size_t>(n));
  total_ += n;
  if (total_ > kMaxTextFileBytes) TooLarge(path_);
  if (n == 0) eof_ = true;
  return n > 0;
}

std::string TextReader::ReadLine() {
  std::size_t searched = 0;  // unread bytes known to hold no line end
  std::size_t end;
  while (true) {
    end = data_.find_first_of("\r\n", pos_ + searched);
    // A CR at the end of the bytes read so far may be the first half of CR LF.
    const bool more = end == std::string::npos || (data_[end] == '\r' && end + 1 == data_.size());
    if (!more || eof_) break;
    searched = (end == std::string::npos ? data_.size() : end) - pos_;
    Fill();  // moves the unread bytes to the front
  }
  std::string line;
  if (end == std::string::npos) {
    line = DecodeTextLine(std::string_view(data_).substr(pos_));
    pos_ = data_.size();
  } else {
    line = DecodeTextLine(std::string_view(data_).substr(pos_, end - pos_));
    pos_ = end + 1;
    if (data_[end] == '\r' && pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
  }
  // Keeps AtEnd true only once every byte has been given out.
  if (pos_ >= data_.size()) Fill();
  return line;
}

std::vector<std::string> ReadTextLines(const std::string& path) {
  TextReader reader(path);
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  return lines;
}

// ---- list files -----------------------------------------------------------------

std::vector<std::string> ListItemsOfLine(std::string_view line) {
  std::vector<std::string> items;
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  };
  skipBlanks();
  if (i >= line.size()) return items;
  while (true) {
    skipBlanks();
    std::string item;
    if (i < line.size() && line[i] == '"') {
      std::size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) close = line.size();
      item = std::string(line.substr(i + 1, close - i - 1));
      i = close < line.size() ? close + 1 : close;
      std::size_t comma = line.find(',', i);
      i = comma == std::string_view::npos ? line.size() : comma;
    } else {
      std::size_t comma = line.find(',', i);
      std::size_t end = comma == std::string_view::npos ? line.size() : comma;
      std::string_view raw = line.substr(i, end - i);
      std::size_t b = raw.find_first_not_of(" \t"), e = raw.find_last_not_of(" \t");
      item = b == std::string_view::npos ? std::string() : std::string(raw.substr(b, e - b + 1));
      i = end;
    }
    items.push_back(item);
    if (i >= line.size()) break;
    ++i;  // the comma
  }
  return items;
}

std::vector<std::string> ReadListItems(const std::string& path) {
  std::vector<std::string> items;
  for (const std::string& line : ReadTextLines(path)) {
    std::vector<std::string> more = ListItemsOfLine(line);
    items.insert(items.end(), more.begin(), more.end());
  }
  return items;
}

void WriteListFile(const std::string& path, const std::vector<std::string>& items) {
  TextFileWriter writer(path);
  for (const std::string& item : items) writer.WriteLine("\"" + item + "\"");
  writer.Commit();
}

}  // namespace kelvo
