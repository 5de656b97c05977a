// Windows that open or change a data file by a path kept elsewhere (the
// experiment's soil and weather files, the file a list, an editor or the
// measured-data window shows) and the run status window's saved log never
// take one of the program's own files for a user's, whatever name reaches
// it: a symbolic link, a second link of the file, or a link to the program
// folder made after the window took the name. Each says so before any
// question or dialog, naming where the link leads, and the program's file
// keeps its bytes. A user's own files are shown as before.
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "ProgramFixture.h"
#include "support/GridDriver.h"
#include "support/OwnFileWays.h"
#include "support/PersonInput.h"
#include "ui/refdata/frmMsdData.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

constexpr double kMaize = 20010101000000;

class OwnFileRoads : public ProgramWindows {
 protected:
  std::string user = dir / "user";

  void SetUp() override {
    ProgramWindows::SetUp();
    fs::create_directories(user);
  }

  // The ways to the program's file `own` (support/OwnFileWays.h); the
  // refusal of a way's name, ending as the command words it.
  std::vector<OwnFileWay> WaysTo(const std::string& own, const std::string& ext) const {
    return OwnFileWays(prog, user, own, ext);
  }
  std::vector<std::string> Refusal(const std::string& path, const std::string& own,
                                   const std::string& ending) const {
    return {OwnFileLinkWords(prog, path, own) + ending};
  }
  // A user's file at the way's name, copied from the template of `ext`.
  void UserFileAt(const OwnFileWay& way, const std::string& ext) {
    fs::create_directories(fs::path(way.path).parent_path());
    fs::copy_file(prog + "/Template" + ext, way.path);
  }
  // The name, shown in a window, now leads to the program's file.
  static void Repoint(const OwnFileWay& way) {
    fs::remove_all(way.link);
    way.make();
  }
  void Press(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
    ui.messages.clear();
    ui.fileDialogs.clear();
    Click(button);
    Flush();
  }
  template <class Window>
  int Shown() {
    int count = 0;
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
      if (qobject_cast<Window*>(sub->widget())) ++count;
    return count;
  }
  void CloseAll() {
    main->mdiArea()->closeAllSubWindows();
    Flush();
  }
};

// The editor's Set... buttons do not take a name that leads to the program's
// soil or weather template, and its View buttons do not show the file a
// stored name now leads to (the version check and the editor would take the
// template for the user's file). A user's file with a second name of its own
// is taken and shown.
TEST_F(OwnFileRoads, TheExperimentEditorNeitherTakesNorShowsThemAsItsSoilOrWeatherFile) {
  frmListExp* list = MaizeList();
  ASSERT_NE(list, nullptr);
  const std::string xdb = list->lblXdbFile();
  {
    db::Connection c(xdb);
    c.Execute("UPDATE [Experiments] SET [SoilID] = 'IB001', [StationID] = 'UFGA'");
  }
  const std::string soilTemplate = Bytes(prog + "/Template.Sdb");
  const std::string weatherTemplate = Bytes(prog + "/Template.Wdb");
  const std::vector<OwnFileWay> soilWays = WaysTo("Template.Sdb", ".Sdb");
  const std::vector<OwnFileWay> weatherWays = WaysTo("Template.Wdb", ".Wdb");
  for (std::size_t i = 0; i < soilWays.size(); ++i) {
    SCOPED_TRACE(soilWays[i].what);
    frmExp* editor = OpenExpEditor(xdb, kMaize, "Maize");
    ASSERT_NE(editor, nullptr);
    struct Road {
      const OwnFileWay& way;
      const char *own, *ext;
      QPushButton *set, *view;
      QLabel* label;
    };
    const Road roads[] = {
        {soilWays[i], "Template.Sdb", ".Sdb", editor->cmdSelectSoil, editor->cmdViewSoil,
         editor->lblSdbFile},
        {weatherWays[i], "Template.Wdb", ".Wdb", editor->CmdSelectWeather, editor->cmdViewWeather,
         editor->lblWdbFile},
    };
    // The user's files, taken with Set...
    for (const Road& road : roads) {
      UserFileAt(road.way, road.ext);
      ui.openFiles = {road.way.path};
      Press(road.set);
      EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
      EXPECT_EQ(road.label->text().toStdString(), road.way.path);
    }
    for (const Road& road : roads) {
      SCOPED_TRACE(road.own);
      Repoint(road.way);
      Press(road.view);
      EXPECT_EQ(MessageTexts(), Refusal(road.way.path, road.own, " and cannot be opened."));
      ui.openFiles = {road.way.path};
      Press(road.set);
      EXPECT_EQ(MessageTexts(), Refusal(road.way.path, road.own, " and cannot be opened."));
    }
    EXPECT_EQ(Shown<frmSoils>(), 0) << "the soil template was shown";
    EXPECT_EQ(Shown<frmWeather>(), 0) << "the weather template was shown";
    CloseAll();
  }
  EXPECT_TRUE(Bytes(prog + "/Template.Sdb") == soilTemplate);
  EXPECT_TRUE(Bytes(prog + "/Template.Wdb") == weatherTemplate);

  // A user's soil file with a second name of its own.
  const std::string own = user + "/Own.Sdb";
  fs::copy_file(prog + "/Template.Sdb", own);
  {
    db::Connection c(own);
    c.Execute("INSERT INTO [Soil_Base] ([SoilID]) VALUES ('IB001')");
  }
  fs::create_hard_link(own, user + "/Also.Sdb");
  frmExp* editor = OpenExpEditor(xdb, kMaize, "Maize");
  ASSERT_NE(editor, nullptr);
  ui.openFiles = {own};
  Press(editor->cmdSelectSoil);
  Press(editor->cmdViewSoil);
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
  EXPECT_EQ(Shown<frmSoils>(), 1);
}

// A list and an editor whose file's name now leads to the experiment
// template: their Measured data buttons open no measured-data window on it
// (the window writes the experiment's notes and offers to add data), and
// the measured-data window opened before does not import into it.
TEST_F(OwnFileRoads, NoMeasuredDataIsOpenedOrImportedThroughAFileThatNowLeadsToTheTemplate) {
  const std::string templateBytes = Bytes(prog + "/Template.Xdb");
  for (const OwnFileWay& way : WaysTo("Template.Xdb", ".Xdb")) {
    SCOPED_TRACE(way.what);
    UserFileAt(way, ".Xdb");
    {
      db::Connection c(way.path);
      c.Execute("INSERT INTO [Experiments] ([ExpID], [Title]) VALUES (?, 'Maize')", {kMaize});
    }
    auto* list = OpenExisting<frmListExp>(way.path);
    ASSERT_NE(list, nullptr);
    frmExp* editor = OpenExpEditor(way.path, kMaize, "Maize");
    ASSERT_NE(editor, nullptr);
    Press(list->cmdMsdData);
    ASSERT_EQ(Shown<frmMsdData>(), 1);
    auto* msd = Child<frmMsdData>();

    Repoint(way);
    Press(msd->cmdImport);
    EXPECT_EQ(MessageTexts(), Refusal(way.path, "Template.Xdb", " and cannot be changed."));
    EXPECT_TRUE(ui.fileDialogs.empty()) << "Import... asked for a file first";
    msd->close();
    Flush();
    ASSERT_EQ(Shown<frmMsdData>(), 0);
    for (QPushButton* button : {list->cmdMsdData, editor->cmdMsddata}) {
      SCOPED_TRACE(button == list->cmdMsdData ? "the list's" : "the editor's");
      Press(button);
      EXPECT_EQ(MessageTexts(), Refusal(way.path, "Template.Xdb", " and cannot be opened."));
      EXPECT_EQ(Shown<frmMsdData>(), 0);
    }
    EXPECT_TRUE(Bytes(prog + "/Template.Xdb") == templateBytes) << "the template was written";
    CloseAll();
  }
}

// A soil editor, the soil builder it hands its file to, and a weather editor
// whose file's name now leads to the program's template: Import... and
// Build refuse before their dialog or first question.
TEST_F(OwnFileRoads, NoSoilOrWeatherIsImportedOrBuiltIntoAFileThatNowLeadsToATemplate) {
  const std::string soilTemplate = Bytes(prog + "/Template.Sdb");
  const std::string weatherTemplate = Bytes(prog + "/Template.Wdb");
  int picked = 0;
  frmWeather::PickImportFiles() = [&picked](frmWeather*) {
    ++picked;
    return std::vector<std::string>{};
  };
  const std::vector<OwnFileWay> soilWays = WaysTo("Template.Sdb", ".Sdb");
  const std::vector<OwnFileWay> weatherWays = WaysTo("Template.Wdb", ".Wdb");
  for (std::size_t i = 0; i < soilWays.size(); ++i) {
    const OwnFileWay &soil = soilWays[i], &weather = weatherWays[i];
    SCOPED_TRACE(soil.what);
    UserFileAt(soil, ".Sdb");
    UserFileAt(weather, ".Wdb");
    auto* soils = OpenExisting<frmSoils>(soil.path);
    auto* weatherWindow = OpenExisting<frmWeather>(weather.path);
    ASSERT_TRUE(soils && weatherWindow);
    Repoint(soil);
    Repoint(weather);
    const std::vector<std::string> soilRefusal =
        Refusal(soil.path, "Template.Sdb", " and cannot be changed.");

    Press(soils->cmdImport);
    EXPECT_EQ(MessageTexts(), soilRefusal) << "the soil editor's Import...";
    EXPECT_TRUE(ui.fileDialogs.empty()) << "Import... asked for a file first";
    picked = 0;
    Press(weatherWindow->cmdImport);
    EXPECT_EQ(MessageTexts(), Refusal(weather.path, "Template.Wdb", " and cannot be changed."))
        << "the weather editor's Import...";
    EXPECT_EQ(picked, 0) << "Import... asked for files first";

    // The builder, with a soil typed in and every question's answer ready.
    Press(soils->cmdExpert_Soil_Builder);
    auto* builder = Child<frmBuildSoil>();
    ASSERT_NE(builder, nullptr);
    ASSERT_EQ(builder->SdbFile(), soil.path);
    Press(builder->cmdAddSoil);
    TypeInto(builder->Dg_SBase, 0, "SoilID", "BUILT1");
    builder->cboNumLayers->setFocus();
    KeyClicks(builder->cboNumLayers, "1");
    for (const auto& [column, value] :
         {std::pair{"Zlyr", "30"}, {"Clay", "20"}, {"Silt", "40"}, {"BD", "1.4"}, {"OC", "1"}})
      TypeInto(builder->Dg1, 0, column, value);
    ui.inputs = {"120", "30", "8000", "5", "2", "10"};
    ui.inputPrompts.clear();
    Press(builder->cmdOK);
    EXPECT_EQ(MessageTexts(), soilRefusal) << "the builder's Build";
    EXPECT_TRUE(ui.inputPrompts.empty()) << "Build asked its questions first";
    ui.inputs.clear();
    builder->close();
    CloseAll();
  }
  EXPECT_TRUE(Bytes(prog + "/Template.Sdb") == soilTemplate) << "the soil template was written";
  EXPECT_TRUE(Bytes(prog + "/Template.Wdb") == weatherTemplate)
      << "the weather template was written";
}

// Save As of the run status window's log: the program's own files by their
// names and by each way to one are refused before the question that comes
// before a file is replaced; a new file of the user's is written.
TEST_F(OwnFileRoads, TheRunLogIsNeverSavedOverThem) {
  AddEventLine("Run started");
  RunStatus& status = StatusWindow();
  status.SetButtonEnabled(StatusButton::cmdSaveAs, true);
  status.Show();
  Flush();
  FrmStatus* form = StatusForm();
  ASSERT_NE(form, nullptr);
  const std::string overwritten =
      " and cannot be overwritten.  Please specify another file name.";
  struct Case {
    std::string path;
    std::string refusal;
  };
  std::vector<Case> cases = {
      {prog + "/kelvo.ddb", "The file '" + prog + "/Kelvo.Ddb' is one of Kelvo's own files" +
                                overwritten},
      {prog + "/Template.Xdb",
       "Template files cannot be created or overwritten.  Please specify another file name."},
  };
  for (const OwnFileWay& way : WaysTo("Kelvo.Udb", ".Txt")) {
    way.make();
    cases.push_back({way.path, OwnFileLinkWords(prog, way.path, "Kelvo.Udb") + overwritten});
  }
  const std::string ddb = Bytes(prog + "/Kelvo.Ddb"), udb = Bytes(prog + "/Kelvo.Udb");
  const std::string xdb = Bytes(prog + "/Template.Xdb");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ui.saveFiles = {c.path};
    ui.answers = {ui::Answer::Yes};  // a question, were one asked, would be answered Yes
    Press(form->cmdSaveAs);
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_FALSE(ui.fileDialogs[0].overwritePrompt) << "the dialog asks before the refusal";
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.refusal});
    EXPECT_TRUE(Bytes(prog + "/Kelvo.Ddb") == ddb && Bytes(prog + "/Kelvo.Udb") == udb &&
                Bytes(prog + "/Template.Xdb") == xdb)
        << "a program file was written";
  }
  ui.answers.clear();
  ui.saveFiles = {user + "/log.Txt"};
  Press(form->cmdSaveAs);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"File saved."});
  EXPECT_EQ(Bytes(user + "/log.Txt"), "Run started\r\n");
}

}  // namespace
}  // namespace kelvo::test
