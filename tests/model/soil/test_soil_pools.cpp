// Initial soil pools: the split of organic carbon, carbonate, nitrogen and
// phosphorus by texture group and fixed ratios, the arrays' layer range, the
// clay factor, the totals, and missing soil values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/Globals.h"
#include "harness/soil/SoilFixtures.h"
#include "model/soil/SoilPools.h"

namespace kelvo::soil {
namespace {

using test::SoilLayerRow;

constexpr float kMissing = -99;

// A 100 cm profile whose simulation layers all carry the same soil; pools
// scale with the layer thickness, so a layer's pools are the worked 10 cm
// values times Thick / 10.
struct UniformSoil {
  SoilProfile profile;
  ElementPools C, N, P;
  SoilBioParams params;
  bool ok = false;
  double Scale(int L) const { return profile.Thick[L] / 10.0; }
};

UniformSoil PoolsOf(float bd, float oc, float totN, float sand, float clay, float caco = 0) {
  UniformSoil s;
  SoilProfile& p = s.profile;
  p.NLIn = 1;
  p.InZlyr[1] = 100;
  for (int L = 1; L <= kMaxLayers; ++L) {
    p.BD[L] = bd;
    p.OC[L] = oc;
    p.TotN[L] = totN;
    p.CaCo[L] = caco;
    p.Sand[L] = sand;
    p.Clay[L] = clay;
    p.Silt[L] = 1 - sand - clay;
  }
  s.P.DbActIno.Resize(1, 1);
  s.P.DbSloIno.Resize(1, 1);
  s.P.DbLabile.Resize(1, 1);
  s.params.DbDepthFactor.Resize(1, 1);
  s.params.DbDepthFactor[1] = 1;
  s.ok = RESET_SOIL_BIO(p, s.C, s.N, s.P, s.params);
  return s;
}

TEST(ResetSoilBio, LoamLayerSplitsOrganicCarbonAndNitrogen) {
  test::ClearRunLog();
  // Loam (f = 0.031), OC 1 %, BD 1.3: per 10 cm 1.3 kg/ha per ppm and
  // S = 13,000 kg/ha.
  const UniformSoil s = PoolsOf(1.3f, 1.0f, 0.2f, 0.40f, 0.20f);
  ASSERT_TRUE(s.ok);
  EXPECT_TRUE(test::RunLogLines().empty());
  ASSERT_EQ(s.profile.NL, 8);
  for (int L = 1; L <= 8; ++L) {
    SCOPED_TRACE(L);
    const double k = s.Scale(L);
    EXPECT_NEAR(s.params.PpmToKgHa[L], 1.3 * k, 1e-6);
    EXPECT_NEAR(s.params.KgHaToPpm[L], 1 / (1.3 * k), 1e-6);
    EXPECT_NEAR(s.C.ActOrg[L], 403 * k, 1e-3);
    EXPECT_NEAR(s.C.ResOrg[L], 6500 * k, 1e-3);
    EXPECT_NEAR(s.C.SloOrg[L], 13000 * static_cast<double>(0.469f) * k, 1e-2);  // ~6,097
    EXPECT_NEAR(s.N.ActOrg[L], 50.375 * k, 1e-4);
    EXPECT_NEAR(s.N.SloOrg[L], 554.2727 * k, 1e-3);
    EXPECT_NEAR(s.N.ResOrg[L], 722.2222 * k, 1e-3);
    // TotN 0.2 % = 2,600 kg/ha; what the organic pools do not hold is labile.
    EXPECT_NEAR(s.N.Labile[L], (2600 - 50.375 - 554.2727 - 722.2222) * k, 1e-2);
    EXPECT_NEAR(s.P.ActOrg[L], 403 * 0.0125 * k, 1e-4);
    EXPECT_NEAR(s.P.SloOrg[L], s.C.SloOrg[L] / 107, 1e-9);
    EXPECT_NEAR(s.P.ResOrg[L], 6500.0 / 107 * k, 1e-3);
  }
}

TEST(ResetSoilBio, CarbonateGoesToTheInorganicCarbonPools) {
  const UniformSoil s = PoolsOf(1.3f, 0, 0, 0.40f, 0.20f, 2.0f);
  for (int L = 1; L <= s.profile.NL; ++L) {
    EXPECT_NEAR(s.C.ActIno[L], 26000 * 0.05 * s.Scale(L), 1e-2);
    EXPECT_NEAR(s.C.SloIno[L], 26000 * static_cast<double>(0.95f) * s.Scale(L), 1e-2);
  }
}

TEST(ResetSoilBio, TextureGroupSetsTheActiveCarbonShare) {
  struct Case {
    float sand, clay;  // fractions
    double share;
  };
  const Case cases[] = {
      {0.90f, 0.05f, 0.02},   // sand
      {0.80f, 0.05f, 0.02},   // loamy sand
      {0.60f, 0.25f, 0.031},  // sandy clay loam
      {0.30f, 0.15f, 0.031},  // silt loam
      {0.10f, 0.05f, 0.031},  // silt
      {0.05f, 0.45f, 0.04},   // silty clay
      {0.55f, 0.40f, 0.04},   // sandy clay
  };
  for (const Case& c : cases) {
    const UniformSoil s = PoolsOf(1.3f, 1.0f, 0.2f, c.sand, c.clay);
    EXPECT_NEAR(s.C.ActOrg[4], 13000 * c.share * s.Scale(4), 1e-2) << c.sand << " " << c.clay;
  }
}

TEST(ResetSoilBio, UnknownTextureKeepsTheShareOfTheLayerAbove) {
  test::ClearRunLog();
  UniformSoil s = PoolsOf(1.3f, 1.0f, 0.2f, 0.40f, 0.20f);
  s.profile.Sand[1] = -99;  // impossible texture in layer 1 and layer 3
  s.profile.Sand[3] = -99;
  ASSERT_TRUE(RESET_SOIL_BIO(s.profile, s.C, s.N, s.P, s.params));
  // Above layer 1 the share is a loam's: a soil without texture data still
  // has an active pool.
  EXPECT_NEAR(s.C.ActOrg[1], 403 * s.Scale(1), 1e-3);
  EXPECT_NEAR(s.C.SloOrg[1], 13000 * static_cast<double>(0.469f) * s.Scale(1), 1e-2);
  EXPECT_NEAR(s.C.ActOrg[3], 403 * s.Scale(3), 1e-3);  // loam share of layer 2
  // The mark is not looked up as a sand content: one warning per layer.
  const auto lines = test::RunLogLines();
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines)
    EXPECT_EQ(line, "Texture group for Active C initialization is indeterminate [RESET_SOIL_BIO]");
  test::ClearRunLog();
}

TEST(ResetSoilBio, LabileNitrogenNeverStartsNegative) {
  const UniformSoil low = PoolsOf(1.3f, 1.0f, 0.01f, 0.40f, 0.20f);  // TotN below organic N
  EXPECT_EQ(low.N.Labile[1], static_cast<double>(0.000001f));
  const UniformSoil empty = PoolsOf(0, 1.0f, 0.2f, 0.40f, 0.20f);  // BD 0: no soil mass
  EXPECT_EQ(empty.params.PpmToKgHa[1], 0);
  EXPECT_EQ(empty.params.KgHaToPpm[1], 0);
  EXPECT_EQ(empty.C.ActOrg[1], 0);
  EXPECT_EQ(empty.N.Labile[1], static_cast<double>(0.000001f));
}

TEST(ResetSoilBio, PoolArraysRunFromStandingDeadToTheLastLayer) {
  const test::SoilState s = test::LoamState();
  const int nl = s.Profile.NL;
  ASSERT_EQ(nl, 9);
  for (const PoolArray* a : {&s.C.ActIno, &s.C.RapFOM, &s.N.Labile, &s.N.Plants, &s.P.Sol,
                             &s.P.Fert, &s.Params.DepthFactor, &s.Params.PpmToKgHa}) {
    EXPECT_EQ(a->Lower(), -1);
    EXPECT_EQ(a->Upper(), nl);
  }
  EXPECT_TRUE(s.C.Labile.Empty());  // not a carbon pool
  EXPECT_TRUE(s.N.ActIno.Empty());
  for (int L = -1; L <= 0; ++L) {
    for (const PoolArray* a : {&s.C.ActOrg, &s.C.SloOrg, &s.C.ResOrg, &s.C.ActIno, &s.N.Labile,
                               &s.P.ActIno, &s.P.Labile, &s.Params.PpmToKgHa}) {
      EXPECT_EQ((*a)[L], 0);
    }
    EXPECT_EQ(s.Params.DepthFactor[L], 1);
    EXPECT_EQ(s.Params.DecompFactor[L], 1);
  }
  for (int L = 1; L <= nl; ++L) {
    EXPECT_EQ(s.Params.DecompSettled[L], 1);
    EXPECT_EQ(s.C.RapFOM[L], 0);
    EXPECT_EQ(s.Params.SloFOMNC[L], 0);
  }
}

TEST(ResetSoilBio, PhosphorusAndDepthFactorFollowTheInputLayers) {
  const test::SoilState s = test::LoamState();
  const SoilProfile& p = s.Profile;
  // Layer 3 (7..15 cm) lies in input layer 1 (P_ActIno 20 ppm).
  EXPECT_NEAR(s.P.ActIno[3], 20 * s.Params.PpmToKgHa[3], 1e-4);
  EXPECT_NEAR(s.P.SloIno[3], 80 * s.Params.PpmToKgHa[3], 1e-4);
  EXPECT_NEAR(s.P.Labile[3], 10 * s.Params.PpmToKgHa[3], 1e-4);
  EXPECT_NEAR(s.Params.PpmToKgHa[3], 0.1 * 8 * 1.35, 1e-5);
  // Layer 9 (100..120 cm) in input layer 5.
  EXPECT_NEAR(s.Params.DepthFactor[9], 0.3, 1e-6);
  EXPECT_NEAR(s.P.Labile[9], 2 * 0.1 * p.Thick[9] * p.BD[9], 1e-4);
}

TEST(ResetSoilBio, InputLayersEndingAboveTheProfileCarryTheirValuesDown) {
  test::SoilState s = test::LoamState();
  // The pools' input layers stop at 60 cm while the profile reaches 120 cm.
  s.Profile.NLIn = 3;
  s.Profile.InZlyr[3] = 60;
  ElementPools C, N, P;
  SoilBioParams params;
  P.DbActIno = s.P.DbActIno;
  P.DbSloIno = s.P.DbSloIno;
  P.DbLabile = s.P.DbLabile;
  params.DbDepthFactor = s.Params.DbDepthFactor;
  ASSERT_TRUE(RESET_SOIL_BIO(s.Profile, C, N, P, params));
  EXPECT_EQ(s.Profile.NL, 7);  // laid out again from the 60 cm depth
  EXPECT_NEAR(params.DepthFactor[7], 0.8, 1e-6);
}

TEST(ResetSoilBio, MissingSoilValuesCountAsZeroWithAWarning) {
  test::SoilState s = test::LoamState();
  s.Profile.OC[2] = kMissing;
  s.Profile.CaCo[2] = kMissing;
  s.P.DbActIno[1] = kMissing;
  s.P.DbLabile.ResizePreserve(2);  // rows 3..5 never read
  s.Params.DbDepthFactor[2] = kMissing;
  test::ClearRunLog();
  ASSERT_TRUE(RESET_SOIL_BIO(s.Profile, s.C, s.N, s.P, s.Params));
  EXPECT_EQ(s.C.ActOrg[2], 0);
  EXPECT_EQ(s.C.ActIno[2], 0);
  EXPECT_EQ(s.P.ActIno[1], 0);
  EXPECT_EQ(s.P.Labile[9], 0);
  EXPECT_GT(s.P.Labile[1], 0);
  EXPECT_EQ(s.Params.DepthFactor[4], 1);  // 15..26 cm lies in the input layer without a value
  std::vector<std::string> expected = {
      "P_ActIno missing in 1 layer(s), 0 used [RESET_SOIL_BIO]",
      "P_Labile missing in 3 layer(s), 0 used [RESET_SOIL_BIO]",
      "SBioDepF missing in 1 layer(s), 1 used [RESET_SOIL_BIO]",
  };
  const auto lines = test::RunLogLines();
  for (const std::string& e : expected) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), e), lines.end()) << e;
  }
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "OC missing in 1 layer(s), 0 used [RESET_SOIL_BIO]"),
            lines.end());
  for (const ElementPools* e : {&s.C, &s.N, &s.P}) {
    for (const PoolArray* a : {&e->ActIno, &e->SloIno, &e->Labile, &e->ActOrg, &e->SloOrg,
                               &e->ResOrg}) {
      for (double v : *a) EXPECT_GE(v, 0);
    }
  }
  EXPECT_FALSE(FatalErrorOccurred);
  test::ClearRunLog();
}

TEST(ResetSoilBio, ProfileWithoutLayersIsFatal) {
  SoilProfile p;
  ElementPools C, N, P;
  SoilBioParams params;
  test::ClearRunLog();
  EXPECT_FALSE(RESET_SOIL_BIO(p, C, N, P, params));
  EXPECT_TRUE(FatalErrorOccurred);
  EXPECT_EQ(test::RunLogLines()[0],
            "* FATAL ERROR: Soil profile has no usable layers [RESET_SOIL_BIO]");
  test::ClearRunLog();
}

TEST(ClayFactor, StepsAtTwentyPercentClay) {
  const struct {
    double clay, factor;
  } cases[] = {{0, 1}, {10, 0.95}, {20, 0.8}, {20.001, 0.93 - 0.0042 * 20.001},
               {40, 0.762}, {-99, 1}};
  for (const auto& c : cases) EXPECT_NEAR(ClayFactor(c.clay), c.factor, 1e-12) << c.clay;
  const test::SoilState s = test::LoamState();
  EXPECT_EQ(s.Params.ClayFactor[-1], 1);
  EXPECT_EQ(s.Params.ClayFactor[0], 1);
  EXPECT_NEAR(s.Params.ClayFactor[1], ClayFactor(100 * double(s.Profile.Clay[1])), 1e-12);
}

TEST(Total, SumsTheElementsSoilPools) {
  const test::SoilState s = test::LoamState();
  double c = 0, n = 0, p = 0;
  for (int L = -1; L <= s.Profile.NL; ++L) {
    const double organicC = s.C.ActOrg[L] + s.C.SloOrg[L] + s.C.ResOrg[L] + s.C.RapFOM[L] +
                            s.C.IntFOM[L] + s.C.SloFOM[L];
    c += s.C.ActIno[L] + s.C.SloIno[L] + organicC;
    n += s.N.Labile[L] + s.N.ActOrg[L] + s.N.SloOrg[L] + s.N.ResOrg[L] + s.N.RapFOM[L] +
         s.N.IntFOM[L] + s.N.SloFOM[L];
    p += s.P.ActIno[L] + s.P.SloIno[L] + s.P.Labile[L] + s.P.ActOrg[L] + s.P.SloOrg[L] +
         s.P.ResOrg[L] + s.P.RapFOM[L] + s.P.IntFOM[L] + s.P.SloFOM[L];
  }
  EXPECT_NEAR(s.C.Total, c, 1e-6);
  EXPECT_NEAR(s.N.Total, n, 1e-6);
  EXPECT_NEAR(s.P.Total, p, 1e-6);
  EXPECT_GT(s.C.Total, 0);
}

}  // namespace
}  // namespace kelvo::soil
