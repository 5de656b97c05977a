// The soil editor's key column and controls, driven by keys on the
// offscreen platform: a soil id typed into the soil grid renames the soil
// with its layers in one transaction or is refused; the layer grid refuses
// it; every visible button is wired.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <filesystem>

#include "support/DeadControls.h"
#include "support/EditorFixture.h"
#include "support/Files.h"
#include "support/GridDriver.h"
#include "platform/db/Connection.h"
#include "ui/soilcrop/frmSoils.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

class SoilKeyTest : public EditorTest<frmSoils> {
 protected:
  std::string sdb;

  void SetUp() override {
    EditorTest::SetUp();
    sdb = NewDataFile("keys.Sdb");
    db::Connection c(sdb);
    c.Execute("INSERT INTO [Soil_Base] ([SoilID], [SlDesc]) VALUES ('SOIL1', 'One'), ('SOIL2', 'Two')");
    for (int z : {10, 30, 60})
      c.Execute("INSERT INTO [Soil_Layers] ([SoilID], [Zlyr]) VALUES ('SOIL1', ?)", {z});
    form = new frmSoils();
    form->SetSdbFile(sdb);
    form->show();
  }

  double Count(const std::string& sql) { return test::Count(sdb, sql); }
};

TEST_F(SoilKeyTest, ASoilIdEditMovesItsLayersOrIsRefused) {
  TypeInto(form->Dg_SBase, 0, "SoilID", "RENAMED");
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Layers] WHERE [SoilID] = 'RENAMED'"), 3);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Base] WHERE [SoilID] = 'SOIL1'"), 0);
  EXPECT_EQ(form->Dc_SBase->Recordset().GetValue("SoilID").ToText(), "RENAMED");
  EXPECT_EQ(form->Dc_SLayers->Recordset().RecordCount(), 3);

  TypeInto(form->Dg_SBase, 0, "SoilID", "soil2");
  TypeInto(form->Dg_SBase, 0, "SoilID", "ELEVENCHARS");
  TypeInto(form->Dg_SLayers, 0, "SoilID", "SOIL2");
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{
                "The specified soil ID already exists, please specify a unique ID value.",
                "Soil ID must be 10 characters or less.",
                "A layer belongs to the soil selected above; its soil id cannot be changed here."}));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Layers] WHERE [SoilID] = 'RENAMED'"), 3);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Layers] WHERE [SoilID] NOT IN (SELECT [SoilID] "
                  "FROM [Soil_Base])"),
            0);
  EXPECT_EQ(UnconnectedControls(form), std::vector<std::string>{});
}

}  // namespace
}  // namespace kelvo::test
