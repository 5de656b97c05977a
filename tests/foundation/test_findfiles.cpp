// The finders of the soil, weather and crop file that holds an id: their
// search order, comparison rules and messages.
#include "DataFileFixture.h"

#include "foundation/FindFiles.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

#include <map>

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

// Runs the soil, weather and crop finders against small database files and checks the path, the
// found flag and the messages they leave. SetUp points the current folder, the setup folder and
// the list of open editors at members of the fixture, so a test arranges a search by writing files
// and filling editors. Soil, Station and Plantings write the rows a finder looks for or starts
// from. The variables path and found are passed to one search after another, so an expectation
// about them speaks of the latest call, and a search that fails leaves path as it was.
class Finders : public DataFileTest {
 protected:
  std::string cur = dir / "cur";
  std::string setup = dir / "setup";
  std::map<EditorList, std::vector<OpenEditorList>> editors;

  void SetUp() override {
    // The base fixture goes first, so nothing it sets can overwrite the folder and hooks assigned
    // below.
    DataFileTest::SetUp();
    fs::create_directories(cur);
    fs::create_directories(setup);
    MainFileList().Path = cur;
    DataFileHooks().setupFolder = [this](DataFileKind) { return setup; };
    // Reads editors at the time of each search, so a test may fill or clear the map between two
    // calls. A kind without an entry yields an empty list through operator[].
    DataFileHooks().openEditors = [this](EditorList l) { return editors[l]; };
  }
  std::string Soil(const std::string& name, const std::string& id) {
    std::string p = NewFile(name);
    // The id is bound as a parameter, so an id with an apostrophe such as O'NEIL needs no quoting.
    Exec(p, "INSERT INTO [Soil_Base] ([SoilID]) VALUES (?)", {db::Value(id)});
    return p;
  }
  std::string Station(const std::string& name, const std::string& id) {
    std::string p = NewFile(name);
    Exec(p, "INSERT INTO [Stations] ([StationID]) VALUES (?)", {db::Value(id)});
    return p;
  }
  // An experiment file whose planting rows the crop finder reads.
  db::Recordset Plantings(const std::vector<std::pair<db::Value, db::Value>>& rows) {
    // The counter gives each call its own file (Plant1.Xdb, Plant2.Xdb, ...), so rows of two
    // recordsets in one test never mix.
    std::string xdb = NewFile("Plant" + std::to_string(++plantingFiles_) + ".Xdb");
    for (const auto& [mod, species] : rows)
      Exec(xdb, "INSERT INTO [Mgt_Planting] ([ExpID],[CropMod],[SpeciesID]) VALUES (1,?,?)",
           {mod, species});
    // The returned recordset is built on this connection, so the fixture keeps it open after the
    // function returns. Holding it by unique_ptr keeps its address the same when the vector grows.
    conns_.emplace_back(std::make_unique<db::Connection>(xdb));
    // Ordering by dbnum fixes which row comes first; the crop model test depends on its first pair
    // being the current row.
    return db::Recordset(*conns_.back(), "SELECT * FROM [Mgt_Planting] ORDER BY [dbnum]");
  }

 private:
  int plantingFiles_ = 0;
  std::vector<std::unique_ptr<db::Connection>> conns_;
};

TEST_F(Finders, OpenEditorWinsThenCurrentFolderInNameOrderThenSetupFolder) {
  // B.Sdb is written before A.Sdb, so a search going by creation order instead of name would
  // return the wrong file.
  std::string a = Soil("cur/B.Sdb", "IB001");
  std::string b = Soil("cur/A.Sdb", "ib001");
  Soil("setup/C.Sdb", "IB001");
  { std::ofstream(cur + "/0.Sdb") << "not a database"; }  // skipped, not an error

  // The first editor lacks the id, so the search must go on to the second. Neither editor path is
  // created here: the match rests on the listed ids, and Ib001 matches IB001 without regard to
  // case.
  editors[EditorList::SoilBase] = {{"/editor/one.Sdb", {"X"}}, {"/editor/two.Sdb", {"Ib001"}}};
  std::string path;
  bool found = false;
  FindSoilFile("IB001", path, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(path, "/editor/two.Sdb");

  editors.clear();
  FindSoilFile("IB001", path, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(path, b);  // A.Sdb before B.Sdb, whatever the case of the stored id

  // Only the setup folder holds this id, so the search gets there after the current folder fails.
  // The apostrophe checks that the id survives the lookup in the database.
  std::string only = Soil("setup/D.Sdb", "O'NEIL");
  FindSoilFile("o'neil", path, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(path, only);
  EXPECT_TRUE(ui.messages.empty());
  (void)a;

}

// A search that ended in the setup folder, found or not, leaves every place
// where it was: the next search, of any kind, looks in the current folder
// first again. The experiment file's folder, when given, comes before it.
TEST_F(Finders, EverySearchStartsFromTheSamePlaces) {
  std::string soil = Soil("cur/S.Sdb", "IB001");
  std::string w = Station("setup/W.Wdb", "UFGA");
  std::string path;
  bool found = false;
  // The second round matters: its searches follow ones that already went through the setup folder,
  // and must still find S.Sdb in the current folder.
  for (int round = 0; round < 2; ++round) {
    FindWeatherFile("UFGA", path, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(path, w);
    FindSoilFile("NONE", path, found);  // searched everywhere
    EXPECT_FALSE(found);
    FindSoilFile("IB001", path, found);
    EXPECT_TRUE(found) << "round " << round;
    EXPECT_EQ(path, soil);
    EXPECT_EQ(MainFileList().Path, cur);
    EXPECT_EQ(MainFileList().Pattern, "*.*");
  }

  // The experiment's folder: found there though the hidden list shows
  // another folder, and first when several places hold the id.
  std::string beside = Soil("exp/Soils.Sdb", "IB001");
  // Trial.Xdb is never created; only the folder part of its path steers the search.
  std::string xdb = dir / "exp/Trial.Xdb";
  FindSoilFile("IB001", path, found, xdb);
  EXPECT_EQ(path, beside);
  std::string station = Station("exp/Here.Wdb", "KSAS");
  // Without the experiment path the exp folder is not searched, so KSAS stays unknown although
  // Here.Wdb holds it.
  FindWeatherFile("KSAS", path, found);
  EXPECT_FALSE(found);
  // The fourth argument is the quiet flag, passed here only to reach the fifth, the experiment
  // file.
  FindWeatherFile("KSAS", path, found, false, xdb);
  EXPECT_TRUE(found);
  EXPECT_EQ(path, station);
  std::string cdb = NewFile("exp/Crops.Cdb");
  Exec(cdb, "INSERT INTO [Simple_Crop] ([SpeciesID]) VALUES ('MZ')");
  auto plantings = Plantings({{db::Value("S"), db::Value("MZ")}});
  FindCropFile(plantings, path, found, xdb);
  EXPECT_TRUE(found);
  EXPECT_EQ(path, cdb);
  EXPECT_EQ(MainFileList().Path, cur);
}

TEST_F(Finders, StationCaseCountsInOpenEditorsButNotInFiles) {
  std::string file = Station("cur/W.Wdb", "UFGA");
  editors[EditorList::Stations] = {{"/editor/w.Wdb", {"UFGA"}}};
  std::string path;
  bool found = false;
  // The lower-case id misses the editor's UFGA and falls through to the file, where case is
  // ignored. The exact spelling below stops at the editor.
  FindWeatherFile("ufga", path, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(path, file);
  FindWeatherFile("UFGA", path, found);
  EXPECT_EQ(path, "/editor/w.Wdb");
}

TEST_F(Finders, NotFoundMessagesLeaveThePathAlone) {
  // Both start with values that show a change: path must keep its text, while found must be reset
  // to false.
  std::string path = "kept";
  bool found = true;
  FindSoilFile("NONE", path, found);
  EXPECT_FALSE(found);
  EXPECT_EQ(path, "kept");
  FindWeatherFile("NONE", path, found, true);  // quiet
  FindWeatherFile("NONE", path, found);
  auto plantings = Plantings({{db::Value("S"), db::Value("MZ")}});
  FindCropFile(plantings, path, found);
  EXPECT_FALSE(found);
  EXPECT_EQ(path, "kept");
  // Four searches failed but three texts are expected, because the quiet one adds none. The double
  // blanks belong to the messages.
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{
                "The specified soil id 'NONE' was not found.  Please identify the  soil file to "
                "use by opening the soil file with the specified id.",
                "The specified weather station 'NONE' was not found.  Please identify the weather "
                "file to use by opening the weather file with the specified station.",
                "The specified crop id  'MZ' was not found.  Please identify the  crop file to "
                "use by opening the crop file with the specified crop."}));
  for (const auto& m : ui.messages) EXPECT_EQ(m.icon, ui::Icon::Information);
}

TEST_F(Finders, CropModelChoosesTheTableAndBadRowsAreRefused) {
  std::string simple = NewFile("cur/S.Cdb");
  Exec(simple, "INSERT INTO [Simple_Crop] ([SpeciesID]) VALUES ('MZ')");
  // A.Cdb sorts before B.Cdb, so it would be returned below if a row in the base table were
  // enough.
  std::string baseOnly = NewFile("cur/A.Cdb");  // species without a cultivar: not a holder
  Exec(baseOnly, "INSERT INTO [Complex_Species_Base] ([SpeciesID]) VALUES ('WH')");
  std::string cultivar = NewFile("cur/B.Cdb");
  Exec(cultivar, "INSERT INTO [Complex_Cultivar] ([SpeciesID],[CultivarID]) VALUES ('WH','C1')");

  std::string path;
  bool found = false;
  auto s = Plantings({{db::Value("s"), db::Value("mz")}, {db::Value("C"), db::Value("WH")}});
  FindCropFile(s, path, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(path, simple);
  // The finder uses the current row, here s with mz, and leaves the recordset on it; the second
  // row with WH plays no part.
  EXPECT_EQ(s.AbsolutePosition(), 1);

  auto c = Plantings({{db::Value("C"), db::Value("wh")}});
  FindCropFile(c, path, found);
  EXPECT_EQ(path, cultivar);

  // An open crop editor's species list counts even without a cultivar.
  editors[EditorList::ComplexSpeciesBase] = {{"/editor/c.Cdb", {"Wh"}}};
  FindCropFile(c, path, found);
  EXPECT_EQ(path, "/editor/c.Cdb");
  EXPECT_TRUE(ui.messages.empty());

  // Each bad row has one defect: this one has a species but an unknown model, the next a valid
  // model but a null species. So each message can be tied to its own check.
  auto badModel = Plantings({{db::Value("X"), db::Value("WH")}});
  FindCropFile(badModel, path, found);
  EXPECT_FALSE(found);
  auto noSpecies = Plantings({{db::Value("S"), db::Value()}});
  FindCropFile(noSpecies, path, found);
  EXPECT_FALSE(found);
  // ASSERT stops the test here on a wrong count, before the indexing below could run past the end.
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text, "Crop model must be identified.");
  EXPECT_EQ(ui.messages[0].icon, ui::Icon::Exclamation);
  EXPECT_EQ(ui.messages[1].text, "Species ID must be identified.");
  EXPECT_EQ(ui.messages[1].icon, ui::Icon::Information);
}

}  // namespace
}  // namespace kelvo::test
