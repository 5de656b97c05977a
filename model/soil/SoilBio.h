// The daily soil carbon, nitrogen and phosphorus model: the environment
// factors of decay, the day's transformations (decay, transfers, nitrate
// transport, crop uptake, fixation and the crop's returns), their integration
// into the pools at the end of the day, and the daily mass balance of the
// three elements. The run calls SoilBioDaily, then IntegrateSoilBio, then
// Soil_Biochemistry_MassBalance, each day the nitrogen switch is on.
#pragma once

#include <string>

#include "model/soil/NutrientUptake.h"
#include "model/soil/SoilBioFluxes.h"
#include "model/soil/SoilPools.h"
#include "model/soil/SoilProfile.h"

namespace kelvo::soil {

// Sets the day's decay multipliers of params for layers -1..NL: MoistFactor,
// TempFactor, NLimFactor, PLimFactor (only when PhosphorusOn) and, for the
// soil layers, SatFactor and OCFactor; and MulchTransferFactor. TAir is the
// day's mean air temperature [C], Rain the day's rain [cm]. Reads SW, SAT,
// AirDry, OC and ST of the profile (SW and SAT of the end of the day before).
// A soil drier than the pole of the moisture curve (SW at or below 0.045) does
// not decay (factor 0); water above saturation counts as saturation; a missing
// (negative) OC gives an OC factor of 0; the temperature factor is never below 0.
void SoilBioEnvFactors(float TAir, float Rain, const SoilProfile& profile,
                       const ElementPools& C, const ElementPools& N, const ElementPools& P,
                       SoilBioParams& params);

// The crop values the daily transformations use, kept by the run for the crop
// that grows (or left from the last crop). Outputs are marked.
struct SoilBioCrop {
  std::string CropMod = "S";   // crop model of the current crop: "S" simple, "C" complex
  int CropDays = -1;           // days since emergence; -1 before emergence or without a crop
  int CropFinished = 0;        // -1 once the crop is mature or stopped, else 0
  float TurnoverMass = 0;      // mass whose TurnoverShare returns to the soil today [g m-2]
  float TurnoverShare = 0;     // share of TurnoverMass returned today [-]
  LayerSingles Distribution;   // root distribution by soil layer [-]
  int DistMode = 0;            // above 0: returns spread by Distribution down to DistDepth
  float DistDepth = 0;         // depth of the returns' spread [cm]
  float RootTurnover = 0;      // fraction of RootMass returned today [d-1]
  float CropStage = 0;         // relative development stage (simple crop: 0 emergence, 1 maturity) [-]
  float ShootMass = 0;         // shoot mass [g m-2]
  float RootMass = 0;          // root mass [g m-2]
  float GrainMass = 0;         // grain (kernel) mass [g m-2]
  float PctC = 0;              // C content of returned matter [%]
  float SlowCPct = 0;          // slow share of its C [%]
  float IntermdCPct = 0;       // intermediate share of its C [%]
  float SlowNPct = 0;          // share of its N that goes with the slow fraction [%]
  std::string FixSwitch = "N"; // "Y" (any case) for a crop that fixes N
  int FixActive = 0;           // non-zero while fixation is active
  double FixCap = 0;           // fixation capacity of the day [kg ha-1]
  double FixCost = 0;          // cost per unit of fixed N [-]
  float NStress = 1;           // out: N stress factor, 1 = none [0..1]
  float PStress = 1;           // out: P stress factor (with PhosphorusOn) [0..1]
  float RootLoss = 0;          // out: root mass returned today [g m-2]
};

// The day's soil biochemistry: the environment factors, then the
// transformations. Adds the C, N and P of the crop's returns to CReturned,
// NReturned, PReturned [kg ha-1].
void SoilBioDaily(ElementPools& C, ElementPools& N, ElementPools& P, ElementFluxes& CFluxes,
                  ElementFluxes& NFluxes, ElementFluxes& PFluxes, const SoilProfile& profile,
                  SoilBioParams& params, CropNutrient& NNutrient, CropNutrient& PNutrient,
                  SoilBioCrop& crop, float TAir, float Rain, double& CReturned,
                  double& NReturned, double& PReturned);

// The day's fluxes of every pool layer, written into the flux records without
// changing the pools; only the crop's first-day N and P account (InPlants) and
// the crop's returns to the fresh organic matter change pools here.
void SoilBioTransform(ElementPools& C, ElementPools& N, ElementPools& P, ElementFluxes& CFluxes,
                      ElementFluxes& NFluxes, ElementFluxes& PFluxes, const SoilProfile& profile,
                      SoilBioParams& params, CropNutrient& NNutrient, CropNutrient& PNutrient,
                      SoilBioCrop& crop, double& CReturned, double& NReturned,
                      double& PReturned);

// Holds back the day's decay of the fresh organic matter of each layer
// (0..NL) where the N or P it would immobilise is more than the labile pool
// holds after the day's other fluxes (losses, transport, uptake, fertilizer):
// the decay's C fluxes (transfers and CO2) are scaled down so that the pool
// just feeds it. Called once the day's fluxes are known.
void LimitFreshDecayToLabile(const SoilBioParams& params, const ElementPools& N,
                             const ElementPools& P, ElementFluxes& CF, const ElementFluxes& NF,
                             const ElementFluxes& PF, int NL);

// Run totals of the soil model, 0 at the start of the run [kg ha-1]; written
// to the results as C_CO2, C_In, C_Out, N_In, N_Out, P_In, P_Out.
struct SoilBioTotals {
  double CO2Total = 0;   // C respired
  double CInTotal = 0;   // C added by management
  double COutTotal = 0;  // C lost (a copy of CO2Total)
  double NInTotal = 0;   // N added by management and fixation
  double NOutTotal = 0;  // N volatilized, leached and harvested
  double PInTotal = 0;   // P added by management
  double POutTotal = 0;  // P harvested
};

// Applies the day's fluxes to the pools of every layer, moves surface organic
// matter into layer 1, refreshes the fresh pools' N:C and P:C ratios, keeps
// the crop's N and P account and the leaching, fixation and volatilization
// terms, sets ResidueMass [kg ha-1] and adds the day to the run totals. CAdded,
// NAdded, PAdded: what management added today; NReturned, PReturned: what the
// crop returned today [kg ha-1]. Warns of a negative labile pool and of
// standing dead matter that would take up N or P.
void IntegrateSoilBio(SoilBioParams& params, ElementPools& C, ElementPools& N, ElementPools& P,
                      const ElementFluxes& CFluxes, const ElementFluxes& NFluxes,
                      const ElementFluxes& PFluxes, float& ResidueMass, int NL, double CAdded,
                      double NAdded, double PAdded, double NReturned, double PReturned,
                      SoilBioTotals& totals, int CropDays, int CropFinished);

// The day's mass balance of C, N and (with PhosphorusOn) P: the total of the
// last check plus today's inputs against today's total plus today's losses;
// a difference above 0.001 kg/ha (C) or 0.0001 kg/ha (N, P) is a warning.
// Each tested element's Total becomes today's total. CInput .. PInput: organic
// matter brought in today; CFertInput .. PFertInput: fertilizer applied today
// [kg ha-1]; CropDays 1 on the crop's first day, when its N and P enter the
// account. The share of the labile pools in solution (Sol) is part of Labile
// and is not counted again.
void Soil_Biochemistry_MassBalance(ElementPools& C, ElementPools& N, ElementPools& P,
                                   const ElementFluxes& CFluxes, const ElementFluxes& NFluxes,
                                   const ElementFluxes& PFluxes, int NL, double CInput,
                                   double NInput, double PInput, double CFertInput,
                                   double NFertInput, double PFertInput, int CropDays);

}  // namespace kelvo::soil
