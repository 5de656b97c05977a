// Whole seasons of the complex crop from the shipped crop library: maize
// through a summer and winter wheat across a winter, on synthetic weather
// without water or nutrient stress, driven day by day the way the run's day
// loop drives the crop (its day, then the state update and the plant mass
// balance at the end of the day).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/Calendar.h"
#include "foundation/Globals.h"
#include "model/crop/ComplexCropFixture.h"
#include "model/data/DataFixtures.h"

namespace kelvo::crop {
namespace {

using data::test::RunLogLines;

// A site's smooth seasonal climate [C, MJ m-2 d-1] at a latitude [deg].
struct Climate {
  float Lat = 40;
  float MeanTmax = 22, AmpTmax = 9;  // annual mean and amplitude of the maximum [C]
  float Range = 11;                   // maximum - minimum [C]
  float MeanSrad = 18, AmpSrad = 8;
};

struct Day {
  float Tmax, Tmin, Srad, DayLength;
};

Day Weather(const Climate& c, int doy) {
  constexpr double kPi = 3.14159265358979;
  const double season = std::cos(2 * kPi * (doy - 200) / 365.0);  // 1 in midsummer
  const double wobble = std::sin(doy * 1.7);                     // day-to-day change
  Day d;
  d.Tmax = static_cast<float>(c.MeanTmax + c.AmpTmax * season + 2 * wobble);
  d.Tmin = d.Tmax - c.Range;
  d.Srad = static_cast<float>(c.MeanSrad + c.AmpSrad * season + 1.5 * wobble);
  const double decl = 23.45 * kPi / 180 * std::sin(2 * kPi * (284 + doy) / 365.0);
  const double x = -std::tan(c.Lat * kPi / 180) * std::tan(decl);
  d.DayLength = static_cast<float>(24 / kPi * std::acos(std::fmax(-1.0, std::fmin(1.0, x))));
  return d;
}

struct Season {
  std::vector<int> PhaseStartDay;  // day of the season each phase 0..4 began (-1 = never)
  int Days = 0;
  bool Mature = false, Stopped = false;
  float GrainYield = 0;  // [kg ha-1]
  float ShootMass = 0;   // leaves, stem, reserves and grain [kg ha-1]
  float MaxLAI = 0;
  float FinalLeafNo = 0;
  std::int32_t Kernels = 0;  // per plant, both components
  std::vector<std::string> Log;
};

// Plants the cultivar on (year, doy) and grows it until it is mature or
// stopped, at most 400 days.
Season GrowSeason(const std::string& speciesId, const std::string& cultivarId, int year, int doy,
                  float population, float depth, float rowSpacing, const Climate& climate) {
  test::LibraryCrop planted =
      test::PlantFromLibrary(speciesId, cultivarId, year, doy, population, depth, rowSpacing);
  ComplexSpecies& species = planted.Species;
  PhaseLines& phases = planted.Phases;
  ComplexCrop& crop = planted.Crop;
  soil::CropNutrient& N = planted.N;
  soil::CropNutrient& P = planted.P;

  Season s;
  s.PhaseStartDay.assign(5, -1);
  s.PhaseStartDay[0] = 0;
  int slowDays = 0;
  float vernDays = 0;
  soil::LayerSingles soilTemps;
  // The previous day's day-time and night-time means and top-soil
  // temperature, as the soil temperature leaves them for the crop.
  Day w = Weather(climate, CurrentDate.DOY);
  float dayTemp = w.Tmax - 0.25f * (w.Tmax - w.Tmin);
  float nightTemp = w.Tmin + 0.25f * (w.Tmax - w.Tmin);
  soilTemps[1] = (w.Tmax + w.Tmin) / 2;

  for (; s.Days < 400 && crop.Growing && !FatalErrorOccurred; ++s.Days) {
    w = Weather(climate, CurrentDate.DOY);
    crop.DrghtFac = 1;
    ComplexCropDay(species, crop, N, P, phases, slowDays, w.DayLength, w.Srad, w.Tmax, w.Tmin,
                   dayTemp, nightTemp, vernDays, soilTemps);
    UpdateStateVars(crop, 0, 1 / crop.PPop);
    C_MassBalance(crop, 0, 1 / crop.PPop, crop.PPop * 10);
    if (s.PhaseStartDay[crop.CropPhase] < 0) s.PhaseStartDay[crop.CropPhase] = s.Days;
    s.MaxLAI = std::max(s.MaxLAI, crop.LAI);
    if (crop.Mature || crop.StoppedFlag) crop.Growing = false;

    dayTemp = w.Tmax - 0.25f * (w.Tmax - w.Tmin);
    nightTemp = w.Tmin + 0.25f * (w.Tmax - w.Tmin);
    soilTemps[1] = 0.7f * soilTemps[1] + 0.3f * (w.Tmax + w.Tmin) / 2;
    AdvanceSimDate();
  }
  s.Mature = crop.Mature;
  s.Stopped = crop.StoppedFlag;
  const float perHa = crop.PPop * 10;  // g per plant -> kg ha-1
  for (int i = 1; i <= 2; ++i) {
    s.GrainYield += crop.GrainMass[i] * perHa;
    s.ShootMass += (crop.LeafMass[i] + crop.StemMass[i] + crop.StemRes[i] + crop.GrainMass[i]) *
                   perHa;
    s.Kernels += crop.Kernels[i];
  }
  s.FinalLeafNo = crop.FinalLeafNo;
  s.Log = RunLogLines();
  return s;
}

std::string Describe(const Season& s) {
  std::string text = "days " + std::to_string(s.Days) + ", phases at";
  for (int day : s.PhaseStartDay) text += " " + std::to_string(day);
  text += ", grain " + std::to_string(s.GrainYield) + " kg/ha, shoot " +
          std::to_string(s.ShootMass) + " kg/ha, LAI max " + std::to_string(s.MaxLAI) +
          ", final leaf " + std::to_string(s.FinalLeafNo) + ", kernels " +
          std::to_string(s.Kernels);
  for (const std::string& line : s.Log) text += "\n  " + line;
  return text;
}

// Maturity after phases 0 to 4 in order, within a season length [d], a grain
// yield [kg ha-1] and a harvest index of the shoot, with no stop, no fatal
// report and no warning (the plant mass balance closes every day).
void ExpectMatureSeason(const Season& s, int minDays, int maxDays, float minYield,
                        float maxYield) {
  EXPECT_TRUE(s.Mature);
  EXPECT_FALSE(s.Stopped);
  EXPECT_FALSE(FatalErrorOccurred);
  for (int phase = 1; phase <= 4; ++phase) {
    EXPECT_GT(s.PhaseStartDay[phase], s.PhaseStartDay[phase - 1]) << "phase " << phase;
  }
  EXPECT_GT(s.Days, minDays);
  EXPECT_LT(s.Days, maxDays);
  EXPECT_GT(s.GrainYield, minYield);
  EXPECT_LT(s.GrainYield, maxYield);
  EXPECT_GT(s.GrainYield / s.ShootMass, 0.3);
  EXPECT_LT(s.GrainYield / s.ShootMass, 0.7);
  EXPECT_TRUE(s.Log.empty());
}

TEST(ComplexCropSeason, MaizeReachesMaturityInOneSummer) {
  Climate summer;  // 40 N, warm summer
  const Season s = GrowSeason("MZ", "IB0035", 2001, 120, 7, 5, 75, summer);
  SCOPED_TRACE(Describe(s));
  RecordProperty("season", Describe(s));
  ExpectMatureSeason(s, 100, 180, 6000, 16000);
  EXPECT_GT(s.MaxLAI, 2);
  EXPECT_LT(s.MaxLAI, 8);
}

TEST(ComplexCropSeason, WinterWheatVernalizesOverWinterAndMatures) {
  Climate mild;  // 45 N, mild oceanic winter: crowns stay above -3 C
  mild.Lat = 45;
  mild.MeanTmax = 15;
  mild.AmpTmax = 10;
  mild.Range = 8;
  mild.MeanSrad = 16;
  mild.AmpSrad = 9;
  // Sown on 22 September, 300 plants per m2.
  const Season s = GrowSeason("WH", "KV0012", 2001, 265, 300, 3, 15, mild);
  SCOPED_TRACE(Describe(s));
  RecordProperty("season", Describe(s));
  ExpectMatureSeason(s, 240, 330, 4000, 12000);
  // Emerged in autumn, ear growth only after the winter (after 1 March).
  EXPECT_LT(s.PhaseStartDay[1], 60);
  EXPECT_GT(s.PhaseStartDay[3], 150);
}

}  // namespace
}  // namespace kelvo::crop
