// Soil profile: simulation layers for soils of every depth, the estimates and
// checks of the input layers, units, the per-layer constants, and the
// refusal of soils that cannot be simulated.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "harness/soil/SoilFixtures.h"
#include "model/soil/SoilProfile.h"

namespace kelvo::soil {
namespace {

using test::ClearRunLog;
using test::RunLogLines;
using test::SoilLayerRow;

constexpr float kMissing = -99;

bool LogContains(const std::string& text) {
  for (const std::string& line : RunLogLines())
    if (line == text) return true;
  return false;
}

std::vector<float> Bottoms(const LayerSingles& b, int nl) {
  std::vector<float> v;
  for (int i = 1; i <= nl; ++i) v.push_back(b[i]);
  return v;
}

TEST(SetSimLayers, CutsTheStandardLayersAtTheSoilDepth) {
  struct Case {
    float depth;
    std::vector<float> bottoms;
  };
  std::vector<float> full;
  for (float b : {2.f, 7.f, 15.f, 26.f, 40.f, 57.f, 77.f}) full.push_back(b);
  for (int i = 8; i <= 20; ++i) full.push_back(75.f + 25.f * (i - 7));
  const Case cases[] = {
      {100, {2, 7, 15, 26, 40, 57, 77, 100}},
      {80, {2, 7, 15, 26, 40, 57, 68.5f, 80}},    // 3 cm last layer evened out
      {77, {2, 7, 15, 26, 40, 57, 77}},           // ends on a standard bottom
      {1.5f, {1.5f}},                             // one thin layer
      {95, {2, 7, 15, 26, 40, 57, 77, 95}},       // 18 cm is not below 0.75 x 20
      {400, full},
      {450, full},                                // below 400 cm not simulated
  };
  const StandardBottoms standard = StandardLayerBottoms();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    LayerSingles bottoms, thick;
    int nl = -1;
    SetSimLayers(20, standard, c.depth, bottoms, thick, nl);
    ASSERT_EQ(nl, static_cast<int>(c.bottoms.size()));
    EXPECT_EQ(Bottoms(bottoms, nl), c.bottoms);
    for (int i = 1; i <= nl; ++i) EXPECT_FLOAT_EQ(thick[i], bottoms[i] - bottoms[i - 1]);
    for (int i = nl + 1; i <= 20; ++i) EXPECT_EQ(bottoms[i], 0);
  }
}

TEST(SetSimLayers, DepthOfZeroOrLessGivesNoLayers) {
  const StandardBottoms standard = StandardLayerBottoms();
  for (float depth : {0.f, -99.f}) {
    LayerSingles bottoms, thick;
    bottoms[3] = 9;
    int nl = 5;
    SetSimLayers(20, standard, depth, bottoms, thick, nl);
    EXPECT_EQ(nl, 0);
    EXPECT_EQ(bottoms[3], 0);
  }
}

TEST(InitSoilProfile, LoamProfileMeetsTheLayerInvariants) {
  ClearRunLog();
  const SoilProfile p = test::LoamProfile();
  EXPECT_TRUE(RunLogLines().empty());
  EXPECT_EQ(p.NL, 9);
  EXPECT_FLOAT_EQ(p.ProfileDepth, 120);
  EXPECT_EQ(Bottoms(p.LayerBottom, p.NL),
            (std::vector<float>{2, 7, 15, 26, 40, 57, 77, 100, 120}));
  EXPECT_EQ(p.LayerBottom[0], 0);
  EXPECT_EQ(p.WaterStressFactor, 1.0f);
  for (int i = 1; i <= p.NL; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(p.Thick[i], p.LayerBottom[i] - p.LayerBottom[i - 1]);
    EXPECT_FLOAT_EQ(p.LayerTop[i], p.LayerBottom[i - 1]);
    EXPECT_FLOAT_EQ(p.LayerMid[i], (p.LayerTop[i] + p.LayerBottom[i]) / 2);
    EXPECT_FLOAT_EQ(p.Sand[i], 1 - p.Clay[i] - p.Silt[i]);
    const float dul = p.DUL[i];
    EXPECT_FLOAT_EQ(p.AirDry[i], 0.44f * dul * dul);
    EXPECT_NEAR(p.DrainCoef[i], 0.85 - 2.624 * dul + 2.96 * dul * dul, 1e-6);
    const double m = 0.2 * dul - 2.04, k = 0.25 * dul + 0.5;
    EXPECT_NEAR(p.EvapWeight[i], k * std::pow(p.LayerMid[i], m), 1e-5);
  }
  // Every mapped array holds 0 at the surface.
  for (const LayerSingles* a : {&p.BD, &p.DUL, &p.SWCN, &p.KInfil, &p.LL, &p.OC, &p.CaCo,
                                &p.TotN, &p.pH, &p.SHF, &p.SAT, &p.SW, &p.Clay, &p.Silt}) {
    EXPECT_EQ((*a)[0], 0);
  }
}

TEST(InitSoilProfile, MapsInputLayersOntoSimulationLayersInModelUnits) {
  const SoilProfile p = test::LoamProfile();
  // Layer 3 (7..15 cm) lies in input layer 1, layer 5 (26..40 cm) straddles
  // input layers 2 (to 30 cm) and 3.
  EXPECT_FLOAT_EQ(p.BD[3], 1.35f);
  EXPECT_NEAR(p.BD[5], (4 * 1.40 + 10 * 1.45) / 14, 1e-6);
  EXPECT_FLOAT_EQ(p.SWCN[1], 1.2f * 24);     // cm/h to cm/day
  EXPECT_FLOAT_EQ(p.KInfil[1], 0.12f * 24);  // SWCN / 10
  EXPECT_FLOAT_EQ(p.Clay[1], 0.20f);         // % to fraction
  EXPECT_FLOAT_EQ(p.Silt[1], 0.40f);
  EXPECT_FLOAT_EQ(p.SW[1], (0.12f + 0.28f) / 2);  // start between LL and DUL
  EXPECT_FLOAT_EQ(p.OC[9], 0.2f);
}

TEST(InitSoilProfile, DeeperThan400cmGives20LayersAndKeepsTheDepth) {
  std::vector<SoilLayerRow> rows = test::LoamRows();
  rows.back().Zlyr = 450;
  SoilProfile p = test::ProfileFromRows(rows);
  ASSERT_TRUE(InitSoilProfile(p, "DEEP"));
  EXPECT_EQ(p.NL, 20);
  EXPECT_FLOAT_EQ(p.LayerBottom[20], 400);
  EXPECT_FLOAT_EQ(p.ProfileDepth, 450);
}

TEST(InitSoilProfile, EstimatesMissingWaterLimitsFromTexture) {
  // Layer 1 of the loam (sand 40 %, clay 20 %, BD 1.35, OC 1.2 %): hand
  // computed from the texture relations, DUL below its maximum.
  std::vector<SoilLayerRow> rows = test::LoamRows();
  rows[0].DUL = kMissing;  // LL given: both are replaced
  rows[0].SAT = kMissing;
  rows[0].SWCN = kMissing;
  SoilProfile p = test::ProfileFromRows(rows);
  ClearRunLog();
  ASSERT_TRUE(InitSoilProfile(p, "EST"));
  EXPECT_TRUE(RunLogLines().empty());
  EXPECT_NEAR(p.InDUL[1], 0.2397202, 1e-6);
  EXPECT_NEAR(p.InLL[1], 0.1018869, 1e-6);
  EXPECT_NEAR(p.InPAW[1], 0.2397202 - 0.1018869, 1e-6);
  EXPECT_NEAR(p.InSAT[1], 0.4513207, 1e-6);
  EXPECT_NEAR(p.InSWCN[1], 28.82878, 1e-4);     // already cm/day
  EXPECT_NEAR(p.InKInfil[1], 2.882878, 1e-5);   // a tenth of the estimate
  EXPECT_FLOAT_EQ(p.DUL[1], p.InDUL[1]);
}

TEST(InitSoilProfile, WetEstimateIsCappedAtItsMaximum) {
  // Dense clay (BD 1.8): the estimated DUL exceeds (1 - BD/2.65) x 0.92 - 0.01.
  std::vector<SoilLayerRow> rows = {
      {50, 1.8f, 45, 40, 2, 0.2f, 0, 7, 1, kMissing, kMissing, kMissing, 0.5f, 0, 0, 0, 1}};
  SoilProfile p = test::ProfileFromRows(rows);
  ASSERT_TRUE(InitSoilProfile(p, "DENSE"));
  const float dulMax = static_cast<float>((1 - 1.8f / 2.65) * 0.92 - 0.01);
  EXPECT_FLOAT_EQ(p.InDUL[1], dulMax);
  EXPECT_GE(p.InLL[1], 0.01f);
  EXPECT_FLOAT_EQ(p.InPAW[1], p.InDUL[1] - p.InLL[1]);
}

TEST(InitSoilProfile, ConductivityGivenAsZeroStaysZero) {
  std::vector<SoilLayerRow> rows = test::LoamRows();
  rows[0].SWCN = 0;
  SoilProfile p = test::ProfileFromRows(rows);
  ASSERT_TRUE(InitSoilProfile(p, "ZERO"));
  EXPECT_EQ(p.InSWCN[1], 0);
  EXPECT_EQ(p.InKInfil[1], 0);
}

TEST(InitSoilProfile, ReportsImplausibleInputLayersAsWarnings) {
  struct Case {
    const char* name;
    float bd, clay, silt;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"bulk density at the mineral density", 2.65f, 20, 40, {}},
      {"bulk density above it", 2.66f, 20, 40,
       {"Impossible bulk density:  Layer 1 bulk density = 2.66"}},
      {"missing silt", 1.3f, 20, kMissing,
       {"Soil 'CHECK': no silt in any layer, estimated from LL and DUL [InitSoilProfile]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SoilLayerRow> rows = {  // one simulation layer
        {2, c.bd, c.clay, c.silt, 1, 0.1f, 0, 7, 1, 0.3f, 0.1f, 0.45f, 1, 0, 0, 0, 1}};
    SoilProfile p = test::ProfileFromRows(rows);
    ClearRunLog();
    ASSERT_TRUE(InitSoilProfile(p, "CHECK"));
    const auto lines = RunLogLines();
    ASSERT_EQ(lines.size(), c.warnings.size());
    for (std::size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(lines[k], c.warnings[k]);
    EXPECT_FALSE(FatalErrorOccurred);
  }
  ClearRunLog();
}

// A missing clay or silt never enters the texture as a number: a layer
// takes the nearest layer's value; a soil without any takes the texture that
// the water-limit estimate inverts to, so that a texture given as LL and DUL
// comes back as it was; without water limits either the soil is refused.
TEST(InitSoilProfile, MissingTextureIsCompletedNotUsedAsANumber) {
  // LL and DUL of sand 60 %, clay 15 %, BD 1.4, OC 0.5 % by the estimate.
  const double dul = 0.186 * 1.4 * std::pow(60.0 / 15.0, -0.141) + 0.01 * 0.5;
  const double paw = 0.132 - 0.0000025 * std::exp(0.105 * 60) + 0.005 * 0.5;
  const float DUL = static_cast<float>(dul), LL = static_cast<float>(dul - paw);
  const SoilLayerRow sandyLoam = {30, 1.4f, kMissing, kMissing, 0.5f, 0.1f, 0, 7, 1,
                                  DUL,  LL,   0.45f,    1,        0,    0,    0, 1};
  SoilLayerRow loam = sandyLoam;
  loam.Clay = 20;
  loam.Silt = 40;
  SoilLayerRow second = sandyLoam;
  second.Zlyr = 60;
  SoilLayerRow bare = sandyLoam;
  bare.DUL = bare.LL = kMissing;
  // A sandy layer of Patancheru's alfisol: its estimate leaves no silt,
  // which rounding must not take below 0 in the layers mapped from it.
  SoilLayerRow sandy = sandyLoam;
  sandy.Zlyr = 172;
  sandy.BD = 1.64f;
  sandy.OC = 0.3f;
  sandy.LL = 0.15f;
  sandy.DUL = 0.23f;
  struct Case {
    const char* name;
    std::vector<SoilLayerRow> rows;
    float clay, silt;  // [%] of the last layer after the completion
    std::vector<std::string> warnings;
    bool fatal;
  };
  const Case cases[] = {
      {"a layer without texture", {loam, second}, 20, 40,
       {"Soil 'TEX': clay missing in layer(s) 2, nearest layer's used [InitSoilProfile]",
        "Soil 'TEX': silt missing in layer(s) 2, nearest layer's used [InitSoilProfile]"},
       false},
      {"no texture in the soil", {sandyLoam}, 15, 25,
       {"Soil 'TEX': no clay and silt in any layer, estimated from LL and DUL [InitSoilPr"},
       false},
      // sand ln((0.132 - 0.0785) / 0.0000025) / 0.105 = 94.96; clay 11.7 by the
      // ratio, held to 100 - 94.96; silt 0
      {"sand without silt", {sandyLoam, sandy}, 5.04f, 0, {}, false},
      {"no texture, no water limits", {bare}, 0, 0,
       {"* FATAL ERROR: Soil 'TEX': no clay and silt, no DUL/LL in layer(s) 1 [InitSoilProfile]"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoilProfile p = test::ProfileFromRows(c.rows);
    ClearRunLog();
    EXPECT_EQ(InitSoilProfile(p, "TEX"), !c.fatal);
    EXPECT_EQ(FatalErrorOccurred, c.fatal);
    const auto lines = RunLogLines();
    for (const std::string& w : c.warnings) EXPECT_TRUE(LogContains(w)) << w;
    for (const std::string& line : lines) {
      EXPECT_EQ(line.find("-99"), std::string::npos) << line;
      EXPECT_EQ(line.find("Check LAYER"), std::string::npos) << line;
    }
    if (c.fatal) continue;
    const int last = p.NLIn;
    EXPECT_NEAR(p.InClay[last] * 100, c.clay, 0.05);
    EXPECT_NEAR(p.InSilt[last] * 100, c.silt, 0.05);
    for (int i = 1; i <= p.NL; ++i) {
      EXPECT_GE(p.Sand[i], 0) << i;
      EXPECT_GE(p.Clay[i], 0) << i;
      EXPECT_GE(p.Silt[i], 0) << i;
    }
  }
  ClearRunLog();
}

TEST(InitSoilProfile, WarningsAreCutAt80Characters) {
  std::vector<SoilLayerRow> rows = {
      {30, 1.3f, 12.345678f, -0.123456f, 1, 0.1f, 0, 7, 1, 0.3f, 0.1f, 0.45f, 1, 0, 0, 0, 1}};
  SoilProfile p = test::ProfileFromRows(rows);
  ClearRunLog();
  ASSERT_TRUE(InitSoilProfile(p, "A LONG SOIL NAME"));
  const auto lines = RunLogLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0],
            "Soil 'A LONG SOIL NAME': no silt in any layer, estimated from LL and DUL [InitSo");
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
  ClearRunLog();
}

TEST(InitSoilProfile, RefusesSoilsThatCannotBeSimulated) {
  struct Case {
    const char* name;
    std::vector<SoilLayerRow> rows;
    const char* fatal;
  };
  const SoilLayerRow good = test::LoamRows()[0];
  SoilLayerRow noDepth = good;
  noDepth.Zlyr = kMissing;
  SoilLayerRow noBD = good;
  noBD.BD = kMissing;
  noBD.SAT = kMissing;  // nothing to estimate the bulk density from
  SoilLayerRow zeroDepth = good;
  zeroDepth.Zlyr = 0;
  SoilLayerRow shallow = good;
  shallow.Zlyr = 10;
  SoilLayerRow noLimits = good;
  noLimits.DUL = kMissing;
  noLimits.Clay = 0;  // no estimate from a clay of 0
  SoilLayerRow zeroBD = good;
  zeroBD.BD = 0;
  zeroBD.SAT = 0;
  zeroBD.Zlyr = good.Zlyr + 10;
  SoilLayerRow lastBD = zeroBD;
  lastBD.BD = kMissing;
  lastBD.Zlyr = good.Zlyr + 30;
  SoilLayerRow deeper = good;
  deeper.Zlyr = good.Zlyr + 20;
  std::vector<SoilLayerRow> tooMany;
  for (int i = 1; i <= 21; ++i) {
    SoilLayerRow r = good;
    r.Zlyr = 10.f * i;
    tooMany.push_back(r);
  }
  const Case cases[] = {
      {"no layers", {}, "* FATAL ERROR: Soil 'SOILX' has no layers [InitSoilProfile]"},
      {"more than 20 rows", tooMany,
       "* FATAL ERROR: Soil 'SOILX' has more than 20 layers [InitSoilProfile]"},
      {"missing depth", {noDepth},
       "* FATAL ERROR: Soil 'SOILX': layer 1 bottom missing [InitSoilProfile]"},
      {"zero depth", {zeroDepth},
       "* FATAL ERROR: Soil 'SOILX': layer 1 bottom 0 not rising [InitSoilProfile]"},
      {"depth not rising", {good, shallow},
       "* FATAL ERROR: Soil 'SOILX': layer 2 bottom 10 not rising [InitSoilProfile]"},
      {"missing bulk density", {noBD},
       "* FATAL ERROR: Soil 'SOILX': bulk density and SAT missing in layer(s) 1; enter it in the soil "
       "editor or build the soil with its Expert soil builder [InitSoilProfile]"},
      {"bulk densities 0 and missing, one report", {good, zeroBD, deeper, lastBD},
       "* FATAL ERROR: Soil 'SOILX': bulk density and SAT missing in layer(s) 2, 4; enter it in the "
       "soil editor or build the soil with its Expert soil builder [InitSoilProfile]"},
      {"water limits without estimate", {noLimits},
       "* FATAL ERROR: Soil 'SOILX': DUL/LL of layer 1 missing, no estimate [InitSoilProfile]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoilProfile p = test::ProfileFromRows(c.rows);
    ClearRunLog();
    EXPECT_FALSE(InitSoilProfile(p, "SOILX"));
    EXPECT_TRUE(FatalErrorOccurred);
    // Reports are cut to the message width, but for the missing bulk
    // densities, which must name every layer and the way out.
    const bool whole = std::string(c.name).find("bulk densit") != std::string::npos;
    EXPECT_TRUE(LogContains(whole ? std::string(c.fatal) : std::string(c.fatal).substr(0, 15 + 80)))
        << RunLogLines()[0];
    EXPECT_EQ(p.NL, 0);  // no simulation layers were built
  }
  ClearRunLog();
}

TEST(InitSoilProfile, BulkDensityMissingIsEstimatedFromSaturation) {
  // The shape of a soil file that gives LL, DUL and SAT but a bulk density of
  // 0.00 (or -99) and no texture: BD = 2.65 (1 - SAT), with one warning that
  // gives the values; the layers with a bulk density keep theirs.
  std::vector<SoilLayerRow> rows = test::LoamRows();
  rows.resize(3);
  rows[0].BD = 0;
  rows[0].SAT = 0.44f;
  rows[2].BD = kMissing;
  rows[2].SAT = 0.40f;
  for (SoilLayerRow& r : rows) r.Clay = r.Silt = kMissing;
  SoilProfile p = test::ProfileFromRows(rows);
  ClearRunLog();
  ASSERT_TRUE(InitSoilProfile(p, "NOBD"));
  EXPECT_FALSE(FatalErrorOccurred);
  EXPECT_FLOAT_EQ(p.InBD[1], 2.65f * (1 - 0.44f));
  EXPECT_FLOAT_EQ(p.InBD[2], 1.40f);
  EXPECT_FLOAT_EQ(p.InBD[3], 2.65f * (1 - 0.40f));
  EXPECT_NEAR(p.InBD[1], 1.484, 1e-5);
  EXPECT_TRUE(LogContains("Soil 'NOBD': bulk density missing, estimated from SAT as "
                          "2.65 x (1 - SAT) g/cm3 in layer(s) 1: 1.484, 3: 1.59 [InitSoilProfile]"))
      << RunLogLines()[0];
  for (int i = 1; i <= p.NL; ++i) {
    EXPECT_GT(p.BD[i], 0) << "layer " << i;
    EXPECT_GT(p.Clay[i], 0) << "layer " << i;  // texture from the water limits
  }
  ClearRunLog();
}

TEST(InitSoilProfile, DssatStyleProfileWithMissingValuesHasNoNegativeValue) {
  // The shape of a typical DSSAT soil: water limits, bulk density and organic
  // carbon given; conductivity, total N, pH, CaCO3 and P pools missing (-99).
  std::vector<SoilLayerRow> rows = {
      {15, 1.15f, 18, 55, 0.61f, kMissing, kMissing, kMissing, 1.0f, 0.225f, 0.072f, 0.275f, kMissing,
       kMissing, kMissing, kMissing, kMissing},
      {30, 1.16f, 18, 55, kMissing, kMissing, kMissing, kMissing, 0.7f, 0.240f, 0.070f, kMissing,
       kMissing, kMissing, kMissing, kMissing, kMissing},
      {60, 1.21f, 20, 50, 0.59f, kMissing, kMissing, kMissing, kMissing, kMissing, kMissing, kMissing,
       kMissing, kMissing, kMissing, kMissing, kMissing},
      {180, 1.31f, 20, 50, 0.20f, kMissing, kMissing, kMissing, 0.01f, 0.087f, 0.032f, 0.137f,
       kMissing, kMissing, kMissing, kMissing, kMissing},
  };
  ClearRunLog();
  test::SoilState s = test::StateFromRows(rows);
  EXPECT_FALSE(FatalErrorOccurred);
  EXPECT_FALSE(RunLogLines().empty());  // the defaults are reported
  const SoilProfile& p = s.Profile;
  for (const LayerSingles* a :
       {&p.AirDry, &p.LayerTop, &p.BD, &p.CaCo, &p.Clay, &p.Thick, &p.DUL, &p.EvapWeight,
        &p.KInfil, &p.LL, &p.OC, &p.Sand, &p.SAT, &p.SHF, &p.Silt, &p.SW, &p.SWCN,
        &p.DrainCoef, &p.TotN, &p.LayerMid, &p.LayerBottom, &p.pH}) {
    for (int i = 0; i <= p.NL; ++i) EXPECT_GE((*a)[i], 0) << "layer " << i;
  }
  for (int i = 1; i <= p.NL; ++i) {
    EXPECT_GT(p.DUL[i], p.LL[i]);
    EXPECT_GT(p.SAT[i], p.DUL[i]);
    EXPECT_GT(p.SWCN[i], 0);
  }
  for (const ElementPools* e : {&s.C, &s.N, &s.P}) {
    for (const PoolArray* a : {&e->ActIno, &e->SloIno, &e->Labile, &e->ActOrg, &e->SloOrg,
                               &e->ResOrg, &e->Sol}) {
      for (double v : *a) EXPECT_GE(v, 0);
    }
  }
  for (double v : s.Params.DepthFactor) EXPECT_GE(v, 0);
  for (double v : s.Params.ClayFactor) EXPECT_GT(v, 0);
  ClearRunLog();
}

}  // namespace
}  // namespace kelvo::soil
