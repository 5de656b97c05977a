// A scripted user interface for tests: it records every message, dialog and
// printout, and answers with the answers a test queued beforehand. While it
// exists it is the installed implementation.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Ui.h"

namespace kelvo::ui {

class ScriptedUi : public UserInterface {
 public:
  struct Message {
    std::string text;
    Buttons buttons;
    Icon icon;
    std::string title;
    Answer defaultAnswer;  // the button Enter would press
  };

  ScriptedUi();            // installs itself
  ~ScriptedUi() override;  // puts back what was installed before

  // Queued answers, taken from the front. An empty queue answers a message
  // box with its default button (what Enter presses) and a dialog or input box with Cancel (nullopt).
  std::deque<Answer> answers;
  std::deque<std::optional<std::string>> inputs;
  std::deque<std::optional<std::string>> openFiles;
  std::deque<std::optional<std::string>> saveFiles;
  // The type chosen in a save dialog's list (1-based) for each save dialog
  // that reports it, taken with its file; empty: the type shown first.
  std::deque<int> saveTypes;
  std::deque<std::optional<std::string>> folders;
  std::deque<bool> printResults;  // empty: printing succeeds

  // What happened.
  std::vector<Message> messages;
  std::vector<std::string> inputPrompts;
  std::vector<FileDialogOptions> fileDialogs;  // open and save, in order
  std::vector<std::vector<std::string>> printed;
  bool busy = false;       // the pointer's current state
  int busyCount = 0;       // how often the hourglass was switched on
  int doEventsCount = 0;

  // The open windows' captions or tags, searched by FindForm.
  std::vector<std::string> forms;

  // Called on every DoEvents (a test clicks a button of a running operation).
  std::function<void()> onDoEvents;
  // Called as each message box shows, before it is answered (a test looks at
  // the windows behind it).
  std::function<void(const Message&)> onMessage;

  Answer MsgBox(const std::string& text, Buttons buttons, Icon icon,
                const std::string& title, int defaultButton) override;
  std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                      const std::string& defaultText) override;
  std::optional<std::string> OpenFileDialog(const FileDialogOptions& options) override;
  std::optional<std::string> SaveFileDialog(const FileDialogOptions& options) override;
  std::optional<FileChoice> SaveFileChoice(const FileDialogOptions& options) override;
  std::optional<std::string> FolderDialog(const std::string& title,
                                          const std::string& startFolder) override;
  bool PrintLines(const std::string& documentName, const std::vector<std::string>& lines) override;
  void SetBusyPointer(bool on) override;
  void DoEvents() override;
  int FindForm(const std::string& text) override;

 private:
  UserInterface* previous_;
};

}  // namespace kelvo::ui
