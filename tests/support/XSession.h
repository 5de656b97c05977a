// What a test under an X server with a window manager
// (tests/xserver/with_x_server.sh) does and sees outside the program it
// tests, through a connection of its own: which window the window manager
// shows active and which holds the keyboard, a window activated as a click
// on it activates it, keys typed as the keyboard types them, alone or
// together (the X server's test extension), and clicks made as the mouse makes them (xdotool),
// whether a window asks for the user's attention and whether it is on the
// screen over another, and another program with a window of its own
// (tests/xserver/other_program) that logs the keys it gets. None of it lets
// the tested program's events run: a test may call it while the program is
// busy, as a user acts while a run keeps it busy, also from a thread of its
// own (each thread with its own XSession). StartBesideAnotherProgram
// begins such a test.
#pragma once

#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kelvo::test {

class XSession {
 public:
  // The longest a test waits for the window manager or another program to
  // act: long enough for a loaded machine, and only spent when something is
  // wrong.
  static constexpr std::chrono::seconds kPatience{30};

  XSession() : c_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(c_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  }
  ~XSession() { xcb_disconnect(c_); }
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  // False without an X server to talk to (the test then fails and says so).
  bool Connected() const { return root_ != XCB_NONE; }

  // The window the window manager shows active (its _NET_ACTIVE_WINDOW).
  xcb_window_t ActiveWindow() {
    Reply<xcb_get_property_reply_t> p(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, root_, Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    if (!p || xcb_get_property_value_length(p.get()) < 4) return XCB_NONE;
    return *static_cast<xcb_window_t*>(xcb_get_property_value(p.get()));
  }

  // The window the X server sends the keys to.
  xcb_window_t InputFocus() {
    Reply<xcb_get_input_focus_reply_t> f(
        xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    return f ? f->focus : XCB_NONE;
  }

  // True once the window is the active one with the keyboard.
  bool HasKeyboard(xcb_window_t window) {
    return ActiveWindow() == window && InputFocus() == window;
  }

  // The window manager activates the window, as a click on it does, and the
  // test waits until it is active with the keyboard. False when it did not
  // become so within kPatience.
  bool Activate(xcb_window_t window) {
    AskToActivate(window);
    return WaitUntil([&] { return HasKeyboard(window); });
  }

  // Asks the window manager to activate the window, as a click on its
  // task-bar entry does, and goes on at once.
  void AskToActivate(xcb_window_t window) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = Atom("_NET_ACTIVE_WINDOW");
    e.data.data32[0] = 2;  // asked for by the user (a pager, a task bar)
    e.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
  }

  // Whether the window is on the screen over `other`: viewable, and the
  // window manager's frame that holds it stacked above the one that holds
  // `other` (the X server's own stacking order of the root's children).
  bool ShownAbove(xcb_window_t window, xcb_window_t other) {
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
    if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE) return false;
    const xcb_window_t frame = TopOf(window), otherFrame = TopOf(other);
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
    if (!tree || frame == XCB_NONE || otherFrame == XCB_NONE) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int n = xcb_query_tree_children_length(tree.get());
    int at = -1, otherAt = -1;  // bottom first
    for (int i = 0; i < n; ++i) {
      if (children[i] == frame) at = i;
      if (children[i] == otherFrame) otherAt = i;
    }
    return at > otherAt && otherAt >= 0;
  }

  // Whether the window asks for the user's attention (the window manager's
  // _NET_WM_STATE_DEMANDS_ATTENTION, which Qt's alert sets).
  bool DemandsAttention(xcb_window_t window) {
    const xcb_atom_t wanted = Atom("_NET_WM_STATE_DEMANDS_ATTENTION");
    Reply<xcb_get_property_reply_t> p(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64),
        nullptr));
    if (!p) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(p.get()));
    const int n = xcb_get_property_value_length(p.get()) / 4;
    for (int i = 0; i < n; ++i)
      if (atoms[i] == wanted) return true;
    return false;
  }

  // Types the keys ("space", "Return", "Tab", or a lower-case letter, a
  // digit or a point) as the keyboard types them (the X server's test
  // extension): the X server sends them to the window that holds the
  // keyboard. Returns once the X server has sent them.
  void Type(const QStringList& keys) {
    for (const QString& key : keys) {
      const xcb_keycode_t code = KeyCode(key);
      EXPECT_NE(code, 0) << "no key types " << key.toStdString();
      if (code == 0) continue;
      for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) Fake(type, code);
    }
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));  // handled by now
  }

  // Presses the keys together, as a hand does (the first held while the
  // next go down: {"Control_L", "w"} is Ctrl+W), then lets them go in the
  // other order. Returns once the X server has sent them.
  void Chord(const QStringList& keys) {
    std::vector<xcb_keycode_t> codes;
    for (const QString& key : keys) {
      codes.push_back(KeyCode(key));
      EXPECT_NE(codes.back(), 0) << "no key types " << key.toStdString();
      if (codes.back() == 0) return;
    }
    for (xcb_keycode_t code : codes) Fake(XCB_KEY_PRESS, code);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) Fake(XCB_KEY_RELEASE, *code);
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));  // handled by now
  }

  // Moves the pointer to (x, y) inside the window and clicks the left
  // button there, as the mouse does (the X server's test extension, with no
  // other program to start: it may be called from a thread of its own).
  void ClickAt(xcb_window_t window, int x, int y) {
    Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, window, root_, static_cast<int16_t>(x),
                                      static_cast<int16_t>(y)),
        nullptr));
    ASSERT_TRUE(at) << "the window is gone";
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, at->dst_x, at->dst_y, 0);
    xcb_flush(c_);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (const uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)}) Fake(type, 1);
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));  // handled by now
  }

  // A click a person paces: the pointer moved to (x, y) inside the window
  // and the left button pressed there (PressAt), and let go later
  // (ReleaseButton), whatever the program does between. Each returns once
  // the X server has sent it.
  void PressAt(xcb_window_t window, int x, int y) {
    Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, window, root_, static_cast<int16_t>(x),
                                      static_cast<int16_t>(y)),
        nullptr));
    ASSERT_TRUE(at) << "the window is gone";
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, at->dst_x, at->dst_y, 0);
    xcb_flush(c_);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Fake(XCB_BUTTON_PRESS, 1);
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));  // handled by now
  }
  void ReleaseButton() {
    Fake(XCB_BUTTON_RELEASE, 1);
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));  // handled by now
  }

  // Clicks the left mouse button at (x, y) inside the window, as the mouse
  // does: the X server sends the click to whatever window shows there.
  static void Click(xcb_window_t window, int x, int y) {
    Xdotool({"mousemove", "--window", QString::number(window), QString::number(x),
             QString::number(y), "click", "1"});
  }

  // Waits, without letting the tested program's events run, until `done`
  // holds; false when it did not within kPatience.
  template <class Done>
  static bool WaitUntil(Done done) {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

 private:
  static void Xdotool(const QStringList& arguments) {
    QProcess xdotool;
    xdotool.start("xdotool", arguments);
    const bool ended = xdotool.waitForFinished(int(kPatience.count()) * 1000);
    EXPECT_TRUE(ended && xdotool.exitCode() == 0)
        << "xdotool " << arguments.join(' ').toStdString() << " failed: "
        << xdotool.readAllStandardError().toStdString();
  }

  struct Free {
    void operator()(void* p) const { std::free(p); }
  };
  template <class T>
  using Reply = std::unique_ptr<T, Free>;

  // A key (or, with a button event, a mouse button) going down or up, as
  // the keyboard (the mouse) sends it.
  void Fake(uint8_t type, xcb_keycode_t code) {
    xcb_test_fake_input(c_, type, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
    xcb_flush(c_);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  // The key that types the key name's symbol without a modifier; 0 if none.
  xcb_keycode_t KeyCode(const QString& key) {
    const uint32_t symbol = key == "space"       ? 0x20
                            : key == "Return"    ? 0xff0d
                            : key == "Tab"       ? 0xff09
                            : key == "Control_L" ? 0xffe3
                            : key == "F4"        ? 0xffc1
                            : key.size() == 1    ? key[0].unicode()
                                                 : 0;
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
        c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, static_cast<uint8_t>(count)),
        nullptr));
    if (!map || symbol == 0) return 0;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map.get());
    for (int k = 0; k < count; ++k)
      if (symbols[k * map->keysyms_per_keycode] == symbol)
        return static_cast<xcb_keycode_t>(setup->min_keycode + k);
    return 0;
  }

  // The child of the root that holds the window (the window manager's
  // frame, or the window itself); XCB_NONE when the window is gone.
  xcb_window_t TopOf(xcb_window_t window) {
    for (int depth = 0; depth < 16; ++depth) {
      Reply<xcb_query_tree_reply_t> tree(
          xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr));
      if (!tree) return XCB_NONE;
      if (tree->parent == tree->root || tree->parent == XCB_NONE) return window;
      window = tree->parent;
    }
    return XCB_NONE;
  }

  xcb_atom_t Atom(const char* name) {
    Reply<xcb_intern_atom_reply_t> a(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::string(name).size()), name),
        nullptr));
    return a ? a->atom : XCB_NONE;
  }

  xcb_connection_t* c_;
  xcb_window_t root_ = XCB_NONE;
};

// Another program with a window of its own, captioned `caption`, whose text
// box logs each key it gets. It ends with the object.
class OtherProgram {
 public:
  OtherProgram(const std::string& caption, const std::string& keyLog) : log_(keyLog) {
    program_.start(KELVO_OTHER_PROGRAM, {QString::fromStdString(caption), QString::fromStdString(keyLog)});
    // It prints its window's id once the window is on the screen.
    const auto until = std::chrono::steady_clock::now() + XSession::kPatience;
    while (!program_.canReadLine() && std::chrono::steady_clock::now() < until &&
           program_.state() != QProcess::NotRunning)
      program_.waitForReadyRead(100);
    if (program_.canReadLine()) window_ = static_cast<xcb_window_t>(program_.readLine().trimmed().toULong());
  }
  ~OtherProgram() {
    program_.kill();
    program_.waitForFinished(int(XSession::kPatience.count()) * 1000);
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  // Its window; XCB_NONE when it did not start (the reason on its stderr).
  xcb_window_t Window() const { return window_; }
  std::string Errors() { return program_.readAllStandardError().toStdString(); }

  // How many keys its box has got so far.
  int KeysReceived() const {
    std::ifstream in(log_);
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
  }

 private:
  std::string log_;
  QProcess program_;
  xcb_window_t window_ = XCB_NONE;
};

// The start of a test under the X server: a connection to it, Qt on it,
// another program with its window (its keys logged to `keyLog`), and the
// tested program's `main` window on the screen, active with the keyboard.
// Fails the test where any of it is missing.
inline void StartBesideAnotherProgram(XSession& x, std::unique_ptr<OtherProgram>& other,
                                      QWidget* main, const std::string& keyLog) {
  ASSERT_TRUE(x.Connected()) << "no X server at DISPLAY (run through with_x_server.sh)";
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  other = std::make_unique<OtherProgram>("Another program", keyLog);
  ASSERT_NE(other->Window(), XCB_NONE) << other->Errors();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  ASSERT_TRUE(x.Activate(static_cast<xcb_window_t>(main->winId())));
  ASSERT_TRUE(QTest::qWaitForWindowActive(main));
}

}  // namespace kelvo::test
