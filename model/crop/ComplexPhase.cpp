// The complex crop's growth parameters of the day: rows of the species phase
// table chosen by the leaf count and interpolated between them before the ear
// appears, and the ear and grain curves during ear growth and grain fill.
#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/Numeric.h"
#include "foundation/RunLog.h"
#include "model/crop/ComplexCropModel.h"

namespace kelvo::crop {

namespace {

// The number with at least two digits: 3 -> "03", 10 -> "10".
std::string TwoDigits(int n) {
  std::string text = std::to_string(n);
  return n >= 0 && n < 10 ? "0" + text : text;
}

// The nine day parameters from the curves of phase 3 or 4 at progress x, in
// the curve order GRF, LeafF, StemF, PhylF, MxTiS, ResF, RTF, Slwf, TopSk.
void ParametersFromCurves(ComplexCrop& crop, const data::PhaseCurves& curves, float x) {
  using soil::FindY;
  crop.GRF = FindY(x, curves[1]);
  crop.LeafF = FindY(x, curves[2]);
  crop.StemF = FindY(x, curves[3]);
  crop.PhylF = FindY(x, curves[4]);
  crop.MxTiS = FindY(x, curves[5]);
  crop.ResF = FindY(x, curves[6]);
  crop.RTF = FindY(x, curves[7]);
  crop.Slwf = FindY(x, curves[8]);
  crop.TopSk = FindY(x, curves[9]);
}

void NutrientFromCurves(soil::CropNutrient& nutrient, const soil::XYList& vegetative,
                        const soil::XYList& kernel, float x) {
  nutrient.RlVg = soil::FindY(x, vegetative);
  nutrient.RlKr = soil::FindY(x, kernel);
}

}  // namespace

void SetPhaseParameters(ComplexCrop& crop, const ComplexSpecies& species,
                        const PhaseLines& phases, soil::CropNutrient& N, soil::CropNutrient& P) {
  const float leaves = crop.leafEq + crop.DailyLE;  // leaf count reached today [LE]
  if (crop.CropPhase == 1 || crop.CropPhase == 2) {
    std::string first, second;
    int n;
    if (crop.CropPhase == 1) {
      n = std::max(1, static_cast<int>(std::trunc(leaves)));
      first = "L" + TwoDigits(n);
      second = "L" + TwoDigits(n + 1);
    } else {
      n = static_cast<int>(std::trunc(leaves));
      const int k = static_cast<int>(std::trunc(crop.FinalLeafNo - static_cast<float>(n)));
      if (k > 5) {
        first = "L" + TwoDigits(n);
        second = "L" + TwoDigits(n + 1);
      } else if (k > 0) {
        first = "FL-" + TwoDigits(k);
        second = "FL-" + TwoDigits(k - 1);
      } else {
        first = second = "FL-00";
      }
    }
    PhaseRowPair rows;
    rows[1] = Find_Tab_Line(first, phases, species.PhaseLineCount);
    rows[2] = Find_Tab_Line(second, phases, species.PhaseLineCount);
    rows[1].LeafNo = n;
    rows[2].LeafNo = n + 1;
    InterpolatePhasePar(crop, rows, N, P);
  } else if (crop.CropPhase == 3) {
    const float x = crop.PhaseLE / species.Phase3;  // progress of ear growth [0..1]
    ParametersFromCurves(crop, crop.EarCurves, x);
    NutrientFromCurves(N, N.RlVgXY, N.RlKrXY, x);
    NutrientFromCurves(P, P.RlVgXY, P.RlKrXY, x);
  } else if (crop.CropPhase == 4) {
    const float x = crop.PhaseLE / crop.LEgg;  // progress of grain fill [0..1]
    ParametersFromCurves(crop, crop.GrainCurves, x);
    NutrientFromCurves(N, N.RlVgXY2, N.RlKrXY2, x);
    NutrientFromCurves(P, P.RlVgXY2, P.RlKrXY2, x);
  }
  crop.SLW = crop.Slwf * species.SLWmax;
}

void InterpolatePhasePar(ComplexCrop& crop, const PhaseRowPair& rows, soil::CropNutrient& N,
                         soil::CropNutrient& P) {
  const PhaseLine& a = rows[1];
  const PhaseLine& b = rows[2];
  // Fraction of the current leaf past row 1's leaf number [0..1].
  const float d = std::max(1.0f, crop.leafEq + crop.DailyLE) - static_cast<float>(a.LeafNo);
  auto between = [d](float first, float second) { return first + d * (second - first); };
  crop.PhylF = between(a.PhylF, b.PhylF);
  crop.TopSk = between(a.TopSk, b.TopSk);
  crop.Slwf = between(a.Slwf, b.Slwf);
  crop.LeafF = between(a.LeafF, b.LeafF);
  crop.StemF = between(a.StemF, b.StemF);
  crop.GRF = between(a.GRF, b.GRF);
  crop.RTF = between(a.RTF, b.RTF);
  crop.ResF = between(a.ResF, b.ResF);
  crop.MxTiS = between(a.MxTiS, b.MxTiS);
  N.RlVg = between(a.RlNVg, b.RlNVg);
  N.RlKr = between(a.RlNKr, b.RlNKr);
  P.RlVg = between(a.RlPVg, b.RlPVg);
  P.RlKr = between(a.RlPKr, b.RlPKr);
  crop.Tswch = a.Tswch;
}

PhaseLine Find_Tab_Line(const std::string& label, const PhaseLines& phases, int rowCount) {
  const std::string wanted = Trim(label);
  for (int i = 1; i <= rowCount && i <= phases.Upper(); ++i) {
    if (Trim(phases[i].Label) == wanted) return phases[i];
  }
  ReportError(true, "Could not find line " + label + " in phase [Find_Tab_Line]");
  return PhaseLine{};
}

}  // namespace kelvo::crop
