// The keyboard's window and the attention mark, asked of the window system.
#include "platform/qt/WindowSystem.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <utility>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace kelvo::qt {

namespace {

#if QT_CONFIG(xcb)
// The start of the input extension's device event (XI2's DeviceEvent) as the
// protocol lays it out: the generic event's header, then the event's fields.
struct DeviceEventHead {
  uint8_t response_type, extension;
  uint16_t sequence;
  uint32_t length;
  uint16_t event_type, deviceid;
  uint32_t time;
  uint32_t detail;  // the button
  xcb_window_t root, event;  // the window it is reported to
};
static_assert(sizeof(DeviceEventHead) == 28 && offsetof(DeviceEventHead, event) == 24);
constexpr uint16_t kXIButtonPress = 4;  // XI_ButtonPress

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// The top-level widget of this program whose X window is `window` or holds
// it; nullptr when the window is another program's (or the window
// manager's).
QWidget* TopLevelOfXWindow(xcb_connection_t* c, xcb_window_t window) {
  const QWidgetList tops = QApplication::topLevelWidgets();
  // A window manager puts a program's window into a frame of its own: the
  // walk up ends at the root or, at the latest, a few frames up.
  for (int depth = 0; depth < 16 && window != XCB_NONE; ++depth) {
    for (QWidget* top : tops)
      if (top->testAttribute(Qt::WA_WState_Created) && top->internalWinId() == window) return top;
    const ReplyPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree || tree->parent == tree->root) return nullptr;
    window = tree->parent;
  }
  return nullptr;
}

// The connection to the X server; nullptr on another window system.
xcb_connection_t* XConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  const ReplyPtr<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return atom ? atom->atom : XCB_NONE;
}

// Whether the window manager names the atom among what it supports
// (EWMH's _NET_SUPPORTED on the root window).
bool Supports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t wanted) {
  const ReplyPtr<xcb_get_property_reply_t> supported(xcb_get_property_reply(
      c, xcb_get_property(c, 0, root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096),
      nullptr));
  if (!supported || supported->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
  const int n = xcb_get_property_value_length(supported.get()) / 4;
  return std::find(atoms, atoms + n, wanted) != atoms + n;
}

// A connection of this program's own to the X server, beside Qt's (whose
// events Qt reads), that hears every request to activate a window sent to
// the window manager (EWMH's _NET_ACTIVE_WINDOW goes to the root window,
// where any program may listen) and asks the window manager for an answer
// (EWMH's _NET_REQUEST_FRAME_EXTENTS for a window of its own, never shown,
// which the window manager answers by setting a property on it: once the
// property changes, the window manager has acted on every request that
// reached it before this one).
class ManagerWatch {
 public:
  // The watch, made on first use; nullptr without an X server to talk to or
  // a window manager that answers.
  static ManagerWatch* Get() {
    static std::unique_ptr<ManagerWatch> watch = Make();
    return watch.get();
  }
  ~ManagerWatch() { xcb_disconnect(c_); }
  ManagerWatch(const ManagerWatch&) = delete;
  ManagerWatch& operator=(const ManagerWatch&) = delete;

  // Asks the window manager for an answer and waits for it, at most
  // `patience`; false when none came. Whether a request to activate a window was heard since this
  // call began (one heard may have reached the window manager after the
  // question, and not be acted on yet) is kept for QuietUntilMark.
  bool Ask(std::chrono::milliseconds patience) {
    ReadWaiting();
    activations_ = false;
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = probe_;
    e.type = extentsRequest_;
    xcb_send_event(c_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
    return Await(
        [this](const xcb_generic_event_t* event) {
          const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(event);
          return (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && p->window == probe_ &&
                 p->atom == extents_;
        },
        patience);
  }

  // Waits, at most `patience`, for the mark that `other` (Qt's connection,
  // which holds the X server for itself) sends after its earlier requests:
  // every event the X server sent this connection before it has been read.
  // True when it came and no request to activate a window was heard since
  // the last question.
  bool QuietUntilMark(xcb_connection_t* other, std::chrono::milliseconds patience) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = probe_;
    e.type = mark_;
    // No event mask: the event goes to the program that made the window.
    xcb_send_event(other, 0, probe_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(other);
    const bool marked = Await(
        [this](const xcb_generic_event_t* event) {
          const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
          return (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && m->window == probe_ &&
                 m->type == mark_;
        },
        patience);
    return marked && !activations_;
  }

 private:
  explicit ManagerWatch(xcb_connection_t* c) : c_(c) {}

  static std::unique_ptr<ManagerWatch> Make() {
    // The X server Qt talks to: DISPLAY, as Qt reads it.
    const QByteArray display = qgetenv("DISPLAY");
    xcb_connection_t* c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    if (xcb_connection_has_error(c)) {
      xcb_disconnect(c);
      return nullptr;
    }
    std::unique_ptr<ManagerWatch> watch(new ManagerWatch(c));
    watch->root_ = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    watch->active_ = Atom(c, "_NET_ACTIVE_WINDOW");
    watch->extents_ = Atom(c, "_NET_FRAME_EXTENTS");
    watch->extentsRequest_ = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    watch->mark_ = Atom(c, "KELVO_MARK");
    if (!Supports(c, watch->root_, watch->extentsRequest_)) return nullptr;
    const uint32_t listen[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_change_window_attributes(c, watch->root_, XCB_CW_EVENT_MASK, listen);
    watch->probe_ = xcb_generate_id(c);
    const uint32_t own[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, watch->probe_, watch->root_, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, own);
    xcb_flush(c);
    return watch;
  }

  // Looks at one event read: notes a request to activate a window.
  void Heard(const xcb_generic_event_t* event) {
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return;
    const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (m->type == active_) activations_ = true;
  }

  // Reads the events that have come, without waiting.
  void ReadWaiting() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
      Heard(event);
      std::free(event);
    }
  }

  // Reads events until one is `wanted`, at most `patience`; false when none
  // came (or the connection failed).
  template <class Wanted>
  bool Await(Wanted wanted, std::chrono::milliseconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    for (;;) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
        Heard(event);
        const bool found = wanted(event);
        std::free(event);
        if (found) return true;
      }
      if (xcb_connection_has_error(c_)) return false;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(left.count()));
    }
  }

  xcb_connection_t* c_;
  xcb_window_t root_ = XCB_NONE;
  xcb_window_t probe_ = XCB_NONE;  // never shown; the window manager's answers come on it
  xcb_atom_t active_ = XCB_NONE, extents_ = XCB_NONE, extentsRequest_ = XCB_NONE,
             mark_ = XCB_NONE;
  bool activations_ = false;  // a request to activate a window heard since the last question
};

// The X server's answer: true with `holder` set when it answered, and
// `given` whether any window was given the keyboard.
bool AskXServer(QWidget*& holder, bool& given) {
  xcb_connection_t* c = XConnection();
  if (!c) return false;
  const ReplyPtr<xcb_get_input_focus_reply_t> focus(
      xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  if (!focus) return false;  // the connection failed: Qt's last-known state
  // None, or PointerRoot (keys go to whatever window is under the pointer):
  // no window was given the keyboard.
  given = focus->focus != XCB_NONE && focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT;
  holder = given ? TopLevelOfXWindow(c, focus->focus) : nullptr;
  return true;
}
#endif

// Called at the steps of ShowWithWindowManagerCurrent (a test's hook);
// empty: none.
std::function<void(ShowStep)> g_showStepHook;

}  // namespace

void AskForAttention(QWidget* window, bool on) {
  if (!window->isVisible() || !window->windowHandle()) return;
#if QT_CONFIG(xcb)
  if (xcb_connection_t* c = XConnection()) {
    // A request to the window manager, which keeps the window's state
    // (EWMH): add or remove the one entry, from a normal program.
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = static_cast<xcb_window_t>(window->winId());
    e.type = Atom(c, "_NET_WM_STATE");
    e.data.data32[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
    e.data.data32[1] = Atom(c, "_NET_WM_STATE_DEMANDS_ATTENTION");
    e.data.data32[3] = 1;
    const ReplyPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, e.window), nullptr));
    if (!tree) return;  // the window is gone
    xcb_send_event(c, 0, tree->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c);
    return;
  }
#endif
  if (on) window->windowHandle()->alert(0);
}

bool WindowManagerActivatesOnRequest() {
#if QT_CONFIG(xcb)
  xcb_connection_t* c = XConnection();
  if (!c) return false;
  return Supports(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                  Atom(c, "_NET_ACTIVE_WINDOW"));
#else
  return false;
#endif
}

void MarkModalForWindowManager(QWidget* window) {
#if QT_CONFIG(xcb)
  xcb_connection_t* c = XConnection();
  if (!c || window->isVisible()) return;
  // The property of a window not yet mapped is the client's to set; Qt adds
  // its own states to what it finds there as it maps the window.
  const xcb_atom_t modal = Atom(c, "_NET_WM_STATE_MODAL");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                      Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &modal);
  xcb_flush(c);
#else
  (void)window;
#endif
}

KeyboardToBox::KeyboardToBox(QWidget* box) : box_(box) {
#if QT_CONFIG(xcb)
  if (xcb_connection_t* c = XConnection()) {
    protocols_ = Atom(c, "WM_PROTOCOLS");
    takeFocus_ = Atom(c, "WM_TAKE_FOCUS");
    static constexpr char kInput[] = "XInputExtension";
    const ReplyPtr<xcb_query_extension_reply_t> input(xcb_query_extension_reply(
        c, xcb_query_extension(c, sizeof kInput - 1, kInput), nullptr));
    if (input && input->present) input_ = input->major_opcode;
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
#endif
}

KeyboardToBox::~KeyboardToBox() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool KeyboardToBox::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#if QT_CONFIG(xcb)
  if (eventType != "xcb_generic_event_t" || !box_ || !box_->isVisible()) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const auto box = static_cast<xcb_window_t>(box_->winId());
  // A press of a mouse button (not the wheel's) on another window of the
  // program while the box has the keyboard, as Qt knows: taken here, it
  // moves nothing (the box holds that window's input all the same).
  const uint8_t type = event->response_type & 0x7f;
  xcb_window_t pressed = XCB_NONE;
  uint32_t button = 0;
  if (type == XCB_BUTTON_PRESS) {
    const auto* press = static_cast<const xcb_button_press_event_t*>(message);
    pressed = press->event;
    button = press->detail;
  } else if (type == XCB_GE_GENERIC && input_ >= 0) {
    // The input extension's device events, which Qt selects for the mouse
    // where the X server has the extension.
    const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
    if (generic->extension == input_ && generic->event_type == kXIButtonPress) {
      DeviceEventHead head;
      std::memcpy(&head, message, sizeof head);
      pressed = head.event;
      button = head.detail;
    }
  }
  if (pressed != XCB_NONE && pressed != box && (button < 4 || button > 7))
    return QGuiApplication::focusWindow() == box_->windowHandle();
  if (type != XCB_CLIENT_MESSAGE) return false;
  const auto* m = static_cast<const xcb_client_message_event_t*>(message);
  if (m->type != protocols_ || m->data.data32[0] != takeFocus_ || m->window == box) return false;
  xcb_connection_t* c = XConnection();
  if (!c) return false;
  // The window manager has given that window the keyboard at this time:
  // the box takes it on from there.
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, box, m->data.data32[1]);
  xcb_flush(c);
#else
  (void)eventType;
  (void)message;
#endif
  return false;
}

void SetShowStepHook(std::function<void(ShowStep)> hook) { g_showStepHook = std::move(hook); }

void ShowWithWindowManagerCurrent(QWidget* window) {
#if QT_CONFIG(xcb)
  xcb_connection_t* c = XConnection();
  ManagerWatch* watch = c ? ManagerWatch::Get() : nullptr;
  // A window manager under load may take its time; one that answers
  // nothing within it is taken as gone.
  constexpr std::chrono::milliseconds kPatience{3000};
  // A user who keeps switching may delay the box a few rounds, not for good.
  constexpr int kRounds = 20;
  for (int round = 0; watch && round < kRounds; ++round) {
    // Nothing is held while the window manager answers.
    if (!watch->Ask(kPatience)) break;
    if (g_showStepHook) g_showStepHook(ShowStep::Answered);
    // The X server takes requests from this connection alone while it is
    // held: none to activate a window reaches the window manager until the
    // window is mapped. It is held for this program's own round trip (a
    // mark sent on Qt's connection, read on the watch's) and the map, and
    // for nothing that waits on another program. A request heard since the
    // answer may not be acted on yet: then once more.
    xcb_grab_server(c);
    const bool quiet = watch->QuietUntilMark(c, kPatience);
    if (quiet) {
      if (g_showStepHook) g_showStepHook(ShowStep::Held);
      window->show();
    }
    xcb_ungrab_server(c);
    xcb_flush(c);
    if (quiet) return;
  }
#endif
  window->show();
}

QWidget* WindowWithKeyboardNow() {
#if QT_CONFIG(xcb)
  QWidget* holder = nullptr;
  bool given = false;
  if (AskXServer(holder, given)) return holder;
#endif
  if (QGuiApplication::applicationState() != Qt::ApplicationActive) return nullptr;
  return QApplication::activeWindow();
}

Keyboard KeyboardNow() {
#if QT_CONFIG(xcb)
  QWidget* holder = nullptr;
  bool given = false;
  if (AskXServer(holder, given))
    return !given ? Keyboard::NoWindow : holder ? Keyboard::ThisProgram : Keyboard::AnotherProgram;
#endif
  return QGuiApplication::applicationState() == Qt::ApplicationActive ? Keyboard::ThisProgram
                                                                       : Keyboard::AnotherProgram;
}

}  // namespace kelvo::qt
