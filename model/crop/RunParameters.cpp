// The run parameters and run mode of an experiment (see RunParameters.h).
#include "model/crop/RunParameters.h"

#include "foundation/Globals.h"
#include "foundation/Numeric.h"

namespace kelvo::crop {

// Maps a run mode to stored Y/N switches and model flags and back, checks the texts of the run
// parameters, and words a warning about soil nitrogen. The modes are nested: going from 0 to 3,
// each drops one more process, first phosphorus, then nitrogen, then water, so the mapping
// functions must change together. The checks return their result and leave telling the user to the
// caller; only ApplyModelSwitches writes shared state.
RunSwitches SwitchesOfMode(int mode) {
  switch (mode) {
    case 0: return {"Y", "Y", "Y"};
    case 1: return {"N", "Y", "Y"};
    case 2: return {"N", "N", "Y"};
    default: return {"N", "N", "N"};
  }
}

static bool IsYes(const db::Value& v) {
  return v.Kind() == db::ValueKind::Text && UpperCase(v.AsText()) == "Y";
}

// Switches after the first "Y" are not looked at: N, Y, N gives mode 1, which SwitchesOfMode
// writes back as N, Y, Y.
int RunModeOfSwitches(const db::Value& pho, const db::Value& nit, const db::Value& wat) {
  if (IsYes(pho)) return 0;
  if (IsYes(nit)) return 1;
  if (IsYes(wat)) return 2;
  return 3;
}

void ApplyModelSwitches(int mode) {
  PhosphorusOn = mode == 0;
  NitrogenOn = mode <= 1;
  WaterBalanceOn = mode <= 2;
}

// The whole number a run parameter's text is saved as in its whole-number
// field, and so the number the run reads.
static double StoredWhole(const std::string& text) { return RoundHalfEven(Val(text)); }

std::optional<RunParameterFailure> CheckRunParameters(const std::string& syear,
                                                      const std::string& sdoy,
                                                      const std::string& nyrs,
                                                      const std::string& frop) {
  if (StoredWhole(syear) <= 0)
    return RunParameterFailure{RunParameter::StartYear, "Start year must be identified."};
  const double doy = StoredWhole(sdoy);
  // The test sees the rounded day, so "366.5" rounds to the even 366 and passes, while "367"
  // fails.
  if (doy <= 0 || doy > 366)
    return RunParameterFailure{RunParameter::StartDay,
                               "Valid Start day of year (DOY) must be entered."};
  if (StoredWhole(nyrs) <= 0)
    return RunParameterFailure{RunParameter::Years, "Number of years must be identified."};
  if (StoredWhole(frop) <= 0)
    return RunParameterFailure{RunParameter::OutputInterval,
                               "Output frequency (days) must be identified."};
  return std::nullopt;
}

// A percentage as the warning writes it: "0.96", not ".96".
static std::string PercentText(float value) {
  std::string text = Trim(Str(value));
  if (!text.empty() && text.front() == '.') text.insert(0, "0");
  return text;
}

std::optional<std::string> NitrogenAboveCarbon(const std::string& soilId, int layer,
                                               float bottom, float totN, float oc,
                                               const std::function<bool()>& initialNByLayer) {
  // The negated comparisons also turn away NaN, which a plain "totN < 0" would let through. Equal
  // values give no warning.
  if (!(totN >= 0) || !(oc >= 0) || !(totN > oc)) return std::nullopt;
  std::string where = "layer " + std::to_string(layer);
  // A bottom of 0 or less is left out of the text.
  if (bottom > 0) where += " (to " + Trim(Str(bottom)) + " cm)";
  return "Soil " + Trim(soilId) + ", " + where + ": total N " + PercentText(totN) +
         " % is above organic carbon " + PercentText(oc) +
         " %; the N the organic pools do not hold " +
         (initialNByLayer() ? "is not used: the experiment's initial N by layer sets labile N."
                          : "starts as labile N.");
}

}  // namespace kelvo::crop
