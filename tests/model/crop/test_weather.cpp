// Day length, weather modifications, the station's storm intensities, and
// the words of a run about daily values it cannot take as they stand.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/Calendar.h"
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
    if (*c.report) { EXPECT_TRUE(test::HasErrorContaining(c.report)); }
    else EXPECT_FALSE(test::HasErrorContaining("TAV"));
    for (const std::string& line : test::ErrorLines())
      EXPECT_EQ(line.find("-99"), std::string::npos) << line;
    FatalErrorOccurred = false;
  }
}

// A one-year run on the fixture's weather, a fallow that names no
// management: its only warnings are the weather's.
void AddQuietFallowYear(test::RunFiles& f) {
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  f.Exec(f.Xdb,
         "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
         " [IIrrI], [IFerI], [IResI], [ITilI], [IHarI]) VALUES (?, 1, 1, 'Fallow', 'N', 'N',"
         " 'N', 'N', 'N', 'R')",
         {db::Value(f.ExpID)});
}

// The text of day `doy` of 2001 in the run's lines.
std::string DayText(int doy) {
  DateRec d;
  SetDateFromYearDoy(2001, doy, d);
  return d.DateText;
}

// Rain and solar radiation that the run cannot take as they stand: the
// warning quotes the value as stored, in a form a reader can read, and says
// what is wrong with it (negative, missing: empty or the marker -99, too
// large to be read, no number); the run takes 0 mm or 1 MJ/m2 for it, as
// the day's results show. A value above the dictionary's maximum is used as
// stored, a very large one quoted in the exponent form.
TEST(WeatherWords, RainAndRadiationTheRunCannotTakeAreToldByWhatIsWrong) {
  struct Case {
    const char* field;
    db::Value stored;
    std::string said;  // before ", date =  " and the day
    double used;       // the day's value in the results (SRAA, or Rain in mm)
  };
  const Case cases[] = {
      {"SRAD", db::Value(), "Missing value (empty) for solar radiation, taken as 1 MJ/m2", 1},
      {"SRAD", db::Value(-99.0), "Missing value (-99.0) for solar radiation, taken as 1 MJ/m2",
       1},
      {"SRAD", db::Value(-99.9), "Missing value (-99.9) for solar radiation, taken as 1 MJ/m2",
       1},
      {"SRAD", db::Value(-5.0), "Negative value (-5.0) for solar radiation", 1},
      {"SRAD", db::Value(-1e30), "Negative value (-1E+30) for solar radiation", 1},
      {"SRAD", db::Value(1e308),
       "Value (1E+308) too large to be read for solar radiation, taken as 1 MJ/m2", 1},
      {"SRAD", db::Value(-1e308), "Negative value (-1E+308) for solar radiation", 1},
      {"SRAD", db::Value("n/a"), "Value ('n/a') not a number for solar radiation, taken as 1 MJ/m2",
       1},
      {"SRAD", db::Value(60.0),
       "Value (60.0) above the data dictionary's maximum (50) for solar radiation, used as stored",
       60},
      {"SRAD", db::Value(2.5e7),
       "Value (2.5E+07) above the data dictionary's maximum (50) for solar radiation, used as "
       "stored",
       2.5e7},
      {"RAIN", db::Value(), "Missing value (empty) for precipitation, taken as 0 mm", 0},
      {"RAIN", db::Value(-99.0), "Missing value (-99.0) for precipitation, taken as 0 mm", 0},
      {"RAIN", db::Value(-1.0), "Negative value (-1.0) for precipitation", 0},
      {"RAIN", db::Value(1e308),
       "Value (1E+308) too large to be read for precipitation, taken as 0 mm", 0},
  };
  test::RunFiles f("wx_words");
  AddQuietFallowYear(f);
  // Each case on a day of its own, from day 5 on.
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const int doy = 5 + static_cast<int>(i);
    f.Exec(f.Wdb, std::string("UPDATE [Weather] SET [") + c.field + "] = ? WHERE [DOY] = ?",
           {c.stored, db::Value(doy)});
    expected.push_back(c.said + ", date =  " + DayText(doy));
  }
  f.Run();
  EXPECT_EQ(test::ErrorLines(), expected);
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(expected[i]);
    const std::string column = std::string(c.field) == "SRAD" ? "SRAA" : "Rain";
    EXPECT_NEAR(f.Number("SELECT [" + column + "] FROM [Results] WHERE [DOY] = " +
                         std::to_string(5 + i)),
                c.used, std::fabs(c.used) * 1e-6 + 1e-6);
  }
}

// A minimum or maximum temperature the run cannot take ends the run; the
// report quotes the value as it stands: nothing, the missing-value marker,
// another number below -90 (which counts as missing, whatever it is), a
// number too large to be read, or no number.
TEST(WeatherWords, TemperaturesTheRunCannotTakeAreToldByWhatIsWrong) {
  struct Case {
    const char* field;
    db::Value stored;
    std::string said;  // the fatal report
  };
  const std::string day = "05-JAN-2001";
  const std::string missing = ", which counts as missing, date =  " + day;
  const Case cases[] = {
      {"TMIN", db::Value(), "NULL value for minimum temperature, date =  " + day},
      {"TMAX", db::Value(), "NULL value for maximum temperature, date =  " + day},
      {"TMIN", db::Value(-99.0), "Missing value (-99.0) for minimum temperature, date =  " + day},
      {"TMAX", db::Value(-99.9), "Missing value (-99.9) for maximum temperature, date =  " + day},
      {"TMIN", db::Value(-1e30), "Value (-1E+30) below -90 for minimum temperature" + missing},
      {"TMAX", db::Value(-95.0), "Value (-95.0) below -90 for maximum temperature" + missing},
      {"TMAX", db::Value(1e308),
       "Value (1E+308) too large to be read for maximum temperature, date =  " + day},
      {"TMIN", db::Value("cold"),
       "Value ('cold') not a number for minimum temperature, date =  " + day},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    test::RunFiles f("wx_words_t");
    AddQuietFallowYear(f);
    f.Exec(f.Wdb, std::string("UPDATE [Weather] SET [") + c.field + "] = ? WHERE [DOY] = 5",
           {c.stored});
    f.Run();
    const std::vector<std::string> errors = test::ErrorLines();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], "* FATAL ERROR: " + c.said);
    EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
  }
}

}  // namespace
}  // namespace kelvo::crop
