// The harvest timing codes of a rotation component (Rotation_Components.IHarI)
// that a run takes, each by its first letter in capitals. The run's event list
// reads them here, and the experiment import warns of a code that no run
// takes (the run would stop where the component starts).
#pragma once

#include <string_view>

namespace kelvo {

// Codes that put no harvest row on the event list (automatic, at maturity, at
// a growth stage), codes of harvests on the rows' dates, and of harvests by
// days after planting.
inline constexpr const char* kHarvestCodesWithoutRows = "AMG";
inline constexpr const char* kHarvestCodesDated = "RY";
inline constexpr const char* kHarvestCodesByDap = "D";

// Whether a run takes the harvest code: its first letter, in capitals, is
// one of the codes above.
constexpr bool RunTakesHarvestCode(std::string_view code) {
  if (code.empty()) return false;
  char first = code.front();
  if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 'a' + 'A');
  for (const char* codes : {kHarvestCodesWithoutRows, kHarvestCodesDated, kHarvestCodesByDap})
    if (std::string_view(codes).find(first) != std::string_view::npos) return true;
  return false;
}

}  // namespace kelvo
