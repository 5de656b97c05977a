// The two-year soil C, N and P rotation of the tests: see SoilBioSeason.h.
#include "harness/soil/SoilBioSeason.h"

#include <cmath>
#include <cstdio>

#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "harness/soil/SoilBioTestUtil.h"
#include "model/soil/TillSoilBio.h"
#include "model/soil/Tillage.h"

namespace kelvo::soil::test {

namespace {

// A cereal in the first year, an N-fixing legume in the second.
const SeasonCrop kCereal{127, 110, 1500, 0.6, false, 0.05, 0.025, 0.012, 0.005, 0.003, 0.002};
// Initialised by position, so the values must keep the field order of SeasonCrop. With emergence
// on day 140 and a length of 100, the legume's last day is 140 + 100 - 1 = 239.
const SeasonCrop kLegume{140, 100, 700, 0.7, true, 0.06, 0.04, 0.03, 0.006, 0.004, 0.003};

// Summing starts at index -1, so the two entries above layer 1 count along with the soil layers.
double SumPools(std::initializer_list<const PoolArray*> arrays, int NL) {
  double sum = 0;
  for (const PoolArray* a : arrays) sum += SumDoubles(*a, -1, NL);
  return sum;
}

}  // namespace

// Switches on the global nitrogen and phosphorus flags, which stay on after the season is gone.
// The steps depend on their order: rates and mineral N first, then the flux and uptake records,
// and the old residues last.
BioSeason::BioSeason(SoilState state, int year) : Harness(std::move(state), year, 1), firstYear_(year) {
  NitrogenOn = true;
  PhosphorusOn = true;
  SoilState& s = Harness.State();
  const int NL = s.Profile.NL;
  // Must come before the loop below, which uses the LabInSol values set here (0.8 for N, 0.02 for
  // P) to recompute the dissolved share.
  SetKineticRates(s.C, s.N, s.P, s.Params, NL);
  // The experiment's initial mineral N, 12 ppm at the surface falling with
  // depth, replaces the soil's estimate; the account's total follows.
  for (int L = 1; L <= NL; ++L) {
    // The bracket is in ppm: near 12 at the surface, 2 + 10 * 0.368 = 5.7 at 40 cm, and close to 2
    // far below. PpmToKgHa turns it into kg/ha for the layer.
    const double labile = (2 + 10 * std::exp(-s.Profile.LayerMid[L] / 40.0)) * s.Params.PpmToKgHa[L];
    // Adds only the difference to the old labile N, so it has to run before Labile is overwritten.
    s.N.Total += labile - s.N.Labile[L];
    s.N.Labile[L] = labile;
    s.N.Sol[L] = s.N.Labile[L] * s.N.LabInSol;
    s.P.Sol[L] = s.P.Labile[L] * s.P.LabInSol;
  }
  SizeElementFluxes(CF, NL);
  SizeElementFluxes(NF, NL);
  SizeElementFluxes(PF, NL);
  InitNutrientUptake(NNutrient, "N", 0.6);
  InitNutrientUptake(PNutrient, "P", 0.6);
  Crop.CropMod = "S";
  Crop.PctC = 42;
  Crop.SlowCPct = 25;
  Crop.IntermdCPct = 35;
  Crop.SlowNPct = 20;
  Crop.DistMode = 1;

  // The previous crop's residues: roots spread down the profile, above-ground
  // matter half knocked down, half standing. They count as the first day's input.
  FOMBatch roots;
  roots.Amount = 1500;
  roots.PctIncorp = 100;
  roots.DistMode = 1;
  const int rooted = std::min(NL, 12);
  double weights = 0;
  // The first pass sums the weights and the second divides by that sum, so the root shares add up
  // to 1 over at most 12 layers.
  for (int L = 1; L <= rooted; ++L) weights += std::exp(-3 * s.Profile.LayerMid[L] / s.Profile.ProfileDepth);
  for (int L = 1; L <= rooted; ++L)
    roots.Distribution[L] = static_cast<float>(std::exp(-3 * s.Profile.LayerMid[L] / s.Profile.ProfileDepth) / weights);
  roots.DistDepth = s.Profile.LayerBottom[rooted];
  roots.PctC = 40;
  roots.PctN = 0.8;
  roots.PctP = 0.1;
  roots.SlowCPct = 30;
  roots.IntermdCPct = 40;
  roots.SlowNPct = 30;
  PlaceFOM(roots, resC_, resN_, resP_, false);
  // The copy keeps the roots' C, P and pool percentages; only amount, placement and N content
  // change. Each of the two placements carries the full 1000 kg/ha.
  FOMBatch stover = roots;
  stover.Amount = 1000;
  stover.PctIncorp = 0;
  stover.DistMode = 0;
  stover.Depth = 0;
  stover.PctN = 0.6;
  PlaceFOM(stover, resC_, resN_, resP_, false);
  stover.Depth = -99;
  PlaceFOM(stover, resC_, resN_, resP_, false);
}

// The caller chooses which inputs receive the C, N and P: the residue sums for applications and
// old residues, or the returned sums for harvest residues. Without residueRates the three rate
// arrays go in as zeros.
void BioSeason::PlaceFOM(const FOMBatch& batch, double& cIn, double& nIn, double& pIn,
                         bool residueRates) {
  SoilState& s = Harness.State();
  RateArray slo{}, inter{}, rap{};
  if (residueRates) {
    // A residue application's rates, from the kinetic parameters.
    for (int L = -1; L <= kMaxLayers; ++L) {
      // Indices -1 and 0 decay more slowly than the soil layers: the rapid rate is 0.0076 * 18.2 =
      // 0.138 above ground and 0.0095 * 20 = 0.19 in the soil. The same figures stand in
      // SetKineticRates, so change both together.
      const double slow = L <= 0 ? 0.0076 : 0.0095;
      slo[L] = slow;
      inter[L] = slow * (L <= 0 ? 1.7 : 8);
      rap[L] = slow * (L <= 0 ? 18.2 : 20);
    }
  }
  FOM_Placement(batch, slo, inter, rap, s.C, s.N, s.P, s.Params, s.Profile.Thick, s.Profile.NL,
                cIn, nIn, pIn);
}

// Each event fires on an exact day of year in year 0 or 1; in later years nothing is applied.
// RunDay calls this before the soil processes, so an input takes part in them on the same day.
void BioSeason::Management(int yearIndex, int doy) {
  SoilState& s = Harness.State();
  // The harness tillage and the pool tillage get the same depth and mixing, which keeps the
  // physical layers and the C, N and P pools in step.
  auto till = [&](float depth, float mix, float knDn, float decom) {
    Harness.Till(depth, mix, 0.2f, 0.5f, 1.0f);
    TillSoilBio(s.Profile, s.C, s.N, s.P, CF, NF, PF, depth, knDn, mix, decom,
                s.Params.DecompFactor, s.Params.DecompSettled, s.Params.DecompTilled);
  };
  auto fertilize = [&](double c, double n, double p, double incorp, double depth, double rate,
                       double urea) {
    FertilizerApplication app;
    app.CAmount = c;
    app.NAmount = n;
    app.PAmount = p;
    app.PctIncorp = incorp;
    // Keeps the placement depth inside the profile on soils shallower than the requested depth.
    app.Depth = std::min<double>(depth, s.Profile.LayerBottom[s.Profile.NL]);
    app.UreaFrac = urea;
    s.N.FertVolFrac = 0.1;
    s.N.FertVolRate = 0.05;
    RateArray cr{}, nr{}, pr{};
    // One release rate serves all layers and all three elements.
    cr.Fill(rate);
    nr.Fill(rate);
    pr.Fill(rate);
    Fertilizer_Placement(app, cr, nr, pr, s.C, s.N, s.P, s.Profile.Thick, s.Profile.OC,
                         s.Profile.pH, s.Profile.NL, fertC_, fertN_, fertP_);
  };
  if (yearIndex == 0 && doy == 100) {
    // Wheat straw, partly worked in.
    FOMBatch straw;
    straw.Amount = 3000;
    straw.PctIncorp = 30;
    straw.Depth = 10;
    straw.PctC = 40;
    straw.PctN = 0.6;
    straw.PctP = 0.08;
    straw.SlowCPct = 20;
    straw.IntermdCPct = 50;
    straw.SlowNPct = 20;
    straw.VolNFrac = 0.05;
    s.N.ResVolRate = 0.05;
    PlaceFOM(straw, resC_, resN_, resP_, true);
  }
  if (yearIndex == 0 && doy == 110) till(15, 0.6f, 0.5f, 1.5f);
  if (yearIndex == 0 && doy == 118) fertilize(0, 120, 20, 50, 5, 0.3, 0.5);
  if (yearIndex == 0 && doy == 170) fertilize(0, 60, 0, 0, 0, 0.4, 1.0);
  if (yearIndex == 1 && doy == 95) till(8, 0.4f, 0.7f, 1.0f);
  if (yearIndex == 1 && doy == 120) fertilize(50, 10, 25, 100, 10, 0.05, 0);
}

// Emergence is day 1, so the cereal (day 127, length 110) grows through day 236. Outside that
// span, or with no crop, the harness gets no leaf area and no root uptake.
void BioSeason::CropDay(const SeasonCrop* crop, int doy) {
  SoilProfile& p = Harness.Profile();
  const int t = crop ? doy - crop->EmergenceDoy + 1 : 0;
  if (!crop || t < 1 || t > crop->Length) {
    Crop.CropDays = -1;
    Harness.CropDays = -1;
    Harness.LAI = 0;
    Harness.RootUptakeRate.Fill(0);
    return;
  }
  // Runs once per crop. The critical contents are set before InitNutrientUptake, and CropFinished
  // = 0 is what lets RunDay harvest this crop later.
  if (t == 1) {
    NNutrient.PlntAtEm = crop->PlntAtEm;
    NNutrient.PlntAtHf = crop->PlntAtHf;
    NNutrient.PlntAtMt = crop->PlntAtMt;
    PNutrient.PlntAtEm = crop->PPlntAtEm;
    PNutrient.PlntAtHf = crop->PPlntAtHf;
    PNutrient.PlntAtMt = crop->PPlntAtMt;
    InitNutrientUptake(NNutrient, "N", 0.6);
    InitNutrientUptake(PNutrient, "P", 0.6);
    Crop.CropFinished = 0;
    Crop.FixSwitch = crop->Fixes ? "Y" : "N";
    Crop.FixActive = crop->Fixes ? 1 : 0;
    Crop.FixCap = 3;
    Crop.FixCost = 1;
  }
  const double L = crop->Length;
  // Logistic growth, half of MaxMass at mid-season. For the cereal that is about 11 g/m2 on day 1
  // and 1490 on day 110, slightly short of the 1500 maximum.
  const double M = crop->MaxMass / (1 + std::exp(-(t - L / 2) / (L / 10)));
  Crop.CropDays = t;
  Crop.CropStage = static_cast<float>(t / L);
  Crop.ShootMass = static_cast<float>(0.85 * M);
  Crop.RootMass = static_cast<float>(0.15 * M);
  // Grain starts after 60 % of the season and rises linearly to half the shoot mass. With a length
  // of 110 it starts after day 66 and is a quarter of the shoot on day 88.
  Crop.GrainMass = t > 0.6 * L ? static_cast<float>(0.5 * Crop.ShootMass * (t - 0.6 * L) / (0.4 * L)) : 0.0f;
  Crop.TurnoverMass = Crop.ShootMass;
  Crop.TurnoverShare = 0.003f;
  Crop.RootTurnover = 0.005f;

  // Roots reach down 1.2 cm a day; their distribution falls with depth and
  // adds up to 1 over the rooted layers.
  rootDepth_ = std::min(p.LayerBottom[p.NL], static_cast<float>(5 + 1.2 * t));
  double weights = 0;
  for (int i = 1; i <= p.NL && p.LayerTop[i] < rootDepth_; ++i) weights += std::exp(-p.LayerMid[i] / 30.0);
  Crop.Distribution.Fill(0);
  // Cleared first so that layers below the root front keep zero uptake.
  Harness.RootUptakeRate.Fill(0);
  for (int i = 1; i <= p.NL && p.LayerTop[i] < rootDepth_; ++i) {
    Crop.Distribution[i] = static_cast<float>(std::exp(-p.LayerMid[i] / 30.0) / weights);
    Harness.RootUptakeRate[i] = 0.01f;
  }
  Crop.DistDepth = rootDepth_;
  Harness.CropDays = t;
  // Half a sine wave peaking at 5 in mid-season. Dividing by L + 1 keeps the value above zero on
  // the last day.
  Harness.LAI = static_cast<float>(5 * std::sin(3.14159 * t / (L + 1)));
}

// Splits the plant N and P into a grain part that leaves the field and a rest that returns with
// roots and stover. Relies on the masses CropDay set for the same day.
void BioSeason::Harvest(const SeasonCrop& crop) {
  SoilState& s = Harness.State();
  const double harvestN = crop.GrainNShare * s.N.InPlants;
  const double harvestP = crop.GrainNShare * s.P.InPlants;
  const double roots = Crop.RootMass * 10.0;                       // [kg ha-1]
  const double stover = (Crop.ShootMass - Crop.GrainMass) * 10.0;  // [kg ha-1]
  FOMBatch residue;
  residue.PctC = Crop.PctC;
  // Roots and stover share one concentration. With 150 kg N in the cereal, 90 leave with the grain
  // and 60 spread over about 8570 kg of residue give 0.70 %.
  residue.PctN = 100 * (s.N.InPlants - harvestN) / (roots + stover);
  residue.PctP = 100 * (s.P.InPlants - harvestP) / (roots + stover);
  residue.SlowCPct = Crop.SlowCPct;
  residue.IntermdCPct = Crop.IntermdCPct;
  residue.SlowNPct = Crop.SlowNPct;
  // The sums may already hold returns from the day's soil processes, so only the increase from
  // here on is charged to the harvest.
  const double nBefore = NReturned_, pBefore = PReturned_;
  residue.Amount = roots;
  residue.PctIncorp = 100;
  residue.DistMode = 1;
  residue.DistDepth = Crop.DistDepth;
  residue.Distribution = Crop.Distribution;
  residue.Depth = Crop.DistDepth;
  PlaceFOM(residue, CReturned_, NReturned_, PReturned_, false);
  residue.Amount = stover / 2;
  residue.PctIncorp = 0;
  residue.DistMode = 0;
  residue.Depth = 0;
  PlaceFOM(residue, CReturned_, NReturned_, PReturned_, false);
  residue.Depth = -1;
  PlaceFOM(residue, CReturned_, NReturned_, PReturned_, false);

  NF.HarvestToday = harvestN;
  PF.HarvestToday = harvestP;
  s.N.Harvested += harvestN;
  s.P.Harvested += harvestP;
  // Deducts what the placements reported back, so it must follow all three of them.
  s.N.InPlants -= harvestN + (NReturned_ - nBefore);
  s.P.InPlants -= harvestP + (PReturned_ - pBefore);
  // Blocks a second harvest until the next crop's first day sets it to 0 again.
  Crop.CropFinished = -1;
}

// Management and crop state come first because the water balance and soil processes use them.
// Harvest follows the integration, so the last day's uptake is in the plants before they are
// divided.
SeasonDay BioSeason::RunDay() {
  SoilState& s = Harness.State();
  const int yearIndex = CurrentDate.Year - firstYear_;
  const int doy = CurrentDate.DOY;
  const SeasonCrop* crop = yearIndex == 0 ? &kCereal : yearIndex == 1 ? &kLegume : nullptr;

  const DayWeather weather = SyntheticWeather(CurrentDate, Harness.GetStation(), false);
  Management(yearIndex, doy);
  CropDay(crop, doy);

  DayWeather w = weather;
  Harness.BeginDay(w);
  Harness.WaterBalance(w);
  Harness.Temperature(w);
  const float TAir = (w.Tmax + w.Tmin) / 2;
  SoilBioDaily(s.C, s.N, s.P, CF, NF, PF, s.Profile, s.Params, NNutrient, PNutrient, Crop, TAir,
               w.Rain, CReturned_, NReturned_, PReturned_);
  IntegrateSoilBio(s.Params, s.C, s.N, s.P, CF, NF, PF, s.Profile.ResidueMass, s.Profile.NL,
                   resC_ + fertC_, resN_ + fertN_, resP_ + fertP_, NReturned_, PReturned_, Totals,
                   Crop.CropDays, Crop.CropFinished);
  const bool harvestDay = crop && Crop.CropDays == crop->Length && Crop.CropFinished == 0;
  if (harvestDay) Harvest(*crop);
  const bool newCrop = Crop.CropDays == 1;
  // C returns always count as input. N and P returns count only on the first simulated day or a
  // crop's first day; otherwise zero is passed.
  Soil_Biochemistry_MassBalance(s.C, s.N, s.P, CF, NF, PF, s.Profile.NL, resC_ + CReturned_,
                                resN_ + (firstDay_ || newCrop ? NReturned_ : 0),
                                resP_ + (firstDay_ || newCrop ? PReturned_ : 0), fertC_, fertN_,
                                fertP_, Crop.CropDays);
  const double co2 = Totals.CO2Total;
  SeasonDay row = Row(co2);
  row.Year = CurrentDate.Year;
  row.Doy = doy;
  // Delayed until the mass balance and the row are done, so both still see the harvest day as a
  // cropped day.
  if (harvestDay) Crop.CropDays = -1;

  // End of the day: the run clears the day's totals and the harvest.
  NF.HarvestToday = 0;
  PF.HarvestToday = 0;
  // Without this reset an application would count as input again the next day. The constructor's
  // residues stay in these sums until the first call ends.
  resC_ = resN_ = resP_ = fertC_ = fertN_ = fertP_ = 0;
  CReturned_ = NReturned_ = PReturned_ = 0;
  firstDay_ = false;
  Harness.EndDay();
  return row;
}

// Leaves Year and Doy unset for RunDay to fill in.
SeasonDay BioSeason::Row(double co2Total) {
  const SoilState& s = Harness.State();
  const int NL = s.Profile.NL;
  SeasonDay d;
  d.CTotal = s.C.Total;
  d.NTotal = s.N.Total;
  d.PTotal = s.P.Total;
  d.CO2 = co2Total;
  d.Leached = s.N.Leached;
  d.NInPlants = s.N.InPlants;
  d.PInPlants = s.P.InPlants;
  d.LabileN = SumPools({&s.N.Labile}, NL);
  d.FixedN = s.N.Fixed;
  d.NStress = Crop.NStress;
  d.ResidueMass = s.Profile.ResidueMass;
  return d;
}

BioSeason LoamSeason() { return BioSeason(LoamState(), 2001); }

// Nine significant digits are enough to tell any two float values apart, and eleven such numbers
// fit well within the buffer.
std::string FormatSeasonDay(const SeasonDay& d) {
  char line[400];
  std::snprintf(line, sizeof line, "%d %3d %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g",
                d.Year, d.Doy, d.CTotal, d.NTotal, d.PTotal, d.CO2, d.Leached, d.NInPlants,
                d.PInPlants, d.LabileN, d.FixedN, static_cast<double>(d.NStress),
                static_cast<double>(d.ResidueMass));
  return line;
}

}  // namespace kelvo::soil::test
