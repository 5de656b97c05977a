// The complex crop's day and its development: thermal time in leaf
// equivalents, germination, emergence, the juvenile phase of maize,
// vernalization and floral induction, and the change from phase to phase.
#include <algorithm>

#include "foundation/Numeric.h"
#include "foundation/RunLog.h"
#include "model/crop/ComplexCropModel.h"
#include "model/crop/SimpleCropModel.h"

namespace kelvo::crop {

namespace {

bool IsWheatOrBarley(const std::string& code) { return code == "WH" || code == "BA"; }

// The crop is planted but has not germinated: nothing of it has been
// computed yet, so this is where its parameters are checked and where the
// vernalization count of an earlier crop of the run is cleared (vernalization
// counts only from emergence on). False when the crop cannot grow.
bool StartPlantedCrop(const ComplexSpecies& species, ComplexCrop& crop, const PhaseLines& phases,
                      float& VernDays) {
  VernDays = 0;
  if (ValidateComplexCrop(species, crop, phases)) return true;
  crop.StoppedFlag = true;
  return false;
}

}  // namespace

// Thermal time comes first because every later step uses the day's DailyLE. The branches then
// follow the crop's state: phase 0 passes through germination and emergence, and from phase 1 on
// the crop grows, develops and may change phase. At most one branch runs a day, so a crop that
// germinates today starts counting toward emergence tomorrow.
void ComplexCropDay(ComplexSpecies& species, ComplexCrop& crop, soil::CropNutrient& N,
                    soil::CropNutrient& P, PhaseLines& phases, int& SlowDevDays,
                    float DayLength, float Srad, float Tmax, float Tmin, float DayTemp,
                    float NightTemp, float& VernDays, const soil::LayerSingles& SoilTemps) {
  if (crop.CropPhase == 0 && !crop.Germinated &&
      !StartPlantedCrop(species, crop, phases, VernDays)) {
    return;
  }
  // The count stays at -1 until CheckEmergence sets it to 0 later in the day, so the day after
  // emergence is day 1.
  if (crop.DaysSinceEmergence >= 0) ++crop.DaysSinceEmergence;
  ComplexThermalTime(crop, species, DayLength, Tmax, Tmin, DayTemp, NightTemp);

  const std::string& code = species.SpeciesID;
  if (crop.DailyLE <= 0) {
    if (crop.CropPhase >= 1) ZeroDailyRates(crop);
  } else if (crop.CropPhase != 0) {
    ZeroDailyRates(crop);
    SetPhaseParameters(crop, species, phases, N, P);
    correctPartCoeffForRoots(crop);
    ComplexGrowth(crop, species, Srad, Tmin, Tmax);
    // Induction is tested before PhaseChange, which compares leaf numbers with the InductionLeaf
    // and FinalLeafNo set here. Once Induced is set, neither number is computed again.
    if (!crop.Induced) phenology(crop, code, DayLength, SoilTemps[1], DayTemp, NightTemp, VernDays);
    PhaseChange(crop, N, P, species, phases);
  } else if (!crop.Germinated) {
    CheckGermination(crop);
  } else if (crop.DaysSinceEmergence == -1) {
    CheckEmergence(crop);
    if (crop.DaysSinceEmergence == 0) {
      // On the day of emergence CropPhase is still 0; PhaseChange moves it to 1 and sets up the
      // emerged plant.
      phenology(crop, code, DayLength, SoilTemps[1], DayTemp, NightTemp, VernDays);
      PhaseChange(crop, N, P, species, phases);
    }
  }

  // Multiplying by phyll and PhylF undoes the division in ComplexThermalTime and gives the day's
  // degrees above TbaseD, after PhotoFac and stress: 12 degrees at phyll 50 and PhylF 1 are 0.24
  // LE, and 12 again here.
  EnvironmentalExtremes("C", SlowDevDays, crop.phyll * crop.DailyLE * crop.PhylF,
                        crop.StoppedFlag, Tmin, 0, 0, crop.CropPhase);
}

void ComplexThermalTime(ComplexCrop& crop, const ComplexSpecies& species, float DayLength,
                        float Tmax, float Tmin, float DayTemp, float NightTemp) {
  const bool airTemps = UpperCase(crop.Tswch) == "A";
  const float T1 = airTemps ? Tmax : DayTemp;    // warm part of the day [C]
  const float T2 = airTemps ? Tmin : NightTemp;  // cool part of the day [C]
  if (T1 < species.TbaseD) {
    crop.DailyLE = 0;
    return;
  }
  float Te;  // effective temperature of development [C]
  // A cool part below the base counts as the base itself, so it cannot cancel the warm part: with
  // TbaseD 0, ToptD 25, T1 10 and T2 -4, Te is 5, not 3.
  if (T2 < species.TbaseD) {
    Te = (species.TbaseD + std::min(species.ToptD, T1)) / 2;
  } else if (T1 > species.ToptD) {
    // Warmth above the optimum adds nothing: T1 30 and T2 20 with ToptD 25 give 22.5, not 25.
    Te = (std::min(T2, species.ToptD) + species.ToptD) / 2;
  } else {
    Te = (T1 + T2) / 2;
  }
  // PhylF is a divisor below, so it must be above 0.
  if (crop.PhylF <= 0) crop.PhylF = 1;
  if (IsWheatOrBarley(species.SpeciesID)) {
    // At a 14 h day phyll equals Phy14. With Phy14 75 and PhotoC 0.05, a 16 h day gives 15 / (0.1
    // + 0.2) = 50.
    crop.phyll = 15 / ((DayLength - 14) * species.PhotoC + 15 / crop.Phy14);
  }
  const float R = (Te - species.TbaseD) / (crop.phyll * crop.PhylF) * crop.PhotoFac;  // [LE d-1]
  // In phase 4 the stress factors do not slow development.
  if (crop.CropPhase == 4) {
    crop.DailyLE = R;
    return;
  }
  // The worst factor alone acts; they are not multiplied. Drought slows development only when
  // DrghtFac is below 0.2: 0.1 gives 0.5.
  const float stress = std::min({std::min(1.0f, crop.DrghtFac / 0.2f), crop.HeatFac,
                                 crop.ColdFac, crop.NitroFac, crop.PhosFac});
  crop.DailyLE = R * stress;
}

// LEAccum serves germination, emergence and the juvenile phase in turn, so each stage must reset
// it to 0 when it ends.
void CheckGermination(ComplexCrop& crop) {
  crop.LEAccum += crop.DailyLE;
  if (crop.LEAccum >= crop.LEtg) {
    crop.Germinated = true;
    crop.LEAccum = 0;
  }
}

void CheckEmergence(ComplexCrop& crop) {
  crop.LEAccum += crop.DailyLE;
  if (crop.LEAccum >= crop.LEtoEmergence) {
    // The overshoot is taken before LEAccum is cleared: 1.7 reached against 1.5 needed leaves 0.2.
    crop.ExcessLE = crop.LEAccum - crop.LEtoEmergence;
    crop.DaysSinceEmergence = 0;
    crop.LEAccum = 0;
  }
}

void phenology(ComplexCrop& crop, const std::string& code, float DayLength, float CrownTemp,
               float DayTemp, float NightTemp, float& VernDays) {
  if (IsWheatOrBarley(code)) {
    bool damage = false;
    ColdHardening(crop.LT50, CrownTemp, DayTemp, NightTemp, crop.Vcoef, VernDays,
                  crop.Vernalized, damage);
    if (damage) crop.PPop *= 0.5f;
    if (crop.Vernalized) FloralInduction(crop, code, DayLength);
    if (crop.Induced) {
      // The final leaf number is fixed from the leaves reached at the end of today: 6.7 + 0.3
      // gives 12 here, while maize gets (7 - 1) * 2 + 5 = 17.
      crop.FinalLeafNo = crop.DailyLE + crop.leafEq + 5;
      crop.DaysSinceInduction = 0;
      crop.InductionLeaf = crop.DailyLE + crop.leafEq;
    }
  } else if (code == "MZ") {
    if (crop.Juvenile) CheckJuvenileEnd(crop);
    // Tested again rather than as an else, so induction starts counting on the very day the
    // juvenile phase ends.
    if (!crop.Juvenile) FloralInduction(crop, code, DayLength);
    if (crop.Induced) {
      crop.FinalLeafNo = (crop.DailyLE + crop.leafEq - 1) * 2 + 5;
      crop.DaysSinceInduction = 0;
      crop.InductionLeaf = crop.DailyLE + crop.leafEq;
    }
  } else {
    ReportError(false, "Crop code " + code + " not recognized by phenology model [phenology]");
  }
}

void CheckJuvenileEnd(ComplexCrop& crop) {
  crop.LEAccum += crop.DailyLE;
  if (crop.LEAccum >= crop.LEJuv) {
    crop.Juvenile = false;
    crop.LEAccum = 0;
  }
}

void FloralInduction(ComplexCrop& crop, const std::string& code, float DayLength) {
  const bool known = IsWheatOrBarley(code) || code == "MZ";
  if (known) {
    const float threshold = IsWheatOrBarley(code) ? crop.PhHig : crop.PhLow;  // [h]
    // The day adds at most 1/4, so induction takes at least four days. With threshold 12.5 h and
    // DelpH 0.5, a 14.5 h day adds 1/5. The lower bound of 0 keeps the divisor from falling below
    // 4.
    crop.InductionProgress += 1 / (4 + std::max(0.0f, (DayLength - threshold) * crop.DelpH));
  }
  if (crop.InductionProgress >= 1) crop.Induced = true;
}

void PhaseChange(ComplexCrop& crop, soil::CropNutrient& N, soil::CropNutrient& P,
                 const ComplexSpecies& species, const PhaseLines& phases) {
  crop.PhaseLE += crop.DailyLE;
  switch (crop.CropPhase) {
    case 0:
      crop.CropPhase = 1;
      SetPhaseParameters(crop, species, phases, N, P);
      InitEmergedPlant(crop, species);
      break;
    case 1:
      // On the day of induction both sides are the same sum; the small margin keeps rounding from
      // delaying phase 2 by a day.
      if (crop.leafEq + crop.DailyLE + 0.0001f >= crop.InductionLeaf) {
        crop.PhaseLE = 0;
        crop.CropPhase = 2;
      }
      break;
    case 2:
      if (crop.leafEq + crop.DailyLE >= crop.FinalLeafNo) {
        crop.CropPhase = 3;
        crop.PhaseLE = 0;
        crop.EndVegToday = true;
        // Leaf equivalents beyond the last leaf: 16.8 + 0.4 against 17 leaves 0.2.
        crop.ExcessLE = crop.leafEq + crop.DailyLE - crop.FinalLeafNo;
        EarSetup(crop, species, phases, N, P);
      }
      break;
    case 3:
      // PhaseLE was cleared on entering phase 3, so it holds this phase's development alone; any
      // overshoot is dropped at the change.
      if (crop.PhaseLE > species.Phase3) {
        crop.CropPhase = 4;
        crop.PhaseLE = 0;
        GrainSetup(crop, species, phases, N, P, species.LEear);
      }
      break;
    case 4:
      if (crop.PhaseLE > crop.LEgg) {
        crop.PhaseLE = 0;
        // CropPhase stays 4 at maturity; Mature alone marks the end.
        crop.Mature = true;
      }
      break;
    default:
      break;
  }
}

}  // namespace kelvo::crop
