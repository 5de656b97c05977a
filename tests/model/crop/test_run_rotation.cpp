// A whole experiment end to end: two years of a two-component simple-crop
// rotation (maize, then soybean) with residue, tillage, fertilizer,
// irrigation and harvests, run from the fixture files to the results file.
#include <gtest/gtest.h>

#include "foundation/Globals.h"
#include "foundation/RunLog.h"
#include "model/crop/RunFixture.h"

namespace kelvo::crop::test {
namespace {

TEST(RunRotation, TwoYearRotationGrowsMaturesAndBalances) {
  RunFiles f("rotation");
  f.AddWeather(2001, 2003);
  f.AddExperiment(2001, 1, 2, 1);
  f.AddRotation();
  f.Run();

  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  EXPECT_EQ(StatusWindow().Label(StatusLabel::lblPct), "100% completed.");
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

TEST(RunRotation, WithoutOutputDaysHarvestsStillWriteSeasons) {
  RunFiles f("frop0");
  f.AddWeather(2001, 2003);
  f.AddExperiment(2001, 1, 2, 0);
  f.AddRotation();
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 0);
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Layer]"), 0);
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Seasonal]"), 2);
  // The season's soil columns come from the pools at the harvest.
  EXPECT_GT(f.Number("SELECT MIN([N_ActOrgBl]) FROM [Results_Seasonal]"), 0);
}

TEST(RunRotation, ModelSwitchesOff) {
  struct Case {
    const char* name;
    bool water, nitrogen;
  };
  for (const Case& c : {Case{"nowater", false, false}, Case{"nonitrogen", true, false}}) {
    RunFiles f(std::string("switch_") + c.name);
    f.AddWeather(2001, 2003);
    f.AddExperiment(2001, 1, 2, 1, c.water, c.nitrogen, false);
    f.AddRotation();
    f.Run();
    EXPECT_EQ(StatusWindow().Caption(), " Run completed.") << c.name;
    EXPECT_EQ(StatusWindow().Label(StatusLabel::lblPct), "100% completed.") << c.name;
    EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Seasonal]"), 2) << c.name;
    EXPECT_GT(f.Number("SELECT MIN([CWAD]) FROM [Results_Seasonal]"), 1000) << c.name;
    if (!c.water) {
      EXPECT_EQ(f.Number("SELECT MIN([DrghtFac]) FROM [Results] WHERE [DrghtFac] IS NOT NULL"), 1);
    }
    if (!c.nitrogen) {
      // No transformations: the soil's organic N stays where the set-up put it.
      EXPECT_EQ(f.Number("SELECT COUNT(DISTINCT [N_ActOrgBl]) FROM [Results]"), 1) << c.name;
    }
  }
}

}  // namespace
}  // namespace kelvo::crop::test
