// The experiment editor inside the main window, driven through its buttons:
// Set and View of the soil and weather files, the crop buttons, measured
// data and help; the delete questions default to No; no visible button is
// wired to nothing.
#include "ExpFixture.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>

#include <cstdlib>
#include <memory>

#include "support/DeadControls.h"
#include "support/GridDriver.h"
#include "support/PersonInput.h"
#include "support/ScopedEnv.h"
#include "support/UiActions.h"
#include "foundation/DataFilesInt.h"
#include "foundation/Util.h"
#include "platform/qt/RichTextBox.h"
#include "ui/common/WindowUtil.h"
#include "ui/refdata/frmMsdData.h"
#include "ui/shell/frmDocView.h"
#include "ui/shell/frmMDI.h"
#include "ui/soilcrop/frmCrops.h"
#include "ui/soilcrop/frmSoils.h"
#include "ui/status/FrmStatus.h"
#include "ui/weather/frmWeather.h"
#include "ui/wiring/InstallWindows.h"

namespace kelvo::test {
namespace {

class ExpLinksTest : public ExpEditorTest {
 protected:
  std::unique_ptr<frmMDI> main;
  std::string oldHome;
  std::vector<std::string> topics;

  void SetUp() override {
    ExpEditorTest::SetUp();
    const char* home = std::getenv("HOME");
    oldHome = home ? home : "";
    std::filesystem::create_directories(dir / "home");
    setenv("HOME", (dir / "home").c_str(), 1);
    InstallSoilEditor();
    InstallWeatherEditor();
    InstallCropEditor();
    main = std::make_unique<frmMDI>();
    main->resize(1100, 800);
    main->show();
    const auto newId = ExpHooks().newId;
    const auto run = ExpHooks().runExperiment;
    InstallExperimentEditor();
    ExpHooks().newId = newId;
    ExpHooks().runExperiment = run;
    SetHelpTopicHandler([this](const std::string&, const std::string& topic) { topics.push_back(topic); });
    MainFileList().Path = dir.path.string();
  }
  void TearDown() override {
    if (w) delete w.data();
    main.reset();
    SetHelpTopicHandler(nullptr);
    setenv("HOME", oldHome.c_str(), 1);
    ExpEditorTest::TearDown();
  }
  QPushButton* Button(const char* name) { return w->findChild<QPushButton*>(name); }
  void Click(QPushButton* b) {
    ASSERT_NE(b, nullptr);
    ui.messages.clear();
    test::Click(b);
  }
  QString ActiveCaption() const {
    QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
    return sub ? sub->windowTitle() : QString();
  }
  std::string StoredPath(const char* field, double expId) {
    db::Connection c(xdb, db::Connection::Mode::ReadOnly);
    const db::Value v = c.QueryValue(std::string("SELECT [") + field + "] FROM [Experiments] WHERE [ExpID] = ?", {expId});
    return v.IsNull() ? "(null)" : v.AsText();
  }
};

TEST_F(ExpLinksTest, SetSoilWritesThePathThroughTheEditorAndTheLabelFollows) {
  const double otherExp = 20010101130000;
  Exec(xdb, "INSERT INTO [Experiments] ([ExpID],[Title]) VALUES (?,'Other')", {otherExp});
  const std::string soils = NewFile("more/soils.Sdb");
  Exec(soils, "INSERT INTO [Soil_Base] ([SoilID]) VALUES ('IB001')");
  ASSERT_TRUE(Open());
  test::Click(w->OptRunMode[2]);  // a pending change of the row goes along

  ui.openFiles.push_back(soils);
  Click(w->cmdSelectSoil);
  ASSERT_EQ(ui.fileDialogs.size(), 1u);
  EXPECT_EQ(ui.fileDialogs[0].title, "Select Soil File");
  EXPECT_EQ(ui.fileDialogs[0].filter, "Soil File (*.Sdb)|*.Sdb|");
  EXPECT_EQ(ui.fileDialogs[0].initialDir, prog);  // no Data folder in the program folder
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(w->lblSdbFile->text().toStdString(), soils);
  EXPECT_EQ(StoredPath("soilfp", kExpId), soils);
  EXPECT_EQ(StoredPath("soilfp", otherExp), "(null)");
  EXPECT_EQ(Count(xdb, "SELECT COUNT(*) FROM [Experiments] WHERE [ISwPho] || [ISwNit] || [ISwWat] = 'NNY'"), 1);

  // Cancel, a file of another kind, a soil file that is no database, the
  // program's template: nothing changes, the File line keeps its path.
  std::filesystem::create_directories(prog + "/Data");
  std::ofstream(dir / "broken.Sdb") << "not a database";
  struct Case {
    std::optional<std::string> chosen;
    std::string message;
  };
  const Case cases[] = {
      {std::nullopt, ""},
      {dir / "weather.Wdb", "The file '" + (dir / "weather.Wdb") + "' is not a soil file (*.Sdb)."},
      {dir / "broken.Sdb", "The file '" + (dir / "broken.Sdb") + "' cannot be opened as a KELVO soil file."},
      {prog + "/Template.Sdb", "Template files cannot be opened."},
  };
  for (const Case& c : cases) {
    ui.openFiles.push_back(c.chosen);
    Click(w->cmdSelectSoil);
    EXPECT_EQ(ui.fileDialogs.back().initialDir, prog + "/Data");
    EXPECT_EQ(LastMessage(), c.message);
    EXPECT_EQ(w->lblSdbFile->text().toStdString(), soils);
    EXPECT_EQ(StoredPath("soilfp", kExpId), soils);
  }

  // Weather the same way; a file the experiment file refuses to take keeps the old label.
  ui.openFiles.push_back(dir / "weather.Wdb");
  Click(w->CmdSelectWeather);
  EXPECT_EQ(ui.fileDialogs.back().title, "Select Weather File");
  EXPECT_EQ(StoredPath("weatherfp", kExpId), dir / "weather.Wdb");
  Exec(xdb, "CREATE TRIGGER [ro] BEFORE UPDATE ON [Experiments] BEGIN "
            "SELECT RAISE(ABORT, 'read-only'); END");
  ui.openFiles.push_back(soils);
  Click(w->cmdSelectSoil);
  EXPECT_EQ(LastMessage(), "The soil file could not be stored for this experiment in '" + xdb + "'.");
  EXPECT_EQ(w->lblSdbFile->text().toStdString(), soils);
  EXPECT_TRUE(w->OptRunMode[2]->isChecked());
  EXPECT_TRUE(w->isEnabled());
}

TEST_F(ExpLinksTest, ViewSoilOpensTheSoilWindowOnThatSoil) {
  Exec(dir / "soil.Sdb", "INSERT INTO [Soil_Base] ([SoilID]) VALUES ('AA000'), ('ZZ999')");
  Exec(xdb, "UPDATE [Experiments] SET [SoilID] = 'ZZ999'");
  ASSERT_TRUE(Open());
  Click(w->cmdViewSoil);
  const QString caption = QString::fromStdString("Soil file: " + datafiles::LowerAscii(dir / "soil.Sdb"));
  EXPECT_EQ(ActiveCaption(), caption);
  auto* soilWindow = qobject_cast<frmSoils*>(main->mdiArea()->activeSubWindow()->widget());
  ASSERT_NE(soilWindow, nullptr);
  EXPECT_EQ(soilWindow->Dc_SBase->Recordset().GetValue("SoilID").AsText(), "ZZ999");

  // An older soil file whose upgrade the user declines is not shown.
  const std::string older = NewFile("older/old.Sdb");
  Exec(older, "UPDATE [Version_Control] SET [Version] = 0.5");
  Exec(older, "INSERT INTO [Soil_Base] ([SoilID]) VALUES ('ZZ999')");
  w->lblSdbFile->setText(QString::fromStdString(older));
  const int windows = main->mdiArea()->subWindowList().size();
  ui.answers.push_back(ui::Answer::Cancel);
  Click(w->cmdViewSoil);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::OKCancel);
  EXPECT_EQ(main->mdiArea()->subWindowList().size(), windows);

  // An empty id names the Set button.
  w->Text1[SoilBox]->clear();
  Click(w->cmdViewSoil);
  EXPECT_EQ(LastMessage(), "A soil must be identified first.");
  EXPECT_EQ(ui.messages.back().icon, ui::Icon::Information);
  EXPECT_EQ(w->FocusTarget(), w->cmdSelectSoil);
}

TEST_F(ExpLinksTest, ViewWeatherSearchesTheOpenWindowsAndOffersToOpenAFile) {
  ASSERT_TRUE(Open());
  main->LoadOpenFileWindow()->SetFileTypeFilter(0);
  w->lblWdbFile->setText(QString::fromStdString(dir / "gone.Wdb"));
  ui.answers.push_back(ui::Answer::No);
  Click(w->cmdViewWeather);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(LastMessage(), "No weather files are open, do you want to open a file now?");
  EXPECT_EQ(ui.messages.back().buttons, ui::Buttons::YesNoCancel);
  EXPECT_EQ(ui.messages.back().icon, ui::Icon::Question);
  // No: the open-file window keeps its kind.
  auto fileKind = [&] { return main->OpenFileWindow()->cboFileType->currentIndex(); };
  const int kindBefore = fileKind();
  EXPECT_EQ(kindBefore, 0);

  // A weather window that holds the station: it comes forward on it.
  bool shown = false;
  Exec(dir / "weather.Wdb", "INSERT INTO [Stations] ([StationID]) VALUES ('KSAS')");
  ShowStationInForm(dir / "weather.Wdb", "KSAS", shown);
  ASSERT_TRUE(shown);
  main->mdiArea()->setActiveSubWindow(static_cast<QMdiSubWindow*>(FrameOf(w)));
  Click(w->cmdViewWeather);
  EXPECT_EQ(fileKind(), kindBefore);
  auto* weather = qobject_cast<frmWeather*>(main->mdiArea()->activeSubWindow()->widget());
  ASSERT_NE(weather, nullptr);
  EXPECT_EQ(weather->Dc_Stations->Recordset().GetValue("StationID").AsText(), "UFGA");

  // A station no open window holds: Yes opens the open-file window on weather files.
  w->Text1[StationBox]->setText("XXXX");
  ui.answers.push_back(ui::Answer::Yes);
  Click(w->cmdViewWeather);
  EXPECT_EQ(LastMessage(), "Weather station 'XXXX' not found in the currently open weather files.  "
                           "Do you want to open another file now?");
  ASSERT_NE(main->OpenFileWindow(), nullptr);
  EXPECT_EQ(main->OpenFileWindow()->cboFileType->currentIndex(), 1);
  EXPECT_EQ(main->OpenFileWindow()->SSTab1->currentIndex(), 0);
  EXPECT_TRUE(main->OpenFileWindow()->isVisible());
}

TEST_F(ExpLinksTest, CropButtonsFollowThePlantingColumnAndAskForACropFile) {
  ASSERT_TRUE(Open());
  EXPECT_FALSE(w->cmdSelectCrop->isEnabled());
  ClickTab(w->SSTab1, RotationPage);
  ASSERT_EQ(w->SSTab1->currentIndex(), RotationPage);
  qt::DataGrid* grid = w->Grid("Mgt_Planting").dg;
  ClickCell(grid, 0, "SpeciesID");
  EXPECT_TRUE(w->cmdSelectCrop->isEnabled());
  EXPECT_TRUE(w->cmdViewCrop->isEnabled());
  ClickCell(grid, 0, "Year");
  EXPECT_FALSE(w->cmdViewCrop->isEnabled());
  ClickCell(grid, 0, "CultivarID");
  EXPECT_TRUE(w->cmdViewCrop->isEnabled());

  Click(w->cmdViewCrop);
  EXPECT_EQ(LastMessage(), "No crop files are open, do you want to open a file now?");
  ui.answers.push_back(ui::Answer::Yes);
  Click(w->cmdSelectCrop);
  EXPECT_EQ(LastMessage(), "No crop files are open, do you want to open a crop file now?");
  ASSERT_NE(main->OpenFileWindow(), nullptr);
  EXPECT_EQ(main->OpenFileWindow()->cboFileType->currentIndex(), 3);

  // An open crop window: View crop puts it on the planting's species, in
  // the simple crop list; a crop model other than S or C is asked for first.
  Exec(dir / "crop.Cdb", "INSERT INTO [Simple_Crop] ([SpeciesID]) VALUES ('WH'), ('ZZ')");
  bool shown = false;
  ShowCropFileInForm(dir / "crop.Cdb", shown);
  ASSERT_TRUE(shown);
  auto* crops = qobject_cast<frmCrops*>(main->mdiArea()->activeSubWindow()->widget());
  ASSERT_NE(crops, nullptr);
  crops->LocateSpecies("S", "ZZ");
  main->mdiArea()->setActiveSubWindow(static_cast<QMdiSubWindow*>(FrameOf(w)));
  Click(w->cmdViewCrop);
  EXPECT_TRUE(ui.messages.empty()) << LastMessage();
  EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), crops);
  EXPECT_EQ(crops->SSTab1->currentIndex(), 0);
  EXPECT_EQ(crops->simple.dc->Recordset().GetValue("SpeciesID").AsText(), "MZ");
  Exec(xdb, "UPDATE [Mgt_Planting] SET [CropMod] = 'x'");
  w->Grid("Mgt_Planting").dc->Refresh();
  ClickCell(grid, 0, "SpeciesID");
  Click(w->cmdViewCrop);
  EXPECT_EQ(LastMessage(), "The crop model to be used should be specified first.");
  main->mdiArea()->setActiveSubWindow(static_cast<QMdiSubWindow*>(FrameOf(w)));
  Click(w->cmdSelectCrop);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), crops);

  // No planting row is current on the second component.
  w->Dc_Comp->MoveTo(2);
  Click(w->cmdViewCrop);
  EXPECT_EQ(LastMessage(), "A planting record must be selected first.");
}

TEST_F(ExpLinksTest, MeasuredDataAndTheHelpTopicOfEachPage) {
  ASSERT_TRUE(Open());
  Click(w->cmdMsddata);
  // The file's measured-data window opens on the editor's experiment, which
  // has no data yet (the question's default goes on to ask for a name).
  EXPECT_EQ(LastMessage(),
            "No measured data exists for the selected experiment, do you want to add data now?");
  QMdiSubWindow* msd = main->FindChild("Measured data: " + xdb);
  ASSERT_NE(msd, nullptr);
  auto* form = qobject_cast<frmMsdData*>(msd->widget());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->lblExpID(), IdText(kExpId));
  EXPECT_EQ(ActiveCaption(), msd->windowTitle());
  for (int page : {BasePage, InitialConditionsPage, RotationPage, NotesPage}) {
    ClickTab(w->SSTab1, page);
    Click(w->cmdHelp);
  }
  EXPECT_EQ(topics, (std::vector<std::string>{"Experiment Form: Base Information",
                                              "Experiment Form: Initial Conditions",
                                              "Experiment Form: Rotation Components", ""}));
}

TEST_F(ExpLinksTest, DeleteQuestionsDefaultToNoAndEveryButtonIsWired) {
  ASSERT_TRUE(Open());
  // Every page, and every management tab, as the user sees them.
  for (int page = 0; page < w->SSTab1->count(); ++page) {
    w->SSTab1->setCurrentIndex(page);
    for (int tab = 0; tab < (page == RotationPage ? w->SSTab2->count() : 1); ++tab) {
      if (page == RotationPage) w->SSTab2->setCurrentIndex(tab);
      EXPECT_EQ(kelvo::test::UnconnectedControls(w), std::vector<std::string>{}) << page << "/" << tab;
    }
  }
  ClickTab(w->SSTab1, RotationPage);
  // The component "-": Enter on the question keeps the component.
  w->cmdDelete_Comp->setEnabled(true);
  Click(w->cmdDelete_Comp);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].defaultAnswer, ui::Answer::No);
  EXPECT_EQ(Rows("Rotation_Components"), 2);
  // The grid's own delete: a selected row and the Delete key.
  ClickTab(w->SSTab2, IrrigationPage);
  qt::DataGrid* grid = w->Grid("Mgt_Irrigation_App").dg;
  grid->setFocus();
  grid->selectRow(0);
  ui.messages.clear();
  KeyClick(grid, Qt::Key_Delete);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Delete the current record?");
  EXPECT_EQ(ui.messages[0].defaultAnswer, ui::Answer::No);
  EXPECT_EQ(Rows("Mgt_Irrigation_App", kRc1), 2);
}

TEST_F(ExpLinksTest, AFocusedGridBoldsOnlyItsFrameCaption) {
  ASSERT_TRUE(Open());
  ClickTab(w->SSTab1, RotationPage);
  ClickTab(w->SSTab2, IrrigationPage);
  auto& g = w->Grid("Mgt_Irrigation_App");
  test::Click(g.dg->viewport(), Qt::LeftButton, {}, g.dg->visualRect(g.dg->model()->index(0, 4)).center());
  emit g.dg->GotFocus();  // the offscreen window may not be active
  EXPECT_TRUE(g.frame->font().bold());
  EXPECT_FALSE(g.dg->font().bold());
  EXPECT_FALSE(g.add->font().bold());
  EXPECT_FALSE(g.del->font().bold());
  EXPECT_TRUE(g.copy->font().bold());  // "C" is bold by design
}

TEST_F(ExpLinksTest, RunAfterARefusedStartYearDoesNotRun) {
  ASSERT_TRUE(Open());
  w->Text1[StartYearBox]->selectAll();
  KeyClicks(w->Text1[StartYearBox], "abc");
  Click(w->cmdRun);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Start year must be identified.");
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(Count(xdb, "SELECT [SYear] FROM [Experiments]"), 1992);
  // Two and a half years are stored as two, and the box shows it.
  w->Text1[StartYearBox]->selectAll();
  KeyClicks(w->Text1[StartYearBox], "1993");
  w->Text1[YearsBox]->selectAll();
  KeyClicks(w->Text1[YearsBox], "2.5");
  Click(w->cmdRun);
  EXPECT_TRUE(ui.messages.empty()) << LastMessage();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(Count(xdb, "SELECT [NYrs] FROM [Experiments]"), 2);
  EXPECT_EQ(w->Text1[YearsBox]->text(), "2");
}

// A run parameter is judged as the whole number its field stores and the
// run reads: typed below 1 it is refused as 0 is, by Run... and by
// Validate..., and nothing is saved; 1.4 years are run as 1, day 366.4 as 366.
TEST_F(ExpLinksTest, RunParametersAreJudgedAsTheWholeNumbersStored) {
  struct Case {
    int box;
    const char* field;
    const char* typed;
    const char* message;  // "" when it passes
    double stored;        // after a pass (a refusal keeps what was stored)
  };
  const Case cases[] = {
      {7, "SYear", "0.4", "Start year must be identified.", 0},
      {8, "SDOY", "0.4", "Valid Start day of year (DOY) must be entered.", 0},
      {3, "NYrs", "0.4", "Number of years must be identified.", 0},
      {4, "Frop", "0.4", "Output frequency (days) must be identified.", 0},
      {3, "NYrs", "0.5", "Number of years must be identified.", 0},  // halves to even: 0
      {4, "Frop", "-0.4", "Output frequency (days) must be identified.", 0},
      {3, "NYrs", "1.4", "", 1},
      {8, "SDOY", "366.4", "", 366},
      {4, "Frop", "0.6", "", 1},
  };
  ASSERT_TRUE(Open());
  auto stored = [this](const char* field) {
    return Count(xdb, std::string("SELECT [") + field + "] FROM [Experiments]");
  };
  auto type = [this](int box, const QString& text) {
    w->Text1[box]->selectAll();
    KeyClicks(w->Text1[box], text);
  };
  for (QPushButton* button : {w->cmdRun, w->cmdValidateExp}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(button->text().toStdString() + " with " + c.field + " " + c.typed);
      const double before = stored(c.field);
      const int runsBefore = runs;
      type(c.box, c.typed);
      Click(button);
      QApplication::processEvents();
      if (*c.message) {
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_EQ(w->FocusTarget(), w->Text1[c.box]);
        EXPECT_EQ(runs, runsBefore);
        EXPECT_EQ(stored(c.field), before);
        type(c.box, QString::number(before));  // back to the stored value
      } else {
        EXPECT_TRUE(ui.messages.empty()) << LastMessage();
        EXPECT_EQ(runs, runsBefore + (button == w->cmdRun ? 1 : 0));
        EXPECT_EQ(stored(c.field), c.stored);
        EXPECT_EQ(w->Text1[c.box]->text(), QString::number(c.stored));
      }
    }
  }
}

TEST_F(ExpLinksTest, AFullValidationMinimisesTheDocumentViewer) {
  frmDocView* viewer = OpenDocumentViewer("Help", std::string(KELVO_SOURCE_DIR) + "/docs/KELVO.rtf");
  ASSERT_NE(viewer, nullptr);
  ui.forms = {"frmDocView"};
  ASSERT_TRUE(Open());
  Click(w->cmdValidateExp);
  EXPECT_TRUE(FrameOf(viewer)->isMinimized());
  EXPECT_EQ(StatusWindow().Caption(), " Validation completed.");
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

// A soil and a station found only in the files chosen with "Set..." are run
// from those files, and the labels keep showing them.
TEST_F(ExpLinksTest, TheFilesChosenWithSetAreWhereRunLooksFirst) {
  const std::string soils = NewFile("elsewhere/soils.Sdb");
  Exec(soils, "INSERT INTO [Soil_Base] ([SoilID]) VALUES ('ZZ001')");
  const std::string weather = NewFile("elsewhere/weather.Wdb");
  Exec(weather, "INSERT INTO [Stations] ([StationID]) VALUES ('ZZZZ')");
  Exec(xdb, "UPDATE [Experiments] SET [SoilID] = 'ZZ001', [StationID] = 'ZZZZ'");
  ASSERT_TRUE(Open());
  EXPECT_EQ(w->lblSdbFile->text().toStdString(), "");
  ui.openFiles.push_back(soils);
  Click(w->cmdSelectSoil);
  ui.openFiles.push_back(weather);
  Click(w->CmdSelectWeather);
  EXPECT_TRUE(ui.messages.empty()) << LastMessage();
  Click(w->cmdRun);
  EXPECT_TRUE(ui.messages.empty()) << LastMessage();
  ASSERT_EQ(runs, 1);
  const std::string files = xdb + "|" + weather + "|" + soils + "|";
  EXPECT_EQ(runFiles.substr(0, files.size()), files);
  EXPECT_EQ(w->lblSdbFile->text().toStdString(), soils);
  EXPECT_EQ(w->lblWdbFile->text().toStdString(), weather);
  // Opened again, the editor shows them; a full validation finds them too.
  delete w.data();
  ASSERT_TRUE(Open());
  EXPECT_EQ(w->lblSdbFile->text().toStdString(), soils);
  EXPECT_EQ(w->lblWdbFile->text().toStdString(), weather);
  Click(w->cmdValidateExp);
  EXPECT_EQ(StatusWindow().Caption(), " Validation completed.");
  for (const auto& m : ui.messages) EXPECT_EQ(m.text.find("not found"), std::string::npos) << m.text;
  for (const std::string& line : StatusWindow().ListError())
    EXPECT_EQ(line.find("not found"), std::string::npos) << line;
}

// The editor's own "X" closes its frame too: no empty frame stays listed, and
// opening the experiment again makes one window.
TEST_F(ExpLinksTest, ItsOwnCloseButtonTakesTheFrameAlong) {
  ASSERT_TRUE(Open());
  const auto before = main->mdiArea()->subWindowList().size();
  Click(w->cmdClose);
  QApplication::processEvents();
  EXPECT_EQ(main->mdiArea()->subWindowList().size(), before - 1);
  for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
    EXPECT_NE(sub->windowTitle(), "Experiment: Maize");
  ASSERT_TRUE(Open());
  int frames = 0;
  for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
    frames += sub->windowTitle() == "Experiment: Maize";
  EXPECT_EQ(frames, 1);
}

// A number of years the field cannot hold is refused when Run or Validate
// saves the row: nothing runs or validates, the editor stays on the box.
TEST_F(ExpLinksTest, ARefusedNumberOfYearsStopsRunAndValidate) {
  ASSERT_TRUE(Open());
  for (const char* typed : {"1e9", "70000"}) {
    for (QPushButton* button : {w->cmdRun, w->cmdValidateExp}) {
      w->Text1[YearsBox]->setFocus();
      w->Text1[YearsBox]->selectAll();
      KeyClicks(w->Text1[YearsBox], typed);
      StatusWindow().SetCaption("");
      Click(button);
      ASSERT_EQ(ui.messages.size(), 1u) << typed;
      EXPECT_NE(ui.messages[0].text.find("Number of years:"), std::string::npos) << ui.messages[0].text;
      EXPECT_EQ(runs, 0);
      EXPECT_EQ(StatusWindow().Caption(), "");
      EXPECT_EQ(w->SSTab1->currentIndex(), BasePage);
      EXPECT_EQ(w->focusWidget(), w->Text1[YearsBox]);
      EXPECT_EQ(Count(xdb, "SELECT [NYrs] FROM [Experiments]"), 2);
    }
  }
  // A value it takes runs as before.
  w->Text1[YearsBox]->selectAll();
  KeyClicks(w->Text1[YearsBox], "3");
  Click(w->cmdRun);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(Count(xdb, "SELECT [NYrs] FROM [Experiments]"), 3);
}

// "Report..." where no text editor is found: the report opens in the main
// window's document viewer, captioned with its file name, with no message;
// the next report shows in that same viewer.
TEST_F(ExpLinksTest, AReportWithoutAnEditorOpensInTheMainWindowsViewer) {
  NoTextEditor noEditor(dir.path);
  std::filesystem::remove(prog + "/notepad.ini");
  ASSERT_TRUE(Open());
  Click(w->cmdReport);
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
  QMdiSubWindow* sub = main->FindChild("Report.Txt");
  ASSERT_NE(sub, nullptr);
  auto* viewer = qobject_cast<frmDocView*>(sub->widget());
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->RTBox1->Text().contains("End of report.")) << viewer->RTBox1->Text().toStdString();

  // The report is written anew and the viewer reloads it.
  viewer->RTBox1->setPlainText("an older report");
  Click(w->cmdReport);
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
  int viewers = 0;
  for (QMdiSubWindow* s : main->mdiArea()->subWindowList()) viewers += s->windowTitle() == "Report.Txt";
  EXPECT_EQ(viewers, 1);
  EXPECT_EQ(main->FindChild("Report.Txt"), sub);
  EXPECT_TRUE(viewer->RTBox1->Text().contains("End of report."));
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

// A maximised editor stays maximised, in front and with the keyboard focus
// through a validation's status window: after the status window's "X", the
// user's clicks where the editor's planting tab and grid were, and the year
// typed, land in this editor's planting, not in another editor's.
TEST_F(ExpLinksTest, TheStatusWindowGivesTheEditorBackAsItWas) {
  InstallStatusWindow({});
  const double otherExp = 20010101130000;
  Exec(xdb,
       "INSERT INTO [Experiments] ([ExpID],[Title],[SoilID],[StationID],[SYear],[SDOY],[NYrs],"
       "[Frop]) VALUES (?,'Wheat','IB001','UFGA',1995,1,1,1)",
       {otherExp});
  Exec(xdb, "INSERT INTO [Rotation_Components] ([ExpID],[RcID],[OrderNum]) VALUES (?,?,1)",
       {otherExp, kRc1 + 100});
  Exec(xdb, "INSERT INTO [Mgt_Planting] ([ExpID],[RcID],[CropMod],[SpeciesID]) VALUES (?,?,'S','MZ')",
       {otherExp, kRc1 + 100});
  QPointer<frmExp> other = OpenExpEditor(xdb, otherExp, "Wheat");
  ASSERT_TRUE(other);
  ClickTab(other->SSTab1, RotationPage);
  ASSERT_TRUE(Open());
  auto* frame = qobject_cast<QMdiSubWindow*>(FrameOf(w));
  ASSERT_NE(frame, nullptr);
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  frame->showMaximized();
  ClickTab(w->SSTab1, RotationPage);
  // Where the user sees the planting tab and the planting's EYear.
  QTabBar* tabs = w->SSTab2->tabBar();
  const QPoint tabAt = tabs->mapTo(main.get(), tabs->tabRect(0).center());
  qt::DataGrid* planting = w->Grid("Mgt_Planting").dg;
  const QModelIndex cell = planting->model()->index(0, Column(planting, "EYear"));
  const QPoint cellAt = planting->viewport()->mapTo(main.get(), planting->visualRect(cell).center());
  ASSERT_EQ(main->childAt(cellAt), planting->viewport());
  auto clickAt = [this](QPoint at) {
    QWidget* target = main->childAt(at);
    ASSERT_NE(target, nullptr);
    test::Click(target, Qt::LeftButton, {}, target->mapFrom(main.get(), at));
  };

  Click(w->cmdValidateExp);
  FrmStatus* status = StatusForm();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->windowTitle(), " Validation completed.");
  EXPECT_TRUE(frame->isMaximized());
  test::Click(status->cmdClose, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(StatusForm(), nullptr);
  EXPECT_TRUE(frame->isMaximized());
  EXPECT_EQ(main->mdiArea()->activeSubWindow(), frame);
  EXPECT_TRUE(frame->isAncestorOf(QApplication::focusWidget()));

  clickAt(tabAt);
  clickAt(cellAt);
  KeyClick(QApplication::focusWidget(), Qt::Key_F2);
  KeyClicks(QApplication::focusWidget(), "1993");
  KeyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(Count(xdb, "SELECT [EYear] FROM [Mgt_Planting] WHERE [ExpID] = ?", {kExpId}), 1993);
  EXPECT_EQ(Count(xdb, "SELECT COUNT(*) FROM [Mgt_Planting] WHERE [EYear] IS NOT NULL"), 1);
}

}  // namespace
}  // namespace kelvo::test
