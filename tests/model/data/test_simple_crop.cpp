// Tests of the simple crop reader, the relative-LAI curve fit and the reset.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Calendar.h"
#include "foundation/Globals.h"
#include "model/data/DataFixtures.h"
#include "model/data/SimpleCrop.h"

namespace kelvo::data {
namespace {

using test::ClearRunLog;
using test::InsertRow;
using test::OpenCopy;
using test::RunLogHas;

// Checks the crop setup, the curve fit behind it and the reset. The setup tests add crop rows to
// copies of Template.Cdb and Kelvo.Gdb, call Setup_CropSimp and compare the crop, the N and P
// values, the run log and the fatal flag. This function is the leaf area curve itself, x / (x +
// exp(a - b x)), and putting the fitted a and b back into it shows whether the curve meets its two
// points. The last test needs no database and checks what ResetSimpleCrop clears and what it
// leaves.
float RelativeLai(float x, float a, float b) { return x / (x + std::exp(a - b * x)); }

// Adds one species row in which only the thermal times, the fixation switch and the two leaf area
// points vary. Values match the column names by position, so both lists must change together.
void InsertSimpleCrop(db::Connection& cdb, const std::string& id, double ttGerm, double ttMatr,
                      const std::string& iswsym, double relLai1 = 0.01, double relLai2 = 0.95) {
  InsertRow(cdb, "Simple_Crop",
            {"SpeciesID", "relTT@P1", "relLAI@P1", "relTT@P2", "relLAI@P2", "LAImax", "RUEmax",
             "relTT@Sn", "SnParLAI", "SnParRUE", "TbaseDev", "ToptDev", "TTtoGerm", "TTtoMatr",
             "EmgInter", "EmgSlope", "HrvIndex", "PlntN@Em", "PlntN@Hf", "PlntN@Mt", "GrnN@Mt",
             "PlntP@Em", "PlntP@Hf", "PlntP@Mt", "GrnP@Mt", "ISWSYM"},
            {id, 0.15, relLai1, 0.5, relLai2, 5.0, 3.9, 0.7, 1.0, 2.0, 8.0, 30.0, ttGerm, ttMatr,
             40.0, 6.0, 0.45, 0.047, 0.0177, 0.0138, 0.015, 0.0048, 0.0018, 0.0014, 0.0025,
             iswsym});
}

// The current date is set because the setup takes the planting year and day from it. Species ZZ
// gets its composition and fixation rows here, but no Simple_Crop row: each test adds that itself
// or leaves it out on purpose.
class SimpleCropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearRunLog();
    SetDateFromYearDoy(2001, 120, CurrentDate);
    test::InsertCropPar(gdb, "ZZ");
    InsertRow(cdb, "N_Fix", {"SpeciesID", "TTFIX", "RFIXN", "CtoNod"}, {"ZZ", 300.0, 0.5, 0.05});
  }
  TempDir dir;
  db::Connection cdb = OpenCopy(dir, "Template.Cdb");
  db::Connection gdb = OpenCopy(dir, "Kelvo.Gdb");
  SimpleCrop crop;
  soil::CropNutrient N, P;
};

TEST_F(SimpleCropTest, ReadsSpeciesCompositionFixationAndPlantingValues) {
  // Stored in lower case and asked for in upper case, so the species lookup must ignore case.
  InsertSimpleCrop(cdb, "zz", 100, 1500, "Y");
  EXPECT_TRUE(Setup_CropSimp("ZZ", crop, N, P, cdb, gdb, 8.0f, 5.0f, 3, 3, 75.0f));
  EXPECT_FALSE(FatalErrorOccurred);
  EXPECT_TRUE(test::RunLogLines().empty());

  EXPECT_EQ(crop.SpeciesID, "ZZ");
  EXPECT_FLOAT_EQ(crop.relTT_P1, 0.15f);
  EXPECT_FLOAT_EQ(crop.LAImax, 5.0f);
  EXPECT_FLOAT_EQ(crop.relTT_Sn, 0.7f);
  EXPECT_FLOAT_EQ(crop.TTtoMatr, 1500);
  EXPECT_FLOAT_EQ(crop.EmgSlope, 6);
  EXPECT_FLOAT_EQ(crop.HrvIndex, 0.45f);
  EXPECT_NEAR(N.PlntAtEm, 0.047, 1e-7);
  EXPECT_NEAR(N.GrnAtMt, 0.015, 1e-7);
  EXPECT_NEAR(P.PlntAtHf, 0.0018, 1e-7);
  EXPECT_NEAR(P.GrnAtMt, 0.0025, 1e-7);
  EXPECT_FLOAT_EQ(crop.RootSloC, 20);
  EXPECT_FLOAT_EQ(crop.VegSloN, 5);
  EXPECT_EQ(crop.ISWSYM, "Y");
  EXPECT_DOUBLE_EQ(crop.TTFIX, 300);
  EXPECT_DOUBLE_EQ(crop.CtoNod, 0.05);

  EXPECT_FLOAT_EQ(crop.PPop, 8);
  EXPECT_FLOAT_EQ(crop.SDepth, 5);
  // Roots start at the sowing depth, so 5 appears both here and in SDepth.
  EXPECT_FLOAT_EQ(crop.RootDep, 5);
  EXPECT_EQ(crop.SeedLayer, 3);
  EXPECT_EQ(crop.RootFrontLayer, 3);
  EXPECT_FLOAT_EQ(crop.RowSpc, 75);
  EXPECT_EQ(crop.PlntYear, 2001);
  EXPECT_EQ(crop.PlntDOY, 120);

  // The fitted curve passes through both points.
  EXPECT_NEAR(RelativeLai(0.15f, crop.LaiCoefA, crop.LaiCoefB), 0.01f, 1e-5);
  EXPECT_NEAR(RelativeLai(0.5f, crop.LaiCoefA, crop.LaiCoefB), 0.95f, 1e-5);
}

TEST_F(SimpleCropTest, LowerCaseFixationSwitchDoesNotReadNFix) {
  InsertSimpleCrop(cdb, "ZZ", 100, 1500, "y");
  // A marker value: had the N_Fix row been read, it would now be 300. Unlike the species lookup,
  // the switch counts only as a capital Y.
  crop.TTFIX = 11;
  EXPECT_TRUE(Setup_CropSimp("ZZ", crop, N, P, cdb, gdb, 8, 5, 3, 3, 75));
  EXPECT_EQ(crop.ISWSYM, "y");
  EXPECT_DOUBLE_EQ(crop.TTFIX, 11);
}

// The same crop object is set up twice, so parameters of AA could survive the failed lookup of ZZ.
// They must be zeroed, or a run could go on with another species' values.
TEST_F(SimpleCropTest, MissingSpeciesIsFatalAndLeavesNoPreviousParameters) {
  InsertSimpleCrop(cdb, "AA", 100, 1500, "N");
  ASSERT_TRUE(Setup_CropSimp("AA", crop, N, P, cdb, gdb, 8, 5, 3, 3, 75));
  // AA has no composition row of its own. That is logged, but the setup still succeeds with
  // defaults.
  EXPECT_TRUE(RunLogHas("Default root and vegetative nutrient information not found"));
  ClearRunLog();

  EXPECT_FALSE(Setup_CropSimp("ZZ", crop, N, P, cdb, gdb, 6, 4, 2, 2, 50));
  EXPECT_TRUE(FatalErrorOccurred);
  EXPECT_TRUE(RunLogHas("Crop record not found for: ZZ"));
  EXPECT_TRUE(RunLogHas("* FILENAME: [Setup_CropSimp]"));
  EXPECT_FLOAT_EQ(crop.TTtoMatr, 0);
  EXPECT_FLOAT_EQ(crop.LAImax, 0);
  EXPECT_EQ(crop.SpeciesID, "");
  EXPECT_EQ(N.PlntAtEm, 0);
  EXPECT_EQ(P.GrnAtMt, 0);
  // The planting values and the composition are still set.
  EXPECT_FLOAT_EQ(crop.RootDep, 4);
  EXPECT_FLOAT_EQ(crop.PPop, 6);
  EXPECT_FLOAT_EQ(crop.VegC, 42);
}

// Germination taking longer than maturity is only reported, and the crop still grows. A zero time
// to maturity or a curve that cannot be fitted is fatal.
TEST_F(SimpleCropTest, BadThermalTimesAndCurvesAreReported) {
  struct Case {
    std::string id;
    double ttGerm, ttMatr, relLai1, relLai2;
    bool grows;
    std::string message;
  };
  // The curve lies strictly between 0 and 1 for x above 0, as the exponential is never 0 or
  // infinite, so a second point at 0.0 or 1.0 cannot be reached.
  const Case cases[] = {
      {"G1", 1600, 1500, 0.01, 0.95, true, "TT to germinate longer than TT to maturity"},
      {"G2", 100, 0, 0.01, 0.95, false, "TTtoMatr must be above 0 for: G2"},
      {"G3", 100, 1500, 0.01, 0.0, false, "leaf area curve cannot pass"},
      {"G4", 100, 1500, 0.01, 1.0, false, "leaf area curve cannot pass"},
  };
  for (const Case& c : cases) {
    ClearRunLog();
    InsertSimpleCrop(cdb, c.id, c.ttGerm, c.ttMatr, "N", c.relLai1, c.relLai2);
    EXPECT_EQ(Setup_CropSimp(c.id, crop, N, P, cdb, gdb, 8, 5, 3, 3, 75), c.grows) << c.id;
    EXPECT_EQ(FatalErrorOccurred, !c.grows) << c.id;
    EXPECT_TRUE(RunLogHas(c.message)) << c.id;
  }
}

TEST(LaiCurveCoefficients, FitsThroughBothPointsOrRefuses) {
  struct Case {
    float x1, y1, x2, y2;
    bool fits;
  };
  // The points may come in either order, and the first may have a leaf area of 0. Refused are a
  // second value of 0 or 1, a first value above 1, an x of 0, and two equal x, which would divide
  // by zero in the slope.
  const Case cases[] = {
      {0.15f, 0.01f, 0.5f, 0.95f, true}, {0.2f, 0.0f, 0.6f, 0.9f, true},
      {0.5f, 0.95f, 0.15f, 0.01f, true}, {0.2f, 0.1f, 0.6f, 0.0f, false},
      {0.3f, 0.1f, 0.3f, 0.9f, false},   {0.2f, 0.1f, 0.6f, 1.0f, false},
      {0.2f, 1.5f, 0.6f, 0.9f, false},   {0.0f, 0.1f, 0.6f, 0.9f, false},
  };
  for (const Case& c : cases) {
    // a and b go in as the two leaf areas and come out as the coefficients. When the fit is
    // refused they must still hold the leaf areas.
    float a = c.y1;
    float b = c.y2;
    EXPECT_EQ(LaiCurveCoefficients(a, b, c.x1, c.x2), c.fits) << c.x1 << " " << c.y1;
    if (c.fits) {
      // With y1 = 0 the curve does not pass through the first point: the exponent is 0 there, so
      // x1 = 0.2 gives 0.2 / 1.2, about 0.167.
      if (c.y1 != 0) {
        EXPECT_NEAR(RelativeLai(c.x1, a, b), c.y1, 1e-5);
      }
      EXPECT_NEAR(RelativeLai(c.x2, a, b), c.y2, 1e-5);
    } else {
      EXPECT_EQ(a, c.y1);
      EXPECT_EQ(b, c.y2);
    }
  }
  // Hand-computed: t1 = ln(14.85), b = (ln(14.85) - ln(0.5/0.95 - 0.5)) / 0.35.
  float a = 0.01f;
  float b = 0.95f;
  ASSERT_TRUE(LaiCurveCoefficients(a, b, 0.15f, 0.5f));
  // Solving the curve for its exponent gives a - b x = ln(x / y - x). For the two points that is
  // about 2.698 and -3.638, so b = 6.336 / 0.35, about 18.10, and a = 2.698 + 0.15 x 18.10, about
  // 5.41.
  const double t1 = std::log(0.15 / 0.01f - 0.15);
  const double expectedB = (t1 - std::log(0.5 / 0.95f - 0.5)) / 0.35;
  EXPECT_NEAR(b, expectedB, 1e-4);
  EXPECT_NEAR(a, t1 + 0.15 * expectedB, 1e-4);
  // relLAI@P1 = 0: t1 = 0, so a = relTT@P1 x b.
  a = 0;
  b = 0.9f;
  ASSERT_TRUE(LaiCurveCoefficients(a, b, 0.2f, 0.6f));
  EXPECT_NEAR(a, 0.2f * b, 1e-6);
}

// Each field starts with a value the reset would not give it, so both the cleared and the kept
// ones can be told apart.
TEST(ResetSimpleCrop, ClearsTheStateAndKeepsParametersAndRootDepth) {
  SimpleCrop crop;
  crop.LAI = 3;
  crop.ShootWt = 400;
  crop.Growing = crop.Mature = true;
  crop.RootDep = 80;
  crop.RootGrowthToday = 2;
  crop.TTtoMatr = 1500;
  crop.RWADL[4] = 7;
  crop.RootReach[0] = 1;
  crop.UptakeCurveFlag[3] = false;
  ResetSimpleCrop(crop);
  EXPECT_EQ(crop.LAI, 0);
  EXPECT_EQ(crop.ShootWt, 0);
  EXPECT_FALSE(crop.Growing);
  EXPECT_FALSE(crop.Mature);
  // Cleared does not mean 0 throughout: the day count goes to -1, the layers to 1, the stress
  // factors to 1 and the root reach to -99.
  EXPECT_EQ(crop.DaysSinceEmergence, -1);
  EXPECT_EQ(crop.SeedLayer, 1);
  EXPECT_EQ(crop.RootFrontLayer, 1);
  for (float f : {crop.NitroFac, crop.PhosFac, crop.PhotoFac, crop.ColdFac, crop.DrghtFac,
                  crop.HeatFac})
    EXPECT_EQ(f, 1);
  EXPECT_EQ(crop.RWADL[4], 0);
  EXPECT_EQ(crop.RootReach[0], -99);
  EXPECT_EQ(crop.RootReach[20], -99);
  EXPECT_TRUE(crop.UptakeCurveFlag[3]);
  // Root depth and the day's root growth survive along with the parameters, so a caller that wants
  // them cleared must do so itself.
  EXPECT_EQ(crop.RootDep, 80);
  EXPECT_EQ(crop.RootGrowthToday, 2);
  EXPECT_EQ(crop.TTtoMatr, 1500);
}

}  // namespace
}  // namespace kelvo::data
