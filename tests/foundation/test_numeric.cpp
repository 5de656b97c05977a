// Number and text helpers: min/max with their number types, sums, logarithm
// and arc cosine, and the number-text conversions the messages rely on.
#include "foundation/Numeric.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <vector>

using namespace kelvo;

// Checks the number and text helpers by their exact results, including the result type, rounding
// and the exceptions at the ends of a range. The tests share no state, so they can run in any
// order. Where a rule has many edge cases, a test walks a table and prints the input on failure,
// which names the row. Two rounding rules stand side by side and must not be merged: 2.5 becomes 2
// in CInt, which takes halves to the even number, but 3 in Format, which takes them away from
// zero.
TEST(Numeric, ArrayMinKeepsTheValueAndItsType) {
  EXPECT_EQ(ArrayMin(3.0, 1.5, 2.0), 1.5);
  auto m = ArrayMin(0.0, -0.25);
  static_assert(std::is_same_v<decltype(m), double>);
  EXPECT_EQ(m, -0.25);
  EXPECT_EQ(ArrayMin(0.1, 0.2), 0.1);  // not rounded to float
  EXPECT_EQ(ArrayMin(5, 7, 2), 2);
  // The second value is the first candidate: a NaN first value never wins.
  EXPECT_EQ(ArrayMin(std::nan(""), 1.0), 1.0);
}

TEST(Numeric, ArrayMaxAlwaysReturnsAFloat) {
  auto m = ArrayMax(0.0, 0.1);
  static_assert(std::is_same_v<decltype(m), float>);
  EXPECT_EQ(m, 0.1f);
  EXPECT_NE(static_cast<double>(m), 0.1);  // 0.100000001490116...
  EXPECT_EQ(ArrayMax(3, 1.5, 2), 3.0f);
  EXPECT_EQ(ArrayMax(-1.0, -2.0), -1.0f);
  EXPECT_EQ(ArrayMax(13000.0 * 0.469, 0.0), static_cast<float>(13000.0 * 0.469));
}

TEST(Numeric, SumsAccumulateInDoubles) {
  std::array<float, 4> s{0.0f, 0.1f, 0.2f, 0.3f};
  // A first index beyond the last, here 3 to 2, is an empty range and sums to 0.
  EXPECT_EQ(SumSingles(s, 3, 2), 0.0);
  // Both bounds are included. The floats are widened before adding, so the result shows their own
  // error, 0.6000000163912773, and not a sum rounded to float again.
  EXPECT_DOUBLE_EQ(SumSingles(s, 1, 3), 0.6000000163912773);
  std::vector<double> d{1.5, 2.5, 3.0};
  EXPECT_EQ(SumDoubles(d, 0, 2), 7.0);
}

TEST(Numeric, LogarithmArcCosineAndUpperCase) {
  EXPECT_EQ(Log10(100), 2.0);
  // This is what ln(1000) / ln(10) gives in doubles. std::log10 returns exactly 3, so swapping it
  // in would fail here.
  EXPECT_EQ(Log10(1000), 2.9999999999999996);
  EXPECT_THROW(Log10(0), std::domain_error);
  EXPECT_EQ(ArcCos(0), 1.5707963267948966);
  EXPECT_DOUBLE_EQ(ArcCos(0.5), 1.0471975511965976);
  // The end point is refused, although the mathematical arc cosine of 1 is 0.
  EXPECT_THROW(ArcCos(1), std::domain_error);
  EXPECT_EQ(ToDouble(static_cast<short>(7)), 7.0);
  EXPECT_EQ(UpperCase("Select * from [Soil_Base]"), "SELECT * FROM [SOIL_BASE]");
  EXPECT_EQ(UpperCase(""), "");
  // Letters outside ASCII change too; é and œ take two bytes each in UTF-8, so a bytewise toupper
  // would not do.
  EXPECT_EQ(UpperCase("Sébastien œuvre"), "SÉBASTIEN ŒUVRE");
}

TEST(Numeric, TrimRemovesBlanksOnly) {
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(LTrim("  a "), "a ");
  EXPECT_EQ(RTrim("  a "), "  a");
  EXPECT_EQ(Trim("\ta\t"), "\ta\t");
  EXPECT_EQ(Trim("   "), "");
}

TEST(Numeric, TextPartsCountCharactersNotBytes) {
  const std::string line = " Bogotá  4.60 -74.08";
  // The á takes two bytes, so the string has 21 bytes but 20 characters. Positions count from 1:
  // Bogotá fills 2 to 7 and 4.60 starts at 10.
  EXPECT_EQ(Len(line), 20u);
  EXPECT_EQ(Mid(line, 2, 6), "Bogotá");
  EXPECT_EQ(Mid(line, 10, 4), "4.60");
  EXPECT_EQ(Mid(line, 15), "-74.08");
  EXPECT_EQ(Mid(line, 30, 2), "");
  EXPECT_EQ(Left(line, 7), " Bogotá");
  EXPECT_EQ(Left("ab", 5), "ab");
  EXPECT_EQ(Right(line, 6), "-74.08");
  EXPECT_EQ(Right("ab", 5), "ab");
}

TEST(Numeric, ValReadsTheLeadingNumber) {
  struct Case { const char* text; double value; };
  // Blanks inside a number are skipped (1 2 3 gives 123), D works as an exponent sign like E, an
  // exponent without digits is dropped, and a comma ends the number. &HFFFF is read as a signed
  // 16-bit value, hence -1.
  const Case cases[] = {
      {"", 0},          {"abc", 0},        {"12abc", 12},     {"  -3.5", -3.5},
      {"1 2 3", 123},   {"1.5e2", 150},    {"2D3", 2000},     {"1e", 1},
      {".5", 0.5},      {"+7", 7},         {"1,000", 1},      {"&H10", 16},
      {"&HFFFF", -1},   {"&O17", 15},      {"20011231235959", 20011231235959.0},
      {"-", 0},         {"3.", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(Val(c.text), c.value) << c.text;
  // Whether there was a number to read at all: "0" is one, "abc" none.
  for (const char* text : {"0", "12abc", "  -3.5", ".5", "&H10", "1e"})
    EXPECT_TRUE(HoldsNumber(text)) << text;
  // Val gives 0 for abc and for a lone sign, so only HoldsNumber tells them from a real 0.
  for (const char* text : {"", "   ", "abc", "-", ".", "+.", "&H", "x1"})
    EXPECT_FALSE(HoldsNumber(text)) << text;
}

TEST(Numeric, CIntRoundsHalvesToEvenAndChecksItsRange) {
  struct Case { double in; int out; };
  const Case cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2},
                        {2.4999, 2}, {2.5001, 3}, {-0.4, 0}, {32767.4, 32767}, {-32768, -32768}};
  for (const Case& c : cases) EXPECT_EQ(CInt(c.in), c.out) << c.in;
  // The range is checked after rounding: 32767.4 above becomes 32767 and fits, while 32767.5 goes
  // to the even 32768 and is refused.
  EXPECT_THROW(CInt(32767.5), std::overflow_error);
  EXPECT_THROW(CInt(-32768.6), std::overflow_error);
  EXPECT_THROW(CInt(std::nan("")), std::overflow_error);
  // The tie goes to the even 100000, as in CInt, but the range is wider; 3e9 lies beyond
  // 2147483647.
  EXPECT_EQ(CLng(100000.5), 100000);
  EXPECT_THROW(CLng(3e9), std::overflow_error);
}

TEST(Numeric, FormatFollowsDigitPatterns) {
  struct Case { double value; const char* pattern; const char* text; };
  // A 0 in the pattern always prints a digit, a # only a significant one, so 0.002 loses its
  // leading zero. Rounding works on the decimal form: 1.005 is stored slightly below that value,
  // yet gives 1.01.
  const Case cases[] = {
      {0.002, "##.######", ".002"},
      {12.5, "##0.0", "12.5"},
      {0.04, "##0.0", "0.0"},
      {-0.04, "##0.0", "0.0"},     // no sign on a value that rounds to zero
      {-3.25, "##0.00", "-3.25"},
      {5, "#0.#", "5."},           // optional places keep the point
      {5.25, "#0.#", "5.3"},
      {0, "#", ""},
      {0, "0", "0"},
      {1234.5678, "###.###", "1234.568"},
      {0.5, "0", "1"},             // halves away from zero
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {0.125, "0.00", "0.13"},     // decimal, not binary, rounding
      {1.005, "0.00", "1.01"},
      {0.3, "0.00", "0.30"},
      {9.996, "0.00", "10.00"},
      {99.96, "##0.0", "100.0"},
      {1.5, "#0.0#", "1.5"},
      {1.257, "#0.0#", "1.26"},
      {123.0, "####0.00000", "123.00000"},
      {1234567, "#,##0", "1,234,567"},
      {12.3, "0.0 cm", "12.3 cm"},
      {20011231235959.0, "0", "20011231235959"},
      {7, "", "7"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
  // Widened to double, 0.45f is about 0.44999999 and would print 0.4; read as 0.45 it rounds up.
  EXPECT_EQ(Format(0.45f, "0.0"), "0.5");  // a float is taken with its 7 digits
  EXPECT_EQ(Format(42, "###0"), "42");
}

TEST(Numeric, StrPutsABlankBeforeANonNegativeNumber) {
  EXPECT_EQ(Str(12.5), " 12.5");
  EXPECT_EQ(Str(-0.5), "-.5");
  EXPECT_EQ(Str(0.5), " .5");
  EXPECT_EQ(Str(0.0), " 0");
  EXPECT_EQ(Str(100.0), " 100");
  EXPECT_EQ(Str(1992), " 1992");
  EXPECT_EQ(Str(-7), "-7");
  EXPECT_EQ(Str(0.1f), " .1");
  // Fifteen significant digits are kept for a double, which hides the tail of 0.30000000000000004;
  // a float gets seven.
  EXPECT_EQ(Str(0.1 + 0.2), " .3");
  EXPECT_EQ(Str(1.0 / 3), " .333333333333333");
  EXPECT_EQ(Str(1.0f / 3), " .3333333");
  EXPECT_EQ(Str(20011231235959.0), " 20011231235959");  // a time-stamp id in full
  // Sixteen digits before the point switch to exponent form, while the 14-digit id above stays in
  // full. On the small side .0001 stays plain and 1.5E-05 does not.
  EXPECT_EQ(Str(1e15), " 1E+15");
  EXPECT_EQ(Str(1.5e-5), " 1.5E-05");
  EXPECT_EQ(Str(0.0001), " .0001");
  EXPECT_EQ(Str(-1234567.0f), "-1234567");
}
