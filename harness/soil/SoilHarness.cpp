// The soil test harness: see SoilHarness.h.
#include "harness/soil/SoilHarness.h"

#include <cfenv>
#include <cmath>
#include <cstdint>

#include "model/soil/SoilTemp.h"
#include "model/soil/Tillage.h"

namespace kelvo::soil::test {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A small deterministic generator: the same seed gives the same numbers.
class Noise {
 public:
  // One generator step is applied to the seed before the first draw, so the seeds of neighbouring
  // days start far apart. The unsigned arithmetic wraps modulo 2^64 by definition.
  explicit Noise(std::uint64_t seed)
      : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
  // Uniform in [0, 1).
  double Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift keeps the upper 53 bits and the divisor is 2^53, so the quotient fits a double
    // exactly and stays below 1.
    return static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }

 private:
  std::uint64_t state_;
};

}  // namespace

MonthlySingles Station::DefaultStormIntensity() {
  MonthlySingles s;
  s.Fill(-0.1f);
  return s;
}

DayWeather SyntheticWeather(const DateRec& day, const Station& station, bool hourly) {
  // The date is the only seed, and the draws are taken in a fixed order. Adding or moving a draw
  // changes the weather of every date.
  Noise noise(static_cast<std::uint64_t>(day.DateValue));
  DayWeather w;
  // The wave peaks on day 200. With the default station the mean there is 24 C, give or take 3 C
  // of noise.
  const double season = std::cos(kTwoPi * (day.DOY - 200) / 365.0);
  const double mean = station.Tav + station.Amp * season + 6.0 * (noise.Next() - 0.5);
  const double range = 6.0 + 6.0 * noise.Next();
  w.Tmax = static_cast<float>(mean + range / 2);
  w.Tmin = static_cast<float>(mean - range / 2);
  w.Srad = static_cast<float>(15.0 + 9.0 * std::cos(kTwoPi * (day.DOY - 172) / 365.0) +
                              4.0 * (noise.Next() - 0.5));
  w.DayLength = static_cast<float>(12.0 + 3.0 * std::sin(kTwoPi * (day.DOY - 80) / 365.0));

  const double wet = noise.Next();
  const double amount = noise.Next();
  if (wet < 0.33) {
    // Squaring the draw favours light rain: 0.5 gives 0.05 + 3.95 x 0.25, about 1.04 cm.
    w.Rain = static_cast<float>(wet < 0.02 ? 6.0 : 0.05 + 3.95 * amount * amount);
  }
  w.HourlyRain = hourly;
  if (hourly && w.Rain > 0) {
    // An afternoon shower, heaviest at 16 h.
    const float pattern[] = {1, 2, 4, 2, 1};
    // The weights sum to 10, so the hours add up to the day's rain: 2 cm falls as 0.2, 0.4, 0.8,
    // 0.4 and 0.2 cm.
    for (int h = 14; h <= 18; ++h) w.RainByHour[h] = w.Rain * pattern[h - 14] / 10.0f;
  }
  return w;
}

SoilHarness::SoilHarness(SoilState state, int year, int doy, Station station)
    : state_(std::move(state)), station_(station) {
  // CurrentDate is no member, so harnesses alive together share one date and constructing another
  // resets it.
  SetDateFromYearDoy(year, doy, CurrentDate);
  SoilProfile& p = state_.Profile;
  // The working water arrays start as copies of the state, so that the
  // end-of-day copy keeps the state when the water balance is off.
  CopyLayerArrays(p.SAT, p.SW, p.SATToday, p.SWToday);
  SoilBioParams& bio = state_.Params;
  for (PoolArray* a : {&bio.DecompFactor, &bio.DecompSettled, &bio.DecompTilled}) {
    // Multipliers the test has already sized keep their values. This comes before
    // InitTillageState, which is handed all three.
    if (a->Empty()) {
      a->Resize(-1, p.NL);
      a->Fill(1.0);
    }
  }
  InitSoilTemp(p, station_.Amp, station_.Tav, station_.Lat, 0);
  InitTillageState(p, bio.DecompFactor, bio.DecompSettled, bio.DecompTilled);
}

SoilHarness::SoilHarness(SoilProfile profile, int year, int doy, Station station)
    : SoilHarness(SoilState{std::move(profile), {}, {}, {}, {}}, year, doy, station) {}

void SoilHarness::StepDay(const DayWeather& weather) {
  DayWeather w = weather;
  BeginDay(w);
  WaterBalance(w);
  Temperature(w);
  if (AfterTemperature) AfterTemperature(*this, w);
  EndDay();
}

void SoilHarness::BeginDay(const DayWeather& weather) {
  state_.Profile.IrrigToday += weather.Irrigation;
}

void SoilHarness::WaterBalance(DayWeather& weather) {
  if (!WaterOn) return;
  SoilBioParams& bio = state_.Params;
  // The hourly-rain switch is passed as a number, -1 for true and 0 for false.
  watbal(station_.StormIntensity, state_.Profile, CropDays, LAI, weather.RainByHour, 0.0f,
         weather.Rain, weather.Srad, DrainSpacing, RootUptakeRate, weather.HourlyRain ? -1 : 0,
         weather.Tmax, weather.Tmin, bio.DecompFactor, bio.DecompSettled, bio.DecompTilled);
}

void SoilHarness::Temperature(const DayWeather& weather) {
  // Uses the day of year from CurrentDate, so it must run before EndDay moves the date on.
  SoilTemp(state_.Profile, CurrentDate.DOY, weather.DayLength, station_.Lat, weather.Tmin,
           weather.Tmax, weather.Srad, station_.Amp, station_.Tav, TDay, TNight);
}

void SoilHarness::EndDay() {
  SoilProfile& p = state_.Profile;
  // The reverse of the constructor's copy: the working arrays are the source here.
  CopyLayerArrays(p.SATToday, p.SWToday, p.SAT, p.SW);
  AdvanceSimDate();
}

void SoilHarness::Till(float depth, float mixFrac, float bdFac, float ksFac, float pondFac) {
  TillSoilPhysics(state_.Profile, depth, mixFrac, bdFac, ksFac, pondFac);
}

double SoilHarness::StoredWater() const {
  const SoilProfile& p = state_.Profile;
  double water = static_cast<double>(p.Pond) + p.mulchwat + p.Snow;
  // SW takes over the day's layer water in EndDay, so compare totals between whole days. A 10 cm
  // layer at 0.25 adds 2.5 cm.
  for (int i = 1; i <= p.NL; ++i) water += static_cast<double>(p.SW[i]) * p.Thick[i];
  return water;
}

SoilProfile LayeredProfile(const std::vector<float>& bottoms) {
  SoilProfile p;
  p.NL = static_cast<int>(bottoms.size());
  for (int i = 1; i <= p.NL; ++i) {
    p.LayerBottom[i] = bottoms[static_cast<std::size_t>(i - 1)];
    // Each layer starts at the bottom of the one above, so bottoms must rise: 5 and 15 give
    // thicknesses 5 and 10, midpoints 2.5 and 10.
    p.LayerTop[i] = p.LayerBottom[i - 1];
    p.Thick[i] = p.LayerBottom[i] - p.LayerTop[i];
    p.LayerMid[i] = (p.LayerTop[i] + p.LayerBottom[i]) / 2;
    p.DUL[i] = 0.25f;
    p.LL[i] = 0.10f;
    p.SAT[i] = 0.40f;
    p.SW[i] = 0.25f;
    p.SATToday[i] = p.SAT[i];
    p.SWToday[i] = p.SW[i];
    p.SWCN[i] = 5;
    p.KInfil[i] = 0.5f;
    p.BD[i] = 1.4f;
    p.OC[i] = 1;
    p.Clay[i] = 0.2f;
    p.Silt[i] = 0.4f;
    p.Sand[i] = 0.4f;
    p.AirDry[i] = 0.03f;
    p.EvapWeight[i] = 0.05f;
    p.DrainCoef[i] = 0.5f;
  }
  p.PondMax = 0.5f;
  p.DrainLayer = -99;
  p.WaterStressFactor = 1;
  return p;
}

FloatingPointTraps::FloatingPointTraps() {
  // Flags left by earlier arithmetic are cleared first, so that they cannot set off a trap once it
  // is enabled.
  std::feclearexcept(FE_ALL_EXCEPT);
  previous_ = feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
}

FloatingPointTraps::~FloatingPointTraps() {
  fedisableexcept(FE_ALL_EXCEPT);
  std::feclearexcept(FE_ALL_EXCEPT);
  // Restores an enclosing scope's traps. A previous value of 0 means none were enabled and -1 that
  // enabling failed, so both are passed over.
  if (previous_ > 0) feenableexcept(previous_);
}

}  // namespace kelvo::soil::test
