// The end-of-day integration of the fluxes into the pools and the daily mass
// balance of C, N and P.
#include <gtest/gtest.h>

#include "foundation/Globals.h"
#include "harness/soil/SoilBioTestUtil.h"
#include "model/soil/SoilBio.h"

namespace kelvo::soil {
namespace {

using test::CountLines;
using test::RunLogLinesCount;
using test::SmallSoil;
using test::StartDay;

// Drives one end-of-day integration and the daily mass balance on a soil of two 10 cm layers with
// known pools. A test sets fluxes or pools by hand, calls Integrate or Check, then compares pools,
// running totals and the run log with hand-worked values. Fluxes stay set between calls, so a
// second Integrate applies them again. Phosphorus is a global switch, turned off before and after
// each test. MassBalanceTest builds on the same soil but calls only the balance.
class IntegrateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDay();
    PhosphorusOn = false;
    soil.N.LabInSol = 0.8;
    for (int L = -1; L <= 2; ++L) {
      soil.C.ActOrg[L] = 1000;
      soil.N.ActOrg[L] = 125;
      soil.N.Labile[L] = 20;
    }
  }
  void TearDown() override { PhosphorusOn = false; }
  void Integrate(int cropDays = 0, int finished = 0) {
    IntegrateSoilBio(soil.Params, soil.C, soil.N, soil.P, soil.CF, soil.NF, soil.PF,
                     soil.Profile.ResidueMass, soil.Profile.NL, 3, 2, 1, 0, 0, totals, cropDays,
                     finished);
  }
  SmallSoil soil{10, 10};
  SoilBioTotals totals;
};

// Sol is recomputed as labile N times LabInSol, 20 x 0.8 = 16, and 40 kg of fresh C becomes 100 of
// residue mass (40 / 0.4). IntFOMNC falls from 0.3 to 0 because its pool is empty.
TEST_F(IntegrateTest, NoFluxesChangesOnlyTheDerivedValues) {
  soil.C.RapFOM[0] = 40;
  soil.Params.IntFOMNC[1] = 0.3;
  Integrate();
  EXPECT_DOUBLE_EQ(soil.C.ActOrg[1], 1000.0);
  EXPECT_DOUBLE_EQ(soil.N.Labile[1], 20.0);
  EXPECT_DOUBLE_EQ(soil.N.Sol[1], 16.0);
  EXPECT_FLOAT_EQ(soil.Profile.ResidueMass, 100.0f);
  EXPECT_DOUBLE_EQ(soil.Params.IntFOMNC[1], 0.0);
  EXPECT_DOUBLE_EQ(totals.CInTotal, 3.0);
  EXPECT_DOUBLE_EQ(totals.NInTotal, 2.0);
  EXPECT_DOUBLE_EQ(totals.PInTotal, 1.0);  // added also with phosphorus off
  EXPECT_DOUBLE_EQ(totals.COutTotal, 0.0);
  EXPECT_EQ(RunLogLinesCount(), 0);
}

// Respired C releases N at the pool's own ratio: 10 x 125 / 1000 = 1.25 in layer 1, and 8 x 0.02 =
// 0.16 from the standing dead.
TEST_F(IntegrateTest, RespirationMineralisesNitrogen) {
  soil.CF.ActOrgCO2[1] = 10;
  soil.CF.RapFOMCO2[-1] = 8;
  soil.C.RapFOM[-1] = 100;
  soil.Params.RapFOMNC[-1] = 0.02;
  Integrate();
  EXPECT_DOUBLE_EQ(soil.C.ActOrg[1], 990.0);
  EXPECT_DOUBLE_EQ(soil.N.ActOrg[1], 123.75);
  EXPECT_DOUBLE_EQ(soil.N.Labile[1], 21.25);
  EXPECT_NEAR(soil.N.Labile[-1], 20.16, 1e-12);
  EXPECT_DOUBLE_EQ(totals.CO2Total, 18.0);
  EXPECT_DOUBLE_EQ(totals.COutTotal, 18.0);
  EXPECT_EQ(RunLogLinesCount(), 0);
}

// 20 - 20.00005 leaves -0.00005, which is tolerated; 0 - 0.001 is logged. The negative value is
// not clipped, so Sol turns negative with it.
TEST_F(IntegrateTest, NegativeLabileNitrogenIsReported) {
  soil.NF.LabileLoss[2] = 20.00005;
  Integrate();
  EXPECT_EQ(RunLogLinesCount(), 0);
  soil.NF.LabileLoss[2] = 0.001;
  soil.N.Labile[2] = 0;
  Integrate();
  // The text is cut to the 80-character message field.
  const std::string text = "Labile N is negative on " + CurrentDate.DateText +
                           ": -.001 in layer 2.  Check residue C:N, or initial labile N";
  ASSERT_EQ(RunLogLinesCount(), 1);
  EXPECT_EQ(test::RunLogLines()[0], text.substr(0, 80));
  EXPECT_LT(soil.N.Sol[2], 0);
}

TEST_F(IntegrateTest, StandingDeadImmobilisingIsReported) {
  soil.CF.RapFOMCO2[-1] = -1;  // a negative respiration takes up N
  soil.Params.RapFOMNC[-1] = 0.1;
  Integrate();
  EXPECT_EQ(CountLines("Delta organic N is positive on " + CurrentDate.DateText + ": .1"), 1);
}

// An N ratio is recomputed only where the pool holds C, which avoids a division by zero. The
// transfer of 50 C with 6.25 N keeps the C:N of 8 and is taken from index 0.
TEST_F(IntegrateTest, FreshPoolRatiosAndSurfaceTransfer) {
  soil.C.RapFOM[1] = 100;
  soil.N.RapFOM[1] = 3;
  soil.Params.RapFOMNC[2] = 0.07;  // C RapFOM 0: kept
  soil.CF.ActOrgToLayer1 = 50;
  soil.NF.ActOrgToLayer1 = 6.25;
  Integrate();
  EXPECT_DOUBLE_EQ(soil.Params.RapFOMNC[1], 0.03);
  EXPECT_DOUBLE_EQ(soil.Params.RapFOMNC[2], 0.07);
  EXPECT_DOUBLE_EQ(soil.C.ActOrg[0], 950.0);
  EXPECT_DOUBLE_EQ(soil.C.ActOrg[1], 1050.0);
  EXPECT_DOUBLE_EQ(soil.N.ActOrg[1], 131.25);
}

// Uptake 2 plus fixation 1 raises the crop from 10 to 13. With the finished flag set, the crop
// account stands still, yet fixation still counts as N input, hence 2 + 1 on both calls.
TEST_F(IntegrateTest, CropAccountOnlyWhileTheCropGrows) {
  soil.NF.Uptake[1] = 2;
  soil.NF.Fixation = 1;
  soil.N.InPlants = 10;
  Integrate(5, 0);
  EXPECT_DOUBLE_EQ(soil.N.InPlants, 13.0);
  EXPECT_DOUBLE_EQ(soil.N.Fixed, 1.0);
  EXPECT_DOUBLE_EQ(soil.N.Plants[1], 2.0);
  Integrate(5, -1);
  EXPECT_DOUBLE_EQ(soil.N.InPlants, 13.0);
  EXPECT_DOUBLE_EQ(totals.NInTotal, 2 + 1 + 2 + 1.0);
}

TEST_F(IntegrateTest, PhosphorusPoolsOnlyWithTheSwitch) {
  soil.P.ActIno[1] = 50;
  // The flux survives the first call unused, so the call with the switch on moves it exactly once.
  soil.PF.ActInoToLabile[1] = 1;
  Integrate();
  EXPECT_DOUBLE_EQ(soil.P.ActIno[1], 50.0);
  PhosphorusOn = true;
  Integrate();
  EXPECT_DOUBLE_EQ(soil.P.ActIno[1], 49.0);
  EXPECT_DOUBLE_EQ(soil.P.Labile[1], 1.0);
}

// Each Check compares today's sums with the totals stored by the previous one, so a test changes a
// pool and then checks whether the declared inputs explain it.
class MassBalanceTest : public IntegrateTest {
 protected:
  void SetUp() override {
    IntegrateTest::SetUp();
    Check();  // sets every Total to today's sum
    // The first Check has no earlier day to compare with, so whatever it logs is dropped.
    test::ClearRunLog();
  }
  void Check(double cIn = 0, double nIn = 0, double pIn = 0, int cropDays = 0) {
    Soil_Biochemistry_MassBalance(soil.C, soil.N, soil.P, soil.CF, soil.NF, soil.PF,
                                  soil.Profile.NL, cIn, nIn, pIn, 0, 0, 0, cropDays);
  }
};

TEST_F(MassBalanceTest, AQuietDayBalances) {
  Check();
  EXPECT_EQ(RunLogLinesCount(), 0);
}

// The C limit lies between 0.0005 and 0.002, the N limit between 0.00005 and 0.0002. Each Check
// renews the stored totals, so deviations do not add up, and a loss is printed as a positive
// number.
TEST_F(MassBalanceTest, ToleranceAndMessage) {
  soil.C.ActOrg[1] += 0.0005;
  Check();
  EXPECT_EQ(RunLogLinesCount(), 0);
  soil.C.ActOrg[1] -= 0.002;
  Check();
  ASSERT_EQ(RunLogLinesCount(), 1);
  EXPECT_EQ(test::RunLogLines()[0], "Soil C Mass Balance error on " + CurrentDate.DateText +
                                        " : .002 [kg ha-1] [Soil_Biochemistry_MassBalance]");
  test::ClearRunLog();
  soil.N.ActOrg[1] += 0.00005;
  Check();
  EXPECT_EQ(RunLogLinesCount(), 0);
  soil.N.ActOrg[1] += 0.0002;
  Check();
  EXPECT_EQ(CountLines("Soil N Mass Balance error on "), 1);
}

// Sol is a share of Labile, not a pool of its own. The 5 kg input explains the rise only if Sol is
// left out of the sum.
TEST_F(MassBalanceTest, SolutionShareIsNotCountedTwice) {
  soil.N.Labile[1] += 5;
  soil.N.Sol[1] = soil.N.Labile[1] * 0.8;
  Check(0, 5);
  EXPECT_EQ(RunLogLinesCount(), 0);
}

TEST_F(MassBalanceTest, NewCropBringsItsNitrogen) {
  soil.N.InPlants = 12;
  // On crop day 1 the plant's initial 12 kg is accepted without a matching soil loss.
  Check(0, 0, 0, 1);
  EXPECT_EQ(RunLogLinesCount(), 0);
  soil.N.InPlants += 2;  // on a later day it must come from the soil
  Check(0, 0, 0, 2);
  EXPECT_EQ(CountLines("Soil N Mass Balance error on "), 1);
}

TEST_F(MassBalanceTest, PhosphorusOnlyWithTheSwitch) {
  soil.P.Labile[1] = 3;
  Check();
  EXPECT_EQ(RunLogLinesCount(), 0);
  PhosphorusOn = true;
  Check();  // P Total was never set while P was off
  EXPECT_EQ(CountLines("Soil P Mass Balance error on "), 1);
}

}  // namespace
}  // namespace kelvo::soil
