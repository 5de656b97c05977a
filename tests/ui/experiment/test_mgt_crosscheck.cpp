// What "Validate..." says the run will do with each management row, checked
// against what the run does, on every experiment of the public DSSAT data
// (the shared set and the coverage set, one test each): every row Validate
// says the run skips or plants nothing by, the run does not apply; every row
// whose planting Validate says ends the run, the run ends on; and every row
// the run tells it did not apply, plants nothing by or ends on, Validate
// named first with the same outcome, or named among the rows whose fate only
// the run can know. The run never tells a row it applied as not applied.
// Both sides are heard through data::SetRowToldListener, which hears each
// telling with the row it names.
#include "ExpFixture.h"

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "harness/crop/BenchRun.h"
#include "import/sol/ImportSoil.h"
#include "import/wth/ImportWeather.h"
#include "import/xfile/ImportXFile.h"
#include "model/data/MgtSeasons.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

using data::RowFate;
using RowKey = std::pair<std::string, std::int64_t>;  // table, dbnum

const char* FateName(RowFate fate) {
  switch (fate) {
    case RowFate::Applied: return "applied";
    case RowFate::NotApplied: return "not applied";
    case RowFate::PlantsNothing: return "plants nothing";
    case RowFate::EndsRun: return "ends the run";
    case RowFate::OnlyRunKnows: return "only the run knows";
    case RowFate::NotInSeason: return "not applied in a season";
  }
  return "?";
}

// What one side told of each row.
struct Heard {
  std::map<RowKey, std::set<RowFate>> fates;
  void Add(const data::RowTold& told) {
    for (std::int64_t dbnum : told.Rows) fates[{told.Table, dbnum}].insert(told.Fate);
  }
  bool Has(const RowKey& row, RowFate fate) const {
    const auto it = fates.find(row);
    return it != fates.end() && it->second.count(fate) > 0;
  }
};

// "Mgt_Irrigation_App row 3 of 'Maize'": the row as the editor's grid
// numbers it among its component's rows.
std::string RowName(const std::string& xdbPath, const RowKey& row) {
  db::Connection conn(xdbPath, db::Connection::Mode::ReadOnly);
  const std::string table = "[" + row.first + "]";
  const db::Value dbnum(row.second);
  const db::Value rc =
      conn.QueryValue("SELECT [RcID] FROM " + table + " WHERE [dbnum] = ?", {dbnum});
  const db::Value number = conn.QueryValue(
      "SELECT COUNT(*) FROM " + table + " WHERE [RcID] = ? AND [dbnum] <= ?", {rc, dbnum});
  const db::Value title =
      conn.QueryValue("SELECT [Title] FROM [Rotation_Components] WHERE [RcID] = ?", {rc});
  return row.first + " row " + number.ToText() + " of '" + title.ToText() + "'";
}

class MgtCrossCheckTest : public ExpEditorTest {
 protected:
  void TearDown() override {
    data::SetRowToldListener(nullptr);
    ExpEditorTest::TearDown();
  }

  // Imports the data set's soils, weather and experiments into files named
  // after it, validates and runs each experiment, and checks the two against
  // each other.
  void CrossCheck(const std::string& name, const fs::path& set,
                  const std::vector<fs::path>& soilFiles) {
    if (!fs::exists(set / "experiments")) GTEST_SKIP() << "no shared data at " << set;
    if (!fs::exists(dir / "crops.cdb"))
      fs::copy_file(std::string(KELVO_SCHEMA_DIR) + "/crops.cdb", dir / "crops.cdb");
    const std::string xdbPath = NewFile(name + ".Xdb");
    NewFile(name + ".Rdb");
    {
      db::Connection sdb(NewFile(name + ".Sdb"));
      for (const fs::path& f : soilFiles)
        ASSERT_FALSE(sol::ImportSol(sdb, f.string()).refused) << f;
      db::Connection wdb(NewFile(name + ".Wdb"));
      for (const auto& f : fs::directory_iterator(set / "weather")) {
        const std::string path = f.path().string();
        ASSERT_FALSE(wth::ImportWth(wdb, path, wth::StationIdOfFileName(path)).refused) << path;
      }
      db::Connection xdb(xdbPath);
      std::vector<fs::path> files;
      for (const auto& f : fs::directory_iterator(set / "experiments"))
        if (f.path().extension().string().back() == 'X') files.push_back(f.path());
      std::sort(files.begin(), files.end());
      for (const fs::path& f : files) {
        const xfile::ImportSummary s = xfile::ImportXFile(xdb, f.string());
        ASSERT_FALSE(s.refused) << f << ": " << s.message;
      }
    }
    std::vector<std::pair<double, std::string>> experiments;
    {
      db::Connection conn(xdbPath, db::Connection::Mode::ReadOnly);
      db::Recordset rs(conn, "SELECT [ExpID], [Title] FROM [Experiments] ORDER BY [dbnum]");
      for (; !rs.Eof(); rs.MoveNext())
        experiments.emplace_back(rs.GetValue(0).AsReal(), rs.GetValue(1).ToText());
    }
    const bench::BenchFiles files = bench::FilesBeside(xdbPath);
    SystemDbPath = prog + "/Kelvo.Gdb";  // the run's system database and dictionary
    Heard* hearing = nullptr;
    std::set<RowKey> applied;
    data::SetRowToldListener([&](const data::RowTold& told) {
      if (told.Fate == RowFate::Applied) {
        for (std::int64_t dbnum : told.Rows) applied.insert({told.Table, dbnum});
      } else if (hearing) {
        hearing->Add(told);
      }
    });
    std::vector<std::string> mismatches;
    int told = 0;
    for (const auto& [id, title] : experiments) {
      SCOPED_TRACE(title);
      // Validate, as the user presses it.
      Heard validation;
      hearing = &validation;
      MainFileList().Path = dir.path.string();
      ui.messages.clear();
      w = OpenExpEditor(xdbPath, id, title);
      ASSERT_TRUE(w) << (ui.messages.empty() ? "" : ui.messages.back().text);
      QTest::mouseClick(w->cmdValidateExp, Qt::LeftButton);
      for (const auto& m : ui.messages) ADD_FAILURE() << m.text;
      EXPECT_EQ(StatusWindow().Caption(), " Validation completed.");
      CloseStatusWindow();
      delete w.data();
      // The run, as the experiment list and kelvo-bench run it; the output
      // interval of a year is enough for management, which writes nothing.
      Heard run;
      hearing = &run;
      applied.clear();
      bench::RunFigures figures;
      {
        db::Connection conn(xdbPath);
        db::Recordset exp(conn, "SELECT * FROM [Experiments] WHERE [ExpID] = ?", {db::Value(id)});
        figures = bench::RunBenchExperiment(exp, files, 365);
      }
      EXPECT_EQ(figures.FirstProblem.rfind("validation: ", 0), std::string::npos)
          << figures.FirstProblem;
      hearing = nullptr;
      auto mismatch = [&, expTitle = title](const RowKey& row, const std::string& what) {
        mismatches.push_back(expTitle + ": " + RowName(xdbPath, row) + ": " + what);
      };
      for (const auto& [row, fates] : validation.fates) {
        for (RowFate fate : fates) {
          ++told;
          if ((fate == RowFate::NotApplied || fate == RowFate::PlantsNothing) && applied.count(row))
            mismatch(row, std::string("Validate: ") + FateName(fate) + "; the run applied it");
          if (fate == RowFate::EndsRun && !figures.Fatal)
            mismatch(row, "Validate: the run ends with a fatal error; the run ended without one");
        }
      }
      for (const auto& [row, fates] : run.fates) {
        for (RowFate fate : fates) {
          ++told;
          if (fate == RowFate::NotApplied && applied.count(row))
            mismatch(row, "the run told it not applied, and applied it");
          if (!validation.Has(row, fate) && !validation.Has(row, RowFate::OnlyRunKnows))
            mismatch(row, std::string("the run: ") + FateName(fate) +
                              "; Validate named it not so first");
        }
      }
    }
    std::printf("%s: %zu experiments, %d tellings of rows, %zu mismatches\n", name.c_str(),
                experiments.size(), told, mismatches.size());
    for (const std::string& m : mismatches) std::printf("  %s\n", m.c_str());
    EXPECT_TRUE(mismatches.empty())
        << mismatches.size() << " rows where Validate and the run differ";
  }
};

const fs::path kData = fs::path(KELVO_SHARED_DATA_DIR);

std::vector<fs::path> SoilFilesOf(const fs::path& set) {
  std::vector<fs::path> files;
  if (!fs::exists(set / "soil")) return files;
  for (const auto& f : fs::directory_iterator(set / "soil")) files.push_back(f.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(MgtCrossCheckTest, ValidateNamesWhatTheRunDoesOnTheSharedSet) {
  CrossCheck("shared", kData / "dssat", SoilFilesOf(kData / "dssat"));
}

// The coverage set takes its generic soils from the shared set's SOIL.SOL.
TEST_F(MgtCrossCheckTest, ValidateNamesWhatTheRunDoesOnTheCoverageSet) {
  std::vector<fs::path> soils = SoilFilesOf(kData / "dssat-coverage");
  soils.insert(soils.begin(), kData / "dssat" / "soil" / "SOIL.SOL");
  CrossCheck("coverage", kData / "dssat-coverage", soils);
}

}  // namespace
}  // namespace kelvo::test
