// The scheduled kinds of management (their tables, timing columns and
// messages) and the entry one row gives in its component's event list,
// shared by the event list (MgtEventList.cpp), its cap (MgtEventCap.cpp),
// the entry of one row (MgtEntries.cpp) and the rows the seasons follow
// (MgtRowsNotApplied.cpp). Internal to the management sources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

#include "foundation/RunLog.h"
#include "foundation/TimingCodes.h"
#include "model/data/Management.h"
#include "model/data/MgtInt.h"
#include "model/data/MgtRules.h"
#include "model/data/MgtSeasons.h"
#include "model/data/MgtTables.h"

namespace kelvo::data::detail {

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

inline constexpr KindInfo kKinds[] = {
    {'P', "Planting", kMgtTablePages[0].Scheduled, "IPltI", kPlantingCodesWithoutRows, kPlantingCodesDated, "",
     "Planting management of rotation component '%' not identified: NULL",
     "Planting management of rotation component '%' not identified: "},
    {'I', "Irrigation", kMgtTablePages[1].Scheduled, "IIrrI", "AFN", "RY", "D",
     "Irrigation management not identified: NULL", "Irrigation management not identified: "},
    {'F', "Fertilizer", kMgtTablePages[2].Scheduled, "IFerI", "AFN", "RY", "D",
     "No Fertilizer management identified: NULL", "Fertilizer management not identified: "},
    {'R', "Residue", kMgtTablePages[3].Scheduled, "IResI", "AFN", "RY", "D",
     "No residue management identified: NULL", "Residue management not identified: "},
    {'T', "Tillage", kMgtTablePages[4].Scheduled, "ITilI", "AN", "RY", "D",
     "Tillage code not identified: NULL", "Tillage code not identified:  "},
    {'E', "Environment modification", kMgtTablePages[5].Scheduled, nullptr, "", "", "", "", ""},
    {'H', "Harvest", kMgtTablePages[6].Scheduled, "IHarI", kHarvestCodesWithoutRows, kHarvestCodesDated,
     kHarvestCodesByDap, "Harvest code not identified: NULL", "Harvest code not identified: "},
};
static_assert([] {
  for (std::size_t i = 0; i < std::size(kKinds); ++i)
    if (std::size(kKinds) != std::size(kMgtTablePages) || kKinds[i].Kind != kMgtTablePages[i].Kind)
      return false;
  return true;
}(), "one scheduled kind per management page, in the pages' order");

// Whether `letter` (one letter) is one of `letters`.
inline bool HasLetter(const char* letters, const std::string& letter) {
  return letter.size() == 1 && std::string(letters).find(letter[0]) != std::string::npos;
}

// The timing of a kind by the component's code for it (as GetFieldString
// reads it, "-" when missing) and the code's first letter, upper-cased.
Timing TimingOfCode(const KindInfo& kind, const std::string& code, std::string& letter);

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
    if (Db.Quiet || !Db.Told.First(Kind.Table, detail::RowDbnum(Row), what)) return false;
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
bool EntryOf(const RowInBuild& r, Timing timing, const std::string& letter, MgtEvent& e);

// An entry as EventExists compares it (Kind, DAP, DOY, Year), in one
// number, so that the entries of a list being built are found without
// searching the list again for every row of a component of many rows.
using EntryKey = std::uint64_t;
EntryKey KeyOfEntry(const MgtEvent& e);

// The entry a row takes a place in the list by, whatever the season: the
// entry it gives (EntryOf) with its stored year, not moved by a year shift,
// which moves every year alike; nullopt for a row that gives no entry in any
// season (a fallow's empty planting row, a day no year has). A day 366 that
// a season's shift moves into a year without it keeps its place.
std::optional<MgtEvent> StoredEntryOf(const KindInfo& kind, Timing timing,
                                      const std::string& letter, const MgtRow& row,
                                      const MgtDb::IndexedRows::Dates& d);

// Whether a dated entry with a year lies after `lastDay` (a day serial; 0:
// not known). A year shift only ever moves a row later, so no season of a
// run whose last day that is reaches such an entry: it takes no place in
// the list.
bool AfterLastDay(const MgtEvent& e, double lastDay);

// The line that tells, once per run, the rows of a component its event
// list cannot hold, runs of consecutive rows of a table as one: "Rows of
// rotation component 'Maize' past the 32767 management events its event
// list holds, not applied: Irrigation rows, 3 from day 200 of 2070 (row
// 32767) to day 202 of 2070 (row 32769); Fertilizer row 1: day 60 of 1982
// [BuildEventList]". Each row is heard as not applied.
void TellOverTheCap(const RowsOverTheCap& over, const std::string& title);

}  // namespace kelvo::data::detail
