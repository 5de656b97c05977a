// Headless run checks and one checked run of an experiment.
#include "harness/crop/BenchRun.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "foundation/Calendar.h"
#include "foundation/DataFiles.h"
#include "foundation/FieldAccess.h"
#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/RunLog.h"
#include "model/crop/RunBatch.h"
#include "model/crop/RunExperiment.h"
#include "model/crop/RunChecks.h"
#include "model/crop/RunParameters.h"
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/FileKinds.h"

namespace fs = std::filesystem;

namespace kelvo::bench {

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string IdOf(const db::Recordset& rs, const char* field) {
  const db::Value& v = rs.GetValue(field);
  return v.IsNull() ? std::string() : Trim(v.ToText());
}

// True when the table of the file has a row of the id. A file without the
// table is no file of its kind: that is said in words and ends the runs.
bool Holds(const std::string& file, const std::string& table, const std::string& field,
           const std::string& id) {
  db::Connection conn(file, db::Connection::Mode::ReadOnly);
  if (!db::FindTable(conn, table)) {
    const db::KelvoFileKind* kind =
        db::KelvoFileKindOfExtension(fs::path(file).extension().string());
    const std::string subject = "The file '" + file + "'";
    throw std::runtime_error(
        (kind ? db::NotAKelvoFileText(subject, kind->noun, "'" + table + "'")
              : subject + " has no table '" + table + "'") +
        ".");
  }
  const db::Value n = conn.QueryValue(
      "SELECT COUNT(*) FROM " + db::QuoteName(table) + " WHERE " + db::QuoteName(field) + " = ?",
      {db::Value(id)});
  return n.ToNumber().value_or(0) > 0;
}

int Counter(StatusLabel label) {
  return static_cast<int>(Val(StatusWindow().Label(label)));
}

// The course of the crop of one rotation component, seen day by day.
struct Season {
  int MaturityYear = -99, MaturityDoy = -99;
};

// Follows the run's days: the day the growing crop first counts as mature;
// a season ends on its harvest day. The last harvested season is the one
// the last seasonal row reports.
class SeasonWatch {
 public:
  void Day(const crop::RunContext& r) {
    bool mature = false;
    if (r.CropLetter == "S" && r.Simple.DaysSinceEmergence >= 0) {
      mature = r.Simple.Mature;
    } else if (r.CropLetter == "C" && r.Complex.DaysSinceEmergence > 0) {
      mature = r.Complex.Mature;
    }
    if (mature && now_.MaturityDoy < 0) {
      now_.MaturityYear = CurrentDate.Year;
      now_.MaturityDoy = CurrentDate.DOY;
    }
    if (r.HarvestFlag) {
      last_ = now_;
      now_ = Season();
      harvested_ = true;
    }
  }
  // The last harvested season; without any harvest, the season the run
  // ended in.
  const Season& Last() const { return harvested_ ? last_ : now_; }

 private:
  Season now_, last_;
  bool harvested_ = false;
};

// Each experiment's lines in the run log start with the line that names it.
bool IsNamingLine(const std::string& line) { return line.rfind("Experiment: ", 0) == 0; }

// Takes an experiment's lines of the run log into its figures: the events
// from firstEvent, the warnings from firstError (after the line that names
// the experiment there, in a run of several), its first problem and its
// balance warnings.
void TakeOwnLines(RunFigures& f, std::size_t firstEvent, std::size_t firstError) {
  const std::vector<std::string>& events = StatusWindow().ListEvents();
  const std::vector<std::string>& errors = StatusWindow().ListError();
  if (firstError < errors.size() && IsNamingLine(errors[firstError])) ++firstError;
  const std::vector<std::string> ownErrors(
      errors.begin() + static_cast<long>(std::min(firstError, errors.size())), errors.end());
  for (const std::string& line : ownErrors) {
    if (f.FirstProblem.empty() && !Trim(line).empty()) f.FirstProblem = line;
    if (Lower(line).find("balance error") != std::string::npos) ++f.BalanceWarnings;
  }
  f.Log.assign(events.begin() + static_cast<long>(std::min(firstEvent, events.size())),
               events.end());
  if (!ownErrors.empty()) {
    f.Log.insert(f.Log.end(), {"", "", "Warning/Error List", ""});
    f.Log.insert(f.Log.end(), ownErrors.begin(), ownErrors.end());
  }
}

// The position of the last line that names an experiment; 0 when none does.
std::size_t LastNamingLine(const std::vector<std::string>& lines) {
  for (std::size_t i = lines.size(); i > 0; --i)
    if (IsNamingLine(lines[i - 1])) return i - 1;
  return 0;
}

}  // namespace

BenchFiles FilesBeside(const std::string& xdbPath) {
  BenchFiles f;
  f.Xdb = xdbPath;
  f.Rdb = ResultsFileOf(xdbPath);
  const std::string stem = xdbPath.substr(0, xdbPath.size() - 4);
  f.Sdb = stem + ".Sdb";
  f.Wdb = stem + ".Wdb";
  f.Cdb = (fs::path(xdbPath).parent_path() / "crops.cdb").string();
  return f;
}

bool ValidateBenchExperiment(const db::Recordset& exp, const BenchFiles& files,
                             std::string& message) {
  auto text = [&](const char* field) { return IdOf(exp, field); };
  const db::Value expId = exp.GetValue("ExpID");
  // The editor's checks, with the files given in place of the finders'
  // search: a file holds an id when its table has a row of it.
  crop::RunCheckSubject subject;
  subject.soilId = text("SoilID");
  subject.stationId = text("StationID");
  subject.startYear = text("SYear");
  subject.startDay = text("SDOY");
  subject.years = text("NYrs");
  subject.outputInterval = text("Frop");
  auto holder = [](const std::string& file, const std::string& table, const std::string& field) {
    return [file, table, field](const std::string& id, std::string& path) {
      if (!Holds(file, table, field, id)) return false;
      path = file;
      return true;
    };
  };
  subject.findSoil = holder(files.Sdb, "Soil_Base", "SoilID");
  subject.findStation = holder(files.Wdb, "Stations", "StationID");
  subject.findCrop = [&files, holder](const std::string& mod, const std::string& species,
                              std::string& path) {
    return holder(files.Cdb, mod == "S" ? "Simple_Crop" : "Complex_Cultivar",
                  "SpeciesID")(species, path);
  };
  db::Connection xdb(files.Xdb, db::Connection::Mode::ReadOnly);
  subject.hasRotation = [&] {
    return xdb.QueryValue("SELECT COUNT(*) FROM [Rotation_Components] WHERE [ExpID] = ?", {expId})
               .ToNumber()
               .value_or(0) > 0;
  };
  subject.plantings = [&] {
    std::vector<crop::PlantingToCheck> rows;
    db::Recordset plantings(
        xdb, "SELECT [CropMod], [SpeciesID] FROM [Mgt_Planting] WHERE [ExpID] = ?", {expId});
    for (; !plantings.Eof(); plantings.MoveNext()) {
      crop::PlantingToCheck p;
      p.cropMod = IdOf(plantings, "CropMod");
      const std::string species = IdOf(plantings, "SpeciesID");
      if (!species.empty()) p.speciesId = species;
      rows.push_back(std::move(p));
    }
    return rows;
  };
  crop::RunCheckFiles found;
  if (const auto refused = crop::CheckExperimentRun(subject, found))
    return message = refused->message, false;
  // The switches as the editor sets them before its Run.
  crop::ApplyModelSwitches(crop::RunModeOfSwitches(exp.GetValue("ISwPho"), exp.GetValue("ISwNit"),
                                                   exp.GetValue("ISwWat")));
  return true;
}

namespace {

// The run of an experiment whose checks (ValidateBenchExperiment) have just
// passed on this row, with its figures.
RunFigures RunCheckedExperiment(const db::Recordset& exp, const BenchFiles& files) {
  RunFigures f;
  f.ExpID = exp.GetValue("ExpID").ToNumber().value_or(0);
  f.Title = IdOf(exp, "Title");
  // Where this run's lines will start: below those of the runs before it in
  // a run of several experiments, at the top of a log the run starts.
  std::size_t firstEvent = StatusWindow().ListEvents().size();
  std::size_t firstError = StatusWindow().ListError().size();
  DateRec start;
  SetDateFromYearDoy(static_cast<int>(Val(IdOf(exp, "SYear"))),
                     static_cast<int>(Val(IdOf(exp, "SDOY"))), start);
  CurrentDate = start;
  SeasonWatch seasons;
  crop::SetDayObserver([&seasons](const crop::RunContext& r) { seasons.Day(r); });
  const auto t0 = std::chrono::steady_clock::now();
  const crop::RunOutcome outcome =
      crop::RunExperiment(exp, files.Xdb, files.Wdb, files.Sdb, files.Cdb, files.Rdb, f.ExpID);
  f.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  crop::SetDayObserver({});
  f.SavedResults = outcome.savedResults;
  f.CropLeftInField = outcome.cropLeftInField;
  f.MaturityYear = seasons.Last().MaturityYear;
  f.MaturityDoy = seasons.Last().MaturityDoy;
  f.Days = std::max(0L, static_cast<long>(CurrentDate.DateValue - start.DateValue + 0.5));
  // The run clears FatalErrorOccurred at its end; its status caption keeps it.
  f.Fatal = StatusWindow().Caption().find("fatal error") != std::string::npos;
  int endYear = 0, endDoy = 0;
  crop::RunEndDate(start.Year, start.DOY, static_cast<int>(Val(IdOf(exp, "NYrs"))), endYear,
                   endDoy);
  DateRec end;
  SetDateFromYearDoy(endYear, endDoy, end);
  f.PlannedDays = static_cast<long>(end.DateValue - start.DateValue + 0.5);
  f.Warnings = Counter(StatusLabel::lblNumWarnings);
  f.Errors = Counter(StatusLabel::lblNumErrors);
  // A run that started its own log: its lines are the whole lists.
  if (firstEvent >= StatusWindow().ListEvents().size() ||
      !IsNamingLine(StatusWindow().ListEvents()[firstEvent])) {
    firstEvent = 0;
    firstError = 0;
  }
  TakeOwnLines(f, firstEvent, firstError);
  // The yield and the top weight of one season: the last seasonal row of
  // this run. A run that saved no results left the experiment's rows of an
  // earlier run, which are not this run's figures.
  if (!f.SavedResults) {
    f.MaturityYear = f.MaturityDoy = -99;
    return f;
  }
  db::Connection rdb(files.Rdb, db::Connection::Mode::ReadOnly);
  db::Recordset season(rdb,
                       "SELECT [GWAD], [CWAD] FROM [Results_Seasonal] WHERE [ExpID] = ? "
                       "ORDER BY [dbnum] DESC LIMIT 1",
                       {db::Value(f.ExpID)});
  if (!season.Eof()) {
    const db::Value& y = season.GetValue("GWAD");
    const db::Value& top = season.GetValue("CWAD");
    if (!y.IsNull()) f.Yield = y.ToNumber().value_or(-99);
    if (!top.IsNull()) f.TopWeight = top.ToNumber().value_or(-99);
  }
  return f;
}

}  // namespace

RunFigures RunBenchExperiment(db::Recordset& exp, const BenchFiles& files, int frop) {
  if (frop > 0) exp.SetValue("Frop", db::Value(frop));
  std::string message;
  if (ValidateBenchExperiment(exp, files, message)) return RunCheckedExperiment(exp, files);
  RunFigures f;
  f.ExpID = exp.GetValue("ExpID").ToNumber().value_or(0);
  f.Title = IdOf(exp, "Title");
  f.Fatal = true;
  f.Errors = 1;
  f.FirstProblem = "validation: " + message;
  return f;
}

bool RunBenchExperiments(db::Connection& xdb, const std::vector<double>& ids,
                         const BenchFiles& files, int frop,
                         const std::function<void(const RunFigures&)>& report,
                         std::string& refusal, std::string* stopped) {
  auto rowOf = [&xdb](double id) {
    return db::Recordset(xdb, "SELECT * FROM [Experiments] WHERE [ExpID] = ?", {db::Value(id)});
  };
  // The checks as the editor makes them before a run, on the row with this
  // pass's output interval.
  auto validate = [&](db::Recordset& exp, std::string& why) {
    if (frop > 0) exp.SetValue("Frop", db::Value(frop));
    return ValidateBenchExperiment(exp, files, why);
  };
  crop::BatchSteps steps;
  steps.check = [&](std::size_t i, std::string& why) {
    db::Recordset exp = rowOf(ids[i]);
    return validate(exp, why);
  };
  // Checked again at its run, as the editor checks again: one refused now
  // is skipped, its old results kept. The row so checked is the one run.
  steps.run = [&](std::size_t i, std::string& why) {
    db::Recordset exp = rowOf(ids[i]);
    if (!validate(exp, why)) return false;
    report(RunCheckedExperiment(exp, files));
    return true;
  };
  steps.title = [&](std::size_t i) { return IdOf(rowOf(ids[i]), "Title"); };
  // The batch has put the refused experiment's lines into the run log.
  steps.skipped = [&](std::size_t i, const std::string& why) {
    RunFigures f;
    f.ExpID = ids[i];
    f.Title = IdOf(rowOf(ids[i]), "Title");
    f.Fatal = true;
    f.Skipped = true;
    f.Errors = 1;
    f.FirstProblem = "validation: " + why;
    TakeOwnLines(f, LastNamingLine(StatusWindow().ListEvents()),
                 LastNamingLine(StatusWindow().ListError()));
    report(f);
  };
  return crop::RunExperiments(files.Rdb, ids, steps, &refusal, stopped);
}

}  // namespace kelvo::bench
