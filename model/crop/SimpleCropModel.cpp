// The simple crop model's daily step and the environmental extremes shared
// with the complex crop.
#include "model/crop/SimpleCropModel.h"

#include <algorithm>
#include <cmath>

#include "foundation/Calendar.h"
#include "foundation/RunLog.h"

namespace kelvo::crop {

// Advances a simple crop by one day: temperature becomes thermal time, which drives germination,
// then emergence, then leaf area and biomass split between root and shoot. SimpleCropDay runs
// these steps on the crop record, and SimpleCropEndOfDay must follow once per day, because it
// moves RelTT on and stores the LAI and RadUseEf that limit the next day's values during
// senescence. The check of extremes is shared with the complex crop and can stop either.
float ThermalTime(float ColdFac, float DrghtFac, float HeatFac, float NitroFac, float PhotoFac,
                  float PhosFac, float TbaseDev, float Tmax, float Tmin, float ToptDev) {
  if (Tmax < TbaseDev) return 0.0f;
  float T;
  if (Tmin >= TbaseDev) {
    // Both temperatures are held to ToptDev. With base 8, optimum 30, Tmin 20 and Tmax 36, T is
    // (30 + 20) / 2 = 25, which gives 17 before the factors.
    T = Tmax <= ToptDev ? (Tmin + Tmax) / 2.0f : (ToptDev + std::min(Tmin, ToptDev)) / 2.0f;
  } else {
    // The base stands in for a colder minimum, so a cold night cannot cancel the day's warmth:
    // base 8, Tmin 2 and Tmax 20 give T = 14.
    T = (TbaseDev + std::min(ToptDev, Tmax)) / 2.0f;
  }
  // Water, nitrogen and phosphorus stress slow development only once their
  // factor falls below 0.2, while growth (DailyBiomass) takes each factor
  // whole: a stressed crop grows less in a season of about the same length,
  // rather than as much over a longer one.
  const float factor = std::min({1.0f, DrghtFac / 0.2f, NitroFac / 0.2f, PhosFac / 0.2f,
                                 HeatFac, ColdFac});
  // PhotoFac multiplies outside the minimum, so it slows development in addition to the worst
  // stress. A DrghtFac of 0.1 halves the result; one of 0.5 is capped at 1.
  return (T - TbaseDev) * PhotoFac * factor;
}

bool Germinate(float dTT, float EmgInter, float EmgSlope, bool& Stopped, float SDepth,
               float& TTAccum, float& TTtoEmerge, float TTtoGerm, float TTtoMatr) {
  TTAccum += dTT;
  if (TTAccum < TTtoGerm) return false;
  // Thermal time beyond the threshold is dropped: 45 plus 10 against a TTtoGerm of 50 starts
  // emergence from 0, not 5.
  TTAccum = 0;
  TTtoEmerge = EmgInter + EmgSlope * SDepth;
  // The crop is stopped here, yet the function still returns true for the germination.
  if (TTtoEmerge + TTtoGerm > TTtoMatr) Stopped = true;
  return true;
}

bool Emerge(float dTT, float& TTAccum, float TTtoEmerge) {
  TTAccum += dTT;
  if (TTAccum >= TTtoEmerge) {
    TTAccum = 0;
    return true;
  }
  return false;
}

namespace {

// The senescence decline ((1.001 - x) / (1 - Sn))^exponent; a start of
// senescence at 1 or later cannot decline and is a fatal report.
float SenescenceDecline(float x, float Sn, float exponent) {
  if (Sn >= 1.0f) {
    ReportError(true, "Relative TT at start of senescence must be < 1 [cropSimp]");
    return 0.0f;
  }
  // 1.001 keeps the base above zero at x = 1, where a negative base with a fractional exponent
  // would give NaN. With Sn = 0.6 the base there is 0.0025.
  return std::pow((1.001f - x) / (1.0f - Sn), exponent);
}

}  // namespace

float LaiCurve(float LAImax, float LAIYesterday, float LaiCoefA, float LaiCoefB, float x,
               float relTT_Sn, float SnParLAI) {
  if (x <= relTT_Sn) {
    const float denominator = x + std::exp(LaiCoefA - LaiCoefB * x);
    const float relLAI = denominator > 0 ? x / denominator : 0.0f;
    return LAImax * relLAI;
  }
  // Taking the smaller value keeps leaf area from growing back once senescence has begun.
  return std::min(LAIYesterday, LAImax * SenescenceDecline(x, relTT_Sn, SnParLAI));
}

float RueDecline(float RUEmax, float RueYesterday, float x, float relTT_Sn, float SnParRUE) {
  if (x < relTT_Sn) return RUEmax;
  return std::min(RueYesterday, RUEmax * SenescenceDecline(x, relTT_Sn, SnParRUE));
}

float DailyBiomass(float ColdFac, float DrghtFac, float HeatFac, float LAI, float NitroFac,
                   float PhosFac, float PPop, float RUE, float RowSpc, float Srad) {
  const float rowM = RowSpc * 0.01f;  // row spacing [m]
  // Rows of 50 cm with 4 plants per m2 give 0.25 x 4 = 1, so k = 0.732; a larger product lowers k.
  const float k = 1.5f - 0.768f * std::pow(rowM * rowM * PPop, 0.1f);
  const float potential = RUE * 0.5f * Srad * (1.0f - std::exp(-k * LAI));
  // Only the worst factor counts, not the product: 0.5 and 0.8 give 0.5, not 0.4.
  return std::max(0.0f, potential * std::min({DrghtFac, HeatFac, ColdFac, NitroFac, PhosFac}));
}

void PartitionGrowth(float growth, float& RootShare, float& RootGrowthToday, float& RootWt,
                     float& ShootWt, float RelTT) {
  // The share falls from 0.8 at RelTT 0 to about 0.2 near 0.63, then rises to 0.4 at 1. Growth of
  // 10 at RelTT 0 adds 7.2 to the roots and 2 to the shoot.
  RootShare = 1.5f * RelTT * RelTT - 1.9f * RelTT + 0.8f;
  RootGrowthToday = RootShare * growth * 0.9f;
  RootWt += RootGrowthToday;
  ShootWt += (1.0f - RootShare) * growth;
}

bool IsMature(float relTT) { return relTT >= 1.0f; }

void SimpleCropDay(data::SimpleCrop& c, int& SlowDevDays, float Srad, float Tmax, float Tmin) {
  if (c.TTtoMatr <= 0) {
    // Planting refuses such a crop; a record changed behind its back stops here.
    ReportError(true, "Thermal time to maturity must be > 0 [cropSimp]");
    c.Stopped = true;
    return;
  }
  // Counting comes before the emergence test, so the day of emergence stays 0 and the next day is
  // 1. The value -1 marks a crop not yet emerged.
  if (c.DaysSinceEmergence >= 0) ++c.DaysSinceEmergence;
  c.dThrTime = ThermalTime(c.ColdFac, c.DrghtFac, c.HeatFac, c.NitroFac, c.PhotoFac, c.PhosFac,
                           c.TbaseDev, Tmax, Tmin, c.ToptDev);
  if (c.dThrTime > 0) {
    // A day takes one branch only: emergence cannot fall on the day of germination, and growth
    // starts the day after emergence.
    if (c.DaysSinceEmergence == -1) {
      if (!c.Germinated) {
        c.Germinated = Germinate(c.dThrTime, c.EmgInter, c.EmgSlope, c.Stopped, c.SDepth, c.TTAccum,
                                 c.TTtoEmerge, c.TTtoGerm, c.TTtoMatr);
      } else if (Emerge(c.dThrTime, c.TTAccum, c.TTtoEmerge)) {
        c.DaysSinceEmergence = 0;
      }
    } else {
      // x includes today's thermal time, while PartitionGrowth gets RelTT as it stood at the start
      // of the day. The cap at 1 protects the senescence power.
      const float x = std::min(1.0f, c.RelTT + c.dThrTime / c.TTtoMatr);
      c.LAI = LaiCurve(c.LAImax, c.LAIYesterday, c.LaiCoefA, c.LaiCoefB, x, c.relTT_Sn, c.SnParLAI);
      c.RadUseEf = RueDecline(c.RUEmax, c.RueYesterday, x, c.relTT_Sn, c.SnParRUE);
      c.dBiomass = DailyBiomass(c.ColdFac, c.DrghtFac, c.HeatFac, c.LAI, c.NitroFac, c.PhosFac,
                                c.PPop, c.RadUseEf, c.RowSpc, Srad);
      PartitionGrowth(c.dBiomass, c.RootShare, c.RootGrowthToday, c.RootWt, c.ShootWt, c.RelTT);
      c.Mature = IsMature(c.RelTT + c.dThrTime / c.TTtoMatr);
    }
  }
  // The "S" branch does not read the stage; the reference parameter just needs a variable.
  int stage = 0;
  EnvironmentalExtremes("S", SlowDevDays, c.dThrTime, c.Stopped, Tmin, c.RelTT, c.relTT_Sn, stage);
}

void SimpleCropEndOfDay(data::SimpleCrop& c, float RootLoss) {
  // Emergence is not tested, so thermal time spent on germination and emergence also counts
  // towards maturity.
  c.RelTT += c.TTtoMatr > 0 ? c.dThrTime / c.TTtoMatr : 0.001f;
  c.RootWt -= RootLoss;
  c.LAIYesterday = c.LAI;
  c.RueYesterday = c.RadUseEf;
}

void EnvironmentalExtremes(const std::string& model, int& SlowDevDays, float DevRate,
                           bool& StopFlag, float Tmin, float RelTT, float RelTTSn, int& Stage) {
  std::string text;
  if (model == "S") {
    text = " Simple crop model stopped on ";
    if (Tmin <= -1.0f && RelTT > RelTTSn) {
      StopFlag = true;
      ReportError(false, text + CurrentDate.DateText + " due to frost.");
    }
  } else if (model == "C") {
    text = " Complex crop model stopped on ";
    if (Stage == 4 && Tmin <= -1.0f) {
      StopFlag = true;
      ReportError(false, text + CurrentDate.DateText + " due to frost.");
    }
  } else {
    // Returns before the counter below is touched.
    return;
  }
  if (DevRate > 0.1f) {
    // One day above 0.1 clears the count, so 19 slow days followed by a faster one start again
    // from 0.
    SlowDevDays = 0;
  } else {
    ++SlowDevDays;
    if (SlowDevDays >= 20) {
      StopFlag = true;
      ReportError(false, text + CurrentDate.DateText + " due to slowed development.");
    }
  }
}

}  // namespace kelvo::crop
