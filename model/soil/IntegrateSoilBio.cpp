// End-of-day integration of the soil C, N and P fluxes into the pools, with
// the crop's element account and the run totals of the soil model.
#include <algorithm>
#include <cmath>

#include "foundation/Globals.h"
#include "model/soil/SoilBio.h"
#include "model/soil/SoilBioInt.h"

namespace kelvo::soil {

namespace {

// Fixed stoichiometry of the soil organic pools (element per unit of C).
constexpr double kActOrgNC = 1.0 / 8;
constexpr double kSloOrgNC = 1.0 / 11;
constexpr double kResOrgNC = 1.0 / 9;
constexpr double kActOrgPC = 0.0125;
constexpr double kSloOrgPC = 1.0 / 107;
constexpr double kResOrgPC = 1.0 / 107;

// Net C change of the organic pools of one layer [kg ha-1].
struct OrganicChange {
  double ActOrg, SloOrg, ResOrg, RapFOM, IntFOM, SloFOM;
};

OrganicChange NetCarbon(const ElementFluxes& F, int L) {
  return {-F.ActOrgToSloOrg[L] - F.ActOrgCO2[L] + F.IntFOMToActOrg[L] + F.RapFOMToActOrg[L],
          -F.SloOrgToResOrg[L] - F.SloOrgCO2[L] + F.ActOrgToSloOrg[L] + F.SloFOMToSloOrg[L],
          F.SloOrgToResOrg[L] - F.ResOrgCO2[L],
          -F.RapFOMToActOrg[L] - F.RapFOMCO2[L],
          -F.IntFOMToActOrg[L] - F.IntFOMCO2[L],
          -F.SloFOMToSloOrg[L] - F.SloFOMCO2[L]};
}

// Element per unit of C of the six organic pools at one layer.
struct Stoichiometry {
  double ActOrg, SloOrg, ResOrg, RapFOM, IntFOM, SloFOM;
};

Stoichiometry NitrogenRatios(const SoilBioParams& p, int L) {
  return {kActOrgNC, kSloOrgNC, kResOrgNC, p.RapFOMNC[L], p.IntFOMNC[L], p.SloFOMNC[L]};
}

Stoichiometry PhosphorusRatios(const SoilBioParams& p, int L) {
  return {kActOrgPC, kSloOrgPC, kResOrgPC, p.RapFOMPC[L], p.IntFOMPC[L], p.SloFOMPC[L]};
}

// Net change of the element's organic pools for the C changes d; its
// negative is mineralised, a positive value is immobilised.
double OrganicElementChange(const OrganicChange& d, const Stoichiometry& r) {
  return d.SloOrg * r.SloOrg + d.ActOrg * r.ActOrg + d.ResOrg * r.ResOrg + d.RapFOM * r.RapFOM +
         d.IntFOM * r.IntFOM + d.SloFOM * r.SloFOM;
}

// Applies the C changes d to the element's organic pools of layer L.
void ApplyOrganicChange(ElementPools& e, int L, const OrganicChange& d, const Stoichiometry& r) {
  e.ActOrg[L] += d.ActOrg * r.ActOrg;
  e.SloOrg[L] += d.SloOrg * r.SloOrg;
  e.ResOrg[L] += d.ResOrg * r.ResOrg;
  e.RapFOM[L] += d.RapFOM * r.RapFOM;
  e.IntFOM[L] += d.IntFOM * r.IntFOM;
  e.SloFOM[L] += d.SloFOM * r.SloFOM;
}

// What the labile pool of layer L holds after the day's fluxes other than
// the change of the organic pools: losses, transport, uptake, fertilizer
// (and for P the active inorganic pool's release) [kg ha-1].
double LabileNBeforeOrganic(const ElementPools& N, const ElementFluxes& NF, int L) {
  return -NF.LabileLoss[L] + N.Labile[L] - NF.FlowNet[L] - NF.Uptake[L] + NF.FertToLabile[L];
}
double LabilePBeforeOrganic(const ElementPools& P, const ElementFluxes& PF, int L) {
  return P.Labile[L] - PF.Uptake[L] + PF.FertToLabile[L] + PF.ActInoToLabile[L];
}

std::string Num(double value) { return Format(value, "####.####"); }

void IntegrateCarbon(ElementPools& C, const ElementFluxes& CF, int L, const OrganicChange& d) {
  C.Fert[L] -= CF.FertToActIno[L];
  C.ActIno[L] = CF.FertToActIno[L] + C.ActIno[L] + CF.SloInoToActIno[L] - CF.ActInoCO2[L];
  C.SloIno[L] -= CF.SloInoToActIno[L];
  C.ActOrg[L] += d.ActOrg;
  C.SloOrg[L] += d.SloOrg;
  C.ResOrg[L] += d.ResOrg;
  C.RapFOM[L] += d.RapFOM;
  C.IntFOM[L] += d.IntFOM;
  C.SloFOM[L] += d.SloFOM;
}

void IntegrateNitrogen(ElementPools& N, const ElementFluxes& CF, const ElementFluxes& NF,
                       const SoilBioParams& p, int L, const OrganicChange& d) {
  const Stoichiometry ratios = NitrogenRatios(p, L);
  double dNorg;  // net change of organic N [kg ha-1]
  if (L >= 0) {
    dNorg = OrganicElementChange(d, ratios);
  } else {
    dNorg = -CF.RapFOMCO2[-1] * p.RapFOMNC[-1];
    if (dNorg > 0.0001) {
      bio::Warn("Delta organic N is positive on " + bio::DateText() + ": " + Num(dNorg) +
                " You need to change either C:N:P or transformation rates for " +
                "standing dead");
    }
  }
  N.Fert[L] -= NF.FertToLabile[L];
  N.Labile[L] = LabileNBeforeOrganic(N, NF, L) - dNorg;
  // What the day's fluxes leave is at least 0 but for rounding; a rounding
  // residue below 0 is taken as 0.
  if (N.Labile[L] < 0 && N.Labile[L] > -1e-9) N.Labile[L] = 0;
  if (N.Labile[L] < -0.0001) {
    bio::Warn("Labile N is negative on " + bio::DateText() + ": " + Num(N.Labile[L]) +
              " in layer " + Format(L, "#0") + ".  Check residue C:N, or initial labile N");
  }
  N.Sol[L] = N.Labile[L] * N.LabInSol;
  ApplyOrganicChange(N, L, d, ratios);
  N.Plants[L] += NF.Uptake[L];
}

void IntegratePhosphorus(ElementPools& P, const ElementFluxes& CF, const ElementFluxes& PF,
                         const SoilBioParams& p, int L, const OrganicChange& d) {
  const Stoichiometry ratios = PhosphorusRatios(p, L);
  double dPorg;  // net change of organic P [kg ha-1]
  if (L >= 0) {
    dPorg = OrganicElementChange(d, ratios);
  } else {
    dPorg = -CF.RapFOMCO2[-1] * p.RapFOMPC[-1];
    if (dPorg > 0.0001) {
      bio::Warn("Delta organic P is positive: " + Num(dPorg) +
                " You need to change either C:N:P or transformation rates for " +
                "standing dead");
    }
  }
  P.Fert[L] -= PF.FertToLabile[L];
  P.Labile[L] = LabilePBeforeOrganic(P, PF, L) - dPorg;
  if (P.Labile[L] < -0.0001) {
    bio::Warn("Labile P is negative on " + bio::DateText() + ": " + Num(P.Labile[L]) +
              " in layer " + Format(L, "#0") + ".  Check residue C:P, or initial labile P");
  }
  P.Sol[L] = P.Labile[L] * P.LabInSol;
  P.ActIno[L] = -PF.ActInoToLabile[L] + P.ActIno[L] - PF.ActInoToSloIno[L];
  P.SloIno[L] = PF.ActInoToSloIno[L] + P.SloIno[L];
  ApplyOrganicChange(P, L, d, ratios);
  P.Plants[L] += PF.Uptake[L];
}

// Surface soil organic matter of one element into layer 1.
void MoveSurfaceToLayer1(ElementPools& pools, const ElementFluxes& F) {
  pools.ActOrg[0] -= F.ActOrgToLayer1;
  pools.SloOrg[0] -= F.SloOrgToLayer1;
  pools.ResOrg[0] -= F.ResOrgToLayer1;
  pools.ActOrg[1] += F.ActOrgToLayer1;
  pools.SloOrg[1] += F.SloOrgToLayer1;
  pools.ResOrg[1] += F.ResOrgToLayer1;
}

double SumCO2(const ElementFluxes& CF, int NL) {
  double sum = 0;
  for (const PoolArray* a : {&CF.ActInoCO2, &CF.ActOrgCO2, &CF.SloOrgCO2, &CF.ResOrgCO2,
                             &CF.RapFOMCO2, &CF.IntFOMCO2, &CF.SloFOMCO2}) {
    sum += SumDoubles(*a, -1, NL);
  }
  return sum;
}

// The C changes of the organic pools of layer L that the decay of its fresh
// organic matter alone makes (scaled by f).
OrganicChange FreshDecayCarbon(const ElementFluxes& F, int L) {
  return {F.RapFOMToActOrg[L] + F.IntFOMToActOrg[L], F.SloFOMToSloOrg[L], 0,
          -F.RapFOMToActOrg[L] - F.RapFOMCO2[L], -F.IntFOMToActOrg[L] - F.IntFOMCO2[L],
          -F.SloFOMToSloOrg[L] - F.SloFOMCO2[L]};
}

// The share (0..1) of the fresh decay of layer L that the element's labile
// pool can feed: 1 unless that decay immobilises more than the pool holds
// after the day's other fluxes (available: the labile pool with its other
// gains and losses of the day).
double FreshDecayShare(const ElementFluxes& CF, int L, const Stoichiometry& r, double available) {
  const double all = OrganicElementChange(NetCarbon(CF, L), r);
  const double fresh = OrganicElementChange(FreshDecayCarbon(CF, L), r);
  if (!(fresh > 0) || available - all >= 0) return 1;
  return std::clamp((available - (all - fresh)) / fresh, 0.0, 1.0);
}

}  // namespace

void LimitFreshDecayToLabile(const SoilBioParams& params, const ElementPools& N,
                             const ElementPools& P, ElementFluxes& CF, const ElementFluxes& NF,
                             const ElementFluxes& PF, int NL) {
  for (int L = 0; L <= NL; ++L) {
    double share =
        FreshDecayShare(CF, L, NitrogenRatios(params, L), LabileNBeforeOrganic(N, NF, L));
    if (PhosphorusOn) {
      share = std::min(share, FreshDecayShare(CF, L, PhosphorusRatios(params, L),
                                              LabilePBeforeOrganic(P, PF, L)));
    }
    if (share >= 1) continue;
    for (PoolArray* flux : {&CF.RapFOMToActOrg, &CF.IntFOMToActOrg, &CF.SloFOMToSloOrg,
                            &CF.RapFOMCO2, &CF.IntFOMCO2, &CF.SloFOMCO2}) {
      (*flux)[L] *= share;
    }
  }
}

void IntegrateSoilBio(SoilBioParams& params, ElementPools& C, ElementPools& N, ElementPools& P,
                      const ElementFluxes& CFluxes, const ElementFluxes& NFluxes,
                      const ElementFluxes& PFluxes, float& ResidueMass, int NL, double CAdded,
                      double NAdded, double PAdded, double NReturned, double PReturned,
                      SoilBioTotals& totals, int CropDays, int CropFinished) {
  // 1. Every pool layer.
  for (int L = -1; L <= NL; ++L) {
    const OrganicChange d = NetCarbon(CFluxes, L);
    IntegrateCarbon(C, CFluxes, L, d);
    IntegrateNitrogen(N, CFluxes, NFluxes, params, L, d);
    if (PhosphorusOn) IntegratePhosphorus(P, CFluxes, PFluxes, params, L, d);
  }

  // 2. Surface organic matter into layer 1.
  MoveSurfaceToLayer1(C, CFluxes);
  MoveSurfaceToLayer1(N, NFluxes);
  if (PhosphorusOn) MoveSurfaceToLayer1(P, PFluxes);

  // 3. Ratios of the fresh pools; a ratio whose C pool is empty keeps its value.
  for (int L = -1; L <= NL; ++L) {
    if (C.SloFOM[L] > 0) params.SloFOMNC[L] = N.SloFOM[L] / C.SloFOM[L];
    if (C.RapFOM[L] > 0) {
      params.RapFOMNC[L] = N.RapFOM[L] / C.RapFOM[L];
      if (PhosphorusOn) params.RapFOMPC[L] = P.RapFOM[L] / C.RapFOM[L];
    }
    params.IntFOMNC[L] = 0;
    if (PhosphorusOn) {
      params.SloFOMPC[L] = 0;
      params.IntFOMPC[L] = 0;
    }
  }

  // 4, 5. Leaching and volatilization.
  N.Leached += NFluxes.FlowOut[NL];
  N.FertVolatile -= NFluxes.FertVolLoss;
  N.ResVolatile -= NFluxes.ResVolLoss;

  // 6. The growing crop's N and P account.
  if (CropDays >= 1 && CropFinished == 0) {
    N.InPlants = SumDoubles(NFluxes.Uptake, 1, NL) + N.InPlants + NFluxes.Fixation - NReturned;
    if (PhosphorusOn) P.InPlants = SumDoubles(PFluxes.Uptake, 1, NL) + P.InPlants - PReturned;
    N.Fixed += NFluxes.Fixation;
  }

  // 7. Surface fresh organic matter as dry matter at 40 % C [kg ha-1].
  ResidueMass = static_cast<float>((C.RapFOM[0] + C.IntFOM[0] + C.SloFOM[0]) * (100.0 / 40.0));

  // 8. Run totals.
  totals.CO2Total += SumCO2(CFluxes, NL);
  totals.CInTotal += CAdded;
  totals.COutTotal = totals.CO2Total;
  totals.NInTotal += NAdded + NFluxes.Fixation;
  totals.NOutTotal += NFluxes.FertVolLoss + NFluxes.ResVolLoss + NFluxes.FlowOut[NL] +
                      NFluxes.HarvestToday;
  totals.PInTotal += PAdded;
  totals.POutTotal += PFluxes.HarvestToday;
}

}  // namespace kelvo::soil
