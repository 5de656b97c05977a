// Finds the controls of a window that a user can see and press but that are
// wired to nothing: push and tool buttons whose click, press, release or
// toggle signal has no receiver, and menu actions whose trigger reaches no
// receiver (neither on the action nor on a menu it sits in). Window tests call
// it on every top-level window and dialog, so a button that was never
// connected fails a test instead of doing nothing in front of a user.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QToolButton>
#include <QWidget>

#include <string>
#include <vector>

namespace kelvo::test {

namespace dead_controls_detail {

// QObject::isSignalConnected is protected; a using-declaration in a derived
// class names it as a member of QObject, which may then be called on any
// QObject.
struct SignalPeek : QObject {
  using QObject::isSignalConnected;
  using QObject::receivers;
};

inline bool Connected(const QObject* object, const QMetaMethod& signal) {
  bool (QObject::*connected)(const QMetaMethod&) const = &SignalPeek::isSignalConnected;
  return (object->*connected)(signal);
}

// Menus and menu bars connect every action they hold to themselves (that is
// how they emit their own triggered signal); only connections beyond those
// are the window's.
inline bool ActionTriggerConnected(const QAction* action) {
  int (QObject::*receivers)(const char*) const = &SignalPeek::receivers;
  int ownedByMenus = 0;
  for (const QObject* widget : action->associatedObjects())
    if (widget->inherits("QMenu") || widget->inherits("QMenuBar")) ++ownedByMenus;
  return (action->*receivers)(SIGNAL(triggered(bool))) > ownedByMenus ||
         Connected(action, QMetaMethod::fromSignal(&QAction::toggled));
}

inline std::string Describe(const char* kind, const QString& text, const QString& name) {
  QString plain = text;
  plain.remove('&');
  return std::string(kind) + " \"" + plain.toStdString() + "\"" +
         (name.isEmpty() ? std::string() : " (" + name.toStdString() + ")");
}

inline bool MenuTriggerConnected(const QAction* action) {
  for (const QObject* widget : action->associatedObjects()) {
    // A menu's triggered signal also fires for the actions of its submenus.
    for (const auto* menu = qobject_cast<const QMenu*>(widget); menu;
         menu = qobject_cast<const QMenu*>(menu->parentWidget())) {
      if (Connected(menu, QMetaMethod::fromSignal(&QMenu::triggered))) return true;
    }
  }
  return false;
}

}  // namespace dead_controls_detail

// Visible (to `root`) push and tool buttons and menu actions under `root`
// that are connected to nothing; empty when every control is wired. Check
// boxes and option buttons hold state that the window reads later, so they
// are not counted; actions that open a submenu and separators are skipped.
inline std::vector<std::string> UnconnectedControls(const QWidget* root) {
  using namespace dead_controls_detail;
  auto actionWired = [](const QAction* action) {
    return action->menu() || ActionTriggerConnected(action) || MenuTriggerConnected(action);
  };
  std::vector<std::string> dead;
  for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(root)) continue;
    if (button->inherits("QCheckBox") || button->inherits("QRadioButton")) continue;
    if (const auto* tool = qobject_cast<const QToolButton*>(button);
        tool && tool->defaultAction() && actionWired(tool->defaultAction()))
      continue;
    if (Connected(button, QMetaMethod::fromSignal(&QAbstractButton::clicked)) ||
        Connected(button, QMetaMethod::fromSignal(&QAbstractButton::pressed)) ||
        Connected(button, QMetaMethod::fromSignal(&QAbstractButton::released)) ||
        Connected(button, QMetaMethod::fromSignal(&QAbstractButton::toggled)))
      continue;
    dead.push_back(Describe("button", button->text(), button->objectName()));
  }
  QList<QAction*> actions;
  for (const QMenuBar* bar : root->findChildren<QMenuBar*>()) actions += bar->actions();
  for (const QMenu* menu : root->findChildren<QMenu*>()) actions += menu->actions();
  for (const QAction* action : actions) {
    if (action->isSeparator() || !action->isVisible() || actionWired(action)) continue;
    dead.push_back(Describe("menu action", action->text(), action->objectName()));
  }
  return dead;
}

}  // namespace kelvo::test
