// A day-by-day driver of the soil's physics for tests: it runs a soil (its
// profile, and its pools when the test set them up) through synthetic or
// given weather without a crop (water balance, soil temperature, tillage and
// the end-of-day copy of the water state) in the order the run uses, and lets
// a test step one day, till, irrigate, hook its own processes in and read the
// state. Also: a hand-made layered profile and the floating-point traps the
// model tests run under. The run log is read with SoilFixtures.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/Calendar.h"
#include "harness/soil/SoilFixtures.h"
#include "model/soil/SoilPools.h"
#include "model/soil/SoilProfile.h"
#include "model/soil/WaterBal.h"

namespace kelvo::soil::test {

// The weather of one day as the run hands it to the soil.
struct DayWeather {
  float Tmin = 10;           // minimum air temperature [C]
  float Tmax = 20;           // maximum air temperature [C]
  float Rain = 0;            // rain of the day [cm]
  float Srad = 15;           // solar radiation [MJ m-2 d-1]
  float DayLength = 12;      // hours of daylight [h]
  bool HourlyRain = false;   // the station has hourly rain for the day
  HourlySingles RainByHour;  // rain of each hour [cm], when HourlyRain
  float Irrigation = 0;      // irrigation applied before the water balance [cm]
};

// The station values the soil procedures read.
struct Station {
  float Lat = 40;  // latitude [degrees, south negative]
  float Amp = 12;  // annual amplitude of the air temperature [C]
  float Tav = 12;  // annual mean air temperature [C]
  MonthlySingles StormIntensity = DefaultStormIntensity();  // by month [-]
  static MonthlySingles DefaultStormIntensity();            // -0.1 every month
};

// Weather of a day from a fixed synthetic climate: an annual temperature and
// radiation wave with day-to-day noise (some winter days freeze), rain on
// about a third of the days (0.05 to 4 cm, now and then a 6 cm storm). With
// hourly set the day's rain comes with an hourly pattern in the afternoon.
// The same date always gives the same weather.
DayWeather SyntheticWeather(const DateRec& day, const Station& station, bool hourly);

class SoilHarness {
 public:
  // Starts a run on a soil whose profile InitSoilProfile has completed (and
  // whose pools the test may have set up, e.g. with LoamState()): CurrentDate
  // becomes day doy of year; the working water arrays become copies of SW
  // and SAT; decomposition multipliers that are not sized yet are sized
  // -1..NL at 1; then InitSoilTemp (day 0) and InitTillageState run, as the
  // run's set-up does.
  SoilHarness(SoilState state, int year, int doy, Station station = {});
  // The same for a profile alone (pools left empty).
  SoilHarness(SoilProfile profile, int year, int doy, Station station = {});

  // One whole day: BeginDay, WaterBalance, Temperature, the AfterTemperature
  // hook, EndDay.
  void StepDay(const DayWeather& weather);

  // The phases of a day, for tests that put their own steps in between
  // (management such as Till belongs before WaterBalance, as in the run).
  // BeginDay adds the irrigation to IrrigToday; WaterBalance runs watbal
  // when WaterOn; Temperature runs SoilTemp; EndDay copies the working water
  // arrays into the state and advances CurrentDate.
  void BeginDay(const DayWeather& weather);
  void WaterBalance(DayWeather& weather);
  void Temperature(const DayWeather& weather);
  void EndDay();

  // A tillage operation on the physical layers (the soil pools are not
  // touched here).
  void Till(float depth, float mixFrac, float bdFac, float ksFac, float pondFac);

  // Total water of the profile, pond, mulch and snow [cm], from the carried
  // state.
  double StoredWater() const;

  SoilProfile& Profile() { return state_.Profile; }
  const SoilProfile& Profile() const { return state_.Profile; }
  SoilState& State() { return state_; }  // profile, C, N and P pools, parameters
  const Station& GetStation() const { return station_; }

  // Crop inputs of the water balance (no crop by default).
  int CropDays = -1;            // days since emergence, -1 = no crop
  float LAI = 0;                // leaf area index [m2 m-2]
  LayerSingles RootUptakeRate;  // potential uptake by layer [cm3 cm-3 d-1]
  float DrainSpacing = 0;       // tile-drain spacing [m]
  bool WaterOn = true;          // the water balance switch

  // Called after soil temperature, before the end-of-day copy (where the run
  // puts the soil biochemistry and its integration).
  std::function<void(SoilHarness&, const DayWeather&)> AfterTemperature;

  float TDay = 0;    // day temperature of the last SoilTemp [C]
  float TNight = 0;  // night temperature of the last SoilTemp [C]

 private:
  SoilState state_;
  Station station_;
};

// A profile of simulation layers with the given bottoms [cm] and the same
// made-up properties in every layer (a loam-like soil: DUL 0.25, LL 0.10,
// SAT 0.40, SW 0.25, SWCN 5 cm/d, KInfil 0.5 cm/d, BD 1.4, OC 1 %, clay 0.2,
// silt 0.4, sand 0.4, AirDry 0.03, EvapWeight 0.05, DrainCoef 0.5), PondMax
// 0.5 cm, no drain, WaterStressFactor 1. For tests that set the values they
// check by hand; the harness's own runs use a profile built by
// InitSoilProfile.
SoilProfile LayeredProfile(const std::vector<float>& bottoms);

// Traps invalid operations, division by zero and overflow while in scope, so
// a NaN or an infinity stops the test where it arises.
class FloatingPointTraps {
 public:
  FloatingPointTraps();
  ~FloatingPointTraps();
  FloatingPointTraps(const FloatingPointTraps&) = delete;
  FloatingPointTraps& operator=(const FloatingPointTraps&) = delete;

 private:
  int previous_;
};

}  // namespace kelvo::soil::test
