// Run-log reports and number texts shared by the soil procedures.
#include "model/soil/SoilInt.h"

#include <charconv>

#include "foundation/RunLog.h"

namespace kelvo::soil {

namespace {

template <typename T>
std::string GeneralText(T value, int digits) {
  // Holds 15 digits plus sign, point, leading zeros and exponent, so the conversion cannot run out
  // of room.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  // to_chars writes no terminating null, so the end pointer sets the length.
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string MessageField(std::string_view text) {
  return std::string(text.substr(0, kMessageWidth));
}

void SoilWarning(std::string_view text) { ReportError(false, std::string(text), "", 0); }

void SoilFatal(std::string_view text) { ReportError(true, std::string(text), "", 0); }

// Seven digits hide the Single's binary rounding: 2.66, stored as about 2.66000009, prints as
// "2.66".
std::string TextOf(float value) { return GeneralText(value, 7); }

std::string TextOf(double value) { return GeneralText(value, 15); }

}  // namespace kelvo::soil
