// Tests of the results writers: every column of the rows they fill, with the
// unit conversions, the layer ranges, and the rows as a results file stores
// them after the prepared inserts.
#include <gtest/gtest.h>

#include <optional>

#include <cctype>

#include "foundation/Globals.h"
#include "model/data/DataFixtures.h"
#include "model/data/ResultsWriters.h"
#include "platform/db/Recordset.h"

namespace kelvo::data {
namespace {

using test::ClearRunLog;
using test::OpenCopy;
using test::RunLogHas;

// Drives the results writers with hand-filled soil profiles, crops and nutrient pools whose
// expected column values can be worked out on paper. Each test works on its own copy of
// Template.Rdb: Day and DayLayers make rows with their keys, a writer fills them, and the test
// then reads the rows in memory or stores them with InsertOutputDay and reads them back by SQL.
// The run log is shared between tests, so it is cleared before each one. Later tests cover the
// transaction around an output day, the column lookup, the row order and the phase names.
class ResultsWritersTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearRunLog(); }
  TempDir dir;
  // Members are built in this order and destroyed in reverse: the copy needs the directory, the
  // tables need the open connection, and the connection goes before the directory does.
  db::Connection rdb = OpenCopy(dir, "Template.Rdb");
  ResultsTable results{rdb, "Results"};
  ResultsTable layers{rdb, "Results_Layer"};
  ResultsTable seasonal{rdb, "Results_Seasonal"};

  // A day's rows with their keys, as the run driver makes them.
  ResultsRow Day(double date = 37000) {
    ResultsRow row = results.NewRow();
    row.Set("ExpID", 20010101120000.0);
    row.Set("RcID", 1.0);
    row.Set("Year", 2001);
    // Follows the date, so days with different dates also differ here: 37000 gives 100 and 37005
    // gives 105.
    row.Set("DOY", static_cast<int>(date) - 36900);
    row.Set("Date", date);
    return row;
  }
  // Gives each layer row the same ExpID, RcID and Date as the matching Day row. The layer number
  // is not set here, as NewLayerRows has already placed the rows from -1 upwards. Passing a date
  // other than the day's is how the transaction tests provoke a refused key.
  LayerRows DayLayers(int NL, double date = 37000) {
    LayerRows rows = NewLayerRows(layers, NL);
    for (ResultsRow& row : rows) {
      row.Set("ExpID", 20010101120000.0);
      row.Set("RcID", 1.0);
      row.Set("Date", date);
    }
    return rows;
  }
  // Reads one value back from the file. Something that is not a number becomes -12345, which no
  // test expects, so a null column fails the comparison instead of passing as 0.
  double Stored(const std::string& sql) { return rdb.QueryValue(sql).ToNumber().value_or(-12345); }
};

// A profile whose water amounts are in centimetres, apart from the irrigation total, and all
// differ from 0, so a column left unwritten cannot match by chance. Layers 0 to NL are filled;
// nothing is set for layer -1.
soil::SoilProfile WaterProfile(int NL) {
  soil::SoilProfile p;
  p.NL = NL;
  p.CumEP = 1.5f;
  p.ep = 0.25f;
  p.CumSoilEvap = 2.0f;
  p.SoilEvap = 0.125f;
  p.CumET = 3.5f;
  p.PotET = 0.5f;
  p.ExtractableSW = 12.0f;
  p.CumRunoff = 0.75f;
  p.CumDrain = 1.25f;
  p.CumRain = 2.5f;
  p.CumIrrig = 25.0f;  // mm
  p.Pond = 0.2f;
  p.PondMax = 1.5f;
  for (int i = 0; i <= NL; ++i) {
    // Water content and temperature change with the layer, so values written to the wrong layer
    // row are noticed.
    p.SW[i] = 0.2f + 0.01f * static_cast<float>(i);
    p.ST[i] = 10.0f + static_cast<float>(i);
    p.BD[i] = 1.3f;
    // A multiple of 24 turns into the layer number itself once the writer goes from days to hours.
    p.SWCN[i] = 24.0f * static_cast<float>(i);
  }
  return p;
}

TEST_F(ResultsWritersTest, WaterBalanceColumnsAreWrittenInMillimetres) {
  const soil::SoilProfile p = WaterProfile(4);
  ResultsRow day = Day();
  LayerRows dayLayers = DayLayers(p.NL);
  ASSERT_EQ(dayLayers.size(), 6u);  // layers -1..4
  // The last four arguments are the day's rain in centimetres, then radiation, maximum and minimum
  // temperature. Only the rain is scaled: 1.2 becomes 12 in Rain, while 18.5, 25 and 12 reach
  // SRAA, TMXA and TMNA unchanged.
  WriteWaterBalanceDaily(p, day, dayLayers, 1.2f, 18.5f, 25.0f, 12.0f);
  InsertOutputDay(results, layers, day, dayLayers);

  struct Column {
    const char* name;
    double value;
  };
  // Centimetres times 10: a CumRunoff of 0.75 gives ROFC 7.5 and a CumRain of 2.5 gives PREC 25.
  // IRRC stays 25 because CumIrrig is already in millimetres, so scaling it as well would give
  // 250.
  const Column columns[] = {
      {"EPAC", 15},   {"EPAD", 2.5},  {"ESAC", 20},   {"ESAD", 1.25}, {"ETAC", 35},
      {"ETAD", 3.75}, {"EOAD", 5},    {"SRAA", 18.5}, {"TMNA", 12},   {"TMXA", 25},
      {"SWXD", 120},  {"ROFC", 7.5},  {"DRNC", 12.5}, {"PREC", 25},   {"Rain", 12},
      {"IRRC", 25},   {"POND", 2},    {"PONDMX", 15},
  };
  // The query needs no WHERE because the test has stored a single Results row.
  for (const Column& c : columns)
    EXPECT_NEAR(Stored(std::string("SELECT [") + c.name + "] FROM [Results]"), c.value, 1e-5)
        << c.name;

  EXPECT_EQ(Stored("SELECT COUNT(*) FROM [Results_Layer]"), 6);
  // The row for layer -1 is stored, but its soil columns stay null rather than 0.
  EXPECT_TRUE(rdb.QueryValue("SELECT [SW] FROM [Results_Layer] WHERE [Layer] = -1").IsNull());
  for (int i = 0; i <= 4; ++i) {
    const std::string where = " FROM [Results_Layer] WHERE [Layer] = " + std::to_string(i);
    EXPECT_NEAR(Stored("SELECT [SW]" + where), p.SW[i], 1e-6);
    EXPECT_NEAR(Stored("SELECT [ST]" + where), p.ST[i], 1e-6);
    EXPECT_NEAR(Stored("SELECT [BD]" + where), 1.3, 1e-6);
    EXPECT_NEAR(Stored("SELECT [SWCN]" + where), i, 1e-5);  // 24 i cm/day = i cm/hour
  }
  // A column the table lacks would be logged as a warning, so an empty log shows that each name
  // the writer used exists.
  EXPECT_TRUE(test::RunLogLines().empty());
}

// A soil of 15 layers still gives only the rows -1 to 10, and the writer has to cope with a
// profile deeper than its rows.
TEST_F(ResultsWritersTest, LayerRowsStopAtLayerTen) {
  const soil::SoilProfile p = WaterProfile(15);
  ResultsRow day = Day();
  LayerRows dayLayers = DayLayers(15);
  ASSERT_EQ(dayLayers.size(), 12u);  // layers -1..10
  WriteWaterBalanceDaily(p, day, dayLayers, 0, 0, 0, 0);
  // ST is 10 + i, so the deepest kept row holds 10 + 10 = 20: the value of layer 10 itself, not
  // that of layer 15.
  EXPECT_NEAR(LayerRow(dayLayers, 10)->Number("ST"), 20, 1e-6);
  // Asking for a layer that was cut off gives a null pointer, so code that looks up rows by layer
  // must allow for it.
  EXPECT_EQ(LayerRow(dayLayers, 11), nullptr);
}

// Grams per square metre times 10 give kilograms per hectare: 500 of shoot becomes 5000 and 80 of
// root becomes 800. Grain is shoot times harvest index, 5000 x 0.45 = 2250, and stays 0 until the
// crop is mature. The rows are checked in memory, without an insert.
TEST_F(ResultsWritersTest, SimpleCropMassesAreKilogramsPerHectareAndGrainOnlyWhenMature) {
  SimpleCrop crop;
  crop.ShootWt = 500;
  crop.RootWt = 80;
  crop.HrvIndex = 0.45f;
  crop.LAI = 3.2f;
  crop.dThrTime = 14;
  crop.RadUseEf = 2.5f;
  crop.dBiomass = 12;
  crop.RootDep = 60;
  crop.ColdFac = crop.DrghtFac = crop.HeatFac = crop.PhotoFac = 1;
  crop.NitroFac = 0.8f;
  crop.PhosFac = 0.9f;
  crop.RWADL[0] = 0;
  crop.RWADL[1] = 30;
  crop.RWADL[3] = 10;
  for (bool mature : {false, true}) {
    crop.Mature = mature;
    // New rows on each pass, so nothing written for the immature crop can be mistaken for a result
    // of the mature one.
    ResultsRow day = Day();
    LayerRows dayLayers = DayLayers(3);
    WriteSimpleCropDaily(crop, day, dayLayers, 0.62f, 3);
    EXPECT_NEAR(day.Number("CWAD"), 5000, 1e-3);
    EXPECT_NEAR(day.Number("GWAD"), mature ? 2250 : 0, 1e-3);
    EXPECT_NEAR(day.Number("RWAD"), 800, 1e-3);
    EXPECT_NEAR(day.Number("RelatvTT"), 0.62, 1e-6);
    EXPECT_NEAR(day.Number("LAI"), 3.2, 1e-6);
    EXPECT_NEAR(day.Number("dThrTime"), 14, 1e-6);
    EXPECT_NEAR(day.Number("RadUseEf"), 2.5, 1e-6);
    EXPECT_NEAR(day.Number("dBiomass"), 12, 1e-6);
    EXPECT_NEAR(day.Number("RootDep"), 60, 1e-6);
    EXPECT_NEAR(day.Number("NitroFac"), 0.8, 1e-6);
    EXPECT_NEAR(day.Number("PhosFac"), 0.9, 1e-6);
    EXPECT_NEAR(day.Number("ColdFac"), 1, 1e-6);
    EXPECT_NEAR(LayerRow(dayLayers, 1)->Number("RWADL"), 30, 1e-6);  // g m-2, as held
    EXPECT_NEAR(LayerRow(dayLayers, 3)->Number("RWADL"), 10, 1e-6);
    // Roots are not written to the row for layer -1, which keeps its null.
    EXPECT_TRUE(LayerRow(dayLayers, -1)->Get("RWADL").IsNull());
  }
}

// Index 1 is the main shoot and index 2 the tillers, with masses in grams per plant. The tests
// that use this crop share its numbers, so changing one here changes the expected sums in both.
ComplexCrop TwoComponentCrop() {
  ComplexCrop crop;
  crop.Components = 2;
  crop.LeafMass[1] = 2;
  crop.LeafMass[2] = 1;
  crop.StemMass[1] = 3;
  crop.StemMass[2] = 1.5f;
  crop.StemRes[1] = 0.5f;
  crop.StemRes[2] = 0.25f;
  crop.GrainMass[1] = 4;
  crop.GrainMass[2] = 1;
  crop.RootMass[1] = 1.2f;
  crop.RootMass[2] = 0.4f;
  crop.leafEq = 7.5f;
  crop.LAI = 2.1f;
  crop.RootDep = 45;
  crop.CropPhase = 4;
  crop.ColdFac = crop.HeatFac = crop.PhotoFac = crop.NitroFac = crop.PhosFac = 1;
  crop.DrghtFac = 0.7f;
  crop.RWADL[2] = 5;
  return crop;
}

// Masses per plant times F, where 8 plants per square metre times 10 makes 80. Columns ending in
// AD add the components together, and those ending in AT hold the tillers alone.
TEST_F(ResultsWritersTest, ComplexCropMassesArePerHectareAndTillersAlone) {
  ComplexCrop crop = TwoComponentCrop();
  const float F = 10.0f * 8.0f;  // 8 plants m-2
  ResultsRow day = Day();
  LayerRows dayLayers = DayLayers(4);
  WriteComplexCropDaily(crop, day, dayLayers, F, 4);
  // The writer also changes the crop: it stores the phase text there, and the seasonal writer
  // later takes it from the crop.
  EXPECT_EQ(crop.PhaseDes, "Until maturity");
  EXPECT_EQ(day.Get("PhaseDes").ToText(), "Until maturity");
  // Main shoot: L 160, R 40, S 280, G 320, C 760, T 96; tillers: L 80, R 20,
  // S 140, G 80, C 300, T 32.
  struct Column {
    const char* name;
    double value;
  };
  // Stem columns include the reserves: main shoot 3 x 80 + 0.5 x 80 = 280, tillers 120 + 20 = 140,
  // so SWAD is 420. Shoot mass is leaf + stem + grain, 160 + 280 + 320 = 760, plus 300 for the
  // tillers gives CWAD 1060. The reserves must not be added a second time.
  const Column columns[] = {
      {"LWAD", 240},  {"SWAD", 420},  {"StemResAD", 60}, {"GWAD", 400}, {"CWAD", 1060},
      {"RWAD", 128},  {"LWAT", 80},   {"SWAT", 140},     {"StemResAT", 20}, {"GWAT", 80},
      {"CWAT", 300},  {"RWAT", 32},   {"leafEq", 7.5},   {"LAI", 2.1},  {"RootDep", 45},
      {"DrghtFac", 0.7}, {"ColdFac", 1},
  };
  for (const Column& c : columns) EXPECT_NEAR(day.Number(c.name), c.value, 1e-3) << c.name;
  EXPECT_NEAR(LayerRow(dayLayers, 2)->Number("RWADL"), 5, 1e-6);

  // One component: the tiller columns are 0 and the sums the main shoot's.
  crop.Components = 1;
  // Phase 5 lies past the last named phase, so the text becomes empty instead of keeping the one
  // from the first call.
  crop.CropPhase = 5;
  ResultsRow single = Day();
  WriteComplexCropDaily(crop, single, dayLayers, F, 4);
  // The crop still holds tiller masses at index 2, so these zeros come from the component count
  // and not from empty input.
  for (const char* at : {"LWAT", "SWAT", "StemResAT", "GWAT", "CWAT", "RWAT"})
    EXPECT_EQ(single.Number(at), 0) << at;
  EXPECT_NEAR(single.Number("CWAD"), 760, 1e-3);
  EXPECT_EQ(single.Get("PhaseDes").ToText(), "");
}

// Unlike the daily writer, the seasonal one takes PhaseDes as the crop holds it: phase 4 would
// read "Until maturity", yet the row keeps "Until end ear". CWAD sums only over the component
// count, while the tiller column is filled even when that count is 1.
TEST_F(ResultsWritersTest, SeasonalRowKeepsTheLastPhaseAndGivesTheHarvestIndex) {
  ComplexCrop crop = TwoComponentCrop();
  crop.Components = 1;  // sums over the main shoot, components formed for both
  crop.PhaseDes = "Until end ear";
  crop.CropPhase = 4;
  const float F = 80;
  for (bool mature : {false, true}) {
    crop.Mature = mature;
    ResultsRow season = seasonal.NewRow();
    WriteComplexCropSeasonal(crop, season, F);
    EXPECT_EQ(season.Get("PhaseDes").ToText(), "Until end ear");
    EXPECT_NEAR(season.Number("CWAD"), 760, 1e-3);
    EXPECT_NEAR(season.Number("CWAT"), 300, 1e-3);
    // Both components enter the index whatever the count: grain 320 + 80 = 400 over shoot 760 +
    // 300 = 1060, about 0.377. Before maturity it is 0.
    EXPECT_NEAR(season.Number("HIAM"), mature ? 400.0 / 1060.0 : 0, 1e-6);
    EXPECT_NEAR(season.Number("DrghtFac"), 0.7, 1e-6);
    EXPECT_TRUE(season.Get("RootDep").IsNull());
  }
}

// Pools of one element sized -1..NL, each array's layer i holding base + i.
void FillPools(soil::ElementPools& e, int NL, double base) {
  // k is the pool's place in the list below: Fert 0, Labile 3, RapFOM 8, Plants 11. The expected
  // values in the test below are built from these numbers, so reordering the list breaks them.
  int k = 0;
  for (soil::PoolArray* a : {&e.Fert, &e.ActIno, &e.SloIno, &e.Labile, &e.Sol, &e.ActOrg,
                             &e.SloOrg, &e.ResOrg, &e.RapFOM, &e.IntFOM, &e.SloFOM, &e.Plants}) {
    a->Resize(-1, NL);
    for (int i = -1; i <= NL; ++i) (*a)[i] = base + 100 * k + i;
    ++k;
  }
}

// Each pool holds a different number in each layer, so a column that takes the wrong pool or the
// wrong layers gives a visibly wrong sum. Layer -1 feeds the standing dead columns, layer 0 the
// surface ones ending in Ab, and layers 1 to NL the ones ending in Bl.
TEST_F(ResultsWritersTest, SoilBiochemistrySumsSurfaceStandingAndLayerRows) {
  const int NL = 3;
  soil::ElementPools C, N, P;
  FillPools(C, NL, 1000.1);
  FillPools(N, NL, 10.1);
  FillPools(P, NL, 1.1);
  N.Leached = 4;
  // The two volatile losses are reported as one column, N_Vol = 1.5 + 0.5 = 2.
  N.FertVolatile = 1.5;
  N.ResVolatile = 0.5;
  N.Harvested = 60;
  P.Harvested = 9;
  N.Fixed = 12;
  soil::ElementFluxes CF;
  // The arrays must be sized before the loop below writes to them, from index -1 on.
  soil::SizeElementFluxes(CF, NL);
  for (soil::PoolArray* a : {&CF.ActInoCO2, &CF.ActOrgCO2, &CF.SloOrgCO2, &CF.ResOrgCO2,
                             &CF.RapFOMCO2, &CF.IntFOMCO2, &CF.SloFOMCO2})
    for (int i = -1; i <= NL; ++i) (*a)[i] = 0.5 + i;
  // The Net columns are differences of these totals: carbon 500 - 300 = 200, nitrogen 80 - 70 =
  // 10, phosphorus 20 - 9 = 11.
  soil::SoilBioTotals totals{300, 500, 300, 80, 70, 20, 9};

  ResultsRow day = Day();
  LayerRows dayLayers = DayLayers(NL);
  WriteSoilBiochemistryDaily(day, dayLayers, CF, C, N, P, totals, NL);
  InsertOutputDay(results, layers, day, dayLayers);

  // Sum over layers 1..3 of base + 100 k + i = 3 base + 300 k + 6, as a Single.
  auto sum = [](double base, int k) { return static_cast<float>(3 * base + 300.0 * k + 6); };
  struct Column {
    const char* name;
    double value;
  };
  // NOAD adds the three organic pools, k 5, 6 and 7: 90.9 + 5400 + 18 = 5508.9. Standing dead adds
  // the three FOM pools at layer -1, which for carbon is 3 x 999.1 + 100 x (8 + 9 + 10) = 5697.3.
  // A surface column is one pool at layer 0, such as 1000.1 + 800.
  const Column columns[] = {
      {"C_FertBl", sum(1000.1, 0)},  {"C_ActInoBl", sum(1000.1, 1)},
      {"C_SloInoBl", sum(1000.1, 2)}, {"C_ActOrgBl", sum(1000.1, 5)},
      {"C_SloOrgBl", sum(1000.1, 6)}, {"C_ResOrgBl", sum(1000.1, 7)},
      {"C_RapFOMBl", sum(1000.1, 8)}, {"C_IntFOMBl", sum(1000.1, 9)},
      {"C_SloFOMBl", sum(1000.1, 10)}, {"N_FertBl", sum(10.1, 0)},
      {"N_LabileBl", sum(10.1, 3)},   {"N_Sol", sum(10.1, 4)},
      {"N_ActOrgBl", sum(10.1, 5)},   {"N_SloOrgBl", sum(10.1, 6)},
      {"N_ResOrgBl", sum(10.1, 7)},   {"N_RapFOMBl", sum(10.1, 8)},
      {"N_SloFOMBl", sum(10.1, 10)},  {"N_Plants", sum(10.1, 11)},
      {"NIAD", sum(10.1, 3)},
      {"NOAD", static_cast<float>(9 * 10.1 + 300.0 * (5 + 6 + 7) + 18)},
      {"P_FertBl", sum(1.1, 0)},     {"P_ActInoBl", sum(1.1, 1)},
      {"P_SloInoBl", sum(1.1, 2)},   {"P_LabileBl", sum(1.1, 3)},
      {"P_Sol", sum(1.1, 4)},        {"P_ActOrgBl", sum(1.1, 5)},
      {"P_SloOrgBl", sum(1.1, 6)},   {"P_ResOrgBl", sum(1.1, 7)},
      {"P_RapFOMBl", sum(1.1, 8)},   {"P_Plants", sum(1.1, 11)},
      {"NLCC", 4},                   {"N_Vol", 2},
      {"N_Harvst", 60},              {"P_Harvst", 9},
      {"C_RapFOMAb", 1000.1 + 800},  {"C_IntFOMAb", 1000.1 + 900},
      {"C_SloFOMAb", 1000.1 + 1000}, {"N_RapFOMAb", 10.1 + 800},
      {"N_SloFOMAb", 10.1 + 1000},   {"P_RapFOMAb", 1.1 + 800},
      {"C_StDead", 3 * 999.1 + 2700}, {"N_StDead", 3 * 9.1 + 2700},
      {"P_StDead", 3 * 0.1 + 2700},  {"C_CO2", 300},
      {"N_Fix", 12},                 {"C_In", 500},
      {"C_Out", 300},                {"C_Net", 200},
      {"N_In", 80},                  {"N_Out", 70},
      {"N_Net", 10},                 {"P_In", 20},
      {"P_Out", 9},                  {"P_Net", 11},
  };
  // The tolerance is relative because the values run from 2 to about 6006, and Single precision
  // leaves a larger absolute error on the larger ones.
  for (const Column& c : columns)
    EXPECT_NEAR(Stored(std::string("SELECT [") + c.name + "] FROM [Results]"), c.value,
                std::abs(c.value) * 1e-6)
        << c.name;

  EXPECT_EQ(Stored("SELECT COUNT(*) FROM [Results_Layer]"), NL + 2);
  for (int i = -1; i <= NL; ++i) {
    const std::string where = " FROM [Results_Layer] WHERE [Layer] = " + std::to_string(i);
    // The layer columns are Singles.
    EXPECT_FLOAT_EQ(Stored("SELECT [NIADL]" + where), 10.1 + 300 + i);
    // C_Tot: Fert, ActIno, SloIno and the six organic pools (k 0, 1, 2, 5..10).
    EXPECT_FLOAT_EQ(Stored("SELECT [C_Tot]" + where), 9 * (1000.1 + i) + 100.0 * 48);
    // Seven flux arrays each hold 0.5 + i, so layer -1 gives -3.5. The negative value only serves
    // to tell that layer apart.
    EXPECT_FLOAT_EQ(Stored("SELECT [C_CO2_lay]" + where), 7 * (0.5 + i));
    EXPECT_FLOAT_EQ(Stored("SELECT [C_ActOrg]" + where), 1000.1 + 500 + i);
    EXPECT_FLOAT_EQ(Stored("SELECT [C_SloFOM]" + where), 1000.1 + 1000 + i);
  }
}

// Residue lying on the surface must not be counted as soil carbon: it appears in the surface
// column and in the total of layer 0, but adds nothing to the sum below ground. Labile, Sol and
// Plants are left unsized on purpose, and the writer has to read them as 0.
TEST_F(ResultsWritersTest, SurfaceResidueShowsOnlyInTheSurfaceColumns) {
  const int NL = 3;
  soil::ElementPools C, N, P;
  for (soil::ElementPools* e : {&C, &N, &P})
    for (soil::PoolArray* a : {&e->Fert, &e->ActIno, &e->SloIno, &e->ActOrg, &e->SloOrg,
                               &e->ResOrg, &e->RapFOM, &e->IntFOM, &e->SloFOM})
      a->Resize(-1, NL);
  C.RapFOM[0] = 1000;
  soil::ElementFluxes CF;  // unsized: no CO2 yet
  ResultsRow day = Day();
  LayerRows dayLayers = DayLayers(NL);
  WriteSoilBiochemistryDaily(day, dayLayers, CF, C, N, P, soil::SoilBioTotals{}, NL);
  EXPECT_EQ(day.Number("C_RapFOMAb"), 1000);
  EXPECT_EQ(day.Number("C_RapFOMBl"), 0);
  EXPECT_EQ(LayerRow(dayLayers, 0)->Number("C_Tot"), 1000);
  EXPECT_EQ(LayerRow(dayLayers, 1)->Number("C_Tot"), 0);
  EXPECT_EQ(day.Number("NIAD"), 0);  // N Labile unsized: 0
}

TEST_F(ResultsWritersTest, SeasonalCopyTakesEverySoilColumnNullsIncluded) {
  // Pins the length of the column list, so adding or dropping a soil column makes this test fail
  // until the number is changed too.
  ASSERT_EQ(SoilBiochemistryColumns().size(), 54u);
  ResultsRow day = Day();
  int k = 0;
  // Each column gets its own number, so a value copied to the wrong column is caught.
  for (const std::string& column : SoilBiochemistryColumns()) day.Set(column, 0.5 + k++);
  day.Set("N_Fix", db::Value());
  ResultsRow season = seasonal.NewRow();
  // The seasonal row starts with a number here so that the null must overwrite it; a copy that
  // skipped nulls would leave 3.
  season.Set("N_Fix", 3.0);
  CopySoilBiochemistryToSeasonal(day, season);
  k = 0;
  for (const std::string& column : SoilBiochemistryColumns()) {
    if (column == "N_Fix") {
      EXPECT_TRUE(season.Get(column).IsNull());
    } else {
      EXPECT_EQ(season.Number(column), 0.5 + k) << column;
    }
    // Advances past N_Fix as well, to stay in step with the numbering of the first loop.
    ++k;
  }
  EXPECT_TRUE(test::RunLogLines().empty());
}

TEST_F(ResultsWritersTest, MissingColumnIsAWarningAndTheOthersAreWritten) {
  rdb.Execute("ALTER TABLE [Results] DROP COLUMN [PONDMX]");
  // Opened after the column is dropped. The fixture's own table object was made while PONDMX still
  // existed, so it would not do for this test.
  ResultsTable oldResults(rdb, "Results");
  ResultsRow day = oldResults.NewRow();
  LayerRows dayLayers = DayLayers(2);
  WriteWaterBalanceDaily(WaterProfile(2), day, dayLayers, 1, 2, 3, 4);
  // The 15 in the message is the value after conversion, 1.5 cm x 10, because the failure arises
  // when the row is set.
  EXPECT_TRUE(RunLogHas("15 is not a valid field for PONDMX in [RESULTS] or PONDMX does not "
                        "exist in [RESULTS]."));
  EXPECT_FALSE(FatalErrorOccurred);
  EXPECT_NEAR(day.Number("POND"), 2, 1e-6);
  EXPECT_NEAR(day.Number("TMNA"), 4, 1e-6);
}

// An output day is stored whole or not at all, whether or not the caller already has a transaction
// open.
TEST_F(ResultsWritersTest, AFailedOutputDayLeavesNoRowsAndNestsInTheCallersTransaction) {
  ResultsRow day = Day();
  LayerRows dayLayers = DayLayers(2);
  InsertOutputDay(results, layers, day, dayLayers);
  // The same key again: refused, and none of the day's rows stay.
  LayerRows again = DayLayers(2, 37001);
  EXPECT_THROW(InsertOutputDay(results, layers, day, again), db::Error);
  EXPECT_EQ(Stored("SELECT COUNT(*) FROM [Results]"), 1);
  EXPECT_EQ(Stored("SELECT COUNT(*) FROM [Results_Layer]"), 4);
  // A new day whose layer rows are refused: its Results row goes again.
  for (bool inTransaction : {false, true}) {
    // Holds a transaction in the second pass only. There the commit after the failure must still
    // work and keep nothing of the refused day, so the failure undoes its own rows without ending
    // the caller's transaction.
    std::optional<db::Transaction> outer;
    if (inTransaction) outer.emplace(rdb);
    EXPECT_THROW(InsertOutputDay(results, layers, Day(37005), DayLayers(2, 37000)), db::Error);
    if (outer) outer->Commit();
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM [Results]"), 1);
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM [Results_Layer]"), 4);
  }

  // Inside the driver's transaction: kept on commit, gone on rollback.
  {
    db::Transaction outer(rdb);
    InsertOutputDay(results, layers, Day(37001), DayLayers(2, 37001));
    // The insert had already succeeded, but the outer transaction decides: its rows go as well.
    outer.Rollback();
  }
  EXPECT_EQ(Stored("SELECT COUNT(*) FROM [Results]"), 1);
  {
    db::Transaction outer(rdb);
    InsertOutputDay(results, layers, Day(37002), DayLayers(2, 37002));
    InsertOutputDay(results, layers, Day(37003), DayLayers(2, 37003));
    outer.Commit();
  }
  EXPECT_EQ(Stored("SELECT COUNT(*) FROM [Results]"), 3);
  // Three days remain, 37000, 37002 and 37003, each with the four layers -1 to 2.
  EXPECT_EQ(Stored("SELECT COUNT(*) FROM [Results_Layer]"), 12);
}

// Find gives a column's position in the table's own order, or -1 for an unknown or empty name.
TEST_F(ResultsWritersTest, EveryColumnIsFoundByNameInAnyLetterCase) {
  for (const ResultsTable* table : {&results, &layers, &seasonal}) {
    const ResultsColumns columns(table->Table());
    for (std::size_t i = 0; i < table->Table().columns.size(); ++i) {
      std::string name = table->Table().columns[i].name;
      EXPECT_EQ(columns.Find(name), static_cast<int>(i)) << name;
      // The cast to unsigned char is needed because tolower is undefined for negative values,
      // which a plain char can hold.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_EQ(columns.Find(name), static_cast<int>(i)) << name;
    }
    EXPECT_EQ(columns.Find("NoSuchColumn"), -1);
    EXPECT_EQ(columns.Find(""), -1);
  }
}

// Going back to 2 layers after 12 shows that a large day leaves nothing behind for the smaller one
// after it, and that each day's rows are inserted from layer -1 downwards.
TEST_F(ResultsWritersTest, OutputDaysOfDifferentLayerCountsKeepTheirRowOrder) {
  // Two soils in one file: 2, 12 (cut at layer 10) and 2 layers again.
  const int layerCounts[] = {2, 12, 2};
  double date = 37000;
  for (int NL : layerCounts) {
    InsertOutputDay(results, layers, Day(date), DayLayers(NL, date));
    date += 1;
  }
  EXPECT_EQ(Stored("SELECT COUNT(*) FROM [Results_Layer]"), 4 + 12 + 4);
  // In dbnum order each day's layers run -1, 0, 1, ...
  db::Recordset rows(rdb, "SELECT [Date], [Layer] FROM [Results_Layer] ORDER BY [dbnum]");
  // No stored date is 0, so the first row counts as the start of a new day.
  double lastDate = 0;
  int expected = -1;
  for (; !rows.Eof(); rows.MoveNext()) {
    const double rowDate = rows.GetValue("Date").ToNumber().value_or(0);
    // A change of date marks the next day's block, where the layers must start again at -1. A
    // missing or swapped row breaks the count that follows.
    if (rowDate != lastDate) expected = -1;
    lastDate = rowDate;
    EXPECT_EQ(rows.GetValue("Layer").ToNumber().value_or(-99), expected++);
  }
}

// Phases 0 to 4 have names, and a number on either side gives an empty text rather than a read
// outside the list.
TEST(PhaseDescription, NamesTheFivePhases) {
  const char* names[] = {"Until emergence", "Until induction", "Until end veg.", "Until end ear",
                         "Until maturity"};
  for (int phase = 0; phase <= 4; ++phase) EXPECT_EQ(PhaseDescription(phase), names[phase]);
  EXPECT_EQ(PhaseDescription(5), "");
  EXPECT_EQ(PhaseDescription(-1), "");
}

}  // namespace
}  // namespace kelvo::data
