// A run of several experiments of one experiment file into its results
// file, one after another: the experiment list's Run of its selected rows,
// and the sets that kelvo-bench and the kill harness run. The batch holds its
// results file from its start to its end, checks every experiment before any
// old result is touched, and keeps one run log for all of them. What checks
// and runs an experiment is the caller's (the experiment editor's validation
// and Run command, or their headless equivalents).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kelvo::crop {

// The steps of a run of several experiments, by the experiment's position
// in the batch's list.
struct BatchSteps {
  // The experiment's checks before a run; false when they refuse it, with
  // the reason in why (a window has told the user, once; the batch puts it
  // into the run log). Nothing of the results file is changed.
  std::function<bool(std::size_t i, std::string& why)> check;
  // Runs the experiment its checks passed (RunExperiment) to its end; false
  // when it was not run after all (checked again after a change, it was
  // refused; its reason as for check): it is then skipped as one its checks
  // refused.
  std::function<bool(std::size_t i, std::string& why)> run;
  // The experiment's title, for the line that names a skipped experiment in
  // the run log.
  std::function<std::string(std::size_t i)> title;
  // Optional: told, in the batch's order, of an experiment its checks
  // refused, with the reason, once its lines are in the run log; it is not
  // run and keeps its old results.
  std::function<void(std::size_t i, const std::string& why)> skipped;
};

// Runs the experiments ExpIDs, all of one experiment file whose results file
// is RdbFile:
// 1. the results file is claimed for the whole batch, so that a second run
//    of it, from this program or another, is refused at once until the batch
//    ends; a file that is read-only, or claimed by another run, refuses the
//    batch before anything is checked or run (a message box says why);
// 2. every experiment is checked (steps.check) before any is run; the status
//    window, shown from the first check, tells which is checked and offers
//    its stop button. A press of it made during the checks is the batch's
//    (foundation/StopPress.h), wherever its release falls: released during
//    the checks, the batch ends after the check at work, with nothing run
//    and every old result kept; released later, no run begins after it,
//    the run it comes in ends cancelled, and the log names the experiments
//    run and those not run (the window says so either way);
// 3. those the checks passed are run in order (steps.run), the others
//    skipped with their old results kept. Each run deletes its own
//    experiment's old rows, and no other's, in the transaction of its first
//    results, so a run that writes none (refused by its set-up, stopped
//    before its first output day, or unable to save) keeps them; a later
//    experiment's old rows stay until its own run replaces them. A run clears
//    the results tables whole (their pages freed instead of deleting row by
//    row) only when the file holds no rows but its own experiment's;
// 4. the runs keep one run log: the first run starts it, and each run adds
//    its lines below those of the runs before it, its warnings below a line
//    that names its experiment. A skipped experiment has its place in it
//    too: the line that names it, "Run refused: " and the reason, and that
//    its old results stay, and the same refusal as an error below its name
//    in the warnings list (a skipped experiment before any run starts the
//    log and shows the window). The line that names the last experiment is
//    dropped when the batch ends, so warnings added later are not put under
//    it;
// 5. before each check and each run, the batch makes sure that the program
//    may still open the files the step takes (the limit of open files the
//    system gives it, less those it has open, leaves room for what a run
//    opens and for a box) and map the memory it takes (the limit of its
//    address space, less what it has mapped, leaves room for what a step
//    maps, its windows' painting included, and for a box); where it does
//    not, the files the runs before kept open for the next are let go first.
//    Where it may not, or where a step runs out of memory all the same, one
//    message box says so in words and which experiments were not run, the
//    batch's log (where it has one) ends with it, and the batch stops: the
//    experiments left keep their old results, and none of them is checked or
//    run.
// False when the batch was refused as a whole (nothing checked or run);
// the message it showed is then also put in *refusal when given. A batch
// that was not refused but stopped before its end (point 5, or the stop
// button pressed during its checks) returns true with what it told of its stop in
// *stopped when given; *stopped is emptied when the batch went to its end.
bool RunExperiments(const std::string& RdbFile, const std::vector<double>& ExpIDs,
                    const BatchSteps& steps, std::string* refusal = nullptr,
                    std::string* stopped = nullptr);

// True while RunExperiments runs a batch (also between two of its runs):
// whether a run that ends now is one of a batch's (a batch keeps the files
// its runs read open for the next one).
bool BatchIsActive();

// The one answer to "does a run go on?": true while a run of one experiment
// (RunExperiment) or a run of several (RunExperiments, its checks and the
// time between two of its runs included) goes on. Every start of a run, a
// validation or a build asks it (through RefusedWhileRunsGoOn). In the
// windows, no input reaches such a start while an operation lets events
// run (the window layer's gate drops it); this is the model's own rule of
// one run at a time, which the headless runs keep too.
bool RunsGoOn();

// The message of a start refused while a run of several experiments checks
// them, before any of them runs.
inline constexpr const char* kChecksInProgressMessage =
    "The experiments of a run are being checked before they run.  Start this when that run "
    "has ended.";

// What goes on, for the message of a start refused while RunsGoOn: the
// checks of a run of several experiments (kChecksInProgressMessage), else a
// run (kRunInProgressMessage).
const char* RunsGoingOnText();

// Asked first by every way a user starts a run, a validation or a soil
// build (the experiment list's Run and Delete, the editor's Run and
// Validate..., the soil builder's Build Soil): while a run or a batch goes
// on, it shows RunsGoingOnText and returns true, and the caller does
// nothing; such a start would run inside the batch's claim and start its log
// anew. The batch's own steps do not ask.
bool RefusedWhileRunsGoOn();

// The end of the program while a batch goes on: the batch starts no further
// check or run after the one shown when the program was ended, which ends as
// it would; the experiments left keep their old results. Heard between two
// runs, before the status window shows the next, it ends the batch after the
// run before (as a Cancel then stops nothing). Nothing when no batch goes on.
void StopBatchAfterThisRun();

}  // namespace kelvo::crop
