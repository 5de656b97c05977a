// Nitrate transport with the day's water: from the surface into layer 1 with
// the infiltration, between the soil layers down with the drainage flux
// (advection plus dispersion and diffusion towards the next layer) and up with
// the upward flow; what leaves the bottom layer is leached.
#pragma once

#include "model/soil/SoilPools.h"
#include "model/soil/SoilProfile.h"

namespace kelvo::soil {

// Writes FlowOut (N leaving each layer downward; FlowOut(0) is what the
// infiltration carries from the surface into layer 1, FlowOut(NL) the day's
// leaching) and FlowNet (net N each layer loses by water movement) for layers
// 0..NL [kg ha-1]; Labile is only read. A layer keeps at least 5 kg/ha. Ends
// with a check of the transport's balance (warning above 0.0001 kg/ha). A
// layer without water (SW of 0 or less) moves no N by dispersion; the water
// viscosity is taken at 60 C at most, where it is still above 0.
void Nflux(const LayerSingles& Thick, const LayerSingles& DUL, const LayerSingles& flowd,
           const LayerSingles& FlowUp, const PoolArray& KgHaToPpm, int NL, PoolArray& FlowOut,
           PoolArray& FlowNet, const LayerSingles& SAT, const PoolArray& Labile,
           const LayerSingles& ST, const LayerSingles& SW);

}  // namespace kelvo::soil
