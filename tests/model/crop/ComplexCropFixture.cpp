// Plants a complex crop from the shipped crop library for the tests.
#include "model/crop/ComplexCropFixture.h"

#include <gtest/gtest.h>

#include "foundation/Calendar.h"
#include "foundation/Globals.h"
#include "support/TempDir.h"
#include "model/data/DataFixtures.h"

namespace kelvo::crop::test {

LibraryCrop PlantFromLibrary(const std::string& speciesId, const std::string& cultivarId,
                             int year, int doy, float population, float depth,
                             float rowSpacing) {
  // The connections are declared after the folder, so they close before it is destroyed.
  TempDir dir;
  db::Connection cdb = data::test::OpenCopy(dir, "crops.cdb");
  db::Connection gdb = data::test::OpenCopy(dir, "Kelvo.Gdb");
  data::test::ClearRunLog();
  // Cleared before the setup calls, so a flag found set afterwards comes from this crop.
  FatalErrorOccurred = false;
  SetDateFromYearDoy(year, doy, CurrentDate);

  LibraryCrop c;
  // EXPECT, not ASSERT: a function returning a value cannot use ASSERT, so a failed setup still
  // hands back a crop.
  EXPECT_TRUE(data::Setup_Species(speciesId, c.Species, c.Phases, cdb));
  EXPECT_TRUE(data::Setup_Cultivar(speciesId, cultivarId, c.Crop, c.Species, population, depth,
                                   2, 2, rowSpacing, c.N, c.P, cdb, gdb));
  // Follows Setup_Cultivar, which is given the same two records.
  soil::InitNutrientUptake(c.N, "N", 0);
  soil::InitNutrientUptake(c.P, "P", 0);
  data::PlantCrop(c.Crop);
  return c;
}

}  // namespace kelvo::crop::test
