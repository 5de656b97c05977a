// Two years of the soil C, N and P model under a rotation with residues,
// tillage, fertilizer and two crops: the daily mass balances close, nothing
// turns NaN or negative, and the daily values match the stored golden file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "harness/soil/SoilBioSeason.h"
#include "harness/soil/SoilBioTestUtil.h"

namespace kelvo::soil {
namespace {

using test::BioSeason;
using test::SeasonDay;

// Runs the two-year rotation once and lets three tests judge the same result. RunSeason steps
// through the days, keeping each day's values, the lowest pool contents and the run log; Season
// stores that result for whichever test asks first. The tests then look for balance errors and
// negative pools, for plausible crop and loss figures, and for agreement with the golden file.
// Environment variables can print the log or rewrite that file.
const char* const kGolden = KELVO_FIXTURES_DIR "/soil/soilbio_season_daily.txt";

struct SeasonResult {
  std::vector<SeasonDay> days;
  std::vector<std::string> log;
  // Both minima start far above any pool content, so the first value seen replaces them.
  double minLabileN = 1e300;
  double minPool = 1e300;
};

SeasonResult RunSeason() {
  test::ClearRunLog();
  test::FloatingPointTraps traps;
  BioSeason season = test::LoamSeason();
  SeasonResult r;
  for (int day = 0; day < 730; ++day) {
    r.days.push_back(season.RunDay());
    const test::SoilState& s = season.Harness.State();
    // Starts at -1 so that the standing dead and the surface are watched along with the layers.
    for (int L = -1; L <= s.Profile.NL; ++L) {
      // Labile N is tracked apart because it may not fall below 0 at all, while the other pools
      // are allowed -1e-9 of rounding.
      r.minLabileN = std::min(r.minLabileN, s.N.Labile[L]);
      for (const PoolArray* a : {&s.C.ActOrg, &s.C.SloOrg, &s.C.ResOrg, &s.C.RapFOM, &s.C.IntFOM,
                                 &s.C.SloFOM, &s.N.RapFOM, &s.N.SloFOM, &s.N.Fert, &s.P.Labile,
                                 &s.P.ActIno, &s.C.Fert})
        r.minPool = std::min(r.minPool, (*a)[L]);
    }
  }
  r.log = test::RunLogLines();
  if (std::getenv("KELVO_SHOW_LOG"))
    for (const std::string& line : r.log) std::printf("%s\n", line.c_str());
  // The switches are global; left on, they would carry over into tests run later in the same
  // process.
  NitrogenOn = false;
  PhosphorusOn = false;
  return r;
}

const SeasonResult& Season() {
  // A function-local static is built on the first call only, so the tests can run alone or in any
  // order without repeating the season.
  static const SeasonResult result = RunSeason();
  return result;
}

// The search text leaves out the first letter to match both "Mass" and "mass". Other log lines are
// allowed.
TEST(SoilBioSeason, MassBalancesCloseEveryDay) {
  for (const std::string& line : Season().log) {
    EXPECT_EQ(line.find("ass balance error"), std::string::npos) << line;
    EXPECT_EQ(line.find("ass Balance error"), std::string::npos) << line;
    EXPECT_EQ(line.find("is negative"), std::string::npos) << line;
  }
  EXPECT_GE(Season().minLabileN, 0.0);
  EXPECT_GE(Season().minPool, -1e-9);
}

TEST(SoilBioSeason, TheCropsTakeUpFixAndReturnNitrogen) {
  const std::vector<SeasonDay>& days = Season().days;
  double maxInPlants = 0;
  for (const SeasonDay& d : days) maxInPlants = std::max(maxInPlants, d.NInPlants);
  EXPECT_GT(maxInPlants, 50);
  EXPECT_GT(days.back().FixedN, 1);
  EXPECT_NEAR(days.back().NInPlants, 0, 1e-9);  // emptied by the last harvest
  EXPECT_GT(days.back().Leached, 0);
  EXPECT_GT(days.back().CO2, 500);
}

// Compares with the golden file; with KELVO_UPDATE_GOLDEN set it rewrites it.
TEST(SoilBioSeason, DailyValuesMatchTheGoldenFile) {
  const std::vector<SeasonDay>& days = Season().days;
  if (std::getenv("KELVO_UPDATE_GOLDEN")) {
    std::ofstream out(kGolden);
    out << "# year doy C_total N_total P_total CO2_cum N_leached N_InPlants P_InPlants "
           "N_labile N_fixed N_stress ResidueMass\n";
    for (const SeasonDay& d : days) out << test::FormatSeasonDay(d) << '\n';
    // Skipping ends the test here, so a rewriting run is not counted as a passed comparison.
    GTEST_SKIP() << "golden file written: " << kGolden;
  }
  std::ifstream in(kGolden);
  ASSERT_TRUE(in) << "missing " << kGolden;
  std::string line;
  std::size_t row = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // Guards the index below when the golden file has more rows than the season; the count at the
    // end catches too few.
    ASSERT_LT(row, days.size());
    // Today's values pass through the same formatting as the stored ones, so both sides are
    // rounded alike.
    std::istringstream expected(line), actual(test::FormatSeasonDay(days[row]));
    double e = 0, a = 0;
    int column = 0;
    while (expected >> e) {
      ASSERT_TRUE(actual >> a);
      // Relative above 1 and absolute below: 5000 may differ by 0.005, 0.02 by 0.000001.
      EXPECT_NEAR(a, e, 1e-6 * std::max(1.0, std::abs(e)))
          << "day " << row + 1 << " column " << column << "\n  golden: " << line
          << "\n  now:    " << test::FormatSeasonDay(days[row]);
      ++column;
    }
    ++row;
  }
  EXPECT_EQ(row, days.size());
}

}  // namespace
}  // namespace kelvo::soil
