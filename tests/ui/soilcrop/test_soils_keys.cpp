// The soil editor's key column and controls, driven by keys on the
// offscreen platform: a soil id typed into the soil grid renames the soil
// with its layers in one transaction or is refused; the layer grid refuses
// it; every visible button is wired.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <filesystem>

#include "../DeadControls.h"
#include "../ShellFixture.h"
#include "platform/db/Connection.h"
#include "ui/soilcrop/frmSoils.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

class SoilKeyTest : public ShellTest {
 protected:
  std::string sdb;
  frmSoils* form = nullptr;

  void SetUp() override {
    ShellTest::SetUp();
    fs::copy_file(std::string(KELVO_SCHEMA_DIR) + "/Kelvo.Ddb", prog + "/Kelvo.Ddb");
    sdb = dir / "keys.Sdb";
    fs::copy_file(prog + "/Template.Sdb", sdb);
    db::Connection c(sdb);
    c.Execute("INSERT INTO [Soil_Base] ([SoilID], [SlDesc]) VALUES ('SOIL1', 'One'), ('SOIL2', 'Two')");
    for (int z : {10, 30, 60})
      c.Execute("INSERT INTO [Soil_Layers] ([SoilID], [Zlyr]) VALUES ('SOIL1', ?)", {z});
    form = new frmSoils();
    form->SetSdbFile(sdb);
    form->show();
  }
  void TearDown() override {
    if (form) form->close();
    Flush();
    ShellTest::TearDown();
  }

  long long Count(const std::string& sql) {
    db::Connection conn(sdb);
    return conn.QueryValue(sql).AsInteger();
  }
  static void TypeIntoCell(qt::DataGrid* grid, int row, const QString& column, const QString& text) {
    int c = -1;
    for (int i = 0; i < grid->model()->columnCount(); ++i)
      if (grid->model()->headerData(i, Qt::Horizontal).toString() == column) c = i;
    ASSERT_GE(c, 0);
    const QModelIndex index = grid->model()->index(row, c);
    grid->setFocus();
    grid->setCurrentIndex(index);
    grid->edit(index);
    QLineEdit* editor = nullptr;  // the open cell editor (closed ones await deletion)
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the edit ends
    QApplication::processEvents();  // a key edit is handled once the editor has closed
  }
};

TEST_F(SoilKeyTest, ASoilIdEditMovesItsLayersOrIsRefused) {
  TypeIntoCell(form->Dg_SBase, 0, "SoilID", "RENAMED");
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Layers] WHERE [SoilID] = 'RENAMED'"), 3);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Base] WHERE [SoilID] = 'SOIL1'"), 0);
  EXPECT_EQ(form->Dc_SBase->Recordset().GetValue("SoilID").ToText(), "RENAMED");
  EXPECT_EQ(form->Dc_SLayers->Recordset().RecordCount(), 3);

  TypeIntoCell(form->Dg_SBase, 0, "SoilID", "soil2");
  TypeIntoCell(form->Dg_SBase, 0, "SoilID", "ELEVENCHARS");
  TypeIntoCell(form->Dg_SLayers, 0, "SoilID", "SOIL2");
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
