// The run of one experiment: set-up (status window, file checks, the six
// connections, old results cleared, station, soil, pools, initial
// conditions, rotation, weather rows), the day loop from the start date to
// the day before the end date, and the end of the run with its status,
// time and counts in the run status window. Called by the experiment
// editor's Run command after its validation found the files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/crop/RunValues.h"
#include "platform/db/Recordset.h"

namespace kelvo::crop {

// The message of a run started while another run of this program goes on.
inline constexpr const char* kRunInProgressMessage =
    "Another run is in progress.  Start this run when it has ended.";

// What became of a run (RunExperiment).
struct RunOutcome {
  // The run saved results of its own, which replaced its experiment's old
  // rows; false after a run that saved none (refused, stopped before its
  // first output day, unable to save), whose experiment keeps the rows it had.
  bool savedResults = false;
  // The warning of a run that reached its last day with a crop still in the
  // field (planted, not harvested, so without a seasonal row): the crop, its
  // planting date and the run's last day. Empty otherwise.
  std::string cropLeftInField;
};

// The sentence of a run refused because another run (of any program) writes
// its results file: "Another run is writing the results file '<RdbFile>'
// (<whose>).", where `whose` says who that run is as the refused claim told
// it (db::WriterClaim::Refusal: the program and its process, the owner of
// the file's lock file when that is another user); without the brackets
// when it is empty.
std::string AnotherRunIsWritingText(const std::string& RdbFile, const std::string& whose);

// Simulates the experiment of expRow (positioned on its Experiments row)
// and writes its Results, Results_Layer and Results_Seasonal rows into
// RdbFile. Never throws: a database failure is a fatal report. Results are
// committed in groups of output days and at the end, so a cancelled or
// failed run leaves every finished day's rows readable. The experiment's old
// rows, and no other experiment's, are deleted in the transaction of its
// first results: a run that writes none (stopped before its first output
// day, or without one) or cannot write them (a full disk) keeps its old
// results and says so; a results file without write permission is refused. The run claims its
// results file first: while another run writes that file (in another
// program), this run ends at once with a fatal report and changes nothing;
// while another run of this program goes on, it is refused with
// kRunInProgressMessage in a message box. Returns what became of the run.
RunOutcome RunExperiment(const db::Recordset& expRow, const std::string& XdbFile,
                         const std::string& WdbFile, const std::string& SdbFile,
                         const std::string& CdbFile, const std::string& RdbFile, double ExpID);

// True while a run of this program goes on.
bool RunIsActive();

// Prepares the status window for a run: a run starts its own log, unless it
// is not the first of a run of several experiments (RunExperiments). The
// window shows the run (RunningCaption, the progress at 0) before its Cancel
// is offered. False when the run is not to begin: the program ended before
// the window showed it, during a run of several.
bool InitStatusWindow(const std::string& XdbFile, const std::string& RdbFile, double ExpID,
                      const std::string& Title);

// The status window's caption while the run of the experiment titled Title
// goes on: " Running " + Title + "...".
std::string RunningCaption(const std::string& Title);

// One fatal report per missing file ("Weather database not found: '" ...),
// all four tested; FatalErrorOccurred is set when one is missing.
void CheckRunFiles(const std::string& WdbFile, const std::string& SdbFile,
                   const std::string& CdbFile, const std::string& RdbFile);

// Closes the results window (if any) that shows this experiment of this
// results file, through the handler the window layer installs with
// SetUnloadResultsWindowHandler; without one (a headless run) nothing happens.
void UnloadResultsWindow(double ExpID, const std::string& RdbFile);
using UnloadResultsWindowHandler = std::function<void(double ExpID, const std::string& RdbFile)>;
void SetUnloadResultsWindowHandler(UnloadResultsWindowHandler handler);

// An observer of the day loop, called once at the end of every simulated day
// (after the harvest, the balances and the results rows, before a harvested
// component gives way to the next) with the run's values. Headless tools
// read the crop's course from it (kelvo-bench: maturity date, top weight)
// without daily results rows. None by default; an empty function removes it.
using DayObserver = std::function<void(const RunContext& run)>;
void SetDayObserver(DayObserver observer);

// The run time text: " 59 seconds", "1 hour, 0 seconds", "1 hour, 1 minute, 1 second".
std::string RunTimeText(long seconds);

// The run's first day as a real (year, day of year): a start day beyond the
// year's last day (day 366 of a common year) moves into the next year, day 0
// or below into the year before, as the calendar counts them.
void RunStartDay(int& SYear, int& SDOY);

// End of the run: EndYear, EndDOY of a run of NYRS years from (SYear, SDOY),
// taken through RunStartDay: the same day of year NYRS years on, or the last
// day of that year when it has no such day (that day is not simulated), so a
// run lasts exactly its years.
void RunEndDate(int SYear, int SDOY, int NYRS, int& EndYear, int& EndDOY);

// The results of a run are committed in groups of output days: a group
// ends once ResultsCommitSeconds of wall time have passed since it began or
// once it holds ResultsCommitInterval output days, whichever comes first,
// and at every end of the run (completed, cancelled or failed), so every
// finished day stays readable. Each commit waits for the disk, so grouping
// by time keeps their cost a small share of any run however fast the days
// go, while a crash loses no more than about that much of the run.
// ResultsCommitInterval 1 commits every output day (see bench/crop). A
// re-run among other experiments' rows that writes its rows over its old
// ones commits its first group only once it has written over them all (or
// its rows part from them): a killed re-run keeps its old rows whole.
extern int ResultsCommitInterval;
extern double ResultsCommitSeconds;

}  // namespace kelvo::crop
