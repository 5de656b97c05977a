// Bad input for the soil C, N and P model: a soil without water, carbon or
// pools, missing values (-99) and a crop without mass run for days without a
// floating-point fault, a negative pool or a NaN.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Globals.h"
#include "harness/soil/SoilBioTestUtil.h"
#include "harness/soil/SoilHarness.h"
#include "model/soil/SoilBio.h"
#include "model/soil/SoilBioPlacement.h"
#include "model/soil/TillSoilBio.h"

namespace kelvo::soil {
namespace {

using test::SmallSoil;

// Runs the soil C, N and P model on extreme inputs, one row of values per case. Each case fills
// three layers of a new soil, then repeats five days of daily step, integration, mass balance,
// fertilizer placement and tillage on the same pools, so damage from one day feeds the next.
// Floating-point traps cover the days; the pools and factors are checked once at the end.
struct BadSoil {
  const char* name;
  float SW, SAT, OC, ST, pH;
  double carbon, labile;
  float FixCap, FixCost;
};

TEST(SoilBioBadInput, DegenerateSoilsStayFiniteAndNotNegative) {
  const BadSoil cases[] = {
      {"no water, no carbon, no pools", 0, 0, 0, 0, 0, 0, 0, 3, 1},
      {"missing values", -99, -99, -99, -99, -99, 0, 0, -99, -99},
      {"water above saturation, hot soil", 0.5f, 0.4f, 1, 75, 7, 1000, 50, 3, 0},
      {"frozen, missing pH, plenty of carbon", 0.3f, 0.45f, 2, -20, -99, 50000, 5, 0, 1},
  };
  for (const BadSoil& c : cases) {
    test::StartDay();
    PhosphorusOn = true;
    SmallSoil soil{2, 5, 8};
    test::SetKineticRates(soil.C, soil.N, soil.P, soil.Params, 3);
    for (int L = 1; L <= 3; ++L) {
      soil.Profile.SW[L] = c.SW;
      soil.Profile.SAT[L] = c.SAT;
      // Follows SAT so that the cases need no extra column: 0.4 gives 0.2, and a missing -99 gives
      // -49.5, still a meaningless negative.
      soil.Profile.DUL[L] = c.SAT / 2;
      soil.Profile.OC[L] = c.OC;
      soil.Profile.pH[L] = c.pH;
      soil.Profile.ST[L] = c.ST;
      soil.Profile.flowd[L] = 2;
      soil.Profile.RootUptake[L] = 0.1f;
      soil.Params.KgHaToPpm[L] = 0.5;
      soil.C.ActOrg[L] = soil.C.SloOrg[L] = soil.C.ResOrg[L] = c.carbon;
      soil.N.Labile[L] = soil.P.Labile[L] = c.labile;
    }
    SoilBioCrop crop;
    crop.CropDays = 5;
    crop.FixSwitch = "Y";
    crop.FixActive = 1;
    crop.FixCap = c.FixCap;
    crop.FixCost = c.FixCost;
    crop.TurnoverMass = 10;  // matter returned by a crop without mass
    crop.TurnoverShare = 0.1f;
    crop.DistDepth = -99;
    CropNutrient nut[2];
    nut[0].PlntAtEm = nut[0].PlntAtHf = nut[0].PlntAtMt = 0.04;
    SoilBioTotals totals;
    {
      // Lives only in this inner block, so a fault shows at the step that causes it and the checks
      // below run without traps.
      test::FloatingPointTraps traps;
      for (int day = 0; day < 5; ++day) {
        // Zeroed every day, because they carry only that day's returns from the daily step to the
        // integration and the mass balance.
        double cRet = 0, nRet = 0, pRet = 0;
        SoilBioDaily(soil.C, soil.N, soil.P, soil.CF, soil.NF, soil.PF, soil.Profile, soil.Params,
                     nut[0], nut[1], crop, -99, -99, cRet, nRet, pRet);
        IntegrateSoilBio(soil.Params, soil.C, soil.N, soil.P, soil.CF, soil.NF, soil.PF,
                         soil.Profile.ResidueMass, 3, 0, 0, 0, nRet, pRet, totals, 5, 0);
        Soil_Biochemistry_MassBalance(soil.C, soil.N, soil.P, soil.CF, soil.NF, soil.PF, 3, cRet,
                                      0, 0, 0, 0, 0, 5);
        FertilizerApplication app{-99, -99, -99, -99, -99, 0, 1};
        RateArray r1{}, r2{}, r3{};
        // Placement and tillage follow the day's balance, so whatever they leave in the pools is
        // the next day's starting point.
        Fertilizer_Placement(app, r1, r2, r3, soil.C, soil.N, soil.P, soil.Profile.Thick,
                             soil.Profile.OC, soil.Profile.pH, 3, cRet, nRet, pRet);
        TillSoilBio(soil.Profile, soil.C, soil.N, soil.P, soil.CF, soil.NF, soil.PF, -99, -99, -99,
                    -99, soil.Params.DecompFactor, soil.Params.DecompSettled,
                    soil.Params.DecompTilled);
      }
    }
    // Starts at -1 to include standing dead and the surface, which the filling loop above leaves
    // alone.
    for (int L = -1; L <= 3; ++L) {
      for (const PoolArray* a : {&soil.C.ActOrg, &soil.C.SloOrg, &soil.C.ResOrg, &soil.C.RapFOM,
                                 &soil.N.Labile, &soil.N.Fert, &soil.P.Labile, &soil.P.Fert}) {
        EXPECT_TRUE(std::isfinite((*a)[L])) << c.name << " layer " << L;
        // The small margin lets rounding pass when a pool is emptied completely.
        EXPECT_GE((*a)[L], -1e-9) << c.name << " layer " << L;
      }
      EXPECT_TRUE(std::isfinite(soil.Params.MoistFactor[L])) << c.name;
      EXPECT_TRUE(std::isfinite(soil.Params.DecompFactor[L])) << c.name;
    }
    EXPECT_TRUE(std::isfinite(crop.NStress)) << c.name;
    EXPECT_GE(soil.NF.Fixation, 0) << c.name;
    // The switch is global and would leak into other tests. A failed EXPECT does not leave the
    // loop, so this line is still reached.
    PhosphorusOn = false;
  }
}

}  // namespace
}  // namespace kelvo::soil
