// The experiment list window frmListExp: one per open experiment file. It
// lists the file's experiments by title and starts everything done with
// whole experiments: new, open in the editor, retitle, run one after another,
// results, measured data, DSSAT import, copy within the file, drag and drop
// between lists (a copy into the other file), delete with all their rows,
// and packaging. InstallExperimentListWindow makes OpenDataFile show an
// experiment file in it.
#pragma once

#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "import/xfile/ImportXFile.h"
#include "model/crop/RunChecks.h"
#include "platform/qt/DataControl.h"
#include "ui/shell/BatchScreen.h"
#include "ui/shell/ExpListParts.h"

namespace kelvo {

class LostFileWatch;

// What the list needs of the windows of other parts, installed by the
// program. A command whose window is missing says so and does nothing.
struct ExperimentListHooks {
  // The experiment editor frmExp: the open editor of an experiment (its
  // file and id text), nullptr when none; a new editor of it (caption
  // "Experiment: " + title, tag the id text, file labels, then the id, which
  // loads it; toRun: it is opened to be run, and its load leaves an id it
  // cannot find to the run's check to say), nullptr when it could not load;
  // its Run command, which returns when the run has ended; and the
  // experiment file of an open window ("" when the window is not an
  // experiment editor).
  std::function<QWidget*(const std::string& xdbFile, const std::string& idText)> findEditor;
  std::function<QWidget*(const std::string& xdbFile, const std::string& idText,
                         const std::string& title, bool toRun)>
      openEditor;
  std::function<void(QWidget*)> runEditor;
  // The checks the editor's Run command makes before it runs (a run of
  // several experiments checks them all first); false when they refuse the
  // run, after telling the user why in one message box, with that reason in
  // why.
  std::function<bool(QWidget*, std::string& why)> checkEditor;
  // The run of an experiment that checkEditor passed, with the files that
  // check found, returning when the run has ended; the editor checks again
  // only when its base row was changed since. False when that check refuses
  // it (nothing ran), with its reason in why.
  std::function<bool(QWidget*, std::string& why)> runCheckedEditor;
  // Optional: the files checkEditor found, taken out of the editor
  // (nullopt when none), so that an editor opened only for the checks may
  // close before the runs; and given to an editor of the same experiment
  // opened again for its run, where runCheckedEditor runs with them.
  std::function<std::optional<crop::RunCheckFiles>(QWidget*)> takeCheck;
  std::function<void(QWidget*, const crop::RunCheckFiles&)> giveCheck;
  // The file that runCheckedEditor last found gone (one its checks had
  // found, moved or deleted since): its kind ("weather file", ...) and its
  // path; empty paths when none.
  std::function<std::pair<std::string, std::string>(QWidget*)> lostFileOfRun;
  std::function<std::string(QWidget*)> editorXdbFile;
  // The results window captioned "Results" at the end of a run of several:
  // adds the experiments of the main window's transfer lists to it and
  // shows the first of them, keeping what the user chose in the window.
  std::function<void(QWidget*)> showRunExperiments;
  // The measured-data window: a new window, its file label, its id label.
  std::function<QWidget*()> newMsdData;
  std::function<void(QWidget*, const std::string& xdbFile)> msdSetXdbFile;
  std::function<void(QWidget*, const std::string& idText)> msdSetExpId;
};
ExperimentListHooks& ExpListHooks();

// The main window's hidden transfer controls: the experiments being dragged
// or run. Without a main window (tests of a lone list) a store of their own.
struct ExperimentTransferRefs {
  std::string& lblXdbFile;
  std::string& lblFormCap;
  std::vector<std::string>& ListExpID;
  std::vector<std::string>& ListExpTitle;
};
ExperimentTransferRefs MdiTransfer();

class frmListExp;

// The list box of the window: extended selection, the drag of the selected
// experiments and the drop of another list's experiments.
class ExpListBox : public ExperimentDropList {
 public:
  explicit ExpListBox(frmListExp* owner);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool AcceptsDrop(const QWidget* source) const override;
  void Dropped(QWidget* source) override;

 private:
  frmListExp* owner_;
  QPoint pressPos_;
  bool pressed_ = false;
};

class frmListExp : public QWidget, public xfile::ExperimentListTarget {
  Q_OBJECT

 public:
  explicit frmListExp(QWidget* parent = nullptr);
  ~frmListExp() override;

  // Every open list window, in the order they were made.
  static const std::vector<frmListExp*>& OpenWindows();

  // Controls, named as the system names them.
  QWidget* PicTop;
  QPushButton *cmdClose, *cmdNewExp, *cmdOpenExp, *cmdEditExpTitle, *cmdRun, *cmdResults,
      *cmdRefresh, *cmdHelp;
  QWidget* PicBot;
  QPushButton *cmdDeleteExp, *cmdCopy, *cmdMsdData, *cmdImport, *cmdPackageExp;
  ExpListBox* ListExp;
  std::vector<std::string> ListExpID;  // id text of each row
  qt::DataControl Dc_Exp;              // the file's Experiments rows

  // The hidden file label: setting it reloads the list. Reloading lets go
  // first of a file that left its name since the list read it, and says
  // so: the list shows the file at the name, or none.
  const std::string& lblXdbFile() const { return lblXdbFile_; }
  void SetXdbFile(const std::string& path);

  // The rows selected, in list order, and the focus row (-1: none).
  std::vector<int> SelectedRows() const;
  int FocusRow() const;

  // Public operations.
  void lblXdbFile_Change() override;
  void ListExp_Click();
  Q_INVOKABLE void cmdOpenExp_Click();
  void Open_Exp(int index);
  void CmdClose_Click();
  void cmdDeleteExp_Click();

  // Command handlers.
  void NewExperiment();
  void EditExperimentTitle();
  // Run: one experiment through its editor, several as one batch
  // (BatchScreen.h), whose results window then shows those run.
  void RunSelectedExperiments();
  void ShowExperimentResults();
  void RefreshExperimentList();
  void ShowExpListHelp();
  void CopySelectedExperiment();
  void OpenMeasuredDataWindow();
  void SelectAndImportXFile();
  void PackageSelectedExperiments();
  void OpenClickedExperiment();
  // Mouse press in the list: the selection goes to the transfer controls.
  void StartExperimentDrag();
  // A drop of a control on the list.
  void CopyDroppedExperiments(QWidget* source);

  // The import's view of the window.
  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void PlaceExpListWindow();
  void ActivateExpList();
  QWidget* Frame();  // the MDI frame of the window, or the window itself
  void SetFocusRow(int row, bool select);
  QWidget* EditorOf(const std::string& idText) const;
  // The results window at a batch's end, showing the experiments run.
  void ShowBatchResults(const std::vector<BatchRow>& shown);
  // Open_Exp of an experiment by its id text and title.
  // toRun: the editor is opened for the Run command (see openEditor).
  void OpenExpById(const std::string& idText, const std::string& title, bool toRun = false);
  bool RefusedWhileRunning();
  std::string StoredTitle(int row) const;

  std::string lblXdbFile_;
  bool placed_ = false;
  LostFileWatch* lostFile_;  // lets go of the file when it left its name
};

}  // namespace kelvo
