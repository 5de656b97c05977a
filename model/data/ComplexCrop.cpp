// The complex crop's species and cultivar readers, its initialisation and
// planting, and the phase curves built from the phase table.
#include "model/data/ComplexCrop.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "foundation/Calendar.h"
#include "foundation/FieldAccess.h"
#include "foundation/Numeric.h"
#include "foundation/RunLog.h"
#include "model/data/DataInt.h"
#include "model/soil/ReadXY.h"

namespace kelvo::data {

namespace {

// Passed to the field reads of the species base, phase and cultivar rows, so their columns are
// treated alike when one has no value.
constexpr ReportFlag kWarn = false;
const char* const kSpeciesSource = "[Setup_Species]";
const char* const kCultivarSource = "[Setup_Cultivar]";

// Clears the fields of the species base row, so that a species without a
// base row never grows on the previous species' values.
void ClearSpeciesBase(ComplexSpecies& s) {
  // These three come from other tables (the temperature factor rows and the phase rows), so they
  // are set aside before the whole record is reset to its defaults and put back afterwards.
  const soil::XYList curve = s.GrainTempFactor;
  const float lastLeafLine = s.LastLeafLine;
  const int count = s.PhaseLineCount;
  s = ComplexSpecies{};
  s.GrainTempFactor = curve;
  s.LastLeafLine = lastLeafLine;
  s.PhaseLineCount = count;
}

// The Complex_Species_Base row; false (fatal report) when missing.
bool ReadSpeciesBase(const std::string& speciesId, ComplexSpecies& s, db::Connection& CdbConn) {
  db::Recordset rs = detail::OpenRows(CdbConn, "Complex_Species_Base", {"SpeciesID"}, {speciesId});
  if (rs.Eof()) {
    ClearSpeciesBase(s);
    ReportError(true, "Species base record not found for: " + speciesId, kSpeciesSource);
    return false;
  }
  s.SpeciesID = detail::FixedText(UpperCase(speciesId), 2);
  s.LEtg = GetFieldSingle(rs, "LEtg", kWarn);
  s.TbaseD = GetFieldSingle(rs, "TbaseD", kWarn);
  s.ToptD = GetFieldSingle(rs, "ToptD", kWarn);
  s.ToptP = GetFieldSingle(rs, "ToptP", kWarn);
  s.RUE = GetFieldSingle(rs, "RUE", kWarn);
  s.LEsec = GetFieldSingle(rs, "LEsec", kWarn);
  s.lncsf = GetFieldSingle(rs, "lncsf", kWarn);
  s.SLWmax = GetFieldSingle(rs, "SLWmax", kWarn);
  s.Phase3 = GetFieldSingle(rs, "Phase3", kWarn);
  s.LEear = GetFieldSingle(rs, "LEear", kWarn);
  s.Kf = GetFieldSingle(rs, "Kf", kWarn);
  s.glfmat = GetFieldSingle(rs, "glfmat", kWarn);
  s.EmgInt = GetFieldSingle(rs, "EmgInt", kWarn);
  s.EmgSlp = GetFieldSingle(rs, "EmgSlp", kWarn);
  s.PhotoC = GetFieldSingle(rs, "PhotoC", kWarn);
  s.ISWSYM = detail::FirstChar(GetFieldString(rs, "ISWSYM", kWarn));
  s.PARtK = GetFieldSingle(rs, "PARtK", kWarn);
  // Both are fixed offsets from PARtK and must be worked out after it is read: a PARtK of 10 gives
  // 63 and 116.
  s.PARtK2 = s.PARtK + 53;
  s.PARtK3 = s.PARtK + 106;
  s.PARtE = GetFieldSingle(rs, "PARtE", kWarn);
  return true;
}

// Reads only the rows whose TRF is "Grain Growth". The curve is cleared first, so that points of
// the species read before do not mix with the new ones.
void ReadGrainTempFactor(const std::string& speciesId, ComplexSpecies& s,
                         db::Connection& CdbConn) {
  InitSpeciesXY(s);
  db::Recordset rs = detail::OpenRows(CdbConn, "Complex_Species_TempFactors",
                                      {"SpeciesID", "TRF"}, {speciesId, "Grain Growth"});
  soil::ReadXY(rs, s.GrainTempFactor);
}

// Turns the current row into a PhaseLine. LeafNo is not read here; ReadPhaseLines fills it from
// the table it is updating.
PhaseLine ReadPhaseLine(const db::Recordset& rs) {
  PhaseLine line;
  line.Label = detail::FixedText(GetFieldString(rs, "Label", kWarn), 6);
  line.PhylF = GetFieldSingle(rs, "PhylF", kWarn);
  line.Tswch = detail::FirstChar(GetFieldString(rs, "Tswch", kWarn));
  line.TopSk = GetFieldSingle(rs, "TopSk", kWarn);
  line.Slwf = GetFieldSingle(rs, "Slwf", kWarn);
  line.LeafF = GetFieldSingle(rs, "LeafF", kWarn);
  line.StemF = GetFieldSingle(rs, "StemF", kWarn);
  line.GRF = GetFieldSingle(rs, "GRF", kWarn);
  line.RTF = GetFieldSingle(rs, "RTF", kWarn);
  line.ResF = GetFieldSingle(rs, "ResF", kWarn);
  line.MxTiS = GetFieldSingle(rs, "MxTiS", kWarn);
  line.RlNVg = GetFieldSingle(rs, "RlNVg", kWarn);
  line.RlNKr = GetFieldSingle(rs, "RlNKr", kWarn);
  line.RlPVg = GetFieldSingle(rs, "RlPVg", kWarn);
  line.RlPKr = GetFieldSingle(rs, "RlPKr", kWarn);
  // The test takes in zero, negative values and the missing value -99 alike.
  if (line.PhylF <= 0) line.PhylF = 1;  // the phyllochron is divided by it
  return line;
}

// The phase table in stored order; false (fatal report) when it has no row.
bool ReadPhaseLines(const std::string& speciesId, ComplexSpecies& s, PhaseLines& phases,
                    db::Connection& CdbConn) {
  db::Recordset rs =
      detail::OpenRows(CdbConn, "Complex_Species_Phases", {"SpeciesID"}, {speciesId});
  if (rs.Eof()) {
    // The range 1 to 0 is an empty table: together with the zero count it keeps the previous
    // species' phases from being used.
    phases.Resize(1, 0);
    s.PhaseLineCount = 0;
    ReportError(true, "Species phase record not found for: " + speciesId, kSpeciesSource);
    return false;
  }
  int counter = 0;
  for (; !rs.Eof(); rs.MoveNext()) {
    ++counter;
    PhaseLine line = ReadPhaseLine(rs);
    // Row numbers start at 1 and serve as the index, so a table with another lower bound is
    // started afresh before the first row is stored.
    if (phases.Lower() != 1) phases.Resize(1, 0);
    phases.ResizePreserve(counter);
    // A kept row keeps its LeafNo; the columns are the new row's.
    line.LeafNo = phases[counter].LeafNo;
    phases[counter] = line;
    // Each L row overwrites the one before, so the last one counts: with L labels in rows 3, 4 and
    // 5 the result is 5. InitComplexCrop takes this number as the starting InductionLeaf.
    if (Left(Trim(line.Label), 1) == "L") s.LastLeafLine = static_cast<float>(counter);
  }
  phases.ResizePreserve(counter);
  s.PhaseLineCount = counter;
  return true;
}

}  // namespace

// Fills the species record and the phase table. A missing base row does not stop the later reads,
// so one call can report both a missing base row and missing phases. The result is true only when
// both were found; an exception from any of the reads is reported and gives false.
bool Setup_Species(const std::string& speciesId, ComplexSpecies& species, PhaseLines& phases,
                   db::Connection& CdbConn) {
  try {
    bool ok = ReadSpeciesBase(speciesId, species, CdbConn);
    // Must follow the base row, which supplies ISWSYM; a lower-case y counts as well.
    if (UpperCase(species.ISWSYM) == "Y") detail::ReadNFix(speciesId, species, CdbConn);
    ReadGrainTempFactor(speciesId, species, CdbConn);
    // The read stands to the left of && so that it runs even when ok is already false; the other
    // way round, a missing base row would leave the old phase table in place.
    ok = ReadPhaseLines(speciesId, species, phases, CdbConn) && ok;
    return ok;
  } catch (const std::exception& failure) {
    detail::ReportReadFailure(failure, kSpeciesSource);
    return false;
  }
}

namespace {

// The cultivar row into the crop and the nutrient records, then the
// initialisation; false (fatal report) when the row is missing.
bool ReadCultivar(const std::string& speciesId, const std::string& cultivarId, ComplexCrop& crop,
                  soil::CropNutrient& N, soil::CropNutrient& P, db::Connection& CdbConn) {
  // Species and cultivar together form the key. When no row matches, the function returns before
  // it has changed the crop or either nutrient record.
  db::Recordset rs = detail::OpenRows(CdbConn, "Complex_Cultivar", {"SpeciesID", "CultivarID"},
                                      {speciesId, cultivarId});
  if (rs.Eof()) {
    ReportError(true, "Cultivar record not found for: " + cultivarId, kCultivarSource);
    return false;
  }
  crop.Vcoef = GetFieldSingle(rs, "Vcoef", kWarn);
  crop.LT50 = GetFieldSingle(rs, "LT50c", kWarn);
  crop.PhLow = GetFieldSingle(rs, "PhLow", kWarn);
  crop.PhHig = GetFieldSingle(rs, "PhHig", kWarn);
  crop.DelpH = GetFieldSingle(rs, "DelpH", kWarn);
  crop.LEJuv = GetFieldSingle(rs, "LEJuv", kWarn);
  crop.KrNPt = GetFieldSingle(rs, "KrNPt", kWarn);
  crop.KrSEf = GetFieldSingle(rs, "KrSEf", kWarn);
  crop.BrnCo = GetFieldSingle(rs, "BrnCo", kWarn);
  crop.Prolf = GetFieldSingle(rs, "Prolf", kWarn) != 0;  // missing (-99) reads prolific
  crop.EaNPt = GetFieldSingle(rs, "EaNPt", kWarn);
  crop.EaSEf = GetFieldSingle(rs, "EaSEf", kWarn);
  crop.LEgg = GetFieldSingle(rs, "LEgg", kWarn);
  crop.krPGR = GetFieldSingle(rs, "krPGR", kWarn);
  crop.phyll = GetFieldSingle(rs, "phyll", kWarn);
  crop.Phy14 = GetFieldSingle(rs, "Phy14", kWarn);
  // The nitrogen and phosphorus columns of the same row go to two separate records of the same
  // type, so N and P must not be swapped by the caller.
  N.MnMlt = GetFieldSingle(rs, "MnNMlt", kWarn);
  N.MxVg = GetFieldSingle(rs, "MxNVg", kWarn);
  N.MxKr = GetFieldSingle(rs, "MxNKr", kWarn);
  P.MnMlt = GetFieldSingle(rs, "MnPMlt", kWarn);
  P.MxVg = GetFieldSingle(rs, "MxPVg", kWarn);
  P.MxKr = GetFieldSingle(rs, "MxPKr", kWarn);
  return true;
}

// The parameters the crop model divides by must be above 0: a crop never
// grows on zero or missing values. Each one that is not is a fatal report.
bool DivisorsUsable(const std::string& speciesId, const std::string& cultivarId,
                    const ComplexCrop& crop, const ComplexSpecies& species) {
  const std::string of = " of cultivar " + cultivarId + " of species " + speciesId;
  struct Divisor {
    const char* name;
    float value;
    bool used;
  };
  // Only wheat and barley vernalize.
  const std::string id = UpperCase(Trim(speciesId));
  // Decides only whether Vcoef is checked: a species such as "MZ" passes with Vcoef missing, while
  // " wh" is trimmed and upper-cased and so needs a value above 0.
  const bool vernalizes = id == "WH" || id == "BA";
  const Divisor divisors[] = {
      {"Phase3", species.Phase3, true}, {"lncsf", species.lncsf, true},
      {"LEgg", crop.LEgg, true},        {"phyll", crop.phyll, true},
      {"Phy14", crop.Phy14, true},      {"Vcoef", crop.Vcoef, vernalizes},
  };
  bool ok = true;
  for (const Divisor& d : divisors) {
    // Goes on after a failure, so that all unusable parameters are reported in one run. The
    // missing value -99 fails the test just as 0 does.
    if (!d.used || d.value > 0) continue;
    ReportError(true, std::string(d.name) + " must be above 0" + of, kCultivarSource);
    ok = false;
  }
  return ok;
}

}  // namespace

// Needs the species record already filled by Setup_Species: Phase3 and lncsf are checked here, and
// the initialisation uses the emergence values and the last leaf line.
bool Setup_Cultivar(const std::string& speciesId, const std::string& cultivarId,
                    ComplexCrop& crop, ComplexSpecies& species, float population,
                    float sowingDepth, int SeedLayer, int FrontLayer, float RowSpc,
                    soil::CropNutrient& N, soil::CropNutrient& P, db::Connection& CdbConn,
                    db::Connection& GdbConn) {
  bool ok = false;
  try {
    // The checks run only after a successful read; otherwise they would judge values left from an
    // earlier crop.
    ok = ReadCultivar(speciesId, cultivarId, crop, N, P, CdbConn) &&
         DivisorsUsable(speciesId, cultivarId, crop, species);
    // A crop that fails the read or the checks is not initialised and keeps its earlier state
    // variables.
    if (ok) InitComplexCrop(crop, species, population, sowingDepth, SeedLayer, FrontLayer, RowSpc);
  } catch (const std::exception& failure) {
    detail::ReportReadFailure(failure, kCultivarSource);
    ok = false;
  }
  // Runs whether or not the cultivar was usable, and has no influence on the returned result.
  detail::ReadResidueComposition(speciesId, crop, GdbConn, kCultivarSource);
  return ok;
}

namespace {

// Cuts the list down to the single index 1 before clearing it, so no points of an earlier crop
// stay behind.
void ClearToUnsetPoint(soil::XYList& list) {
  list.Points.Resize(1, 1);
  soil::ClearXY(list);
}

}  // namespace

// Puts the crop's state back to the day of sowing. The cultivar parameters set by ReadCultivar are
// left alone, so this can safely follow that read.
void InitComplexCrop(ComplexCrop& crop, const ComplexSpecies& species, float population,
                     float sowingDepth, int SeedLayer, int FrontLayer, float RowSpc) {
  for (soil::XYList& list : crop.LeafAreaHistory) ClearToUnsetPoint(list);
  for (soil::XYList& list : crop.EarCurves) ClearToUnsetPoint(list);
  for (soil::XYList& list : crop.GrainCurves) ClearToUnsetPoint(list);

  // Here -1 means not yet happened, as 0 is already a valid state: PlantCrop sets PlantedState to
  // 0.
  crop.DaysSinceEmergence = -1;
  crop.PlantedState = -1;
  crop.DaysSinceInduction = -1;
  crop.Tswch = "C";
  crop.DailyLE = crop.FinalLeafNo = crop.InterceptedPAR = 0;
  crop.InductionLeaf = species.LastLeafLine;
  crop.EndVegToday = crop.StoppedFlag = crop.Germinated = crop.Induced = false;
  crop.Growing = crop.Mature = crop.Vernalized = false;
  crop.Juvenile = true;
  crop.CropPhase = 0;
  // The crop starts with one component, so element 1 gets the starting kernel and leaf area and
  // element 2 stays at 0. GreenLeafArea below starts at 1, the sum of the two green areas.
  crop.Kernels[1] = 1;
  crop.Kernels[2] = 0;
  crop.GreenArea[1] = crop.CumLeafArea[1] = 1;
  crop.GreenArea[2] = crop.CumLeafArea[2] = 0;
  crop.LAI = 0;
  crop.GreenLeafArea = 1;
  crop.leafEq = 0;

  // Linear in the sowing depth: with EmgInt 30 and EmgSlp 6, a depth of 5 gives 30 + 6 * 5 = 60.
  crop.LEtoEmergence = species.EmgInt + species.EmgSlp * sowingDepth;
  crop.LEtg = species.LEtg;
  crop.MainShare = 1;
  crop.SenescencePos = 0;
  crop.Components = 1;
  crop.PPop = population;
  crop.InductionProgress = 0;
  crop.MxTiS = 0;
  // Roots start at the seed, so the rooting depth begins at the sowing depth and not at 0.
  crop.RootDep = sowingDepth;
  crop.RootFrontLayer = FrontLayer;
  crop.SeedLayer = SeedLayer;
  crop.RowSpc = RowSpc;

  crop.RootDist.Fill(0);
  crop.RWADL.Fill(0);
  crop.RootReach.Fill(kRootReachUnset);
  crop.LayerUptakeFlag.Fill(true);

  crop.LEAccum = crop.PrevPlantMass = crop.ExcessLE = 0;

  for (ComponentSingles* pair :
       {&crop.DailyGrainGrowth, &crop.DailyLeafGrowth, &crop.DailyRootGrowth,
        &crop.DailyStemGrowth, &crop.DailySenescedArea, &crop.DailyReserveChange,
        &crop.ReserveOverflow, &crop.CumSenescedArea, &crop.DailyLeafArea, &crop.StemRes,
        &crop.CompGrowth, &crop.SinkDemandDay, &crop.GrainMass, &crop.LeafMass, &crop.RootMass,
        &crop.StemMass})
    pair->Fill(0);
  // Starts at 1 and therefore stays out of the list of arrays set to 0 above.
  crop.DemandMet.Fill(1);
  crop.DailyAssim = 0;
  crop.DailySenescence = 0;

  crop.ColdFac = crop.DrghtFac = crop.HeatFac = 1;
  crop.NitroFac = crop.PhosFac = crop.PhotoFac = 1;
}

// Expects InitComplexCrop to have set PlantedState to -1. For a crop already planted it gives a
// warning, then still carries on and replaces the planting date with the current day.
void PlantCrop(ComplexCrop& crop) {
  if (crop.PlantedState >= 0) ReportError(false, "Attempt to plant crop multiple times");
  crop.PlantedState = 0;
  crop.Growing = true;
  crop.PlntYear = CurrentDate.Year;
  crop.PlntDOY = CurrentDate.DOY;
}

void InitSpeciesXY(ComplexSpecies& species) { ClearToUnsetPoint(species.GrainTempFactor); }

namespace {

// The number after the two-letter code of a phase label ("EG0.5" -> 0.5);
// nothing when the rest is not a number.
std::optional<float> LabelNumber(const std::string& label) {
  // Mid counts from 1, so 3 is the first character after the code. The blanks must go, because
  // from_chars does not skip leading ones and trailing ones would fail the end test.
  const std::string rest = Trim(Mid(label, 3));
  float value = 0;
  const char* first = rest.data();
  const char* last = rest.data() + rest.size();
  const auto [end, error] = std::from_chars(first, last, value);
  // The whole rest must be used up: "EG0.5x" stops before the x and is refused, and so is
  // "EG+0.5", since from_chars takes no plus sign.
  if (rest.empty() || error != std::errc() || end != last) return std::nullopt;
  return value;
}

}  // namespace

// Adds one point per phase row to each of the 13 curves, with the label's number as x. The curves
// are not cleared here, so points they already hold remain.
bool PhaseLinesToXY(const PhaseLines& phases, int rowCount, const std::string& code,
                    soil::XYList& PhylF, soil::XYList& TopSk, soil::XYList& Slwf,
                    soil::XYList& LeafF, soil::XYList& StemF, soil::XYList& GRF,
                    soil::XYList& RTF, soil::XYList& ResF, soil::XYList& MxTiS,
                    soil::XYList& RlNVg, soil::XYList& RlNKr, soil::XYList& RlPVg,
                    soil::XYList& RlPKr) {
  // Guards against a row count larger than the table. A count of 0 leaves nothing to search and
  // ends in the report of missing rows.
  const int last = std::min(rowCount, phases.Upper());
  // Compares exactly two characters and minds upper and lower case, so the code passed in must be
  // two characters long and written as in the labels.
  auto hasCode = [&](int row) { return Left(phases[row].Label, 2) == code; };
  int row = phases.Lower();
  while (row <= last && !hasCode(row)) ++row;
  if (row > last) {
    ReportError(true, "No phase rows labelled " + code + " in the phase table [PhaseLinesToXY]");
    return false;
  }
  // Only the first unbroken run of matching rows is used: for labels EL0, EL1, EG0, EL2 and code
  // EL, the last row is not reached. The rows of one code must therefore stand together in the
  // table.
  for (; row <= last && hasCode(row); ++row) {
    const PhaseLine& line = phases[row];
    const std::optional<float> x = LabelNumber(line.Label);
    // Rows before the faulty one have already been added, so after false the curves may be partly
    // filled.
    if (!x) {
      ReportError(true, "Phase label " + Trim(line.Label) + " has no number after " + code +
                            " [PhaseLinesToXY]");
      return false;
    }
    soil::InsertXY(*x, line.PhylF, PhylF);
    soil::InsertXY(*x, line.TopSk, TopSk);
    soil::InsertXY(*x, line.Slwf, Slwf);
    soil::InsertXY(*x, line.LeafF, LeafF);
    soil::InsertXY(*x, line.StemF, StemF);
    soil::InsertXY(*x, line.GRF, GRF);
    soil::InsertXY(*x, line.RTF, RTF);
    soil::InsertXY(*x, line.ResF, ResF);
    soil::InsertXY(*x, line.MxTiS, MxTiS);
    soil::InsertXY(*x, line.RlNVg, RlNVg);
    soil::InsertXY(*x, line.RlNKr, RlNKr);
    soil::InsertXY(*x, line.RlPVg, RlPVg);
    soil::InsertXY(*x, line.RlPKr, RlPKr);
  }
  return true;
}

}  // namespace kelvo::data
