// The soil editor's Report... and Expert soil builder buttons and the builder
// window, driven on the offscreen platform as a user meets them: the report
// of an imported DSSAT soil against its golden file, a soil typed into the
// builder's grids and built, a duplicate id and a Cancel at each question
// leaving the soil file byte for byte as it was with every window enabled,
// and the layer-count selector with the "+", "-" and "C" buttons.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/DbFailures.h"
#include "support/DeadControls.h"
#include "support/Files.h"
#include "support/GridDriver.h"
#include "support/PersonInput.h"
#include "support/ShellFixture.h"
#include "foundation/Numeric.h"
#include "platform/db/Connection.h"
#include "ui/soilcrop/frmBuildSoil.h"
#include "ui/soilcrop/frmSoils.h"
#include "ui/status/FrmStatus.h"
#include "ui/wiring/InstallWindows.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(KELVO_FIXTURES_DIR) + "/soil";

// What a build ended by the user says.
constexpr char kStopped[] = "Soil build stopped; nothing was written.";

// The answers to the builder's six questions.
const std::vector<std::optional<std::string>> kAnswers = {"120", "30", "8000", "5", "2", "10"};

class BuildSoilWindowTest : public ShellTest {
 protected:
  std::string sdb;

  void SetUp() override {
    ShellTest::SetUp();
    fs::copy_file(std::string(KELVO_SCHEMA_DIR) + "/Kelvo.Ddb", prog + "/Kelvo.Ddb");
    sdb = dir / "soils.Sdb";
    fs::copy_file(prog + "/Template.Sdb", sdb);
    // The report opens in a text editor that does nothing.
    const std::string editor = dir / "editor.sh";
    std::ofstream(editor) << "#!/bin/sh\nexit 0\n";
    fs::permissions(editor, fs::perms::owner_all);
    std::ofstream(prog + "/notepad.ini") << "\"" << editor << "\"\r\n";
  }
  void TearDown() override {
    if (frmBuildSoil* b = Builder()) b->close();
    Flush();
    ShellTest::TearDown();
  }

  // The soil file shown in its editor inside the main window.
  frmSoils* OpenSoils() {
    Main();
    InstallSoilEditor();
    bool ok = false;
    ShowSoilInForm(sdb, "", ok);
    EXPECT_TRUE(ok);
    return SoilsWindow();
  }
  frmSoils* SoilsWindow() {
    QMdiSubWindow* sub = main->FindChild(DataFileCaption(DataFileKind::Soil, sdb));
    return sub ? qobject_cast<frmSoils*>(sub->widget()) : nullptr;
  }
  frmBuildSoil* Builder() {
    if (!main) return nullptr;
    QMdiSubWindow* sub = main->FindChild("Expert Soil Builder");
    return sub ? qobject_cast<frmBuildSoil*>(sub->widget()) : nullptr;
  }
  bool EveryWindowEnabled() {
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
      if (!sub->isEnabled()) return false;
    return true;
  }
  void Click(QAbstractButton* button) {
    test::Click(button);
    QApplication::processEvents();
  }
  // "Build" clicked with the six answers given; its first message ("" when none).
  std::string Build(frmBuildSoil* b) {
    ui.messages.clear();
    ui.inputs.assign(kAnswers.begin(), kAnswers.end());
    Click(b->cmdOK);
    Flush();
    return ui.messages.empty() ? std::string() : ui.messages[0].text;
  }
  double Count(const std::string& sql) { return test::Count(sdb, sql); }
  // Pastes text into a cell, as a user brings a value from elsewhere (the
  // keyboard cannot type a tab into a cell): F2 opens its editor, Ctrl+V
  // replaces what it held, Enter ends the edit.
  void PasteInto(qt::DataGrid* grid, int row, const char* column, const QString& text) {
    ClickCell(grid, row, column);
    KeyClick(grid, Qt::Key_F2);
    QLineEdit* editor = OpenCellEditor(grid);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QApplication::clipboard()->setText(text);
    KeyClick(editor, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(editor->text(), text);
    KeyClick(editor, Qt::Key_Return);
    for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
  }

  // From the soil editor to the builder, through its button.
  frmBuildSoil* BuilderFromSoils() {
    frmSoils* soils = OpenSoils();
    EXPECT_NE(soils, nullptr);
    if (!soils) return nullptr;
    Click(soils->cmdExpert_Soil_Builder);
    Flush();
    return Builder();
  }

  // From the soil editor to the builder, with a soil of three layers typed in.
  frmBuildSoil* BuilderWithThreeLayers(const std::string& id) {
    frmBuildSoil* b = BuilderFromSoils();
    if (!b) return nullptr;
    Click(b->cmdAddSoil);
    TypeInto(b->Dg_SBase, 0, "SoilID", QString::fromStdString(id));
    b->cboNumLayers->setFocus();
    KeyClicks(b->cboNumLayers, "3");
    const char* depth[] = {"15", "40", "90"};
    for (int row = 0; row < 3; ++row) {
      TypeInto(b->Dg1, row, "Zlyr", depth[row]);
      TypeInto(b->Dg1, row, "Clay", "20");
      TypeInto(b->Dg1, row, "Silt", "40");
      TypeInto(b->Dg1, row, "BD", "1.4");
      TypeInto(b->Dg1, row, "OC", "1");
    }
    return b;
  }
};

TEST_F(BuildSoilWindowTest, BuildsASoilAndRefusesADuplicateOrACancelledOne) {
  frmBuildSoil* b = BuilderWithThreeLayers("BUILT1");
  ASSERT_NE(b, nullptr);
  // The soil editor handed its file over and closed.
  EXPECT_EQ(b->SdbFile(), sdb);
  EXPECT_EQ(SoilsWindow(), nullptr);
  EXPECT_EQ(b->cboNumLayers->currentText().toStdString(), "3");
  EXPECT_TRUE(UnconnectedControls(b).empty());

  // The message that the soil was built shows over the status window's end,
  // not its last progress ("Estimating Soil Layer Properties...").
  std::vector<std::string> captionsAtBoxes;
  ui.onMessage = [&](const ui::ScriptedUi::Message&) {
    captionsAtBoxes.push_back(StatusWindow().Caption());
  };
  EXPECT_EQ(Build(b), "Soil information was built, check for accuracy.");
  ui.onMessage = nullptr;
  EXPECT_EQ(captionsAtBoxes, std::vector<std::string>{" Soil build completed."});
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Base] WHERE [SoilID] = 'BUILT1'"), 1);
  // Single-precision columns: the written 0.11 reads back as the single nearest to it.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Layers] WHERE [SoilID] = 'BUILT1' AND"
                  " ABS([LL] - 0.11) < 1e-6 AND ABS([DUL] - 0.25) < 1e-6 AND"
                  " ABS([SAT] - 0.43) < 1e-6"),
            3);
  // The soil editor shows the built soil; the builder stays open.
  frmSoils* soils = SoilsWindow();
  ASSERT_NE(soils, nullptr);
  EXPECT_EQ(soils->Dc_SBase->Recordset().GetValue("SoilID").ToText(), "BUILT1");
  EXPECT_EQ(soils->Dc_SLayers->Recordset().RecordCount(), 3);
  EXPECT_EQ(Builder(), b);
  EXPECT_TRUE(EveryWindowEnabled());
  EXPECT_EQ(StatusWindow().Caption(), " Soil build completed.");

  // The same id again: asked everything, then refused; the file is unchanged.
  const std::string built = Bytes(sdb);
  ui.messages.clear();
  ui.inputs.assign(kAnswers.begin(), kAnswers.end());
  Click(b->cmdOK);
  EXPECT_EQ(ui.inputPrompts.size(), 12u);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{
                "A soil exists with ID 'BUILT1'.  Please specify a unique soil ID."});
  EXPECT_EQ(Bytes(sdb), built);
  EXPECT_TRUE(EveryWindowEnabled());

  // A new id, and Cancel (or an empty answer) at each of the six questions.
  TypeInto(b->Dg_SBase, 0, "SoilID", "BUILT2");
  for (std::size_t question = 0; question < kAnswers.size(); ++question) {
    SCOPED_TRACE(question);
    ui.messages.clear();
    ui.inputs.assign(kAnswers.begin(), kAnswers.begin() + question);
    ui.inputs.push_back(question % 2 ? std::optional<std::string>() : std::string());
    Click(b->cmdOK);
    // Said where the user is looking, and in the log.
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{kStopped});
    EXPECT_EQ(Bytes(sdb), built);
    EXPECT_TRUE(EveryWindowEnabled());
    EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(StatusWindow().Caption(), " Soil build stopped.");
    ASSERT_FALSE(StatusWindow().ListEvents().empty());
    EXPECT_EQ(StatusWindow().ListEvents().back(), kStopped);
  }
}

// "Stop Soil Build", pressed while the build shows its status window, ends
// the build before anything is written, and the log says so: in a status
// window just opened, and again in the one an ended build left (its buttons
// set for the end). The next build is not stopped by it.
TEST_F(BuildSoilWindowTest, StopSoilBuildEndsTheBuildBeforeAnythingIsWritten) {
  InstallRunStatusWindow();
  frmBuildSoil* b = BuilderWithThreeLayers("STOP1");
  ASSERT_NE(b, nullptr);
  const std::string before = Bytes(sdb);
  for (const char* window : {"just opened", "left by an ended build"}) {
    SCOPED_TRACE(window);
    bool pressed = false;
    ui.onDoEvents = [&] {
      FrmStatus* status = StatusForm();
      if (pressed || !status || !status->CmdCancelRun->isEnabled()) return;
      pressed = true;
      ASSERT_EQ(status->CmdCancelRun->text(), "Stop Soil Build");
      test::Click(status->CmdCancelRun, Qt::LeftButton);
    };
    EXPECT_EQ(Build(b), kStopped);
    ui.onDoEvents = nullptr;
    EXPECT_TRUE(pressed);
    EXPECT_EQ(Bytes(sdb), before);
    EXPECT_EQ(StatusWindow().Caption(), " Soil build stopped.");
    const std::vector<std::string>& events = StatusWindow().ListEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "Soil build stopped; nothing was written."),
              events.end());
    EXPECT_TRUE(EveryWindowEnabled());
  }

  EXPECT_EQ(Build(b), "Soil information was built, check for accuracy.");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Base] WHERE [SoilID] = 'STOP1'"), 1);
}

// "Stop Soil Build" and then the status window's "X", pressed as the stop is
// first offered: the build ends there, nothing is written, the user is told
// so, and the "X" closes the status window once the build is done, every
// window enabled.
TEST_F(BuildSoilWindowTest, StopAndXAsTheStopIsOfferedEndTheBuild) {
  InstallRunStatusWindow();
  frmBuildSoil* b = BuilderWithThreeLayers("STOPX");
  ASSERT_NE(b, nullptr);
  const std::string before = Bytes(sdb);
  bool pressed = false;
  ui.onDoEvents = [&] {
    FrmStatus* status = StatusForm();
    if (pressed || !status || !status->CmdCancelRun->isEnabled()) return;
    pressed = true;
    test::Click(status->CmdCancelRun, Qt::LeftButton);
    test::Click(status->cmdClose, Qt::LeftButton);
    QCoreApplication::processEvents();
  };
  EXPECT_EQ(Build(b), kStopped);
  ui.onDoEvents = nullptr;
  EXPECT_TRUE(pressed);
  EXPECT_EQ(Bytes(sdb), before);
  EXPECT_FALSE(StatusWindowExists());
  EXPECT_TRUE(EveryWindowEnabled());
}

// A scripted user who notes, at each box the build puts up (a question or a
// message), whether "Stop Soil Build" is drawn enabled behind it.
class BoxWatch : public ui::ScriptedUi {
 public:
  int boxes = 0;
  int boxesWithStopOffered = 0;
  ui::Answer MsgBox(const std::string& text, ui::Buttons buttons, ui::Icon icon,
                    const std::string& title, int defaultButton) override {
    Note();
    return ScriptedUi::MsgBox(text, buttons, icon, title, defaultButton);
  }
  std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                      const std::string& defaultText) override {
    Note();
    return ScriptedUi::InputBox(prompt, title, defaultText);
  }

 private:
  void Note() {
    ++boxes;
    if (FrmStatus* status = StatusForm(); status && status->CmdCancelRun->isEnabled())
      ++boxesWithStopOffered;
  }
};

// "Stop Soil Build" is offered only where a press reaches it: as the layers
// are checked and estimated. Pressed at any of those moments, it ends the
// build there: no question is put, nothing is written, and the words that
// the build stopped are shown in a box, not only in the status window behind
// the builder. While a question or a message of the build is up, the button
// is off; so it is once the questions have begun (Cancel ends the build).
TEST_F(BuildSoilWindowTest, StopSoilBuildIsOfferedOnlyWhereAPressReachesIt) {
  InstallRunStatusWindow();
  frmBuildSoil* b = BuilderWithThreeLayers("STOP2");
  ASSERT_NE(b, nullptr);
  const std::string before = Bytes(sdb);
  int stops = 0;
  for (int press = 1;; ++press) {
    SCOPED_TRACE(press);
    BoxWatch user;
    int offered = 0;
    bool pressed = false;
    user.onDoEvents = [&] {
      FrmStatus* status = StatusForm();
      if (pressed || !status || !status->CmdCancelRun->isEnabled() || ++offered < press) return;
      pressed = true;
      ASSERT_EQ(status->CmdCancelRun->text(), "Stop Soil Build");
      test::Click(status->CmdCancelRun, Qt::LeftButton);
    };
    user.inputs.assign(kAnswers.begin(), kAnswers.end());
    Click(b->cmdOK);
    Flush();
    EXPECT_EQ(user.boxesWithStopOffered, 0) << "offered behind a box";
    EXPECT_TRUE(EveryWindowEnabled());
    if (!pressed) {
      // Offered nowhere more: the build went through its questions.
      std::vector<std::string> shown;
      for (const auto& m : user.messages) shown.push_back(m.text);
      EXPECT_EQ(shown,
                std::vector<std::string>{"Soil information was built, check for accuracy."});
      break;
    }
    ++stops;
    EXPECT_TRUE(user.inputPrompts.empty()) << "a question was put, after the press or before it";
    ASSERT_EQ(user.messages.size(), 1u);
    EXPECT_EQ(user.messages[0].text, kStopped);
    EXPECT_EQ(Bytes(sdb), before);
    EXPECT_EQ(StatusWindow().Caption(), " Soil build stopped.");
    ASSERT_FALSE(StatusWindow().ListEvents().empty());
    EXPECT_EQ(StatusWindow().ListEvents().back(), kStopped);
  }
  // Heard between the layers of the three passes.
  EXPECT_GT(stops, 3);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Base] WHERE [SoilID] = 'STOP2'"), 1);

  // A message that ends the build: the button is off while it is up.
  TypeInto(b->Dg_SBase, 0, "SoilID", "STOP3");
  TypeInto(b->Dg1, 2, "Zlyr", "30");
  BoxWatch user;
  user.inputs.assign(kAnswers.begin(), kAnswers.end());
  Click(b->cmdOK);
  Flush();
  ASSERT_EQ(user.messages.size(), 1u);
  EXPECT_EQ(user.messages[0].text, "Layer depth must be in ascending order.");
  EXPECT_EQ(user.boxesWithStopOffered, 0);
}

// A soil file that fails as the builder writes the soil (a full disk, held
// by another program, read-only, damaged, not a database): the message names
// the cause in plain words and the file once, without SQL or the engine's
// words, and nothing is written; the same soil builds once the file is well.
TEST_F(BuildSoilWindowTest, AFailingFileIsToldByItsCauseAndGetsNoSoil) {
  frmBuildSoil* b = BuilderWithThreeLayers("BUILT1");
  ASSERT_NE(b, nullptr);
  for (const DbFailureCase& c : kDbFailures) {
    SCOPED_TRACE(c.name);
    {
      FailingFiles failing(c.failure, {sdb});
      ui.messages.clear();
      ui.inputs.assign(kAnswers.begin(), kAnswers.end());
      Click(b->cmdOK);
      Flush();
      ASSERT_FALSE(ui.messages.empty());
      ExpectPlainFailure(ui.messages.back().text, sdb, c);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Base]"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Layers]"), 0);
    EXPECT_TRUE(EveryWindowEnabled());
  }
  EXPECT_EQ(Build(b), "Soil information was built, check for accuracy.");
}

TEST_F(BuildSoilWindowTest, LayerRowsFollowTheCountAndTheButtons) {
  frmBuildSoil* b = BuilderFromSoils();
  ASSERT_NE(b, nullptr);
  auto numbers = [&] {
    std::vector<int> n;
    db::Recordset& rs = b->Dc1->Recordset();
    for (long r = 0; r < rs.RecordCount(); ++r) n.push_back(rs.ValueAt(r, 1).AsInteger());
    return n;
  };
  // Nothing to delete or copy yet; Build without a general row.
  ui.messages.clear();
  Click(b->cmdDeleteSoil);
  Click(b->cmdDeleteLayer);
  Click(b->cmdCopy_Dc1);
  Click(b->cmdOK);
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"A record must be selected.", "A record must be selected.",
                                      "An Error has occured while copying record.  There is "
                                      "no record to copy.",
                                      "General information must be identified."}));

  b->cboNumLayers->setFocus();
  KeyClicks(b->cboNumLayers, "5");
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4, 5}));
  KeyClick(b->cboNumLayers, Qt::Key_Up);
  KeyClick(b->cboNumLayers, Qt::Key_Up);
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3}));
  Click(b->cmdAddLayer);
  EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(b->cboNumLayers->currentText().toStdString(), "3");
  // Deleting row 2 leaves numbers 1, 3, 4 and the selector at the new count.
  b->Dc1->MoveTo(2);
  Click(b->cmdDeleteLayer);
  EXPECT_EQ(numbers(), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(b->cboNumLayers->currentText().toStdString(), "3");
  Click(b->cmdCopy_Dc1);
  EXPECT_EQ(numbers().size(), 4u);
  EXPECT_EQ(numbers().back(), numbers()[1]);  // the copy keeps its number

  // No more than 20 layers.
  b->cboNumLayers->setCurrentIndex(19);
  ASSERT_EQ(numbers().size(), 20u);
  ui.messages.clear();
  Click(b->cmdAddLayer);
  Click(b->cmdCopy_Dc1);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"A soil has at most 20 layers.",
                                                      "A soil has at most 20 layers."}));
  EXPECT_EQ(numbers().size(), 20u);

  // A new builder starts with empty tables.
  Click(b->cmdCancel);
  Flush();
  EXPECT_EQ(Builder(), nullptr);
  frmBuildSoil* again = OpenSoilBuilder();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Dc0->Recordset().RecordCount(), 0);
  EXPECT_EQ(again->Dc1->Recordset().RecordCount(), 0);
  EXPECT_EQ(again->cboNumLayers->currentIndex(), -1);
}

// The layer count changed while a layer's cell is being edited (the wheel
// turned over the selector, the focus left in the cell): the text typed into
// the cell is kept, and the grid takes the new rows without the cell's
// editor left behind (Qt's complaint of an editor that no longer belongs to
// the view fails every test).
TEST_F(BuildSoilWindowTest, TheLayerCountChangedWhileACellIsEditedKeepsTheCell) {
  frmBuildSoil* b = BuilderWithThreeLayers("EDIT1");
  ASSERT_NE(b, nullptr);
  QLineEdit* editor = nullptr;
  TypeIntoCellOnly(b->Dg1, 1, "Clay", "33", &editor);
  ASSERT_NE(editor, nullptr);
  // Two turns of the wheel down over the selector, the focus left in the cell.
  TurnWheel(b->cboNumLayers, -2);
  Flush();
  Flush();
  EXPECT_EQ(b->cboNumLayers->currentText().toStdString(), "5");
  EXPECT_EQ(b->Dc1->Recordset().RecordCount(), 5);
  b->Dc1->MoveTo(2);
  EXPECT_EQ(b->Dc1->Recordset().GetValue("Clay").ToText(), "33");
}

// An id too long for a soil, typed into the general grid's new-row line, is
// kept in its cell as typed, whatever its length; the build refuses it, and
// the user shortens it in the cell and builds.
TEST_F(BuildSoilWindowTest, AnIdRefusedAsTooLongStaysInItsCellToBeShortened) {
  frmBuildSoil* b = BuilderFromSoils();
  ASSERT_NE(b, nullptr);
  const std::string empty = Bytes(sdb);
  const QString typed = "WALK1 sandy loam of the lower field, sampled in March 2026 by the pond";
  ASSERT_GT(typed.size(), 60);
  ui.messages.clear();
  TypeInto(b->Dg_SBase, 0, "SoilID", typed);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{});
  const int idColumn = Column(b->Dg_SBase, "SoilID");
  auto cell = [&] {
    return b->Dg_SBase->model()->index(0, idColumn).data().toString().toStdString();
  };
  EXPECT_EQ(cell(), typed.toStdString());
  b->cboNumLayers->setFocus();
  KeyClicks(b->cboNumLayers, "1");
  for (const auto& [column, text] : {std::pair{"Zlyr", "30"}, {"Clay", "20"}, {"Silt", "40"},
                                     {"BD", "1.4"}, {"OC", "1"}})
    TypeInto(b->Dg1, 0, column, text);

  EXPECT_EQ(Build(b), "Soil ID cannot be more than 10 characters.");
  EXPECT_EQ(Bytes(sdb), empty);
  EXPECT_EQ(cell(), typed.toStdString());

  // Shortened in the cell: its editor opens on what was typed.
  ClickCell(b->Dg_SBase, 0, "SoilID");
  KeyClick(b->Dg_SBase, Qt::Key_F2);
  QLineEdit* editor = OpenCellEditor(b->Dg_SBase);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text().toStdString(), typed.toStdString());
  editor->end(false);
  for (qsizetype k = typed.indexOf(' '); k < typed.size(); ++k)
    KeyClick(editor, Qt::Key_Backspace);
  EXPECT_EQ(editor->text().toStdString(), "WALK1");
  KeyClick(editor, Qt::Key_Return);
  Flush();
  EXPECT_EQ(Build(b), "Soil information was built, check for accuracy.");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Base] WHERE [SoilID] = 'WALK1'"), 1);
}

TEST_F(BuildSoilWindowTest, SoilReportOfAnImportedSoilMatchesTheGoldenFile) {
  frmSoils* soils = OpenSoils();
  ASSERT_NE(soils, nullptr);
  const std::string report = prog + "/Report.Txt";
  // An empty file has no soil to report: an older report is emptied, so it
  // is not taken for this file's.
  std::ofstream(report, std::ios::binary) << "Soil data: an older soil\r\n";
  Click(soils->cmdReport);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"There are no soils listed, cannot produce report."});
  ASSERT_TRUE(fs::exists(report));
  EXPECT_EQ(fs::file_size(report), 0u);

  ui.answers = {ui::Answer::Yes};
  ASSERT_TRUE(soils->Import_Sol(kFixtures + "/WA.SOL", sdb));
  bool ok = false;
  ShowSoilInForm(sdb, "WAPA920016", ok);
  Click(soils->cmdReport);
  EXPECT_EQ(Bytes(report), Bytes(kFixtures + "/WAPA920016.report.txt"));
  // The layer list keeps its current row.
  EXPECT_FALSE(soils->Dc_SLayers->Recordset().Eof());

  // A soil without layers ends after its own block; no current soil is refused.
  ui.inputs = {std::string("BARE"), std::string("No layers")};
  Click(soils->cmdAddSoilBase);
  Click(soils->cmdReport);
  const std::string bare = Bytes(report);
  EXPECT_EQ(bare.substr(0, 22), "Soil data: No layers\r\n");
  EXPECT_EQ(bare.find("Soil_Layers"), std::string::npos);
  EXPECT_TRUE(bare.ends_with("      PondMax:  NULL\r\n\r\nEnd of report.\r\n"));
  ui.messages.clear();
  ShowSoilInForm(sdb, "NOSUCH", ok);
  Click(soils->cmdReport);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"A soil must be selected first."});
  EXPECT_EQ(Bytes(report), bare);
  EXPECT_TRUE(UnconnectedControls(soils).empty());
}

// What the builder refuses before it writes anything: a blank id, one
// holding a control character between its characters, a layer
// whose estimated lower limit reaches its drained upper limit, an answer no
// single-precision value holds (asked again); estimates outside the
// dictionary's limits are written and named in the message and the warnings.
TEST_F(BuildSoilWindowTest, RefusesBlankIdsWaterLimitsThatMeetAndAnswersTooLarge) {
  frmBuildSoil* b = BuilderWithThreeLayers("  ");
  ASSERT_NE(b, nullptr);
  const std::string empty = Bytes(sdb);
  const char* kControlInside =
      "The soil ID holds a line end, a tab or another control character between its "
      "characters.  Type the ID again without it.";
  // Typed, or pasted from elsewhere (line ends, tabs and no-break spaces).
  const struct {
    const char* id;
    bool pasted;
    const char* message;
  } refused[] = {{"  ", false, "A soil ID must be given."},
                 {"", false, "A soil ID must be given."},
                 {"\r\n\u00a0\t", true, "A soil ID must be given."},
                 {"NL\n2", true, kControlInside},
                 {"CR\r\n2\r\n", true, kControlInside},
                 {" TAB\t2 ", true, kControlInside}};
  for (const auto& c : refused) {
    SCOPED_TRACE(std::string("id '") + c.id + "'");
    const QString id = QString::fromUtf8(c.id);
    if (c.pasted)
      PasteInto(b->Dg_SBase, 0, "SoilID", id);
    else
      TypeInto(b->Dg_SBase, 0, "SoilID", id);
    ui.messages.clear();
    ui.inputPrompts.clear();
    ui.inputs.assign(kAnswers.begin(), kAnswers.end());
    Click(b->cmdOK);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(ui.inputPrompts.empty());
    EXPECT_EQ(Bytes(sdb), empty);
    EXPECT_TRUE(EveryWindowEnabled());
  }

  // Clay 60 at a bulk density of 1.8: LL 0.30 would lie above DUL 0.29.
  TypeInto(b->Dg_SBase, 0, "SoilID", "HEAVY");
  TypeInto(b->Dg1, 1, "Clay", "60");
  TypeInto(b->Dg1, 1, "Silt", "30");
  TypeInto(b->Dg1, 1, "BD", "1.8");
  ui.messages.clear();
  ui.inputPrompts.clear();
  ui.inputs.assign(kAnswers.begin(), kAnswers.end());
  Click(b->cmdOK);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "Layer 2: the estimated lower limit LL = 0.30 is not below the drained upper limit "
            "DUL = 0.29 (from clay 60.0% and bulk density 1.80 g/cm3).  Check the layer's clay "
            "and bulk density; nothing was written.");
  EXPECT_TRUE(ui.inputPrompts.empty());
  EXPECT_EQ(Bytes(sdb), empty);
  EXPECT_EQ(StatusWindow().Caption(), " Soil build stopped.");
  EXPECT_TRUE(EveryWindowEnabled());

  // 1e39 kg N is asked again; 32767 years of P surplus lie outside the
  // dictionary's limit for slow inorganic P, and the message says so.
  TypeInto(b->Dg1, 1, "BD", "1.4");
  ui.messages.clear();
  ui.inputPrompts.clear();
  ui.inputs = {std::string("1e39"), std::string("120"), std::string("30"), std::string("8000"),
               std::string("32767"), std::string("2"), std::string("10")};
  Click(b->cmdOK);
  Flush();
  ASSERT_EQ(ui.messages.size(), 2u) << MessageTexts().back();
  EXPECT_EQ(ui.messages[0].text, "'1e39' is too large a number.");
  EXPECT_EQ(ui.inputPrompts.size(), 7u);
  EXPECT_EQ(ui.messages[1].text,
            "Soil information was built, check for accuracy.\n\nThese estimates lie outside "
            "their limits in the data dictionary (see the warnings): P_ActIno of layer 1 (39008), "
            "P_SloIno of layer 1 (117025)");
  const std::vector<std::string>& w = StatusWindow().ListError();
  EXPECT_NE(std::find(w.begin(), w.end(),
                      "Layer 1: value for 'P_SloIno' (117025) must be less than 5000."),
            w.end());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Layers] WHERE [SoilID] = 'HEAVY' AND [P_SloIno] > 5000"),
            1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Layers] WHERE [SoilID] = 'HEAVY' AND [TotN] > 0 AND"
                  " [TotN] < 1"),
            1);
}

// Build after build in the one window, through its grids and its button: an
// id typed with blanks or pasted with tabs, line ends or no-break spaces
// around it is stored without them; a first layer without its bottom, a P
// fertilizer so large that the pools overflow, a layer whose stones bring LL
// up to DUL and one whose organic carbon, silt or clay was left blank stop
// the build with a message naming their cause, and nothing is written. Each
// build's status window holds its own lines only, counts the layers of the
// pass it stopped in ("0 of 3 layers" before the first), and "Stop Soil
// Build" is off once the build has ended.
TEST_F(BuildSoilWindowTest, EachBuildTrimsItsIdNamesItsCauseAndKeepsItsOwnLog) {
  InstallRunStatusWindow();
  frmBuildSoil* b = BuilderWithThreeLayers("BUILT1");
  ASSERT_NE(b, nullptr);
  struct Cell {
    qt::DataGrid* grid;
    int row;
    const char* column;
    const char* text;
  };
  struct Case {
    const char* name;
    std::vector<Cell> cells;  // typed before Build
    std::vector<std::optional<std::string>> answers;
    std::string message;
    const char* stored;  // the id written; nullptr: nothing written
  };
  const std::vector<std::optional<std::string>> overflow = {"120", "3e38", "8000", "5", "2", "10"};
  const Case cases[] = {
      {"bottom of the first layer left blank", {{b->Dg1, 0, "Zlyr", ""}}, kAnswers,
       "The bottom depth (Zlyr) of layer 1 is missing.", nullptr},
      {"sand and clay impossible, and an overflowing P fertilizer",
       {{b->Dg1, 0, "Zlyr", "15"}, {b->Dg_SBase, 0, "SoilID", "OVER"}, {b->Dg1, 0, "Silt", "-5"}},
       overflow,
       "Layer 1: the estimate of P_ActIno is not a finite number; it comes from the layer's "
       "depth and bulk density and the answers on P fertilizer, grain yield and years.  Nothing "
       "was written.",
       nullptr},
      {"stones", {{b->Dg1, 0, "Silt", "40"}, {b->Dg1, 1, "Stones", "99"}}, kAnswers,
       "Layer 2: the estimated lower limit LL = 0.01 is not below the drained upper limit DUL = "
       "0.01 (from stones 99.0%).  Check the layer's stones; nothing was written.",
       nullptr},
      {"clay and bulk density",
       {{b->Dg1, 1, "Stones", "0"}, {b->Dg1, 1, "Clay", "60"}, {b->Dg1, 1, "Silt", "30"},
        {b->Dg1, 1, "BD", "1.8"}},
       kAnswers,
       "Layer 2: the estimated lower limit LL = 0.30 is not below the drained upper limit DUL = "
       "0.29 (from clay 60.0% and bulk density 1.80 g/cm3).  Check the layer's clay and bulk "
       "density; nothing was written.",
       nullptr},
      // A field left blank reads as -99: it is named first, as the cause.
      {"organic carbon left blank",
       {{b->Dg1, 1, "Clay", "20"}, {b->Dg1, 1, "Silt", "40"}, {b->Dg1, 1, "BD", "1.4"},
        {b->Dg1, 1, "OC", ""}},
       kAnswers,
       "Layer 2: the estimated lower limit LL = 0.01 is not below the drained upper limit DUL = "
       "-0.75 (from organic carbon missing (-99), clay 20.0% and bulk density 1.40 g/cm3).  "
       "Enter the layer's organic carbon; nothing was written.",
       nullptr},
      {"organic carbon and silt left blank", {{b->Dg1, 1, "Silt", ""}}, kAnswers,
       "Layer 2: the estimated lower limit LL = 363.06 is not below the drained upper limit "
       "DUL = -0.80 (from organic carbon and silt missing (-99), clay 20.0% and bulk density "
       "1.40 g/cm3).  Enter the layer's organic carbon and silt; nothing was written.",
       nullptr},
      {"silt left blank", {{b->Dg1, 1, "OC", "1"}}, kAnswers,
       "Layer 2: the estimated lower limit LL = 363.56 is not below the drained upper limit "
       "DUL = 0.20 (from silt missing (-99), clay 20.0% and bulk density 1.40 g/cm3).  Enter "
       "the layer's silt; nothing was written.",
       nullptr},
      {"blanks around the id",
       {{b->Dg_SBase, 0, "SoilID", " AB "}, {b->Dg1, 1, "Clay", "20"}, {b->Dg1, 1, "Silt", "40"},
        {b->Dg1, 1, "BD", "1.4"}},
       kAnswers, "Soil information was built, check for accuracy.", "AB"},
      {"the trimmed id again", {{b->Dg_SBase, 0, "SoilID", "AB  "}}, kAnswers,
       "A soil exists with ID 'AB'.  Please specify a unique soil ID.", nullptr},
      {"tabs around the id", {{b->Dg_SBase, 0, "SoilID", "\tTABS \t"}}, kAnswers,
       "Soil information was built, check for accuracy.", "TABS"},
      {"the id again with a tab", {{b->Dg_SBase, 0, "SoilID", "TABS\t"}}, kAnswers,
       "A soil exists with ID 'TABS'.  Please specify a unique soil ID.", nullptr},
      // A blank clay is missing, not a clay of 0 (which gives no water limits).
      {"clay left blank", {{b->Dg_SBase, 0, "SoilID", "NOCLAY"}, {b->Dg1, 1, "Clay", ""}},
       kAnswers,
       "Layer 2: the water limits cannot be estimated from clay missing (-99).  Enter the "
       "layer's clay; nothing was written.",
       nullptr},
      {"clay and bulk density left blank", {{b->Dg1, 1, "BD", ""}}, kAnswers,
       "Layer 2: the water limits cannot be estimated from clay and bulk density missing (-99).  "
       "Enter the layer's clay and bulk density; nothing was written.",
       nullptr},
      // One cell copied from a spreadsheet brings its line end; a web page
      // its no-break spaces.
      {"a line end after the id",
       {{b->Dg1, 1, "Clay", "20"}, {b->Dg1, 1, "BD", "1.4"}, {b->Dg_SBase, 0, "SoilID", "NL1\n"}},
       kAnswers, "Soil information was built, check for accuracy.", "NL1"},
      {"CR LF after the id", {{b->Dg_SBase, 0, "SoilID", "CR1\r\n"}}, kAnswers,
       "Soil information was built, check for accuracy.", "CR1"},
      {"no-break spaces around the id", {{b->Dg_SBase, 0, "SoilID", "\u00a0NB1\u00a0\u00a0"}},
       kAnswers, "Soil information was built, check for accuracy.", "NB1"},
      {"the id again with a line end", {{b->Dg_SBase, 0, "SoilID", "\r\nNL1"}}, kAnswers,
       "A soil exists with ID 'NL1'.  Please specify a unique soil ID.", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Bytes(sdb);
    for (const Cell& cell : c.cells) {
      const QString text = QString::fromUtf8(cell.text);
      if (text.contains('\t') || text.contains('\n') || text.contains('\r') ||
          text.contains(QChar(0xA0)))
        PasteInto(cell.grid, cell.row, cell.column, text);
      else
        TypeInto(cell.grid, cell.row, cell.column, cell.text);
    }
    ui.messages.clear();
    ui.inputs.assign(c.answers.begin(), c.answers.end());
    Click(b->cmdOK);
    Flush();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, c.message);
    if (c.stored) {
      EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM [Soil_Base] WHERE [SoilID] = '") +
                      c.stored + "'"),
                1);
      EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM [Soil_Layers] WHERE [SoilID] = '") +
                      c.stored + "'"),
                3);
    } else {
      EXPECT_TRUE(Bytes(sdb) == before) << "the soil file changed";
    }
    // The status window shows this build alone, and nothing more to stop.
    const std::vector<std::string>& events = StatusWindow().ListEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().substr(0, 17), "Validating soil: ");
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& line) { return line.starts_with("Validating"); }),
              1);
    const std::vector<std::string>& warnings = StatusWindow().ListError();
    const auto warned = [&warnings](const char* start) {
      return std::any_of(warnings.begin(), warnings.end(),
                         [start](const std::string& line) { return line.starts_with(start); });
    };
    // Silt -5 leaves more sand than clay allows; a blank silt or clay is
    // missing, and no sand is told from it.
    const std::string name = c.name;
    EXPECT_EQ(warned("Impossible combination of sand and clay"), name.starts_with("sand and clay"));
    EXPECT_EQ(warned("Sand cannot be computed:  Layer 2, "),
              name.find("silt left blank") != std::string::npos ||
                  name.find("clay left blank") != std::string::npos ||
                  name.starts_with("clay and bulk density left blank"));
    FrmStatus* status = StatusForm();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->CmdCancelRun->text(), "Stop Soil Build");
    EXPECT_TRUE(status->lblTime->text().endsWith(" of 3 layers"))
        << status->lblTime->text().toStdString();
    if (name.starts_with("bottom of the first layer")) {
      EXPECT_EQ(status->lblTime->text(), "0 of 3 layers");
    }
    EXPECT_FALSE(status->CmdCancelRun->isEnabled());
    EXPECT_TRUE(status->cmdClose->isEnabled());
    EXPECT_EQ(status->ListEvents->model()->rowCount(), static_cast<int>(events.size()));
    EXPECT_TRUE(EveryWindowEnabled());
  }
}

// A soil typed into the general grid's empty last line, with no "+", is the
// soil that is built; "+" adds a row and leaves no empty line.
TEST_F(BuildSoilWindowTest, ASoilTypedIntoTheNewRowLineIsBuilt) {
  frmBuildSoil* b = BuilderFromSoils();
  ASSERT_NE(b, nullptr);
  auto lines = [&] { return b->Dg_SBase->model()->rowCount(); };
  EXPECT_EQ(lines(), 1);  // the empty line alone
  TypeInto(b->Dg_SBase, 0, "SoilID", "LINE1");
  EXPECT_EQ(b->Dc0->Recordset().RecordCount(), 1);
  EXPECT_EQ(lines(), 2);  // the row and the line below it
  const std::pair<const char*, const char*> general[] = {
      {"SlTx", "SIC"}, {"SlDp", "90"}, {"SlDesc", "Typed in the line"}, {"SCount", "KEN"},
      {"SLat", "-1.5"}, {"CN2", "75"}};
  for (const auto& [column, text] : general) TypeInto(b->Dg_SBase, 0, column, text);
  EXPECT_EQ(b->Dc0->Recordset().RecordCount(), 1);
  b->cboNumLayers->setFocus();
  KeyClicks(b->cboNumLayers, "2");
  const char* depth[] = {"20", "60"};
  for (int row = 0; row < 2; ++row) {
    TypeInto(b->Dg1, row, "Zlyr", depth[row]);
    TypeInto(b->Dg1, row, "Clay", "20");
    TypeInto(b->Dg1, row, "Silt", "40");
    TypeInto(b->Dg1, row, "BD", "1.4");
    TypeInto(b->Dg1, row, "OC", "1");
  }
  EXPECT_EQ(Build(b), "Soil information was built, check for accuracy.");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Base] WHERE [SoilID] = 'LINE1' AND [SlTx] = 'SIC' "
                  "AND [SlDp] = 90 AND [SlDesc] = 'Typed in the line' AND [SCount] = 'KEN' AND "
                  "ABS([SLat] + 1.5) < 1e-6 AND [CN2] = 75"),
            1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Layers] WHERE [SoilID] = 'LINE1' AND "
                  "ABS([LL] - 0.11) < 1e-6 AND ABS([DUL] - 0.25) < 1e-6"),
            2);

  // "+" adds its row; the grid then offers no empty line.
  Click(b->cmdAddSoil);
  EXPECT_EQ(b->Dc0->Recordset().RecordCount(), 2);
  EXPECT_EQ(lines(), 2);
}

// A builder the user has maximised stays maximised when a build stops (water
// limits that meet, Cancel at the first question) and comes back maximised
// from minimised when the soil editor's button brings it forward.
TEST_F(BuildSoilWindowTest, AStoppedBuildKeepsTheMaximisedBuilder) {
  frmBuildSoil* b = BuilderWithThreeLayers("HEAVY");
  ASSERT_NE(b, nullptr);
  QWidget* frame = b->parentWidget();
  frame->showMaximized();
  Flush();
  ASSERT_TRUE(frame->isMaximized());
  TypeInto(b->Dg1, 1, "Clay", "60");
  TypeInto(b->Dg1, 1, "Silt", "30");
  TypeInto(b->Dg1, 1, "BD", "1.8");
  const struct {
    const char* name;
    std::vector<std::optional<std::string>> answers;
    const char* message;
  } cases[] = {
      {"LL at DUL", kAnswers, "Layer 2: the estimated lower limit LL = 0.30"},
      {"Cancel at the first question", {std::nullopt}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.message) TypeInto(b->Dg1, 1, "BD", "1.4");
    ui.messages.clear();
    ui.inputs.assign(c.answers.begin(), c.answers.end());
    Click(b->cmdOK);
    Flush();
    if (c.message) {
      ASSERT_FALSE(ui.messages.empty());
      EXPECT_TRUE(ui.messages[0].text.starts_with(c.message)) << ui.messages[0].text;
    }
    EXPECT_TRUE(frame->isMaximized());
  }

  // The soil file opened again (the builder took over its window) and the
  // builder's button clicked there.
  frame->showMinimized();
  bool ok = false;
  ShowSoilInForm(sdb, "", ok);
  ASSERT_NE(SoilsWindow(), nullptr);
  Click(SoilsWindow()->cmdExpert_Soil_Builder);
  Flush();
  EXPECT_EQ(Builder(), b);
  EXPECT_FALSE(frame->isMinimized());
  EXPECT_TRUE(frame->isMaximized());
}

// An answer whose comma is followed by exactly three digits may hold a
// thousands separator: it is refused with how to write the number and asked
// again; any other comma is a decimal point. Each soil is built alongside
// one answered with the plain number, and both get the same P pools.
TEST_F(BuildSoilWindowTest, AnAnswerWithAThousandsCommaIsAskedAgain) {
  frmBuildSoil* b = BuilderWithThreeLayers("PLAIN0");
  ASSERT_NE(b, nullptr);
  struct Case {
    std::string typed;  // the answer on the previous season's yield
    std::string plain;  // the same number as the builder reads it
    bool refused;
  };
  const Case cases[] = {
      {"8,000", "8000", true},   {" 8,000 ", "8000", true},    {"1,234.5", "1234.5", true},
      {"12,345,678", "12345678", true}, {"8,5", "8.5", false},  {"8,0000", "8.0000", false},
      {"2500,25", "2500.25", false},
  };
  auto pools = [&](const std::string& id) {
    db::Connection conn(sdb);
    return std::pair{conn.QueryValue("SELECT [P_ActIno] FROM [Soil_Layers] WHERE [SoilID] = ? AND "
                                     "[Zlyr] = 15",
                                     {db::Value(id)})
                         .ToText(),
                     conn.QueryValue("SELECT [P_SloIno] FROM [Soil_Layers] WHERE [SoilID] = ? AND "
                                     "[Zlyr] = 15",
                                     {db::Value(id)})
                         .ToText()};
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string typed = "TYPED" + std::to_string(++n), plain = "PLAIN" + std::to_string(n);
    TypeInto(b->Dg_SBase, 0, "SoilID", QString::fromStdString(typed));
    ui.messages.clear();
    ui.inputPrompts.clear();
    ui.inputs = {std::string("120"), std::string("30"), c.typed};
    if (c.refused) ui.inputs.push_back(c.plain);
    for (const char* more : {"5", "2", "10"}) ui.inputs.push_back(std::string(more));
    Click(b->cmdOK);
    Flush();
    if (c.refused) {
      ASSERT_EQ(ui.messages.size(), 2u) << MessageTexts().back();
      EXPECT_EQ(ui.messages[0].text,
                "'" + kelvo::Trim(c.typed) +
                    "' may be read with its comma as a thousands separator or as a decimal "
                    "point.  Write the number without thousands separators and with a point "
                    "before its decimals (for example 8000 or 8.5).");
      ASSERT_EQ(ui.inputPrompts.size(), 7u);
      EXPECT_EQ(ui.inputPrompts[3], ui.inputPrompts[2]);  // the yield, asked again
    } else {
      ASSERT_EQ(ui.messages.size(), 1u) << MessageTexts().back();
      EXPECT_EQ(ui.inputPrompts.size(), 6u);
    }
    EXPECT_EQ(ui.messages.back().text, "Soil information was built, check for accuracy.");

    TypeInto(b->Dg_SBase, 0, "SoilID", QString::fromStdString(plain));
    ui.messages.clear();
    ui.inputs = {std::string("120"), std::string("30"), c.plain, std::string("5"),
                 std::string("2"), std::string("10")};
    Click(b->cmdOK);
    Flush();
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{"Soil information was built, check for accuracy."});
    EXPECT_EQ(pools(typed), pools(plain));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM [Soil_Layers] WHERE [SoilID] = '" + typed + "'"), 3);
  }
  // Yield 8000 over five years leaves P pools that 8 would not.
  EXPECT_NE(pools("TYPED1"), pools("TYPED5"));
}

// A soil window opened on the builder's file before the build shows the
// built soil afterwards, not the list it read before.
TEST_F(BuildSoilWindowTest, AnOpenSoilWindowShowsTheBuiltSoil) {
  frmBuildSoil* b = BuilderWithThreeLayers("BUILT3");
  ASSERT_NE(b, nullptr);
  bool ok = false;
  ShowSoilInForm(sdb, "", ok);
  frmSoils* soils = SoilsWindow();
  ASSERT_NE(soils, nullptr);
  EXPECT_EQ(soils->Dc_SBase->Recordset().RecordCount(), 0);
  EXPECT_EQ(Build(b), "Soil information was built, check for accuracy.");
  EXPECT_EQ(SoilsWindow(), soils);
  ASSERT_EQ(soils->Dc_SBase->Recordset().RecordCount(), 1);
  EXPECT_EQ(soils->Dc_SBase->Recordset().GetValue("SoilID").ToText(), "BUILT3");
  EXPECT_EQ(soils->Dc_SLayers->Recordset().RecordCount(), 3);
}

// "X" takes the soil window's frame with it, so the file opens again in a
// new window (an empty frame left behind was taken for the file's window).
TEST_F(BuildSoilWindowTest, CloseLeavesNoEmptyFrameAndTheFileOpensAgain) {
  frmSoils* soils = OpenSoils();
  ASSERT_NE(soils, nullptr);
  const std::size_t before = main->mdiArea()->subWindowList().size();
  Click(soils->cmdClose);
  Flush();
  EXPECT_EQ(main->mdiArea()->subWindowList().size(), before - 1);
  bool ok = false;
  ShowSoilInForm(sdb, "", ok);
  EXPECT_TRUE(ok);
  EXPECT_NE(SoilsWindow(), nullptr);
}

}  // namespace
}  // namespace kelvo::test
