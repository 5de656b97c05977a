// Tests of the soil readers: the soil profile and the soil biochemistry set-up
// read from a soil file and the system database, against the soil fixtures'
// loam soil and hand-computed rates.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/Globals.h"
#include "harness/soil/SoilFixtures.h"
#include "model/data/DataFixtures.h"
#include "model/data/SoilReader.h"

namespace kelvo::data {
namespace {

using soil::test::LoamRows;
using soil::test::SoilLayerRow;
using test::ClearRunLog;
using test::InsertRow;
using test::OpenCopy;
using test::RunLogHas;

// Checks that soil rows and kinetic rows written to database copies come back as the right
// profile, pools and rates. The tests fill the tables through InsertSoil and SetKinetics, then
// call SetupSoil and, for the biochemistry, Setup_Soil_Biochemistry on the profile that SetupSoil
// produced. Expected values come from the soil model's own set-up of the same rows or from numbers
// written into the test. Failures are read from shared state, the run log and FatalErrorOccurred,
// which is why the log is cleared before a test begins.
void InsertSoil(db::Connection& sdb, const std::string& id, const db::Value& pondMax,
                const std::vector<SoilLayerRow>& rows) {
  InsertRow(sdb, "Soil_Base", {"SoilID", "PondMax"}, {id, pondMax});
  for (const SoilLayerRow& r : rows) {
    InsertRow(sdb, "Soil_Layers",
              {"SoilID", "Zlyr", "BD", "Clay", "Silt", "OC", "TotN", "CaCO", "pH", "SHF", "DUL",
               "LL", "SAT", "SWCN", "P_ActIno", "P_SloIno", "P_Labile", "SBioDepF"},
              {id, r.Zlyr, r.BD, r.Clay, r.Silt, r.OC, r.TotN, r.CaCo, r.pH, r.SHF, r.DUL, r.LL,
               r.SAT, r.SWCN, r.P_ActIno, r.P_SloIno, r.P_Labile, r.SBioDepF});
  }
}

// The loam rows stored deepest-first apart from the top layer: the reader
// must sort them by depth.
std::vector<SoilLayerRow> ShuffledLoam() {
  std::vector<SoilLayerRow> rows = LoamRows();
  // By original position the five rows end up as 3, 5, 1, 4, 2, so neither insertion order nor its
  // reverse gives the right depths.
  std::swap(rows[0], rows[2]);
  std::swap(rows[1], rows[4]);
  return rows;
}

// The records of the soil biochemistry set-up.
struct SoilBio {
  soil::SoilProfile profile;
  soil::ElementPools C, N, P;
  soil::ElementFluxes CF, NF, PF;
  soil::SoilBioParams params;
};

class SoilReaderTest : public ::testing::Test {
 protected:
  // Both soil readers, in the run's order, on the records of b.
  void ReadSoil(const std::string& id, SoilBio& b) {
    // The flag is dropped on purpose of the call order: the second reader runs even when the first
    // one fails, and tests look at FatalErrorOccurred instead.
    bool ok = false;
    SetupSoil(sdb, id, b.profile, ok);
    Setup_Soil_Biochemistry(sdb, id, b.profile, b.C, b.N, b.P, b.CF, b.NF, b.PF, b.params, gdb);
  }

  void SetUp() override { ClearRunLog(); }
  // Declared before the connections because their initialisers use it. Members are destroyed in
  // reverse order, so both connections go before the directory object does.
  TempDir dir;
  db::Connection sdb = OpenCopy(dir, "Template.Sdb");
  db::Connection gdb = OpenCopy(dir, "Kelvo.Gdb");

  void SetKinetics(double actOrg, double sloFOMAb, double sloFOMBl, double pActInorg,
                   double pActIn2Lb, double nLabInSol, bool withN = true) {
    // Rows that came with the copied database go first, so a call with withN false really leaves
    // the table without an N row.
    gdb.Execute("DELETE FROM [Soil_Bio_Kinetic_Par]");
    // The value lists below match these names by position; a column added here needs a value in
    // the C, N and P rows alike.
    const std::vector<std::string> cols = {"Element", "ActInorg", "ActOrg", "SloInorg",
                                           "SloFOMAb", "SloFOMBl", "ActI2CO2", "ActO2CO2",
                                           "SloO2CO2", "Rapd2CO2", "Intr2CO2", "Slow2CO2",
                                           "Mlch2Sl", "Labile", "LabInSol", "ActIn2Lb"};
    // Carbon supplies the decay rates, the six CO2 fractions and the mulch transfer. The three
    // labile columns stay null, as they are filled only in the N and P rows.
    InsertRow(gdb, "Soil_Bio_Kinetic_Par", cols,
              {"C", 0.001, actOrg, 0.0001, sloFOMAb, sloFOMBl, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6,
               0.05, db::Value(), db::Value(), db::Value()});
    if (withN)
      InsertRow(gdb, "Soil_Bio_Kinetic_Par", cols,
                {"N", db::Value(), db::Value(), db::Value(), db::Value(), db::Value(),
                 db::Value(), db::Value(), db::Value(), db::Value(), db::Value(), db::Value(),
                 db::Value(), 0.07, nLabInSol, db::Value()});
    // Phosphorus has two candidate transfer rates, ActInorg and ActIn2Lb, so both are parameters;
    // its share in solution is fixed at 0.25.
    InsertRow(gdb, "Soil_Bio_Kinetic_Par", cols,
              {"P", pActInorg, db::Value(), 0.002, db::Value(), db::Value(), db::Value(),
               db::Value(), db::Value(), db::Value(), db::Value(), db::Value(), db::Value(), 0.03,
               0.25, pActIn2Lb});
  }
};

TEST_F(SoilReaderTest, LayersAreReadInDepthOrderAndLaidOntoSimulationLayers) {
  InsertSoil(sdb, "LOAM120", 20.0, ShuffledLoam());
  soil::SoilProfile profile;
  bool ok = false;
  SetupSoil(sdb, "LOAM120", profile, ok);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(FatalErrorOccurred);

  // Same soil built directly from the rows in depth order.
  soil::SoilProfile expected = soil::test::ProfileFromRows(LoamRows(), 2.0f);
  // An ASSERT, since comparing against a profile that failed to initialise would prove nothing.
  ASSERT_TRUE(soil::InitSoilProfile(expected, "LOAM120"));

  EXPECT_FLOAT_EQ(profile.PondMax, 2.0f);  // 20 mm
  EXPECT_EQ(profile.NLIn, 5);
  EXPECT_EQ(profile.InZlyr, expected.InZlyr);
  // Input layers count from 1. Fixed depths for the first and last layer pin the sort order
  // independently of the expected profile.
  EXPECT_FLOAT_EQ(profile.InZlyr[1], 15);
  EXPECT_FLOAT_EQ(profile.InZlyr[5], 120);
  EXPECT_EQ(profile.InBD, expected.InBD);
  EXPECT_EQ(profile.InClay, expected.InClay);
  EXPECT_EQ(profile.InSWCN, expected.InSWCN);
  EXPECT_EQ(profile.InKInfil, expected.InKInfil);
  EXPECT_EQ(profile.NL, expected.NL);
  EXPECT_EQ(profile.LayerBottom, expected.LayerBottom);
  EXPECT_EQ(profile.DUL, expected.DUL);
  EXPECT_EQ(profile.SWCN, expected.SWCN);
}

TEST_F(SoilReaderTest, EmptyPondMaxIsAWarningAndMinus9Point9) {
  std::vector<SoilLayerRow> rows = LoamRows();
  InsertSoil(sdb, "S1", db::Value(), rows);
  soil::SoilProfile profile;
  bool ok = false;
  SetupSoil(sdb, "S1", profile, ok);
  // The missing-value number -99 goes through the same division by ten that turns 20 mm into 2,
  // giving -9.9.
  EXPECT_NEAR(profile.PondMax, -9.9f, 1e-5);
  EXPECT_TRUE(RunLogHas("missing data PondMax"));
  EXPECT_FALSE(FatalErrorOccurred);
}

TEST_F(SoilReaderTest, SoilWithoutLayersIsFatalWithTheFileName) {
  // The soil itself exists and only its layer rows are absent, so the failure comes from the
  // layers.
  InsertRow(sdb, "Soil_Base", {"SoilID", "PondMax"}, {"EMPTY", 10.0});
  soil::SoilProfile profile;
  // Starts true so that the false checked below must have been set by the reader.
  bool ok = true;
  SetupSoil(sdb, "EMPTY", profile, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(FatalErrorOccurred);
  EXPECT_TRUE(RunLogHas("* FATAL ERROR: No soil layers found for soil EMPTY"));
  EXPECT_TRUE(RunLogHas("* FILENAME: " + sdb.path()));
  EXPECT_EQ(profile.NLIn, 0);
  EXPECT_EQ(profile.NL, 0);
}

TEST_F(SoilReaderTest, TwentyLayersAreReadWholeAndTwentyOneAreRefused) {
  // The input arrays end at index 20, so these two counts sit on either side of the limit.
  for (int count : {20, 21}) {
    ClearRunLog();
    // Both soils are inserted into the same database copy, so each count needs its own id.
    const std::string id = "DEEP" + std::to_string(count);
    std::vector<SoilLayerRow> rows;
    for (int i = 1; i <= count; ++i) {
      SoilLayerRow r = LoamRows()[0];
      // Copies of the top row differ only in depth: 10, 20 and so on, which puts layer 20 at 200.
      r.Zlyr = 10.0f * static_cast<float>(i);
      rows.push_back(r);
    }
    InsertSoil(sdb, id, 5.0, rows);
    soil::SoilProfile profile;
    bool ok = false;
    SetupSoil(sdb, id, profile, ok);
    if (count == 20) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(profile.NLIn, 20);
      EXPECT_FLOAT_EQ(profile.InZlyr[20], 200);
      EXPECT_FALSE(FatalErrorOccurred);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(FatalErrorOccurred);
      // A soil that is too deep is refused outright, not cut down to its first 20 layers.
      EXPECT_EQ(profile.NL, 0);
    }
  }
}

TEST_F(SoilReaderTest, BiochemistrySetUpTakesTheKineticRowsAndThePools) {
  InsertSoil(sdb, "LOAM120", 20.0, ShuffledLoam());
  SetKinetics(0.02, 0.01, 0.02, 0.3, 0.2, 0.4);
  SoilBio b;
  b.N.Leached = 5;  // a previous run's value is cleared
  ReadSoil("LOAM120", b);
  const soil::SoilProfile& profile = b.profile;
  const soil::ElementPools &C = b.C, &N = b.N, &P = b.P;
  const soil::ElementFluxes &CF = b.CF, &PF = b.PF;
  const soil::SoilBioParams& params = b.params;
  EXPECT_FALSE(FatalErrorOccurred);
  const int NL = profile.NL;

  // Pools as the soil model's own set-up of the same rows makes them.
  const soil::test::SoilState state = soil::test::LoamState();
  // Whole arrays are compared exactly, bounds and values, so the shuffled rows must give the same
  // pools as rows already in order.
  EXPECT_EQ(C.ActOrg, state.C.ActOrg);
  EXPECT_EQ(N.Labile, state.N.Labile);
  EXPECT_EQ(P.ActIno, state.P.ActIno);
  EXPECT_EQ(params.DepthFactor, state.Params.DepthFactor);
  EXPECT_DOUBLE_EQ(N.Leached, 0);

  EXPECT_NEAR(C.SloOrgRate, 0.0003, 1e-12);
  EXPECT_NEAR(C.ResOrgRate, 0.00009, 1e-12);
  // Standing dead (-1) and the surface (0) take SloFOMAb, 0.01, as their slow rate. The expected
  // intermediate and rapid rates are 1.7 and 18.2 times that.
  for (int j : {-1, 0}) {
    EXPECT_NEAR(C.SloFOMRate[j], 0.01, 1e-12);
    EXPECT_NEAR(C.IntFOMRate[j], 0.017, 1e-12);
    EXPECT_NEAR(C.RapFOMRate[j], 0.182, 1e-12);
  }
  // Soil layers take SloFOMBl, 0.02, instead, and the multiples differ too: 8 times gives 0.16 and
  // 20 times gives 0.4.
  for (int j = 1; j <= NL; ++j) {
    EXPECT_NEAR(C.SloFOMRate[j], 0.02, 1e-12);
    EXPECT_NEAR(C.IntFOMRate[j], 0.16, 1e-12);
    EXPECT_NEAR(C.RapFOMRate[j], 0.4, 1e-12);
  }
  // The six CO2 fractions were stored as 0.1 to 0.6 in column order, so checking the first and the
  // last would show a shifted column.
  EXPECT_DOUBLE_EQ(params.ActInoCO2Frac, 0.1);
  EXPECT_DOUBLE_EQ(params.SloFOMCO2Frac, 0.6);
  EXPECT_DOUBLE_EQ(params.MulchToSoilRate, 0.05);
  EXPECT_DOUBLE_EQ(N.LabileRate, 0.07);
  EXPECT_DOUBLE_EQ(P.ActInoToLabRate, 0.2);  // smaller of ActInorg 0.3 and ActIn2Lb 0.2

  // Clay factor: 1 above the soil, the clay formula in it.
  EXPECT_DOUBLE_EQ(params.ClayFactor[-1], 1);
  EXPECT_DOUBLE_EQ(params.ClayFactor[0], 1);
  // The profile keeps clay as a fraction while the formula takes percent, hence the factor 100.
  for (int j = 1; j <= NL; ++j)
    EXPECT_DOUBLE_EQ(params.ClayFactor[j], soil::ClayFactor(profile.Clay[j] * 100.0));

  // Sol is the share of Labile in solution, 0 above the soil.
  EXPECT_DOUBLE_EQ(N.Sol[0], 0);
  EXPECT_DOUBLE_EQ(N.Sol[-1], 0);
  for (int j = 1; j <= NL; ++j) {
    // 0.4 is the LabInSol given to SetKinetics for N and 0.25 the fixed one for P; 10 kg/ha of
    // labile N would put 4 in solution.
    EXPECT_NEAR(N.Sol[j], N.Labile[j] * 0.4, 1e-12);
    EXPECT_NEAR(P.Sol[j], P.Labile[j] * 0.25, 1e-12);
  }
  // Set-up values of the daily arrays and the mass-balance starting totals.
  EXPECT_DOUBLE_EQ(params.MoistFactor[NL], 1);
  EXPECT_DOUBLE_EQ(params.SatFactor[NL], 0);
  // The arrays are sized to this soil, so the bounds follow its NL and not the 20-layer maximum.
  EXPECT_EQ(C.FertRate.Upper(), NL);
  EXPECT_EQ(CF.ActOrgCO2.Lower(), -1);
  EXPECT_EQ(PF.Uptake.Upper(), NL);
  EXPECT_DOUBLE_EQ(C.Total, soil::Total(C, soil::Element::C));
  EXPECT_DOUBLE_EQ(N.Total, soil::Total(N, soil::Element::N));
  EXPECT_DOUBLE_EQ(P.Total, soil::Total(P, soil::Element::P));
}

TEST_F(SoilReaderTest, PhosphorusTransferRateIsTheSmallerOfTheTwo) {
  InsertSoil(sdb, "LOAM120", 20.0, LoamRows());
  // ActInorg 0.3 is now below ActIn2Lb 0.5, the reverse of the previous test, so the smaller value
  // comes from the other column.
  SetKinetics(0.02, 0.01, 0.02, 0.3, 0.5, 0.4);
  SoilBio b;
  ReadSoil("LOAM120", b);
  EXPECT_DOUBLE_EQ(b.P.ActInoToLabRate, 0.3);
}

TEST_F(SoilReaderTest, MissingNitrogenRowIsAWarningAndLeavesNoSolubleNitrogen) {
  InsertSoil(sdb, "LOAM120", 20.0, LoamRows());
  SetKinetics(0.02, 0.01, 0.02, 0.3, 0.2, 0.4, /*withN=*/false);
  SoilBio b;
  ReadSoil("LOAM120", b);
  EXPECT_TRUE(RunLogHas("Soil N kinetic parameters not found"));
  EXPECT_FALSE(FatalErrorOccurred);
  EXPECT_DOUBLE_EQ(b.N.LabileRate, 0);
  // The solution share is missing, so Sol stays zero in every layer, whatever labile N the soil
  // rows supplied.
  for (int j = -1; j <= b.profile.NL; ++j) EXPECT_DOUBLE_EQ(b.N.Sol[j], 0);
}

TEST_F(SoilReaderTest, NoPoolsAreSetUpForASoilWithoutLayers) {
  SoilBio b;
  ReadSoil("NONE", b);
  ASSERT_TRUE(FatalErrorOccurred);
  // Pool arrays are sized during set-up; an empty one shows that the second reader, which ReadSoil
  // still called, stopped before that.
  EXPECT_TRUE(b.C.ActOrg.Empty());
  EXPECT_DOUBLE_EQ(b.C.Total, 0);
}

}  // namespace
}  // namespace kelvo::data
