// Runs of whole experiments on fixture files: endings (completed, cancelled,
// missing files, weather gaps and ends) and the results they leave.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/RunLog.h"
#include "foundation/TextFile.h"
#include "support/DbFailures.h"
#include "support/Files.h"
#include "support/KilledWriter.h"
#include "support/NoWaiting.h"
#include "support/OwnFileWays.h"
#include "support/ProcessWords.h"
#include "harness/crop/RunFixture.h"
#include "import/wth/ImportWeather.h"
#include "model/crop/KeptRunData.h"
#include "model/crop/RunExperiment.h"
#include "platform/db/FileReplace.h"
#include "platform/db/Locks.h"
#include "platform/db/WriterClaim.h"

namespace kelvo::crop::test {
namespace {

// A rotation of one component without planting.
void AddFallow(RunFiles& f) {
  f.Exec(f.Xdb,
         "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
         " [IHarI]) VALUES (?, 1, 1, 'Fallow', 'N', 'R')",
         {db::Value(f.ExpID)});
}

TEST(RunExperiment, MissingFilesAreEachFatalAndNothingRuns) {
  RunFiles f("missing");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  const std::string wdb = f.Wdb, cdb = f.Cdb;
  f.Wdb = f.Folder + "/nowhere.Wdb";
  f.Cdb = f.Folder + "/nowhere.cdb";
  f.Sdb = f.Folder + "/nosoil.Sdb";
  f.Rdb = f.Folder + "/none.Rdb";
  f.Run();
  const auto errors = ErrorLines();
  ASSERT_EQ(errors.size(), 8u);
  EXPECT_EQ(errors[0], "* FATAL ERROR: Weather database not found: '" + f.Wdb + "'");
  EXPECT_EQ(errors[1], "Experiment ended with Fatal Error");
  EXPECT_EQ(errors[2], "* FATAL ERROR: Soil database not found: '" + f.Sdb + "'");
  EXPECT_EQ(errors[4], "* FATAL ERROR: Crop database not found: '" + f.Cdb + "'");
  EXPECT_EQ(errors[6], "* FATAL ERROR: Results database not found: '" + f.Rdb + "'");
  EXPECT_EQ(StatusWindow().Label(StatusLabel::lblNumErrors), "4");
  EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
  EXPECT_FALSE(RunInProgress);
  EXPECT_FALSE(FatalErrorOccurred);
}

// A results file that is there but no database file is told as what it is:
// a folder, a pipe, a device or an empty file is no missing file.
TEST(RunExperiment, AResultsFileThatIsNoFileSaysWhatItIs) {
  RunFiles f("nofile");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  const std::string folder = f.Folder + "/folder.Rdb", pipe = f.Folder + "/pipe.Rdb",
                    empty = f.Folder + "/empty.Rdb";
  std::filesystem::create_directory(folder);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::ofstream{empty};
  const std::pair<std::string, std::string> cases[] = {
      {folder, "'" + folder + "' is a folder, not a file."},
      {pipe, "'" + pipe + "' is a pipe (FIFO), not a file."},
      {"/dev/null", "'/dev/null' is a device, not a file."},
      {empty, "'" + empty + "' is an empty file, not a database."},
  };
  for (const auto& [rdb, what] : cases) {
    SCOPED_TRACE(rdb);
    f.Rdb = rdb;
    f.Run();
    const auto errors = ErrorLines();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], "* FATAL ERROR: Results database " + what);
    EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(std::filesystem::file_size(empty), 0u);
}

// Lines another job left in the status window (a soil build, a validation)
// are not in the run's log, and the run's counters count the lines shown.
TEST(RunExperiment, ARunStartsItsOwnLog) {
  RunFiles f("ownlog");
  f.AddWeather(2001, 2002);
  f.AddExperiment(2001, 100, 1, 1);
  AddFallow(f);
  AddEventLine("Validating soil: BUILT1");
  ReportError(false, "LL is above DUL:  Layer 1, LL = 0.33, DUL = 0.25");
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  for (const std::string& line : StatusWindow().ListEvents())
    EXPECT_EQ(line.find("BUILT1"), std::string::npos) << line;
  for (const std::string& line : StatusWindow().ListError())
    EXPECT_EQ(line.find("LL is above DUL"), std::string::npos) << line;
  const double counted = Val(StatusWindow().Label(StatusLabel::lblNumWarnings)) +
                         Val(StatusWindow().Label(StatusLabel::lblNumErrors));
  EXPECT_EQ(counted, static_cast<double>(StatusWindow().ListError().size()));
}

TEST(RunExperiment, BareSoilRunCompletesExactlyItsYears) {
  RunFiles f("bare");
  f.AddWeather(2001, 2003);
  f.AddExperiment(2001, 100, 1, 1);
  AddFallow(f);
  double unloadedId = 0;
  std::string unloadedFile;
  SetUnloadResultsWindowHandler([&](double id, const std::string& file) {
    unloadedId = id;
    unloadedFile = file;
  });
  f.Run();
  SetUnloadResultsWindowHandler(nullptr);
  EXPECT_EQ(unloadedId, f.ExpID);
  EXPECT_EQ(unloadedFile, f.Rdb);
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  EXPECT_EQ(StatusWindow().Label(StatusLabel::lblExpID), "20260101120000");
  // Day 100 of 2001 to day 99 of 2002: 365 days, each an output day.
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 365);
  EXPECT_EQ(f.Number("SELECT MAX([cDay]) FROM [Results]"), 365);
  EXPECT_EQ(f.Number("SELECT [DOY] FROM [Results] ORDER BY [cDay] DESC LIMIT 1"), 99);
  // Layers -1 .. min(10, NL) on every output day.
  const long perDay = f.Count("SELECT COUNT(*) FROM [Results_Layer]") / 365;
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Layer]") % 365, 0);
  EXPECT_GE(perDay, 3);
  for (const std::string& line : ErrorLines()) {
    EXPECT_EQ(line.find("alance"), std::string::npos) << line;
    EXPECT_EQ(line.find("FATAL"), std::string::npos) << line;
  }
}

// A start on day 366: in a leap year the run of one year ends on 30 December
// of the next year; in a common year day 366 is 1 January of the next.
TEST(RunExperiment, StartOnDay366RunsExactlyOneYear) {
  const struct {
    int SYear;
    int firstYear, firstDoy, lastYear, lastDoy;
  } cases[] = {{2000, 2000, 366, 2001, 364}, {2001, 2002, 1, 2002, 365}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.SYear);
    RunFiles f("day366");
    f.AddWeather(2000, 2003);
    f.AddExperiment(c.SYear, 366, 1, 1);
    AddFallow(f);
    f.Run();
    EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
    EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 365);
    EXPECT_EQ(f.Number("SELECT [Year] FROM [Results] ORDER BY [cDay] LIMIT 1"), c.firstYear);
    EXPECT_EQ(f.Number("SELECT [DOY] FROM [Results] ORDER BY [cDay] LIMIT 1"), c.firstDoy);
    EXPECT_EQ(f.Number("SELECT [Year] FROM [Results] ORDER BY [cDay] DESC LIMIT 1"), c.lastYear);
    EXPECT_EQ(f.Number("SELECT [DOY] FROM [Results] ORDER BY [cDay] DESC LIMIT 1"), c.lastDoy);
  }
}

TEST(RunExperiment, OutputIntervalSevenWritesEverySeventhDay) {
  RunFiles f("frop7");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 7);
  AddFallow(f);
  f.AddWeather(2002, 2002);
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 53);  // days 1, 8, ..., 365
  EXPECT_EQ(f.Number("SELECT MIN([cDay]) FROM [Results]"), 1);
  EXPECT_EQ(f.Number("SELECT MAX([cDay]) FROM [Results]"), 365);
}

TEST(RunExperiment, CancelAfterDayNLeavesNDaysOfResults) {
  RunFiles f("cancel");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  AddFallow(f);
  int pumps = 0;
  // The first two pumps are the status window's own (before and after it
  // offers Cancel); then one per day.
  f.Ui.onDoEvents = [&] {
    if (++pumps == 2 + 60) StatusWindow().CancelRun();
  };
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(), " Run cancelled before completion.");
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 60);
  EXPECT_EQ(f.Number("SELECT MAX([cDay]) FROM [Results]"), 60);
  // The log, as a user saves it, says the run was cancelled.
  const auto& events = StatusWindow().ListEvents();
  bool completedLine = false, cancelledLine = false;
  for (const auto& e : events) {
    completedLine |= e.rfind("Run completed: ", 0) == 0;
    cancelledLine |= e.rfind("Run cancelled before completion: ", 0) == 0;
  }
  EXPECT_FALSE(completedLine);
  EXPECT_TRUE(cancelledLine);
  const std::string saved = f.Folder + "/log.txt";
  f.Ui.saveFiles.push_back(saved);
  StatusWindow().SaveRunLog();
  std::string text;
  for (const std::string& line : ReadTextLines(saved)) text += line + "\n";
  EXPECT_NE(text.find("Run cancelled before completion: "), std::string::npos);
  EXPECT_EQ(text.find("Run completed"), std::string::npos);
}

// What another reader of the results file sees while a run goes: the days
// of the finished commit groups only, and every day once the run has ended
// (here by a cancel after day 100).
TEST(RunExperiment, ResultsAreCommittedInGroupsAndAtTheEnd) {
  struct Case {
    int interval;
    double seconds;
    long seenAtDay41;  // Results rows committed when day 41 starts
  } cases[] = {
      {1, 1e9, 40},     // every output day
      {25, 1e9, 25},    // every 25 output days
      {100000, 0, 40},  // every output day, as its group's time is up at once
      {100000, 1e9, 0}, // one group for the whole run
  };
  const int savedInterval = ResultsCommitInterval;
  const double savedSeconds = ResultsCommitSeconds;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval);
    SCOPED_TRACE(c.seconds);
    ResultsCommitInterval = c.interval;
    ResultsCommitSeconds = c.seconds;
    RunFiles f("groups");
    f.AddWeather(2001, 2001);
    f.AddExperiment(2001, 1, 1, 1);
    AddFallow(f);
    int pumps = 0;
    long seen = -1;
    f.Ui.onDoEvents = [&] {
      ++pumps;
      if (pumps == 2 + 41) seen = f.Count("SELECT COUNT(*) FROM [Results]");
      if (pumps == 2 + 100) StatusWindow().CancelRun();
    };
    f.Run();
    EXPECT_EQ(seen, c.seenAtDay41);
    EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 100);
    EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Layer]") % 100, 0);
  }
  ResultsCommitInterval = savedInterval;
  ResultsCommitSeconds = savedSeconds;
}

// A second run of the same experiment while the first goes on, from this
// program (a Run click heard by the first run's event pump) and from
// another: refused at once (naming the other program and its process), and
// the first run's results are whole.
TEST(RunExperiment, SecondRunOfTheSameResultsFileIsRefusedAndTheFirstStaysWhole) {
  RunFiles f("tworuns");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  AddFallow(f);
  int pumps = 0;
  f.Ui.onDoEvents = [&] {
    if (++pumps == 2 + 50) f.Run();
  };
  f.Run();
  ASSERT_EQ(f.Ui.messages.size(), 1u);
  EXPECT_EQ(f.Ui.messages[0].text, kRunInProgressMessage);
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 365);
  const long layersPerDay = f.Count("SELECT COUNT(*) FROM [Results_Layer]") / 365;
  EXPECT_GT(layersPerDay, 2);

  // Another program runs the experiment, slowly; this one tries meanwhile.
  f.Ui.onDoEvents = [] { std::this_thread::sleep_for(std::chrono::milliseconds(3)); };
  f.Ui.messages.clear();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    f.Run();
    _exit(StatusWindow().Caption() == " Run completed." ? 0 : 1);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!db::WriterClaim::IsClaimed(f.Rdb) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(db::WriterClaim::IsClaimed(f.Rdb));
  const std::string otherProgram = kelvo::test::ProcessWords(pid);
  f.Ui.onDoEvents = nullptr;
  f.Run();
  EXPECT_TRUE(HasErrorContaining("Another run is writing the results file '" + f.Rdb + "' (" +
                                 otherProgram + ")."));
  EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
  int status = -1;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 365);
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Layer]"), 365 * layersPerDay);
  EXPECT_FALSE(db::WriterClaim::IsClaimed(f.Rdb));
}

// Runs one after another keep their files open and the station's days read
// while the files stay as they are; a change to the weather (here at once
// after a run, within the file clock's resolution), another weather file or
// a results file replaced by a new one is met afresh.
TEST(RunExperiment, FilesChangedBetweenRunsAreReadAgain) {
  RunFiles f("weatheragain");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  AddFallow(f);
  auto rainOfDay10 = [&] { return f.Number("SELECT [Rain] FROM [Results] WHERE [DOY] = 10"); };
  f.Run();
  const double before = rainOfDay10();
  f.Run();
  EXPECT_EQ(rainOfDay10(), before);
  f.Exec(f.Wdb, "UPDATE [Weather] SET [RAIN] = 42 WHERE [DOY] = 10");
  f.Run();
  EXPECT_NEAR(rainOfDay10(), 42, 1e-4);
  // The same station in another file.
  const std::string other = f.Folder + "/other.Wdb";
  std::filesystem::copy_file(f.Wdb, other);
  f.Exec(other, "UPDATE [Weather] SET [RAIN] = 7 WHERE [DOY] = 10");
  f.Wdb = other;
  f.Run();
  EXPECT_NEAR(rainOfDay10(), 7, 1e-4);
  // A new results file in place of the one the last run wrote.
  const std::string empty = f.Folder + "/empty.Rdb";
  std::filesystem::copy_file(f.Rdb, empty);
  {
    db::Connection c(empty);
    c.ExecuteScript("DELETE FROM [Results]; DELETE FROM [Results_Layer]; DELETE FROM [Results_Seasonal]");
  }
  ASSERT_EQ(db::CopyFileReplacing(empty, f.Rdb), "");
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 0);
  f.Run();
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 365);
  EXPECT_NEAR(rainOfDay10(), 7, 1e-4);
}

// A disk that fills up in the middle of a run: SQLite rolls the open
// transaction back itself. The run says so once, with the disk's reason,
// and not again with a failed commit of a transaction that is gone.
TEST(RunExperiment, DiskFullIsReportedOnceWithItsReason) {
  RunFiles f("diskfull");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  AddFallow(f);
  f.Exec(f.Rdb,
         "CREATE TRIGGER [Full] BEFORE INSERT ON [Results_Layer] WHEN"
         " (SELECT COUNT(*) FROM [Results]) >= 119 BEGIN"
         " SELECT RAISE(ROLLBACK, 'database or disk is full'); END");
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
  int reports = 0;
  for (const std::string& line : ErrorLines()) {
    if (line.find("disk is full") != std::string::npos) ++reports;
    EXPECT_EQ(line.find("no transaction is active"), std::string::npos) << line;
  }
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"),
            f.Count("SELECT COUNT(DISTINCT [Date]) FROM [Results_Layer]"));
}

// A results file that fails (a full disk, held by another program,
// read-only, damaged, not a database): the run ends with a fatal report that
// names the cause in plain words and the file once, and no line of its log
// shows SQL or the engine's words.
TEST(RunExperiment, AFailingResultsFileIsToldByItsCause) {
  for (const kelvo::test::DbFailureCase& c : kelvo::test::kDbFailures) {
    SCOPED_TRACE(c.name);
    RunFiles f(std::string("failing") + std::to_string(&c - kelvo::test::kDbFailures));
    f.AddWeather(2001, 2001);
    f.AddExperiment(2001, 1, 1, 1);
    AddFallow(f);
    {
      kelvo::test::FailingFiles failing(c.failure, {f.Rdb});
      f.Run();
    }
    EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
    int told = 0;
    for (const std::string& line : ErrorLines()) {
      kelvo::test::ExpectNoEngineText(line, f.Rdb);
      if (kelvo::test::NamesCause(line, c)) ++told;
    }
    EXPECT_EQ(told, 1);
  }
}

// A failure without a cause of the file (a results file without its main
// table) is a sentence of its own before what the results file holds: a full
// stop, then one blank.
TEST(RunExperiment, AFailureEndsAsASentenceBeforeWhatTheResultsFileHolds) {
  RunFiles f("notable");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  AddFallow(f);
  f.Exec(f.Rdb, "DROP TABLE [Results]");
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
  std::vector<std::string> told;
  for (const std::string& line : ErrorLines())
    if (line.find("'Results'") != std::string::npos) told.push_back(line);
  EXPECT_EQ(told, std::vector<std::string>{
                      "* FATAL ERROR: Run stopped by an unexpected failure: Table 'Results' not "
                      "found. The results file keeps the results it held before this run."});
}

TEST(RunExperiment, FailedWriteKeepsEveryFinishedDay) {
  RunFiles f("writefail");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  AddFallow(f);
  f.Exec(f.Rdb,
         "CREATE TRIGGER [FailDay119] BEFORE INSERT ON [Results_Layer] WHEN"
         " (SELECT COUNT(*) FROM [Results]) >= 119 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  f.Run();
  EXPECT_TRUE(HasErrorContaining("disk full"));
  EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
  // Day 119's layer rows fail after its Results row: the day is written whole
  // or not at all, and the 118 days before it stay.
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 118);
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Layer]") % 118, 0);
  EXPECT_EQ(f.Count("SELECT COUNT(DISTINCT [Date]) FROM [Results_Layer]"), 118);
}

TEST(RunExperiment, WeatherGapsAndEnds) {
  struct Case {
    const char* name;
    int weatherYear, skipDoy, startDoy;
    const char* report;
    const char* caption;
    long days;  // output days written
  };
  const Case cases[] = {
      {"gap", 2001, 40, 1, "* FATAL ERROR: Weather data not found for date =  09-FEB-2001",
       " Run terminated with fatal error.", 39},
      {"end", 2001, -1, 300, "Weather file ended on: 31-DEC-2001",
       " Run stopped early on 01-JAN-2002: weather data ended on 31-DEC-2001.", 66},
      {"none", 1995, -1, 1, "* FATAL ERROR: Weather not found: station 'TEST'",
       " Run terminated with fatal error.", 0},
  };
  for (const Case& c : cases) {
    RunFiles f(std::string("weather_") + c.name);
    f.AddWeather(c.weatherYear, c.weatherYear, c.skipDoy);
    f.AddExperiment(2001, c.startDoy, 1, 1);
    AddFallow(f);
    f.Run();
    EXPECT_TRUE(HasErrorContaining(c.report)) << c.name;
    EXPECT_EQ(StatusWindow().Caption(), c.caption) << c.name;
    EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), c.days) << c.name;
  }
}

// A fallow component that names no management of any kind: its run has no
// warning of its own.
void AddQuietFallow(RunFiles& f) {
  AddFallow(f);
  f.Exec(f.Xdb, "UPDATE [Rotation_Components] SET [IIrrI] = 'N', [IFerI] = 'N', [IResI] = 'N', "
                "[ITilI] = 'N'");
}

// A day missing between days the station has in its weather file is told
// with the station, the file, the days around it and the gap's length, also
// where the day before lies outside the run's period; days that no import
// left out (here taken away by hand) are not said to be lines the import
// could not read. A day before the station's first day keeps the date
// alone, whatever another station holds.
TEST(RunExperiment, AMissingDayBetweenTheStationsDaysIsToldWithStationAndFile) {
  struct Case {
    const char* name;
    int firstYear, skipDoy;  // weather of the station from firstYear to 2001, one day of it left out
    const char* afterSkip;   // SQL on the weather file then
    const char* said;        // what follows the date in the report; nullptr: nothing
  };
  const Case cases[] = {
      {"inside", 2001, 40, "",
       ": the day is missing for station 'TEST' in the weather file '%s', between 08-FEB-2001 "
       "and 10-FEB-2001, days the file has: a gap of 1 day."},
      {"across_years", 2000, -1, "DELETE FROM [Weather] WHERE [Year] = 2001 AND [DOY] < 4",
       ": the day is missing for station 'TEST' in the weather file '%s', between 31-DEC-2000 "
       "and 04-JAN-2001, days the file has: a gap of 3 days."},
      // Seasons the file never had: no unreadable line left them out.
      {"seasons", 2000, -1,
       "DELETE FROM [Weather] WHERE ([Year] = 2000 AND [DOY] > 200) OR ([Year] = 2001 AND [DOY] "
       "< 100)",
       ": the day is missing for station 'TEST' in the weather file '%s', between 18-JUL-2000 "
       "and 10-APR-2001, days the file has: a gap of 265 days."},
      {"before_first", 2001, -1,
       "DELETE FROM [Weather] WHERE [DOY] < 4; INSERT INTO [Stations] ([StationID], [Lat]) VALUES "
       "('OTHR', 40); INSERT INTO [Weather] ([StationID], [Year], [DOY], [TMAX], [TMIN]) VALUES "
       "('OTHR', 2000, 365, 10, 1)",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFiles f(std::string("missing_day_") + c.name);
    f.AddWeather(c.firstYear, 2001, c.skipDoy);
    if (*c.afterSkip) {
      db::Connection w(f.Wdb);
      w.ExecuteScript(c.afterSkip);
    }
    f.AddExperiment(2001, 1, 1, 1);
    AddQuietFallow(f);
    f.Run();
    const std::string day = c.skipDoy > 0 ? "09-FEB-2001" : "01-JAN-2001";
    std::string expected = "* FATAL ERROR: Weather data not found for date =  " + day;
    if (c.said) {
      std::string said = c.said;
      said.replace(said.find("%s"), 2, f.Wdb);
      expected += said;
    }
    const std::vector<std::string> errors = ErrorLines();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], expected);
    EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
  }
}

// A daily line of the weather file as the fixture's DSSAT files write it.
std::string WthDay(int year, int doy) {
  char line[64];
  std::snprintf(line, sizeof line, "%02d%03d  10.0  12.0   2.0   0.0", year % 100, doy);
  return line;
}

// A DSSAT weather file of station TEST with the daily lines given.
std::string WthFile(const std::vector<std::string>& lines) {
  std::string text =
      "*WEATHER DATA : Test\r\n\r\n"
      "@ INSI      LAT     LONG  ELEV   TAV   AMP REFHT WNDHT\r\n"
      "  TEST   40.000  -80.000   100  12.0  10.0   2.0   3.0\r\n"
      "@DATE  SRAD  TMAX  TMIN  RAIN\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A gap in a station's days is said to be where lines the weather import
// could not read may have been only where the import left out lines of the
// station between the days around it: in the same file, or at the end of
// the file before; not where a line is simply absent, nor for lines left
// out elsewhere in the file, nor in a weather file made before the import
// kept what it left out (which still imports).
TEST(RunExperiment, AGapIsSaidToBeUnreadableLinesOnlyWhereTheImportLeftLinesOut) {
  const std::string unreadable = "01040  1x.0  12.0   2.0   0.0";  // a letter inside a number
  // The days of 2001 from `first` to 50, the line of day 40 as given (none
  // when empty), and another day's line as given.
  const auto days = [&](int first, const std::string& day40, int otherDoy = 0,
                        const std::string& other = "") {
    std::vector<std::string> lines;
    for (int doy = first; doy <= 50; ++doy) {
      if (doy == 40) {
        if (!day40.empty()) lines.push_back(day40);
      } else {
        lines.push_back(doy == otherDoy ? other : WthDay(2001, doy));
      }
    }
    return lines;
  };
  const std::string oneDay =
      "09-FEB-2001: the day is missing for station 'TEST' in the weather file '%s', between "
      "08-FEB-2001 and 10-FEB-2001, days the file has: a gap of 1 day";
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> files;  // imported in order
    enum { Kept, Absent, Damaged } record;        // the import's record of lines left out
    int skipped;                                  // lines the imports leave out
    std::string said;                             // after "Weather data not found for date =  "
  };
  const Case cases[] = {
      {"line_skipped", {days(1, unreadable)}, Case::Kept, 1,
       oneDay + " (a line the weather import could not read leaves such a gap; the import's "
                "message quotes the line)."},
      {"line_absent", {days(1, "")}, Case::Kept, 0, oneDay + "."},
      {"skipped_elsewhere", {days(1, "", 45, unreadable)}, Case::Kept, 1, oneDay + "."},
      {"older_file", {days(1, unreadable)}, Case::Absent, 1, oneDay + "."},
      // A record the run cannot read is said to be so, with the reason.
      {"damaged_record", {days(1, unreadable)}, Case::Damaged, 1,
       oneDay + " (whether lines the weather import could not read leave it is not known: the "
                "weather file's record of such lines could not be read: no such column: PrevYear)."},
      // The last lines of the file before: days 365 and 366 of 2000, then
      // 1 and 2 of 2001, which the next file lacks.
      {"end_of_the_file_before",
       {{WthDay(2000, 363), WthDay(2000, 364), unreadable, unreadable},
        days(3, WthDay(2001, 40))},
       Case::Kept, 2,
       "01-JAN-2001: the day is missing for station 'TEST' in the weather file '%s', between "
       "29-DEC-2000 and 03-JAN-2001, days the file has: a gap of 4 days (lines the weather "
       "import could not read leave such a gap; the import's message quotes them)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFiles f(std::string("gap_lines_") + c.name);
    {
      db::Connection w(f.Wdb);
      if (c.record == Case::Absent) w.Execute("DROP TABLE [Skipped_Lines]");
      int skipped = 0;
      for (std::size_t i = 0; i < c.files.size(); ++i) {
        const std::string path = f.Folder + "/TEST" + std::to_string(i) + ".WTH";
        std::ofstream(path, std::ios::binary) << WthFile(c.files[i]);
        const wth::WeatherImportSummary s = wth::ImportWth(w, path, "TEST");
        ASSERT_TRUE(s.committed) << s.message;
        skipped += s.linesSkipped;
      }
      ASSERT_EQ(skipped, c.skipped);
      if (c.record == Case::Damaged) {
        w.Execute("DROP TABLE [Skipped_Lines]");
        w.Execute("CREATE TABLE [Skipped_Lines] ([StationID] TEXT)");
      }
    }
    f.AddExperiment(2001, 1, 1, 1);
    AddQuietFallow(f);
    f.Run();
    std::string said = c.said;
    said.replace(said.find("%s"), 2, f.Wdb);
    const std::vector<std::string> errors = ErrorLines();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], "* FATAL ERROR: Weather data not found for date =  " + said);
  }
}

// A station without weather in the run's period: the line names the station,
// the days the run needs and the weather file it read, the weather file the
// experiment's DSSAT file named (when more than the station), and the file
// the experiment names when that is another; no query text.
TEST(RunExperiment, WeatherNotFoundNamesStationPeriodAndFiles) {
  struct Case {
    const char* name;
    const char* wsta;  // nullptr: a file made before the field existed
    const char* said;  // what the line says of it
  };
  const Case cases[] = {
      {"weather_none", "TESTH420", "; the experiment's DSSAT file names the weather file 'TESTH420'"},
      {"weather_none_station", "test", ""},
      {"weather_none_older", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFiles f(c.name);
    f.AddWeather(1995, 1995);
    f.AddExperiment(2001, 100, 1, 1);
    AddFallow(f);
    const std::string named = f.Folder + "/elsewhere.Wdb";
    f.Exec(f.Xdb, "UPDATE [Experiments] SET [weatherfp] = ?", {db::Value(named)});
    if (c.wsta)
      f.Exec(f.Xdb, "UPDATE [Experiments] SET [WSTA] = ?", {db::Value(c.wsta)});
    else
      f.Exec(f.Xdb, "ALTER TABLE [Experiments] DROP COLUMN [WSTA]");
    f.Run();
    const std::string expected =
        "* FATAL ERROR: Weather not found: station 'TEST' has no daily weather from 10-APR-2001 "
        "to 09-APR-2002 (the run's period) in the weather file '" +
        f.Wdb + "'" + c.said + "; the experiment names the weather file '" + named + "'.";
    const std::vector<std::string> errors = ErrorLines();
    EXPECT_NE(std::find(errors.begin(), errors.end(), expected), errors.end())
        << (errors.empty() ? std::string() : errors[0]);
    for (const std::string& line : errors) {
      EXPECT_EQ(line.find("SELECT"), std::string::npos) << line;
      EXPECT_EQ(line.find("SQL"), std::string::npos) << line;
    }
    EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
  }
}

// One simple maize component planted on plantDoy of 2001 and harvested on
// the date given.
void AddMaize(RunFiles& f, int plantDoy, int harvestYear, int harvestDoy) {
  const db::Value id(f.ExpID);
  f.AddInitialNitrogen();
  f.Exec(f.Xdb,
         "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
         " [IIrrI], [IFerI], [IResI], [ITilI], [IHarI]) VALUES"
         " (?, 1, 1, 'Maize', 'R', 'N', 'N', 'N', 'N', 'R')",
         {id});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [CropMod], [SpeciesID], [Year], [DOY],"
         " [PPop], [RowSpc], [SDepth]) VALUES (?, 1, 'S', 'MZ', 2001, ?, 8, 75, 5)",
         {id, db::Value(plantDoy)});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Harvest_App] ([ExpID], [RcID], [Year], [DOY], [HBPc], [HKnDnPc])"
         " VALUES (?, 1, ?, ?, 0, 0)",
         {id, db::Value(harvestYear), db::Value(harvestDoy)});
}

// A crop sown late in a run's last year is still in the field when the run
// ends: the run keeps its length and ends with a warning naming the crop, its
// planting date and the run's last day, after the one that tells its harvest
// row, dated after that day, as not applied; a crop harvested within the run
// gets neither.
TEST(RunExperiment, CropLeftInTheFieldAtTheEndIsTold) {
  struct Case {
    const char* name;
    int plantDoy, harvestYear, harvestDoy;
    long seasons;
    bool told;
  };
  const Case cases[] = {
      {"late", 325, 2002, 120, 0, true},
      {"harvested", 120, 2001, 290, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFiles f(std::string("crop_left_") + c.name);
    f.AddWeather(2001, 2002);
    f.AddExperiment(2001, 1, 1, 1);
    AddMaize(f, c.plantDoy, c.harvestYear, c.harvestDoy);
    const RunOutcome outcome = f.Run();
    EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
    EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 365);
    EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Seasonal]"), c.seasons);
    std::string told;
    for (const std::string& line : ErrorLines())
      if (line.find("still in the field") != std::string::npos) told = line;
    EXPECT_EQ(outcome.cropLeftInField, told);
    if (!c.told) {
      EXPECT_EQ(told, "");
      continue;
    }
    EXPECT_NE(told.find("MZ"), std::string::npos) << told;
    EXPECT_NE(told.find("planted on 21-NOV-2001"), std::string::npos) << told;
    EXPECT_NE(told.find("when the run ended on 31-DEC-2001"), std::string::npos) << told;
    EXPECT_EQ(ErrorLines().front(),
              "Harvest row 1 of rotation component 'Maize': day 120 of 2002 not reached in the "
              "run, whose last day is 31-DEC-2001, row not applied [ReportRowsNotApplied]");
    EXPECT_EQ(StatusWindow().Label(StatusLabel::lblNumWarnings), "2");
    // The run log says it before the run's end.
    const std::vector<std::string>& events = StatusWindow().ListEvents();
    const auto at = std::find(events.begin(), events.end(), told);
    ASSERT_NE(at, events.end());
    ASSERT_NE(at + 1, events.end());
    EXPECT_EQ((at + 1)->rfind("Run completed: ", 0), 0u) << *(at + 1);
  }
}

// A soil layer with more total N than organic C is run as the pools take it
// and is named by a warning before the first day, which says what becomes of
// the N the organic pools do not hold: it starts as labile N, unless the
// experiment's initial N by layer sets labile N. The fixture's own soil
// gives no warning.
TEST(RunExperiment, SoilWithMoreNitrogenThanCarbonIsRunAndTold) {
  const struct {
    const char* name;
    bool high;          // two layers with more N than C
    bool initialN;      // initial N by layer given for every row
    const char* ending;  // of each warning
  } cases[] = {
      {"soil_n_usual", false, false, nullptr},
      {"soil_n_high", true, false, "starts as labile N."},
      {"soil_n_initial", true, true,
       "is not used: the experiment's initial N by layer sets labile N."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunFiles f(c.name);
    f.AddWeather(2001, 2001);
    f.AddExperiment(2001, 1, 1, 1);
    AddFallow(f);
    if (c.high) {
      f.Exec(f.Sdb, "UPDATE [Soil_Layers] SET [TotN] = 4.88, [OC] = 2.83 WHERE [Zlyr] = 30");
      f.Exec(f.Sdb, "UPDATE [Soil_Layers] SET [TotN] = 0.96, [OC] = 0.56 WHERE [Zlyr] = 100");
    }
    if (c.initialN)
      f.Exec(f.Xdb,
             "INSERT INTO [Mgt_InitialCond_Lay] ([ExpID], [DLayrI], [INinorg]) VALUES (?1, 30, 5),"
             " (?1, 100, 2)",
             {f.ExpID});
    f.Run();
    EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
    std::vector<std::string> told;
    for (const std::string& line : ErrorLines())
      if (line.find("organic carbon") != std::string::npos) told.push_back(line);
    if (!c.high) {
      EXPECT_TRUE(told.empty()) << told.front();
      continue;
    }
    const std::string pools = " %; the N the organic pools do not hold ";
    EXPECT_EQ(told, (std::vector<std::string>{
                        "Soil LOAM1, layer 2 (to 30 cm): total N 4.88 % is above organic carbon "
                        "2.83" + pools + c.ending,
                        "Soil LOAM1, layer 4 (to 100 cm): total N 0.96 % is above organic carbon "
                        "0.56" + pools + c.ending}));
    EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 365);
  }
}

// A run whose weather ends before its last day is no completed run: the
// caption and the log say where it stopped and why, and the bar stays there.
TEST(RunExperiment, WeatherEndingEarlyStopsTheRunAndSaysSo) {
  RunFiles f("weather_stops");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 300, 1, 1);  // to day 300 of 2002
  AddFallow(f);
  f.Run();
  const std::string stopped = "Run stopped early on 01-JAN-2002: weather data ended on 31-DEC-2001.";
  EXPECT_EQ(StatusWindow().Caption(), " " + stopped);
  // 66 of 365 days: the bar at 18 %, not at its end.
  EXPECT_EQ(StatusWindow().ProgressValue(), 100 * 66 / 365);
  const std::vector<std::string>& events = StatusWindow().ListEvents();
  EXPECT_NE(std::find(events.begin(), events.end(), stopped), events.end());
  for (const std::string& e : events) EXPECT_EQ(e.find("Run completed"), std::string::npos) << e;
  const std::string log = [] {
    std::string all;
    for (const std::string& l : StatusWindow().RunLogLines()) all += l + "\n";
    return all;
  }();
  EXPECT_NE(log.find(stopped), std::string::npos);
  // The log gives the weather's end as one day, its last day: the first
  // day without weather is the day the run stopped on.
  EXPECT_NE(log.find("Weather file ended on: 31-DEC-2001"), std::string::npos);
  EXPECT_EQ(log.find("ended on: 01-JAN-2002"), std::string::npos);
}

// A crop still in the field when the run ends before its last day is told
// as at the run's last day, naming the last day the run made: the weather's
// last day when its weather ends mid-season (the day after, which the run
// did not make, has no line of the automatic irrigation's), the day before
// a day without weather (a fatal error), the day a cancel ended.
TEST(RunExperiment, ACropLeftInTheFieldIsToldWhateverEndedTheRun) {
  struct Case {
    const char* name;
    int weatherTo, skipDoy, cancelDay;
    const char* caption;
    const char* lastDay;
  };
  const Case cases[] = {
      {"weather", 200, -1, -1, " Run stopped early on 20-JUL-2001: weather data ended on 19-JUL-2001.",
       "19-JUL-2001"},
      {"fatal", 365, 180, -1, " Run terminated with fatal error.", "28-JUN-2001"},
      {"cancel", 365, -1, 150, " Run cancelled before completion.", "30-MAY-2001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFiles f(std::string("crop_left_early_") + c.name);
    f.AddWeather(2001, 2001, c.skipDoy);
    f.Exec(f.Wdb, "DELETE FROM [Weather] WHERE [DOY] > ?", {db::Value(c.weatherTo)});
    f.AddExperiment(2001, 1, 1, 1);
    AddMaize(f, 120, 2001, 290);
    // The automatic irrigation by a method the row leaves empty: an
    // "IGNORED unknown" line on each day the soil is below the threshold.
    f.Exec(f.Xdb, "UPDATE [Rotation_Components] SET [IIrrI] = 'A'");
    f.Exec(f.Xdb,
           "INSERT INTO [Mgt_Irrigation_Auto] ([ExpID], [RcID], [DSoil], [ThetaC]) VALUES"
           " (?, 1, 30, 99)",
           {db::Value(f.ExpID)});
    int pumps = 0;
    f.Ui.onDoEvents = [&] {
      if (c.cancelDay > 0 && ++pumps == 2 + c.cancelDay) StatusWindow().CancelRun();
    };
    const RunOutcome outcome = f.Run();
    EXPECT_EQ(StatusWindow().Caption(), c.caption);
    const std::string told = std::string("planted on 30-APR-2001 was still in the field when the "
                                         "run ended on ") +
                             c.lastDay + ": it was not harvested and has no seasonal results.";
    EXPECT_NE(outcome.cropLeftInField.find(told), std::string::npos) << outcome.cropLeftInField;
    std::vector<std::string> errors = ErrorLines();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), outcome.cropLeftInField), 1);
    // The events list says it before how the run ended.
    const std::vector<std::string>& events = StatusWindow().ListEvents();
    const auto at = std::find(events.begin(), events.end(), outcome.cropLeftInField);
    ASSERT_NE(at, events.end());
    ASSERT_NE(at + 1, events.end());
    EXPECT_TRUE((at + 1)->starts_with("Run ")) << *(at + 1);
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const std::string& e) {
      return e.find(":   IGNORED unknown -- ") != std::string::npos;
    }));
    if (std::string(c.name) == "weather") {
      for (const std::string& e : events) EXPECT_FALSE(e.starts_with("20-JUL-2001:")) << e;
    }
  }
}

TEST(RunExperiment, SetUpFailuresEndTheRunBeforeItsFirstDay) {
  struct Case {
    const char* name;
    const char* sql;
    const char* report;
  };
  const Case cases[] = {
      {"nofrop", "UPDATE [Experiments] SET [Frop] = NULL", "Output interval not specified."},
      {"nostart", "UPDATE [Experiments] SET [SDOY] = NULL",
       "Start date and/or number of years is missing."},
      {"nostation", "UPDATE [Experiments] SET [StationID] = 'NONE'",
       "*Weather station data not found: station 'NONE' is not in the weather file '"},
      {"norotation", "DELETE FROM [Rotation_Components]",
       "No rotation components are defined for this experiment."},
  };
  for (const Case& c : cases) {
    RunFiles f(c.name);
    f.AddWeather(2001, 2001);
    f.AddExperiment(2001, 1, 1, 1);
    AddFallow(f);
    f.Exec(f.Xdb, c.sql);
    f.Run();
    EXPECT_TRUE(HasErrorContaining(c.report)) << c.name;
    EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.") << c.name;
    EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 0) << c.name;
  }
}

// The fatal texts of a station without weather name the station and the
// weather file in words, with no query and no stray quote; an experiment without a title is "(untitled)" in the status
// window's caption and in the run log alike.
TEST(RunExperiment, FatalTextsAndTheMissingTitle) {
  const struct {
    const char* name;
    const char* sql;
    const char* marker;
    const char* ending;
  } cases[] = {
      {"station", "UPDATE [Experiments] SET [StationID] = 'NONE'",
       "Weather station data not found: station 'NONE' ", "/wth.Wdb'"},
      {"weather", "UPDATE [Experiments] SET [SYear] = 1990", "Weather not found: ",
       "/wth.Wdb'."},
  };
  for (const auto& c : cases) {
    RunFiles f(std::string("texts_") + c.name);
    f.AddWeather(2001, 2001);
    f.AddExperiment(2001, 1, 1, 1);
    AddFallow(f);
    f.Exec(f.Xdb, c.sql);
    f.Run();
    bool found = false;
    for (const std::string& line : ErrorLines()) {
      if (line.find(c.marker) == std::string::npos) continue;
      found = true;
      EXPECT_TRUE(line.size() > std::string(c.ending).size() &&
                  line.compare(line.size() - std::string(c.ending).size(), std::string::npos,
                               c.ending) == 0)
          << line;
    }
    EXPECT_TRUE(found) << c.name;
  }

  RunFiles f("untitled");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  AddFallow(f);
  f.Exec(f.Xdb, "UPDATE [Experiments] SET [Title] = NULL");
  std::string caption;
  f.Ui.onDoEvents = [&] {
    if (caption.empty() && StatusWindow().Caption().rfind(" Running", 0) == 0)
      caption = StatusWindow().Caption();
  };
  f.Run();
  EXPECT_EQ(caption, " Running (untitled)...");
  EXPECT_EQ(StatusWindow().Label(StatusLabel::lblExpTitle), "(untitled)");
  EXPECT_EQ(StatusWindow().ListEvents().front(), "Experiment: (untitled)");
}

TEST(RunExperiment, BadWeatherValuesAreReportedOnTheirDay) {
  struct Case {
    const char* name;
    const char* sql;
    const char* report;
    bool fatal;
  };
  const Case cases[] = {
      {"tmin", "UPDATE [Weather] SET [TMIN] = NULL WHERE [DOY] = 5",
       "* FATAL ERROR: NULL value for minimum temperature, date =  05-JAN-2001", true},
      {"tmax", "UPDATE [Weather] SET [TMAX] = -95 WHERE [DOY] = 5",
       "* FATAL ERROR: Value (-95.0) below -90 for maximum temperature, which counts as missing, "
       "date =  05-JAN-2001",
       true},
      {"rain", "UPDATE [Weather] SET [RAIN] = -1 WHERE [DOY] = 5",
       "Negative value (-1.0) for precipitation, date =  05-JAN-2001", false},
      {"srad", "UPDATE [Weather] SET [SRAD] = -5 WHERE [DOY] = 5",
       "Negative value (-5.0) for solar radiation, date =  05-JAN-2001", false},
      {"lat", "UPDATE [Stations] SET [Lat] = NULL", "[STATIONS]: missing data Lat", true},
      {"hour",
       "INSERT INTO [HourlyRain] ([StationID], [Year], [DOY], [Hour], [HrPrecip])"
       " VALUES ('TEST', 2001, 5, 25, 3)",
       "Hourly rain for hour 25 skipped (hours run 1 to 24), date =  05-JAN-2001", false},
  };
  for (const Case& c : cases) {
    RunFiles f(std::string("badwx_") + c.name);
    f.AddWeather(2001, 2001);
    f.AddExperiment(2001, 1, 1, 1);
    AddFallow(f);
    f.Exec(f.Wdb, c.sql);
    f.Run();
    EXPECT_TRUE(HasErrorContaining(c.report)) << c.name;
    EXPECT_EQ(StatusWindow().Caption(),
              c.fatal ? " Run terminated with fatal error." : " Run completed.")
        << c.name;
  }
}

// Weather days that no field can have are warned of, once per day and field,
// in the form of the negative solar radiation, and the run goes on with the
// values as stored; a missing or negative value keeps its own report alone,
// and the fixture's days give no warning.
TEST(RunExperiment, WeatherDaysOutsideTheirLimitsAreWarnedOfOnceAndTheRunGoesOn) {
  RunFiles f("wx_limits");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  AddQuietFallow(f);
  {
    db::Connection w(f.Wdb);
    w.ExecuteScript(
        "UPDATE [Weather] SET [TMIN] = 30, [TMAX] = 2.7 WHERE [DOY] = 5;"
        "UPDATE [Weather] SET [RAIN] = 5000 WHERE [DOY] = 6;"
        "UPDATE [Weather] SET [TMIN] = -80, [TMAX] = 65 WHERE [DOY] = 7;"
        "UPDATE [Weather] SET [SRAD] = 60 WHERE [DOY] = 8;"
        "UPDATE [Weather] SET [RAIN] = -1, [SRAD] = NULL WHERE [DOY] = 9;"
        "UPDATE [Weather] SET [TMIN] = 50, [TMAX] = 60, [RAIN] = 1000, [SRAD] = 0 WHERE [DOY] = 10");
  }
  f.Run();
  EXPECT_EQ(ErrorLines(),
            (std::vector<std::string>{
                "Minimum temperature (30.0) above maximum temperature (2.7), date =  05-JAN-2001",
                "Value (5000.0) above the data dictionary's maximum (1000) for precipitation, "
                "used as stored, date =  06-JAN-2001",
                "Value (-80.0) below the data dictionary's minimum (-70) for minimum temperature, "
                "used as stored, date =  07-JAN-2001",
                "Value (65.0) above the data dictionary's maximum (60) for maximum temperature, "
                "used as stored, date =  07-JAN-2001",
                "Value (60.0) above the data dictionary's maximum (50) for solar radiation, "
                "used as stored, date =  08-JAN-2001",
                "Negative value (-1.0) for precipitation, date =  09-JAN-2001",
                "Missing value (empty) for solar radiation, taken as 1 MJ/m2, date =  "
                "09-JAN-2001"}));
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 365);
  EXPECT_NEAR(f.Number("SELECT [Rain] FROM [Results] WHERE [DOY] = 6"), 5000, 1e-3);
}

// The limits are the data dictionary's beside the system database: a limit
// changed there holds from the next run on (also within the file clock's
// resolution), and a run without a dictionary says its values were not
// checked and goes on.
TEST(RunExperiment, WeatherLimitsAreTheDictionarysAsItStands) {
  RunFiles f("wx_limits_dictionary");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  AddQuietFallow(f);
  const std::string prog = f.Folder + "/program";
  std::filesystem::create_directories(prog);
  for (const char* name : {"Kelvo.Gdb", "Kelvo.Ddb"})
    std::filesystem::copy_file(std::filesystem::path(SystemDbPath).parent_path() / name,
                               prog + "/" + name);
  SystemDbPath = prog + "/Kelvo.Gdb";
  f.Exec(f.Wdb, "UPDATE [Weather] SET [RAIN] = 150 WHERE [DOY] = 6");
  const std::string above =
      "Value (150.0) above the data dictionary's maximum (100) for precipitation, used as "
      "stored, date =  06-JAN-2001";
  f.Run();
  EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
  f.Exec(prog + "/Kelvo.Ddb",
         "UPDATE [Data_Dictionary] SET [Max] = 100 WHERE [Table] = 'Weather' AND [Field] = 'RAIN'");
  f.Run();
  EXPECT_EQ(ErrorLines(), std::vector<std::string>{above});
  std::filesystem::remove(prog + "/Kelvo.Ddb");
  f.Run();
  const std::vector<std::string> errors = ErrorLines();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("The data dictionary '" + prog + "/Kelvo.Ddb' could not be read; the "
                            "daily weather values and the management amounts were not checked "
                            "against its limits",
                            0),
            0u)
      << errors[0];
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
}

TEST(RunExperiment, WeatherModificationChangesTheDaysRain) {
  RunFiles f("envmod");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  f.Exec(f.Xdb,
         "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
         " [IHarI]) VALUES (?, 1, 1, 'Wet', 'N', 'R')",
         {db::Value(f.ExpID)});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_EnvMod_App] ([ExpID], [RcID], [Year], [DOY], [PrcFac], [PrcAdj])"
         " VALUES (?, 1, 2001, 10, 'A', 10)",
         {db::Value(f.ExpID)});
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  db::Connection w(f.Wdb);
  const double stored =
      w.QueryValue("SELECT [RAIN] FROM [Weather] WHERE [DOY] = 20").ToNumber().value();
  // Rain is written in mm: the stored rain plus the 10 mm added every day from day 10 on.
  EXPECT_NEAR(f.Number("SELECT [RAIN] FROM [Results] WHERE [DOY] = 20"), stored + 10, 1e-3);
  const double before =
      w.QueryValue("SELECT [RAIN] FROM [Weather] WHERE [DOY] = 9").ToNumber().value();
  EXPECT_NEAR(f.Number("SELECT [RAIN] FROM [Results] WHERE [DOY] = 9"), before, 1e-3);
}

// Lock files are never followed: a run whose results file's lock name is a
// link to nothing yet stops, naming it, and makes nothing where it points;
// a weather file that is a link to a file elsewhere (of no KELVO name)
// leaves the "-lock" file beside that file (a user's) as it was.
TEST(RunExperiment, LockFilesAreNeverFollowed) {
  RunFiles f("locklinks");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  AddFallow(f);
  const std::string elsewhere = f.Folder + "/elsewhere";
  std::filesystem::create_directories(elsewhere);
  std::filesystem::rename(f.Wdb, elsewhere + "/notes");
  std::filesystem::create_symlink(elsewhere + "/notes", f.Wdb);
  std::ofstream(elsewhere + "/notes-lock") << "the user's";
  std::filesystem::create_symlink(elsewhere + "/made", f.Rdb + "-lock");
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
  int named = 0;
  for (const std::string& line : ErrorLines())
    if (line.find("its lock file '") != std::string::npos &&
        line.find(".Rdb-lock' is a symbolic link") != std::string::npos)
      ++named;
  EXPECT_EQ(named, 1);
  EXPECT_FALSE(std::filesystem::exists(elsewhere + "/made"));
  std::filesystem::remove(f.Rdb + "-lock");
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  std::string kept;
  std::getline(std::ifstream(elsewhere + "/notes-lock"), kept);
  EXPECT_EQ(kept, "the user's");
  EXPECT_FALSE(std::filesystem::exists(f.Wdb + "-lock"));
}

// A program of another user that may only read the results file and holds
// a shared lock on the byte a run claims is no run: the run is refused
// before it deletes anything, saying that another program holds the file,
// with its process and owner; the results file keeps its results.
TEST(RunExperiment, AnotherProgramHoldingTheResultsFileIsNamedAndNotTakenForARun) {
  if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  RunFiles f("heldbyanother");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  AddFallow(f);
  f.Run();
  ASSERT_EQ(StatusWindow().Caption(), " Run completed.");
  const std::string bytes = kelvo::test::Bytes(f.Rdb);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int fd = ::setgid(65534) == 0 && ::setuid(65534) == 0 ? ::open(f.Rdb.c_str(), O_RDONLY)
                                                                : -1;
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = db::detail::OnFile(db::detail::kWriterByte).start;
    fl.l_len = db::detail::OnFile(db::detail::kWriterByte).len;
    if (fd >= 0 && ::fcntl(fd, F_SETLK, &fl) == 0) (void)!::write(ready[1], "y", 1);
    ::pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  f.Run();
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
  const std::string said = "* FATAL ERROR: The results file '" + f.Rdb +
                           "' cannot be reserved for the run: another program holds '" + f.Rdb +
                           "' (the program '";
  const std::string whose = "', process " + std::to_string(pid) + ", of the user 'nobody').";
  int named = 0;
  for (const std::string& line : ErrorLines()) {
    EXPECT_EQ(line.find("a run is writing"), std::string::npos) << line;
    if (line.rfind(said, 0) == 0 && line.ends_with(whose)) ++named;
  }
  EXPECT_EQ(named, 1);
  EXPECT_TRUE(kelvo::test::Bytes(f.Rdb) == bytes) << "the results file changed";
}

// A journal beside a file of the run that is not the user's own (another
// user's journal, which would cut the results file to its first page; a
// pipe; a link; a second name of a user's file, which would be cut to
// nothing) is left alone, and so is another user's link at the name of a
// file of the run: the run ends with one fatal report, an expected refusal
// that names the file by its kind, and the journal, log or link and what it
// is; the file keeps every byte and the results file its old results, which
// the report says; nothing waits. The cases of another user's files, which
// need root to give a file away, are a test of their own.
void ExpectAJournalNotOfTheUserToStopTheRun(bool ofAnotherUser) {
  kelvo::test::NoWaiting noWaiting;
  RunFiles f("journals");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  AddFallow(f);
  f.Run();
  ASSERT_EQ(StatusWindow().Caption(), " Run completed.");
  const long rows = f.Count("SELECT COUNT(*) FROM [Results]");
  ASSERT_GT(rows, 300);
  const std::string elsewhere = f.Folder + "/elsewhere";
  std::ofstream(elsewhere) << '\0' << std::string(10003, 'n');
  const std::string secondName =
      "has more than one name (it is a second name, a hard link, of another file)";
  const std::string othersLink =
      "is a symbolic link of another user (nobody) that leads to '" + elsewhere + "'";
  const struct {
    std::string kind, file, side, says;
  } cases[] = {
      {"Results database", f.Rdb, "-journal", "the file's journal '" + f.Rdb +
                                                  "-journal' belongs to another user (nobody)"},
      {"Results database", f.Rdb, "-journal",
       "the file's journal '" + f.Rdb + "-journal' is a pipe (FIFO), not a file"},
      {"Weather database", f.Wdb, "-wal",
       "the file's write-ahead log '" + f.Wdb + "-wal' is a symbolic link, not a file"},
      {"Results database", f.Rdb, "-journal",
       "the file's journal '" + f.Rdb + "-journal' " + secondName},
      {"Soil database", f.Sdb, "", "the file " + othersLink},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const bool others = c.says.find("another user") != std::string::npos;
    if (others != ofAnotherUser) continue;
    const std::string side = c.file + c.side;
    const std::string bytes = kelvo::test::Bytes(c.file), theirs = kelvo::test::Bytes(elsewhere);
    if (c.side.empty()) {
      std::filesystem::rename(c.file, c.file + ".mine");
      std::filesystem::create_symlink(elsewhere, c.file);
      ASSERT_EQ(::lchown(c.file.c_str(), 65534, 65534), 0);
    } else if (others) {
      kelvo::test::WriteEmptyJournal(side, 1);
      ASSERT_EQ(::chown(side.c_str(), 65534, 65534), 0);
    } else if (c.says.find("pipe") != std::string::npos) {
      ASSERT_EQ(::mkfifo(side.c_str(), 0600), 0);
    } else if (c.says.find(secondName) != std::string::npos) {
      ASSERT_EQ(::link(elsewhere.c_str(), side.c_str()), 0);
    } else {
      std::filesystem::create_symlink(elsewhere, side);
    }
    f.Run();
    EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
    int named = 0;
    for (const std::string& line : ErrorLines()) {
      kelvo::test::ExpectNoEngineText(line, side);
      EXPECT_EQ(line.find("unexpected"), std::string::npos) << line;
      if (line.find(c.says) == std::string::npos) continue;
      ++named;
      EXPECT_EQ(line.rfind("* FATAL ERROR: " + c.kind + " '" + c.file + "' cannot be used: " +
                               c.says,
                           0),
                0u)
          << line;
      if (c.file == f.Rdb) {
        EXPECT_NE(line.find("The results file keeps the results it held before this run."),
                  std::string::npos)
            << line;
      }
    }
    EXPECT_EQ(named, 1);
    EXPECT_TRUE(kelvo::test::Bytes(elsewhere) == theirs) << "the user's other file changed";
    if (c.side.empty()) {
      std::filesystem::remove(c.file);
      std::filesystem::rename(c.file + ".mine", c.file);
    } else {
      EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(side)));
      std::filesystem::remove(side);
    }
    EXPECT_TRUE(kelvo::test::Bytes(c.file) == bytes) << "the file changed";
    EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), rows);
  }
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
}

TEST(RunExperiment, AJournalNotOfTheUserStopsTheRunAndIsNamed) {
  ExpectAJournalNotOfTheUserToStopTheRun(false);
}

TEST(RunExperiment, AJournalOrLinkOfAnotherUserStopsTheRunAndIsNamed) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  ExpectAJournalNotOfTheUserToStopTheRun(true);
}

// A run writes its results only into the results file it checked, and never
// into one of the program's own files: a results file reached through
// another user's link at a folder of its path in a shared folder, a link to
// the user's private results put at its name just as the engine opens it,
// and a link of any kind to the program folder's results template (made
// after the experiment file was opened, or in a run that opens nothing
// first) each end the run before anything is written, with one fatal report
// in the program's words that names the file; the file they lead to keeps
// every byte. The case of another user's link, which needs root to give a
// link away, is a test of its own.
void ExpectRunsToWriteOnlyTheResultsFileChecked(bool ofAnotherUser) {
  namespace fs = std::filesystem;
  RunFiles f(ofAnotherUser ? "checkedresultsothers" : "checkedresults");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  AddFallow(f);
  const std::string rdb = f.Rdb, shared = f.Folder + "/shared", priv = f.Folder + "/private",
                    prog = f.Folder + "/program";
  for (const std::string& folder : {shared, priv, prog}) fs::create_directories(folder);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(::chmod(priv.c_str(), 0700), 0);
  // The fixture's results file is a copy of the results template until a run writes it.
  const std::string mine = priv + "/exp.Rdb", templ = prog + "/Template.Rdb";
  fs::copy_file(rdb, templ);
  f.Run();
  ASSERT_EQ(StatusWindow().Caption(), " Run completed.");
  fs::copy_file(rdb, mine);
  const std::string oldProgram = ProgramFolder();
  SetProgramFolder(prog);
  struct Case {
    std::string what, rdb, says, victim;
    std::function<void()> make, undo;
    bool needsRoot = false;
  };
  std::vector<Case> cases = {
      {"another user's link at a folder of the path", shared + "/proj/exp.Rdb",
       "The results file '" + shared + "/proj/exp.Rdb' cannot be reserved for the run: '" +
           shared + "/proj/exp.Rdb' is reached through the folder '" + shared +
           "/proj', a symbolic link of another user (nobody) that leads to '" + priv +
           "', so the link is not followed and was left alone.",
       mine,
       [&] {
         fs::create_directory_symlink(priv, shared + "/proj");
         ASSERT_EQ(::lchown((shared + "/proj").c_str(), 65534, 65534), 0);
       },
       [&] { fs::remove(shared + "/proj"); }, true},
      {"a link to the private results put at the name as the engine opens it", rdb,
       "Results database '" + rdb +
           "' cannot be used: the file is no longer the file that was checked: something else "
           "was put at its name, or in place of a folder of its path, while it was being "
           "opened, so it was not opened; it was left alone.",
       mine,
       [&] {
         // The results file is opened afresh, not taken from the run before.
         ReleaseKeptRunData();
         db::SetEngineOpenHook([&, swapped = false](const std::string& opened) mutable {
           if (opened != rdb || swapped) return;
           swapped = true;
           fs::rename(rdb, rdb + ".mine");
           fs::create_symlink(mine, rdb);
         });
       },
       [&] {
         db::SetEngineOpenHook({});
         fs::remove(rdb);
         fs::rename(rdb + ".mine", rdb);
       }},
  };
  for (const kelvo::test::OwnFileWay& way :
       kelvo::test::OwnFileWays(prog, f.Folder, "Template.Rdb", ".Rdb"))
    cases.push_back({std::string("the results template through ") + way.what, way.path,
                     kelvo::test::OwnFileLinkWords(prog, way.path, "Template.Rdb") +
                         " and cannot be written.",
                     templ, way.make, [link = way.link] { fs::remove(link); }});
  for (const Case& c : cases) {
    if (c.needsRoot != ofAnotherUser) continue;
    SCOPED_TRACE(c.what);
    const std::string bytes = kelvo::test::Bytes(c.victim);
    c.make();
    f.Rdb = c.rdb;
    f.Run();
    f.Rdb = rdb;
    c.undo();
    EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
    int named = 0;
    for (const std::string& line : ErrorLines())
      if (line.find(c.says) != std::string::npos) {
        ++named;
        EXPECT_EQ(line.rfind("* FATAL ERROR: " + c.says, 0), 0u) << line;
      }
    EXPECT_EQ(named, 1);
    EXPECT_TRUE(kelvo::test::Bytes(c.victim) == bytes) << c.victim << " changed";
  }
  SetProgramFolder(oldProgram);
  EXPECT_EQ(kelvo::test::Bytes(mine), kelvo::test::Bytes(rdb)) << "the run's own file changed";
}

TEST(RunExperiment, ARunWritesOnlyIntoTheResultsFileItChecked) {
  ExpectRunsToWriteOnlyTheResultsFileChecked(false);
}

TEST(RunExperiment, ARunFollowsNoLinkOfAnotherUserAtAFolderOfTheResultsFilesPath) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  ExpectRunsToWriteOnlyTheResultsFileChecked(true);
}

}  // namespace
}  // namespace kelvo::crop::test
