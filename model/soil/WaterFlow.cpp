// Drainage, upward flow, crop water stress, the end-of-day copy of the water
// state and the water mass balance of the daily water balance. See WaterBal.h.
#include <algorithm>
#include <cmath>

#include "foundation/Calendar.h"
#include "foundation/Numeric.h"
#include "model/soil/SoilInt.h"
#include "model/soil/WaterBal.h"

namespace kelvo::soil {

namespace {

// Share of a layer's drainable water that drains today, lowered by the
// inflow from above: 1 - ln(inflow + 1) / ln(SWCN + 1) while the inflow is
// below the conductivity, else 0. A layer without conductivity (or an inflow
// that has no logarithm) drains nothing.
float InflowFactor(float inflow, float swcn) {
  if (!(inflow < swcn)) return 0;
  if (swcn <= 0 || inflow <= -1) return 0;
  return static_cast<float>(1.0 - std::log(static_cast<double>(inflow) + 1.0) /
                                      std::log(static_cast<double>(swcn) + 1.0));
}

// The tile drain takes water from the back-up that has reached the drain
// layer D: its flow rises with the height of the saturated zone above the
// drain. Lowers Excess and flowd(D) by the drain flow; a flow below 0.01 cm
// per day (or no valid spacing) sets the drain to 0 for the rest of the day.
void TileDrain(SoilProfile& p, float DrainSpacing, const LayerSingles& DrainedSW, float& Excess) {
  const int D = p.DrainLayer;
  // The room of the drain layer stands for every layer the zone rises into.
  const float Room = (p.SATToday[D] - DrainedSW[D]) * p.Thick[D];
  float Stored = 0;
  float H = 0;
  int j = D;
  while (Room + Stored < Excess && j > 0) {
    Stored = Stored + Room;
    H = H + p.Thick[j];
    --j;
  }
  if (Room > 0)
    H = static_cast<float>(H + (static_cast<double>(Excess) - Stored) * p.Thick[j] / Room);

  if (DrainSpacing > 0) {
    p.DrainOutflow =
        static_cast<float>(p.SWCN[D] * static_cast<double>(H) / (DrainSpacing * 100.0));
  } else {
    SoilWarning(MessageField("Drain spacing is 0 or less on " + CurrentDate.DateText +
                             ": no drain flow [downflow]"));
    p.DrainOutflow = 0;
  }
  if (p.DrainOutflow < 0.01f) {
    p.DrainOutflow = 0;
  } else if (Excess > p.DrainOutflow) {
    Excess = Excess - p.DrainOutflow;
    p.flowd[D] = p.flowd[D] - p.DrainOutflow;
  } else {
    p.DrainOutflow = Excess;
    p.flowd[D] = p.flowd[D] - Excess;
    Excess = 0;
  }
}

// Backs up the outflow of layer L above its saturated conductivity: the
// excess fills the room of L and the layers above, goes through the tile
// drain when it reaches the drain layer, and what reaches the surface lowers
// the infiltration and joins the pond (above PondMax, the runoff).
void BackUp(SoilProfile& p, int L, float DrainSpacing, LayerSingles& DrainedSW) {
  float Excess = p.flowd[L] - p.SWCN[L];
  int k = L;
  while (Excess > 0) {
    if (k == 0) {
      p.Infiltration = std::max(0.0f, p.Infiltration - Excess);
      p.flowd[0] = p.Infiltration;
      p.Pond = p.Pond + Excess;
      if (p.Pond > p.PondMax) {
        p.RunoffToday = p.RunoffToday + p.Pond - p.PondMax;
        p.Pond = p.PondMax;
      }
      Excess = 0;
    } else if (p.DrainOutflow < 0 && k == p.DrainLayer) {
      TileDrain(p, DrainSpacing, DrainedSW, Excess);
    } else {
      const float Room = (p.SATToday[k] - DrainedSW[k]) * p.Thick[k];
      p.flowd[k] = p.flowd[k] - Excess;
      if (k == L) p.flowd[L] = p.SWCN[L];
      if (Room >= Excess) {
        DrainedSW[k] = DrainedSW[k] + Excess / p.Thick[k];
        Excess = 0;
      } else {
        Excess = Excess - Room;
        DrainedSW[k] = p.SATToday[k];
      }
      if (p.flowd[k] < -0.0001f) {
        SoilWarning(MessageField("negative flowd on " + CurrentDate.DateText + " layer " +
                                 Format(k, "#0") + " : " + Format(p.flowd[k], "##.#####") +
                                 " cm [downflow]"));
      }
      --k;
    }
  }
}

}  // namespace

void downflow(SoilProfile& Profile, float DrainSpacing, LayerSingles& LayerChange) {
  SoilProfile& p = Profile;
  const int NL = p.NL;
  LayerSingles DrainedSW;

  p.flowd[0] = std::max(p.Infiltration, 0.0f);
  p.DrainOutflow = -99;  // the drain has not run today
  for (int L = 1; L <= NL; ++L) {
    DrainedSW[L] = p.SWToday[L] + p.flowd[L - 1] / p.Thick[L];
    if (DrainedSW[L] <= p.DUL[L]) {
      p.flowd[L] = 0;
      continue;
    }
    const float f = InflowFactor(p.flowd[L - 1], p.SWCN[L]);
    if (DrainedSW[L] > p.SATToday[L]) {
      const float d = (p.SATToday[L] - p.DUL[L]) * f * p.DrainCoef[L];
      p.flowd[L] = (DrainedSW[L] - p.SATToday[L] + d) * p.Thick[L];
      DrainedSW[L] = p.SATToday[L] - d;
    } else {
      const float d = (DrainedSW[L] - p.DUL[L]) * f * p.DrainCoef[L];
      p.flowd[L] = d * p.Thick[L];
      DrainedSW[L] = DrainedSW[L] - d;
    }
    p.flowd[L] = std::max(0.0f, p.flowd[L]);
    BackUp(p, L, DrainSpacing, DrainedSW);
  }
  for (int i = 0; i <= NL; ++i) LayerChange[i] = DrainedSW[i] - p.SWToday[i];
  p.DrainOutflow = std::max(p.DrainOutflow, 0.0f);
  p.CumDrainOutflow = p.CumDrainOutflow + p.DrainOutflow;
}

namespace {

// Takes the potential evaporation eso from a surface store (pond or mulch)
// first; returns what the store gave.
float EvaporateStore(float& store, float& eso) {
  if (!(store > 0)) return 0;
  if (store >= eso) {
    const float evap = eso;
    store = store - eso;
    eso = 0;
    return evap;
  }
  eso = eso - store;
  const float evap = store;
  store = 0;
  return evap;
}

// Moves water above saturation down from layer L (out of the bottom as deep
// drainage) and fills deficits below air dryness from the layers below.
void Cascades(SoilProfile& p, int L) {
  const int NL = p.NL;
  int k = L;
  while (p.SWToday[k] > p.SATToday[k]) {
    if (k < NL) {
      p.SWToday[k + 1] =
          p.SWToday[k + 1] + (p.SWToday[k] - p.SATToday[k]) * p.Thick[k] / p.Thick[k + 1];
      p.SWToday[k] = p.SATToday[k];
      ++k;
    } else {
      p.flowd[NL] = p.flowd[NL] + (p.SWToday[NL] - p.SATToday[NL]) * p.Thick[NL];
      p.SWToday[NL] = p.SATToday[NL];
    }
  }
  k = L;
  while (p.SWToday[k] < p.AirDry[k] && k < NL) {
    p.SWToday[k + 1] =
        p.SWToday[k + 1] - (p.AirDry[k] - p.SWToday[k]) * p.Thick[k] / p.Thick[k + 1];
    p.SWToday[k] = p.AirDry[k];
    ++k;
  }
}

}  // namespace

void upflow(SoilProfile& Profile, float& eso, float PotUptake, const LayerSingles& LayerChange,
            const LayerSingles& RootUptakeRate) {
  SoilProfile& p = Profile;
  const int NL = p.NL;
  LayerSingles swdifu;
  LayerSingles dSW;
  p.FlowUp.Fill(0, NL, 0.0f);

  // Pond and mulch water evaporate first.
  const float EvapPond = EvaporateStore(p.Pond, eso);
  const float EvapMulch = EvaporateStore(p.mulchwat, eso);
  if (p.mulchwat < 0 || eso < 0) {
    SoilFatal(MessageField("mulchwat = " + Str(p.mulchwat) + "  eso = " + Str(eso)));
  }

  // Upward diffusion towards the surface, on the water contents before
  // drainage; wet layers below the first diffuse faster.
  float SumDifu = 0;
  for (int L = NL; L >= 1; --L) {
    swdifu[L] = (p.SWToday[L] - p.AirDry[L]) * p.EvapWeight[L];
    if (p.SWToday[L] > p.DUL[L] && L > 1) {
      const float wet = p.SATToday[L] - p.DUL[L];
      // Saturation at or below DUL leaves no range to scale in: the layer
      // counts as saturated.
      const double boost =
          wet != 0 ? 8.0 - 7.0 * (static_cast<double>(p.SATToday[L]) - p.SWToday[L]) / wet : 8.0;
      swdifu[L] = static_cast<float>(boost * swdifu[L]);
      if (swdifu[L] < 0) {
        SoilWarning(MessageField("swdifu(l) negative on " + CurrentDate.DateText + " : " +
                                 Format(swdifu[L], "##.######") + " cm3 cm-3[upflow]"));
      }
    }
    SumDifu = SumDifu + p.Thick[L] * swdifu[L];
  }

  // Soil evaporation: the diffusion, limited to the demand left.
  float r = 1;
  if (eso > 0) {
    if (SumDifu > eso) {
      r = eso / SumDifu;
      p.SoilEvap = EvapPond + eso + EvapMulch;
    } else {
      p.SoilEvap = EvapPond + SumDifu + EvapMulch;
    }
  } else {
    p.SoilEvap = EvapMulch + EvapPond;
  }
  if (p.SoilEvap < 0) {
    SoilWarning(MessageField("Soil evaporation negative on " + CurrentDate.DateText + " : " +
                             Format(p.SoilEvap, "##.######") + " cm [upflow]"));
  }

  // Transpiration: the roots' potential uptake, limited to the potential
  // transpiration left after soil evaporation.
  float s = 0;
  p.ep = 0;
  if (PotUptake > 0) {
    if (p.PotTransp > p.SoilEvap) p.PotTransp = p.PotTransp - p.SoilEvap;
    if (PotUptake > p.PotTransp) {
      s = p.PotTransp / PotUptake;
      p.ep = p.PotTransp;
    } else {
      s = 1;
      p.ep = PotUptake;
    }
  }
  if (p.ep < 0) {
    SoilWarning(MessageField("ep is negative on " + CurrentDate.DateText + " : " +
                             Format(p.ep, "##.######") + " cm [upflow]"));
  }

  // Apply drainage, evaporation and uptake, bottom layer first.
  p.FlowUp[NL] = 0;
  for (int L = NL; L >= 1; --L) {
    dSW[L] = LayerChange[L] - r * swdifu[L] - s * RootUptakeRate[L];
    p.RootUptake[L] = s * RootUptakeRate[L] * p.Thick[L];
    p.FlowUp[L - 1] = p.FlowUp[L] + r * swdifu[L] * p.Thick[L];
    if (eso == 0 && L == 1) {
      // Pond and mulch met the demand: the diffusion only moves water up
      // into layer 1.
      dSW[1] = dSW[1] + p.FlowUp[0] / p.Thick[1];
      p.FlowUp[0] = 0;
    }
    p.SWToday[L] = p.SWToday[L] + dSW[L];
    Cascades(p, L);
    if (p.SWToday[L] < p.AirDry[L]) {
      SoilWarning(MessageField("SW BELOW AIR DRY on " + CurrentDate.DateText + " layer " +
                               Format(L, "#0") + " : " + Format(p.SWToday[L], "#.##") +
                               " cm3 cm-3 [upflow]"));
    }
  }
}

void WaterStress(int CropDays, float ep, float PotTransp, float& Factor) {
  if (PotTransp <= 0 || CropDays < 1) {
    Factor = 1;
  } else {
    Factor = std::min(1.0f, ep / PotTransp);
  }
}

void CopyLayerArrays(const LayerSingles& FromSat, const LayerSingles& FromSW, LayerSingles& ToSat,
                     LayerSingles& ToSW) {
  for (int i = 1; i <= kMaxLayers; ++i) {
    ToSat[i] = FromSat[i];
    ToSW[i] = FromSW[i];
  }
}

void W_MassBalance(const SoilProfile& Profile, float MulchStart, float PondStart, float Rain,
                   float SnowStart, float SWStart) {
  const SoilProfile& p = Profile;
  double SWNow = 0;
  for (int i = 0; i <= p.NL; ++i) SWNow += static_cast<double>(p.SWToday[i]) * p.Thick[i];
  const double sum = static_cast<double>(Rain) + SWStart + PondStart + MulchStart + SnowStart +
                     p.IrrigToday - SWNow - p.Pond - p.mulchwat - p.SoilEvap - p.ep -
                     p.RunoffToday - p.flowd[p.NL] - p.DrainOutflow - p.Snow;
  const float Error = static_cast<float>(sum);
  if (std::fabs(Error) > 0.0001f) {
    SoilWarning(MessageField("Water Balance Error on " + CurrentDate.DateText + " : " +
                             Format(Error, "##.######") + " cm [W_MassBalance]"));
  }
}

}  // namespace kelvo::soil
