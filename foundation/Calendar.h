// The simulation calendar: the record that names one day (DateRec), the
// simulated day CurrentDate, and the small date functions the run, the
// management events, the results browser and the weather editor use.
//
// A day serial counts whole days from 30 December 1899 (day 0): 31 December
// 1899 is 1, 29 December 1899 is -1, 1 January 2000 is 36526. It is held as a
// double, as the database's DATETIME columns hold it.
#pragma once

#include <cstdint>
#include <string>

namespace kelvo {

// One calendar day.
struct DateRec {
  int Year = -1;           // calendar year, four digits
  int Month = -1;          // month 1..12
  int Day = -1;            // day of the month 1..31
  double DateValue = -1;   // the same day as a day serial [d since 30 Dec 1899]
  int DOY = -1;            // day of the year, 1 = 1 January
  std::string DateText = "Bad Date   ";  // dd-MON-yyyy, always 11 characters
  double FracYear = 0;     // Year + DOY / 366 in a leap year, else / 365 [yr]
};

// The day being simulated; set at a run's start and advanced after each day.
extern DateRec CurrentDate;

// The invalid day: -1 in the integer fields and the day serial, FracYear 0,
// DateText "Bad Date" and three blanks.
DateRec BadDate();

// "JAN" .. "DEC" for months 1..12, "Err" for any other.
std::string MonthAbbrev(int month);

// 31, 30 or 28 (February in every year); -1 for a month outside 1..12.
int DaysInMonth(int month);

// Gregorian rule: divisible by 4 and not by 100, or divisible by 400.
bool IsLeapYear(int year);

// Fills all seven fields from a year and a day of year. A day of year outside
// the year is not rejected: Month, Day and DateValue then name the day it
// reaches, while Year, DOY, DateText's year and FracYear keep the given year.
void SetDateFromYearDoy(int year, int doy, DateRec& d);

// Moves CurrentDate to the next calendar day; FracYear is left unchanged.
void AdvanceSimDate();

// Days from 1 January of the year to the date, plus 1. Throws
// std::out_of_range for a month outside 1..12 or a day the month lacks.
std::int16_t DayOfYear(int year, int month, std::int16_t day);

// Year of the day serial + its day of year / 366 in a leap year, else / 365,
// rounded once to a float at the end.
float DecimalYear(std::int32_t serial);

// Day serial of a date; a month or day beyond its range overflows into the
// next month or year (day 0 is the last day of the month before).
double DateSerial(int year, int month, int day);

// Calendar year, month and day of the whole day of a serial.
void DateFromSerial(double serial, int& year, int& month, int& day);

// The 11-character text dd-MON-yyyy of a day.
std::string DateTextOf(int year, int month, int day);
// The same of the whole day of a serial.
std::string DateTextOfSerial(double serial);

}  // namespace kelvo
