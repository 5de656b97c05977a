// The user-interface services that non-window code calls: message and input
// boxes, file and folder pickers, printing a list of lines, the hourglass
// pointer and the event pump. The windowed program installs its Qt
// implementation at start-up; tests install a ScriptedUi. No toolkit header
// is included here.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelvo::ui {

// Button sets of a message box.
enum class Buttons { OK, OKCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

// Icon of a message box; part of the message.
enum class Icon { None, Critical, Question, Exclamation, Information };

// The button the user pressed (closing the box counts as Cancel, or as the
// only button of an OK box).
enum class Answer { OK, Cancel, Abort, Retry, Ignore, Yes, No };

// Options of the file open and save dialogs.
struct FileDialogOptions {
  std::string title;            // dialog title; empty: the toolkit's default
  std::string filter;           // "Text files (*.Txt)|*.Txt|All files (*.*)|*.*"
  int filterIndex = 1;          // 1-based index of the filter shown first
  std::string initialDir;       // folder shown first; empty: the toolkit's choice
  std::string fileName;         // proposed file name
  std::string defaultExt;       // extension added to a name typed without one ("Txt")
  bool overwritePrompt = false; // save: ask before replacing an existing file
  bool fileMustExist = false;   // open: refuse a name that does not exist
};

// What the user chose in a save dialog: the path (a name typed without an
// extension comes back as typed unless the options give a default one) and
// the 1-based index of the type chosen in its list of file types.
struct FileChoice {
  std::string path;
  int filterIndex = 1;
};

// One implementation is installed at a time (see Install).
class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // Modal message box; returns the button pressed. An empty title means the
  // program's name. defaultButton is the 1-based position of the button that
  // Enter presses (a delete question has No, its second button, as default).
  virtual Answer MsgBox(const std::string& text, Buttons buttons, Icon icon,
                        const std::string& title, int defaultButton) = 0;

  // Modal input box; nullopt when cancelled, else the text typed (maybe empty).
  virtual std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                              const std::string& defaultText) = 0;

  // File dialogs: the full path chosen, nullopt when cancelled.
  virtual std::optional<std::string> OpenFileDialog(const FileDialogOptions& options) = 0;
  virtual std::optional<std::string> SaveFileDialog(const FileDialogOptions& options) = 0;
  // The save dialog, with the type the user chose in its list; without an
  // implementation of its own, the type shown first.
  virtual std::optional<FileChoice> SaveFileChoice(const FileDialogOptions& options) {
    std::optional<std::string> path = SaveFileDialog(options);
    if (!path) return std::nullopt;
    return FileChoice{*path, options.filterIndex};
  }

  // Folder picker: the folder chosen, nullopt when cancelled.
  virtual std::optional<std::string> FolderDialog(const std::string& title,
                                                  const std::string& startFolder) = 0;

  // Shows the printer dialog and prints the lines, one printed line each, as
  // one document. False when the dialog was cancelled or printing failed.
  virtual bool PrintLines(const std::string& documentName,
                          const std::vector<std::string>& lines) = 0;

  // Hourglass pointer for the whole application (true) or the default (false).
  virtual void SetBusyPointer(bool busy) = 0;

  // Lets pending window events run (the cancel button of a run is heard here).
  virtual void DoEvents() = 0;

  // Index of the first open window whose tag or caption equals the text
  // exactly (letter case counts), in the order of the open windows; -1 if none.
  virtual int FindForm(const std::string& text) = 0;

  // The file descriptors showing a box may take beyond those the program
  // holds: three for the font files of the first window to draw text.
  virtual long FilesOfABox() const { return 3; }

  // The address space showing a box may map beyond what the program has
  // mapped (bytes): none where nothing is drawn.
  virtual long long MemoryOfABox() const { return 0; }
};

// Installs the implementation every call below goes to (nullptr removes it).
// The caller keeps it alive while installed.
void Install(UserInterface* ui);
UserInterface* Installed();

// The gate that every pump of events goes through (DoEvents below): while an
// operation lets events run, it decides what the user's input may reach. The
// window layer installs one; without one (a headless run) the pump is not
// gated.
class EventGate {
 public:
  virtual ~EventGate() = default;
  // A pump is entered (events are about to run inside an operation) and left.
  virtual void Entered() = 0;
  virtual void Left() = 0;
  // A step that holds an operation (Operation below) begins and returns.
  virtual void Began() = 0;
  virtual void Ended() = 0;
};
// Installs the gate (nullptr removes it); the caller keeps it alive.
void InstallEventGate(EventGate* gate);
EventGate* InstalledEventGate();

// An operation, held by the step that starts it (a run, a run of several, a
// validation) for as long as it goes on: the operation's pumps are one
// operation for the gate, which ends it when the outermost step holding it
// returns, whatever boxes the step showed and answered meanwhile. A step
// inside another (a run inside a run of several) holds a part of the outer
// one. Without a gate it does nothing.
class Operation {
 public:
  Operation();
  ~Operation();
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

 private:
  EventGate* gate_;  // the gate told of the begin, told of the end
};

// Forwarders to the installed implementation. Without one, DoEvents and
// SetBusyPointer do nothing (a headless run), FindForm answers -1, and the
// dialogs throw std::logic_error (no one could answer them).
Answer MsgBox(const std::string& text, Buttons buttons = Buttons::OK, Icon icon = Icon::None,
              const std::string& title = "", int defaultButton = 1);

// A question whose Yes deletes data: Yes and No (and Cancel with
// YesNoCancel), No the default, so that Enter, Escape or a box closed without
// an answer keeps the data. True only for Yes. Every question that deletes
// data asks through this.
bool AskDelete(const std::string& text, Buttons buttons = Buttons::YesNoCancel,
               Icon icon = Icon::Question, const std::string& title = "");

// The button at a 1-based position of a button set (Yes, No, Cancel for
// YesNoCancel); a position outside the set gives the first button.
Answer ButtonAt(Buttons buttons, int position);
std::optional<std::string> InputBox(const std::string& prompt, const std::string& title = "",
                                    const std::string& defaultText = "");
std::optional<std::string> OpenFileDialog(const FileDialogOptions& options);
std::optional<std::string> SaveFileDialog(const FileDialogOptions& options);
std::optional<FileChoice> SaveFileChoice(const FileDialogOptions& options);
std::optional<std::string> FolderDialog(const std::string& title, const std::string& startFolder);
bool PrintLines(const std::string& documentName, const std::vector<std::string>& lines);
void SetBusyPointer(bool busy);
// Lets pending window events run, through the installed gate.
void DoEvents();
int FindForm(const std::string& text);
// The descriptors a box may take to be shown (UserInterface::FilesOfABox);
// without an implementation installed, those of a box that draws text.
long FilesOfABox();
// The address space a box may map to be shown (UserInterface::MemoryOfABox);
// none without an implementation installed.
long long MemoryOfABox();

// Shows the hourglass for its lifetime and restores the default pointer when
// it ends, also when it ends by an exception.
class BusyPointer {
 public:
  BusyPointer() { SetBusyPointer(true); }
  ~BusyPointer() { SetBusyPointer(false); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

// Centres a window in the main window: its top = main height / 2 - its height
// / 2, its left = main width / 2 - its width / 2 (outer sizes, any one unit).
struct WindowPlace {
  double left;
  double top;
};
WindowPlace CenterInMdi(double mdiWidth, double mdiHeight, double width, double height);

}  // namespace kelvo::ui
