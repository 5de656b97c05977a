// The shared layout of Report.Txt: field lines, Null and empty values, number
// forms by column type, table blocks, the end line, and a report that fails
// halfway keeping the earlier report, and one with nothing to write.
#include "foundation/ReportFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/Files.h"
#include "support/TempDir.h"
#include "foundation/FieldAccess.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace kelvo {
namespace {

// Builds a small database from this script, writes reports from it and compares them byte for
// byte. A ReportFile takes lines after construction, and End or EndEmpty puts the result in place
// of the earlier report; an object destroyed without either leaves that report standing. Only one
// report can be open at a time, so the tests close a ReportFile's block before reading the file or
// opening the next. The two rows pair filled, empty and null values across the column types.
const char* kSchema = R"(
CREATE TABLE [Mgt_Planting] (
  [dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID] DOUBLE, [PDens] REAL, [Depth] DOUBLE, [Auto] BIT, [CropMod] CHAR(1), [Note] VARCHAR(20));
INSERT INTO [Mgt_Planting] ([ExpID],[PDens],[Depth],[Auto],[CropMod],[Note])
  VALUES (20010101120000, 7.1, 0.1, -1, 'S', ''), (20010101120000, NULL, 2.5, 0, NULL, 'two');
CREATE TABLE [Empty] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT, [X] DOUBLE);
)";

using test::Bytes;

TEST(ReportFile, WritesTheSharedLineKinds) {
  TempDir dir;
  const std::string dbPath = dir / "T.Xdb", report = dir / "Report.Txt";
  // The temporary connection closes at the end of the statement, so the tables are in place before
  // the next line opens the file again.
  db::Connection(dbPath, db::Connection::Mode::Create).ExecuteScript(kSchema);
  db::Connection conn(ConnectionText(dbPath));
  db::Recordset rows(conn, "SELECT * FROM [Mgt_Planting] ORDER BY [dbnum]");
  db::Recordset none(conn, "Empty");
  {
    ReportFile file(report);
    EXPECT_TRUE(ReportFile::Busy());
    // The refused second report must not harm the first, which goes on writing below.
    EXPECT_THROW(ReportFile second(dir / "Other.Txt"), std::runtime_error);
    file.Line("Crop Data: Simple Crop Model");
    // A table without rows writes nothing, not even its heading, so the expected text goes
    // straight to Mgt_Planting.
    file.Table(4, 6, "Empty", none);
    // The numbers are indents: 4 blanks before the Table line, 6 before the field lines.
    file.Table(4, 6, "Mgt_Planting", rows);
    file.End();
  }
  EXPECT_FALSE(ReportFile::Busy());
  // Null and empty text stay distinct: null prints NULL after two blanks, empty text leaves one
  // blank after the colon. The REAL 7.1 prints without float noise, and the BIT value -1 reads
  // True.
  EXPECT_EQ(Bytes(report),
            "Crop Data: Simple Crop Model\r\n"
            "\r\n"
            "    Table: Mgt_Planting\r\n"
            "\r\n"
            "      dbnum: 1\r\n"
            "      ExpID: 20010101120000\r\n"
            "      PDens: 7.1\r\n"
            "      Depth: 0.1\r\n"
            "      Auto: True\r\n"
            "      CropMod: S\r\n"
            "      Note: \r\n"
            "\r\n"
            "      dbnum: 2\r\n"
            "      ExpID: 20010101120000\r\n"
            "      PDens:  NULL\r\n"
            "      Depth: 2.5\r\n"
            "      Auto: False\r\n"
            "      CropMod:  NULL\r\n"
            "      Note: two\r\n"
            "\r\n"
            "End of report.\r\n");
}

TEST(ReportFile, AReportNotEndedKeepsTheEarlierOne) {
  TempDir dir;
  const std::string report = dir / "Report.Txt";
  {
    ReportFile file(report);
    file.Line("first");
    file.End();
  }
  {
    ReportFile file(report);
    file.Line("second, dropped");
  }
  EXPECT_EQ(Bytes(report), "first\r\n\r\nEnd of report.\r\n");
  EXPECT_THROW(ReportFile(dir / "no/such/folder/Report.Txt"), std::runtime_error);
  // A constructor that throws must not leave the busy mark set, or each later report would be
  // refused.
  EXPECT_FALSE(ReportFile::Busy());
}

TEST(ReportFile, AReportWithNothingToWriteLeavesAnEmptyFile) {
  TempDir dir;
  const std::string report = dir / "Report.Txt";
  {
    ReportFile file(report);
    file.Line("first");
    file.End();
  }
  {
    ReportFile file(report);
    // Unlike a dropped report, this one does replace the earlier text, with an empty file.
    file.EndEmpty();
  }
  EXPECT_EQ(Bytes(report), "");
  ReportFile file(report);
  file.Line("begun");
  // EndEmpty is allowed only before the first line; once begun, a report can no longer be declared
  // empty.
  EXPECT_THROW(file.EndEmpty(), std::logic_error);
}

}  // namespace
}  // namespace kelvo
