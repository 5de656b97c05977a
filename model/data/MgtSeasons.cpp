// The seasons of a run's rotation and what each did with the scheduled rows
// (see MgtSeasons.h).
#include "model/data/MgtSeasons.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>

#include "foundation/Calendar.h"
#include "model/data/MgtRules.h"

namespace kelvo::data {

namespace {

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

bool EndsEarly(SeasonEnd how) { return how != SeasonEnd::Harvest && how != SeasonEnd::LastDay; }

bool StopsUnforeseen(SeasonEnd how) { return EndsEarly(how) && how != SeasonEnd::Fatal; }

int SeasonLedger::TableId(const std::string& table) {
  const int id = FoundTableId(table);
  if (id >= 0) return id;
  tables_.push_back(table);
  return static_cast<int>(tables_.size()) - 1;
}

int SeasonLedger::FoundTableId(const std::string& table) const {
  for (std::size_t i = 0; i < tables_.size(); ++i)
    if (tables_[i] == table) return static_cast<int>(i);
  return -1;
}

void SeasonLedger::Begin(double RcID, const std::string& title, double start, bool afterHarvest,
                         int YearShift) {
  Season s;
  s.RcID = RcID;
  s.Title = title;
  s.Start = start;
  s.FirstDay = afterHarvest ? start + 1 : start;
  s.End = start;
  s.YearShift = YearShift;
  seasonsOf_[RcID].push_back(static_cast<int>(seasons_.size()));
  seasons_.push_back(std::move(s));
  open_ = true;
}

void SeasonLedger::Reached(const std::string& table, std::int64_t dbnum, double day) {
  const Key key{TableId(table), dbnum};
  std::vector<int>& in = reachedIn_[key];
  const int season = static_cast<int>(seasons_.size()) - 1;
  if (in.empty() || in.back() != season) in.push_back(season);
  reachedOn_.emplace(key, day);
}

void SeasonLedger::OutsideYear(const std::string& table, std::int64_t dbnum, int runYear) {
  if (!open_) return;
  const Key key{TableId(table), dbnum};
  const Season& s = seasons_.back();
  yearsWithoutDay_[key].push_back(
      {static_cast<int>(seasons_.size()) - 1, s.Start, runYear, s.YearShift != 0});
}

void SeasonLedger::LeftOutOfTheList(const std::string& table, std::int64_t dbnum) {
  leftOut_.insert({TableId(table), dbnum});
}

bool SeasonLedger::IsLeftOutOfTheList(const std::string& table, std::int64_t dbnum) const {
  return leftOut_.count({FoundTableId(table), dbnum}) > 0;
}

const std::vector<SeasonLedger::YearWithoutDay>& SeasonLedger::YearsWithoutDay(
    const std::string& table, std::int64_t dbnum) const {
  static const std::vector<YearWithoutDay> none;
  const auto it = yearsWithoutDay_.find({FoundTableId(table), dbnum});
  return it == yearsWithoutDay_.end() ? none : it->second;
}

void SeasonLedger::Abandon() {
  if (!open_) return;
  seasonsOf_[seasons_.back().RcID].pop_back();
  seasons_.pop_back();
  open_ = false;
}

void SeasonLedger::RunEnded(double lastDay, SeasonEnd how, double plannedLastDay) {
  runEnd_ = how;
  runLastDay_ = lastDay;
  plannedLastDay_ = plannedLastDay;
}

namespace {

double LastDayOfYear(int year) { return DateSerial(year, 12, 31); }

// The first year whose 31 December lies in [first, last] and which has no
// day 366; 0 when none.
int CommonYearEndWithin(double first, double last) {
  int year = 0, month = 0, day = 0;
  DateFromSerial(first, year, month, day);
  for (; LastDayOfYear(year) <= last; ++year)
    if (!IsLeapYear(year)) return year;
  return 0;
}

// The first day after `after` that is day `doy` of its year (a day 366 comes
// only in a leap year).
double NextDayOfYear(double after, int doy) {
  int year = 0, month = 0, day = 0;
  DateFromSerial(after, year, month, day);
  for (;; ++year)
    if ((doy <= 365 || IsLeapYear(year)) && DateSerial(year, 1, doy) > after)
      return DateSerial(year, 1, doy);
}

// Whether the run would have reached a row in the season an early end cut
// short (its miss `m`) had it gone on to its planned last day: a dated row
// on its day, a row of every year on the next day of its day of year, a row
// by days after planting that many days after the season's planting (any
// day after the end where the component plants automatically).
bool CutBeforeThePlannedEnd(const SeasonLedger& ledger, const LedgerRow& row, const RowMiss& m) {
  const double planned = ledger.PlannedLastDay();
  if (planned <= 0) return true;
  if (row.Code == 'D') {
    const std::optional<double> planted = ledger.PlantingDay(m.Season);
    return !planted || *planted + row.Dap <= planned;
  }
  const double day = m.Date > 0 ? m.Date : NextDayOfYear(ledger.RunLastDay(), row.Doy);
  return day <= planned;
}

}  // namespace

void SeasonLedger::End(double last, SeasonEnd how) {
  if (!open_) return;
  if (last < seasons_.back().FirstDay) {  // no day of its own: it missed nothing
    Abandon();
    return;
  }
  open_ = false;
  Season& s = seasons_.back();
  s.End = last;
  s.Ended = true;
  s.Harvested = how == SeasonEnd::Harvest;
}

bool SeasonLedger::WasReached(const std::string& table, std::int64_t dbnum) const {
  return reachedIn_.count({FoundTableId(table), dbnum}) > 0;
}

const std::vector<int>& SeasonLedger::ReachedIn(const std::string& table,
                                                std::int64_t dbnum) const {
  static const std::vector<int> none;
  const auto it = reachedIn_.find({FoundTableId(table), dbnum});
  return it == reachedIn_.end() ? none : it->second;
}

bool SeasonLedger::ReachedOn(const std::string& table, std::int64_t dbnum, double day) const {
  return reachedOn_.count({{FoundTableId(table), dbnum}, day}) > 0;
}

std::optional<double> SeasonLedger::PlantingDay(int season) const {
  const Season& s = seasons_[static_cast<std::size_t>(season)];
  const auto planting = plantings_.find(s.RcID);
  if (planting == plantings_.end()) return std::nullopt;
  const LedgerRow& row = planting->second;
  const Key key{FoundTableId(row.Table), row.Dbnum};
  const auto on = reachedOn_.lower_bound({key, s.FirstDay});
  if (on != reachedOn_.end() && on->first == key && on->second <= s.End) return on->second;
  const double day = row.Year >= 1 ? DateSerial(row.Year - s.YearShift, 1, row.Doy)
                                   : NextDayOfYear(runLastDay_, row.Doy);
  return day > runLastDay_ ? day : std::numeric_limits<double>::infinity();
}

std::vector<RowMiss> SeasonLedger::MissesOf(const LedgerRow& row) const {
  std::vector<RowMiss> misses;
  const auto of = seasonsOf_.find(row.RcID);
  const Key key{FoundTableId(row.Table), row.Dbnum};
  if (of == seasonsOf_.end() || leftOut_.count(key)) return misses;
  const auto reached = reachedIn_.find(key);
  const auto outside = yearsWithoutDay_.find(key);
  for (const int index : of->second) {
    const Season& s = seasons_[static_cast<std::size_t>(index)];
    if (!s.Ended) continue;
    if (reached != reachedIn_.end() &&
        std::binary_search(reached->second.begin(), reached->second.end(), index))
      continue;
    RowMiss miss;
    miss.Season = index;
    if (outside != yearsWithoutDay_.end()) {
      const auto year =
          std::find_if(outside->second.begin(), outside->second.end(),
                       [index](const YearWithoutDay& y) { return y.Season == index; });
      if (year != outside->second.end()) {
        miss.Kind = MissKind::OutsideYear;
        miss.RunYear = year->RunYear;
        miss.Moved = s.YearShift != 0;
        misses.push_back(miss);
        continue;
      }
    }
    if (row.Code != 'D' && row.Year >= 1) {
      miss.RunYear = row.Year - s.YearShift;
      miss.Moved = s.YearShift != 0;
      miss.Date = DateSerial(miss.RunYear, 1, row.Doy);  // the day of year of that year
      if (s.FirstDay > s.Start && miss.Date == s.Start)
        miss.Kind = MissKind::StartDay;
      else if (miss.Date >= s.FirstDay && !s.Harvested)
        miss.Cut = true;  // the run ended before its day
    } else if (const int common = row.Code != 'D' && row.Doy == 366
                                      ? CommonYearEndWithin(s.FirstDay, s.End)
                                      : 0;
               common != 0) {
      // A row of day 366 of every year in a season that ran past the end of
      // a year without that day.
      miss.Kind = MissKind::OutsideYear;
      miss.RunYear = common;
    } else {
      miss.Cut = !s.Harvested;  // every year or by days after planting: the run ended first
    }
    misses.push_back(miss);
  }
  return misses;
}

std::vector<RowGroup> RowGroups(const std::vector<LedgerRow>& rows) {
  std::vector<RowGroup> groups;
  std::unordered_map<std::string, std::size_t> byIdentity;
  for (const LedgerRow& row : rows) {
    const auto [it, added] = byIdentity.emplace(row.Identity, groups.size());
    if (added) groups.emplace_back();
    groups[it->second].Copies.push_back(&row);
  }
  return groups;
}

bool DatedAfter(const RowGroup& group, double lastDay) {
  for (const LedgerRow* copy : group.Copies)
    if (copy->Code == 'D' || !DatedAfterLastDay(copy->Year, copy->Doy, lastDay)) return false;
  return !group.Copies.empty();
}

bool MissKeepsSeasonOpen(const SeasonLedger& ledger, const RowMiss& m) {
  const Season& s = ledger.Seasons()[static_cast<std::size_t>(m.Season)];
  return m.Kind == MissKind::StartDay ||
         (m.Kind == MissKind::NotReached && !s.Harvested && m.Date > 0 && m.Date < s.FirstDay);
}

std::optional<RowTelling> TellingOf(const SeasonLedger& ledger, RowGroup group) {
  if (std::all_of(group.Copies.begin(), group.Copies.end(), [&](const LedgerRow* copy) {
        return ledger.IsLeftOutOfTheList(copy->Table, copy->Dbnum);
      }))
    return std::nullopt;
  const SeasonEnd end = ledger.RunEnd();
  const bool endCuts = end == SeasonEnd::LastDay || EndsEarly(end);
  const std::vector<Season>& seasons = ledger.Seasons();
  auto bySeason = [](const RowMiss& a, const RowMiss& b) { return a.Season < b.Season; };
  std::vector<int> appliedIn;
  for (const LedgerRow* copy : group.Copies) {
    const std::vector<int>& in = ledger.ReachedIn(copy->Table, copy->Dbnum);
    appliedIn.insert(appliedIn.end(), in.begin(), in.end());
  }
  std::sort(appliedIn.begin(), appliedIn.end());
  appliedIn.erase(std::unique(appliedIn.begin(), appliedIn.end()), appliedIn.end());
  // The seasons' own misses, and whether one lies before the run's end;
  // the misses of days the run ended before, and of those the ones the run
  // would have reached by its planned last day.
  std::vector<RowMiss> own, cut, cutInPlan;
  bool ownBeforeTheEnd = false;
  for (const LedgerRow* copy : group.Copies) {
    for (const RowMiss& m : ledger.MissesOf(*copy)) {
      if (m.Cut) {
        cut.push_back(m);
        if (EndsEarly(end) && CutBeforeThePlannedEnd(ledger, *copy, m)) cutInPlan.push_back(m);
        continue;
      }
      // A day after the run's last day is the run's end, whichever season missed it.
      const double day = m.Kind == MissKind::OutsideYear ? LastDayOfYear(m.RunYear) : m.Date;
      const bool late = endCuts && day > ledger.RunLastDay();
      if (!appliedIn.empty()) {
        // Applied on the same day by any component, or, for a row without
        // a day of its own, by another component: one row, applied.
        const double rc = seasons[static_cast<std::size_t>(m.Season)].RcID;
        const bool excused =
            std::any_of(group.Copies.begin(), group.Copies.end(), [&](const LedgerRow* c) {
              return m.Date > 0 ? ledger.ReachedOn(c->Table, c->Dbnum, m.Date)
                                : c->RcID != rc && ledger.WasReached(c->Table, c->Dbnum);
            });
        if (late || excused) continue;
      }
      own.push_back(m);
      ownBeforeTheEnd = ownBeforeTheEnd || !late;
    }
  }
  std::stable_sort(own.begin(), own.end(), bySeason);
  // A row told only where the run's end left it, never for a season's own
  // miss: a harvest row a season did not reach before the run's end (its
  // season ended by another row's harvest; a day 366 its year lacks, told
  // as the season's list is built) is not told here. The exceptions are the
  // misses by which a season never ends: a harvest row dated on the day its
  // component started (that day's management was the harvested
  // component's), and one dated before the first day of a season that no
  // harvest ended (the year shift left it behind the day its component
  // started, as a fallow's harvest row dated before the fallow starts): the
  // component stays in the field to the run's end.
  if (group.Copies.front()->RunEndOnly) {
    const auto neverEnds = [&](const RowMiss& m) { return MissKeepsSeasonOpen(ledger, m); };
    const bool seasonNeverEnds = std::any_of(own.begin(), own.end(), neverEnds);
    if (appliedIn.empty() && ownBeforeTheEnd && !seasonNeverEnds) return std::nullopt;
    own.erase(std::remove_if(own.begin(), own.end(),
                             [&](const RowMiss& m) {
                               return m.Kind == MissKind::OutsideYear ||
                                      (!neverEnds(m) && !(endCuts && m.Date > ledger.RunLastDay()));
                             }),
              own.end());
    if (!appliedIn.empty() && !EndsEarly(end) && !seasonNeverEnds) return std::nullopt;
  }
  RowTelling t;
  if (!appliedIn.empty()) {
    // A season an early end cut short did not apply the row either (a
    // later pass of a component the run started again), where the run would
    // have reached it by its planned last day (past it, the run's end would
    // not have reached it either): told with the seasons that missed it,
    // or, alone, with the rows the early end left.
    own.insert(own.end(), cutInPlan.begin(), cutInPlan.end());
    if (own.empty()) return std::nullopt;
    t.Told = Telling::NotInSeasons;
    t.EarlyEnd = std::all_of(own.begin(), own.end(), [](const RowMiss& m) { return m.Cut; });
    t.AppliedIn = std::move(appliedIn);
    std::stable_sort(own.begin(), own.end(), bySeason);
    group.Misses = std::move(own);
  } else if (ownBeforeTheEnd) {
    t.Told = Telling::NotApplied;
    group.Misses = std::move(own);
  } else if (EndsEarly(end) ||
             (end == SeasonEnd::LastDay &&
              (!(own.empty() && cut.empty()) || DatedAfter(group, ledger.RunLastDay())))) {
    // After an early end, also the rows of components that never started;
    // at the run's last day, those dated after it.
    t.Told = EndsEarly(end) ? Telling::AfterEarlyEnd : Telling::AfterLastDay;
    t.EarlyEnd = EndsEarly(end);
    own.insert(own.end(), cut.begin(), cut.end());
    std::stable_sort(own.begin(), own.end(), bySeason);
    group.Misses = std::move(own);
  } else if (end == SeasonEnd::LastDay &&
             std::none_of(group.Copies.begin(), group.Copies.end(),
                          [&](const LedgerRow* copy) { return ledger.Started(copy->RcID); })) {
    // The run reached its last day before any of the row's components
    // started.
    t.Told = Telling::BeforeItsSeason;
  } else {
    return std::nullopt;
  }
  t.Group = std::move(group);
  return t;
}

std::string CopiesWords(const RowGroup& group) {
  if (group.Copies.size() < 2) return {};
  std::vector<std::string> titles;
  for (std::size_t i = 1; i < group.Copies.size(); ++i)
    titles.push_back("'" + group.Copies[i]->Title + "'");
  return " (also in " + Listed(titles) + ")";
}

std::string RowDateWords(const LedgerRow& row) {
  if (row.Code == 'D') return DapWords(row.Dap);
  return DayWords(row.Year, row.Doy);
}

namespace {

// "its season(s) from A to B[ and from C to D]" when every season is of the
// component RcID (the one whose row the words are about), else "the
// season(s) of 'A' from ... and 'B' from ...", each item followed by its
// note.
std::string SeasonsWords(const SeasonLedger& ledger, const std::vector<int>& indices,
                         const std::vector<std::string>& notes, const std::string& possessive,
                         double RcID) {
  const std::vector<Season>& seasons = ledger.Seasons();
  bool oneComponent = true;
  for (int i : indices)
    oneComponent = oneComponent && seasons[static_cast<std::size_t>(i)].RcID == RcID;
  std::vector<std::string> items;
  for (std::size_t k = 0; k < indices.size(); ++k) {
    const Season& s = seasons[static_cast<std::size_t>(indices[k])];
    items.push_back((oneComponent ? std::string() : "'" + s.Title + "' ") + "from " +
                    DateTextOfSerial(s.Start) + " to " + DateTextOfSerial(s.End) + notes[k]);
  }
  const bool several = items.size() > 1;
  return (oneComponent ? possessive + (several ? " seasons " : " season ")
                       : std::string(several ? "the seasons of " : "the season of ")) +
         Listed(items);
}

}  // namespace

namespace {

// The year every season that missed a row moved it to, where each did and
// all moved it to the same year (the row's words then say it, after the
// row); nullopt otherwise.
std::optional<int> OneMove(const std::vector<RowMiss>& misses) {
  if (misses.empty()) return std::nullopt;
  const int year = misses.front().RunYear;
  for (const RowMiss& m : misses)
    if (m.Kind != MissKind::NotReached || !m.Moved || m.RunYear == 0 || m.RunYear != year)
      return std::nullopt;
  return year;
}

}  // namespace

std::string SeasonsMissedWords(const SeasonLedger& ledger, const std::vector<RowMiss>& misses,
                               const std::string& possessive, double RcID) {
  std::vector<int> indices;
  std::vector<std::string> notes;
  // Moved alike by every season, the row says where (MovedWords); else each
  // season that moved it says so.
  const bool saidOfTheRow = OneMove(misses).has_value();
  for (const RowMiss& m : misses) {
    std::string note;
    switch (m.Kind) {
      case MissKind::NotReached:
        if (m.Moved && m.RunYear != 0 && !saidOfTheRow)
          note = " (whose year shift moved the date to " + std::to_string(m.RunYear) + ")";
        break;
      case MissKind::OutsideYear:
        note = m.Moved ? " (whose year shift moved the date to " + std::to_string(m.RunYear) +
                             ", a year without that day)"
                       : " (" + std::to_string(m.RunYear) + " has no such day)";
        break;
      case MissKind::StartDay:
        note = " (dated on the day the component started, whose management was the harvested "
               "component's)";
        break;
    }
    indices.push_back(m.Season);
    notes.push_back(note);
  }
  return SeasonsWords(ledger, indices, notes, possessive, RcID);
}

std::string SeasonsAppliedWords(const SeasonLedger& ledger, const std::vector<int>& seasons,
                                const std::string& possessive, double RcID) {
  if (seasons.size() <= 2)
    return SeasonsWords(ledger, seasons, std::vector<std::string>(seasons.size()), possessive,
                        RcID);
  // Many seasons (a rotation run for decades): the first, and how many more.
  return SeasonsWords(ledger, {seasons.front()}, {std::string()}, possessive, RcID) + " and " +
         std::to_string(seasons.size() - 1) + " later ones";
}

std::string RunEndWords(const SeasonLedger& ledger, bool beforeTheRun) {
  const std::string day = DateTextOfSerial(ledger.RunLastDay());
  if (ledger.RunEnd() == SeasonEnd::Fatal)
    return std::string("the run, which ") + (beforeTheRun ? "ends" : "ended") +
           " with a fatal error on " + day;
  if (EndsEarly(ledger.RunEnd())) return "the run, " + EarlyEndWords(ledger);
  return RunLastDayWords(ledger.RunLastDay());
}

std::string RunLastDayWords(double lastDay) {
  return "the run, whose last day is " + DateTextOfSerial(lastDay);
}

std::string EarlyEndWords(const SeasonLedger& ledger) {
  const std::string day = DateTextOfSerial(ledger.RunLastDay());
  switch (ledger.RunEnd()) {
    case SeasonEnd::WeatherEnded:
      return "as it stopped on " + day + " when its weather data ended";
    case SeasonEnd::Cancelled:
      return "as it was cancelled on " + day;
    case SeasonEnd::Failed:
      return "as it stopped on " + day + " after a failure";
    case SeasonEnd::WeatherMissing:
      return "as it ended with a fatal error on " + day + ", a day without weather data";
    default:
      return "as it ended with a fatal error on " + day;
  }
}

std::string NotReachedWords(const SeasonLedger& ledger, const RowTelling& told,
                            const std::string& possessive, bool beforeTheRun) {
  if (told.Told == Telling::BeforeItsSeason)
    return std::string("the run, which ") + (beforeTheRun ? "ends" : "ended") + " on " +
           DateTextOfSerial(ledger.RunLastDay()) + " before the component's season";
  if (told.Told == Telling::NotApplied || told.Told == Telling::NotInSeasons)
    return SeasonsMissedWords(ledger, told.Group.Misses, possessive,
                              told.Group.Copies.front()->RcID);
  return RunEndWords(ledger, beforeTheRun);
}

std::string MovedWords(const RowTelling& told) {
  const bool ofRunEnd = told.EarlyEnd || told.Told == Telling::AfterLastDay ||
                        told.Told == Telling::AfterEarlyEnd;
  const std::vector<RowMiss>& misses = told.Group.Misses;
  if (!ofRunEnd) {
    // The seasons that missed the row: said of the row where they all moved
    // it to one year, else by each season (SeasonsMissedWords).
    if (told.Told != Telling::NotApplied && told.Told != Telling::NotInSeasons) return {};
    const std::optional<int> year = OneMove(misses);
    return year ? "moved to " + std::to_string(*year) + " by the year shift" : std::string();
  }
  if (misses.empty() || misses.front().Kind != MissKind::NotReached ||
      !misses.front().Moved || misses.front().RunYear == 0)
    return {};
  return "moved to " + std::to_string(misses.front().RunYear) + " by the year shift";
}

std::string EarlyEndRowWords(const SeasonLedger& ledger, const RowTelling& told, bool several) {
  std::string words;
  const auto cut = std::find_if(told.Group.Misses.begin(), told.Group.Misses.end(),
                                [](const RowMiss& m) { return m.Cut; });
  if (cut != told.Group.Misses.end())
    words = std::string(several ? ", in their season from " : ", in its season from ") +
            DateTextOfSerial(ledger.Seasons()[static_cast<std::size_t>(cut->Season)].Start);
  else
    words = several ? ", before their seasons" : ", before its season";
  if (told.Told == Telling::NotInSeasons)
    words += " (" +
             SeasonsAppliedWords(ledger, told.AppliedIn, "its", told.Group.Copies.front()->RcID) +
             (several ? " applied them)" : " applied it)");
  return words;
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
                 bool ofSeasons, bool ofStop) {
  if (Listener()) Listener()(RowTold{table, std::move(rows), fate, ofSeasons, ofStop});
}

}  // namespace kelvo::data
