// The irrigation methods (codes of Irr_Par, as Mgt_Irrigation_App.IrrCod and
// Mgt_Irrigation_Auto.IAMe hold them) that a run applies, and what each does,
// and the irrigation timing codes that make a run irrigate automatically. The
// run's irrigation and the experiment validation read them here, and the
// experiment import warns of a dated or automatic method that no run applies
// (the run would add no water and log each irrigation as ignored).
#pragma once

#include <string>
#include <string_view>

#include "foundation/Numeric.h"

namespace kelvo {

// What a run does with an irrigation's amount.
enum class IrrigationEffect {
  NotApplied,  // nothing: the irrigation is logged as ignored
  Added,       // added to the water the soil takes in today
  FloodDepth,  // the ponded water is set to the amount
  BundHeight,  // the bund height is set to the amount
};

struct IrrigationMethod {
  std::string_view code;  // in capitals
  IrrigationEffect effect;
};

// The methods a run applies; any other code is not applied.
inline constexpr IrrigationMethod kIrrigationMethodsApplied[] = {
    {"IR001", IrrigationEffect::Added},      {"IR002", IrrigationEffect::Added},
    {"IR003", IrrigationEffect::Added},      {"IR004", IrrigationEffect::Added},
    {"IR005", IrrigationEffect::Added},      {"IR006", IrrigationEffect::FloodDepth},
    {"IR009", IrrigationEffect::BundHeight},
};

// What a run does with the method: the whole code, in capitals, as listed
// above (blanks are part of the code).
inline IrrigationEffect IrrigationEffectOf(std::string_view method) {
  const std::string upper = UpperCase(method);
  for (const IrrigationMethod& m : kIrrigationMethodsApplied)
    if (upper == m.code) return m.effect;
  return IrrigationEffect::NotApplied;
}

// Whether a component with this irrigation timing code (Rotation_Components.
// IIrrI) is irrigated automatically: the whole code, in capitals, is "A" (to
// the drained upper limit) or "F" (a fixed amount).
inline bool RunIrrigatesAutomatically(std::string_view timingCode) {
  const std::string upper = UpperCase(timingCode);
  return upper == "A" || upper == "F";
}

}  // namespace kelvo
