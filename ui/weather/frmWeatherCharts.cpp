// The weather editor's chart and statistics buttons: the selected columns of
// the daily grid charted in the time-chart window, and the daily weather
// handed to the statistics window.
#include <QPointer>

#include <algorithm>

#include "foundation/FieldAccess.h"
#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"
#include "ui/common/ChartWindows.h"
#include "ui/weather/frmWeather.h"

namespace kelvo {

namespace {

constexpr const char* kNoRecords = "There are no records displayed, cannot chart.";

bool HasRows(qt::DataControl* dc) {
  return dc->HasRecordset() && dc->Recordset().RecordCount() > 0;
}

// Sets the flag for its lifetime.
struct Holding {
  bool& flag;
  explicit Holding(bool& f) : flag(f) { flag = true; }
  ~Holding() { flag = false; }
};

// The open time-chart window; nullptr when none is open.
QWidget* OpenTimeChart() {
  return ChartHooks().findTimeChart ? ChartHooks().findTimeChart() : nullptr;
}

}  // namespace

void frmWeather::cmdTimeChart_Click() {
  if (!HasRows(Dc_Wth)) {
    ui::MsgBox(kNoRecords, ui::Buttons::OK, ui::Icon::Information);
    return;
  }
  if (SelectedGridColumns(Dg_Wth).empty()) {
    ui::MsgBox(
        "You need to select the column or columns you want to chart first (click on the column "
        "caption).",
        ui::Buttons::OK, ui::Icon::Information);
    return;
  }
  Dg_Wth->Commit();
  ui::BusyPointer busy;
  ui::DoEvents();
  QPointer<QWidget> chart = ChartHooks().openTimeChart ? ChartHooks().openTimeChart() : nullptr;
  if (SelectedGridColumns(Dg_Wth).empty()) {
    Dg_Wth->setFocus();
    ui::SetBusyPointer(false);
    ui::MsgBox("Select columns, then click on 'Add to chart' to view.");
    return;
  }
  if (!chart) return;
  chart->setFocus();
  ui::DoEvents();
  bool done = false;
  if (chart) ChartHooks().chartColumns(chart, *Dg_Wth, *Dc_Wth, false, done);
}

void frmWeather::AddWeatherToChart() {
  QPointer<QWidget> chart = OpenTimeChart();
  if (!chart) {
    cmdTimeChart_Click();
    return;
  }
  if (SelectedGridColumns(Dg_Wth).empty()) {
    Dg_Wth->setFocus();
    ui::MsgBox("Select columns by clicking on the column caption, then click on 'Add to chart' "
               "to view.");
    return;
  }
  if (!HasRows(Dc_Wth)) {
    ui::MsgBox(kNoRecords, ui::Buttons::OK, ui::Icon::Information);
    return;
  }
  Dg_Wth->Commit();
  chart->setFocus();
  ui::DoEvents();
  bool done = false;
  if (chart) ChartHooks().chartColumns(chart, *Dg_Wth, *Dc_Wth, true, done);
  ui::DoEvents();
}

void frmWeather::SelectChartColumns() {
  SetHelp(Dg_Wth);
  cmdAddToChart->setEnabled(OpenTimeChart() != nullptr);
}

void frmWeather::ShowWeatherStats() {
  if (!Dc_Wth->HasRecordset() || !wthStation_) {
    ui::MsgBox("There are no records displayed, cannot calculate statistics.", ui::Buttons::OK,
               ui::Icon::Information);
    return;
  }
  Holding hold(SuppressDataEvents);
  Dg_Wth->Commit();
  // Every field of the daily rows but fixed-length text (the station id)
  // and the hidden row number.
  StatsSource source;
  db::Recordset& rs = Dc_Wth->Recordset();
  for (int i = 0; i < rs.FieldCount(); ++i) {
    const std::string& name = rs.FieldName(i);
    if (rs.FieldType(i) == db::adChar || UpperCase(name) == "DBNUM") continue;
    source.fields.push_back(name);
  }
  // The statistics read the rows the daily grid shows (the station, and the
  // year when one is chosen) from the file, with the station and the year as
  // parameters.
  const std::vector<std::string> fields = source.fields;
  const std::string path = WdbFile();
  const std::string station = *wthStation_;
  const int year = wthYear_;
  source.values = [fields, path, station, year](const std::string& field) {
    if (std::find(fields.begin(), fields.end(), field) == fields.end())
      throw std::runtime_error("'" + field + "' is not a field of the daily weather.");
    db::Connection conn(path, db::Connection::Mode::ReadOnly);
    std::string sql = "SELECT " + db::QuoteName(field) + " FROM [Weather] WHERE [StationID] = ?";
    std::vector<db::Value> params{station};
    if (year > 0) {
      sql += " AND [Year] = ?";
      params.emplace_back(year);
    }
    db::Recordset values(conn, sql, params);
    std::vector<double> out;
    // An empty cell and the -99 that marks a missing value in the imported
    // files (and reads as missing in a run) are no values.
    for (long r = 0; r < values.RecordCount(); ++r) {
      const db::Value& v = values.ValueAt(r, 0);
      if (v.IsNull()) continue;
      const std::optional<double> n = v.ToNumber();
      const double x = n ? *n : Val(v.ToText());
      if (x <= MissingNumber) continue;
      out.push_back(x);
    }
    return out;
  };
  source.tableName = "Weather";
  if (ChartHooks().openStats) ChartHooks().openStats(std::move(source));
}

}  // namespace kelvo
