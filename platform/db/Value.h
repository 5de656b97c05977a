// A database value as the recordsets and statements carry it: Null, a 64-bit
// integer, a 64-bit real, UTF-8 text or a blob. A field of any declared type
// holds any of them; the field's type decides only how an assignment is
// converted (ConvertForField).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvo::db {

using Blob = std::vector<std::uint8_t>;

enum class ValueKind : std::uint8_t { Null, Integer, Real, Text, Blob };

class Value {
 public:
  Value() noexcept {}  // Null
  Value(std::nullptr_t) noexcept {}
  Value(int v) noexcept : kind_(ValueKind::Integer) { u_.i = v; }
  Value(long v) noexcept : kind_(ValueKind::Integer) { u_.i = v; }
  Value(long long v) noexcept : kind_(ValueKind::Integer) { u_.i = v; }
  Value(unsigned v) noexcept : kind_(ValueKind::Integer) { u_.i = v; }
  Value(double v) noexcept : kind_(ValueKind::Real) { u_.d = v; }
  Value(float v) noexcept : kind_(ValueKind::Real) { u_.d = v; }
  // A flag is stored as a Yes/No field stores it: -1 for true, 0 for false.
  Value(bool v) noexcept : kind_(ValueKind::Integer) { u_.i = v ? -1 : 0; }
  Value(std::string v) : kind_(ValueKind::Text) { u_.s = new std::string(std::move(v)); }
  Value(std::string_view v) : kind_(ValueKind::Text) { u_.s = new std::string(v); }
  Value(const char* v) : kind_(ValueKind::Text) { u_.s = new std::string(v); }
  Value(Blob v) : kind_(ValueKind::Blob) { u_.b = new Blob(std::move(v)); }

  Value(const Value& o) : kind_(o.kind_), u_(o.u_) { CopyPayload(); }
  Value(Value&& o) noexcept : kind_(o.kind_), u_(o.u_) { o.kind_ = ValueKind::Null; }
  Value& operator=(const Value& o) {
    if (this != &o) {
      Value copy(o);
      Swap(copy);
    }
    return *this;
  }
  Value& operator=(Value&& o) noexcept {
    if (this != &o) {
      Release();
      kind_ = o.kind_;
      u_ = o.u_;
      o.kind_ = ValueKind::Null;
    }
    return *this;
  }
  ~Value() { Release(); }

  ValueKind Kind() const { return kind_; }
  bool IsNull() const { return kind_ == ValueKind::Null; }
  bool IsNumber() const { return kind_ == ValueKind::Integer || kind_ == ValueKind::Real; }

  // Direct access. AsInteger and AsReal take either number kind (a real is
  // truncated); other kinds give 0. AsText and AsBlob need their kind
  // (asserted) and otherwise give an empty text or blob.
  std::int64_t AsInteger() const {
    return kind_ == ValueKind::Integer ? u_.i
           : kind_ == ValueKind::Real  ? static_cast<std::int64_t>(u_.d)
                                       : 0;
  }
  double AsReal() const {
    return kind_ == ValueKind::Real      ? u_.d
           : kind_ == ValueKind::Integer ? static_cast<double>(u_.i)
                                         : 0.0;
  }
  const std::string& AsText() const;
  const Blob& AsBlob() const;

  // The value as a number: integers and reals as they are, text when it
  // reads whole as a number (blanks around it allowed, no locale), "True" and
  // "False" as -1 and 0. Null, blobs and other text give nothing.
  std::optional<double> ToNumber() const;

  // The value as text: numbers in their shortest exact form ("3.5", "12"),
  // Null as an empty text, a blob as its bytes.
  std::string ToText() const;

  // Same kind and same content (1 and 1.0 differ).
  bool operator==(const Value& other) const;

 private:
  void Release() noexcept {
    if (kind_ == ValueKind::Text) delete u_.s;
    else if (kind_ == ValueKind::Blob) delete u_.b;
    kind_ = ValueKind::Null;
  }
  void CopyPayload() {
    if (kind_ == ValueKind::Text) u_.s = new std::string(*u_.s);
    else if (kind_ == ValueKind::Blob) u_.b = new Blob(*u_.b);
  }
  void Swap(Value& o) noexcept {
    std::swap(kind_, o.kind_);
    std::swap(u_, o.u_);
  }
  // 16 bytes: recordsets hold many of them.
  ValueKind kind_ = ValueKind::Null;
  union Payload {
    std::int64_t i;
    double d;
    std::string* s;
    Blob* b;
  } u_{};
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
