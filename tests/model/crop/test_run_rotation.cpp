// A whole experiment end to end: two years of a two-component simple-crop
// rotation (maize, then soybean) with residue, tillage, fertilizer,
// irrigation and harvests, run from the fixture files to the results file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/Globals.h"
#include "foundation/RunLog.h"
#include "harness/crop/RunFixture.h"
#include "model/crop/RunExperiment.h"
#include "platform/db/Statement.h"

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
  // The N and P the harvests took away count among what left the field.
  EXPECT_GT(f.Number("SELECT [N_Out] FROM [Results] WHERE [Year] = 2001 AND [DOY] = 291"),
            f.Number("SELECT [N_Out] FROM [Results] WHERE [Year] = 2001 AND [DOY] = 289") + 10);
  EXPECT_GT(f.Number("SELECT MAX([P_Out]) FROM [Results]"), 1);

  // One seasonal row per harvest, with dates and yields.
  ASSERT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Seasonal]"), 2);
  EXPECT_EQ(f.Number("SELECT [PlntYear] FROM [Results_Seasonal] ORDER BY [cDay] LIMIT 1"), 2001);
  EXPECT_EQ(f.Number("SELECT [PlntDOY] FROM [Results_Seasonal] ORDER BY [cDay] LIMIT 1"), 120);
  EXPECT_EQ(f.Number("SELECT [HrvDOY] FROM [Results_Seasonal] ORDER BY [cDay] LIMIT 1"), 290);
  EXPECT_EQ(f.Number("SELECT [PlntDOY] FROM [Results_Seasonal] ORDER BY [cDay] DESC LIMIT 1"), 130);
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

// The day observer sees every simulated day once, each harvest on its day
// before the component changes, and the crop as the results hold it, so a
// tool can follow a run without daily rows (kelvo-bench's maturity and top
// weight at an output interval of 30 days).
TEST(RunRotation, DayObserverSeesEveryDayAndTheHarvests) {
  RunFiles f("observer");
  f.AddWeather(2001, 2003);
  f.AddExperiment(2001, 1, 2, 30);
  f.AddRotation();
  int days = 0, matureDay = -1, harvestDay = -1;
  float topShoot = 0;  // [g m-2]
  SetDayObserver([&](const RunContext& r) {
    ++days;
    if (CurrentDate.Year != 2001) return;
    if (r.CropLetter == "S" && r.Simple.Mature && matureDay < 0) matureDay = CurrentDate.DOY;
    if (r.CropLetter == "S") topShoot = std::max(topShoot, r.Simple.ShootWt);
    if (r.HarvestFlag && harvestDay < 0) harvestDay = CurrentDate.DOY;
  });
  f.Run();
  SetDayObserver({});
  EXPECT_EQ(days, 730);
  EXPECT_EQ(harvestDay, 290);  // the maize's harvest row
  EXPECT_GT(matureDay, 200);
  EXPECT_LT(matureDay, harvestDay);
  EXPECT_NEAR(topShoot * 10,
              f.Number("SELECT [CWAD] FROM [Results_Seasonal] ORDER BY [cDay] LIMIT 1"), 1);
}

// Every tenth day of the rotation: the crop, the water and the soil C and N
// as the results file holds them, against the stored reference run. After a
// deliberate change of the model, KELVO_UPDATE_GOLDEN=1 rewrites the file.
TEST(RunRotation, MatchesTheReferenceRun) {
  const std::string golden = KELVO_FIXTURES_DIR "/crop/rotation_every10days.txt";
  const char* columns =
      "[Year], [DOY], [DAP], IFNULL([LAI], -1), IFNULL([CWAD], -1), IFNULL([RWAD], -1), [PREC],"
      " [DRNC], [ETAC], [C_CO2], [N_LabileBl], [N_Out], [P_LabileBl]";
  RunFiles f("golden");
  f.AddWeather(2001, 2003);
  f.AddExperiment(2001, 1, 2, 1);
  f.AddRotation();
  f.Run();
  db::Connection conn(f.Rdb);
  db::Statement st(conn, std::string("SELECT ") + columns +
                             " FROM [Results] WHERE [cDay] % 10 = 1 ORDER BY [cDay]");
  std::vector<std::vector<double>> rows;
  while (st.Step()) {
    std::vector<double> row;
    for (int i = 0; i < st.ColumnCount(); ++i) row.push_back(st.ColumnDouble(i));
    rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), 73u);
  if (std::getenv("KELVO_UPDATE_GOLDEN")) {
    std::ofstream out(golden);
    out << "# year doy DAP LAI CWAD RWAD PREC DRNC ETAC C_CO2 N_LabileBl N_Out P_LabileBl\n";
    out.precision(9);
    for (const auto& row : rows) {
      for (std::size_t i = 0; i < row.size(); ++i) out << (i ? " " : "") << row[i];
      out << "\n";
    }
    return;
  }
  std::ifstream in(golden);
  ASSERT_TRUE(in) << golden;
  std::string line;
  std::size_t n = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    ASSERT_LT(n, rows.size());
    std::istringstream values(line);
    for (std::size_t i = 0; i < rows[n].size(); ++i) {
      double expected = 0;
      values >> expected;
      // Single-precision state over two years: 1e-4 relative.
      EXPECT_NEAR(rows[n][i], expected, 1e-4 * std::max(1.0, std::fabs(expected)))
          << "row " << n << " column " << i;
    }
    ++n;
  }
  EXPECT_EQ(n, rows.size());
}

// The rotation with the maize harvested 2 days after maturity instead of on its date.
void AddAutoHarvestRotation(RunFiles& f) {
  f.AddWeather(2001, 2003);
  f.AddExperiment(2001, 1, 2, 1);
  f.AddRotation();
  f.Exec(f.Xdb, "UPDATE [Rotation_Components] SET [IHarI] = 'A' WHERE [OrderNum] = 1");
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Harvest_Auto] ([ExpID], [RcID], [HDlay]) VALUES (?, 20260101120001, 2)",
         {db::Value(f.ExpID)});
}

TEST(RunRotation, AutomaticHarvestCountsTheDaysSinceMaturity) {
  RunFiles f("autoharvest");
  AddAutoHarvestRotation(f);
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  EXPECT_FALSE(HasErrorContaining("stopped"));
  // The last day the crop grew is the day it matured (F); the management of
  // day F + 3 sees it finished for 2 days and harvests.
  const double matured =
      f.Number("SELECT MAX([DOY]) FROM [Results] WHERE [Year] = 2001 AND [LAI] IS NOT NULL");
  ASSERT_GT(matured, 120);
  ASSERT_GE(f.Count("SELECT COUNT(*) FROM [Results_Seasonal]"), 1);
  EXPECT_EQ(f.Number("SELECT [HrvDOY] FROM [Results_Seasonal] ORDER BY [cDay] LIMIT 1"),
            matured + 3);
  EXPECT_EQ(f.Number("SELECT [PlntDOY] FROM [Results_Seasonal] ORDER BY [cDay] LIMIT 1"), 120);
  EXPECT_GT(f.Number("SELECT [GWAD] FROM [Results_Seasonal] ORDER BY [cDay] LIMIT 1"), 500);
}

TEST(RunRotation, HarvestWithoutAHarvestRowTakesNoByProductQuietly) {
  RunFiles f("noharvestrow");
  AddAutoHarvestRotation(f);
  f.Exec(f.Xdb, "DELETE FROM [Mgt_Harvest_App] WHERE [RcID] = 20260101120001");
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  ASSERT_GE(f.Count("SELECT COUNT(*) FROM [Results_Seasonal]"), 1);
  EXPECT_FALSE(HasErrorContaining("HBPc"));
  EXPECT_FALSE(HasErrorContaining("HKnDnPc"));
  for (const std::string& line : ErrorLines()) EXPECT_EQ(line.find("alance"), std::string::npos);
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

// The maize emerges on day 129; a cold day 130 (below its base temperature)
// gives its first crop day no growth. Without mass it has no N demand and no
// stress, so it grows on the next warm day and matures.
TEST(RunRotation, ColdFirstDayAfterEmergenceDoesNotStopTheCrop) {
  RunFiles f("coldfirstday");
  f.AddWeather(2001, 2003);
  f.Exec(f.Wdb, "UPDATE [Weather] SET [TMAX] = 5, [TMIN] = 0 WHERE [Year] = 2001 AND [DOY] = 130");
  f.AddExperiment(2001, 1, 2, 1);
  f.AddRotation();
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  EXPECT_FALSE(HasErrorContaining("stopped"));
  EXPECT_EQ(f.Number("SELECT [CWAD] FROM [Results] WHERE [Year] = 2001 AND [DOY] = 130"), 0);
  EXPECT_EQ(f.Number("SELECT [NitroFac] FROM [Results] WHERE [Year] = 2001 AND [DOY] = 130"), 1);
  EXPECT_GT(f.Number("SELECT [CWAD] FROM [Results] WHERE [Year] = 2001 AND [DOY] = 131"), 0);
  EXPECT_GT(f.Number("SELECT [GWAD] FROM [Results_Seasonal] ORDER BY [cDay] LIMIT 1"), 500);
}

// Without fertilizer the maize is harvested green on day 200: its grain and
// the removed share leave the field, its roots and the rest of the shoot go
// back to the soil, and the soybean's first day starts from an empty plant account, so
// the soil N and P balances stay closed through both crops.
TEST(RunRotation, GreenHarvestKeepsTheNutrientBalancesClosed) {
  RunFiles f("greenharvest");
  f.AddWeather(2001, 2003);
  f.AddExperiment(2001, 1, 2, 1);
  f.AddRotation();
  f.Exec(f.Xdb, "DELETE FROM [Mgt_Fertilizer_App]");
  f.Exec(f.Xdb, "UPDATE [Mgt_Harvest_App] SET [DOY] = 200 WHERE [RcID] = 20260101120001");
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  for (const std::string& line : ErrorLines()) {
    EXPECT_EQ(line.find("alance"), std::string::npos) << line;
    EXPECT_EQ(line.find("not zeroed"), std::string::npos) << line;
  }
  // The maize had not matured; its grain left with the harvest all the same.
  ASSERT_GE(f.Count("SELECT COUNT(*) FROM [Results_Seasonal]"), 1);
  EXPECT_EQ(f.Number("SELECT [HrvDOY] FROM [Results_Seasonal] ORDER BY [cDay] LIMIT 1"), 200);
  EXPECT_GT(f.Number("SELECT [N_Out] FROM [Results] WHERE [Year] = 2001 AND [DOY] = 201"),
            f.Number("SELECT [N_Out] FROM [Results] WHERE [Year] = 2001 AND [DOY] = 199"));
}

}  // namespace
}  // namespace kelvo::crop::test
