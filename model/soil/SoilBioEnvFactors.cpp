// The daily environment factors of soil decay: moisture, aeration, organic
// carbon, temperature, N and P availability, and the surface-to-soil transfer.
#include <algorithm>
#include <cmath>

#include "foundation/Globals.h"
#include "model/soil/SoilBio.h"

namespace kelvo::soil {

namespace {

double Cube(double x) { return x * x * x; }

// Moisture factor of a soil layer from its water content and its saturation
// factor. Below the pole of the curve (SW at or under 0.045, where the
// denominator reaches 0) dry soil does not decay.
double SoilMoistFactor(double SW, double satFactor) {
  if (SW >= 0.4) return 1 - satFactor;
  const double den = Cube((SW - 0.07) / 0.025) + 1;
  if (den <= 0) return 0;
  return std::min(1.0, std::max(0.0, 1 - 0.98 / den));
}

// Availability factor of N or P with carbon reference c: 1 above the ratio
// threshold, falling linearly to 0; 0 when the amount fails its 5 kg/ha test
// (strict in soil layers, inclusive at layers -1 and 0) or there is no carbon.
double LimFactor(double amount, double c, bool soilLayer, double ratioThreshold) {
  const bool enough = soilLayer ? amount > 5 : amount >= 5;
  if (!enough || !(c > 0)) return 0;
  const double ratio = amount / c;
  return ratio > ratioThreshold ? 1.0 : std::max(0.0, ratio / ratioThreshold);
}

// Temperature factor at T [C]; the falling branch above 30 C stops at 0.
double TempFactorAt(double T) {
  if (T < 30) return 0.177 * std::exp(0.069 * T);
  return std::max(0.0, 1.403 - 0.002 * (T - 30) * (T - 30));
}

}  // namespace

void SoilBioEnvFactors(float TAir, float Rain, const SoilProfile& profile,
                       const ElementPools& C, const ElementPools& N, const ElementPools& P,
                       SoilBioParams& params) {
  const int NL = profile.NL;
  for (int i = -1; i <= NL; ++i) {
    const bool soil = i >= 1;
    // 1. Organic carbon, saturation and moisture.
    if (soil) {
      const double OC = profile.OC[i];
      params.OCFactor[i] = OC > 0 ? 1 - 1 / (Cube(OC / 0.25) + 1) : 0.0;
      // Water above saturation counts as saturated.
      const double SW = profile.SW[i];
      const double excess = std::min(0.0, SW - profile.SAT[i]);
      params.SatFactor[i] = 1 / (Cube(excess / -0.02) + 1);
      params.MoistFactor[i] = SoilMoistFactor(SW, params.SatFactor[i]);
    } else if (i == 0) {
      params.MoistFactor[0] =
          Rain > 0 ? 1.0
                   : std::min(0.8, std::max(0.0, (static_cast<double>(profile.SW[1]) -
                                                  profile.AirDry[1] - 0.002) * 16.66));
    } else {
      params.MoistFactor[-1] = Rain > 0 ? 2.0 : 0.1;
    }

    // 2, 3. N and P availability against the active (soil) or rapid fresh
    // (layers -1, 0) carbon.
    const double c = soil ? C.ActOrg[i] : C.RapFOM[i];
    params.NLimFactor[i] = LimFactor(N.Labile[i], c, soil, 0.01);
    if (PhosphorusOn) params.PLimFactor[i] = LimFactor(P.Labile[i], c, soil, 0.003);

    // 4. Temperature: the air for layers -1 and 0, the soil below.
    params.TempFactor[i] = TempFactorAt(soil ? profile.ST[i] : TAir);
  }
  params.MulchTransferFactor = Rain > 0.5 ? 5.0 : 1.0;
}

}  // namespace kelvo::soil
