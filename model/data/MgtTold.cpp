// What a run has told of its management rows (see MgtTold.h).
#include "model/data/MgtTold.h"

#include <utility>

namespace kelvo::data {

void MgtTold::NoteDayWithoutWater(const std::string& table, std::int64_t dbnum, double day,
                                  const std::function<std::string()>& told) {
  for (DaysWithoutWater& d : daysWithoutWater_) {
    if (d.Table != table || d.Dbnum != dbnum) continue;
    if (day != d.Last) {
      ++d.Days;
      d.BeforeLast = d.Last;
    }
    d.Last = day;
    return;
  }
  daysWithoutWater_.push_back({table, dbnum, told(), 1, day, day, 0});
}

void MgtTold::ForgetDayWithoutWater(double day) {
  for (auto d = daysWithoutWater_.begin(); d != daysWithoutWater_.end();) {
    if (d->Last != day) {
      ++d;
    } else if (d->Days <= 1) {
      d = daysWithoutWater_.erase(d);
    } else {
      --d->Days;
      d->Last = d->BeforeLast;
      d->BeforeLast = 0;
      ++d;
    }
  }
}

std::vector<MgtTold::DaysWithoutWater> MgtTold::TakeDaysWithoutWater() {
  return std::exchange(daysWithoutWater_, {});
}

bool MgtTold::First(const std::string& table, std::int64_t dbnum, const std::string& what) {
  return told_.insert(table + "|" + std::to_string(dbnum) + "|" + what).second;
}

}  // namespace kelvo::data
