// The main window frmMDI: the frame of every other window, its File, View,
// Window and Help menus, the recent files of the File menu, and the hidden
// state the rest of the system shares (import folders, the multi-file
// picker's result, the experiments being dragged or run, the last experiment
// file). It also shows data files in the windows of their kinds: the window
// types registered with MainFrame (see ui/common/MainFrame.h) per kind, which
// the data-file operations reach through the foundation's DataFileHooks().
#pragma once

#include <QPointer>

#include <array>
#include <string>
#include <vector>

#include "foundation/DataFiles.h"
#include "ui/common/MainFrame.h"
#include "ui/shell/SetupIni.h"
#include "ui/shell/frmOpenFile.h"
#include "ui/shell/frmSetup.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;

namespace kelvo {

// The program's icon, drawn once.
QIcon ProgramIcon();

class frmMDI : public MainFrame {
  Q_OBJECT

 public:
  explicit frmMDI(QWidget* parent = nullptr);
  ~frmMDI() override;

  // Mirrors of the setup window's seven folder boxes (nothing reads them).
  std::array<std::string, SetupFolderCount> txtFolders{
      "soil", "weather", "crop", "Experiment Dir", "Import file - X", "Import Soil",
      "Import Weather"};

  QMdiArea* mdiArea() const override { return mdi_; }

  // Menus and their entries.
  QMenu *mnuFile, *MnuUtil, *mnuWindow, *mnuHelp;
  QAction *mnuFileNew, *mnuFileOpen, *mnuFileSaveAs, *MnuSepList, *mnuSep1, *mnuFileExit;
  std::array<QAction*, 4> mnuFileOpenHist;
  QAction *mnuUtilSetup, *mnuUtilCropPar, *mnuUtilResults, *mnuUtilDataDict, *mnuUtilManPar;
  QAction *mnuHelpKELVO, *mnuHelpModelDoc, *mnuHelpAbout;

  // Rebuilds the recent entries of the File menu from KELVO.LST. (The
  // remembered import folders keep the folders of this session's imports.)
  void MDI_SetFileList();

  QMdiSubWindow* AddChild(QWidget* form) override;
  // Makes a child window at least as large as its controls need, at most as
  // large as the child area, and moves it wholly into the area. Runs each
  // time a child window is shown.
  void FitInChildArea(QMdiSubWindow* sub);
  std::vector<QWidget*> Windows() const override;
  QMdiSubWindow* FindChild(const std::string& text) const override;
  bool DataHelpAtStart() override;
  void EnableSaveAs(bool enabled) override;
  void DataWindowMoved(QWidget* form, DataFileKind kind, const std::string& path) override;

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
  // Another child window became active (nullptr: none is). "Save as..."
  // saves the experiment list's file: it is enabled while a list is the
  // active child window and disabled while any other window is.
  void MDIForm_SubWindowActivated(QMdiSubWindow* sub);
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
  void BringChosenWindowForward(QMdiSubWindow* sub);
  void ChooseFromEveryWindow();
  void ShowUtilityWindow(const std::string& caption);

  QMdiArea* mdi_;
  // Gives the memory of closed child windows back to the system once those
  // closed together are gone (see AddChild).
  QTimer* giveBackMemory_;
  QPointer<frmSetup> setup_;
  QPointer<frmOpenFile> openFile_;
};

// The main window as frmMDI, for the shell's own windows; nullptr when there
// is none.
frmMDI* MainMdiWindow();

}  // namespace kelvo
