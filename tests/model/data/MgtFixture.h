// Fixture of the management tests: fresh experiment, system and crop
// databases made from the schema in a temporary folder, one experiment with
// one rotation component, the loam soil with its pools, the run's crop and
// weather-modification records, and the run log cleared.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Calendar.h"
#include "support/TempDir.h"
#include "harness/soil/SoilFixtures.h"
#include "model/data/Management.h"
#include "model/soil/SoilBioFluxes.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace kelvo::data::test {

inline constexpr double kExpID = 20000101000000.0;
inline constexpr double kRcID = 20000101000001.0;

class MgtFixture : public ::testing::Test {
 protected:
  MgtFixture();
  ~MgtFixture() override;

  // Sets the rotation component's timing codes (an empty text is Null) and
  // reopens the rotation row.
  void SetCodes(const std::string& plt, const std::string& irr, const std::string& fer,
                const std::string& res, const std::string& til, const std::string& har);

  // Runs one statement on the experiment or system database.
  void Xdb(const std::string& sql, const std::vector<db::Value>& params = {});
  void Gdb(const std::string& sql, const std::vector<db::Value>& params = {});

  // Makes (year, doy) the simulated day and ShiftedYear = year + YearShift.
  void Today(int year, int doy);

  std::vector<std::string> Events() const;
  std::vector<std::string> Warnings() const;
  std::string LastEvent() const;

  // One call of each entry point with the fixture's records.
  void Apply(const MgtEvent& e);
  void Auto(bool CropFinished = false, int DaysSinceFinished = -99);

  TempDir dir;
  db::Connection xdb;
  db::Connection gdb;
  db::Connection cdb;
  db::Recordset ExpRs;
  db::Recordset RotationRs;
  std::unique_ptr<MgtDb> mdb;

  soil::SoilProfile Soil;
  soil::ElementPools C, N, P;
  soil::SoilBioParams Params;
  soil::ElementFluxes CFluxes, NFluxes, PFluxes;
  std::string CropLetter;
  SimpleCrop Simple;
  ComplexSpecies Species;
  PhaseLines Phases;
  ComplexCrop Complex;
  soil::CropNutrient NNut, PNut;
  EnvMod Env;
  double FertInC = 0, FertInN = 0, FertInP = 0, ResInC = 0, ResInN = 0, ResInP = 0;
  MgtRecords rec;

  int DAP = -1;
  int YearShift = 0;
  int ShiftedYear = 0;
  bool HarvestFlag = false;
  float CropShootMass = 0;
  float CropHarvestIndex = 0;
  float PopulationX10 = 0;
};

}  // namespace kelvo::data::test
