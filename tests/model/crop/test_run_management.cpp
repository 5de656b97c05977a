// Scheduled management through whole runs: rows at 0 days after planting
// applied on the planting day, whatever planted the crop; a row's warning
// told once in a run, with the row's own date; amounts above the data
// dictionary's maximum applied and told; rows no season reached told once
// at the end of the run, naming the seasons that missed them, and never a
// row some component or pass applied; a fallow's empty planting row told of
// nowhere; the day a component starts. On the fixture's files and on public
// DSSAT trials; the seasons the experiment validation works out before the
// run (data::RotationPlan) name the same rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/RunLog.h"
#include "harness/crop/RunFixture.h"
#include "import/sol/ImportSoil.h"
#include "import/wth/ImportWeather.h"
#include "import/xfile/ImportXFile.h"
#include "model/crop/RunExperiment.h"
#include "model/data/MgtPlan.h"
#include "model/data/MgtSeasons.h"

namespace kelvo::crop::test {
namespace {

constexpr double kRc = 20260101120001.0;

std::vector<std::string> EventLines() { return StatusWindow().ListEvents(); }

// The event lines of a day ("22-JUL-1997"), in their order, without the date.
std::vector<std::string> LinesOn(const std::string& date) {
  std::vector<std::string> lines;
  for (const std::string& l : EventLines())
    if (l.rfind(date + ":   ", 0) == 0) lines.push_back(l.substr(date.size() + 4));
  return lines;
}

// Whether a line of the list begins with each text, in the given order.
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& starts) {
  auto at = lines.begin();
  for (const std::string& s : starts) {
    at = std::find_if(at, lines.end(), [&](const std::string& l) { return l.rfind(s, 0) == 0; });
    if (at == lines.end()) return false;
    ++at;
  }
  return true;
}

long Count(const std::vector<std::string>& lines, const std::string& part) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

void ExpectNoBalanceWarning() {
  for (const std::string& line : ErrorLines()) {
    EXPECT_EQ(line.find("alance"), std::string::npos) << line;
    EXPECT_EQ(line.find("FATAL"), std::string::npos) << line;
  }
}

// A maize component planted on a date (day 120 of 2001) or by the automatic
// planting (a window from day 100 whose soil tests always pass: planted on
// day 101), with 60 kg N/ha of fertilizer and 15 mm of irrigation at 0 days
// after planting, 5 mm more at 10 days, harvested on day 290.
void AddMaizeWithRowsAtPlanting(RunFiles& f, bool automatic) {
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  f.AddInitialNitrogen();
  const db::Value id(f.ExpID), rc(kRc);
  f.Exec(f.Xdb,
         "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
         " [IIrrI], [IFerI], [IResI], [ITilI], [IHarI]) VALUES (?, ?, 1, 'Maize', ?, 'D', 'D',"
         " 'N', 'N', 'R')",
         {id, rc, db::Value(automatic ? "A" : "R")});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [CropMod], [SpeciesID], [Year], [DOY],"
         " [PPop], [RowSpc], [SDepth]) VALUES (?, ?, 'S', 'MZ', 2001, 120, 8, 75, 5)",
         {id, rc});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Planting_Auto] ([ExpID], [RcID], [FYear], [FDOY], [LYear], [LDOY],"
         " [SwPltL], [SwPltH], [SwPltD], [PTx], [PTTn]) VALUES (?, ?, 2001, 100, 2001, 160, -1,"
         " 1000, 10, 60, -60)",
         {id, rc});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [DAP], [IFType], [DFert], [ANFer],"
         " [FInP]) VALUES (?, ?, 0, 'FE001', 5, 60, 100)",
         {id, rc});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [DAP], [IrrCod], [Amt]) VALUES"
         " (?1, ?2, 0, 'IR001', 15), (?1, ?2, 10, 'IR001', 5)",
         {id, rc});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Harvest_App] ([ExpID], [RcID], [Year], [DOY], [HBPc], [HKnDnPc])"
         " VALUES (?, ?, 2001, 290, 50, 50)",
         {id, rc});
}

// The fertilizer and the first irrigation at 0 days after planting come on
// the planting day, after the planting, whether the planting was dated or
// automatic: the day's N input grows by the row's 60 kg, the season's
// irrigation is 15 + 5 mm. (A dated planting's entry came after them in
// the list, while DAP was still -1: neither was ever applied.)
TEST(RunManagement, RowsAtPlantingAreAppliedOnThePlantingDayAfterThePlanting) {
  struct Case {
    const char* name;
    bool automatic;
    int plantingDoy;
    const char* date;
  };
  const Case cases[] = {{"dated", false, 120, "30-APR-2001"},
                        {"automatic", true, 101, "11-APR-2001"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFiles f(std::string("rows_at_planting_") + c.name);
    AddMaizeWithRowsAtPlanting(f, c.automatic);
    f.Run();
    EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
    ExpectNoBalanceWarning();
    const std::vector<std::string> day = LinesOn(c.date);
    EXPECT_TRUE(InOrder(day, {"Planted "}));
    EXPECT_TRUE(InOrder(day, {"Planted ", "Irrigated using Furrow, mm with  15 mm"}));
    EXPECT_TRUE(InOrder(day, {"Planted ", "Added 60 kg N/ha "}));
    EXPECT_EQ(Count(EventLines(), "Added 60 kg N/ha"), 1);
    const std::string on = " WHERE [Year] = 2001 AND [DOY] = ";
    const double nIn =
        f.Number("SELECT [N_In] FROM [Results]" + on + std::to_string(c.plantingDoy));
    const double nInBefore =
        f.Number("SELECT [N_In] FROM [Results]" + on + std::to_string(c.plantingDoy - 1));
    EXPECT_NEAR(nIn - nInBefore, 60, 1e-3);
    EXPECT_NEAR(f.Number("SELECT [IRRC] FROM [Results_Seasonal]"), 20, 1e-4);
  }
}

// The files of a public DSSAT trial: its soil file, its weather file and the
// station id that file stands for, its experiment file, and the station's
// weather files of later years.
struct PublicTrial {
  std::string soil, weather, station, experiment;
  std::vector<std::string> laterWeather = {};
};

// Imports a public trial into the fixture's files and makes treatment `trt`
// the experiment RunFiles::Run runs, with its model switches. False when the
// shared data are not there.
bool ImportPublicTrial(RunFiles& f, const PublicTrial& t, int trt) {
  if (!std::filesystem::exists(t.experiment)) return false;
  {
    db::Connection sdb(f.Sdb);
    EXPECT_GT(sol::ImportSol(sdb, t.soil).soilsImported, 0);
    db::Connection wdb(f.Wdb);
    EXPECT_TRUE(wth::ImportWth(wdb, t.weather, t.station).committed);
    for (const std::string& later : t.laterWeather)
      EXPECT_TRUE(wth::ImportWth(wdb, later, t.station).committed);
    db::Connection xdb(f.Xdb);
    EXPECT_TRUE(xfile::ImportXFile(xdb, t.experiment).committed);
  }
  db::Connection xdb(f.Xdb);
  db::Recordset exp(xdb, "SELECT * FROM [Experiments] WHERE [Title] LIKE ?",
                    {db::Value("% - " + std::to_string(trt))});
  EXPECT_FALSE(exp.Eof());
  if (exp.Eof()) return false;
  f.ExpID = exp.GetValue("ExpID").ToNumber().value_or(0);
  auto on = [&](const char* field) {
    const std::string v = exp.GetValue(field).ToText();
    return !v.empty() && (v[0] == 'Y' || v[0] == 'y');
  };
  PhosphorusOn = on("ISwPho");
  NitrogenOn = PhosphorusOn || on("ISwNit");
  WaterBalanceOn = NitrogenOn || on("ISwWat");
  return true;
}

const std::string kCoverage = KELVO_SHARED_DATA_DIR "/dssat-coverage/";

// Teff planted on 22 July 1997 gets its 64 kg N/ha of the planting day
// (ETUD9701.TFX, treatment 1): the fertilizer pool and the N input grow by
// it that day. Bambara groundnut (UNSB0301.BGX, treatment 1) gets the 15 mm
// of its planting day: 361.3 mm in the season, not 346.3.
TEST(RunManagement, PublicTrialsGetTheirRowsOfThePlantingDay) {
  {
    RunFiles f("teff_fertilizer");
    const PublicTrial teff{kCoverage + "soil/ET.SOL", kCoverage + "weather/EADA9701.WTH", "EADA",
                           kCoverage + "experiments/ETUD9701.TFX"};
    if (!ImportPublicTrial(f, teff, 1)) GTEST_SKIP() << "no shared DSSAT data";
    f.Run();
    ExpectNoBalanceWarning();
    EXPECT_TRUE(InOrder(LinesOn("22-JUL-1997"), {"Planted ", "Added 64 kg N/ha "}));
    const std::string on = " FROM [Results] WHERE [Year] = 1997 AND [DOY] = ";
    EXPECT_NEAR(f.Number("SELECT [N_In]" + on + "203") - f.Number("SELECT [N_In]" + on + "202"),
                64, 1e-3);
    EXPECT_GT(f.Number("SELECT [N_FertBl]" + on + "203"), 0);
  }
  {
    const std::string dssat = KELVO_SHARED_DATA_DIR "/dssat/";
    RunFiles f("bambara_irrigation");
    const PublicTrial bambara{dssat + "soil/SOIL.SOL", kCoverage + "weather/SBIR0301.WTH",
                              "SBIR", kCoverage + "experiments/UNSB0301.BGX"};
    ASSERT_TRUE(ImportPublicTrial(f, bambara, 1));
    f.Run();
    ExpectNoBalanceWarning();
    EXPECT_TRUE(InOrder(LinesOn("28-APR-2003"), {"Planted ", "Irrigated using "}));
    EXPECT_NEAR(f.Number("SELECT [IRRC] FROM [Results_Seasonal]"), 361.3, 1e-3);
  }
}

// A maize component planted on day 120 of 2001 and harvested on day 290,
// run for `years` years: the rotation starts it again each year, its
// stored dates moved on by a year each time.
void AddYearlyMaize(RunFiles& f, int years) {
  f.AddWeather(2001, 2000 + years);
  f.AddExperiment(2001, 1, years, 1);
  f.AddInitialNitrogen();
  const db::Value id(f.ExpID), rc(kRc);
  f.Exec(f.Xdb,
         "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
         " [IIrrI], [IFerI], [IResI], [ITilI], [IHarI]) VALUES (?, ?, 1, 'Maize', 'R', 'R', 'R',"
         " 'N', 'N', 'R')",
         {id, rc});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [CropMod], [SpeciesID], [Year], [DOY],"
         " [PPop], [RowSpc], [SDepth]) VALUES (?, ?, 'S', 'MZ', 2001, 120, 8, 75, 5)",
         {id, rc});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Harvest_App] ([ExpID], [RcID], [Year], [DOY], [HBPc], [HKnDnPc])"
         " VALUES (?, ?, 2001, 290, 50, 50)",
         {id, rc});
}

// Each row the run cannot apply is told once in a run of four seasons,
// with its own date, not once a season with the day its component
// started: a day outside its year, an amount below 0 (told on the day it
// is first due), a dated row without a year. A day 366 is told at the end of
// the run, with every season that missed it: the year shift moves it into
// 2004, a leap year, in the fourth season, which ends before 31 December.
// The valid rows are applied every season.
TEST(RunManagement, ARowsWarningIsToldOnceARunWithItsOwnDate) {
  RunFiles f("warned_once");
  AddYearlyMaize(f, 4);
  const db::Value id(f.ExpID), rc(kRc);
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [Year], [DOY], [IFType], [DFert],"
         " [ANFer], [FInP]) VALUES (?1, ?2, 2001, 366, 'FE001', 5, 50, 100), (?1, ?2, 2001, 130,"
         " 'FE001', 5, -60, 100), (?1, ?2, 2001, 140, 'FE001', 5, 40, 100)",
         {id, rc});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt])"
         " VALUES (?1, ?2, NULL, 150, 'IR001', 20), (?1, ?2, 2001, 160, 'IR001', 25)",
         {id, rc});
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  const std::string without = ", a year without that day)";
  const std::vector<std::string> told = {
      "Irrigation row 1: day 150 without a year (Year), row not applied [BuildEventList]",
      "Fertilizer row 2: nitrogen amount negative (ANFer -60), row not applied on 10-MAY-2001 "
      "[ApplyManagementEvent]",
      "Fertilizer row 1 of rotation component 'Maize': day 366 of 2001 not reached in its "
      "seasons from 01-JAN-2001 to 17-OCT-2001 (2001 has no such day), from 17-OCT-2001 to "
      "17-OCT-2002 (whose year shift moved the date to 2002" + without + ", from 17-OCT-2002 to "
      "17-OCT-2003 (whose year shift moved the date to 2003" + without + ", from 17-OCT-2003 to "
      "16-OCT-2004 (whose year shift moved the date to 2004) and from 16-OCT-2004 to "
      "31-DEC-2004 (whose year shift moved the date to 2005" + without + ", row not applied "
      "[ReportRowsNotApplied]"};
  EXPECT_EQ(ErrorLines(), told);
  // Four seasons of the rows that apply.
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Seasonal]"), 4);
  EXPECT_EQ(Count(EventLines(), "Added 40 kg N/ha"), 4);
  EXPECT_EQ(Count(EventLines(), "Added 50 kg N/ha"), 0);
  EXPECT_EQ(Count(EventLines(), "Added -60 kg N/ha"), 0);
  EXPECT_NEAR(f.Number("SELECT MAX([IRRC]) FROM [Results_Seasonal]"), 4 * 25, 1e-4);
}

// An amount above the data dictionary's maximum (1000 mm of irrigation) is
// applied as stored and told once in the run, on the day it is first
// applied, whoever runs the experiment (the editor, the experiment list, a
// batch, kelvo-bench: all through this run).
TEST(RunManagement, AnAmountAboveTheDictionarysMaximumIsAppliedAndToldOnce) {
  RunFiles f("above_maximum");
  AddYearlyMaize(f, 2);
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt])"
         " VALUES (?1, ?2, 2001, 160, 'IR001', 1200), (?1, ?2, 2001, 170, 'IR001', 1000)",
         {db::Value(f.ExpID), db::Value(kRc)});
  f.Run();
  EXPECT_EQ(ErrorLines(),
            std::vector<std::string>{
                "Irrigation row 1: amount above the data dictionary's maximum (Amt 1200, maximum "
                "1000), applied as stored on 09-JUN-2001 [ApplyManagementEvent]"});
  EXPECT_EQ(Count(EventLines(), "with  1200 mm"), 2);
  EXPECT_NEAR(f.Number("SELECT [IRRC] FROM [Results_Seasonal] ORDER BY [cDay] LIMIT 1"), 2200,
              1e-3);
}

// A dated row past its component's season (a one-season component of 2001,
// a fertilizer row of 2003) is named at the end of the run, once, with each
// season that missed it (the year shift moves it on a year each season);
// so is a row timed after the harvest by days after planting. The last
// season, which the end of the run cuts, misses neither. Rows of the season
// are not named.
TEST(RunManagement, RowsNoSeasonReachedAreNamedOnceWithTheSeasonsThatMissedThem) {
  RunFiles f("past_season");
  AddYearlyMaize(f, 3);
  const db::Value id(f.ExpID), rc(kRc);
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [Year], [DOY], [IFType], [DFert],"
         " [ANFer], [FInP]) VALUES (?1, ?2, 2001, 140, 'FE001', 5, 40, 100), (?1, ?2, 2003, 100,"
         " 'FE001', 5, 50, 100)",
         {id, rc});
  f.Exec(f.Xdb, "UPDATE [Rotation_Components] SET [IIrrI] = 'D'");
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [DAP], [IrrCod], [Amt])"
         " VALUES (?1, ?2, 30, 'IR001', 20), (?1, ?2, 200, 'IR001', 25)",
         {id, rc});
  f.Run();
  const std::string seasons =
      "seasons from 01-JAN-2001 to 17-OCT-2001, from 17-OCT-2001 to 17-OCT-2002";
  EXPECT_EQ(ErrorLines(),
            (std::vector<std::string>{
                "Irrigation row 2 of rotation component 'Maize': 200 days after planting not "
                "reached in its " + seasons + " and from 17-OCT-2002 to 17-OCT-2003, row not "
                "applied [ReportRowsNotApplied]",
                "Fertilizer row 2 of rotation component 'Maize': day 100 of 2003 not reached in "
                "its " + seasons + " (whose year shift moved the date to 2004) and from "
                "17-OCT-2002 to 17-OCT-2003 (whose year shift moved the date to 2005), row not "
                "applied [ReportRowsNotApplied]"}));
  EXPECT_EQ(Count(EventLines(), "Added 40 kg N/ha"), 3);
  EXPECT_EQ(Count(EventLines(), "Added 50 kg N/ha"), 0);
}

// A rotation component of simple maize planted and harvested on dated rows
// (a fallow when plantDoy is 0: its planting row empty, as the DSSAT import
// leaves a fallow's); irrigation and fertilizer on dated rows.
void AddComponent(RunFiles& f, double rc, int order, const std::string& title, int plantYear,
                  int plantDoy, int harvestYear, int harvestDoy) {
  const db::Value id(f.ExpID), rcId(rc);
  f.Exec(f.Xdb,
         "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
         " [IIrrI], [IFerI], [IResI], [ITilI], [IHarI]) VALUES (?, ?, ?, ?, 'R', 'R', 'R', 'N',"
         " 'N', 'R')",
         {id, rcId, db::Value(order), db::Value(title)});
  if (plantDoy > 0)
    f.Exec(f.Xdb,
           "INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [CropMod], [SpeciesID], [Year], [DOY],"
           " [PPop], [RowSpc], [SDepth]) VALUES (?, ?, 'S', 'MZ', ?, ?, 8, 75, 5)",
           {id, rcId, db::Value(plantYear), db::Value(plantDoy)});
  else
    f.Exec(f.Xdb,
           "INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [CropMod], [SpeciesID], [CultivarID])"
           " VALUES (?, ?, 'S', 'FA', 'IB0001')",
           {id, rcId});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Harvest_App] ([ExpID], [RcID], [Year], [DOY], [HBPc], [HKnDnPc])"
         " VALUES (?, ?, ?, ?, 50, 50)",
         {id, rcId, db::Value(harvestYear), db::Value(harvestDoy)});
}

// Irrigation rows of a component on dated days (year, day of year, mm).
void AddIrrigation(RunFiles& f, double rc, const std::vector<std::array<int, 3>>& rows) {
  for (const auto& [year, doy, mm] : rows)
    f.Exec(f.Xdb,
           "INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [Year], [DOY], [IrrCod], [Amt])"
           " VALUES (?, ?, ?, ?, 'IR001', ?)",
           {db::Value(f.ExpID), db::Value(rc), db::Value(year), db::Value(doy), db::Value(mm)});
}

using RowKey = std::pair<std::string, std::int64_t>;  // table, dbnum

// The rows the run told it did not apply (with their copies), and those it
// applied, heard while it ran.
struct RunHearing {
  std::set<RowKey> notApplied, applied;
  std::set<RowKey> notInSeason;  // not applied in a season, applied in another
  std::set<RowKey> ofStop;  // told of a stop no validation foresees
  int toldNotApplied = 0;  // tellings, one per row and copies
};
RunHearing RunAndHear(RunFiles& f) {
  RunHearing h;
  data::SetRowToldListener([&](const data::RowTold& told) {
    for (std::int64_t dbnum : told.Rows) {
      if (told.Fate == data::RowFate::Applied) h.applied.insert({told.Table, dbnum});
      if (told.Fate == data::RowFate::NotApplied) h.notApplied.insert({told.Table, dbnum});
      if (told.Fate == data::RowFate::NotInSeason) h.notInSeason.insert({told.Table, dbnum});
      if (told.OfStop) h.ofStop.insert({told.Table, dbnum});
    }
    if (told.Fate == data::RowFate::NotApplied) ++h.toldNotApplied;
  });
  f.Run();
  data::SetRowToldListener(nullptr);
  return h;
}

// The seasons of the experiment worked out before the run, as the
// experiment validation works them out.
data::RotationPlan PlanOf(db::Connection& conn, const RunFiles& f) {
  db::Recordset exp(conn, "SELECT * FROM [Experiments] WHERE [ExpID] = ?", {db::Value(f.ExpID)});
  int year = static_cast<int>(exp.GetValue("SYear").AsReal());
  int doy = static_cast<int>(exp.GetValue("SDOY").AsReal());
  int endYear = 0, endDoy = 0;
  RunStartDay(year, doy);
  RunEndDate(year, doy, static_cast<int>(exp.GetValue("NYrs").AsReal()), endYear, endDoy);
  DateRec start, end;
  SetDateFromYearDoy(year, doy, start);
  SetDateFromYearDoy(endYear, endDoy, end);
  return data::RotationPlan(conn, f.ExpID, start, end);
}

// The rows the seasons worked out before the run (as the experiment
// validation works them out) say no season applies.
std::set<RowKey> PlannedNotApplied(RunFiles& f) {
  db::Connection conn(f.Xdb, db::Connection::Mode::ReadOnly);
  const data::RotationPlan plan = PlanOf(conn, f);
  EXPECT_TRUE(plan.Complete());
  std::set<RowKey> rows;
  for (const char* table :
       {"Mgt_Planting", "Mgt_Irrigation_App", "Mgt_Fertilizer_App", "Mgt_Harvest_App"}) {
    db::Recordset rs(conn, std::string("SELECT [dbnum] FROM [") + table + "]");
    for (; !rs.Eof(); rs.MoveNext()) {
      const auto dbnum = static_cast<std::int64_t>(rs.GetValue(0).AsReal());
      if (plan.Of(table, dbnum).verdict == data::RotationPlan::Verdict::NotApplied)
        rows.insert({table, dbnum});
    }
  }
  return rows;
}

// The warnings about management rows (a crop stopped by frost is no concern here).
std::vector<std::string> RowWarnings() {
  std::vector<std::string> rows;
  for (const std::string& line : ErrorLines())
    if (line.find(" row") != std::string::npos) rows.push_back(line);
  return rows;
}

// Environment modifications of the component, one a day from day 1 of
// `fromYear`: dated, kept in its event list in every season, and due on no
// day of a run that starts after them.
void AddDailyEnvMods(RunFiles& f, int count, int fromYear) {
  f.Exec(f.Xdb,
         "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1)"
         " INSERT INTO [Mgt_EnvMod_App] ([ExpID], [RcID], [Year], [DOY], [PrcFac], [PrcAdj])"
         " SELECT ?2, ?3, ?4 + i / 365, 1 + i % 365, 'A', 0 FROM n",
         {db::Value(count), db::Value(f.ExpID), db::Value(kRc), db::Value(fromYear)});
}

// The rows the seasons worked out before the run (the experiment
// validation's) leave out of the component's event list.
std::set<RowKey> PlannedOverTheCap(RunFiles& f) {
  db::Connection conn(f.Xdb, db::Connection::Mode::ReadOnly);
  const data::RotationPlan plan = PlanOf(conn, f);
  std::set<RowKey> rows;
  for (const char* table : {"Mgt_Irrigation_App", "Mgt_Fertilizer_App", "Mgt_EnvMod_App"}) {
    db::Recordset rs(conn, std::string("SELECT [dbnum] FROM [") + table + "]");
    for (; !rs.Eof(); rs.MoveNext()) {
      const auto dbnum = static_cast<std::int64_t>(rs.GetValue(0).AsReal());
      if (plan.OverTheCap(table, dbnum)) rows.insert({table, dbnum});
    }
  }
  return rows;
}

// A component (its crop harvested at maturity, run for two years) with
// 32766 irrigation rows dated one a day from 2100, after the run's last day,
// before its rows of 2001: the rows the run never reaches take no place in
// its event list, which holds the season's own irrigation and fertilizer.
// Both seasons apply those; the rows after the last day are told once, in
// one line, as not reached in the run, and nothing is told as past the
// list's entries, by the run or by the seasons worked out before it.
TEST(RunManagement, RowsAfterTheRunsLastDayTakeNoPlaceInTheEventList) {
  RunFiles f("after_the_run");
  AddYearlyMaize(f, 2);
  f.Exec(f.Xdb, "UPDATE [Rotation_Components] SET [IHarI] = 'M'");
  const db::Value id(f.ExpID), rc(kRc);
  f.AddDailyIrrigation(kRc, 32766, 2100);
  AddIrrigation(f, kRc, {{2001, 150, 5}, {2001, 151, 5}});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [Year], [DOY], [IFType], [DFert],"
         " [ANFer], [FInP]) VALUES (?, ?, 2001, 140, 'FE001', 5, 40, 100)",
         {id, rc});
  const RunHearing heard = RunAndHear(f);
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  EXPECT_TRUE(InOrder(LinesOn("20-MAY-2001"), {"Added 40 kg N/ha"}));
  EXPECT_TRUE(InOrder(LinesOn("30-MAY-2001"), {"Irrigated using "}));
  EXPECT_TRUE(InOrder(LinesOn("31-MAY-2001"), {"Irrigated using "}));
  const std::vector<std::string> errors = ErrorLines();
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                          [](const std::string& line) {
                            return line.find(" management events ") != std::string::npos;
                          }),
            0);
  const std::string after =
      "Irrigation rows of rotation component 'Maize', 32766 from day 1 of 2100 (row 1) to day "
      "281 of 2189 (row 32766): not reached in the run, whose last day is 31-DEC-2002, rows not "
      "applied [ReportRowsNotApplied]";
  EXPECT_EQ(std::count(errors.begin(), errors.end(), after), 1);
  EXPECT_EQ(heard.notApplied.size(), 32766u);
  EXPECT_TRUE(PlannedOverTheCap(f).empty());
}

// A component whose rows need more entries than the 32767 its event list
// holds (its crop harvested at maturity): after its planting, 32766
// environment modifications dated before the run fill the list; its latest
// rows, the two irrigation rows and the fertilizer row of its season, due
// in each season, are left out, whatever kind the list lists first. The
// run tells those once, as left out by the list, applies none of them in
// either season (no irrigation, no fertilizer), and tells none of them as
// not reached in its seasons; the seasons worked out before the run (the
// experiment validation's) leave out the same rows.
TEST(RunManagement, RowsPastTheEventListsLastEntryAreTheLatestAndToldAsLeftOutByIt) {
  RunFiles f("over_the_cap");
  AddYearlyMaize(f, 2);
  f.Exec(f.Xdb, "UPDATE [Rotation_Components] SET [IHarI] = 'M'");
  const db::Value id(f.ExpID), rc(kRc);
  AddDailyEnvMods(f, 32766, 1900);
  AddIrrigation(f, kRc, {{2001, 150, 5}, {2001, 151, 5}});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [Year], [DOY], [IFType], [DFert],"
         " [ANFer], [FInP]) VALUES (?, ?, 2001, 140, 'FE001', 5, 40, 100)",
         {id, rc});
  const RunHearing heard = RunAndHear(f);
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  const std::string leftOut =
      "Rows of rotation component 'Maize' past the 32767 management events its event list "
      "holds, not applied: Irrigation rows, 2 from day 150 of 2001 (row 1) to day 151 of "
      "2001 (row 2); Fertilizer row 1: day 140 of 2001 [BuildEventList]";
  const std::vector<std::string> errors = ErrorLines();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), leftOut), 1);
  for (const std::string& line : errors) {
    if (line == leftOut) continue;
    for (const char* row : {"Irrigation row", "Fertilizer row", " management events "})
      EXPECT_EQ(line.find(row), std::string::npos) << line;
  }
  EXPECT_EQ(Count(EventLines(), "Irrigated using "), 0);
  EXPECT_EQ(Count(EventLines(), "Added 40 kg N/ha"), 0);
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Seasonal] WHERE [IRRC] = 0"), 2);

  const std::set<RowKey> leftOutRows = PlannedOverTheCap(f);
  EXPECT_EQ(leftOutRows.size(), 3u);
  for (const char* table : {"Mgt_Irrigation_App", "Mgt_Fertilizer_App"})
    EXPECT_EQ(std::count_if(leftOutRows.begin(), leftOutRows.end(),
                            [&](const RowKey& row) { return row.first == table; }),
              table == std::string("Mgt_Irrigation_App") ? 2 : 1)
        << table;
  for (const RowKey& row : leftOutRows) {
    EXPECT_EQ(heard.notApplied.count(row), 1u) << row.first << " " << row.second;
    EXPECT_EQ(heard.applied.count(row), 0u) << row.first << " " << row.second;
  }
}

// A taro-like crop of one season, planted on day 177 of 1992 and harvested
// on day 138 of 1993, run for a year: the rotation starts it again at the
// harvest, its dates moved a year on. Its rows of 31 December 1992 (day 366
// of a leap year) are applied in the first season; the second season, whose
// shift moves them into 1993 (a common year), does not tell them not
// applied. A row no season reaches (day 306 of 1993, after the run's last
// day) is told once.
TEST(RunManagement, ARowAppliedInTheFirstSeasonIsNotToldByTheRestartedComponent) {
  RunFiles f("restarted");
  f.AddWeather(1992, 1993);
  f.AddExperiment(1992, 167, 1, 1);
  f.AddInitialNitrogen();
  AddComponent(f, kRc, 1, "Taro", 1992, 177, 1993, 138);
  AddIrrigation(f, kRc, {{1992, 200, 10}, {1992, 366, 11}, {1993, 306, 12}});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [Year], [DOY], [IFType], [DFert],"
         " [ANFer], [FInP]) VALUES (?1, ?2, 1992, 366, 'FE001', 5, 2, 100),"
         " (?1, ?2, 1992, 366, 'FE005', 5, 3, 100)",
         {db::Value(f.ExpID), db::Value(kRc)});
  const RunHearing heard = RunAndHear(f);
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  EXPECT_TRUE(InOrder(LinesOn("31-DEC-1992"),
                      {"Irrigated using Furrow, mm with  11 mm", "Added 2 kg N/ha "}));
  EXPECT_TRUE(InOrder(LinesOn("31-DEC-1992"), {"Added 3 kg N/ha "}));
  EXPECT_TRUE(InOrder(EventLines(), {"18-MAY-1993: Started component Taro"}));
  EXPECT_EQ(RowWarnings(),
            std::vector<std::string>{
                "Irrigation row 3 of rotation component 'Taro': day 306 of 1993 not reached in "
                "the run, whose last day is 15-JUN-1993, row not applied "
                "[ReportRowsNotApplied]"});
  for (const RowKey& row : heard.notApplied) EXPECT_EQ(heard.applied.count(row), 0u) << row.first;
  EXPECT_EQ(PlannedNotApplied(f), heard.notApplied);
}

// A level the file gives to several components is one set of rows: the
// irrigation rows that bean, bean and soybean all carry are applied by the
// component whose season holds their day, and none of them tells them not
// applied. The row dated in the fallow between (none of the three applied
// it) is told once, naming the three and the seasons that missed it; its
// amount above the dictionary's maximum does not keep it from being told.
TEST(RunManagement, ARowSeveralComponentsCarryIsAppliedByTheOneWhoseSeasonHoldsIt) {
  RunFiles f("shared_level");
  f.AddWeather(2001, 2002);
  f.AddExperiment(2001, 1, 2, 1);
  f.AddInitialNitrogen();
  const double bean = 20260101120001, fallow = 20260101120002, bean2 = 20260101120003,
               soy = 20260101120004;
  AddComponent(f, bean, 1, "Bean", 2001, 100, 2001, 180);
  AddComponent(f, fallow, 2, "Fallow", 0, 0, 2001, 200);
  AddComponent(f, bean2, 3, "Bean 2", 2001, 210, 2001, 300);
  AddComponent(f, soy, 4, "Soybean", 2002, 120, 2002, 250);
  for (double rc : {bean, bean2, soy})
    AddIrrigation(f, rc, {{2001, 150, 15}, {2001, 190, 1200}, {2001, 250, 25}, {2002, 200, 20}});
  const RunHearing heard = RunAndHear(f);
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  const std::vector<std::string> events = EventLines();
  for (const char* day : {"30-MAY-2001:   Irrigated using Furrow, mm with  15 mm",
                          "07-SEP-2001:   Irrigated using Furrow, mm with  25 mm",
                          "19-JUL-2002:   Irrigated using Furrow, mm with  20 mm"})
    EXPECT_EQ(Count(events, day), 1) << day;
  EXPECT_EQ(Count(events, "1200 mm"), 0);
  EXPECT_EQ(RowWarnings(),
            std::vector<std::string>{
                "Irrigation row 2 of rotation component 'Bean' (also in 'Bean 2' and 'Soybean'): "
                "day 190 of 2001 not reached in the seasons of 'Bean' from 01-JAN-2001 to "
                "29-JUN-2001, 'Bean 2' from 19-JUL-2001 to 27-OCT-2001 and 'Soybean' from "
                "27-OCT-2001 to 07-SEP-2002, row not applied [ReportRowsNotApplied]"});
  EXPECT_EQ(heard.toldNotApplied, 1);
  EXPECT_EQ(heard.notApplied.size(), 3u);  // the row and its two copies
  for (const RowKey& row : heard.notApplied) EXPECT_EQ(heard.applied.count(row), 0u) << row.first;
  EXPECT_EQ(PlannedNotApplied(f), heard.notApplied);
}

// Rows a component's early end leaves (a crop harvested 30 days after its
// planting, its irrigation planned for months after) are told in one line
// for the component: how many, and the first and last date.
TEST(RunManagement, RowsAnEarlyHarvestLeavesAreToldInOneLine) {
  RunFiles f("early_end");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  f.AddInitialNitrogen();
  AddComponent(f, kRc, 1, "Pineapple", 2001, 120, 2001, 150);
  AddIrrigation(f, kRc, {{2001, 130, 10}, {2001, 160, 10}, {2001, 170, 10}, {2001, 200, 10},
                         {2001, 230, 10}, {2001, 260, 10}});
  f.Run();
  EXPECT_EQ(RowWarnings(),
            std::vector<std::string>{
                "Irrigation rows of rotation component 'Pineapple', 5 from day 160 of 2001 (row "
                "2) to day 260 of 2001 (row 6): not reached in its season from 01-JAN-2001 to "
                "30-MAY-2001, rows not applied [ReportRowsNotApplied]"});
}

// A two-year run of maize (planted on day 120 of 2001, harvested on day
// 200), bean (days 210 to 300) and a cover crop (day 310 to day 100 of
// 2002), with weather from 2001 to lastWeatherYear (without day weatherGap
// of 2001, when given): the maize irrigated on days 150 and 190 of 2001 and
// 150 of 2002, the bean on days 220 and 250, the cover crop fertilized on
// day 320.
constexpr double kMaize = 20260101120001, kBean = 20260101120002, kCover = 20260101120003;
void AddMaizeBeanCover(RunFiles& f, int lastWeatherYear, int weatherGap = -1) {
  f.AddWeather(2001, lastWeatherYear, weatherGap);
  f.AddExperiment(2001, 1, 2, 1);
  f.AddInitialNitrogen();
  AddComponent(f, kMaize, 1, "Maize", 2001, 120, 2001, 200);
  AddComponent(f, kBean, 2, "Bean", 2001, 210, 2001, 300);
  AddComponent(f, kCover, 3, "Cover", 2001, 310, 2002, 100);
  AddIrrigation(f, kMaize, {{2001, 150, 10}, {2001, 190, 11}, {2002, 150, 12}});
  AddIrrigation(f, kBean, {{2001, 220, 13}, {2001, 250, 14}});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [Year], [DOY], [IFType], [DFert],"
         " [ANFer], [FInP]) VALUES (?, ?, 2001, 320, 'FE001', 5, 30, 100)",
         {db::Value(f.ExpID), db::Value(kCover)});
}

// A run that ends with a fatal error (the bean's planting row lacks its
// population) tells the rows it never reached in one line, with the day it
// ended and, row by row, where that day lies for the row's season: the
// bean's rows after that day, its harvest row among them, lie in the season
// the end cut short; the maize's row of the next year (its season,
// harvested before, did not reach it either) and the rows of the cover
// crop, which never started, lie before their seasons. Validate's seasons
// name the same rows. The rows the run reached are applied and not told.
TEST(RunManagement, RowsAFatalEndLeavesAreToldInOneLine) {
  RunFiles f("fatal_end");
  AddMaizeBeanCover(f, 2002);
  f.Exec(f.Xdb, "UPDATE [Mgt_Planting] SET [PPop] = NULL WHERE [RcID] = ?", {db::Value(kBean)});
  const RunHearing heard = RunAndHear(f);
  EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
  EXPECT_EQ(RowWarnings(),
            std::vector<std::string>{
                "Rows the run never reached, as it ended with a fatal error on 29-JUL-2001, not "
                "applied: Irrigation row 3 of rotation component 'Maize': day 150 of 2002, "
                "before its season; Irrigation rows of rotation component 'Bean', 2 from day 220 "
                "of 2001 (row 1) to day 250 of 2001 (row 2), in their season from 19-JUL-2001; "
                "Harvest row 1 of rotation component 'Bean': day 300 of 2001, in its season from "
                "19-JUL-2001; Planting row 1 of rotation component 'Cover': day 310 of 2001, "
                "before its season; Fertilizer row 1 of rotation component 'Cover': day 320 of "
                "2001, before its season; Harvest row 1 of rotation component 'Cover': day 100 "
                "of 2002, before its season [ReportRowsNotApplied]"});
  EXPECT_EQ(Count(EventLines(), "Irrigated using "), 2);
  EXPECT_EQ(heard.toldNotApplied, 7);
  EXPECT_EQ(PlannedNotApplied(f), heard.notApplied);
}

// A harvest code the run does not take (W, X) ends the run as its first
// component starts, before it manages a day: the rows of that component's
// season, which began that day, are told as never reached, and Validate's
// seasons name the same rows.
TEST(RunManagement, RowsARunEndedOnItsFirstDayNeverReachedAreTold) {
  for (const char* code : {"W", "X"}) {
    SCOPED_TRACE(code);
    RunFiles f(std::string("first_day_") + code);
    f.AddWeather(2001, 2001);
    f.AddExperiment(2001, 1, 1, 1);
    f.AddInitialNitrogen();
    AddComponent(f, kRc, 1, "Maize", 2001, 120, 2001, 290);
    f.Exec(f.Xdb, "UPDATE [Rotation_Components] SET [IHarI] = ?", {db::Value(code)});
    AddIrrigation(f, kRc, {{2001, 150, 10}, {2001, 170, 10}});
    const RunHearing heard = RunAndHear(f);
    EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
    EXPECT_EQ(RowWarnings(),
              std::vector<std::string>{
                  "Rows the run never reached, as it ended with a fatal error on 01-JAN-2001, "
                  "not applied: Planting row 1 of rotation component 'Maize': day 120 of 2001, in "
                  "its season from 01-JAN-2001; Irrigation rows of rotation component 'Maize', 2 "
                  "from day 150 of 2001 (row 1) to day 170 of 2001 (row 2), in their season from "
                  "01-JAN-2001 [ReportRowsNotApplied]"});
    EXPECT_EQ(heard.toldNotApplied, 3);
    EXPECT_TRUE(heard.ofStop.empty());
    EXPECT_EQ(PlannedNotApplied(f), heard.notApplied);
  }
}

// A component the rotation starts again gets its rows anew, also when the
// run stops early: the maize of a two-year run, started again at its harvest
// in October 2001, never reaches its rows of 2001 moved to 2002 when the
// weather ends with 2001 or the user cancels in its second season. Each is
// told with the rows the stop left, in the season the stop cut short,
// saying that the first season applied it; heard as not applied in that
// season, of a stop no validation foresees.
TEST(RunManagement, ASecondPassAStopCutsShortTellsTheRowsItNeverReached) {
  const std::string rows =
      "Planting row 1 of rotation component 'Maize': day 120 of 2001, moved to 2002 by the year "
      "shift, in its season from 17-OCT-2001 (its season from 01-JAN-2001 to 17-OCT-2001 "
      "applied it); Irrigation row 1 of rotation component 'Maize': day 150 of 2001, moved to "
      "2002 by the year shift, in its season from 17-OCT-2001 (its season from 01-JAN-2001 to "
      "17-OCT-2001 applied it); Harvest row 1 of rotation component 'Maize': day 290 of 2001, "
      "moved to 2002 by the year shift, in its season from 17-OCT-2001 (its season from "
      "01-JAN-2001 to 17-OCT-2001 applied it) [ReportRowsNotApplied]";
  const struct {
    int lastWeatherYear;
    int cancelOnDay;  // of the run, from 1; 0: no cancel
    std::string line;
  } cases[] = {
      {2001, 0,
       "Rows the run never reached, as it stopped on 01-JAN-2002 when its weather data ended, "
       "not applied: " + rows},
      {2002, 320, "Rows the run never reached, as it was cancelled on 16-NOV-2001, not applied: " +
                      rows},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cancelOnDay);
    RunFiles f("second_pass_stopped_" + std::to_string(c.cancelOnDay));
    f.AddWeather(2001, c.lastWeatherYear);
    f.AddExperiment(2001, 1, 2, 1);
    f.AddInitialNitrogen();
    AddComponent(f, kRc, 1, "Maize", 2001, 120, 2001, 290);
    AddIrrigation(f, kRc, {{2001, 150, 10}});
    int pumps = 0;
    if (c.cancelOnDay > 0)
      f.Ui.onDoEvents = [&] {
        if (++pumps == 2 + c.cancelOnDay) StatusWindow().CancelRun();
      };
    const RunHearing heard = RunAndHear(f);
    EXPECT_EQ(RowWarnings(), std::vector<std::string>{c.line});
    EXPECT_EQ(Count(EventLines(), "Irrigated using "), 1);
    EXPECT_TRUE(heard.notApplied.empty());
    EXPECT_EQ(heard.notInSeason.size(), 3u);
    EXPECT_EQ(heard.ofStop, heard.notInSeason);
    for (const RowKey& row : heard.notInSeason)
      EXPECT_EQ(heard.applied.count(row), 1u) << row.first;
  }
}

// A row every season refuses (a fertilizer type the system database lacks,
// beside a type it holds) is applied by none: after the stop that cuts the
// second season short, it is told with the rows the stop left as any row no
// season applied, never as one the first season applied; heard as not
// applied, never applied. The rows the first season did apply still say so.
TEST(RunManagement, ARowEverySeasonRefusedIsNotToldAsAppliedAfterAStop) {
  RunFiles f("refused_then_stopped");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 2, 1);
  f.AddInitialNitrogen();
  AddComponent(f, kRc, 1, "Maize", 2001, 120, 2001, 290);
  AddIrrigation(f, kRc, {{2001, 150, 10}});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [Year], [DOY], [IFType], [DFert],"
         " [ANFer], [FInP]) VALUES (?1, ?2, 2001, 140, 'FE999', 5, 40, 100),"
         " (?1, ?2, 2001, 160, 'FE001', 5, 40, 100)",
         {db::Value(f.ExpID), db::Value(kRc)});
  const RunHearing heard = RunAndHear(f);
  const std::string applied = " (its season from 01-JAN-2001 to 17-OCT-2001 applied it)";
  EXPECT_EQ(
      RowWarnings(),
      (std::vector<std::string>{
          "Fertilizer row 1: Fertilizer type FE999 is undefined (IFType), row not applied on "
          "20-MAY-2001 [ApplyManagementEvent]",
          "Rows the run never reached, as it stopped on 01-JAN-2002 when its weather data ended, "
          "not applied: Planting row 1 of rotation component 'Maize': day 120 of 2001, moved to "
          "2002 by the year shift, in its season from 17-OCT-2001" + applied +
              "; Irrigation row 1 of rotation component 'Maize': day 150 of 2001, moved to 2002 "
              "by the year shift, in its season from 17-OCT-2001" + applied +
              "; Fertilizer row 1 of rotation component 'Maize': day 140 of 2001, moved to 2002 "
              "by the year shift, in its season from 17-OCT-2001; Fertilizer row 2 of rotation "
              "component 'Maize': day 160 of 2001, moved to 2002 by the year shift, in its "
              "season from 17-OCT-2001" + applied + "; Harvest row 1 of rotation "
              "component 'Maize': day 290 of 2001, moved to 2002 by the year shift, in its "
              "season from 17-OCT-2001" + applied + " [ReportRowsNotApplied]"}));
  EXPECT_EQ(Count(EventLines(), "Added "), 1);
  const RowKey fertilizer{"Mgt_Fertilizer_App", 1};
  EXPECT_EQ(heard.applied.count(fertilizer), 0u);
  EXPECT_EQ(heard.notInSeason.count(fertilizer), 0u);
  EXPECT_EQ(heard.notApplied.count(fertilizer), 1u);
  EXPECT_EQ(heard.notInSeason.size(), 4u);
}

// An automatic irrigation by a method the model does not use adds no water
// on each day it comes due; the days are counted up to the weather's last
// day: the day the run stopped on, which has no weather, is no simulated
// day, though its management ran before the run found the weather ended.
TEST(RunManagement, DaysWithoutWaterEndWithTheWeathersLastDay) {
  RunFiles f("days_without_water");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 2, 1);
  f.AddInitialNitrogen();
  AddComponent(f, kRc, 1, "Maize", 2001, 120, 2001, 290);
  f.Exec(f.Xdb, "UPDATE [Rotation_Components] SET [IIrrI] = 'F'");
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Irrigation_Auto] ([ExpID], [RcID], [DSoil], [ThetaC], [AIrAm], [IAMe])"
         " VALUES (?, ?, 30, 1000, 25, 'IR007')",
         {db::Value(f.ExpID), db::Value(kRc)});
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(),
            " Run stopped early on 01-JAN-2002: weather data ended on 31-DEC-2001.");
  std::vector<std::string> told;
  for (const std::string& line : ErrorLines())
    if (line.rfind("Automatic irrigation row", 0) == 0) told.push_back(line);
  EXPECT_EQ(told, std::vector<std::string>{
                      "Automatic irrigation row 1 of rotation component 'Maize': Water table "
                      "depth, mm not used by model (IAMe IR007), no water added on 365 days from "
                      "01-JAN-2001 to 31-DEC-2001, row not applied [ReportAutoIrrigationNotApplied]"});
}

// A second pass a stop cuts short also leaves the rows with no date of their
// own: the maize, started again at its harvest in October 2001, fertilized
// 10 days after planting and irrigated on day 150 of every year, applied
// both in its first season. Its second season, planting on day 120 of 2002,
// reaches neither before the planned last day of a two-year run when the
// weather ends with 2001, a Cancel comes in November or a Cancel comes
// after that planting: each is told with the rows the stop left, in the
// season it cut short, saying that the first season applied it. In a
// one-year run, which would have ended before that planting, a Cancel in
// November leaves nothing to tell.
TEST(RunManagement, ASecondPassAStopCutsShortTellsItsRowsWithoutADateToo) {
  const std::string rows =
      "Irrigation row 1 of rotation component 'Maize': day 150, in its season from 17-OCT-2001 "
      "(its season from 01-JAN-2001 to 17-OCT-2001 applied it); Fertilizer row 1 of rotation "
      "component 'Maize': 10 days after planting, in its season from 17-OCT-2001 (its season "
      "from 01-JAN-2001 to 17-OCT-2001 applied it); ";
  const struct {
    int years, lastWeatherYear;
    int cancelOnDay;  // of the run, from 1; 0: no cancel
    const char* why;  // nullptr: nothing told
  } cases[] = {
      {2, 2001, 0, "as it stopped on 01-JAN-2002 when its weather data ended"},
      {2, 2002, 320, "as it was cancelled on 16-NOV-2001"},
      {2, 2002, 490, "as it was cancelled on 05-MAY-2002"},
      {1, 2002, 320, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cancelOnDay);
    RunFiles f("second_pass_undated_" + std::to_string(c.years) + "_" +
               std::to_string(c.cancelOnDay));
    f.AddWeather(2001, c.lastWeatherYear);
    f.AddExperiment(2001, 1, c.years, 1);
    f.AddInitialNitrogen();
    AddComponent(f, kRc, 1, "Maize", 2001, 120, 2001, 290);
    f.Exec(f.Xdb, "UPDATE [Rotation_Components] SET [IIrrI] = 'Y', [IFerI] = 'D'");
    const db::Value id(f.ExpID), rc(kRc);
    f.Exec(f.Xdb,
           "INSERT INTO [Mgt_Irrigation_App] ([ExpID], [RcID], [DOY], [IrrCod], [Amt]) VALUES"
           " (?, ?, 150, 'IR001', 10)",
           {id, rc});
    f.Exec(f.Xdb,
           "INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [DAP], [IFType], [DFert], [ANFer],"
           " [FInP]) VALUES (?, ?, 10, 'FE001', 5, 30, 100)",
           {id, rc});
    int pumps = 0;
    if (c.cancelOnDay > 0)
      f.Ui.onDoEvents = [&] {
        if (++pumps == 2 + c.cancelOnDay) StatusWindow().CancelRun();
      };
    const RunHearing heard = RunAndHear(f);
    const std::vector<std::string> told = RowWarnings();
    EXPECT_EQ(Count(EventLines(), "Irrigated using "), 1);
    EXPECT_EQ(Count(EventLines(), "Added 30 kg N/ha"), 1);
    EXPECT_EQ(heard.ofStop, heard.notInSeason);
    if (!c.why) {
      EXPECT_EQ(told, std::vector<std::string>{});
      continue;
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("Rows the run never reached, " + std::string(c.why) +
                                ", not applied: ",
                            0),
              0u)
        << told[0];
    EXPECT_NE(told[0].find(rows), std::string::npos) << told[0];
    // With the planting, unless the season planted before the stop, and the harvest.
    EXPECT_EQ(heard.notInSeason.size(), c.cancelOnDay == 490 ? 3u : 4u);
  }
}

// A run that reaches its last day before a component's turn (the maize's
// harvest is dated in the next year) never starts the cover crop: its rows,
// dated inside the run, are told as not reached in the run, which ended
// before the component's season; the seasons worked out before the run
// name the same rows.
TEST(RunManagement, RowsOfAComponentTheRunNeverStartsAreTold) {
  RunFiles f("never_started");
  f.AddWeather(2001, 2002);
  f.AddExperiment(2001, 1, 1, 1);
  f.AddInitialNitrogen();
  const double cover = 20260101120002;
  AddComponent(f, kRc, 1, "Maize", 2001, 120, 2002, 50);
  AddComponent(f, cover, 2, "Cover", 2001, 300, 2001, 350);
  AddIrrigation(f, cover, {{2001, 310, 10}, {2001, 320, 11}});
  const RunHearing heard = RunAndHear(f);
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  const std::string before = "not reached in the run, which ended on 31-DEC-2001 before the "
                             "component's season, ";
  EXPECT_EQ(RowWarnings(),
            (std::vector<std::string>{
                "Harvest row 1 of rotation component 'Maize': day 50 of 2002 not reached in the "
                "run, whose last day is 31-DEC-2001, row not applied [ReportRowsNotApplied]",
                "Planting row 1 of rotation component 'Cover': day 300 of 2001 " + before +
                    "row not applied [ReportRowsNotApplied]",
                "Irrigation rows of rotation component 'Cover', 2 from day 310 of 2001 (row 1) to "
                "day 320 of 2001 (row 2): " + before + "rows not applied [ReportRowsNotApplied]",
                "Harvest row 1 of rotation component 'Cover': day 350 of 2001 " + before +
                    "row not applied [ReportRowsNotApplied]"}));
  EXPECT_EQ(heard.notApplied.size(), 5u);
  EXPECT_EQ(PlannedNotApplied(f), heard.notApplied);
}

// A wheat, fallow and maize sequence (QUKY1101.SQX, with its soil and its
// two years of weather) run as imported. The wheat the rotation starts again
// on 20 June 2012 gets its rows anew: its tillage of June 2011, which that
// season's shift moves before the season, is told for that season, naming
// the season that applied it. The maize started again in December 2012
// never reaches its irrigation of January, moved to 2013, as the weather
// ends with 2012: told with the rows the stop left, saying the season that
// applied them. Its harvest, moved to 21 June 2013, lies after the run's
// last day (7 June 2013), which would not have reached it either: not told.
TEST(RunManagement, ASequencesRestartedComponentsTellTheRowsTheirSeasonsDoNotApply) {
  RunFiles f("sequence");
  const std::string dssat = KELVO_FIXTURES_DIR "/dssat/";
  const PublicTrial sequence{dssat + "QU.SOL", dssat + "QDKY1101.WTH", "QDKY",
                             dssat + "QUKY1101.SQX", {dssat + "QDKY1201.WTH"}};
  ASSERT_TRUE(ImportPublicTrial(f, sequence, 1));
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(),
            " Run stopped early on 01-JAN-2013: weather data ended on 31-DEC-2012.");
  EXPECT_EQ(
      RowWarnings(),
      (std::vector<std::string>{
          "Tillage rows of rotation component 'P1 Wheat', 3 from day 159 of 2011 (row 1) to day "
          "171 of 2011 (row 3), moved to 2012 by the year shift: not reached in its season from "
          "20-JUN-2012 to 28-NOV-2012, rows not applied in that season; its season from "
          "08-JUN-2011 to 29-NOV-2011 applied them [ReportRowsNotApplied]",
          "Tillage rows of rotation component 'P1 Maize', 3 from day 335 of 2011 (row 1) to day "
          "344 of 2011 (row 3): not reached in its seasons from 14-DEC-2011 to 20-JUN-2012 and "
          "from 13-DEC-2012 to 01-JAN-2013 (whose year shift moved the date to 2012), rows not "
          "applied [ReportRowsNotApplied]",
          "Rows the run never reached, as it stopped on 01-JAN-2013 when its weather data ended, "
          "not applied: Irrigation rows of rotation component 'P1 Maize', 2 from day 5 of 2012 "
          "(row 1) to day 23 of 2012 (row 2), moved to 2013 by the year shift, in their season "
          "from 13-DEC-2012 (its season from 14-DEC-2011 to 20-JUN-2012 applied them) "
          "[ReportRowsNotApplied]"}));
  EXPECT_TRUE(InOrder(EventLines(), {"08-JUN-2011:   Tilled: ", "20-JUN-2012: Started component "
                                     "P1 Wheat", "05-JUL-2012:   Planted Wheat"}));
  EXPECT_EQ(Count(EventLines(), "-2012:   Tilled: "), 0);
}

// A second harvest row of a component, dated after the harvest by its first
// row, is never reached: its season ended there, which is no row the run's
// end left. It is told neither when the run reaches its last day nor when a
// Cancel stops it after the row's day.
TEST(RunManagement, AHarvestRowItsSeasonEndedBeforeIsNotTold) {
  for (const int cancelOnDay : {0, 300}) {
    SCOPED_TRACE(cancelOnDay);
    RunFiles f("second_harvest_row_" + std::to_string(cancelOnDay));
    f.AddWeather(2001, 2001);
    f.AddExperiment(2001, 1, 1, 1);
    f.AddInitialNitrogen();
    AddComponent(f, kRc, 1, "Maize", 2001, 120, 2001, 250);
    f.Exec(f.Xdb,
           "INSERT INTO [Mgt_Harvest_App] ([ExpID], [RcID], [Year], [DOY], [HBPc], [HKnDnPc])"
           " VALUES (?, ?, 2001, 280, 50, 50)",
           {db::Value(f.ExpID), db::Value(kRc)});
    int pumps = 0;
    if (cancelOnDay > 0)
      f.Ui.onDoEvents = [&] {
        if (++pumps == 2 + cancelOnDay) StatusWindow().CancelRun();
      };
    const RunHearing heard = RunAndHear(f);
    EXPECT_TRUE(InOrder(EventLines(), {"07-SEP-2001:   Harvested Maize"}));
    EXPECT_EQ(RowWarnings(), std::vector<std::string>{});
    EXPECT_TRUE(heard.notApplied.empty());
  }
}

// A row that no season of the run reaches because it lies after the run's
// last day, moved there by the year shift of the season that missed it (a
// maize of 2000 run in 2001), says that the row was moved, not the last day.
TEST(RunManagement, ARowTheYearShiftMovedPastTheLastDaySaysItWasMoved) {
  RunFiles f("moved_past_end");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  f.AddInitialNitrogen();
  AddComponent(f, kRc, 1, "Maize", 2000, 120, 2000, 290);
  AddIrrigation(f, kRc, {{2000, 150, 10}, {2001, 50, 11}});
  const RunHearing heard = RunAndHear(f);
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  EXPECT_EQ(RowWarnings(),
            std::vector<std::string>{
                "Irrigation row 2 of rotation component 'Maize': day 50 of 2001, moved to 2002 by "
                "the year shift, not reached in the run, whose last day is 31-DEC-2001, row not "
                "applied [ReportRowsNotApplied]"});
  EXPECT_TRUE(InOrder(LinesOn("30-MAY-2001"), {"Irrigated using "}));
  EXPECT_EQ(PlannedNotApplied(f), heard.notApplied);
}

// A run stopped before its last day, by the end of its weather, by a
// Cancel, by results it could not write or by a day without weather data
// (on day 250), tells the rows it never reached in one line with the day it
// stopped and why, and where that day lies for each row's season: the
// maize's row of the next year (its season, harvested before, did not reach
// it either), the harvest row of the season the stop cut short and the cover
// crop's rows after that day.
// Those are the rows it told, each as of a stop no validation foresees; the
// rows it reached are applied and not told.
TEST(RunManagement, RowsAStopLeavesAreToldInOneLineWithItsCause) {
  const std::string afterDay250 =
      ", not applied: Irrigation row 3 of rotation component 'Maize': day 150 of 2002, before "
      "its season; Harvest row 1 of rotation component 'Bean': day 300 of 2001, in its season "
      "from 19-JUL-2001; Planting row 1 of rotation component 'Cover': day 310 of 2001, before "
      "its season; Irrigation row 1 of rotation component 'Cover': day 50 of 2002, before its "
      "season; Fertilizer row 1 of rotation component 'Cover': day 320 of 2001, before its "
      "season; Harvest row 1 of rotation component 'Cover': day 100 of 2002, before its season "
      "[ReportRowsNotApplied]";
  const struct {
    int lastWeatherYear;
    int cancelOnDay;  // of the run, from 1; 0: no cancel
    bool failOnDay250;
    const char* caption;
    std::string line;
    int weatherGap = -1;  // a day of 2001 the weather lacks
  } cases[] = {
      {2001, 0, false, " Run stopped early on 01-JAN-2002: weather data ended on 31-DEC-2001.",
       "Rows the run never reached, as it stopped on 01-JAN-2002 when its weather data ended, "
       "not applied: Irrigation row 3 of rotation component 'Maize': day 150 of 2002, before its "
       "season; Irrigation row 1 of rotation component 'Cover': day 50 of 2002, in its season "
       "from 27-OCT-2001; Harvest row 1 of rotation component 'Cover': day 100 of 2002, in its "
       "season from 27-OCT-2001 [ReportRowsNotApplied]"},
      {2002, 250, false, " Run cancelled before completion.",
       "Rows the run never reached, as it was cancelled on 07-SEP-2001" + afterDay250},
      {2002, 0, true, " Run terminated with fatal error.",
       "Rows the run never reached, as it stopped on 07-SEP-2001 after a failure" + afterDay250},
      // A day without weather data ends the run with a fatal report no
      // validation foresees, after that day's management.
      {2002, 0, false, " Run terminated with fatal error.",
       "Rows the run never reached, as it ended with a fatal error on 07-SEP-2001, a day "
       "without weather data" + afterDay250,
       250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    RunFiles f("stopped_" + std::to_string(c.cancelOnDay) + (c.failOnDay250 ? "_failed" : "") +
               (c.weatherGap > 0 ? "_gap" : ""));
    AddMaizeBeanCover(f, c.lastWeatherYear, c.weatherGap);
    AddIrrigation(f, kCover, {{2002, 50, 15}});
    if (c.failOnDay250)
      f.Exec(f.Rdb,
             "CREATE TRIGGER [FailDay250] BEFORE INSERT ON [Results_Layer] WHEN"
             " (SELECT COUNT(*) FROM [Results]) >= 250 BEGIN SELECT RAISE(ABORT, 'disk full'); "
             "END");
    int pumps = 0;
    // The first two pumps are the status window's own; then one a day.
    if (c.cancelOnDay > 0)
      f.Ui.onDoEvents = [&] {
        if (++pumps == 2 + c.cancelOnDay) StatusWindow().CancelRun();
      };
    const RunHearing heard = RunAndHear(f);
    EXPECT_EQ(StatusWindow().Caption(), c.caption);
    EXPECT_EQ(RowWarnings(), std::vector<std::string>{c.line});
    EXPECT_EQ(Count(EventLines(), "Irrigated using "), 4);
    EXPECT_EQ(heard.ofStop, heard.notApplied);
    EXPECT_EQ(heard.toldNotApplied, c.lastWeatherYear == 2001 ? 3 : 6);
    for (const RowKey& row : heard.notApplied) EXPECT_EQ(heard.applied.count(row), 0u);
  }
}

// A component started at the harvest of the one before starts on that day,
// as the log says, and its season in the warnings starts then too; that
// day's management is the harvested component's (it comes before the
// harvest in the day), so the harvested component's row of the day is
// applied, and the next component's row of the day is told, truly, as not
// applied; its row of the next day is applied.
TEST(RunManagement, TheDayAComponentStartsIsTheSameInTheLogAndTheWarnings) {
  RunFiles f("start_day");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  f.AddInitialNitrogen();
  const double maize = 20260101120001, cover = 20260101120002;
  AddComponent(f, maize, 1, "Maize", 2001, 120, 2001, 250);
  AddComponent(f, cover, 2, "Cover", 2001, 260, 2001, 340);
  AddIrrigation(f, maize, {{2001, 250, 30}});
  AddIrrigation(f, cover, {{2001, 250, 40}, {2001, 251, 50}});
  const RunHearing heard = RunAndHear(f);
  const std::vector<std::string> events = EventLines();
  EXPECT_TRUE(InOrder(events, {"07-SEP-2001:   Irrigated using Furrow, mm with  30 mm",
                               "07-SEP-2001: Started component Cover",
                               "08-SEP-2001:   Irrigated using Furrow, mm with  50 mm"}));
  EXPECT_TRUE(InOrder(events, {"07-SEP-2001:   Harvested Maize",
                               "07-SEP-2001: Started component Cover"}));
  EXPECT_EQ(Count(events, "with  40 mm"), 0);
  EXPECT_EQ(RowWarnings(),
            std::vector<std::string>{
                "Irrigation row 1 of rotation component 'Cover': day 250 of 2001 not reached in "
                "its season from 07-SEP-2001 to 06-DEC-2001 (dated on the day the component "
                "started, whose management was the harvested component's), row not applied "
                "[ReportRowsNotApplied]"});
  EXPECT_EQ(PlannedNotApplied(f), heard.notApplied);
}

// A fallow (its planting row empty by design) gets no warning of its
// planting row, in a rotation of maize, fallow and maize again; its
// harvest on a date dates it, and its harvest gives no event line. The
// maize's harvest line names the crop.
TEST(RunManagement, AFallowsEmptyPlantingRowIsNoWarning) {
  RunFiles f("fallow");
  f.AddWeather(2001, 2002);
  f.AddExperiment(2001, 1, 2, 1);
  f.AddInitialNitrogen();
  AddComponent(f, 20260101120001, 1, "Maize", 2001, 120, 2001, 250);
  AddComponent(f, 20260101120002, 2, "Fallow", 0, 0, 2002, 100);
  AddComponent(f, 20260101120003, 3, "Maize 2", 2002, 120, 2002, 250);
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
  EXPECT_TRUE(InOrder(EventLines(), {"07-SEP-2001:   Harvested Maize ",
                                     "07-SEP-2001: Started component Fallow",
                                     "10-APR-2002: Started component Maize 2",
                                     "30-APR-2002:   Planted "}));
  // The fallow harvests nothing and says nothing of a harvest.
  EXPECT_TRUE(LinesOn("10-APR-2002").empty());
}

// A fallow whose harvest row (day 200 of 2001) is dated before the day it
// starts, the maize's harvest on 07-SEP-2001. Where the year shift is worked
// out from that row (the fallow irrigates by no dated rows), the row is
// moved a year on into the fallow's own season and applied there as a
// fallow's harvest is: the season ends on 19-JUL-2002 without a harvest
// line, and the next maize starts that day. Where an irrigation code "R"
// without rows dates the fallow first (a shift of 0), the row stays before
// the fallow's start: no season ends by it, the fallow stays to the run's
// end, and the run tells the row with its date and its season, as the
// seasons worked out before the run (Validate's) name it.
TEST(RunManagement, AFallowsHarvestRowDatedBeforeItStartsIsAppliedOrTold) {
  const struct {
    const char* irrigation;  // the fallow's IIrrI
    bool moved;
  } cases[] = {{"N", true}, {"R", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.irrigation);
    RunFiles f(std::string("fallow_harvest_before_start_") + c.irrigation);
    f.AddWeather(2001, 2003);
    f.AddExperiment(2001, 1, 3, 1);
    f.AddInitialNitrogen();
    AddComponent(f, 20260101120001, 1, "Maize", 2001, 120, 2001, 250);
    AddComponent(f, 20260101120002, 2, "Fallow", 0, 0, 2001, 200);
    AddComponent(f, 20260101120003, 3, "Maize 2", 2002, 230, 2002, 330);
    f.Exec(f.Xdb, "UPDATE [Rotation_Components] SET [IIrrI] = ?, [IFerI] = 'N' WHERE [OrderNum] = 2",
           {db::Value(c.irrigation)});
    const RunHearing heard = RunAndHear(f);
    EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
    const RowKey fallowHarvest{"Mgt_Harvest_App", 2};
    if (c.moved) {
      EXPECT_TRUE(InOrder(EventLines(), {"07-SEP-2001:   Harvested Maize ",
                                         "07-SEP-2001: Started component Fallow",
                                         "19-JUL-2002: Started component Maize 2",
                                         "18-AUG-2002:   Planted "}));
      EXPECT_TRUE(LinesOn("19-JUL-2002").empty());  // a fallow's harvest has no line
      EXPECT_EQ(RowWarnings(), std::vector<std::string>{});
      EXPECT_EQ(heard.applied.count(fallowHarvest), 1u);
    } else {
      EXPECT_EQ(Count(EventLines(), "Started component Maize 2"), 0);
      EXPECT_EQ(RowWarnings(),
                (std::vector<std::string>{
                    "Harvest row 1 of rotation component 'Fallow': day 200 of 2001 not reached in "
                    "its season from 07-SEP-2001 to 31-DEC-2003, row not applied "
                    "[ReportRowsNotApplied]",
                    "Planting row 1 of rotation component 'Maize 2': day 230 of 2002 not "
                    "reached in the run, which ended on 31-DEC-2003 before the component's "
                    "season, row not applied [ReportRowsNotApplied]",
                    "Harvest row 1 of rotation component 'Maize 2': day 330 of 2002 not reached "
                    "in the run, which ended on 31-DEC-2003 before the component's season, row "
                    "not applied [ReportRowsNotApplied]"}));
      EXPECT_EQ(heard.notApplied.count(fallowHarvest), 1u);
      EXPECT_EQ(heard.applied.count(fallowHarvest), 0u);
    }
    EXPECT_EQ(PlannedNotApplied(f), heard.notApplied);
  }
}

}  // namespace
}  // namespace kelvo::crop::test
