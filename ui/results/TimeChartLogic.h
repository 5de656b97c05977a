// What the time chart draws, without a window: the two tables of values the
// time-chart window fills its charts with from rows of daily weather (the
// sequential chart over decimal years and the day-of-year chart with one
// series per column and year), and the dates of its time filter turned into
// decimal years. The time-chart window calls these; tests check them headless.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelvo::timechart {

// One daily row as the chart reads it. A missing Year or DOY is nullopt, and
// so is a missing (Null) value: the chart leaves a gap there.
struct DayRow {
  std::optional<int> year;                    // Year [yr]
  std::optional<int> doy;                     // DOY, 1 = 1 January [d]
  std::vector<std::optional<double>> values;  // one per charted column, in column order
};

// The cells of new series for an XY chart: series k (from 1) owns columns
// 2k - 1 (X) and 2k (Y). Rows and columns count from 1.
struct ChartPart {
  int rows = 0;
  int columns = 0;
  std::vector<std::optional<double>> cells;  // row-major, rows x columns
  std::vector<std::string> rowLabels;        // one per row
  std::vector<std::string> legends;          // one per series

  std::optional<double> At(int row, int column) const;
  void Set(int row, int column, std::optional<double> value);
};

struct TimeChartParts {
  // One row per daily row in their order; X the decimal year, row labels
  // the date ("05-JAN-1992"); one series per column, legend the caption.
  ChartPart sequential;
  // The rows of each year group from row 1 on, X the day of year; one series
  // per year group and column, year by year and column by column within a
  // year, legend the caption, " - " and the year with its sign blank
  // ("TMAX -  1992"). Rows: the day-of-year span of all rows, or the longest
  // year group when that is longer (repeated or unsorted days). Row q is
  // labelled with the DOY of the last daily row placed in it.
  ChartPart dayOfYear;
  int yearGroups = 0;  // runs of rows with the same Year, in order
};

// Builds both tables from the rows for the columns with these captions.
TimeChartParts BuildTimeChart(const std::vector<std::string>& captions,
                              const std::vector<DayRow>& rows);

// Year + DOY / 366 in a leap year, else / 365: the sequential chart's X.
double DecimalYearOf(int year, int doy);

// A date of the time filter as a decimal year. The four forms: "yyyy" (the
// to date reaches the end of that year: yyyy + 1), "yyyy.nn" (the number
// itself), "mm/yyyy" (the first day of the month, or its last day for the to
// date) and "mm/dd/yyyy". A text of another form, or one naming no real day
// (month 13, day 0, 31 April, letters), is refused with the message to show.
struct FilterDate {
  bool ok = false;
  double value = 0;     // decimal year [yr]
  std::string message;  // why the text was refused
};
FilterDate FilterDateValue(const std::string& text, bool toDate);

// The message for a from date that is not before the to date.
inline constexpr const char* kFromAfterTo =
    "The from date must be earlier than the to date.";

}  // namespace kelvo::timechart
