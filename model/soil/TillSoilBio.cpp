// Tillage mixing of the soil pools and the tillage boost of decomposition.
#include "model/soil/TillSoilBio.h"

#include <algorithm>
#include <cmath>

#include "foundation/Globals.h"
#include "model/soil/SoilBioInt.h"

namespace kelvo::soil {

void MixLayersD(int FirstLayer, int LastLayer, const LayerSingles& Thick,
                const LayerSingles& Bottom, PoolArray& Values, float MixFrac) {
  if (LastLayer < FirstLayer) return;
  double S = 0;
  for (int j = FirstLayer; j <= LastLayer; ++j) S += Thick[j] * Values[j];
  for (int i = FirstLayer; i <= LastLayer; ++i) {
    Values[i] = MixFrac * S / Bottom[LastLayer] + (1 - MixFrac) * Values[i];
  }
}

void MixAmountsD(int FirstLayer, int LastLayer, const LayerSingles& Thick,
                 const LayerSingles& Bottom, PoolArray& Values, float MixFrac) {
  if (LastLayer < FirstLayer) return;
  double S = 0;
  for (int j = FirstLayer; j <= LastLayer; ++j) S += Values[j];
  // The shares are kept in double precision so that the mixed total matches
  // the total before to rounding.
  const double keep = 1.0 - MixFrac;
  for (int i = FirstLayer; i <= LastLayer; ++i) {
    const double share = static_cast<double>(MixFrac) * Thick[i] / Bottom[LastLayer];
    Values[i] = keep * Values[i] + S * share;
  }
}

namespace {

// Moves KnDnFrac of the standing fresh matter above 5 kg/ha of one element to
// the surface and records the amounts moved.
void KnockDown(ElementPools& pools, ElementFluxes& fluxes, float KnDnFrac) {
  auto move = [KnDnFrac](PoolArray& pool) {
    const double k = ArrayMax(0.0, (pool[-1] - 5) * KnDnFrac);
    pool[-1] -= k;
    pool[0] += k;
    return k;
  };
  fluxes.TillRapFOM = move(pools.RapFOM);
  fluxes.TillIntFOM = move(pools.IntFOM);
  fluxes.TillSloFOM = move(pools.SloFOM);
}

}  // namespace

void TillSoilBio(const SoilProfile& profile, ElementPools& C, ElementPools& N, ElementPools& P,
                 ElementFluxes& CFluxes, ElementFluxes& NFluxes, ElementFluxes& PFluxes,
                 float TillDepth, float KnDnFrac, float MixFrac, float DecomFac,
                 PoolArray& DecompFactor, PoolArray& DecompSettled, PoolArray& DecompTilled) {
  // Shares outside 0..1 (a missing implement value is -99) would create or
  // destroy matter: they are held to that range, with a warning.
  if (KnDnFrac < 0 || KnDnFrac > 1 || MixFrac < 0 || MixFrac > 1 || DecomFac < 0) {
    bio::Warn("Tillage factors outside their range on " + bio::DateText() +
              ", held to it [TillSoilBio]");
    KnDnFrac = std::clamp(KnDnFrac, 0.0f, 1.0f);
    MixFrac = std::clamp(MixFrac, 0.0f, 1.0f);
    DecomFac = std::max(DecomFac, 0.0f);
  }
  const int NL = profile.NL;
  const LayerSingles& Thick = profile.Thick;
  const LayerSingles& Bottom = profile.LayerBottom;

  // 1. Tilled layers 1..T; a depth below the profile tills every layer.
  int T = 1;
  while (T < NL && Bottom[T] < TillDepth) ++T;

  // 2. Multipliers of the tilled layers.
  MixLayersD(1, T, Thick, Bottom, DecompFactor, MixFrac);
  MixLayersD(1, T, Thick, Bottom, DecompSettled, MixFrac);

  // 3. Knock-down of standing matter.
  KnockDown(C, CFluxes, KnDnFrac);
  KnockDown(N, NFluxes, KnDnFrac);
  if (PhosphorusOn) KnockDown(P, PFluxes, KnDnFrac);

  // 4. Mixing of the surface and the tilled layers.
  auto mix = [&](PoolArray& pool) { MixAmountsD(0, T, Thick, Bottom, pool, MixFrac); };
  for (PoolArray* pool : {&C.Fert, &C.ActIno, &C.SloIno, &C.ActOrg, &C.SloOrg, &C.ResOrg,
                          &C.RapFOM, &C.IntFOM, &C.SloFOM}) {
    mix(*pool);
  }
  for (PoolArray* pool : {&N.Fert, &N.Labile, &N.Sol, &N.ActOrg, &N.SloOrg, &N.ResOrg,
                          &N.RapFOM, &N.IntFOM, &N.SloFOM}) {
    mix(*pool);
  }
  if (PhosphorusOn) {
    for (PoolArray* pool : {&P.Fert, &P.ActIno, &P.SloIno, &P.Labile, &P.Sol, &P.ActOrg,
                            &P.SloOrg, &P.ResOrg, &P.RapFOM, &P.IntFOM, &P.SloFOM}) {
      mix(*pool);
    }
  }

  // 5. Volatile N worked into the tilled layers.
  for (int L = 1; L <= T; ++L) {
    const double share = static_cast<double>(MixFrac) * Thick[L] / Bottom[T];
    N.Fert[L] += share * N.FertVolatile;
    N.RapFOM[L] += share * N.ResVolatile;
  }
  N.FertVolatile *= 1.0 - MixFrac;
  N.ResVolatile *= 1.0 - MixFrac;

  // 6. Decomposition boost, 1 at a layer centre of 1 cm, 0 at the tillage depth.
  const double lnDepth = TillDepth > 1 ? std::log(static_cast<double>(TillDepth)) : 0.0;
  for (int L = 1; L <= NL && Bottom[L - 1] < TillDepth; ++L) {
    const double x =
        lnDepth > 0 ? ArrayMax(1 - std::log(static_cast<double>(profile.LayerMid[L])) / lnDepth, 0.0)
                    : 0.0;
    DecompTilled[L] = (x * DecomFac + 1) * DecompSettled[L];
    DecompTilled[L] = ArrayMax(DecompFactor[L], DecompTilled[L]);
    DecompFactor[L] = DecompTilled[L];
  }
}

}  // namespace kelvo::soil
