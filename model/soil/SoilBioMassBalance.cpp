// The daily mass balance of the soil carbon, nitrogen and phosphorus pools.
#include <cmath>

#include "foundation/Globals.h"
#include "model/soil/SoilBio.h"
#include "model/soil/SoilBioInt.h"
#include "model/soil/SoilInt.h"

namespace kelvo::soil {

namespace {

double SumOver(std::initializer_list<const PoolArray*> arrays, int NL) {
  double sum = 0;
  for (const PoolArray* a : arrays) sum += SumDoubles(*a, -1, NL);
  return sum;
}

// Reports a difference above the tolerance; the difference is taken in single
// precision, as the run log shows it.
void Check(const char* element, double d, float tolerance) {
  const float diff = static_cast<float>(d);
  if (std::abs(diff) > tolerance) {
    // The whole text, date and procedure name included, even beyond the
    // 80-character field the other soil messages are cut to.
    SoilWarning(std::string("Soil ") + element + " Mass Balance error on " + bio::DateText() +
              " : " + Format(diff, "##.######") +
              " [kg ha-1] [Soil_Biochemistry_MassBalance]");
  }
}

}  // namespace

void Soil_Biochemistry_MassBalance(ElementPools& C, ElementPools& N, ElementPools& P,
                                   const ElementFluxes& CFluxes, const ElementFluxes& NFluxes,
                                   const ElementFluxes& PFluxes, int NL, double CInput,
                                   double NInput, double PInput, double CFertInput,
                                   double NFertInput, double PFertInput, int CropDays) {
  // 1. Carbon.
  const double TC = SumOver({&C.Fert, &C.ActIno, &C.SloIno, &C.ActOrg, &C.SloOrg, &C.ResOrg,
                             &C.RapFOM, &C.IntFOM, &C.SloFOM}, NL);
  const double OC = SumOver({&CFluxes.ActInoCO2, &CFluxes.ActOrgCO2, &CFluxes.SloOrgCO2,
                             &CFluxes.ResOrgCO2, &CFluxes.RapFOMCO2, &CFluxes.IntFOMCO2,
                             &CFluxes.SloFOMCO2}, NL);
  Check("C", CInput + C.Total + CFertInput - TC - OC, 0.001f);
  C.Total = TC;

  // 2. Nitrogen (Sol is the solution share of Labile, not a pool of its own).
  const double TN = SumOver({&N.Fert, &N.Labile, &N.ActOrg, &N.SloOrg, &N.ResOrg, &N.RapFOM,
                             &N.IntFOM, &N.SloFOM}, NL) +
                    N.ResVolatile + N.FertVolatile + N.InPlants;
  if (CropDays == 1) N.Total += N.InPlants;
  const double ON = SumDoubles(NFluxes.LabileLoss, -1, NL) + NFluxes.FertVolLoss +
                    NFluxes.ResVolLoss;
  Check("N", NInput + N.Total + NFertInput + NFluxes.Fixation - TN - ON - NFluxes.FlowOut[NL] -
                 NFluxes.HarvestToday,
        0.0001f);
  N.Total = TN;

  // 3. Phosphorus.
  if (!PhosphorusOn) return;
  const double TP = SumOver({&P.Fert, &P.ActIno, &P.SloIno, &P.Labile, &P.ActOrg, &P.SloOrg,
                             &P.ResOrg, &P.RapFOM, &P.IntFOM, &P.SloFOM}, NL) +
                    P.InPlants;
  if (CropDays == 1) P.Total += P.InPlants;
  Check("P", PInput + P.Total + PFertInput - TP - PFluxes.HarvestToday, 0.0001f);
  P.Total = TP;
}

}  // namespace kelvo::soil
