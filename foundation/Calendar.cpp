// The simulation calendar: day serials, DateRec and its text form.
#include "foundation/Calendar.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace kelvo {

// Converts between calendar dates, day serials and the dd-MON-yyyy text, and holds the simulated
// day. All date arithmetic goes through two inverse integer routines that count days from
// 1970-01-01; DateSerial and DateFromSerial shift that count to the serial's own day 0. DateSerial
// accepts months and days out of range, and AdvanceSimDate and SetDateFromYearDoy rely on this to
// cross month and year ends. CurrentDate needs a valid date before AdvanceSimDate can step it.
DateRec CurrentDate;

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's
// days_from_civil); valid for any year, month 1..12, day 1..31.
long long DaysFromCivil(long long y, int m, int d) {
  // Years are counted from 1 March, so January and February belong to the year before and a leap
  // day falls at the year's end.
  y -= m <= 2;
  // The 399 makes the division round down for negative years, which keeps yoe within 0..399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  // Day within the March-based year, from 0: 1 March gives 0, 1 January gives (153 * 10 + 2) / 5 =
  // 306.
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, int& year, int& month, int& day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  // The last term matters only on the final day of a 400-year era: for doe 146096 it gives 145999
  // / 365 = 399, where 400 would come out without it.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// 1899-12-30, day 0 of the serial, counted from 1970-01-01.
const long long kSerialEpoch = DaysFromCivil(1899, 12, 30);

// Sets only Year, Month, Day and DOY; the caller fills the serial, text and FracYear.
void FillFromSerial(double serial, DateRec& d) {
  DateFromSerial(serial, d.Year, d.Month, d.Day);
  d.DOY = DayOfYear(d.Year, d.Month, static_cast<std::int16_t>(d.Day));
}

}  // namespace

DateRec BadDate() { return DateRec{}; }

std::string MonthAbbrev(int month) {
  static const char* const kNames[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  if (month < 1 || month > 12) return "Err";
  return kNames[month - 1];
}

int DaysInMonth(int month) {
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    case 2: return 28;
    default: return -1;
  }
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

double DateSerial(int year, int month, int day) {
  // Months beyond 1..12 carry into the year, days beyond the month into the
  // following days.
  long long y = year + (month - 1 >= 0 ? (month - 1) / 12 : -((12 - month) / 12));
  // The second modulo keeps negative months in range: month 0 becomes 12 of the year before, month
  // 13 becomes 1 of the next.
  int m = static_cast<int>(((month - 1) % 12 + 12) % 12) + 1;
  return static_cast<double>(DaysFromCivil(y, m, 1) - kSerialEpoch + (day - 1));
}

void DateFromSerial(double serial, int& year, int& month, int& day) {
  // Rounding down, not towards zero, puts serial -0.5 in day -1 rather than day 0.
  CivilFromDays(static_cast<long long>(std::floor(serial)) + kSerialEpoch, year, month, day);
}

std::string DateTextOfSerial(double serial) {
  int year = 0, month = 0, day = 0;
  DateFromSerial(serial, year, month, day);
  return DateTextOf(year, month, day);
}

std::string DateTextOf(int year, int month, int day) {
  // The run makes one every simulated day: the usual case without printf.
  if (day >= 0 && day <= 99 && year >= 0 && year <= 9999) {
    // MonthAbbrev returns three characters even for a bad month ("Err"), so the indexing below
    // stays in bounds.
    const std::string mon = MonthAbbrev(month);
    const char text[11] = {static_cast<char>('0' + day / 10), static_cast<char>('0' + day % 10),
                           '-', mon[0], mon[1], mon[2], '-',
                           static_cast<char>('0' + year / 1000),
                           static_cast<char>('0' + year / 100 % 10),
                           static_cast<char>('0' + year / 10 % 10),
                           static_cast<char>('0' + year % 10)};
    return std::string(text, 11);
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%s-%04d", day, MonthAbbrev(month).c_str(), year);
  std::string text(buf);
  // Pads or cuts to the fixed width; a five-digit year loses its last digit.
  text.resize(11, ' ');
  return text;
}

void SetDateFromYearDoy(int year, int doy, DateRec& d) {
  d.Year = year;
  d.DOY = doy;
  d.DateValue = DateSerial(year, 1, 1) + (doy - 1);
  // The year reached is dropped: day 366 of 2001 gives 1 January but keeps 2001.
  int y = 0;
  DateFromSerial(d.DateValue, y, d.Month, d.Day);
  d.DateText = DateTextOf(d.Year, d.Month, d.Day);
  d.FracYear = d.Year + static_cast<double>(d.DOY) / (IsLeapYear(d.Year) ? 366.0 : 365.0);
}

void AdvanceSimDate() {
  DateRec& d = CurrentDate;
  // Steps from Year, Month and Day, not from the old DateValue; 31 December plus one carries into
  // January.
  d.DateValue = DateSerial(d.Year, d.Month, d.Day + 1);
  FillFromSerial(d.DateValue, d);
  d.DateText = DateTextOf(d.Year, d.Month, d.Day);
}

std::int16_t DayOfYear(int year, int month, std::int16_t day) {
  if (month < 1 || month > 12)
    throw std::out_of_range("DayOfYear: month " + std::to_string(month) + " outside 1..12");
  // DaysInMonth gives 28 for February, so the leap day is added here.
  int length = (month == 2 && IsLeapYear(year)) ? 29 : DaysInMonth(month);
  if (day < 1 || day > length)
    throw std::out_of_range("DayOfYear: day " + std::to_string(day) + " not in month " +
                            std::to_string(month));
  return static_cast<std::int16_t>(DateSerial(year, month, day) - DateSerial(year, 1, 1) + 1);
}

float DecimalYear(std::int32_t serial) {
  int y = 0, m = 0, dd = 0;
  DateFromSerial(serial, y, m, dd);
  double n = DayOfYear(y, m, static_cast<std::int16_t>(dd));
  // The last day of a year gives the next whole number: 31 December 2000 is 366 / 366 + 2000 =
  // 2001.
  return static_cast<float>(n / (IsLeapYear(y) ? 366.0 : 365.0) + y);
}

}  // namespace kelvo
