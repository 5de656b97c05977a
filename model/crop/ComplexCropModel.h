// The complex crop model: one day of a cereal grown as a main shoot (component
// 1) and its tillers (component 2), its development counted in leaf
// equivalents (LE). The day's development and phenology, the growth
// parameters of the day from the species phase table, photosynthesis and the
// allocation of assimilate, the end-of-day state update with the plant mass
// balance, and the cold hardening of wheat and barley.
//
// Masses are per plant [g], leaf areas per plant [cm2], radiation [MJ m-2],
// temperatures [deg C], day lengths [h].
#pragma once

#include <string>

#include "model/data/ComplexCrop.h"
#include "model/soil/NutrientUptake.h"
#include "model/soil/SoilProfile.h"

namespace kelvo::crop {

using data::ComplexCrop;
using data::ComplexSpecies;
using data::PhaseLine;
using data::PhaseLines;

// ---- Planting check ------------------------------------------------------

// Checks the parameters that the model divides by, right after planting:
// PPop, Phase3, LEgg, lncsf, SLWmax, the phyllochron (phyll for maize and
// other species; Phy14, and PhotoC against it, for wheat and barley, so that
// the phyllochron stays positive at every day length from 0 to 24 h), Vcoef
// for wheat and barley, and MxTiS and RTF (not below 0) of every phase row.
// Each zero, negative or missing (-99) value is a fatal report naming the
// parameter, e.g. "Complex crop WH: parameter Vcoef is missing or not above
// 0 (0) [ValidateComplexCrop]"; the result is then false.
bool ValidateComplexCrop(const ComplexSpecies& species, const ComplexCrop& crop,
                         const PhaseLines& phases);

// ---- Day and phenology ---------------------------------------------------

// One day of the complex crop, called while it grows. Before germination it
// checks the parameters (ValidateComplexCrop; a failure stops the crop) and
// starts the vernalization count of this crop at 0. Then: the day's
// development (ComplexThermalTime); with development, germination, emergence
// or, once emerged, the day's phase parameters, growth, phenology and phase
// change; every day last the extreme-event check with the day's thermal time
// phyll x DailyLE x PhylF. DayTemp and NightTemp are the day-time and
// night-time mean temperatures, SoilTemps(1) the crown temperature.
void ComplexCropDay(ComplexSpecies& species, ComplexCrop& crop, soil::CropNutrient& N,
                    soil::CropNutrient& P, PhaseLines& phases, int& SlowDevDays,
                    float DayLength, float Srad, float Tmax, float Tmin, float DayTemp,
                    float NightTemp, float& VernDays, const soil::LayerSingles& SoilTemps);

// Sets DailyLE [LE]: 0 when the day's warm temperature (the day-time mean, or
// Tmax when the day's Tswch is "A") is below TbaseD; else the effective
// temperature above TbaseD over phyll x PhylF, times PhotoFac, slowed in
// phases 0 to 3 by the worst stress (drought counts in full below 0.2). For
// wheat and barley phyll is recomputed from the day length first. A PhylF not
// above 0 becomes 1.
void ComplexThermalTime(ComplexCrop& crop, const ComplexSpecies& species, float DayLength,
                        float Tmax, float Tmin, float DayTemp, float NightTemp);

// LEAccum counts DailyLE until it reaches LEtg: germinated, LEAccum 0.
void CheckGermination(ComplexCrop& crop);

// LEAccum counts DailyLE until it reaches LEtoEmergence: DaysSinceEmergence 0,
// the LE beyond it kept in ExcessLE, LEAccum 0.
void CheckEmergence(ComplexCrop& crop);

// Phenology before floral induction. Wheat and barley: cold hardening (a
// damage day halves PPop), then floral induction once vernalized; maize: the
// juvenile phase, then floral induction. On the day of induction FinalLeafNo,
// InductionLeaf and DaysSinceInduction 0 are set. Another code is a warning.
void phenology(ComplexCrop& crop, const std::string& code, float DayLength, float CrownTemp,
               float DayTemp, float NightTemp, float& VernDays);

// LEAccum counts DailyLE until it reaches LEJuv: juvenile phase ended.
void CheckJuvenileEnd(ComplexCrop& crop);

// InductionProgress += 1 / (4 + max(0, (DayLength - P) x DelpH)), P = PhHig
// for wheat and barley, PhLow for maize (no progress for other codes);
// induced at 1.
void FloralInduction(ComplexCrop& crop, const std::string& code, float DayLength);

// Adds the day's LE to PhaseLE and moves the crop to its next phase when the
// current one is complete: emergence into phase 1 (phase parameters, the
// emerged plant), 1 to 2 at InductionLeaf, 2 to 3 at FinalLeafNo (ear set-up),
// 3 to 4 after Phase3 LE (grain set-up), mature after LEgg LE of grain fill.
void PhaseChange(ComplexCrop& crop, soil::CropNutrient& N, soil::CropNutrient& P,
                 const ComplexSpecies& species, const PhaseLines& phases);

// ---- Phase parameters ----------------------------------------------------

// The day's growth parameters: in phases 1 and 2 interpolated between two
// rows of the phase table chosen by the leaf count ("L" rows, and the "FL-"
// rows for the last five leaves), in phases 3 and 4 read from the ear and
// grain curves at the phase's relative progress; also the nutrients'
// relative concentrations; always SLW = Slwf x SLWmax.
void SetPhaseParameters(ComplexCrop& crop, const ComplexSpecies& species,
                        const PhaseLines& phases, soil::CropNutrient& N, soil::CropNutrient& P);

// Row 1, row 2 of InterpolatePhasePar.
using PhaseRowPair = soil::LayerArray<PhaseLine, 1, 2>;

// Each parameter = row 1 + d x (row 2 - row 1), d = max(1, leafEq + DailyLE)
// - LeafNo of row 1; Tswch from row 1.
void InterpolatePhasePar(ComplexCrop& crop, const PhaseRowPair& rows, soil::CropNutrient& N,
                         soil::CropNutrient& P);

// A copy of the first of rows 1..rowCount whose trimmed label equals the
// trimmed label. None: fatal report "Could not find line <label> in phase
// [Find_Tab_Line]" and a row of zeros and empty texts.
PhaseLine Find_Tab_Line(const std::string& label, const PhaseLines& phases, int rowCount);

// ---- Growth and allocation -----------------------------------------------

// Zeroes the day's growth, senescence, reserve change, overflow, leaf area
// and assimilate of both components.
void ZeroDailyRates(ComplexCrop& crop);

// Scales LeafF, StemF and GRF to the shoot's share 1 / (RTF + 1) and sets
// RootF = RTF / (RTF + 1); when the four add up to 1 within 1 %, RootF takes
// the rest so that they add up to 1 exactly, otherwise a fatal report.
void correctPartCoeffForRoots(ComplexCrop& crop);

// The day's growth: components, photosynthesis at 0.7 Tmax + 0.3 Tmin, sink
// demand, leaf senescence once past LEsec, and the allocation.
void ComplexGrowth(ComplexCrop& crop, const ComplexSpecies& species, float Srad, float Tmin,
                   float Tmax);

// InterceptedPAR [MJ m-2] from the radiation Rs and the LAI; DailyAssim [g
// per plant] = InterceptedPAR x RUE / PPop x temperature factor x DrghtFac.
void Photosynthesis(ComplexCrop& crop, float Rs, float T, float RUE, float ToptP);

// The day's assimilate demand of both components [g per plant]: kernels x
// krPGR x grain temperature factor in grain fill, else DailyLE x TopSk under
// the worst stress; shared between the main shoot and the tillers by MxTiS.
void SinkDemand(ComplexCrop& crop, const ComplexSpecies& species, float Tn, float Tx);

// Leaf senescence of the day: SenescencePos advances by DailySenescence; the
// leaf area produced between the old and new position dies.
void LeafAreaFromTables(ComplexCrop& crop, const ComplexSpecies& species);

// AllocateAssimilate, ComponentShare, SplitComponentGrowth.
void AllocateDay(ComplexCrop& crop);

// Shares the day's assimilate between the components by their mass and meets
// each one's demand from its supply and stem reserves (the tillers also from
// the main shoot's overflow); surplus goes into the reserves up to StemMass x
// ResF, the rest overflows and leaves the plant.
void AllocateAssimilate(ComplexCrop& crop);

// Leaf growth and leaf area of each component (15 % more area per g when its
// demand was not fully met).
void ComponentShare(ComplexCrop& crop);

// Stem, grain and root growth of each component.
void SplitComponentGrowth(ComplexCrop& crop);

// The plant on the day of emergence: LAI 0.001, the main shoot's first leaf,
// stem, reserve and root mass, the light extinction coefficient from the
// row spacing and population, and PrevPlantMass.
void InitEmergedPlant(ComplexCrop& crop, const ComplexSpecies& species);

// Start of ear growth (phase 3): the senescence divisor that lets the leaves
// still to die do so over phases 3 and 4, and the "EG" curves.
void EarSetup(ComplexCrop& crop, const ComplexSpecies& species, const PhaseLines& phases,
              soil::CropNutrient& N, soil::CropNutrient& P);

// Start of grain fill (phase 4): the "GG" curves and the kernel numbers from
// the PAR intercepted in the kernel-setting window (the last LEear LE, from
// the end of the vegetative phase on). Without an intercepted-PAR history of
// this crop's induction the kernel numbers keep their values.
void GrainSetup(ComplexCrop& crop, const ComplexSpecies& species, const PhaseLines& phases,
                soil::CropNutrient& N, soil::CropNutrient& P, float LEear);

// ---- State update and carbon balance --------------------------------------

// End of the day: the leaf count, the day's rates added to the state of each
// component (the root loss RootLoss x InvPopulation [g per plant] shared by
// root mass), the leaf-area history, LAI, and after induction the LE and PAR
// histories (180 days after induction without grain fill: warning, mature).
void UpdateStateVars(ComplexCrop& crop, float RootLoss, float InvPopulation);

// Plant mass balance of the day: assimilate + yesterday's mass = today's mass
// + root loss + overflow; a difference above 0.0001 g per plant is a warning
// giving it in kg per ha (x AreaFactor). Then PrevPlantMass = today's mass.
void C_MassBalance(ComplexCrop& crop, float RootLoss, float InvPopulation, float AreaFactor);

// ---- Cold hardening --------------------------------------------------------

// One day of vernalization and cold hardiness of wheat and barley. Counts the
// day's vernalization into VD (Vernalized once VD exceeds Vcoef), computes the
// day's hardiness from LT50 with hardening below 10 C and dehardening on the
// day vernalization completes, lowers the stored LT50 on cold-stress days
// (crown at or below -3 C, stress not too severe), and sets Damage when the
// day's hardiness is at or above the crown temperature Tc0. Td, Tn: day-time
// and night-time means. Vcoef must not be 0 (ValidateComplexCrop).
void ColdHardening(float& LT50, float Tc0, float Td, float Tn, float Vcoef, float& VD,
                   bool& Vernalized, bool& Damage);

}  // namespace kelvo::crop
