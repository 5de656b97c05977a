// Import of DSSAT experiment and sequence files: the real public files, small
// hand-made files for the sections' columns, and bad input (a file that is
// not an experiment file, malformed lines, a database failure), each checked
// on the rows of a fresh experiment database.
#include "import/xfile/ImportXFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/TempDir.h"
#include "import/xfile/DssatColumns.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ScriptedUi.h"

namespace fs = std::filesystem;
using kelvo::db::Connection;
using kelvo::db::Value;
using namespace kelvo::xfile;

namespace {

const fs::path kExperiments = fs::path(KELVO_SHARED_DATA_DIR) / "dssat" / "experiments";

class XFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xdbPath = dir / "Target.Xdb";
    fs::copy_file(fs::path(KELVO_SCHEMA_BUILD_DIR) / "Template.Xdb", xdbPath);
    xdb.emplace(xdbPath);
  }

  std::string Write(const std::string& name, const std::string& text) {
    std::string path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Ids 1, 2, 3, ... so that tests need not wait for the clock.
  ImportSummary Import(const std::string& path) {
    ImportOptions options;
    options.newId = [this](double& id) {
      id = ++nextId;
      return true;
    };
    options.progress = [this](const std::string& c) { captions.push_back(c); };
    return ImportXFile(*xdb, path, options);
  }
  ImportSummary ImportText(const std::string& text) { return Import(Write("TEST.MZX", text)); }

  long Count(const std::string& table, const std::string& where = "",
             std::vector<Value> params = {}) {
    return static_cast<long>(
        xdb->QueryValue("SELECT COUNT(*) FROM [" + table + "]" +
                            (where.empty() ? "" : " WHERE " + where),
                        std::move(params))
            .AsInteger());
  }
  Value Get(const std::string& sql, std::vector<Value> params = {}) {
    return xdb->QueryValue(sql, std::move(params));
  }
  std::vector<std::string> Texts(const std::string& sql) {
    std::vector<std::string> out;
    kelvo::db::Recordset rs(*xdb, sql);
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(rs.GetValue(0).ToText());
    return out;
  }

  TempDir dir;
  std::string xdbPath;
  std::optional<Connection> xdb;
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
  EXPECT_EQ(Count("Experiments", "[StationID] = 'UFGA' AND [SoilID] = 'IBMZ910014'"), 6);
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

  EXPECT_EQ(Count("Mgt_Planting", "[CropMod] = 'S' AND [SpeciesID] = 'MZ' AND [CultivarID] = "
                                  "'IB0035' AND [Year] = 1982 AND [DOY] = 57 AND [PlMe] = 'S' "
                                  "AND [RowSpc] = 61 AND [SDepth] = 7 AND [EYear] IS NULL"),
            6);
  // Initial conditions: one row and eight layers per experiment; NH4 + NO3.
  EXPECT_EQ(Count("Mgt_InitialCond", "[PrCrop] = 'MZ' AND [WResR] = 100"), 6);
  EXPECT_EQ(Count("Mgt_InitialCond_Lay"), 48);
  EXPECT_NEAR(Get("SELECT [INinorg] FROM [Mgt_InitialCond_Lay] WHERE [DLayrI] = 90 LIMIT 1")
                  .AsReal(),
              0.7, 1e-6);
  EXPECT_NEAR(Get("SELECT [SWInit] FROM [Mgt_InitialCond_Lay] WHERE [DLayrI] = 180 LIMIT 1")
                  .AsReal(),
              0.258, 1e-6);

  // Irrigation levels 1, 2, 3 have 1, 16 and 13 applications, each level two treatments.
  EXPECT_EQ(Count("Mgt_Irrigation_App"), 60);
  EXPECT_EQ(Count("Mgt_Irrigation_App", "[Year] = 1982 AND [DOY] = 162 AND [Amt] = 25 AND "
                                        "[IrrCod] = 'IR001'"),
            4);
  // Fertilizer levels 1 and 2 have 3 and 6 lines, each level three treatments.
  EXPECT_EQ(Count("Mgt_Fertilizer_App"), 27);
  EXPECT_EQ(Count("Mgt_Fertilizer_App", "[DOY] = 137 AND [ANFer] = 126 AND [AOFer] = 0 AND "
                                        "[FOCod] = '-99' AND [IFType] = 'FE001'"),
            3);
  // The automatic irrigation line comes after the irrigation section: its values stand.
  EXPECT_EQ(Count("Mgt_Irrigation_Auto", "[DSoil] = 30 AND [ThetaC] = 50 AND [EffIrr] = 1 AND "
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
  std::vector<std::string> order = Texts(
      "SELECT [OrderNum] || ' ' || [Title] FROM [Rotation_Components] ORDER BY [OrderNum]");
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
  EXPECT_EQ(Count("Experiments", "[SYear] = 2011 AND [SDOY] = 1 AND [NYrs] = 6 AND "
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
      kTreatmentHeader +
      Treatment(1, "First", {1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1}) +
      Treatment(2, "Second", {1, 1, 0, 1, 1, 0, 0, 0, 0, 2, 0, 1, 2}) +
      Treatment(1, "Third", {1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1}) +
      "*CULTIVARS\r\n@C CR INGENO CNAME\r\n 1 mz IB0035 McCurdy\r\n"
      "*FIELDS\r\n@L ID_FIELD WSTA....  FLSA  FLOB  FLDT  FLDD  FLDS  FLST SLTX  SLDP  ID_SOIL\r\n"
      " 1 UFGA0002 UFGA       -99     0 DR000     0     0 00000 -99    180  IBMZ910014 Field\r\n"
      "*UNKNOWN SECTION\r\n 1 whatever 12345\r\n"
      "*INITIAL CONDITIONS\r\n@C   PCR ICDAT  ICRT  ICND  ICRN  ICRE\r\n"
      " 1    MZ 82056   100     0     1     1\r\n@C  ICBL  SH2O  SNH4  SNO3\r\n" +
      At({{1, 2, "1"}, {4, 5, "5"}, {10, 5, ".086"}, {16, 5, ".5"}, {22, 5, ".1"}}) +
      At({{1, 2, "1"}, {4, 5, "15"}, {10, 5, ".2"}, {16, 5, ".6"}, {22, 5, "1.3"}}) +
      At({{1, 2, "1"}, {4, 5, "30"}, {10, 5, ".2"}, {16, 5, "-99"}, {22, 5, "-99"}}) +
      At({{1, 2, "1"}, {4, 5, "5"}, {10, 5, ".1"}, {16, 5, ".2"}, {22, 5, ".3"}}) +
      "*FERTILIZERS (INORGANIC)\r\n@F FDATE  FMCD  FACD  FDEP  FAMN  FAMP  FAMK  FAMC  FAMO  FOCD\r\n" +
      At({{1, 2, "1"}, {4, 5, "82097"}, {10, 5, "FE001"}, {16, 5, "AP001"}, {22, 5, "10"},
          {28, 5, "27"}, {34, 5, "0"}, {40, 5, "0"}, {46, 5, "0"}, {52, 5, "1000"},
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
      At({{1, 2, "1"}, {4, 2, "MA"}, {20, 1, "R"}, {26, 1, "R"}, {32, 1, "R"}, {38, 1, "N"},
          {44, 1, "M"}}) +
      At({{1, 2, "2"}, {4, 2, "MA"}, {20, 1, "A"}, {26, 1, "N"}, {32, 1, "N"}, {38, 1, "N"},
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
  EXPECT_EQ(Count("Experiments", "[StationID] = 'UFGA' AND [SoilID] = 'IBMZ910014'"), 3);

  // Layers per experiment by depth: a repeated depth overwrites, NH4 + NO3 with -99 as missing.
  EXPECT_EQ(Count("Mgt_InitialCond"), 3);
  EXPECT_EQ(Count("Mgt_InitialCond_Lay"), 9);
  EXPECT_NEAR(Get("SELECT [SWInit] FROM [Mgt_InitialCond_Lay] WHERE [DLayrI] = 5").AsReal(), 0.1,
              1e-6);
  EXPECT_NEAR(Get("SELECT [INinorg] FROM [Mgt_InitialCond_Lay] WHERE [DLayrI] = 5").AsReal(), 0.5,
              1e-6);
  EXPECT_NEAR(Get("SELECT [INinorg] FROM [Mgt_InitialCond_Lay] WHERE [DLayrI] = 15").AsReal(),
              1.9, 1e-6);
  EXPECT_EQ(Count("Mgt_InitialCond_Lay", "[DLayrI] = 30 AND [INinorg] IS NULL"), 3);

  // Fertilizer: the other element's amount and code at their DSSAT columns.
  EXPECT_EQ(Count("Mgt_Fertilizer_App", "[AOFer] = 1000 AND [FOCod] = 'OC001' AND [Year] = 1982 "
                                        "AND [DOY] = 97 AND [DAP] = 97"),
            1);
  EXPECT_EQ(Count("Mgt_Fertilizer_App"), 1);
  // Every chemical line is kept.
  EXPECT_EQ(Count("Mgt_Chemical_App"), 2);
  EXPECT_EQ(Count("Mgt_Chemical_App", "[ChCod] = 'CH001' AND [ChAmt] = 2.5"), 1);
  // Tillage: a calendar date is "R"; a day count after planting is "D" with no year.
  EXPECT_EQ(Texts("SELECT [ITilI] FROM [Rotation_Components] ORDER BY [dbnum]"),
            (std::vector<std::string>{"R", "D", "N"}));
  EXPECT_EQ(Count("Mgt_Tillage_App", "[TImpl] = 'TI002' AND [Year] IS NULL AND [DAP] = 20"), 1);
  EXPECT_EQ(Count("Mgt_EnvMod_App", "[DayFac] = 'A' AND [DayAdj] = 1.5 AND [RadFac] = 'M' AND "
                                    "[RadAdj] = 0 AND [TxFac] IS NULL AND [WndAdj] IS NULL"),
            1);
  // Harvest: one row per component with the later line's values.
  EXPECT_EQ(Count("Mgt_Harvest_App"), 2);
  EXPECT_EQ(Count("Mgt_Harvest_App", "[DOY] = 210 AND [HBPc] = 20"), 2);

  // Run settings: the first line of a level decides; FROPT read whole.
  EXPECT_EQ(Texts("SELECT [NYrs] || ' ' || [SYear] || ' ' || [SDOY] || ' ' || IFNULL([Frop], '-') "
                  "FROM [Experiments] ORDER BY [dbnum]"),
            (std::vector<std::string>{"2 1982 56 365", "3 2005 32 -", "2 1982 56 365"}));
  EXPECT_EQ(Texts("SELECT [IPltI] || [IHarI] FROM [Rotation_Components] ORDER BY [dbnum]"),
            (std::vector<std::string>{"RM", "AR", "RM"}));
}
