// The time-chart and statistics windows (ui/results) as other windows reach
// them: the weather editor charts its daily grid and hands its daily weather
// to the statistics. The start-up wiring fills the hooks; without them the
// buttons do nothing.
#pragma once

#include <QTableView>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/qt/DataControl.h"
#include "platform/qt/DataGrid.h"

namespace kelvo {

// What a window hands to the statistics window.
struct StatsSource {
  std::vector<std::string> fields;  // the entries of the field list
  // The numbers of a field, missing values left out; throws std::exception
  // when they cannot be read.
  std::function<std::vector<double>(const std::string& field)> values;
  std::string tableName;  // "Weather" from the weather editor; empty from a results grid
};

// The whole columns selected in a grid, in ascending order (hidden columns
// left out); empty when no whole column is selected: what a chart takes.
std::vector<int> SelectedGridColumns(const QTableView* grid);

struct ChartWindowHooks {
  // The time-chart window, opened when none is; nullptr when it cannot be.
  std::function<QWidget*()> openTimeChart;
  // The open time-chart window; nullptr when none is open.
  std::function<QWidget*()> findTimeChart;
  // Charts the grid's selected columns in the chart window: a new chart, or
  // (add) beside the series it shows. done tells whether a chart was drawn.
  std::function<void(QWidget* chart, qt::DataGrid& grid, qt::DataControl& data, bool add,
                     bool& done)>
      chartColumns;
  // Hands the data set to the statistics window (opened when none is).
  std::function<void(StatsSource source)> openStats;
};
ChartWindowHooks& ChartHooks();

}  // namespace kelvo
