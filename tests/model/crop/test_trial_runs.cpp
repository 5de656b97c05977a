// Runs of a real field trial: the rainfed, low-nitrogen maize of the
// Gainesville 1982 nitrogen x irrigation trial (UFGA8201, treatment 1),
// imported from the DSSAT fixture files as the experiment list imports them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/RunLog.h"
#include "harness/crop/BenchRun.h"
#include "harness/crop/RunFixture.h"
#include "import/sol/ImportSoil.h"
#include "import/wth/ImportWeather.h"
#include "import/xfile/ImportXFile.h"
#include "model/crop/RunExperiment.h"

namespace kelvo::crop::test {
namespace {

const std::string kDssat = KELVO_FIXTURES_DIR "/dssat/";

// Imports the trial into the fixture's files and makes treatment `trt` the
// experiment RunFiles::Run runs, with its model switches.
void ImportTrial(RunFiles& f, int trt) {
  {
    db::Connection sdb(f.Sdb);
    ASSERT_GT(sol::ImportSol(sdb, kDssat + "UFGA.SOL").soilsImported, 0);
    db::Connection wdb(f.Wdb);
    ASSERT_TRUE(wth::ImportWth(wdb, kDssat + "UFGA8201.WTH", "UFGA").committed);
    db::Connection xdb(f.Xdb);
    ASSERT_TRUE(xfile::ImportXFile(xdb, kDssat + "UFGA8201.MZX").committed);
  }
  db::Connection xdb(f.Xdb);
  db::Recordset exp(xdb, "SELECT * FROM [Experiments] WHERE [Title] LIKE ?",
                    {db::Value("% - " + std::to_string(trt))});
  ASSERT_FALSE(exp.Eof());
  f.ExpID = exp.GetValue("ExpID").ToNumber().value_or(0);
  auto on = [&](const char* field) {
    const std::string v = exp.GetValue(field).ToText();
    return !v.empty() && (v[0] == 'Y' || v[0] == 'y');
  };
  PhosphorusOn = on("ISwPho");
  NitrogenOn = PhosphorusOn || on("ISwNit");
  WaterBalanceOn = NitrogenOn || on("ISwWat");
}

// Over every day of the season, the root mass of the layers grows by
// exactly the root mass the crop grew that day: on days without development
// (the crop's thermal time 0, here while it is short of nitrogen) neither
// grows. Before, those days spread the previous day's root growth once more.
TEST(TrialRuns, LayersGainTheRootMassTheCropGrewEachDay) {
  RunFiles f("trial_roots");
  ImportTrial(f, 1);
  ASSERT_TRUE(NitrogenOn);
  struct Day {
    int dap;
    float grown;  // root mass the crop grew [g m-2]
    float laid;   // root mass added to the layers [g m-2]
  };
  std::vector<Day> days;
  int daysWithoutDevelopment = 0;
  float rootWt = 0, layers = 0;  // at the end of the previous day [g m-2]
  SetDayObserver([&](const RunContext& r) {
    const data::SimpleCrop& c = r.Simple;
    if (r.CropLetter == "S" && c.DaysSinceEmergence >= 1 && c.Growing) {
      float sum = 0;
      for (int i = 1; i <= 20; ++i) sum += c.RWADL[i];
      // CropRootMass is the crop's root mass after the day's growth, before
      // the day's root loss (which RootWt carries at the end of the day).
      days.push_back({r.DAP, r.CropRootMass - rootWt, sum - layers});
      if (c.dThrTime <= 0) ++daysWithoutDevelopment;
      layers = sum;
    } else {
      layers = 0;
    }
    rootWt = c.RootWt;
  });
  f.Run();
  SetDayObserver({});

  // The trial's weather file ends with 1982, a day before the run would.
  EXPECT_EQ(StatusWindow().Caption().find("fatal"), std::string::npos);
  ASSERT_GT(days.size(), 100u);
  EXPECT_GT(daysWithoutDevelopment, 0);
  float grown = 0, laid = 0;
  for (const Day& d : days) {
    EXPECT_NEAR(d.laid, d.grown, 1e-3f * std::max(1.0f, d.grown)) << "day " << d.dap
                                                                    << " after planting";
    grown += d.grown;
    laid += d.laid;
  }
  EXPECT_GT(grown, 50);
  EXPECT_NEAR(laid, grown, 1e-3f * grown);
}

// kelvo-bench's figures of a run describe one season, the last seasonal
// row: its yield and its top weight; a run without a harvest has neither,
// nor has a run that saved no results.
// (The top weight was the greatest shoot mass the day loop saw, also of a
// season that had no row.)
TEST(TrialRuns, BenchYieldAndTopWeightAreThoseOfTheLastSeasonalRow) {
  const struct {
    const char* harvest;  // IHarI of the trial's component
    bool seasonalRow;
  } cases[] = {{"M", true},    // at maturity
               {"R", false}};  // on the dates of its harvest rows: it has none
  for (const auto& c : cases) {
    SCOPED_TRACE(c.harvest);
    RunFiles f(std::string("trial_bench_") + c.harvest);
    ImportTrial(f, 1);
    f.Exec(f.Xdb, "UPDATE [Rotation_Components] SET [IHarI] = ? WHERE [ExpID] = ?",
           {db::Value(c.harvest), db::Value(f.ExpID)});
    db::Connection xdb(f.Xdb);
    db::Recordset exp(xdb, "SELECT * FROM [Experiments] WHERE [ExpID] = ?", {db::Value(f.ExpID)});
    const bench::RunFigures figures =
        bench::RunBenchExperiment(exp, {f.Xdb, f.Rdb, f.Sdb, f.Wdb, f.Cdb}, 0);
    EXPECT_FALSE(figures.Fatal) << figures.FirstProblem;
    ASSERT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Seasonal]"), c.seasonalRow ? 1 : 0);
    if (c.seasonalRow) {
      EXPECT_NEAR(figures.TopWeight, f.Number("SELECT [CWAD] FROM [Results_Seasonal]"), 0.01);
      EXPECT_NEAR(figures.Yield, f.Number("SELECT [GWAD] FROM [Results_Seasonal]"), 0.01);
      EXPECT_GT(figures.TopWeight, figures.Yield);
      EXPECT_GT(figures.Yield, 0);
    } else {
      EXPECT_EQ(figures.TopWeight, -99);
      EXPECT_EQ(figures.Yield, -99);
    }
    if (!c.seasonalRow) continue;
    // A run again that saves no results (its first day's weather is
    // missing) keeps the experiment's rows of the run before, which are no
    // figures of this run.
    f.Exec(f.Wdb, "UPDATE [Weather] SET [TMIN] = NULL WHERE [Year] = ? AND [DOY] = ?",
           {exp.GetValue("SYear"), exp.GetValue("SDOY")});
    const bench::RunFigures again =
        bench::RunBenchExperiment(exp, {f.Xdb, f.Rdb, f.Sdb, f.Wdb, f.Cdb}, 0);
    EXPECT_TRUE(again.Fatal);
    EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Seasonal]"), 1) << "the old row is kept";
    EXPECT_EQ(again.TopWeight, -99);
    EXPECT_EQ(again.Yield, -99);
  }
}

}  // namespace
}  // namespace kelvo::crop::test
