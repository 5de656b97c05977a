// The seasons a run will give an experiment's rotation, worked out before
// the run from the stored rows alone, by the run's own management
// procedures: each component's year shift and event list as the run computes
// them, and its days walked with the run's due test and row selection, with
// no crop and no weather. The walk goes on from component to component as
// long as the rows fix each season's end (a harvest on a date or days after a
// dated planting, or none at all); a season that ends when its crop matures,
// or that plants automatically, ends the walk: from there on only the run
// knows. The experiment validation reads from it what the run will do with
// each scheduled row, so that it names first what the run tells.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Calendar.h"
#include "model/data/MgtSeasons.h"
#include "platform/db/Connection.h"

namespace kelvo::data {

class RotationPlan {
 public:
  // Works out the seasons of experiment ExpID of the experiment file on
  // `xdb` for a run from `start` to `end` (not simulated). Throws db::Error
  // when the file cannot be read.
  RotationPlan(db::Connection& xdb, double ExpID, const DateRec& start, const DateRec& end);

  // What the run will do with a followed row (LedgerRow), by its table and
  // key. NotFollowed: a row the ledger does not follow (the validation
  // judges it on its own values); Applied: a season reaches it (and, when
  // notInSeasons is given, another season of its component does not, which
  // the run tells); NotApplied: no season applies it, which the run tells
  // (a season misses it, or its day lies after the run's end); Untold: no
  // season reaches or misses it and the run tells nothing of it (a run that
  // manages no day, a row its event list leaves out); Unknown: the seasons
  // that may reach it are those only the run knows, unless it is dated
  // after the run's last day, which no season reaches (NotApplied). A
  // harvest row on day 366 of a year is NotApplied when a season's year
  // shift moves it into a year without that day (seasons names the first
  // such season, field "DOY"), else NotFollowed.
  enum class Verdict { NotFollowed, Applied, NotApplied, Untold, Unknown };
  struct RowVerdict {
    Verdict verdict = Verdict::NotFollowed;
    bool names = false;   // the copy that names the row and its copies
    std::string seasons;  // NotApplied: where it is not reached, after "not reached in "
                          // ("the component's season ...", "the run, whose last day is ...")
    std::string field;    // NotApplied: the field that puts it outside them (MissedField)
    // NotApplied: it lies after where the run ends (its last day, or a fatal
    // end).
    bool ofRunEnd = false;
    // Where the year shift moved it, said after the row ("moved to 1982 by
    // the year shift"), or empty (MovedWords).
    std::string moved;
    std::string notInSeasons;  // Applied: the seasons of its component that do not apply it
    std::string notInField;    // the field that puts it outside them
    std::string appliedIn;     // the seasons that apply it ("the component's season ...")
    std::vector<std::int64_t> copies;  // the row and its copies (dbnum)
  };
  RowVerdict Of(const std::string& table, std::int64_t dbnum) const;

  // Whether the row lies past the most entries its component's event list
  // holds (RowsOverTheCap): the run never applies it, whatever the seasons.
  bool OverTheCap(const std::string& table, std::int64_t dbnum) const {
    return overTheCap_.count({table, dbnum}) > 0;
  }

  // Whether the run starts a season of the component (its RcID): Yes when
  // one of the seasons worked out begins with it (also one the run ends at
  // once), No when they reach the run's end without it, Unknown when only the
  // run knows.
  enum class Start { Yes, No, Unknown };
  Start StartsComponent(double RcID) const;

  // Whether the walk reached the run's end (or the end a fatal report gives it).
  bool Complete() const { return complete_; }
  // Where the walk stopped, when it did not reach the end: the component,
  // the day its season starts and why the run alone knows its end ("it is
  // harvested when its crop matures").
  const std::string& OpenComponent() const { return openComponent_; }
  double OpenRcID() const { return openRcID_; }
  const std::string& OpenFrom() const { return openFrom_; }
  const std::string& OpenWhy() const { return openWhy_; }
  // The followed rows whose fate only the run knows, by table (dbnum): where
  // the walk stopped, every followed row (a later season may miss it), and
  // every harvest row on day 366 that no season worked out misses.
  const std::vector<std::pair<std::string, std::int64_t>>& UnknownRows() const { return unknown_; }

 private:
  std::map<std::pair<std::string, std::int64_t>, RowVerdict> verdicts_;
  std::vector<std::pair<std::string, std::int64_t>> unknown_;
  std::set<double> started_;  // RcID
  std::set<std::pair<std::string, std::int64_t>> overTheCap_;  // table, dbnum
  bool complete_ = true;
  std::string openComponent_, openFrom_, openWhy_;
  double openRcID_ = 0;
};

}  // namespace kelvo::data
