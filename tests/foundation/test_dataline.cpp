// The DSSAT line reader: line kinds, skipped comments and blank lines,
// trailing comments, "=" lines, and the file's line ends and code page.
#include "foundation/DataLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "support/TempDir.h"

using namespace kelvo;
namespace fs = std::filesystem;

namespace {

// All (kind, line) pairs of a file's bytes up to and including the first
// kLineEnd, and what the call after that returns.
std::vector<std::pair<int, std::string>> ReadAll(const std::string& bytes, int calls = 0) {
  TempDir tmp;
  fs::path f = tmp.path / "lines.txt";
  std::ofstream(f, std::ios::binary) << bytes;
  TextReader reader(f.string());
  std::vector<std::pair<int, std::string>> out;
  for (int i = 0; i < 100; ++i) {
    std::string line;
    int kind = -1;
    ReadDataLine(reader, line, kind);
    out.emplace_back(kind, line);
    if (kind == kLineEnd && (calls == 0 || static_cast<int>(out.size()) >= calls)) break;
  }
  return out;
}

using Lines = std::vector<std::pair<int, std::string>>;

}  // namespace

TEST(DataLine, EmptyOrCommentOnlyFilesEndAtOnce) {
  for (const char* bytes : {"", "! comment\r\n   \r\n\r\n! more", "\n\n"})
    EXPECT_EQ(ReadAll(bytes), (Lines{{kLineEnd, "!"}})) << bytes;
}

TEST(DataLine, KindsFollowTheFirstCharacter) {
  const std::string file =
      "*WEATHER DATA : Gainesville\r\n"
      "\r\n"
      "! a comment line\r\n"
      "@ INSI      LAT     LONG\r\n"
      "  UFGA   29.630  -82.370\r\n"
      "#marker\r\n"
      "$section\r\n"
      "\t\r\n"                                      // a tab is not blank
      "95001  20.1  30.2 ! trailing comment\r\n"
      "\r\n  \r\n";                                 // blank lines at the end
  EXPECT_EQ(ReadAll(file), (Lines{{kLineSection, "*WEATHER DATA : Gainesville"},
                                  {kLineHeader, "@ INSI      LAT     LONG"},
                                  {kLineData, "  UFGA   29.630  -82.370"},
                                  {kLineHash, "#marker"},
                                  {kLineDollar, "$section"},
                                  {kLineData, "\t"},
                                  {kLineData, "95001  20.1  30.2 "},
                                  {kLineEnd, "!"}}));
}

TEST(DataLine, EqualsLineEndsReadingButTheFileGoesOn) {
  EXPECT_EQ(ReadAll("1 a\n==========\n2 b\n", 4),
            (Lines{{kLineData, "1 a"}, {kLineEnd, "=========="}, {kLineData, "2 b"}, {kLineEnd, "!"}}));
}

TEST(DataLine, LineEndsAndCodePage) {
  // LF only, a missing final line end, and a Windows-1252 byte in a name.
  EXPECT_EQ(ReadAll("*SOILS\n@SITE\n Bogot\xE1"),
            (Lines{{kLineSection, "*SOILS"}, {kLineHeader, "@SITE"}, {kLineData, " Bogotá"},
                   {kLineEnd, "!"}}));
}
