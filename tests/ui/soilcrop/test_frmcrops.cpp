// The crop file editor driven through its buttons, grids and keys on the
// offscreen platform: the shipped crop library opened from the open-file
// window, the detail grids following the species, adding, copying and
// deleting species and cultivars with their details, keys with blanks and
// apostrophes, the crop report against a golden file, a run that reads a
// parameter changed in the editor, and the messages for bad input.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "support/DeadControls.h"
#include "support/EditorFixture.h"
#include "support/Files.h"
#include "support/GridDriver.h"
#include "support/PersonInput.h"
#include "support/UiActions.h"
#include "foundation/FieldAccess.h"
#include "foundation/Numeric.h"
#include "foundation/RecentFiles.h"
#include "harness/crop/RunFixture.h"
#include "platform/db/Connection.h"
#include "ui/common/DataHelp.h"
#include "ui/common/WindowUtil.h"
#include "ui/shell/FileLists.h"
#include "ui/soilcrop/CropLogic.h"
#include "ui/soilcrop/frmCrops.h"
#include "ui/wiring/InstallWindows.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

class CropsTest : public EditorTest<frmCrops> {
 protected:
  std::string library;  // a copy of the shipped crop library
  std::string cdb;      // the small maize file of tests/fixtures/crop/maize.sql
  std::string editorLog = dir / "editor.txt";

  void SetUp() override {
    EditorTest::SetUp();
    library = dir / "crops.cdb";
    fs::copy_file(std::string(KELVO_SCHEMA_DIR) + "/crops.cdb", library);
    cdb = NewDataFile("maize.Cdb");
    db::Connection(cdb).ExecuteScript(Bytes(std::string(KELVO_FIXTURES_DIR) + "/crop/maize.sql"));
    // The text editor that shows reports: a script that notes what it was given.
    const std::string editor = dir / "editor.sh";
    WriteFile(editor, "#!/bin/sh\necho \"$1\" > '" + editorLog + "'\n");
    fs::permissions(editor, fs::perms::owner_all);
    WriteFile(prog + "/notepad.ini", "\"" + editor + "\"\r\n");
  }

  frmCrops& Open(const std::string& path) {
    form = new frmCrops();
    form->show();
    EXPECT_TRUE(form->SetCdbFile(path));
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    return *form;
  }

  // The path the text editor was started on (waiting for it); the note is
  // removed, so the next start is seen afresh.
  std::string EditorStartedOn() {
    std::string path;
    (void)QTest::qWaitFor([&] {
      path = Bytes(editorLog);
      return !path.empty() && path.back() == '\n';
    });
    fs::remove(editorLog);
    return path.empty() ? path : path.substr(0, path.size() - 1);
  }

  static void Click(QAbstractButton* button) {
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
    test::Click(button);
    QApplication::processEvents();
  }
  // Selects a whole row by a click on its header.
  static void SelectRow(qt::DataGrid* grid, int row) {
    QHeaderView* heads = grid->verticalHeader();
    const int middle = heads->sectionViewportPosition(row) + heads->sectionSize(row) / 2;
    test::Click(heads->viewport(), Qt::LeftButton, {}, QPoint(heads->width() / 2, middle));
    ASSERT_TRUE(grid->selectionModel()->isRowSelected(row, QModelIndex()));
  }
  static std::vector<std::string> Keys(qt::DataControl* dc, const char* field = "SpeciesID") {
    std::vector<std::string> keys;
    db::Recordset& rs = dc->Recordset();
    for (long r = 0; r < rs.RecordCount(); ++r) {
      const db::Value& v = rs.ValueAt(r, rs.FindField(field));
      keys.push_back(v.IsNull() ? "<null>" : v.ToText());
    }
    return keys;
  }
  static std::string Current(qt::DataControl* dc, const char* field = "SpeciesID") {
    db::Recordset& rs = dc->Recordset();
    if (rs.Bof() || rs.Eof()) return "<none>";
    return rs.GetValue(field).ToText();
  }
  static long Rows(qt::DataControl* dc) { return dc->Recordset().RecordCount(); }
  // The species' rows in the three detail tables of a file.
  static std::vector<long long> DetailCounts(const std::string& file, const std::string& id) {
    std::vector<long long> n;
    for (const char* t : crops::kSpeciesDetailTables)
      n.push_back(Count(file, std::string("SELECT COUNT(*) FROM [") + t + "] WHERE [SpeciesID] = ?",
                        {id}));
    return n;
  }
  std::vector<long long> ShownCounts() {
    return {Rows(form->Dc_Complex_Cultivar), Rows(form->Dc_Complex_Species_Phases),
            Rows(form->Dc_Complex_Species_TempFactors)};
  }
  // Moves the species grid to the row of a species by clicking it.
  void ClickSpecies(const std::string& id) {
    const std::vector<std::string> keys = Keys(form->Dc_Complex_Species_Base);
    const auto at = std::find(keys.begin(), keys.end(), id);
    ASSERT_NE(at, keys.end()) << id;
    ClickCell(form->Dg_Complex_Species_Base, static_cast<int>(at - keys.begin()), "SpeciesID");
    ASSERT_EQ(Current(form->Dc_Complex_Species_Base), id);
  }
};

TEST_F(CropsTest, TheShippedLibraryOpensFromTheOpenFileWindowAndTheDetailsFollowTheSpecies) {
  Main();
  InstallCropEditor();
  frmOpenFile* open = main->LoadOpenFileWindow();
  open->ShowWindow();
  open->Dir1->SetPath(QString::fromStdString(dir.path.string()));
  open->cboFileType->setCurrentIndex(3);  // crop files
  QApplication::processEvents();
  const auto items = open->File1->findItems("crops.cdb", Qt::MatchFixedString);
  ASSERT_EQ(items.size(), 1);
  open->File1->setCurrentItem(items[0]);
  Click(open->cmdOpenFile[0]);
  ASSERT_TRUE(ui.messages.empty()) << ui.messages.front().text;

  QMdiSubWindow* sub = main->FindChild(DataFileCaption(DataFileKind::Crop, library));
  ASSERT_NE(sub, nullptr);
  form = qobject_cast<frmCrops*>(sub->widget());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->CdbFile(), library);
  EXPECT_EQ(form->SSTab1->currentIndex(), 1);
  EXPECT_EQ(form->SSTab1->tabText(0).toStdString(), "Simple Crop Model");
  EXPECT_EQ(form->SSTab1->tabText(1).toStdString(), "Complex Crop Model");
  EXPECT_EQ(RecentFileMenuEntries(4).front(), library);

  // Maize first: its cultivars, phases and temperature factors, and no other species' rows.
  ASSERT_EQ(Current(form->Dc_Complex_Species_Base), "MZ");
  EXPECT_EQ(ShownCounts(), DetailCounts(library, "MZ"));
  for (qt::DataControl* dc : {form->Dc_Complex_Cultivar, form->Dc_Complex_Species_Phases,
                              form->Dc_Complex_Species_TempFactors}) {
    EXPECT_GT(Rows(dc), 0);
    for (const std::string& key : Keys(dc)) EXPECT_EQ(key, "MZ");
  }
  EXPECT_TRUE(form->Dg_Complex_Cultivar->isVisible());
  const long species = Rows(form->Dc_Complex_Species_Base);
  EXPECT_EQ(form->findChild<QLabel*>("lblPos_Complex_Species_Base")->text().toStdString(),
            " 1 of " + Str(species));

  // Wheat: its own rows.
  ClickSpecies("WH");
  EXPECT_EQ(ShownCounts(), DetailCounts(library, "WH"));
  if (const char* out = std::getenv("KELVO_CROPS_PICTURE")) {
    ShowInFront(form);
    sub->move(0, 0);
    QApplication::processEvents();
    main->grab().save(out);
  }
  for (const std::string& key : Keys(form->Dc_Complex_Species_Phases)) EXPECT_EQ(key, "WH");

  // The finders see both lists of the open editor.
  auto lists = DataFileHooks().openEditors(EditorList::ComplexSpeciesBase);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].file, library);
  EXPECT_EQ(lists[0].keys.size(), static_cast<std::size_t>(species));
  EXPECT_EQ(DataFileHooks().openEditors(EditorList::SimpleCrop)[0].keys,
            Keys(form->Dc_Simple_Crop));

  // Opened again, the window comes back with the "already open" note, and no second window.
  ui.messages.clear();
  bool ok = false;
  ShowCropFileInForm(library, ok);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The selected file is already open."});
  EXPECT_EQ(Captions().size(), 2u);  // the open-file window stays beside it
  EXPECT_TRUE(UnconnectedControls(form).empty());
  ClickTab(form->SSTab1, 0);
  EXPECT_TRUE(UnconnectedControls(form).empty());

  // "X" closes the window with its frame; the file then opens again.
  Click(form->cmdClose);
  form = nullptr;
  Flush();
  EXPECT_EQ(main->FindChild(DataFileCaption(DataFileKind::Crop, library)), nullptr);
  ui.messages.clear();
  ShowCropFileInForm(library, ok);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(OpenCropWindows().size(), 1u);
}

TEST_F(CropsTest, SpeciesAddCopyAndDeleteTakeTheirDetailsAlong) {
  Open(library);
  const std::vector<long long> wheat = DetailCounts(library, "WH");
  const long long species = Count(library, "SELECT COUNT(*) FROM [Complex_Species_Base]");

  // "+": a "??" species, current, with no detail rows shown; a second "??" waits.
  Click(form->cmdAdd_Complex_Species_Base);
  EXPECT_EQ(Current(form->Dc_Complex_Species_Base), "??");
  EXPECT_EQ(ShownCounts(), (std::vector<long long>{0, 0, 0}));
  EXPECT_FALSE(form->Dg_Complex_Cultivar->isVisible());
  EXPECT_EQ(form->findChild<QLabel*>("lblPos_Complex_Cultivar")->text().toStdString(), "Cultivars");
  Click(form->cmdAdd_Complex_Species_Base);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "Table Complex_Species_Base already holds a new row with the species ID '?\?'.  "
            "Enter its species ID before adding another row.");
  EXPECT_EQ(Count(library, "SELECT COUNT(*) FROM [Complex_Species_Base]"), species + 1);

  // A cultivar and a phase of the new species, shown at once.
  Click(form->cmdAdd_Cultivar_Complex);
  Click(form->cmdAdd_Complex_Species_Phases);
  EXPECT_TRUE(form->Dg_Complex_Cultivar->isVisible());
  EXPECT_TRUE(form->Dg_Complex_Species_Phases->isVisible());
  EXPECT_EQ(Keys(form->Dc_Complex_Cultivar), std::vector<std::string>{"??"});
  EXPECT_EQ(DetailCounts(library, "??"), (std::vector<long long>{1, 1, 0}));

  // Its id typed in the grid: the details follow the new id.
  ClickSpecies("??");
  TypeInto(form->Dg_Complex_Species_Base, static_cast<int>(species), "SpeciesID", "SG");
  EXPECT_EQ(Current(form->Dc_Complex_Species_Base), "SG");
  EXPECT_EQ(DetailCounts(library, "??"), (std::vector<long long>{0, 0, 0}));
  EXPECT_EQ(DetailCounts(library, "SG"), (std::vector<long long>{1, 1, 0}));
  EXPECT_EQ(Keys(form->Dc_Complex_Cultivar), std::vector<std::string>{"SG"});

  // "C" copies wheat under a free id; the copy has no details of its own.
  ClickSpecies("WH");
  Click(form->CmdCopy_Complex_Species_Base);
  EXPECT_EQ(Current(form->Dc_Complex_Species_Base), "WH-2");
  EXPECT_EQ(ShownCounts(), (std::vector<long long>{0, 0, 0}));
  EXPECT_EQ(Count(library, "SELECT COUNT(*) FROM [Complex_Species_Base] WHERE [SpeciesID] = 'WH-2'"
                           " AND [RUE] = (SELECT [RUE] FROM [Complex_Species_Base] WHERE "
                           "[SpeciesID] = 'WH')"),
            1);

  // "-" asks first; No and Cancel keep everything.
  ClickSpecies("WH");
  ui.messages.clear();
  ui.answers = {ui::Answer::No, ui::Answer::Cancel};
  Click(form->cmdDelete_Complex_Species_Base);
  Click(form->cmdDelete_Complex_Species_Base);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text,
            "Delete the current record? (Associated cultivar, phase and temperature factor "
            "records will be deleted also.)");
  EXPECT_EQ(ui.messages[0].defaultAnswer, ui::Answer::No);
  EXPECT_EQ(DetailCounts(library, "WH"), wheat);

  // Yes: wheat and its details are gone from every table; the others stay.
  const std::vector<long long> maize = DetailCounts(library, "MZ");
  ui.answers = {ui::Answer::Yes};
  Click(form->cmdDelete_Complex_Species_Base);
  EXPECT_EQ(Count(library, "SELECT COUNT(*) FROM [Complex_Species_Base] WHERE [SpeciesID] = 'WH'"),
            0);
  EXPECT_EQ(DetailCounts(library, "WH"), (std::vector<long long>{0, 0, 0}));
  EXPECT_EQ(DetailCounts(library, "MZ"), maize);
  EXPECT_NE(Current(form->Dc_Complex_Species_Base), "<none>");
  EXPECT_EQ(ShownCounts(), DetailCounts(library, Current(form->Dc_Complex_Species_Base)));

  // The grid's own delete (Delete on a selected row) asks the same and deletes the same.
  ClickSpecies("SG");
  SelectRow(form->Dg_Complex_Species_Base,
            static_cast<int>(form->Dc_Complex_Species_Base->Recordset().AbsolutePosition() - 1));
  ui.messages.clear();
  ui.answers = {ui::Answer::Yes};
  KeyClick(form->Dg_Complex_Species_Base, Qt::Key_Delete);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text.rfind("Delete the current record? (Associated", 0), 0u);
  EXPECT_EQ(DetailCounts(library, "SG"), (std::vector<long long>{0, 0, 0}));
  EXPECT_EQ(Count(library, "SELECT COUNT(*) FROM [Complex_Species_Base]"), species);
}

TEST_F(CropsTest, CultivarsArePerSpeciesAndCopiesGetAFreeId) {
  Open(cdb);
  ASSERT_EQ(Current(form->Dc_Complex_Species_Base), "MZ");
  EXPECT_EQ(Keys(form->Dc_Complex_Cultivar, "CultivarID"),
            (std::vector<std::string>{"KV0001", "IB0035"}));
  // "C" on the second cultivar: "IB0035-2" of maize, current.
  ClickCell(form->Dg_Complex_Cultivar, 1, "CultivarID");
  Click(form->CmdCopy_Dc_Complex_Cultivar);
  EXPECT_EQ(Current(form->Dc_Complex_Cultivar, "CultivarID"), "IB0035-2");
  EXPECT_EQ(Count(cdb, "SELECT COUNT(*) FROM [Complex_Cultivar] WHERE [SpeciesID] = 'MZ' AND "
                       "[CultivarID] = 'IB0035-2' AND [KrNPt] = 750"),
            1);
  // A phase copy is a plain duplicate at the end of the species' phases.
  ClickCell(form->Dg_Complex_Species_Phases, 0, "Label");
  Click(form->CmdCopy_Complex_Species_Phases);
  EXPECT_EQ(Keys(form->Dc_Complex_Species_Phases, "Label"),
            (std::vector<std::string>{"L01", "FL-00", "GG1.00", "L01"}));
  // "-" of a cultivar asks ("No" is the default) and deletes on Yes only.
  ui.answers = {ui::Answer::No, ui::Answer::Yes};
  Click(form->cmdDelete_Cultivar_Complex);
  EXPECT_EQ(Rows(form->Dc_Complex_Cultivar), 3);
  Click(form->cmdDelete_Cultivar_Complex);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Delete the current record?",
                                                      "Delete the current record?"}));
  EXPECT_EQ(ui.messages[0].defaultAnswer, ui::Answer::No);
  EXPECT_EQ(Count(cdb, "SELECT COUNT(*) FROM [Complex_Cultivar] WHERE [CultivarID] = 'IB0035-2'"),
            0);
  EXPECT_EQ(Rows(form->Dc_Complex_Cultivar), 2);

  // An edit in a cultivar cell is written when the grid is left.
  TypeInto(form->Dg_Complex_Cultivar, 0, "KrNPt", "640");
  EXPECT_EQ(Count(cdb, "SELECT COUNT(*) FROM [Complex_Cultivar] WHERE [KrNPt] = 640"), 0);
  ClickCell(form->Dg_Complex_Species_Phases, 0, "Label");
  EXPECT_EQ(Count(cdb, "SELECT COUNT(*) FROM [Complex_Cultivar] WHERE [KrNPt] = 640"), 1);
  // A cultivar id the species has already is refused when the grid is left.
  ui.messages.clear();
  TypeInto(form->Dg_Complex_Cultivar, 1, "CultivarID", "kv0001");
  ClickCell(form->Dg_Complex_Species_Phases, 0, "Label");
  ASSERT_EQ(ui.messages.size(), 1u);
  // The key's fields as the grids head them, no table, no engine phrase.
  EXPECT_EQ(ui.messages[0].text, "Another row has the same SpeciesID and CultivarID.");
  EXPECT_EQ(Keys(form->Dc_Complex_Cultivar, "CultivarID"),
            (std::vector<std::string>{"KV0001", "IB0035"}));
  EXPECT_EQ(Count(cdb, "SELECT COUNT(*) FROM [Complex_Cultivar] WHERE [CultivarID] = 'IB0035'"),
            1);

  // Simple crops: "+" twice refuses the second "??"; "C" copies under a free id; "-" deletes.
  ClickTab(form->SSTab1, 0);
  ui.messages.clear();
  Click(form->cmdAddRecSimple);
  Click(form->cmdAddRecSimple);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"Table Simple_Crop already holds a new row with the species "
                                     "ID '?\?'.  Enter its species ID before adding another row."});
  EXPECT_EQ(Keys(form->Dc_Simple_Crop), (std::vector<std::string>{"BA", "MZ", "SB", "??"}));
  ClickCell(form->Dg_Simple_Crop, 1, "SpeciesID");
  Click(form->cmdCopy_Simple_Crop);
  EXPECT_EQ(Current(form->Dc_Simple_Crop), "MZ-2");
  Click(form->cmdDeleteRecSimple);
  EXPECT_EQ(Keys(form->Dc_Simple_Crop), (std::vector<std::string>{"BA", "MZ", "SB", "??"}));
  EXPECT_EQ(Count(cdb, "SELECT COUNT(*) FROM [Simple_Crop]"), 4);
  // The grid's own delete of a simple crop asks, No being the default.
  SelectRow(form->Dg_Simple_Crop, 0);
  ui.messages.clear();
  KeyClick(form->Dg_Simple_Crop, Qt::Key_Delete);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Delete the current record?"});
  EXPECT_EQ(ui.messages[0].defaultAnswer, ui::Answer::No);
  EXPECT_EQ(Count(cdb, "SELECT COUNT(*) FROM [Simple_Crop]"), 4);
}

TEST_F(CropsTest, KeysKeepTheirBlanksAndApostrophes) {
  Open(cdb);
  // A species id with an apostrophe shows its own rows.
  ClickSpecies("O'B");
  EXPECT_EQ(ShownCounts(), (std::vector<long long>{1, 1, 0}));
  EXPECT_FALSE(form->Dg_Complex_Species_TempFactors->isVisible());
  EXPECT_EQ(form->findChild<QLabel*>("lblPos_Complex_Species_TempFactors")->text().toStdString(),
            "Species Temp Factors");

  // "wh" and " wh" are two species; the details of " wh" stay with it.
  Click(form->cmdAdd_Complex_Species_Base);
  TypeInto(form->Dg_Complex_Species_Base, 2, "SpeciesID", "wh");
  Click(form->cmdAdd_Complex_Species_Base);
  TypeInto(form->Dg_Complex_Species_Base, 3, "SpeciesID", " wh");
  ASSERT_EQ(Keys(form->Dc_Complex_Species_Base),
            (std::vector<std::string>{"MZ", "O'B", "wh", " wh"}));
  Click(form->cmdAdd_Cultivar_Complex);
  Click(form->cmdAdd_Complex_Species_Phases);
  Click(form->cmdAdd_Complex_Species_TempFactors);
  EXPECT_EQ(DetailCounts(cdb, " WH"), (std::vector<long long>{1, 1, 1}));
  EXPECT_EQ(DetailCounts(cdb, "WH"), (std::vector<long long>{0, 0, 0}));
  EXPECT_EQ(Keys(form->Dc_Complex_Cultivar), std::vector<std::string>{" WH"});
  EXPECT_EQ(ShownCounts(), (std::vector<long long>{1, 1, 1}));
  ClickSpecies("wh");
  EXPECT_EQ(ShownCounts(), (std::vector<long long>{0, 0, 0}));
  // A trailing blank makes a third species.
  Click(form->cmdAdd_Complex_Species_Base);
  TypeInto(form->Dg_Complex_Species_Base, 4, "SpeciesID", "wh ");
  EXPECT_EQ(Current(form->Dc_Complex_Species_Base), "wh ");

  // An id that differs only in letter case is the same key: refused with the
  // field and the value (no statement, no path), nothing written. (A grid
  // that lost its cell editor under a refusal fails every test: see the
  // test main.)
  ui.messages.clear();
  TypeInto(form->Dg_Complex_Species_Base, 2, "SpeciesID", "MZ");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Field 'SpeciesID': the species ID 'MZ' is already used.");
  EXPECT_EQ(Count(cdb, "SELECT COUNT(*) FROM [Complex_Species_Base] WHERE [SpeciesID] = 'wh'"), 1);
  EXPECT_EQ(DetailCounts(cdb, "MZ"), (std::vector<long long>{2, 3, 3}));

  // A value the column refuses: the message, the row as it was.
  ui.messages.clear();
  TypeInto(form->Dg_Complex_Species_Base, 0, "RUE", "fast");
  EXPECT_EQ(ui.messages.size(), 1u);
  ClickCell(form->Dg_Complex_Cultivar, 0, "CultivarID");
  EXPECT_EQ(Count(cdb, "SELECT COUNT(*) FROM [Complex_Species_Base] WHERE [RUE] = 4"), 1);
  // A key longer than the column.
  ui.messages.clear();
  TypeInto(form->Dg_Complex_Species_Base, 4, "SpeciesID", "ABCDEFGHIJK");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text.find(cdb), std::string::npos) << ui.messages[0].text;
  EXPECT_EQ(ui.messages[0].text.find("SELECT"), std::string::npos) << ui.messages[0].text;
  EXPECT_EQ(Count(cdb, "SELECT COUNT(*) FROM [Complex_Species_Base] WHERE [SpeciesID] = 'wh '"), 1);
}

TEST_F(CropsTest, TheReportOfMaizeMatchesItsGoldenFile) {
  Open(cdb);
  const std::string report = prog + "/Report.Txt";
  Click(form->cmdReport);
  ASSERT_TRUE(ui.messages.empty()) << ui.messages.front().text;
  std::string golden = Bytes(std::string(KELVO_FIXTURES_DIR) + "/crop/maize_report.txt");
  std::string crlf;
  for (char c : golden) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(Bytes(report), crlf);
  EXPECT_EQ(EditorStartedOn(), report);
  // The detail grids stand where they stood.
  EXPECT_EQ(Current(form->Dc_Complex_Cultivar, "CultivarID"), "KV0001");

  // The simple page reports its current crop only.
  ClickTab(form->SSTab1, 0);
  ClickCell(form->Dg_Simple_Crop, 1, "SpeciesID");
  Click(form->cmdReport);
  const std::string simple = Bytes(report);
  EXPECT_EQ(simple.rfind("Crop Data: Simple Crop Model\r\n\r\n    Table: Simple_Crop\r\n\r\n", 0),
            0u);
  EXPECT_NE(simple.find("      SpeciesID: MZ\r\n      relTT@P1:  NULL\r\n"), std::string::npos);
  EXPECT_EQ(simple.find("SpeciesID: BA"), std::string::npos);
  EXPECT_EQ(simple.substr(simple.size() - 18), "\r\nEnd of report.\r\n");
  EXPECT_EQ(EditorStartedOn(), report);

  // An empty table: the message, an empty report, no editor.
  db::Connection(cdb).Execute("DELETE FROM [Simple_Crop]");
  form->SetCdbFile(library);
  form->SetCdbFile(cdb);
  ClickTab(form->SSTab1, 0);
  Click(form->cmdReport);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"There are no crops listed, cannot produce report."});
  EXPECT_EQ(Bytes(report), "");
  QTest::qWait(200);
  EXPECT_FALSE(fs::exists(editorLog));

  // A report that cannot be written: "An Error has occured.", no editor.
  fs::remove(report);
  fs::create_directories(report + "/busy");
  ClickTab(form->SSTab1, 1);
  ui.messages.clear();
  Click(form->cmdReport);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text.rfind("An Error has occured.", 0), 0u);
  QTest::qWait(200);
  EXPECT_FALSE(fs::exists(editorLog));
  EXPECT_FALSE(ui.busy);
}

TEST_F(CropsTest, ARunReadsTheParameterChangedInTheEditor) {
  crop::test::RunFiles run("crop_editor");
  ui::Install(&ui);
  run.AddWeather(2001, 2002);
  run.AddExperiment(2001, 1, 1, 5);
  run.AddRotation();
  run.Run();
  const double grain = run.Number("SELECT [GWAD] FROM [Results_Seasonal] ORDER BY [cDay] LIMIT 1");
  const double lai = run.Number("SELECT MAX([LAI]) FROM [Results]");
  ASSERT_GT(grain, 0);

  // Maize's thermal time to maturity typed into the simple crop grid; the
  // window is closed with the cell's edit still in the grid.
  Open(run.Cdb);
  ClickTab(form->SSTab1, 0);
  const std::vector<std::string> keys = Keys(form->Dc_Simple_Crop);
  const int maize = static_cast<int>(std::find(keys.begin(), keys.end(), "MZ") - keys.begin());
  ASSERT_LT(maize, static_cast<int>(keys.size()));
  TypeInto(form->Dg_Simple_Crop, maize, "TTtoMatr", "1100");
  Click(form->cmdClose);
  form = nullptr;
  Flush();
  EXPECT_EQ(Count(run.Cdb, "SELECT COUNT(*) FROM [Simple_Crop] WHERE [SpeciesID] = 'MZ' AND "
                           "[TTtoMatr] = 1100"),
            1);

  run.Run();
  EXPECT_NE(run.Number("SELECT [GWAD] FROM [Results_Seasonal] ORDER BY [cDay] LIMIT 1"), grain);
  EXPECT_NE(run.Number("SELECT MAX([LAI]) FROM [Results]"), lai);
}

TEST_F(CropsTest, FileChoiceVersionsAndTheWindowWithoutAFile) {
  Main();
  InstallCropEditor();
  // View > Crop Parameters: the "Crop Data" window, without a file, its table buttons off.
  ChooseMenuEntry(main->mnuUtilCropPar);
  QMdiSubWindow* sub = main->FindChild("Crop Data");
  ASSERT_NE(sub, nullptr);
  form = qobject_cast<frmCrops*>(sub->widget());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->CdbFile(), "");
  EXPECT_FALSE(form->cmdAdd_Complex_Species_Base->isEnabled());
  EXPECT_FALSE(form->CmdCopy_Dc_Complex_Cultivar->isEnabled());
  EXPECT_TRUE(UnconnectedControls(form).empty());

  // File: a cancelled dialog changes nothing; the template is refused.
  Click(form->cmdFile);
  ASSERT_EQ(ui.fileDialogs.size(), 1u);
  EXPECT_EQ(ui.fileDialogs[0].filter, "KELVO crop files (*.Cdb)|*.Cdb|All files (*.*)|*.*");
  EXPECT_EQ(ui.fileDialogs[0].title, "Select crop file...");
  EXPECT_EQ(ui.fileDialogs[0].initialDir, prog);
  EXPECT_EQ(form->CdbFile(), "");
  ui.openFiles = {prog + "/Template.Cdb"};
  Click(form->cmdFile);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Template files cannot be opened."});
  EXPECT_EQ(form->CdbFile(), "");

  // An older crop file is offered the upgrade; after it the file is current and not shown.
  db::Connection(cdb).Execute("UPDATE [Version_Control] SET [Version] = 0.5");
  ui.messages.clear();
  ui.openFiles = {cdb};
  ui.answers = {ui::Answer::OK};
  Click(form->cmdFile);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1].text, "Update completed for file '" + cdb + "'.");
  EXPECT_EQ(form->CdbFile(), "");
  EXPECT_EQ(Count(cdb, "SELECT COUNT(*) FROM [Complex_Cultivar]"), 3);
  // Chosen again, it opens here; the caption stays.
  ui.openFiles = {cdb};
  Click(form->cmdFile);
  EXPECT_EQ(form->CdbFile(), cdb);
  EXPECT_EQ(form->windowTitle().toStdString(), "Crop Data");
  EXPECT_TRUE(form->cmdAdd_Complex_Species_Base->isEnabled());
  EXPECT_EQ(Rows(form->Dc_Complex_Cultivar), 2);

  // A file that is not a crop file: a message, the window keeps its file.
  const std::string wrong = dir / "wrong.Cdb";
  fs::copy_file(prog + "/Template.Sdb", wrong);
  ui.messages.clear();
  EXPECT_FALSE(form->SetCdbFile(wrong));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text.rfind("The crop file could not be opened: " + wrong, 0), 0u);
  EXPECT_EQ(form->CdbFile(), cdb);
  EXPECT_EQ(Rows(form->Dc_Complex_Cultivar), 2);
  // Opened from the menu, such a file opens no window.
  WindowCaller caller(main.get());
  bool ok = false;
  OpenDataFile(&caller, wrong, ok);
  EXPECT_EQ(main->FindChild(DataFileCaption(DataFileKind::Crop, wrong)), nullptr);
  form = nullptr;
}

// "File:" on a file that is no crop file says so, as the experiment's Set...
// buttons do, without a statement or the engine's words; a file of another
// kind is neither version-checked nor upgraded here, and the window keeps
// its file.
TEST_F(CropsTest, FileOnAFileThatIsNoCropFileSaysSo) {
  Main();
  InstallCropEditor();
  Open(cdb);
  const std::string soil = NewDataFile("soil.Sdb");
  const std::string oldSoil = NewDataFile("old.Sdb");
  db::Connection(oldSoil).Execute("UPDATE [Version_Control] SET [Version] = 0.5");
  const std::string partial = NewDataFile("partial.Cdb");
  db::Connection(partial).Execute("DROP TABLE [Complex_Cultivar]");
  const struct {
    std::string path, message;
  } cases[] = {
      {soil, "The file '" + soil + "' is not a crop file (*.Cdb)."},
      {oldSoil, "The file '" + oldSoil + "' is not a crop file (*.Cdb)."},
      {partial, "The crop file could not be opened: " + partial +
                    "\nThe file is not a KELVO crop file: it has no table Complex_Cultivar."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string before = Bytes(c.path);
    ui.messages.clear();
    ui.openFiles = {c.path};
    Click(form->cmdFile);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(Bytes(c.path) == before) << "the file was changed";
    EXPECT_EQ(form->CdbFile(), cdb);
    EXPECT_EQ(Rows(form->Dc_Complex_Cultivar), 2);
  }
}

// "File:" moves a file window to the file it now shows: the first file opens
// in a window of its own again, the second is found in this one; the View
// menu's "Crop Data" window, given a file, is found by it too.
TEST_F(CropsTest, FileMovesTheWindowToTheChosenFile) {
  Main();
  InstallCropEditor();
  auto windowsOn = [&](const std::string& path) {
    int n = 0;
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
      if (auto* f = qobject_cast<frmCrops*>(sub->widget()); f && f->CdbFile() == path) ++n;
    return n;
  };
  bool ok = false;
  ShowCropFileInForm(library, ok);
  ASSERT_TRUE(ok);
  QMdiSubWindow* sub = main->FindChild(DataFileCaption(DataFileKind::Crop, library));
  ASSERT_NE(sub, nullptr);
  auto* first = qobject_cast<frmCrops*>(sub->widget());
  ui.openFiles = {cdb};
  Click(first->cmdFile);
  EXPECT_EQ(first->CdbFile(), cdb);
  EXPECT_EQ(first->windowTitle().toStdString(), DataFileCaption(DataFileKind::Crop, cdb));

  // The second file is already open, in this window.
  ui.messages.clear();
  ShowCropFileInForm(cdb, ok);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The selected file is already open."});
  EXPECT_EQ(windowsOn(cdb), 1);
  EXPECT_EQ(main->mdiArea()->activeSubWindow(), sub);
  // The first file opens in a window of its own, without the note.
  ui.messages.clear();
  ShowCropFileInForm(library, ok);
  EXPECT_TRUE(ui.messages.empty()) << MessageTexts().front();
  EXPECT_EQ(windowsOn(library), 1);
  QMdiSubWindow* second = main->mdiArea()->activeSubWindow();
  ASSERT_NE(second, sub);

  // "Crop Data": a file another window shows is shown there; a third file is
  // taken here, and the window is found by it and by its caption.
  ChooseMenuEntry(main->mnuUtilCropPar);
  QMdiSubWindow* cropData = main->FindChild("Crop Data");
  ASSERT_NE(cropData, nullptr);
  form = qobject_cast<frmCrops*>(cropData->widget());
  ui.openFiles = {library};
  Click(form->cmdFile);
  EXPECT_EQ(form->CdbFile(), "");
  EXPECT_EQ(main->mdiArea()->activeSubWindow(), second);
  const std::string third = dir / "third.Cdb";
  fs::copy_file(cdb, third);
  ui.openFiles = {third};
  Click(form->cmdFile);
  EXPECT_EQ(form->CdbFile(), third);
  EXPECT_EQ(form->windowTitle().toStdString(), "Crop Data");
  ui.messages.clear();
  ShowCropFileInForm(third, ok);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The selected file is already open."});
  EXPECT_EQ(windowsOn(third), 1);
  EXPECT_EQ(main->mdiArea()->activeSubWindow(), cropData);
  const auto before = main->mdiArea()->subWindowList().size();
  ChooseMenuEntry(main->mnuUtilCropPar);
  EXPECT_EQ(main->mdiArea()->subWindowList().size(), before);
  form = nullptr;
}

TEST_F(CropsTest, TheHelpPaneAndTheSpeciesFinderForOtherWindows) {
  Main();
  InstallCropEditor();
  // Another window shows a species: the file's window opens on it.
  EXPECT_TRUE(ShowCropSpeciesInForm(cdb, "c", "o'b"));
  std::vector<frmCrops*> windows = OpenCropWindows();
  ASSERT_EQ(windows.size(), 1u);
  form = windows[0];
  EXPECT_EQ(Current(form->Dc_Complex_Species_Base), "O'B");
  EXPECT_EQ(Keys(form->Dc_Complex_Cultivar, "CultivarID"), std::vector<std::string>{"OB1"});
  EXPECT_TRUE(ShowCropSpeciesInForm(cdb, "S", "sb"));
  EXPECT_EQ(form->SSTab1->currentIndex(), 0);
  EXPECT_EQ(Current(form->Dc_Simple_Crop), "SB");
  EXPECT_FALSE(ShowCropSpeciesInForm(cdb, "S", "XX"));
  EXPECT_FALSE(ShowCropSpeciesInForm(cdb, "x", "MZ"));
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
  EXPECT_EQ(OpenCropWindows().size(), 1u);

  // The pane, shown after moving to the cultivar grid, lists that table's
  // fields; a described field adds no dictionary row.
  ClickTab(form->SSTab1, 1);
  ASSERT_TRUE(form->LocateSpecies("C", "MZ"));
  // The setup's "Show Data Help" (ticked) opened the pane with the window.
  EXPECT_TRUE(form->PicHelp->isVisible());
  Click(form->cmdDataHelp);
  EXPECT_EQ(form->cmdDataHelp->text().toStdString(), "&Show data help");
  ClickCell(form->Dg_Complex_Cultivar, 0, "KrNPt");
  EXPECT_FALSE(form->PicHelp->isVisible());
  const std::string ddb = prog + "/Kelvo.Ddb";
  const long long rows = Count(ddb, "SELECT COUNT(*) FROM [Data_Dictionary]");
  Click(form->cmdDataHelp);
  EXPECT_TRUE(form->PicHelp->isVisible());
  EXPECT_EQ(form->cmdDataHelp->text().toStdString(), "&Hide data help");
  EXPECT_EQ(form->PicHelp->lblTable->text().toStdString(), "Complex_Cultivar");
  EXPECT_GT(form->PicHelp->ListField->count(), 20);
  ClickCell(form->Dg_Complex_Cultivar, 0, "KrSEf");
  ASSERT_NE(form->PicHelp->ListField->currentItem(), nullptr);
  EXPECT_EQ(form->PicHelp->ListField->currentItem()->text().toStdString(), "KrSEf");
  // The simple crop grid looks its columns up under "Crop_Simple".
  ClickTab(form->SSTab1, 0);
  ClickCell(form->Dg_Simple_Crop, 0, "TTtoMatr");
  EXPECT_EQ(form->PicHelp->lblTable->text().toStdString(), "Crop_Simple");
  EXPECT_EQ(form->PicHelp->lblShort->text().isEmpty(), false);
  EXPECT_EQ(Count(ddb, "SELECT COUNT(*) FROM [Data_Dictionary]"), rows);
  EXPECT_TRUE(ui.messages.empty());
  Click(form->cmdDataHelp);
  EXPECT_FALSE(form->PicHelp->isVisible());
  form = nullptr;
}

TEST_F(CropsTest, EnterMovesOnInEveryGridAndAMissingDictionaryClosesTheWindow) {
  Open(cdb);
  for (qt::DataGrid* grid : {form->Dg_Complex_Species_Base, form->Dg_Complex_Cultivar,
                             form->Dg_Complex_Species_Phases,
                             form->Dg_Complex_Species_TempFactors}) {
    ClickCell(grid, 0, "SpeciesID");
    const int column = grid->currentIndex().column();
    KeyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().column(), column + 1) << grid->objectName().toStdString();
  }
  form->close();
  form = nullptr;
  Flush();
  fs::remove(prog + "/Kelvo.Ddb");
  auto* crops = new frmCrops();
  EXPECT_FALSE(crops->Usable());
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Data dictionary not found: " + prog +
                                                     "/Kelvo.Ddb'.  Cannot continue."});
}

TEST_F(CropsTest, ACopiedKeyIsTheFirstFreeOneWithinTheColumnSize) {
  db::Connection conn(cdb);
  conn.Execute("INSERT INTO [Simple_Crop] ([SpeciesID]) VALUES ('MZ-2'), ('ABCDEFGH-2')");
  const struct {
    const char* base;
    std::size_t size;
    const char* scope;  // SpeciesID of a cultivar copy
    const char* key;
  } cases[] = {
      {"BA", 10, nullptr, "BA-2"},
      {"mz", 10, nullptr, "mz-3"},                // "MZ-2" is taken, letter case ignored
      {"ABCDEFGHIJ", 10, nullptr, "ABCDEFGH-3"},  // cut to the column's 10 characters
      {"KV0001", 10, "MZ", "KV0001-2"},
      {"OB1", 10, "O'B", "OB1-2"},
      {"X", 2, nullptr, ""},  // no room for a suffix
  };
  for (const auto& c : cases) {
    const std::string key =
        c.scope ? FreeCopyKey(conn, "Complex_Cultivar", "CultivarID", c.base, c.size,
                                     "SpeciesID", db::Value(std::string(c.scope)))
                : FreeCopyKey(conn, "Simple_Crop", "SpeciesID", c.base, c.size);
    EXPECT_EQ(key, c.key) << c.base;
  }
}

}  // namespace
}  // namespace kelvo::test
