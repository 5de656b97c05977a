// The experiment editor: the window in which the user edits one experiment of
// an experiment file (base information, notes, run mode, initial conditions,
// rotation components and their management tables) and validates, runs it and
// opens its results. One window per experiment file and id; OpenExpEditor
// finds an open one or makes and loads a new one.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/DataFiles.h"
#include "model/crop/RunChecks.h"
#include "platform/db/Recordset.h"
#include "platform/qt/DataControl.h"
#include "platform/qt/DataGrid.h"
#include "ui/common/DataHelp.h"
#include "ui/experiment/ExpLogic.h"

namespace kelvo {

// What the editor calls outside itself. The program sets the run and results
// openers (and how a window is shown in the main window); tests put stubs in.
struct ExpEditorHooks {
  // The run of one experiment: experiment row, experiment, weather, soil,
  // crop and results files, experiment id. Returns when the run has ended.
  std::function<void(const db::Recordset&, const std::string& xdb, const std::string& wdb,
                     const std::string& sdb, const std::string& cdb, const std::string& rdb,
                     double expId)>
      runExperiment;
  // The results window: results file, experiment file, id, title, shown flag.
  std::function<void(const std::string& rdb, const std::string& xdb, double expId,
                     const std::string& title, bool& shown)>
      openResults;
  // A new id for a rotation component (default: NewTimestampId).
  std::function<bool(double&)> newId;
  // Puts a new editor into the main window (default: a top-level window).
  std::function<void(QWidget*)> showWindow;
  // Whether the setup asks for the data-help pane at load.
  std::function<bool()> showDataHelp;
  // The open-file window on its browse page, set to the kind of file
  // (Weather, Soil or Crop): the answer Yes to "... do you want to open ...".
  std::function<void(DataFileKind)> offerOpenFile;
  // Opens, or brings forward, the measured-data window of the experiment
  // file, on the experiment when the window is new; false when the program
  // has no measured-data window.
  std::function<bool(const std::string& xdb, const std::string& expIdText)> openMeasuredData;
  // Brings the crop window of a file forward on a species of its simple
  // ("S") or complex ("C") crop list; false when the window does not list it.
  std::function<bool(const std::string& cdb, const std::string& cropMod,
                     const std::string& speciesId)>
      showCropSpecies;
};
ExpEditorHooks& ExpHooks();

class frmExp;
class LostFileWatch;
class FieldRules;
namespace data {
class ManagementFindings;
}
class ReportFile;

// Finds the editor of the experiment (file by its canonical path, id) and
// brings it up, or makes one: caption "Experiment: " + title, tag the id
// text, the file labels, then the id, which loads it. nullptr when the window
// could not load (it has closed then).
// toRun: the editor is opened to be run at once (the experiment list's Run):
// its load shows no message of an id it cannot find, since the run's check
// that follows says it, once.
frmExp* OpenExpEditor(const std::string& xdbFile, double expId, const std::string& title,
                      bool toRun = false);
// The open editor of the experiment, or nullptr.
frmExp* FindExpEditor(const std::string& xdbFile, double expId);

class frmExp : public QWidget, public CallerWindow {
  Q_OBJECT

 public:
  explicit frmExp(QWidget* parent = nullptr);  // the window's load
  ~frmExp() override;

  // False when the window could not load (no data dictionary): it is closing.
  bool Usable() const { return usable_; }

  // CallerWindow: the window caption carries the progress texts.
  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;

  QString Tag;

  // Identity and setup (hidden frame "Setup").
  QLabel* lblXdbFile;
  QLabel* lblRdbFile;
  QLabel* lblExpID;
  QCheckBox* chkShowID;
  // Sets lblExpID and loads the experiment; false (and the window closes) when
  // it cannot be loaded.
  bool SetExpID(const QString& idText);
  // The next load finds the soil and weather files without a message for an
  // id found nowhere (OpenExpEditor's toRun).
  void LoadQuietly() { quietLoad_ = true; }

  // Button bar.
  QPushButton* cmdClose;
  QPushButton* cmdValidateExp;
  QPushButton* cmdRun;
  QPushButton* cmdResults;
  QPushButton* cmdReport;
  QPushButton* cmdMsddata;
  QPushButton* cmdSelectCrop;
  QPushButton* cmdViewCrop;
  QPushButton* cmdDataHelp;
  QPushButton* cmdHelp;

  // Pages.
  QTabWidget* SSTab1;
  QTabWidget* SSTab2;
  std::array<QWidget*, ExpPageCount> Frame1{};  // by ExpPage

  // Base information page.
  std::array<QLineEdit*, BaseBoxCount> Text1{};  // by BaseBox
  std::array<QLabel*, 2> LabelID{};
  QLabel* lblSdbFile;
  QLabel* lblWdbFile;
  QPushButton* cmdSelectSoil;
  QPushButton* CmdSelectWeather;
  QPushButton* cmdViewSoil;
  QPushButton* cmdViewWeather;
  std::array<QRadioButton*, 4> OptRunMode{};
  // Notes page.
  QPlainTextEdit* txtNotes;

  // Data controls of the experiment file, by name ("Dc_Exp", "Dc_Comp",
  // "Dc_Mgt_Planting", ...), and the rotation controls.
  qt::DataControl* Dc_Exp;
  qt::DataControl* Dc_Notes;
  qt::DataControl* Dc_Comp;
  qt::DataGrid* Dg_Comp;
  QGroupBox* Frame_Rc;
  QPushButton* cmdAdd_Comp;
  QPushButton* cmdDelete_Comp;
  QPushButton* cmdCopy_Comp;

  // One of the fourteen management and initial-condition grids.
  struct TableGrid {
    QString table;
    qt::DataControl* dc = nullptr;
    qt::DataGrid* dg = nullptr;
    QGroupBox* frame = nullptr;
    QPushButton* add = nullptr;
    QPushButton* del = nullptr;
    QPushButton* copy = nullptr;
  };
  TableGrid& Grid(const QString& table);
  const std::map<QString, TableGrid>& Grids() const { return grids_; }

  DataHelpPane* PicHelp;

  // The widget the window last gave the focus to (the focus itself may not
  // move while the window is not active).
  QWidget* FocusTarget() const { return focusTarget_; }

  // This editor's base row differs from what its file holds: a base box
  // changed (also while the experiment loaded) or a run mode was chosen.
  // Closing, leaving the base page, Validate, Run and the report save the
  // row while it is set; a save that takes every value clears it.
  bool ExpBaseModified = false;

  // Base page and notes.
  void MarkBaseModified();
  void ShowBaseFieldHelp(int box);
  void HideIdHintOnLeave(int box);
  void ShowIdHintOnMove(int box);
  void HideIdHintsOnFrameMove(int frame);
  void ShowSoilFilePath();
  void ShowWeatherFilePath();
  void SetRunMode(int option);
  void SaveExpNotes();

  // Saving and closing.
  bool cmdSaveBase_Click();
  // The save of cmdSaveBase_Click without its message boxes: each value
  // refused and a failed write go into problems. Nothing is written when no
  // box differs from the row and no switch was changed. True when every
  // value was taken and written.
  bool SaveBaseRow(std::vector<std::string>& problems);
  // The path the experiment stores in a file field (soilfp, weatherfp), trimmed; empty when none.
  std::string NamedFile(const char* field) const;
  void cmdRefresh_Click();
  void chkShowID_Click();
  void CmdClose_Click();

  // Rotation components.
  void AddRotationComponent();
  void CopyRotationComponent();
  void DeleteRotationComponent();
  void ShowComponentRecords();

  // Management and initial-condition grids.
  void AddMgtRecord(const QString& table);
  void AddInitialCondRecord(const QString& table);
  void CopyGridRecord(const QString& table);
  void DeleteGridRecord(const QString& table);
  void DeletePlantingRecord();
  void DeleteInitialCondRecord();

  // Validation, run and results.
  void ValidateExp(int level, std::string& wdbFile, std::string& sdbFile, std::string& cdbFile,
                   bool& result);
  void cmdRun_Click();
  // The reason the last validation refused the experiment, as its message
  // box said it; empty when it passed.
  const std::string& LastRefusal() const { return refusal_; }
  // The checks of Run, without the run: this experiment's model switches,
  // the validation at level 0 and the base row saved. False when they refuse
  // the run (one message box has said why, LastRefusal keeps it); the files
  // found go into the three paths.
  bool CheckRun(std::string& wdbFile, std::string& sdbFile, std::string& cdbFile);
  // The same checks for a run of several experiments: the files found are
  // kept for RunChecked; why := the reason of a refusal.
  bool CheckRun(std::string& why);
  // Runs the experiment that the last CheckRun(why) passed, with the files
  // it found and this experiment's switches (checking the other experiments
  // set theirs), and returns when the run has ended. When the base row was
  // changed since that check, or none passed, the experiment is checked
  // again first; false, with why := its reason, when that check refuses it
  // (nothing is run).
  bool RunChecked(std::string& why);
  // The files the last CheckRun(why) that passed found, taken out of this
  // editor (nullopt when there are none), so that the editor may close
  // before its run; given to another editor of the same experiment, they
  // serve RunChecked there as they would have here.
  std::optional<crop::RunCheckFiles> TakeCheck();
  void GiveCheck(const crop::RunCheckFiles& check);
  // The file the checks found that had left its name when RunChecked came
  // to run with it (moved, renamed or deleted meanwhile), with its kind
  // ("weather file", "soil file", "crop file"); empty when RunChecked last
  // ran or was refused for another reason.
  struct LostRunFile {
    std::string kind, path;
  };
  const LostRunFile& LostFileOfRun() const { return lostRunFile_; }
  void cmdResults_Click();
  void ValidateExperiment();

  // Linked files, measured data and help.
  void SelectSoilFile();
  void SelectWeatherFile();
  void ViewSoil();
  void ViewWeather();
  void SelectCrop();
  void ViewCrop();
  void OpenMeasuredData();
  void ShowExpHelp();
  void PlantingGridColChange();

  // Report.Txt of the experiment, opened in the text editor.
  void ExpReport();

  // Help pane and pages.
  void cmdDataHelp_Click();
  void SwitchExpTab(int previous);
  void SwitchMgtTab(int previous);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildBasePage(QWidget* page);
  void BuildInitialConditionsPage(QWidget* page);
  void BuildRotationPage(QWidget* page);
  TableGrid& MakeGrid(const QString& table, const QString& frameCaption, QWidget* parent,
                      const QString& addName, const QString& delName, const QString& copyName);
  bool OpenExperiment();
  // The experiment's file left its name while the window showed it: the
  // window lets go of it (and says so once), and shows the experiment of
  // the file now at the name, or closes when that file holds none.
  void ShowFileAtItsName();
  // Reads the grid's rows again and hides its key columns; a message and false on failure.
  bool RequeryGrid(TableGrid& g);
  // "-" of a one-row table: deletes the row, then hides the grid and enables "+".
  bool DeleteOnlyRow(TableGrid& g);
  // Points the twelve management controls at the rows of a component key.
  void BindManagementControls(const db::Value& expId, const db::Value& rcId);
  void FillBaseBoxes();
  void GiveFocus(QWidget* widget);
  void GiveGridFocus(qt::DataGrid* grid);
  void ApplyExperimentSwitches();
  double ExpIdValue() const;
  // RunExperiment of this experiment with the files its checks found.
  void RunWithFiles(const std::string& wdbFile, const std::string& sdbFile,
                    const std::string& cdbFile);
  // The run flags cleared and the status window's buttons set for its end
  // (Close enabled), the window shown and the other windows enabled.
  void ReleaseStatusWindow();
  // The checks' view of this experiment (crop::CheckExperimentRun): the ids
  // and run parameters as the boxes show them, the searches of its files
  // (each shows its file in its label), the base row saved before the
  // checks leave its page, and the planting of the current component.
  crop::RunCheckSubject RunCheckSubjectOfEditor();
  // Where a refusal of those checks leaves the editor: the page to show (-1:
  // the one the checks reached; the planting tab for a missing planting) and
  // the box or button to fill, when there is one.
  std::pair<int, QWidget*> RefusedPlace(const crop::RunRefusal& refused);
  // The soil and component checks of a full validation; a value outside its
  // valid values is a finding in the list, as every other.
  void RunComponentChecks(const std::string& cdbFile);
  // One management page of the component under examination; findings: what
  // the run will do with the rows, worked out by the model.
  void CheckManagementPage(int page, const db::Recordset& comp, const std::string& title,
                           data::ManagementFindings& findings, const std::string& cdbFile,
                           const std::string& gdbFile, FieldRules& rules);
  // Set soil / Set weather: the dialog, then the path written through Dc_Exp.
  void SelectDataFile(DataFileKind kind);
  // View soil / View weather.
  void ViewDataFile(DataFileKind kind);
  // The report's part for the rotation components.
  void ReportComponents(ReportFile& report);

  std::map<QString, TableGrid> grids_;
  LostFileWatch* lostFile_ = nullptr;  // lets go of the file when it left its name
  std::string ddbPath_;
  bool usable_ = true;
  bool closed_ = false;
  bool loadingBoxes_ = false;
  bool notesFailureShown_ = false;
  int currentPage_ = 0;
  int refusedBox_ = -1;  // the base box whose value the last save refused
  bool quietLoad_ = false;  // the load says nothing of an id it cannot find
  std::string refusal_;     // why the last validation refused, as it was shown
  // The files the last CheckRun() found, until RunChecked runs with them.
  using CheckedFiles = crop::RunCheckFiles;
  std::optional<CheckedFiles> checked_;
  LostRunFile lostRunFile_;
  int currentMgtPage_ = 0;
  QPointer<QWidget> focusTarget_;
};

}  // namespace kelvo
