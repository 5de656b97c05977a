// The event list of a rotation component: year shifts, entries by timing
// code, the exact order of same-day entries and the due rule.
#include <gtest/gtest.h>

#include <algorithm>

#include "MgtFixture.h"
#include "foundation/Globals.h"
#include "foundation/TimingCodes.h"

namespace kelvo::data::test {
namespace {

bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

MgtEvent Ev(int year, int doy, int dap, char kind, bool byDate) {
  MgtEvent e;
  e.Year = static_cast<std::int16_t>(year);
  e.DOY = static_cast<std::int16_t>(doy);
  e.DAP = static_cast<std::int16_t>(dap);
  e.Kind = kind;
  e.ByDate = byDate;
  return e;
}

using MgtEvents = MgtFixture;

struct ShiftCase {
  const char* name;
  const char* plt;     // IPltI
  const char* irr;     // IIrrI
  const char* har;     // IHarI
  const char* table;   // reference table that gets the row
  int year, doy;       // stored date of the row
  int today, todayDoy; // current simulated day
  int shift;           // expected YearShift
  const char* warning; // expected warning, "" for none
};

// The one verdict of a row's dates that the run's event list and the
// experiment validation share: with the component's shift known (the run) a
// day 366 goes by the year the shift moves it to; before the run (no shift)
// it is left to the seasons, a harvest's too.
TEST(RowDates, OneVerdictForTheRunAndTheValidation) {
  using P = DateProblem;
  const std::optional<int> none;
  struct Case {
    char kind, letter;
    int year, doy, dap;
    std::optional<int> shift;
    P problem;
    const char* field;
    int runYear;
    bool everyYear, shiftDecides;
  };
  const Case cases[] = {
      {'I', 'R', 2001, 366, -99, 0, P::DayOutsideYear, "DOY", 2001, false, true},
      {'I', 'R', 2001, 366, -99, -3, P::None, "", 2004, false, true},
      {'I', 'R', 2001, 366, -99, none, P::None, "", 2001, false, true},
      {'H', 'R', 2001, 366, -99, none, P::None, "", 2001, false, true},
      {'H', 'R', 2001, 366, -99, -3, P::None, "", 2004, false, true},
      {'H', 'R', 2000, 366, -99, -1, P::DayOutsideYear, "DOY", 2001, false, true},
      {'R', 'Y', 2001, 400, -99, none, P::DayOutsideYear, "DOY", 2001, false, false},
      {'F', 'R', -99, 100, -99, 0, P::NoYear, "Year", -99, false, false},
      {'F', 'Y', -99, 100, -99, 0, P::None, "", -99, false, false},
      {'H', 'R', -99, 100, -99, 0, P::None, "", -99, true, false},
      {'T', 'R', -99, -99, -99, 0, P::DoyMissing, "DOY", -99, false, false},
      {'P', 'R', -99, -99, -99, none, P::DoyMissing, "DOY", -99, true, false},
      {'P', 'Y', 1990, 366, -99, 5, P::None, "", -99, false, false},
      {'P', 'R', 1990, 400, -99, 0, P::DayOutsideYear, "DOY", 1990, false, false},
      {'I', 'D', 2001, 100, -99, 0, P::DapMissing, "DAP", -99, false, false},
      {'I', 'D', 2001, 100, -3, 0, P::DapNegative, "DAP", -99, false, false},
      {'E', ' ', 1990, 366, 10, -10, P::DayOutsideYear, "DOY", 1990, false, false},
      {'E', ' ', -99, 5, -99, 0, P::NoDate, "DAP", -99, false, false},
      {'E', ' ', -99, -99, -2, 0, P::DapNegative, "DAP", -99, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.kind) + c.letter + " " + std::to_string(c.year) + "/" +
                 std::to_string(c.doy) + " dap " + std::to_string(c.dap) + " shift " +
                 (c.shift ? std::to_string(*c.shift) : "unknown"));
    const DateVerdict v = JudgeRowDates(c.kind, c.letter, c.year, c.doy, c.dap, c.shift);
    EXPECT_EQ(v.Problem, c.problem);
    EXPECT_STREQ(v.Field, c.field);
    EXPECT_EQ(v.RunYear, c.runYear);
    EXPECT_EQ(v.EveryYear, c.everyYear);
    EXPECT_EQ(v.ShiftDecides, c.shiftDecides);
  }
}

TEST_F(MgtEvents, YearShiftMovesTheFirstDatedRowToItsNextOccurrence) {
  const ShiftCase cases[] = {
      {"ahead this year", "R", "N", "G", "Mgt_Planting", 1990, 121, 2000, 1, -10, ""},
      {"passed this year", "R", "N", "G", "Mgt_Planting", 1990, 121, 2000, 200, -11, ""},
      {"same day earlier year", "R", "N", "G", "Mgt_Planting", 1990, 121, 2000, 121, -11, ""},
      {"same day", "R", "N", "G", "Mgt_Planting", 2000, 121, 2000, 121, 0, ""},
      {"window", "A", "N", "G", "Mgt_Planting_Auto", 1995, 100, 2000, 50, -5, ""},
      {"irrigation", "Y", "R", "G", "Mgt_Irrigation_App", 1998, 10, 2000, 20, -3, ""},
      {"harvest", "N", "N", "R", "Mgt_Harvest_App", 1999, 250, 2000, 20, -1, ""},
      {"lower-case harvest is not R", "N", "N", "r", "Mgt_Harvest_App", 1999, 250, 2000, 20, 0,
       ""},
      {"yearly planting", "Y", "N", "G", "Mgt_Planting", 1990, 121, 2000, 1, 0, ""},
      {"far ahead", "R", "N", "G", "Mgt_Planting", 2002, 121, 2000, 1, 0,
       "Planting occurs more than a year after start of rotation component 'Maize'."},
      {"far ahead window", "A", "N", "G", "Mgt_Planting_Auto", 2002, 121, 2000, 1, 0,
       "Planting window opens more than a year after start of rotation component 'Maize'."},
      {"far ahead irrigation", "N", "R", "G", "Mgt_Irrigation_App", 2002, 121, 2000, 1, 0,
       "First irrigation is more than a year after start of rotation component 'Maize'."},
  };
  for (const ShiftCase& c : cases) {
    SCOPED_TRACE(c.name);
    soil::test::ClearRunLog();
    for (const char* t : {"Mgt_Planting", "Mgt_Planting_Auto", "Mgt_Irrigation_App",
                          "Mgt_Harvest_App"})
      Xdb(std::string("DELETE FROM [") + t + "]");
    SetCodes(c.plt, c.irr, "N", "N", "N", c.har);
    const bool window = std::string(c.table) == "Mgt_Planting_Auto";
    Xdb(std::string("INSERT INTO [") + c.table + "] ([ExpID], [RcID], " +
            (window ? "[FYear], [FDOY]" : "[Year], [DOY]") + ") VALUES (?, ?, ?, ?)",
        {kExpID, kRcID, c.year, c.doy});
    Today(c.today, c.todayDoy);
    int shift = 99;
    ComputeYearShift(*mdb, ExpRs, RotationRs, shift);
    EXPECT_EQ(shift, c.shift);
    if (*c.warning)
      EXPECT_TRUE(HasLine(Warnings(), c.warning));
    else
      EXPECT_TRUE(Warnings().empty());
  }
}

TEST_F(MgtEvents, YearShiftWithoutItsReferenceRow) {
  SetCodes("R", "N", "N", "N", "N", "G");
  int shift = 7;
  ComputeYearShift(*mdb, ExpRs, RotationRs, shift);
  EXPECT_EQ(shift, 7);  // left unchanged
  EXPECT_TRUE(HasLine(Warnings(),
                      "* FATAL ERROR: No planting date available for rotation component 'Maize'!"));
  EXPECT_TRUE(FatalErrorOccurred);

  soil::test::ClearRunLog();
  SetCodes("A", "N", "N", "N", "N", "G");
  ComputeYearShift(*mdb, ExpRs, RotationRs, shift);
  EXPECT_TRUE(
      HasLine(Warnings(), "* FATAL ERROR: No automatic planting information available for "
                          "rotation component 'Maize'!"));

  // A reference row without a year: warning, no shift.
  soil::test::ClearRunLog();
  SetCodes("R", "N", "N", "N", "N", "G");
  Xdb("INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [DOY]) VALUES (?, ?, 121)", {kExpID, kRcID});
  ComputeYearShift(*mdb, ExpRs, RotationRs, shift);
  EXPECT_EQ(shift, 0);
  EXPECT_FALSE(FatalErrorOccurred);
  EXPECT_EQ(Warnings().size(), 1u);

  // A fallow component: its planting row has no date, its harvest on a
  // reported date dates it, so the component still ends when the rotation
  // comes round again (harvest on day 303 of 2011, today day 300 of 2016).
  soil::test::ClearRunLog();
  SetCodes("R", "N", "N", "N", "N", "R");
  Xdb("INSERT INTO [Mgt_Harvest_App] ([ExpID], [RcID], [Year], [DOY]) VALUES (?, ?, 2011, 303)",
      {kExpID, kRcID});
  Today(2016, 300);
  ComputeYearShift(*mdb, ExpRs, RotationRs, shift);
  EXPECT_EQ(shift, -5);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(MgtEvents, EntriesFollowTheTimingCodes) {
  // Planting R, irrigation R (one row without a year), fertilizer D,
  // residue Y, tillage r (lower case counts as R), harvest D.
  SetCodes("R", "R", "D", "Y", "r", "D");
  Xdb("INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [Year], [DOY]) VALUES (?, ?, 1990, 121)",
      {kExpID, kRcID});
  Xdb("INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [DAP]) VALUES"
      " (?1, ?2, 1990, 150, 5), (?1, ?2, NULL, 160, 5)",
      {kExpID, kRcID});
  Xdb("INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [Year], [DOY], [DAP]) VALUES"
      " (?1, ?2, 1990, 130, 30), (?1, ?2, 1991, 131, 30), (?1, ?2, 1990, 130, 45)",
      {kExpID, kRcID});
  Xdb("INSERT INTO [Mgt_Residue_App] ([ExpID], [RcID], [Year], [DOY]) VALUES (?, ?, 1990, 100)",
      {kExpID, kRcID});
  Xdb("INSERT INTO [Mgt_Tillage_App] ([ExpID], [RcID], [Year], [DOY]) VALUES (?, ?, NULL, 90)",
      {kExpID, kRcID});
  Xdb("INSERT INTO [Mgt_Harvest_App] ([ExpID], [RcID], [DAP]) VALUES (?, ?, 120)",
      {kExpID, kRcID});
  Xdb("INSERT INTO [Mgt_EnvMod_App] ([ExpID], [RcID], [Year], [DOY]) VALUES (?, ?, 1990, 140)",
      {kExpID, kRcID});
  MgtEventList list;
  BuildEventList(list, RotationRs, *mdb, ExpRs, -10);
  // Building order P, I, I, F30, F45, R, T, E, H; the sort leaves the two
  // fertilizer entries before the harvest entry (all with key -99).
  const MgtEventList expected = {
      MgtEvent{},
      Ev(-99, -99, 30, 'F', false),  Ev(-99, -99, 45, 'F', false),
      Ev(-99, -99, 120, 'H', false), Ev(-99, 90, -99, 'T', true),
      Ev(2000, 100, -99, 'R', true), Ev(2000, 121, 0, 'P', true),
      Ev(1990, 140, -99, 'E', true), Ev(2000, 150, -99, 'I', true),
      Ev(-99, 160, -99, 'I', true),
  };
  EXPECT_EQ(list, expected);
  // On reported dates the rows of the day's stored year are applied: the
  // irrigation and tillage rows without a year keep their entries (as the
  // list has always held them) but are named as never applied.
  EXPECT_EQ(Warnings(),
            (std::vector<std::string>{
                "Irrigation row 2: day 160 without a year (Year), row not applied [BuildEventList]",
                "Tillage row 1: day 90 without a year (Year), row not applied [BuildEventList]"}));
}

TEST_F(MgtEvents, MissingAndUnknownCodes) {
  struct Case {
    const char* plt;
    const char* irr;
    const char* fer;
    const char* res;
    const char* til;
    const char* har;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", "", "", "", "", "",
       {"Planting management of rotation component 'Maize' not identified: NULL",
        "Irrigation management not identified: NULL",
        "No Fertilizer management identified: NULL", "No residue management identified: NULL",
        "Tillage code not identified: NULL", "* FATAL ERROR: Harvest code not identified: NULL",
        "Experiment ended with Fatal Error"}},
      {"D", "X", "X", "X", "F", "N",
       {"Planting management of rotation component 'Maize' not identified: D",
        "Irrigation management not identified: X",
        "Fertilizer management not identified: X", "Residue management not identified: X",
        "Tillage code not identified:  F", "* FATAL ERROR: Harvest code not identified: N",
        "Experiment ended with Fatal Error"}},
      {"A", "F", "F", "A", "A", "M", {}},
  };
  for (const Case& c : cases) {
    soil::test::ClearRunLog();
    SetCodes(c.plt, c.irr, c.fer, c.res, c.til, c.har);
    MgtEventList list;
    BuildEventList(list, RotationRs, *mdb, ExpRs, 0);
    EXPECT_EQ(EventCount(list), 0);
    EXPECT_EQ(Warnings(), c.lines);
  }
}

// The experiment import warns of the harvest codes no run takes by the same
// list the event list goes by: the run stops on exactly those.
TEST_F(MgtEvents, RunStopsOnExactlyTheHarvestCodesNoRunTakes) {
  for (char upper = 'A'; upper <= 'Z'; ++upper) {
    for (const char letter : {upper, static_cast<char>(upper - 'A' + 'a')}) {
      const std::string code(1, letter);
      SCOPED_TRACE(code);
      soil::test::ClearRunLog();
      SetCodes("N", "N", "N", "N", "N", code.c_str());
      MgtEventList list;
      BuildEventList(list, RotationRs, *mdb, ExpRs, 0);
      bool stopped = false;
      for (const std::string& line : Warnings())
        stopped = stopped || line.find("Harvest code not identified") != std::string::npos;
      EXPECT_EQ(stopped, !RunTakesHarvestCode(code));
    }
  }
}

TEST_F(MgtEvents, IdenticalRowsGiveOneEntryAndPlantingRowsDoNotInherit) {
  SetCodes("R", "R", "N", "N", "N", "G");
  Xdb("INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY]) VALUES"
      " (?1, ?2, 2000, 150), (?1, ?2, 2000, 150)",
      {kExpID, kRcID});
  // The second planting row lacks its year: it recurs every year instead of
  // taking the first row's year.
  Xdb("INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [Year], [DOY]) VALUES"
      " (?1, ?2, 2000, 120), (?1, ?2, NULL, 130)",
      {kExpID, kRcID});
  MgtEventList list;
  BuildEventList(list, RotationRs, *mdb, ExpRs, 0);
  ASSERT_EQ(EventCount(list), 3);
  EXPECT_EQ(list[1], Ev(2000, 120, 0, 'P', true));
  EXPECT_EQ(list[2], Ev(0, 130, 0, 'P', true));
  EXPECT_EQ(list[3], Ev(2000, 150, -99, 'I', true));
  EXPECT_TRUE(HasLine(Warnings(),
                      "No year for planting date of rotation component 'Maize'; the crop is "
                      "planted on day 130 of every year."));
}

TEST_F(MgtEvents, EnvironmentRowsWithoutDateAreTimedByDaysAfterPlanting) {
  Xdb("INSERT INTO [Mgt_EnvMod_App] ([ExpID], [RcID], [Year], [DOY], [DAP]) VALUES"
      " (?1, ?2, NULL, NULL, 10), (?1, ?2, NULL, 5, NULL)",
      {kExpID, kRcID});
  MgtEventList list;
  BuildEventList(list, RotationRs, *mdb, ExpRs, -10);
  ASSERT_EQ(EventCount(list), 2);
  EXPECT_EQ(list[1], Ev(-99, -99, 10, 'E', false));
  EXPECT_EQ(list[2], Ev(-99, 5, -99, 'E', false));
  EXPECT_EQ(Warnings(), std::vector<std::string>{
                            "Environment modification row 2: No date information given for "
                            "Environmental modification (DAP), row not applied [BuildEventList]"});
}

// Rows the run can never apply are named, each with its kind, its row
// number among the component's rows of its table, its own date and what is
// wrong (a planting row with its component too); a dated row whose day lies
// outside its year (the year the component's shift moves it to; day 366
// only in a leap year) gives no entry, the others keep theirs. A day 366
// that this season's shift moves into a common year is no warning here: the
// ledger keeps it for the run's end (another season may move it into a leap
// year). Valid rows are listed as before.
TEST_F(MgtEvents, RowsTheRunCannotApplyAreNamed) {
  struct Case {
    const char* codes;  // planting, irrigation, fertilizer, residue, tillage, harvest
    const char* sql;
    std::vector<MgtEvent> entries;
    std::vector<std::string> warnings;
  };
  // The shift is -10: 1995 is 2005 in the run, 1990 is 2000.
  const std::string on = " [BuildEventList]";
  const Case cases[] = {
      {"NRNNNG",
       "INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY]) VALUES"
       " (?1, ?2, 1995, 150), (?1, ?2, 1995, 0), (?1, ?2, 1995, 366), (?1, ?2, 1996, 366),"
       " (?1, ?2, 1995, -5), (?1, ?2, 1990, 366)",
       {Ev(2005, 150, -99, 'I', true), Ev(2000, 366, -99, 'I', true)},
       {"Irrigation row 2: day 0 of 1995, in 2005 by the component's year shift, outside that "
        "year (DOY), row not applied" + on,
        "Irrigation row 5: day -5 of 1995, in 2005 by the component's year shift, outside that "
        "year (DOY), row not applied" + on}},
      {"RNNNNG",
       "INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [Year], [DOY]) VALUES (?1, ?2, 1995, 367)",
       {},
       {"Planting row 1 of rotation component 'Maize': day 367 of 1995, in 2005 by the "
        "component's year shift, outside that year (DOY), row not applied" + on}},
      // A yearly planting on day 366 goes by no year, whatever the shift:
      // no year the shift gives it can leave it out.
      {"YNNNNG",
       "INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [Year], [DOY]) VALUES (?1, ?2, 1995, 366)",
       {Ev(0, 366, 0, 'P', true)},
       {}},
      {"NNYNNG",
       "INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [DOY]) VALUES (?1, ?2, 367),"
       " (?1, ?2, 366)",
       {Ev(-99, 366, -99, 'F', true)},
       {"Fertilizer row 1: day 367 outside the year (DOY), row not applied" + on}},
      {"NNNRNG",
       "INSERT INTO [Mgt_Residue_App] ([ExpID], [RcID], [Year], [DOY]) VALUES (?1, ?2, 1995, NULL)",
       {Ev(2005, -99, -99, 'R', true)},
       {"Residue row 1: day of year missing (DOY), row not applied" + on}},
      {"NNNNDD",
       "INSERT INTO [Mgt_Tillage_App] ([ExpID], [RcID], [DAP]) VALUES (?1, ?2, NULL), (?1, ?2, -5),"
       " (?1, ?2, 0)",
       // (the sort reverses three equal keys)
       {Ev(-99, -99, 0, 'T', false), Ev(-99, -99, -5, 'T', false),
        Ev(-99, -99, -99, 'T', false)},
       {"Tillage row 1: days after planting missing (DAP), row not applied" + on,
        "Tillage row 2: days after planting -5 below 0 (DAP), row not applied" + on}},
      {"NNNNNR",
       "INSERT INTO [Mgt_Harvest_App] ([ExpID], [RcID], [Year], [DOY]) VALUES (?1, ?2, 1995, 400),"
       " (?1, ?2, NULL, 300)",
       {Ev(-99, 300, -99, 'H', true)},
       {"Harvest row 1: day 400 of 1995, in 2005 by the component's year shift, outside that year "
        "(DOY), row not applied" + on}},
      {"NNNNNG",
       "INSERT INTO [Mgt_EnvMod_App] ([ExpID], [RcID], [Year], [DOY], [DAP]) VALUES"
       " (?1, ?2, 1995, 0, NULL), (?1, ?2, NULL, NULL, -3)",
       {Ev(-99, -99, -3, 'E', false)},
       {"Environment modification row 1: day 0 of 1995 outside its year (DOY), row not applied" +
            on,
        "Environment modification row 2: days after planting -3 below 0 (DAP), row not applied" +
            on}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    soil::test::ClearRunLog();
    for (const char* t : {"Mgt_Planting", "Mgt_Irrigation_App", "Mgt_Fertilizer_App",
                          "Mgt_Residue_App", "Mgt_Tillage_App", "Mgt_Harvest_App",
                          "Mgt_EnvMod_App"})
      Xdb(std::string("DELETE FROM [") + t + "]");
    const std::string k = c.codes;
    SetCodes(k.substr(0, 1), k.substr(1, 1), k.substr(2, 1), k.substr(3, 1), k.substr(4, 1),
             k.substr(5, 1));
    Xdb(c.sql, {kExpID, kRcID});
    MgtEventList list;
    BuildEventList(list, RotationRs, *mdb, ExpRs, -10);
    MgtEventList expected(1);
    expected.insert(expected.end(), c.entries.begin(), c.entries.end());
    EXPECT_EQ(list, expected);
    EXPECT_EQ(Warnings(), c.warnings);
  }
}

// A planting row whose day lies outside its year dates nothing: the first
// irrigation dates the component.
TEST_F(MgtEvents, YearShiftPassesOverADayOutsideItsYear) {
  SetCodes("R", "R", "N", "N", "N", "G");
  Xdb("INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [Year], [DOY]) VALUES (?, ?, 1990, 367)",
      {kExpID, kRcID});
  Xdb("INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY]) VALUES (?, ?, 1998, 10)",
      {kExpID, kRcID});
  Today(2000, 20);
  int shift = 99;
  ComputeYearShift(*mdb, ExpRs, RotationRs, shift);
  EXPECT_EQ(shift, -3);
  EXPECT_TRUE(Warnings().empty());
}

struct SortCase {
  const char* name;
  std::vector<std::pair<int, char>> input;  // (DOY, Kind) of entries 1..n
  const char* expectedKinds;                // kinds of entries 1..n after the sort
};

TEST(SortEvents, SameDayEntriesTakeThePartitionOrder) {
  const SortCase cases[] = {
      {"empty", {}, ""},
      {"one", {{5, 'a'}}, "a"},
      {"three equal keys reverse", {{5, 'a'}, {5, 'b'}, {5, 'c'}}, "cba"},
      {"pivot 2.5 rounds to 2", {{3, 'a'}, {1, 'b'}, {3, 'c'}, {1, 'd'}}, "dbac"},
      {"equal keys after a larger one", {{10, 'x'}, {5, 'a'}, {5, 'b'}}, "bax"},
      {"already sorted", {{1, 'a'}, {2, 'b'}, {3, 'c'}, {4, 'd'}, {5, 'e'}}, "abcde"},
      {"days after planting first", {{200, 'p'}, {-99, 'f'}, {150, 'i'}, {-99, 'h'}}, "hfip"},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.name);
    MgtEventList list(1);
    for (auto [doy, kind] : c.input) list.push_back(Ev(0, doy, 0, kind, true));
    SortEvents(1, EventCount(list), list);
    std::string kinds;
    for (int i = 1; i <= EventCount(list); ++i) kinds += list[static_cast<std::size_t>(i)].Kind;
    EXPECT_EQ(kinds, c.expectedKinds);
    EXPECT_EQ(EventCount(list), static_cast<int>(c.input.size()));
  }
}

TEST(EventIsDue, DatedEntriesByDayAndYearOthersByDaysAfterPlanting) {
  SetDateFromYearDoy(2000, 126, CurrentDate);
  struct Case {
    MgtEvent e;
    int DAP;
    bool due;
  };
  const Case cases[] = {
      {Ev(2000, 126, -99, 'F', true), -1, true},  {Ev(2001, 126, -99, 'F', true), -1, false},
      {Ev(0, 126, -99, 'P', true), -1, true},     {Ev(-89, 126, -99, 'F', true), -1, true},
      {Ev(2000, 125, -99, 'F', true), -1, false}, {Ev(-99, -99, 5, 'I', false), 5, true},
      {Ev(-99, -99, 5, 'I', false), 4, false},    {Ev(-99, -99, -99, 'I', false), -99, false},
      {Ev(-99, -99, 0, 'E', false), 0, true},
  };
  for (const Case& c : cases) EXPECT_EQ(EventIsDue(c.e, c.DAP), c.due);
}

// The entries of a day come in list order, each tested as it is reached (a
// planting makes DAP 0 for the entries after it), then the rows at 0 days
// after planting listed before the planting; the entries of other days, of
// another year and not yet due are not applied. The entries are found by
// their day (DueEntries): an undated entry holding a day of year (an
// environment modification by days after planting) is still tested every day.
TEST(ApplyDueEvents, TheDaysEntriesInListOrderThenTheRowsAtPlanting) {
  MgtEventList list(1);
  for (const MgtEvent& e :
       {Ev(-99, -99, 0, 'I', false), Ev(-99, -99, 3, 'F', false), Ev(2000, 126, -99, 'R', true),
        Ev(-99, 126, 2, 'E', false), Ev(0, 126, 0, 'P', true), Ev(-99, -99, 0, 'T', false),
        Ev(2000, 127, -99, 'F', true), Ev(2001, 126, -99, 'F', true), Ev(-99, 200, 0, 'E', false)})
    list.push_back(e);
  const DueEntries due(list);
  struct Case {
    int year, doy, DAP;
    std::string applied;  // kind and position, in the order applied
  };
  const Case cases[] = {
      {2000, 126, -1, "R3 P5 T6 E9 I1"},
      {2000, 127, 1, "F7"},
      {2000, 129, 3, "F2"},
      {2001, 126, 4, "P5 F8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doy);
    DateRec day;
    SetDateFromYearDoy(c.year, c.doy, day);
    int DAP = c.DAP;
    std::string applied;
    ApplyDueEvents(list, due, DAP, day, [&](const MgtEvent& e) {
      const auto at = std::find(list.begin() + 1, list.end(), e) - list.begin();
      applied += (applied.empty() ? "" : " ") + std::string(1, e.Kind) + std::to_string(at);
      if (e.Kind == 'P' && DAP < 0) DAP = 0;
    });
    EXPECT_EQ(applied, c.applied);
  }
}

}  // namespace
}  // namespace kelvo::data::test
