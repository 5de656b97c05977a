// A batch on the screen: the experiment list's Run of several experiments
// (frmListExp::RunSelectedExperiments), with every rule of what it does to
// the windows, and where each is kept. The batch itself (its claim on the
// results file, its checks before any run, one run log, its room in open
// files) is the model's: crop::RunExperiments (model/crop/RunBatch.h).
//
// Which windows it opens:
// - the run status window (ui/status/FrmStatus.h over RunStatus in
//   foundation/RunLog.h), shown from the first check to the end, over every
//   editor, with its stop button;
// - one experiment editor per step (a check, then a run), through the
//   list's hooks (ExperimentListHooks): the user's own editor of the
//   experiment when one is open, else one the batch opens (BatchEditors in
//   BatchScreen.cpp);
// - at its end, the results window: the user's own, keeping its fields,
//   filters and charts, or a new one (frmListExp.cpp).
// Who may take the focus:
// - the editors the batch opens come in behind, switched off, and take
//   neither the keyboard nor the place over the status window
//   (WindowsComeInBehind, ui/common/WindowUtil.h);
// - the status window comes forward inside Kelvo's area only, and at each
//   operation's start its stop button is its focus (RunStatus::SetFocus):
//   with the keyboard while the user is in Kelvo, else marked so that Space
//   on it acts as the user comes back. Nothing asks the window system to
//   activate a window during a batch.
// When they close:
// - an editor the batch opened closes after its step, as the next step
//   begins, unless the user touched it or its experiment was refused; those
//   left are switched on again at the end (BatchEditorLives,
//   ui/shell/BatchScreenLogic.h). What a check found goes to the editor of
//   the run as typed data (crop::RunCheckFiles), not by keeping the editor.
// What a press on the stop button does (foundation/StopPress.h):
// - pressed during the checks, it stops the batch wherever its release
//   falls: during the checks nothing runs; later, no run begins after the
//   release, the run it comes in ends cancelled, and the log names which
//   ran;
// - pressed during a run, it ends that run only (the batch goes on); a
//   press between two runs, or while a box is up, is no press (the button
//   is off). It looks pressed while it is held.
// What a close does:
// - a click on a window's close button or its frame's close box during the
//   batch is kept by the input gate (ui/common/InputGate.h) and carried out
//   once when the batch has ended; a key is never a close.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace kelvo {

// One experiment of a batch: its id text and title, as the list showed them
// when Run was clicked (the list may change between two steps).
struct BatchRow {
  std::string id;
  std::string title;
};

// How a batch reaches the editor of an experiment.
struct BatchEditorReach {
  // The editor of the experiment open now (the user's, or one the batch
  // opened); nullptr when none is.
  std::function<QWidget*(const BatchRow&)> find;
  // Opens the editor of the experiment for its run.
  std::function<void(const BatchRow&)> open;
};

// Runs the rows of the experiment file `xdbFile` as one batch through their
// editors (each checked by its editor before any is run, then run with what
// its check found), with the windows as above. ran[i]: whether row i was
// run. False when the batch was refused as a whole (nothing checked or run;
// a box said why). The experiments a lost file kept from running are told in
// one box at the end.
bool RunBatchOnScreen(const std::string& xdbFile, const std::vector<BatchRow>& rows,
                      const BatchEditorReach& reach, std::vector<bool>& ran);

}  // namespace kelvo
