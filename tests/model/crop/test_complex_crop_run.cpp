// The complex crop through the run of an experiment: planted by the
// management, grown by the day loop, its daily and seasonal results written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "foundation/RunLog.h"
#include "harness/crop/RunFixture.h"
#include "model/crop/RunExperiment.h"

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

// Maize harvested with 20 % of its by-product removed and half of the rest
// knocked down, on day 200 in early grain fill or on day 260 after it
// matured. Either way its grain leaves the field, with its N and P at the
// kernel concentration (never more than the shoot's share of what the crop
// holds), as the seasonal row and the event line report it, and is never
// also returned: the standing dead matter, empty before the harvest, is
// 10 (S - G) (1 - R) (1 - E) at the by-product's carbon content. The N and P
// left over go with the roots and the by-product at one content, the crop's
// account ends at 0 and the balances stay closed.
TEST(ComplexCropRun, GrainLeavesTheFieldWhenHarvestedGreenOrRipe) {
  const struct {
    const char* name;
    int harvestDoy;
    bool mature;
  } cases[] = {{"green", 200, false}, {"ripe", 260, true}};
  const double R = 0.2, E = 0.5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunFiles f(std::string("complexharvest_") + c.name);
    f.AddWeather(2001, 2002);
    f.AddExperiment(2001, 100, 1, 1);
    f.AddInitialNitrogen();
    AddMaize(f, "IB0035", 1, 2001, c.harvestDoy);
    f.Exec(f.Xdb, "UPDATE [Mgt_Harvest_App] SET [HBPc] = 20, [HKnDnPc] = 50");
    struct {
      bool harvested = false, mature = false;
      double X = 0, S = 0, G = 0, V = 0, morningG = 0;  // [g m-2], [-]
      double vegC = 0, kernelN = 0, kernelP = 0;         // [%], [g g-1]
      double standingBefore = 0;                         // [kg ha-1]
      double standingC = 0, standingN = 0, standingP = 0;
      double removedN = 0, removedP = 0, leftN = -1, leftP = -1;
      double harvestedN = 0, harvestedP = 0, grainBefore = 0;
    } h;
    auto standing = [](const soil::ElementPools& e) {
      return e.RapFOM[-1] + e.IntFOM[-1] + e.SloFOM[-1];
    };
    SetDayObserver([&](const RunContext& r) {
      if (r.HarvestFlag && !h.harvested) {
        h.harvested = true;
        h.mature = r.Complex.Mature;
        h.X = r.CropRootMass;
        h.S = r.CropShootMass;
        h.G = r.CropGrainMass;
        h.V = r.CropHarvestIndex;
        h.morningG = h.grainBefore;
        h.vegC = r.VegC;
        h.kernelN = r.NNutrient.MxKr * r.NNutrient.RlKr;
        h.kernelP = r.PNutrient.MxKr * r.PNutrient.RlKr;
        h.standingC = standing(r.C);
        h.standingN = standing(r.N);
        h.standingP = standing(r.P);
        h.removedN = r.N.Harvested - h.harvestedN;
        h.removedP = r.P.Harvested - h.harvestedP;
        h.leftN = r.N.InPlants;
        h.leftP = r.P.InPlants;
      }
      if (!h.harvested) h.standingBefore = standing(r.C);
      h.harvestedN = r.N.Harvested;
      h.harvestedP = r.P.Harvested;
      h.grainBefore = r.CropGrainMass;
    });
    f.Run();
    SetDayObserver({});

    EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
    for (const std::string& line : ErrorLines()) {
      for (const char* problem : {"alance", "not zeroed", "is negative"}) {
        EXPECT_EQ(line.find(problem), std::string::npos) << line;
      }
    }
    ASSERT_TRUE(h.harvested);
    EXPECT_EQ(h.mature, c.mature);
    EXPECT_GT(h.G, 150);  // grain of its own: 1500 kg/ha and more
    EXPECT_NEAR(h.V, h.G / h.S, 1e-6);

    // The grain is the season's yield and the event line's (written in the
    // morning, with the grain of the day before).
    EXPECT_NEAR(f.Number("SELECT [GWAD] FROM [Results_Seasonal]"), 10 * h.G, 0.05);
    EXPECT_NEAR(HarvestLineYield(), 10 * h.morningG, 0.051);

    // The standing by-product: the shoot less the grain, the removed 20 %
    // and the knocked-down half.
    EXPECT_EQ(h.standingBefore, 0);
    const double standMass = 10 * (h.S - h.G) * (1 - R) * (1 - E);
    EXPECT_NEAR(h.standingC, standMass * h.vegC / 100, 1e-3 * h.standingC);

    // The residues' content gives what the crop held at the harvest: what
    // left plus what was returned, over roots and by-product.
    const double returned = 10 * (h.X + (h.S - h.G) * (1 - R));
    const double heldN = h.removedN + h.standingN / standMass * returned;
    const double heldP = h.removedP + h.standingP / standMass * returned;
    for (const auto& [removed, held, kernel] :
         {std::tuple{h.removedN, heldN, h.kernelN}, std::tuple{h.removedP, heldP, h.kernelP}}) {
      const double grain = 10 * h.G * kernel;
      const double rest = std::max(0.0, held - grain);
      EXPECT_GT(removed, 0);
      EXPECT_NEAR(removed,
                  std::min(h.S * held / (h.X + h.S), grain + rest * h.S * (1 - h.V) * R / (h.X + h.S)),
                  1e-4 * removed);
    }
    EXPECT_NEAR(h.leftN, 0, 1e-9);
    EXPECT_NEAR(h.leftP, 0, 1e-9);
  }
}

}  // namespace
}  // namespace kelvo::crop::test
