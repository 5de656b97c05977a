// The simple crop reader, the relative-LAI curve fit and the crop reset.
#include "model/data/SimpleCrop.h"

#include <cmath>

#include "foundation/Calendar.h"
#include "foundation/FieldAccess.h"
#include "foundation/Numeric.h"
#include "foundation/RunLog.h"
#include "model/data/DataInt.h"

namespace kelvo::data {

namespace {

const char* const kSource = "[Setup_CropSimp]";
constexpr ReportFlag kWarn = false;

// Clears the parameters a Simple_Crop row gives, so that a crop whose row is
// missing never grows on the previous crop's values.
void ClearSpeciesParameters(SimpleCrop& crop) {
  crop.SpeciesID.clear();
  crop.relTT_P1 = crop.relLAI_P1 = crop.relTT_P2 = crop.relLAI_P2 = 0;
  crop.LAImax = crop.RUEmax = crop.relTT_Sn = crop.SnParLAI = crop.SnParRUE = 0;
  crop.TbaseDev = crop.ToptDev = crop.TTtoGerm = crop.TTtoMatr = 0;
  crop.EmgInter = crop.EmgSlope = crop.HrvIndex = 0;
  crop.LaiCoefA = crop.LaiCoefB = 0;
  crop.ISWSYM.clear();
}

// Reads the Simple_Crop row; false when it is missing or its values cannot
// grow a crop (each such case a fatal report).
bool ReadSimpleCropRow(const std::string& speciesId, SimpleCrop& crop, soil::CropNutrient& N,
                       soil::CropNutrient& P, db::Connection& CdbConn) {
  db::Recordset rs = detail::OpenRows(CdbConn, "Simple_Crop", {"SpeciesID"}, {speciesId});
  if (rs.Eof()) {
    ClearSpeciesParameters(crop);
    for (soil::CropNutrient* e : {&N, &P}) e->PlntAtEm = e->PlntAtHf = e->PlntAtMt = e->GrnAtMt = 0;
    ReportError(true, "Crop record not found for: " + speciesId, kSource);
    return false;
  }
  crop.SpeciesID = detail::FixedText(UpperCase(GetFieldString(rs, "SpeciesID", kWarn)), 2);
  crop.relTT_P1 = GetFieldSingle(rs, "relTT@P1", kWarn);
  crop.relLAI_P1 = GetFieldSingle(rs, "relLAI@P1", kWarn);
  crop.relTT_P2 = GetFieldSingle(rs, "relTT@P2", kWarn);
  crop.relLAI_P2 = GetFieldSingle(rs, "relLAI@P2", kWarn);
  crop.LAImax = GetFieldSingle(rs, "LAImax", kWarn);
  crop.RUEmax = GetFieldSingle(rs, "RUEmax", kWarn);
  crop.relTT_Sn = GetFieldSingle(rs, "relTT@Sn", kWarn);
  crop.SnParLAI = GetFieldSingle(rs, "SnParLAI", kWarn);
  crop.SnParRUE = GetFieldSingle(rs, "SnParRUE", kWarn);
  crop.TbaseDev = GetFieldSingle(rs, "TbaseDev", kWarn);
  crop.ToptDev = GetFieldSingle(rs, "ToptDev", kWarn);
  crop.TTtoGerm = GetFieldSingle(rs, "TTtoGerm", kWarn);
  crop.TTtoMatr = GetFieldSingle(rs, "TTtoMatr", kWarn);
  if (crop.TTtoGerm > crop.TTtoMatr)
    ReportError(false, "TT to germinate longer than TT to maturity", kSource);
  crop.EmgInter = GetFieldSingle(rs, "EmgInter", kWarn);
  crop.EmgSlope = GetFieldSingle(rs, "EmgSlope", kWarn);
  crop.HrvIndex = GetFieldSingle(rs, "HrvIndex", kWarn);
  N.PlntAtEm = GetFieldSingle(rs, "PlntN@Em", kWarn);
  N.PlntAtHf = GetFieldSingle(rs, "PlntN@Hf", kWarn);
  N.PlntAtMt = GetFieldSingle(rs, "PlntN@Mt", kWarn);
  N.GrnAtMt = GetFieldSingle(rs, "GrnN@Mt", kWarn);
  P.PlntAtEm = GetFieldSingle(rs, "PlntP@Em", kWarn);
  P.PlntAtHf = GetFieldSingle(rs, "PlntP@Hf", kWarn);
  P.PlntAtMt = GetFieldSingle(rs, "PlntP@Mt", kWarn);
  P.GrnAtMt = GetFieldSingle(rs, "GrnP@Mt", kWarn);

  bool ok = true;
  crop.LaiCoefA = crop.relLAI_P1;
  crop.LaiCoefB = crop.relLAI_P2;
  if (!LaiCurveCoefficients(crop.LaiCoefA, crop.LaiCoefB, crop.relTT_P1, crop.relTT_P2)) {
    ReportError(true, "The leaf area curve cannot pass through relTT@P1, relLAI@P1, relTT@P2, "
                      "relLAI@P2 of: " + speciesId, kSource);
    ok = false;
  }
  // The crop model divides by the thermal time to maturity every day.
  if (!(crop.TTtoMatr > 0)) {
    ReportError(true, "TTtoMatr must be above 0 for: " + speciesId, kSource);
    ok = false;
  }
  crop.ISWSYM = detail::FirstChar(GetFieldString(rs, "ISWSYM", kWarn));
  return ok;
}

}  // namespace

bool Setup_CropSimp(const std::string& speciesId, SimpleCrop& crop, soil::CropNutrient& N,
                    soil::CropNutrient& P, db::Connection& CdbConn, db::Connection& GdbConn,
                    float PPop, float SDepth, int SeedLayer, int FrontLayer, float RowSpc) {
  bool ok = false;
  try {
    ok = ReadSimpleCropRow(speciesId, crop, N, P, CdbConn);
    if (ok && crop.ISWSYM == "Y") detail::ReadNFix(speciesId, crop, CdbConn);
  } catch (const std::exception& failure) {
    ClearSpeciesParameters(crop);
    detail::ReportReadFailure(failure, kSource);
    ok = false;
  }
  detail::ReadResidueComposition(speciesId, crop, GdbConn, kSource);
  crop.PPop = PPop;
  crop.SDepth = SDepth;
  crop.RootDep = SDepth;
  crop.SeedLayer = SeedLayer;
  crop.RootFrontLayer = FrontLayer;
  crop.RowSpc = RowSpc;
  crop.PlntYear = CurrentDate.Year;
  crop.PlntDOY = CurrentDate.DOY;
  return ok;
}

// Relative LAI curve y = x / (x + exp(a - b x)): at a point (x, y),
// a - b x = ln(x / y - x), so two points give b from the difference of the
// two logarithms and a from either point.
bool LaiCurveCoefficients(float& a, float& b, float x1, float x2) {
  const double y1 = a;
  const double y2 = b;
  double t1 = 0;
  if (y1 != 0) {
    const double q1 = x1 / y1 - x1;
    if (!(q1 > 0)) return false;
    t1 = std::log(q1);
  }
  if (y2 == 0 || x2 == x1) return false;
  const double q2 = x2 / y2 - x2;
  if (!(q2 > 0)) return false;
  const double coefB = (t1 - std::log(q2)) / (static_cast<double>(x2) - x1);
  b = static_cast<float>(coefB);
  a = static_cast<float>(t1 + x1 * coefB);
  return true;
}

void ResetSimpleCrop(SimpleCrop& crop) {
  crop.LAI = crop.LAIYesterday = crop.RadUseEf = crop.RueYesterday = 0;
  crop.TTAccum = crop.TTtoEmerge = crop.dBiomass = crop.dThrTime = 0;
  crop.RelTT = crop.RootWt = crop.ShootWt = 0;
  crop.NitroFac = crop.PhosFac = crop.PhotoFac = 1;
  crop.ColdFac = crop.DrghtFac = crop.HeatFac = 1;
  crop.RootFrontLayer = 1;
  crop.SeedLayer = 1;
  crop.DaysSinceEmergence = -1;
  crop.Stopped = crop.Germinated = crop.Growing = crop.Mature = false;
  crop.UptakeCurveFlag.Fill(true);
  crop.RootDist.Fill(0);
  crop.RWADL.Fill(0);
  crop.RootReach.Fill(kRootReachUnset);
}

}  // namespace kelvo::data
