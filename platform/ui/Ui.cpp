// Forwarders from the toolkit-free user-interface calls to the installed
// implementation.
#include "platform/ui/Ui.h"

#include <stdexcept>

namespace kelvo::ui {

namespace {
UserInterface* g_ui = nullptr;

UserInterface& Required(const char* what) {
  if (!g_ui) throw std::logic_error(std::string("No user interface installed for ") + what);
  return *g_ui;
}
}  // namespace

void Install(UserInterface* ui) { g_ui = ui; }
UserInterface* Installed() { return g_ui; }

Answer MsgBox(const std::string& text, Buttons buttons, Icon icon, const std::string& title) {
  return Required("a message box").MsgBox(text, buttons, icon, title);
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

std::optional<std::string> FolderDialog(const std::string& title, const std::string& startFolder) {
  return Required("a folder dialog").FolderDialog(title, startFolder);
}

bool PrintLines(const std::string& documentName, const std::vector<std::string>& lines) {
  return Required("printing").PrintLines(documentName, lines);
}

void SetBusyPointer(bool busy) {
  if (g_ui) g_ui->SetBusyPointer(busy);
}

void DoEvents() {
  if (g_ui) g_ui->DoEvents();
}

int FindForm(const std::string& text) { return g_ui ? g_ui->FindForm(text) : -1; }

WindowPlace CenterInMdi(double mdiWidth, double mdiHeight, double width, double height) {
  return WindowPlace{mdiWidth / 2 - width / 2, mdiHeight / 2 - height / 2};
}

}  // namespace kelvo::ui
