// Daily water balance: potential evaporation, snow, Green-Ampt infiltration,
// the daily and hourly runoff branches, irrigation and the pond checks, each
// against values worked by hand from the formulas, with the day's water
// budget closing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/Calendar.h"
#include "foundation/Globals.h"
#include "harness/soil/SoilHarness.h"
#include "model/soil/WaterBal.h"

namespace kelvo::soil {
namespace {

using test::ClearRunLog;
using test::LayeredProfile;
using test::RunLogLines;

class Watbal : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearRunLog();
    SetDateFromYearDoy(1998, 64, CurrentDate);  // 05-MAR-1998
    storm.Fill(-0.1f);
    for (PoolArray* a : {&decomp, &settled, &tilled}) {
      a->Resize(-1, 3);
      a->Fill(1.0);
    }
  }
  void TearDown() override { ClearRunLog(); }

  // One watbal day on p without a crop. The soil has not been tilled: its
  // settled and tilled state is its current state.
  void Day(SoilProfile& p, float rain, float tmax = 20, float tmin = 10, bool hourly = false) {
    for (int i = 1; i <= p.NL; ++i) {
      p.BDSettled[i] = p.BDTilled[i] = p.BD[i];
      p.SWCNSettled[i] = p.SWCNTilled[i] = p.SWCN[i];
    }
    p.PondMaxSettled = p.PondMax;
    watbal(storm, p, -1, 0.0f, hours, 0.0f, rain, 15.0f, 0.0f, uptake, hourly ? -1 : 0, tmax, tmin,
           decomp, settled, tilled);
  }

  MonthlySingles storm;
  HourlySingles hours;
  LayerSingles uptake;
  PoolArray decomp, settled, tilled;
  test::FloatingPointTraps traps;
};

TEST(Calceo, MatchesTheWorkedExample) {
  struct Case {
    float lai, eso, transp, et;
  } cases[] = {{0.0f, 0.5595f, 0.0f, 0.5595f}, {3.0f, 0.1331f, 0.4220f, 0.5552f}};
  for (const Case& c : cases) {
    float potET = 0, potTransp = 0, eso = 0;
    calceo(potET, potTransp, eso, c.lai, 0.0f, 0.0f, 0.0f, 0.0f, 20.0f, 30.0f, 20.0f);
    EXPECT_NEAR(eso, c.eso, 0.00005) << "LAI " << c.lai;
    EXPECT_NEAR(potTransp, c.transp, 0.00005) << "LAI " << c.lai;
    EXPECT_NEAR(potET, c.et, 0.00005) << "LAI " << c.lai;
  }
}

TEST(Calceo, PondAndMulchLowerSoilEvaporationByTheUncoveredShare) {
  float potET = 0, potTransp = 0, eso = 0;
  // Bare soil: the whole 0.1 cm pond comes off; half cover: 0.1 x (1 - 0.4035).
  calceo(potET, potTransp, eso, 0.0f, 0.0f, 0.0f, 0.1f, 0.0f, 20.0f, 30.0f, 20.0f);
  EXPECT_NEAR(eso, 0.5595f - 0.1f, 0.00005);
  calceo(potET, potTransp, eso, 0.0f, 0.5f, 0.05f, 0.05f, 0.0f, 20.0f, 30.0f, 20.0f);
  EXPECT_NEAR(eso, 0.5595f - 0.1f * (1 - 0.807f * 0.5f), 0.00005);
  EXPECT_NEAR(potET, 0.5595f, 0.00005);  // the potential is not lowered
  // Enough surface water: eso is left for upflow to take from it.
  calceo(potET, potTransp, eso, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 20.0f, 30.0f, 20.0f);
  EXPECT_NEAR(eso, 0.5595f, 0.00005);
}

TEST(GreenAmptCapacity, MatchesTheWorkedExampleAndItsLimits) {
  struct Case {
    float k, sat, theta, cum, rain, expected;
  } cases[] = {
      {24, 0.45f, 0.25f, 0, 1, 1.1167f},  // k = 10 mm/h, y = -2.2588
      {24, 0.45f, 0.45f, 0, 1, 1.0f},     // saturated: K x step
      {24, 0.45f, 0.46f, 0, 1, 0.0f},     // above saturation
      {0, 0.45f, 0.25f, 0, 1, 0.0f},      // no conductivity
  };
  test::FloatingPointTraps traps;
  for (const Case& c : cases) {
    EXPECT_NEAR(GreenAmptCapacity(c.k, c.sat, c.theta, c.cum, c.rain, 1.0f / 24), c.expected,
                0.00005)
        << "K " << c.k << " theta " << c.theta;
  }
}

TEST(SnowMelt, FreezingDaysStoreRainAndMeltingDaysKeepIt) {
  float snow = 0.5f, rain = 1.0f, melt = -1;
  SnowMelt(1.0f, snow, rain, melt);
  EXPECT_FLOAT_EQ(snow, 1.5f);
  EXPECT_FLOAT_EQ(rain, 0.0f);
  EXPECT_FLOAT_EQ(melt, 0.0f);

  snow = 0.5f, rain = 1.0f;
  SnowMelt(11.0f, snow, rain, melt);
  EXPECT_FLOAT_EQ(melt, 0.5f);  // 0.4 + 1.1 limited by the pack
  EXPECT_FLOAT_EQ(snow, 0.0f);
  EXPECT_FLOAT_EQ(rain, 1.0f);
}

TEST_F(Watbal, FreezingDayPutsAllRainIntoSnow) {
  SoilProfile p = LayeredProfile({2, 7, 15});
  Day(p, 1.5f, 1.0f, -5.0f);
  EXPECT_FLOAT_EQ(p.Snow, 1.5f);
  EXPECT_FLOAT_EQ(p.Infiltration, 0.0f);
  EXPECT_FLOAT_EQ(p.CumRain, 1.5f);
  EXPECT_TRUE(RunLogLines().empty());
}

TEST_F(Watbal, MeltingDayInfiltratesRainAndMelt) {
  SoilProfile p = LayeredProfile({2, 7, 15});
  p.Snow = 0.5f;
  p.SWCN[1] = 120;
  p.PondMax = 2;
  Day(p, 1.0f, 11.0f, 2.0f);
  EXPECT_FLOAT_EQ(p.Snow, 0.0f);
  EXPECT_NEAR(p.Infiltration, 1.5f, 0.0005);  // rain less a tiny runoff, plus the melt
  EXPECT_TRUE(RunLogLines().empty());
}

TEST_F(Watbal, DailyRunoffFollowsStormIntensityAndConductivity) {
  struct Case {
    const char* name;
    float storm, swcn, pondMax, rain, runoff, infiltration, pond;
  } cases[] = {
      // x = -0.1 x 120 - 0.3 = -12.3, raised to -10: almost no runoff.
      {"low intensity", -0.1f, 120, 1, 3, 2 * std::exp(-10.0f), 3 - 2 * std::exp(-10.0f), 0},
      // x = 0.3 > 0: f = 1, all water above PondMax runs off, infiltration
      // is limited to SWCN(1) and the rest stays ponded.
      {"high intensity", 0.2f, 3, 4, 8, 4, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearRunLog();
    SoilProfile p = LayeredProfile({2, 7, 15});
    for (int i = 1; i <= 3; ++i) p.SWCN[i] = c.swcn;
    p.PondMax = c.pondMax;
    storm[3] = c.storm;
    Day(p, c.rain);
    EXPECT_NEAR(p.RunoffToday, c.runoff, 1e-6);
    EXPECT_NEAR(p.Infiltration, c.infiltration, 1e-5);
    // The pond meets the day's soil evaporation first.
    float potET = 0, potTransp = 0, eso = 0;
    calceo(potET, potTransp, eso, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 15.0f, 20.0f, 10.0f);
    EXPECT_NEAR(p.Pond, c.pond > 0 ? c.pond - eso : 0.0f, 1e-5);
    EXPECT_TRUE(RunLogLines().empty()) << RunLogLines().front();
  }
}

TEST_F(Watbal, IrrigationEntersWithoutRunoffAndIsCounted) {
  SoilProfile p = LayeredProfile({2, 7, 15});
  p.IrrigToday = 2;
  Day(p, 0.0f);
  EXPECT_FLOAT_EQ(p.CumIrrig, 20.0f);
  EXPECT_EQ(p.IrrigCount, 1);
  EXPECT_FLOAT_EQ(p.IrrigToday, 0.0f);
  EXPECT_FLOAT_EQ(p.flowd[0], 2.0f);
  EXPECT_FLOAT_EQ(p.RunoffToday, 0.0f);
  EXPECT_TRUE(RunLogLines().empty());
}

TEST_F(Watbal, ResidueInterceptsRainUpToItsCapacity) {
  SoilProfile p = LayeredProfile({2, 7, 15});
  p.ResidueMass = 1000;  // holds 0.385 cm, covers 1 - e^-4
  Day(p, 0.2f);
  EXPECT_NEAR(p.ResidueCover, 1 - std::exp(-4.0f), 1e-6);
  EXPECT_NEAR(p.MulchCapacity, 0.385f, 1e-6);
  EXPECT_FLOAT_EQ(p.Infiltration, 0.0f);
  // The 0.2 cm caught evaporate again first.
  EXPECT_FLOAT_EQ(p.mulchwat, 0.0f);
  EXPECT_GE(p.SoilEvap, 0.2f);
  EXPECT_TRUE(RunLogLines().empty());
}

TEST_F(Watbal, NegativePondIsFatalBelowTheTolerance) {
  // A PondMax below 0 (no sound surface storage) forces the pond negative.
  struct Case {
    float pondMax;
    bool fatal;
    float pond;
  } cases[] = {{-0.000005f, false, 0.0f}, {-0.00002f, true, -0.00002f}};
  for (const Case& c : cases) {
    ClearRunLog();
    SoilProfile p = LayeredProfile({2, 7, 15});
    p.PondMax = c.pondMax;
    p.SWCN[1] = 0.5f;
    Day(p, 2.0f);
    EXPECT_EQ(FatalErrorOccurred, c.fatal) << c.pondMax;
    if (c.fatal) {
      ASSERT_FALSE(RunLogLines().empty());
      EXPECT_EQ(RunLogLines().front(), "* FATAL ERROR: Negative ponding = -2E-05 [watbal]");
    } else {
      EXPECT_NEAR(p.RunoffToday + p.Infiltration, 2.0f, 1e-5);
    }
  }
}

TEST_F(Watbal, HourlyRainIsScaledToTheDaysRainAndInfiltratedHourByHour) {
  SoilProfile p = LayeredProfile({2, 7, 15});
  p.KInfil[1] = 2.4f;
  p.SWCN[1] = 6;
  hours.Fill(0);
  hours[15] = 1;
  hours[16] = 3;  // pattern 1:3 of 4 mm; the day's rain is 2 cm
  Day(p, 2.0f, 20, 10, true);
  EXPECT_FLOAT_EQ(hours[15], 0.5f);
  EXPECT_FLOAT_EQ(hours[16], 1.5f);
  EXPECT_GT(p.RunoffToday, 0.0f);
  EXPECT_GT(p.Infiltration, 0.2f);
  EXPECT_FLOAT_EQ(p.CondB[1], 1.06f * 1.4f);  // thermal terms follow the bulk density
  EXPECT_TRUE(RunLogLines().empty());
}

TEST_F(Watbal, HourlyBranchSurvivesMissingPatternZeroStorageAndZeroConductivity) {
  // Hourly values summing to 0, a surface that stores nothing and a top
  // layer that takes no water: the rain is spread evenly with a warning and
  // runs off; no value becomes NaN (traps are on) and the budget closes.
  SoilProfile p = LayeredProfile({2, 7, 15});
  p.PondMax = 0;
  p.PondMaxSettled = 0;
  p.KInfil[1] = 0;
  p.SWCN[1] = 0;
  hours.Fill(0);
  Day(p, 1.2f, 20, 10, true);
  EXPECT_FLOAT_EQ(hours[1], 0.05f);
  EXPECT_NEAR(p.RunoffToday, 1.2f, 1e-5);
  const auto lines = RunLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "Hourly rain sums to 0 on 05-MAR-1998: rain spread evenly over the day [watbal]");
}

TEST_F(Watbal, NegativeHourlyValuesCountAsNoRain) {
  SoilProfile p = LayeredProfile({2, 7, 15});
  hours.Fill(0);
  hours[10] = -9.9f;  // a missing hour
  hours[11] = 0.5f;
  Day(p, 0.5f, 20, 10, true);
  EXPECT_FLOAT_EQ(hours[10], 0.0f);
  EXPECT_FLOAT_EQ(hours[11], 0.5f);
  const auto lines = RunLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Negative hourly rain taken as 0 on 05-MAR-1998 [watbal]");
}

}  // namespace
}  // namespace kelvo::soil
