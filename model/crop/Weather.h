// The run's weather: the station constants and monthly storm intensities
// read once at set-up (ReadStation), the day's weather read from the weather
// rows with the environment modifications applied (ReadDailyWeather), and
// the day length of the station's latitude (DayLength).
#pragma once

#include <optional>
#include <string>

#include "foundation/Calendar.h"
#include "foundation/DictionaryLimits.h"
#include "model/data/EnvMod.h"
#include "model/soil/WaterBal.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace kelvo::crop {

// Missing value of the station record's numbers before ReadStation.
inline constexpr float kWeatherUnset = -99.9f;

// Day-length table by day of year 1..366 [h]; -1 until built.
using DayLengthArray = soil::LayerArray<float, 1, 366>;

// The station's constants for the whole run.
struct WeatherDay {
  std::string StationID = "XXXX";       // not filled; the run's station travels as StationCode
  float Elev = kWeatherUnset;           // station elevation, as stored [m]
  float EvapElevation = kWeatherUnset;  // altitude term handed to the water balance: 0 [m]
  float amp = kWeatherUnset;            // annual amplitude of the air temperature [C]
  float tav = kWeatherUnset;            // annual mean air temperature [C]
  float Lat = kWeatherUnset;            // latitude, north positive [degrees]
  float Long = kWeatherUnset;           // longitude, as stored [degrees]
  DayLengthArray DayLengthTable;        // hours of daylight by day of year; -1 until built [h]
  bool HourlyRainFlag = false;          // the station has hourly rain rows
};

// The day's weather, run values filled by ReadDailyWeather.
struct DailyWeather {
  float DayTmin = 0;                  // minimum air temperature [C]
  float DayTmax = 0;                  // maximum air temperature [C]
  float DayRain = 0;                  // rain [cm] (stored in mm)
  float DaySrad = 0;                  // solar radiation [MJ m-2 d-1]
  soil::HourlySingles DayHourlyRain;  // rain by hour 1..24 [cm], with hourly rain only
  float DayLengthHours = 0;           // day length [h]
};

// The data dictionary's limits of a daily value; an empty limit checks nothing.
struct ValueLimits {
  std::optional<float> Min, Max;
};

// The data dictionary's limits of the daily values a run reads.
struct WeatherLimits {
  ValueLimits TMIN, TMAX, RAIN, SRAD;
};

// Where a run's daily weather rows come from and what their values are
// checked against: the run's weather file, its station, and the limits read
// once for the run (ReadWeatherLimits).
struct WeatherSource {
  db::Connection* WdbConn = nullptr;  // the run's weather file; nullptr: not known
  std::string StationCode;
  WeatherLimits Limits;
};

// The data dictionary of a run: Kelvo.Ddb beside the system database.
std::string DictionaryOfRun();

// The limits of the Weather fields TMIN, TMAX, RAIN and SRAD in the data
// dictionary. Throws db::Error when it cannot be read.
WeatherLimits ReadWeatherLimits(DictionaryLimits& dictionary);

// Resets the station record: "XXXX", -99.9 in every number, -1 in the day
// length table, no hourly rain.
void InitWeatherRecord(WeatherDay& wd);

// Reads the experiment's station (StationID of the experiment row) from the
// weather file: Lat, Long, tav, amp, Elev (EvapElevation 0), StationCode,
// whether hourly rain exists and, without it, the storm intensity of each
// month (by its Month; a month without a row takes -0.1 with one warning).
// No station row: the fatal report "*Weather station data not found: SQL =
// '...'" (also added once more as an error line) and FatalErrorOccurred; an
// empty Lat is a fatal report too (the day length cannot work without it).
// A missing tav or amp (empty or -99) is estimated from the station's daily
// temperatures (mean of the monthly means; warmest less coldest monthly
// mean) with a warning that gives the value; without any daily temperature
// it is a fatal report. EnvMod is reset when the station is found.
void ReadStation(db::Connection& WdbConn, const db::Recordset& expRow, std::string& StationCode,
                 WeatherDay& wd, data::EnvMod& env, soil::MonthlySingles& StormIntensity);

// Applies one weather modification: "A" adds, "S" subtracts, "M" multiplies,
// "R" replaces (letter case ignored); any other operator is the warning
// "Weather modification string X is unknown." and leaves the value.
void ApplyWeatherMod(float& value, const std::string& op, float amount);

// Hours of daylight of CurrentDate's day of year at the station's latitude
// (table built on the first call), modified by DayFac/DayAdj when env is
// active.
float DayLength(WeatherDay& wd, const DateRec& date, const data::EnvMod& env);

// Reads the day's weather from the current row of WeatherRs (and the day's
// rows of HourlyRs when the station has hourly rain), checks the date and
// the values, applies the active modifications and sets the day length.
// A row of another day, or a minimum or maximum temperature that is empty,
// below -90 (missing) or cannot be read, is a fatal report (the day's values
// then keep the previous day's); a day missing between days the station has
// in the weather file is told so, with the station, the file and the days
// around it (and the lines the import left out there, when it did); rain
// and radiation that are negative, missing (empty, or the marker -99) or
// cannot be read give 0 and 1, each with a warning that quotes the value
// and says which; a minimum temperature above the maximum, and a value
// outside its limits in the source, are each a warning on the value as
// stored, which the run takes as it is; a value is quoted with one or two
// decimals, a very large one in the exponent form ("1E+30"); hourly
// rain that differs from the day's rain by more than 0.25 cm is a warning;
// an hour outside 1..24 is skipped and an empty hourly amount counts 0, each
// with a warning.
void ReadDailyWeather(const db::Recordset& WeatherRs, db::Recordset* HourlyRs, WeatherDay& wd,
                      const data::EnvMod& env, const DateRec& date, DailyWeather& day,
                      const WeatherSource& source);

}  // namespace kelvo::crop
