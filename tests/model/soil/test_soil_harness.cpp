// Two-year runs of the loam soil through synthetic weather without a crop:
// daily and hourly rain, snow, irrigation, a tillage each spring and a tile
// drain. The water budget must close every day and over the whole run, and
// every state value must stay finite (floating-point traps are on).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/Calendar.h"
#include "foundation/Globals.h"
#include "harness/soil/SoilHarness.h"

namespace kelvo::soil {
namespace {

using test::ClearRunLog;
using test::DayWeather;
using test::LoamProfile;
using test::RunLogLines;
using test::SoilHarness;
using test::SyntheticWeather;

struct RunTotals {
  double irrigation = 0;  // [cm]
  float minST = 100, maxST = -100;
  int snowDays = 0;
};

// Runs two years from 1 January 1998: hourly rain every fourth day, 3 cm of
// irrigation on dry summer days, a tillage to 20 cm on 15 April.
RunTotals RunTwoYears(SoilHarness& h) {
  RunTotals t;
  for (int day = 0; day < 730; ++day) {
    const bool hourly = CurrentDate.DOY % 4 == 0;
    DayWeather w = SyntheticWeather(CurrentDate, h.GetStation(), hourly);
    if (CurrentDate.DOY > 160 && CurrentDate.DOY < 240 && CurrentDate.DOY % 10 == 0 &&
        w.Rain == 0) {
      w.Irrigation = 3;
      t.irrigation += 3;
    }
    if (CurrentDate.Month == 4 && CurrentDate.Day == 15) h.Till(20, 0.6f, 0.3f, 1.5f, 2.0f);
    h.StepDay(w);
    const SoilProfile& p = h.Profile();
    if (p.Snow > 0) ++t.snowDays;
    for (int i = 1; i <= p.NL + 1; ++i) {
      t.minST = std::min(t.minST, p.ST[i]);
      t.maxST = std::max(t.maxST, p.ST[i]);
    }
    for (int i = 1; i <= p.NL; ++i) {
      EXPECT_GE(p.SW[i], p.AirDry[i] - 1e-6f) << CurrentDate.DateText << " layer " << i;
      EXPECT_LE(p.SW[i], p.SAT[i] + 1e-6f) << CurrentDate.DateText << " layer " << i;
    }
    if (::testing::Test::HasFailure()) break;
  }
  return t;
}

// A station with cold winters (snow) and summer storms (all water above the
// surface storage runs off).
test::Station Continental() {
  test::Station s;
  s.Amp = 15;
  s.Tav = 10;
  for (int month = 6; month <= 8; ++month) s.StormIntensity[month] = 0.3f;
  return s;
}

class SoilHarnessRun : public ::testing::Test {
 protected:
  void SetUp() override { ClearRunLog(); }
  void TearDown() override { ClearRunLog(); }
  test::FloatingPointTraps traps;
};

TEST_F(SoilHarnessRun, TwoYearsCloseTheWaterBudgetEveryDay) {
  SoilHarness h(LoamProfile(), 1998, 1, Continental());
  const double start = h.StoredWater();
  const RunTotals t = RunTwoYears(h);
  const SoilProfile& p = h.Profile();

  EXPECT_TRUE(RunLogLines().empty()) << RunLogLines().front();
  EXPECT_FALSE(FatalErrorOccurred);

  // The run totals account for every change of the stored water.
  const double in = p.CumRain + p.CumIrrig / 10.0;
  const double out = p.CumET + p.CumRunoff + p.CumDrain + p.CumDrainOutflow;
  EXPECT_NEAR(h.StoredWater() - start, in - out, 0.01);
  EXPECT_NEAR(p.CumIrrig, 10 * t.irrigation, 0.01);
  EXPECT_GT(p.IrrigCount, 5);

  // A plausible year of water and temperature.
  EXPECT_GT(p.CumRain, 150.0f);
  EXPECT_GT(p.CumSoilEvap, 20.0f);
  EXPECT_GT(p.CumDrain, 0.0f);
  EXPECT_GT(p.CumRunoff, 0.0f);
  EXPECT_FLOAT_EQ(p.CumEP, 0.0f);  // no crop
  EXPECT_GT(t.snowDays, 5);
  EXPECT_GT(t.minST, -20.0f);
  EXPECT_LT(t.maxST, 45.0f);
  EXPECT_EQ(CurrentDate.Year, 2000);
}

TEST_F(SoilHarnessRun, TileDrainRunCloses) {
  SoilProfile loam = LoamProfile();
  loam.DrainLayer = 6;   // 40..57 cm
  loam.SWCN[7] = 0.05f;  // a tight layer below the drain backs water up
  SoilHarness h(std::move(loam), 1998, 1, Continental());
  h.DrainSpacing = 5;
  const double start = h.StoredWater();
  RunTwoYears(h);
  const SoilProfile& p = h.Profile();
  EXPECT_TRUE(RunLogLines().empty()) << RunLogLines().front();
  EXPECT_GT(p.CumDrainOutflow, 1.0f);
  const double in = p.CumRain + p.CumIrrig / 10.0;
  const double out = p.CumET + p.CumRunoff + p.CumDrain + p.CumDrainOutflow;
  EXPECT_NEAR(h.StoredWater() - start, in - out, 0.01);
}

TEST_F(SoilHarnessRun, ShallowSoilsOfOneAndTwoLayersRun) {
  for (const std::vector<float>& bottoms : {std::vector<float>{1.5f}, std::vector<float>{2, 7}}) {
    ClearRunLog();
    SoilHarness h(test::LayeredProfile(bottoms), 1998, 1, Continental());
    const double start = h.StoredWater();
    RunTwoYears(h);
    const SoilProfile& p = h.Profile();
    EXPECT_TRUE(RunLogLines().empty()) << RunLogLines().front();
    const double in = p.CumRain + p.CumIrrig / 10.0;
    const double out = p.CumET + p.CumRunoff + p.CumDrain + p.CumDrainOutflow;
    EXPECT_NEAR(h.StoredWater() - start, in - out, 0.01) << bottoms.size() << " layers";
  }
}

TEST_F(SoilHarnessRun, BadInputsNeitherBreakTheBudgetNorMakeNaN) {
  // No surface storage, a top layer that takes no water by Green-Ampt, a
  // drain without spacing and hourly days whose pattern is missing.
  SoilProfile loam = LoamProfile();
  loam.KInfil[1] = 0;
  loam.DrainLayer = 6;
  loam.SWCN[7] = 0.05f;
  SoilHarness h(std::move(loam), 1998, 1, Continental());
  h.Profile().PondMax = 0;
  h.Profile().PondMaxSettled = 0;
  const double start = h.StoredWater();
  int replaced = 0;
  for (int day = 0; day < 730; ++day) {
    DayWeather w = SyntheticWeather(CurrentDate, h.GetStation(), CurrentDate.DOY % 3 == 0);
    if (w.HourlyRain && w.Rain > 0 && CurrentDate.DOY % 2 == 0) {
      w.RainByHour.Fill(0);
      ++replaced;
    }
    h.StepDay(w);
  }
  const SoilProfile& p = h.Profile();
  int balanceWarnings = 0, spreads = 0;
  for (const std::string& line : RunLogLines()) {
    if (line.rfind("Water Balance Error", 0) == 0) ++balanceWarnings;
    if (line.rfind("Hourly rain sums to 0", 0) == 0) ++spreads;
  }
  EXPECT_EQ(balanceWarnings, 0);
  // Frozen days keep their rain in the snow and spread nothing.
  EXPECT_LE(spreads, replaced);
  EXPECT_GT(spreads, 10);
  EXPECT_FALSE(FatalErrorOccurred);
  const double in = p.CumRain + p.CumIrrig / 10.0;
  const double out = p.CumET + p.CumRunoff + p.CumDrain + p.CumDrainOutflow;
  EXPECT_NEAR(h.StoredWater() - start, in - out, 0.01);
  EXPECT_FLOAT_EQ(p.CumDrainOutflow, 0.0f);
}

TEST_F(SoilHarnessRun, WaterBalanceOffKeepsTheWaterState) {
  SoilHarness h(LoamProfile(), 1998, 1);
  h.WaterOn = false;
  const SoilProfile before = h.Profile();
  for (int day = 0; day < 60; ++day)
    h.StepDay(SyntheticWeather(CurrentDate, h.GetStation(), false));
  const SoilProfile& p = h.Profile();
  for (int i = 1; i <= p.NL; ++i) {
    EXPECT_FLOAT_EQ(p.SW[i], before.SW[i]) << i;
    EXPECT_FLOAT_EQ(p.SAT[i], before.SAT[i]) << i;
  }
  EXPECT_FLOAT_EQ(p.CumRain, 0.0f);
  EXPECT_NE(p.ST[2], 0.0f);  // soil temperature runs every day
}

}  // namespace
}  // namespace kelvo::soil
