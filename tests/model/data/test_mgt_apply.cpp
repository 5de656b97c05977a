// Scheduled management events: the rows applied, their effects on the soil
// and crop records, and the exact event lines.
#include <gtest/gtest.h>

#include "MgtFixture.h"
#include "foundation/Globals.h"
#include "foundation/RunLog.h"
#include "model/data/DataFixtures.h"
#include "model/data/MgtInt.h"
#include "model/soil/SoilBioPlacement.h"

namespace kelvo::data::test {
namespace {

MgtEvent Entry(char kind) {
  MgtEvent e;
  e.Kind = kind;
  e.Year = 2000;
  e.DOY = 126;
  e.DAP = -99;
  e.ByDate = true;
  return e;
}

const std::string kDay = "05-MAY-2000:   ";

using MgtApply = MgtFixture;

TEST_F(MgtApply, IrrigationCodes) {
  struct Case {
    const char* code;
    float amt;            // [mm]
    float pond, pondMax;  // before [cm]
    float irrig, pondAfter, pondMaxAfter, settledAfter;  // after [cm]
    const char* line;
    const char* warning;
  };
  const Case cases[] = {
      {"IR001", 20, 0, 1, 2, 0, 1, -1, "Irrigated using Sprinkler with  20 mm", ""},
      {"ir001", 12.5f, 0, 1, 1.25f, 0, 1, -1, "Irrigated using Sprinkler with  12.5 mm", ""},
      {"IR006", 30, 5, 1, 0, 3, 1, -1, "Flood depth =  30 mm", ""},
      {"IR009", 150, 0, 10, 0, 0, 15, 15, "Bund height =  150 mm", ""},
      {"IR009", 50, 0, 10, 0, 0, 10, 5, "Bund height =  50 mm", ""},
      {"IR007", 20, 0, 1, 0, 0, 1, -1, "IGNORED Drip --  20 mm",
       "Irrigation row 1: Drip irrigation not used by model (IrrCod IR007), row not applied on "
       "05-MAY-2000 [ApplyManagementEvent]"},
      {"IR002", 20, 0, 1, 2, 0, 1, -1, "Irrigated using unknown with  20 mm", ""},
      {"IR003", 0.5f, 0, 1, 0.05f, 0, 1, -1,
       "Irrigated using Furrow irrigation with alterna with  0.5 mm", ""},
  };
  Gdb("INSERT INTO [Irr_Par] ([Code], [Name]) VALUES ('IR003',"
      " 'Furrow irrigation with alternate rows, long name')");
  SetCodes("N", "R", "N", "N", "N", "G");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.amt));
    soil::test::ClearRunLog();
    Xdb("DELETE FROM [Mgt_Irrigation_App]");
    Xdb("INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt])"
        " VALUES (?, ?, 2000, 126, ?, ?)",
        {kExpID, kRcID, c.code, c.amt});
    Soil.IrrigToday = 0;
    Soil.Pond = c.pond;
    Soil.PondMax = c.pondMax;
    Soil.PondMaxSettled = -1;
    mdb = std::make_unique<MgtDb>(xdb, gdb, cdb);  // a new run: no rows applied today
    Apply(Entry('I'));
    EXPECT_FLOAT_EQ(Soil.IrrigToday, c.irrig);
    EXPECT_FLOAT_EQ(Soil.Pond, c.pondAfter);
    EXPECT_FLOAT_EQ(Soil.PondMax, c.pondMaxAfter);
    EXPECT_FLOAT_EQ(Soil.PondMaxSettled, c.settledAfter);
    EXPECT_EQ(Events(), std::vector<std::string>{kDay + c.line});
    if (*c.warning)
      EXPECT_EQ(Warnings(), std::vector<std::string>{c.warning});
    else
      EXPECT_TRUE(Warnings().empty());
  }
}

// A method the model does not use is named once in a run, with its row and
// the first day it came due; every day it comes due writes its IGNORED line.
TEST_F(MgtApply, AnUnusedIrrigationMethodIsToldOnceARun) {
  SetCodes("N", "Y", "N", "N", "N", "G");
  Xdb("INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt])"
      " VALUES (?1, ?2, 2000, 126, 'IR001', 20), (?1, ?2, 2000, 126, 'IR007', 2)",
      {kExpID, kRcID});
  Apply(Entry('I'));
  Today(2001, 126);
  Apply(Entry('I'));
  EXPECT_FLOAT_EQ(Soil.IrrigToday, 4);
  EXPECT_EQ(Events(), (std::vector<std::string>{
                          kDay + "Irrigated using Sprinkler with  20 mm",
                          kDay + "IGNORED Drip --  2 mm",
                          "06-MAY-2001:   Irrigated using Sprinkler with  20 mm",
                          "06-MAY-2001:   IGNORED Drip --  2 mm"}));
  EXPECT_EQ(Warnings(), std::vector<std::string>{
                            "Irrigation row 2: Drip irrigation not used by model (IrrCod IR007), "
                            "row not applied on 05-MAY-2000 [ApplyManagementEvent]"});
}

TEST_F(MgtApply, RowsAreAppliedOncePerDayAndMissingAmountsSkipped) {
  SetCodes("N", "Y", "N", "N", "N", "G");
  Xdb("INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt])"
      " VALUES (?1, ?2, 1990, 126, 'IR001', 20), (?1, ?2, 1991, 126, 'IR001', 20),"
      " (?1, ?2, 1990, 126, 'IR001', NULL), (?1, ?2, 1990, 127, 'IR001', 7)",
      {kExpID, kRcID});
  Apply(Entry('I'));
  Apply(Entry('I'));  // a second entry due the same day applies nothing again
  EXPECT_FLOAT_EQ(Soil.IrrigToday, 4);
  EXPECT_EQ(Events().size(), 2u);
  const std::vector<std::string> warned = {
      "Irrigation row 3: amount missing (Amt), row not applied on 05-MAY-2000 "
      "[ApplyManagementEvent]"};
  EXPECT_EQ(Warnings(), warned);
  Today(2000, 127);
  Apply(Entry('I'));
  EXPECT_FLOAT_EQ(Soil.IrrigToday, 4.7f);
  // Next year on the same day the rows apply again; the row without an
  // amount is skipped again, and told of once in the run.
  Soil.IrrigToday = 0;
  Today(2001, 126);
  Apply(Entry('I'));
  EXPECT_FLOAT_EQ(Soil.IrrigToday, 4);
  EXPECT_EQ(Warnings(), warned);
}

// A negative amount is named with its value and the row changes nothing;
// -99 (the DSSAT mark) is a missing value: a missing amount the row must hold
// skips it, a missing carbon or phosphorus amount reads 0.
TEST_F(MgtApply, NegativeAmountsAreNotApplied) {
  struct Case {
    char kind;
    const char* codes;  // irrigation, fertilizer, residue
    const char* sql;
    const char* line;     // event line, "" for none
    const char* warning;  // "" for none
  };
  const Case cases[] = {
      {'I', "RNN",
       "INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt])"
       " VALUES (?, ?, 2000, 126, 'IR001', -500)",
       "", "Irrigation row 1: amount negative (Amt -500)"},
      {'I', "RNN",
       "INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt])"
       " VALUES (?, ?, 2000, 126, 'IR006', -99)",
       "", "Irrigation row 1: amount missing (Amt)"},
      {'F', "NRN",
       "INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [Year], [DOY], [IFType], [ANFer],"
       " [DFert]) VALUES (?, ?, 2000, 126, 'FE001', -5, 10)",
       "", "Fertilizer row 1: nitrogen amount negative (ANFer -5)"},
      {'F', "NRN",
       "INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [Year], [DOY], [IFType], [ANFer],"
       " [APFer], [DFert]) VALUES (?, ?, 2000, 126, 'FE001', 40, -1.5, 10)",
       "", "Fertilizer row 1: phosphorus amount negative (APFer -1.5)"},
      {'F', "NRN",
       "INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [Year], [DOY], [IFType], [ANFer],"
       " [ACrbFer], [APFer], [FInP], [DFert]) VALUES (?, ?, 2000, 126, 'FE001', 40, -99, -99,"
       " 100, 10)",
       "Added 40 kg N/ha Ammonium nitrate", ""},
      {'R', "NNR",
       "INSERT INTO [Mgt_Residue_App] ([ExpID], [RcID], [Year], [DOY], [ResCode], [Residue],"
       " [DepRes]) VALUES (?, ?, 2000, 126, 'RE001', -100, 10)",
       "", "Residue row 1: amount negative (Residue -100)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    soil::test::ClearRunLog();
    for (const char* t : {"Mgt_Irrigation_App", "Mgt_Fertilizer_App", "Mgt_Residue_App"})
      Xdb(std::string("DELETE FROM [") + t + "]");
    const std::string k = c.codes;
    SetCodes("N", k.substr(0, 1), k.substr(1, 1), k.substr(2, 1), "N", "G");
    Xdb(c.sql, {kExpID, kRcID});
    Soil.IrrigToday = Soil.Pond = 0;
    FertInC = FertInN = FertInP = ResInC = 0;
    mdb = std::make_unique<MgtDb>(xdb, gdb, cdb);
    Apply(Entry(c.kind));
    EXPECT_EQ(Events(),
              *c.line ? std::vector<std::string>{kDay + c.line} : std::vector<std::string>{});
    EXPECT_EQ(Warnings(), *c.warning ? std::vector<std::string>{std::string(c.warning) +
                                                                ", row not applied on 05-MAY-2000 "
                                                                "[ApplyManagementEvent]"}
                                     : std::vector<std::string>{});
    EXPECT_EQ(Soil.IrrigToday, 0);
    EXPECT_EQ(Soil.Pond, 0);
    EXPECT_EQ(FertInC, 0);
    EXPECT_EQ(FertInP, 0);
    EXPECT_EQ(FertInN, *c.line ? 40 : 0);
    EXPECT_EQ(ResInC, 0);
  }
}

// A row whose day lies outside its year is never applied, also on a day
// another row brings its kind's entry: day 366 of 1995 is no day, day 366
// of 1996 is.
TEST_F(MgtApply, ARowOutsideItsYearIsNotAppliedWithAnotherRowOfItsDay) {
  SetCodes("N", "Y", "N", "N", "N", "G");
  Xdb("INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt])"
      " VALUES (?1, ?2, 1995, 366, 'IR001', 500), (?1, ?2, 1996, 366, 'IR001', 20)",
      {kExpID, kRcID});
  Today(1996, 366);
  Apply(Entry('I'));
  EXPECT_FLOAT_EQ(Soil.IrrigToday, 2);
  EXPECT_EQ(Events(),
            std::vector<std::string>{"31-DEC-1996:   Irrigated using Sprinkler with  20 mm"});
}

TEST_F(MgtApply, TimingCodeOtherThanRYDAppliesNothing) {
  SetCodes("N", "N", "N", "N", "N", "G");
  Xdb("INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt])"
      " VALUES (?, ?, 2000, 126, 'IR001', 20)",
      {kExpID, kRcID});
  Apply(Entry('I'));
  EXPECT_FLOAT_EQ(Soil.IrrigToday, 0);
  EXPECT_TRUE(Events().empty());
}

TEST_F(MgtApply, FertilizerIsPlacedNoDeeperThanTheProfile) {
  SetCodes("N", "N", "D", "N", "N", "G");
  DAP = 10;
  Xdb("INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [DAP], [IFType], [ANFer], [APFer],"
      " [ACrbFer], [FInP], [DFert], [FerDecRt]) VALUES (?, ?, 10, ' FE001 ', 45.6, 5, 0, 100,"
      " 500, NULL)",
      {kExpID, kRcID});
  // The same application placed by hand at the profile's bottom.
  auto N2 = N;
  auto C2 = C;
  auto P2 = P;
  N2.FertVolFrac = 0.1;
  N2.FertVolRate = 0.1;
  soil::FertilizerApplication app;
  app.NAmount = 45.6;
  app.PAmount = 5;
  app.PctIncorp = 100;
  app.Depth = Soil.LayerBottom[Soil.NL];
  soil::RateArray rate;
  rate.Fill(0.5);  // the type's release rate: the row's is Null
  auto r1 = rate, r2 = rate, r3 = rate;
  double cIn = 0, nIn = 0, pIn = 0;
  soil::Fertilizer_Placement(app, r1, r2, r3, C2, N2, P2, Soil.Thick, Soil.OC, Soil.pH, Soil.NL,
                             cIn, nIn, pIn);

  Apply(Entry('F'));
  EXPECT_EQ(Events(), std::vector<std::string>{kDay + "Added 46 kg N/ha Ammonium nitrate"});
  EXPECT_DOUBLE_EQ(FertInN, 45.6);
  EXPECT_DOUBLE_EQ(FertInP, 5);
  EXPECT_DOUBLE_EQ(N.FertVolFrac, 0.1);
  for (int L = -1; L <= Soil.NL; ++L) {
    EXPECT_DOUBLE_EQ(N.Fert[L], N2.Fert[L]) << "layer " << L;
    EXPECT_DOUBLE_EQ(N.FertRate[L], N2.FertRate[L]) << "layer " << L;
  }
  EXPECT_GT(N.Fert[Soil.NL], 0);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(MgtApply, FertilizerWithUnknownTypeOrMissingAmount) {
  SetCodes("N", "N", "R", "N", "N", "G");
  Xdb("INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [Year], [DOY], [IFType], [ANFer],"
      " [DFert]) VALUES (?1, ?2, 2000, 126, 'FE999', 40, 10), (?1, ?2, 2000, 126, 'FE001',"
      " NULL, 10)",
      {kExpID, kRcID});
  const auto before = N.Fert;
  Apply(Entry('F'));
  // The event list says the row was ignored, not that nothing was added.
  EXPECT_EQ(Events(), std::vector<std::string>{kDay + "IGNORED Fertilizer type FE999 (undefined) "
                                                      "-- 40 kg N/ha"});
  EXPECT_EQ(Warnings(),
            (std::vector<std::string>{"Fertilizer row 1: Fertilizer type FE999 is undefined "
                                      "(IFType), row not applied on 05-MAY-2000 "
                                      "[ApplyManagementEvent]",
                                      "Fertilizer row 2: nitrogen amount missing (ANFer), row "
                                      "not applied on 05-MAY-2000 [ApplyManagementEvent]"}));
  EXPECT_EQ(N.Fert, before);
  EXPECT_EQ(FertInN, 0);
}

TEST_F(MgtApply, ResidueTakesTheTypeContentsWhereTheRowHasNone) {
  SetCodes("N", "N", "N", "R", "N", "G");
  Xdb("INSERT INTO [Mgt_Residue_App] ([ExpID], [RcID], [Year], [DOY], [ResCode], [Residue],"
      " [RInP], [DepRes], [ResC], [ResN], [ResP]) VALUES (?, ?, 2000, 126, 'RE001', 2999.6, 50,"
      " 500, 42, 0, 0)",
      {kExpID, kRcID});
  Apply(Entry('R'));
  EXPECT_EQ(Events(), std::vector<std::string>{kDay + "Added 3000 kg/ha Wheat straw"});
  // C from the row (42 %), N and P from the type (0.5 %, 0.1 %).
  EXPECT_NEAR(ResInC, 2999.6 * 0.42, 1e-3);
  EXPECT_NEAR(ResInN, 2999.6 * 0.005, 1e-4);
  EXPECT_NEAR(ResInP, 2999.6 * 0.001, 1e-4);
  EXPECT_DOUBLE_EQ(N.ResVolRate, static_cast<double>(0.1f));
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(MgtApply, ResidueWithUnknownTypeOrMissingDepth) {
  SetCodes("N", "N", "N", "Y", "N", "G");
  Xdb("INSERT INTO [Mgt_Residue_App] ([ExpID], [RcID], [DOY], [ResCode], [Residue], [DepRes],"
      " [ResC], [ResN], [ResP]) VALUES (?1, ?2, 126, 'XX', 1000, 10, 40, 1, 1),"
      " (?1, ?2, 126, 'RE001', 1000, NULL, 40, 1, 1)",
      {kExpID, kRcID});
  Apply(Entry('R'));
  EXPECT_EQ(Events(),
            std::vector<std::string>{kDay + "IGNORED Residue type XX (undefined) -- 1000 kg/ha"});
  EXPECT_EQ(Warnings(), (std::vector<std::string>{
                            "Residue row 1: Residue type XX is undefined (ResCode), row not "
                            "applied on 05-MAY-2000 [ApplyManagementEvent]",
                            "Residue row 2: depth missing (DepRes), row not applied on "
                            "05-MAY-2000 [ApplyManagementEvent]"}));
  EXPECT_EQ(ResInC, 0);
  // A row is warned of once per run: the next year's application only logs its line.
  soil::test::ClearRunLog();
  Today(2001, 126);
  Apply(Entry('R'));
  EXPECT_EQ(Events(), std::vector<std::string>{
                          "06-MAY-2001:   IGNORED Residue type XX (undefined) -- 1000 kg/ha"});
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(ResInC, 0);
}

TEST_F(MgtApply, TillageLineAndUnknownImplement) {
  SetCodes("N", "N", "N", "N", "R", "G");
  Xdb("INSERT INTO [Mgt_Tillage_App] ([ExpID], [RcID], [Year], [DOY], [TImpl], [TDep]) VALUES"
      " (?1, ?2, 2000, 126, 'TI999', 20), (?1, ?2, 2000, 126, 'TI001', NULL)",
      {kExpID, kRcID});
  const auto bd = Soil.BD;
  Apply(Entry('T'));
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(Soil.BD, bd);
  EXPECT_EQ(Warnings(), (std::vector<std::string>{
                            "Tillage row 1: Tillage implement TI999 is undefined (TImpl), row "
                            "not applied on 05-MAY-2000 [ApplyManagementEvent]",
                            "Tillage row 2: depth missing (TDep), row not applied on "
                            "05-MAY-2000 [ApplyManagementEvent]"}));

  Xdb("INSERT INTO [Mgt_Tillage_App] ([ExpID], [RcID], [Year], [DOY], [TImpl], [TDep]) VALUES"
      " (?, ?, 2000, 126, 'TI001', 20)",
      {kExpID, kRcID});
  NitrogenOn = true;
  const auto surfaceC = C.RapFOM[0] + C.IntFOM[0] + C.SloFOM[0];
  Apply(Entry('T'));
  NitrogenOn = false;
  EXPECT_EQ(LastEvent(), kDay + "Tilled: Moldboard plow to 20.0 cm");
  EXPECT_LT(Soil.BD[1], bd[1]);  // loosened
  EXPECT_LE(C.RapFOM[0] + C.IntFOM[0] + C.SloFOM[0], surfaceC);
}

// A tillage depth below 0, or one the field cannot hold (read as a single),
// tills nothing: the row is not applied, and the warning gives the value, as
// the automatic irrigation's depth is told.
TEST_F(MgtApply, ATillageDepthBelow0OrBeyondTheFieldIsNotApplied) {
  SetCodes("N", "N", "N", "N", "R", "G");
  struct Case {
    double depth;
    const char* warning;  // "" for none: tilled
  };
  const Case cases[] = {
      {-1, "Tillage row 1: depth (TDep -1) is below 0"},
      {-0.5, "Tillage row 1: depth (TDep -.5) is below 0"},
      {1e308, "Tillage row 1: depth (TDep 1E+308) is beyond the largest depth the field holds"},
      {20, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    soil::test::ClearRunLog();
    Xdb("DELETE FROM [Mgt_Tillage_App]");
    Xdb("INSERT INTO [Mgt_Tillage_App] ([ExpID], [RcID], [Year], [DOY], [TImpl], [TDep]) VALUES"
        " (?, ?, 2000, 126, 'TI001', ?)",
        {kExpID, kRcID, db::Value(c.depth)});
    mdb = std::make_unique<MgtDb>(xdb, gdb, cdb);
    const auto bd = Soil.BD;
    Apply(Entry('T'));
    if (*c.warning) {
      EXPECT_TRUE(Events().empty());
      EXPECT_EQ(Soil.BD, bd);
      EXPECT_EQ(Warnings(), std::vector<std::string>{std::string(c.warning) +
                                                     ", row not applied on 05-MAY-2000 "
                                                     "[ApplyManagementEvent]"});
    } else {
      EXPECT_EQ(Events(), std::vector<std::string>{kDay + "Tilled: Moldboard plow to 20.0 cm"});
      EXPECT_TRUE(Warnings().empty());
    }
  }
}

// A tillage depth of 0, which the data dictionary does not take, works the
// surface alone and is applied, told once a run: the implement (knock-down
// 1, mixing 0.9, pond 1 cm) knocks the standing residue above 5 kg/ha down
// onto the surface, mixes 0.9 of the surface into the first layer, sets the
// pond's maximum and loosens no layer.
TEST_F(MgtApply, ATillageDepthOf0WorksTheSurfaceAlone) {
  SetCodes("N", "N", "N", "N", "Y", "G");  // the row comes due every year
  Xdb("INSERT INTO [Mgt_Tillage_App] ([ExpID], [RcID], [Year], [DOY], [TImpl], [TDep]) VALUES"
      " (?, ?, 2000, 126, 'TI001', 0)",
      {kExpID, kRcID});
  // The surface layer holds no soil: what is mixed into layer 1 leaves it.
  ASSERT_EQ(Soil.Thick[0], 0);
  ASSERT_EQ(Soil.LayerBottom[1], Soil.Thick[1]);
  C.RapFOM[-1] = 105;  // standing [kg C ha-1]
  C.RapFOM[0] = 20;    // on the surface
  C.RapFOM[1] = 40;
  const double layer2 = C.RapFOM[2];
  Soil.PondMax = 0.3f;
  Soil.PondMaxSettled = 0.3f;
  const auto bd = Soil.BD;
  NitrogenOn = true;
  Apply(Entry('T'));
  Today(2001, 126);
  Apply(Entry('T'));  // told once a run
  NitrogenOn = false;
  EXPECT_EQ(Events(), (std::vector<std::string>{kDay + "Tilled: Moldboard plow to 0.0 cm",
                                                "06-MAY-2001:   Tilled: Moldboard plow to 0.0 cm"}));
  EXPECT_EQ(Warnings(), std::vector<std::string>{
                            "Tillage row 1: depth (TDep 0) must be greater than 0, applied as "
                            "stored, working the surface alone on 05-MAY-2000 "
                            "[ApplyManagementEvent]"});
  // First day: 100 knocked down (105 - 5); the surface's 120 less 0.9 of it
  // stays (12), 108 goes into layer 1 (148). Second day: nothing above 5
  // stands; the surface's 12 gives 10.8, leaving 1.2 and 158.8 (the
  // mixing share is the single 0.9).
  EXPECT_DOUBLE_EQ(C.RapFOM[-1], 5);
  EXPECT_NEAR(C.RapFOM[0], 1.2, 1e-5);
  EXPECT_NEAR(C.RapFOM[1], 158.8, 1e-5);
  EXPECT_EQ(C.RapFOM[2], layer2);  // below the tilled zone
  EXPECT_NEAR(C.RapFOM[-1] + C.RapFOM[0] + C.RapFOM[1], 105 + 20 + 40, 1e-9);  // mass kept
  EXPECT_FLOAT_EQ(Soil.PondMax, 1);  // the implement's 1 cm above the settled 0.3
  for (int i = 1; i <= Soil.NL; ++i) EXPECT_FLOAT_EQ(Soil.BD[i], bd[i]) << i;  // none loosened
}

TEST_F(MgtApply, EnvironmentModificationPairs) {
  Xdb("INSERT INTO [Mgt_EnvMod_App] ([ExpID], [RcID], [Year], [DOY], [TxFac], [TxAdj],"
      " [TnFac], [TnAdj], [PrcFac], [RadAdj]) VALUES (?, ?, 2000, 126, 'A', 2, 'Add', -3, 'M',"
      " 5)",
      {kExpID, kRcID});
  MgtEvent e = Entry('E');
  Apply(e);
  EXPECT_EQ(Events(), (std::vector<std::string>{kDay + "Modified Max. Temp.: A  2",
                                                kDay + "Modified Min. Temp.: A -3"}));
  EXPECT_TRUE(Env.Active);
  EXPECT_EQ(Env.TxFac, "A");
  EXPECT_FLOAT_EQ(Env.TxAdj, 2);
  EXPECT_FLOAT_EQ(Env.TnAdj, -3);
  EXPECT_EQ(Env.PrcFac, "A");  // operator without value: pair kept
  EXPECT_FLOAT_EQ(Env.RadAdj, 0);

  // Not due in another year; an entry timed by DAP 0 with no date selects nothing.
  soil::test::ClearRunLog();
  Today(2001, 126);
  Apply(e);
  Apply(MgtEvent{-99, -99, 0, 'E', false});
  EXPECT_TRUE(Events().empty());
}

TEST_F(MgtApply, ADatabaseFailureIsAFatalReport) {
  SetCodes("N", "N", "N", "N", "R", "G");
  Xdb("DROP TABLE [Mgt_Tillage_App]");
  EXPECT_NO_THROW(Apply(Entry('T')));
  EXPECT_TRUE(FatalErrorOccurred);
  ASSERT_FALSE(Warnings().empty());
  EXPECT_EQ(Warnings().front().rfind("* FATAL ERROR: Database error: ", 0), 0u);
  EXPECT_NE(Warnings().front().find("(file '" + xdb.path() + "')"), std::string::npos)
      << Warnings().front();
  MgtEventList list;
  EXPECT_NO_THROW(BuildEventList(list, RotationRs, *mdb, ExpRs, 0));
  EXPECT_EQ(EventCount(list), 0);
}

// The harvest names the crop the component planted, as the planting line
// names it; a component that planted nothing (a fallow) is harvested without
// a line.
TEST_F(MgtApply, HarvestLine) {
  struct Case {
    float shoot, hi;
    const char* crop;  // the crop model's letter, "" for none planted
    int DAP;
    std::vector<std::string> lines;
  };
  const Case cases[] = {{500, 0.45f, "S", 100, {kDay + "Harvested Maize 2250.0 kg/ha"}},
                        {0, 0.45f, "S", 100, {kDay + "Harvested Maize 0.0 kg/ha"}},
                        {500, 0.45f, "C", 80, {kDay + "Harvested Maize 2250.0 kg/ha"}},
                        {0, 0, "", -1, {}}};
  Simple.SpeciesID = "MZ";
  Species.SpeciesID = "MZ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.crop);
    soil::test::ClearRunLog();
    HarvestFlag = false;
    CropLetter = c.crop;
    DAP = c.DAP;
    CropShootMass = c.shoot;
    CropHarvestIndex = c.hi;
    Apply(Entry('H'));
    EXPECT_TRUE(HarvestFlag);
    EXPECT_EQ(Events(), c.lines);
  }
}

TEST_F(MgtApply, PlantingASimpleCrop) {
  SetCodes("R", "N", "N", "N", "N", "G");
  Xdb("INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [Year], [DOY], [CropMod], [SpeciesID],"
      " [PPop], [SDepth], [RowSpc]) VALUES (?, ?, 2000, 126, 's', 'mz', 0.5, 7, 75)",
      {kExpID, kRcID});
  Apply(Entry('P'));
  EXPECT_EQ(Events(), std::vector<std::string>{kDay + "Planted Maize at 0.5 plants/m**2"});
  EXPECT_EQ(CropLetter, "S");
  EXPECT_EQ(DAP, 0);
  EXPECT_TRUE(Simple.Growing);
  EXPECT_EQ(Simple.PlntYear, 2000);
  EXPECT_EQ(Simple.PlntDOY, 126);
  EXPECT_EQ(Simple.SeedLayer, 2);  // layer 2 ends at 7 cm
  EXPECT_FALSE(FatalErrorOccurred) << (Warnings().empty() ? "" : Warnings().front());
}

TEST_F(MgtApply, PlantingAComplexCropFromTheCropLibrary) {
  db::Connection library = OpenCopy(dir, "crops.cdb");
  mdb = std::make_unique<MgtDb>(xdb, gdb, library);
  SetCodes("Y", "N", "N", "N", "N", "G");
  Xdb("INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [DOY], [CropMod], [SpeciesID], [CultivarID],"
      " [PPop], [SDepth], [RowSpc]) VALUES (?, ?, 126, 'c', 'mz', 'IB0035', 7.5, 5, 75)",
      {kExpID, kRcID});
  Apply(Entry('P'));
  EXPECT_EQ(Events(), std::vector<std::string>{kDay + "Planted Maize at 7.5 plants/m**2"});
  EXPECT_EQ(CropLetter, "C");
  EXPECT_EQ(DAP, 0);
  EXPECT_TRUE(Complex.Growing);
  EXPECT_EQ(Complex.PlantedState, 0);
  EXPECT_FLOAT_EQ(Complex.PPop, 7.5f);
  EXPECT_EQ(Complex.SeedLayer, 2);
  EXPECT_FALSE(FatalErrorOccurred) << (Warnings().empty() ? "" : Warnings().front());
}

// The nutrient multipliers are the planted crop's own: a simple crop after
// a complex one takes the default 0.6, not the cultivar's 0.5.
TEST_F(MgtApply, PlantingResetsTheNutrientMultipliers) {
  db::Connection library = OpenCopy(dir, "crops.cdb");
  mdb = std::make_unique<MgtDb>(xdb, gdb, library);
  SetCodes("Y", "N", "N", "N", "N", "G");
  Xdb("INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [DOY], [CropMod], [SpeciesID], [CultivarID],"
      " [PPop], [SDepth], [RowSpc]) VALUES (?, ?, 126, 'C', 'MZ', 'IB0035', 7.5, 5, 75)",
      {kExpID, kRcID});
  Apply(Entry('P'));
  EXPECT_DOUBLE_EQ(NNut.MnMlt, 0.5);
  EXPECT_DOUBLE_EQ(PNut.MnMlt, 0.5);
  Xdb("UPDATE [Mgt_Planting] SET [CropMod] = 'S'");
  Today(2000, 127);  // a row is applied once a day
  DAP = -1;
  Apply(Entry('P'));
  EXPECT_EQ(CropLetter, "S");
  EXPECT_DOUBLE_EQ(NNut.MnMlt, 0.6);
  EXPECT_DOUBLE_EQ(PNut.MnMlt, 0.6);
  EXPECT_FALSE(FatalErrorOccurred) << (Warnings().empty() ? "" : Warnings().front());
}

TEST_F(MgtApply, PlantingWithMissingValuesAndAnUnknownModel) {
  SetCodes("R", "N", "N", "N", "N", "G");
  Xdb("INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [Year], [DOY], [CropMod], [SpeciesID],"
      " [SDepth]) VALUES (?, ?, 2000, 126, 'X', 'ZZ', 1000)",
      {kExpID, kRcID});
  DAP = 12;
  Apply(Entry('P'));
  EXPECT_EQ(Events(), std::vector<std::string>{kDay + "Planted unknown at 0 plants/m**2"});
  EXPECT_EQ(DAP, 0);
  EXPECT_TRUE(FatalErrorOccurred);
  EXPECT_EQ(Warnings(),
            (std::vector<std::string>{
                "Attempt to plant crop multiple times for rotation component 'Maize'.",
                "* FATAL ERROR: Plant population not specified for rotation component 'Maize'.",
                "Experiment ended with Fatal Error",
                "Sowing depth below the soil profile for rotation component 'Maize', seed placed "
                "in the deepest layer on 05-MAY-2000 [ApplyManagementEvent]",
                "* FATAL ERROR: Row Spacing not specified for rotation component 'Maize'.",
                "Experiment ended with Fatal Error",
                "* FATAL ERROR: Crop model not specified for rotation component 'Maize'.",
                "Experiment ended with Fatal Error"}));
}

// A population written -99 (the DSSAT mark of a missing value) is missing
// like an empty one: never planted or shown as -99 plants.
TEST_F(MgtApply, PopulationOfMinus99IsMissing) {
  SetCodes("R", "N", "N", "N", "N", "G");
  Xdb("INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [Year], [DOY], [CropMod], [SpeciesID],"
      " [PPop], [SDepth], [RowSpc]) VALUES (?, ?, 2000, 126, 'S', 'MZ', -99, 5, 75)",
      {kExpID, kRcID});
  DAP = -1;
  Apply(Entry('P'));
  EXPECT_EQ(Events(), std::vector<std::string>{kDay + "Planted Maize at 0 plants/m**2"});
  EXPECT_TRUE(FatalErrorOccurred);
  ASSERT_FALSE(Warnings().empty());
  EXPECT_EQ(Warnings().front(),
            "* FATAL ERROR: Plant population not specified for rotation component 'Maize'.");
}

TEST(SeedLayer, FirstLayerWhoseBottomReachesTheDepth) {
  soil::SoilProfile s = soil::test::LoamProfile();  // bottoms 2, 7, 15, 26, ...
  soil::test::ClearRunLog();
  EXPECT_EQ(detail::SeedLayerOf(s, 0, "T"), 1);
  EXPECT_EQ(detail::SeedLayerOf(s, 7, "T"), 2);
  EXPECT_EQ(detail::SeedLayerOf(s, 7.5f, "T"), 3);
  EXPECT_EQ(detail::SeedLayerOf(s, s.LayerBottom[s.NL], "T"), s.NL);
  EXPECT_TRUE(StatusWindow().ListError().empty());
  EXPECT_EQ(detail::SeedLayerOf(s, s.LayerBottom[s.NL] + 1, "T"), s.NL);
  EXPECT_EQ(StatusWindow().ListError().size(), 1u);
  soil::test::ClearRunLog();
}

}  // namespace
}  // namespace kelvo::data::test
