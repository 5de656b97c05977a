// The complex crop's growth of the day: assimilate from intercepted PAR, the
// demand of the main shoot and the tillers, their stem reserves, the split
// into leaves, stem, grain and roots, leaf area and leaf senescence; and the
// set-up of the plant at emergence, of the ear and of the kernel number.
#include <algorithm>
#include <cmath>

#include "foundation/Calendar.h"
#include "foundation/Numeric.h"
#include "foundation/RunLog.h"
#include "model/crop/ComplexCropModel.h"

namespace kelvo::crop {

namespace {

// Both index the per-component arrays. Loops that end at Components skip the tillers on a day
// without them.
constexpr int kMain = 1;
constexpr int kTillers = 2;

// The nearest whole number, halves to the even one, not below 0.
std::int32_t KernelCount(float value) {
  return std::max<std::int32_t>(0, CLng(static_cast<double>(value)));
}

// Kernels set on one ear by the PAR of the kernel window above a threshold.
std::int32_t EarKernels(const ComplexCrop& crop, float Q, float B, float threshold) {
  // The count levels off at KrNPt as Q x B grows. With a positive KrSEf, a Q x B below the
  // threshold makes the bracket negative, which KernelCount turns into 0.
  return KernelCount(crop.KrNPt * (1 - std::exp(-(Q * B - threshold) * crop.KrSEf)));
}

}  // namespace

// Clears both components whatever Components says, so a day without tillers carries no tiller
// rates over from an earlier one.
void ZeroDailyRates(ComplexCrop& crop) {
  for (int i = kMain; i <= kTillers; ++i) {
    crop.DailyGrainGrowth[i] = 0;
    crop.DailyLeafGrowth[i] = 0;
    crop.DailyRootGrowth[i] = 0;
    crop.DailyStemGrowth[i] = 0;
    crop.DailySenescedArea[i] = 0;
    crop.DailyReserveChange[i] = 0;
    crop.ReserveOverflow[i] = 0;
    crop.DailyLeafArea[i] = 0;
    crop.CompGrowth[i] = 0;
  }
  crop.DailySenescence = 0;
  crop.DailyAssim = 0;
}

// With RTF 0.25, LeafF 0.6 and StemF 0.4 become 0.48 and 0.32, and RootF is 0.2. The shares are
// scaled in place, so they must be fresh: a second call on the same values would give a sum of
// 0.84 and the report.
void correctPartCoeffForRoots(ComplexCrop& crop) {
  const float shoot = crop.RTF + 1;
  crop.LeafF /= shoot;
  crop.StemF /= shoot;
  crop.GRF /= shoot;
  crop.RootF = crop.RTF / shoot;
  const float S = crop.StemF + crop.LeafF + crop.GRF + crop.RootF;
  if (S > 0.99f && S < 1.01f) {
    crop.RootF = 1 - crop.LeafF - crop.StemF - crop.GRF;
  } else {
    ReportError(true, "Sum of complex crop partition coefficients on " + CurrentDate.DateText +
                          ": " + Format(S, "#.####") + " [correctPartCoeffForRoots]");
  }
}

// The day's phase parameters must be set before this. Assimilate and demand come first because
// AllocateDay weighs one against the other.
void ComplexGrowth(ComplexCrop& crop, const ComplexSpecies& species, float Srad, float Tmin,
                   float Tmax) {
  crop.Components = crop.MxTiS > 0 ? 2 : 1;
  Photosynthesis(crop, Srad, 0.7f * Tmax + 0.3f * Tmin, species.RUE, species.ToptP);
  SinkDemand(crop, species, Tmin, Tmax);
  // From phase 3 on leafEq counts from the end of the vegetative phase, so FinalLeafNo is added
  // back before the comparison with LEsec.
  const float leaves = crop.leafEq + crop.DailyLE;
  const bool senescence = crop.CropPhase <= 2 ? leaves > species.LEsec
                                              : leaves + crop.FinalLeafNo > species.LEsec;
  if (senescence) LeafAreaFromTables(crop, species);
  AllocateDay(crop);
}

void Photosynthesis(ComplexCrop& crop, float Rs, float T, float RUE, float ToptP) {
  // The factor stays at 1 within about 8.5 degrees of ToptP and reaches 0 about 18.9 degrees away
  // from it.
  const float f = std::clamp(1.25f - 0.0035f * (T - ToptP) * (T - ToptP), 0.0f, 1.0f);
  crop.InterceptedPAR = Rs * 0.5f * (1 - std::exp(-crop.LightExt * crop.LAI)) / 1.05f;
  // Dividing by PPop turns the assimilate of the ground area into that of one plant, so PPop must
  // be above 0.
  crop.DailyAssim = crop.InterceptedPAR * RUE / crop.PPop * f * crop.DrghtFac;
}

void SinkDemand(ComplexCrop& crop, const ComplexSpecies& species, float Tn, float Tx) {
  // The whole plant in units of the main shoot: MxTiS 0.5 gives 1.5, so the main shoot takes 2/3
  // of the demand and the tillers 1/3.
  const float tillers = crop.MxTiS + 1;
  if (crop.CropPhase == 4) {
    const float g = soil::FindY((Tn + Tx) / 2, species.GrainTempFactor);
    // RTF + 1 raises the demand to cover the roots as well; it offsets the division of the shoot
    // shares by the same sum in correctPartCoeffForRoots.
    const float perKernel = crop.krPGR * (crop.RTF + 1) * g;  // [g kernel-1 d-1]
    crop.SinkDemandDay[kMain] =
        std::max(0.0001f, perKernel * static_cast<float>(crop.Kernels[kMain]) / tillers);
    crop.SinkDemandDay[kTillers] = std::max(
        0.0001f, perKernel * static_cast<float>(crop.Kernels[kTillers]) * crop.MxTiS / tillers);
    return;
  }
  // Only the worst stress counts, they are not multiplied: 0.6 and 0.8 give 0.6, not 0.48.
  const float s = std::min({crop.DrghtFac, crop.HeatFac, crop.ColdFac, crop.NitroFac,
                            crop.PhosFac});
  const float D = s * crop.DailyLE * crop.TopSk * (crop.RTF + 1);
  crop.SinkDemandDay[kMain] = std::max(0.001f, D / tillers);
  // A tiller demand of 0 is harmless: AllocateAssimilate then takes its surplus branch and does
  // not divide by it.
  crop.SinkDemandDay[kTillers] = D * crop.MxTiS / tillers;
}

void LeafAreaFromTables(ComplexCrop& crop, const ComplexSpecies& species) {
  // With this divisor DailySenescence comes to DailyLE x lncsf. From phase 3 on the divisor set by
  // EarSetup stays in force.
  if (crop.CropPhase <= 2) crop.SenescenceDivisor = crop.phyll * crop.PhylF / species.lncsf;
  if (crop.SenescenceDivisor > 0) {
    crop.DailySenescence = crop.phyll * crop.DailyLE * crop.PhylF / crop.SenescenceDivisor;
  }
  if (crop.DailySenescence > 0) {
    const float from = crop.SenescencePos;
    const float to = crop.SenescencePos + crop.DailySenescence;
    for (int i = kMain; i <= crop.Components; ++i) {
      const soil::XYList& history = crop.LeafAreaHistory[i];
      // The history holds leaf area accumulated over leaf position, so the difference of two
      // readings is the area that dies today.
      crop.DailySenescedArea[i] = soil::FindY(to, history) - soil::FindY(from, history);
    }
  }
}

// The order matters: the two later steps split the CompGrowth that AllocateAssimilate sets, and
// ComponentShare also reads its DemandMet.
void AllocateDay(ComplexCrop& crop) {
  AllocateAssimilate(crop);
  ComponentShare(crop);
  SplitComponentGrowth(crop);
}

void AllocateAssimilate(ComplexCrop& crop) {
  // Up to two leaves the share is left as it was. The phase is tested too because leafEq starts
  // again after the vegetative phase.
  if (crop.leafEq + crop.DailyLE > 2 || crop.CropPhase >= 3) {
    auto mass = [&crop](int i) {
      return crop.StemMass[i] + crop.LeafMass[i] + crop.GrainMass[i] + crop.StemRes[i];
    };
    const float all = mass(kMain) + mass(kTillers);
    // A plant without mass keeps the share it had.
    if (all > 0) crop.MainShare = mass(kMain) / all;
  }
  float supply[3] = {0, 0, 0};  // by component [g]
  if (crop.GreenLeafArea > 0) {
    supply[kMain] = crop.MainShare * crop.DailyAssim;
    supply[kTillers] = (1 - crop.MainShare) * crop.DailyAssim;
  }
  // The main shoot must go first, since short tillers draw on its overflow.
  for (int i = kMain; i <= crop.Components; ++i) {
    const float demand = crop.SinkDemandDay[i];
    float& reserves = crop.StemRes[i];
    crop.DailyReserveChange[i] = 0;
    if (supply[i] >= demand) {
      // Exactly 1, because ComponentShare compares with 1 to detect a shortage.
      crop.DemandMet[i] = 1;
      float change = supply[i] - demand;
      // With StemMass 2 and ResF 0.1 the cap is 0.2. Reserves of 0.15 and a surplus of 0.1 then
      // store 0.05 and overflow 0.05.
      const float cap = crop.StemMass[i] * crop.ResF;
      if (reserves + change > cap) {
        crop.ReserveOverflow[i] = reserves + change - cap;
        change = cap - reserves;
      } else {
        crop.ReserveOverflow[i] = 0;
      }
      crop.DailyReserveChange[i] = change;
    } else if (i == kMain) {
      float taken;
      if (reserves + supply[i] >= demand) {
        crop.DemandMet[i] = 1;
        taken = demand - supply[i];
      } else {
        taken = reserves;
        crop.DemandMet[i] = (reserves + supply[i]) / demand;
      }
      crop.DailyReserveChange[i] = -taken;
      crop.ReserveOverflow[i] = 0;
    } else if (supply[i] + reserves >= demand) {
      crop.DemandMet[i] = 1;
      crop.DailyReserveChange[i] = -(demand - supply[i]);
    } else {
      // Short tillers also use what the main shoot could not store.
      const float t = reserves + supply[i] + crop.ReserveOverflow[kMain];
      // With demand 0.5, supply 0.2, reserves 0.1 and a main-shoot overflow of 0.3, t is 0.6: the
      // demand is met and 0.1 of overflow remains. An overflow of 0.1 gives t 0.4, DemandMet 0.8
      // and no overflow.
      crop.DailyReserveChange[i] = -reserves;
      if (t >= demand) {
        crop.DemandMet[i] = 1;
        crop.ReserveOverflow[kMain] = std::max(0.0f, t - demand);
      } else {
        crop.DemandMet[i] = t / demand;
        crop.ReserveOverflow[kMain] = 0;
        crop.ReserveOverflow[kTillers] = 0;
      }
    }
    crop.CompGrowth[i] = crop.DemandMet[i] * demand;
  }
}

void ComponentShare(ComplexCrop& crop) {
  for (int i = kMain; i <= crop.Components; ++i) {
    if (crop.SLW > 0) {
      crop.DailyLeafGrowth[i] = crop.CompGrowth[i] * crop.LeafF;
      crop.DailyLeafArea[i] = crop.DailyLeafGrowth[i] / crop.SLW;
      // Leaves of a plant short of assimilate are thinner.
      if (crop.DemandMet[i] != 1) crop.DailyLeafArea[i] *= 1.15f;
    } else {
      crop.DailyLeafGrowth[i] = 0;
      crop.DailyLeafArea[i] = 0;
    }
  }
}

void SplitComponentGrowth(ComplexCrop& crop) {
  for (int i = kMain; i <= crop.Components; ++i) {
    crop.DailyStemGrowth[i] = crop.CompGrowth[i] * crop.StemF;
    crop.DailyGrainGrowth[i] = crop.CompGrowth[i] * crop.GRF;
    crop.DailyRootGrowth[i] = crop.CompGrowth[i] * crop.RootF;
  }
}

void InitEmergedPlant(ComplexCrop& crop, const ComplexSpecies& species) {
  // Must precede the masses below, which use the shares already scaled for roots.
  correctPartCoeffForRoots(crop);
  // Not 0, as Photosynthesis would intercept nothing without leaf area and the plant could not
  // start.
  crop.LAI = 0.001f;
  const float growth = crop.DailyLE * crop.TopSk;  // the first day's shoot sink [g]
  crop.LeafMass[kMain] = crop.LeafF * growth;
  crop.StemMass[kMain] = growth * crop.StemF;
  crop.StemRes[kMain] = crop.StemMass[kMain] * crop.ResF;
  crop.RootMass[kMain] = growth * crop.RootF;
  const float canopy = crop.RowSpc * crop.RowSpc * 0.00001f * crop.PPop;
  // Wider rows at the same population lower the extinction. A negative value would make the
  // intercepted PAR negative, hence the floor.
  crop.LightExt = std::max(0.0f, species.Kf - 0.768f * std::pow(canopy, 0.1f));
  crop.PrevPlantMass = crop.LeafMass[kMain] + crop.StemMass[kMain] + crop.RootMass[kMain] +
                       crop.StemRes[kMain];
}

void EarSetup(ComplexCrop& crop, const ComplexSpecies& species, const PhaseLines& phases,
              soil::CropNutrient& N, soil::CropNutrient& P) {
  // With glfmat 0.3, FinalLeafNo 20 and SenescencePos 4, 10 LE are still to die. If LEgg + Phase3
  // is 20, each LE of development then advances senescence by 0.5. The floor of 0.1 below keeps
  // the divisor finite and positive when nothing is left to die.
  const float toDie = (1 - species.glfmat) * crop.FinalLeafNo - crop.SenescencePos;  // [LE]
  crop.SenescenceDivisor =
      (crop.LEgg + species.Phase3) * crop.phyll * crop.PhylF / std::max(0.1f, toDie);
  data::PhaseCurves& c = crop.EarCurves;
  data::PhaseLinesToXY(phases, species.PhaseLineCount, "EG", c[4], c[9], c[8], c[2], c[3], c[1],
                       c[7], c[6], c[5], N.RlVgXY, N.RlKrXY, P.RlVgXY, P.RlKrXY);
}

void GrainSetup(ComplexCrop& crop, const ComplexSpecies& species, const PhaseLines& phases,
                soil::CropNutrient& N, soil::CropNutrient& P, float LEear) {
  // The curves are filled before the early returns below, so grain fill has them even when the
  // kernel numbers are kept.
  data::PhaseCurves& c = crop.GrainCurves;
  data::PhaseLinesToXY(phases, species.PhaseLineCount, "GG", c[4], c[9], c[8], c[2], c[3], c[1],
                       c[7], c[6], c[5], N.RlVgXY2, N.RlKrXY2, P.RlVgXY2, P.RlKrXY2);

  // Start of the kernel-setting window: LEear LE before today, not later
  // than the end of the vegetative phase [LE].
  const float W = std::min(crop.leafEq + crop.FinalLeafNo + crop.DailyLE - LEear, crop.FinalLeafNo);
  // Only this crop's history since induction counts.
  const int n = crop.DaysSinceInduction;
  // Both histories must reach entry n, which is read below.
  if (n < 1 || crop.RadHistory.Upper() < n || crop.LEHistory.Upper() < n) return;
  if (crop.RadHistory[1] <= 0) return;
  int count = n;
  const float R0 = std::max(0.0f, soil::Tabex(crop.LEHistory, crop.RadHistory, W, count));
  // RadHistory is a running total: 100 up to the last entry, 6 today and 70 at the window's start
  // give 36.
  const float Q = crop.RadHistory[n] + crop.InterceptedPAR - R0;  // PAR of the window [MJ m-2]
  if (Q <= species.PARtK) return;

  const float A = Q <= species.PARtK + 2 ? Q * (crop.BrnCo * 0.0382f + 0.027f)
                                         : 1 - std::exp(-crop.BrnCo * (Q - species.PARtK));
  // Raises Q while A is below 0.8: A 0.5 gives B 1.6, A 0.9 gives 1. An A not above 0 gives B 0
  // and so no kernels.
  const float B = A > 0 ? std::max(1.0f, 0.8f / A) : 0.0f;
  crop.Kernels[kMain] = EarKernels(crop, Q, B, species.PARtK);
  // A prolific crop adds its further ears to the main shoot, each with its own threshold, and
  // leaves the tiller kernels untouched.
  if (crop.Prolf) {
    if (Q > species.PARtK2) crop.Kernels[kMain] += EarKernels(crop, Q, B, species.PARtK2);
    if (Q > species.PARtK3) crop.Kernels[kMain] += EarKernels(crop, Q, B, species.PARtK3);
    return;
  }
  const std::int32_t ears =
      KernelCount(crop.EaNPt * (1 - std::exp(-(Q - species.PARtE) * crop.EaSEf)));
  // The main shoot's ear is one of the count: 3 ears with 400 kernels on the main shoot give the
  // tillers 800.
  if (ears > 1) crop.Kernels[kTillers] = (ears - 1) * crop.Kernels[kMain];
}

}  // namespace kelvo::crop
