// The run status window: shows the run log's status model (caption, progress,
// events and warnings lists, counters, buttons) and sends its buttons to the
// model. The run driver, the validation and the soil builder drive the model;
// this window only shows it. InstallStatusWindow makes the status model
// create this window whenever it is created.
#pragma once

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <vector>

#include "foundation/RunLog.h"
#include "foundation/StopPress.h"

class QMdiArea;
class QMdiSubWindow;

namespace kelvo {

class FrmStatus : public QWidget {
  Q_OBJECT

 public:
  explicit FrmStatus(RunStatus& status, QWidget* parent = nullptr);
  ~FrmStatus() override;

  RunStatus& Status() { return status_; }

  // Controls, named as the system names them.
  QWidget* PicTop;
  QPushButton* cmdClose;
  QPushButton* CmdCancelRun;
  QPushButton* cmdViewResults;
  QPushButton* cmdSaveAs;
  QPushButton* cmdPrint;
  QProgressBar* StatusBar;
  QLabel* lblPct;
  QLabel* lblTime;
  QLabel* Label2;
  QListView* ListEvents;
  QWidget* PicBot;
  QLabel* Label1;
  QListView* ListError;

  // Button handlers.
  void CancelRun();
  void CloseStatusWindow();
  void ViewRunResults();
  void PrintRunLog();
  void SaveRunLog();

  // The window is about to go: the child window that was active when it was
  // last shown (the one whose command opened it) becomes active again, as it
  // was, with the keyboard focus where it had it.
  void ReturnToStarter();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Refresh(StatusChange what);
  QPushButton* ButtonOf(StatusButton b);
  void ShowBusyPointer();
  // Shown in front and active (the program's window too, while the program
  // is the active application); the child window that was active is kept as
  // the starter, and neither its size state nor its place changes.
  void ShowOverStarter();

  // A press of the stop button and its release: see StopPressReleased.
  bool StopPressReleased(QObject* receiver, QEvent* event);
  void HoldStopPress(bool held);

  RunStatus& status_;
  // The press of the stop button held now, as it was made (whose it is:
  // foundation/StopPress.h), and by what.
  enum class PressedBy { None, Mouse, Key };
  PressedBy stopPressedBy_ = PressedBy::None;
  StopPress stopPress_;
  QPointer<QMdiSubWindow> starter_;
  QPointer<QWidget> starterFocus_;  // the starter's focus widget when it was left
  QPointer<QListView> chosenList_;  // the list the user selected lines in last
};

// The windows the status window works with: the MDI area that holds it
// (none: the main window's child area while a main window exists, else a
// top-level window) and the open windows that DisableForms disables.
struct StatusWindowPlace {
  QMdiArea* area = nullptr;
  // The open windows besides the status window; empty: the area's children.
  std::function<std::vector<QWidget*>()> otherWindows;
};

// Installs the status window on the run log's hooks: a created status model
// gets its window (hidden until the model is shown), "X" deletes it, and
// DisableForms/EnableForms disable and enable the other child windows (the
// main window stays enabled). openResults is left to whoever provides it.
void InstallStatusWindow(const StatusWindowPlace& place);

// The status window of the current status model; nullptr when none exists.
FrmStatus* StatusForm();

}  // namespace kelvo
