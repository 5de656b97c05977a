// Placement of fresh organic matter and fertilizer into the soil pools.
#include "model/soil/SoilBioPlacement.h"

#include <algorithm>
#include <cmath>

#include "model/soil/SoilBioInt.h"

namespace kelvo::soil {

namespace {

// Adds amount add at rate addRate to a pool holding pool at poolRate: the
// pool's rate becomes the mass-weighted mean. Nothing changes unless the sum
// is above 0.
void AddWithRate(double& pool, double& poolRate, double add, double addRate) {
  const double total = add + pool;
  if (total > 0) {
    poolRate = (add * addRate + pool * poolRate) / total;
    pool = total;
  }
}

// Shares of the worked-in part for soil layers 1..NL, walking down to the
// reach D: by Distribution (useDistribution) or by layer thickness; the layer
// that holds D is the last, and layer 1 takes everything when D lies within it.
void WorkedInShares(double D, bool useDistribution, const LayerSingles* Distribution,
                    const LayerSingles& Thick, int NL, double (&shares)[kMaxLayers + 1]) {
  std::fill(std::begin(shares), std::end(shares), 0.0);
  double top = 0;  // depth to the top of layer L [cm]
  for (int L = 1; L <= NL; ++L) {
    const double bottom = top + Thick[L];
    double s = 0;
    if (D > bottom) {
      if (D > 0) s = useDistribution ? (*Distribution)[L] : Thick[L] / D;
      shares[L] = s;
      top = bottom;
      continue;
    }
    if (D > 0) s = useDistribution ? (*Distribution)[L] : (D - top) / D;
    if (L == 1) s = 1;
    shares[L] = s;
    break;
  }
}

// A value that must not be below 0: a missing one (-99) counts as 0. Sets
// missing when it was below 0.
double NotNegative(double value, bool& missing) {
  if (value < 0) {
    missing = true;
    return 0;
  }
  return value;
}

// A share in percent held to 0..100; sets outOfRange when it was outside.
double Percent(double value, bool& outOfRange) {
  if (value < 0 || value > 100) {
    outOfRange = true;
    return std::clamp(value, 0.0, 100.0);
  }
  return value;
}

// Warns once of missing amounts (missingText) and of a share of incorporation
// held to 0..100 (what: "Residue", "Fertilizer").
void ReportBadInput(bool missing, bool outOfRange, const std::string& missingText,
                    const std::string& what, const std::string& source) {
  if (missing) bio::Warn(missingText + " on " + bio::DateText() + ", taken as 0 [" + source + "]");
  if (outOfRange) {
    bio::Warn(what + " incorporation outside 0..100 % on " + bio::DateText() + " [" + source + "]");
  }
}

double SumPools(const PoolArray& a, int NL) { return SumDoubles(a, -1, NL); }

void ReportImbalance(const char* what, double d, double tolerance, const char* source) {
  if (std::abs(d) > tolerance) {
    bio::Warn(std::string(what) + " mass balance error on " + bio::DateText() + " : " +
              Format(d, "##.######") + " [kg ha-1] [" + source + "]");
  }
}

}  // namespace

void FOM_Placement(const FOMBatch& batch, RateArray& SloRate, RateArray& IntRate,
                   RateArray& RapRate, ElementPools& C, ElementPools& N, ElementPools& P,
                   SoilBioParams& params, const LayerSingles& Thick, int NL, double& CIn,
                   double& NIn, double& PIn) {
  bool missing = false;
  bool outOfRange = false;
  const double Amount = NotNegative(batch.Amount, missing);
  const double PctC = NotNegative(batch.PctC, missing);
  const double PctN = NotNegative(batch.PctN, missing);
  const double PctP = NotNegative(batch.PctP, missing);
  const double PctIncorp = Percent(batch.PctIncorp, outOfRange);
  ReportBadInput(missing, outOfRange, "Residue amount or content missing", "Residue",
                 "FOM_Placement");

  // 1. Zero batch rates take the pools' current rates.
  for (int L = -1; L <= NL; ++L) {
    if (SloRate[L] == 0) SloRate[L] = C.SloFOMRate[L];
    if (IntRate[L] == 0) IntRate[L] = C.IntFOMRate[L];
    if (RapRate[L] == 0) RapRate[L] = C.RapFOMRate[L];
  }

  // 2. Share check.
  if (batch.SlowCPct + batch.IntermdCPct > 100) {
    bio::Warn("%Slow + %Intermediate FOM pool C > 100 on " + bio::DateText() +
              " [FOM_Placement]");
  }

  // 3. Before-sums; 4. running totals.
  const double C0 = SumPools(C.IntFOM, NL) + SumPools(C.RapFOM, NL) + SumPools(C.SloFOM, NL);
  const double N0 = SumPools(N.RapFOM, NL) + SumPools(N.SloFOM, NL) + N.Labile[0] + N.ResVolatile;
  const double P0 = SumPools(P.RapFOM, NL) + P.Labile[0];
  CIn += Amount * PctC / 100;
  NIn += Amount * PctN / 100;
  PIn += Amount * PctP / 100;

  // 5. Carbon of c kg/ha into the three fresh pools of layer L.
  const double rapidPct = 100 - batch.SlowCPct - batch.IntermdCPct;
  auto addCarbon = [&](int L, double c) {
    AddWithRate(C.SloFOM[L], C.SloFOMRate[L], batch.SlowCPct * c / 100, SloRate[L]);
    AddWithRate(C.IntFOM[L], C.IntFOMRate[L], batch.IntermdCPct * c / 100, IntRate[L]);
    AddWithRate(C.RapFOM[L], C.RapFOMRate[L], rapidPct * c / 100, RapRate[L]);
  };

  if (batch.Depth >= 0) {
    // 6a. Surface part.
    if (PctIncorp < 100) {
      const double S = Amount * (100 - PctIncorp) / 100;
      addCarbon(0, PctC * S / 100);

      const double n = PctN * S / 100;
      N.ResVolatile += n * batch.VolNFrac;
      double t = 0;  // share of n that tops the surface labile N up to 5 kg/ha
      if (N.Labile[0] < 5 && n > N.ResVolatile + 5) {
        t = (5 - N.Labile[0]) / n;
        N.Labile[0] = 5;
      }
      N.SloFOM[0] += batch.SlowNPct * n / 100 * (1 - batch.VolNFrac - t);
      N.RapFOM[0] += (100 - batch.SlowNPct) * n / 100 * (1 - batch.VolNFrac - t);

      const double p = PctP * S / 100;
      double u = 0;
      if (P.Labile[0] < 5 && p > 5) {
        u = 5 - P.Labile[0];
        P.Labile[0] = 5;
      }
      P.RapFOM[0] += p - u;
    }

    // 6b. Worked-in part, also when it is 0.
    const double I = Amount * PctIncorp / 100;
    const bool byDistribution = batch.DistMode > 0;
    const double D = byDistribution ? static_cast<double>(batch.DistDepth) : batch.Depth;
    double shares[kMaxLayers + 1];
    WorkedInShares(D, byDistribution, &batch.Distribution, Thick, NL, shares);
    for (int L = 1; L <= NL; ++L) {
      const double x = shares[L] * I;
      if (x == 0) continue;
      addCarbon(L, PctC * x / 100);
      N.SloFOM[L] += batch.SlowNPct * (PctN * x / 100) / 100;
      N.RapFOM[L] += (100 - batch.SlowNPct) * (PctN * x / 100) / 100;
      P.RapFOM[L] += PctP * x / 100;
    }
  } else {
    // 7. Standing dead matter: the whole batch to layer -1.
    addCarbon(-1, Amount * PctC / 100);
    const double n = Amount * PctN / 100;
    N.SloFOM[-1] += n * batch.SlowNPct / 100;
    N.RapFOM[-1] += n * (100 - batch.SlowNPct) / 100;
    P.RapFOM[-1] += Amount * PctP / 100;
  }

  // 8. Conservation checks.
  ReportImbalance("FOM C",
                  SumPools(C.SloFOM, NL) + SumPools(C.IntFOM, NL) + SumPools(C.RapFOM, NL) - C0 -
                      Amount * PctC / 100,
                  0.001, "FOM_Placement");
  ReportImbalance("FOM N",
                  SumPools(N.SloFOM, NL) + SumPools(N.RapFOM, NL) + N.ResVolatile + N.Labile[0] -
                      N0 - Amount * PctN / 100,
                  0.0001, "FOM_Placement");
  ReportImbalance("FOM P", SumPools(P.RapFOM, NL) + P.Labile[0] - P0 - Amount * PctP / 100,
                  0.0001, "FOM_Placement");

  // 9. Ratios of the fresh pools.
  for (int L = -1; L <= NL; ++L) {
    if (C.SloFOM[L] > 0) params.SloFOMNC[L] = N.SloFOM[L] / C.SloFOM[L];
    if (C.RapFOM[L] > 0) {
      params.RapFOMNC[L] = N.RapFOM[L] / C.RapFOM[L];
      params.RapFOMPC[L] = P.RapFOM[L] / C.RapFOM[L];
    }
    params.IntFOMNC[L] = 0;
    params.SloFOMPC[L] = 0;
    params.IntFOMPC[L] = 0;
  }
}

void Fertilizer_Placement(const FertilizerApplication& app, RateArray& CRate, RateArray& NRate,
                          RateArray& PRate, ElementPools& C, ElementPools& N, ElementPools& P,
                          const LayerSingles& Thick, const LayerSingles& OC,
                          const LayerSingles& pH, int NL, double& CIn, double& NIn, double& PIn) {
  bool missing = false;
  bool outOfRange = false;
  const double CAmount = NotNegative(app.CAmount, missing);
  const double NAmount = NotNegative(app.NAmount, missing);
  const double PAmount = NotNegative(app.PAmount, missing);
  const double PctIncorp = Percent(app.PctIncorp, outOfRange);
  ReportBadInput(missing, outOfRange, "Fertilizer amount missing", "Fertilizer",
                 "Fertilizer_Placement");

  // 1. Volatile fraction of the surface N.
  const double v = N.FertVolFrac > 0 ? N.FertVolFrac : app.VolNFrac;

  // 2. Rates: zero rates take the pools'; the soil layers' N rate is blended
  // with the urea hydrolysis rate k [d-1].
  bool soilValueMissing = false;
  for (int L = -1; L <= NL; ++L) {
    if (CRate[L] == 0) CRate[L] = C.FertRate[L];
    if (NRate[L] == 0) NRate[L] = N.FertRate[L];
    if (app.UreaFrac > 0 && L >= 1) {
      double k = 0.25;
      if (pH[L] > 0 && OC[L] >= 0) {
        k = 1.31 * OC[L] - 1.12 + 0.203 * pH[L] - 0.155 * OC[L] * pH[L];
        k = ArrayMax(k, 0.25);
      } else {
        soilValueMissing = true;
      }
      NRate[L] = (1 - app.UreaFrac) * NRate[L] + app.UreaFrac * k;
    }
    if (PRate[L] == 0) PRate[L] = P.FertRate[L];
  }
  if (soilValueMissing) {
    bio::Warn("Soil pH or OC missing on " + bio::DateText() +
              ": urea hydrolysis rate 0.25 used [Fertilizer_Placement]");
  }

  // 3. Before-sums; 4. running totals.
  const double C0 = SumPools(C.Fert, NL);
  const double N0 = SumPools(N.Fert, NL) + N.FertVolatile;
  const double P0 = SumPools(P.Fert, NL);
  CIn += CAmount;
  NIn += NAmount;
  PIn += PAmount;

  // 6. Surface part.
  if (PctIncorp < 100) {
    AddWithRate(C.Fert[0], C.FertRate[0], (100 - PctIncorp) * CAmount / 100, CRate[0]);
    const double n = (100 - PctIncorp) * NAmount / 100;
    N.FertVolatile += n * v;
    AddWithRate(N.Fert[0], N.FertRate[0], (1 - v) * n, NRate[0]);
    AddWithRate(P.Fert[0], P.FertRate[0], (100 - PctIncorp) * PAmount / 100, PRate[0]);
  }

  // 7. Worked-in part, by thickness down to Depth.
  double shares[kMaxLayers + 1];
  WorkedInShares(app.Depth, false, nullptr, Thick, NL, shares);
  for (int L = 1; L <= NL; ++L) {
    const double s = shares[L];
    if (s == 0) continue;
    AddWithRate(C.Fert[L], C.FertRate[L], s * CAmount * PctIncorp / 100, CRate[L]);
    AddWithRate(N.Fert[L], N.FertRate[L], s * NAmount * PctIncorp / 100, NRate[L]);
    AddWithRate(P.Fert[L], P.FertRate[L], s * PAmount * PctIncorp / 100, PRate[L]);
  }

  // 8. Conservation checks.
  ReportImbalance("Fertilizer C", SumPools(C.Fert, NL) - C0 - CAmount, 0.0001,
                  "Fertilizer_Placement");
  ReportImbalance("Fertilizer N", SumPools(N.Fert, NL) + N.FertVolatile - N0 - NAmount, 0.0001,
                  "Fertilizer_Placement");
  ReportImbalance("Fertilizer P", SumPools(P.Fert, NL) - P0 - PAmount, 0.0001,
                  "Fertilizer_Placement");
}

}  // namespace kelvo::soil
