// The expert soil builder window frmBuildSoil ("Expert Soil Builder"): the
// minimum data set of a new soil typed into two grids over the scratch tables
// BuildSoilBase and BuildSoilLayers of Kelvo.Gdb (emptied when the window
// loads), a layer-count selector, and "Build Soil", which checks, estimates
// and writes the soil into the soil file the soil editor handed over
// (SoilBuilder.h) and opens that file's editor on it. One window exists at a time.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <string>

#include "platform/qt/DataControl.h"
#include "platform/qt/DataGrid.h"

namespace kelvo {

class frmBuildSoil : public QWidget {
  Q_OBJECT

 public:
  explicit frmBuildSoil(QWidget* parent = nullptr);

  // False when the scratch tables could not be opened (the window has closed).
  bool Usable() const { return usable_; }

  QWidget* PicTop;
  QPushButton *cmdOK, *cmdCancel, *cmdHelp;
  QGroupBox* Frame1;
  QPushButton *cmdAddSoil, *cmdDeleteSoil;
  qt::DataGrid* Dg_SBase;
  QGroupBox* Frame2;
  QComboBox* cboNumLayers;
  QPushButton *cmdAddLayer, *cmdDeleteLayer, *cmdCopy_Dc1;
  qt::DataGrid* Dg1;
  qt::DataControl *Dc0, *Dc1;  // BuildSoilBase, BuildSoilLayers
  QLabel* lblSdbFile;          // hidden: the soil file that receives the soil

  void SetSdbFile(const std::string& path);
  std::string SdbFile() const { return lblSdbFile->text().toStdString(); }

  void SetLayerCount();
  void AddScratchSoil();
  void DeleteScratchSoil();
  void AddScratchLayer();
  void DeleteScratchLayer();
  void CopyScratchLayer();
  void CancelSoilBuilder();
  void ShowSoilBuilderHelp();
  void BuildSoil();

 protected:
  // Escape is the Cancel button while nothing has been typed into the
  // grids. Once a value has been typed, Escape closes nothing (Cancel still
  // does): a key pressed to leave a cell must not throw the soil away.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void InitSoilBuilder();
  void FitGeneralGrid();  // the general grid's height for its header and a whole row
  long Rows(qt::DataControl* dc) const;
  bool HasCurrentRow(qt::DataControl* dc) const;
  bool RoomForLayer();
  void CommitGrids();

  bool usable_ = true;
  bool typed_ = false;  // a value was typed into one of the grids
};

// The builder window: the open one, or a new one (added to the main window
// and centred in it when there is one); nullptr when it cannot load.
frmBuildSoil* OpenSoilBuilder();

}  // namespace kelvo
