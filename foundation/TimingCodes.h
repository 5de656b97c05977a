// The planting and harvest timing codes of a rotation component
// (Rotation_Components.IPltI, IHarI) that a run takes, each by its first
// letter in capitals. The run's event list reads them here, and the
// experiment import warns of a code that no run takes (a planting code: the
// run plants no crop by the component's planting rows; a harvest code: the
// run stops where the component starts).
#pragma once

#include <initializer_list>
#include <string_view>

namespace kelvo {

// Planting codes that put no planting row on the event list (automatic, none)
// and codes of plantings on the rows' dates.
inline constexpr const char* kPlantingCodesWithoutRows = "AN";
inline constexpr const char* kPlantingCodesDated = "RY";

// Harvest codes that put no harvest row on the event list (automatic, at
// maturity, at a growth stage), codes of harvests on the rows' dates, and of
// harvests by days after planting.
inline constexpr const char* kHarvestCodesWithoutRows = "AMG";
inline constexpr const char* kHarvestCodesDated = "RY";
inline constexpr const char* kHarvestCodesByDap = "D";

// Whether the code's first letter, in capitals, is one of the letters of
// any of `lists`.
constexpr bool CodeIsOneOf(std::string_view code, std::initializer_list<const char*> lists) {
  if (code.empty()) return false;
  char first = code.front();
  if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 'a' + 'A');
  for (const char* letters : lists)
    if (std::string_view(letters).find(first) != std::string_view::npos) return true;
  return false;
}

// Whether a run takes the planting code.
constexpr bool RunTakesPlantingCode(std::string_view code) {
  return CodeIsOneOf(code, {kPlantingCodesWithoutRows, kPlantingCodesDated});
}

// Whether a run takes the harvest code.
constexpr bool RunTakesHarvestCode(std::string_view code) {
  return CodeIsOneOf(code, {kHarvestCodesWithoutRows, kHarvestCodesDated, kHarvestCodesByDap});
}

}  // namespace kelvo
