// Tillage and settling of the soil's physical state: see Tillage.h.
#include "model/soil/Tillage.h"

#include <algorithm>
#include <cmath>

#include "foundation/Numeric.h"

namespace kelvo::soil {

namespace {

// True when the decomposition multipliers exist for this layer (they are
// sized -1..NL by the soil-biochemistry set-up).
bool HasLayer(const PoolArray& values, int layer) {
  return !values.Empty() && layer >= values.Lower() && layer <= values.Upper();
}

}  // namespace

void InitTillageState(SoilProfile& profile, const PoolArray& DecompFactor, PoolArray& DecompSettled,
                      PoolArray& DecompTilled) {
  for (int i = 1; i <= profile.NL; ++i) {
    profile.BDSettled[i] = profile.BD[i];
    profile.BDTilled[i] = profile.BD[i];
    profile.SWCNSettled[i] = profile.SWCN[i];
    profile.SWCNTilled[i] = profile.SWCN[i];
    if (HasLayer(DecompFactor, i) && HasLayer(DecompSettled, i) && HasLayer(DecompTilled, i)) {
      DecompSettled[i] = DecompFactor[i];
      DecompTilled[i] = DecompFactor[i];
    }
    profile.CumRainEnergy[i] = 0;
  }
  profile.PondMax = ArrayMax(profile.PondMax, 0.1);
  profile.PondMaxSettled = profile.PondMax;
}

void MixLayers(int first, int last, const LayerSingles& thick, const LayerSingles& bottoms,
               LayerSingles& values, float efficiency) {
  if (last < first) return;
  float s = 0;
  for (int i = first; i <= last; ++i) s = s + thick[i] * values[i];
  const double zone = bottoms[last];
  for (int i = first; i <= last; ++i) {
    values[i] = static_cast<float>(s * static_cast<double>(efficiency) / zone +
                                   values[i] * (1.0 - efficiency));
  }
}

void TillSoilPhysics(SoilProfile& profile, float depth, float mixFrac, float bdFac, float ksFac,
                     float pondFac) {
  SoilProfile& p = profile;
  const int nl = p.NL;
  if (nl < 1) return;

  // The tilled zone reaches down to the first layer whose bottom is at or
  // below the tillage depth; a depth below the profile tills every layer.
  int n = 1;
  while (n < nl && p.LayerBottom[n] < depth) ++n;

  LayerSingles* mixed[] = {&p.AirDry,    &p.BD,          &p.CondA,         &p.CondB,
                           &p.CondC,     &p.CondD,       &p.CondE,         &p.Clay,
                           &p.DUL,       &p.EvapWeight,  &p.KInfil,        &p.LL,
                           &p.pH,        &p.OC,          &p.Sand,          &p.SATToday,
                           &p.BDSettled, &p.SWCNSettled, &p.CumRainEnergy, &p.Silt,
                           &p.ST,        &p.STPrev,      &p.SWCN};
  for (LayerSingles* values : mixed) MixLayers(1, n, p.Thick, p.LayerBottom, *values, mixFrac);

  // Loosening fades from the surface (factor 1 at a layer centre of 1 cm) to
  // the tillage depth (factor 0). At a depth of 1 cm or less the logarithm of
  // the depth gives no usable factor, and the factor is taken as 0.
  const double lnDepth = depth > 1.0f ? std::log(static_cast<double>(depth)) : 0.0;
  for (int i = 1; i <= nl && p.LayerBottom[i - 1] < depth; ++i) {
    float f = 0;
    if (lnDepth > 0)
      f = ArrayMax(0.0, 1.0 - std::log(static_cast<double>(p.LayerMid[i])) / lnDepth);
    p.BDTilled[i] = static_cast<float>((1.0 - static_cast<double>(f) * bdFac) * p.BDSettled[i]);
    p.BD[i] = std::min(p.BD[i], p.BDTilled[i]);
    p.BDTilled[i] = p.BD[i];
    p.SWCNTilled[i] = static_cast<float>((1.0 + static_cast<double>(f) * ksFac) * p.SWCNSettled[i]);
    p.SWCN[i] = std::max(p.SWCN[i], p.SWCNTilled[i]);
    p.SWCNTilled[i] = p.SWCN[i];
    p.CumRainEnergy[i] = 0;
    UpdateThermalByBD(p.BD, p.CondB, p.CondD, i);
  }
  p.PondMax = std::max(pondFac, p.PondMaxSettled);
}

void SettleTilledSoil(SoilProfile& profile, float step, float rain, float lai,
                      PoolArray& DecompFactor, const PoolArray& DecompSettled,
                      const PoolArray& DecompTilled) {
  SoilProfile& p = profile;
  if (rain <= 0 || step <= 0) return;

  // Share of the surface covered by the crop and by the residue.
  const float c = static_cast<float>(1.0 - std::exp(-0.75 * lai));
  const double cover = c + (1.0 - c) * p.ResidueCover;

  // Kinetic energy of the rain from its intensity (cm per hour).
  const double r = rain * 0.01;
  const float hours = step * 24.0f;
  const double intensity = r / hours;
  const float energy = static_cast<float>(r * (3.812 + 0.812 * Log10(intensity)));

  const int last = std::min(4, p.NL);
  for (int i = 1; i <= last; ++i) {
    const double s = std::min(1.0, 0.205 * p.OC[i]);
    p.CumRainEnergy[i] = static_cast<float>(
        p.CumRainEnergy[i] + (1.0 - cover) * std::exp(-0.15 * p.LayerMid[i]) * energy);
    // Settling factor: 1 right after tillage, falling towards 0.
    const float rate = static_cast<float>((1.0 - s) * 5.0);
    const float f = static_cast<float>(std::exp(-static_cast<double>(rate) * p.CumRainEnergy[i]));

    p.BD[i] = static_cast<float>(p.BDSettled[i] +
                                 (static_cast<double>(p.BDTilled[i]) - p.BDSettled[i]) * f);
    p.SWCN[i] = static_cast<float>(p.SWCNSettled[i] +
                                   f * (static_cast<double>(p.SWCNTilled[i]) - p.SWCNSettled[i]));
    if (HasLayer(DecompFactor, i) && HasLayer(DecompSettled, i) && HasLayer(DecompTilled, i)) {
      DecompFactor[i] = DecompSettled[i] + f * (DecompTilled[i] - DecompSettled[i]);
    }
    p.SATToday[i] = static_cast<float>((1.0 - p.BD[i] / 2.66) * 0.85);
    if (i == 1) {
      p.PondMax = static_cast<float>(p.PondMaxSettled +
                                     f * (static_cast<double>(p.PondMax) - p.PondMaxSettled));
    }
    if (p.SWToday[i] > p.SATToday[i]) {
      p.Pond = static_cast<float>(p.Pond +
                                  (static_cast<double>(p.SWToday[i]) - p.SATToday[i]) * p.Thick[i]);
      p.SWToday[i] = p.SATToday[i];
    }
  }
}

void UpdateThermalByBD(const LayerSingles& bd, LayerSingles& condB, LayerSingles& condD,
                       int layer) {
  const double b = bd[layer];
  condD[layer] = static_cast<float>(0.1 * b * b + 0.03);
  condB[layer] = static_cast<float>(1.06 * b);
}

}  // namespace kelvo::soil
