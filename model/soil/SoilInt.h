// Private helpers of the soil procedures: the run-log reports with their
// 80-character message field, and the default text form of numbers in the
// messages (a Single with up to 7 significant digits, a Double with up to
// 15, as "2.66", "-99", "33.0000013113022").
#pragma once

#include <string>
#include <string_view>

namespace kelvo::soil {

// Width of the fixed text field in which the soil procedures compose their
// messages: a longer text is cut.
inline constexpr std::size_t kMessageWidth = 80;

// Cuts the text to the 80-character message field.
std::string MessageField(std::string_view text);

// Warning and fatal report through the run log, text cut to 80 characters,
// no source name and line 0.
void SoilWarning(std::string_view text);
void SoilFatal(std::string_view text);

// Default text of a Single and of a Double in messages.
std::string TextOf(float value);
std::string TextOf(double value);

}  // namespace kelvo::soil
