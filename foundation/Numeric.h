// Number and text helpers used throughout the model and the windows: sums
// over array ranges, the smallest and largest of a few values, logarithm and
// arc cosine, upper-casing, and the conversions between numbers and text that
// the program's messages and files rely on (Val, CInt, Format, Str, Trim).
// All conversions ignore the locale: the decimal separator is always a point.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace kelvo {

// A hook called at a few checkpoints of the model; does nothing.
void DebugHook();

// Sum of the elements first..last of an array (any type with operator[], so
// arrays indexed from -1 work), accumulated in doubles from 0. A first index
// greater than the last gives 0.
template <typename Array>
double SumSingles(const Array& a, int first, int last) {
  double sum = 0;
  for (int i = first; i <= last; ++i) sum = sum + static_cast<double>(a[i]);
  return sum;
}
template <typename Array>
double SumDoubles(const Array& a, int first, int last) {
  return SumSingles(a, first, last);
}

// The smallest of two or more values, unchanged in their common type. The
// second value is the first candidate; a later value replaces the candidate
// only when the candidate is greater, so equal values do not replace it.
template <typename T0, typename T1, typename... Ts>
std::common_type_t<T0, T1, Ts...> ArrayMin(T0 v0, T1 v1, Ts... rest) {
  using T = std::common_type_t<T0, T1, Ts...>;
  const T values[] = {static_cast<T>(v0), static_cast<T>(v1), static_cast<T>(rest)...};
  T current = values[1];
  for (const T& v : values)
    if (current > v) current = v;
  return current;
}

// The largest of two or more values, always as a float: the candidate is
// stored as a float while the comparisons use each value's full precision,
// so the largest of two doubles comes back rounded to float.
template <typename T0, typename T1, typename... Ts>
float ArrayMax(T0 v0, T1 v1, Ts... rest) {
  const double values[] = {static_cast<double>(v0), static_cast<double>(v1),
                           static_cast<double>(rest)...};
  float current = static_cast<float>(values[1]);
  for (double v : values)
    if (static_cast<double>(current) < v) current = static_cast<float>(v);
  return current;
}

// ln(x) / ln(10); throws std::domain_error for x <= 0.
double Log10(double x);

// atan(-x / sqrt(1 - x*x)) + 2 atan(1) [rad]; throws std::domain_error unless
// -1 < x < 1 (the day-length caller handles the ends itself).
double ArcCos(double x);

template <typename T>
double ToDouble(T value) {
  return 1.0 * value;
}

// The text with every letter in upper case (ASCII and the Latin letters of the
// Windows-1252 code page); the text is UTF-8.
std::string UpperCase(std::string_view text);

// The text with its ASCII letters in lower case, every other byte as it is:
// how file names, extensions and SQL keywords are compared without regard to
// letter case.
std::string LowerAscii(std::string text);

// Without leading blanks, trailing blanks, or both. Only blanks (not tabs).
std::string LTrim(std::string_view text);
std::string RTrim(std::string_view text);
std::string Trim(std::string_view text);

// Length and parts of a UTF-8 text counted in characters, not bytes, so
// fixed columns of a line read from a Windows-1252 file stay where they were.
// Mid's start is 1-based; parts beyond the text are cut short or empty.
std::size_t Len(std::string_view text);
std::string Left(std::string_view text, std::size_t count);
std::string Right(std::string_view text, std::size_t count);
std::string Mid(std::string_view text, std::size_t start, std::size_t count = std::string::npos);

// The number at the start of a text: blanks, tabs and line feeds anywhere are
// ignored; an optional sign, digits, a point, digits and an exponent (E or D)
// are read up to the first other character; "&H" and "&O" read hexadecimal and
// octal. A text without a number gives 0.
double Val(std::string_view text);
// True when Val finds a number at the start of the text ("12", " -3.5x",
// "&H1F"); false for a text without one ("abc", "", "-"), which Val reads as 0.
bool HoldsNumber(std::string_view text);

// Rounds to the nearest whole number, halves to even (2.5 -> 2, 3.5 -> 4),
// and throws std::overflow_error outside the 16-bit (CInt) or 32-bit (CLng)
// range or for NaN.
std::int16_t CInt(double value);
std::int32_t CLng(double value);
// The same rounding without a range: the whole number a whole-number field
// stores of a number (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
double RoundHalfEven(double value);

// A number through a digit pattern: "0" is a required digit, "#" an optional
// one, "." the decimal point, "," groups thousands; other characters before
// or after the digits are copied. The value is rounded half away from zero to
// as many places as the pattern has digits after the point; optional places
// lose their trailing zeros, and with no required digit before the point a
// zero integer part is left out: Format(0.002, "##.######") is ".002",
// Format(5, "#0.#") is "5.", Format(0, "#") is "". Float values are taken with
// 7 significant digits, doubles with 15. An empty pattern gives the plain
// number text (Str without its sign blank).
std::string Format(double value, std::string_view pattern);
std::string Format(float value, std::string_view pattern);
template <std::integral T>
std::string Format(T value, std::string_view pattern) {
  return Format(static_cast<double>(value), pattern);
}

// The number as text with a leading blank in place of the sign when it is not
// negative, no 0 before the point of a fraction, and the exponent form only
// for very large or small magnitudes: Str(12.5) is " 12.5", Str(-0.5) is
// "-.5", Str(1e15) is " 1E+15". Doubles show up to 15 significant digits,
// floats 7, so a 14-digit time-stamp id is written in full.
std::string Str(double value);
std::string Str(float value);
std::string Str(long long value);
inline std::string Str(int value) { return Str(static_cast<long long>(value)); }
inline std::string Str(long value) { return Str(static_cast<long long>(value)); }

}  // namespace kelvo
