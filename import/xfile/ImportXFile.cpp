// The frame of the experiment-file import: the first-line test, the dispatch
// of sections, the section loop, the level match, the writing of rows in one
// transaction, the GENERAL and TREATMENTS sections, the time-stamp ids and
// the list window's side of an import (question, captions, final message).
#include "import/xfile/ImportXFile.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>

#include "foundation/DataLine.h"
#include "foundation/FieldAccess.h"
#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/Util.h"
#include "import/xfile/ImportPicker.h"
#include "import/xfile/XFileInt.h"
#include "platform/db/Catalog.h"
#include "platform/db/Recordset.h"
#include "platform/db/Failure.h"
#include "platform/ui/Ui.h"

namespace kelvo::xfile {

// ---------------------------------------------------------------------------
// Time-stamp ids

bool TimestampIds::operator()(double& id) {
  long long t = std::max<long long>(static_cast<long long>(std::time(nullptr)), last_ + 1);
  for (int tries = 0; tries < 100000; ++tries, ++t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm local{};
    if (localtime_r(&tt, &local) == nullptr) return false;
    double candidate = TimestampIdOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                     local.tm_hour, local.tm_min, local.tm_sec);
    db::Value used = xdb_.QueryValue(
        "SELECT 1 FROM [Experiments] WHERE [ExpID] = ?1 "
        "UNION ALL SELECT 1 FROM [Rotation_Components] WHERE [RcID] = ?1 LIMIT 1",
        {candidate});
    if (used.IsNull()) {
      id = candidate;
      last_ = t;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Reading

Importer::Importer(db::Connection& xdb, const ImportOptions& options, ImportSummary& summary,
                   ParameterCodes* codes)
    : xdb_(xdb), options_(options), summary_(summary), newId_(options.newId), codes_(codes) {}

void Importer::Next() { ReadDssatLine(*file_, line_, kind_); }

void Importer::Progress(const std::string& caption) {
  if (options_.progress) options_.progress(caption);
}

void Importer::SectionLoop(const std::string& caption, const LineHandler& onHeader,
                           const LineHandler& onData) {
  Progress(caption);
  for (Next(); kind_ != kLineSection && kind_ != kLineEnd; Next()) {
    if (kind_ == kLineHeader && onHeader)
      onHeader(line_);
    else if (kind_ == kLineData && onData)
      onData(line_);
  }
}

void Importer::SkipLine(const std::string& section, const Columns& cols) {
  ++summary_.linesSkipped;
  std::string shown = Trim(cols.Line());
  if (Len(shown) > 60) shown = Left(shown, 57) + "...";
  summary_.warnings.push_back(section + ": line '" + shown + "' skipped: " + cols.Problem() + ".");
}

std::vector<const TreatmentLevels*> Importer::Matching(Slot slot, int level) {
  std::vector<const TreatmentLevels*> out;
  for (const auto& rec : levels_)
    if (rec.Level[slot] == level) out.push_back(&rec);
  return out;
}

void Importer::ForEachMatch(const std::string& section, Slot slot, const std::string& line,
                            const std::function<void(Columns&)>& read,
                            const std::function<void(const TreatmentLevels&)>& write) {
  Columns cols(line);
  int level = cols.Level();
  if (cols.Ok()) read(cols);
  if (!cols.Ok()) {
    SkipLine(section, cols);
    return;
  }
  for (const TreatmentLevels* rec : Matching(slot, level)) write(*rec);
}

// ---------------------------------------------------------------------------
// Writing

void Importer::FieldWarning(const char* table, const char* field, const db::Value& value,
                            const std::string& why) {
  ++summary_.fieldWarnings;
  summary_.warnings.push_back(std::string(table) + "." + field + ": the value '" + value.ToText() +
                              "' was not stored (" + why + ").");
}

void Importer::WriteRow(const char* table, const RowKey& key, RowKind kind,
                        const FieldValues& fields) {
  std::string sql = "SELECT * FROM " + db::QuoteName(table) + " WHERE ";
  std::vector<db::Value> params;
  if (kind == RowKind::List) {
    sql += "0";
  } else {
    sql += "[ExpID] = ?";
    params.emplace_back(key.ExpID);
    if (key.RcID) {
      sql += " AND [RcID] = ?";
      params.emplace_back(*key.RcID);
    }
    if (key.extraField) {
      sql += " AND " + db::QuoteName(key.extraField) + " = ?";
      params.push_back(key.extraValue);
    }
    sql += " ORDER BY [dbnum]";
  }
  db::Recordset rs(xdb_, sql, params);
  bool isNew = kind == RowKind::List || rs.Eof();
  if (isNew) {
    rs.AddNew();
    rs.SetValue("ExpID", db::Value(key.ExpID));
    if (key.RcID) rs.SetValue("RcID", db::Value(*key.RcID));
    if (key.extraField) rs.SetValue(key.extraField, key.extraValue);
  }
  for (const auto& [field, value] : fields) {
    if (value.IsNull()) continue;  // a missing value leaves the field as it is
    if (rs.FindField(field) < 0) {
      FieldWarning(table, field, value, "the table has no such field");
      continue;
    }
    try {
      rs.SetValue(field, value);
    } catch (const db::Error& e) {
      FieldWarning(table, field, value, e.field().empty() ? db::UserMessage(e) : e.reason());
    }
  }
  rs.Update();
  ++(isNew ? summary_.rowsAdded : summary_.rowsUpdated)[table];
}

bool Importer::NewId(double& id) {
  if (newId_ && newId_(id)) return true;
  summary_.warnings.push_back("No new id could be made.");
  return false;
}

// ---------------------------------------------------------------------------
// The frame

namespace {

struct SectionEntry {
  const char* header;
  void (Importer::*block)();
};

}  // namespace

bool Importer::Run(TextReader& file) {
  file_ = &file;
  do Next();
  while (kind_ != kLineSection && kind_ != kLineEnd);
  if (kind_ != kLineSection || !IsExperimentLine(line_)) return false;
  summary_.fileTitle = Trim(Mid(line_, 14));
  StartExperiment();

  do Next();
  while (kind_ != kLineSection && kind_ != kLineEnd);

  static const SectionEntry sections[] = {
      {"*GENERAL", &Importer::General},          {"*TREAT", &Importer::Treatments},
      {"*CULTI", &Importer::Cultivars},          {"*FIELD", &Importer::Fields},
      {"*SOIL", &Importer::SoilAnalysis},        {"*INITI", &Importer::InitialConditions},
      {"*PLANT", &Importer::Planting},           {"*IRRIG", &Importer::Irrigation},
      {"*FERTI", &Importer::Fertilizers},        {"*RESID", &Importer::Residues},
      {"*CHEMI", &Importer::Chemicals},          {"*TILLA", &Importer::Tillage},
      {"*ENVIR", &Importer::Environment},        {"*HARVE", &Importer::Harvest},
      {"*SIMUL", &Importer::SimulationControls},
  };
  while (kind_ != kLineEnd) {
    if (IsExperimentLine(line_)) {
      // The next experiment of a file that holds several, one after the
      // other: its sections apply to its own treatments alone.
      StartExperiment();
      do Next();
      while (kind_ != kLineSection && kind_ != kLineEnd);
      continue;
    }
    const SectionEntry* found = nullptr;
    for (const auto& s : sections)
      if (line_.find(s.header) != std::string::npos) {
        found = &s;
        break;
      }
    if (found) {
      bool before = !treatmentsRead_ && found->block != &Importer::General &&
                    found->block != &Importer::Treatments;
      if (before)
        summary_.warnings.push_back("The section '" + Trim(line_) +
                                    "' comes before the treatments and was not imported.");
      (this->*found->block)();
    } else {
      summary_.sectionsNotImported.push_back(Trim(line_));
      do Next();
      while (kind_ != kLineSection && kind_ != kLineEnd);
    }
  }
  WarnOfIrrigationMethods();
  ExtendRunsToTheirHarvests();
  return true;
}

// DSSAT runs a season to its harvest, also when the harvest falls in a later
// calendar year than the file's number of years reaches (a perennial forage
// cut two years after sowing, NYERS 1); a run here lasts exactly its NYrs
// years. Such an experiment gets the years that reach its last dated
// harvest, so that the crop is harvested, with a note that says so. The
// harvest's year is the one the run gives it: a run moves a component's
// rows by the component's year shift (a planting dated before the day the
// component starts moves every row of it a year on), worked out here as
// the run works it out, component after component, each starting on the
// harvest of the one before. Where the run's start of a component cannot
// be known (the one before is harvested at maturity), its harvests are
// counted as stored.
struct ComponentDates {
  double rcId = 0;
  std::string planting, irrigation, harvest;  // the timing codes as the run reads them
};

namespace {

bool DayInYear(int year, int doy) {
  return doy >= 1 && doy <= (year < 1 || IsLeapYear(year) ? 366 : 365);
}

// A stored whole number of a cell, -99 when it holds none.
int WholeOf(const db::Value& v) {
  const std::optional<double> n = v.ToNumber();
  return n ? static_cast<int>(std::lround(*n)) : -99;
}

}  // namespace

std::optional<int> Importer::RunYearShift(double expId, const ComponentDates& c,
                                          const DateRec& today) {
  struct Reference {
    const char *table, *year, *doy;
    bool endsRunWithout;  // a run without the row ends as the component starts
  };
  std::vector<Reference> refs;
  const std::string planting = UpperCase(c.planting);
  if (planting == "A") refs.push_back({"Mgt_Planting_Auto", "FYear", "FDOY", true});
  if (planting == "R") refs.push_back({"Mgt_Planting", "Year", "DOY", true});
  if (UpperCase(c.irrigation) == "R") refs.push_back({"Mgt_Irrigation_App", "Year", "DOY", false});
  if (c.harvest == "R") refs.push_back({"Mgt_Harvest_App", "Year", "DOY", false});
  for (const Reference& ref : refs) {
    db::Recordset rs(xdb_,
                     "SELECT [" + std::string(ref.year) + "], [" + ref.doy + "] FROM [" +
                         ref.table + "] WHERE [ExpID] = ? AND [RcID] = ? ORDER BY [dbnum] LIMIT 1",
                     {db::Value(expId), db::Value(c.rcId)});
    if (rs.Eof()) {
      if (ref.endsRunWithout) return std::nullopt;
      return 0;
    }
    const int year = WholeOf(rs.GetValue(0)), doy = WholeOf(rs.GetValue(1));
    if (IsMissingDate(year) || IsMissingDate(doy) || !DayInYear(year, doy)) continue;
    DateRec reference;
    SetDateFromYearDoy(year, doy, reference);
    if (reference.DateValue >= today.DateValue) return 0;
    return year - today.Year - (doy > today.DOY ? 0 : 1);
  }
  return 0;
}

void Importer::ExtendRunsToTheirHarvests() {
  for (const double expId : experiments_) {
    const db::Value id(expId);
    const auto number = [&](const char* sql) { return xdb_.QueryValue(sql, {id}).ToNumber(); };
    const auto syear = number("SELECT [SYear] FROM [Experiments] WHERE [ExpID] = ?");
    const auto sdoy = number("SELECT [SDOY] FROM [Experiments] WHERE [ExpID] = ?");
    const auto nyrs = number("SELECT [NYrs] FROM [Experiments] WHERE [ExpID] = ?");
    if (!syear || !sdoy || !nyrs || *nyrs < 1) continue;
    std::vector<ComponentDates> components;
    {
      db::Recordset rs(xdb_,
                       "SELECT [RcID], [IPltI], [IIrrI], [IHarI] FROM [Rotation_Components] "
                       "WHERE [ExpID] = ? ORDER BY [OrderNum], [dbnum]",
                       {id});
      const auto code = [&rs](int i) {
        return rs.GetValue(i).IsNull() ? std::string(MissingText) : rs.GetValue(i).ToText();
      };
      for (; !rs.Eof(); rs.MoveNext())
        components.push_back({rs.GetValue(0).ToNumber().value_or(0), code(1), code(2), code(3)});
    }
    // The last dated harvest, in the year the run gives it, and as stored.
    int lastYear = 0, lastDoy = 0, storedYear = 0;
    DateRec start;
    SetDateFromYearDoy(static_cast<int>(*syear), static_cast<int>(*sdoy), start);
    std::optional<DateRec> today = start;  // the day the component starts, while known
    for (const ComponentDates& c : components) {
      const std::optional<int> shift =
          today ? RunYearShift(expId, c, *today) : std::optional<int>();
      if (today && !shift) today.reset();  // the run ends as the component starts
      std::optional<DateRec> harvested;  // the component's first harvest after its start
      db::Recordset rows(xdb_,
                         "SELECT [Year], [DOY] FROM [Mgt_Harvest_App] WHERE [ExpID] = ? AND "
                         "[RcID] = ? AND [Year] IS NOT NULL AND [DOY] BETWEEN 1 AND 366 "
                         "ORDER BY [dbnum]",
                         {id, db::Value(c.rcId)});
      for (; !rows.Eof(); rows.MoveNext()) {
        const int stored = WholeOf(rows.GetValue(0)), doy = WholeOf(rows.GetValue(1));
        if (IsMissingDate(stored)) continue;
        const int year = stored - (shift ? *shift : 0);
        if (year * 1000 + doy > lastYear * 1000 + lastDoy) {
          lastYear = year;
          lastDoy = doy;
          storedYear = stored;
        }
        if (!today || !DayInYear(year, doy)) continue;
        DateRec day;
        SetDateFromYearDoy(year, doy, day);
        // The first component manages its start day; a later one starts on
        // the harvest of the one before, whose management that day was.
        const bool due = &c == &components.front() ? day.DateValue >= today->DateValue
                                                   : day.DateValue > today->DateValue;
        if (due && (!harvested || day.DateValue < harvested->DateValue)) harvested = day;
      }
      // The next component starts on this one's harvest, where it is dated.
      const char harvestCode = c.harvest.empty() ? ' ' : UpperCase(c.harvest)[0];
      if (today && (harvestCode == 'R' || harvestCode == 'Y') && harvested)
        today = harvested;
      else
        today.reset();
    }
    if (lastYear == 0) continue;
    const int need =
        lastYear - static_cast<int>(*syear) + (lastDoy >= static_cast<int>(*sdoy) ? 1 : 0);
    if (need <= *nyrs) continue;
    xdb_.Execute("UPDATE [Experiments] SET [NYrs] = ? WHERE [ExpID] = ?", {db::Value(need), id});
    const std::string date = std::to_string(lastYear) + "-" + std::to_string(lastDoy);
    summary_.warnings.push_back(
        "Experiment " + Trim(Str(expId)) + ": the number of years " +
        std::to_string(static_cast<int>(*nyrs)) + " was raised to " + std::to_string(need) +
        " so that the run reaches its harvest on " + date +
        (storedYear == lastYear ? std::string()
                                : " (stored as " + std::to_string(storedYear) + "-" +
                                      std::to_string(lastDoy) + ", moved by the year shift)") +
        ".");
  }
}

bool Importer::IsExperimentLine(const std::string& line) {
  return UpperCase(line).find("*EXP.DETAILS:") != std::string::npos;
}

// An experiment line starts from nothing: its title, the GENERAL texts and
// the treatments are its own. (Carried on, the treatments of every earlier
// experiment in the file took each later section's lines as well: their
// events were written again for each experiment that followed, and the
// import's work grew with the square of the experiments.)
void Importer::StartExperiment() {
  WarnOfIrrigationMethods();  // of the experiment before, whose rows are now whole
  title_ = Trim(Mid(line_, 14));
  person_.clear();
  address_.clear();
  site_.clear();
  notes_.clear();
  lastTreatment_ = -9999;
  haveExperiment_ = false;
  treatmentsRead_ = false;
  levels_.clear();
}

// ---------------------------------------------------------------------------
// GENERAL

void Importer::SetKey(const std::string& header, int column) {
  key_ = UpperCase(Mid(header, static_cast<std::size_t>(column), 4));
  key_.resize(4, ' ');
}

void Importer::General() {
  SectionLoop(
      "Processing general...", [this](const std::string& line) { SetKey(line, 2); },
      [this](const std::string& line) {
        std::string text = Trim(line) + "\r\n";
        if (key_ == "PEOP")
          person_ += text;
        else if (key_ == "ADDR")
          address_ += text;
        else if (key_ == "SITE")
          site_ += text;
        else if (key_ == "NOTE")
          notes_ += text;
      });
}

// ---------------------------------------------------------------------------
// TREATMENTS

void Importer::NewExperiment(int number) {
  Progress("Adding experiment...");
  double id = 0;
  if (!NewId(id)) return;
  auto fit = [](const std::string& text) { return db::Value(Left(text, 255)); };
  WriteRow("Experiments", RowKey{id}, RowKind::List,
           {{"Title", fit(title_ + " - " + std::to_string(number))},
            {"Person", fit(person_)},
            {"Address", fit(address_)},
            {"Location", fit(site_)}});
  WriteRow("Experiments_Notes", RowKey{id}, RowKind::List, {{"Notes", db::Value(notes_)}});
  currentExpId_ = id;
  experiments_.push_back(id);
  haveExperiment_ = true;
  ++summary_.experiments;
}

void Importer::Treatments() {
  componentCounter_ = 0;
  treatmentsRead_ = true;
  SectionLoop("Processing treatments...", {}, [this](const std::string& line) {
    // N, R, O and C are two columns each; the title follows at column 10 and
    // the 13 factor levels are three columns each from column 35.
    Columns cols(line);
    int number = cols.Level();
    db::Value title = cols.Trimmed(10, 25);
    TreatmentLevels rec;
    for (int k = 0; k < kSlotCount; ++k) {
      db::Value v = cols.Whole(35 + 3 * k, 3);
      rec.Level[k] = v.IsNull() ? 0 : static_cast<int>(v.AsReal());
    }
    if (!cols.Ok()) {
      SkipLine("TREATMENTS", cols);
      return;
    }
    int r = ++componentCounter_;
    if (number != lastTreatment_) {
      lastTreatment_ = number;
      NewExperiment(number);
    }
    std::string titleText = title.IsNull() ? std::string() : title.AsText();
    Progress("Adding rotation component '" + titleText + "'...");
    if (!haveExperiment_) return;
    double rcId = 0;
    if (!NewId(rcId)) return;
    WriteRow("Rotation_Components", RowKey{currentExpId_, rcId}, RowKind::List,
             {{"OrderNum", db::Value(r)}, {"Title", db::Value(titleText)}});
    rec.ExpID = currentExpId_;
    rec.RcID = rcId;
    rec.Number = number;
    levels_.push_back(rec);
    ++summary_.components;
  });
}

// ---------------------------------------------------------------------------
// The whole import

namespace {

std::string FileNameOf(const std::string& path) {
  auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string CompletedMessage(const std::string& path, const ImportSummary& s) {
  std::string m = kImportCompleted;
  m += "\n\n";
  if (s.experiments == 0) {
    m += "No treatments were found in '" + FileNameOf(path) + "': nothing was imported.";
  } else {
    m += Plural(s.experiments, "experiment", "experiments") + " with " +
         Plural(s.components, "rotation component", "rotation components") + " imported from '" +
         FileNameOf(path) + "'.";
    std::string rows;
    for (const auto& [table, n] : s.rowsAdded) {
      if (table == "Experiments" || table == "Experiments_Notes" || table == "Rotation_Components")
        continue;
      rows += (rows.empty() ? "" : ", ") + table + " " + std::to_string(n);
    }
    if (!rows.empty()) m += "\nRows added: " + rows + ".";
  }
  if (s.linesSkipped > 0)
    m += "\n" + Plural(s.linesSkipped, "malformed line was", "malformed lines were") + " skipped.";
  if (s.fieldWarnings > 0)
    m += "\n" + Plural(s.fieldWarnings, "value was", "values were") + " not stored.";
  if (!s.sectionsNotImported.empty()) {
    m += "\nSections not imported:";
    for (const auto& sec : s.sectionsNotImported) m += " '" + sec + "'";
    m += ".";
  }
  const std::size_t shown = std::min<std::size_t>(s.warnings.size(), 10);
  for (std::size_t i = 0; i < shown; ++i) m += "\n" + s.warnings[i];
  if (s.warnings.size() > shown)
    m += "\n(" + std::to_string(s.warnings.size() - shown) + " more warnings)";
  return m;
}

// The system database the run looks management codes up in (SystemDbPath),
// opened to read; none when no path is set or no file is there (the run
// refuses to start then). One that cannot be read is a warning: the codes
// are not looked up.
std::optional<db::Connection> OpenSystemDatabase(ImportSummary& s) {
  if (SystemDbPath.empty() || !FileExists(SystemDbPath)) return std::nullopt;
  try {
    return std::optional<db::Connection>(std::in_place, SystemDbPath,
                                         db::Connection::Mode::ReadOnly);
  } catch (const std::exception& e) {
    s.warnings.push_back(SystemDatabaseUnreadWarning(e));
    return std::nullopt;
  }
}

}  // namespace

std::string SystemDatabaseUnreadWarning(const std::exception& e) {
  return db::FailureText("The system database '" + SystemDbPath +
                             "' could not be read; the codes of the management rows were not "
                             "looked up",
                         e);
}

ImportSummary ImportXFile(db::Connection& xdb, const std::string& xFilePath,
                          const ImportOptions& options) {
  ImportSummary s;
  try {
    TextReader file(xFilePath);
    TimestampIds clockIds(xdb);
    ImportOptions opts = options;
    if (!opts.newId) opts.newId = [&clockIds](double& id) { return clockIds(id); };
    std::optional<db::Connection> gdb = OpenSystemDatabase(s);
    std::optional<ParameterCodes> codes;
    if (gdb) codes.emplace(*gdb);
    db::Transaction tx(xdb);
    Importer importer(xdb, opts, s, codes ? &*codes : nullptr);
    if (!importer.Run(file)) {
      tx.Rollback();
      ImportSummary refused;
      refused.refused = true;
      refused.message = kNotAnExperimentFile;
      return refused;
    }
    // Rows that would land in a file no longer at its name are not
    // committed.
    xdb.CheckAtItsName(false);
    tx.Commit();
    s.committed = true;
    s.message = CompletedMessage(xFilePath, s);
  } catch (const std::exception& e) {
    ImportSummary out;
    out.refused = true;
    out.failed = db::EndsTheWrites(e);
    out.warnings = std::move(s.warnings);
    out.message = db::FailureText("The file '" + xFilePath + "' could not be imported", e) +
                  "\nNothing was written.";
    return out;
  }
  // Its name taken since the last look: the rows are in the file that was
  // opened, not in the file the user names, and the import says so.
  try {
    xdb.CheckAtItsName(true);
  } catch (const std::exception& e) {
    ImportSummary out;
    out.refused = out.failed = true;
    out.warnings = std::move(s.warnings);
    out.message = db::FailureText("The file '" + xFilePath + "' could not be imported", e);
    return out;
  }
  return s;
}

// ---------------------------------------------------------------------------
// The list window's side

namespace {

// Gives the window its caption back and lets data events run again, also when
// the import ends by an exception.
class ImportGuard {
 public:
  explicit ImportGuard(ExperimentListTarget& w) : w_(w), caption_(w.Caption()) {
    SuppressDataEvents = true;
  }
  ~ImportGuard() { Restore(); }
  void Restore() {
    if (done_) return;
    done_ = true;
    SuppressDataEvents = false;
    w_.SetCaption(caption_);
  }

 private:
  ExperimentListTarget& w_;
  std::string caption_;
  bool done_ = false;
};

}  // namespace

ImportSummary ImportExperimentFile(ExperimentListTarget& listWindow, const std::string& xFilePath,
                                   const std::string& xdbPath, bool& result) {
  ImportSummary s;
  ui::Answer answer = ui::MsgBox(
      "File '" + xFilePath + "' will be imported to '" + xdbPath + "'.  Do you want to continue?",
      ui::Buttons::YesNoCancel, ui::Icon::Question);
  if (answer != ui::Answer::Yes) return s;
  {
    ui::BusyPointer busy;
    ImportGuard guard(listWindow);
    listWindow.SetCaption("Opening file...");
    try {
      db::Connection xdb(xdbPath);
      ImportOptions options;
      options.progress = [&listWindow](const std::string& c) { listWindow.SetCaption(c); };
      s = ImportXFile(xdb, xFilePath, options);
    } catch (const std::exception& e) {
      s = ImportSummary{};
      s.refused = true;
      s.message =
          db::FailureText("The experiment file '" + xdbPath + "' could not be opened", e) +
          "\nNothing was written.";
    }
    guard.Restore();
  }
  if (s.refused) {
    result = false;
    ui::MsgBox(s.message, ui::Buttons::OK, ui::Icon::Exclamation);
    return s;
  }
  listWindow.lblXdbFile_Change();
  bool anyWarning = s.linesSkipped > 0 || s.fieldWarnings > 0 || s.experiments == 0;
  ui::MsgBox(s.message, ui::Buttons::OK, anyWarning ? ui::Icon::Exclamation : ui::Icon::None);
  return s;
}

void SelectAndImportXFile(ExperimentListTarget& listWindow, const std::string& xdbPath,
                          std::string& lastImpXDir, std::string& lastImpXDrv) {
  ui::FileDialogOptions options;
  options.fileName = "*.??X";
  options.filter = "DSSAT Sequence files (*.Sqx)|*.??x|All files (*.*)|*.*";
  options.title = "Select file to import...";
  std::optional<std::string> chosen = ChooseImportFile(options, lastImpXDir, lastImpXDrv);
  if (!chosen) return;
  bool result = true;
  ImportExperimentFile(listWindow, *chosen, xdbPath, result);
}

}  // namespace kelvo::xfile
