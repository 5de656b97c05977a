// The soil file editor frmSoils: the soils of one soil database (Soil_Base)
// in the upper grid and the layers of the current soil (Soil_Layers) in the
// lower one, with adding, copying, duplicating and deleting of soils and
// layers, the import of DSSAT soil files and the data-help pane.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <optional>
#include <string>

#include "foundation/DataFiles.h"
#include "platform/qt/DataControl.h"
#include "platform/qt/DataGrid.h"

namespace kelvo {

namespace sol {
struct SoilImportSummary;
}

class DataHelpPane;
class LostFileWatch;

class frmSoils : public QWidget {
  Q_OBJECT

 public:
  explicit frmSoils(QWidget* parent = nullptr);

  // False when the load found no data dictionary (the window has closed).
  bool Usable() const { return usable_; }

  // Tool strip.
  QPushButton *cmdClose, *cmdFile, *cmdImport, *cmdReport, *cmdDataHelp, *cmdHelp;
  QLabel* lblSdbFile;
  // Soils.
  qt::DataControl* Dc_SBase;
  QLabel* lblSBasePos;  // the position caption of Dc_SBase
  QPushButton *cmdAddSoilBase, *cmdDeleteSoilBase, *cmdCopy_SBase, *cmdCopySoil;
  QPushButton* cmdExpert_Soil_Builder;
  qt::DataGrid* Dg_SBase;
  // Layers of the current soil.
  qt::DataControl* Dc_SLayers;
  QLabel* lblSLayersPos;
  QPushButton *cmdAddSoilLayer, *cmdDeleteSoilLayer, *CmdCopy_SLayers;
  qt::DataGrid* Dg_SLayers;
  DataHelpPane* PicHelp;

  // Setting the file label opens the file; setting the soil id positions the
  // soil list on it. Reading the file again (lblSdbFile_Change) lets go
  // first of a file that left its name since the window read it, and says
  // so: the window reads the file at the name, or shows none.
  void SetSdbFile(const std::string& path);
  std::string SdbFile() const { return lblSdbFile->text().toStdString(); }
  void SetSoilID(const std::string& id);

  void lblSdbFile_Change();
  void LocateSoil();
  void ShowSoilLayers();
  void AddSoil();
  void AddSoilLayer();
  void DuplicateSoil();
  void DeleteSoil();
  void DeleteSoilLayer();
  // A new text typed into the SoilID cell of the soil grid: the soil and its
  // layers take the new id in one transaction, or the edit is refused.
  void RenameSoil(long long dbnum, const std::string& newId);
  // "C": a copy of the current soil row (without layers) or layer row.
  void CopySoilRow();
  void CopyLayerRow();
  void ChooseSoilFile();
  void ChooseSolFile();
  // Reads a DSSAT soil file into the soil file toFile; true when soils were written.
  bool Import_Sol(const std::string& fromFile, const std::string& toFile);
  void CmdClose_Click();
  // "Report...": the current soil and its layers in Report.Txt, shown in the text editor.
  void SoilReport();
  // Hands this window's soil file to the expert soil builder, then closes.
  void cmdExpert_Soil_Builder_Click();
  void SetHelp(qt::DataGrid* grid);

  // The SoilID of each row of the soil list, for the finders.
  std::optional<OpenEditorList> SoilList();

 private:
  // After an import: the window's file read again, on the last soil
  // written, when soils were written or the file left its name meanwhile;
  // false, and the window left as it was, otherwise.
  bool ShowImported(const sol::SoilImportSummary& s);
  std::string Caption() const { return windowTitle().toStdString(); }
  void SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }
  std::optional<std::string> AskSoilId(const std::string& prompt, const std::string& title,
                                       bool trim, const std::string& existsMessage);
  bool CurrentSoil(std::string& soilId, long long& dbnum);
  void CommitGrids();

  bool usable_ = true;
  std::string lblSoilID_;
  LostFileWatch* lostFile_;  // lets go of the file when it left its name
};

}  // namespace kelvo
