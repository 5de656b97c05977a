// The version check against the templates and the upgrade of older files.
#include "DataFileFixture.h"
#include "support/KilledWriter.h"

#include "foundation/Upgrade.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

class Upgrade : public DataFileTest {
 protected:
  // Marks a file as made by an older release.
  static void MakeOlder(const std::string& path) {
    Exec(path, "UPDATE [Version_Control] SET [Version] = 0.5");
  }
  static bool WorkFilesLeft(const fs::path& folder) {
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().string().find(".new~") != std::string::npos) return true;
    return false;
  }
};

TEST_F(Upgrade, OlderFileKeepsItsRowsAndDbnumAndGetsTheTemplateStructure) {
  std::string sdb = NewFile("Old.Sdb");
  {
    db::Connection c(sdb);
    c.ExecuteScript("ALTER TABLE [Soil_Base] DROP COLUMN [PondMax];"
                    "INSERT INTO [Soil_Base] ([dbnum],[SoilID],[SlDesc],[SlDp]) VALUES (5,'IB001','Loam',150);"
                    "INSERT INTO [Soil_Base] ([dbnum],[SoilID],[SlDesc]) VALUES (17,'IB002',NULL);"
                    "INSERT INTO [Soil_Layers] ([dbnum],[SoilID],[Zlyr],[LL]) VALUES (40,'IB001',15,0.125);");
  }
  MakeOlder(sdb);
  RecordingWindow window;
  bool ok = true;
  CheckFileVersion(&window, sdb, ok);

  EXPECT_FALSE(ok);  // an upgrade ends the request without opening the file
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text,
            "File '" + sdb + "' is an older version than the current KELVO release version.\r\n\r\n"
            "Select 'OK' to to update the file to the current version.");
  EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::OKCancel);
  EXPECT_EQ(ui.messages[1].text, "Update completed for file '" + sdb + "'.");
  EXPECT_EQ(window.caption, "Window");
  EXPECT_GE(window.shown, 1);
  EXPECT_FALSE(ui.busy);
  EXPECT_FALSE(WorkFilesLeft(dir.path));

  db::Connection c(sdb, db::Connection::Mode::ReadOnly);
  EXPECT_EQ(c.QueryValue("SELECT [Version] FROM [Version_Control]").ToNumber(), 1.0);
  EXPECT_EQ(c.QueryValue("SELECT [SoilID] FROM [Soil_Base] WHERE [dbnum]=5").ToText(), "IB001");
  EXPECT_EQ(c.QueryValue("SELECT [SlDp] FROM [Soil_Base] WHERE [dbnum]=5").ToNumber(), 150);
  EXPECT_EQ(c.QueryValue("SELECT [SoilID] FROM [Soil_Base] WHERE [dbnum]=17").ToText(), "IB002");
  EXPECT_TRUE(c.QueryValue("SELECT [SlDesc] FROM [Soil_Base] WHERE [dbnum]=17").IsNull());
  EXPECT_TRUE(c.QueryValue("SELECT [PondMax] FROM [Soil_Base] WHERE [dbnum]=5").IsNull());
  EXPECT_EQ(c.QueryValue("SELECT [LL] FROM [Soil_Layers] WHERE [dbnum]=40").ToNumber(), 0.125);

  // A second check finds the file current.
  ui.messages.clear();
  CheckFileVersion(&window, sdb, ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Upgrade, OptionalTablesAreCarriedWhenPresentAndSkippedWhenAbsent) {
  std::string with = NewFile("With.Wdb");
  Exec(with, "INSERT INTO [HourlyRain] ([StationID],[Year],[DOY],[Hour],[HrPrecip]) VALUES ('UFGA',2000,1,3,1.5)");
  MakeOlder(with);
  std::string without = NewFile("Without.Rdb");
  Exec(without, "DROP TABLE [Results_Layer]");
  MakeOlder(without);
  bool ok = true;
  CheckFileVersion(nullptr, with, ok);
  CheckFileVersion(nullptr, without, ok);
  EXPECT_EQ(Count(with, "SELECT COUNT(*) FROM [HourlyRain] WHERE [HrPrecip]=1.5"), 1);
  EXPECT_EQ(Count(without, "SELECT COUNT(*) FROM [Results_Layer]"), 0);  // the template's table
  EXPECT_EQ(MessageTexts().back(), "Update completed for file '" + without + "'.");
}

// A results file whose run was killed: the upgrade reads the file as it was
// before the killed transaction and the rebuilt file does not take the
// killed run's journal.
TEST_F(Upgrade, FileLeftByAKilledRunIsUpgradedFromItsLastCommittedState) {
  std::string rdb = NewFile("Killed.Rdb");
  Exec(rdb, "INSERT INTO [Results] ([ExpID],[RcID],[Year],[DOY]) VALUES (7,1,2001,5)");
  MakeOlder(rdb);
  ASSERT_TRUE(KillWriterMidTransaction(rdb));
  bool ok = true;
  CheckFileVersion(nullptr, rdb, ok);
  EXPECT_EQ(MessageTexts().back(), "Update completed for file '" + rdb + "'.");
  EXPECT_FALSE(fs::exists(rdb + "-journal"));
  EXPECT_FALSE(WorkFilesLeft(dir.path));
  EXPECT_EQ(IntegrityCheck(rdb), "ok");
  EXPECT_EQ(Count(rdb, "SELECT COUNT(*) FROM [Results] WHERE [ExpID]=7 AND [DOY]=5"), 1);
  EXPECT_EQ(Count(rdb, "SELECT COUNT(*) FROM sqlite_master WHERE name='killed_writer'"), 0);
  EXPECT_EQ(Count(rdb, "SELECT [Version] FROM [Version_Control]"), 1.0);
}

// A failure in the middle of an upgrade: the user's file stays byte for byte
// as it was and no work file is left.
TEST_F(Upgrade, FailureLeavesTheFileByteIdentical) {
  struct Case {
    const char* name;
    const char* file;
    const char* damage;
  };
  const Case cases[] = {
      {"table missing after 21 copied", "Exp.Xdb",
       "INSERT INTO [Experiments] ([ExpID],[Title]) VALUES (1,'A');"
       "INSERT INTO [Mgt_Planting] ([ExpID],[RcID]) VALUES (1,2);"
       "DROP TABLE [Measured_Data_Notes];"},
      {"column the template lacks", "Col.Sdb",
       "ALTER TABLE [Soil_Layers] ADD COLUMN [Extra] REAL;"
       "INSERT INTO [Soil_Base] ([SoilID]) VALUES ('X');"
       "INSERT INTO [Soil_Layers] ([SoilID],[Zlyr],[Extra]) VALUES ('X',10,3);"},
      {"value the template refuses", "Val.Wdb",
       "DROP INDEX [Stations_Key];"
       "INSERT INTO [Stations] ([StationID]) VALUES ('AB');"
       "INSERT INTO [Stations] ([StationID]) VALUES ('AB');"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = NewFile(c.file);
    { db::Connection conn(path); conn.ExecuteScript(c.damage); }
    MakeOlder(path);
    std::string before = Bytes(path);
    ui.messages.clear();
    RecordingWindow window;
    bool ok = true;
    CheckFileVersion(&window, path, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Bytes(path), before);
    EXPECT_FALSE(WorkFilesLeft(dir.path));
    EXPECT_EQ(window.caption, "Window");
    EXPECT_FALSE(ui.busy);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text.rfind("Update failed for file '" + path + "': ", 0), 0u)
        << ui.messages[1].text;
  }
}

// What stands in the way of the rebuilt file (a folder at its work file's
// name, left as it stands; the file made read-only by its user) is named
// after the user's file, which the message names once; the file keeps its
// bytes.
TEST_F(Upgrade, WhatStandsInTheWayIsToldNamingTheFileOnce) {
  const std::string blocked = NewFile("Blocked.Xdb"), readOnly = NewFile("Kept.Sdb");
  fs::create_directories(blocked + ".new~");
  const struct {
    std::string path, says;
  } cases[] = {
      {blocked, "Update failed for file '" + blocked + "': its work file '" + blocked +
                    ".new~' is a folder that this program did not make, and it is left as it "
                    "stands (move or remove it).  The file was not changed."},
      {readOnly, "Update failed for file '" + readOnly +
                     "': it is read-only.  The file was not changed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    MakeOlder(c.path);
    if (c.path == readOnly)
      fs::permissions(readOnly,
                      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = Bytes(c.path);
    ui.messages.clear();
    bool ok = true;
    CheckFileVersion(nullptr, c.path, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(MessageTexts().back(), c.says);
    EXPECT_EQ(Bytes(c.path), before);
  }
  EXPECT_TRUE(fs::is_directory(blocked + ".new~"));
}

// An older file with fields the current structure lacks: the message names
// the user's file and each such field with its table (no work file), and
// says that Tabrix can convert the file; the file is unchanged.
TEST_F(Upgrade, FieldsTheTemplateLacksAreNamedWithTheConverterThatCanTakeThem) {
  const std::string xdb = NewFile("Open.Xdb");
  Exec(xdb, "ALTER TABLE [Experiments_Notes] ADD COLUMN [OldExtra] TEXT");
  MakeOlder(xdb);
  const std::string sdb = NewFile("Two.Sdb");
  Exec(sdb, "ALTER TABLE [Soil_Base] ADD COLUMN [Site2] TEXT");
  Exec(sdb, "ALTER TABLE [Soil_Layers] ADD COLUMN [Extra] REAL");
  MakeOlder(sdb);
  const std::string advice =
      " not in the current structure, so the update cannot carry the file's values.  Tabrix, "
      "the database conversion utility, can convert the file to the current structure.  The "
      "file was not changed.";
  const struct {
    std::string path, message;
  } cases[] = {
      {xdb, "Update failed for file '" + xdb +
                "': the field 'OldExtra' of its table 'Experiments_Notes' is" + advice},
      {sdb, "Update failed for file '" + sdb +
                "': the fields 'Site2' of its table 'Soil_Base' and 'Extra' of its table "
                "'Soil_Layers' are" + advice},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string before = Bytes(c.path);
    ui.messages.clear();
    bool ok = true;
    CheckFileVersion(nullptr, c.path, ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, c.message);
    EXPECT_EQ(Bytes(c.path), before);
    EXPECT_FALSE(WorkFilesLeft(dir.path));
  }
}

// A crop file carries its tables in the kind's order: the progress names
// them so, and of several missing tables the first in that order is named,
// by the upgrade and by the check of a crop file's tables.
TEST_F(Upgrade, ACropFileIsCarriedInItsOrderAndTheFirstMissingTableIsNamed) {
  const std::vector<std::string> order = {"Simple_Crop", "Complex_Cultivar", "Complex_Species_Base",
                                          "Complex_Species_Phases", "Complex_Species_TempFactors"};
  const std::string cdb = NewFile("Crops.Cdb");
  MakeOlder(cdb);
  RecordingWindow window;
  bool ok = true;
  CheckFileVersion(&window, cdb, ok);
  EXPECT_EQ(MessageTexts().back(), "Update completed for file '" + cdb + "'.");
  std::vector<std::string> tables;
  const std::string prefix = "Updating table '";
  for (const std::string& caption : window.captions)
    if (caption.rfind(prefix, 0) == 0)
      tables.push_back(caption.substr(prefix.size(), caption.size() - prefix.size() - 4));
  EXPECT_EQ(tables, order);

  const std::string lacking = NewFile("Lacking.Cdb");
  Exec(lacking, "DROP TABLE [Complex_Species_Base]");
  Exec(lacking, "DROP TABLE [Complex_Cultivar]");
  {
    db::Connection conn(lacking, db::Connection::Mode::ReadOnly);
    EXPECT_EQ(MissingCarriedTable(conn, DataFileKind::Crop), "Complex_Cultivar");
  }
  MakeOlder(lacking);
  ui.messages.clear();
  CheckFileVersion(nullptr, lacking, ok);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_NE(ui.messages[1].text.find("Complex_Cultivar"), std::string::npos) << ui.messages[1].text;
  EXPECT_EQ(ui.messages[1].text.find("Complex_Species_Base"), std::string::npos)
      << ui.messages[1].text;
}

TEST_F(Upgrade, CheckResultsByCase) {
  struct Case {
    const char* name;
    const char* file;
    const char* sql;  // run on a fresh file of the kind; empty: none
    bool ok;
    const char* message;  // start of the only message; empty: none
  };
  const Case cases[] = {
      {"current", "A.Cdb", "", true, ""},
      {"newer", "B.Cdb", "UPDATE [Version_Control] SET [Version] = 2", true,
       "Note:  The selected file '"},
      {"latest release date counts, not the highest version", "C.Cdb",
       "INSERT INTO [Version_Control] ([Version],[ReleaseDate]) VALUES (9, 100)", true, ""},
      {"no version table", "D.Cdb", "DROP TABLE [Version_Control]", false, "File '"},
      {"empty version table", "E.Cdb", "DELETE FROM [Version_Control]", false,
       "The release version of file '"},
      {"upper-case extension", "F.CDB", "", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir / c.file;
    fs::copy_file(prog + "/Template.Cdb", path);
    if (*c.sql) Exec(path, c.sql);
    std::string before = Bytes(path);
    ui.messages.clear();
    bool ok = !c.ok;
    CheckFileVersion(nullptr, path, ok);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(Bytes(path), before);
    if (*c.message) {
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_EQ(ui.messages[0].text.rfind(c.message, 0), 0u) << ui.messages[0].text;
    } else {
      EXPECT_TRUE(ui.messages.empty());
    }
  }
}

TEST_F(Upgrade, CancelForeignFileAndUnknownKindLeaveFilesUnchanged) {
  std::string old = NewFile("Old.Xdb");
  Exec(old, "INSERT INTO [Experiments] ([ExpID],[Title]) VALUES (1,'A')");
  MakeOlder(old);
  std::string before = Bytes(old);
  ui.answers = {ui::Answer::Cancel};
  bool ok = true;
  CheckFileVersion(nullptr, old, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Bytes(old), before);
  EXPECT_EQ(ui.messages.size(), 1u);

  std::string foreign = dir / "Notes.Sdb";
  { std::ofstream(foreign) << "not a database\n"; }
  ui.messages.clear();
  CheckFileVersion(nullptr, foreign, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Bytes(foreign), "not a database\n");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text.rfind("File '" + foreign + "' cannot be read", 0), 0u);

  ui.messages.clear();
  CheckFileVersion(nullptr, dir / "a.txt", ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"Unrecognized file type in check file version routine or "
                                     "template file not found for: " + (dir / "a.txt") + "'."});
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

// What is not a data file of the kind its name gives is refused by the
// version check with what it is: a weather file renamed .Xdb, a folder, a
// pipe (which never makes the check wait). A file made read-only is not
// upgraded, and says so.
TEST_F(Upgrade, WhatIsNotAFileOfItsKindOrIsReadOnlyIsRefusedByName) {
  const std::string renamed = dir.path / "Renamed.Xdb";
  fs::rename(NewFile("Weather.Wdb"), renamed);
  const std::string folder = dir.path / "Folder.Xdb", pipe = dir.path / "Pipe.Sdb";
  fs::create_directories(folder);
  // A database of another program: none of this program's tables.
  const std::string odd = dir.path / "odd.Sdb";
  db::Connection(odd, db::Connection::Mode::Create)
      .Execute("CREATE TABLE [Notes] ([Line] TEXT)");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  const struct {
    std::string path;
    std::string says;
  } cases[] = {
      {renamed, "File '" + renamed + "' is not a KELVO experiment file: it has no table "
                "'Experiments' (it holds the tables of a weather file)."},
      {folder, "File '" + folder + "' cannot be read: it is a folder, not a file."},
      {pipe, "File '" + pipe + "' cannot be read: it is a pipe (FIFO), not a file."},
      {odd, "File '" + odd + "' cannot be read: the file is not a KELVO data file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ui.messages.clear();
    bool ok = true;
    CheckFileVersion(nullptr, c.path, ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(c.says), std::string::npos) << ui.messages[0].text;
  }

  const std::string readOnly = NewFile("ReadOnly.Sdb");
  MakeOlder(readOnly);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = Bytes(readOnly);
  ui.messages.clear();
  bool ok = true;
  CheckFileVersion(nullptr, readOnly, ok);
  EXPECT_NE(MessageTexts().back().find("'" + readOnly + "': it is read-only."), std::string::npos)
      << MessageTexts().back();
  EXPECT_EQ(Bytes(readOnly), before);
}

}  // namespace
}  // namespace kelvo::test
