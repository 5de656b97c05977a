// The root model both crop models share: RootGrowth deepens the root front
// and spreads the day's new root mass over the rooted layers; RootWaterUptake
// turns the rooted layers' extractable water into the uptake capacity per
// layer that the water balance draws on. State lives in the crop record's
// root fields and in the soil profile.
#pragma once

#include "model/data/SimpleCrop.h"
#include "model/soil/SoilProfile.h"

namespace kelvo::crop {

// Fixed weights of layers 1..12 in the spread of new root mass.
inline constexpr float kRootLayerWeight[13] = {0,     1,     1,     1,     0.85f, 0.58f, 0.37f,
                                               0.21f, 0.11f, 0.05f, 0.03f, 0.01f, 0.01f};

// Root growth of one day. With Deepen the front moves down by dz = the
// smallest of SHF, the aeration, water and temperature factors of the front
// layer times the development of the day x 0.1 cm, at most to ProfileDepth,
// and the front layer follows it down. A dry front layer (SW at or below LL)
// holds the front, and so does a waterlogged one (its aeration factor below
// 0), which never moves the front back up. RootReach is set for every layer down
// to the front (1 above it, the reached share of the front layer), so no
// rooted layer keeps the "not reached" value. The day's root growth [g m-2]
// is added to RWADL over layers 1..min(front, 12) by the layers' factors and
// fixed weights, and RootDist becomes each layer's share of that mass; while
// there is no root mass, RootDist follows the rooted depth instead.
void RootGrowth(const soil::SoilProfile& profile, float RootGrowthToday, float ProfileDepth,
                float DevToday, float& RootDep, int& RootFrontLayer, data::CropLayerSingles& RWADL,
                data::CropLayerSingles& RootDist, data::CropLayerSingles& RootReach, bool Deepen);

// The roots' water uptake capacity by layer 1..front [cm3 cm-3 d-1]: the
// layer's extractable water x SHF x 0.1 x RootReach x a weight of the water
// extractable from the surface down to the layer. A layer leaves the first
// weight curve for good (UptakeCurveFlag cleared) the first day it gives 1.
void RootWaterUptake(const soil::SoilProfile& profile, int RootFrontLayer,
                     const data::CropLayerSingles& RootReach, data::CropLayerFlags& UptakeCurveFlag,
                     soil::LayerSingles& RootUptakeCapacity);

}  // namespace kelvo::crop
