// The daily water balance driver with snow, mulch interception, potential
// evaporation, runoff and infiltration; drainage and upward flow are in
// WaterFlow.cpp. See WaterBal.h.
#include <algorithm>
#include <cmath>

#include "foundation/Calendar.h"
#include "foundation/Numeric.h"
#include "model/soil/SoilInt.h"
#include "model/soil/Tillage.h"
#include "model/soil/WaterBal.h"

namespace kelvo::soil {

namespace {

// Hours of a day: a daily conductivity over it is the hourly one [cm h-1].
constexpr float kHoursPerDay = 24.0f;
// Pond depth below which the surface counts as dry [cm].
constexpr float kNoPond = 0.000001f;

// Spreads the day's rain over the 24 hours in the proportion of the hourly
// values. Negative hourly values count as 0; hourly values that give no
// pattern (sum 0 or less) while rain reaches the surface are replaced by an
// even spread. Both replacements are reported.
void SpreadRainOverHours(HourlySingles& RainByHour, float DayRain) {
  bool negative = false;
  for (int h = 1; h <= 24; ++h) {
    if (RainByHour[h] < 0) {
      RainByHour[h] = 0;
      negative = true;
    }
  }
  if (negative) {
    SoilWarning(
        MessageField("Negative hourly rain taken as 0 on " + CurrentDate.DateText + " [watbal]"));
  }
  const double Sum = SumSingles(RainByHour, 1, 24);
  if (Sum > 0) {
    for (int h = 1; h <= 24; ++h) {
      RainByHour[h] = static_cast<float>(DayRain * RainByHour[h] / Sum);
    }
  } else {
    if (DayRain > 0) {
      SoilWarning(MessageField("Hourly rain sums to 0 on " + CurrentDate.DateText +
                               ": rain spread evenly over the day [watbal]"));
    }
    RainByHour.Fill(DayRain / kHoursPerDay);
  }
}

// Runoff and infiltration of a day without hourly rain: a share of the water
// above PondMax runs off, rising with the month's storm intensity and the
// surface conductivity; infiltration is limited by the conductivity.
void DailyRunoffAndInfiltration(const MonthlySingles& StormIntensity, SoilProfile& p,
                                float DayRain) {
  const float x = ArrayMax(-10.0, StormIntensity[CurrentDate.Month] * p.SWCN[1] - 0.3);
  const double f = std::min(1.0, std::exp(static_cast<double>(x)));
  p.RunoffToday = ArrayMax((DayRain + p.Pond - p.PondMax) * f, 0.0);
  p.Infiltration = std::min(DayRain + p.Pond - p.RunoffToday, p.SWCN[1]);
  p.Pond = DayRain + p.Pond - p.RunoffToday - p.Infiltration;
}

}  // namespace

void SnowMelt(float Tmax, float& Snow, float& DayRain, float& Melt) {
  Melt = 0;
  if (Tmax <= 1.0f) {
    Snow = Snow + DayRain;
    DayRain = 0;
    return;
  }
  Melt = std::min(static_cast<float>(0.4 * DayRain + Tmax / 10.0), Snow);
  Snow = Snow - Melt;
}

void calceo(float& PotET, float& PotTransp, float& eso, float LAI, float ResidueCover,
            float mulchwat, float Pond, float StationTerm, float Srad, float Tmax, float Tmin) {
  // Mean temperature [C] and latent heat divisor.
  const float T = static_cast<float>(0.5 * Tmax + 0.5 * Tmin);
  const float L = static_cast<float>(25.01 - T / 42.3);
  // Weighting of the radiation against the vapour-deficit term [-].
  float B = static_cast<float>(0.000149 * T * T + (0.598 - 0.00003 * StationTerm) - 0.017 * T);
  B = std::min(B, 1.0f);
  const float Rt = static_cast<float>((1.0 - B) * Srad * 0.63);
  // Saturation vapour pressure [kPa] and the day's deficit.
  auto satVap = [](double t) { return 0.611 * std::exp(17.27 * t / (t + 237.3)); };
  const float D = static_cast<float>(satVap(T) - satVap(Tmin));

  if (LAI > 0) {
    eso =
        static_cast<float>((Rt * std::exp(-0.4 * LAI) + 20.0 * B * D * std::exp(-0.75 * LAI)) / L);
    const double A = D > 0.5f ? 20.0 * B * (D - 0.5) : 0.0;
    PotTransp = static_cast<float>((Rt + A) * (1.0 - std::exp(-0.92 * LAI)) / L);
  } else {
    eso = static_cast<float>((Rt + 20.0 * B * D) / L);
    PotTransp = 0;
  }
  eso = std::max(0.0f, eso);
  PotTransp = std::max(0.0f, PotTransp);
  PotET = PotTransp + eso;

  // Pond and mulch water evaporate first (upflow); what they cannot meet is
  // left for the soil, less where residue covers it.
  if (mulchwat + Pond < eso) {
    eso = static_cast<float>(eso -
                             (static_cast<double>(mulchwat) + Pond) * (1.0 - 0.807 * ResidueCover));
    if (eso < 0) {
      SoilWarning(MessageField("Pot. soil evaporation negative on " + CurrentDate.DateText + " : " +
                               Format(eso, "##.######") + " cm [calceo]"));
    }
  }
}

float GreenAmptCapacity(float K, float Sat, float Theta, float CumInfil, float HourRain,
                        float Step) {
  if (Sat > Theta) {
    // Conductivity in mm per hour.
    const double k = K * 0.41666666;
    if (k <= 0) return 0;
    const float y = ArrayMax(-100.0, -10.0 * (static_cast<double>(CumInfil) + HourRain) /
                                         (std::sqrt(k) * 7.0 * (static_cast<double>(Sat) - Theta)));
    const double room = 1.0 - std::exp(static_cast<double>(y));
    // No infiltration yet and no rain: the capacity has no bound; the step's
    // conductivity stands for it.
    if (room <= 0) return static_cast<float>(static_cast<double>(K) * Step);
    const float rate = static_cast<float>(k / room);
    return static_cast<float>(Step * static_cast<double>(rate) / 0.41666666);
  }
  if (Sat == Theta) return static_cast<float>(static_cast<double>(K) * Step);
  return 0;
}

void InfiltrateHour(SoilProfile& Profile, float HourRain) {
  SoilProfile& p = Profile;
  const float R = HourRain;
  const bool noPond = std::fabs(p.Pond) < kNoPond;

  if (p.KInfil[1] / kHoursPerDay > R && noPond) {
    p.Infiltration = p.Infiltration + R;
    return;
  }
  if (R > 0) {
    const float F = GreenAmptCapacity(p.KInfil[1], p.SATToday[1], p.SWToday[1], p.Infiltration, R,
                                      1.0f / kHoursPerDay);
    float Excess = 0;
    float I;
    if (noPond && R < F) {
      I = R;
    } else {
      const float swcnHour = p.SWCN[1] / kHoursPerDay;
      if (swcnHour < F) {
        I = std::min(F, R + p.Pond);
      } else {
        // The pond's weight in the infiltration rate; none without storage.
        const double share = p.PondMax > 0 ? static_cast<double>(p.Pond) / p.PondMax : 0.0;
        I = static_cast<float>(
            std::min(F + share * share * (swcnHour - F), static_cast<double>(R) + p.Pond));
      }
      p.Pond = R + p.Pond - I;
      if (p.Pond < 0) {
        I = I + p.Pond;
        p.Pond = 0;
      }
      if (p.Pond > p.PondMax) {
        Excess = p.Pond - p.PondMax;
        p.Pond = p.PondMax;
      }
    }
    p.Infiltration = p.Infiltration + I;
    p.RunoffToday = p.RunoffToday + Excess;
  } else if (p.Pond > 0) {
    const float C = static_cast<float>((0.8 * p.SWCN[1] + 0.2 * p.KInfil[1]) / kHoursPerDay);
    if (C > p.Pond) {
      p.Infiltration = p.Infiltration + p.Pond;
      p.Pond = 0;
    } else {
      p.Infiltration = p.Infiltration + C;
      p.Pond = p.Pond - C;
    }
  }
}

void watbal(const MonthlySingles& StormIntensity, SoilProfile& Profile, int CropDays, float LAI,
            HourlySingles& RainByHour, float StationTerm, float Rain, float Srad,
            float DrainSpacing, const LayerSingles& RootUptakeRate, std::int16_t HourlyRainFlag,
            float Tmax, float Tmin, PoolArray& DecompFactor, const PoolArray& DecompSettled,
            const PoolArray& DecompTilled) {
  SoilProfile& p = Profile;
  const int NL = p.NL;

  // 1-2. Potential root uptake; the day's working water arrays and the start
  // values of the balance.
  float PotUptake = 0;
  LayerSingles LayerChange;
  for (int i = 0; i <= NL; ++i) PotUptake = PotUptake + p.Thick[i] * RootUptakeRate[i];
  double swStart = 0;
  for (int i = 0; i <= NL; ++i) {
    p.SATToday[i] = p.SAT[i];
    p.SWToday[i] = p.SW[i];
    swStart += static_cast<double>(p.SW[i]) * p.Thick[i];
  }
  const float SWStart = static_cast<float>(swStart);
  const float MulchStart = p.mulchwat;
  const float PondStart = p.Pond;
  const float SnowStart = p.Snow;

  // 3. Snow.
  float DayRain = Rain;
  float Melt = 0;
  SnowMelt(Tmax, p.Snow, DayRain, Melt);

  // 4-5. Surface residue and the water it intercepts.
  p.ResidueCover = static_cast<float>(1.0 - std::exp(-0.004 * p.ResidueMass));
  p.MulchCapacity = static_cast<float>(0.000385 * p.ResidueMass);
  if (DayRain > 0) {
    const float room = p.MulchCapacity - p.mulchwat;
    if (DayRain > room) {
      p.mulchwat = p.MulchCapacity;
      DayRain = DayRain - room;
    } else {
      p.mulchwat = p.mulchwat + DayRain;
      DayRain = 0;
    }
  }

  // 6. Potential evaporation and transpiration.
  float eso = 0;
  calceo(p.PotET, p.PotTransp, eso, LAI, p.ResidueCover, p.mulchwat, p.Pond, StationTerm, Srad,
         Tmax, Tmin);

  // 7-8. Runoff and infiltration.
  p.RunoffToday = 0;
  p.Infiltration = 0;
  if (DayRain > 0 || p.Pond > 0) {
    if (HourlyRainFlag != 0) {
      SpreadRainOverHours(RainByHour, DayRain);
      for (int h = 1; h <= 24; ++h) InfiltrateHour(p, RainByHour[h]);
      for (int i = 1; i <= NL; ++i) UpdateThermalByBD(p.BD, p.CondB, p.CondD, i);
    } else if (DayRain > 0) {
      DailyRunoffAndInfiltration(StormIntensity, p, DayRain);
      SettleTilledSoil(p, 0.5f / 24.0f, Rain, LAI, DecompFactor, DecompSettled, DecompTilled);
    } else {
      p.Infiltration = std::min(p.Pond, p.SWCN[1]);
      p.Pond = p.Pond - p.Infiltration;
    }
    if (p.Pond > p.PondMax) {
      p.RunoffToday = p.RunoffToday + p.Pond - p.PondMax;
      p.Pond = p.PondMax;
    }
    if (p.Pond < 0) {
      if (p.Pond <= -0.00001f) {
        SoilFatal(MessageField(" Negative ponding = " + Str(p.Pond) + " [watbal]"));
      } else {
        p.Pond = 0;
      }
    }
  }

  // 9-10. Snow melt and irrigation enter the soil without runoff.
  p.Infiltration = p.Infiltration + Melt;
  if (p.IrrigToday > 0) {
    p.Infiltration = p.Infiltration + p.IrrigToday;
    p.CumIrrig = static_cast<float>(p.CumIrrig + 10.0 * p.IrrigToday);
    p.IrrigCount = p.IrrigCount + 1;
  }

  // 11-12. Drainage, then evaporation, uptake and redistribution.
  downflow(p, DrainSpacing, LayerChange);
  upflow(p, eso, PotUptake, LayerChange, RootUptakeRate);

  // 13-14. Plant-extractable water and the crop's water stress.
  double extractable = 0;
  for (int i = 1; i <= NL; ++i) {
    extractable += std::max((static_cast<double>(p.SWToday[i]) - p.LL[i]) * p.Thick[i], 0.0);
  }
  p.ExtractableSW = static_cast<float>(extractable);
  WaterStress(CropDays, p.ep, p.PotTransp, p.WaterStressFactor);

  // 15-17. Deep drainage, the day's balance and the run totals.
  p.CumDrain = p.CumDrain + p.flowd[NL];
  W_MassBalance(p, MulchStart, PondStart, Rain, SnowStart, SWStart);
  p.CumEP = p.CumEP + p.ep;
  p.CumET = p.CumET + p.ep + p.SoilEvap;
  p.CumSoilEvap = p.CumSoilEvap + p.SoilEvap;
  p.CumRain = p.CumRain + Rain;
  p.IrrigToday = 0;
  p.CumRunoff = p.CumRunoff + p.RunoffToday;
}

}  // namespace kelvo::soil
