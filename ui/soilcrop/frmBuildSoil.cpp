// The expert soil builder window (see frmBuildSoil.h).
#include "ui/soilcrop/frmBuildSoil.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

#include "foundation/DataFiles.h"
#include "foundation/FieldAccess.h"
#include "foundation/Globals.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/Util.h"
#include "model/crop/RunBatch.h"
#include "platform/ui/Ui.h"
#include "ui/common/EditorGrids.h"
#include "ui/common/FileEditor.h"
#include "ui/common/GridPattern.h"
#include "ui/common/MainFrame.h"
#include "ui/common/WindowUtil.h"
#include "ui/soilcrop/SoilBuilder.h"
#include "platform/db/Failure.h"

namespace kelvo {

namespace {

constexpr const char* kMaxLayersMessage = "A soil has at most 20 layers.";

QGroupBox* BoldFrame(const char* title, QWidget* parent) {
  auto* frame = new QGroupBox(title, parent);
  QFont font = frame->font();
  font.setBold(true);
  frame->setFont(font);
  return frame;
}

// The grid's cells keep the window's normal font inside a bold frame.
void PlainFont(QWidget* w, QWidget* window) { w->setFont(window->font()); }

}  // namespace

frmBuildSoil::frmBuildSoil(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("frmBuildSoil");
  setWindowTitle("Expert Soil Builder");
  qt::DataControl::SetSuppressFlag(&SuppressDataEvents);
  resize(Px(7425), Px(4995));

  auto* outer = new QVBoxLayout(this);
  PicTop = new QWidget(this);
  auto* top = new QHBoxLayout(PicTop);
  top->setContentsMargins(0, 0, 0, 0);
  cmdOK = new QPushButton("&Build Soil", PicTop);
  cmdCancel = new QPushButton("&Cancel", PicTop);
  cmdHelp = new QPushButton("?", PicTop);
  cmdHelp->setToolTip("Help");
  top->addWidget(cmdOK);
  top->addWidget(cmdCancel);
  top->addStretch();
  top->addWidget(cmdHelp);
  outer->addWidget(PicTop);

  Dc0 = new qt::DataControl(this);
  Dc1 = new qt::DataControl(this);

  Frame1 = BoldFrame("General Information", this);
  auto* general = new QVBoxLayout(Frame1);
  auto* generalBar = new QHBoxLayout();
  cmdAddSoil = SmallButton("+", "Add record.", Frame1);
  cmdDeleteSoil = SmallButton("-", "Delete current record.", Frame1);
  generalBar->addWidget(cmdAddSoil);
  generalBar->addWidget(cmdDeleteSoil);
  generalBar->addStretch();
  general->addLayout(generalBar);
  Dg_SBase = new qt::DataGrid(Frame1);
  Dg_SBase->setObjectName("Dg_SBase");
  Dg_SBase->SetTag("BuildSoilBase");
  Dg_SBase->SetDataControl(Dc0);
  PlainFont(Dg_SBase, this);
  general->addWidget(Dg_SBase);
  outer->addWidget(Frame1);

  Frame2 = BoldFrame("Layer Information", this);
  auto* layers = new QVBoxLayout(Frame2);
  auto* layerBar = new QHBoxLayout();
  auto* countLabel = new QLabel("Number of layers:", Frame2);
  PlainFont(countLabel, this);
  cboNumLayers = new QComboBox(Frame2);
  cboNumLayers->setObjectName("cboNumLayers");
  PlainFont(cboNumLayers, this);
  cmdAddLayer = SmallButton("+", "Add record.", Frame2);
  cmdDeleteLayer = SmallButton("-", "Delete current record.", Frame2);
  cmdCopy_Dc1 = SmallButton("C", "Copy record", Frame2);
  for (QWidget* w : std::initializer_list<QWidget*>{countLabel, cboNumLayers, cmdAddLayer,
                                                   cmdDeleteLayer, cmdCopy_Dc1})
    layerBar->addWidget(w);
  layerBar->addStretch();
  layers->addLayout(layerBar);
  Dg1 = new qt::DataGrid(Frame2);
  Dg1->setObjectName("Dg1");
  Dg1->SetTag("BuildSoilLayers");
  Dg1->SetDataControl(Dc1);
  PlainFont(Dg1, this);
  layers->addWidget(Dg1, 1);
  outer->addWidget(Frame2, 1);

  lblSdbFile = new QLabel(this);  // Frame3, hidden
  lblSdbFile->hide();

  HideRowNumber(Dg_SBase);
  HideRowNumber(Dg1);
  GridPatternOptions o;
  o.commit = GridPatternOptions::Commit::AfterEdit;
  o.enterToTab = false;
  AttachGridPattern(Dg_SBase, nullptr, o);
  o.enterToTab = true;
  AttachGridPattern(Dg1, nullptr, o);
  // Rows go and come through the buttons, which keep the layer count right.
  Dg_SBase->SetAllowDelete(false);
  Dg1->SetAllowDelete(false);

  connect(cmdOK, &QPushButton::clicked, this, [this] { BuildSoil(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { CancelSoilBuilder(); });
  connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowSoilBuilderHelp(); });
  connect(cmdAddSoil, &QPushButton::clicked, this, [this] { AddScratchSoil(); });
  connect(cmdDeleteSoil, &QPushButton::clicked, this, [this] { DeleteScratchSoil(); });
  connect(cmdAddLayer, &QPushButton::clicked, this, [this] { AddScratchLayer(); });
  connect(cmdDeleteLayer, &QPushButton::clicked, this, [this] { DeleteScratchLayer(); });
  connect(cmdCopy_Dc1, &QPushButton::clicked, this, [this] { CopyScratchLayer(); });
  connect(cboNumLayers, &QComboBox::currentIndexChanged, this, [this](int) { SetLayerCount(); });
  for (qt::DataGrid* grid : {Dg_SBase, Dg1})
    connect(grid, &qt::DataGrid::AfterColEdit, this, [this](int) { typed_ = true; });

  InitSoilBuilder();
  FitGeneralGrid();
}

// The general grid holds its header, one whole row and the scroll bar under
// them at the least, a second row at the most: its row ("New soil") reads
// whole at the window's first size, at any font.
void frmBuildSoil::FitGeneralGrid() {
  const int header = std::max(Dg_SBase->horizontalHeader()->sizeHint().height(),
                              Dg_SBase->horizontalHeader()->minimumSectionSize());
  const int row = Dg_SBase->verticalHeader()->defaultSectionSize();
  const int least = 2 * Dg_SBase->frameWidth() + header + row +
                    Dg_SBase->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Dg_SBase);
  Dg_SBase->setMinimumHeight(least);
  Dg_SBase->setMaximumHeight(least + row);
}

void frmBuildSoil::InitSoilBuilder() {
  cboNumLayers->clear();
  for (int n = 1; n <= soilbuild::kMaxLayers; ++n) cboNumLayers->addItem(QString::number(n));
  cboNumLayers->setCurrentIndex(-1);
  const std::string gdb = ProgramFilePath(kSystemDbName);
  try {
    // Rows of an earlier build are gone when the window loads.
    for (auto [dc, table] : {std::pair{Dc0, "BuildSoilBase"}, std::pair{Dc1, "BuildSoilLayers"}}) {
      dc->SetConnectionString(ConnectionText(gdb));
      dc->SetRecordSource(table);
      dc->Refresh();
      bool ok = false;
      DeleteAllRecords(dc->Recordset(), ok);
      dc->NotifyRowsChanged();
    }
  } catch (const std::exception& e) {
    ui::MsgBox(
        db::FailureText("The soil builder's tables in '" + gdb + "' could not be opened.\n", e),
        ui::Buttons::OK, ui::Icon::Exclamation);
    usable_ = false;
    return;
  }
  // A soil can be typed into the general grid's empty last line.
  Dg_SBase->SetAllowAddNew(true);
}

void frmBuildSoil::SetSdbFile(const std::string& path) {
  lblSdbFile->setText(QString::fromStdString(path));
}

long frmBuildSoil::Rows(qt::DataControl* dc) const {
  return dc->HasRecordset() ? dc->Recordset().RecordCount() : 0;
}

bool frmBuildSoil::HasCurrentRow(qt::DataControl* dc) const {
  if (!dc->HasRecordset()) return false;
  const db::Recordset& rs = dc->Recordset();
  return rs.RecordCount() > 0 && !rs.Bof() && !rs.Eof();
}

void frmBuildSoil::CommitGrids() {
  // A cell still being edited (the layer count turned with the wheel, the
  // focus left in the cell) hands its text over first.
  for (qt::DataGrid* grid : {Dg_SBase, Dg1}) grid->EndCellEdit();
  if (Dc0->HasRecordset()) Dg_SBase->Commit();
  if (Dc1->HasRecordset()) Dg1->Commit();
}

bool frmBuildSoil::RoomForLayer() {
  if (Rows(Dc1) < soilbuild::kMaxLayers) return true;
  ui::MsgBox(kMaxLayersMessage, ui::Buttons::OK, ui::Icon::Information);
  return false;
}

void frmBuildSoil::SetLayerCount() {
  if (SuppressDataEvents || cboNumLayers->currentIndex() < 0 || !Dc1->HasRecordset()) return;
  const long n = cboNumLayers->currentText().toLong();
  const long c = Rows(Dc1);
  if (n == c) return;
  ui::BusyPointer busy;
  CommitGrids();
  db::Recordset& rs = Dc1->Recordset();
  try {
    if (n > c) {
      for (long k = c + 1; k <= n; ++k) {
        rs.AddNew();
        rs.SetValue("LayerNum", static_cast<int>(k));
        rs.Update();
      }
    } else {
      // The last rows go, whatever their numbers.
      for (long k = c; k > n; --k) {
        rs.MoveLast();
        rs.Delete();
      }
    }
  } catch (const std::exception& e) {
    if (rs.GetEditMode() != db::EditMode::None) rs.CancelUpdate();
    ui::MsgBox(db::FailureText("The layer rows could not be changed", e), ui::Buttons::OK,
               ui::Icon::Exclamation);
  }
  ShowOrReport("layer rows", [this] { Dc1->Refresh(); });
}

void frmBuildSoil::AddScratchSoil() {
  CommitGrids();
  Dg_SBase->AddRow({{"SoilID", std::string("New soil")}});
  // The row is the soil to build: the grid no longer offers an empty line.
  Dg_SBase->SetAllowAddNew(false);
  Dc0->NotifyMoved();
}

void frmBuildSoil::DeleteScratchSoil() {
  if (!HasCurrentRow(Dc0)) {
    ui::MsgBox("A record must be selected.", ui::Buttons::OK, ui::Icon::Information);
    return;
  }
  CommitGrids();
  DeleteGridRecord(Dg_SBase);
}

void frmBuildSoil::AddScratchLayer() {
  CommitGrids();
  if (!RoomForLayer()) return;
  Dg1->AddRow({{"LayerNum", static_cast<int>(Rows(Dc1) + 1)}});
  Dc1->NotifyMoved();
}

void frmBuildSoil::DeleteScratchLayer() {
  if (!HasCurrentRow(Dc1)) {
    ui::MsgBox("A record must be selected.", ui::Buttons::OK, ui::Icon::Information);
    return;
  }
  CommitGrids();
  if (!DeleteGridRecord(Dg1)) return;
  // The selector shows the new count (none when no row is left).
  cboNumLayers->setCurrentIndex(static_cast<int>(Rows(Dc1)) - 1);
}

void frmBuildSoil::CopyScratchLayer() {
  CommitGrids();
  if (HasCurrentRow(Dc1) && !RoomForLayer()) return;
  CopyGridRecord(Dg1);
}

void frmBuildSoil::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (!typed_) cmdCancel->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void frmBuildSoil::CancelSoilBuilder() {
  ui::SetBusyPointer(false);
  close();
}

void frmBuildSoil::ShowSoilBuilderHelp() { ShowHelpTopic("Other Topics: Building a Soil"); }

void frmBuildSoil::BuildSoil() {
  // The build, its status window and its end message are one operation.
  ui::Operation operation;
  // A build during a run or a batch would start the log the run writes.
  if (crop::RefusedWhileRunsGoOn()) return;
  if (!Dc0->HasRecordset() || !Dc1->HasRecordset()) return;
  // The soil file may since lead to one of the program's own files: the
  // build would write into it and show it.
  if (RefusedAsOwnFileToChange(SdbFile())) return;
  CommitGrids();
  const soilbuild::BuildSoilResult r = soilbuild::BuildSoil(
      Dc0->Recordset(), Dc1->Recordset(), cboNumLayers->currentIndex() >= 0, SdbFile());
  // The build walked the scratch rows: the grids follow their controls again.
  for (qt::DataControl* dc : {Dc0, Dc1}) {
    if (dc->Recordset().RecordCount() > 0) dc->Recordset().MoveFirst();
    dc->NotifyMoved();
  }
  switch (r.focus) {
    case soilbuild::BuildFocus::BaseGrid: Dg_SBase->setFocus(); break;
    case soilbuild::BuildFocus::LayerCount: cboNumLayers->setFocus(); break;
    case soilbuild::BuildFocus::Builder:
      ShowInFront(this);
      setFocus();
      break;
    case soilbuild::BuildFocus::None: break;
  }
  if (r.built) {
    bool ok = false;
    ShowSoilInForm(SdbFile(), r.soilId, ok);
  }
}

frmBuildSoil* OpenSoilBuilder() {
  static QPointer<frmBuildSoil> instance;
  if (instance) return instance;
  auto* form = new frmBuildSoil();
  if (!form->Usable()) {
    form->close();
    return nullptr;
  }
  if (MainFrame* main = MainWindow()) CenterInArea(main->AddChild(form));
  instance = form;
  return form;
}

}  // namespace kelvo
