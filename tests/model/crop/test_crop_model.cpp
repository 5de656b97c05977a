// The simple crop model, the roots and the environmental extremes against
// values worked by hand from their formulas; the run's end date and time text.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Calendar.h"
#include "foundation/RunLog.h"
#include "model/crop/Roots.h"
#include "model/crop/RunExperiment.h"
#include "model/crop/SimpleCropModel.h"

namespace kelvo::crop {
namespace {

TEST(SimpleCrop, ThermalTimeCases) {
  struct Case {
    float tmin, tmax, drought, nitro, phos, heat, expected;
  };
  const Case cases[] = {
      {5, 35, 1, 1, 1, 1, 11},          // Tmin below base: (8 + 30) / 2 - 8
      {10, 20, 1, 1, 1, 1, 7},          // plain mean 15 - 8
      {12, 36, 1, 1, 1, 1, 13},         // max above optimum: (30 + 12) / 2 - 8
      {2, 7, 1, 1, 1, 1, 0},            // Tmax below base
      {10, 20, 0.1f, 1, 1, 1, 3.5},     // drought below 0.2 halves development
      {10, 20, 1, 0.5f, 1, 1, 7},       // N stress above 0.2: development unslowed
      {10, 20, 1, 1, 0.3f, 1, 7},       // P stress above 0.2 likewise
      {10, 20, 1, 0.1f, 1, 1, 3.5},     // N 0.1: 7 x 0.1 / 0.2
      {10, 20, 1, 1, 0.05f, 1, 1.75},   // P 0.05: 7 x 0.25
      {10, 20, 0.15f, 0.1f, 1, 1, 3.5}, // the smallest ratio rules: 0.1 / 0.2
      {10, 20, 1, 0.5f, 1, 0.6f, 4.2},  // heat still counts whole: 7 x 0.6
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ThermalTime(1, c.drought, c.heat, c.nitro, 1, c.phos, 8, c.tmax, c.tmin, 30),
                c.expected, 1e-5)
        << c.tmin << " " << c.tmax << " N " << c.nitro << " P " << c.phos;
  }
}

// Nitrogen stress cuts the day's growth by its whole factor while the
// development of the same day goes on unslowed: a crop at NitroFac 0.5 makes
// half the biomass of the day, on the same thermal time.
TEST(SimpleCrop, NutrientStressCutsGrowthNotDevelopment) {
  const float unstressed = DailyBiomass(1, 1, 1, 2, 1, 1, 8, 3, 75, 20);
  EXPECT_NEAR(DailyBiomass(1, 1, 1, 2, 0.5f, 1, 8, 3, 75, 20), unstressed * 0.5f, 1e-5);
  EXPECT_NEAR(DailyBiomass(1, 1, 1, 2, 1, 0.3f, 8, 3, 75, 20), unstressed * 0.3f, 1e-5);
  EXPECT_FLOAT_EQ(ThermalTime(1, 1, 1, 0.5f, 1, 0.3f, 8, 20, 10, 30),
                  ThermalTime(1, 1, 1, 1, 1, 1, 8, 20, 10, 30));
}

TEST(SimpleCrop, BiomassSplitAndLight) {
  const float k = 1.5f - 0.768f * std::pow(0.75f * 0.75f * 8.0f, 0.1f);
  const float growth = DailyBiomass(1, 1, 1, 2, 1, 1, 8, 3, 75, 20);
  EXPECT_NEAR(growth, 3 * 0.5f * 20 * (1 - std::exp(-k * 2)), 1e-4);
  EXPECT_NEAR(DailyBiomass(1, 0.1f, 1, 2, 1, 1, 8, 3, 75, 20), growth * 0.1f, 1e-4);
  float share = 0, rootToday = 0, root = 0, shoot = 0;
  PartitionGrowth(10, share, rootToday, root, shoot, 0);
  EXPECT_FLOAT_EQ(share, 0.8f);
  EXPECT_FLOAT_EQ(root, 7.2f);
  EXPECT_FLOAT_EQ(shoot, 2.0f);
  PartitionGrowth(10, share, rootToday, root, shoot, 1);
  EXPECT_NEAR(share, 0.4f, 1e-6);
}

TEST(SimpleCrop, SenescenceDeclinesLaiAndRue) {
  // At x = 1 with Sn 0.7 and exponent 1: LAImax x 0.001 / 0.3.
  EXPECT_NEAR(LaiCurve(5, 5, 0, 0, 1, 0.7f, 1), 5 * 0.001f / 0.3f, 1e-5);
  EXPECT_FLOAT_EQ(RueDecline(3, 3, 0.69f, 0.7f, 1), 3.0f);
  EXPECT_FLOAT_EQ(RueDecline(3, 3, 0.7f, 0.7f, 1), 3.0f);  // d just above 1 at the start
  EXPECT_NEAR(RueDecline(3, 3, 0.85f, 0.7f, 1), 3 * 0.151f / 0.3f, 1e-4);
}

// A simple crop of the test's parameters grown at 15 C d a day to maturity
// under even N and P factors; the days it took.
int GrowToMaturity(data::SimpleCrop& c, float NitroFac, float PhosFac) {
  data::ResetSimpleCrop(c);
  c.TbaseDev = 8;
  c.ToptDev = 34;
  c.TTtoGerm = 30;
  c.TTtoMatr = 1600;
  c.EmgInter = 40;
  c.EmgSlope = 5;
  c.SDepth = 5;
  c.LAImax = 5;
  c.RUEmax = 3.5f;
  c.relTT_Sn = 0.7f;
  c.SnParLAI = 1;
  c.SnParRUE = 1;
  c.LaiCoefA = 3;
  c.LaiCoefB = 10;
  c.PPop = 8;
  c.RowSpc = 75;
  c.Growing = true;
  int slow = 0, days = 0;
  SetDateFromYearDoy(2001, 120, CurrentDate);
  while (!c.Mature && !c.Stopped && days < 400) {
    c.NitroFac = NitroFac;
    c.PhosFac = PhosFac;
    SimpleCropDay(c, slow, 20, 30, 16);
    SimpleCropEndOfDay(c, 0);
    ++days;
  }
  return days;
}

// An evenly N- or P-stressed crop above a factor of 0.2 ripens on the day of
// an unstressed one with its biomass cut by the factor: yields rise with the
// nutrient supply. Only a factor below 0.2 also stretches the season.
TEST(SimpleCrop, NutrientStressShrinksTheSeasonsGrowthNotItsLength) {
  data::SimpleCrop full, halfN, lowP, starved;
  const int days = GrowToMaturity(full, 1, 1);
  EXPECT_EQ(GrowToMaturity(halfN, 0.5f, 1), days);
  EXPECT_EQ(GrowToMaturity(lowP, 1, 0.25f), days);
  EXPECT_NEAR(halfN.ShootWt, full.ShootWt * 0.5f, full.ShootWt * 1e-4);
  EXPECT_NEAR(lowP.ShootWt, full.ShootWt * 0.25f, full.ShootWt * 1e-4);
  // N 0.1: development at half speed (0.1 / 0.2) after emergence too.
  const int starvedDays = GrowToMaturity(starved, 0.1f, 1);
  EXPECT_TRUE(starved.Mature);
  EXPECT_NEAR(starvedDays, 2 * days, 2);
  EXPECT_LT(starved.ShootWt, halfN.ShootWt);
}

TEST(SimpleCrop, GrowsFromSowingToMaturity) {
  data::SimpleCrop c;
  data::ResetSimpleCrop(c);
  c.TbaseDev = 8;
  c.ToptDev = 34;
  c.TTtoGerm = 30;
  c.TTtoMatr = 1600;
  c.EmgInter = 40;
  c.EmgSlope = 5;
  c.SDepth = 5;
  c.LAImax = 5;
  c.RUEmax = 3.5f;
  c.relTT_Sn = 0.7f;
  c.SnParLAI = 1;
  c.SnParRUE = 1;
  c.LaiCoefA = 3;
  c.LaiCoefB = 10;
  c.PPop = 8;
  c.RowSpc = 75;
  c.Growing = true;
  int slow = 0;
  SetDateFromYearDoy(2001, 120, CurrentDate);
  int days = 0;
  while (!c.Mature && !c.Stopped && days < 300) {
    SimpleCropDay(c, slow, 20, 30, 16);  // 15 C d a day
    SimpleCropEndOfDay(c, 0);
    ++days;
  }
  EXPECT_TRUE(c.Mature);
  EXPECT_FALSE(c.Stopped);
  EXPECT_NEAR(days, 1600 / 15.0, 2);
  EXPECT_GT(c.ShootWt, 500);
  EXPECT_GT(c.RootWt, 0);
}

TEST(Extremes, FrostAndSlowedDevelopment) {
  SetDateFromYearDoy(2001, 200, CurrentDate);
  int slow = 0, stage = 0;
  bool stop = false;
  EnvironmentalExtremes("S", slow, 5, stop, -1.0f, 0.8f, 0.7f, stage);
  EXPECT_TRUE(stop);
  stop = false;
  EnvironmentalExtremes("S", slow, 5, stop, -5, 0.5f, 0.7f, stage);
  EXPECT_FALSE(stop);
  stage = 3;
  EnvironmentalExtremes("C", slow, 5, stop, -10, 0, 0, stage);
  EXPECT_FALSE(stop);
  stage = 4;
  EnvironmentalExtremes("C", slow, 5, stop, -1, 0, 0, stage);
  EXPECT_TRUE(stop);
  stop = false;
  slow = 0;
  for (int d = 0; d < 19; ++d) EnvironmentalExtremes("S", slow, 0.05f, stop, 10, 0, 0.7f, stage);
  EXPECT_FALSE(stop);
  EnvironmentalExtremes("S", slow, 0.2f, stop, 10, 0, 0.7f, stage);
  EXPECT_EQ(slow, 0);
  for (int d = 0; d < 20; ++d) EnvironmentalExtremes("S", slow, 0.1f, stop, 10, 0, 0.7f, stage);
  EXPECT_TRUE(stop);
}

soil::SoilProfile FourLayers() {
  soil::SoilProfile p;
  p.NL = 4;
  const float bottoms[] = {0, 10, 30, 60, 100};
  for (int i = 1; i <= 4; ++i) {
    p.LayerTop[i] = bottoms[i - 1];
    p.LayerBottom[i] = bottoms[i];
    p.Thick[i] = bottoms[i] - bottoms[i - 1];
    p.LL[i] = 0.1f;
    p.SW[i] = 0.25f;
    p.BD[i] = 1.4f;
    p.SHF[i] = 1;
    p.ST[i] = 15;
  }
  return p;
}

TEST(Roots, FrontAdvancesAndMassFollowsTheWeights) {
  soil::SoilProfile p = FourLayers();
  data::SimpleCrop c;
  data::ResetSimpleCrop(c);
  c.RootDep = 5;
  c.RootFrontLayer = 1;
  // Factors all 1: dz = 20 x 0.1 = 2 cm a day.
  RootGrowth(p, 10, 100, 20, c.RootDep, c.RootFrontLayer, c.RWADL, c.RootDist, c.RootReach, true);
  EXPECT_FLOAT_EQ(c.RootDep, 7);
  EXPECT_EQ(c.RootFrontLayer, 1);
  EXPECT_FLOAT_EQ(c.RWADL[1], 10);
  EXPECT_FLOAT_EQ(c.RootDist[1], 1);
  c.RootDep = 29;
  RootGrowth(p, 10, 100, 20, c.RootDep, c.RootFrontLayer, c.RWADL, c.RootDist, c.RootReach, true);
  EXPECT_FLOAT_EQ(c.RootDep, 31);
  EXPECT_EQ(c.RootFrontLayer, 3);
  EXPECT_FLOAT_EQ(c.RootReach[2], 1);
  EXPECT_NEAR(c.RootReach[3], 1.0f / 30, 1e-6);
  // Weights 1 x 1, 1 x 1, 1/30 x 1: layer 3 gets 10 / (2 + 1/30) / 30.
  EXPECT_NEAR(c.RWADL[3], 10 * (1.0f / 30) / (2 + 1.0f / 30), 1e-5);
  // A dry front layer (SW at LL), though the soil below it is moist: the
  // front does not advance and the layer gets no new root mass; the day's
  // growth goes to the layers above it, half each.
  p.SW[3] = 0.1f;
  const float before[] = {c.RWADL[1], c.RWADL[2], c.RWADL[3]};
  RootGrowth(p, 10, 100, 20, c.RootDep, c.RootFrontLayer, c.RWADL, c.RootDist, c.RootReach, true);
  EXPECT_FLOAT_EQ(c.RootDep, 31);
  EXPECT_EQ(c.RootFrontLayer, 3);
  EXPECT_FLOAT_EQ(c.RWADL[3], before[2]);
  EXPECT_FLOAT_EQ(c.RWADL[1], before[0] + 5);
  EXPECT_FLOAT_EQ(c.RWADL[2], before[1] + 5);
  // A waterlogged front layer (aeration factor below 0) holds the front and
  // never pulls it back above the roots grown.
  p.SW[3] = 0.55f;
  RootGrowth(p, 10, 100, 20, c.RootDep, c.RootFrontLayer, c.RWADL, c.RootDist, c.RootReach, true);
  EXPECT_FLOAT_EQ(c.RootDep, 31);
  p.SW[3] = 0.1f;
  // Uptake: layer 1 extractable 0.15 x 10 = 1.5 cm, first curve at 1.
  soil::LayerSingles cap{};
  RootWaterUptake(p, c.RootFrontLayer, c.RootReach, c.UptakeCurveFlag, cap);
  EXPECT_NEAR(cap[1], 0.15f * 0.1f, 1e-6);
  EXPECT_FALSE(c.UptakeCurveFlag[1]);
  EXPECT_FLOAT_EQ(cap[3], 0);
}

// A layer wetter than its pore volume (1 - BD / 2.65 = 0.47 at BD 1.4) gets
// no roots instead of a negative share: every layer's root mass stays at or
// above 0 and the distribution adds up to 1, so that the roots placed in the
// soil at harvest are the crop's roots.
TEST(Roots, WaterloggedLayerGetsNoNegativeRootMass) {
  soil::SoilProfile p = FourLayers();
  p.SW[2] = 0.55f;  // aeration factor 5 x (1 - 0.55 / 0.4717) < 0
  data::SimpleCrop c;
  data::ResetSimpleCrop(c);
  c.RootDep = 40;
  c.RootFrontLayer = 3;
  RootGrowth(p, 10, 100, 0, c.RootDep, c.RootFrontLayer, c.RWADL, c.RootDist, c.RootReach, false);
  EXPECT_FLOAT_EQ(c.RWADL[2], 0);
  float sum = 0;
  for (int i = 1; i <= 4; ++i) {
    EXPECT_GE(c.RWADL[i], 0) << i;
    sum += c.RootDist[i];
  }
  EXPECT_NEAR(sum, 1, 1e-6);
  // Weights 1 (layer 1) and 1/3 (a third of layer 3 reached): 7.5 and 2.5.
  EXPECT_NEAR(c.RWADL[1], 7.5f, 1e-5);
  EXPECT_NEAR(c.RWADL[3], 2.5f, 1e-5);
}

TEST(RunTime, TextOfTheRunTime) {
  EXPECT_EQ(RunTimeText(59), " 59 seconds");
  EXPECT_EQ(RunTimeText(3600), "1 hour, 0 seconds");
  EXPECT_EQ(RunTimeText(3661), "1 hour, 1 minute, 1 second");
  EXPECT_EQ(RunTimeText(0), " 0 seconds");
  EXPECT_EQ(RunTimeText(7322), "2 hours, 2 minutes, 2 seconds");
}

TEST(RunTime, RunsLastExactlyTheirYears) {
  const struct {
    int SYear, SDOY, NYRS, EndYear, EndDOY;
  } cases[] = {
      {2001, 1, 1, 2002, 1},
      {2000, 100, 2, 2002, 100},
      {2000, 366, 1, 2001, 365},  // 31 Dec 2000 to 31 Dec 2001
      {2000, 366, 4, 2004, 366},
      {2001, 366, 1, 2003, 1},    // day 366 of 2001 is 1 Jan 2002
      {2003, 366, 1, 2005, 1},
      {2001, 0, 1, 2001, 365},    // day 0 is 31 Dec 2000
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.SYear) + "/" + std::to_string(c.SDOY));
    int y = 0, d = 0;
    RunEndDate(c.SYear, c.SDOY, c.NYRS, y, d);
    EXPECT_EQ(y, c.EndYear);
    EXPECT_EQ(d, c.EndDOY);
  }
}

}  // namespace
}  // namespace kelvo::crop
