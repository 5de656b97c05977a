// The event list of a rotation component (built from its management rows when
// it starts, sorted by day of year), the due test of the day loop, and the
// year shift that moves the component's stored dates onto the simulation
// calendar.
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
    {'P', "Planting", "Mgt_Planting", "IPltI", kPlantingCodesWithoutRows, kPlantingCodesDated, "",
     "Planting management of rotation component '%' not identified: NULL",
     "Planting management of rotation component '%' not identified: "},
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

// The timing of a kind by the component's code for it (as GetFieldString
// reads it, "-" when missing) and the code's first letter, upper-cased.
Timing TimingOfCode(const KindInfo& kind, const std::string& code, std::string& letter) {
  if (kind.CodeColumn == nullptr) return Timing::Dated;
  letter = Left(UpperCase(code), 1);
  if (HasLetter(kind.NoEntries, letter)) return Timing::None;
  if (HasLetter(kind.Dated, letter)) return Timing::Dated;
  if (HasLetter(kind.ByDap, letter)) return Timing::ByDap;
  return Timing::Unknown;
}

// The timing of a kind from the rotation row; reports unknown and missing
// codes (harvest: fatal) unless quiet.
Timing TimingOf(const KindInfo& kind, const db::Recordset& RotationRs, std::string& letter,
                bool quiet) {
  if (kind.CodeColumn == nullptr) return Timing::Dated;
  const std::string code = GetFieldString(RotationRs, kind.CodeColumn);
  const Timing timing = TimingOfCode(kind, code, letter);
  if (timing != Timing::Unknown) return timing;
  const bool fatal = kind.Kind == 'H';
  if (quiet) return Timing::Unknown;
  // The planting's messages name the component where they hold a '%'.
  auto named = [&](std::string text) {
    const std::size_t at = text.find('%');
    if (at != std::string::npos) text.replace(at, 1, GetFieldString(RotationRs, "Title"));
    return text;
  };
  if (code == MissingText)
    ReportError(fatal, named(kind.NullMessage));
  else
    ReportError(fatal, named(kind.OtherMessage) + (fatal ? Trim(code) : code));
  return Timing::Unknown;
}

// One row of a kind's table while its entry is built: where the row's
// warnings go. Each warning of a row is told once per run (the component's
// list is built again every season), and names the row by its number among
// the component's rows of its table (as the experiment editor's grid lists
// them) and by its own date, not by the day the list is built. A quiet
// build (the validation's calendar) tells nothing.
struct RowInBuild {
  MgtDb& Db;
  const KindInfo& Kind;
  const MgtRow& Row;
  const MgtDb::IndexedRows::Dates& Dates;  // its Year, DOY and DAP
  int Number;                 // from 1
  int YearShift;              // of the component now starting
  const std::string& Title;   // of the component

  // The warning text, once per run for the row and what (a field or case).
  bool Tell(const std::string& what, const std::string& text) const {
    if (Db.Quiet || !Db.FirstTelling(Kind.Table, detail::RowDbnum(Row), what)) return false;
    ReportError(false, text);
    return true;
  }
  // A warning that the row is not applied, naming what is wrong and the field.
  // ofSeasons: for a year the component's shift, decided by the run, puts
  // it in (RowTold::OfSeasons).
  void NotApplied(const std::string& problem, const char* field, bool ofSeasons = false) const {
    // The planting's warnings name its component.
    const std::string component = Kind.Kind == 'P' ? OfComponent() : std::string();
    if (Tell(field, std::string(Kind.Noun) + " row " + std::to_string(Number) + component + ": " +
                        problem + " (" + field + "), row not applied [BuildEventList]"))
      NoteRowTold(Kind.Table, {detail::RowDbnum(Row)}, RowFate::NotApplied, ofSeasons);
  }
  // " of rotation component 'Maize'", for the planting's warnings.
  std::string OfComponent() const { return " of rotation component '" + Title + "'"; }
};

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

// The entry of one row; false when the row gives none. Its dates are judged
// as the experiment validation judges them (JudgeRowDates): a row whose day
// lies outside the year it goes by gives no entry; the others that never come
// due keep their entries (as the list has always held them) and are told.
// An environment modification is dated when it gives a year and a day (not
// shifted), else timed by days after planting. A "Y" planting row recurs
// every year on its day, and so does an "R" one without a year; one without
// a day plants nothing. A row that plants nothing by design (a fallow's)
// gives no entry and no warning. On reported dates ("R") the rows applied are
// those of the day's stored year, so an irrigation, fertilizer, residue or
// tillage row without one never is; a harvest row without one recurs every
// year.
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

// An entry as EventExists compares it (Kind, DAP, DOY, Year), in one
// number, so that the entries of a list being built are found without
// searching the list again for every row of a component of many rows.
using EntryKey = std::uint64_t;
EntryKey KeyOfEntry(const MgtEvent& e) {
  auto bits = [](std::int16_t v) {
    return static_cast<std::uint64_t>(static_cast<std::uint16_t>(v));
  };
  return static_cast<std::uint64_t>(static_cast<unsigned char>(e.Kind)) << 48 |
         bits(e.DAP) << 32 | bits(e.DOY) << 16 | bits(e.Year);
}

// The entry a row takes a place in the list by, whatever the season: the
// entry it gives (EntryOf) with its stored year, not moved by a year shift,
// which moves every year alike; nullopt for a row that gives no entry in any
// season (a fallow's empty planting row, a day no year has). A day 366 that
// a season's shift moves into a year without it keeps its place.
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

// Whether a dated entry with a year lies after `lastDay` (a day serial; 0:
// not known). A year shift only ever moves a row later, so no season of a
// run whose last day that is reaches such an entry: it takes no place in
// the list.
bool AfterLastDay(const MgtEvent& e, double lastDay) {
  return lastDay > 0 && e.ByDate && e.Year >= 1 && e.DOY >= 1 &&
         DateSerial(e.Year, 1, e.DOY) > lastDay;
}

// The order in which the list gives its places when the entries are more
// than it holds: the entries without a year of their own (by days after
// planting, every year), due in every season, first; then the dated ones by
// their stored date. The latest are left out.
std::int64_t PlaceRank(const MgtEvent& e) {
  if (!e.ByDate || e.Year < 1) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(e.Year) * 1000 + e.DOY;
}

// "day 60 of 1982", "day 150" (every year), "30 days after planting": a row's
// date as the lines of rows not applied give it.
std::string DateWordsOf(char kind, Timing timing, const MgtDb::IndexedRows::Dates& d) {
  const bool dated = timing != Timing::ByDap &&
                     (kind != 'E' || (!IsMissingDate(d.Year) && !IsMissingDate(d.Doy)));
  if (!dated) return std::to_string(d.Dap) + " days after planting";
  if (IsMissingDate(d.Doy)) return "no day of year";
  return "day " + std::to_string(d.Doy) + (d.Year >= 1 ? " of " + std::to_string(d.Year) : "");
}

// The entries of a list being built, by their keys: a table of open
// addressing in one block (a key is never 0, its Kind being a letter), so
// that a list of many entries, built every season, is not a heap block per
// entry.
class ListedKeys {
 public:
  // True when the key was not listed (it is now).
  bool Insert(EntryKey key) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    if (!Place(slots_, key)) return false;
    ++count_;
    return true;
  }

 private:
  // Puts the key in its slot; false when it is there already.
  static bool Place(std::vector<EntryKey>& slots, EntryKey key) {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = (key * 0x9E3779B97F4A7C15ull) >> 20 & mask;; i = (i + 1) & mask) {
      if (slots[i] == key) return false;
      if (slots[i] == 0) {
        slots[i] = key;
        return true;
      }
    }
  }
  void Grow() {
    std::vector<EntryKey> larger(std::max<std::size_t>(64, 2 * slots_.size()), 0);
    for (const EntryKey key : slots_)
      if (key != 0) Place(larger, key);
    slots_.swap(larger);
  }

  std::vector<EntryKey> slots_;  // a power of two of them, at most half in use
  std::size_t count_ = 0;
};

// The line that tells, once per run, the rows of a component its event
// list cannot hold, runs of consecutive rows of a table as one: "Rows of
// rotation component 'Maize' past the 32767 management events its event
// list holds, not applied: Irrigation rows, 3 from day 200 of 2070 (row
// 32767) to day 202 of 2070 (row 32769); Fertilizer row 1: day 60 of 1982
// [BuildEventList]". Each row is heard as not applied.
void TellOverTheCap(const RowsOverTheCap& over, const std::string& title) {
  std::string list;
  const auto& rows = over.Rows;
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t j = i + 1;
    while (j < rows.size() && rows[j].Table == rows[i].Table &&
           rows[j].Number == rows[j - 1].Number + 1)
      ++j;
    list += list.empty() ? "" : "; ";
    if (j == i + 1)
      list += std::string(rows[i].Noun) + " row " + std::to_string(rows[i].Number) + ": " +
              rows[i].Date;
    else
      list += std::string(rows[i].Noun) + " rows, " + std::to_string(j - i) + " from " +
              rows[i].Date + " (row " + std::to_string(rows[i].Number) + ") to " +
              rows[j - 1].Date + " (row " + std::to_string(rows[j - 1].Number) + ")";
    i = j;
  }
  ReportError(false, "Rows of rotation component '" + title + "' past the " +
                         std::to_string(kMaxMgtEvents) +
                         " management events its event list holds, not applied: " + list +
                         " [BuildEventList]");
  for (const RowsOverTheCap::Row& row : rows)
    NoteRowTold(row.Table, {row.Dbnum}, RowFate::NotApplied);
}

}  // namespace

const RowsOverTheCap& MgtDb::OverTheCap(double ExpID, double RcID,
                                        const std::function<std::string(const char*)>& codeOf) {
  const std::int64_t changes = Xdb.TotalChanges();
  const auto found = overTheCap_.find({ExpID, RcID});
  if (found != overTheCap_.end() && found->second.Changes == changes) return found->second.Rows;
  RowsOverTheCap over;
  // The entries the rows need (rows dated after the run's last day need
  // none) in the order the list is built, each with its rank (PlaceRank);
  // and each row with the entry it needs.
  struct Needed {
    std::int64_t Rank = 0;
    bool Kept = true;
  };
  std::vector<Needed> needed;
  std::unordered_map<EntryKey, std::size_t> entryOf;  // index into `needed`
  struct RowNeed {
    const KindInfo* Kind;
    Timing ItsTiming;
    std::size_t Index;  // among its table's rows
    std::size_t Entry;  // index into `needed`
  };
  std::vector<RowNeed> rows;
  for (const KindInfo& kind : kKinds) {
    std::string letter;
    const Timing timing =
        TimingOfCode(kind, kind.CodeColumn ? codeOf(kind.CodeColumn) : std::string(), letter);
    if (timing == Timing::None || timing == Timing::Unknown) continue;
    const IndexedRows& table = RowsByDate(kind.Table, ExpID, RcID);
    for (std::size_t i = 0; i < table.Rows.size(); ++i) {
      const auto e = StoredEntryOf(kind, timing, letter, table.Rows[i], table.DatesOf[i]);
      if (!e || AfterLastDay(*e, LastDay)) continue;
      const auto [it, added] = entryOf.emplace(KeyOfEntry(*e), needed.size());
      if (added) needed.push_back({PlaceRank(*e)});
      rows.push_back({&kind, timing, i, it->second});
    }
  }
  if (needed.size() > static_cast<std::size_t>(kMaxMgtEvents)) {
    // The latest entries, past the places the list has, are left out.
    std::vector<std::size_t> order(needed.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return needed[a].Rank < needed[b].Rank;
    });
    for (std::size_t k = static_cast<std::size_t>(kMaxMgtEvents); k < order.size(); ++k)
      needed[order[k]].Kept = false;
    for (const RowNeed& r : rows) {
      if (needed[r.Entry].Kept) continue;
      const IndexedRows& table = RowsByDate(r.Kind->Table, ExpID, RcID);
      over.Add({r.Kind->Table, r.Kind->Noun, detail::RowDbnum(table.Rows[r.Index]),
                static_cast<int>(r.Index) + 1,
                DateWordsOf(r.Kind->Kind, r.ItsTiming, table.DatesOf[r.Index])});
      Seasons.LeftOutOfTheList(r.Kind->Table, over.Rows.back().Dbnum);
    }
  }
  KeptOverTheCap& kept = overTheCap_[{ExpID, RcID}];
  kept = KeptOverTheCap{std::move(over), changes};
  return kept.Rows;
}

const RowsOverTheCap* MgtDb::KnownOverTheCap(double ExpID, double RcID) const {
  const auto found = overTheCap_.find({ExpID, RcID});
  return found == overTheCap_.end() ? nullptr : &found->second.Rows;
}

namespace detail {

bool BuildEntries(MgtEventList& list, const db::Recordset& RotationRs, MgtDb& db,
                  const db::Recordset& ExpRs, int YearShift) {
  list.assign(1, MgtEvent{});
  const ComponentKey key = detail::KeyOf(ExpRs, RotationRs);
  const std::string title = GetFieldString(RotationRs, "Title");
  bool taken = true;  // every harvest code is one the run takes
  ListedKeys listed;
  [[maybe_unused]] int placed = 0;  // the entries that take a place: all but those after the run's last day
  try {
    const RowsOverTheCap& over =
        db.OverTheCap(key.ExpID, key.RcID,
                      [&](const char* column) { return GetFieldString(RotationRs, column); });
    for (const KindInfo& kind : kKinds) {
      std::string letter;
      const Timing timing = TimingOf(kind, RotationRs, letter, db.Quiet);
      if (timing == Timing::Unknown && kind.Kind == 'H') taken = false;
      if (timing == Timing::None || timing == Timing::Unknown) continue;
      const MgtDb::IndexedRows& rows = db.RowsByDate(kind.Table, key.ExpID, key.RcID);
      list.reserve(list.size() + rows.Rows.size());
      for (std::size_t i = 0; i < rows.Rows.size(); ++i) {
        if (!over.Rows.empty() && over.Has(kind.Table, RowDbnum(rows.Rows[i]))) continue;
        MgtEvent e;
        const int number = static_cast<int>(i) + 1;
        if (!EntryOf({db, kind, rows.Rows[i], rows.DatesOf[i], number, YearShift, title}, timing,
                     letter, e))
          continue;
        // A copy of the entry unless an equal one is listed (EventExists).
        if (!listed.Insert(KeyOfEntry(e))) continue;
        list.push_back(e);
        if (!AfterLastDay(e, db.LastDay)) ++placed;
        // The rows past the list's last place are left out above.
        assert(placed <= kMaxMgtEvents);
      }
    }
    // Told once per run, not at every start of the component.
    if (!over.Rows.empty() && !db.Quiet &&
        db.FirstTelling("Rotation_Components", static_cast<std::int64_t>(key.RcID), "cap"))
      TellOverTheCap(over, title);
  } catch (const std::exception& failure) {
    if (db.Quiet) throw;
    detail::ReportReadFailure(failure, "BuildEventList");
  }
  SortEvents(1, EventCount(list), list);
  // The entries after the run's last day, never due, leave the list once
  // sorted, so that the others keep the order they take among them.
  list.erase(std::remove_if(list.begin() + 1, list.end(),
                            [&](const MgtEvent& e) { return AfterLastDay(e, db.LastDay); }),
             list.end());
  return taken;
}

}  // namespace detail

std::vector<ScheduledKind> ScheduledKinds() {
  std::vector<ScheduledKind> kinds;
  for (const KindInfo& kind : kKinds)
    kinds.push_back({kind.Kind, kind.Noun, kind.Table, kind.CodeColumn});
  return kinds;
}

ScheduledKind ScheduledKindOf(char kind) {
  for (const KindInfo& k : kKinds)
    if (k.Kind == kind) return {k.Kind, k.Noun, k.Table, k.CodeColumn};
  return {};
}

bool RunTakesTimingCode(char kind, std::string_view code) {
  const std::string letter = Left(UpperCase(code), 1);
  for (const KindInfo& k : kKinds)
    if (k.Kind == kind)
      return k.CodeColumn == nullptr || HasLetter(k.NoEntries, letter) ||
             HasLetter(k.Dated, letter) || HasLetter(k.ByDap, letter);
  return false;
}

void BuildEventList(MgtEventList& list, const db::Recordset& RotationRs, MgtDb& db,
                    const db::Recordset& ExpRs, int YearShift) {
  detail::BuildEntries(list, RotationRs, db, ExpRs, YearShift);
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
  // The middle, a half rounded to the even index (as CInt rounds it, also
  // past the 16-bit range, which a list being built passes while it still
  // holds the entries after the run's last day).
  const int sum = first + last;
  const int middle = sum % 2 == 0 || (sum / 2) % 2 == 0 ? sum / 2 : sum / 2 + 1;
  const std::int16_t pivot = at(middle).DOY;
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

bool EventIsDue(const MgtEvent& event, int DAP) { return EventIsDueOn(event, DAP, CurrentDate); }

bool EventIsDueOn(const MgtEvent& event, int DAP, const DateRec& day) {
  if (event.ByDate) return event.DOY == day.DOY && (event.Year == day.Year || event.Year < 1);
  return event.DAP >= 0 && event.DAP == DAP;
}

DueEntries::DueEntries(const MgtEventList& list) : byDoy_(367) {
  const int count = EventCount(list);
  for (int i = 1; i <= count; ++i) {
    const MgtEvent& e = list[static_cast<std::size_t>(i)];
    if (!e.ByDate)
      anyDay_.push_back(i);
    else if (e.DOY >= 1 && e.DOY <= 366)  // no day has another
      byDoy_[static_cast<std::size_t>(e.DOY)].push_back(i);
  }
}

const std::vector<int>& DueEntries::OnDay(int doy) const {
  static const std::vector<int> none;
  return doy >= 1 && doy < static_cast<int>(byDoy_.size()) ? byDoy_[static_cast<std::size_t>(doy)]
                                                            : none;
}

void ApplyDueEvents(const MgtEventList& list, const DueEntries& due, int& DAP,
                    const DateRec& day, const std::function<void(const MgtEvent&)>& apply) {
  // The entries that can be due today, in list order: the undated and the
  // dated ones of today's day of year, merged.
  const std::vector<int>& any = due.AnyDay();
  const std::vector<int>& dated = due.OnDay(day.DOY);
  int planted = 0;  // position of the last entry that planted today
  auto a = any.begin();
  auto d = dated.begin();
  while (a != any.end() || d != dated.end()) {
    const int i = d == dated.end() || (a != any.end() && *a < *d) ? *a++ : *d++;
    const MgtEvent event = list[static_cast<std::size_t>(i)];
    if (!EventIsDueOn(event, DAP, day)) continue;
    apply(event);
    if (event.Kind == 'P' && DAP == 0) planted = i;
  }
  // Rows at 0 days after planting are undated entries.
  for (const int i : any) {
    if (i >= planted) break;
    const MgtEvent event = list[static_cast<std::size_t>(i)];
    if (AppliedAtPlanting(event)) apply(event);
  }
}

namespace {

// What a row holds besides its keys, as one text: the copies of a row that a
// file gives to several components hold the same.
std::string RowContent(const MgtRow& row) {
  std::string text;
  const auto& names = row.Columns->Names;
  for (std::size_t i = 0; i < names.size() && i < row.Values.size(); ++i) {
    if (db::SameName(names[i], "dbnum") || db::SameName(names[i], "ExpID") ||
        db::SameName(names[i], "RcID"))
      continue;
    text += row.Values[i].IsNull() ? std::string("\x01") : row.Values[i].ToText();
    text += '\x1f';
  }
  return text;
}

// The harvest rows of a component the ledger follows (LedgerRow::RunEndOnly):
// those dated with a year, on a dated harvest code, whose day lies in its
// year. A harvest row harvests as its entry comes due (HarvestRowsReached).
void AddFollowedHarvestRows(MgtDb& db, double ExpID, const MgtRow& comp,
                            std::vector<LedgerRow>& out) {
  const std::string code = UpperCase(detail::RowString(comp, "IHarI"));
  if (code.empty() || !HasLetter(kHarvestCodesDated, code.substr(0, 1))) return;
  const KindInfo& kind = kKinds[6];
  const double RcID = detail::RowDouble(comp, "RcID");
  std::map<std::string, int> seen;  // copies of one content within the component
  int number = 0;
  for (const MgtRow& row : db.RowsByDate(kind.Table, ExpID, RcID).Rows) {
    ++number;
    const std::string content = RowContent(row);
    const int occurrence = seen[content]++;
    const int year = detail::RowInteger(row, "Year"), doy = detail::RowInteger(row, "DOY");
    if (IsMissingDate(year) || IsMissingDate(doy) || !DayInItsYear(year, doy)) continue;
    LedgerRow r;
    r.Table = kind.Table;
    r.Noun = kind.Noun;
    r.Dbnum = detail::RowDbnum(row);
    r.RcID = RcID;
    r.Title = detail::RowString(comp, "Title");
    r.Number = number;
    r.Code = code[0];
    r.Year = year;
    r.Doy = doy;
    r.Identity = std::string(kind.Table) + "\x1e" + content + "\x1e" + std::to_string(occurrence);
    r.RunEndOnly = true;
    out.push_back(std::move(r));
  }
}

// The rows of a component that the run's seasons follow (LedgerRow).
void AddFollowedRows(MgtDb& db, double ExpID, const MgtRow& comp, std::vector<LedgerRow>& out) {
  const double RcID = detail::RowDouble(comp, "RcID");
  const std::string title = detail::RowString(comp, "Title");
  for (const KindInfo& kind : kKinds) {
    if (!KindIsFollowed(kind.Kind)) continue;
    const std::string whole = UpperCase(detail::RowString(comp, kind.CodeColumn));
    const char letter = whole.empty() ? ' ' : whole[0];
    // The planting goes by its code's first letter (its entries); the other
    // kinds apply their rows by the whole code.
    const bool planting = kind.Kind == 'P';
    const char code = planting ? letter : (whole.size() == 1 ? letter : ' ');
    if (code != 'R' && code != 'Y' && (planting || code != 'D')) continue;
    const std::vector<MgtRow>& rows = db.RowsByDate(kind.Table, ExpID, RcID).Rows;
    std::map<std::string, int> seen;  // copies of one content within the component
    int number = 0;
    for (const MgtRow& row : rows) {
      ++number;
      const std::string content = RowContent(row);
      const int occurrence = seen[content]++;
      // The planting plants from the component's first row only.
      if (planting && number > 1) break;
      LedgerRow r;
      r.Table = kind.Table;
      r.Noun = kind.Noun;
      r.Dbnum = detail::RowDbnum(row);
      r.RcID = RcID;
      r.Title = title;
      r.Number = number;
      r.Code = code;
      const int year = detail::RowInteger(row, "Year"), doy = detail::RowInteger(row, "DOY"),
                dap = detail::RowInteger(row, "DAP");
      if (code == 'D') {
        if (IsMissingValue(dap) || dap < 0) continue;  // never due: told when built
        r.Dap = dap;
      } else {
        if (planting && PlantsNothingByDesign(detail::RowNumbers(row))) continue;
        if (IsMissingDate(doy) || doy < 1 || doy > 366) continue;  // never due
        const bool everyYear = IsMissingDate(year) || (planting && code == 'Y');
        // On reported dates the rows without a year are never applied (told when built).
        if (!planting && code == 'R' && IsMissingDate(year)) continue;
        r.Year = everyYear ? -99 : year;
        r.Doy = doy;
      }
      r.Identity = std::string(kind.Table) + "\x1e" + content + "\x1e" + std::to_string(occurrence);
      out.push_back(std::move(r));
    }
  }
  AddFollowedHarvestRows(db, ExpID, comp, out);
}

// The rows of a line (of one component and table): the first, the last and
// how many, as the line names them: "Irrigation row 2 of rotation component
// 'Maize': day 260 of 2001", or "Irrigation rows of rotation component
// 'Maize', 5 from day 160 of 2001 (row 2) to day 260 of 2001 (row 6)".
std::string RowsWords(const RowGroup& first, const LedgerRow& last, std::size_t count) {
  const LedgerRow& row = *first.Copies.front();
  const std::string component =
      " of rotation component '" + row.Title + "'" + CopiesWords(first);
  if (count == 1)
    return std::string(row.Noun) + " row " + std::to_string(row.Number) + component + ": " +
           RowDateWords(row);
  return std::string(row.Noun) + " rows" + component + ", " + std::to_string(count) + " from " +
         RowDateWords(row) + " (row " + std::to_string(row.Number) + ") to " +
         RowDateWords(last) + " (row " + std::to_string(last.Number) + ")";
}

// A told row as its listener hears it: its table and the row with its copies.
struct ToldRow {
  std::string Table;
  std::vector<std::int64_t> Keys;
};
ToldRow ToldRowOf(const RowTelling& t) {
  ToldRow told{t.Group.Copies.front()->Table, {}};
  for (const LedgerRow* copy : t.Group.Copies) told.Keys.push_back(copy->Dbnum);
  return told;
}

// ofStop: told of an early stop no validation can foresee (StopsUnforeseen).
void NoteTold(const std::vector<ToldRow>& rows, RowFate fate, bool ofStop = false) {
  for (const ToldRow& row : rows) NoteRowTold(row.Table, row.Keys, fate, true, ofStop);
}

// The lines of the rows the run did not apply, told once at its end: the
// rows of one component and table told alike in one line, wherever they
// stand among the table's rows (rows stored in no order of their dates, each
// missed by many seasons, are still a line for each thing told, not one for
// each row); the rows an early end (a fatal error, the end of the weather, a
// cancel, a failure) left unreached all in one line, which says why, and,
// row by row, where the run ended relative to their seasons. The tellings
// come one at a time (TellingOf), in the rows' order; a line keeps its first
// telling, and each of its rows only their keys. The lines are told in the
// order of their first rows.
class RowLines {
 public:
  explicit RowLines(const MgtDb& db) : db_(db), ledger_(db.Seasons) {}

  void Add(RowTelling t) {
    // A row the seasons reached and refused every time (its code, a value,
    // its irrigation method) was applied by none: the seasons that missed
    // it are all there is to tell of its dates.
    if (t.Told == Telling::NotInSeasons &&
        std::all_of(t.Group.Copies.begin(), t.Group.Copies.end(), [&](const LedgerRow* c) {
          return db_.WasRefused(c->Table, c->Dbnum);
        })) {
      t.Told = Telling::NotApplied;
      t.AppliedIn.clear();
    }
    const LedgerRow& row = *t.Group.Copies.front();
    // What puts the row in a line: its component and table, what is told of
    // it, and what the line's words say of its rows (Reason).
    std::string key = std::to_string(row.RcID) + "\x1f" + row.Table + "\x1f" +
                      std::to_string(static_cast<int>(t.Told)) + (t.EarlyEnd ? "E" : "-") +
                      "\x1f" + CopiesWords(t.Group) + "\x1f" + Reason(t);
    ToldRow told = ToldRowOf(t);
    const auto [it, added] = lineOf_.emplace(std::move(key), lines_.size());
    if (added) lines_.push_back({std::move(t), nullptr, {}});
    Line& line = lines_[it->second];
    line.Rows.push_back(std::move(told));
    line.Last = &row;  // a followed row, kept by the run's MgtDb
  }

  void Finish() {
    for (Line& line : lines_) Flush(line);
    lines_.clear();
    lineOf_.clear();
    if (unreached_.empty()) return;
    ReportError(false, "Rows the run never reached, " + EarlyEndWords(ledger_) +
                           ", not applied: " + unreached_ + " [ReportRowsNotApplied]");
    const bool unforeseen = StopsUnforeseen(ledger_.RunEnd());
    for (const auto& [row, fate] : unreachedRows_)
      NoteRowTold(row.Table, row.Keys, fate, true, unforeseen);
  }

 private:
  struct Line {
    RowTelling First;                      // the telling of its first row
    const LedgerRow* Last = nullptr;       // its last row so far
    std::vector<ToldRow> Rows;             // its rows, in order
  };

  // What a line says of a row besides the row itself, as a key: rows whose
  // keys are equal are told in the same words. The seasons that missed a
  // row are keyed by what their words give of them (SeasonsMissedWords),
  // those that applied it likewise (SeasonsAppliedWords), so that the words
  // are made once for a line, not for each of its rows.
  std::string Reason(const RowTelling& t) const {
    std::string key = MovedWords(t) + "|";
    if (t.EarlyEnd) return key + EarlyEndRowWords(ledger_, t, false);
    if (t.Told == Telling::NotApplied || t.Told == Telling::NotInSeasons)
      for (const RowMiss& m : t.Group.Misses) {
        // The note of a season: the year, and whether the shift moved it
        // there, where the words give them.
        std::string note;
        if (m.Kind == MissKind::OutsideYear)
          note = (m.Moved ? "m" : "") + std::to_string(m.RunYear);
        else if (m.Kind == MissKind::NotReached && m.Moved && m.RunYear != 0)
          note = std::to_string(m.RunYear);
        key += std::to_string(m.Season) + ":" + std::to_string(static_cast<int>(m.Kind)) + note +
               ",";
      }
    if (t.Told == Telling::NotInSeasons) {
      // The first season and how many, past two (SeasonsAppliedWords).
      key += "|";
      const std::vector<int>& in = t.AppliedIn;
      for (std::size_t k = 0; k < in.size() && (in.size() <= 2 || k < 1); ++k)
        key += std::to_string(in[k]) + ",";
      if (in.size() > 2) key += "+" + std::to_string(in.size());
    }
    return key;
  }

  void Flush(Line& line) {
    const RowTelling& first = line.First;
    const LedgerRow& row = *first.Group.Copies.front();
    const bool several = line.Rows.size() > 1;
    const std::string words = RowsWords(first.Group, *line.Last, line.Rows.size());
    // The rows, with where the year shift moved them: "...: day 100 of 1981,
    // moved to 1982 by the year shift," or "... (row 4), moved to 1982 by
    // the year shift:".
    const std::string moved = MovedWords(first);
    if (first.EarlyEnd) {
      // Heard after the one line that tells every row an early end left.
      unreached_ += (unreached_.empty() ? "" : "; ") + words +
                    (moved.empty() ? "" : ", " + moved) +
                    EarlyEndRowWords(ledger_, first, several);
      const RowFate fate =
          first.Told == Telling::NotInSeasons ? RowFate::NotInSeason : RowFate::NotApplied;
      for (ToldRow& r : line.Rows) unreachedRows_.emplace_back(std::move(r), fate);
    } else {
      const std::string rows = words +
                               (moved.empty() ? "" : ", " + moved + (several ? "" : ",")) +
                               (several ? ":" : "");
      if (first.Told == Telling::NotInSeasons) {
        const bool seasons = first.Group.Misses.size() > 1;
        ReportError(false, rows + " not reached in " +
                               NotReachedWords(ledger_, first, "its", false) + ", " +
                               (several ? "rows" : "row") + " not applied in " +
                               (seasons ? "those seasons" : "that season") + "; " +
                               SeasonsAppliedWords(ledger_, first.AppliedIn, "its", row.RcID) +
                               (several ? " applied them" : " applied it") +
                               " [ReportRowsNotApplied]");
        NoteTold(line.Rows, RowFate::NotInSeason);
      } else {
        ReportError(false, rows + " not reached in " +
                               NotReachedWords(ledger_, first, "its", false) + ", " +
                               (several ? "rows" : "row") + " not applied [ReportRowsNotApplied]");
        NoteTold(line.Rows, RowFate::NotApplied);
      }
    }
    line.Rows.clear();
  }

  const MgtDb& db_;
  const SeasonLedger& ledger_;
  std::vector<Line> lines_;                        // in the order of their first rows
  std::unordered_map<std::string, std::size_t> lineOf_;  // index into lines_, by what they say
  // The rows an early end left, as their one line names them, and as they
  // are heard after it: not applied, or not applied in a season.
  std::string unreached_;
  std::vector<std::pair<ToldRow, RowFate>> unreachedRows_;
};

}  // namespace

const std::vector<LedgerRow>& MgtDb::FollowedRows(double ExpID) {
  if (followedRead_) return followed_;
  followedRead_ = true;
  const auto rotation =
      Rows(Xdb,
           "SELECT * FROM [Rotation_Components] WHERE [ExpID] = ? ORDER BY [OrderNum], [dbnum]",
           {ExpID});
  for (const MgtRow& comp : rotation) AddFollowedRows(*this, ExpID, comp, followed_);
  for (const LedgerRow& row : followed_)
    if (row.Table == "Mgt_Planting") Seasons.FollowPlanting(row);
  return followed_;
}

namespace {

// A read of the rows to tell that fails, after the run ended on a failure,
// for a cause of a file or of the machine (memory used up) meets that
// failure again: the run's own report tells it, once.
bool FailsAgain(SeasonEnd how, const std::exception& failure) {
  return (how == SeasonEnd::Fatal || how == SeasonEnd::Failed) && db::EndsTheWrites(failure);
}

}  // namespace

void BeginSeason(MgtDb& db, const db::Recordset& RotationRs, int YearShift, bool afterHarvest) {
  db.Seasons.Begin(GetFieldDouble(RotationRs, "RcID"), GetFieldString(RotationRs, "Title"),
                   CurrentDate.DateValue, afterHarvest, YearShift);
}

void EndSeason(MgtDb& db, SeasonEnd how, double lastDay) { db.Seasons.End(lastDay, how); }

void ReportAutoIrrigationNotApplied(MgtDb& db) {
  for (const MgtDb::DaysWithoutWater& d : db.TakeDaysWithoutWater()) {
    ReportError(false, d.Told + ", no water added on " +
                           (d.Days == 1 ? "1 day, " + DateTextOfSerial(d.First)
                                        : std::to_string(d.Days) + " days from " + DateTextOfSerial(d.First) +
                                              " to " + DateTextOfSerial(d.Last)) +
                           ", row not applied [ReportAutoIrrigationNotApplied]");
    NoteRowTold(d.Table, {d.Dbnum}, RowFate::NotApplied);
  }
}

void ReportRowsNotApplied(MgtDb& db, const db::Recordset& ExpRs, SeasonEnd how,
                          double lastDay, double plannedLastDay) {
  db.Seasons.RunEnded(lastDay, how, plannedLastDay);
  try {
    const std::vector<LedgerRow>& rows = db.FollowedRows(GetFieldDouble(ExpRs, "ExpID"));
    RowLines lines(db);
    for (RowGroup& group : RowGroups(rows))
      if (std::optional<RowTelling> told = TellingOf(db.Seasons, std::move(group)))
        lines.Add(std::move(*told));
    lines.Finish();
  } catch (const std::exception& failure) {
    if (!FailsAgain(how, failure)) detail::ReportReadFailure(failure, "ReportRowsNotApplied");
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

namespace detail {

std::vector<std::int64_t> HarvestRowsReached(MgtDb& db, const ComponentKey& key,
                                             const MgtEvent& event, int YearShift, double day) {
  std::vector<std::int64_t> reached;
  if (event.Kind != 'H' || !event.ByDate) return reached;
  for (const MgtRow& row : db.RowsByDate("Mgt_Harvest_App", key.ExpID, key.RcID).Rows) {
    const int year = RowInteger(row, "Year");
    if (!IsMissingDate(year) && RowInteger(row, "DOY") == event.DOY &&
        year - YearShift == event.Year) {
      db.FirstApplicationOn(day, "Mgt_Harvest_App", RowDbnum(row));
      reached.push_back(RowDbnum(row));
    }
  }
  return reached;
}

bool YearShiftOn(MgtDb& db, const db::Recordset& ExpRs, const db::Recordset& RotationRs,
                 const DateRec& today, int& YearShift) {
  const std::vector<ShiftReference> refs = ReferencesOf(RotationRs);
  if (refs.empty()) {
    YearShift = 0;
    return true;
  }
  const std::string component =
      " for rotation component '" + GetFieldString(RotationRs, "Title") + "'";
  const ShiftReference* ref = nullptr;
  const ShiftReference* undated = nullptr;  // the first reference whose row holds no date
  std::int16_t year = -99, doy = -99;
  std::int64_t undatedRow = -1;
  for (const ShiftReference& candidate : refs) {
    std::vector<MgtRow> rows;
    try {
      rows = detail::ComponentRows(db, candidate.Table, detail::KeyOf(ExpRs, RotationRs));
    } catch (const std::exception& failure) {
      if (db.Quiet) throw;
      detail::ReportReadFailure(failure, "ComputeYearShift");
      return false;
    }
    if (rows.empty()) {
      if (candidate.MissingFatal == nullptr) {
        YearShift = 0;
        return true;
      }
      if (!db.Quiet) {
        const std::string text = candidate.MissingFatal;
        ReportError(true, text.substr(0, text.size() - 1) + component + "!");
      }
      return false;
    }
    year = RowInteger(rows[0], candidate.YearColumn);
    doy = RowInteger(rows[0], candidate.DoyColumn);
    if (!IsMissingDate(year) && !IsMissingDate(doy) && DayInItsYear(year, doy)) {
      ref = &candidate;
      break;
    }
    // A fallow's empty planting row dates nothing by design: no warning names it.
    const bool fallow = std::string(candidate.Table) == "Mgt_Planting" &&
                        PlantsNothingByDesign(detail::RowNumbers(rows[0]));
    if (undated == nullptr && !fallow) {
      undated = &candidate;
      undatedRow = detail::RowDbnum(rows[0]);
    }
  }
  if (ref == nullptr) {
    // Told once per run, not at every start of the component.
    if (undated != nullptr && !db.Quiet && db.FirstTelling(undated->Table, undatedRow, "shift"))
      ReportError(false, std::string("No date in the first row of ") + undated->Table +
                             ": rotation component not shifted [ComputeYearShift]");
    YearShift = 0;
    return true;
  }
  DateRec reference;
  SetDateFromYearDoy(year, doy, reference);
  const double span = reference.DateValue - today.DateValue;
  if (span < 0) {
    YearShift = year - today.Year - (doy > today.DOY ? 0 : 1);
  } else {
    YearShift = 0;
    if (span > 367 && !db.Quiet) {
      const std::string text = ref->FarAhead;  // "... start of rotation component."
      ReportError(false, text.substr(0, text.size() - 1) + " '" +
                             GetFieldString(RotationRs, "Title") + "'.");
    }
  }
  return true;
}

}  // namespace detail

void ComputeYearShift(MgtDb& db, const db::Recordset& ExpRs, const db::Recordset& RotationRs,
                      int& YearShift) {
  detail::YearShiftOn(db, ExpRs, RotationRs, CurrentDate, YearShift);
}

}  // namespace kelvo::data
