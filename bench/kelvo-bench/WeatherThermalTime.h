// kelvo-bench thermal-time (WeatherThermalTime.cpp).
#pragma once

#include <string>
#include <vector>

namespace kelvo::bench {

// kelvo-bench thermal-time --tbase TB --topt TO FILE.WTH...: imports the
// weather files of one station (the first four characters of each name)
// into a scratch copy of the weather template and prints one line per day
// in date order, "YEAR DOY TMAX TMIN TT": TT is the simple crop's
// ThermalTime with base TB and optimum TO, from the temperatures alone
// (drought, nitrogen and phosphorus factors 1; cold, heat and day length as
// a planted crop has them). A day without both temperatures prints "YEAR DOY
// missing". Returns 2 on bad arguments; throws when a file is refused.
int PrintWeatherThermalTime(const std::vector<std::string>& args, const std::string& templateWdb);

}  // namespace kelvo::bench
