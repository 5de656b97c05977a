// The entry one scheduled row gives in its component's event list: the
// timing of its kind, the verdict of its dates (JudgeRowDates) and the
// warnings of a row that never comes due, told once per run.
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/FieldAccess.h"
#include "foundation/Numeric.h"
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
      std::string problem = DayWords(shown, doy);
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
      r.NotApplied(DayWords(0, doy) + " without a year", "Year");
      return;
  }
}

// The letter a row's dates are judged by (JudgeRowDates): 'D' for a kind
// timed by days after planting, else the code's first letter.
char DatesLetter(Timing timing, const std::string& letter) {
  return timing == Timing::ByDap ? 'D' : letter.empty() ? ' ' : letter[0];
}

// Whether a row gives no entry in any season, whatever its dates: a row that
// plants nothing by design (a fallow's empty planting row).
bool NoEntryByDesign(char kind, const MgtRow& row) {
  return kind == 'P' && PlantsNothingByDesign(detail::RowNumbers(row));
}

// The entry a row's dates give, its stored year moved by `shift` (0: the
// stored dates). An environment modification is dated when it gives a year
// and a day (not shifted), else timed by days after planting. A "Y" planting
// recurs every year on its day, and so does an "R" one without a year; one
// without a day plants nothing (DOY 0). The other dated rows go by their
// moved year, or every year without one. nullopt when the moved year does
// not fit a 16-bit year (`unfit`: the stored year).
std::optional<MgtEvent> EntryByDates(char kind, Timing timing, const std::string& letter,
                                     const MgtDb::IndexedRows::Dates& d, int shift, int& unfit) {
  MgtEvent e;
  e.Kind = kind;
  auto moved = [&](std::int16_t& year) {
    const std::int64_t y = static_cast<std::int64_t>(d.Year) - shift;
    if (y < -32768 || y > 32767) {
      unfit = d.Year;
      return false;
    }
    year = static_cast<std::int16_t>(y);
    return true;
  };
  if (kind == 'E') {
    e.ByDate = !IsMissingDate(d.Year) && !IsMissingDate(d.Doy);
    e.Year = d.Year;
    e.DOY = d.Doy;
    e.DAP = e.ByDate ? -99 : d.Dap;
    return e;
  }
  if (timing == Timing::ByDap) {
    e.Year = -99;
    e.DOY = -99;
    e.DAP = d.Dap;
    return e;
  }
  e.ByDate = true;
  if (kind == 'P') {
    // Year 0 (every year) unless an "R" row gives one; DOY 0 (never) without a day.
    if (letter == "R" && !IsMissingDate(d.Year) && !moved(e.Year)) return std::nullopt;
    e.DOY = IsMissingDate(d.Doy) ? 0 : d.Doy;
    return e;
  }
  if (IsMissingDate(d.Year))
    e.Year = -99;
  else if (!moved(e.Year))
    return std::nullopt;
  e.DOY = d.Doy;
  e.DAP = -99;
  return e;
}

}  // namespace

bool EntryOf(const RowInBuild& r, Timing timing, const std::string& letter, MgtEvent& e) {
  e = MgtEvent{};  // every row starts from a cleared entry
  const char kind = r.Kind.Kind;
  e.Kind = kind;
  if (NoEntryByDesign(kind, r.Row)) return false;
  const int year = r.Dates.Year, doy = r.Dates.Doy, dap = r.Dates.Dap;
  const DateVerdict v =
      JudgeRowDates(kind, DatesLetter(timing, letter), year, doy, dap, r.YearShift);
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
  int unfit = 0;
  const std::optional<MgtEvent> entry =
      EntryByDates(kind, timing, letter, r.Dates, r.YearShift, unfit);
  if (!entry) {
    r.NotApplied("year " + std::to_string(unfit) +
                     " cannot be moved by the component's year shift",
                 "Year", true);
    return false;
  }
  e = *entry;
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
  if (NoEntryByDesign(kind.Kind, row)) return std::nullopt;
  if (JudgeRowDates(kind.Kind, DatesLetter(timing, letter), d.Year, d.Doy, d.Dap, std::nullopt)
          .Problem == DateProblem::DayOutsideYear)
    return std::nullopt;
  int unfit = 0;  // a stored year always fits
  return EntryByDates(kind.Kind, timing, letter, d, 0, unfit);
}

bool AfterLastDay(const MgtEvent& e, double lastDay) {
  return e.ByDate && DatedAfterLastDay(e.Year, e.DOY, lastDay);
}

}  // namespace detail

}  // namespace kelvo::data
