// The seasons of a run's rotation and what each did with the scheduled rows
// (see MgtSeasons.h).
#include "model/data/MgtSeasons.h"

#include <algorithm>

#include "foundation/Calendar.h"

namespace kelvo::data {

namespace {

std::string DayTextOfSerial(double serial) {
  int year = 0, month = 0, day = 0;
  DateFromSerial(serial, year, month, day);
  return DateTextOf(year, month, day);
}

// "A", "A and B", "A, B and C".
std::string Listed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

RowToldListener& Listener() {
  static RowToldListener listener;
  return listener;
}

}  // namespace

void SeasonLedger::Begin(double RcID, const std::string& title, double start, bool afterHarvest,
                         int YearShift) {
  Season s;
  s.RcID = RcID;
  s.Title = title;
  s.Start = start;
  s.FirstDay = afterHarvest ? start + 1 : start;
  s.End = start;
  s.YearShift = YearShift;
  seasons_.push_back(std::move(s));
  open_ = true;
  reachedInSeason_.clear();
  outsideInSeason_.clear();
}

void SeasonLedger::Reached(const std::string& table, std::int64_t dbnum) {
  reachedInSeason_.emplace(table, dbnum);
  reached_.emplace(table, dbnum);
}

void SeasonLedger::OutsideYear(const std::string& table, std::int64_t dbnum, int runYear) {
  if (open_) outsideInSeason_[{table, dbnum}] = runYear;
}

void SeasonLedger::Abandon() {
  if (!open_) return;
  seasons_.pop_back();
  open_ = false;
}

void SeasonLedger::End(double last, bool harvested, const std::vector<LedgerRow>& rows) {
  if (!open_) return;
  open_ = false;
  Season& s = seasons_.back();
  if (last < s.FirstDay) {  // no day of its own: it missed nothing
    seasons_.pop_back();
    return;
  }
  s.End = last;
  const int index = static_cast<int>(seasons_.size()) - 1;
  for (const LedgerRow& row : rows) {
    if (row.RcID != s.RcID) continue;
    const Key key{row.Table, row.Dbnum};
    if (reachedInSeason_.count(key)) continue;
    RowMiss miss;
    miss.Season = index;
    if (const auto out = outsideInSeason_.find(key); out != outsideInSeason_.end()) {
      miss.Kind = MissKind::OutsideYear;
      miss.RunYear = out->second;
      misses_[key].push_back(miss);
      continue;
    }
    const bool dated = row.Code != 'D' && row.Year >= 1;
    if (dated) {
      miss.RunYear = row.Year - s.YearShift;
      DateRec d;
      SetDateFromYearDoy(miss.RunYear, row.Doy, d);
      if (s.FirstDay > s.Start && d.DateValue == s.Start) {
        miss.Kind = MissKind::StartDay;
      } else if (d.DateValue < s.FirstDay || harvested) {
        miss.Kind = MissKind::NotReached;
      } else {
        continue;  // the run ended before its day
      }
    } else if (!harvested) {
      continue;  // due every year or by days after planting: the run ended first
    }
    misses_[key].push_back(miss);
  }
}

bool SeasonLedger::WasReached(const std::string& table, std::int64_t dbnum) const {
  return reached_.count({table, dbnum}) > 0;
}

std::vector<RowMiss> SeasonLedger::MissesOf(const LedgerRow& row) const {
  const auto it = misses_.find({row.Table, row.Dbnum});
  return it == misses_.end() ? std::vector<RowMiss>{} : it->second;
}

std::vector<RowGroup> RowGroups(const std::vector<LedgerRow>& rows) {
  std::vector<RowGroup> groups;
  std::map<std::string, std::size_t> byIdentity;
  for (const LedgerRow& row : rows) {
    const auto [it, added] = byIdentity.emplace(row.Identity, groups.size());
    if (added) groups.emplace_back();
    groups[it->second].Copies.push_back(&row);
  }
  return groups;
}

std::vector<RowGroup> RowsNotApplied(const SeasonLedger& ledger,
                                     const std::vector<LedgerRow>& rows) {
  std::vector<RowGroup> told;
  for (RowGroup& group : RowGroups(rows)) {
    const bool applied = std::any_of(group.Copies.begin(), group.Copies.end(),
                                     [&](const LedgerRow* r) {
                                       return ledger.WasReached(r->Table, r->Dbnum);
                                     });
    if (applied) continue;
    for (const LedgerRow* copy : group.Copies) {
      const std::vector<RowMiss> misses = ledger.MissesOf(*copy);
      group.Misses.insert(group.Misses.end(), misses.begin(), misses.end());
    }
    if (group.Misses.empty()) continue;
    std::stable_sort(group.Misses.begin(), group.Misses.end(),
                     [](const RowMiss& a, const RowMiss& b) { return a.Season < b.Season; });
    told.push_back(std::move(group));
  }
  return told;
}

std::string CopiesWords(const RowGroup& group) {
  if (group.Copies.size() < 2) return {};
  std::vector<std::string> titles;
  for (std::size_t i = 1; i < group.Copies.size(); ++i)
    titles.push_back("'" + group.Copies[i]->Title + "'");
  return " (also in " + Listed(titles) + ")";
}

std::string RowDateWords(const LedgerRow& row) {
  if (row.Code == 'D') return std::to_string(row.Dap) + " days after planting";
  return "day " + std::to_string(row.Doy) +
         (row.Year >= 1 ? " of " + std::to_string(row.Year) : std::string());
}

std::string SeasonsMissedWords(const SeasonLedger& ledger, const std::vector<RowMiss>& misses,
                               const std::string& possessive) {
  const std::vector<Season>& seasons = ledger.Seasons();
  bool oneComponent = true;
  for (const RowMiss& m : misses)
    oneComponent = oneComponent && seasons[m.Season].RcID == seasons[misses.front().Season].RcID;
  std::vector<std::string> items;
  for (const RowMiss& m : misses) {
    const Season& s = seasons[static_cast<std::size_t>(m.Season)];
    std::string item = (oneComponent ? std::string() : "'" + s.Title + "' ") + "from " +
                       DayTextOfSerial(s.Start) + " to " + DayTextOfSerial(s.End);
    switch (m.Kind) {
      case MissKind::NotReached:
        if (s.YearShift != 0 && m.RunYear != 0)
          item += " (moved to " + std::to_string(m.RunYear) + " by the year shift)";
        break;
      case MissKind::OutsideYear:
        item += s.YearShift != 0 ? " (moved to " + std::to_string(m.RunYear) +
                                       " by the year shift, a year without that day)"
                                 : " (" + std::to_string(m.RunYear) + " has no such day)";
        break;
      case MissKind::StartDay:
        item += " (dated on the day the component started, whose management was the harvested "
                "component's)";
        break;
    }
    items.push_back(item);
  }
  const bool several = items.size() > 1;
  return (oneComponent ? possessive + (several ? " seasons " : " season ")
                       : std::string(several ? "the seasons of " : "the season of ")) +
         Listed(items);
}

std::string MissedField(const SeasonLedger& ledger, const RowMiss& miss, const LedgerRow& row) {
  if (row.Code == 'D') return "DAP";
  if (miss.Kind != MissKind::NotReached || row.Year < 1) return "DOY";
  const Season& s = ledger.Seasons()[static_cast<std::size_t>(miss.Season)];
  int endYear = 0, startYear = 0, month = 0, day = 0;
  DateFromSerial(s.End, endYear, month, day);
  DateFromSerial(s.FirstDay, startYear, month, day);
  DateRec date;
  SetDateFromYearDoy(miss.RunYear, row.Doy, date);
  const bool late = date.DateValue > s.End;
  return (late ? miss.RunYear > endYear : miss.RunYear < startYear) ? "Year" : "DOY";
}

void SetRowToldListener(RowToldListener listener) { Listener() = std::move(listener); }

void NoteRowTold(const std::string& table, std::vector<std::int64_t> rows, RowFate fate,
                 bool ofSeasons) {
  if (Listener()) Listener()(RowTold{table, std::move(rows), fate, ofSeasons});
}

}  // namespace kelvo::data
