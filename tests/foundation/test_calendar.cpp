// The simulation calendar: building a day from year and day of year, advancing
// it, leap years, the date text and the decimal year.
#include "foundation/Calendar.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kelvo;

// Pins the calendar's arithmetic to fixed examples: day serials and their inverse, the record
// filled from a year and day of year, the daily step, leap years, date texts and decimal years.
// Several tests walk a table of cases. The test of AdvanceSimDate works on the global CurrentDate,
// which SetDateFromYearDoy must fill before each run of steps; the others use values of their own.
TEST(Calendar, DaySerialCountsFrom30December1899) {
  EXPECT_EQ(DateSerial(1899, 12, 30), 0);
  EXPECT_EQ(DateSerial(1899, 12, 31), 1);
  EXPECT_EQ(DateSerial(1899, 12, 29), -1);
  // 1 January 1900 is day 2; the hundred years after it have 36500 days and 24 leap days, which
  // gives 36526.
  EXPECT_EQ(DateSerial(2000, 1, 1), 36526);
  EXPECT_EQ(DateSerial(1999, 13, 1), DateSerial(2000, 1, 1));   // month overflows
  EXPECT_EQ(DateSerial(2000, 3, 0), DateSerial(2000, 2, 29));   // day 0: last of the month before
  EXPECT_EQ(DateSerial(2000, 0, 1), DateSerial(1999, 12, 1));
  int y, m, d;
  DateFromSerial(-1, y, m, d);
  // Packs the three parts into one number, year first, so a single comparison checks them all.
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  DateFromSerial(36526.75, y, m, d);  // a time of day does not move the day
  EXPECT_EQ(y * 10000 + m * 100 + d, 20000101);
}

TEST(Calendar, SetDateFromYearDoyFillsAllFields) {
  struct Case { int year, doy, month, day; const char* text; double frac; double serial; };
  // The decimal year is the year plus DOY over the year's length, so the last day already gives
  // the next whole year: 1999 + 365/365 = 2000.
  const Case cases[] = {
      {2000, 60, 2, 29, "29-FEB-2000", 2000 + 60.0 / 366, DateSerial(2000, 2, 29)},
      {1999, 60, 3, 1, "01-MAR-1999", 1999 + 60.0 / 365, DateSerial(1999, 3, 1)},
      {1999, 1, 1, 1, "01-JAN-1999", 1999.0027397260274, DateSerial(1999, 1, 1)},
      {1999, 365, 12, 31, "31-DEC-1999", 2000.0, DateSerial(1999, 12, 31)},
      {2000, 366, 12, 31, "31-DEC-2000", 2001.0, DateSerial(2000, 12, 31)},
      // Out of the year: month, day and serial move, year, text year and DOY stay.
      {1999, 366, 1, 1, "01-JAN-1999", 1999 + 366.0 / 365, DateSerial(2000, 1, 1)},
      {1999, 0, 12, 31, "31-DEC-1999", 1999.0, DateSerial(1998, 12, 31)},
  };
  for (const Case& c : cases) {
    DateRec d;
    SetDateFromYearDoy(c.year, c.doy, d);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(d.Year, c.year);
    EXPECT_EQ(d.DOY, c.doy);
    EXPECT_EQ(d.Month, c.month);
    EXPECT_EQ(d.Day, c.day);
    EXPECT_EQ(d.DateText, c.text);
    // The fraction is compared within rounding, while the serial below is a whole number of days
    // and must match exactly.
    EXPECT_DOUBLE_EQ(d.FracYear, c.frac);
    EXPECT_EQ(d.DateValue, c.serial);
  }
}

TEST(Calendar, AdvanceSimDateCrossesMonthsYearsAndLeapDaysButKeepsFracYear) {
  struct Case { int year, doy; const char* next; int nextDoy; };
  const Case cases[] = {
      {1999, 365, "01-JAN-2000", 1},
      {2000, 59, "29-FEB-2000", 60},   // 28 Feb 2000
      {1900, 59, "01-MAR-1900", 60},   // 1900 is no leap year
      {2000, 366, "01-JAN-2001", 1},
  };
  for (const Case& c : cases) {
    SetDateFromYearDoy(c.year, c.doy, CurrentDate);
    // Saved before the step, because AdvanceSimDate changes CurrentDate in place.
    double frac = CurrentDate.FracYear;
    double serial = CurrentDate.DateValue;
    AdvanceSimDate();
    EXPECT_EQ(CurrentDate.DateText, c.next);
    EXPECT_EQ(CurrentDate.DOY, c.nextDoy);
    EXPECT_EQ(CurrentDate.DateValue, serial + 1);
    // The step leaves FracYear at the value of the day last set by SetDateFromYearDoy.
    EXPECT_EQ(CurrentDate.FracYear, frac);
  }
  // A year's worth of days ends on the same day a year later.
  SetDateFromYearDoy(1996, 1, CurrentDate);
  // 1996 is a leap year, so 366 steps are needed; 365 would stop at 31 December.
  for (int i = 0; i < 366; ++i) AdvanceSimDate();
  EXPECT_EQ(CurrentDate.DateText, "01-JAN-1997");
}

TEST(Calendar, LeapYearsMonthLengthsAndNames) {
  EXPECT_TRUE(IsLeapYear(1996));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_FALSE(IsLeapYear(1999));
  EXPECT_TRUE(IsLeapYear(-4));
  EXPECT_EQ(DaysInMonth(2), 28);  // February never counts its leap day here
  EXPECT_EQ(DaysInMonth(4), 30);
  EXPECT_EQ(DaysInMonth(12), 31);
  // A month outside 1 to 12 gives -1 and does not throw.
  EXPECT_EQ(DaysInMonth(0), -1);
  EXPECT_EQ(DaysInMonth(13), -1);
  EXPECT_EQ(MonthAbbrev(1), "JAN");
  EXPECT_EQ(MonthAbbrev(9), "SEP");
  EXPECT_EQ(MonthAbbrev(13), "Err");
  EXPECT_EQ(MonthAbbrev(0), "Err");
}

TEST(Calendar, DateTextHasElevenCharactersInEveryCase) {
  struct Case {
    int year, month, day;
    const char* text;
  };
  // The width holds because the year is padded or cut to four characters: 99 becomes 0099 and
  // 12345 becomes 1234.
  const Case cases[] = {
      {2001, 1, 5, "05-JAN-2001"}, {1999, 12, 31, "31-DEC-1999"}, {99, 6, 1, "01-JUN-0099"},
      {2001, 13, 1, "01-Err-2001"}, {12345, 1, 1, "01-JAN-1234"}, {2001, 2, -1, "-1-FEB-2001"},
  };
  for (const Case& c : cases) EXPECT_EQ(DateTextOf(c.year, c.month, c.day), c.text) << c.text;
}

TEST(Calendar, BadDateIsMinusOneEverywhere) {
  DateRec d = BadDate();
  EXPECT_EQ(d.Year, -1);
  EXPECT_EQ(d.Month, -1);
  EXPECT_EQ(d.Day, -1);
  EXPECT_EQ(d.DOY, -1);
  // -1 is also the serial of 29 December 1899, so DateValue alone does not mark a bad date.
  EXPECT_EQ(d.DateValue, -1);
  EXPECT_EQ(d.FracYear, 0);
  // Three blanks pad the text to the eleven characters of a real date.
  EXPECT_EQ(d.DateText, "Bad Date   ");
  EXPECT_EQ(d.DateText.size(), 11u);
}

TEST(Calendar, DayOfYearAndDecimalYear) {
  EXPECT_EQ(DayOfYear(2000, 12, 31), 366);
  EXPECT_EQ(DayOfYear(1999, 12, 31), 365);
  EXPECT_EQ(DayOfYear(1999, 1, 1), 1);
  // 31 days of January, 29 of February and 1 of March make 61.
  EXPECT_EQ(DayOfYear(2000, 3, 1), 61);
  // Month 13 is refused here, whereas DateSerial carries it into the next year.
  EXPECT_THROW(DayOfYear(1999, 13, 1), std::out_of_range);
  EXPECT_THROW(DayOfYear(1999, 2, 29), std::out_of_range);
  EXPECT_EQ(DecimalYear(static_cast<int>(DateSerial(1999, 12, 31))), 2000.0f);
  EXPECT_EQ(DecimalYear(static_cast<int>(DateSerial(2000, 1, 1))),
            static_cast<float>(2000 + 1.0 / 366));
  // The six months before July have 181 days in 1999, so 2 July is day 183.
  EXPECT_EQ(DecimalYear(static_cast<int>(DateSerial(1999, 7, 2))),
            static_cast<float>(1999 + 183.0 / 365));
}
