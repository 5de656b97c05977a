// The system tables a run's rows and its soil read, looked at as the run
// sets up: one that cannot serve them ends the run before its first day,
// keeping the old results.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Paths.h"
#include "foundation/RunLog.h"
#include "harness/crop/BenchRun.h"
#include "harness/crop/RunFixture.h"

namespace kelvo::crop::test {
namespace {

namespace fs = std::filesystem;

bench::RunFigures RunAsTheBenchDoes(RunFiles& f) {
  db::Connection xdb(f.Xdb);
  db::Recordset exp(xdb, "SELECT * FROM [Experiments] WHERE [ExpID] = ?", {db::Value(f.ExpID)});
  return bench::RunBenchExperiment(exp, {f.Xdb, f.Rdb, f.Sdb, f.Wdb, f.Cdb}, 0);
}

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// A table the rows (residue, tillage, fertilizer and irrigation of the
// fixture's rotation) or the soil need, dropped, emptied, or holding only
// rows other than those the run needs: the run makes no day, keeps the
// results of the run before, names the table and its file and tells the
// rows it never reached; kelvo-bench counts the run as fatal (its exit
// status 1). Residue types are the exception: a table without the row's
// type is a warning, and the run goes on without the row.
TEST(RunSystemTables, ATableTheRunCannotReadItsRowsOrSoilInEndsItBeforeItsFirstDay) {
  struct Table {
    const char* name;
    const char* others;   // SQL leaving only rows other than those the run needs
    const char* missing;  // the report after "The system database 'F' "
    const char* none;     // the report after "The table T of the system database 'F' "
    const char* source;
  };
  const Table tables[] = {
      {"Till_Par", "DELETE FROM [Till_Par] WHERE [Code] = 'TI001'",
       "has no table Till_Par, in which the run reads the implements of its tillage rows "
       "(TImpl TI001); the run ends before its first day",
       "holds none of the implements of the run's tillage rows (TImpl TI001); the run ends "
       "before its first day",
       "[SetUpRun]"},
      {"Fert_Par", "DELETE FROM [Fert_Par] WHERE [Code] = 'FE001'",
       "has no table Fert_Par, in which the run reads the fertilizer types of its fertilizer "
       "rows (IFType FE001); the run ends before its first day",
       "holds none of the fertilizer types of the run's fertilizer rows (IFType FE001); the run "
       "ends before its first day",
       "[SetUpRun]"},
      {"Irr_Par", "DELETE FROM [Irr_Par] WHERE [Code] = 'IR001'",
       "has no table Irr_Par, in which the run reads the names of the irrigation methods of its "
       "irrigation rows (IrrCod IR001); the run ends before its first day",
       "holds none of the names of the irrigation methods of the run's irrigation rows (IrrCod "
       "IR001); the run ends before its first day",
       "[SetUpRun]"},
      {"Residue_Par", "DELETE FROM [Residue_Par] WHERE [Code] = 'RE001'",
       "has no table Residue_Par, in which the run reads the residue types of its residue rows "
       "(ResCode RE001); the run ends before its first day",
       "holds none of the residue types of the run's residue rows (ResCode RE001); the run ends "
       "before its first day",
       "[SetUpRun]"},
      {"Soil_Bio_Kinetic_Par",
       "UPDATE [Soil_Bio_Kinetic_Par] SET [Element] = CASE [Element] WHEN 'C' THEN 'X' WHEN 'N'"
       " THEN 'Y' ELSE 'Z' END",
       "has no table Soil_Bio_Kinetic_Par, in which the run reads the decay rates of the soil and "
       "of the residues; the run ends before its first day",
       "holds none of its rows C, N and P, which give the decay rates of the soil and of the "
       "residues; the run ends before its first day",
       "[Setup_Soil_Biochemistry]"},
  };
  enum class Harm { Dropped, Emptied, OtherRows };
  for (const Table& t : tables) {
    for (const Harm harm : {Harm::Dropped, Harm::Emptied, Harm::OtherRows}) {
      const std::string name = std::string(t.name) + "_" + std::to_string(static_cast<int>(harm));
      SCOPED_TRACE(name);
      RunFiles f("systables_" + name);
      f.AddWeather(2001, 2002);
      f.AddExperiment(2001, 1, 2, 1);
      f.AddRotation();
      const std::string gdb = f.Folder + "/Kelvo.Gdb";
      fs::copy_file(SystemDbPath, gdb);  // the pristine one RunFiles points at
      SystemDbPath = gdb;
      const bench::RunFigures before = RunAsTheBenchDoes(f);
      ASSERT_FALSE(before.Fatal) << before.FirstProblem;
      const long rows = f.Count("SELECT COUNT(*) FROM [Results]");
      const long seasons = f.Count("SELECT COUNT(*) FROM [Results_Seasonal]");
      const double sum = f.Number("SELECT TOTAL([ESAC] + [dbnum]) FROM [Results]");
      ASSERT_EQ(rows, 730);
      ASSERT_EQ(seasons, 2);

      if (harm == Harm::Dropped) f.Exec(gdb, std::string("DROP TABLE [") + t.name + "]");
      if (harm == Harm::Emptied) f.Exec(gdb, std::string("DELETE FROM [") + t.name + "]");
      if (harm == Harm::OtherRows) f.Exec(gdb, t.others);
      const bench::RunFigures after = RunAsTheBenchDoes(f);
      if (std::string(t.name) == "Residue_Par" && harm != Harm::Dropped) {
        // A residue type the table lacks skips its row, told on its day.
        EXPECT_FALSE(after.Fatal) << after.FirstProblem;
        EXPECT_EQ(after.Days, 730);
        EXPECT_TRUE(Has(StatusWindow().ListError(),
                        "Residue row 1: Residue type RE001 is undefined (ResCode), row not "
                        "applied"));
        continue;
      }
      EXPECT_TRUE(after.Fatal);  // kelvo-bench's exit status 1
      EXPECT_EQ(after.Days, 0);
      EXPECT_FALSE(after.SavedResults);
      EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
      // The old results, as they were.
      EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), rows);
      EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Seasonal]"), seasons);
      EXPECT_EQ(f.Number("SELECT TOTAL([ESAC] + [dbnum]) FROM [Results]"), sum);
      const std::vector<std::string>& errors = StatusWindow().ListError();
      const std::string report =
          harm == Harm::Dropped
              ? "* FATAL ERROR: The system database '" + gdb + "' " + t.missing + " " + t.source
              : "* FATAL ERROR: The table " + std::string(t.name) + " of the system database '" +
                    gdb + "' " + t.none + " " + t.source;
      EXPECT_EQ(std::count(errors.begin(), errors.end(), report), 1) << errors.size();
      EXPECT_TRUE(Has(errors, "Rows the run never reached, as it ended with a fatal error on "
                              "01-JAN-2001, not applied: Planting row 1 of rotation component"));
      EXPECT_FALSE(Has(errors, "unexpected failure"));
      EXPECT_FALSE(Has(StatusWindow().ListEvents(), "Started component"));
    }
  }
}

// A table that holds one code the rows need serves them: a code it lacks
// skips its row, told on its day, and the run goes on.
TEST(RunSystemTables, ATableHoldingOneCodeTheRowsNeedLetsTheRunGoOn) {
  RunFiles f("systables_one_code");
  f.AddWeather(2001, 2002);
  f.AddExperiment(2001, 1, 2, 1);
  f.AddRotation();
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Fertilizer_App] ([ExpID], [RcID], [Year], [DOY], [IFType], [DFert],"
         " [ANFer]) VALUES (?, 20260101120001, 2001, 150, 'FE099', 5, 30)",
         {db::Value(f.ExpID)});
  const bench::RunFigures ran = RunAsTheBenchDoes(f);
  EXPECT_FALSE(ran.Fatal) << ran.FirstProblem;
  EXPECT_EQ(ran.Days, 730);
  EXPECT_TRUE(Has(StatusWindow().ListError(),
                  "Fertilizer row 2: Fertilizer type FE099 is undefined (IFType), row not applied"));
}

// A row that names no code still needs its table: without it the run ends
// before its first day, as it would have on the row's day.
TEST(RunSystemTables, ARowWithoutACodeNeedsItsTableToo) {
  RunFiles f("systables_no_code");
  f.AddWeather(2001, 2002);
  f.AddExperiment(2001, 1, 2, 1);
  f.AddRotation();
  f.Exec(f.Xdb, "UPDATE [Mgt_Tillage_App] SET [TImpl] = NULL");
  const std::string gdb = f.Folder + "/Kelvo.Gdb";
  fs::copy_file(SystemDbPath, gdb);
  SystemDbPath = gdb;
  f.Exec(gdb, "DROP TABLE [Till_Par]");
  const bench::RunFigures ran = RunAsTheBenchDoes(f);
  EXPECT_TRUE(ran.Fatal);
  EXPECT_EQ(ran.Days, 0);
  const std::vector<std::string>& errors = StatusWindow().ListError();
  EXPECT_EQ(std::count(errors.begin(), errors.end(),
                       "* FATAL ERROR: The system database '" + gdb +
                           "' has no table Till_Par, in which the run reads the implements of its "
                           "tillage rows; the run ends before its first day [SetUpRun]"),
            1);
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 0);
}

}  // namespace
}  // namespace kelvo::crop::test
