// The results window on the offscreen platform, over a results file with two
// experiments of daily, layer and seasonal rows (and a third with seasonal
// rows only) and an experiment file with measured data, all made from the
// templates: the tree, the X axis, Build Chart's grid and chart, the time
// filter, seasonal mode, printing, export, custom charts and bad input.
#include <gtest/gtest.h>

#include <QCategoryAxis>
#include <QChart>
#include <QComboBox>
#include <QRegularExpression>
#include <QValueAxis>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidgetItem>

#include <filesystem>
#include <fstream>

#include "foundation/Calendar.h"
#include "foundation/Globals.h"
#include "foundation/Paths.h"
#include "foundation/TextFile.h"
#include "platform/db/Connection.h"
#include "platform/qt/ChartControl.h"
#include "platform/qt/FlexGrid.h"
#include "platform/qt/TreeView.h"
#include "platform/ui/ScriptedUi.h"
#include "support/Files.h"
#include "support/OwnFileWays.h"
#include "support/PersonInput.h"
#include "ui/results/frmResults.h"
#include "ui/results/frmStats.h"

namespace fs = std::filesystem;

namespace kelvo {
namespace {

constexpr double kExp1 = 20010101000001.0;
constexpr double kExp2 = 20010101000002.0;
constexpr double kExp3 = 20010101000003.0;  // seasonal rows only
constexpr double kExpNone = 20010101000009.0;

class ResultsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kelvo_results_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::path schema(KELVO_SCHEMA_DIR);
    for (const char* f : {"Kelvo.Ddb", "Kelvo.Gdb", "Kelvo.Udb"})
      fs::copy_file(schema / f, dir_ / f);
    fs::copy_file(schema / "Template.Xdb", dir_ / "trial.Xdb");
    fs::copy_file(schema / "Template.Rdb", dir_ / "trial.Rdb");
    SetProgramFolder(dir_.string());
    xdb_ = (dir_ / "trial.Xdb").string();
    rdb_ = (dir_ / "trial.Rdb").string();
    FillResults();
    FillMeasured();
    SuppressDataEvents = false;
    FormLoading = false;
  }

  void TearDown() override {
    for (frmResults* w : std::vector<frmResults*>(frmResults::OpenWindows())) delete w;
    ResultsHooks() = ResultsWindowHooks{};
    fs::remove_all(dir_);
  }

  // Exp 1: 2001 days 1-10 and 2002 days 1-5; exp 2: 2001 days 1-10. LAI of
  // exp 1 on 3 Jan 2001 is missing. Layers -1 to 2 every day.
  void FillResults() {
    db::Connection c(rdb_);
    db::Transaction tx(c);
    auto day = [&](double exp, int year, int doy, db::Value lai) {
      double date = DateSerial(year, 1, 1) + doy - 1;
      c.Execute("INSERT INTO [Results] ([ExpID], [RcID], [Year], [DOY], [Date], [DAP], [LAI], "
                "[Rain]) VALUES (?, 1, ?, ?, ?, ?, ?, ?)",
                {exp, year, doy, date, doy, lai, doy * 0.5});
      for (int layer = -1; layer <= 2; ++layer)
        c.Execute("INSERT INTO [Results_Layer] ([ExpID], [RcID], [Date], [Layer], [SW]) VALUES "
                  "(?, 1, ?, ?, ?)",
                  {exp, date, layer, 0.2 + layer * 0.01 + doy * 0.001});
    };
    for (int d = 1; d <= 10; ++d) day(kExp1, 2001, d, d == 3 ? db::Value() : db::Value(d * 0.1));
    for (int d = 1; d <= 5; ++d) day(kExp1, 2002, d, db::Value(1 + d * 0.1));
    for (int d = 1; d <= 10; ++d) day(kExp2, 2001, d, db::Value(d * 0.2));
    for (double exp : {kExp1, kExp2, kExp3})
      for (int y = 2001; y <= 2002; ++y)
        c.Execute("INSERT INTO [Results_Seasonal] ([PlntYear], [PlntDOY], [ExpID], [RcID], "
                  "[HrvYear], [HrvDOY], [LAI], [GWAD]) VALUES (?, 100, ?, 1, ?, 250, ?, ?)",
                  {y, exp, y, 3.0 + (y - 2001), 5000.0 + (y - 2001) * 100});
    tx.Commit();
  }

  void FillMeasured() {
    db::Connection c(xdb_);
    for (int d : {2, 5, 8})
      c.Execute("INSERT INTO [Measured_Data] ([ExpID], [FieldName], [Date], [Value]) VALUES (?, "
                "'LAI', ?, ?)",
                {kExp1, DateSerial(2001, 1, d), d * 0.11});
    c.Execute("INSERT INTO [Measured_Data] ([ExpID], [FieldName], [Date], [Value]) VALUES (?, "
              "'GWAD', ?, 4000)",
              {kExp2, DateSerial(2001, 9, 1)});
  }

  frmResults* Open(double exp, const std::string& title) {
    bool shown = false;
    OpenResults(rdb_, xdb_, exp, title, shown);
    EXPECT_TRUE(shown);
    return FindWindow(exp);
  }

  // Experiment 1's window with experiment 2 added, both experiments and
  // their LAI ticked and built into the grid.
  frmResults* GridOfBothExperimentsLai() {
    frmResults* w = Open(kExp1, "Trial one");
    if (!w) return nullptr;
    w->AddExperiments(xdb_, {"20010101000001", "20010101000002"}, {"Trial one", "Trial two"});
    Click(w, "Exp");
    Click(w, "LAI");
    w->SSTab1->setCurrentIndex(0);
    test::Click(w->cmdBuildChart, Qt::LeftButton);
    return w;
  }

  frmResults* FindWindow(double exp) {
    for (frmResults* w : frmResults::OpenWindows())
      if (w->ExpIdValue() == exp && w->lblRdbFile == rdb_) return w;
    return nullptr;
  }

  // Clicks the node with that key, or the child of `parent` with that text.
  static void Click(frmResults* w, const QString& key) {
    QTreeWidgetItem* n = w->trvinfo->NodeByKey(key);
    ASSERT_NE(n, nullptr) << key.toStdString();
    w->ToggleTreeNode(n);
  }
  static QTreeWidgetItem* Child(frmResults* w, int rootIndex, const QString& text) {
    QTreeWidgetItem* root = w->trvinfo->Node(rootIndex);
    for (int i = 0; i < root->childCount(); ++i)
      if (root->child(i)->text(0) == text) return root->child(i);
    return nullptr;
  }
  static bool Ticked(frmResults* w, QTreeWidgetItem* n) {
    return w->trvinfo->ImageOf(n) == frmResults::kTicked;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& m : ui_.messages) out.push_back(m.text);
    return out;
  }

  ui::ScriptedUi ui_;
  fs::path dir_;
  std::string xdb_;
  std::string rdb_;
};

TEST_F(ResultsWindowTest, OpenResultsBuildsTheTreeAndTheLists) {
  frmResults* w = Open(kExp1, "Trial one");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Results: Trial one");
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  qt::TreeView* t = w->trvinfo;
  EXPECT_EQ(t->Node(1)->text(0), "Experiments");
  EXPECT_EQ(t->Node(2)->text(0), "Module");
  EXPECT_EQ(t->Node(3)->text(0), "Layers");
  ASSERT_EQ(t->Node(3)->childCount(), 12);
  EXPECT_EQ(t->Node(3)->child(0)->text(0), "Standing Dead");
  EXPECT_EQ(t->Node(3)->child(11)->text(0), "125-150 cm");
  ASSERT_EQ(t->Node(1)->childCount(), 1);
  EXPECT_EQ(t->Node(1)->child(0)->text(0), "1: Trial one");
  EXPECT_TRUE(Ticked(w, t->Node(1)->child(0)));

  // Modules in ascending order, fields with their units and the layer mark.
  QStringList modules;
  for (int i = 0; i < t->Node(2)->childCount(); ++i) modules << t->Node(2)->child(i)->text(0);
  EXPECT_EQ(modules.first(), "Crop");
  EXPECT_TRUE(modules.contains("Water"));
  EXPECT_TRUE(std::is_sorted(modules.begin(), modules.end()));
  EXPECT_EQ(t->NodeByKey("LAI")->text(0), "LAI [m2/m2]");
  EXPECT_EQ(t->NodeByKey("LAI")->parent()->text(0), "Crop");
  EXPECT_EQ(t->NodeByKey("SW")->text(0), "Soil water (LAYER) [cm3/cm3]");
  EXPECT_EQ(t->NodeByKey("Rain")->text(0), "Rain [mm]");
  EXPECT_FALSE(w->Fieldcount().empty());

  // X axis: Date selected in both lists; years of the daily rows.
  EXPECT_EQ(w->cboX->currentText(), "Date");
  EXPECT_EQ(w->cboXLong->currentText(), "Date");
  EXPECT_EQ(w->cboX->currentIndex(), w->cboXLong->currentIndex());
  ASSERT_EQ(w->cboYr->count(), 3);
  EXPECT_EQ(w->cboYr->itemText(0), "All");
  EXPECT_EQ(w->cboYr->itemText(2), "2002");
  EXPECT_EQ(w->cboType->currentText(), "Daily");
  EXPECT_EQ(w->CboChartType->currentText(), "XY");
  EXPECT_EQ(w->cboLineWidth->currentText(), "Medium");
  ASSERT_EQ(w->ListMsd->count(), 1);
  EXPECT_EQ(w->ListMsd->item(0)->text(), "LAI");
  EXPECT_GT(w->cboStdChart->count(), 0);
  EXPECT_FALSE(w->cmdBuildChart->isEnabled());
  EXPECT_FALSE(SuppressDataEvents);

  // The same experiment again, also under another spelling of the path: the
  // same window.
  Open(kExp1, "Trial one");
  bool shown = false;
  OpenResults((dir_ / "." / "trial.Rdb").string(), xdb_, kExp1, "Trial one", shown);
  EXPECT_EQ(frmResults::OpenWindows().size(), 1u);
}

TEST_F(ResultsWindowTest, BuildChartComparesTwoExperimentsWithMeasuredData) {
  frmResults* w = Open(kExp1, "Trial one");
  ASSERT_NE(w, nullptr);
  w->AddExperiments(xdb_, {"20010101000001", "20010101000002"}, {"Trial one", "Trial two"});
  ASSERT_EQ(w->trvinfo->Node(1)->childCount(), 2);  // the first is listed once
  EXPECT_EQ(w->trvinfo->Node(1)->child(1)->text(0), "2: Trial two");
  ASSERT_EQ(w->ListMsd->count(), 2);
  Click(w, "Exp");  // one click on the root ticks both experiments
  EXPECT_TRUE(Ticked(w, w->trvinfo->Node(1)->child(0)));
  EXPECT_TRUE(Ticked(w, w->trvinfo->Node(1)->child(1)));
  Click(w, "LAI");
  w->ListMsd->item(0)->setCheckState(Qt::Checked);
  EXPECT_TRUE(w->cmdBuildChart->isEnabled());
  test::Click(w->cmdBuildChart);
  EXPECT_TRUE(Messages().empty()) << Messages().front();

  // The chart: exp 1 in columns 1-2, the measured series in 3-4 (markers,
  // secondary axis), exp 2 in 5-6; the missing LAI is a gap.
  qt::ChartControl* c = w->Chart1;
  EXPECT_TRUE(w->ChartShown());
  EXPECT_EQ(c->ChartType(), 16);
  EXPECT_EQ(c->ColumnCount(), 6);
  EXPECT_EQ(c->RowCount(), 15);
  EXPECT_EQ(c->Series(1).legend, "1: LAI [m2/m2]");
  EXPECT_EQ(c->Series(3).legend, "LAI (Measured)");
  EXPECT_FALSE(c->Series(3).secondaryAxis);
  EXPECT_TRUE(c->Series(3).showMarkers);
  EXPECT_FALSE(c->Series(3).showLine);
  EXPECT_EQ(c->Series(5).legend, "2: LAI [m2/m2]");
  EXPECT_FALSE(c->Series(5).secondaryAxis);
  EXPECT_DOUBLE_EQ(c->Series(1).penWidth, 2.5);
  EXPECT_FLOAT_EQ(static_cast<float>(*c->Value(1, 1)), 2001.00274f);
  EXPECT_FALSE(c->Value(3, 2).has_value());
  EXPECT_NEAR(*c->Value(2, 4), 0.55, 1e-9);  // the second measured value
  EXPECT_EQ(c->Axis(qt::ChartAxis::X).title, "Date");
  // As drawn: simulated LAI of both experiments and measured LAI on one Y
  // axis that holds all of them (a measured 0.88 stands at 0.88).
  QChart* drawn = c->chart();
  ASSERT_EQ(drawn->axes(Qt::Vertical).size(), 1);
  auto* y = qobject_cast<QValueAxis*>(drawn->axes(Qt::Vertical).front());
  ASSERT_NE(y, nullptr);
  EXPECT_LE(y->min(), 0.1);
  EXPECT_GE(y->max(), 2.0);
  for (QAbstractSeries* s : drawn->series()) EXPECT_TRUE(s->attachedAxes().contains(y));
  EXPECT_TRUE(w->cmdPrint->isEnabled());
  EXPECT_TRUE(w->cmdCustomChart[0]->isEnabled());

  // The grid: two header rows and the rows of the longer result.
  const results::ResultsGrid& g = w->GridData();
  EXPECT_EQ(g.rows, 17);
  EXPECT_EQ(g.cols, 3);
  EXPECT_EQ(g.Text(0, 1), "1: LAI [m2/m2] ");
  EXPECT_EQ(g.Text(1, 2), "2: LAI");
  EXPECT_EQ(g.Text(2, 0), "01/01/2001");
  EXPECT_EQ(g.Text(4, 1), "");  // Null: an empty cell
  EXPECT_EQ(g.Text(2, 2), " .2");
  EXPECT_EQ(w->Fg_Results->TextMatrix(2, 0), "01/01/2001");

  // Data page: Export and Stats on, Print off; the statistics window gets
  // the sorted headers.
  w->SSTab1->setCurrentIndex(0);
  EXPECT_TRUE(w->cmdExport->isEnabled());
  EXPECT_TRUE(w->cmdStats->isEnabled());
  EXPECT_FALSE(w->cmdPrint->isEnabled());
  std::vector<std::string> statsFields;
  std::vector<double> values;
  ResultsHooks().openStatistics = [&](const std::vector<std::string>& f, auto read) {
    statsFields = f;
    values = read(f.front());
  };
  test::Click(w->cmdStats);
  ASSERT_EQ(statsFields.size(), 2u);
  EXPECT_EQ(statsFields[0], "1: LAI [m2/m2] ");
  EXPECT_EQ(values.size(), 14u);  // 15 rows less the missing value

  // Export to a text file.
  std::string out = (dir_ / "export.txt").string();
  ui_.saveFiles.push_back(out);
  test::Click(w->cmdExport);
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line.rfind("\"Date", 0), 0u);
}

TEST_F(ResultsWindowTest, LayerFieldsAskForDateAndQueryEachLayer) {
  frmResults* w = Open(kExp1, "Trial one");
  ASSERT_NE(w, nullptr);
  w->SSTab1->setCurrentIndex(0);
  // X axis DAP; a layer field with two layers needs Date: Cancel keeps DAP.
  int dap = w->cboXLong->findText("Days after planting");
  ASSERT_GE(dap, 0);
  w->cboXLong->setCurrentIndex(dap);
  EXPECT_EQ(w->cboX->currentText(), "DAP");
  Click(w, "SW");
  w->ToggleTreeNode(Child(w, 3, "Surface"));
  w->ToggleTreeNode(Child(w, 3, "0-2 cm"));
  ui_.answers.push_back(ui::Answer::Cancel);
  test::Click(w->cmdBuildChart);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Date must be selected as the X Axis field for this graph.");
  EXPECT_EQ(w->cboX->currentText(), "DAP");
  EXPECT_FALSE(w->GridShown());

  ui_.answers.push_back(ui::Answer::OK);
  test::Click(w->cmdBuildChart);
  EXPECT_EQ(w->cboX->currentText(), "Date");
  const results::ResultsGrid& g = w->GridData();
  ASSERT_EQ(g.cols, 3);
  EXPECT_EQ(g.Text(0, 1), "Soil water (Surface) [cm3/cm3] ");
  EXPECT_EQ(g.Text(1, 1), "SW( 0)");
  EXPECT_EQ(g.Text(1, 2), "SW( 1)");
  EXPECT_EQ(g.rows, 17);
  EXPECT_EQ(w->ListNewCodes.back(), "SW( 1)");
}

TEST_F(ResultsWindowTest, TimeFilterLimitsTheRowsAndRefusesBadDates) {
  frmResults* w = Open(kExp1, "Trial one");
  ASSERT_NE(w, nullptr);
  Click(w, "LAI");
  w->txtFromDate->setText("1/2/2001");
  w->txtToDate->setText("01/05/2001");
  test::Click(w->cmdBuildChart);
  EXPECT_EQ(w->Chart1->RowCount(), 4);
  EXPECT_EQ(w->GridData().Text(2, 0), "01/02/2001");

  // A year from the list fills both boxes and fixes the X axis.
  w->cboYr->setCurrentIndex(2);
  EXPECT_EQ(w->txtFromDate->text(), "1/1/2002");
  EXPECT_EQ(w->txtToDate->text(), "12/31/2002");
  EXPECT_FLOAT_EQ(static_cast<float>(*w->Chart1->Axis(qt::ChartAxis::X).min), 2002.00274f);
  EXPECT_TRUE(w->cmdRemoveFilter->isEnabled());
  test::Click(w->cmdBuildChart);
  EXPECT_EQ(w->Chart1->RowCount(), 5);
  w->cboYr->setCurrentIndex(0);
  EXPECT_TRUE(w->txtFromDate->text().isEmpty());
  EXPECT_FALSE(w->Chart1->Axis(qt::ChartAxis::X).min.has_value());

  // A date that is not a date: the message, nothing rebuilt.
  w->txtFromDate->setText("13/1/2001");
  test::Click(w->cmdBuildChart);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0],
            "Value for month is incorrect.  Please enter dates as 'mm/dd/yyyy' or 'mm.dd.yyyy'.");
  EXPECT_EQ(ui_.messages[0].icon, ui::Icon::Exclamation);
  EXPECT_FALSE(w->lblBldChart->isVisible());
  EXPECT_FALSE(ui_.busy);
  // Only the from box: every row.
  w->txtFromDate->setText("1/1/2001");
  test::Click(w->cmdBuildChart);
  EXPECT_EQ(w->Chart1->RowCount(), 15);
}

// The Date axis of an XY chart plots decimal years and labels its ticks as
// the dates they stand for: month and year, or day and month over a short
// span; a year chosen in the list fixes the range to that year.
TEST_F(ResultsWindowTest, DateAxisIsLabelledWithDates) {
  frmResults* w = Open(kExp1, "Trial one");
  ASSERT_NE(w, nullptr);
  Click(w, "LAI");
  test::Click(w->cmdBuildChart);
  ASSERT_TRUE(Messages().empty()) << Messages().front();
  auto xAxis = [w]() { return qobject_cast<QCategoryAxis*>(w->Chart1->chart()->axes(Qt::Horizontal).value(0)); };
  const QRegularExpression monthYear("^(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4}$");
  const QRegularExpression dayMonth("^\\d{1,2} (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)$");
  struct Case {
    const char* name;
    int year;  // index in the year list, 0 for all
    const char* from;
    const char* to;
    double min, max;  // the axis range in decimal years
    const QRegularExpression* format;
    const char* firstLabel;
  };
  const Case cases[] = {
      {"all rows, 1 Jan 2001 to 5 Jan 2002", 0, "", "", 2001 + 1 / 365.0, 2002 + 5 / 365.0,
       &monthYear, "Mar 2001"},
      {"the year 2001 from the list", 1, "", "", 2001 + 1 / 365.0, 2002.0, &monthYear,
       "Mar 2001"},
      {"ten days", -1, "1/1/2001", "1/10/2001", 2001 + 1 / 365.0, 2001 + 10 / 365.0, &dayMonth,
       "3 Jan"},
  };
  for (const Case& c : cases) {
    if (c.year >= 0) {
      w->cboYr->setCurrentIndex(c.year);
    } else {
      w->txtFromDate->clear();
      test::KeyClicks(w->txtFromDate, c.from);
      w->txtToDate->clear();
      test::KeyClicks(w->txtToDate, c.to);
      test::Click(w->cmdApplyFilter);
    }
    QCategoryAxis* x = xAxis();
    ASSERT_NE(x, nullptr) << c.name;
    EXPECT_NEAR(x->min(), c.min, 1e-4) << c.name;
    EXPECT_NEAR(x->max(), c.max, 1e-4) << c.name;
    const QStringList labels = x->categoriesLabels();
    ASSERT_GE(labels.size(), 3) << c.name;
    EXPECT_LE(labels.size(), 9) << c.name;
    EXPECT_EQ(labels.front(), c.firstLabel) << c.name;
    for (const QString& l : labels) EXPECT_TRUE(c.format->match(l).hasMatch()) << c.name << " " << l.toStdString();
    // Each label stands at the decimal year of its day.
    EXPECT_NEAR(x->endValue(labels.front()),
                c.format == &monthYear ? 2001 + 60 / 365.0 : 2001 + 3 / 365.0, 1e-9) << c.name;
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ResultsWindowTest, SeasonalResultsBuildWithoutAnError) {
  frmResults* w = Open(kExp1, "Trial one");
  ASSERT_NE(w, nullptr);
  w->cboType->setCurrentIndex(1);
  EXPECT_EQ(w->CboChartType->currentText(), "Bar");
  EXPECT_EQ(w->cboX->currentIndex(), -1);  // no Date among the seasonal fields
  w->cboXLong->setCurrentIndex(w->cboXLong->findText("Planting year"));
  EXPECT_EQ(w->cboX->currentText(), "PlntYear");
  EXPECT_EQ(w->trvinfo->NodeByKey("GWAD")->text(0), "Grain mass [kg/ha]");
  Click(w, "GWAD");
  test::Click(w->cmdBuildChart);
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  EXPECT_EQ(w->Chart1->ChartType(), 1);
  EXPECT_EQ(w->Chart1->RowCount(), 2);
  EXPECT_DOUBLE_EQ(*w->Chart1->Value(2, 1), 5100.0);
  EXPECT_EQ(w->Chart1->RowLabel(1), "2001");
  // Seasonal rows have no dates: the time filter is said not to apply.
  w->txtFromDate->setText("1/1/2001");
  w->txtToDate->setText("12/31/2001");
  test::Click(w->cmdBuildChart);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0],
            "The seasonal results have no dates: the time filter was not applied to them.");
  EXPECT_EQ(w->Chart1->RowCount(), 2);

  // An experiment with seasonal rows only opens on the seasonal type.
  frmResults* s = Open(kExp3, "Seasonal only");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->cboType->currentText(), "Seasonal");
  EXPECT_EQ(s->CboChartType->currentText(), "Bar");
  EXPECT_NE(s->trvinfo->NodeByKey("GWAD"), nullptr);
}

TEST_F(ResultsWindowTest, PrintsTheChartToPdf) {
  frmResults* w = Open(kExp1, "Trial one");
  ASSERT_NE(w, nullptr);
  w->cmdPrint->setEnabled(true);
  w->PrintChart();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "A chart must be created first.");
  Click(w, "LAI");
  Click(w, "Rain");
  test::Click(w->cmdBuildChart);
  std::string pdf = (dir_ / "chart.pdf").string();
  ResultsHooks().printerDialog = [&](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(pdf));
    return true;
  };
  test::Click(w->cmdPrint);
  EXPECT_EQ(Messages().size(), 1u);
  QFile f(QString::fromStdString(pdf));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.read(4) == "%PDF");
  // Cancel in the printer dialog: nothing, no message.
  ResultsHooks().printerDialog = [](QPrinter&) { return false; };
  test::Click(w->cmdPrint);
  EXPECT_EQ(Messages().size(), 1u);

  if (const char* shot = std::getenv("KELVO_RESULTS_SCREENSHOT")) {
    w->resize(1100, 800);
    w->show();
    w->grab().save(shot);
  }
}

TEST_F(ResultsWindowTest, CustomChartIsSavedReloadedAndDeleted) {
  frmResults* w = Open(kExp1, "Trial one");
  ASSERT_NE(w, nullptr);
  w->ToggleTreeNode(Child(w, 2, "Crop"));  // the module with all its fields
  EXPECT_TRUE(Ticked(w, w->trvinfo->NodeByKey("GWAD")));
  w->ToggleTreeNode(Child(w, 2, "Crop"));
  EXPECT_FALSE(Ticked(w, w->trvinfo->NodeByKey("GWAD")));
  Click(w, "LAI");
  test::Click(w->cmdBuildChart);
  // Save as: an empty title ends it; a taken title is asked again.
  ui_.inputs.push_back(std::string());
  test::Click(w->cmdCustomChart[1]);
  EXPECT_EQ(w->cboCustomChart->count(), 0);
  ui_.inputs.push_back(std::string("Leaf area"));
  test::Click(w->cmdCustomChart[1]);
  ASSERT_EQ(w->cboCustomChart->count(), 1);
  EXPECT_EQ(w->cboCustomChart->currentText(), "Leaf area");
  ui_.inputs.push_back(std::string("Leaf area"));
  ui_.inputs.push_back(std::nullopt);
  test::Click(w->cmdCustomChart[1]);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0],
            "The specified title already exists, please specify a unique title for the chart.");
  {
    db::Connection udb((dir_ / "Kelvo.Udb").string());
    EXPECT_EQ(udb.QueryValue("SELECT [XAxis] FROM [Charts] WHERE [Title] = 'Leaf area'").ToText(),
              "Date");
    EXPECT_EQ(udb.QueryValue("SELECT [Field] FROM [Chart-Fields]").ToText(), "LAI [m2/m2]");
  }

  // Cleared, then loaded again: the field is ticked and the chart built.
  test::Click(w->cmdClear);
  EXPECT_FALSE(Ticked(w, w->trvinfo->NodeByKey("LAI")));
  EXPECT_FALSE(w->ChartShown());
  w->cboCustomChart->setCurrentIndex(-1);
  w->cboCustomChart->setCurrentIndex(0);
  EXPECT_TRUE(Ticked(w, w->trvinfo->NodeByKey("LAI")));
  EXPECT_TRUE(w->ChartShown());
  EXPECT_EQ(w->Chart1->Series(1).legend, "LAI [m2/m2]");
  EXPECT_TRUE(w->cmdCustomChart[2]->isEnabled());

  // Delete: No keeps it, Yes removes the definition and its rows.
  ui_.answers.push_back(ui::Answer::No);
  test::Click(w->cmdCustomChart[2]);
  EXPECT_EQ(w->cboCustomChart->count(), 1);
  ui_.answers.push_back(ui::Answer::Yes);
  test::Click(w->cmdCustomChart[2]);
  EXPECT_EQ(w->cboCustomChart->count(), 0);
  EXPECT_EQ(Messages().back(), "Delete custom chart 'Leaf area'?");
  EXPECT_EQ(ui_.messages.back().defaultAnswer, ui::Answer::No);
  db::Connection udb((dir_ / "Kelvo.Udb").string());
  EXPECT_EQ(udb.QueryValue("SELECT COUNT(*) FROM [Charts]").AsInteger(), 0);
  EXPECT_EQ(udb.QueryValue("SELECT COUNT(*) FROM [Chart-Fields]").AsInteger(), 0);
  EXPECT_EQ(udb.QueryValue("SELECT COUNT(*) FROM [Chart-Modules]").AsInteger(), 0);
}

TEST_F(ResultsWindowTest, BadInputGivesAMessageAndNoCrash) {
  // No rows for the experiment.
  frmResults* w = Open(kExpNone, "Never run");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0],
            "There are no results for the current experiment, you need to run the experiment "
            "first.");
  EXPECT_EQ(w->trvinfo->Node(2)->childCount(), 0);
  EXPECT_FALSE(SuppressDataEvents);
  w->ToggleTreeNode(w->trvinfo->Node(2));
  test::Click(w->cmdBuildChart);
  EXPECT_EQ(Messages().back(), "Fields must be selected to be inculded in the chart.");

  // A results file that is not there.
  ui_.messages.clear();
  fs::copy_file(dir_ / "trial.Xdb", dir_ / "other.Xdb");
  bool shown = false;
  OpenResults((dir_ / "other.Rdb").string(), (dir_ / "other.Xdb").string(), kExp1, "Other",
              shown);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages()[0].rfind("Results file not found: ", 0), 0u);

  // A failed save: the user database is gone.
  frmResults* v = Open(kExp1, "Trial one");
  Click(v, "LAI");
  test::Click(v->cmdBuildChart);
  fs::remove(dir_ / "Kelvo.Udb");
  ui_.messages.clear();
  ui_.inputs.push_back(std::string("Chart"));
  test::Click(v->cmdCustomChart[1]);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind("The user database was not found: '", 0), 0u);

  // No data dictionary: the message and no window.
  fs::remove(dir_ / "Kelvo.Ddb");
  ui_.messages.clear();
  std::size_t before = frmResults::OpenWindows().size();
  OpenResults(rdb_, xdb_, kExp2, "Trial two", shown);
  EXPECT_FALSE(shown);
  EXPECT_EQ(frmResults::OpenWindows().size(), before);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind("System file not found: ", 0), 0u);
}

TEST_F(ResultsWindowTest, StatsOpensTheStatisticsWindowOnTheGridColumns) {
  frmResults* w = GridOfBothExperimentsLai();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->cmdStats->isEnabled());
  test::Click(w->cmdStats);
  frmStats* stats = frmStats::Find();
  ASSERT_NE(stats, nullptr);
  std::vector<std::string> entries;
  for (int i = 0; i < stats->ListFields->count(); ++i)
    entries.push_back(stats->ListFields->item(i)->text().toStdString());
  EXPECT_EQ(entries, (std::vector<std::string>{"1: LAI [m2/m2] ", "2: LAI [m2/m2]"}));
  EXPECT_EQ(stats->lblTableName(), "");
  // Exp 1's LAI: 15 days, one missing: 0.1 .. 1.0 without 0.3 (5.2), then
  // 1.1 .. 1.5 (6.5).
  stats->ListFields->item(0)->setCheckState(Qt::Checked);
  test::Click(stats->cmdRun);
  const std::vector<std::string> lines = ReadTextLines((dir_ / "stats.txt").string());
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0], "Field: 1: LAI [m2/m2] ");
  EXPECT_EQ(lines[2], "  Average        = 0.83571");
  EXPECT_EQ(lines[3], "  Minimum        = 0.10000");
  EXPECT_EQ(lines[4], "  Maximum        = 1.50000");
  EXPECT_EQ(lines[5], "  Sum            = 11.70000");
  EXPECT_EQ(lines[6], "  Count          = 14.0");
  // The results window may close: the statistics keep what it handed over.
  delete w;
  test::Click(stats->cmdRun);
  EXPECT_EQ(ReadTextLines((dir_ / "stats.txt").string()), lines);
  delete stats;
}

// Export... of the results grid and Save of the statistics window it opens
// never write over the program's own files (the program folder is the test
// folder): by their names, a template's name, or a name in the user's folder
// that leads to one (a symbolic link, a second link of the file, a link to
// the program folder). The refusal is the only message, no question comes
// before it, and the file keeps its bytes. A user's file that stands there is
// replaced only on Yes, asked once the dialog has closed (No the default).
TEST_F(ResultsWindowTest, ExportAndSavedStatisticsNeverWriteOverTheProgramsOwnFiles) {
  using test::Bytes;
  frmResults* w = GridOfBothExperimentsLai();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->cmdExport->isEnabled());
  test::Click(w->cmdStats, Qt::LeftButton);
  frmStats* stats = frmStats::Find();
  ASSERT_NE(stats, nullptr);
  stats->ListFields->item(0)->setCheckState(Qt::Checked);
  test::Click(stats->cmdRun, Qt::LeftButton);
  ASSERT_TRUE(stats->cmdSave->isEnabled());

  const std::string prog = dir_.string(), user = (dir_ / "user").string();
  fs::create_directories(user);
  const std::string overwritten = " and cannot be overwritten.  Please specify another file name.";
  struct Case {
    std::string path;     // as chosen in the dialog
    std::string refusal;  // the only message
  };
  std::vector<Case> cases = {
      {prog + "/Kelvo.Ddb", "The file '" + prog + "/Kelvo.Ddb' is one of Kelvo's own files" +
                                overwritten},
      {prog + "/STATS.TXT", "The file '" + prog + "/stats.txt' is one of Kelvo's own files" +
                                overwritten},
      {prog + "/Template.Xdb",
       "Template files cannot be created or overwritten.  Please specify another file name."},
  };
  for (const test::OwnFileWay& way : test::OwnFileWays(prog, user, "Kelvo.Gdb", ".txt")) {
    way.make();
    cases.push_back({way.path, test::OwnFileLinkWords(prog, way.path, "Kelvo.Gdb") + overwritten});
  }
  const std::string ddb = Bytes(dir_ / "Kelvo.Ddb"), gdb = Bytes(dir_ / "Kelvo.Gdb");
  const std::string statsText = Bytes(dir_ / "stats.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    for (QPushButton* button : {w->cmdExport, stats->cmdSave}) {
      SCOPED_TRACE(button->text().toStdString());
      ui_.messages.clear();
      ui_.fileDialogs.clear();
      ui_.saveFiles = {c.path};
      ui_.answers = {ui::Answer::Yes};  // a question, were one asked, would be answered Yes
      test::Click(button, Qt::LeftButton);
      ASSERT_EQ(ui_.fileDialogs.size(), 1u);
      EXPECT_FALSE(ui_.fileDialogs[0].overwritePrompt) << "the dialog asks before the refusal";
      EXPECT_EQ(Messages(), std::vector<std::string>{c.refusal});
      EXPECT_TRUE(Bytes(dir_ / "Kelvo.Ddb") == ddb && Bytes(dir_ / "Kelvo.Gdb") == gdb &&
                  Bytes(dir_ / "stats.txt") == statsText)
          << "a program file was written";
      EXPECT_FALSE(fs::exists(dir_ / "Template.Xdb"));
    }
  }

  // A user's file that stands there: kept on No, replaced on Yes.
  const std::string mine = user + "/mine.txt";
  for (QPushButton* button : {w->cmdExport, stats->cmdSave}) {
    SCOPED_TRACE(button->text().toStdString());
    { std::ofstream(mine, std::ios::binary) << "the user's own text"; }
    const std::string question =
        "The file '" + mine + "' already exists.  Do you want to replace it?";
    ui_.messages.clear();
    ui_.saveFiles = {mine};
    test::Click(button, Qt::LeftButton);
    ASSERT_EQ(Messages(), std::vector<std::string>{question});
    EXPECT_EQ(ui_.messages[0].defaultAnswer, ui::Answer::No);
    EXPECT_EQ(Bytes(mine), "the user's own text");

    ui_.messages.clear();
    ui_.saveFiles = {mine};
    ui_.answers = {ui::Answer::Yes};
    test::Click(button, Qt::LeftButton);
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0], question);
    EXPECT_EQ(Messages()[1], button == w->cmdExport ? "Data saved as '" + mine + "'."
                                                    : "Report saved in file: " + mine);
    EXPECT_NE(Bytes(mine), "the user's own text");
    EXPECT_EQ(Bytes(mine).rfind(button == w->cmdExport ? "\"Date" : "{\\rtf1", 0), 0u);
  }
  delete stats;
}

}  // namespace
}  // namespace kelvo
