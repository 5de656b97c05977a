// The effect of a tillage operation on the soil C, N and P pools: standing
// dead matter knocked down onto the surface, the surface and the tilled layers
// mixed, the N waiting for volatilization worked in, and the tillage boost of
// decomposition in the tilled layers.
#pragma once

#include "model/soil/SoilBioFluxes.h"
#include "model/soil/SoilPools.h"
#include "model/soil/SoilProfile.h"

namespace kelvo::soil {

// Mixes a per-layer property (a multiplier) over FirstLayer..LastLayer by
// thickness-weighted averaging: Values(i) = MixFrac x sum(Thick x Values) /
// Bottom(LastLayer) + (1 - MixFrac) x Values(i). Nothing when LastLayer <
// FirstLayer.
void MixLayersD(int FirstLayer, int LastLayer, const LayerSingles& Thick,
                const LayerSingles& Bottom, PoolArray& Values, float MixFrac);

// Mixes a per-layer amount over FirstLayer..LastLayer keeping its total: each
// layer keeps (1 - MixFrac) of its amount and receives its thickness share of
// MixFrac x the total. Nothing when LastLayer < FirstLayer.
void MixAmountsD(int FirstLayer, int LastLayer, const LayerSingles& Thick,
                 const LayerSingles& Bottom, PoolArray& Values, float MixFrac);

// Applies one tillage to the pools. The tilled layers are 1..T, T the first
// layer whose bottom reaches TillDepth (the deepest layer when none does).
// KnDnFrac of the standing fresh matter above 5 kg/ha goes to the surface (the
// amounts moved are kept in the flux records' Till... fields); the pools of
// layers 0..T are mixed with MixFrac (P only when PhosphorusOn); MixFrac of the
// volatile N goes into the tilled layers; DecompFactor of the tilled layers is
// raised by DecomFac, most near the surface and never lowered. A TillDepth of
// 1 cm or less gives no boost. KnDnFrac and MixFrac outside 0..1 and a
// negative DecomFac (missing values) are held to their range with a warning.
void TillSoilBio(const SoilProfile& profile, ElementPools& C, ElementPools& N, ElementPools& P,
                 ElementFluxes& CFluxes, ElementFluxes& NFluxes, ElementFluxes& PFluxes,
                 float TillDepth, float KnDnFrac, float MixFrac, float DecomFac,
                 PoolArray& DecompFactor, PoolArray& DecompSettled, PoolArray& DecompTilled);

}  // namespace kelvo::soil
