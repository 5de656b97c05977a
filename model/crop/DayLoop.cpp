// The day loop of a run and the change of rotation component at harvest.
#include "model/crop/DayLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "foundation/FieldAccess.h"
#include "foundation/Globals.h"
#include "foundation/RunLog.h"
#include "model/crop/EndOfDay.h"
#include "model/crop/Roots.h"
#include "model/crop/RunExperiment.h"
#include "model/crop/SimpleCropModel.h"
#include "model/soil/SoilTemp.h"
#include "platform/ui/Ui.h"

namespace kelvo::crop {

namespace {

double RcID(const RunContext& r) { return GetFieldDouble(r.RotationRs, "RcID"); }

// Step 2: progress bar, percentage and the event pump.
void ShowProgress(const RunContext& r) {
  RunStatus& w = StatusWindow();
  const double total = r.EndDate.DateValue - r.StartDate.DateValue;
  const float value =
      total > 0
          ? static_cast<float>(100.0 * (CurrentDate.DateValue - r.StartDate.DateValue) / total)
          : 0.0f;
  w.SetProgressValue(static_cast<int>(value));
  w.SetLabel(StatusLabel::lblPct,
             std::to_string(static_cast<int>(std::floor(value)) + 1) + "% completed.");
  ui::DoEvents();
}

// Step 3: the output day's rows with their keys.
void StartOutputDay(RunContext& r) {
  r.OutputDay = false;
  if (r.FROP < 1) return;
  ++r.OutputCounter;
  if (r.OutputCounter != r.FROP) return;
  r.OutputDay = true;
  r.OutputCounter = 0;
  // The rows of the day before are filled again: no allocation per day.
  if (r.DayRow.Values().empty()) {
    r.DayRow = r.ResultsRs->NewRow();
    r.DayLayers = data::NewLayerRows(*r.LayerRs, r.Profile.NL);
  } else {
    r.DayRow.Clear();
    data::ClearLayerRows(r.DayLayers);
  }
  r.DayRow.Set("ExpID", db::Value(r.ExpID));
  r.DayRow.Set("RcID", db::Value(RcID(r)));
  r.DayRow.Set("Year", db::Value(CurrentDate.Year));
  r.DayRow.Set("DOY", db::Value(CurrentDate.DOY));
  r.DayRow.Set("cDay", db::Value(r.cDay));
  r.DayRow.Set("Date", db::Value(CurrentDate.DateValue));
  r.DayRow.Set("DAP", db::Value(r.DAP));
  for (data::ResultsRow& row : r.DayLayers) {
    row.Set("ExpID", db::Value(r.ExpID));
    row.Set("RcID", db::Value(RcID(r)));
    row.Set("Date", db::Value(CurrentDate.DateValue));
  }
}

data::MgtRecords ManagementRecords(RunContext& r) {
  return data::MgtRecords{r.Profile, r.Params,     r.CropLetter, r.Simple,    r.Species, r.Phases,
                          r.Complex, r.NNutrient,  r.PNutrient,  r.Env,       r.C,       r.N,
                          r.P,       r.CFluxes,    r.NFluxes,    r.PFluxes,   r.FertInC, r.FertInN,
                          r.FertInP, r.ResidueInC, r.ResidueInN, r.ResidueInP};
}

// Steps 4 and 5: the automatic management, then the scheduled events due
// today in list order (the due test reads DAP as it stands at that moment).
// Entries timed by days after planting sort before the dated planting of
// the same day, so an irrigation, fertilizer, residue or tillage entry at 0
// days after planting is passed while DAP still counts the day before the
// planting: such entries that came before a planting are applied after it,
// on the planting day, as they are after an automatic planting (a row is
// still applied at most once a day).
void DayManagement(RunContext& r) {
  data::MgtRecords rec = ManagementRecords(r);
  r.ManagedDay = CurrentDate.DateValue;
  data::ApplyAutomaticManagement(*r.Mgt, *r.ExpRow, r.RotationRs, rec, r.DAP, r.ShiftedYear,
                                 r.CropFinished, r.DaysSinceFinished, r.HarvestFlag,
                                 r.CropShootMass, r.CropHarvestIndex, r.Population * 10);
  data::ApplyDueEvents(r.Events, r.EventsDue, r.DAP, CurrentDate, [&](const data::MgtEvent& event) {
    data::ApplyManagementEvent(event, *r.Mgt, *r.ExpRow, r.RotationRs, r.DAP, rec, r.CropShootMass,
                               r.CropHarvestIndex, r.ShiftedYear, r.HarvestFlag);
  });
}

// Whether the weather's rows ended before today, looked at before the
// day's management: a day without weather is not simulated, so its
// management is not run either (no event line, no row counted as applied on
// a day the run never made). The warning, the caption and the events list
// name the weather's last day, the day of its last row, and today as the
// day the run stopped on.
bool WeatherEndedBeforeToday(RunContext& r) {
  const int year = GetFieldInteger(r.WeatherRs, "Year");
  const int doy = GetFieldInteger(r.WeatherRs, "DOY");
  if (!(year < CurrentDate.Year || (year == CurrentDate.Year && doy < CurrentDate.DOY)))
    return false;
  if (r.WeatherRs.AbsolutePosition() < r.WeatherRs.RecordCount()) return false;
  DateRec last;
  SetDateFromYearDoy(year, doy, last);
  ReportError(false, "Weather file ended on: " + last.DateText);
  r.WeatherEndedOn = last.DateText;
  r.StoppedOn = CurrentDate.DateText;
  return true;
}

// Step 6: the weather row of the day; false when the rows have run out.
bool MoveWeatherRow(RunContext& r) {
  const int year = GetFieldInteger(r.WeatherRs, "Year");
  const int doy = GetFieldInteger(r.WeatherRs, "DOY");
  if (year < CurrentDate.Year || (year == CurrentDate.Year && doy < CurrentDate.DOY)) {
    r.WeatherRs.MoveNext();
    if (r.WeatherRs.Eof()) {
      // The weather's end is its last day, the day of its last row: the
      // warning, the caption and the events list name that one day, and
      // the first day without weather as the day the run stopped on.
      DateRec last;
      SetDateFromYearDoy(year, doy, last);
      ReportError(false, "Weather file ended on: " + last.DateText);
      r.WeatherEndedOn = last.DateText;
      r.StoppedOn = CurrentDate.DateText;
      return false;
    }
  }
  return true;
}

// Step 8: the crop of the day with its roots.
void CropDay(RunContext& r) {
  const soil::SoilProfile& p = r.Profile;
  for (int i = 0; i <= p.NL; ++i) r.RootUptakeCapacity[i] = 0;
  const float stress = WaterBalanceOn ? p.WaterStressFactor : 1.0f;
  const float profileDepth = p.LayerBottom[p.NL];
  if (r.CropLetter == "S" && r.Simple.PPop > 0 && r.Simple.Growing) {
    data::SimpleCrop& c = r.Simple;
    c.DrghtFac = stress;
    SimpleCropDay(c, r.SlowDevDays, r.Day.DaySrad, r.Day.DayTmax, r.Day.DayTmin);
    r.CropLAI = c.LAI;
    if (c.DaysSinceEmergence >= 1) {
      // Roots grow on the crop's own days of development: on a day without
      // thermal time the crop made no root growth to spread.
      if (c.dThrTime > 0) {
        RootGrowth(p, c.RootGrowthToday, profileDepth, c.dThrTime, c.RootDep, c.RootFrontLayer,
                   c.RWADL, c.RootDist, c.RootReach, r.CropLAI <= c.LAImax);
      }
      if (WaterBalanceOn) {
        RootWaterUptake(p, c.RootFrontLayer, c.RootReach, c.UptakeCurveFlag, r.RootUptakeCapacity);
      }
    }
  } else if (r.CropLetter == "C" && r.Complex.PPop > 0 && r.Complex.Growing) {
    data::ComplexCrop& c = r.Complex;
    c.DrghtFac = stress;
    if (!InstalledComplexCrop().ComplexCropDay) {
      ReportError(true, "The complex crop model is not available in this version.");
      c.Growing = false;
      return;
    }
    InstalledComplexCrop().ComplexCropDay(r);
    r.CropLAI = c.LAI;
    if (c.CropPhase > 0) {
      // The population of this crop, also before its first plant-to-soil day.
      const float population = c.PPop;
      if (c.DailyLE > 0) {
        const float growth = population * (c.DailyRootGrowth[1] + c.DailyRootGrowth[2]);
        RootGrowth(p, growth, profileDepth, c.phyll * c.DailyLE, c.RootDep, c.RootFrontLayer,
                   c.RWADL, c.RootDist, c.RootReach, c.CropPhase < 3);
      }
      if (WaterBalanceOn) {
        RootWaterUptake(p, c.RootFrontLayer, c.RootReach, c.LayerUptakeFlag, r.RootUptakeCapacity);
      }
    }
  }
}

void CopyRootDist(RunContext& r, const data::CropLayerSingles& dist) {
  for (int i = 1; i <= r.Profile.NL; ++i) r.CropRootDist[i] = dist[i];
}

// Step 12: the soil biochemistry with the crop's values.
void SoilBiochemistryDay(RunContext& r) {
  soil::SoilBioCrop& b = r.BioCrop;
  b.CropMod = r.CropLetter.empty() ? std::string("S") : r.CropLetter;
  b.CropDays = r.CropAge;
  b.CropFinished = r.HarvestFlag ? -1 : 0;
  b.TurnoverMass = r.DayGrowth;
  b.TurnoverShare = r.CropRootShare;
  b.Distribution = r.CropRootDist;
  b.DistMode = r.CropRootFront;
  b.DistDepth = r.CropRootDepth;
  b.RootTurnover = r.RootTurnover;
  b.CropStage = r.CropRelTT;
  b.ShootMass = r.CropShootMass;
  b.RootMass = r.CropRootMass;
  b.GrainMass = r.CropGrainMass;
  b.PctC = r.RootC;
  b.SlowCPct = r.RootSloC;
  b.IntermdCPct = r.RootIntC;
  b.SlowNPct = r.RootSloN;
  b.FixSwitch = r.NFixCode;
  b.FixActive = r.NFixOn ? -1 : 0;
  b.FixCap = r.NFixExtra;
  b.FixCost = r.RFIXN;
  b.NStress = r.NStress;
  b.PStress = r.PStress;
  b.RootLoss = r.RootLoss;
  soil::SoilBioDaily(r.C, r.N, r.P, r.CFluxes, r.NFluxes, r.PFluxes, r.Profile, r.Params,
                     r.NNutrient, r.PNutrient, b, r.DayTavg, r.Day.DayRain, r.PlantFomC,
                     r.PlantFomN, r.PlantFomP);
  r.NStress = b.NStress;
  r.PStress = b.PStress;
  r.RootLoss = b.RootLoss;
}

// The complex crop's shoot (leaves, stems and grain, without the stem
// reserves), root and grain masses [g m-2] from its record, and its harvest
// index, the grain share of the shoot, when it has a shoot.
void ComplexCropMasses(RunContext& r) {
  data::ComplexCrop& c = r.Complex;
  float shoot = 0, root = 0, grain = 0;
  for (int k = 1; k <= 2; ++k) {
    shoot += c.LeafMass[k] + c.StemMass[k] + c.GrainMass[k];
    root += c.RootMass[k];
    grain += c.GrainMass[k];
  }
  r.CropShootMass = r.Population * shoot;
  r.CropRootMass = r.Population * root;
  r.CropGrainMass = r.Population * grain;
  if (r.CropShootMass > 0) c.HarvestIndex = r.CropGrainMass / r.CropShootMass;
  r.CropHarvestIndex = c.HarvestIndex;
}

// Step 15: the harvest fractions of the component's harvest row, the
// above-ground composition and the residues.
void Harvest(RunContext& r) {
  db::Recordset hrs(*r.XdbConn, "SELECT * FROM [Mgt_Harvest_App] WHERE [ExpID] = ? AND [RcID] = ?",
                    {db::Value(r.ExpID), db::Value(RcID(r))});
  // A component without a harvest row of its own (harvested at maturity or
  // by the automatic harvest) removes and knocks down nothing; a row with an
  // empty value reports it, and both give 0.
  auto fraction = [&](const char* field) {
    if (hrs.Eof()) return 0.0f;
    const float v = GetFieldSingle(hrs, field, false);
    return v <= MissingValueBelow ? 0.0f : v / 100.0f;
  };
  r.HarvestBPFrac = fraction("HBPc");
  r.HarvestKnDnFrac = fraction("HKnDnPc");
  if (r.CropLetter == "S") {
    r.VegC = r.Simple.VegC;
    r.VegSloC = r.Simple.VegSloC;
    r.VegIntC = r.Simple.VegIntC;
    r.VegSloN = r.Simple.VegSloN;
  } else if (r.CropLetter == "C") {
    r.VegC = r.Complex.VegC;
    r.VegSloC = r.Complex.VegSloC;
    r.VegIntC = r.Complex.VegIntC;
    r.VegSloN = r.Complex.VegSloN;
  }
  // A complex crop still growing has grown since its masses were taken in
  // the morning: the harvest takes it as the day left it, the crop its
  // season's row reports, so the day's growth is neither lost nor its grain
  // returned. (A finished crop no longer grows; a simple crop's masses are
  // already the day's.)
  if (r.CropLetter == "C" && r.Complex.Growing && r.Complex.DaysSinceEmergence > 0) {
    ComplexCropMasses(r);
  }
  // The residues go back to the soil whatever the nitrogen switch, as the
  // residue events place theirs: with the soil biochemistry off the pools
  // then hold them unchanged and the surface part still covers the soil.
  HarvestResidues(r);
  // The day's integration ran before the harvest, so the removal joins the
  // run totals of N and P leaving the field here.
  r.Totals.NOutTotal += r.NFluxes.HarvestToday;
  r.Totals.POutTotal += r.PFluxes.HarvestToday;
}

// Step 17: the day's soil mass balances.
void SoilMassBalance(RunContext& r) {
  const double cIn = r.ResidueInC + r.PlantFomC + r.SurfaceResC + r.StandingResC;
  double nIn = r.ResidueInN, pIn = r.ResidueInP;
  if (CurrentDate.DateText == r.StartDate.DateText || r.CropAge == 1) {
    nIn += r.PlantFomN;
    pIn += r.PlantFomP;
  }
  soil::Soil_Biochemistry_MassBalance(r.C, r.N, r.P, r.CFluxes, r.NFluxes, r.PFluxes, r.Profile.NL,
                                      cIn, nIn, pIn, r.FertInC, r.FertInN, r.FertInP, r.CropAge);
}

// Writes to the results file; a failure (a full disk) marks the run's
// results as not saved, and goes on to end the run.
template <class Write>
void WriteResults(RunContext& r, Write&& write) {
  try {
    write();
  } catch (...) {
    r.SaveFailed = true;
    throw;
  }
}

// True once the open results transaction has run ResultsCommitSeconds.
bool ResultsGroupIsDue(const RunContext& r) {
  const std::chrono::duration<double> open = std::chrono::steady_clock::now() - r.ResultsTxStart;
  return open.count() >= ResultsCommitSeconds;
}

// Step 18: the output day's writers and rows.
void WriteOutputDay(RunContext& r) {
  data::WriteWaterBalanceDaily(r.Profile, r.DayRow, r.DayLayers, r.Day.DayRain, r.Day.DaySrad,
                               r.Day.DayTmax, r.Day.DayTmin);
  if (r.CropLetter == "S" && r.Simple.Growing) {
    data::WriteSimpleCropDaily(r.Simple, r.DayRow, r.DayLayers, r.RelatvTT, r.Profile.NL);
  } else if (r.CropLetter == "C" && r.Complex.Growing) {
    // The crop's own population, also before its first plant-to-soil day.
    data::WriteComplexCropDaily(r.Complex, r.DayRow, r.DayLayers, r.Complex.PPop * 10,
                                r.Profile.NL);
  }
  data::WriteSoilBiochemistryDaily(r.DayRow, r.DayLayers, r.CFluxes, r.C, r.N, r.P, r.Totals,
                                   r.Profile.NL);
  WriteResults(r, [&] { data::InsertOutputDay(*r.ResultsRs, *r.LayerRs, r.DayRow, r.DayLayers); });
  r.RowsInTx = true;
  r.LastOutputDate = CurrentDate.DateText;
  // A group holding the replacing of the old daily rows (ClearResults) goes
  // on until they are all replaced or the run's rows part from them: a
  // commit in between would have to delete the rest one by one first, and
  // the experiment's later rows would come after every other experiment's.
  const bool replacing = r.ResultsRs->Replacing() || r.LayerRs->Replacing();
  if ((++r.OutputDaysInTx >= std::max(1, ResultsCommitInterval) || ResultsGroupIsDue(r)) &&
      !replacing) {
    CommitResults(r, true);
  }
}

// The season's crop values of a simple crop [kg ha-1, -]. Its grain is the
// species' share of the shoot at the harvest, whether the crop had matured
// or not, as the harvest's event line and residues count it.
void WriteSimpleCropSeasonal(const data::SimpleCrop& c, data::ResultsRow& row) {
  const float cwad = c.ShootWt * 10;
  const float hi = c.HrvIndex;
  row.Set("LAI", db::Value(c.LAI));
  row.Set("CWAD", db::Value(cwad));
  row.Set("GWAD", db::Value(cwad * hi));
  row.Set("RWAD", db::Value(c.RootWt * 10));
  row.Set("HIAM", db::Value(hi));
  row.Set("ColdFac", db::Value(c.ColdFac));
  row.Set("DrghtFac", db::Value(c.DrghtFac));
  row.Set("HeatFac", db::Value(c.HeatFac));
  row.Set("NitroFac", db::Value(c.NitroFac));
  row.Set("PhosFac", db::Value(c.PhosFac));
  row.Set("PhotoFac", db::Value(c.PhotoFac));
}

// Step 20: the seasonal row, the next component and the resets.
void ChangeComponent(RunContext& r) {
  data::ResultsRow season = r.SeasonalRs->NewRow();
  // The planting date stays known after maturity. It belongs to this
  // component only when a crop was planted in it (DAP 0 or more): the crop
  // records keep an earlier component's planting date through a fallow.
  const bool planted = r.DAP >= 0;
  if (planted && r.CropLetter == "S" && r.Simple.PlntYear > 0) {
    season.Set("PlntYear", db::Value(r.Simple.PlntYear));
    season.Set("PlntDOY", db::Value(r.Simple.PlntDOY));
  } else if (planted && r.CropLetter == "C" && r.Complex.PlntYear > 0) {
    season.Set("PlntYear", db::Value(r.Complex.PlntYear));
    season.Set("PlntDOY", db::Value(r.Complex.PlntDOY));
  }
  season.Set("ExpID", db::Value(r.ExpID));
  season.Set("RcID", db::Value(RcID(r)));
  season.Set("HrvYear", db::Value(CurrentDate.Year));
  season.Set("HrvDOY", db::Value(CurrentDate.DOY));
  season.Set("cDay", db::Value(r.cDay));
  season.Set("DAP", db::Value(r.DAP));
  season.Set("IRRC", db::Value(r.Profile.CumIrrig));
  // A component that planted nothing (a fallow) has no crop values: its crop
  // columns stay empty rather than describe an earlier crop's record (the
  // simple crop keeps its species' harvest index) or a record never planted.
  if (planted && r.CropLetter == "S") {
    WriteSimpleCropSeasonal(r.Simple, season);
  } else if (planted) {
    data::WriteComplexCropSeasonal(r.Complex, season, r.Complex.PPop * 10);
  }
  // The soil columns as they stand at the harvest.
  data::ResultsRow soilNow = r.ResultsRs->NewRow();
  data::LayerRows noLayers;
  data::WriteSoilBiochemistryDaily(soilNow, noLayers, r.CFluxes, r.C, r.N, r.P, r.Totals,
                                   r.Profile.NL);
  data::CopySoilBiochemistryToSeasonal(soilNow, season);
  WriteResults(r, [&] { r.SeasonalRs->Insert(season); });
  r.RowsInTx = true;
  data::EndSeason(*r.Mgt, data::SeasonEnd::Harvest, CurrentDate.DateValue);

  r.RotationRs.MoveNext();
  if (r.RotationRs.Eof()) r.RotationRs.MoveFirst();

  r.DAP = -1;
  r.CropAge = -1;
  r.NStress = r.PStress = 1;
  r.NFixOn = false;
  r.RootTurnover = 0;
  r.NFixCode = "N";
  r.RelatvTT = 0;
  r.CropShootMass = r.CropRootMass = r.CropGrainMass = r.CropHarvestIndex = 0;
  r.CropRootShare = r.CropRootDepth = 0;
  r.CropRootFront = 0;
  r.RootC = r.RootSloC = r.RootIntC = r.RootSloN = 0;
  r.CropRelTT = 0;
  r.NFixExtra = r.RFIXN = 0;
  for (int i = 1; i <= r.Profile.NL; ++i) r.CropRootDist[i] = 0;
  data::ResetSimpleCrop(r.Simple);
  data::InitComplexCrop(r.Complex, r.Species, 0, 0, 0, 0, 0);

  // The next component starts on the harvest day, as the log says, though
  // that day's management was the harvested component's: its own begins
  // the next day.
  StartComponent(r, true);
  AddEventLine(CurrentDate.DateText + ": Started component " +
               GetFieldString(r.RotationRs, "Title"));
  r.HarvestFlag = false;
  r.Simple.Mature = false;
  r.Complex.Mature = false;
}

// Step 21: the finished-crop flags.
void FinishedCrop(RunContext& r) {
  const bool simpleDone = r.CropLetter == "S" && (r.Simple.Mature || r.Simple.Stopped);
  const bool complexDone = r.CropLetter == "C" && (r.Complex.StoppedFlag || r.Complex.Mature);
  if (simpleDone || complexDone) {
    r.CropFinished = true;
    r.DaysSinceFinished = r.DaysSinceFinished < 0 ? 0 : r.DaysSinceFinished + 1;
    if (simpleDone) r.Simple.Growing = false;
    if (complexDone) r.Complex.Growing = false;
    r.SlowDevDays = 0;
  } else {
    r.CropFinished = false;
    r.DaysSinceFinished = -99;
  }
}

DayObserver& InstalledDayObserver() {
  static DayObserver observer;
  return observer;
}

// One simulated day; false when the run ends inside it.
bool SimulateDay(RunContext& r) {
  ShowProgress(r);
  if (WeatherEndedBeforeToday(r)) {
    // The run ends on this day, which it did not make: the rows due today
    // are told with those it never reached.
    r.ManagedDay = CurrentDate.DateValue;
    return false;
  }
  StartOutputDay(r);
  DayManagement(r);
  // A day without weather is not simulated: its management did nothing.
  if (!MoveWeatherRow(r)) {
    r.Mgt->Told.ForgetDayWithoutWater(CurrentDate.DateValue);
    return false;
  }
  const bool fatalBefore = FatalErrorOccurred;
  ReadDailyWeather(r.WeatherRs, r.Station.HourlyRainFlag ? &r.HourlyRs : nullptr, r.Station, r.Env,
                   CurrentDate, r.Day, r.WeatherSrc);
  if (FatalErrorOccurred) {
    r.WeatherDayMissing = !fatalBefore;
    if (r.WeatherDayMissing) r.Mgt->Told.ForgetDayWithoutWater(CurrentDate.DateValue);
    return false;
  }

  CropDay(r);
  if (WaterBalanceOn) {
    soil::watbal(r.StormIntensity, r.Profile, r.CropAge, r.CropLAI, r.Day.DayHourlyRain,
                 r.Station.EvapElevation, r.Day.DayRain, r.Day.DaySrad, r.Sfdrn,
                 r.RootUptakeCapacity, r.Station.HourlyRainFlag ? -1 : 0, r.Day.DayTmax,
                 r.Day.DayTmin, r.Params.DecompFactor, r.Params.DecompSettled,
                 r.Params.DecompTilled);
  }
  soil::SoilTemp(r.Profile, CurrentDate.DOY, r.Day.DayLengthHours, r.Station.Lat, r.Day.DayTmin,
                 r.Day.DayTmax, r.Day.DaySrad, r.Station.amp, r.Station.tav, r.DayTemp,
                 r.NightTemp);
  r.DayTavg = (r.Day.DayTmax + r.Day.DayTmin) / 2;
  PlantToSoilValues(r);
  if (NitrogenOn) SoilBiochemistryDay(r);
  if (r.CropLetter == "S" && r.CropAge >= 1) {
    r.Simple.NitroFac = r.NStress;
    r.Simple.PhosFac = r.PStress;
  } else if (r.CropLetter == "C" && r.CropAge > 0) {
    r.Complex.NitroFac = r.NStress;
    r.Complex.PhosFac = r.PStress;
  }
  IntegrateDay(r);
  if (r.HarvestFlag) Harvest(r);
  if (r.CropLetter == "C" && r.Complex.Growing && InstalledComplexCrop().C_MassBalance) {
    InstalledComplexCrop().C_MassBalance(r);
  }
  if (NitrogenOn) SoilMassBalance(r);
  if (r.OutputDay) WriteOutputDay(r);

  r.FertInC = r.FertInN = r.FertInP = 0;
  r.ResidueInC = r.ResidueInN = r.ResidueInP = 0;
  r.PlantFomC = r.PlantFomN = r.PlantFomP = 0;
  r.SurfaceResC = r.SurfaceResN = r.SurfaceResP = 0;
  r.StandingResC = r.StandingResN = r.StandingResP = 0;
  r.NFluxes.HarvestToday = 0;
  r.PFluxes.HarvestToday = 0;
  r.DayGrowth = 0;
  r.RootLoss = 0;

  if (const DayObserver& observer = InstalledDayObserver()) observer(r);
  if (r.HarvestFlag) ChangeComponent(r);
  FinishedCrop(r);
  ++r.cDay;
  AdvanceSimDate();
  r.ShiftedYear = CurrentDate.Year + r.YearShift;
  if (r.DAP >= 0) ++r.DAP;
  return !CancelRequested;
}

}  // namespace

void SetDayObserver(DayObserver observer) { InstalledDayObserver() = std::move(observer); }

void PlantToSoilValues(RunContext& r) {
  if (r.CropLetter == "S" && r.Simple.DaysSinceEmergence >= 1) {
    const data::SimpleCrop& c = r.Simple;
    r.CropAge = c.DaysSinceEmergence;
    r.DayGrowth = std::max(0.0f, c.dBiomass);
    if (c.TTtoMatr > 0 && !r.NFixOn && (c.ISWSYM == "Y" || c.ISWSYM == "y") &&
        c.TTFIX / c.TTtoMatr < c.RelTT + c.dThrTime / c.TTtoMatr) {
      r.NFixOn = true;
    }
    r.RootTurnover = 0.001f * std::exp(4.6f * c.RelTT);
    r.NStress = c.NitroFac;
    r.PStress = c.PhosFac;
    r.NFixCode = c.ISWSYM;
    r.CropHarvestIndex = c.HrvIndex;
    r.CropShootMass = c.ShootWt;
    r.CropRootMass = c.RootWt;
    r.CropRootFront = c.RootFrontLayer;
    r.CropRootShare = c.RootShare;
    r.CropRootDepth = c.RootDep;
    r.RootC = c.RootC;
    r.RootSloC = c.RootSloC;
    r.RootIntC = c.RootIntC;
    r.RootSloN = c.RootSloN;
    r.CropRelTT = c.RelTT;
    r.NFixExtra = c.NFixExtra;
    r.RFIXN = c.RFIXN;
    r.RootLoss = 0;
    CopyRootDist(r, c.RootDist);
  } else if (r.CropLetter == "C" && r.Complex.DaysSinceEmergence > 0) {
    data::ComplexCrop& c = r.Complex;
    r.Population = c.PPop;
    if (r.Population > 0) r.InvPopulation = 1 / r.Population;
    r.CropAge = c.DaysSinceEmergence;
    float growth = 0;
    for (int k = 1; k <= 2; ++k) {
      growth += c.DailyGrainGrowth[k] + c.DailyLeafGrowth[k] + c.DailyRootGrowth[k] +
                c.DailyStemGrowth[k] + c.DailyReserveChange[k];
    }
    r.DayGrowth = std::max(0.0f, r.Population * growth);
    const float tt = c.CropPhase == 1 || c.CropPhase == 2
                         ? c.phyll * (c.DailyLE + c.leafEq)
                         : c.phyll * (c.DailyLE + c.leafEq + c.FinalLeafNo);
    if (!r.NFixOn && (r.Species.ISWSYM == "Y" || r.Species.ISWSYM == "y") &&
        static_cast<float>(r.Species.TTFIX) < tt) {
      r.NFixOn = true;
    }
    r.RootTurnover = c.CropPhase == 1 || c.CropPhase == 2 ? 0.01f : 0.05f;
    r.NStress = c.NitroFac;
    r.PStress = c.PhosFac;
    r.NFixCode = r.Species.ISWSYM;
    ComplexCropMasses(r);
    r.RootLoss = 0;
    r.CropRootDepth = c.RootDep;
    r.CropRootShare = c.RootF;
    r.RootC = c.RootC;
    r.RootSloC = c.RootSloC;
    r.RootIntC = c.RootIntC;
    r.RootSloN = c.RootSloN;
    r.CropRootFront = c.RootFrontLayer;
    r.NFixExtra = r.Species.NFixExtra;
    r.RFIXN = r.Species.RFIXN;
    CopyRootDist(r, c.RootDist);
  }
}

void StartComponent(RunContext& r, bool afterHarvest) {
  data::ComputeYearShift(*r.Mgt, *r.ExpRow, r.RotationRs, r.YearShift);
  r.ShiftedYear = CurrentDate.Year + r.YearShift;
  data::BeginSeason(*r.Mgt, r.RotationRs, r.YearShift, afterHarvest);
  data::BuildEventList(r.Events, r.RotationRs, *r.Mgt, *r.ExpRow, r.YearShift);
  r.EventsDue = data::DueEntries(r.Events);
}

void EndRunSeasons(RunContext& r) {
  if (!r.Mgt || !r.ExpRow) return;
  // A run that managed no day tells the rows it never reached only when it
  // began its first season (a fatal report as the component started, a
  // harvest code it does not take): it ended on its first day, in that
  // season; or when a fatal report of its set-up (the soil, the initial
  // conditions) ended it before its first day, its dates known.
  if (r.ManagedDay < 0 &&
      !(FatalErrorOccurred && (r.Mgt->Seasons.InSeason() || r.EndedBeforeFirstDay)))
    return;
  const double lastDay = r.ManagedDay < 0 ? CurrentDate.DateValue : r.ManagedDay;
  data::SeasonEnd how = data::SeasonEnd::LastDay;
  if (FatalErrorOccurred)
    how = r.WeatherDayMissing ? data::SeasonEnd::WeatherMissing : data::SeasonEnd::Fatal;
  else if (CancelRequested)
    how = data::SeasonEnd::Cancelled;
  else if (!r.WeatherEndedOn.empty())
    how = data::SeasonEnd::WeatherEnded;
  else if (!r.Failure.empty() || CurrentDate.DateValue < r.EndDate.DateValue)
    how = data::SeasonEnd::Failed;  // stopped by a failure before its last day
  if (r.Mgt->Seasons.InSeason()) data::EndSeason(*r.Mgt, how, lastDay);
  data::ReportAutoIrrigationNotApplied(*r.Mgt);
  data::ReportRowsNotApplied(*r.Mgt, *r.ExpRow, how, lastDay,
                             data::RunLastDayOf(r.EndDate.DateValue));
}

void CommitResults(RunContext& r, bool reopen) {
  // The old daily rows a run replaces (ClearResults): deleted, those left,
  // before a commit; after a rollback they are back as they were.
  data::ResultsTable* const daily[] = {r.ResultsRs.get(), r.LayerRs.get()};
  auto forgetOldRows = [&] {
    for (data::ResultsTable* table : daily)
      if (table) table->ForgetRowsToReplace();
  };
  if (r.ResultsTx && r.ResultsTx->IsActive()) {
    if (r.RdbConn && !r.RdbConn->InTransaction()) {
      // A write the disk refused (full) made SQLite roll the whole
      // transaction back; that failure was reported where it happened, and
      // there is nothing left to commit.
      r.ResultsTx->Rollback();
      r.OldResultsDeleted = r.OldResultsGone;  // an uncommitted deletion went with it
      forgetOldRows();
    } else if (!r.RowsInTx ||
               (r.SaveFailed && r.OldResultsDeleted && !r.OldResultsGone && r.OldResultsFound)) {
      // Nothing of this run to keep: the deletion of the old results goes
      // back with it, so that a run that wrote no results keeps the old
      // ones. A run that failed to write keeps them too, rather than a part
      // of its own; the whole days it wrote are committed only where they
      // replace nothing (a failed write leaves no day in part, see
      // InsertOutputDay) or once earlier days of the run replaced them.
      r.ResultsTx->Rollback();
      r.OldResultsDeleted = r.OldResultsGone;
      forgetOldRows();
    } else {
      WriteResults(r, [&] {
        for (data::ResultsTable* table : daily)
          if (table) table->DeleteRowsNotReplaced();
        r.ResultsTx->Commit();
      });
      r.OldResultsGone = r.OldResultsDeleted;
      r.SavedThrough = r.LastOutputDate;
    }
  }
  r.ResultsTx.reset();
  r.OutputDaysInTx = 0;
  r.RowsInTx = false;
  if (reopen && r.RdbConn) {
    r.ResultsTx = std::make_unique<db::Transaction>(*r.RdbConn);
    r.ResultsTxStart = std::chrono::steady_clock::now();
  }
}

void RunDays(RunContext& r) {
  while (CurrentDate.DateValue < r.EndDate.DateValue && !FatalErrorOccurred) {
    if (!SimulateDay(r)) break;
  }
}

}  // namespace kelvo::crop
