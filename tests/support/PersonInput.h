// Clicks and keys as a person makes them, for the window tests: the one way
// the tests press and release the mouse and the keys. A person's click is a
// press, then the program runs its events (the focus moves, an edit ends,
// a cell editor left is deleted), then the release; keys likewise, one at a
// time. A press and a release sent with nothing between (as QTest's clicks
// send them) never let the program delete what the press let go of, and a
// pointer the release then follows to freed memory goes unseen.
//
// A person clicks and types into what the screen shows: the program's
// events run before each click and key too. The calls take QTest's
// arguments in QTest's order. A widget the press deleted gets no release:
// the release goes to the window it stood in, as the pointer's release
// reaches whatever lies under it. A test that looks at what a step left as
// it ends, before the program carries out what the user asked for meanwhile
// (a close kept for the step's end), starts the step with ClickThenLook,
// PressThenLook or KeyClickThenLook.
//
// A menu is opened as a person opens it, from the menu bar (a click on its
// title, or Alt and the title's key: OpenMenu, OpenMenuByKeys), and an
// entry chosen by a click on it or its key (ChooseMenuEntry,
// ChooseMenuEntryByKeys). The mouse wheel turns through TurnWheel.
//
// A person reaches only what the screen shows: a click on a widget that is
// not shown (hidden, or in a window that is) is refused, said on Qt's
// messages as "A person cannot click ...", which fails the window test that
// does it. A test that shows a hidden button does nothing asserts it is
// hidden, or clicks where it would be.
#pragma once

#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QString>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <functional>

namespace kelvo::test {

// Lets the program run its events as it does between two moves of a person:
// the deletions it deferred (a closed cell editor, a closed window) and
// whatever it posted.
inline void RunProgramEvents() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

namespace person_detail {

// False, said on Qt's messages, when a person cannot reach the widget: it is
// not shown.
inline bool Reachable(QWidget* widget, const char* what) {
  if (widget->isVisible()) return true;
  qCritical("A person cannot %s %s \"%s\": it is not shown", what,
            widget->metaObject()->className(), qPrintable(widget->objectName()));
  return false;
}

// Where a person aims at the widget: a round button or a check box on its
// round or its box (its caption may not fill the widget's width), anything
// else at its middle.
inline QPoint Aim(QWidget* widget) {
  const bool round = qobject_cast<QRadioButton*>(widget) != nullptr;
  if (round || qobject_cast<QCheckBox*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(widget);
    const QRect mark = widget->style()->subElementRect(
        round ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, widget);
    if (mark.isValid()) return mark.center();
  }
  return widget->rect().center();
}

}  // namespace person_detail

// A mouse button pressed over the widget (at its middle when `at` is null),
// then the program's events.
inline void Press(QWidget* widget, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers keys = {}, QPoint at = {}) {
  if (!person_detail::Reachable(widget, "press the mouse over")) return;
  QTest::mousePress(widget, button, keys, at);
  RunProgramEvents();
}

// The button released over the widget, then the program's events.
inline void Release(QWidget* widget, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers keys = {}, QPoint at = {}) {
  QTest::mouseRelease(widget, button, keys, at);
  RunProgramEvents();
}

namespace person_detail {

// The release of a press whose widget the press may have deleted: over the
// same place of the screen, to the widget, else to the window it stood in.
// With both gone, QTest's record of the buttons held lets go of the button.
// `look` (when given) runs as the release returns, before the program's
// next events.
inline void ReleaseAfter(const QPointer<QWidget>& pressed, const QPointer<QWidget>& window,
                         QPoint global, Qt::MouseButton button, Qt::KeyboardModifiers keys,
                         const std::function<void()>& look = {}) {
  if (QWidget* target = pressed ? pressed.data() : window.data())
    QTest::mouseRelease(target, button, keys, target->mapFromGlobal(global));
  else
    QTestPrivate::qtestMouseButtons.setFlag(button, false);
  if (look) look();
  RunProgramEvents();
}

// A click; `look` runs as the press returns (atPress) or as the release
// returns, before the program's next events.
inline void ClickLooking(QWidget* widget, Qt::MouseButton button, Qt::KeyboardModifiers keys,
                         QPoint at, const std::function<void()>& look, bool atPress = false) {
  QPointer<QWidget> pressed = widget;
  QPointer<QWidget> window = widget->window();
  RunProgramEvents();
  if (!pressed || !Reachable(widget, "click")) return;
  if (at.isNull()) at = Aim(widget);
  QTest::mouseMove(widget, at);
  if (!pressed) return;
  const QPoint global = widget->mapToGlobal(at);
  QTest::mousePress(widget, button, keys, at);
  if (atPress && look) look();
  RunProgramEvents();
  ReleaseAfter(pressed, window, global, button, keys, atPress ? std::function<void()>() : look);
}

}  // namespace person_detail

// A click as a person makes it: the program runs its events (a person
// clicks what the screen shows, the window laid out and in place), the
// pointer comes over the widget (at `at`, else where a person aims: Aim),
// the button is pressed, the program runs its events, the button is
// released over the same place of the screen, and the program runs its
// events again.
inline void Click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers keys = {}, QPoint at = {}) {
  person_detail::ClickLooking(widget, button, keys, at, {});
}

// A click whose release starts a step the test looks at as it ends: `look`
// runs as the release returns, before the program runs its next events,
// which carry out what the user asked for while the step went on (a close
// kept for its end, the program's end).
inline void ClickThenLook(QWidget* widget, const std::function<void()>& look,
                          QPoint at = {}) {
  person_detail::ClickLooking(widget, Qt::LeftButton, {}, at, look);
}

// The same for a step the press starts (a tab bar shows the page of the tab
// pressed): `look` runs as the press returns.
inline void PressThenLook(QWidget* widget, const std::function<void()>& look, QPoint at = {}) {
  person_detail::ClickLooking(widget, Qt::LeftButton, {}, at, look, true);
}

// A press or a release the window system has handed the program while it
// was busy: it waits in the program's queue, over the widget's middle, until
// the program next lets events run.
inline void QueueMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button = Qt::LeftButton) {
  if (!person_detail::Reachable(widget, "press or release the mouse over")) return;
  const QPointF at = QRectF(widget->rect()).center();
  QCoreApplication::postEvent(
      widget, new QMouseEvent(type, at, widget->mapToGlobal(at), button,
                              type == QEvent::MouseButtonPress ? button : Qt::NoButton,
                              Qt::NoModifier));
}
inline void QueuePress(QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
  QueueMouse(widget, QEvent::MouseButtonPress, button);
}
inline void QueueRelease(QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
  QueueMouse(widget, QEvent::MouseButtonRelease, button);
}

// A double click: a click, then a second press that the window system
// reports as a double click, the program's events between each step.
inline void DoubleClick(QWidget* widget, Qt::MouseButton button = Qt::LeftButton,
                        Qt::KeyboardModifiers keys = {}, QPoint at = {}) {
  QPointer<QWidget> pressed = widget;
  QPointer<QWidget> window = widget->window();
  RunProgramEvents();
  if (!pressed || !person_detail::Reachable(widget, "double-click")) return;
  Click(widget, button, keys, at);
  if (!pressed) return;
  if (at.isNull()) at = person_detail::Aim(widget);
  const QPoint global = widget->mapToGlobal(at);
  Press(widget, button, keys, at);
  if (pressed) {
    QTest::mouseDClick(widget, button, keys, at);
    RunProgramEvents();
  }
  person_detail::ReleaseAfter(pressed, window, global, button, keys);
}

// A key whose release starts a step the test looks at as it ends (Space on
// a button): `look` runs as the release returns, before the program runs
// its next events, which carry out what the user asked for while the step
// went on.
template <class Key>
void KeyClickThenLook(QWidget* widget, Key key, const std::function<void()>& look,
                      Qt::KeyboardModifiers keys = {}) {
  QPointer<QWidget> target = widget;
  RunProgramEvents();
  if (!target) return;
  QTest::keyPress(widget, key, keys);
  RunProgramEvents();
  if (target) QTest::keyRelease(target, key, keys);
  if (look) look();
  RunProgramEvents();
}

// A key as a person types it, once the program has run its events (a
// person types into what the screen shows): pressed, the program's events,
// released (to the same widget, unless the press deleted it), the program's
// events.
template <class Key>
void KeyClick(QWidget* widget, Key key, Qt::KeyboardModifiers keys = {}) {
  KeyClickThenLook(widget, key, {}, keys);
}

// A key pressed and held over whatever the program does next (the
// program's events run), for a test that lets the program work before the
// release (ReleaseKey): a person's key going down in one moment and up in
// another. The release goes where the keyboard is then.
template <class Key>
void PressKey(QWidget* widget, Key key, Qt::KeyboardModifiers keys = {}) {
  QTest::keyPress(widget, key, keys);
  RunProgramEvents();
}
template <class Key>
void ReleaseKey(QWidget* widget, Key key, Qt::KeyboardModifiers keys = {}) {
  QTest::keyRelease(widget, key, keys);
  RunProgramEvents();
}

// Types the text one key at a time, each as KeyClick types it. Stops when
// the widget is gone (a key closed it).
inline void KeyClicks(QWidget* widget, const QString& text, Qt::KeyboardModifiers keys = {}) {
  QPointer<QWidget> target = widget;
  for (const QChar c : text) {
    if (!target) return;
    KeyClick(target, c.toLatin1(), keys);
  }
}

// A turn of the mouse wheel over the widget (at `at`, else its middle), one
// notch at a time with the program's events between, the pointer brought
// over the widget first. The sign is the wheel's: a positive number of
// notches turns it away from the person, which scrolls a view up (back
// toward its start) and steps a choice to the one before; a negative
// number turns it toward the person: down, forward.
inline void TurnWheel(QWidget* widget, int notches, QPoint at = {}) {
  QPointer<QWidget> target = widget;
  RunProgramEvents();
  if (!target || !person_detail::Reachable(widget, "turn the wheel over")) return;
  if (at.isNull()) at = widget->rect().center();
  QTest::mouseMove(widget, at);
  const int step = notches > 0 ? 1 : -1;
  for (int turned = 0; turned != notches && target; turned += step) {
    QWheelEvent wheel(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(),
                      QPoint(0, QWheelEvent::DefaultDeltasPerStep * step),
                      QTestPrivate::qtestMouseButtons, Qt::NoModifier, Qt::NoScrollPhase, false);
    // From the window system, as the pointer's own wheel is.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(widget, &wheel);
    RunProgramEvents();
  }
}

namespace person_detail {

// The menu bar that shows the menu's title; nullptr when none does.
inline QMenuBar* BarOf(const QMenu* menu) {
  for (QObject* holder : menu->menuAction()->associatedObjects())
    if (auto* bar = qobject_cast<QMenuBar*>(holder)) return bar;
  return nullptr;
}

// The menu of a menu bar that holds the entry; nullptr when none does.
inline QMenu* MenuOf(const QAction* entry) {
  for (QObject* holder : entry->associatedObjects())
    if (auto* menu = qobject_cast<QMenu*>(holder); menu && BarOf(menu)) return menu;
  return nullptr;
}

// The key underlined in a caption ("&File": F); 0 when none is.
inline int AccessKey(const QString& caption) {
  const QKeySequence key = QKeySequence::mnemonic(caption);
  return key.isEmpty() ? 0 : static_cast<int>(key[0].key());
}

inline QByteArray Caption(const QString& text) { return QString(text).remove('&').toUtf8(); }

// The part of the widget's area the screen shows (a menu of long entries
// is cut to the screen, its entries with it): where a person aims.
inline QRect Shown(const QWidget* widget, const QRect& area) {
  QRect shown = area.intersected(widget->rect());
  if (const QScreen* screen = widget->screen()) {
    const QRect onScreen(widget->mapFromGlobal(screen->geometry().topLeft()),
                         screen->geometry().size());
    shown = shown.intersected(onScreen);
  }
  return shown;
}

// Opens the menu from its menu bar, by a click on its title or by Alt and
// the title's underlined key typed where the keyboard is in the bar's
// window. Whether it opened; said on Qt's messages when a person cannot
// open it (no menu bar shows it, the bar is not shown, no key is
// underlined) or it did not open.
inline bool OpenMenu(QMenu* menu, bool byKeys) {
  QMenuBar* bar = BarOf(menu);
  if (!bar) {
    qCritical("A person cannot open the menu \"%s\": no menu bar shows it",
              Caption(menu->title()).constData());
    return false;
  }
  RunProgramEvents();
  if (!Reachable(bar, "open a menu of")) return false;
  if (byKeys) {
    const int title = AccessKey(menu->title());
    if (!title) {
      qCritical("A person cannot open the menu \"%s\" by keys: no key is underlined",
                Caption(menu->title()).constData());
      return false;
    }
    QWidget* keyboard = QApplication::focusWidget();
    if (!keyboard || keyboard->window() != bar->window()) keyboard = bar->window();
    KeyClick(keyboard, static_cast<Qt::Key>(title), Qt::AltModifier);
  } else {
    Click(bar, Qt::LeftButton, {}, Shown(bar, bar->actionGeometry(menu->menuAction())).center());
  }
  if (menu->isVisible()) return true;
  qCritical("A person cannot open the menu \"%s\": it did not open",
            Caption(menu->title()).constData());
  return false;
}

// Leaves an open menu with Escape, and the menu bar with Escape again where
// the bar kept the keyboard (a style whose bar is walked with the keys):
// the keyboard is back where it was in the window.
inline void LeaveMenu(QMenu* menu) {
  QPointer<QMenuBar> bar = BarOf(menu);
  if (menu->isVisible()) KeyClick(menu, Qt::Key_Escape);
  if (bar && bar->hasFocus()) KeyClick(bar.data(), Qt::Key_Escape);
}

// An entry of a menu of a menu bar chosen with the mouse or its key.
inline void ChooseMenuEntry(QAction* entry, bool byKeys) {
  QMenu* menu = MenuOf(entry);
  if (!menu) {
    qCritical("A person cannot choose the menu entry \"%s\": no menu of a menu bar holds it",
              Caption(entry->text()).constData());
    return;
  }
  const int key = AccessKey(entry->text());
  if (byKeys && !key) {
    qCritical("A person cannot choose the menu entry \"%s\" by keys: no key is underlined",
              Caption(entry->text()).constData());
    return;
  }
  if (!OpenMenu(menu, byKeys)) return;
  QPointer<QMenu> open = menu;
  const QRect at = Shown(menu, menu->actionGeometry(entry));
  if (!entry->isVisible() || at.isEmpty())
    qCritical("A person cannot choose the menu entry \"%s\": it is not shown",
              Caption(entry->text()).constData());
  else if (byKeys)
    KeyClick(menu, static_cast<Qt::Key>(key));
  else
    Click(menu, Qt::LeftButton, {}, at.center());
  // Still open (the entry is off, and the click or key did nothing): the
  // person leaves it.
  if (open && open->isVisible()) LeaveMenu(open);
}

}  // namespace person_detail

// Opens a menu of a menu bar as a person opens it: a click on its title in
// the bar (a press, the program's events, a release). A menu the program
// fills as it opens (the Window menu) is read then.
inline void OpenMenu(QMenu* menu) { person_detail::OpenMenu(menu, false); }

// The same by keys: Alt and the key underlined in the menu's title, typed
// where the keyboard is in the bar's window (which must be the active one:
// a person's keys reach only it).
inline void OpenMenuByKeys(QMenu* menu) { person_detail::OpenMenu(menu, true); }

// Leaves the open menu as a person does: Escape, and Escape again where the
// menu bar kept the keyboard.
inline void LeaveMenu(QMenu* menu) { person_detail::LeaveMenu(menu); }

// A menu entry chosen with the mouse: its menu opened as OpenMenu opens it,
// then a click on the entry. An entry that is off does nothing, and the
// person leaves the menu with Escape.
inline void ChooseMenuEntry(QAction* entry) { person_detail::ChooseMenuEntry(entry, false); }

// A menu entry chosen with the keys: its menu opened as OpenMenuByKeys
// opens it, then the key underlined in the entry.
inline void ChooseMenuEntryByKeys(QAction* entry) {
  person_detail::ChooseMenuEntry(entry, true);
}

}  // namespace kelvo::test
