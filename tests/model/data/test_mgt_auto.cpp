// Automatic management: the planting window with its soil-water and
// soil-temperature tests, automatic irrigation and automatic harvest.
#include <gtest/gtest.h>

#include "MgtFixture.h"
#include "foundation/Globals.h"
#include "foundation/IrrigationMethods.h"

namespace kelvo::data::test {
namespace {

// Checks one simulated day of automatic planting, irrigation and harvest against soil, crop and
// log state. A test stores management rows for the component, chooses timing codes with SetCodes,
// sets the day with Today and the soil with SetWater, then calls Auto and compares the flags,
// water amounts, events and warnings it leaves. Much of that state is global, and the rows outlive
// a loop pass, so the table-driven tests reset flags and log before a case and put changed rows
// back after it. Those steps must stay in that order, or one case decides the next.
const std::string kDayPrefix = ":   ";

class MgtAuto : public MgtFixture {
 protected:
  MgtAuto() {
    // Both water limits are exclusive, so the upper one is 100.5: soil filled exactly to DUL
    // counts as 100 percent and must still pass.
    Xdb("INSERT INTO [Mgt_Planting_Auto] ([ExpID], [RcID], [FYear], [FDOY], [LYear], [LDOY],"
        " [SwPltL], [SwPltH], [SwPltD], [PTx], [PTTn]) VALUES (?, ?, 1990, 100, 1990, 150, 10,"
        " 100.5, 20, 30, 5)",
        {kExpID, kRcID});
    // This row says what to plant and carries no date; the window row alone decides when.
    Xdb("INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [CropMod], [SpeciesID], [PPop], [SDepth],"
        " [RowSpc]) VALUES (?, ?, 'S', 'MZ', 0.5, 5, 75)",
        {kExpID, kRcID});
    // The order is planting, irrigation, fertilizer, residue, tillage, harvest. Only planting is
    // automatic here, so a test of another action has to set its own codes.
    SetCodes("A", "N", "N", "N", "N", "G");
    // Stored window in 1990, simulated in 2000.
    YearShift = -10;
    // Full water and a temperature of 15, strictly between PTTn 5 and PTx 30, let planting through
    // unless a test changes something.
    SetWater(1.0f);
    for (int J = 1; J <= 3; ++J) Soil.ST[J] = 15;
  }

  // Soil water at LL + share x (DUL - LL) in every layer.
  void SetWater(float share) {
    // Layers count from 1. A share of 0 gives LL and 1 gives DUL; a negative share is allowed and
    // leaves the soil drier than LL.
    for (int J = 1; J <= Soil.NL; ++J) Soil.SW[J] = Soil.LL[J] + share * (Soil.DUL[J] - Soil.LL[J]);
  }
};

// A case ends in one of three ways: planted, forced to the next component once the window has
// passed, or nothing yet. The first day itself does not plant while the last day still does, so
// days 101 to 150 can plant and day 151 forces.
TEST_F(MgtAuto, PlantingWindowAndItsTests) {
  struct Case {
    const char* name;
    const char* update;  // change of the window row, "" for none
    float water;         // share of the plant-available water in the soil
    int doy;             // simulated day of 2000
    bool planted;
    bool forced;
  };
  // The water share reads as a percentage: 0.05 is 5 percent, under the limit of 10. With share
  // -0.5 the percentage would be -50 and fail even a limit of -1; it plants because the value is
  // raised to 0 first. A value equal to a limit fails, and a missing limit blocks planting without
  // an error.
  const Case cases[] = {
      {"first day of the window", "", 1, 100, false, false},
      {"day after the first day", "", 1, 101, true, false},
      {"last day", "", 1, 150, true, false},
      {"day after the last day", "", 1, 151, false, true},
      {"percent equals the upper limit", "[SwPltH] = 100", 1, 120, false, false},
      {"percent equals the lower limit", "[SwPltL] = 0", 0, 120, false, false},
      {"too dry", "", 0.05f, 120, false, false},
      {"drier than the lower limit still counts as 0", "[SwPltL] = -1", -0.5f, 120, true, false},
      {"temperature equals the minimum", "[PTTn] = 15", 1, 120, false, false},
      {"temperature equals the maximum", "[PTx] = 15", 1, 120, false, false},
      {"missing temperature limit", "[PTx] = NULL", 1, 120, false, false},
      {"missing water limit", "[SwPltL] = NULL", 1, 120, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    soil::test::ClearRunLog();
    if (*c.update)
      Xdb(std::string("UPDATE [Mgt_Planting_Auto] SET ") + c.update);
    SetWater(c.water);
    // Planting sets DAP, CropLetter and the crop record, and a crop already in the field blocks
    // planting, so what the previous case left has to be cleared.
    DAP = -1;
    HarvestFlag = false;
    CropLetter.clear();
    Simple = SimpleCrop{};
    Today(2000, c.doy);
    Auto();
    // DAP turns from -1 to 0 on the day of planting, which makes it the sign that this call
    // planted.
    EXPECT_EQ(DAP == 0, c.planted);
    EXPECT_EQ(HarvestFlag, c.forced);
    if (c.planted) {
      // The expected text has the stored population of 0.5 without its leading zero.
      EXPECT_EQ(Events(), std::vector<std::string>{CurrentDate.DateText + kDayPrefix +
                                                   "Planted Maize at .5 plants/m**2"});
      EXPECT_EQ(CropLetter, "S");
      EXPECT_TRUE(Simple.Growing);
    } else if (c.forced) {
      EXPECT_EQ(Events(), std::vector<std::string>{CurrentDate.DateText + kDayPrefix +
                                                   "Forced to next component"});
      EXPECT_EQ(Warnings(), std::vector<std::string>{
                              "Planting window passed for rotation component 'Maize'"});
    } else {
      EXPECT_TRUE(Events().empty());
    }
    // Neither a missing limit nor a passed window stops the run; a passed window only warns and
    // moves on.
    EXPECT_FALSE(FatalErrorOccurred);
    if (*c.update)  // back to the fixture's window
      Xdb("UPDATE [Mgt_Planting_Auto] SET [SwPltL] = 10, [SwPltH] = 100.5, [PTx] = 30, [PTTn] = 5");
  }
}

// The log is not cleared between days, so exactly one event and one warning at the end prove that
// the earlier days wrote nothing.
TEST_F(MgtAuto, AWindowThatNeverOpensEndsTheComponentOnce) {
  SetWater(0.05f);  // below SwPltL every day
  int forcedOn = 0;
  // Starts ten days before the window opens, to show that waiting ahead of it forces nothing. The
  // loop stops at the first forced day; day 151 of the leap year 2000 is 30 May.
  for (int doy = 90; doy <= 151 && !HarvestFlag; ++doy) {
    Today(2000, doy);
    Auto();
    if (HarvestFlag) forcedOn = doy;
  }
  EXPECT_EQ(forcedOn, 151);
  EXPECT_EQ(DAP, -1);
  EXPECT_EQ(Events(), std::vector<std::string>{"30-MAY-2000:   Forced to next component"});
  EXPECT_EQ(Warnings(), std::vector<std::string>{
                              "Planting window passed for rotation component 'Maize'"});
  EXPECT_FALSE(FatalErrorOccurred);
}

TEST_F(MgtAuto, NoPlantingOnceACropIsInTheField) {
  // Day, water and temperature would all allow planting here, so DAP 3 is the only thing that
  // holds it back.
  DAP = 3;
  Today(2000, 120);
  Auto();
  EXPECT_EQ(DAP, 3);
  EXPECT_TRUE(Events().empty());
}

TEST_F(MgtAuto, PlantingWithoutItsRowsOrTooShallow) {
  struct Case {
    const char* sql;
    const char* fatal;
  };
  // The order matters because deleted rows are not put back. In the last case both tables are
  // empty, and the message names the window, so the window row is looked for before the planting
  // row.
  const Case cases[] = {
      {"UPDATE [Mgt_Planting_Auto] SET [SwPltD] = 2",
       "Auto planting management too shallow for rotation component 'Maize'."},
      {"DELETE FROM [Mgt_Planting]",
       "Planting information not available for rotation component 'Maize'"},
      {"DELETE FROM [Mgt_Planting_Auto]",
       "No automatic planting information available for rotation component 'Maize'!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fatal);
    soil::test::ClearRunLog();
    Xdb(c.sql);
    DAP = -1;
    Today(2000, 120);
    Auto();
    EXPECT_EQ(DAP, -1);
    EXPECT_TRUE(FatalErrorOccurred);
    // Only the first line is compared, since a fatal error is followed by a closing line of its
    // own.
    EXPECT_EQ(Warnings().front(), std::string("* FATAL ERROR: ") + c.fatal);
    // Restores the depth for the second case, which would otherwise stop on the shallow depth
    // again. After the last case there is no row left to change.
    Xdb("UPDATE [Mgt_Planting_Auto] SET [SwPltD] = 20");
  }
}

TEST_F(MgtAuto, IrrigationByDeficitOrFixedAmount) {
  // Irrigates when the top 30 cm hold less than 50 percent of the available water; the fixed
  // amount is 25 mm.
  Xdb("INSERT INTO [Mgt_Irrigation_Auto] ([ExpID], [RcID], [DSoil], [ThetaC], [AIrAm], [IAMe])"
      " VALUES (?, ?, 30, 50, 25, 'IR001')",
      {kExpID, kRcID});
  // Deficit over the top 30 cm (layers 1..4: bottoms 2, 7, 15, 26, and 4 cm of layer 5).
  auto deficit = [&] {
    float d = 0;
    for (int J = 1; J <= Soil.NL && Soil.LayerTop[J] < 30; ++J) {
      // Counts only the part of a layer above 30 cm: layer 5 starts at 26 cm and adds 4 cm.
      // Thickness in cm times a water fraction gives cm of water.
      const float part = std::min(Soil.Thick[J], 30 - Soil.LayerTop[J]);
      d += part * (Soil.DUL[J] - Soil.SW[J]);
    }
    return d;
  };
  struct Case {
    const char* code;
    float water;  // share of the available water
    bool irrigated;
  };
  // A share of 0.2 is below the threshold of 50 percent and 0.6 is above it. A lower-case code
  // works like its capital, and N never irrigates, however dry the soil.
  const Case cases[] = {{"A", 0.2f, true}, {"F", 0.2f, true}, {"A", 0.6f, false},
                        {"a", 0.2f, true}, {"N", 0.2f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.water));
    soil::test::ClearRunLog();
    SetCodes("N", c.code, "N", "N", "N", "G");
    SetWater(c.water);
    Soil.IrrigToday = 0;
    Auto();
    // Code F adds the stored 25 mm, which is 2.5 cm in the soil's unit, while A refills the layers
    // to DUL. The deficit can be taken after Auto because the call adds to IrrigToday and leaves
    // SW as it was.
    const float expected = !c.irrigated ? 0 : std::string(c.code) == "F" ? 2.5f : deficit();
    EXPECT_NEAR(Soil.IrrigToday, expected, 1e-5);
    EXPECT_EQ(Events().size(), c.irrigated ? 1u : 0u);
  }
  // The last case ran with code N and logged nothing, so an irrigation is repeated here to check
  // the wording of its line.
  SetCodes("N", "F", "N", "N", "N", "G");
  SetWater(0.2f);
  soil::test::ClearRunLog();
  Auto();
  EXPECT_EQ(LastEvent(), CurrentDate.DateText + kDayPrefix + "Irrigated using Sprinkler with 25.0 mm");
}

TEST_F(MgtAuto, IrrigationMethods) {
  struct Case {
    const char* method;
    const char* line;
    const char* warning;
  };
  const Case cases[] = {
      {"IR006", "Flood depth = 25.00 mm", ""},
      {"IR009", "Bund height = 25.00 mm", ""},
      {"IR007", "IGNORED Drip -- 25.00 mm",
       "Automatic irrigation row 1 of rotation component 'Maize': Drip not used by model (IAMe "
       "IR007), no water added on "},
  };
  SetCodes("N", "F", "N", "N", "N", "G");
  SetWater(0.2f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    soil::test::ClearRunLog();
    // Leaves one row per case, so the method under test is the one used and the warning can name
    // it as row 1.
    Xdb("DELETE FROM [Mgt_Irrigation_Auto]");
    Xdb("INSERT INTO [Mgt_Irrigation_Auto] ([ExpID], [RcID], [DSoil], [ThetaC], [AIrAm], [IAMe])"
        " VALUES (?, ?, 30, 50, 25, ?)",
        {kExpID, kRcID, c.method});
    // Starting from 1 tells replacing from adding: a replaced depth ends at 2.5, an added one
    // would end at 3.5.
    Soil.Pond = 1;
    Soil.PondMax = 1;
    Soil.PondMaxSettled = 1;
    Auto();
    EXPECT_EQ(Events(), std::vector<std::string>{CurrentDate.DateText + kDayPrefix + c.line});
    if (*c.warning) {
      // Told once in a run, at its end, with the count of the days it
      // would have irrigated and the first and last of them; the line is
      // written every such day.
      EXPECT_TRUE(Warnings().empty());
      // Kept before Today moves the date, because the final warning names the first day.
      const std::string first = CurrentDate.DateText;
      // With the call above, these make the four days of the warning; day 200 of 2000 is 18 July.
      for (const int doy : {130, 131, 200}) {
        Today(2000, doy);
        Auto();
        EXPECT_EQ(LastEvent(), CurrentDate.DateText + kDayPrefix + c.line);
      }
      EXPECT_TRUE(Warnings().empty());
      ReportAutoIrrigationNotApplied(*mdb);
      EXPECT_EQ(Warnings(), std::vector<std::string>{c.warning + std::string("4 days from ") +
                                                     first + " to 18-JUL-2000, row not applied "
                                                     "[ReportAutoIrrigationNotApplied]"});
      soil::test::ClearRunLog();
      // A second report stays silent, so reporting must also empty the tally.
      ReportAutoIrrigationNotApplied(*mdb);
      EXPECT_TRUE(Warnings().empty());
    }
    const std::string m = c.method;
    EXPECT_FLOAT_EQ(Soil.Pond, m == "IR006" ? 2.5f : 1);  // replaced, not added
    EXPECT_FLOAT_EQ(Soil.PondMax, m == "IR009" ? 2.5f : 1);
    EXPECT_FLOAT_EQ(Soil.PondMaxSettled, m == "IR009" ? 2.5f : 1);
  }
}

// The experiment import warns of the automatic irrigation methods no run
// applies by the same lists the run goes by: a run irrigating automatically
// ignores exactly those methods, and applies every other.
TEST_F(MgtAuto, RunIgnoresExactlyTheAutomaticMethodsNoRunApplies) {
  SetWater(0.2f);
  for (const char* timing : {"A", "f", "R", "AF"}) {
    // Covers lower case, an unlisted code and a code with a leading space, so the run and the
    // shared lists must also agree on how a code is read.
    for (const char* method : {"IR001", "ir005", "IR006", "IR009", "IR007", "IB001", " IR01"}) {
      SCOPED_TRACE(std::string(timing) + " '" + method + "'");
      soil::test::ClearRunLog();
      SetCodes("N", timing, "N", "N", "N", "G");
      Xdb("DELETE FROM [Mgt_Irrigation_Auto]");
      Xdb("INSERT INTO [Mgt_Irrigation_Auto] ([ExpID], [RcID], [DSoil], [ThetaC], [AIrAm], "
          "[IAMe]) VALUES (?, ?, 30, 50, 25, ?)",
          {kExpID, kRcID, method});
      Auto();
      // The expectations come from the shared functions instead of fixed values, so a change to
      // the lists moves both sides together and only a disagreement fails.
      const bool automatic = RunIrrigatesAutomatically(timing);
      const bool ignored = IrrigationEffectOf(method) == IrrigationEffect::NotApplied;
      // An ignored method still writes its line, so the count shows only whether irrigation was
      // triggered; the IGNORED text below tells the two apart.
      EXPECT_EQ(Events().size(), automatic ? 1u : 0u);
      bool loggedIgnored = false;
      for (const std::string& line : Events())
        loggedIgnored = loggedIgnored || line.find(":   IGNORED ") != std::string::npos;
      EXPECT_EQ(loggedIgnored, automatic && ignored);
    }
  }
}

// Three gaps end differently: no row is fatal, a row without a threshold silently adds nothing,
// and a threshold without a management depth is fatal again.
TEST_F(MgtAuto, IrrigationWithoutItsValues) {
  SetCodes("N", "A", "N", "N", "N", "G");
  SetWater(0.2f);
  Auto();
  EXPECT_EQ(Warnings().front(), "* FATAL ERROR: No automatic irrigation information available!");

  soil::test::ClearRunLog();
  Xdb("INSERT INTO [Mgt_Irrigation_Auto] ([ExpID], [RcID], [DSoil], [IAMe]) VALUES (?, ?, 30,"
      " 'IR001')",
      {kExpID, kRcID});
  Auto();  // no threshold: no irrigation
  EXPECT_FLOAT_EQ(Soil.IrrigToday, 0);
  EXPECT_TRUE(Warnings().empty());

  Xdb("UPDATE [Mgt_Irrigation_Auto] SET [ThetaC] = 50, [DSoil] = NULL");
  Auto();
  EXPECT_FLOAT_EQ(Soil.IrrigToday, 0);
  EXPECT_TRUE(FatalErrorOccurred);
}

// A window or latest harvest day outside its year is named and the row is
// not used: the run stops as when the component has none; so it does, naming
// the component, for a window without one of its dates and a management
// depth not above 0. A negative fixed irrigation amount is named and nothing
// is irrigated; -99 is missing.
TEST_F(MgtAuto, DaysOutsideTheirYearAndNegativeAmountsAreNotUsed) {
  Xdb("INSERT INTO [Mgt_Harvest_Auto] ([ExpID], [RcID], [HLYear], [HLDOY], [HDlay]) VALUES"
      " (?, ?, 1990, 300, 3)",
      {kExpID, kRcID});
  Xdb("INSERT INTO [Mgt_Irrigation_Auto] ([ExpID], [RcID], [DSoil], [ThetaC], [AIrAm], [IAMe])"
      " VALUES (?, ?, 30, 50, 25, 'IR001')",
      {kExpID, kRcID});
  struct Case {
    const char* codes;  // planting, irrigation, harvest
    const char* sql;
    std::vector<std::string> warnings;
  };
  // Day 120 of the leap year 2000, the day set for each case below.
  const std::string on = " on 29-APR-2000 [ApplyAutomaticManagement]";
  // The year 1990 has 365 days, so day 366 falls outside it, while 1992 has one. The last two
  // cases are valid rows and must log nothing, which also shows that dry soil alone keeps the crop
  // unplanted.
  const Case cases[] = {
      {"ANG", "UPDATE [Mgt_Planting_Auto] SET [FDOY] = 0",
       {"Automatic planting window start of rotation component 'Maize': day 0 of 1990 outside its "
        "year (FDOY), row not applied" + on,
        "* FATAL ERROR: No automatic planting information available for rotation component "
        "'Maize'!",
        "Experiment ended with Fatal Error"}},
      {"ANG", "UPDATE [Mgt_Planting_Auto] SET [LDOY] = 366",
       {"Automatic planting window end of rotation component 'Maize': day 366 of 1990 outside its "
        "year (LDOY), row not applied" + on,
        "* FATAL ERROR: No automatic planting information available for rotation component "
        "'Maize'!",
        "Experiment ended with Fatal Error"}},
      {"NNA", "UPDATE [Mgt_Harvest_Auto] SET [HLDOY] = 400",
       {"Latest harvest of rotation component 'Maize': day 400 of 1990 outside its year (HLDOY), "
        "row not applied" + on,
        "* FATAL ERROR: No automatic harvesting information available!",
        "Experiment ended with Fatal Error"}},
      {"NFG", "UPDATE [Mgt_Irrigation_Auto] SET [AIrAm] = -25",
       {"Automatic irrigation row 1: amount negative (AIrAm -25), row not applied" + on}},
      {"NFG", "UPDATE [Mgt_Irrigation_Auto] SET [AIrAm] = -99",
       {"Automatic irrigation row 1: amount missing (AIrAm), row not applied" + on}},
      // A window without one of its dates, a management depth not above 0.
      {"ANG", "UPDATE [Mgt_Planting_Auto] SET [LYear] = NULL",
       {"* FATAL ERROR: Automatic planting window dates not specified for rotation component "
        "'Maize'.",
        "Experiment ended with Fatal Error"}},
      // A depth given is told with its value and what the run does.
      {"NAG", "UPDATE [Mgt_Irrigation_Auto] SET [DSoil] = 0",
       {"* FATAL ERROR: Management depth of automatic irrigation of rotation component 'Maize' "
        "(DSoil) (0) is not above 0: the run adds no water by it and ends.",
        "Experiment ended with Fatal Error"}},
      {"NAG", "UPDATE [Mgt_Irrigation_Auto] SET [DSoil] = -1",
       {"* FATAL ERROR: Management depth of automatic irrigation of rotation component 'Maize' "
        "(DSoil) (-1) is not above 0: the run adds no water by it and ends.",
        "Experiment ended with Fatal Error"}},
      {"NAG", "UPDATE [Mgt_Irrigation_Auto] SET [DSoil] = 1e308",
       {"* FATAL ERROR: Management depth of automatic irrigation of rotation component 'Maize' "
        "(DSoil) (1E+308) is beyond the largest depth the field holds: the run adds no water by "
        "it and ends.",
        "Experiment ended with Fatal Error"}},
      {"NAG", "UPDATE [Mgt_Irrigation_Auto] SET [DSoil] = NULL",
       {"* FATAL ERROR: Management depth of automatic irrigation not specified for rotation "
        "component 'Maize'.",
        "Experiment ended with Fatal Error"}},
      // Leap years hold a day 366; a missing latest day leaves the delay to decide.
      {"ANG", "UPDATE [Mgt_Planting_Auto] SET [LYear] = 1992, [LDOY] = 366", {}},
      {"NNA", "UPDATE [Mgt_Harvest_Auto] SET [HLDOY] = -99", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    soil::test::ClearRunLog();
    mdb = std::make_unique<MgtDb>(xdb, gdb, cdb);  // a new run: no row warned of yet
    const std::string codes = c.codes;
    // Spreads the three letters over the six codes: "NFG" becomes planting N, irrigation F and
    // harvest G, with the rest off.
    SetCodes(codes.substr(0, 1), codes.substr(1, 1), "N", "N", "N", codes.substr(2, 1));
    Xdb(c.sql);
    SetWater(0.05f);  // too dry to plant, dry enough to irrigate
    Soil.IrrigToday = 0;
    DAP = -1;
    HarvestFlag = false;
    Today(2000, 120);
    // The crop is unfinished with no days since maturity, so a valid harvest row does not harvest
    // here.
    Auto(false, -99);
    EXPECT_EQ(Warnings(), c.warnings);
    EXPECT_FLOAT_EQ(Soil.IrrigToday, 0);
    EXPECT_TRUE(Events().empty());
    // Puts back every column that a case may have changed, whichever it was.
    Xdb("UPDATE [Mgt_Planting_Auto] SET [FDOY] = 100, [LYear] = 1990, [LDOY] = 150");
    Xdb("UPDATE [Mgt_Harvest_Auto] SET [HLDOY] = 300");
    Xdb("UPDATE [Mgt_Irrigation_Auto] SET [AIrAm] = 25, [DSoil] = 30");
  }
}

TEST_F(MgtAuto, HarvestAtMaturityOrAfterADelay) {
  Xdb("INSERT INTO [Mgt_Harvest_Auto] ([ExpID], [RcID], [HLYear], [HLDOY], [HDlay]) VALUES"
      " (?, ?, 1990, 300, 3)",
      {kExpID, kRcID});
  struct Case {
    const char* code;
    bool finished;
    int daysSince;
    int doy;
    const char* update;
    bool harvested;
  };
  // Code M harvests as soon as the crop is finished. Code A waits until the delay of 3 days is
  // reached, so 2 days fail and 3 pass, and only up to day 300 inclusive. A delay of 0 or none
  // never harvests, while a missing latest day removes the limit, so day 301 passes.
  const Case cases[] = {
      {"M", false, -99, 200, "", false}, {"M", true, 0, 200, "", true},
      {"A", true, 2, 200, "", false},    {"A", true, 3, 200, "", true},
      {"A", true, 3, 300, "", true},     {"A", true, 9, 301, "", false},
      {"A", true, 3, 200, "[HDlay] = 0", false},
      {"A", true, 3, 200, "[HDlay] = NULL", false},
      {"A", true, 9, 301, "[HLDOY] = NULL", true},
  };
  CropLetter = "S";
  Simple.SpeciesID = "MZ";
  DAP = 100;
  // The logged yield is 500 x 0.45 x 10 = 2250 kg/ha, the 10 turning g/m2 into kg/ha.
  CropShootMass = 500;
  CropHarvestIndex = 0.45f;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.daysSince) + " " + c.update);
    soil::test::ClearRunLog();
    SetCodes("N", "N", "N", "N", "N", c.code);
    if (*c.update) Xdb(std::string("UPDATE [Mgt_Harvest_Auto] SET ") + c.update);
    // A harvest only raises this flag, so the crop set up before the loop serves all the cases.
    HarvestFlag = false;
    Today(2000, c.doy);
    Auto(c.finished, c.daysSince);
    EXPECT_EQ(HarvestFlag, c.harvested);
    if (c.harvested) {
      EXPECT_EQ(Events(), std::vector<std::string>{CurrentDate.DateText + kDayPrefix +
                                                   "Harvested Maize 2250.0 kg/ha"});
    }
    Xdb("UPDATE [Mgt_Harvest_Auto] SET [HDlay] = 3, [HLDOY] = 300");
  }
}

TEST_F(MgtAuto, HarvestLineOfAComplexCrop) {
  SetCodes("N", "N", "N", "N", "N", "M");
  CropLetter = "C";
  Species.SpeciesID = "MZ";
  DAP = 90;
  Complex.Components = 2;
  // The grain of both components is summed and multiplied by PopulationX10: (2 + 0.5) x 80 = 200
  // kg/ha.
  Complex.GrainMass[1] = 2;
  Complex.GrainMass[2] = 0.5f;
  PopulationX10 = 80;
  Auto(true, 0);
  EXPECT_EQ(LastEvent(), CurrentDate.DateText + kDayPrefix + "Harvested Maize 200.0 kg/ha");
  // Harvest at maturity needed no values from this table; with code A the missing row is fatal
  // even though the crop is finished.
  Xdb("DELETE FROM [Mgt_Harvest_Auto]");
  SetCodes("N", "N", "N", "N", "N", "A");
  soil::test::ClearRunLog();
  Auto(true, 5);
  EXPECT_EQ(Warnings().front(), "* FATAL ERROR: No automatic harvesting information available!");
}

}  // namespace
}  // namespace kelvo::data::test
