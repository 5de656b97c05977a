// Binds the complex crop model to the run's records for the day loop.
#include "model/crop/ComplexCropRun.h"

#include "model/crop/ComplexCropModel.h"

namespace kelvo::crop {

namespace {

void RunComplexCropDay(RunContext& r) {
  ComplexCropDay(r.Species, r.Complex, r.NNutrient, r.PNutrient, r.Phases, r.SlowDevDays,
                 r.Day.DayLengthHours, r.Day.DaySrad, r.Day.DayTmax, r.Day.DayTmin, r.DayTemp,
                 r.NightTemp, r.VernDays, r.Profile.ST);
}

// Plants per m2 of the crop itself: the run's population is only set once
// the crop has emerged.
float InversePopulation(const data::ComplexCrop& crop) {
  return crop.PPop > 0 ? 1 / crop.PPop : 0.0f;
}

void RunUpdateStateVars(RunContext& r) {
  UpdateStateVars(r.Complex, r.RootLoss, InversePopulation(r.Complex));
}

void RunMassBalance(RunContext& r) {
  C_MassBalance(r.Complex, r.RootLoss, InversePopulation(r.Complex), r.Complex.PPop * 10);
}

}  // namespace

ComplexCropModel ComplexCropPlugIn() {
  return ComplexCropModel{RunComplexCropDay, RunUpdateStateVars, RunMassBalance};
}

}  // namespace kelvo::crop
