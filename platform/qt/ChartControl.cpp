// The chart control over Qt Charts: the grid is kept as plain values and the
// QChart is rebuilt from it on Refresh. A line with missing values is drawn
// as several segments that share the series' colour and one legend entry.
#include "platform/qt/ChartControl.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPrinter>
#include <QScatterSeries>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace kelvo::qt {

namespace {

// Milliseconds since the epoch of a day serial, in local time as the date
// axis shows it.
double SerialToMsecs(double serial) {
  const double whole = std::floor(serial);
  const QDate day = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
  const QDateTime midnight(day, QTime(0, 0));
  return static_cast<double>(midnight.toMSecsSinceEpoch()) + (serial - whole) * 86400000.0;
}

// The smallest and largest value seen.
struct Range {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  void Add(double v) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  bool Empty() const { return low > high; }
};

// A range to show: the data's, widened when it is a single value or none.
std::pair<double, double> Shown(const Range& r) {
  if (r.Empty()) return {0.0, 1.0};
  if (r.low == r.high) return {r.low - 1.0, r.high + 1.0};
  return {r.low, r.high};
}

int DaysInYear(int year) { return QDate::isLeapYear(year) ? 366 : 365; }

double DecimalYearOf(const QDate& d) {
  return d.year() + static_cast<double>(d.dayOfYear()) / DaysInYear(d.year());
}

// Decimal years often arrive in single precision (about 0.02 day near 2000):
// a day closer than this to a value counts as that value.
constexpr double kDayTolerance = 0.05;  // [d]

// The first day whose decimal year is at or after v.
QDate FirstDayFrom(double v) {
  const int year = static_cast<int>(std::floor(v));
  const int doy = static_cast<int>(std::ceil((v - year) * DaysInYear(year) - kDayTolerance));
  return QDate(year, 1, 1).addDays(doy - 1);
}

// Marks the later parts of a line broken by missing values: their legend
// entries are hidden (the first part carries the series' entry).
constexpr const char* kContinuation = "kelvoContinuation";

const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::vector<DateTick> DecimalYearTicks(double low, double high, int maxTicks) {
  std::vector<DateTick> ticks;
  // A date axis is drawn for calendar years only: a results file's values
  // outside them (a damaged Date, 1e300) get a plain axis, not a date that
  // cannot be represented.
  constexpr double kLastYear = 100000;
  if (!(high > low) || !(low > -kLastYear) || !(high < kLastYear)) return ticks;
  const double kMaxTicks = std::max(1, maxTicks);
  const double spanDays = (high - low) * 365.25;
  const QDate first = FirstDayFrom(low);
  if (!first.isValid()) return ticks;
  for (int step : {1, 2, 5, 7, 14}) {
    if (spanDays / step > kMaxTicks) continue;
    for (QDate d = first; DecimalYearOf(d) <= high && ticks.size() < 64; d = d.addDays(step))
      ticks.push_back({DecimalYearOf(d),
                       QString("%1 %2").arg(d.day()).arg(kMonthNames[d.month() - 1])});
    return ticks;
  }
  const double spanMonths = spanDays / 30.44;
  int step = 1;
  for (int s : {1, 2, 3, 6, 12, 24, 60, 120, 240, 600, 1200}) {
    step = s;
    if (spanMonths / s <= kMaxTicks) break;
  }
  // Month index (year * 12 + month - 1) of the first month start at or after
  // `first`, then up to a multiple of the step: quarters start in January,
  // years every other year on even years, and so on.
  int index = first.year() * 12 + first.month() - 1 + (first.day() > 1 ? 1 : 0);
  index += (step - index % step) % step;
  for (; ticks.size() < 64; index += step) {
    const QDate d(index / 12, index % 12 + 1, 1);
    if (DecimalYearOf(d) > high) break;
    ticks.push_back({DecimalYearOf(d),
                     QString("%1 %2").arg(kMonthNames[d.month() - 1]).arg(d.year())});
  }
  return ticks;
}

namespace {

// Qt Charts gives each label of a category axis the axis width over the
// number of labels plus one, and cuts a longer label to "Jan 1...". The room a
// label needs beyond its text [px]: Qt's own padding with a margin.
constexpr double kDateLabelPadding = 8;

// The ticks from low to high whose labels all read whole on an axis `width`
// px long: up to eight, fewer on a short axis (one at least). A day at the
// axis start gets no label.
std::vector<DateTick> DateTicksThatFit(double low, double high, double width,
                                       const QFont& font) {
  const QFontMetricsF fm(font);
  std::vector<DateTick> ticks;
  for (int most = 8; most >= 1; --most) {
    ticks = DecimalYearTicks(low, high, most);
    std::erase_if(ticks,
                  [low](const DateTick& t) { return t.position <= low + kDayTolerance / 365.0; });
    double widest = 0;
    for (const DateTick& t : ticks) widest = std::max(widest, fm.horizontalAdvance(t.label));
    if ((static_cast<double>(ticks.size()) + 1) * (widest + kDateLabelPadding) <= width) break;
  }
  return ticks;
}

// Replaces the axis's labels by the ticks that fit its present length.
void FitDateTicks(QCategoryAxis* a, double low, double high, double width) {
  QStringList labels;
  const std::vector<DateTick> ticks = DateTicksThatFit(low, high, width, a->labelsFont());
  for (const DateTick& t : ticks) labels << t.label;
  if (labels == a->categoriesLabels()) return;
  for (const QString& old : a->categoriesLabels()) a->remove(old);
  a->setStartValue(low);
  for (const DateTick& t : ticks) a->append(t.label, t.position);
  a->setRange(low, high);
}

// A decimal-year axis from low to high whose labels stand at their own values
// and follow the axis's length: as many as read whole.
QCategoryAxis* DateTickAxis(QChart* chart, double low, double high) {
  auto* a = new QCategoryAxis;
  a->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  a->setStartValue(low);
  a->setRange(low, high);
  FitDateTicks(a, low, high, chart->plotArea().width());
  QObject::connect(chart, &QChart::plotAreaChanged, a, [a, low, high](const QRectF& plot) {
    FitDateTicks(a, low, high, plot.width());
  });
  return a;
}

}  // namespace

ChartControl::ChartControl(QWidget* parent)
    : QWidget(parent), view_(new QChartView(this)), chart_(new QChart) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  // The view makes a chart of its own and gives it up on setChart: it goes.
  QChart* initial = view_->chart();
  view_->setChart(chart_);
  delete initial;
  view_->setRenderHint(QPainter::Antialiasing);
  chart_->legend()->setAlignment(Qt::AlignBottom);
  for (AxisStyle& a : axes_) a.titleVisible = false;
}

ChartControl::~ChartControl() = default;

bool ChartControl::SetChartType(int code) {
  if (code != 0 && code != 1 && code != 2 && code != 3 && code != 16) return false;
  if (typeCode_ != code) MarkDirty();
  typeCode_ = code;
  return true;
}

ChartKind ChartControl::Kind() const {
  if (typeCode_ == 16) return ChartKind::XY;
  if (typeCode_ <= 1) return ChartKind::Bar;
  return ChartKind::Line;
}

int ChartControl::Index(int row, int column) const {
  return (row - 1) * columns_ + (column - 1);
}

void ChartControl::SetRowCount(int rows) {
  rows = std::max(rows, 0);
  cells_.resize(static_cast<size_t>(rows) * columns_);
  rows_ = rows;
  rowLabels_.resize(rows);
  MarkDirty();
}

void ChartControl::SetColumnCount(int columns) {
  columns = std::max(columns, 0);
  std::vector<std::optional<double>> cells(static_cast<size_t>(rows_) * columns);
  for (int r = 1; r <= rows_; ++r)
    for (int c = 1; c <= std::min(columns, columns_); ++c)
      cells[(r - 1) * columns + (c - 1)] = cells_[Index(r, c)];
  cells_ = std::move(cells);
  columns_ = columns;
  columnLabels_.resize(columns);
  series_.resize(columns);
  MarkDirty();
}

void ChartControl::SetValue(int row, int column, std::optional<double> value) {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return;
  if (value && !std::isfinite(*value)) value.reset();
  cells_[Index(row, column)] = value;
  MarkDirty();
}

std::optional<double> ChartControl::Value(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return std::nullopt;
  return cells_[Index(row, column)];
}

void ChartControl::SetDataText(int row, int column, const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);  // QString::toDouble is C-locale
  SetValue(row, column, ok ? std::optional<double>(v) : std::nullopt);
}

void ChartControl::SetRowLabel(int row, const QString& label) {
  if (row < 1 || row > rows_) return;
  rowLabels_[row - 1] = label;
  MarkDirty();
}

QString ChartControl::RowLabel(int row) const {
  return row >= 1 && row <= rows_ ? rowLabels_[row - 1] : QString();
}

void ChartControl::SetColumnLabel(int column, const QString& label) {
  if (column < 1 || column > columns_) return;
  columnLabels_[column - 1] = label;
  MarkDirty();
}

QString ChartControl::ColumnLabel(int column) const {
  return column >= 1 && column <= columns_ ? columnLabels_[column - 1] : QString();
}

int ChartControl::SeriesCount() const {
  return Kind() == ChartKind::XY ? columns_ / 2 : columns_;
}

void ChartControl::SetSeries(int column, const SeriesStyle& style) {
  if (column < 1 || column > columns_) return;
  series_[column - 1] = style;
  MarkDirty();
}

SeriesStyle ChartControl::Series(int column) const {
  return column >= 1 && column <= columns_ ? series_[column - 1] : SeriesStyle{};
}

void ChartControl::SetAxis(ChartAxis axis, const AxisStyle& style) {
  axes_[static_cast<int>(axis)] = style;
  MarkDirty();
}

AxisStyle ChartControl::Axis(ChartAxis axis) const { return axes_[static_cast<int>(axis)]; }

void ChartControl::SetLegendVisible(bool visible) {
  legendVisible_ = visible;
  chart_->legend()->setVisible(visible);
}

void ChartControl::SetTitle(const QString& title) {
  title_ = title;
  chart_->setTitle(title);
}

void ChartControl::ClearData() {
  rows_ = columns_ = 0;
  cells_.clear();
  rowLabels_.clear();
  columnLabels_.clear();
  series_.clear();
  MarkDirty();
}

void ChartControl::MarkDirty() {
  dirty_ = true;
  if (rebuildQueued_) return;
  rebuildQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    rebuildQueued_ = false;
    EnsureBuilt();
  });
}

void ChartControl::EnsureBuilt() {
  if (dirty_) Refresh();
}

QChart* ChartControl::chart() {
  EnsureBuilt();
  return chart_;
}

void ChartControl::Refresh() {
  dirty_ = false;
  // A new chart each time: axes removed from a chart on screen can leave
  // their labels and grid lines drawn (Qt Charts), so the old chart goes whole.
  QChart* old = chart_;
  chart_ = new QChart;
  view_->setChart(chart_);
  delete old;
  if (Kind() == ChartKind::Bar) BuildBar();
  else BuildLineOrXY(Kind() == ChartKind::XY);
  chart_->setTitle(title_);
  chart_->legend()->setVisible(legendVisible_);
  FitLegend();
  // Laid out now, so that what depends on the plot's size (the labels of a
  // date axis) is there at once.
  if (chart_->layout()) chart_->layout()->activate();
}

void ChartControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitLegend();
}

void ChartControl::FitLegend() {
  QLegend* legend = chart_->legend();
  const QFontMetrics fm(legend->font());
  int needed = 24;  // the legend's margins
  for (QLegendMarker* marker : legend->markers()) {
    if (marker->series() && marker->series()->property(kContinuation).toBool()) continue;
    needed += fm.horizontalAdvance(marker->label()) + fm.height() + 16;
  }
  const Qt::Alignment at = needed > view_->width() ? Qt::AlignRight : Qt::AlignBottom;
  if (legend->alignment() != at) legend->setAlignment(at);
}

QValueAxis* ChartControl::MakeValueAxis(ChartAxis axis, double low, double high) {
  auto* a = new QValueAxis;
  const AxisStyle& style = axes_[static_cast<int>(axis)];
  a->setRange(style.min.value_or(low), style.max.value_or(high));
  if (!style.min && !style.max) a->applyNiceNumbers();
  StyleAxis(a, style);
  return a;
}

void ChartControl::StyleAxis(QAbstractAxis* qaxis, const AxisStyle& style) {
  qaxis->setTitleText(style.title);
  qaxis->setTitleVisible(style.titleVisible);
  qaxis->setLabelsVisible(style.scaleVisible);
}

void ChartControl::BuildBar() {
  QBarSeries* primary = nullptr;
  QBarSeries* secondary = nullptr;
  Range left;
  Range right;
  for (int c = 1; c <= columns_; ++c) {
    const SeriesStyle& style = series_[c - 1];
    auto* set = new QBarSet(style.legend.isEmpty() ? columnLabels_[c - 1] : style.legend);
    Range& range = style.secondaryAxis ? right : left;
    range.Add(0.0);
    for (int r = 1; r <= rows_; ++r) {
      const std::optional<double> v = cells_[Index(r, c)];
      set->append(v.value_or(0.0));
      if (v) range.Add(*v);
    }
    QBarSeries*& series = style.secondaryAxis ? secondary : primary;
    if (!series) series = new QBarSeries;
    series->append(set);
  }
  // Categories must be unique: an empty or repeated label is numbered.
  QStringList categories;
  std::set<QString> seen;
  for (int r = 1; r <= rows_; ++r) {
    QString label = rowLabels_[r - 1];
    if (label.isEmpty() || seen.count(label)) label = label + " (" + QString::number(r) + ")";
    seen.insert(label);
    categories << label;
  }
  auto* x = new QBarCategoryAxis;
  x->append(categories);
  StyleAxis(x, axes_[0]);
  chart_->addAxis(x, Qt::AlignBottom);
  const auto [low, high] = Shown(left);
  QValueAxis* y = MakeValueAxis(ChartAxis::Y, low, high);
  chart_->addAxis(y, Qt::AlignLeft);
  if (primary) {
    chart_->addSeries(primary);
    primary->attachAxis(x);
    primary->attachAxis(y);
  }
  if (secondary) {
    const auto [low2, high2] = Shown(right);
    QValueAxis* y2 = MakeValueAxis(ChartAxis::SecondY, low2, high2);
    chart_->addAxis(y2, Qt::AlignRight);
    chart_->addSeries(secondary);
    secondary->attachAxis(x);
    secondary->attachAxis(y2);
  }
}

void ChartControl::BuildLineOrXY(bool xy) {
  const bool dates = xy && axes_[0].dateScale;
  struct Drawn {
    QList<QAbstractSeries*> parts;  // the first carries the legend entry
    bool secondary;
  };
  std::vector<Drawn> drawn;
  Range xRange;
  Range left;
  Range right;
  const int step = xy ? 2 : 1;
  for (int c = 1; c + step - 1 <= columns_; c += step) {
    const SeriesStyle& style = series_[c - 1];
    const int yColumn = xy ? c + 1 : c;
    QList<QList<QPointF>> segments(1);
    for (int r = 1; r <= rows_; ++r) {
      const std::optional<double> x = xy ? cells_[Index(r, c)] : std::optional<double>(r);
      const std::optional<double> y = cells_[Index(r, yColumn)];
      if (!x || !y) {
        if (!segments.back().isEmpty()) segments.append(QList<QPointF>());
        continue;
      }
      const double xv = dates ? SerialToMsecs(*x) : *x;
      segments.back().append(QPointF(xv, *y));
      xRange.Add(xv);
      (style.secondaryAxis ? right : left).Add(*y);
    }
    if (segments.size() > 1 && segments.back().isEmpty()) segments.removeLast();

    Drawn d{{}, style.secondaryAxis};
    const QString name = style.legend.isEmpty() ? columnLabels_[yColumn - 1] : style.legend;
    if (!style.showLine) {
      auto* s = new QScatterSeries;
      for (const auto& seg : segments) s->append(seg);
      s->setMarkerSize(std::max(7.0, style.penWidth * 3.0));
      d.parts.append(s);
    } else {
      for (const auto& seg : segments) {
        auto* s = new QLineSeries;
        s->append(seg);
        // A point standing alone between gaps would vanish without a marker.
        s->setPointsVisible(style.showMarkers || seg.size() == 1);
        d.parts.append(s);
      }
    }
    d.parts.first()->setName(name);
    drawn.push_back(d);
  }

  QAbstractAxis* x = nullptr;
  if (dates) {
    auto* dx = new QDateTimeAxis;
    const auto [low, high] = Shown(xRange);
    const AxisStyle& style = axes_[0];
    dx->setRange(QDateTime::fromMSecsSinceEpoch(
                     static_cast<qint64>(style.min ? SerialToMsecs(*style.min) : low)),
                 QDateTime::fromMSecsSinceEpoch(
                     static_cast<qint64>(style.max ? SerialToMsecs(*style.max) : high)));
    dx->setFormat(style.dateFormat);
    StyleAxis(dx, style);
    x = dx;
  } else if (!xy && std::any_of(rowLabels_.begin(), rowLabels_.end(),
                                [](const QString& l) { return !l.isEmpty(); })) {
    // Row labels along the X axis, at most about a dozen of them.
    auto* cx = new QCategoryAxis;
    cx->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const int every = std::max(1, (rows_ + 11) / 12);
    for (int r = 1; r <= rows_; r += every)
      if (!rowLabels_[r - 1].isEmpty() && !cx->categoriesLabels().contains(rowLabels_[r - 1]))
        cx->append(rowLabels_[r - 1], r);
    cx->setRange(axes_[0].min.value_or(1.0), axes_[0].max.value_or(std::max(rows_, 2)));
    StyleAxis(cx, axes_[0]);
    x = cx;
  } else if (xy && axes_[0].decimalYearDates) {
    // The range is that of the data or the fixed one, in decimal years.
    const auto [dataLow, dataHigh] = Shown(xRange);
    x = DateTickAxis(chart_, axes_[0].min.value_or(dataLow), axes_[0].max.value_or(dataHigh));
    StyleAxis(x, axes_[0]);
  } else {
    const auto [low, high] = xy ? Shown(xRange) : std::pair<double, double>(1.0, std::max(rows_, 2));
    x = MakeValueAxis(ChartAxis::X, low, high);
  }
  chart_->addAxis(x, Qt::AlignBottom);
  const auto [low, high] = Shown(left);
  QValueAxis* y = MakeValueAxis(ChartAxis::Y, low, high);
  chart_->addAxis(y, Qt::AlignLeft);
  QValueAxis* y2 = nullptr;
  if (std::any_of(drawn.begin(), drawn.end(), [](const Drawn& d) { return d.secondary; })) {
    const auto [low2, high2] = Shown(right);
    y2 = MakeValueAxis(ChartAxis::SecondY, low2, high2);
    chart_->addAxis(y2, Qt::AlignRight);
  }

  int column = 1;
  for (const Drawn& d : drawn) {
    const SeriesStyle& style = series_[column - 1];
    column += step;
    QColor colour;
    for (QAbstractSeries* part : d.parts) {
      chart_->addSeries(part);
      part->attachAxis(x);
      part->attachAxis(d.secondary ? y2 : y);
      auto* xyPart = static_cast<QXYSeries*>(part);
      if (part == d.parts.first()) {
        colour = xyPart->color();
      } else {
        xyPart->setColor(colour);
        part->setProperty(kContinuation, true);
        for (QLegendMarker* marker : chart_->legend()->markers(part)) marker->setVisible(false);
      }
      if (style.showLine) {
        QPen pen = xyPart->pen();
        pen.setWidthF(style.penWidth);
        xyPart->setPen(pen);
      }
    }
  }
}

// Paints the chart into target. A control on screen is painted as it shows
// (stretched to target); one never shown is first laid out at layoutSize.
void ChartControl::Render(QPainter& painter, const QRectF& target, QSize layoutSize) {
  EnsureBuilt();
  painter.setRenderHint(QPainter::Antialiasing);
  if (view_->isVisible()) {
    view_->render(&painter, target, QRect(), Qt::IgnoreAspectRatio);
    return;
  }
  chart_->setGeometry(QRectF(QPointF(0, 0), layoutSize));
  if (chart_->layout()) chart_->layout()->activate();
  // The layouts the new size asked for, done now; no other event runs.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  view_->scene()->render(&painter, target, QRectF(QPointF(0, 0), layoutSize),
                         Qt::IgnoreAspectRatio);
}

bool ChartControl::Print(QPrinter& printer, const QRectF& boxInches) {
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const double dpi = printer.resolution();
  const QRectF target(boxInches.left() * dpi, boxInches.top() * dpi,
                      boxInches.width() * dpi, boxInches.height() * dpi);
  const QSize layoutSize(std::max(100, qRound(boxInches.width() * 96)),
                         std::max(100, qRound(boxInches.height() * 96)));
  Render(painter, target, layoutSize);
  return painter.end();
}

QImage ChartControl::ToImage(QSize size) {
  if (size.isEmpty()) size = view_->isVisible() ? view_->viewport()->size() : QSize(640, 480);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  Render(painter, QRectF(QPointF(0, 0), size), size);
  painter.end();
  return image;
}

void ChartControl::CopyToClipboard() { QApplication::clipboard()->setImage(ToImage()); }

}  // namespace kelvo::qt
