// Tillage of the soil's physics: the tilled zone, mixing, loosening with
// depth, settling under rain and the reference state of a run.
#include <gtest/gtest.h>

#include <cmath>

#include "harness/soil/SoilHarness.h"
#include "model/soil/Tillage.h"

namespace kelvo::soil {
namespace {

using test::LayeredProfile;

// The standard layers down to 100 cm, bulk density and conductivity rising
// with depth, settled state set.
SoilProfile Standard100() {
  SoilProfile p = LayeredProfile({2, 7, 15, 26, 40, 57, 77, 100});
  for (int i = 1; i <= p.NL; ++i) {
    p.BD[i] = 1.2f + 0.05f * i;
    p.SWCN[i] = 10.0f - i;
    p.OC[i] = 2.0f / i;
  }
  PoolArray none;
  InitTillageState(p, none, none, none);
  return p;
}

TEST(Tillage, TilledZoneEndsInTheLayerThatReachesTheDepth) {
  struct Case {
    float depth;
    int mixedTo;     // last layer mixed
    int loosenedTo;  // last layer loosened
  } cases[] = {{20, 4, 4}, {15, 3, 3}, {150, 8, 8}, {1, 1, 1}, {0, 1, 0}};
  test::FloatingPointTraps traps;
  for (const Case& c : cases) {
    SoilProfile p = Standard100();
    const SoilProfile before = p;
    TillSoilPhysics(p, c.depth, 1.0f, 0.2f, 1.0f, 0.0f);
    // Mixed layers share one value; the layer below keeps its own.
    for (int i = 2; i <= c.mixedTo; ++i) EXPECT_FLOAT_EQ(p.OC[i], p.OC[1]) << c.depth;
    if (c.mixedTo < p.NL) {
      EXPECT_FLOAT_EQ(p.OC[c.mixedTo + 1], before.OC[c.mixedTo + 1]) << c.depth;
    }
    for (int i = 1; i <= p.NL; ++i) {
      if (i <= c.loosenedTo) {
        EXPECT_FLOAT_EQ(p.CumRainEnergy[i], 0.0f);
        EXPECT_FLOAT_EQ(p.BDTilled[i], p.BD[i]) << c.depth << " layer " << i;
        if (c.depth <= 1) {
          EXPECT_FLOAT_EQ(p.BD[i], before.BD[i]);  // no depth factor
        }
      } else if (i > c.mixedTo) {
        EXPECT_FLOAT_EQ(p.BD[i], before.BD[i]) << c.depth << " layer " << i;
      }
    }
  }
}

TEST(Tillage, MixingEfficiencyMovesLayersTowardsTheZoneMean) {
  SoilProfile p = Standard100();
  // OC over 0..26 cm: (2 x 2 + 5 x 1 + 8 x 2/3 + 11 x 0.5) / 26
  const float mean = (2 * 2.0f + 5 * 1.0f + 8 * (2.0f / 3) + 11 * 0.5f) / 26;
  SoilProfile full = p, half = p, none = p;
  MixLayers(1, 4, p.Thick, p.LayerBottom, full.OC, 1.0f);
  MixLayers(1, 4, p.Thick, p.LayerBottom, half.OC, 0.5f);
  MixLayers(1, 4, p.Thick, p.LayerBottom, none.OC, 0.0f);
  MixLayers(4, 3, p.Thick, p.LayerBottom, none.OC, 1.0f);  // empty range
  for (int i = 1; i <= 4; ++i) {
    EXPECT_NEAR(full.OC[i], mean, 1e-6);
    EXPECT_NEAR(half.OC[i], 0.5f * mean + 0.5f * p.OC[i], 1e-6);
    EXPECT_FLOAT_EQ(none.OC[i], p.OC[i]);
  }
}

TEST(Tillage, LooseningFadesFromTheSurfaceToTheTillageDepth) {
  SoilProfile p = Standard100();
  TillSoilPhysics(p, 20, 0.0f, 0.2f, 1.0f, 3.0f);
  // Layer 1 centre at 1 cm: factor 1.
  EXPECT_NEAR(p.BDTilled[1], 0.8f * 1.25f, 1e-6);
  EXPECT_NEAR(p.BD[1], 1.0f, 1e-6);
  EXPECT_NEAR(p.SWCN[1], 2 * 9.0f, 1e-5);
  EXPECT_NEAR(p.CondB[1], 1.06f, 1e-6);
  EXPECT_NEAR(p.CondD[1], 0.13f, 1e-6);
  // Layer 2 centre at 4.5 cm: factor 1 - ln 4.5 / ln 20.
  const double f = 1 - std::log(4.5) / std::log(20.0);
  EXPECT_NEAR(p.BD[2], (1 - 0.2 * f) * 1.3, 1e-6);
  // Layer 4 centre at 20.5 cm lies below the depth: factor 0, unchanged.
  EXPECT_NEAR(p.BD[4], 1.4f, 1e-6);
  EXPECT_FLOAT_EQ(p.PondMax, 3.0f);
  // Tillage never compacts: a second, gentler pass leaves the loose state.
  TillSoilPhysics(p, 20, 0.0f, 0.1f, 0.0f, 0.0f);
  EXPECT_NEAR(p.BD[1], 1.0f, 1e-6);
  EXPECT_NEAR(p.SWCN[1], 18.0f, 1e-5);
  EXPECT_FLOAT_EQ(p.PondMax, p.PondMaxSettled);
}

TEST(Tillage, RainSettlesTheTilledLayersByItsEnergy) {
  SoilProfile p = Standard100();
  for (int i = 1; i <= 4; ++i) p.OC[i] = 1;
  PoolArray factor(-1, 8), settled(-1, 8), tilled(-1, 8);
  factor.Fill(1);
  settled.Fill(1);
  tilled.Fill(2);
  factor[1] = 2;
  TillSoilPhysics(p, 20, 0.0f, 0.2f, 1.0f, 3.0f);
  const float bdTilled = p.BD[1];
  SettleTilledSoil(p, 0.5f / 24, 2.0f, 0.0f, factor, settled, tilled);
  // r = 0.02, intensity 0.04 cm/h: energy 0.02 x (3.812 + 0.812 log10 0.04).
  const double energy = 0.02 * (3.812 + 0.812 * std::log10(0.04));
  EXPECT_NEAR(p.CumRainEnergy[1], std::exp(-0.15) * energy, 1e-7);
  const double f = std::exp(-(1 - 0.205) * 5 * p.CumRainEnergy[1]);
  EXPECT_NEAR(p.BD[1], 1.25 + (bdTilled - 1.25) * f, 1e-6);
  EXPECT_NEAR(factor[1], 1 + f * 1, 1e-6);
  EXPECT_NEAR(p.SATToday[1], (1 - p.BD[1] / 2.66) * 0.85, 1e-6);
  EXPECT_NEAR(p.PondMax, 0.5 + f * 2.5, 1e-5);
  EXPECT_FLOAT_EQ(p.CumRainEnergy[5], 0.0f);  // only the top four layers settle
}

TEST(Tillage, OrganicSoilNeverSettles) {
  SoilProfile p = Standard100();
  p.OC[1] = 5;  // 0.205 x 5 > 1
  TillSoilPhysics(p, 20, 0.0f, 0.2f, 0.0f, 0.0f);
  const float loose = p.BD[1];
  const float loose2 = p.BD[2];
  PoolArray none;
  for (int day = 0; day < 10; ++day) SettleTilledSoil(p, 0.5f / 24, 3.0f, 0.0f, none, none, none);
  EXPECT_FLOAT_EQ(p.BD[1], loose);
  EXPECT_GT(p.BD[2], loose2);
}

TEST(Tillage, SettlingPushesWaterAboveTheNewSaturationIntoThePond) {
  SoilProfile p = Standard100();
  p.SWToday[1] = 0.48f;  // above (1 - 1.25 / 2.66) x 0.85 = 0.4506
  p.Pond = 0;
  PoolArray none;
  SettleTilledSoil(p, 0.5f / 24, 1.0f, 0.0f, none, none, none);
  const float sat = static_cast<float>((1 - 1.25 / 2.66) * 0.85);
  EXPECT_NEAR(p.SWToday[1], sat, 1e-6);
  EXPECT_NEAR(p.Pond, (0.48f - sat) * 2, 1e-6);
}

TEST(Tillage, ReferenceStateStartsFromTheCurrentSoil) {
  SoilProfile p = LayeredProfile({2, 7});
  p.PondMax = 0;
  PoolArray factor(-1, 2), settled(-1, 2), tilled(-1, 2);
  factor.Fill(1.5);
  InitTillageState(p, factor, settled, tilled);
  EXPECT_FLOAT_EQ(p.PondMax, 0.1f);
  EXPECT_FLOAT_EQ(p.PondMaxSettled, 0.1f);
  EXPECT_FLOAT_EQ(p.BDSettled[2], 1.4f);
  EXPECT_FLOAT_EQ(p.SWCNTilled[2], 5.0f);
  EXPECT_DOUBLE_EQ(settled[2], 1.5);
  EXPECT_DOUBLE_EQ(tilled[1], 1.5);
  EXPECT_DOUBLE_EQ(settled[0], 0.0);  // surface and standing matter untouched
}

}  // namespace
}  // namespace kelvo::soil
