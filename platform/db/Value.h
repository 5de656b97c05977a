// A database value as the recordsets and statements carry it: Null, a 64-bit
// integer, a 64-bit real, UTF-8 text or a blob. It stands in for the variant
// that field values are in the original engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kelvo::db {

using Blob = std::vector<std::uint8_t>;

enum class ValueKind { Null, Integer, Real, Text, Blob };

class Value {
 public:
  Value() = default;  // Null
  Value(std::nullptr_t) {}
  Value(int v) : v_(static_cast<std::int64_t>(v)) {}
  Value(long v) : v_(static_cast<std::int64_t>(v)) {}
  Value(long long v) : v_(static_cast<std::int64_t>(v)) {}
  Value(unsigned v) : v_(static_cast<std::int64_t>(v)) {}
  Value(double v) : v_(v) {}
  Value(float v) : v_(static_cast<double>(v)) {}
  // A flag is stored as a Yes/No field stores it: -1 for true, 0 for false.
  Value(bool v) : v_(static_cast<std::int64_t>(v ? -1 : 0)) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(std::string_view v) : v_(std::string(v)) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(Blob v) : v_(std::move(v)) {}

  ValueKind Kind() const { return static_cast<ValueKind>(v_.index()); }
  bool IsNull() const { return v_.index() == 0; }
  bool IsNumber() const { return v_.index() == 1 || v_.index() == 2; }

  // Direct access; the kind must match (asserted by std::get).
  std::int64_t AsInteger() const { return std::get<std::int64_t>(v_); }
  double AsReal() const { return std::get<double>(v_); }
  const std::string& AsText() const { return std::get<std::string>(v_); }
  const Blob& AsBlob() const { return std::get<Blob>(v_); }

  // The value as a number: integers and reals as they are, text when it
  // reads whole as a number (blanks around it allowed, no locale), "True" and
  // "False" as -1 and 0. Null, blobs and other text give nothing.
  std::optional<double> ToNumber() const;

  // The value as text: numbers in their shortest exact form ("3.5", "12"),
  // Null as an empty text, a blob as its bytes.
  std::string ToText() const;

  bool operator==(const Value& other) const = default;

 private:
  std::variant<std::monostate, std::int64_t, double, std::string, Blob> v_;
};

// Reads a whole text as a number: optional blanks, an optional sign, digits
// with an optional decimal point and exponent. No locale, no hex.
std::optional<double> ParseNumber(std::string_view text);

// The shortest text that reads back as the same double; an exponent form
// ("1e+20") only below 1e-5 and from 1e15 on.
std::string FormatNumber(double v);

// The same for a 32-bit real: the shortest text that reads back as that float.
std::string FormatSingle(float v);

}  // namespace kelvo::db
