// What became of the scheduled management rows of a run, season by season:
// the seasons of the rotation's components (from the day a component started
// to its harvest or the run's last day), the rows each season reached and the
// rows a season missed (a date before the season or after its harvest, a day
// its year shift moves into a year without it). The run keeps one of these
// and tells, once at its end, the rows that no season reached although a
// season missed them; the experiment validation keeps one for the seasons it
// can work out before the run and names the same rows first. Both word the
// seasons that missed a row with SeasonsMissedWords.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kelvo::data {

// A scheduled row the ledger follows: a planting row (the component's first,
// on dated timing, one that plants), or an irrigation, fertilizer, residue or
// tillage row the component's timing code applies (R, Y, D) whose date or
// days after planting can come due.
struct LedgerRow {
  std::string Table;          // Mgt_Planting, Mgt_Irrigation_App, ...
  const char* Noun = "";      // the kind in messages: "Irrigation"
  std::int64_t Dbnum = -1;    // the row's key
  double RcID = 0;            // its component
  std::string Title;          // its component's title
  int Number = 0;             // its number among the component's rows of the table, from 1
  char Code = ' ';            // timing: 'R', 'Y' (dated), 'D' (days after planting)
  int Year = -99;             // stored year; -99 none (a row due every year)
  int Doy = -99;              // stored day of year (dated rows)
  int Dap = -99;              // days after planting ('D' rows)
  std::string Identity;       // equal for the copies of one row in several components
};

// One season of a rotation component. A component started at the harvest of
// the one before starts on that harvest day, whose management was already the
// one before's, so its own management begins the next day. Days are day
// serials.
struct Season {
  double RcID = 0;
  std::string Title;
  double Start = 0;         // the day the component started (the log's "Started component" day)
  double FirstDay = 0;      // the first day its management runs
  double End = 0;           // its harvest day, or the run's last day
  int YearShift = 0;        // the component's year shift in this season
};

// How a season missed a row.
enum class MissKind {
  NotReached,   // its date lies outside the season, or days after planting the season did not reach
  OutsideYear,  // the year shift moves its day into a year without it (day 366)
  StartDay,     // dated on the day the component started, after that day's management
};
struct RowMiss {
  int Season = 0;  // index into Seasons()
  MissKind Kind = MissKind::NotReached;
  int RunYear = 0;   // the row's year in the season (dated rows with a year)
};

class SeasonLedger {
 public:
  // A season begins: the component started on `start` (a day serial),
  // `afterHarvest` when it started at the harvest of the one before.
  void Begin(double RcID, const std::string& title, double start, bool afterHarvest,
             int YearShift);
  // The current season reached the row: it was due on one of its days.
  void Reached(const std::string& table, std::int64_t dbnum);
  // The current season leaves the row out: its day lies outside runYear.
  void OutsideYear(const std::string& table, std::int64_t dbnum, int runYear);
  // The current season ends on `last` (its harvest day when harvested);
  // `rows` are the followed rows of the experiment, and the season's
  // component's rows it did not reach are its misses: a dated row before its
  // first day or on the start day, and, when it was harvested, every row it
  // did not reach. A season that ran no day of its own records nothing.
  void End(double last, bool harvested, const std::vector<LedgerRow>& rows);
  // Drops the current season (the run ended before it ran a day).
  void Abandon();
  bool InSeason() const { return open_; }

  const std::vector<Season>& Seasons() const { return seasons_; }
  // Whether any season reached the row.
  bool WasReached(const std::string& table, std::int64_t dbnum) const;
  // The seasons that missed the row, in their order (empty: none).
  std::vector<RowMiss> MissesOf(const LedgerRow& row) const;

 private:
  using Key = std::pair<std::string, std::int64_t>;
  std::vector<Season> seasons_;
  bool open_ = false;
  std::set<Key> reachedInSeason_;
  std::map<Key, int> outsideInSeason_;  // run year by row
  std::set<Key> reached_;               // by any season
  std::map<Key, std::vector<RowMiss>> misses_;
};

// A row as the user sees it, with its copies in other components (a level
// the file gives to several components): the rows of one identity.
struct RowGroup {
  std::vector<const LedgerRow*> Copies;  // in the rotation's order; the first names the group
  std::vector<RowMiss> Misses;           // of all copies, in season order
};

// The rows no season reached and some season missed, each with its copies:
// a row is applied when any copy was reached. In the rotation's order, then
// table, then row number.
std::vector<RowGroup> RowsNotApplied(const SeasonLedger& ledger,
                                     const std::vector<LedgerRow>& rows);

// The identity groups of the rows (every row in one group), in the same order.
std::vector<RowGroup> RowGroups(const std::vector<LedgerRow>& rows);

// " (also in 'B' and 'C')" for the copies after the first; empty for one.
std::string CopiesWords(const RowGroup& group);

// The row's date: "day 292 of 2000", "day 150" (every year), "30 days after
// planting".
std::string RowDateWords(const LedgerRow& row);

// The seasons that missed a row, for "not reached in ...": "its season from
// 05-JUL-2000 to 12-OCT-2000", "its seasons from A to B and from C to D
// (moved to 2004 by the year shift)", "the seasons of 'Bean' from A to B and
// 'Soybean' from C to D"; possessive replaces "its" ("the component's"). A
// season whose shift moves a day 366 into a common year says so ("(moved to
// 2005 by the year shift, a year without that day)", "(2001 has no such
// day)"), and one that started on the row's day says that day's management
// was the harvested component's.
std::string SeasonsMissedWords(const SeasonLedger& ledger, const std::vector<RowMiss>& misses,
                               const std::string& possessive);

// The field of the row that puts it outside the first season that missed
// it: "DAP" for a row by days after planting; "Year" for a dated row whose
// year (as the season moves it) lies after the year the season ended, or
// before the year it started; "DOY" otherwise (a day in the season's own
// year, a day 366, the day the component started).
std::string MissedField(const SeasonLedger& ledger, const RowMiss& miss, const LedgerRow& row);

// What the run or the experiment validation tells of a scheduled row, as a
// listener hears it (the tests' check of the validation against the run):
// the telling goes to the run log as ever, and the listener hears the row,
// its copies, and what the telling says becomes of it, right after the line
// that tells it is written (a line of the warning list; of the event list for
// OnlyRunKnows). No listener by default.
enum class RowFate {
  Applied,        // the run applied the row
  NotApplied,     // the row is skipped or never reached: it changes nothing
  PlantsNothing,  // a planting row by which no crop is planted
  EndsRun,        // the run ends with a fatal error at the row
  OnlyRunKnows,   // the validation cannot know the row's fate: the run decides it
};
struct RowTold {
  std::string Table;
  std::vector<std::int64_t> Rows;  // the row and its copies (dbnum)
  RowFate Fate = RowFate::NotApplied;
  // Told of the seasons that reach the row (their dates, which from some day
  // on only the run knows), not of the row's own dates, values or codes,
  // which the validation knows before any run.
  bool OfSeasons = false;
};
using RowToldListener = std::function<void(const RowTold&)>;
void SetRowToldListener(RowToldListener listener);
void NoteRowTold(const std::string& table, std::vector<std::int64_t> rows, RowFate fate,
                 bool ofSeasons = false);

}  // namespace kelvo::data
