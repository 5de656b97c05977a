// The seasons of an experiment's rotation worked out before a run (see
// MgtPlan.h): the run's year shift, event list, due test and row selection
// walked over the days without a crop.
#include "model/data/MgtPlan.h"

#include <algorithm>
#include <memory>
#include <set>

#include "foundation/FieldAccess.h"
#include "foundation/IrrigationMethods.h"
#include "foundation/Numeric.h"
#include "model/data/Management.h"
#include "model/data/MgtInt.h"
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
          refused("Mgt_Irrigation_Auto")) ||
         (detail::TimingCode(RotationRs, "IHarI") == "A" && refused("Mgt_Harvest_Auto")) ||
         (detail::TimingCode(RotationRs, "IPltI") == "A" && refused("Mgt_Planting_Auto"));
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

  // One season from `today`; the day it ended by its harvest in `harvestDay`.
  // False when the run ends (or only the run knows) within it.
  bool Season(const DateRec& today, bool afterHarvest, DateRec& harvestDay) {
    started.insert(GetFieldDouble(RotationRs, "RcID"));
    int shift = 0;
    if (!detail::YearShiftOn(db, ExpRs, RotationRs, today, shift)) return false;  // fatal
    const std::string title = GetFieldString(RotationRs, "Title");
    db.Seasons.Begin(GetFieldDouble(RotationRs, "RcID"), title, today.DateValue, afterHarvest,
                     shift);
    MgtEventList list;
    if (!detail::BuildEntries(list, RotationRs, db, ExpRs, shift)) {  // fatal harvest code
      db.Seasons.Abandon();
      return false;
    }
    const detail::ComponentKey key = detail::KeyOf(ExpRs, RotationRs);
    const bool endsFirstDay = AutomaticManagementEndsRun(db, key, RotationRs);
    if (const std::string why = CropDecides(RotationRs); !why.empty() && !endsFirstDay) {
      openComponent = title;
      openFrom = today.DateText;
      openWhy = why;
      return false;  // the season stays open: what it misses, only the run knows
    }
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
      ApplyDueEvents(list, DAP, day, [&](const MgtEvent& e) {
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
          case 'H': harvested = true; break;
          default:
            // The rows the run would apply today reach their season.
            if (const auto it = selected.find(e.Kind); it != selected.end())
              detail::RowsDueOn(db, it->second.first, key, it->second.second, day, shiftedYear,
                                DAP);
            break;
        }
      });
      if (ends) {
        db.Seasons.End(day.DateValue, false, rows);
        return false;
      }
      if (harvested) {
        db.Seasons.End(day.DateValue, true, rows);
        harvestDay = day;
        return true;
      }
      if (DAP >= 0) ++DAP;
      day = NextDay(day);
    }
    db.Seasons.End(end.DateValue - 1, false, rows);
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

}  // namespace

RotationPlan::RotationPlan(db::Connection& xdb, double ExpID, const DateRec& start,
                           const DateRec& end) {
  MgtDb db(xdb, xdb, xdb);
  db.Quiet = true;
  db::Recordset ExpRs(xdb, "SELECT * FROM [Experiments] WHERE [ExpID] = ? ORDER BY [dbnum]",
                      {db::Value(ExpID)});
  db::Recordset RotationRs(
      xdb, "SELECT * FROM [Rotation_Components] WHERE [ExpID] = ? ORDER BY [OrderNum], [dbnum]",
      {db::Value(ExpID)});
  const std::vector<LedgerRow>& rows = db.FollowedRows(ExpID);
  Walk walk{db, ExpRs, RotationRs, end, rows, {}, {}, {}, {}};
  complete_ = walk.Run(start);
  started_ = std::move(walk.started);
  openComponent_ = walk.openComponent;
  openFrom_ = walk.openFrom;
  openWhy_ = walk.openWhy;

  for (const RowGroup& group : RowGroups(rows)) {
    RowVerdict v;
    std::vector<RowMiss> misses;
    bool reached = false;
    for (const LedgerRow* copy : group.Copies) {
      v.copies.push_back(copy->Dbnum);
      reached = reached || db.Seasons.WasReached(copy->Table, copy->Dbnum);
      const std::vector<RowMiss> m = db.Seasons.MissesOf(*copy);
      misses.insert(misses.end(), m.begin(), m.end());
    }
    std::stable_sort(misses.begin(), misses.end(),
                     [](const RowMiss& a, const RowMiss& b) { return a.Season < b.Season; });
    if (reached) {
      v.verdict = Verdict::Applied;
    } else if (!complete_) {
      v.verdict = Verdict::Unknown;
    } else if (misses.empty()) {
      v.verdict = Verdict::Untold;
    } else {
      v.verdict = Verdict::NotApplied;
      v.seasons = SeasonsMissedWords(db.Seasons, misses, "the component's");
      v.field = MissedField(db.Seasons, misses.front(), *group.Copies.front());
    }
    for (const LedgerRow* copy : group.Copies) {
      RowVerdict own = v;
      own.names = copy == group.Copies.front();
      verdicts_[{copy->Table, copy->Dbnum}] = own;
      if (v.verdict == Verdict::Unknown) unknown_.emplace_back(copy->Table, copy->Dbnum);
    }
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
