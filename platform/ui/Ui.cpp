// Forwarders from the toolkit-free user-interface calls to the installed
// implementation.
#include "platform/ui/Ui.h"

#include <iterator>
#include <stdexcept>

namespace kelvo::ui {

namespace {
// Both pointers are borrowed: nothing here deletes what they point to.
UserInterface* g_ui = nullptr;
EventGate* g_gate = nullptr;

// For calls that need an answer; `what` completes the exception's text. Calls that can do without
// an implementation test g_ui themselves.
UserInterface& Required(const char* what) {
  if (!g_ui) throw std::logic_error(std::string("No user interface installed for ") + what);
  return *g_ui;
}
}  // namespace

void Install(UserInterface* ui) { g_ui = ui; }
UserInterface* Installed() { return g_ui; }

void InstallEventGate(EventGate* gate) { g_gate = gate; }
EventGate* InstalledEventGate() { return g_gate; }

Answer MsgBox(const std::string& text, Buttons buttons, Icon icon, const std::string& title,
              int defaultButton) {
  return Required("a message box").MsgBox(text, buttons, icon, title, defaultButton);
}

bool AskDelete(const std::string& text, Buttons buttons, Icon icon, const std::string& title) {
  // Must stay the position of No in kYesNo and kYesNoCancel below. With a set that has no Yes, the
  // result is false whatever is pressed.
  constexpr int kNo = 2;  // the second button of Yes/No and Yes/No/Cancel
  return MsgBox(text, buttons, icon, title, kNo) == Answer::Yes;
}

Answer ButtonAt(Buttons buttons, int position) {
  static constexpr Answer kOK[] = {Answer::OK};
  static constexpr Answer kOKCancel[] = {Answer::OK, Answer::Cancel};
  static constexpr Answer kAbortRetryIgnore[] = {Answer::Abort, Answer::Retry, Answer::Ignore};
  static constexpr Answer kYesNoCancel[] = {Answer::Yes, Answer::No, Answer::Cancel};
  static constexpr Answer kYesNo[] = {Answer::Yes, Answer::No};
  static constexpr Answer kRetryCancel[] = {Answer::Retry, Answer::Cancel};
  auto pick = [position](const auto& set) {
    const int n = static_cast<int>(std::size(set));
    // For YesNoCancel, position 3 reads index 2, Cancel; positions 0 and 4 both fall back to index
    // 0, Yes.
    return set[position >= 1 && position <= n ? position - 1 : 0];
  };
  switch (buttons) {
    case Buttons::OK: return pick(kOK);
    case Buttons::OKCancel: return pick(kOKCancel);
    case Buttons::AbortRetryIgnore: return pick(kAbortRetryIgnore);
    case Buttons::YesNoCancel: return pick(kYesNoCancel);
    case Buttons::YesNo: return pick(kYesNo);
    case Buttons::RetryCancel: return pick(kRetryCancel);
  }
  // Reached only by a value that is none of the enumerators, since each case above returns.
  return Answer::OK;
}

std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                    const std::string& defaultText) {
  return Required("an input box").InputBox(prompt, title, defaultText);
}

std::optional<std::string> OpenFileDialog(const FileDialogOptions& options) {
  return Required("a file dialog").OpenFileDialog(options);
}

std::optional<std::string> SaveFileDialog(const FileDialogOptions& options) {
  return Required("a file dialog").SaveFileDialog(options);
}

std::optional<FileChoice> SaveFileChoice(const FileDialogOptions& options) {
  return Required("a file dialog").SaveFileChoice(options);
}

std::optional<std::string> FolderDialog(const std::string& title, const std::string& startFolder) {
  return Required("a folder dialog").FolderDialog(title, startFolder);
}

bool PrintLines(const std::string& documentName, const std::vector<std::string>& lines) {
  return Required("printing").PrintLines(documentName, lines);
}

// The 3 repeats the default of UserInterface::FilesOfABox; change both together.
long FilesOfABox() { return g_ui ? g_ui->FilesOfABox() : 3; }

long long MemoryOfABox() { return g_ui ? g_ui->MemoryOfABox() : 0; }

void SetBusyPointer(bool busy) {
  if (g_ui) g_ui->SetBusyPointer(busy);
}

void DoEvents() {
  // Returns before the gate is entered, so without an implementation the gate hears of no pump.
  if (!g_ui) return;
  // The gate is left however the pump ends, also by an exception.
  struct Gated {
    // Keeps the gate found at entry, so Entered and Left reach the same object even if another
    // gate is installed during the pump. That gate has to stay alive until the pump returns.
    EventGate* gate;
    explicit Gated(EventGate* g) : gate(g) {
      if (gate) gate->Entered();
    }
    ~Gated() {
      if (gate) gate->Left();
    }
    Gated(const Gated&) = delete;
    Gated& operator=(const Gated&) = delete;
  } gated(g_gate);
  g_ui->DoEvents();
}

// Remembers the gate of this moment; one installed later is not told of this operation's end, as
// it never heard the beginning. Nested operations each send their own Began and Ended, so the gate
// has to pair them to find the outermost.
Operation::Operation() : gate_(g_gate) {
  if (gate_) gate_->Began();
}

Operation::~Operation() {
  // A gate taken away meanwhile is not told.
  if (gate_ && gate_ == g_gate) gate_->Ended();
}

int FindForm(const std::string& text) { return g_ui ? g_ui->FindForm(text) : -1; }

WindowPlace CenterInMdi(double mdiWidth, double mdiHeight, double width, double height) {
  // A 400 by 300 window in a 1000 by 600 main window gets left 500 - 200 = 300 and top 300 - 150 =
  // 150. A window larger than the main one gets negative coordinates: width 1200 gives left -100.
  return WindowPlace{mdiWidth / 2 - width / 2, mdiHeight / 2 - height / 2};
}

}  // namespace kelvo::ui
