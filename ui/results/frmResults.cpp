// The results browser window: load, experiments, field tree and lists, time
// filter, Build Chart, grid, chart, print, export, statistics and the page
// switch. Chart definitions are in frmResultsCharts.cpp, the opener in
// OpenResults.cpp; the toolkit-free work is in ResultsLogic.cpp.
#include "ui/results/frmResults.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "foundation/Calendar.h"
#include "foundation/DataFiles.h"
#include "foundation/DataFilesInt.h"
#include "foundation/FieldAccess.h"
#include "foundation/Globals.h"
#include "foundation/GridExport.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/Util.h"
#include "platform/db/Failure.h"
#include "platform/qt/ChartControl.h"
#include "platform/qt/FlexGrid.h"
#include "platform/qt/TreeView.h"
#include "platform/ui/Ui.h"
#include "ui/common/WindowUtil.h"
#include "ui/common/CompactButtons.h"
#include "ui/common/MainFrame.h"
#include "ui/results/ChartPlan.h"
#include "ui/results/frmStats.h"

namespace kelvo {

// Runs the results browser: one tree holds the ticks of experiments, fields and layers, and a
// build turns them into a grid and a chart. Loading an experiment goes through lblExpID_Change,
// which finds its results file and years, then SetFieldList, which renews the fields. RunBuild
// checks the selections, runs the planned queries and fills grid_ and chart_, which are then
// copied into the controls. ListExpID and ListXdbFile run parallel to the experiment nodes and
// must grow with them. Changing a control in code fires its handler, so FormLoading and
// SuppressDataEvents keep such changes from starting a build.
bool FormLoading = false;

// One set of hooks serves all the windows. AskPrinter and OpenStatistics call an entry that is set
// instead of opening their own dialog or window.
ResultsWindowHooks& ResultsHooks() {
  static ResultsWindowHooks hooks;
  return hooks;
}

// Returns true when the print dialog is accepted. With a printerDialog hook the hook's answer is
// returned, and setUp is not run because there is no dialog to prepare.
bool AskPrinter(QPrinter& printer, QWidget* parent,
                const std::function<void(QPrintDialog&)>& setUp) {
  if (ResultsHooks().printerDialog) return ResultsHooks().printerDialog(printer);
  QPrintDialog dialog(&printer, parent);
  if (setUp) setUp(dialog);
  return dialog.exec() == QDialog::Accepted;
}

namespace {

const char* const kNoLayerTicked =
    "Layers must be selected for the fields marked (LAYER): tick one or more layers under "
    "Layers.";
const char* const kOnlyXAxisTicked =
    "The only field selected is the X axis field.  Select the fields to chart against it.";

// The pointers are not owned: the constructor adds a window and the destructor takes it out, so
// the list holds living windows only.
std::vector<frmResults*>& Registry() {
  static std::vector<frmResults*> windows;
  return windows;
}

// InitResultsForm adds the layer nodes in this order, and RunBuild hands their ticks and texts to
// PlanChart in node order, so a change of order here changes what the plan receives.
const char* const kLayerTexts[12] = {"Standing Dead", "Surface",    "0-2 cm",    "2-7 cm",
                                     "7-15 cm",       "15-26 cm",   "26-40 cm",  "40-57 cm",
                                     "57-77 cm",      "77-100 cm",  "100-125 cm", "125-150 cm"};

std::string S(const QString& s) { return s.toStdString(); }

QComboBox* Combo(const char* tip) {
  auto* c = new QComboBox;
  c->setToolTip(tip);
  // Long items (chart titles) do not widen the window: the list drops down
  // as wide as they are.
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  c->setMinimumContentsLength(8);
  return c;
}
QLineEdit* TextBox(const char* tip) {
  auto* t = new QLineEdit;
  t->setToolTip(tip);
  return t;
}

QIcon TickIcon(bool ticked) {
  QPixmap pm(14, 14);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawRect(1, 1, 11, 11);
  if (ticked) {
    p.setPen(QPen(Qt::darkGreen, 2));
    p.drawLine(3, 7, 6, 10);
    p.drawLine(6, 10, 11, 3);
  }
  return QIcon(pm);
}

// The window's caption as the file operations see it.
class WindowCaption : public CallerWindow {
 public:
  explicit WindowCaption(QWidget* w) : w_(w) {}
  std::string Caption() const override { return S(w_->windowTitle()); }
  void SetCaption(const std::string& caption) override { w_->setWindowTitle(Q(caption)); }

 private:
  QWidget* w_;
};

// The results grid as the export reads it.
class GridOfResults : public GridText {
 public:
  explicit GridOfResults(const results::ResultsGrid& g) : g_(g) {}
  int Rows() const override { return g_.rows; }
  int Cols() const override { return g_.cols; }
  // The same two header rows that ApplyGridData fixes in the grid control.
  int FixedRows() const override { return 2; }
  std::string TextAt(int row, int col) const override { return g_.Text(row, col); }

 private:
  // Held by reference, so the grid must outlive this adapter, as grid_ does in ExportGrid.
  const results::ResultsGrid& g_;
};

// Sets a flag for its lifetime and clears it at the end.
class FlagHolder {
 public:
  explicit FlagHolder(bool& flag) : flag_(flag) { flag_ = true; }
  // Writes false, not the value found at the start, so two holders of one flag do not nest: once
  // the inner one ends, the flag is clear for the rest of the outer one's life.
  ~FlagHolder() { flag_ = false; }

 private:
  bool& flag_;
};

}  // namespace

// ---- Creation and load -----------------------------------------------------

frmResults::frmResults(QWidget* parent) : QWidget(parent) {
  // Qt deletes the window once it has closed, and the destructor then takes it out of the
  // registry. A pointer kept elsewhere is dangling from that moment.
  setAttribute(Qt::WA_DeleteOnClose);
  setAcceptDrops(true);
  BuildControls();
  ConnectHandlers();
  Registry().push_back(this);
}

frmResults::~frmResults() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<frmResults*>& frmResults::OpenWindows() { return Registry(); }

// Creation has two steps because the constructor has no way to report a failure. When
// InitResultsForm returns false the half-made window is deleted, which also unregisters it, and
// the caller gets null.
frmResults* frmResults::Create(QWidget* parent) {
  auto* w = new frmResults(parent);
  if (!w->InitResultsForm()) {
    delete w;
    return nullptr;
  }
  return w;
}

// Creates the controls and lays them out; the layouts and parents take ownership of the widgets,
// so the destructor has none to delete. No signal is connected yet: ConnectHandlers runs
// afterwards, so nothing done here reaches a handler.
void frmResults::BuildControls() {
  setProperty("Tag", "frmResults");
  auto* top = new QHBoxLayout;
  cmdClose = Button("X", "Close");
  cmdClose->setObjectName("cmdClose");
  cmdClear = Button("Clear", "Clear current chart and selections.");
  cmdStats = new QPushButton("Stats...");
  cmdPrint = new QPushButton("&Print...");
  cmdExport = new QPushButton("&Export...");
  cboType = Combo("Select results type.");
  cboYr = Combo("Select year.");
  txtFromDate = TextBox("mm/dd/yyyy");
  txtToDate = TextBox("mm/dd/yyyy");
  cmdApplyFilter = Button("Apply", "Apply time filter.");
  cmdRemoveFilter = Button("Remove", "Remove time filter (reset).");
  cmdHelp = new QPushButton("?");
  CompactButtons({cmdClose, cmdClear, cmdStats, cmdPrint, cmdExport, cmdApplyFilter,
                  cmdRemoveFilter, cmdHelp});
  top->addWidget(cmdClose);
  top->addWidget(cmdClear);
  top->addWidget(cmdStats);
  top->addWidget(cmdPrint);
  top->addWidget(cmdExport);
  top->addWidget(new QLabel("Type:"));
  top->addWidget(cboType);
  top->addWidget(new QLabel("Year:"));
  top->addWidget(cboYr);
  top->addWidget(new QLabel("From:"));
  top->addWidget(txtFromDate);
  top->addWidget(new QLabel("To:"));
  top->addWidget(txtToDate);
  top->addWidget(cmdApplyFilter);
  top->addWidget(cmdRemoveFilter);
  top->addStretch();
  top->addWidget(cmdHelp);

  auto* left = new QWidget;
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  trvinfo = new qt::TreeView;
  trvinfo->setIndentation(10);
  // Imported treatments share long titles and differ at their end: a title
  // too long for the pane keeps its number, its start and its end.
  trvinfo->setTextElideMode(Qt::ElideMiddle);
  NameContent(this, trvinfo);
  cboXLong = new QComboBox;
  cboX = new QComboBox;
  // cboX stays hidden and holds the column names used in queries, while cboXLong shows the short
  // names. The same index in both must mean the same field.
  cboX->setVisible(false);
  ListMsd = new QListWidget;
  ListMsd->setToolTip("Drag/Drop from experiment list to add/remove.");
  leftLayout->addWidget(trvinfo, 1);
  leftLayout->addWidget(new QLabel("X Axis:"));
  leftLayout->addWidget(cboXLong);
  leftLayout->addWidget(cboX);
  leftLayout->addWidget(new QLabel("Measured data:"));
  leftLayout->addWidget(ListMsd);

  SSTab1 = new QTabWidget;
  auto* dataPage = new QWidget;
  auto* dataLayout = new QVBoxLayout(dataPage);
  Fg_Results = new qt::FlexGrid;
  Fg_Results->setVisible(false);
  dataLayout->addWidget(Fg_Results);
  auto* chartPage = new QWidget;
  auto* chartLayout = new QVBoxLayout(chartPage);
  Chart1 = new qt::ChartControl;
  Chart1->setVisible(false);
  lblBldChart = new QLabel("Building chart...");
  lblBldChart->setVisible(false);
  chartLayout->addWidget(lblBldChart);
  chartLayout->addWidget(Chart1, 1);
  SSTab1->addTab(dataPage, "Data");
  SSTab1->addTab(chartPage, "Chart");

  auto* split = new QSplitter;
  split->addWidget(left);
  split->addWidget(SSTab1);
  split->setStretchFactor(1, 1);

  auto* bot = new QHBoxLayout;
  cmdBuildChart = new QPushButton("Build Chart");
  CboChartType = Combo("Select chart type.");
  cboLineWidth = Combo("Select line width.");
  cboStdChart = Combo("List of standard charts.");
  cboCustomChart = Combo("List of custom charts.");
  cmdCustomChart[0] = Button("Save", "Save custom chart.");
  cmdCustomChart[1] = Button("Save as...", "Save current chart as a custom chart.");
  cmdCustomChart[2] = Button("Delete", "Delete the current custom chart.");
  CompactButtons({cmdBuildChart, cmdCustomChart[0], cmdCustomChart[1], cmdCustomChart[2]});
  bot->addWidget(cmdBuildChart);
  bot->addWidget(new QLabel("Style:"));
  bot->addWidget(CboChartType);
  bot->addWidget(new QLabel("Line:"));
  bot->addWidget(cboLineWidth);
  bot->addWidget(new QLabel("Standard:"));
  bot->addWidget(cboStdChart, 1);
  bot->addWidget(new QLabel("Custom:"));
  bot->addWidget(cboCustomChart, 1);
  for (QPushButton* b : cmdCustomChart) bot->addWidget(b);

  auto* main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addWidget(split, 1);
  main->addLayout(bot);

  // These start disabled until a handler finds them usable: cmdPrint, for instance, when a chart
  // is shown, cmdExport when the grid is.
  for (QPushButton* b : {cmdStats, cmdPrint, cmdExport, cmdApplyFilter, cmdRemoveFilter,
                         cmdBuildChart, cmdCustomChart[0], cmdCustomChart[1], cmdCustomChart[2]})
    b->setEnabled(false);
}

void frmResults::ConnectHandlers() {
  connect(cmdClose, &QPushButton::clicked, this, &frmResults::CmdClose_Click);
  connect(cmdClear, &QPushButton::clicked, this, &frmResults::cmdClear_Click);
  connect(cmdStats, &QPushButton::clicked, this, &frmResults::OpenStatistics);
  connect(cmdPrint, &QPushButton::clicked, this, &frmResults::PrintChart);
  connect(cmdExport, &QPushButton::clicked, this, &frmResults::ExportGrid);
  connect(cmdHelp, &QPushButton::clicked, this, &frmResults::ShowResultsHelp);
  connect(cmdApplyFilter, &QPushButton::clicked, this, &frmResults::cmdApplyFilter_Click);
  connect(cmdRemoveFilter, &QPushButton::clicked, this, &frmResults::cmdRemoveFilter_Click);
  connect(cmdBuildChart, &QPushButton::clicked, this, &frmResults::cmdBuildChart_Click);
  // currentIndexChanged also fires for changes made in code, not just for the user's. That is why
  // the handlers that can start a build test SuppressDataEvents or FormLoading, themselves or
  // through cmdBuildChart_Click.
  connect(cboType, &QComboBox::currentIndexChanged, this, &frmResults::cboType_Click);
  connect(cboYr, &QComboBox::currentIndexChanged, this, &frmResults::cboYr_Click);
  connect(cboX, &QComboBox::currentIndexChanged, this, &frmResults::CboX_Click);
  connect(cboXLong, &QComboBox::currentIndexChanged, this, &frmResults::SyncXAxisCombos);
  connect(CboChartType, &QComboBox::currentIndexChanged, this, &frmResults::ChangeChartType);
  connect(cboLineWidth, &QComboBox::currentIndexChanged, this, &frmResults::ApplyLineWidth);
  connect(cboStdChart, &QComboBox::currentIndexChanged, this, &frmResults::LoadStandardChart);
  connect(cboCustomChart, &QComboBox::currentIndexChanged, this, &frmResults::LoadCustomChart);
  // The index is captured by value, so each button passes its own position to ManageCustomChart: 0
  // for Save, 1 for Save as and 2 for Delete.
  for (int i = 0; i < 3; ++i)
    connect(cmdCustomChart[i], &QPushButton::clicked, this, [this, i] { ManageCustomChart(i); });
  // textEdited fires for typing but not for setText, so dates written by cboYr_Click do not enable
  // the button.
  connect(txtFromDate, &QLineEdit::textEdited, this, [this] { cmdApplyFilter->setEnabled(true); });
  connect(txtToDate, &QLineEdit::returnPressed, this, &frmResults::cmdApplyFilter_Click);
  connect(trvinfo, &qt::TreeView::NodeClick, this, &frmResults::ToggleTreeNode);
  // A changed tick arrives as itemChanged. One ticked entry is enough to allow a build; taking the
  // last tick away does not disable the button here.
  connect(ListMsd, &QListWidget::itemChanged, this, [this] {
    for (int i = 0; i < ListMsd->count(); ++i)
      if (ListMsd->item(i)->checkState() == Qt::Checked) cmdBuildChart->setEnabled(true);
  });
  connect(SSTab1, &QTabWidget::currentChanged, this, &frmResults::SwitchResultsTab);
  Fg_Results->installEventFilter(this);
}

std::string frmResults::DictionaryPath() const { return ProgramFilePath(kDictionaryDbName); }

// The part of creation that can fail: it sets up the tree roots, fills the lists and looks for the
// dictionary file. A return of false makes Create discard the window.
bool frmResults::InitResultsForm() {
  trvinfo->AddImage("uncheck", TickIcon(false));
  trvinfo->AddImage("checked", TickIcon(true));
  // Other methods reach the three roots by position: Node(1) holds the experiments, Node(2) the
  // modules with their fields and Node(3) the layers. A node added before them, or another order,
  // would shift all of these lookups.
  trvinfo->AddNode("", "Exp", "Experiments", kUnticked);
  // This root is added without a tick image, and ToggleTreeNode leaves it unticked. Grownodes
  // hangs the module nodes under its key "Mod".
  trvinfo->SetKey(trvinfo->AddNode("", "", "Module"), "Mod");
  trvinfo->AddNode("", "Lay", "Layers", kUnticked);
  // Held until the method returns, so that filling the lists below neither reloads the fields nor
  // starts a build before an experiment is there.
  FlagHolder loading(FormLoading);
  resize(1150, 850);
  ui::DoEvents();
  CboChartType->addItems({"Bar", "Line", "XY"});
  // The item data is the pen width in tenths: the 25 of Medium becomes 2.5 in ApplyLineWidth and
  // ApplyChartData.
  cboLineWidth->addItem("Thin", 10);
  cboLineWidth->addItem("Medium", 25);
  cboLineWidth->addItem("Thick", 50);
  cboLineWidth->setCurrentIndex(1);
  CboChartType->setCurrentIndex(2);
  chk3D = 0;
  SSTab1->setCurrentIndex(1);
  std::string ddb = DictionaryPath();
  if (!FileExists(ddb)) {
    ui::MsgBox("System file not found: " + ddb + "'.  Cannot continue.", ui::Buttons::OK,
               ui::Icon::Exclamation);
    return false;
  }
  setWindowTitle(" Connecting...");
  ui::DoEvents();
  for (int i = 0; i < 12; ++i) {
    // With the three roots in place the keys run from "lay4" to "lay15".
    std::string key = "lay" + std::to_string(trvinfo->NodeCount() + 1);
    trvinfo->AddNode("Lay", Q(key), kLayerTexts[i], kUnticked);
  }
  ReadChartLists();
  ui::DoEvents();
  cboType->addItems({"Daily", "Seasonal"});
  cboType->setCurrentIndex(0);
  Chart1->SetLegendVisible(true);
  return true;
}

// Reads both chart files anew. Item i of each list belongs to element i of stdCharts_ or
// customCharts_, which holds because items and elements come from one vector in one order. A file
// that is missing or unreadable leaves its list empty without a message.
void frmResults::ReadChartLists() {
  cboStdChart->clear();
  cboCustomChart->clear();
  stdCharts_.clear();
  customCharts_.clear();
  auto read = [](const char* name, std::vector<results::ChartDefinition>& out,
                 QComboBox* list) {
    std::string path = PathNoCase(ProgramFolder(), name);
    if (!FileExists(path)) return;
    try {
      db::Connection conn(ConnectionText(path), db::Connection::Mode::ReadOnly);
      out = results::ReadChartList(conn);
    } catch (const std::exception&) {
      out.clear();  // an unreadable chart file leaves its list empty, as a missing one
    }
    FlagHolder hold(SuppressDataEvents);
    for (const auto& d : out) list->addItem(Q(d.title));
    // A combo box selects the first item added to it while empty; index -1 takes that back, so no
    // chart appears chosen.
    list->setCurrentIndex(-1);
  };
  read(kSystemDbName, stdCharts_, cboStdChart);
  read(kUserDbName, customCharts_, cboCustomChart);
}

// ---- Experiments ---------------------------------------------------------------

double frmResults::ExpIdValue() const { return Val(lblExpID); }

// Reloads on a real change of the id only. To read the same experiment again, as after a run,
// ShowRunExperiments sets lblExpID and calls lblExpID_Change itself.
void frmResults::SetExpID(const std::string& text) {
  if (text == lblExpID) return;
  lblExpID = text;
  lblExpID_Change();
}

// Starts at the node count plus one and counts up until the key is free, because removing nodes
// lowers the count and can bring back a number still in use. With 20 nodes and "Exp21" taken, the
// result is "Exp22".
std::string frmResults::UniqueKey(const std::string& stem) const {
  int n = trvinfo->NodeCount() + 1;
  std::string key = stem + std::to_string(n);
  while (trvinfo->NodeByKey(Q(key))) key = stem + std::to_string(++n);
  return key;
}

// The number before the title is the node's place among the experiments, so the first reads "1: "
// and the title. The tool tip repeats the text in full because the tree may elide it.
QTreeWidgetItem* frmResults::AddExperimentNode(const std::string& title, int image) {
  QTreeWidgetItem* root = trvinfo->Node(1);
  std::string text = std::to_string(root->childCount() + 1) + ": " + title;
  QTreeWidgetItem* node = trvinfo->AddNode("Exp", Q(UniqueKey("Exp")), Q(text), image);
  if (node) node->setToolTip(0, Q(text));
  return node;
}

// The position returned serves ListExpID, ListXdbFile and the experiment nodes alike. Paths are
// first compared as text, and SameFile is asked only when the texts differ. The ids must match as
// text, not as numbers.
std::optional<std::size_t> frmResults::EntryOf(const std::string& xdbFile,
                                               const std::string& idText) const {
  // Ids are unique in their file only: a copy of a file keeps its ids.
  const std::size_t n = std::min(ListExpID.size(), ListXdbFile.size());
  for (std::size_t p = 0; p < n; ++p)
    if (ListExpID[p] == idText &&
        (ListXdbFile[p] == xdbFile || datafiles::SameFile(ListXdbFile[p], xdbFile)))
      return p;
  return std::nullopt;
}

// Replaces the last four characters, so Farm.Xdb gives Farm.Rdb; a shorter name is returned as it
// is. If no file has that exact name, PathNoCase gets a try. The path may still name no file, so
// both callers test it with FileExists.
std::string frmResults::ResultsPathOf(const std::string& xdbFile) const {
  if (xdbFile.size() < 4) return xdbFile;
  std::string path = xdbFile.substr(0, xdbFile.size() - 4) + ".Rdb";
  if (FileExists(path)) return path;
  std::string folder, name;
  bool exists = false;
  SplitPath(path, folder, name, exists);
  return name.empty() ? path : PathNoCase(folder, name);
}

std::string frmResults::ExperimentResultsFile(std::size_t p) const {
  // Each experiment's results lie in the results file of its own experiment file.
  if (p < ListXdbFile.size()) {
    std::string own = ResultsPathOf(ListXdbFile[p]);
    if (FileExists(own)) return own;
  }
  // Without a results file of its own, the experiment's id is looked up in the results file the
  // window shows at present.
  return lblRdbFile;
}

void frmResults::ShowError(const std::string& what, const std::exception& e) {
  // What failed, then the cause in plain words with the file once.
  ui::MsgBox(db::FailureText(what, e), ui::Buttons::OK, ui::Icon::Exclamation);
}

// Loads the experiment named by lblExpID: its entry, its results file, the years, the result type
// and at last the fields. Every return goes through finish, which clears SuppressDataEvents and
// the busy pointer; a return that skipped it would leave builds blocked.
void frmResults::lblExpID_Change() {
  SuppressDataEvents = true;
  ui::SetBusyPointer(true);
  SetGridVisible(false);
  auto finish = [] {
    SuppressDataEvents = false;
    ui::SetBusyPointer(false);
  };
  if (ListXdbFile.empty()) return finish();
  // The results file of the experiment's own file: that of the last
  // experiment node, which is the experiment loaded whenever a window loads
  // its first; a window that shows another of its experiments (a run of
  // several shows its first) takes that one's.
  std::size_t last = static_cast<std::size_t>(std::max(0, trvinfo->Node(1)->childCount() - 1));
  // With no experiment node the max above yields 0, and this limit keeps the index inside
  // ListXdbFile should there be more nodes than files.
  last = std::min(last, ListXdbFile.size() - 1);
  // The entry the window was told to show (an experiment is known by its
  // file and its id together), else the first entry of the id.
  if (shownEntry_ && *shownEntry_ < ListXdbFile.size() && *shownEntry_ < ListExpID.size() &&
      ListExpID[*shownEntry_] == lblExpID)
    last = *shownEntry_;
  else if (const auto own = std::find(ListExpID.begin(), ListExpID.end(), lblExpID);
           own != ListExpID.end())
    last = std::min(static_cast<std::size_t>(own - ListExpID.begin()), ListXdbFile.size() - 1);
  // Remembered so that the next load of the same id stays with this entry instead of falling back
  // to the first one with that id.
  shownEntry_ = last;
  lblRdbFile = ResultsPathOf(ListXdbFile[last]);
  if (!FileExists(lblRdbFile)) {
    // The busy pointer is taken off before the message opens, as the box waits for the user;
    // finish clears it again without harm.
    ui::SetBusyPointer(false);
    ui::MsgBox("Results file not found: " + lblRdbFile, ui::Buttons::OK, ui::Icon::Exclamation);
    return finish();
  }
  try {
    db::Connection rdb(ConnectionText(lblRdbFile), db::Connection::Mode::ReadOnly);
    double id = ExpIdValue();
    // The daily count decides the course. With daily rows the year list is refilled; without them,
    // seasonal rows switch the window to Seasonal; with neither, the user is told and the fields
    // are left as they are.
    long daily = static_cast<long>(
        rdb.QueryValue("SELECT COUNT(*) FROM [Results] WHERE [ExpID] = ?", {id}).AsInteger());
    if (daily > 0) {
      db::Recordset years(rdb,
                          "SELECT DISTINCT [Year] FROM [Results] WHERE [ExpID] = ? AND [Year] IS "
                          "NOT NULL ORDER BY [Year]",
                          {id});
      cboYr->clear();
      cboYr->addItem("All");
      for (; !years.Eof(); years.MoveNext()) cboYr->addItem(Q(Trim(years.GetValue(0).ToText())));
      cboYr->setCurrentIndex(0);
      // Index 0 is "All", for which the handler clears both date boxes and the X axis limits, so a
      // newly loaded experiment starts without a filter.
      cboYr_Click();
    } else {
      long seasonal = static_cast<long>(
          rdb.QueryValue("SELECT COUNT(*) FROM [Results_Seasonal] WHERE [ExpID] = ?", {id})
              .AsInteger());
      if (seasonal == 0) {
        ui::SetBusyPointer(false);
        ui::MsgBox(
            "There are no results for the current experiment, you need to run the experiment "
            "first.",
            ui::Buttons::OK, ui::Icon::Information);
        return finish();
      }
      // Index 1 is Seasonal and chart type 0 is Bar. While SuppressDataEvents is set, the type
      // handler returns at once and the chart handler changes the style without building.
      cboType->setCurrentIndex(1);
      CboChartType->setCurrentIndex(0);
    }
  } catch (const std::exception& e) {
    ui::SetBusyPointer(false);
    ShowError("The results file could not be read.", e);
    return finish();
  }
  // Comes last because it reads the type and year chosen above and opens lblRdbFile.
  SetFieldList();
  ui::DoEvents();
  finish();
}

void frmResults::AddExpFromMDIList() {
  if (MainFrame* mdi = MainWindow()) AddExperiments(mdi->lblXdbFile, mdi->ListExpID, mdi->ListExpTitle);
}

// Shows the experiments of a finished run: it notes the user's choices, adds the run's
// experiments, loads the first of them from its file, puts the choices back where they still fit,
// and builds the chart if a field or measured entry is ticked.
void frmResults::ShowRunExperiments() {
  MainFrame* mdi = MainWindow();
  if (!mdi || mdi->ListExpID.empty()) return;
  const std::string first = mdi->ListExpID.front();
  // What the user chose, which loading another experiment resets: the
  // field nodes are made anew, the year list refilled, the filter removed,
  // the X axis set to Date.
  std::set<QString> tickedFields, openModules;
  QTreeWidgetItem* modules = trvinfo->Node(2);
  for (int m = 0; m < modules->childCount(); ++m) {
    QTreeWidgetItem* module = modules->child(m);
    // Modules are remembered by their text and fields by their key. Grownodes gives a module node
    // a fresh key at each load, so the old one would not be found again, whereas a field's key is
    // its column name.
    if (module->isExpanded()) openModules.insert(module->text(0));
    for (int f = 0; f < module->childCount(); ++f)
      if (trvinfo->ImageOf(module->child(f)) == kTicked)
        tickedFields.insert(trvinfo->KeyOf(module->child(f)));
  }
  const bool modulesOpen = modules->isExpanded();
  // Index 0 is "All" and counts as no year chosen, which leaves the typed dates to decide further
  // down.
  const QString year = cboYr->currentIndex() > 0 ? cboYr->currentText() : QString();
  const QString from = txtFromDate->text(), to = txtToDate->text();
  const QString xAxis = cboX->currentText();
  bool anyMsd = false;
  for (int i = 0; i < ListMsd->count(); ++i)
    anyMsd = anyMsd || ListMsd->item(i)->checkState() == Qt::Checked;

  const std::string xdbFile = mdi->lblXdbFile;
  // An empty window loads the experiment once, below, not also as it is
  // added (which would say twice that it has no results).
  if (ExpIdValue() == 0) lblExpID = first;
  AddExperiments(xdbFile, mdi->ListExpID, mdi->ListExpTitle);
  // The batch's experiment in the batch's file: another file's experiment
  // of the same id (a copy of the file keeps its ids) is not the batch's.
  const std::optional<std::size_t> at = EntryOf(xdbFile, first);
  QTreeWidgetItem* experiments = trvinfo->Node(1);
  // The entry's position is used as a child index, which holds because AddExperiments appends the
  // node and the list entries together.
  if (!at || static_cast<int>(*at) >= experiments->childCount()) return;
  const int shown = static_cast<int>(*at);
  // Just the experiment shown keeps its tick, so the build at the end charts this one alone,
  // whatever was ticked before.
  for (int i = 0; i < experiments->childCount(); ++i)
    trvinfo->SetImage(experiments->child(i), i == shown ? kTicked : kUnticked);
  // A window opened on one experiment takes the caption of the one it shows.
  if (windowTitle().startsWith("Results: ") && !mdi->ListExpTitle.empty())
    setWindowTitle(Q("Results: " + mdi->ListExpTitle.front()));
  // The experiment's results as the run left them, read anew also when the
  // window showed it already.
  lblXdbFile = xdbFile;
  // Assigned directly because SetExpID returns early for an unchanged id, and the results have to
  // be read again even then.
  lblExpID = first;
  // Must be set before the load: lblExpID_Change prefers this entry, and without it would take the
  // first one with the id, which may belong to another file.
  shownEntry_ = *at;
  lblExpID_Change();

  {
    // Held while ticks and X axis are put back, since selecting the axis would otherwise build the
    // chart at once, before the time filter is restored.
    FlagHolder hold(SuppressDataEvents);
    modules = trvinfo->Node(2);
    modules->setExpanded(modulesOpen);
    for (int m = 0; m < modules->childCount(); ++m) {
      QTreeWidgetItem* module = modules->child(m);
      if (openModules.contains(module->text(0))) module->setExpanded(true);
      for (int f = 0; f < module->childCount(); ++f)
        if (tickedFields.contains(trvinfo->KeyOf(module->child(f))))
          trvinfo->SetImage(module->child(f), kTicked);
    }
    if (!xAxis.isEmpty()) SelectXAxis(xAxis);
  }
  // The time filter: the year chosen when the experiment has it, else the
  // dates typed, applied when they make a filter.
  const int yearAt = year.isEmpty() ? -1 : cboYr->findText(year, Qt::MatchExactly);
  if (yearAt > 0) {
    cboYr->setCurrentIndex(yearAt);  // its handler applies the year
  } else if (!Trim(S(from)).empty() || !Trim(S(to)).empty()) {
    std::int32_t fromDay = 0, toDay = 0;
    // Checked here silently first; cmdApplyFilter_Click alone would open a message about dates the
    // user did not just enter.
    if (results::CheckTimeFilter(S(from), S(to), fromDay, toDay).ok) {
      txtFromDate->setText(from);
      txtToDate->setText(to);
      cmdApplyFilter_Click();
    }
  }
  experiments->setExpanded(true);
  trvinfo->setCurrentItem(experiments->child(shown));
  trvinfo->scrollToItem(experiments->child(shown));
  bool anyField = false;
  for (int i : Fieldcount()) anyField = anyField || trvinfo->ImageOf(trvinfo->Node(i)) == kTicked;
  // Field ticks were restored above, and the measured entries kept theirs through the load. With
  // neither there is nothing to draw, and a build would only raise a message.
  if (anyField || anyMsd) cmdBuildChart_Click();
}

// Appends the experiments that EntryOf does not know yet, each with its node, id and file in step,
// and lists their measured fields. An id without a title gets an empty one.
void frmResults::AddExperiments(const std::string& xdbFile, const std::vector<std::string>& expIds,
                                const std::vector<std::string>& expTitles) {
  if (expIds.empty()) return;
  for (std::size_t i = 0; i < expIds.size(); ++i) {
    const std::string& id = expIds[i];
    // Known by file and id: the same id of another file is another experiment.
    if (EntryOf(xdbFile, id)) continue;
    AddExperimentNode(i < expTitles.size() ? expTitles[i] : "", kUnticked);
    ListExpID.push_back(id);
    ListXdbFile.push_back(xdbFile);
    // This ticks the first experiment node, not the one just added; new nodes come in unticked.
    trvinfo->SetImage(trvinfo->Node(1)->child(0), kTicked);
    AddMsdData(xdbFile, Val(id));
    // A window without an experiment loads the first one added. shownEntry_ has to be set before
    // SetExpID, because the load that SetExpID starts reads it.
    if (ExpIdValue() == 0) {
      shownEntry_ = ListExpID.size() - 1;
      SetExpID(id);
    }
  }
  if (trvinfo->Node(1)->childCount() > 1) SelectXAxis("Date");
}

namespace {

// The distinct measured field names of an experiment in its experiment file,
// in the order the database returns them. Throws when the file cannot be read.
std::vector<std::string> MeasuredFieldsOf(db::Connection& xdb, double expId) {
  db::Recordset rs(xdb,
                   "SELECT DISTINCT [FieldName] FROM [Measured_Data] WHERE [ExpID] = ? AND "
                   "[FieldName] IS NOT NULL",
                   {expId});
  std::vector<std::string> names;
  for (; !rs.Eof(); rs.MoveNext()) names.push_back(rs.GetValue(0).ToText());
  return names;
}

}  // namespace

// The entry, its file and its experiment id are appended together: BuildChart and RefreshMsdData
// use the entry's row as the index into ListMsdXdbFile and ListMsdExpID.
void frmResults::AppendMsdEntry(const std::string& field, const std::string& xdbFile,
                                double expId) {
  auto* item = new QListWidgetItem(Q(field));
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
  ListMsd->addItem(item);
  ListMsdXdbFile.push_back(xdbFile);
  ListMsdExpID.push_back(IdText(expId));
}

void frmResults::AddMsdData(const std::string& xdbFile, double expId) {
  // A missing experiment file is passed over without a message; a file that is there but fails to
  // read is reported below.
  if (!FileExists(xdbFile)) return;
  try {
    db::Connection xdb(ConnectionText(xdbFile), db::Connection::Mode::ReadOnly);
    for (const std::string& field : MeasuredFieldsOf(xdb, expId))
      AppendMsdEntry(field, xdbFile, expId);
  } catch (const std::exception& e) {
    ShowError("The measured data of the experiment could not be read.", e);
  }
}

// Adds the measured fields that have appeared in the experiment files since they were last read.
// It removes and reorders nothing, so the user's ticks and the rows of existing entries stay
// valid.
void frmResults::RefreshMsdData() {
  if (FormLoading || SuppressDataEvents) return;
  // The entries listed, by file, experiment and name; the file compares
  // names without regard to case, and so does the list.
  auto key = [](const std::string& xdbFile, const std::string& idText, const QString& field) {
    // The line breaks keep the parts apart: id 1 with field "2X" and id 12 with field "X" would
    // otherwise give the same key.
    return xdbFile + '\n' + idText + '\n' + S(field.toCaseFolded());
  };
  std::set<std::string> listed;
  for (int i = 0; i < ListMsd->count(); ++i)
    listed.insert(key(ListMsdXdbFile[i], ListMsdExpID[i], ListMsd->item(i)->text()));
  // One connection per experiment file, however many of its experiments
  // the window lists; the entries of a file that cannot be read stay as
  // they are, without a message each time the window comes forward.
  std::map<std::string, std::unique_ptr<db::Connection>> files;
  std::set<std::string> unreadable;
  const std::size_t n = std::min(ListExpID.size(), ListXdbFile.size());
  for (std::size_t p = 0; p < n; ++p) {
    const std::string& xdbFile = ListXdbFile[p];
    if (unreadable.contains(xdbFile)) continue;
    const double expId = Val(ListExpID[p]);
    std::vector<std::string> fields;
    try {
      // The first visit to a file makes an empty slot here, which is then filled with a
      // connection; later experiments of that file find it open.
      std::unique_ptr<db::Connection>& xdb = files[xdbFile];
      if (!xdb) {
        if (!FileExists(xdbFile)) {
          unreadable.insert(xdbFile);
          continue;
        }
        xdb = std::make_unique<db::Connection>(ConnectionText(xdbFile),
                                               db::Connection::Mode::ReadOnly);
      }
      fields = MeasuredFieldsOf(*xdb, expId);
    } catch (const std::exception&) {
      unreadable.insert(xdbFile);
      continue;
    }
    const std::string idText = IdText(expId);
    // insert reports whether the key was new, so a field is appended once even if the query
    // returns it in two spellings that differ in case.
    for (const std::string& field : fields)
      if (listed.insert(key(xdbFile, idText, Q(field))).second)
        AppendMsdEntry(field, xdbFile, expId);
  }
}

// ---- Field tree and lists ------------------------------------------------------

void frmResults::Grownodes(const std::string& tName, const std::string& tName2) {
  // The tree's present keys count as taken, so a field already shown gets no second node.
  // SetFieldList therefore removes the old module nodes first; otherwise their fields would be
  // held back.
  std::vector<std::string> keys;
  for (int i = 1; i <= trvinfo->NodeCount(); ++i) {
    QString k = trvinfo->KeyOf(trvinfo->Node(i));
    if (!k.isEmpty()) keys.push_back(S(k));
  }
  db::Connection ddb(ConnectionText(DictionaryPath()), db::Connection::Mode::ReadOnly);
  for (const auto& m : results::GrowNodes(ddb, tName, tName2, keys)) {
    std::string modKey = UniqueKey("Mod");
    trvinfo->AddNode("Mod", Q(modKey), Q(m.name), kUnticked);
    for (const auto& f : m.fields) trvinfo->AddNode(Q(modKey), Q(f.key), Q(f.text), kUnticked);
  }
}

// Returns node indexes, not a number: the fields two levels below the modules root, in tree order.
// Callers use them at once, before nodes are added or removed.
std::vector<int> frmResults::Fieldcount() const {
  std::vector<int> out;
  QTreeWidgetItem* mod = trvinfo->Node(2);
  for (int m = 0; m < mod->childCount(); ++m)
    for (int f = 0; f < mod->child(m)->childCount(); ++f)
      out.push_back(trvinfo->IndexOf(mod->child(m)->child(f)));
  return out;
}

// Renews everything that depends on the experiment and the result type: module and field nodes,
// both X axis lists and the chart, which is emptied because its series belong to the former
// fields. Field ticks are lost, which is why ShowRunExperiments saves them beforehand.
void frmResults::SetFieldList() {
  if (ExpIdValue() <= 0) return;
  ui::BusyPointer busy;
  QString caption = windowTitle();
  setWindowTitle("Accessing field data...");
  SuppressDataEvents = true;
  chart_.Clear();
  Chart1->ClearData();
  Chart1->Refresh();
  QTreeWidgetItem* mod = trvinfo->Node(2);
  while (mod->childCount() > 0) trvinfo->RemoveNode(mod->child(mod->childCount() - 1));
  cboX->clear();
  cboXLong->clear();
  ListUnits.clear();
  int type = cboType->currentIndex();
  if (type >= 0) {
    std::string mainTable = type == 0 ? "Results" : "Results_Seasonal";
    // Seasonal results are read without a layer table; the empty name makes the layer step below
    // drop out.
    std::string layerTable = type == 0 ? "Results_Layer" : "";
    try {
      // Has to run before LoadTableFields, which adds a node of its own for a numeric column whose
      // key is not in the tree yet.
      Grownodes(mainTable, layerTable);
      db::Connection ddb(ConnectionText(DictionaryPath()), db::Connection::Mode::ReadOnly);
      results::MainFieldLists lists = results::ReadMainFields(ddb, mainTable, layerTable);
      if (!lists.main.empty()) LoadTableFields(lists.main, mainTable, true);
      if (!layerTable.empty() && !lists.layer.empty())
        LoadTableFields(lists.layer, layerTable, false);
    } catch (const std::exception& e) {
      ShowError("The result fields could not be read.", e);
    }
  }
  SuppressDataEvents = false;
  setWindowTitle(caption);
  bool anyMsd = false;
  for (int i = 0; i < ListMsd->count(); ++i)
    anyMsd = anyMsd || ListMsd->item(i)->checkState() == Qt::Checked;
  // The field nodes are new and unticked, so a ticked measured entry is the one thing left that a
  // build could draw.
  if (!anyMsd) cmdBuildChart->setEnabled(false);
}

// Takes the columns from a query on the results file, not from the dictionary alone, so the X axis
// lists offer what the table really has. The main table fills both lists; the layer table is read
// with isMain false and adds nothing to them.
void frmResults::LoadTableFields(std::vector<std::string> fields, const std::string& tableName,
                                 bool isMain) {
  db::Connection rdb(ConnectionText(lblRdbFile), db::Connection::Mode::ReadOnly);
  std::vector<std::string> cols = results::TableColumns(rdb, tableName);
  // The entry "All" holds no number and gives 0, which FieldListQuery takes as no limit on the
  // year.
  int year = static_cast<int>(Val(S(cboYr->currentText())));
  results::Query q = results::FieldListQuery(cols, tableName, fields, ExpIdValue(), year);
  if (q.sql.empty()) return;
  db::Recordset rs(rdb, q.sql, q.params);
  // With no rows for the experiment nothing is added, and the X axis lists stay as SetFieldList
  // cleared them.
  if (rs.RecordCount() == 0) return;
  db::Connection ddb(ConnectionText(DictionaryPath()), db::Connection::Mode::ReadOnly);
  std::map<std::string, results::DictRow> dict = results::ReadDictTable(ddb, tableName);
  for (int i = 0; i < rs.FieldCount(); ++i) {
    const std::string& name = rs.FieldName(i);
    auto it = dict.find(name);
    bool found = it != dict.end();
    if (isMain) {
      cboX->addItem(Q(name));
      // Each column adds one item to both lists, even when the dictionary has no short name for
      // it; skipping one would shift the indexes the lists share.
      cboXLong->addItem(Q(found && it->second.shortName ? *it->second.shortName : name));
    }
    if (results::IsNumericColumn(rs.FieldType(i))) {
      if (!trvinfo->NodeByKey(Q(name)))
        trvinfo->AddNode(trvinfo->KeyOf(trvinfo->Node(4)), Q(name), Q(name), kUnticked);
      ListUnits.push_back(found && it->second.units ? *it->second.units : "");
    }
  }
  ui::DoEvents();
  int date = cboX->findText("Date", Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (date >= 0) {
    cboX->setCurrentIndex(date);
    cboXLong->setCurrentIndex(date);
  } else if (isMain) {
    // The lists select their first item when filled; without Date none is chosen.
    cboX->setCurrentIndex(-1);
    cboXLong->setCurrentIndex(-1);
  }
}

// Takes the column name as held in cboX, not the short name on show. Returns false and changes
// nothing when the column is not listed.
bool frmResults::SelectXAxis(const QString& name) {
  int i = cboX->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (i < 0) return false;
  cboX->setCurrentIndex(i);
  cboXLong->setCurrentIndex(i);
  return true;
}

void frmResults::ToggleTreeNode(QTreeWidgetItem* node) {
  cmdBuildChart->setEnabled(true);
  // A click on the modules root enables the build button but changes no tick.
  if (!node || node == trvinfo->Node(2)) return;
  int image = trvinfo->ImageOf(node) == kUnticked ? kTicked : kUnticked;
  if (node->childCount() >= 1) node->setExpanded(true);
  trvinfo->SetImage(node, image);
  if (node->childCount() >= 2) {
    for (int i = 0; i < node->childCount(); ++i) trvinfo->SetImage(node->child(i), image);
  } else if (node->childCount() == 1) {
    QTreeWidgetItem* c = node->child(0);
    trvinfo->SetImage(c, trvinfo->ImageOf(c) == kUnticked ? kTicked : kUnticked);
  }
}

void frmResults::cmdSelectField_Click(int index) {
  if (index != 0) return;
  FlagHolder hold(SuppressDataEvents);
  for (int i : Fieldcount()) trvinfo->SetImage(trvinfo->Node(i), kTicked);
}

// Index 1 drops the module ticks and hides chart and grid; index 2 renews the field list.
// cmdClear_Click uses the first and cboType_Click the second.
void frmResults::cmdSelectModule_Click(int index) {
  if (index == 1) {
    FlagHolder hold(SuppressDataEvents);
    QTreeWidgetItem* mod = trvinfo->Node(2);
    // Unticks the module nodes but not the fields below them; cmdClear_Click has unticked those
    // itself before it comes here.
    for (int i = 0; i < mod->childCount(); ++i) trvinfo->SetImage(mod->child(i), kUnticked);
    ListUnits.clear();
    SetChartVisible(false);
    SetGridVisible(false);
  } else if (index == 2) {
    SetFieldList();
  }
}

// ---- Time filter ---------------------------------------------------------------

bool frmResults::CheckTimeFilter(std::string& timeFilter, std::int32_t& fromJulDate,
                                 std::int32_t& toJulDate) {
  results::TimeFilterCheck c = results::CheckTimeFilter(S(txtFromDate->text()),
                                                        S(txtToDate->text()), fromJulDate,
                                                        toJulDate);
  // Empty unless both boxes hold dates, which RunBuild takes as no range. On a refusal the focus
  // goes to the box that failed.
  timeFilter = c.timeFilter;
  if (!c.ok) {
    ui::MsgBox(c.message, ui::Buttons::OK, ui::Icon::Exclamation);
    (c.failedBox == 1 ? txtFromDate : txtToDate)->setFocus();
  }
  return c.ok;
}

// Sets the limits of the X axis only. Rows are filtered by the next build, when RunBuild reads the
// date boxes again.
void frmResults::cmdApplyFilter_Click() {
  std::int32_t from = 0, to = 0;
  std::string filter;
  if (!CheckTimeFilter(filter, from, to)) return;
  // The range fixes an X axis of dates only; an empty box leaves its end free.
  qt::AxisStyle x = Chart1->Axis(qt::ChartAxis::X);
  x.min.reset();
  x.max.reset();
  if (Chart1->ChartType() == 16 && cboX->currentText() == "Date") {
    if (!Trim(S(txtFromDate->text())).empty()) x.min = DecimalYear(from);
    if (!Trim(S(txtToDate->text())).empty()) x.max = DecimalYear(to);
  }
  Chart1->SetAxis(qt::ChartAxis::X, x);
  Chart1->Refresh();
  cmdRemoveFilter->setEnabled(true);
}

void frmResults::cmdRemoveFilter_Click() {
  txtFromDate->clear();
  txtToDate->clear();
  // Selecting index 0 runs cboYr_Click, which calls this method once more; the test for index 0
  // ends that second round without a further change.
  if (cboYr->count() > 0 && cboYr->currentIndex() != 0) cboYr->setCurrentIndex(0);
  qt::AxisStyle x = Chart1->Axis(qt::ChartAxis::X);
  x.min.reset();
  x.max.reset();
  Chart1->SetAxis(qt::ChartAxis::X, x);
  Chart1->Refresh();
}

// Turns the chosen year into a date range: 1992 fills the boxes with 1/1/1992 and 12/31/1992 and
// applies them. The index is -1 while the list is being cleared, and then nothing happens.
void frmResults::cboYr_Click() {
  int i = cboYr->currentIndex();
  if (i < 0) return;
  if (i == 0) return cmdRemoveFilter_Click();
  txtFromDate->setText("1/1/" + cboYr->currentText());
  txtToDate->setText("12/31/" + cboYr->currentText());
  cmdApplyFilter_Click();
}

// ---- Chart style and options ---------------------------------------------------

void frmResults::cboType_Click() {
  if (FormLoading || SuppressDataEvents) return;
  int i = cboType->currentIndex();
  if (i == 0) {
    cmdSelectModule_Click(2);
    // SetFieldList leaves SuppressDataEvents cleared, so it is held again here: changing the style
    // would otherwise start a build for fields that are not ticked yet.
    FlagHolder hold(SuppressDataEvents);
    CboChartType->setCurrentIndex(2);
  } else if (i == 1) {
    SetFieldList();
    FlagHolder hold(SuppressDataEvents);
    CboChartType->setCurrentIndex(0);
  }
}

void frmResults::ChangeChartType() {
  int code = 0;
  results::GetChartType(S(CboChartType->currentText()), chk3D, code);
  Chart1->SetChartType(code);
  // Codes 0 and 1 are the two bar forms and 2 and 3 the two line forms, so code <= 1 means Bar and
  // what remains besides 16 means Line.
  chart_.style = code == 16  ? results::ChartStyle::XY
                 : code <= 1 ? results::ChartStyle::Bar
                             : results::ChartStyle::Line;
  // The chart is built again, not just restyled, because an XY chart gives each series a pair of
  // columns and the data grid has to be laid out to match.
  if (!SuppressDataEvents && !FormLoading) cmdBuildChart_Click();
}

// Changes the control's type without a build: 3D turns Bar from 1 to 0 and Line from 3 to 2, and
// neither step alters chart_.style or the data layout.
void frmResults::Toggle3D() {
  int code = 0;
  results::GetChartType(S(CboChartType->currentText()), chk3D, code);
  if (!Chart1->SetChartType(code)) {
    ui::MsgBox("The selected chart type is not valid.", ui::Buttons::OK, ui::Icon::Exclamation);
    return;
  }
  Chart1->Refresh();
}

// Reads each series' present style and alters just the width, so legend, axis and markers stay.
// ApplyChartData takes the width from the same box, so the next build keeps it.
void frmResults::ApplyLineWidth() {
  double width = cboLineWidth->currentData().toDouble() / 10.0;
  for (auto& [col, s] : chart_.series) {
    qt::SeriesStyle st = Chart1->Series(col);
    st.penWidth = width;
    Chart1->SetSeries(col, st);
  }
  Chart1->Refresh();
}

void frmResults::cmdClear_Click() {
  for (int i = 1; i <= trvinfo->NodeCount(); ++i) {
    QTreeWidgetItem* n = trvinfo->Node(i);
    // Nodes whose image is 0 are passed over, so a node without a tick box does not gain one.
    if (trvinfo->ImageOf(n) != 0) trvinfo->SetImage(n, kUnticked);
  }
  cmdSelectModule_Click(1);
  for (int i = 0; i < ListMsd->count(); ++i) ListMsd->item(i)->setCheckState(Qt::Unchecked);
  // Comes after the entries are unticked: each change fires itemChanged, whose handler enables the
  // button again while another entry is still ticked.
  cmdBuildChart->setEnabled(false);
}

// ---- Build Chart ---------------------------------------------------------------

void frmResults::CboX_Click() {
  if (SuppressDataEvents || cboX->currentIndex() < 0) return;
  for (int i : Fieldcount()) {
    // A new X axis redraws only when a field is ticked; without one the build would answer with a
    // message the user did not ask for.
    if (trvinfo->ImageOf(trvinfo->Node(i)) == kTicked) return cmdBuildChart_Click();
  }
}

// Setting cboX makes its own signal run CboX_Click. When both lists already agree no signal would
// come, so the handler is called directly.
void frmResults::SyncXAxisCombos() {
  int i = cboXLong->currentIndex();
  if (cboX->currentIndex() == i) CboX_Click();
  else cboX->setCurrentIndex(i);
}

// Because of this test, handlers may call the method freely while lists are being filled. Newly
// imported measured fields are listed before the build reads the list.
void frmResults::cmdBuildChart_Click() {
  if (SuppressDataEvents || FormLoading) return;
  RefreshMsdData();
  RunBuild();
}

// Checks the selections, plans the queries, runs them and hands each result to the grid and, on
// the Chart page, to the chart. Refusals up to the plan return before anything is hidden, so the
// previous chart stays. After that point an early return has to call endWork.
void frmResults::RunBuild() {
  // Ticked fields, experiments, layers and measured data.
  std::vector<results::PlanField> ticked;
  for (int i : Fieldcount()) {
    QTreeWidgetItem* n = trvinfo->Node(i);
    if (trvinfo->ImageOf(n) == kTicked) ticked.push_back({S(trvinfo->KeyOf(n)), S(n->text(0))});
  }
  QTreeWidgetItem* exps = trvinfo->Node(1);
  // May tick the only experiment itself, so it must run before the experiment ticks are collected
  // below.
  if (!TickExperimentToChart(exps)) return;
  if (Fieldcount().empty()) {
    ui::MsgBox("Fields must be selected to be inculded in the chart.", ui::Buttons::OK,
               ui::Icon::Information);
    return;
  }
  QTreeWidgetItem* layerRoot = trvinfo->Node(3);
  std::vector<results::PlanLayer> layers;
  for (int i = 0; i < layerRoot->childCount(); ++i)
    layers.push_back({trvinfo->ImageOf(layerRoot->child(i)) == kTicked,
                      S(layerRoot->child(i)->text(0))});
  std::vector<int> msd;
  for (int i = 0; i < ListMsd->count(); ++i)
    if (ListMsd->item(i)->checkState() == Qt::Checked) msd.push_back(i);
  // Layer and measured series are drawn against dates, so another X axis has to give way first;
  // Cancel ends the build.
  if ((results::LayerMode(ticked, layers) || !msd.empty()) && !AskDateAxis()) return;
  if (ticked.empty() && msd.empty()) {
    ui::MsgBox("Fields must be selected first.", ui::Buttons::OK, ui::Icon::Information);
    return;
  }
  if (cboX->currentIndex() < 0) {
    ui::MsgBox("X axis field must be selected.", ui::Buttons::OK, ui::Icon::Information);
    return;
  }
  std::vector<results::PlanExperiment> experiments;
  // The last member says whether the node has an entry in ListExpID, since the steps of the plan
  // use the experiment's number as an index into that list.
  for (int p = 0; p < exps->childCount(); ++p)
    experiments.push_back({trvinfo->ImageOf(exps->child(p)) == kTicked,
                           S(exps->child(p)->text(0)), p < static_cast<int>(ListExpID.size())});
  const std::string xName = S(cboX->currentText());
  const results::ChartPlan plan = results::PlanChart(
      ticked, experiments, layers, cboType->currentIndex() == 1, xName, !msd.empty());
  // Nothing to query: the ticked fields are layer fields without a ticked
  // layer, or the X-axis field alone. Said, not shown as an empty chart.
  if (plan.nothing != results::NothingToQuery::No) {
    ui::MsgBox(plan.nothing == results::NothingToQuery::NoLayerTicked ? kNoLayerTicked
                                                                       : kOnlyXAxisTicked,
               ui::Buttons::OK, ui::Icon::Information);
    return;
  }

  ui::SetBusyPointer(true);
  SetChartVisible(false);
  lblBldChart->setVisible(true);
  // Lets the label and the hidden chart be painted before the queries keep the window busy.
  ui::DoEvents();
  auto endWork = [this] {
    lblBldChart->setVisible(false);
    ui::SetBusyPointer(false);
  };
  // Start values only: the loop replaces ListNewCodes and ListNewLegends with those of each step,
  // because FillResultsGrid and BuildChart take the column names from them.
  ListNewCodes = plan.mainCodes;
  ListNewLegends = plan.mainLegends;
  ListLayCodes = plan.layerCodes;
  ListLayLegends = plan.layerLegends;

  std::string timeFilter;
  std::int32_t from = 0, to = 0;
  if (!CheckTimeFilter(timeFilter, from, to)) return endWork();
  std::optional<std::pair<std::int32_t, std::int32_t>> range;
  // A date in one box alone gives no condition, so the queries then run without a range although
  // the axis may be limited.
  if (!timeFilter.empty()) range = std::make_pair(from, to);

  // Two separate flags, isFirst for the grid and newChart for the chart. Each stays true until a
  // result with rows arrives, so an empty first query does not use up the fresh start.
  bool isFirst = true;
  bool newChart = true;
  const bool chartPage = SSTab1->currentIndex() == 1;
  bool filterSkipped = false;
  // Emptied ahead of the queries, so a build that fails or finds no rows leaves no numbers of the
  // previous one behind.
  grid_ = results::ResultsGrid{};
  ApplyGridData();
  // Takes each result as it is read. The grid is filled on either page, the chart only while the
  // Chart page is in front; on the Data page export and statistics are enabled instead.
  auto handOn = [&](const results::ResultTable& t, int expNumber) {
    SetGridVisible(true);
    if (t.Rows() > 0) {
      FillResultsGrid(t, isFirst, expNumber);
      isFirst = false;
    }
    if (!chartPage) {
      cmdExport->setEnabled(true);
      cmdStats->setEnabled(true);
    } else if (t.Rows() > 0) {
      BuildChart(t, newChart, expNumber);
      newChart = false;
    }
  };
  try {
    // One connection per experiment, reopened when the steps move on to the next.
    std::optional<std::size_t> open;
    std::unique_ptr<db::Connection> rdb;
    for (const results::ChartStep& step : plan.steps) {
      // An optional without a value differs from any number, so the first step opens its
      // connection too.
      if (open != step.experiment) {
        rdb = std::make_unique<db::Connection>(
            ConnectionText(ExperimentResultsFile(step.experiment)), db::Connection::Mode::ReadOnly);
        open = step.experiment;
      }
      ListNewCodes = step.codes;
      ListNewLegends = step.legends;
      bool applied = true;
      const results::Query q =
          results::ChartQuery(results::TableColumns(*rdb, step.table), step.table, xName,
                              step.columns, Val(ListExpID[step.experiment]), step.layer, range,
                              applied);
      // Layer steps do not count here, because the message after the loop speaks of the seasonal
      // results.
      if (!step.layer) filterSkipped = filterSkipped || !applied;
      if (q.sql.empty()) continue;
      db::Recordset rs(*rdb, q.sql, q.params);
      handOn(results::ReadResult(rs), step.expNumber);
    }
    // Measured data without computed fields: the measured series alone.
    if (chartPage && newChart && !msd.empty() && plan.mainCodes.empty() &&
        plan.layerCodes.empty()) {
      // The table has no columns, which BuildChart tells apart from a query without rows, and the
      // number 0 puts no "n: " before the legends.
      BuildChart(results::ResultTable{}, true, 0);
      newChart = false;
    }
  } catch (const std::exception& e) {
    endWork();
    ShowError("The results could not be read for the chart.", e);
    return;
  }
  if (filterSkipped)
    ui::MsgBox("The seasonal results have no dates: the time filter was not applied to them.",
               ui::Buttons::OK, ui::Icon::Information);
  // Every query came back empty (another experiment file's results, a time
  // filter outside the run): said, rather than an empty page.
  if (isFirst && msd.empty()) {
    ui::SetBusyPointer(false);
    ui::MsgBox("There is no data to chart, the query returned zero records.", ui::Buttons::OK,
               ui::Icon::Exclamation);
  }
  if (chartPage) {
    // newChart is still true when no result was drawn; printing then stays off and the chart stays
    // hidden.
    cmdPrint->setEnabled(!newChart);
    SetChartVisible(!newChart);
  } else {
    cmdPrint->setEnabled(false);
    SetChartVisible(false);
  }
  lblBldChart->setVisible(false);
  ui::DoEvents();
  cmdCustomChart[0]->setEnabled(true);
  cmdCustomChart[1]->setEnabled(true);
  ui::SetBusyPointer(false);
}

// Makes sure there is an experiment to chart. A single unticked one is ticked for the user; among
// several the user has to choose, so the list is opened and false stops the build. An empty tree
// passes.
bool frmResults::TickExperimentToChart(QTreeWidgetItem* exps) {
  int tickedExps = 0;
  for (int i = 0; i < exps->childCount(); ++i)
    if (trvinfo->ImageOf(exps->child(i)) == kTicked) ++tickedExps;
  if (exps->childCount() == 0 || tickedExps > 0) return true;
  if (exps->childCount() == 1) {
    trvinfo->SetImage(exps->child(0), kTicked);
    return true;
  }
  ui::MsgBox("An experiment must be selected.", ui::Buttons::OK, ui::Icon::Information);
  exps->setExpanded(true);
  return false;
}

bool frmResults::AskDateAxis() {
  if (cboX->currentText() == "Date") return true;
  if (ui::MsgBox("Date must be selected as the X Axis field for this graph.",
                 ui::Buttons::OKCancel, ui::Icon::Information) == ui::Answer::Cancel)
    return false;
  int i = cboXLong->findText("Date", Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (i >= 0) {
    // Both lists move together with events held back; otherwise CboX_Click would start a second
    // build from inside this one.
    SuppressDataEvents = true;
    cboX->setCurrentIndex(i);
    cboXLong->setCurrentIndex(i);
    ui::DoEvents();
    SuppressDataEvents = false;
  }
  return true;
}

// The legends and codes must already be those of this result, which is why RunBuild sets them
// before it runs the query.
void frmResults::FillResultsGrid(const results::ResultTable& rs, bool isFirst, int expNumber) {
  results::FillResultsGrid(grid_, rs, isFirst, expNumber, S(cboXLong->currentText()),
                           S(cboX->currentText()), ListNewLegends, ListNewCodes);
  ApplyGridData();
}

// Copies grid_ as a whole after each result, so the control mirrors it. A grid without columns, as
// RunBuild makes at its start, becomes an empty one of two rows and one column.
void frmResults::ApplyGridData() {
  if (grid_.cols == 0) {
    Fg_Results->SetRows(2);
    Fg_Results->SetCols(1);
    Fg_Results->Clear();
    return;
  }
  Fg_Results->SetRows(grid_.rows);
  Fg_Results->SetCols(grid_.cols);
  Fg_Results->SetFixedRows(2);
  Fg_Results->SetFixedCols(1);
  Fg_Results->SetFormatString(Q(grid_.format));
  for (int r = 0; r < grid_.rows; ++r)
    for (int c = 0; c < grid_.cols; ++c) Fg_Results->SetTextMatrix(r, c, Q(grid_.Text(r, c)));
}

void frmResults::BuildChart(const results::ResultTable& rs, bool newChart, int currNum) {
  ui::BusyPointer busy;
  // Columns without rows mean a query that found nothing. A table without columns passes on, as it
  // stands for a chart of measured data alone.
  if (rs.Columns() > 0 && rs.Rows() == 0) {
    ui::SetBusyPointer(false);
    ui::MsgBox("There is no data to chart, the query returned zero records.", ui::Buttons::OK,
               ui::Icon::Exclamation);
    ui::DoEvents();
    return;
  }
  std::vector<results::MeasuredSeries> measured;
  // Measured series go in with the first result only, so they are not read again for later ones. A
  // database error here travels up to RunBuild, which reports it.
  if (newChart) {
    for (int e = 0; e < ListMsd->count(); ++e) {
      if (ListMsd->item(e)->checkState() != Qt::Checked) continue;
      results::MeasuredSeries m;
      m.entry = S(ListMsd->item(e)->text());
      // Each entry is read from its own file with its own experiment id, which need not be those
      // of the experiment being charted.
      db::Connection xdb(ConnectionText(ListMsdXdbFile[e]), db::Connection::Mode::ReadOnly);
      db::Recordset mr(xdb,
                       "SELECT [Date], [Value] FROM [Measured_Data] WHERE [ExpID] = ? AND "
                       "[FieldName] = ? ORDER BY [Date], [dbnum]",
                       {Val(ListMsdExpID[e]), results::MeasuredFieldName(m.entry)});
      m.rows = results::ReadResult(mr);
      measured.push_back(std::move(m));
    }
  }
  results::BuildChartData(chart_, rs, newChart, currNum, S(cboX->currentText()) == "Date",
                          ListNewLegends, measured);
  ApplyChartData();
  ui::DoEvents();
}

// Rebuilds the chart control from chart_. The old data has to be cleared first: a missing value
// has no cell in chart_, so nothing would overwrite an old number in its place.
void frmResults::ApplyChartData() {
  Chart1->ClearData();
  Chart1->SetRowCount(chart_.rows);
  Chart1->SetColumnCount(chart_.cols);
  for (const auto& [rc, v] : chart_.cells) Chart1->SetValue(rc.first, rc.second, v);
  for (const auto& [r, t] : chart_.rowLabels) Chart1->SetRowLabel(r, Q(t));
  for (const auto& [c, t] : chart_.colLabels) Chart1->SetColumnLabel(c, Q(t));
  double width = cboLineWidth->currentData().toDouble() / 10.0;
  bool secondary = false;
  for (const auto& [col, s] : chart_.series) {
    qt::SeriesStyle st;
    st.legend = Q(s.legend);
    st.secondaryAxis = s.secondaryAxis;
    st.penWidth = width;
    st.showLine = !s.measured;
    st.showMarkers = s.measured;
    Chart1->SetSeries(col, st);
    secondary = secondary || s.secondaryAxis;
  }
  Chart1->SetTitle("");
  // The present axis is read and changed, not made anew, so limits set by cmdApplyFilter_Click
  // survive the build.
  qt::AxisStyle x = Chart1->Axis(qt::ChartAxis::X);
  x.title = cboXLong->currentText();
  x.titleVisible = true;
  x.scaleVisible = true;
  // Dates are plotted as decimal years; their ticks read as dates.
  x.decimalYearDates = chart_.style == results::ChartStyle::XY && cboX->currentText() == "Date";
  Chart1->SetAxis(qt::ChartAxis::X, x);
  qt::AxisStyle y = Chart1->Axis(qt::ChartAxis::Y);
  y.titleVisible = false;
  Chart1->SetAxis(qt::ChartAxis::Y, y);
  qt::AxisStyle y2 = Chart1->Axis(qt::ChartAxis::SecondY);
  y2.titleVisible = false;
  // The second scale is shown only if at least one series is drawn on it.
  y2.scaleVisible = secondary;
  Chart1->SetAxis(qt::ChartAxis::SecondY, y2);
  Chart1->SetLegendVisible(true);
  Chart1->Refresh();
}

// The wish is kept in a flag because Qt reports a widget on a tab page behind as not visible.
// SwitchResultsTab reads the flag to enable export and statistics.
void frmResults::SetGridVisible(bool visible) {
  gridShown_ = visible;
  Fg_Results->setVisible(visible);
}

void frmResults::SetChartVisible(bool visible) {
  chartShown_ = visible;
  Chart1->setVisible(visible);
}

// ---- Pages, print, export, statistics ------------------------------------------

void frmResults::SwitchResultsTab(int tab) {
  // Page 0 is Data, page 1 the chart. Switching builds nothing; it only enables the commands of
  // the page in front, and a chart is drawn by the next build made there.
  if (tab == 0) {
    if (gridShown_) {
      cmdExport->setEnabled(true);
      cmdStats->setEnabled(true);
    }
    cmdPrint->setEnabled(false);
  } else if (tab == 1) {
    cmdExport->setEnabled(false);
    cmdStats->setEnabled(false);
    cmdPrint->setEnabled(chartShown_);
  }
}

void frmResults::ToggleLegend(bool show) {
  Chart1->SetLegendVisible(show);
  Chart1->Refresh();
}

void frmResults::PrintChart() {
  if (!chartShown_) {
    ui::MsgBox("A chart must be created first.", ui::Buttons::OK, ui::Icon::None);
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  if (!AskPrinter(printer, this)) return;
  bool printed = false;
  {
    // The inner block ends the busy pointer before a failure message can open.
    ui::BusyPointer busy;
    printed = Chart1->Print(printer, QRectF(0.5, 1.0, 6.5, 6.0));
  }
  if (!printed)
    ui::MsgBox("The chart could not be printed.", ui::Buttons::OK, ui::Icon::Exclamation);
}

// Both adapters live just for this call: one lets the export change the window's title, the other
// lets it read grid_ as text.
void frmResults::ExportGrid() {
  WindowCaption caption(this);
  GridOfResults grid(grid_);
  bool ok = false;
  ExportGridToText(&caption, grid, ok);
}

void frmResults::OpenStatistics() {
  FlagHolder hold(SuppressDataEvents);
  // The lambda holds its own copy of the grid, so statistics can still read the columns after a
  // new build has replaced grid_ or this window has closed.
  results::ResultsGrid snapshot = grid_;
  auto values = [snapshot](const std::string& header) {
    return results::GridColumnValues(snapshot, header);
  };
  if (ResultsHooks().openStatistics)
    ResultsHooks().openStatistics(results::StatisticsFields(grid_), values);
  else
    frmStats::Open({results::StatisticsFields(grid_), values, ""});
}

// Inside an MDI area the surrounding frame has to be closed; closing this widget alone would leave
// the frame standing.
void frmResults::CmdClose_Click() {
  ui::DoEvents();
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
  else close();
}

void frmResults::ShowResultsHelp() { ShowHelpTopic("Results Form: General Information"); }

// Accepts a drag that carries the program's own format. Which control it came from is tested
// later, in dropEvent.
void frmResults::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasFormat(ControlDragMime)) event->acceptProposedAction();
}

bool frmResults::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the grid moves on as Tab does.
  if (watched == Fg_Results && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
    // The Tab event passes through this filter as well, but its key is not Return, so it goes on
    // to the grid. Returning true keeps the original Enter from being handled too.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(Fg_Results, &tab);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

bool frmResults::event(QEvent* event) {
  // The measured fields are looked at again whenever the user comes back to
  // the window (from the measured-data window's import, say).
  if (event->type() == QEvent::ParentChange) {
    // The link to the former frame is cut first; otherwise, after a move, activating the old frame
    // would still refresh this window.
    disconnect(activation_);
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
      activation_ = connect(frame, &QMdiSubWindow::aboutToActivate, this,
                            &frmResults::RefreshMsdData);
  }
  return QWidget::event(event);
}

// The drag data names just the source control. The experiments themselves are taken from the main
// window's lists, and those already in this window are skipped.
void frmResults::dropEvent(QDropEvent* event) {
  QString source = QString::fromUtf8(event->mimeData()->data(ControlDragMime));
  if (source == "ListExp") {
    event->acceptProposedAction();
    AddExpFromMDIList();
  }
}

}  // namespace kelvo
