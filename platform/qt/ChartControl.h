// The chart control: a data grid of rows and columns turned into a bar, line
// or XY chart over Qt Charts. Windows fill the grid (values, row and column
// labels), style the series and axes, and call Refresh; the control also
// prints itself and copies itself as a picture. The results window and the
// weather time chart use it.
#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QChart;
class QChartView;
class QPainter;
class QPrinter;
class QAbstractAxis;
class QValueAxis;

namespace kelvo::qt {

// How the grid is drawn. Bar and Line: each column is a series over the rows.
// XY: each pair of adjacent columns (1-2, 3-4, ...) is a series, X values in
// the first column of the pair, Y values in the second.
enum class ChartKind { Bar, Line, XY };

enum class ChartAxis { X, Y, SecondY };

// Look of one series; in XY charts the series is addressed by the first
// column of its pair.
struct SeriesStyle {
  QString legend;              // legend text; empty: the column label
  bool secondaryAxis = false;  // drawn against the secondary Y axis
  double penWidth = 1.0;       // line width [px]
  bool showLine = true;        // points joined by a line
  bool showMarkers = false;    // a marker at each point
};

struct AxisStyle {
  QString title;              // axis title
  bool titleVisible = false;  // title shown
  bool scaleVisible = true;   // tick labels shown
  std::optional<double> min;  // fixed range; absent: from the data
  std::optional<double> max;
  // X axis of XY charts only: the X values are day serials (days since
  // 30 Dec 1899; 36892 is 1 Jan 2001) shown as dates in this format.
  bool dateScale = false;
  QString dateFormat = "dd/MM/yyyy";
  // X axis of XY charts only: the X values are decimal years (year + day of
  // year / 365, or / 366 in a leap year: 1 Jan 2001 is 2001.00274). Values and
  // range stay decimal years; the ticks are labelled with the dates they
  // stand for (DecimalYearTicks).
  bool decimalYearDates = false;
};

// A labelled tick of a decimal-year axis.
struct DateTick {
  double position;  // decimal year of the day
  QString label;    // "Mar 2001" (month and year), or "5 Mar" when the span is short
};
// The ticks from low to high (decimal years), at most about maxTicks: the
// first days of every 1, 2, 3, 6, 12, 24 ... months, labelled with month and
// year; spans of up to about maxTicks times two weeks have day ticks every 1,
// 2, 5, 7 or 14 days, labelled with day and month. A chart shows as many of
// them, up to eight, as its axis has room for whole labels.
std::vector<DateTick> DecimalYearTicks(double low, double high, int maxTicks = 8);

class ChartControl : public QWidget {
  Q_OBJECT

 public:
  explicit ChartControl(QWidget* parent = nullptr);
  ~ChartControl() override;

  // The chart control's type codes: 1 Bar, 3 Line, 16 XY. The 3D codes 0 and 2
  // are drawn as flat Bar and Line charts. Any other code (pie charts) is
  // refused: false, the type stays.
  bool SetChartType(int code);
  int ChartType() const { return typeCode_; }
  ChartKind Kind() const;

  // The data grid; rows and columns count from 1. Growing keeps the cells,
  // shrinking drops the cells outside. New cells are missing values.
  void SetRowCount(int rows);
  int RowCount() const { return rows_; }
  void SetColumnCount(int columns);
  int ColumnCount() const { return columns_; }

  // A missing value (nullopt) leaves a gap: no bar, and a break in the line.
  void SetValue(int row, int column, std::optional<double> value);
  std::optional<double> Value(int row, int column) const;
  // The value as the grid receives it: a number in C-locale form; an empty or
  // non-numeric text is a missing value.
  void SetDataText(int row, int column, const QString& text);

  void SetRowLabel(int row, const QString& label);
  QString RowLabel(int row) const;
  void SetColumnLabel(int column, const QString& label);
  QString ColumnLabel(int column) const;

  // Number of series: the columns (Bar, Line) or the column pairs (XY).
  int SeriesCount() const;
  void SetSeries(int column, const SeriesStyle& style);
  SeriesStyle Series(int column) const;

  void SetAxis(ChartAxis axis, const AxisStyle& style);
  AxisStyle Axis(ChartAxis axis) const;

  void SetLegendVisible(bool visible);
  bool LegendVisible() const { return legendVisible_; }
  void SetTitle(const QString& title);
  QString Title() const { return title_; }

  // Empties the grid and resets series styles (type, axes and legend stay).
  void ClearData();

  // Rebuilds the drawn chart from the grid at once. Without it the chart is
  // rebuilt when pending events next run, and before printing or copying.
  void Refresh();

  // The drawn chart, up to date with the grid.
  QChart* chart();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 public:

  // Paints the chart stretched into box (inches from the top left corner of
  // the printer's page area) as one page. False when the printer cannot be
  // drawn on.
  bool Print(QPrinter& printer, const QRectF& boxInches);

  // The chart as a picture of the given size (the control's size when empty).
  QImage ToImage(QSize size = QSize());
  // Puts ToImage() on the clipboard.
  void CopyToClipboard();

 private:
  void MarkDirty();  // the chart is rebuilt when events next run
  void EnsureBuilt();
  void Render(QPainter& painter, const QRectF& target, QSize layoutSize);
  int Index(int row, int column) const;
  QValueAxis* MakeValueAxis(ChartAxis axis, double low, double high);
  void StyleAxis(QAbstractAxis* qaxis, const AxisStyle& style);
  void BuildBar();
  void BuildLineOrXY(bool xy);
  // Keeps every legend label readable: the legend stands below the chart
  // while its entries fit in one row there, else at the right, one a line
  // (a row too long for the chart would shorten the labels to nothing).
  void FitLegend();

  QChartView* view_;
  QChart* chart_;
  int typeCode_ = 3;
  int rows_ = 0;
  int columns_ = 0;
  std::vector<std::optional<double>> cells_;  // row-major, rows_ x columns_
  std::vector<QString> rowLabels_;
  std::vector<QString> columnLabels_;
  std::vector<SeriesStyle> series_;  // one per column
  AxisStyle axes_[3];
  bool legendVisible_ = true;
  QString title_;
  bool dirty_ = true;
  bool rebuildQueued_ = false;
};

}  // namespace kelvo::qt
