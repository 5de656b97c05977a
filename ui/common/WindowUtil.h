// Small helpers every window folder uses: text conversion, a push button
// with its tip, the frame that holds a child window, Enter in a control
// running a command, and showing again what a window lists.
#pragma once

#include <QMdiArea>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "platform/qt/QtText.h"

class QMdiSubWindow;
class QRect;
class QPushButton;

namespace kelvo {

using qt::Q;

// A push button with the caption and, unless `tip` is null, the tool tip.
QPushButton* Button(const char* text, const char* tip, QWidget* parent = nullptr);

// Sizes and places of the windows are designed in twips, 15 to a pixel on a
// screen of 96 dots per inch; the windows give them as Px(designed twips).
constexpr int Px(int twips) { return twips / 15; }

// Puts a text into the window's caption for its lifetime (a progress text
// such as " Printing..."); the caption it had comes back after.
// The window is held by a guarded pointer: events run while the caption
// shows, and a window gone meanwhile gets nothing back.
class CaptionDuring {
 public:
  CaptionDuring(QWidget* w, const char* text) : w_(w), kept_(w->windowTitle()) {
    w_->setWindowTitle(text);
  }
  ~CaptionDuring() {
    if (w_) w_->setWindowTitle(kept_);
  }
  CaptionDuring(const CaptionDuring&) = delete;
  CaptionDuring& operator=(const CaptionDuring&) = delete;

 private:
  QPointer<QWidget> w_;
  QString kept_;
};

// The MDI frame that holds a window, or the window itself when it stands alone.
QWidget* FrameOf(QWidget* window);

// Lets the frame remember whether it was maximised when it is minimised,
// for ShowInFront (the child area forgets it).
void TrackStateBeforeMinimised(QWidget* frame);

// The property of a child area that counts the KeepingWindowStates going on
// in it: the main window's area maximises the window it activates only while
// none is (see MainFrame).
inline constexpr const char* kKeepingWindowStates = "kelvoKeepingWindowStates";

// Runs `change` (which may activate a child window) without the area's habit
// of maximising the window it activates when the active one is maximised and
// restoring that one: the user's maximised window stays maximised.
template <class Change>
void KeepingWindowStates(QMdiArea* area, Change change) {
  const bool kept = area->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
  area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
  area->setProperty(kKeepingWindowStates, area->property(kKeepingWindowStates).toInt() + 1);
  change();
  area->setProperty(kKeepingWindowStates, area->property(kKeepingWindowStates).toInt() - 1);
  area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, kept);
}

// Puts a window's frame into the state (maximised, normal or minimised) and
// shows it, as showMaximized, showNormal and showMinimized do, except that a
// child window's frame is given the state without Qt::WindowActive (and a
// window that stands alone too while the program is not the active
// application): Qt asks the window system to activate the window a child
// frame lives in when a frame is given a state that holds it (a window that
// stands alone when its own state does). Asked while the user may be going
// to another program, the window system would grant it afterwards and take
// the keyboard from the program the user works in; the frame that is active
// in its area stays so without it.
void ShowFrameAs(QWidget* frame, Qt::WindowState state);

// Shows the window's frame in front and active. A maximised or normal frame
// keeps its size; a minimised one is restored to its state before. A child
// window comes forward inside its area (while the program is not the active
// application, at its own size, the area's other windows keeping theirs);
// the window system is never asked to activate or raise the main window for
// it. A window that stands alone is raised over the program's other windows
// only while the program is the active application.
void ShowInFront(QWidget* window);

// While one lives, a child window the program opens comes in behind: a run
// of several experiments opens an editor for each (to check it, to run it),
// and one that came in front with the keyboard would take the stop button
// and the status window from the user, and the keyboard from the window the
// user is in. Such a window is shown below the area's other windows and off
// (as the status window switches the others off while a run goes on): it
// neither comes active nor takes the focus. Who opened it enables it again
// (or closes it) when it is done with it.
class WindowsComeInBehind {
 public:
  WindowsComeInBehind();
  ~WindowsComeInBehind();
  WindowsComeInBehind(const WindowsComeInBehind&) = delete;
  WindowsComeInBehind& operator=(const WindowsComeInBehind&) = delete;
  // True while one lives.
  static bool Now();
};

// Shows a new child window's frame: as the area shows a new window (in
// front, active), or behind while WindowsComeInBehind::Now().
void ShowNewChild(QMdiSubWindow* frame);

// True while this program is the active application: the window that holds
// the keyboard at this moment, as the window system has it (not as the event
// loop last heard of it, which is stale while an operation keeps the loop
// busy), is the main window or a dialog of it (without a main window, any
// window of the program). Another program the user works in, or a window
// that is not the program's (one without the main window among its
// parents), makes it false.
bool ProgramIsActive();

// The one way a window shown by the program takes the keyboard. A child
// window has it once its frame is the area's current one (ShowInFront) and
// the main window is the active one, which it already is while the user is
// in the program: the window system is never asked to activate the main
// window (asked while the user may be going to another program, it would
// grant the request afterwards). A window that stands alone is activated,
// but only while the program already is the active application. A window
// shown while the user works in another program (the status window of a
// run, an editor a run's checks open) leaves the keyboard where the user
// put it; it is in front, with the focus, when the user comes back.
void ActivateWithinProgram(QWidget* window);

// The part of a window that holds its keyboard focus when the window opens
// and after a command of its has run: the widget the window names
// (NameContent), else the first widget in its focus order that takes the
// keyboard and is neither a button (which closes the window or starts
// something), a page tab nor a drop-down list (a key there starts a choice),
// nor hidden; nullptr when there is none.
QWidget* ContentOf(QWidget* window);
// Names the widget that is the window's content (see ContentOf).
void NameContent(QWidget* window, QWidget* content);

// Keeps the keyboard of a child window out of the buttons that close it or
// start something: the window opens with the focus on its content, and a
// button clicked with the mouse gives the focus back as it is released,
// before its command runs, to the widget of the window that had it before
// (else to the content). So a key the user presses after a command (a Space
// typed ahead while it ran) neither presses the button again nor closes a
// window the command opened; the click still takes the focus from where it
// was as it is pressed, so that an edit in progress is written back first.
void KeepKeyboardInContent(QWidget* form);

// Minimises the window's frame in the background: the child area's current
// window stays current and keeps its state (a maximised one stays
// maximised). The area left alone would activate the window it minimises
// and, when the current one was maximised, show it maximised in its place.
void MinimizeBehind(QWidget* window);

// Moves a child window's frame to the middle of its child area (the top or
// left edge where the area is smaller). A maximised or minimised frame stays
// as it is.
void CenterInArea(QMdiSubWindow* frame);

// The caption as the frame's title bar draws it: the whole caption, or the
// part that fits with its ellipsis. Read from what the frame paints with its
// own style and title font, on the display it is shown on.
QString DrawnCaption(QMdiSubWindow* frame);

// Where the frame's style draws the close box of its title bar, in the
// frame's own coordinates; empty when it draws none.
QRect CloseBoxOf(const QMdiSubWindow* frame);

// Enter (or the keypad's Enter) in the control runs the action instead of
// reaching the control.
void OnEnterKey(QWidget* control, std::function<void()> action);

// Runs `read`, which fills or reads again what a window shows (a list after a
// change that is already written, the rows of the current record). A failure
// there changes no data, so the window goes on; the user is told what could
// not be shown and why ("The <what> could not be shown: <reason>", the reason
// in lower case, naming the file once when it is the file's, never the
// statement). Returns whether `read` succeeded.
bool ShowOrReport(const std::string& what, const std::function<void()>& read);

// The path of the file `name` of the program folder that the window cannot
// work without ("Kelvo.Ddb", "Kelvo.Gdb"). When the file is missing the user
// is told "<what> not found: <path>'.  Cannot continue.", the window is
// closed and the answer is nullopt.
std::optional<std::string> RequiredProgramFile(QWidget* window, const std::string& name,
                                               const std::string& what);

}  // namespace kelvo
