// What a user does in a window that many window tests do the same way: a
// click on a tab, a menu entry chosen with the mouse, a click on the close
// box of a child window's frame, and reading and closing every real message
// box with Enter.
#pragma once

#include <QApplication>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/qt/QtUi.h"
#include "platform/ui/Ui.h"
#include "support/PersonInput.h"
#include "ui/common/WindowUtil.h"

namespace kelvo::test {

// Clicks the tab of a page and checks that the page came forward.
inline void ClickTab(QTabWidget* tabs, int page) {
  RunProgramEvents();  // the tabs where the screen shows them
  QTabBar* bar = tabs->tabBar();
  Click(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
  QApplication::processEvents();
  ASSERT_EQ(tabs->currentIndex(), page);
}

// Clicks the tab that reads the caption.
inline void ClickTab(QTabWidget* tabs, const QString& caption) {
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == caption) return ClickTab(tabs, i);
  FAIL() << "no tab reads " << caption.toStdString();
}

// Chooses an entry of one of the window's menus with the mouse: a click on
// the menu's title in the menu bar, then on the entry in the menu that
// opened. The window must be shown and active.
inline void ClickMenuEntry(QMainWindow& window, QMenu* menu, QAction* entry) {
  QMenuBar* bar = window.menuBar();
  Click(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
  QApplication::processEvents();
  ASSERT_TRUE(menu->isVisible()) << menu->title().toStdString() << " did not open";
  Click(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
  QApplication::processEvents();
}

// Clicks the close box in the title bar of a child window's frame, where the
// frame's style draws it.
inline void ClickCloseBox(QMdiSubWindow* frame) {
  RunProgramEvents();  // the frame where the screen shows it
  const QRect box = CloseBoxOf(frame);
  ASSERT_TRUE(box.isValid()) << "no close box drawn";
  // The click brings the pointer over the box first: the frame takes a
  // press for the part of its title bar the pointer is over.
  Click(frame, Qt::LeftButton, {}, box.center());
}

// While it lives, the program's message boxes are the real ones, and the user
// reads each one once it shows (or, with Once::Active, once it has also taken
// the focus, as on a desktop) and closes it with Enter. The texts read are
// kept in `shown`. The message boxes in use before come back at the end.
class EnterOnEveryBox {
 public:
  enum class Once { Shown, Active };
  explicit EnterOnEveryBox(Once once = Once::Shown) : previous_(ui::Installed()) {
    ui::Install(&real_);
    QObject::connect(&user_, &QTimer::timeout, [this, once] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      if (once == Once::Active && !box->isActiveWindow()) return;
      // As the user reads it: without the unseen places to break long paths.
      shown.push_back(box->text().remove(QChar(0x200B)).toStdString());
      KeyClick(box, Qt::Key_Return);
    });
    user_.start(once == Once::Active ? 20 : 10);
  }
  ~EnterOnEveryBox() {
    user_.stop();
    ui::Install(previous_);
  }
  EnterOnEveryBox(const EnterOnEveryBox&) = delete;
  EnterOnEveryBox& operator=(const EnterOnEveryBox&) = delete;

  std::vector<std::string> shown;

 private:
  ui::UserInterface* previous_;
  qt::QtUi real_;
  QTimer user_;
};

}  // namespace kelvo::test
