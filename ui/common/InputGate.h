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
//   - a box or menu opened meanwhile by one of these;
// every other key, click, wheel, drop, shortcut and menu command is dropped,
// so that nothing re-enters the operation or its windows. A close asked for
// meanwhile (a window's "X", its frame's close box, Ctrl+F4 or Ctrl+W, the
// window system's close) is kept and carried out once the operation has
// ended, once for each window. From the first pump of an operation to its
// end the status window's buttons that start something are held off
// (HoldStatusStarts). An operation has ended when the program is back in its
// event loop with no pump or box of it open.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <vector>

#include "platform/ui/Ui.h"

class QAbstractButton;
class QWidget;

namespace kelvo {

class InputGate : public QObject, public ui::EventGate {
 public:
  // The gate of the application, made and installed (as the event filter of
  // the application and the gate of ui::DoEvents) on first use.
  static InputGate& Instance();

  // Input that reaches `object` (a button, a menu, an action) and its
  // children while events run inside an operation: the stop button, File >
  // Exit and the menu bar that leads to it.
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

  // Whether the input may reach the object it is sent to.
  bool Reaches(QObject* receiver, QEvent* event) const;
  // A close asked for by dropped input (a window's "X", Ctrl+F4, Ctrl+W, the
  // frame's menu), kept for the end of the operation.
  void KeepCloseAskedBy(QObject* receiver, QEvent* event);
  void KeepClose(QWidget* window);
  void KeepPress(QAbstractButton* button);
  // Ends the operation when the program is back in its event loop: the
  // status window's buttons are offered and the closes carried out.
  void EndWhenBack();
  void End();

  int depth_ = 0;
  bool operation_ = false;
  QTimer back_;  // looks whether the program is back in its event loop
  std::vector<QPointer<QWidget>> closes_;
  std::vector<QPointer<QAbstractButton>> presses_;
};

}  // namespace kelvo
