// The event list of a rotation component (built from its management rows when
// it starts, sorted by day of year), the due test of the day loop, and the
// year shift that moves the component's stored dates onto the simulation
// calendar.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Calendar.h"
#include "foundation/FieldAccess.h"
#include "foundation/HarvestCodes.h"
#include "foundation/Numeric.h"
#include "foundation/RunLog.h"
#include "model/data/DataInt.h"
#include "model/data/Management.h"
#include "model/data/MgtInt.h"
#include "platform/db/Catalog.h"

namespace kelvo::data {

using detail::ComponentKey;
using detail::RowInteger;

namespace {

// How a kind's timing code turns its rows into entries.
enum class Timing { None, Dated, ByDap, Unknown };

// One kind of scheduled management: its table, timing column and messages.
struct KindInfo {
  char Kind;
  const char* Noun;  // names the kind in the warnings of a row not applied
  const char* Table;
  const char* CodeColumn;  // nullptr: every row gives an entry (E)
  const char* NoEntries;   // first letters that give no entries
  const char* Dated;       // first letters of dated entries
  const char* ByDap;       // first letters of entries by days after planting
  const char* NullMessage;
  const char* OtherMessage;
};

constexpr KindInfo kKinds[] = {
    {'P', "Planting", "Mgt_Planting", "IPltI", "AN", "RY", "",
     "Planting management not identified: NULL", "Planting management not identified: "},
    {'I', "Irrigation", "Mgt_Irrigation_App", "IIrrI", "AFN", "RY", "D",
     "Irrigation management not identified: NULL", "Irrigation management not identified: "},
    {'F', "Fertilizer", "Mgt_Fertilizer_App", "IFerI", "AFN", "RY", "D",
     "No Fertilizer management identified: NULL", "Fertilizer management not identified: "},
    {'R', "Residue", "Mgt_Residue_App", "IResI", "AFN", "RY", "D",
     "No residue management identified: NULL", "Residue management not identified: "},
    {'T', "Tillage", "Mgt_Tillage_App", "ITilI", "AN", "RY", "D",
     "Tillage code not identified: NULL", "Tillage code not identified:  "},
    {'E', "Environment modification", "Mgt_EnvMod_App", nullptr, "", "", "", "", ""},
    {'H', "Harvest", "Mgt_Harvest_App", "IHarI", kHarvestCodesWithoutRows, kHarvestCodesDated,
     kHarvestCodesByDap, "Harvest code not identified: NULL", "Harvest code not identified: "},
};

bool HasLetter(const char* letters, const std::string& letter) {
  return letter.size() == 1 && std::string(letters).find(letter[0]) != std::string::npos;
}

// The timing of a kind from the rotation row; reports unknown and missing
// codes (harvest: fatal).
Timing TimingOf(const KindInfo& kind, const db::Recordset& RotationRs, std::string& letter) {
  if (kind.CodeColumn == nullptr) return Timing::Dated;
  const std::string code = GetFieldString(RotationRs, kind.CodeColumn);
  letter = Left(UpperCase(code), 1);
  if (HasLetter(kind.NoEntries, letter)) return Timing::None;
  if (HasLetter(kind.Dated, letter)) return Timing::Dated;
  if (HasLetter(kind.ByDap, letter)) return Timing::ByDap;
  const bool fatal = kind.Kind == 'H';
  if (code == MissingText)
    ReportError(fatal, kind.NullMessage);
  else
    ReportError(fatal, kind.OtherMessage + (fatal ? Trim(code) : code));
  return Timing::Unknown;
}

// One row of a kind's table while its entry is built: where the row's
// warnings go. Each warning of a row is told once per run (the component's
// list is built again every season), and names the row by its number among
// the component's rows of its table (as the experiment editor's grid lists
// them) and by its own date, not by the day the list is built.
struct RowInBuild {
  MgtDb& Db;
  const KindInfo& Kind;
  const MgtRow& Row;
  int Number;     // from 1
  int YearShift;  // of the component now starting

  // The warning text, once per run for the row and what (a field or case).
  void Tell(const std::string& what, const std::string& text) const {
    if (Db.FirstTelling(Kind.Table, detail::RowDbnum(Row), what)) ReportError(false, text);
  }
  // A warning that the row is not applied, naming what is wrong and the field.
  void NotApplied(const std::string& problem, const char* field) const {
    Tell(field, std::string(Kind.Noun) + " row " + std::to_string(Number) + ": " + problem +
                    " (" + field + "), row not applied [BuildEventList]");
  }
};

// A stored year moved by the shift, as a 16-bit year; false when it does not fit.
bool ShiftedStoredYear(const RowInBuild& r, int stored, std::int16_t& year) {
  const std::int64_t shifted = static_cast<std::int64_t>(stored) - r.YearShift;
  if (shifted < -32768 || shifted > 32767) {
    r.Tell("Year", "Year " + std::to_string(stored) +
                       " of a management row cannot be shifted; row ignored [BuildEventList]");
    return false;
  }
  year = static_cast<std::int16_t>(shifted);
  return true;
}

// "day 0 of 1995" (a year below 1 names none: "day 367").
std::string DayText(int year, int doy) {
  return "day " + std::to_string(doy) + (year >= 1 ? " of " + std::to_string(year) : "");
}

// False, with the warning, when the dated row's day lies outside the year
// its entry goes by: its stored year moved by the component's shift when
// shifted (environment modifications are not), none when it recurs every
// year (year below 1).
bool DayFits(const RowInBuild& r, int year, int doy, bool shifted) {
  const int runYear = shifted ? RunYearOf(year, r.YearShift) : year;
  if (DayInItsYear(runYear, doy)) return true;
  std::string problem = DayText(year, doy);
  if (year < 1)
    problem += " outside the year";
  else if (runYear != year)
    problem += ", in " + std::to_string(runYear) +
               " by the component's year shift, outside that year";
  else
    problem += " outside its year";
  r.NotApplied(problem, "DOY");
  return false;
}

// A row timed by days after planting is due only on a count of 0 or more.
void WarnUnlessDapDue(const RowInBuild& r, int dap) {
  if (dap >= 0) return;
  r.NotApplied(IsMissingValue(dap) ? std::string("days after planting missing")
                                   : "days after planting " + std::to_string(dap) + " below 0",
               "DAP");
}

// The entry of an environment-modification row: by its date when it has
// one (not shifted), else by days after planting.
void EnvModEntry(const RowInBuild& r, int year, int doy, int dap, MgtEvent& e, bool& given) {
  if (!IsMissingDate(year) && !IsMissingDate(doy)) {
    given = DayFits(r, year, doy, false);
    e.Year = static_cast<std::int16_t>(year);
    e.DOY = static_cast<std::int16_t>(doy);
    e.DAP = -99;
    e.ByDate = true;
    return;
  }
  e.Year = static_cast<std::int16_t>(year);
  e.DOY = static_cast<std::int16_t>(doy);
  e.DAP = static_cast<std::int16_t>(dap);
  if (IsMissingValue(dap))
    r.Tell("DAP", "No date information given for Environmental modification.");
  else
    WarnUnlessDapDue(r, dap);
  e.ByDate = false;
}

// The entry of a planting row: dated; a "Y" row recurs every year on its
// day, and so does an "R" row without a year; an "R" or "Y" row without a
// day plants nothing.
bool PlantingEntry(const RowInBuild& r, const std::string& letter, int year, int doy,
                   MgtEvent& e) {
  // A "Y" planting row recurs every year: its day goes by no year.
  if (!IsMissingDate(doy) && !DayFits(r, letter == "R" ? year : 0, doy, true)) return false;
  if (letter == "R") {
    if (IsMissingDate(year))
      r.Tell("Year", IsMissingDate(doy) ? std::string("No year for planting date.")
                                         : "No year for planting date; the crop is planted on "
                                           "day " + std::to_string(doy) + " of every year.");
    else if (!ShiftedStoredYear(r, year, e.Year))
      return false;
  }
  e.DOY = static_cast<std::int16_t>(doy);
  if (IsMissingDate(doy)) {
    r.Tell("DOY", "No day of year for planting date; the row plants no crop.");
    e.DOY = 0;
  }
  return true;
}

// The entry of one row; false when the row gives none.
bool EntryOf(const RowInBuild& r, Timing timing, const std::string& letter, MgtEvent& e) {
  e = MgtEvent{};  // every row starts from a cleared entry
  e.Kind = r.Kind.Kind;
  const std::int16_t year = RowInteger(r.Row, "Year");
  const std::int16_t doy = RowInteger(r.Row, "DOY");
  const std::int16_t dap = RowInteger(r.Row, "DAP");
  if (r.Kind.Kind == 'E') {
    bool given = true;
    EnvModEntry(r, year, doy, dap, e, given);
    return given;
  }
  if (timing == Timing::ByDap) {
    e.Year = -99;
    e.DOY = -99;
    e.DAP = dap;
    e.ByDate = false;
    WarnUnlessDapDue(r, dap);
    return true;
  }
  e.ByDate = true;
  if (r.Kind.Kind == 'P') return PlantingEntry(r, letter, year, doy, e);
  if (IsMissingDate(doy))
    r.NotApplied("day of year missing", "DOY");
  else if (!DayFits(r, year, doy, true))
    return false;
  // A row without a year recurs every year, whatever the shift. On reported
  // dates ("R") the rows applied are those of the day's stored year, so an
  // irrigation, fertilizer, residue or tillage row without one never is.
  if (IsMissingDate(year)) {
    e.Year = -99;
    if (letter == "R" && r.Kind.Kind != 'H')
      r.NotApplied(DayText(0, doy) + " without a year", "Year");
  } else if (!ShiftedStoredYear(r, year, e.Year)) {
    return false;
  }
  e.DOY = doy;
  e.DAP = -99;
  return true;
}

// Adds a copy of the entry unless an equal one is listed; false when the
// list is full.
bool AddEvent(MgtEventList& list, const MgtEvent& e) {
  const int n = EventCount(list);
  if (EventExists(list, n, e)) return true;
  if (n >= kMaxMgtEvents) return false;
  list.push_back(e);
  return true;
}

}  // namespace

void BuildEventList(MgtEventList& list, const db::Recordset& RotationRs, MgtDb& db,
                    const db::Recordset& ExpRs, int YearShift) {
  list.assign(1, MgtEvent{});
  const ComponentKey key = detail::KeyOf(ExpRs, RotationRs);
  bool full = false;
  try {
    for (const KindInfo& kind : kKinds) {
      std::string letter;
      const Timing timing = TimingOf(kind, RotationRs, letter);
      if (timing == Timing::None || timing == Timing::Unknown) continue;
      const auto rows = db.Rows(db.Xdb,
                                "SELECT * FROM " + db::QuoteName(kind.Table) +
                                    " WHERE [ExpID] = ? AND [RcID] = ? ORDER BY [dbnum]",
                                {key.ExpID, key.RcID});
      int rowNumber = 0;
      for (const MgtRow& row : rows) {
        MgtEvent e;
        if (!EntryOf({db, kind, row, ++rowNumber, YearShift}, timing, letter, e)) continue;
        if (!AddEvent(list, e)) full = true;
      }
    }
  } catch (const std::exception& failure) {
    detail::ReportReadFailure(failure, "BuildEventList");
  }
  if (full)
    ReportError(false, "More than " + std::to_string(kMaxMgtEvents) +
                           " management events in one rotation component; the rest ignored "
                           "[BuildEventList]");
  SortEvents(1, EventCount(list), list);
}

bool EventExists(const MgtEventList& list, int count, const MgtEvent& candidate) {
  for (int i = 1; i <= count && i < static_cast<int>(list.size()); ++i) {
    const MgtEvent& e = list[static_cast<std::size_t>(i)];
    if (e.Kind == candidate.Kind && e.DAP == candidate.DAP && e.DOY == candidate.DOY &&
        e.Year == candidate.Year)
      return true;
  }
  return false;
}

void SortEvents(int first, int last, MgtEventList& list) {
  // An empty or one-entry range is already in order (and an empty list has no
  // element first to read).
  if (first >= last) return;
  auto at = [&list](int k) -> MgtEvent& { return list.at(static_cast<std::size_t>(k)); };
  int i = first;
  int j = last;
  const std::int16_t pivot = at(CInt((first + last) / 2.0)).DOY;  // halves to even
  do {
    while (at(i).DOY < pivot) ++i;
    while (at(j).DOY > pivot) --j;
    if (i <= j) {
      std::swap(at(i), at(j));
      ++i;
      --j;
    }
  } while (i <= j);
  if (first < j) SortEvents(first, j, list);
  if (i < last) SortEvents(i, last, list);
}

bool DayInItsYear(int year, int doy) {
  return doy >= 1 && doy <= (year < 1 || IsLeapYear(year) ? 366 : 365);
}

int RunYearOf(int storedYear, int YearShift) {
  return IsMissingDate(storedYear) ? storedYear : storedYear - YearShift;
}

bool AppliedAtPlanting(const MgtEvent& event) {
  return !event.ByDate && event.DAP == 0 &&
         (event.Kind == 'I' || event.Kind == 'F' || event.Kind == 'R' || event.Kind == 'T');
}

bool EventIsDue(const MgtEvent& event, int DAP) {
  if (event.ByDate)
    return event.DOY == CurrentDate.DOY && (event.Year == CurrentDate.Year || event.Year < 1);
  return event.DAP >= 0 && event.DAP == DAP;
}

void ReportRowsNotReached(MgtDb& db, const db::Recordset& ExpRs, const db::Recordset& RotationRs,
                          int YearShift, const std::string& from) {
  const ComponentKey key = detail::KeyOf(ExpRs, RotationRs);
  try {
    for (const KindInfo& kind : kKinds) {
      if (kind.Kind != 'I' && kind.Kind != 'F' && kind.Kind != 'R' && kind.Kind != 'T') continue;
      const std::string code = detail::TimingCode(RotationRs, kind.CodeColumn);
      const bool byDap = code == "D";
      if (!byDap && code != "R" && code != "Y") continue;
      const auto rows = db.Rows(db.Xdb,
                                "SELECT [dbnum], [Year], [DOY], [DAP] FROM " +
                                    db::QuoteName(kind.Table) +
                                    " WHERE [ExpID] = ? AND [RcID] = ? ORDER BY [dbnum]",
                                {key.ExpID, key.RcID});
      int number = 0;
      for (const MgtRow& row : rows) {
        ++number;
        const std::int64_t dbnum = detail::RowDbnum(row);
        if (db.ReachedInSeason(kind.Table, dbnum) || db.Told(kind.Table, dbnum)) continue;
        std::string when;
        if (byDap) {
          when = std::to_string(RowInteger(row, "DAP")) + " days after planting";
        } else {
          const int year = RowInteger(row, "Year");
          const int runYear = RunYearOf(year, YearShift);
          when = DayText(year, RowInteger(row, "DOY"));
          if (year >= 1 && runYear != year)
            when += " (" + std::to_string(runYear) + " by the component's year shift)";
        }
        if (db.FirstTelling(kind.Table, dbnum, "season"))
          ReportError(false, std::string(kind.Noun) + " row " + std::to_string(number) + ": " +
                                 when + " not reached in the component's season from " + from +
                                 " to " + CurrentDate.DateText +
                                 ", row not applied [ReportRowsNotReached]");
      }
    }
  } catch (const std::exception& failure) {
    detail::ReportReadFailure(failure, "ReportRowsNotReached");
  }
}

namespace {

// The row that dates a component for its year shift.
struct ShiftReference {
  const char* Table = nullptr;
  const char* YearColumn = "Year";
  const char* DoyColumn = "DOY";
  const char* MissingFatal = nullptr;  // fatal report when the table has no row
  const char* FarAhead = nullptr;      // warning when the date lies > 367 days ahead
};

// The rows that may date a component, in the order they are tried: the
// planting row or window its planting code names, then its first irrigation
// and its harvest when those are on reported dates. A later one is only
// tried when the rows before it hold no date (a fallow component of an
// imported rotation has a planting row without one).
std::vector<ShiftReference> ReferencesOf(const db::Recordset& RotationRs) {
  std::vector<ShiftReference> refs;
  const std::string planting = UpperCase(GetFieldString(RotationRs, "IPltI"));
  if (planting == "A")
    refs.push_back({"Mgt_Planting_Auto", "FYear", "FDOY",
                    "No automatic planting information available!",
                    "Planting window opens more than a year after start of rotation component."});
  if (planting == "R")
    refs.push_back({"Mgt_Planting", "Year", "DOY", "No planting date available!",
                    "Planting occurs more than a year after start of rotation component."});
  if (UpperCase(GetFieldString(RotationRs, "IIrrI")) == "R")
    refs.push_back({"Mgt_Irrigation_App", "Year", "DOY", nullptr,
                    "First irrigation is more than a year after start of rotation component."});
  if (GetFieldString(RotationRs, "IHarI") == "R")
    refs.push_back({"Mgt_Harvest_App", "Year", "DOY", nullptr,
                    "Harvest is more than a year after start of rotation component."});
  return refs;
}

}  // namespace

void ComputeYearShift(MgtDb& db, const db::Recordset& ExpRs, const db::Recordset& RotationRs,
                      int& YearShift) {
  const std::vector<ShiftReference> refs = ReferencesOf(RotationRs);
  if (refs.empty()) {
    YearShift = 0;
    return;
  }
  const ShiftReference* ref = nullptr;
  std::int16_t year = -99, doy = -99;
  std::int64_t firstRow = -1;  // dbnum of the first reference row
  for (const ShiftReference& candidate : refs) {
    std::vector<MgtRow> rows;
    try {
      rows = detail::ComponentRows(db, candidate.Table, detail::KeyOf(ExpRs, RotationRs));
    } catch (const std::exception& failure) {
      detail::ReportReadFailure(failure, "ComputeYearShift");
      return;
    }
    if (rows.empty()) {
      if (candidate.MissingFatal != nullptr)
        ReportError(true, candidate.MissingFatal);
      else
        YearShift = 0;
      return;
    }
    if (firstRow < 0) firstRow = detail::RowDbnum(rows[0]);
    year = RowInteger(rows[0], candidate.YearColumn);
    doy = RowInteger(rows[0], candidate.DoyColumn);
    if (!IsMissingDate(year) && !IsMissingDate(doy) && DayInItsYear(year, doy)) {
      ref = &candidate;
      break;
    }
  }
  if (ref == nullptr) {
    // Told once per run, not at every start of the component.
    if (db.FirstTelling(refs.front().Table, firstRow, "shift"))
      ReportError(false, std::string("No date in the first row of ") + refs.front().Table +
                             ": rotation component not shifted [ComputeYearShift]");
    YearShift = 0;
    return;
  }
  DateRec reference;
  SetDateFromYearDoy(year, doy, reference);
  const double span = reference.DateValue - CurrentDate.DateValue;
  if (span < 0) {
    YearShift = year - CurrentDate.Year - (doy > CurrentDate.DOY ? 0 : 1);
  } else {
    YearShift = 0;
    if (span > 367) ReportError(false, ref->FarAhead);
  }
}

}  // namespace kelvo::data
