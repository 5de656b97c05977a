// Import of DSSAT soil profile files: the public soil files, the columns of a
// soil's lines, re-imports that replace a soil, sections cut short and
// refused files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/TextFile.h"
#include "import/ImportTestDb.h"
#include "import/sol/ImportSoil.h"
#include "import/sol/SoilPTest.h"
#include "platform/db/Connection.h"
#include "platform/ui/ScriptedUi.h"

namespace fs = std::filesystem;
using kelvo::db::Connection;
using namespace kelvo::sol;

namespace {

const fs::path kSoils = fs::path(KELVO_SHARED_DATA_DIR) / "dssat" / "soil";

class SoilImportTest : public ImportTestDb {
 protected:
  SoilImportTest() : ImportTestDb("Template.Sdb") {}
};

const std::string kSoilA =
    "*TEST000001  IBSNAT      SIC     210 Test soil A\r\n"
    "@SITE        COUNTRY          LAT     LONG SCS FAMILY\r\n"
    " Gainesville USA           29.630  -82.370 Loamy\r\n"
    "@ SCOM  SALB  SLU1  SLDR  SLRO  SLNF  SLPF  SMHB  SMPX  SMKE\r\n"
    "    BN  0.18   2.0  0.65 100.0  1.00  0.92 IB001 IB001 IB001\r\n"
    "@  SLB  SLMH  SLLL  SDUL  SSAT  SRGF  SSKS  SBDM  SLOC  SLCL  SLSI  SLCF  SLNI  SLHW  SLHB  "
    "SCEC\r\n"
    "     5    A1 0.026 0.096 0.230 1.000   -99  1.30  2.00   -99   -99   -99   -99   6.5   -99  "
    "20.0\r\n"
    "    15   -99 0.025 0.086 0.230 1.000   -99  1.30  1.00   -99   -99   -99   -99   -99   -99   "
    "-99\r\n";

}  // namespace

TEST_F(SoilImportTest, EveryPublicSoilFileImports) {
  if (!fs::exists(kSoils)) GTEST_SKIP() << "no shared data at " << kSoils;
  int soils = 0;
  for (const auto& entry : fs::directory_iterator(kSoils)) {
    SCOPED_TRACE(entry.path().filename().string());
    SoilImportSummary s = ImportSol(*db, entry.path().string());
    EXPECT_FALSE(s.refused) << s.message;
    EXPECT_EQ(s.soilsSkipped, 0) << s.message;
    // Two soils of IC.SOL start with a layer of bottom depth 0, which is left out.
    EXPECT_EQ(s.linesSkipped, entry.path().filename() == "IC.SOL" ? 2 : 0) << s.message;
    soils += s.soilsImported;
  }
  EXPECT_EQ(soils, 185);
  // The soil of the maize experiment, with its seven layers.
  EXPECT_EQ(Count("Soil_Base",
                  "[SoilID] = 'IBMZ910014' AND [SlSour] = 'Gainesville' AND "
                  "[SlDp] = 180 AND [SlDesc] = 'Millhopper Fine Sand' AND "
                  "abs([SLat] - 29.63) < 1e-4 AND [CN2] = 60 AND [Smhb] = 'IB001'"),
            1);
  EXPECT_EQ(Count("Soil_Layers", "[SoilID] = 'IBMZ910014'"), 8);
  // Depths that run past column 36 are read whole.
  EXPECT_EQ(Count("Soil_Base", "[SoilID] = 'WAPA920016' AND [SlDp] = 60 AND [SlDesc] = 'Quincy Sand'"), 1);
  EXPECT_EQ(Count("Soil_Base", "[SoilID] = 'ICML050002' AND [SlDp] = 120"), 1);
  // A depth that ends early leaves the whole description.
  EXPECT_EQ(Count("Soil_Base", "[SoilID] = 'ICCH910008' AND [SlDp] = 0 AND "
                               "[SlDesc] = 'VERY FINE MONTMORILLONITIC ISOHYPERTHERMIC'"),
            1);
  // Calcium carbonate and the other values of a soil's second layer table.
  EXPECT_EQ(Count("Soil_Layers", "[SoilID] = 'UFBG760002' AND [Zlyr] = 45 AND "
                                 "abs([CaCO] - 0.12) < 1e-6 AND abs([ExTs] - 15.3) < 1e-5"),
            1);
  // A tab in a layer line stands for blanks up to the next stop of eight columns.
  EXPECT_EQ(
      Count("Soil_Layers", "[SoilID] = 'ICSB910246' AND [Zlyr] = 150 AND abs([pH] - 8.1) < 1e-4"),
      1);
  EXPECT_EQ(Count("Soil_Layers",
                  "[SoilID] = 'IBMZ910014' AND [Zlyr] = 5 AND [CEC] = 20 AND "
                  "abs([DUL] - 0.096) < 1e-6 AND [MH] = '-99'"),
            1);
}

TEST_F(SoilImportTest, ColumnsOfTheSoilLinesAndReimportReplacesTheSoil) {
  std::string path = Write("A.SOL", "*SOILS: test\r\n\r\n" + kSoilA);
  SoilImportSummary s = ImportSol(*db, path);
  ASSERT_EQ(s.soilsImported, 1) << s.message;
  EXPECT_EQ(Count("Soil_Base",
                  "[SoilID] = 'TEST000001' AND [SlSour] = 'IBSNAT' AND [SlTx] = 'SIC' "
                  "AND [SlDp] = 210 AND [SlDesc] = 'Test soil A' AND [SSite] = "
                  "'Gainesville' AND [SCount] = 'USA' AND abs([SLong] + 82.37) < 1e-4 "
                  "AND [Tacon] = 'Loamy' AND [SCom] = 'BN' AND [CN2] = 100 AND "
                  "abs([Slpf] - 0.92) < 1e-6 AND [Smke] = 'IB001' AND [PondMax] = 0"),
            1);
  EXPECT_EQ(Count("Soil_Layers",
                  "[Zlyr] = 5 AND [MH] = 'A1' AND abs([pH] - 6.5) < 1e-6 AND [pHKcl] = -99"),
            1);

  // The same id again with one layer: one soil row, the new layers only.
  std::string one = kSoilA.substr(0, kSoilA.rfind("    15"));
  SoilImportSummary again = ImportSol(*db, Write("B.sol", "*soils\r\n" + one));
  EXPECT_EQ(again.replacedIds, std::vector<std::string>{"TEST000001"});
  EXPECT_EQ(Count("Soil_Base"), 1);
  EXPECT_EQ(Count("Soil_Layers"), 1);
}

// The profile depth of a header, where files let it run past column 36, and
// the header fields a short header line does not reach, which a re-import
// leaves as they were.
TEST_F(SoilImportTest, HeaderDepthAndShortHeaders) {
  const std::string rest = kSoilA.substr(kSoilA.find("\r\n") + 2);
  struct Case {
    std::string header;
    std::optional<double> depth;
    std::string desc;
  };
  const Case cases[] = {
      {"*TEST000001  IBSNAT      SIC     210 Test soil A", 210, "Test soil A"},
      {"*TEST000001  -99         -99       60  Quincy Sand", 60, "Quincy Sand"},
      {"*TEST000001  Clerget05hi SL       120  ICRI_SAT_CLERG", 120, "ICRI_SAT_CLERG"},
      {"*TEST000001  Gainesville S      180. Millhopper Fine Sand", 180, "Millhopper Fine Sand"},
      // A depth that ends before column 36: the description begins after it.
      {"*TEST000001 IBSNAT                0 VERY FINE MONTMORILLONITIC", 0,
       "VERY FINE MONTMORILLONITIC"},
      {"*TEST000001  IBSNAT      SIC      60 DEFAULT - SHALLOW", 60, "DEFAULT - SHALLOW"},
      // Lines too short to reach the depth or the description keep what was stored.
      {"*TEST000001  IBSNAT      SIC  ", 60, "DEFAULT - SHALLOW"},
      {"*TEST000001  IBSNAT      SIC      75", 75, "DEFAULT - SHALLOW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    SoilImportSummary s = ImportSol(*db, Write("H.SOL", "*SOILS\r\n\r\n" + c.header + "\r\n" + rest));
    ASSERT_EQ(s.soilsImported, 1) << s.message;
    EXPECT_EQ(db->QueryValue("SELECT [SlDp] FROM [Soil_Base]").ToNumber(), c.depth);
    EXPECT_EQ(db->QueryValue("SELECT [SlDesc] FROM [Soil_Base]").ToText(), c.desc);
  }
}

// A header value its field cannot take (a depth that is no number, a
// description longer than the field) is a warning: the field keeps what it
// held (nothing for a new soil) and the soil is imported with its layers.
TEST_F(SoilImportTest, AHeaderValueTheFieldCannotTakeIsAWarning) {
  const std::string rest = kSoilA.substr(kSoilA.find("\r\n") + 2);
  const std::string longText(300, 'x');
  struct Case {
    std::string header;
    const char* field;
    std::string warning;
    std::string desc;
  };
  const Case cases[] = {
      {"*TEST000001  IBSNAT      SIC     N/A Test soil", "SlDp",
       "Soil 'TEST000001': SlDp 'N/A' was not stored ('N/A' is not a number).", "Test soil"},
      {"*TEST000001  IBSNAT      SIC     2l0 Test soil", "SlDp",
       "Soil 'TEST000001': SlDp '2l0' was not stored ('2l0' is not a number).", "Test soil"},
      {"*TEST000001  IBSNAT      SIC   210cm Test soil", "SlDp",
       "Soil 'TEST000001': SlDp '210cm' was not stored ('210cm' is not a number).", "Test soil"},
      {"*TEST000001  IBSNAT      SIC     120 " + longText, "SlDesc",
       "Soil 'TEST000001': SlDesc '" + longText +
           "' was not stored (the text of 300 characters is longer than the field's size of "
           "255).",
       "Test soil A"},
  };
  for (const Case& c : cases) {
    for (bool stored : {false, true}) {
      SCOPED_TRACE(c.header.substr(0, 48) + (stored ? " over a stored soil" : " as a new soil"));
      db->Execute("DELETE FROM [Soil_Base]");
      db->Execute("DELETE FROM [Soil_Layers]");
      if (stored) {
        ASSERT_EQ(ImportSol(*db, Write("A.SOL", "*SOILS\r\n" + kSoilA)).soilsImported, 1);
      }
      SoilImportSummary s =
          ImportSol(*db, Write("H.SOL", "*SOILS\r\n\r\n" + c.header + "\r\n" + rest));
      EXPECT_EQ(s.soilsImported, 1) << s.message;
      EXPECT_EQ(s.soilsSkipped, 0) << s.message;
      EXPECT_EQ(s.warnings, std::vector<std::string>{c.warning});
      EXPECT_NE(s.message.find(c.warning), std::string::npos) << s.message;
      EXPECT_EQ(Count("Soil_Layers", "[SoilID] = 'TEST000001'"), 2);
      const kelvo::db::Value left =
          db->QueryValue(std::string("SELECT [") + c.field + "] FROM [Soil_Base]");
      if (std::string(c.field) == "SlDp") {
        EXPECT_EQ(left.ToNumber(), stored ? std::optional<double>(210) : std::nullopt);
        EXPECT_EQ(db->QueryValue("SELECT [SlDesc] FROM [Soil_Base]").ToText(), c.desc);
      } else {
        EXPECT_EQ(left.IsNull() ? std::string("(null)") : left.ToText(),
                  stored ? c.desc : "(null)");
        EXPECT_EQ(db->QueryValue("SELECT [SlDp] FROM [Soil_Base]").ToNumber(), 120);
      }
      EXPECT_EQ(db->QueryValue("SELECT [SlTx] FROM [Soil_Base]").ToText(), "SIC");
    }
  }
}

// Columns are counted in characters: an accented letter in a field moves
// none of the fields after it, in a UTF-8 file as in a Windows-1252 one, and
// the length rules count characters too.
TEST_F(SoilImportTest, AccentedLettersMoveNoColumnInEitherEncoding) {
  const std::string site = " Gainesville USA           29.630  -82.370 Loamy";
  const std::string header = "*TEST000001  IBSNAT      SIC     210 Test soil A";
  const std::string siteHeading = "@SITE        COUNTRY          LAT     LONG SCS FAMILY\r\n";
  const std::string rest = kSoilA.substr(kSoilA.find("@ SCOM"));
  struct Case {
    std::string header, site;
    std::string id, source, texture;
    double depth;
    std::string desc, place, country;
    double lat, lon;
    std::string taxonomy;
  };
  // What the first import stores: the values of kSoilA.
  const Case cases[] = {
      {"*TEST000001  Université  SIC     210 Test soil A", site, "TEST000001", "Université",
       "SIC", 210, "Test soil A", "Gainesville", "USA", 29.63, -82.37, "Loamy"},
      {"*TEST000001  École Supé  SIC     210 Test soil A", site, "TEST000001", "École Supé", "SIC",
       210, "Test soil A", "Gainesville", "USA", 29.63, -82.37, "Loamy"},
      {"*TÉSTÉ00001  IBSNAT      SÏC      95 Sol brun lessivé", site, "TÉSTÉ00001", "IBSNAT",
       "SÏC", 95, "Sol brun lessivé", "Gainesville", "USA", 29.63, -82.37, "Loamy"},
      // 34 characters: the depth is not reached and keeps what was stored.
      {"*TEST000001  École Supé  SIC     7", site, "TEST000001", "École Supé", "SIC", 210,
       "Test soil A", "Gainesville", "USA", 29.63, -82.37, "Loamy"},
      {header, " Nîmes       FRANÇA        43.830    4.360 Limon argileux", "TEST000001",
       "IBSNAT", "SIC", 210, "Test soil A", "Nîmes", "FRANÇA", 43.83, 4.36, "Limon argileux"},
      {header, " Sévérac é   CÔTE IVOIRE   5.300   -4.000 Ferralsol é", "TEST000001", "IBSNAT",
       "SIC", 210, "Test soil A", "Sévérac é", "CÔTE IVOIRE", 5.3, -4.0, "Ferralsol é"},
      // 31 characters: the latitude is not reached and keeps what was stored.
      {header, " Sévé        MÉX          12.50", "TEST000001", "IBSNAT", "SIC", 210,
       "Test soil A", "Sévé", "MÉX", 29.63, -82.37, "Loamy"},
  };
  auto field = [&](const std::string& id, const char* name) {
    return db->QueryValue(std::string("SELECT [") + name + "] FROM [Soil_Base] WHERE [SoilID] = ?",
                          {kelvo::db::Value(id)});
  };
  for (bool windows1252 : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE((windows1252 ? "Windows-1252: " : "UTF-8: ") + c.header + " / " + c.site);
      db->Execute("DELETE FROM [Soil_Base]");
      db->Execute("DELETE FROM [Soil_Layers]");
      ASSERT_EQ(ImportSol(*db, Write("A.SOL", "*SOILS\r\n" + kSoilA)).soilsImported, 1);
      const std::string text = "*SOILS\r\n" + c.header + "\r\n" + siteHeading + c.site + "\r\n" + rest;
      SoilImportSummary s =
          ImportSol(*db, Write("E.SOL", windows1252 ? kelvo::Utf8ToCp1252(text) : text));
      ASSERT_EQ(s.soilsImported, 1) << s.message;
      EXPECT_TRUE(s.warnings.empty()) << s.message;
      EXPECT_EQ(field(c.id, "SlSour").ToText(), c.source);
      EXPECT_EQ(field(c.id, "SlTx").ToText(), c.texture);
      EXPECT_EQ(field(c.id, "SlDp").ToNumber(), c.depth);
      EXPECT_EQ(field(c.id, "SlDesc").ToText(), c.desc);
      EXPECT_EQ(field(c.id, "SSite").ToText(), c.place);
      EXPECT_EQ(field(c.id, "SCount").ToText(), c.country);
      EXPECT_NEAR(field(c.id, "SLat").AsReal(), c.lat, 1e-4);
      EXPECT_NEAR(field(c.id, "SLong").AsReal(), c.lon, 1e-4);
      EXPECT_EQ(field(c.id, "Tacon").ToText(), c.taxonomy);
      EXPECT_EQ(Count("Soil_Layers", "[SoilID] = ?", {kelvo::db::Value(c.id)}), 2);
    }
  }
}

// The site line: a latitude or a longitude given alone is stored with the
// other missing, and so is one that is not a number, and the soil is
// imported; a field the line does not reach
// (country past column 14, latitude past 31, longitude past 39, taxonomy
// past 43) keeps what a re-import finds stored, one it reaches but leaves
// blank is stored as missing.
TEST_F(SoilImportTest, SiteLineFieldsAndShortSiteLines) {
  const std::string head = kSoilA.substr(0, kSoilA.find(" Gainesville"));
  const std::string rest = kSoilA.substr(kSoilA.find("@ SCOM"));
  struct Case {
    std::string site;
    std::optional<std::string> country;
    std::optional<double> lat, lon;
    std::optional<std::string> taxonomy;
    std::string warning = "";  // what the import's warnings say; "" for none
    std::size_t warnings = 1;  // how many warnings, when there are any
    bool windows1252 = false;  // the file written in Windows-1252
  };
  const std::optional<double> none;
  // What the first import stores: USA, 29.63, -82.37, Loamy.
  const Case cases[] = {
      {" Gainesville USA           29.630  -82.370 Loamy", "USA", 29.63, -82.37, "Loamy"},
      {" Site        KEN           12.500", "KEN", 12.5, -82.37, "Loamy"},
      {" Site        KEN           12.500          Loamy", "KEN", 12.5, none, "Loamy"},
      {" Site        KEN                    -8.070 Clay", "KEN", none, -8.07, "Clay"},
      {" Patancheru  India            -99      -99 Vertisol", "India", -99, -99, "Vertisol"},
      {" Site        KEN                           Clay", "KEN", none, none, "Clay"},
      {" Site        KEN          12.50", "KEN", 29.63, -82.37, "Loamy"},  // 31 characters
      {" Site        KEN", "KEN", 29.63, -82.37, "Loamy"},
      {" Site", "USA", 29.63, -82.37, "Loamy"},
      // A coordinate that is not a number is stored as missing and named in
      // the warnings, unless the line is too short for it to be read at all.
      {" Site        KEN          N/A", "KEN", 29.63, -82.37, "Loamy"},  // 29 characters
      {" Site        KEN           N/A     -82.370 Loamy", "KEN", none, -82.37, "Loamy",
       "Soil 'TEST000001': the latitude 'N/A' of the site line is not a number and was stored "
       "as missing."},
      {" Site        KEN          1x.000", "KEN", none, -82.37, "Loamy",  // 32 characters
       "the latitude '1x.000'"},
      {" Site        KEN           12.500  N/A", "KEN", 12.5, -82.37, "Loamy"},  // 38 characters
      {" Site        KEN           12.500    N/A", "KEN", 12.5, none, "Loamy",  // 40 characters
       "the longitude 'N/A' of the site line is not a number"},
      // More than two pieces in columns 25-42 (a country name running into
      // them): the latitude is read from columns 27-33, the longitude from
      // 34-42, and what is no number there is stored as missing.
      {" Site        KEN           1.0 2.0 3.0     Clay", "KEN", none, none, "Clay",
       "columns 25-42 of the site line ('1.0 2.0 3.0') hold more than a latitude and a "
       "longitude, so the latitude was read from columns 27-33 and the longitude from columns "
       "34-42",
       3},
      {" Site        KEN           1 2 3", "KEN", none, -82.37, "Loamy",  // 32 characters
       "('1 2 3') hold more than a latitude and a longitude, so the latitude was read from "
       "columns 27-33",
       2},
      {" Ouaga       Burkina Faso  12.500   -1.500 Lixisol", "Burkina Fas", 12.5, -1.5,
       "Lixisol", "('o  12.500   -1.500') hold more than a latitude and a longitude"},
      {" Ouaga       Burkina Faso  N/A      -1.500 Lixisol", "Burkina Fas", none, -1.5,
       "Lixisol", "the latitude 'N/A' of the site line is not a number", 2},
      {" Abidjan     Côte d'Ivoire  5.300   -4.000 Ferralsol", "Côte d'Ivoi", 5.3, -4.0,
       "Ferralsol", "('re  5.300   -4.000') hold more than"},
      {" Abidjan     Côte d'Ivoire  5.300   -4.000 Ferralsol", "Côte d'Ivoi", 5.3, -4.0,
       "Ferralsol", "('re  5.300   -4.000') hold more than", 1, true},
  };
  auto text = [&](const char* field) -> std::optional<std::string> {
    kelvo::db::Value v = db->QueryValue(std::string("SELECT [") + field + "] FROM [Soil_Base]");
    if (v.IsNull()) return std::nullopt;
    return v.ToText();
  };
  auto number = [&](const char* field) -> std::optional<double> {
    kelvo::db::Value v = db->QueryValue(std::string("SELECT [") + field + "] FROM [Soil_Base]");
    if (v.IsNull()) return std::nullopt;
    return *v.ToNumber();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.windows1252 ? "Windows-1252: " : "") + c.site);
    ASSERT_EQ(ImportSol(*db, Write("A.SOL", "*SOILS\r\n" + kSoilA)).soilsImported, 1);
    const std::string file = "*SOILS\r\n" + head + c.site + "\r\n" + rest;
    SoilImportSummary s =
        ImportSol(*db, Write("S.SOL", c.windows1252 ? kelvo::Utf8ToCp1252(file) : file));
    EXPECT_EQ(s.soilsImported, 1) << s.message;
    EXPECT_EQ(s.soilsSkipped, 0) << s.message;
    EXPECT_EQ(text("SSite"), kelvo::Trim(c.site.substr(0, 13)));
    EXPECT_EQ(text("SCount"), c.country);
    for (auto [field, want] : {std::pair{"SLat", c.lat}, std::pair{"SLong", c.lon}}) {
      const std::optional<double> got = number(field);
      EXPECT_EQ(got.has_value(), want.has_value()) << field;
      if (got && want) {
        EXPECT_NEAR(*got, *want, 1e-4) << field;
      }
    }
    EXPECT_EQ(text("Tacon"), c.taxonomy);
    EXPECT_EQ(Count("Soil_Layers"), 2);
    if (c.warning.empty()) {
      EXPECT_TRUE(s.warnings.empty()) << s.message;
    } else {
      ASSERT_EQ(s.warnings.size(), c.warnings) << s.message;
      std::string all;
      for (const std::string& w : s.warnings) {
        all += w + "\n";
        EXPECT_NE(s.message.find(w), std::string::npos) << s.message;
      }
      EXPECT_NE(all.find(c.warning), std::string::npos) << all;
    }
  }
}

// A short id is written without the blanks that fill its columns, in the
// soil row and in its layers, so the id an experiment names finds it.
TEST_F(SoilImportTest, AShortSoilIdIsWrittenWithoutItsTrailingBlanks) {
  std::string shortId = kSoilA;
  shortId.replace(1, 10, "TEST0001  ");
  SoilImportSummary s = ImportSol(*db, Write("S.SOL", "*SOILS: test\r\n" + shortId));
  ASSERT_EQ(s.soilsImported, 1) << s.message;
  EXPECT_EQ(Count("Soil_Base", "[SoilID] = 'TEST0001' AND length([SoilID]) = 8"), 1);
  EXPECT_EQ(Count("Soil_Layers", "[SoilID] = 'TEST0001' AND length([SoilID]) = 8"), 2);
}

TEST_F(SoilImportTest, SectionsCutShortTablesAndBadLines) {
  std::string text =
      "*SOILS: test\r\n" + kSoilA +         // no blank line: the next header ends the layers
      "@  SLB  SLPX  SLPT  SLPO CACO3\r\n"  // a second table is not read as layers
      "     5   -99   -99   -99   -99\r\n"
      "\r\n"
      "*TEST000002  IBSNAT      SIC     100 Soil B\r\n"
      "@SITE        COUNTRY          LAT     LONG SCS FAMILY\r\n"
      " Site        USA           10.000  -82.370 Loamy\r\n"
      "@ SCOM  SALB\r\n    BN  0.1x\r\n@  SLB\r\n     5\r\n\r\n"  // letters in the albedo
      "*TEST000003  IBSNAT      SIC     100 Soil C\r\n"
      "@SITE        COUNTRY          LAT     LONG SCS FAMILY\r\n"
      " Site        USA           10.000  -82.370 Loamy\r\n"
      "@ SCOM  SALB\r\n    BN  0.18\r\n@  SLB  SLMH  SLLL\r\n"
      "     5   -99 0.0x0\r\n"  // a malformed layer is skipped
      "    10   -99 0.030\r\n"
      "*TEST000004  cut short after its header\r\n";
  SoilImportSummary s = ImportSol(*db, Write("C.SOL", text));
  EXPECT_EQ(s.soilsImported, 2) << s.message;
  EXPECT_EQ(s.soilsSkipped, 2) << s.message;
  EXPECT_EQ(s.linesSkipped, 1) << s.message;
  EXPECT_EQ(Count("Soil_Layers", "[SoilID] = 'TEST000001'"), 2);
  EXPECT_EQ(Count("Soil_Layers", "[SoilID] = 'TEST000003'"), 1);
  EXPECT_EQ(Count("Soil_Base", "[SoilID] IN ('TEST000002', 'TEST000004')"), 0);
  EXPECT_NE(s.message.find("2 soils were not imported."), std::string::npos) << s.message;
}

// A file without the soil tables (a weather file chosen as the soil file,
// a soil file that lost one of its tables) takes no soil: the import stops
// at the first soil, as at a full disk, in words that name the table it
// lacks, and the soils after it are counted as not reached, never refused
// one by one under "File import completed.".
TEST_F(SoilImportTest, AFileWithoutTheSoilTablesStopsAtTheFirstSoil) {
  std::string text = "*SOILS: three\r\n";
  for (const char* id : {"TEST000001", "TEST000002", "TEST000003"})
    text += "*" + std::string(id) + kSoilA.substr(11) + "\r\n";
  const std::string sol = Write("THREE.SOL", text);
  const struct {
    const char* what;
    const char* templ;  // the file imported into
    const char* drop;   // a table taken from it ("" none)
    const char* lacks;
  } cases[] = {
      {"a weather file", "Template.Wdb", "", "Soil_Base"},
      {"a soil file without its layers", "Template.Sdb", "Soil_Layers", "Soil_Layers"},
      {"a soil file without its soils", "Template.Sdb", "Soil_Base", "Soil_Base"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = dir / (std::string(c.what) + fs::path(c.templ).extension().string());
    fs::copy_file(fs::path(KELVO_SCHEMA_BUILD_DIR) / c.templ, target);
    Connection conn(target);
    if (*c.drop) conn.Execute(std::string("DROP TABLE [") + c.drop + "]");
    const long before = conn.TotalChanges();
    SoilImportSummary s = ImportSol(conn, sol);
    EXPECT_TRUE(s.failed);
    EXPECT_EQ(s.soilsImported, 0);
    EXPECT_EQ(s.soilsSkipped, 0);
    EXPECT_EQ(s.failedSoil, "TEST000001");
    EXPECT_EQ(s.soilsNotReached, 2);
    EXPECT_EQ(s.message, "The import into '" + target +
                             "' failed at soil 'TEST000001': the file is not a KELVO soil file: "
                             "it has no table '" + c.lacks +
                             "'.\n\n0 soils with 0 layers imported before the failure.\nSoil "
                             "'TEST000001' and the 2 soils after it were not imported.");
    EXPECT_EQ(conn.TotalChanges(), before);
  }
}

TEST_F(SoilImportTest, FurtherLayerTableFillsItsLayersByDepth) {
  std::string text =
      "*SOILS: test\r\n" + kSoilA +
      "@  SLB  SLPX  SLPT  SLPO CACO3  SLAL  SLFE  SLMN  SLBS  SLPA  SLPB  SLKE  SLMG  SLNA  SLSU  "
      "SLEC  SLCA\r\n"
      "     0  20.4   -99   -99   -99   -99   -99   -99   -99   -99   -99   -99   -99   -99   -99   "
      "-99   -99\r\n"  // the surface: no layer, no warning
      "     5  96.0 210.0 187.0  0.27  2.30  2.30   -99   0.1   -99   -99  0.08  0.13  0.00 13.30   "
      "-99  0.27\r\n"
      "    15  56.0 183.0 155.0  0.12\r\n"  // a short line: the rest stays missing
      "    30  40.0 150.3 100.0  0.11\r\n"  // no layer of that depth
      "\r\n";
  SoilImportSummary s = ImportSol(*db, Write("T.SOL", text));
  ASSERT_EQ(s.soilsImported, 1) << s.message;
  EXPECT_EQ(s.layers, 2);
  EXPECT_EQ(s.linesSkipped, 1) << s.message;
  EXPECT_NE(s.message.find("no layer has the bottom depth 30"), std::string::npos) << s.message;
  EXPECT_EQ(Count("Soil_Layers",
                  "[Zlyr] = 5 AND abs([CaCO] - 0.27) < 1e-6 AND [TotP] = 210 AND "
                  "abs([ExtAl] - 2.3) < 1e-6 AND [ExtMn] = -99 AND abs([TotBas] - 0.1) < 1e-6 AND "
                  "abs([ExK] - 0.08) < 1e-6 AND [ExNa] = 0 AND abs([ExTs] - 13.3) < 1e-5 AND "
                  "[Slec] = -99 AND [pH] = 6.5"),
            1);
  EXPECT_EQ(Count("Soil_Layers",
                  "[Zlyr] = 15 AND abs([CaCO] - 0.12) < 1e-6 AND [TotP] = 183 AND "
                  "[ExtAl] IS NULL"),
            1);
}

// A soil P test (SLPX) fills each layer's P pools: labile P by the Bray
// conversion of weathered soils, or by Olsen's where the layer is calcareous
// (carbonate present, or pH 7.5 and more without a carbonate value); the
// active and slow pools start at 0; a layer without a test keeps them missing.
TEST_F(SoilImportTest, SoilPTestFillsThePPools) {
  std::string text =
      "*SOILS: test\r\n"
      "*TEST000005  IBSNAT      SL      100 Soil P\r\n"
      "@SITE        COUNTRY          LAT     LONG SCS FAMILY\r\n"
      " Samanko     Mali           12.52    -8.07 -99\r\n"
      "@ SCOM  SALB  SLU1  SLDR  SLRO  SLNF  SLPF  SMHB  SMPX  SMKE\r\n"
      "    BN   .13     6    .5    76     1    .6 IB001 SA002 IB001\r\n"
      "@  SLB  SLMH  SLLL  SDUL  SSAT  SRGF  SSKS  SBDM  SLOC  SLCL  SLSI  SLCF  SLNI  SLHW\r\n"
      "    10    LS   .07  .178  .439     1  25.9  1.42    .2   7.8  33.1   -99   .03   5.2\r\n"
      "    20    LS   .07  .178  .439     1  25.9  1.42    .2   7.8  33.1   -99   .03   8.0\r\n"
      "    30    LS   .07  .178  .439     1  25.9  1.42    .2   7.8  33.1   -99   .03   8.0\r\n"
      "    40    LS   .07  .178  .439     1  25.9  1.42    .2   7.8  33.1   -99   .03   6.0\r\n"
      "    50    LS   .07  .178  .439     1  25.9  1.42    .2   7.8  33.1   -99   .03   6.0\r\n"
      "@  SLB  SLPX  SLPT  SLPO CACO3\r\n"
      "    10  20.4   -99   -99   -99\r\n"
      "    20    10   -99   -99   -99\r\n"
      "    30    10   -99   -99     0\r\n"
      "    40     2   -99   -99   0.5\r\n"
      "    50   -99   -99   -99   -99\r\n";
  SoilImportSummary s = ImportSol(*db, Write("P.SOL", text));
  ASSERT_EQ(s.soilsImported, 1) << s.message;
  const struct {
    int zlyr;
    double labile;
  } cases[] = {
      {10, 0.41 * 20.4 + 5.55},  // acid: Bray, weathered soil
      {20, 0.96 * 10 - 0.19},    // pH 8, no carbonate value: Olsen, calcareous
      {30, 0.41 * 10 + 5.55},    // pH 8 but no carbonate: Bray
      {40, 0.96 * 2 - 0.19},     // carbonate: Olsen
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zlyr);
    EXPECT_EQ(Count("Soil_Layers", "[Zlyr] = " + std::to_string(c.zlyr) +
                                       " AND abs([P_Labile] - " + std::to_string(c.labile) +
                                       ") < 1e-6 AND [P_ActIno] = 0 AND [P_SloIno] = 0"),
              1);
  }
  EXPECT_EQ(Count("Soil_Layers",
                  "[Zlyr] = 50 AND [P_Labile] IS NULL AND [P_ActIno] IS NULL AND [P_SloIno] IS NULL"),
            1);
}

// The builder's conversions of a soil P test, with its own examples.
TEST(SoilPTest, LabilePFromSoilTest) {
  using kelvo::sol::SoilPTest;
  EXPECT_NEAR(LabilePFromSoilTest(SoilPTest::OlsenCalcareous, 10), 9.41, 1e-9);
  EXPECT_EQ(LabilePFromSoilTest(SoilPTest::BrayCalcareous, 2), 0.01);  // -0.38 below the floor
  EXPECT_NEAR(LabilePFromSoilTest(SoilPTest::TruogWeathered, 10), 7.62, 1e-9);
}

TEST_F(SoilImportTest, LayerWithoutThicknessIsSkipped) {
  // A first layer whose bottom is at the surface (0) or above it (-99) has no
  // thickness: the line is counted as skipped and the rest of the profile stays.
  for (const char* bottom : {"     0", "   -99"}) {
    SCOPED_TRACE(bottom);
    std::string text = kSoilA;
    text.insert(text.find("     5    A1"),
                std::string(bottom) + "    LS   .07  .178  .439     1  25.9  1.42\r\n");
    SoilImportSummary s = ImportSol(*db, Write("Z.SOL", "*SOILS: test\r\n" + text));
    EXPECT_EQ(s.soilsImported, 1) << s.message;
    EXPECT_EQ(s.linesSkipped, 1) << s.message;
    EXPECT_EQ(s.layers, 2) << s.message;
    EXPECT_EQ(Count("Soil_Layers", "[SoilID] = 'TEST000001'"), 2);
    EXPECT_EQ(Count("Soil_Layers", "[Zlyr] <= 0"), 0);
    EXPECT_NE(s.message.find("1 malformed layer lines were skipped."), std::string::npos)
        << s.message;
    EXPECT_NE(s.message.find("is not below the surface"), std::string::npos) << s.message;
  }
}

// A file that cannot be read is named once in the message, with the reason.
TEST_F(SoilImportTest, AnUnreadableFileIsNamedOnce) {
  const std::string folder = dir / "FOLDER.SOL";
  fs::create_directory(folder);
  const std::string missing = dir / "NONE.SOL";
  for (const std::string& path : {folder, missing}) {
    SCOPED_TRACE(path);
    SoilImportSummary s = ImportSol(*db, path);
    EXPECT_TRUE(s.refused);
    std::size_t named = 0;
    for (std::size_t at = s.message.find(path); at != std::string::npos;
         at = s.message.find(path, at + 1))
      ++named;
    EXPECT_EQ(named, 1u) << s.message;
  }
  EXPECT_EQ(ImportSol(*db, folder).message,
            "'" + folder + "' is not a regular file and is not read.");
  EXPECT_EQ(Count("Soil_Base"), 0);
}

TEST_F(SoilImportTest, FilesThatAreNotSoilFilesAreRefused) {
  EXPECT_EQ(ImportSol(*db, Write("A.TXT", "*SOILS\r\n" + kSoilA)).message, kNotASolFile);
  EXPECT_EQ(ImportSol(*db, Write("B.SOL", "*WEATHER DATA : x\r\n" + kSoilA)).message, kNotASolFile);
  EXPECT_EQ(ImportSol(*db, Write("C.SOL", "")).message, kNotASolFile);
  EXPECT_TRUE(ImportSol(*db, (dir / "NONE.SOL")).refused);
  EXPECT_EQ(Count("Soil_Base"), 0);
  SoilImportSummary onlyFirst = ImportSol(*db, Write("D.SOL", "*SOILS\r\n"));
  EXPECT_FALSE(onlyFirst.refused);
  EXPECT_EQ(onlyFirst.soilsImported, 0);
  EXPECT_EQ(onlyFirst.message.rfind("File import completed.", 0), 0u);
}

TEST_F(SoilImportTest, ImportButtonAsksAndReports) {
  using kelvo::ui::Answer;
  kelvo::ui::ScriptedUi ui;
  std::string dirText = "/start", drv;
  std::string path = Write("A.SOL", "*SOILS: test\r\n" + kSoilA);
  ui.openFiles = {path};
  ui.answers = {Answer::No};
  db.reset();
  ChooseSolFile(dbPath, dirText, drv);
  EXPECT_EQ(dirText, dir.path.string());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "File '" + path + "' will be imported to '" + dbPath + "'.  Do you want to continue?");

  ui.messages.clear();
  ui.answers = {Answer::Yes, Answer::OK};
  SoilImportSummary s = Import_Sol(path, dbPath);
  EXPECT_EQ(s.soilsImported, 1);
  EXPECT_FALSE(kelvo::SuppressDataEvents);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1].text.rfind("File import completed.", 0), 0u);
  EXPECT_EQ(ui.messages[1].icon, kelvo::ui::Icon::Information);
  db.emplace(dbPath);
  EXPECT_EQ(Count("Soil_Base"), 1);
}
