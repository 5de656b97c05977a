// The decay rule, the daily environment factors and the day's transformations
// of the soil pools, checked against values computed by hand from the
// formulas.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Globals.h"
#include "harness/soil/SoilBioTestUtil.h"
#include "model/soil/SoilBio.h"

namespace kelvo::soil {
namespace {

using test::CountLines;
using test::SmallSoil;
using test::StartDay;

// A rate as DecayAmount takes it: a float widened to double.
double F(float rate) { return rate; }

struct DecayCase {
  const char* name;
  double amount;
  float rate;
  double F1, F2, F3, F4, F5, F6, F7, F8;
  double expected;
};

TEST(DecayAmount, FollowsTheThresholdAndTheLimitingFactors) {
  const DecayCase cases[] = {
      {"exactly 5 kg/ha does not decay", 5, 0.1f, 1, 1, 1, 1, 1, 1, 1, 1, 0},
      {"just above 5 decays", 5.000001, 0.1f, 1, 1, 1, 1, 1, 1, 1, 1, 0.1f * 5.000001},
      {"negative amount", -3, 0.1f, 1, 1, 1, 1, 1, 1, 1, 1, 0},
      {"wet multiplies", 100, 0.1f, 1, 1.5, 1, 1, 1, 1, 1, 1, 1.5 * F(0.1f) * 100},
      {"dry limits", 100, 0.1f, 1, 0.5, 1, 1, 1, 1, 1, 1, 0.5 * F(0.1f) * 100},
      {"wet with depth limit", 100, 0.1f, 1, 1.5, 1, 1, 1, 1, 0.4, 1, 1.5 * 0.4 * F(0.1f) * 100},
      {"smallest limit counts", 100, 0.1f, 1, 0.9, 0.3, 0.8, 0.7, 1, 1, 1, 0.3 * F(0.1f) * 100},
      {"multipliers multiply", 100, 0.1f, 0.8, 1, 1, 1, 1, 1.2, 1, 2, 0.8 * 1.2 * 2 * F(0.1f) * 100},
      {"never more than the pool", 100, 0.5f, 1, 2, 1, 1, 1, 1.4, 1, 3, 100},
      {"negative factor gives none", 100, 0.1f, 1, 1, 1, 1, 1, -0.1, 1, 1, 0},
  };
  for (const DecayCase& c : cases) {
    EXPECT_NEAR(DecayAmount(c.amount, c.rate, c.F1, c.F2, c.F3, c.F4, c.F5, c.F6, c.F7, c.F8),
                c.expected, 1e-9)
        << c.name;
  }
}

class EnvFactors : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDay();
    PhosphorusOn = true;
    soil.Profile.SAT[1] = 0.45f;
    soil.Profile.SW[1] = 0.2f;
    soil.Profile.OC[1] = 0.25f;
    soil.Profile.ST[1] = 20;
    soil.Profile.AirDry[1] = 0.05f;
  }
  void TearDown() override { PhosphorusOn = false; }
  void Run(float TAir, float Rain) {
    SoilBioEnvFactors(TAir, Rain, soil.Profile, soil.C, soil.N, soil.P, soil.Params);
  }
  SmallSoil soil{10};
};

TEST_F(EnvFactors, RainSetsTheSurfaceAndStandingMoisture) {
  Run(20, 0.1f);
  EXPECT_DOUBLE_EQ(soil.Params.MoistFactor[-1], 2.0);
  EXPECT_DOUBLE_EQ(soil.Params.MoistFactor[0], 1.0);
  EXPECT_DOUBLE_EQ(soil.Params.MulchTransferFactor, 1.0);
  Run(20, 0.6f);
  EXPECT_DOUBLE_EQ(soil.Params.MulchTransferFactor, 5.0);
  soil.Profile.SW[1] = 0.1f;  // SW - AirDry = 0.05
  Run(20, 0);
  EXPECT_DOUBLE_EQ(soil.Params.MoistFactor[-1], 0.1);
  EXPECT_NEAR(soil.Params.MoistFactor[0], 0.048 * 16.66, 1e-6);
}

TEST_F(EnvFactors, SoilMoistureCurve) {
  struct {
    float SW;
    double expected;
  } cases[] = {{0.07f, 0.02},
               {0.095f, 0.51},
               {0.2f, 1 - 0.98 / (std::pow(0.13 / 0.025, 3) + 1)},  // about 1
               {0.41f, 1 - 1 / (std::pow(0.04 / 0.02, 3) + 1)},     // wet: 1 - SatFactor
               {0.045f, 0.0},                                      // the pole
               {0.04f, 0.0},                                       // dry soil: no decay
               {0.0f, 0.0}};
  for (const auto& c : cases) {
    soil.Profile.SW[1] = c.SW;
    Run(20, 0);
    EXPECT_NEAR(soil.Params.MoistFactor[1], c.expected, 3e-4) << "SW " << c.SW;
  }
}

TEST_F(EnvFactors, SaturationStopsDecay) {
  soil.Profile.SW[1] = 0.45f;
  Run(20, 0);
  EXPECT_DOUBLE_EQ(soil.Params.SatFactor[1], 1.0);
  EXPECT_DOUBLE_EQ(soil.Params.MoistFactor[1], 0.0);
  soil.Profile.SW[1] = 0.43f;  // 0.02 below saturation
  Run(20, 0);
  EXPECT_NEAR(soil.Params.SatFactor[1], 0.5, 1e-5);
  soil.Profile.SW[1] = 0.47f;  // above saturation, at the pole of the formula
  Run(20, 0);
  EXPECT_DOUBLE_EQ(soil.Params.SatFactor[1], 1.0);
  EXPECT_DOUBLE_EQ(soil.Params.MoistFactor[1], 0.0);
}

TEST_F(EnvFactors, OrganicCarbonFactor) {
  Run(20, 0);
  EXPECT_NEAR(soil.Params.OCFactor[1], 0.5, 1e-9);  // OC 0.25 %
  soil.Profile.OC[1] = -99;                          // missing
  Run(20, 0);
  EXPECT_DOUBLE_EQ(soil.Params.OCFactor[1], 0.0);
}

TEST_F(EnvFactors, TemperatureFactor) {
  Run(20, 0);
  EXPECT_NEAR(soil.Params.TempFactor[1], 0.177 * std::exp(1.38), 1e-9);
  EXPECT_NEAR(soil.Params.TempFactor[1], 0.704, 5e-4);
  EXPECT_NEAR(soil.Params.TempFactor[0], 0.704, 5e-4);  // the air's
  soil.Profile.ST[1] = 40;
  Run(60, 0);
  EXPECT_NEAR(soil.Params.TempFactor[1], 1.203, 1e-9);
  EXPECT_DOUBLE_EQ(soil.Params.TempFactor[0], 0.0);  // falling branch held at 0
}

TEST_F(EnvFactors, NutrientLimitation) {
  soil.C.ActOrg[1] = 1000;
  soil.C.RapFOM[0] = 1000;
  soil.N.Labile[1] = 5;  // exactly 5: none in a soil layer
  soil.N.Labile[0] = 5;  // computed from the ratio at the surface
  soil.P.Labile[1] = 2;
  soil.P.Labile[0] = 6;
  Run(20, 0);
  EXPECT_DOUBLE_EQ(soil.Params.NLimFactor[1], 0.0);
  EXPECT_NEAR(soil.Params.NLimFactor[0], 0.5, 1e-12);     // 0.005 / 0.01
  EXPECT_DOUBLE_EQ(soil.Params.PLimFactor[1], 0.0);
  EXPECT_NEAR(soil.Params.PLimFactor[0], 1.0, 1e-12);     // 0.006 > 0.003
  soil.N.Labile[1] = 50;
  soil.C.ActOrg[1] = 0;  // no carbon
  Run(20, 0);
  EXPECT_DOUBLE_EQ(soil.Params.NLimFactor[1], 0.0);
  EXPECT_DOUBLE_EQ(soil.Params.PLimFactor[1], 0.0);
}

TEST_F(EnvFactors, PhosphorusOffKeepsItsFactor) {
  PhosphorusOn = false;
  soil.Params.PLimFactor.Fill(1.0);
  Run(20, 0);
  EXPECT_DOUBLE_EQ(soil.Params.PLimFactor[1], 1.0);
}

// The day's transformations on a one-layer soil with every factor 1.
class Transform : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDay();
    PhosphorusOn = false;
  }
  void TearDown() override { PhosphorusOn = false; }
  void Run() {
    SoilBioTransform(soil.C, soil.N, soil.P, soil.CF, soil.NF, soil.PF, soil.Profile,
                     soil.Params, nut[0], nut[1], crop, cRet, nRet, pRet);
  }
  SmallSoil soil{10};
  CropNutrient nut[2];
  SoilBioCrop crop;
  SoilBioTotals totals;
  double cRet = 0, nRet = 0, pRet = 0;
};

TEST_F(Transform, StandingDeadRespiresOnlyItsRapidPool) {
  soil.C.RapFOM[-1] = 100;
  soil.C.RapFOMRate[-1] = 0.1;
  soil.C.IntFOM[-1] = 100;
  soil.C.IntFOMRate[-1] = 0.1;
  soil.C.RapFOM[1] = 100;
  soil.C.RapFOMRate[1] = 0.1;
  soil.N.Labile[1] = 50;  // feeds the N the layer's decay immobilises
  soil.Params.RapFOMCO2Frac = 0.6;
  Run();
  EXPECT_NEAR(soil.CF.RapFOMCO2[-1], F(0.1f) * 100, 1e-9);
  EXPECT_DOUBLE_EQ(soil.CF.RapFOMToActOrg[-1], 0.0);
  EXPECT_DOUBLE_EQ(soil.CF.IntFOMCO2[-1], 0.0);
  EXPECT_NEAR(soil.CF.RapFOMCO2[1], 0.6 * F(0.1f) * 100, 1e-9);
  EXPECT_NEAR(soil.CF.RapFOMToActOrg[1], 0.4 * F(0.1f) * 100, 1e-9);
  EXPECT_DOUBLE_EQ(soil.C.RapFOM[1], 100.0);  // pools untouched
}

TEST_F(Transform, LabileLossUsesTheNitrogenAboveFive) {
  soil.N.LabileRate = 0.05;
  soil.Params.SatFactor[1] = 1;
  soil.Params.OCFactor[1] = 1;
  soil.N.Labile[1] = 10;
  Run();
  EXPECT_DOUBLE_EQ(soil.NF.LabileLoss[1], 0.0);
  soil.N.Labile[1] = 10.5;
  Run();
  EXPECT_NEAR(soil.NF.LabileLoss[1], F(0.05f) * 5.5, 1e-9);
  soil.N.Labile[0] = 50;  // the surface has no saturation factor: no loss
  Run();
  EXPECT_DOUBLE_EQ(soil.NF.LabileLoss[0], 0.0);
}

TEST_F(Transform, ActiveOrganicMatterAboveTheResistantShare) {
  soil.C.ActOrgRate = 0.1;
  soil.C.ResOrg[1] = 1000;
  soil.C.ActOrg[1] = 45;  // 0.04 x 1000 + 5: no decay
  soil.Params.ActOrgCO2Frac = 0.6;
  Run();
  EXPECT_DOUBLE_EQ(soil.CF.ActOrgCO2[1] + soil.CF.ActOrgToSloOrg[1], 0.0);
  soil.C.ActOrg[1] = 140;
  Run();
  EXPECT_NEAR(soil.CF.ActOrgCO2[1] + soil.CF.ActOrgToSloOrg[1], F(0.1f) * 100, 1e-9);
  EXPECT_NEAR(soil.CF.ActOrgCO2[1], 0.6 * F(0.1f) * 100, 1e-9);
}

TEST_F(Transform, PhosphorusFluxesOnlyWithThePhosphorusSwitch) {
  soil.P.ActIno[1] = 100;
  soil.P.ActInoRate = 0.01;
  soil.P.ActInoToLabRate = 0.004;
  Run();
  EXPECT_DOUBLE_EQ(soil.PF.ActInoToLabile[1], 0.0);
  PhosphorusOn = true;
  Run();
  EXPECT_NEAR(soil.PF.ActInoToLabile[1], F(0.004f) * 100, 1e-9);
  EXPECT_NEAR(soil.PF.ActInoToSloIno[1], F(static_cast<float>(0.01 - 0.004)) * 100, 1e-9);
}

TEST_F(Transform, SurfaceTransferAndVolatilization) {
  soil.Params.MulchToSoilRate = 0.01;
  soil.Params.MulchTransferFactor = 5;
  soil.C.ActOrg[0] = 1000;
  soil.N.ActOrg[0] = 4;  // N below its own threshold: stays
  soil.N.FertVolatile = 20;
  soil.N.FertVolRate = 0.1;
  soil.Params.TempFactor[0] = 0.5;
  Run();
  EXPECT_NEAR(soil.CF.ActOrgToLayer1, F(0.01f) * 1000 * 5, 1e-9);
  EXPECT_DOUBLE_EQ(soil.NF.ActOrgToLayer1, 0.0);
  EXPECT_NEAR(soil.NF.FertVolLoss, F(0.1f) * 20 * 0.5, 1e-9);
}

// Straw of C:N 100 decaying into active organic matter (C:N 8) in a layer
// whose labile N is just above 5 kg/ha, as after a cereal harvest: the decay
// immobilises 9.25 kg/ha N (200 x 0.45 / 8 - 200 x 0.01), more than the pool
// holds, so it is held back to what the pool feeds, and C and N stay whole.
TEST_F(Transform, FreshDecayImmobilisesNoMoreNitrogenThanTheLabilePoolHolds) {
  struct Case {
    const char* name;
    double labile;
    double share;  // of the full decay that goes ahead
  };
  const Case cases[] = {
      {"enough labile N: the full decay", 50, 1.0},
      {"5.5 kg/ha feed 5.5 of the 9.25 the decay needs", 5.5, 5.5 / (F(0.2f) * 1000 * 0.04625)},
      {"an empty pool stops the immobilising decay", 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartDay();
    SmallSoil s{10};
    soil = std::move(s);
    soil.C.RapFOM[1] = 1000;
    soil.C.RapFOMRate[1] = 0.2;
    soil.Params.RapFOMCO2Frac = 0.55;
    soil.Params.RapFOMNC[1] = 0.01;
    soil.N.RapFOM[1] = 10;
    soil.N.Labile[1] = c.labile;
    soil.N.LabInSol = 0.8;
    const double n0 = soil.N.Labile[1] + soil.N.RapFOM[1] + soil.N.ActOrg[1];
    Run();
    const double decay = F(0.2f) * 1000 * c.share;
    EXPECT_NEAR(soil.CF.RapFOMToActOrg[1], 0.45 * decay, 1e-9);
    EXPECT_NEAR(soil.CF.RapFOMCO2[1], 0.55 * decay, 1e-9);
    IntegrateSoilBio(soil.Params, soil.C, soil.N, soil.P, soil.CF, soil.NF, soil.PF,
                     soil.Profile.ResidueMass, soil.Profile.NL, 0, 0, 0, 0, 0, totals, 0, 0);
    EXPECT_GE(soil.N.Labile[1], -1e-9);
    EXPECT_EQ(CountLines("Labile N is negative"), 0);
    EXPECT_NEAR(soil.N.Labile[1] + soil.N.RapFOM[1] + soil.N.ActOrg[1], n0, 1e-9);
    EXPECT_NEAR(soil.C.RapFOM[1] + soil.C.ActOrg[1] + totals.CO2Total, 1000, 1e-9);
    totals = SoilBioTotals{};
  }
}

// Fertilizer N released on the surface enters the soil with the day's
// infiltration (1 cm through a 10 cm layer with 1.5 cm drainable: a tenth),
// and the day's N balance stays closed.
TEST_F(Transform, SurfaceFertilizerNitrogenEntersTheSoilWithInfiltration) {
  soil.N.Labile[0] = 30;
  soil.N.Labile[1] = 2;
  soil.Profile.flowd[0] = 1;
  soil.Profile.SAT[1] = 0.45f;
  soil.Profile.DUL[1] = 0.3f;
  soil.Profile.SW[1] = 0.3f;
  soil.Profile.ST[1] = 20;
  soil.Params.KgHaToPpm[1] = 1;
  Soil_Biochemistry_MassBalance(soil.C, soil.N, soil.P, soil.CF, soil.NF, soil.PF,
                                soil.Profile.NL, 0, 0, 0, 0, 0, 0, 0);  // the start total
  test::ClearRunLog();
  Run();
  IntegrateSoilBio(soil.Params, soil.C, soil.N, soil.P, soil.CF, soil.NF, soil.PF,
                   soil.Profile.ResidueMass, soil.Profile.NL, 0, 0, 0, 0, 0, totals, 0, 0);
  EXPECT_NEAR(soil.N.Labile[0], 27, 1e-6);
  EXPECT_NEAR(soil.N.Labile[1], 5, 1e-6);
  Soil_Biochemistry_MassBalance(soil.C, soil.N, soil.P, soil.CF, soil.NF, soil.PF,
                                soil.Profile.NL, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(CountLines("Mass Balance error"), 0);
  EXPECT_EQ(CountLines("mass balance error"), 0);
}

// A growing simple crop whose demand exceeds what one layer supplies.
class CropDay : public Transform {
 protected:
  void SetUp() override {
    Transform::SetUp();
    soil.N.LabInSol = 0.8;
    soil.N.Labile[1] = 5;  // supply 4 kg/ha
    soil.Profile.RootUptake[1] = 0.05f;
    crop.Distribution[1] = 1;
    crop.CropDays = 10;
    crop.ShootMass = 80;
    crop.RootMass = 20;
    crop.FixSwitch = "y";
    crop.FixActive = 1;
    crop.FixCost = 2;
    crop.FixCap = 6;
    nut[0].PlntAtEm = nut[0].PlntAtHf = nut[0].PlntAtMt = 0.05;
    nut[0].MnMlt = 0.6;
    soil.N.InPlants = 40;  // 0.04 against a critical 0.05: demand 10
  }
};

TEST_F(CropDay, FixationLimitedByItsCapacity) {
  Run();
  EXPECT_NEAR(soil.NF.Uptake[1], 4.0, 1e-12);
  EXPECT_NEAR(soil.NF.Fixation, 3.0, 1e-6);
  EXPECT_NEAR(crop.NStress, 1 - std::pow(0.3, 4), 1e-6);
}

// A drainage day that carries all but the 5 kg/ha a layer keeps: the labile
// loss and the uptake share what transport leaves, so the three together
// never take more than the layer holds.
TEST_F(CropDay, TransportLossAndUptakeNeverTakeMoreThanTheLayerHolds) {
  struct Case {
    const char* name;
    double lossRate;
    double loss, uptake;  // expected [kg ha-1]
  };
  const Case cases[] = {
      {"the loss (1.9) and the uptake share the 5 kg/ha left", 0.02, F(0.02f) * 95,
       5 - F(0.02f) * 95},
      {"a loss of 9.5 is held to the 5 kg/ha left, no uptake", 0.1, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartDay();
    soil.N.Labile[1] = 100;
    soil.N.InPlants = 40;
    soil.N.LabileRate = c.lossRate;
    soil.Params.SatFactor[1] = 1;
    soil.Params.OCFactor[1] = 1;
    soil.Params.KgHaToPpm[1] = 1;
    soil.Profile.flowd[1] = 100;
    soil.Profile.SAT[1] = 0.45f;
    soil.Profile.DUL[1] = 0.3f;
    soil.Profile.SW[1] = 0.3f;
    soil.Profile.ST[1] = 20;
    Run();
    EXPECT_NEAR(soil.NF.FlowOut[1], 95, 1e-9);
    EXPECT_NEAR(soil.NF.LabileLoss[1], c.loss, 1e-9);
    EXPECT_NEAR(soil.NF.Uptake[1], c.uptake, 1e-9);
    IntegrateSoilBio(soil.Params, soil.C, soil.N, soil.P, soil.CF, soil.NF, soil.PF,
                     soil.Profile.ResidueMass, soil.Profile.NL, 0, 0, 0, 0, 0, totals, 10, 0);
    EXPECT_GE(soil.N.Labile[1], 0);
    EXPECT_EQ(CountLines("Labile N is negative"), 0);
  }
}

TEST_F(CropDay, NoCropNoUptakeNoFixation) {
  Run();
  crop.CropFinished = -1;
  Run();
  EXPECT_DOUBLE_EQ(soil.NF.Uptake[1], 0.0);
  EXPECT_DOUBLE_EQ(soil.NF.Fixation, 0.0);
}

TEST_F(CropDay, ReturnsWithoutCropMassCarryNoNitrogen) {
  crop.ShootMass = 0;
  crop.RootMass = 0;
  crop.TurnoverMass = 50;
  crop.TurnoverShare = 0.1f;
  crop.PctC = 40;
  crop.DistDepth = 5;
  crop.DistMode = 0;
  soil.C.RapFOMRate.Fill(0.1);
  Run();
  const double amount = static_cast<float>(50 * 0.1f) * 0.09999999999999998 * 10;
  EXPECT_NEAR(cRet, amount * 0.4, 1e-9);
  EXPECT_DOUBLE_EQ(nRet, 0.0);
  EXPECT_NEAR(soil.C.RapFOM[1], amount * 0.4, 1e-9);
  EXPECT_EQ(CountLines("mass balance"), 0);
}

TEST_F(CropDay, RootTurnoverReturnsRootsAtTheCropsContent) {
  crop.RootTurnover = 0.01f;
  crop.PctC = 40;
  crop.DistDepth = 5;
  Run();
  // 20 g/m2 of roots x 10 x 0.01 = 2 kg/ha at 4 % N (40 kg N in 1000 kg/ha).
  EXPECT_NEAR(crop.RootLoss, 0.2f, 1e-6);
  EXPECT_NEAR(cRet, 2 * 0.4, 1e-6);
  EXPECT_NEAR(nRet, 2 * 0.04, 1e-6);
}

}  // namespace
}  // namespace kelvo::soil
