// The time-chart window (see frmTimeChart.h).
#include "ui/results/frmTimeChart.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "foundation/FieldAccess.h"
#include "foundation/Numeric.h"
#include "foundation/Util.h"
#include "platform/qt/ChartControl.h"
#include "platform/qt/DataControl.h"
#include "platform/qt/DataGrid.h"
#include "platform/qt/QtUi.h"
#include "platform/ui/Ui.h"
#include "ui/common/WindowUtil.h"
#include "ui/results/ChildWindow.h"
#include "ui/results/ResultsLogic.h"
#include "ui/results/frmResults.h"

namespace kelvo {

namespace {

// Charts the selected columns of a results grid in two ways, along a continuous time axis in
// Chart1 and by day of the year in Chart2. CreateChart() and AddToChart() share one path:
// ReadSelection() copies captions and rows from the grid's recordset, timechart::BuildTimeChart()
// turns them into one part for each chart, and PlaceSeries() writes each part into its chart.
// CreateChart() empties the charts first, while AddToChart() puts its columns after those already
// there. The time filter works apart from this data, by setting the range of Chart1's X axis. Both
// charts share one place in the layout, so visibility and stacking decide which is seen.
constexpr const char* kDarkBlue = "#000080";

const char* const kFilterHelp =
    "The time filter allows you to specify the time period displayed on the X axis."
    " If 'No filter' is selected, then all data points are shown.\n"
    " If 'Filter' is selected, then a FROM date and a TO date must be specified.\n\n"
    "FROM date and TO date can be one of four formats:\n\n"
    "  1.  yyyy:  year (ex. 1992)\n"
    "  2.  yyyy.nn: year and fraction (ex.  1992.5)\n"
    "  3.  mm/yyyy: month and year (ex. 6/1992)\n"
    "  4.  mm/dd/yyyy: month, day, year  (ex. 6/1/1992)";

// Done turns true on every way out of a chart operation.
struct DoneOnExit {
  // Held by reference, so the caller's flag must outlive the chart operation.
  bool& done;
  explicit DoneOnExit(bool& d) : done(d) { done = false; }
  ~DoneOnExit() { done = true; }
};

// Null is kept apart from zero: it comes back as no value and never reaches ToNumber().
std::optional<double> NumberOf(const db::Value& v) {
  if (v.IsNull()) return std::nullopt;
  return v.ToNumber();
}

// A charted value: a missing one (an empty cell, or the -99 that marks a
// missing value in the imported daily weather, as Stats..., the import and
// the run read it) leaves a gap.
std::optional<double> ChartedValueOf(const db::Value& v) {
  const std::optional<double> n = NumberOf(v);
  // The test is "at or below", so numbers under the marker leave a gap too, and not just the
  // marker itself.
  if (n && *n <= MissingNumber) return std::nullopt;
  return n;
}

// Rounds to the nearest whole number instead of cutting off: a year held as 1991.9999 gives 1992,
// where a plain cast would give 1991.
std::optional<int> WholeOf(const db::Value& v) {
  const std::optional<double> n = NumberOf(v);
  if (!n) return std::nullopt;
  return static_cast<int>(std::lround(*n));
}

}  // namespace

// The order is fixed: ConnectHandlers() and InitTimeChart() both use the controls that
// BuildControls() creates.
frmTimeChart::frmTimeChart(QWidget* parent) : QWidget(parent) {
  setObjectName("frmTimeChart");
  setAttribute(Qt::WA_DeleteOnClose);
  BuildControls();
  ConnectHandlers();
  InitTimeChart();
}

void frmTimeChart::BuildControls() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(2, 2, 2, 2);

  auto* top = new QHBoxLayout();  // PicTop
  cmdClose = Button("X", "Close", this);
  cmdClose->setObjectName("cmdClose");
  cmdClose->setFixedWidth(24);
  cmdClear = Button("Clear", "Clear/reset  the chart.", this);
  cmdPrint = Button("&Print...", "Print the current chart.", this);
  cmdPrint->setEnabled(false);
  cmdHelp = Button("?", "Help", this);
  cmdHelp->setFixedWidth(24);
  Label2 = new QLabel("View:", this);
  OptViewType[0] = new QRadioButton("Sequential Time", this);
  OptViewType[1] = new QRadioButton("Day of Year", this);
  OptViewType[0]->setChecked(true);
  // The view buttons and the filter buttons have the same parent, and Qt lets just one radio
  // button per parent be checked unless groups part them. Without the two groups, choosing a
  // filter would undo the choice of view. The ids match the array indexes.
  auto* views = new QButtonGroup(this);
  views->addButton(OptViewType[0], 0);
  views->addButton(OptViewType[1], 1);
  for (QWidget* w : std::initializer_list<QWidget*>{cmdClose, cmdClear, cmdPrint, cmdHelp})
    top->addWidget(w);
  top->addSpacing(12);
  top->addWidget(Label2);
  top->addWidget(OptViewType[0]);
  top->addWidget(OptViewType[1]);
  top->addStretch();
  outer->addLayout(top);

  // The chart area: both charts and the building label in one place, the
  // filter help beside them.
  auto* area = new QHBoxLayout();
  auto* cell = new QGridLayout();
  Chart1 = new qt::ChartControl(this);
  Chart1->setObjectName("Chart1");
  Chart2 = new qt::ChartControl(this);
  Chart2->setObjectName("Chart2");
  lblBldChart = new QLabel("Building chart...", this);
  lblBldChart->setAlignment(Qt::AlignCenter);
  lblBldChart->setStyleSheet(QString("QLabel { color: %1; font-weight: bold; font-style: italic; }")
                                 .arg(kDarkBlue));
  // All three go into the same grid cell and overlap there. Showing, hiding and raising them is
  // what switches between them, so no layout change is needed.
  cell->addWidget(Chart1, 0, 0);
  cell->addWidget(Chart2, 0, 0);
  cell->addWidget(lblBldChart, 0, 0);
  Chart1->hide();
  Chart2->hide();
  lblBldChart->hide();
  area->addLayout(cell, 1);
  PicHelp2 = new QFrame(this);
  PicHelp2->setObjectName("PicHelp2");
  PicHelp2->setFrameShape(QFrame::Panel);
  auto* helpLayout = new QVBoxLayout(PicHelp2);
  auto* helpTitle = new QLabel("-- Time Filter Help --", PicHelp2);
  helpTitle->setAlignment(Qt::AlignCenter);
  QFont bold = helpTitle->font();
  bold.setBold(true);
  helpTitle->setFont(bold);
  lblHelp2 = new QLabel(PicHelp2);
  lblHelp2->setObjectName("lblHelp2");
  lblHelp2->setWordWrap(true);
  lblHelp2->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  lblHelp2->setFrameShape(QFrame::Box);
  lblHelp2->setAutoFillBackground(true);
  lblHelp2->setStyleSheet("QLabel { background: white; font-family: monospace; }");
  helpLayout->addWidget(helpTitle);
  helpLayout->addWidget(lblHelp2, 1);
  PicHelp2->setFixedWidth(260);
  PicHelp2->hide();
  area->addWidget(PicHelp2);
  outer->addLayout(area, 1);

  auto* bottom = new QHBoxLayout();  // PicBot
  auto* filter = new QLabel("Filter:", this);
  filter->setFont(bold);
  OptShowDates[1] = new QRadioButton("Yes", this);
  OptShowDates[0] = new QRadioButton("No", this);
  OptShowDates[0]->setChecked(true);
  OptShowDates[0]->setStyleSheet(QString("QRadioButton { color: %1; }").arg(kDarkBlue));
  auto* dates = new QButtonGroup(this);
  dates->addButton(OptShowDates[0], 0);
  dates->addButton(OptShowDates[1], 1);
  TxtDate[0] = new QLineEdit(this);
  TxtDate[0]->setToolTip("Enter from date (mm/dd/yyyy, mm/yy, or yyyy)");
  TxtDate[1] = new QLineEdit(this);
  TxtDate[1]->setToolTip("Enter to date (mm/dd/yyyy, mm/yy, or yyyy)");
  for (QLineEdit* box : TxtDate) {
    box->setStyleSheet(QString("QLineEdit { color: %1; }").arg(kDarkBlue));
    // Wide enough for the longest date form, mm/dd/yyyy, and the cursor
    // after it: the text margins, the frame and a pixel to spare.
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    const QMargins margins = box->textMargins();
    // If the sample text is 70 pixels wide, with no text margins and a frame of 2, the box becomes
    // 70 + 1 + 4 + 4 + 1 = 80 pixels wide.
    box->setFixedWidth(box->fontMetrics().horizontalAdvance("00/00/0000") + 1 + 2 * 2 +
                       margins.left() + margins.right() + 2 * frame + 1);
  }
  cmdUpdate = Button("Apply", "Apply the current filter.", this);
  cmdUpdate->setEnabled(false);
  cmdHelp2 = Button("Show Help", nullptr, this);
  bottom->addWidget(filter);
  bottom->addWidget(OptShowDates[1]);
  bottom->addWidget(OptShowDates[0]);
  bottom->addSpacing(8);
  bottom->addWidget(new QLabel("From date:", this));
  bottom->addWidget(TxtDate[0]);
  bottom->addWidget(new QLabel("to date:", this));
  bottom->addWidget(TxtDate[1]);
  bottom->addWidget(cmdUpdate);
  bottom->addWidget(cmdHelp2);
  bottom->addStretch();
  outer->addLayout(bottom);

  // The setup panel holds the chart type and the X-axis scale box.
  Frame4 = new QFrame(this);
  auto* setup = new QHBoxLayout(Frame4);
  setup->addWidget(new QLabel("Type:", Frame4));
  CboChartType = new QComboBox(Frame4);
  chkXAxis = new QCheckBox("X Axis Scale", Frame4);
  chkXAxis->setChecked(true);
  setup->addWidget(CboChartType);
  setup->addWidget(chkXAxis);
  // The panel is hidden, but its controls still count: GetChartType() reads the combo box, and
  // StyleCharts() reads the check box.
  Frame4->hide();

  resize(Px(6930), Px(6165));
}

void frmTimeChart::ConnectHandlers() {
  connect(cmdClose, &QPushButton::clicked, this, &frmTimeChart::CloseTimeChart);
  connect(cmdClear, &QPushButton::clicked, this, &frmTimeChart::ClearCharts);
  connect(cmdPrint, &QPushButton::clicked, this, &frmTimeChart::PrintChart);
  connect(cmdHelp, &QPushButton::clicked, this, &frmTimeChart::ShowTimeChartHelp);
  connect(cmdHelp2, &QPushButton::clicked, this, &frmTimeChart::ToggleFilterHelp);
  connect(cmdUpdate, &QPushButton::clicked, this, &frmTimeChart::cmdUpdate_Click);
  for (int i = 0; i < 2; ++i) {
    // The clicked signal comes from the user's clicks and not from setChecked(), so the starting
    // states set in BuildControls() run no handler.
    connect(OptViewType[i], &QRadioButton::clicked, this, [this, i] { SwitchView(i); });
    connect(OptShowDates[i], &QRadioButton::clicked, this, [this, i] { SwitchTimeFilter(i); });
  }
  // Enter in the to-date box applies the filter.
  connect(TxtDate[1], &QLineEdit::returnPressed, this, [this] {
    // The Apply button's enabled state shows whether the filter is on, so Enter does nothing while
    // it is off.
    if (cmdUpdate->isEnabled()) cmdUpdate_Click();
  });
  connect(CboChartType, &QComboBox::activated, this, [this](int) { ChangeChartType(); });
  connect(chkXAxis, &QCheckBox::clicked, this, &frmTimeChart::ToggleXAxisScale);
}

void frmTimeChart::InitTimeChart() {
  FormLoading = true;
  CboChartType->clear();
  CboChartType->addItems({"Bar", "Line", "XY"});
  CboChartType->setCurrentIndex(2);
  // Called by hand, because the combo box sends activated only when the user picks an entry. It
  // sets the type of Chart1 alone, so Chart2 gets its own on the next line.
  ChangeChartType();
  Chart2->SetChartType(16);
  FormLoading = false;
  lblHelp2->setText(kFilterHelp);
  StyleCharts();
}

frmTimeChart* frmTimeChart::Find() { return qobject_cast<frmTimeChart*>(FindOpenWindow(kTag)); }

frmTimeChart* frmTimeChart::Open() {
  if (frmTimeChart* open = Find()) {
    RestoreWindow(open);
    return open;
  }
  auto* w = new frmTimeChart();
  w->setWindowTitle(kTag);
  qt::SetTag(w, kTag);
  // Gives the window its parent, which the centring below relies on.
  ShowAsChild(w);
  // Centred in the main window, unless it came up maximised beside a
  // maximised window.
  CenterInArea(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
  ui::DoEvents();
  return w;
}

// The result goes into the caller's variable. Callers give it a starting value first, either a
// fixed code or the chart's present type.
void frmTimeChart::GetChartType(int& ChartType) const {
  results::GetChartType(CboChartType->currentText().toStdString(), 0, ChartType);
}

// Fills captions and rows from the selected columns, or shows a message and returns false. Both
// vectors are appended to, so they must arrive empty. In each row, values has one entry per
// caption in the same order, which is what ties a value to its series.
bool frmTimeChart::ReadSelection(qt::DataGrid& grid, qt::DataControl& dc,
                                 std::vector<std::string>& captions,
                                 std::vector<timechart::DayRow>& rows) {
  const std::vector<int> columns = SelectedGridColumns(&grid);
  if (columns.empty()) {
    ui::MsgBox("Columns must be selected to chart.", ui::Buttons::OK, ui::Icon::Information);
    return false;
  }
  // HasRecordset() is tested first, so Recordset() is not asked for when there is none.
  if (!dc.HasRecordset() || dc.Recordset().RecordCount() == 0) {
    ui::MsgBox("There are no records displayed, cannot chart.", ui::Buttons::OK,
               ui::Icon::Information);
    return false;
  }
  // The rows are read where they stand: the grid's current row stays.
  db::Recordset& rs = dc.Recordset();
  std::vector<int> fields;
  for (int c : columns) {
    const QString caption = grid.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    captions.push_back(caption.toStdString());
    // The column heading doubles as the field name. A heading that matches no field is kept with a
    // negative index, so that fields stays in step with captions; its values then become gaps in
    // every row.
    fields.push_back(rs.FindField(caption.toStdString()));
  }
  const int year = rs.FindField("Year");
  const int doy = rs.FindField("DOY");
  const long count = rs.RecordCount();
  rows.reserve(static_cast<size_t>(count));
  for (long r = 0; r < count; ++r) {
    timechart::DayRow row;
    // A recordset without a Year or DOY field is accepted, and that part of the row is then simply
    // not assigned.
    if (year >= 0) row.year = WholeOf(rs.ValueAt(r, year));
    if (doy >= 0) row.doy = WholeOf(rs.ValueAt(r, doy));
    for (int f : fields)
      row.values.push_back(f >= 0 ? ChartedValueOf(rs.ValueAt(r, f)) : std::nullopt);
    rows.push_back(std::move(row));
  }
  return true;
}

// Writes one part into a chart, starting at firstColumn. Rows and columns count from 1, while the
// label vector counts from 0, hence r - 1. With rowLabels set, the part must bring a label for
// each of its rows.
void frmTimeChart::PlaceSeries(qt::ChartControl* chart, const timechart::ChartPart& part,
                               int firstColumn, bool rowLabels) {
  // The row count only grows here, so adding a short series does not cut off longer ones already
  // in the chart. A caller that wants a fresh chart has to set the count to 0 beforehand.
  if (chart->RowCount() < part.rows) chart->SetRowCount(part.rows);
  chart->SetColumnCount(firstColumn - 1 + part.columns);
  for (int r = 1; r <= part.rows; ++r) {
    if (rowLabels) chart->SetRowLabel(r, QString::fromStdString(part.rowLabels[r - 1]));
    for (int c = 1; c <= part.columns; ++c) chart->SetValue(r, firstColumn - 1 + c, part.At(r, c));
  }
  for (size_t k = 0; k < part.legends.size(); ++k) {
    // Each series takes two columns, and its style belongs to the first of them. With firstColumn
    // 5, the legends go to columns 5, 7, 9 and so on.
    qt::SeriesStyle style;
    style.legend = QString::fromStdString(part.legends[k]);
    chart->SetSeries(firstColumn + 2 * static_cast<int>(k), style);
  }
}

// Each axis style is read, changed and written back, so settings not named here survive. That
// makes it fit to be called again after every new chart.
void frmTimeChart::StyleCharts() {
  const std::pair<qt::ChartControl*, const char*> charts[] = {{Chart1, "Date"},
                                                              {Chart2, "Day of Year"}};
  for (const auto& [chart, title] : charts) {
    chart->SetTitle(QString());
    qt::AxisStyle x = chart->Axis(qt::ChartAxis::X);  // keeps the filter's range
    x.title = title;
    x.titleVisible = true;
    x.scaleVisible = chart == Chart1 ? chkXAxis->isChecked() : true;
    // The sequential chart's decimal years are labelled as the dates they are.
    x.decimalYearDates = chart == Chart1;
    chart->SetAxis(qt::ChartAxis::X, x);
    for (qt::ChartAxis axis : {qt::ChartAxis::Y, qt::ChartAxis::SecondY}) {
      qt::AxisStyle y = chart->Axis(axis);
      y.titleVisible = false;
      chart->SetAxis(axis, y);
    }
    chart->SetLegendVisible(true);
  }
}

void frmTimeChart::ShowCurrentView() {
  // Where both charts stand visible, the chosen view's chart is on top.
  if (OptViewType[1]->isChecked() && Chart2->isVisibleTo(this)) Chart2->raise();
  else Chart1->raise();
}

// Replaces the contents of both charts. Chart1 is shown at the end whatever the view, while Chart2
// keeps its visibility, so both can be visible at once and ShowCurrentView() has to settle which
// lies on top. If the selection cannot be read, the old charts stay untouched.
void frmTimeChart::CreateChart(qt::DataGrid& Grid, qt::DataControl& DataControl, bool& Done) {
  // Declared first and so destroyed last: the flag turns true only after the busy pointer and the
  // caption object are gone.
  DoneOnExit done(Done);
  std::vector<std::string> captions;
  std::vector<timechart::DayRow> rows;
  if (!ReadSelection(Grid, DataControl, captions, rows)) return;
  ui::BusyPointer busy;
  CaptionDuring caption(this, "Building chart...");
  Chart1->hide();
  lblBldChart->show();
  // Chart2 may still be visible in the same cell, so the label has to be raised above it. The
  // DoEvents() that follows lets it be painted before the long work begins.
  lblBldChart->raise();
  ui::DoEvents();
  int code = 16;
  GetChartType(code);
  Chart1->SetChartType(code);
  Chart2->SetChartType(code);
  const timechart::TimeChartParts parts = timechart::BuildTimeChart(captions, rows);
  for (qt::ChartControl* chart : {Chart1, Chart2}) {
    chart->ClearData();
    // Needed because PlaceSeries() never lowers the row count. Without it, 365 new rows after a
    // chart of 730 would leave the count at 730.
    chart->SetRowCount(0);
  }
  PlaceSeries(Chart1, parts.sequential, 1, true);
  PlaceSeries(Chart2, parts.dayOfYear, 1, true);
  StyleCharts();
  Chart1->Refresh();
  Chart2->Refresh();
  lblBldChart->hide();
  Chart1->show();
  ShowCurrentView();
  ui::DoEvents();
  cmdPrint->setEnabled(true);
}

// Appends the selected columns to both charts and leaves view, type and axis styles as they are.
// The first free column is worked out before PlaceSeries() widens the chart: with 4 columns
// present, the new ones start at 5.
void frmTimeChart::AddToChart(qt::DataGrid& Grid, qt::DataControl& DataControl, bool& Done) {
  DoneOnExit done(Done);
  std::vector<std::string> captions;
  std::vector<timechart::DayRow> rows;
  if (!ReadSelection(Grid, DataControl, captions, rows)) return;
  ui::BusyPointer busy;
  CaptionDuring caption(this, "Adding fields to chart...");
  const timechart::TimeChartParts parts = timechart::BuildTimeChart(captions, rows);
  // The charts never lose rows here; the day-of-year labels stay.
  PlaceSeries(Chart1, parts.sequential, Chart1->ColumnCount() + 1, true);
  PlaceSeries(Chart2, parts.dayOfYear, Chart2->ColumnCount() + 1, false);
  Chart1->Refresh();
  Chart2->Refresh();
  ui::DoEvents();
  cmdPrint->setEnabled(true);
}

// With the column count at 0, the next AddToChart() starts again at column 1.
void frmTimeChart::ClearCharts() {
  for (qt::ChartControl* chart : {Chart1, Chart2}) {
    chart->SetRowCount(0);
    chart->SetColumnCount(0);
    chart->Refresh();
  }
}

void frmTimeChart::PrintChart() {
  QPrinter printer(QPrinter::HighResolution);
  const bool go = AskPrinter(printer, this, [](QPrintDialog& dialog) {
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  });
  if (!go) return;
  bool printed = false;
  {
    ui::BusyPointer busy;
    printed = Chart1->Print(printer, QRectF(kPrintLeft, kPrintTop, kPrintWidth, kPrintHeight));
  }
  if (!printed)
    ui::MsgBox("The chart could not be printed.", ui::Buttons::OK, ui::Icon::Exclamation);
}

// Leaves exactly one chart visible, which also ends the state after CreateChart() in which both
// may be. The index is the button's position in OptViewType.
void frmTimeChart::SwitchView(int index) {
  Chart1->setVisible(index == 0);
  Chart2->setVisible(index == 1);
}

// Index 1 turns the filter on and 0 turns it off; 1 - index is the other button. Turning it on
// changes no range yet, since the dates must first be applied.
void frmTimeChart::SwitchTimeFilter(int index) {
  const QString blue = QString("QRadioButton { color: %1; }").arg(kDarkBlue);
  OptShowDates[index]->setStyleSheet(blue);
  OptShowDates[1 - index]->setStyleSheet(QString());
  const bool on = index == 1;
  TxtDate[0]->setEnabled(on);
  TxtDate[1]->setEnabled(on);
  if (on) {
    cmdUpdate->setEnabled(true);
  } else {
    // The "No" button is already checked when its click arrives, so this call takes the branch
    // that removes the range.
    cmdUpdate_Click();
    cmdUpdate->setEnabled(false);
  }
}

// Sets or removes the X range of Chart1. The style starts as a copy of the present one, so title
// and scale settings are kept. It is written back only after every check has passed, so a refused
// date leaves the earlier range in force.
void frmTimeChart::cmdUpdate_Click() {
  qt::AxisStyle x = Chart1->Axis(qt::ChartAxis::X);
  if (OptShowDates[0]->isChecked()) {
    x.min.reset();
    x.max.reset();
    Chart1->SetAxis(qt::ChartAxis::X, x);
    Chart1->Refresh();
    return;
  }
  const std::string texts[2] = {Trim(TxtDate[0]->text().toStdString()),
                                Trim(TxtDate[1]->text().toStdString())};
  const char* const missing[2] = {"From date must be specified.", "To date must be specified."};
  timechart::FilterDate ends[2];
  for (int i = 0; i < 2; ++i) {
    if (texts[i].empty()) {
      ui::MsgBox(missing[i], ui::Buttons::OK, ui::Icon::Information);
      TxtDate[i]->setFocus();
      return;
    }
  }
  // A second loop, so that both boxes are known to be filled before either is parsed. With a
  // malformed from date and an empty to date, the user hears about the empty box first.
  for (int i = 0; i < 2; ++i) {
    ends[i] = timechart::FilterDateValue(texts[i], i == 1);
    if (!ends[i].ok) {
      ui::MsgBox(ends[i].message, ui::Buttons::OK, ui::Icon::Information);
      TxtDate[i]->setFocus();
      return;
    }
  }
  // Equal ends are refused as well, as they would leave an axis of no length.
  if (ends[0].value >= ends[1].value) {
    ui::MsgBox(timechart::kFromAfterTo, ui::Buttons::OK, ui::Icon::Information);
    TxtDate[0]->setFocus();
    return;
  }
  x.min = ends[0].value;
  x.max = ends[1].value;
  Chart1->SetAxis(qt::ChartAxis::X, x);
  Chart1->Refresh();
}

void frmTimeChart::ToggleFilterHelp() {
  // isHidden() tells whether the panel itself was hidden, whereas isVisible() would also be false
  // whenever the window is not on screen.
  const bool show = PicHelp2->isHidden();
  PicHelp2->setVisible(show);
  cmdHelp2->setText(show ? "Hide Help" : "Show Help");
}

void frmTimeChart::ShowTimeChartHelp() { ShowHelpTopic("Time Chart"); }

// Starts from the chart's present type and asks the chart to take the chosen one. When the chart
// refuses, the user is told and nothing is redrawn.
void frmTimeChart::ChangeChartType() {
  int code = Chart1->ChartType();
  GetChartType(code);
  if (!Chart1->SetChartType(code)) {
    ui::MsgBox("The selected chart type is not valid for the current data.", ui::Buttons::OK,
               ui::Icon::Exclamation);
    return;
  }
  Chart1->Refresh();
}

void frmTimeChart::ToggleXAxisScale() {
  qt::AxisStyle x = Chart1->Axis(qt::ChartAxis::X);
  x.scaleVisible = chkXAxis->isChecked();
  Chart1->SetAxis(qt::ChartAxis::X, x);
  Chart1->Refresh();
}

// Closes the surrounding MDI frame if there is one, or else the window itself.
void frmTimeChart::CloseTimeChart() {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
  else close();
}

// Handles waiting events before the close is accepted and the window is deleted.
void frmTimeChart::closeEvent(QCloseEvent* event) {
  ui::DoEvents();
  event->accept();
}

}  // namespace kelvo
