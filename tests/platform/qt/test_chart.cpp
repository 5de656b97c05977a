// The chart control: series built from the grid, gaps, axes, markers, bar
// charts, date axis, printing and copying.
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDateTimeAxis>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPrinter>
#include <QScatterSeries>
#include <QTemporaryDir>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/qt/ChartControl.h"

using kelvo::qt::AxisStyle;
using kelvo::qt::ChartAxis;
using kelvo::qt::ChartControl;
using kelvo::qt::ChartKind;
using kelvo::qt::SeriesStyle;

namespace {

// Fills a chart from rows of texts, one text per column ("" is missing).
void Fill(ChartControl& chart, const std::vector<std::vector<QString>>& rows) {
  // The column count comes from the first row alone, so rows must hold at least one row and no row
  // should be longer than the first. Both counts are set before any text, because the grid ignores
  // a cell outside its size.
  chart.SetRowCount(static_cast<int>(rows.size()));
  chart.SetColumnCount(static_cast<int>(rows.front().size()));
  // The vectors count from 0 and the grid from 1: rows[0][0] goes to cell (1, 1).
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      chart.SetDataText(static_cast<int>(r + 1), static_cast<int>(c + 1), rows[r][c]);
}

// The series whose legend entry shows the name (the first part of a line).
QList<QAbstractSeries*> PartsOf(QChart* chart, const QString& name) {
  // A line broken by gaps is several series, of which only the first carries the name. An unnamed
  // series therefore belongs to the last named one before it: with the names "SW1", "", "SW2", "",
  // asking for "SW1" gives the first two. This relies on the chart keeping its series in the order
  // they were added.
  QList<QAbstractSeries*> parts;
  bool inSeries = false;
  for (QAbstractSeries* s : chart->series()) {
    if (!s->name().isEmpty()) inSeries = s->name() == name;
    if (inSeries) parts.append(s);
  }
  return parts;
}

QAbstractAxis* AxisAt(QChart* chart, Qt::Alignment alignment) {
  // Gives the first axis on that side, or null where the chart has none; some tests expect the
  // null.
  for (QAbstractAxis* a : chart->axes())
    if (a->alignment() == alignment) return a;
  return nullptr;
}

// A chart on screen rebuilt with another X range shows only the new axis:
// no label of the earlier build stays drawn.
TEST(ChartControl, ARebuildOnScreenLeavesNoLabelsOfTheEarlierAxes) {
  ChartControl chart;
  chart.resize(600, 400);
  chart.show();
  chart.SetChartType(16);
  chart.SetRowCount(100);
  chart.SetColumnCount(2);
  // X runs from 1975.03 to 1978, so the first build has a label at 1977.0 that the second range
  // leaves out.
  for (int r = 1; r <= 100; ++r) {
    chart.SetValue(r, 1, 1975 + r * 0.03);
    chart.SetValue(r, 2, r % 10);
  }
  // The texts are read from the scene and not from the axes, since a label left behind by a
  // removed axis would be found only there.
  auto shownTexts = [&chart] {
    QStringList texts;
    for (QGraphicsItem* item : chart.chart()->scene()->items())
      if (auto* t = dynamic_cast<QGraphicsTextItem*>(item); t && t->isVisible())
        texts << t->toPlainText();
    return texts;
  };
  chart.Refresh();
  QApplication::processEvents();
  // Without this label in the first build, its absence after the second would prove nothing.
  ASSERT_TRUE(shownTexts().contains("1977.0"));
  // Starting from the style in force changes the range and leaves the other settings of the axis
  // as they were.
  AxisStyle x = chart.Axis(ChartAxis::X);
  x.min = 1976.2;
  x.max = 1976.8;
  chart.SetAxis(ChartAxis::X, x);
  chart.Refresh();
  QApplication::processEvents();
  EXPECT_FALSE(shownTexts().contains("1977.0"));
  EXPECT_FALSE(shownTexts().contains("1975.0"));
}

}  // namespace

TEST(ChartControl, DateTicksOnlyForCalendarYears) {
  struct Case { double low, high; bool ticks; };
  const double inf = std::numeric_limits<double>::infinity();
  // Ticks need both ends to be finite, in order and within the calendar. One good end is not
  // enough (2001 to 1e12 gives none), while a span as short as 0.01 year, under four days, still
  // gets them.
  for (const Case& c : {Case{2001.0, 2003.0, true}, Case{2001.5, 2001.51, true},
                        Case{1e300, 2e300, false}, Case{-2e300, -1e300, false},
                        Case{2001.0, 1e12, false}, Case{-inf, 2001.0, false},
                        Case{2001.0, std::nan(""), false}, Case{2003.0, 2001.0, false}})
    EXPECT_EQ(!kelvo::qt::DecimalYearTicks(c.low, c.high).empty(), c.ticks) << c.low << " " << c.high;
}

TEST(ChartControl, TypeCodesMapToKinds) {
  ChartControl chart;
  // The order matters, as one chart goes through all the codes: the refused 14 and 13 come after
  // 16, so the XY expected beside them is the kind kept from before.
  const struct { int code; bool accepted; ChartKind kind; } cases[] = {
      {1, true, ChartKind::Bar}, {0, true, ChartKind::Bar}, {3, true, ChartKind::Line},
      {2, true, ChartKind::Line}, {16, true, ChartKind::XY}, {14, false, ChartKind::XY},
      {13, false, ChartKind::XY}};
  for (const auto& c : cases) {
    EXPECT_EQ(chart.SetChartType(c.code), c.accepted) << c.code;
    EXPECT_EQ(chart.Kind(), c.kind) << c.code;
  }
  EXPECT_EQ(chart.ChartType(), 16);
}

TEST(ChartControl, LineChartBreaksAtMissingValues) {
  ChartControl chart;
  chart.SetChartType(3);
  // Column 1 lacks row 4, which gives segments of three points and one. Column 2 lacks rows 1 and
  // 3, which gives (2, 20) alone and then (4, 40) with (5, 50).
  Fill(chart, {{"1", ""}, {"2", "20"}, {"3", ""}, {"", "40"}, {"5", "50"}});
  chart.SetColumnLabel(1, "SW1");
  chart.SetColumnLabel(2, "SW2");
  chart.show();
  chart.Refresh();
  QChart* c = chart.chart();
  EXPECT_EQ(chart.SeriesCount(), 2);
  const auto first = PartsOf(c, "SW1");
  ASSERT_EQ(first.size(), 2) << "one gap: two segments";
  EXPECT_EQ(static_cast<QLineSeries*>(first[0])->count(), 3);
  EXPECT_EQ(static_cast<QLineSeries*>(first[1])->count(), 1);
  // A line through a single point draws nothing, so without its marker the value of row 5 would
  // vanish from the chart.
  EXPECT_TRUE(static_cast<QLineSeries*>(first[1])->pointsVisible())
      << "a lone point keeps a marker";
  // A line chart takes X from the row number, and rows that are missing still count: the value of
  // row 5 stands at X = 5, not at 4.
  EXPECT_EQ(static_cast<QLineSeries*>(first[1])->at(0), QPointF(5, 5));
  const auto second = PartsOf(c, "SW2");
  ASSERT_EQ(second.size(), 2) << "a missing first value does not start an empty segment";
  EXPECT_EQ(static_cast<QLineSeries*>(second[0])->at(0), QPointF(2, 20));
  // Each segment is a series of its own to Qt and could get its own colour; the parts of one line
  // have to match.
  EXPECT_EQ(static_cast<QXYSeries*>(second[1])->color(),
            static_cast<QXYSeries*>(second[0])->color());
  int shownMarkers = 0;
  QApplication::processEvents();
  // Qt makes a legend marker for each of the four series, so those of the continuing segments must
  // be hidden.
  for (QLegendMarker* m : c->legend()->markers()) shownMarkers += m->isVisible() ? 1 : 0;
  EXPECT_EQ(shownMarkers, 2) << "one legend entry per series";
}

TEST(ChartControl, XYPairsSecondaryAxisAndMarkers) {
  ChartControl chart;
  chart.SetChartType(16);
  // In an XY chart the columns go in pairs, X then Y: 1 and 2, 3 and 4, 5 and 6. A pair with
  // either text missing gives no point.
  Fill(chart, {{"2001.003", "5", "2001.003", "500", "2001.1", "7"},
               {"2001.5", "6", "2001.5", "600", "", ""},
               {"2002", "8", "2002", "", "2001.8", "9"}});
  // A series is set by the number of its X column, hence 1, 3 and 5. The values after the name are
  // the secondary axis, the line width, whether a line is drawn and whether markers are.
  chart.SetSeries(1, {"1: Yield", false, 2.0, true, false});
  chart.SetSeries(3, {"2: Yield", true, 2.0, true, false});
  chart.SetSeries(5, {"Yield (Measured)", false, 2.0, false, true});
  AxisStyle x;
  x.title = "Year";
  x.titleVisible = true;
  chart.SetAxis(ChartAxis::X, x);
  AxisStyle y;
  y.min = 0;
  y.max = 10;
  chart.SetAxis(ChartAxis::Y, y);
  QChart* c = chart.chart();
  EXPECT_EQ(chart.SeriesCount(), 3);

  // The cast gives null both for an absent axis and for one of another type, so the check below
  // covers the two.
  auto* left = qobject_cast<QValueAxis*>(AxisAt(c, Qt::AlignLeft));
  auto* right = qobject_cast<QValueAxis*>(AxisAt(c, Qt::AlignRight));
  auto* bottom = qobject_cast<QValueAxis*>(AxisAt(c, Qt::AlignBottom));
  ASSERT_TRUE(left && right && bottom);
  EXPECT_EQ(left->min(), 0.0);
  EXPECT_EQ(left->max(), 10.0);
  // No range was set for this axis or for the bottom one, so they need only enclose their data;
  // the left axis must match its set range exactly.
  EXPECT_LE(right->min(), 500.0);
  EXPECT_GE(right->max(), 600.0);
  EXPECT_LE(bottom->min(), 2001.003);
  EXPECT_GE(bottom->max(), 2002.0);
  EXPECT_EQ(bottom->titleText(), "Year");
  EXPECT_TRUE(bottom->isTitleVisible());

  const auto second = PartsOf(c, "2: Yield");
  ASSERT_EQ(second.size(), 1);
  EXPECT_TRUE(second[0]->attachedAxes().contains(right));
  // The third row has an X but no Y here, which leaves two of the three points.
  EXPECT_EQ(static_cast<QLineSeries*>(second[0])->count(), 2);
  EXPECT_DOUBLE_EQ(static_cast<QLineSeries*>(second[0])->pen().widthF(), 2.0);
  const auto measured = PartsOf(c, "Yield (Measured)");
  ASSERT_EQ(measured.size(), 1);
  auto* scatter = qobject_cast<QScatterSeries*>(measured[0]);
  ASSERT_NE(scatter, nullptr) << "markers without a line";
  EXPECT_EQ(scatter->count(), 2);
  EXPECT_TRUE(measured[0]->attachedAxes().contains(left));
}

TEST(ChartControl, NoSecondaryAxisWithoutASeriesOnIt) {
  ChartControl chart;
  chart.SetChartType(3);
  Fill(chart, {{"1"}, {"2"}});
  // Nothing calls Refresh in this test: the chart handed out must already reflect the cells and
  // the type.
  EXPECT_EQ(AxisAt(chart.chart(), Qt::AlignRight), nullptr);
  EXPECT_EQ(chart.chart()->series().size(), 1);
}

TEST(ChartControl, BarChartHasOneSetPerColumnAndRowCategories) {
  ChartControl chart;
  chart.SetChartType(1);
  Fill(chart, {{"1", "4"}, {"", "5"}, {"3", "6"}});
  chart.SetRowLabel(1, "2001");
  chart.SetRowLabel(2, "2002");
  // The label repeats on purpose. A bar category axis holds each category once, so the second
  // "2002" gets its row number added; dropping it would leave three bars on two categories.
  chart.SetRowLabel(3, "2002");
  chart.SetSeries(1, {"Yield", false, 1, true, false});
  chart.SetSeries(2, {"Biomass", true, 1, true, false});
  QChart* c = chart.chart();
  ASSERT_EQ(c->series().size(), 2) << "primary and secondary bar groups";
  auto* primary = qobject_cast<QBarSeries*>(c->series()[0]);
  ASSERT_NE(primary, nullptr);
  ASSERT_EQ(primary->count(), 1);
  EXPECT_EQ(primary->barSets()[0]->label(), "Yield");
  // Index 1 is row 2, whose cell is empty. The set keeps a zero in its place, so that the value of
  // row 3 stays over the third category.
  EXPECT_EQ(primary->barSets()[0]->at(1), 0.0) << "a missing bar has no height";
  auto* x = qobject_cast<QBarCategoryAxis*>(AxisAt(c, Qt::AlignBottom));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->categories(), QStringList({"2001", "2002", "2002 (3)"}));
  EXPECT_NE(AxisAt(c, Qt::AlignRight), nullptr);
}

TEST(ChartControl, DateAxisFromDaySerials) {
  ChartControl chart;
  chart.SetChartType(16);
  Fill(chart, {{"36892", "1"}, {"36922", "2"}});  // 1 Jan and 31 Jan 2001
  AxisStyle x;
  x.dateScale = true;
  x.dateFormat = "dd MMM yyyy";
  chart.SetAxis(ChartAxis::X, x);
  auto* axis = qobject_cast<QDateTimeAxis*>(AxisAt(chart.chart(), Qt::AlignBottom));
  ASSERT_NE(axis, nullptr);
  EXPECT_EQ(axis->min().date(), QDate(2001, 1, 1));
  EXPECT_EQ(axis->max().date(), QDate(2001, 1, 31));
  // A date axis measures in milliseconds since the epoch, so the points must be converted from day
  // serials as the axis is, or the line would fall outside it.
  auto* line = static_cast<QLineSeries*>(chart.chart()->series()[0]);
  EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(line->at(1).x())).date(),
            QDate(2001, 1, 31));
}

TEST(ChartControl, GridResizeKeepsCellsAndIgnoresOutsideCells) {
  ChartControl chart;
  chart.SetRowCount(2);
  chart.SetColumnCount(2);
  chart.SetValue(2, 2, 7.5);
  // Row 3 lies past the end and column 0 before the start, as cells count from 1. Both writes must
  // pass without harm to the stored cells.
  chart.SetValue(3, 1, 1.0);
  chart.SetValue(1, 0, 1.0);
  chart.SetColumnCount(3);
  EXPECT_EQ(chart.Value(2, 2), 7.5);
  EXPECT_FALSE(chart.Value(2, 3).has_value());
  // A text that is no number leaves the cell missing, not zero. Spaces around a number and an
  // exponent are accepted: " -1.5e2 " is -150.
  chart.SetDataText(1, 1, "abc");
  EXPECT_FALSE(chart.Value(1, 1).has_value());
  chart.SetDataText(1, 1, " -1.5e2 ");
  EXPECT_EQ(chart.Value(1, 1), -150.0);
  chart.ClearData();
  EXPECT_EQ(chart.RowCount(), 0);
  EXPECT_EQ(chart.chart()->series().size(), 0);
}

TEST(ChartControl, PrintsToPdfAndCopiesAsPicture) {
  ChartControl chart;
  chart.SetChartType(3);
  Fill(chart, {{"1"}, {"3"}, {"2"}});
  chart.resize(400, 300);
  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("chart.pdf"));
  ASSERT_TRUE(chart.Print(printer, QRectF(0.5, 1.0, 6.5, 6.0)));
  QFile pdf(dir.filePath("chart.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  // The file is read back because Print's result alone does not show that a PDF was written; the
  // size check then rules out a nearly empty one.
  EXPECT_TRUE(pdf.read(5) == "%PDF-");
  EXPECT_GT(pdf.size(), 1000);

  const QImage image = chart.ToImage(QSize(200, 150));
  ASSERT_EQ(image.size(), QSize(200, 150));
  int nonWhite = 0;
  // Of the 30,000 pixels more than 100 must differ from opaque white, which a picture of the right
  // size with nothing drawn on it would not reach.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) nonWhite += image.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_GT(nonWhite, 100) << "the chart is drawn into the picture";
}

TEST(ChartControl, TitleLegendAndAxisScaleFollowTheSettings) {
  ChartControl chart;
  chart.SetChartType(3);
  Fill(chart, {{"1", "5"}, {"2", "6"}});
  // The right axis exists only while a series stands on it, so this line is what gives the SecondY
  // style an axis to show on.
  chart.SetSeries(2, {"N", true, 1, true, false});
  AxisStyle y2;
  y2.title = "kg/ha";
  y2.titleVisible = false;
  y2.scaleVisible = true;
  chart.SetAxis(ChartAxis::SecondY, y2);
  AxisStyle y;
  y.scaleVisible = false;
  chart.SetAxis(ChartAxis::Y, y);
  chart.SetTitle("");
  chart.SetLegendVisible(false);
  QChart* c = chart.chart();
  EXPECT_FALSE(c->legend()->isVisible());
  EXPECT_TRUE(c->title().isEmpty());
  QAbstractAxis* right = AxisAt(c, Qt::AlignRight);
  ASSERT_NE(right, nullptr);
  // Hiding a title keeps its text, and the title and the labels are switched separately.
  EXPECT_EQ(right->titleText(), "kg/ha");
  EXPECT_FALSE(right->isTitleVisible());
  EXPECT_TRUE(right->labelsVisible());
  EXPECT_FALSE(AxisAt(c, Qt::AlignLeft)->labelsVisible());
  chart.SetLegendVisible(true);
  // The pointer taken before the change is used again, so the change must reach the same QChart.
  EXPECT_TRUE(c->legend()->isVisible());
  EXPECT_EQ(chart.Axis(ChartAxis::SecondY).title, "kg/ha");
}

namespace {

// A legend that fits in one row stands below the chart; one too long for
// the chart's width (a row would shorten its labels to nothing) stands at
// the right, one label a line; the chart's width decides again on resize.
TEST(ChartControl, ACrowdedLegendMovesToTheRight) {
  ChartControl chart;
  chart.SetChartType(16);
  chart.resize(460, 400);
  chart.show();
  QApplication::processEvents();
  std::vector<QString> row;
  // One row of sixteen columns makes eight XY pairs, each a single point: (1, 10), (2, 10) and so
  // on to (8, 10).
  for (int k = 0; k < 8; ++k) row.insert(row.end(), {QString::number(k + 1), "10"});
  Fill(chart, {row});
  // Names go to the X columns, 2k + 1: first to columns 1 and 3 only, and in the later loop to all
  // eight, up to column 15.
  for (int k = 0; k < 2; ++k) chart.SetSeries(2 * k + 1, {QString("TMAX -  %1").arg(1992 + k)});
  chart.Refresh();
  EXPECT_EQ(chart.chart()->legend()->alignment(), Qt::AlignBottom);  // eight series, two named
  for (int k = 0; k < 8; ++k) chart.SetSeries(2 * k + 1, {QString("TMAX -  %1").arg(1992 + k)});
  chart.Refresh();
  EXPECT_EQ(chart.chart()->legend()->alignment(), Qt::AlignRight);
  // No Refresh follows: the resize by itself must bring the legend back below, now that eight
  // labels fit in one row.
  chart.resize(2400, 400);
  QApplication::processEvents();
  EXPECT_EQ(chart.chart()->legend()->alignment(), Qt::AlignBottom);
}

}  // namespace
