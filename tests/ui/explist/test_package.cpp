// The packaging window on the offscreen platform: experiments added from a
// list, the five files made from the templates and filled, shared records
// once, the checks before writing, and a failure that leaves the folder as
// it was.
#include <gtest/gtest.h>

#include "ExpListFixture.h"
#include "support/KilledWriter.h"
#include "support/PersonInput.h"

#include <QFileSystemModel>
#include <QPointer>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ui/experiment/frmExp.h"
#include "ui/shell/PackageExp.h"
#include "ui/shell/frmPackage.h"

namespace kelvo::test {
namespace {

using ui::Answer;
namespace fs = std::filesystem;

class PackageTest : public ExpListTest {
 protected:
  std::string xdb, out;
  frmListExp* list = nullptr;

  void SetUp() override {
    ExpListTest::SetUp();
    xdb = NewXdb("A.Xdb");
    AddExperiment(xdb, 20010101000000.0, "Maize", "SOIL1", "STN1");
    AddExperiment(xdb, 20010101000001.0, "Wheat", "SOIL1", "STN1");
    Exec(ResultsFileOf(xdb), "INSERT INTO [Results] ([ExpID],[RcID],[Year],[DOY]) VALUES (?,1,2001,?)",
         {20010101000000.0, 1});
    Exec(ResultsFileOf(xdb), "INSERT INTO [Results] ([ExpID],[RcID],[Year],[DOY]) VALUES (?,1,2001,?)",
         {20010101000000.0, 2});
    const std::string sdb = NewFile("soils.Sdb");
    Exec(sdb, "INSERT INTO [Soil_Base] ([SoilID]) VALUES ('SOIL1')");
    Exec(sdb, "INSERT INTO [Soil_Base] ([SoilID]) VALUES ('SOIL2')");
    Exec(sdb, "INSERT INTO [Soil_Layers] ([SoilID],[Zlyr]) VALUES ('SOIL1',10)");
    Exec(sdb, "INSERT INTO [Soil_Layers] ([SoilID],[Zlyr]) VALUES ('SOIL1',30)");
    const std::string cdb = NewFile("crops.Cdb");
    Exec(cdb, "INSERT INTO [Simple_Crop] ([SpeciesID]) VALUES ('MZ')");
    Exec(cdb, "INSERT INTO [Simple_Crop] ([SpeciesID]) VALUES ('WH')");
    const std::string wdb = NewFile("weather.Wdb");
    Exec(wdb, "INSERT INTO [Stations] ([StationID]) VALUES ('STN1')");
    Exec(wdb, "INSERT INTO [Storm_Intensity] ([StationID],[Month]) VALUES ('STN1',1)");
    for (int year : {2000, 2001, 2001, 2002}) {
      static int doy = 0;
      Exec(wdb, "INSERT INTO [Weather] ([StationID],[Year],[DOY]) VALUES ('STN1',?,?)",
           {year, ++doy});
    }
    out = dir / "out";
    fs::create_directories(out);
    list = OpenList(xdb);
    MainFileList().Path = dir.path.string();
  }

  // Selects the rows in the list and presses Package.
  frmPackage* PackageRows(std::vector<int> rows) {
    Select(list, rows, rows.back());
    list->StartExperimentDrag();
    list->PackageSelectedExperiments();
    frmPackage* p = frmPackage::Instance();
    EXPECT_NE(p, nullptr);
    return p;
  }
  void Package(frmPackage* p, const std::string& base) {
    p->SetDir1Path(out);
    p->txtTitle->setText(QString::fromStdString(base));
    ui.answers.push_back(Answer::Yes);
    p->cmdPackage_Click();
  }
  bool PartFilesLeft() const {
    for (const auto& e : fs::directory_iterator(out))
      if (e.path().filename().string().find(".new~") != std::string::npos) return true;
    return false;
  }
};

TEST_F(PackageTest, TwoExperimentsSharingASoilMakeFiveFilesWithTheSoilOnce) {
  frmPackage* p = PackageRows({0, 1});
  ASSERT_EQ(p->ListExp->count(), 2);
  p->AddExpToList();  // the same experiments again: listed once
  EXPECT_EQ(p->ListExpID, (std::vector<std::string>{"20010101000000", "20010101000001"}));
  EXPECT_EQ(p->ListXdbFile, (std::vector<std::string>{xdb, xdb}));
  p->chkType[PackRdb]->setChecked(true);
  Package(p, "Trial");

  EXPECT_EQ(ui.messages.back().text, "Experiment package successfully created.");
  EXPECT_EQ(ui.messages[ui.messages.size() - 2].text,
            "Files will be packaged as 'Trial' in directory '" + out +
                "'.  Do you want to continue?");
  const std::string t = out + "/Trial";
  EXPECT_EQ(Count(t + ".Xdb", "SELECT COUNT(*) FROM [Experiments] WHERE [ExpID] IN "
                              "(20010101000000, 20010101000001)"),
            2);
  EXPECT_EQ(Text(t + ".Xdb", "SELECT [Title] FROM [Experiments] WHERE [ExpID] = 20010101000001"),
            "Wheat");
  EXPECT_EQ(Count(t + ".Xdb", "SELECT COUNT(*) FROM [Mgt_Planting]"), 2);
  EXPECT_EQ(Count(t + ".Rdb", "SELECT COUNT(*) FROM [Results]"), 2);
  EXPECT_EQ(Count(t + ".Sdb", "SELECT COUNT(*) FROM [Soil_Base]"), 1);
  EXPECT_EQ(Text(t + ".Sdb", "SELECT [SoilID] FROM [Soil_Base]"), "SOIL1");
  EXPECT_EQ(Count(t + ".Sdb", "SELECT COUNT(*) FROM [Soil_Layers]"), 2);
  EXPECT_EQ(Count(t + ".Cdb", "SELECT COUNT(*) FROM [Simple_Crop]"), 1);
  EXPECT_EQ(Count(t + ".Wdb", "SELECT COUNT(*) FROM [Stations]"), 1);
  EXPECT_EQ(Count(t + ".Wdb", "SELECT COUNT(*) FROM [Weather] WHERE [Year] <> 2001"), 0);
  EXPECT_EQ(Count(t + ".Wdb", "SELECT COUNT(*) FROM [Weather]"), 2);
  EXPECT_FALSE(PartFilesLeft());

  // Again under the same name: the question names the replacement, and the
  // files are made afresh (nothing doubled).
  Package(p, "Trial");
  EXPECT_EQ(ui.messages[ui.messages.size() - 2].text,
            "Files will be packaged as 'Trial' in directory '" + out + "'.\n\r"
            "Existing files of the same base name will be replaced.\n\rDo you want to continue?");
  EXPECT_EQ(Count(t + ".Xdb", "SELECT COUNT(*) FROM [Experiments]"), 2);
  EXPECT_EQ(Count(t + ".Rdb", "SELECT COUNT(*) FROM [Results]"), 2);
}

TEST_F(PackageTest, OnlyTheExperimentKindMakesTheExperimentAndAnEmptyResultsFile) {
  // Row 1 selected with the keyboard after a press on row 0: row 1 is packaged.
  Select(list, {0}, 0);
  list->StartExperimentDrag();
  Select(list, {1}, 1);
  list->PackageSelectedExperiments();
  frmPackage* p = frmPackage::Instance();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->ListExpID, std::vector<std::string>{"20010101000001"});
  for (int k : {PackSdb, PackCdb, PackWdb}) p->chkType[k]->setChecked(false);
  Package(p, "Only");
  EXPECT_TRUE(fs::exists(out + "/Only.Xdb"));
  EXPECT_EQ(Count(out + "/Only.Rdb", "SELECT COUNT(*) FROM [Results]"), 0);
  for (const char* ext : {".Sdb", ".Cdb", ".Wdb"}) EXPECT_FALSE(fs::exists(out + "/Only" + ext));
}

TEST_F(PackageTest, ChecksBeforeWritingRefuseAndWriteNothing) {
  frmPackage* p = PackageRows({0});
  const std::string before = Text(xdb, "SELECT COUNT(*) FROM [Experiments]");
  struct Case {
    std::string base, folder, message;
  };
  const std::vector<Case> cases = {
      {"", out, "A base name must be specified."},
      {"Trial.Xdb", out,
       "Periods or file extensions are not allowed in the file name.  Please specify the base "
       "name, the package utility will add appropriate extensions."},
      {"A", dir.path.string(), "holds experiments of the package"},  // the source itself
      {"sub/x", out, "must be a plain file name"},
  };
  for (const Case& c : cases) {
    ui.messages.clear();
    p->SetDir1Path(c.folder);
    p->txtTitle->setText(QString::fromStdString(c.base));
    ui.answers = {Answer::Yes};
    p->cmdPackage_Click();
    ASSERT_EQ(ui.messages.size(), 1u) << c.base;
    EXPECT_NE(ui.messages[0].text.find(c.message), std::string::npos) << ui.messages[0].text;
  }
  EXPECT_EQ(Text(xdb, "SELECT COUNT(*) FROM [Experiments]"), before);
  EXPECT_TRUE(fs::is_empty(out));

  // A target open in a list window.
  const std::string open = out + "/Open.Xdb";
  fs::copy_file(prog + "/Template.Xdb", open);
  fs::copy_file(prog + "/Template.Rdb", out + "/Open.Rdb");
  OpenList(open);
  ui.messages.clear();
  Package(p, "Open");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("is open in a window"), std::string::npos);

  // Nothing listed.
  p->ClearPackageList();
  ui.messages.clear();
  p->cmdPackage_Click();
  EXPECT_EQ(ui.messages.back().text,
            "There are no experiments in the Experiment List.  You need to add experiments from "
            "an open experiment file.");
}

TEST_F(PackageTest, MissingSoilIsLeftOutAndSummarised) {
  AddExperiment(xdb, 20010101000002.0, "Barley", "NOSOIL", "STN1");
  list->RefreshExperimentList();
  frmPackage* p = PackageRows({1, 2});
  Package(p, "Part");
  // The finder's message, then the summary naming what was left out.
  EXPECT_EQ(ui.messages.back().icon, ui::Icon::Exclamation);
  EXPECT_NE(ui.messages.back().text.find("Soil 'NOSOIL' of 'Barley': not found."),
            std::string::npos);
  EXPECT_EQ(Count(out + "/Part.Xdb", "SELECT COUNT(*) FROM [Experiments]"), 2);
  EXPECT_EQ(Count(out + "/Part.Sdb", "SELECT COUNT(*) FROM [Soil_Base]"), 1);
}

// The soil and the station come from the files the experiment names with
// "Set..." (soilfp, weatherfp), where its run looks first, not from the
// first file the search finds; an experiment naming none is searched for.
TEST_F(PackageTest, SoilAndWeatherComeFromTheFilesTheExperimentNames) {
  const std::string sdb = NewFile("named/chosen.Sdb"), wdb = NewFile("named/chosen.Wdb");
  Exec(sdb, "INSERT INTO [Soil_Base] ([SoilID]) VALUES ('SOIL1')");
  for (int z : {5, 15, 60}) Exec(sdb, "INSERT INTO [Soil_Layers] ([SoilID],[Zlyr]) VALUES ('SOIL1',?)", {z});
  Exec(wdb, "INSERT INTO [Stations] ([StationID]) VALUES ('STN1')");
  for (int doy : {1, 2, 3}) Exec(wdb, "INSERT INTO [Weather] ([StationID],[Year],[DOY]) VALUES ('STN1',2001,?)", {doy});
  Exec(xdb, "UPDATE [Experiments] SET [soilfp] = ?, [weatherfp] = ? WHERE [ExpID] = 20010101000000",
       {" " + sdb + " ", wdb});
  const struct {
    int row;
    const char* base;
    double layers, days;  // of the named files, else of the files found by the search
  } cases[] = {{0, "Named", 3, 3}, {1, "Searched", 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    frmPackage* p = PackageRows({c.row});
    p->ClearPackageList();
    p->AddExpToList();
    Package(p, c.base);
    EXPECT_EQ(ui.messages.back().text, kPackageDone);
    const std::string t = out + "/" + c.base;
    EXPECT_EQ(Count(t + ".Sdb", "SELECT COUNT(*) FROM [Soil_Layers]"), c.layers);
    EXPECT_EQ(Count(t + ".Wdb", "SELECT COUNT(*) FROM [Weather]"), c.days);
  }
}

// A packaged experiment names the package's own soil and weather files, so
// its run reads them: not the files it named before, outside the package,
// nor (one that named none) a file of the package's folder that the search
// meets first. A kind left out of the package keeps the name it had. The
// source file does not change.
TEST_F(PackageTest, APackagedExperimentRunsFromThePackagesOwnFiles) {
  const std::string sdb = NewFile("named/chosen.Sdb"), wdb = NewFile("named/chosen.Wdb");
  Exec(sdb, "INSERT INTO [Soil_Base] ([SoilID]) VALUES ('SOIL1')");
  Exec(wdb, "INSERT INTO [Stations] ([StationID]) VALUES ('STN1')");
  Exec(xdb, "UPDATE [Experiments] SET [Frop] = 1");
  Exec(xdb, "UPDATE [Experiments] SET [soilfp] = ?, [weatherfp] = ? WHERE [ExpID] = 20010101000000",
       {sdb, wdb});
  // The search takes the files of the folder in name order: these come first.
  Exec(NewFile("out/Aaa.Sdb"), "INSERT INTO [Soil_Base] ([SoilID]) VALUES ('SOIL1')");
  Exec(NewFile("out/Aaa.Wdb"), "INSERT INTO [Stations] ([StationID]) VALUES ('STN1')");
  auto bytes = [](const std::string& path) {
    std::ostringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
  };
  const std::string source = bytes(xdb);
  std::string runFiles;  // "soil|weather" the run was given
  struct Unhook {
    ~Unhook() { ExpHooks() = {}; }
  } unhook;
  ExpHooks().runExperiment = [&](const db::Recordset&, const std::string&, const std::string& w,
                                 const std::string& s, const std::string&, const std::string&,
                                 double) { runFiles = s + "|" + w; };
  const struct {
    int row;
    double id;
    const char* base;
    bool packaged;  // soil and weather kinds ticked
    std::string soil, weather;
  } cases[] = {
      {0, 20010101000000.0, "Named", true, out + "/Named.Sdb", out + "/Named.Wdb"},
      {1, 20010101000001.0, "Searched", true, out + "/Searched.Sdb", out + "/Searched.Wdb"},
      {0, 20010101000000.0, "Kept", false, sdb, wdb},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    frmPackage* p = PackageRows({c.row});
    p->ClearPackageList();
    p->AddExpToList();
    for (int k : {PackSdb, PackWdb}) p->chkType[k]->setChecked(c.packaged);
    Package(p, c.base);
    EXPECT_EQ(ui.messages.back().text, kPackageDone);
    ui.messages.clear();
    runFiles.clear();
    QPointer<frmExp> editor = OpenExpEditor(out + "/" + c.base + ".Xdb", c.id, "");
    ASSERT_NE(editor, nullptr);
    Click(editor->cmdRun, Qt::LeftButton);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
    EXPECT_EQ(runFiles, c.soil + "|" + c.weather);
    editor->close();
    delete editor.data();
    Flush();
  }
  EXPECT_EQ(bytes(xdb), source);
}

// A copy of a package's folder runs on its own soil and weather, not on the
// original package's, which is still there: a soil layer changed in the copy
// is what the copy's run reads, and the editor shows the copy's files.
TEST_F(PackageTest, ACopyOfAPackagesFolderRunsOnItsOwnFiles) {
  Exec(xdb, "UPDATE [Experiments] SET [Frop] = 1");
  frmPackage* p = PackageRows({0});
  Package(p, "Trial");
  ASSERT_EQ(ui.messages.back().text, kPackageDone);
  const std::string copy = dir / "copy";
  fs::copy(out, copy, fs::copy_options::recursive);
  Exec(copy + "/Trial.Sdb", "UPDATE [Soil_Layers] SET [Zlyr] = 99 WHERE [Zlyr] = 30");

  std::string runFiles;  // "soil|weather" the run was given
  double deepest = 0;    // the deepest layer of the soil file the run was given
  struct Unhook {
    ~Unhook() { ExpHooks() = {}; }
  } unhook;
  ExpHooks().runExperiment = [&](const db::Recordset&, const std::string&, const std::string& w,
                                 const std::string& s, const std::string&, const std::string&,
                                 double) {
    runFiles = s + "|" + w;
    deepest = Count(s, "SELECT MAX([Zlyr]) FROM [Soil_Layers] WHERE [SoilID] = 'SOIL1'");
  };
  ui.messages.clear();
  QPointer<frmExp> editor = OpenExpEditor(copy + "/Trial.Xdb", 20010101000000.0, "");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->lblSdbFile->text().toStdString(), copy + "/Trial.Sdb");
  EXPECT_EQ(editor->lblWdbFile->text().toStdString(), copy + "/Trial.Wdb");
  Click(editor->cmdRun, Qt::LeftButton);
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
  EXPECT_EQ(runFiles, copy + "/Trial.Sdb|" + copy + "/Trial.Wdb");
  EXPECT_EQ(deepest, 99);
  editor->close();
  delete editor.data();
  Flush();
}

// A copy that fails stops the package with one message, which names the
// package file the user asked for (never its work file) and the cause in the
// database layer's words; the files of the folder stay as they were.
TEST_F(PackageTest, AFailedCopyLeavesTheFolderAsItWas) {
  frmPackage* p = PackageRows({0});
  Package(p, "Keep");
  const std::string oldBytes = std::to_string(fs::file_size(out + "/Keep.Sdb"));
  Exec(dir / "soils.Sdb", "DROP TABLE [Soil_Layers]");
  Exec(out + "/Keep.Xdb", "INSERT INTO [Experiments] ([ExpID],[Title]) VALUES (1,'marker')");
  ui.messages.clear();
  Package(p, "Keep");
  ASSERT_EQ(ui.messages.size(), 2u) << MessageTexts().back();  // the question, then the failure
  EXPECT_EQ(ui.messages.back().icon, ui::Icon::Exclamation);
  EXPECT_EQ(ui.messages.back().text,
            std::string(kPackageError) + "\nSoil 'SOIL1' could not be copied into '" + out +
                "/Keep.Sdb': Table 'Soil_Layers' not found in '" + dir / "soils.Sdb" +
                "'.\nNo file of the package was written.");
  EXPECT_EQ(Count(out + "/Keep.Xdb", "SELECT COUNT(*) FROM [Experiments] WHERE [ExpID] = 1"), 1);
  EXPECT_EQ(std::to_string(fs::file_size(out + "/Keep.Sdb")), oldBytes);
  EXPECT_FALSE(PartFilesLeft());
}

// A copy that fails in the package's own new file (its template lacks the
// table) names the package file the user asked for, never the work file it
// was being written as.
TEST_F(PackageTest, AFailureInThePackagesNewFileNamesThePackageFile) {
  frmPackage* p = PackageRows({0});
  Exec(prog + "/Template.Sdb", "DROP TABLE [Soil_Layers]");
  ui.messages.clear();
  Package(p, "Keep");
  ASSERT_FALSE(ui.messages.empty());
  const std::string said = ui.messages.back().text;
  EXPECT_EQ(said, std::string(kPackageError) + "\nSoil 'SOIL1' could not be copied into '" + out +
                      "/Keep.Sdb': Table 'Soil_Layers' not found in '" + out +
                      "/Keep.Sdb'.\nNo file of the package was written.");
  EXPECT_EQ(said.find(".new~"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(out + "/Keep.Xdb"));
  EXPECT_FALSE(PartFilesLeft());
}

// A package file that cannot be made (a folder stands at its name) is named
// as the user named it, with why, in plain words.
TEST_F(PackageTest, APackageFileThatCannotBeMadeIsNamedAsTheUserNamedIt) {
  frmPackage* p = PackageRows({0});
  fs::create_directories(out + "/Keep.Sdb");
  ui.messages.clear();
  Package(p, "Keep");
  ASSERT_FALSE(ui.messages.empty());
  const std::string said = ui.messages.back().text;
  EXPECT_EQ(said.rfind(std::string(kPackageError) + "\nThe package file '" + out +
                           "/Keep.Sdb' could not be made: it is ",
                       0),
            0u)
      << said;
  EXPECT_EQ(said.find(".new~"), std::string::npos) << said;
  EXPECT_EQ(said.find("could not be copied to"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(out + "/Keep.Xdb"));
  EXPECT_FALSE(PartFilesLeft());
}

// A package made over files whose run was killed: the new files do not take
// the killed run's journal.
TEST_F(PackageTest, PackageOverAKilledRunsFilesIsWhole) {
  frmPackage* p = PackageRows({0});
  Package(p, "Again");
  const double experiments = Count(out + "/Again.Xdb", "SELECT COUNT(*) FROM [Experiments]");
  const double results = Count(out + "/Again.Rdb", "SELECT COUNT(*) FROM [Results]");
  for (const char* ext : {".Xdb", ".Rdb"})
    ASSERT_TRUE(KillWriterMidTransaction(out + "/Again" + ext)) << ext;
  ui.messages.clear();
  Package(p, "Again");
  EXPECT_EQ(ui.messages.back().text, kPackageDone);
  for (const char* ext : {".Xdb", ".Rdb", ".Sdb", ".Cdb", ".Wdb"}) {
    EXPECT_EQ(IntegrityCheck(out + "/Again" + ext), "ok") << ext;
    EXPECT_FALSE(fs::exists(out + "/Again" + ext + "-journal")) << ext;
  }
  EXPECT_EQ(Count(out + "/Again.Xdb", "SELECT COUNT(*) FROM [Experiments]"), experiments);
  EXPECT_EQ(Count(out + "/Again.Rdb", "SELECT COUNT(*) FROM [Results]"), results);
  EXPECT_EQ(Count(out + "/Again.Rdb", "SELECT COUNT(*) FROM sqlite_master WHERE name='killed_writer'"),
            0);
  EXPECT_FALSE(PartFilesLeft());
}

TEST_F(PackageTest, NewFolderAndRemove) {
  frmPackage* p = PackageRows({0, 1});
  p->SetDir1Path(out);
  ui.inputs = {"Sub"};
  p->CreatePackageFolder();
  EXPECT_TRUE(fs::is_directory(out + "/Sub"));
  EXPECT_EQ(p->Dir1Path(), out + "/Sub");
  p->SetDir1Path(out);
  ui.inputs = {"Sub"};
  p->CreatePackageFolder();
  EXPECT_EQ(ui.messages.back().text, "There was an error creating a new folder.");
  EXPECT_EQ(p->Dir1Path(), out);

  p->ListExp->setCurrentRow(0);
  ui.answers = {Answer::Yes};
  p->RemovePackageExperiment();
  EXPECT_EQ(ui.messages.back().text, "Remove 'Maize' from the list of experiments?");
  EXPECT_EQ(p->ListExpID, std::vector<std::string>{"20010101000001"});
  EXPECT_EQ(p->ListXdbFile.size(), 1u);
}

// The folder list drops a row for a moment and holds it again, as the file
// system model does when a reading of a parent, begun before a folder was
// made in it, comes in without that folder and a later reading brings it
// back. The model's own row signals are used (through pointers to its
// members, which a subclass names), so the tree moves its current row as
// it does then.
void DropRowForAMoment(QAbstractItemModel* model, const QModelIndex& index) {
  struct Rows : QAbstractItemModel {
    using QAbstractItemModel::beginInsertRows;
    using QAbstractItemModel::beginRemoveRows;
    using QAbstractItemModel::endInsertRows;
    using QAbstractItemModel::endRemoveRows;
  };
  const QModelIndex parent = index.parent();
  const int row = index.row();
  (model->*&Rows::beginRemoveRows)(parent, row, row);
  (model->*&Rows::endRemoveRows)();
  (model->*&Rows::beginInsertRows)(parent, row, row);
  (model->*&Rows::endInsertRows)();
}

// A folder made while the folder list is still reading its parent stays the
// destination: the list, catching up with the disk, drops the new folder for
// a moment, which moved the tree's current row, and the package, to a
// neighbouring folder. Once the list holds the folder again it is shown.
TEST_F(PackageTest, AFolderMadeWhileTheListReadsItsParentStaysTheDestination) {
  frmPackage* p = PackageRows({0});
  const std::string parent = out + "/parent";
  for (const char* name : {"before", "made", "next"}) fs::create_directories(parent + "/" + name);
  p->SetDir1Path(parent + "/before");
  p->SetDir1Path(parent + "/made");
  auto current = [p] {
    auto* model = static_cast<QFileSystemModel*>(p->Dir1->model());
    return model->filePath(p->Dir1->currentIndex()).toStdString();
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return current() == parent + "/made"; }));

  DropRowForAMoment(p->Dir1->model(), p->Dir1->currentIndex());
  EXPECT_NE(current(), parent + "/made");  // the tree's row moved with the drop
  EXPECT_EQ(p->Dir1Path(), parent + "/made");
  EXPECT_TRUE(QTest::qWaitFor([&] { return current() == parent + "/made"; }));
  EXPECT_EQ(p->Dir1Path(), parent + "/made");

  KeyClicks(p->txtTitle, "Trial");
  ui.answers.push_back(Answer::Yes);
  Click(p->cmdPackage);
  EXPECT_EQ(ui.messages.back().text, kPackageDone);
  EXPECT_TRUE(fs::exists(parent + "/made/Trial.Xdb"));
}

// A package whose soil, crop or weather file would be the very file it reads
// from is refused before any file changes: typed into the base name and
// started with the Package button, it ends with the reason and the library
// keeps all its rows.
TEST_F(PackageTest, ATargetThatIsALibraryItReadsFromIsRefused) {
  const struct {
    const char* base;
    const char* reason;
    const char* file;
    const char* count;
    int rows;
  } cases[] = {
      {"soils", "reads soil 'SOIL1' from", "soils.Sdb", "SELECT COUNT(*) FROM [Soil_Base]", 2},
      {"crops", "reads the crops of 'Maize' from", "crops.Cdb",
       "SELECT COUNT(*) FROM [Simple_Crop]", 2},
      {"weather", "reads weather station 'STN1' from", "weather.Wdb",
       "SELECT COUNT(*) FROM [Weather]", 4},
  };
  frmPackage* p = PackageRows({0});
  p->SetDir1Path(dir.path.string());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    // Only the kind whose library is at stake, so the earlier ones do not stop it first.
    for (int k : {PackSdb, PackCdb, PackWdb}) p->chkType[k]->setChecked(false);
    p->chkType[std::string(c.file).ends_with("Sdb")   ? PackSdb
                 : std::string(c.file).ends_with("Cdb") ? PackCdb
                                                        : PackWdb]
        ->setChecked(true);
    PackageAs(p, c.base);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text.rfind(kPackageError, 0), 0u) << ui.messages.back().text;
    EXPECT_NE(ui.messages.back().text.find(c.reason), std::string::npos)
        << ui.messages.back().text;
    EXPECT_EQ(Count(dir / c.file, c.count), c.rows);
    EXPECT_FALSE(fs::exists(dir / (std::string(c.base) + ".Xdb")));
  }

  // The template the package starts from, refused before the question.
  p->SetDir1Path(prog);
  PackageAs(p, "Template");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("is the template the package starts from"),
            std::string::npos)
      << ui.messages[0].text;
}

}  // namespace
}  // namespace kelvo::test
