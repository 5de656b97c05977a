// Windows-1252 text files with CR LF: writing, reading back both line ends,
// and replacing a file only when the new text is complete.
#include "foundation/TextFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/Files.h"
#include "support/FullDisk.h"
#include "support/TempDir.h"

using namespace kelvo;
namespace fs = std::filesystem;

namespace {
using kelvo::test::Bytes;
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
  EXPECT_EQ(Bytes(f), "S\xFC" "d\r\n\r\nx\r\n");
  EXPECT_EQ(ReadTextLines(f.string()), (std::vector<std::string>{"Süd", "", "x"}));

  struct Case { const char* bytes; std::vector<std::string> lines; };
  const Case cases[] = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},          // no final line end
      {"a\n\nb\r\n\r\n", {"a", "", "b", ""}},
      {"a\rb", {"a", "b"}},
      {"\xEF\xBB\xBF*SOILS\r\n", {"*SOILS"}},   // byte-order mark of an editor
  };
  for (const Case& c : cases) {
    WriteBytes(f, c.bytes);
    EXPECT_EQ(ReadTextLines(f.string()), c.lines) << c.bytes;
  }
  EXPECT_THROW(ReadTextLines((dir.path / "none.txt").string()), std::runtime_error);
}

// The reader takes the file a block (64 KiB) at a time: lines and line ends
// that straddle a block's end read as they would from one piece.
TEST(TextFile, LinesAcrossTheReadersBlocksAreWhole) {
  TempDir dir;
  fs::path f = dir.path / "long.txt";
  const std::size_t block = 64 * 1024;
  struct Case {
    std::size_t firstLength;  // length of the first line
    const char* end;          // its line end
  };
  for (const Case c : {Case{block - 1, "\r\n"}, Case{block - 2, "\r\n"}, Case{block, "\n"},
                       Case{block - 1, "\r"}, Case{3 * block + 7, "\r\n"}}) {
    const std::string first(c.firstLength, 'a');
    WriteBytes(f, first + c.end + "b\r\n\r\nlast");
    EXPECT_EQ(ReadTextLines(f.string()), (std::vector<std::string>{first, "b", "", "last"}))
        << c.firstLength;
  }
}

TEST(TextFile, AFailedOrAbandonedWriteLeavesTheOldFile) {
  TempDir dir;
  fs::path f = dir.path / "keep.txt";
  WriteTextFile(f.string(), {"old"});
  {
    TextFileWriter w(f.string());
    w.WriteLine("new, but never committed");
  }
  EXPECT_EQ(Bytes(f), "old\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
  EXPECT_THROW(WriteTextFile((dir.path / "no" / "x.txt").string(), {"a"}), std::runtime_error);
}

// A write refused by a full disk, while the lines are written or at the
// commit, fails the commit: the old file keeps its text, the work file is
// gone, and the writer holds no descriptor (one lost per failed report or
// list would add up).
TEST(TextFile, AWriteToAFullDiskLeavesTheOldFileAndNoDescriptor) {
  TempDir dir;
  const fs::path f = dir.path / "stats.txt";
  WriteTextFile(f.string(), {"old"});
  const std::string line(99, 'x');
  struct Case {
    const char* when;
    int lines;
  };
  for (const Case c : {Case{"at the commit", 3}, Case{"while the lines are written", 1000}}) {
    SCOPED_TRACE(c.when);
    const std::ptrdiff_t before = kelvo::test::OpenDescriptors();
    {
      const kelvo::test::DiskFullAfter full(64);
      TextFileWriter w(f.string());
      for (int i = 0; i < c.lines; ++i) w.WriteLine(line);
      EXPECT_THROW(w.Commit(), std::runtime_error);
    }
    EXPECT_EQ(kelvo::test::OpenDescriptors(), before);
    EXPECT_EQ(Bytes(f), "old\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
  }
}

// The new text is written into a file made new beside the file: a link put
// at that name by somebody else (before the writer makes it, or in place of
// it before the commit) is never written through nor put in the file's
// place. The file and the file the link leads to keep their text.
TEST(TextFile, ALinkAtTheNewFilesNameIsNeverWrittenThrough) {
  TempDir dir;
  const fs::path f = dir.path / "Report.Txt", elsewhere = dir.path / "thesis.txt";
  WriteTextFile(f.string(), {"old"});
  WriteBytes(elsewhere, "the thesis");
  const std::string work = f.string() + ".tmp" + std::to_string(::getpid());
  fs::create_symlink(elsewhere, work);
  EXPECT_THROW(WriteTextFile(f.string(), {"new"}), std::runtime_error);
  fs::remove(work);
  try {
    TextFileWriter w(f.string());
    w.WriteLine("new");
    fs::remove(work);
    fs::create_symlink(elsewhere, work);
    w.Commit();
    ADD_FAILURE() << "committed";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("its work file '" + work + "'"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(Bytes(f), "old\r\n");
  EXPECT_EQ(Bytes(elsewhere), "the thesis");
  EXPECT_TRUE(fs::is_symlink(work));
}

TEST(TextFile, ListItemsQuotedOrNot) {
  struct Case { const char* line; std::vector<std::string> items; };
  const Case cases[] = {
      {"\"/data/a, b.Xdb\"", {"/data/a, b.Xdb"}},
      {"  /usr/bin/gedit , other", {"/usr/bin/gedit", "other"}},
      {"\"a\",\"b\"", {"a", "b"}},
      {"\"\"", {""}},
      {"   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ListItemsOfLine(c.line), c.items) << c.line;

  TempDir dir;
  std::string f = dir / "KELVO.LST";
  WriteListFile(f, {"/d/Süd.Xdb", "/d/b, c.Sdb"});
  EXPECT_EQ(Bytes(f), "\"/d/S\xFC" "d.Xdb\"\r\n\"/d/b, c.Sdb\"\r\n");
  EXPECT_EQ(ReadListItems(f), (std::vector<std::string>{"/d/Süd.Xdb", "/d/b, c.Sdb"}));
}
