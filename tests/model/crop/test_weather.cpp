// Day length, weather modifications and the station's storm intensities.
#include <gtest/gtest.h>

#include "foundation/Globals.h"
#include "foundation/RunLog.h"
#include "model/crop/RunFixture.h"
#include "model/crop/Weather.h"

namespace kelvo::crop {
namespace {

TEST(Weather, DayLengthTable) {
  struct Case {
    float lat;
    int doy;
    float hours;
  };
  const Case cases[] = {{0, 1, 12.87f},    {0, 80, 12.80f}, {45, 1, 9.95f}, {45, 172, 16.87f},
                        {60, 172, 22.44f}, {70, 172, 24},   {80, 355, 0},   {90, 172, 24}};
  for (const Case& c : cases) {
    WeatherDay wd;
    InitWeatherRecord(wd);
    wd.Lat = c.lat;
    DateRec d;
    SetDateFromYearDoy(2001, c.doy, d);
    data::EnvMod env;
    EXPECT_NEAR(DayLength(wd, d, env), c.hours, 0.01) << c.lat << " " << c.doy;
  }
}

TEST(Weather, ModificationOperators) {
  struct Case {
    const char* op;
    float amount, expected;
  };
  const Case cases[] = {{"A", 1, 11},   {"S", 2, 8}, {"M", 2, 20},
                        {"m", 0.5f, 5}, {"R", 3, 3}, {"X", 4, 10}};
  for (const Case& c : cases) {
    float v = 10;
    ApplyWeatherMod(v, c.op, c.amount);
    EXPECT_FLOAT_EQ(v, c.expected) << c.op;
  }
}

TEST(Weather, StormIntensityBySlotOfItsMonth) {
  test::RunFiles f("storm");
  f.Exec(f.Wdb, "DELETE FROM [Storm_Intensity] WHERE [Month] = 7");
  f.AddExperiment(2001, 1, 1, 1);
  db::Connection x(f.Xdb);
  db::Recordset row(x, "SELECT * FROM [Experiments]");
  db::Connection w(f.Wdb);
  std::string code;
  WeatherDay wd;
  data::EnvMod env;
  soil::MonthlySingles storm{};
  ReadStation(w, row, code, wd, env, storm);
  EXPECT_EQ(code, "TEST");
  EXPECT_FLOAT_EQ(wd.Lat, 40);
  EXPECT_FLOAT_EQ(wd.EvapElevation, 0);
  EXPECT_NEAR(storm[6], -0.16f, 1e-6);
  EXPECT_FLOAT_EQ(storm[7], -0.1f);
  EXPECT_NEAR(storm[8], -0.18f, 1e-6);
  EXPECT_TRUE(test::HasErrorContaining("Storm intensity values not found for month(s) 7"));
}

}  // namespace
}  // namespace kelvo::crop
