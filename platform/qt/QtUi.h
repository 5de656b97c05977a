// The Qt implementation of the user-interface services: real message and
// input boxes, file, folder and print dialogs, the hourglass pointer, the
// event pump and the lookup of open windows. The program installs one at
// start-up (kelvo::ui::Install).
#pragma once

#include <QMessageBox>
#include <QStringList>

#include <functional>
#include <vector>

#include "platform/ui/Ui.h"

class QPrinter;
class QWidget;

namespace kelvo::qt {

class QtUi : public ui::UserInterface {
 public:
  // The open windows in the order FindForm searches them; the main window
  // hands in its MDI children. Without one, the visible top-level windows.
  using WindowList = std::function<std::vector<QWidget*>()>;

  QtUi();
  ~QtUi() override;

  void SetWindowList(WindowList windows) { windows_ = std::move(windows); }

  ui::Answer MsgBox(const std::string& text, ui::Buttons buttons, ui::Icon icon,
                    const std::string& title, int defaultButton) override;
  std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                      const std::string& defaultText) override;
  std::optional<std::string> OpenFileDialog(const ui::FileDialogOptions& options) override;
  std::optional<std::string> SaveFileDialog(const ui::FileDialogOptions& options) override;
  std::optional<ui::FileChoice> SaveFileChoice(const ui::FileDialogOptions& options) override;
  std::optional<std::string> FolderDialog(const std::string& title,
                                          const std::string& startFolder) override;
  bool PrintLines(const std::string& documentName, const std::vector<std::string>& lines) override;
  void SetBusyPointer(bool busy) override;
  // The font files, and the toolkit's painting threads, which it may start
  // to draw a box, each with a descriptor to wake it.
  long FilesOfABox() const override;
  long long MemoryOfABox() const override;
  void DoEvents() override;
  int FindForm(const std::string& text) override;

 private:
  // The path chosen, and in *type (when given) the 1-based index of the
  // type chosen in the dialog's list.
  std::optional<std::string> FileDialog(const ui::FileDialogOptions& options, bool save,
                                        int* type = nullptr);

  WindowList windows_;
  bool busy_ = false;
};

// The pieces of the dialogs that do not need a user, used by QtUi.

QMessageBox::StandardButtons StandardButtonsOf(ui::Buttons buttons);
QMessageBox::Icon IconOf(ui::Icon icon);
// The answer for the button pressed; a box closed without a button answers
// Cancel when it has one, else its first button.
ui::Answer AnswerOf(QMessageBox::StandardButton pressed, ui::Buttons buttons);
QMessageBox::StandardButton StandardButtonOf(ui::Answer answer);

// "Text files (*.txt)|*.txt|All files (*.*)|*.*" as Qt name filters:
// "Text files (*.txt) (*.txt)", "All files (*.*) (*)": each description as
// written, then in brackets the patterns the files are listed by (Qt reads
// the last brackets; the dialog, hiding them, shows the description alone).
// ";"-separated patterns become blank-separated; "*.*" is every file.
QStringList NameFiltersOf(const std::string& filter);

// Prints the lines, one printed line each, in a fixed-pitch font with page
// breaks as needed. False when the printer cannot be drawn on.
bool PrintLinesTo(QPrinter& printer, const std::string& documentName,
                  const std::vector<std::string>& lines);

// The box the program waits on now, as the user sees it: the modal box, or
// the box a stand-in waits for (see QtUi.cpp); nullptr when none.
QWidget* BoxWaitedOn();
// Whether the widget is that box, the modal window or a part of either.
bool InBoxWaitedOn(const QWidget* widget);

// Calls `hook` with each message or input box after it is made, before it is
// shown (a test's way to make a box slow to come up); empty: none.
void SetBeforeBoxShows(std::function<void(QWidget* box)> hook);

// A window's tag (the text FindForm compares besides the caption).
void SetTag(QWidget* window, const QString& tag);
QString TagOf(const QWidget* window);

}  // namespace kelvo::qt
