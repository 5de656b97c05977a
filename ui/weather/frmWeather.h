// The weather file editor frmWeather: the stations of one weather database,
// narrowed by two name filters, and for the current station its storm
// intensities, its daily weather (all years or one) and its hourly rain; the
// import of DSSAT weather and hourly rain files; the data-help pane.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/DataFiles.h"
#include "platform/qt/DataControl.h"
#include "platform/qt/DataGrid.h"

namespace kelvo {

class DataHelpPane;

class frmWeather : public QWidget {
  Q_OBJECT

 public:
  explicit frmWeather(QWidget* parent = nullptr);

  // False when the load found no data dictionary (the window has closed).
  bool Usable() const { return usable_; }

  // The multi-file picker of the Import button: the start folder in, the
  // chosen paths out (empty when cancelled). Tests replace it; by default the
  // main window's picker is shown.
  static std::function<std::vector<std::string>(frmWeather*)>& PickImportFiles();

  QPushButton *cmdClose, *cmdFile, *cmdImport, *cmdDataHelp, *cmdHelp;
  QLabel* lblWdbFile;
  qt::DataControl *Dc_Stations, *Dc_SI, *Dc_Wth, *Dc_Hour;
  QLabel *lblStationsPos, *lblWthPos, *lblHourPos;  // the data controls' position captions
  QComboBox *cboState, *cboStation, *cboYr;
  qt::DataGrid *Dg_Stations, *Dg_SI, *Dg_Wth, *DG_Hour;
  DataHelpPane* PicHelp;

  void SetWdbFile(const std::string& path);
  std::string WdbFile() const { return lblWdbFile->text().toStdString(); }
  void SetStationID(const std::string& id);

  void OpenWeatherDatabase();
  void cboState_Click();
  void cboStation_Click();
  void ShowStationDetails();
  void FilterWeatherYear();
  void LocateStation();
  void ChooseWeatherFile();
  void cmdImport_Click();
  // Imports the chosen WTH files (with their RAI files) into the open file
  // and shows the file again.
  void ImportFiles(const std::vector<std::string>& files);
  void CmdClose_Click();
  void SetHelp(qt::DataGrid* grid);

  // The StationID of each listed station, for the finders.
  std::optional<OpenEditorList> StationList();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  std::string Caption() const { return windowTitle().toStdString(); }
  void SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }
  void RequeryStations(const std::string& name);
  void FillNames(QComboBox* combo, const std::string& name);
  bool CurrentStation(std::string& stationId);
  void CommitGrids();

  bool usable_ = true;
  std::string lblStationID_;
};

void InstallWeatherEditor();

}  // namespace kelvo
