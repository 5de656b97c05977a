// Fixed-column pieces of DSSAT data lines and their checked conversions.
#include "import/xfile/DssatColumns.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "foundation/DataLine.h"
#include "foundation/Numeric.h"

namespace kelvo::xfile {

int CurrentTwoDigitYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900, so 126 becomes 2026 and the remainder 26.
  return (local.tm_year + 1900) % 100;
}

int DssatYear(int yy, int pivot) { return yy <= pivot ? 2000 + yy : 1900 + yy; }

int DssatYear(int yy) { return DssatYear(yy, CurrentTwoDigitYear()); }

void ReadDssatLine(TextReader& file, std::string& line, int& kind) {
  for (;;) {
    ReadDataLine(file, line, kind);
    // The end is tested before the line is looked at; otherwise an empty line at the end would
    // send the loop reading on for ever.
    if (kind == kLineEnd) return;
    // Removal comes before the blank test, so a line holding only Ctrl-Z is passed over and not
    // handed on as data.
    line.erase(std::remove_if(line.begin(), line.end(),
                              [](char ch) { return ch == '\x1a' || ch == '\r'; }),
               line.end());
    if (line.find_first_not_of(" \t") != std::string::npos) return;
  }
}

namespace {

// An empty piece counts as blank too, which makes a column past the end of a short line missing. A
// tab does not count as blank.
bool IsBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char ch : s)
    if (ch < '0' || ch > '9') return false;
  return true;
}

std::string Span(int c, int n) {
  return "columns " + std::to_string(c) + "-" + std::to_string(c + n - 1);
}

}  // namespace

// Each column starts right after the previous name's last letter, so the columns leave no gaps. In
// "@DATE  SRAD", DATE gets start 1 and width 5 (the "@" included), and SRAD gets start 6 and width
// 6.
std::vector<HeaderColumn> HeaderColumns(const std::string& header) {
  std::vector<HeaderColumn> out;
  int prevEnd = 0;
  const int n = static_cast<int>(Len(header));
  auto blank = [&](int i) {
    const std::string ch = Mid(header, static_cast<std::size_t>(i), 1);
    return ch == " " || ch == "\t";
  };
  int i = 2;  // after the "@"
  while (i <= n) {
    while (i <= n && blank(i)) ++i;
    if (i > n) break;
    int first = i;
    while (i <= n && !blank(i)) ++i;
    int last = i - 1;
    HeaderColumn c;
    c.name = UpperCase(
        Mid(header, static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1)));
    c.start = prevEnd + 1;
    c.width = last - prevEnd;
    c.index = static_cast<int>(out.size());
    out.push_back(c);
    prevEnd = last;
  }
  return out;
}

// The order of the names outranks the order in the heading. The pointer leads into cols, so it
// holds only while that vector lives unchanged.
const HeaderColumn* FindColumn(const std::vector<HeaderColumn>& cols,
                               std::initializer_list<const char*> names) {
  for (const char* name : names)
    for (const auto& c : cols)
      if (c.name == name) return &c;
  return nullptr;
}

Columns::Columns(std::string_view line) : line_(line) {}

void Columns::Fail(const std::string& why) {
  // The first reason is kept. Ok() tests this text for emptiness, so a reason must never be empty.
  if (problem_.empty()) problem_ = why;
}

std::string Columns::Piece(int c, int n) const {
  return Mid(line_, static_cast<std::size_t>(c), static_cast<std::size_t>(n));
}

// Nothing is returned both for a blank piece and for a tab; only Ok() tells the caller which it
// was.
std::optional<std::string> Columns::Checked(int c, int n) {
  std::string p = Piece(c, n);
  if (p.find('\t') != std::string::npos) {
    Fail("a tab in " + Span(c, n));
    return std::nullopt;
  }
  if (IsBlank(p)) return std::nullopt;
  return p;
}

db::Value Columns::Text(int c, int n) {
  auto p = Checked(c, n);
  return p ? db::Value(std::move(*p)) : db::Value();
}

db::Value Columns::Trimmed(int c, int n) {
  db::Value v = Text(c, n);
  if (v.IsNull()) return v;
  return db::Value(Trim(v.AsText()));
}

db::Value Columns::Upper(int c, int n) {
  db::Value v = Trimmed(c, n);
  if (v.IsNull()) return v;
  return db::Value(UpperCase(v.AsText()));
}

db::Value Columns::Number(int c, int n) {
  auto p = Checked(c, n);
  if (!p) return {};
  auto x = db::ParseNumber(*p);
  if (!x) {
    Fail("'" + Trim(*p) + "' in " + Span(c, n) + " is not a number");
    return {};
  }
  return db::Value(*x);
}

db::Value Columns::Whole(int c, int n) {
  db::Value v = Number(c, n);
  if (v.IsNull()) return v;
  double x = v.AsReal();
  // The limit holds on both sides, so -32768 fails the line just as 1.5 does.
  if (x != std::floor(x) || std::fabs(x) > 32767) {
    Fail("'" + Trim(Piece(c, n)) + "' in " + Span(c, n) + " is not a whole number");
    return {};
  }
  return v;
}

DssatDate Columns::Date(int c) {
  DssatDate d;
  std::string p = Piece(c, 5);
  // Fewer than five digits go on to the relative branch: "   45" gives Day 45 with Year Null,
  // while "82001" gives day 1 of a calendar year.
  if (AllDigits(p) && p.size() == 5) {
    int yy = std::stoi(p.substr(0, 2));
    int day = std::stoi(p.substr(2, 3));
    if (day < 1 || day > 366) {
      Fail("'" + p + "' in " + Span(c, 5) + " is not a date (day " + std::to_string(day) + ")");
      return d;
    }
    d.Year = db::Value(DssatYear(yy));
    d.Day = db::Value(day);
    d.Calendar = true;
    return d;
  }
  db::Value v = Whole(c, 5);
  // Ok() covers the whole line, so an earlier bad piece also leaves a relative date empty, though
  // a five-digit date is still filled in.
  if (!Ok() || v.IsNull()) return d;
  if (v.AsReal() == -99) return d;  // the DSSAT mark of a missing date
  d.Day = db::Value(static_cast<int>(v.AsReal()));
  return d;
}

int Columns::Level() {
  std::string p = Piece(1, 2);
  auto x = db::ParseNumber(p);
  // Piece does not check for tabs, so that is done here; x is tested before it is read. The 0
  // returned on failure lies outside the valid levels.
  if (p.find('\t') != std::string::npos || !x || *x != std::floor(*x) || *x < 1 || *x > 99) {
    Fail("'" + Trim(p) + "' in columns 1-2 is not a level");
    return 0;
  }
  return static_cast<int>(*x);
}

}  // namespace kelvo::xfile
