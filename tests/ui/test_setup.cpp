// The setup window and kelvo.ini: defaults, fallbacks, the flag record, the
// round trip through Save and Load, and damaged files.
#include "support/PersonInput.h"
#include "support/ShellFixture.h"

#include "foundation/TextFile.h"
#include "ui/shell/SetupIni.h"
#include "ui/shell/frmSetup.h"

#include <gtest/gtest.h>

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

TEST_F(ShellTest, SetupWithoutIniUsesTheDataFolder) {
  fs::create_directory(prog + "/Data");
  fs::create_directories(home + "/dssat35/weather");
  frmSetup* setup = Main().SetupWindow();
  EXPECT_EQ(setup->Folder(SoilDir), prog + "/Data");
  EXPECT_EQ(setup->Folder(WeatherDir), prog + "/Data");
  EXPECT_EQ(setup->Folder(CropDir), prog);
  EXPECT_EQ(setup->Folder(ExpDir), "");
  EXPECT_EQ(setup->Folder(ImpXDir), home + "/dssat35");
  EXPECT_EQ(setup->Folder(ImpSoilDir), prog + "/Data");
  EXPECT_EQ(setup->Folder(ImpWeaDir), home + "/dssat35/weather");
  EXPECT_TRUE(setup->ChkShowHelp->isChecked());
  // The main window remembers the import folders and mirrors the boxes.
  EXPECT_EQ(main->LastImpWthDir, home + "/dssat35/weather");
  EXPECT_EQ(main->LastImpSoilDir, prog + "/Data");
  EXPECT_EQ(main->txtFolders[SoilDir], prog + "/Data");
  setup->txtImpSoilDir->setText(QString::fromStdString(home));
  EXPECT_EQ(main->LastImpSoilDir, home);
  EXPECT_EQ(main->LastImpSoilDrv, "/");
  // The open-file window starts in the Data folder.
  EXPECT_EQ(main->LoadOpenFileWindow()->FileTypeTag(), "xdb");
}

TEST_F(ShellTest, KelvoIniRoundTrips) {
  const std::string a = dir / "a,b";  // a comma inside a path survives
  fs::create_directories(a);
  frmSetup* setup = Main().SetupWindow();
  for (int i = 0; i < SetupFolderCount; ++i)
    setup->Box(static_cast<SetupBox>(i))->setText(QString::fromStdString(i == ExpDir ? "" : a));
  setup->ChkShowHelp->setChecked(false);
  setup->SaveSetup();
  EXPECT_TRUE(ui.messages.empty());
  std::vector<std::string> lines = ReadTextLines(prog + "/kelvo.ini");
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "\"" + a + "\"");
  EXPECT_EQ(lines[3], "\"\"");
  EXPECT_EQ(lines[7], "\" 0\"");
  EXPECT_NE(Bytes(prog + "/kelvo.ini").find("\r\n"), std::string::npos);

  SetupValues values = LoadSetupValues();
  for (int i = 0; i < SetupFolderCount; ++i) EXPECT_EQ(values.folders[i], i == ExpDir ? "" : a);
  EXPECT_FALSE(values.showHelp);

  // The window reads it again after it was closed.
  setup->parentWidget()->close();
  Flush();
  EXPECT_FALSE(main->SetupWindow()->ChkShowHelp->isChecked());
  EXPECT_EQ(main->SetupWindow()->Folder(SoilDir), a);
}

TEST_F(ShellTest, KelvoIniFlagAndFallbacks) {
  fs::create_directory(prog + "/Data");
  struct Case {
    std::string flag;
    bool ticked;
  };
  for (const Case& c : {Case{" 1", true}, Case{"1", true}, Case{" 0", false}, Case{"x", false}}) {
    WriteListFile(prog + "/kelvo.ini", {dir / "gone", dir / "gone", dir / "gone", dir.path.string(),
                                        dir / "gone", dir / "gone", dir / "gone", c.flag});
    SetupValues v = LoadSetupValues();
    EXPECT_EQ(v.showHelp, c.ticked) << c.flag;
    EXPECT_EQ(v.folders[SoilDir], prog + "/Data");  // a missing folder: the Data folder
    EXPECT_EQ(v.folders[CropDir], prog);             // the crop folder: the program folder
    EXPECT_EQ(v.folders[ExpDir], dir.path.string());
    EXPECT_EQ(v.folders[ImpXDir], prog + "/Data");
  }
  // A short file: what it holds, the rest as without a file.
  WriteListFile(prog + "/kelvo.ini", {dir.path.string(), dir.path.string()});
  SetupValues shortFile = LoadSetupValues();
  EXPECT_EQ(shortFile.folders[WeatherDir], dir.path.string());
  EXPECT_EQ(shortFile.folders[CropDir], prog);
  EXPECT_TRUE(shortFile.showHelp);
  // An unreadable file (a folder in its place): the values without a file.
  fs::remove(prog + "/kelvo.ini");
  fs::create_directory(prog + "/kelvo.ini");
  SetupValues unreadable = LoadSetupValues();
  EXPECT_EQ(unreadable.folders[SoilDir], prog + "/Data");
  EXPECT_EQ(unreadable.folders[ExpDir], "");
}

TEST_F(ShellTest, SaveFallsBackOrRefuses) {
  frmSetup* setup = Main().SetupWindow();
  setup->txtSoilDir->setText(QString::fromStdString(dir / "missing"));
  // No Data folder: the soil folder's message, nothing written.
  setup->SaveSetup();
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"The specified soil file directory was not found."});
  EXPECT_FALSE(fs::exists(prog + "/kelvo.ini"));
  // With a Data folder: the file gets it, the box keeps the typed text.
  fs::create_directory(prog + "/Data");
  ui.messages.clear();
  setup->SaveSetup();
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(ReadListItems(prog + "/kelvo.ini")[0], prog + "/Data");
  EXPECT_EQ(setup->Folder(SoilDir), dir / "missing");
}

TEST_F(ShellTest, FolderSelectionTakesTheChosenFilesFolder) {
  Main().ShowSetupWindow();  // View > Setup
  frmSetup* setup = Main().SetupWindow();
  WriteFile(dir / "soils/x.Sdb", "x");
  ui.openFiles.push_back(dir / "soils/x.Sdb");
  Click(setup->cmdSelect[0]);
  EXPECT_EQ(setup->Folder(SoilDir), dir / "soils");
  EXPECT_EQ(ui.fileDialogs.back().title, "Select a soil file in the default soil directory...");
  // Cancelled, or the preset pattern back: unchanged.
  ui.openFiles.push_back(std::nullopt);
  Click(setup->cmdSelect[0]);
  ui.openFiles.push_back(dir / "soils/*.Sdb");
  Click(setup->cmdSelect[0]);
  EXPECT_EQ(setup->Folder(SoilDir), dir / "soils");
}

}  // namespace
}  // namespace kelvo::test
