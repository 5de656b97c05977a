// Soil temperature: see SoilTemp.h.
#include "model/soil/SoilTemp.h"

#include <algorithm>
#include <cmath>

#include "model/soil/LayerArray.h"
#include "model/soil/SoilInt.h"

namespace kelvo::soil {

namespace {

// Day of the year on the hemisphere's own season: the south runs 182 days
// apart from the north.
int HemisphereDay(int DOY, float Lat) {
  if (Lat <= 0) return DOY > 183 ? DOY - 182 : DOY + 182;
  return DOY;
}

// Temperature of the annual wave at depth Z [cm] below the surface on day
// DOY [C]; omega is the angular frequency of the year [rad d-1].
float DeepBoundary(float Tav, float Amp, float Z, float DampDepth, int DOY, double omega) {
  return static_cast<float>(Tav + 0.008 * Z +
                            Amp * std::exp(-Z / static_cast<double>(DampDepth)) *
                                std::cos((DOY - 195) * omega - Z / static_cast<double>(DampDepth)));
}

}  // namespace

void InitSoilTemp(SoilProfile& Profile, float Amp, float Tav, float Lat, int DOY) {
  SoilProfile& p = Profile;
  const int NL = p.NL;
  if (NL < 1) return;

  double sumBD = 0;
  for (int i = 1; i <= NL; ++i) {
    sumBD += p.BD[i];
    // Solid, quartz and other-mineral fractions of the soil volume.
    const float S = static_cast<float>((1.0 - p.OC[i] / 100.0 * 1.73) * p.BD[i] / 2.65);
    // A layer whose clay and silt exceed the whole has its sand marked below
    // 0: it counts as a layer without sand, never with the mark.
    const float sand = std::max(0.0f, p.Sand[i]);
    const float Q = static_cast<float>(0.89 * S * sand);
    const float M = static_cast<float>(S - static_cast<double>(S) * sand);
    p.CondA[i] = static_cast<float>((0.57 + 1.73 * Q + 0.93 * M) / (1.0 - 0.74 * Q - 0.49 * M) -
                                    2.8 * S * (1.0 - S));
    p.CondB[i] = static_cast<float>(2.8 * S);
    p.CondC[i] = static_cast<float>(1.0 + 2.8 * S * p.Clay[i]);
    p.CondD[i] = static_cast<float>(0.03 + 0.7 * static_cast<double>(S) * S);
    p.CondE[i] = static_cast<float>(2.23 * S);
  }
  const double meanBD = static_cast<float>(sumBD / NL);
  const double diffusivity = 1600.0 / (2.25 * meanBD / 2.65 + 1.2558);
  if (!(diffusivity > 0) || !std::isfinite(diffusivity)) {
    SoilFatal(MessageField("Bulk density gives no soil temperature damping depth [InitSoilTemp]"));
    p.DampDepth = 0;
    return;
  }
  p.DampDepth = static_cast<float>(std::sqrt(diffusivity / 0.0172));

  const int day = HemisphereDay(DOY, Lat);
  p.STPrev[1] = static_cast<float>(Tav + 0.8 + 1.1 * Amp * std::sin((day - 105) * 3.14159 / 182.5));
  const float Z = p.LayerBottom[NL] + 5.0f;
  p.STPrev[NL + 1] = DeepBoundary(Tav, Amp, Z, p.DampDepth, day, 0.0172);
  for (int i = 2; i <= NL; ++i) {
    p.STPrev[i] =
        static_cast<float>(p.STPrev[1] + p.LayerMid[i] / static_cast<double>(p.LayerBottom[NL]) *
                                             (static_cast<double>(p.STPrev[NL + 1]) - p.STPrev[1]));
  }
}

void SoilTemp(SoilProfile& Profile, int DOY, float DayLength, float Lat, float Tmin, float Tmax,
              float Srad, float Amp, float Tav, float& TDay, float& TNight) {
  SoilProfile& p = Profile;
  const int NL = p.NL;

  // Day and night air temperatures and the surface temperature [C].
  const float u = static_cast<float>(0.5902 + 0.01061 * Srad);
  TDay = static_cast<float>(Tmin * (1.0 - u) + static_cast<double>(Tmax) * u);
  TNight = static_cast<float>(0.36354 * Tmax + 0.63646 * Tmin);
  if (NL < 1 || !(p.DampDepth > 0)) return;
  p.ST[1] = static_cast<float>((24.0 - DayLength) * TNight / 24.0 +
                               DayLength * static_cast<double>(TDay) / 24.0);

  // Deep boundary 5 cm below the profile.
  const int day = HemisphereDay(DOY, Lat);
  const float Z = p.LayerBottom[NL] + 5.0f;
  p.ST[NL + 1] = DeepBoundary(Tav, Amp, Z, p.DampDepth, day, 0.01721);
  p.Thick[NL + 1] = 5;
  if (NL < 2) return;

  // Thermal conductivity [J cm-1 d-1 K-1] (864 = 86400 s d-1 / 100 cm m-1
  // applied to W m-1 K-1) and heat capacity [J cm-3 K-1] of each layer at
  // yesterday's water content.
  LayerSingles lambda;
  LayerSingles Cv;
  for (int i = 1; i <= NL; ++i) {
    const double theta = p.SW[i];
    const double ct = p.CondC[i] * theta;
    lambda[i] = static_cast<float>(864.0 * (p.CondA[i] + p.CondB[i] * theta -
                                            (static_cast<double>(p.CondA[i]) - p.CondD[i]) *
                                                std::exp(std::max(-100.0, -(ct * ct * ct * ct)))));
    Cv[i] = static_cast<float>(4.186 * theta + p.CondE[i]);
  }
  lambda[NL + 1] = lambda[NL];

  // Conductivity at the interface of layers i and i + 1.
  LayerSingles K;
  for (int i = 1; i <= NL; ++i) {
    K[i] = static_cast<float>(lambda[i] + (static_cast<double>(lambda[i + 1]) - lambda[i]) *
                                              p.Thick[i] /
                                              (static_cast<double>(p.Thick[i]) + p.Thick[i + 1]));
  }

  // Tridiagonal system for layers 2..NL (time step 1 day); the node
  // distances are the layer centre depths.
  const double dt = 1.0;
  LayerSingles a, b, c, r;
  for (int i = 2; i <= NL; ++i) {
    const double down = K[i] / (static_cast<double>(p.LayerMid[i]) * p.Thick[i]);
    const double up = K[i - 1] / (static_cast<double>(p.LayerMid[i - 1]) * p.Thick[i]);
    a[i] = static_cast<float>(-up);
    b[i] = static_cast<float>(down + up + Cv[i] / dt);
    c[i] = static_cast<float>(-down);
    r[i] = static_cast<float>(Cv[i] * static_cast<double>(p.STPrev[i]) / dt);
  }
  // Boundaries: the surface enters layer 2, the deep boundary layer NL (both
  // when NL is 2).
  r[2] = static_cast<float>(r[2] + p.ST[1] * static_cast<double>(K[1]) /
                                       (static_cast<double>(p.LayerMid[1]) * p.Thick[2]));
  r[NL] = static_cast<float>(r[NL] + K[NL] / (static_cast<double>(p.LayerMid[NL]) * p.Thick[NL]) *
                                         p.ST[NL + 1]);

  for (int i = 3; i <= NL; ++i) {
    const double m = a[i] / static_cast<double>(b[i - 1]);
    b[i] = static_cast<float>(b[i] - m * c[i - 1]);
    r[i] = static_cast<float>(r[i] - m * r[i - 1]);
  }
  float T = static_cast<float>(r[NL] / static_cast<double>(b[NL]));
  p.ST[NL] = T;
  p.STPrev[NL] = T;
  for (int i = NL - 1; i >= 2; --i) {
    T = static_cast<float>((r[i] - static_cast<double>(T) * c[i]) / b[i]);
    p.ST[i] = T;
    p.STPrev[i] = T;
  }
}

}  // namespace kelvo::soil
