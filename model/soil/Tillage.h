// Tillage effects on the soil's physics: the settled and freshly tilled
// reference state of every layer, the mixing and loosening of one tillage
// operation, the settling of tilled layers under rain, and the heat-conduction
// terms that follow the bulk density. The run driver sets the reference state
// once per run, the tillage event calls TillSoilPhysics, and the water balance
// settles the soil on rainy days.
#pragma once

#include "model/soil/SoilPools.h"
#include "model/soil/SoilProfile.h"

namespace kelvo::soil {

// The decomposition multipliers DecompFactor, DecompSettled and DecompTilled
// of SoilBioParams run -1..NL (1 = untilled soil). Layers outside an array's
// range (an array the soil-biochemistry set-up has not sized) are left alone
// by every routine here.

// Makes the current state the settled and the tilled reference state of every
// layer 1..NL (bulk density, saturated conductivity, decomposition multiplier)
// and clears the rain energy. Raises PondMax to at least 0.1 cm and makes it
// the settled surface storage. Called once per run before the first day.
void InitTillageState(SoilProfile& profile, const PoolArray& DecompFactor, PoolArray& DecompSettled,
                      PoolArray& DecompTilled);

// Mixes one layer array in place over layers first..last: each layer becomes
// efficiency x (depth-weighted sum / bottoms(last)) + (1 - efficiency) x its
// own value. With first = 1 the sum over bottoms(last) is the depth-weighted
// mean of the zone. Nothing happens when last < first.
void MixLayers(int first, int last, const LayerSingles& thick, const LayerSingles& bottoms,
               LayerSingles& values, float efficiency);

// Applies one tillage operation to the physical layer arrays: mixes 23 arrays
// over the tilled zone (layers 1..n, n the first layer whose bottom reaches
// depth, at most NL) and loosens the layers whose top lies above depth: bulk
// density down by up to bdFac, saturated conductivity up by up to ksFac, both
// fading with depth; the loosened values become the tilled reference state and
// the rain energy of those layers starts again at 0. PondMax becomes the
// larger of pondFac and the settled surface storage. A depth of 1 cm or less
// loosens nothing (the depth factor is 0 there).
void TillSoilPhysics(SoilProfile& profile, float depth, float mixFrac, float bdFac, float ksFac,
                     float pondFac);

// Settles the top four layers (at most NL) after a rain of rain cm falling in
// step days on a crop of leaf area index lai: the rain energy that reaches
// each layer accumulates, and bulk density, saturated conductivity, the
// decomposition multiplier and the surface storage move from their tilled
// towards their settled values; the saturation follows the bulk density, and
// water above the new saturation goes to the pond. A rain of 0 or less (no
// rain energy to compute) changes nothing.
void SettleTilledSoil(SoilProfile& profile, float step, float rain, float lai,
                      PoolArray& DecompFactor, const PoolArray& DecompSettled,
                      const PoolArray& DecompTilled);

// Recomputes the heat-conduction terms condB and condD of one layer from its
// bulk density.
void UpdateThermalByBD(const LayerSingles& bd, LayerSingles& condB, LayerSingles& condD, int layer);

}  // namespace kelvo::soil
