// Tests of the weather-modification reset and the code-name lookup.
#include <gtest/gtest.h>

#include "model/data/DataFixtures.h"
#include "model/data/EnvMod.h"
#include "model/data/Management.h"

namespace kelvo::data {
namespace {

using test::InsertRow;
using test::OpenCopy;

TEST(InitEnvModRecord, ClearsEveryPairToAddZero) {
  EnvMod env;
  env.Active = true;
  env.TxFac = "M";
  env.TxAdj = 1.1f;
  env.Spare2Fac = "R";
  env.DayAdj = 3;
  InitEnvModRecord(env);
  EXPECT_FALSE(env.Active);
  for (const std::string* fac : {&env.RadFac, &env.TxFac, &env.TnFac, &env.PrcFac,
                                 &env.Spare1Fac, &env.Spare2Fac, &env.DayFac})
    EXPECT_EQ(*fac, "A");
  for (float adj : {env.RadAdj, env.TxAdj, env.TnAdj, env.PrcAdj, env.Spare1Adj, env.Spare2Adj,
                    env.DayAdj})
    EXPECT_EQ(adj, 0);
}

TEST(LookupCodeName, FindsTheTrimmedCodeAndOtherwiseGivesUnknown) {
  TempDir dir;
  db::Connection gdb = OpenCopy(dir, "Kelvo.Gdb");
  gdb.Execute("DELETE FROM [Irr_Par]");
  InsertRow(gdb, "Irr_Par", {"Code", "Name"}, {"IR001", "Furrow, mm"});
  InsertRow(gdb, "Irr_Par", {"Code", "Name"}, {"IR'02", "Quoted code"});
  InsertRow(gdb, "Irr_Par", {"Code", "Name"}, {"IR003", db::Value()});
  struct Case {
    std::string table, code, name;
  };
  const Case cases[] = {
      {"Irr_Par", "IR001", "Furrow, mm"},
      {" Irr_Par ", "IR001 ", "Furrow, mm"},  // blanks around table and code
      {"irr_par", "ir001", "Furrow, mm"},      // letter case ignored
      {"Irr_Par", "IR'02", "Quoted code"},     // a quote in the code is only data
      {"Irr_Par", "IR999", "unknown"},
      {"Irr_Par", "IR003", "unknown"},         // empty name
      {"Soil_Bio_Kinetic_Par", "C", "unknown"},  // not a parameter table
      {"Irr_Par]; DROP TABLE [Irr_Par", "IR001", "unknown"},
  };
  MgtDb mgt(gdb, gdb, gdb);
  for (const Case& c : cases) {
    std::string name = "previous";
    LookupCodeName(gdb, c.table, c.code, name);
    EXPECT_EQ(name, c.name) << c.table << " " << c.code;
    // The run's kept names: the same on the first and on a later day.
    for (int day = 1; day <= 2; ++day) {
      name = "previous";
      mgt.Reads.CodeName(c.table, c.code, name);
      EXPECT_EQ(name, c.name) << c.table << " " << c.code << " day " << day;
    }
  }
  EXPECT_EQ(gdb.QueryValue("SELECT COUNT(*) FROM [Irr_Par]").ToNumber(), 3);

  // A name that could not be read is asked for again; one read stays.
  gdb.Execute("ALTER TABLE [Irr_Par] RENAME TO [Irr_Par_Away]");
  std::string name;
  mgt.Reads.CodeName("Irr_Par", "IR777", name);
  EXPECT_EQ(name, "unknown");
  EXPECT_TRUE(test::RunLogHas("Name of IR777 not read from Irr_Par"));
  mgt.Reads.CodeName("Irr_Par", "IR001", name);
  EXPECT_EQ(name, "Furrow, mm");
  gdb.Execute("ALTER TABLE [Irr_Par_Away] RENAME TO [Irr_Par]");
  InsertRow(gdb, "Irr_Par", {"Code", "Name"}, {"IR777", "Back again"});
  mgt.Reads.CodeName("Irr_Par", "IR777", name);
  EXPECT_EQ(name, "Back again");
}

}  // namespace
}  // namespace kelvo::data
