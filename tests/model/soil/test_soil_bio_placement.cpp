// Placement of fresh organic matter and fertilizer into the pools and the
// tillage mixing of the pools, checked against hand-computed shares, rates and
// the conservation of C, N and P.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "harness/soil/SoilBioTestUtil.h"
#include "model/soil/SoilBioPlacement.h"
#include "model/soil/TillSoilBio.h"

namespace kelvo::soil {
namespace {

using test::CountLines;
using test::RunLogLinesCount;
using test::SmallSoil;
using test::StartDay;

// Checks where residue, fertilizer and tillage put matter, using layers of 2, 5, 8 and 11 cm so
// that thickness shares are easy to work out by hand. Each of the three fixtures prepares one
// batch, application or soil, and its helper passes that to the model along with the soil's pools.
// Index -1 is the standing dead, 0 the surface and 1 to 4 the soil layers. Sum covers that whole
// range, so matter that lands in an unexpected slot still shows up in conservation checks.
double Sum(const PoolArray& a) { return SumDoubles(a, a.Lower(), a.Upper()); }

// The batch brings 400 kg C, 20 kg N and 2 kg P. Slow and intermediate C are given in percent and
// rapid C is the rest: 80, 120 and 200 kg. N has only a slow and a rapid part.
class FOMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDay();
    batch.Amount = 1000;
    batch.PctC = 40;
    batch.PctN = 2;
    batch.PctP = 0.2;
    batch.SlowCPct = 20;
    batch.IntermdCPct = 30;
    batch.SlowNPct = 25;
    soil.C.SloFOMRate.Fill(0.01);
    soil.C.IntFOMRate.Fill(0.05);
    soil.C.RapFOMRate.Fill(0.2);
  }
  void Place() {
    FOM_Placement(batch, slo, inter, rap, soil.C, soil.N, soil.P, soil.Params,
                  soil.Profile.Thick, soil.Profile.NL, cIn, nIn, pIn);
  }
  SmallSoil soil{2, 5, 8, 11};
  FOMBatch batch;
  // Zero rates mean that the caller gives none; FOM_Placement then fills these arrays from the
  // pool's rates, so they are outputs as well as inputs.
  RateArray slo{}, inter{}, rap{};
  double cIn = 0, nIn = 0, pIn = 0;
};

// Of the 20 kg N, 10 % is set aside as volatile, leaving 18. Labile N is then raised from 3 to 5,
// which takes 2 more, and the remaining 16 splits into 4 slow and 12 rapid. The reported input is
// still the full 20.
TEST_F(FOMTest, SurfaceResidueTopsUpLabileNitrogen) {
  batch.PctIncorp = 0;
  batch.VolNFrac = 0.1;
  soil.N.Labile[0] = 3;
  Place();
  EXPECT_NEAR(soil.N.ResVolatile, 2.0, 1e-12);
  EXPECT_DOUBLE_EQ(soil.N.Labile[0], 5.0);
  EXPECT_NEAR(soil.N.SloFOM[0] + soil.N.RapFOM[0], 16.0, 1e-12);
  EXPECT_NEAR(soil.N.SloFOM[0], 4.0, 1e-12);
  EXPECT_NEAR(soil.C.SloFOM[0], 80.0, 1e-12);
  EXPECT_NEAR(soil.C.IntFOM[0], 120.0, 1e-12);
  EXPECT_NEAR(soil.C.RapFOM[0], 200.0, 1e-12);
  // P: 2 kg/ha > 5? no: no top-up.
  EXPECT_NEAR(soil.P.RapFOM[0], 2.0, 1e-12);
  EXPECT_NEAR(cIn, 400, 1e-9);
  EXPECT_NEAR(nIn, 20, 1e-9);
  EXPECT_NEAR(pIn, 2, 1e-9);
  EXPECT_NEAR(soil.Params.RapFOMNC[0], 12.0 / 200, 1e-12);
  EXPECT_EQ(RunLogLinesCount(), 0);
}

TEST_F(FOMTest, WorkedInByThicknessDownToTheDepth) {
  batch.PctIncorp = 100;
  batch.Depth = 20;
  Place();
  // A depth of 20 cm covers 2, 5 and 8 cm fully and only 5 of layer 4's 11 cm; each is divided by
  // 20.
  const double shares[] = {0.1, 0.25, 0.4, 0.25};
  for (int L = 1; L <= 4; ++L) {
    EXPECT_NEAR(soil.C.SloFOM[L], 80 * shares[L - 1], 1e-9) << L;
    EXPECT_NEAR(soil.P.RapFOM[L], 2 * shares[L - 1], 1e-9) << L;
  }
  EXPECT_DOUBLE_EQ(soil.C.SloFOM[0], 0.0);
  EXPECT_EQ(CountLines("mass balance"), 0);
}

// The first sum shows that nothing landed outside the expected slot, the second that the whole 400
// kg C arrived there. A depth of -99 means standing, whatever the incorporated percentage.
TEST_F(FOMTest, WhereTheBatchGoes) {
  struct {
    const char* name;
    double pctIncorp, depth;
    int distMode;
    float distDepth;
    int layer;
  } cases[] = {{"incorporated at depth 0", 100, 0, 0, 0, 1},
               {"left on the surface", 0, 10, 0, 0, 0},
               {"standing", 30, -99, 0, 0, -1},
               {"distribution within layer 1", 100, 1, 1, 1.5f, 1}};
  for (const auto& c : cases) {
    SmallSoil fresh{2, 5, 8, 11};
    // Fresh pools for each case, since placement adds to what is already there.
    soil = fresh;
    batch.PctIncorp = c.pctIncorp;
    batch.Depth = c.depth;
    batch.DistMode = c.distMode;
    batch.DistDepth = c.distDepth;
    // A distribution depth of 1.5 cm ends inside layer 1, so that layer must get everything and
    // this 0.3 must not be applied.
    batch.Distribution[1] = 0.3f;
    Place();
    EXPECT_NEAR(Sum(soil.C.SloFOM) + Sum(soil.C.IntFOM) + Sum(soil.C.RapFOM),
                soil.C.SloFOM[c.layer] + soil.C.IntFOM[c.layer] + soil.C.RapFOM[c.layer], 1e-9)
        << c.name;
    EXPECT_NEAR(soil.C.SloFOM[c.layer] + soil.C.IntFOM[c.layer] + soil.C.RapFOM[c.layer], 400,
                1e-9)
        << c.name;
  }
  EXPECT_DOUBLE_EQ(soil.N.ResVolatile, 0.0);
  EXPECT_EQ(CountLines("mass balance"), 0);
}

TEST_F(FOMTest, DistributionSharesDownToTheDistributionDepth) {
  batch.PctIncorp = 100;
  batch.DistMode = 1;
  batch.DistDepth = 20;  // inside layer 4
  const float shares[] = {0.5f, 0.3f, 0.1f, 0.1f};
  for (int L = 1; L <= 4; ++L) batch.Distribution[L] = shares[L - 1];
  Place();
  // 15 is the rapid N, 75 % of 20. Layer 4 gets its full given share although the distribution
  // depth ends inside it. The wider tolerance allows for shares held as floats.
  for (int L = 1; L <= 4; ++L) EXPECT_NEAR(soil.N.RapFOM[L], 15 * shares[L - 1], 1e-6) << L;
  EXPECT_EQ(CountLines("mass balance"), 0);
  // Shares that do not add up to 1 lose matter, which the checks report.
  batch.Distribution[4] = 0;
  Place();
  EXPECT_EQ(CountLines("FOM C mass balance error on " + CurrentDate.DateText + " : -39.99999"), 1);
  EXPECT_EQ(CountLines("FOM N mass balance error on "), 1);
}

// 100 kg at 0.01 meets 100 kg at 0.03, giving 200 kg at 0.02. The 1 cm depth keeps it all in layer
// 1.
TEST_F(FOMTest, RateIsTheCarbonWeightedMean) {
  batch.PctIncorp = 100;
  batch.Depth = 1;
  batch.SlowCPct = 100;
  batch.IntermdCPct = 0;
  batch.Amount = 250;  // 100 kg C, all slow
  soil.C.SloFOM[1] = 100;
  slo.Fill(0.03);
  Place();
  EXPECT_NEAR(soil.C.SloFOM[1], 200, 1e-9);
  EXPECT_NEAR(soil.C.SloFOMRate[1], 0.02, 1e-12);
}

// Zero is a valid amount and logs nothing, unlike the missing value -99.
TEST_F(FOMTest, ZeroAmountOnlyFillsRatesAndRatios) {
  batch.Amount = 0;
  Place();
  EXPECT_DOUBLE_EQ(rap[2], 0.2);  // the caller's zero rates take the pool's
  EXPECT_DOUBLE_EQ(Sum(soil.C.RapFOM), 0.0);
  EXPECT_EQ(RunLogLinesCount(), 0);
}

// Rapid C is what the other two leave, and 70 + 40 would leave -10 %.
TEST_F(FOMTest, SharesAboveHundredWarn) {
  batch.SlowCPct = 70;
  batch.IntermdCPct = 40;
  batch.Depth = 10;
  batch.PctIncorp = 100;
  Place();
  EXPECT_EQ(CountLines("%Slow + %Intermediate FOM pool C > 100 on " + CurrentDate.DateText +
                       " [FOM_Placement]"),
            1);
}

// Used as a number, -99 would take matter out of the pools, so every slot from the standing dead
// down is checked for a negative value.
TEST_F(FOMTest, MissingAmountPlacesNothing) {
  batch.Amount = -99;
  batch.PctIncorp = 50;
  Place();
  EXPECT_EQ(CountLines("Residue amount or content missing"), 1);
  for (int L = -1; L <= 4; ++L) {
    EXPECT_GE(soil.C.RapFOM[L], 0);
    EXPECT_GE(soil.N.RapFOM[L], 0);
  }
  EXPECT_DOUBLE_EQ(cIn, 0.0);
}

// Carbon, N and P each have their own amount and release rate by layer. Organic carbon and pH are
// set because the urea part of the N rate depends on them.
class FertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDay();
    app.CAmount = 10;
    app.NAmount = 50;
    app.PAmount = 5;
    app.Depth = 20;
    cRate.Fill(0.1);
    nRate.Fill(0.1);
    pRate.Fill(0.1);
    for (int L = 1; L <= 4; ++L) {
      soil.Profile.OC[L] = 1;
      soil.Profile.pH[L] = 7;
    }
  }
  void Place() {
    Fertilizer_Placement(app, cRate, nRate, pRate, soil.C, soil.N, soil.P, soil.Profile.Thick,
                         soil.Profile.OC, soil.Profile.pH, soil.Profile.NL, cIn, nIn, pIn);
  }
  SmallSoil soil{2, 5, 8, 11};
  FertilizerApplication app;
  RateArray cRate{}, nRate{}, pRate{};
  double cIn = 0, nIn = 0, pIn = 0;
};

// The volatile fraction applies to surface N only: fully worked in, all 50 kg reaches the layers
// and FertVolatile stays 0.
TEST_F(FertTest, WorkedInByThickness) {
  app.PctIncorp = 100;
  soil.N.FertVolFrac = 0.2;
  Place();
  const double shares[] = {0.1, 0.25, 0.4, 0.25};
  for (int L = 1; L <= 4; ++L) EXPECT_NEAR(soil.N.Fert[L], 50 * shares[L - 1], 1e-9) << L;
  EXPECT_DOUBLE_EQ(soil.N.Fert[0], 0.0);
  EXPECT_DOUBLE_EQ(soil.N.FertVolatile, 0.0);
  EXPECT_NEAR(nIn, 50, 1e-12);
  EXPECT_EQ(RunLogLinesCount(), 0);
}

// Of the 50 kg N, 20 % or 10 kg is held in FertVolatile and 40 enters the surface pool. Carbon has
// no such loss.
TEST_F(FertTest, SurfaceNitrogenWaitsForVolatilization) {
  app.PctIncorp = 0;
  soil.N.FertVolFrac = 0.2;
  Place();
  EXPECT_NEAR(soil.N.FertVolatile, 10, 1e-12);
  EXPECT_NEAR(soil.N.Fert[0], 40, 1e-12);
  EXPECT_NEAR(soil.C.Fert[0], 10, 1e-12);
  EXPECT_DOUBLE_EQ(soil.N.Fert[1], 0.0);
}

// (10 x 0.2 + 30 x 0.04) / 40 = 0.08.
TEST_F(FertTest, ReleaseRateIsTheMassWeightedMean) {
  app.PctIncorp = 0;
  app.NAmount = 30;
  nRate.Fill(0.04);
  soil.N.Fert[0] = 10;
  soil.N.FertRate[0] = 0.2;
  Place();
  EXPECT_NEAR(soil.N.Fert[0], 40, 1e-12);
  EXPECT_NEAR(soil.N.FertRate[0], 0.08, 1e-12);
}

// The given rate and the urea rate are blended by UreaFrac and written back into the caller's
// nRate. Layer 1 has a urea rate of 0.526; the poorer, more acid layer 2 gets 0.25.
TEST_F(FertTest, UreaHydrolysisRate) {
  app.UreaFrac = 0.5;
  soil.Profile.OC[2] = 0.1f;
  soil.Profile.pH[2] = 5;
  Place();
  EXPECT_NEAR(nRate[1], 0.5 * 0.1 + 0.5 * 0.526, 1e-6);
  EXPECT_NEAR(nRate[2], 0.5 * 0.1 + 0.5 * 0.25, 1e-9);
  EXPECT_DOUBLE_EQ(nRate[0], 0.1);  // the surface keeps the application's rate
}

// With pure urea the blend is the urea rate itself, so the 0.25 used for a missing pH shows
// directly in nRate.
TEST_F(FertTest, MissingSoilAndAmountValuesAreGuarded) {
  app.UreaFrac = 1;
  app.PAmount = -99;
  soil.Profile.pH[1] = -99;
  Place();
  EXPECT_NEAR(nRate[1], 0.25, 1e-12);
  EXPECT_EQ(CountLines("Soil pH or OC missing"), 1);
  EXPECT_EQ(CountLines("Fertilizer amount missing"), 1);
  for (int L = -1; L <= 4; ++L) EXPECT_GE(soil.P.Fert[L], 0);
  EXPECT_EQ(CountLines("mass balance"), 0);
}

// Pools that grow with depth make any mixing visible. The arguments of Till are depth in cm,
// knock-down fraction, mixing fraction and decomposition boost.
class TillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDay();
    PhosphorusOn = false;
    for (int L = 0; L <= 4; ++L) {
      soil.C.ResOrg[L] = 100 * (L + 1);
      soil.N.Labile[L] = 10 * (L + 1);
    }
  }
  void Till(float depth, float knDn, float mix, float decomFac) {
    TillSoilBio(soil.Profile, soil.C, soil.N, soil.P, soil.CF, soil.NF, soil.PF, depth, knDn, mix,
                decomFac, soil.Params.DecompFactor, soil.Params.DecompSettled,
                soil.Params.DecompTilled);
  }
  SmallSoil soil{2, 5, 8, 11};
};

// 15 cm is exactly the first three layers. They and the surface pool their 1000 kg and share it by
// thickness: 133.3, 333.3 and 533.3. Layer 4 is not reached.
TEST_F(TillTest, CompleteMixingSharesByThickness) {
  Till(15, 0, 1, 0);  // T = 3
  const double total = 100 + 200 + 300 + 400;
  EXPECT_NEAR(soil.C.ResOrg[0], 0, 1e-12);
  EXPECT_NEAR(soil.C.ResOrg[1], total * 2 / 15, 1e-9);
  EXPECT_NEAR(soil.C.ResOrg[2], total * 5 / 15, 1e-9);
  EXPECT_NEAR(soil.C.ResOrg[3], total * 8 / 15, 1e-9);
  EXPECT_DOUBLE_EQ(soil.C.ResOrg[4], 500.0);
}

TEST_F(TillTest, NoMixingStillKnocksDownAndBoosts) {
  soil.C.RapFOM[-1] = 25;
  soil.N.RapFOM[-1] = 4;
  soil.N.FertVolatile = 8;
  Till(10, 0.5, 0, 2);
  // Knock-down works on what exceeds the 5 kg/ha that stays standing: 0.5 x (25 - 5) = 10.
  EXPECT_NEAR(soil.C.RapFOM[-1], 15, 1e-6);
  EXPECT_NEAR(soil.C.RapFOM[0], 10, 1e-6);
  EXPECT_NEAR(soil.CF.TillRapFOM, 10, 1e-6);
  EXPECT_DOUBLE_EQ(soil.N.RapFOM[-1], 4.0);  // 5 kg/ha or less stays standing
  EXPECT_DOUBLE_EQ(soil.C.ResOrg[1], 200.0);
  EXPECT_DOUBLE_EQ(soil.N.FertVolatile, 8.0);
  // Layer centres 1, 4.5 and 11 cm against a 10 cm tillage.
  EXPECT_NEAR(soil.Params.DecompFactor[1], 3.0, 1e-6);
  // The boost fades with the logarithm of the layer's centre depth, here to about 1.69, and is
  // gone once the centre lies below the tillage depth, as in layer 3.
  EXPECT_NEAR(soil.Params.DecompFactor[2], 1 + 2 * (1 - std::log(4.5) / std::log(10.0)), 1e-6);
  EXPECT_NEAR(soil.Params.DecompFactor[3], 1.0, 1e-6);
  EXPECT_DOUBLE_EQ(soil.Params.DecompFactor[4], 1.0);
  // A weaker second tillage does not lower the multiplier.
  Till(10, 0, 0, 0.5);
  EXPECT_NEAR(soil.Params.DecompFactor[1], 3.0, 1e-6);
}

// Mixing at 0.5 works in half of the 10 kg, split 2/7 and 5/7 over the 7 cm, and the rest stays
// volatile. The 14 in the sum is both volatile stores together.
TEST_F(TillTest, VolatileNitrogenIsWorkedIn) {
  soil.N.FertVolatile = 10;
  soil.N.ResVolatile = 4;
  const double before = Sum(soil.N.Fert) + Sum(soil.N.RapFOM) + 14;
  Till(7, 0, 0.5, 0);  // T = 2
  EXPECT_NEAR(soil.N.FertVolatile, 5, 1e-12);
  EXPECT_NEAR(soil.N.Fert[1], 0.5 * 2 / 7 * 10, 1e-9);
  EXPECT_NEAR(soil.N.Fert[2], 0.5 * 5 / 7 * 10, 1e-9);
  EXPECT_NEAR(Sum(soil.N.Fert) + Sum(soil.N.RapFOM) + soil.N.FertVolatile + soil.N.ResVolatile,
              before, 1e-12);
}

// Depths run from negative through the exact profile bottom, 26 cm, to far below it. At 1 cm the
// logarithm of the depth is 0, and at 0 or less it is undefined, hence the finite check on the
// multiplier.
TEST_F(TillTest, TotalsAreKeptWhateverTheDepth) {
  soil.C.ResOrg[0] = 31234.5678;
  soil.C.ResOrg[1] = 12345.678;
  for (float depth : {-5.0f, 0.0f, 1.0f, 12.0f, 26.0f, 300.0f}) {
    // Taken anew for each depth because the pools carry over from the previous tillage.
    const double before = Sum(soil.C.ResOrg);
    const double labile = Sum(soil.N.Labile);
    Till(depth, 0.3f, 0.37f, 1.5f);
    EXPECT_NEAR(Sum(soil.C.ResOrg), before, 1e-9) << depth;
    EXPECT_NEAR(Sum(soil.N.Labile), labile, 1e-9) << depth;
    for (int L = 1; L <= 4; ++L) EXPECT_TRUE(std::isfinite(soil.Params.DecompFactor[L]));
  }
}

// Even at depth 0 the surface's 100 kg joins layer 1's 200, but the multiplier stays 1 despite the
// boost of 2.
TEST_F(TillTest, ShallowTillageMixesTheSurfaceAndLayerOneWithoutBoost) {
  Till(0, 0, 1, 2);
  EXPECT_NEAR(soil.C.ResOrg[1], 300, 1e-9);
  EXPECT_DOUBLE_EQ(soil.C.ResOrg[2], 300.0);
  EXPECT_DOUBLE_EQ(soil.Params.DecompFactor[1], 1.0);
}

TEST_F(TillTest, MissingImplementFactorsAreHeldToTheirRange) {
  soil.C.RapFOM[-1] = 3;
  const double before = Sum(soil.C.ResOrg);
  Till(10, -99, -99, -99);
  EXPECT_EQ(CountLines("Tillage factors outside their range on " + CurrentDate.DateText), 1);
  EXPECT_DOUBLE_EQ(soil.C.RapFOM[-1], 3.0);
  EXPECT_NEAR(Sum(soil.C.ResOrg), before, 1e-9);
  EXPECT_DOUBLE_EQ(soil.Params.DecompFactor[1], 1.0);
}

// Unlike Till's pools, v is averaged as a concentration: 36 / 15 = 2.4. Mixing at 0.5 moves each
// value halfway there, so 1 becomes 1.7 and 3 becomes 2.7. A range whose first layer is below its
// last changes nothing.
TEST(MixLayersD, ThicknessWeightedMean) {
  SmallSoil soil{2, 5, 8};
  PoolArray v(-1, 3);
  v[1] = 1;
  v[2] = 2;
  v[3] = 3;
  MixLayersD(1, 3, soil.Profile.Thick, soil.Profile.LayerBottom, v, 0.5f);
  const double mean = (2 * 1 + 5 * 2 + 8 * 3) / 15.0;
  EXPECT_NEAR(v[1], 0.5 * mean + 0.5, 1e-12);
  EXPECT_NEAR(v[3], 0.5 * mean + 1.5, 1e-12);
  MixLayersD(2, 1, soil.Profile.Thick, soil.Profile.LayerBottom, v, 1);  // empty range
  EXPECT_NEAR(v[1], 0.5 * mean + 0.5, 1e-12);
}

}  // namespace
}  // namespace kelvo::soil
