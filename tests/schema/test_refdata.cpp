// The reference rows the build puts into the system database, the data
// dictionary and the crop library: every table they fill is filled, every code
// that the DSSAT import can store (taken from the real DSSAT experiments) has
// its parameter row, every results column has its catalogue entry, the
// standard charts name fields as the results tree shows them, the crop
// library's rows are readable by the crop models, and every shipped value lies
// within the limits that the validation tests.
#include "platform/db/Connection.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kelvo::db::Connection;
using Names = std::vector<std::string>;

namespace {

// The folder is fixed at compile time by a macro. The tests open the databases in it with
// Mode::ReadOnly, so they depend on the build having filled it first and leave it as they found
// it.
const fs::path kBuilt = KELVO_SCHEMA_BUILD_DIR;

// A row of texts (NULL reads as an empty optional).
using Row = std::vector<std::optional<std::string>>;

// Runs a query with its text values bound to the ? placeholders in order.
std::vector<Row> Query(Connection& db, const std::string& sql, const Names& values = {}) {
  // A statement that does not compile records a non-fatal failure and gives no rows, so a caller
  // must check the size before it indexes the result. SQLite leaves the statement null in that
  // case, so there is nothing to finalize on the early return.
  std::vector<Row> rows;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db.handle()) << " in " << sql;
    return rows;
  }
  // SQLite counts placeholders from 1, so values[0] goes to the first question mark.
  // SQLITE_TRANSIENT makes SQLite take its own copy of each text.
  for (std::size_t i = 0; i < values.size(); ++i)
    sqlite3_bind_text(st, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(st) == SQLITE_ROW) {
    Row row;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      // SQLite converts numbers to text here, so a count of 12 arrives as "12" and callers turn it
      // back with stoul or stod. Only NULL gives a null pointer, which keeps it distinct from an
      // empty text. The text is copied at once because the next step invalidates the pointer.
      const unsigned char* text = sqlite3_column_text(st, i);
      row.push_back(text ? std::optional<std::string>(reinterpret_cast<const char*>(text))
                         : std::nullopt);
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(st);
  return rows;
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  // A text of blanks only has no first character to keep and returns empty here; substr would
  // throw on npos. Otherwise the length runs from the first to the last non-blank: "  a b " gives
  // b = 2, last = 4, so 3 characters, "a b".
  auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The piece of n characters from column c (counted from 1), as the import cuts it.
std::string Piece(const std::string& line, std::size_t c, std::size_t n) {
  // Column 4 with length 2 of "ABCDEF" gives "DE". A line that ends before the column gives an
  // empty text instead of the exception substr would throw, and one that ends inside the piece
  // gives what is left.
  return c - 1 < line.size() ? line.substr(c - 1, n) : "";
}

fs::path SharedData() {
  // The environment variable wins over the compiled-in path, so the same test program can be
  // pointed at another copy of the data. Tests that need a folder below it skip themselves when
  // that folder is absent.
  if (const char* env = std::getenv("KELVO_SHARED_DATA_DIR")) return env;
  return KELVO_SHARED_DATA_DIR;
}

// ---- Codes stored by the DSSAT experiment import ---------------------------

struct ImportedCodes {
  // Planted crops go into this set as well as into cultivars, so cultivars is a subset of it; the
  // extra codes come from the previous crop of the initial conditions.
  std::set<std::string> crops;       // SpeciesID (CULTIVARS) and PrCrop (INITIAL CONDITIONS)
  std::set<std::string> cultivars;   // SpeciesID (CULTIVARS): the crops that are planted
  std::set<std::string> irrigation;  // IrrCod and IAMe
  std::set<std::string> fertilizer;  // IFType
  std::set<std::string> residue;     // ResCode
  std::set<std::string> tillage;     // TImpl
  // The key is the field name as Data_Field_Choices spells it, such as IPltI, and the values are
  // one-letter codes, so an entry can be looked up there unchanged.
  std::map<std::string, std::set<std::string>> timing;  // Rotation_Components codes
};

// Reads the sections and columns the import reads, from every experiment file.
ImportedCodes CodesOfDssatExperiments(const fs::path& folder) {
  ImportedCodes codes;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string line, section, sub;
    while (std::getline(in, line)) {
      // The file is opened in binary mode, so a carriage return can stay at the end of the line;
      // it is dropped before columns are cut.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("*", 0) == 0) {
        // Six characters are enough to tell the sections apart, so "*CULTIVARS" becomes "*CULTI".
        // The column heading is cleared too, so that a heading of the previous section cannot
        // decide how rows of the new one are read.
        section = line.substr(0, 6);
        sub.clear();
        continue;
      }
      if (line.rfind("@", 0) == 0) {
        // One section can hold several tables with different columns, each under its own heading
        // line. The heading is kept so the rows below can be told apart by a column name in it.
        sub = line;
        continue;
      }
      const std::string trimmed = Trim(line);
      // Data rows begin with a level number; blank lines, remarks and other text are passed over.
      if (trimmed.empty() || !std::isdigit(static_cast<unsigned char>(trimmed[0]))) continue;
      // Blank pieces and -99, the DSSAT mark for a missing value, are not codes and would
      // otherwise be looked up as such. The set drops repeats across files.
      auto keep = [](std::set<std::string>& set, const std::string& code) {
        std::string t = Trim(code);
        if (!t.empty() && t != "-99") set.insert(t);
      };
      if (section == "*CULTI") keep(codes.crops, Upper(Piece(line, 4, 2)));
      if (section == "*CULTI") keep(codes.cultivars, Upper(Piece(line, 4, 2)));
      // Only the rows under the heading with PCR name the previous crop. Rows under another
      // heading of this section hold different values in the same columns, so reading them would
      // yield false crop codes.
      if (section == "*INITI" && sub.find("PCR") != std::string::npos)
        keep(codes.crops, Piece(line, 6, 3));
      // Irrigation codes come from two tables of the section: under the EFIR heading the code
      // starts in column 34, under the IROP heading in column 10. Both land in one set because
      // both are looked up in Irr_Par.
      if (section == "*IRRIG" && sub.find("EFIR") != std::string::npos)
        keep(codes.irrigation, Piece(line, 34, 5));
      if (section == "*IRRIG" && sub.find("IROP") != std::string::npos)
        keep(codes.irrigation, Piece(line, 10, 5));
      if (section == "*FERTI") keep(codes.fertilizer, Piece(line, 10, 5));
      if (section == "*RESID") keep(codes.residue, Piece(line, 10, 5));
      if (section == "*TILLA") keep(codes.tillage, Piece(line, 10, 5));
      // A simulation-control section has several kinds of rows, named in columns 4 and 5; only MA
      // rows carry the timing codes. Each code is one letter and the fields stand six columns
      // apart, from 20 to 44, so a line cut short simply yields no code for its last fields.
      if (section == "*SIMUL" && Trim(Piece(line, 4, 2)) == "MA") {
        const std::pair<const char*, std::size_t> fields[] = {
            {"IPltI", 20}, {"IIrrI", 26}, {"IFerI", 32}, {"IResI", 38}, {"IHarI", 44}};
        for (const auto& [field, col] : fields) keep(codes.timing[field], Piece(line, col, 1));
      }
    }
  }
  return codes;
}

// ---- What the run and the windows read ---------------------------------------

// Result columns that the results writers fill.
const Names kResultsFields = {
    "Date", "Year", "DOY", "cDay", "DAP",
    "EPAC", "EPAD", "ESAC", "ESAD", "ETAC", "ETAD", "EOAD", "SRAA", "TMNA", "TMXA", "SWXD", "ROFC",
    "DRNC", "PREC", "Rain", "IRRC", "POND", "PONDMX",
    "RelatvTT", "dThrTime", "LAI", "RadUseEf", "dBiomass", "RootDep", "CWAD", "GWAD", "RWAD",
    "ColdFac", "DrghtFac", "HeatFac", "NitroFac", "PhosFac", "PhotoFac",
    "leafEq", "PhaseDes", "LWAD", "SWAD", "StemResAD", "LWAT", "SWAT", "StemResAT", "GWAT", "CWAT",
    "RWAT"};
// These names are checked twice, against Results and against Results_Seasonal, so a name added
// here needs a dictionary row for both tables.
const Names kSoilFields = {
    "C_FertBl", "C_ActInoBl", "C_SloInoBl", "C_ActOrgBl", "C_SloOrgBl", "C_ResOrgBl",
    "C_RapFOMBl", "C_IntFOMBl", "C_SloFOMBl", "N_FertBl", "N_LabileBl", "N_Sol", "N_ActOrgBl",
    "N_SloOrgBl", "N_ResOrgBl", "N_RapFOMBl", "N_SloFOMBl", "N_Plants", "NIAD", "NOAD",
    "P_FertBl", "P_ActInoBl", "P_SloInoBl", "P_LabileBl", "P_Sol", "P_ActOrgBl", "P_SloOrgBl",
    "P_ResOrgBl", "P_RapFOMBl", "P_Plants", "NLCC", "N_Vol", "N_Harvst", "P_Harvst",
    "C_RapFOMAb", "C_IntFOMAb", "C_SloFOMAb", "N_RapFOMAb", "N_SloFOMAb", "P_RapFOMAb",
    "C_StDead", "N_StDead", "P_StDead", "C_CO2", "N_Fix", "C_In", "C_Out", "C_Net", "N_In",
    "N_Out", "N_Net", "P_In", "P_Out", "P_Net"};
// Unlike the other lists, the entries of these names must have the GraphType LAYER.
const Names kLayerFields = {"SW", "ST", "BD", "SWCN", "RWADL", "NIADL", "C_Tot", "C_CO2_lay",
                            "C_ActOrg", "C_SloOrg", "C_ResOrg", "C_RapFOM", "C_IntFOM",
                            "C_SloFOM"};
const Names kSeasonalFields = {
    "PlntYear", "PlntDOY", "HrvYear", "HrvDOY", "cDay", "DAP", "IRRC", "leafEq", "PhaseDes",
    "LAI", "LWAD", "SWAD", "StemResAD", "GWAD", "CWAD", "RWAD", "LWAT", "SWAT", "StemResAT",
    "GWAT", "CWAT", "RWAT", "HIAM", "ColdFac", "DrghtFac", "HeatFac", "NitroFac", "PhosFac",
    "PhotoFac"};

// Loads the whole dictionary into memory once. Both the stored keys and the names asked for are
// lower-cased, so a lookup ignores case, unlike the comparisons made in SQL.
struct Dictionary {
  // (table, field) lower-cased -> Module, Short, Units, Min, Max, GraphType
  std::map<std::pair<std::string, std::string>, Row> rows;

  // Table and Field become the key and are cut off the row, so the indexes in a stored row are 0
  // Module, 1 Short, 2 Units, 3 Min, 4 Max and 5 GraphType. Neither key column may be NULL. If a
  // pair occurs twice, the row with the higher dbnum replaces the earlier one.
  explicit Dictionary(Connection& ddb) {
    for (auto& r : Query(ddb,
                         "SELECT [Table],[Field],[Module],[Short],[Units],[Min],[Max],[GraphType] "
                         "FROM [Data_Dictionary] ORDER BY [dbnum]"))
      rows[{Lower(*r[0]), Lower(*r[1])}] = Row(r.begin() + 2, r.end());
  }
  // The pointer refers into the map and lives as long as the Dictionary does; it is null when the
  // pair has no row.
  const Row* Find(const std::string& table, const std::string& field) const {
    auto it = rows.find({Lower(table), Lower(field)});
    return it == rows.end() ? nullptr : &it->second;
  }
};

// The text of a field node in the results tree: Short, " (LAYER)" for a layer
// table, then " [Units]" when Units is not empty.
std::string NodeText(const std::string& table, const Row& r) {
  // The row must have Short at index 1 and Units at index 2, as Dictionary rows do. A
  // Results_Layer field with Short "Water" and Units "mm" reads "Water (LAYER) [mm]"; with NULL or
  // empty Units it ends after "(LAYER)".
  std::string text = r[1].value_or("");
  if (table == "Results_Layer" || table == "Results_Seasonal_Layer") text += " (LAYER)";
  if (r[2] && !r[2]->empty()) text += " [" + *r[2] + "]";
  return text;
}

}  // namespace

// The counts are lower limits, so adding reference rows does not break the test. The soil kinetics
// table is the exception: it must hold exactly the elements C, N and P.
TEST(RefData, EveryReferenceTableIsFilled) {
  const struct {
    std::string file, table;
    std::size_t atLeast;
  } cases[] = {
      {"Kelvo.Gdb", "Soil_Bio_Kinetic_Par", 3}, {"Kelvo.Gdb", "Crop_Par", 10},
      {"Kelvo.Gdb", "Fert_Par", 20},            {"Kelvo.Gdb", "Irr_Par", 11},
      {"Kelvo.Gdb", "Residue_Par", 6},          {"Kelvo.Gdb", "Till_Par", 30},
      {"Kelvo.Gdb", "Charts", 10},              {"Kelvo.Gdb", "Chart-Modules", 10},
      {"Kelvo.Gdb", "Chart-Fields", 10},        {"Kelvo.Ddb", "Data_Dictionary", 500},
      {"Kelvo.Ddb", "Data_Field_Choices", 100}, {KELVO_CROP_LIBRARY, "Simple_Crop", 10},
      {KELVO_CROP_LIBRARY, "N_Fix", 3},         {KELVO_CROP_LIBRARY, "Complex_Species_Base", 2},
      {KELVO_CROP_LIBRARY, "Complex_Species_Phases", 40},
      {KELVO_CROP_LIBRARY, "Complex_Species_TempFactors", 4},
      {KELVO_CROP_LIBRARY, "Complex_Cultivar", 2},
  };
  for (const auto& c : cases) {
    Connection db((kBuilt / c.file).string(), Connection::Mode::ReadOnly);
    // The brackets are required because names such as Chart-Modules contain a hyphen, and a table
    // name cannot be bound as a value.
    auto n = Query(db, "SELECT COUNT(*) FROM [" + c.table + "]");
    ASSERT_EQ(n.size(), 1u);
    EXPECT_GE(std::stoul(*n[0][0]), c.atLeast) << c.file << " " << c.table;
  }
  Connection gdb((kBuilt / "Kelvo.Gdb").string(), Connection::Mode::ReadOnly);
  auto elements = Query(gdb, "SELECT [Element] FROM [Soil_Bio_Kinetic_Par] ORDER BY [Element]");
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_EQ(*elements[0][0], "C");
  EXPECT_EQ(*elements[1][0], "N");
  EXPECT_EQ(*elements[2][0], "P");
}

TEST(RefData, EveryCodeOfTheDssatExperimentsHasItsParameterRow) {
  const fs::path folder = SharedData() / "dssat" / "experiments";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no DSSAT experiments at " << folder;
  const ImportedCodes codes = CodesOfDssatExperiments(folder);
  // Without these two checks, a parser that found nothing would leave the loops below with nothing
  // to test, and the test would pass.
  ASSERT_FALSE(codes.crops.empty());
  ASSERT_FALSE(codes.tillage.empty());

  Connection gdb((kBuilt / "Kelvo.Gdb").string(), Connection::Mode::ReadOnly);
  Connection crops((kBuilt / KELVO_CROP_LIBRARY).string(), Connection::Mode::ReadOnly);
  const struct {
    const std::set<std::string>* codes;
    Connection* db;
    std::string table, key;
  } lookups[] = {
      {&codes.crops, &gdb, "Crop_Par", "Code"},
      {&codes.crops, &crops, "Simple_Crop", "SpeciesID"},
      {&codes.irrigation, &gdb, "Irr_Par", "Code"},
      {&codes.fertilizer, &gdb, "Fert_Par", "Code"},
      {&codes.residue, &gdb, "Residue_Par", "Code"},
      {&codes.tillage, &gdb, "Till_Par", "Code"},
  };
  // The crop codes are looked up twice, once in the system database and once in the crop library.
  // Exactly one row is required, so a duplicate code fails as well as a missing one.
  for (const auto& l : lookups) {
    for (const auto& code : *l.codes) {
      auto rows = Query(*l.db, "SELECT 1 FROM [" + l.table + "] WHERE [" + l.key + "]=?", {code});
      EXPECT_EQ(rows.size(), 1u) << l.table << " has no row for " << code;
    }
  }
}

// Every crop of the coverage set (one experiment per DSSAT crop code) can run
// with the simple crop: its Simple_Crop row, its residue row and, for a
// legume, its N_Fix row.
TEST(RefData, EveryCropOfTheCoverageSetHasItsRows) {
  const fs::path folder = SharedData() / "dssat-coverage" / "experiments";
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no DSSAT coverage set at " << folder;
  const ImportedCodes codes = CodesOfDssatExperiments(folder);
  // This lower limit keeps the test from passing on a folder that is nearly empty or that the
  // parser could not read.
  ASSERT_GE(codes.cultivars.size(), 40u);
  Connection gdb((kBuilt / "Kelvo.Gdb").string(), Connection::Mode::ReadOnly);
  Connection crops((kBuilt / KELVO_CROP_LIBRARY).string(), Connection::Mode::ReadOnly);
  for (const auto& code : codes.cultivars) {
    auto simple = Query(crops, "SELECT [ISWSYM] FROM [Simple_Crop] WHERE [SpeciesID]=?", {code});
    ASSERT_EQ(simple.size(), 1u) << "Simple_Crop has no row for " << code;
    EXPECT_EQ(Query(gdb, "SELECT 1 FROM [Crop_Par] WHERE [Code]=?", {code}).size(), 1u) << code;
    // Only a species marked Y needs a nitrogen-fixation row; NULL counts as not marked.
    if (simple[0][0].value_or("") == "Y") {
      EXPECT_EQ(Query(crops, "SELECT 1 FROM [N_Fix] WHERE [SpeciesID]=?", {code}).size(), 1u)
          << code;
    }
  }
}

TEST(RefData, TimingCodesOfTheImportAndOfTheRunAreValidValues) {
  Connection ddb((kBuilt / "Kelvo.Ddb").string(), Connection::Mode::ReadOnly);
  // COLLATE BINARY makes the match exact in case whatever collation the column has, so "r" does
  // not stand in for "R". A pair listed twice also counts as not valid.
  auto valid = [&](const std::string& field, const std::string& value) {
    return Query(ddb,
                 "SELECT 1 FROM [Data_Field_Choices] WHERE [Field]=? AND [ValueStr]=? COLLATE BINARY",
                 {field, value})
               .size() == 1;
  };
  // Codes the run knows for each timing field.
  const std::map<std::string, std::string> runCodes = {
      {"IPltI", "RYAN"},   {"IIrrI", "RYDAFN"}, {"IFerI", "RYDAFN"},
      {"IResI", "RYDAFN"}, {"ITilI", "RYDAN"},  {"IHarI", "RYDAMG"}};
  // Each string is a set of one-letter codes, not a word: "RYAN" asks for R, Y, A and N
  // separately.
  for (const auto& [field, letters] : runCodes)
    for (char c : letters) EXPECT_TRUE(valid(field, std::string(1, c))) << field << " " << c;
  for (const auto* field : {"ISwWat", "ISwNit", "ISwPho", "ISWSYM"}) {
    EXPECT_TRUE(valid(field, "Y")) << field;
    EXPECT_TRUE(valid(field, "N")) << field;
  }
  EXPECT_TRUE(valid("CropMod", "S"));
  EXPECT_TRUE(valid("CropMod", "C"));

  const fs::path folder = SharedData() / "dssat" / "experiments";
  // The skip stands after the checks above on purpose of order: those need only the built database
  // and still run where the DSSAT files are absent.
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no DSSAT experiments at " << folder;
  for (const auto& [field, values] : CodesOfDssatExperiments(folder).timing)
    for (const auto& v : values) EXPECT_TRUE(valid(field, v)) << field << " " << v;
}

TEST(RefData, EveryResultsColumnHasItsCatalogueEntry) {
  Connection ddb((kBuilt / "Kelvo.Ddb").string(), Connection::Mode::ReadOnly);
  const Dictionary dict(ddb);
  const struct {
    std::string table;
    const Names* fields;
    bool layer;
  } groups[] = {{"Results", &kResultsFields, false},
                {"Results", &kSoilFields, false},
                {"Results_Layer", &kLayerFields, true},
                {"Results_Seasonal", &kSeasonalFields, false},
                {"Results_Seasonal", &kSoilFields, false}};
  for (const auto& g : groups) {
    for (const auto& field : *g.fields) {
      SCOPED_TRACE(g.table + "." + field);
      const Row* r = dict.Find(g.table, field);
      // A missing entry ends the test here, because the checks that follow read through the
      // pointer.
      ASSERT_NE(r, nullptr);
      EXPECT_TRUE((*r)[0] && !(*r)[0]->empty()) << "no module: the field would not show";
      EXPECT_TRUE((*r)[1] && !(*r)[1]->empty()) << "no short name";
      // The comparison works both ways: a layer field must be marked LAYER, and a field of a daily
      // or seasonal table must not be. Case and surrounding blanks do not matter.
      EXPECT_EQ(Upper(Trim((*r)[5].value_or(""))) == "LAYER", g.layer);
    }
  }
  // The X-axis fields: Date of the daily rows, the layer number, the seasonal dates.
  for (const auto& [table, field] : std::vector<std::pair<std::string, std::string>>{
           {"Results", "Date"}, {"Results", "DOY"}, {"Results_Layer", "Layer"},
           {"Results_Seasonal", "PlntYear"}, {"Results_Seasonal", "HrvYear"}}) {
    // A field can serve as X axis only under the module Main, which is also the rule by which the
    // chart test collects its permitted axes.
    const Row* r = dict.Find(table, field);
    ASSERT_NE(r, nullptr) << table << "." << field;
    EXPECT_EQ((*r)[0].value_or(""), "Main") << table << "." << field;
  }
}

TEST(RefData, EveryColumnOfEveryTableHasItsDictionaryRow) {
  Connection ddb((kBuilt / "Kelvo.Ddb").string(), Connection::Mode::ReadOnly);
  const Dictionary dict(ddb);
  for (const char* file : {"Template.Xdb", "Template.Rdb", "Template.Sdb", "Template.Cdb",
                           "Template.Wdb", "Kelvo.Gdb", "Kelvo.Udb", "Kelvo.Ddb"}) {
    Connection db((kBuilt / file).string(), Connection::Mode::ReadOnly);
    // The filter leaves out SQLite's own internal tables, which have no place in the dictionary.
    for (auto& t : Query(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT "
                             "LIKE 'sqlite_%'")) {
      for (auto& c : Query(db, "SELECT name FROM pragma_table_info('" + *t[0] + "')")) {
        // The dbnum column is exempt, so it needs no dictionary row in any table.
        if (*c[0] == "dbnum") continue;
        EXPECT_NE(dict.Find(*t[0], *c[0]), nullptr) << file << " " << *t[0] << "." << *c[0];
      }
    }
  }
  // The crop editor's grid looks the simple-crop columns up as "Crop_Simple".
  Connection cdb((kBuilt / "Template.Cdb").string(), Connection::Mode::ReadOnly);
  // The loop above has already required these columns under Simple_Crop, since Template.Cdb is in
  // its list. A new simple-crop column therefore needs two dictionary rows, one under each table
  // name.
  for (auto& c : Query(cdb, "SELECT name FROM pragma_table_info('Simple_Crop')"))
    if (*c[0] != "dbnum") {
      EXPECT_NE(dict.Find("Crop_Simple", *c[0]), nullptr) << *c[0];
    }
}

TEST(RefData, StandardChartsNameTheirFieldsAsTheResultsTreeShowsThem) {
  Connection ddb((kBuilt / "Kelvo.Ddb").string(), Connection::Mode::ReadOnly);
  Connection gdb((kBuilt / "Kelvo.Gdb").string(), Connection::Mode::ReadOnly);
  // Node texts and main fields of the daily tree (Results, Results_Layer) and the
  // seasonal tree (Results_Seasonal).
  std::set<std::string> dailyTexts, seasonalTexts, dailyMain, seasonalMain, modules;
  for (auto& r : Query(ddb, "SELECT [Table],[Module],[Short],[Units],[Field] FROM "
                            "[Data_Dictionary] WHERE [Table] LIKE 'Results%'")) {
    if (!r[1]) continue;  // no module: not in the tree
    const std::string table = *r[0];
    // The short row repeats the order Module, Short, Units, because NodeText reads indexes 1 and
    // 2.
    const std::string text = NodeText(table, Row{r[1], r[2], r[3]});
    const bool seasonal = table == "Results_Seasonal";
    (seasonal ? seasonalTexts : dailyTexts).insert(text);
    if (*r[1] == "Main" && table != "Results_Layer") (seasonal ? seasonalMain : dailyMain).insert(*r[4]);
    modules.insert(*r[1]);
  }
  auto charts = Query(gdb, "SELECT [ChartID],[Title],[XAxis] FROM [Charts]");
  ASSERT_FALSE(charts.empty());
  for (auto& chart : charts) {
    SCOPED_TRACE(*chart[1]);
    // The X axis decides which tree a chart belongs to: PlntYear makes it seasonal, Date makes it
    // daily. A name that is a main field in both trees counts as seasonal, and the chart's fields
    // are then sought among the seasonal texts alone.
    const bool seasonal = seasonalMain.count(*chart[2]) > 0;
    EXPECT_TRUE(seasonal || dailyMain.count(*chart[2])) << "X axis " << *chart[2];
    const auto& texts = seasonal ? seasonalTexts : dailyTexts;
    auto fields = Query(gdb, "SELECT [Field] FROM [Chart-Fields] WHERE [ChartID]=?", {*chart[0]});
    EXPECT_FALSE(fields.empty());
    // The stored name must equal the node text character for character, so changing a Short or
    // Units text in the dictionary also means changing the charts that use it.
    for (auto& f : fields) EXPECT_TRUE(texts.count(*f[0])) << "no tree node reads " << *f[0];
    for (auto& m : Query(gdb, "SELECT [Module] FROM [Chart-Modules] WHERE [ChartID]=?", {*chart[0]}))
      EXPECT_TRUE(modules.count(*m[0])) << *m[0];
  }
}

TEST(RefData, ShippedValuesLieWithinTheLimitsTheValidationTests) {
  Connection ddb((kBuilt / "Kelvo.Ddb").string(), Connection::Mode::ReadOnly);
  const Dictionary dict(ddb);
  const std::pair<std::string, Names> files[] = {
      {"Kelvo.Gdb",
       {"Crop_Par", "Fert_Par", "Residue_Par", "Till_Par", "Soil_Bio_Kinetic_Par"}},
      {KELVO_CROP_LIBRARY,
       {"Simple_Crop", "N_Fix", "Complex_Species_Base", "Complex_Species_Phases",
        "Complex_Species_TempFactors", "Complex_Cultivar"}}};
  for (const auto& [file, tables] : files) {
    Connection db((kBuilt / file).string(), Connection::Mode::ReadOnly);
    for (const auto& table : tables) {
      for (auto& c : Query(db, "SELECT name FROM pragma_table_info('" + table + "')")) {
        const Row* d = dict.Find(table, *c[0]);
        if (!d) continue;
        for (auto& v : Query(db, "SELECT [" + *c[0] + "], typeof([" + *c[0] + "]) FROM [" +
                                     table + "]")) {
          // The type is asked for each value because a SQLite column can hold different types from
          // row to row. NULL and text values have no numeric limit to meet and are passed over.
          if (!v[0] || (*v[1] != "real" && *v[1] != "integer")) continue;
          const double x = std::stod(*v[0]);
          // Either limit may be NULL, which leaves that side open, and a value equal to a limit
          // passes. A limit that is not NULL must be numeric text, or stod throws and the test
          // fails.
          if ((*d)[3]) {
            EXPECT_GE(x, std::stod(*(*d)[3])) << table << "." << *c[0];
          }
          if ((*d)[4]) {
            EXPECT_LE(x, std::stod(*(*d)[4])) << table << "." << *c[0];
          }
        }
      }
    }
  }
}

TEST(RefData, CropLibraryRowsAreReadableByTheCropModels) {
  Connection db((kBuilt / KELVO_CROP_LIBRARY).string(), Connection::Mode::ReadOnly);
  Connection gdb((kBuilt / "Kelvo.Gdb").string(), Connection::Mode::ReadOnly);
  auto hasRow = [](Connection& c, const std::string& table, const std::string& key,
                   const std::string& value) {
    return !Query(c, "SELECT 1 FROM [" + table + "] WHERE [" + key + "]=?", {value}).empty();
  };

  // Simple crops: senescence starts before maturity, a sown crop can emerge
  // before maturity (5 cm sowing depth), legumes carry their N_Fix row, and the
  // residue composition of every species is in Crop_Par.
  for (auto& r : Query(db, "SELECT [SpeciesID],[relTT@Sn],[TTtoGerm],[EmgInter],[EmgSlope],"
                           "[TTtoMatr],[ISWSYM] FROM [Simple_Crop]")) {
    const std::string id = *r[0];
    SCOPED_TRACE(id);
    EXPECT_LT(std::stod(*r[1]), 1.0);
    // The left side is the thermal time to emergence at 5 cm. With 50 to germinate, an intercept
    // of 15 and a slope of 6 per cm it is 50 + 15 + 30 = 95, which must stay below the time to
    // maturity.
    EXPECT_LT(std::stod(*r[2]) + std::stod(*r[3]) + 5 * std::stod(*r[4]), std::stod(*r[5]));
    if (*r[6] == "Y") {
      EXPECT_TRUE(hasRow(db, "N_Fix", "SpeciesID", id));
    }
    EXPECT_TRUE(hasRow(gdb, "Crop_Par", "Code", id));
  }
  for (const char* id : {"MZ", "WH", "BA", "SB", "PN", "RI", "SG", "PT", "CO", "BN"})
    EXPECT_TRUE(hasRow(db, "Simple_Crop", "SpeciesID", id)) << id;

  // Complex crops: per species the leaf rows L01.. in order, FL-05..FL-00, one
  // block each of EG and GG rows whose label ends in a number, partition shares
  // adding to 1, a grain-growth curve and a cultivar.
  for (auto& s : Query(db, "SELECT [SpeciesID] FROM [Complex_Species_Base]")) {
    const std::string id = *s[0];
    SCOPED_TRACE(id);
    EXPECT_TRUE(hasRow(gdb, "Crop_Par", "Code", id));
    EXPECT_TRUE(hasRow(db, "Complex_Cultivar", "SpeciesID", id));
    EXPECT_GE(Query(db,
                    "SELECT 1 FROM [Complex_Species_TempFactors] WHERE [SpeciesID]=? AND "
                    "[TRF]='Grain Growth'",
                    {id})
                  .size(),
              2u);
    // The order by dbnum matters: the checks below test the sequence of the phases, not just their
    // presence.
    auto rows = Query(db,
                      "SELECT [Label],[LeafF],[StemF],[GRF],[PhylF] FROM [Complex_Species_Phases] "
                      "WHERE [SpeciesID]=? ORDER BY [dbnum]",
                      {id});
    ASSERT_FALSE(rows.empty());
    Names labels;
    for (auto& r : rows) {
      const std::string label = Trim(*r[0]);
      labels.push_back(label);
      EXPECT_LE(label.size(), 6u) << label << ": the run keeps 6 characters";
      // The three shares are decimal numbers, so their sum gets a tolerance of 0.01 either way:
      // three shares of 0.333 add to 0.999 and pass.
      const double sum = std::stod(*r[1]) + std::stod(*r[2]) + std::stod(*r[3]);
      EXPECT_GT(sum, 0.99) << label;
      EXPECT_LT(sum, 1.01) << label;
      EXPECT_GT(std::stod(*r[4]), 0.0) << label;
    }
    // One index walks through all the labels, and each block starts where the one before it
    // stopped. A row out of place therefore fails the block that expected something else, or the
    // final check of the index.
    std::size_t i = 0;
    // The leaf block ends by itself at FL-05, whose first letter is F. The number n must rise with
    // the index, so a gap such as L03 followed by L05 fails at the fourth row.
    for (int n = 1; i < labels.size() && labels[i][0] == 'L'; ++n, ++i) {
      char expect[16];
      std::snprintf(expect, sizeof expect, "L%02d", n);
      EXPECT_EQ(labels[i], expect);
    }
    EXPECT_GE(i, 20u) << "leaf rows";
    for (int k = 5; k >= 0; --k, ++i) {
      char expect[16];
      std::snprintf(expect, sizeof expect, "FL-%02d", k);
      // This stops the test before the next line would read past the end when the leaf rows are
      // the last ones.
      ASSERT_LT(i, labels.size());
      EXPECT_EQ(labels[i], expect);
    }
    for (const std::string code : {"EG", "GG"}) {
      std::size_t count = 0;
      for (; i < labels.size() && labels[i].rfind(code, 0) == 0; ++i, ++count) {
        // The label is padded to six characters and its number is read from the third on. "EG1"
        // becomes "EG1   " and reads 1, as stod ignores what follows the number; a bare "EG"
        // leaves four blanks, on which stod throws.
        const std::string padded = (labels[i] + "      ").substr(0, 6);
        EXPECT_NO_THROW((void)std::stod(padded.substr(2))) << labels[i];
      }
      EXPECT_GE(count, 2u) << code << " rows must stand together, in this order";
    }
    EXPECT_EQ(i, labels.size()) << "rows after the GG block are never read";
  }
}
