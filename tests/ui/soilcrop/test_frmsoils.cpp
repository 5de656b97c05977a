// The soil file editor driven through its buttons on the offscreen platform:
// opening a file made from the template, importing a DSSAT soil file, adding,
// duplicating and deleting soils with their layers, locating a soil by id,
// and the messages for bad input.
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <optional>

#include "support/EditorFixture.h"
#include "support/DbFailures.h"
#include "import/sol/ImportSoil.h"
#include "platform/db/Connection.h"
#include "support/Files.h"
#include "support/GridDriver.h"
#include "support/UiActions.h"
#include "support/LostFiles.h"
#include "support/PersonInput.h"
#include "ui/soilcrop/frmSoils.h"
#include "ui/wiring/InstallWindows.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

const fs::path kSoils = fs::path(KELVO_SHARED_DATA_DIR) / "dssat" / "soil";

class SoilsTest : public EditorTest<frmSoils> {
 protected:
  std::string sdb;

  void SetUp() override {
    EditorTest::SetUp();
    sdb = NewDataFile("soils.Sdb");
  }

  frmSoils& Open() {
    form = new frmSoils();
    form->SetSdbFile(sdb);
    form->show();
    return *form;
  }

  double Count(const std::string& sql, const std::vector<db::Value>& params = {}) {
    return test::Count(sdb, sql, params);
  }
  std::string CurrentId() {
    db::Recordset& rs = form->Dc_SBase->Recordset();
    if (rs.Bof() || rs.Eof()) return "<none>";
    return rs.GetValue("SoilID").ToText();
  }
  long LayerRows() { return form->Dc_SLayers->Recordset().RecordCount(); }

  // Imports WA.SOL (two soils, 3 and 4 layers); skips without the shared data.
  bool ImportWa() {
    if (!fs::exists(kSoils / "WA.SOL")) return false;
    ui.answers.push_back(ui::Answer::Yes);
    EXPECT_TRUE(form->Import_Sol((kSoils / "WA.SOL").string(), sdb));
    return true;
  }
};

TEST_F(SoilsTest, OpensThroughTheShellAndAnEmptyFileRefusesLayerWork) {
  Main();
  InstallSoilEditor();
  WindowCaller caller(main.get());
  bool ok = false;
  OpenDataFile(&caller, sdb, ok);
  ASSERT_TRUE(ok) << (ui.messages.empty() ? "" : ui.messages.back().text);
  QMdiSubWindow* sub = main->FindChild(DataFileCaption(DataFileKind::Soil, sdb));
  ASSERT_NE(sub, nullptr);
  auto* soils = qobject_cast<frmSoils*>(sub->widget());
  ASSERT_NE(soils, nullptr);
  EXPECT_EQ(soils->SdbFile(), sdb);
  EXPECT_EQ(soils->Dc_SBase->Recordset().RecordCount(), 0);
  EXPECT_FALSE(soils->cmdCopySoil->isEnabled());
  ui.messages.clear();
  Click(soils->cmdAddSoilLayer);
  Click(soils->cmdDeleteSoilBase);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"A soil must be selected first.",
                                                      "A soil record must be selected."}));
  // The finders see the open editor's (empty) list.
  std::vector<OpenEditorList> lists = DataFileHooks().openEditors(EditorList::SoilBase);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].file, sdb);
  EXPECT_TRUE(lists[0].keys.empty());
}

TEST_F(SoilsTest, WithoutTheDataDictionaryTheWindowCloses) {
  fs::remove(prog + "/Kelvo.Ddb");
  auto* soils = new frmSoils();
  EXPECT_FALSE(soils->Usable());
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Data dictionary not found: " + prog +
                                                     "/Kelvo.Ddb'.  Cannot continue."});
  Flush();
}

TEST_F(SoilsTest, ImportListsTheSoilsAndLocateShowsTheirLayers) {
  Open();
  if (!ImportWa()) GTEST_SKIP() << "no shared DSSAT data";
  EXPECT_EQ(form->Dc_SBase->Recordset().RecordCount(), 2);
  EXPECT_EQ(CurrentId(), "WABE000001");  // the last soil written
  EXPECT_EQ(LayerRows(), 4);
  form->SetSoilID("WAPA920016");
  EXPECT_EQ(CurrentId(), "WAPA920016");
  EXPECT_EQ(LayerRows(), 3);
  EXPECT_EQ(form->lblSBasePos->text().toStdString(), " 1 of  2");
  EXPECT_EQ(form->Dc_SLayers->Recordset().GetValue("Zlyr").AsReal(), 15.0);  // by depth
  // Letter case counts, and an unknown id leaves no current soil; the layers
  // then stay those of the last soil passed.
  form->SetSoilID("wapa920016");
  EXPECT_EQ(CurrentId(), "<none>");
  EXPECT_EQ(LayerRows(), 4);
  EXPECT_EQ(form->lblSBasePos->text().toStdString(), " 0 of  2");

  // Importing the same file again replaces the soils, it adds none.
  ImportWa();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Base]"), 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Layers]"), 7);
}

TEST_F(SoilsTest, AddDuplicateAndDeleteSoilsWithTheirLayers) {
  Open();
  if (!ImportWa()) GTEST_SKIP() << "no shared DSSAT data";
  ui.messages.clear();

  // Add: a too long id and an id in use are asked again; the new soil is current.
  ui.inputs = {std::string("ABCDEFGHIJK"), std::string("wapa920016"), std::string("ABCDEFGHIJ"),
               std::string("Sandy test soil")};
  Click(form->cmdAddSoilBase);
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{
                "Soil ID must be 10 characters or less.",
                "The specified soil ID already exists, please specify a unique ID value."}));
  EXPECT_EQ(CurrentId(), "ABCDEFGHIJ");
  EXPECT_EQ(LayerRows(), 0);
  Click(form->cmdAddSoilLayer);
  EXPECT_EQ(LayerRows(), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Layers] WHERE [SoilID] = 'ABCDEFGHIJ'"), 1);

  // Duplicate: the copy gets the new (trimmed) id and every layer.
  form->SetSoilID("WAPA920016");
  ui.messages.clear();
  ui.inputs = {std::string("WABE000001"), std::string("  WAPA2 ")};
  Click(form->cmdCopySoil);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"A soil already exists with the specified "
                                                      "ID, please specify a unique ID value."}));
  EXPECT_EQ(CurrentId(), "WAPA2");
  EXPECT_EQ(LayerRows(), 3);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Base] WHERE [SoilID] = 'WAPA2' AND "
                  "[SlDesc] = (SELECT [SlDesc] FROM [Soil_Base] WHERE [SoilID] = 'WAPA920016')"),
            1);
  EXPECT_EQ(Count("SELECT SUM([Zlyr]) FROM [Soil_Layers] WHERE [SoilID] = 'WAPA2'"), 105);
  // Cancelling the prompt copies nothing.
  ui.inputs = {std::nullopt};
  Click(form->cmdCopySoil);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Base]"), 4);

  // "C" copies a soil row under a new id, and a layer row without its depth.
  Click(form->cmdCopy_SBase);
  EXPECT_EQ(CurrentId(), "WAPA2-2");
  EXPECT_EQ(LayerRows(), 0);
  form->SetSoilID("WAPA2");
  form->Dc_SLayers->MoveLast();
  Click(form->CmdCopy_SLayers);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Layers] WHERE [SoilID] = 'WAPA2'"), 4);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Layers] WHERE [SoilID] = 'WAPA2' AND [Zlyr] IS NULL"),
            1);
  ASSERT_EQ(Count("SELECT COUNT(*) FROM [Soil_Base]"), 5);

  // Delete: "No" keeps it; "Yes" removes the soil and its layers only.
  ui.answers = {ui::Answer::No};
  Click(form->cmdDeleteSoilBase);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Base]"), 5);
  ui.answers = {ui::Answer::Yes};
  ui.messages.clear();
  Click(form->cmdDeleteSoilBase);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages[0].text,
            "Are you sure you want to delete soil 'WAPA2' and all associated records?");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Base] WHERE [SoilID] = 'WAPA2'"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Layers] WHERE [SoilID] = 'WAPA2'"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Layers] WHERE [SoilID] = 'WAPA920016'"), 3);
  EXPECT_EQ(form->Dc_SBase->Recordset().RecordCount(), 4);
  EXPECT_NE(CurrentId(), "<none>");
}

TEST_F(SoilsTest, BadInputIsReportedAndLosesNothing) {
  Open();
  if (!ImportWa()) GTEST_SKIP() << "no shared DSSAT data";
  ui.messages.clear();
  // A file of another kind is refused whole.
  const std::string wth = dir / "ITHY.sol";
  WriteFile(wth, "*WEATHER : Hyderabad,India\r\n@ INSI      LAT\r\n");
  ui.answers = {ui::Answer::Yes};
  EXPECT_FALSE(form->Import_Sol(wth, sdb));
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().text, sol::kNotASolFile);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Base]"), 2);

  // A depth that the soil has already is refused by the database: the
  // message is shown and the layers stay as they were.
  form->SetSoilID("WAPA920016");
  qt::RecordsetModel* model = form->Dg_SLayers->Model();
  int zlyr = -1;
  for (int c = 0; c < model->columnCount(); ++c)
    if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == "Zlyr") zlyr = c;
  ASSERT_GE(zlyr, 0);
  ui.messages.clear();
  form->Dc_SLayers->MoveFirst();
  ASSERT_TRUE(model->setData(model->index(0, zlyr), "30", Qt::EditRole));
  EXPECT_FALSE(form->Dg_SLayers->Commit());
  EXPECT_FALSE(ui.messages.empty());
  EXPECT_EQ(Count("SELECT SUM([Zlyr]) FROM [Soil_Layers] WHERE [SoilID] = 'WAPA920016'"), 105);

  // A missing file keeps what the window shows.
  ui.messages.clear();
  form->SetSdbFile(dir / "missing.Sdb");
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"Soil file not found: " + (dir / "missing.Sdb")}));
  EXPECT_EQ(form->Dc_SBase->Recordset().RecordCount(), 2);
}

// A soil file that fails (a full disk, held by another program, read-only,
// damaged, not a database) when the shell opens it, or when the editor
// copies or deletes a soil: each message names the cause in plain words and
// the file once, without SQL or the engine's words, and the soil and its
// layers stay as they were.
TEST_F(SoilsTest, AFailingFileIsToldByItsCauseAndKeepsItsSoils) {
  {
    db::Connection c(sdb);
    c.ExecuteScript("INSERT INTO [Soil_Base] ([SoilID], [SlDesc]) VALUES ('S1', 'Loam');"
                    "INSERT INTO [Soil_Layers] ([SoilID], [Zlyr]) VALUES ('S1', 15), ('S1', 40);");
  }
  auto soilsKept = [this] {
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Base]"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Layers] WHERE [SoilID] = 'S1'"), 2);
  };
  Main();
  InstallSoilEditor();
  WindowCaller caller(main.get());
  // Opening reads the file only: a full disk or a read-only file opens.
  for (const DbFailureCase& c : kDbFailures) {
    if (c.failure == DbFailure::Full || c.failure == DbFailure::ReadOnly) continue;
    SCOPED_TRACE(std::string("open, ") + c.name);
    {
      FailingFiles failing(c.failure, {sdb});
      ui.messages.clear();
      bool ok = true;
      OpenDataFile(&caller, sdb, ok);
      EXPECT_FALSE(ok);
      ASSERT_FALSE(ui.messages.empty());
      ExpectPlainFailure(ui.messages.back().text, sdb, c);
    }
    soilsKept();
  }
  Open();
  for (const DbFailureCase& c : kDbFailures) {
    for (const bool copy : {true, false}) {
      SCOPED_TRACE(std::string(copy ? "copy, " : "delete, ") + c.name);
      form->SetSoilID("S1");
      ASSERT_EQ(CurrentId(), "S1");
      {
        FailingFiles failing(c.failure, {sdb});
        ui.messages.clear();
        if (copy) {
          ui.inputs = {std::string("S2")};
          Click(form->cmdCopySoil);
        } else {
          ui.answers.push_back(ui::Answer::Yes);
          Click(form->cmdDeleteSoilBase);
        }
        ASSERT_FALSE(ui.messages.empty());
        ExpectPlainFailure(ui.messages.back().text, sdb, c);
      }
      soilsKept();
    }
  }
}

// A row copy ("C") of the soil list and of the layers that the soil file
// refuses (read-only as the window opened it, held by another program, on
// a full disk) says why after its own words, naming the file, and adds no
// row.
TEST_F(SoilsTest, ARowCopyTheFileRefusesSaysWhy) {
  {
    db::Connection c(sdb);
    c.ExecuteScript("INSERT INTO [Soil_Base] ([SoilID]) VALUES ('S1');"
                    "INSERT INTO [Soil_Layers] ([SoilID], [Zlyr]) VALUES ('S1', 15), ('S1', 40);");
  }
  // The window writes through the file layer of the tests' full disk, and
  // waits only a moment for a file another program holds.
  fulldisk::Install();
  const auto wait = db::SetBusyTimeout(std::chrono::milliseconds(250));
  const struct {
    DbFailure failure;
    bool beforeOpening;  // the file fails as the window opens it
    std::string cause;
  } cases[] = {
      {DbFailure::ReadOnly, true, "The file '" + sdb + "' is read-only."},
      {DbFailure::InUse, false, "The file '" + sdb + "' is in use by another program."},
      {DbFailure::Full, false,
       "The disk is full, or the file '" + sdb + "' has reached its size limit."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    std::optional<FailingFiles> failing;
    if (c.beforeOpening) failing.emplace(c.failure, std::vector<std::string>{sdb});
    Open();
    form->SetSoilID("S1");
    if (!c.beforeOpening) failing.emplace(c.failure, std::vector<std::string>{sdb});
    ui.messages.clear();
    for (QPushButton* copy : {form->cmdCopy_SBase, form->CmdCopy_SLayers}) {
      Click(copy);
      Flush();
    }
    const std::string said = "An Error has occured while copying record.\n" + c.cause;
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{said, said}));
    failing.reset();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Base]"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Layers]"), 2);
    Click(form->cmdClose);
    form = nullptr;
    Flush();
  }
  db::SetBusyTimeout(wait);
}

// A DSSAT soil file imported into a soil file that fails: the import's
// messages (the summary with each soil's reason, the list read again) name
// the cause in plain words and the file once, and no soil is written.
TEST_F(SoilsTest, ASoilImportIntoAFailingFileIsToldByItsCause) {
  const std::string sol = std::string(KELVO_FIXTURES_DIR) + "/soil/WA.SOL";
  Open();
  for (const DbFailureCase& c : kDbFailures) {
    SCOPED_TRACE(c.name);
    {
      FailingFiles failing(c.failure, {sdb});
      ui.messages.clear();
      ui.answers.push_back(ui::Answer::Yes);
      EXPECT_FALSE(form->Import_Sol(sol, sdb));
      ASSERT_GE(ui.messages.size(), 2u);  // the question, then what came of it
      for (std::size_t i = 1; i < ui.messages.size(); ++i)
        ExpectPlainFailure(ui.messages[i].text, sdb, c);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Base]"), 0);
  }
}

// A soil file from elsewhere whose column name holds "]": the name cannot be
// put into SQL safely, so copying the soil is refused by the name and writes
// nothing.
TEST_F(SoilsTest, CopyRefusesAColumnNameThatCannotBeQuoted) {
  {
    db::Connection c(sdb);
    c.ExecuteScript("ALTER TABLE [Soil_Base] ADD COLUMN \"Note] FROM x --\" TEXT;"
                    "INSERT INTO [Soil_Base] ([SoilID]) VALUES ('S1');");
  }
  Open();
  form->SetSoilID("S1");
  ui.messages.clear();
  ui.inputs = {std::string("S2")};
  Click(form->cmdCopySoil);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text.rfind("Soil 'S1' could not be copied; nothing was written.", 0), 0u);
  EXPECT_NE(ui.messages[0].text.find("Invalid table or field name 'Note] FROM x --'"),
            std::string::npos)
      << ui.messages[0].text;
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Base] WHERE [SoilID] = 'S2'"), 0);
}

// The window's soil file replaced by another file while the window shows it
// (before Import... is pressed, or while the import writes), or removed: the
// window stops showing the lost file, says so once, and shows the file now
// at the name (or none); an import it had begun stops where the name was
// taken, and nothing else is told (no box about the soil's layers). The
// file put at the name is read, never written.
TEST_F(SoilsTest, AWindowWhoseFileLeftItsNameShowsTheFileAtTheName) {
  const std::string one = Bytes(std::string(KELVO_FIXTURES_DIR) + "/dssat/UFGA.SOL");
  const std::size_t start = one.find("*IBMZ910014");
  // A soil file of the fixture's soil under the ids given.
  const auto solOf = [&](std::initializer_list<const char*> ids) {
    std::string text = one.substr(0, start);
    for (const char* id : ids) {
      std::string soil = one.substr(start);
      soil.replace(1, 10, id);
      text += soil + "\n";
    }
    return text;
  };
  const auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  };
  const std::string mineSol = write("MINE.SOL", solOf({"MINE000001", "MINE000002", "MINE000003"}));
  const std::string newSol = write("NEW.SOL", solOf({"NEWS000001", "NEWS000002", "NEWS000003"}));
  const std::string theirs = NewDataFile("theirs.Sdb");
  {
    db::Connection c(theirs);
    ASSERT_EQ(sol::ImportSol(c, write("THEIRS.SOL", solOf({"THEIRS0001"}))).soilsImported, 1);
  }
  const std::string theirBytes = Bytes(theirs);
  Main();
  InstallSoilEditor();
  int n = 0;
  for (const LostMoment& c : kImportMoments) {
    SCOPED_TRACE(c.what);
    const std::string mine = NewDataFile("mine" + std::to_string(++n) + ".Sdb");
    {
      db::Connection conn(mine);
      ASSERT_EQ(sol::ImportSol(conn, mineSol).soilsImported, 3);
    }
    bool ok = false;
    ShowSoilInForm(mine, "", ok);
    ASSERT_TRUE(ok);
    auto* soils = qobject_cast<frmSoils*>(
        main->FindChild(DataFileCaption(DataFileKind::Soil, mine))->widget());
    ASSERT_NE(soils, nullptr);
    ASSERT_EQ(soils->Dc_SBase->Recordset().RecordCount(), 3);
    ui.messages.clear();
    ui.fileDialogs.clear();
    ui.openFiles = {newSol};
    ui.answers = {ui::Answer::Yes};
    {
      const NameTaken taken(soils, c.at, mine, theirs, "Processing soil id: NEWS000002...");
      Click(soils->cmdImport, Qt::LeftButton);
    }
    Flush();
    const std::string replaced = ReplacedWords("soil", mine);
    switch (c.at) {
      case LostAt::BeforeCommand:
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{replaced});
        EXPECT_TRUE(ui.fileDialogs.empty()) << "an import was begun";
        break;
      case LostAt::WhileWriting: {
        const std::vector<std::string> told = MessageTexts();
        ASSERT_EQ(told.size(), 3u) << ::testing::PrintToString(told);
        EXPECT_EQ(told[1].rfind("The import into '" + mine + "' failed at soil 'NEWS000002': the "
                                "file is no longer the file at its name",
                                0),
                  0u)
            << told[1];
        EXPECT_EQ(told[2], replaced);
        EXPECT_EQ(test::Count(mine + ".mine", "SELECT COUNT(*) FROM [Soil_Base]"), 4);
        break;
      }
      case LostAt::Removed:
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{GoneWords("soil", mine)});
        EXPECT_TRUE(ui.fileDialogs.empty()) << "an import was begun";
        break;
    }
    if (c.at == LostAt::Removed) {
      EXPECT_FALSE(soils->Dc_SBase->HasRecordset());
      EXPECT_EQ(soils->Dg_SBase->model()->rowCount(), 0);
      EXPECT_EQ(soils->Dg_SLayers->model()->rowCount(), 0);
    } else {
      ASSERT_TRUE(soils->Dc_SBase->HasRecordset());
      EXPECT_EQ(soils->Dc_SBase->Recordset().RecordCount(), 1);
      EXPECT_EQ(soils->Dg_SBase->model()->rowCount(), 1);
      EXPECT_EQ(soils->Dc_SBase->Recordset().GetValue("SoilID").ToText(), "THEIRS0001");
      EXPECT_EQ(soils->Dc_SLayers->Recordset().RecordCount(), 8);
      EXPECT_TRUE(Bytes(mine) == theirBytes) << "the file put at the name was written";
    }
    EXPECT_EQ(test::Count(mine + ".mine", "SELECT COUNT(*) FROM [Soil_Layers] WHERE [SoilID] LIKE "
                                   "'MINE%'"),
              24);
    Click(soils->cmdClose);
    Flush();
  }
}

// Refusals of the window's own file say once what is so, name the file, and
// leave the window as the refusal leaves the file: an edit written after the
// file was renamed lets go of the lost file (the edit reaches no file); an
// import refused because another program holds the file leaves the soils
// shown as they were, under their position; Import... after the file was
// removed, and again, says that it is not there before any file is chosen.
TEST_F(SoilsTest, RefusalsOfTheWindowsFileNameItOnceAndLeaveTheWindowAsTheFileIs) {
  {
    db::Connection c(sdb);
    c.ExecuteScript("INSERT INTO [Soil_Base] ([SoilID], [SlDesc]) VALUES ('S1', 'Loam'), "
                    "('S2', 'Sand'), ('S3', 'Clay');"
                    "INSERT INTO [Soil_Layers] ([SoilID], [Zlyr]) VALUES ('S1', 15), ('S1', 40);");
  }
  const std::string sol = std::string(KELVO_FIXTURES_DIR) + "/dssat/UFGA.SOL";
  Main();
  InstallSoilEditor();
  const auto open = [&] {
    bool ok = false;
    ShowSoilInForm(sdb, "", ok);
    EXPECT_TRUE(ok);
    auto* soils = qobject_cast<frmSoils*>(
        main->FindChild(DataFileCaption(DataFileKind::Soil, sdb))->widget());
    EXPECT_NE(soils, nullptr);
    if (soils) {
      EXPECT_EQ(soils->Dg_SBase->model()->rowCount(), 3);
    }
    ui.messages.clear();
    ui.fileDialogs.clear();
    return soils;
  };

  // An edit of a renamed file.
  frmSoils* soils = open();
  ASSERT_NE(soils, nullptr);
  fs::rename(sdb, sdb + ".moved");
  TypeInto(soils->Dg_SBase, 0, "SlDesc", "Silt");
  Click(soils->Dg_SLayers->viewport());  // the soil list loses the focus: its row is written
  Flush();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{GoneWords("soil", sdb)});
  EXPECT_FALSE(soils->Dc_SBase->HasRecordset());
  EXPECT_EQ(soils->Dg_SBase->model()->rowCount(), 0);
  EXPECT_EQ(test::Count(sdb + ".moved", "SELECT COUNT(*) FROM [Soil_Base] WHERE [SlDesc] = 'Loam'"),
            1);
  fs::rename(sdb + ".moved", sdb);
  Click(soils->cmdClose);
  Flush();

  // An import into a file another program holds.
  soils = open();
  ASSERT_NE(soils, nullptr);
  const std::string position = soils->lblSBasePos->text().toStdString();
  {
    FailingFiles held(DbFailure::InUse, {sdb});
    ui.openFiles = {sol};
    ui.answers = {ui::Answer::Yes};
    Click(soils->cmdImport);
    Flush();
  }
  ASSERT_EQ(ui.messages.size(), 2u) << ::testing::PrintToString(MessageTexts());
  EXPECT_EQ(ui.messages[1].text, "The soil file '" + sdb +
                                     "' could not be opened: the file is in use by another "
                                     "program.");
  EXPECT_EQ(soils->Dg_SBase->model()->rowCount(), 3);
  EXPECT_EQ(soils->lblSBasePos->text().toStdString(), position);
  EXPECT_EQ(test::Count(sdb, "SELECT COUNT(*) FROM [Soil_Base]"), 3);

  // Import..., twice, after the file was removed.
  ui.messages.clear();
  ui.fileDialogs.clear();
  fs::rename(sdb, sdb + ".removed");
  Click(soils->cmdImport);
  Flush();
  ui.openFiles = {sol};
  ui.answers = {ui::Answer::Yes};
  Click(soils->cmdImport);
  Flush();
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{GoneWords("soil", sdb), "Soil file not found: " + sdb}));
  EXPECT_TRUE(ui.fileDialogs.empty()) << "a file was chosen to import";
  EXPECT_FALSE(fs::exists(sdb));
  Click(soils->cmdClose);
  Flush();
}

TEST_F(SoilsTest, ButtonsImportAndOpenOtherFilesAndTheShellLocates) {
  if (!fs::exists(kSoils / "WA.SOL")) GTEST_SKIP() << "no shared DSSAT data";
  Main();
  InstallSoilEditor();
  bool ok = false;
  ShowSoilInForm(sdb, "", ok);
  ASSERT_TRUE(ok);
  auto* soils = qobject_cast<frmSoils*>(
      main->FindChild(DataFileCaption(DataFileKind::Soil, sdb))->widget());
  ASSERT_NE(soils, nullptr);
  // Import...: the dialog, the question, the import; its folder is remembered.
  // The message that tells the import's end shows over the window's own
  // caption, not the last soil's progress.
  ui.openFiles = {(kSoils / "WA.SOL").string()};
  ui.answers = {ui::Answer::Yes};
  const std::string caption = soils->windowTitle().toStdString();
  std::vector<std::string> captionsAtBoxes;
  ui.onMessage = [&](const ui::ScriptedUi::Message&) {
    captionsAtBoxes.push_back(soils->windowTitle().toStdString());
  };
  Click(soils->cmdImport);
  ui.onMessage = nullptr;
  ASSERT_FALSE(ui.fileDialogs.empty());
  EXPECT_EQ(ui.fileDialogs.back().title, "Select soil file to import...");
  EXPECT_EQ(ui.fileDialogs.back().filter, "DSSAT soil files (*.Sol)|*.Sol|All files (*.*)|*.*");
  ASSERT_EQ(captionsAtBoxes.size(), 2u);  // the question, the end
  EXPECT_EQ(captionsAtBoxes.back(), caption);
  EXPECT_EQ(soils->Dc_SBase->Recordset().RecordCount(), 2);
  EXPECT_EQ(main->LastImpSoilDir, kSoils.string());
  // The shell positions the open editor on a soil.
  ShowSoilInForm(sdb, "WAPA920016", ok);
  EXPECT_EQ(soils->Dc_SBase->Recordset().GetValue("SoilID").ToText(), "WAPA920016");
  EXPECT_EQ(soils->Dc_SLayers->Recordset().RecordCount(), 3);
  std::vector<OpenEditorList> lists = DataFileHooks().openEditors(EditorList::SoilBase);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].keys, (std::vector<std::string>{"WAPA920016", "WABE000001"}));

  // File: opens the window on the chosen file, which names the window from
  // now on; the first file opens in a window of its own.
  const std::string other = dir / "other.Sdb";
  fs::copy_file(prog + "/Template.Sdb", other);
  ui.openFiles = {other};
  Click(soils->cmdFile);
  EXPECT_EQ(soils->SdbFile(), other);
  EXPECT_EQ(soils->Dc_SBase->Recordset().RecordCount(), 0);
  EXPECT_EQ(soils->windowTitle().toStdString(), DataFileCaption(DataFileKind::Soil, other));
  ShowSoilInForm(other, "", ok);
  ShowSoilInForm(sdb, "", ok);
  ShowSoilInForm(other, "", ok);
  EXPECT_EQ(main->FindChild(DataFileCaption(DataFileKind::Soil, other))->widget(), soils);
  QMdiSubWindow* first = main->FindChild(DataFileCaption(DataFileKind::Soil, sdb));
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->widget(), soils);
  EXPECT_EQ(qobject_cast<frmSoils*>(first->widget())->SdbFile(), sdb);
  // A cancelled dialog changes nothing.
  ui.openFiles = {std::nullopt};
  Click(soils->cmdFile);
  EXPECT_EQ(soils->SdbFile(), other);
  // A file of another kind is named as such, without a statement; the
  // window keeps its file.
  const std::string crop = dir / "crop.Cdb";
  fs::copy_file(prog + "/Template.Cdb", crop);
  ui.messages.clear();
  ui.openFiles = {crop};
  Click(soils->cmdFile);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"The file '" + crop + "' is not a soil file (*.Sdb)."});
  EXPECT_EQ(soils->SdbFile(), other);
}

}  // namespace
}  // namespace kelvo::test
