// The statistics report without a window: the summary of a column's values
// (count, sum, average, minimum, maximum, sample standard deviation and
// variance) and the lines of stats.txt that the statistics window writes
// and shows. Missing values never reach these functions: the windows that
// hand over a column leave its empty cells out.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace kelvo::stats {

// The statistics boxes of the window, in the order of their lines.
enum Box { Average = 0, MinMax = 1, Sum = 2, Count = 3, StdDev = 4, Variance = 5 };
using Boxes = std::array<bool, 6>;

struct Summary {
  long n = 0;           // values counted
  double sum = 0;       // sum of the values
  double mean = 0;      // sum / n (n > 0)
  double min = 0;       // smallest value (n > 0)
  double max = 0;       // largest value (n > 0)
  double variance = 0;  // sum of squared deviations / (n - 1) (n > 1)
};

// Sums in double precision; the variance from the deviations from the mean.
Summary Summarise(const std::vector<double>& values);

// The block of one field: one line per ticked box, labels of 19 characters
// ("  Average        = "), values in the form "####0.00000" (as single-
// precision numbers) and the count as "####0.0". A statistic that needs
// more values than there are reads "no data" (none) or "undefined for one
// value" (the standard deviation and variance of one value).
std::vector<std::string> StatisticsBlock(const std::vector<double>& values, const Boxes& boxes);

// The whole report: for each field, "Field: " and its name, an empty line,
// its block and an empty line; then an empty line and "End of report.".
std::vector<std::string> StatisticsReport(
    const std::vector<std::pair<std::string, std::vector<double>>>& fields, const Boxes& boxes);

}  // namespace kelvo::stats
