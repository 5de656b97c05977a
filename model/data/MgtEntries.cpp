// The entry one scheduled row gives in its component's event list: the
// timing of its kind, the verdict of its dates (JudgeRowDates) and the
// warnings of a row that never comes due, told once per run.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/Calendar.h"
#include "foundation/FieldAccess.h"
#include "foundation/TimingCodes.h"
#include "foundation/Numeric.h"
#include "foundation/RunLog.h"
#include "model/data/DataInt.h"
#include "model/data/Management.h"
#include "model/data/MgtInt.h"
#include "platform/db/Catalog.h"
#include "platform/db/Failure.h"
#include "model/data/MgtListInt.h"

namespace kelvo::data {

using detail::ComponentKey;
using detail::RowInteger;

namespace detail {

Timing TimingOfCode(const KindInfo& kind, const std::string& code, std::string& letter) {
  if (kind.CodeColumn == nullptr) return Timing::Dated;
  letter = Left(UpperCase(code), 1);
  if (HasLetter(kind.NoEntries, letter)) return Timing::None;
  if (HasLetter(kind.Dated, letter)) return Timing::Dated;
  if (HasLetter(kind.ByDap, letter)) return Timing::ByDap;
  return Timing::Unknown;
}

namespace {

// A stored year moved by the shift, as a 16-bit year; false when it does not fit.
bool ShiftedStoredYear(const RowInBuild& r, int stored, std::int16_t& year) {
  const std::int64_t shifted = static_cast<std::int64_t>(stored) - r.YearShift;
  if (shifted < -32768 || shifted > 32767) {
    r.NotApplied("year " + std::to_string(stored) +
                     " cannot be moved by the component's year shift",
                 "Year", true);
    return false;
  }
  year = static_cast<std::int16_t>(shifted);
  return true;
}

// "day 0 of 1995" (a year below 1 names none: "day 367").
std::string DayText(int year, int doy) {
  return "day " + std::to_string(doy) + (year >= 1 ? " of " + std::to_string(year) : "");
}

// The warning of a row whose dates keep it from coming due (JudgeRowDates),
// once per run. A day 366 that this season's shift moves into a common year
// is left to the ledger, for the kinds it follows (another season may move
// it into a leap year); a harvest's is told now, as of the season, and the
// ledger keeps the season (the validation's seasons name it).
void TellDates(const RowInBuild& r, const DateVerdict& v, const std::string& letter, int year,
               int doy, int dap) {
  switch (v.Problem) {
    case DateProblem::None:
      return;
    case DateProblem::DapMissing:
      r.NotApplied("days after planting missing", "DAP");
      return;
    case DateProblem::DapNegative:
      r.NotApplied("days after planting " + std::to_string(dap) + " below 0", "DAP");
      return;
    case DateProblem::NoDate:
      r.NotApplied("No date information given for Environmental modification", "DAP");
      return;
    case DateProblem::DoyMissing:
      if (r.Kind.Kind != 'P') {
        r.NotApplied("day of year missing", "DOY");
      } else if (r.Tell("DOY", "No day of year for planting date" + r.OfComponent() +
                                   "; the row plants no crop.")) {
        NoteRowTold(r.Kind.Table, {detail::RowDbnum(r.Row)}, RowFate::PlantsNothing);
      }
      return;
    case DateProblem::DayOutsideYear: {
      if (v.ShiftDecides) {
        r.Db.Seasons.OutsideYear(r.Kind.Table, detail::RowDbnum(r.Row), v.RunYear);
        if (KindIsFollowed(r.Kind.Kind)) return;
      }
      const int shown = r.Kind.Kind == 'P' && letter != "R" ? 0 : year;  // a "Y" planting: none
      std::string problem = DayText(shown, doy);
      if (shown < 1)
        problem += " outside the year";
      else if (v.RunYear != shown)
        problem += ", in " + std::to_string(v.RunYear) +
                   " by the component's year shift, outside that year";
      else
        problem += " outside its year";
      r.NotApplied(problem, "DOY", v.ShiftDecides);
      return;
    }
    case DateProblem::NoYear:
      r.NotApplied(DayText(0, doy) + " without a year", "Year");
      return;
  }
}

}  // namespace

bool EntryOf(const RowInBuild& r, Timing timing, const std::string& letter, MgtEvent& e) {
  e = MgtEvent{};  // every row starts from a cleared entry
  const char kind = r.Kind.Kind;
  e.Kind = kind;
  const std::int16_t year = r.Dates.Year;
  const std::int16_t doy = r.Dates.Doy;
  const std::int16_t dap = r.Dates.Dap;
  if (kind == 'P' && PlantsNothingByDesign(detail::RowNumbers(r.Row))) return false;
  const char code = timing == Timing::ByDap ? 'D' : letter.empty() ? ' ' : letter[0];
  const DateVerdict v = JudgeRowDates(kind, code, year, doy, dap, r.YearShift);
  if (v.Problem == DateProblem::DayOutsideYear) {
    TellDates(r, v, letter, year, doy, dap);
    return false;
  }
  if (kind == 'P' && v.EveryYear)
    r.Tell("Year", IsMissingDate(doy) ? "No year for planting date" + r.OfComponent() + "."
                                      : "No year for planting date" + r.OfComponent() +
                                            "; the crop is planted on day " +
                                            std::to_string(doy) + " of every year.");
  TellDates(r, v, letter, year, doy, dap);
  if (kind == 'E') {
    e.ByDate = !IsMissingDate(year) && !IsMissingDate(doy);
    e.Year = year;
    e.DOY = doy;
    e.DAP = e.ByDate ? -99 : dap;
    return true;
  }
  if (timing == Timing::ByDap) {
    e.Year = -99;
    e.DOY = -99;
    e.DAP = dap;
    e.ByDate = false;
    return true;
  }
  e.ByDate = true;
  if (kind == 'P') {
    // Year 0 (every year) unless an "R" row gives one; DOY 0 (never) without a day.
    if (letter == "R" && !IsMissingDate(year) && !ShiftedStoredYear(r, year, e.Year))
      return false;
    e.DOY = IsMissingDate(doy) ? 0 : doy;
    return true;
  }
  if (IsMissingDate(year))
    e.Year = -99;
  else if (!ShiftedStoredYear(r, year, e.Year))
    return false;
  e.DOY = doy;
  e.DAP = -99;
  return true;
}

EntryKey KeyOfEntry(const MgtEvent& e) {
  auto bits = [](std::int16_t v) {
    return static_cast<std::uint64_t>(static_cast<std::uint16_t>(v));
  };
  return static_cast<std::uint64_t>(static_cast<unsigned char>(e.Kind)) << 48 |
         bits(e.DAP) << 32 | bits(e.DOY) << 16 | bits(e.Year);
}

std::optional<MgtEvent> StoredEntryOf(const KindInfo& kind, Timing timing,
                                      const std::string& letter, const MgtRow& row,
                                      const MgtDb::IndexedRows::Dates& d) {
  if (kind.Kind == 'P' && PlantsNothingByDesign(detail::RowNumbers(row))) return std::nullopt;
  const char code = timing == Timing::ByDap ? 'D' : letter.empty() ? ' ' : letter[0];
  if (JudgeRowDates(kind.Kind, code, d.Year, d.Doy, d.Dap, std::nullopt).Problem ==
      DateProblem::DayOutsideYear)
    return std::nullopt;
  MgtEvent e;
  e.Kind = kind.Kind;
  if (kind.Kind == 'E') {
    const bool dated = !IsMissingDate(d.Year) && !IsMissingDate(d.Doy);
    e.Year = d.Year;
    e.DOY = d.Doy;
    e.DAP = dated ? -99 : d.Dap;
    e.ByDate = dated;
  } else if (timing == Timing::ByDap) {
    e.Year = -99;
    e.DOY = -99;
    e.DAP = d.Dap;
  } else if (kind.Kind == 'P') {
    e.Year = letter == "R" && !IsMissingDate(d.Year) ? d.Year : 0;
    e.DOY = IsMissingDate(d.Doy) ? 0 : d.Doy;
    e.ByDate = true;
  } else {
    e.Year = IsMissingDate(d.Year) ? -99 : d.Year;
    e.DOY = d.Doy;
    e.DAP = -99;
    e.ByDate = true;
  }
  return e;
}

bool AfterLastDay(const MgtEvent& e, double lastDay) {
  return lastDay > 0 && e.ByDate && e.Year >= 1 && e.DOY >= 1 &&
         DateSerial(e.Year, 1, e.DOY) > lastDay;
}

}  // namespace detail

}  // namespace kelvo::data
