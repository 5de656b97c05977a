// Builds the simulation layers of a soil and completes the soil profile from
// the soil database's layers: checks, estimates of missing hydraulic
// properties (Saxton-style texture relations), unit changes, the mapping onto
// the simulation layers and the per-layer constants of the water balance.
#include "model/soil/SoilProfile.h"

#include <cmath>
#include <string>

#include "model/soil/SoilInt.h"
#include "model/soil/SoilMapping.h"

namespace kelvo::soil {

namespace {

constexpr float kImpossibleSand = -99.0f;  // Sand of a layer whose texture cannot be

std::string LayerText(int i) { return std::to_string(i); }

// Fatal checks on what the soil reader delivered: a soil without layers or
// with more than 20, a missing or non-rising bottom depth, a missing bulk
// density. Reports every problem found and returns false if there was one.
bool CheckSoilCanBeSimulated(const SoilProfile& p, std::string_view soilId) {
  const std::string soil = "Soil '" + std::string(soilId) + "'";
  if (p.NLIn < 1) {
    SoilFatal(MessageField(soil + " has no layers [InitSoilProfile]"));
    return false;
  }
  if (p.NLIn > kMaxLayers) {
    SoilFatal(MessageField(soil + " has more than 20 layers [InitSoilProfile]"));
    return false;
  }
  bool good = true;
  for (int i = 1; i <= p.NLIn; ++i) {
    const float above = i > 1 ? p.InZlyr[i - 1] : 0.0f;
    if (!(p.InZlyr[i] > 0) || !(p.InZlyr[i] > above)) {
      SoilFatal(MessageField(soil + ": layer " + LayerText(i) + " bottom " +
                             TextOf(p.InZlyr[i]) + " missing or not rising [InitSoilProfile]"));
      good = false;
    }
    if (!(p.InBD[i] > 0)) {
      SoilFatal(MessageField(soil + ": bulk density of layer " + LayerText(i) +
                             " missing [InitSoilProfile]"));
      good = false;
    }
  }
  return good;
}

// A missing value (below 0) of an input array becomes the stated default, with
// one warning for the field naming how many layers lacked it.
void DefaultMissing(SoilProfile& p, InputSingles& values, std::string_view field,
                    float fallback, std::string_view soilId) {
  int missing = 0;
  for (int i = 1; i <= p.NLIn; ++i) {
    if (values[i] < 0) {
      values[i] = fallback;
      ++missing;
    }
  }
  if (missing > 0) {
    SoilWarning(MessageField("Soil '" + std::string(soilId) + "': " + std::string(field) +
                             " missing in " + std::to_string(missing) + " layer(s), " +
                             TextOf(fallback) + " used [InitSoilProfile]"));
  }
}

// Estimates DUL and LL of input layer i from sand, clay, bulk density, stones
// and organic carbon; reports why when the estimate cannot be made.
void EstimateWaterLimits(SoilProfile& p, int i) {
  const std::string layer = LayerText(i);
  if (p.InClay[i] <= 0) {
    SoilWarning(MessageField("Clay cannot be 0 or negative:  Layer " + layer +
                             " % clay = " + TextOf(p.InClay[i])));
    return;
  }
  if (p.InSand[i] <= 0) {
    SoilWarning(MessageField("Sand cannot be 0 or negative:  Layer " + layer +
                             " % sand = " + TextOf(p.InSand[i])));
    return;
  }
  if (p.InBD[i] <= 0) {
    SoilWarning(MessageField("Bulk density cannot be 0 or negative:  Layer " + layer +
                             " bulk density = " + TextOf(p.InBD[i])));
    return;
  }
  if (p.InSilt[i] < 0) {
    // Without silt the sand content is unknown: the texture relation cannot
    // be used.
    SoilWarning(MessageField("Silt missing, DUL and LL not estimated:  Layer " + layer));
    return;
  }
  const double bd = p.InBD[i];
  p.InDUL[i] = static_cast<float>(0.186 * bd * std::pow(double(p.InSand[i]) / p.InClay[i], -0.141));
  p.InPAW[i] = static_cast<float>(0.132 - 0.0000025 * std::exp(0.105 * p.InSand[i]));
  if (p.InStones[i] >= 100) {
    SoilWarning(MessageField("Stones of 100 % or more ignored:  Layer " + layer));
  } else if (p.InStones[i] > 0) {
    const double f = (bd / 2.65) / (100.0 / p.InStones[i] - 1) + 1;
    p.InDUL[i] = static_cast<float>(p.InDUL[i] / f);
    p.InPAW[i] = static_cast<float>(p.InPAW[i] / f);
  }
  p.InDUL[i] = static_cast<float>(p.InDUL[i] + 0.01 * p.InOC[i]);
  p.InPAW[i] = static_cast<float>(p.InPAW[i] + 0.005 * p.InOC[i]);
  const float dulMax = static_cast<float>((1 - bd / 2.65) * 0.92 - 0.01);
  if (!(dulMax < p.InDUL[i])) {
    if (p.InDUL[i] - p.InPAW[i] < 0.01) {
      p.InLL[i] = 0.01f;
      p.InPAW[i] = p.InDUL[i] - p.InLL[i];
    } else {
      p.InLL[i] = p.InDUL[i] - p.InPAW[i];
    }
  } else {
    const float ll = p.InDUL[i] - p.InPAW[i];
    p.InLL[i] = ll > 0.01f ? ll : 0.01f;
    p.InDUL[i] = dulMax;
    p.InPAW[i] = p.InDUL[i] - p.InLL[i];
  }
}

// Checks, estimates and unit changes of input layer i (percentages become
// fractions at the end).
void PrepareInputLayer(SoilProfile& p, int i) {
  const std::string layer = LayerText(i);
  p.InSand[i] = 100 - p.InClay[i] - p.InSilt[i];
  if (p.InSand[i] + p.InClay[i] > 100) {
    SoilWarning(MessageField("Impossible combination of sand and clay:  Layer " + layer +
                             " % sand = " + TextOf(p.InSand[i]) + " % clay = " +
                             TextOf(p.InClay[i])));
  }
  if (p.InBD[i] > 2.65f) {
    SoilWarning(MessageField("Impossible bulk density:  Layer " + layer +
                             " bulk density = " + TextOf(p.InBD[i])));
  }
  if (p.InDUL[i] <= 0 || p.InLL[i] <= 0) EstimateWaterLimits(p, i);
  if (p.InSAT[i] <= 0) {
    if (p.InBD[i] <= 0) {
      SoilWarning(MessageField("Bulk density cannot be 0 or negative:  Layer " + layer +
                               " bulk density = " + TextOf(p.InBD[i])));
    } else {
      p.InSAT[i] = static_cast<float>((1 - p.InBD[i] / 2.65) * 0.92);
    }
  }
  if (p.InSWCN[i] < 0) {
    if (p.InDUL[i] <= 0 || p.InSAT[i] <= 0) {
      SoilWarning(MessageField("DUL and/or SAT are 0 or negative:  Layer " + layer +
                               " DUL = " + TextOf(p.InDUL[i]) + " SAT = " +
                               TextOf(p.InSAT[i])));
    } else {
      const double r = (double(p.InSAT[i]) - p.InDUL[i]) / p.InDUL[i];
      p.InSWCN[i] = static_cast<float>(37 * r * r);  // [cm d-1]
    }
  }
  if (p.InKInfil[i] <= 0) p.InKInfil[i] = p.InSWCN[i] / 10;
  if (p.InSWInit[i] <= 0) p.InSWInit[i] = (p.InLL[i] + p.InDUL[i]) / 2;
  p.InClay[i] = p.InClay[i] / 100;
  p.InSilt[i] = p.InSilt[i] / 100;
  p.InSand[i] = 1 - p.InClay[i] - p.InSilt[i];
}

// Water limits that are still missing after the estimate leave the water
// balance without a sound value: a fatal report per layer.
bool WaterLimitsKnown(const SoilProfile& p, std::string_view soilId) {
  bool good = true;
  for (int i = 1; i <= p.NLIn; ++i) {
    if (p.InDUL[i] <= 0 || p.InLL[i] <= 0) {
      SoilFatal(MessageField("Soil '" + std::string(soilId) + "': DUL/LL of layer " +
                             LayerText(i) + " missing, no estimate [InitSoilProfile]"));
      good = false;
    }
  }
  return good;
}

// Maps the 14 input properties onto the simulation layers, the deepest input
// value carried down.
void MapInputLayers(SoilProfile& p) {
  const InputSingles inBottoms = p.InZlyr;
  const LayerSingles outBottoms = p.LayerBottom;
  const auto map = [&](const InputSingles& in, LayerSingles& out) {
    lmatch(p.NLIn, inBottoms, in, p.NL, outBottoms, out, true);
  };
  map(p.InBD, p.BD);
  map(p.InDUL, p.DUL);
  map(p.InSWCN, p.SWCN);
  map(p.InKInfil, p.KInfil);
  map(p.InLL, p.LL);
  map(p.InOC, p.OC);
  map(p.InCaCo, p.CaCo);
  map(p.InTotN, p.TotN);
  map(p.InpH, p.pH);
  map(p.InSHF, p.SHF);
  map(p.InSAT, p.SAT);
  map(p.InSWInit, p.SW);
  map(p.InClay, p.Clay);
  map(p.InSilt, p.Silt);
}

// Geometry, evaporation weight, drainage coefficient and sand of layer i.
void DeriveLayerConstants(SoilProfile& p, int i) {
  const float dul = p.DUL[i];
  p.AirDry[i] = static_cast<float>(0.44 * dul * dul);
  p.LayerTop[i] = p.LayerBottom[i - 1];
  p.LayerMid[i] = (p.LayerBottom[i - 1] + p.LayerBottom[i]) / 2;
  p.Thick[i] = p.LayerBottom[i] - p.LayerBottom[i - 1];
  const float m = static_cast<float>(0.2 * dul - 2.04);
  const float k = static_cast<float>(0.25 * dul + 0.5);
  p.EvapWeight[i] = static_cast<float>(k * std::pow(double(p.LayerMid[i]), double(m)));
  p.DrainCoef[i] = static_cast<float>(0.85 - 2.624 * dul + 2.96 * dul * dul);
  if (p.Clay[i] < 0 || p.Silt[i] < 0 || p.Clay[i] + p.Silt[i] > 1) {
    p.Sand[i] = kImpossibleSand;
    SoilWarning(MessageField("Check LAYER, CLAY and SILT %: " + LayerText(i) + " " +
                             TextOf(double(p.Clay[i]) * 100) + " " +
                             TextOf(double(p.Silt[i]) * 100)));
  } else {
    p.Sand[i] = 1 - p.Clay[i] - p.Silt[i];
  }
}

}  // namespace

StandardBottoms StandardLayerBottoms() {
  StandardBottoms b;
  const float firstBottoms[] = {0, 2, 7, 15, 26, 40, 57, 77};
  for (int i = 0; i <= 7; ++i) b[i] = firstBottoms[i];
  for (int i = 8; i <= kMaxLayers; ++i) b[i] = static_cast<float>(75 + 25 * (i - 7));
  return b;
}

void SetSimLayers(int count, const StandardBottoms& standard, float depth,
                  LayerSingles& bottoms, LayerSingles& thick, int& nl) {
  for (int i = 1; i <= kMaxLayers; ++i) {
    bottoms[i] = 0;
    thick[i] = 0;
  }
  bottoms[0] = 0;
  if (!(depth > 0)) {
    nl = 0;
    return;
  }
  if (depth > standard[count]) {
    for (int i = 1; i <= count; ++i) {
      bottoms[i] = standard[i];
      thick[i] = bottoms[i] - bottoms[i - 1];
    }
    nl = count;
    return;
  }
  int i = 1;
  while (depth > standard[i] && i < count) {
    bottoms[i] = standard[i];
    thick[i] = bottoms[i] - bottoms[i - 1];
    ++i;
  }
  bottoms[i] = depth;
  thick[i] = bottoms[i] - bottoms[i - 1];
  if (i >= 2 && static_cast<float>(0.75 * thick[i - 1]) > thick[i]) {
    const float even = (thick[i - 1] + thick[i]) / 2;
    thick[i] = even;
    thick[i - 1] = even;
    bottoms[i - 1] = bottoms[i - 2] + thick[i - 1];
  }
  nl = i;
}

bool InitSoilProfile(SoilProfile& p, std::string_view soilId) {
  if (!CheckSoilCanBeSimulated(p, soilId)) return false;
  const StandardBottoms standard = StandardLayerBottoms();

  p.WaterStressFactor = 1.0f;
  p.PotTransp = p.ResidueMass = p.CumIrrig = 0;
  p.IrrigCount = 0;
  p.CumSoilEvap = p.CumEP = p.CumET = p.SoilEvap = p.ep = p.PotET = 0;
  p.IrrigToday = p.ExtractableSW = p.Pond = p.RunoffToday = p.Snow = p.Infiltration = 0;
  p.ResidueCover = p.MulchCapacity = p.mulchwat = 0;

  for (int i = 1; i <= kMaxLayers; ++i) {  // cm/h to cm/day
    p.InSWCN[i] *= 24;
    p.InKInfil[i] *= 24;
  }
  DefaultMissing(p, p.InOC, "OC", 0, soilId);
  DefaultMissing(p, p.InTotN, "TotN", 0, soilId);
  DefaultMissing(p, p.InCaCo, "CaCo", 0, soilId);
  DefaultMissing(p, p.InpH, "pH", 7, soilId);
  DefaultMissing(p, p.InSHF, "SHF", 1, soilId);
  for (int i = 1; i <= p.NLIn; ++i) PrepareInputLayer(p, i);
  if (!WaterLimitsKnown(p, soilId)) return false;

  p.ProfileDepth = p.InZlyr[p.NLIn];
  SetSimLayers(kMaxLayers, standard, p.ProfileDepth, p.LayerBottom, p.Thick, p.NL);
  MapInputLayers(p);
  p.LayerBottom[0] = 0;
  p.Thick[0] = 0;
  p.LayerTop[0] = 0;
  for (int i = 1; i <= p.NL; ++i) DeriveLayerConstants(p, i);
  return true;
}

}  // namespace kelvo::soil
