// What the windows ask of the window system itself, not of what the event
// loop last heard from it: which of this program's windows holds the
// keyboard at this moment, and the mark by which a window asks for the
// user's attention. Qt's own answer to the first (QApplication::activeWindow
// and the application state) stays as it was while the program keeps the
// event loop busy (a run, the checks of a batch): the user may have gone to
// another program meanwhile. The windows ask here before they activate a
// window or give it the keyboard focus.
#pragma once

class QWidget;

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

}  // namespace kelvo::qt
