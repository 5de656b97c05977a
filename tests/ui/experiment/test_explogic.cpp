// The editor's rules without a window: the component delete in one
// transaction and the id text. (The run mode and the run parameters' checks
// are the run's: tests/model/crop/test_run_parameters.cpp.)
#include "support/TempDir.h"

#include "foundation/Globals.h"
#include "foundation/Paths.h"
#include "platform/db/Connection.h"
#include "ui/experiment/ExpLogic.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kelvo {
namespace {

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

}  // namespace
}  // namespace kelvo
