// Initial conditions and harvest residues on the fixture loam with its pools:
// the drain layer, the residue placements, the measured layer values, and the
// N and P that a harvest removes and returns.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Globals.h"
#include "foundation/RunLog.h"
#include "harness/crop/RunFixture.h"
#include "model/crop/EndOfDay.h"
#include "model/crop/InitialConditions.h"
#include "model/data/SoilReader.h"

namespace kelvo::crop {
namespace {

// A run context with the fixture's loam and its pools.
struct LoamRun {
  test::RunFiles files;
  RunContext run;
  explicit LoamRun(const std::string& name) : files(name) {
    files.AddExperiment(2001, 1, 1, 1);
    db::Connection sdb(files.Sdb);
    db::Connection gdb(SystemDbPath);
    bool ok = false;
    data::SetupSoil(sdb, "LOAM1", run.Profile, ok);
    data::Setup_Soil_Biochemistry(sdb, "LOAM1", run.Profile, run.C, run.N, run.P, run.CFluxes,
                                  run.NFluxes, run.PFluxes, run.Params, gdb);
    SetDateFromYearDoy(2001, 1, CurrentDate);
  }
  void Initial() {
    db::Connection xdb(files.Xdb);
    db::Connection gdb(SystemDbPath);
    InitialConditions(xdb, gdb, run.Profile, run.C, run.N, run.P, run.CFluxes, run.NFluxes,
                      run.PFluxes, run.Params, files.ExpID, true, run.Sfdrn, run.PlantFomC,
                      run.PlantFomN, run.PlantFomP);
  }
  // Two initial layer rows, at 20 and 60 cm, of water and inorganic N.
  void TwoLayers(double sw20, double n20, double sw60, double n60) {
    const db::Value id(files.ExpID);
    files.Exec(files.Xdb,
               "INSERT INTO [Mgt_InitialCond_Lay] ([ExpID], [DLayrI], [SWInit], [INinorg])"
               " VALUES (?, 20, ?, ?), (?, 60, ?, ?)",
               {id, db::Value(sw20), db::Value(n20), id, db::Value(sw60), db::Value(n60)});
  }
  double Sum(const soil::PoolArray& a, int from, int to) {
    double s = 0;
    for (int i = from; i <= to; ++i) s += a[i];
    return s;
  }
  double FreshC(int from, int to) {
    return Sum(run.C.RapFOM, from, to) + Sum(run.C.IntFOM, from, to) + Sum(run.C.SloFOM, from, to);
  }
};

TEST(InitialConditions, NoRowMeansNoResidueAndNoDrain) {
  LoamRun l("ic_none");
  const double before = l.FreshC(-1, l.run.Profile.NL);
  l.Initial();
  EXPECT_EQ(l.run.Profile.DrainLayer, -99);
  EXPECT_FLOAT_EQ(l.run.Sfdrn, -99);
  EXPECT_DOUBLE_EQ(l.FreshC(-1, l.run.Profile.NL), before);
  EXPECT_DOUBLE_EQ(l.run.PlantFomC, 0);
}

TEST(InitialConditions, ResiduesSplitBetweenSurfaceStandingAndRoots) {
  LoamRun l("ic_residue");
  l.files.Exec(l.files.Xdb,
               "INSERT INTO [Mgt_InitialCond] ([ExpID], [PrCrop], [WResR], [WResAG], [KnDnFrac],"
               " [TImpl], [Fldd], [Sfdrn]) VALUES (?, 'MZ', 1000, 2000, 0.4, '-', 50, 20)",
               {db::Value(l.files.ExpID)});
  const double surface0 = l.FreshC(0, 0), standing0 = l.FreshC(-1, -1);
  const double soil0 = l.FreshC(1, l.run.Profile.NL);
  l.Initial();
  db::Connection gdb(SystemDbPath);
  const double vegC =
      gdb.QueryValue("SELECT [VegC] FROM [Crop_Par] WHERE [Code] = 'MZ'").ToNumber().value();
  const double rootC =
      gdb.QueryValue("SELECT [RootC] FROM [Crop_Par] WHERE [Code] = 'MZ'").ToNumber().value();
  EXPECT_NEAR(l.FreshC(0, 0) - surface0, 800 * vegC / 100, 1e-4);
  EXPECT_NEAR(l.FreshC(-1, -1) - standing0, 1200 * vegC / 100, 1e-4);
  EXPECT_NEAR(l.FreshC(1, l.run.Profile.NL) - soil0, 1000 * rootC / 100, 1e-4);
  EXPECT_NEAR(l.run.PlantFomC, 3000 * 0 + (2000 * vegC + 1000 * rootC) / 100, 1e-4);
  // 50 cm lies in the layer from 40 to 57 cm.
  const int drain = l.run.Profile.DrainLayer;
  EXPECT_LT(l.run.Profile.LayerTop[drain], 50);
  EXPECT_GE(l.run.Profile.LayerBottom[drain], 50);
  EXPECT_FLOAT_EQ(l.run.Sfdrn, 20);
}

TEST(InitialConditions, MissingSurfaceShareCountsAsOne) {
  LoamRun l("ic_knockdown");
  l.files.Exec(l.files.Xdb,
               "INSERT INTO [Mgt_InitialCond] ([ExpID], [PrCrop], [WResAG], [TImpl])"
               " VALUES (?, 'MZ', 2000, '-')",
               {db::Value(l.files.ExpID)});
  const double standing0 = l.FreshC(-1, -1);
  l.Initial();
  EXPECT_DOUBLE_EQ(l.FreshC(-1, -1), standing0);
  EXPECT_TRUE(test::HasErrorContaining("KnDnFrac) missing; 1 used"));
}

TEST(InitialConditions, LayerValuesMapOntoTheSimulationLayers) {
  LoamRun l("ic_layers");
  l.TwoLayers(0.30, 10, 0.25, 5);
  l.Initial();
  const soil::SoilProfile& p = l.run.Profile;
  for (int i = 1; i <= p.NL; ++i) {
    if (p.LayerTop[i] >= 60) {
      EXPECT_FLOAT_EQ(p.SW[i], 0.25f) << i;
    }
    if (p.LayerBottom[i] <= 20) {
      EXPECT_FLOAT_EQ(p.SW[i], 0.30f) << i;
      EXPECT_NEAR(l.run.N.Labile[i], 10 * l.run.Params.PpmToKgHa[i], 1e-3) << i;
      EXPECT_NEAR(l.run.N.Sol[i], l.run.N.Labile[i] * l.run.N.LabInSol, 1e-9) << i;
    }
    // Below the deepest row no nitrogen value is laid.
    if (p.LayerTop[i] >= 60) {
      EXPECT_DOUBLE_EQ(l.run.N.Labile[i], 0) << i;
    }
  }
}

TEST(InitialConditions, InitialWaterBelowAirDryStartsAtAirDry) {
  LoamRun l("ic_airdry");
  l.TwoLayers(0.25, 1, 0.001, 1);
  l.Initial();
  const soil::SoilProfile& p = l.run.Profile;
  int raised = 0;
  for (int i = 1; i <= p.NL; ++i) {
    if (p.LayerBottom[i] <= 20) {
      EXPECT_FLOAT_EQ(p.SW[i], 0.25f) << i;
    }
    if (p.LayerTop[i] >= 20) {
      ASSERT_GT(p.AirDry[i], 0.001f) << i;
      EXPECT_FLOAT_EQ(p.SW[i], p.AirDry[i]) << i;
      ++raised;
    }
  }
  EXPECT_GT(raised, 0);
  EXPECT_TRUE(test::HasErrorContaining("is below air dry;"));
}

// A simple crop at its harvest: X = 100 and S = 500 g m-2, V = 0.4, E = 0.5,
// roots down to the third layer, 40 % carbon in roots and shoot.
void SimpleCropAtHarvest(RunContext& r, bool finished, float R) {
  r.CropLetter = "S";
  r.CropFinished = finished;
  r.CropRootMass = 100;   // X [g m-2]
  r.CropShootMass = 500;  // S
  r.CropHarvestIndex = 0.4f;
  r.HarvestBPFrac = R;
  r.HarvestKnDnFrac = 0.5f;
  r.CropRootFront = 3;
  r.CropRootDepth = r.Profile.LayerBottom[3];
  r.CropRootDist[1] = 0.5f;
  r.CropRootDist[2] = 0.3f;
  r.CropRootDist[3] = 0.2f;
  r.RootC = r.VegC = 40;
}

TEST(HarvestResidues, FinishedCropReturnsRootsKnockedDownAndStanding) {
  LoamRun l("harvest");
  RunContext& r = l.run;
  SimpleCropAtHarvest(r, true, 0);
  r.N.InPlants = 50;
  r.P.InPlants = 8;
  r.NNutrient.GrnAtMt = 0.015;
  r.PNutrient.GrnAtMt = 0.002;
  HarvestResidues(r);
  // Grain N = 10 x 500 x 0.4 x 0.015 = 30 kg/ha; nothing of the by-product is removed.
  EXPECT_NEAR(r.NFluxes.HarvestToday, 30, 1e-5);
  EXPECT_NEAR(r.PFluxes.HarvestToday, 4, 1e-5);
  EXPECT_NEAR(r.PlantFomC, 1000 * 0.4, 1e-4);
  EXPECT_NEAR(r.SurfaceResC, 1500 * 0.4, 1e-4);
  EXPECT_NEAR(r.StandingResC, 1500 * 0.4, 1e-4);
  // Residue N: 100 x 20 / (10 x (100 + 300)) = 0.5 %.
  EXPECT_NEAR(r.PlantFomN, 1000 * 0.005, 1e-4);
  EXPECT_DOUBLE_EQ(r.N.InPlants, 0);
  EXPECT_DOUBLE_EQ(r.P.InPlants, 0);
  EXPECT_NEAR(r.N.Harvested, 30, 1e-5);
  EXPECT_FALSE(test::HasErrorContaining("not zeroed"));
}

// Harvested before it finished. A crop yields its grain all the same, simple
// or complex: the grain's mass leaves with its N and P at the grain (kernel)
// concentration, never more than the shoot's share of what the crop holds,
// and only the roots and the by-product not removed go back to the soil, so
// the grain is never also returned. The living crop's N and P account ends
// at 0. X = 100, S = 500 g m-2, V = 0.4, E = 0.5; grain N 1.5 %, P 0.2 %.
TEST(HarvestResidues, UnfinishedCropRemovesItsGrainWithinWhatItHolds) {
  const struct {
    const char* name;
    const char* letter;
    float R;
    double heldN, heldP;        // [kg ha-1]
    double removedN, removedP;  // [kg ha-1]
    double shootLeft;           // left in the field [kg ha-1]
  } cases[] = {
      // Grain N 10 x 500 x 0.4 x 0.015 = 30, plus the removed by-product's
      // share of the rest: (60 - 30) x 500 x 0.6 x 0.2 / 600 = 3. P: 4 + 0.5.
      // Left: 500 x 0.6 x 0.8 = 240 g m-2.
      {"simple", "S", 0.2f, 60, 9, 33, 4.5, 2400},
      // A starved crop holds less than its grain would take: the shoot's
      // share of it, 500 / 600 x 12 = 10 (P: 500 / 600 x 1).
      {"simple starved", "S", 0, 12, 1, 10, 500.0 / 600, 3000},
      // The complex crop's kernel takes the same N and P, and its grain
      // leaves as the simple crop's does: 500 x 0.6 x 0.8 = 240 g m-2 left.
      {"complex", "C", 0.2f, 60, 9, 33, 4.5, 2400},
      // Nothing of the by-product removed: the 30 kg N of the grain leave,
      // and 500 x 0.6 = 300 g m-2 of shoot stays with the other 20 (P: 4 of 8).
      {"complex, by-product left", "C", 0, 50, 8, 30, 4, 3000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoamRun l("harvest_green_" + std::to_string(&c - cases));
    RunContext& r = l.run;
    SimpleCropAtHarvest(r, false, c.R);
    r.CropLetter = c.letter;
    r.N.InPlants = c.heldN;
    r.P.InPlants = c.heldP;
    r.NNutrient.GrnAtMt = 0.015;
    r.PNutrient.GrnAtMt = 0.002;
    r.NNutrient.MxKr = 0.03;  // the complex crop's kernel: 0.03 x 0.5 = 0.015
    r.NNutrient.RlKr = 0.5;
    r.PNutrient.MxKr = 0.004;
    r.PNutrient.RlKr = 0.5;
    HarvestResidues(r);
    EXPECT_NEAR(r.NFluxes.HarvestToday, c.removedN, 1e-5);
    EXPECT_NEAR(r.PFluxes.HarvestToday, c.removedP, 1e-5);
    EXPECT_NEAR(r.N.Harvested, c.removedN, 1e-5);
    EXPECT_NEAR(r.PlantFomC, 1000 * 0.4, 1e-3);
    EXPECT_NEAR(r.SurfaceResC, c.shootLeft / 2 * 0.4, 1e-3);
    EXPECT_NEAR(r.StandingResC, c.shootLeft / 2 * 0.4, 1e-3);
    // The mass closes: roots and shoot left (at 40 % C), the grain (10 S V)
    // and the removed by-product (10 S (1 - V) R) make up the 6000 kg/ha.
    const double placedMass = (r.PlantFomC + r.SurfaceResC + r.StandingResC) / 0.4;
    EXPECT_NEAR(placedMass + 2000 + 3000 * c.R, 6000, 1e-2);
    // Everything not removed is placed, at one concentration over the mass.
    const double placedN = r.PlantFomN + r.SurfaceResN + r.StandingResN;
    EXPECT_NEAR(placedN, c.heldN - c.removedN, 1e-4);
    EXPECT_NEAR(r.PlantFomN / placedN, 1000 / (1000 + c.shootLeft), 1e-6);
    EXPECT_NEAR(r.PlantFomP + r.SurfaceResP + r.StandingResP, c.heldP - c.removedP, 1e-4);
    EXPECT_DOUBLE_EQ(r.N.InPlants, 0);
    EXPECT_DOUBLE_EQ(r.P.InPlants, 0);
    EXPECT_FALSE(test::HasErrorContaining("not zeroed"));
  }
}

// Roots or shoot alone: the residues' N and P content comes from the mass
// that is returned, whatever part it is, so the living crop ends at 0 with no
// warning, finished or not; only when nothing is returned is it 0. The crop
// of the cases above (S = 500 g m-2 where it has a shoot, V = 0.4, E = 0.5,
// grain N 1.5 %, P 0.2 %).
TEST(HarvestResidues, ResidueContentComesFromTheMassReturned) {
  const struct {
    const char* name;
    const char* letter;
    bool finished;
    float X, S, R;
    double heldN, heldP;        // [kg ha-1]
    double removedN, removedP;  // [kg ha-1]
    double rootsLeft;           // [kg ha-1]
    double shootLeft;           // [kg ha-1]
  } cases[] = {
      // No roots: all the crop's N is in the shoot, min(50, 30 + 0) = 30
      // leaves with the grain; the other 20 go with the 500 x 0.6 = 300 g m-2
      // of by-product (0.667 %), 10 kg/ha on the surface and 10 standing.
      // P: min(8, 4) = 4 leaves, 4 stays with the by-product.
      {"finished simple, no roots", "S", true, 0, 500, 0, 50, 8, 30, 4, 0, 3000},
      {"simple before maturity, no roots", "S", false, 0, 500, 0, 50, 8, 30, 4, 0, 3000},
      // The complex crop with 20 % of its by-product removed: the grain's 30
      // and 30 x 0.6 x 0.2 = 3.6 of the rest (P 4 + 5 x 0.12 = 4.6) leave;
      // 500 x 0.6 x 0.8 = 240 g m-2 stays with 26.4 (P 4.4).
      {"complex before it finished, no roots", "C", false, 0, 500, 0.2f, 60, 9, 33.6, 4.6, 0,
       2400},
      // No shoot: nothing leaves, the 100 g m-2 of roots take all (1 % N).
      {"finished simple, roots alone", "S", true, 100, 0, 0, 10, 2, 0, 0, 1000, 0},
      // Nothing at all: nothing leaves, nothing is placed.
      {"finished simple, no mass", "S", true, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoamRun l("harvest_part_" + std::to_string(&c - cases));
    RunContext& r = l.run;
    SimpleCropAtHarvest(r, c.finished, c.R);
    r.CropLetter = c.letter;
    r.CropRootMass = c.X;
    r.CropShootMass = c.S;
    r.N.InPlants = c.heldN;
    r.P.InPlants = c.heldP;
    r.NNutrient.GrnAtMt = 0.015;
    r.PNutrient.GrnAtMt = 0.002;
    r.NNutrient.MxKr = 0.03;  // the complex crop's kernel: 0.03 x 0.5 = 0.015
    r.NNutrient.RlKr = 0.5;
    r.PNutrient.MxKr = 0.004;
    r.PNutrient.RlKr = 0.5;
    const double freshBefore = l.FreshC(-1, r.Profile.NL);
    HarvestResidues(r);
    EXPECT_NEAR(r.NFluxes.HarvestToday, c.removedN, 1e-5);
    EXPECT_NEAR(r.PFluxes.HarvestToday, c.removedP, 1e-5);
    EXPECT_NEAR(r.N.Harvested, c.removedN, 1e-5);
    EXPECT_NEAR(r.P.Harvested, c.removedP, 1e-5);
    EXPECT_NEAR(r.PlantFomC, c.rootsLeft * 0.4, 1e-3);
    EXPECT_NEAR(r.SurfaceResC, c.shootLeft / 2 * 0.4, 1e-3);
    EXPECT_NEAR(r.StandingResC, c.shootLeft / 2 * 0.4, 1e-3);
    EXPECT_NEAR(l.FreshC(-1, r.Profile.NL) - freshBefore, (c.rootsLeft + c.shootLeft) * 0.4, 1e-3);
    // What the crop held and did not leave is placed, spread by mass.
    const double leftN = c.heldN - c.removedN, leftP = c.heldP - c.removedP;
    const double mass = c.rootsLeft + c.shootLeft;
    EXPECT_NEAR(r.PlantFomN, mass > 0 ? leftN * c.rootsLeft / mass : 0, 1e-4);
    EXPECT_NEAR(r.SurfaceResN, mass > 0 ? leftN * c.shootLeft / 2 / mass : 0, 1e-4);
    EXPECT_NEAR(r.StandingResN, mass > 0 ? leftN * c.shootLeft / 2 / mass : 0, 1e-4);
    EXPECT_NEAR(r.PlantFomP + r.SurfaceResP + r.StandingResP, leftP, 1e-4);
    EXPECT_DOUBLE_EQ(r.N.InPlants, 0);
    EXPECT_DOUBLE_EQ(r.P.InPlants, 0);
    EXPECT_FALSE(test::HasErrorContaining("not zeroed"));
  }
}

}  // namespace
}  // namespace kelvo::crop
