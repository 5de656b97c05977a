// Thirty years of bare soil through the run driver: a rotation component with
// no crop on the fixture loam and synthetic weather. The shipped kinetic rates
// must let the soil organic matter decline slowly, neither vanish nor grow,
// with every C, N and P pool finite and non-negative and the balances closed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/RunLog.h"
#include "harness/crop/RunFixture.h"
#include "platform/db/Statement.h"

namespace kelvo::crop::test {
namespace {

// The pool columns of a Results row (soil layers, surface, standing dead).
constexpr const char* kPoolColumns[] = {
    "C_FertBl",   "C_ActInoBl", "C_SloInoBl", "C_ActOrgBl", "C_SloOrgBl", "C_ResOrgBl",
    "C_RapFOMBl", "C_IntFOMBl", "C_SloFOMBl", "N_FertBl",   "N_LabileBl", "N_Sol",
    "N_ActOrgBl", "N_SloOrgBl", "N_ResOrgBl", "N_RapFOMBl", "N_SloFOMBl", "P_FertBl",
    "P_ActInoBl", "P_SloInoBl", "P_LabileBl", "P_Sol",      "P_ActOrgBl", "P_SloOrgBl",
    "P_ResOrgBl", "P_RapFOMBl", "C_RapFOMAb", "C_IntFOMAb", "C_SloFOMAb", "N_RapFOMAb",
    "N_SloFOMAb", "P_RapFOMAb", "C_StDead",   "N_StDead",   "P_StDead"};

// Runs thirty years of the fallow component; one output row a year: days
// 1, 366, 731, ... of the run.
void RunBareSoil(RunFiles& f) {
  f.AddWeather(2001, 2030);
  f.AddExperiment(2001, 1, 30, 365);
  f.Exec(f.Xdb,
         "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
         " [IIrrI], [IFerI], [IResI], [ITilI], [IHarI]) VALUES"
         " (?, 20260101120001, 1, 'Fallow', 'N', 'N', 'N', 'N', 'N', 'G')",
         {db::Value(f.ExpID)});
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  for (const std::string& line : ErrorLines()) ADD_FAILURE() << line;
}

TEST(BareSoil, ThirtyYearsKeepThePoolsPlausible) {
  RunFiles f("baresoil30");
  RunBareSoil(f);

  db::Connection conn(f.Rdb);
  std::string sql = "SELECT [Year], [C_ActOrgBl] + [C_SloOrgBl] + [C_ResOrgBl]";
  for (const char* column : kPoolColumns) sql += std::string(", [") + column + "]";
  sql += " FROM [Results] ORDER BY [cDay]";
  db::Statement st(conn, sql);
  std::vector<double> organicC;
  while (st.Step()) {
    const int year = static_cast<int>(st.ColumnDouble(0));
    organicC.push_back(st.ColumnDouble(1));
    for (int i = 2; i < st.ColumnCount(); ++i) {
      const double v = st.ColumnDouble(i);
      EXPECT_TRUE(std::isfinite(v) && v >= 0) << kPoolColumns[i - 2] << " " << year << ": " << v;
    }
  }
  ASSERT_EQ(organicC.size(), 31u);  // 10 957 days, leap days included
  // The fixture loam: sum of OC % x BD x thickness x 1000 over its five
  // layers = 20 250 + 28 000 + 26 100 + 18 000 + 15 000 = 107 350 kg C/ha.
  const double start = organicC.front();
  EXPECT_NEAR(start, 107350, 0.01 * 107350);
  for (std::size_t y = 1; y < organicC.size(); ++y) {
    EXPECT_LT(organicC[y], start * 1.10) << "year " << y;
    // Bare soil gets no carbon: the organic C only declines.
    EXPECT_LE(organicC[y], organicC[y - 1]) << "year " << y;
  }
  // It loses organic C, but less than 40 % in 30 years.
  EXPECT_LT(organicC.back(), start * 0.95);
  EXPECT_GT(organicC.back(), start * 0.60);

  // No layer pool below zero on any output day.
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Layer] WHERE [C_Tot] < 0 OR [C_ActOrg] < 0"
                    " OR [C_SloOrg] < 0 OR [C_ResOrg] < 0 OR [C_RapFOM] < 0 OR [C_IntFOM] < 0"
                    " OR [C_SloFOM] < 0 OR [NIADL] < 0"),
            0);
  // No carbonate and no residues: the CO2 given off after the first output
  // day is what the organic pools lost since.
  const double co2First = f.Number("SELECT [C_CO2] FROM [Results] ORDER BY [cDay] LIMIT 1");
  const double co2Last = f.Number("SELECT [C_CO2] FROM [Results] ORDER BY [cDay] DESC LIMIT 1");
  EXPECT_NEAR(co2Last - co2First, start - organicC.back(), 0.001 * start);
}

// The water of the same thirty years: the daily rain of at most 2.2 cm
// infiltrates the loam (SWCN 36 cm/day) with hardly any runoff, the excess
// drains, and no layer dries below its lower limit without roots.
TEST(BareSoil, ThirtyYearsRechargeTheProfile) {
  RunFiles f("baresoilwater");
  RunBareSoil(f);

  const std::string last = " FROM [Results] ORDER BY [cDay] DESC LIMIT 1";
  const double rain = f.Number("SELECT [PREC]" + last);
  const double runoff = f.Number("SELECT [ROFC]" + last);
  const double drain = f.Number("SELECT [DRNC]" + last);
  const double evap = f.Number("SELECT [ESAC]" + last);
  // Runoff share exp(SIValue x 36 - 0.3) <= exp(-4.26) = 1.4 % of the rain.
  EXPECT_LT(runoff, 0.014 * rain);
  EXPECT_GT(drain, 0.2 * rain);
  // Storage change [mm] of the ten simulation layers between the first and
  // the last output day (SW x thickness x 10).
  const double thick[] = {2, 5, 8, 11, 14, 17, 20, 23, 25, 25};
  double storage[2] = {0, 0};
  const char* days[2] = {"MIN", "MAX"};
  for (int d = 0; d < 2; ++d) {
    for (int layer = 1; layer <= 10; ++layer) {
      const double sw = f.Number("SELECT [SW] FROM [Results_Layer] WHERE [Layer] = " +
                                 std::to_string(layer) + " AND [Date] = (SELECT " + days[d] +
                                 "([Date]) FROM [Results_Layer])");
      storage[d] += sw * thick[layer - 1] * 10;
      // No roots: no layer ends a year below its lower limit of 0.12.
      if (d == 1) {
        EXPECT_GE(sw, 0.12) << "layer " << layer;
      }
    }
  }
  // The first output day's rain (2.2 cm) is in PREC before the first storage.
  const double firstRain = f.Number("SELECT [PREC] FROM [Results] ORDER BY [cDay] LIMIT 1");
  const double firstOut = f.Number("SELECT [ROFC] + [DRNC] + [ESAC] FROM [Results] ORDER BY"
                                   " [cDay] LIMIT 1");
  EXPECT_NEAR((rain - firstRain) - (runoff + drain + evap - firstOut), storage[1] - storage[0],
              0.0002 * rain);
}

}  // namespace
}  // namespace kelvo::crop::test
