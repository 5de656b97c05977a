// The weather editor's Chart, Add to chart and Stats... buttons and the
// windows they open, driven by clicks and keys on the offscreen platform:
// the time chart's two views, its date filter, Clear and Print; the
// statistics window's list, Run, stats.txt, Save (rich text read back),
// Print, Clear and the messages for bad input.
#include <gtest/gtest.h>

#include <QCategoryAxis>
#include <QCheckBox>
#include <QHeaderView>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPrinter>
#include <QRadioButton>
#include <QValueAxis>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QValueAxis>
#include <QtCharts/QChart>

#include <filesystem>
#include <regex>

#include "support/DeadControls.h"
#include "support/GridDriver.h"
#include "support/PersonInput.h"
#include "support/ShellFixture.h"
#include "foundation/Calendar.h"
#include "foundation/TextFile.h"
#include "platform/db/Connection.h"
#include "platform/qt/ChartControl.h"
#include "platform/qt/RichTextBox.h"
#include "platform/qt/RtfReader.h"
#include "ui/results/frmResults.h"
#include "ui/results/frmStats.h"
#include "ui/common/WindowUtil.h"
#include "ui/results/frmTimeChart.h"
#include "ui/weather/frmWeather.h"
#include "ui/wiring/InstallWindows.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

double Tmax(int year, int doy) { return (year - 1990) * 100 + doy * 0.1; }

class WeatherChartTest : public ShellTest {
 protected:
  std::string wdb;
  frmWeather* form = nullptr;

  // TEST: every day of 1992 and 1993; SMAL: days 1 to 5 of 2000 with a
  // missing TMAX and no rain at all.
  void SetUp() override {
    ShellTest::SetUp();
    fs::copy_file(std::string(KELVO_SCHEMA_DIR) + "/Kelvo.Ddb", prog + "/Kelvo.Ddb");
    wdb = dir / "chart.Wdb";
    fs::copy_file(prog + "/Template.Wdb", wdb);
    {
      db::Connection c(wdb);
      db::Transaction t(c);
      c.Execute("INSERT INTO [Stations] ([StationID], [Station_Name]) VALUES ('TEST', 'Test'), "
                "('SMAL', 'Small')");
      for (int y = 1992; y <= 1993; ++y)
        for (int d = 1; d <= (IsLeapYear(y) ? 366 : 365); ++d)
          c.Execute("INSERT INTO [Weather] ([StationID], [Year], [DOY], [TMAX], [TMIN], [RAIN]) "
                    "VALUES ('TEST', ?, ?, ?, ?, ?)",
                    {y, d, Tmax(y, d), Tmax(y, d) - 10, d % 7 == 0 ? 5.0 : 0.0});
      const db::Value tmax[] = {10.0, 12.0, db::Value(), 14.0, 20.0};
      for (int d = 1; d <= 5; ++d)
        c.Execute("INSERT INTO [Weather] ([StationID], [Year], [DOY], [TMAX]) VALUES ('SMAL', "
                  "2000, ?, ?)",
                  {d, tmax[d - 1]});
      t.Commit();
    }
    Main();
    InstallWeatherEditor();
    bool ok = false;
    ShowStationInForm(wdb, "TEST", ok);
    form = qobject_cast<frmWeather*>(
        main->FindChild(DataFileCaption(DataFileKind::Weather, wdb))->widget());
  }
  void TearDown() override {
    ResultsHooks() = ResultsWindowHooks{};
    ShellTest::TearDown();
  }

  // A click on a column's caption, as a user selects a column.
  void ClickHeader(qt::DataGrid* grid, const QString& name) {
    QHeaderView* header = grid->horizontalHeader();
    const int c = Column(grid, name);
    ASSERT_GE(c, 0);
    grid->scrollTo(grid->model()->index(0, c));
    const int x = header->sectionViewportPosition(c) + header->sectionSize(c) / 2;
    Click(header->viewport(), Qt::LeftButton, Qt::NoModifier,
          QPoint(x, header->height() / 2));
  }
  int TimeCharts() {
    int n = 0;
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
      if (qobject_cast<frmTimeChart*>(sub->widget()) && !sub->isHidden()) ++n;
    return n;
  }
  // A click on a check box's box.
  static void ClickBox(QAbstractButton* box) {
    Click(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
  }
  static void Type(QLineEdit* box, const QString& text) {
    box->clear();
    KeyClicks(box, text);
  }
  // The labels of the date axis that do not read whole: cut short where
  // drawn, or with less room to the next tick than their text needs.
  static std::string ClippedTickLabels(qt::ChartControl* control) {
    QChart* chart = control->chart();
    auto* x = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    if (!x) return "no date axis";
    QStringList drawn;
    for (QGraphicsItem* item : chart->scene()->items())
      if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
        drawn << text->toPlainText();
    const QStringList labels = x->categoriesLabels();
    const QFontMetricsF fm(x->labelsFont());
    const double pxPerYear = chart->plotArea().width() / (x->max() - x->min());
    std::string clipped;
    for (qsizetype i = 0; i < labels.size(); ++i) {
      const double room = i + 1 < labels.size()
                              ? (x->endValue(labels[i + 1]) - x->endValue(labels[i])) * pxPerYear
                              : chart->plotArea().width();
      if (!drawn.contains(labels[i]) || fm.horizontalAdvance(labels[i]) > room)
        clipped += labels[i].toStdString() + "; ";
    }
    for (const QString& text : drawn)
      if (text.endsWith("...")) clipped += "drawn " + text.toStdString() + "; ";
    return clipped;
  }
  // The width a date box shows its text in, as the box draws it: inside its
  // frame and text margins, two pixels in from each side.
  static int TextRoom(QLineEdit* box) {
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    return contents.marginsRemoved(box->textMargins()).width() - 2 * 2;
  }
};

TEST_F(WeatherChartTest, ChartsTheSelectedColumnsOverThePeriodAndByDayOfYear) {
  ASSERT_NE(form, nullptr);
  // Nothing selected: the weather editor's message, no window.
  Click(form->cmdTimeChart);
  ASSERT_EQ(MessageTexts(), std::vector<std::string>{
                                "You need to select the column or columns you want to chart "
                                "first (click on the column caption)."});
  EXPECT_EQ(TimeCharts(), 0);

  // The user selects TMAX and charts it.
  ClickHeader(form->Dg_Wth, "TMAX");
  EXPECT_FALSE(form->cmdAddToChart->isEnabled());
  const long position = form->Dc_Wth->Recordset().AbsolutePosition();
  Click(form->cmdTimeChart);
  ASSERT_EQ(TimeCharts(), 1);
  frmTimeChart* chart = frmTimeChart::Find();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->windowTitle(), "Time Chart");
  EXPECT_EQ(form->Dc_Wth->Recordset().AbsolutePosition(), position);  // the grid's row stays
  qt::ChartControl* c1 = chart->Chart1;
  qt::ChartControl* c2 = chart->Chart2;
  EXPECT_TRUE(c1->isVisibleTo(chart));
  EXPECT_EQ(c1->RowCount(), 731);
  EXPECT_EQ(c1->ColumnCount(), 2);
  EXPECT_DOUBLE_EQ(*c1->Value(1, 1), 1992 + 1.0 / 366);
  EXPECT_DOUBLE_EQ(*c1->Value(731, 1), 1994.0);
  EXPECT_EQ(c1->Series(1).legend, "TMAX");
  EXPECT_EQ(c1->Axis(qt::ChartAxis::X).title, "Date");
  EXPECT_EQ(c2->RowCount(), 366);
  EXPECT_EQ(c2->ColumnCount(), 4);
  EXPECT_EQ(c2->Series(1).legend, "TMAX -  1992");
  EXPECT_EQ(c2->Series(3).legend, "TMAX -  1993");
  EXPECT_EQ(c2->Axis(qt::ChartAxis::X).title, "Day of Year");
  EXPECT_TRUE(chart->cmdPrint->isEnabled());
  Flush();
  // The decimal years of the X axis are labelled as the dates they stand
  // for: two years, as many month ticks as read whole in the window as it
  // opens, "Jul 1992" at 1992 + 183/366.
  auto* x = qobject_cast<QCategoryAxis*>(c1->chart()->axes(Qt::Horizontal).value(0));
  ASSERT_NE(x, nullptr);
  EXPECT_DOUBLE_EQ(x->min(), 1992 + 1.0 / 366);
  EXPECT_DOUBLE_EQ(x->max(), 1994.0);
  const QStringList ticks = x->categoriesLabels();
  EXPECT_GE(ticks.size(), 3);
  EXPECT_LE(ticks.size(), 8);
  ASSERT_TRUE(ticks.contains("Jul 1992"));
  EXPECT_DOUBLE_EQ(x->endValue("Jul 1992"), 1992 + 183.0 / 366);
  EXPECT_EQ(ClippedTickLabels(c1), "");

  // A header click now offers Add to chart; TMIN is added to both charts.
  ClickHeader(form->Dg_Wth, "TMIN");
  EXPECT_TRUE(form->cmdAddToChart->isEnabled());
  Click(form->cmdAddToChart);
  EXPECT_EQ(c1->ColumnCount(), 4);
  EXPECT_EQ(c2->ColumnCount(), 8);
  EXPECT_EQ(c1->Series(3).legend, "TMIN");
  EXPECT_EQ(c2->Series(5).legend, "TMIN -  1992");
  EXPECT_DOUBLE_EQ(*c1->Value(1, 4), Tmax(1992, 1) - 10);

  // The Day of Year view, then Chart again: the same window, built anew.
  Click(chart->OptViewType[1], Qt::LeftButton);
  EXPECT_TRUE(c2->isVisibleTo(chart));
  EXPECT_FALSE(c1->isVisibleTo(chart));
  // Four series by day of year, each legend entry with its label.
  QLegend* legend = c2->chart()->legend();
  EXPECT_EQ(legend->markers().size(), 4);
  for (QLegendMarker* marker : legend->markers()) EXPECT_FALSE(marker->label().isEmpty());
  Click(form->cmdTimeChart);
  EXPECT_EQ(TimeCharts(), 1);
  EXPECT_EQ(c1->ColumnCount(), 2);

  // Clear, then Add to chart: the new series start at column 1.
  Click(chart->cmdClear);
  EXPECT_EQ(c1->ColumnCount(), 0);
  EXPECT_EQ(c2->RowCount(), 0);
  Click(form->cmdAddToChart);
  EXPECT_EQ(c1->Series(1).legend, "TMIN");
  EXPECT_EQ(c2->Series(1).legend, "TMIN -  1992");

  // A closed chart window: the next header click withdraws Add to chart.
  Click(chart->cmdClose);
  Flush();
  EXPECT_EQ(TimeCharts(), 0);
  ClickHeader(form->Dg_Wth, "TMAX");
  EXPECT_FALSE(form->cmdAddToChart->isEnabled());
  EXPECT_EQ(UnconnectedControls(form), std::vector<std::string>{});
}

// A -99 in the file is a missing value, as Stats..., the import and the run
// read it: the chart leaves a gap there, as for an empty cell, and its axis
// does not reach down to it; a genuine value below zero is drawn.
TEST_F(WeatherChartTest, MinusNinetyNineIsDrawnAsAGap) {
  {
    db::Connection c(wdb);
    c.Execute("INSERT INTO [Weather] ([StationID], [Year], [DOY], [TMAX], [TMIN]) VALUES "
              "('SMAL', 2000, 6, -99, -5), ('SMAL', 2000, 7, 16, -99)");
  }
  form->SetStationID("SMAL");
  ClickHeader(form->Dg_Wth, "TMAX");
  Click(form->cmdTimeChart);
  frmTimeChart* chart = frmTimeChart::Find();
  ASSERT_NE(chart, nullptr);
  ClickHeader(form->Dg_Wth, "TMIN");
  Click(form->cmdAddToChart);
  qt::ChartControl* c1 = chart->Chart1;
  ASSERT_EQ(c1->RowCount(), 7);
  ASSERT_EQ(c1->ColumnCount(), 4);
  const std::optional<double> none;
  EXPECT_EQ(c1->Value(3, 2), none);  // an empty cell
  EXPECT_EQ(c1->Value(6, 2), none);  // TMAX -99
  EXPECT_EQ(c1->Value(7, 2), std::optional<double>(16));
  EXPECT_EQ(c1->Value(6, 4), std::optional<double>(-5));
  EXPECT_EQ(c1->Value(7, 4), none);  // TMIN -99
  Flush();
  for (QAbstractAxis* axis : c1->chart()->axes(Qt::Vertical)) {
    if (auto* y = qobject_cast<QValueAxis*>(axis)) {
      EXPECT_GT(y->min(), -99) << "drawn to -99";
    }
  }
}

TEST_F(WeatherChartTest, TheDateFilterLimitsTheSequentialChart) {
  ClickHeader(form->Dg_Wth, "TMAX");
  Click(form->cmdTimeChart);
  frmTimeChart* chart = frmTimeChart::Find();
  ASSERT_NE(chart, nullptr);
  EXPECT_FALSE(chart->cmdUpdate->isEnabled());
  Click(chart->OptShowDates[1], Qt::LeftButton);
  ASSERT_TRUE(chart->cmdUpdate->isEnabled());

  struct Case {
    const char* from;
    const char* to;
    double min, max;  // NAN: refused with the message
    const char* message;
  };
  const Case cases[] = {
      {"1992", "1992", 1992.0, 1993.0, nullptr},
      {"1992.5", "1993.25", 1992.5, 1993.25, nullptr},
      {"6/1992", "6/1992", 1992 + 153.0 / 366, 1992 + 182.0 / 366, nullptr},
      {"6/1/1992", "12/31/1993", 1992 + 153.0 / 366, 1994.0, nullptr},
      {"", "1993", NAN, NAN, "From date must be specified."},
      {"1992", "", NAN, NAN, "To date must be specified."},
      {"13/1992", "1993", NAN, NAN,
       "'13/1992' is not a valid date.  Specify dates as 'yyyy', 'yyyy.nn', 'mm/yyyy' or "
       "'mm/dd/yyyy'."},
      {"1/2/3/1992", "1993", NAN, NAN,
       "Unrecognized date format, specify dates as 'mm/yyyy' or 'mm/dd/yyyy'."},
      {"1993", "6/1992", NAN, NAN, "The from date must be earlier than the to date."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " - " + c.to);
    ui.messages.clear();
    qt::AxisStyle before = chart->Chart1->Axis(qt::ChartAxis::X);
    Type(chart->TxtDate[0], c.from);
    Type(chart->TxtDate[1], c.to);
    Click(chart->cmdUpdate, Qt::LeftButton);
    const qt::AxisStyle x = chart->Chart1->Axis(qt::ChartAxis::X);
    if (c.message) {
      EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
      EXPECT_EQ(x.min, before.min);
      EXPECT_EQ(x.max, before.max);
    } else {
      EXPECT_TRUE(ui.messages.empty());
      ASSERT_TRUE(x.min && x.max);
      EXPECT_NEAR(*x.min, c.min, 1e-9);
      EXPECT_NEAR(*x.max, c.max, 1e-9);
    }
  }
  // Enter in the to-date box applies too.
  Type(chart->TxtDate[0], "1993");
  Type(chart->TxtDate[1], "1993");
  KeyClick(chart->TxtDate[1], Qt::Key_Return);
  EXPECT_DOUBLE_EQ(*chart->Chart1->Axis(qt::ChartAxis::X).min, 1993.0);
  chart->Chart1->Refresh();
  auto* axis = qobject_cast<QCategoryAxis*>(chart->Chart1->chart()->axes(Qt::Horizontal).value(0));
  ASSERT_NE(axis, nullptr);
  EXPECT_DOUBLE_EQ(axis->min(), 1993.0);
  EXPECT_DOUBLE_EQ(axis->max(), 1994.0);
  // One year: month ticks from January, read whole as month and year.
  const QStringList ticks = axis->categoriesLabels();
  EXPECT_GE(ticks.size(), 4);
  EXPECT_EQ(ticks.value(0), "Jan 1993");
  EXPECT_EQ(ClippedTickLabels(chart->Chart1), "");

  // "No": the whole period again, Apply and the date boxes off.
  Click(chart->OptShowDates[0], Qt::LeftButton);
  EXPECT_FALSE(chart->Chart1->Axis(qt::ChartAxis::X).min);
  EXPECT_FALSE(chart->cmdUpdate->isEnabled());
  EXPECT_FALSE(chart->TxtDate[0]->isEnabled());

  // The help panel.
  Click(chart->cmdHelp2);
  EXPECT_TRUE(chart->PicHelp2->isVisibleTo(chart));
  EXPECT_EQ(chart->cmdHelp2->text(), "Hide Help");
  EXPECT_TRUE(chart->lblHelp2->text().startsWith("The time filter allows you"));
  Click(chart->cmdHelp2);
  EXPECT_FALSE(chart->PicHelp2->isVisibleTo(chart));
  EXPECT_EQ(UnconnectedControls(chart), std::vector<std::string>{});
}

// At the size the time chart opens with, the dates a user types read whole
// in the From and To boxes (the cursor after them), and the filtered chart's
// date ticks read whole; a wider window shows more of them.
TEST_F(WeatherChartTest, AtItsOpeningSizeTypedDatesAndTickLabelsReadWhole) {
  ClickHeader(form->Dg_Wth, "TMAX");
  Click(form->cmdTimeChart);
  frmTimeChart* chart = frmTimeChart::Find();
  ASSERT_NE(chart, nullptr);
  Flush();
  Click(chart->OptShowDates[1], Qt::LeftButton);
  auto ticks = [chart] {
    auto* x = qobject_cast<QCategoryAxis*>(chart->Chart1->chart()->axes(Qt::Horizontal).value(0));
    return x ? x->categoriesLabels() : QStringList();
  };
  // Two years, one year, half a year, twenty days.
  const std::pair<const char*, const char*> spans[] = {
      {"1992", "1993"}, {"12/31/1992", "12/31/1993"}, {"1/1/1993", "6/30/1993"},
      {"6/1/1993", "6/20/1993"}};
  for (const auto& [from, to] : spans) {
    SCOPED_TRACE(std::string(from) + " - " + to);
    Type(chart->TxtDate[0], from);
    Type(chart->TxtDate[1], to);
    for (QLineEdit* box : chart->TxtDate)
      EXPECT_GE(TextRoom(box), box->fontMetrics().horizontalAdvance(box->text()) + 1)
          << box->text().toStdString();
    Click(chart->cmdUpdate, Qt::LeftButton);
    Flush();
    EXPECT_GE(ticks().size(), 3) << ticks().join(", ").toStdString();
    EXPECT_EQ(ClippedTickLabels(chart->Chart1), "");
  }

  // The window twice as wide: two years get more ticks, still whole.
  Type(chart->TxtDate[0], "1992");
  Type(chart->TxtDate[1], "1993");
  Click(chart->cmdUpdate, Qt::LeftButton);
  Flush();
  const qsizetype atOpeningSize = ticks().size();
  QWidget* frame = FrameOf(chart);
  frame->resize(2 * frame->width(), frame->height());
  Flush();
  EXPECT_GT(ticks().size(), atOpeningSize);
  EXPECT_EQ(ClippedTickLabels(chart->Chart1), "");
}

TEST_F(WeatherChartTest, PrintGoesToThePrinterAndReportsAFailure) {
  ClickHeader(form->Dg_Wth, "TMAX");
  Click(form->cmdTimeChart);
  frmTimeChart* chart = frmTimeChart::Find();
  ASSERT_NE(chart, nullptr);
  Click(chart->OptViewType[1], Qt::LeftButton);
  std::string target = dir / "chart.pdf";
  ResultsHooks().printerDialog = [&](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(target));
    return true;
  };
  ui.messages.clear();
  Click(chart->cmdPrint);
  EXPECT_TRUE(ui.messages.empty());
  ASSERT_TRUE(fs::exists(target));
  EXPECT_GT(fs::file_size(target), 1000u);
  // A printer that cannot be written: the message, and the window goes on.
  target = (fs::path(dir / "missing") / "chart.pdf").string();
  Click(chart->cmdPrint);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The chart could not be printed."});
  // Cancel prints nothing and says nothing.
  ui.messages.clear();
  ResultsHooks().printerDialog = [](QPrinter&) { return false; };
  Click(chart->cmdPrint);
  EXPECT_TRUE(ui.messages.empty());
}

class StatsWindowTest : public WeatherChartTest {
 protected:
  frmStats* stats = nullptr;

  void OpenOnSmall() {
    form->SetStationID("SMAL");
    Click(form->cmdStats);
    stats = frmStats::Find();
    ASSERT_NE(stats, nullptr);
  }
  std::vector<std::string> Entries() {
    std::vector<std::string> out;
    for (int i = 0; i < stats->ListFields->count(); ++i)
      out.push_back(stats->ListFields->item(i)->text().toStdString());
    return out;
  }
  void Tick(const QString& field, bool on = true) {
    for (int i = 0; i < stats->ListFields->count(); ++i)
      if (stats->ListFields->item(i)->text() == field)
        stats->ListFields->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  std::string StatsFile() const { return prog + "/stats.txt"; }

  // The report's block of a field with no value in its rows; variance: the
  // variance was ticked.
  static std::vector<std::string> NoDataBlock(const std::string& field, bool variance) {
    std::vector<std::string> block = {"Field: " + field,
                                      "",
                                      "  Average        = no data",
                                      "  Minimum        = no data",
                                      "  Maximum        = no data",
                                      "  Sum            = no data",
                                      "  Count          = 0.0",
                                      "  Std. Dev.      = no data"};
    if (variance) block.push_back("  Variance       = no data");
    block.push_back("");
    return block;
  }
  // The report's block of the small station's TMAX: 10, 12, -, 14, 20, the
  // missing day skipped.
  static std::vector<std::string> SmallTmaxBlock(bool variance) {
    std::vector<std::string> block = {"Field: TMAX",
                                      "",
                                      "  Average        = 14.00000",
                                      "  Minimum        = 10.00000",
                                      "  Maximum        = 20.00000",
                                      "  Sum            = 56.00000",
                                      "  Count          = 4.0",
                                      "  Std. Dev.      = 4.32049"};
    if (variance) block.push_back("  Variance       = 18.66667");
    block.push_back("");
    return block;
  }
  // A whole report: the fields' blocks in order, then its end.
  static std::vector<std::string> Report(std::initializer_list<std::vector<std::string>> blocks) {
    std::vector<std::string> lines;
    for (const std::vector<std::string>& block : blocks)
      lines.insert(lines.end(), block.begin(), block.end());
    lines.insert(lines.end(), {"", "End of report."});
    return lines;
  }
};

TEST_F(StatsWindowTest, WeatherStatisticsMatchTheHandComputedTable) {
  OpenOnSmall();
  EXPECT_EQ(stats->windowTitle(), "Statistics");
  EXPECT_EQ(stats->lblTableName(), "Weather");
  // Every field but the fixed-length station id and the row number, sorted.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"DEWP", "DOY", "PAR", "RAIN", "SRAD", "TMAX",
                                                 "TMIN", "WIND", "Year"}));
  // Nothing ticked.
  Click(stats->cmdRun);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"You need to select fields to calculate statistics for."});
  EXPECT_FALSE(fs::exists(StatsFile()));

  // TMAX 10, 12, -, 14, 20: the missing day is skipped. RAIN has no value.
  Tick("TMAX");
  Tick("RAIN");
  ClickBox(stats->ChkStats[stats::Variance]);
  ASSERT_TRUE(stats->ChkStats[stats::Variance]->isChecked());
  Click(stats->cmdRun);
  EXPECT_EQ(ReadTextLines(StatsFile()), Report({NoDataBlock("RAIN", true), SmallTmaxBlock(true)}));
  EXPECT_NE(Bytes(StatsFile()).find("Field: RAIN\r\n\r\n"), std::string::npos);
  EXPECT_TRUE(stats->RT1->Text().startsWith("Field: RAIN\n\n  Average        = no data\n"));
  EXPECT_EQ(stats->windowTitle(), "Statistics");

  // Typing in the report changes nothing.
  const QString shown = stats->RT1->Text();
  KeyClicks(stats->RT1, "xyz");
  EXPECT_EQ(stats->RT1->Text(), shown);

  // Saved as rich text and read back.
  const std::string saved = dir / "report.Txt";
  ui.messages.clear();
  ui.saveFiles = {saved};
  Click(stats->cmdSave);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Report saved in file: " + saved});
  EXPECT_EQ(ui.fileDialogs.back().title, "Specify file name...");
  EXPECT_EQ(ui.fileDialogs.back().filter, "Text files (*.Txt)|*.Txt|All files (*.*)|*.*");
  const std::string rtf = Bytes(saved);
  ASSERT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
  QTextDocument back;
  EXPECT_TRUE(qt::ReadRtf(QByteArray::fromStdString(rtf), back).ok);
  EXPECT_EQ(back.toPlainText(), stats->RT1->Text());
  // A file that cannot be written: a message, no success.
  ui.messages.clear();
  ui.saveFiles = {(fs::path(dir / "missing") / "report.Txt").string()};
  Click(stats->cmdSave);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text.rfind("The report could not be saved in file: ", 0), 0u);

  // A year chosen in the daily grid: only that year's days are counted.
  form->SetStationID("TEST");
  form->cboYr->setCurrentIndex(form->cboYr->findText("1993"));
  form->FilterWeatherYear();
  Click(form->cmdStats);
  ASSERT_EQ(frmStats::Find(), stats);  // one window, its list replaced
  Tick("DOY");
  Click(stats->cmdRun);
  const std::vector<std::string> lines = ReadTextLines(StatsFile());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  Count          = 365.0"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  Maximum        = 365.00000"), lines.end());
  EXPECT_EQ(UnconnectedControls(stats), std::vector<std::string>{});
}

// A -99 in the file is a missing value, as the run and the import read it:
// the statistics skip it as they skip an empty cell; a genuine value below
// zero still counts.
TEST_F(StatsWindowTest, MinusNinetyNineIsSkippedAsMissing) {
  {
    db::Connection c(wdb);
    c.Execute("INSERT INTO [Weather] ([StationID], [Year], [DOY], [TMAX], [TMIN], [RAIN]) VALUES "
              "('SMAL', 2000, 6, -99, -5, -99)");
  }
  OpenOnSmall();
  Tick("TMAX");
  Tick("TMIN");
  Tick("RAIN");
  Click(stats->cmdRun);
  const std::vector<std::string> tmin = {"Field: TMIN",
                                         "",
                                         "  Average        = -5.00000",
                                         "  Minimum        = -5.00000",
                                         "  Maximum        = -5.00000",
                                         "  Sum            = -5.00000",
                                         "  Count          = 1.0",
                                         "  Std. Dev.      = undefined for one value",
                                         ""};
  EXPECT_EQ(ReadTextLines(StatsFile()),
            Report({NoDataBlock("RAIN", false), SmallTmaxBlock(false), tmin}));
}

TEST_F(StatsWindowTest, ClearDoubleClickPrintAndABlockedStatsFile) {
  OpenOnSmall();
  // Print before a run: the message and no dialog.
  int dialogs = 0;
  ResultsHooks().printerDialog = [&](QPrinter&) {
    ++dialogs;
    return false;
  };
  Click(stats->cmdPrint);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{
                                "You need to run a calculation first, there is nothing to print."});
  EXPECT_EQ(dialogs, 0);

  // A double click with two entries ticked does nothing; with one it runs.
  Tick("TMAX");
  Tick("DOY");
  QListWidgetItem* item = stats->ListFields->item(0);
  const QRect rect = stats->ListFields->visualItemRect(item);
  DoubleClick(stats->ListFields->viewport(), Qt::LeftButton, Qt::NoModifier,
              rect.center() + QPoint(20, 0));
  EXPECT_TRUE(stats->RT1->Text().isEmpty());
  Tick("DOY", false);
  DoubleClick(stats->ListFields->viewport(), Qt::LeftButton, Qt::NoModifier,
              rect.center() + QPoint(20, 0));
  EXPECT_TRUE(stats->RT1->Text().startsWith("Field: TMAX"));

  // Printed on the printer the dialog gives.
  const std::string pdf = dir / "stats.pdf";
  ResultsHooks().printerDialog = [&](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(pdf));
    return true;
  };
  ui.messages.clear();
  Click(stats->cmdPrint);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(fs::exists(pdf));

  // Clear unticks everything, Standard Deviation and Variance too.
  Click(stats->cmdClear);
  EXPECT_TRUE(stats->RT1->Text().isEmpty());
  for (QCheckBox* box : stats->ChkStats) EXPECT_FALSE(box->isChecked());
  for (int i = 0; i < stats->ListFields->count(); ++i)
    EXPECT_EQ(stats->ListFields->item(i)->checkState(), Qt::Unchecked);

  // stats.txt that cannot be written: the message, an empty report.
  fs::remove(StatsFile());
  fs::create_directories(StatsFile());
  Tick("TMAX");
  ClickBox(stats->ChkStats[stats::Average]);
  ui.messages.clear();
  Click(stats->cmdRun);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{
                                "There was an error, make sure you have closed the statistics "
                                "output file (stats.txt)."});
  EXPECT_TRUE(stats->RT1->Text().isEmpty());
  EXPECT_EQ(stats->windowTitle(), "Statistics");
}

// The window opens with its hints whole and room for eight lines of report;
// Print prints the range the printer dialog returns: the selection, or all.
TEST_F(StatsWindowTest, OpensLargeEnoughAndPrintsTheChosenRange) {
  main->show();
  Click(form->cmdStats);  // station TEST: two years of days
  stats = frmStats::Find();
  ASSERT_NE(stats, nullptr);
  Flush();
  int hints = 0;
  for (QLabel* hint : stats->findChildren<QLabel*>()) {
    if (!hint->text().startsWith("Check the")) continue;
    ++hints;
    EXPECT_GE(hint->contentsRect().width(), hint->fontMetrics().horizontalAdvance(hint->text()))
        << hint->text().toStdString();
    EXPECT_GE(hint->height(), hint->fontMetrics().height()) << hint->text().toStdString();
  }
  EXPECT_EQ(hints, 2);
  const int line = QFontMetrics(stats->RT1->document()->defaultFont()).lineSpacing();
  EXPECT_GE(stats->RT1->viewport()->height(), 8 * line);

  // Every field with every statistic: more than a page.
  for (int i = 0; i < stats->ListFields->count(); ++i)
    stats->ListFields->item(i)->setCheckState(Qt::Checked);
  ClickBox(stats->ChkStats[stats::Variance]);
  Click(stats->cmdRun);
  QTextCursor first(stats->RT1->document());
  first.select(QTextCursor::LineUnderCursor);
  stats->RT1->setTextCursor(first);
  const std::string pdf = dir / "range.pdf";
  auto pages = [&](QPrinter::PrintRange range) {
    QPrinter::PrintRange offered = QPrinter::AllPages;
    ResultsHooks().printerDialog = [&](QPrinter& p) {
      offered = p.printRange();
      p.setOutputFormat(QPrinter::PdfFormat);
      p.setOutputFileName(QString::fromStdString(pdf));
      p.setPrintRange(range);
      return true;
    };
    fs::remove(pdf);
    Click(stats->cmdPrint);
    EXPECT_EQ(offered, QPrinter::Selection);  // the dialog opens on the selection
    const std::string bytes = Bytes(pdf);
    const std::regex page("/Type\\s*/Page[^s]");
    return std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page),
                         std::sregex_iterator());
  };
  EXPECT_EQ(pages(QPrinter::Selection), 1);
  EXPECT_GE(pages(QPrinter::AllPages), 2);
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace kelvo::test
