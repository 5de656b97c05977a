// The crop file editor window (see frmCrops.h).
#include "ui/soilcrop/frmCrops.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "foundation/DataFilesInt.h"
#include "foundation/FieldAccess.h"
#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/Upgrade.h"
#include "foundation/Util.h"
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/Failure.h"
#include "platform/db/FileKinds.h"
#include "platform/ui/Ui.h"
#include "ui/common/DataHelp.h"
#include "ui/common/EditorGrids.h"
#include "ui/common/FileEditor.h"
#include "ui/common/GridPattern.h"
#include "ui/common/LostFile.h"
#include "ui/common/MainFrame.h"
#include "ui/common/WindowUtil.h"
#include "ui/soilcrop/CropLogic.h"

namespace kelvo {

namespace {

constexpr const char* kNoSpecies = "A species must be selected first (Species_Base table).";
// The key of a new simple crop or species row until the user types its code.
constexpr const char* kNewKey = "?\?";

// Sets SuppressDataEvents for a scope and puts back what it was.
class SuppressEvents {
 public:
  SuppressEvents() : before_(SuppressDataEvents) { SuppressDataEvents = true; }
  ~SuppressEvents() { SuppressDataEvents = before_; }
  SuppressEvents(const SuppressEvents&) = delete;
  SuppressEvents& operator=(const SuppressEvents&) = delete;

 private:
  bool before_;
};

// The copier behind "C": the grids always allow adding and updating.
class RowCopier : public EditorGrid {
 public:
  void AllowAddAndUpdate() override {}
};

void Inform(const std::string& text) {
  ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Information);
}

// Why a file cannot be shown as a crop file, in words: empty when it holds
// the five tables a crop file carries.
std::string CropFileProblem(const std::string& path) {
  try {
    db::Connection conn(ConnectionText(path), db::Connection::Mode::ReadOnly);
    const std::string missing = MissingCarriedTable(conn, DataFileKind::Crop);
    if (missing.empty()) return {};
    return db::NotAKelvoFileText("The file", DataFileKindRow(DataFileKind::Crop)->noun, missing) +
           ".";
  } catch (const std::exception& e) {
    return db::UserMessage(e);
  }
}

}  // namespace

frmCrops::Table frmCrops::MakeTable(QWidget* page, const char* table, const char* tag,
                                    const char* emptyWord, const char* add, const char* addTip,
                                    const char* remove, const char* removeTip, const char* copy) {
  Table t;
  t.dc = new qt::DataControl(this);
  t.dc->setObjectName(QString("Dc_") + table);
  t.position = PositionLabel(page);
  // " 99 of  99", or the table's word while it is empty.
  t.position->setMinimumWidth(
      std::max(96, t.position->fontMetrics().horizontalAdvance(emptyWord) +
                       2 * t.position->frameWidth() + 4));
  t.position->setObjectName(QString("lblPos_") + table);
  t.add = SmallButton("+", addTip, page);
  t.add->setObjectName(add);
  t.remove = SmallButton("-", removeTip, page);
  t.remove->setObjectName(remove);
  t.copy = SmallButton("C", nullptr, page);
  t.copy->setObjectName(copy);
  t.grid = new qt::DataGrid(page);
  t.grid->setObjectName(QString("Dg_") + table);
  t.grid->SetTag(tag);
  t.grid->SetDataControl(t.dc);
  t.emptyWord = emptyWord;
  HideRowNumber(t.grid);
  return t;
}

frmCrops::frmCrops(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("frmCrops");
  setWindowTitle("Crop Data");
  qt::DataControl::SetSuppressFlag(&SuppressDataEvents);
  // Wide enough for the species, the details beside them and the help pane.
  resize(860, 520);

  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();  // PicTop
  const EditorToolStrip strip = BuildToolStrip(this, top, "Select a crop file.",
                                               "Prepare a report of the current crop data.",
                                               "Show/Hide data field help.");
  cmdClose = strip.cmdClose;
  cmdFile = strip.cmdFile;
  lblCdbFile = strip.fileLabel;
  lblCdbFile->setObjectName("lblCdbFile");
  cmdReport = strip.cmdImport;
  cmdReport->setText("Report...");
  cmdReport->setObjectName("cmdReport");
  cmdDataHelp = strip.cmdDataHelp;
  cmdHelp = strip.cmdHelp;
  outer->addLayout(top);

  auto* body = new QHBoxLayout();
  SSTab1 = new QTabWidget(this);
  NameContent(this, SSTab1);  // the fields of the page shown
  SSTab1->setObjectName("SSTab1");
  Frame1[0] = new QWidget(SSTab1);
  Frame1[1] = new QWidget(SSTab1);
  SSTab1->addTab(Frame1[0], "Simple Crop Model");
  SSTab1->addTab(Frame1[1], "Complex Crop Model");
  body->addWidget(SSTab1, 1);
  PicHelp = new DataHelpPane(DataHelpPane::Kind::Editor, this);
  PicHelp->SetTrimNames(true);
  PicHelp->hide();
  body->addWidget(PicHelp);
  outer->addLayout(body, 1);

  simple = MakeTable(Frame1[0], "Simple_Crop", "Crop_Simple", "Crops", "cmdAddRecSimple",
                     "Add crop record.", "cmdDeleteRecSimple", "Delete selected crop record.",
                     "cmdCopy_Simple_Crop");
  species = MakeTable(Frame1[1], "Complex_Species_Base", "Complex_Species_Base", nullptr,
                      "cmdAdd_Complex_Species_Base", "Add record.",
                      "cmdDelete_Complex_Species_Base",
                      "Delete selected record and all associated data.",
                      "CmdCopy_Complex_Species_Base");
  cultivars = MakeTable(Frame1[1], "Complex_Cultivar", "Complex_Cultivar", "Cultivars",
                        "cmdAdd_Cultivar_Complex", nullptr, "cmdDelete_Cultivar_Complex", nullptr,
                        "CmdCopy_Dc_Complex_Cultivar");
  phases = MakeTable(Frame1[1], "Complex_Species_Phases", "Complex_Species_Phases",
                     "Species Phases", "cmdAdd_Complex_Species_Phases", nullptr,
                     "cmdDelete_Complex_Species_Phases", nullptr, "CmdCopy_Complex_Species_Phases");
  tempFactors = MakeTable(Frame1[1], "Complex_Species_TempFactors", "Complex_Species_TempFactors",
                          "Species Temp Factors", "cmdAdd_Complex_Species_TempFactors", nullptr,
                          "cmdDelete_Complex_Species_TempFactors", nullptr,
                          "CmdCopy_Complex_Species_TempFactors");
  Dc_Simple_Crop = simple.dc, Dg_Simple_Crop = simple.grid;
  Dc_Complex_Species_Base = species.dc, Dg_Complex_Species_Base = species.grid;
  Dc_Complex_Cultivar = cultivars.dc, Dg_Complex_Cultivar = cultivars.grid;
  Dc_Complex_Species_Phases = phases.dc, Dg_Complex_Species_Phases = phases.grid;
  Dc_Complex_Species_TempFactors = tempFactors.dc;
  Dg_Complex_Species_TempFactors = tempFactors.grid;
  cmdAddRecSimple = simple.add, cmdDeleteRecSimple = simple.remove,
  cmdCopy_Simple_Crop = simple.copy;
  cmdAdd_Complex_Species_Base = species.add, cmdDelete_Complex_Species_Base = species.remove,
  CmdCopy_Complex_Species_Base = species.copy;
  cmdAdd_Cultivar_Complex = cultivars.add, cmdDelete_Cultivar_Complex = cultivars.remove,
  CmdCopy_Dc_Complex_Cultivar = cultivars.copy;
  cmdAdd_Complex_Species_Phases = phases.add, cmdDelete_Complex_Species_Phases = phases.remove,
  CmdCopy_Complex_Species_Phases = phases.copy;
  cmdAdd_Complex_Species_TempFactors = tempFactors.add,
  cmdDelete_Complex_Species_TempFactors = tempFactors.remove,
  CmdCopy_Complex_Species_TempFactors = tempFactors.copy;

  // A table's bar: position, "+", "-", "C" and the grid's caption.
  auto bar = [](Table& t, const char* caption) {
    auto* row = new QHBoxLayout();
    for (QWidget* w : std::initializer_list<QWidget*>{t.position, t.add, t.remove, t.copy})
      row->addWidget(w);
    if (caption) row->addWidget(new QLabel(caption, t.grid->parentWidget()));
    row->addStretch();
    return row;
  };
  auto* simplePage = new QVBoxLayout(Frame1[0]);
  simplePage->addLayout(bar(simple, nullptr));
  simplePage->addWidget(simple.grid, 1);
  auto* complexPage = new QHBoxLayout(Frame1[1]);
  auto* left = new QVBoxLayout();
  left->addLayout(bar(species, "Species_Base"));
  left->addWidget(species.grid, 1);
  complexPage->addLayout(left, 1);
  auto* right = new QVBoxLayout();
  const std::pair<Table*, const char*> details[] = {
      {&cultivars, "Cultivars"},
      {&phases, "Species_Phases"},
      {&tempFactors, "Species_TempFactors"}};
  for (const auto& [t, caption] : details) {
    right->addLayout(bar(*t, caption));
    right->addWidget(t->grid, 1);
    t->grid->hide();
  }
  right->addStretch(0);
  complexPage->addLayout(right, 1);
  SSTab1->setCurrentIndex(1);

  // The grids: edits written when a grid is left, Enter acting as Tab, the
  // help pane following the simple crop, species and cultivar grids.
  GridPatternOptions o;
  o.commit = GridPatternOptions::Commit::OnLeave;
  o.helpOnHeadClick = true;
  AttachGridPattern(simple.grid, PicHelp, o);  // the grid's own delete asks first
  o.confirmDelete = false;
  AttachGridPattern(cultivars.grid, PicHelp, o);
  AttachGridPattern(phases.grid, nullptr, o);
  AttachGridPattern(tempFactors.grid, nullptr, o);
  // A species row is written by the window, so that a new species id takes
  // the species' details with it; its own delete goes the way of "-".
  o.commit = GridPatternOptions::Commit::None;
  AttachGridPattern(species.grid, PicHelp, o);
  connect(species.grid, &qt::DataGrid::LostFocus, this, [this] { CommitSpeciesRow(); });
  connect(species.grid, &qt::DataGrid::AfterColEdit, this, [this](int column) {
    if (species.grid->Model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() ==
        "SpeciesID")
      CommitSpeciesRow(true);
  });
  connect(species.grid, &qt::DataGrid::BeforeDelete, this, [this](bool* cancel) {
    *cancel = true;
    DeleteSpecies();
  });

  for (Table* t : Tables()) {
    connect(t->dc, &qt::DataControl::PositionChanged, this, [this, t](long) { ShowPosition(*t); });
    connect(t->dc, &qt::DataControl::RowsReset, this, [this, t] { ShowPosition(*t); });
  }
  connect(species.dc, &qt::DataControl::MoveComplete, this, [this] { FilterSpeciesDetails(); });

  connect(cmdClose, &QPushButton::clicked, this, [this] { CmdClose_Click(); });
  connect(cmdFile, &QPushButton::clicked, this, [this] { ChooseCropFile(); });
  connect(cmdReport, &QPushButton::clicked, this, [this] { CropReport(); });
  connect(cmdDataHelp, &QPushButton::clicked, this, [this] { ToggleDataHelp(); });
  connect(cmdHelp, &QPushButton::clicked, this,
          [] { ShowHelpTopic("Crop Data Form: General Information"); });
  connect(simple.add, &QPushButton::clicked, this, [this] { AddSimpleCrop(); });
  connect(simple.remove, &QPushButton::clicked, this, [this] { DeleteSimpleCrop(); });
  connect(species.add, &QPushButton::clicked, this, [this] { AddSpecies(); });
  connect(species.remove, &QPushButton::clicked, this, [this] { DeleteSpecies(); });
  connect(cultivars.add, &QPushButton::clicked, this, [this] { AddCultivar(); });
  connect(phases.add, &QPushButton::clicked, this, [this] { AddSpeciesPhase(); });
  connect(tempFactors.add, &QPushButton::clicked, this, [this] { AddSpeciesTempFactor(); });
  for (Table* t : {&cultivars, &phases, &tempFactors})
    connect(t->remove, &QPushButton::clicked, this, [this, t] { ConfirmDeleteRecord(*t); });
  for (Table* t : Tables())
    connect(t->copy, &QPushButton::clicked, this, [this, t] { CopyRecord(*t); });
  // The table buttons need a file.
  EnableTableButtons(false);
  std::vector<qt::DataControl*> controls;
  for (Table* t : Tables()) controls.push_back(t->dc);
  lostFile_ = new LostFileWatch(this, DataFileKind::Crop, [this] { return CdbFile(); }, controls,
                                [this] { SetCdbFile(CdbFile()); });

  // The help pane's load: the dictionary, then the pane when the setup asks for it.
  usable_ = LoadEditorDictionary(this, PicHelp, cmdDataHelp);
  if (usable_ && PicHelp->PaneShown()) PicHelp->lblTable_Change();
}

void frmCrops::closeEvent(QCloseEvent* event) {
  // Edits not yet written (the grid still has the focus) are kept.
  CommitGrids();
  QWidget::closeEvent(event);
}

void frmCrops::EnableTableButtons(bool on) {
  for (Table* t : Tables())
    for (QPushButton* b : {t->add, t->remove, t->copy}) b->setEnabled(on);
}

void frmCrops::ShowPosition(Table& t) {
  std::string text = PositionCaption(t.dc);
  if (t.emptyWord && t.dc->HasRecordset() && t.dc->Recordset().RecordCount() == 0)
    text = t.emptyWord;
  t.position->setText(Q(text));
}

bool frmCrops::CommitSpeciesRow(bool fromCellEdit) {
  if (!species.dc->HasRecordset()) return true;
  db::Recordset& rs = species.dc->Recordset();
  if (rs.GetEditMode() == db::EditMode::None) return true;
  try {
    crops::WriteSpeciesRow(rs);
  } catch (const std::exception& e) {
    const db::Value typed = rs.GetValue("SpeciesID");
    rs.CancelUpdate();
    // The field and the value, never the statement or the file.
    const auto* error = dynamic_cast<const db::Error*>(&e);
    const std::string message =
        error && error->field().empty() && error->message().rfind("Duplicate key", 0) == 0
            ? "Field 'SpeciesID': the species ID '" + (typed.IsNull() ? "" : typed.ToText()) +
                  "' is already used."
            : "The species row was not written: " + db::UserMessage(e);
    // While a cell editor commits, a box would take the focus from it and
    // a reset of the rows would pull the editor from under the view: both
    // wait until the editor has closed.
    if (fromCellEdit) {
      QPointer<qt::DataControl> control = species.dc;
      QTimer::singleShot(0, this, [message, control] {
        if (control) control->NotifyRowsChanged();
        ui::MsgBox(message, ui::Buttons::OK, ui::Icon::Exclamation);
      });
    } else {
      ui::MsgBox(message, ui::Buttons::OK, ui::Icon::Exclamation);
      species.dc->NotifyRowsChanged();
    }
    return false;
  }
  species.grid->Model()->ReloadCurrentRow();
  // A new species id: the details are read under it.
  FilterSpeciesDetails();
  return true;
}

bool frmCrops::CommitGrids() {
  bool ok = CommitSpeciesRow();
  for (Table* t : {&simple, &cultivars, &phases, &tempFactors})
    if (t->dc->HasRecordset()) ok = t->grid->Commit() && ok;
  return ok;
}

bool frmCrops::SetCdbFile(const std::string& path) {
  // The file shown, when it left its name since the window read it, is let
  // go of (and said so once): it is read again below from the name, or the
  // window shows none.
  if (path == CdbFile() && lostFile_->LetGoIfLost() == FileAtName::Gone) {
    EnableTableButtons(false);
    for (Table* t : Tables()) ShowPosition(*t);
    return false;
  }
  if (!FileExists(path)) return false;
  if (simple.dc->HasRecordset() && datafiles::SameFile(path, CdbFile())) return true;
  CommitGrids();
  ui::BusyPointer busy;
  const QString caption = windowTitle();
  setWindowTitle(" Connecting...");
  const std::string problem = CropFileProblem(path);
  if (!problem.empty()) {
    setWindowTitle(caption);
    ui::SetBusyPointer(false);
    ui::MsgBox("The crop file could not be opened: " + path + "\n" + problem, ui::Buttons::OK,
               ui::Icon::Exclamation);
    return false;
  }
  lblCdbFile->setText(Q(path));
  for (Table* t : Tables()) t->dc->SetConnectionString(ConnectionText(path));
  ui::DoEvents();
  try {
    {
      SuppressEvents quiet;
      simple.dc->SetRecordSource("SELECT * FROM [Simple_Crop] ORDER BY [dbnum]");
      simple.dc->Refresh();
      species.dc->SetRecordSource("SELECT * FROM [Complex_Species_Base] ORDER BY [dbnum]");
      species.dc->Refresh();
    }
    FilterSpeciesDetails();  // the species table stands on its first row
  } catch (const std::exception& e) {
    setWindowTitle(caption);
    ui::SetBusyPointer(false);
    ui::MsgBox("The crop file could not be read: " + path + "\n" + db::UserMessage(e),
               ui::Buttons::OK, ui::Icon::Exclamation);
    return false;
  }
  EnableTableButtons(true);
  setWindowTitle(caption);
  return true;
}

bool frmCrops::CurrentSpecies(db::Value& id, long long& dbnum) {
  if (!species.dc->HasRecordset()) return false;
  db::Recordset& rs = species.dc->Recordset();
  if (rs.AbsolutePosition() < 1) return false;
  id = rs.GetValue("SpeciesID");
  dbnum = rs.GetValue("dbnum").AsInteger();
  return true;
}

void frmCrops::ReloadDetails(const db::Value& speciesId) {
  for (Table* t : {&cultivars, &phases, &tempFactors}) {
    if (t->dc->HasRecordset()) t->grid->Commit();  // a pending edit is not dropped
    try {
      t->dc->SetRecordSource("SELECT * FROM [" + t->grid->Tag().toStdString() +
                                 "] WHERE [SpeciesID] = ? ORDER BY [dbnum]",
                             {speciesId});
      t->dc->Refresh();
      t->grid->setVisible(t->dc->Recordset().RecordCount() > 0);
    } catch (const std::exception& e) {
      t->grid->hide();
      ui::MsgBox(db::FailureText("The rows of table '" + t->grid->Tag().toStdString() +
                                     "' could not be read",
                                 e),
                 ui::Buttons::OK, ui::Icon::Exclamation);
    }
  }
}

void frmCrops::FilterSpeciesDetails() {
  if (SuppressDataEvents) return;
  ShowPosition(species);
  db::Value id;  // Null: no current species, whose details are none
  long long dbnum = 0;
  CurrentSpecies(id, dbnum);
  ReloadDetails(id);
}

void frmCrops::AddKeyedRow(Table& t, const char* tableName) {
  if (!t.dc->HasRecordset()) return;
  CommitGrids();
  ui::BusyPointer busy;
  // The table's key is unique: a second "??" waits until the first has its id.
  try {
    db::Connection conn(ConnectionText(CdbFile()), db::Connection::Mode::ReadOnly);
    if (conn.QueryValue(std::string("SELECT COUNT(*) FROM [") + tableName +
                            "] WHERE [SpeciesID] = ?",
                        {db::Value(std::string(kNewKey))})
            .AsInteger() > 0) {
      ui::SetBusyPointer(false);
      Inform(std::string("Table ") + tableName +
             " already holds a new row with the species ID '" + kNewKey +
             "'.  Enter its species ID before "
             "adding another row.");
      return;
    }
  } catch (const std::exception&) {
    // The add itself reports why the file cannot be written.
  }
  AddingRecord = true;
  const bool added = t.grid->AddRow({{"SpeciesID", db::Value(std::string(kNewKey))}});
  AddingRecord = false;
  if (added) {
    ShowOrReport("list of species", [&t] {
      {
        SuppressEvents quiet;
        t.dc->Refresh();
      }
      t.dc->MoveLast();
    });
  }
  t.grid->setFocus();
}

void frmCrops::AddSimpleCrop() { AddKeyedRow(simple, "Simple_Crop"); }

// The new species becomes current and its detail grids (none yet) follow it.
void frmCrops::AddSpecies() { AddKeyedRow(species, "Complex_Species_Base"); }

void frmCrops::AddDetail(Table& t) {
  db::Value id;
  long long dbnum = 0;
  if (!CurrentSpecies(id, dbnum)) {
    Inform(kNoSpecies);
    return;
  }
  if (id.IsNull()) {
    Inform("The current species has no species ID.  Enter one before adding its records.");
    return;
  }
  CommitGrids();
  ui::BusyPointer busy;
  // The species' own key, upper-cased: blanks count in a key, so the row
  // stays with this species (" WH" is not "WH").
  const db::Value key(UpperCase(id.ToText()));
  AddingRecord = true;
  const bool added = t.grid->AddRow({{"SpeciesID", key}});
  AddingRecord = false;
  if (added) {
    ShowOrReport("species' rows", [&t] {
      t.dc->Refresh();
      t.dc->MoveLast();
    });
  }
  t.grid->setVisible(true);
  t.grid->setFocus();
}

void frmCrops::AddCultivar() { AddDetail(cultivars); }
void frmCrops::AddSpeciesPhase() { AddDetail(phases); }
void frmCrops::AddSpeciesTempFactor() { AddDetail(tempFactors); }

void frmCrops::DeleteSimpleCrop() {
  CommitGrids();
  DeleteGridRecord(simple.grid);
}

void frmCrops::DeleteSpecies() {
  db::Value id;
  long long dbnum = 0;
  if (!CurrentSpecies(id, dbnum)) return;
  if (!ui::AskDelete("Delete the current record? (Associated cultivar, phase and temperature factor "
                     "records will be deleted also.)"))
    return;
  CommitGrids();
  const long position = species.dc->Recordset().AbsolutePosition();
  const QString caption = windowTitle();
  setWindowTitle("Deleting records...");
  ui::BusyPointer busy;
  // The species and its details go together or not at all.
  try {
    db::Connection conn(ConnectionText(CdbFile()));
    crops::DeleteSpecies(conn, dbnum, id);
  } catch (const std::exception& e) {
    setWindowTitle(caption);
    ui::SetBusyPointer(false);
    ui::MsgBox("Species '" + (id.IsNull() ? std::string() : id.ToText()) +
                   "' could not be deleted; nothing was removed.\n" + db::UserMessage(e),
               ui::Buttons::OK, ui::Icon::Exclamation);
    return;
  }
  ShowOrReport("list of species", [&] {
    {
      SuppressEvents quiet;
      species.dc->Refresh();
    }
    const long count = species.dc->Recordset().RecordCount();
    if (count > 0)
      species.dc->MoveTo(std::min(position, count));
    else
      FilterSpeciesDetails();
  });
  setWindowTitle(caption);
}

void frmCrops::ConfirmDeleteRecord(Table& t) {
  if (!t.dc->HasRecordset() || t.dc->Recordset().AbsolutePosition() < 1) return;
  if (!ui::AskDelete("Delete the current record?"))
    return;
  CommitGrids();
  DeleteGridRecord(t.grid);
  t.grid->setVisible(t.dc->HasRecordset() && t.dc->Recordset().RecordCount() > 0);
}

void frmCrops::CopyRecord(Table& t) {
  if (!t.dc->HasRecordset() || t.dc->Recordset().AbsolutePosition() < 1) {
    ui::MsgBox(NothingToCopyMessage(t.dc->HasRecordset() ? &t.dc->Recordset() : nullptr));
    return;
  }
  CommitGrids();
  db::Recordset& rs = t.dc->Recordset();
  // Keys stay unique: a copied crop, species or cultivar gets the first free
  // id made of its own and "-2", "-3", ... for the user to edit.
  std::optional<std::string> field;
  std::optional<db::Value> value;
  try {
    const std::string table = rs.TableName();
    const std::string key = &t == &cultivars ? "CultivarID" : "SpeciesID";
    const db::Value base = rs.GetValue(key);
    if (&t != &phases && &t != &tempFactors && !base.IsNull()) {
      db::Connection conn(ConnectionText(CdbFile()), db::Connection::Mode::ReadOnly);
      const auto size = static_cast<std::size_t>(rs.Fields(key).DefinedSize());
      const std::string free =
          &t == &cultivars
              ? FreeCopyKey(conn, table, key, base.ToText(), size, "SpeciesID",
                                   rs.GetValue("SpeciesID"))
              : FreeCopyKey(conn, table, key, base.ToText(), size);
      if (free.empty()) throw std::runtime_error("no free key");
      field = key;
      value = db::Value(free);
    }
  } catch (const std::exception& e) {
    ui::MsgBox(CopyFailedText(e));
    return;
  }
  const long before = rs.RecordCount();
  RowCopier copier;
  CopyCurrentRecord(rs, copier, static_cast<std::int32_t>(rs.AbsolutePosition()), field, value);
  const bool added = rs.RecordCount() > before;
  if (added) rs.MoveLast();
  t.dc->NotifyRowsChanged();  // the species' details follow the copy
  t.grid->setVisible(rs.RecordCount() > 0);
}

void frmCrops::ChooseCropFile() {
  const std::optional<std::string> chosen = ChooseEditorFile(DataFileKind::Crop);
  if (!chosen) return;
  if (simple.dc->HasRecordset() && datafiles::SameFile(*chosen, CdbFile())) return;
  // A file that another window shows is shown there; this window keeps its file.
  if (!FileChoiceIsFree(DataFileKind::Crop, CdbFile(), *chosen)) return;
  // An older file is offered the upgrade first, as when it is opened from the menu.
  WindowCaller caller(this);
  bool ok = false;
  CheckFileVersion(&caller, *chosen, ok);
  if (!ok || !SetCdbFile(*chosen)) return;
  // The window is then found by the file it shows. A file window is captioned
  // by it; the View menu's "Crop Data" window keeps its caption, by which
  // that menu finds it.
  if (windowTitle() == "Crop Data")
    MoveDataFileWindow(this, DataFileKind::Crop, *chosen);
  else
    FollowChosenFile(this, DataFileKind::Crop, *chosen);
}

void frmCrops::CropReport() {
  CommitGrids();
  const auto page =
      SSTab1->currentIndex() == 0 ? crops::CropPage::Simple : crops::CropPage::Complex;
  crops::CropReportRows rows;
  auto open = [](Table& t) { return t.dc->HasRecordset() ? &t.dc->Recordset() : nullptr; };
  if (page == crops::CropPage::Simple) {
    rows.main = open(simple);
  } else {
    rows.main = open(species);
    rows.details[0] = open(cultivars);
    rows.details[1] = open(phases);
    rows.details[2] = open(tempFactors);
  }
  bool written = false;
  {
    ui::BusyPointer busy;
    try {
      written = crops::WriteCropReport(JoinPath(ProgramFolder(), kReportFileName), page, rows);
    } catch (const std::exception& e) {
      ui::SetBusyPointer(false);
      ui::MsgBox("An Error has occured.\n" + db::UserMessage(e));
      return;
    }
  }
  if (!written) {
    ui::MsgBox("There are no crops listed, cannot produce report.");
    return;
  }
  std::int32_t task = 0;
  OpenInNotepad(ProgramFolder(), kReportFileName, 1, task);
}

void frmCrops::ToggleDataHelp() {
  PicHelp->Toggle(cmdDataHelp);
  // Shown, the pane lists the fields of the table last used.
  if (PicHelp->PaneShown()) PicHelp->lblTable_Change();
}

void frmCrops::CmdClose_Click() {
  // The frame goes with the window: an empty frame left in the main window
  // would still be found as this file's window.
  FrameOf(this)->close();
}

void frmCrops::SetHelp(qt::DataGrid* grid) { kelvo::SetHelp(grid, PicHelp); }

bool frmCrops::LocateSpecies(const std::string& cropMod, const std::string& speciesId) {
  // The species are looked for in the file at the name, not in one that
  // left it.
  if (lostFile_->Lost()) SetCdbFile(CdbFile());
  const std::string mod = UpperCase(cropMod);
  Table* t = mod == "S" ? &simple : mod == "C" ? &species : nullptr;
  if (!t) return false;
  SSTab1->setCurrentIndex(t == &simple ? 0 : 1);
  if (!t->dc->HasRecordset() || t->dc->Recordset().RecordCount() == 0) return false;
  CommitGrids();
  const std::string wanted = UpperCase(speciesId);
  db::Recordset& rs = t->dc->Recordset();
  bool found = false;
  {
    SuppressEvents quiet;  // the details follow once, where the walk ends
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
      const db::Value& id = rs.GetValue("SpeciesID");
      if (!id.IsNull() && UpperCase(id.ToText()) == wanted) {
        found = true;
        break;
      }
    }
  }
  t->dc->NotifyMoved();
  return found;
}

std::optional<OpenEditorList> frmCrops::SpeciesList(EditorList list) {
  if (list == EditorList::SimpleCrop) return ListedKeys(simple.dc, "SpeciesID", CdbFile());
  if (list == EditorList::ComplexSpeciesBase)
    return ListedKeys(species.dc, "SpeciesID", CdbFile());
  return std::nullopt;
}

std::vector<frmCrops*> OpenCropWindows() {
  std::vector<frmCrops*> windows;
  MainFrame* main = MainWindow();
  if (!main) return windows;
  for (QWidget* w : main->Windows()) {
    auto* sub = qobject_cast<QMdiSubWindow*>(w);
    auto* form = qobject_cast<frmCrops*>(sub ? sub->widget() : w);
    if (form && form->windowTitle().startsWith("Crop file:")) windows.push_back(form);
  }
  return windows;
}

bool ShowCropSpeciesInForm(const std::string& path, const std::string& cropMod,
                           const std::string& speciesId) {
  auto shownIn = [&path]() -> frmCrops* {
    for (frmCrops* form : OpenCropWindows())
      if (datafiles::SameFile(form->CdbFile(), path)) return form;
    return nullptr;
  };
  frmCrops* form = shownIn();
  if (form && FileExists(path)) {
    ShowInFront(form);
  } else {
    bool ok = false;
    ShowCropFileInForm(path, ok);
    form = ok ? shownIn() : nullptr;
  }
  return form && form->LocateSpecies(cropMod, speciesId);
}

}  // namespace kelvo
