// A two-year rotation of the soil carbon, nitrogen and phosphorus model for
// tests and benchmarks: the soil harness's water balance and soil temperature
// with synthetic weather, previous-crop residues before the first day, a
// residue application, two tillages, three fertilizer applications and two
// synthetic simple crops (a cereal, then an N-fixing legume) whose uptake,
// turnover, roots and harvest residues go through the soil model, in the
// order the run calls the soil procedures.
#pragma once

#include <string>

#include "harness/soil/SoilHarness.h"
#include "model/soil/NutrientUptake.h"
#include "model/soil/SoilBio.h"
#include "model/soil/SoilBioFluxes.h"
#include "model/soil/SoilBioPlacement.h"

namespace kelvo::soil::test {

// The synthetic crop of one season.
struct SeasonCrop {
  int EmergenceDoy = 0;   // day of year of emergence
  int Length = 0;         // days from emergence to maturity
  float MaxMass = 0;      // crop mass at maturity [g m-2]
  double GrainNShare = 0; // share of the crop's N and P removed with the grain [-]
  bool Fixes = false;     // an N-fixing legume
  double PlntAtEm = 0, PlntAtHf = 0, PlntAtMt = 0;   // critical N [g g-1]
  double PPlntAtEm = 0, PPlntAtHf = 0, PPlntAtMt = 0;  // critical P [g g-1]
};

// Values of one simulated day for the golden file and the checks.
struct SeasonDay {
  int Year = 0, Doy = 0;
  double CTotal = 0, NTotal = 0, PTotal = 0;  // soil totals as the mass balance takes them [kg ha-1]
  double CO2 = 0;            // CO2-C of the day [kg ha-1]
  double Leached = 0;        // N leached, cumulative [kg ha-1]
  double NInPlants = 0, PInPlants = 0;  // crop account [kg ha-1]
  double LabileN = 0;        // labile N of the profile [kg ha-1]
  double FixedN = 0;         // N fixed, cumulative [kg ha-1]
  float NStress = 1;
  float ResidueMass = 0;     // [kg ha-1]
};

class BioSeason {
 public:
  // Starts the rotation on the soil on 1 January of year: kinetic rates of the
  // system database, flux records sized, phosphorus on, previous-crop residues
  // placed.
  BioSeason(SoilState state, int year);

  // Simulates one day and returns its values.
  SeasonDay RunDay();

  SoilHarness Harness;
  ElementFluxes CF, NF, PF;
  CropNutrient NNutrient, PNutrient;
  SoilBioCrop Crop;
  SoilBioTotals Totals;

 private:
  void Management(int yearIndex, int doy);
  void CropDay(const SeasonCrop* crop, int doy);
  void Harvest(const SeasonCrop& crop);
  void PlaceFOM(const FOMBatch& batch, double& cIn, double& nIn, double& pIn, bool residueRates);
  SeasonDay Row(double co2);

  int firstYear_;
  bool firstDay_ = true;
  // The day's inputs: residue applications, fertilizer, the crop's returns.
  double resC_ = 0, resN_ = 0, resP_ = 0;
  double fertC_ = 0, fertN_ = 0, fertP_ = 0;
  double CReturned_ = 0, NReturned_ = 0, PReturned_ = 0;
  float rootDepth_ = 0;
};

// The soil the rotation runs on by default: the shared loam with its pools.
BioSeason LoamSeason();

// One line of the golden daily file.
std::string FormatSeasonDay(const SeasonDay& day);

}  // namespace kelvo::soil::test
