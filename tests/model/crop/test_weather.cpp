// Day length, weather modifications and the station's storm intensities.
#include <gtest/gtest.h>

#include "foundation/Globals.h"
#include "foundation/RunLog.h"
#include "harness/crop/RunFixture.h"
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

// The station of the files' one experiment, as a run reads it.
struct StationRead {
  std::string code;
  WeatherDay wd;
  soil::MonthlySingles storm{};
};
StationRead ReadStationOf(test::RunFiles& f) {
  f.AddExperiment(2001, 1, 1, 1);
  db::Connection x(f.Xdb);
  db::Recordset row(x, "SELECT * FROM [Experiments]");
  db::Connection w(f.Wdb);
  StationRead r;
  data::EnvMod env;
  ReadStation(w, row, r.code, r.wd, env, r.storm);
  return r;
}

TEST(Weather, StormIntensityBySlotOfItsMonth) {
  test::RunFiles f("storm");
  f.Exec(f.Wdb, "DELETE FROM [Storm_Intensity] WHERE [Month] = 7");
  const StationRead r = ReadStationOf(f);
  EXPECT_EQ(r.code, "TEST");
  EXPECT_FLOAT_EQ(r.wd.Lat, 40);
  EXPECT_FLOAT_EQ(r.wd.EvapElevation, 0);
  EXPECT_NEAR(r.storm[6], -0.16f, 1e-6);
  EXPECT_FLOAT_EQ(r.storm[7], -0.1f);
  EXPECT_NEAR(r.storm[8], -0.18f, 1e-6);
  EXPECT_TRUE(test::HasErrorContaining("Storm intensity values not found for month(s) 7"));
}

// A station without storm intensities runs on the defaults, and the warning
// names the station and its file in words, with no query.
TEST(Weather, NoStormIntensitiesAreToldInWords) {
  test::RunFiles f("nostorm");
  f.Exec(f.Wdb, "DELETE FROM [Storm_Intensity]");
  const StationRead r = ReadStationOf(f);
  EXPECT_FLOAT_EQ(r.storm[1], -0.1f);
  EXPECT_FLOAT_EQ(r.storm[12], -0.1f);
  EXPECT_TRUE(test::HasErrorContaining("Storm intensity values not found for station 'TEST' in "
                                       "the weather file '" + f.Wdb +
                                       "'.  Default values will be used."));
  EXPECT_FALSE(test::HasErrorContaining("SQL"));
}

// A station's missing average temperature or amplitude (Null, or the -99 of
// a DSSAT file) is never used as a temperature: it comes from the station's
// daily weather (mean of the monthly means; warmest less coldest monthly
// mean) with a warning; without a day to estimate from, the run is refused.
TEST(Weather, MissingTavAndAmpAreEstimatedFromTheDays) {
  struct Case {
    const char* name;
    const char* tav;  // SQL value
    const char* amp;
    bool days;        // daily temperatures to estimate from
    float wantTav, wantAmp;
    const char* report;
    bool fatal;
  };
  // January days at a mean of 5 C (one at 7, one at 3), July days at 25 C.
  const Case cases[] = {
      {"both given", "12", "10", true, 12, 10, "", false},
      {"tav -99", "-99", "10", true, 15, 10,
       "Weather station TEST: TAV missing; TAV 15.0 C estimated from its daily temperatures.",
       false},
      {"amp empty", "12", "NULL", true, 12, 20,
       "Weather station TEST: AMP missing; AMP 20.0 C estimated from its daily temperatures.",
       false},
      {"both -99", "-99", "-99", true, 15, 20,
       "Weather station TEST: TAV and AMP missing; TAV 15.0 C, AMP 20.0 C estimated", false},
      {"no days", "-99", "10", false, -99.9f, 10,
       "* FATAL ERROR: Weather station TEST: TAV missing and no daily temperatures", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RunFiles f(std::string("tavamp_") + c.name[0] + c.name[1]);
    f.AddExperiment(2001, 1, 1, 1);
    f.Exec(f.Wdb, std::string("UPDATE [Stations] SET [tav] = ") + c.tav + ", [amp] = " + c.amp);
    if (c.days) {
      f.Exec(f.Wdb,
             "INSERT INTO [Weather] ([StationID], [Year], [DOY], [TMAX], [TMIN]) VALUES"
             " ('TEST', 2001, 1, 12, 2), ('TEST', 2001, 2, 8, -2), ('TEST', 2002, 3, 10, 0),"
             " ('TEST', 2001, 190, 30, 20), ('TEST', 2001, 191, -99, 20)");
    }
    db::Connection x(f.Xdb);
    db::Recordset row(x, "SELECT * FROM [Experiments]");
    db::Connection w(f.Wdb);
    std::string code;
    WeatherDay wd;
    data::EnvMod env;
    soil::MonthlySingles storm{};
    FatalErrorOccurred = false;
    ReadStation(w, row, code, wd, env, storm);
    EXPECT_EQ(FatalErrorOccurred, c.fatal);
    if (!c.fatal) {
      EXPECT_NEAR(wd.tav, c.wantTav, 1e-5);
      EXPECT_NEAR(wd.amp, c.wantAmp, 1e-5);
    }
    if (*c.report) EXPECT_TRUE(test::HasErrorContaining(c.report));
    else EXPECT_FALSE(test::HasErrorContaining("TAV"));
    for (const std::string& line : test::ErrorLines())
      EXPECT_EQ(line.find("-99"), std::string::npos) << line;
    FatalErrorOccurred = false;
  }
}

}  // namespace
}  // namespace kelvo::crop
