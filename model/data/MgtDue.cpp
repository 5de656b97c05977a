// The due test of the day loop: which entries of a component's event list
// come due on a day (EventIsDueOn, DueEntries), their application in list
// order (ApplyDueEvents), and the harvest rows a due harvest entry reaches.
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/Calendar.h"
#include "foundation/FieldAccess.h"
#include "model/data/Management.h"
#include "model/data/MgtInt.h"

namespace kelvo::data {

using detail::ComponentKey;
using detail::RowInteger;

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

namespace detail {

std::vector<std::int64_t> HarvestRowsReached(MgtDb& db, const ComponentKey& key,
                                             const MgtEvent& event, int YearShift, double day) {
  std::vector<std::int64_t> reached;
  if (event.Kind != 'H' || !event.ByDate) return reached;
  for (const MgtRow& row : db.Reads.RowsByDate("Mgt_Harvest_App", key.ExpID, key.RcID).Rows) {
    const int year = RowInteger(row, "Year");
    if (!IsMissingDate(year) && RowInteger(row, "DOY") == event.DOY &&
        year - YearShift == event.Year) {
      db.FirstApplicationOn(day, "Mgt_Harvest_App", RowDbnum(row));
      reached.push_back(RowDbnum(row));
    }
  }
  return reached;
}

}  // namespace detail

}  // namespace kelvo::data
