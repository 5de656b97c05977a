// Scheduled management through whole runs: rows at 0 days after planting
// applied on the planting day, whatever planted the crop; a row's warning
// told once in a run, with the row's own date; amounts above the data
// dictionary's maximum applied and told; rows no day of a season reached
// named at its harvest. On the fixture's files and on public DSSAT trials.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/RunLog.h"
#include "harness/crop/RunFixture.h"
#include "import/sol/ImportSoil.h"
#include "import/wth/ImportWeather.h"
#include "import/xfile/ImportXFile.h"
#include "model/crop/RunExperiment.h"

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
// station id that file stands for, and its experiment file.
struct PublicTrial {
  std::string soil, weather, station, experiment;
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
// is first due), a dated row without a year. The valid rows are applied
// every season.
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
  const std::vector<std::string> told = {
      "Irrigation row 1: day 150 without a year (Year), row not applied [BuildEventList]",
      "Fertilizer row 1: day 366 of 2001 outside its year (DOY), row not applied "
      "[BuildEventList]",
      "Fertilizer row 2: nitrogen amount negative (ANFer -60), row not applied on 10-MAY-2001 "
      "[ApplyManagementEvent]"};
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
// a fertilizer row of 2003) is named at the first harvest that leaves it
// unapplied, once in the run; so is a row timed after the harvest by days
// after planting. Rows of the season are not named.
TEST(RunManagement, RowsNoDayOfTheSeasonReachedAreNamedAtItsHarvest) {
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
  EXPECT_EQ(ErrorLines(),
            (std::vector<std::string>{
                "Irrigation row 2: 200 days after planting not reached in the component's season "
                "from 01-JAN-2001 to 17-OCT-2001, row not applied [ReportRowsNotReached]",
                "Fertilizer row 2: day 100 of 2003 not reached in the component's season from "
                "01-JAN-2001 to 17-OCT-2001, row not applied [ReportRowsNotReached]"}));
  EXPECT_EQ(Count(EventLines(), "Added 40 kg N/ha"), 3);
  EXPECT_EQ(Count(EventLines(), "Added 50 kg N/ha"), 0);
}

}  // namespace
}  // namespace kelvo::crop::test
