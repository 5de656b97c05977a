// The one gate of the user's input while an operation lets events run. A
// run, a batch, a validation, an editor's checks, load or report, a page
// switch, the making of a results window, a soil build: each lets pending
// events run (ui::DoEvents) while it goes on using its windows, and every
// such pump goes through this gate. While events run inside an operation,
// the user's input reaches only
//   - the stop button of the status window ("Cancel Run", "Stop
//     Validation", "Stop Soil Build"),
//   - File > Exit (its menu, its key), and a close of the main window,
//     which end the program after the operation as Exit does,
//   - the frames of the child windows, to move and resize them,
//   - what only moves the view: the wheel over a view that scrolls, the
//     scroll bars, the status window's events and warnings lists (to select
//     and copy their lines), the help (Help > Using Kelvo and its key F1,
//     Help > Model documentation, and the document viewer's own finding and
//     moving),
//   - a box or menu opened meanwhile by one of these;
// every other key, click, wheel, drop, shortcut and menu command is dropped,
// so that nothing re-enters the operation or its windows. A click on a
// window's close button or on its frame's close box (of a frame the
// operation has switched off too) is kept and carried out once the operation
// has ended, once for each window however many ways it was asked for: as its
// frame's close box closes it where that was clicked, else by its close
// button where that can be pressed then, else as the close box would. A
// click into a child window that the input does not reach chooses that
// window: it comes forward, active, when the operation ends (over the
// windows the operation brought forward meanwhile), unless a later click
// reached another. A key is never taken as a close: the operation brings its
// windows forward with the focus, and a close key meant for one window would
// close another.
//
// What is held shows that it is held: the pointer is the hourglass over
// what the input does not reach (and its own pointer over what it reaches),
// a menu opened meanwhile shows its held entries off, and once the operation
// has gone on a moment the buttons that do not reach are drawn off (their
// colours; what the program enables or disables meanwhile is its own).
//
// From the first pump of an operation to its end the status window's
// buttons that start something are held off (HoldStatusStarts). The
// operation is the one the step that began it holds (ui::Operation): it ends
// when that step returns. A pump that no step holds is an operation of the
// step that runs it, which ends when that step has returned to the event
// loop that called it. A close kept is carried out when the program is back
// in that event loop.
#pragma once

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

#include "platform/ui/Ui.h"

class QAbstractButton;
class QAction;
class QActionGroup;
class QMdiSubWindow;
class QMenu;
class QWidget;

namespace kelvo {

class InputGate : public QObject, public ui::EventGate {
 public:
  // The gate of the application, made and installed (as the event filter of
  // the application and the gate of ui::DoEvents) on first use.
  static InputGate& Instance();

  // Input that reaches `object` (a button, a menu, an action) and its
  // children while events run inside an operation: the stop button, File >
  // Exit and the menu bar that leads to it, what only moves the view.
  static void Allow(QObject* object);
  // The window whose close goes through at once: the main window, whose
  // close ends the program after the operation.
  static void AllowClose(QWidget* window);

  // True from an operation's first pump to its end.
  bool OperationGoesOn() const { return operation_; }

  ~InputGate() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit InputGate(QObject* parent);
  void Entered() override;
  void Left() override;
  void Began() override;
  void Ended() override;

  // Whether the input may reach the object it is sent to.
  bool Reaches(QObject* receiver, QEvent* event) const;
  // A close asked for by a click that was dropped (a window's "X", the
  // frame menu's Close, the close box of a frame that is off), kept for the
  // end of the operation.
  void KeepCloseAskedBy(QObject* receiver, QEvent* event);
  // Keeps the close of the window, asked for by its close button `x`, else
  // by its frame's close box: once for each window, however many ways the
  // user asked.
  void KeepClose(QWidget* window, QAbstractButton* x = nullptr);
  void KeepCloseBoxClick(QMdiSubWindow* frame, QEvent* event);
  // The child window a click during the operation chose (see above).
  void NoteChoice(QObject* receiver, bool reached);
  void BringChoiceForward();

  // The operation begins (its first pump) and ends: the status window's
  // buttons are offered and the closes carried out, at once (`now`, the
  // program back in the event loop of the step) or when the program is back
  // there.
  void Begin();
  void EndWhenBack();
  void End(bool now);
  void CarryOutKept();
  void CarryOutNow();

  // The signs of what is held.
  void PointAt(QWidget* widget);
  void HoldMenu(QMenu* menu);
  void ReleaseMenu(QMenu* menu);  // nullptr: every menu
  void DrawHeld(QAbstractButton* button);
  void DrawButtonsHeld();
  void ReleaseSigns();

  int pumps_ = 0;         // pumps running
  int scopes_ = 0;        // steps holding an operation
  bool operation_ = false;
  bool unheld_ = false;   // the operation is the step's that runs a pump no step holds
  int level_ = 0;         // the event loop the operation's step was called from
  QTimer back_;           // looks whether that step has returned
  QTimer carry_;          // carries out the closes kept once the program is back
  int keptLevel_ = 0;     // there: the event loop of the step of the operation that kept them
  struct KeptClose {
    QPointer<QWidget> window;       // the child window's frame, or the window alone
    QPointer<QAbstractButton> x;    // its close button, when that was clicked
    bool closeBox;                  // its frame's close box was clicked (or Close chosen)
  };
  std::vector<KeptClose> closes_;
  QPointer<QWidget> pressedCloseBox_;  // a frame that is off, pressed on its close box
  QPointer<QMdiSubWindow> chosen_;     // the child window a held click chose

  bool pointer_ = false;  // the pointer the gate sets is on
  QTimer drawHeld_;       // the buttons are drawn held once the operation has gone on a moment
  bool drawn_ = false;    // they are
  struct Drawn {
    QPointer<QAbstractButton> button;
    QPalette palette;     // its own palette before
    bool ownPalette;      // it had one (else it took its parent's)
  };
  std::vector<Drawn> buttons_;
  struct HeldEntries {
    QPointer<QMenu> menu;
    std::unique_ptr<QActionGroup> group;  // its entries, shown off by the gate
  };
  std::vector<HeldEntries> menus_;
};

}  // namespace kelvo
