// The weather file editor driven through its buttons on the offscreen
// platform: opening a file made from the template, importing DSSAT weather
// files, the station, name and year lists, locating a station by id, grid
// write-back and the messages for bad input.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "support/EditorFixture.h"
#include "support/Files.h"
#include "support/GridDriver.h"
#include "support/LostFiles.h"
#include "support/PersonInput.h"
#include "import/wth/ImportWeather.h"
#include "platform/db/Connection.h"
#include "ui/weather/frmWeather.h"
#include "ui/wiring/InstallWindows.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

const fs::path kWeather = fs::path(KELVO_SHARED_DATA_DIR) / "dssat" / "weather";

std::vector<std::string> Items(QComboBox* combo) {
  std::vector<std::string> items;
  for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
  return items;
}

class WeatherTest : public EditorTest<frmWeather> {
 protected:
  std::string wdb;
  std::vector<std::string> picked;

  void SetUp() override {
    EditorTest::SetUp();
    wdb = NewDataFile("weather.Wdb");
    frmWeather::PickImportFiles() = [this](frmWeather*) { return picked; };
  }

  frmWeather& Open() {
    form = new frmWeather();
    form->SetWdbFile(wdb);
    form->show();
    return *form;
  }

  double Count(const std::string& sql) { return test::Count(wdb, sql); }
  std::string CurrentId() { return CurrentIdOf(form); }
  static std::string CurrentIdOf(frmWeather* w) {
    db::Recordset& rs = w->Dc_Stations->Recordset();
    if (rs.Bof() || rs.Eof()) return "<none>";
    return rs.GetValue("StationID").ToText();
  }

  // Imports one shared weather file under the id through the Import button;
  // false without the shared data.
  bool Import(const std::string& name, const std::string& id, bool stationExists = false) {
    if (!fs::exists(kWeather / name)) return false;
    picked = {(kWeather / name).string()};
    ui.answers = {ui::Answer::Yes};
    if (stationExists) ui.answers.push_back(ui::Answer::Yes);
    ui.inputs = {id};
    ui.messages.clear();
    Click(form->cmdImport);
    return true;
  }
};

TEST_F(WeatherTest, OpensThroughTheShellWithEmptyLists) {
  Main();
  InstallWeatherEditor();
  WindowCaller caller(main.get());
  bool ok = false;
  OpenDataFile(&caller, wdb, ok);
  ASSERT_TRUE(ok) << (ui.messages.empty() ? "" : ui.messages.back().text);
  QMdiSubWindow* sub = main->FindChild(DataFileCaption(DataFileKind::Weather, wdb));
  ASSERT_NE(sub, nullptr);
  auto* w = qobject_cast<frmWeather*>(sub->widget());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->WdbFile(), wdb);
  EXPECT_EQ(Items(w->cboState), std::vector<std::string>{"All"});
  EXPECT_EQ(Items(w->cboStation), std::vector<std::string>{"All"});
  EXPECT_EQ(w->Dc_Stations->Recordset().RecordCount(), 0);
  EXPECT_EQ(w->lblStationsPos->text().toStdString(), " 0 of  0");
  EXPECT_FALSE(w->Dc_Wth->HasRecordset());
  ASSERT_EQ(DataFileHooks().openEditors(EditorList::Stations).size(), 1u);
}

TEST_F(WeatherTest, ImportListsTheStationItsDaysAndYears) {
  Open();
  // The message that tells the import's end shows over the window's own
  // caption, not the import's last progress ("Updating data tables...").
  const std::string caption = form->windowTitle().toStdString();
  std::vector<std::string> captionsAtBoxes;
  ui.onMessage = [&](const ui::ScriptedUi::Message&) {
    captionsAtBoxes.push_back(form->windowTitle().toStdString());
  };
  if (!Import("ITHY7501.WTH", "ITHY")) GTEST_SKIP() << "no shared DSSAT data";
  ui.onMessage = nullptr;
  ASSERT_FALSE(ui.messages.empty());
  ASSERT_FALSE(captionsAtBoxes.empty());
  EXPECT_EQ(captionsAtBoxes.back(), caption);
  EXPECT_EQ(form->Dc_Stations->Recordset().RecordCount(), 1);
  EXPECT_EQ(CurrentId(), "ITHY");
  EXPECT_EQ(form->Dc_Stations->Recordset().GetValue("Station_Name").ToText(), "Hyderabad,India");
  EXPECT_EQ(Items(form->cboState), (std::vector<std::string>{"All", "Hyderabad,India"}));
  EXPECT_EQ(form->Dc_SI->Recordset().RecordCount(), 12);
  EXPECT_EQ(form->Dc_Wth->Recordset().RecordCount(), 365);
  EXPECT_EQ(Items(form->cboYr), (std::vector<std::string>{"All", "1975"}));
  EXPECT_EQ(form->Dc_Wth->Recordset().GetValue("DOY").AsInteger(), 1);

  // Importing it again updates the days, it adds none.
  Import("ITHY7501.WTH", "ITHY", true);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Weather]"), 365);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Stations]"), 1);
}

// The window's weather file replaced by another file while the window
// shows it (removed and a copy put at its name before Import... is pressed,
// or swapped while the import writes), or removed: the window stops showing
// the lost file and its stations, says so once, and shows the file now at
// the name (or none); an import it had begun fails as the file left its
// name. The file put at the name is read, never written.
TEST_F(WeatherTest, AWindowWhoseFileLeftItsNameShowsTheFileAtTheName) {
  const std::string theirs = NewDataFile("theirs.Wdb");
  const auto station = [](const std::string& file, const char* id, int days) {
    db::Connection c(file);
    c.Execute("INSERT INTO [Stations] ([StationID], [Station_Name]) VALUES (?, ?)",
              {std::string(id), std::string(id) + " station"});
    for (int d = 1; d <= days; ++d)
      c.Execute("INSERT INTO [Weather] ([StationID], [Year], [DOY]) VALUES (?, 1982, ?)",
                {std::string(id), d});
  };
  station(theirs, "THRS", 3);
  const std::string theirBytes = Bytes(theirs);
  const std::string wth = dir / "NEW.WTH";
  std::ofstream(wth) << "*WEATHER DATA : New\n\n@ INSI      LAT     LONG  ELEV   TAV   AMP\n"
                        "  NEWS   29.630  -82.370    10  20.9  13.0\n@DATE  SRAD  TMAX  TMIN  RAIN\n"
                        "82001   5.9  24.4  15.6  19.0\n";
  int picks = 0;
  frmWeather::PickImportFiles() = [&](frmWeather*) {
    ++picks;
    return std::vector<std::string>{wth};
  };
  Main();
  InstallWeatherEditor();
  int n = 0;
  for (const LostMoment& c : kImportMoments) {
    SCOPED_TRACE(c.what);
    const std::string mine = NewDataFile("mine" + std::to_string(++n) + ".Wdb");
    station(mine, "MINE", 2);
    WindowCaller caller(main.get());
    bool ok = false;
    OpenDataFile(&caller, mine, ok);
    ASSERT_TRUE(ok);
    auto* w = qobject_cast<frmWeather*>(
        main->FindChild(DataFileCaption(DataFileKind::Weather, mine))->widget());
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Dc_Stations->Recordset().RecordCount(), 1);
    ASSERT_EQ(w->Dc_Wth->Recordset().RecordCount(), 2);
    picks = 0;
    ui.messages.clear();
    ui.answers = {ui::Answer::Yes};
    ui.inputs = {std::string("NEWS")};
    {
      const NameTaken taken(w, c.at, mine, theirs, "Opening weather file...");
      Click(w->cmdImport, Qt::LeftButton);
    }
    Flush();
    const std::string replaced = ReplacedWords("weather", mine);
    const std::vector<std::string> told = MessageTexts();
    switch (c.at) {
      case LostAt::BeforeCommand:
        EXPECT_EQ(told, std::vector<std::string>{replaced});
        EXPECT_EQ(picks, 0) << "an import was begun";
        break;
      case LostAt::WhileWriting:
        ASSERT_EQ(told.size(), 3u) << ::testing::PrintToString(told);
        EXPECT_EQ(told[1].rfind("Import failed.", 0), 0u) << told[1];
        EXPECT_NE(told[1].find("is no longer the file at its name"), std::string::npos) << told[1];
        EXPECT_EQ(told[2], replaced);
        break;
      case LostAt::Removed:
        EXPECT_EQ(told, std::vector<std::string>{GoneWords("weather", mine)});
        EXPECT_EQ(picks, 0) << "an import was begun";
        break;
    }
    if (c.at == LostAt::Removed) {
      for (qt::DataGrid* g : {w->Dg_Stations, w->Dg_SI, w->Dg_Wth, w->DG_Hour})
        EXPECT_EQ(g->model()->rowCount(), 0) << g->objectName().toStdString();
      EXPECT_EQ(w->cboState->count(), 0);
    } else {
      EXPECT_EQ(CurrentIdOf(w), "THRS");
      EXPECT_EQ(w->Dc_Stations->Recordset().RecordCount(), 1);
      EXPECT_EQ(w->Dc_Wth->Recordset().RecordCount(), 3);
      EXPECT_EQ(Items(w->cboState), (std::vector<std::string>{"All", "THRS station"}));
      EXPECT_TRUE(Bytes(mine) == theirBytes) << "the file put at the name was written";
    }
    EXPECT_EQ(test::Count(mine + ".mine", "SELECT COUNT(*) FROM [Weather] WHERE [StationID] = "
                                          "'MINE'"),
              2);
    Click(w->cmdClose);
    Flush();
  }
}

TEST_F(WeatherTest, FiltersAndLocateFollowTheStations) {
  Open();
  if (!Import("ITHY7501.WTH", "ITHY")) GTEST_SKIP() << "no shared DSSAT data";
  ASSERT_TRUE(Import("ITHY7601.WTH", "ITH2"));
  ASSERT_TRUE(Import("GAGR9626.WTH", "GAGR"));
  EXPECT_EQ(Items(form->cboState),
            (std::vector<std::string>{"All", "GRIFFIN,GEORGIA,USA", "Hyderabad,India"}));

  // A name shared by two stations is listed once and shows both.
  form->cboState->setCurrentIndex(2);
  form->cboState_Click();
  EXPECT_EQ(form->Dc_Stations->Recordset().RecordCount(), 2);
  EXPECT_EQ(Items(form->cboStation), (std::vector<std::string>{"All", "Hyderabad,India"}));
  form->cboState->setCurrentIndex(0);
  form->cboState_Click();
  EXPECT_EQ(form->Dc_Stations->Recordset().RecordCount(), 3);

  // Locate, also of the first row, refreshes the details.
  form->SetStationID("ITH2");
  EXPECT_EQ(CurrentId(), "ITH2");
  EXPECT_EQ(form->Dc_Wth->Recordset().RecordCount(), 366);
  form->SetStationID("ITHY");
  EXPECT_EQ(CurrentId(), "ITHY");
  EXPECT_EQ(form->Dc_Wth->Recordset().RecordCount(), 365);
  // Letter case counts: no row, and the details stay.
  form->SetStationID("ith2");
  EXPECT_EQ(CurrentId(), "<none>");
  EXPECT_EQ(form->Dc_Wth->Recordset().RecordCount(), 365);

  // The year filter of a station with several years.
  form->SetStationID("GAGR");
  ASSERT_GT(form->cboYr->count(), 2);
  const long all = form->Dc_Wth->Recordset().RecordCount();
  form->cboYr->setCurrentIndex(2);
  form->FilterWeatherYear();
  const long year = form->cboYr->itemText(2).toLong();
  db::Recordset& rs = form->Dc_Wth->Recordset();
  EXPECT_LT(rs.RecordCount(), all);
  EXPECT_EQ(rs.GetValue("Year").AsInteger(), year);
  EXPECT_EQ(rs.GetValue("DOY").AsInteger(), 1);
  form->cboYr->setCurrentIndex(0);
  form->FilterWeatherYear();
  EXPECT_EQ(form->Dc_Wth->Recordset().RecordCount(), all);

  // The finders see the listed station ids.
  std::optional<OpenEditorList> list = form->StationList();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->keys, (std::vector<std::string>{"ITHY", "ITH2", "GAGR"}));
}

TEST_F(WeatherTest, StationEditsAreWrittenAfterTheEdit) {
  Open();
  if (!Import("ITHY7501.WTH", "ITHY")) GTEST_SKIP() << "no shared DSSAT data";
  TypeInto(form->Dg_Stations, 0, "Station_Name", "Hyderabad X");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Stations] WHERE [Station_Name] = 'Hyderabad X'"),
            1);

  // A storm intensity is written with the edit, so a change of station loses nothing.
  qt::RecordsetModel* si = form->Dg_SI->Model();
  ASSERT_TRUE(si->setData(si->index(0, 2), "0.5", Qt::EditRole));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Storm_Intensity] WHERE [Month] = 1 AND [SIValue] = 0.5"),
            1);

  // A day that the station has already is refused: a message, and the
  // stored days stay as they were.
  qt::RecordsetModel* days = form->Dg_Wth->Model();
  int doy = -1;
  for (int c = 0; c < days->columnCount(); ++c)
    if (days->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == "DOY") doy = c;
  ASSERT_GE(doy, 0);
  ui.messages.clear();
  ASSERT_TRUE(days->setData(days->index(0, doy), "2", Qt::EditRole));
  EXPECT_FALSE(form->Dg_Wth->Commit());
  EXPECT_FALSE(ui.messages.empty());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Weather] WHERE [DOY] = 1"), 1);
  EXPECT_EQ(Count("SELECT COUNT(DISTINCT [DOY]) FROM [Weather]"), 365);
}

TEST_F(WeatherTest, BadInputIsReportedAndLosesNothing) {
  Open();
  // A file that is not a weather file is refused whole.
  const std::string fake = dir / "FAKE.WTH";
  WriteFile(fake, "*SOILS: not weather\r\n@ INSI LAT\r\n");
  picked = {fake};
  ui.answers = {ui::Answer::Yes};
  ui.inputs = {std::string("FAKE")};
  Click(form->cmdImport);
  bool refused = false;
  for (const auto& m : ui.messages)
    refused = refused || m.text.find(wth::kNotAWthFile) != std::string::npos;
  EXPECT_TRUE(refused);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Stations]"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [Weather]"), 0);

  // Files of another extension are not read.
  ui.messages.clear();
  picked = {dir / "notes.txt"};
  Click(form->cmdImport);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{
                                "All selected files must have 'wth' file extension.  Please reselect."});

  // A missing file keeps the window on its file.
  ui.messages.clear();
  form->SetWdbFile(dir / "missing.Wdb");
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"Weather file not found: " + (dir / "missing.Wdb")});
  EXPECT_EQ(form->WdbFile(), wdb);
}

// A file whose day tables cannot be read (a damaged or hand-made file) shows
// its stations and says the days could not be shown, rather than keeping
// another station's days in the grids without a word.
TEST_F(WeatherTest, DaysThatCannotBeReadAreReportedAndTheStationsStay) {
  {
    db::Connection conn(wdb);
    conn.Execute("INSERT INTO [Stations] ([StationID]) VALUES ('ABCD')");
    conn.Execute("DROP TABLE [HourlyRain]");
  }
  ui.messages.clear();
  Open();
  Flush();
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages[0].text.rfind("The station's days could not be shown: ", 0), 0u)
      << ui.messages[0].text;
  EXPECT_EQ(ui.messages[0].text.find(wdb), std::string::npos);
  EXPECT_EQ(CurrentId(), "ABCD");
}

TEST_F(WeatherTest, TheShellPositionsOnAStationAndFileOpensAnother) {
  if (!fs::exists(kWeather / "ITHY7501.WTH")) GTEST_SKIP() << "no shared DSSAT data";
  Main();
  InstallWeatherEditor();
  bool ok = false;
  ShowStationInForm(wdb, "", ok);
  ASSERT_TRUE(ok);
  form = qobject_cast<frmWeather*>(
      main->FindChild(DataFileCaption(DataFileKind::Weather, wdb))->widget());
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(Import("ITHY7501.WTH", "ITHY"));
  ASSERT_TRUE(Import("ITHY7601.WTH", "ITH2"));
  ShowStationInForm(wdb, "ITH2", ok);
  EXPECT_EQ(CurrentId(), "ITH2");
  EXPECT_EQ(Items(form->cboYr), (std::vector<std::string>{"All", "1976"}));

  // File: opens the chosen file in the same window, which is then captioned
  // and found by that file; the first file opens in a window of its own.
  const std::string other = dir / "other.Wdb";
  fs::copy_file(prog + "/Template.Wdb", other);
  ui.openFiles = {other};
  Click(form->cmdFile);
  ASSERT_FALSE(ui.fileDialogs.empty());
  EXPECT_EQ(ui.fileDialogs.back().title, "Select weather file...");
  EXPECT_EQ(form->WdbFile(), other);
  EXPECT_EQ(form->Dc_Stations->Recordset().RecordCount(), 0);
  EXPECT_EQ(form->windowTitle().toStdString(), DataFileCaption(DataFileKind::Weather, other));
  ShowStationInForm(other, "", ok);
  ShowStationInForm(wdb, "ITHY", ok);
  ShowStationInForm(other, "", ok);
  ShowStationInForm(wdb, "", ok);
  int weatherWindows = 0;
  for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
    if (qobject_cast<frmWeather*>(sub->widget())) ++weatherWindows;
  EXPECT_EQ(weatherWindows, 2);
  QMdiSubWindow* first = main->FindChild(DataFileCaption(DataFileKind::Weather, wdb));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(qobject_cast<frmWeather*>(first->widget())->WdbFile(), wdb);
  EXPECT_EQ(main->FindChild(DataFileCaption(DataFileKind::Weather, other))->widget(), form);

  // Choosing in one window the file the other shows brings that window forward.
  ui.openFiles = {wdb};
  Click(form->cmdFile);
  EXPECT_EQ(form->WdbFile(), other);
  EXPECT_EQ(main->mdiArea()->activeSubWindow(), first);
  // A file of another kind is named as such, without a statement; the
  // window keeps its file.
  const std::string soil = dir / "soil.Sdb";
  fs::copy_file(prog + "/Template.Sdb", soil);
  ui.messages.clear();
  ui.openFiles = {soil};
  Click(form->cmdFile);
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"The file '" + soil + "' is not a weather file (*.Wdb)."});
  EXPECT_EQ(form->WdbFile(), other);
  form = nullptr;  // the main window closes it
}

}  // namespace
}  // namespace kelvo::test
