// Clicks and keys as a person makes them, for the window tests: the one way
// the tests press and release the mouse and the keys. A person's click is a
// press, then the program runs its events (the focus moves, an edit ends,
// a cell editor left is deleted), then the release; keys likewise, one at a
// time. A press and a release sent with nothing between (as QTest's clicks
// send them) never let the program delete what the press let go of, and a
// pointer the release then follows to freed memory goes unseen.
//
// The calls take QTest's arguments in QTest's order. A widget the press
// deleted gets no release: the release goes to the window it stood in, as
// the pointer's release reaches whatever lies under it.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QWidget>

namespace kelvo::test {

// Lets the program run its events as it does between two moves of a person:
// the deletions it deferred (a closed cell editor, a closed window) and
// whatever it posted.
inline void RunProgramEvents() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

// A mouse button pressed over the widget (at its middle when `at` is null),
// then the program's events.
inline void Press(QWidget* widget, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers keys = {}, QPoint at = {}) {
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
inline void ReleaseAfter(const QPointer<QWidget>& pressed, const QPointer<QWidget>& window,
                         QPoint global, Qt::MouseButton button, Qt::KeyboardModifiers keys) {
  QWidget* target = pressed ? pressed.data() : window.data();
  if (!target) {
    QTestPrivate::qtestMouseButtons.setFlag(button, false);
    return;
  }
  Release(target, button, keys, target->mapFromGlobal(global));
}

}  // namespace person_detail

// A click as a person makes it: the pointer comes over the widget, the
// button is pressed, the program runs its events, the button is released
// over the same place, and the program runs its events again.
inline void Click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers keys = {}, QPoint at = {}) {
  if (at.isNull()) at = widget->rect().center();
  const QPoint global = widget->mapToGlobal(at);
  QPointer<QWidget> pressed = widget;
  QPointer<QWidget> window = widget->window();
  QTest::mouseMove(widget, at);
  if (!pressed) return;
  Press(widget, button, keys, at);
  person_detail::ReleaseAfter(pressed, window, global, button, keys);
}

// A double click: a click, then a second press that the window system
// reports as a double click, the program's events between each step.
inline void DoubleClick(QWidget* widget, Qt::MouseButton button = Qt::LeftButton,
                        Qt::KeyboardModifiers keys = {}, QPoint at = {}) {
  if (at.isNull()) at = widget->rect().center();
  const QPoint global = widget->mapToGlobal(at);
  QPointer<QWidget> pressed = widget;
  QPointer<QWidget> window = widget->window();
  Click(widget, button, keys, at);
  if (!pressed) return;
  Press(widget, button, keys, at);
  if (pressed) {
    QTest::mouseDClick(widget, button, keys, at);
    RunProgramEvents();
  }
  person_detail::ReleaseAfter(pressed, window, global, button, keys);
}

// A key as a person types it: pressed, the program's events, released (to
// the same widget, unless the press deleted it), the program's events.
inline void KeyClick(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers keys = {}) {
  QPointer<QWidget> target = widget;
  QTest::keyPress(widget, key, keys);
  RunProgramEvents();
  if (target) QTest::keyRelease(target, key, keys);
  RunProgramEvents();
}

inline void KeyClick(QWidget* widget, char key, Qt::KeyboardModifiers keys = {}) {
  QPointer<QWidget> target = widget;
  QTest::keyPress(widget, key, keys);
  RunProgramEvents();
  if (target) QTest::keyRelease(target, key, keys);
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

}  // namespace kelvo::test
