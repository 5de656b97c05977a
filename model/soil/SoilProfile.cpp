// Builds the simulation layers of a soil and completes the soil profile from
// the soil database's layers: checks, estimates of missing hydraulic
// properties (Saxton-style texture relations), unit changes, the mapping onto
// the simulation layers and the per-layer constants of the water balance.
#include "model/soil/SoilProfile.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/soil/SoilInt.h"
#include "model/soil/SoilMapping.h"

namespace kelvo::soil {

namespace {

constexpr float kImpossibleSand = -99.0f;  // Sand of a layer whose texture cannot be

std::string LayerText(int i) { return std::to_string(i); }

// The layers as a short list: "1-3, 5" for layers 1, 2, 3 and 5.
std::string LayerList(const std::vector<int>& layers) {
  std::string text;
  for (std::size_t k = 0; k < layers.size(); ++k) {
    std::size_t last = k;
    while (last + 1 < layers.size() && layers[last + 1] == layers[last] + 1) ++last;
    text += (text.empty() ? "" : ", ") + LayerText(layers[k]);
    if (last > k) text += "-" + LayerText(layers[last]);
    k = last;
  }
  return text;
}

// A value that the soil file left missing (-99) or that cannot be (below 0).
bool Missing(float value) { return value < 0; }

// A layer whose bulk density is missing (or 0) but whose saturated water
// content is given takes the bulk density of a soil whose pores are the
// saturated water content: BD = 2.65 (1 - SAT), 2.65 g/cm3 being the
// particle density. One warning names the layers and the values taken.
void BulkDensityFromSaturation(SoilProfile& p, std::string_view soilId) {
  std::string estimates;
  for (int i = 1; i <= p.NLIn && i <= kMaxLayers; ++i) {
    if (p.InBD[i] > 0 || !(p.InSAT[i] > 0 && p.InSAT[i] < 1)) continue;
    p.InBD[i] = 2.65f * (1 - p.InSAT[i]);
    estimates += (estimates.empty() ? "" : ", ") + LayerText(i) + ": " + TextOf(p.InBD[i]);
  }
  if (estimates.empty()) return;
  // Not cut to the message width: every layer's value must show.
  SoilWarning("Soil '" + std::string(soilId) +
              "': bulk density missing, estimated from SAT as 2.65 x (1 - SAT) g/cm3 in layer(s) " +
              estimates + " [InitSoilProfile]");
}

// Fatal checks on what the soil reader delivered: a soil without layers or
// with more than 20, a missing or non-rising bottom depth, a bulk density
// missing where SAT cannot give it. Reports every problem found and returns
// false if there was one.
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
  std::vector<int> noBD;
  for (int i = 1; i <= p.NLIn; ++i) {
    const float above = i > 1 ? p.InZlyr[i - 1] : 0.0f;
    if (Missing(p.InZlyr[i])) {
      SoilFatal(MessageField(soil + ": layer " + LayerText(i) +
                             " bottom missing [InitSoilProfile]"));
      good = false;
    } else if (!(p.InZlyr[i] > 0) || !(p.InZlyr[i] > above)) {
      SoilFatal(MessageField(soil + ": layer " + LayerText(i) + " bottom " +
                             TextOf(p.InZlyr[i]) + " not rising [InitSoilProfile]"));
      good = false;
    }
    // A bulk density of 0 or less is as missing as -99.
    if (!(p.InBD[i] > 0)) noBD.push_back(i);
  }
  if (!noBD.empty()) {
    // Not cut to the message width: the layers and the way out must both show.
    SoilFatal(soil + ": bulk density and SAT missing in layer(s) " + LayerList(noBD) +
              "; enter it in the soil editor or build the soil with its Expert soil builder "
              "[InitSoilProfile]");
    good = false;
  }
  return good;
}

// Sand and clay [%] of a layer from its water limits, by the inverse of the
// relations EstimateWaterLimits uses (plant-available water from sand; the
// drained upper limit from bulk density and the sand/clay ratio; organic
// carbon's share taken off first), held to 5..95 % sand and at least 1 %
// clay, silt the rest. For soils whose file gives water limits but no
// texture, which soil temperature and the soil biochemistry need.
void TextureFromWaterLimits(float DUL, float LL, float BD, float OC, float& sand, float& clay) {
  const double paw = double(DUL) - LL - 0.005 * OC;  // texture's share of the available water
  const double rest = 0.132 - paw;
  double s = rest > 0.0000025 ? std::log(rest / 0.0000025) / 0.105 : 0.0;
  s = std::clamp(s, 5.0, 95.0);
  const double dul = double(DUL) - 0.01 * OC;
  double c = 100;
  if (dul > 0 && BD > 0) {
    const double ratio = std::pow(dul / (0.186 * BD), -1 / 0.141);  // sand / clay
    if (ratio > 0 && std::isfinite(ratio)) c = s / ratio;
  }
  c = std::clamp(c, 1.0, 100.0 - s);
  sand = static_cast<float>(s);
  clay = static_cast<float>(c);
}

// Fills missing values of one texture field from the nearest layer that has
// one (the one above on a tie), with one warning naming the layers. False
// when no layer has the field.
bool FillFromNearestLayer(SoilProfile& p, InputSingles& values, std::string_view field,
                          std::string_view soilId) {
  std::vector<int> missing;
  for (int i = 1; i <= p.NLIn; ++i)
    if (Missing(values[i])) missing.push_back(i);
  if (missing.empty()) return true;
  if (static_cast<int>(missing.size()) == p.NLIn) return false;
  const InputSingles given = values;
  for (int i : missing) {
    for (int d = 1; d < p.NLIn; ++d) {
      if (i - d >= 1 && !Missing(given[i - d])) {
        values[i] = given[i - d];
        break;
      }
      if (i + d <= p.NLIn && !Missing(given[i + d])) {
        values[i] = given[i + d];
        break;
      }
    }
  }
  SoilWarning(MessageField("Soil '" + std::string(soilId) + "': " + std::string(field) +
                           " missing in layer(s) " + LayerList(missing) +
                           ", nearest layer's used [InitSoilProfile]"));
  return true;
}

// Completes the clay and silt of the input layers, so that no missing value
// reaches the texture, the water-limit estimate, soil temperature or the soil
// biochemistry: a layer lacking one takes the nearest layer's; a soil that
// has none in any layer gets them from each layer's water limits. Such a
// layer without water limits too cannot be simulated: a fatal report.
bool CompleteTexture(SoilProfile& p, std::string_view soilId) {
  const bool clay = FillFromNearestLayer(p, p.InClay, "clay", soilId);
  const bool silt = FillFromNearestLayer(p, p.InSilt, "silt", soilId);
  if (clay && silt) return true;
  std::vector<int> noLimits;
  for (int i = 1; i <= p.NLIn; ++i) {
    if (!(p.InDUL[i] > 0) || !(p.InLL[i] > 0) || !(p.InDUL[i] > p.InLL[i])) {
      noLimits.push_back(i);
      continue;
    }
    float sand = 0, estimatedClay = 0;
    TextureFromWaterLimits(p.InDUL[i], p.InLL[i], p.InBD[i], std::max(0.0f, p.InOC[i]), sand,
                           estimatedClay);
    if (!clay && !silt) {
      p.InClay[i] = estimatedClay;
      p.InSilt[i] = std::max(0.0f, 100 - sand - estimatedClay);  // no rounding below 0
    } else if (!clay) {
      p.InClay[i] = std::max(0.0f, 100 - sand - p.InSilt[i]);
    } else {
      p.InSilt[i] = std::max(0.0f, 100 - sand - p.InClay[i]);
    }
  }
  const std::string which = !clay && !silt ? "clay and silt" : !clay ? "clay" : "silt";
  if (!noLimits.empty()) {
    SoilFatal(MessageField("Soil '" + std::string(soilId) + "': no " + which +
                           ", no DUL/LL in layer(s) " + LayerList(noLimits) +
                           " [InitSoilProfile]"));
    return false;
  }
  SoilWarning(MessageField("Soil '" + std::string(soilId) + "': no " + which +
                           " in any layer, estimated from LL and DUL [InitSoilProfile]"));
  return true;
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
                             TextOf(p.Clay[i] * 100) + " " + TextOf(p.Silt[i] * 100)));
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
  if (p.NLIn >= 1 && p.NLIn <= kMaxLayers) BulkDensityFromSaturation(p, soilId);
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
  if (!CompleteTexture(p, soilId)) return false;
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
