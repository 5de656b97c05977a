// A complex crop planted from the shipped crop library for the complex crop
// model's tests: the species, its phase table, the crop and its nitrogen and
// phosphorus records, read from fresh copies of crops.cdb and Kelvo.Gdb.
#pragma once

#include <string>

#include "model/crop/ComplexCropModel.h"

namespace kelvo::crop::test {

struct LibraryCrop {
  ComplexSpecies Species;
  PhaseLines Phases;
  ComplexCrop Crop;
  soil::CropNutrient N, P;
};

// Reads the species and cultivar, prepares the nutrient records and plants
// the crop on (year, doy), which becomes the current simulated day. The run
// log is cleared first and FatalErrorOccurred reset.
LibraryCrop PlantFromLibrary(const std::string& speciesId, const std::string& cultivarId,
                             int year, int doy, float population, float depth,
                             float rowSpacing);

}  // namespace kelvo::crop::test
