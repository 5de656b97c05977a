// A whole experiment end to end: two years of a two-component simple-crop
// rotation (maize, then soybean) with residue, tillage, fertilizer,
// irrigation and harvests, run from the fixture files to the results file.
#include <gtest/gtest.h>

#include "foundation/Globals.h"
#include "foundation/RunLog.h"
#include "model/crop/RunFixture.h"

namespace kelvo::crop::test {
namespace {

void AddRotation(RunFiles& f) {
  const db::Value id(f.ExpID);
  f.Exec(f.Xdb,
         "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
         " [IIrrI], [IFerI], [IResI], [ITilI], [IHarI]) VALUES"
         " (?, 20260101120001, 1, 'Maize', 'R', 'R', 'R', 'R', 'R', 'R'),"
         " (?, 20260101120002, 2, 'Soybean', 'R', 'N', 'N', 'N', 'N', 'R')",
         {id, id});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [CropMod], [SpeciesID], [Year], [DOY],"
         " [PPop], [RowSpc], [SDepth]) VALUES (?, 20260101120001, 'S', 'MZ', 2001, 120, 8, 75, 5),"
         " (?, 20260101120002, 'S', 'SB', 2002, 130, 30, 50, 3)",
         {id, id});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Residue_App] ([ExpID], [RcID], [Year], [DOY], [ResCode], [Residue],"
         " [RInP], [DepRes], [ResC], [ResN], [ResP]) VALUES (?, 20260101120001, 2001, 105,"
         " 'RE001', 2000, 50, 10, 40, 0.8, 0.1)",
         {id});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Tillage_App] ([ExpID], [RcID], [Year], [DOY], [TImpl], [TDep])"
         " VALUES (?, 20260101120001, 2001, 110, 'TI001', 15)",
         {id});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [Year], [DOY], [IFType], [DFert],"
         " [ANFer], [APFer], [FInP], [ACrbFer]) VALUES (?, 20260101120001, 2001, 121, 'FE001', 5,"
         " 150, 40, 100, 0)",
         {id});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt])"
         " VALUES (?, 20260101120001, 2001, 180, 'IR001', 30),"
         " (?, 20260101120001, 2001, 195, 'IR001', 25)",
         {id, id});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Harvest_App] ([ExpID], [RcID], [Year], [DOY], [HBPc], [HKnDnPc])"
         " VALUES (?, 20260101120001, 2001, 290, 50, 50), (?, 20260101120002, 2002, 300, 0, 30)",
         {id, id});
}

TEST(RunRotation, TwoYearRotationGrowsMaturesAndBalances) {
  RunFiles f("rotation");
  f.AddWeather(2001, 2003);
  f.AddExperiment(2001, 1, 2, 1);
  AddRotation(f);
  f.Run();

  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  for (const std::string& line : ErrorLines()) {
    EXPECT_EQ(line.find("alance"), std::string::npos) << line;
    EXPECT_EQ(line.find("FATAL"), std::string::npos) << line;
    EXPECT_EQ(line.find("not zeroed"), std::string::npos) << line;
  }
  EXPECT_TRUE(ErrorLines().empty());

  // Every day of the two years is an output day.
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 730);
  // The maize emerged (leaf area) and matured before its harvest.
  EXPECT_GT(f.Number("SELECT MAX([LAI]) FROM [Results] WHERE [Year] = 2001"), 1);
  EXPECT_GT(f.Number("SELECT MAX([GWAD]) FROM [Results] WHERE [Year] = 2001"), 0);
  EXPECT_GT(f.Number("SELECT MAX([IRRC]) FROM [Results]"), 54);

  // One seasonal row per harvest, with dates and yields.
  ASSERT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Seasonal]"), 2);
  EXPECT_EQ(f.Number("SELECT [PlntYear] FROM [Results_Seasonal] ORDER BY [cDay] LIMIT 1"), 2001);
  EXPECT_EQ(f.Number("SELECT [PlntDOY] FROM [Results_Seasonal] ORDER BY [cDay] LIMIT 1"), 120);
  EXPECT_EQ(f.Number("SELECT [HrvDOY] FROM [Results_Seasonal] ORDER BY [cDay] LIMIT 1"), 290);
  EXPECT_EQ(f.Number("SELECT [PlntDOY] FROM [Results_Seasonal] ORDER BY [cDay] DESC LIMIT 1"),
            130);
  EXPECT_EQ(f.Number("SELECT [HrvYear] FROM [Results_Seasonal] ORDER BY [cDay] DESC LIMIT 1"),
            2002);
  EXPECT_GT(f.Number("SELECT MIN([GWAD]) FROM [Results_Seasonal]"), 500);
  EXPECT_GT(f.Number("SELECT MIN([CWAD]) FROM [Results_Seasonal]"), 1000);
  EXPECT_EQ(f.Number("SELECT [RcID] FROM [Results_Seasonal] ORDER BY [cDay] LIMIT 1"),
            20260101120001);

  bool planted = false, secondStarted = false;
  for (const std::string& e : StatusWindow().ListEvents()) {
    planted |= e.find("Planted") != std::string::npos;
    secondStarted |= e.find(": Started component Soybean") != std::string::npos;
  }
  EXPECT_TRUE(planted);
  EXPECT_TRUE(secondStarted);
}

}  // namespace
}  // namespace kelvo::crop::test
