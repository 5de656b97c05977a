// The end of a simulated day: the integration of the day's water, crop and
// soil changes into the state (IntegrateDay), and on a harvest day the
// return of the crop's roots and by-product to the soil with the nitrogen and
// phosphorus that leave the field (HarvestResidues).
#pragma once

#include "model/crop/RunValues.h"

namespace kelvo::crop {

// Makes the day's results the new state: the working saturation and soil
// water of layers 1..20 become LayerSAT and SW; a growing simple crop ends
// its day (SimpleCropEndOfDay, and RelatvTT grows by the same increment), a
// growing complex crop updates its state (the installed UpdateStateVars);
// with NitrogenOn the soil pools integrate the day (IntegrateSoilBio with
// the day's fertilizer and the plant N and P placed).
void IntegrateDay(RunContext& run);

// The harvest's effect on the soil, from the run's crop values (X root mass,
// S shoot mass, V harvest index [g m-2, -], R = HarvestBPFrac, E =
// HarvestKnDnFrac): the N and P removed with the product into HarvestToday
// and Harvested; the roots into the soil, the knocked-down by-product onto
// the surface and the standing by-product as standing dead matter (the
// shoot less the grain and the removed share, finished or not), each with
// the residue N and P content left over from the crop over the mass
// returned (0 only when nothing is returned), adding to
// PlantFom*, SurfaceRes* and StandingRes*; and the living crop's N and P
// account, which ends at 0 (for a finished crop a leftover gives the warning
// "Live Plant N has not zeroed after maturity", P alike).
void HarvestResidues(RunContext& run);

}  // namespace kelvo::crop
