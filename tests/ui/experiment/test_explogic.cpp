// The editor's rules without a window: run modes and switches, the run
// parameter checks, and the component delete in one transaction.
#include "foundation/TempDir.h"

#include "foundation/Globals.h"
#include "foundation/Paths.h"
#include "platform/db/Connection.h"
#include "ui/experiment/ExpLogic.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kelvo {
namespace {

TEST(RunMode, StoredSwitchesGiveTheModeAndTheFlags) {
  struct Case {
    db::Value pho, nit, wat;
    int mode;
    bool p, n, w;
  };
  const Case cases[] = {
      {"Y", "Y", "Y", 0, true, true, true},  {"y", "N", "N", 0, true, true, true},
      {"N", "Y", "N", 1, false, true, true}, {"N", "N", "Y", 2, false, false, true},
      {"N", "N", "N", 3, false, false, false}, {db::Value(), db::Value(), db::Value(), 3, false, false, false},
  };
  for (const Case& c : cases) {
    const int mode = RunModeOfSwitches(c.pho, c.nit, c.wat);
    EXPECT_EQ(mode, c.mode);
    ApplyModelSwitches(mode);
    EXPECT_EQ(PhosphorusOn, c.p);
    EXPECT_EQ(NitrogenOn, c.n);
    EXPECT_EQ(WaterBalanceOn, c.w);
  }
  const RunSwitches one = SwitchesOfMode(1);
  EXPECT_STREQ(one.ISwPho, "N");
  EXPECT_STREQ(one.ISwNit, "Y");
  EXPECT_STREQ(one.ISwWat, "Y");
}

TEST(RunParameters, FirstFailingCheckNamesItsBoxAndMessage) {
  struct Case {
    const char *syear, *sdoy, *nyrs, *frop;
    int box;  // -1: passes
    const char* message;
  };
  const Case cases[] = {
      {"1992", "1", "2", "1", -1, ""},
      {"1992", "366", "2", "1", -1, ""},
      {"abc", "1", "2", "1", 7, "Start year must be identified."},
      {"0", "400", "0", "0", 7, "Start year must be identified."},
      {"1992", "0", "2", "1", 8, "Valid Start day of year (DOY) must be entered."},
      {"1992", "367", "2", "1", 8, "Valid Start day of year (DOY) must be entered."},
      {"1992", "1", "", "1", 3, "Number of years must be identified."},
      {"1992", "1", "2", "-1", 4, "Output frequency (days) must be identified."},
  };
  for (const Case& c : cases) {
    const auto failure = CheckRunParameters(c.syear, c.sdoy, c.nyrs, c.frop);
    if (c.box < 0) {
      EXPECT_FALSE(failure) << c.syear << " " << c.sdoy;
      continue;
    }
    ASSERT_TRUE(failure) << c.syear << " " << c.sdoy;
    EXPECT_EQ(failure->box, c.box);
    EXPECT_EQ(failure->message, c.message);
  }
}

TEST(ComponentDelete, AllOrNothingAndOnlyThatComponent) {
  TempDir dir;
  const std::string path = dir / "e.Xdb";
  std::filesystem::copy_file(std::string(KELVO_SCHEMA_DIR) + "/Template.Xdb", path);
  db::Connection conn(path);
  conn.Execute("INSERT INTO [Rotation_Components] ([ExpID],[RcID],[OrderNum]) VALUES (1,10,1),(1,20,2)");
  for (const char* t : kComponentTables)
    conn.Execute(std::string("INSERT INTO [") + t + "] ([ExpID],[RcID]) VALUES (1,10),(1,20)");
  std::vector<std::string> told;
  std::string error;
  ASSERT_TRUE(DeleteComponentRows(conn, 1, 10, error,
                                  [&](const std::string& t) { told.push_back(t); }));
  EXPECT_EQ(told.size(), kComponentTables.size());
  for (const char* t : kComponentTables) {
    EXPECT_EQ(conn.QueryValue(std::string("SELECT COUNT(*) FROM [") + t + "] WHERE [RcID]=10").AsInteger(), 0) << t;
    EXPECT_EQ(conn.QueryValue(std::string("SELECT COUNT(*) FROM [") + t + "] WHERE [RcID]=20").AsInteger(), 1) << t;
  }
  // An older file without a table loses the rows of the others.
  conn.ExecuteScript("DROP TABLE [Mgt_SoilAnalysis_Lay]");
  ASSERT_TRUE(DeleteComponentRows(conn, 1, 20, error));
  EXPECT_EQ(conn.QueryValue("SELECT COUNT(*) FROM [Mgt_Planting]").AsInteger(), 0);
  // A failure in the middle leaves every row in place.
  conn.Execute("INSERT INTO [Rotation_Components] ([ExpID],[RcID],[OrderNum]) VALUES (1,30,1)");
  conn.Execute("INSERT INTO [Mgt_Planting] ([ExpID],[RcID]) VALUES (1,30)");
  conn.ExecuteScript(
      "CREATE TRIGGER [refuse] BEFORE DELETE ON [Mgt_Tillage_App] BEGIN SELECT RAISE(ABORT, 'refused'); END;"
      "INSERT INTO [Mgt_Tillage_App] ([ExpID],[RcID]) VALUES (1,30);");
  EXPECT_FALSE(DeleteComponentRows(conn, 1, 30, error));
  EXPECT_NE(error.find("refused"), std::string::npos);
  EXPECT_EQ(conn.QueryValue("SELECT COUNT(*) FROM [Rotation_Components] WHERE [RcID]=30").AsInteger(), 1);
  EXPECT_EQ(conn.QueryValue("SELECT COUNT(*) FROM [Mgt_Planting] WHERE [RcID]=30").AsInteger(), 1);
}

TEST(IdText, AllDigitsNoBlanks) {
  EXPECT_EQ(IdText(20011231235959.0), "20011231235959");
}

}  // namespace
}  // namespace kelvo
