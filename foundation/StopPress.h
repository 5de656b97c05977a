// The stop button of the run status window ("Cancel Run", "Stop Validation"):
// what a press of it belongs to, and what its release does. A person's press
// and release lie on both sides of whatever the operation does as events run
// between them (a batch ends its checks, opens an editor, begins a run), so
// the press is kept as it was made and its release acts by it:
// - made while the stop is offered for a run, a validation or a soil build,
//   the press belongs to that offer: released while the same offer stands,
//   it stops that operation (RunStatus::CancelRun); released later (in the
//   next run of a batch), it stops nothing;
// - made while a batch's checks are shown, it belongs to the batch: its
//   release stops the batch wherever it falls (during the checks; between
//   them and the first run; during a run, which then ends cancelled), and no
//   run of the batch begins after it;
// - made while the stop is off (between two runs of a batch, a box up), it
//   is no press.
// The window layer notes the press and gives it back at its release; the
// operations offer the stop through RunStatus's stop button.
#pragma once

namespace kelvo {

// A press of the stop button, as it was made.
struct StopPress {
  long offer = 0;  // the offer of the stop it was made on; 0: the stop was off
  long batch = 0;  // the batch whose checks were shown; 0: none
  bool Made() const { return offer != 0; }
};

// The stop button is offered (enabled) or withdrawn; each offer is one
// operation's, or one batch's checks'. RunStatus tells it as it enables or
// disables its stop button.
void StopOffered(bool on);

// The stop button is pressed now: whose the press is.
StopPress PressStop();

// The press is released where a release acts (for the mouse, over the
// button): acts as the press's owner says. True when it stopped something.
bool ReleaseStop(const StopPress& press);

// A batch's hold on the stop button, from its start to its end (one batch at
// a time). While its checks are shown, a press of the stop is the batch's.
class BatchStop {
 public:
  BatchStop();
  ~BatchStop();
  BatchStop(const BatchStop&) = delete;
  BatchStop& operator=(const BatchStop&) = delete;

  // The batch shows its checks (from the first, once its stop is offered),
  // or has ended them.
  void ChecksShown(bool shown) { checksShown_ = shown; }
  // A press made during the checks was released: the batch stops, and no
  // run of it begins.
  bool Pressed() const { return pressed_; }
  // That release came while a run of the batch offered its stop: the run
  // ends as a cancelled run does.
  bool CancelledARun() const { return cancelledARun_; }

 private:
  friend StopPress PressStop();
  friend bool ReleaseStop(const StopPress& press);
  long id_;
  bool checksShown_ = false;
  bool pressed_ = false;
  bool cancelledARun_ = false;
};

}  // namespace kelvo
