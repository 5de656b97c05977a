// The values and records that live for the length of one run (RunContext):
// the run's connections and results tables, the soil, crop and weather
// records, the calendar and counters, the crop's plant-to-soil values and
// the day's C, N and P amounts. RunExperiment owns one; the day's procedures
// and the management and complex-crop plug-ins receive it by reference.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Calendar.h"
#include "model/crop/Weather.h"
#include "model/data/ComplexCrop.h"
#include "model/data/EnvMod.h"
#include "model/data/Management.h"
#include "model/data/ResultsWriters.h"
#include "model/data/SimpleCrop.h"
#include "model/soil/NutrientUptake.h"
#include "model/soil/SoilBio.h"
#include "model/soil/SoilBioFluxes.h"
#include "model/soil/SoilPools.h"
#include "model/soil/SoilProfile.h"
#include "platform/db/Connection.h"
#include "platform/db/WriterClaim.h"
#include "platform/db/Recordset.h"

namespace kelvo::crop {

struct RunContext {
  // Arguments of the run.
  const db::Recordset* ExpRow = nullptr;  // the Experiments row of the run
  std::string XdbFile, WdbFile, SdbFile, CdbFile, RdbFile;
  double ExpID = 0;  // experiment id (yyyymmddhhmmss)

  // The run's claim on its results file: no second run writes it meanwhile.
  std::unique_ptr<db::WriterClaim> RdbClaim;
  // One connection per database for the whole run.
  std::optional<db::Connection> XdbConn, SdbConn, WdbConn, CdbConn, GdbConn, RdbConn;
  db::Recordset
      RotationRs;  // Rotation_Components by OrderNum, then dbnum; current = component
  db::Recordset WeatherRs;  // Weather rows of the run's station and period; current = the day's
  db::Recordset HourlyRs;   // HourlyRain rows of the period, with hourly rain only
  std::string WeatherKey;   // what identifies these rows (file as it stands, station, period)
  std::unique_ptr<data::ResultsTable> ResultsRs, LayerRs, SeasonalRs;
  data::ResultsRow DayRow;                     // the output day's Results row
  data::LayerRows DayLayers;                   // the output day's Results_Layer rows
  std::unique_ptr<db::Transaction> ResultsTx;  // open results transaction, committed in groups
  int OutputDaysInTx = 0;                      // output days written since the last commit
  bool RowsInTx = false;  // results rows of this run (daily, layer, seasonal) in the open transaction
  std::chrono::steady_clock::time_point ResultsTxStart;  // when the open transaction began
  bool OldResultsDeleted = false;  // the old rows are deleted in the open transaction
  bool OldResultsGone = false;     // that deletion is committed
  bool OldResultsFound = false;    // the file held rows of the experiment when they were deleted
  std::string LastOutputDate;      // DateText of the last output day written
  std::string SavedThrough;        // DateText of the last output day committed
  std::string Failure;             // what stopped the run (not a fatal report), told at its end
  bool SaveFailed = false;         // that was a write to the results file

  // Records of the run.
  soil::SoilProfile Profile;
  soil::ElementPools C, N, P;
  soil::ElementFluxes CFluxes, NFluxes, PFluxes;
  soil::SoilBioParams Params;
  soil::CropNutrient NNutrient, PNutrient;
  data::SimpleCrop Simple;
  data::ComplexCrop Complex;
  data::ComplexSpecies Species;
  data::PhaseLines Phases;
  WeatherDay Station;
  data::EnvMod Env;
  soil::SoilBioCrop BioCrop;         // the crop values handed to the soil biochemistry
  std::unique_ptr<data::MgtDb> Mgt;  // management's queries on the run's connections
  data::MgtEventList Events;         // event list of the current rotation component
  data::DueEntries EventsDue;        // its entries by the days they can come due

  // Calendar, counters and state.
  int FROP = 0;  // output interval [d]
  int SYear = 0, SDOY = 0, NYRS = 0, EndYear = 0, EndDOY = 0;
  DateRec StartDate, EndDate;
  int cDay = 1;  // day number of the run, 1 = first day
  int DAP = -1;  // days after planting; -1 without a planted crop
  int OutputCounter = 0;
  bool OutputDay = false;
  int YearShift = 0;
  int ShiftedYear = 0;
  double ManagedDay = -1;  // day serial of the last day whose management ran
  // A fatal report of the set-up (soil, initial conditions) ended the run
  // before its first day, its dates known.
  bool EndedBeforeFirstDay = false;
  std::string CropLetter;  // "S", "C" or empty
  bool HarvestFlag = false;
  bool CropFinished = false;
  int DaysSinceFinished = -99;
  // When the weather rows ran out before the run's end: the date text of the
  // last weather day ("31-DEC-2001") and of the day the run stopped on (the
  // first day without weather). Empty otherwise.
  std::string WeatherEndedOn, StoppedOn;
  // Whether the fatal report that ended the run was the day's weather's (a
  // day without weather data), which no validation foresees.
  bool WeatherDayMissing = false;
  // The warning of a run that reached its last day with a planted crop not
  // yet harvested (it has no seasonal row); empty otherwise.
  std::string CropLeftInField;
  int SlowDevDays = 0;
  float VernDays = 0;
  std::string StationCode;
  WeatherSource WeatherSrc;  // the weather rows' file and station, and their values' limits
  soil::MonthlySingles StormIntensity;
  float Sfdrn = -99;  // drain spacing [m]

  // The day's weather.
  DailyWeather Day;
  float DayTavg = 0, DayTemp = 0, NightTemp = 0;  // [C]

  // Plant-to-soil values.
  float CropLAI = 0;
  int CropAge = -1;
  float DayGrowth = 0;  // [g m-2]
  bool NFixOn = false;
  std::string NFixCode = "N";
  float RootTurnover = 0;  // [d-1]
  float NStress = 1, PStress = 1;
  float CropShootMass = 0, CropRootMass = 0, CropGrainMass = 0;  // [g m-2]
  float CropHarvestIndex = 0, CropRootShare = 0, CropRootDepth = 0;
  int CropRootFront = 0;
  float RootC = 0, RootSloC = 0, RootIntC = 0, RootSloN = 0;  // [%]
  float VegC = 0, VegSloC = 0, VegIntC = 0, VegSloN = 0;      // [%]
  double RFIXN = 0, NFixExtra = 0;
  float CropRelTT = 0;
  soil::LayerSingles CropRootDist;
  soil::LayerSingles RootUptakeCapacity;    // [cm3 cm-3 d-1]
  float RootLoss = 0;                       // [g m-2]
  float Population = 0, InvPopulation = 0;  // [plants m-2], [m2]
  float RelatvTT = 0;
  float HarvestBPFrac = 0, HarvestKnDnFrac = 0;

  // The day's amounts [kg ha-1].
  double FertInC = 0, FertInN = 0, FertInP = 0;
  double ResidueInC = 0, ResidueInN = 0, ResidueInP = 0;
  double PlantFomC = 0, PlantFomN = 0, PlantFomP = 0;
  double SurfaceResC = 0, SurfaceResN = 0, SurfaceResP = 0;
  double StandingResC = 0, StandingResN = 0, StandingResP = 0;
  soil::SoilBioTotals Totals;  // C_CO2 .. P_Out
};

// The complex crop model, plugged into the day loop and the end of the day.
// Until it is installed, a complex crop ("C") that grows is a fatal report.
struct ComplexCropModel {
  std::function<void(RunContext&)> ComplexCropDay;   // the crop's day, before the roots
  std::function<void(RunContext&)> UpdateStateVars;  // end of the day, while growing
  std::function<void(RunContext&)> C_MassBalance;    // plant carbon balance, while growing
};

// The installed complex crop model (empty functions until it is installed).
ComplexCropModel& InstalledComplexCrop();

}  // namespace kelvo::crop
