// The run log: the state of the run status window FrmStatus (caption, the
// events and warnings lists, the counters, the buttons, the progress bar and
// the hidden labels the run fills), the three procedures that write into it
// from anywhere (ReportError, AddErrorLine, AddEventLine), and its buttons'
// actions. No toolkit is involved: the Qt window shows this model and is told
// of every change; the run driver and the validation drive it.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace kelvo {

// The buttons of the status window, by control name.
enum class StatusButton { CmdCancelRun, cmdViewResults, cmdSaveAs, cmdPrint, cmdClose };

// The labels of the status window, by control name. The two counters hold
// their count as decimal text; the four file and experiment labels are
// hidden and read by "View results...".
enum class StatusLabel {
  lblPct, lblTime, lblNumWarnings, lblNumErrors, lblXdbFile, lblRdbFile, lblExpID, lblExpTitle
};

// What changed, told to the listener after each change.
// Offered: the buttons held while an operation went on are on now, and the
// focus goes to Focus() if the window is still in front.
enum class StatusChange { Caption, Shown, Events, Errors, Label, Button, Progress, Focus, Offered };

class RunStatus {
 public:
  struct Button {
    std::string Caption;
    bool Enabled;
    std::string ToolTip;
  };
  using Listener = std::function<void(StatusChange)>;

  RunStatus();

  // The window layer's listener (one).
  void SetListener(Listener listener) { listener_ = std::move(listener); }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  // Shown in front with the focus; a new window starts hidden.
  bool Visible() const { return visible_; }
  void Show();

  // The events list and the warnings list with their selected line (-1: none).
  const std::vector<std::string>& ListEvents() const { return events_; }
  int ListEventsIndex() const { return eventsIndex_; }
  const std::vector<std::string>& ListError() const { return errors_; }
  int ListErrorIndex() const { return errorsIndex_; }
  void AppendEvent(const std::string& text);                 // and select it
  void AppendError(const std::string& text, bool select);
  // Empties both lists (a run starts its own log, so its counters match them).
  void ClearLists();
  // Starts the log of a run, a validation or a soil build: both lists empty
  // and both counters at "0", so that the lines and the counts are its own.
  // keepLines keeps the lists for the next experiment of a run of several,
  // whose lines follow those of the experiments before it; its counters
  // still start at "0".
  void StartLog(bool keepLines = false);
  // The line that names what the next warnings belong to (each experiment of
  // a run of several): put, uncounted, before the next line of the warnings
  // list when one comes; an empty text drops it. ClearLists drops it too.
  void SetErrorHeading(const std::string& text);

  const std::string& Label(StatusLabel label) const { return labels_[static_cast<int>(label)]; }
  void SetLabel(StatusLabel label, const std::string& text);

  const Button& GetButton(StatusButton b) const { return buttons_[static_cast<int>(b)]; }
  void SetButtonEnabled(StatusButton b, bool enabled);
  void SetButtonCaption(StatusButton b, const std::string& caption);

  // The progress bar StatusBar.
  int ProgressMin() const { return progressMin_; }
  int ProgressMax() const { return progressMax_; }
  int ProgressValue() const { return progressValue_; }
  void SetProgressRange(int min, int max);
  void SetProgressValue(int value);

  // The button that has the focus.
  StatusButton Focus() const { return focus_; }
  void SetFocus(StatusButton b);

  // Disables every open window but this one and the main window; enables
  // every window. The window layer does it through StatusWindowHooks.
  void DisableForms();
  void EnableForms();

  // The one preparation of the window for an operation that reports into it
  // (a run, a validation, a soil build), whose stop button reads
  // stopCaption. The window shows the operation: its caption (unless empty),
  // the progress bar at 0 and both progress labels empty. Every button is
  // off, the window is shown and the other windows disabled, and events run
  // once: a press still queued from before (a Cancel meant for the run
  // before, or made while the window still showed it) lands on a button
  // that is off and stops nothing. When mayBegin is given and then says
  // no (the program is ending meanwhile), the operation does not begin: the
  // answer is false and the stop button stays off. Otherwise CancelRequested
  // is cleared, the stop button is enabled with the focus, and events run
  // again, so the window offers the stop before the operation goes on. From
  // here to EndOperation a press of the stop button is this operation's.
  // A stop pressed then enables "X"; an "X" pressed while the operation lets
  // events run is kept by the window layer's input gate until it has ended.
  bool BeginOperation(const std::string& stopCaption, const std::string& caption = "",
                      const std::function<bool()>& mayBegin = nullptr);
  // The one release of the window once an operation has ended, whichever
  // way: CancelRequested and RunInProgress cleared, the stop button off and
  // of the others those in `offered` enabled, the window shown, every window
  // enabled, and the focus on `focus` when one is given. While the buttons
  // that start something are held (HoldStatusStarts), "View results...",
  // "Save as..." and "Print" stay off and are offered, with the focus, when
  // the hold ends.
  void EndOperation(std::initializer_list<StatusButton> offered,
                    std::optional<StatusButton> focus = std::nullopt);

  // The lines of the run log file: the events list; then, only when the
  // warnings list has lines, two empty lines, "Warning/Error List", an empty
  // line and the warnings list.
  std::vector<std::string> RunLogLines() const;

  // Buttons.
  // "Cancel run": CancelRequested, caption " Run cancelled.", "X" enabled,
  // RunInProgress cleared, the other windows enabled.
  void CancelRun();
  // "View results...": the results of the experiment in the hidden labels,
  // through StatusWindowHooks::openResults. After a run that wrote no results
  // of its own (it ended, by a fatal error or a cancel, before its first
  // results were saved) the user is told first that what is shown is what
  // the results file held before that run, when it held results of the
  // experiment (when it held none, the results window says so).
  void ViewRunResults();
  // Whether the run the window shows wrote results of its own, and whether
  // the results file then holds results of the experiment from before it
  // (set as the run ends; true until a run says otherwise).
  bool RunWroteResults() const { return runWroteResults_; }
  void SetRunWroteResults(bool wrote, bool earlierHeld = true) {
    runWroteResults_ = wrote;
    earlierResultsHeld_ = earlierHeld;
  }
  // "Print": the printer dialog, then the run log lines, one printed line each.
  void PrintRunLog();
  // "Save as...": the save dialog, then the run log file (Windows-1252, CR LF)
  // and the message "File saved.". Cancel or an empty name does nothing; a
  // failure while writing leaves any old file unchanged and shows no message.
  void SaveRunLog();

 private:
  void Changed(StatusChange what);
  // The buttons EndOperation offered while they were held, and the focus it
  // gave then, offered now.
  void OfferHeldStarts();
  friend void HoldStatusStarts(bool held);

  Listener listener_;
  std::string caption_ = "Run Status";
  bool visible_ = false;
  std::vector<std::string> events_;
  std::vector<std::string> errors_;
  std::string errorHeading_;  // put before the next warnings line
  int eventsIndex_ = -1;
  int errorsIndex_ = -1;
  std::string labels_[8];
  Button buttons_[5];
  int progressMin_ = 0;
  int progressMax_ = 100;
  int progressValue_ = 0;
  StatusButton focus_ = StatusButton::CmdCancelRun;
  bool runWroteResults_ = true;
  bool earlierResultsHeld_ = true;
  std::vector<StatusButton> offeredLater_;   // offered while held
  std::optional<StatusButton> focusLater_;  // given while held
};

// The buttons of the status window that start something ("View
// results...", "Save as...", "Print") are held off while an operation goes
// on, from the first time it lets events run to its end, the opening of a
// results window after its runs included: pressed meanwhile, they would open
// or write what the operation is still making. The window layer's gate holds
// them (true) and lets them go (false) when the operation has ended; what
// the operation offered meanwhile is offered then.
void HoldStatusStarts(bool held);
bool StatusStartsHeld();

// What the window layer provides to the status model.
struct StatusWindowHooks {
  // A status model was created (hidden): the window layer makes its window.
  std::function<void(RunStatus&)> created;
  // The status model is about to be discarded ("X" closed the window).
  std::function<void()> closed;
  // Disable every open window but the status window and the main window;
  // enable every open window.
  std::function<void()> disableForms;
  std::function<void()> enableForms;
  // OpenResults(results file, experiment file, experiment id, title, shown).
  std::function<void(const std::string&, const std::string&, double, const std::string&, bool&)>
      openResults;
};
StatusWindowHooks& StatusHooks();

// The single status window; created hidden on first use.
RunStatus& StatusWindow();
bool StatusWindowExists();

// "X": enables every window, then discards the window and its lines.
void CloseStatusWindow();

// What "View results..." says after a run that wrote no results of its own.
inline constexpr const char* kRunWroteNoResultsMessage =
    "The run ended before it wrote any results.  The results shown are those the results file "
    "held before this run.";

// The line of a fatal report as the run log writes every one: "* FATAL
// ERROR: " and the trimmed text.
std::string FatalErrorLine(const std::string& text);

// A warning or, with fatal, an error: the trimmed text (as FatalErrorLine
// gives it when fatal); with a source, a second line "* FILENAME: " + source
// (+ " LINE: " + line when line > 0); a fatal report then appends the
// uncounted line "Experiment ended with Fatal Error" and sets
// FatalErrorOccurred.
void ReportError(bool fatal, const std::string& text, const std::string& source = "",
                 int line = 0);

// Appends the text to the warnings list, selects it, and adds 1 to the error
// counter (isError) or the warning counter.
void AddErrorLine(bool isError, const std::string& text);

// Appends the text to the events list and selects it.
void AddEventLine(const std::string& text);

}  // namespace kelvo
