// Tests of the complex crop: species and cultivar readers, initialisation,
// planting and the phase curves.
#include <gtest/gtest.h>

#include "foundation/Calendar.h"
#include "foundation/Globals.h"
#include "model/data/ComplexCrop.h"
#include "model/data/DataFixtures.h"
#include "platform/db/Recordset.h"

namespace kelvo::data {
namespace {

using test::ClearRunLog;
using test::InsertRow;
using test::OpenCopy;
using test::RunLogHas;

// InsertPhase fills this list by position: the first four entries must stay SpeciesID, Label,
// PhylF and Tswch, and moving a later one changes the value the tests expect for it.
const std::vector<std::string> kPhaseColumns = {
    "SpeciesID", "Label", "PhylF", "Tswch", "TopSk", "Slwf",  "LeafF", "StemF",
    "GRF",       "RTF",   "ResF",  "MxTiS", "RlNVg", "RlNKr", "RlPVg", "RlPKr"};

// A phase row whose values are base + 0.01 x column number (PhylF given).
void InsertPhase(db::Connection& cdb, const std::string& id, const std::string& label,
                 const db::Value& phylF, double base) {
  std::vector<db::Value> values(kPhaseColumns.size());
  values[0] = id;
  values[1] = label;
  values[2] = phylF;
  values[3] = "A";
  // Columns are counted from 0, so TopSk is number 4 and RlPKr number 15. With base 0.4 they
  // become 0.44 and 0.55, which lets a test see when a field is read from the wrong column.
  for (std::size_t k = 4; k < values.size(); ++k) values[k] = base + 0.01 * static_cast<double>(k);
  InsertRow(cdb, "Complex_Species_Phases", kPhaseColumns, values);
}

// The water-stress code is passed as a Value so that each test can choose its letter and case; the
// other values are the same for every species. EmgInt 1.5 and EmgSlp 0.25 return in the emergence
// checks below.
void InsertBase(db::Connection& cdb, const std::string& id, const db::Value& iswsym) {
  InsertRow(cdb, "Complex_Species_Base",
            {"SpeciesID", "LEtg", "TbaseD", "ToptD", "ToptP", "RUE", "LEsec", "lncsf", "SLWmax",
             "Phase3", "LEear", "Kf", "glfmat", "EmgInt", "EmgSlp", "PhotoC", "ISWSYM", "PARtK",
             "PARtE"},
            {id, 0.5, 8.0, 34.0, 30.0, 4.5, 8.0, 0.03, 0.005, 2.5, 1.2, 0.65, 0.3, 1.5, 0.25,
             0.01, iswsym, 100.0, 70.0});
}

// Gives each test its own databases with a full species ZC: base row, fixation row, temperature
// curve, six phases, cultivar CV1 and residue composition. Tests call Setup_Species first, since
// Setup_Cultivar takes the species record it fills.
class ComplexCropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearRunLog();
    // PlantCrop is expected to stamp this date on the crop, as year 2003 and day 140.
    SetDateFromYearDoy(2003, 140, CurrentDate);
    InsertBase(cdb, "ZC", "y");
    InsertRow(cdb, "N_Fix", {"SpeciesID", "TTFIX", "RFIXN", "CtoNod"}, {"ZC", 250.0, 0.4, 0.06});
    // Inserted out of order on purpose: the reader has to return them as X 10, 20, 30.
    for (auto [x, y] : std::initializer_list<std::pair<double, double>>{{30.0, 0.2}, {10.0, 0.5}, {20.0, 1.0}})
      InsertRow(cdb, "Complex_Species_TempFactors", {"SpeciesID", "TRF", "X", "Y"},
                {"ZC", "Grain Growth", x, y});
    // A row of another curve. With X 5 it would become the first point if the reader did not
    // select by TRF.
    InsertRow(cdb, "Complex_Species_TempFactors", {"SpeciesID", "TRF", "X", "Y"},
              {"ZC", "Other", 5.0, 5.0});
    // The two L rows carry the PhylF values that need replacing, 0 here and Null in the next row;
    // the other rows have usable ones.
    InsertPhase(cdb, "ZC", "L01", 0.0, 0.1);
    InsertPhase(cdb, "ZC", "L02", db::Value(), 0.2);
    InsertPhase(cdb, "ZC", "FL-00", 1.2, 0.3);
    InsertPhase(cdb, "ZC", "EG0.00", 1.0, 0.4);
    InsertPhase(cdb, "ZC", "EG1.00", 1.0, 0.5);
    // Longer than the six characters a label keeps, so it must come back as "GG0.50".
    InsertPhase(cdb, "ZC", "GG0.5000000", 1.0, 0.6);
    // Prolf, the only Null in this row, tests the value taken for a missing one.
    InsertRow(cdb, "Complex_Cultivar",
              {"SpeciesID", "CultivarID", "Vcoef", "LT50c", "PhLow", "PhHig", "DelpH", "LEJuv",
               "KrNPt", "KrSEf", "BrnCo", "Prolf", "EaNPt", "EaSEf", "LEgg", "krPGR", "phyll",
               "Phy14", "MnNMlt", "MxNVg", "MxNKr", "MnPMlt", "MxPVg", "MxPKr"},
              {"ZC", "CV1", 50.0, -18.0, 12.5, 16.0, 0.3, 6.0, 600.0, 0.9, 0.2, db::Value(), 2.0,
               0.8, 5.0, 0.008, 80.0, 95.0, 0.5, 0.045, 0.02, 0.6, 0.004, 0.003});
    // The root and vegetative composition of the crop comes from this system database row, not
    // from the crop database.
    test::InsertCropPar(gdb, "ZC");
  }
  // The folder must stay declared before the connections: members are initialised in this order,
  // and OpenCopy needs the folder.
  TempDir dir;
  db::Connection cdb = OpenCopy(dir, "Template.Cdb");
  db::Connection gdb = OpenCopy(dir, "Kelvo.Gdb");
  ComplexSpecies species;
  PhaseLines phases;
  ComplexCrop crop;
  soil::CropNutrient N, P;
};

// Asks for "zc" while the rows hold "ZC": the lookup ignores case, and the record keeps the
// spelling of the database.
TEST_F(ComplexCropTest, SpeciesBaseFixationCurveAndPhaseTableAreRead) {
  EXPECT_TRUE(Setup_Species("zc", species, phases, cdb));
  EXPECT_FALSE(FatalErrorOccurred);
  EXPECT_EQ(species.SpeciesID, "ZC");
  EXPECT_FLOAT_EQ(species.LEtg, 0.5f);
  EXPECT_FLOAT_EQ(species.EmgSlp, 0.25f);
  EXPECT_FLOAT_EQ(species.PARtK2, 153);
  EXPECT_FLOAT_EQ(species.PARtK3, 206);
  EXPECT_EQ(species.ISWSYM, "y");
  EXPECT_DOUBLE_EQ(species.TTFIX, 250);  // "y" counts as "Y"

  // Grain-growth curve: the 'Grain Growth' rows only, sorted by X.
  ASSERT_EQ(species.GrainTempFactor.UBound(), 3);
  // Points count from 1. The inserted pairs (30, 0.2), (10, 0.5), (20, 1.0) become points 1 to 3
  // by rising X, so point 2 has the Y of X 20.
  EXPECT_FLOAT_EQ(species.GrainTempFactor.Points[1].X, 10);
  EXPECT_FLOAT_EQ(species.GrainTempFactor.Points[2].Y, 1.0f);
  EXPECT_FLOAT_EQ(species.GrainTempFactor.Points[3].X, 30);

  ASSERT_EQ(species.PhaseLineCount, 6);
  EXPECT_EQ(phases.Lower(), 1);
  EXPECT_EQ(phases.Upper(), 6);
  // Labels shorter than six characters are filled up with blanks, so comparisons must include
  // them.
  EXPECT_EQ(phases[1].Label, "L01   ");
  EXPECT_EQ(phases[6].Label, "GG0.50");  // cut to six characters
  EXPECT_EQ(phases[1].Tswch, "A");
  EXPECT_FLOAT_EQ(phases[1].PhylF, 1);  // 0 becomes 1
  EXPECT_FLOAT_EQ(phases[2].PhylF, 1);  // missing becomes 1
  EXPECT_TRUE(RunLogHas("missing data PhylF"));
  EXPECT_FLOAT_EQ(phases[3].PhylF, 1.2f);
  EXPECT_FLOAT_EQ(phases[4].TopSk, 0.44f);
  EXPECT_FLOAT_EQ(phases[4].RlPKr, 0.55f);
  EXPECT_FLOAT_EQ(species.LastLeafLine, 2);
}

// Loads ZC first, so that any value left over from it would show after the two failing reads.
TEST_F(ComplexCropTest, MissingBaseOrPhaseRowsAreFatalAndLeaveNoPreviousValues) {
  ASSERT_TRUE(Setup_Species("ZC", species, phases, cdb));
  ClearRunLog();
  InsertPhase(cdb, "NB", "L01", 1.0, 0.1);  // phases without a base row
  EXPECT_FALSE(Setup_Species("NB", species, phases, cdb));
  EXPECT_TRUE(FatalErrorOccurred);
  EXPECT_TRUE(RunLogHas("Species base record not found for: NB"));
  // ZC had 4.5 here, so the record is cleared even though no new base row was found. The phases
  // are still read, hence the count of 1 below.
  EXPECT_FLOAT_EQ(species.RUE, 0);
  EXPECT_EQ(species.ISWSYM, "");
  EXPECT_EQ(species.PhaseLineCount, 1);

  ClearRunLog();
  InsertBase(cdb, "NP", "N");  // a base row without phases
  EXPECT_FALSE(Setup_Species("NP", species, phases, cdb));
  EXPECT_TRUE(RunLogHas("Species phase record not found for: NP"));
  EXPECT_EQ(species.PhaseLineCount, 0);
  EXPECT_TRUE(phases.Empty());
}

// The same records are read twice, six lines and then two. The table must shrink to the new count
// while keeping what the database does not supply.
TEST_F(ComplexCropTest, FewerPhaseRowsShrinkTheTableAndKeepLeafNumbers) {
  ASSERT_TRUE(Setup_Species("ZC", species, phases, cdb));
  // No phase column holds LeafNo, so the second read has nothing to put in its place and the 7
  // must survive.
  phases[1].LeafNo = 7;
  InsertBase(cdb, "Z2", "N");
  InsertPhase(cdb, "Z2", "EG0.0", 1.0, 0.9);
  InsertPhase(cdb, "Z2", "GG0.0", 1.0, 0.9);
  ASSERT_TRUE(Setup_Species("Z2", species, phases, cdb));
  EXPECT_EQ(species.PhaseLineCount, 2);
  EXPECT_EQ(phases.Upper(), 2);
  EXPECT_EQ(phases[1].LeafNo, 7);
  EXPECT_EQ(phases[1].Label, "EG0.0 ");
  EXPECT_FLOAT_EQ(species.LastLeafLine, 2);  // no "L" row: the previous value stays
}

// Follows a crop from reading to planting. The cultivar is asked for as "cv1" and found as CV1.
TEST_F(ComplexCropTest, CultivarIsReadAndTheCropInitialisedForPlanting) {
  ASSERT_TRUE(Setup_Species("ZC", species, phases, cdb));
  // Set beforehand to show that initialisation leaves this text alone.
  crop.PhaseDes = "Until maturity";
  // After the species come plant population 6.5, planting depth 4, seed layer 3, root front layer
  // 2 and row spacing 70. The depth serves both as the first root depth and in the emergence sum.
  EXPECT_TRUE(Setup_Cultivar("ZC", "cv1", crop, species, 6.5f, 4.0f, 3, 2, 70.0f, N, P, cdb, gdb));
  EXPECT_FALSE(FatalErrorOccurred);
  EXPECT_FLOAT_EQ(crop.Vcoef, 50);
  EXPECT_FLOAT_EQ(crop.LT50, -18);
  EXPECT_FLOAT_EQ(crop.phyll, 80);
  EXPECT_TRUE(crop.Prolf);  // missing reads as prolific
  EXPECT_NEAR(N.MnMlt, 0.5, 1e-7);
  EXPECT_NEAR(N.MxKr, 0.02, 1e-7);
  EXPECT_NEAR(P.MxVg, 0.004, 1e-7);
  EXPECT_FLOAT_EQ(crop.RootIntC, 30);
  EXPECT_FLOAT_EQ(crop.VegC, 42);

  // EmgInt plus EmgSlp times the planting depth: 1.5 + 0.25 x 4 = 2.5.
  EXPECT_FLOAT_EQ(crop.LEtoEmergence, 1.5f + 0.25f * 4.0f);
  EXPECT_FLOAT_EQ(crop.LEtg, 0.5f);
  EXPECT_FLOAT_EQ(crop.InductionLeaf, 2);
  EXPECT_FLOAT_EQ(crop.PPop, 6.5f);
  EXPECT_FLOAT_EQ(crop.RootDep, 4);
  EXPECT_EQ(crop.SeedLayer, 3);
  EXPECT_EQ(crop.RootFrontLayer, 2);
  EXPECT_FLOAT_EQ(crop.RowSpc, 70);
  // -1 stands for initialised but not yet planted; PlantCrop below turns it into 0.
  EXPECT_EQ(crop.PlantedState, -1);
  EXPECT_EQ(crop.DaysSinceEmergence, -1);
  EXPECT_EQ(crop.Components, 1);
  EXPECT_EQ(crop.Kernels[1], 1);
  EXPECT_EQ(crop.Kernels[2], 0);
  EXPECT_FLOAT_EQ(crop.GreenArea[1], 1);
  EXPECT_FLOAT_EQ(crop.DemandMet[2], 1);
  EXPECT_TRUE(crop.Juvenile);
  EXPECT_EQ(crop.Tswch, "C");
  EXPECT_FLOAT_EQ(crop.RootReach[0], -99);
  EXPECT_TRUE(crop.LayerUptakeFlag[20]);
  // An ear curve starts with one point holding the unset marker, not with an empty list.
  EXPECT_EQ(crop.EarCurves[9].UBound(), 1);
  EXPECT_FLOAT_EQ(crop.EarCurves[9].Points[1].X, soil::kUnsetXY);
  EXPECT_EQ(crop.PhaseDes, "Until maturity");  // kept

  PlantCrop(crop);
  EXPECT_TRUE(crop.Growing);
  EXPECT_EQ(crop.PlantedState, 0);
  EXPECT_EQ(crop.PlntYear, 2003);
  EXPECT_EQ(crop.PlntDOY, 140);
  EXPECT_FALSE(RunLogHas("Attempt to plant crop multiple times"));
  // Planting again without a new initialisation is reported in the log.
  PlantCrop(crop);
  EXPECT_TRUE(RunLogHas("Attempt to plant crop multiple times"));
}

// A failed cultivar lookup must leave the crop's state alone. The leaf mass of 3 is a marker:
// initialisation would set it to 0.
TEST_F(ComplexCropTest, MissingCultivarIsFatalButCompositionIsStillRead) {
  ASSERT_TRUE(Setup_Species("ZC", species, phases, cdb));
  crop.LeafMass[1] = 3;
  EXPECT_FALSE(Setup_Cultivar("ZC", "NONE", crop, species, 6.5f, 4, 3, 2, 70, N, P, cdb, gdb));
  EXPECT_TRUE(FatalErrorOccurred);
  EXPECT_TRUE(RunLogHas("Cultivar record not found for: NONE"));
  EXPECT_TRUE(RunLogHas("* FILENAME: [Setup_Cultivar]"));
  EXPECT_FLOAT_EQ(crop.LeafMass[1], 3);  // not initialised
  // The composition from Crop_Par is read in spite of the missing cultivar.
  EXPECT_FLOAT_EQ(crop.VegSloC, 15);
  // The zero-filled record was never initialised: planting it warns.
  PlantCrop(crop);
  // The untouched record holds 0 in PlantedState, the value planting itself leaves, and not the -1
  // of an initialised crop.
  EXPECT_TRUE(RunLogHas("Attempt to plant crop multiple times"));
}

// Each case spoils one column of an otherwise good cultivar. A zero, a Null and a negative number
// are all refused, except where the species does not use the column.
TEST_F(ComplexCropTest, ZeroOrMissingDivisorsAreFatal) {
  ASSERT_TRUE(Setup_Species("ZC", species, phases, cdb));
  struct Case {
    std::string column;
    db::Value value;
    std::string species;
    bool grows;
  };
  const Case cases[] = {
      {"LEgg", 0.0, "ZC", false},   {"phyll", db::Value(), "ZC", false},
      {"Phy14", -1.0, "ZC", false}, {"Vcoef", 0.0, "ZC", true},  // only wheat and barley vernalize
      {"Vcoef", 0.0, "WH", false},
  };
  InsertBase(cdb, "WH", "N");
  for (const Case& c : cases) {
    ClearRunLog();
    // Every case starts from a fresh copy of the species as read, so no case depends on the one
    // before.
    ComplexSpecies s = species;
    // Keeps a single BAD row at a time, since the UPDATE below selects by cultivar alone. In the
    // first pass there is nothing to delete.
    cdb.Execute("DELETE FROM [Complex_Cultivar] WHERE [CultivarID] = 'BAD'");
    // All four divisors start above 0, so a refusal can come only from the column changed next.
    cdb.Execute("INSERT INTO [Complex_Cultivar] ([SpeciesID], [CultivarID], [Vcoef], [LEgg], "
                "[phyll], [Phy14]) VALUES (?, 'BAD', 30, 5, 80, 95)", {c.species});
    cdb.Execute("UPDATE [Complex_Cultivar] SET [" + c.column + "] = ? WHERE [CultivarID] = 'BAD'",
                {c.value});
    // The marker has to be set anew each time because the case that succeeds resets it to 0.
    crop.LeafMass[1] = 3;
    // The species record is ZC's in every case, so the code passed first is what makes Vcoef 0
    // fail for WH and pass for ZC.
    EXPECT_EQ(Setup_Cultivar(c.species, "BAD", crop, s, 6, 4, 3, 2, 70, N, P, cdb, gdb), c.grows)
        << c.column << " " << c.species;
    EXPECT_EQ(RunLogHas(c.column + " must be above 0 of cultivar BAD"), !c.grows) << c.column;
    EXPECT_EQ(crop.LeafMass[1], c.grows ? 0 : 3) << c.column;
  }
}

// Initialising with zeros clears the planting values and the growth state but not the cultivar's
// own values, so the cultivar need not be read again.
TEST_F(ComplexCropTest, ResetAfterHarvestLeavesZeroPlantingValues) {
  ASSERT_TRUE(Setup_Species("ZC", species, phases, cdb));
  ASSERT_TRUE(Setup_Cultivar("ZC", "CV1", crop, species, 6.5f, 4, 3, 2, 70, N, P, cdb, gdb));
  PlantCrop(crop);
  crop.GrainMass[1] = 100;
  InitComplexCrop(crop, species, 0, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(crop.PPop, 0);
  EXPECT_FLOAT_EQ(crop.RootDep, 0);
  EXPECT_FLOAT_EQ(crop.RowSpc, 0);
  // With depth 0 the slope term drops out and the intercept of 1.5 is left.
  EXPECT_FLOAT_EQ(crop.LEtoEmergence, species.EmgInt);
  EXPECT_FALSE(crop.Growing);
  EXPECT_FLOAT_EQ(crop.GrainMass[1], 0);
  EXPECT_FLOAT_EQ(crop.Vcoef, 50);  // cultivar values stay
}

// Rows 2 to 4 form the first EG block, ended by the GG row; row 6 starts another EG block after
// it.
TEST(PhaseLinesToXY, TakesTheFirstBlockOfTheCodeAndRefusesAMissingCode) {
  PhaseLines phases(1, 6);
  const char* labels[] = {"L01   ", "EG0.5 ", "EG0.5 ", "EG1.0 ", "GG0.0 ", "EG2.0 "};
  for (int i = 1; i <= 6; ++i) {
    phases[i].Label = labels[i - 1];
    // GRF holds the row number and RlPKr ten times that, so each Y in a list names the row it came
    // from.
    phases[i].GRF = static_cast<float>(i);
    phases[i].RlPKr = 10.0f * static_cast<float>(i);
  }
  soil::LayerArray<soil::XYList, 1, 13> lists;
  auto run = [&](const std::string& code) {
    // The lists are emptied before each call, so no points of an earlier run can be mistaken for
    // results.
    for (soil::XYList& l : lists) soil::ClearXY(l);
    return PhaseLinesToXY(phases, 6, code, lists[1], lists[2], lists[3], lists[4], lists[5],
                          lists[6], lists[7], lists[8], lists[9], lists[10], lists[11],
                          lists[12], lists[13]);
  };
  ClearRunLog();
  ASSERT_TRUE(run("EG"));
  const soil::XYList& grf = lists[6];
  ASSERT_EQ(grf.UBound(), 3);  // the later EG2.0 block is not read
  // Same X twice: the later row goes before the earlier one.
  EXPECT_FLOAT_EQ(grf.Points[1].X, 0.5f);
  // X 0.5 occurs in rows 2 and 3. Y 3 stands first, then Y 2, and row 4 with X 1.0 comes last.
  EXPECT_FLOAT_EQ(grf.Points[1].Y, 3);
  EXPECT_FLOAT_EQ(grf.Points[2].Y, 2);
  EXPECT_FLOAT_EQ(grf.Points[3].X, 1.0f);
  // List 13 takes RlPKr, and its third point comes from row 4: 10 x 4 = 40.
  EXPECT_FLOAT_EQ(lists[13].Points[3].Y, 40);
  EXPECT_FALSE(FatalErrorOccurred);

  EXPECT_FALSE(run("eg"));  // case counts
  EXPECT_TRUE(FatalErrorOccurred);
  ClearRunLog();
  // The code GG still matches this label, but no number follows from which an X could be read.
  phases[5].Label = "GGx   ";
  EXPECT_FALSE(run("GG"));
  EXPECT_TRUE(RunLogHas("Phase label GGx has no number"));
}

// Runs every cultivar of the shipped library through both readers and both phase curves, and
// accepts no warning at all, not just no fatal error.
TEST(ComplexCropLibrary, EveryShippedSpeciesAndCultivarReads) {
  TempDir dir;
  db::Connection cdb = OpenCopy(dir, "crops.cdb");
  db::Connection gdb = OpenCopy(dir, "Kelvo.Gdb");
  db::Recordset cultivars(cdb, "SELECT [SpeciesID], [CultivarID] FROM [Complex_Cultivar]");
  int count = 0;
  for (; !cultivars.Eof(); cultivars.MoveNext(), ++count) {
    // Cleared per cultivar, so that a line in the log belongs to the one being read.
    ClearRunLog();
    const std::string speciesId = cultivars.GetValue("SpeciesID").ToText();
    ComplexSpecies species;
    PhaseLines phases;
    ComplexCrop crop;
    soil::CropNutrient N, P;
    ASSERT_TRUE(Setup_Species(speciesId, species, phases, cdb)) << speciesId;
    ASSERT_TRUE(Setup_Cultivar(speciesId, cultivars.GetValue("CultivarID").ToText(), crop,
                               species, 7, 5, 3, 3, 75, N, P, cdb, gdb));
    // The first line is fetched only when the check fails, and then the list has at least one.
    EXPECT_TRUE(test::RunLogLines().empty()) << speciesId << ": " << test::RunLogLines()[0];
    soil::XYList l[13];
    for (const char* code : {"EG", "GG"})
      EXPECT_TRUE(PhaseLinesToXY(phases, species.PhaseLineCount, code, l[0], l[1], l[2], l[3],
                                 l[4], l[5], l[6], l[7], l[8], l[9], l[10], l[11], l[12]))
          << speciesId << " " << code;
  }
  // An empty cultivar table would skip the loop and pass unnoticed without this check.
  EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace kelvo::data
