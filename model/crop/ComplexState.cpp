// End of the complex crop's day: the day's rates added to the state of the
// main shoot and the tillers, the leaf-area and induction histories, and the
// plant mass balance.
#include <cmath>

#include "foundation/Calendar.h"
#include "foundation/Numeric.h"
#include "foundation/RunLog.h"
#include "model/crop/ComplexCropModel.h"

namespace kelvo::crop {

namespace {

void UpdateLeafCount(ComplexCrop& crop) {
  if (crop.DaysSinceEmergence == 0) {
    crop.leafEq = 1 + crop.ExcessLE;
    crop.ExcessLE = 0;
  } else if (crop.EndVegToday) {
    // From phase 3 on leafEq counts beyond the final leaf number.
    crop.leafEq = crop.ExcessLE;
    crop.ExcessLE = 0;
    crop.EndVegToday = false;
  } else if (crop.CropPhase > 0) {
    crop.leafEq += crop.DailyLE;
  }
}

void UpdateComponents(ComplexCrop& crop, float RootLoss, float InvPopulation) {
  crop.SenescencePos += crop.DailySenescence;
  float rootTotal = 0;  // root mass before today's changes [g]
  for (int i = 1; i <= crop.Components; ++i) rootTotal += crop.RootMass[i];
  for (int i = 1; i <= crop.Components; ++i) {
    crop.CumLeafArea[i] += crop.DailyLeafArea[i];
    crop.CumSenescedArea[i] =
        std::fmin(crop.CumSenescedArea[i] + crop.DailySenescedArea[i], crop.CumLeafArea[i]);
    crop.GreenArea[i] = crop.CumLeafArea[i] - crop.CumSenescedArea[i];
    crop.LeafMass[i] += crop.DailyLeafGrowth[i];
    crop.StemMass[i] += crop.DailyStemGrowth[i];
    crop.StemRes[i] += crop.DailyReserveChange[i];
    crop.GrainMass[i] += crop.DailyGrainGrowth[i];
    if (rootTotal > 0) {
      // The root loss is shared in proportion to root mass.
      crop.RootMass[i] = crop.RootMass[i] + crop.DailyRootGrowth[i] -
                         RootLoss * InvPopulation * crop.RootMass[i] / rootTotal;
    }
  }
  const float X = crop.CropPhase <= 2 ? crop.leafEq : crop.leafEq + crop.FinalLeafNo;
  soil::InsertXY(X, crop.CumLeafArea[1], crop.LeafAreaHistory[1]);
  soil::InsertXY(X, crop.CumLeafArea[2], crop.LeafAreaHistory[2]);
  crop.GreenLeafArea = crop.GreenArea[1] + crop.GreenArea[2];
  crop.LAI = crop.GreenLeafArea * crop.PPop * 0.0001f;
}

void ExtendInductionHistory(ComplexCrop& crop) {
  const int n = ++crop.DaysSinceInduction;
  crop.LEHistory.ResizePreserve(n);
  if (n > 180) {
    ReportError(false, "180 d after induction grain fill has not started [UpdateStateVars]");
    crop.Mature = true;
    return;
  }
  // The series keeps rising when leafEq restarts at phase 3.
  crop.LEHistory[n] =
      crop.LEHistory[n - 1] <= crop.leafEq ? crop.leafEq : crop.leafEq + crop.FinalLeafNo;
  crop.RadHistory.ResizePreserve(n);
  crop.RadHistory[n] = crop.RadHistory[n - 1] + crop.InterceptedPAR;
}

// Sum of a pair over components 1..Components, in double [g].
double Sum(const data::ComponentSingles& values, int components) {
  double total = 0;
  for (int i = 1; i <= components; ++i) total += values[i];
  return total;
}

}  // namespace

void UpdateStateVars(ComplexCrop& crop, float RootLoss, float InvPopulation) {
  UpdateLeafCount(crop);
  if (crop.CropPhase >= 1) UpdateComponents(crop, RootLoss, InvPopulation);
  if (crop.DaysSinceInduction >= 0 && crop.CropPhase <= 3) ExtendInductionHistory(crop);
}

void C_MassBalance(ComplexCrop& crop, float RootLoss, float InvPopulation, float AreaFactor) {
  const int k = crop.Components;
  const double plant = Sum(crop.LeafMass, k) + Sum(crop.StemMass, k) + Sum(crop.GrainMass, k) +
                       Sum(crop.RootMass, k) + Sum(crop.StemRes, k);
  const double D = double(crop.DailyAssim) + crop.PrevPlantMass - plant -
                   double(RootLoss) * InvPopulation - Sum(crop.ReserveOverflow, k);
  if (std::fabs(D) > 0.0001) {
    ReportError(false, "Plant mass balance error on " + CurrentDate.DateText + " : " +
                           Format(static_cast<float>(D * AreaFactor), "##.######") + " [kg ha-1] [C_MassBalance]");
  }
  crop.PrevPlantMass = static_cast<float>(plant);
}

}  // namespace kelvo::crop
