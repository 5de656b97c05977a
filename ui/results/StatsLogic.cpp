// The statistics report (see StatsLogic.h).
#include "ui/results/StatsLogic.h"

#include <algorithm>
#include <cmath>

#include "foundation/Numeric.h"

namespace kelvo::stats {

// Turns columns of numbers into the text lines of a statistics report. StatisticsReport takes the
// fields in the order given and asks StatisticsBlock for the lines of each; StatisticsBlock
// reduces the values with Summarise and formats what the ticked boxes ask for. No state is kept
// between calls.
Summary Summarise(const std::vector<double>& values) {
  Summary s;
  s.n = static_cast<long>(values.size());
  if (s.n == 0) return s;
  s.min = s.max = values.front();
  for (double v : values) {
    s.sum += v;
    if (v > s.max) s.max = v;
    else if (v < s.min) s.min = v;
  }
  s.mean = s.sum / static_cast<double>(s.n);
  if (s.n > 1) {
    double squares = 0;
    for (double v : values) squares += (v - s.mean) * (v - s.mean);
    // For 2, 4 and 9 the mean is 5, the squares add up to 9 + 1 + 16 = 26, and the variance is 26
    // / 2 = 13.
    s.variance = squares / static_cast<double>(s.n - 1);
  }
  return s;
}

namespace {

constexpr const char* kNoData = "no data";
constexpr const char* kOneValue = "undefined for one value";

// The values are single-precision numbers: shown with 7 significant digits.
std::string Number(double v) { return Format(static_cast<float>(v), "####0.00000"); }

}  // namespace

std::vector<std::string> StatisticsBlock(const std::vector<double>& values, const Boxes& boxes) {
  const Summary s = Summarise(values);
  const bool any = s.n > 0;
  std::vector<std::string> lines;
  auto line = [&](const char* label, const std::string& value) {
    lines.push_back(std::string(label) + value);
  };
  // The count is tested, not the variance: for one value the variance keeps its initial 0, and a
  // printed 0.00000 would read as values that do not differ.
  auto spread = [&](double v) { return s.n > 1 ? Number(v) : any ? kOneValue : kNoData; };
  if (boxes[Average]) line("  Average        = ", any ? Number(s.mean) : kNoData);
  if (boxes[MinMax]) {
    line("  Minimum        = ", any ? Number(s.min) : kNoData);
    line("  Maximum        = ", any ? Number(s.max) : kNoData);
  }
  if (boxes[Sum]) line("  Sum            = ", any ? Number(s.sum) : kNoData);
  if (boxes[Count]) line("  Count          = ", Format(static_cast<double>(s.n), "####0.0"));
  if (boxes[StdDev]) line("  Std. Dev.      = ", spread(std::sqrt(s.variance)));
  if (boxes[Variance]) line("  Variance       = ", spread(s.variance));
  return lines;
}

std::vector<std::string> StatisticsReport(
    const std::vector<std::pair<std::string, std::vector<double>>>& fields, const Boxes& boxes) {
  std::vector<std::string> lines;
  for (const auto& [name, values] : fields) {
    lines.push_back("Field: " + name);
    lines.emplace_back();
    for (std::string& l : StatisticsBlock(values, boxes)) lines.push_back(std::move(l));
    lines.emplace_back();
  }
  lines.emplace_back();
  lines.emplace_back("End of report.");
  return lines;
}

}  // namespace kelvo::stats
