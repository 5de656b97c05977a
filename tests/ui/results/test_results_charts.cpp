// The results window on the run of a public DSSAT experiment (the Chillicothe
// wheat-cotton rotation with fallows, imported from its DSSAT files and run
// once for the suite): every standard chart draws its data, Build Chart says
// when there is nothing to chart, a standard chart never overwrites a custom
// one, a reversed time filter is refused, and treatments whose titles share a
// long beginning stay apart in the tree.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItem>

#include <unistd.h>

#include <filesystem>

#include "foundation/Globals.h"
#include "foundation/Paths.h"
#include "foundation/RunLog.h"
#include "import/sol/ImportSoil.h"
#include "import/wth/ImportWeather.h"
#include "import/xfile/ImportXFile.h"
#include "model/crop/RunExperiment.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/qt/ChartControl.h"
#include "platform/qt/TreeView.h"
#include "platform/ui/ScriptedUi.h"
#include "ui/results/frmResults.h"
#include "support/PersonInput.h"

namespace fs = std::filesystem;

namespace kelvo {
namespace {

fs::path Dssat() { return fs::path(KELVO_SHARED_DATA_DIR) / "dssat"; }

class ResultsCharts : public ::testing::Test {
 protected:
  // The files of the suite: program folder databases, the imported soil,
  // weather and experiment, and the run's results.
  static inline fs::path dir_;
  static inline std::string xdb_, rdb_;
  static inline double expId_ = 0;
  static inline std::string title_;

  static void SetUpTestSuite() {
    if (!fs::exists(Dssat() / "experiments" / "CHWC0012.SQX")) return;
    dir_ = fs::temp_directory_path() / ("kelvo_results_charts_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const fs::path schema(KELVO_SCHEMA_DIR);
    for (const char* f : {"Kelvo.Ddb", "Kelvo.Gdb", "Kelvo.Udb", "crops.cdb"})
      fs::copy_file(schema / f, dir_ / f);
    for (const char* ext : {"Xdb", "Rdb", "Sdb", "Wdb"})
      fs::copy_file(schema / (std::string("Template.") + ext), dir_ / (std::string("run.") + ext));
    xdb_ = (dir_ / "run.Xdb").string();
    rdb_ = (dir_ / "run.Rdb").string();
    SetProgramFolder(dir_.string());
    SystemDbPath = (dir_ / "Kelvo.Gdb").string();
    ui::ScriptedUi ui;
    ui::Install(&ui);
    {
      db::Connection sdb((dir_ / "run.Sdb").string());
      db::Connection wdb((dir_ / "run.Wdb").string());
      db::Connection xdb(xdb_);
      sol::ImportSol(sdb, (Dssat() / "soil" / "TX.SOL").string());
      wth::ImportWth(wdb, (Dssat() / "weather" / "TXCH1106.WTH").string(), "TXCH");
      xfile::ImportXFile(xdb, (Dssat() / "experiments" / "CHWC0012.SQX").string());
    }
    db::Connection xdb(xdb_);
    db::Recordset exp(xdb, "SELECT * FROM [Experiments] ORDER BY [dbnum]");
    expId_ = exp.GetValue("ExpID").AsReal();
    title_ = exp.GetValue("Title").ToText();
    WaterBalanceOn = NitrogenOn = PhosphorusOn = true;
    crop::RunExperiment(exp, xdb_, (dir_ / "run.Wdb").string(), (dir_ / "run.Sdb").string(),
                        (dir_ / "crops.cdb").string(), rdb_, expId_);
    ui::Install(nullptr);
  }
  static void TearDownTestSuite() {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  void SetUp() override {
    if (expId_ == 0) GTEST_SKIP() << "no shared DSSAT data";
    SetProgramFolder(dir_.string());
    ui::Install(&ui_);
    SuppressDataEvents = false;
    FormLoading = false;
  }
  void TearDown() override {
    for (frmResults* w : std::vector<frmResults*>(frmResults::OpenWindows())) delete w;
    ui::Install(nullptr);
    ResultsHooks() = ResultsWindowHooks{};
  }

  frmResults* Open() {
    bool shown = false;
    OpenResults(rdb_, xdb_, expId_, title_, shown);
    EXPECT_TRUE(shown);
    for (frmResults* w : frmResults::OpenWindows())
      if (w->ExpIdValue() == expId_) {
        w->resize(1150, 850);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
      }
    return nullptr;
  }

  // Clicks a node of the tree where the user sees it.
  static void ClickNode(frmResults* w, QTreeWidgetItem* node) {
    w->trvinfo->scrollToItem(node);
    test::Click(w->trvinfo->viewport(), Qt::LeftButton, {},
                w->trvinfo->visualItemRect(node).center());
  }
  static QTreeWidgetItem* FieldNode(frmResults* w, const QString& text) {
    for (int i : w->Fieldcount())
      if (w->trvinfo->Node(i)->text(0) == text) return w->trvinfo->Node(i);
    return nullptr;
  }
  // The number of chart cells that hold a value.
  static int ValuesDrawn(frmResults* w) {
    int n = 0;
    for (int r = 1; r <= w->Chart1->RowCount(); ++r)
      for (int c = 1; c <= w->Chart1->ColumnCount(); ++c)
        if (w->Chart1->Value(r, c)) ++n;
    return n;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& m : ui_.messages) out.push_back(m.text);
    return out;
  }

  ui::ScriptedUi ui_;
};

// Every shipped standard chart, chosen from the list, draws values of the
// run without a message: the layer charts on their default layers, the
// seasonal yield on the seasonal results by harvest year.
TEST_F(ResultsCharts, EveryStandardChartDrawsTheRun) {
  frmResults* w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_GE(w->cboStdChart->count(), 19);
  for (int i = 0; i < w->cboStdChart->count(); ++i) {
    const std::string title = w->cboStdChart->itemText(i).toStdString();
    SCOPED_TRACE(title);
    ui_.messages.clear();
    w->cboStdChart->setCurrentIndex(i);
    EXPECT_TRUE(ui_.messages.empty()) << Messages().front();
    EXPECT_TRUE(w->ChartShown());
    EXPECT_GE(w->Chart1->SeriesCount(), 1);
    EXPECT_GT(ValuesDrawn(w), 10);
    if (title.find("by layer") != std::string::npos) {
      EXPECT_EQ(w->Chart1->SeriesCount(), 5);
      EXPECT_EQ(w->cboType->currentText(), "Daily");
    }
    if (title == "Seasonal yield") {
      EXPECT_EQ(w->cboType->currentText(), "Seasonal");
      EXPECT_EQ(w->cboX->currentText(), "HrvYear");
      // One bar per season of the six-year rotation, fallows included.
      EXPECT_GE(w->Chart1->RowCount(), 12);
    }
  }
}

// A layer field alone with no layer ticked, or the X-axis field alone:
// Build Chart says there is nothing to chart.
TEST_F(ResultsCharts, BuildChartWithNothingToQuerySaysSo) {
  frmResults* w = Open();
  ASSERT_NE(w, nullptr);
  QTreeWidgetItem* sw = FieldNode(w, "Soil water (LAYER) [cm3/cm3]");
  ASSERT_NE(sw, nullptr);
  ClickNode(w, sw);
  ASSERT_EQ(w->trvinfo->ImageOf(sw), frmResults::kTicked);
  ui_.messages.clear();
  test::Click(w->cmdBuildChart, Qt::LeftButton);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_NE(ui_.messages[0].text.find("Layers must be selected"), std::string::npos);

  // A layer ticked: the field is charted for it.
  ClickNode(w, w->trvinfo->Node(3)->child(4));  // 7-15 cm
  ui_.messages.clear();
  test::Click(w->cmdBuildChart, Qt::LeftButton);
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_EQ(w->Chart1->SeriesCount(), 1);
}

// A standard chart loaded while a custom chart is selected: the custom
// selection goes, and Save asks for a title instead of writing over it.
TEST_F(ResultsCharts, AStandardChartNeverOverwritesTheSelectedCustomChart) {
  frmResults* w = Open();
  ASSERT_NE(w, nullptr);
  w->cboStdChart->setCurrentIndex(w->cboStdChart->findText("Weather"));
  ui_.inputs = {"My weather"};
  test::Click(w->cmdCustomChart[1], Qt::LeftButton);  // Save as...
  ASSERT_EQ(w->cboCustomChart->currentText(), "My weather");
  db::Connection udb((dir_ / "Kelvo.Udb").string(), db::Connection::Mode::ReadOnly);
  auto fieldsOf = [&](const char* title) {
    return udb
        .QueryValue("SELECT COUNT(*) FROM [Chart-Fields] f JOIN [Charts] c ON c.[ChartID] = "
                    "f.[ChartID] WHERE c.[Title] = ?",
                    {db::Value(title)})
        .AsInteger();
  };
  ASSERT_EQ(fieldsOf("My weather"), 4);

  w->cboStdChart->setCurrentIndex(w->cboStdChart->findText("Crop growth"));
  EXPECT_EQ(w->cboCustomChart->currentIndex(), -1);
  EXPECT_FALSE(w->cmdCustomChart[2]->isEnabled());
  ui_.inputPrompts.clear();
  ui_.inputs = {std::nullopt};  // the title is asked for; cancelled
  test::Click(w->cmdCustomChart[0], Qt::LeftButton);  // Save
  ASSERT_EQ(ui_.inputPrompts.size(), 1u);
  EXPECT_EQ(ui_.inputPrompts[0], "Specify a title for the custom chart:");
  EXPECT_EQ(fieldsOf("My weather"), 4);
  // The suite's user database as it was, for the tests after this one.
  db::Connection rw((dir_ / "Kelvo.Udb").string());
  rw.Execute("DELETE FROM [Chart-Fields]");
  rw.Execute("DELETE FROM [Chart-Modules]");
  rw.Execute("DELETE FROM [Charts]");
}

// A from date after the to date is refused, by Apply and by Build Chart.
TEST_F(ResultsCharts, AFromDateAfterTheToDateIsRefused) {
  frmResults* w = Open();
  ASSERT_NE(w, nullptr);
  w->cboStdChart->setCurrentIndex(w->cboStdChart->findText("Weather"));
  const int drawn = ValuesDrawn(w);
  // Rain taken off the chart, which also makes Build Chart available.
  ClickNode(w, FieldNode(w, "Rain [mm]"));
  ASSERT_TRUE(w->cmdBuildChart->isEnabled());
  w->txtFromDate->clear();
  w->txtToDate->clear();
  test::KeyClicks(w->txtFromDate, "12/31/2012");
  test::KeyClicks(w->txtToDate, "1/1/2012");
  ui_.messages.clear();
  test::Click(w->cmdApplyFilter, Qt::LeftButton);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, results::kFromAfterTo);
  ui_.messages.clear();
  test::Click(w->cmdBuildChart, Qt::LeftButton);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, results::kFromAfterTo);
  EXPECT_EQ(ValuesDrawn(w), drawn);

  // The right way round: the year 2012 alone.
  w->txtFromDate->clear();
  w->txtToDate->clear();
  test::KeyClicks(w->txtFromDate, "1/1/2012");
  test::KeyClicks(w->txtToDate, "12/31/2012");
  ui_.messages.clear();
  test::Click(w->cmdBuildChart, Qt::LeftButton);
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_EQ(w->Chart1->RowCount(), 366);
}

// Two treatments whose titles share a long beginning: the tree shows each
// node's number and the end of its title, so the two read apart.
TEST_F(ResultsCharts, TreatmentsWithALongCommonTitleReadApart) {
  frmResults* w = Open();
  ASSERT_NE(w, nullptr);
  const std::string common = "UFGA8201PN N FERT ON NON-NOD, FLORUNNER & EARLY BUNCH PEANUT TRIAL";
  w->AddExperiments(xdb_, {"1", "2"}, {common + " - 11", common + " - 12"});
  QTreeWidgetItem* exps = w->trvinfo->Node(1);
  ASSERT_EQ(exps->childCount(), 3);
  exps->setExpanded(true);
  QStringList shown;
  for (int i = 1; i <= 2; ++i) {
    QTreeWidgetItem* node = exps->child(i);
    const QRect rect = w->trvinfo->visualItemRect(node);
    ASSERT_GT(rect.width(), 0);
    const QString full = node->text(0);
    const QFontMetrics fm(w->trvinfo->font());
    // The text as the view draws it in the room it has (less the tick image).
    const QString drawn = fm.elidedText(full, w->trvinfo->textElideMode(), rect.width() - 24);
    EXPECT_NE(drawn, full) << "the title must be too long for the pane in this test";
    EXPECT_TRUE(drawn.endsWith(i == 1 ? "- 11" : "- 12")) << drawn.toStdString();
    EXPECT_EQ(node->toolTip(0), full);
    shown << drawn;
  }
  EXPECT_NE(shown[0], shown[1]);
}

}  // namespace
}  // namespace kelvo
