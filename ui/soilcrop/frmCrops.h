// The crop file editor frmCrops: one crop database (.Cdb) on two pages, the
// simple crop model's Simple_Crop table and the complex crop model's species
// (Complex_Species_Base) with the cultivars, phases and temperature factors
// of the current species beside them; rows are added, copied and deleted with
// the "+", "C" and "-" buttons, cells edited in the grids, and "Report..."
// writes the crop report. A window opened for a file is captioned "Crop file:
// " and the lower-case path; the View menu's "Crop Data" window starts
// without a file until one is chosen with "File:".
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "foundation/DataFiles.h"
#include "platform/qt/DataControl.h"
#include "platform/qt/DataGrid.h"

namespace kelvo {

class DataHelpPane;
class LostFileWatch;

class frmCrops : public QWidget {
  Q_OBJECT

 public:
  explicit frmCrops(QWidget* parent = nullptr);

  // False when the load found no data dictionary (the window has closed).
  bool Usable() const { return usable_; }

  // Tool strip.
  QPushButton *cmdClose, *cmdFile, *cmdReport, *cmdDataHelp, *cmdHelp;
  QLabel* lblCdbFile;
  // The two pages: 0 "Simple Crop Model", 1 "Complex Crop Model".
  QTabWidget* SSTab1;
  QWidget* Frame1[2];

  // One table of the window: its data control, the position caption that
  // stands for the control's caption, its grid and its three buttons.
  struct Table {
    qt::DataControl* dc;
    QLabel* position;
    qt::DataGrid* grid;
    QPushButton *add, *remove, *copy;
    const char* emptyWord;  // the caption of an empty recordset; null: " 0 of  0"
  };
  Table simple, species, cultivars, phases, tempFactors;
  // The names the system uses for them.
  qt::DataControl *Dc_Simple_Crop, *Dc_Complex_Species_Base, *Dc_Complex_Cultivar,
      *Dc_Complex_Species_Phases, *Dc_Complex_Species_TempFactors;
  qt::DataGrid *Dg_Simple_Crop, *Dg_Complex_Species_Base, *Dg_Complex_Cultivar,
      *Dg_Complex_Species_Phases, *Dg_Complex_Species_TempFactors;
  QPushButton *cmdAddRecSimple, *cmdDeleteRecSimple, *cmdCopy_Simple_Crop;
  QPushButton *cmdAdd_Complex_Species_Base, *cmdDelete_Complex_Species_Base,
      *CmdCopy_Complex_Species_Base;
  QPushButton *cmdAdd_Cultivar_Complex, *cmdDelete_Cultivar_Complex, *CmdCopy_Dc_Complex_Cultivar;
  QPushButton *cmdAdd_Complex_Species_Phases, *cmdDelete_Complex_Species_Phases,
      *CmdCopy_Complex_Species_Phases;
  QPushButton *cmdAdd_Complex_Species_TempFactors, *cmdDelete_Complex_Species_TempFactors,
      *CmdCopy_Complex_Species_TempFactors;
  DataHelpPane* PicHelp;

  // Setting the file label opens the file (nothing for a missing file or
  // the file already shown); false when the file could not be read, the
  // window then shows what it showed before. The file the window shows,
  // when it left its name since the window read it, is let go of first and
  // said so: the window reads the file at the name, or shows none.
  bool SetCdbFile(const std::string& path);
  std::string CdbFile() const { return lblCdbFile->text().toStdString(); }

  // Puts the window on the page of the crop model ("S" simple, "C" complex;
  // letter case ignored) and walks that page's list from its first row to
  // the first species whose SpeciesID equals the id, both upper-cased. True
  // when found; otherwise the list stands after its last row. Another crop
  // model changes nothing and gives false.
  bool LocateSpecies(const std::string& cropMod, const std::string& speciesId);

  // The handlers, named as the system names them.
  void FilterSpeciesDetails();
  void AddSimpleCrop();
  void AddSpecies();
  void AddCultivar();
  void AddSpeciesPhase();
  void AddSpeciesTempFactor();
  void DeleteSimpleCrop();
  void DeleteSpecies();
  void ConfirmDeleteRecord(Table& table);
  void CopyRecord(Table& table);
  void ChooseCropFile();
  void CropReport();
  void ToggleDataHelp();
  void CmdClose_Click();
  void SetHelp(qt::DataGrid* grid);

  // The SpeciesID of each row of the simple crop or species list, for the finders.
  std::optional<OpenEditorList> SpeciesList(EditorList list);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  Table MakeTable(QWidget* page, const char* table, const char* tag, const char* emptyWord,
                  const char* add, const char* addTip, const char* remove, const char* removeTip,
                  const char* copy);
  void ShowPosition(Table& table);
  void ReloadDetails(const db::Value& speciesId);
  bool CommitGrids();
  // Writes the species row's pending change with its details' new key;
  // fromCellEdit: called while a cell editor commits (a refusal is shown
  // once the editor has closed).
  bool CommitSpeciesRow(bool fromCellEdit = false);
  bool CurrentSpecies(db::Value& id, long long& dbnum);
  void AddDetail(Table& table);
  void AddKeyedRow(Table& table, const char* tableName);
  void EnableTableButtons(bool on);
  std::vector<Table*> Tables() { return {&simple, &species, &cultivars, &phases, &tempFactors}; }

  bool usable_ = true;
  LostFileWatch* lostFile_;  // lets go of the file when it left its name
};

// Opens (or brings back) the window of the crop file and puts it on the
// species: the simple crop page for crop model "S", the complex page for "C"
// (letter case ignored). False, with the opener's message, when the file is
// missing; false without a message when the window does not list the
// species or the crop model is neither.
bool ShowCropSpeciesInForm(const std::string& path, const std::string& cropMod,
                           const std::string& speciesId);

// The open crop file windows (captions "Crop file: "), in window order.
std::vector<frmCrops*> OpenCropWindows();

}  // namespace kelvo
