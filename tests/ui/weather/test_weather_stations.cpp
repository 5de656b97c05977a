// The weather editor's station maintenance and grids, driven by its buttons
// and keys on the offscreen platform: adding a station with its storm
// intensities and blank days, copying and deleting a station with all it
// owns (an injected failure leaves the file byte-identical), station id edits,
// the daily and hourly row buttons, Enter in the grids and the data-help pane.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <filesystem>

#include "support/DbFailures.h"
#include "support/DeadControls.h"
#include "support/EditorFixture.h"
#include "support/Files.h"
#include "support/GridDriver.h"
#include "support/PersonInput.h"
#include "platform/db/Connection.h"
#include "platform/qt/RichTextBox.h"
#include "ui/common/DataHelp.h"
#include "ui/results/frmStats.h"
#include "ui/results/frmTimeChart.h"
#include "ui/weather/frmWeather.h"
#include "ui/wiring/InstallWindows.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

class StationTest : public EditorTest<frmWeather> {
 protected:
  std::string wdb;

  // ITHY: 12 storm intensities, the days of 1975, hourly rain of day 1, a
  // line its import could not read; GAGR: a station without a name or rows.
  void SetUp() override {
    EditorTest::SetUp();
    InstallWeatherEditor();  // the chart and statistics windows
    wdb = NewDataFile("stations.Wdb");
    db::Connection c(wdb);
    db::Transaction t(c);
    c.Execute("INSERT INTO [Stations] ([StationID], [Station_Name], [Lat], [Long], [Elev], [tav], "
              "[amp]) VALUES ('ITHY', 'Hyderabad', 17.5, 78.3, 545, 26.5, 5.9), ('GAGR', NULL, 33, "
              "-84, 300, 17, 9)");
    for (int m = 1; m <= 12; ++m)
      c.Execute("INSERT INTO [Storm_Intensity] ([StationID], [Month], [SIValue]) VALUES ('ITHY', "
                "?, ?)",
                {m, m * 0.5});
    for (int d = 1; d <= 365; ++d)
      c.Execute("INSERT INTO [Weather] ([StationID], [Year], [DOY], [TMAX], [RAIN]) VALUES "
                "('ITHY', 1975, ?, ?, ?)",
                {d, 25.0 + d % 10, d % 5 == 0 ? 3.0 : 0.0});
    for (int h = 1; h <= 3; ++h)
      c.Execute("INSERT INTO [HourlyRain] ([StationID], [Year], [DOY], [Hour], [HrPrecip]) "
                "VALUES ('ITHY', 1975, 1, ?, 1.5)",
                {h});
    c.Execute("INSERT INTO [Skipped_Lines] ([StationID], [PrevYear], [PrevDOY], [NextYear], "
              "[NextDOY]) VALUES ('ITHY', 1975, 39, 1975, 41)");
    t.Commit();
  }

  frmWeather& Open() {
    form = new frmWeather();
    form->SetWdbFile(wdb);
    form->show();
    return *form;
  }

  double Count(const std::string& sql, const std::vector<db::Value>& params = {}) {
    return test::Count(wdb, sql, params);
  }
  // Rows of the station in each table it owns, and its Stations row.
  std::vector<long long> Owned(const std::string& id) {
    std::vector<long long> n;
    for (const char* table :
         {"Stations", "Storm_Intensity", "Weather", "HourlyRain", "Skipped_Lines"})
      n.push_back(Count(std::string("SELECT COUNT(*) FROM [") + table + "] WHERE [StationID] = ?",
                        {id}));
    return n;
  }
  std::string CurrentId() {
    db::Recordset& rs = form->Dc_Stations->Recordset();
    if (rs.Bof() || rs.Eof()) return "<none>";
    return rs.GetValue("StationID").ToText();
  }
  void Inputs(std::initializer_list<const char*> texts) {
    ui.inputs.clear();
    for (const char* t : texts) ui.inputs.push_back(t ? std::optional<std::string>(t) : std::nullopt);
  }
};

TEST_F(StationTest, AddWritesTheStationItsStormIntensitiesAndTheBlankDays) {
  Open();
  // A five-character id and an id that exists in another letter case are
  // asked again; then the title and the span 2000 to 2001.
  Inputs({"TOOLO", "ithy", "NEWS", "New station", "2000", "2001"});
  Click(form->cmdAddStation);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{
                                "Station ID must be 4 characters or less.",
                                "The specified station ID already exists, please specify a "
                                "unique ID value."}));
  EXPECT_EQ(Owned("NEWS"), (std::vector<long long>{1, 12, 731, 731, 0}));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Stations] WHERE [StationID] = 'NEWS' AND [Lat] = 0 AND "
                  "[Long] = 0 AND [Elev] = 0 AND [tav] = 0 AND [amp] = 0 AND [tmht] = 0 AND "
                  "[wmht] = 0 AND [Station_Name] = 'New station'"),
            1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Storm_Intensity] WHERE [StationID] = 'NEWS' AND "
                  "[SIValue] = -0.1 AND [Month] BETWEEN 1 AND 12"),
            12);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Weather] WHERE [StationID] = 'NEWS' AND [Year] = 2000"),
            366);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [HourlyRain] WHERE [StationID] = 'NEWS' AND [Hour] IS "
                  "NULL AND [HrPrecip] IS NULL"),
            731);
  EXPECT_EQ(CurrentId(), "NEWS");
  EXPECT_EQ(form->Dc_Wth->Recordset().RecordCount(), 731);
  EXPECT_EQ(form->Dc_SI->Recordset().RecordCount(), 12);

  // Days within one year: a start day beyond the year and an end day of 366
  // in a common year are asked again.
  ui.messages.clear();
  Inputs({"ONE", "One year", "1999", "1999", "400", "10", "366", "9", "20"});
  Click(form->cmdAddStation);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Start day is not valid.",
                                                      "End day is not valid.",
                                                      "End day is not valid."}));
  EXPECT_EQ(Owned("ONE"), (std::vector<long long>{1, 12, 11, 11, 0}));
  EXPECT_EQ(Count("SELECT MIN([DOY]) FROM [Weather] WHERE [StationID] = 'ONE'"), 10);

  // Years the wrong way round are asked again; a 0 then ends the span: the
  // station and its storm intensities, no days.
  ui.messages.clear();
  Inputs({"REV", "Reversed", "2001", "2000", "0"});
  Click(form->cmdAddStation);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"End year must not be before start year."});
  EXPECT_EQ(Owned("REV"), (std::vector<long long>{1, 12, 0, 0, 0}));

  // No id, or no title: nothing is written.
  const long long stations = Count("SELECT COUNT(*) FROM [Stations]");
  Inputs({""});
  Click(form->cmdAddStation);
  Inputs({"NONE", ""});
  Click(form->cmdAddStation);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Stations]"), stations);
}

// An answer of the span that holds no number is refused and asked again,
// whichever of the four it is, rather than read as 0 (which would end the
// span and leave the station without days, without a word).
TEST_F(StationTest, AnAnswerWithoutANumberIsAskedAgain) {
  Open();
  const struct {
    const char* id;
    std::vector<std::string> span;  // the answers after the id and the title
    std::string refused;
    long long days;
  } cases[] = {
      {"SY", {"abc", "2000", "2001"}, "abc", 731},            // starting year
      {"EY", {"2000", "two", "2001"}, "two", 731},            // ending year
      {"SD", {"1999", "1999", "x1", "10", "20"}, "x1", 11},   // starting day
      {"ED", {"1999", "1999", "10", "-", "20"}, "-", 11},     // ending day
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ui.inputs = {std::string(c.id), std::string("Station")};
    for (const std::string& a : c.span) ui.inputs.push_back(a);
    ui.messages.clear();
    Click(form->cmdAddStation, Qt::LeftButton);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"'" + c.refused + "' is not a number."});
    EXPECT_EQ(Owned(c.id), (std::vector<long long>{1, 12, c.days, c.days, 0}));
  }
}

// A station id that cannot be written says why, without the statement or
// the file's path, and the station keeps its id and its rows.
TEST_F(StationTest, AFailedStationIdEditSaysWhyWithoutStatementOrPath) {
  {
    db::Connection c(wdb);
    c.Execute("CREATE TRIGGER [fail_rename] BEFORE UPDATE ON [Weather] BEGIN SELECT "
              "RAISE(ABORT, 'injected failure'); END");
  }
  Open();
  form->SetStationID("ITHY");
  const int row = static_cast<int>(form->Dc_Stations->Recordset().AbsolutePosition()) - 1;
  TypeInto(form->Dg_Stations, row, "StationID", "ITHX");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "The station id could not be changed; nothing was written.\ninjected failure.");
  EXPECT_EQ(Owned("ITHY"), (std::vector<long long>{1, 12, 365, 3, 1}));
  EXPECT_EQ(Owned("ITHX"), (std::vector<long long>{0, 0, 0, 0, 0}));
}

// A station id edited in a weather file that fails (a full disk, held by
// another program, read-only, damaged, not a database): each message names
// the cause in plain words and the file once, without SQL or the engine's
// words, and the station keeps its id and its rows.
TEST_F(StationTest, AStationIdEditInAFailingFileIsToldByItsCause) {
  Open();
  for (const DbFailureCase& c : kDbFailures) {
    SCOPED_TRACE(c.name);
    form->SetStationID("ITHY");
    ASSERT_EQ(CurrentId(), "ITHY");
    const int row = static_cast<int>(form->Dc_Stations->Recordset().AbsolutePosition()) - 1;
    {
      FailingFiles failing(c.failure, {wdb});
      ui.messages.clear();
      TypeInto(form->Dg_Stations, row, "StationID", "ITHX");
      ASSERT_FALSE(ui.messages.empty());
      for (const auto& m : ui.messages) ExpectPlainFailure(m.text, wdb, c);
    }
    EXPECT_EQ(Owned("ITHY"), (std::vector<long long>{1, 12, 365, 3, 1}));
    EXPECT_EQ(Owned("ITHX"), (std::vector<long long>{0, 0, 0, 0, 0}));
  }
}

TEST_F(StationTest, AFailureHalfwayLeavesTheFileByteIdentical) {
  {
    db::Connection c(wdb);
    c.Execute("CREATE TRIGGER [fail_day] BEFORE INSERT ON [Weather] WHEN NEW.[DOY] = 200 BEGIN "
              "SELECT RAISE(ABORT, 'injected failure'); END");
    c.Execute("CREATE TRIGGER [fail_hour] BEFORE INSERT ON [HourlyRain] WHEN NEW.[StationID] = "
              "'COPY' BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    c.Execute("CREATE TRIGGER [fail_delete] BEFORE DELETE ON [Stations] BEGIN SELECT "
              "RAISE(ABORT, 'injected failure'); END");
  }
  Open();
  const std::string before = Bytes(wdb);

  Inputs({"FAIL", "Failing", "2000", "2000", "1", "365"});
  Click(form->cmdAddStation);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text.rfind("Station 'FAIL' could not be added; nothing was written.", 0),
            0u);
  EXPECT_EQ(Bytes(wdb), before);

  ui.messages.clear();
  form->SetStationID("ITHY");
  Inputs({"COPY"});
  Click(form->CmdCopy_Stations);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text.rfind("Station 'ITHY' could not be copied", 0), 0u);
  EXPECT_EQ(Bytes(wdb), before);

  ui.messages.clear();
  ui.answers = {ui::Answer::Yes};
  Click(form->cmdDeleteStation);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1].text.rfind("Station 'ITHY' could not be deleted; nothing was removed.", 0),
            0u);
  EXPECT_EQ(Bytes(wdb), before);
  EXPECT_EQ(CurrentId(), "ITHY");
}

// A file whose tables hold a column with a closing bracket in its name: the
// copy and the statistics take every name through the quoting guard, so the
// message names the column, never a statement or the file's path.
TEST_F(StationTest, ColumnNamesOfTheFileGoThroughTheQuotingGuard) {
  {
    db::Connection c(wdb);
    c.Execute("ALTER TABLE [Weather] ADD COLUMN \"x]y\" REAL");
  }
  Open();
  form->SetStationID("ITHY");
  const std::string before = Bytes(wdb);
  Inputs({"COPY"});
  Click(form->CmdCopy_Stations, Qt::LeftButton);
  ASSERT_EQ(ui.messages.size(), 1u);
  const std::string& text = ui.messages[0].text;
  EXPECT_EQ(text.rfind("Station 'ITHY' could not be copied; nothing was written.", 0), 0u) << text;
  EXPECT_NE(text.find("x]y"), std::string::npos) << text;
  EXPECT_EQ(text.find("INSERT"), std::string::npos) << text;
  EXPECT_EQ(text.find(wdb), std::string::npos) << text;
  EXPECT_EQ(Bytes(wdb), before);

  // The statistics of that column: refused by the guard, named, no statement.
  ui.messages.clear();
  Click(form->cmdStats, Qt::LeftButton);
  frmStats* stats = frmStats::Find();
  ASSERT_NE(stats, nullptr);
  bool listed = false;
  for (int i = 0; i < stats->ListFields->count(); ++i)
    if (stats->ListFields->item(i)->text() == "x]y") {
      stats->ListFields->item(i)->setCheckState(Qt::Checked);
      listed = true;
    }
  ASSERT_TRUE(listed);
  Click(stats->cmdRun, Qt::LeftButton);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("Invalid table or field name 'x]y'"), std::string::npos)
      << ui.messages[0].text;
  EXPECT_EQ(ui.messages[0].text.find("SELECT"), std::string::npos) << ui.messages[0].text;
  stats->close();
}

TEST_F(StationTest, CopyTakesEveryRowAndDeleteLeavesNone) {
  Open();
  form->SetStationID("ITHY");
  Inputs({"ITH2"});
  Click(form->CmdCopy_Stations);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(Owned("ITH2"), (std::vector<long long>{1, 12, 365, 3, 1}));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Stations] a JOIN [Stations] b ON a.[StationID] = 'ITHY' "
                  "AND b.[StationID] = 'ITH2' AND a.[Station_Name] = b.[Station_Name] AND a.[Lat] "
                  "= b.[Lat] AND a.[Elev] = b.[Elev] AND a.[amp] = b.[amp]"),
            1);
  EXPECT_EQ(Count("SELECT SUM([SIValue]) FROM [Storm_Intensity] WHERE [StationID] = 'ITH2'"), 39);
  EXPECT_EQ(CurrentId(), "ITH2");
  EXPECT_EQ(form->Dc_Wth->Recordset().RecordCount(), 365);

  // "-": the question names the station by its id (the copy shares the
  // title) and Enter answers No; No keeps the station; Yes removes it and
  // everything it owns.
  form->SetStationID("ITHY");
  for (std::optional<ui::Answer> answer : {std::optional<ui::Answer>(), std::optional(ui::Answer::No)}) {
    ui.messages.clear();
    ui.answers.clear();
    if (answer) ui.answers = {*answer};
    Click(form->cmdDeleteStation, Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Are you sure you want to delete station 'ITHY' and all associated records?");
    EXPECT_EQ(ui.messages[0].defaultAnswer, ui::Answer::No);
    EXPECT_EQ(Owned("ITHY"), (std::vector<long long>{1, 12, 365, 3, 1}));
  }
  ui.messages.clear();
  ui.answers = {ui::Answer::Yes};
  Click(form->cmdDeleteStation);
  EXPECT_EQ(MessageTexts().back(), "Record deletion completed.");
  EXPECT_EQ(Owned("ITHY"), (std::vector<long long>{0, 0, 0, 0, 0}));
  EXPECT_EQ(Owned("ITH2"), (std::vector<long long>{1, 12, 365, 3, 1}));

  // Delete on a selected station row asks the same question, then removes
  // the station whole; a station without a name is asked about plainly.
  form->SetStationID("GAGR");
  const long row = form->Dc_Stations->Recordset().AbsolutePosition() - 1;
  form->Dg_Stations->setFocus();
  form->Dg_Stations->selectRow(static_cast<int>(row));
  ui.messages.clear();
  ui.answers = {ui::Answer::Yes};
  KeyClick(form->Dg_Stations, Qt::Key_Delete);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages[0].text,
            "Are you sure you want to delete station 'GAGR' and all associated records?");
  EXPECT_EQ(Owned("GAGR"), (std::vector<long long>{0, 0, 0, 0, 0}));

  // The last station: an empty list and empty detail grids.
  ui.answers = {ui::Answer::Yes};
  Click(form->cmdDeleteStation);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Stations]") + Count("SELECT COUNT(*) FROM [Weather]") +
                Count("SELECT COUNT(*) FROM [Storm_Intensity]") +
                Count("SELECT COUNT(*) FROM [HourlyRain]"),
            0);
  EXPECT_EQ(form->Dc_Stations->Recordset().RecordCount(), 0);
  EXPECT_EQ(form->Dc_Wth->Recordset().RecordCount(), 0);
  ui.messages.clear();
  Click(form->cmdDeleteStation);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"A weather station record must be selected."});
  Click(form->cmdAddWeather);
  EXPECT_EQ(MessageTexts().back(), "A weather station must be selected first.");
}

// A file whose record of skipped lines lacks a column: the record is a
// hint, not the station's data. Without StationID it holds no rows of a
// station, and Copy and Delete take the station without it, leaving it as
// it is; without another column its rows still go with the station. No
// message, and no statement or engine text.
TEST_F(StationTest, CopyAndDeleteTakeTheStationWhateverColumnItsSkippedLinesLack) {
  const struct {
    const char* lacks;
    long long copied;  // the copy's rows of skipped lines
  } cases[] = {{"StationID", -1}, {"PrevYear", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("without ") + c.lacks);
    wdb = NewDataFile(std::string("Lacks") + c.lacks + ".Wdb");
    {
      db::Connection conn(wdb);
      conn.Execute("INSERT INTO [Stations] ([StationID], [Station_Name]) VALUES ('ITHY', 'Hyd')");
      conn.Execute("INSERT INTO [Weather] ([StationID], [Year], [DOY]) VALUES ('ITHY', 1975, 1)");
      conn.Execute("INSERT INTO [Skipped_Lines] ([StationID], [PrevYear], [PrevDOY], [NextYear], "
                   "[NextDOY]) VALUES ('ITHY', 1975, 39, 1975, 41)");
      conn.Execute(std::string("ALTER TABLE [Skipped_Lines] DROP COLUMN [") + c.lacks + "]");
    }
    const std::string hintsOf = c.copied < 0 ? "SELECT -1 WHERE ? IS NOT NULL"
                                             : "SELECT COUNT(*) FROM [Skipped_Lines] WHERE "
                                               "[StationID] = ?";
    Open();
    form->SetStationID("ITHY");
    ui.messages.clear();
    Inputs({"COPY"});
    Click(form->CmdCopy_Stations, Qt::LeftButton);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [Stations] WHERE [StationID] = 'COPY'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [Weather] WHERE [StationID] = 'COPY'"), 1);
    EXPECT_EQ(Count(hintsOf, {std::string("COPY")}), c.copied);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [Skipped_Lines]"), c.copied < 0 ? 1 : 2);

    form->SetStationID("ITHY");
    ui.messages.clear();
    ui.answers = {ui::Answer::Yes};
    Click(form->cmdDeleteStation, Qt::LeftButton);
    EXPECT_EQ(MessageTexts().back(), "Record deletion completed.");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [Stations] WHERE [StationID] = 'ITHY'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [Skipped_Lines]"), 1);
    form->close();
    form = nullptr;
    Flush();
  }
}

// A record of skipped lines whose table has a constraint that the rows of a
// station under another id break (a unique index over the days, a CHECK on
// the id): Copy and an edit of the id move the station with all its own
// rows, without a message. A record the constraint refuses is left out of
// the copy, and on a rename is not left to the old id (a later station of
// that id would take it for its own).
TEST_F(StationTest, ConstraintsOnItsSkippedLinesNeverKeepAStationsRowsFromMoving) {
  const struct {
    const char* constraint;
    const char* sql;
    std::vector<long long> copied, renamed;  // the rows Owned() counts
  } cases[] = {
      {"a unique index",
       "CREATE UNIQUE INDEX [OneRecordOfTheDays] ON [Skipped_Lines] ([PrevYear], [PrevDOY], "
       "[NextYear], [NextDOY])",
       {1, 12, 365, 3, 0},
       {1, 12, 365, 3, 1}},
      {"a CHECK",
       "ALTER TABLE [Skipped_Lines] RENAME TO [Old_Lines]; "
       "CREATE TABLE [Skipped_Lines] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT, [StationID] "
       "CHAR(4) COLLATE NOCASE CHECK ([StationID] = 'ITHY'), [PrevYear] SMALLINT, [PrevDOY] "
       "SMALLINT, [NextYear] SMALLINT, [NextDOY] SMALLINT); "
       "INSERT INTO [Skipped_Lines] SELECT * FROM [Old_Lines]; DROP TABLE [Old_Lines]",
       {1, 12, 365, 3, 0},
       {1, 12, 365, 3, 0}},
  };
  const std::string original = wdb;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.constraint);
    wdb = dir / ("constrained" + std::to_string(++n) + ".Wdb");
    fs::copy_file(original, wdb);
    db::Connection(wdb).ExecuteScript(c.sql);
    Open();
    form->SetStationID("ITHY");
    ui.messages.clear();
    Inputs({"COPY"});
    Click(form->CmdCopy_Stations);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
    EXPECT_EQ(Owned("COPY"), c.copied);
    EXPECT_EQ(Owned("ITHY"), (std::vector<long long>{1, 12, 365, 3, 1}));

    form->SetStationID("ITHY");
    const int row = static_cast<int>(form->Dc_Stations->Recordset().AbsolutePosition()) - 1;
    TypeInto(form->Dg_Stations, row, "StationID", "ITHX");
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
    EXPECT_EQ(Owned("ITHX"), c.renamed);
    EXPECT_EQ(Owned("ITHY"), (std::vector<long long>{0, 0, 0, 0, 0}));
    EXPECT_EQ(CurrentId(), "ITHX");
    form->close();
    form = nullptr;
    Flush();
  }
}

// A record of skipped lines whose table has a trigger that aborts an
// insert, an update or a delete of its rows: Copy, an edit of the id and
// Delete take the station with all its own rows, as if the record were not
// there, and say nothing of it. What the trigger keeps stays as it was.
TEST_F(StationTest, ATriggerOnItsSkippedLinesNeverStopsAStationsOwnRows) {
  const struct {
    const char* on;
    std::vector<long long> copied, renamed, deleted, old;  // Owned() of COPY, ITHX, ITHX, ITHY
  } cases[] = {
      {"INSERT", {1, 12, 365, 3, 0}, {1, 12, 365, 3, 1}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {"UPDATE", {1, 12, 365, 3, 1}, {1, 12, 365, 3, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {"DELETE", {1, 12, 365, 3, 1}, {1, 12, 365, 3, 1}, {0, 0, 0, 0, 1}, {0, 0, 0, 0, 0}},
      {"INSERT, UPDATE and DELETE", {1, 12, 365, 3, 0}, {1, 12, 365, 3, 0}, {0, 0, 0, 0, 0},
       {0, 0, 0, 0, 1}},
  };
  const std::string original = wdb;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.on);
    wdb = dir / ("triggered" + std::to_string(++n) + ".Wdb");
    fs::copy_file(original, wdb);
    {
      db::Connection conn(wdb);
      for (const char* on : {"INSERT", "UPDATE", "DELETE"})
        if (std::string(c.on).find(on) != std::string::npos)
          conn.ExecuteScript(std::string("CREATE TRIGGER [Keep") + on + "] BEFORE " + on +
                             " ON [Skipped_Lines] BEGIN SELECT RAISE(ABORT, 'kept'); END");
    }
    Open();
    form->SetStationID("ITHY");
    ui.messages.clear();
    Inputs({"COPY"});
    Click(form->CmdCopy_Stations);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
    EXPECT_EQ(Owned("COPY"), c.copied);

    form->SetStationID("ITHY");
    const int row = static_cast<int>(form->Dc_Stations->Recordset().AbsolutePosition()) - 1;
    TypeInto(form->Dg_Stations, row, "StationID", "ITHX");
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
    EXPECT_EQ(Owned("ITHX"), c.renamed);
    EXPECT_EQ(CurrentId(), "ITHX");

    form->SetStationID("ITHX");
    ui.messages.clear();
    ui.answers = {ui::Answer::Yes};
    Click(form->cmdDeleteStation);
    EXPECT_EQ(MessageTexts(),
              (std::vector<std::string>{
                  "Are you sure you want to delete station 'ITHX' and all associated records?",
                  "Record deletion completed."}));
    EXPECT_EQ(Owned("ITHX"), c.deleted);
    EXPECT_EQ(Owned("ITHY"), c.old);
    EXPECT_EQ(Owned("COPY"), c.copied);
    form->close();
    form = nullptr;
    Flush();
  }
}

TEST_F(StationTest, AStationIdEditMovesItsRowsOrIsRefused) {
  Open();
  form->SetStationID("ITHY");
  const int row = static_cast<int>(form->Dc_Stations->Recordset().AbsolutePosition()) - 1;
  TypeInto(form->Dg_Stations, row, "StationID", "ITHX");
  EXPECT_TRUE(ui.messages.empty()) << MessageTexts().front();
  EXPECT_EQ(Owned("ITHX"), (std::vector<long long>{1, 12, 365, 3, 1}));
  EXPECT_EQ(Owned("ITHY"), (std::vector<long long>{0, 0, 0, 0, 0}));
  EXPECT_EQ(CurrentId(), "ITHX");
  EXPECT_EQ(form->Dc_Wth->Recordset().RecordCount(), 365);

  // Another station's id, an id too long, and the id in a daily row are refused.
  const std::vector<std::string> refused = {
      "The specified station ID already exists, please specify a unique ID value.",
      "Station ID must be 4 characters or less.",
      "A record belongs to the station selected above; its station id cannot be changed here."};
  TypeInto(form->Dg_Stations, row, "StationID", "gagr");
  TypeInto(form->Dg_Stations, row, "StationID", "ITHXX");
  TypeInto(form->Dg_Wth, 0, "StationID", "GAGR");
  EXPECT_EQ(MessageTexts(), refused);
  EXPECT_EQ(Owned("ITHX"), (std::vector<long long>{1, 12, 365, 3, 1}));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Weather] WHERE [StationID] NOT IN (SELECT [StationID] "
                  "FROM [Stations])"),
            0);
  EXPECT_EQ(form->Dg_Stations->model()
                ->data(form->Dg_Stations->model()->index(row, Column(form->Dg_Stations, "StationID")))
                .toString(),
            "ITHX");
}

TEST_F(StationTest, RowButtonsAndEnterInTheGrids) {
  Open();
  form->SetStationID("ITHY");
  // Enter ends the edit of a daily value and writes it at once; the cursor stays.
  TypeInto(form->Dg_Wth, 4, "TMAX", "31.5");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Weather] WHERE [DOY] = 5 AND [TMAX] = 31.5"), 1);
  EXPECT_EQ(form->Dg_Wth->currentIndex().column(), Column(form->Dg_Wth, "TMAX"));
  EXPECT_EQ(form->Dg_Wth->currentIndex().row(), 4);

  // "C" copies the day with its values; the day is left for the user.
  Click(form->CmdCopy_Wth);
  EXPECT_TRUE(ui.messages.empty()) << MessageTexts().front();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Weather] WHERE [DOY] IS NULL AND [TMAX] = 31.5 AND "
                  "[StationID] = 'ITHY'"),
            1);
  // "+" adds an empty day of the station.
  Click(form->cmdAddWeather);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Weather] WHERE [DOY] IS NULL AND [TMAX] IS NULL AND "
                  "[StationID] = 'ITHY'"),
            1);
  EXPECT_EQ(form->Dc_Wth->Recordset().AbsolutePosition(), 367);
  // "-": No keeps the row, Yes deletes it.
  ui.answers = {ui::Answer::No};
  Click(form->cmdDeleteWeather);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Delete the current record?"});
  EXPECT_EQ(ui.messages[0].defaultAnswer, ui::Answer::No);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Weather] WHERE [StationID] = 'ITHY'"), 367);
  ui.answers = {ui::Answer::Yes};
  Click(form->cmdDeleteWeather);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Weather] WHERE [StationID] = 'ITHY'"), 366);

  // The hourly buttons: a copy leaves the hour empty.
  ui.messages.clear();
  Click(form->CmdCopyHour);
  Click(form->cmdAddHour);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [HourlyRain] WHERE [StationID] = 'ITHY' AND [Hour] IS NULL"),
            2);
  ui.answers = {ui::Answer::Yes};
  Click(form->CmdDeleteHour);

  EXPECT_EQ(Count("SELECT COUNT(*) FROM [HourlyRain] WHERE [StationID] = 'ITHY'"), 4);
  EXPECT_EQ(UnconnectedControls(form), std::vector<std::string>{});
}

TEST_F(StationTest, TheHelpPaneShownAfterMovingShowsTheCurrentField) {
  Open();
  ASSERT_FALSE(form->PicHelp->PaneShown());
  const long long rows = [&] {
    db::Connection c(prog + "/Kelvo.Ddb");
    return c.QueryValue("SELECT COUNT(*) FROM [Data_Dictionary]").AsInteger();
  }();
  form->SetStationID("ITHY");
  const int tmax = Column(form->Dg_Wth, "TMAX");
  form->Dg_Wth->setFocus();
  form->Dg_Wth->setCurrentIndex(form->Dg_Wth->model()->index(2, tmax));
  Click(form->cmdDataHelp);
  ASSERT_TRUE(form->PicHelp->PaneShown());
  EXPECT_EQ(form->cmdDataHelp->text(), "&Hide data help");
  EXPECT_EQ(form->PicHelp->lblTable->text(), "Weather");
  EXPECT_GE(form->PicHelp->ListField->count(), 10);
  ASSERT_NE(form->PicHelp->ListField->currentItem(), nullptr);
  EXPECT_EQ(form->PicHelp->ListField->currentItem()->text(), "TMAX");
  EXPECT_EQ(form->PicHelp->lblShort->text(), "Max. temperature");
  // Moving on selects the field; nothing is added to the dictionary.
  form->Dg_Wth->setCurrentIndex(form->Dg_Wth->model()->index(2, Column(form->Dg_Wth, "RAIN")));
  EXPECT_EQ(form->PicHelp->ListField->currentItem()->text(), "RAIN");
  // Hidden again, moved to another grid and shown: that grid's table and field.
  Click(form->cmdDataHelp);
  form->Dg_Stations->setFocus();
  form->Dg_Stations->setCurrentIndex(
      form->Dg_Stations->model()->index(0, Column(form->Dg_Stations, "Elev")));
  Click(form->cmdDataHelp);
  EXPECT_EQ(form->PicHelp->lblTable->text(), "Stations");
  EXPECT_EQ(form->PicHelp->ListField->currentItem()->text(), "Elev");
  EXPECT_TRUE(ui.messages.empty()) << MessageTexts().front();
  db::Connection c(prog + "/Kelvo.Ddb");
  EXPECT_EQ(c.QueryValue("SELECT COUNT(*) FROM [Data_Dictionary]").AsInteger(), rows);
}

TEST_F(StationTest, ChartAndStatisticsOfAStationWithoutDays) {
  Open();
  form->SetStationID("GAGR");
  Click(form->cmdTimeChart);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"There are no records displayed, cannot chart."});
  EXPECT_EQ(frmTimeChart::Find(), nullptr);
  // The statistics of no days: a count of 0 and no number made up.
  Click(form->cmdStats);
  frmStats* stats = frmStats::Find();
  ASSERT_NE(stats, nullptr);
  for (int i = 0; i < stats->ListFields->count(); ++i)
    if (stats->ListFields->item(i)->text() == "TMAX")
      stats->ListFields->item(i)->setCheckState(Qt::Checked);
  Click(stats->cmdRun);
  const QString report = stats->RT1->Text();
  EXPECT_TRUE(report.contains("  Count          = 0.0")) << report.toStdString();
  EXPECT_TRUE(report.contains("  Average        = no data"));
  stats->close();
}

}  // namespace
}  // namespace kelvo::test
