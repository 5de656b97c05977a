// Recordsets, statements, transactions and the catalogue on a small soil file.
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Statement.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using namespace kelvo::db;

namespace {

// Exercises the database layer on a real file: a fixture writes three soils and two layers into a
// new folder, and the tests built on it open that file and work through recordsets, statements,
// transactions or the catalogue. What a recordset or transaction writes is mostly checked with
// separate SQL on the same connection, so the check does not lean on the object that did the
// writing. The insert order gives dbnum 1 to IB00000001, 2 to O'Brien and 3 to KS00000003, and
// many expected positions and counts rest on it. The last test needs no file and checks an assert.
const char* kSchema = R"(
CREATE TABLE [Soil_Base] (
  [dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,
  [SoilID] VARCHAR(10) COLLATE NOCASE NOT NULL,
  [SlTx] CHAR(4) COLLATE NOCASE,
  [PondMax] REAL DEFAULT 0.1,
  [SlDp] SMALLINT,
  [CN2] DOUBLE,
  [SCom] LONGTEXT COLLATE NOCASE,
  [Checked] BIT DEFAULT 0);
CREATE UNIQUE INDEX [Soil_Base_SoilID] ON [Soil_Base] ([SoilID]);
CREATE TABLE [Soil_Layers] (
  [dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,
  [SoilID] VARCHAR(10) COLLATE NOCASE,
  [Zlyr] REAL,
  [BD] REAL);
INSERT INTO [Soil_Base] ([SoilID],[SlTx],[SlDp],[CN2]) VALUES ('IB00000001','SIL',150,70.5);
INSERT INTO [Soil_Base] ([SoilID],[SlTx],[SlDp],[CN2]) VALUES ('O''Brien',NULL,90,NULL);
INSERT INTO [Soil_Base] ([SoilID],[SlTx],[SlDp],[CN2]) VALUES ('KS00000003','SICL',200,82);
INSERT INTO [Soil_Layers] ([SoilID],[Zlyr],[BD]) VALUES ('IB00000001',5,1.3),('IB00000001',15,1.35);
)";

// Gives each test its own soil file. The test's connections are locals of its body, so they are
// gone before TearDown deletes the folder.
class SoilFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Test name and process id together keep tests run side by side in separate processes out of
    // each other's folder.
    dir_ = fs::temp_directory_path() /
           ("kelvo_db_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "_" + std::to_string(::getpid()));
    // A run that was cut short may have left a folder of this name; its tables would make the
    // CREATE statements fail.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "Soils.Sdb").string();
    // Local to SetUp, so this connection is gone before the test body opens the file its own way.
    Connection c(path_, Connection::Mode::Create);
    c.ExecuteScript(kSchema);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Bytes() const { return kelvo::test::Bytes(path_); }
  fs::path dir_;
  std::string path_;
};

}  // namespace

TEST_F(SoilFile, TextKeyWithApostropheIsFoundThroughBoundParameter) {
  // The path may also arrive as the Data Source part of a connection string; the other tests pass
  // it bare.
  Connection c("Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=" + path_);
  Recordset rs(c, "SELECT * FROM [Soil_Base] WHERE [SoilID] = ?", {"o'brien"});
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.GetValue("SoilID").AsText(), "O'Brien");  // text keys compare without case
  Statement st(c, "SELECT [SlDp] FROM [Soil_Base] WHERE [SoilID] = ?");
  // Parameters count from 1, but the columns read below count from 0.
  st.Bind(1, "O'Brien");
  ASSERT_TRUE(st.Step());
  EXPECT_EQ(st.ColumnInteger(0), 90);
  // The whole text, quotes and OR included, is bound as one key. No soil has that key, so the
  // count is 0.
  EXPECT_EQ(c.QueryValue("SELECT count(*) FROM [Soil_Base] WHERE [SoilID] = ?", {"O'Brien' OR '1'='1"}),
            Value(0));
}

TEST_F(SoilFile, NamesThatDifferOnlyInCaseReachTheSameColumn) {
  Connection c(path_);
  // Sorting by depth puts the 5 cm layer, dbnum 1, first; the write below lands on it and the
  // check by dbnum relies on that.
  Recordset rs(c, "SELECT * FROM [soil_layers] WHERE [soilid] = ? ORDER BY [ZLYR]", {"IB00000001"});
  ASSERT_EQ(rs.RecordCount(), 2);
  EXPECT_EQ(rs.FindField("Zlyr"), rs.FindField("ZLyr"));
  EXPECT_EQ(rs.Fields("ZLyr").Name(), "Zlyr");  // the name as the table declares it
  EXPECT_DOUBLE_EQ(rs.Fields("zlyr").GetValue().AsReal(), 5.0);
  // 7.5 is exact in 32 bits, so the Single column gives back an equal value.
  rs.Fields("ZLyr").SetValue(7.5);
  rs.Update();
  EXPECT_EQ(c.QueryValue("SELECT [Zlyr] FROM [Soil_Layers] WHERE [dbnum]=1"), Value(7.5));
  EXPECT_EQ(FindTable(c, "SOIL_LAYERS"), "Soil_Layers");
}

TEST_F(SoilFile, FieldTypesAndSizesComeFromDeclaredTypes) {
  struct Case { const char* declared; int type; long size; };
  // Size is the declared length for CHAR, VARCHAR and TEXT(n), and a fixed figure for the other
  // types. TEXT without a length is long text, and a column with no declared type is a variant of
  // size 0.
  const Case cases[] = {
      {"CHAR(4)", adChar, 4},          {"VARCHAR(10)", adVarWChar, 10},
      {"LONGTEXT", adLongVarWChar, kLongTextSize}, {"SMALLINT", adSmallInt, 2},
      {"INTEGER", adInteger, 4},       {"REAL", adSingle, 4},
      {"DOUBLE", adDouble, 8},         {"CURRENCY", adCurrency, 8},
      {"DATETIME", adDate, 8},         {"BIT", adBoolean, 2},
      {"BYTE", adUnsignedTinyInt, 1},  {"BIGINT", adBigInt, 8},
      {"decimal(8,2)", adNumeric, 19}, {"", adVariant, 0},
      {"TEXT", adLongVarWChar, kLongTextSize}, {"TEXT(20)", adVarWChar, 20},
  };
  for (const auto& k : cases) {
    ColumnType t = ParseDeclaredType(k.declared);
    EXPECT_EQ(t.type, k.type) << k.declared;
    EXPECT_EQ(t.size, k.size) << k.declared;
  }
  Connection c(path_);
  Recordset rs(c, "Soil_Base");
  EXPECT_EQ(rs.Fields("SoilID").Type(), adVarWChar);
  EXPECT_EQ(rs.Fields("SoilID").DefinedSize(), 10);
  EXPECT_EQ(rs.Fields("SlTx").Type(), adChar);
  EXPECT_EQ(rs.Fields("PondMax").Type(), adSingle);
  EXPECT_EQ(rs.Fields("Checked").Type(), adBoolean);
  EXPECT_EQ(rs.ValueAt(2, rs.FindField("CN2")), Value(82.0));  // stored as the integer 82, read as a Double
  EXPECT_EQ(rs.Fields(0).Name(), "dbnum");
  // SQLite reports no declared type for an expression such as count(*), so the integer type cannot
  // come from the table's declaration here.
  Recordset count(c, "SELECT count(*) AS [N] FROM [Soil_Base]");
  EXPECT_EQ(count.Fields("N").Type(), adInteger);
}

TEST_F(SoilFile, CatalogueListsColumnsDefaultsRequiredFieldsAndKeys) {
  Connection c(path_);
  // AUTOINCREMENT makes SQLite keep a table of its own, sqlite_sequence, in the file; the list
  // must leave it out.
  EXPECT_EQ(TableNames(c), (std::vector<std::string>{"Soil_Base", "Soil_Layers"}));
  TableInfo t = DescribeTable(c, "soil_base");
  ASSERT_EQ(t.columns.size(), 8u);
  EXPECT_TRUE(t.columns[0].primaryKey);
  EXPECT_TRUE(t.columns[0].autoIncrement);
  EXPECT_TRUE(t.Column("soilid")->notNull);
  EXPECT_EQ(t.Column("PondMax")->defaultValue, "0.1");
  EXPECT_EQ(t.Column("SlTx")->declaredType, "CHAR(4)");
  EXPECT_EQ(t.ColumnIndex("SOILID"), t.ColumnIndex("SoilID"));
  EXPECT_EQ(t.ColumnIndex("Soil"), -1);     // a prefix is not the column
  EXPECT_EQ(t.ColumnIndex("SoilIDs"), -1);  // nor a longer name
  // The schema creates one index, but two are listed: an INTEGER PRIMARY KEY is the row id in
  // SQLite and has no index, so the key appears as an entry of its own, first.
  ASSERT_EQ(t.indexes.size(), 2u);
  EXPECT_TRUE(t.indexes[0].primaryKey);
  EXPECT_EQ(t.indexes[1].name, "Soil_Base_SoilID");
  EXPECT_TRUE(t.indexes[1].unique);
  EXPECT_EQ(t.indexes[1].columns, std::vector<std::string>{"SoilID"});
  EXPECT_THROW(DescribeTable(c, "Nothing"), Error);
  // SQLite has no way to escape a closing bracket inside a bracketed name, so such a name is
  // refused rather than quoted.
  EXPECT_THROW(QuoteName("a]b"), Error);
}

TEST_F(SoilFile, NavigationPositionsAndCounts) {
  Connection c(path_);
  Recordset rs(c, "Soil_Base");
  // A bare table name is turned into a query sorted by dbnum, which makes row positions
  // predictable.
  EXPECT_EQ(rs.Source(), "SELECT * FROM [Soil_Base] ORDER BY [dbnum]");
  EXPECT_EQ(rs.RecordCount(), 3);
  EXPECT_FALSE(rs.Bof());
  EXPECT_EQ(rs.AbsolutePosition(), 1);
  rs.MoveLast();
  EXPECT_EQ(rs.GetValue("SoilID").AsText(), "KS00000003");
  // One step past the last row is allowed and reaches Eof; a further step, or reading a field
  // there, throws.
  rs.MoveNext();
  EXPECT_TRUE(rs.Eof());
  EXPECT_EQ(rs.AbsolutePosition(), adPosEOF);
  EXPECT_THROW(rs.MoveNext(), Error);
  EXPECT_THROW(rs.GetValue(0), Error);
  // From Eof the first step back lands on row 3 and the second on row 2.
  rs.MovePrevious();
  rs.MovePrevious();
  EXPECT_EQ(rs.AbsolutePosition(), 2);
  rs.MoveFirst();
  rs.MovePrevious();
  EXPECT_TRUE(rs.Bof());
  EXPECT_EQ(rs.AbsolutePosition(), adPosBOF);
  // Positions count from 1 while ValueAt counts rows from 0, so ValueAt(1, 1) below reads position
  // 2.
  rs.SetAbsolutePosition(3);
  EXPECT_EQ(rs.GetValue(1).AsText(), "KS00000003");
  EXPECT_EQ(rs.ValueAt(1, 1).AsText(), "O'Brien");  // a grid reads any row without moving
  EXPECT_EQ(rs.AbsolutePosition(), 3);
  EXPECT_THROW(rs.SetAbsolutePosition(4), Error);

  Recordset none(c, "SELECT * FROM [Soil_Base] WHERE [SoilID] = ?", {"nothing"});
  EXPECT_TRUE(none.Bof());
  EXPECT_TRUE(none.Eof());
  EXPECT_EQ(none.RecordCount(), 0);
  // Moving to the first row of an empty recordset does not throw; it stays at both ends at once.
  none.MoveFirst();
  EXPECT_TRUE(none.Eof());
  none.Close();
  EXPECT_THROW(none.Eof(), Error);
}

TEST_F(SoilFile, AddEditDeleteAndRequery) {
  Connection c(path_);
  // Sorted by key the rows are IB00000001, KS00000003, O'Brien; the moves and the delete below
  // follow this order.
  Recordset rs(c, "SELECT * FROM [Soil_Base] ORDER BY [SoilID]");
  rs.AddNew();
  EXPECT_EQ(rs.GetEditMode(), EditMode::Add);
  rs.SetValue("SoilID", "NEW1");
  rs.SetValue("SlDp", 2.5);  // halves go to the even integer
  rs.Update();
  EXPECT_EQ(rs.RecordCount(), 4);
  // By its key NEW1 belongs third, before O'Brien, but an added row goes to the end until Requery
  // sorts again.
  EXPECT_EQ(rs.AbsolutePosition(), 4);  // the new row stays current
  EXPECT_EQ(rs.GetValue("dbnum"), Value(c.LastInsertId()));
  EXPECT_EQ(rs.GetValue("SlDp"), Value(2));
  // The default comes back as the full double 0.1, whereas 0.1 set through the field below is
  // stored as the nearest 32-bit value.
  EXPECT_EQ(rs.GetValue("PondMax").AsReal(), 0.1);  // the table's default
  EXPECT_EQ(rs.GetValue("Checked"), Value(0));

  rs.MoveFirst();
  rs.SetValue("PondMax", 0.1);  // Single fields keep 32-bit precision
  // A BIT field stores -1 for true, so 5 is written as -1.
  rs.SetValue("Checked", 5);
  rs.MoveNext();  // moving off a changed row writes it
  EXPECT_EQ(c.QueryValue("SELECT [PondMax] FROM [Soil_Base] WHERE [SoilID]='IB00000001'"),
            Value(static_cast<double>(0.1f)));
  EXPECT_EQ(c.QueryValue("SELECT [Checked] FROM [Soil_Base] WHERE [SoilID]='IB00000001'"), Value(-1));

  rs.Edit();
  rs.SetValue("SlDp", 1);
  rs.CancelUpdate();
  EXPECT_EQ(rs.GetValue("SlDp"), Value(200));

  // The deleted row stays current but unreadable until a move. O'Brien, third before, is then at
  // position 2.
  rs.Delete();  // KS00000003
  EXPECT_THROW(rs.GetValue(0), Error);
  rs.MoveNext();  // the row after the deleted one
  EXPECT_EQ(rs.GetValue("SoilID").AsText(), "O'Brien");
  EXPECT_EQ(rs.AbsolutePosition(), 2);
  EXPECT_EQ(rs.RecordCount(), 3);
  EXPECT_EQ(c.QueryValue("SELECT count(*) FROM [Soil_Base]"), Value(3));

  rs.AddNew();
  rs.CancelUpdate();
  EXPECT_EQ(rs.RecordCount(), 3);

  // This row is written without the recordset. Requery runs the query again and returns to the
  // first row, which is now AAA.
  c.Execute("INSERT INTO [Soil_Base] ([SoilID]) VALUES (?)", {"AAA"});
  rs.Requery();
  EXPECT_EQ(rs.RecordCount(), 4);
  EXPECT_EQ(rs.AbsolutePosition(), 1);
  EXPECT_EQ(rs.GetValue("SoilID").AsText(), "AAA");
}

TEST_F(SoilFile, QueryWithoutDbnumIsReadOnly) {
  Connection c(path_);
  Recordset rs(c, "SELECT [SoilID], [SlDp] FROM [Soil_Base]");
  EXPECT_FALSE(rs.IsUpdatable());
  EXPECT_THROW(rs.SetValue("SlDp", 3), Error);
  EXPECT_THROW(rs.AddNew(), Error);
  EXPECT_THROW(rs.Delete(), Error);
  // The three texture values are SIL, SICL and NULL; DISTINCT keeps NULL as a row of its own.
  Recordset distinct(c, "SELECT DISTINCT [SlTx] FROM [Soil_Base] ORDER BY [SlTx]");
  EXPECT_FALSE(distinct.IsUpdatable());
  EXPECT_EQ(distinct.RecordCount(), 3);
}

TEST_F(SoilFile, RefusesWhatTheOriginalEngineRefuses) {
  Connection c(path_);
  struct Case { const char* field; Value value; const char* says; };
  // Each value just breaks its field's rule or goes far beyond it: 11 characters for 10, 5 for 4,
  // 40000 against a 16-bit limit of 32767, a letter O in 7O, and 1e300 against about 3.4e38 for a
  // Single.
  const Case cases[] = {
      {"SoilID", "ABCDEFGHIJK", "longer than the field's size of 10"},
      {"SlTx", "SILTY", "longer than the field's size of 4"},
      {"SlDp", "deep", "'deep' is not a number"},
      {"SlDp", 40000, "out of the field's range"},
      {"CN2", "7O", "is not a number"},
      {"PondMax", 1e300, "out of the field's range"},
  };
  for (const auto& k : cases) {
    Recordset rs(c, "Soil_Base");
    try {
      // The refusal comes from SetValue itself, before any Update, so nothing has reached the
      // file.
      rs.SetValue(k.field, k.value);
      ADD_FAILURE() << k.field << " accepted " << k.value.ToText();
    } catch (const Error& e) {
      std::string what = e.what();
      EXPECT_NE(what.find(k.says), std::string::npos) << what;
      EXPECT_NE(what.find(std::string("Field '") + k.field + "' of table 'Soil_Base'"), std::string::npos) << what;
      EXPECT_EQ(e.file(), path_);
    }
    EXPECT_EQ(rs.GetEditMode(), EditMode::None);  // a refused value changes nothing
  }
  // Numeric text converts; numbers become text in text fields.
  Recordset rs(c, "Soil_Base");
  rs.SetValue("SlDp", " 120 ");
  rs.SetValue("SCom", 3.5);
  rs.Update();
  EXPECT_EQ(rs.GetValue("SlDp"), Value(120));
  EXPECT_EQ(rs.GetValue("SCom"), Value("3.5"));

  // A duplicate key (text keys compare without case) and a missing required field.
  rs.AddNew();
  // SetValue accepts this key, as only the unique index knows of the other row; the refusal comes
  // at Update.
  rs.SetValue("SoilID", "ib00000001");
  try {
    rs.Update();
    ADD_FAILURE() << "duplicate key accepted";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("Duplicate key in table 'Soil_Base'"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("SoilID"), std::string::npos) << e.what();
    // A user reads the field, neither the table nor the engine's words.
    EXPECT_EQ(UserMessage(e), "Another row has the same SoilID.");
  }
  EXPECT_EQ(rs.GetEditMode(), EditMode::Add);  // still pending: the caller may fix or cancel
  rs.CancelUpdate();
  rs.AddNew();
  rs.SetValue("SlDp", 10);
  try {
    rs.Update();
    ADD_FAILURE() << "missing required field accepted";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("Field 'SoilID' of table 'Soil_Base'"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("required"), std::string::npos) << e.what();
  }
  rs.CancelUpdate();
  // The same refusals on the statement path come from the database itself.
  try {
    // No recordset checks this insert. The database's NOT NULL failure must still be reported with
    // field and table names, and UserMessage then drops the table.
    c.Execute("INSERT INTO [Soil_Base] ([SlDp]) VALUES (?)", {1});
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("Field 'SoilID' of table 'Soil_Base' requires a value"),
              std::string::npos) << e.what();
    EXPECT_EQ(UserMessage(e), "Field 'SoilID' requires a value.");
  }
  // Still the three soils of the schema: none of the refused inserts left a row.
  EXPECT_EQ(c.QueryValue("SELECT count(*) FROM [Soil_Base]"), Value(3));
}

TEST_F(SoilFile, FailedTransactionLeavesTheFileByteIdentical) {
  const std::string before = Bytes();
  {
    // The inner scope ends the connection before the file's bytes are compared and its side files
    // looked for.
    Connection c(path_);
    try {
      Transaction tx(c);
      Statement ins(c, "INSERT INTO [Soil_Layers] ([SoilID],[Zlyr],[BD]) VALUES (?,?,?)");
      for (int i = 0; i < 2000; ++i) ins.Bind(1, "X").Bind(2, i * 1.0).Bind(3, 1.4).Execute();
      c.Execute("UPDATE [Soil_Base] SET [SlDp] = 1");
      // The throw skips Commit; leaving the try block destroys the transaction, which rolls back
      // the 2000 layers and the update with it.
      c.Execute("INSERT INTO [Soil_Base] ([SoilID]) VALUES ('IB00000001')");  // duplicate key
      tx.Commit();
      ADD_FAILURE() << "duplicate key accepted";
    } catch (const Error&) {
    }
    EXPECT_FALSE(c.InTransaction());
  }
  EXPECT_EQ(Bytes(), before);
  // SQLite would play a leftover journal back into the file at the next opening, so equal bytes
  // alone do not prove a finished rollback.
  EXPECT_FALSE(fs::exists(path_ + "-journal"));
  EXPECT_FALSE(fs::exists(path_ + "-wal"));
}

TEST_F(SoilFile, InnerTransactionRollsBackOnlyItsOwnWrites) {
  Connection c(path_);
  {
    Transaction outer(c);
    c.Execute("INSERT INTO [Soil_Layers] ([SoilID]) VALUES ('A')");
    {
      // Ending without Commit undoes B alone; A, written earlier in the outer transaction,
      // survives and the outer one can go on.
      Transaction inner(c);
      c.Execute("INSERT INTO [Soil_Layers] ([SoilID]) VALUES ('B')");
    }  // not committed: rolled back
    {
      Transaction inner(c);
      c.Execute("INSERT INTO [Soil_Layers] ([SoilID]) VALUES ('C')");
      inner.Commit();
    }
    outer.Commit();
  }
  // The layers of the schema have depths 5 and 15, so an empty Zlyr picks out just the rows added
  // here.
  Recordset rs(c, "SELECT [SoilID] FROM [Soil_Layers] WHERE [Zlyr] IS NULL ORDER BY [dbnum]");
  ASSERT_EQ(rs.RecordCount(), 2);
  EXPECT_EQ(rs.GetValue(0).AsText(), "A");
  rs.MoveNext();
  EXPECT_EQ(rs.GetValue(0).AsText(), "C");
}

TEST_F(SoilFile, StatementWritesManyRowsAndReadsThemBack) {
  Connection c(path_);
  {
    Transaction tx(c);
    Statement ins(c, "INSERT INTO [Soil_Layers] ([SoilID],[Zlyr],[BD]) VALUES (?,?,?)");
    const std::string id = "S";
    for (int i = 0; i < 100; ++i) {
      ins.Bind(1, id).Bind(2, static_cast<float>(i)).BindNull(3);
      // Execute returns the number of rows changed and leaves the statement ready for the next
      // round of values.
      EXPECT_EQ(ins.Execute(), 1);
    }
    tx.Commit();
  }
  Statement sel(c, "SELECT count(*), sum([Zlyr]) FROM [Soil_Layers] WHERE [SoilID] = ? AND [BD] IS NULL");
  // The lower-case key finds the rows stored as S. Their depths 0 to 99 add up to 4950.
  sel.Bind(1, "s");
  ASSERT_TRUE(sel.Step());
  EXPECT_EQ(sel.ColumnInteger(0), 100);
  EXPECT_DOUBLE_EQ(sel.ColumnDouble(1), 4950.0);
  EXPECT_FALSE(sel.Step());
  // The constructor already throws for a missing table, before any Step.
  EXPECT_THROW(Statement(c, "SELECT * FROM [Missing]"), Error);
  Statement flag(c, "SELECT ?, ?");
  // A bound true becomes -1, the same value a BIT field holds; the integer 5 stays 5.
  flag.Bind(1, true).Bind(2, 5LL);
  ASSERT_TRUE(flag.Step());
  EXPECT_EQ(flag.ColumnValue(0), Value(-1));
  EXPECT_EQ(flag.ColumnValue(1), Value(5));
}

TEST_F(SoilFile, LargeRecordsetKeepsItsRowsInOrderThroughDeletesAndAdds) {
  Connection c(path_);
  {
    Transaction tx(c);
    Statement ins(c, "INSERT INTO [Soil_Layers] ([SoilID],[Zlyr]) VALUES ('L',?)");
    // Depths run from 0 to 4999, so position p of the sorted recordset holds p - 1.
    for (int i = 0; i < 5000; ++i) ins.Bind(1, i).Execute();
    tx.Commit();
  }
  Recordset rs(c, "SELECT * FROM [Soil_Layers] WHERE [SoilID] = 'L' ORDER BY [Zlyr]");
  ASSERT_EQ(rs.RecordCount(), 5000);
  // Position 10 holds depth 9; once it is deleted, the next row, depth 10, takes its place.
  rs.SetAbsolutePosition(10);
  rs.Delete();  // rows after it move up across the blocks that hold them
  rs.MoveNext();
  EXPECT_EQ(rs.GetValue("Zlyr"), Value(10.0));
  EXPECT_EQ(rs.RecordCount(), 4999);
  rs.AddNew();
  rs.SetValue("SoilID", "L");
  rs.SetValue("Zlyr", 9.5);
  rs.Update();
  EXPECT_EQ(rs.AbsolutePosition(), 5000);
  // With depth 9 gone, rows 0 to 8 keep their values and later ones are one higher: row 8 reads 8,
  // row 9 reads 10, row 4997 reads 4998.
  for (long r = 0; r < 4998; ++r)
    ASSERT_EQ(rs.ValueAt(r, 2), Value(static_cast<double>(r < 9 ? r : r + 1))) << r;
  rs.Requery();
  // The new query sorts 9.5 into the gap between 8 and 10, which is position 10.
  rs.SetAbsolutePosition(10);
  EXPECT_EQ(rs.GetValue("Zlyr"), Value(9.5));
  {
    // In one transaction, as the program deletes all of a view's rows: one
    // commit, where one each would write the file 5,000 times.
    Transaction tx(c);
    // Removes the rows this recordset holds, not the whole table: the two layers of the schema
    // remain, as the last count shows.
    rs.DeleteAll();
    tx.Commit();
  }
  EXPECT_TRUE(rs.Bof() && rs.Eof());
  EXPECT_EQ(c.QueryValue("SELECT count(*) FROM [Soil_Layers] WHERE [SoilID] = 'L'"), Value(0));
  EXPECT_EQ(c.QueryValue("SELECT count(*) FROM [Soil_Layers]"), Value(2));
}

// The checked build (AddressSanitizer) keeps its asserts, as a debug build
// does: reading a number as text is a caller's fault it stops at; an
// optimised build answers empty text.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVO_CHECKED_BUILD 1
#endif
#endif
TEST(CheckedBuild, StopsAtAFailedAssert) {
  const Value number(1.5);
#if KELVO_CHECKED_BUILD || !defined(NDEBUG)
  // The statement runs in a child process that has to die, and its error output must contain the
  // text of the failed assert.
  EXPECT_DEATH(number.AsText(), "ValueKind::Text");
#else
  EXPECT_EQ(number.AsText(), "");
#endif
}
