// The main window as the other windows see it: the child area that holds
// them, the hidden state they share (import folders, the multi-file picker's
// result, the experiments being dragged or run), the registry of the windows
// that show each kind of data file and the utility windows of the View menu,
// and the small pieces every window uses with it (the caption caller of the
// data-file operations, the drag of a control's name). The main window frmMDI
// (ui/shell) is its one implementation; the window folders include this
// header, never frmMDI.h, so that none depends on the shell.
#pragma once

#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/DataFiles.h"

class QMdiArea;
class QMdiSubWindow;

namespace kelvo {

class MainFrame : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainFrame(QWidget* parent = nullptr);
  ~MainFrame() override;

  // Hidden shared state, named as the system names it. Drive texts are the
  // root of the file system that holds the folder.
  std::string LastImpXDrv, LastImpXDir, LastImpSoilDrv, LastImpSoilDir, LastImpWthDrv,
      LastImpWthDir;
  std::string TmpDrv = "/", TmpDir = "/tmp";
  std::vector<std::string> ListFiles;
  std::vector<std::string> ListExpID, ListExpTitle;
  std::string lblXdbFile = "lblXdbFile";
  std::string lblFormCap = "lblFormCap";

  virtual QMdiArea* mdiArea() const = 0;
  // Adds a window to the area as a child window (not yet shown).
  virtual QMdiSubWindow* AddChild(QWidget* form) = 0;
  // The open child windows in the order FindForm searches them.
  virtual std::vector<QWidget*> Windows() const = 0;
  // The child window whose caption or tag equals the text; nullptr if none.
  virtual QMdiSubWindow* FindChild(const std::string& text) const = 0;
  // True when the setup window's "show data help" box is checked: editors
  // open with their help pane shown.
  virtual bool DataHelpAtStart() = 0;
  // Enables or disables the File menu's "Save as...". The main window
  // enables it while an experiment list is the active child window.
  virtual void EnableSaveAs(bool enabled) = 0;
  // A data-file window now shows the file at `path`.
  virtual void DataWindowMoved(QWidget* form, DataFileKind kind, const std::string& path) = 0;

  // The frame's caption has one owner, this class. It reads the program's
  // name, or the progress text an operation shows in the frame while it
  // works (the passing caption; empty: none), followed, while the child
  // window drawn in front is maximised, by " - [" + that window's caption +
  // "]". The window in front is the topmost child window that is shown and
  // not minimised: the current one as a rule, but a window that cannot be
  // made current (disabled while an operation works) may be brought in front
  // of it. The caption is worked out again whenever a child window comes,
  // goes, is shown, hidden, raised, or changes its state or caption. The
  // child area rewrites the frame's caption by itself when a window is
  // maximised, keeping whatever the caption held before (earlier windows'
  // captions and progress texts piled up that way): every change is put back
  // to this caption.
  std::string PassingCaption() const { return passing_.toStdString(); }
  void SetPassingCaption(const std::string& text);

 protected:
  // The frame's caption follows the area's current window from now on, and
  // the area keeps its windows as they are while the program is not the
  // active application (see KeepStatesWhileAway).
  void OwnCaption(QMdiArea* area);
  void changeEvent(QEvent* event) override;

 private:
  void ShowCaption();
  // Coming back to the program (the frame becoming the active window again
  // after another program had the keyboard, or after a dialog of its own)
  // leaves the child windows as they were: each keeps its state (maximised,
  // normal or minimised) and the window in front stays in front. Called as
  // the frame becomes the active window: the focus goes back where it was
  // when that is a shown widget outside the child windows or inside the
  // current one; otherwise (no focus, as when the buttons of the window in
  // front were disabled, or a focus hidden in a minimised window) it goes to
  // the current child window, or to the frame when none is current. Left to
  // itself, the frame would give the focus to the first widget it finds, and
  // the child area would make that widget's window the active one: a
  // minimised window would come back maximised in place of the maximised
  // one, which would be shown at its normal size.
  void FocusOnReturn();
  // The area's habit, kept without its side effect: a child window made
  // active while another one is shown maximised is maximised in its turn,
  // and the maximised ones are set back to their normal size. Qt's area
  // does it with window states that make Qt ask the window system to
  // activate this frame (asked while the user may be going to another
  // program, the window system would grant it afterwards and take the
  // keyboard from there): the area is told not to, and this does it without
  // such a request. Not while a KeepingWindowStates goes on, nor while the
  // program is not the active application (see KeepStatesWhileAway).
  void MaximiseAsTheAreaDoes(QMdiSubWindow* activated);
  // While the program is not the active application, a child window the
  // area makes active (one a run opens or shows) is not maximised because
  // the one before it was, nor is that one set back to its normal size: the
  // user comes back to the windows as they were left. Each window keeps its
  // state, and the new one comes in front at its own size. Once the program
  // is active again the area maximises as before. Decided on the window
  // system's present state whenever the event loop hears that the keyboard
  // moved and whenever a child window comes (ShowInFront decides it for a
  // window it brings forward).
  void KeepStatesWhileAway();
  bool away_ = false;
  bool maximising_ = false;  // MaximiseAsTheAreaDoes is at work
  QPointer<QMdiSubWindow> lastActivated_;  // the child window the area made active last
  QMetaObject::Connection focusLink_, stateLink_, maximiseLink_;

  QString passing_;
  QPointer<QMdiArea> captionArea_;
  QObject* captionWatch_ = nullptr;  // watches the child windows for the caption
  QMetaObject::Connection activationLink_;
  int captionDepth_ = 0;  // nested caption changes being put back
};

// A child window's caption as the frame's caption and the Window menu show
// it: without the blanks around it (the run status window's captions start
// with one).
QString ShownCaption(const QWidget* window);

// The main window while it exists; nullptr before start-up and in tests that
// make none.
MainFrame* MainWindow();

// A window as the data-file operations see it: its caption carries their
// progress texts.
class WindowCaller : public CallerWindow {
 public:
  explicit WindowCaller(QWidget* window) : window_(window) {}
  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;
  void Show() override;

 private:
  QPointer<QWidget> window_;
};

// The window of one kind of data file, provided by the window that shows it.
struct DataFileWindowType {
  // Makes the window with the caption and loads the file into it (its file label).
  std::function<QWidget*(const std::string& caption, const std::string& path)> create;
  // Positions a soil or weather editor on a soil or station id (optional).
  std::function<void(QWidget*, const std::string& id)> showId;
  // The list an open editor shows, for the searches of a soil, station or
  // species (optional; nullopt when the window does not show that list).
  std::function<std::optional<OpenEditorList>(QWidget*, EditorList)> editorList;
};
void RegisterDataFileWindow(DataFileKind kind, DataFileWindowType type);
// The registered window types by kind, read by the main window.
const std::map<DataFileKind, DataFileWindowType>& DataFileWindowTypes();

// A data-file window now shows another file of its kind (its "File:"
// button): from now on the window is found by that file. A window that
// showed no file yet (the View menu's "Crop Data") is listed for it.
void MoveDataFileWindow(QWidget* form, DataFileKind kind, const std::string& path);

// The utility windows of the View menu by the caption they are found by
// ("Crop Data", "Data Dictionary", "Management Parameters", "Results"): a
// factory makes a new window (the main window adds it to its area).
void RegisterUtilityWindow(const std::string& caption, std::function<QWidget*()> create);
// The factory registered for the caption; empty when none is.
std::function<QWidget*()> UtilityWindow(const std::string& caption);

// The mouse move of a list whose control can be dragged to another window:
// once the left button pressed at `pressPos` has moved the drag distance,
// the control's name is dragged as ControlDragMime, `pressed` is cleared and
// true returned; otherwise false, and the list handles the move itself.
bool DragControlName(QWidget* source, QMouseEvent* event, const QPoint& pressPos, bool& pressed);

// The MIME type of a drag of a control between windows; its data is the
// source control's name ("ListExp").
inline constexpr const char* ControlDragMime = "application/x-kelvo-control";

}  // namespace kelvo
