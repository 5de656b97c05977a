// Copying experiments between experiment files, and the packaging copies of
// results, soils, crops and weather that replace what the destination holds.
#include "DataFileFixture.h"

#include "foundation/CopyExp.h"
#include "foundation/Util.h"
#include "platform/db/Catalog.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kelvo::test {
namespace {

// Runs the copying functions on real database files made from the templates and checks the
// destination by row counts, single values or whole file bytes. CopyExperiment tests start from
// Source, whose marked rows show what was copied and what was renumbered; failures come back
// through ok and one message. The packaging copies are mostly run twice into the same file, to
// show that a second run replaces records and does not add to them. RecordingWindow keeps the
// captions shown on the way, and the scripted ui keeps the messages.
class CopyExp : public DataFileTest {
 protected:
  // An experiment file with experiment 1 ("Trial") holding one row in every
  // dependent table (RcID 777 where the table has one), and experiment 2.
  std::string Source(const std::string& name) {
    std::string xdb = NewFile(name);
    db::Connection c(xdb);
    c.Execute("INSERT INTO [Experiments] ([dbnum],[ExpID],[Title],[SoilID],[NYrs]) "
              "VALUES (90,1,'Trial','IB001',3)");
    c.Execute("INSERT INTO [Experiments] ([ExpID],[Title]) VALUES (2,'Other')");
    for (const char* table : ExperimentTables) {
      // A negative index means the table has no RcID column, and the INSERT below then leaves it
      // out.
      bool rc = db::DescribeTable(c, table).ColumnIndex("RcID") >= 0;
      // The dbnum of 500 marks the source's rows, so a test can tell whether a copy took over the
      // number.
      c.Execute(std::string("INSERT INTO [") + table + "] ([dbnum],[ExpID]" +
                (rc ? ",[RcID]) VALUES (500,1,777)" : ") VALUES (500,1)"));
    }
    // A component of experiment 2, there to show that copying experiment 1 leaves other
    // experiments' rows alone.
    c.Execute("INSERT INTO [Rotation_Components] ([ExpID],[RcID]) VALUES (2,888)");
    return xdb;
  }
  // The table name is joined into the SQL because a name cannot be bound as a parameter; the id is
  // bound. A double holds the 14-digit ids exactly, so the equality test is reliable.
  static double Rows(const std::string& file, const std::string& table, double id) {
    return Count(file, "SELECT COUNT(*) FROM [" + table + "] WHERE [ExpID] = ?", {db::Value(id)});
  }
};

TEST_F(CopyExp, WithinOneFileMakesCopyOfWithANewIdAndEveryDependentRow) {
  std::string xdb = Source("Trial.Xdb");
  RecordingWindow window;
  double newId = 0;
  bool ok = false;
  // Source and destination are the same file, and the true asks for a new id and a "Copy of"
  // title; calls with false keep both.
  CopyExperiment(&window, 1, xdb, xdb, newId, true, ok);
  ASSERT_TRUE(ok) << (ui.messages.empty() ? "" : ui.messages[0].text);
  // The new id comes from the clock and lies far above the ids 1 and 2 that Source uses.
  EXPECT_GT(newId, 20000000000000.0);
  EXPECT_EQ(window.caption, "Window");
  EXPECT_EQ(window.captions.front(), "Copying experiment 'Trial' to " + xdb);
  // The last caption is the window's own, put back at the end, so the one before it names the last
  // table copied.
  EXPECT_EQ(window.captions[window.captions.size() - 2], "Copying table 'Measured_Data_Notes'...");

  db::Connection c(xdb, db::Connection::Mode::ReadOnly);
  EXPECT_EQ(c.QueryValue("SELECT [Title] FROM [Experiments] WHERE [ExpID]=?", {db::Value(newId)})
                .ToText(),
            "Copy of Trial");
  EXPECT_EQ(c.QueryValue("SELECT [SoilID] FROM [Experiments] WHERE [ExpID]=?", {db::Value(newId)})
                .ToText(),
            "IB001");
  for (const char* table : ExperimentTables) {
    SCOPED_TRACE(table);
    EXPECT_EQ(Rows(xdb, table, newId), 1);
    EXPECT_EQ(Rows(xdb, table, 1), 1);  // the source is untouched
    // The copied row gets a dbnum of its own instead of the source's 500.
    EXPECT_NE(c.QueryValue(std::string("SELECT [dbnum] FROM [") + table + "] WHERE [ExpID]=?",
                           {db::Value(newId)}).ToNumber(),
              500);
  }
  // The component id is copied unchanged, so it now stands once under each of the two experiments.
  EXPECT_EQ(Count(xdb, "SELECT COUNT(*) FROM [Rotation_Components] WHERE [RcID]=777"), 2);
  EXPECT_EQ(Rows(xdb, "Rotation_Components", 2), 1);  // another experiment is not copied
}

// The file holds ids of the coming minute (as an import makes them): the
// copy's new id passes over them and the copy succeeds.
TEST_F(CopyExp, ANewIdPassesOverIdsAheadOfTheClock) {
  std::string xdb = Source("Ahead.Xdb");
  double now = 0;
  // Taken just before the copy, so the copy's own clock id falls at or near the start of the ids
  // filled in below.
  ASSERT_TRUE(NewTimestampId(now));
  std::vector<double> taken;
  {
    // The inner block closes this connection before CopyExperiment opens the file.
    db::Connection c(xdb);
    double id = now;
    // Fills 60 ids in a row, each the successor of the one before, so trying only the first id or
    // two would still collide.
    for (int i = 0; i < 60; ++i, id = NextTimestampId(id)) {
      taken.push_back(id);
      c.Execute("INSERT INTO [Experiments] ([ExpID],[Title]) VALUES (?,'Imported')",
                {db::Value(id)});
    }
  }
  double newId = 0;
  bool ok = false;
  // A null window is accepted; the copy then runs without captions.
  CopyExperiment(nullptr, 1, xdb, xdb, newId, true, ok);
  ASSERT_TRUE(ok) << (ui.messages.empty() ? "" : ui.messages[0].text);
  EXPECT_EQ(std::count(taken.begin(), taken.end(), newId), 0);
  EXPECT_EQ(Rows(xdb, "Experiments", newId), 1);
  EXPECT_TRUE(ExperimentIdInUse(xdb, newId));
  EXPECT_TRUE(ExperimentIdInUse(xdb, 888));  // a component id
  // 999 is neither an experiment id nor a component id in this file.
  EXPECT_FALSE(ExperimentIdInUse(xdb, 999));
}

TEST_F(CopyExp, IntoAnotherFileKeepsIdAndTitleOrCutsALongCopyTitle) {
  std::string src = Source("Src.Xdb");
  std::string dst = NewFile("Package.Xdb");
  double newId = 0;
  bool ok = false;
  CopyExperiment(nullptr, 1, src, dst, newId, false, ok);
  ASSERT_TRUE(ok);
  // The id is kept, because the copy goes to another file with the new-id argument false.
  EXPECT_EQ(newId, 1);
  EXPECT_EQ(Count(dst, "SELECT COUNT(*) FROM [Experiments] WHERE [Title]='Trial' AND [ExpID]=1"), 1);
  for (const char* table : ExperimentTables) EXPECT_EQ(Rows(dst, table, 1), 1) << table;
  // Source never sets Person, and the copy must leave it NULL and not turn it into an empty text.
  EXPECT_EQ(Count(dst, "SELECT COUNT(*) FROM [Experiments] WHERE [Person] IS NULL"), 1);

  // With the 8 characters of "Copy of " the title would have 260, so the copy keeps 255 of them:
  // the prefix and 247 x's.
  std::string longTitle(252, 'x');
  Exec(src, "UPDATE [Experiments] SET [Title]=? WHERE [ExpID]=2", {db::Value(longTitle)});
  CopyExperiment(nullptr, 2, src, src, newId, true, ok);
  ASSERT_TRUE(ok);
  db::Connection c(src, db::Connection::Mode::ReadOnly);
  EXPECT_EQ(c.QueryValue("SELECT [Title] FROM [Experiments] WHERE [ExpID]=?", {db::Value(newId)})
                .ToText(),
            ("Copy of " + longTitle).substr(0, 255));
}

// A copy that fails at any table writes nothing: no half-copied experiment.
// A soil or weather file named without a folder (as a package names its
// own) is found in the experiment file's folder: a copy into a file of
// another folder names it with that folder, so it still runs on the same
// file; a copy within the folder, and a path with a folder, keep the name.
TEST_F(CopyExp, ANameWithoutAFolderKeepsItsFileInACopyToAnotherFolder) {
  const std::string xdb = Source("pkg/Pkg.Xdb");
  // One path has no folder and the other has one, so each copy shows both treatments side by side.
  Exec(xdb, "UPDATE [Experiments] SET [soilfp] = 'Pkg.Sdb', [weatherfp] = '/data/w.Wdb' "
            "WHERE [ExpID] = 1");
  // NewFile runs while the table is built, so both destinations exist before the first copy. The
  // soil file itself is never made, so the expected names do not depend on its existence.
  const struct {
    std::string to, soil;
  } cases[] = {
      {NewFile("other/Other.Xdb"), (dir.path / "pkg/Pkg.Sdb").string()},
      {NewFile("pkg/Beside.Xdb"), "Pkg.Sdb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    double newId = 0;
    bool ok = false;
    CopyExperiment(nullptr, 1, xdb, c.to, newId, false, ok);
    ASSERT_TRUE(ok) << (ui.messages.empty() ? "" : ui.messages[0].text);
    db::Connection conn(c.to, db::Connection::Mode::ReadOnly);
    EXPECT_EQ(conn.QueryValue("SELECT [soilfp] FROM [Experiments] WHERE [ExpID] = 1").ToText(),
              c.soil);
    EXPECT_EQ(conn.QueryValue("SELECT [weatherfp] FROM [Experiments] WHERE [ExpID] = 1").ToText(),
              "/data/w.Wdb");
  }
  // A path with a folder of either separator (one an experiment brought from
  // elsewhere) is not a name of the source's folder: copied as it is.
  int n = 0;
  // A backslash counts as a separator too, so "Data\Trial.Sdb" is a path with a folder and stays
  // as written.
  for (const char* named : {"C:\\Data\\Trial.Sdb", "Data\\Trial.Sdb", "../soils/Trial.Sdb"}) {
    SCOPED_TRACE(named);
    Exec(xdb, "UPDATE [Experiments] SET [soilfp] = '" + std::string(named) + "' WHERE [ExpID] = 1");
    // Each name gets a new folder different from the source's, the situation in which a bare name
    // would have been given its folder.
    const std::string to = NewFile("other" + std::to_string(++n) + "/Other.Xdb");
    double newId = 0;
    bool ok = false;
    CopyExperiment(nullptr, 1, xdb, to, newId, false, ok);
    ASSERT_TRUE(ok);
    db::Connection conn(to, db::Connection::Mode::ReadOnly);
    EXPECT_EQ(conn.QueryValue("SELECT [soilfp] FROM [Experiments] WHERE [ExpID] = 1").ToText(),
              named);
  }
}

// Each case damages a fresh destination in a different place, then requires the file to be byte
// for byte what it was before the copy.
TEST_F(CopyExp, FailureWritesNothing) {
  std::string src = Source("Src.Xdb");
  struct Case {
    const char* name;
    const char* damage;  // applied to the destination
  };
  // The cases fail at different points: on the experiment's own row, at the last table, and at a
  // table missing one column. The last table matters most, since the rows of the tables before it
  // must not stay behind.
  const Case cases[] = {
      {"experiment already there", "INSERT INTO [Experiments] ([ExpID],[Title]) VALUES (1,'Old')"},
      {"last table missing", "DROP TABLE [Measured_Data_Notes]"},
      {"column missing", "ALTER TABLE [Mgt_Tillage_App] DROP COLUMN [DAP]"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter gives each case its own file, so one case's damage cannot affect the next.
    std::string dst = NewFile("Dst" + std::to_string(++n) + ".Xdb");
    Exec(dst, c.damage);
    // Read after the damage, so the comparison covers only what CopyExperiment does.
    std::string before = Bytes(dst);
    ui.messages.clear();
    RecordingWindow window;
    double newId = 0;
    // Starts as true, so the check below passes only if the function sets it to false.
    bool ok = true;
    CopyExperiment(&window, 1, src, dst, newId, false, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Bytes(dst), before);
    EXPECT_EQ(window.caption, "Window");
    ASSERT_EQ(ui.messages.size(), 1u);
    // rfind from position 0 tests that the message starts with this text; the reason after the
    // colon is left open.
    EXPECT_EQ(ui.messages[0].text.rfind("The experiment could not be copied to '" + dst + "': ", 0),
              0u);
  }

  // A missing source experiment.
  ui.messages.clear();
  double newId = 0;
  bool ok = true;
  std::string dst = NewFile("Dst.Xdb");
  // Source makes only experiments 1 and 2, so 42 is not found.
  CopyExperiment(nullptr, 42, src, dst, newId, false, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Count(dst, "SELECT COUNT(*) FROM [Experiments]"), 0);
  EXPECT_EQ(ui.messages.size(), 1u);
}

// Adds nothing to the fixture; it gives the packaging tests a suite name of their own.
class Package : public DataFileTest {};

TEST_F(Package, SoilAndResultsCopiedTwiceHoldEachRecordOnce) {
  std::string src = NewFile("Src.Sdb");
  Exec(src, "INSERT INTO [Soil_Base] ([dbnum],[SoilID],[SlDesc]) VALUES (50,'IB001','New')");
  for (int z : {5, 15, 30})
    Exec(src, "INSERT INTO [Soil_Layers] ([SoilID],[Zlyr]) VALUES ('IB001',?)", {db::Value(z)});
  std::string dst = NewFile("Pkg.Sdb");
  // The destination starts with an outdated record of the same soil, a layer the source lacks and
  // an unrelated soil, so replacing, removing and leaving alone are all tested.
  Exec(dst, "INSERT INTO [Soil_Base] ([SoilID],[SlDesc]) VALUES ('IB001','Stale')");
  Exec(dst, "INSERT INTO [Soil_Layers] ([SoilID],[Zlyr]) VALUES ('IB001',99)");
  Exec(dst, "INSERT INTO [Soil_Base] ([SoilID]) VALUES ('OTHER')");

  RecordingWindow window;
  CopySoil(&window, "IB001", src, dst);
  CopySoil(&window, "IB001", src, dst);
  EXPECT_EQ(Count(dst, "SELECT COUNT(*) FROM [Soil_Base] WHERE [SoilID]='IB001' AND [SlDesc]='New'"), 1);
  // IB001 once, in its new form, and the untouched OTHER.
  EXPECT_EQ(Count(dst, "SELECT COUNT(*) FROM [Soil_Base]"), 2);
  // The three source layers only: the old layer at 99 is gone, and the second run has not made
  // them six.
  EXPECT_EQ(Count(dst, "SELECT COUNT(*) FROM [Soil_Layers]"), 3);
  // The source's record number is not carried into the destination.
  EXPECT_EQ(Count(dst, "SELECT COUNT(*) FROM [Soil_Base] WHERE [dbnum]=50"), 0);
  EXPECT_EQ(window.caption, "Window");
  EXPECT_EQ(window.captions.front(), "Copying table 'Soil_Base'...");

  std::string rsrc = NewFile("Src.Rdb");
  std::string rdst = NewFile("Pkg.Rdb");
  for (int doy = 1; doy <= 3; ++doy)
    Exec(rsrc, "INSERT INTO [Results] ([ExpID],[RcID],[Year],[DOY]) VALUES (1,7,2000,?)",
         {db::Value(doy)});
  Exec(rsrc, "INSERT INTO [Results_Seasonal] ([ExpID]) VALUES (1)");
  Exec(rsrc, "INSERT INTO [Results_Layer] ([ExpID]) VALUES (1)");
  // A row of another experiment with the same component and day, which must survive the
  // replacement of experiment 1.
  Exec(rdst, "INSERT INTO [Results] ([ExpID],[RcID],[Year],[DOY]) VALUES (2,7,2000,1)");
  Exec(rdst, "INSERT INTO [Results_Layer] ([ExpID]) VALUES (1)");
  for (int i = 0; i < 2; ++i) CopyResults(&window, 1, rsrc, rdst);
  EXPECT_EQ(Count(rdst, "SELECT COUNT(*) FROM [Results] WHERE [ExpID]=1"), 3);
  EXPECT_EQ(Count(rdst, "SELECT COUNT(*) FROM [Results] WHERE [ExpID]=2"), 1);
  EXPECT_EQ(Count(rdst, "SELECT COUNT(*) FROM [Results_Seasonal]"), 1);
  EXPECT_EQ(Count(rdst, "SELECT COUNT(*) FROM [Results_Layer]"), 1);  // never copied
  EXPECT_EQ(window.captions.back(), "Window");
  // Looked up anywhere in the list, since both runs and the soil copies add captions to the same
  // window.
  EXPECT_NE(std::find(window.captions.begin(), window.captions.end(),
                      "Copying table 'Results', record number 3 ..."),
            window.captions.end());
}

TEST_F(Package, CropsOfThePlantingsOnceEach) {
  std::string src = NewFile("Src.Cdb");
  Exec(src, "INSERT INTO [Simple_Crop] ([SpeciesID]) VALUES ('MZ')");
  Exec(src, "INSERT INTO [Simple_Crop] ([SpeciesID]) VALUES ('SB')");
  Exec(src, "INSERT INTO [Complex_Cultivar] ([SpeciesID],[CultivarID]) VALUES ('WH','C1')");
  // No planting uses this cultivar, so it must not reach the package.
  Exec(src, "INSERT INTO [Complex_Cultivar] ([SpeciesID],[CultivarID]) VALUES ('WH','C2')");
  Exec(src, "INSERT INTO [Complex_Species_Base] ([SpeciesID]) VALUES ('WH')");
  for (int i = 0; i < 3; ++i) {
    Exec(src, "INSERT INTO [Complex_Species_Phases] ([SpeciesID]) VALUES ('WH')");
    Exec(src, "INSERT INTO [Complex_Species_TempFactors] ([SpeciesID]) VALUES ('WH')");
  }
  std::string xdb = NewFile("Exp.Xdb");
  // One crop is planted twice and one row has a lower-case "s", so the rows test both repeated
  // crops and the letter case of the crop model.
  for (const char* row : {"'S','MZ',NULL", "'S','MZ',NULL", "'s','SB',NULL", "'C','WH','C1'"})
    Exec(xdb, std::string("INSERT INTO [Mgt_Planting] ([ExpID],[CropMod],[SpeciesID],[CultivarID]) "
                          "VALUES (1,") + row + ")");
  std::string dst = NewFile("Pkg.Cdb");
  db::Connection conn(xdb);
  for (int i = 0; i < 2; ++i) {
    // Opened again for each run, because CopyCrop reads the recordset to its end.
    db::Recordset plantings(conn, "SELECT * FROM [Mgt_Planting] WHERE [ExpID]=1 ORDER BY [dbnum]");
    CopyCrop(nullptr, plantings, src, dst);
    EXPECT_TRUE(plantings.Eof());
  }
  EXPECT_EQ(Count(dst, "SELECT COUNT(*) FROM [Simple_Crop]"), 1);  // "s" is skipped
  // Only C1, the cultivar that was planted; C2 stays behind.
  EXPECT_EQ(Count(dst, "SELECT COUNT(*) FROM [Complex_Cultivar]"), 1);
  EXPECT_EQ(Count(dst, "SELECT COUNT(*) FROM [Complex_Species_Base]"), 1);
  // All three rows of the species arrive, and the second run replaces them, so the count stays at
  // three.
  EXPECT_EQ(Count(dst, "SELECT COUNT(*) FROM [Complex_Species_Phases]"), 3);
  EXPECT_EQ(Count(dst, "SELECT COUNT(*) FROM [Complex_Species_TempFactors]"), 3);
}

TEST_F(Package, WeatherOfTheSimulationPeriod) {
  std::string src = NewFile("Src.Wdb");
  {
    db::Connection c(src);
    // One transaction holds the roughly 2200 inserts, which would otherwise each be committed on
    // their own and make the test slow.
    db::Transaction tx(c);
    c.Execute("INSERT INTO [Stations] ([StationID]) VALUES ('UFGA')");
    c.Execute("INSERT INTO [Storm_Intensity] ([StationID],[Month]) VALUES ('UFGA',1)");
    c.Execute("INSERT INTO [HourlyRain] ([StationID],[Year],[DOY],[Hour]) VALUES ('UFGA',2000,1,1)");
    // Dividing by 4 is enough to find the leap years from 1999 to 2004; no century year breaks the
    // rule in that range.
    for (int y = 1999; y <= 2004; ++y)
      for (int d = 1; d <= (y % 4 == 0 ? 366 : 365); ++d)
        c.Execute("INSERT INTO [Weather] ([StationID],[Year],[DOY]) VALUES ('UFGA',?,?)",
                  {db::Value(y), db::Value(d)});
    tx.Commit();
  }
  std::string xdb = NewFile("Exp.Xdb");
  // Two years from day 100 of 2000 reach into 2002, and the days are copied to the end of that
  // year. Experiment 2 starts on day 1, so its two years end with 2001.
  Exec(xdb, "INSERT INTO [Experiments] ([ExpID],[StationID],[SYear],[SDOY],[NYrs]) VALUES (1,'UFGA',2000,100,2)");
  Exec(xdb, "INSERT INTO [Experiments] ([ExpID],[StationID],[SYear],[SDOY],[NYrs]) VALUES (2,'UFGA',2000,1,2)");
  // Has no start year and no start day, so no period can be worked out for it.
  Exec(xdb, "INSERT INTO [Experiments] ([ExpID],[StationID],[NYrs]) VALUES (3,'UFGA',2)");
  db::Connection conn(xdb);
  auto experiment = [&](int id) {
    return db::Recordset(conn, "SELECT * FROM [Experiments] WHERE [ExpID]=?", {db::Value(id)});
  };
  auto days = [](const std::string& f) {
    return Count(f, "SELECT COUNT(*) FROM [Weather]");
  };

  std::string dst = NewFile("Pkg.Wdb");
  // A day before the period, which the copy must leave in place.
  Exec(dst, "INSERT INTO [Weather] ([StationID],[Year],[DOY]) VALUES ('UFGA',1999,5)");
  for (int i = 0; i < 2; ++i) {
    auto rs = experiment(1);
    CopyWeather(nullptr, rs, src, dst, true);
  }
  // Day 100 of 2000 to the end of 2002, plus the day of 1999 that was there.
  EXPECT_EQ(days(dst), (366 - 99) + 365 + 365 + 1);
  EXPECT_EQ(Count(dst, "SELECT COUNT(*) FROM [Stations]"), 1);
  // The source's one hourly row is for day 1 of 2000, before the start on day 100, and it does not
  // arrive.
  EXPECT_EQ(Count(dst, "SELECT COUNT(*) FROM [HourlyRain]"), 0);

  std::string dst2 = NewFile("Pkg2.Wdb");
  auto rs2 = experiment(2);
  CopyWeather(nullptr, rs2, src, dst2, true);
  EXPECT_EQ(days(dst2), 366 + 365);  // 2000 and 2001, day 366 included

  std::string dst3 = NewFile("Pkg3.Wdb");
  auto rs3 = experiment(3);
  CopyWeather(nullptr, rs3, src, dst3, true);
  EXPECT_EQ(days(dst3), 0);
  // The station's storm data is copied although the missing period keeps the daily weather out.
  EXPECT_EQ(Count(dst3, "SELECT COUNT(*) FROM [Storm_Intensity]"), 1);
  // The whole list is compared, so this also shows that the copies for experiments 1 and 2 raised
  // no message.
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"Weather data cannot be copied.  Start year, start day of "
                                     "year and number of years must be specified."});
}

TEST_F(Package, SameFileIsLeftAloneAndAFailureChangesNothing) {
  std::string sdb = NewFile("Soils.Sdb");
  Exec(sdb, "INSERT INTO [Soil_Base] ([SoilID]) VALUES ('IB001')");
  std::string before = Bytes(sdb);
  RecordingWindow window;
  // The same file spelled differently; it must be recognised although the two path texts are not
  // equal.
  CopySoil(&window, "IB001", sdb, dir / "./Soils.Sdb");
  EXPECT_EQ(Bytes(sdb), before);
  // No caption was ever set, so the copy stopped before its first table.
  EXPECT_TRUE(window.captions.empty());

  // The destination lacks a column: its old rows of the soil stay.
  std::string dst = NewFile("Pkg.Sdb");
  Exec(dst, "INSERT INTO [Soil_Base] ([SoilID],[SlDesc]) VALUES ('IB001','Kept')");
  // The source still has PondMax, so the soil's row cannot be written into this table.
  Exec(dst, "ALTER TABLE [Soil_Base] DROP COLUMN [PondMax]");
  std::string dstBefore = Bytes(dst);
  // The failure goes to the caller, which words it; nothing is shown here.
  EXPECT_THROW(CopySoil(&window, "IB001", sdb, dst), std::exception);
  // The old row of IB001 is still there, so a failed replacement does not leave the soil deleted.
  EXPECT_EQ(Bytes(dst), dstBefore);
  // The caption is put back even when the copy ends with an exception.
  EXPECT_EQ(window.caption, "Window");
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace kelvo::test
