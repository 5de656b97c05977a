// Soil temperature: the starting profile, the damping depth, the day and
// night temperatures and the implicit conduction step, against values worked
// by hand from the formulas; and the one-, two- and twenty-layer profiles.
#include <gtest/gtest.h>

#include <cmath>

#include "harness/soil/SoilHarness.h"
#include "model/soil/SoilTemp.h"

namespace kelvo::soil {
namespace {

using test::LayeredProfile;

// Three layers (bottoms 2, 7, 15) with their own bulk density, organic
// carbon, texture and water content.
SoilProfile ThreeLayers() {
  SoilProfile p = LayeredProfile({2, 7, 15});
  const float bd[] = {1.3f, 1.4f, 1.5f}, oc[] = {1.5f, 1.0f, 0.5f}, sand[] = {0.4f, 0.4f, 0.3f},
              clay[] = {0.2f, 0.25f, 0.3f}, sw[] = {0.2f, 0.25f, 0.3f};
  for (int i = 1; i <= 3; ++i) {
    p.BD[i] = bd[i - 1];
    p.OC[i] = oc[i - 1];
    p.Sand[i] = sand[i - 1];
    p.Clay[i] = clay[i - 1];
    p.SW[i] = sw[i - 1];
  }
  return p;
}

TEST(SoilTemp, StartingProfileFollowsTheAnnualWave) {
  test::FloatingPointTraps traps;
  SoilProfile p = ThreeLayers();
  InitSoilTemp(p, 12.0f, 12.0f, 40.0f, 0);
  EXPECT_NEAR(p.DampDepth, 195.0754f, 0.001);
  // Tav + 0.8 + 1.1 Amp sin(-105 x 3.14159 / 182.5), about Tav + 0.8 - 1.069 Amp
  EXPECT_NEAR(p.STPrev[1], -0.031965f, 0.00001);
  EXPECT_NEAR(p.STPrev[4], 1.862006f, 0.00001);  // 5 cm below the profile
  EXPECT_NEAR(p.STPrev[2], 0.536227f, 0.00001);
  EXPECT_NEAR(p.STPrev[3], 1.356947f, 0.00001);
  EXPECT_FLOAT_EQ(p.ST[2], 0.0f);  // ST waits for the first day

  // South of the equator the same start is day 182.
  SoilProfile south = ThreeLayers();
  InitSoilTemp(south, 12.0f, 12.0f, -30.0f, 0);
  EXPECT_NEAR(south.STPrev[1], 12.8 + 13.2 * std::sin(77 * 3.14159 / 182.5), 0.0001);
}

TEST(SoilTemp, DampingDepthFallsWithBulkDensity) {
  struct Case {
    float bd, depth;
  } cases[] = {{1.5f, 191.8f}, {1.325f, 197.7f}};
  for (const Case& c : cases) {
    SoilProfile p = LayeredProfile({2, 7, 15});
    for (int i = 1; i <= 3; ++i) p.BD[i] = c.bd;
    InitSoilTemp(p, 10, 10, 40, 0);
    EXPECT_NEAR(p.DampDepth, c.depth, 0.05) << c.bd;
  }
}

TEST(SoilTemp, DayStepMatchesAHandSolvedProfile) {
  test::FloatingPointTraps traps;
  SoilProfile p = ThreeLayers();
  InitSoilTemp(p, 12.0f, 12.0f, 40.0f, 0);
  float tDay = 0, tNight = 0;
  SoilTemp(p, 100, 13.0f, 40.0f, 5.0f, 15.0f, 18.0f, 12.0f, 12.0f, tDay, tNight);
  EXPECT_NEAR(tDay, 12.8118f, 0.0001);
  EXPECT_NEAR(tNight, 8.6354f, 0.0001);
  EXPECT_NEAR(p.ST[1], 10.89762f, 0.0001);
  EXPECT_NEAR(p.ST[4], 10.36311f, 0.0001);
  EXPECT_NEAR(p.ST[2], 10.38513f, 0.001);
  EXPECT_NEAR(p.ST[3], 9.492863f, 0.001);
  EXPECT_FLOAT_EQ(p.STPrev[2], p.ST[2]);
  EXPECT_FLOAT_EQ(p.Thick[4], 5.0f);
}

TEST(SoilTemp, SurfaceTemperatureWeighsDayAndNightByDayLength) {
  SoilProfile p = ThreeLayers();
  InitSoilTemp(p, 10, 10, 40, 0);
  float tDay = 0, tNight = 0;
  SoilTemp(p, 180, 14.0f, 40.0f, 10.0f, 20.0f, 20.0f, 10, 10, tDay, tNight);
  EXPECT_NEAR(tDay, 18.024f, 0.0005);
  EXPECT_NEAR(tNight, 13.6354f, 0.0001);
  EXPECT_NEAR(p.ST[1], 16.195f, 0.0005);
  SoilTemp(p, 180, 12.0f, 40.0f, 10.0f, 20.0f, 20.0f, 10, 10, tDay, tNight);
  EXPECT_NEAR(p.ST[1], (tDay + tNight) / 2, 1e-5);
}

TEST(SoilTemp, UniformTemperatureStaysUniform) {
  // Surface, deep boundary and start all at 15 C: nothing should move.
  SoilProfile p = ThreeLayers();
  InitSoilTemp(p, 0, 15, 40, 0);
  const float tav = static_cast<float>(15 - 0.008 * 20);  // deep boundary at 20 cm = 15
  for (int i = 1; i <= 4; ++i) p.STPrev[i] = 15;
  float tDay = 0, tNight = 0;
  SoilTemp(p, 100, 12.0f, 40.0f, 15.0f, 15.0f, 10.0f, 0.0f, tav, tDay, tNight);
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(p.ST[i], 15.0f, 1e-4) << i;
}

TEST(SoilTemp, ShallowAndFullProfilesStayFinite) {
  test::FloatingPointTraps traps;
  float tDay = 0, tNight = 0;

  // One layer: nothing to solve, the surface and the deep boundary are set.
  SoilProfile one = LayeredProfile({1.5f});
  InitSoilTemp(one, 10, 10, 40, 0);
  SoilTemp(one, 100, 12.0f, 40.0f, 5.0f, 15.0f, 18.0f, 10, 10, tDay, tNight);
  EXPECT_NEAR(one.ST[1], (tDay + tNight) / 2, 1e-5);
  EXPECT_TRUE(std::isfinite(one.ST[2]));
  EXPECT_FLOAT_EQ(one.Thick[2], 5.0f);

  // Two layers: layer 2 takes both the surface and the deep boundary.
  SoilProfile two = ThreeLayers();
  two.NL = 2;
  InitSoilTemp(two, 12.0f, 12.0f, 40.0f, 0);
  EXPECT_NEAR(two.STPrev[2], 0.776189f, 0.00001);
  SoilTemp(two, 100, 13.0f, 40.0f, 5.0f, 15.0f, 18.0f, 12.0f, 12.0f, tDay, tNight);
  EXPECT_NEAR(two.ST[3], 10.68693f, 0.0001);
  EXPECT_NEAR(two.ST[2], 10.65338f, 0.001);

  // Twenty layers: the virtual layer sits at index 21.
  std::vector<float> bottoms = {2, 7, 15, 26, 40, 57, 77};
  for (int i = 8; i <= 20; ++i) bottoms.push_back(75.0f + 25.0f * (i - 7));
  SoilProfile full = LayeredProfile(bottoms);
  InitSoilTemp(full, 10, 10, 40, 0);
  for (int day = 1; day <= 30; ++day) {
    SoilTemp(full, day, 10.0f, 40.0f, -5.0f, 5.0f, 8.0f, 10, 10, tDay, tNight);
  }
  EXPECT_FLOAT_EQ(full.Thick[21], 5.0f);
  for (int i = 1; i <= 21; ++i) EXPECT_TRUE(std::isfinite(full.ST[i])) << i;
}

}  // namespace
}  // namespace kelvo::soil
