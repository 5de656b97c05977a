// What a user does in a window that many window tests do the same way: a
// click on a tab, a click on the close box of a child window's frame, and
// answering the real boxes as they show. Menu entries are chosen through
// PersonInput.h.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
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

// While it lives, the program's boxes are the real ones, and the user
// answers each one once it shows (or, with Once::Active, once it has also
// taken the focus, as on a desktop): a message box and an input box with
// Enter, what each said (and the answer an input box offered) kept in
// `seen`; any other box (the file picker) with the next of `others`, its
// title kept in `seen`. A box nobody expected fails the test and is
// cancelled. The boxes in use before come back at the end.
class UserAtTheBoxes {
 public:
  enum class Once { Shown, Active };
  using Step = std::function<void(QWidget*)>;
  explicit UserAtTheBoxes(Once once = Once::Shown, std::deque<Step> others = {})
      : previous_(ui::Installed()), once_(once), others_(std::move(others)) {
    ui::Install(&real_);
    QObject::connect(&user_, &QTimer::timeout, [this] { Look(); });
    user_.start(once == Once::Active ? 20 : 10);
  }
  explicit UserAtTheBoxes(std::deque<Step> others)
      : UserAtTheBoxes(Once::Shown, std::move(others)) {}
  ~UserAtTheBoxes() {
    user_.stop();
    ui::Install(previous_);
  }
  UserAtTheBoxes(const UserAtTheBoxes&) = delete;
  UserAtTheBoxes& operator=(const UserAtTheBoxes&) = delete;

  std::vector<std::string> seen;

 private:
  void Look() {
    QWidget* box = qt::BoxWaitedOn();
    if (!box || !box->isVisible()) {
      answered_ = nullptr;  // a box shown again is read again
      return;
    }
    if (box == answered_) return;
    if (once_ == Once::Active && !box->isActiveWindow()) return;
    answered_ = box;
    if (auto* message = qobject_cast<QMessageBox*>(box)) {
      // As the user reads it: without the unseen places to break long paths.
      seen.push_back(message->text().remove(QChar(0x200B)).toStdString());
      KeyClick(message, Qt::Key_Return);
    } else if (auto* input = qobject_cast<QInputDialog*>(box)) {
      seen.push_back(input->labelText().toStdString() + " [" + input->textValue().toStdString() +
                     "]");
      KeyClick(input->focusWidget() ? input->focusWidget() : input, Qt::Key_Return);
    } else {
      seen.push_back(box->windowTitle().toStdString());
      if (others_.empty()) {
        ADD_FAILURE() << "a box nobody expected: " << box->windowTitle().toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->reject();
        return;
      }
      const Step step = others_.front();
      others_.pop_front();
      step(box);
    }
  }

  ui::UserInterface* previous_;
  qt::QtUi real_;
  QTimer user_;
  Once once_;
  std::deque<Step> others_;
  QPointer<QWidget> answered_;
};

}  // namespace kelvo::test
