// The simple crop model: thermal-time development, an S-shaped leaf area
// curve with a senescence decline, radiation-use biomass growth and a fixed
// root/shoot split, advanced one day at a time on the SimpleCrop record; and
// the check of environmental extremes (killing frost, stalled development)
// that both crop models make at the end of their day. The run's day loop
// calls SimpleCropDay; the end-of-day integration calls SimpleCropEndOfDay.
#pragma once

#include <string>

#include "model/data/SimpleCrop.h"

namespace kelvo::crop {

// The day's thermal time [C d]: the mean temperature above TbaseDev, with
// the maximum held to ToptDev, times PhotoFac and the smallest of 1,
// DrghtFac / 0.2, NitroFac / 0.2, PhosFac / 0.2, HeatFac and ColdFac: water
// and nutrient stress slow development only below a factor of 0.2. 0 when
// Tmax is below TbaseDev.
float ThermalTime(float ColdFac, float DrghtFac, float HeatFac, float NitroFac, float PhotoFac,
                  float PhosFac, float TbaseDev, float Tmax, float Tmin, float ToptDev);

// Adds the thermal time to TTAccum; true on the day TTAccum reaches TTtoGerm
// (TTAccum then restarts at 0, TTtoEmerge = EmgInter + EmgSlope x SDepth, and
// Stopped is set when germination and emergence need more than TTtoMatr).
bool Germinate(float dTT, float EmgInter, float EmgSlope, bool& Stopped, float SDepth,
               float& TTAccum, float& TTtoEmerge, float TTtoGerm, float TTtoMatr);

// Adds the thermal time to TTAccum; true (TTAccum back to 0) on the day it
// reaches TTtoEmerge.
bool Emerge(float dTT, float& TTAccum, float TTtoEmerge);

// Leaf area index at relative thermal time x (at most 1): LAImax x x / (x +
// exp(a - b x)) up to relTT@Sn, then the smaller of yesterday's LAI and
// LAImax x ((1.001 - x) / (1 - Sn))^SnParLAI. A senescence start of 1 or more
// is a fatal report (the decline is then 0).
float LaiCurve(float LAImax, float LAIYesterday, float LaiCoefA, float LaiCoefB, float x,
               float relTT_Sn, float SnParLAI);

// Radiation use efficiency [g MJ-1]: RUEmax before relTT@Sn, then declining
// like the leaf area with SnParRUE.
float RueDecline(float RUEmax, float RueYesterday, float x, float relTT_Sn, float SnParRUE);

// The day's biomass growth [g m-2]: RUE x half the radiation x the share
// intercepted with k = 1.5 - 0.768 ((RowSpc / 100)^2 PPop)^0.1, times the
// smallest of the drought, heat, cold, N and P factors; never below 0.
float DailyBiomass(float ColdFac, float DrghtFac, float HeatFac, float LAI, float NitroFac,
                   float PhosFac, float PPop, float RUE, float RowSpc, float Srad);

// Splits the day's growth: RootShare = 1.5 r^2 - 1.9 r + 0.8 (r = RelTT at
// the start of the day), 0.9 of the root share to the roots, the shoot share
// to the shoot; the last tenth of the root share goes to neither.
void PartitionGrowth(float growth, float& RootShare, float& RootGrowthToday, float& RootWt,
                     float& ShootWt, float RelTT);

// True once the relative thermal time reaches 1.
bool IsMature(float relTT);

// One crop day of a growing simple crop (the driver has set DrghtFac):
// development, germination and emergence, then the leaf area, biomass and
// its split, maturity, and last the environmental extremes. Srad [MJ m-2
// d-1], Tmax and Tmin [C]. A TTtoMatr not above 0 (which planting refuses) is
// a fatal report and the crop is stopped.
void SimpleCropDay(data::SimpleCrop& crop, int& SlowDevDays, float Srad, float Tmax, float Tmin);

// End of the crop's day: RelTT advances by dThrTime / TTtoMatr (0.001 when
// TTtoMatr is not above 0), the root loss leaves RootWt, and today's LAI and
// RUE become yesterday's.
void SimpleCropEndOfDay(data::SimpleCrop& crop, float RootLoss);

// The crop's ending by extremes, checked at the end of every crop day.
// Frost: "S" when Tmin is -1 C or below after the start of senescence (RelTT
// above relTT@Sn); "C" when Tmin is -1 C or below in stage 4. Slowed
// development (both): the 20th day in a row with a development rate of 0.1
// or less. Each stops the crop (stop flag) with a warning; any other model
// letter changes nothing.
void EnvironmentalExtremes(const std::string& model, int& SlowDevDays, float DevRate,
                           bool& StopFlag, float Tmin, float RelTT, float RelTTSn, int& Stage);

}  // namespace kelvo::crop
