// The main window frmMDI: the frame of every other window, its File, View,
// Window and Help menus, the recent files of the File menu, and the hidden
// state the rest of the system shares (import folders, the multi-file
// picker's result, the experiments being dragged or run, the last experiment
// file). It also shows data files in the windows of their kinds: the window
// folders register a window type per kind, and the data-file operations reach
// them through the foundation's DataFileHooks().
#pragma once

#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/DataFiles.h"
#include "ui/shell/SetupIni.h"
#include "ui/shell/frmOpenFile.h"
#include "ui/shell/frmSetup.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace kelvo {

// The program's icon, drawn once.
QIcon ProgramIcon();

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

// A data-file window now shows another file of its kind (its "File:"
// button): from now on the window is found by that file.
void MoveDataFileWindow(QWidget* form, const std::string& path);

// The utility windows of the View menu by the caption they are found by
// ("Crop Data", "Data Dictionary", "Management Parameters", "Results"): a
// factory makes a new window (the main window adds it to its area).
void RegisterUtilityWindow(const std::string& caption, std::function<QWidget*()> create);

class frmMDI : public QMainWindow {
  Q_OBJECT

 public:
  explicit frmMDI(QWidget* parent = nullptr);
  ~frmMDI() override;

  // Hidden shared state, named as the system names it. Drive texts are the
  // root of the file system that holds the folder.
  std::string LastImpXDrv, LastImpXDir, LastImpSoilDrv, LastImpSoilDir, LastImpWthDrv,
      LastImpWthDir;
  std::string TmpDrv = "/", TmpDir = "/tmp";
  std::vector<std::string> ListFiles;
  std::vector<std::string> ListExpID, ListExpTitle;
  std::string lblXdbFile = "lblXdbFile";
  std::string lblFormCap = "lblFormCap";
  // Mirrors of the setup window's seven folder boxes (nothing reads them).
  std::array<std::string, SetupFolderCount> txtFolders{
      "soil", "weather", "crop", "Experiment Dir", "Import file - X", "Import Soil",
      "Import Weather"};

  QMdiArea* mdiArea() const { return mdi_; }

  // Menus and their entries.
  QMenu *mnuFile, *MnuUtil, *mnuWindow, *mnuHelp;
  QAction *mnuFileNew, *mnuFileOpen, *mnuFileSaveAs, *MnuSepList, *mnuSep1, *mnuFileExit;
  std::array<QAction*, 4> mnuFileOpenHist;
  QAction *mnuUtilSetup, *mnuUtilCropPar, *mnuUtilResults, *mnuUtilDataDict, *mnuUtilManPar;
  QAction *mnuHelpKELVO, *mnuHelpModelDoc, *mnuHelpAbout;

  // Rebuilds the recent entries of the File menu from KELVO.LST. (The
  // remembered import folders keep the folders of this session's imports.)
  void MDI_SetFileList();

  // Adds a window to the area as a child window (not yet shown).
  QMdiSubWindow* AddChild(QWidget* form);
  // Makes a child window at least as large as its controls need, at most as
  // large as the child area, and moves it wholly into the area. Runs each
  // time a child window is shown.
  void FitInChildArea(QMdiSubWindow* sub);
  // The open child windows in the order FindForm searches them.
  std::vector<QWidget*> Windows() const;
  // The child window whose caption or tag equals the text; nullptr if none.
  QMdiSubWindow* FindChild(const std::string& text) const;

  // The setup window, loaded (minimised) when it is not loaded.
  frmSetup* SetupWindow();
  // The open-file window when it is loaded.
  frmOpenFile* OpenFileWindow() const { return openFile_; }
  // Loads the open-file window when it is not loaded.
  frmOpenFile* LoadOpenFileWindow();

  // Menu commands.
  void NewFileFromTemplate();
  void ShowOpenFileWindow();
  void OpenRecentFile(int index);
  void mnuFileSaveAs_Click();
  void mnuFileExit_Click();
  void ShowSetupWindow();
  void ShowCropParametersWindow();
  void mnuUtilResults_Click();
  void ShowDataDictionaryWindow();
  void ShowManagementParametersWindow();
  void StartHelpProgram();
  void ShowModelDocumentation();
  void ShowAboutBox();
  // A drop of a control on the frame: "ListExp" opens the dragged experiments.
  void OpenDroppedExperiments(const std::string& sourceControl);

  // A change of a setup folder box: its mirror, and for an import box the
  // remembered import folder and drive of that kind.
  void MirrorFolder(SetupBox folder, const std::string& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void InitMainWindow();
  void BuildMenus();
  void FillWindowMenu();
  void ShowUtilityWindow(const std::string& caption);

  QMdiArea* mdi_;
  QPointer<frmSetup> setup_;
  QPointer<frmOpenFile> openFile_;
};

// The main window while it exists; nullptr before start-up and in tests that
// make none.
frmMDI* MainWindow();

// The main window's "Save as..." is disabled while a window other than the
// experiment list is active (it saves the list's file).
void DisableMdiSaveAs();

// The mouse move of a list whose control can be dragged to another window:
// once the left button pressed at `pressPos` has moved the drag distance,
// the control's name is dragged as ControlDragMime, `pressed` is cleared and
// true returned; otherwise false, and the list handles the move itself.
bool DragControlName(QWidget* source, QMouseEvent* event, const QPoint& pressPos, bool& pressed);

// The MIME type of a drag of a control between windows; its data is the
// source control's name ("ListExp").
inline constexpr const char* ControlDragMime = "application/x-kelvo-control";

}  // namespace kelvo
