// The scripted user interface of the tests.
#include "platform/ui/ScriptedUi.h"

namespace kelvo::ui {

namespace {
// T is deduced from both arguments, so callers pass a typed empty optional, not a bare nullopt. An
// entry is used up once taken.
template <typename T>
T Take(std::deque<T>& queue, T fallback) {
  if (queue.empty()) return fallback;
  T value = queue.front();
  queue.pop_front();
  return value;
}
}  // namespace

// previous_ is read before Install replaces the pointer, so nested instances form a chain, to be
// undone in reverse order.
ScriptedUi::ScriptedUi() : previous_(Installed()) { Install(this); }

ScriptedUi::~ScriptedUi() {
  // Restores only while this instance is still the installed one, so an implementation installed
  // later stays in place.
  if (Installed() == this) Install(previous_);
}

Answer ScriptedUi::MsgBox(const std::string& text, Buttons buttons, Icon icon,
                          const std::string& title, int defaultButton) {
  const Answer enter = ButtonAt(buttons, defaultButton);
  messages.push_back(Message{text, buttons, icon, title, enter});
  // The hook runs before an answer is taken, so it can still queue the answer to this very box.
  if (onMessage) onMessage(messages.back());
  return Take(answers, enter);
}

std::optional<std::string> ScriptedUi::InputBox(const std::string& prompt, const std::string&,
                                                const std::string&) {
  inputPrompts.push_back(prompt);
  return Take(inputs, std::optional<std::string>());
}

std::optional<std::string> ScriptedUi::OpenFileDialog(const FileDialogOptions& options) {
  fileDialogs.push_back(options);
  return Take(openFiles, std::optional<std::string>());
}

std::optional<std::string> ScriptedUi::SaveFileDialog(const FileDialogOptions& options) {
  fileDialogs.push_back(options);
  return Take(saveFiles, std::optional<std::string>());
}

std::optional<FileChoice> ScriptedUi::SaveFileChoice(const FileDialogOptions& options) {
  const std::optional<std::string> path = SaveFileDialog(options);
  // The type is taken even when the dialog is cancelled, which keeps both queues in step: with
  // files {nullopt, "a"} and types {1, 2}, the second save gets type 2.
  const int type = Take(saveTypes, options.filterIndex);
  if (!path) return std::nullopt;
  return FileChoice{*path, type};
}

std::optional<std::string> ScriptedUi::FolderDialog(const std::string&, const std::string&) {
  return Take(folders, std::optional<std::string>());
}

bool ScriptedUi::PrintLines(const std::string&, const std::vector<std::string>& lines) {
  bool ok = Take(printResults, true);
  // A failed printout leaves no entry in printed.
  if (ok) printed.push_back(lines);
  return ok;
}

void ScriptedUi::SetBusyPointer(bool on) {
  if (on) ++busyCount;
  busy = on;
}

void ScriptedUi::DoEvents() {
  ++doEventsCount;
  if (onDoEvents) onDoEvents();
}

int ScriptedUi::FindForm(const std::string& text) {
  for (std::size_t i = 0; i < forms.size(); ++i)
    if (forms[i] == text) return static_cast<int>(i);
  return -1;
}

}  // namespace kelvo::ui
