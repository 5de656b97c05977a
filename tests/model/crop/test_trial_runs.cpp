// Runs of real field trials: the rainfed, low-nitrogen maize of the
// Gainesville 1982 nitrogen x irrigation trial (UFGA8201, treatment 1),
// imported from the DSSAT fixture files as the experiment list imports them,
// and the peanut trial of the same field and year from the public DSSAT data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/DbFailures.h"
#include "foundation/Globals.h"
#include "foundation/RunLog.h"
#include "harness/crop/BenchRun.h"
#include "harness/crop/RunFixture.h"
#include "import/sol/ImportSoil.h"
#include "import/wth/ImportWeather.h"
#include "import/xfile/ImportXFile.h"
#include "model/crop/KeptRunData.h"
#include "model/crop/RunExperiment.h"

namespace kelvo::crop::test {
namespace {

const std::string kDssat = KELVO_FIXTURES_DIR "/dssat/";

// The files of a trial: its soil file, its weather file with the station id
// it stands for, and its experiment file.
struct TrialFiles {
  std::string soil, weather, station, experiment;
};
const TrialFiles kMaizeTrial{kDssat + "UFGA.SOL", kDssat + "UFGA8201.WTH", "UFGA",
                             kDssat + "UFGA8201.MZX"};

// Imports the trial into the fixture's files and makes treatment `trt` the
// experiment RunFiles::Run runs, with its model switches.
void ImportTrial(RunFiles& f, int trt, const TrialFiles& trial = kMaizeTrial) {
  {
    db::Connection sdb(f.Sdb);
    ASSERT_GT(sol::ImportSol(sdb, trial.soil).soilsImported, 0);
    db::Connection wdb(f.Wdb);
    ASSERT_TRUE(wth::ImportWth(wdb, trial.weather, trial.station).committed);
    db::Connection xdb(f.Xdb);
    ASSERT_TRUE(xfile::ImportXFile(xdb, trial.experiment).committed);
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
// season that had no row.) A crop harvested before it matured has its yield.
TEST(TrialRuns, BenchYieldAndTopWeightAreThoseOfTheLastSeasonalRow) {
  const struct {
    const char* harvest;  // IHarI of the trial's component
    int harvestDoy;       // of a harvest row added in 1982; 0: none
    bool seasonalRow;
  } cases[] = {{"M", 0, true},     // at maturity
               {"R", 0, false},    // on the dates of its harvest rows: it has none
               {"R", 170, true}};  // on day 170, before it matured
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.harvest) + std::to_string(c.harvestDoy));
    RunFiles f(std::string("trial_bench_") + c.harvest + std::to_string(c.harvestDoy));
    ImportTrial(f, 1);
    f.Exec(f.Xdb, "UPDATE [Rotation_Components] SET [IHarI] = ? WHERE [ExpID] = ?",
           {db::Value(c.harvest), db::Value(f.ExpID)});
    if (c.harvestDoy > 0) {
      f.Exec(f.Xdb,
             "INSERT INTO [Mgt_Harvest_App] ([ExpID], [RcID], [Year], [DOY], [HBPc], [HKnDnPc])"
             " SELECT [ExpID], [RcID], 1982, ?, 0, 0 FROM [Rotation_Components]"
             " WHERE [ExpID] = ?",
             {db::Value(c.harvestDoy), db::Value(f.ExpID)});
    }
    db::Connection xdb(f.Xdb);
    db::Recordset exp(xdb, "SELECT * FROM [Experiments] WHERE [ExpID] = ?", {db::Value(f.ExpID)});
    const bench::RunFigures figures =
        bench::RunBenchExperiment(exp, {f.Xdb, f.Rdb, f.Sdb, f.Wdb, f.Cdb}, 0);
    EXPECT_FALSE(figures.Fatal) << figures.FirstProblem;
    ASSERT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Seasonal]"), c.seasonalRow ? 1 : 0);
    if (c.seasonalRow) {
      EXPECT_EQ(f.Number("SELECT [HrvDOY] FROM [Results_Seasonal]"),
                c.harvestDoy > 0 ? c.harvestDoy : figures.MaturityDoy + 1);
      EXPECT_EQ(figures.MaturityDoy < 0, c.harvestDoy > 0);
      EXPECT_NEAR(figures.TopWeight, f.Number("SELECT [CWAD] FROM [Results_Seasonal]"), 0.01);
      EXPECT_NEAR(figures.Yield, f.Number("SELECT [GWAD] FROM [Results_Seasonal]"), 0.01);
      EXPECT_GT(figures.TopWeight, figures.Yield);
      EXPECT_GT(figures.Yield, 0);
    } else {
      EXPECT_EQ(figures.TopWeight, -99);
      EXPECT_EQ(figures.Yield, -99);
    }
    if (!c.seasonalRow) continue;
    if (figures.MaturityDoy > 0) {
      // A run that reaches maturity but cannot save (its disk is full) saves
      // no results: it reports no figure of them, no day of maturity either.
      // The disk fills on the day after maturity.
      namespace fulldisk = kelvo::test::fulldisk;
      crop::ReleaseKeptRunData();  // the run opens the file through the disk's layer
      fulldisk::Install();
      const int full = figures.MaturityDoy + 1;
      const std::string rdb = std::filesystem::weakly_canonical(f.Rdb).string();
      f.Ui.onDoEvents = [&] {
        if (CurrentDate.Year == 1982 && CurrentDate.DOY >= full) {
          std::lock_guard<std::mutex> guard(fulldisk::gMutex);
          fulldisk::gFull.insert(rdb);
        }
      };
      const bench::RunFigures unsaved =
          bench::RunBenchExperiment(exp, {f.Xdb, f.Rdb, f.Sdb, f.Wdb, f.Cdb}, 0);
      f.Ui.onDoEvents = nullptr;
      {
        std::lock_guard<std::mutex> guard(fulldisk::gMutex);
        fulldisk::gFull.clear();
      }
      // It ran to the full disk, past maturity (the trial starts in 1982).
      EXPECT_GE(unsaved.Days, full - exp.GetValue("SDOY").ToNumber().value_or(0))
          << "stopped before maturity";
      EXPECT_TRUE(unsaved.Fatal);
      EXPECT_FALSE(unsaved.SavedResults);
      EXPECT_EQ(unsaved.MaturityDoy, -99);
      EXPECT_EQ(unsaved.MaturityYear, -99);
      EXPECT_EQ(unsaved.Yield, -99);
      EXPECT_EQ(unsaved.TopWeight, -99);
    }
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

// The early-bunch peanut without nitrogen fertilizer (UFGA8201.PNX,
// treatment 9) is dug on its harvest date a little before its thermal time
// to maturity is reached. It yields its harvest index times its shoot, in the
// harvest's event line and its seasonal row; the grain takes its nitrogen at
// the grain concentration out of what the crop holds, the rest of the crop
// goes back to the soil, and the balances stay closed. (Before, a crop not
// yet mature yielded nothing.)
TEST(TrialRuns, PeanutDugBeforeMaturityYieldsItsShareOfTheShoot) {
  const std::string data = KELVO_SHARED_DATA_DIR "/dssat/";
  const TrialFiles peanut{data + "soil/SOIL.SOL", data + "weather/UFGA8201.WTH", "UFGA",
                          data + "experiments/UFGA8201.PNX"};
  if (!std::filesystem::exists(peanut.experiment)) GTEST_SKIP() << "no shared DSSAT data";
  RunFiles f("trial_peanut");
  ImportTrial(f, 9, peanut);
  ASSERT_TRUE(NitrogenOn);
  struct {
    float shootBefore = 0;  // the shoot at the end of the day before [g m-2]
    double heldBefore = 0, harvestedBefore = 0;  // N of the crop, N harvested [kg ha-1]
    bool harvested = false, mature = true;
    float relTT = 0, X = 0, S = 0, V = 0, morningS = 0;
    double grainN = 0;      // the grain's N at its concentration [kg ha-1]
    // What the crop held at the harvest is at most what it held the day
    // before plus the day's uptake and fixation [kg ha-1].
    double heldToday = 0;
    double removedN = 0, removedP = 0, leftN = -1, leftP = -1;
  } h;
  double harvestedP = 0;
  SetDayObserver([&](const RunContext& r) {
    if (r.HarvestFlag && !h.harvested && r.CropLetter == "S") {
      h.harvested = true;
      h.mature = r.Simple.Mature;
      h.relTT = r.Simple.RelTT;
      h.X = r.CropRootMass;
      h.S = r.CropShootMass;
      h.morningS = h.shootBefore;
      h.V = r.CropHarvestIndex;
      h.grainN = 10.0 * h.S * h.V * r.NNutrient.GrnAtMt;
      double uptake = r.NFluxes.Fixation;
      for (int i = 1; i <= r.Profile.NL; ++i) uptake += r.NFluxes.Uptake[i];
      h.heldToday = h.heldBefore + uptake;
      h.removedN = r.N.Harvested - h.harvestedBefore;
      h.removedP = r.P.Harvested - harvestedP;
      h.leftN = r.N.InPlants;
      h.leftP = r.P.InPlants;
    }
    h.shootBefore = r.Simple.ShootWt;
    h.heldBefore = r.N.InPlants;
    h.harvestedBefore = r.N.Harvested;
    harvestedP = r.P.Harvested;
  });
  f.Run();
  SetDayObserver({});

  EXPECT_EQ(StatusWindow().Caption().find("fatal"), std::string::npos);
  for (const std::string& line : ErrorLines()) {
    EXPECT_EQ(line.find("alance"), std::string::npos) << line;
    EXPECT_EQ(line.find("not zeroed"), std::string::npos) << line;
    EXPECT_EQ(line.find("is negative"), std::string::npos) << line;
  }
  ASSERT_TRUE(h.harvested);
  EXPECT_FALSE(h.mature);
  EXPECT_GT(h.relTT, 0.9f);  // a little short of its thermal time to maturity
  EXPECT_LT(h.relTT, 1.0f);
  EXPECT_NEAR(h.V, 0.45f, 0.2f);  // the species' harvest index, not 0
  EXPECT_GT(h.S, 100);

  // The seasonal row and the event line: shoot x 10 x harvest index; the
  // line is written in the morning, with the shoot of the day before.
  ASSERT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Seasonal]"), 1);
  const double cwad = f.Number("SELECT [CWAD] FROM [Results_Seasonal]");
  const double gwad = f.Number("SELECT [GWAD] FROM [Results_Seasonal]");
  EXPECT_NEAR(cwad, 10.0 * h.S, 0.01);
  EXPECT_NEAR(gwad, 10.0 * h.S * h.V, 0.01);
  EXPECT_NEAR(f.Number("SELECT [HIAM] FROM [Results_Seasonal]"), h.V, 1e-6);
  EXPECT_NEAR(HarvestLineYield(), 10.0 * h.morningS * h.V, 0.051);
  EXPECT_GT(gwad, 1000);

  // The grain's nitrogen leaves: no more than the shoot's share of what the
  // crop held; the crop's account ends at 0. Phosphorus is off in this
  // trial: the crop holds none and none leaves.
  EXPECT_GT(h.removedN, 5);
  EXPECT_NEAR(h.removedN, h.grainN, 1e-6 * h.grainN);
  EXPECT_LE(h.removedN, h.S * h.heldToday / (h.X + h.S));
  EXPECT_NEAR(h.leftN, 0, 1e-4);
  EXPECT_NEAR(h.removedP, 0, 1e-9);
  EXPECT_NEAR(h.leftP, 0, 1e-9);
}

}  // namespace
}  // namespace kelvo::crop::test
