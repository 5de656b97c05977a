// Soil temperature by simulation layer: the thermal properties and starting
// profile of a run (InitSoilTemp) and the daily implicit heat-flow step
// (SoilTemp) between a surface temperature made from the day's weather and a
// deep boundary that follows the annual temperature wave. The run driver
// calls InitSoilTemp once before the first day and SoilTemp every day after
// the water balance.
#pragma once

#include "model/soil/SoilProfile.h"

namespace kelvo::soil {

// Sets the heat-conduction terms CondA..CondE of every layer from bulk
// density, organic carbon, sand and clay, the damping depth of the annual
// wave, and the starting profile STPrev of day DOY (the run passes 0): a
// surface value from the annual wave, the deep boundary at 5 cm below the
// profile, and the layers in between interpolated by depth.
//  Amp, Tav  annual amplitude and mean of the air temperature [C]
//  Lat       latitude [degrees, south negative]; the south shifts DOY by 182
// A profile whose mean bulk density gives no damping depth is a fatal report;
// DampDepth then stays 0 and SoilTemp leaves the profile alone.
void InitSoilTemp(SoilProfile& Profile, float Amp, float Tav, float Lat, int DOY);

// Advances the soil temperature by one day: ST(1) from the day's weather,
// ST(NL+1) from the annual wave 5 cm below the profile, and layers 2..NL
// from an implicit conduction step on yesterday's water contents SW. Writes
// ST(1..NL+1), STPrev(2..NL), Thick(NL+1) = 5, and TDay and TNight [C].
// A one-layer profile has nothing to solve; with two layers, layer 2 takes
// both the surface and the deep boundary.
//  DayLength  hours of daylight [h]; Srad [MJ m-2 d-1]; Tmin, Tmax [C]
void SoilTemp(SoilProfile& Profile, int DOY, float DayLength, float Lat, float Tmin, float Tmax,
              float Srad, float Amp, float Tav, float& TDay, float& TNight);

}  // namespace kelvo::soil
