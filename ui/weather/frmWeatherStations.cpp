// The weather editor's station maintenance and row buttons: adding a station
// (with its storm intensities and blank days), copying and deleting a station
// with everything it owns, renaming its id, and adding, copying and deleting
// daily and hourly rows. The writes are in WeatherStations.cpp, each in one
// transaction.
#include <QBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "foundation/Calendar.h"
#include "foundation/FieldAccess.h"
#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "platform/db/Connection.h"
#include "platform/db/Failure.h"
#include "platform/ui/Ui.h"
#include "ui/common/CompactButtons.h"
#include "ui/common/EditorGrids.h"
#include "ui/common/FileEditor.h"
#include "ui/common/GridPattern.h"
#include "ui/common/KeyColumn.h"
#include "ui/common/WindowUtil.h"
#include "ui/weather/WeatherStations.h"
#include "ui/weather/frmWeather.h"

namespace kelvo {

namespace {

// Upper bound for both years of a span. It also catches answers that AskNumber clamped: 40000
// comes back as 32767, is above 9999, and the years are asked again.
constexpr int kLastYear = 9999;

// Asks for a number of the span: the leading number of the answer, rounded
// to a whole number (halves to even). Nothing typed, or Cancel, reads as 0;
// an answer that holds no number ("abc") is refused and asked again, as a
// whole-number field refuses it, rather than read as 0, which would end the
// span without a word.
int AskNumber(const std::string& prompt, const std::string& defaultText = "") {
  for (;;) {
    const std::optional<std::string> answer = ui::InputBox(prompt, "Weather Data", defaultText);
    // Cancel and a blank answer both give 0, which AskDaySpan takes as the end of the questions,
    // so this test must come before the HoldsNumber check that would ask again.
    if (!answer || Trim(*answer).empty()) return 0;
    if (!HoldsNumber(*answer)) {
      ui::MsgBox("'" + *answer + "' is not a number.", ui::Buttons::OK, ui::Icon::Information);
      continue;
    }
    const double v = Val(*answer);
    try {
      // Halves go to the even neighbour, so 2000.5 gives 2000 and 2001.5 gives 2002. An answer of
      // 0.5 gives 0 and so ends the span just as Cancel does.
      return CInt(v);
    } catch (const std::exception&) {
      // CInt throws for a number outside its range. The answer is then pinned to the end of the
      // 16-bit range on its own side, so a huge positive number still fails the callers' upper
      // limits and a huge negative one still counts as 0 or less.
      return v > 0 ? 32767 : -32768;
    }
  }
}

// Asks for the span of blank days of a new station: whole years, or a range
// of days within one year. nullopt when the user gives none (0 or less, an
// empty answer or Cancel).
std::optional<weather::DaySpan> AskDaySpan() {
  for (;;) {
    // A fresh span for each round: after a refused pair of years both are asked again and nothing
    // of the earlier answers is kept.
    weather::DaySpan span;
    span.firstYear = AskNumber("Enter starting year for weather data:");
    if (span.firstYear <= 0) return std::nullopt;
    span.lastYear = AskNumber("Enter ending year of weather data:");
    if (span.lastYear <= 0) return std::nullopt;
    // Tested before the order of the years, so 12000 to 11000 is reported as out of range rather
    // than as reversed. Zero and negative years have already returned above.
    if (span.firstYear > kLastYear || span.lastYear > kLastYear) {
      ui::MsgBox("Years must lie between 1 and 9999.", ui::Buttons::OK, ui::Icon::Information);
      continue;
    }
    if (span.lastYear < span.firstYear) {
      ui::MsgBox("End year must not be before start year.", ui::Buttons::OK,
                 ui::Icon::Information);
      continue;
    }
    // A span over several years, such as 1999 to 2001, returns here with firstDay and lastDay as
    // DaySpan initialises them. Only a span whose two years are equal goes on to the day
    // questions.
    if (span.lastYear > span.firstYear) return span;
    // Days of one year, each within the year's length.
    const int days = IsLeapYear(span.firstYear) ? 366 : 365;
    // A wrong day repeats only its own question and the year stays accepted. For 2023 the limit is
    // 365, so 366 is refused; for 2024 it is 366 and passes.
    for (;;) {
      span.firstDay = AskNumber("Enter starting day of year for weather data (1 - 365):", "1");
      if (span.firstDay <= 0) return std::nullopt;
      if (span.firstDay <= days) break;
      ui::MsgBox("Start day is not valid.", ui::Buttons::OK, ui::Icon::Exclamation);
    }
    for (;;) {
      span.lastDay = AskNumber(
          "Enter ending day of year for weather data (1 - " + std::to_string(days) + "):", "365");
      if (span.lastDay <= 0) return std::nullopt;
      // The last day may equal the first, which gives a span of one day. With a first day of 60,
      // an answer of 59 is refused and 60 is accepted.
      if (span.lastDay >= span.firstDay && span.lastDay <= days) return span;
      ui::MsgBox("End day is not valid.", ui::Buttons::OK, ui::Icon::Exclamation);
    }
  }
}

// For input or a selection that stops an action before anything is attempted; errors thrown by the
// database calls go through Failed instead.
void Refuse(const std::string& text) {
  ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Information);
}

void Failed(const std::string& text, const std::exception& e) {
  // The cause in plain words and the file once, never the statement.
  ui::MsgBox(db::FailureText(text + "\n", e), ui::Buttons::OK, ui::Icon::Exclamation);
}

}  // namespace

// Creates the buttons and places them in the three bars. It must run before ConnectRowButtons,
// which connects the pointers set here.
void frmWeather::BuildRowButtons(QBoxLayout* stationBar, QBoxLayout* wthBar, QBoxLayout* hourBar) {
  cmdAddStation = SmallButton("+", "Add station.", this);
  cmdDeleteStation = SmallButton("-", "Delete current station and associated data.", this);
  CmdCopy_Stations = SmallButton("C", nullptr, this);
  cmdAddWeather = SmallButton("+", "Add a daily record.", this);
  cmdDeleteWeather = SmallButton("-", "Delete the current record.", this);
  CmdCopy_Wth = SmallButton("C", nullptr, this);
  cmdTimeChart = new QPushButton("&Chart", this);
  cmdTimeChart->setToolTip("Create a chart of selected columns.");
  cmdAddToChart = new QPushButton("&Add to chart", this);
  cmdAddToChart->setToolTip("Add selected columns to chart.");
  // Starts disabled because there is no chart to add to yet; SelectChartColumns enables it when it
  // finds a time-chart window open.
  cmdAddToChart->setEnabled(false);
  cmdStats = new QPushButton("Stats...", this);
  cmdStats->setToolTip("Calculate statistics on current data set.");
  cmdAddHour = SmallButton("+", nullptr, this);
  CmdDeleteHour = SmallButton("-", nullptr, this);
  CmdCopyHour = SmallButton("C", nullptr, this);
  CompactButtons({cmdTimeChart, cmdAddToChart, cmdStats});
  // Each row of buttons follows its position caption.
  int at = 1;
  // Index 0 is left to the caption already in the bar. Counting up from 1 keeps the buttons in the
  // order of the list and pushes whatever else the bar holds to the right of them.
  for (QWidget* w : std::initializer_list<QWidget*>{cmdAddStation, cmdDeleteStation, CmdCopy_Stations})
    stationBar->insertWidget(at++, w);
  at = 1;
  for (QWidget* w : std::initializer_list<QWidget*>{cmdAddWeather, cmdDeleteWeather, CmdCopy_Wth,
                                                   cmdTimeChart, cmdAddToChart, cmdStats})
    wthBar->insertWidget(at++, w);
  at = 1;
  for (QWidget* w : std::initializer_list<QWidget*>{cmdAddHour, CmdDeleteHour, CmdCopyHour})
    hourBar->insertWidget(at++, w);
}

// The daily and hourly buttons share their copy and delete handlers and differ only in the grid
// passed. The lambdas drop the bool that clicked carries.
void frmWeather::ConnectRowButtons() {
  connect(cmdAddStation, &QPushButton::clicked, this, [this] { AddStation(); });
  connect(cmdDeleteStation, &QPushButton::clicked, this, [this] { DeleteStation(); });
  connect(CmdCopy_Stations, &QPushButton::clicked, this, [this] { CopyStation(); });
  connect(cmdAddWeather, &QPushButton::clicked, this, [this] { AddDailyWeatherRecord(); });
  connect(cmdDeleteWeather, &QPushButton::clicked, this, [this] { ConfirmDeleteRecord(Dg_Wth); });
  connect(CmdCopy_Wth, &QPushButton::clicked, this, [this] { CopyGridRecord(Dg_Wth); });
  connect(cmdAddHour, &QPushButton::clicked, this, [this] { AddHourlyRainRecord(); });
  connect(CmdDeleteHour, &QPushButton::clicked, this, [this] { ConfirmDeleteRecord(DG_Hour); });
  connect(CmdCopyHour, &QPushButton::clicked, this, [this] { CopyGridRecord(DG_Hour); });
  connect(cmdTimeChart, &QPushButton::clicked, this, [this] { cmdTimeChart_Click(); });
  connect(cmdAddToChart, &QPushButton::clicked, this, [this] { AddWeatherToChart(); });
  connect(cmdStats, &QPushButton::clicked, this, [this] { ShowWeatherStats(); });
}

// Adds the row number to the id found by the other overload. On false, dbnum keeps the caller's
// value. The number is what copying and deleting use to find the station's row.
bool frmWeather::CurrentStation(std::string& stationId, long long& dbnum) {
  if (!CurrentStation(stationId)) return false;
  dbnum = Dc_Stations->Recordset().GetValue("dbnum").AsInteger();
  return true;
}

// Loops on an id that is too long or already taken. The id is trimmed before both tests, so " AB1
// " is checked and returned as "AB1", and an answer of blanks counts as none.
std::optional<std::string> frmWeather::AskStationId(const std::string& prompt) {
  for (;;) {
    const std::optional<std::string> answer = ui::InputBox(prompt, "Station ID", "");
    if (!answer) return std::nullopt;
    const std::string id = Trim(*answer);
    if (id.empty()) return std::nullopt;
    if (Len(id) > static_cast<std::size_t>(weather::kStationIdLength)) {
      Refuse("Station ID must be 4 characters or less.");
      continue;
    }
    try {
      if (weather::StationExists(WdbFile(), id)) {
        Refuse("The specified station ID already exists, please specify a unique ID value.");
        continue;
      }
    } catch (const std::exception& e) {
      Failed("The weather file could not be read.", e);
      // A file that cannot be read ends the questions, since another id would not help. The caller
      // sees the same nullopt as for Cancel and stops without a message of its own, the user
      // having just been told.
      return std::nullopt;
    }
    return id;
  }
}

// The file is opened again first because the station list on show was read before the write and
// does not hold the new id yet.
void frmWeather::ShowStationAgain(const std::string& id) {
  OpenWeatherDatabase();
  SetStationID(id);
}

void frmWeather::ClearDetails() {
  // Stays set through the refill of the year list as well as the three queries, because clear()
  // and the first addItem() change the combo's current index. It ends as false whatever it was on
  // entry.
  SuppressDataEvents = true;
  ShowOrReport("station's days", [this] {
    // A WHERE 0 condition matches no row but still yields the columns, so the control keeps a
    // recordset and its grid is simply empty.
    Dc_SI->SetRecordSource("SELECT [dbnum], [Month], [SIValue] FROM [Storm_Intensity] WHERE 0");
    Dc_SI->Refresh();
    Dc_Wth->SetRecordSource("SELECT * FROM [Weather] WHERE 0");
    Dc_Wth->Refresh();
    Dc_Hour->SetRecordSource("SELECT * FROM [HourlyRain] WHERE 0");
    Dc_Hour->Refresh();
  });
  // With no station held here ShowWeatherStats refuses, rather than computing figures for the
  // station that has gone.
  wthStation_.reset();
  cboYr->clear();
  cboYr->addItem("All");
  SuppressDataEvents = false;
}

// Gathers every answer before the single write, so giving up at the id or the name leaves the file
// without a new station. Pending grid edits are committed first, since the file is read again
// afterwards.
void frmWeather::AddStation() {
  if (!Dc_Stations->HasRecordset()) return;
  CommitGrids();
  const std::optional<std::string> id =
      AskStationId("Please enter a unique 4 character ID for the weather station:");
  if (!id) return;
  const std::optional<std::string> name = ui::InputBox(
      "Please enter a title for the weather station (50 characters or less). ", "Station Name", "");
  if (!name || name->empty()) return;
  // Giving no span does not cancel the add: nullopt is passed on and the station is written
  // without a span of days, under the "Adding base data..." caption.
  const std::optional<weather::DaySpan> span = AskDaySpan();
  const std::string caption = Caption();
  {
    ui::BusyPointer busy;
    SetCaption(span ? "Adding records..." : "Adding base data...");
    try {
      weather::AddStation(WdbFile(), *id, *name, span);
    } catch (const std::exception& e) {
      SetCaption(caption);
      Failed("Station '" + *id + "' could not be added; nothing was written.", e);
      return;
    }
    ShowStationAgain(*id);
  }
  SetCaption(caption);
}

// The source is found by dbnum, and fromId serves only the failure message. Both are read before
// CommitGrids and the question for the new id.
void frmWeather::CopyStation() {
  std::string fromId;
  long long dbnum = 0;
  if (!CurrentStation(fromId, dbnum)) {
    ui::MsgBox(NothingToCopyMessage(Dc_Stations->HasRecordset() ? &Dc_Stations->Recordset()
                                                                : nullptr));
    return;
  }
  CommitGrids();
  const std::optional<std::string> id = AskStationId(
      "Please enter a unique 4 character ID for the new weather station:");
  if (!id) return;
  const std::string caption = Caption();
  {
    ui::BusyPointer busy;
    SetCaption("Copying station...");
    try {
      weather::CopyStation(WdbFile(), dbnum, *id);
    } catch (const std::exception& e) {
      SetCaption(caption);
      Failed("Station '" + fromId + "' could not be copied; nothing was written.", e);
      return;
    }
    // Reached only when the write succeeded. After a failure the window keeps the list and
    // position it had.
    ShowStationAgain(*id);
  }
  SetCaption(caption);
}

void frmWeather::DeleteStation() {
  std::string id;
  long long dbnum = 0;
  if (!Dc_Stations->HasRecordset() || !CurrentStation(id, dbnum)) {
    Refuse("A weather station record must be selected.");
    return;
  }
  // Named by its id (a copy shares the title); the question removes more than
  // the row shown, so Enter answers No.
  const std::string question =
      "Are you sure you want to delete station '" + id + "' and all associated records?";
  // Asked before CommitGrids, so answering No leaves a half-typed cell as it was.
  if (!ui::AskDelete(question))
    return;
  CommitGrids();
  const std::string caption = Caption();
  {
    ui::BusyPointer busy;
    SetCaption("Deleting records...");
    try {
      weather::DeleteStation(WdbFile(), dbnum);
    } catch (const std::exception& e) {
      SetCaption(caption);
      Failed("Station '" + id + "' could not be deleted; nothing was removed.", e);
      return;
    }
    try {
      // The refresh runs with data events suppressed, and they are on again before MoveFirst so
      // that handlers can follow the move to the first remaining station. An empty list offers no
      // row to move to, so the details and the position caption are set by hand.
      SuppressDataEvents = true;
      Dc_Stations->Refresh();
      SuppressDataEvents = false;
      if (Dc_Stations->Recordset().RecordCount() > 0) {
        Dc_Stations->MoveFirst();
      } else {
        // No station left: nothing of the deleted one stays on show.
        ClearDetails();
        lblStationsPos->setText(QString::fromStdString(PositionCaption(Dc_Stations)));
      }
    } catch (const std::exception&) {
      // Refresh can throw before the flag is cleared above; left set, it would keep data events
      // suppressed for later actions.
      SuppressDataEvents = false;
    }
  }
  SetCaption(caption);
  ui::MsgBox("Record deletion completed.", ui::Buttons::OK, ui::Icon::Information);
  Dg_Stations->setFocus();
}

// Supplies RenameKey with what is particular to stations: the noun and length limit, the text for
// a failed read, and callbacks for the duplicate check, the commit and the write.
void frmWeather::RenameStation(long long dbnum, const std::string& newId) {
  RenameKey(Dc_Stations, dbnum, newId,
            {"station", static_cast<std::size_t>(weather::kStationIdLength),
             "The weather file could not be read.",
             [this](const std::string& id, long long row) {
               // The row number goes along with the id here, unlike in AskStationId, where the new
               // station has no row yet.
               return weather::StationExists(WdbFile(), id, row);
             },
             [this] { CommitGrids(); },
             [this](const std::string& id, long long row) {
               // The argument order turns round: the callback receives the id first, while the
               // write takes the row first.
               weather::RenameStation(WdbFile(), row, id);
             }});
}

void frmWeather::AddDailyWeatherRecord() {
  std::string id;
  if (!CurrentStation(id)) {
    Refuse("A weather station must be selected first.");
    return;
  }
  if (!Dc_Wth->HasRecordset()) return;
  CommitGrids();
  // The row starts with only its StationID filled in, which ties it to the current station. If
  // AddRow reports false, the position and the focus stay where they are.
  if (!Dg_Wth->AddRow({{"StationID", id}})) return;
  Dc_Wth->MoveLast();
  Dg_Wth->setFocus();
}

// Works as AddDailyWeatherRecord does, on the hourly control and grid.
void frmWeather::AddHourlyRainRecord() {
  std::string id;
  if (!CurrentStation(id)) {
    Refuse("A weather station must be selected first.");
    return;
  }
  if (!Dc_Hour->HasRecordset()) return;
  CommitGrids();
  if (!DG_Hour->AddRow({{"StationID", id}})) return;
  Dc_Hour->MoveLast();
  DG_Hour->setFocus();
}

// Any grid other than Dg_Wth is treated as the hourly one, so a further grid would need its own
// column here. The kelvo:: prefix on the inner call is required: the member of the same name would
// otherwise hide the free function.
void frmWeather::CopyGridRecord(qt::DataGrid* grid) {
  if (!grid->Control()->HasRecordset()) return;
  CommitGrids();
  // A station has one row per day (and per hour of a day): the copy leaves
  // the day (the hour) empty for the user to enter.
  kelvo::CopyGridRecord(grid, grid == Dg_Wth ? "DOY" : "Hour", db::Value());
  grid->setFocus();
}

void frmWeather::ConfirmDeleteRecord(qt::DataGrid* grid) {
  qt::DataControl* dc = grid->Control();
  if (!dc->HasRecordset()) return;
  db::Recordset& rs = dc->Recordset();
  // Either flag means there is no current row, as in an empty recordset, so the user is not asked
  // about deleting nothing.
  if (rs.Bof() || rs.Eof()) return;
  grid->DeleteCurrentRow();  // asks "Delete the current record?" first
}

}  // namespace kelvo
