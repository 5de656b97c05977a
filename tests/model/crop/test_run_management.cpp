// Scheduled management through whole runs: rows at 0 days after planting
// applied on the planting day, whatever planted the crop. On the fixture's
// files and on public DSSAT trials.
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
    const double nIn = f.Number("SELECT [N_In] FROM [Results]" + on + std::to_string(c.plantingDoy));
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

}  // namespace
}  // namespace kelvo::crop::test
