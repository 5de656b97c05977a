// Initial state of the soil carbon, nitrogen and phosphorus pools: sizes the
// per-layer arrays for the simulation layers and splits each layer's organic
// carbon, carbonate, total nitrogen and phosphorus into the pools by the
// texture group's active share and fixed C:N and C:P ratios.
#include "model/soil/SoilPools.h"

#include <string>

#include "foundation/Numeric.h"
#include "model/soil/SoilInt.h"
#include "model/soil/SoilMapping.h"
#include "model/soil/SoilTexture.h"

namespace kelvo::soil {

namespace {

// Fixed shares and ratios of the initial pools.
constexpr double kResOrgShare = 0.5;      // resistant share of organic C [-]
constexpr double kActInoShare = 0.05;     // active share of carbonate C [-]
constexpr double kActOrgCN = 0.125;       // N:C of ActOrg (C:N 8)
constexpr double kSloOrgCtoN = 11;        // C:N of SloOrg
constexpr double kResOrgCtoN = 9;         // C:N of ResOrg
constexpr double kActOrgPC = 0.0125;      // P:C of ActOrg (C:P 80)
constexpr double kSloResOrgCtoP = 107;    // C:P of SloOrg and ResOrg
constexpr double kMinLabileN = 0.000001;  // floor of the initial labile N [kg ha-1]
constexpr double kPercentToPpm = 10000;   // 1 % = 10,000 ppm

// Active-C share of the texture groups (sand, loam and silt, clay).
constexpr double kActiveShareSand = 0.02;
constexpr double kActiveShareLoam = 0.031;
constexpr double kActiveShareClay = 0.04;

// A copy of an input-layer array (1..nIn) in which a missing value (below 0,
// or a layer the reader left out) is replaced by the default, with one warning
// naming the field and how many layers lacked it.
PoolArray InputLayersOrDefault(const PoolArray& values, int nIn, std::string_view field,
                               double fallback) {
  PoolArray result(1, nIn);
  int missing = 0;
  for (int i = 1; i <= nIn; ++i) {
    const bool present = i >= values.Lower() && i <= values.Upper() && values[i] >= 0;
    result[i] = present ? values[i] : fallback;
    if (!present) ++missing;
  }
  if (missing > 0) {
    SoilWarning(MessageField(std::string(field) + " missing in " + std::to_string(missing) +
                             " layer(s), " + TextOf(fallback) + " used [RESET_SOIL_BIO]"));
  }
  return result;
}

// A simulation-layer concentration that is missing (below 0) counts as 0, with
// one warning per field.
class MissingConcentrations {
 public:
  explicit MissingConcentrations(std::string_view field) : field_(field) {}
  float operator()(float value) {
    if (value >= 0) return value;
    ++missing_;
    return 0;
  }
  // One warning when any layer lacked the value.
  void Report() const {
    if (missing_ > 0) {
      SoilWarning(MessageField(field_ + " missing in " + std::to_string(missing_) +
                               " layer(s), 0 used [RESET_SOIL_BIO]"));
    }
  }

 private:
  std::string field_;
  int missing_ = 0;
};

// The active-C share of a layer from its texture class; keeps the share of
// the layer above (with a warning) when the class is not known.
double ActiveShare(const SoilProfile& p, int layer, double previous) {
  // A layer whose clay and silt add up to more than the whole has no sand
  // (marked below 0): its class is not looked up with that mark.
  if (p.Sand[layer] < 0) {
    SoilWarning("Texture group for Active C initialization is indeterminate [RESET_SOIL_BIO]");
    return previous;
  }
  std::string text = SoilTextureClass(static_cast<float>(p.Sand[layer] * 100),
                                      static_cast<float>(p.Clay[layer] * 100));
  text = RTrim(text.substr(1));
  const std::string group = text.size() >= 4 ? text.substr(text.size() - 4) : text;
  if (group == "sand") return kActiveShareSand;
  if (group == "loam" || group == "silt") return kActiveShareLoam;
  if (group == "clay") return kActiveShareClay;
  SoilWarning("Texture group for Active C initialization is indeterminate [RESET_SOIL_BIO]");
  return previous;
}

void SizePools(ElementPools& C, ElementPools& N, ElementPools& P, int nl) {
  for (PoolArray* a : {&C.Fert, &C.ActIno, &C.SloIno, &C.ActOrg, &C.SloOrg, &C.ResOrg,
                       &C.RapFOM, &C.IntFOM, &C.SloFOM}) {
    a->Resize(-1, nl);
  }
  for (PoolArray* a : {&N.Fert, &N.Labile, &N.Sol, &N.ActOrg, &N.SloOrg, &N.ResOrg, &N.RapFOM,
                       &N.IntFOM, &N.SloFOM, &N.Plants}) {
    a->Resize(-1, nl);
  }
  for (PoolArray* a : {&P.Fert, &P.ActIno, &P.SloIno, &P.Labile, &P.Sol, &P.ActOrg, &P.SloOrg,
                       &P.ResOrg, &P.RapFOM, &P.IntFOM, &P.SloFOM, &P.Plants}) {
    a->Resize(-1, nl);
  }
}

void SizeParams(SoilBioParams& b, int nl) {
  for (PoolArray* a : {&b.DepthFactor, &b.DecompFactor, &b.DecompSettled, &b.DecompTilled,
                       &b.SloFOMNC, &b.IntFOMNC, &b.RapFOMNC, &b.SloFOMPC, &b.IntFOMPC,
                       &b.RapFOMPC, &b.KgHaToPpm, &b.PpmToKgHa}) {
    a->Resize(-1, nl);
  }
}

// Sum of the given arrays over -1..NL; an unsized array counts as 0.
double SumPools(std::initializer_list<const PoolArray*> arrays) {
  double sum = 0;
  for (const PoolArray* a : arrays) {
    for (double v : *a) sum += v;
  }
  return sum;
}

}  // namespace

bool RESET_SOIL_BIO(SoilProfile& profile, ElementPools& C, ElementPools& N, ElementPools& P,
                    SoilBioParams& params) {
  const int nIn = profile.NLIn;
  if (nIn < 1 || nIn > kMaxLayers || !(profile.InZlyr[nIn] > 0)) {
    SoilFatal(MessageField("Soil profile has no usable layers [RESET_SOIL_BIO]"));
    return false;
  }
  const StandardBottoms standard = StandardLayerBottoms();
  profile.ProfileDepth = profile.InZlyr[nIn];
  SetSimLayers(kMaxLayers, standard, profile.ProfileDepth, profile.LayerBottom, profile.Thick,
               profile.NL);
  const int nl = profile.NL;
  const InputSingles inBottoms = profile.InZlyr;
  const LayerSingles simBottoms = profile.LayerBottom;

  SizePools(C, N, P, nl);
  SizeParams(params, nl);

  PoolArray actIno(0, nl), sloIno(0, nl), labile(0, nl);
  lmatchD(nIn, inBottoms, InputLayersOrDefault(P.DbActIno, nIn, "P_ActIno", 0), nl, simBottoms,
          actIno, true);
  lmatchD(nIn, inBottoms, InputLayersOrDefault(P.DbSloIno, nIn, "P_SloIno", 0), nl, simBottoms,
          sloIno, true);
  lmatchD(nIn, inBottoms, InputLayersOrDefault(P.DbLabile, nIn, "P_Labile", 0), nl, simBottoms,
          labile, true);
  lmatchD(nIn, inBottoms, InputLayersOrDefault(params.DbDepthFactor, nIn, "SBioDepF", 1), nl,
          simBottoms, params.DepthFactor, true);

  MissingConcentrations oc("OC"), caco("CaCo"), totN("TotN");
  // Active-C share, kept from the layer above when a layer's texture is
  // unknown; a loam's above the first layer, so that a soil without clay and
  // silt data still has an active organic pool.
  double f = kActiveShareLoam;
  for (int L = 1; L <= nl; ++L) {
    const double ppm = double(profile.Thick[L]) * 0.1 * profile.BD[L];  // [kg ha-1 ppm-1]
    params.PpmToKgHa[L] = ppm;
    params.KgHaToPpm[L] = ppm > 0 ? 1 / ppm : 0;

    f = ActiveShare(profile, L, f);

    // Organic carbon of the layer [kg ha-1].
    const double S = static_cast<float>(oc(profile.OC[L]) * kPercentToPpm) * ppm;
    C.ActOrg[L] = S * f;
    C.ResOrg[L] = S * kResOrgShare;
    C.SloOrg[L] = S * ArrayMax(0.0, 1 - f - kResOrgShare);

    // Carbonate carbon of the layer [kg ha-1].
    const double I = static_cast<float>(caco(profile.CaCo[L]) * kPercentToPpm) * ppm;
    C.ActIno[L] = I * kActInoShare;
    C.SloIno[L] = I * ArrayMax(0.0, 1 - kActInoShare);

    N.ActOrg[L] = C.ActOrg[L] * kActOrgCN;
    N.SloOrg[L] = C.SloOrg[L] / kSloOrgCtoN;
    N.ResOrg[L] = C.ResOrg[L] / kResOrgCtoN;
    const double totalN = static_cast<float>(totN(profile.TotN[L]) * kPercentToPpm) * ppm;
    N.Labile[L] = ArrayMax(kMinLabileN, totalN - N.ActOrg[L] - N.SloOrg[L] - N.ResOrg[L]);

    P.ActIno[L] = actIno[L] * ppm;
    P.SloIno[L] = sloIno[L] * ppm;
    P.Labile[L] = labile[L] * ppm;
    P.ActOrg[L] = C.ActOrg[L] * kActOrgPC;
    P.SloOrg[L] = C.SloOrg[L] / kSloResOrgCtoP;
    P.ResOrg[L] = C.ResOrg[L] / kSloResOrgCtoP;

    params.DecompFactor[L] = 1;
    params.DecompSettled[L] = 1;
    params.DecompTilled[L] = 1;
  }
  oc.Report();
  caco.Report();
  totN.Report();
  for (int L = -1; L <= 0; ++L) {
    params.DepthFactor[L] = 1;
    params.DecompFactor[L] = 1;
    params.DecompSettled[L] = 1;
    params.DecompTilled[L] = 1;
  }
  return true;
}

double ClayFactor(double clayPercent) {
  const double c = clayPercent > 0 ? clayPercent : 0;
  if (c > 20) return 0.93 - 0.0042 * c;
  return 1 - 0.0005 * c * c;
}

void SetClayFactor(const SoilProfile& profile, SoilBioParams& params) {
  params.ClayFactor.Resize(-1, profile.NL);
  params.ClayFactor[-1] = 1;
  params.ClayFactor[0] = 1;
  for (int L = 1; L <= profile.NL; ++L) {
    params.ClayFactor[L] = ClayFactor(double(profile.Clay[L]) * 100);
  }
}

double Total(const ElementPools& p, Element element) {
  const double organic = SumPools({&p.ActOrg, &p.SloOrg, &p.ResOrg, &p.RapFOM, &p.IntFOM,
                                   &p.SloFOM});
  switch (element) {
    case Element::C:
      return SumPools({&p.ActIno, &p.SloIno}) + organic;
    case Element::N:
      return SumPools({&p.Labile}) + organic;
    case Element::P:
      return SumPools({&p.ActIno, &p.SloIno, &p.Labile}) + organic;
  }
  return organic;
}

}  // namespace kelvo::soil
