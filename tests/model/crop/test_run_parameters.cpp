// The run parameters' checks and the run mode's switches, which the
// experiment editor and the headless runs share.
#include <gtest/gtest.h>

#include "foundation/FindFiles.h"
#include "foundation/Globals.h"
#include "harness/crop/BenchRun.h"
#include "harness/crop/RunFixture.h"
#include "model/crop/RunParameters.h"

namespace kelvo::crop {
namespace {

// The first switch holding Y, read as phosphorus, nitrogen, water, fixes the mode as 0, 1 or 2,
// and 3 means none does. The flags then follow from the mode alone, so a stored Y, N, N turns
// nitrogen and water on as well.
TEST(RunMode, StoredSwitchesGiveTheModeAndTheFlags) {
  struct Case {
    db::Value pho, nit, wat;
    int mode;
    bool p, n, w;
  };
  // The second row shows that a lower-case y counts as Y, and the last that null switches act like
  // N and give mode 3.
  const Case cases[] = {
      {"Y", "Y", "Y", 0, true, true, true},  {"y", "N", "N", 0, true, true, true},
      {"N", "Y", "N", 1, false, true, true}, {"N", "N", "Y", 2, false, false, true},
      {"N", "N", "N", 3, false, false, false}, {db::Value(), db::Value(), db::Value(), 3, false, false, false},
  };
  for (const Case& c : cases) {
    const int mode = RunModeOfSwitches(c.pho, c.nit, c.wat);
    EXPECT_EQ(mode, c.mode);
    // The flags are globals that outlast each case, so the mode has to be applied before they are
    // read; otherwise they would still show the case before.
    ApplyModelSwitches(mode);
    EXPECT_EQ(PhosphorusOn, c.p);
    EXPECT_EQ(NitrogenOn, c.n);
    EXPECT_EQ(WaterBalanceOn, c.w);
  }
  // The way back from a mode gives the switches in their full form: N, Y, N is mode 1, and mode 1
  // comes back as N, Y, Y.
  const RunSwitches one = SwitchesOfMode(1);
  EXPECT_STREQ(one.ISwPho, "N");
  EXPECT_STREQ(one.ISwNit, "Y");
  EXPECT_STREQ(one.ISwWat, "Y");
}

// The checks run in the order year, day, number of years, output frequency, and stop at the first
// failure: the row 0, 400, 0, 0 breaks all four rules but reports the year only.
TEST(RunParameters, FirstFailingCheckNamesItsParameterAndMessage) {
  struct Case {
    const char *syear, *sdoy, *nyrs, *frop;
    // Compared with the enum cast to int, so reordering RunParameter's members means renumbering
    // these cases.
    int which;  // position in RunParameter; -1: passes
    const char* message;
  };
  const Case cases[] = {
      {"1992", "1", "2", "1", -1, ""},
      {"1992", "366", "2", "1", -1, ""},
      {"abc", "1", "2", "1", 0, "Start year must be identified."},
      {"0", "400", "0", "0", 0, "Start year must be identified."},
      {"1992", "0", "2", "1", 1, "Valid Start day of year (DOY) must be entered."},
      {"1992", "367", "2", "1", 1, "Valid Start day of year (DOY) must be entered."},
      {"1992", "1", "", "1", 2, "Number of years must be identified."},
      {"1992", "1", "2", "-1", 3, "Output frequency (days) must be identified."},
  };
  for (const Case& c : cases) {
    const auto failure = CheckRunParameters(c.syear, c.sdoy, c.nyrs, c.frop);
    if (c.which < 0) {
      EXPECT_FALSE(failure) << c.syear << " " << c.sdoy;
      continue;
    }
    // An assertion rather than an expectation, because the lines below dereference the failure.
    ASSERT_TRUE(failure) << c.syear << " " << c.sdoy;
    EXPECT_EQ(static_cast<int>(failure->parameter), c.which);
    EXPECT_EQ(failure->message, c.message);
  }
}

// kelvo-bench checks an experiment's stored run parameters and sets its
// switches as the editor does: a parameter is the whole number its field
// holds, rounded halves to even, so a stored 0.4 is refused as 0 is and
// 366.4 passes as 366.
TEST(RunParameters, KelvoBenchJudgesStoredValuesAsTheEditorDoes) {
  test::RunFiles f("benchparams");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 7, false, false, false);
  // The component and its planting row are there so that a row with good parameters passes the
  // whole validation; without them the cases expecting an empty message would be refused for a
  // missing component or planting.
  f.Exec(f.Xdb,
         "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
         " [IHarI]) VALUES (?, 1, 1, 'Maize', 'R', 'R')",
         {db::Value(f.ExpID)});
  f.Exec(f.Xdb,
         "INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [CropMod], [SpeciesID]) VALUES"
         " (?, 1, 'S', 'MZ')",
         {db::Value(f.ExpID)});
  // Halves go to the even neighbour: 366.5 becomes 366 and passes, 367.5 becomes 368 and is
  // refused, 0.5 becomes 0 and is refused. Day 366 passes although 2001 has 365 days, so the upper
  // limit does not depend on the year.
  const struct {
    const char* set;  // SQL assignments on the experiment row
    const char* message;  // "": passes
  } cases[] = {
      {"[SYear] = 2001", ""},
      {"[SYear] = 0.4", "Start year must be identified."},
      {"[SDOY] = 366.4", ""},
      {"[SDOY] = 366.5", ""},
      {"[SDOY] = 367.5", "Valid Start day of year (DOY) must be entered."},
      {"[SDOY] = 0.5", "Valid Start day of year (DOY) must be entered."},
      {"[NYrs] = 0.5", "Number of years must be identified."},
      {"[NYrs] = 1.4", ""},
      {"[Frop] = 0.4", "Output frequency (days) must be identified."},
      {"[Frop] = 'abc'", "Output frequency (days) must be identified."},
  };
  const bench::BenchFiles files{f.Xdb, f.Rdb, f.Sdb, f.Wdb, f.Cdb};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    // Puts all four parameters back to passing values, so that each case fails, if at all, by its
    // own assignment and not by one left from the case before.
    f.Exec(f.Xdb, "UPDATE [Experiments] SET [SYear] = 2001, [SDOY] = 1, [NYrs] = 1, [Frop] = 7");
    f.Exec(f.Xdb, std::string("UPDATE [Experiments] SET ") + c.set);
    db::Connection xdb(f.Xdb, db::Connection::Mode::ReadOnly);
    db::Recordset exp(xdb, "SELECT * FROM [Experiments]");
    std::string message;
    // An empty expected message means the row must pass; the next line also requires that a pass
    // leaves the message empty.
    EXPECT_EQ(bench::ValidateBenchExperiment(exp, files, message), !*c.message) << message;
    EXPECT_EQ(message, c.message);
  }
  // The switches of the stored run mode: the first "Y" of phosphorus,
  // nitrogen and water decides, whatever follows it.
  const struct {
    const char *pho, *nit, *wat;
    bool p, n, w;
  } modes[] = {{"y", "N", "N", true, true, true},
               {"N", "Y", "N", false, true, true},
               {"N", "N", "Y", false, false, true},
               {"N", "N", "N", false, false, false}};
  // The last case above left the text abc in the output frequency, which would make every
  // validation below fail.
  f.Exec(f.Xdb, "UPDATE [Experiments] SET [Frop] = 7");
  for (const auto& m : modes) {
    SCOPED_TRACE(std::string(m.pho) + m.nit + m.wat);
    f.Exec(f.Xdb, "UPDATE [Experiments] SET [ISwPho] = ?, [ISwNit] = ?, [ISwWat] = ?",
           {db::Value(m.pho), db::Value(m.nit), db::Value(m.wat)});
    db::Connection xdb(f.Xdb, db::Connection::Mode::ReadOnly);
    db::Recordset exp(xdb, "SELECT * FROM [Experiments]");
    std::string message;
    // The validation itself sets the global flags checked below; nothing here applies the mode
    // separately.
    ASSERT_TRUE(bench::ValidateBenchExperiment(exp, files, message)) << message;
    EXPECT_EQ(PhosphorusOn, m.p);
    EXPECT_EQ(NitrogenOn, m.n);
    EXPECT_EQ(WaterBalanceOn, m.w);
  }
}

// The field name is pasted into the SQL because a column name cannot be bound as a parameter, so
// pass only literal column names.
std::string Text(test::RunFiles& f, const char* field) {
  db::Connection xdb(f.Xdb, db::Connection::Mode::ReadOnly);
  return xdb.QueryValue(std::string("SELECT [") + field + "] FROM [Experiments]").ToText();
}

// The checks kelvo-bench makes are the editor's, with the editor's messages:
// each refusal in turn, on a row that passes every check before it.
TEST(RunChecks, KelvoBenchRefusesWithTheEditorsMessages) {
  test::RunFiles f("benchchecks");
  f.AddWeather(2001, 2001);
  // No rotation is added, so that the steps can reach the refusal for missing components and then
  // build the component and planting themselves.
  f.AddExperiment(2001, 1, 1, 7);
  const bench::BenchFiles files{f.Xdb, f.Rdb, f.Sdb, f.Wdb, f.Cdb};
  // Opens the file anew on each call, after the step's SQL has run, and checks that passing and an
  // empty message go together.
  auto check = [&] {
    db::Connection xdb(f.Xdb, db::Connection::Mode::ReadOnly);
    db::Recordset exp(xdb, "SELECT * FROM [Experiments]");
    std::string message;
    const bool passed = bench::ValidateBenchExperiment(exp, files, message);
    EXPECT_EQ(passed, message.empty());
    return message;
  };
  // Read before the first step overwrites the soil, since later steps put these ids back through
  // the placeholders.
  const std::string soil = Text(f, "SoilID"), station = Text(f, "StationID");
  // Each step mends what the one before broke and breaks the next thing checked, so the order of
  // the rows must follow the order of the checks. The third restores the soil and clears the
  // station, which moves the refusal from soil to station.
  const struct {
    const char* sql;  // on the experiment file, cumulative
    // A string of its own, not a pointer, because some messages come from temporary failure
    // objects that are gone once the table is built.
    std::string message;
  } steps[] = {
      {"UPDATE [Experiments] SET [SoilID] = ' '", "A soil must be identified."},
      {"UPDATE [Experiments] SET [SoilID] = 'NOSOIL'", SoilNotFound("NOSOIL").message},
      {"UPDATE [Experiments] SET [SoilID] = '{soil}', [StationID] = NULL",
       "A weather station must be identified."},
      {"UPDATE [Experiments] SET [StationID] = 'NOST'", StationNotFound("NOST").message},
      {"UPDATE [Experiments] SET [StationID] = '{station}', [SDOY] = 367",
       "Valid Start day of year (DOY) must be entered."},
      {"UPDATE [Experiments] SET [SDOY] = 1", "Rotation components must be identified."},
      {"INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title]) SELECT [ExpID],"
       " 1, 1, 'Maize' FROM [Experiments]",
       "A planting record must be added for each rotation component."},
      {"INSERT INTO [Mgt_Planting] ([ExpID], [RcID], [CropMod], [SpeciesID]) SELECT [ExpID], 1,"
       " 'X', 'MZ' FROM [Experiments]",
       "Crop model must be identified."},
      {"UPDATE [Mgt_Planting] SET [CropMod] = 's', [SpeciesID] = NULL",
       "Species ID must be identified."},
      {"UPDATE [Mgt_Planting] SET [SpeciesID] = 'NOCROP'", CropNotFound("NOCROP").message},
      {"UPDATE [Mgt_Planting] SET [SpeciesID] = 'MZ'", ""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.sql);
    // A copy, since the placeholders are replaced in place. Only the first occurrence of each is
    // filled in, so a step may use each placeholder once.
    std::string sql = step.sql;
    for (auto [key, value] : {std::pair{std::string("{soil}"), soil},
                              std::pair{std::string("{station}"), station}})
      if (const auto at = sql.find(key); at != std::string::npos) sql.replace(at, key.size(), value);
    f.Exec(f.Xdb, sql);
    EXPECT_EQ(check(), step.message);
  }
}

}  // namespace
}  // namespace kelvo::crop
