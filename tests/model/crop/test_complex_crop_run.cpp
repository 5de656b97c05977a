// The complex crop through the run of an experiment: planted by the
// management, grown by the day loop, its daily and seasonal results written.
#include <gtest/gtest.h>

#include <string>

#include "foundation/RunLog.h"
#include "harness/crop/RunFixture.h"

namespace kelvo::crop::test {
namespace {

// One maize component, number rc of the rotation, planted on day 120 of the
// year and harvested on day harvestDoy.
void AddMaize(RunFiles& f, const std::string& cultivar, int rc = 1, int year = 2001,
              int harvestDoy = 300) {
  const db::Value id(f.ExpID), rcid(rc), y(year);
  f.Exec(f.Xdb,
         "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
         " [IHarI]) VALUES (?, ?, ?, 'Maize', 'R', 'R')",
         {id, rcid, rcid});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [CropMod], [SpeciesID], [CultivarID],"
         " [Year], [DOY], [PPop], [RowSpc], [SDepth]) VALUES (?, ?, 'C', 'MZ', ?, ?, 120, 7,"
         " 75, 5)",
         {id, rcid, db::Value(cultivar), y});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Harvest_App] ([ExpID], [RcID], [Year], [DOY]) VALUES (?, ?, ?, ?)",
         {id, rcid, y, db::Value(harvestDoy)});
}

TEST(ComplexCropRun, MaizeGrowsToMaturityThroughTheDayLoop) {
  RunFiles f("complexrun");
  f.AddWeather(2001, 2002);  // the year from day 100 of 2001 ends in 2002
  f.AddExperiment(2001, 100, 1, 1, false, false, false);  // no water or nutrient stress
  AddMaize(f, "IB0035");
  f.Run();
  for (const char* problem : {"FATAL", "Plant mass balance", "stopped", "not recognized"}) {
    EXPECT_FALSE(HasErrorContaining(problem)) << problem;
  }
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");

  // Every phase in order, one after the other, ending in grain fill.
  const char* phases[] = {"Until emergence", "Until induction", "Until end veg.",
                          "Until end ear", "Until maturity"};
  double previous = 0;
  for (const char* phase : phases) {
    const double first = f.Number(std::string("SELECT MIN([DOY]) FROM [Results] WHERE [PhaseDes] = '") +
                                  phase + "'");
    EXPECT_GT(first, previous) << phase;
    previous = first;
  }
  EXPECT_LT(previous, 260);
  EXPECT_GT(f.Number("SELECT MAX([LAI]) FROM [Results]"), 1);
  const double grain = f.Number("SELECT [GWAD] FROM [Results_Seasonal]");
  RecordProperty("grain", std::to_string(grain));
  RecordProperty("LAI", std::to_string(f.Number("SELECT MAX([LAI]) FROM [Results]")));
  RecordProperty("grain fill from", std::to_string(previous));
  EXPECT_GT(grain, 5000);
  EXPECT_LT(grain, 16000);
  EXPECT_GT(f.Number("SELECT [HIAM] FROM [Results_Seasonal]"), 0.3);
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Seasonal]"), 1);
}

TEST(ComplexCropRun, MaizeWithWaterAndNutrientsRunsThroughWithoutFatalReports) {
  RunFiles f("complexrunwn");
  f.AddWeather(2001, 2002);  // the year from day 100 of 2001 ends in 2002
  f.AddExperiment(2001, 100, 1, 1);
  AddMaize(f, "IB0035");
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  EXPECT_FALSE(HasErrorContaining("FATAL"));
  EXPECT_FALSE(HasErrorContaining("Plant mass balance"));
  const double grain = f.Number("SELECT [GWAD] FROM [Results_Seasonal]");
  RecordProperty("grain", std::to_string(grain));
  EXPECT_GT(grain, 0);
}

TEST(ComplexCropRun, UnknownCultivarEndsTheRunAfterThePlantingDay) {
  RunFiles f("complexbad");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 100, 1, 1, false, false, false);
  AddMaize(f, "NONE01");
  f.Run();
  EXPECT_TRUE(HasErrorContaining("Cultivar record not found for: NONE01"));
  EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
  // The planting day ends after its weather step, before its outputs.
  EXPECT_EQ(f.Number("SELECT MAX([DOY]) FROM [Results]"), 119);
}

// Maize harvested green on day 200, then a second maize the next spring, with
// water and nutrients on: the first crop's roots and unremoved shoot go back
// to the soil at the harvest, so its plant N and P are not left for the second
// crop's first day to overwrite, and the soil balances stay closed.
TEST(ComplexCropRun, GreenHarvestThenNextCropKeepsTheSoilBalancesClosed) {
  RunFiles f("complexgreen");
  f.AddWeather(2001, 2003);
  f.AddExperiment(2001, 100, 2, 1);
  f.AddInitialNitrogen();
  AddMaize(f, "IB0035", 1, 2001, 200);
  AddMaize(f, "IB0035", 2, 2002, 300);
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  for (const std::string& line : ErrorLines()) {
    EXPECT_EQ(line.find("Mass Balance"), std::string::npos) << line;
    EXPECT_EQ(line.find("not zeroed"), std::string::npos) << line;
  }
  ASSERT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Seasonal]"), 2);
  EXPECT_EQ(f.Number("SELECT [HrvDOY] FROM [Results_Seasonal] ORDER BY [cDay] LIMIT 1"), 200);
  // The second crop emerged and grew on N of its own account.
  EXPECT_GT(f.Number("SELECT MAX([LAI]) FROM [Results] WHERE [Year] = 2002"), 1);
}

}  // namespace
}  // namespace kelvo::crop::test
