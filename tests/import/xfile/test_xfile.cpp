// Import of DSSAT experiment and sequence files: the real public files, small
// hand-made files for the sections' columns, and bad input (a file that is
// not an experiment file, malformed lines, a database failure), each checked
// on the rows of a fresh experiment database.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "import/ImportTestDb.h"
#include "import/xfile/DssatColumns.h"
#include "import/xfile/ImportXFile.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ScriptedUi.h"

namespace fs = std::filesystem;
using kelvo::db::Connection;
using kelvo::db::Value;
using namespace kelvo::xfile;

namespace {

const fs::path kExperiments = fs::path(KELVO_SHARED_DATA_DIR) / "dssat" / "experiments";

class XFileTest : public ImportTestDb {
 protected:
  XFileTest() : ImportTestDb("Template.Xdb") {}

  // Ids 1, 2, 3, ... so that tests need not wait for the clock.
  ImportSummary Import(const std::string& path) {
    ImportOptions options;
    options.newId = [this](double& id) {
      id = ++nextId;
      return true;
    };
    options.progress = [this](const std::string& c) { captions.push_back(c); };
    return ImportXFile(*db, path, options);
  }
  ImportSummary ImportText(const std::string& text) { return Import(Write("TEST.MZX", text)); }

  Value Get(const std::string& sql, std::vector<Value> params = {}) {
    return db->QueryValue(sql, std::move(params));
  }
  std::vector<std::string> Texts(const std::string& sql) {
    std::vector<std::string> out;
    kelvo::db::Recordset rs(*db, sql);
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(rs.GetValue(0).ToText());
    return out;
  }

  double nextId = 0;
  std::vector<std::string> captions;
};

bool HaveSharedData() { return fs::exists(kExperiments); }

}  // namespace

TEST_F(XFileTest, EveryPublicExperimentFileImports) {
  if (!HaveSharedData()) GTEST_SKIP() << "no shared data at " << kExperiments;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(kExperiments)) {
    ImportSummary s = Import(entry.path().string());
    ++files;
    SCOPED_TRACE(entry.path().filename().string() + ": " + s.message);
    EXPECT_TRUE(s.committed);
    EXPECT_GT(s.experiments, 0);
    EXPECT_EQ(s.linesSkipped, 0);
    EXPECT_EQ(s.fieldWarnings, 0);
  }
  EXPECT_EQ(files, 10);
}

TEST_F(XFileTest, EveryCoverageExperimentFileImports) {
  const fs::path folder = kExperiments.parent_path().parent_path() / "dssat-coverage" / "experiments";
  if (!fs::exists(folder)) GTEST_SKIP() << "no shared data at " << folder;
  int files = 0, warnings = 0;
  // Each file's warnings of an automatic irrigation method no run applies:
  // "<file> <treatment> <method>".
  std::vector<std::string> irrigation;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".MOW") continue;
    ImportSummary s = Import(entry.path().string());
    ++files;
    SCOPED_TRACE(entry.path().filename().string() + ": " + s.message);
    EXPECT_TRUE(s.committed);
    EXPECT_GT(s.experiments, 0);
    EXPECT_EQ(s.linesSkipped, 0);
    warnings += s.fieldWarnings;
    for (const std::string& w : s.warnings) {
      if (w.rfind("Automatic irrigation: treatment ", 0) != 0) continue;
      const std::size_t number = w.find(' ', 32), method = w.find("the method '") + 12;
      irrigation.push_back(entry.path().filename().string() + " " + w.substr(32, number - 32) +
                           " " + w.substr(method, w.find('\'', method) - method));
    }
  }
  EXPECT_EQ(files, 49);
  // CAPE8405.SNX (HFRST 84001) and the three harvest lines of CAPE2002.FCX
  // (20001) give the first day of harvest as a date; the other files write 0.
  EXPECT_EQ(warnings, 4);
  // Of the seven files that irrigate automatically, three do it by a method
  // no run applies, one warning per treatment; CAPE2002.FCX, GAGR0201.SBX and
  // UAFD7465.SNX (IR001) and GACM0401.COX (IR004) give none.
  std::sort(irrigation.begin(), irrigation.end());
  EXPECT_EQ(irrigation, (std::vector<std::string>{
                            "NYCU8001.PTX 1 IBI01", "UFBR9201.TMX 1 SI001", "UFBR9601.PRX 1 SI001",
                            "UFBR9601.PRX 2 SI001", "UFBR9601.PRX 3 SI001", "UFBR9601.PRX 4 SI001",
                            "UFBR9601.PRX 5 SI001"}));
}

// ---------------------------------------------------------------------------
// Real files: the values of a few of them.

TEST_F(XFileTest, MaizeExperimentGivesItsTreatmentsAndSections) {
  if (!HaveSharedData()) GTEST_SKIP() << "no shared data at " << kExperiments;
  ImportSummary s = Import((kExperiments / "UFGA8201.MZX").string());
  ASSERT_TRUE(s.committed) << s.message;
  EXPECT_EQ(s.experiments, 6);
  EXPECT_EQ(s.components, 6);
  EXPECT_EQ(s.message.rfind("Import completed.", 0), 0u);

  EXPECT_EQ(Texts("SELECT [Title] FROM [Experiments] ORDER BY [dbnum] LIMIT 2"),
            (std::vector<std::string>{"UFGA8201MZ NIT X IRR, GAINESVILLE 2N*3I - 1",
                                      "UFGA8201MZ NIT X IRR, GAINESVILLE 2N*3I - 2"}));
  EXPECT_EQ(Get("SELECT [Person] FROM [Experiments] LIMIT 1").ToText(),
            "BENNETT,J.M. ZUR,B. HAMMOND,L.C. JONES,J.W.\r\n");
  EXPECT_EQ(Get("SELECT [Location] FROM [Experiments] LIMIT 1").ToText(),
            "Irrigation Park, University of Florida\r\n");
  EXPECT_EQ(Count("Experiments", "[StationID] = 'UFGA' AND [WSTA] = 'UFGA' AND "
                                 "[SoilID] = 'IBMZ910014'"),
            6);
  EXPECT_EQ(Count("Experiments_Notes"), 6);

  // Run settings of every experiment and timing codes of every component.
  EXPECT_EQ(Count("Experiments",
                  "[SYear] = 1982 AND [SDOY] = 56 AND [NYrs] = 1 AND [ISwWat] = 'Y' AND "
                  "[ISwPho] = 'N' AND [MeEvp] = 'R' AND [Frop] = 1"),
            6);
  EXPECT_EQ(Count("Rotation_Components",
                  "[IPltI] = 'R' AND [IIrrI] = 'R' AND [IFerI] = 'R' AND [IResI] = 'N' AND "
                  "[IHarI] = 'M' AND [ITilI] = 'N'"),
            6);

  EXPECT_EQ(Count("Mgt_Planting",
                  "[CropMod] = 'S' AND [SpeciesID] = 'MZ' AND [CultivarID] = "
                  "'IB0035' AND [Year] = 1982 AND [DOY] = 57 AND [PlMe] = 'S' "
                  "AND [RowSpc] = 61 AND [SDepth] = 7 AND [EYear] IS NULL"),
            6);
  // Initial conditions: one row and eight layers per experiment; NH4 + NO3.
  EXPECT_EQ(Count("Mgt_InitialCond", "[PrCrop] = 'MZ' AND [WResR] = 100"), 6);
  EXPECT_EQ(Count("Mgt_InitialCond_Lay"), 48);
  EXPECT_NEAR(
      Get("SELECT [INinorg] FROM [Mgt_InitialCond_Lay] WHERE [DLayrI] = 90 LIMIT 1").AsReal(), 0.7,
      1e-6);
  EXPECT_NEAR(
      Get("SELECT [SWInit] FROM [Mgt_InitialCond_Lay] WHERE [DLayrI] = 180 LIMIT 1").AsReal(),
      0.258, 1e-6);

  // Irrigation levels 1, 2, 3 have 1, 16 and 13 applications, each level two treatments.
  EXPECT_EQ(Count("Mgt_Irrigation_App"), 60);
  EXPECT_EQ(Count("Mgt_Irrigation_App",
                  "[Year] = 1982 AND [DOY] = 162 AND [Amt] = 25 AND "
                  "[IrrCod] = 'IR001'"),
            4);
  // Fertilizer levels 1 and 2 have 3 and 6 lines, each level three treatments.
  EXPECT_EQ(Count("Mgt_Fertilizer_App"), 27);
  EXPECT_EQ(Count("Mgt_Fertilizer_App",
                  "[DOY] = 137 AND [ANFer] = 126 AND [AOFer] = 0 AND "
                  "[FOCod] = '-99' AND [IFType] = 'FE001'"),
            3);
  // Placed at 10 cm: worked into the soil; no carbon in a mineral fertilizer.
  EXPECT_EQ(Count("Mgt_Fertilizer_App", "[DFert] = 10 AND [FInP] = 100 AND [ACrbFer] = 0"), 27);
  // The automatic irrigation line comes after the irrigation section: its values stand.
  EXPECT_EQ(Count("Mgt_Irrigation_Auto",
                  "[DSoil] = 30 AND [ThetaC] = 50 AND [EffIrr] = 1 AND "
                  "[IOff] = 'GS000' AND [IAMe] = 'IR001'"),
            6);
  EXPECT_EQ(Count("Mgt_Planting_Auto",
                  "[FYear] = 1982 AND [FDOY] = 50 AND [LYear] = 1982 AND [LDOY] = 64"),
            6);
  EXPECT_EQ(Count("Mgt_Harvest_Auto", "[HLYear] = 1983 AND [HLDOY] = 57 AND [HPP] = 100"), 6);
}

TEST_F(XFileTest, SequenceFileGivesOneRotationWithAllItsComponents) {
  if (!HaveSharedData()) GTEST_SKIP() << "no shared data at " << kExperiments;
  ImportSummary s = Import((kExperiments / "CHWC0012.SQX").string());
  ASSERT_TRUE(s.committed) << s.message;
  EXPECT_EQ(Count("Experiments"), 1);
  EXPECT_EQ(Get("SELECT [Title] FROM [Experiments]").ToText(),
            "CHWC0012SQ CHILLICOTHE, TX WHEAT COTTON ROTATION-IRRIGATED - 1");
  EXPECT_EQ(Count("Rotation_Components"), 17);
  std::vector<std::string> order =
      Texts("SELECT [OrderNum] || ' ' || [Title] FROM [Rotation_Components] ORDER BY [OrderNum]");
  ASSERT_EQ(order.size(), 17u);
  EXPECT_EQ(order[0], "1 Cotton11");
  EXPECT_EQ(order[9], "10 Fallow13F");
  EXPECT_EQ(order[16], "17 Cotton15");
  // The crop of each component follows its cultivar level.
  EXPECT_EQ(Texts("SELECT p.[SpeciesID] FROM [Mgt_Planting] p JOIN [Rotation_Components] r "
                  "ON p.[RcID] = r.[RcID] WHERE r.[OrderNum] IN (1, 2, 3) ORDER BY r.[OrderNum]"),
            (std::vector<std::string>{"CO", "FA", "WH"}));
  // Tillage lines reach the cotton and wheat components (dated: "R"), not the fallows.
  EXPECT_EQ(Count("Rotation_Components", "[ITilI] = 'R'"), 9);
  EXPECT_EQ(Count("Rotation_Components", "[ITilI] = 'N'"), 8);
  EXPECT_EQ(Count("Mgt_Tillage_App", "[TImpl] = 'TI034' AND [TDep] = 5"), 9);
  // Harvest: one row per component, level 10 read from two columns.
  EXPECT_EQ(Count("Mgt_Harvest_App"), 17);
  EXPECT_EQ(Count("Mgt_Harvest_App", "[Year] = 2013 AND [DOY] = 301 AND [HStg] = 'GS002'"), 1);
  // One experiment: start, years and station once; soil analysis and initial layers.
  EXPECT_EQ(Count("Experiments",
                  "[SYear] = 2011 AND [SDOY] = 1 AND [NYrs] = 6 AND "
                  "[StationID] = 'TXCH' AND [SoilID] = 'TXCL120007'"),
            1);
  EXPECT_EQ(Count("Mgt_InitialCond_Lay"), 9);
  EXPECT_EQ(Count("Mgt_SoilAnalysis", "[Year] = 2014 AND [DOY] = 110"), 1);
  EXPECT_EQ(Count("Mgt_SoilAnalysis_Lay"), 9);
  // Windows-1252 or UTF-8 text of the notes arrives as UTF-8.
  std::string notes = Get("SELECT [Notes] FROM [Experiments_Notes]").ToText();
  EXPECT_NE(notes.find("Ale\xE2\x80\x99s research program"), std::string::npos);
  EXPECT_EQ(Count("Mgt_Planting_Auto"), 17);
  EXPECT_EQ(Count("Mgt_Planting_Auto", "[LYear] = 2014 AND [LDOY] = 303"), 4);  // the four wheats
}

// ---------------------------------------------------------------------------
// Hand-made files: the columns of each section.

namespace {

// A line with each text right-aligned in its columns (c, n), blanks between.
std::string At(std::initializer_list<std::tuple<int, int, std::string>> pieces) {
  std::string line;
  for (const auto& [c, n, text] : pieces) {
    std::size_t end = static_cast<std::size_t>(c + n - 1);
    if (line.size() < end) line.resize(end, ' ');
    line.replace(end - text.size(), text.size(), text);
  }
  return line + "\r\n";
}

// A treatment line: N R O C at two columns each, the title, 13 levels of three.
std::string Treatment(int n, const std::string& title, std::vector<int> levels) {
  char buf[200];
  int len = std::snprintf(buf, sizeof buf, "%2d%2d%2d%2d %-25s", n, 1, 0, 0, title.c_str());
  for (int level : levels) len += std::snprintf(buf + len, sizeof buf - len, "%3d", level);
  return std::string(buf) + "\r\n";
}

const std::string kTreatmentHeader =
    "*TREATMENTS                        -------------FACTOR LEVELS------------\r\n"
    "@N R O C TNAME.................... CU FL SA IC MP MI MF MR MC MT ME MH SM\r\n";

}  // namespace

TEST_F(XFileTest, SectionsReachTheComponentsOfTheirLevels) {
  std::string text =
      "! a comment before the experiment line\r\n\r\n"
      "*EXP.DETAILS:   TEST0001MZ  two words   \r\n"
      "*GENERAL\r\n@PEOPLE\r\n First Person\r\n Second Person\r\n@NOTES\r\n A note\r\n" +
      kTreatmentHeader + Treatment(1, "First", {1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1}) +
      Treatment(2, "Second", {1, 1, 0, 1, 1, 0, 0, 0, 0, 2, 0, 1, 2}) +
      Treatment(1, "Third", {1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1}) +
      "*CULTIVARS\r\n@C CR INGENO CNAME\r\n 1 mz IB0035 McCurdy\r\n"
      "*FIELDS\r\n@L ID_FIELD WSTA....  FLSA  FLOB  FLDT  FLDD  FLDS  FLST SLTX  SLDP  ID_SOIL\r\n"
      " 1 UFGA0002 UFGA8201   -99     0 DR000     0     0 00000 -99    180  IBMZ910014 Field\r\n"
      "*UNKNOWN SECTION\r\n 1 whatever 12345\r\n"
      "*INITIAL CONDITIONS\r\n@C   PCR ICDAT  ICRT  ICND  ICRN  ICRE\r\n"
      " 1    MZ 82056   100     0     1     1\r\n@C  ICBL  SH2O  SNH4  SNO3\r\n" +
      At({{1, 2, "1"}, {4, 5, "5"}, {10, 5, ".086"}, {16, 5, ".5"}, {22, 5, ".1"}}) +
      At({{1, 2, "1"}, {4, 5, "15"}, {10, 5, ".2"}, {16, 5, ".6"}, {22, 5, "1.3"}}) +
      At({{1, 2, "1"}, {4, 5, "30"}, {10, 5, ".2"}, {16, 5, "-99"}, {22, 5, "-99"}}) +
      At({{1, 2, "1"}, {4, 5, "5"}, {10, 5, ".1"}, {16, 5, ".2"}, {22, 5, ".3"}}) +
      "*FERTILIZERS (INORGANIC)\r\n@F FDATE  FMCD  FACD  FDEP  FAMN  FAMP  FAMK  FAMC  FAMO  "
      "FOCD\r\n" +
      At({{1, 2, "1"},
          {4, 5, "82097"},
          {10, 5, "FE001"},
          {16, 5, "AP001"},
          {22, 5, "0"},
          {28, 5, "27"},
          {34, 5, "-99"},
          {40, 5, "0"},
          {46, 5, "0"},
          {52, 5, "1000"},
          {58, 5, "OC001"}}) +
      "*CHEMICAL APPLICATIONS\r\n" +
      At({{1, 2, "1"}, {4, 5, "82100"}, {10, 5, "CH001"}, {16, 5, "2.5"}, {22, 5, "AP003"}}) +
      At({{1, 2, "1"}, {4, 5, "82110"}, {10, 5, "CH002"}, {16, 5, "1"}, {22, 5, "AP003"}}) +
      "*TILLAGE AND ROTATIONS\r\n" +
      At({{1, 2, "1"}, {4, 5, "82100"}, {10, 5, "TI001"}, {16, 5, "15"}}) +
      At({{1, 2, "2"}, {4, 5, "20"}, {10, 5, "TI002"}, {16, 5, "10"}}) +
      "*ENVIRONMENT MODIFICATIONS\r\n" +
      At({{1, 2, "1"}, {4, 5, "82100"}, {10, 1, "A"}, {11, 4, "1.5"}, {16, 1, "M"}, {17, 4, "0"}}) +
      "*HARVEST DETAILS\r\n" +
      At({{1, 2, "1"}, {4, 5, "82200"}, {10, 5, "GS000"}, {28, 5, "100"}, {34, 5, "10"}}) +
      At({{1, 2, "1"}, {4, 5, "82210"}, {10, 5, "GS000"}, {28, 5, "100"}, {34, 5, "20"}}) +
      "*SIMULATION CONTROLS\r\n@N GENERAL     NYERS NREPS START SDATE\r\n" +
      At({{1, 2, "1"}, {4, 2, "GE"}, {16, 5, "2"}, {22, 5, "1"}, {32, 1, "S"}, {34, 5, "82056"}}) +
      At({{1, 2, "2"}, {4, 2, "GE"}, {16, 5, "3"}, {22, 5, "1"}, {32, 1, "S"}, {34, 5, "05032"}}) +
      At({{1, 2, "1"}, {4, 2, "GE"}, {16, 5, "9"}, {22, 5, "1"}, {32, 1, "S"}, {34, 5, "99001"}}) +
      "@N OUTPUTS     FNAME OVVEW SUMRY FROPT\r\n" +
      At({{1, 2, "1"}, {4, 2, "OU"}, {20, 1, "N"}, {34, 5, "365"}}) +
      "@N MANAGEMENT  PLANT IRRIG FERTI RESID HARVS\r\n" +
      At({{1, 2, "1"},
          {4, 2, "MA"},
          {20, 1, "R"},
          {26, 1, "R"},
          {32, 1, "R"},
          {38, 1, "N"},
          {44, 1, "M"}}) +
      At({{1, 2, "2"},
          {4, 2, "MA"},
          {20, 1, "A"},
          {26, 1, "N"},
          {32, 1, "N"},
          {38, 1, "N"},
          {44, 1, "R"}}) +
      "=====\r\n*CULTIVARS\r\n 1 WH IB0001 after the end mark\r\n\x1a";
  ImportSummary s = ImportText(text);
  ASSERT_TRUE(s.committed) << s.message;
  EXPECT_EQ(s.linesSkipped, 0) << s.message;
  EXPECT_EQ(s.fileTitle, "TEST0001MZ  two words");

  // Treatment numbers 1, 2, 1 make three experiments; OrderNum counts on.
  EXPECT_EQ(Texts("SELECT [Title] FROM [Experiments] ORDER BY [dbnum]"),
            (std::vector<std::string>{"TEST0001MZ  two words - 1", "TEST0001MZ  two words - 2",
                                      "TEST0001MZ  two words - 1"}));
  EXPECT_EQ(Texts("SELECT [OrderNum] || [Title] FROM [Rotation_Components] ORDER BY [dbnum]"),
            (std::vector<std::string>{"1First", "2Second", "3Third"}));
  EXPECT_EQ(Get("SELECT [Person] FROM [Experiments] LIMIT 1").ToText(),
            "First Person\r\nSecond Person\r\n");
  EXPECT_EQ(Get("SELECT [Notes] FROM [Experiments_Notes] LIMIT 1").ToText(), "A note\r\n");
  EXPECT_EQ(s.sectionsNotImported, std::vector<std::string>{"*UNKNOWN SECTION"});

  EXPECT_EQ(Count("Mgt_Planting", "[SpeciesID] = 'MZ'"), 3);  // nothing after "="
  EXPECT_EQ(Count("Experiments", "[StationID] = 'UFGA' AND [WSTA] = 'UFGA8201' AND "
                                 "[SoilID] = 'IBMZ910014'"),
            3);

  // Layers per experiment by depth: a repeated depth overwrites, NH4 + NO3 with -99 as missing.
  EXPECT_EQ(Count("Mgt_InitialCond"), 3);
  EXPECT_EQ(Count("Mgt_InitialCond_Lay"), 9);
  EXPECT_NEAR(Get("SELECT [SWInit] FROM [Mgt_InitialCond_Lay] WHERE [DLayrI] = 5").AsReal(), 0.1,
              1e-6);
  EXPECT_NEAR(Get("SELECT [INinorg] FROM [Mgt_InitialCond_Lay] WHERE [DLayrI] = 5").AsReal(), 0.5,
              1e-6);
  EXPECT_NEAR(Get("SELECT [INinorg] FROM [Mgt_InitialCond_Lay] WHERE [DLayrI] = 15").AsReal(), 1.9,
              1e-6);
  EXPECT_EQ(Count("Mgt_InitialCond_Lay", "[DLayrI] = 30 AND [INinorg] IS NULL"), 3);

  // Fertilizer: the other element's amount and code at their DSSAT columns;
  // -99 for an element is none; at depth 0 it stays on the surface.
  EXPECT_EQ(Count("Mgt_Fertilizer_App",
                  "[AOFer] = 1000 AND [FOCod] = 'OC001' AND [Year] = 1982 "
                  "AND [DOY] = 97 AND [DAP] = 97 AND [APFer] = 0 AND [FInP] = 0"),
            1);
  EXPECT_EQ(Count("Mgt_Fertilizer_App"), 1);
  // Every chemical line is kept.
  EXPECT_EQ(Count("Mgt_Chemical_App"), 2);
  EXPECT_EQ(Count("Mgt_Chemical_App", "[ChCod] = 'CH001' AND [ChAmt] = 2.5"), 1);
  // Tillage: a calendar date is "R"; a day count after planting is "D" with no year.
  EXPECT_EQ(Texts("SELECT [ITilI] FROM [Rotation_Components] ORDER BY [dbnum]"),
            (std::vector<std::string>{"R", "D", "N"}));
  EXPECT_EQ(Count("Mgt_Tillage_App", "[TImpl] = 'TI002' AND [Year] IS NULL AND [DAP] = 20"), 1);
  EXPECT_EQ(Count("Mgt_EnvMod_App",
                  "[DayFac] = 'A' AND [DayAdj] = 1.5 AND [RadFac] = 'M' AND "
                  "[RadAdj] = 0 AND [TxFac] IS NULL AND [WndAdj] IS NULL"),
            1);
  // Harvest: one row per component with the later line's values.
  EXPECT_EQ(Count("Mgt_Harvest_App"), 2);
  EXPECT_EQ(Count("Mgt_Harvest_App", "[DOY] = 210 AND [HBPc] = 20 AND [HKnDnPc] = 0"), 2);

  // Run settings: the first line of a level decides; FROPT read whole.
  EXPECT_EQ(Texts("SELECT [NYrs] || ' ' || [SYear] || ' ' || [SDOY] || ' ' || IFNULL([Frop], '-') "
                  "FROM [Experiments] ORDER BY [dbnum]"),
            (std::vector<std::string>{"2 1982 56 365", "3 2005 32 -", "2 1982 56 365"}));
  EXPECT_EQ(Texts("SELECT [IPltI] || [IHarI] FROM [Rotation_Components] ORDER BY [dbnum]"),
            (std::vector<std::string>{"RM", "AR", "RM"}));
}

// ---------------------------------------------------------------------------
// Bad input: refused files write nothing; malformed lines are skipped and counted.

TEST_F(XFileTest, FilesThatAreNotExperimentFilesAreRefusedWithoutWriting) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"weather file", "*WEATHER DATA : Gainesville\r\n@ INSI LAT\r\n UFGA 29.6\r\n"},
      {"empty file", ""},
      {"no star line", "hello\r\n 1 2 3\r\n"},
      {"binary bytes", std::string("\x00\x01\xff\xfe*\x02", 6)},
      {"section before the experiment line", "*TREATMENTS\r\n*EXP.DETAILS: X\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImportSummary s = ImportText(c.text);
    EXPECT_TRUE(s.refused);
    EXPECT_FALSE(s.committed);
    EXPECT_EQ(s.message, kNotAnExperimentFile);
    EXPECT_EQ(Count("Experiments"), 0);
    EXPECT_EQ(Count("Experiments_Notes"), 0);
  }
  ImportSummary missing = Import(dir / "NOFILE.MZX");
  EXPECT_TRUE(missing.refused);
  EXPECT_NE(missing.message.find("could not be imported"), std::string::npos);
  EXPECT_NE(missing.message.find("Nothing was written."), std::string::npos);
}

TEST_F(XFileTest, ExperimentLineInSmallLettersIsAcceptedAndOnlyTheLineIsNeeded) {
  ImportSummary s = ImportText("*exp.details: lower case\r\n*cultivars\r\n 1 MZ IB0035\r\n");
  EXPECT_TRUE(s.committed);
  EXPECT_EQ(s.experiments, 0);
  EXPECT_EQ(s.sectionsNotImported, std::vector<std::string>{"*cultivars"});
  EXPECT_EQ(s.message.rfind("Import completed.", 0), 0u);
  EXPECT_NE(s.message.find("nothing was imported"), std::string::npos);
}

TEST_F(XFileTest, MalformedLinesAreSkippedAndCountedAndTheRestIsWritten) {
  auto fert = [](const std::string& date, const std::string& amount) {
    return At({{1, 2, "1"},
               {4, 5, date},
               {10, 5, "FE001"},
               {16, 5, "AP001"},
               {22, 5, "10"},
               {28, 5, amount}});
  };
  std::string text = "*EXP.DETAILS: BAD\r\n" + kTreatmentHeader +
                     Treatment(1, "One", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}) +
                     "1\t1 0 0 tab in the number\r\n"  // skipped treatment line
                     "*FERTILIZERS\r\n" +
                     fert("82097", "27") +                    // good
                     fert("82098", "2x") +                    // letters where a number stands
                     fert("82099", "1,5") +                   // decimal comma
                     fert("82400", "10") +                    // day 400
                     fert("82101", "\xc3\xa9") +              // non-ASCII
                     " 1 82102 FE001 AP001  \t 10    20\r\n"  // tab inside the read columns
                     "xx 82103 FE001\r\n"                     // no level
                     " 1 82104 FE001\r\n"                     // short line: the rest missing
                     "\t\r\n";                                // only a tab: blank
  ImportSummary s = ImportText(text);
  ASSERT_TRUE(s.committed) << s.message;
  EXPECT_EQ(s.components, 1);
  EXPECT_EQ(s.linesSkipped, 7) << s.message;
  EXPECT_EQ(Count("Mgt_Fertilizer_App"), 2);
  EXPECT_EQ(Count("Mgt_Fertilizer_App",
                  "[DOY] = 104 AND [ANFer] IS NULL AND [DFert] IS NULL AND [FInP] IS NULL"),
            1);
  EXPECT_NE(s.message.find("7 malformed lines were skipped."), std::string::npos) << s.message;
  EXPECT_NE(s.message.find("'2x' in columns 28-32 is not a number"), std::string::npos);
}

// A file that holds several experiments one after the other: each
// experiment line starts from nothing, so an experiment gets its own title,
// GENERAL texts and management lines only, as if it were imported from a
// file of its own (carried on, the earlier experiments took every later
// experiment's lines too).
TEST_F(XFileTest, AFileOfSeveralExperimentsGivesEachItsOwnLines) {
  auto experiment = [](const std::string& title, const std::string& person,
                       const std::string& amount) {
    return "*EXP.DETAILS: " + title + "\r\n*GENERAL\r\n@PEOPLE\r\n" + person + "\r\n" +
           kTreatmentHeader + Treatment(1, "One", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}) +
           Treatment(2, "Two", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}) + "*FERTILIZERS\r\n" +
           At({{1, 2, "1"}, {4, 5, "82097"}, {10, 5, "FE001"}, {16, 5, "AP001"}, {22, 5, "10"},
               {28, 5, amount}});
  };
  ImportSummary s = ImportText(experiment("FIRST", "Ann", "27") + experiment("SECOND", "Bob", "40") +
                               experiment("THIRD", "Cid", "55"));
  ASSERT_TRUE(s.committed) << s.message;
  EXPECT_EQ(s.experiments, 6);
  EXPECT_EQ(s.components, 6);
  EXPECT_TRUE(s.sectionsNotImported.empty()) << s.message;
  EXPECT_EQ(Texts("SELECT [Title] FROM [Experiments] ORDER BY [dbnum]"),
            (std::vector<std::string>{"FIRST - 1", "FIRST - 2", "SECOND - 1", "SECOND - 2",
                                      "THIRD - 1", "THIRD - 2"}));
  EXPECT_EQ(Texts("SELECT [Person] FROM [Experiments] ORDER BY [dbnum]"),
            (std::vector<std::string>{"Ann\r\n", "Ann\r\n", "Bob\r\n", "Bob\r\n", "Cid\r\n",
                                      "Cid\r\n"}));
  // One fertilizer row per experiment, with its own experiment's amount.
  EXPECT_EQ(Texts("SELECT e.[Title] || ' ' || f.[ANFer] FROM [Mgt_Fertilizer_App] f JOIN "
                  "[Experiments] e ON e.[ExpID] = f.[ExpID] ORDER BY e.[dbnum]"),
            (std::vector<std::string>{"FIRST - 1 27.0", "FIRST - 2 27.0", "SECOND - 1 40.0",
                                      "SECOND - 2 40.0", "THIRD - 1 55.0", "THIRD - 2 55.0"}));
  EXPECT_EQ(Texts("SELECT [OrderNum] FROM [Rotation_Components] ORDER BY [dbnum]"),
            (std::vector<std::string>{"1", "2", "1", "2", "1", "2"}));
}

// HFRST holds days after maturity in older files and the first day of the
// harvest window (yyddd) in newer ones, as CAPE8405.SNX writes it: the line
// is read either way; a date, which the harvest delay cannot hold, leaves it
// empty with a counted warning that names the line.
TEST_F(XFileTest, AutomaticHarvestLineWithADateOrADelay) {
  struct Case {
    const char* hfrst;
    const char* delay;  // condition on HDlay
    int warnings;
  };
  const Case cases[] = {{"    3", "[HDlay] = 3", 0},
                        {"84001", "[HDlay] IS NULL", 1},
                        {"  -99", "[HDlay] IS NULL", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hfrst);
    db->ExecuteScript("DELETE FROM [Experiments]; DELETE FROM [Mgt_Harvest_Auto];");
    std::string text = "*EXP.DETAILS: HARV\r\n" + kTreatmentHeader +
                       Treatment(1, "One", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}) +
                       "*SIMULATION CONTROLS\r\n@N HARVEST     HFRST HLAST HPCNP HPCNR\r\n" +
                       At({{1, 2, "1"}, {4, 2, "HA"}, {16, 5, c.hfrst}, {22, 5, "84365"},
                           {28, 5, "100"}, {34, 5, "0"}});
    ImportSummary s = ImportText(text);
    ASSERT_TRUE(s.committed) << s.message;
    EXPECT_EQ(s.linesSkipped, 0) << s.message;
    EXPECT_EQ(s.fieldWarnings, c.warnings) << s.message;
    EXPECT_EQ(Count("Mgt_Harvest_Auto", std::string(c.delay) +
                                            " AND [HLYear] = 1984 AND [HLDOY] = 365 AND [HPP] = 100"),
              1);
    if (c.warnings > 0) {
      EXPECT_NE(s.message.find("SIMULATION CONTROLS: line '1 HA          84001 84365"),
                std::string::npos)
          << s.message;
    }
  }
}

// A planting or harvest code that no run takes (harvest W and X, automatic
// mowing of a forage trial; planting F) is kept as the file has it, with a
// warning that names the code, the experiment and the treatment; the codes a
// run takes give none.
TEST_F(XFileTest, TimingCodesThatNoRunTakesAreKeptWithAWarning) {
  const std::string text =
      "*EXP.DETAILS: AGZG1501AL ALFALFA MOWING\r\n" + kTreatmentHeader +
      Treatment(1, "Dated", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}) +
      Treatment(2, "Mowed", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}) +
      Treatment(3, "Mowed by height", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}) +
      Treatment(4, "At maturity", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4}) +
      Treatment(5, "Planted F", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}) +
      Treatment(6, "Planted yearly", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6}) +
      "*SIMULATION CONTROLS\r\n@N MANAGEMENT  PLANT IRRIG FERTI RESID HARVS\r\n" +
      At({{1, 2, "1"}, {4, 2, "MA"}, {20, 1, "R"}, {44, 1, "R"}}) +
      At({{1, 2, "2"}, {4, 2, "MA"}, {20, 1, "R"}, {44, 1, "W"}}) +
      At({{1, 2, "3"}, {4, 2, "MA"}, {20, 1, "R"}, {44, 1, "X"}}) +
      At({{1, 2, "4"}, {4, 2, "MA"}, {20, 1, "R"}, {44, 1, "m"}}) +
      At({{1, 2, "5"}, {4, 2, "MA"}, {20, 1, "F"}, {44, 1, "R"}}) +
      At({{1, 2, "6"}, {4, 2, "MA"}, {20, 1, "y"}, {44, 1, "R"}});
  ImportSummary s = ImportText(text);
  ASSERT_TRUE(s.committed) << s.message;
  EXPECT_EQ(s.linesSkipped, 0);
  EXPECT_EQ(s.fieldWarnings, 0);
  EXPECT_EQ(Texts("SELECT [IHarI] FROM [Rotation_Components] ORDER BY [dbnum]"),
            (std::vector<std::string>{"R", "W", "X", "m", "R", "R"}));
  EXPECT_EQ(Texts("SELECT [IPltI] FROM [Rotation_Components] ORDER BY [dbnum]"),
            (std::vector<std::string>{"R", "R", "R", "R", "F", "y"}));
  ASSERT_EQ(s.warnings.size(), 3u) << s.message;
  EXPECT_EQ(s.warnings[0],
            "SIMULATION CONTROLS: treatment 2 of 'AGZG1501AL ALFALFA MOWING' has the harvest code "
            "'W', which no run takes (A, D, G, M, R, Y); it was imported as it stands, and the "
            "run will stop with \"Harvest code not identified: W\".");
  EXPECT_NE(
      s.warnings[1].find("treatment 3 of 'AGZG1501AL ALFALFA MOWING' has the harvest code 'X'"),
      std::string::npos);
  EXPECT_EQ(s.warnings[2],
            "SIMULATION CONTROLS: treatment 5 of 'AGZG1501AL ALFALFA MOWING' has the planting "
            "code 'F', which no run takes (A, N, R, Y); it was imported as it stands, and the run "
            "will plant no crop in the component (\"Planting management of rotation component "
            "... not identified: F\").");
  EXPECT_NE(s.message.find(s.warnings[0]), std::string::npos);
  EXPECT_NE(s.message.find(s.warnings[2]), std::string::npos);
}

// A component irrigated automatically ("A" or "F", any case) by a method no
// run applies (IB001, IBI01, SI005 of real files) is kept as the file has it,
// with a warning that names the method, the experiment and the treatment;
// the run would add no water. The method counts as the rows hold it after
// the whole experiment: from the automatic-management line or the IRRIGATION
// section's efficiency line, whichever comes later. Methods a run applies,
// and a method of a component not irrigated automatically, give none.
TEST_F(XFileTest, AutomaticIrrigationMethodThatNoRunAppliesIsKeptWithAWarning) {
  // The IRRIGATION section's efficiency line (level 1 of MI), then the
  // simulation controls' management and automatic irrigation lines.
  auto file = [](const std::string& timing, const std::string& efficiencyMethod,
                 const std::string& automaticMethod) {
    std::string text = "*EXP.DETAILS: UFGA0101AU AUTOMATIC IRRIGATION\r\n" + kTreatmentHeader +
                       Treatment(1, "Irrigated", {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1});
    if (!efficiencyMethod.empty())
      text += "*IRRIGATION AND WATER MANAGEMENT\r\n"
              "@I  EFIR  IDEP  ITHR  IEPT  IOFF  IAME  IAMT\r\n" +
              At({{1, 2, "1"}, {4, 5, "1"}, {10, 5, "30"}, {16, 5, "50"}, {22, 5, "100"},
                  {28, 5, "GS000"}, {34, 5, efficiencyMethod}, {40, 5, "10"}});
    text += "*SIMULATION CONTROLS\r\n@N MANAGEMENT  PLANT IRRIG FERTI RESID HARVS\r\n" +
            At({{1, 2, "1"}, {4, 2, "MA"}, {20, 1, "R"}, {26, 1, timing}, {44, 1, "M"}});
    if (!automaticMethod.empty())
      text += "@N IRRIGATION  IMDEP ITHRL ITHRU IROFF IMETH IRAMT IREFF\r\n" +
              At({{1, 2, "1"}, {4, 2, "IR"}, {16, 5, "30"}, {22, 5, "50"}, {28, 5, "100"},
                  {34, 5, "GS000"}, {40, 5, automaticMethod}, {46, 5, "10"}, {52, 5, "1"}});
    return text;
  };
  struct Case {
    const char* timing;
    const char* efficiencyMethod;  // "": no IRRIGATION section
    const char* automaticMethod;   // "": no automatic irrigation line
    const char* warned;            // the method warned of; "": none
  };
  const Case cases[] = {
      {"A", "", "IB001", "IB001"},      {"F", "", "IBI01", "IBI01"},
      {"f", "SI005", "", "SI005"},      {"A", "IR001", "IB001", "IB001"},
      {"A", "", "IR001", ""},           {"F", "", "ir006", ""},
      {"A", "", "IR009", ""},           {"R", "", "IB001", ""},
      {"N", "IB001", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.timing) + " " + c.efficiencyMethod + " " + c.automaticMethod);
    db->ExecuteScript("DELETE FROM [Experiments]; DELETE FROM [Rotation_Components]; "
                      "DELETE FROM [Mgt_Irrigation_Auto];");
    ImportSummary s = ImportText(file(c.timing, c.efficiencyMethod, c.automaticMethod));
    ASSERT_TRUE(s.committed) << s.message;
    EXPECT_EQ(s.linesSkipped, 0) << s.message;
    EXPECT_EQ(s.fieldWarnings, 0) << s.message;
    if (!*c.warned) {
      EXPECT_TRUE(s.warnings.empty()) << s.message;
      continue;
    }
    EXPECT_EQ(Count("Mgt_Irrigation_Auto", "[IAMe] = '" + std::string(c.warned) + "'"), 1);
    EXPECT_EQ(s.warnings, std::vector<std::string>{
                              "Automatic irrigation: treatment 1 of 'UFGA0101AU AUTOMATIC "
                              "IRRIGATION' has the method '" + std::string(c.warned) +
                              "', which no run applies (IR001, IR002, IR003, IR004, IR005, IR006, "
                              "IR009); it was imported as it stands, and the run will add no "
                              "water on the days it irrigates automatically (\"IGNORED\" in its "
                              "log)."})
        << s.message;
    if (!s.warnings.empty()) {
      EXPECT_NE(s.message.find(s.warnings[0]), std::string::npos);
    }
  }
}

// Once per treatment and method: the components of one treatment (a
// rotation) give one warning, another treatment with the same method its own,
// and each experiment of a file of several its own.
TEST_F(XFileTest, AutomaticIrrigationMethodIsWarnedOfOncePerTreatmentAndMethod) {
  auto experiment = [](const std::string& title) {
    return "*EXP.DETAILS: " + title + "\r\n" + kTreatmentHeader +
           Treatment(1, "Maize", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}) +
           Treatment(1, "Wheat", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}) +
           Treatment(2, "Maize", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}) +
           Treatment(3, "Rainfed", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}) +
           "*SIMULATION CONTROLS\r\n@N MANAGEMENT  PLANT IRRIG FERTI RESID HARVS\r\n" +
           At({{1, 2, "1"}, {4, 2, "MA"}, {20, 1, "R"}, {26, 1, "A"}, {44, 1, "M"}}) +
           At({{1, 2, "2"}, {4, 2, "MA"}, {20, 1, "R"}, {26, 1, "N"}, {44, 1, "M"}}) +
           "@N IRRIGATION  IMDEP ITHRL ITHRU IROFF IMETH IRAMT IREFF\r\n" +
           At({{1, 2, "1"}, {4, 2, "IR"}, {16, 5, "30"}, {22, 5, "50"}, {28, 5, "100"},
               {34, 5, "GS000"}, {40, 5, "IB001"}, {46, 5, "10"}, {52, 5, "1"}}) +
           At({{1, 2, "2"}, {4, 2, "IR"}, {16, 5, "30"}, {22, 5, "50"}, {28, 5, "100"},
               {34, 5, "GS000"}, {40, 5, "IB001"}, {46, 5, "10"}, {52, 5, "1"}});
  };
  ImportSummary s = ImportText(experiment("FIRST") + experiment("SECOND"));
  ASSERT_TRUE(s.committed) << s.message;
  EXPECT_EQ(s.components, 8);
  std::vector<std::string> starts;
  for (const std::string& w : s.warnings) starts.push_back(w.substr(0, w.find(" has ")));
  EXPECT_EQ(starts, (std::vector<std::string>{
                        "Automatic irrigation: treatment 1 of 'FIRST'",
                        "Automatic irrigation: treatment 2 of 'FIRST'",
                        "Automatic irrigation: treatment 1 of 'SECOND'",
                        "Automatic irrigation: treatment 2 of 'SECOND'"}))
      << s.message;
}

namespace {

// The import looks codes up in the system database SystemDbPath names, as
// the run does; the tests point it at the build's, or elsewhere, for a while.
class SystemDatabaseAt {
 public:
  explicit SystemDatabaseAt(std::string path) : before_(kelvo::SystemDbPath) {
    kelvo::SystemDbPath = std::move(path);
  }
  ~SystemDatabaseAt() { kelvo::SystemDbPath = before_; }

 private:
  std::string before_;
};

const std::string kSystemDb = std::string(KELVO_SCHEMA_BUILD_DIR) + "/Kelvo.Gdb";

// A warning of a code by its section, the code and the first treatment it
// names: "RESIDUES IB001 1" (the experiment's title, quoted, set aside).
std::string CodeTold(std::string warning, const std::string& title) {
  for (std::size_t at; (at = warning.find("'" + title + "'")) != std::string::npos;)
    warning.erase(at, title.size() + 2);
  static const std::regex section(R"(^([^:]+): .*?'([^']+)')"), treatment(R"(treatments? (\d+))");
  std::smatch m, n;
  if (!std::regex_search(warning, m, section) || !std::regex_search(warning, n, treatment))
    return warning;
  return m.str(1) + " " + m.str(2) + " " + n.str(1);
}

}  // namespace

// A maize trial whose treatments each hold a code the run refuses, beside
// rows of codes it takes (RE001, TI001, FE001, IR001): the import tells each
// refused code once, naming its section, level and treatment, and nothing
// of the codes the run takes.
TEST_F(XFileTest, ImportTellsEachCodeTheRunRefusesAndNoOther) {
  SystemDatabaseAt gdb(kSystemDb);
  const std::string title = "UFGA8202MZ CODES THE RUN DOES NOT TAKE";
  ImportSummary s = Import((fs::path(KELVO_FIXTURES_DIR) / "dssat" / "UFGA8202.MZX").string());
  ASSERT_TRUE(s.committed) << s.message;
  EXPECT_EQ(s.fieldWarnings, 0);
  std::vector<std::string> told;
  for (const std::string& w : s.warnings) told.push_back(CodeTold(w, title));
  EXPECT_EQ(told, (std::vector<std::string>{
                      "IRRIGATION IR008 7", "IRRIGATION IR010 7", "FERTILIZERS FE099 3",
                      "RESIDUES IB001 1", "TILLAGE TI042 2", "SIMULATION CONTROLS W 4",
                      "SIMULATION CONTROLS X 5", "SIMULATION CONTROLS F 6",
                      "Automatic irrigation IR008 8"}))
      << s.message;
  ASSERT_EQ(s.warnings.size(), 9u);
  EXPECT_EQ(s.warnings[3],
            "RESIDUES: the residue type 'IB001' of level 1 (treatment 1 of '" + title +
                "') is not in the system database's Residue_Par; its rows were imported as "
                "they stand, and the run will not apply them (\"Residue type IB001 is "
                "undefined\").");
  EXPECT_EQ(s.warnings[0],
            "IRRIGATION: the irrigation method 'IR008' of level 1 (treatment 7 of '" + title +
                "') is a method no run applies (IR001, IR002, IR003, IR004, IR005, IR006, "
                "IR009); its rows were imported as they stand, and the run will not apply them "
                "(\"irrigation not used by model\" in its log).");
  // The rows stay as the file has them.
  EXPECT_EQ(Count("Mgt_Residue_App", "[ResCode] = 'IB001'"), 1);
  EXPECT_EQ(Count("Mgt_Tillage_App", "[TImpl] = 'TI042'"), 1);
  EXPECT_EQ(Count("Mgt_Fertilizer_App", "[IFType] = 'FE099'"), 1);
  EXPECT_EQ(Count("Mgt_Irrigation_App", "[IrrCod] IN ('IR008', 'IR010')"), 2);
}

// A code is told once per section of an experiment, with every level whose
// lines hold it and every treatment they reach; a level no treatment names
// writes no row and is not told; a code in other letters is looked up as the
// run looks it up (letter case ignored); each experiment of a file its own.
TEST_F(XFileTest, ARefusedCodeIsToldOncePerSectionWithItsLevelsAndTreatments) {
  SystemDatabaseAt gdb(kSystemDb);
  const auto residue = [](const char* level, const char* date, const char* code) {
    return At({{1, 2, level}, {4, 5, date}, {10, 5, code}, {16, 5, "1000"}});
  };
  const std::string header = "*RESIDUES AND ORGANIC FERTILIZER\r\n@R RDATE  RCOD  RAMT\r\n";
  ImportSummary s = ImportText(
      "*EXP.DETAILS: FIRST\r\n" + kTreatmentHeader +
      Treatment(1, "One", {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}) +
      Treatment(2, "Two", {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}) +
      Treatment(3, "Three", {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0}) +
      Treatment(4, "Four", {0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0}) + header +
      residue("1", "82060", "IB001") + residue("1", "82070", "IB001") +
      residue("2", "82060", "IB001") + residue("2", "82070", "re001") +
      residue("3", "82060", "RE009") + residue("4", "82060", "IB002") +
      "*EXP.DETAILS: SECOND\r\n" + kTreatmentHeader +
      Treatment(1, "One", {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}) + header +
      residue("1", "82060", "IB001"));
  ASSERT_TRUE(s.committed) << s.message;
  EXPECT_EQ(Count("Mgt_Residue_App"), 8);
  std::vector<std::string> starts;
  for (const std::string& w : s.warnings) starts.push_back(w.substr(0, w.find(')') + 1));
  EXPECT_EQ(starts, (std::vector<std::string>{
                        "RESIDUES: the residue type 'IB001' of levels 1, 2 (treatments 1, 2, 3 "
                        "of 'FIRST')",
                        "RESIDUES: the residue type 'RE009' of level 3 (treatment 4 of 'FIRST')",
                        "RESIDUES: the residue type 'IB001' of level 1 (treatment 1 of 'SECOND')"}))
      << s.message;
}

// Codes are looked up only in a system database the import can read: with
// none set, or one that is no database (with a warning that says so), no
// residue type is told; the irrigation methods need none.
TEST_F(XFileTest, WithoutASystemDatabaseNoCodeIsLookedUp) {
  const std::string notADatabase = Write("Kelvo.Gdb", "not a database\n");
  const std::string text =
      "*EXP.DETAILS: NO LOOK-UP\r\n" + kTreatmentHeader +
      Treatment(1, "One", {0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0}) +
      "*IRRIGATION AND WATER MANAGEMENT\r\n@I IDATE  IROP IRVAL\r\n" +
      At({{1, 2, "1"}, {4, 5, "82080"}, {10, 5, "IR008"}, {16, 5, "2"}}) +
      "*RESIDUES AND ORGANIC FERTILIZER\r\n@R RDATE  RCOD  RAMT\r\n" +
      At({{1, 2, "1"}, {4, 5, "82060"}, {10, 5, "IB001"}, {16, 5, "1000"}});
  for (const std::string& path : {std::string(), notADatabase}) {
    SCOPED_TRACE(path);
    db->ExecuteScript("DELETE FROM [Experiments]; DELETE FROM [Rotation_Components];");
    SystemDatabaseAt gdb(path);
    ImportSummary s = ImportText(text);
    ASSERT_TRUE(s.committed) << s.message;
    std::vector<std::string> starts;
    for (const std::string& w : s.warnings) starts.push_back(w.substr(0, w.find(" '")));
    std::vector<std::string> expected;
    if (!path.empty()) expected.push_back("The system database");
    expected.push_back("IRRIGATION: the irrigation method");
    EXPECT_EQ(starts, expected) << s.message;
    if (!path.empty()) {
      EXPECT_NE(s.warnings[0].find("could not be read; the codes of the management rows were "
                                   "not looked up"),
                std::string::npos)
          << s.warnings[0];
    }
  }
}

// A system database that opens but whose parameter table cannot be read
// (here: none of residues) is a warning, as one that does not open: the
// experiment is imported as it stands, and no code is told after it.
TEST_F(XFileTest, ASystemDatabaseWhoseCodesCannotBeReadIsAWarning) {
  const std::string gdbPath = dir / "Kelvo.Gdb";
  fs::copy_file(kSystemDb, gdbPath);
  kelvo::db::Connection(gdbPath).ExecuteScript("DROP TABLE [Residue_Par];");
  SystemDatabaseAt gdb(gdbPath);
  ImportSummary s = ImportText(
      "*EXP.DETAILS: NO RESIDUES\r\n" + kTreatmentHeader +
      Treatment(1, "One", {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0}) +
      "*RESIDUES AND ORGANIC FERTILIZER\r\n@R RDATE  RCOD  RAMT\r\n" +
      At({{1, 2, "1"}, {4, 5, "82060"}, {10, 5, "IB001"}, {16, 5, "1000"}}) +
      "*TILLAGE AND ROTATIONS\r\n@T TDATE TIMPL  TDEP\r\n" +
      At({{1, 2, "1"}, {4, 5, "82050"}, {10, 5, "TI042"}, {16, 5, "10"}}));
  ASSERT_TRUE(s.committed) << s.message;
  EXPECT_FALSE(s.failed);
  EXPECT_EQ(Count("Mgt_Residue_App", "[ResCode] = 'IB001'"), 1);
  EXPECT_EQ(Count("Mgt_Tillage_App", "[TImpl] = 'TI042'"), 1);
  ASSERT_EQ(s.warnings.size(), 1u) << s.message;
  EXPECT_EQ(s.warnings[0].rfind("The system database '" + gdbPath +
                                    "' could not be read; the codes of the management rows "
                                    "were not looked up",
                                0),
            0u)
      << s.warnings[0];
}

// A population at seeding written -99 is the population at emergence, as
// DSSAT reads it (UFCI0401.SWX); one given stays as it is.
TEST_F(XFileTest, MissingPopulationAtSeedingIsThePopulationAtEmergence) {
  struct Case {
    const char* ppop;
    const char* ppoe;
    const char* expected;
  } cases[] = {{"  -99", "  6.1", "abs([PPop] - 6.1) < 1e-5"},
               {"    7", "  6.1", "[PPop] = 7"},
               {"  -99", "  -99", "[PPop] = -99"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ppop);
    db->ExecuteScript("DELETE FROM [Experiments]; DELETE FROM [Mgt_Planting];");
    std::string text = "*EXP.DETAILS: POP\r\n" + kTreatmentHeader +
                       Treatment(1, "One", {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}) +
                       "*PLANTING DETAILS\r\n@P PDATE EDATE  PPOP  PPOE\r\n" +
                       At({{1, 2, "1"}, {4, 5, "04078"}, {10, 5, "  -99"}, {16, 5, c.ppop},
                           {22, 5, c.ppoe}});
    ImportSummary s = ImportText(text);
    ASSERT_TRUE(s.committed) << s.message;
    EXPECT_EQ(Count("Mgt_Planting", c.expected), 1);
  }
}

// A season that DSSAT runs to a harvest in a later year (a forage cut two
// years after sowing, NYERS 1) gets the years that reach the harvest, with a
// note; one that ends within its years keeps them.
TEST_F(XFileTest, RunReachesADatedHarvestBeyondItsYears) {
  struct Case {
    const char* harvest;
    long years;
    bool note;
  } cases[] = {{"17120", 3, true}, {"15300", 1, false}, {"   90", 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.harvest);
    db->ExecuteScript("DELETE FROM [Experiments]; DELETE FROM [Mgt_Harvest_App];");
    std::string text = "*EXP.DETAILS: LONG\r\n" + kTreatmentHeader +
                       Treatment(1, "One", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}) +
                       "*HARVEST DETAILS\r\n" + At({{1, 2, "1"}, {4, 5, c.harvest}}) +
                       "*SIMULATION CONTROLS\r\n@N GENERAL     NYERS NREPS START SDATE\r\n" +
                       At({{1, 2, "1"}, {4, 2, "GE"}, {16, 5, "1"}, {22, 5, "1"}, {32, 1, "S"},
                           {34, 5, "15001"}});
    ImportSummary s = ImportText(text);
    ASSERT_TRUE(s.committed) << s.message;
    EXPECT_EQ(Count("Experiments", "[NYrs] = " + std::to_string(c.years)), 1) << s.message;
    EXPECT_EQ(s.message.find("was raised to 3 so that the run reaches its harvest on 2017-120") !=
                  std::string::npos,
              c.note)
        << s.message;
  }
}

// A planting dated before the start of the run moves the component's rows
// a year on (the run's year shift): the harvest stored for 1981 falls in
// 1982, and the years reach that one. A planting after the start moves
// nothing.
TEST_F(XFileTest, RunReachesADatedHarvestWhereTheYearShiftMovesIt) {
  struct Case {
    const char* planting;
    long years;
    const char* note;  // nullptr: none
  } cases[] = {
      {"81060", 2,
       "the number of years 1 was raised to 2 so that the run reaches its harvest on 1982-309 "
       "(stored as 1981-309, moved by the year shift)."},
      {"81100", 1, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.planting);
    db->ExecuteScript(
        "DELETE FROM [Experiments]; DELETE FROM [Rotation_Components]; "
        "DELETE FROM [Mgt_Planting]; DELETE FROM [Mgt_Harvest_App];");
    std::string text = "*EXP.DETAILS: GRASS\r\n" + kTreatmentHeader +
                       Treatment(1, "One", {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1}) +
                       "*PLANTING DETAILS\r\n@P PDATE EDATE  PPOP  PPOE\r\n" +
                       At({{1, 2, "1"}, {4, 5, c.planting}, {10, 5, "  -99"}, {16, 5, "    7"},
                           {22, 5, "    7"}}) +
                       "*HARVEST DETAILS\r\n" + At({{1, 2, "1"}, {4, 5, "81309"}}) +
                       "*SIMULATION CONTROLS\r\n@N GENERAL     NYERS NREPS START SDATE\r\n" +
                       At({{1, 2, "1"}, {4, 2, "GE"}, {16, 5, "1"}, {22, 5, "1"}, {32, 1, "S"},
                           {34, 5, "81089"}}) +
                       "@N MANAGEMENT  PLANT IRRIG FERTI RESID HARVS\r\n" +
                       At({{1, 2, "1"}, {4, 2, "MA"}, {20, 1, "R"}, {44, 1, "R"}});
    ImportSummary s = ImportText(text);
    ASSERT_TRUE(s.committed) << s.message;
    EXPECT_EQ(Count("Experiments", "[NYrs] = " + std::to_string(c.years)), 1) << s.message;
    EXPECT_EQ(s.message.find("raised to") != std::string::npos, c.note != nullptr) << s.message;
    if (c.note) {
      EXPECT_NE(s.message.find(c.note), std::string::npos) << s.message;
    }
  }
}

// A previous crop written -99 is no crop, not the code "99".
TEST_F(XFileTest, MissingPreviousCropIsLeftEmpty) {
  for (const char* pcr : {"   MZ", "  -99"}) {
    SCOPED_TRACE(pcr);
    db->ExecuteScript("DELETE FROM [Experiments]; DELETE FROM [Mgt_InitialCond];");
    std::string text = "*EXP.DETAILS: PCR\r\n" + kTreatmentHeader +
                       Treatment(1, "One", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                       "*INITIAL CONDITIONS\r\n@C   PCR ICDAT  ICRT\r\n" +
                       At({{1, 2, "1"}, {4, 5, pcr}, {10, 5, "82056"}, {16, 5, "100"}});
    ImportSummary s = ImportText(text);
    ASSERT_TRUE(s.committed) << s.message;
    EXPECT_EQ(Count("Mgt_InitialCond", std::string(pcr) == "   MZ" ? "[PrCrop] = 'MZ'"
                                                                   : "[PrCrop] IS NULL"),
              1);
  }
}

TEST_F(XFileTest, DatabaseFailureRollsBackTheWholeFile) {
  db->ExecuteScript("DROP TABLE [Mgt_Fertilizer_App];");
  std::string text = "*EXP.DETAILS: FAIL\r\n" + kTreatmentHeader +
                     Treatment(1, "One", {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}) +
                     "*CULTIVARS\r\n 1 MZ IB0035\r\n*FERTILIZERS\r\n" +
                     At({{1, 2, "1"}, {4, 5, "82097"}, {10, 5, "FE001"}});
  ImportSummary s = ImportText(text);
  EXPECT_TRUE(s.refused);
  EXPECT_FALSE(s.committed);
  EXPECT_NE(s.message.find("Nothing was written."), std::string::npos);
  EXPECT_EQ(Count("Experiments"), 0);
  EXPECT_EQ(Count("Rotation_Components"), 0);
  EXPECT_EQ(Count("Mgt_Planting"), 0);
}

TEST_F(XFileTest, RefusedValueIsLeftOutOfItsRowWithAWarning) {
  // A depth beyond a single's range is refused by the database; the row stays.
  std::string text = "*EXP.DETAILS: WIDE\r\n" + kTreatmentHeader +
                     Treatment(1, "One", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}) + "*TILLAGE\r\n" +
                     At({{1, 2, "1"}, {4, 5, "82100"}, {10, 5, "TI001"}, {16, 5, "1e39"}});
  ImportSummary s = ImportText(text);
  ASSERT_TRUE(s.committed) << s.message;
  EXPECT_EQ(s.fieldWarnings, 1);
  EXPECT_EQ(Count("Mgt_Tillage_App", "[TImpl] = 'TI001' AND [DOY] = 100"), 1);
  EXPECT_NE(s.message.find("1 value was not stored."), std::string::npos) << s.message;
}

TEST_F(XFileTest, LevelsAboveNineAndSectionsBeforeTheTreatments) {
  std::string text = "*EXP.DETAILS: ORDER\r\n*CULTIVARS\r\n 1 WH IB0001\r\n" + kTreatmentHeader +
                     Treatment(1, "One", {12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                     "*CULTIVARS\r\n 2 WH IB0001\r\n12 MZ IB0035\r\n";
  ImportSummary s = ImportText(text);
  ASSERT_TRUE(s.committed);
  EXPECT_EQ(Texts("SELECT [SpeciesID] FROM [Mgt_Planting]"), std::vector<std::string>{"MZ"});
  ASSERT_FALSE(s.warnings.empty());
  EXPECT_NE(s.warnings[0].find("before the treatments"), std::string::npos);
}

TEST(DssatColumns, DatesAndTwoDigitYears) {
  EXPECT_EQ(DssatYear(26, 26), 2026);
  EXPECT_EQ(DssatYear(27, 26), 1927);
  EXPECT_EQ(DssatYear(0, 26), 2000);
  EXPECT_EQ(DssatYear(99, 26), 1999);
  struct Case {
    std::string field;
    Value year, day;
    bool calendar, ok;
  };
  const int yy05 = DssatYear(5);
  const Case cases[] = {
      {"82100", Value(1982), Value(100), true, true}, {"05032", Value(yy05), Value(32), true, true},
      {"  -99", Value(), Value(), false, true},       {"     ", Value(), Value(), false, true},
      {"   20", Value(), Value(20), false, true},     {"   -5", Value(), Value(-5), false, true},
      {"82000", Value(), Value(), false, false},      {"82367", Value(), Value(), false, false},
      {"8210x", Value(), Value(), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    Columns cols("   " + c.field);
    DssatDate d = cols.Date(4);
    EXPECT_EQ(cols.Ok(), c.ok);
    EXPECT_EQ(d.Calendar, c.calendar);
    EXPECT_EQ(d.Year.ToText(), c.year.ToText());
    EXPECT_EQ(d.Day.ToText(), c.day.ToText());
  }
}

TEST_F(XFileTest, ClockIdsDifferAndPassOverIdsInUse) {
  TimestampIds ids(*db);
  double a = 0, b = 0;
  ASSERT_TRUE(ids(a));
  ASSERT_TRUE(ids(b));
  EXPECT_GT(b, a);
  EXPECT_GE(a, 2.0e13);  // yyyymmddhhmmss
  db->Execute("INSERT INTO [Experiments] ([ExpID]) VALUES (?)", {a});
  db->Execute("INSERT INTO [Rotation_Components] ([ExpID], [RcID]) VALUES (?, ?)", {a, b});
  TimestampIds again(*db);
  double c = 0;
  ASSERT_TRUE(again(c));
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
}

// ---------------------------------------------------------------------------
// The list window's side: question, captions, messages.

namespace {

struct FakeListWindow : ExperimentListTarget {
  std::string caption = "Experiments";
  std::vector<std::string> captions;
  int reloads = 0;
  std::string Caption() const override { return caption; }
  void SetCaption(const std::string& c) override {
    caption = c;
    captions.push_back(c);
  }
  void lblXdbFile_Change() override { ++reloads; }
};

}  // namespace

class ImportButtonTest : public XFileTest {
 protected:
  // Presses Import on a file with the given text, answering the message boxes in turn.
  ImportSummary Press(std::vector<kelvo::ui::Answer> answers, const std::string& name,
                      const std::string& text) {
    ui.answers.assign(answers.begin(), answers.end());
    file = Write(name, text);
    db.reset();  // the import opens the database itself
    ImportSummary s = ImportExperimentFile(w, file, dbPath, result);
    db.emplace(dbPath);
    return s;
  }
  const std::string kOneTreatment =
      "*EXP.DETAILS: A\r\n" + kTreatmentHeader + Treatment(1, "One", std::vector<int>(13, 0));
  kelvo::ui::ScriptedUi ui;
  FakeListWindow w;
  bool result = true;
  std::string file;
};

TEST_F(ImportButtonTest, AsksFirstAndNoImportsNothing) {
  Press({kelvo::ui::Answer::No}, "A.MZX", kOneTreatment);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "File '" + file + "' will be imported to '" + dbPath + "'.  Do you want to continue?");
  EXPECT_EQ(ui.messages[0].buttons, kelvo::ui::Buttons::YesNoCancel);
  EXPECT_EQ(ui.messages[0].icon, kelvo::ui::Icon::Question);
  EXPECT_TRUE(w.captions.empty());
  EXPECT_EQ(w.reloads, 0);
  EXPECT_TRUE(result);
  EXPECT_EQ(Count("Experiments"), 0);
}

TEST_F(ImportButtonTest, ShowsProgressReloadsAndReports) {
  ImportSummary s = Press({kelvo::ui::Answer::Yes, kelvo::ui::Answer::OK}, "A.MZX", kOneTreatment);
  EXPECT_TRUE(s.committed);
  EXPECT_TRUE(result);
  EXPECT_EQ(w.reloads, 1);
  EXPECT_EQ(w.caption, "Experiments");
  EXPECT_FALSE(kelvo::SuppressDataEvents);
  EXPECT_FALSE(ui.busy);
  EXPECT_EQ(
      std::vector<std::string>(w.captions.begin(), w.captions.begin() + 4),
      (std::vector<std::string>{"Opening file...", "Processing treatments...",
                                "Adding experiment...", "Adding rotation component 'One'..."}));
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1].text.rfind("Import completed.", 0), 0u);
  EXPECT_EQ(ui.messages[1].icon, kelvo::ui::Icon::None);
  EXPECT_EQ(Count("Experiments"), 1);
}

TEST_F(ImportButtonTest, RefusesAFileThatIsNotAnExperimentFile) {
  Press({kelvo::ui::Answer::Yes, kelvo::ui::Answer::OK}, "W.WTH",
        "*WEATHER DATA : Gainesville\r\n");
  EXPECT_FALSE(result);
  EXPECT_EQ(w.reloads, 0);
  EXPECT_EQ(w.caption, "Experiments");
  EXPECT_FALSE(kelvo::SuppressDataEvents);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1].text, kNotAnExperimentFile);
  EXPECT_EQ(ui.messages[1].icon, kelvo::ui::Icon::Exclamation);
  EXPECT_EQ(Count("Experiments"), 0);
}

TEST_F(ImportButtonTest, FilePickerRemembersTheFolderAndCancelImportsNothing) {
  std::string lastDir = "/start", lastDrv = "/s";
  ui.openFiles = {std::nullopt};
  SelectAndImportXFile(w, dbPath, lastDir, lastDrv);
  ASSERT_EQ(ui.fileDialogs.size(), 1u);
  EXPECT_EQ(ui.fileDialogs[0].title, "Select file to import...");
  EXPECT_EQ(ui.fileDialogs[0].filter, "DSSAT Sequence files (*.Sqx)|*.??x|All files (*.*)|*.*");
  EXPECT_EQ(ui.fileDialogs[0].initialDir, "/start");
  EXPECT_TRUE(ui.messages.empty());

  std::string x = Write("A.MZX", kOneTreatment);
  ui.openFiles = {x};
  ui.answers = {kelvo::ui::Answer::Yes, kelvo::ui::Answer::OK};
  SelectAndImportXFile(w, dbPath, lastDir, lastDrv);
  EXPECT_EQ(lastDir, dir.path.string());
  EXPECT_EQ(lastDrv, lastDir.substr(0, 2));
  EXPECT_EQ(w.reloads, 1);
  EXPECT_EQ(Count("Experiments"), 1);
}

TEST_F(XFileTest, PublicFilesGiveTheirStationsSoilsCropsAndStarts) {
  if (!HaveSharedData()) GTEST_SKIP() << "no shared data at " << kExperiments;
  struct Case {
    const char* file;
    long experiments;
    std::string stations, soils, species, starts;  // distinct values, sorted, joined by ","
  };
  const Case cases[] = {
      {"ITSA1415.SGX", 16, "SMKO", "ICML050002,ICML130001", "SG", "2014/121,2015/121"},
      {"KSAS8101.WHX", 6, "KSAS", "IBWH980018", "WH", "1981/279"},
      {"WAPA9202.PTX", 6, "WAPA", "WAPA920016", "PT", "1992/61"},
      {"UAFD7465.SNX", 52, "UAFD", "UAFDLY0001", "RI", "1974/1"},
  };
  auto distinct = [this](const std::string& sql) {
    std::vector<std::string> v = Texts("SELECT DISTINCT " + sql + " ORDER BY 1");
    std::string joined;
    for (const auto& t : v) joined += (joined.empty() ? "" : ",") + t;
    return joined;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    db->ExecuteScript("DELETE FROM [Experiments]; DELETE FROM [Mgt_Planting];");
    ImportSummary s = Import((kExperiments / c.file).string());
    ASSERT_TRUE(s.committed) << s.message;
    EXPECT_EQ(Count("Experiments"), c.experiments);
    EXPECT_EQ(distinct("[StationID] FROM [Experiments]"), c.stations);
    EXPECT_EQ(distinct("[SoilID] FROM [Experiments]"), c.soils);
    EXPECT_EQ(distinct("[SpeciesID] FROM [Mgt_Planting]"), c.species);
    EXPECT_EQ(distinct("[SYear] || '/' || [SDOY] FROM [Experiments]"), c.starts);
  }
}
