// Crop uptake of nitrogen and phosphorus from the labile pools of the rooted
// layers: the crop's nutrient record (CropNutrient), its preparation at
// planting (InitNutrientUptake) and the day's supply, demand, uptake by layer
// and nutrient stress (Chem_Uptake). Concentrations are mass fractions; crop
// masses are g m-2, so 10 x mass x concentration is kg/ha of the element.
#pragma once

#include <string>

#include "model/soil/SoilPools.h"
#include "model/soil/SoilProfile.h"
#include "model/soil/XYList.h"

namespace kelvo::soil {

// The N or the P demand record of the crop; the run keeps one of each.
struct CropNutrient {
  std::string NutrientLetter;  // "N" or "P"
  double MnMlt = 0;     // minimum concentration as a fraction of the critical one [-]
  double PlntAtEm = 0;  // critical plant concentration at emergence (simple crop) [g g-1]
  double PlntAtHf = 0;  // critical plant concentration halfway (stage 0.5) [g g-1]
  double PlntAtMt = 0;  // critical plant concentration at maturity [g g-1]
  double GrnAtMt = 0;   // grain concentration at maturity, for the crop models [g g-1]
  double MxVg = 0;      // greatest vegetative concentration (complex crop) [g g-1]
  double MxKr = 0;      // greatest kernel concentration (complex crop) [g g-1]
  double RlVg = 0;      // the day's relative vegetative concentration, 0..1 of MxVg [-]
  double RlKr = 0;      // the day's relative kernel concentration, 0..1 of MxKr [-]
  XYList RlVgXY;        // relative vegetative concentration curve (complex crop)
  XYList RlKrXY;        // relative kernel concentration curve
  XYList RlVgXY2;       // second vegetative curve
  XYList RlKrXY2;       // second kernel curve
};

// Prepares the record at planting, after the crop's parameters were read into
// it: sets the letter; MnMlt becomes DefaultMnMlt (0.6 simple crop, 0 complex
// crop) unless it is already above 0; RlVg and RlKr become 0; the four curves
// are made one point long and cleared.
void InitNutrientUptake(CropNutrient& Nutrient, const std::string& NutrientLetter,
                        double DefaultMnMlt);

// One element's uptake for one day with an emerged crop (CropDays >= 1).
// CropModel "S" takes the critical concentration from PlntAtEm/Hf/Mt at RelTT,
// "C" from the relative concentrations of the vegetative and kernel masses;
// another letter is a warning and no uptake. On the crop's first day
// (CropDays < 2) InPlants is set to the critical content. Writes Supply and
// Demand [kg ha-1], Uptake(0..NL) [kg ha-1, at most 5 per layer] and
// NutrientStress (1 = none). MassA, MassB, KernelMass: shoot, root and kernel
// mass [g m-2]; RootUptake: the roots' water uptake today [cm d-1].
void Chem_Uptake(CropNutrient& Nutrient, const std::string& CropModel, int CropDays,
                 float MassA, float MassB, float KernelMass, double LabInSol,
                 double& InPlants, const PoolArray& Labile, double& Supply, double& Demand,
                 PoolArray& Uptake, float& NutrientStress, const LayerSingles& Thick, int NL,
                 float RelTT, const LayerSingles& RootDistribution,
                 const LayerSingles& RootUptake);

}  // namespace kelvo::soil
