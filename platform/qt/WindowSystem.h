// What the windows ask of the window system itself, not of what the event
// loop last heard from it: which of this program's windows holds the
// keyboard at this moment, and the mark by which a window asks for the
// user's attention. Qt's own answer to the first (QApplication::activeWindow
// and the application state) stays as it was while the program keeps the
// event loop busy (a run, the checks of a batch): the user may have gone to
// another program meanwhile. The windows ask here before they activate a
// window or give it the keyboard focus.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kelvo::qt {

// The top-level window of this program that holds the keyboard now; nullptr
// while another program holds it, or no window does. On X11 the X server is
// asked for its input focus (one round trip), whatever the event loop has
// seen of it. Other window systems let a program ask no such thing: there
// it is Qt's last-known active window (the offscreen platform activates at
// once, so its answer is never stale).
QWidget* WindowWithKeyboardNow();

// Who holds the keyboard now, asked as WindowWithKeyboardNow is: a window of
// this program, another program's window (the user works there), or no
// window (a window system without a window manager sends the keys to the
// window under the pointer; a window manager passes through it for a moment
// as it moves the keyboard).
enum class Keyboard { ThisProgram, AnotherProgram, NoWindow };
Keyboard KeyboardNow();

// Marks a shown top-level window as asking for the user's attention (a
// blinking task-bar entry), or takes the mark away. On X11 it is the window
// manager's _NET_WM_STATE_DEMANDS_ATTENTION, which the window manager also
// takes away once the window is activated; elsewhere Qt's alert, which lasts
// until the window is activated (and cannot be taken away before).
void AskForAttention(QWidget* window, bool on);

// True when a window manager runs that activates a window when a program
// asks it to (EWMH's _NET_ACTIVE_WINDOW, on X11). Qt asks it so for every
// modal window it maps, and again for the modal window whenever a window the
// modal window blocks gains or loses the keyboard; such a window manager
// grants each request when it comes to it, also after the user has turned to
// another program meanwhile.
bool WindowManagerActivatesOnRequest();

// Tells the window manager that the top-level window, not yet shown, is the
// modal dialog of the window it is transient for (EWMH's
// _NET_WM_STATE_MODAL): the window manager hands it the keyboard whenever
// the user activates that window. Qt keeps the state when it shows the
// window. Does nothing but on X11.
void MarkModalForWindowManager(QWidget* window);

// While it lives, `box`, a shown top-level window that blocks the program's
// others, keeps the keyboard as a box that blocks its program does: a click
// on another window of the program, which Qt would answer by giving that
// window the keyboard (it does so at once, without the window manager,
// where it takes the box for one of that window's own), leaves the keyboard
// with the box; and the keyboard that the window manager hands to another
// window of the program (the user activated it) goes on to the box, with
// the time the window manager gave it by (ICCCM's WM_TAKE_FOCUS), which the
// X server refuses once the keyboard has moved since (the user went on to
// another program). Does nothing but on X11.
class KeyboardToBox : public QAbstractNativeEventFilter {
 public:
  explicit KeyboardToBox(QWidget* box);
  ~KeyboardToBox() override;
  KeyboardToBox(const KeyboardToBox&) = delete;
  KeyboardToBox& operator=(const KeyboardToBox&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  QPointer<QWidget> box_;
  unsigned protocols_ = 0, takeFocus_ = 0;  // the X atoms WM_PROTOCOLS, WM_TAKE_FOCUS
  int input_ = -1;  // the major opcode of the X input extension (its events); -1: none
};

// Shows the top-level window (not yet shown) once the window manager has
// acted on every request to activate a window that reached it before (a
// task bar's, a pager's, another program's as the user clicks into it), and
// with no such request able to come between (the X server held for this
// program alone for the moment of the showing). A window manager decides as
// it maps a window whether the window gets the keyboard and comes to the
// top by which window it last knew to hold the keyboard; a request to
// activate another program that reached it just before the map, not yet
// acted on, would leave that stale and let the new window take the keyboard
// from the program the user turned to. Where no window manager answers (none
// runs, or one that does not answer the request this waits on), the window
// is shown at once; elsewhere than on X11 too.
void ShowWithWindowManagerCurrent(QWidget* window);

// For tests: a function called at two steps of ShowWithWindowManagerCurrent:
// once the window manager has answered, with nothing held (Answered), and
// with the X server held for this program, just before the window is shown
// (Held; it must not wait on the X server). Empty: none.
enum class ShowStep { Answered, Held };
void SetShowStepHook(std::function<void(ShowStep)> hook);

}  // namespace kelvo::qt
