// An import whose target file is no longer the file at its name (another
// file put at its name, or another folder in place of its folder, while the
// import goes on) can write nothing more: every import kind stops at the
// first write that is refused, with one message that says the import failed
// and what it wrote before, and tells nothing after it as imported. The
// file put there is not written; the user's file keeps what was written
// before the swap.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "import/sol/ImportSoil.h"
#include "import/tfile/ImportTFile.h"
#include "import/wth/ImportWeather.h"
#include "import/xfile/ImportXFile.h"
#include "platform/db/Connection.h"
#include "platform/ui/ScriptedUi.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace kelvo {
namespace {

const std::string kLeft = "no longer the file at its name";

using test::Rows;
using test::Times;

// A project folder with the target database made from its template, and
// the two ways to take its name from it while an import goes on: the user's
// file moved aside and another file put at its name, or the project folder
// moved aside and another put in its place. Either way the user's file is
// then at `Moved()`, and what was put there (a copy of the template) must
// keep its bytes.
class TargetLeft : public ::testing::Test {
 protected:
  struct Swap {
    const char* what;
    bool folder;
    // Another user's link put at its name in a folder others may write, in
    // exchange with the user's file (as another user racing for the name
    // would), leading to that user's own file.
    bool othersLink;
  };
  static constexpr Swap kSwaps[] = {{"another file at its name", false, false},
                                    {"another folder in place of its folder", true, false}};
  static constexpr Swap kOthersLink = {
      "another user's link at its name, in a folder others may write", false, true};

  TempDir dir;
  std::string proj, target, templ, theirs;

  void MakeTarget(const std::string& templateName, const std::string& name) {
    proj = dir / "proj";
    fs::remove_all(proj);
    fs::remove_all(proj + ".mine");
    fs::create_directories(proj);
    target = proj + "/" + name;
    templ = (fs::path(KELVO_SCHEMA_BUILD_DIR) / templateName).string();
    fs::copy_file(templ, target);
    theirs = test::Bytes(templ);
  }
  void TakeName(const Swap& swap) {
    if (swap.othersLink) {
      // Their own file, the template's bytes, where the user cannot write.
      const std::string private_ = dir / "theirs";
      fs::create_directories(private_);
      fs::remove(private_ + "/file");
      fs::copy_file(templ, private_ + "/file");
      const std::string link = proj + "/.theirs";
      fs::create_symlink(private_ + "/file", link);
      ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
      fs::permissions(proj, fs::perms::all | fs::perms::sticky_bit);
      ASSERT_EQ(::syscall(SYS_renameat2, AT_FDCWD, target.c_str(), AT_FDCWD, link.c_str(),
                          RENAME_EXCHANGE),
                0);
      return;
    }
    if (swap.folder) {
      fs::rename(proj, proj + ".mine");
      fs::create_directories(proj);
    } else {
      fs::rename(target, target + ".mine");
    }
    fs::copy_file(templ, target);
  }
  std::string Moved(const Swap& swap) const {
    if (swap.othersLink) return proj + "/.theirs";
    return swap.folder ? proj + ".mine/" + fs::path(target).filename().string()
                       : target + ".mine";
  }
  // The swaps this run can make: another user's link needs root.
  static std::vector<Swap> Swaps() {
    std::vector<Swap> swaps(std::begin(kSwaps), std::end(kSwaps));
    if (::geteuid() == 0) swaps.push_back(kOthersLink);
    return swaps;
  }
  // What was put at the name was not written.
  void ExpectTheirsUntouched() const { EXPECT_TRUE(test::Bytes(target) == theirs); }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

// A soil file of four soils, the fixture's soil under four ids.
std::string FourSoils(std::vector<std::string>& ids) {
  const std::string one = test::Bytes(std::string(KELVO_FIXTURES_DIR) + "/dssat/UFGA.SOL");
  const std::size_t start = one.find("*IBMZ910014");
  const std::string head = one.substr(0, start), soil = one.substr(start);
  std::string all = head;
  for (int n = 1; n <= 4; ++n) {
    ids.push_back("IBMZ91001" + std::to_string(n));
    std::string copy = soil;
    copy.replace(1, 10, ids.back());
    all += copy + "\n";
  }
  return all;
}

// The soil import, with the name taken just before the first, the second
// and the last soil: the soils before are imported, into the file that was
// opened, which the message says where it went; the import stops at that
// soil, told once, and the soils after it are counted as not imported, not
// warned of one by one.
TEST_F(TargetLeft, ASoilImportStopsAtTheFirstSoilItCanNoLongerWrite) {
  std::vector<std::string> ids;
  const std::string sol = Write("FOUR.SOL", FourSoils(ids));
  for (const Swap& swap : kSwaps) {
    for (const int at : {1, 2, 4}) {
      SCOPED_TRACE(std::string(swap.what) + ", before soil " + std::to_string(at));
      MakeTarget("Template.Sdb", "Bench.Sdb");
      sol::SoilImportSummary s;
      {
        db::Connection sdb(target);
        int soil = 0;
        s = sol::ImportSol(sdb, sol, [&](const std::string& caption) {
          if (caption.rfind("Processing soil id: ", 0) == 0 && ++soil == at) TakeName(swap);
        });
      }
      EXPECT_TRUE(s.failed);
      EXPECT_FALSE(s.refused);
      EXPECT_EQ(s.soilsImported, at - 1);
      EXPECT_EQ(s.failedSoil, ids[at - 1]);
      EXPECT_EQ(s.soilsNotReached, 4 - at);
      EXPECT_EQ(s.soilsSkipped, 0);
      const std::string failed =
          "The import into '" + target + "' failed at soil '" + ids[at - 1] + "': the file is " +
          kLeft + ": something else was put at its name, or in place of a folder of its path, " +
          "since it was opened, so it was not written; it was left alone.\n\n" +
          std::to_string(at - 1) + (at == 2 ? " soil" : " soils") + " with " +
          std::to_string(8 * (at - 1)) + " layers imported before the failure" +
          (at == 1 ? "" : ", into the file that was opened, which is now at '" + Moved(swap) + "'") +
          ".\nSoil '" +
          ids[at - 1] + "'" +
          (at == 4 ? std::string(" was")
                   : " and the " + std::to_string(4 - at) + (at == 3 ? " soil" : " soils") +
                         " after it were") +
          " not imported.";
      EXPECT_EQ(s.message, failed);
      EXPECT_EQ(Times(s.message, kLeft), 1) << s.message;
      for (const std::string& w : s.warnings) EXPECT_EQ(w.find(kLeft), std::string::npos) << w;
      ExpectTheirsUntouched();
      EXPECT_EQ(Rows(Moved(swap), "Soil_Base"), at - 1);
    }
  }
}

// The weather window's import of several files (each with its hourly rain
// file beside it where there is one), with the name taken as the first or
// the second file is opened: the files before stay imported, the import
// stops at that file with its one failure, the files after it are named as
// not imported, and the final message says the import failed.
TEST_F(TargetLeft, AWeatherImportOfSeveralFilesStopsAtTheFileItCanNoLongerWrite) {
  const std::string head =
      "*WEATHER DATA : Small\n\n@ INSI      LAT     LONG  ELEV   TAV   AMP REFHT WNDHT\n"
      "  SMAL   29.630  -82.370    10  20.9  13.0  2.00  3.00\n@DATE  SRAD  TMAX  TMIN  RAIN\n";
  const std::string a = Write("A.WTH", head + "82001   5.9  24.4  15.6  19.0\n"
                                              "82002   7.0  22.2  15.0   0.0\n");
  const std::string b = Write("B.WTH", head + "82003   5.9  24.4  15.6  19.0\n");
  Write("A.RAI", "*HOURLY RAIN : x\n@ YRDOY    HR  RAIN\n 82001     1   2.5\n");
  for (const Swap& swap : kSwaps) {
    for (const int at : {1, 2}) {
      SCOPED_TRACE(std::string(swap.what) + ", at file " + std::to_string(at));
      MakeTarget("Template.Wdb", "Bench.Wdb");
      ui::ScriptedUi ui;
      ui.answers = {ui::Answer::Yes, ui::Answer::Yes, ui::Answer::OK};
      ui.inputs = {std::string("SMAL")};
      int opened = 0;
      const std::vector<wth::WeatherImportSummary> done =
          wth::ImportWeatherFiles({a, b}, target, [&](const std::string& caption) {
            if (caption == "Opening weather file..." && ++opened == at) TakeName(swap);
          });
      // A.WTH and its rain file before B.WTH; none after the one that failed.
      ASSERT_EQ(done.size(), at == 1 ? 1u : 3u);
      EXPECT_TRUE(done.back().failed);
      EXPECT_TRUE(done.back().refused);
      ASSERT_FALSE(ui.messages.empty());
      const std::string& told = ui.messages.back().text;
      EXPECT_EQ(told.rfind("Import failed.\n\n", 0), 0u) << told;
      EXPECT_EQ(told.find("completed"), std::string::npos) << told;
      EXPECT_EQ(Times(told, kLeft), 1) << told;
      const std::string failedFile = at == 1 ? "A.WTH" : "B.WTH";
      EXPECT_NE(told.find(failedFile + ": The file '" + (at == 1 ? a : b) +
                          "' could not be imported: the file '" + target + "' is " + kLeft),
                std::string::npos)
          << told;
      EXPECT_EQ(told.find("Not imported: A.RAI, B.WTH.") != std::string::npos, at == 1) << told;
      EXPECT_EQ(told.find("A.WTH: 2 days added, 0 updated.") != std::string::npos, at == 2)
          << told;
      EXPECT_EQ(ui.messages.back().icon, ui::Icon::Exclamation);
      ExpectTheirsUntouched();
      EXPECT_EQ(Rows(Moved(swap), "Weather"), at == 1 ? 0 : 2);
      EXPECT_EQ(Rows(Moved(swap), "HourlyRain"), at == 1 ? 0 : 1);
    }
  }
}

// The imports written in one transaction, with the name taken before their
// first write: an hourly rain file, an experiment file, and the measured
// data of a time-series file. Each fails whole with one message that names
// the file that left its name, and nothing is written anywhere.
TEST_F(TargetLeft, AnImportInOneTransactionFailsWholeNamingTheFile) {
  const std::string dssat = std::string(KELVO_FIXTURES_DIR) + "/dssat";
  const std::string rai = Write("UFGA.RAI", "*HOURLY RAIN : x\n@ YRDOY    HR  RAIN\n 82001     1   2.5\n");
  struct Case {
    const char* what;
    const char* templ;
    const char* table;  // a table the import fills
    std::function<std::pair<bool, std::string>(db::Connection&, const std::function<void()>&)>
        import;  // whether it failed, and its message; the function takes the name
    std::string says;  // what the message says before the file's words
  };
  const Case cases[] = {
      {"hourly rain", "Template.Wdb", "HourlyRain",
       [&](db::Connection& c, const std::function<void()>& take) {
         const wth::WeatherImportSummary s = wth::ImportRai(c, rai, "UFGA", [&](const std::string& caption) {
           if (caption == "Opening rain file...") take();
         });
         return std::pair{s.failed && s.refused, s.message};
       },
       "The file '" + rai + "' could not be imported: the file '"},
      {"experiment", "Template.Xdb", "Experiments",
       [&](db::Connection& c, const std::function<void()>& take) {
         xfile::ImportOptions options;
         options.progress = [&](const std::string& caption) {
           if (caption == "Processing treatments...") take();
         };
         const xfile::ImportSummary s = xfile::ImportXFile(c, dssat + "/UFGA8201.MZX", options);
         return std::pair{s.failed && s.refused && !s.committed, s.message};
       },
       "The file '" + dssat + "/UFGA8201.MZX' could not be imported: the file '"},
      {"time series", "Template.Xdb", "Measured_Data",
       [&](db::Connection& c, const std::function<void()>& take) {
         // The experiments its treatments go to, imported before the name is taken.
         EXPECT_TRUE(xfile::ImportXFile(c, dssat + "/UFGA8201.MZX").committed);
         take();
         const tfile::TFileImportSummary s = tfile::ImportTFile(c, dssat + "/UFGA8201.MZT");
         return std::pair{s.refused && !s.committed, s.message};
       },
       "The measured data could not be written; nothing was imported from 'UFGA8201.MZT': the "
       "file '"},
  };
  for (const Case& c : cases) {
    for (const Swap& swap : kSwaps) {
      SCOPED_TRACE(std::string(c.what) + ", " + swap.what);
      MakeTarget(c.templ, std::string("Bench") + fs::path(c.templ).extension().string());
      std::pair<bool, std::string> result;
      {
        db::Connection conn(target);
        result = c.import(conn, [&] { TakeName(swap); });
      }
      EXPECT_TRUE(result.first);
      EXPECT_EQ(result.second.rfind(c.says + target + "' is " + kLeft, 0), 0u) << result.second;
      EXPECT_EQ(Times(result.second, kLeft), 1) << result.second;
      ExpectTheirsUntouched();
      EXPECT_EQ(Rows(Moved(swap), c.table), 0);
    }
  }
}

// An import that ends must end with what it wrote at the name it was given.
// The name taken at each moment of a weather import: as the file is opened
// (the engine refuses the write), after the station row, halfway through the
// days and just before the commit (the rows would go on into the file that
// was opened, where the name no longer leads: they are not committed), and
// right after the commit (the rows are in the file that was opened, and the
// import says so). Never a success, never a second message of it, and the
// file put at the name is never written.
TEST_F(TargetLeft, AWeatherImportNeverEndsAsDoneWithItsDaysNotAtItsName) {
  std::string text =
      "*WEATHER DATA : Small\n\n@ INSI      LAT     LONG  ELEV   TAV   AMP REFHT WNDHT\n"
      "  SMAL   29.630  -82.370    10  20.9  13.0  2.00  3.00\n@DATE  SRAD  TMAX  TMIN  RAIN\n";
  for (int day = 1; day <= 10; ++day) {
    char line[64];
    std::snprintf(line, sizeof line, "82%03d   5.9  24.4  15.6  19.0\n", day);
    text += line;
  }
  const std::string wth = Write("TEN.WTH", text);
  const struct {
    const char* when;
    std::function<bool(const std::string& caption)> at;  // empty: right after the commit
    long days;                                           // days in the user's file after
  } moments[] = {
      {"as the file is opened", [](const std::string& c) { return c == "Opening weather file..."; },
       0},
      {"after the station row",
       [](const std::string& c) { return c == "Adding storm intensity values..."; }, 0},
      {"halfway through the days",
       [](const std::string& c) {
         return c.find("DOY =") != std::string::npos && c.size() > 6 &&
                c.compare(c.size() - 6, 6, " 5 ...") == 0;
       },
       0},
      {"just before the commit",
       [](const std::string& c) { return c == "Updating data tables..."; }, 0},
      {"right after the commit", {}, 10},
  };
  for (const Swap& swap : Swaps()) {
    for (const auto& m : moments) {
      SCOPED_TRACE(std::string(swap.what) + ", " + m.when);
      MakeTarget("Template.Wdb", "Bench.Wdb");
      bool taken = false;
      auto take = [&] {
        if (taken) return;
        taken = true;
        TakeName(swap);
      };
      if (!m.at) db::SetCommitHook([&](const std::string&) { take(); });
      wth::WeatherImportSummary s;
      {
        db::Connection wdb(target);
        s = wth::ImportWth(wdb, wth, "SMAL", [&](const std::string& caption) {
          if (m.at && m.at(caption)) take();
        });
      }
      db::SetCommitHook({});
      EXPECT_TRUE(taken);
      EXPECT_TRUE(s.failed);
      EXPECT_TRUE(s.refused);
      EXPECT_FALSE(s.committed);
      EXPECT_EQ(s.message.find("completed"), std::string::npos) << s.message;
      EXPECT_EQ(Times(s.message, kLeft), 1) << s.message;
      const std::string failed = "The file '" + wth + "' could not be imported: the file '" +
                                 target + "' is " + kLeft + ": ";
      EXPECT_EQ(s.message.rfind(failed, 0), 0u) << s.message;
      EXPECT_EQ(s.message.find("Nothing was written.") != std::string::npos, m.days == 0)
          << s.message;
      EXPECT_EQ(s.message.find("what was written is in the file that was opened") !=
                    std::string::npos,
                m.days > 0)
          << s.message;
      ExpectTheirsUntouched();
      EXPECT_EQ(Rows(Moved(swap), "Weather"), m.days);
    }
  }
}

// Every import kind, with the name taken right after its last commit: the
// rows are in the file that was opened, and the import ends failed, saying
// so, never as done.
TEST_F(TargetLeft, EveryImportSaysSoWhenItsRowsAreNoLongerAtItsName) {
  const std::string dssat = std::string(KELVO_FIXTURES_DIR) + "/dssat";
  std::vector<std::string> ids;
  const std::string sol = Write("FOUR.SOL", FourSoils(ids));
  const std::string rai = Write("UFGA.RAI", "*HOURLY RAIN : x\n@ YRDOY    HR  RAIN\n 82001     1   2.5\n");
  struct Case {
    const char* what;
    const char* templ;
    const char* table;  // a table the import fills
    long rows;          // its rows in the file that was opened
    std::function<std::pair<bool, std::string>(db::Connection&)> import;  // failed, message
    std::string says;  // how the message starts, before the file's words
  };
  const Case cases[] = {
      {"soils", "Template.Sdb", "Soil_Base", 4,
       [&](db::Connection& c) {
         const sol::SoilImportSummary s = sol::ImportSol(c, sol);
         return std::pair{s.failed && s.soilsImported == 4 && s.failedSoil.empty(), s.message};
       },
       "The import into '" + std::string() + "<target>' failed: the file is "},
      {"hourly rain", "Template.Wdb", "HourlyRain", 1,
       [&](db::Connection& c) {
         const wth::WeatherImportSummary s = wth::ImportRai(c, rai, "UFGA");
         return std::pair{s.failed && s.refused && !s.committed, s.message};
       },
       "The file '" + rai + "' could not be imported: the file '<target>' is "},
      {"experiment", "Template.Xdb", "Experiments", 1,
       [&](db::Connection& c) {
         const xfile::ImportSummary s = xfile::ImportXFile(c, dssat + "/UFGA8201.MZX");
         return std::pair{s.failed && s.refused && !s.committed, s.message};
       },
       "The file '" + dssat + "/UFGA8201.MZX' could not be imported: the file '<target>' is "},
  };
  for (const Case& c : cases) {
    for (const Swap& swap : Swaps()) {
      SCOPED_TRACE(std::string(c.what) + ", " + swap.what);
      MakeTarget(c.templ, std::string("Bench") + fs::path(c.templ).extension().string());
      // The name is taken after the last commit: the soils' fourth.
      int commits = 0;
      const int last = std::string(c.what) == "soils" ? 4 : 1;
      db::SetCommitHook([&](const std::string&) {
        if (++commits == last) TakeName(swap);
      });
      std::pair<bool, std::string> result;
      {
        db::Connection conn(target);
        result = c.import(conn);
      }
      db::SetCommitHook({});
      EXPECT_EQ(commits, last);
      EXPECT_TRUE(result.first) << result.second;
      std::string says = c.says;
      says.replace(says.find("<target>"), 8, target);
      EXPECT_EQ(result.second.rfind(says + kLeft, 0), 0u) << result.second;
      EXPECT_EQ(Times(result.second, kLeft), 1) << result.second;
      EXPECT_EQ(result.second.find("completed"), std::string::npos) << result.second;
      // The soils' tally says where they went.
      if (std::string(c.what) == "soils") {
        EXPECT_NE(result.second.find("4 soils with 32 layers imported before the failure, into "
                                     "the file that was opened, which is now at '" +
                                     Moved(swap) + "'."),
                  std::string::npos)
            << result.second;
      }
      ExpectTheirsUntouched();
      EXPECT_GE(Rows(Moved(swap), c.table), c.rows);
    }
  }
}

}  // namespace
}  // namespace kelvo
