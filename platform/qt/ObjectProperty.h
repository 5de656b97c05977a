// A property of a Qt object that names another object (the content of a
// window, the box a stand-in waits for), held as a guarded pointer: read
// after the object named is deleted, it gives nullptr, where a plain pointer
// kept in a property would point at freed memory. Used by the windows'
// helpers and the boxes.
#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

namespace kelvo::qt {

// Names `named` (nullptr: nothing) in the property `name` of `holder`.
inline void SetObjectProperty(QObject* holder, const char* name, QObject* named) {
  holder->setProperty(name, QVariant::fromValue(QPointer<QObject>(named)));
}

// The object the property `name` of `holder` names; nullptr when it names
// none or the object is gone.
inline QObject* ObjectProperty(const QObject* holder, const char* name) {
  return holder->property(name).value<QPointer<QObject>>().data();
}

}  // namespace kelvo::qt
