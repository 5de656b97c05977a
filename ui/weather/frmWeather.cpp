// The weather file editor window (see frmWeather.h).
#include "ui/weather/frmWeather.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>


#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/Util.h"
#include "import/wth/ImportWeather.h"
#include "platform/db/Connection.h"
#include "platform/db/Failure.h"
#include "platform/ui/Ui.h"
#include "ui/common/ChartWindows.h"
#include "ui/common/DataHelp.h"
#include "ui/common/EditorGrids.h"
#include "ui/common/FileEditor.h"
#include "ui/common/GridPattern.h"
#include "ui/common/KeyColumn.h"
#include "ui/common/LostFile.h"
#include "ui/common/WindowUtil.h"

namespace kelvo {

namespace {

constexpr const char* kAll = "All";

// The combo's choice after "All"; empty for "All" or no choice.
std::string ChosenName(QComboBox* combo) {
  if (combo->currentIndex() < 1) return "";
  return combo->currentText().toStdString();
}

}  // namespace

std::function<std::vector<std::string>(frmWeather*)>& frmWeather::PickImportFiles() {
  static std::function<std::vector<std::string>(frmWeather*)> pick;
  return pick;
}

frmWeather::frmWeather(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("frmWeather");
  qt::DataControl::SetSuppressFlag(&SuppressDataEvents);
  resize(Px(12350), Px(8450));

  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();  // PicTop
  const EditorToolStrip strip =
      BuildToolStrip(this, top, "Select weather file.", "Import DSSAT format weather file.", "Show.hide data field help.");
  cmdClose = strip.cmdClose;
  cmdFile = strip.cmdFile;
  lblWdbFile = strip.fileLabel;
  cmdImport = strip.cmdImport;
  cmdDataHelp = strip.cmdDataHelp;
  cmdHelp = strip.cmdHelp;
  cmdHelp->hide();
  outer->addLayout(top);

  Dc_Stations = new qt::DataControl(this);
  Dc_SI = new qt::DataControl(this);
  Dc_Wth = new qt::DataControl(this);
  Dc_Hour = new qt::DataControl(this);

  auto* body = new QHBoxLayout();
  auto* frame = new QVBoxLayout();  // Frame1

  // Stations with their filters, storm intensities beside them.
  auto* stationBar = new QHBoxLayout();
  lblStationsPos = PositionLabel(this);
  stationBar->addWidget(lblStationsPos);
  stationBar->addWidget(new QLabel("State/Country:", this));
  cboState = new QComboBox(this);
  cboState->setMinimumWidth(61);
  stationBar->addWidget(cboState);
  stationBar->addWidget(new QLabel("Station:", this));
  cboStation = new QComboBox(this);
  cboStation->setMinimumWidth(137);
  stationBar->addWidget(cboStation);
  stationBar->addStretch();
  frame->addLayout(stationBar);
  auto* stationRow = new QHBoxLayout();
  Dg_Stations = new qt::DataGrid(this);
  Dg_Stations->setObjectName("Dg_Stations");
  Dg_Stations->SetTag("Stations");
  Dg_Stations->setWindowTitle("Stations");
  Dg_Stations->SetDataControl(Dc_Stations);
  stationRow->addWidget(Dg_Stations, 3);
  Dg_SI = new qt::DataGrid(this);
  Dg_SI->setObjectName("Dg_SI");
  Dg_SI->SetTag("Storm_Intensity");
  Dg_SI->setWindowTitle("Storm Intensity");
  Dg_SI->SetDataControl(Dc_SI);
  stationRow->addWidget(Dg_SI, 1);
  frame->addLayout(stationRow, 2);

  auto* wthBar = new QHBoxLayout();
  lblWthPos = PositionLabel(this);
  wthBar->addWidget(lblWthPos);
  wthBar->addWidget(new QLabel("Daily Weather Data", this));
  wthBar->addStretch();
  wthBar->addWidget(new QLabel("Year:", this));
  cboYr = new QComboBox(this);
  cboYr->setMinimumWidth(73);
  wthBar->addWidget(cboYr);
  frame->addLayout(wthBar);
  Dg_Wth = new qt::DataGrid(this);
  Dg_Wth->setObjectName("Dg_Wth");
  Dg_Wth->SetTag("Weather");
  Dg_Wth->setWindowTitle("Daily Weather Data");
  Dg_Wth->SetDataControl(Dc_Wth);
  frame->addWidget(Dg_Wth, 3);

  auto* hourBar = new QHBoxLayout();
  lblHourPos = PositionLabel(this);
  hourBar->addWidget(lblHourPos);
  hourBar->addWidget(new QLabel("Hourly Weather Data", this));
  hourBar->addStretch();
  BuildRowButtons(stationBar, wthBar, hourBar);
  frame->addLayout(hourBar);
  DG_Hour = new qt::DataGrid(this);
  DG_Hour->setObjectName("DG_Hour");
  DG_Hour->SetTag("HourlyRain");
  DG_Hour->setWindowTitle("Hourly Weather Data");
  DG_Hour->SetDataControl(Dc_Hour);
  frame->addWidget(DG_Hour, 3);
  body->addLayout(frame, 1);

  PicHelp = new DataHelpPane(DataHelpPane::Kind::Editor, this);
  PicHelp->hide();
  body->addWidget(PicHelp);
  outer->addLayout(body, 1);

  // The station id is the key the other tables hang on: typed into the
  // station grid it renames the station with its rows; the other grids
  // refuse it.
  GuardKeyColumn(Dg_Stations, "StationID",
                 [this](long long dbnum, const std::string& id) { RenameStation(dbnum, id); });
  for (qt::DataGrid* g : {Dg_Wth, DG_Hour})
    GuardKeyColumn(g, "StationID", [](long long, const std::string&) {
      ui::MsgBox("A record belongs to the station selected above; its station id cannot be "
                 "changed here.",
                 ui::Buttons::OK, ui::Icon::Information);
    });
  using Commit = GridPatternOptions::Commit;
  for (qt::DataGrid* g : {Dg_Stations, Dg_SI, Dg_Wth, DG_Hour}) {
    HideRowNumber(g);
    GridPatternOptions o;
    // Stations are written after each cell edit and on Enter; daily and
    // hourly rows on Enter and on leaving the grid. Storm intensities are
    // written after each edit too, so that a change is never dropped when
    // the station changes. Enter writes back and stays in its cell.
    o.commit = (g == Dg_Wth || g == DG_Hour) ? Commit::OnEnterAndLeave
               : g == Dg_Stations            ? Commit::AfterEditAndOnEnter
                                             : Commit::AfterEdit;
    o.enterToTab = false;
    o.helpOnHeadClick = g != Dg_Wth;  // the daily grid's header click also selects columns to chart
    o.helpOnlyWhenNotSuppressed = g == Dg_Wth || g == DG_Hour;
    // A station row deleted by the grid takes everything it owns with it.
    o.confirmDelete = g != Dg_Stations;
    AttachGridPattern(g, PicHelp, o);
  }
  connect(Dg_Stations, &qt::DataGrid::BeforeDelete, this, [this](bool* cancel) {
    *cancel = true;
    DeleteStation();
  });
  connect(Dg_Wth, &qt::DataGrid::HeadClick, this, [this](int) { SelectChartColumns(); });

  auto caption = [](QLabel* label, qt::DataControl* dc) {
    label->setText(QString::fromStdString(PositionCaption(dc)));
  };
  connect(Dc_Stations, &qt::DataControl::MoveComplete, this, [this] { ShowStationDetails(); });
  for (const auto& pair : {std::pair{lblWthPos, Dc_Wth}, std::pair{lblHourPos, Dc_Hour}}) {
    QLabel* label = pair.first;
    qt::DataControl* dc = pair.second;
    connect(dc, &qt::DataControl::PositionChanged, this, [=](long) { caption(label, dc); });
    connect(dc, &qt::DataControl::RowsReset, this, [=] { caption(label, dc); });
  }
  connect(cboState, &QComboBox::activated, this, [this](int) { cboState_Click(); });
  connect(cboStation, &QComboBox::activated, this, [this](int) { cboStation_Click(); });
  connect(cboYr, &QComboBox::activated, this, [this](int) { FilterWeatherYear(); });

  connect(cmdClose, &QPushButton::clicked, this, [this] { CmdClose_Click(); });
  connect(cmdFile, &QPushButton::clicked, this, [this] { ChooseWeatherFile(); });
  connect(cmdImport, &QPushButton::clicked, this, [this] { ImportWeatherFiles(); });
  connect(cmdDataHelp, &QPushButton::clicked, this, [this] { PicHelp->Toggle(cmdDataHelp); });
  connect(cmdHelp, &QPushButton::clicked, this,
          [] { ShowHelpTopic("Weather Data Form: General Information"); });
  ConnectRowButtons();
  lostFile_ = new LostFileWatch(
      this, DataFileKind::Weather, [this] { return WdbFile(); },
      {Dc_Stations, Dc_SI, Dc_Wth, Dc_Hour}, [this] { OpenWeatherDatabase(); });

  usable_ = LoadEditorDictionary(this, PicHelp, cmdDataHelp);
}

void frmWeather::CommitGrids() {
  for (qt::DataGrid* g : {Dg_Stations, Dg_SI, Dg_Wth, DG_Hour})
    if (g->Control()->HasRecordset()) g->Commit();
}

void frmWeather::SetWdbFile(const std::string& path) {
  const QString shown = lblWdbFile->text();
  lblWdbFile->setText(QString::fromStdString(path));
  // A file that is not there leaves the window on the file it shows.
  if (!FileExists(path)) {
    ui::MsgBox("Weather file not found: " + path);
    lblWdbFile->setText(shown);
    return;
  }
  OpenWeatherDatabase();
}

void frmWeather::SetStationID(const std::string& id) {
  lblStationID_ = id;
  LocateStation();
}

// Fills a name combo: "All", then the distinct station names (all, or only
// the given one), ascending; Null names are not listed.
void frmWeather::FillNames(QComboBox* combo, const std::string& name) {
  combo->clear();
  combo->addItem(kAll);
  db::Connection conn(WdbFile(), db::Connection::Mode::ReadOnly);
  std::string sql = "SELECT DISTINCT [Station_Name] FROM [Stations] WHERE [Station_Name] IS NOT NULL";
  std::vector<db::Value> params;
  if (!name.empty()) {
    sql += " AND [Station_Name] = ?";
    params.push_back(name);
  }
  db::Recordset rs(conn, sql + " ORDER BY [Station_Name]", params);
  for (long r = 0; r < rs.RecordCount(); ++r)
    combo->addItem(QString::fromStdString(rs.ValueAt(r, 0).ToText()));
  combo->setCurrentIndex(0);
}

void frmWeather::RequeryStations(const std::string& name) {
  CommitGrids();
  if (name.empty())
    Dc_Stations->SetRecordSource("SELECT * FROM [Stations]");
  else
    Dc_Stations->SetRecordSource("SELECT * FROM [Stations] WHERE [Station_Name] = ?", {name});
  Dc_Stations->Refresh();
}

void frmWeather::OpenWeatherDatabase() {
  const std::string path = WdbFile();
  // A file that left its name since the window read it is let go of (and
  // said so once); what follows reads the file now at the name.
  const FileAtName at = lostFile_->LetGoIfLost();
  if (at == FileAtName::Gone || !FileExists(path)) {
    if (at != FileAtName::Gone) ui::MsgBox("Weather file not found: " + path);
    for (QComboBox* combo : {cboState, cboStation, cboYr}) combo->clear();
    wthStation_.reset();
    for (QLabel* label : {lblStationsPos, lblWthPos, lblHourPos}) label->clear();
    return;
  }
  CommitGrids();
  SuppressDataEvents = true;
  try {
    for (qt::DataControl* dc : {Dc_Stations, Dc_SI, Dc_Wth, Dc_Hour}) dc->SetConnectionString(path);
    FillNames(cboState, "");
    FillNames(cboStation, "");
  } catch (const std::exception& e) {
    SuppressDataEvents = false;
    ui::MsgBox(db::FailureText("The weather file could not be opened: " + path + "\n", e),
               ui::Buttons::OK, ui::Icon::Exclamation);
    return;
  }
  SuppressDataEvents = false;
  cboStation->setCurrentIndex(0);
  cboStation_Click();
}

void frmWeather::cboState_Click() {
  if (SuppressDataEvents) return;
  ui::BusyPointer busy;
  ui::DoEvents();
  const std::string saved = Caption();
  SetCaption("Accessing data...");
  SuppressDataEvents = true;
  try {
    const std::string name = ChosenName(cboState);
    RequeryStations(name);
    FillNames(cboStation, name);
  } catch (const std::exception& e) {
    SuppressDataEvents = false;
    SetCaption(saved);
    ui::MsgBox(db::FailureText("The stations could not be read", e), ui::Buttons::OK,
               ui::Icon::Exclamation);
    return;
  }
  SuppressDataEvents = false;
  cboStation_Click();
  SetCaption(saved);
}

void frmWeather::cboStation_Click() {
  if (SuppressDataEvents) return;
  const std::string saved = Caption();
  SetCaption("Accessing data...");
  std::string name = ChosenName(cboStation);
  if (name.empty()) name = ChosenName(cboState);
  ui::BusyPointer busy;
  try {
    RequeryStations(name);  // the move to the first row shows its details
    if (Dc_Stations->Recordset().RecordCount() == 0) ShowStationDetails();
  } catch (const std::exception& e) {
    ui::MsgBox(db::FailureText("The stations could not be read", e), ui::Buttons::OK,
               ui::Icon::Exclamation);
  }
  SetCaption(saved);
}

bool frmWeather::CurrentStation(std::string& stationId) {
  if (!Dc_Stations->HasRecordset()) return false;
  db::Recordset& rs = Dc_Stations->Recordset();
  if (rs.RecordCount() == 0 || rs.Bof() || rs.Eof()) return false;
  const db::Value& id = rs.GetValue("StationID");
  stationId = id.IsNull() ? std::string() : id.ToText();
  return true;
}

void frmWeather::ShowStationDetails() {
  if (SuppressDataEvents || AddingRecord) return;
  ui::BusyPointer busy;
  const std::string saved = Caption();
  SuppressDataEvents = true;
  ShowOrReport("station's days", [&] {
    lblStationsPos->setText(QString::fromStdString(PositionCaption(Dc_Stations)));
    SetCaption("Accessing data...");
    std::string id;
    if (CurrentStation(id)) {
      for (qt::DataGrid* g : {Dg_SI, Dg_Wth, DG_Hour})
        if (g->Control()->HasRecordset()) g->Commit();
      Dc_SI->SetRecordSource(
          "SELECT [dbnum], [Month], [SIValue] FROM [Storm_Intensity] WHERE [StationID] = ? "
          "ORDER BY [Month]",
          {id});
      Dc_SI->Refresh();
      Dc_Wth->SetRecordSource(
          "SELECT * FROM [Weather] WHERE [StationID] = ? ORDER BY [Year], [DOY]", {id});
      Dc_Wth->Refresh();
      wthStation_ = id;
      wthYear_ = 0;
      Dc_Hour->SetRecordSource(
          "SELECT * FROM [HourlyRain] WHERE [StationID] = ? ORDER BY [Year], [DOY], [dbnum]", {id});
      Dc_Hour->Refresh();
      cboYr->clear();
      cboYr->addItem(kAll);
      db::Connection conn(WdbFile(), db::Connection::Mode::ReadOnly);
      db::Recordset years(conn,
                          "SELECT DISTINCT [Year] FROM [Weather] WHERE [StationID] = ? AND "
                          "[Year] IS NOT NULL ORDER BY [Year]",
                          {id});
      for (long r = 0; r < years.RecordCount(); ++r)
        cboYr->addItem(QString::number(years.ValueAt(r, 0).AsInteger()));
      cboYr->setCurrentIndex(0);
    }
  });
  SuppressDataEvents = false;
  SetCaption(saved);
}

void frmWeather::FilterWeatherYear() {
  if (SuppressDataEvents) return;
  std::string id;
  if (!CurrentStation(id)) return;
  ui::BusyPointer busy;
  const double year = Val(cboYr->currentText().toStdString());
  try {
    if (Dc_Wth->HasRecordset()) Dg_Wth->Commit();
    if (year > 0)
      Dc_Wth->SetRecordSource(
          "SELECT * FROM [Weather] WHERE [StationID] = ? AND [Year] = ? ORDER BY [DOY]",
          {id, static_cast<long long>(year)});
    else
      Dc_Wth->SetRecordSource(
          "SELECT * FROM [Weather] WHERE [StationID] = ? ORDER BY [Year], [DOY]", {id});
    Dc_Wth->Refresh();
    wthStation_ = id;
    wthYear_ = year > 0 ? static_cast<int>(year) : 0;
  } catch (const std::exception& e) {
    ui::MsgBox(db::FailureText("The weather rows could not be read", e), ui::Buttons::OK,
               ui::Icon::Exclamation);
  }
  if (!SelectedGridColumns(Dg_Wth).empty())
    cmdAddToChart->setEnabled(ChartHooks().findTimeChart && ChartHooks().findTimeChart());
}

void frmWeather::LocateStation() {
  if (!Dc_Stations->HasRecordset()) return;
  db::Recordset& rs = Dc_Stations->Recordset();
  const long count = rs.RecordCount();
  if (count == 0) return;
  CommitGrids();
  SuppressDataEvents = true;
  long found = 0;
  const int field = rs.FindField("StationID");
  for (long r = 0; r < count && field >= 0; ++r) {
    const db::Value& v = rs.ValueAt(r, field);
    if (!v.IsNull() && v.ToText() == lblStationID_) {
      found = r + 1;
      break;
    }
  }
  if (found > 0) {
    // Through the first row, so that the details are shown even for it.
    Dc_Stations->MoveTo(1);
    SuppressDataEvents = false;
    Dc_Stations->MoveTo(found);
  } else {
    // No match: the list stands after its last row, the details stay.
    Dc_Stations->MoveLast();
    rs.MoveNext();
    Dc_Stations->NotifyMoved();
    SuppressDataEvents = false;
    lblStationsPos->setText(QString::fromStdString(PositionCaption(Dc_Stations)));
  }
  SuppressDataEvents = false;
}

void frmWeather::ChooseWeatherFile() {
  const std::optional<std::string> chosen = ChooseEditorFile(DataFileKind::Weather);
  if (!chosen) return;
  // A file that another window shows is shown there; this window keeps its file.
  if (!FileChoiceIsFree(DataFileKind::Weather, WdbFile(), *chosen)) return;
  SetWdbFile(*chosen);
  if (WdbFile() == *chosen) FollowChosenFile(this, DataFileKind::Weather, *chosen);
}

void frmWeather::ImportWeatherFiles() {
  // The window's file may since lead to one of the program's own files.
  if (RefusedAsOwnFileToChange(WdbFile())) return;
  // A file that left its name takes no import: the window shows the file
  // now at the name first, and the user imports into it with another click.
  if (lostFile_->Lost()) {
    OpenWeatherDatabase();
    return;
  }
  // A window whose file is not there (removed since it showed it) has no
  // file to import into: said once, before any file is chosen.
  if (!FileExists(WdbFile())) {
    ui::MsgBox("Weather file not found: " + WdbFile());
    return;
  }
  CommitGrids();
  std::vector<std::string> files = PickImportFiles() ? PickImportFiles()(this) : std::vector<std::string>{};
  if (files.empty()) return;
  ImportFiles(files);
}

void frmWeather::ImportFiles(const std::vector<std::string>& files) {
  CommitGrids();
  const std::string saved = Caption();
  std::vector<wth::WeatherImportSummary> done = wth::ImportWeatherFiles(
      files, WdbFile(),
      [this, &saved](const std::string& text) { SetCaption(text.empty() ? saved : text); });
  SetCaption(saved);
  if (done.empty()) return;
  OpenWeatherDatabase();
}

void frmWeather::CmdClose_Click() {
  CommitGrids();
  // The frame goes with the window: an empty frame left in the main window
  // would still be found as this file's window.
  FrameOf(this)->close();
}

void frmWeather::SetHelp(qt::DataGrid* grid) { kelvo::SetHelp(grid, PicHelp); }

std::optional<OpenEditorList> frmWeather::StationList() {
  return ListedKeys(Dc_Stations, "StationID", WdbFile());
}

}  // namespace kelvo
