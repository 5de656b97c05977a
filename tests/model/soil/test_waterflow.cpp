// Drainage with back-up and tile drain, upward flow with evaporation and root
// uptake, the water-stress factor, the end-of-day copy and the water mass
// balance, against values worked by hand from the formulas.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Calendar.h"
#include "harness/soil/SoilHarness.h"
#include "model/soil/WaterBal.h"

namespace kelvo::soil {
namespace {

using test::ClearRunLog;
using test::LayeredProfile;
using test::RunLogLines;

class WaterFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearRunLog();
    SetDateFromYearDoy(1998, 64, CurrentDate);  // 05-MAR-1998
  }
  void TearDown() override { ClearRunLog(); }
  test::FloatingPointTraps traps;
};

// One 10 cm layer: SW 0.28, DUL 0.25, SAT 0.40, SWCN 5, DrainCoef 0.5.
SoilProfile OneLayer() {
  SoilProfile p = LayeredProfile({10});
  p.SWToday[1] = 0.28f;
  return p;
}

TEST_F(WaterFlow, DrainageMatchesTheWorkedExamples) {
  struct Case {
    float swcn, inflow, flowd, drainedSW;
  } cases[] = {
      // factor 1 - ln 2 / ln 6 = 0.6131, d = 0.03985
      {5, 1, 0.3985f, 0.3401f},
      // above saturation (0.28 + 0.2 = 0.48): factor 1 - ln 3 / ln 6 =
      // 0.3869, d = 0.02901, flowd (0.48 - 0.40 + 0.02901) x 10
      {5, 2, 1.0901f, 0.3710f},
      // inflow at the conductivity: factor 0, nothing above SAT to drain
      {1, 1, 0.0f, 0.38f},
  };
  for (const Case& c : cases) {
    SoilProfile p = OneLayer();
    p.SWCN[1] = c.swcn;
    p.Infiltration = c.inflow;
    LayerSingles change;
    downflow(p, 0.0f, change);
    EXPECT_NEAR(p.flowd[1], c.flowd, 0.00005) << "inflow " << c.inflow;
    EXPECT_NEAR(p.SWToday[1] + change[1], c.drainedSW, 0.00005) << "inflow " << c.inflow;
    EXPECT_FLOAT_EQ(p.SWToday[1], 0.28f);  // downflow leaves SWToday alone
    EXPECT_FLOAT_EQ(p.DrainOutflow, 0.0f);
  }
  EXPECT_TRUE(RunLogLines().empty());
}

TEST_F(WaterFlow, LayerAtOrBelowDulPassesNothingDown) {
  SoilProfile p = LayeredProfile({10, 20});
  p.SWToday[1] = 0.15f;
  p.Infiltration = 0.5f;  // 0.15 + 0.05 stays below DUL
  LayerSingles change;
  downflow(p, 0.0f, change);
  EXPECT_FLOAT_EQ(p.flowd[1], 0.0f);
  EXPECT_FLOAT_EQ(p.flowd[2], 0.0f);
  EXPECT_NEAR(change[1], 0.05f, 1e-7);
}

// Two saturated 10 cm layers, a free top (SWCN 50) over a tight second
// layer: 3 cm of infiltration back up through the profile to the surface.
SoilProfile BackedUpProfile(float swcn2) {
  SoilProfile p = LayeredProfile({10, 20});
  for (int i = 1; i <= 2; ++i) p.SWToday[i] = 0.40f;
  p.SWCN[1] = 50;
  p.SWCN[2] = swcn2;
  p.PondMax = 1;
  p.Infiltration = 3;
  return p;
}

TEST_F(WaterFlow, BackUpFillsTheLayersAboveThenPondsAndRunsOff) {
  SoilProfile p = BackedUpProfile(0.1f);
  LayerSingles change;
  downflow(p, 0.0f, change);
  // Layer 1 drains 3.4856 cm, layer 2 can pass only 0.1: 0.4856 cm fill
  // layer 1 back to saturation, 2.9 cm return to the surface.
  EXPECT_NEAR(p.flowd[2], 0.1f, 1e-6);
  EXPECT_NEAR(p.flowd[1], 0.1f, 0.0001);
  EXPECT_NEAR(p.Infiltration, 0.1f, 0.0001);
  EXPECT_NEAR(p.flowd[0], 0.1f, 0.0001);
  EXPECT_FLOAT_EQ(p.Pond, 1.0f);
  EXPECT_NEAR(p.RunoffToday, 1.9f, 0.0001);
  EXPECT_NEAR(change[1], 0.0f, 1e-6);
  EXPECT_NEAR(change[2], 0.0f, 1e-6);
}

TEST_F(WaterFlow, TileDrainTakesWaterFromTheBackUp) {
  SoilProfile p = BackedUpProfile(1.0f);
  p.DrainLayer = 2;
  LayerSingles change;
  // The saturated zone is the whole 20 cm: drain flow 1 x 20 / (0.5 x 100).
  downflow(p, 0.5f, change);
  EXPECT_NEAR(p.DrainOutflow, 0.4f, 1e-5);
  EXPECT_NEAR(p.CumDrainOutflow, 0.4f, 1e-5);
  EXPECT_NEAR(p.flowd[2], 1.0f, 1e-5);
  EXPECT_NEAR(p.flowd[1], 1.4f, 0.0001);
  EXPECT_NEAR(p.Infiltration, 1.4f, 0.0001);
  EXPECT_NEAR(p.RunoffToday, 0.6f, 0.0001);
  EXPECT_TRUE(RunLogLines().empty());
}

TEST_F(WaterFlow, DrainFlowBelowTheThresholdLeavesTheDrainOff) {
  SoilProfile p = BackedUpProfile(0.1f);
  p.DrainLayer = 2;
  LayerSingles change;
  // 0.1 x 20 / (10 x 100) = 0.002 cm/day: no drain flow, the same back-up.
  downflow(p, 10.0f, change);
  EXPECT_FLOAT_EQ(p.DrainOutflow, 0.0f);
  EXPECT_NEAR(p.RunoffToday, 1.9f, 0.0001);
  EXPECT_TRUE(RunLogLines().empty());
}

TEST_F(WaterFlow, DrainWithoutSpacingGivesNoFlowAndAWarning) {
  SoilProfile p = BackedUpProfile(1.0f);
  p.DrainLayer = 2;
  LayerSingles change;
  downflow(p, 0.0f, change);
  EXPECT_FLOAT_EQ(p.DrainOutflow, 0.0f);
  EXPECT_NEAR(p.flowd[2], 1.0f, 1e-6);
  const auto lines = RunLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Drain spacing is 0 or less on 05-MAR-1998: no drain flow [downflow]");
}

TEST_F(WaterFlow, ZeroConductivityLayerDrainsNothingWithoutNaN) {
  SoilProfile p = LayeredProfile({10, 20});
  p.SWCN[2] = 0;
  p.SWToday[2] = 0.30f;
  LayerSingles change;
  downflow(p, 0.0f, change);  // no inflow: the factor would be ln 1 / ln 1
  EXPECT_FLOAT_EQ(p.flowd[2], 0.0f);
  EXPECT_FLOAT_EQ(change[2], 0.0f);
}

TEST_F(WaterFlow, UptakeIsLimitedToTranspirationLeftAfterSoilEvaporation) {
  SoilProfile p = LayeredProfile({10, 20});
  p.Pond = 0.1f;  // meets the whole 0.1 cm of soil evaporation
  p.PotTransp = 0.3f;
  LayerSingles change, rate;
  rate[1] = 0.025f;  // 0.25 cm from each layer, 0.5 cm in all
  rate[2] = 0.025f;
  float eso = 0.1f;
  upflow(p, eso, 0.5f, change, rate);
  EXPECT_FLOAT_EQ(p.SoilEvap, 0.1f);
  EXPECT_FLOAT_EQ(p.Pond, 0.0f);
  EXPECT_NEAR(p.PotTransp, 0.2f, 1e-7);
  EXPECT_NEAR(p.ep, 0.2f, 1e-7);
  EXPECT_NEAR(p.RootUptake[1], 0.1f, 1e-7);  // 40 % of the potential
  EXPECT_NEAR(p.RootUptake[2], 0.1f, 1e-7);
  // eso was met by the pond: diffusion only moves water into layer 1.
  EXPECT_FLOAT_EQ(p.FlowUp[0], 0.0f);
  const double water = p.SWToday[1] * 10.0 + p.SWToday[2] * 10.0;
  EXPECT_NEAR(water, 5.0 - 0.2, 1e-5);
  EXPECT_TRUE(RunLogLines().empty());
}

TEST_F(WaterFlow, SoilEvaporationIsTheDiffusionLimitedToDemand) {
  SoilProfile p = LayeredProfile({10, 20});
  LayerSingles change, rate;
  // Diffusion: (0.25 - 0.03) x 0.05 x 10 = 0.11 cm from each layer.
  float eso = 0.1f;
  upflow(p, eso, 0.0f, change, rate);
  EXPECT_NEAR(p.SoilEvap, 0.1f, 1e-7);
  EXPECT_NEAR(p.FlowUp[0], 0.1f, 1e-6);
  EXPECT_FLOAT_EQ(p.ep, 0.0f);
  eso = 1.0f;
  p = LayeredProfile({10, 20});
  upflow(p, eso, 0.0f, change, rate);
  EXPECT_NEAR(p.SoilEvap, 0.22f, 1e-6);
}

TEST_F(WaterFlow, WaterAboveSaturationCascadesDownAndOutOfTheBottom) {
  SoilProfile p = LayeredProfile({10, 20});
  LayerSingles change, rate;
  change[1] = 0.30f;  // layer 1 to 0.55: 1.5 cm over saturation
  change[2] = 0.10f;  // layer 2 to 0.35, room for 0.5 cm
  float eso = 0;
  upflow(p, eso, 0.0f, change, rate);
  EXPECT_FLOAT_EQ(p.SWToday[1], 0.40f);
  EXPECT_FLOAT_EQ(p.SWToday[2], 0.40f);
  EXPECT_NEAR(p.flowd[2], 1.0f, 1e-5);
}

TEST(WaterStress, FactorIsTranspirationOverDemandWithACrop) {
  struct Case {
    int cropDays;
    float ep, potTransp, factor;
  } cases[] = {{-1, 0.0f, 0.3f, 1}, {0, 0.0f, 0.3f, 1}, {5, 0.1f, 0.4f, 0.25f},
               {5, 0.0f, 0.3f, 0},  {5, 0.5f, 0.4f, 1}, {5, 0.0f, 0.0f, 1}};
  for (const Case& c : cases) {
    float factor = -1;
    WaterStress(c.cropDays, c.ep, c.potTransp, factor);
    EXPECT_FLOAT_EQ(factor, c.factor) << c.cropDays << " " << c.ep << " " << c.potTransp;
  }
}

TEST(CopyLayerArrays, CopiesAllTwentyLayersButTheSurface) {
  SoilProfile p = LayeredProfile({2, 7, 15, 26, 40});
  for (int i = 0; i <= 20; ++i) {
    p.SWToday[i] = 0.01f * i;
    p.SATToday[i] = 0.5f;
  }
  p.SW[0] = 0.9f;
  CopyLayerArrays(p.SATToday, p.SWToday, p.SAT, p.SW);
  EXPECT_FLOAT_EQ(p.SW[0], 0.9f);
  EXPECT_FLOAT_EQ(p.SW[6], 0.06f);
  EXPECT_FLOAT_EQ(p.SW[20], 0.20f);
  EXPECT_FLOAT_EQ(p.SAT[20], 0.5f);
}

TEST_F(WaterFlow, MassBalanceWarnsOnlyAboveTheTolerance) {
  SoilProfile p = LayeredProfile({10, 20});
  const float sw = 5.0f;  // 0.25 x 20 cm
  W_MassBalance(p, 0, 0, 0, 0, sw + 0.00005f);
  EXPECT_TRUE(RunLogLines().empty());
  W_MassBalance(p, 0, 0, 0, 0, sw + 0.002f);
  const auto lines = RunLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Water Balance Error on 05-MAR-1998 : .002 cm [W_MassBalance]");
}

}  // namespace
}  // namespace kelvo::soil
