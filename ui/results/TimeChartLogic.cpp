// The time chart's tables and filter dates (see TimeChartLogic.h).
#include "ui/results/TimeChartLogic.h"

#include <algorithm>
#include <cctype>

#include "foundation/Calendar.h"
#include "foundation/Numeric.h"

namespace kelvo::timechart {

// Lays daily rows out as two tables for XY charts and turns typed filter dates into decimal years.
// BuildTimeChart passes over the rows twice: the first pass finds the sizes, Shape makes the
// tables with every cell a gap, and the second pass fills them through Set. DecimalYearOf gives
// both the X values of the sequential chart and the value of a date typed with slashes, so the two
// lie on one scale.
std::optional<double> ChartPart::At(int row, int column) const {
  if (row < 1 || row > rows || column < 1 || column > columns) return std::nullopt;
  return cells[static_cast<size_t>(row - 1) * columns + (column - 1)];
}

// Row and column must lie within the sizes given to Shape, as no range is checked here. With 4
// columns, row 2 and column 3 address cell 1 * 4 + 2 = 6.
void ChartPart::Set(int row, int column, std::optional<double> value) {
  cells[static_cast<size_t>(row - 1) * columns + (column - 1)] = value;
}

namespace {

void Shape(ChartPart& part, int rows, int columns) {
  part.rows = rows;
  part.columns = columns;
  part.cells.assign(static_cast<size_t>(rows) * columns, std::nullopt);
  part.rowLabels.assign(static_cast<size_t>(rows), std::string());
}

}  // namespace

double DecimalYearOf(int year, int doy) {
  DateRec d;
  SetDateFromYearDoy(year, doy, d);
  return d.FracYear;
}

TimeChartParts BuildTimeChart(const std::vector<std::string>& captions,
                              const std::vector<DayRow>& rows) {
  TimeChartParts out;
  const int n = static_cast<int>(captions.size());

  // First pass: the day-of-year span, the year groups and the longest group.
  int lowDoy = 365, highDoy = 1, longest = 0, run = 0;
  std::vector<std::optional<int>> groupYears;
  for (size_t i = 0; i < rows.size(); ++i) {
    const DayRow& r = rows[i];
    if (r.doy) {
      lowDoy = std::min(lowDoy, *r.doy);
      highDoy = std::max(highDoy, *r.doy);
    }
    // A group is a run of neighbouring rows, so a year that comes back after another one opens a
    // second group. Two missing years compare equal and share one.
    if (i == 0 || r.year != rows[i - 1].year) {
      groupYears.push_back(r.year);
      run = 0;
    }
    longest = std::max(longest, ++run);
  }
  out.yearGroups = static_cast<int>(groupYears.size());

  ChartPart& seq = out.sequential;
  Shape(seq, static_cast<int>(rows.size()), 2 * n);
  for (const std::string& c : captions) seq.legends.push_back(c);

  ChartPart& doyPart = out.dayOfYear;
  // Days 100 to 102 span 3 rows; with day 101 stored twice the group needs 4, so 4 are made and q
  // below stays inside the table. When no row has a DOY the span is 1 - 365 + 1 = -363 and the
  // longest group decides.
  Shape(doyPart, std::max(highDoy - lowDoy + 1, longest), 2 * n * out.yearGroups);
  for (const std::optional<int>& year : groupYears)
    for (const std::string& c : captions)
      doyPart.legends.push_back(c + " - " + (year ? Str(*year) : std::string()));

  // Second pass: chart row r of the sequential chart is the r-th daily row;
  // the day-of-year chart fills each year group from its row 1.
  int y = -1, q = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const DayRow& d = rows[i];
    const int r = static_cast<int>(i) + 1;
    if (i == 0 || d.year != rows[i - 1].year) {
      ++y;
      q = 1;
    } else {
      ++q;
    }
    const bool dated = d.year && d.doy;
    if (dated) {
      DateRec rec;
      SetDateFromYearDoy(*d.year, *d.doy, rec);
      seq.rowLabels[r - 1] = rec.DateText;
    }
    doyPart.rowLabels[q - 1] = d.doy ? Trim(Str(*d.doy)) : std::string();
    const std::optional<double> x1 =
        dated ? std::optional<double>(DecimalYearOf(*d.year, *d.doy)) : std::nullopt;
    const std::optional<double> x2 =
        d.doy ? std::optional<double>(*d.doy) : std::nullopt;
    for (int j = 1; j <= n; ++j) {
      // A row with fewer values than captions yields gaps rather than a read past its end.
      const std::optional<double> value =
          j <= static_cast<int>(d.values.size()) ? d.values[j - 1] : std::nullopt;
      seq.Set(r, 2 * j - 1, x1);
      seq.Set(r, 2 * j, value);
      // With 2 captions, the second year (y = 1) and j = 1 give p = 2 * 3 - 1 = 5, because the
      // first year's two series own columns 1 to 4.
      const int p = 2 * (y * n + j) - 1;
      doyPart.Set(q, p, x2);
      doyPart.Set(q, p + 1, value);
    }
  }
  return out;
}

namespace {

bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A whole number written in digits only (after trimming).
std::optional<int> WholeNumber(const std::string& text) {
  const std::string t = Trim(text);
  // At most 6 digits reach stoi, so the number fits an int and no exception is thrown.
  if (!AllDigits(t) || t.size() > 6) return std::nullopt;
  return std::stoi(t);
}

std::string Refusal(const std::string& text) {
  return "'" + text +
         "' is not a valid date.  Specify dates as 'yyyy', 'yyyy.nn', 'mm/yyyy' or "
         "'mm/dd/yyyy'.";
}

constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;

}  // namespace

FilterDate FilterDateValue(const std::string& text, bool toDate) {
  FilterDate out;
  const std::string t = Trim(text);
  const auto slashes = std::count(t.begin(), t.end(), '/');
  if (slashes >= 3) {
    out.message = "Unrecognized date format, specify dates as 'mm/yyyy' or 'mm/dd/yyyy'.";
    return out;
  }
  // Set ahead of the checks so that each early return below carries the refusal; the accepting
  // paths clear it.
  out.message = Refusal(t);
  if (slashes == 0) {
    // yyyy or yyyy.nn: digits with at most one full stop.
    const auto stop = t.find('.');
    const std::string whole = t.substr(0, stop);
    const std::string fraction = stop == std::string::npos ? "" : t.substr(stop + 1);
    if (!AllDigits(whole) || (stop != std::string::npos && !AllDigits(fraction))) return out;
    const double value = Val(t);
    if (value < kMinYear || value > kMaxYear + 1) return out;
    out.value = stop == std::string::npos && toDate ? value + 1 : value;
    out.ok = true;
    out.message.clear();
    return out;
  }
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    const auto at = t.find('/', start);
    // An empty piece, as in 3//1992, is kept as a part and then refused by WholeNumber.
    parts.push_back(t.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  std::vector<int> numbers;
  for (const std::string& p : parts) {
    const std::optional<int> v = WholeNumber(p);
    if (!v) return out;
    numbers.push_back(*v);
  }
  const int month = numbers.front();
  const int year = numbers.back();
  if (month < 1 || month > 12 || year < kMinYear || year > kMaxYear) return out;
  // DaysInMonth is given no year, so the leap day is settled here: 2/1992 as a to date ends on day
  // 29.
  const int lastDay = month == 2 && IsLeapYear(year) ? 29 : DaysInMonth(month);
  int day = 1;
  if (numbers.size() == 3) {
    day = numbers[1];
    if (day < 1 || day > lastDay) return out;
  } else if (toDate) {
    day = lastDay;
  }
  out.value = DecimalYearOf(year, DayOfYear(year, month, static_cast<std::int16_t>(day)));
  out.ok = true;
  out.message.clear();
  return out;
}

}  // namespace kelvo::timechart
