// The complex crop model as the run's day loop calls it: its day, the end of
// its day and its plant mass balance, each taking the run's values.
#pragma once

#include "model/crop/RunValues.h"

namespace kelvo::crop {

// The three procedures of the complex crop bound to the run's records: the
// crop's day with the day's weather, the previous day's day-time and
// night-time means and soil temperatures, and the run's vernalization days;
// UpdateStateVars and C_MassBalance with the day's root loss and the crop's
// own population (1 / PPop per plant, PPop x 10 for kg per ha).
ComplexCropModel ComplexCropPlugIn();

}  // namespace kelvo::crop
