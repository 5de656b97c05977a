// The event list of a rotation component, built from its management rows
// when it starts (BuildEventList: one entry per scheduled row, equal
// entries once, sorted by day of year by SortEvents), and the table of the
// scheduled kinds the run takes (ScheduledKinds, RunTakesTimingCode).
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/FieldAccess.h"
#include "foundation/Numeric.h"
#include "foundation/RunLog.h"
#include "model/data/DataInt.h"
#include "model/data/MgtListInt.h"

namespace kelvo::data {

using detail::ComponentKey;
using detail::RowInteger;

using detail::EntryKey;
using detail::HasLetter;
using detail::KindInfo;
using detail::kKinds;
using detail::Timing;
using detail::TimingOfCode;

namespace {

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

}  // namespace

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
      const MgtDb::IndexedRows& rows = db.Reads.RowsByDate(kind.Table, key.ExpID, key.RcID);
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
        db.Told.First("Rotation_Components", static_cast<std::int64_t>(key.RcID), "cap"))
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

}  // namespace kelvo::data
