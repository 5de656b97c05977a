// Import of DSSAT time-series files of measured data: the stored names of the
// codes, the public maize file after its experiment file, and a small
// hand-made file with every kind of bad line, each checked on the rows of a
// fresh experiment database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Calendar.h"
#include "foundation/TextFile.h"
#include "import/ImportTestDb.h"
#include "import/tfile/ImportTFile.h"
#include "import/xfile/ImportXFile.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace fs = std::filesystem;
using kelvo::DateSerial;
using kelvo::db::Value;
using namespace kelvo::tfile;

namespace {

const fs::path kFixtures = fs::path(KELVO_FIXTURES_DIR) / "dssat";

class TFileTest : public ImportTestDb {
 protected:
  TFileTest() : ImportTestDb("Template.Xdb") {}

  // The experiments of the public maize file, in treatment order (ids from
  // 101 on, shared with their rotation components).
  std::vector<double> ImportMaizeExperiments() {
    kelvo::xfile::ImportOptions options;
    options.newId = [this](double& id) {
      id = ++nextId;
      return true;
    };
    auto x = kelvo::xfile::ImportXFile(*db, (kFixtures / "UFGA8201.MZX").string(), options);
    EXPECT_TRUE(x.committed) << x.message;
    EXPECT_EQ(x.experiments, 6);
    std::vector<double> ids;
    kelvo::db::Recordset rs(*db, "SELECT [ExpID] FROM [Experiments] ORDER BY [dbnum]");
    for (; !rs.Eof(); rs.MoveNext()) ids.push_back(rs.GetValue(0).AsReal());
    return ids;
  }
  void AddExperiment(double id, const std::string& title) {
    db->Execute("INSERT INTO [Experiments] ([ExpID], [Title]) VALUES (?, ?)", {id, title});
  }
  long Values(double exp, const std::string& name) {
    return Count("Measured_Data", "[ExpID] = ? AND [FieldName] = ?", {exp, name});
  }
  Value ValueOn(double exp, const std::string& name, double date) {
    return db->QueryValue(
        "SELECT [Value] FROM [Measured_Data] WHERE [ExpID] = ? AND [FieldName] = ? AND [Date] = ?",
        {exp, name, date});
  }

  double nextId = 100;
};

TEST(TFileNames, CodesWithAResultsFieldAreStoredUnderItsName) {
  struct Case {
    const char* code;
    const char* name;
    double factor;
    bool resultsField;
  };
  const Case cases[] = {
      {"LAID", "LAI", 1, true},        {"laid", "LAI", 1, true},
      {"CWAD", "CWAD", 1, true},       {"GWAD", "GWAD", 1, true},
      {"RDPD", "RootDep", 100, true},  {"SW1D", "SW( 1)", 1, true},
      {"SW0D", "SW( 10)", 1, true},    {"TS3D", "ST( 3)", 1, true},
      {"SWTD", "SWTD", 1, false},      {"VN%D", "VN%D", 1, false},
      {"RL1D", "RL1D", 1, false},      {"SWXD", "SWXD", 1, true},
  };
  for (const Case& c : cases) {
    StoredVariable v = StoredVariableOf(c.code);
    EXPECT_EQ(v.name, c.name) << c.code;
    EXPECT_EQ(v.factor, c.factor) << c.code;
    EXPECT_EQ(v.resultsField, c.resultsField) << c.code;
  }
  EXPECT_EQ(ExperimentCodeOf("/data/UFGA8201.MZT"), "UFGA8201MZ");
  EXPECT_EQ(ExperimentCodeOf("ufga8201.mzt"), "UFGA8201MZ");
  EXPECT_EQ(ExperimentCodeOf("NOEXT"), "");
}

// The public maize file: six treatments, two column lines, 1752 values and
// 648 missing ones; every treatment has 13 leaf area and 13 grain values.
TEST_F(TFileTest, PublicMaizeFileFillsItsSixExperiments) {
  const std::vector<double> exps = ImportMaizeExperiments();
  ASSERT_EQ(exps.size(), 6u);
  TFileImportSummary s = ImportTFile(*db, (kFixtures / "UFGA8201.MZT").string());
  ASSERT_TRUE(s.committed) << s.message;
  EXPECT_FALSE(s.refused);
  EXPECT_EQ(s.fileCode, "UFGA8201MZ");
  EXPECT_EQ(s.valuesAdded, 1752);
  EXPECT_EQ(s.valuesUpdated, 0);
  EXPECT_EQ(s.missingValues, 648);
  EXPECT_EQ(s.linesSkipped, 0);
  EXPECT_TRUE(s.treatmentsWithoutExperiment.empty());
  EXPECT_EQ(s.experimentsOfTreatment.size(), 6u);
  EXPECT_EQ(Count("Measured_Data"), 1752);
  for (double exp : exps) {
    EXPECT_EQ(Values(exp, "LAI"), 13) << exp;
    EXPECT_EQ(Values(exp, "GWAD"), 13) << exp;
    EXPECT_EQ(Values(exp, "SW( 1)"), 2) << exp;
  }
  // Treatment 1, 30 March 1982 (82089): LAID 0.17, CWAD 88; 8 July (82189): GWAD 2002.
  EXPECT_DOUBLE_EQ(ValueOn(exps[0], "LAI", DateSerial(1982, 1, 89)).AsReal(), 0.17);
  EXPECT_DOUBLE_EQ(ValueOn(exps[0], "CWAD", DateSerial(1982, 1, 89)).AsReal(), 88);
  EXPECT_DOUBLE_EQ(ValueOn(exps[0], "GWAD", DateSerial(1982, 1, 189)).AsReal(), 2002);
  EXPECT_EQ(Values(exps[0], "VN%D"), 9);
  EXPECT_NE(s.message.find("1752 values"), std::string::npos) << s.message;
  EXPECT_NE(s.message.find("LAID as LAI"), std::string::npos) << s.message;
  EXPECT_NE(s.message.find("648 missing values"), std::string::npos) << s.message;

  // Importing again replaces the values: nothing is added twice.
  TFileImportSummary again = ImportTFile(*db, (kFixtures / "UFGA8201.MZT").string());
  ASSERT_TRUE(again.committed) << again.message;
  EXPECT_EQ(again.valuesAdded, 0);
  EXPECT_EQ(again.valuesUpdated, 1752);
  EXPECT_EQ(Count("Measured_Data"), 1752);
}

// Every kind of line a time-series file may hold, under two column lines.
TEST_F(TFileTest, BadLinesAndValuesAreSkippedAndCounted) {
  AddExperiment(1, "TEST0101MZ A TRIAL - 1");
  AddExperiment(2, "test0101mz - 2");
  AddExperiment(3, "OTHER0101MZ A TRIAL - 3");     // another file's experiment
  AddExperiment(4, "TEST0101MZX A TRIAL - 1");     // another code
  db->Execute("INSERT INTO [Measured_Data] ([ExpID], [FieldName], [Date], [Value]) "
              "VALUES (1, 'lai', ?, 9)",
              {DateSerial(2001, 1, 20)});
  // Values right-aligned in columns of six, as DSSAT writes them.
  auto row = [](std::vector<std::string> values) {
    std::string line;
    for (const auto& v : values) line += std::string(v.size() < 6 ? 6 - v.size() : 0, ' ') + v;
    return line + "\n";
  };
  const std::string path = Write(
      "TEST0101.MZT",
      "*EXP. DATA (T): SOME OTHER CODE\n"
      "! a comment\n"
      "@TRNO   DATE  LAID  CWAD  HWAD\n" +
          row({"1", "01020", "1.50", "100", "."}) +          // replaces the stored 'lai'
          row({"1", "01030", "", "200", "-99"}) +            // blank LAID: cut by column
          row({"1", "01040", "2.00", "300", "text"}) +       // text under HWAD
          row({"1", "01050", "0", "-99.00", "5"}) +          // LAID and CWAD run together
          row({"2", "01020", "0.50", "-99", "-99.0"}) +
          row({"3", "01020", "0.70", "70", "7"}) +           // no experiment 3
          row({"x", "01020", "0.70", "70", "7"}) +           // no treatment number
          row({"1", "01400", "0.70", "70", "7"}) +           // day 400
          "     1 01060  0.70    70     7                 99\n"  // text after the last column
          "@TRNO   DATE  SW1D\r\n"
          "     1  1070 0.250\r\n"                            // yyddd without its leading zero
          "@TRNO  XDAY  SW2D\n"
          "     1  1080 0.300\n");
  TFileImportSummary s = ImportTFile(*db, path);
  ASSERT_TRUE(s.committed) << s.message;
  EXPECT_EQ(s.fileCode, "TEST0101MZ");
  EXPECT_EQ(s.treatmentsWithoutExperiment, std::vector<int>{3});
  EXPECT_EQ(s.experimentsOfTreatment, (std::map<int, int>{{1, 1}, {2, 1}}));
  EXPECT_EQ(s.linesSkipped, 3);  // no treatment, day 400, under the column line without DATE
  EXPECT_EQ(s.blocksSkipped, 1);
  EXPECT_EQ(s.valuesNotNumbers, 1);
  EXPECT_EQ(s.missingValues, 6);  // ".", blank, -99, -99.00, -99 and -99.0
  // Experiment 1: LAI on 20, 40, 50, 60 Jan; CWAD on 20, 30, 40, 60; HWAD on 50 and 60.
  EXPECT_EQ(Values(1, "LAI"), 4);
  EXPECT_EQ(Values(1, "CWAD"), 4);
  EXPECT_EQ(Values(1, "HWAD"), 2);
  EXPECT_DOUBLE_EQ(ValueOn(1, "LAI", DateSerial(2001, 1, 20)).AsReal(), 1.5);
  EXPECT_EQ(db->QueryValue("SELECT COUNT(*) FROM [Measured_Data] WHERE [FieldName] = 'lai' "
                           "COLLATE BINARY").AsInteger(),
            4);  // the stored spelling is kept
  EXPECT_DOUBLE_EQ(ValueOn(1, "LAI", DateSerial(2001, 1, 50)).AsReal(), 0);
  EXPECT_DOUBLE_EQ(ValueOn(1, "HWAD", DateSerial(2001, 1, 50)).AsReal(), 5);
  EXPECT_DOUBLE_EQ(ValueOn(1, "SW( 1)", DateSerial(2001, 1, 70)).AsReal(), 0.25);
  EXPECT_EQ(Values(2, "LAI"), 1);
  EXPECT_EQ(Count("Measured_Data", "[ExpID] IN (3, 4)"), 0);
  EXPECT_EQ(s.valuesUpdated, 1);
  EXPECT_EQ(s.valuesAdded, 11);
  EXPECT_NE(s.message.find("treatment 3 (no experiment of this file is titled 'TEST0101MZ ... - 3')"),
            std::string::npos)
      << s.message;
  EXPECT_NE(s.message.find("Stored under their DSSAT names: HWAD."), std::string::npos) << s.message;
  bool beyond = false;
  for (const auto& w : s.warnings) beyond |= w.find("after the last column") != std::string::npos;
  EXPECT_TRUE(beyond);
}

TEST_F(TFileTest, DatesUnderDoyMustBeFullDates) {
  AddExperiment(1, "TEST0101SG - 1");
  const std::string path = Write("TEST0101.SGT",
                                 "*EXP. DATA (T): X\n"
                                 "@TRNO    DOY   DAP  LAID\n"
                                 "     1 14205    31   2.3\n"
                                 "     1   205    31   2.4\n");
  TFileImportSummary s = ImportTFile(*db, path);
  ASSERT_TRUE(s.committed) << s.message;
  EXPECT_EQ(s.linesSkipped, 1);
  EXPECT_EQ(Values(1, "LAI"), 1);
  EXPECT_EQ(Count("Measured_Data", "[FieldName] = 'DAP'"), 0);  // a time column, not a variable
  EXPECT_DOUBLE_EQ(ValueOn(1, "LAI", DateSerial(2014, 1, 205)).AsReal(), 2.3);
}

// A line cut by the columns of its heading counts them in characters: an
// accented name moves none of the columns after it, in either encoding.
TEST_F(TFileTest, AccentedColumnNameMovesNoColumn) {
  AddExperiment(1, "TEST0101MZ - 1");
  const std::string text =
      "*EXP. DATA (T): X\n"
      "@TRNO   DATE  \xC3\x89TAT  LAID\n"  // "ÉTAT" in UTF-8
      "     1 01020      12.345\n";       // ÉTAT blank: the line is cut by column
  for (bool windows1252 : {false, true}) {
    SCOPED_TRACE(windows1252 ? "Windows-1252" : "UTF-8");
    db->Execute("DELETE FROM [Measured_Data]");
    TFileImportSummary s = ImportTFile(
        *db, Write("TEST0101.MZT", windows1252 ? kelvo::Utf8ToCp1252(text) : text));
    ASSERT_TRUE(s.committed) << s.message;
    EXPECT_EQ(s.linesSkipped, 0) << s.message;
    EXPECT_DOUBLE_EQ(ValueOn(1, "LAI", DateSerial(2001, 1, 20)).AsReal(), 12.345);
    EXPECT_EQ(Count("Measured_Data"), 1);
  }
}

TEST_F(TFileTest, RefusedFilesWriteNothing) {
  AddExperiment(1, "TEST0101MZ - 1");
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"TEST0101.MZT", "$WEATHER DATA : X\n@ INSI  LAT\n"},
      {"TEST0101.MZT", "*EXP. DATA (A): X\n@TRNO  HWAM\n     1  5000\n"},
      {"TEST0101.MZT", ""},
  };
  for (const Case& c : cases) {
    TFileImportSummary s = ImportTFile(*db, Write(c.name, c.text));
    EXPECT_TRUE(s.refused) << c.text;
    EXPECT_FALSE(s.committed);
    EXPECT_EQ(s.message.rfind(kNotATFile, 0), 0u) << s.message;
  }
  TFileImportSummary missing = ImportTFile(*db, dir / "NONE.MZT");
  EXPECT_TRUE(missing.refused);
  EXPECT_NE(missing.message.find("could not be read"), std::string::npos) << missing.message;
  EXPECT_EQ(Count("Measured_Data"), 0);
}

TEST_F(TFileTest, NoMatchingExperimentWritesNothingAndSaysWhy) {
  AddExperiment(1, "Renamed by the user");
  TFileImportSummary s = ImportTFile(
      *db, Write("TEST0101.MZT", "*EXP. DATA (T): X\n@TRNO   DATE  LAID\n     1 01020  1.5\n"));
  EXPECT_FALSE(s.committed);
  EXPECT_FALSE(s.refused);
  EXPECT_EQ(s.message.rfind("Nothing was imported from 'TEST0101.MZT'.", 0), 0u) << s.message;
  EXPECT_NE(s.message.find("treatment 1"), std::string::npos);
}

TEST_F(TFileTest, DatabaseFailureRollsBackEverything) {
  AddExperiment(1, "TEST0101MZ - 1");
  AddExperiment(2, "TEST0101MZ - 2");
  // A trigger refuses the second experiment's rows after the first's are written.
  db->Execute("CREATE TRIGGER [refuse] BEFORE INSERT ON [Measured_Data] WHEN NEW.[ExpID] = 2 "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  TFileImportSummary s = ImportTFile(
      *db, Write("TEST0101.MZT", "*EXP. DATA (T): X\n@TRNO   DATE  LAID\n     1 01020  1.5\n"
                                 "     2 01020  1.7\n"));
  EXPECT_TRUE(s.refused);
  EXPECT_FALSE(s.committed);
  EXPECT_NE(s.message.find("nothing was imported"), std::string::npos) << s.message;
  EXPECT_EQ(Count("Measured_Data"), 0);
}

}  // namespace

namespace {

// Every public time-series file beside its experiment file: each imports into
// the experiments made from its experiment file. Prints the counts per file.
TEST_F(TFileTest, EveryPublicTimeSeriesFileFindsItsExperiments) {
  const fs::path shared(KELVO_SHARED_DATA_DIR);
  std::vector<std::pair<fs::path, fs::path>> pairs;
  for (const char* set : {"dssat", "dssat-coverage"}) {
    if (!fs::exists(shared / set / "observed")) continue;
    for (const auto& e : fs::directory_iterator(shared / set / "observed")) {
      std::string ext = e.path().extension().string();
      if (ext.size() != 4 || ext.back() != 'T') continue;
      fs::path x = shared / set / "experiments" / e.path().filename();
      x.replace_extension(ext.substr(0, 3) + "X");
      if (fs::exists(x)) pairs.emplace_back(x, e.path());
    }
  }
  if (pairs.empty()) GTEST_SKIP() << "no shared DSSAT data";
  std::sort(pairs.begin(), pairs.end());
  for (const auto& [x, t] : pairs) {
    db->Execute("DELETE FROM [Experiments]");
    db->Execute("DELETE FROM [Measured_Data]");
    kelvo::xfile::ImportOptions options;
    options.newId = [this](double& id) {
      id = ++nextId;
      return true;
    };
    auto xs = kelvo::xfile::ImportXFile(*db, x.string(), options);
    ASSERT_TRUE(xs.committed) << x;
    TFileImportSummary s = ImportTFile(*db, t.string());
    int experiments = 0;
    for (const auto& [n, e] : s.experimentsOfTreatment) experiments += e;
    std::printf("%-14s %5d values  %2d experiments  %4ld LAI  %4ld GWAD  %5d missing  %3d not numbers"
                "  %3d lines skipped  treatments without experiment: %zu\n",
                t.filename().c_str(), s.valuesAdded, experiments, Count("Measured_Data", "[FieldName] = 'LAI'"),
                Count("Measured_Data", "[FieldName] = 'GWAD'"), s.missingValues, s.valuesNotNumbers,
                s.linesSkipped, s.treatmentsWithoutExperiment.size());
    EXPECT_TRUE(s.committed) << t << "\n" << s.message;
    EXPECT_EQ(Count("Measured_Data"), s.valuesAdded) << t;
  }
}

}  // namespace
