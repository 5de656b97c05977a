// The complex crop model's procedures on hand-computed cases: cold hardening
// and vernalization, thermal time, the phase rows chosen by the leaf count
// and their interpolation, partition coefficients, allocation of assimilate,
// kernel numbers, the state update, the plant mass balance, the day's
// phenology and the planting check of the divisors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/Calendar.h"
#include "foundation/Globals.h"
#include "model/crop/ComplexCropFixture.h"
#include "model/data/DataFixtures.h"

namespace kelvo::crop {
namespace {

using data::test::ClearRunLog;
using data::test::RunLogHas;
using data::test::RunLogLines;

// Gives a test an empty log, a cleared fatal flag and a known day. The fixed date matters: the
// tests of the partition sum and the mass balance expect 01-JAN-2001 in their messages.
void ResetLog() {
  ClearRunLog();
  FatalErrorOccurred = false;
  SetDateFromYearDoy(2001, 1, CurrentDate);
}

// ---- Cold hardening ----------------------------------------------------------

TEST(ColdHardening, VernalizationRateFollowsTheDayAndNightMeans) {
  struct Case {
    const char* name;
    float Tc0, Td, Tn, rate;
  };
  // Where the night mean is below 0 the rate is scaled by Td / (Td - Tn): 10 / (10 + 10) = 0.5 in
  // the second case. The others have a day mean of 0 or a night mean above 0.
  const Case cases[] = {
      {"day mean at 0: none", 2, 0, -5, 0},
      {"frosty night: share of the day above 0", 2, 10, -10, 0.5f},
      {"warm crown", 18, 20, 10, 0.0012f},
      {"cold crown: limited to 1", 0, 5, 1, 1},
  };
  for (const Case& c : cases) {
    float LT50 = -20, VD = 3;
    // With 50 days required and 3 counted, one more day of at most 1 cannot complete
    // vernalization, so the count itself is what gets compared.
    bool vernalized = false, damage = false;
    ColdHardening(LT50, c.Tc0, c.Td, c.Tn, 50, VD, vernalized, damage);
    EXPECT_NEAR(VD, 3 + c.rate, 1e-5) << c.name;
    EXPECT_FALSE(vernalized) << c.name;
  }
}

TEST(ColdHardening, TheDayVernalizationCompletesDoesNotHarden) {
  // Crown -4 C, L0 -20 (unhardened H = -3.44). On the day the count passes
  // Vcoef the hardiness stays at H, so the crown at -4 is damaged; the next
  // day hardens again (N = -5.408 after the cold-stress term) and is not.
  float LT50 = -20, VD = 9.5f;
  // The day adds 3 / (3 + 1) = 0.75, which takes the count from 9.5 to 10.25, past the 10
  // required.
  bool vernalized = false, damage = false;
  ColdHardening(LT50, -4, 3, -1, 10, VD, vernalized, damage);
  EXPECT_NEAR(VD, 10.25f, 1e-5);
  EXPECT_TRUE(vernalized);
  EXPECT_TRUE(damage);

  // ColdHardening reports damage through this flag, so it is cleared between the days to show that
  // the second call does not raise it.
  damage = false;
  ColdHardening(LT50, -4, 3, -1, 10, VD, vernalized, damage);
  EXPECT_NEAR(VD, 10.25f, 1e-5);  // no more counting once vernalized
  EXPECT_FALSE(damage);
  EXPECT_FLOAT_EQ(LT50, -20);  // stress beyond -12: the stored hardiness stays
}

// H follows from the stored value as 0.142 x L0 - 0.6, for instance -3.44 for -20, and N is H less
// the day's hardening. The stress S is the lower of L0 - Tc0 and -5.72: -20 + 9 = -11 still
// changes LT50, while -20 + 7 = -13 is beyond -12 and leaves it. Damage means that the hardiness
// is warmer than the crown temperature.
TEST(ColdHardening, ColdStressChangesTheStoredHardinessOnlyWhenModerate) {
  struct Case {
    const char* name;
    float L0, Tc0, LT50, damage;
  };
  // Vernalized plants, day-time mean -2 C (no vernalization either way).
  const Case cases[] = {
      // H -2.02, A 0.9576, N -2.9776; S capped at -5.72: N + 5.715 = 2.7374.
      {"mild stress", -10, -8, 2.73737f, true},
      // H -3.44, N -5.4272, S -11: N + 0.3478 = -5.0794.
      {"moderate stress", -20, -9, -5.07939f, true},
      // S -13: the stored value stays; N -5.316 is above the crown at -7.
      {"severe stress", -20, -7, -20, true},
      // Crown above -3: no stress; N -5.4272 below the crown.
      {"no stress above -3", -20, -2.9f, -20, false},
  };
  for (const Case& c : cases) {
    float LT50 = c.L0, VD = 60;
    bool vernalized = true, damage = false;
    ColdHardening(LT50, c.Tc0, -2, -6, 50, VD, vernalized, damage);
    EXPECT_NEAR(LT50, c.LT50, 1e-4) << c.name;
    EXPECT_EQ(damage, c.damage) << c.name;
    EXPECT_FLOAT_EQ(VD, 60) << c.name;
  }
}

// The two crown temperatures lie on either side of N: -1.5 is colder than -1.0179 and is damaged,
// -1.0 is not. Both are above -3, so there is no cold stress and LT50 must stay as it was.
TEST(ColdHardening, DamageWithoutColdStressWhenTheHardinessIsAboveTheCrown) {
  // L0 -2: H -0.884, hardening at 0 C 0.1339, N -1.0179.
  for (float crown : {-1.5f, -1.0f}) {
    float LT50 = -2, VD = 60;
    bool vernalized = true, damage = false;
    ColdHardening(LT50, crown, 3, -1, 50, VD, vernalized, damage);
    EXPECT_EQ(damage, crown < -1.0179f) << crown;
    EXPECT_FLOAT_EQ(LT50, -2);
  }
}

// ---- Thermal time --------------------------------------------------------------

TEST(ComplexThermalTime, LeafEquivalentsOfTheDay) {
  struct Case {
    const char* name;
    std::string species;
    std::string Tswch;
    int phase;
    float dayLength, Tmax, Tmin, day, night, drought, nitro, PhylF, expected;
  };
  // TbaseD 0, ToptD 26, phyll 100, Phy14 95, PhotoC 0.01.
  const Case cases[] = {
      {"day mean below base", "MZ", "C", 1, 14, 20, 10, -1, -5, 1, 1, 1, 0},
      {"cold night", "MZ", "C", 1, 14, 20, 10, 10, -2, 1, 1, 1, 0.05f},
      {"hot day", "MZ", "C", 1, 14, 20, 10, 30, 20, 1, 1, 1, 0.23f},
      {"between", "MZ", "C", 1, 14, 20, 10, 12, 8, 1, 1, 1, 0.1f},
      {"air temperatures", "MZ", "a", 1, 14, 20, 10, 12, 8, 1, 1, 1, 0.15f},
      {"drought below 0.2", "MZ", "C", 1, 14, 20, 10, 12, 8, 0.1f, 1, 1, 0.05f},
      {"nitrogen", "MZ", "C", 2, 14, 20, 10, 12, 8, 1, 0.3f, 1, 0.03f},
      {"no stress in grain fill", "MZ", "C", 4, 14, 20, 10, 12, 8, 0.1f, 0.3f, 1, 0.1f},
      {"PhylF 0 counts as 1", "MZ", "C", 1, 14, 20, 10, 12, 8, 1, 1, 0, 0.1f},
      {"wheat at 14 h: Phy14", "WH", "C", 1, 14, 20, 10, 12, 8, 1, 1, 1, 10 / 95.0f},
      {"wheat at 10 h", "WH", "C", 1, 10, 20, 10, 12, 8, 1, 1, 1, 10 / 127.23214f},
  };
  for (const Case& c : cases) {
    ComplexSpecies species;
    species.SpeciesID = c.species;
    species.TbaseD = 0;
    species.ToptD = 26;
    species.PhotoC = 0.01f;
    ComplexCrop crop;
    crop.CropPhase = c.phase;
    crop.Tswch = c.Tswch;
    crop.phyll = 100;
    crop.Phy14 = 95;
    crop.PhylF = c.PhylF;
    // Held at 1 so that drought and nitrogen are the stresses that vary between the cases.
    crop.PhotoFac = crop.HeatFac = crop.ColdFac = crop.PhosFac = 1;
    crop.DrghtFac = c.drought;
    crop.NitroFac = c.nitro;
    ComplexThermalTime(crop, species, c.dayLength, c.Tmax, c.Tmin, c.day, c.night);
    EXPECT_NEAR(crop.DailyLE, c.expected, 1e-6) << c.name;
  }
}

// ---- Phase parameters ----------------------------------------------------------

// A phase table whose rows carry their leaf number in TopSk: L01..L12 give
// 1..12, FL-05..FL-00 give 105..100; Slwf 0.5, RlNVg = TopSk / 1000, Tswch
// "A" on L rows; then EG and GG rows.
PhaseLines NumberedTable() {
  // Bounds 1 to 0 make an empty table whose first added row gets number 1. It ends with 22 rows:
  // 12 L, 6 FL, 2 EG and 2 GG.
  PhaseLines rows(1, 0);
  auto add = [&rows](const std::string& label, float topSk, const std::string& tswch) {
    rows.ResizePreserve(rows.Upper() + 1);
    // Taken after the resize, because a reference into the array from before it could be left
    // dangling.
    PhaseLine& r = rows[rows.Upper()];
    r.Label = label;
    r.TopSk = topSk;
    r.Tswch = tswch;
    r.PhylF = 1;
    r.Slwf = 0.5f;
    r.LeafF = 0.3f;
    r.StemF = 0.7f;
    r.RlNVg = topSk / 1000;
  };
  for (int i = 1; i <= 12; ++i) add((i < 10 ? "L0" : "L") + std::to_string(i), float(i), "A");
  // Runs downwards because FL rows count the leaves still to come: FL-05 stands first and FL-00,
  // the final leaf, last.
  for (int k = 5; k >= 0; --k) add("FL-0" + std::to_string(k), float(100 + k), "C");
  add("EG0.0", 20, "C");
  add("EG1.0", 40, "C");
  add("GG0.0", 50, "C");
  add("GG1.0", 70, "C");
  return rows;
}

TEST(SetPhaseParameters, RowsChosenByTheLeafCountAndInterpolated) {
  struct Case {
    const char* name;
    int phase;
    float leafEq, DailyLE, FinalLeafNo, TopSk;
    std::string Tswch;
  };
  // The leaf count is leafEq + DailyLE. In phase 2 the whole leaves left choose between the L and
  // the FL rows: for 12.3 of 16.4 they are 16 - 12 = 4, so FL-04 and FL-03 are used. The weight is
  // the fraction of the count, not of the leaves left: 104 - 0.3 = 103.7. For 9.7 they are 16 - 9
  // = 7, more than the five that FL rows cover, so L rows apply.
  const Case cases[] = {
      {"emergence day: L01 and L02 with d 0", 1, 0, 0.4f, 0, 1, "A"},
      {"phase 1 halfway L03..L04", 1, 3.2f, 0.3f, 0, 3.5f, "A"},
      {"9.7 of 16.4: L09 and L10, d 0.7", 2, 9.5f, 0.2f, 16.4f, 9.7f, "A"},
      {"11.2 of 16.4: FL-05 and FL-04", 2, 11.0f, 0.2f, 16.4f, 104.8f, "C"},
      {"12.3 of 16.4: FL-04 and FL-03, d 0.3", 2, 12.0f, 0.3f, 16.4f, 103.7f, "C"},
      {"beyond the final leaf: FL-00", 2, 16.3f, 0.2f, 16.4f, 100, "C"},
  };
  const PhaseLines rows = NumberedTable();
  for (const Case& c : cases) {
    ResetLog();
    ComplexSpecies species;
    species.PhaseLineCount = rows.Upper();
    // With Slwf 0.5 in each row the leaf weight per area must come out as 0.5 x 0.006 = 0.003,
    // whichever rows are chosen.
    species.SLWmax = 0.006f;
    ComplexCrop crop;
    soil::CropNutrient N, P;
    crop.CropPhase = c.phase;
    crop.leafEq = c.leafEq;
    crop.DailyLE = c.DailyLE;
    crop.FinalLeafNo = c.FinalLeafNo;
    SetPhaseParameters(crop, species, rows, N, P);
    EXPECT_NEAR(crop.TopSk, c.TopSk, 1e-4) << c.name;
    EXPECT_NEAR(N.RlVg, c.TopSk / 1000, 1e-6) << c.name;
    EXPECT_EQ(crop.Tswch, c.Tswch) << c.name;
    EXPECT_FLOAT_EQ(crop.SLW, 0.003f) << c.name;
    EXPECT_FALSE(FatalErrorOccurred) << c.name;
  }
}

TEST(SetPhaseParameters, MissingRowIsFatalAndTheDayUsesZeros) {
  ResetLog();
  const PhaseLines rows = NumberedTable();
  ComplexSpecies species;
  species.PhaseLineCount = rows.Upper();
  ComplexCrop crop;
  soil::CropNutrient N, P;
  crop.CropPhase = 1;
  // The count of 12.5 needs L12 and L13. FL-05 follows L12 in the table but must not be used in
  // its place: rows are found by label, not by position.
  crop.leafEq = 12.4f;
  crop.DailyLE = 0.1f;
  SetPhaseParameters(crop, species, rows, N, P);
  EXPECT_TRUE(FatalErrorOccurred);
  EXPECT_TRUE(RunLogHas("Could not find line L13 in phase [Find_Tab_Line]"));
  EXPECT_NEAR(crop.TopSk, 6, 1e-5);  // halfway from 12 to the zero row
}

TEST(SetPhaseParameters, EarAndGrainCurvesAtTheProgressOfThePhase) {
  ResetLog();
  const PhaseLines rows = NumberedTable();
  ComplexSpecies species;
  species.PhaseLineCount = rows.Upper();
  // The length of phase 3 in leaf equivalents, by which PhaseLE is divided: 1.5 of 3 is halfway
  // from EG0.0 to EG1.0, hence (20 + 40) / 2 = 30.
  species.Phase3 = 3;
  ComplexCrop crop;
  soil::CropNutrient N, P;
  data::InitComplexCrop(crop, species, 1, 1, 1, 1, 1);
  soil::InitNutrientUptake(N, "N", 0);
  soil::InitNutrientUptake(P, "P", 0);
  crop.LEgg = 10;
  crop.FinalLeafNo = 10;
  // The EG and GG rows carry "C", so an "A" that survives shows that the switch was not read from
  // them.
  crop.Tswch = "A";
  // EarSetup and GrainSetup prepare the curves that phases 3 and 4 read, so both have to run
  // before SetPhaseParameters is called for those phases.
  EarSetup(crop, species, rows, N, P);
  GrainSetup(crop, species, rows, N, P, 3);  // no history: kernels stay
  EXPECT_EQ(crop.Kernels[1], 1);

  crop.CropPhase = 3;
  crop.PhaseLE = 0;
  SetPhaseParameters(crop, species, rows, N, P);
  EXPECT_FLOAT_EQ(crop.TopSk, 20);  // first point
  crop.PhaseLE = 1.5f;
  SetPhaseParameters(crop, species, rows, N, P);
  EXPECT_FLOAT_EQ(crop.TopSk, 30);
  EXPECT_FLOAT_EQ(N.RlVg, 0.03f);
  EXPECT_EQ(crop.Tswch, "A");  // curves leave the switch alone

  crop.CropPhase = 4;
  // A quarter of LEgg 10, so a quarter of the way from GG0.0 to GG1.0: 50 + 0.25 x 20 = 55.
  crop.PhaseLE = 2.5f;
  SetPhaseParameters(crop, species, rows, N, P);
  EXPECT_FLOAT_EQ(crop.TopSk, 55);
  EXPECT_FALSE(FatalErrorOccurred);
}

// ---- Growth and allocation -----------------------------------------------------

TEST(CorrectPartCoeffForRoots, RootsTakeTheirShareOrTheSumIsFatal) {
  // RTF is the root share relative to the shoot, so roots get 0.25 / 1.25 = 0.2 of the whole and
  // the shoot parts are scaled by 1 / 1.25 = 0.8. Shares that summed to 1 before still do so
  // afterwards.
  ResetLog();
  ComplexCrop crop;
  crop.LeafF = 0.3f;
  crop.StemF = 0.7f;
  crop.GRF = 0;
  crop.RTF = 0.25f;
  correctPartCoeffForRoots(crop);
  EXPECT_FLOAT_EQ(crop.LeafF, 0.24f);
  EXPECT_FLOAT_EQ(crop.StemF, 0.56f);
  EXPECT_FLOAT_EQ(crop.LeafF + crop.StemF + crop.GRF + crop.RootF, 1);
  EXPECT_FALSE(FatalErrorOccurred);

  // Leaf and stem now sum to 1.2, and RTF is still 0.25: 1.2 x 0.8 + 0.2 = 1.16. The first call
  // overwrote the shares, so they are set anew.
  crop.LeafF = 0.5f;
  crop.StemF = 0.7f;
  crop.GRF = 0;
  correctPartCoeffForRoots(crop);
  EXPECT_TRUE(FatalErrorOccurred);
  EXPECT_TRUE(RunLogHas(
      "Sum of complex crop partition coefficients on 01-JAN-2001: 1.16 [correctPartCoeffForRoots]"));
}

TEST(AllocateAssimilate, SupplyReservesAndOverflowBetweenMainShootAndTillers) {
  struct Case {
    const char* name;
    int components;
    float assim, greenArea, stem1, res1, stem2, res2, demand1, demand2;
    float met1, met2, change1, change2, over1, over2;
  };
  // ResF 0.25; leaf masses 0; MainShare from stem + reserves.
  const Case cases[] = {
      // Main: 1.0 supply, 0.5 demand, cap 0.25 - 0.2 held: +0.05, overflow
      // 0.45; tillers (no mass, no supply) take 0.3 of it.
      {"overflow feeds short tillers", 2, 1.0f, 10, 1, 0.2f, 0, 0, 0.5f, 0.3f, 1, 1, 0.05f, 0,
       0.15f, 0},
      {"main short, reserves cover", 1, 0.2f, 10, 1, 0.4f, 0, 0, 0.5f, 0, 1, 1, -0.3f, 0, 0, 0},
      {"main short beyond reserves", 1, 0.2f, 10, 1, 0.1f, 0, 0, 0.5f, 0, 0.6f, 1, -0.1f, 0, 0,
       0},
      {"no green leaves: reserves only", 1, 0.2f, 0, 1, 0.1f, 0, 0, 0.5f, 0, 0.2f, 1, -0.1f, 0,
       0, 0},
      // Main 1.0 of 2.0 mass: supply 0.5 each. Main stores up to 0.225,
      // overflow 0.375 -> tillers: 0.5 + 0.1 + 0.375 = 0.975 of 1.9.
      {"tillers short beyond the overflow", 2, 1.0f, 10, 0.9f, 0.1f, 0.9f, 0.1f, 0, 1.9f, 1,
       0.975f / 1.9f, 0.125f, -0.1f, 0, 0},
  };
  for (const Case& c : cases) {
    ComplexCrop crop;
    crop.Components = c.components;
    crop.leafEq = 5;
    crop.MainShare = 1;
    crop.DailyAssim = c.assim;
    crop.GreenLeafArea = c.greenArea;
    crop.ResF = 0.25f;
    crop.StemMass[1] = c.stem1;
    crop.StemRes[1] = c.res1;
    crop.StemMass[2] = c.stem2;
    crop.StemRes[2] = c.res2;
    crop.SinkDemandDay[1] = c.demand1;
    crop.SinkDemandDay[2] = c.demand2;
    // The one-component cases expect 1 here, so the value is preset for a component that takes no
    // part.
    crop.DemandMet[2] = 1;
    AllocateAssimilate(crop);
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(crop.DemandMet[1], c.met1, 1e-6);
    EXPECT_NEAR(crop.DemandMet[2], c.met2, 1e-6);
    EXPECT_NEAR(crop.DailyReserveChange[1], c.change1, 1e-6);
    EXPECT_NEAR(crop.DailyReserveChange[2], c.change2, 1e-6);
    EXPECT_NEAR(crop.ReserveOverflow[1], c.over1, 1e-6);
    EXPECT_NEAR(crop.ReserveOverflow[2], c.over2, 1e-6);
    // Nothing is lost: supply = growth + reserve change + overflow.
    const float supply = c.greenArea > 0 ? c.assim : 0;
    // A drawn-down reserve counts as negative, which offsets the growth it paid for: in the third
    // case 0.3 - 0.1 = 0.2, the day's assimilate.
    float used = 0;
    for (int i = 1; i <= c.components; ++i) {
      EXPECT_NEAR(crop.CompGrowth[i], crop.DemandMet[i] * crop.SinkDemandDay[i], 1e-6);
      used += crop.CompGrowth[i] + crop.DailyReserveChange[i] + crop.ReserveOverflow[i];
    }
    EXPECT_NEAR(used, supply, 1e-6);
  }
}

// Leaf growth is 0.3 x 0.5 = 0.15 g, and 0.15 / 0.005 = 30 cm2 where demand is fully met. The
// component that meets 0.6 of its demand spreads the same mass over 15 % more area, 34.5 cm2.
TEST(ComponentShare, ShortPlantsGrowThinnerLeaves) {
  ComplexCrop crop;
  crop.Components = 2;
  crop.SLW = 0.005f;
  crop.LeafF = 0.5f;
  crop.CompGrowth[1] = 0.3f;
  crop.CompGrowth[2] = 0.3f;
  crop.DemandMet[1] = 1;
  crop.DemandMet[2] = 0.6f;
  ComponentShare(crop);
  EXPECT_FLOAT_EQ(crop.DailyLeafGrowth[1], 0.15f);
  EXPECT_FLOAT_EQ(crop.DailyLeafArea[1], 30);
  EXPECT_FLOAT_EQ(crop.DailyLeafArea[2], 34.5f);
}

// A crop in its first day of grain fill with four days of history since
// induction: LE 10..13 against PAR 10, 40, 70 and rad4 MJ m-2; 5 MJ m-2
// intercepted today.
ComplexCrop KernelSettingCrop(float rad4) {
  ComplexCrop crop;
  crop.DaysSinceInduction = 4;
  crop.LEHistory.Resize(0, 4);
  crop.RadHistory.Resize(0, 4);
  // Both series are running values since induction, not daily amounts; entry 0 is the state before
  // the first day.
  const float le[] = {0, 10, 11, 12, 13}, rad[] = {0, 10, 40, 70, rad4};
  for (int i = 0; i <= 4; ++i) {
    crop.LEHistory[i] = le[i];
    crop.RadHistory[i] = rad[i];
  }
  // Today's count is 12 + 2.4 + 0.1 = 14.5, and three less is 11.5. That lies halfway between the
  // second and third entries, so the PAR there is (40 + 70) / 2 = 55.
  crop.leafEq = 2.4f;  // counted from the final leaf: window start 11.5, PAR 55 there
  crop.FinalLeafNo = 12;
  crop.DailyLE = 0.1f;
  crop.InterceptedPAR = 5;
  crop.Kernels[1] = 1;
  crop.Kernels[2] = 0;
  crop.KrNPt = 40;
  crop.KrSEf = 0.015f;
  crop.BrnCo = 0.05f;
  crop.EaNPt = 3;
  crop.EaSEf = 0.1f;
  return crop;
}

TEST(GrainSetup, KernelNumbersFromThePARInTheKernelWindow) {
  struct Case {
    const char* name;
    float rad4;  // PAR sum to yesterday: Q = rad4 + 5 - 55
    bool prolific;
    int main, tillers;
  };
  // Kernels of the first ear are KrNPt x (1 - exp(-KrSEf x (Q x B - PARtK))): for Q 50, 50 x
  // 1.0298 - 20 = 31.49, times 0.015 = 0.4723. Ears are EaNPt x (1 - exp(-EaSEf x (Q - PARtE))): 3
  // x (1 - e^-1) = 1.90, rounded to 2. Tillers carry the ears beyond the first, so three ears give
  // 2 x 25 = 50. A prolific plant adds a second ear to the main shoot instead: 40 x (1 - e^(-0.015
  // x 12)) = 6.59.
  const Case cases[] = {
      // Q 50: A 0.7769, B 1.0298, 40 x (1 - e^-0.4723) = 15.06; 2 ears.
      {"exponential A, two ears", 100, false, 15, 15},
      // Q 85: B 1, 24.91 and 3 ears.
      {"three ears", 135, false, 25, 50},
      // Q 85 > PARtK2 73: 25 + 6.59; no tiller ears on a prolific plant.
      {"prolific second ear", 135, true, 32, 0},
      // Q 21, within 2 of PARtK: linear A 0.6071, B 1.3177: 4.35.
      {"linear A just above the threshold", 71, false, 4, 0},
      {"window PAR at the threshold: no kernels set", 70, false, 1, 0},
  };
  const PhaseLines rows = NumberedTable();
  for (const Case& c : cases) {
    ResetLog();
    ComplexSpecies species;
    species.PhaseLineCount = rows.Upper();
    species.PARtK = 20;
    species.PARtK2 = 73;
    // Above the largest Q of these cases, 85.
    species.PARtK3 = 126;
    species.PARtE = 40;
    ComplexCrop crop = KernelSettingCrop(c.rad4);
    crop.Prolf = c.prolific;
    soil::CropNutrient N, P;
    GrainSetup(crop, species, rows, N, P, 3);
    EXPECT_EQ(crop.Kernels[1], c.main) << c.name;
    EXPECT_EQ(crop.Kernels[2], c.tillers) << c.name;
  }
}

// ---- State update and mass balance ---------------------------------------------

TEST(UpdateStateVars, EmergenceDayStartsTheLeafCountAndLAI) {
  // The count starts at 1 plus the leaf equivalents left over from emergence, 1 + 0.3, and the
  // leftover is then cleared so that it is not added again. LAI is 8 plants m-2 x 1 cm2 x 0.0001
  // m2 per cm2.
  ComplexCrop crop;
  data::InitComplexCrop(crop, ComplexSpecies{}, 8, 5, 1, 1, 75);
  crop.DaysSinceEmergence = 0;
  crop.CropPhase = 1;
  crop.ExcessLE = 0.3f;
  crop.RootMass[1] = 0.01f;
  UpdateStateVars(crop, 0, 1 / 8.0f);
  EXPECT_FLOAT_EQ(crop.leafEq, 1.3f);
  EXPECT_FLOAT_EQ(crop.ExcessLE, 0);
  EXPECT_FLOAT_EQ(crop.LAI, 8 * 0.0001f);
  EXPECT_EQ(crop.LeafAreaHistory[1].UBound(), 1);
  EXPECT_FLOAT_EQ(crop.LeafAreaHistory[1].Points[1].X, 1.3f);
  EXPECT_FLOAT_EQ(crop.LeafAreaHistory[1].Points[1].Y, 1);
}

TEST(UpdateStateVars, RootLossSharedByRootMass) {
  struct Case {
    int components;
    float root1, root2, growth1, after1, after2;
  };
  // 10 g m-2 lost at 50 plants m-2: 0.2 g per plant.
  const Case cases[] = {{1, 2, 5, 0.1f, 1.9f, 5}, {2, 3, 1, 0, 2.85f, 0.95f}};
  // Loss is shared in proportion to the roots: with 3 and 1 g, 0.15 and 0.05 g of the 0.2 are
  // taken. With one component the whole 0.2 g falls on the main shoot, 2 + 0.1 - 0.2 = 1.9, and
  // the 5 g of the second must neither change nor dilute the loss.
  for (const Case& c : cases) {
    ComplexCrop crop;
    crop.CropPhase = 2;
    crop.DaysSinceEmergence = 10;
    crop.DaysSinceInduction = -1;
    crop.Components = c.components;
    crop.RootMass[1] = c.root1;
    crop.RootMass[2] = c.root2;
    crop.DailyRootGrowth[1] = c.growth1;
    UpdateStateVars(crop, 10, 1 / 50.0f);
    EXPECT_NEAR(crop.RootMass[1], c.after1, 1e-6);
    EXPECT_NEAR(crop.RootMass[2], c.after2, 1e-6);
  }
}

TEST(UpdateStateVars, InductionHistoriesAndTheLimitOf180Days) {
  ResetLog();
  ComplexCrop crop;
  crop.CropPhase = 2;
  crop.DaysSinceEmergence = 20;
  // Day 0 is what phenology sets on the day of induction; the update then moves it to 1 and writes
  // the first entry. A value of -1 means not induced.
  crop.DaysSinceInduction = 0;
  crop.leafEq = 7;
  crop.DailyLE = 0.5f;
  crop.FinalLeafNo = 12;
  crop.InterceptedPAR = 4;
  UpdateStateVars(crop, 0, 1);
  EXPECT_EQ(crop.DaysSinceInduction, 1);
  EXPECT_FLOAT_EQ(crop.LEHistory[1], 7.5f);
  EXPECT_FLOAT_EQ(crop.RadHistory[1], 4);

  // Phase 3 restarts leafEq; the series keeps rising past the final leaf.
  crop.CropPhase = 3;
  // The series gets 12 + 0.1 + 0.2 = 12.3. GrainSetup looks up its window in this series, which a
  // restart near 0 would break. The radiation entry is a running sum, 4 + 4 = 8.
  crop.leafEq = 0.1f;
  crop.DailyLE = 0.2f;
  UpdateStateVars(crop, 0, 1);
  EXPECT_FLOAT_EQ(crop.LEHistory[2], 12.3f);
  EXPECT_FLOAT_EQ(crop.RadHistory[2], 8);

  // Moves the count straight to the limit while the crop is still in phase 3; the update must end
  // the crop as mature and log the reason.
  crop.DaysSinceInduction = 180;
  UpdateStateVars(crop, 0, 1);
  EXPECT_TRUE(crop.Mature);
  EXPECT_TRUE(RunLogHas("180 d after induction grain fill has not started [UpdateStateVars]"));
}

TEST(C_MassBalance, BalancedDayIsQuietAndLostTillersAreReported) {
  // The masses are sums of binary fractions, so the balance closes without rounding that could
  // trigger a message.
  ResetLog();
  ComplexCrop crop;
  crop.Components = 2;
  crop.PrevPlantMass = 3;
  crop.DailyAssim = 0.5f;
  crop.LeafMass[1] = 1;
  crop.StemMass[1] = 1;
  crop.RootMass[1] = 0.5f;
  crop.StemRes[1] = 0.25f;
  crop.GrainMass[1] = 0.125f;
  crop.LeafMass[2] = 0.25f;
  crop.ReserveOverflow[1] = 0.25f;
  // 0.5 assimilate + 3 yesterday = 3.125 today + 0.125 root loss + 0.25 overflow.
  C_MassBalance(crop, 4, 0.03125f, 1000);
  EXPECT_TRUE(RunLogLines().empty());
  EXPECT_FLOAT_EQ(crop.PrevPlantMass, 3.125f);

  // The tillers drop out of the sums: their 0.25 g show as a difference.
  crop.Components = 1;
  // Both inputs are zeroed, which leaves yesterday's 3.125 g, stored by the first call, against
  // 2.875 g today. The 0.25 g per plant times 1000 gives the 250 kg ha-1 of the message.
  crop.DailyAssim = 0;
  crop.ReserveOverflow[1] = 0;
  C_MassBalance(crop, 0, 0.02f, 1000);
  EXPECT_TRUE(
      RunLogHas("Plant mass balance error on 01-JAN-2001 : 250. [kg ha-1] [C_MassBalance]"));
}

// ---- The day and its phenology ----------------------------------------------------

struct DayWeather {
  // The day and night means average 25 C, 17 above the maize base of 8.
  float dayLength = 14, srad = 20, tmax = 30, tmin = 20, day = 28, night = 22;
};

// Runs one day in the order the procedures depend on: growth is worked out, then added to the
// state, then checked against yesterday's mass. A gap in the balance is logged, so a test that
// expects an empty log also checks the balance. 1 / PPop turns amounts per m2 into amounts per
// plant, and PPop x 10 turns g per plant into kg ha-1.
void RunDay(test::LibraryCrop& c, float& vernDays, const DayWeather& w = {}) {
  int slowDays = 0;
  soil::LayerSingles soilTemps;
  soilTemps[1] = (w.day + w.night) / 2;
  // No water balance runs here, so the crop is given a day without drought.
  c.Crop.DrghtFac = 1;
  ComplexCropDay(c.Species, c.Crop, c.N, c.P, c.Phases, slowDays, w.dayLength, w.srad, w.tmax,
                 w.tmin, w.day, w.night, vernDays, soilTemps);
  UpdateStateVars(c.Crop, 0, 1 / c.Crop.PPop);
  C_MassBalance(c.Crop, 0, 1 / c.Crop.PPop, c.Crop.PPop * 10);
}

TEST(ComplexCropDay, GerminationAndEmergenceOnDifferentDays) {
  test::LibraryCrop c = test::PlantFromLibrary("MZ", "IB0035", 2001, 130, 7, 0, 75);
  c.Species.SpeciesID = "MZ";
  c.Crop.LEtg = 0.3f;
  c.Crop.LEtoEmergence = 0.5f;
  // The first day's 0.85 exceeds both LEtg and LEtoEmergence, yet it may bring germination alone.
  // The second day's 0.85 counts towards emergence from 0 and leaves 0.35 for the leaf count.
  c.Crop.phyll = 20;  // 17 C above base a day: 0.85 LE
  // A count left from an earlier crop, which the new one must discard.
  float vernDays = 7;
  RunDay(c, vernDays);
  EXPECT_TRUE(c.Crop.Germinated);
  EXPECT_EQ(c.Crop.DaysSinceEmergence, -1);
  EXPECT_FLOAT_EQ(vernDays, 0);  // a new crop counts its own vernalization
  RunDay(c, vernDays);
  EXPECT_EQ(c.Crop.DaysSinceEmergence, 0);
  EXPECT_EQ(c.Crop.CropPhase, 1);
  EXPECT_NEAR(c.Crop.leafEq, 1 + 0.85f - 0.5f, 1e-5);
  EXPECT_FLOAT_EQ(c.Crop.LAI, 0.0007f);
  EXPECT_GT(c.Crop.LeafMass[1], 0);
  EXPECT_TRUE(RunLogLines().empty());
}

TEST(ComplexCropDay, ColdDayAfterEmergenceHasNoGrowth) {
  test::LibraryCrop c = test::PlantFromLibrary("MZ", "IB0035", 2001, 130, 7, 0, 75);
  float vernDays = 0;
  // The bound of 30 days keeps a crop that does not emerge from looping forever; the phase check
  // below then fails. One more warm day follows emergence, so there is mass to compare.
  for (int i = 0; i < 30 && c.Crop.CropPhase == 0; ++i) RunDay(c, vernDays);
  RunDay(c, vernDays);
  ASSERT_EQ(c.Crop.CropPhase, 1);
  const float leaves = c.Crop.leafEq, mass = c.Crop.PrevPlantMass;
  DayWeather cold;  // below TbaseD 8 by day (leaf rows use the air temperatures)
  cold.tmax = 6;
  cold.tmin = 0;
  cold.day = 5;
  cold.night = 1;
  RunDay(c, vernDays, cold);
  EXPECT_FLOAT_EQ(c.Crop.DailyLE, 0);
  EXPECT_FLOAT_EQ(c.Crop.DailyAssim, 0);
  EXPECT_FLOAT_EQ(c.Crop.DailyLeafGrowth[1], 0);
  EXPECT_FLOAT_EQ(c.Crop.leafEq, leaves);
  EXPECT_FLOAT_EQ(c.Crop.PrevPlantMass, mass);
  EXPECT_TRUE(RunLogLines().empty());
}

// Each day adds 1 / (4 + extra days) to the progress, where day length above PhLow times DelpH
// gives the extra days. Checking before each call shows that three days are not enough.
TEST(FloralInduction, InductionNeedsAtLeastFourDays) {
  ComplexCrop crop;
  crop.PhLow = 12.5f;
  crop.DelpH = 0;
  for (int day = 1; day <= 4; ++day) {
    EXPECT_FALSE(crop.Induced) << day;
    FloralInduction(crop, "MZ", 15);
  }
  EXPECT_TRUE(crop.Induced);

  ComplexCrop slow;  // (15 - 12.5) x 0.4 = 1 more: five days
  slow.PhLow = 12.5f;
  slow.DelpH = 0.4f;
  for (int day = 1; day <= 4; ++day) FloralInduction(slow, "MZ", 15);
  EXPECT_FALSE(slow.Induced);
  FloralInduction(slow, "MZ", 15);
  EXPECT_TRUE(slow.Induced);
}

TEST(phenology, MaizeWithoutJuvenilePhaseStartsInductionOnItsFirstDay) {
  ComplexCrop crop;
  crop.Juvenile = true;
  crop.LEJuv = 0;
  crop.PhLow = 12.5f;
  crop.DailyLE = 0.3f;
  crop.leafEq = 2;
  float vernDays = 0;
  // A day of 12 h is below PhLow 12.5, so induction takes the minimum of four days, 0.25 each.
  // LEJuv 0 ends the juvenile phase in this call, and the same call already counts the first
  // quarter.
  phenology(crop, "MZ", 12, 20, 25, 15, vernDays);
  EXPECT_FALSE(crop.Juvenile);
  EXPECT_FLOAT_EQ(crop.InductionProgress, 0.25f);
  for (int i = 0; i < 3; ++i) phenology(crop, "MZ", 12, 20, 25, 15, vernDays);
  EXPECT_TRUE(crop.Induced);
  // phenology does not advance leafEq itself, so all four calls see 2 + 0.3 = 2.3 leaves: (2.3 -
  // 1) x 2 + 5 = 7.6.
  EXPECT_FLOAT_EQ(crop.FinalLeafNo, (0.3f + 2 - 1) * 2 + 5);
  EXPECT_FLOAT_EQ(crop.InductionLeaf, 2.3f);
  EXPECT_EQ(crop.DaysSinceInduction, 0);
}

TEST(phenology, WheatIsInducedOnlyAfterVernalizationAndColdDamageHalvesThePlants) {
  ComplexCrop crop;
  crop.LT50 = -2;  // unhardened: the crown at -1.5 is damaged
  crop.Vcoef = 2;
  crop.PhHig = 20;
  crop.DelpH = 0;
  crop.PPop = 200;
  float vernDays = 0;
  phenology(crop, "WH", 10, -1.5f, 3, -1, vernDays);
  EXPECT_FLOAT_EQ(crop.PPop, 100);
  EXPECT_FALSE(crop.Vernalized);
  EXPECT_FLOAT_EQ(crop.InductionProgress, 0);
  // The first day counted 3 / (3 + 1) = 0.75. A day adds at most 1, so the second leaves the count
  // below Vcoef 2 and the third completes it; that one day gives the progress of 0.25.
  for (int i = 0; i < 2; ++i) phenology(crop, "WH", 10, 5, 8, 2, vernDays);
  EXPECT_TRUE(crop.Vernalized);
  EXPECT_FLOAT_EQ(crop.PPop, 100);
  EXPECT_FLOAT_EQ(crop.InductionProgress, 0.25f);  // counted from the day it completed
}

TEST(phenology, UnknownSpeciesIsReportedEveryDay) {
  ResetLog();
  ComplexCrop crop;
  float vernDays = 0;
  phenology(crop, "SG", 12, 20, 25, 15, vernDays);
  // The repeated call must add a second line: the message is not held back after the first.
  phenology(crop, "SG", 12, 20, 25, 15, vernDays);
  EXPECT_EQ(RunLogLines().size(), 2u);
  EXPECT_TRUE(RunLogHas("Crop code SG not recognized by phenology model [phenology]"));
  EXPECT_FALSE(crop.Induced);
}

// ---- Planting check ----------------------------------------------------------------

TEST(ValidateComplexCrop, DivisorsMissingOrZeroAreFatalAndStopTheCrop) {
  struct Case {
    const char* species;
    const char* parameter;
    // Damages one value of a sound crop. The lambdas below capture nothing, so they convert to
    // this plain function pointer.
    void (*spoil)(test::LibraryCrop&);
  };
  const Case cases[] = {
      {"MZ", "parameter Phase3 is missing", [](test::LibraryCrop& c) { c.Species.Phase3 = 0; }},
      {"MZ", "parameter LEgg is missing", [](test::LibraryCrop& c) { c.Crop.LEgg = -99; }},
      {"MZ", "parameter lncsf is missing", [](test::LibraryCrop& c) { c.Species.lncsf = 0; }},
      {"MZ", "parameter SLWmax is missing", [](test::LibraryCrop& c) { c.Species.SLWmax = 0; }},
      {"MZ", "parameter phyll is missing", [](test::LibraryCrop& c) { c.Crop.phyll = 0; }},
      {"MZ", "parameter MxTiS of phase row L03 is missing",
       [](test::LibraryCrop& c) { c.Phases[3].MxTiS = -1; }},
      {"MZ", "parameter RTF of phase row EG0.50 is missing",
       [](test::LibraryCrop& c) { c.Phases[38].RTF = -99; }},
      {"WH", "parameter Vcoef is missing", [](test::LibraryCrop& c) { c.Crop.Vcoef = 0; }},
      {"WH", "parameter Phy14 is missing", [](test::LibraryCrop& c) { c.Crop.Phy14 = -99; }},
      {"WH", "parameter PhotoC (0.2) makes the phyllochron not above 0",
       [](test::LibraryCrop& c) { c.Species.PhotoC = 0.2f; }},
  };
  for (const Case& k : cases) {
    // The comparison is with a std::string so that it looks at the text; two char pointers would
    // be compared by address.
    test::LibraryCrop c = test::PlantFromLibrary(k.species, k.species == std::string("MZ")
                                                                ? "IB0035"
                                                                : "KV0012",
                                                 2001, 130, 7, 3, 75);
    // One case spoils row 38 by its number, so this stops the test if the library's rows have
    // moved.
    ASSERT_EQ(c.Phases[38].Label.substr(0, 6), "EG0.50") << "phase row 38 of " << k.species;
    // The crop passes before it is spoiled, which ties the failure below to the one changed value.
    // The spoiled crop is then checked through ComplexCropDay, to show that the day itself makes
    // the check and stops before germination.
    EXPECT_TRUE(ValidateComplexCrop(c.Species, c.Crop, c.Phases)) << k.parameter;
    k.spoil(c);
    float vernDays = 0;
    RunDay(c, vernDays);
    SCOPED_TRACE(k.parameter);
    EXPECT_TRUE(FatalErrorOccurred);
    EXPECT_TRUE(RunLogHas(k.parameter));
    EXPECT_TRUE(c.Crop.StoppedFlag);
    EXPECT_FALSE(c.Crop.Germinated);
  }
}

}  // namespace
}  // namespace kelvo::crop
