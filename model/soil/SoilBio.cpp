// The daily soil biochemistry: its driver and the day's transformations of
// every pool layer (decay, surface-to-soil transfers, volatilization), nitrate
// transport, crop uptake, N fixation and the crop's returns of plant matter.
#include "model/soil/SoilBio.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "foundation/Globals.h"
#include "model/soil/Nflux.h"
#include "model/soil/SoilBioInt.h"
#include "model/soil/SoilBioPlacement.h"

namespace kelvo::soil {

void SoilBioDaily(ElementPools& C, ElementPools& N, ElementPools& P, ElementFluxes& CFluxes,
                  ElementFluxes& NFluxes, ElementFluxes& PFluxes, const SoilProfile& profile,
                  SoilBioParams& params, CropNutrient& NNutrient, CropNutrient& PNutrient,
                  SoilBioCrop& crop, float TAir, float Rain, double& CReturned,
                  double& NReturned, double& PReturned) {
  SoilBioEnvFactors(TAir, Rain, profile, C, N, P, params);
  SoilBioTransform(C, N, P, CFluxes, NFluxes, PFluxes, profile, params, NNutrient, PNutrient,
                   crop, CReturned, NReturned, PReturned);
}

namespace {

// Decay of the soil layers' pools (A of the transformations) at layer L.
void LayerDecay(int L, const ElementPools& C, const ElementPools& N, const ElementPools& P,
                ElementFluxes& CF, ElementFluxes& NF, ElementFluxes& PF,
                const SoilBioParams& p) {
  const double moist = p.MoistFactor[L];
  const double temp = p.TempFactor[L];
  const double depth = p.DepthFactor[L];
  const double till = p.DecompFactor[L];
  const double clay = p.ClayFactor[L];
  // Inorganic and fertilizer pools: moisture, temperature, depth and tillage.
  auto plain = [&](double amount, double rate) {
    return DecayAmount(amount, static_cast<float>(rate), 1, moist, 1, 1, 1, temp, depth, till);
  };
  // Soil organic matter: clay protection as well.
  auto organic = [&](double amount, double rate) {
    return DecayAmount(amount, static_cast<float>(rate), clay, moist, 1, 1, 1, temp, depth, till);
  };
  // Fresh organic matter: limited by N and P availability as well.
  auto fresh = [&](double amount, double rate) {
    return DecayAmount(amount, static_cast<float>(rate), 1, moist, 1, p.NLimFactor[L],
                       p.PLimFactor[L], temp, depth, till);
  };

  // Carbon (steps 1 to 14): each CO2 flux and its transfer are the two shares
  // of one decay.
  CF.FertToActIno[L] = plain(C.Fert[L], C.FertRate[L]);
  CF.SloInoToActIno[L] = plain(C.SloIno[L], C.SloInoRate);
  const double actOrg = organic(C.ActOrg[L] - 0.04 * C.ResOrg[L], C.ActOrgRate);
  CF.ActOrgToSloOrg[L] = actOrg * (1 - p.ActOrgCO2Frac);
  CF.ActOrgCO2[L] = actOrg * p.ActOrgCO2Frac;
  const double sloOrg = organic(C.SloOrg[L], C.SloOrgRate);
  CF.SloOrgToResOrg[L] = sloOrg * (1 - p.SloOrgCO2Frac);
  CF.SloOrgCO2[L] = sloOrg * p.SloOrgCO2Frac;
  CF.ResOrgCO2[L] = organic(C.ResOrg[L], C.ResOrgRate);
  CF.ActInoCO2[L] = plain(C.ActIno[L], C.ActInoRate) * p.ActInoCO2Frac;
  if (L >= 0) {
    const double rap = fresh(C.RapFOM[L], C.RapFOMRate[L]);
    const double inter = fresh(C.IntFOM[L], C.IntFOMRate[L]);
    const double slo = fresh(C.SloFOM[L], C.SloFOMRate[L]);
    CF.RapFOMToActOrg[L] = rap * (1 - p.RapFOMCO2Frac);
    CF.IntFOMToActOrg[L] = inter * (1 - p.IntFOMCO2Frac);
    CF.SloFOMToSloOrg[L] = slo * (1 - p.SloFOMCO2Frac);
    CF.RapFOMCO2[L] = rap * p.RapFOMCO2Frac;
    CF.IntFOMCO2[L] = inter * p.IntFOMCO2Frac;
    CF.SloFOMCO2[L] = slo * p.SloFOMCO2Frac;
  } else {
    // Standing dead matter: only the rapid fraction decays, all of it to CO2.
    CF.RapFOMToActOrg[L] = 0;
    CF.IntFOMToActOrg[L] = 0;
    CF.SloFOMToSloOrg[L] = 0;
    CF.RapFOMCO2[L] = plain(C.RapFOM[L], C.RapFOMRate[L]);
    CF.IntFOMCO2[L] = 0;
    CF.SloFOMCO2[L] = 0;
  }

  // Nitrogen (steps 15, 16): the labile loss draws on labile N above 5 kg/ha.
  NF.FertToLabile[L] = plain(N.Fert[L], N.FertRate[L]);
  NF.LabileLoss[L] = DecayAmount(N.Labile[L] - 5, static_cast<float>(N.LabileRate), 1,
                                 p.SatFactor[L], p.OCFactor[L], 1, 1, temp, depth, till);

  // Phosphorus (steps 17 to 19).
  if (PhosphorusOn) {
    PF.FertToLabile[L] = plain(P.Fert[L], P.FertRate[L]);
    double toLabile = plain(P.ActIno[L], P.ActInoToLabRate);
    double toSloIno = plain(P.ActIno[L], P.ActInoRate - P.ActInoToLabRate);
    // Both draw on the same pool: together never more than it holds.
    const double both = toLabile + toSloIno;
    if (both > P.ActIno[L] && both > 0) {
      const double scale = std::max(0.0, P.ActIno[L]) / both;
      toLabile *= scale;
      toSloIno *= scale;
    }
    PF.ActInoToLabile[L] = toLabile;
    PF.ActInoToSloIno[L] = toSloIno;
  }
}

// Surface-to-soil transfer of one element's soil organic matter (B).
void SurfaceTransfer(const ElementPools& pools, ElementFluxes& fluxes, const SoilBioParams& p) {
  auto transfer = [&p](double amount) {
    return DecayAmount(amount, static_cast<float>(p.MulchToSoilRate), 1, p.MulchTransferFactor,
                       1, 1, 1, 1, 1, 1);
  };
  fluxes.ActOrgToLayer1 = transfer(pools.ActOrg[0]);
  fluxes.SloOrgToLayer1 = transfer(pools.SloOrg[0]);
  fluxes.ResOrgToLayer1 = transfer(pools.ResOrg[0]);
}

bool IsYes(const std::string& s) {
  return s.size() == 1 && std::toupper(static_cast<unsigned char>(s[0])) == 'Y';
}

// N and P contents [%] of the plant matter the crop returns, from its account.
void ReturnContents(const ElementPools& N, const ElementPools& P, const SoilBioCrop& crop,
                    double& PctN, double& PctP) {
  PctN = 0;
  PctP = 0;
  const float mass = crop.ShootMass + crop.RootMass;  // [g m-2]
  if (mass > 0) {
    const float kgHa = mass * 10.0f;
    PctN = 100 * N.InPlants / kgHa;
    if (PhosphorusOn) PctP = 100 * P.InPlants / kgHa;
  }
}

// One return of plant matter [kg ha-1 dry matter] placed like the roots.
void ReturnPlantMatter(double amount, ElementPools& C, ElementPools& N, ElementPools& P,
                       SoilBioParams& params, const SoilProfile& profile,
                       const SoilBioCrop& crop, double& CReturned, double& NReturned,
                       double& PReturned) {
  FOMBatch batch;
  batch.Amount = amount;
  batch.PctIncorp = 100;
  batch.DistMode = crop.DistMode;
  batch.DistDepth = crop.DistDepth;
  batch.Distribution = crop.Distribution;
  batch.Depth = crop.DistDepth;
  batch.PctC = crop.PctC;
  ReturnContents(N, P, crop, batch.PctN, batch.PctP);
  batch.SlowCPct = crop.SlowCPct;
  batch.IntermdCPct = crop.IntermdCPct;
  batch.SlowNPct = crop.SlowNPct;
  batch.VolNFrac = 0;
  RateArray slo{};
  RateArray inter{};
  RateArray rap{};
  FOM_Placement(batch, slo, inter, rap, C, N, P, params, profile.Thick, profile.NL, CReturned,
                NReturned, PReturned);
}

// The crop part of the day (D): uptake, fixation and the crop's returns.
void CropPart(ElementPools& C, ElementPools& N, ElementPools& P, ElementFluxes& NF,
              ElementFluxes& PF, const SoilProfile& profile, SoilBioParams& params,
              CropNutrient& NNutrient, CropNutrient& PNutrient, SoilBioCrop& crop,
              double& CReturned, double& NReturned, double& PReturned) {
  const int NL = profile.NL;
  double Supply = 0;
  double Demand = 0;
  // 1. N uptake. A layer supplies its labile N in solution, but never more
  // than the day's loss and transport leave of it (inflow from above not
  // counted), so that the three together never take more than it holds.
  PoolArray nLeft = N.Labile;
  if (N.LabInSol > 0) {
    for (int L = 1; L <= NL; ++L) {
      const double left = N.Labile[L] - NF.LabileLoss[L] - std::max(0.0, NF.FlowNet[L]);
      if (left < N.Labile[L] * N.LabInSol) nLeft[L] = std::max(0.0, left) / N.LabInSol;
    }
  }
  Chem_Uptake(NNutrient, crop.CropMod, crop.CropDays, crop.ShootMass, crop.RootMass,
              crop.GrainMass, N.LabInSol, N.InPlants, nLeft, Supply, Demand, NF.Uptake,
              crop.NStress, profile.Thick, NL, crop.CropStage, crop.Distribution,
              profile.RootUptake);

  // 2. N fixation makes up what uptake leaves of the demand, within its capacity.
  if (IsYes(crop.FixSwitch) && crop.FixActive != 0) {
    const double U = SumDoubles(NF.Uptake, 1, NL);
    NF.Fixation = ArrayMax(0.0, Demand - U);
    crop.NStress = 1;
    if (crop.FixCost * NF.Fixation > crop.FixCap && NF.Fixation > 0) {
      // Capacity over cost; a missing (negative) capacity or a cost of 0 or
      // less with it fixes nothing.
      NF.Fixation = crop.FixCost > 0 && crop.FixCap > 0
                        ? crop.FixCap * NF.Fixation / (crop.FixCost * NF.Fixation)
                        : 0.0;
      const double m = std::min(1.0, (Supply + NF.Fixation) / ArrayMax(0.000001, Demand));
      crop.NStress = static_cast<float>(1 - std::pow(m - 1, 4));
    }
  } else {
    NF.Fixation = 0;
  }

  // 3. P uptake.
  if (PhosphorusOn) {
    Chem_Uptake(PNutrient, crop.CropMod, crop.CropDays, crop.ShootMass, crop.RootMass,
                crop.GrainMass, P.LabInSol, P.InPlants, P.Labile, Supply, Demand, PF.Uptake,
                crop.PStress, profile.Thick, NL, crop.CropStage, crop.Distribution,
                profile.RootUptake);
  }

  // 4. First return: the turnover of the day [kg ha-1]; 0.09999999999999998 is
  // the double just below 0.1.
  const float turnover = crop.TurnoverMass * crop.TurnoverShare;
  ReturnPlantMatter(turnover * 0.09999999999999998 * 10, C, N, P, params, profile, crop,
                    CReturned, NReturned, PReturned);

  // 5, 6. Root return [kg ha-1], and the root mass it takes from the crop [g m-2].
  const float rootReturn = crop.RootMass * 10 * crop.RootTurnover;
  ReturnPlantMatter(rootReturn, C, N, P, params, profile, crop, CReturned, NReturned, PReturned);
  crop.RootLoss = rootReturn * 0.1f;
}

}  // namespace

void SoilBioTransform(ElementPools& C, ElementPools& N, ElementPools& P, ElementFluxes& CFluxes,
                      ElementFluxes& NFluxes, ElementFluxes& PFluxes, const SoilProfile& profile,
                      SoilBioParams& params, CropNutrient& NNutrient, CropNutrient& PNutrient,
                      SoilBioCrop& crop, double& CReturned, double& NReturned,
                      double& PReturned) {
  const int NL = profile.NL;

  // A. Decay in every pool layer.
  for (int L = -1; L <= NL; ++L) LayerDecay(L, C, N, P, CFluxes, NFluxes, PFluxes, params);

  // B. Surface organic matter into layer 1; volatilization at the surface.
  SurfaceTransfer(C, CFluxes, params);
  SurfaceTransfer(N, NFluxes, params);
  if (PhosphorusOn) SurfaceTransfer(P, PFluxes, params);
  NFluxes.FertVolLoss = DecayAmount(N.FertVolatile, static_cast<float>(N.FertVolRate), 1, 1, 1,
                                    1, 1, params.TempFactor[0], 1, 1);
  NFluxes.ResVolLoss = DecayAmount(N.ResVolatile, static_cast<float>(N.ResVolRate), 1, 1, 1, 1,
                                   1, params.TempFactor[0], 1, 1);

  // C. Nitrate transport.
  Nflux(profile.Thick, profile.DUL, profile.flowd, profile.FlowUp, params.KgHaToPpm, NL,
        NFluxes.FlowOut, NFluxes.FlowNet, profile.SAT, N.Labile, profile.ST, profile.SW);

  // The labile loss takes only what transport leaves of the layer's labile N
  // (both are reckoned on the pool at the start of the day).
  for (int L = 1; L <= NL; ++L) {
    const double left = std::max(0.0, N.Labile[L] - std::max(0.0, NFluxes.FlowNet[L]));
    NFluxes.LabileLoss[L] = std::min(NFluxes.LabileLoss[L], left);
  }

  // D. The crop's part, only while a crop grows.
  if (crop.CropDays >= 1 && crop.CropFinished == 0) {
    CropPart(C, N, P, NFluxes, PFluxes, profile, params, NNutrient, PNutrient, crop, CReturned,
             NReturned, PReturned);
  } else {
    for (int L = 1; L <= NL; ++L) NFluxes.Uptake[L] = 0;
    if (PhosphorusOn) {
      for (int L = 1; L <= NL; ++L) PFluxes.Uptake[L] = 0;
    }
    NFluxes.Fixation = 0;
  }

  // E. The fresh organic matter decays only as far as the labile pools can
  // feed the N and P it immobilises.
  LimitFreshDecayToLabile(params, N, P, CFluxes, NFluxes, PFluxes, NL);
}

}  // namespace kelvo::soil
