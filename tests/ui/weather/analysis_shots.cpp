// Pictures of the time-chart and statistics windows on real data, for a
// person to look at (not a test): the weather editor, the daily weather of a
// weather file charted over the period, by day of year and through the date
// filter, and the statistics of a run's results grid. Run by hand under a
// display (Xvfb):
//
//   analysis_shots WEATHER.Wdb STATION RUN.Xdb OUT_DIR [MEASURED.??T]
//
// RUN.Xdb's first experiment must have been run (its .Rdb beside it). A
// DSSAT time-series file, when given, is imported into RUN.Xdb first, and the
// results chart shows simulated LAI beside the measured LAI. The pictures go
// to OUT_DIR; the program folder it needs is made there too.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <cstdio>
#include <filesystem>

#include "foundation/DataFiles.h"
#include "foundation/Paths.h"
#include "import/tfile/ImportTFile.h"
#include "platform/db/Connection.h"
#include "platform/qt/TreeView.h"
#include "platform/ui/ScriptedUi.h"
#include "tests/support/PersonInput.h"
#include "ui/results/frmResults.h"
#include "ui/results/frmStats.h"
#include "ui/results/frmTimeChart.h"
#include "ui/shell/frmMDI.h"
#include "ui/weather/frmWeather.h"
#include "ui/wiring/InstallWindows.h"

namespace fs = std::filesystem;
using namespace kelvo;

namespace {

void Settle() {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 300) QApplication::processEvents();
}

void Save(QWidget* window, const fs::path& file) {
  Settle();
  QWidget* frame = window->parentWidget() ? window->parentWidget() : window;
  frame->grab().save(QString::fromStdString(file.string()));
  std::printf("%s\n", file.string().c_str());
}

int Column(qt::DataGrid* grid, const QString& name) {
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    if (grid->model()->headerData(c, Qt::Horizontal).toString() == name) return c;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: analysis_shots WEATHER.Wdb STATION RUN.Xdb OUT_DIR [MEASURED.??T]\n");
    return 2;
  }
  const std::string wdb = fs::absolute(argv[1]).string();
  const std::string station = argv[2];
  const std::string xdb = fs::absolute(argv[3]).string();
  const fs::path out = fs::absolute(argv[4]);
  const fs::path prog = out / "program";
  fs::create_directories(prog);
  for (const char* name : {"Kelvo.Ddb", "Kelvo.Gdb", "Kelvo.Udb", "Template.Wdb", "Template.Xdb",
                           "Template.Rdb", "Template.Sdb", "Template.Cdb"})
    fs::copy_file(fs::path(KELVO_SCHEMA_DIR) / name, prog / name,
                  fs::copy_options::overwrite_existing);
  SetProgramFolder(prog.string());
  ui::ScriptedUi scripted;

  frmMDI main;
  main.resize(1280, 860);
  main.show();
  InstallWeatherEditor();
  bool ok = false;
  ShowStationInForm(wdb, station, ok);
  QMdiSubWindow* sub = main.FindChild(DataFileCaption(DataFileKind::Weather, wdb));
  if (!ok || !sub) return 1;
  auto* weather = qobject_cast<frmWeather*>(sub->widget());

  // TMAX and TMIN, selected as whole columns, charted.
  QAbstractItemModel* m = weather->Dg_Wth->model();
  const int tmax = Column(weather->Dg_Wth, "TMAX"), tmin = Column(weather->Dg_Wth, "TMIN");
  for (int c : {tmax, tmin})
    weather->Dg_Wth->selectionModel()->select(
        QItemSelection(m->index(0, c), m->index(m->rowCount() - 1, c)),
        QItemSelectionModel::Select | QItemSelectionModel::Columns);
  sub->resize(1000, 640);
  Save(weather, out / "weather_editor.png");
  test::Click(weather->cmdTimeChart);
  frmTimeChart* chart = frmTimeChart::Find();
  if (!chart) return 1;
  chart->parentWidget()->resize(900, 620);
  chart->parentWidget()->move(20, 20);
  Save(chart, out / "timechart_sequential.png");
  test::Click(chart->OptViewType[1]);
  Save(chart, out / "timechart_dayofyear.png");
  // At the size the window opens with, the legend labels still read.
  chart->parentWidget()->resize(chart->parentWidget()->minimumSizeHint().expandedTo(QSize(470, 420)));
  Save(chart, out / "timechart_dayofyear_small.png");
  chart->parentWidget()->resize(900, 620);
  test::Click(chart->OptViewType[0]);
  test::Click(chart->OptShowDates[1]);
  chart->TxtDate[0]->setText("6/1976");
  chart->TxtDate[1]->setText("9/1976");
  test::Click(chart->cmdUpdate);
  test::Click(chart->cmdHelp2);
  Save(chart, out / "timechart_filtered.png");

  // The run's results: LAI and rain in the grid, their statistics.
  std::string rdb = xdb.substr(0, xdb.size() - 4) + ".Rdb";
  double expId = 0;
  std::string title;
  {
    db::Connection c(xdb, db::Connection::Mode::ReadOnly);
    db::Recordset rs(c, "SELECT [ExpID], [Title] FROM [Experiments] ORDER BY [dbnum]");
    if (rs.RecordCount() == 0) return 1;
    expId = rs.GetValue("ExpID").AsReal();
    title = rs.GetValue("Title").ToText();
  }
  if (argc == 6) {
    db::Connection c(xdb);
    std::printf("%s\n", tfile::ImportTFile(c, fs::absolute(argv[5]).string()).message.c_str());
  }
  OpenResults(rdb, xdb, expId, title, ok);
  if (frmResults::OpenWindows().empty()) return 1;
  frmResults* results = frmResults::OpenWindows().back();
  for (const char* key : {"LAI", "Rain", "TMXA"})
    if (QTreeWidgetItem* node = results->trvinfo->NodeByKey(key)) results->ToggleTreeNode(node);
  results->SSTab1->setCurrentIndex(0);
  test::Click(results->cmdBuildChart);
  test::Click(results->cmdStats);
  frmStats* stats = frmStats::Find();
  if (!stats) return 1;
  for (int i = 0; i < stats->ListFields->count(); ++i)
    stats->ListFields->item(i)->setCheckState(Qt::Checked);
  stats->ChkStats[5]->setChecked(true);
  test::Click(stats->cmdRun);
  stats->parentWidget()->resize(560, 640);
  stats->parentWidget()->move(40, 40);
  Save(stats, out / "statistics.png");

  // The chart page: simulated LAI and, when measured, the measured LAI.
  for (const char* key : {"Rain", "TMXA"})
    if (QTreeWidgetItem* node = results->trvinfo->NodeByKey(key)) results->ToggleTreeNode(node);
  for (int i = 0; i < results->ListMsd->count(); ++i)
    if (results->ListMsd->item(i)->text() == "LAI")
      results->ListMsd->item(i)->setCheckState(Qt::Checked);
  results->SSTab1->setCurrentIndex(1);
  test::Click(results->cmdBuildChart);
  results->parentWidget()->resize(1000, 640);
  results->parentWidget()->move(10, 10);
  Save(results, out / "results_chart.png");
  for (const auto& message : scripted.messages) std::printf("message: %s\n", message.text.c_str());
  return 0;
}
