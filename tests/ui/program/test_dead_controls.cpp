// Every top-level window and dialog of the program, opened as a user opens
// them with the windows connected as main() connects them: none shows a push
// button or menu action that is wired to nothing, and each names its close
// button cmdClose.
#include <QAbstractButton>

#include <gtest/gtest.h>

#include "support/DeadControls.h"
#include "ProgramFixture.h"

namespace kelvo::test {
namespace {

TEST_F(ProgramWindows, EveryVisibleButtonAndMenuActionIsWired) {
  OpenEveryWindow([](const std::string& name, QWidget* window) {
    SCOPED_TRACE(name);
    ASSERT_NE(window, nullptr);
    std::string dead;
    for (const std::string& d : UnconnectedControls(window)) dead += d + "; ";
    EXPECT_EQ(dead, "");
  });
}

// A window's close button is known by its name, cmdClose (in any case, as
// the windows' own names have it): the input gate keeps a click on it during
// an operation and carries it out at the end. Every button that reads "X"
// or whose tip begins with "Close" is so named.
TEST_F(ProgramWindows, EveryWindowNamesItsCloseButtonCmdClose) {
  int closeButtons = 0;
  OpenEveryWindow([&](const std::string& name, QWidget* window) {
    ASSERT_NE(window, nullptr) << name;
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
      const QString caption = QString(button->text()).remove('&');
      if (caption != "X" && !button->toolTip().startsWith("Close")) continue;
      ++closeButtons;
      EXPECT_EQ(button->objectName().compare("cmdClose", Qt::CaseInsensitive), 0)
          << name << ": the close button \"" << caption.toStdString() << "\" is named \""
          << button->objectName().toStdString() << "\"";
    }
  });
  EXPECT_GT(closeButtons, 0);
}

// The buttons and menu entries that open another part's window find it:
// none answers that its window is missing from this version.
TEST_F(ProgramWindows, EveryWindowAButtonOpensIsThere) {
  auto* list = MaizeList();
  ASSERT_NE(list, nullptr);
  frmExp* editor = OpenExpEditor(list->lblXdbFile(), 20010101000000, "Maize");
  ASSERT_NE(editor, nullptr);
  ui.messages.clear();
  std::vector<std::string> opened;
  auto press = [&](const std::string& name, auto&& action) {
    const auto before = main->mdiArea()->subWindowList().size();
    action();
    Flush();
    for (const std::string& text : MessageTexts())
      EXPECT_EQ(text.find("in this version"), std::string::npos) << name << ": " << text;
    ui.messages.clear();
    QMdiSubWindow* active = main->mdiArea()->activeSubWindow();
    EXPECT_TRUE(active && active->isVisible()) << name;
    EXPECT_GE(main->mdiArea()->subWindowList().size(), before) << name;
    if (active) opened.push_back(active->windowTitle().toStdString());
  };
  for (QAction* action : main->MnuUtil->actions())
    press(action->text().toStdString(), [action] { ChooseMenuEntry(action); });
  press("list's Measured data...", [list] { Click(list->cmdMsdData); });
  press("editor's measured data", [editor] { Click(editor->cmdMsddata); });
  EXPECT_EQ(opened.size(), main->MnuUtil->actions().size() + 2);
}

}  // namespace
}  // namespace kelvo::test
