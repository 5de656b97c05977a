// The run of one experiment: set-up, end of the run and the run set-up
// procedures. The day loop is in DayLoop.cpp.
#include "model/crop/RunExperiment.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "foundation/Calendar.h"
#include "foundation/FieldAccess.h"
#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/RunLog.h"
#include "foundation/Util.h"
#include "model/crop/ComplexCropRun.h"
#include "model/crop/DayLoop.h"
#include "model/crop/InitialConditions.h"
#include "model/crop/KeptRunData.h"
#include "model/crop/RunBatchInt.h"
#include "model/crop/RunParameters.h"
#include "model/crop/SystemTables.h"
#include "model/data/SoilReader.h"
#include "model/soil/SoilTemp.h"
#include "model/soil/Tillage.h"
#include "model/soil/WaterBal.h"
#include "platform/db/Catalog.h"
#include "platform/db/Failure.h"
#include "platform/db/PathChecks.h"
#include "platform/db/WriterClaim.h"
#include "platform/db/Statement.h"
#include "platform/ui/Ui.h"

namespace kelvo::crop {

int ResultsCommitInterval = 100000;
double ResultsCommitSeconds = 1.0;

ComplexCropModel& InstalledComplexCrop() {
  static ComplexCropModel model = ComplexCropPlugIn();
  return model;
}

namespace {

std::string NowText() {
  const std::time_t t = std::time(nullptr);
  char buf[64];
  std::strftime(buf, sizeof buf, "%H:%M:%S, %d/%m/%Y", std::localtime(&t));
  return buf;
}

// The experiment's title as the status window and the run log show it; an
// experiment without one is "(untitled)" in both.
std::string RunTitle(const db::Recordset& expRow) {
  const std::string title = GetFieldString(expRow, "Title");
  return title == MissingText ? "(untitled)" : title;
}

// How the run's results connection writes. Results can be made again by
// running again; what a run must never do is leave a file that is not
// sound or a day in part, whenever the program is killed. So:
// - commits do not wait for the disk (synchronous OFF): the rollback journal
//   still reaches the file system before the pages it protects, so a killed
//   program loses no committed day and leaves no damage (only a crash of the
//   whole system in the middle of a run could cost the file);
// - the journal is emptied at a commit instead of being removed and made
//   again (TRUNCATE, still a rollback journal; set back to DELETE at the end);
// - deleted rows are not first overwritten with zeros (this SQLite's default
//   secure_delete would double the writes of clearing old results);
// - statement undo data stays in memory (a multi-row insert keeps some).
void SetResultsConnectionForRun(db::Connection& RdbConn) {
  RdbConn.ExecuteScript(
      "PRAGMA synchronous = OFF; PRAGMA journal_mode = TRUNCATE; PRAGMA secure_delete = OFF;"
      " PRAGMA temp_store = MEMORY");
}

// The results connection as every other connection writes: the journal
// removed after each commit.
void RestoreResultsConnection(db::Connection& RdbConn) {
  try {
    RdbConn.ExecuteScript("PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL");
  } catch (const db::Error&) {
    // The connection is closed next; a journal file left empty is not hot.
  }
}

// The tables a run writes, each with an index led by ExpID.
constexpr const char* kResultsTables[] = {"Results", "Results_Seasonal", "Results_Layer"};

// True when every row of the table belongs to the experiment ExpID. The
// lowest and the highest ExpID are read through the table's index (a text
// or blob id sorts after every number), so the test costs a few reads
// however many rows the table holds.
bool OnlyRowsOf(db::Connection& conn, const char* table, double ExpID) {
  const std::string name = db::QuoteName(table);
  if (!conn.QueryValue("SELECT 1 FROM " + name + " WHERE [ExpID] IS NULL LIMIT 1").IsNull())
    return false;
  for (const char* order : {"", " DESC"}) {
    const db::Value id = conn.QueryValue("SELECT [ExpID] FROM " + name + " ORDER BY [ExpID]" +
                                         order + " LIMIT 1");
    if (id.IsNull()) return true;  // no rows
    // A text or blob ExpID is no run's: the runs delete by number.
    if (!id.IsNumber() || id.ToNumber().value_or(0) != ExpID) return false;
  }
  return true;
}

// Whether the table holds a row of the experiment ExpID (read through the
// table's index led by ExpID: one read).
bool HoldsRowsOf(db::Connection& conn, const char* table, double ExpID) {
  return !conn
              .QueryValue("SELECT 1 FROM " + db::QuoteName(table) + " WHERE [ExpID] = ? LIMIT 1",
                          {db::Value(ExpID)})
              .IsNull();
}

// Deletes the experiment's old results from the three tables, inside the
// open results transaction, so that they go only with the first results
// written after them: a run that cannot write its results keeps its old
// ones. No other experiment's rows are touched, also in a run of several
// experiments: each run deletes its own when it has results to put in their
// place. When the file holds no rows but this experiment's, the tables are
// cleared whole (their pages freed, not visited row by row). Otherwise the
// old daily rows are not deleted here but replaced: the run's rows are
// written over them in place while their keys are the same, and those left
// are deleted before the transaction commits (CommitResults), so no commit
// holds rows of both runs. Throws db::Error.
void ClearResults(RunContext& r) {
  db::Connection& RdbConn = *r.RdbConn;
  bool onlyOwn = true;
  for (const char* table : kResultsTables) {
    onlyOwn = onlyOwn && OnlyRowsOf(RdbConn, table, r.ExpID);
    r.OldResultsFound = r.OldResultsFound || HoldsRowsOf(RdbConn, table, r.ExpID);
  }
  const std::pair<const char*, data::ResultsTable*> daily[] = {{"Results", r.ResultsRs.get()},
                                                              {"Results_Layer", r.LayerRs.get()}};
  for (const char* table : kResultsTables) {
    if (onlyOwn) {
      RdbConn.Execute("DELETE FROM " + db::QuoteName(table));
      continue;
    }
    data::ResultsTable* replaced = nullptr;
    for (const auto& [name, rs] : daily)
      if (rs && db::SameName(name, table)) replaced = rs;
    if (replaced && replaced->ReplaceRowsOf(r.ExpID) > 0) continue;
    RdbConn.Execute("DELETE FROM " + db::QuoteName(table) + " WHERE [ExpID] = ?",
                    {db::Value(r.ExpID)});
  }
  r.OldResultsDeleted = true;
}

// Whether the run's results file holds results of its experiment, daily or
// seasonal, read through the run's connection (or one of its own when the
// run ended before it opened the file); false when the file cannot be read.
bool HoldsResultsOf(RunContext& r) {
  try {
    std::optional<db::Connection> own;
    if (!r.RdbConn) {
      if (!FileExists(r.RdbFile)) return false;
      own.emplace(r.RdbFile, db::Connection::Mode::ReadOnly);
    }
    db::Connection& rdb = r.RdbConn ? *r.RdbConn : *own;
    for (const char* table : {"Results", "Results_Seasonal"})
      if (HoldsRowsOf(rdb, table, r.ExpID)) return true;
  } catch (const std::exception&) {
    // Unreadable now: the results window tells what it finds.
  }
  return false;
}

// What the results file holds of the experiment after a run that could not
// save all it wrote, for the run's fatal report.
std::string ResultsKeptText(const RunContext& r) {
  if (!r.OldResultsGone) return "The results file keeps the results it held before this run.";
  if (r.SavedThrough.empty()) return "The results file holds no daily results of this run.";
  return "The results file holds this run's results up to " + r.SavedThrough + ".";
}

// The fatal report of a failure followed by what the results file holds:
// the failure made a sentence ("... not found."), one blank, then the rest.
std::string WithResultsKept(std::string failure, const RunContext& r) {
  if (!failure.empty() && failure.back() != '.') failure += '.';
  return failure + " " + ResultsKeptText(r);
}

}  // namespace

std::string AnotherRunIsWritingText(const std::string& RdbFile, const std::string& whose) {
  return "Another run is writing the results file '" + RdbFile + "'" +
         (whose.empty() ? "" : " (" + whose + ")") + ".";
}

namespace {

// The report of a file of the run that the database layer refused to open
// as it stands (a journal beside it that is not played back, another
// user's link at its name): an expected refusal, told as the checks before
// a run tell a file that cannot be used, naming the file by its kind. ""
// for any other failure.
std::string RefusedFileText(const RunContext& r, const std::exception& e) {
  const auto* error = dynamic_cast<const db::Error*>(&e);
  if (!error ||
      (error->cause() != db::Cause::JournalRefused && error->cause() != db::Cause::LinkRefused))
    return "";
  const std::pair<const char*, const std::string*> files[] = {
      {"Experiment database", &r.XdbFile}, {"Weather database", &r.WdbFile},
      {"Soil database", &r.SdbFile},       {"Crop database", &r.CdbFile},
      {"Results database", &r.RdbFile},    {"System database", &SystemDbPath}};
  std::string kind = "The file";
  for (const auto& [name, path] : files)
    if (*path == error->file()) kind = name;
  return db::FailureText(kind + " '" + error->file() + "' cannot be used", e);
}

// Claims the results file for this run; another run that writes it (in
// this program or another) makes this one a fatal report before anything
// is read or deleted. A claim refused for a reason of its own (the name
// changed, another user's link, its lock file) tells that reason: the
// claim of the batch this run belongs to is no other run.
void ClaimResultsFile(RunContext& r) {
  db::WriterClaim::Refusal refusal;
  r.RdbClaim = db::WriterClaim::TryClaim(r.RdbFile, refusal);
  if (r.RdbClaim) {
    // A run never writes into one of the program's own files, by whatever
    // name the results file reaches it (a link to a template made after
    // the experiment file was opened, a headless run): the file is looked
    // at once it is claimed, so it is the file the run opens.
    const std::string own = OwnFileWriteRefusal(r.RdbFile);
    if (own.empty()) return;
    r.RdbClaim.reset();
    ReportError(true, own);
    return;
  }
  const std::string& why = refusal.why;
  if (refusal.byAnotherRun) {
    ReportError(true, AnotherRunIsWritingText(r.RdbFile, refusal.whose) +
                          "  Run this experiment again when that run has ended.");
  } else {
    ReportError(true, "The results file '" + r.RdbFile + "' cannot be reserved for the run: " + why +
                          (why.ends_with('.') ? "" : "."));
  }
}

// The experiment's rotation components in OrderNum order, on the first.
// Components at the same position (a copy keeps its original's number) run
// in the order they were added, the order the experiment editor lists them.
void OpenRotation(db::Connection& XdbConn, db::Recordset& RotationRs, double ExpID) {
  RotationRs.Open(
      XdbConn,
      "SELECT * FROM [Rotation_Components] WHERE [ExpID] = ? ORDER BY [OrderNum], [dbnum]",
      {db::Value(ExpID)});
  if (RecordCountByWalk(RotationRs) < 1) {
    ReportError(true, "No rotation components are defined for this experiment.");
  } else {
    RotationRs.MoveFirst();
  }
}

// Reads the experiment's dates and output interval; false (with the fatal
// report) when one is missing.
bool ReadRunDates(RunContext& r) {
  const db::Recordset& row = *r.ExpRow;
  const double frop = GetFieldDouble(row, "FROP");
  if (frop <= MissingNumber) {
    ReportError(true, "Output interval not specified.");
    return false;
  }
  r.FROP = static_cast<int>(frop);
  const double sy = GetFieldDouble(row, "SYear");
  const double sd = GetFieldDouble(row, "SDOY");
  const double ny = GetFieldDouble(row, "NYRS");
  if (sy <= MissingNumber || sd <= MissingNumber || ny <= MissingNumber) {
    ReportError(true, "Start date and/or number of years is missing.");
    return false;
  }
  r.SYear = static_cast<int>(sy);
  r.SDOY = static_cast<int>(sd);
  r.NYRS = static_cast<int>(ny);
  RunStartDay(r.SYear, r.SDOY);
  RunEndDate(r.SYear, r.SDOY, r.NYRS, r.EndYear, r.EndDOY);
  return true;
}

// The error line of a run whose station has no weather in the run's
// period: the station, the days the run needs and the weather file it read,
// the weather file the experiment's DSSAT file named when that is more than
// the station (WSTA, kept by the import; a file made before the field
// existed has none), and the one the experiment names, when that is another.
std::string WeatherNotFoundText(const RunContext& r) {
  int y = 0, m = 0, d = 0;
  DateFromSerial(r.EndDate.DateValue - 1, y, m, d);
  std::string text = "Weather not found: station '" + r.StationCode +
                     "' has no daily weather from " + r.StartDate.DateText + " to " +
                     DateTextOf(y, m, d) + " (the run's period) in the weather file '" +
                     r.WdbFile + "'";
  if (r.ExpRow->FindField("WSTA") >= 0) {
    const std::string wsta = Trim(GetFieldString(*r.ExpRow, "WSTA"));
    if (!wsta.empty() && wsta != MissingText && UpperCase(wsta) != UpperCase(r.StationCode))
      text += "; the experiment's DSSAT file names the weather file '" + wsta + "'";
  }
  const std::string named = Trim(GetFieldString(*r.ExpRow, "weatherfp"));
  if (!named.empty() && named != "-" && named != r.WdbFile)
    text += "; the experiment names the weather file '" + named + "'";
  return FatalErrorLine(text + ".");
}

// The weather rows of the run's period; false (with the error line) when
// there is none.
bool OpenWeather(RunContext& r) {
  if (TakeKeptWeather(r)) return true;
  const std::string where =
      " WHERE [StationID] = ? AND (([Year] = ? AND [DOY] >= ?) OR ([Year] > ? AND [Year] <= ?))"
      " ORDER BY [Year], [DOY]";
  const std::vector<db::Value> params = {db::Value(r.StationCode), db::Value(r.SYear),
                                         db::Value(r.SDOY), db::Value(r.SYear),
                                         db::Value(r.EndYear)};
  r.WeatherRs.Open(*r.WdbConn, "SELECT * FROM [Weather]" + where, params);
  if (RecordCountByWalk(r.WeatherRs) == 0) {
    AddErrorLine(true, WeatherNotFoundText(r));
    FatalErrorOccurred = true;
    return false;
  }
  if (r.Station.HourlyRainFlag) {
    r.HourlyRs.Open(*r.WdbConn, "SELECT * FROM [HourlyRain]" + where + ", [Hour]", params);
  }
  return true;
}

// The soil's input layers whose total N is above their organic C: the
// warning of each, before the run's first day. The experiment's initial
// conditions by layer are read only for such a layer, once.
void WarnOfNitrogenAboveCarbon(RunContext& r, const std::string& soilId) {
  const soil::SoilProfile& p = r.Profile;
  std::optional<bool> initialN;
  auto initialNByLayer = [&] {
    if (!initialN) initialN = InitialNitrogenByLayer(*r.XdbConn, r.ExpID);
    return *initialN;
  };
  for (int i = 1; i <= std::min(p.NLIn, soil::kMaxLayers); ++i) {
    if (auto warning = NitrogenAboveCarbon(soilId, i, p.InZlyr[i], p.InTotN[i], p.InOC[i],
                                           initialNByLayer))
      ReportError(false, *warning);
  }
}

// The parameter tables of the system database the experiment's rows will
// read: one that is missing, or holds none of the codes the rows name, is a
// fatal report naming the table and its file, and the rows that need it end
// the run before its first day, which keeps the old results.
void CheckTablesOfTheRows(RunContext& r) {
  try {
    for (const TableShort& t :
         TablesShortOfTheRows(*r.Mgt, r.ExpID, r.EndDate.DateValue - 1)) {
      ReportError(true, TableShortText(t, r.GdbConn->path(), false) + " [SetUpRun]");
      for (const auto& [table, dbnum] : t.Rows)
        data::NoteRowTold(table, {dbnum}, data::RowFate::EndsRun);
    }
  } catch (const db::Error& e) {
    ReportError(true, db::FailureText("The system database '" + r.GdbConn->path() +
                                          "' could not be read for the codes of the rows",
                                      e));
  }
}

// Set-up steps from the connections to the first component; false when the
// run ends before its first day.
bool SetUpRun(RunContext& r) {
  r.XdbConn.emplace(TakeConnection(ConnectionText(r.XdbFile), db::Connection::Mode::ReadWrite));
  r.SdbConn.emplace(TakeConnection(ConnectionText(r.SdbFile), db::Connection::Mode::ReadOnly));
  r.WdbConn.emplace(TakeConnection(ConnectionText(r.WdbFile), db::Connection::Mode::ReadOnly));
  r.CdbConn.emplace(TakeConnection(ConnectionText(r.CdbFile), db::Connection::Mode::ReadOnly));
  r.GdbConn.emplace(TakeConnection(ConnectionText(SystemDbPath), db::Connection::Mode::ReadOnly));
  r.RdbConn.emplace(TakeConnection(ConnectionText(r.RdbFile), db::Connection::Mode::ReadWrite));
  SetResultsConnectionForRun(*r.RdbConn);
  r.Mgt = std::make_unique<data::MgtDb>(*r.XdbConn, *r.GdbConn, *r.CdbConn);
  if (!ReadRunDates(r)) return false;
  r.ResultsRs = std::make_unique<data::ResultsTable>(*r.RdbConn, "Results");
  r.LayerRs = std::make_unique<data::ResultsTable>(*r.RdbConn, "Results_Layer");
  r.SeasonalRs = std::make_unique<data::ResultsTable>(*r.RdbConn, "Results_Seasonal");

  r.StormIntensity.Fill(0.0f);
  ReadStation(*r.WdbConn, *r.ExpRow, r.StationCode, r.Station, r.Env, r.StormIntensity);
  if (FatalErrorOccurred) return false;
  const RunLimits limits = TakeRunLimits();
  r.WeatherSrc = WeatherSource{&*r.WdbConn, r.StationCode, limits.Weather};
  r.Mgt->Maximums = limits.Amounts;

  const std::string soilId = GetFieldString(*r.ExpRow, "SoilID");
  bool soilOk = false;
  data::SetupSoil(*r.SdbConn, soilId, r.Profile, soilOk);
  WarnOfNitrogenAboveCarbon(r, soilId);
  data::Setup_Soil_Biochemistry(*r.SdbConn, soilId, r.Profile, r.C, r.N, r.P, r.CFluxes, r.NFluxes,
                                r.PFluxes, r.Params, *r.GdbConn);
  if (r.Profile.NL >= 1) {
    InitialConditions(*r.XdbConn, *r.GdbConn, r.Profile, r.C, r.N, r.P, r.CFluxes, r.NFluxes,
                      r.PFluxes, r.Params, r.ExpID, NitrogenOn, r.Sfdrn, r.PlantFomC, r.PlantFomN,
                      r.PlantFomP);
    // The day's working water arrays start from the state.
    soil::CopyLayerArrays(r.Profile.SAT, r.Profile.SW, r.Profile.SATToday, r.Profile.SWToday);
    soil::InitSoilTemp(r.Profile, r.Station.amp, r.Station.tav, r.Station.Lat, 0);
    if (r.Params.DecompFactor.Empty()) {
      for (soil::PoolArray* a :
           {&r.Params.DecompFactor, &r.Params.DecompSettled, &r.Params.DecompTilled}) {
        a->Resize(-1, r.Profile.NL);
        for (int i = -1; i <= r.Profile.NL; ++i) (*a)[i] = 1;
      }
    }
    soil::InitTillageState(r.Profile, r.Params.DecompFactor, r.Params.DecompSettled,
                           r.Params.DecompTilled);
  } else if (!FatalErrorOccurred) {
    ReportError(true, "Soil " + soilId + " has no simulation layers.");
  }
  OpenRotation(*r.XdbConn, r.RotationRs, r.ExpID);
  SetDateFromYearDoy(r.SYear, r.SDOY, r.StartDate);
  SetDateFromYearDoy(r.EndYear, r.EndDOY, r.EndDate);
  r.Mgt->LastDay = data::RunLastDayOf(r.EndDate.DateValue);
  CurrentDate = r.StartDate;
  CheckTablesOfTheRows(r);
  if (FatalErrorOccurred) {
    // The rows the run never reaches are told at its end, as of any early end.
    r.EndedBeforeFirstDay = true;
    return false;
  }

  r.cDay = 1;
  r.DAP = -1;
  r.RelatvTT = 0;
  data::ResetSimpleCrop(r.Simple);
  StartComponent(r, false);

  StatusWindow().SetCaption(RunningCaption(RunTitle(*r.ExpRow)));
  if (!StatusWindow().ListEvents().empty()) AddEventLine("");
  AddEventLine(CurrentDate.DateText + ": Started component " +
               GetFieldString(r.RotationRs, "Title"));
  if (!OpenWeather(r)) return false;
  // The results transaction, whose first writes delete the old results.
  try {
    CommitResults(r, true);
    ClearResults(r);
  } catch (const db::Error& e) {
    r.ResultsTx.reset();  // rolled back: no table is left cleared in part
    for (data::ResultsTable* table : {r.ResultsRs.get(), r.LayerRs.get()})
      if (table) table->ForgetRowsToReplace();
    r.OldResultsDeleted = false;
    ReportError(true, WithResultsKept(db::FailureText("Old results could not be deleted", e), r));
    return false;
  }
  r.OutputCounter = r.FROP - 1;
  r.OutputDay = false;
  return true;
}

// Ends the results transaction: every whole day written is committed, with
// the deletion of the old results. A run that wrote no results row since
// its last commit (it stopped before its first output day, or is shorter
// than its output interval) rolls the transaction back, and so keeps the old
// results unless an earlier group of its own replaced them; the run log says
// so. When the results cannot be saved (a full disk), the transaction goes
// back whole, and the fatal report of the failure says what the results file
// holds now.
void EndResults(RunContext& r) {
  const bool deletionPending = r.OldResultsDeleted && !r.OldResultsGone;
  std::string saveError;
  try {
    CommitResults(r, false);
  } catch (const std::exception& e) {
    r.ResultsTx.reset();  // rolled back
    for (data::ResultsTable* table : {r.ResultsRs.get(), r.LayerRs.get()})
      if (table) table->ForgetRowsToReplace();
    r.OldResultsDeleted = r.OldResultsGone;
    saveError = db::FailureText("Results could not be saved", e);
  }
  if (!r.Failure.empty()) {
    ReportError(true, WithResultsKept(r.Failure, r));
  } else if (!saveError.empty()) {
    ReportError(true, WithResultsKept(saveError, r));
  } else if (deletionPending && !r.OldResultsGone) {
    AddEventLine("This run wrote no results.  " + ResultsKeptText(r));
  }
}

// A run that ended with a crop planted in the current component and not
// harvested writes no seasonal row for it, whatever ended it (its last day,
// the end of its weather, a fatal error, a cancel, a failure): a warning
// says so, naming the crop, its planting date and the last day the run
// made (a day without weather is not made).
void WarnOfCropLeftInField(RunContext& r) {
  if (r.DAP < 0 || r.ManagedDay < 0) return;
  const bool reachedEnd = !FatalErrorOccurred && !CancelRequested && r.Failure.empty() &&
                          r.WeatherEndedOn.empty() && CurrentDate.DateValue >= r.EndDate.DateValue;
  double lastDay = r.ManagedDay;
  if (reachedEnd)
    lastDay = r.EndDate.DateValue - 1;
  else if (!r.WeatherEndedOn.empty() || r.WeatherDayMissing)
    lastDay = r.ManagedDay - 1;
  const bool simple = r.CropLetter == "S";
  const std::string species = Trim(simple ? r.Simple.SpeciesID : r.Species.SpeciesID);
  std::string name;
  if (!species.empty() && r.Mgt) r.Mgt->Reads.CodeName("Crop_Par", species, name);
  name = Trim(name);
  std::string crop = name.empty() ? species : name + (species.empty() ? "" : " (" + species + ")");
  if (crop.empty()) crop = "-";
  DateRec planted;
  SetDateFromYearDoy(simple ? r.Simple.PlntYear : r.Complex.PlntYear,
                     simple ? r.Simple.PlntDOY : r.Complex.PlntDOY, planted);
  int y = 0, m = 0, d = 0;
  DateFromSerial(lastDay, y, m, d);
  r.CropLeftInField = "The crop " + crop + " planted on " + planted.DateText +
                      " was still in the field when the run ended on " + DateTextOf(y, m, d) +
                      ": it was not harvested and has no seasonal results.";
  ReportError(false, r.CropLeftInField);
}

RunOutcome EndOfRun(RunContext& r, std::chrono::steady_clock::time_point start) {
  EndRunSeasons(r);
  EndResults(r);
  WarnOfCropLeftInField(r);
  const RunOutcome outcome{r.OldResultsGone, r.CropLeftInField};
  r.ResultsTx.reset();
  r.Mgt.reset();
  KeepWeather(r);
  r.WeatherRs.Close();
  r.HourlyRs.Close();
  r.RotationRs.Close();
  r.ResultsRs.reset();
  r.LayerRs.reset();
  r.SeasonalRs.reset();
  // A run that saved nothing leaves what the file held of the experiment
  // before it, which may be nothing.
  const bool earlierHeld = !outcome.savedResults && HoldsResultsOf(r);
  if (r.RdbConn) RestoreResultsConnection(*r.RdbConn);
  KeepConnections(r);
  r.RdbClaim.reset();
  ui::SetBusyPointer(false);
  RunStatus& w = StatusWindow();
  const bool cancelled = CancelRequested;
  // A run whose weather ran out ended before its last day: it says so, with
  // the day it stopped on and why, and the bar stays where the run stopped.
  const bool stoppedEarly = !cancelled && !FatalErrorOccurred && !r.WeatherEndedOn.empty();
  const std::string stoppedText =
      "Run stopped early on " + r.StoppedOn + ": weather data ended on " + r.WeatherEndedOn + ".";
  if (cancelled) {
    w.SetCaption(" Run cancelled before completion.");
  } else if (FatalErrorOccurred) {
    w.SetCaption(" Run terminated with fatal error.");
  } else if (stoppedEarly) {
    w.SetCaption(" " + stoppedText);
  } else {
    w.SetCaption(" Run completed.");
  }
  // "View results..." then says whether the results shown are this run's.
  w.SetRunWroteResults(outcome.savedResults, earlierHeld);
  w.EndOperation({StatusButton::cmdViewResults, StatusButton::cmdPrint, StatusButton::cmdSaveAs,
                  StatusButton::cmdClose},
                 StatusButton::cmdViewResults);
  const long seconds = static_cast<long>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
          .count());
  const std::string timeText = RunTimeText(seconds);
  w.SetLabel(StatusLabel::lblTime, "Total Time: " + timeText);
  AddEventLine("");
  // The crop left in the field, then how the run ended, as the caption says
  // it: a saved log of a cancelled run never reads as a completed one.
  if (!r.CropLeftInField.empty()) AddEventLine(r.CropLeftInField);
  if (cancelled) {
    AddEventLine("Run cancelled before completion: " + NowText());
    FatalErrorOccurred = false;
  } else if (FatalErrorOccurred) {
    AddEventLine("Run terminated due to fatal error: " + NowText());
    FatalErrorOccurred = false;
  } else if (stoppedEarly) {
    AddEventLine(stoppedText);
    AddEventLine("Run ended: " + NowText());
  } else {
    AddEventLine("Run completed: " + NowText());
  }
  AddEventLine("Total run time: " + timeText);
  AddEventLine("Number of warnings: " + w.Label(StatusLabel::lblNumWarnings));
  AddEventLine("Number of errors: " + w.Label(StatusLabel::lblNumErrors));
  AddEventLine("");
  return outcome;
}

}  // namespace

namespace {
bool g_runActive = false;  // a run of this program goes on

UnloadResultsWindowHandler& UnloadHandler() {
  static UnloadResultsWindowHandler handler;
  return handler;
}
}  // namespace

bool RunIsActive() { return g_runActive; }

void SetUnloadResultsWindowHandler(UnloadResultsWindowHandler handler) {
  UnloadHandler() = std::move(handler);
}

void UnloadResultsWindow(double ExpID, const std::string& RdbFile) {
  if (UnloadHandler()) UnloadHandler()(ExpID, RdbFile);
}

void RunStartDay(int& SYear, int& SDOY) {
  DateRec d;
  SetDateFromYearDoy(SYear, SDOY, d);  // its day serial names the day reached
  int month = 0, day = 0;
  DateFromSerial(d.DateValue, SYear, month, day);
  SDOY = DayOfYear(SYear, month, static_cast<std::int16_t>(day));
}

void RunEndDate(int SYear, int SDOY, int NYRS, int& EndYear, int& EndDOY) {
  RunStartDay(SYear, SDOY);
  EndYear = SYear + NYRS;
  // Day 366 has no match in a common year: a run from 31 December of a leap
  // year ends on 31 December, not on 1 January a day later.
  EndDOY = std::min(SDOY, IsLeapYear(EndYear) ? 366 : 365);
}

std::string RunTimeText(long seconds) {
  std::string text;
  const long hours = seconds / 3600;
  if (hours > 0) {
    text = std::to_string(hours) + (hours == 1 ? " hour," : " hours,");
    seconds -= hours * 3600;
  }
  const long minutes = seconds / 60;
  if (minutes >= 1) {
    text += " " + std::to_string(minutes) + (minutes == 1 ? " minute," : " minutes,");
    seconds -= minutes * 60;
  }
  text += " " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
  return text;
}

std::string RunningCaption(const std::string& Title) { return " Running " + Title + "..."; }

bool InitStatusWindow(const std::string& XdbFile, const std::string& RdbFile, double ExpID,
                      const std::string& Title) {
  RunStatus& w = StatusWindow();
  // The run starts its own log: lines of an earlier build, validation or run
  // would be counted by nobody and read as this run's. A run of several
  // experiments keeps one log: each run after the first adds its lines
  // below, its warnings below a line that names its experiment.
  BatchInRun* batch = BatchOfRun(RdbFile, ExpID);
  w.StartLog(batch && batch->logStarted);
  if (batch) {
    batch->logStarted = true;
    w.SetErrorHeading("Experiment: " + Title);
  }
  // The window shows this run before its Cancel is offered: a Cancel pressed
  // before (in a run of several, one meant for the run before, delivered
  // late, or pressed while the window still showed that run as ended)
  // cancels nothing of it. The end of the program heard then, in a run of
  // several, came while no run of this one was shown: it ends the batch
  // after the run before, and this one does not begin; so does the release
  // of a stop pressed during the batch's checks.
  if (!w.BeginOperation("Cancel Run", RunningCaption(Title),
                        [batch] { return !batch || !batch->Ends(); }))
    return false;
  if (batch) batch->runBegan = true;
  RunStatus& shown = StatusWindow();
  shown.SetLabel(StatusLabel::lblXdbFile, XdbFile);
  shown.SetLabel(StatusLabel::lblRdbFile, RdbFile);
  shown.SetLabel(StatusLabel::lblExpID, IdText(ExpID));
  shown.SetLabel(StatusLabel::lblExpTitle, Title);
  shown.DisableForms();
  return true;
}

void CheckRunFiles(const std::string& WdbFile, const std::string& SdbFile,
                   const std::string& CdbFile, const std::string& RdbFile) {
  const std::pair<const char*, const std::string*> files[] = {
      {"Weather database", &WdbFile},
      {"Soil database", &SdbFile},
      {"Crop database", &CdbFile},
      {"Results database", &RdbFile}};
  for (const auto& [kind, path] : files) {
    if (FileExists(*path)) continue;
    // Something that stands under the name but is no file (a folder, a
    // pipe, a device), or an empty file, is told as what it is.
    std::error_code ec;
    const std::string notFile = db::NotARegularFileReason(*path);
    if (!notFile.empty())
      ReportError(true, std::string(kind) + " " + notFile);
    else if (std::filesystem::is_regular_file(*path, ec))
      ReportError(true, std::string(kind) + " '" + *path + "' is an empty file, not a database.");
    else
      ReportError(true, std::string(kind) + " not found: '" + *path + "'");
  }
}

RunOutcome RunExperiment(const db::Recordset& expRow, const std::string& XdbFile,
                         const std::string& WdbFile, const std::string& SdbFile,
                         const std::string& CdbFile, const std::string& RdbFile, double ExpID) {
  // The run is an operation that lets events run each day (a part of the
  // batch or the command that started it).
  ui::Operation operation;
  // A run started from an event handler while another run pumps events
  // would share the status window and the run's globals with it: it is
  // refused before it touches either.
  if (g_runActive) {
    ui::MsgBox(kRunInProgressMessage, ui::Buttons::OK, ui::Icon::Exclamation);
    return {};
  }
  struct ActiveRun {
    ActiveRun() { g_runActive = true; }
    ~ActiveRun() { g_runActive = false; }
  } activeRun;
  ui::SetBusyPointer(true);
  RunInProgress = true;
  auto r = std::make_unique<RunContext>();
  r->ExpRow = &expRow;
  r->XdbFile = XdbFile;
  r->WdbFile = WdbFile;
  r->SdbFile = SdbFile;
  r->CdbFile = CdbFile;
  r->RdbFile = RdbFile;
  r->ExpID = ExpID;
  const std::string title = RunTitle(expRow);
  if (!InitStatusWindow(XdbFile, RdbFile, ExpID, title)) {
    // Nothing of the run was done: the experiment keeps its results, and the
    // window is released as the window of a batch with no run to show.
    ui::SetBusyPointer(false);
    StatusWindow().SetCaption("Run Status");
    StatusWindow().EndOperation(
        {StatusButton::cmdPrint, StatusButton::cmdSaveAs, StatusButton::cmdClose});
    return {};
  }
  AddEventLine("Experiment: " + title);
  AddEventLine("");
  AddEventLine("Run started: " + NowText());
  const auto start = std::chrono::steady_clock::now();
  FatalErrorOccurred = false;
  CheckRunFiles(WdbFile, SdbFile, CdbFile, RdbFile);
  // A results file its user marked read-only is not written, whoever runs.
  if (!FatalErrorOccurred && !db::ReadOnlyReason(RdbFile).empty())
    ReportError(true, db::ReadOnlyReason(RdbFile));
  if (!FatalErrorOccurred) ClaimResultsFile(*r);
  if (!FatalErrorOccurred) {
    UnloadResultsWindow(ExpID, RdbFile);
    try {
      if (SetUpRun(*r)) RunDays(*r);
    } catch (const std::exception& e) {
      // Reported once the results are ended, with what they hold then.
      if (!r->SaveFailed) r->Failure = RefusedFileText(*r, e);
      if (r->Failure.empty())
        r->Failure = db::FailureText(r->SaveFailed ? "Results could not be saved"
                                                   : "Run stopped by an unexpected failure",
                                     e);
    }
  }
  return EndOfRun(*r, start);
}

}  // namespace kelvo::crop
