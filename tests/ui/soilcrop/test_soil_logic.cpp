// The soil editor's writes without a window: a soil's layers follow it when
// it is copied, renamed or deleted, a refused write leaves the file as it
// was, and a copied row takes the first free id.
#include "ui/soilcrop/SoilLogic.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/Files.h"
#include "support/TempDir.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace kelvo::soils {
namespace {

class SoilLogic : public ::testing::Test {
 protected:
  TempDir dir;
  std::string sdb = dir / "soils.Sdb";

  void SetUp() override {
    std::filesystem::copy_file(std::string(KELVO_SCHEMA_DIR) + "/Template.Sdb", sdb);
    db::Connection c(sdb);
    c.Execute("INSERT INTO [Soil_Base] ([SoilID], [SlDesc]) VALUES ('SOIL1', 'One'), ('SOIL2', 'Two')");
    for (int z : {30, 10, 60})
      c.Execute("INSERT INTO [Soil_Layers] ([SoilID], [Zlyr]) VALUES ('SOIL1', ?)", {z});
    c.Execute("INSERT INTO [Soil_Layers] ([SoilID], [Zlyr]) VALUES ('SOIL2', 20)");
  }
  double Count(const std::string& sql) { return test::Count(sdb, sql); }
  long long Dbnum(const std::string& id) {
    db::Connection c(sdb);
    return c.QueryValue("SELECT [dbnum] FROM [Soil_Base] WHERE [SoilID] = ?", {id}).AsInteger();
  }
  // Soils and layers as "id:layers" in id order.
  std::string Shape() {
    db::Connection c(sdb);
    db::Recordset rs(c,
                     "SELECT b.[SoilID], b.[SlDesc], (SELECT GROUP_CONCAT(CAST([Zlyr] AS INTEGER)) FROM (SELECT [Zlyr] "
                     "FROM [Soil_Layers] l WHERE l.[SoilID] = b.[SoilID] ORDER BY [dbnum])) "
                     "FROM [Soil_Base] b ORDER BY b.[SoilID]");
    std::string shape;
    for (; !rs.Eof(); rs.MoveNext())
      shape += rs.GetValue(0).ToText() + "/" + rs.GetValue(1).ToText() + ":" +
               (rs.GetValue(2).IsNull() ? "" : rs.GetValue(2).ToText()) + " ";
    return shape;
  }
};

TEST_F(SoilLogic, LayersFollowTheirSoilThroughCopyRenameAndDelete) {
  CopySoil(sdb, Dbnum("SOIL1"), "SOIL1", "COPY1");
  // The copy's layers are written in depth order.
  EXPECT_EQ(Shape(), "COPY1/One:10,30,60 SOIL1/One:30,10,60 SOIL2/Two:20 ");

  RenameSoil(sdb, Dbnum("SOIL1"), "NEW1");
  EXPECT_EQ(Shape(), "COPY1/One:10,30,60 NEW1/One:30,10,60 SOIL2/Two:20 ");

  DeleteSoil(sdb, Dbnum("COPY1"), "COPY1");
  EXPECT_EQ(Shape(), "NEW1/One:30,10,60 SOIL2/Two:20 ");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Layers] WHERE [SoilID] = 'COPY1'"), 0);
}

TEST_F(SoilLogic, ARefusedWriteLeavesTheFileAsItWas) {
  const std::string before = Shape();
  // A copy or rename onto an id the file holds is refused by its unique key.
  EXPECT_ANY_THROW(CopySoil(sdb, Dbnum("SOIL1"), "SOIL1", "SOIL2"));
  EXPECT_ANY_THROW(RenameSoil(sdb, Dbnum("SOIL1"), "SOIL2"));
  EXPECT_EQ(Shape(), before);
  // A file that cannot be opened.
  EXPECT_ANY_THROW(DeleteSoil(dir / "missing.Sdb", 1, "SOIL1"));
}

TEST_F(SoilLogic, TakenIdsAndTheFreeCopyId) {
  EXPECT_TRUE(SoilIdTaken(sdb, "SOIL2"));
  EXPECT_FALSE(SoilIdTaken(sdb, "SOIL3"));
  // The row being renamed does not hold its own id against itself.
  EXPECT_FALSE(SoilIdTaken(sdb, "SOIL2", Dbnum("SOIL2")));
  EXPECT_TRUE(SoilIdTaken(sdb, "SOIL2", Dbnum("SOIL1")));

  EXPECT_EQ(FreeSoilCopyId(sdb, "SOIL1"), "SOIL1-2");
  CopySoil(sdb, Dbnum("SOIL1"), "SOIL1", "SOIL1-2");
  EXPECT_EQ(FreeSoilCopyId(sdb, "SOIL1"), "SOIL1-3");
  // A long id is cut so that the copy's id keeps to ten characters.
  EXPECT_EQ(FreeSoilCopyId(sdb, "ABCDEFGHIJ"), "ABCDEFGH-2");
}

}  // namespace
}  // namespace kelvo::soils
