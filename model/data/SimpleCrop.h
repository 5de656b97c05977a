// The simple crop: its record (species parameters read at planting and the
// crop's daily state), the reader that fills it from the crop and system
// databases when a simple crop ("S") is planted, the relative-LAI curve fit
// and the reset to "no crop". The planting events call Setup_CropSimp; the
// run driver calls ResetSimpleCrop; the simple crop model advances the record.
#pragma once

#include <cstdint>
#include <string>

#include "model/soil/LayerArray.h"
#include "model/soil/NutrientUptake.h"
#include "platform/db/Connection.h"

namespace kelvo::data {

// Per-layer array of a crop record: index 0 the surface, 1..20 the simulation
// layers (only 1..NL are used).
using CropLayerSingles = soil::LayerArray<float, 0, 20>;
using CropLayerFlags = soil::LayerArray<bool, 0, 20>;

// Missing value of RootReach in the layers the roots have not reached.
inline constexpr float kRootReachUnset = -99.0f;

// Simple crop record: one per run, zeroed at run start, passed by reference.
// Masses in g m-2, depths in cm, temperatures in deg C, thermal times in
// degree-days [C d]. "reset" names what ResetSimpleCrop writes.
struct SimpleCrop {
  int DaysSinceEmergence = 0;  // -1 until emergence, 0 that day, +1 every later crop day; reset -1 [d]
  int PlntDOY = 0;             // day of year of planting [d]
  int PlntYear = 0;            // year of planting
  int RootFrontLayer = 0;      // simulation layer holding the root front; reset 1
  int SeedLayer = 0;           // first layer whose bottom reaches the sowing depth; reset 1
  float HrvIndex = 0;          // Simple_Crop: grain share of the above-ground mass [-]
  float LAI = 0;               // leaf area index of the day; reset 0 [m2 m-2]
  float LAImax = 0;            // Simple_Crop: largest leaf area index [m2 m-2]
  float LAIYesterday = 0;      // LAI of the previous day; reset 0 [m2 m-2]
  float NitroFac = 0;          // nitrogen stress factor, 1 = none; reset 1 [0..1]
  float PhosFac = 0;           // phosphorus stress factor; reset 1 [0..1]
  float PhotoFac = 0;          // photoperiod factor of development; reset 1 [0..1]
  float PPop = 0;              // plant population (Mgt_Planting PPop) [plants m-2]
  float RadUseEf = 0;          // radiation use efficiency of the day; reset 0 [g MJ-1]
  float RUEmax = 0;            // Simple_Crop: largest radiation use efficiency [g MJ-1]
  float RueYesterday = 0;      // RadUseEf of the previous day; reset 0 [g MJ-1]
  float relLAI_P1 = 0;         // Simple_Crop relLAI@P1: relative LAI of curve point 1 [0..1]
  float relLAI_P2 = 0;         // Simple_Crop relLAI@P2: relative LAI of curve point 2 [0..1]
  float relTT_P1 = 0;          // Simple_Crop relTT@P1: relative thermal time of point 1 [0..1]
  float relTT_P2 = 0;          // Simple_Crop relTT@P2: relative thermal time of point 2 [0..1]
  float RootC = 0;             // Crop_Par RootC: C content of root residues [%]
  float RootSloC = 0;          // Crop_Par RootSloC: slow share of root residue C [%]
  float RootIntC = 0;          // Crop_Par RootIntC: intermediate share of root residue C [%]
  float RootSloN = 0;          // Crop_Par RootSloN: slow share of root residue N [%]
  float RootDep = 0;           // root depth; the sowing depth at planting [cm]
  CropLayerSingles RootDist;   // share of the root system in each layer; reset 0 [0..1]
  CropLayerSingles RWADL;      // root mass by layer; reset 0 [g m-2]
  CropLayerSingles RootReach;  // share of each layer's thickness the roots reach; reset -99 [0..1]
  float RootShare = 0;         // share of the day's growth that went to the roots [0..1]
  float RowSpc = 0;            // row spacing (Mgt_Planting RowSpc) [cm]
  float SnParLAI = 0;          // Simple_Crop: exponent of the LAI decline in senescence [-]
  float SnParRUE = 0;          // Simple_Crop: exponent of the RUE decline in senescence [-]
  float SDepth = 0;            // sowing depth (Mgt_Planting SDepth) [cm]
  float TTAccum = 0;           // thermal time towards germination, then emergence; reset 0 [C d]
  float TTtoEmerge = 0;        // thermal time from germination to emergence; reset 0 [C d]
  float TTtoGerm = 0;          // Simple_Crop: thermal time from sowing to germination [C d]
  float TTtoMatr = 0;          // Simple_Crop: thermal time from sowing to maturity [C d]
  float TbaseDev = 0;          // Simple_Crop: base temperature of development [deg C]
  float ToptDev = 0;           // Simple_Crop: optimum temperature of development [deg C]
  float VegC = 0;              // Crop_Par VegC: C content of above-ground residues [%]
  float VegSloC = 0;           // Crop_Par VegSloC: slow share of above-ground residue C [%]
  float VegIntC = 0;           // Crop_Par VegIntC: intermediate share of above-ground residue C [%]
  float VegSloN = 0;           // Crop_Par VegSloN: slow share of above-ground residue N [%]
  float ColdFac = 0;           // cold stress factor; reset 1 [0..1]
  float dBiomass = 0;          // biomass growth of the day; reset 0 [g m-2]
  float RootGrowthToday = 0;   // root growth of the day [g m-2]
  float dThrTime = 0;          // thermal time of the day; reset 0 [C d]
  float DrghtFac = 0;          // drought stress factor; reset 1 [0..1]
  float EmgInter = 0;          // Simple_Crop: germination-to-emergence thermal time at 0 cm [C d]
  float EmgSlope = 0;          // Simple_Crop: the same per cm of sowing depth [C d cm-1]
  float HeatFac = 0;           // heat stress factor; reset 1 [0..1]
  float LaiCoefA = 0;          // coefficient a of the relative-LAI curve x / (x + exp(a - b x)) [-]
  float LaiCoefB = 0;          // coefficient b of that curve [-]
  float RelTT = 0;             // relative thermal time since planting; reset 0 [0..1]
  float relTT_Sn = 0;          // Simple_Crop relTT@Sn: relative thermal time senescence starts [0..1]
  float RootWt = 0;            // root mass; reset 0 [g m-2]
  float ShootWt = 0;           // above-ground mass; reset 0 [g m-2]
  std::string SpeciesID;       // Simple_Crop SpeciesID, upper case, 2 characters (blank padded)
  bool Stopped = false;        // the crop was stopped; reset false
  bool Germinated = false;     // germination reached; reset false
  bool Growing = false;        // a simple crop is in the field; reset false
  bool Mature = false;         // relative thermal time has reached 1; reset false
  CropLayerFlags UptakeCurveFlag;  // per layer: the uptake weight follows the first curve; reset true
  std::string ISWSYM;          // Simple_Crop ISWSYM: "Y" = symbiotic N fixation; 1 character
  double TTFIX = 0;            // N_Fix TTFIX: thermal time before fixation starts [C d]
  double RFIXN = 0;            // N_Fix RFIXN: rate of fixation [-]
  double CtoNod = 0;           // N_Fix CtoNod: share of the growth going to nodules [-]
  double NFixExtra = 0;        // never filled: stays 0 for the whole run [kg ha-1]
};

// Reads the species' simple crop parameters at planting: the Simple_Crop row
// of speciesId from the crop database (Cdb), its N_Fix row when ISWSYM is "Y",
// and the root and above-ground residue composition from Crop_Par of the
// system database (Gdb); the N and P concentrations go into PlntAtEm,
// PlntAtHf, PlntAtMt, GrnAtMt of the two nutrient records. Then fits the LAI
// curve and sets the planting values (PPop, SDepth, RootDep = sowing depth,
// SeedLayer, RootFrontLayer, RowSpc, PlntYear and PlntDOY of CurrentDate).
// A missing column reads -99 with the getter's warning; TTtoGerm above
// TTtoMatr is a warning. A missing Simple_Crop row, an LAI curve that cannot
// be fitted or TTtoMatr not above 0 is a fatal report, so that the crop never
// grows on another crop's or on zero parameters: the species parameters are
// cleared first, and the result is false. A missing Crop_Par row is a warning
// (composition 0). Returns true when the crop can grow. Database failures are
// fatal reports, never exceptions.
bool Setup_CropSimp(const std::string& speciesId, SimpleCrop& crop, soil::CropNutrient& N,
                    soil::CropNutrient& P, db::Connection& CdbConn, db::Connection& GdbConn,
                    float PPop, float SDepth, int SeedLayer, int FrontLayer, float RowSpc);

// Coefficients of the relative-LAI curve y = x / (x + exp(a - b x)) through
// (x1, y1) and (x2, y2): on entry a holds y1 and b holds y2, on return the
// coefficients: t1 = ln(x1 / y1 - x1) (0 when y1 is 0), b = (t1 - ln(x2 / y2
// - x2)) / (x2 - x1), a = t1 + x1 b. Returns false, leaving a and b as on
// entry, when no such curve passes through the points: y2 is 0, x2 equals
// x1, or x / y - x is not above 0 at a point whose y is not 0 (y outside
// (0, 1), or x not above 0).
bool LaiCurveCoefficients(float& a, float& b, float x1, float x2);

// Returns the record to "no crop": the day's state 0, the stress factors 1,
// RootFrontLayer and SeedLayer 1, DaysSinceEmergence -1, the flags false,
// per layer UptakeCurveFlag true, RootDist and RWADL 0, RootReach -99.
// Species parameters, planting values, RootDep, RootShare and
// RootGrowthToday keep their values.
void ResetSimpleCrop(SimpleCrop& crop);

}  // namespace kelvo::data
