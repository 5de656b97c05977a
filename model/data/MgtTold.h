// What a run has told of its management rows, kept for the run so that each
// thing is told once whatever number of seasons or days meet it again: a
// row's warnings, the rows refused wherever they came due, and the days an
// irrigation method the model does not use added no water (told at the
// run's end). Owned by the run's MgtDb (MgtDb::Told); it reads nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kelvo::data {

class MgtTold {
 public:
  // True the first time in the run that the warning `what` is told of a row
  // (table and dbnum): a row's warning is given once per run, however many
  // seasons or days find it again.
  bool First(const std::string& table, std::int64_t dbnum, const std::string& what);

  // A row the run reached on its day and did not apply (a code it cannot
  // look up, a value it does not take, an irrigation method the model does
  // not use): such a row is refused wherever it comes due, so that no season
  // applies it, though the seasons reach it.
  void NoteRefused(const std::string& table, std::int64_t dbnum) {
    refused_.emplace(table, dbnum);
  }
  bool WasRefused(const std::string& table, std::int64_t dbnum) const {
    return refused_.count({table, dbnum}) > 0;
  }

  // A day on which a row whose irrigation method the model does not use
  // (the automatic irrigation's, which may come due every dry day) added no
  // water; `told` is what the run says of the row ("Automatic irrigation row
  // 1 of rotation component 'Maize': Drip not used by model (IAMe IR007)").
  // The days are told once, at the run's end (ReportAutoIrrigationNotApplied).
  void NoteDayWithoutWater(const std::string& table, std::int64_t dbnum, double day,
                           const std::function<std::string()>& told);
  struct DaysWithoutWater {
    std::string Table;
    std::int64_t Dbnum = -1;
    std::string Told;
    int Days = 0;
    double First = 0, Last = 0;  // day serials
    double BeforeLast = 0;       // the day noted before Last (0: none)
  };
  // The rows noted, in the order first noted; emptied once told.
  std::vector<DaysWithoutWater> TakeDaysWithoutWater();
  // The run stopped on `day` before its weather (the weather had ended or
  // lacked the day): the day was not simulated, and a day noted on it is
  // no day without water.
  void ForgetDayWithoutWater(double day);

 private:
  std::set<std::string> told_;  // "table|dbnum|what"
  std::set<std::pair<std::string, std::int64_t>> refused_;  // (table, dbnum)
  std::vector<DaysWithoutWater> daysWithoutWater_;
};

}  // namespace kelvo::data
