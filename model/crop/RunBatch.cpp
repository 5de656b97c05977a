// A run of several experiments into one results file: the batch's claim,
// its checks before any run, and what each run of it learns of the batch.
#include "model/crop/RunBatch.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/DataFilesInt.h"
#include "foundation/Globals.h"
#include "foundation/RunLog.h"
#include "model/crop/KeptRunData.h"
#include "model/crop/RunBatchInt.h"
#include "model/crop/RunExperiment.h"
#include "platform/db/OpenMark.h"
#include "platform/db/PathChecks.h"
#include "platform/db/WriterClaim.h"
#include "platform/files/MemoryRoom.h"
#include "platform/files/OpenFiles.h"
#include "platform/ui/Ui.h"

namespace kelvo::crop {

namespace {

// The batch that runs now: its results file (as a canonical path), the ids
// of the experiments its checks passed and which of them runs now.
struct ActiveBatch {
  std::string rdbKey;
  std::vector<double> ids;  // the experiments the checks passed, in batch order
  std::size_t next = 0;     // position in ids of the experiment run now
  bool running = false;     // the checks are done and the runs go on
  BatchInRun run;
};
ActiveBatch* g_batch = nullptr;

bool Refuse(const std::string& text, std::string* refusal) {
  ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Exclamation);
  if (refusal) *refusal = text;
  return false;
}

// Makes g_batch point at a batch for its lifetime. At its end the line
// that would name the last experiment above further warnings goes: lines
// added after the batch (a validation's) are no experiment's of it.
struct BatchScope {
  explicit BatchScope(ActiveBatch& batch) { g_batch = &batch; }
  ~BatchScope() {
    g_batch = nullptr;
    // The batch's runs kept their files open for one another; with the last
    // run done, nothing is left to use them.
    ReleaseKeptRunData();
    if (StatusWindowExists()) StatusWindow().SetErrorHeading("");
  }
  BatchScope(const BatchScope&) = delete;
  BatchScope& operator=(const BatchScope&) = delete;
};

// The descriptors a step of the batch opens beyond those the process holds
// when it is asked, at the step's peak, as counted (strace of openat and
// close) on batches whose soil, weather and crop files lie in the folder of
// the experiment and results files, in a process that holds the experiment
// file's connection and the batch's claim on the results file:
// - a check opens the experiment's editor with its connection and, one
//   after another, the files searched for the experiment's soil, station and
//   crops, each with its open mark (the lock file and the handle that holds
//   the mark on the database) and its folder's handle: 7 at most;
// - a run with nothing of an earlier run kept opens 18: its connections to
//   the experiment, results, soil, weather, crop and system files (kept for
//   the next run), the open marks of the soil, weather, crop and system
//   files, the program folder's handle and, at once, one passing file (the
//   data dictionary's connection and mark while its limits are read; later
//   the results file's rollback journal and the engine's source of random
//   bytes);
// - a run after one whose connections are kept takes those again and opens
//   9: the marks of the soil, weather, crop and system files, let go
//   between the runs, and one passing file.
// A soil, weather or crop file of the results file's folder that the process
// holds marked already (kelvo-bench marks every file of its batch) takes no
// descriptor for its mark.
constexpr long kFilesOfACheck = 7;
constexpr long kFilesOfAFreshRun = 18;
constexpr long kFilesOfAKeptRun = 9;
constexpr long kFilesOfAMark = 2;
// The soil, weather and crop files, whose marks the runs count above.
constexpr long kMarkedInputsOfARun = 3;
// The descriptors the box that says why the batch stops takes to be shown
// are the user interface's to say (ui::FilesOfABox): the font files of the
// first window to draw text, and the painting threads the toolkit may start
// to draw it, each with a descriptor of its own.

// Where the batch stops for want of open files or memory: before the
// checks or the run of an experiment.
enum class StopAt { Checks, Run };

// The one message of a batch that stops before a step it cannot take:
// what is wanting (`want`, a sentence), what became of the experiments, and
// what the user may do.
std::string StopText(const std::string& want, StopAt at, const std::string& title) {
  const std::string named = title.empty() ? std::string("(untitled)") : title;
  return want +
         (at == StopAt::Checks
              ? "  The run of these experiments stops while they are checked, before '" + named +
                    "': none of them was run, and each keeps its old results."
              : "  The run of these experiments stops before '" + named +
                    "': it and the experiments after it were not run, and keep their old "
                    "results.") +
         "  Close the windows you need no more and run the rest again.";
}

// The room asked for before a step of the batch writing into the results
// file `rdbKey` (its canonical path): what the step newly opens, and a box.
long FilesOfAStep(StopAt at, const std::string& rdbKey) {
  if (at == StopAt::Checks) return kFilesOfACheck + ui::FilesOfABox();
  long opens = RunConnectionsKept() ? kFilesOfAKeptRun : kFilesOfAFreshRun;
  // The marks held in the results file's folder beyond those of the
  // experiment and results files, which the counts above take as held.
  const std::size_t slash = rdbKey.rfind('/');
  if (slash != std::string::npos) {
    const long held = db::MarkedFilesIn(rdbKey.substr(0, slash)) - 2;
    opens -= kFilesOfAMark * std::clamp(held, 0L, kMarkedInputsOfARun);
  }
  return opens + ui::FilesOfABox();
}

// The sentence of a batch that has too few descriptors left for a step;
// empty while it has enough. The files the runs before kept open for the
// next one are files a run opens: where the room is short with them, they
// are let go (the next run opens what it needs afresh) and the room counted
// again.
std::string TooFewFilesText(StopAt at, const std::string& rdbKey) {
  files::FileRoom room = files::OpenFileRoom();
  if (room.Left() >= FilesOfAStep(at, rdbKey)) return {};
  ReleaseKeptRunData();
  room = files::OpenFileRoom();
  if (room.Left() >= FilesOfAStep(at, rdbKey)) return {};
  return "Kelvo cannot open the files of another experiment: it has " +
         std::to_string(room.open) + " files open, and the system lets it have " +
         std::to_string(room.limit) + " at most.";
}

// The address space a step of the batch maps at its peak beyond what the
// process has mapped when it is asked: the editor a check opens and paints,
// a run with its files, its log lines and its results window, and the
// editor's close and the painting after it. Measured on batches of the
// experiment list under limits of the address space (the most mapped at any
// moment of a step against what was mapped at its start, as the test
// program batch_memory_child --measure tells them), the most a step rose was
// 2.7 MB offscreen and 2.2 MB under an X server, in a window of 1000 by 750;
// four leave room for a larger window's painting. (Without a limit a step
// may rise by 64 MB more: the allocator reserves an arena for a thread that
// allocates, where it can, and does without one where the limit forbids it.)
// The box that says why the batch stops, and the painting thread the toolkit
// may start for it, are the user interface's to say (ui::MemoryOfABox).
constexpr long long kMemoryOfAStep = 4LL * 1024 * 1024;

// The sentence of a batch that has too little memory left for a step; empty
// while it has enough. As with the files, what the runs before kept for the
// next one is let go first where the room is short with it.
std::string TooLittleMemoryText() {
  const long long need = kMemoryOfAStep + ui::MemoryOfABox();
  files::MemoryRoom room = files::AddressSpaceRoom();
  if (room.Holds(need)) return {};
  ReleaseKeptRunData();
  room = files::AddressSpaceRoom();
  if (room.Holds(need)) return {};
  constexpr long long kMb = 1024 * 1024;
  return "Kelvo has too little memory left for another experiment: it uses " +
         std::to_string(room.used / kMb) + " MB, and the system lets it have " +
         std::to_string(room.limit / kMb) + " MB at most.";
}

// A step of the batch (the checks of experiment i, or its run) that may
// refuse its experiment, with its reason. A step the batch cannot take for
// want of open files or memory is not taken, or ends at the failure: one
// box says so (want := its text), and the batch stops.
bool StepPasses(const BatchSteps& steps, StopAt at, std::size_t i, std::string& why,
                std::string& want) {
  const auto& step = at == StopAt::Checks ? steps.check : steps.run;
  want = TooFewFilesText(at, g_batch ? g_batch->rdbKey : std::string());
  if (want.empty()) want = TooLittleMemoryText();
  if (want.empty()) {
    try {
      return step && step(i, why);
    } catch (const std::bad_alloc&) {
      want = "Kelvo ran out of memory.";
    }
  }
  want = StopText(want, at, steps.title ? steps.title(i) : std::string());
  ui::MsgBox(want, ui::Buttons::OK, ui::Icon::Exclamation);
  return false;
}

// Puts an experiment the batch did not run into the batch's log, where its
// run would have been: the line that names it, the refusal and what its
// results file keeps in the events list; the refusal, counted as an error,
// below the line that names it in the warnings list. Before any run of the
// batch it starts the log, and it shows the window finished when no run
// shows it, so that a batch whose every experiment was refused still tells
// it.
void LogSkipped(BatchInRun& run, const std::string& title, const std::string& why) {
  RunStatus& w = StatusWindow();
  const bool starts = !run.logStarted;
  w.StartLog(!starts);
  run.logStarted = true;
  // The window is new to the batch here, or was closed between two runs.
  if (starts || !w.Visible()) {
    w.SetCaption("Run Status");
    w.EndOperation({StatusButton::cmdPrint, StatusButton::cmdSaveAs, StatusButton::cmdClose});
  }
  const std::string named = "Experiment: " + title;
  const std::string refused = why.empty() ? "Run refused." : "Run refused: " + why;
  AddEventLine(named);
  AddEventLine("");
  AddEventLine(refused);
  AddEventLine("The results file keeps the results it held before this run.");
  AddEventLine("");
  w.SetErrorHeading(named);
  AddErrorLine(true, refused);
}

// Puts the stop of a batch that could not take its next step (its box's
// text) at the end of the batch's log, as an error too. Before any run of
// the batch it starts the log and shows the window finished, so that the
// window that showed the checks does not stay as though they went on.
void LogStopped(BatchInRun& run, const std::string& text) {
  const bool starts = !run.logStarted;
  // No window tells the batch yet: the box alone tells it.
  if (starts && !(StatusWindowExists() && StatusWindow().Visible())) return;
  RunStatus& w = StatusWindow();
  w.StartLog(!starts);
  run.logStarted = true;
  if (starts) {
    w.SetCaption("Run Status");
    w.EndOperation({StatusButton::cmdPrint, StatusButton::cmdSaveAs, StatusButton::cmdClose});
  }
  AddEventLine(text);
  AddEventLine("");
  w.SetErrorHeading("");
  AddErrorLine(true, text);
}

// Shows in the status window that the batch checks its experiments, from
// the first check on (a window not shown yet, as in the program's first
// batch, is shown then): the batch's own log started, which experiment is
// checked, and of the buttons only the stop button, which stops the batch
// before it runs anything; the others would open what is no part of the
// batch.
void ShowChecking(std::size_t i, std::size_t n, const std::string& title, BatchStop& stop) {
  RunStatus& w = StatusWindow();
  if (i == 0) {
    w.StartLog();
    for (StatusButton b : {StatusButton::CmdCancelRun, StatusButton::cmdViewResults,
                           StatusButton::cmdSaveAs, StatusButton::cmdPrint, StatusButton::cmdClose})
      w.SetButtonEnabled(b, false);
    w.SetLabel(StatusLabel::lblPct, "");
    w.SetLabel(StatusLabel::lblTime, "");
    w.SetProgressRange(0, 100);
    // From here a press of the stop button is this batch's.
    CancelRequested = false;
    w.SetButtonCaption(StatusButton::CmdCancelRun, "Cancel Run");
    w.SetButtonEnabled(StatusButton::CmdCancelRun, true);
    // A press made from here to the checks' end stops the batch wherever
    // its release falls.
    stop.ChecksShown(true);
  }
  w.SetProgressValue(static_cast<int>(i * 100 / n));
  w.SetCaption(" Checking experiment " + std::to_string(i + 1) + " of " + std::to_string(n) +
               (title.empty() ? std::string() : ": " + title) + "...");
  if (i == 0) {
    w.Show();
    w.SetFocus(StatusButton::CmdCancelRun);
  }
}

// The stop button pressed during the checks: no experiment runs, and the
// window says so (the line returned) and offers its log.
std::string EndCancelledChecks(std::size_t checked, std::size_t n) {
  RunStatus& w = StatusWindow();
  w.SetCaption(" Run cancelled before completion.");
  const std::string text =
      "Run cancelled during the checks, after " + std::to_string(checked) + " of " +
      std::to_string(n) + " experiments: no experiment was run, and the results file "
      "keeps the results it held before.";
  AddEventLine(text);
  w.EndOperation({StatusButton::cmdPrint, StatusButton::cmdSaveAs, StatusButton::cmdClose});
  return text;
}

// The checks are over: the stop button is off until the first run offers it
// (a press between the two would stop nothing; one made during the checks
// and held still stops the batch as it is released).
void EndChecking(BatchStop& stop) {
  stop.ChecksShown(false);
  if (StatusWindowExists()) StatusWindow().SetButtonEnabled(StatusButton::CmdCancelRun, false);
}

// The stop pressed during the checks was released after they ended: the
// batch stopped before its next run. The log says so and names the
// experiments run (the last cancelled when the release came during its run)
// and those not run; the window ends as a cancelled run's does. The line.
std::string EndStoppedAfterChecks(BatchInRun& run, const std::vector<std::string>& ran,
                                  bool lastCancelled, const std::vector<std::string>& notRun,
                                  std::size_t n) {
  auto names = [](const std::vector<std::string>& titles) {
    std::string text;
    for (const std::string& t : titles)
      text += (text.empty() ? "" : ", ") + (t.empty() ? std::string("(untitled)") : t);
    return text;
  };
  std::string text = "Run cancelled by the stop pressed during the checks, ";
  if (ran.empty())
    text += "before any of " + std::to_string(n) + " experiments ran";
  else
    text += "after " + std::to_string(ran.size()) + " of " + std::to_string(n) +
            " experiments: run: " + names(ran) +
            (lastCancelled ? " (cancelled before completion)" : "");
  if (!notRun.empty())
    text += (ran.empty() ? ": " : "; ") + std::string("not run, keeping the results they held "
                                                      "before: ") + names(notRun);
  text += ".";
  RunStatus& w = StatusWindow();
  if (!run.logStarted) w.StartLog();
  run.logStarted = true;
  w.SetCaption(" Run cancelled before completion.");
  AddEventLine(text);
  AddEventLine("");
  if (ran.empty())
    w.EndOperation({StatusButton::cmdPrint, StatusButton::cmdSaveAs, StatusButton::cmdClose});
  else
    w.EndOperation({StatusButton::cmdViewResults, StatusButton::cmdPrint, StatusButton::cmdSaveAs,
                    StatusButton::cmdClose});
  return text;
}

}  // namespace

BatchInRun* BatchOfRun(const std::string& RdbFile, double ExpID) {
  ActiveBatch* b = g_batch;
  if (!b || !b->running || b->next >= b->ids.size() || b->ids[b->next] != ExpID) return nullptr;
  if (datafiles::CanonicalPath(RdbFile) != b->rdbKey) return nullptr;
  return &b->run;
}

bool BatchIsActive() { return g_batch != nullptr; }

bool RunsGoOn() { return RunIsActive() || BatchIsActive(); }

void StopBatchAfterThisRun() {
  if (g_batch) g_batch->run.stopped = true;
}

const char* RunsGoingOnText() {
  if (g_batch && !g_batch->running && !RunIsActive()) return kChecksInProgressMessage;
  return kRunInProgressMessage;
}

bool RefusedWhileRunsGoOn() {
  if (!RunsGoOn()) return false;
  ui::MsgBox(RunsGoingOnText(), ui::Buttons::OK, ui::Icon::Exclamation);
  return true;
}

bool RunExperiments(const std::string& RdbFile, const std::vector<double>& ExpIDs,
                    const BatchSteps& steps, std::string* refusal, std::string* stopped) {
  ui::Operation operation;
  if (stopped) stopped->clear();
  if (RunsGoOn()) return Refuse(RunsGoingOnText(), refusal);
  const std::string readOnly = db::ReadOnlyReason(RdbFile);
  if (!readOnly.empty()) return Refuse(readOnly, refusal);
  // One claim for the whole batch, taken before anything is read or
  // deleted: a second run of the file is refused at once, not between two
  // of these runs. The runs claim the file under it.
  db::WriterClaim::Refusal notClaimed;
  const std::unique_ptr<db::WriterClaim> claim =
      db::WriterClaim::TryClaim(RdbFile, notClaimed, db::WriterClaim::Scope::Batch);
  if (!claim) {
    const std::string& why = notClaimed.why;
    return Refuse(notClaimed.byAnotherRun
                      ? AnotherRunIsWritingText(RdbFile, notClaimed.whose) +
                            "  Run these experiments again when that run has ended."
                      : "The results file '" + RdbFile + "' cannot be reserved for the runs: " +
                            why + (why.ends_with('.') ? "" : "."),
                  refusal);
  }
  // Every experiment is checked before the first run deletes anything.
  std::vector<bool> passed(ExpIDs.size(), false);
  std::vector<std::string> refused(ExpIDs.size());  // why each one was refused
  ActiveBatch batch;
  batch.rdbKey = datafiles::CanonicalPath(RdbFile);
  const BatchScope scope(batch);
  std::string want;  // what a step could not have: the batch stops there
  CancelRequested = false;  // a stop is this batch's only once its window offers one
  for (std::size_t i = 0; i < ExpIDs.size() && !batch.run.stopped && want.empty(); ++i) {
    ShowChecking(i, ExpIDs.size(), steps.title ? steps.title(i) : std::string(), batch.run.stop);
    passed[i] = StepPasses(steps, StopAt::Checks, i, refused[i], want);
    if (passed[i]) batch.ids.push_back(ExpIDs[i]);
    // The stop button, pressed while this experiment was checked (or during
    // an earlier check, and released now): the batch ends before it deletes
    // or runs anything.
    if (CancelRequested || batch.run.stop.Pressed()) {
      const std::string text = EndCancelledChecks(i + 1, ExpIDs.size());
      if (stopped) *stopped = text;
      return true;
    }
  }
  EndChecking(batch.run.stop);
  batch.running = true;
  auto titleOf = [&](std::size_t i) { return steps.title ? steps.title(i) : std::string(); };
  auto skip = [&](std::size_t i) {
    const std::string title = titleOf(i);
    LogSkipped(batch.run, title.empty() ? "(untitled)" : title, refused[i]);
    if (steps.skipped) steps.skipped(i, refused[i]);
  };
  std::vector<std::string> ran, notRun;  // titles, for a batch the stop ends
  std::size_t i = 0;
  for (; i < ExpIDs.size() && !batch.run.Ends() && want.empty(); ++i) {
    if (!passed[i]) {
      skip(i);
      continue;
    }
    batch.run.runBegan = false;
    const bool runs = StepPasses(steps, StopAt::Run, i, refused[i], want);
    if (runs && batch.run.runBegan) ran.push_back(titleOf(i));
    // Not run because the stop pressed during the checks was released
    // before this run began: no refusal of its own.
    else if (batch.run.stop.Pressed()) notRun.push_back(titleOf(i));
    else if (!runs && want.empty()) skip(i);
    ++batch.next;
  }
  if (!want.empty()) {
    LogStopped(batch.run, want);
    if (stopped) *stopped = want;
  } else if (batch.run.stop.Pressed()) {
    for (; i < ExpIDs.size(); ++i) notRun.push_back(titleOf(i));
    const std::string text = EndStoppedAfterChecks(
        batch.run, ran, batch.run.stop.CancelledARun() && !ran.empty(), notRun, ExpIDs.size());
    if (stopped) *stopped = text;
  }
  return true;
}

}  // namespace kelvo::crop
