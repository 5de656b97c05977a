// Field getters with missing values and reports, the setter, and the
// recordset operations (delete all, count by walking, copy a grid's row).
#include "foundation/FieldAccess.h"
#include "foundation/Globals.h"
#include "foundation/RunLog.h"
#include "platform/ui/ScriptedUi.h"

#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace kelvo;
using kelvo::db::Connection;
using kelvo::db::Recordset;
using kelvo::db::Value;

namespace {

// One report as the tests compare it: the text has lost its fatal prefix, and the flag keeps
// whether the prefix was there, so one expected text serves both severities.
struct Line {
  bool fatal;
  std::string text;
};
// The reports in the run log's warnings list, without the closing line of a
// fatal report (field access passes no source name, so one line a report).
std::vector<Line> Reported() {
  static const std::string fatalPrefix = "* FATAL ERROR: ";
  std::vector<Line> out;
  for (const auto& l : StatusWindow().ListError()) {
    // A fatal report adds this closing line to the list; dropping it lets the tests expect exactly
    // one entry for a report of either severity.
    if (l == "Experiment ended with Fatal Error") continue;
    // Searching backwards from position 0 can match only at the start, so the prefix is not taken
    // for one when it stands further inside a line.
    if (l.rfind(fatalPrefix, 0) == 0) out.push_back({true, l.substr(fatalPrefix.size())});
    else out.push_back({false, l});
  }
  return out;
}

// The single soil row gives the getters one value of each sort: a Null (PondMax), a half to round
// (SlDp 2.5), text that is no number (CN2), a flag stored as -1 and numeric text (Flag '3.5'). The
// two components share an ExpID and differ in RcID, so under Rc_Key a copy can be added only with
// a new RcID.
const char* kSchema = R"(
CREATE TABLE [Soil_Base] (
  [dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,
  [SoilID] VARCHAR(10) COLLATE NOCASE NOT NULL,
  [PondMax] REAL, [SlDp] DOUBLE, [CN2] VARCHAR(10) COLLATE NOCASE,
  [ISwWat] BIT, [Flag] VARCHAR(5) COLLATE NOCASE);
CREATE UNIQUE INDEX [Soil_Base_SoilID] ON [Soil_Base] ([SoilID]);
INSERT INTO [Soil_Base] ([SoilID],[PondMax],[SlDp],[CN2],[ISwWat],[Flag])
  VALUES ('S1', NULL, 2.5, 'abc', -1, '3.5');
CREATE TABLE [Rotation_Components] (
  [dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID] DOUBLE NOT NULL, [RcID] DOUBLE NOT NULL, [OrderNum] SMALLINT,
  [CropMod] CHAR(1) COLLATE NOCASE, [Title] VARCHAR(20) COLLATE NOCASE);
CREATE UNIQUE INDEX [Rc_Key] ON [Rotation_Components] ([ExpID],[RcID]);
INSERT INTO [Rotation_Components] ([ExpID],[RcID],[OrderNum],[CropMod],[Title])
  VALUES (20010101120000, 20010101120001, 3, 'S', 'Maize'),
         (20010101120000, 20010101120002, 4, 'C', 'Wheat');
)";

// Gives each test its own database file and an empty report list. The folder name joins the test's
// name and the process id, so test processes running side by side do not share a file.
class FieldAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kelvo_fa_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "Test.Sdb").string();
    // This creating connection is a temporary that ends with the statement, so the file is
    // complete before conn_ opens it again, this time through the connection text.
    Connection(path_, Connection::Mode::Create).ExecuteScript(kSchema);
    conn_ = std::make_unique<Connection>(ConnectionText(path_));
    // The status window outlives a single test, so reports left by an earlier one would be counted
    // here unless it is closed first.
    CloseStatusWindow();
  }
  void TearDown() override {
    CloseStatusWindow();
    // The connection goes before the folder, so the database is not open while its file is
    // removed.
    conn_.reset();
    fs::remove_all(dir_);
  }
  fs::path dir_;
  std::string path_;
  std::unique_ptr<Connection> conn_;
};

// With "S1" this gives the one row of the schema, with "none" an empty recordset. Its WHERE
// matters too: reports take the table name from the query text.
const char* kSoilQuery = "SELECT * FROM [Soil_Base] WHERE [SoilID] = ?";

}  // namespace

TEST(SourceTableName, TakesTheTableFromTheQueryText) {
  struct Case { const char* source; const char* table; };
  // The name comes back in upper case with its brackets. Without brackets it keeps the blank
  // before WHERE ("RESULTS "), and a query without WHERE gives "Unknown table" even though FROM
  // names one.
  const Case cases[] = {
      {"SELECT * FROM [Soil_Base] WHERE [SoilID] = 'IB01'", "[SOIL_BASE]"},
      {"select * from [Weather] where [StationID] = ?", "[WEATHER]"},
      {"SELECT * FROM Results WHERE [ExpID] = 1", "RESULTS "},
      {"SELECT * FROM [Stations]", "Unknown table"},
      {"Soil_Base", "Unknown table"},
      {"", "Unknown table"},
  };
  for (const auto& c : cases) EXPECT_EQ(SourceTableName(c.source), c.table) << c.source;
}

TEST_F(FieldAccess, ConnectionTextOpensTheFile) {
  EXPECT_EQ(ConnectionText("/x/y.Sdb"),
            "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=/x/y.Sdb");
  EXPECT_EQ(conn_->path(), path_);
}

TEST_F(FieldAccess, GettersGiveValuesOrMissingValuesAndReport) {
  Recordset rs(*conn_, kSoilQuery, {"S1"});
  const std::string table = "[SOIL_BASE]";
  // Each getter's result is wrapped in a Value, so getters of different types fit one table and
  // one comparison.
  struct Case {
    const char* what;
    std::function<Value(ReportFlag)> get;
    Value expected;
    const char* line;  // expected report text; empty: no report
  };
  // A Null is reported as missing data, but text that cannot be converted ('abc' in CN2) gets the
  // same report as a field that does not exist. "flag" and "iswwat" show that field names match
  // without regard to case, and the Boolean getter words its reports without the table name.
  const Case cases[] = {
      {"Double of a Null", [&](ReportFlag f) { return Value(GetFieldDouble(rs, "PondMax", f)); }, -99.0,
       "[SOIL_BASE]: missing data PondMax"},
      {"Double of an absent field", [&](ReportFlag f) { return Value(GetFieldDouble(rs, "Pondmx", f)); },
       -99.0, "Pondmx is not a variable in [SOIL_BASE]."},
      {"Double of numeric text", [&](ReportFlag f) { return Value(GetFieldDouble(rs, "flag", f)); }, 3.5, ""},
      {"Double of other text", [&](ReportFlag f) { return Value(GetFieldDouble(rs, "CN2", f)); }, -99.0,
       "CN2 is not a variable in [SOIL_BASE]."},
      {"Single of a Null", [&](ReportFlag f) { return Value(GetFieldSingle(rs, "PondMax", f)); }, -99.0,
       "[SOIL_BASE]: missing data PondMax"},
      {"Single of a Double", [&](ReportFlag f) { return Value(GetFieldSingle(rs, "SlDp", f)); }, 2.5, ""},
      {"Integer halves to even (2.5)", [&](ReportFlag f) { return Value(GetFieldInteger(rs, "SlDp", f)); }, 2, ""},
      {"Integer halves to even (3.5)", [&](ReportFlag f) { return Value(GetFieldInteger(rs, "Flag", f)); }, 4, ""},
      {"Integer of text", [&](ReportFlag f) { return Value(GetFieldInteger(rs, "CN2", f)); }, -99,
       "CN2 is not a variable in [SOIL_BASE]."},
      {"String of a Null", [&](ReportFlag f) { return Value(GetFieldString(rs, "PondMax", f)); }, "-",
       "[SOIL_BASE]: missing data PondMax"},
      {"String of a number", [&](ReportFlag f) { return Value(GetFieldString(rs, "SlDp", f)); }, "2.5", ""},
      {"String of a flag", [&](ReportFlag f) { return Value(GetFieldString(rs, "ISwWat", f)); }, "True", ""},
      {"Boolean of -1", [&](ReportFlag f) { return Value(GetFieldBoolean(rs, "iswwat", f)); }, true, ""},
      {"Boolean of a Null", [&](ReportFlag f) { return Value(GetFieldBoolean(rs, "PondMax", f)); }, false,
       "Missing data PondMax"},
      {"Boolean of an absent field", [&](ReportFlag f) { return Value(GetFieldBoolean(rs, "ISwNit", f)); },
       false, "ISwNit is not a variable in the database."},
  };
  for (const auto& c : cases) {
    // The three states of the flag: empty asks for no report, false for an ordinary one and true
    // for a fatal one. The returned value must be the same in all three.
    for (ReportFlag flag : {ReportFlag{}, ReportFlag{false}, ReportFlag{true}}) {
      CloseStatusWindow();
      EXPECT_EQ(c.get(flag), c.expected) << c.what;
      // This tests whether the flag holds a value, not which one: ReportFlag{false} goes on to the
      // else branch and must produce a report.
      if (!flag || std::string(c.line).empty()) {
        EXPECT_TRUE(Reported().empty()) << c.what;
      } else {
        ASSERT_EQ(Reported().size(), 1u) << c.what;
        EXPECT_EQ(Reported()[0].text, c.line);
        EXPECT_EQ(Reported()[0].fatal, *flag) << c.what;
      }
    }
  }
  EXPECT_EQ(rs.AbsolutePosition(), 1);  // the getters do not move the row
}

TEST_F(FieldAccess, IntegerOverflowAndMissingRowsGiveMissingValues) {
  // 40000 is above 32767, the top of a 16-bit integer, so the Integer getter gives -99 with a
  // report while the Double getter still reads 40000. The update comes before the recordset is
  // opened so that the recordset reads the new value.
  conn_->Execute("UPDATE [Soil_Base] SET [SlDp] = 40000");
  Recordset rs(*conn_, kSoilQuery, {"S1"});
  EXPECT_EQ(GetFieldInteger(rs, "SlDp", false), -99);
  EXPECT_EQ(Reported().size(), 1u);
  EXPECT_EQ(GetFieldDouble(rs, "SlDp"), 40000.0);

  Recordset empty(*conn_, kSoilQuery, {"none"});
  EXPECT_EQ(GetFieldDouble(empty, "SlDp"), -99.0);
  EXPECT_EQ(GetFieldString(empty, "SoilID"), "-");
  EXPECT_FALSE(GetFieldBoolean(empty, "ISwWat"));
  // A closed recordset is treated like one without rows: the getter returns the missing value
  // instead of throwing.
  rs.Close();
  EXPECT_EQ(GetFieldSingle(rs, "SlDp"), -99.0f);
}

TEST_F(FieldAccess, SetFieldValueAssignsOrReports) {
  Recordset rs(*conn_, "SELECT * FROM [Soil_Base]");
  SetFieldValue(rs, "pondmax", 0.25, false);
  // An empty Value stores Null, replacing 'abc'. Both assignments are written by the one Update
  // below and read back through the connection, which checks the table and not just the recordset.
  SetFieldValue(rs, "CN2", Value(), true);
  rs.Update();
  EXPECT_EQ(conn_->QueryValue("SELECT [PondMax] FROM [Soil_Base]"), Value(0.25));
  EXPECT_EQ(conn_->QueryValue("SELECT [CN2] FROM [Soil_Base]"), Value());
  EXPECT_TRUE(Reported().empty());

  SetFieldValue(rs, "SW", 3.5);  // silent without the flag
  EXPECT_TRUE(Reported().empty());
  SetFieldValue(rs, "SW", 3.5, false);
  // The text has 13 characters and SoilID is VARCHAR(10), so the assignment is refused and
  // reported, here as fatal.
  SetFieldValue(rs, "SoilID", "MUCH TOO LONG", true);
  ASSERT_EQ(Reported().size(), 2u);
  // The table is unknown here because this recordset's query has no WHERE.
  EXPECT_EQ(Reported()[0].text,
            "3.5 is not a valid field for SW in Unknown table or SW does not exist in Unknown table.");
  EXPECT_FALSE(Reported()[0].fatal);
  EXPECT_TRUE(Reported()[1].fatal);
  // Neither refused assignment may leave an edit open on the row.
  EXPECT_EQ(rs.GetEditMode(), db::EditMode::None);
}

TEST_F(FieldAccess, DeleteAllRecordsDeletesTheRecordsetsRowsWhereverItStands) {
  bool ok = false;
  // No row has ExpID 1; deleting from an empty recordset counts as success.
  Recordset none(*conn_, "SELECT * FROM [Rotation_Components] WHERE [ExpID] = ?", {1});
  DeleteAllRecords(none, ok);
  EXPECT_TRUE(ok);

  Recordset rs(*conn_, "SELECT * FROM [Rotation_Components] WHERE [ExpID] = ?", {20010101120000.0});
  rs.MoveLast();
  rs.MoveNext();  // at the end: still deletes every row
  DeleteAllRecords(rs, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(rs.RecordCount(), 0);
  EXPECT_EQ(conn_->QueryValue("SELECT count(*) FROM [Rotation_Components]"), Value(0));
  EXPECT_EQ(conn_->QueryValue("SELECT count(*) FROM [Soil_Base]"), Value(1));

  // The query returns SoilID alone, without the dbnum key, and its row cannot be deleted. ok is
  // still true from the call before, so the false below must have been set by this call.
  Recordset readOnly(*conn_, "SELECT [SoilID] FROM [Soil_Base]");
  DeleteAllRecords(readOnly, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(readOnly.RecordCount(), 1);
}

TEST_F(FieldAccess, RecordCountByWalkCountsAndStandsOnTheFirstRow) {
  conn_->Execute("INSERT INTO [Soil_Base] ([SoilID]) VALUES ('S2'), ('S3')");
  Recordset rs(*conn_, "Soil_Base");
  // Starting on the last row shows that the count does not depend on the position: a walk from
  // here onwards would find 1 row, not 3.
  rs.MoveLast();
  EXPECT_EQ(RecordCountByWalk(rs), 3);
  EXPECT_EQ(rs.AbsolutePosition(), 1);
  Recordset empty(*conn_, kSoilQuery, {"none"});
  EXPECT_EQ(RecordCountByWalk(empty), 0);
}

namespace {
// Records that the copy asked the grid to allow adding and updating.
struct Grid : EditorGrid {
  bool allowed = false;
  void AllowAddAndUpdate() override { allowed = true; }
};
}  // namespace

TEST_F(FieldAccess, CopyCurrentRecordAppendsACopyWithTheNextOrderAndTheNewKey) {
  // The copy is not handed this object, yet its messages and busy pointer are recorded here, so it
  // must exist before the first call.
  ui::ScriptedUi ui;

  Recordset rs(*conn_, "SELECT * FROM [Rotation_Components] ORDER BY [OrderNum]");
  Grid grid;
  // Row 2, counted from 1, is Wheat with OrderNum 4, so the copy gets 5. RcID takes the value
  // passed in, ExpID, CropMod and Title are carried over, and dbnum is not copied but numbered by
  // the database as 3.
  CopyCurrentRecord(rs, grid, 2, "RcId", Value(20240101000000.0));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(grid.allowed);
  EXPECT_FALSE(AddingRecord);
  // The busy pointer was shown once and taken back by the end of the call.
  EXPECT_EQ(ui.busyCount, 1);
  EXPECT_FALSE(ui.busy);
  EXPECT_EQ(rs.RecordCount(), 3);
  Recordset copy(*conn_, "SELECT * FROM [Rotation_Components] WHERE [OrderNum] = 5");
  ASSERT_EQ(copy.RecordCount(), 1);
  EXPECT_EQ(copy.GetValue("RcID"), Value(20240101000000.0));
  EXPECT_EQ(copy.GetValue("ExpID"), Value(20010101120000.0));
  EXPECT_EQ(copy.GetValue("CropMod"), Value("C"));
  EXPECT_EQ(copy.GetValue("Title"), Value("Wheat"));
  EXPECT_EQ(copy.GetValue("dbnum"), Value(3));

  // Without a new key the copy would repeat the unique key: nothing is added.
  CopyCurrentRecord(rs, grid, 1);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "An Error has occured while copying record.");
  // The recordset and the table must both still hold 3 rows: the failed row may not linger in the
  // recordset as a pending addition.
  EXPECT_EQ(rs.RecordCount(), 3);
  EXPECT_EQ(conn_->QueryValue("SELECT count(*) FROM [Rotation_Components]"), Value(3));
  EXPECT_FALSE(AddingRecord);
  EXPECT_FALSE(ui.busy);

  Recordset empty(*conn_, "SELECT * FROM [Rotation_Components] WHERE [ExpID] = 0");
  CopyCurrentRecord(empty, grid, 1, "RcId", Value(1.0));
  // The messages add up over the test, so this failure is the second one.
  ASSERT_EQ(ui.messages.size(), 2u);
  // Nothing to copy is said with the reason, over the default pointer.
  EXPECT_EQ(ui.messages[1].text,
            "An Error has occured while copying record.  There is no record to copy.");
  EXPECT_EQ(empty.RecordCount(), 0);
  // AddingRecord is shared state, so it has to be cleared on the failing paths as well as after a
  // successful copy.
  EXPECT_FALSE(AddingRecord);
  EXPECT_FALSE(ui.busy);
}
