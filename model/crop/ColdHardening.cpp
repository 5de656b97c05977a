// Vernalization and cold hardiness of wheat and barley for one day: the
// vernalization count, the day's hardiness (LT50, the crown temperature that
// kills half of the plants) and the damage test.
#include <algorithm>
#include <cassert>
#include <cmath>

#include "model/crop/ComplexCropModel.h"

namespace kelvo::crop {

namespace {

// Share of the day that vernalizes [d]: none when the day-time mean is not
// above 0, the part of the day above 0 C when the night is frosty, else a
// rate falling with the square of the crown temperature, within 0..1.
float VernalizationRate(float Tc0, float Td, float Tn) {
  if (Td <= 0) return 0;
  if (Tn <= 0) return Td / (Td - Tn);
  return std::clamp(1.2f - 0.0037f * Tc0 * Tc0, 0.0f, 1.0f);
}

}  // namespace

void ColdHardening(float& LT50, float Tc0, float Td, float Tn, float Vcoef, float& VD,
                   bool& Vernalized, bool& Damage) {
  assert(Vcoef != 0);
  const float L0 = LT50;
  const float H = 0.142f * L0 - 0.6f;  // hardiness of an unhardened plant [C]
  float Lmin = L0;
  float V = 0;  // vernalization progress of the requirement [0..1]

  if (!Vernalized) {
    VD += VernalizationRate(Tc0, Td, Tn);
    V = VD / Vcoef;
    if (V > 1) {
      V = 1;
      Vernalized = true;
    }
  }

  float Tc = std::min(Tc0, 18.0f);
  float A = 0;  // hardening [C]
  float D = 0;  // dehardening [C]
  if (V < 1) {
    if (Tc <= 10) {
      Tc = std::max(Tc, 0.0f);
      A = 0.012f * (10 - Tc) * (H - L0);
    }
  } else {
    if (Tc > 10) Lmin = std::max(H - 7, L0);
    if (Tc > -4) D = 0.000017f * (Tc + 4) * (Tc + 4) * (Tc + 4) * (H - L0);
  }

  float N = H - A + D;  // the day's hardiness [C]
  N = std::min(N, H);
  N = std::max(N, Lmin);

  if (Tc0 <= -3 && N < Tc) {
    float S = std::min(L0, N) - Tc0;
    S = std::min(S, -5.72f);
    N = N - S / std::exp(-0.654f * S - 3.74f);
    if (S > -12) LT50 = N;
  }

  if (N >= Tc0) Damage = true;
}

}  // namespace kelvo::crop
