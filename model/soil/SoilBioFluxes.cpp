// Sizing of the daily flux records and the first-order decay rule of the soil
// pools.
#include "model/soil/SoilBioFluxes.h"

#include <algorithm>

namespace kelvo::soil {

void SizeElementFluxes(ElementFluxes& fluxes, int NL) {
  for (PoolArray* array :
       {&fluxes.FertToLabile, &fluxes.FertToActIno, &fluxes.ActInoToSloIno,
        &fluxes.ActInoToLabile, &fluxes.ActOrgToSloOrg, &fluxes.SloInoToActIno,
        &fluxes.SloOrgToResOrg, &fluxes.RapFOMToActOrg, &fluxes.IntFOMToActOrg,
        &fluxes.SloFOMToSloOrg, &fluxes.LabileLoss, &fluxes.FlowOut, &fluxes.FlowNet,
        &fluxes.Uptake, &fluxes.ActInoCO2, &fluxes.ActOrgCO2, &fluxes.SloOrgCO2,
        &fluxes.ResOrgCO2, &fluxes.RapFOMCO2, &fluxes.IntFOMCO2, &fluxes.SloFOMCO2}) {
    array->Resize(-1, NL);
  }
  fluxes.HarvestToday = 0;
  fluxes.TillRapFOM = fluxes.TillIntFOM = fluxes.TillSloFOM = 0;
  fluxes.ActOrgToLayer1 = fluxes.SloOrgToLayer1 = fluxes.ResOrgToLayer1 = 0;
  fluxes.FertVolLoss = fluxes.ResVolLoss = fluxes.Fixation = 0;
}

double DecayAmount(double Amount, float Rate, double F1, double F2, double F3, double F4,
                   double F5, double F6, double F7, double F8) {
  if (!(Amount > 5.0)) return 0.0;
  const double base = Rate * Amount * F6 * F1 * F8;
  const double limit = std::min({F4, F5, F3, F7});
  const double decay = F2 > 1.0 ? base * F2 * limit : base * std::min(F2, limit);
  // Factors above 1 (wet standing residue, tillage, warm soil) could otherwise
  // take more than the pool holds; a factor gone negative (or not a number)
  // never makes the pool grow.
  if (!(decay > 0.0)) return 0.0;
  return std::min(decay, Amount);
}

}  // namespace kelvo::soil
