// Conversions of database values between numbers and text, without locale.
#include "platform/db/Value.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <strings.h>

namespace kelvo::db {

// Trims blanks, tabs and line ends, drops one leading plus, then needs the rest to be a single
// number: " +3.5 " gives 3.5, while "12 3" gives nothing because of the inner blank.
std::optional<double> ParseNumber(std::string_view text) {
  auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  auto last = text.find_last_not_of(" \t\r\n");
  text = text.substr(first, last - first + 1);
  // from_chars takes a leading minus but no leading plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // from_chars would accept "inf" and "nan"; a database number never is one.
  for (char c : text)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == 'e' ||
          c == 'E' || c == '+'))
      return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The character test lets "1-2" through, but from_chars stops after the 1, so the end check
  // turns it down. A number out of range, such as "1e999", fails by its error code.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

namespace {
template <typename T>
std::string Shortest(T v) {
  // Enough only because of the limits below: the fixed form is kept to sizes from 1e-5 up to 1e15,
  // whereas 1e300 written out would need 301 digits. Widen those limits only together with the
  // buffer.
  char buf[64];
  T a = std::fabs(v);
  std::to_chars_result r;
  // Zero is tested apart, as it lies below 1e-5 and would otherwise come out in exponent form.
  if (a != 0 && (a < T(1e-5) || a >= T(1e15)))
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  else
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}
}  // namespace

std::string FormatNumber(double v) { return Shortest(v); }
// Must stay in float: 0.1f gives "0.1" here, but widened to double first it would give
// "0.10000000149011612".
std::string FormatSingle(float v) { return Shortest(v); }

std::optional<double> Value::ToNumber() const {
  switch (Kind()) {
    case ValueKind::Integer: return static_cast<double>(AsInteger());
    case ValueKind::Real: return AsReal();
    case ValueKind::Text: {
      const std::string& t = AsText();
      if (auto v = ParseNumber(t)) return v;
      std::string_view s = t;
      auto f = s.find_first_not_of(' ');
      auto l = s.find_last_not_of(' ');
      if (f == std::string_view::npos) return std::nullopt;
      s = s.substr(f, l - f + 1);
      // The length is compared first, so "trueish" does not match on its first four letters. The
      // view has no terminating zero of its own after trimming, hence the bounded comparison.
      if (s.size() == 4 && strncasecmp(s.data(), "true", 4) == 0) return -1.0;
      if (s.size() == 5 && strncasecmp(s.data(), "false", 5) == 0) return 0.0;
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

// The reference points into this value's own payload and holds only until the value is changed or
// destroyed.
const std::string& Value::AsText() const {
  static const std::string empty;
  assert(kind_ == ValueKind::Text);
  return kind_ == ValueKind::Text ? *u_.s : empty;
}

const Blob& Value::AsBlob() const {
  static const Blob empty;
  assert(kind_ == ValueKind::Blob);
  return kind_ == ValueKind::Blob ? *u_.b : empty;
}

// The kind says which member of the union is in use, so the kinds must agree before either payload
// is read. Two Nulls are equal here, unlike in SQL.
bool Value::operator==(const Value& o) const {
  if (kind_ != o.kind_) return false;
  switch (kind_) {
    case ValueKind::Null: return true;
    case ValueKind::Integer: return u_.i == o.u_.i;
    case ValueKind::Real: return u_.d == o.u_.d;
    case ValueKind::Text: return *u_.s == *o.u_.s;
    case ValueKind::Blob: return *u_.b == *o.u_.b;
  }
  return false;
}

// The kind is not kept in the text: the integer 3 and the real 3.0 both give "3".
std::string Value::ToText() const {
  switch (Kind()) {
    case ValueKind::Null: return {};
    case ValueKind::Integer: return std::to_string(AsInteger());
    case ValueKind::Real: return FormatNumber(AsReal());
    case ValueKind::Text: return AsText();
    case ValueKind::Blob: return std::string(AsBlob().begin(), AsBlob().end());
  }
  return {};
}

}  // namespace kelvo::db
