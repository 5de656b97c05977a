// The daily soil water balance: snow, interception by the surface mulch,
// potential evaporation and transpiration, runoff and infiltration (by the day
// or by the hour), drainage with back-up and tile drains, upward flow, soil
// evaporation and root uptake, the crop water-stress factor and the water mass
// balance. The run driver calls watbal once a day when the water balance is
// switched on, and CopyLayerArrays at the end of every day.
//
// Water amounts and depths are cm, daily rates cm per day, water contents
// cm3 cm-3, conductivities cm per day.
//
// With the water balance switched off watbal does not run, so nothing
// refreshes the working arrays SWToday and SATToday from the carried state,
// yet the end-of-day copy still writes them into SW and SAT. The run's set-up
// therefore makes them copies of the state once the initial water contents
// are in place, with CopyLayerArrays(SAT, SW, SATToday, SWToday); from then
// on the two stay equal from day to day.
#pragma once

#include <cstdint>

#include "model/soil/LayerArray.h"
#include "model/soil/SoilProfile.h"
#include "model/soil/Tillage.h"

namespace kelvo::soil {

// Storm intensity of each month, 1..12 [-].
using MonthlySingles = LayerArray<float, 1, 12>;
// Rain of each hour of the day, 1..24 [cm].
using HourlySingles = LayerArray<float, 1, 24>;

// Advances the soil water of one day (order: snow, mulch, calceo, runoff and
// infiltration, snow melt, irrigation, downflow, upflow, extractable water,
// WaterStress, deep drainage, W_MassBalance, run totals).
//  StormIntensity  monthly storm intensities, looked up by CurrentDate.Month
//  CropDays        days since crop emergence, -1 before emergence or no crop
//  LAI             leaf area index of the crop [m2 m-2]
//  RainByHour      rain of each hour [cm]; used and rescaled to the day's rain
//                  after snow and mulch when HourlyRainFlag is non-zero
//  StationTerm     station term of the evaporation weighting (0 in every run)
//  Rain            the day's rain [cm]
//  Srad            solar radiation [MJ m-2 d-1]
//  DrainSpacing    tile-drain spacing [m]
//  RootUptakeRate  potential root water uptake by layer 0..NL [cm3 cm-3 d-1]
//  Tmax, Tmin      air temperatures [C]
//  DecompFactor..  decomposition multipliers, moved by settling on rainy days
// Reports a negative pond as a fatal error. In the hourly branch, hourly
// values that sum to 0 or less while rain reaches the surface are replaced by
// an even spread over 24 hours, and negative hourly values by 0, each with a
// warning.
void watbal(const MonthlySingles& StormIntensity, SoilProfile& Profile, int CropDays, float LAI,
            HourlySingles& RainByHour, float StationTerm, float Rain, float Srad,
            float DrainSpacing, const LayerSingles& RootUptakeRate, std::int16_t HourlyRainFlag,
            float Tmax, float Tmin, PoolArray& DecompFactor, const PoolArray& DecompSettled,
            const PoolArray& DecompTilled);

// Potential evapotranspiration PotET, potential transpiration PotTransp and
// potential soil evaporation eso of the day [cm] from a radiation and a
// vapour-deficit term, shared by leaf area index. When the mulch and
// pond water cannot meet eso, eso is lowered by them, weighted by the residue
// cover; a negative result is reported as a warning and kept.
void calceo(float& PotET, float& PotTransp, float& eso, float LAI, float ResidueCover,
            float mulchwat, float Pond, float StationTerm, float Srad, float Tmax, float Tmin);

// Snow: at Tmax of 1 C or less the day's rain joins the pack; above it the
// pack melts by 0.4 x rain + Tmax / 10 cm at most. The rain is left unchanged
// on a melting day.
void SnowMelt(float Tmax, float& Snow, float& DayRain, float& Melt);

// One hour of infiltration (Green-Ampt capacity of layer 1), ponding and
// runoff for HourRain cm of rain. A PondMax of 0 gives the pond no weight in
// the infiltration rate.
void InfiltrateHour(SoilProfile& Profile, float HourRain);

// Green-Ampt infiltration capacity [cm] of a step of Step days for
// conductivity K [cm d-1], saturated and actual water contents Sat and Theta of
// layer 1, the day's infiltration so far CumInfil and the rain of the step
// HourRain [cm]. 0 when the soil is above saturation or K is 0 or less.
float GreenAmptCapacity(float K, float Sat, float Theta, float CumInfil, float HourRain,
                        float Step);

// Lets the day's infiltration cascade down the profile, drains each layer
// above its drained upper limit, backs water up where an outflow exceeds the
// layer's saturated conductivity (up to the pond and runoff) and lets the tile
// drain of DrainLayer take water from the back-up. Fills flowd, DrainOutflow,
// CumDrainOutflow and LayerChange (change of each layer's water content);
// SWToday is not changed. A drain spacing of 0 or less gives no drain flow
// (with a warning when the drain would run).
void downflow(SoilProfile& Profile, float DrainSpacing, LayerSingles& LayerChange);

// Takes soil evaporation from the pond, the mulch and the layers (upward
// diffusion limited to eso), the roots' uptake (limited to the potential
// transpiration), applies drainage and these changes to SWToday and moves
// water above saturation down and deficits below air dryness down the
// profile. Writes Pond, mulchwat, SoilEvap, PotTransp, ep, RootUptake, FlowUp,
// SWToday and, when the bottom layer overflows, flowd(NL).
void upflow(SoilProfile& Profile, float& eso, float PotUptake, const LayerSingles& LayerChange,
            const LayerSingles& RootUptakeRate);

// Crop water-stress factor: ep / PotTransp at most 1; 1 without an emerged
// crop or without transpiration demand.
void WaterStress(int CropDays, float ep, float PotTransp, float& Factor);

// Copies layers 1..20 of the working arrays into the carried state (and, with
// the arguments swapped, the carried state into the working arrays).
void CopyLayerArrays(const LayerSingles& FromSat, const LayerSingles& FromSW, LayerSingles& ToSat,
                     LayerSingles& ToSW);

// Checks the day's water budget of the profile, pond, mulch and snow against
// rain, irrigation, evaporation, transpiration, runoff, deep drainage and
// drain flow; reports a difference above 0.0001 cm as a warning.
void W_MassBalance(const SoilProfile& Profile, float MulchStart, float PondStart, float Rain,
                   float SnowStart, float SWStart);

}  // namespace kelvo::soil
