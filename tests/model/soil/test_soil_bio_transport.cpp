// Nitrate transport between layers and the crop's nutrient uptake, checked
// against hand-computed values.
#include <gtest/gtest.h>

#include <cmath>

#include "harness/soil/SoilBioTestUtil.h"
#include "model/soil/Nflux.h"
#include "model/soil/NutrientUptake.h"

namespace kelvo::soil {
namespace {

using test::CountLines;
using test::SmallSoil;
using test::StartDay;

class NfluxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDay();
    for (int L = 1; L <= 3; ++L) {
      p.SAT[L] = 0.45f;
      p.DUL[L] = 0.3f;
      p.SW[L] = 0.3f;
      p.ST[L] = 20;
      soil.Params.KgHaToPpm[L] = 1 / 1.3;
    }
  }
  void Run() {
    Nflux(p.Thick, p.DUL, p.flowd, p.FlowUp, soil.Params.KgHaToPpm, p.NL, soil.NF.FlowOut,
          soil.NF.FlowNet, p.SAT, soil.N.Labile, p.ST, p.SW);
  }
  SmallSoil soil{10, 10, 10};
  SoilProfile& p = soil.Profile;
};

TEST_F(NfluxTest, NoWaterMovementMovesNothing) {
  soil.N.Labile.Fill(50);
  Run();
  for (int L = 1; L <= 3; ++L) {
    EXPECT_DOUBLE_EQ(soil.NF.FlowOut[L], 0.0);
    EXPECT_DOUBLE_EQ(soil.NF.FlowNet[L], 0.0);
  }
}

TEST_F(NfluxTest, AdvectionAndDiffusionIntoTheNextLayer) {
  soil.N.Labile[1] = 50;
  soil.N.Labile[2] = 20;
  soil.N.Labile[3] = 20;
  p.flowd[1] = 1;  // less than the drainable water (0.15 x 10 cm)
  Run();
  // Dm at 20 C is 0.6962 cm2/d; Disp = 0.6 x SW x Dm; 0.1 x Disp over 10 cm.
  const double Disp = 0.6 * 0.3f * 0.69624;
  const double expected = 50 * 1 / 10.0 - (20 / 1.3 - 50 / 1.3) * (0.1 * Disp) / 10;
  EXPECT_NEAR(soil.NF.FlowOut[1], expected, 1e-5);
  EXPECT_NEAR(soil.NF.FlowNet[1], expected, 1e-5);
  EXPECT_NEAR(soil.NF.FlowNet[2], -expected, 1e-5);
  EXPECT_DOUBLE_EQ(soil.NF.FlowOut[2], 0.0);  // no drainage below layer 1
  EXPECT_EQ(CountLines("N mass balance"), 0);
}

TEST_F(NfluxTest, ALayerKeepsFiveKilograms) {
  soil.N.Labile[1] = 6;
  p.flowd[1] = p.flowd[2] = 10;  // far more than the drainable water
  Run();
  EXPECT_NEAR(soil.NF.FlowOut[1], 1.0, 1e-12);
  // Layer 2 holds only its inflow: 5 kg/ha or less of its own sends nothing.
  EXPECT_DOUBLE_EQ(soil.NF.FlowOut[2], 0.0);
  EXPECT_NEAR(soil.NF.FlowNet[2], -1.0, 1e-12);
  soil.N.Labile[1] = 5;
  Run();
  EXPECT_DOUBLE_EQ(soil.NF.FlowOut[1], 0.0);
}

TEST_F(NfluxTest, UpwardFlowAndLeachingBalance) {
  soil.N.Labile[1] = 30;
  soil.N.Labile[2] = 60;
  soil.N.Labile[3] = 80;
  p.flowd[2] = 0.5f;
  p.flowd[3] = 2.0f;
  p.FlowUp[1] = 0.2f;  // into layer 1 from layer 2
  Run();
  double net = 0;
  for (int L = 1; L <= 3; ++L) net += soil.NF.FlowNet[L];
  EXPECT_GT(soil.NF.FlowOut[3], 0);
  EXPECT_LT(soil.NF.FlowNet[1], 0);  // layer 1 gains from below
  EXPECT_NEAR(net, soil.NF.FlowOut[3], 1e-9);
  EXPECT_EQ(CountLines("N mass balance"), 0);
}

TEST_F(NfluxTest, DryLayerIsGuarded) {
  soil.N.Labile.Fill(50);
  p.flowd[1] = 3;
  p.SW[1] = 0;
  p.ST[1] = 75;  // beyond where the viscosity formula reaches 0
  Run();
  EXPECT_TRUE(std::isfinite(soil.NF.FlowOut[1]));
  EXPECT_GE(soil.NF.FlowOut[1], 0);
  EXPECT_EQ(CountLines("Water content 0 in layer 1"), 1);
}

// Nitrogen left on the surface (broadcast fertilizer, residue) goes into
// layer 1 with the day's infiltration: advection through layer 1's thickness
// (10 cm) with at most its drainable water ((0.45 - 0.3) x 10 = 1.5 cm); the
// surface keeps 5 kg/ha. Layers 1..3 hold 2 kg/ha each and do not drain.
TEST_F(NfluxTest, InfiltrationCarriesSurfaceNitrogenIntoLayer1) {
  struct Case {
    const char* name;
    double surface;      // labile N at the surface [kg ha-1]
    float infiltration;  // flowd(0) [cm]
    double moved;        // expected into layer 1 [kg ha-1]
  };
  const Case cases[] = {
      {"1 cm of 1.5 drainable: a tenth", 30, 1.0f, 30 * 1.0 / 10},
      {"4 cm: only the drainable 1.5 cm carries N", 30, 4.0f, 30 * 1.5 / 10},
      {"0.9 moves, 1 is above the 5 kg/ha kept", 6, 4.0f, 6 * 1.5 / 10},
      {"the surface keeps 5 kg/ha", 5.5, 4.0f, 0.5},
      {"5 kg/ha or less stays", 5, 4.0f, 0},
      {"no infiltration", 30, 0.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartDay();
    soil.N.Labile.Fill(2);
    soil.N.Labile[0] = c.surface;
    p.flowd[0] = c.infiltration;
    Run();
    EXPECT_NEAR(soil.NF.FlowOut[0], c.moved, 1e-6);
    EXPECT_NEAR(soil.NF.FlowNet[0], c.moved, 1e-6);
    EXPECT_NEAR(soil.NF.FlowNet[1], -c.moved, 1e-6);  // layer 1 keeps what it gets
    EXPECT_DOUBLE_EQ(soil.NF.FlowOut[1], 0.0);
    EXPECT_EQ(CountLines("N mass balance"), 0);
  }
}

// The surface N that enters layer 1 is part of layer 1's N for its own
// drainage that day, and the transport loses nothing but the leaching.
TEST_F(NfluxTest, SurfaceNitrogenDrainsOnWithLayer1) {
  soil.N.Labile[0] = 30;
  soil.N.Labile[1] = 20;
  soil.N.Labile[2] = 20;
  soil.N.Labile[3] = 20;
  p.flowd[0] = 1;
  p.flowd[1] = 1;
  Run();
  const double Disp = 0.6 * 0.3f * 0.69624;
  const double here = 20 + 3;  // layer 1 with the surface's 3 kg/ha
  const double expected = here * 1 / 10.0 - (20 / 1.3 - here / 1.3) * (0.1 * Disp) / 10;
  EXPECT_NEAR(soil.NF.FlowOut[1], expected, 1e-5);
  EXPECT_NEAR(soil.NF.FlowNet[1], expected - 3, 1e-5);
  double net = 0;
  for (int L = 0; L <= 3; ++L) net += soil.NF.FlowNet[L];
  EXPECT_NEAR(net, soil.NF.FlowOut[3], 1e-12);
  EXPECT_EQ(CountLines("N mass balance"), 0);
}

class UptakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDay();
    nut.PlntAtEm = 0.05;
    nut.PlntAtHf = 0.03;
    nut.PlntAtMt = 0.02;
    nut.MnMlt = 0.6;
    soil.N.Labile[1] = soil.N.Labile[2] = 40;
    soil.Profile.RootUptake[1] = soil.Profile.RootUptake[2] = 0.025f;  // reach 0.5
    dist[1] = dist[2] = 1;
  }
  void Run(const char* model = "S", int days = 10, float shoot = 80, float root = 20) {
    Chem_Uptake(nut, model, days, shoot, root, kernel, 0.8, inPlants, soil.N.Labile, supply, demand,
                soil.NF.Uptake, stress, soil.Profile.Thick, soil.Profile.NL, relTT, dist,
                soil.Profile.RootUptake);
  }
  SmallSoil soil{10, 10};
  CropNutrient nut;
  LayerSingles dist;
  double inPlants = 35, supply = 0, demand = 0;
  float stress = 0, relTT = 0.25f, kernel = 0;
};

TEST_F(UptakeTest, SimpleCropDemandSupplyAndStress) {
  Run();
  EXPECT_NEAR(supply, 2 * 0.5 * 40 * 0.8, 1e-5);  // reach from floats
  EXPECT_NEAR(demand, 5.0, 1e-6);  // C 0.04, Cnow 0.035, 100 g/m2
  EXPECT_NEAR(soil.NF.Uptake[1], 2.5, 1e-6);
  EXPECT_NEAR(soil.NF.Uptake[2], 2.5, 1e-6);
  // The uptake brings the crop back to its critical content: no stress.
  EXPECT_FLOAT_EQ(stress, 1.0f);
}

// The worked example of a simple crop on day 10 (PlntAtEm 0.05, PlntAtHf
// 0.03, MnMlt 0.6, RelTT 0.25, 80 + 20 g m-2, 35 kg N ha-1 in the crop):
// C 0.04, Cmin 0.024, Cnow 0.035, demand 5 kg ha-1, q 0.6875 and a stress of
// 1 - 0.3125^4 = 0.9905 for the content before the uptake. The stress is
// rated after the day's uptake, so the example's 0.9905 is what a crop gets
// when its soil gives nothing; what the soil gives raises the concentration
// the stress is rated on.
TEST_F(UptakeTest, WorkedExampleAndTheRatingAfterUptake) {
  struct {
    float rootUptake;  // root water uptake of each layer [cm]
    double supply;     // [kg ha-1]
    double uptake;     // both layers [kg ha-1]
    double stress;
  } cases[] = {
      {0.0f, 0.0, 0.0, 1 - std::pow(0.3125, 4)},                // nothing given: 0.9905
      {0.001953125f, 2.5, 2.5, 1 - std::pow(1 - 0.84375, 4)},   // Cday 0.0375
      {0.025f, 32.0, 5.0, 1.0},                                 // the demand met
  };
  for (const auto& c : cases) {
    inPlants = 35;
    soil.Profile.RootUptake[1] = soil.Profile.RootUptake[2] = c.rootUptake;
    Run();
    EXPECT_NEAR(demand, 5.0, 1e-6) << c.rootUptake;
    EXPECT_NEAR(supply, c.supply, 1e-5) << c.rootUptake;
    EXPECT_NEAR(soil.NF.Uptake[1] + soil.NF.Uptake[2], c.uptake, 1e-5) << c.rootUptake;
    EXPECT_NEAR(stress, c.stress, 1e-5) << c.rootUptake;
  }
  EXPECT_NEAR(1 - std::pow(0.3125, 4), 0.9905, 5e-5);
}

// The stress is rated on the concentration after the day's uptake: a crop
// whose growth of the day diluted its N but whose soil covers the demand is
// not stressed; where the soil gives only part, the stress follows what the
// crop reaches with that part.
TEST_F(UptakeTest, StressAfterTheDaysUptake) {
  struct {
    double inPlants;    // before the uptake [kg ha-1]; 24 is the minimum content
    float rootUptake;   // root water uptake of each layer [cm]
    double stress;
  } cases[] = {{32, 0.025f, 1.0},                      // supply 32 covers demand 8
               {24, 0.025f, 1 - std::pow(0.375, 4)},   // 5 per layer: Cday 0.034
               {24, 0.0025f, 1 - std::pow(0.8, 4)},    // supply 3.2: Cday 0.0272
               {24, 0.0f, 0.0}};                       // nothing: Cday = Cmin
  for (const auto& c : cases) {
    inPlants = c.inPlants;
    soil.Profile.RootUptake[1] = soil.Profile.RootUptake[2] = c.rootUptake;
    Run();
    EXPECT_NEAR(demand, 1000 * 0.04 - c.inPlants, 1e-5) << c.inPlants << " " << c.rootUptake;
    EXPECT_NEAR(stress, c.stress, 1e-5) << c.inPlants << " " << c.rootUptake;
  }
}

TEST_F(UptakeTest, AtMostFiveFromOneLayer) {
  inPlants = 0;  // demand 40, supply 32
  Run();
  EXPECT_DOUBLE_EQ(soil.NF.Uptake[1], 5.0);
  EXPECT_DOUBLE_EQ(soil.NF.Uptake[2], 5.0);
}

TEST_F(UptakeTest, NoRootWaterUptakeNoSupply) {
  soil.Profile.RootUptake.Fill(0);
  Run();
  EXPECT_DOUBLE_EQ(supply, 0.0);
  EXPECT_DOUBLE_EQ(soil.NF.Uptake[1], 0.0);
  EXPECT_GT(demand, 0);
}

TEST_F(UptakeTest, StressFromTheCurrentConcentration) {
  soil.Profile.RootUptake.Fill(0);  // no supply: the content stays as it is
  struct {
    double inPlants;
    double stress;
    double demand;
  } cases[] = {{40, 1.0, 0.0},              // at the critical content
               {50, 1.0, 0.0},              // above it
               {24, 0.0, 16.0},             // at the minimum
               {32, 1 - std::pow(0.5, 4), 8.0}};  // halfway
  for (const auto& c : cases) {
    inPlants = c.inPlants;
    Run();
    EXPECT_NEAR(stress, c.stress, 1e-5) << c.inPlants;
    EXPECT_NEAR(demand, c.demand, 1e-5) << c.inPlants;
  }
}

TEST_F(UptakeTest, FirstDayStartsAtTheCriticalContent) {
  inPlants = 0;
  Run("S", 1);
  EXPECT_NEAR(inPlants, 100 * 0.04 * 10, 1e-5);
  EXPECT_DOUBLE_EQ(demand, 0.0);
}

// An emerged crop that has not grown yet (a cold first day) has no demand and
// no stress, on its first day and later; it takes nothing up.
TEST_F(UptakeTest, CropWithoutMassIsNotStressed) {
  for (int days : {1, 3}) {
    inPlants = 0;
    stress = 0;
    Run("S", days, 0, 0);
    EXPECT_FLOAT_EQ(stress, 1.0f) << days;
    EXPECT_DOUBLE_EQ(demand, 0.0) << days;
    EXPECT_DOUBLE_EQ(inPlants, 0.0) << days;
    EXPECT_DOUBLE_EQ(soil.NF.Uptake[1] + soil.NF.Uptake[2], 0.0) << days;
    EXPECT_NEAR(supply, 32, 1e-5) << days;  // the soil could give, the crop wants nothing
  }
}

TEST_F(UptakeTest, ComplexCropConcentration) {
  nut.RlVg = 0.5;
  nut.MxVg = 0.04;
  nut.RlKr = 1;
  nut.MxKr = 0.02;
  nut.MnMlt = 0;
  kernel = 20;
  inPlants = 0;
  Run("C", 1);
  // (0.5 x 0.04 x 80 + 1 x 0.02 x 20) / 100 = 0.02
  EXPECT_NEAR(inPlants, 100 * 0.02 * 10, 1e-4);
}

TEST_F(UptakeTest, UnknownCropModelWarnsAndTakesNothing) {
  Run("X");
  EXPECT_EQ(CountLines("Crop model not defined for nutrient uptake"), 1);
  EXPECT_DOUBLE_EQ(demand, 0.0);
  EXPECT_DOUBLE_EQ(soil.NF.Uptake[1], 0.0);
}

TEST_F(UptakeTest, NegativeLabilePoolGivesNothing) {
  soil.N.Labile[2] = -3;
  Run();
  EXPECT_GE(soil.NF.Uptake[2], 0.0);
  EXPECT_NEAR(soil.NF.Uptake[1], 5.0, 1e-6);  // demand 5 from layer 1 alone
}

TEST(InitNutrientUptake, KeepsACultivarsMinimumAndClearsTheCurves) {
  CropNutrient nut;
  nut.MnMlt = 0.5;
  nut.RlVg = 0.7;
  InsertXY(1, 2, nut.RlVgXY);
  InsertXY(3, 4, nut.RlVgXY);
  InitNutrientUptake(nut, "N", 0.6);
  EXPECT_EQ(nut.NutrientLetter, "N");
  EXPECT_DOUBLE_EQ(nut.MnMlt, 0.5);
  EXPECT_DOUBLE_EQ(nut.RlVg, 0.0);
  EXPECT_EQ(nut.RlVgXY.UBound(), 1);
  EXPECT_FLOAT_EQ(nut.RlVgXY.Points[1].X, -999.0f);
  nut.MnMlt = 0;
  InitNutrientUptake(nut, "P", 0.6);
  EXPECT_DOUBLE_EQ(nut.MnMlt, 0.6);
}

}  // namespace
}  // namespace kelvo::soil
