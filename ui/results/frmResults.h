// The results browser window: a tree of experiments, modules, fields and
// layers, the X-axis lists, the measured-data list, a time filter, a grid and
// a chart of the ticked fields of the ticked experiments, printing, export,
// statistics and saved chart definitions. Any number may be open; OpenResults
// finds or makes the one for an experiment.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/results/ResultsLogic.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPrintDialog;
class QPrinter;
class QPushButton;
class QTabWidget;
class QTreeWidgetItem;

namespace kelvo::qt {
class ChartControl;
class FlexGrid;
class TreeView;
}  // namespace kelvo::qt

namespace kelvo {

// Set while the Load handler of a results window (or of a time-chart window)
// runs; the layout and the guarded handlers of results windows return at once.
extern bool FormLoading;

// What the results window needs of other windows.
struct ResultsWindowHooks {
  // The statistics window: fills its field list with `fields` (sorted) and
  // reads the numbers of a field through `values`.
  std::function<void(const std::vector<std::string>& fields,
                     std::function<std::vector<double>(const std::string&)> values)>
      openStatistics;
  // The printer dialog: true when the user chose to print on `printer`;
  // empty: the Qt printer dialog.
  std::function<bool(QPrinter&)> printerDialog;
};
ResultsWindowHooks& ResultsHooks();

// Asks where a window of results analysis prints: through the hook's printer
// dialog when one is set, otherwise the Qt printer dialog over `parent`,
// given its options by `setUp`. True when the user chose to print on
// `printer`.
bool AskPrinter(QPrinter& printer, QWidget* parent,
                const std::function<void(QPrintDialog&)>& setUp = {});

class frmResults : public QWidget {
  Q_OBJECT

 public:
  // Makes a window and runs its Load handler; nullptr (after the message)
  // when the data dictionary is missing.
  static frmResults* Create(QWidget* parent = nullptr);
  ~frmResults() override;

  // Every open results window, in the order they were made.
  static const std::vector<frmResults*>& OpenWindows();

  // ---- State read and written by the opener and other windows ----
  std::string lblRdbFile;
  std::string lblXdbFile;
  std::string lblExpID = "lblExpID";
  std::vector<std::string> ListExpID;
  std::vector<std::string> ListXdbFile;
  std::vector<std::string> ListMsdXdbFile;
  std::vector<std::string> ListMsdExpID;
  std::vector<std::string> ListNewCodes;
  std::vector<std::string> ListNewLegends;
  std::vector<std::string> ListLayCodes;
  std::vector<std::string> ListLayLegends;
  std::vector<std::string> ListUnits;
  int chk3D = 0;

  // The experiment id held by lblExpID (0 when none).
  double ExpIdValue() const;
  // Sets lblExpID; a changed text runs lblExpID_Change.
  void SetExpID(const std::string& text);

  // ---- Operations ----
  void lblExpID_Change();
  // Adds the experiments of the main window's transfer lists (ListExpID,
  // ListExpTitle, lblXdbFile); the experiment list calls it by name.
  Q_INVOKABLE void AddExpFromMDIList();
  // The window at the end of a run of several experiments from an experiment
  // list, which has put them in the main window's transfer lists: they are
  // added as AddExpFromMDIList adds them, then the first of them is the
  // experiment the window shows (loaded, its results read anew), the one
  // experiment ticked, with the Experiments root open on it. What the user
  // chose in the window stays: the ticked fields and layers, the open
  // modules, the measured data, the year or time filter, the X axis, the
  // chart style and the page; when fields or measured data are ticked, the
  // chart (or the grid) is built again with them.
  Q_INVOKABLE void ShowRunExperiments();
  // The same for lists given directly.
  void AddExperiments(const std::string& xdbFile, const std::vector<std::string>& expIds,
                      const std::vector<std::string>& expTitles);
  void AddMsdData(const std::string& xdbFile, double expId);
  // Adds to ListMsd, after the entries it holds, the measured fields that the
  // window's experiments have in their files now and the list lacks (an
  // import or the measured-data window may have added some since); the
  // entries listed stay as they are, ticks included. Runs when the window
  // becomes the active one and when Build Chart is clicked. A file that
  // cannot be read leaves the list as it was.
  void RefreshMsdData();
  void AddFieldMeasuredData() {}
  // Adds an experiment node as the last child of the Experiments root.
  QTreeWidgetItem* AddExperimentNode(const std::string& title, int image);

  void SetFieldList();
  void Grownodes(const std::string& tName, const std::string& tName2);
  std::vector<int> Fieldcount() const;
  void ToggleTreeNode(QTreeWidgetItem* node);
  void cmdSelectField_Click(int index);
  void cmdSelectModule_Click(int index);

  bool CheckTimeFilter(std::string& timeFilter, std::int32_t& fromJulDate,
                       std::int32_t& toJulDate);
  void cmdApplyFilter_Click();
  void cmdRemoveFilter_Click();
  void cboYr_Click();

  void cmdBuildChart_Click();
  void CboX_Click();
  void SyncXAxisCombos();
  void BuildChart(const results::ResultTable& rs, bool newChart, int currNum);
  void FillResultsGrid(const results::ResultTable& rs, bool isFirst, int expNumber);

  void cboType_Click();
  void ChangeChartType();
  void Toggle3D();
  void ApplyLineWidth();
  void cmdClear_Click();
  void SwitchResultsTab(int tab);
  void ToggleLegend(bool show);
  void PrintChart();
  void ExportGrid();
  void OpenStatistics();
  void CmdClose_Click();
  void ShowResultsHelp();

  void LoadStandardChart();
  void LoadCustomChart();
  void ManageCustomChart(int index);

  // Controls (named as the window's design names them).
  QPushButton* cmdClose;
  QPushButton* cmdClear;
  QPushButton* cmdStats;
  QPushButton* cmdPrint;
  QPushButton* cmdExport;
  QComboBox* cboType;
  QComboBox* cboYr;
  QLineEdit* txtFromDate;
  QLineEdit* txtToDate;
  QPushButton* cmdApplyFilter;
  QPushButton* cmdRemoveFilter;
  QPushButton* cmdHelp;
  qt::TreeView* trvinfo;
  QComboBox* cboXLong;
  QComboBox* cboX;
  QListWidget* ListMsd;
  QPushButton* cmdBuildChart;
  QComboBox* CboChartType;
  QComboBox* cboLineWidth;
  QComboBox* cboStdChart;
  QComboBox* cboCustomChart;
  QPushButton* cmdCustomChart[3];
  QTabWidget* SSTab1;
  qt::FlexGrid* Fg_Results;
  qt::ChartControl* Chart1;
  QLabel* lblBldChart;

  // What the grid and the chart were last filled with.
  const results::ResultsGrid& GridData() const { return grid_; }
  const results::ChartData& ChartDataOf() const { return chart_; }
  bool GridShown() const { return gridShown_; }
  bool ChartShown() const { return chartShown_; }

  // The tick images of the tree.
  static constexpr int kUnticked = 1;
  static constexpr int kTicked = 2;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  explicit frmResults(QWidget* parent);
  bool InitResultsForm();
  void BuildControls();
  void ConnectHandlers();
  std::string DictionaryPath() const;
  std::string ResultsPathOf(const std::string& xdbFile) const;
  // The entry of ListExpID and ListXdbFile that holds the experiment of the
  // id in that experiment file; nullopt when the window does not list it.
  std::optional<std::size_t> EntryOf(const std::string& xdbFile, const std::string& idText) const;
  std::string ExperimentResultsFile(std::size_t p) const;
  void LoadTableFields(std::vector<std::string> fields, const std::string& tableName,
                       bool isMain);
  bool SelectXAxis(const QString& name);
  void RunBuild();
  // Ticks the only experiment when none is ticked; false (after the message)
  // when two or more are listed and none is ticked.
  bool TickExperimentToChart(QTreeWidgetItem* exps);
  // Makes Date the X axis after the user's OK; false on Cancel.
  bool AskDateAxis();
  void ApplyChartData();
  void ApplyGridData();
  void SetGridVisible(bool visible);
  void SetChartVisible(bool visible);
  void LoadDefinition(const std::string& file, const results::ChartDefinition& def);
  void ReadChartLists();
  void SaveCustomChart(bool saveAs);
  std::string UniqueKey(const std::string& stem) const;
  void ShowError(const std::string& what, const std::exception& e);
  // Appends one entry to ListMsd and its two parallel lists, unticked.
  void AppendMsdEntry(const std::string& field, const std::string& xdbFile, double expId);

  results::ResultsGrid grid_;
  results::ChartData chart_;
  std::vector<results::ChartDefinition> stdCharts_;
  std::vector<results::ChartDefinition> customCharts_;
  bool gridShown_ = false;
  bool chartShown_ = false;
  bool timeFilterNoticeShown_ = false;
  std::optional<std::size_t> shownEntry_;  // the entry of ListExpID the window shows
  QMetaObject::Connection activation_;  // the frame's activation, which refreshes ListMsd
};

// Brings forward the results window of the experiment in that results file,
// or makes one captioned "Results: " + title and loads the experiment. shown
// is true when a window shows the results.
void OpenResults(const std::string& rdbFile, const std::string& xdbFile, double expId,
                 const std::string& title, bool& shown);
// Closes the results window of the experiment in that results file; during
// a run of several experiments, not the one the user was in last, which the
// batch's end shows its results in.
void UnloadResultsWindow(double expId, const std::string& rdbFile);
// The results window that was active last of those open; nullptr when none.
frmResults* LastActiveResultsWindow();

}  // namespace kelvo
