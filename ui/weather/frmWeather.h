// The weather file editor frmWeather: the stations of one weather database,
// narrowed by two name filters, and for the current station its storm
// intensities, its daily weather (all years or one) and its hourly rain; the
// import of DSSAT weather and hourly rain files; adding, copying and deleting
// stations and rows (frmWeatherStations.cpp); the data-help pane; the time
// chart and the statistics of the daily weather (frmWeatherCharts.cpp).
#pragma once

#include <QBoxLayout>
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
class LostFileWatch;

class frmWeather : public QWidget {
  Q_OBJECT

 public:
  explicit frmWeather(QWidget* parent = nullptr);

  // False when the load found no data dictionary (the window has closed).
  bool Usable() const { return usable_; }

  // The multi-file picker of the Import button: the start folder in, the
  // chosen paths out (empty when cancelled). The start-up wiring installs the
  // main window's picker; tests replace it.
  static std::function<std::vector<std::string>(frmWeather*)>& PickImportFiles();

  QPushButton *cmdClose, *cmdFile, *cmdImport, *cmdDataHelp, *cmdHelp;
  QLabel* lblWdbFile;
  qt::DataControl *Dc_Stations, *Dc_SI, *Dc_Wth, *Dc_Hour;
  QLabel *lblStationsPos, *lblWthPos, *lblHourPos;  // the data controls' position captions
  QComboBox *cboState, *cboStation, *cboYr;
  qt::DataGrid *Dg_Stations, *Dg_SI, *Dg_Wth, *DG_Hour;
  DataHelpPane* PicHelp;
  // The row buttons beside the stations, the daily and the hourly grid.
  QPushButton *cmdAddStation, *cmdDeleteStation, *CmdCopy_Stations;
  QPushButton *cmdAddWeather, *cmdDeleteWeather, *CmdCopy_Wth;
  QPushButton *cmdAddHour, *CmdDeleteHour, *CmdCopyHour;
  // The chart and statistics buttons of the daily grid.
  QPushButton *cmdTimeChart, *cmdAddToChart, *cmdStats;

  // Setting the file opens it. Reading the file again (OpenWeatherDatabase)
  // lets go first of a file that left its name since the window read it,
  // and says so: the window reads the file at the name, or shows none.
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
  void ImportWeatherFiles();
  // Imports the chosen WTH files (with their RAI files) into the open file
  // and shows the file again.
  void ImportFiles(const std::vector<std::string>& files);
  void CmdClose_Click();
  void SetHelp(qt::DataGrid* grid);

  // Station maintenance: each writes in one transaction.
  void AddStation();
  void CopyStation();
  void DeleteStation();
  // A new text typed into the StationID cell of the station grid: the
  // station and the rows it owns take the new id, or the edit is refused.
  void RenameStation(long long dbnum, const std::string& newId);
  void AddDailyWeatherRecord();
  void AddHourlyRainRecord();
  void CopyGridRecord(qt::DataGrid* grid);
  void ConfirmDeleteRecord(qt::DataGrid* grid);

  // The time chart and the statistics window on the daily weather.
  void cmdTimeChart_Click();
  void AddWeatherToChart();
  void SelectChartColumns();
  void ShowWeatherStats();

  // The StationID of each listed station, for the finders.
  std::optional<OpenEditorList> StationList();

 private:
  std::string Caption() const { return windowTitle().toStdString(); }
  void SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }
  void RequeryStations(const std::string& name);
  void FillNames(QComboBox* combo, const std::string& name);
  bool CurrentStation(std::string& stationId);
  bool CurrentStation(std::string& stationId, long long& dbnum);
  void CommitGrids();
  void BuildRowButtons(QBoxLayout* stationBar, QBoxLayout* wthBar, QBoxLayout* hourBar);
  void ConnectRowButtons();
  // Asks for a new station id until it is one the file lacks; nullopt when
  // the user gives none.
  std::optional<std::string> AskStationId(const std::string& prompt);
  // Shows the file again, positioned on the station id.
  void ShowStationAgain(const std::string& id);
  void ClearDetails();

  bool usable_ = true;
  std::string lblStationID_;
  // What the daily grid shows: the station and the year (0: all years).
  std::optional<std::string> wthStation_;  // none: the grid shows no station
  int wthYear_ = 0;
  LostFileWatch* lostFile_;  // lets go of the file when it left its name
};

}  // namespace kelvo
