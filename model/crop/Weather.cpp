// Station set-up and daily weather of a run.
#include "model/crop/Weather.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>

#include "foundation/DictionaryLimits.h"
#include "foundation/FieldAccess.h"
#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/RunLog.h"
#include "platform/db/Catalog.h"
#include "platform/db/Failure.h"

namespace kelvo::crop {

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A station value that a file left missing: Null, or the -99 of the DSSAT files.
bool IsMissingStationValue(const db::Recordset& rs, const char* field) {
  const db::Value& v = rs.GetValue(field);
  if (v.IsNull()) return true;
  const auto x = v.ToNumber();
  return !x || *x <= MissingNumber;
}

// The station's average temperature and annual amplitude [C] from its daily
// weather, as DSSAT derives them for a file that lacks them: the mean of
// the monthly mean temperatures, and the warmest monthly mean less the
// coldest. False when the station has no day with both temperatures.
bool EstimateTavAmp(db::Connection& WdbConn, const std::string& station, float& tav, float& amp) {
  db::Recordset days(WdbConn,
                     "SELECT [Year], [DOY], [TMAX], [TMIN] FROM [Weather] WHERE [StationID] = ? "
                     "AND [TMAX] IS NOT NULL AND [TMIN] IS NOT NULL AND [TMAX] > -99 AND "
                     "[TMIN] > -99",
                     {db::Value(station)});
  double sum[13] = {}, count[13] = {};
  for (; !days.Eof(); days.MoveNext()) {
    DateRec d;
    SetDateFromYearDoy(GetFieldInteger(days, "Year"), GetFieldInteger(days, "DOY"), d);
    if (d.Month < 1 || d.Month > 12) continue;
    sum[d.Month] += (GetFieldDouble(days, "TMAX") + GetFieldDouble(days, "TMIN")) / 2;
    ++count[d.Month];
  }
  double total = 0, warmest = -1e9, coldest = 1e9;
  int months = 0;
  for (int m = 1; m <= 12; ++m) {
    if (count[m] == 0) continue;
    const double mean = sum[m] / count[m];
    total += mean;
    warmest = std::max(warmest, mean);
    coldest = std::min(coldest, mean);
    ++months;
  }
  if (months == 0) return false;
  tav = static_cast<float>(total / months);
  amp = static_cast<float>(warmest - coldest);
  return true;
}

// A missing tav or amp of the station: the estimate from its daily weather
// with a warning that gives it, or a fatal report when there is none.
void CompleteTavAmp(db::Connection& WdbConn, const std::string& station, bool tavMissing,
                    bool ampMissing, WeatherDay& wd) {
  if (!tavMissing && !ampMissing) return;
  float tav = 0, amp = 0;
  std::string which = tavMissing && ampMissing ? "TAV and AMP" : tavMissing ? "TAV" : "AMP";
  if (!EstimateTavAmp(WdbConn, station, tav, amp)) {
    ReportError(true, "Weather station " + station + ": " + which +
                          " missing and no daily temperatures to estimate them from.");
    return;
  }
  std::string given;
  if (tavMissing) {
    wd.tav = tav;
    given = "TAV " + Format(tav, "##0.0") + " C";
  }
  if (ampMissing) {
    wd.amp = amp;
    given += (given.empty() ? "" : ", ") + ("AMP " + Format(amp, "##0.0") + " C");
  }
  ReportError(false, "Weather station " + station + ": " + which + " missing; " + given +
                         " estimated from its daily temperatures.");
}

}  // namespace

std::string DictionaryOfRun() {
  return PathNoCase(std::filesystem::path(SystemDbPath).parent_path().string(), kDictionaryDbName);
}

WeatherLimits ReadWeatherLimits(DictionaryLimits& dictionary) {
  WeatherLimits limits;
  const std::pair<const char*, ValueLimits*> fields[] = {
      {"TMIN", &limits.TMIN}, {"TMAX", &limits.TMAX}, {"RAIN", &limits.RAIN},
      {"SRAD", &limits.SRAD}};
  for (const auto& [field, l] : fields) {
    const DictionaryLimit& read = dictionary.Of("Weather", field);
    // A limit is compared at the precision the run reads the value in.
    if (const auto min = read.MinNumber()) l->Min = static_cast<float>(*min);
    if (const auto max = read.MaxNumber()) l->Max = static_cast<float>(*max);
  }
  return limits;
}

void InitWeatherRecord(WeatherDay& wd) {
  wd = WeatherDay{};
  wd.DayLengthTable.Fill(-1.0f);
}

void ReadStation(db::Connection& WdbConn, const db::Recordset& expRow, std::string& StationCode,
                 WeatherDay& wd, data::EnvMod& env, soil::MonthlySingles& StormIntensity) {
  const std::string stationId = GetFieldString(expRow, "StationID");
  const std::string stationSql = "SELECT * FROM [Stations] WHERE [StationID] = ?";
  db::Recordset rs(WdbConn, stationSql, {db::Value(stationId)});
  if (RecordCountByWalk(rs) == 0) {
    const std::string text = "*Weather station data not found: station '" + stationId +
                             "' is not in the weather file '" + WdbConn.path() + "'";
    ReportError(true, text);
    AddErrorLine(true, text);
    FatalErrorOccurred = true;
    return;
  }
  InitWeatherRecord(wd);
  data::InitEnvModRecord(env);
  wd.Lat = GetFieldSingle(rs, "Lat", true);
  wd.Long = GetFieldSingle(rs, "Long");
  // A missing average or amplitude (Null or -99) is estimated below, never
  // used as a temperature.
  const bool tavMissing = IsMissingStationValue(rs, "tav");
  const bool ampMissing = IsMissingStationValue(rs, "amp");
  if (!tavMissing) wd.tav = GetFieldSingle(rs, "tav");
  if (!ampMissing) wd.amp = GetFieldSingle(rs, "amp");
  wd.Elev = GetFieldSingle(rs, "Elev");
  wd.EvapElevation = 0;
  StationCode = GetFieldString(rs, "StationID");
  rs.Close();
  CompleteTavAmp(WdbConn, StationCode, tavMissing, ampMissing, wd);
  if (FatalErrorOccurred) return;

  db::Recordset hourly(WdbConn, "SELECT [dbnum] FROM [HourlyRain] WHERE [StationID] = ? LIMIT 1",
                       {db::Value(StationCode)});
  if (!hourly.Eof()) {
    wd.HourlyRainFlag = true;
    return;
  }
  wd.HourlyRainFlag = false;
  const std::string stormSql =
      "SELECT * FROM [Storm_Intensity] WHERE [StationID] = ? ORDER BY [Month]";
  db::Recordset storm(WdbConn, stormSql, {db::Value(StationCode)});
  if (storm.Eof()) {
    ReportError(false, "Storm intensity values not found for station '" + StationCode +
                           "' in the weather file '" + WdbConn.path() +
                           "'.  Default values will be used.");
    StormIntensity.Fill(-0.1f);
    return;
  }
  // Each row fills the slot of its own month, so a missing month does not
  // shift the later ones; a month without a row takes the default.
  soil::LayerArray<bool, 1, 12> found{};
  for (; !storm.Eof(); storm.MoveNext()) {
    const int month = GetFieldInteger(storm, "Month");
    if (month < 1 || month > 12 || found[month]) continue;
    StormIntensity[month] = GetFieldSingle(storm, "SIValue");
    found[month] = true;
  }
  std::string missing;
  for (int m = 1; m <= 12; ++m) {
    if (found[m]) continue;
    StormIntensity[m] = -0.1f;
    missing += (missing.empty() ? "" : ", ") + std::to_string(m);
  }
  if (!missing.empty()) {
    ReportError(false, "Storm intensity values not found for month(s) " + missing + " of station " +
                           StationCode + ".  Default values will be used.");
  }
}

void ApplyWeatherMod(float& value, const std::string& op, float amount) {
  const std::string u = Upper(op);
  if (u == "A") {
    value += amount;
  } else if (u == "S") {
    value -= amount;
  } else if (u == "M") {
    value *= amount;
  } else if (u == "R") {
    value = amount;
  } else {
    ReportError(false, "Weather modification string " + op + " is unknown.");
  }
}

float DayLength(WeatherDay& wd, const DateRec& date, const data::EnvMod& env) {
  if (wd.DayLengthTable[1] < 0) {
    constexpr double kRad = 0.01745322222222222;
    // At the poles the formula divides by zero; a latitude just short of them
    // gives the same polar day and night.
    const double lat = std::clamp(static_cast<double>(wd.Lat), -89.99, 89.99);
    const double sinLat = std::sin(lat * kRad);
    const double cosLat = std::cos(lat * kRad);
    for (int day = 1; day <= 366; ++day) {
      const double M = 0.017202 * (day - 3.244);
      const double L = M + 0.03344 * std::sin(M) * (1 - 0.15 * std::sin(M)) - 1.3526;
      const double sinDec = 0.3978 * std::sin(L);
      const double cosDec = std::sqrt(1 - sinDec * sinDec);
      const double x = -(sinDec * sinLat + 0.10471976) / (cosLat * cosDec);
      double hours;
      if (x <= -1) {
        hours = 24;
      } else if (x >= 1) {
        hours = 0;
      } else {
        hours = 24 * std::acos(x) / 3.1415926535;
      }
      wd.DayLengthTable[day] = static_cast<float>(hours);
    }
  }
  const int doy = std::clamp(date.DOY, 1, 366);
  float result = wd.DayLengthTable[doy];
  if (env.Active) ApplyWeatherMod(result, env.DayFac, env.DayAdj);
  return result;
}

namespace {

bool IsAOrROrS(const std::string& op) {
  const std::string u = Upper(op);
  return u == "A" || u == "R" || u == "S";
}

void ReadHourlyRain(db::Recordset& hr, const DateRec& date, DailyWeather& day) {
  day.DayHourlyRain.Fill(0.0f);
  float sum = 0;
  while (!hr.Eof()) {
    const double rowDate =
        DateSerial(GetFieldInteger(hr, "Year"), 1, 1) + GetFieldInteger(hr, "DOY") - 1;
    if (rowDate != date.DateValue) break;
    const int hour = GetFieldInteger(hr, "Hour");
    float amount = GetFieldSingle(hr, "HrPrecip");
    if (hour < 1 || hour > 24) {
      ReportError(false, "Hourly rain for hour " + std::to_string(hour) +
                             " skipped (hours run 1 to 24), date =  " + date.DateText);
    } else {
      if (amount <= MissingNumber) {
        ReportError(false, "Hourly rain missing for hour " + std::to_string(hour) +
                               ", counted as 0, date =  " + date.DateText);
        amount = 0;
      }
      day.DayHourlyRain[hour] = amount * 0.1f;
      sum += day.DayHourlyRain[hour];
    }
    hr.MoveNext();
  }
  if (std::fabs(sum - day.DayRain) > 0.25f) {
    ReportError(false, "Hour & daily rain differ by more than 2.5 mm on " + date.DateText);
  }
}

// A gap of at most this many days in a station's days may be lines the
// weather import could not read (one a day, each quoted by the import), when
// the import left out lines there; a longer one is weather the file never
// had (a season or years without a file), which a few unreadable lines
// among its days do not explain.
constexpr int kGapOfLines = 30;  // [d]

// What a gap of the station's days between day serials last and next owes
// to the weather import: where the import left out lines of the station
// that lay in its file between the days around the gap (Skipped_Lines), and
// so may have held a day the gap lacks, the hint that says so; where it left
// none there (a weather file made before that table existed has no record,
// and so no such lines), nothing; where the record cannot be read, that it
// could not, and why.
std::string SkippedLinesHint(db::Connection& wdb, const std::string& station, double last,
                             double next, long gap) {
  const auto serial = [](const db::Recordset& rs, const char* year, const char* doy,
                         double none) {
    if (rs.GetValue(year).IsNull() || rs.GetValue(doy).IsNull()) return none;
    return DateSerial(GetFieldInteger(rs, year), 1, 1) + GetFieldInteger(rs, doy) - 1;
  };
  try {
    if (!db::FindTable(wdb, "Skipped_Lines")) return "";
    db::Recordset rs(wdb,
                     "SELECT [PrevYear], [PrevDOY], [NextYear], [NextDOY] FROM [Skipped_Lines] "
                     "WHERE [StationID] = ?",
                     {db::Value(station)});
    for (; !rs.Eof(); rs.MoveNext()) {
      // The days the lines may have held lie strictly between the days read
      // around them; one of them must lie strictly between last and next.
      const double from = std::max(last, serial(rs, "PrevYear", "PrevDOY", last));
      const double to = std::min(next, serial(rs, "NextYear", "NextDOY", next));
      if (to - from < 2) continue;
      return gap == 1 ? " (a line the weather import could not read leaves such a gap; the "
                        "import's message quotes the line)"
                      : " (lines the weather import could not read leave such a gap; the "
                        "import's message quotes them)";
    }
  } catch (const db::Error& e) {
    // The sentence of the failure, inside the brackets of the report's own.
    std::string why =
        db::FailureText("the weather file's record of such lines could not be read", e);
    if (!why.empty() && why.back() == '.') why.pop_back();
    return " (whether lines the weather import could not read leave it is not known: " + why + ")";
  }
  return "";
}

// The report of a day the weather rows lack (the current row is of another
// day). A day missing between days the station has in the weather file
// names the station, the file, the days around it and the gap's length, and
// where the gap is short enough and the import left out lines of the
// station there, the unreadable lines that may have left it;
// a day before the station's first is told as the date alone.
std::string MissingDayText(const db::Recordset& rs, const DateRec& date,
                           const WeatherSource& source) {
  const std::string text = "Weather data not found for date =  " + date.DateText;
  const int nextYear = GetFieldInteger(rs, "YEAR"), nextDoy = GetFieldInteger(rs, "DOY");
  const bool rowIsLater = nextYear > date.Year || (nextYear == date.Year && nextDoy > date.DOY);
  if (source.WdbConn == nullptr || !rowIsLater) return text;
  int lastYear = 0, lastDoy = 0;
  try {
    db::Recordset before(*source.WdbConn,
                         "SELECT [Year], [DOY] FROM [Weather] WHERE [StationID] = ? AND ([Year] < "
                         "? OR ([Year] = ? AND [DOY] < ?)) ORDER BY [Year] DESC, [DOY] DESC LIMIT 1",
                         {db::Value(source.StationCode), db::Value(date.Year),
                          db::Value(date.Year), db::Value(date.DOY)});
    if (before.Eof()) return text;
    lastYear = GetFieldInteger(before, "Year");
    lastDoy = GetFieldInteger(before, "DOY");
  } catch (const db::Error& e) {
    return text + ": " +
           db::FailureText("the days station '" + source.StationCode +
                               "' has before it could not be read from the weather file '" +
                               source.WdbConn->path() + "'",
                           e);
  }
  DateRec last, next;
  SetDateFromYearDoy(lastYear, lastDoy, last);
  SetDateFromYearDoy(nextYear, nextDoy, next);
  const long gap = std::lround(next.DateValue - last.DateValue) - 1;  // [d]
  std::string told = text + ": the day is missing for station '" + source.StationCode +
                     "' in the weather file '" + source.WdbConn->path() + "', between " +
                     last.DateText + " and " + next.DateText + ", days the file has: a gap of " +
                     std::to_string(gap) + (gap == 1 ? " day" : " days");
  if (gap <= kGapOfLines)
    told += SkippedLinesHint(*source.WdbConn, source.StationCode, last.DateValue,
                             next.DateValue, gap);
  return told + ".";
}

// A day's value as its warnings show it: with one or two decimals, and in
// the exponent form where those would be a long row of digits ("1E+30").
template <typename T>
std::string ShownValue(T value) {
  return std::fabs(value) < T(1e7) ? Format(value, "#0.0#") : Trim(Str(value));
}

// A value of a weather row as it is stored, and what the run reads of it.
struct StoredValue {
  enum class Kind {
    Empty,       // Null, or no such field
    NotANumber,  // text that reads as no number
    TooLarge,    // a number beyond what a Single holds
    Number,
  };
  Kind kind = Kind::Empty;
  double stored = 0;  // the number stored (TooLarge, Number)
  std::string text;   // the text stored (NotANumber)
  float value = static_cast<float>(MissingNumber);  // as GetFieldSingle reads it

  // The value as a warning quotes it.
  std::string Shown() const {
    switch (kind) {
      case Kind::Empty: return "empty";
      case Kind::NotANumber: return "'" + text + "'";
      case Kind::TooLarge: return ShownValue(stored);
      case Kind::Number: break;
    }
    return ShownValue(value);
  }
  // The number is the missing-value marker of the getters and of the DSSAT
  // files (-99, also written -99.9).
  bool IsMarker() const {
    return kind == Kind::Number &&
           (std::fabs(value - static_cast<float>(MissingNumber)) < 1e-4f ||
            std::fabs(value - -99.9f) < 1e-4f);
  }
};

StoredValue ReadStored(const db::Recordset& rs, const char* field) {
  StoredValue v;
  const int i = rs.FindField(field);
  if (i < 0 || rs.GetValue(i).IsNull()) return v;
  const std::optional<double> n = rs.GetValue(i).ToNumber();
  if (!n) {
    v.kind = StoredValue::Kind::NotANumber;
    v.text = rs.GetValue(i).ToText();
  } else {
    v.stored = *n;
    if (std::fabs(*n) <= std::numeric_limits<float>::max()) {
      v.kind = StoredValue::Kind::Number;
      v.value = static_cast<float>(*n);
    } else {
      v.kind = StoredValue::Kind::TooLarge;
    }
  }
  return v;
}

// A day's minimum or maximum temperature that the run can use: a number of
// -90 or more. Any other is a fatal report that quotes the value as it
// stands: an empty one "NULL value for minimum temperature, date =  " and
// the date text; the missing-value marker "Missing value (-99.0) for ...";
// another number below -90 (which counts as missing) "Value (-95.0) below
// -90 for ..., which counts as missing"; one that cannot be read by what it
// is.
std::optional<float> DayTemperature(const StoredValue& v, const char* what, const DateRec& date) {
  using Kind = StoredValue::Kind;
  if (v.kind == Kind::Number && !IsMissingValue(v.value)) return v.value;
  const std::string day = ", date =  " + date.DateText;
  std::string text;
  if (v.kind == Kind::Empty) {
    text = std::string("NULL value for ") + what + day;
  } else if (v.kind == Kind::NotANumber) {
    text = "Value (" + v.Shown() + ") not a number for " + what + day;
  } else if (v.stored > 0) {
    text = "Value (" + v.Shown() + ") too large to be read for " + what + day;
  } else if (v.IsMarker()) {
    text = "Missing value (" + v.Shown() + ") for " + what + day;
  } else {
    text = "Value (" + v.Shown() + ") below -90 for " + what + ", which counts as missing" + day;
  }
  ReportError(true, text);
  return std::nullopt;
}

// A day's rain or solar radiation that the run can use: a number of 0 or
// more. Any other gets a warning and the run takes `instead` for it: a
// negative number "Negative value (-5.0) for solar radiation, date =  " and
// the date text; the missing-value marker and an empty value "Missing value
// (-99.0) for ..., taken as <instead>, ..."; a number too large to be read,
// or text, by what it is.
std::optional<float> DayAmount(const StoredValue& v, const char* what, const char* instead,
                               const DateRec& date) {
  using Kind = StoredValue::Kind;
  if (v.kind == Kind::Number && v.value >= 0) return v.value;
  const std::string taken = std::string(", taken as ") + instead + ", date =  " + date.DateText;
  std::string text;
  if (v.kind == Kind::Empty || v.IsMarker()) {
    text = "Missing value (" + v.Shown() + ") for " + what + taken;
  } else if (v.kind == Kind::NotANumber) {
    text = "Value (" + v.Shown() + ") not a number for " + what + taken;
  } else if (v.stored > 0) {
    text = "Value (" + v.Shown() + ") too large to be read for " + what + taken;
  } else {
    text = "Negative value (" + v.Shown() + ") for " + what + ", date =  " + date.DateText;
  }
  ReportError(false, text);
  return std::nullopt;
}

// The warning of a value outside its limits in the dictionary, in the form
// of the other warnings of a day's values: the run uses it as stored.
void CheckLimits(float value, const ValueLimits& limits, const char* what, const DateRec& date) {
  const auto warn = [&](const char* side, const char* which, float limit) {
    ReportError(false, "Value (" + ShownValue(value) + ") " + side + " the data dictionary's " +
                           which + " (" + Trim(Str(limit)) + ") for " + what +
                           ", used as stored, date =  " + date.DateText);
  };
  if (limits.Min && value < *limits.Min) warn("below", "minimum", *limits.Min);
  if (limits.Max && value > *limits.Max) warn("above", "maximum", *limits.Max);
}

}  // namespace

void ReadDailyWeather(const db::Recordset& rs, db::Recordset* HourlyRs, WeatherDay& wd,
                      const data::EnvMod& env, const DateRec& date, DailyWeather& day,
                      const WeatherSource& source) {
  bool fatal = false;
  if (GetFieldInteger(rs, "YEAR") != date.Year || GetFieldInteger(rs, "DOY") != date.DOY) {
    ReportError(true, MissingDayText(rs, date, source));
    fatal = true;
  } else {
    // Each value is checked once: one the run cannot use by its own
    // report, any other against its limits.
    const std::optional<float> tmin =
        DayTemperature(ReadStored(rs, "TMIN"), "minimum temperature", date);
    if (tmin) {
      CheckLimits(*tmin, source.Limits.TMIN, "minimum temperature", date);
      day.DayTmin = *tmin;
    } else {
      fatal = true;
    }
    const std::optional<float> tmax =
        DayTemperature(ReadStored(rs, "TMAX"), "maximum temperature", date);
    if (tmax) {
      CheckLimits(*tmax, source.Limits.TMAX, "maximum temperature", date);
      day.DayTmax = *tmax;
    } else {
      fatal = true;
    }
    if (tmin && tmax && *tmin > *tmax) {
      ReportError(false, "Minimum temperature (" + ShownValue(*tmin) +
                             ") above maximum temperature (" + ShownValue(*tmax) +
                             "), date =  " + date.DateText);
    }
    if (const auto rain = DayAmount(ReadStored(rs, "RAIN"), "precipitation", "0 mm", date)) {
      CheckLimits(*rain, source.Limits.RAIN, "precipitation", date);
      day.DayRain = *rain * 0.1f;
    } else {
      day.DayRain = 0;
    }
    if (const auto srad =
            DayAmount(ReadStored(rs, "SRAD"), "solar radiation", "1 MJ/m2", date)) {
      CheckLimits(*srad, source.Limits.SRAD, "solar radiation", date);
      day.DaySrad = *srad;
    } else {
      day.DaySrad = 1;
    }
  }
  if (wd.HourlyRainFlag && HourlyRs != nullptr && HourlyRs->IsOpen()) {
    ReadHourlyRain(*HourlyRs, date, day);
  }
  if (fatal) return;
  if (env.Active) {
    ApplyWeatherMod(day.DaySrad, env.RadFac, env.RadAdj);
    ApplyWeatherMod(day.DayTmax, env.TxFac, env.TxAdj);
    ApplyWeatherMod(day.DayTmin, env.TnFac, env.TnAdj);
    const bool mm = IsAOrROrS(env.PrcFac);
    ApplyWeatherMod(day.DayRain, env.PrcFac, mm ? env.PrcAdj * 0.1f : env.PrcAdj);
    // Rain taken away below nothing is no rain.
    day.DayRain = std::max(0.0f, day.DayRain);
    if (wd.HourlyRainFlag) {
      for (int h = 1; h <= 24; ++h) {
        ApplyWeatherMod(day.DayHourlyRain[h], env.PrcFac,
                        mm ? env.PrcAdj * 0.1f / 24.0f : env.PrcAdj);
        day.DayHourlyRain[h] = std::max(0.0f, day.DayHourlyRain[h]);
      }
    }
  }
  day.DayLengthHours = DayLength(wd, date, env);
}

}  // namespace kelvo::crop
