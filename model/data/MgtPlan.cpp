// The seasons of an experiment's rotation worked out before a run (see
// MgtPlan.h): the run's year shift, event list, due test and row selection
// walked over the days without a crop.
#include "model/data/MgtPlan.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>

#include "foundation/FieldAccess.h"
#include "foundation/IrrigationMethods.h"
#include "foundation/Numeric.h"
#include "foundation/TimingCodes.h"
#include "model/data/Management.h"
#include "model/data/MgtInt.h"
#include "model/data/MgtTables.h"
#include "platform/db/Recordset.h"

namespace kelvo::data {

namespace {

DateRec NextDay(const DateRec& day) {
  int year = 0, month = 0, d = 0;
  DateFromSerial(day.DateValue + 1, year, month, d);
  DateRec next;
  SetDateFromYearDoy(year, DayOfYear(year, month, static_cast<std::int16_t>(d)), next);
  return next;
}

// Why the end of the component's season depends on the crop (empty: the
// rows fix it): the automatic management the run tries each day.
std::string CropDecides(const db::Recordset& RotationRs) {
  if (detail::TimingCode(RotationRs, "IPltI") == "A") return "it is planted automatically";
  const std::string harvest = detail::TimingCode(RotationRs, "IHarI");
  if (harvest == "M") return "it is harvested when its crop matures";
  if (harvest == "A") return "it is harvested automatically after its crop matures";
  return {};
}

// Whether the automatic management the component's codes ask for ends the
// run on its first day, whatever the crop: a table it reads without its row,
// or whose row the run's own automatic management refuses
// (detail::JudgeAutomaticRow).
bool AutomaticManagementEndsRun(MgtDb& db, const detail::ComponentKey& key,
                                const db::Recordset& RotationRs) {
  auto refused = [&](const char* table) {
    const auto rows = detail::ComponentRows(db, table, key);
    return rows.empty() || detail::JudgeAutomaticRow(table, rows[0]).EndsRun();
  };
  return (RunIrrigatesAutomatically(detail::TimingCode(RotationRs, "IIrrI")) &&
          refused(kIrrigationAutoTable)) ||
         (detail::TimingCode(RotationRs, "IHarI") == "A" && refused(kHarvestAutoTable)) ||
         (detail::TimingCode(RotationRs, "IPltI") == "A" && refused(kPlantingAutoTable));
}

// The walk over the seasons; false when it stopped at a season whose end only
// the run knows (openWhy says why).
struct Walk {
  MgtDb& db;
  const db::Recordset& ExpRs;
  db::Recordset& RotationRs;
  const DateRec& end;
  const std::vector<LedgerRow>& rows;
  std::string openComponent, openFrom, openWhy;
  std::set<double> started;  // the components (RcID) whose season began
  double openRcID = 0;
  // How the run ends, when the walk reaches it: after managing lastDay (none:
  // the run ends before it manages a day).
  SeasonEnd how = SeasonEnd::LastDay;
  double lastDay = 0;
  bool managed = false;

  // The run ends with a fatal error after managing `day`.
  void Fatal(double day) {
    how = SeasonEnd::Fatal;
    lastDay = day;
  }

  // One season from `today`; the day it ended by its harvest in `harvestDay`.
  // False when the run ends (or only the run knows) within it.
  bool Season(const DateRec& today, bool afterHarvest, DateRec& harvestDay) {
    started.insert(GetFieldDouble(RotationRs, "RcID"));
    int shift = 0;
    if (!detail::YearShiftOn(db, ExpRs, RotationRs, today, shift)) {  // fatal
      Fatal(today.DateValue);
      return false;
    }
    const std::string title = GetFieldString(RotationRs, "Title");
    db.Seasons.Begin(GetFieldDouble(RotationRs, "RcID"), title, today.DateValue, afterHarvest,
                     shift);
    MgtEventList list;
    if (!detail::BuildEntries(list, RotationRs, db, ExpRs, shift)) {  // fatal harvest code
      // The run ends as the component starts: on the run's first day its
      // season holds the rows it never reached; after a harvest it has no
      // day of its own.
      Fatal(today.DateValue);
      db.Seasons.End(today.DateValue, how);
      managed = true;
      return false;
    }
    const detail::ComponentKey key = detail::KeyOf(ExpRs, RotationRs);
    const bool endsFirstDay = AutomaticManagementEndsRun(db, key, RotationRs);
    if (const std::string why = CropDecides(RotationRs); !why.empty() && !endsFirstDay) {
      openComponent = title;
      openRcID = GetFieldDouble(RotationRs, "RcID");
      openFrom = today.DateText;
      openWhy = why;
      return false;  // the season stays open: what it misses, only the run knows
    }
    const DueEntries due(list);
    // The kinds whose rows the run applies by the rows it selects each day,
    // with the component's code for each.
    std::map<char, std::pair<const char*, std::string>> selected;
    for (const char kind : {'I', 'F', 'R', 'T'}) {
      const ScheduledKind k = ScheduledKindOf(kind);
      selected[kind] = {k.Table, detail::TimingCode(RotationRs, k.CodeColumn)};
    }
    DateRec day = afterHarvest ? NextDay(today) : today;
    int DAP = -1;
    bool harvested = false;
    bool ends = endsFirstDay;
    while (day.DateValue < end.DateValue) {
      const int shiftedYear = day.Year + shift;
      ApplyDueEvents(list, due, DAP, day, [&](const MgtEvent& e) {
        switch (e.Kind) {
          case 'P': {
            const auto planting = detail::ComponentRows(db, "Mgt_Planting", key);
            if (planting.empty() ||
                !db.FirstApplicationOn(day.DateValue, "Mgt_Planting",
                                       detail::RowDbnum(planting[0])))
              break;
            if (detail::PlantingEndsRun(planting[0])) ends = true;
            DAP = 0;
            break;
          }
          case 'H':
            detail::HarvestRowsReached(db, key, e, shift, day.DateValue);
            harvested = true;
            break;
          default:
            // The rows the run would apply today reach their season.
            if (const auto it = selected.find(e.Kind); it != selected.end())
              detail::RowsDueOn(db, it->second.first, key, it->second.second, day, shiftedYear,
                                DAP);
            break;
        }
      });
      managed = true;
      if (ends) {
        Fatal(day.DateValue);
        db.Seasons.End(day.DateValue, how);
        return false;
      }
      if (harvested) {
        db.Seasons.End(day.DateValue, SeasonEnd::Harvest);
        harvestDay = day;
        return true;
      }
      if (DAP >= 0) ++DAP;
      day = NextDay(day);
    }
    how = SeasonEnd::LastDay;
    lastDay = RunLastDayOf(end.DateValue);
    db.Seasons.End(lastDay, how);
    return false;
  }

  // The seasons from the run's start; false when only the run knows the rest.
  bool Run(const DateRec& start) {
    if (RotationRs.Eof()) return true;  // no component: the run ends at once
    DateRec today = start;
    bool afterHarvest = false;
    while (today.DateValue < end.DateValue) {
      DateRec harvestDay;
      if (!Season(today, afterHarvest, harvestDay)) return openWhy.empty();
      today = harvestDay;
      afterHarvest = true;
      RotationRs.MoveNext();
      if (RotationRs.Eof()) RotationRs.MoveFirst();
    }
    return true;
  }
};

// The harvest rows whose day 366 each season's year shift decides
// (JudgeRowDates: ShiftDecides) of the components that harvest on their
// rows' dates.
std::vector<std::int64_t> HarvestRowsOnDay366(MgtDb& db, double ExpID) {
  std::vector<std::int64_t> found;
  const auto rotation = db.Reads.Rows(
      db.Reads.Xdb,
      "SELECT * FROM [Rotation_Components] WHERE [ExpID] = ? ORDER BY [OrderNum], [dbnum]", {ExpID});
  for (const MgtRow& comp : rotation) {
    const std::string code = UpperCase(detail::RowString(comp, "IHarI"));
    if (!CodeIsOneOf(code, {kHarvestCodesDated})) continue;
    for (const MgtRow& row :
         db.Reads.RowsByDate("Mgt_Harvest_App", ExpID, detail::RowDouble(comp, "RcID")).Rows) {
      const DateVerdict v =
          JudgeRowDates('H', code[0], detail::RowInteger(row, "Year"),
                        detail::RowInteger(row, "DOY"), detail::RowInteger(row, "DAP"),
                        std::nullopt);
      if (v.Problem == DateProblem::None && v.ShiftDecides) found.push_back(detail::RowDbnum(row));
    }
  }
  return found;
}

// The first season whose year shift moved a day 366 into a year without
// it, after "lies outside its year in ": "the component's season from
// 31-DEC-1992 (whose year shift moved the date to 1993, a year without that
// day)",
// "... from 01-JAN-1991 (1991 has no such day)".
std::string SeasonWithoutDayWords(const SeasonLedger::YearWithoutDay& year) {
  int y = 0, month = 0, day = 0;
  DateFromSerial(year.SeasonStart, y, month, day);
  return "the component's season from " + DateTextOf(y, month, day) +
         (year.Moved ? " (whose year shift moved the date to " + std::to_string(year.RunYear) +
                           ", a year without that day)"
                     : " (" + std::to_string(year.RunYear) + " has no such day)");
}

}  // namespace

RotationPlan::RotationPlan(db::Connection& xdb, double ExpID, const DateRec& start,
                           const DateRec& end) {
  MgtDb db(xdb, xdb, xdb);
  db.Quiet = true;
  db.LastDay = RunLastDayOf(end.DateValue);
  db::Recordset ExpRs(xdb, "SELECT * FROM [Experiments] WHERE [ExpID] = ? ORDER BY [dbnum]",
                      {db::Value(ExpID)});
  db::Recordset RotationRs(
      xdb, "SELECT * FROM [Rotation_Components] WHERE [ExpID] = ? ORDER BY [OrderNum], [dbnum]",
      {db::Value(ExpID)});
  const std::vector<LedgerRow>& rows = db.FollowedRows(ExpID);
  for (const MgtRow& comp : db.Reads.Rows(xdb,
                                    "SELECT * FROM [Rotation_Components] WHERE [ExpID] = ? "
                                    "ORDER BY [OrderNum], [dbnum]",
                                    {ExpID})) {
    const auto codeOf = [&comp](const char* column) { return detail::RowString(comp, column); };
    for (const RowsOverTheCap::Row& row :
         db.OverTheCap(ExpID, detail::RowDouble(comp, "RcID"), codeOf).Rows)
      overTheCap_.emplace(row.Table, row.Dbnum);
  }
  Walk walk{db, ExpRs, RotationRs, end, rows, {}, {}, {}, {}};
  complete_ = walk.Run(start);
  started_ = std::move(walk.started);
  openComponent_ = walk.openComponent;
  openRcID_ = walk.openRcID;
  openFrom_ = walk.openFrom;
  openWhy_ = walk.openWhy;

  // What the run tells at its end, as the run works it out, group by
  // group; a run that manages no day tells nothing.
  const bool tells = complete_ && walk.managed;
  if (tells) db.Seasons.RunEnded(walk.lastDay, walk.how, RunLastDayOf(end.DateValue));
  const std::string possessive = "the component's";
  // The run's last day, which the experiment's years fix.
  const double lastDay = RunLastDayOf(end.DateValue);
  for (const RowGroup& group : RowGroups(rows)) {
    const LedgerRow& first = *group.Copies.front();
    RowVerdict v;
    bool reached = false;
    for (const LedgerRow* copy : group.Copies) {
      v.copies.push_back(copy->Dbnum);
      reached = reached || db.Seasons.WasReached(copy->Table, copy->Dbnum);
    }
    const std::optional<RowTelling> told = tells ? TellingOf(db.Seasons, group) : std::nullopt;
    const RowTelling* t = told ? &*told : nullptr;
    if (t && t->Told != Telling::NotInSeasons) {
      v.verdict = Verdict::NotApplied;
      v.seasons = NotReachedWords(db.Seasons, *t, possessive, true);
      v.ofRunEnd = t->Told != Telling::NotApplied;
      v.moved = MovedWords(*t);
      const std::vector<RowMiss>& misses = t->Group.Misses;
      if (misses.empty())
        v.field = first.Code == 'D' ? "DAP" : "DOY";
      else
        v.field = MissedField(db.Seasons, misses.front(), first);
    } else if (!complete_ && !reached && DatedAfter(group, lastDay)) {
      // Whatever the seasons only the run knows, no year shift moves a row
      // dated after the run's last day back into the run.
      v.verdict = Verdict::NotApplied;
      v.seasons = RunLastDayWords(lastDay);
      v.ofRunEnd = true;
      v.field = "Year";
    } else if (reached) {
      v.verdict = Verdict::Applied;
      if (t) {
        v.notInSeasons = NotReachedWords(db.Seasons, *t, possessive, true);
        v.moved = MovedWords(*t);
        v.notInField = MissedField(db.Seasons, t->Group.Misses.front(), first);
        v.appliedIn = SeasonsAppliedWords(db.Seasons, t->AppliedIn, possessive, first.RcID);
      }
    } else if (!complete_) {
      v.verdict = Verdict::Unknown;
    } else {
      v.verdict = Verdict::Untold;
    }
    // A harvest row is judged here only where the run's end leaves it (the
    // validation judges its own dates), or where a season never ends by it
    // (MissKeepsSeasonOpen), told for that season as the run tells it.
    const bool keepsOpen =
        t && std::any_of(t->Group.Misses.begin(), t->Group.Misses.end(),
                         [&](const RowMiss& m) { return MissKeepsSeasonOpen(db.Seasons, m); });
    if (first.RunEndOnly && !v.ofRunEnd && v.notInSeasons.empty() && !keepsOpen) {
      const bool unknown = v.verdict == Verdict::Unknown;
      v = RowVerdict{};
      v.verdict = unknown ? Verdict::Unknown : Verdict::NotFollowed;
      for (const LedgerRow* copy : group.Copies) v.copies.push_back(copy->Dbnum);
    }
    for (const LedgerRow* copy : group.Copies) {
      RowVerdict own = v;
      own.names = copy == group.Copies.front();
      verdicts_[{copy->Table, copy->Dbnum}] = own;
      // Where only the run knows the seasons, a later one may also miss a
      // row an earlier one applied.
      if (!complete_ && v.verdict != Verdict::NotApplied)
        unknown_.emplace_back(copy->Table, copy->Dbnum);
    }
  }
  // A harvest row on day 366: the run tells it, once, when it builds the
  // list of the first season whose year lacks the day.
  for (const std::int64_t dbnum : HarvestRowsOnDay366(db, ExpID)) {
    const auto& years = db.Seasons.YearsWithoutDay("Mgt_Harvest_App", dbnum);
    if (years.empty()) {
      if (!complete_) unknown_.emplace_back("Mgt_Harvest_App", dbnum);
      continue;
    }
    RowVerdict v;
    v.verdict = Verdict::NotApplied;
    v.names = true;
    v.seasons = SeasonWithoutDayWords(years.front());
    v.field = "DOY";
    v.copies = {dbnum};
    verdicts_[{"Mgt_Harvest_App", dbnum}] = std::move(v);
  }
}

RotationPlan::Start RotationPlan::StartsComponent(double RcID) const {
  if (started_.count(RcID)) return Start::Yes;
  return complete_ ? Start::No : Start::Unknown;
}

RotationPlan::RowVerdict RotationPlan::Of(const std::string& table, std::int64_t dbnum) const {
  const auto it = verdicts_.find({table, dbnum});
  return it == verdicts_.end() ? RowVerdict{} : it->second;
}

}  // namespace kelvo::data
