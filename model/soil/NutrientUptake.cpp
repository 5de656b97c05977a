// Crop nitrogen and phosphorus uptake: the critical concentration of the simple
// or the complex crop, the demand that brings the crop to it, the supply of
// the rooted layers and the uptake shared out over the layers.
#include "model/soil/NutrientUptake.h"

#include <algorithm>
#include <cmath>

#include "model/soil/SoilBioInt.h"

namespace kelvo::soil {

void InitNutrientUptake(CropNutrient& Nutrient, const std::string& NutrientLetter,
                        double DefaultMnMlt) {
  Nutrient.NutrientLetter = NutrientLetter;
  if (!(Nutrient.MnMlt > 0)) Nutrient.MnMlt = DefaultMnMlt;
  Nutrient.RlVg = 0;
  Nutrient.RlKr = 0;
  for (XYList* list : {&Nutrient.RlVgXY, &Nutrient.RlKrXY, &Nutrient.RlVgXY2, &Nutrient.RlKrXY2}) {
    list->Points.Resize(1, 1);
    ClearXY(*list);
  }
}

namespace {

// Critical concentration of the simple crop at relative stage RelTT: linear
// through (0, PlntAtEm), (0.5, PlntAtHf), (1, PlntAtMt), the end segments
// extended, never below 0.
double SimpleCropCritical(const CropNutrient& Nutrient, float RelTT) {
  TableSingles x(1, 3);
  TableDoubles y(1, 3);
  x[1] = 0.0f;
  x[2] = 0.5f;
  x[3] = 1.0f;
  y[1] = Nutrient.PlntAtEm;
  y[2] = Nutrient.PlntAtHf;
  y[3] = Nutrient.PlntAtMt;
  int count = 3;
  return ArrayMax(0.0, TabexD(x, y, RelTT, count));
}

}  // namespace

void Chem_Uptake(CropNutrient& Nutrient, const std::string& CropModel, int CropDays,
                 float MassA, float MassB, float KernelMass, double LabInSol,
                 double& InPlants, const PoolArray& Labile, double& Supply, double& Demand,
                 PoolArray& Uptake, float& NutrientStress, const LayerSingles& Thick, int NL,
                 float RelTT, const LayerSingles& RootDistribution,
                 const LayerSingles& RootUptake) {
  // Layer supply s(i), layers 0..NL; s(0) stays 0.
  double s[kMaxLayers + 1] = {};
  for (int i = 0; i <= NL; ++i) Uptake[i] = 0;
  Supply = 0;
  Demand = 0;
  NutrientStress = 1;

  for (int i = 1; i <= NL; ++i) {
    // Full reach at a root water uptake of 0.005 cm3 cm-3 d-1.
    const double reach = Thick[i] > 0 ? std::min(1.0, 200.0 * RootUptake[i] / Thick[i]) : 0.0;
    const double access = std::min(static_cast<double>(RootDistribution[i]), reach);
    // A layer whose labile pool has gone negative has nothing to give.
    s[i] = std::max(0.0, access * Labile[i] * LabInSol);
    Supply += s[i];
  }

  const float M = MassA + MassB;  // crop mass [g m-2]
  double C = 0;                   // critical concentration [g g-1]
  double Cmin = 0;                // minimum concentration [g g-1]
  if (CropModel == "S") {
    C = SimpleCropCritical(Nutrient, RelTT);
    Cmin = C * Nutrient.MnMlt;
  } else if (CropModel == "C") {
    if (M > 0) {
      C = (Nutrient.RlVg * Nutrient.MxVg * (M - KernelMass) +
           Nutrient.RlKr * Nutrient.MxKr * KernelMass) / M;
      Cmin = C * Nutrient.MnMlt;
    }
  } else {
    ReportError(false, "Crop model not defined for nutrient uptake", "Chem_Uptake", 0);
  }

  // The crop starts at its critical content on its first day.
  if (CropDays < 2) InPlants = M * C * 10;

  // A crop without mass (emerged, not grown yet) needs nothing and so is
  // not stressed: its demand is 0 and its stress factor 1. Without this a
  // zero concentration would rate it fully stressed, which stops its thermal
  // time and growth for good.
  const double Cnow = M > 0 ? InPlants / (M * 10.0f) : 0.0;
  Demand = M > 0 && C > Cnow && C > Cmin ? M * (C - Cnow) * 10 : 0.0;

  const double cap = std::min(Supply, Demand);
  double taken = 0;  // the day's uptake [kg ha-1]
  if (Supply > 0) {
    for (int i = 0; i <= NL; ++i) {
      Uptake[i] = std::min(s[i] / Supply * cap, 5.0);
      taken += Uptake[i];
    }
  }

  // The stress follows the concentration the crop reaches with the day's
  // uptake: the mass already holds today's growth, so rating the content
  // before the uptake would count a fast-growing crop as stressed by its own
  // growth even when the soil gives it all it needs.
  if (Demand > 0) {
    const double Cday = (InPlants + taken) / (M * 10.0f);
    const double q = std::min(1.0, ArrayMax(0.0, Cday - Cmin) / (C - Cmin));
    NutrientStress = static_cast<float>(1 - std::pow(1 - q, 4));
  }
}

}  // namespace kelvo::soil
