// The keyboard's window and the attention mark, asked of the window system.
#include "platform/qt/WindowSystem.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace kelvo::qt {

namespace {

#if QT_CONFIG(xcb)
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
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t wanted = Atom(c, "_NET_ACTIVE_WINDOW");
  const ReplyPtr<xcb_get_property_reply_t> supported(xcb_get_property_reply(
      c, xcb_get_property(c, 0, root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096),
      nullptr));
  if (!supported || supported->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
  const int n = xcb_get_property_value_length(supported.get()) / 4;
  return std::find(atoms, atoms + n, wanted) != atoms + n;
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
