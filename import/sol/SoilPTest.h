// Labile P of a soil layer from a soil P test: the conversions that the expert
// soil builder offers, one per extraction and kind of soil. Used by the soil
// file import (kept here, beside it, so the import needs nothing from the model;
// the builder window may use it from here) so both give a soil the same labile
// P for one test.
#pragma once

#include <algorithm>

namespace kelvo::sol {

// The soil tests in the builder's menu order (its SoilTestChoice 1 to 6).
enum class SoilPTest {
  BrayCalcareous = 1,
  OlsenCalcareous = 2,
  BrayWeathered = 3,
  ColwellWeathered = 4,
  MehlichWeathered = 5,
  TruogWeathered = 6,
};

// Labile P (mg/kg) = a x test + b by the test, at least 0.01.
inline double LabilePFromSoilTest(SoilPTest test, double pTest /* mg/kg */) {
  struct Line {
    double a, b;
  };
  static constexpr Line kLines[] = {{0.69, -1.76}, {0.96, -0.19}, {0.41, 5.55},
                                    {0.43, 4.21},  {0.64, 5.72},  {0.2, 5.62}};
  const Line& l = kLines[static_cast<int>(test) - 1];
  return std::max(0.01, l.a * pTest + l.b);
}

}  // namespace kelvo::sol
