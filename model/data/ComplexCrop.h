// The complex crop (a cereal grown as a main shoot and its tillers, its
// development counted in leaf equivalents, LE): the species record and the
// rows of its phase table, the crop record with the cultivar parameters and
// the state of both plant components, the readers that fill them from the
// crop and system databases at planting, the crop's initialisation and
// planting, and the curves built from the phase rows of one phase.
#pragma once

#include <cstdint>
#include <string>

#include "model/data/SimpleCrop.h"
#include "model/soil/LayerArray.h"
#include "model/soil/NutrientUptake.h"
#include "model/soil/XYList.h"
#include "platform/db/Connection.h"

namespace kelvo::data {

// A pair indexed by plant component: 1 the main shoot, 2 the tillers.
using ComponentSingles = soil::LayerArray<float, 1, 2>;
using ComponentLongs = soil::LayerArray<std::int32_t, 1, 2>;

// Species parameters of the complex crop: one per run, passed by reference.
// Temperatures in deg C, radiation in MJ m-2, development in LE.
struct ComplexSpecies {
  std::string SpeciesID;   // the id given to Setup_Species, upper case, 2 characters
  float EmgInt = 0;        // LE from germination to emergence at 0 cm sowing depth [LE]
  float EmgSlp = 0;        // LE from germination to emergence per cm of sowing depth [LE cm-1]
  float glfmat = 0;        // share of the final leaf number still green at maturity [-]
  float Kf = 0;            // base light extinction coefficient [-]
  float LEear = 0;         // LE before the end of phase 3 when the kernel-setting window opens [LE]
  float LastLeafLine = 0;  // row number of the last phase row whose trimmed Label starts with "L"
  float Phase3 = 0;        // LE length of phase 3, ear growth [LE]
  float LEsec = 0;         // LE after which leaf senescence runs [LE]
  float LEtg = 0;          // LE from sowing to germination [LE]
  float lncsf = 0;         // senescence rate factor of phases 1 and 2 [-]
  int PhaseLineCount = 0;  // number of rows of the phase table
  float PARtE = 0;         // intercepted PAR above which tiller ears form [MJ m-2]
  float PARtK = 0;         // intercepted PAR threshold of kernel set on the first ear [MJ m-2]
  float PARtK2 = 0;        // PARtK + 53: threshold of a prolific cultivar's second ear [MJ m-2]
  float PARtK3 = 0;        // PARtK + 106: threshold of the third ear [MJ m-2]
  float PhotoC = 0;        // photoperiod coefficient of the phyllochron (wheat, barley) [-]
  float RUE = 0;           // assimilate per MJ of intercepted PAR [g MJ-1]
  float SLWmax = 0;        // largest specific leaf weight [g cm-2]
  float TbaseD = 0;        // base temperature of development [deg C]
  float ToptD = 0;         // optimum temperature of development [deg C]
  float ToptP = 0;         // optimum temperature of photosynthesis [deg C]
  soil::XYList GrainTempFactor;  // grain-growth factor by temperature: X [deg C], Y [0..1]
  std::string ISWSYM;      // "Y" = symbiotic N fixation; 1 character
  double TTFIX = 0;        // N_Fix TTFIX [C d]
  double RFIXN = 0;        // N_Fix RFIXN [-]
  double CtoNod = 0;       // N_Fix CtoNod [-]
  double NFixExtra = 0;    // never filled: stays 0 for the whole run [kg ha-1]
};

// One row of a species' phase table (Complex_Species_Phases), in table order.
struct PhaseLine {
  std::string Tswch;  // temperature switch: "A" = max/min air temperature, else day/night means
  std::string Label;  // "L01".., "FL-05".."FL-00", "EG0.5", "GG1.0"; cut or blank-padded to 6
  int LeafNo = 0;     // leaf number of a row copy (set by the phase parameter step)
  float GRF = 0;      // share of shoot growth to grain (ears) [-]
  float LeafF = 0;    // share to leaves [-]
  float RlNVg = 0;    // relative N concentration of vegetative parts [-]
  float RlNKr = 0;    // relative N concentration of kernels [-]
  float RlPVg = 0;    // relative P concentration of vegetative parts [-]
  float RlPKr = 0;    // relative P concentration of kernels [-]
  float MxTiS = 0;    // tiller sink relative to the main shoot, 0 = no tillers [-]
  float PhylF = 0;    // phyllochron factor; 1 where the row gives 0 or less [-]
  float ResF = 0;     // reserve capacity as a share of structural stem mass [-]
  float RTF = 0;      // root growth relative to shoot growth [-]
  float Slwf = 0;     // specific leaf weight as a share of SLWmax [-]
  float StemF = 0;    // share to structural stem [-]
  float TopSk = 0;    // shoot sink: assimilate demanded per plant per LE [g LE-1]
};

// The phase table, rows 1..PhaseLineCount.
using PhaseLines = soil::LayerVector<PhaseLine>;

// The nine curves of one phase, in the order GRF, LeafF, StemF, PhylF,
// MxTiS, ResF, RTF, Slwf, TopSk.
using PhaseCurves = soil::LayerArray<soil::XYList, 1, 9>;

// The complex crop: one per run, zeroed at run start, passed by reference.
// Masses in g per plant, leaf areas in cm2 per plant, development in LE,
// depths in cm. "init" names what InitComplexCrop stores.
struct ComplexCrop {
  ComponentSingles DailyGrainGrowth;   // grain (ear) growth of the day; init 0 [g]
  ComponentSingles DailyLeafGrowth;    // leaf growth of the day; init 0 [g]
  ComponentSingles DailyRootGrowth;    // root growth of the day; init 0 [g]
  ComponentSingles DailyStemGrowth;    // structural stem growth of the day; init 0 [g]
  ComponentSingles DailySenescedArea;  // leaf area senesced today; init 0 [cm2]
  float DailyLE = 0;                   // development of the day; init 0 [LE]
  float DailySenescence = 0;           // today's advance of SenescencePos; init 0 [LE]
  ComponentSingles DailyReserveChange; // change of StemRes today; init 0 [g]
  float LeafF = 0;                     // the day's share of shoot growth to leaves [-]
  float StemF = 0;                     // the day's share to structural stem [-]
  float GRF = 0;                       // the day's share to grain [-]
  float RootF = 0;                     // the day's share of growth to roots [-]
  float RTF = 0;                       // the day's root-to-shoot factor [-]
  soil::LayerVector<float> LEHistory;  // total LE on each day after induction, 0..DaysSinceInduction [LE]
  soil::LayerVector<float> RadHistory; // PAR summed from induction to each day [MJ m-2]
  float InductionLeaf = 0;             // LE at floral induction; init the species' LastLeafLine [LE]
  ComponentSingles ReserveOverflow;    // assimilate above the reserve cap; init 0 [g]
  float FinalLeafNo = 0;               // final leaf number, set at induction; init 0 [LE]
  float PhaseLE = 0;                   // LE accumulated in the current phase [LE]
  float HarvestIndex = 0;              // grain share of the shoot mass [-]
  float InterceptedPAR = 0;            // PAR intercepted today; init 0 [MJ m-2]
  float LAI = 0;                       // leaf area index; init 0 [m2 m-2]
  ComponentSingles CumSenescedArea;    // leaf area senesced to date; init 0 [cm2]
  float GreenLeafArea = 0;             // green leaf area of the plant; init 1 [cm2]
  ComponentSingles DailyLeafArea;      // leaf area grown today; init 0 [cm2]
  float leafEq = 0;                    // LE of the current count (from phase 3 on, after FinalLeafNo); init 0 [LE]
  float LEtoEmergence = 0;             // LE from germination to emergence; init EmgInt + EmgSlp x depth [LE]
  float LEJuv = 0;                     // Complex_Cultivar: LE of the juvenile phase (maize) [LE]
  float LEtg = 0;                      // LE from sowing to germination; init the species' LEtg [LE]
  float SenescencePos = 0;             // leaf position up to which leaves have senesced; init 0 [LE]
  float MainShare = 0;                 // main shoot's share of the day's assimilate; init 1 [-]
  float PhylF = 0;                     // the day's phyllochron factor [-]
  float phyll = 0;                     // Complex_Cultivar: phyllochron [C d LE-1]
  float Phy14 = 0;                     // Complex_Cultivar: phyllochron at a 14-hour day [C d LE-1]
  float SenescenceDivisor = 0;         // divisor of the daily senescence advance [-]
  float PPop = 0;                      // plant population; init the population [plants m-2]
  float ResF = 0;                      // the day's reserve capacity share [-]
  ComponentSingles StemRes;            // stem reserves; init 0 [g]
  float RootC = 0;                     // Crop_Par RootC [%]
  float RootSloC = 0;                  // Crop_Par RootSloC [%]
  float RootIntC = 0;                  // Crop_Par RootIntC [%]
  float RootSloN = 0;                  // Crop_Par RootSloN [%]
  float RootDep = 0;                   // root depth; init the sowing depth [cm]
  CropLayerSingles RootDist;           // share of the root system by layer; init 0 [0..1]
  CropLayerSingles RWADL;              // root mass by layer; init 0 [g m-2 as the roots hold it]
  CropLayerSingles RootReach;          // share of each layer's thickness reached; init -99 [0..1]
  float RowSpc = 0;                    // row spacing; init the row spacing [cm]
  float LightExt = 0;                  // light extinction coefficient, set at emergence [-]
  ComponentSingles CompGrowth;         // assimilate allocated to each component today; init 0 [g]
  ComponentSingles SinkDemandDay;      // assimilate demand of each component today; init 0 [g]
  float SLW = 0;                       // specific leaf weight of the day [g cm-2]
  float Slwf = 0;                      // the day's specific-leaf-weight factor [-]
  float DailyAssim = 0;                // gross assimilate of the day; init 0 [g]
  ComponentSingles DemandMet;          // share of each component's demand met today; init 1 [0..1]
  float LEAccum = 0;                   // LE towards germination, emergence or end of juvenility; init 0 [LE]
  ComponentSingles GreenArea;          // green leaf area of each component; init (1, 0) [cm2]
  ComponentSingles CumLeafArea;        // leaf area produced to date by each component; init (1, 0) [cm2]
  float TopSk = 0;                     // the day's shoot sink per LE [g LE-1]
  float PrevPlantMass = 0;             // plant mass at the end of the previous day; init 0 [g]
  float ExcessLE = 0;                  // LE beyond a threshold carried into the next count; init 0 [LE]
  float VegC = 0;                      // Crop_Par VegC [%]
  float VegSloC = 0;                   // Crop_Par VegSloC [%]
  float VegIntC = 0;                   // Crop_Par VegIntC [%]
  float VegSloN = 0;                   // Crop_Par VegSloN [%]
  ComponentSingles GrainMass;          // grain mass; init 0 [g]
  ComponentSingles LeafMass;           // leaf mass, green and senesced; init 0 [g]
  ComponentSingles RootMass;           // root mass; init 0 [g]
  ComponentSingles StemMass;           // structural stem mass; init 0 [g]
  int DaysSinceEmergence = 0;          // -1 until emergence, 0 that day, then +1 per crop day; init -1
  int PlantedState = 0;                // -1 until PlantCrop, then 0; init -1
  int DaysSinceInduction = 0;          // -1 before induction, 0 at it, +1 a day to the end of phase 3; init -1
  int CropPhase = 0;                   // 0 to emergence, 1 to induction, 2 to end veg., 3 ear, 4 grain; init 0
  int Components = 0;                  // 1 main shoot only, 2 with tillers; init 1
  int PlntDOY = 0;                     // day of year of planting
  int PlntYear = 0;                    // year of planting
  int RootFrontLayer = 0;              // layer holding the root front; init the argument
  int SeedLayer = 0;                   // layer holding the sowing depth; init the argument
  ComponentLongs Kernels;              // kernels of the main shoot's ears and of the tiller ears; init (1, 0)
  bool EndVegToday = false;            // set on the day phase 3 starts; init false
  bool StoppedFlag = false;            // the crop was stopped by an extreme event; init false
  bool Germinated = false;             // init false
  bool Induced = false;                // floral induction reached; init false
  bool Growing = false;                // planted and growing; init false, set by PlantCrop
  bool Juvenile = false;               // maize juvenile phase not yet ended; init true
  bool Mature = false;                 // maturity reached or the crop stopped; init false
  bool Vernalized = false;             // vernalization complete; init false
  CropLayerFlags LayerUptakeFlag;      // per layer, cleared by root water uptake; init true
  std::string Tswch;                   // the day's temperature switch; init "C"
  float BrnCo = 0;                     // Complex_Cultivar: tillering coefficient [-]
  float DelpH = 0;                     // Complex_Cultivar: photoperiod sensitivity [-]
  float EaNPt = 0;                     // Complex_Cultivar: potential ear number [-]
  float EaSEf = 0;                     // Complex_Cultivar: ear setting efficiency [-]
  float KrNPt = 0;                     // Complex_Cultivar: potential kernel number [-]
  float krPGR = 0;                     // Complex_Cultivar: potential kernel growth rate [g d-1]
  float KrSEf = 0;                     // Complex_Cultivar: kernel setting efficiency [-]
  bool Prolf = false;                  // Complex_Cultivar: prolific (up to three ears); missing reads true
  float LEgg = 0;                      // Complex_Cultivar: LE length of grain fill [LE]
  float LT50 = 0;                      // temperature of 50 % kill; LT50c at planting [deg C]
  float PhHig = 0;                     // Complex_Cultivar: upper photoperiod threshold [h]
  float PhLow = 0;                     // Complex_Cultivar: lower photoperiod threshold [h]
  float InductionProgress = 0;         // progress towards induction, induced at 1; init 0 [-]
  float MxTiS = 0;                     // the day's tiller sink share; init 0 [-]
  float Vcoef = 0;                     // Complex_Cultivar: vernalization requirement [d]
  soil::LayerArray<soil::XYList, 1, 2> LeafAreaHistory;  // X LE reached, Y CumLeafArea; init one unset point
  PhaseCurves EarCurves;               // phase-3 curves from the "EG" rows; init one unset point each
  PhaseCurves GrainCurves;             // phase-4 curves from the "GG" rows; init one unset point each
  float ColdFac = 0;                   // cold stress factor; init 1 [0..1]
  float DrghtFac = 0;                  // drought stress factor; init 1 [0..1]
  float HeatFac = 0;                   // heat stress factor; init 1 [0..1]
  float NitroFac = 0;                  // nitrogen stress factor; init 1 [0..1]
  float PhosFac = 0;                   // phosphorus stress factor; init 1 [0..1]
  float PhotoFac = 0;                  // photoperiod factor; init 1 [0..1]
  std::string PhaseDes;                // phase description written to the results; 15 characters
};

// Reads the species from the crop file the validation found for it (Cdb):
// the Complex_Species_Base row (SpeciesID upper-cased, the base parameters,
// PARtK2 = PARtK + 53, PARtK3 = PARtK + 106), the N_Fix row when ISWSYM is
// "Y" or "y", the 'Grain Growth' rows of Complex_Species_TempFactors into
// GrainTempFactor, and the Complex_Species_Phases rows in table order into
// phases 1..PhaseLineCount (PhylF 0 or less becomes 1; LastLeafLine = the
// last row whose trimmed Label starts with "L"). Missing columns read -99
// ("-" for text) with the getter's warning. A missing base row or phase table
// is a fatal report (the base fields are cleared, or the phase table emptied,
// so that no previous crop's values are used); the result is then false.
bool Setup_Species(const std::string& speciesId, ComplexSpecies& species, PhaseLines& phases,
                   db::Connection& CdbConn);

// Reads the cultivar row (Complex_Cultivar of speciesId and cultivarId) into
// crop and the N and P nutrient records (MnNMlt, MxNVg, MxNKr / MnPMlt,
// MxPVg, MxPKr), then InitComplexCrop with the planting values; then reads the
// residue composition from Crop_Par of the system database (Gdb; missing row:
// warning "Default root and vegetative nutrient information not found",
// composition unchanged). A missing cultivar row is the fatal report
// "Cultivar record not found for: " + cultivarId; a value the crop model
// divides by (Phase3, lncsf of the species; LEgg, phyll, Phy14 and, for
// wheat and barley, Vcoef of the cultivar) that is not above 0 is a fatal
// report naming it. In both cases the crop is not initialised and the
// result is false.
bool Setup_Cultivar(const std::string& speciesId, const std::string& cultivarId,
                    ComplexCrop& crop, ComplexSpecies& species, float population,
                    float sowingDepth, int SeedLayer, int FrontLayer, float RowSpc,
                    soil::CropNutrient& N, soil::CropNutrient& P, db::Connection& CdbConn,
                    db::Connection& GdbConn);

// Prepares the crop for planting (with the planting values) or after a
// harvest (all five values 0): the history curves cleared to one unset point,
// the state of both components cleared, the stress factors 1, InductionLeaf =
// LastLeafLine, LEtoEmergence = EmgInt + EmgSlp x sowing depth, LEtg of the
// species, PPop, RootDep, layers and row spacing from the arguments. Cultivar
// and Crop_Par values, the day's phase parameters, PhaseLE, the history
// arrays, PhaseDes and the planting date keep their values.
void InitComplexCrop(ComplexCrop& crop, const ComplexSpecies& species, float population,
                     float sowingDepth, int SeedLayer, int FrontLayer, float RowSpc);

// Marks the crop planted today: PlantedState 0, Growing true, PlntYear and
// PlntDOY of CurrentDate. A crop already planted (PlantedState 0 or more) is
// the warning "Attempt to plant crop multiple times" and is planted again.
void PlantCrop(ComplexCrop& crop);

// Sizes the species' grain-growth curve to one unset point.
void InitSpeciesXY(ComplexSpecies& species);

// Turns the first block of rows 1..rowCount whose labels start with the
// two-letter code (case counts: "EG", "GG") into curve points: X = the
// number after the code in the label, Y = the row's value of the list's
// column, inserted into each of the thirteen lists (InsertXY keeps X rising). No row with the code, or a label whose rest is not a number, is a
// fatal report naming the code and the label; the result is then false (the
// points of the rows before a bad label stay).
bool PhaseLinesToXY(const PhaseLines& phases, int rowCount, const std::string& code,
                    soil::XYList& PhylF, soil::XYList& TopSk, soil::XYList& Slwf,
                    soil::XYList& LeafF, soil::XYList& StemF, soil::XYList& GRF,
                    soil::XYList& RTF, soil::XYList& ResF, soil::XYList& MxTiS,
                    soil::XYList& RlNVg, soil::XYList& RlNKr, soil::XYList& RlPVg,
                    soil::XYList& RlPKr);

}  // namespace kelvo::data
