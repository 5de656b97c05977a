// The experiment editor window (see frmExp.h).
#include "ui/experiment/frmExp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QVBoxLayout>

#include <vector>

#include "foundation/CopyExp.h"
#include "foundation/FieldAccess.h"
#include "foundation/FindFiles.h"
#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/RunLog.h"
#include "model/crop/RunBatch.h"
#include "model/crop/RunChecks.h"
#include "model/data/MgtTables.h"
#include "foundation/Upgrade.h"
#include "foundation/Util.h"
#include "platform/db/Catalog.h"
#include "platform/db/Failure.h"
#include "platform/ui/Ui.h"
#include "ui/common/CompactButtons.h"
#include "ui/common/GridPattern.h"
#include "ui/common/LostFile.h"
#include "ui/common/PathLabel.h"
#include "ui/common/WindowUtil.h"
#include "ui/experiment/ExpLogic.h"

namespace kelvo {

namespace {

// The lead of an editor's caption, before the experiment's title.
constexpr const char* kCaptionLead = "Experiment: ";

// A new rotation component id from the clock that the experiment file does
// not use yet.
bool NewComponentId(const std::string& xdbFile, double& id) {
  return NewTimestampId(id, [&xdbFile](double v) { return ExperimentIdInUse(xdbFile, v); });
}

// Sets a flag for its lifetime and clears it on every way out.
class FlagGuard {
 public:
  explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagGuard() { flag_ = false; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  bool& flag_;
};

QString ValueText(const db::Value& v) {
  if (v.IsNull()) return {};
  if (v.Kind() == db::ValueKind::Text) return QString::fromStdString(v.AsText());
  if (v.Kind() == db::ValueKind::Integer) return QString::number(v.AsInteger());
  if (v.Kind() == db::ValueKind::Real) return QString::fromStdString(Trim(Str(v.AsReal())));
  return {};
}

bool HasRow(qt::DataControl* dc) {
  return dc && dc->HasRecordset() && dc->Recordset().AbsolutePosition() > 0;
}

long RowCount(qt::DataControl* dc) {
  return dc && dc->HasRecordset() ? dc->Recordset().RecordCount() : 0;
}

std::vector<QPointer<frmExp>>& OpenEditors() {
  static std::vector<QPointer<frmExp>> editors;
  return editors;
}

std::string CanonicalFile(const std::string& path) {
  const QFileInfo info(QString::fromStdString(path));
  const QString canonical = info.canonicalFilePath();
  return (canonical.isEmpty() ? info.absoluteFilePath() : canonical).toStdString();
}

// Minimises the document viewer when it is open, so that the status window
// of a validation is not hidden behind it; the editor stays where it is.
void MinimizeDocumentViewer() {
  if (ui::FindForm("frmDocView") < 0) return;
  for (QWidget* w : QApplication::allWidgets())
    if (w->objectName() == "frmDocView") MinimizeBehind(w);
}

class CompGridCopier : public EditorGrid {
 public:
  void AllowAddAndUpdate() override {}
};

}  // namespace

ExpEditorHooks& ExpHooks() {
  static ExpEditorHooks hooks;
  return hooks;
}

frmExp* FindExpEditor(const std::string& xdbFile, double expId) {
  const std::string file = CanonicalFile(xdbFile);
  const QString id = QString::fromStdString(IdText(expId));
  for (const auto& editor : OpenEditors()) {
    if (editor && editor->Usable() && editor->Tag == id &&
        CanonicalFile(editor->lblXdbFile->text().toStdString()) == file)
      return editor;
  }
  return nullptr;
}

frmExp* OpenExpEditor(const std::string& xdbFile, double expId, const std::string& title,
                      bool toRun) {
  if (frmExp* open = FindExpEditor(xdbFile, expId)) {
    // One a run of several experiments uses stays where the user left it.
    if (!WindowsComeInBehind::Now()) ShowInFront(open);
    return open;
  }
  auto* editor = new frmExp();
  if (!editor->Usable()) {
    editor->deleteLater();
    return nullptr;
  }
  editor->SetCaption(kCaptionLead + title);
  editor->Tag = QString::fromStdString(IdText(expId));
  editor->setProperty("Tag", editor->Tag);  // the text FindForm compares
  if (ExpHooks().showWindow)
    ExpHooks().showWindow(editor);
  else
    editor->show();
  ui::DoEvents();
  editor->lblXdbFile->setText(QString::fromStdString(xdbFile));
  editor->lblRdbFile->setText(QString::fromStdString(ResultsFileOf(xdbFile)));
  if (toRun) editor->LoadQuietly();
  if (!editor->SetExpID(editor->Tag)) return nullptr;
  // The list holds the editors open now: one closed leaves no entry to look
  // through (a run of several experiments opens and closes one for each).
  std::vector<QPointer<frmExp>>& editors = OpenEditors();
  std::erase_if(editors, [](const QPointer<frmExp>& e) { return e.isNull(); });
  editors.push_back(editor);
  return editor;
}

// ---------------------------------------------------------------------------
// Load and layout

frmExp::frmExp(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  qt::DataControl::SetSuppressFlag(&SuppressDataEvents);
  Tag = "frmExp";
  resize(Px(10350), Px(6900));  // the main window grows it to what its controls need

  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();  // PicTop
  cmdClose = new QPushButton("X", this);
  cmdClose->setObjectName("cmdClose");
  cmdValidateExp = new QPushButton("&Validate...", this);
  cmdValidateExp->setToolTip("Validate the current run (check data entry).");
  cmdRun = new QPushButton("&Run...", this);
  cmdRun->setToolTip("Run the experiment.");
  cmdResults = new QPushButton("R&esults...", this);
  cmdResults->setToolTip("View current results.");
  cmdDataHelp = new QPushButton("&Show data help", this);
  cmdDataHelp->setToolTip("Show/hide data field help.");
  auto topButton = [this](const char* name, const char* caption, const char* tip) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setToolTip(tip);
    return b;
  };
  cmdReport = topButton("cmdReport", "Report...", "Print experiment data to report.");
  cmdMsddata = topButton("cmdMsddata", "Measured data...", "View/edit associated measured data.");
  cmdSelectCrop = topButton("cmdSelectCrop", "&Select crop", "Select a crop from a specified crop file.");
  cmdViewCrop = topButton("cmdViewCrop", "&View crop", "View crop data.");
  cmdHelp = topButton("cmdHelp", "?", "Help");
  CompactButtons({cmdValidateExp, cmdRun, cmdResults, cmdReport, cmdMsddata, cmdSelectCrop,
                  cmdViewCrop});
  CompactButtons({cmdDataHelp}, {"&Hide data help"});
  cmdSelectCrop->setEnabled(false);
  cmdViewCrop->setEnabled(false);
  for (QPushButton* b : {cmdClose, cmdValidateExp, cmdRun, cmdResults, cmdReport, cmdMsddata,
                         cmdSelectCrop, cmdViewCrop, cmdDataHelp, cmdHelp})
    top->addWidget(b);
  top->addStretch();
  outer->addLayout(top);

  auto* body = new QHBoxLayout();
  SSTab1 = new QTabWidget(this);
  NameContent(this, SSTab1);  // the fields of the page shown
  body->addWidget(SSTab1, 1);
  PicHelp = new DataHelpPane(DataHelpPane::Kind::Experiment, this);
  body->addWidget(PicHelp);
  outer->addLayout(body, 1);

  // Hidden setup frame.
  lblXdbFile = new QLabel(this);
  lblRdbFile = new QLabel(this);
  lblExpID = new QLabel(this);
  chkShowID = new QCheckBox("Show IDs", this);
  for (QWidget* w : std::initializer_list<QWidget*>{lblXdbFile, lblRdbFile, lblExpID, chkShowID})
    w->hide();

  Dc_Exp = new qt::DataControl(this);
  Dc_Notes = new qt::DataControl(this);
  Dc_Comp = new qt::DataControl(this);

  for (int i = 0; i < ExpPageCount; ++i) {
    Frame1[i] = new QWidget();
    SSTab1->addTab(Frame1[i], kExpPages[i].caption);
  }
  BuildBasePage(Frame1[BasePage]);
  BuildInitialConditionsPage(Frame1[InitialConditionsPage]);
  BuildRotationPage(Frame1[RotationPage]);
  txtNotes = new QPlainTextEdit(Frame1[NotesPage]);
  (new QVBoxLayout(Frame1[NotesPage]))->addWidget(txtNotes);
  connect(txtNotes, &QPlainTextEdit::textChanged, this, [this] { SaveExpNotes(); });
  std::vector<qt::DataControl*> controls = {Dc_Exp, Dc_Notes, Dc_Comp};
  for (auto& [name, g] : grids_) controls.push_back(g.dc);
  lostFile_ = new LostFileWatch(
      this, DataFileKind::Experiment, [this] { return lblXdbFile->text().toStdString(); },
      controls, [this] { ShowFileAtItsName(); });
  SSTab1->setCurrentIndex(BasePage);
  connect(SSTab1, &QTabWidget::currentChanged, this, [this](int) { SwitchExpTab(currentPage_); });
  connect(SSTab2, &QTabWidget::currentChanged, this,
          [this](int) { SwitchMgtTab(currentMgtPage_); });

  connect(cmdClose, &QPushButton::clicked, this, [this] { CmdClose_Click(); });
  connect(cmdValidateExp, &QPushButton::clicked, this, [this] { ValidateExperiment(); });
  connect(cmdRun, &QPushButton::clicked, this, [this] { cmdRun_Click(); });
  connect(cmdResults, &QPushButton::clicked, this, [this] { cmdResults_Click(); });
  connect(cmdDataHelp, &QPushButton::clicked, this, [this] { cmdDataHelp_Click(); });
  connect(cmdReport, &QPushButton::clicked, this, [this] { ExpReport(); });
  connect(cmdMsddata, &QPushButton::clicked, this, [this] { OpenMeasuredData(); });
  connect(cmdSelectCrop, &QPushButton::clicked, this, [this] { SelectCrop(); });
  connect(cmdViewCrop, &QPushButton::clicked, this, [this] { ViewCrop(); });
  connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowExpHelp(); });
  connect(cmdSelectSoil, &QPushButton::clicked, this, [this] { SelectSoilFile(); });
  connect(CmdSelectWeather, &QPushButton::clicked, this, [this] { SelectWeatherFile(); });
  connect(cmdViewSoil, &QPushButton::clicked, this, [this] { ViewSoil(); });
  connect(cmdViewWeather, &QPushButton::clicked, this, [this] { ViewWeather(); });
  connect(chkShowID, &QCheckBox::toggled, this, [this] { chkShowID_Click(); });

  PicHelp->lblField->clear();
  ddbPath_ = ProgramFilePath(kDictionaryDbName);
  if (!FileExists(ddbPath_)) {
    ui::MsgBox("Data dictionary not found: " + ddbPath_ + "'.  Cannot continue.", ui::Buttons::OK,
               ui::Icon::Exclamation);
    usable_ = false;
    close();
    return;
  }
  {
    ui::BusyPointer busy;
    const std::string caption = Caption();
    SetCaption(" Connecting...");
    PicHelp->Connect(ddbPath_);
    ui::DoEvents();
    SetCaption(caption);
  }
  if (ExpHooks().showDataHelp && ExpHooks().showDataHelp()) cmdDataHelp_Click();
}

frmExp::~frmExp() = default;

std::string frmExp::Caption() const { return windowTitle().toStdString(); }
void frmExp::SetCaption(const std::string& caption) {
  setWindowTitle(QString::fromStdString(caption));
}

void frmExp::BuildBasePage(QWidget* page) {
  auto* grid = new QGridLayout(page);
  for (int i = 0; i < BaseBoxCount; ++i) {
    Text1[i] = new QLineEdit(page);
    Text1[i]->setObjectName(QString("Text1_%1").arg(i));
    Text1[i]->installEventFilter(this);
    Text1[i]->setMouseTracking(true);
    connect(Text1[i], &QLineEdit::textChanged, this, [this] { MarkBaseModified(); });
  }
  Text1[OutputBox]->setToolTip("The output frequency in days.");
  Text1[SoilBox]->setToolTip("Enter the soil ID here.");
  Text1[StationBox]->setToolTip("Enter the weather station ID here.");
  int row = 0;
  for (BaseBox i : {TitleBox, PersonBox, LocationBox}) {
    grid->addWidget(new QLabel(kBaseBoxes[i].label, page), row, 0);
    grid->addWidget(Text1[i], row++, 1, 1, 3);
  }
  auto* run = new QGroupBox(" Run Parameters: ", page);
  auto* runGrid = new QGridLayout(run);
  int r = 0;
  for (BaseBox i : {StartYearBox, StartDayBox, YearsBox, OutputBox}) {
    Text1[i]->setMinimumWidth(60);
    runGrid->addWidget(new QLabel(kBaseBoxes[i].label, run), r, 0);
    runGrid->addWidget(Text1[i], r++, 1);
  }
  grid->addWidget(run, row, 0, 2, 2);

  // The soil and weather frames: id box, "Set..." button, file label, id hint.
  struct IdFrame {
    const char* caption;
    BaseBox box;
    QPushButton** setButton;
    QPushButton** viewButton;
    QLabel** fileLabel;
    const char* hint;
    const char* names[2];
    const char* tips[2];
  };
  const IdFrame frames[] = {
      {" Soil: ", SoilBox, &cmdSelectSoil, &cmdViewSoil, &lblSdbFile,
       "Type a valid soil ID or copy and paste ID from an open soil file.",
       {"cmdSelectSoil", "cmdViewSoil"},
       {"Set soil data file.", "View soil data file."}},
      {" Weather:", StationBox, &CmdSelectWeather, &cmdViewWeather, &lblWdbFile,
       "Type a valid weather station ID or copy and paste ID from an open weather file.",
       {"CmdSelectWeather", "cmdViewWeather"},
       {"Set weather data file.", "View weather data file."}},
  };
  for (int k = 0; k < 2; ++k) {
    const IdFrame& f = frames[k];
    auto* frame = new QGroupBox(f.caption, page);
    auto* fGrid = new QGridLayout(frame);
    fGrid->addWidget(new QLabel(kBaseBoxes[f.box].label, frame), 0, 0);
    fGrid->addWidget(Text1[f.box], 0, 1);
    *f.viewButton = new QPushButton("View...", frame);
    (*f.viewButton)->setObjectName(f.names[1]);
    (*f.viewButton)->setToolTip(f.tips[1]);
    fGrid->addWidget(*f.viewButton, 0, 2);
    *f.setButton = new QPushButton("Set...", frame);
    (*f.setButton)->setObjectName(f.names[0]);
    (*f.setButton)->setToolTip(f.tips[0]);
    fGrid->addWidget(*f.setButton, 0, 3);
    fGrid->addWidget(new QLabel("File:", frame), 1, 0);
    *f.fileLabel = new PathLabel(frame);
    (*f.fileLabel)->installEventFilter(this);
    fGrid->addWidget(*f.fileLabel, 1, 1, 1, 3);
    // The hint wraps within its frame, and its room is kept while it is
    // hidden, so showing it neither squeezes the id box nor moves anything.
    LabelID[k] = new QLabel(f.hint, frame);
    LabelID[k]->setWordWrap(true);
    QSizePolicy keep = LabelID[k]->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    LabelID[k]->setSizePolicy(keep);
    fGrid->addWidget(LabelID[k], 2, 0, 1, 4);
    grid->addWidget(frame, row + k, 2, 1, 2);
  }
  LabelID[0]->hide();
  LabelID[1]->hide();

  auto* mode = new QGroupBox(" Run Mode: ", page);
  auto* modeLayout = new QVBoxLayout(mode);
  const char* modes[] = {"Model plant growth, water balance, nitrogen and phosphorous",
                         "Model plant growth, water balance and nitrogen",
                         "Model plant growth and water balance", "Model plant growth only"};
  for (int i = 0; i < 4; ++i) {
    OptRunMode[i] = new QRadioButton(modes[i], mode);
    modeLayout->addWidget(OptRunMode[i]);
    connect(OptRunMode[i], &QRadioButton::clicked, this, [this, i] { SetRunMode(i); });
  }
  grid->addWidget(mode, row + 2, 0, 1, 4);
  grid->setRowStretch(row + 3, 1);

  // Tab follows the page as it reads, top to bottom and left to right: the
  // three full-width boxes, the run parameters on the left, the soil and
  // weather frames on the right (id box, "View...", "Set..."), the run mode.
  const QList<QWidget*> order = {
      Text1[TitleBox], Text1[PersonBox], Text1[LocationBox], Text1[StartYearBox],
      Text1[StartDayBox], Text1[YearsBox], Text1[OutputBox], Text1[SoilBox], cmdViewSoil,
      cmdSelectSoil, Text1[StationBox], cmdViewWeather, CmdSelectWeather, OptRunMode[0],
      OptRunMode[1], OptRunMode[2], OptRunMode[3]};
  for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  page->installEventFilter(this);
  page->setMouseTracking(true);
}

frmExp::TableGrid& frmExp::MakeGrid(const QString& table, const QString& frameCaption,
                                    QWidget* parent, const QString& addName,
                                    const QString& delName, const QString& copyName) {
  TableGrid& g = grids_[table];
  g.table = table;
  g.frame = new QGroupBox(frameCaption, parent);
  auto* layout = new QHBoxLayout(g.frame);
  auto* buttons = new QVBoxLayout();
  g.add = new QPushButton("+", g.frame);
  g.del = new QPushButton("-", g.frame);
  g.copy = new QPushButton("C", g.frame);
  g.add->setObjectName(addName);
  g.del->setObjectName(delName);
  g.copy->setObjectName(copyName);
  QFont bold = g.copy->font();
  bold.setBold(true);
  g.copy->setFont(bold);
  for (QPushButton* b : {g.add, g.del, g.copy}) {
    b->setFixedSize(Px(315), Px(315));
    buttons->addWidget(b);
  }
  buttons->addStretch();
  g.del->setEnabled(false);
  g.copy->setEnabled(false);
  layout->addLayout(buttons);
  g.dc = new qt::DataControl(this);
  g.dc->setObjectName("Dc_" + table);
  g.dg = new qt::DataGrid(g.frame);
  g.dg->setObjectName("Dg_" + table);
  g.dg->SetTag(table);
  g.dg->SetDataControl(g.dc);
  g.dg->hide();
  layout->addWidget(g.dg, 1);
  const bool planting = table == "Mgt_Planting";
  const bool ic = table.startsWith("Mgt_InitialCond");
  const bool plainAdd = !ic;
  const bool isPlanting = planting;
  const bool isIcRow = table == "Mgt_InitialCond";
  if (ic)
    g.add->setToolTip("Add record.");
  else
    g.add->setToolTip(planting || table == data::kPlantingAutoTable ? "Add record." : "Add record");
  g.del->setToolTip(planting || ic || table == data::kPlantingAutoTable ? "Delete current record."
                                                                    : "Delete record");
  g.copy->setToolTip(ic ? "Copy rotation component."
                        : table.startsWith("Mgt_Harvest") ? "Copy Record." : "Copy Record");

  GridPatternOptions o;
  o.helpOnHeadClick = ic;
  o.frame = g.frame;
  o.unhighlightOnLeave = !ic;
  o.deleteButton = g.del;
  o.copyButton = g.copy;
  o.disableCopyOnFocus = planting;
  o.acceptHelpDrops = true;
  o.helpOnlyWhenNotSuppressed = true;  // code refilling the grids does not move the pane
  AttachGridPattern(g.dg, PicHelp, o);
  if (planting)
    connect(g.dg, &qt::DataGrid::RowColChange, this, [this] { PlantingGridColChange(); });
  const QString name = table;
  connect(g.add, &QPushButton::clicked, this, [this, name, plainAdd] {
    if (plainAdd)
      AddMgtRecord(name);
    else
      AddInitialCondRecord(name);
  });
  connect(g.del, &QPushButton::clicked, this, [this, name, isPlanting, isIcRow] {
    if (isPlanting)
      DeletePlantingRecord();
    else if (isIcRow)
      DeleteInitialCondRecord();
    else
      DeleteGridRecord(name);
  });
  if (!ic)
    connect(g.copy, &QPushButton::clicked, this, [this, name] { CopyGridRecord(name); });
  else
    g.copy->hide();  // the initial-condition tables have no copy: no button that does nothing
  return g;
}

void frmExp::BuildInitialConditionsPage(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(MakeGrid("Mgt_InitialCond", "Initial Conditions", page,
                             "cmdAdd_Mgt_InitialCond", "cmdDelete_Mgt_InitialCond",
                             "cmdCopy_Mgt_InitialCond")
                        .frame);
  layout->addWidget(MakeGrid("Mgt_InitialCond_Lay", "Initial Conditions (Soil layers)", page,
                             "cmdAdd_Mgt_InitialCond_Lay", "cmdDelete_Mgt_InitialCond_Lay",
                             "cmdCopy_Mgt_InitialCond_Lay")
                        .frame,
                    2);
}

void frmExp::BuildRotationPage(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  Frame_Rc = new QGroupBox("Rotation Components", page);
  auto* rc = new QHBoxLayout(Frame_Rc);
  auto* buttons = new QVBoxLayout();
  cmdAdd_Comp = new QPushButton("+", Frame_Rc);
  cmdAdd_Comp->setToolTip("Add rotation component.");
  cmdDelete_Comp = new QPushButton("-", Frame_Rc);
  cmdDelete_Comp->setToolTip("Delete rotation component.");
  cmdCopy_Comp = new QPushButton("C", Frame_Rc);
  cmdCopy_Comp->setToolTip("Copy rotation component.");
  for (QPushButton* b : {cmdAdd_Comp, cmdDelete_Comp, cmdCopy_Comp}) {
    b->setFixedSize(21, 21);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  cmdDelete_Comp->setEnabled(false);
  cmdCopy_Comp->setEnabled(false);
  rc->addLayout(buttons);
  Dg_Comp = new qt::DataGrid(Frame_Rc);
  Dg_Comp->setObjectName("Dg_Comp");
  Dg_Comp->SetTag("Rotation_Components");
  Dg_Comp->SetDataControl(Dc_Comp);
  Dg_Comp->hide();
  rc->addWidget(Dg_Comp, 1);
  Frame_Rc->setFixedHeight(150);
  layout->addWidget(Frame_Rc);
  GridPatternOptions o;
  o.helpOnHeadClick = true;
  o.frame = Frame_Rc;
  o.deleteButton = cmdDelete_Comp;
  o.copyButton = cmdCopy_Comp;
  o.acceptHelpDrops = true;
  o.helpOnlyWhenNotSuppressed = true;  // code refilling the grids does not move the pane
  AttachGridPattern(Dg_Comp, PicHelp, o);
  connect(Dc_Comp, &qt::DataControl::MoveComplete, this, [this] { ShowComponentRecords(); });
  connect(cmdAdd_Comp, &QPushButton::clicked, this, [this] { AddRotationComponent(); });
  connect(cmdDelete_Comp, &QPushButton::clicked, this, [this] { DeleteRotationComponent(); });
  connect(cmdCopy_Comp, &QPushButton::clicked, this, [this] { CopyRotationComponent(); });

  SSTab2 = new QTabWidget(page);
  layout->addWidget(SSTab2, 1);
  // The tables of each tab come from the one list of management tables
  // (data::kMgtTablePages), in the same order.
  struct Tab {
    const char* caption;
    const char* names[6];
  };
  const Tab tabs[] = {
      {"Planting",
       {"cmdAdd_Mgt_Planting", "cmdDelete_Mgt_Planting", "cmdCopy_Mgt_Planting",
        "cmdAdd_Mgt_Planting_Auto", "cmdDelete_Mgt_Planting_Auto", "cmdCopy_Mgt_Planting_Auto"}},
      {"Irrigation",
       {"cmdAdd_Mgt_Irr_App", "cmdDelete_Mgt_Irr_App", "cmdCopy_Mgt_Irr_App",
        "cmdAdd_Mgt_Irr_Auto", "cmdDelete_Mgt_Irr_Auto", "cmdCopy_Mgt_Irr_Auto"}},
      {"Fertilizers",
       {"cmdAdd_MgtFert_App", "cmdDelete_Mgt_Fert_App", "cmdCopy_Mgt_Fert_App",
        "cmdAdd_Mgt_Fert_Auto", "cmdDelete_Mgt_Fert_Auto", "cmdCopy_Mgt_Fert_Auto"}},
      {"Residue",
       {"cmdAdd_Mgt_Residue_App", "cmdDelete_Mgt_Residue_App", "cmdCopy_Mgt_Residue_App",
        "cmdAdd_Mgt_Residue_Auto", "CmdDelete_Mgt_Residue_Auto", "CmdCopy_Mgt_Residue_Auto"}},
      {"Tillage",
       {"cmdAdd_Mgt_Tillage_App", "cmdDelete_Mgt_Tillage_App", "cmdCopy_Mgt_Tillage_App"}},
      {"Environment",
       {"cmdAdd_Mgt_EnvMod_App", "CmdDelete_Mgt_EnvMod_App", "CmdCopy_Mgt_EnvMod_App"}},
      {"Harvest",
       {"cmdAdd_Mgt_Harvest_App", "cmdDelete_Mgt_Harvest_App", "cmdCopy_Mgt_Harvest_App",
        "cmdAdd_Mgt_Harvest_Auto", "cmdDelete_Mgt_Harvest_Auto", "cmdCopy_Mgt_Harvest_Auto"}},
  };
  static_assert(std::size(tabs) == MgtPageCount, "one tab per management page, in their order");
  static_assert(std::size(data::kMgtTablePages) == MgtPageCount,
                "one page of management tables per tab");
  for (std::size_t i = 0; i < std::size(tabs); ++i) {
    const Tab& t = tabs[i];
    const char* upper = data::kMgtTablePages[i].Scheduled;
    const char* lower = data::kMgtTablePages[i].Automatic;
    auto* frame5 = new QWidget();
    auto* l = new QVBoxLayout(frame5);
    l->addWidget(MakeGrid(upper, upper, frame5, t.names[0], t.names[1], t.names[2]).frame);
    if (lower)
      l->addWidget(MakeGrid(lower, lower, frame5, t.names[3], t.names[4], t.names[5]).frame);
    SSTab2->addTab(frame5, t.caption);
  }
}

frmExp::TableGrid& frmExp::Grid(const QString& table) {
  auto it = grids_.find(table);
  if (it == grids_.end()) throw std::out_of_range("no grid for table " + table.toStdString());
  return it->second;
}

void frmExp::GiveFocus(QWidget* widget) {
  focusTarget_ = widget;
  if (widget) widget->setFocus();
}

void frmExp::GiveGridFocus(qt::DataGrid* grid) {
  GiveFocus(grid);
  // A window that is not active does not take the focus; its grid's focus
  // handler runs all the same.
  if (!grid->hasFocus()) emit grid->GotFocus();
}

std::string frmExp::NamedFile(const char* field) const {
  if (!HasRow(Dc_Exp)) return {};
  return NamedFileOf(Dc_Exp->Recordset(), field);
}

double frmExp::ExpIdValue() const { return Val(lblExpID->text().toStdString()); }

void frmExp::closeEvent(QCloseEvent* event) {
  if (!closed_) {
    closed_ = true;
    if (usable_) {
      if (ExpBaseModified) cmdSaveBase_Click();
      if (HasRow(Dc_Notes) && Dc_Notes->Recordset().GetEditMode() != db::EditMode::None)
        SaveExpNotes();  // a failed notes write is tried once more
      ui::DoEvents();
    }
  }
  event->accept();
}

bool frmExp::eventFilter(QObject* watched, QEvent* event) {
  for (int i = 0; i < BaseBoxCount; ++i) {
    if (watched != Text1[i]) continue;
    if (event->type() == QEvent::FocusIn) ShowBaseFieldHelp(i);
    if (event->type() == QEvent::FocusOut) HideIdHintOnLeave(i);
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) ShowIdHintOnMove(i);
    return false;
  }
  if (watched == Frame1[BasePage] && (event->type() == QEvent::MouseMove))
    HideIdHintsOnFrameMove(0);
  if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == lblSdbFile) ShowSoilFilePath();
    if (watched == lblWdbFile) ShowWeatherFilePath();
  }
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Opening the experiment

bool frmExp::SetExpID(const QString& idText) {
  if (!usable_) return false;
  lblExpID->setText(idText);
  const bool opened = OpenExperiment();
  quietLoad_ = false;
  if (opened) return true;
  usable_ = false;
  FrameOf(this)->close();
  return false;
}

bool frmExp::OpenExperiment() {
  const double expId = ExpIdValue();
  const std::string connection = ConnectionText(lblXdbFile->text().toStdString());
  std::vector<qt::DataControl*> controls = {Dc_Exp, Dc_Notes, Dc_Comp};
  for (auto& [name, g] : grids_) controls.push_back(g.dc);
  try {
    FlagGuard suppress(SuppressDataEvents);
    ui::BusyPointer busy;
    for (qt::DataControl* dc : controls) dc->SetConnectionString(connection);
    Dc_Exp->SetRecordSource("SELECT * FROM [Experiments] WHERE [ExpID] = ?", {expId});
    Dc_Exp->Refresh();
    if (!HasRow(Dc_Exp)) {
      // Named by its title, as the window that opened it named it: the file
      // no longer holds the title.
      const std::string caption = Caption();
      const std::string lead = kCaptionLead;
      const std::string title = caption.rfind(lead, 0) == 0 ? caption.substr(lead.size()) : "";
      ui::MsgBox((title.empty() ? "Experiment " + lblExpID->text().toStdString()
                                : "The experiment '" + title + "'") +
                     " was not found in '" + lblXdbFile->text().toStdString() + "'.",
                 ui::Buttons::OK, ui::Icon::Exclamation);
      return false;
    }
    Dc_Notes->SetRecordSource("SELECT * FROM [Experiments_Notes] WHERE [ExpID] = ?", {expId});
    Dc_Notes->Refresh();
    if (!HasRow(Dc_Notes)) {
      db::Recordset& notes = Dc_Notes->Recordset();
      notes.AddNew();
      notes.SetValue("ExpID", expId);
      notes.SetValue("Notes", std::string());
      notes.UpdateBatch();
      Dc_Notes->NotifyRowsChanged();
    }
    Dc_Comp->SetRecordSource(
        "SELECT * FROM [Rotation_Components] WHERE [ExpID] = ? ORDER BY [OrderNum], [dbnum]",
        {expId});
    Dc_Comp->Refresh();
    Dg_Comp->setVisible(RowCount(Dc_Comp) > 0);
    TableGrid& ic = Grid("Mgt_InitialCond");
    ic.dc->SetRecordSource("SELECT * FROM [Mgt_InitialCond] WHERE [ExpID] = ?", {expId});
    ic.dc->Refresh();
    if (RowCount(ic.dc) > 0) {
      ic.dg->show();
      ic.add->setEnabled(false);
    } else {
      ic.dg->hide();
    }
    TableGrid& lay = Grid("Mgt_InitialCond_Lay");
    lay.dc->SetRecordSource(
        "SELECT * FROM [Mgt_InitialCond_Lay] WHERE [ExpID] = ? ORDER BY [DLayrI], [dbnum]",
        {expId});
    lay.dc->Refresh();
    lay.dg->setVisible(RowCount(lay.dc) > 0);
  } catch (const std::exception& e) {
    ui::MsgBox(db::FailureText("The experiment could not be opened", e), ui::Buttons::OK,
               ui::Icon::Exclamation);
    return false;
  }
  if (RowCount(Dc_Comp) > 0) Dc_Comp->MoveFirst();
  chkShowID_Click();

  FillBaseBoxes();
  {
    QSignalBlocker block(txtNotes);
    txtNotes->setPlainText(ValueText(Dc_Notes->Recordset().GetValue("Notes")));
  }
  db::Recordset& exp = Dc_Exp->Recordset();
  // The files that hold the soil and the station; a Null id is not searched.
  for (auto [field, label] : {std::pair{"SoilID", lblSdbFile}, std::pair{"StationID", lblWdbFile}}) {
    const std::string id = GetFieldString(exp, field);
    if (id == MissingText) continue;
    std::string path;
    bool found = false;
    const std::string xdb = lblXdbFile->text().toStdString();
    const bool soil = label == lblSdbFile;
    const std::string named = NamedFile(soil ? "soilfp" : "weatherfp");
    if (quietLoad_)
      found = soil ? LocateSoilFile(id, path, xdb, named) : LocateWeatherFile(id, path, xdb, named);
    else if (soil)
      FindSoilFile(id, path, found, xdb, named);
    else
      FindWeatherFile(id, path, found, false, xdb, named);
    label->setText(found ? QString::fromStdString(path) : QString());
  }
  const int mode = crop::RunModeOfSwitches(exp.GetValue("ISwPho"), exp.GetValue("ISwNit"),
                                           exp.GetValue("ISwWat"));
  OptRunMode[mode]->setChecked(true);
  SetRunMode(mode);
  ui::DoEvents();
  return true;
}

void frmExp::ShowFileAtItsName() {
  const FileAtName at = lostFile_->LetGoIfLost();
  if (at == FileAtName::Kept) return;
  // What was typed for the lost file's experiment goes into no other file.
  ExpBaseModified = false;
  if (at == FileAtName::Replaced && OpenExperiment()) return;
  usable_ = false;
  FrameOf(this)->close();
}

void frmExp::FillBaseBoxes() {
  db::Recordset& exp = Dc_Exp->Recordset();
  for (int i = 0; i < BaseBoxCount; ++i)
    Text1[i]->setText(ValueText(exp.GetValue(kBaseBoxes[i].field)));
}

// ---------------------------------------------------------------------------
// Base page, notes, run mode

void frmExp::MarkBaseModified() { ExpBaseModified = true; }

void frmExp::ShowBaseFieldHelp(int box) {
  if (PicHelp->lblTable->text() != "Experiments") PicHelp->SetTable("Experiments");
  const char* field = kBaseBoxes[box].field;
  if (PicHelp->lblField->text() != field) PicHelp->SetField(field);
  if (box == SoilBox) LabelID[0]->show();
  if (box == StationBox) LabelID[1]->show();
}

void frmExp::HideIdHintOnLeave(int box) {
  if (box == SoilBox) LabelID[0]->hide();
  if (box == StationBox) LabelID[1]->hide();
}

void frmExp::ShowIdHintOnMove(int box) {
  if (box == SoilBox) {
    LabelID[0]->show();
    LabelID[1]->hide();
  } else if (box == StationBox) {
    LabelID[1]->show();
    LabelID[0]->hide();
  }
}

void frmExp::HideIdHintsOnFrameMove(int frame) {
  if (frame != 0) return;
  LabelID[0]->hide();
  LabelID[1]->hide();
}

void frmExp::ShowSoilFilePath() {
  ui::MsgBox(lblSdbFile->text().toStdString(), ui::Buttons::OK, ui::Icon::Information);
}

void frmExp::ShowWeatherFilePath() {
  ui::MsgBox(lblWdbFile->text().toStdString(), ui::Buttons::OK, ui::Icon::Information);
}

void frmExp::SetRunMode(int option) {
  const crop::RunSwitches s = crop::SwitchesOfMode(option);
  ExpBaseModified = true;  // the switches are pending in the row until it is saved
  if (HasRow(Dc_Exp)) {
    try {
      db::Recordset& exp = Dc_Exp->Recordset();
      // A switch that already holds its letter is not changed: choosing the
      // mode the row has writes nothing.
      for (auto [field, letter] : {std::pair{"ISwPho", s.ISwPho}, std::pair{"ISwNit", s.ISwNit},
                                   std::pair{"ISwWat", s.ISwWat}}) {
        const db::Value& now = exp.GetValue(field);
        if (now.Kind() != db::ValueKind::Text || now.AsText() != letter)
          exp.SetValue(field, letter);
      }
    } catch (const std::exception& e) {
      ui::MsgBox(db::FailureText("The run mode could not be set", e), ui::Buttons::OK,
                 ui::Icon::Exclamation);
    }
  }
  crop::ApplyModelSwitches(option);
}

void frmExp::ApplyExperimentSwitches() {
  if (!HasRow(Dc_Exp)) return;
  db::Recordset& exp = Dc_Exp->Recordset();
  crop::ApplyModelSwitches(crop::RunModeOfSwitches(exp.GetValue("ISwPho"), exp.GetValue("ISwNit"),
                                                   exp.GetValue("ISwWat")));
}

void frmExp::SaveExpNotes() {
  if (!HasRow(Dc_Notes)) return;
  db::Recordset& notes = Dc_Notes->Recordset();
  try {
    notes.SetValue("Notes", txtNotes->toPlainText().toStdString());
    notes.UpdateBatch();
    notesFailureShown_ = false;
  } catch (const std::exception& e) {
    // The text stays in the box and is written at the next change or on closing.
    if (!notesFailureShown_) {
      notesFailureShown_ = true;
      ui::MsgBox(db::FailureText("The notes could not be saved", e), ui::Buttons::OK,
                 ui::Icon::Exclamation);
    }
  }
}

bool frmExp::cmdSaveBase_Click() {
  std::vector<std::string> problems;
  const bool saved = SaveBaseRow(problems);
  for (const std::string& problem : problems)
    ui::MsgBox(problem, ui::Buttons::OK, ui::Icon::Exclamation);
  return saved;
}

bool frmExp::SaveBaseRow(std::vector<std::string>& problems) {
  if (!HasRow(Dc_Exp)) return false;
  db::Recordset& exp = Dc_Exp->Recordset();
  bool allTaken = true;
  refusedBox_ = -1;
  for (int i = 0; i < BaseBoxCount; ++i) {
    const QString text = Text1[i]->text();
    if (text == ValueText(exp.GetValue(kBaseBoxes[i].field))) continue;
    const db::Value value = text.isEmpty() ? db::Value() : db::Value(text.toStdString());
    std::string why;
    const int field = exp.FindField(kBaseBoxes[i].field);
    if (field < 0 ||
        !db::ConvertForField(value, db::ParseDeclaredType(exp.Fields(field).DeclaredType()), why)) {
      // A value the field refuses ("1e9" as a number of years) is not saved;
      // the box goes back to the stored value.
      const std::string label(kBaseBoxes[i].label);  // "Number of years:"
      problems.push_back(why.empty() ? "'" + text.toStdString() + "' is not a valid value for " +
                                           label.substr(0, label.size() - 1) + "."
                                     : label + " " + why + ".");
      QSignalBlocker block(Text1[i]);
      Text1[i]->setText(ValueText(exp.GetValue(kBaseBoxes[i].field)));
      allTaken = false;
      if (refusedBox_ < 0) refusedBox_ = i;
      continue;
    }
    try {
      exp.SetValue(field, value);
    } catch (const std::exception&) {
      allTaken = false;
    }
  }
  // Nothing differs from what the file holds: nothing is written (a file
  // that cannot be written, such as a read-only one, is not asked to).
  if (exp.GetEditMode() == db::EditMode::None) {
    if (allTaken) ExpBaseModified = false;
    return allTaken;
  }
  try {
    exp.UpdateBatch();
    exp.Resync();
    Dc_Exp->NotifyRowsChanged();
    FillBaseBoxes();  // the boxes show what was stored (2.5 years are stored as 2)
    if (allTaken) ExpBaseModified = false;
    return allTaken;
  } catch (const std::exception& e) {
    problems.push_back(db::FailureText("The experiment could not be saved", e));
    return false;
  }
}

void frmExp::cmdRefresh_Click() {
  // A file that left its name is not written: the window shows the file now
  // at the name instead.
  if (lostFile_->Lost()) {
    ShowFileAtItsName();
    return;
  }
  std::vector<qt::DataControl*> controls = {Dc_Exp, Dc_Notes, Dc_Comp};
  for (auto& [name, g] : grids_) controls.push_back(g.dc);
  FlagGuard suppress(SuppressDataEvents);
  for (qt::DataControl* dc : controls) {
    if (!HasRow(dc)) continue;
    try {
      dc->Recordset().UpdateBatch();
    } catch (const std::exception& e) {
      dc->Recordset().CancelUpdate();
      ui::MsgBox(db::FailureText("A change could not be saved", e), ui::Buttons::OK,
                 ui::Icon::Exclamation);
    }
  }
  for (qt::DataControl* dc : controls) {
    if (!HasRow(dc)) continue;
    ShowOrReport("saved rows", [dc] {
      dc->Recordset().Resync();
      dc->NotifyRowsChanged();
    });
  }
  chkShowID_Click();
}

void frmExp::chkShowID_Click() {
  ui::BusyPointer busy;
  const bool show = chkShowID->isChecked();
  std::vector<std::pair<qt::DataGrid*, bool>> all = {{Dg_Comp, true}};
  for (auto& [name, g] : grids_) all.push_back({g.dg, !name.startsWith("Mgt_InitialCond")});
  for (auto& [grid, hasRc] : all) {
    auto* model = grid->model();
    if (!model) continue;
    for (int c = 0; c < model->columnCount(); ++c) {
      const QString field = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
      if (field.compare("dbnum", Qt::CaseInsensitive) == 0)
        grid->setColumnHidden(c, true);  // the row number of the file is never edited
      else if (field.compare("ExpID", Qt::CaseInsensitive) == 0 ||
               (hasRc && field.compare("RcID", Qt::CaseInsensitive) == 0))
        grid->setColumnHidden(c, !show);
    }
  }
}

void frmExp::CmdClose_Click() {
  // The frame goes with the window: an empty frame left in the main window
  // would still be listed and found as this experiment's window.
  FrameOf(this)->close();
}

// ---------------------------------------------------------------------------
// Rotation components

void frmExp::BindManagementControls(const db::Value& expId, const db::Value& rcId) {
  for (auto& [name, g] : grids_) {
    if (name.startsWith("Mgt_InitialCond")) continue;
    try {
      g.dc->SetRecordSource(
          "SELECT * FROM " + db::QuoteName(name.toStdString()) + " WHERE [ExpID] = ? AND [RcID] = ?",
          {expId, rcId});
      g.dc->Refresh();
    } catch (const std::exception&) {
      // A table this file lacks shows nothing.
    }
  }
}

void frmExp::ShowComponentRecords() {
  if (SuppressDataEvents) return;
  FlagGuard suppress(SuppressDataEvents);
  if (!HasRow(Dc_Comp)) return;
  ui::BusyPointer busy;
  db::Recordset& comp = Dc_Comp->Recordset();
  // A Null key matches no row: the grids then show nothing.
  const db::Value expId = comp.GetValue("ExpID"), rcId = comp.GetValue("RcID");
  BindManagementControls(expId, rcId);
  chkShowID_Click();
  for (auto& [name, g] : grids_) {
    if (name.startsWith("Mgt_InitialCond")) continue;
    const bool rows = RowCount(g.dc) > 0;
    g.dg->setVisible(rows);
    if (name == "Mgt_Planting") g.add->setEnabled(!rows);
  }
  Frame_Rc->setTitle(QString("Rotation Components: %1 of %2")
                         .arg(comp.AbsolutePosition())
                         .arg(comp.RecordCount()));
}

void frmExp::AddRotationComponent() {
  long order = 1;
  double expId = 0;
  {
    FlagGuard suppress(SuppressDataEvents);
    ui::BusyPointer busy;
    if (HasRow(Dc_Comp)) {
      db::Recordset& comp = Dc_Comp->Recordset();
      comp.MoveLast();
      order = CLng(GetFieldDouble(comp, "OrderNum")) + 1;
    }
    if (!HasRow(Dc_Exp)) return;
    expId = Dc_Exp->Recordset().GetValue("ExpID").AsReal();
    double id = 0;
    const bool ok = ExpHooks().newId ? ExpHooks().newId(id) : NewComponentId(lblXdbFile->text().toStdString(), id);
    if (!ok) {
      // A component without its own id would clash with the next one.
      ui::MsgBox("Error obtaining id value.");
      return;
    }
    if (!Dg_Comp->AddRow({{"ExpID", expId}, {"RcID", id}, {"OrderNum", order}})) return;
    Dg_Comp->show();
    ui::DoEvents();
    try {
      Dc_Comp->Refresh();
    } catch (const std::exception& e) {
      ui::MsgBox(db::FailureText("The rotation components could not be read", e),
                 ui::Buttons::OK, ui::Icon::Exclamation);
      return;
    }
  }
  Dc_Comp->MoveLast();
  GiveGridFocus(Dg_Comp);
  ui::DoEvents();
}

void frmExp::CopyRotationComponent() {
  if (!Dc_Comp->HasRecordset()) return;
  db::Recordset& comp = Dc_Comp->Recordset();
  const long position = comp.AbsolutePosition();
  double id = 0;
  const bool ok = ExpHooks().newId ? ExpHooks().newId(id) : NewComponentId(lblXdbFile->text().toStdString(), id);
  if (!ok) {
    ui::MsgBox("Error obtaining id value.");
    return;
  }
  const long before = comp.RecordCount();
  CompGridCopier copier;
  CopyCurrentRecord(comp, copier, static_cast<std::int32_t>(position), std::string("RcID"),
                    db::Value(id));
  if (comp.RecordCount() > before) comp.MoveLast();
  Dc_Comp->NotifyRowsChanged();
  Dc_Comp->NotifyMoved();  // the copy, with no management rows, becomes current
}

void frmExp::DeleteRotationComponent() {
  ui::BusyPointer busy;
  const std::string caption = Caption();
  if (!HasRow(Dc_Comp)) return;
  db::Recordset& comp = Dc_Comp->Recordset();
  const double expId = comp.GetValue("ExpID").AsReal();
  const double rcId = comp.GetValue("RcID").AsReal();
  const std::string title = ValueText(comp.GetValue("Title")).toStdString();
  if (!ui::AskDelete("Delete the rotation component '" + title +
                         "' and all its management records?",
                     ui::Buttons::YesNo))
    return;
  const long position = comp.AbsolutePosition();
  std::string error;
  bool ok = false;
  {
    FlagGuard suppress(SuppressDataEvents);
    try {
      db::Connection conn(ConnectionText(lblXdbFile->text().toStdString()));
      ok = DeleteComponentRows(conn, expId, rcId, error, [this](const std::string& table) {
        SetCaption("Deleting records from table '" + table + "'...");
      });
    } catch (const std::exception& e) {
      error = db::FailureText("", e);
    }
    SetCaption(caption);
    if (!ok) {
      ui::MsgBox("The rotation component could not be deleted: " + error, ui::Buttons::OK,
                 ui::Icon::Exclamation);
      return;
    }
    ShowOrReport("list of rotation components", [this] { Dc_Comp->Refresh(); });
  }
  const long count = RowCount(Dc_Comp);
  if (count > 0) {
    Dc_Comp->MoveTo(std::min(position, count));
    return;
  }
  // No component left: the management grids show nothing.
  BindManagementControls(db::Value(), db::Value());
  for (auto& [name, g] : grids_) {
    if (name.startsWith("Mgt_InitialCond")) continue;
    g.dg->hide();
    if (name == "Mgt_Planting") g.add->setEnabled(true);
  }
}

// ---------------------------------------------------------------------------
// Management and initial-condition grids

bool frmExp::RequeryGrid(TableGrid& g) {
  try {
    g.dc->Refresh();
  } catch (const std::exception& e) {
    ui::MsgBox(db::FailureText("The records could not be read", e), ui::Buttons::OK,
               ui::Icon::Exclamation);
    return false;
  }
  chkShowID_Click();
  return true;
}

void frmExp::AddMgtRecord(const QString& table) {
  TableGrid& g = Grid(table);
  if (!HasRow(Dc_Comp) || Dc_Comp->Recordset().GetValue("RcID").IsNull()) {
    ui::MsgBox("A rotation component must be added or selected first.", ui::Buttons::OK,
               ui::Icon::Information);
    return;
  }
  db::Recordset& comp = Dc_Comp->Recordset();
  const double rcId = comp.GetValue("RcID").AsReal();
  double expId = ExpIdValue();
  if (table == "Mgt_Planting") {
    if (RowCount(g.dc) > 0) {
      ui::MsgBox("A record already exists for " + Str(rcId));
      return;
    }
    expId = comp.GetValue("ExpID").AsReal();
  }
  ui::BusyPointer busy;
  if (!g.dc->HasRecordset()) return;
  if (!g.dg->AddRow({{"ExpID", expId}, {"RcID", rcId}})) return;
  g.dg->show();
  ui::DoEvents();
  if (!RequeryGrid(g)) return;
  g.dc->MoveLast();
  GiveGridFocus(g.dg);
  if (table == "Mgt_Planting") g.add->setEnabled(false);
}

void frmExp::AddInitialCondRecord(const QString& table) {
  TableGrid& g = Grid(table);
  const double expId = ExpIdValue();
  if (!(expId > 0)) {
    ui::MsgBox("Experiment id is not valued!");
    return;
  }
  ui::BusyPointer busy;
  if (!g.dc->HasRecordset()) return;
  if (!g.dg->AddRow({{"ExpID", expId}})) return;
  ui::DoEvents();
  g.dg->show();
  if (!RequeryGrid(g)) return;
  ui::DoEvents();
  GiveGridFocus(g.dg);
  if (table == "Mgt_InitialCond") g.add->setEnabled(false);
}

void frmExp::CopyGridRecord(const QString& table) { kelvo::CopyGridRecord(Grid(table).dg); }

void frmExp::DeleteGridRecord(const QString& table) { kelvo::DeleteGridRecord(Grid(table).dg); }

bool frmExp::DeleteOnlyRow(TableGrid& g) {
  // The grid is hidden and "+" enabled only when the table is left without
  // its row: a refused delete changes nothing.
  if (HasRow(g.dc) && !kelvo::DeleteGridRecord(g.dg)) return false;
  if (RowCount(g.dc) > 0) return false;
  g.dg->hide();
  g.add->setEnabled(true);
  return true;
}

void frmExp::DeletePlantingRecord() { DeleteOnlyRow(Grid("Mgt_Planting")); }

void frmExp::DeleteInitialCondRecord() {
  TableGrid& g = Grid("Mgt_InitialCond");
  if (!DeleteOnlyRow(g)) return;
  g.del->setEnabled(false);
  g.copy->setEnabled(false);
}

// ---------------------------------------------------------------------------
// Validation, run, results

void frmExp::ReleaseStatusWindow() { StatusWindow().EndOperation({StatusButton::cmdClose}); }

crop::RunCheckSubject frmExp::RunCheckSubjectOfEditor() {
  const std::string xdb = lblXdbFile->text().toStdString();
  // The ids and run parameters as the boxes show them: the stored ones, or
  // what the user typed.
  auto box = [this](BaseBox i) { return Text1[i]->text().toStdString(); };
  crop::RunCheckSubject subject;
  subject.soilId = box(SoilBox);
  subject.stationId = box(StationBox);
  subject.startYear = box(StartYearBox);
  subject.startDay = box(StartDayBox);
  subject.years = box(YearsBox);
  subject.outputInterval = box(OutputBox);
  // Each search shows its file in its label, found or not.
  subject.findSoil = [this, xdb](const std::string& id, std::string& path) {
    SetCaption("Looking for soil file...");
    const bool found = LocateSoilFile(id, path, xdb, NamedFile("soilfp"));
    lblSdbFile->setText(QString::fromStdString(path));
    return found;
  };
  subject.findStation = [this, xdb](const std::string& id, std::string& path) {
    SetCaption("Looking for weather file...");
    const bool found = LocateWeatherFile(id, path, xdb, NamedFile("weatherfp"));
    lblWdbFile->setText(QString::fromStdString(path));
    return found;
  };
  subject.findCrop = [this, xdb](const std::string& mod, const std::string& species,
                                 std::string& path) {
    SetCaption("Looking for crop file...");
    return LocateCropFile(mod, species, path, xdb);
  };
  // The base row is saved before the checks leave its page: a value the
  // file refuses stops here, with the editor on its box, and nothing runs.
  subject.beforeRotation = [this]() -> std::optional<crop::RunRefusal> {
    if (ExpBaseModified) {
      std::vector<std::string> problems;
      if (!SaveBaseRow(problems)) {
        std::string why;
        for (const std::string& p : problems) why += (why.empty() ? "" : "  ") + p;
        return crop::RunRefusal{crop::RunCheck::BaseRow, why};
      }
    }
    SSTab1->setCurrentIndex(RotationPage);
    return std::nullopt;
  };
  subject.hasRotation = [this] { return !Dg_Comp->isHidden(); };
  // The crop of the current component's planting row serves the experiment.
  const TableGrid* planting = &Grid("Mgt_Planting");
  subject.plantings = [planting] {
    std::vector<crop::PlantingToCheck> rows;
    if (!planting->dc->HasRecordset() || RecordCountByWalk(planting->dc->Recordset()) == 0)
      return rows;
    const db::Recordset& rs = planting->dc->Recordset();
    crop::PlantingToCheck p;
    const db::Value& m = rs.GetValue("CropMod");
    const db::Value& sp = rs.GetValue("SpeciesID");
    if (!m.IsNull()) p.cropMod = m.ToText();
    if (!sp.IsNull() && !sp.ToText().empty()) p.speciesId = sp.ToText();
    rows.push_back(std::move(p));
    return rows;
  };
  subject.plantingsMayBeEmpty = !planting->dg->isHidden();
  return subject;
}

std::pair<int, QWidget*> frmExp::RefusedPlace(const crop::RunRefusal& refused) {
  switch (refused.check) {
    case crop::RunCheck::SoilId: return {BasePage, cmdSelectSoil};
    case crop::RunCheck::Soil: return {BasePage, Text1[SoilBox]};
    case crop::RunCheck::StationId: return {BasePage, CmdSelectWeather};
    case crop::RunCheck::Station: return {BasePage, Text1[StationBox]};
    case crop::RunCheck::RunParameter:
      return {BasePage, Text1[BoxOfRunParameter(refused.parameter)]};
    case crop::RunCheck::BaseRow:
      return {BasePage, refusedBox_ >= 0 ? Text1[refusedBox_] : nullptr};
    case crop::RunCheck::Planting:
      SSTab2->setCurrentIndex(PlantingPage);
      return {-1, Grid("Mgt_Planting").add};
    case crop::RunCheck::Rotation:
    case crop::RunCheck::Crop: break;
  }
  return {-1, nullptr};
}

void frmExp::ValidateExp(int level, std::string& wdbFile, std::string& sdbFile,
                         std::string& cdbFile, bool& result) {
  result = false;
  std::string message;
  const int savedPage = SSTab1->currentIndex();
  const std::string savedCaption = Caption();
  ui::SetBusyPointer(true);
  SetCaption("Validating experiment...");
  auto fail = [&](int page, QWidget* focus, const std::string& text) {
    result = false;
    if (page >= 0) SSTab1->setCurrentIndex(page);
    if (focus) GiveFocus(focus);
    message = text;
  };
  ui::Icon icon = ui::Icon::Exclamation;
  std::string shownAfter;  // what the box says after the reason
  refusal_.clear();
  // The message is shown once, here, and kept as the reason of the refusal
  // for a run of several experiments to log. The window has its caption
  // back behind it: the search it names is over.
  auto messageExit = [&] {
    ui::SetBusyPointer(false);
    SetCaption(savedCaption);
    if (!message.empty()) {
      refusal_ = message;
      ui::MsgBox(message + shownAfter, ui::Buttons::OK, icon);
    }
  };
  if (!HasRow(Dc_Exp)) {
    fail(BasePage, nullptr, "The experiment has no base record.");
    return messageExit();
  }
  crop::RunCheckFiles found{sdbFile, wdbFile, cdbFile};
  if (const auto refused = crop::CheckExperimentRun(RunCheckSubjectOfEditor(), found)) {
    icon = refused->icon;
    const auto [page, focus] = RefusedPlace(*refused);
    fail(page, focus, refused->message);
    // The reason of a refused value names the value only: before a run the
    // box also says that the run did not start.
    if (level == 0 && refused->check == crop::RunCheck::BaseRow)
      shownAfter = "\n\nThe run did not start.";
    // What the searches before the refusal found.
    if (refused->check >= crop::RunCheck::StationId) sdbFile = found.sdb;
    if (refused->check >= crop::RunCheck::RunParameter) wdbFile = found.wdb;
    return messageExit();
  }
  sdbFile = found.sdb;
  wdbFile = found.wdb;
  cdbFile = found.cdb;
  // Version checks: an older file may be upgraded; none of them stops the run.
  for (const std::string* path : {&sdbFile, &cdbFile, &wdbFile}) {
    if (path->empty()) continue;
    bool ok = false;
    CheckFileVersion(this, *path, ok);
  }
  if (level == 1) {
    MinimizeDocumentViewer();
    SSTab1->setCurrentIndex(RotationPage);
    ui::DoEvents();
    SSTab2->setCurrentIndex(PlantingPage);
    ui::DoEvents();
    // The validation starts its own log, whatever an earlier run, build or
    // validation left in the window: its lines and counts are its own.
    StatusWindow().StartLog();
    StatusWindow().BeginOperation("Stop Validation", "Validating Rotation Components");
    RunStatus& status = StatusWindow();
    status.SetLabel(StatusLabel::lblPct, "0%");
    status.SetLabel(StatusLabel::lblTime, "0 of ");
    RunComponentChecks(cdbFile);
  }
  SSTab1->setCurrentIndex(savedPage);
  ui::SetBusyPointer(false);
  result = true;
  SetCaption(savedCaption);
  // A run of several shows its own state in the status window while it
  // checks and runs its experiments.
  if (level == 0 && crop::BatchIsActive()) return;
  StatusWindow().SetCaption(CancelRequested ? " Validation cancelled before completion."
                                            : " Validation completed.");
  ReleaseStatusWindow();
}

bool frmExp::CheckRun(std::string& wdb, std::string& sdb, std::string& cdb) {
  // The run uses this experiment's switches, whatever another editor set
  // meanwhile, and its base row as the boxes show it: the validation checks
  // it and saves it, and a value the file refuses stops the run.
  ApplyExperimentSwitches();
  bool result = false;
  ValidateExp(0, wdb, sdb, cdb, result);
  return result;
}

bool frmExp::CheckRun(std::string& why) {
  checked_.reset();
  CheckedFiles files;
  if (!CheckRun(files.wdb, files.sdb, files.cdb)) {
    why = refusal_;
    return false;
  }
  checked_ = std::move(files);
  return true;
}

bool frmExp::RunChecked(std::string& why) {
  lostRunFile_ = {};
  // A file the check found that is no longer at its name (moved or deleted
  // while the runs before this one went on) is told by its name: searched
  // again, it would only be told as an id no file holds. Nothing is run.
  if (checked_) {
    const std::pair<const char*, const std::string*> files[] = {
        {"weather file", &checked_->wdb}, {"soil file", &checked_->sdb},
        {"crop file", &checked_->cdb}};
    for (const auto& [kind, path] : files) {
      if (path->empty() || FileExists(*path)) continue;
      lostRunFile_ = {kind, *path};
      why = std::string("The ") + kind + " '" + *path +
            "' that the checks found is no longer there: it was moved or deleted during the run.";
      checked_.reset();
      return false;
    }
  }
  // A base row changed since the check (or no check passed) is checked,
  // and saved, again; otherwise the check's files serve, and only the
  // switches are this experiment's again.
  if (!checked_ || ExpBaseModified) {
    if (!CheckRun(why)) return false;
  } else {
    ApplyExperimentSwitches();
  }
  const CheckedFiles files = std::move(*checked_);
  checked_.reset();
  RunWithFiles(files.wdb, files.sdb, files.cdb);
  return true;
}

std::optional<crop::RunCheckFiles> frmExp::TakeCheck() {
  std::optional<crop::RunCheckFiles> check = std::move(checked_);
  checked_.reset();
  return check;
}

void frmExp::GiveCheck(const crop::RunCheckFiles& check) {
  // The check saved the base row this editor has just loaded: unless the
  // row is being changed, what the check found serves the run. (The load
  // marks the row modified as it sets the run mode, which the check saved.)
  if (!HasRow(Dc_Exp) || Dc_Exp->Recordset().GetEditMode() != db::EditMode::None) return;
  checked_ = check;
  ExpBaseModified = false;
}

void frmExp::cmdRun_Click() {
  // The checks and the run are one operation, however many boxes they show.
  ui::Operation operation;
  // A run or a batch goes on: this run would run inside it (a batch's own
  // runs come through RunChecked).
  if (crop::RefusedWhileRunsGoOn()) return;
  std::string wdb, sdb, cdb;
  if (!CheckRun(wdb, sdb, cdb)) return;
  RunWithFiles(wdb, sdb, cdb);
}

void frmExp::RunWithFiles(const std::string& wdb, const std::string& sdb,
                          const std::string& cdb) {
  const std::string xdb = lblXdbFile->text().toStdString();
  const std::string rdb = ResultsFileOf(xdb);
  if (!ExpHooks().runExperiment) {
    ui::MsgBox("The simulation is not available in this program.", ui::Buttons::OK,
               ui::Icon::Exclamation);
    return;
  }
  ExpHooks().runExperiment(Dc_Exp->Recordset(), xdb, wdb, sdb, cdb, rdb, ExpIdValue());
}

void frmExp::cmdResults_Click() {
  if (!ExpHooks().openResults) {
    ui::MsgBox("The results window is not available in this program.", ui::Buttons::OK,
               ui::Icon::Exclamation);
    return;
  }
  std::string title;
  if (HasRow(Dc_Exp)) title = ValueText(Dc_Exp->Recordset().GetValue("Title")).toStdString();
  bool shown = false;
  ExpHooks().openResults(lblRdbFile->text().toStdString(), lblXdbFile->text().toStdString(),
                         ExpIdValue(), title, shown);
}

void frmExp::ValidateExperiment() {
  ui::Operation operation;
  // A validation during a run or a batch would start the log the run writes.
  if (crop::RefusedWhileRunsGoOn()) return;
  std::string wdb, sdb, cdb;
  bool result = false;
  ValidateExp(1, wdb, sdb, cdb, result);
}

// ---------------------------------------------------------------------------
// Help pane and pages

void frmExp::cmdDataHelp_Click() {
  PicHelp->Toggle(cmdDataHelp);
  if (PicHelp->PaneShown()) PicHelp->lblField->clear();
}

void frmExp::SwitchExpTab(int previous) {
  // The switch lets events run as it writes the page left: an operation of
  // its own, ended as it returns.
  ui::Operation operation;
  const int current = SSTab1->currentIndex();
  currentPage_ = current;
  if (previous == BasePage && current != BasePage && ExpBaseModified) cmdSaveBase_Click();
  ui::DoEvents();
  PicHelp->SetTable(QString());
  PicHelp->lblField->clear();
}

void frmExp::SwitchMgtTab(int previous) {
  (void)previous;
  currentMgtPage_ = SSTab2->currentIndex();
}

}  // namespace kelvo
