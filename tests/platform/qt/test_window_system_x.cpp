// What the program asks of the window system and tells it, under an X server
// with no window manager (where a test needs one, the test plays its part):
// who holds the keyboard now, the attention and modal marks, whether a
// window manager activates windows on request, the keyboard a box keeps,
// and a box mapped only once the window manager has answered, with no
// switch between its answer and the map and no hold of the X server while
// it waits for the answer. Each case fails without the piece it is for. Run
// by CTest through tests/xserver/with_x_server.sh.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/WindowSystem.h"

namespace kelvo::qt {
namespace {

using namespace std::chrono_literals;

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <class R>
using Reply = std::unique_ptr<R, FreeReply>;

constexpr int kPatienceMs = 10000;  // only spent when something is wrong

// A connection of the test's own to the X server: another program's, the
// user's, or the window manager's.
class Client {
 public:
  Client() : c_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(c_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    active_ = Atom("_NET_ACTIVE_WINDOW");
  }
  ~Client() { xcb_disconnect(c_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool Connected() const { return root_ != XCB_NONE; }
  xcb_connection_t* c() const { return c_; }
  xcb_window_t root() const { return root_; }

  xcb_atom_t Atom(const char* name) {
    Reply<xcb_intern_atom_reply_t> a(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return a ? a->atom : XCB_NONE;
  }

  // A window of this connection's, mapped, inside `parent` (the root when
  // none), which hears its own property changes.
  xcb_window_t MakeWindow(xcb_window_t parent = XCB_NONE) {
    const xcb_window_t w = xcb_generate_id(c_);
    const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, parent ? parent : root_, 0, 0, 40, 40, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      mask);
    xcb_map_window(c_, w);
    Sync();
    return w;
  }

  // Every request sent before has been carried out by the X server.
  void Sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

  // Gives the window the keyboard, as a window manager does.
  void FocusOn(xcb_window_t w, xcb_timestamp_t time = XCB_CURRENT_TIME) {
    xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, w, time);
    Sync();
  }

  xcb_window_t Focus() {
    Reply<xcb_get_input_focus_reply_t> f(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    return f ? f->focus : XCB_NONE;
  }

  // The X server's time now: a property change on one of this connection's
  // windows carries it.
  xcb_timestamp_t Now(xcb_window_t own) {
    const xcb_atom_t stamp = Atom("KELVO_TEST_STAMP");
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, own, stamp, XCB_ATOM_CARDINAL, 32, 0, nullptr);
    xcb_flush(c_);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c_)) {
      const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
      const bool found = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && p->atom == stamp;
      const xcb_timestamp_t time = p->time;
      std::free(e);
      if (found) return time;
    }
    return XCB_CURRENT_TIME;
  }

  std::vector<xcb_atom_t> Atoms(xcb_window_t w, const char* property) {
    Reply<xcb_get_property_reply_t> p(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, Atom(property), XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!p || p->format != 32) return {};
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(p.get()));
    return {atoms, atoms + xcb_get_property_value_length(p.get()) / 4};
  }

  void SetAtoms(xcb_window_t w, const char* property, const std::vector<xcb_atom_t>& atoms) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, Atom(property), XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.data());
    Sync();
  }

  void Delete(xcb_window_t w, const char* property) {
    xcb_delete_property(c_, w, Atom(property));
    Sync();
  }

  // Asks the window manager to activate the window, as a task bar does,
  // and goes on without waiting on the X server.
  void AskToActivate(xcb_window_t w) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = active_;
    e.data.data32[0] = 2;  // asked for by the user
    xcb_send_event(c_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
  }

  // Sends a client message of `type` to the program that made the window.
  void Tell(xcb_window_t w, xcb_atom_t type, uint32_t d0 = 0, uint32_t d1 = 0) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = type;
    e.data.data32[0] = d0;
    e.data.data32[1] = d1;
    xcb_send_event(c_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    Sync();
  }

  // Moves the pointer over (x, y) of the window and presses and releases the
  // mouse button there, as the mouse does (the X server's test extension).
  void ButtonAt(xcb_window_t w, int x, int y, uint8_t button) {
    Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, w, root_, static_cast<int16_t>(x), static_cast<int16_t>(y)),
        nullptr));
    ASSERT_TRUE(at);
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, at->dst_x, at->dst_y, 0);
    Sync();
    for (const uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)})
      xcb_test_fake_input(c_, type, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    Sync();
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t root_ = XCB_NONE;
  xcb_atom_t active_ = XCB_NONE;
};

xcb_window_t Id(QWidget* w) { return static_cast<xcb_window_t>(w->winId()); }

// The program has read every event the X server sent it before a mark the
// test sends to one of its windows: the test waits for the mark to reach
// the program's event filters.
class Marks : public QAbstractNativeEventFilter {
 public:
  explicit Marks(Client& x) : x_(x), mark_(x.Atom("KELVO_TEST_MARK")) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~Marks() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
  Marks(const Marks&) = delete;
  Marks& operator=(const Marks&) = delete;

  // Sends a mark to the window and waits until the program has read it.
  bool ReadUpTo(QWidget* w) {
    const int sent = ++sent_;
    x_.Tell(Id(w), mark_, static_cast<uint32_t>(sent));
    return QTest::qWaitFor([&] { return read_ >= sent; }, kPatienceMs);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    const auto* m = static_cast<const xcb_client_message_event_t*>(message);
    if (type == "xcb_generic_event_t" && (m->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
        m->type == mark_)
    {
      read_ = static_cast<int>(m->data.data32[0]);
      return true;
    }
    return false;
  }

 private:
  Client& x_;
  xcb_atom_t mark_;
  int sent_ = 0, read_ = 0;
};

// Counts the events of a kind a widget gets.
class Counter : public QObject {
 public:
  Counter(QWidget* w, QEvent::Type type) : type_(type) { w->installEventFilter(this); }
  int count = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == type_) ++count;
    return false;
  }

 private:
  QEvent::Type type_;
};

class WindowSystemX : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.Connected()) << "no X server at DISPLAY (run through with_x_server.sh)";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    main.setWindowTitle("Main");
    main.resize(300, 200);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  }

  // Gives the window the keyboard and lets the program hear it.
  void FocusOnAndHear(QWidget* w) {
    x.FocusOn(Id(w));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == w->windowHandle(); },
                                kPatienceMs));
  }

  Client x;
  QWidget main;
};

// Who holds the keyboard is asked of the X server at that moment, with no
// event of the program's run between: a window of the program (or one
// inside it), another program's window, or none.
TEST_F(WindowSystemX, TheKeyboardIsAskedOfTheXServerNow) {
  const xcb_window_t inside = x.MakeWindow(Id(&main));
  const xcb_window_t other = x.MakeWindow();
  struct Case {
    const char* name;
    xcb_window_t focus;
    Keyboard keyboard;
    QWidget* window;
  } cases[] = {
      {"the program's window", Id(&main), Keyboard::ThisProgram, &main},
      {"a window inside it", inside, Keyboard::ThisProgram, &main},
      {"another program's window", other, Keyboard::AnotherProgram, nullptr},
      {"the window under the pointer", XCB_INPUT_FOCUS_POINTER_ROOT, Keyboard::NoWindow, nullptr},
      {"no window", XCB_NONE, Keyboard::NoWindow, nullptr},
      {"the program's window again", Id(&main), Keyboard::ThisProgram, &main},
  };
  for (const Case& c : cases) {
    x.FocusOn(c.focus);
    EXPECT_EQ(KeyboardNow(), c.keyboard) << c.name;
    EXPECT_EQ(WindowWithKeyboardNow(), c.window) << c.name;
  }
}

// A window manager activates windows on request when it names
// _NET_ACTIVE_WINDOW among what it supports; with none, the boxes are
// Qt's own modal boxes.
TEST_F(WindowSystemX, AWindowManagerActivatesOnRequestWhenItSaysSo) {
  EXPECT_FALSE(WindowManagerActivatesOnRequest()) << "no window manager runs";
  x.SetAtoms(x.root(), "_NET_SUPPORTED", {x.Atom("_NET_WM_STATE")});
  EXPECT_FALSE(WindowManagerActivatesOnRequest());
  x.SetAtoms(x.root(), "_NET_SUPPORTED", {x.Atom("_NET_WM_STATE"), x.Atom("_NET_ACTIVE_WINDOW")});
  EXPECT_TRUE(WindowManagerActivatesOnRequest());
  x.Delete(x.root(), "_NET_SUPPORTED");
}

// A window marked modal before it is shown keeps the mark as Qt maps it.
TEST_F(WindowSystemX, TheModalMarkIsKeptAsTheWindowShows) {
  QDialog box(&main);
  box.setWindowModality(Qt::NonModal);
  MarkModalForWindowManager(&box);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  const std::vector<xcb_atom_t> state = x.Atoms(Id(&box), "_NET_WM_STATE");
  EXPECT_NE(std::find(state.begin(), state.end(), x.Atom("_NET_WM_STATE_MODAL")), state.end());
}

// The attention mark is asked of the window manager on the window's behalf,
// on and off.
TEST_F(WindowSystemX, AttentionIsAskedOfTheWindowManagerOnAndOff) {
  const uint32_t listen[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
  xcb_change_window_attributes(x.c(), x.root(), XCB_CW_EVENT_MASK, listen);
  x.Sync();
  for (const bool on : {true, false}) {
    AskForAttention(&main, on);
    bool heard = false;
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!heard && std::chrono::steady_clock::now() < until) {
      xcb_generic_event_t* e = xcb_poll_for_event(x.c());
      if (!e) {
        std::this_thread::sleep_for(5ms);
        continue;
      }
      const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
      if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE && m->window == Id(&main) &&
          m->type == x.Atom("_NET_WM_STATE")) {
        heard = true;
        EXPECT_EQ(m->data.data32[0], on ? 1u : 0u);
        EXPECT_EQ(m->data.data32[1], x.Atom("_NET_WM_STATE_DEMANDS_ATTENTION"));
      }
      std::free(e);
    }
    EXPECT_TRUE(heard) << (on ? "on" : "off");
  }
  const uint32_t none[] = {XCB_EVENT_MASK_NO_EVENT};
  xcb_change_window_attributes(x.c(), x.root(), XCB_CW_EVENT_MASK, none);
  x.Sync();
}

// While a box keeps the keyboard, a click on another window of the program
// leaves it with the box (the wheel still scrolls there), and the keyboard
// the window manager gives another window of the program goes on to the box
// at the window manager's time, which the X server refuses once the user has
// gone on to another program.
TEST_F(WindowSystemX, ABoxKeepsTheKeyboardFromTheProgramsOtherWindows) {
  QWidget box;
  box.setWindowTitle("Box");
  box.resize(120, 80);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  const KeyboardToBox keeps(&box);
  Marks marks(x);
  const Counter wheels(&main, QEvent::Wheel);
  FocusOnAndHear(&box);

  x.ButtonAt(Id(&main), 150, 100, 1);
  ASSERT_TRUE(marks.ReadUpTo(&main));
  EXPECT_FALSE(QTest::qWaitFor([&] { return x.Focus() != Id(&box); }, 300))
      << "a click on the program's other window";
  x.ButtonAt(Id(&main), 150, 100, 4);
  EXPECT_TRUE(QTest::qWaitFor([&] { return wheels.count > 0; }, kPatienceMs))
      << "the wheel over the program's other window";
  EXPECT_EQ(x.Focus(), Id(&box));

  const xcb_window_t other = x.MakeWindow();
  const xcb_atom_t protocols = x.Atom("WM_PROTOCOLS"), takeFocus = x.Atom("WM_TAKE_FOCUS");
  FocusOnAndHear(&main);
  x.Tell(Id(&main), protocols, takeFocus, x.Now(other));
  EXPECT_TRUE(QTest::qWaitFor([&] { return x.Focus() == Id(&box); }, kPatienceMs))
      << "the keyboard given to the program's other window";

  // The user went on to another program after the window manager's time.
  const xcb_timestamp_t then = x.Now(other);
  FocusOnAndHear(&main);
  std::this_thread::sleep_for(20ms);  // the X server's clock counts milliseconds
  x.FocusOn(other, x.Now(other));
  x.Tell(Id(&main), protocols, takeFocus, then);
  ASSERT_TRUE(marks.ReadUpTo(&main));
  EXPECT_FALSE(QTest::qWaitFor([&] { return x.Focus() != other; }, 300));
  EXPECT_EQ(x.Focus(), other) << "a stale time moved the keyboard from another program";
}

// A window manager played by the test, on a thread of its own: it maps what
// is asked to be mapped, answers the request for a window's frame extents,
// and logs what it was asked, in order ("answer", "switch" for a request to
// activate `watched`, "map" for a request to map `watched` or `box`).
class TestManager {
 public:
  TestManager() {
    const uint32_t redirect[] = {XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_change_window_attributes(x_.c(), x_.root(), XCB_CW_EVENT_MASK, redirect);
    x_.SetAtoms(x_.root(), "_NET_SUPPORTED",
                {x_.Atom("_NET_REQUEST_FRAME_EXTENTS"), x_.Atom("_NET_ACTIVE_WINDOW")});
    extentsRequest_ = x_.Atom("_NET_REQUEST_FRAME_EXTENTS");
    active_ = x_.Atom("_NET_ACTIVE_WINDOW");
    extents_ = x_.Atom("_NET_FRAME_EXTENTS");
    thread_ = std::thread([this] { Run(); });
  }
  ~TestManager() {
    stop_ = true;
    thread_.join();
    x_.Delete(x_.root(), "_NET_SUPPORTED");
  }
  TestManager(const TestManager&) = delete;
  TestManager& operator=(const TestManager&) = delete;

  std::vector<std::string> Log() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }
  // How many times the log holds `what`.
  long Count(const std::string& what) {
    const std::vector<std::string> log = Log();
    return std::count(log.begin(), log.end(), what);
  }
  // The longest a round trip of the window manager took as it answered: the
  // X server held for another program would hold it up.
  std::chrono::milliseconds SlowestAnswer() const { return slowest_.load(); }

  std::atomic<xcb_window_t> box{XCB_NONE}, watched{XCB_NONE};
  std::atomic<bool> answers{true};

 private:
  void Run() {
    while (!stop_) {
      pollfd fd{xcb_get_file_descriptor(x_.c()), POLLIN, 0};
      poll(&fd, 1, 20);
      while (xcb_generic_event_t* e = xcb_poll_for_event(x_.c())) {
        Handle(e);
        std::free(e);
      }
    }
  }

  void Note(const std::string& what) {
    const std::lock_guard<std::mutex> lock(mutex_);
    log_.push_back(what);
  }

  void Handle(const xcb_generic_event_t* e) {
    switch (e->response_type & 0x7f) {
      case XCB_MAP_REQUEST: {
        const auto* m = reinterpret_cast<const xcb_map_request_event_t*>(e);
        if (m->window == box) Note("map");
        xcb_map_window(x_.c(), m->window);
        xcb_flush(x_.c());
        break;
      }
      case XCB_CONFIGURE_REQUEST: {
        const auto* r = reinterpret_cast<const xcb_configure_request_event_t*>(e);
        const uint32_t values[] = {uint32_t(r->x), uint32_t(r->y), r->width, r->height};
        xcb_configure_window(x_.c(), r->window,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        xcb_flush(x_.c());
        break;
      }
      case XCB_CLIENT_MESSAGE: {
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
        if (m->type == active_ && m->window == watched) Note("switch");
        if (m->type != extentsRequest_ || !answers) break;
        const auto start = std::chrono::steady_clock::now();
        x_.Sync();
        slowest_ = std::max(slowest_.load(), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now() - start));
        Note("answer");
        const uint32_t none[] = {0, 0, 0, 0};
        xcb_change_property(x_.c(), XCB_PROP_MODE_REPLACE, m->window, extents_,
                            XCB_ATOM_CARDINAL, 32, 4, none);
        xcb_flush(x_.c());
        break;
      }
      default: break;
    }
  }

  Client x_;
  xcb_atom_t extentsRequest_ = XCB_NONE, active_ = XCB_NONE, extents_ = XCB_NONE;
  std::atomic<bool> stop_{false};
  std::atomic<std::chrono::milliseconds> slowest_{0ms};
  std::mutex mutex_;
  std::vector<std::string> log_;
  std::thread thread_;
};

// A box is mapped once the window manager has answered a question asked
// after every switch it heard of; a switch heard after the answer brings
// another question; one asked for while the box is being mapped reaches the
// window manager after the map; and the X server is not held while the
// window manager answers.
TEST_F(WindowSystemX, ABoxIsMappedOnceTheWindowManagerIsCurrent) {
  TestManager manager;
  const xcb_window_t other = x.MakeWindow();
  manager.watched = other;
  struct Case {
    const char* name;
    ShowStep when;  // the user asks for a switch at this step of the showing
    std::vector<std::string> log;
  } cases[] = {
      {"no switch", ShowStep::Answered, {"answer", "map"}},
      {"a switch after the answer", ShowStep::Answered, {"answer", "switch", "answer", "map"}},
      {"a switch while the box is mapped", ShowStep::Held, {"answer", "map", "switch"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget box;
    box.setWindowTitle("Box");
    box.winId();
    manager.box = Id(&box);
    const auto before = manager.Log().size();
    Client user;
    const long switches = manager.Count("switch");
    bool switched = std::string(c.name) == "no switch";
    SetShowStepHook([&](ShowStep step) {
      if (switched || step != c.when) return;
      switched = true;
      user.AskToActivate(other);
      if (step == ShowStep::Answered) {
        // Nothing is held: the window manager hears the switch.
        EXPECT_TRUE(QTest::qWaitFor([&] { return manager.Count("switch") > switches; }, kPatienceMs));
      } else {
        // The X server is held: nothing may wait on it. A switch that
        // could reach the window manager would by now.
        std::this_thread::sleep_for(200ms);
      }
    });
    ShowWithWindowManagerCurrent(&box);
    SetShowStepHook(nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager.Log().size() >= before + c.log.size(); },
                                kPatienceMs));
    const std::vector<std::string> log = manager.Log();
    EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<long>(before), log.end()), c.log);
    manager.box = XCB_NONE;
  }
  EXPECT_LT(manager.SlowestAnswer(), 2000ms);
}

}  // namespace
}  // namespace kelvo::qt
