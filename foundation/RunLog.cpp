// The run log and the state of the run status window.
#include "foundation/RunLog.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/ProgramFiles.h"
#include "foundation/StopPress.h"
#include "foundation/TextFile.h"
#include "platform/ui/Ui.h"

namespace kelvo {

namespace {
// Null until StatusWindow() is first called and again after CloseStatusWindow(). A RunStatus
// reference must not be kept across a close, because the next call makes a new object.
std::unique_ptr<RunStatus> g_status;
// Kept outside RunStatus, so a hold outlasts the closing of the window and also applies to one
// created during it.
bool g_startsHeld = false;

bool StartsSomething(StatusButton b) {
  return b == StatusButton::cmdViewResults || b == StatusButton::cmdSaveAs ||
         b == StatusButton::cmdPrint;
}
}  // namespace

// The rows stand in the order of StatusButton, because GetButton and the setters use the
// enumerator's value as the index. A new button needs its row at the same position.
RunStatus::RunStatus()
    : buttons_{{"Cancel run", true, "Cancel the current run."},
               {"View results...", false, "View current results."},
               {"Save as...", false, "Save event and warning list to text file."},
               {"Print", false, "Print event and warning list."},
               {"X", false, "Close status form."}} {
  // The initial list bypasses SetButtonEnabled, which otherwise passes the stop button's state on,
  // so the starting state is passed on here.
  StopOffered(GetButton(StatusButton::CmdCancelRun).Enabled);
}

void RunStatus::Changed(StatusChange what) {
  if (listener_) listener_(what);
}

void RunStatus::SetCaption(const std::string& caption) {
  caption_ = caption;
  Changed(StatusChange::Caption);
}

void RunStatus::Show() {
  visible_ = true;
  Changed(StatusChange::Shown);
}

void RunStatus::AppendEvent(const std::string& text) {
  events_.push_back(text);
  eventsIndex_ = static_cast<int>(events_.size()) - 1;
  Changed(StatusChange::Events);
}

void RunStatus::ClearLists() {
  events_.clear();
  errors_.clear();
  errorHeading_.clear();
  eventsIndex_ = errorsIndex_ = -1;
  Changed(StatusChange::Events);
  Changed(StatusChange::Errors);
}

void RunStatus::StartLog(bool keepLines) {
  if (!keepLines) ClearLists();
  SetLabel(StatusLabel::lblNumErrors, "0");
  SetLabel(StatusLabel::lblNumWarnings, "0");
}

void RunStatus::SetErrorHeading(const std::string& text) { errorHeading_ = text; }

void RunStatus::AppendError(const std::string& text, bool select) {
  // The heading is used up by the first line that follows it, so an experiment without warnings
  // leaves no heading behind. With 4 lines in the list, the heading becomes index 4 and the text
  // index 5, and a selection falls on the text.
  if (!errorHeading_.empty()) {
    errors_.push_back(errorHeading_);
    errorHeading_.clear();
  }
  errors_.push_back(text);
  if (select) errorsIndex_ = static_cast<int>(errors_.size()) - 1;
  Changed(StatusChange::Errors);
}

void RunStatus::SetLabel(StatusLabel label, const std::string& text) {
  labels_[static_cast<int>(label)] = text;
  Changed(StatusChange::Label);
}

void RunStatus::SetButtonEnabled(StatusButton b, bool enabled) {
  buttons_[static_cast<int>(b)].Enabled = enabled;
  // Keeps StopOffered in step with the button, so the stop button should be switched through this
  // method alone.
  if (b == StatusButton::CmdCancelRun) StopOffered(enabled);
  Changed(StatusChange::Button);
}

void RunStatus::SetButtonCaption(StatusButton b, const std::string& caption) {
  buttons_[static_cast<int>(b)].Caption = caption;
  Changed(StatusChange::Button);
}

void RunStatus::SetProgressRange(int min, int max) {
  progressMin_ = min;
  progressMax_ = max;
  Changed(StatusChange::Progress);
}

void RunStatus::SetProgressValue(int value) {
  progressValue_ = value;
  Changed(StatusChange::Progress);
}

void RunStatus::SetFocus(StatusButton b) {
  focus_ = b;
  Changed(StatusChange::Focus);
}

void RunStatus::DisableForms() {
  if (StatusHooks().disableForms) StatusHooks().disableForms();
}

void RunStatus::EnableForms() {
  if (StatusHooks().enableForms) StatusHooks().enableForms();
}

bool RunStatus::BeginOperation(const std::string& stopCaption, const std::string& caption,
                               const std::function<bool()>& mayBegin) {
  SetButtonCaption(StatusButton::CmdCancelRun, stopCaption);
  // Forgets what an earlier operation offered under a hold. Otherwise OfferHeldStarts could later
  // enable buttons for results that this operation is replacing.
  offeredLater_.clear();
  focusLater_.reset();
  for (StatusButton b : {StatusButton::CmdCancelRun, StatusButton::cmdViewResults,
                         StatusButton::cmdSaveAs, StatusButton::cmdPrint, StatusButton::cmdClose})
    SetButtonEnabled(b, false);
  if (!caption.empty()) SetCaption(caption);
  SetProgressRange(0, 100);
  SetProgressValue(0);
  SetLabel(StatusLabel::lblPct, "");
  SetLabel(StatusLabel::lblTime, "");
  Show();
  DisableForms();
  // Queued presses are handled here, while all five buttons are off. Enabling the stop button
  // before this call would let an old press cancel the new operation.
  ui::DoEvents();
  // A refusal returns with the buttons off, the other windows still disabled and CancelRequested
  // as it was.
  if (mayBegin && !mayBegin()) return false;
  CancelRequested = false;
  SetButtonEnabled(StatusButton::CmdCancelRun, true);
  SetFocus(StatusButton::CmdCancelRun);
  ui::DoEvents();
  return true;
}

void RunStatus::EndOperation(std::initializer_list<StatusButton> offered,
                             std::optional<StatusButton> focus) {
  CancelRequested = false;
  RunInProgress = false;
  for (StatusButton b : {StatusButton::CmdCancelRun, StatusButton::cmdViewResults,
                         StatusButton::cmdSaveAs, StatusButton::cmdPrint, StatusButton::cmdClose}) {
    // The stop button stays off even if a caller lists it in `offered`.
    bool on = b != StatusButton::CmdCancelRun &&
              std::find(offered.begin(), offered.end(), b) != offered.end();
    // With "View results..." and "X" offered during a hold, "X" is enabled at once and "View
    // results..." waits in offeredLater_.
    if (on && g_startsHeld && StartsSomething(b)) {
      offeredLater_.push_back(b);
      on = false;
    }
    SetButtonEnabled(b, on);
  }
  Show();
  EnableForms();
  // A button that is still held is off and cannot take the focus, so its focus waits with it.
  if (focus && g_startsHeld && StartsSomething(*focus))
    focusLater_ = *focus;
  else if (focus)
    SetFocus(*focus);
}

void RunStatus::OfferHeldStarts() {
  // The list is taken out first because SetButtonEnabled calls the listener, and code run from
  // there may change offeredLater_ during the loop. The clear that follows is needed because a
  // moved-from vector has no promised content.
  const std::vector<StatusButton> offered = std::move(offeredLater_);
  offeredLater_.clear();
  for (StatusButton b : offered) SetButtonEnabled(b, true);
  if (focusLater_) {
    // focus_ is set directly so that the listener gets Offered instead of Focus and can leave the
    // focus alone when the window is no longer in front.
    focus_ = *focusLater_;
    focusLater_.reset();
    Changed(StatusChange::Offered);
  }
}

void HoldStatusStarts(bool held) {
  // Holds do not nest: repeated calls with the same value do nothing, and a single false ends the
  // hold however many times true was given.
  if (held == g_startsHeld) return;
  g_startsHeld = held;
  if (!held && g_status) g_status->OfferHeldStarts();
}

bool StatusStartsHeld() { return g_startsHeld; }

// Two events and one warning give 2 + 4 + 1 = 7 lines; without warnings the four separating lines
// are left out as well.
std::vector<std::string> RunStatus::RunLogLines() const {
  std::vector<std::string> lines = events_;
  if (!errors_.empty()) {
    lines.insert(lines.end(), {"", "", "Warning/Error List", ""});
    lines.insert(lines.end(), errors_.begin(), errors_.end());
  }
  return lines;
}

void RunStatus::CancelRun() {
  // This only asks for the stop; the operation has to notice the flag itself. It stays set until
  // EndOperation or the next BeginOperation clears it.
  CancelRequested = true;
  SetCaption(" Run cancelled.");
  SetButtonEnabled(StatusButton::cmdClose, true);
  RunInProgress = false;
  EnableForms();
}

void RunStatus::ViewRunResults() {
  ui::SetBusyPointer(true);
  ui::DoEvents();
  EnableForms();
  // Both conditions are needed: the message speaks of earlier results, so it would be untrue if
  // the file held none. The hourglass is taken off while the message waits for an answer.
  if (!runWroteResults_ && earlierResultsHeld_) {
    ui::SetBusyPointer(false);
    ui::MsgBox(kRunWroteNoResultsMessage, ui::Buttons::OK, ui::Icon::Information);
    ui::SetBusyPointer(true);
  }
  bool shown = false;
  // With a hook set, the hourglass is still on when the hook is called; only the branch without
  // one takes it off here.
  if (StatusHooks().openResults)
    StatusHooks().openResults(Label(StatusLabel::lblRdbFile), Label(StatusLabel::lblXdbFile),
                              Val(Label(StatusLabel::lblExpID)), Label(StatusLabel::lblExpTitle),
                              shown);
  else
    ui::SetBusyPointer(false);
}

void RunStatus::PrintRunLog() {
  // The printer dialog comes first; the hourglass shows while the lines print.
  ui::PrintLines("Run Status", RunLogLines());
  ui::SetBusyPointer(false);
}

void RunStatus::SaveRunLog() {
  ui::DoEvents();
  ui::FileDialogOptions options;
  options.title = "Specify file name...";
  options.filter = "Text files (*.Txt)|*.Txt|All files (*.*)|*.*";
  // Asked below, once the program's own files have been refused.
  options.overwritePrompt = false;
  std::optional<std::string> file = ui::SaveFileDialog(options);
  if (!file || file->empty()) return;
  // Comes before any writing: it refuses the program's own files and asks before replacing
  // another, which the dialog was told not to do.
  if (!MayWriteChosenFile(*file)) return;
  try {
    // The inner scope ends the busy pointer before "File saved." appears, and also when the
    // writing throws.
    ui::BusyPointer busy;
    WriteTextFile(*file, RunLogLines());
  } catch (const std::runtime_error&) {
    return;
  }
  ui::MsgBox("File saved.", ui::Buttons::OK, ui::Icon::Information);
}

StatusWindowHooks& StatusHooks() {
  static StatusWindowHooks hooks;
  return hooks;
}

RunStatus& StatusWindow() {
  if (!g_status) {
    g_status = std::make_unique<RunStatus>();
    // Called after g_status is set, so a hook that itself calls StatusWindow() gets this same
    // object instead of creating another.
    if (StatusHooks().created) StatusHooks().created(*g_status);
  }
  return *g_status;
}

bool StatusWindowExists() { return g_status != nullptr; }

void CloseStatusWindow() {
  if (!g_status) return;
  // The order matters: the windows are enabled and the closed hook runs while the model still
  // exists, and only then is it discarded. StopOffered(false) follows because a window closed with
  // its stop button on would leave the stop offered.
  g_status->EnableForms();
  if (StatusHooks().closed) StatusHooks().closed();
  g_status.reset();
  StopOffered(false);
}

void AddErrorLine(bool isError, const std::string& text) {
  RunStatus& status = StatusWindow();
  status.AppendError(text, true);
  StatusLabel counter = isError ? StatusLabel::lblNumErrors : StatusLabel::lblNumWarnings;
  // The label text is itself the count: "4" is read as 4, raised to 5 and written back trimmed as
  // "5". StartLog must have put "0" there for the count to be the run's own.
  status.SetLabel(counter, Trim(Str(Val(status.Label(counter)) + 1)));
}

void AddEventLine(const std::string& text) { StatusWindow().AppendEvent(text); }

std::string FatalErrorLine(const std::string& text) { return "* FATAL ERROR: " + Trim(text); }

void ReportError(bool fatal, const std::string& text, const std::string& source, int line) {
  AddErrorLine(fatal, fatal ? FatalErrorLine(text) : Trim(text));
  // The source line also goes through AddErrorLine, so a report with a source raises its counter
  // by 2.
  if (!source.empty()) {
    std::string where = "* FILENAME: " + Trim(source);
    if (line > 0) where += " LINE: " + std::to_string(line);
    AddErrorLine(fatal, where);
  }
  if (fatal) {
    // Appended without selecting, so the selection stays on the last line that describes the
    // error, and the counter is not raised.
    StatusWindow().AppendError("Experiment ended with Fatal Error", false);
    FatalErrorOccurred = true;
  }
}

}  // namespace kelvo
