// Windows-1252 text files with CR LF: writing, reading back both line ends,
// and replacing a file only when the new text is complete.
#include "foundation/TextFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

using namespace kelvo;
namespace fs = std::filesystem;

namespace {
struct TempDir {
  fs::path path = fs::temp_directory_path() / "kelvo_test_textfile";
  TempDir() { fs::remove_all(path), fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
};
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}
}  // namespace

TEST(TextFile, CodePageConversionBothWays) {
  EXPECT_EQ(Utf8ToCp1252("é € – ü"), "\xE9 \x80 \x96 \xFC");
  EXPECT_EQ(Utf8ToCp1252("日本"), "??");
  EXPECT_EQ(Cp1252ToUtf8("\xE9 \x80 \x96 \xFC"), "é € – ü");
  EXPECT_EQ(DecodeTextLine("caf\xE9"), "café");    // Windows-1252 byte
  EXPECT_EQ(DecodeTextLine("café"), "café");       // already UTF-8
}

TEST(TextFile, WritesCrLfAndReadsEveryLineEnd) {
  TempDir dir;
  fs::path f = dir.path / "a.txt";
  WriteTextFile(f.string(), {"Süd", "", "x"});
  EXPECT_EQ(ReadBytes(f), "S\xFC" "d\r\n\r\nx\r\n");
  EXPECT_EQ(ReadTextLines(f.string()), (std::vector<std::string>{"Süd", "", "x"}));

  struct Case { const char* bytes; std::vector<std::string> lines; };
  const Case cases[] = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},          // no final line end
      {"a\n\nb\r\n\r\n", {"a", "", "b", ""}},
      {"a\rb", {"a", "b"}},
  };
  for (const Case& c : cases) {
    WriteBytes(f, c.bytes);
    EXPECT_EQ(ReadTextLines(f.string()), c.lines) << c.bytes;
  }
  EXPECT_THROW(ReadTextLines((dir.path / "none.txt").string()), std::runtime_error);
}

TEST(TextFile, AFailedOrAbandonedWriteLeavesTheOldFile) {
  TempDir dir;
  fs::path f = dir.path / "keep.txt";
  WriteTextFile(f.string(), {"old"});
  {
    TextFileWriter w(f.string());
    w.WriteLine("new, but never committed");
  }
  EXPECT_EQ(ReadBytes(f), "old\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
  EXPECT_THROW(WriteTextFile((dir.path / "no" / "x.txt").string(), {"a"}), std::runtime_error);
}
