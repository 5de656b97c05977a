// Placement of fresh organic matter (crop residue, roots, returned plant
// matter) and of fertilizer into the soil C, N and P pools, with the weighted
// blending of the pools' decay and release rates and the conservation checks
// of each placement.
#pragma once

#include "model/soil/SoilPools.h"
#include "model/soil/SoilProfile.h"

namespace kelvo::soil {

// Rates of a batch by pool layer -1..20 [d-1]; 0 = take the pool's own rate.
using RateArray = LayerArray<double, -1, kMaxLayers>;

// One batch of fresh organic matter.
struct FOMBatch {
  double Amount = 0;        // dry matter [kg ha-1]
  double PctIncorp = 0;     // share worked into the soil; the rest stays on the surface [%]
  int DistMode = 0;         // above 0: spread by Distribution down to DistDepth; else by thickness down to Depth
  float DistDepth = 0;      // depth of the spread when DistMode is above 0 [cm]
  LayerSingles Distribution;  // share of the worked-in part per soil layer, DistMode above 0 [-]
  double Depth = 0;         // depth of incorporation; below 0 = standing dead matter [cm]
  double PctC = 0;          // C content of the dry matter [%]
  double PctN = 0;          // N content [%]
  double PctP = 0;          // P content [%]
  double SlowCPct = 0;      // share of the C that decomposes slowly [%]
  double IntermdCPct = 0;   // share of the C that is intermediate; the rest is rapid [%]
  double SlowNPct = 0;      // share of the N that goes with the slow fraction [%]
  double VolNFrac = 0;      // fraction of the surface part's N that waits for volatilization [0..1]
};

// Adds one batch to the pools: the surface part to layer 0 (with part of its N
// to ResVolatile and a top-up of thin surface labile N and P), the worked-in
// part over the soil layers, or the whole batch to layer -1 when Depth is
// below 0. Carbon is split into slow, intermediate and rapid pools whose rates
// become the C-weighted means of old and new. Zero batch rates are replaced
// in the caller's arrays by the pools' rates. Adds the batch's C, N and P to
// CIn, NIn, PIn [kg ha-1]; warns when the C shares exceed 100 % or when C (0.001
// kg/ha), N or P (0.0001 kg/ha) were not conserved; refreshes the fresh pools'
// N:C and P:C ratios. A missing (negative) amount or content counts as 0 and
// a share of incorporation outside 0..100 is held to it, with a warning.
void FOM_Placement(const FOMBatch& batch, RateArray& SloRate, RateArray& IntRate,
                   RateArray& RapRate, ElementPools& C, ElementPools& N, ElementPools& P,
                   SoilBioParams& params, const LayerSingles& Thick, int NL, double& CIn,
                   double& NIn, double& PIn);

// One fertilizer application.
struct FertilizerApplication {
  double CAmount = 0;    // C applied [kg ha-1]
  double NAmount = 0;    // N applied [kg ha-1]
  double PAmount = 0;    // P applied [kg ha-1]
  double PctIncorp = 0;  // share worked into the soil; the rest stays on the surface [%]
  double Depth = 0;      // depth to which the worked-in part is spread [cm]
  double VolNFrac = 0;   // volatile share of surface N when N FertVolFrac is not above 0 [0..1]
  double UreaFrac = 0;   // weight of the urea hydrolysis rate in the soil layers' N rate [0..1]
};

// Adds one application to the Fert pools: the surface part to layer 0 (part of
// its N waiting for volatilization in FertVolatile), the worked-in part over
// the soil layers by thickness down to Depth. Each layer's FertRate becomes
// the mass-weighted mean of old and new; the N rate of the soil layers is
// blended with the urea hydrolysis rate from OC and pH. Zero rates in the
// caller's arrays are replaced by the pools' rates. Adds the amounts to CIn,
// NIn, PIn and warns when C, N or P (0.0001 kg/ha) were not conserved. A
// missing (negative) amount counts as 0 and a share of incorporation outside
// 0..100 is held to it, with a warning; a layer with missing pH or OC takes the
// lowest hydrolysis rate (0.25 d-1).
void Fertilizer_Placement(const FertilizerApplication& app, RateArray& CRate, RateArray& NRate,
                          RateArray& PRate, ElementPools& C, ElementPools& N, ElementPools& P,
                          const LayerSingles& Thick, const LayerSingles& OC,
                          const LayerSingles& pH, int NL, double& CIn, double& NIn, double& PIn);

}  // namespace kelvo::soil
