// The gate of the user's input while an operation lets events run.
#include "ui/common/InputGate.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcutEvent>
#include <QWindow>

#include <algorithm>

#include "foundation/RunLog.h"
#include "platform/qt/QtUi.h"

namespace kelvo {

namespace {

// The property of an object whose input goes through, and of a window whose
// close goes through.
constexpr const char* kAllowed = "kelvoInputGateAllows";
constexpr const char* kCloseAllowed = "kelvoInputGateClosesAtOnce";

QPointer<InputGate> g_gate;

bool IsMouse(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
         type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

// The user's input: what the gate decides on. Everything else (painting,
// timers, moves, resizes, focus and activation) goes through.
bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
    case QEvent::NativeGesture:
      return true;
    default:
      return false;
  }
}

bool Allowed(const QObject* object) { return object && object->property(kAllowed).toBool(); }

// The child window's frame that holds a widget; nullptr when it stands in
// no child area.
QMdiSubWindow* FrameHolding(QObject* object) {
  for (QObject* o = object; o; o = o->parent())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(o)) return sub;
  return nullptr;
}

// The window a close of `widget` closes: its child window's frame, or the
// window that stands alone.
QWidget* WindowOf(QWidget* widget) {
  if (QMdiSubWindow* sub = FrameHolding(widget)) return sub;
  return widget->window();
}

bool IsCloseKey(const QKeySequence& key) {
  return QKeySequence::keyBindings(QKeySequence::Close).contains(key);
}

// A window's "X", the button that closes it.
bool IsCloseButton(const QObject* object) {
  const auto* button = qobject_cast<const QAbstractButton*>(object);
  return button && button->text() == "X";
}

// The action of a menu that the input would carry out; nullptr when it
// carries out none (it moves within the menu, opens a submenu, or names
// nothing).
QAction* ActionCarriedOut(QMenu* menu, QEvent* event) {
  QAction* action = nullptr;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      action = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      break;
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_Select:
          action = menu->activeAction();
          break;
        default: {
          // A letter carries out the one action it is the mnemonic of.
          int found = 0;
          for (QAction* a : menu->actions()) {
            const QKeySequence mnemonic = QKeySequence::mnemonic(a->text());
            if (!mnemonic.isEmpty() && mnemonic[0].key() == key->key()) {
              action = a;
              ++found;
            }
          }
          if (found != 1) return nullptr;
        }
      }
      break;
    }
    default:
      return nullptr;
  }
  if (!action || action->menu() || action->isSeparator() || !action->isEnabled()) return nullptr;
  return action;
}

// Whether the action closes its window (the frame menu's Close).
bool ClosesItsWindow(const QAction* action) {
  for (const QKeySequence& key : action->shortcuts())
    if (IsCloseKey(key)) return true;
  return false;
}

}  // namespace

InputGate& InputGate::Instance() {
  if (!g_gate) g_gate = new InputGate(QCoreApplication::instance());
  return *g_gate;
}

void InputGate::Allow(QObject* object) {
  object->setProperty(kAllowed, true);
  Instance();
}

void InputGate::AllowClose(QWidget* window) {
  window->setProperty(kCloseAllowed, true);
  Instance();
}

InputGate::InputGate(QObject* parent) : QObject(parent) {
  back_.setSingleShot(true);
  connect(&back_, &QTimer::timeout, this, &InputGate::EndWhenBack);
  // The program ends (after an Exit heard during the operation): what the
  // operation kept is done before the windows go.
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
    if (operation_) End();
  });
  QCoreApplication::instance()->installEventFilter(this);
  ui::InstallEventGate(this);
}

InputGate::~InputGate() {
  if (ui::InstalledEventGate() == this) ui::InstallEventGate(nullptr);
  if (operation_) HoldStatusStarts(false);
}

void InputGate::Entered() {
  if (depth_++ > 0) return;
  back_.stop();
  if (!operation_) {
    operation_ = true;
    HoldStatusStarts(true);
  }
}

void InputGate::Left() {
  if (--depth_ > 0) return;
  // Whether the operation goes on is seen once the program next runs events
  // outside a pump of it.
  if (operation_) back_.start(0);
}

void InputGate::EndWhenBack() {
  if (!operation_ || depth_ > 0) return;  // the next pump's end looks again
  // A box open now may be the operation's, which waits on it.
  if (QApplication::activeModalWidget()) {
    back_.start(50);
    return;
  }
  End();
}

void InputGate::End() {
  operation_ = false;
  back_.stop();
  HoldStatusStarts(false);
  // Each kept close once, as the user asked for it: a window's "X" pressed
  // (its own command, which may do more than close), else a close.
  const std::vector<QPointer<QWidget>> closes = std::move(closes_);
  const std::vector<QPointer<QAbstractButton>> presses = std::move(presses_);
  closes_.clear();
  presses_.clear();
  for (const QPointer<QAbstractButton>& x : presses)
    if (x && x->isEnabled() && x->isVisible()) x->click();
  for (const QPointer<QWidget>& window : closes)
    if (window) window->close();
}

bool InputGate::Reaches(QObject* receiver, QEvent* event) const {
  if (!receiver->isWidgetType()) {
    // The window an input comes to passes it to one of its widgets, where
    // it is looked at.
    if (qobject_cast<QWindow*>(receiver)) return true;
    // An action or a shortcut reached by its key.
    return Allowed(receiver);
  }
  auto* widget = static_cast<QWidget*>(receiver);
  // A box opened meanwhile (by the input that reaches) takes its own input.
  if (qt::InBoxWaitedOn(widget)) return true;
  // A menu moves and opens its submenus; it carries out only what reaches.
  if (auto* menu = qobject_cast<QMenu*>(widget)) {
    if (event->type() == QEvent::ContextMenu) return false;
    QAction* action = ActionCarriedOut(menu, event);
    return !action || Allowed(action);
  }
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (Allowed(w)) return true;
    if (w->isWindow()) break;
  }
  // The frame of a child window is moved and resized by the mouse.
  return qobject_cast<QMdiSubWindow*>(widget) && IsMouse(event->type());
}

void InputGate::KeepClose(QWidget* window) {
  if (!window) return;
  if (std::find(closes_.begin(), closes_.end(), window) == closes_.end())
    closes_.emplace_back(window);
}

void InputGate::KeepPress(QAbstractButton* button) {
  if (std::find(presses_.begin(), presses_.end(), button) == presses_.end())
    presses_.emplace_back(button);
}

void InputGate::KeepCloseAskedBy(QObject* receiver, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Shortcut) {
    if (!IsCloseKey(static_cast<QShortcutEvent*>(event)->key())) return;
    QWidget* owner = qobject_cast<QWidget*>(receiver);
    if (!owner) owner = qobject_cast<QWidget*>(receiver->parent());
    if (!owner) owner = QApplication::focusWidget();
    if (QMdiSubWindow* sub = owner ? FrameHolding(owner) : nullptr) KeepClose(sub);
    return;
  }
  // A window's "X" clicked. A key is no close asked for: the keys typed
  // meanwhile go to whatever has the focus as the operation moves it (a
  // window it opens), so each is dropped.
  if (type == QEvent::MouseButtonRelease && IsCloseButton(receiver)) {
    auto* x = static_cast<QAbstractButton*>(receiver);
    if (x->isEnabled()) KeepPress(x);
    return;
  }
  if (auto* menu = qobject_cast<QMenu*>(receiver); menu && type == QEvent::MouseButtonRelease)
    if (QAction* action = ActionCarriedOut(menu, event); action && ClosesItsWindow(action))
      KeepClose(FrameHolding(action));
}

bool InputGate::eventFilter(QObject* watched, QEvent* event) {
  if (depth_ == 0) return false;
  const QEvent::Type type = event->type();
  if (type == QEvent::Close) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->property(kCloseAllowed).toBool()) return false;
    // Boxes, menus and tips close as they do; a box opened meanwhile too.
    const Qt::WindowType kind = widget->windowType();
    const bool window = kind == Qt::Window || kind == Qt::Dialog || kind == Qt::SubWindow ||
                        qobject_cast<QMdiSubWindow*>(widget->parentWidget());
    if (!window) return false;
    if (qt::InBoxWaitedOn(widget)) return false;
    KeepClose(WindowOf(widget));
    event->ignore();
    return true;
  }
  if (!IsInput(type) || Reaches(watched, event)) return false;
  KeepCloseAskedBy(watched, event);
  // Taken as handled: an input left unhandled goes on to the parent widget,
  // which may be one that reaches (a frame).
  event->accept();
  return true;
}

}  // namespace kelvo
