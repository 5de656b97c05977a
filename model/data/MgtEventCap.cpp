// The cap on a component's event list (kMaxMgtEvents): which rows the list
// cannot hold (MgtDb::OverTheCap) and the one line, per run, that tells them.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/FieldAccess.h"
#include "foundation/RunLog.h"
#include "model/data/MgtListInt.h"

namespace kelvo::data {

using detail::ComponentKey;
using detail::RowInteger;

using detail::AfterLastDay;
using detail::EntryKey;
using detail::KeyOfEntry;
using detail::KindInfo;
using detail::kKinds;
using detail::StoredEntryOf;
using detail::Timing;
using detail::TimingOfCode;

namespace {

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
  if (!dated) return DapWords(d.Dap);
  if (IsMissingDate(d.Doy)) return "no day of year";
  return DayWords(d.Year, d.Doy);
}

}  // namespace

namespace detail {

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

}  // namespace detail

const RowsOverTheCap& MgtDb::OverTheCap(double ExpID, double RcID,
                                        const std::function<std::string(const char*)>& codeOf) {
  const std::int64_t changes = Reads.Xdb.TotalChanges();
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
    const IndexedRows& table = Reads.RowsByDate(kind.Table, ExpID, RcID);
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
      const IndexedRows& table = Reads.RowsByDate(r.Kind->Table, ExpID, RcID);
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

}  // namespace kelvo::data
