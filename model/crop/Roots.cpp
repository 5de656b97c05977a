// Root growth and root water uptake of the crop models.
#include "model/crop/Roots.h"

#include <algorithm>
#include <cmath>

namespace kelvo::crop {

namespace {

float Clamp1(float v) { return std::min(1.0f, v); }

// Aeration factor: falls as the water content nears the pore volume
// 1 - BD / 2.65; negative above it.
float AerationFactor(const soil::SoilProfile& p, int i) {
  return Clamp1(5.0f * (1.0f - p.SW[i] / (1.0f - p.BD[i] / 2.65f)));
}
float WaterFactor(const soil::SoilProfile& p, int i) {
  return std::max(0.0f, Clamp1((p.SW[i] - p.LL[i]) / 0.04f));
}
float TemperatureFactor(const soil::SoilProfile& p, int i) {
  return std::max(0.0f, Clamp1(p.ST[i] / 4.0f));
}

}  // namespace

void RootGrowth(const soil::SoilProfile& p, float RootGrowthToday, float ProfileDepth,
                float DevToday, float& RootDep, int& L, data::CropLayerSingles& RWADL,
                data::CropLayerSingles& RootDist, data::CropLayerSingles& RootReach, bool Deepen) {
  const int NL = p.NL;
  if (NL < 1) return;
  L = std::clamp(L, 1, NL);
  if (Deepen) {
    // A dry front layer (water factor 0) holds the front. So does a
    // waterlogged one (aeration factor below 0): it never pulls the front
    // back up above roots already grown.
    const float dz = std::max(0.0f, std::min({p.SHF[L], AerationFactor(p, L), WaterFactor(p, L),
                                              TemperatureFactor(p, L)})) *
                     DevToday * 0.1f;
    RootDep = std::min(RootDep + dz, ProfileDepth);
    while (L < NL && RootDep > p.LayerBottom[L]) ++L;
  }
  // Reach of every rooted layer, the front layer's by its reached share.
  for (int i = 1; i <= L; ++i) {
    RootReach[i] = i < L ? 1.0f : std::clamp((RootDep - p.LayerTop[L]) / p.Thick[L], 0.0f, 1.0f);
  }
  const int n = std::min(L, 12);
  float w[13] = {};
  float W = 0;
  for (int i = 1; i <= n; ++i) {
    // A layer wetter than its pore volume has a negative aeration factor: it
    // gets no new roots, never a negative share that would take root mass
    // out of it (and leave the layer's roots below 0).
    w[i] = std::max(0.0f, std::min({AerationFactor(p, i), WaterFactor(p, i),
                                    TemperatureFactor(p, i)}) *
                              RootReach[i] * kRootLayerWeight[i] * p.SHF[i]);
    W += w[i];
  }
  if (W > 0) {
    float M = 0;
    for (int i = 1; i <= n; ++i) {
      RWADL[i] += RootGrowthToday * w[i] / W;
      M += RWADL[i];
    }
    if (M > 0) {
      for (int i = 1; i <= n; ++i) RootDist[i] = RWADL[i] / M;
    }
  }
  float distSum = 0;
  for (int i = 1; i <= L; ++i) distSum += RootDist[i];
  if (RootDep > 0 && distSum <= 0) {
    for (int i = 1; i <= L; ++i) RootDist[i] = RootReach[i] * p.Thick[i] / RootDep;
  }
}

void RootWaterUptake(const soil::SoilProfile& p, int RootFrontLayer,
                     const data::CropLayerSingles& RootReach, data::CropLayerFlags& UptakeCurveFlag,
                     soil::LayerSingles& RootUptakeCapacity) {
  const int last = std::min(RootFrontLayer, p.NL);
  float C = 0;  // extractable water from the surface down to the layer [cm]
  for (int i = 1; i <= last; ++i) {
    const float e = std::max(0.0f, p.SW[i] - p.LL[i]);
    C += e * p.Thick[i];
    float f;
    if (UptakeCurveFlag[i]) {
      f = std::max(0.0f, std::exp(3.7f - 0.52f * C) - 0.07f);
      if (f >= 1.0f) {
        f = 1.0f;
        UptakeCurveFlag[i] = false;
      }
    } else {
      f = Clamp1(std::max(0.0f, 1.16f - std::exp(0.4f * C - 4.65f)));
    }
    const float reach = std::clamp(RootReach[i], 0.0f, 1.0f);
    RootUptakeCapacity[i] = e * p.SHF[i] * 0.1f * reach * f;
  }
}

}  // namespace kelvo::crop
