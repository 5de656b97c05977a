// The time-chart window frmTimeChart ("Time Chart"): columns of the weather
// editor's daily grid charted over time in two views, the sequential time
// (X: the decimal year) and the day of year (one series per column and year,
// the years over one another). A time filter limits the sequential view to a
// span of dates; Clear empties both charts; Print prints the sequential
// chart. One such window serves every weather editor, which finds it by its
// caption or tag and calls CreateChart and AddToChart.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "ui/common/ChartWindows.h"
#include "ui/results/TimeChartLogic.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QTableView;

namespace kelvo::qt {
class ChartControl;
class DataControl;
class DataGrid;
}  // namespace kelvo::qt

namespace kelvo {

class frmTimeChart : public QWidget {
  Q_OBJECT

 public:
  // The caption and tag the window is found by.
  static constexpr const char* kTag = "Time Chart";
  // The margins and size of the printed chart on the page [in].
  static constexpr double kPrintLeft = 0.5, kPrintTop = 1.0, kPrintWidth = 6.0, kPrintHeight = 5.0;

  explicit frmTimeChart(QWidget* parent = nullptr);

  // The open time-chart window, or a new one (captioned and tagged "Time
  // Chart", shown as a child window); an open one is restored to normal.
  static frmTimeChart* Open();
  // The open time-chart window, or nullptr.
  static frmTimeChart* Find();

  // Builds both charts anew from the grid's selected columns and the rows of
  // its data control's recordset (read in place: the recordset keeps its
  // current row). Done is false while it works and true on every way out.
  void CreateChart(qt::DataGrid& Grid, qt::DataControl& DataControl, bool& Done);
  // Appends the selected columns as further series to both charts.
  void AddToChart(qt::DataGrid& Grid, qt::DataControl& DataControl, bool& Done);

  // The chart-type code of the setup list (16: an XY chart).
  void GetChartType(int& ChartType) const;

  // Handlers.
  void ClearCharts();
  void PrintChart();
  void SwitchView(int index);
  void SwitchTimeFilter(int index);
  void cmdUpdate_Click();
  void ToggleFilterHelp();
  void ShowTimeChartHelp();
  void ChangeChartType();
  void ToggleXAxisScale();
  void CloseTimeChart();

  // Controls, named as the window's design names them.
  QPushButton *cmdClose, *cmdClear, *cmdPrint, *cmdHelp, *cmdUpdate, *cmdHelp2;
  QLabel* Label2;
  QRadioButton* OptViewType[2];   // 0 "Sequential Time", 1 "Day of Year"
  QRadioButton* OptShowDates[2];  // 0 "No", 1 "Yes"
  QLineEdit* TxtDate[2];          // 0 from, 1 to
  qt::ChartControl* Chart1;       // sequential time
  qt::ChartControl* Chart2;       // day of year
  QLabel* lblBldChart;
  QFrame* PicHelp2;
  QLabel* lblHelp2;
  QFrame* Frame4;  // the setup panel, never shown
  QComboBox* CboChartType;
  QCheckBox* chkXAxis;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void InitTimeChart();
  void BuildControls();
  void ConnectHandlers();
  // Reads the rows and the selected columns; false (with the message) when
  // there is nothing to chart.
  bool ReadSelection(qt::DataGrid& grid, qt::DataControl& dc, std::vector<std::string>& captions,
                     std::vector<timechart::DayRow>& rows);
  void PlaceSeries(qt::ChartControl* chart, const timechart::ChartPart& part, int firstColumn,
                   bool rowLabels);
  void StyleCharts();
  void ShowCurrentView();
};

}  // namespace kelvo
