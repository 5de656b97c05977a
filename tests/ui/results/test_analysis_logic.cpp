// The time chart's tables and filter dates and the statistics report,
// checked headless against hand-computed values.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Calendar.h"
#include "ui/results/StatsLogic.h"
#include "ui/results/TimeChartLogic.h"

namespace kelvo {
namespace {

using timechart::DayRow;

// Daily rows of the years, every day of each, with the value of f(year, doy).
std::vector<DayRow> Days(int firstYear, int lastYear, double (*f)(int, int), int firstDay = 1) {
  std::vector<DayRow> rows;
  for (int y = firstYear; y <= lastYear; ++y)
    for (int d = (y == firstYear ? firstDay : 1); d <= (IsLeapYear(y) ? 366 : 365); ++d)
      rows.push_back({y, d, {f(y, d)}});
  return rows;
}

double Tmax(int year, int doy) { return (year - 1990) * 100 + doy * 0.1; }

TEST(TimeChartTables, OneColumnOverTwoYears) {
  const timechart::TimeChartParts p = timechart::BuildTimeChart({"TMAX"}, Days(1992, 1993, Tmax));
  const timechart::ChartPart& s = p.sequential;
  EXPECT_EQ(s.rows, 731);
  EXPECT_EQ(s.columns, 2);
  EXPECT_DOUBLE_EQ(*s.At(1, 1), 1992 + 1.0 / 366);
  EXPECT_DOUBLE_EQ(*s.At(731, 1), 1994.0);
  EXPECT_DOUBLE_EQ(*s.At(366, 1), 1993.0);  // day 366 of the leap year
  EXPECT_DOUBLE_EQ(*s.At(5, 2), Tmax(1992, 5));
  EXPECT_EQ(s.rowLabels[4], "05-JAN-1992");
  EXPECT_EQ(s.legends, std::vector<std::string>{"TMAX"});

  const timechart::ChartPart& d = p.dayOfYear;
  EXPECT_EQ(p.yearGroups, 2);
  EXPECT_EQ(d.rows, 366);
  EXPECT_EQ(d.columns, 4);
  EXPECT_EQ(d.legends, (std::vector<std::string>{"TMAX -  1992", "TMAX -  1993"}));
  EXPECT_DOUBLE_EQ(*d.At(1, 1), 1);
  EXPECT_DOUBLE_EQ(*d.At(1, 4), Tmax(1993, 1));
  // Row 366 holds only 1992's last day.
  EXPECT_DOUBLE_EQ(*d.At(366, 1), 366);
  EXPECT_DOUBLE_EQ(*d.At(366, 2), Tmax(1992, 366));
  EXPECT_FALSE(d.At(366, 3));
  EXPECT_FALSE(d.At(366, 4));
  EXPECT_EQ(d.rowLabels[0], "1");
  EXPECT_EQ(d.rowLabels[365], "366");
}

TEST(TimeChartTables, SeriesOrderGapsAndOddRows) {
  // Two columns over two years: year by year, column by column.
  std::vector<DayRow> rows = {{1992, 1, {1.0, 2.0}}, {1992, 2, {3.0, std::nullopt}},
                              {1993, 1, {5.0, 6.0}}};
  timechart::TimeChartParts p = timechart::BuildTimeChart({"TMAX", "TMIN"}, rows);
  EXPECT_EQ(p.sequential.columns, 4);
  EXPECT_EQ(p.dayOfYear.columns, 8);
  EXPECT_EQ(p.dayOfYear.legends, (std::vector<std::string>{"TMAX -  1992", "TMIN -  1992",
                                                           "TMAX -  1993", "TMIN -  1993"}));
  // A missing value leaves a gap; its X stays.
  EXPECT_FALSE(p.sequential.At(2, 4));
  EXPECT_TRUE(p.sequential.At(2, 3));
  EXPECT_DOUBLE_EQ(*p.dayOfYear.At(1, 6), 5.0);

  // Days from day 100: the first goes to row 1 with X 100; the rows span the
  // days of all years.
  p = timechart::BuildTimeChart({"TMAX"}, Days(1992, 1993, Tmax, 100));
  EXPECT_DOUBLE_EQ(*p.dayOfYear.At(1, 1), 100);
  EXPECT_DOUBLE_EQ(*p.dayOfYear.At(1, 3), 1);
  EXPECT_EQ(p.dayOfYear.rows, 366);

  // Years are counted as runs; repeated days never overflow the rows; a row
  // without a year or day is charted without X and label.
  rows = {{1992, 5, {1.0}}, {1993, 5, {2.0}}, {1992, 5, {3.0}}, {1992, 5, {4.0}},
          {std::nullopt, 6, {5.0}}};
  p = timechart::BuildTimeChart({"RAIN"}, rows);
  EXPECT_EQ(p.yearGroups, 4);
  EXPECT_EQ(p.dayOfYear.rows, 2);
  EXPECT_DOUBLE_EQ(*p.dayOfYear.At(2, 6), 4.0);
  EXPECT_EQ(p.sequential.rowLabels[4], "");
  EXPECT_FALSE(p.sequential.At(5, 1));
  EXPECT_DOUBLE_EQ(*p.dayOfYear.At(1, 7), 6);
  EXPECT_TRUE(timechart::BuildTimeChart({"RAIN"}, {}).sequential.rows == 0);
}

TEST(TimeChartFilter, TheFourFormsAndTheRefusals) {
  struct Case {
    const char* text;
    bool to;
    double value;  // NAN: refused
  };
  const Case cases[] = {
      {"1992", false, 1992.0},
      {"1992", true, 1993.0},
      {" 1992.5 ", false, 1992.5},
      {"1993.25", true, 1993.25},  // no added year for a fraction
      {"6/1992", false, 1992 + 153.0 / 366},
      {"6/1992", true, 1992 + 182.0 / 366},
      {"6/1/1992", false, 1992 + 153.0 / 366},
      {"2/1992", true, 1992 + 60.0 / 366},
      {"2/1993", true, 1993 + 59.0 / 365},
      {"12/31/1993", true, 1994.0},
      {"2/29/1992", false, 1992 + 60.0 / 366},
      {"13/1992", false, NAN},
      {"0/1992", true, NAN},
      {"4/31/1992", false, NAN},
      {"2/29/1993", false, NAN},
      {"6/0/1992", false, NAN},
      {"ab/1992", false, NAN},
      {"1992x", false, NAN},
      {"1992.", false, NAN},
      {"6/", false, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const timechart::FilterDate d = timechart::FilterDateValue(c.text, c.to);
    if (std::isnan(c.value)) {
      EXPECT_FALSE(d.ok);
      EXPECT_NE(d.message.find("is not a valid date"), std::string::npos);
    } else {
      ASSERT_TRUE(d.ok) << d.message;
      EXPECT_NEAR(d.value, c.value, 1e-12);
    }
  }
  const timechart::FilterDate slashes = timechart::FilterDateValue("1/2/3/1992", false);
  EXPECT_FALSE(slashes.ok);
  EXPECT_EQ(slashes.message,
            "Unrecognized date format, specify dates as 'mm/yyyy' or 'mm/dd/yyyy'.");
}

TEST(StatisticsReport, HandComputedBlockAndLayout) {
  const stats::Boxes all{true, true, true, true, true, true};
  // 2 4 4 4 5 5 7 9: sum 40, mean 5, squared deviations 32, variance 32/7.
  const std::vector<double> values{2, 4, 4, 4, 5, 5, 7, 9};
  EXPECT_EQ(stats::StatisticsBlock(values, all),
            (std::vector<std::string>{"  Average        = 5.00000", "  Minimum        = 2.00000",
                                      "  Maximum        = 9.00000", "  Sum            = 40.00000",
                                      "  Count          = 8.0", "  Std. Dev.      = 2.13809",
                                      "  Variance       = 4.57143"}));
  // Negative values, and only the minimum and maximum.
  stats::Boxes minMax{};
  minMax[stats::MinMax] = true;
  EXPECT_EQ(stats::StatisticsBlock({-0.5, -3.25, 1.5}, minMax),
            (std::vector<std::string>{"  Minimum        = -3.25000", "  Maximum        = 1.50000"}));
  // No values, and a single value: no number where none can be given.
  EXPECT_EQ(stats::StatisticsBlock({}, all),
            (std::vector<std::string>{"  Average        = no data", "  Minimum        = no data",
                                      "  Maximum        = no data", "  Sum            = no data",
                                      "  Count          = 0.0", "  Std. Dev.      = no data",
                                      "  Variance       = no data"}));
  const std::vector<std::string> one = stats::StatisticsBlock({3.5}, all);
  EXPECT_EQ(one[0], "  Average        = 3.50000");
  EXPECT_EQ(one[5], "  Std. Dev.      = undefined for one value");
  EXPECT_EQ(one[6], "  Variance       = undefined for one value");

  // The report: a block per field, an empty line after each, then the end.
  stats::Boxes count{};
  count[stats::Count] = true;
  EXPECT_EQ(stats::StatisticsReport({{"A", {1, 2}}, {"B", {}}}, count),
            (std::vector<std::string>{"Field: A", "", "  Count          = 2.0", "", "Field: B", "",
                                      "  Count          = 0.0", "", "", "End of report."}));
  EXPECT_EQ(stats::StatisticsReport({{"A", {1}}}, stats::Boxes{}),
            (std::vector<std::string>{"Field: A", "", "", "", "End of report."}));
}

}  // namespace
}  // namespace kelvo
