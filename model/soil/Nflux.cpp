// Nitrate transport between the soil layers, from the top layer down, carrying
// what leaves one layer into the next.
#include "model/soil/Nflux.h"

#include <algorithm>
#include <cmath>

#include "model/soil/SoilBioInt.h"

namespace kelvo::soil {

namespace {

constexpr double kKeep = 5.0;           // labile N a layer always keeps [kg ha-1]
constexpr double kBelowThick = 5.0;     // thickness of the virtual layer below the profile [cm]
constexpr double kMaxViscosityT = 60.0; // viscosity formula used up to this temperature [C]

// Molecular diffusion coefficient of nitrate in water at temperature T [cm2 d-1]:
// the smaller of two estimates, through the viscosity of water.
double DiffusionCoefficient(double T) {
  T = std::min(T, kMaxViscosityT);
  const double mu = 0.0148 - 0.000215 * T;
  const double D1 = (T + 273) * 5.06e-9 / (std::pow(50.0, 0.6) * mu);
  const double D2 = (T + 273) * 1.05e-9 / (std::pow(50.0, 0.33) * mu);
  return std::min(D1, D2) * 3600 * 24;
}

// Part of a downward water flux [cm] that carries N by advection: at most the
// layer's drainable water (SAT - DUL) x Thick; the rest only disperses.
struct FluxSplit {
  double Qm;
  double Qx;
};
FluxSplit SplitFlux(float flow, float sat, float dul, float thick) {
  const double W = (static_cast<double>(sat) - dul) * thick;
  if (W < flow) return {W, flow - W};
  return {flow, 0};
}

// Labile N the day's infiltration carries from the surface into layer 1
// [kg ha-1]. The surface has no volume of its own, so its N is moved as if it
// lay at the top of layer 1: by advection with the infiltrating water through
// layer 1's thickness and drainable water, without dispersion (a surface
// without volume has no concentration). The surface keeps 5 kg/ha, as every
// layer does.
double SurfaceInflow(const LayerSingles& Thick, const LayerSingles& DUL, const LayerSingles& SAT,
                     const LayerSingles& flowd, const PoolArray& Labile) {
  if (!(flowd[0] > 0) || !(Labile[0] > kKeep) || !(Thick[1] > 0)) return 0;
  const FluxSplit q = SplitFlux(flowd[0], SAT[1], DUL[1], Thick[1]);
  return std::max(0.0, std::min(Labile[0] * q.Qm / Thick[1], Labile[0] - kKeep));
}

}  // namespace

void Nflux(const LayerSingles& Thick, const LayerSingles& DUL, const LayerSingles& flowd,
           const LayerSingles& FlowUp, const PoolArray& KgHaToPpm, int NL, PoolArray& FlowOut,
           PoolArray& FlowNet, const LayerSingles& SAT, const PoolArray& Labile,
           const LayerSingles& ST, const LayerSingles& SW) {
  const double SumStart = SumDoubles(Labile, 0, NL);
  double Nout = SurfaceInflow(Thick, DUL, SAT, flowd, Labile);
  FlowOut[0] = Nout;
  FlowNet[0] = Nout;
  bool dryLayerReported = false;
  for (int L = 1; L <= NL; ++L) {
    const double Nin = std::max(0.0, Nout);
    const double here = Nin + Labile[L];  // N of the layer with its inflow [kg ha-1]
    const double thickBelow = L < NL ? static_cast<double>(Thick[L + 1]) : kBelowThick;

    // Downward: advection with the drainable water, dispersion and diffusion
    // against the concentration of the layer below (0 below the profile).
    if (flowd[L] > 0 && Labile[L] > kKeep) {
      const auto [Qm, Qx] = SplitFlux(flowd[L], SAT[L], DUL[L], Thick[L]);
      const double Dm = DiffusionCoefficient(ST[L]);
      const double dz = L < NL ? (Thick[L] + thickBelow) / 1.2 : 2.0 * Thick[L] / 1.2;
      double Disp = 0;
      if (SW[L] > 0) {
        Disp = Qx * dz / SW[L] + 0.6 * SW[L] * Dm;
      } else if (!dryLayerReported) {
        dryLayerReported = true;
        bio::Warn("Water content 0 in layer " + Format(L, "#0") + " on " + bio::DateText() +
                  ": no nitrate dispersion [Nflux]");
      }
      const double Chere = here * KgHaToPpm[L];
      const double Cnext = L < NL ? Labile[L + 1] * KgHaToPpm[L + 1] : 0.0;
      const double raw = here * Qm / Thick[L] -
                         (Cnext - Chere) * (0.1 * Disp) / ((Thick[L] + thickBelow) / 2);
      Nout = std::max(0.0, std::min(raw, here - kKeep));
    } else {
      Nout = 0;
    }

    // Upward into the layer above.
    double Nup = 0;
    if (L >= 2 && FlowUp[L - 1] > 0.000001) {
      const double raw = (here - Nout) * FlowUp[L - 1] / Thick[L];
      Nup = std::max(0.0, std::min(raw, here - Nout - kKeep));
      FlowNet[L - 1] -= Nup;
    }
    FlowOut[L] = Nout;
    FlowNet[L] = Nout - Nin + Nup;
  }

  const double error =
      (SumStart - SumDoubles(FlowNet, 0, NL)) + FlowOut[NL] - SumStart;
  if (std::abs(error) > 0.0001) {
    bio::Warn("N mass balance error: " + Format(error, "##.######") + " [kg ha-1] [Nflux]");
  }
}

}  // namespace kelvo::soil
