// The generated database files: their tables, columns, declared types, keys and
// release rows, the byte-copy rule for new files, the build tool's all-or-nothing
// output and the program folder's create-only-when-missing rule.
#include "platform/db/Connection.h"
#include "support/Files.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using kelvo::db::Connection;
using Names = std::vector<std::string>;

namespace {

// The cases open the files in this folder read-only or copy them to a scratch folder before
// writing, because later cases compare against the same bytes.
const fs::path kBuilt = KELVO_SCHEMA_BUILD_DIR;
// Only existence and, for the templates, content are checked here; nothing in the tests writes to
// this folder.
const fs::path kProgram = KELVO_PROGRAM_DIR;

using kelvo::test::Bytes;

// Rows of a one-column query as texts.
Names Column(Connection& db, const std::string& sql) {
  // A statement that does not compile is reported as a test failure and yields an empty list, so
  // the caller carries on and its own comparison fails too. No finalize is needed on that path,
  // since SQLite leaves the statement null when preparing fails.
  Names out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db.handle()) << " in " << sql;
    return out;
  }
  while (sqlite3_step(st) == SQLITE_ROW) {
    // SQLite converts numbers to text here, which is why callers compare with strings such as
    // "1.5" or "1". An SQL NULL comes back as a null pointer and is turned into an empty string.
    // The pointer is valid only until the next step, so the text is copied at once.
    const unsigned char* text = sqlite3_column_text(st, 0);
    out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  sqlite3_finalize(st);
  return out;
}

// The type is the text written in the CREATE TABLE statement, such as VARCHAR(10), not the storage
// class of the stored values.
struct ColumnInfo {
  std::string name;
  std::string type;
  bool pk = false;
};

// Each row of table_info describes one column: field 1 is the name, 2 the declared type and 5 the
// place in the primary key, with 0 for a column outside it. SQLite answers an unknown table with
// no rows instead of an error, so an empty result means the table is missing.
std::vector<ColumnInfo> Columns(Connection& db, const std::string& table) {
  std::vector<ColumnInfo> out;
  sqlite3_stmt* st = nullptr;
  // The brackets are needed for names such as Chart-Modules, whose hyphen would otherwise be a
  // syntax error.
  std::string sql = "PRAGMA table_info([" + table + "])";
  sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    out.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                   reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                   sqlite3_column_int(st, 5) != 0});
  }
  sqlite3_finalize(st);
  return out;
}

// The order of declaration is kept, so comparing two of these lists checks the order of the
// columns as well as their names.
Names ColumnNames(Connection& db, const std::string& table) {
  Names out;
  for (const auto& c : Columns(db, table)) out.push_back(c.name);
  return out;
}

// AUTOINCREMENT makes SQLite add its own table sqlite_sequence, so without the name filter the
// result would hold a table that no expected list has. The names come back in byte order, the
// order Sorted gives: Chart-Fields, Chart-Modules, Charts, because the hyphen sorts before the
// letter s.
Names UserTables(Connection& db) {
  return Column(db,
                "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
                "ORDER BY name");
}

// The list is taken by value, so sorting leaves the shared constants in their written order.
Names Sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

// The parts are appended in the order given and duplicates are kept. This lets a shared group of
// columns be placed in the middle of a table's list without losing the order that the column test
// compares.
Names Join(std::initializer_list<Names> parts) {
  Names out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// ---- What the files must hold -------------------------------------------------

const Names kManagementTables = {
    "Mgt_Chemical_App",   "Mgt_EnvMod_App",      "Mgt_Fertilizer_App",   "Mgt_Fertilizer_Auto",
    "Mgt_Harvest_App",    "Mgt_Harvest_Auto",    "Mgt_InitialCond",      "Mgt_InitialCond_Lay",
    "Mgt_Irrigation_App", "Mgt_Irrigation_Auto", "Mgt_Planting",         "Mgt_Planting_Auto",
    "Mgt_Residue_App",    "Mgt_Residue_Auto",    "Mgt_SoilAnalysis",     "Mgt_SoilAnalysis_Lay",
    "Mgt_Tillage_App"};
// This list is built from kManagementTables when the program starts. Constants in one source file
// are initialised from top to bottom, so kManagementTables has to stay above it.
const Names kExperimentTables = Join(
    {{"Experiments", "Experiments_Notes", "Rotation_Components", "Measured_Data",
      "Measured_Data_Notes", "Version_Control"},
     kManagementTables});
// The crop template and the crop library share this list, so a table added to one has to be added
// to the other.
const Names kCropTables = {"Simple_Crop",           "N_Fix",
                           "Complex_Species_Base",  "Complex_Species_Phases",
                           "Complex_Species_TempFactors", "Complex_Cultivar",
                           "Version_Control"};
// Both Kelvo.Gdb and Kelvo.Udb hold these tables, and the column test compares the two files table
// by table.
const Names kChartTables = {"Charts", "Chart-Modules", "Chart-Fields"};

// The tables may be listed in any order, since both sides are sorted before they are compared. A
// file marked as versioned must also name Version_Control among its tables, because the list has
// to be complete.
struct FileKind {
  std::string file;
  Names tables;
  bool versioned;  // carries Version_Control
};

// The tests that go through whole files loop over this list, so a new database file is covered
// only once it has an entry here. A table added to a schema but not to its entry makes the exact
// table comparison fail.
const std::vector<FileKind> kFiles = {
    {"Template.Xdb", kExperimentTables, true},
    {"Temp.Xdb", kExperimentTables, true},
    {"Template.Rdb", {"Results", "Results_Layer", "Results_Seasonal", "Version_Control"}, true},
    {"Template.Sdb", {"Soil_Base", "Soil_Layers", "Version_Control"}, true},
    {"Template.Cdb", kCropTables, true},
    {KELVO_CROP_LIBRARY, kCropTables, true},
    {"Template.Wdb",
     {"Stations", "Storm_Intensity", "Weather", "HourlyRain", "Skipped_Lines", "Version_Control"},
     true},
    {"Kelvo.Gdb",
     Join({{"Crop_Par", "Fert_Par", "Irr_Par", "Residue_Par", "Till_Par", "Soil_Bio_Kinetic_Par",
            "BuildSoilBase", "BuildSoilLayers"},
           kChartTables}),
     false},
    {"Kelvo.Ddb", {"Data_Dictionary", "Data_Field_Choices"}, false},
    {"Kelvo.Udb", kChartTables, false},
};

// Result columns in the order the results tables give them.
const Names kWaterResults = {"EPAC", "EPAD", "ESAC", "ESAD", "ETAC", "ETAD",
                             "EOAD", "SRAA", "TMNA", "TMXA", "SWXD", "ROFC",
                             "DRNC", "PREC", "Rain", "IRRC", "POND", "PONDMX"};
// Results and Results_Seasonal share this group but place it differently: in Results it stands
// between RWAD and leafEq, in Results_Seasonal after HIAM.
const Names kStressFactors = {"ColdFac", "DrghtFac", "HeatFac", "NitroFac", "PhosFac", "PhotoFac"};
// These columns close both Results and Results_Seasonal, so a change here changes the expected end
// of both tables.
const Names kSoilResults = {
    "C_FertBl",   "C_ActInoBl", "C_SloInoBl", "C_ActOrgBl", "C_SloOrgBl", "C_ResOrgBl",
    "C_RapFOMBl", "C_IntFOMBl", "C_SloFOMBl", "N_FertBl",   "N_LabileBl", "N_Sol",
    "N_ActOrgBl", "N_SloOrgBl", "N_ResOrgBl", "N_RapFOMBl", "N_SloFOMBl", "N_Plants",
    "NIAD",       "NOAD",       "P_FertBl",   "P_ActInoBl", "P_SloInoBl", "P_LabileBl",
    "P_Sol",      "P_ActOrgBl", "P_SloOrgBl", "P_ResOrgBl", "P_RapFOMBl", "P_Plants",
    "NLCC",       "N_Vol",      "N_Harvst",   "P_Harvst",   "C_RapFOMAb", "C_IntFOMAb",
    "C_SloFOMAb", "N_RapFOMAb", "N_SloFOMAb", "P_RapFOMAb", "C_StDead",   "N_StDead",
    "P_StDead",   "C_CO2",      "N_Fix",      "C_In",       "C_Out",      "C_Net",
    "N_In",       "N_Out",      "N_Net",      "P_In",       "P_Out",      "P_Net"};

// The leading dbnum column is left out here and put in front by the column test, since each table
// must start with it.
struct TableColumns {
  std::string file;
  std::string table;
  Names columns;  // after dbnum, in order
};

// Not every table has an entry. Irr_Par and Mgt_Tillage_App, for example, get only the general
// checks of dbnum, declared types and collation, so a renamed column there would not be noticed by
// the column test.
const std::vector<TableColumns> kTableColumns = {
    {"Template.Xdb", "Experiments",
     {"ExpID", "Title", "Person", "Address", "Location", "NYrs", "NRrepSq", "ISimI", "SYear",
      "SDOY", "Frop", "SoilID", "StationID", "WSTA", "ISwWat", "ISwNit", "ISwPho", "ISwSym", "ISwPot",
      "ISwDis", "MeWth", "MeSIC", "MeSLi", "MeEvp", "MeInf", "MePho", "soilfp", "weatherfp"}},
    {"Template.Xdb", "Rotation_Components",
     {"ExpID", "RcID", "OrderNum", "Title", "IPltI", "IIrrI", "IFerI", "IResI", "ITilI", "IHarI"}},
    {"Template.Xdb", "Mgt_Planting",
     {"ExpID", "RcID", "CropMod", "SpeciesID", "CultivarID", "Year", "DOY", "EYear", "EDOY",
      "PPop", "PPoe", "PlMe", "PlDs", "RowSpc", "AZIR", "SDepth", "SdWtPl", "SdAge", "ATemp",
      "PlPH"}},
    {"Template.Xdb", "Mgt_Fertilizer_App",
     {"ExpID", "RcID", "Year", "DOY", "DAP", "IFType", "FerCode", "DFert", "ANFer", "APFer",
      "AKFer", "ACFer", "AOFer", "FOCod", "FerDecRt", "VolN", "VolNRate", "ACrbFer", "FInP"}},
    {"Template.Xdb", "Mgt_EnvMod_App",
     {"ExpID", "RcID", "Year", "DOY", "DAP", "DayFac", "DayAdj", "RadFac", "RadAdj", "TxFac",
      "TxAdj", "TnFac", "TnAdj", "PrcFac", "PrcAdj", "CO2Fac", "CO2Adj", "DptFac", "DptAdj",
      "WndFac", "WndAdj"}},
    {"Template.Xdb", "Mgt_Harvest_App",
     {"ExpID", "RcID", "Year", "DOY", "DAP", "HStg", "HCom", "HSiz", "HPc", "HBPc", "HKnDnPc"}},
    {"Template.Xdb", "Mgt_InitialCond",
     {"ExpID", "PrCrop", "WResR", "WREsND", "WResAG", "EfInoc", "EfNFix", "KnDnFrac", "TImpl",
      "TDep", "Fldd", "Sfdrn"}},
    {"Template.Xdb", "Mgt_InitialCond_Lay",
     {"ExpID", "DLayrI", "SWInit", "INinorg", "TotP", "P_ActIno", "P_SloIno", "P_Labile"}},
    {"Template.Xdb", "Measured_Data", {"ExpID", "FieldName", "Date", "Value"}},
    {"Template.Rdb", "Results",
     Join({{"ExpID", "RcID", "Year", "DOY", "cDay", "Date", "DAP"},
           kWaterResults,
           {"RelatvTT", "dThrTime", "LAI", "RadUseEf", "dBiomass", "RootDep", "CWAD", "GWAD",
            "RWAD"},
           kStressFactors,
           {"leafEq", "PhaseDes", "LWAD", "SWAD", "StemResAD", "LWAT", "SWAT", "StemResAT", "GWAT",
            "CWAT", "RWAT"},
           kSoilResults})},
    {"Template.Rdb", "Results_Layer",
     {"ExpID", "RcID", "Date", "Layer", "SW", "ST", "BD", "SWCN", "RWADL", "NIADL", "C_Tot",
      "C_CO2_lay", "C_ActOrg", "C_SloOrg", "C_ResOrg", "C_RapFOM", "C_IntFOM", "C_SloFOM"}},
    {"Template.Rdb", "Results_Seasonal",
     Join({{"PlntYear", "PlntDOY", "ExpID", "RcID", "HrvYear", "HrvDOY", "cDay", "DAP", "IRRC",
            "leafEq", "PhaseDes", "LAI", "LWAD", "SWAD", "StemResAD", "GWAD", "CWAD", "RWAD",
            "LWAT", "SWAT", "StemResAT", "GWAT", "CWAT", "RWAT", "HIAM"},
           kStressFactors,
           kSoilResults})},
    {"Template.Sdb", "Soil_Base",
     {"SoilID", "SlSour", "SlTx", "SlDp", "SlDesc", "SSite", "SCount", "SLat", "SLong", "Tacon",
      "SCom", "SAlb", "U", "SWCON", "CN2", "Slnf", "Slpf", "Smhb", "Smpx", "Smke", "PondMax"}},
    {"Template.Sdb", "Soil_Layers",
     {"SoilID", "Zlyr", "MH",     "LL",       "DUL",      "SAT",      "SHF",      "SWCN",   "BD",
      "OC",     "Clay", "Silt",   "Stones",   "TotN",     "pH",       "pHKcl",    "CEC",    "SBioDepF",
      "KsMtrx", "P_ActIno", "P_SloIno", "P_Labile", "TotP", "CaCO", "ExtAl", "ExtFe", "ExtMn",
      "TotBas", "ExK",  "ExMg",   "ExNa",     "ExTs",     "Slec"}},
    {"Template.Cdb", "Simple_Crop",
     {"SpeciesID", "relTT@P1", "relLAI@P1", "relTT@P2", "relLAI@P2", "LAImax", "RUEmax",
      "relTT@Sn", "SnParLAI", "SnParRUE", "TbaseDev", "ToptDev", "TTtoGerm", "TTtoMatr",
      "EmgInter", "EmgSlope", "HrvIndex", "PlntN@Em", "PlntN@Hf", "PlntN@Mt", "GrnN@Mt",
      "PlntP@Em", "PlntP@Hf", "PlntP@Mt", "GrnP@Mt", "ISWSYM"}},
    {"Template.Cdb", "N_Fix", {"SpeciesID", "TTFIX", "RFIXN", "CtoNod"}},
    {"Template.Cdb", "Complex_Species_Base",
     {"SpeciesID", "LEtg", "TbaseD", "ToptD", "ToptP", "RUE", "LEsec", "lncsf", "SLWmax", "Phase3",
      "LEear", "Kf", "glfmat", "EmgInt", "EmgSlp", "PhotoC", "ISWSYM", "PARtK", "PARtE"}},
    {"Template.Cdb", "Complex_Species_Phases",
     {"SpeciesID", "Label", "PhylF", "Tswch", "TopSk", "Slwf", "LeafF", "StemF", "GRF", "RTF",
      "ResF", "MxTiS", "RlNVg", "RlNKr", "RlPVg", "RlPKr"}},
    {"Template.Cdb", "Complex_Species_TempFactors", {"SpeciesID", "TRF", "X", "Y"}},
    {"Template.Cdb", "Complex_Cultivar",
     {"SpeciesID", "CultivarID", "Vcoef", "LT50c", "PhLow", "PhHig", "DelpH", "LEJuv", "KrNPt",
      "KrSEf", "BrnCo", "Prolf", "EaNPt", "EaSEf", "LEgg", "krPGR", "phyll", "Phy14", "MnNMlt",
      "MxNVg", "MxNKr", "MnPMlt", "MxPVg", "MxPKr"}},
    {"Template.Wdb", "Stations",
     {"StationID", "Station_Name", "Lat", "Long", "Elev", "tav", "amp", "tmht", "wmht"}},
    {"Template.Wdb", "Storm_Intensity", {"StationID", "Month", "SIValue"}},
    {"Template.Wdb", "Weather",
     {"StationID", "Year", "DOY", "SRAD", "TMAX", "TMIN", "RAIN", "DEWP", "WIND", "PAR"}},
    {"Template.Wdb", "HourlyRain", {"StationID", "Year", "DOY", "Hour", "HrPrecip"}},
    {"Template.Wdb", "Skipped_Lines", {"StationID", "PrevYear", "PrevDOY", "NextYear", "NextDOY"}},
    {"Kelvo.Gdb", "Crop_Par",
     {"Code", "Name", "RootC", "RootN", "RootP", "RootSloC", "RootIntC", "RootSloN", "VegC", "VegN",
      "VegP", "VegSloC", "VegIntC", "VegSloN"}},
    {"Kelvo.Gdb", "Fert_Par",
     {"Code", "Name", "NO3Frac", "NH4Frac", "UreaFrac", "FerDecRt", "VolN", "VolNRate"}},
    {"Kelvo.Gdb", "Residue_Par",
     {"Code", "Name", "VolNRate", "ResC", "ResN", "ResP", "SlowC", "IntermdC", "SlowN", "VolN"}},
    {"Kelvo.Gdb", "Till_Par",
     {"Code", "Name", "BDFac", "KsMcFac", "PondFac", "MixFrac", "KnDnFrac", "DecomFac"}},
    {"Kelvo.Gdb", "Soil_Bio_Kinetic_Par",
     {"Element", "ActInorg", "ActOrg", "SloInorg", "SloFOMAb", "SloFOMBl", "ActI2CO2", "ActO2CO2",
      "SloO2CO2", "Rapd2CO2", "Intr2CO2", "Slow2CO2", "Mlch2Sl", "Labile", "LabInSol",
      "ActIn2Lb"}},
    {"Kelvo.Gdb", "BuildSoilBase",
     {"SoilID", "SlTx", "SlDp", "SlDesc", "SSite", "SCount", "SLat", "SLong", "Tacon", "SCom",
      "SAlb", "U", "SWCON", "CN2", "Slnf", "Slpf", "Smhb", "Smpx", "Smke", "PondMax"}},
    {"Kelvo.Gdb", "BuildSoilLayers",
     {"LayerNum", "Zlyr", "SHF", "BD", "OC", "Clay", "Silt", "Stones", "pH", "SBioDepF"}},
    {"Kelvo.Ddb", "Data_Dictionary",
     {"Module", "Table", "Field", "Short", "Units", "Comments", "Min", "Max", "GraphType"}},
    {"Kelvo.Ddb", "Data_Field_Choices", {"Field", "ValueStr", "Desc"}},
    {"Kelvo.Udb", "Charts", {"ChartID", "Title", "XAxis", "Type", "3D"}},
    {"Kelvo.Udb", "Chart-Modules", {"ChartID", "Module"}},
    {"Kelvo.Udb", "Chart-Fields", {"ChartID", "Field"}},
};

// A scratch folder of this test process (several builds may run tests at once).
fs::path ScratchDir(const std::string& name) {
  // The process number keeps parallel runs apart: process 4711 asking for kelvo_test_mkdb gets
  // kelvo_test_mkdb_4711.
  auto dir = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
  // A run that stopped at a failed ASSERT never reached its own clean-up, and process numbers are
  // reused, so an old folder may still be there. Removing a folder that does not exist is not an
  // error.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The newest release is the one with the latest ReleaseDate, not the highest Version. An empty
// table gives -1, which makes the comparison with 1.0 fail in the normal way, where front() on an
// empty list would be undefined.
double NewestVersion(Connection& db) {
  auto v = Column(db, "SELECT [Version] FROM [Version_Control] ORDER BY [ReleaseDate] DESC");
  return v.empty() ? -1 : std::stod(v.front());
}

}  // namespace

// The files may ship reference rows; the cases below use keys no row file uses.

// ---- Tables, columns, types ---------------------------------------------------

TEST(Schema, EveryFileHoldsExactlyItsTablesEachStartingWithDbnum) {
  for (const auto& kind : kFiles) {
    SCOPED_TRACE(kind.file);
    Connection db((kBuilt / kind.file).string(), Connection::Mode::ReadOnly);
    // The whole lists are compared, so an extra table fails the test just as a missing one does.
    EXPECT_EQ(UserTables(db), Sorted(kind.tables));
    for (const auto& table : kind.tables) {
      auto cols = Columns(db, table);
      // This has to be an ASSERT, as the next lines read cols[0]. It ends the whole test, so the
      // files after this one are not looked at in that run.
      ASSERT_FALSE(cols.empty()) << table;
      EXPECT_EQ(cols[0].name, "dbnum") << table;
      EXPECT_EQ(cols[0].type, "INTEGER") << table;
      EXPECT_TRUE(cols[0].pk) << table;
      // table_info does not report AUTOINCREMENT, so it is looked for in the stored CREATE
      // statement. The search is case-sensitive, which means the schema scripts must write the
      // word in capitals.
      auto sql = Column(db, "SELECT sql FROM sqlite_master WHERE name='" + table + "'");
      ASSERT_EQ(sql.size(), 1u);
      EXPECT_NE(sql[0].find("AUTOINCREMENT"), std::string::npos) << table;
    }
  }
}

TEST(Schema, ColumnsOfTheTablesAreNamedAndOrderedAsTheirReadersAndWritersUseThem) {
  for (const auto& t : kTableColumns) {
    SCOPED_TRACE(t.file + " " + t.table);
    Connection db((kBuilt / t.file).string(), Connection::Mode::ReadOnly);
    // For Skipped_Lines this gives dbnum, StationID, PrevYear, PrevDOY, NextYear, NextDOY.
    Names expected = Join({{"dbnum"}, t.columns});
    EXPECT_EQ(ColumnNames(db, t.table), expected);
  }
  // The standard charts of the system database have the user database's columns.
  Connection gdb((kBuilt / "Kelvo.Gdb").string(), Connection::Mode::ReadOnly);
  // The chart columns of Kelvo.Udb are checked against kTableColumns in the loop above, so
  // equality with them is enough to cover the copies in Kelvo.Gdb.
  Connection udb((kBuilt / "Kelvo.Udb").string(), Connection::Mode::ReadOnly);
  for (const auto& table : kChartTables) EXPECT_EQ(ColumnNames(gdb, table), ColumnNames(udb, table));
}

TEST(Schema, DeclaredTypesNameTheFieldTypesAndTextComparesWithoutCase) {
  // The whole type must match, in capitals: VARCHAR(255) passes, while VARCHAR without a length,
  // TEXT or varchar(255) does not.
  const std::regex allowed(
      R"((CHAR|VARCHAR)\(\d+\)|LONGTEXT|SMALLINT|INTEGER|REAL|DOUBLE|DATETIME|BIT)");
  for (const auto& kind : kFiles) {
    Connection db((kBuilt / kind.file).string(), Connection::Mode::ReadOnly);
    for (const auto& table : kind.tables) {
      for (const auto& col : Columns(db, table)) {
        SCOPED_TRACE(kind.file + " " + table + "." + col.name + " " + col.type);
        EXPECT_TRUE(std::regex_match(col.type, allowed));
        const char* type = nullptr;
        const char* collation = nullptr;
        // table_info leaves out the collation, so it is asked for separately. The returned strings
        // belong to SQLite and last only until the next SQLite call; they are read at once and not
        // freed. A failed call must stop the test, because the collation would then be unusable.
        ASSERT_EQ(sqlite3_table_column_metadata(db.handle(), nullptr, table.c_str(),
                                                col.name.c_str(), &type, &collation, nullptr,
                                                nullptr, nullptr),
                  SQLITE_OK);
        // Searching for CHAR finds VARCHAR as well, but LONGTEXT does not contain it and is named
        // on its own. Number, date and BIT columns are not held to a collation.
        bool text = col.type.find("CHAR") != std::string::npos || col.type == "LONGTEXT";
        if (text) {
          EXPECT_STREQ(collation, "NOCASE");
        }
      }
    }
  }
}

TEST(Schema, TypesThatTheReadersAndTheChecksRelyOn) {
  // Column names are compared exactly here, including letter case, although SQL itself would
  // accept another spelling.
  struct Case { const char* file; const char* table; const char* column; const char* type; };
  const Case cases[] = {
      {"Template.Xdb", "Experiments", "ExpID", "DOUBLE"},
      {"Template.Xdb", "Rotation_Components", "RcID", "DOUBLE"},
      {"Template.Xdb", "Rotation_Components", "IPltI", "CHAR(1)"},  // valid values checked
      {"Template.Xdb", "Rotation_Components", "Title", "VARCHAR(255)"},
      {"Template.Xdb", "Experiments_Notes", "Notes", "LONGTEXT"},
      {"Template.Xdb", "Mgt_Fertilizer_App", "ANFer", "DOUBLE"},
      {"Template.Xdb", "Mgt_Harvest_App", "HBPc", "REAL"},
      {"Template.Xdb", "Measured_Data", "Date", "DATETIME"},
      {"Template.Rdb", "Results", "Year", "INTEGER"},
      {"Template.Rdb", "Results", "PhaseDes", "VARCHAR(15)"},
      {"Template.Rdb", "Results", "C_CO2", "REAL"},
      {"Template.Rdb", "Results_Layer", "Layer", "SMALLINT"},
      {"Template.Rdb", "Results_Seasonal", "PlntYear", "SMALLINT"},
      {"Template.Rdb", "Results_Seasonal", "HrvDOY", "INTEGER"},
      {"Template.Sdb", "Soil_Base", "SoilID", "VARCHAR(10)"},
      {"Template.Sdb", "Soil_Layers", "P_Labile", "DOUBLE"},
      {"Template.Sdb", "Soil_Layers", "Zlyr", "REAL"},
      {"Template.Wdb", "Stations", "StationID", "CHAR(4)"},
      {"Template.Wdb", "Weather", "Year", "SMALLINT"},
      {"Template.Wdb", "HourlyRain", "Hour", "SMALLINT"},
      {"Template.Cdb", "Simple_Crop", "ISWSYM", "CHAR(1)"},
      {"Template.Cdb", "N_Fix", "RFIXN", "DOUBLE"},
      {"Kelvo.Gdb", "Soil_Bio_Kinetic_Par", "ActInorg", "DOUBLE"},
      {"Kelvo.Gdb", "Crop_Par", "RootC", "REAL"},  // limits checked
      {"Kelvo.Gdb", "BuildSoilBase", "SlTx", "CHAR(10)"},  // valid values checked
      {"Kelvo.Udb", "Charts", "ChartID", "DOUBLE"},
      {"Kelvo.Udb", "Charts", "Title", "VARCHAR(255)"},
  };
  for (const auto& c : cases) {
    Connection db((kBuilt / c.file).string(), Connection::Mode::ReadOnly);
    // The text stays empty when no column has the wanted name, so a missing column shows up as an
    // empty type against the expected one.
    std::string found;
    for (const auto& col : Columns(db, c.table))
      if (col.name == c.column) found = col.type;
    EXPECT_EQ(found, c.type) << c.file << " " << c.table << "." << c.column;
  }
}

TEST(Schema, KeysRefuseADuplicateAlsoWhenItDiffersOnlyInCase) {
  // The column list and both value lists are pasted into the SQL as they stand, so text values
  // bring their own quotes. Number keys are repeated exactly. Most text keys change letter case in
  // the second row, which only a NOCASE key treats as equal.
  struct Case { const char* file; const char* table; const char* columns; const char* first; const char* second; };
  const Case cases[] = {
      {"Template.Xdb", "Experiments", "[ExpID]", "20260101120000", "20260101120000"},
      {"Template.Xdb", "Rotation_Components", "[ExpID],[RcID]", "1,2", "1,2"},
      {"Template.Xdb", "Mgt_InitialCond_Lay", "[ExpID],[DLayrI]", "1,15", "1,15"},
      {"Template.Rdb", "Results", "[ExpID],[RcID],[Year],[DOY]", "1,2,2001,5", "1,2,2001,5"},
      {"Template.Rdb", "Results_Layer", "[ExpID],[RcID],[Date],[Layer]", "1,2,40000,-1", "1,2,40000,-1"},
      {"Template.Sdb", "Soil_Base", "[SoilID]", "'ZZTEST0001'", "'zztest0001'"},
      {"Template.Sdb", "Soil_Layers", "[SoilID],[Zlyr]", "'ZZTEST',15", "'zztest',15"},
      {"Template.Wdb", "Stations", "[StationID]", "'ZZZZ'", "'zzzz'"},
      {"Template.Wdb", "Weather", "[StationID],[Year],[DOY]", "'ZZZZ',1901,1", "'zzzz',1901,1"},
      {"Template.Wdb", "HourlyRain", "[StationID],[Year],[DOY],[Hour]", "'ZZZZ',1901,1,3", "'ZZZZ',1901,1,3"},
      {"Template.Cdb", "Complex_Cultivar", "[SpeciesID],[CultivarID]", "'ZZ','ZZTEST'", "'zz','zztest'"},
      {"Kelvo.Gdb", "Till_Par", "[Code]", "'ZZ999'", "'zz999'"},
      {"Kelvo.Ddb", "Data_Dictionary", "[Table],[Field]", "'Test_Table','Test_Field'", "'TEST_TABLE','test_field'"},
  };
  auto dir = ScratchDir("kelvo_test_schema_keys");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.columns);
    auto copy = dir / c.file;
    // Several cases use the same file, so each one starts from a fresh copy, without the rows the
    // case before it inserted. The built file itself is never written to.
    fs::copy_file(kBuilt / c.file, copy, fs::copy_options::overwrite_existing);
    // Without a mode argument the connection can write, which the inserts need.
    Connection db(copy.string());
    std::string insert = std::string("INSERT INTO [") + c.table + "] (" + c.columns + ") VALUES (";
    // The first insert stands outside EXPECT_THROW on purpose. If the table, a column or a
    // required value were wrong, it would throw here and fail the test, so the error expected
    // below comes from the repeated key and not from a bad statement.
    db.ExecuteScript(insert + c.first + ")");
    EXPECT_THROW(db.ExecuteScript(insert + c.second + ")"), kelvo::db::Error);
  }
  fs::remove_all(dir);
}

TEST(Schema, ColumnsAreReachedWithoutRegardToCase) {
  Connection db((kBuilt / "Template.Sdb").string(), Connection::Mode::ReadOnly);
  // count returns one row even for an empty table, so the size is 1 whether or not rows are
  // shipped. A name that does not resolve makes Column report a failure and return nothing. A
  // bracketed name is never taken as a text literal, so a misspelling cannot pass unnoticed.
  EXPECT_EQ(Column(db, "SELECT count([ZLyr]) FROM [soil_layers]").size(), 1u);
  Connection gdb((kBuilt / "Kelvo.Gdb").string(), Connection::Mode::ReadOnly);
  EXPECT_EQ(Column(gdb, "SELECT count([Pondmax]) FROM [buildsoilbase]").size(), 1u);
  EXPECT_EQ(Column(gdb, "SELECT count([KsMcFac]) FROM [Till_par]").size(), 1u);
}

// ---- Releases and new files -----------------------------------------------------

TEST(Schema, EveryVersionedFileCarriesTheFirstRelease) {
  for (const auto& kind : kFiles) {
    SCOPED_TRACE(kind.file);
    Connection db((kBuilt / kind.file).string(), Connection::Mode::ReadOnly);
    if (!kind.versioned) {
      // The table is looked up in sqlite_master because selecting from a table that is not there
      // would itself count as a failure in Column.
      EXPECT_TRUE(Column(db, "SELECT name FROM sqlite_master WHERE name='Version_Control'").empty());
      continue;
    }
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(ColumnNames(db, "Version_Control"), (Names{"dbnum", "Version", "ReleaseDate"}));
    // This looks only at the newest row. The ReleaseDate check below returns one text for each row
    // and expects a single "1", so it also requires that there is exactly one release row.
    EXPECT_DOUBLE_EQ(NewestVersion(db), 1.0);
    // ReleaseDate is a day serial: 46370 is 14 Dec 2026.
    EXPECT_EQ(Column(db, "SELECT [ReleaseDate] = 46370 FROM [Version_Control]"), (Names{"1"}));
  }
}

TEST(Schema, FilesUseTheRollbackJournalSoANewFileIsAByteCopyOfItsTemplate) {
  auto dir = ScratchDir("kelvo_test_schema_copy");
  for (const auto& kind : kFiles) {
    SCOPED_TRACE(kind.file);
    const std::string bytes = Bytes(kBuilt / kind.file);
    // The SQLite header is 100 bytes long, so this guards the reads of bytes 18 and 19 from going
    // past the end of an empty or cut-off file.
    ASSERT_GT(bytes.size(), 100u);
    // Header bytes 18 and 19 are the file format versions: 1 = rollback journal, 2 = WAL.
    EXPECT_EQ(bytes[18], 1);
    EXPECT_EQ(bytes[19], 1);
    // Files without Version_Control stop here, since NewestVersion would have no table to read.
    if (!kind.versioned) continue;
    // Only the extension is kept, so Template.Xdb and Temp.Xdb both become New.Xdb. Copying must
    // therefore be allowed to overwrite.
    auto copy = dir / ("New" + fs::path(kind.file).extension().string());
    fs::copy_file(kBuilt / kind.file, copy, fs::copy_options::overwrite_existing);
    {
      // The inner block closes the connection before the bytes are compared. Switching the file to
      // WAL on opening would set header bytes 18 and 19 to 2, and the copy would no longer equal
      // its template.
      Connection db(copy.string());  // opened for writing, as a data file is
      EXPECT_DOUBLE_EQ(NewestVersion(db), 1.0);
    }
    EXPECT_EQ(Bytes(copy), bytes);
    // A WAL file left behind would mean that the new data file is not complete on its own.
    EXPECT_FALSE(fs::exists(copy.string() + "-wal"));
  }
  fs::remove_all(dir);
}

// ---- Build tool and program folder ---------------------------------------------

namespace {
// The result is whatever the system reports for the shell command, not always the plain exit code,
// so callers only test whether it is zero. The command's output is thrown away to keep the test
// log readable.
int RunCommand(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }
// Quoting keeps a path with spaces together as one argument in the shell.
std::string Quoted(const fs::path& p) { return "\"" + p.string() + "\""; }
}  // namespace

TEST(Mkdb, ReplacesTheTargetOnlyWhenEveryScriptRan) {
  auto dir = ScratchDir("kelvo_test_mkdb");
  auto target = dir / "Out.Sdb";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
  // script before the tool is started.
  std::ofstream(dir / "a.sql") << "CREATE TABLE [T] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT, [X] REAL);";
  std::ofstream(dir / "rows.sql") << "INSERT INTO [T] ([X]) VALUES (1.5);";
  // The first insert is valid and only the second fails, so the script breaks after part of its
  // work is done. A tool that wrote straight into the target would leave the row with 2 there and
  // lose the one with 1.5.
  std::ofstream(dir / "bad.sql") << "INSERT INTO [T] ([X]) VALUES (2); INSERT INTO [Missing] VALUES (1);";

  // The order of the scripts matters: rows.sql inserts into the table that a.sql creates.
  ASSERT_EQ(RunCommand(std::string(KELVO_MKDB) + " " + Quoted(target) + " " + Quoted(dir / "a.sql") + " " +
                Quoted(dir / "rows.sql")),
            0);
  // The bytes of the good build are kept as the reference for the state after the two failing
  // runs.
  const std::string good = Bytes(target);
  {
    Connection db(target.string(), Connection::Mode::ReadOnly);
    EXPECT_EQ(Column(db, "SELECT [X] FROM [T]"), (Names{"1.5"}));
    // "delete" is SQLite's name for the default rollback journal, the same mode that the header
    // check of the built files expects.
    EXPECT_EQ(Column(db, "PRAGMA journal_mode"), (Names{"delete"}));
  }
  // A failing script, or a missing one, leaves the earlier file as it was and no stray file.
  EXPECT_NE(RunCommand(std::string(KELVO_MKDB) + " " + Quoted(target) + " " + Quoted(dir / "a.sql") + " " +
                Quoted(dir / "bad.sql")),
            0);
  EXPECT_NE(RunCommand(std::string(KELVO_MKDB) + " " + Quoted(target) + " " + Quoted(dir / "none.sql")), 0);
  EXPECT_EQ(Bytes(target), good);
  std::set<std::string> names;
  // Collecting the names in a set makes the check independent of the order in which the folder is
  // listed. Any temporary or journal file left by the failing runs would appear as an extra name.
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"Out.Sdb", "a.sql", "bad.sql", "rows.sql"}));
  fs::remove_all(dir);
}

TEST(ProgramFolder, HoldsTheTemplatesAsBuiltAndEverySystemFile) {
  for (const auto& kind : kFiles) {
    SCOPED_TRACE(kind.file);
    // Kelvo.Gdb, Kelvo.Ddb and Kelvo.Udb are checked only for being there. They are created only
    // when missing, so an existing one may rightly differ from the built file.
    ASSERT_TRUE(fs::exists(kProgram / kind.file));
  }
  // The templates must match the build byte for byte, so an outdated copy in the program folder
  // fails here.
  for (const char* file : {"Template.Xdb", "Template.Rdb", "Template.Sdb", "Template.Cdb",
                           "Template.Wdb"})
    EXPECT_EQ(Bytes(kProgram / file), Bytes(kBuilt / file)) << file;
}

TEST(ProgramFolder, SystemFilesAreCreatedOnlyWhenNoFileOfThatNameExistsInAnyCase) {
  auto dir = ScratchDir("kelvo_test_program_folder");
  // This runs the copy script in CMake's script mode, where the -D values must come before -P to
  // be visible to the script. The source is Kelvo.Udb even when the target is Kelvo.Gdb, which
  // does no harm because that case expects nothing to be copied.
  auto install = [&](const fs::path& dst) {
    return RunCommand(std::string(KELVO_CMAKE_COMMAND) + " -DSRC=" + Quoted(kBuilt / "Kelvo.Udb") +
               " -DDST=" + Quoted(dst) + " -P " +
               Quoted(fs::path(KELVO_SOURCE_DIR) / "schema" / "CopyIfMissing.cmake"));
  };
  // Missing: created as a copy of the built file.
  ASSERT_EQ(install(dir / "Kelvo.Udb"), 0);
  EXPECT_EQ(Bytes(dir / "Kelvo.Udb"), Bytes(kBuilt / "Kelvo.Udb"));
  // Present, changed by the user: kept.
  std::ofstream(dir / "Kelvo.Udb", std::ios::trunc) << "user's charts";
  // Keeping the existing file counts as success, so the script has to return zero here as well.
  ASSERT_EQ(install(dir / "Kelvo.Udb"), 0);
  EXPECT_EQ(Bytes(dir / "Kelvo.Udb"), "user's charts");
  // Present under another letter case: kept, and no second file is made.
  std::ofstream(dir / "kelvo.gdb") << "user's parameters";
  ASSERT_EQ(install(dir / "Kelvo.Gdb"), 0);
  // On a file system that ignores case both names reach the same file, equivalent is true and the
  // check passes. Where case matters, a second file would make all three parts true and fail it.
  // The exists calls come first because equivalent throws when a file is missing.
  EXPECT_FALSE(fs::exists(dir / "Kelvo.Gdb") && fs::exists(dir / "kelvo.gdb") &&
               !fs::equivalent(dir / "Kelvo.Gdb", dir / "kelvo.gdb"));
  // The content is checked as well, since on a file system that ignores case an overwrite would
  // leave just one file and pass the check above.
  EXPECT_EQ(Bytes(dir / "kelvo.gdb"), "user's parameters");
  fs::remove_all(dir);
}
