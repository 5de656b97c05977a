// Seasonal rows and the change of rotation component on whole runs: what a
// season's row holds after a green or a ripe harvest and after a fallow, the
// harvest residues with the nitrogen switch off, and the order of components
// that share a position.
#include <gtest/gtest.h>

#include <string>

#include "foundation/Globals.h"
#include "foundation/RunLog.h"
#include "harness/crop/RunFixture.h"

namespace kelvo::crop::test {
namespace {

constexpr double kMaize = 20260101120001;
constexpr double kFallow = 20260101120002;

// Simple-crop maize planted on day 120 of 2001 with 150 kg N/ha, harvested
// on harvestDoy (harvest row with HBPc 50 and HKnDnPc 50), then a fallow
// component that plants nothing and ends on day 330 of 2001.
void AddMaizeThenFallow(RunFiles& f, int harvestDoy) {
  f.AddInitialNitrogen();
  const db::Value id(f.ExpID);
  f.Exec(f.Xdb,
         "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
         " [IIrrI], [IFerI], [IResI], [ITilI], [IHarI]) VALUES"
         " (?, ?, 1, 'Maize', 'R', 'N', 'R', 'N', 'N', 'R'),"
         " (?, ?, 2, 'Fallow', 'N', 'N', 'N', 'N', 'N', 'R')",
         {id, db::Value(kMaize), id, db::Value(kFallow)});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [CropMod], [SpeciesID], [Year], [DOY],"
         " [PPop], [RowSpc], [SDepth]) VALUES (?, ?, 'S', 'MZ', 2001, 120, 8, 75, 5)",
         {id, db::Value(kMaize)});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [Year], [DOY], [IFType], [DFert],"
         " [ANFer], [APFer], [FInP], [ACrbFer]) VALUES (?, ?, 2001, 121, 'FE001', 5, 150, 40,"
         " 100, 0)",
         {id, db::Value(kMaize)});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Harvest_App] ([ExpID], [RcID], [Year], [DOY], [HBPc], [HKnDnPc])"
         " VALUES (?, ?, 2001, ?, 50, 50), (?, ?, 2001, 330, 0, 0)",
         {id, db::Value(kMaize), db::Value(harvestDoy), id, db::Value(kFallow)});
}

// A season's row tells what the harvest's event line told: the grain is the
// species' share of the shoot, whether the maize was harvested green, stopped
// by a frost or ripe. The line is written in the morning, with the shoot of
// the day before (a green crop grows on its harvest day). The daily grain
// column shows grain only from maturity on. The fallow after it has no
// planting date and no crop values of its own.
TEST(RunSeasons, SeasonalRowsAgreeWithTheHarvestAndAFallowHasNoCrop) {
  const struct {
    const char* name;
    int harvestDoy;
    int frostDoy;  // a day of -3 C late in the season; 0: none
    bool ripe, growing;  // matured; still growing on its harvest day
  } cases[] = {{"green", 200, 0, false, true},
               {"frost", 290, 225, false, false},
               {"ripe", 290, 0, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunFiles f(std::string("season_") + c.name);
    f.AddWeather(2001, 2002);
    if (c.frostDoy > 0) {
      f.Exec(f.Wdb, "UPDATE [Weather] SET [TMIN] = -3 WHERE [Year] = 2001 AND [DOY] = ?",
             {db::Value(c.frostDoy)});
    }
    f.AddExperiment(2001, 1, 1, 1);
    AddMaizeThenFallow(f, c.harvestDoy);
    f.Run();
    ASSERT_EQ(StatusWindow().Caption(), " Run completed.");
    ASSERT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Seasonal]"), 2);
    EXPECT_EQ(HasErrorContaining("due to frost"), c.frostDoy > 0);

    const std::string crop = " FROM [Results_Seasonal] WHERE [RcID] = 20260101120001";
    EXPECT_EQ(f.Number("SELECT [PlntYear]" + crop), 2001);
    EXPECT_EQ(f.Number("SELECT [PlntDOY]" + crop), 120);
    EXPECT_EQ(f.Number("SELECT [HrvDOY]" + crop), c.harvestDoy);
    const double cwad = f.Number("SELECT [CWAD]" + crop);
    const double gwad = f.Number("SELECT [GWAD]" + crop);
    const double hiam = f.Number("SELECT [HIAM]" + crop);
    EXPECT_GT(cwad, 1000);
    EXPECT_NEAR(hiam, 0.5, 1e-6);  // the maize's HrvIndex
    EXPECT_NEAR(gwad, cwad * hiam, 0.5);
    const double dailyGrain = f.Number("SELECT MAX([GWAD]) FROM [Results] WHERE [Year] = 2001");
    if (c.ripe) {
      EXPECT_GT(dailyGrain, 0);
    } else {
      EXPECT_EQ(dailyGrain, 0);
    }
    // A crop that no longer grows (matured or stopped) has no daily crop
    // values after it finished; a green one's shoot in the morning is the
    // day before's.
    const double morning =
        c.growing ? f.Number("SELECT [CWAD] FROM [Results] WHERE [Year] = 2001 AND [DOY] = " +
                         std::to_string(c.harvestDoy - 1))
              : cwad;
    if (c.growing) {
      EXPECT_LT(morning, cwad);
    }
    EXPECT_NEAR(HarvestLineYield(), morning * hiam, 0.05);

    const std::string fallow = " FROM [Results_Seasonal] WHERE [RcID] = 20260101120002";
    EXPECT_EQ(f.Count("SELECT COUNT(*)" + fallow + " AND [PlntYear] IS NULL AND [PlntDOY] IS NULL"),
              1);
    EXPECT_EQ(f.Number("SELECT [DAP]" + fallow), -1);
    EXPECT_EQ(f.Number("SELECT [HrvDOY]" + fallow), 330);
    EXPECT_EQ(f.Count("SELECT COUNT(*)" + fallow +
                      " AND [HIAM] IS NULL AND [GWAD] IS NULL AND [CWAD] IS NULL"),
              1);
    EXPECT_GT(f.Number("SELECT [N_Out]" + fallow), 0);  // the soil columns are there
  }
}

// With the nitrogen switch off the harvest still returns the roots and the
// by-product to the soil: the fresh organic carbon grows on the harvest day
// (nothing else changes the pools while the soil biochemistry is off).
TEST(RunSeasons, HarvestResiduesArePlacedWithNitrogenOff) {
  RunFiles f("residues_noN");
  f.AddWeather(2001, 2002);
  f.AddExperiment(2001, 1, 1, 1, true, false, false);
  AddMaizeThenFallow(f, 290);
  f.Run();
  ASSERT_EQ(StatusWindow().Caption(), " Run completed.");
  const std::string fom =
      "SELECT [C_RapFOMBl] + [C_IntFOMBl] + [C_SloFOMBl] + [C_RapFOMAb] + [C_IntFOMAb] +"
      " [C_SloFOMAb] + [C_StDead] FROM [Results] WHERE [Year] = 2001 AND [DOY] = ";
  const double before = f.Number(fom + "289");
  const double after = f.Number(fom + "290");
  // Roots and half the by-product knocked down, half standing: at 40 % C,
  // well over 1000 kg C/ha from a crop of several t/ha.
  EXPECT_GT(after - before, 1000);
  EXPECT_EQ(f.Number(fom + "291"), after);
  for (const std::string& line : ErrorLines()) {
    EXPECT_EQ(line.find("not zeroed"), std::string::npos) << line;
  }
}

// Two components at the same position (a copied component keeps its
// original's number) run in the order they were added, as the editor lists
// them, whatever their ids.
TEST(RunSeasons, ComponentsSharingAPositionRunInTheOrderTheyWereAdded) {
  RunFiles f("order_ties");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  const db::Value id(f.ExpID);
  f.Exec(f.Xdb,
         "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
         " [IHarI]) VALUES (?, 9, 1, 'Added first', 'N', 'R'), (?, 5, 1, 'Added second', 'N', 'R')",
         {id, id});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Harvest_App] ([ExpID], [RcID], [Year], [DOY]) VALUES"
         " (?, 9, 2001, 100), (?, 5, 2001, 200)",
         {id, id});
  f.Run();
  ASSERT_EQ(StatusWindow().Caption(), " Run completed.");
  std::vector<std::string> started;
  for (const std::string& e : StatusWindow().ListEvents()) {
    const auto at = e.find(": Started component ");
    if (at != std::string::npos) started.push_back(e.substr(at + 20));
  }
  ASSERT_GE(started.size(), 2u);
  EXPECT_EQ(started[0], "Added first");
  EXPECT_EQ(started[1], "Added second");
  EXPECT_EQ(f.Number("SELECT [RcID] FROM [Results_Seasonal] ORDER BY [cDay] LIMIT 1"), 9);
}

}  // namespace
}  // namespace kelvo::crop::test
