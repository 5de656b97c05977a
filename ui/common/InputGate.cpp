// The gate of the user's input while an operation lets events run.
#include "ui/common/InputGate.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <memory>

#include "foundation/RunLog.h"
#include "platform/qt/QtUi.h"
#include "ui/common/WindowUtil.h"

namespace kelvo {

namespace {

// The property of an object whose input goes through, and of a window whose
// close goes through.
constexpr const char* kAllowed = "kelvoInputGateAllows";
constexpr const char* kCloseAllowed = "kelvoInputGateClosesAtOnce";

// How long an operation goes on before its held buttons are drawn off: a
// page switch or a window's load, over in a moment, draws nothing, which
// would only flicker.
constexpr int kDrawHeldAfterMs = 300;
// How often the gate looks again while a box of the operation waits.
constexpr int kLookAgainMs = 20;
// The most rounds of kept closes carried out as the program ends (each may
// keep more).
constexpr int kRoundsAtTheEnd = 4;

QPointer<InputGate> g_gate;

// The event loops running now: the program's own, and one for each box (or
// menu, or drag) that waits within it.
int LoopLevel() { return QThread::currentThread()->loopLevel(); }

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

// Whether the widget, or one of its parents within its window, lets input
// through; a popup (a combo box's list) is within the window of the widget
// that opened it.
bool AllowedWithin(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (Allowed(w)) return true;
    if (w->isWindow() && w->windowType() != Qt::Popup) break;
  }
  return false;
}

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

// A window's close button, known by its name ("cmdClose" in every window
// that has one, however it is captioned).
bool IsCloseButton(const QObject* object) {
  return qobject_cast<const QAbstractButton*>(object) &&
         object->objectName().compare("cmdClose", Qt::CaseInsensitive) == 0;
}

// Whether the wheel over the widget moves a view and nothing else: a scroll
// bar, or a view that scrolls (its viewport, where the wheel lands). A
// spin box, a combo box or a tab bar, which the wheel changes, is none.
bool WheelScrolls(const QWidget* widget) {
  if (qobject_cast<const QScrollBar*>(widget) || qobject_cast<const QAbstractScrollArea*>(widget))
    return true;
  const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
  return area && area->viewport() == widget;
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

// Whether the action closes its window (a child window frame's Close, known
// by the keys the window system gives a close).
bool ClosesItsWindow(const QAction* action) {
  for (const QKeySequence& key : action->shortcuts())
    if (IsCloseKey(key)) return true;
  return false;
}

// Whether a click on the widget reaches it, or is kept: what the pointer
// over it shows.
bool ClickReaches(QWidget* widget) {
  return qt::InBoxWaitedOn(widget) || qobject_cast<QMenu*>(widget) || AllowedWithin(widget) ||
         qobject_cast<QMdiSubWindow*>(widget) || qobject_cast<QScrollBar*>(widget) ||
         IsCloseButton(widget);
}

// A palette that draws a widget as one that is off: its active and inactive
// colours are those it has when disabled.
QPalette HeldPalette(QPalette palette) {
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    for (const QPalette::ColorRole role :
         {QPalette::ButtonText, QPalette::WindowText, QPalette::Text, QPalette::Button,
          QPalette::Base, QPalette::Light, QPalette::Midlight, QPalette::Dark, QPalette::Mid,
          QPalette::Shadow, QPalette::Highlight, QPalette::HighlightedText})
      palette.setBrush(group, role, palette.brush(QPalette::Disabled, role));
  return palette;
}

// Whether a button is drawn held while the gate holds the input: one the
// input does not reach (a close button, whose click is kept, and the
// buttons of a box or a menu are not).
bool DrawnHeld(QAbstractButton* button) {
  if (IsCloseButton(button) || AllowedWithin(button) || qt::InBoxWaitedOn(button)) return false;
  const QWidget* window = button->window();
  return !window->isModal() && !qobject_cast<const QDialog*>(window) &&
         !qobject_cast<const QMenu*>(window) && window->windowType() != Qt::Popup &&
         window->windowType() != Qt::ToolTip;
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
  for (QTimer* timer : {&back_, &carry_, &drawHeld_}) timer->setSingleShot(true);
  connect(&back_, &QTimer::timeout, this, &InputGate::EndWhenBack);
  connect(&carry_, &QTimer::timeout, this, &InputGate::CarryOutKept);
  connect(&drawHeld_, &QTimer::timeout, this, &InputGate::DrawButtonsHeld);
  // The program ends (after an Exit heard during the operation): what the
  // operation kept is done before the windows go. A close carried out may
  // let events run itself (a window writes back what it holds), which begins
  // an operation that no event loop would end now: it ends here too, so
  // that nothing is left for after the application has gone.
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
    for (int round = 0; round < kRoundsAtTheEnd; ++round) {
      if (operation_ && pumps_ == 0) End(true);
      CarryOutNow();
      if (!operation_ && closes_.empty()) break;
    }
    if (operation_ && pumps_ == 0) End(true);
  });
  QCoreApplication::instance()->installEventFilter(this);
  ui::InstallEventGate(this);
}

InputGate::~InputGate() {
  if (ui::InstalledEventGate() == this) ui::InstallEventGate(nullptr);
  // Gone with the application (the gate is its child), the windows are
  // gone too: nothing of theirs is touched.
  if (operation_ && QCoreApplication::instance()) {
    HoldStatusStarts(false);
    ReleaseSigns();
  }
}

// ---- The operation: its begin and its end ----

void InputGate::Began() {
  if (scopes_++ == 0 && !operation_) level_ = LoopLevel();
}

void InputGate::Ended() {
  if (--scopes_ > 0 || !operation_) return;
  if (!unheld_) {
    End(false);  // the step that held it returns: the closes once it has
  } else if (pumps_ == 0) {
    back_.start(0);
  }
}

void InputGate::Entered() {
  ++pumps_;
  back_.stop();
  if (operation_) return;
  if (scopes_ == 0) {
    unheld_ = true;
    level_ = LoopLevel();
  }
  Begin();
}

void InputGate::Left() {
  // An operation no step holds has ended once the step that ran the pump
  // has returned to its event loop, seen when events next run outside a
  // pump.
  if (--pumps_ == 0 && operation_ && unheld_ && scopes_ == 0) back_.start(0);
}

void InputGate::Begin() {
  operation_ = true;
  HoldStatusStarts(true);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  pointer_ = true;
  PointAt(QApplication::widgetAt(QCursor::pos()));
  drawHeld_.start(kDrawHeldAfterMs);
}

void InputGate::EndWhenBack() {
  if (!operation_ || pumps_ > 0 || scopes_ > 0) return;  // looked at again when those end
  // A box (or menu) of the step waits: its event loop runs within the step.
  if (LoopLevel() > level_) {
    back_.start(kLookAgainMs);
    return;
  }
  End(true);
}

void InputGate::End(bool now) {
  operation_ = false;
  unheld_ = false;
  back_.stop();
  ReleaseSigns();
  HoldStatusStarts(false);
  BringChoiceForward();
  if (closes_.empty()) return;
  keptLevel_ = level_;
  if (now)
    CarryOutNow();
  else
    carry_.start(0);
}

void InputGate::CarryOutKept() {
  // A later operation carries them out at its own end.
  if (operation_) return;
  // The step that held the operation is still on its way out (a box it
  // shows after): the windows it works in stay until it has returned.
  if (LoopLevel() > keptLevel_) {
    carry_.start(kLookAgainMs);
    return;
  }
  CarryOutNow();
}

void InputGate::CarryOutNow() {
  carry_.stop();
  // Each kept close once, as the user asked for it: the close its frame's
  // close box makes where that was clicked; else the window's "X" pressed
  // (its own command, which may do more than close, or less: the list's
  // minimises it while an editor of its file is open) where it can be
  // pressed now, else the close. A window gone meanwhile is closed already.
  const std::vector<KeptClose> closes = std::move(closes_);
  closes_.clear();
  for (const KeptClose& kept : closes) {
    if (!kept.window) continue;
    if (!kept.closeBox && kept.x && kept.x->isEnabled() && kept.x->isVisible())
      kept.x->click();
    else
      kept.window->close();
  }
}

// ---- What reaches, and what is kept ----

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
  if (AllowedWithin(widget)) return true;
  const QEvent::Type type = event->type();
  // What only moves the view: the wheel over a view that scrolls, the mouse
  // on a scroll bar (not its menu, whose entries are held).
  if (type == QEvent::Wheel) return WheelScrolls(widget);
  if (qobject_cast<QScrollBar*>(widget)) return IsMouse(type);
  // The frame of a child window is moved and resized by the mouse.
  return qobject_cast<QMdiSubWindow*>(widget) && IsMouse(type);
}

void InputGate::KeepClose(QWidget* window, QAbstractButton* x) {
  if (!window) return;
  auto kept = std::find_if(closes_.begin(), closes_.end(),
                           [window](const KeptClose& k) { return k.window == window; });
  if (kept == closes_.end()) kept = closes_.insert(closes_.end(), {window, nullptr, false});
  if (x)
    kept->x = x;
  else
    kept->closeBox = true;
}

void InputGate::NoteChoice(QObject* receiver, bool reached) {
  QMdiSubWindow* frame = FrameHolding(receiver);
  if (!frame) return;  // the main window's menus and bars choose no window
  // A click that reaches a window that is on (the stop button, a list of the
  // status window, a frame) takes effect now; one the operation holds, or on
  // a window it switched off, is the user's choice for its end.
  if (reached && frame->isEnabled())
    chosen_ = nullptr;
  else
    chosen_ = frame;
}

void InputGate::BringChoiceForward() {
  QPointer<QMdiSubWindow> chosen = chosen_;
  chosen_ = nullptr;
  if (chosen && chosen->isVisible() && chosen->isEnabled() && chosen->widget())
    ShowInFront(chosen->widget());
}

void InputGate::KeepCloseAskedBy(QObject* receiver, QEvent* event) {
  // Only a click asks for a close: a key goes to whatever has the focus as
  // the operation moves it (a window it brings forward), and a close key,
  // an Enter or a Space meant for one window would close another.
  if (event->type() != QEvent::MouseButtonRelease) return;
  if (IsCloseButton(receiver)) {
    // A close button that is on in its window, also where the operation has
    // switched the window off (the editors a batch opens, the windows a run
    // switches off): the close the user began is carried out at the end.
    auto* x = static_cast<QAbstractButton*>(receiver);
    QWidget* window = WindowOf(x);
    if (x->isEnabledTo(window) && window->isVisible()) KeepClose(window, x);
    return;
  }
  if (auto* menu = qobject_cast<QMenu*>(receiver))
    if (QAction* action = ActionCarriedOut(menu, event); action && ClosesItsWindow(action))
      KeepClose(FrameHolding(action));
}

void InputGate::KeepCloseBoxClick(QMdiSubWindow* frame, QEvent* event) {
  // A frame that is off (the status window switches the others off while a
  // run goes on) takes no click: a click on its close box, a press and a
  // release on it, is kept here.
  if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
    return;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const bool onBox = mouse->button() == Qt::LeftButton &&
                     CloseBoxOf(frame).contains(mouse->position().toPoint());
  if (event->type() == QEvent::MouseButtonPress) {
    pressedCloseBox_ = onBox ? frame : nullptr;
  } else {
    if (onBox && pressedCloseBox_ == frame) KeepClose(frame);
    pressedCloseBox_ = nullptr;
  }
}

// ---- The signs of what is held ----

void InputGate::PointAt(QWidget* widget) {
  if (!pointer_ || !widget) return;
  const QCursor shape = ClickReaches(widget) ? widget->cursor() : QCursor(Qt::WaitCursor);
  const QCursor* now = QApplication::overrideCursor();
  if (now && now->shape() != shape.shape()) QApplication::changeOverrideCursor(shape);
}

void InputGate::HoldMenu(QMenu* menu) {
  // The entries are held through a group that is off: each keeps the state
  // the program gives it meanwhile (Save as... turned off as the operation
  // brings another window forward), and has it back when the group lets go.
  auto group = std::make_unique<QActionGroup>(nullptr);
  group->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
  for (QAction* action : menu->actions()) {
    // An entry of a group of its own stays in it, as it is.
    if (action->isSeparator() || action->menu() || !action->isEnabled() || Allowed(action) ||
        ClosesItsWindow(action) || action->actionGroup())
      continue;
    group->addAction(action);
  }
  if (group->actions().isEmpty()) return;
  group->setEnabled(false);
  menus_.push_back({menu, std::move(group)});
}

void InputGate::ReleaseMenu(QMenu* menu) {
  // nullptr: every menu, also one still open as the operation ends (its
  // hiding, after the end, is not heard).
  for (auto it = menus_.begin(); it != menus_.end();) {
    if (menu && it->menu != menu) {
      ++it;
      continue;
    }
    QActionGroup& group = *it->group;
    group.setEnabled(true);  // each entry as the program last set it
    for (QAction* action : group.actions()) group.removeAction(action);
    it = menus_.erase(it);
  }
}

void InputGate::DrawHeld(QAbstractButton* button) {
  if (!DrawnHeld(button)) return;
  // The buttons of the windows closed meanwhile (a batch closes each editor
  // it opened) leave the list: it holds the buttons that are, not every
  // button the operation has shown.
  std::erase_if(buttons_, [](const Drawn& d) { return !d.button; });
  for (const Drawn& d : buttons_)
    if (d.button == button) return;
  buttons_.push_back({button, button->palette(), button->testAttribute(Qt::WA_SetPalette)});
  button->setPalette(HeldPalette(button->palette()));
}

void InputGate::DrawButtonsHeld() {
  if (!operation_) return;
  drawn_ = true;
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) DrawHeld(button);
}

void InputGate::ReleaseSigns() {
  drawHeld_.stop();
  drawn_ = false;
  for (const Drawn& d : buttons_) {
    if (!d.button) continue;
    d.button->setPalette(d.ownPalette ? d.palette : QPalette());
  }
  buttons_.clear();
  ReleaseMenu(nullptr);
  if (pointer_) {
    pointer_ = false;
    QApplication::restoreOverrideCursor();
  }
}

bool InputGate::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (operation_ && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    switch (type) {
      // The pointer shows, for the widget it is over, whether a click
      // reaches it. The widgets the pointer leaves are told last, from the
      // innermost out, before those it enters are told, from the outermost
      // in: the pointer is over the last one entered, or the parent of the
      // last one left.
      case QEvent::Enter:
      case QEvent::MouseMove:
        PointAt(widget);
        break;
      case QEvent::Leave:
        PointAt(widget->parentWidget());
        break;
      case QEvent::Show:
        if (auto* menu = qobject_cast<QMenu*>(widget)) HoldMenu(menu);
        else if (drawn_)
          if (auto* button = qobject_cast<QAbstractButton*>(widget)) DrawHeld(button);
        break;
      case QEvent::Hide:
        if (auto* menu = qobject_cast<QMenu*>(widget)) ReleaseMenu(menu);
        break;
      default:
        break;
    }
  }
  if (pumps_ == 0) return false;
  if (type == QEvent::Close) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->property(kCloseAllowed).toBool()) return false;
    // Boxes, menus and tips close as they do; a box opened meanwhile too.
    const Qt::WindowType kind = widget->windowType();
    const bool window = kind == Qt::Window || kind == Qt::Dialog || kind == Qt::SubWindow ||
                        qobject_cast<QMdiSubWindow*>(widget->parentWidget());
    if (!window || qt::InBoxWaitedOn(widget)) return false;
    // A window closed by what reaches: its frame's close box, the frame
    // menu's Close clicked, the end of the program.
    KeepClose(WindowOf(widget));
    event->ignore();
    return true;
  }
  if (!IsInput(type)) return false;
  if (auto* frame = qobject_cast<QMdiSubWindow*>(watched); frame && !frame->isEnabled()) {
    if (type == QEvent::MouseButtonPress && operation_) NoteChoice(watched, false);
    KeepCloseBoxClick(frame, event);
    return false;
  }
  // A click on a frame's close box is kept whatever the operation does
  // between its press and its release: a frame that is on as it is pressed
  // may be off (a run begins) as it is released, and then closes itself on
  // neither.
  if (auto* frame = qobject_cast<QMdiSubWindow*>(watched)) KeepCloseBoxClick(frame, event);
  const bool reaches = Reaches(watched, event);
  if (type == QEvent::MouseButtonPress && operation_) NoteChoice(watched, reaches);
  if (reaches) return false;
  KeepCloseAskedBy(watched, event);
  // Taken as handled: an input left unhandled goes on to the parent widget,
  // which may be one that reaches (a frame).
  event->accept();
  return true;
}

}  // namespace kelvo
