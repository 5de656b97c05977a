// Import of DSSAT weather and hourly rain files: the public weather files,
// header-mapped columns, re-imports that update days and keep the storm
// intensities a user set, refused files and malformed lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "import/ImportTestDb.h"
#include "import/wth/ImportWeather.h"
#include "platform/db/Connection.h"
#include "platform/ui/ScriptedUi.h"
#include "support/NoWaiting.h"

namespace fs = std::filesystem;
using kelvo::db::Connection;
using kelvo::db::Value;
using namespace kelvo::wth;

namespace {

const fs::path kWeather = fs::path(KELVO_SHARED_DATA_DIR) / "dssat" / "weather";

class WeatherImportTest : public ImportTestDb {
 protected:
  WeatherImportTest() : ImportTestDb("Template.Wdb") {}
  Value Get(const std::string& sql) { return db->QueryValue(sql); }
};

bool HaveSharedData() { return fs::exists(kWeather); }

const std::string kSmallFile =
    "*WEATHER DATA : Small Place\r\n\r\n"
    "@ INSI      LAT     LONG  ELEV   TAV   AMP REFHT WNDHT\r\n"
    "  SMAL   10.500  -20.250   100  20.0  10.0   2.0   3.0\r\n"
    "@DATE  SRAD  TMAX  TMIN  RAIN  TDEW  WIND\r\n"
    "26001  10.0  30.0  20.0   1.0  15.0   100\r\n"
    "26002  11.0  31.0  21.0              -99\r\n"
    "27003  12.0  32.0  22.0   0.0  16.0   120\r\n";

}  // namespace

TEST_F(WeatherImportTest, EveryPublicWeatherFileImports) {
  if (!HaveSharedData()) GTEST_SKIP() << "no shared data at " << kWeather;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(kWeather)) {
    SCOPED_TRACE(entry.path().filename().string());
    WeatherImportSummary s = ImportWth(*db, entry.path().string(), "T" + std::to_string(files));
    ++files;
    EXPECT_TRUE(s.committed) << s.message;
    EXPECT_TRUE(s.stationWritten);
    EXPECT_GE(s.rowsAdded, 90);
    // WAPA9201 flags six maximum temperatures with a letter that reaches into the
    // minimum's columns ("41.0a 16.4"): the flags are ignored and no day is lost.
    EXPECT_EQ(s.linesSkipped, 0) << s.message;
    EXPECT_EQ(s.flagsIgnored, entry.path().filename() == "WAPA9201.WTH" ? 6 : 0) << s.message;
  }
  EXPECT_EQ(files, 61);
}

TEST_F(WeatherImportTest, PublicFilesGiveTheirStationAndDays) {
  if (!HaveSharedData()) GTEST_SKIP() << "no shared data at " << kWeather;
  WeatherImportSummary s = ImportWth(*db, (kWeather / "UFGA8201.WTH").string(), " UFGA ");
  ASSERT_TRUE(s.committed) << s.message;
  EXPECT_EQ(s.stationName, "Gainesville,Florida,USA");
  EXPECT_EQ(Count("Stations",
                  "[StationID] = 'UFGA' AND [Station_Name] = 'Gainesville,Florida,USA' "
                  "AND abs([Lat] - 29.63) < 1e-4 AND abs([Long] + 82.37) < 1e-4 AND "
                  "[Elev] = 10 AND abs([tav] - 20.9) < 1e-4 AND [amp] = 13 AND "
                  "[tmht] = 2 AND [wmht] = 3"),
            1);
  EXPECT_EQ(Count("Storm_Intensity", "[StationID] = 'UFGA' AND abs([SIValue] + 0.1) < 1e-6"), 12);
  EXPECT_EQ(Count("Weather", "[Year] = 1982"), 365);
  // A file without dew point and wind leaves them missing; PAR is mapped by its header.
  EXPECT_EQ(Count("Weather",
                  "[Year] = 1982 AND [DOY] = 1 AND abs([SRAD] - 5.9) < 1e-4 AND "
                  "abs([TMAX] - 24.4) < 1e-4 AND [RAIN] = 19 AND [DEWP] IS NULL AND "
                  "[WIND] IS NULL AND abs([PAR] - 12.4) < 1e-4"),
            1);

  // "$WEATHER" header and seven-digit dates.
  WeatherImportSummary g = ImportWth(*db, (kWeather / "GAGR9626.WTH").string(), "GAGR");
  ASSERT_TRUE(g.committed) << g.message;
  EXPECT_EQ(Count("Weather",
                  "[StationID] = 'GAGR' AND [Year] = 1996 AND [DOY] = 3 AND "
                  "abs([TMIN] + 1.5) < 1e-4"),
            1);
}

// The station of a file imported without asking: the first four characters
// of its name, in capitals, whatever its folder and extension.
TEST(WeatherStationOfFileName, FirstFourCharactersOfTheNameInCapitals) {
  const std::pair<const char*, const char*> cases[] = {
      {"/data/weather/UFGA8201.WTH", "UFGA"},
      {"ufga8201.wth", "UFGA"},
      {"set.v2/ab.WTH", "AB"},
      {"Qdky1101", "QDKY"},
  };
  for (const auto& [path, id] : cases) EXPECT_EQ(StationIdOfFileName(path), id) << path;
}

TEST_F(WeatherImportTest, HeaderMapsTheColumnsAndYearsFollowThePivot) {
  WeatherImportSummary s = ImportWth(*db, Write("SMAL.WTH", kSmallFile), "SMAL");
  ASSERT_TRUE(s.committed) << s.message;
  EXPECT_EQ(s.rowsAdded, 3);
  // TDEW goes to DEWP; a blank value is missing, -99 is kept as read.
  EXPECT_EQ(Count("Weather",
                  "[Year] = 2026 AND [DOY] = 1 AND [DEWP] = 15 AND [WIND] = 100 AND "
                  "[PAR] IS NULL"),
            1);
  EXPECT_EQ(Count("Weather",
                  "[Year] = 2026 AND [DOY] = 2 AND [RAIN] IS NULL AND [DEWP] IS NULL "
                  "AND [WIND] = -99"),
            1);
  EXPECT_EQ(Count("Weather", "[Year] = 1927 AND [DOY] = 3"), 1);
}

// The variants DSSAT's own reader takes: a first line with two asterisks and
// daily columns in another order, station values shifted off their names but
// one per name, and the amplitude named TAMP. A station line that fits
// neither way is skipped with a warning that names it.
TEST_F(WeatherImportTest, HeaderVariantsOfThePublicFilesAreRead) {
  struct Case {
    const char* name;
    std::string text;
    double tav, amp;        // -1: no station row
    const char* dayCheck;   // condition on the day 2017-001
    const char* warning;
  };
  const Case cases[] = {
      {"two asterisks, other column order",
       "**WEATHER DATA : IHUH Uni Hohenheim Ihinger Hof\n\n"
       "@ INSI      LAT     LONG  ELEV   TAV   AMP REFHT WNDHT\n"
       "  IHUH   48.666    8.967   490   9.3  19.8   2.0   2.0 \n"
       "@DATE  SRAD  RAIN  TMAX  TMIN  WIND  RHUM\n"
       "17001   5.9   0.0   4.4  -9.2  73.4  92.2\n",
       9.3, 19.8, "[SRAD] = 5.9 AND [RAIN] = 0 AND [TMAX] = 4.4 AND [TMIN] = -9.2", ""},
      {"station values shifted off their names",
       "*WEATHER DATA : Sutton Bonington, UK\n\n"
       "@ INSI      LAT     LONG  ELEV   TAV   AMP REFHT WNDHT\n"
       "  SBDR   52.500   -1.150    45  22.0 5.0 -99.0 -99.0\n"
       "@DATE  SRAD  TMAX  TMIN  RAIN\n"
       "17001   2.6  27.2  17.2   0.0\n",
       22.0, 5.0, "[TMAX] = 27.2", ""},
      {"amplitude named TAMP",
       "*WEATHER:RORO7401\n \n"
       "@ INSI      LAT     LONG  ELEV   TAV  TAMP\n"
       "  RORO    51.82    -0.36   128   9.9   8.4\n"
       "@DATE  SRAD  TMAX  TMIN  RAIN\n"
       "17001   0.8   8.1   0.1   0.8\n",
       9.9, 8.4, "[RAIN] = 0.8", ""},
      {"a station line that fits no way",
       "*WEATHER DATA : Somewhere\n\n"
       "@ INSI      LAT     LONG  ELEV   TAV   AMP\n"
       "  SOME   52.500   -1.150    45  22.0 5.0x\n"
       "@DATE  SRAD  TMAX  TMIN  RAIN\n"
       "17001   2.6  27.2  17.2   0.0\n",
       -1, -1, "[TMAX] = 27.2", "Line 'SOME   52.500   -1.150    45  22.0 5.0x' skipped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db->Execute("DELETE FROM [Stations]");
    db->Execute("DELETE FROM [Weather]");
    WeatherImportSummary s = ImportWth(*db, Write("V.WTH", c.text), "VAR");
    ASSERT_TRUE(s.committed) << s.message;
    EXPECT_EQ(s.rowsAdded, 1);
    EXPECT_EQ(Count("Weather", std::string("[Year] = 2017 AND [DOY] = 1 AND ") + c.dayCheck), 1);
    if (c.tav < 0) {
      EXPECT_EQ(Count("Stations"), 0);
      EXPECT_EQ(s.linesSkipped, 1);
      ASSERT_EQ(s.warnings.size(), 1u);
      EXPECT_NE(s.warnings[0].find(c.warning), std::string::npos) << s.warnings[0];
    } else {
      EXPECT_EQ(s.linesSkipped, 0) << s.message;
      EXPECT_EQ(Count("Stations", "abs([tav] - " + std::to_string(c.tav) + ") < 1e-9 AND abs([amp] - " +
                                      std::to_string(c.amp) + ") < 1e-9"),
                1);
    }
  }
}

TEST_F(WeatherImportTest, EveryCoverageWeatherFileImportsWithItsStation) {
  const fs::path folder = fs::path(KELVO_SHARED_DATA_DIR) / "dssat-coverage" / "weather";
  if (!fs::exists(folder)) GTEST_SKIP() << "no shared data at " << folder;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().filename().string());
    WeatherImportSummary s = ImportWth(*db, entry.path().string(), "C" + std::to_string(files));
    ++files;
    EXPECT_TRUE(s.committed) << s.message;
    EXPECT_TRUE(s.stationWritten) << s.message;
    EXPECT_EQ(s.linesSkipped, 0) << s.message;
  }
  // Stations whose file leaves TAV or AMP out keep them empty; a run
  // estimates them from the days.
  EXPECT_EQ(Count("Stations"), files);
  EXPECT_EQ(files, 69);
}

TEST_F(WeatherImportTest, ReimportUpdatesDaysAndKeepsStormIntensities) {
  std::string path = Write("SMAL.WTH", kSmallFile);
  ASSERT_TRUE(ImportWth(*db, path, "SMAL").committed);
  db->Execute("UPDATE [Storm_Intensity] SET [SIValue] = 3.2 WHERE [Month] = 5");
  db->Execute("UPDATE [Weather] SET [SRAD] = 99 WHERE [DOY] = 1");
  WeatherImportSummary again = ImportWth(*db, path, "smal");
  ASSERT_TRUE(again.committed);
  EXPECT_EQ(again.rowsAdded, 0);
  EXPECT_EQ(again.rowsUpdated, 3);
  EXPECT_EQ(Count("Weather"), 3);
  EXPECT_EQ(Count("Weather", "[DOY] = 1 AND [SRAD] = 10"), 1);
  EXPECT_EQ(Count("Storm_Intensity"), 12);
  EXPECT_EQ(Count("Storm_Intensity", "[Month] = 5 AND abs([SIValue] - 3.2) < 1e-6"), 1);
  EXPECT_EQ(Count("Stations"), 1);
}

TEST_F(WeatherImportTest, RefusedFilesAndIdsWriteNothing) {
  struct Case {
    const char* name;
    std::string text;
    std::string id;
    std::string message;
  };
  const Case cases[] = {
      {"experiment file", "*EXP.DETAILS: X\r\n", "SMAL", kNotAWthFile},
      {"no colon", "*WEATHER DATA Small\r\n@DATE  SRAD\r\n26001  10.0\r\n", "SMAL", kNotAWthFile},
      {"empty file", "", "SMAL", kNotAWthFile},
      {"blank id", kSmallFile, "   ", kStationIdTooLong},
      {"long id", kSmallFile, "SMALL", kStationIdTooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WeatherImportSummary s = ImportWth(*db, Write("X.WTH", c.text), c.id);
    EXPECT_TRUE(s.refused);
    EXPECT_EQ(s.message, c.message);
    EXPECT_EQ(Count("Stations") + Count("Weather") + Count("Storm_Intensity"), 0);
  }
}

TEST_F(WeatherImportTest, MalformedLinesAreSkippedAndAFailureWritesNothing) {
  std::string text = kSmallFile +
                     "26004  1x.0  30.0  20.0   1.0  15.0   100\r\n"  // letters
                     "26400  10.0  30.0  20.0   1.0  15.0   100\r\n"  // day 400
                     "260\t05  10.0\r\n"                              // tab in the date
                     "26006  10.0\r\n";                               // short: the rest missing
  WeatherImportSummary s = ImportWth(*db, Write("BAD.WTH", text), "SMAL");
  ASSERT_TRUE(s.committed) << s.message;
  EXPECT_EQ(s.linesSkipped, 3);
  EXPECT_EQ(Count("Weather"), 4);
  EXPECT_EQ(Count("Weather", "[DOY] = 6 AND [TMAX] IS NULL"), 1);
  EXPECT_NE(s.message.find("3 malformed lines were skipped."), std::string::npos);

  db->ExecuteScript("DELETE FROM [Stations]; DROP TABLE [Weather];");
  WeatherImportSummary failed = ImportWth(*db, Write("OK.WTH", kSmallFile), "SMAL");
  EXPECT_TRUE(failed.refused);
  EXPECT_NE(failed.message.find("Nothing was written."), std::string::npos);
  EXPECT_EQ(Count("Stations"), 0);
}

// Where the import leaves daily lines out, the station keeps the days read
// around them (none before the file's first day read, none after its last),
// so that a run can tell a day they may have held from one the file never
// had; the same lines met again are kept once. A weather file made before
// that record existed still imports.
TEST_F(WeatherImportTest, SkippedDailyLinesAreKeptByTheDaysAroundThem) {
  const std::string text = kSmallFile.substr(0, kSmallFile.find("26001")) +
                           "26001  1x.0  30.0  20.0   1.0  15.0   100\r\n"  // before any day
                           "26002  11.0  31.0  21.0   0.0  15.0   100\r\n"
                           "26003  1x.0  30.0  20.0   1.0  15.0   100\r\n"  // two in a row
                           "26400  10.0  30.0  20.0   1.0  15.0   100\r\n"
                           "26005  12.0  32.0  22.0   0.0  16.0   120\r\n"
                           "260\t06  10.0\r\n";                             // after the last
  const auto kept = [&] {
    return Get("SELECT GROUP_CONCAT(IFNULL([PrevYear] || '-' || [PrevDOY], '') || '..' || "
               "IFNULL([NextYear] || '-' || [NextDOY], ''), ' ') FROM (SELECT * FROM "
               "[Skipped_Lines] WHERE [StationID] = 'SMAL' ORDER BY [dbnum])")
        .ToText();
  };
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    WeatherImportSummary s = ImportWth(*db, Write("SKIP.WTH", text), "SMAL");
    ASSERT_TRUE(s.committed) << s.message;
    EXPECT_EQ(s.linesSkipped, 4);
    EXPECT_EQ(kept(), "..2026-2 2026-2..2026-5 2026-5..");
  }

  db->Execute("DROP TABLE [Skipped_Lines]");
  WeatherImportSummary older = ImportWth(*db, Write("SKIP.WTH", text), "OLDR");
  EXPECT_TRUE(older.committed) << older.message;
  EXPECT_EQ(older.linesSkipped, 4);
  EXPECT_EQ(Count("Weather", "[StationID] = 'OLDR'"), 2);

  // A record whose table lacks a column it fills is left without rows; the
  // days still import.
  db->Execute("CREATE TABLE [Skipped_Lines] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT, "
              "[StationID] TEXT, [PrevDOY] INTEGER, [NextYear] INTEGER, [NextDOY] INTEGER)");
  WeatherImportSummary lacking = ImportWth(*db, Write("SKIP.WTH", text), "LACK");
  EXPECT_TRUE(lacking.committed) << lacking.message;
  EXPECT_EQ(Count("Weather", "[StationID] = 'LACK'"), 2);
  EXPECT_EQ(Count("Skipped_Lines"), 0);

  // A record whose table refuses a row (a CHECK here) is left without it;
  // the days still import.
  db->ExecuteScript("DROP TABLE [Skipped_Lines]; CREATE TABLE [Skipped_Lines] ([dbnum] INTEGER "
                    "PRIMARY KEY AUTOINCREMENT, [StationID] TEXT CHECK ([StationID] = 'SMAL'), "
                    "[PrevYear] INTEGER, [PrevDOY] INTEGER, [NextYear] INTEGER, [NextDOY] "
                    "INTEGER)");
  WeatherImportSummary checked = ImportWth(*db, Write("SKIP.WTH", text), "CHKD");
  EXPECT_TRUE(checked.committed) << checked.message;
  EXPECT_EQ(Count("Weather", "[StationID] = 'CHKD'"), 2);
  EXPECT_EQ(Count("Skipped_Lines"), 0);

  // A record whose table has a trigger that aborts a row: the days import,
  // the record is left without the rows, and the message says where they
  // lay was not recorded.
  db->ExecuteScript("DROP TABLE [Skipped_Lines]; CREATE TABLE [Skipped_Lines] ([dbnum] INTEGER "
                    "PRIMARY KEY AUTOINCREMENT, [StationID] TEXT, [PrevYear] INTEGER, [PrevDOY] "
                    "INTEGER, [NextYear] INTEGER, [NextDOY] INTEGER); CREATE TRIGGER [Kept] "
                    "BEFORE INSERT ON [Skipped_Lines] BEGIN SELECT RAISE(ABORT, 'kept'); END");
  WeatherImportSummary triggered = ImportWth(*db, Write("SKIP.WTH", text), "TRIG");
  EXPECT_TRUE(triggered.committed) << triggered.message;
  EXPECT_FALSE(triggered.refused);
  EXPECT_EQ(Count("Weather", "[StationID] = 'TRIG'"), 2);
  EXPECT_EQ(Count("Stations", "[StationID] = 'TRIG'"), 1);
  EXPECT_EQ(Count("Skipped_Lines"), 0);
  EXPECT_NE(triggered.message.find("4 malformed lines were skipped.\nThe weather file's record "
                                   "of skipped lines refused them; where they lay was not "
                                   "recorded."),
            std::string::npos)
      << triggered.message;
  EXPECT_EQ(checked.message.find("record of skipped lines"), std::string::npos);
}

TEST_F(WeatherImportTest, FlagLettersAfterValuesAreIgnoredAndCounted) {
  std::string text = kSmallFile +
                     "26004  10.0  41.0a 16.4   0.0  15.0   100\r\n"  // flag in TMIN's columns
                     "26005  10.0  30.0  20.0E  2.5  15.0   100R\r\n"  // two flags, one at the end
                     "26006  1x.0  30.0  20.0   1.0  15.0   100\r\n";  // a letter inside a number
  WeatherImportSummary s = ImportWth(*db, Write("FLAG.WTH", text), "SMAL");
  ASSERT_TRUE(s.committed) << s.message;
  EXPECT_EQ(s.flagsIgnored, 3);
  EXPECT_EQ(s.linesSkipped, 1);
  EXPECT_EQ(Count("Weather", "[DOY] = 4 AND abs([TMAX] - 41) < 1e-4 AND "
                             "abs([TMIN] - 16.4) < 1e-4 AND [RAIN] = 0"),
            1);
  EXPECT_EQ(Count("Weather", "[DOY] = 5 AND [TMIN] = 20 AND abs([RAIN] - 2.5) < 1e-4 AND "
                             "[WIND] = 100"),
            1);
  EXPECT_NE(s.message.find("3 values had a flag letter beside them; the flags were ignored."),
            std::string::npos)
      << s.message;
}

// Daily lines whose columns fail but whose values are all there: shifted off
// the heading's columns, parted by tabs, or with a flag letter before a value.
// They are read in the heading's order; lines that are truly malformed are
// still skipped and counted.
TEST_F(WeatherImportTest, DailyLinesOffTheirColumnsAreReadByOrder) {
  const std::string text =
      "*WEATHER DATA : Shifted\r\n"
      "@ INSI      LAT     LONG  ELEV   TAV   AMP REFHT WNDHT\r\n"
      "  SHFT   10.500  -20.250   100  20.0  10.0   2.0   3.0\r\n"
      "@DATE  SRAD  TMAX  TMIN  RAIN  WIND   PAR\r\n"
      "96001   1.95  0.40 -3.80  0.00   100  -99\r\n"          // a column to the right
      "96002\t2.5\t20.1\t10.2\t0.0\t120\t5.5\r\n"              // tabs
      "96003 \t 2.5a\t20.1\t10.2\t0.0\t120\t5.5\r\n"           // tabs and a flag after
      "96004  12.0  30.0  20.0   0.0   7.4r340.0\r\n"          // flag before PAR, at its columns
      "96005  12.0 r30.0  20.0   0.0   7.4 34.0\r\n"           // flag before TMAX
      "96006  12.0  30.0  20.0   0.0   7.4  34.0\r\n"          // as it should stand
      "Created on day 96007 by hand\r\n"                       // trailer
      "96008  *****  20.0  10.0   0.0   100   1.0\r\n"         // overflow
      "96009  10.0  \xC2\xB1 4.4  10.0   0.0   100   1.0\r\n"  // a sign that is no number
      "96010\t10.0\t20.0\t10.0\t0.0\t100\r\n"                  // tabs, PAR left out
      "96400\t10.0\t20.0\t10.0\t0.0\t100\t1.0\r\n"             // day 400
      "96011  1x.0  30.0  20.0   1.0   100   1.0\r\n";         // a letter inside a number
  WeatherImportSummary s = ImportWth(*db, Write("SHFT.WTH", text), "SHFT");
  ASSERT_TRUE(s.committed) << s.message;
  EXPECT_EQ(s.rowsAdded, 7) << s.message;
  EXPECT_EQ(s.linesSkipped, 5) << s.message;
  EXPECT_EQ(s.flagsIgnored, 3) << s.message;
  struct Day {
    int doy;
    double srad, tmax, tmin, rain, wind, par;
  };
  const Day days[] = {
      {1, 1.95, 0.40, -3.80, 0, 100, -99}, {2, 2.5, 20.1, 10.2, 0, 120, 5.5},
      {3, 2.5, 20.1, 10.2, 0, 120, 5.5},   {4, 12, 30, 20, 0, 7.4, 340},
      {5, 12, 30, 20, 0, 7.4, 34},         {6, 12, 30, 20, 0, 7.4, 34},
  };
  // Fewer values than names: the names left over are missing.
  EXPECT_EQ(Count("Weather", "[DOY] = 10 AND [SRAD] = 10 AND [WIND] = 100 AND [PAR] IS NULL"), 1);
  for (const Day& d : days) {
    SCOPED_TRACE(d.doy);
    char where[320];
    std::snprintf(where, sizeof where,
                  "[Year] = 1996 AND [DOY] = %d AND abs([SRAD] - %g) < 1e-6 AND "
                  "abs([TMAX] - %g) < 1e-6 AND abs([TMIN] - %g) < 1e-6 AND "
                  "abs([RAIN] - %g) < 1e-6 AND abs([WIND] - %g) < 1e-6 AND abs([PAR] - %g) < 1e-6",
                  d.doy, d.srad, d.tmax, d.tmin, d.rain, d.wind, d.par);
    EXPECT_EQ(Count("Weather", where), 1);
  }
  EXPECT_EQ(Count("Weather", "[DOY] > 6 AND [DOY] <> 10"), 0);
  // Every line left out says why.
  EXPECT_EQ(s.warnings.size(), 5u);
  EXPECT_NE(s.message.find("5 malformed lines were skipped."), std::string::npos);
  EXPECT_NE(s.message.find("Line 'Created on day 96007 by hand' skipped"), std::string::npos)
      << s.message;
}

// The shapes of daily line the peer model reads although their columns fail,
// each under its own heading: values a character or two right of their
// names' columns with fewer values than names (also with a blank field in
// between, so the values land under their own names, not in order; values
// wider than their columns or a date of seven digits, which push the rest
// along, in order), two values run together at a minus sign, a flag letter
// before a negative value. A line that no reading makes a date and numbers
// is still skipped, and its warning quotes it as the file has it.
TEST_F(WeatherImportTest, DailyLinesOfEveryShapeThePeerModelReadsAreRead) {
  const std::string seven = "@DATE  SRAD  TMAX  TMIN  RAIN  DEWP  WIND  PAR \r\n";
  const std::string ten = "@DATE  SRAD  TMAX  TMIN  RAIN  DEWP  WIND   PAR  EVAP  RHUM\r\n";
  const std::string four = "@DATE  SRAD  TMAX  TMIN  RAIN\r\n";
  const std::string six = "@DATE  SRAD  TMAX  TMIN  RAIN  DEWP  WIND\r\n";
  const double none = -1e9;  // missing
  struct Case {
    const char* name;
    std::string heading, line;
    double srad, tmax, tmin, rain, dewp, wind, par;  // expected; none: missing
    int flags;
    const char* skipped;  // the warning's start when the line is skipped, else ""
  };
  const Case cases[] = {
      {"a column right, fewer values", seven, "96001    2.7  20.9  18.9   0.0", 2.7, 20.9, 18.9, 0,
       none, none, none, 0, ""},
      {"ten names, four values", ten, "96001  11.90 21.0   7.0   0.0                         ",
       11.9, 21, 7, 0, none, none, none, 0, ""},
      {"two columns right, a blank field between", six,
       "96001     2.7  20.9  18.9" + std::string(15, ' ') + "4.5", 2.7, 20.9, 18.9, none, none,
       4.5, none, 0, ""},
      {"values wider than their columns, fewer values", seven,
       "96001   15.23   28.12   15.46    0.00", 15.23, 28.12, 15.46, 0, none, none, none, 0, ""},
      {"a date of seven digits pushing the values along, fewer values", seven,
       "1996001  12.13  6.1  -1.2   0.0", 12.13, 6.1, -1.2, 0, none, none, none, 0, ""},
      {"run together at a minus sign", four, "96001   9.54 -0.20-10.40  0.00", 9.54, -0.2, -10.4,
       0, none, none, none, 0, ""},
      {"flag letters before a negative value and after it", six,
       "96001  19.9  28.8  13.6   0.1  15.1r-99.0e", 19.9, 28.8, 13.6, 0.1, 15.1, -99, none, 2,
       ""},
      {"more values than names reach", four, "96001  1.0  2.0  3.0  4.0  5.0  6.0", 0, 0, 0, 0, 0,
       0, 0, 0, "Line '96001  1.0  2.0  3.0  4.0  5.0  6.0' skipped"},
      {"no number where two run together", four, "96001   9.54 -0.20-1x.40  0.00", 0, 0, 0, 0, 0,
       0, 0, 0, "Line '96001   9.54 -0.20-1x.40  0.00' skipped"},
      {"quoted with its flags", six, "96001  1x.9  28.8  13.6   0.1  15.1r-99.0e", 0, 0, 0, 0, 0,
       0, 0, 0, "Line '96001  1x.9  28.8  13.6   0.1  15.1r-99.0e' skipped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db->Execute("DELETE FROM [Weather]");
    const std::string text = "*WEATHER DATA : Shapes\r\n" + c.heading + c.line + "\r\n";
    WeatherImportSummary s = ImportWth(*db, Write("SHAP.WTH", text), "SHAP");
    ASSERT_TRUE(s.committed) << s.message;
    if (*c.skipped) {
      EXPECT_EQ(s.rowsAdded, 0);
      EXPECT_EQ(s.linesSkipped, 1);
      ASSERT_EQ(s.warnings.size(), 1u);
      EXPECT_EQ(s.warnings[0].rfind(c.skipped, 0), 0u) << s.warnings[0];
      continue;
    }
    EXPECT_EQ(s.linesSkipped, 0) << s.message;
    EXPECT_EQ(s.flagsIgnored, c.flags);
    std::string where = "[Year] = 1996 AND [DOY] = 1";
    const std::pair<const char*, double> fields[] = {
        {"SRAD", c.srad}, {"TMAX", c.tmax}, {"TMIN", c.tmin}, {"RAIN", c.rain},
        {"DEWP", c.dewp}, {"WIND", c.wind}, {"PAR", c.par}};
    for (const auto& [field, value] : fields)
      where += std::string(" AND ") +
               (value == none ? "[" + std::string(field) + "] IS NULL"
                              : "abs([" + std::string(field) + "] - (" + std::to_string(value) +
                                    ")) < 1e-6");
    EXPECT_EQ(Count("Weather", where), 1) << where;
  }
}

// The station line falls back as a daily line does: a tab is a blank, and a
// line with fewer values than the heading's names fills the first names.
TEST_F(WeatherImportTest, StationLineWithATabIsRead) {
  const std::string heading = "@ INSI      LAT     LONG  ELEV   TAV   AMP REFHT WNDHT\r\n";
  struct Case {
    const char* name;
    std::string line;
    const char* where;
  };
  const Case cases[] = {
      {"one value per name",
       "  UFCI   29.630  -82.370\t   10  20.9   7.5  2.00  3.00",
       "abs([Lat] - 29.63) < 1e-6 AND abs([Long] + 82.37) < 1e-6 AND [Elev] = 10 AND "
       "abs([tav] - 20.9) < 1e-6 AND [wmht] = 3"},
      {"fewer values than names",
       "  UAFD   31.035   73.002\t184 -16.5  10.2",
       "abs([Lat] - 31.035) < 1e-6 AND [Elev] = 184 AND abs([tav] + 16.5) < 1e-6 AND "
       "abs([amp] - 10.2) < 1e-6 AND [tmht] IS NULL AND [wmht] IS NULL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db->Execute("DELETE FROM [Stations]");
    const std::string text = "*WEATHER DATA : Tab\r\n" + heading + c.line + "\r\n" +
                             "@DATE  SRAD  TMAX  TMIN  RAIN\r\n96001   1.0  20.0  10.0   0.0\r\n";
    WeatherImportSummary s = ImportWth(*db, Write("TABS.WTH", text), "TABS");
    ASSERT_TRUE(s.committed) << s.message;
    EXPECT_EQ(s.linesSkipped, 0) << s.message;
    EXPECT_TRUE(s.stationWritten);
    EXPECT_EQ(Count("Stations", c.where), 1);
  }
}

// A sheet saved as text leaves a blank cell as an empty field between two
// tabs, or between a tab and the line's end: that column's value is missing,
// and the values after it keep their names. A line with such a field that
// then holds more or fewer fields than the heading names could be meant
// either way and is skipped, quoted as written; a line with tabs but no
// empty field still fills the first names.
TEST_F(WeatherImportTest, AnEmptyFieldBetweenTabsIsItsColumnsMissingValue) {
  const std::string station = "@ INSI      LAT     LONG  ELEV   TAV   AMP REFHT WNDHT\r\n";
  const std::string daily = "@DATE  SRAD  TMAX  TMIN  RAIN\r\n";
  const std::string dailyLine = "96001   1.0  20.0  10.0   0.0\r\n";
  struct Case {
    const char* name;
    std::string text;    // the station and daily blocks
    const char* table;   // where the line's row goes
    const char* where;   // the row it gives; nullptr: the line is skipped
    std::string quoted;  // the skipped line's warning starts so
  };
  const Case cases[] = {
      {"SRAD empty between two tabs", daily + "96002\t\t20.9\t18.9\t0.0\r\n", "Weather",
       "[DOY] = 2 AND [SRAD] IS NULL AND abs([TMAX] - 20.9) < 1e-6 AND "
       "abs([TMIN] - 18.9) < 1e-6 AND [RAIN] = 0",
       ""},
      {"TMIN empty, blanks and tabs mixed", daily + "96003  12.0\t 25.0\t\t  1.0\r\n", "Weather",
       "[DOY] = 3 AND [SRAD] = 12 AND [TMAX] = 25 AND [TMIN] IS NULL AND [RAIN] = 1", ""},
      {"RAIN empty between a tab and the end", daily + "96004\t12.0\t25.0\t10.0\t\r\n",
       "Weather", "[DOY] = 4 AND [SRAD] = 12 AND [TMAX] = 25 AND [TMIN] = 10 AND [RAIN] IS NULL",
       ""},
      {"a field of blanks between two tabs", daily + "96005\t12.0\t  \t10.0\t1.0\r\n", "Weather",
       "[DOY] = 5 AND [SRAD] = 12 AND [TMAX] IS NULL AND [TMIN] = 10 AND [RAIN] = 1", ""},
      {"tabs without an empty field, fewer values", daily + "96006\t12.0\t25.0\t10.0\r\n",
       "Weather", "[DOY] = 6 AND [SRAD] = 12 AND [TMAX] = 25 AND [TMIN] = 10 AND [RAIN] IS NULL",
       ""},
      {"an empty field and fewer fields than names", daily + "96007\t\t20.9\t18.9\r\n",
       "Weather", nullptr, "Line '96007\t\t20.9\t18.9' skipped: an empty field between tabs"},
      {"an empty field and more fields than names", daily + "96008\t\t1.0\t2.0\t3.0\t4.0\r\n",
       "Weather", nullptr, "Line '96008\t\t1.0\t2.0\t3.0\t4.0' skipped"},
      {"station: LONG empty between two tabs",
       station + "  PRBB   29.630\t\t10\t20.9\t7.5\t2.00\t3.00\r\n" + daily + dailyLine,
       "Stations",
       "abs([Lat] - 29.63) < 1e-6 AND [Long] IS NULL AND [Elev] = 10 AND "
       "abs([tav] - 20.9) < 1e-6 AND abs([amp] - 7.5) < 1e-6 AND [tmht] = 2 AND [wmht] = 3",
       ""},
      {"station: an empty field and fewer fields than names",
       station + "  PRBB   29.630\t\t10\t20.9\t7.5\r\n" + daily + dailyLine, "Stations", nullptr,
       "Line 'PRBB   29.630\t\t10\t20.9\t7.5' skipped: an empty field between tabs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db->Execute("DELETE FROM [Stations]");
    db->Execute("DELETE FROM [Weather]");
    WeatherImportSummary s =
        ImportWth(*db, Write("TABS.WTH", "*WEATHER DATA : Sheet\r\n" + c.text), "TABS");
    ASSERT_TRUE(s.committed) << s.message;
    if (c.where) {
      EXPECT_EQ(s.linesSkipped, 0) << s.message;
      EXPECT_EQ(Count(c.table, c.where), 1) << c.where;
      continue;
    }
    EXPECT_EQ(Count(c.table, "1"), 0);
    EXPECT_EQ(s.linesSkipped, 1) << s.message;
    EXPECT_EQ(s.warnings.size(), 1u);
    if (!s.warnings.empty()) {
      EXPECT_EQ(s.warnings[0].rfind(c.quoted, 0), 0u) << s.warnings[0];
    }
  }
}

// A file saved from a sheet as tab-separated text: tabs part the names of
// the headings as they part the values, and some programs end every line
// with tabs (or tabs and blanks). Tabs and blanks at a line's end are no
// field; an empty field between the last tab and the line's end is its
// column's missing value only where the heading names a column there. A
// heading's names are parted by tabs as by blanks, a tab or blank after the
// last name names nothing, and under a heading a tab parts the values are
// read by their order, not at columns the tab has moved.
TEST_F(WeatherImportTest, AFileSavedWithTabsIsReadWhole) {
  // The Weather row of a day; an empty value is missing.
  auto day = [](int doy, const char* srad, const char* tmax, const char* tmin, const char* rain) {
    std::string where = "[Year] = 1996 AND [DOY] = " + std::to_string(doy);
    const std::pair<const char*, const char*> values[] = {
        {"SRAD", srad}, {"TMAX", tmax}, {"TMIN", tmin}, {"RAIN", rain}};
    for (const auto& [field, value] : values)
      where += std::string(" AND [") + field + "]" + (*value ? std::string(" = ") + value : " IS NULL");
    return where;
  };
  const std::string first = "*WEATHER DATA : Sheet\r\n";
  const std::string station = "@ INSI      LAT     LONG  ELEV   TAV   AMP REFHT WNDHT\r\n";
  const std::string daily = "@DATE  SRAD  TMAX  TMIN  RAIN\r\n";
  const std::string stationRow =
      "[Station_Name] = 'Sheet' AND [Lat] = 29.5 AND [Long] = -82.25 AND [Elev] = 10 AND "
      "[tav] = 20.5 AND [amp] = 7.5 AND [tmht] = 2 AND [wmht] = 3";
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> days;  // the Weather rows the file gives, each by its values
    bool station;                   // the file gives the station row
    std::string skipped;            // the warning of the one line skipped; "": none
  };
  const Case cases[] = {
      {"saved with tabs throughout, each line ending with tabs",
       "*WEATHER DATA : Sheet\t\t\t\r\n"
       "@\tINSI\tLAT\tLONG\tELEV\tTAV\tAMP\tREFHT\tWNDHT\t\r\n"
       "\tPRBB\t29.5\t-82.25\t10\t20.5\t7.5\t2.00\t3.00\t\r\n"
       "@DATE\tSRAD\tTMAX\tTMIN\tRAIN\t\t\t\t\r\n"
       "96001\t10.0\t21.0\t11.0\t0.0\t\t\t\t\r\n"
       "96002\t\t20.5\t18.5\t0.0\t\t\t\t\r\n"
       "96003\t12.0\t25.0\t\t1.5\t\t\t\t\r\n"
       "96004\t12.0\t25.0\t10.0\t\t\t\t\t\r\n"
       "96005\t12.0\t-0.5\t-10.5\t0.0 \t \r\n",
       {day(1, "10", "21", "11", "0"), day(2, "", "20.5", "18.5", "0"),
        day(3, "12", "25", "", "1.5"), day(4, "12", "25", "10", ""),
        day(5, "12", "-0.5", "-10.5", "0")},
       true, ""},
      {"a tab at a daily line's end", first + daily + "96001\t10.0\t21.0\t11.0\t0.0\t\r\n",
       {day(1, "10", "21", "11", "0")}, false, ""},
      {"tabs and blanks at a daily line's end",
       first + daily + "96001\t10.0\t21.0\t11.0\t0.0 \t \t\r\n", {day(1, "10", "21", "11", "0")},
       false, ""},
      {"a tab at the station line's end",
       first + station + "  PRBB\t29.5\t-82.25\t10\t20.5\t7.5\t2.00\t3.00\t\r\n" + daily +
           "96001  10.0  21.0  11.0   0.0\r\n",
       {day(1, "10", "21", "11", "0")}, true, ""},
      {"the last value empty, then a tab at the end",
       first + daily + "96004\t12.0\t25.0\t10.0\t\t\r\n", {day(4, "12", "25", "10", "")}, false,
       ""},
      {"an empty field inside, the last name reached by an empty field at the end",
       first + daily + "96007\t\t20.5\t18.5\t\r\n", {day(7, "", "20.5", "18.5", "")}, false, ""},
      {"an empty field inside and more fields than names before the tab at the end",
       first + daily + "96008\t\t1.0\t2.0\t3.0\t4.0\t\r\n", {}, false,
       "Line '96008\t\t1.0\t2.0\t3.0\t4.0\t' skipped: an empty field between tabs is its column's "
       "missing value, which leaves 6 fields for the heading's 5 names."},
      {"a blank field in its columns and a tab at the end",
       first + daily + "96001        21.0  11.0  0.0\t\r\n", {day(1, "", "21", "11", "0")}, false,
       ""},
      {"a daily heading with tabs", first + "@DATE\tSRAD\tTMAX\tTMIN\tRAIN\r\n" +
                                        "96001\t10.0\t21.0\t11.0\t0.0\r\n",
       {day(1, "10", "21", "11", "0")}, false, ""},
      {"a station heading with tabs",
       first + "@\tINSI\tLAT\tLONG\tELEV\tTAV\tAMP\tREFHT\tWNDHT\r\n" +
           "\tPRBB\t29.5\t-82.25\t10\t20.5\t7.5\t2.00\t3.00\r\n" + daily +
           "96001  10.0  21.0  11.0   0.0\r\n",
       {day(1, "10", "21", "11", "0")}, true, ""},
      {"a tab after the heading's last name",
       first + "@DATE  SRAD  TMAX  TMIN  RAIN\t\r\n" + "96001  10.0  21.0  11.0   0.5\r\n",
       {day(1, "10", "21", "11", "0.5")}, false, ""},
      {"a blank after the heading's last name",
       first + "@DATE  SRAD  TMAX  TMIN  RAIN \r\n" + "96001  10.0  21.0  11.0   0.5\r\n",
       {day(1, "10", "21", "11", "0.5")}, false, ""},
      {"a tab between two names, the values set with blanks",
       first + "@DATE  SRAD  TMAX  TMIN\tRAIN\r\n" + "96001  10.0  21.0  11.0  12.5\r\n",
       {day(1, "10", "21", "11", "12.5")}, false, ""},
      {"more values than a heading with tabs names, set with blanks",
       first + "@DATE\tSRAD\tTMAX\r\n" + "96001  1.0  2.0  3.0\r\n", {}, false,
       "Line '96001  1.0  2.0  3.0' skipped: its values, in order, do not fit the heading's "
       "names."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db->Execute("DELETE FROM [Stations]");
    db->Execute("DELETE FROM [Weather]");
    WeatherImportSummary s = ImportWth(*db, Write("TABS.WTH", c.text), "TABS");
    ASSERT_TRUE(s.committed) << s.message;
    EXPECT_EQ(s.linesSkipped, c.skipped.empty() ? 0 : 1) << s.message;
    if (!c.skipped.empty() && !s.warnings.empty()) {
      EXPECT_EQ(s.warnings[0], c.skipped);
    }
    EXPECT_EQ(s.rowsAdded, static_cast<int>(c.days.size())) << s.message;
    for (const std::string& where : c.days) EXPECT_EQ(Count("Weather", where), 1) << where;
    EXPECT_EQ(Count("Stations", c.station ? stationRow : "1"), c.station ? 1 : 0);
  }
}

// Five public files whose daily lines stray from the columns in each way the
// peer model reads (see the folder's README): every daily line is stored, and
// each holds the file's values. The values are checked against a plain
// reading of each line: flag letters and tabs as blanks, two values run
// together at a minus sign parted, the numbers in order under the heading's
// names (none of these files leaves a field blank in between). A few values
// of each shape are checked by hand as well.
TEST_F(WeatherImportTest, EveryDailyLineOfTheStrayPublicFilesIsStored) {
  const fs::path folder = fs::path(KELVO_SHARED_DATA_DIR) / "dssat-weather-odd";
  if (!fs::exists(folder)) GTEST_SKIP() << "no shared data at " << folder;
  const std::pair<const char*, int> files[] = {{"UFIP9601.WTH", 366},
                                               {"UAFD0901.WTH", 366},
                                               {"UFCI0201.WTH", 365},
                                               {"LUGO9101.WTH", 365},
                                               {"LUGO9601.WTH", 366}};
  int stored = 0, checked = 0;
  for (const auto& [name, days] : files) {
    SCOPED_TRACE(name);
    const std::string id = StationIdOfFileName(name);
    WeatherImportSummary s = ImportWth(*db, (folder / name).string(), id);
    ASSERT_TRUE(s.committed) << s.message;
    EXPECT_EQ(s.linesSkipped, 0) << s.message;
    EXPECT_EQ(s.rowsAdded, days);
    stored += s.rowsAdded;

    std::ifstream in(folder / name, std::ios::binary);
    std::vector<std::string> names;
    bool daily = false;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind('@', 0) == 0) {
        daily = line.find("DATE") != std::string::npos;
        std::istringstream words(line.substr(1));
        names.assign(std::istream_iterator<std::string>(words), {});
        continue;
      }
      if (!daily || line.find_first_not_of(" \t") == std::string::npos ||
          std::string("!*$").find(line[0]) != std::string::npos)
        continue;
      std::string plain;
      for (std::size_t i = 0; i < line.size(); ++i) {
        const char ch = line[i];
        if (std::isalpha(static_cast<unsigned char>(ch)) || ch == '\t') plain += ' ';
        else if (ch == '-' && i > 0 && (std::isdigit(static_cast<unsigned char>(line[i - 1])) ||
                                        line[i - 1] == '.'))
          plain += " -";
        else plain += ch;
      }
      std::istringstream words(plain);
      const std::vector<std::string> values{std::istream_iterator<std::string>(words), {}};
      ASSERT_LE(values.size(), names.size()) << line;
      const int yy = std::stoi(values[0].substr(0, 2));
      const int year = yy > 50 ? 1900 + yy : 2000 + yy;
      std::string where = "[StationID] = '" + id + "' AND [Year] = " + std::to_string(year) +
                          " AND [DOY] = " + std::to_string(std::stoi(values[0].substr(2)));
      for (std::size_t i = 1; i < names.size(); ++i) {
        const std::string field = names[i] == "TDEW" ? "DEWP" : names[i];
        if (field == "EVAP" || field == "RHUM") continue;
        where += " AND " + (i < values.size() ? "abs([" + field + "] - (" + values[i] + ")) < 1e-6"
                                              : "[" + field + "] IS NULL");
      }
      EXPECT_EQ(Count("Weather", where), 1) << line;
      ++checked;
    }
  }
  EXPECT_EQ(stored, 1828);
  EXPECT_EQ(checked, 1828);
  // By hand: a column right with fewer values; ten names, four values; a tab;
  // a flag letter before a negative value and after it.
  EXPECT_EQ(Count("Weather", "[StationID] = 'UFIP' AND [Year] = 1996 AND [DOY] = 1 AND "
                             "abs([SRAD] - 2.7) < 1e-6 AND abs([TMAX] - 20.9) < 1e-6 AND "
                             "abs([TMIN] - 18.9) < 1e-6 AND [RAIN] = 0 AND [DEWP] IS NULL AND "
                             "[WIND] IS NULL AND [PAR] IS NULL"),
            1);
  EXPECT_EQ(Count("Weather", "[StationID] = 'UAFD' AND [Year] = 2009 AND [DOY] = 1 AND "
                             "abs([SRAD] - 11.9) < 1e-6 AND [TMAX] = 21 AND [TMIN] = 7 AND "
                             "[RAIN] = 0 AND [WIND] IS NULL"),
            1);
  EXPECT_EQ(Count("Weather", "[StationID] = 'UFCI' AND [Year] = 2002 AND [DOY] = 2 AND "
                             "abs([TMIN] - 5.3) < 1e-6 AND [RAIN] = 0"),
            1);
  EXPECT_EQ(Count("Weather", "[StationID] = 'LUGO' AND [Year] = 1991 AND [DOY] = 176 AND "
                             "abs([DEWP] - 15.1) < 1e-6 AND [WIND] = -99"),
            1);
}

TEST_F(WeatherImportTest, HourlyRainFileAndItsCompanionPath) {
  // Year at columns 2-3, day 4-6, hour 11-12, rain 14-18.
  const std::string rai =
      "*HOURLY RAIN : Small Place\r\n"
      "@ YRDOY    HR  RAIN\r\n"
      " 82100     1   2.5\r\n"
      " 82100     2   0.5\r\n"
      " 82100    25   1.0\r\n"   // no such hour
      " 82101     1   x.5\r\n";  // letters
  std::string wth = Write("SMAL.WTH", kSmallFile);
  std::string raiPath = Write("smal.rai", rai);
  EXPECT_EQ(CompanionRaiPath(wth), raiPath);
  Write("EMPTY.WTH", kSmallFile);
  Write("EMPTY.Rai", "");
  EXPECT_EQ(CompanionRaiPath(dir / "EMPTY.WTH"), "");

  WeatherImportSummary s = ImportRai(*db, raiPath, "SMAL");
  ASSERT_TRUE(s.committed) << s.message;
  EXPECT_EQ(s.rowsAdded, 2);
  EXPECT_EQ(s.linesSkipped, 2);
  EXPECT_EQ(Count("HourlyRain",
                  "[Year] = 1982 AND [DOY] = 100 AND [Hour] = 1 AND "
                  "[HrPrecip] = 2.5"),
            1);
  WeatherImportSummary again = ImportRai(*db, raiPath, "SMAL");
  EXPECT_EQ(again.rowsUpdated, 2);
  EXPECT_EQ(Count("HourlyRain"), 2);

  WeatherImportSummary refused = ImportRai(*db, wth, "SMAL");
  EXPECT_TRUE(refused.refused);
  EXPECT_EQ(refused.message, kNotARaiFile);
}

// A lock name that is a link, dangling or not, stops the import with a
// message naming it: nothing is made where it points, nothing is imported,
// and the link stays.
TEST_F(WeatherImportTest, ALockNameThatIsALinkStopsTheImport) {
  using kelvo::ui::Answer;
  kelvo::ui::ScriptedUi ui;
  const std::string a = Write("A.WTH", kSmallFile);
  const std::filesystem::path victim = dir / "victim";
  std::filesystem::create_directories(victim);
  db.reset();
  std::filesystem::create_symlink(victim / "created", dbPath + "-lock");
  ui.answers = {Answer::Yes, Answer::OK};
  ui.inputs = {std::string("SMAL")};
  for (const auto& summary : ImportWeatherFiles({a}, dbPath)) EXPECT_FALSE(summary.committed);
  EXPECT_FALSE(std::filesystem::exists(victim / "created"));
  EXPECT_TRUE(std::filesystem::is_symlink(dbPath + "-lock"));
  bool named = false;
  for (const auto& m : ui.messages)
    named = named || m.text.find("-lock' is a symbolic link") != std::string::npos;
  EXPECT_TRUE(named);
  std::filesystem::remove(dbPath + "-lock");
  db.emplace(dbPath);
  EXPECT_EQ(Count("Weather"), 0);
}

// A log beside the weather file that is a pipe stops the import with a
// message naming it and saying what it is: nothing waits, nothing is
// imported, and the pipe stays.
TEST_F(WeatherImportTest, ALogThatIsAPipeStopsTheImportAndIsNamed) {
  using kelvo::ui::Answer;
  kelvo::test::NoWaiting noWaiting;
  kelvo::ui::ScriptedUi ui;
  const std::string a = Write("A.WTH", kSmallFile);
  db.reset();
  const std::string log = dbPath + "-wal";
  ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
  ui.answers = {Answer::Yes, Answer::OK};
  ui.inputs = {std::string("SMAL")};
  for (const auto& summary : ImportWeatherFiles({a}, dbPath)) EXPECT_FALSE(summary.committed);
  int named = 0;
  for (const auto& m : ui.messages)
    named += m.text.find("'" + log + "' is a pipe (FIFO), not a file") != std::string::npos;
  EXPECT_EQ(named, 1);
  EXPECT_TRUE(std::filesystem::is_fifo(log));
  std::filesystem::remove(log);
  db.emplace(dbPath);
  EXPECT_EQ(Count("Weather"), 0);
}

TEST_F(WeatherImportTest, ImportButtonAsksForTheStationAndReportsEachFile) {
  using kelvo::ui::Answer;
  kelvo::ui::ScriptedUi ui;
  std::string a = Write("A.WTH", kSmallFile), b = Write("B.wth", kSmallFile);
  Write("a.RAI", "*HOURLY RAIN : x\r\n@ YRDOY    HR  RAIN\r\n 26001     1   2.5\r\n");

  // A path that is not a weather file stops before any question.
  EXPECT_TRUE(ImportWeatherFiles({a, dir / "C.TXT"}, dbPath).empty());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "All selected files must have 'wth' file extension.  Please reselect.");

  // Yes, an id too long, then a good one, Yes to sharing it: both files and the rain file.
  ui.messages.clear();
  ui.answers = {Answer::Yes, Answer::OK, Answer::Yes, Answer::OK};
  ui.inputs = {std::string("TOOLONG"), std::string("SMAL")};
  db.reset();
  auto summaries = ImportWeatherFiles({a, b}, dbPath);
  db.emplace(dbPath);
  ASSERT_EQ(summaries.size(), 3u);
  EXPECT_TRUE(summaries[1].committed);  // the rain file after A.WTH
  EXPECT_EQ(Count("HourlyRain"), 1);
  EXPECT_EQ(Count("Weather", "[StationID] = 'SMAL'"), 3);
  ASSERT_EQ(ui.messages.size(), 4u);
  EXPECT_EQ(ui.messages[0].text, "You have selected 2 files to import.  Do you want to continue?");
  EXPECT_EQ(ui.messages[0].title, "Import weather files");
  EXPECT_EQ(ui.messages[1].text, kStationIdTooLong);
  EXPECT_EQ(ui.messages[2].text,
            "NOTE:  Data from all selected files will be assigned weather station ID: 'SMAL'.  "
            "Do you want to continue?");
  EXPECT_EQ(ui.messages[3].text.rfind("File import completed.", 0), 0u);
  EXPECT_NE(ui.messages[3].text.find("B.wth: 0 days added, 3 updated."), std::string::npos)
      << ui.messages[3].text;
  EXPECT_EQ(ui.messages[3].icon, kelvo::ui::Icon::Information);

  // The station exists now: No to updating it imports nothing.
  ui.messages.clear();
  ui.answers = {Answer::Yes, Answer::No};
  ui.inputs = {std::string("SMAL")};
  EXPECT_TRUE(ImportWeatherFiles({a}, dbPath).empty());
  EXPECT_EQ(ui.messages.back().text.rfind("Data for the specified station ID already exists.", 0),
            0u);
  // Enter on the offered id and then on that question keeps the station's data.
  ui.messages.clear();
  ui.answers = {Answer::Yes};
  ui.inputs = {std::string("SMAL")};
  const int days = Count("Weather", "[StationID] = 'SMAL'");
  EXPECT_TRUE(ImportWeatherFiles({a}, dbPath).empty());
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().defaultAnswer, Answer::No);
  EXPECT_EQ(Count("Weather", "[StationID] = 'SMAL'"), days);
}
