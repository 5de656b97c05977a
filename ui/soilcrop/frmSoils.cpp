// The soil file editor window (see frmSoils.h).
#include "ui/soilcrop/frmSoils.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "foundation/FieldAccess.h"
#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/ReportFile.h"
#include "foundation/Util.h"
#include "import/sol/ImportSoil.h"
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/Failure.h"
#include "platform/ui/Ui.h"
#include "ui/common/DataHelp.h"
#include "ui/common/EditorGrids.h"
#include "ui/common/FileEditor.h"
#include "ui/common/GridPattern.h"
#include "ui/common/KeyColumn.h"
#include "ui/common/LostFile.h"
#include "ui/common/MainFrame.h"
#include "ui/common/WindowUtil.h"
#include "ui/soilcrop/SoilLogic.h"
#include "ui/soilcrop/SoilReport.h"
#include "ui/soilcrop/frmBuildSoil.h"

namespace kelvo {

namespace {

constexpr const char* kBaseSource = "SELECT * FROM [Soil_Base]";
constexpr const char* kLayerSource =
    "SELECT * FROM [Soil_Layers] WHERE [SoilID] = ? ORDER BY [Zlyr]";

}  // namespace

frmSoils::frmSoils(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("frmSoils");
  qt::DataControl::SetSuppressFlag(&SuppressDataEvents);
  resize(Px(8760), Px(6450));

  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();  // PicTop
  const EditorToolStrip strip =
      BuildToolStrip(this, top, "Select soil file.", "Import DSSAT format SOL file.", "Show/hide data field help.");
  cmdClose = strip.cmdClose;
  cmdFile = strip.cmdFile;
  lblSdbFile = strip.fileLabel;
  cmdImport = strip.cmdImport;
  cmdDataHelp = strip.cmdDataHelp;
  cmdHelp = strip.cmdHelp;
  cmdReport = new QPushButton("Report...", this);
  cmdReport->setToolTip("Prepare report of current soil data.");
  top->insertWidget(top->indexOf(cmdImport) + 1, cmdReport);
  outer->addLayout(top);

  auto* body = new QHBoxLayout();
  auto* frame = new QVBoxLayout();  // Frame1
  Dc_SBase = new qt::DataControl(this);
  Dc_SLayers = new qt::DataControl(this);

  auto* soilBar = new QHBoxLayout();
  lblSBasePos = PositionLabel(this);
  cmdAddSoilBase = SmallButton("+", "Add soil.", this);
  cmdDeleteSoilBase = SmallButton("-", "Delete the selected soil and associated layer records.", this);
  cmdCopy_SBase = SmallButton("C", nullptr, this);
  cmdCopySoil = new QPushButton("Copy", this);
  cmdCopySoil->setToolTip("Copy the selected soil and associated layer records.");
  cmdCopySoil->setEnabled(false);
  cmdExpert_Soil_Builder = new QPushButton("&Expert soil builder", this);
  cmdExpert_Soil_Builder->setToolTip("Expert system to build a new soil with minimum information");
  for (QWidget* w : std::initializer_list<QWidget*>{lblSBasePos, cmdAddSoilBase, cmdDeleteSoilBase,
                                                   cmdCopy_SBase, cmdCopySoil,
                                                   cmdExpert_Soil_Builder})
    soilBar->addWidget(w);
  soilBar->addStretch();
  frame->addLayout(soilBar);
  Dg_SBase = new qt::DataGrid(this);
  Dg_SBase->setObjectName("Dg_SBase");
  Dg_SBase->SetTag("Soil_Base");
  Dg_SBase->setWindowTitle("Soils - Base Data");
  Dg_SBase->SetDataControl(Dc_SBase);
  frame->addWidget(Dg_SBase, 1);

  auto* layerBar = new QHBoxLayout();
  lblSLayersPos = PositionLabel(this);
  cmdAddSoilLayer = SmallButton("+", "Add layer record for the current soil.", this);
  cmdDeleteSoilLayer = SmallButton("-", "Delete layer record.", this);
  CmdCopy_SLayers = SmallButton("C", nullptr, this);
  for (QWidget* w : std::initializer_list<QWidget*>{lblSLayersPos, cmdAddSoilLayer,
                                                   cmdDeleteSoilLayer, CmdCopy_SLayers})
    layerBar->addWidget(w);
  layerBar->addWidget(new QLabel("Soil Layer Data (Select a soil above)", this));
  layerBar->addStretch();
  frame->addLayout(layerBar);
  Dg_SLayers = new qt::DataGrid(this);
  Dg_SLayers->setObjectName("Dg_SLayers");
  Dg_SLayers->SetTag("Soil_Layers");
  Dg_SLayers->setWindowTitle("Soil Layer Data (Select a soil above)");
  Dg_SLayers->SetDataControl(Dc_SLayers);
  frame->addWidget(Dg_SLayers, 2);
  body->addLayout(frame, 1);

  PicHelp = new DataHelpPane(DataHelpPane::Kind::Editor, this);
  PicHelp->hide();
  body->addWidget(PicHelp);
  outer->addLayout(body, 1);

  HideRowNumber(Dg_SBase);
  HideRowNumber(Dg_SLayers);
  // The soil id is the key the layers hang on: typed into the soil grid it
  // renames the soil with its layers; the layer grid refuses it.
  GuardKeyColumn(Dg_SBase, "SoilID",
                 [this](long long dbnum, const std::string& id) { RenameSoil(dbnum, id); });
  GuardKeyColumn(Dg_SLayers, "SoilID", [](long long, const std::string&) {
    ui::MsgBox("A layer belongs to the soil selected above; its soil id cannot be changed here.",
               ui::Buttons::OK, ui::Icon::Information);
  });
  GridPatternOptions o;
  o.commit = GridPatternOptions::Commit::OnLeave;
  o.confirmDelete = false;  // a soil deleted by the grid alone is not asked
  o.helpOnlyWhenNotSuppressed = true;
  AttachGridPattern(Dg_SBase, PicHelp, o);
  o.helpOnlyWhenNotSuppressed = false;
  o.confirmDelete = true;
  AttachGridPattern(Dg_SLayers, PicHelp, o);
  // A soil row deleted by the grid takes its layers with it (as "-" does).
  connect(Dg_SBase, &qt::DataGrid::BeforeDelete, this, [this](bool* cancel) {
    *cancel = true;
    DeleteSoil();
  });

  connect(Dc_SBase, &qt::DataControl::MoveComplete, this, [this] { ShowSoilLayers(); });
  connect(Dc_SLayers, &qt::DataControl::PositionChanged, this,
          [this](long) { lblSLayersPos->setText(QString::fromStdString(PositionCaption(Dc_SLayers))); });
  connect(Dc_SLayers, &qt::DataControl::RowsReset, this,
          [this] { lblSLayersPos->setText(QString::fromStdString(PositionCaption(Dc_SLayers))); });

  connect(cmdClose, &QPushButton::clicked, this, [this] { CmdClose_Click(); });
  connect(cmdFile, &QPushButton::clicked, this, [this] { ChooseSoilFile(); });
  connect(cmdImport, &QPushButton::clicked, this, [this] { ChooseSolFile(); });
  connect(cmdDataHelp, &QPushButton::clicked, this, [this] { PicHelp->Toggle(cmdDataHelp); });
  connect(cmdHelp, &QPushButton::clicked, this,
          [] { ShowHelpTopic("Soils Data Form: General Information"); });
  connect(cmdAddSoilBase, &QPushButton::clicked, this, [this] { AddSoil(); });
  connect(cmdDeleteSoilBase, &QPushButton::clicked, this, [this] { DeleteSoil(); });
  connect(cmdCopy_SBase, &QPushButton::clicked, this, [this] { CopySoilRow(); });
  connect(cmdCopySoil, &QPushButton::clicked, this, [this] { DuplicateSoil(); });
  connect(cmdAddSoilLayer, &QPushButton::clicked, this, [this] { AddSoilLayer(); });
  connect(cmdDeleteSoilLayer, &QPushButton::clicked, this, [this] { DeleteSoilLayer(); });
  connect(CmdCopy_SLayers, &QPushButton::clicked, this, [this] { CopyLayerRow(); });
  connect(cmdReport, &QPushButton::clicked, this, [this] { SoilReport(); });
  connect(cmdExpert_Soil_Builder, &QPushButton::clicked, this,
          [this] { cmdExpert_Soil_Builder_Click(); });

  lostFile_ = new LostFileWatch(
      this, DataFileKind::Soil, [this] { return SdbFile(); }, {Dc_SBase, Dc_SLayers},
      [this] { lblSdbFile_Change(); });

  usable_ = LoadEditorDictionary(this, PicHelp, cmdDataHelp);
}

void frmSoils::CommitGrids() {
  if (Dc_SBase->HasRecordset()) Dg_SBase->Commit();
  if (Dc_SLayers->HasRecordset()) Dg_SLayers->Commit();
}

void frmSoils::SetSdbFile(const std::string& path) {
  const QString shown = lblSdbFile->text();
  lblSdbFile->setText(QString::fromStdString(path));
  // A file that is not there leaves the window on the file it shows.
  if (!FileExists(path)) {
    ui::MsgBox("Soil file not found: " + path);
    lblSdbFile->setText(shown);
    return;
  }
  lblSdbFile_Change();
}

void frmSoils::SetSoilID(const std::string& id) {
  lblSoilID_ = id;
  LocateSoil();
  std::string shown;
  long long dbnum = 0;
  if (CurrentSoil(shown, dbnum) && shown == id) return;
  // The file may hold the soil since the list was read (the soil builder
  // writes into the file this window shows): the list is read again.
  if (!FileExists(SdbFile())) return;
  lblSdbFile_Change();
  LocateSoil();
}

void frmSoils::lblSdbFile_Change() {
  const std::string path = SdbFile();
  // A file that left its name since the window read it is let go of (and
  // said so once); what follows reads the file now at the name.
  const FileAtName at = lostFile_->LetGoIfLost();
  if (at == FileAtName::Gone || !FileExists(path)) {
    if (at != FileAtName::Gone) ui::MsgBox("Soil file not found: " + path);
    lblSBasePos->setText(QString::fromStdString(PositionCaption(Dc_SBase)));
    return;
  }
  CommitGrids();
  SuppressDataEvents = true;
  try {
    Dc_SBase->SetConnectionString(path);
    Dc_SLayers->SetConnectionString(path);
    Dc_SBase->SetRecordSource(kBaseSource);
    Dc_SBase->Refresh();
  } catch (const std::exception& e) {
    SuppressDataEvents = false;
    // The controls were closed: no position over the empty grids.
    lblSBasePos->setText(QString::fromStdString(PositionCaption(Dc_SBase)));
    ui::MsgBox(db::FailureText("The soil file could not be opened: " + path + "\n", e),
               ui::Buttons::OK, ui::Icon::Exclamation);
    return;
  }
  SuppressDataEvents = false;
  if (Dc_SBase->Recordset().RecordCount() > 0)
    Dc_SBase->MoveFirst();
  else
    lblSBasePos->setText(QString::fromStdString(PositionCaption(Dc_SBase)));
}

bool frmSoils::CurrentSoil(std::string& soilId, long long& dbnum) {
  if (!Dc_SBase->HasRecordset()) return false;
  db::Recordset& rs = Dc_SBase->Recordset();
  if (rs.RecordCount() == 0 || rs.Bof() || rs.Eof() || rs.AbsolutePosition() < 1) return false;
  const db::Value& id = rs.GetValue("SoilID");
  soilId = id.IsNull() ? std::string() : id.ToText();
  dbnum = rs.GetValue("dbnum").AsInteger();
  return true;
}

void frmSoils::ShowSoilLayers() {
  if (SuppressDataEvents) return;
  ShowOrReport("soil's layers", [this] {
    lblSBasePos->setText(QString::fromStdString(PositionCaption(Dc_SBase)));
    if (Dc_SBase->HasRecordset()) {
      db::Recordset& rs = Dc_SBase->Recordset();
      if (rs.RecordCount() > 0 && !rs.Bof() && !rs.Eof() && !rs.GetValue("SoilID").IsNull()) {
        if (Dc_SLayers->HasRecordset()) Dg_SLayers->Commit();
        Dc_SLayers->SetRecordSource(kLayerSource, {rs.GetValue("SoilID")});
        Dc_SLayers->Refresh();
      }
    }
  });
  cmdCopySoil->setEnabled(true);
}

void frmSoils::LocateSoil() {
  if (!Dc_SBase->HasRecordset() || Dc_SBase->Recordset().RecordCount() == 0) return;
  CommitGrids();
  Dc_SBase->MoveFirst();
  while (!Dc_SBase->Recordset().Eof()) {
    const db::Value& id = Dc_SBase->Recordset().GetValue("SoilID");
    if (!id.IsNull() && id.ToText() == lblSoilID_) return;
    Dc_SBase->MoveNext();
  }
}

std::optional<std::string> frmSoils::AskSoilId(const std::string& prompt, const std::string& title,
                                               bool trim, const std::string& existsMessage) {
  for (;;) {
    std::optional<std::string> answer = ui::InputBox(prompt, title, "");
    if (!answer || answer->empty()) return std::nullopt;
    std::string id = trim ? Trim(*answer) : *answer;
    if (id.empty()) return std::nullopt;
    if (Len(id) > soils::kSoilIdLength) {
      ui::MsgBox("Soil ID must be 10 characters or less.", ui::Buttons::OK, ui::Icon::Information);
      continue;
    }
    try {
      if (soils::SoilIdTaken(SdbFile(), id)) {
        ui::MsgBox(existsMessage, ui::Buttons::OK, ui::Icon::Information);
        continue;
      }
    } catch (const std::exception& e) {
      ui::MsgBox(db::FailureText("The soil file could not be read", e), ui::Buttons::OK,
                 ui::Icon::Exclamation);
      return std::nullopt;
    }
    return id;
  }
}

void frmSoils::AddSoil() {
  if (!Dc_SBase->HasRecordset()) return;
  CommitGrids();
  std::optional<std::string> id =
      AskSoilId("Please enter a unique ID for the soil (1 - 10 characters):", "Soil ID", false,
                "The specified soil ID already exists, please specify a unique ID value.");
  if (!id) return;
  std::optional<std::string> title = ui::InputBox(
      "Please enter a descriptive title for the soil (50 characters or less). ", "Soil Name", "");
  if (!title || title->empty()) return;
  ui::BusyPointer busy;
  const std::string caption = Caption();
  SetCaption("Adding soil data...");
  AddingRecord = true;
  const bool added = Dg_SBase->AddRow({{"SoilID", *id}, {"SlDesc", *title}});
  AddingRecord = false;
  if (added) {
    ShowOrReport("list of soils", [this] {
      Dc_SBase->Refresh();
      Dc_SBase->MoveLast();
    });
  }
  SetCaption(caption);
}

void frmSoils::AddSoilLayer() {
  std::string soilId;
  long long dbnum = 0;
  if (!CurrentSoil(soilId, dbnum)) {
    ui::MsgBox("A soil must be selected first.", ui::Buttons::OK, ui::Icon::Information);
    return;
  }
  ui::BusyPointer busy;
  CommitGrids();
  if (!Dc_SLayers->HasRecordset()) {
    Dc_SLayers->SetRecordSource(kLayerSource, {soilId});
    Dc_SLayers->Refresh();
  }
  if (!Dg_SLayers->AddRow({{"SoilID", soilId}})) return;
  ShowOrReport("soil's layers", [this] { Dc_SLayers->Refresh(); });
  Dg_SLayers->setFocus();
}

void frmSoils::DuplicateSoil() {
  std::string soilId;
  long long dbnum = 0;
  if (!CurrentSoil(soilId, dbnum)) {
    ui::MsgBox("A soil must be selected first.", ui::Buttons::OK, ui::Icon::Information);
    return;
  }
  CommitGrids();
  std::optional<std::string> newId =
      AskSoilId("Specify soil ID:", "Copy soil", true,
                "A soil already exists with the specified ID, please specify a unique ID value.");
  if (!newId) return;
  const std::string caption = Caption();
  SetCaption("Copying soil '" + soilId + "'...");
  ui::BusyPointer busy;
  // The soil row and its layers are copied together or not at all.
  try {
    soils::CopySoil(SdbFile(), dbnum, soilId, *newId);
  } catch (const std::exception& e) {
    SetCaption(caption);
    ui::MsgBox(
        db::FailureText("Soil '" + soilId + "' could not be copied; nothing was written.\n", e),
        ui::Buttons::OK, ui::Icon::Exclamation);
    return;
  }
  lblSdbFile_Change();
  if (Dc_SBase->HasRecordset() && Dc_SBase->Recordset().RecordCount() > 0) Dc_SBase->MoveLast();
  SetCaption(caption);
}

void frmSoils::DeleteSoil() {
  std::string soilId;
  long long dbnum = 0;
  if (!CurrentSoil(soilId, dbnum)) {
    ui::MsgBox("A soil record must be selected.", ui::Buttons::OK, ui::Icon::Information);
    return;
  }
  // No is the default: Enter keeps the soil and its layers.
  if (!ui::AskDelete("Are you sure you want to delete soil '" + soilId +
                     "' and all associated records?"))
    return;
  CommitGrids();
  const std::string caption = Caption();
  SetCaption("Deleting records...");
  ui::BusyPointer busy;
  const long position = Dc_SBase->Recordset().AbsolutePosition();
  // The layers and the soil row go together or not at all.
  try {
    soils::DeleteSoil(SdbFile(), dbnum, soilId);
  } catch (const std::exception& e) {
    SetCaption(caption);
    ui::MsgBox(
        db::FailureText("Soil '" + soilId + "' could not be deleted; nothing was removed.\n", e),
        ui::Buttons::OK, ui::Icon::Exclamation);
    return;
  }
  try {
    SuppressDataEvents = true;
    Dc_SBase->Refresh();
    SuppressDataEvents = false;
    const long count = Dc_SBase->Recordset().RecordCount();
    if (count > 0) {
      Dc_SBase->MoveTo(std::min(position, count));
    } else {
      // No soil left: the layer list shows none either.
      Dc_SLayers->SetRecordSource(kLayerSource, {std::string()});
      Dc_SLayers->Refresh();
      ShowSoilLayers();
    }
  } catch (const std::exception&) {
    SuppressDataEvents = false;
  }
  SetCaption(caption);
}

void frmSoils::RenameSoil(long long dbnum, const std::string& newId) {
  // The soil row and its layers take the new id together or not at all.
  RenameKey(Dc_SBase, dbnum, newId,
            {"soil", soils::kSoilIdLength, "The soil file could not be read.",
             [this](const std::string& id, long long row) {
               return soils::SoilIdTaken(SdbFile(), id, row);
             },
             [this] { CommitGrids(); },
             [this](const std::string& id, long long row) {
               soils::RenameSoil(SdbFile(), row, id);
             }});
}

void frmSoils::DeleteSoilLayer() {
  if (!Dc_SLayers->HasRecordset() || Dc_SLayers->Recordset().RecordCount() == 0) return;
  Dg_SLayers->DeleteCurrentRow();  // asks "Delete the current record?" first
}

namespace {

// The grid whose row is copied: its data control reloads afterwards.
class RowCopier : public EditorGrid {
 public:
  void AllowAddAndUpdate() override {}
};

// Appends a copy of the control's current row with one field given a new
// value (a copy may not repeat the table's key), and makes it current.
bool CopyRowWith(qt::DataControl* dc, const std::string& field, const db::Value& value) {
  if (!dc->HasRecordset()) {
    ui::MsgBox(NothingToCopyMessage(nullptr));
    return false;
  }
  db::Recordset& rs = dc->Recordset();
  const long before = rs.RecordCount();
  RowCopier copier;
  CopyCurrentRecord(rs, copier, static_cast<std::int32_t>(rs.AbsolutePosition()), field, value);
  const bool added = rs.RecordCount() > before;
  if (added) rs.MoveLast();
  dc->NotifyRowsChanged();
  return added;
}

}  // namespace

void frmSoils::CopySoilRow() {
  std::string soilId;
  long long dbnum = 0;
  if (!CurrentSoil(soilId, dbnum)) {
    ui::MsgBox(NothingToCopyMessage(Dc_SBase->HasRecordset() ? &Dc_SBase->Recordset() : nullptr));
    return;
  }
  CommitGrids();
  // Soil ids are unique in the file: the copy gets the first free id made of
  // the id and "-2", "-3", ... (cut to 10 characters); it is then edited in the grid.
  std::string newId;
  try {
    newId = soils::FreeSoilCopyId(SdbFile(), soilId);
  } catch (const std::exception& e) {
    // An unreadable file leaves no free id: the copy failed, and why.
    ui::MsgBox(CopyFailedText(e));
    return;
  }
  if (newId.empty()) {
    ui::MsgBox(kCopyFailedMessage);
    return;
  }
  CopyRowWith(Dc_SBase, "SoilID", newId);
}

void frmSoils::CopyLayerRow() {
  CommitGrids();
  // A layer is keyed by its soil and depth: the copy's depth is left empty
  // for the user to enter.
  CopyRowWith(Dc_SLayers, "Zlyr", db::Value());
}

void frmSoils::ChooseSoilFile() {
  const std::optional<std::string> chosen = ChooseEditorFile(DataFileKind::Soil);
  if (!chosen) return;
  // A file that another window shows is shown there; this window keeps its file.
  if (!FileChoiceIsFree(DataFileKind::Soil, SdbFile(), *chosen)) return;
  SetSdbFile(*chosen);
  if (SdbFile() == *chosen) FollowChosenFile(this, DataFileKind::Soil, *chosen);
}

bool frmSoils::Import_Sol(const std::string& fromFile, const std::string& toFile) {
  CommitGrids();
  const std::string caption = Caption();
  sol::SoilImportSummary s = sol::Import_Sol(fromFile, toFile, [this, &caption](const std::string& text) {
    SetCaption(text.empty() ? caption : text);
  });
  SetCaption(caption);
  if (!ShowImported(s)) return false;
  return !s.refused && s.soilsImported > 0;
}

bool frmSoils::ShowImported(const sol::SoilImportSummary& s) {
  // An import that wrote nothing leaves the window as it was (its message
  // said why): it reads its file again only when it lost it meanwhile.
  if (s.soilsImported == 0 && !lostFile_->Lost()) return false;
  lblSdbFile_Change();
  if (s.soilsImported > 0 && Dc_SBase->HasRecordset() && Dc_SBase->Recordset().RecordCount() > 0)
    Dc_SBase->MoveLast();
  return true;
}

void frmSoils::ChooseSolFile() {
  // The window's file may since lead to one of the program's own files.
  if (RefusedAsOwnFileToChange(SdbFile())) return;
  // A file that left its name takes no import: the window shows the file
  // now at the name first, and the user imports into it with another click.
  if (lostFile_->Lost()) {
    lblSdbFile_Change();
    return;
  }
  // A window whose file is not there (removed since it showed it) has no
  // file to import into: said once, before a file is chosen.
  if (!FileExists(SdbFile())) {
    ui::MsgBox("Soil file not found: " + SdbFile());
    return;
  }
  std::string dir, drv;
  MainFrame* main = MainWindow();
  if (main) dir = main->LastImpSoilDir, drv = main->LastImpSoilDrv;
  CommitGrids();
  const std::string caption = Caption();
  const sol::SoilImportSummary s =
      sol::ChooseSolFile(SdbFile(), dir, drv, [this, &caption](const std::string& text) {
        SetCaption(text.empty() ? caption : text);
      });
  SetCaption(caption);
  if (main) main->LastImpSoilDir = dir, main->LastImpSoilDrv = drv;
  ShowImported(s);
}

void frmSoils::CmdClose_Click() {
  CommitGrids();
  // The frame goes with the window: an empty frame left in the main window
  // would still be found as this file's window.
  FrameOf(this)->close();
}

void frmSoils::SoilReport() {
  CommitGrids();
  if (!Dc_SBase->HasRecordset() || Dc_SBase->Recordset().RecordCount() == 0) {
    // No soil to report: an empty report takes the old one's place, so an
    // earlier soil's report is not taken for this file's.
    try {
      ReportFile(PathNoCase(ProgramFolder(), kReportFileName)).EndEmpty();
    } catch (const std::exception& e) {
      ui::MsgBox(db::FailureText("The report could not be written", e), ui::Buttons::OK,
                 ui::Icon::Exclamation);
      return;
    }
    ui::MsgBox("There are no soils listed, cannot produce report.");
    return;
  }
  std::string soilId;
  long long dbnum = 0;
  if (!CurrentSoil(soilId, dbnum)) {
    ui::MsgBox("A soil must be selected first.", ui::Buttons::OK, ui::Icon::Information);
    return;
  }
  const std::string path = PathNoCase(ProgramFolder(), kReportFileName);
  try {
    ui::BusyPointer busy;
    // The layers of the current soil as the layer list shows them, read on
    // their own so the list keeps its current row.
    db::Connection conn(ConnectionText(SdbFile()), db::Connection::Mode::ReadOnly);
    db::Recordset layers(conn, kLayerSource, {Dc_SBase->Recordset().GetValue("SoilID")});
    WriteSoilReport(path, Dc_SBase->Recordset(), layers);
  } catch (const std::exception& e) {
    ui::MsgBox(db::FailureText("The report could not be written", e), ui::Buttons::OK,
               ui::Icon::Exclamation);
    return;
  }
  std::int32_t taskId = 0;
  OpenInNotepad(ProgramFolder(), std::filesystem::path(path).filename().string(), 1, taskId);
}

void frmSoils::cmdExpert_Soil_Builder_Click() {
  CommitGrids();
  frmBuildSoil* builder = OpenSoilBuilder();
  if (!builder) return;
  builder->SetSdbFile(SdbFile());
  ShowInFront(builder);
  ui::DoEvents();
  ShowOrReport("builder's soil file", [builder] { builder->Dc0->Refresh(); });
  QPointer<frmBuildSoil> opened(builder);
  CmdClose_Click();
  // The builder takes the keyboard from the editor it replaces: the user
  // types the new soil into its grid at once.
  if (!opened) return;
  ShowInFront(opened);
  opened->Dg_SBase->setFocus();
}

void frmSoils::SetHelp(qt::DataGrid* grid) { kelvo::SetHelp(grid, PicHelp); }

std::optional<OpenEditorList> frmSoils::SoilList() {
  return ListedKeys(Dc_SBase, "SoilID", SdbFile());
}

}  // namespace kelvo
