// Number and text helpers; the number-text conversions work on decimal digit
// strings so that no locale and no binary rounding tie can change a result.
#include "foundation/Numeric.h"

#include "foundation/TextFile.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <cmath>
#include <stdexcept>

namespace kelvo {

// Turns numbers into text and text into numbers, with rounding and UTF-8 string helpers beside
// them. Formatting runs in stages: DecimalDigitsOf cuts a magnitude to a fixed count of
// significant digits, then GeneralText lays them out plainly or RoundToPlaces rounds them for a
// pattern, and StrOf or FormatOf adds the sign. Reading goes through ScanVal, which serves both
// Val and HoldsNumber. Text positions count characters, not bytes. The functions share no state,
// so they need no order of calls.
void DebugHook() {}

// The negated test also refuses NaN, which a plain x <= 0 would let through.
double Log10(double x) {
  if (!(x > 0)) throw std::domain_error("Log10 of a number not greater than 0");
  return std::log(x) / std::log(10.0);
}

// Uses arccos x = pi/2 - atan(x / sqrt(1 - x²)), where 2 * atan(1) is pi/2. For 0.5 that is
// -0.5236 + 1.5708 = 1.0472. The ends -1 and 1 are refused too, since the root there is 0 and
// would be the divisor.
double ArcCos(double x) {
  if (!(x > -1 && x < 1)) throw std::domain_error("ArcCos of a number outside -1..1");
  return std::atan(-x / std::sqrt(-x * x + 1)) + 2 * std::atan(1.0);
}

// ---- text -------------------------------------------------------------------

namespace {

// Upper case of one code point among the Windows-1252 letters.
char32_t UpperOf(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  // In this block capitals lie 32 below their small letters. 0xF7 is the division sign, not a
  // letter, and would otherwise become the multiplication sign 0xD7.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  switch (c) {
    case 0xFF: return 0x178;   // y diaeresis
    case 0x161: return 0x160;  // s caron
    case 0x153: return 0x152;  // oe
    case 0x17E: return 0x17D;  // z caron
    default: return c;
  }
}

}  // namespace

// Changes only A to Z. Bytes of multi-byte UTF-8 characters are 0x80 or above, so they pass
// through whole.
std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string UpperCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += static_cast<char>(b >= 'a' && b <= 'z' ? b - 32 : b);
      ++i;
    } else if ((b & 0xE0) == 0xC0 && i + 1 < text.size()) {
      // Joins the 5 payload bits of the lead byte with the 6 of the next: C3 A9 gives 0xE9, which
      // UpperOf turns into 0xC9.
      char32_t c = ((b & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
      AppendUtf8(out, UpperOf(c));
      i += 2;
    } else {
      // Also takes a two-byte lead at the very end of the text, where there is no second byte to
      // read. Longer sequences pass through here byte by byte.
      out += static_cast<char>(b);  // other letters are left as they are
      ++i;
    }
  }
  return out;
}

std::string LTrim(std::string_view text) {
  std::size_t b = text.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(text.substr(b));
}

std::string RTrim(std::string_view text) {
  std::size_t e = text.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(text.substr(0, e + 1));
}

// Strips spaces only; tabs and line ends stay.
std::string Trim(std::string_view text) { return LTrim(RTrim(text)); }

namespace {
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offset of the character with the 0-based index n (the size when the
// text has fewer characters).
std::size_t OffsetOfChar(std::string_view text, std::size_t n) {
  // Each step passes one lead byte and the continuation bytes after it, so the offset never falls
  // inside a well-formed character.
  std::size_t i = 0;
  for (; i < text.size() && n > 0; --n) {
    ++i;
    while (i < text.size() && IsContinuation(text[i])) ++i;
  }
  return i;
}
}  // namespace

// Counts the bytes that start a character, so C3 A9 counts as 1.
std::size_t Len(std::string_view text) {
  std::size_t n = 0;
  for (char c : text)
    if (!IsContinuation(c)) ++n;
  return n;
}

std::string Left(std::string_view text, std::size_t count) {
  return std::string(text.substr(0, OffsetOfChar(text, count)));
}

std::string Right(std::string_view text, std::size_t count) {
  std::size_t len = Len(text);
  // The test comes before the subtraction because len - count is unsigned and would wrap when
  // count is larger; the whole text is returned then.
  return std::string(text.substr(OffsetOfChar(text, count >= len ? 0 : len - count)));
}

std::string Mid(std::string_view text, std::size_t start, std::size_t count) {
  // Positions are 1-based. A start of 0 is read as 1, which keeps start - 1 from wrapping; a start
  // past the end gives an empty text.
  if (start < 1) start = 1;
  std::size_t b = OffsetOfChar(text, start - 1);
  std::string_view rest = text.substr(b);
  return std::string(rest.substr(0, OffsetOfChar(rest, count)));
}

// ---- Val, CInt ----------------------------------------------------------------

namespace {
// Val's reading; nullopt when the text holds no number.
std::optional<double> ScanVal(std::string_view text) {
  std::string s;
  // Blanks are dropped wherever they stand, so "1 234" reads as 1234.
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s += c;
  if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
    int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
    unsigned long long v = 0;
    auto [p, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), v, base);
    // Fails when no digit of the base follows the prefix, or when the value needs more than 64
    // bits. Text after valid digits is ignored.
    if (ec != std::errc() || p == s.data() + 2) return std::nullopt;
    // As a 16-bit or 32-bit integer, so &HFFFF is -1.
    if (v <= 0xFFFF) return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    // The upper half of the 32-bit range turns negative as well: &H80000000 is -2147483648, while
    // &H18000 stays 98304.
    if (v <= 0xFFFFFFFF) return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return static_cast<double>(v);
  }
  std::string num;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) num += s[i++];
  bool digits = false;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) num += s[i++], digits = true;
  if (i < s.size() && s[i] == '.') {
    num += s[i++];
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) num += s[i++], digits = true;
  }
  // A sign or a point alone is no number, but "5." and ".5" are.
  if (!digits) return std::nullopt;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    // The exponent is gathered apart and joined only if it has digits, so "1E" reads as 1. A D
    // marker is written as e, the form from_chars accepts.
    std::string exp = "e";
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
    bool expDigits = false;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) exp += s[j++], expDigits = true;
    if (expDigits) num += exp;
  }
  const char* first = num.data();
  // from_chars takes a leading minus but not a plus.
  if (*first == '+') ++first;
  double value = 0;
  std::from_chars(first, num.data() + num.size(), value);
  return value;
}
}  // namespace

// Gives 0 both for "0" and for text without a number; HoldsNumber tells the two apart.
double Val(std::string_view text) { return ScanVal(text).value_or(0); }

bool HoldsNumber(std::string_view text) { return ScanVal(text).has_value(); }

// Ties go to the even neighbour, also below zero: 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3,
// which is odd, so it gives -2.
double RoundHalfEven(double value) {
  double r = std::floor(value);
  double diff = value - r;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
  return r;
}

std::int16_t CInt(double value) {
  double r = RoundHalfEven(value);
  // The range is tested after rounding: 32767.4 passes as 32767, but 32767.5 rounds to 32768 and
  // throws. NaN fails the comparison and throws too.
  if (!(r >= -32768 && r <= 32767)) throw std::overflow_error("Overflow converting to Integer");
  return static_cast<std::int16_t>(r);
}

std::int32_t CLng(double value) {
  double r = RoundHalfEven(value);
  // The test must precede the cast, which is undefined for a value outside the target type.
  if (!(r >= -2147483648.0 && r <= 2147483647.0))
    throw std::overflow_error("Overflow converting to Long");
  return static_cast<std::int32_t>(r);
}

// ---- decimal digits ------------------------------------------------------------

namespace {

// A non-negative finite number as significant digits d1 d2 ... with the
// decimal exponent of d1: value = d1.d2d3... x 10^exponent. Trailing zeros are
// removed; zero is the digits "0" with exponent 0.
struct Digits {
  std::string digits;
  int exponent = 0;
};

// Needs a finite magnitude, since the parsing relies on an 'e' in the text. Cutting to the
// significant digits removes binary noise: 0.1 + 0.2 at 15 digits becomes "3" with exponent -1.
// Likewise 1234.5 becomes "12345" with exponent 3.
Digits DecimalDigitsOf(double magnitude, int significant) {
  Digits d;
  if (magnitude == 0) {
    d.digits = "0";
    return d;
  }
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                           significant - 1);
  std::string_view s(buf, res.ptr - buf);
  std::size_t e = s.find('e');
  for (char c : s.substr(0, e))
    if (c != '.') d.digits += c;
  // Steps over a plus, which from_chars refuses, but leaves a minus to be read.
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), d.exponent);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Rounds the digits half away from zero to `places` places after the point
// and returns the integer part (no leading zeros, may be empty for 0) and
// exactly `places` fraction digits.
void RoundToPlaces(const Digits& d, int places, std::string& intPart, std::string& fracPart) {
  std::string kept;  // the value x 10^places as a whole number
  // How many leading digits survive. 2.675 to 2 places has digits "2675" and keeps 3: "267", then
  // the next digit 5 lifts it to "268", giving "2" and "68". A negative count means the value is
  // too small to round up to anything but 0.
  long kept_count = static_cast<long>(d.exponent) + 1 + places;
  if (kept_count >= 0 && !(d.digits == "0")) {
    kept = d.digits.substr(0, std::min<std::size_t>(kept_count, d.digits.size()));
    // Restores zeros stripped from the digits: 1500 is held as "15" and becomes "1500" at 0
    // places.
    kept.resize(kept_count, '0');
    if (static_cast<std::size_t>(kept_count) < d.digits.size() && d.digits[kept_count] >= '5') {
      int i = static_cast<int>(kept.size()) - 1;
      while (i >= 0 && kept[i] == '9') kept[i--] = '0';
      // Running off the front means that the kept digits were nines, or that none were kept: 9.99
      // to 1 place goes from "99" to "100", and 0.05 goes from nothing to "1".
      if (i >= 0) ++kept[i]; else kept.insert(kept.begin(), '1');
    }
  }
  // Guarantees at least one digit before the fraction, so the split below cannot start before the
  // text.
  if (kept.size() < static_cast<std::size_t>(places) + 1)
    kept.insert(0, places + 1 - kept.size(), '0');
  intPart = kept.substr(0, kept.size() - places);
  fracPart = kept.substr(kept.size() - places);
  std::size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
}

// General number text without the sign: up to `significant` digits, the
// exponent form when the exponent is below -4 or not below `significant`.
std::string GeneralText(double magnitude, int significant) {
  if (std::isnan(magnitude)) return "NaN";
  if (std::isinf(magnitude)) return "Inf";
  Digits d = DecimalDigitsOf(magnitude, significant);
  if (d.digits == "0") return "0";
  std::string out;
  // At 15 digits, 1E+15 and 1E-05 take the exponent form, while 0.0001 is written ".0001".
  if (d.exponent < -4 || d.exponent >= significant) {
    out = d.digits.substr(0, 1);
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    int e = d.exponent;
    out += e < 0 ? "E-" : "E+";
    std::string ed = std::to_string(e < 0 ? -e : e);
    if (ed.size() < 2) ed.insert(0, "0");
    return out + ed;
  }
  if (d.exponent < 0) return "." + std::string(-d.exponent - 1, '0') + d.digits;
  std::string intPart = d.digits.substr(0, std::min<std::size_t>(d.exponent + 1, d.digits.size()));
  // Fills whole numbers whose trailing zeros were removed: 100 is held as "1".
  intPart.resize(d.exponent + 1, '0');
  std::string frac = d.digits.size() > intPart.size() ? d.digits.substr(d.exponent + 1) : "";
  return frac.empty() ? intPart : intPart + "." + frac;
}

std::string StrOf(double value, int significant) {
  std::string body = GeneralText(std::fabs(value), significant);
  // A value that is not negative gets a space in the place of the sign.
  return (value < 0 ? "-" : " ") + body;
}

std::string FormatOf(double value, std::string_view pattern, int significant) {
  if (pattern.empty()) return Trim(StrOf(value, significant));
  if (!std::isfinite(value)) return Trim(StrOf(value, significant));
  // The number takes the span from the first to the last placeholder, and the text around it is
  // copied. With "$#,##0.00 kg", 1234.5 gives "$1,234.50 kg".
  std::size_t firstPh = pattern.find_first_of("0#.,");
  if (pattern.find_first_of("0#") == std::string_view::npos) return std::string(pattern);
  std::size_t lastPh = pattern.find_last_of("0#.,");
  std::string_view prefix = pattern.substr(0, firstPh);
  std::string_view suffix = pattern.substr(lastPh + 1);
  std::string_view body = pattern.substr(firstPh, lastPh + 1 - firstPh);
  std::size_t point = body.find('.');
  std::string_view intPat = body.substr(0, point);
  std::string_view fracPat =
      point == std::string_view::npos ? std::string_view() : body.substr(point + 1);

  int minInt = 0;
  bool grouping = false;
  for (char c : intPat) {
    if (c == '0') ++minInt;
    if (c == ',') grouping = true;
  }
  int places = 0, required = 0;
  for (char c : fracPat) {
    if (c == '0' || c == '#') ++places;
    // Digits up to the last 0 are kept, later ones only when needed: "0.0##" has 3 places and 1
    // required, so 2.5 stays "2.5".
    if (c == '0') required = places;
  }

  std::string intPart, fracPart;
  RoundToPlaces(DecimalDigitsOf(std::fabs(value), significant), places, intPart, fracPart);
  // Must be found before zeros are padded in below, because it relies on an empty integer part. It
  // drops the minus of a value that rounds to zero: -0.004 in "0.00" gives "0.00".
  bool zero = intPart.empty() && fracPart.find_first_not_of('0') == std::string::npos;
  if (intPart.size() < static_cast<std::size_t>(minInt))
    intPart.insert(0, minInt - intPart.size(), '0');
  if (grouping && intPart.size() > 3) {
    std::string grouped;
    for (std::size_t i = 0; i < intPart.size(); ++i) {
      // A comma goes in wherever a multiple of three digits remains: 1234567 becomes "1,234,567".
      if (i > 0 && (intPart.size() - i) % 3 == 0) grouped += ',';
      grouped += intPart[i];
    }
    intPart = grouped;
  }
  while (static_cast<int>(fracPart.size()) > required && fracPart.back() == '0') fracPart.pop_back();

  std::string out;
  if (value < 0 && !zero) out += '-';
  out += prefix;
  out += intPart;
  // The point depends on the pattern alone, so 5 in "0.##" gives "5.".
  if (point != std::string_view::npos) out += "." + fracPart;
  out += suffix;
  return out;
}

}  // namespace

std::string Format(double value, std::string_view pattern) { return FormatOf(value, pattern, 15); }
// A float holds about 7 decimal digits; at 15, 0.1f would show as 0.100000001490116.
std::string Format(float value, std::string_view pattern) { return FormatOf(value, pattern, 7); }

std::string Str(double value) { return StrOf(value, 15); }
std::string Str(float value) { return StrOf(value, 7); }
std::string Str(long long value) {
  // to_string already writes the minus, so only the space is added here.
  return (value < 0 ? "" : " ") + std::to_string(value);
}

}  // namespace kelvo
