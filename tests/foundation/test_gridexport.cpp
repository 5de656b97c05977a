// The grid text export: its lines and that the file reads back in a CSV parser.
#include "DataFileFixture.h"

#include "foundation/Globals.h"
#include "foundation/GridExport.h"
#include "foundation/TextFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "support/FullDisk.h"

namespace kelvo::test {
namespace {

struct Grid : GridText {
  std::vector<std::vector<std::string>> cells;
  int fixedRows = 2;
  int Rows() const override { return static_cast<int>(cells.size()); }
  int Cols() const override { return cells.empty() ? 0 : static_cast<int>(cells[0].size()); }
  int FixedRows() const override { return fixedRows; }
  std::string TextAt(int r, int c) const override { return cells[r][c]; }
};

// A plain CSV reader: quoted fields with doubled quotes, records ending in CR LF.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false, wasQuoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && field.empty() && !wasQuoted) {
      quoted = wasQuoted = true;
    } else if (c == ',') {
      record.push_back(field);
      field.clear();
      wasQuoted = false;
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      record.push_back(field);
      records.push_back(record);
      record.clear();
      field.clear();
      wasQuoted = false;
      ++i;
    } else {
      field += c;
    }
  }
  EXPECT_TRUE(field.empty() && record.empty()) << "text after the last line end";
  return records;
}

class GridExport : public DataFileTest {};

TEST_F(GridExport, WrittenFileReadsBackAsTheGridsCells) {
  Grid grid;
  grid.cells = {{"Date", " Yield, grain ", "Note \"a\""},
                {"", "GWAD", "NOTE"},
                {"1-Jan-2000", "  12.5 ", "a, b"},
                {"2-Jan-2000", "", "say \"hi\""}};
  std::string path = dir / "out.txt";
  { std::ofstream(path) << "old contents that must go\r\n"; }
  ui.saveFiles = {path};
  ui.answers = {ui::Answer::Yes};
  RecordingWindow window;
  bool ok = false;
  ExportGridToText(&window, grid, ok);
  ASSERT_TRUE(ok);
  EXPECT_FALSE(SuppressDataEvents);
  EXPECT_EQ(window.caption, "Window");
  EXPECT_EQ(window.captions[0], " Creating header ...");
  EXPECT_EQ(window.captions[1], " Exporting data, record number 2");
  // The file that stands there is replaced on the user's Yes (No the default).
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{
                "The file '" + path + "' already exists.  Do you want to replace it?",
                "Data saved as '" + path + "'."}));
  EXPECT_EQ(ui.messages[0].defaultAnswer, ui::Answer::No);
  ASSERT_EQ(ui.fileDialogs.size(), 1u);
  EXPECT_EQ(ui.fileDialogs[0].title, "Specify export file");
  EXPECT_EQ(ui.fileDialogs[0].filter, "Text files (*.txt)|*.txt|All files (*.*)|*.*");
  // The dialog leaves that question to the export, which first refuses the
  // program's own files.
  EXPECT_FALSE(ui.fileDialogs[0].overwritePrompt);

  std::string text = Bytes(path);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "\"Date\",\" Yield, grain \",\"Note \"\"a\"\"\"");
  std::vector<std::vector<std::string>> expected = {
      {"Date", " Yield, grain ", "Note \"a\""},
      {"", "GWAD", "NOTE"},
      {"1-Jan-2000", "12.5", "a, b"},
      {"2-Jan-2000", "", "say \"hi\""}};
  EXPECT_EQ(ParseCsv(text), expected);
  EXPECT_NE(text.find("\r\n1-Jan-2000,12.5,\"a, b\"\r\n"), std::string::npos);
}

TEST_F(GridExport, HeaderOnlyOneFixedRowCancelAndUnwritableTarget) {
  Grid grid;
  grid.cells = {{"A", "B"}, {"a", "b"}};
  std::string path = dir / "two.txt";
  ui.saveFiles = {path};
  bool ok = false;
  ExportGridToText(nullptr, grid, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Bytes(path), "\"A\",\"B\"\r\n\"a\",\"b\"\r\n");

  grid.fixedRows = 1;  // row 1 is written as a header line and as a data line
  ExportGridToText(nullptr, grid, ok);  // no answer queued: cancelled
  EXPECT_FALSE(ok);
  ui.saveFiles = {path};
  ui.answers = {ui::Answer::Yes};
  ExportGridToText(nullptr, grid, ok);
  EXPECT_EQ(Bytes(path), "\"A\",\"B\"\r\n\"a\",\"b\"\r\na,b\r\n");

  ui.messages.clear();
  ui.saveFiles = {dir / "no/such/folder/x.txt"};
  ExportGridToText(nullptr, grid, ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(SuppressDataEvents);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].icon, ui::Icon::Exclamation);
}

// An export the system refuses says so in one sentence: the file named
// once, why in plain words after the colon, and a full stop.
TEST_F(GridExport, AnExportThatCannotBeWrittenNamesTheFileOnceAndSaysWhy) {
  Grid grid;
  grid.cells = {{"A", "B"}, {"a", "b"}};
  std::filesystem::create_directory(dir / "folder.txt");
  const struct {
    const char* what;
    std::string path;
    rlim_t room;  // the size a file may reach [bytes]; 0: no limit
    const char* why;
  } cases[] = {
      {"a folder at its name", dir / "folder.txt", 0, "it is a folder"},
      {"no folder for it", dir / "no/such/folder/x.txt", 0, "there is no such file or folder"},
      {"the size limit reached", dir / "big.txt", 4, "the file has reached its size limit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui.messages.clear();
    ui.saveFiles = {c.path};
    ui.answers = {ui::Answer::Yes};
    bool ok = true;
    {
      std::optional<DiskFullAfter> full;
      if (c.room > 0) full.emplace(c.room);
      ExportGridToText(nullptr, grid, ok);
    }
    EXPECT_FALSE(ok);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text,
              "The export file '" + c.path + "' could not be written: " + c.why + ".");
  }
}

}  // namespace
}  // namespace kelvo::test
