// The soil and crop windows under a real X server with a window manager,
// whose files are replaced or moved away while the user is in another
// program: when the user comes back to Kelvo (the window manager gives it
// the keyboard again), each window stops showing its lost file, says so
// once, and shows the file now at the name, or none. Run by CTest through
// tests/xserver/with_x_server.sh.
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/EditorFixture.h"
#include "support/Files.h"
#include "support/LostFiles.h"
#include "support/XSession.h"
#include "ui/soilcrop/frmCrops.h"
#include "ui/soilcrop/frmSoils.h"
#include "ui/wiring/InstallWindows.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

class LostFileUnderX : public EditorTest<frmSoils> {
 protected:
  XSession x;
  std::unique_ptr<OtherProgram> other;

  void SetUp() override {
    EditorTest::SetUp();
    Main();
    InstallSoilEditor();
    InstallCropEditor();
    StartBesideAnotherProgram(x, other, main.get(), dir / "keys.txt");
  }
  void TearDown() override {
    other.reset();
    EditorTest::TearDown();
  }
  xcb_window_t MainWindowId() const { return static_cast<xcb_window_t>(main->winId()); }
  // A soil file of the template with the soils given.
  std::string SoilFile(const std::string& name, std::initializer_list<const char*> ids) {
    const std::string path = NewDataFile(name);
    db::Connection c(path);
    for (const char* id : ids)
      c.Execute("INSERT INTO [Soil_Base] ([SoilID]) VALUES (?)", {std::string(id)});
    return path;
  }
};

TEST_F(LostFileUnderX, ComingBackToKelvoTheWindowsShowTheFilesAtTheirNames) {
  const std::string sdb = SoilFile("mine.Sdb", {"MINE000001", "MINE000002"});
  const std::string theirs = SoilFile("theirs.Sdb", {"THEIRS0001"});
  const std::string cdb = NewDataFile("crops.Cdb");
  db::Connection(cdb).Execute("INSERT INTO [Simple_Crop] ([SpeciesID]) VALUES ('MZ')");
  bool ok = false;
  ShowSoilInForm(sdb, "", ok);
  ASSERT_TRUE(ok);
  ShowCropFileInForm(cdb, ok);
  ASSERT_TRUE(ok);
  auto* soils = qobject_cast<frmSoils*>(
      main->FindChild(DataFileCaption(DataFileKind::Soil, sdb))->widget());
  auto* crops = qobject_cast<frmCrops*>(
      main->FindChild(DataFileCaption(DataFileKind::Crop, cdb))->widget());
  ASSERT_TRUE(soils && crops);
  soils->Dg_SBase->setFocus();
  Flush();
  ASSERT_EQ(soils->Dc_SBase->Recordset().RecordCount(), 2);
  ASSERT_EQ(crops->Dc_Simple_Crop->Recordset().RecordCount(), 1);

  // In the other program the soil file is replaced and the crop file moved
  // away; nothing is said meanwhile.
  ASSERT_TRUE(x.Activate(other->Window()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !main->isActiveWindow(); }));
  fs::rename(sdb, sdb + ".mine");
  fs::copy_file(theirs, sdb);
  fs::rename(cdb, cdb + ".mine");
  ui.messages.clear();
  Flush();
  EXPECT_TRUE(ui.messages.empty());

  // Back in Kelvo: each window tells once, and shows the file at its name
  // or none.
  ASSERT_TRUE(x.Activate(MainWindowId()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ui.messages.size() >= 2; }))
      << "not told as the user came back";
  Flush();
  std::vector<std::string> told = MessageTexts();
  std::sort(told.begin(), told.end());
  EXPECT_EQ(told,
            (std::vector<std::string>{GoneWords("crop", cdb), ReplacedWords("soil", sdb)}));
  ASSERT_TRUE(soils->Dc_SBase->HasRecordset());
  EXPECT_EQ(soils->Dc_SBase->Recordset().RecordCount(), 1);
  EXPECT_EQ(soils->Dc_SBase->Recordset().GetValue("SoilID").ToText(), "THEIRS0001");
  EXPECT_FALSE(crops->Dc_Simple_Crop->HasRecordset());
  EXPECT_EQ(crops->Dg_Simple_Crop->model()->rowCount(), 0);

  // Leaving and coming back again says nothing more.
  ASSERT_TRUE(x.Activate(other->Window()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !main->isActiveWindow(); }));
  ASSERT_TRUE(x.Activate(MainWindowId()));
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  Flush();
  EXPECT_EQ(MessageTexts().size(), 2u);
}

}  // namespace
}  // namespace kelvo::test
