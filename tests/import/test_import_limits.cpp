// An import whose writes fail at a limit of the machine stops at the first
// write that fails, on every road: on a full disk (a size limit on the files
// this program writes stands in for one) and when memory runs out (a limit
// on the database engine's memory stands in for a machine whose memory is
// used up). One message says the import failed, where, why in words, and
// what was written before; never "completed", and nothing written after
// the failure wherever it would still fit. What the file then holds is what
// the message says was written: for a soil file, the first soils of the
// soil file, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "import/sol/ImportSoil.h"
#include "import/tfile/ImportTFile.h"
#include "import/wth/ImportWeather.h"
#include "import/xfile/ImportXFile.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ScriptedUi.h"
#include "support/Files.h"
#include "support/FullDisk.h"
#include "support/ShortOfMemory.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace kelvo {
namespace {

const std::string kFull = "the disk is full";
const std::string kMemory = "there is not enough memory";

// A limit an import's writes meet, for as long as the object made lives.
using Limit = std::shared_ptr<void>;

using test::Rows;
using test::Times;

// The values of one column of a table, in stored order.
std::vector<std::string> Column(const std::string& file, const std::string& table,
                                const std::string& field) {
  db::Connection conn(file, db::Connection::Mode::ReadOnly);
  db::Recordset rs(conn, "SELECT [" + field + "] FROM [" + table + "] ORDER BY [dbnum]");
  std::vector<std::string> values;
  for (long r = 0; r < rs.RecordCount(); ++r) values.push_back(rs.ValueAt(r, 0).ToText());
  return values;
}

// A soil file of `n` soils: the fixture's soil under the ids given back,
// every third with its first layer only, so that after a soil that no longer
// fits a smaller one still would.
std::string ManySoils(int n, std::vector<std::string>& ids) {
  const std::string one = test::Bytes(std::string(KELVO_FIXTURES_DIR) + "/dssat/UFGA.SOL");
  const std::size_t start = one.find("*IBMZ910014");
  const std::string head = one.substr(0, start), soil = one.substr(start);
  const std::size_t firstLayer = soil.find('\n', soil.find("@  SLB")) + 1;
  const std::string small = soil.substr(0, soil.find('\n', firstLayer) + 1);
  std::string all = head;
  for (int i = 0; i < n; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "FULL%06d", i);
    ids.emplace_back(id);
    std::string copy = i % 3 == 2 ? small : soil;
    copy.replace(1, 10, id);
    all += copy + "\n";
  }
  return all;
}

// A weather file of `days` days from 1 January 1982 on.
std::string WeatherDays(int firstDay, int days) {
  std::string text =
      "*WEATHER DATA : Small\n\n@ INSI      LAT     LONG  ELEV   TAV   AMP REFHT WNDHT\n"
      "  SMAL   29.630  -82.370    10  20.9  13.0  2.00  3.00\n@DATE  SRAD  TMAX  TMIN  RAIN\n";
  for (int d = firstDay; d < firstDay + days; ++d) {
    const int year = 82 + (d - 1) / 365, doy = (d - 1) % 365 + 1;
    char line[64];
    std::snprintf(line, sizeof line, "%02d%03d   5.9  24.4  15.6  19.0\n", year, doy);
    text += line;
  }
  return text;
}

// An hourly rain file of `days` days of 24 hours.
std::string RainHours(int days) {
  std::string text = "*HOURLY RAIN : x\n@ YRDOY    HR  RAIN\n";
  for (int d = 1; d <= days; ++d)
    for (int h = 1; h <= 24; ++h) {
      char line[64];
      std::snprintf(line, sizeof line, " 82%03d    %2d   2.5\n", d, h);
      text += line;
    }
  return text;
}

class ImportAtALimit : public ::testing::Test {
 protected:
  TempDir dir;

  // The database `name` made from the template.
  std::string Target(const std::string& templateName, const std::string& name) {
    const std::string target = dir / name;
    fs::copy_file(fs::path(KELVO_SCHEMA_BUILD_DIR) / templateName, target,
                  fs::copy_options::overwrite_existing);
    return target;
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // A disk that holds the file `target` as it stands and nothing more.
  static Limit FullAt(const std::string& target) {
    return std::make_shared<test::DiskFullAfter>(static_cast<rlim_t>(fs::file_size(target)));
  }
  // Memory that has run out: the engine can have no more than it holds.
  static Limit MemoryUsedUp(const std::string& = {}) {
    return std::make_shared<test::EngineMemoryAfter>(0);
  }
};

// The soil import stops at the first soil that no longer fits, or whose
// writes find the memory used up: the soils before it are the first of the
// soil file, in order; it and the soils after it are counted as not
// imported, and none of them is written, though the smaller ones would
// still fit and memory may be had again meanwhile.
TEST_F(ImportAtALimit, ASoilImportStopsAtTheFirstSoilThatDoesNotFit) {
  std::vector<std::string> ids;
  const std::string sol = Write("MANY.SOL", ManySoils(60, ids));
  const struct {
    const char* limit;
    Limit (*set)(const std::string& target);
    int fromSoil;       // the limit is met from this soil on (1: the first)
    std::string words;  // the cause, in the message
    std::string named;  // the cause's first words, once in the message
  } cases[] = {
      {"a full disk", FullAt, 1, "the disk is full, or the file has reached its size limit.",
       kFull},
      {"memory used up", MemoryUsedUp, 10, kMemory + ".", kMemory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    const std::string target = Target("Template.Sdb", "Full.Sdb");
    sol::SoilImportSummary s;
    {
      Limit limit;
      int soil = 0;
      const auto progress = [&](const std::string& caption) {
        if (caption.rfind("Processing soil id", 0) == 0 && ++soil == c.fromSoil)
          limit = c.set(target);
      };
      db::Connection sdb(target);
      s = sol::ImportSol(sdb, sol, progress);
    }
    ASSERT_TRUE(s.failed) << s.message;
    const int k = s.soilsImported;
    ASSERT_GE(k, std::max(c.fromSoil - 1, 2)) << s.message;
    ASSERT_LT(k, 59) << s.message;
    EXPECT_EQ(s.failedSoil, ids[static_cast<std::size_t>(k)]);
    EXPECT_EQ(s.soilsNotReached, 59 - k);
    EXPECT_EQ(s.soilsSkipped, 0);
    EXPECT_EQ(s.message.rfind("The import into '" + target + "' failed at soil '" + s.failedSoil +
                                  "': " + c.words + "\n\n" + std::to_string(k) + " soils with ",
                              0),
              0u)
        << s.message;
    EXPECT_NE(s.message.find("imported before the failure.\nSoil '" + s.failedSoil +
                             "' and the " + std::to_string(59 - k) +
                             " soils after it were not imported."),
              std::string::npos)
        << s.message;
    EXPECT_EQ(Times(s.message, c.named), 1) << s.message;
    EXPECT_EQ(s.message.find("completed"), std::string::npos) << s.message;
    EXPECT_EQ(Column(target, "Soil_Base", "SoilID"),
              std::vector<std::string>(ids.begin(), ids.begin() + k));
  }
}

// The weather window's import, of one file and of several, each weather
// file with its hourly rain file beside it where there is one: the files
// before the one that does not fit (or whose writes find the memory used
// up) stay imported, the import stops there with one failure that names
// the weather file, the files after it are named as not imported (a small
// one would still fit), and the final message says the import failed.
TEST_F(ImportAtALimit, AWeatherImportStopsAtTheFirstFileThatDoesNotFit) {
  const std::string big = Write("BIG.WTH", WeatherDays(1, 1500));
  const std::string a = Write("A.WTH", WeatherDays(1, 2));
  const std::string b = Write("B.WTH", WeatherDays(3, 1));
  const std::string c = Write("C.WTH", WeatherDays(5, 2));
  Write("C.RAI", RainHours(300));
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::string failedFile;  // the file the import stops at
    int failedAt;            // its place among the files read (rain files too; 1: the first)
    std::string written;     // the lines of the files before it
    std::string notReached;  // the files after it
    long days, hours;        // what the weather file then holds
  };
  const Case cases[] = {
      {"one weather file", {big}, big, 1, "", "", 0, 0},
      {"several weather files", {a, big, b}, big, 2, "\nA.WTH: 2 days added, 0 updated.",
       "\nNot imported: B.WTH.", 2, 0},
      {"an hourly rain file", {a, c, b}, dir / "C.RAI", 3,
       "\nA.WTH: 2 days added, 0 updated.\nC.WTH: 2 days added, 0 updated.",
       "\nNot imported: B.WTH.", 4, 0},
  };
  const struct {
    const char* limit;
    Limit (*set)(const std::string& target);
    bool full;  // a full disk, met from the start; else memory, used up at the failed file
  } limits[] = {{"a full disk", FullAt, true}, {"memory used up", MemoryUsedUp, false}};
  for (const auto& l : limits) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(l.limit) + ", " + c.what);
      const std::string target = Target("Template.Wdb", "Full.Wdb");
      ui::ScriptedUi ui;
      ui.answers = {ui::Answer::Yes, ui::Answer::Yes};
      ui.inputs = {std::string("SMAL")};
      std::vector<wth::WeatherImportSummary> done;
      {
        Limit limit = l.full ? l.set(target) : nullptr;
        int opened = 0;
        const auto progress = [&](const std::string& caption) {
          if (!l.full && caption.rfind("Opening", 0) == 0 && ++opened == c.failedAt)
            limit = l.set(target);
        };
        done = wth::ImportWeatherFiles(c.files, target, progress);
      }
      ASSERT_FALSE(done.empty());
      EXPECT_TRUE(done.back().failed);
      ASSERT_FALSE(ui.messages.empty());
      const std::string& told = ui.messages.back().text;
      const std::string why = l.full ? "the disk is full, or the file '" + target +
                                           "' has reached its size limit."
                                     : kMemory + ".";
      const std::string failed = fs::path(c.failedFile).filename().string() + ": The file '" +
                                 c.failedFile + "' could not be imported: " + why +
                                 "\nNothing was written.";
      EXPECT_EQ(told, "Import failed.\n" + c.written + "\n" + failed + c.notReached);
      EXPECT_EQ(ui.messages.back().icon, ui::Icon::Exclamation);
      EXPECT_EQ(Rows(target, "Weather"), c.days);
      EXPECT_EQ(Rows(target, "HourlyRain"), c.hours);
    }
  }
}

// The imports written in one transaction: an experiment file and the
// measured data of a time-series file, on a disk with less room left than
// the transaction's journal takes (their rows fit in the template's pages),
// and with memory that runs out. Each fails whole with one message that
// names the file and the cause, and writes nothing.
TEST_F(ImportAtALimit, AnImportInOneTransactionFailsWholeNamingTheCause) {
  const std::string dssat = std::string(KELVO_FIXTURES_DIR) + "/dssat";
  static constexpr rlim_t kJournalRoom = 8192;  // two pages of the journal [bytes]
  const struct {
    const char* limit;
    std::function<Limit()> set;
    std::function<std::string(const std::string& target)> words;
    std::string named;  // the cause's first words, once in the message
  } limits[] = {
      {"a full disk", [] { return std::make_shared<test::DiskFullAfter>(kJournalRoom); },
       [](const std::string& target) {
         return "the disk is full, or the file '" + target + "' has reached its size limit.";
       },
       kFull},
      {"memory used up", [] { return MemoryUsedUp(); },
       [](const std::string&) { return kMemory + "."; }, kMemory},
  };
  struct Case {
    const char* what;
    const char* table;  // a table the import fills
    std::function<std::pair<bool, std::string>(db::Connection&, const std::function<Limit()>&)>
        import;
    std::string says;  // what the message says before the cause
  };
  const Case cases[] = {
      {"experiment", "Experiments",
       [&](db::Connection& c, const std::function<Limit()>& set) {
         const Limit limit = set();
         const xfile::ImportSummary s = xfile::ImportXFile(c, dssat + "/UFGA8201.MZX");
         return std::pair{s.failed && s.refused && !s.committed, s.message};
       },
       "The file '" + dssat + "/UFGA8201.MZX' could not be imported: "},
      {"time series", "Measured_Data",
       [&](db::Connection& c, const std::function<Limit()>& set) {
         // The experiments its treatments go to, imported before the limit.
         EXPECT_TRUE(xfile::ImportXFile(c, dssat + "/UFGA8201.MZX").committed);
         const Limit limit = set();
         const tfile::TFileImportSummary s = tfile::ImportTFile(c, dssat + "/UFGA8201.MZT");
         return std::pair{s.refused && !s.committed, s.message};
       },
       "The measured data could not be written; nothing was imported from 'UFGA8201.MZT': "},
  };
  for (const auto& l : limits) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(l.limit) + ", " + c.what);
      const std::string target = Target("Template.Xdb", "Full.Xdb");
      std::pair<bool, std::string> result;
      {
        db::Connection conn(target);
        result = c.import(conn, l.set);
      }
      EXPECT_TRUE(result.first) << result.second;
      EXPECT_EQ(result.second.rfind(c.says + l.words(target), 0), 0u) << result.second;
      EXPECT_EQ(Times(result.second, l.named), 1) << result.second;
      EXPECT_EQ(Rows(target, c.table), 0);
    }
  }
}

}  // namespace
}  // namespace kelvo
