// Whole seasons of the shipped simple-crop winter wheat, cotton and green bean
// on the weather of their DSSAT field trials, without water or nutrient
// stress: the crop lives through the winter, keeps its leaf area small until
// spring and ripens when the field crop did or before its harvest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "foundation/Calendar.h"
#include "foundation/Globals.h"
#include "support/TempDir.h"
#include "model/crop/SimpleCropModel.h"
#include "model/data/DataFixtures.h"
#include "model/data/SimpleCrop.h"

namespace kelvo::crop {
namespace {

namespace fs = std::filesystem;

struct Weather {
  float srad, tmax, tmin;  // [MJ m-2 d-1], [C], [C]
};
using WeatherByDate = std::map<int, Weather>;  // key yyddd as in the files

// The weather folder of a DSSAT data set ("dssat" or "dssat-coverage").
fs::path WeatherDir(const char* set = "dssat") {
  return fs::path(KELVO_SHARED_DATA_DIR) / set / "weather";
}

// The daily lines (yyddd SRAD TMAX TMIN ...) of DSSAT weather files.
WeatherByDate ReadWeather(std::initializer_list<const char*> files, const char* set = "dssat") {
  WeatherByDate days;
  for (const char* name : files) {
    std::ifstream in(WeatherDir(set) / name);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string date;
      Weather w{};
      if (!(fields >> date >> w.srad >> w.tmax >> w.tmin)) continue;
      if (date.size() != 5 || date.find_first_not_of("0123456789") != std::string::npos) continue;
      days[std::stoi(date)] = w;
    }
  }
  return days;
}

int NextDate(int yyddd) {
  const int yy = yyddd / 1000, doy = yyddd % 1000;
  const int length = (yy % 4 == 0) ? 366 : 365;  // the trial years 1981-2016
  return doy < length ? yyddd + 1 : ((yy + 1) % 100) * 1000 + 1;
}

struct Season {
  bool stopped = false;
  int matureOn = -1;            // yyddd, -1 when not ripe by the last day
  std::map<int, float> laiOn;   // yyddd -> LAI [m2 m-2]
};

// Sows the library's species on the sowing date and grows it day by day up to
// the last date, with every stress factor at 1.
Season Grow(const std::string& species, float population, float depth, float rowSpacing,
            const WeatherByDate& weather, int sown, int last) {
  TempDir dir;
  db::Connection cdb = data::test::OpenCopy(dir, "crops.cdb");
  db::Connection gdb = data::test::OpenCopy(dir, "Kelvo.Gdb");
  data::test::ClearRunLog();
  FatalErrorOccurred = false;
  const int yy = sown / 1000;
  SetDateFromYearDoy(yy < 20 ? 2000 + yy : 1900 + yy, sown % 1000, CurrentDate);

  data::SimpleCrop crop;
  soil::CropNutrient N, P;
  data::ResetSimpleCrop(crop);
  EXPECT_TRUE(data::Setup_CropSimp(species, crop, N, P, cdb, gdb, population, depth, 1, 1,
                                   rowSpacing));
  crop.Growing = true;
  Season s;
  int slowDays = 0;
  for (int d = sown; d <= last && crop.Growing; d = NextDate(d)) {
    const auto w = weather.find(d);
    if (w == weather.end()) {
      ADD_FAILURE() << "no weather on " << d;
      break;
    }
    SimpleCropDay(crop, slowDays, w->second.srad, w->second.tmax, w->second.tmin);
    SimpleCropEndOfDay(crop, 0);
    s.laiOn[d] = crop.LAI;
    if (crop.Stopped) s.stopped = true;
    if (crop.Mature) s.matureOn = d;
    if (crop.Mature || crop.Stopped) crop.Growing = false;
    AdvanceSimDate();
  }
  return s;
}

bool HaveWeather(std::initializer_list<const char*> files, const char* set = "dssat") {
  for (const char* name : files)
    if (!fs::exists(WeatherDir(set) / name)) return false;
  return true;
}

// Hard red winter wheat sown on 16 Oct 1981 at Ashland, Kansas (162 plants per
// m2, 5.5 cm deep, 16 cm rows) was ripe on 23 June 1982 (day 174); its leaf
// area was 0.1 or less until March and about 0.5 in early April.
TEST(SimpleCropSeasons, WinterWheatLivesThroughTheWinterAndRipensInLateJune) {
  if (!HaveWeather({"KSAS8101.WTH", "KSAS8201.WTH"})) GTEST_SKIP() << "no shared DSSAT data";
  const WeatherByDate weather = ReadWeather({"KSAS8101.WTH", "KSAS8201.WTH"});
  const Season s = Grow("WH", 162, 5.5f, 16, weather, 81289, 82212);
  EXPECT_FALSE(s.stopped);
  ASSERT_GT(s.matureOn, 0);
  EXPECT_GE(s.matureOn, 82167);  // 16 June
  EXPECT_LE(s.matureOn, 82181);  // 30 June
  EXPECT_LE(s.laiOn.at(82001), 0.1f);
  EXPECT_LE(s.laiOn.at(82061), 0.2f);
  EXPECT_GT(s.laiOn.at(82103), 0.3f);  // 13 April
  EXPECT_LT(s.laiOn.at(82103), 1.5f);
}

// Cotton sown in June at Chillicothe, Texas (13 plants per m2, 4 cm deep,
// 102 cm rows) was harvested between 24 and 27 October each year; it must be
// ripe by then, and not before the end of August.
TEST(SimpleCropSeasons, CottonRipensBeforeTheOctoberHarvestEveryYear) {
  if (!HaveWeather({"TXCH1106.WTH"})) GTEST_SKIP() << "no shared DSSAT data";
  const WeatherByDate weather = ReadWeather({"TXCH1106.WTH"});
  const struct {
    int sown, harvested;
  } years[] = {{11159, 11300}, {12164, 12298}, {13161, 13299},
               {14156, 14297}, {15162, 15297}, {16159, 16300}};
  for (const auto& y : years) {
    SCOPED_TRACE(y.sown);
    const Season s = Grow("CO", 13, 4, 102, weather, y.sown, y.harvested);
    EXPECT_FALSE(s.stopped);
    ASSERT_GT(s.matureOn, 0);
    EXPECT_GT(s.matureOn % 1000, 243);
  }
}

// Rainfed barley sown on 15 November 1982 at Tel Hadya, Syria (225 plants per
// m2, 2 cm deep, 15 cm rows) was ripe on days 131-138 of 1983 in the four
// treatments of the trial. The library's barley row is the mean thermal time
// of those seasons from the weather alone, so without stress it lives
// through the winter frosts and ripens within those days.
TEST(SimpleCropSeasons, BarleyRipensWithinItsObservedDaysWithoutStress) {
  const char* files[] = {"IEBR8201.WTH", "IEBR8301.WTH"};
  if (!HaveWeather({files[0], files[1]}, "dssat-coverage")) GTEST_SKIP() << "no shared DSSAT data";
  const WeatherByDate weather = ReadWeather({files[0], files[1]}, "dssat-coverage");
  const Season s = Grow("BA", 225, 2, 15, weather, 82319, 83181);
  EXPECT_FALSE(s.stopped);
  ASSERT_GT(s.matureOn, 0);
  EXPECT_GE(s.matureOn, 83131);
  EXPECT_LE(s.matureOn, 83138);
}

// Green bean sown on 15 March 2007 at Gainesville, Florida (34 plants per m2,
// 2.5 cm deep, 61 cm rows) was picked as fresh pods on 16 May (day 136); its
// pods would have been dry-ripe on day 150. The library's green bean is the
// fresh-pod crop (its harvest index is the pod share at picking): it must reach
// its maturity, the picking stage, by the picking day, though not before May.
TEST(SimpleCropSeasons, GreenBeanIsReadyToPickByTheFreshPodHarvest) {
  if (!HaveWeather({"UFGA0701.WTH"}, "dssat-coverage")) GTEST_SKIP() << "no shared DSSAT data";
  const WeatherByDate weather = ReadWeather({"UFGA0701.WTH"}, "dssat-coverage");
  const Season s = Grow("GB", 34, 2.5f, 61, weather, 7074, 7136);
  EXPECT_FALSE(s.stopped);
  ASSERT_GT(s.matureOn, 0) << "not ready to pick by 16 May";
  EXPECT_GE(s.matureOn, 7121);  // 1 May
}

}  // namespace
}  // namespace kelvo::crop
