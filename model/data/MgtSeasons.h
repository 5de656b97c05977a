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
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kelvo::data {

// A scheduled row the ledger follows: a planting row (the component's first,
// on dated timing, one that plants), or an irrigation, fertilizer, residue or
// tillage row the component's timing code applies (R, Y, D) whose date or
// days after planting can come due; a harvest row dated with a year on a
// dated harvest code (RunEndOnly).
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
  // Told only where the run's end left it (its last day, an early end), not
  // for a season that missed it: a harvest row, the season's end itself.
  bool RunEndOnly = false;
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
  bool Ended = false;       // the season has ended (SeasonLedger::End): its misses are known
  bool Harvested = false;   // it ended with its harvest (else the run ended it)
};

// How a season, or the run, ended.
enum class SeasonEnd {
  Harvest,       // the component was harvested (a season only)
  LastDay,       // the run reached its last day
  Fatal,         // the run ended with a fatal error
  WeatherMissing,  // the run ended with a fatal error: a day without weather data
  WeatherEnded,  // the run stopped early: its weather data ended
  Cancelled,     // the run stopped early: the user cancelled it
  Failed,        // the run stopped early: a failure (results that could not be saved)
};
// Whether the run ended before its last day (a fatal error or an early stop).
bool EndsEarly(SeasonEnd how);
// Whether the run stopped early for a reason no validation can foresee from
// the experiment's rows: its weather ended or lacked a day, a cancel, a
// failure.
bool StopsUnforeseen(SeasonEnd how);

// How a season missed a row.
enum class MissKind {
  NotReached,   // its date lies outside the season, or days after planting the season did not reach
  OutsideYear,  // its day 366 falls in a year without it (moved there by the year shift, or a
                // yearly row in a season that passed the end of a common year)
  StartDay,     // dated on the day the component started, after that day's management
};
struct RowMiss {
  int Season = 0;  // index into Seasons()
  MissKind Kind = MissKind::NotReached;
  int RunYear = 0;    // the row's year in the season (a dated row with a year; OutsideYear: the year)
  bool Moved = false;  // the season's year shift moved the row's year
  double Date = 0;    // the row's day in the season (a dated row with a year), else 0
  bool Cut = false;   // the run ended before the row's day: the season did not run past it
};

class SeasonLedger {
 public:
  // A season begins: the component started on `start` (a day serial),
  // `afterHarvest` when it started at the harvest of the one before.
  void Begin(double RcID, const std::string& title, double start, bool afterHarvest,
             int YearShift);
  // The current season reached the row: it was due on `day`.
  void Reached(const std::string& table, std::int64_t dbnum, double day);
  // The current season leaves the row out: its day lies outside runYear.
  void OutsideYear(const std::string& table, std::int64_t dbnum, int runYear);
  // The row is left out of its component's event list in every season (it
  // lies past the most entries the list holds), which the list's build
  // tells: no season misses it.
  void LeftOutOfTheList(const std::string& table, std::int64_t dbnum);
  bool IsLeftOutOfTheList(const std::string& table, std::int64_t dbnum) const;
  // The current season ends on `last` (its harvest day when harvested, else
  // the last day the run managed): the followed rows of its component it did
  // not reach are its misses (MissesOf). A season that ran no day of its own
  // is dropped: it missed nothing.
  void End(double last, SeasonEnd how);
  // Drops the current season (the run ended before it ran a day).
  void Abandon();
  bool InSeason() const { return open_; }
  // Whether a season of the component (its RcID) began.
  bool Started(double RcID) const { return seasonsOf_.count(RcID) > 0; }
  // The planting row of a component (a followed planting row), by which
  // the days after planting of its rows are counted.
  void FollowPlanting(const LedgerRow& row) { plantings_[row.RcID] = row; }
  // The day a season planted by its component's followed planting row, or,
  // where it had not planted by the run's end, the day the row would plant
  // in it (infinity: never, its day lay before the end); nullopt where the
  // component plants by no followed row (automatically).
  std::optional<double> PlantingDay(int season) const;
  // The run ended after managing `lastDay`; plannedLastDay: the last day
  // its years fix (0: not known).
  void RunEnded(double lastDay, SeasonEnd how, double plannedLastDay = 0);
  SeasonEnd RunEnd() const { return runEnd_; }
  double RunLastDay() const { return runLastDay_; }
  double PlannedLastDay() const { return plannedLastDay_; }

  const std::vector<Season>& Seasons() const { return seasons_; }
  // Whether any season reached the row.
  bool WasReached(const std::string& table, std::int64_t dbnum) const;
  // The seasons that reached the row, and the days they applied it on.
  const std::vector<int>& ReachedIn(const std::string& table, std::int64_t dbnum) const;
  bool ReachedOn(const std::string& table, std::int64_t dbnum, double day) const;
  // The ended seasons of the row's component that missed the row, in their
  // order (empty: none), worked out when asked from the seasons and the days
  // each reached the row on, so that the ledger keeps nothing for a row and
  // season that did not meet. A season the run ended (not harvested) misses
  // what lies before its first day or on its start day, a day 366 of a year
  // it ran past, and marks the rest cut (the run ended before their day).
  std::vector<RowMiss> MissesOf(const LedgerRow& row) const;
  // The seasons whose year shift moved the row's day 366 into a year
  // without it (OutsideYear), in their order, kept whatever becomes of the
  // season (the run builds its list, and tells such a harvest row, when the
  // season starts, also one that runs no day of its own).
  struct YearWithoutDay {
    int Season = 0;          // index into Seasons()
    double SeasonStart = 0;  // the day the season started (day serial)
    int RunYear = 0;         // the year the row's day fell in
    bool Moved = false;      // the season's year shift moved the row's year
  };
  const std::vector<YearWithoutDay>& YearsWithoutDay(const std::string& table,
                                                     std::int64_t dbnum) const;

 private:
  // A row by its table (as a number: the tables met, in their order) and dbnum.
  using Key = std::pair<int, std::int64_t>;
  int TableId(const std::string& table);
  int FoundTableId(const std::string& table) const;  // -1: none met
  std::vector<std::string> tables_;
  std::vector<Season> seasons_;
  std::map<double, std::vector<int>> seasonsOf_;  // the seasons of each component (RcID)
  bool open_ = false;
  std::map<Key, std::vector<int>> reachedIn_;  // seasons, by any season, ascending
  std::set<std::pair<Key, double>> reachedOn_;
  std::map<Key, std::vector<YearWithoutDay>> yearsWithoutDay_;
  std::set<Key> leftOut_;  // rows left out of their component's event list
  std::map<double, LedgerRow> plantings_;  // the followed planting row of each component (RcID)
  SeasonEnd runEnd_ = SeasonEnd::LastDay;  // until the run says how it ended
  double runLastDay_ = 0;
  double plannedLastDay_ = 0;
};

// A row as the user sees it, with its copies in other components (a level
// the file gives to several components): the rows of one identity.
struct RowGroup {
  std::vector<const LedgerRow*> Copies;  // in the rotation's order; the first names the group
  std::vector<RowMiss> Misses;           // of all copies, in season order
};

// What the run tells of a row group it did not apply in some season.
enum class Telling {
  NotApplied,      // no season applied it; Misses: the seasons that missed it
  AfterLastDay,    // no season applied it, and its day lies after the run's last day
  AfterEarlyEnd,   // no season applied it, and the run ended early (EndsEarly) before its day
  NotInSeasons,    // a season applied it; Misses: the seasons of its component that did not
  BeforeItsSeason,  // no season applied it: the run reached its last day before any of its
                    // components started
};
struct RowTelling {
  RowGroup Group;
  Telling Told = Telling::NotApplied;
  std::vector<int> AppliedIn;  // NotInSeasons: the seasons that applied it
  // Told with the rows an early end left (AfterEarlyEnd, or NotInSeasons
  // where only the season the early end cut short missed it).
  bool EarlyEnd = false;
};

// Whether a season's miss of a harvest row is one by which the season never
// ends, told though the run's end did not leave the row (LedgerRow::
// RunEndOnly): a row dated on the day its component started, after that
// day's management (the harvested component's), and a row dated before the
// first day of a season no harvest ended (the year shift left it behind the
// day its component started, as a fallow's harvest row dated before the
// fallow starts), which leaves the component in the field to the run's end.
bool MissKeepsSeasonOpen(const SeasonLedger& ledger, const RowMiss& m);

// What the run tells of a row group it did not apply in some season, with
// its copies; nullopt when nothing, and for a row whose every copy its
// component's event list left out (told as the list was built; a copy left
// out misses no season). RowGroups gives the groups in the
// rotation's order, then table, then row number; a telling is worked out
// group by group, so that the seasons' misses of one group at a time are
// held. A row is one row in every
// component that carries a copy of it; a miss of a season is told unless a
// season applied the row on the same day (any component), or, for a row
// without a day of its own (by days after planting, every year), unless
// another component applied it. A season's miss of a day after the run's
// last day (a run that reached its last day or ended early, EndsEarly) is
// the run's end, not the season's: such a row is told as lying after the
// run's end when no season applied it, and not at all when one did. At the
// run's last day, a row dated after it is told so also where its component
// never started, and any other row of a component that never started as
// lying before its season. After an early end, the rows no season reached
// or missed (their seasons were cut short, or their components never
// started) are told with them, and so is a row an earlier season applied
// that the season the early end cut short did not reach, where the run
// would have reached it by its planned last day (a later pass of a
// component the run started again; a row by days after planting, which may
// come due any day after the end, always).
std::optional<RowTelling> TellingOf(const SeasonLedger& ledger, RowGroup group);

// Whether every copy of the group is dated, with a year, after `lastDay` (a
// day serial): as a year shift only ever moves a row later, no season of a
// run whose last day that is reaches it.
bool DatedAfter(const RowGroup& group, double lastDay);

// The identity groups of the rows (every row in one group), in the same order.
std::vector<RowGroup> RowGroups(const std::vector<LedgerRow>& rows);

// " (also in 'B' and 'C')" for the copies after the first; empty for one.
std::string CopiesWords(const RowGroup& group);

// The row's date: "day 292 of 2000", "day 150" (every year), "30 days after
// planting".
std::string RowDateWords(const LedgerRow& row);

// The seasons that missed a row of component RcID, for "not reached in
// ...": "its season from 05-JUL-2000 to 12-OCT-2000", "its seasons from A to
// B and from C to D (whose year shift moved the date to 2004)" (where
// every season moved it to one year, the row's words say it instead,
// MovedWords), and where a season
// is another component's, "the seasons of 'Bean' from A to B and 'Soybean'
// from C to D"; possessive replaces "its" ("the component's"). A
// season whose shift moves a day 366 into a common year says so ("(whose
// year shift moved the date to 2005, a year without that day)", "(2001 has no such
// day)"), and one that started on the row's day says that day's management
// was the harvested component's.
std::string SeasonsMissedWords(const SeasonLedger& ledger, const std::vector<RowMiss>& misses,
                               const std::string& possessive, double RcID);

// The seasons that applied a row of component RcID: "its season from A to
// B", "the season of 'Bean' from A to B", "its season from A to B and 32
// later ones" (more than two).
std::string SeasonsAppliedWords(const SeasonLedger& ledger, const std::vector<int>& seasons,
                                const std::string& possessive, double RcID);

// Why the run never reached a row after its end, as the end of "not
// reached in ...": "the run, whose last day is 31-DEC-2001", "the run, which
// ended with a fatal error on 05-JUL-1978", "the run, as it was cancelled on
// 05-MAY-2000" (EarlyEndWords).
// The validation speaks before the run ("ends"), the run after it ("ended").
std::string RunEndWords(const SeasonLedger& ledger, bool beforeTheRun);
// "the run, whose last day is 31-DEC-2001": the words of a row dated after
// the run's last day `lastDay` (a day serial), for the run and Validate.
std::string RunLastDayWords(double lastDay);

// Why the run never reached the rows after its early end (EndsEarly), for
// the one line that tells them: "as it ended with a fatal error on
// 05-JUL-1978", "as it stopped on 01-JAN-1983 when its weather data ended",
// "as it was cancelled on 05-MAY-2000", "as it stopped on 05-MAY-2000 after
// a failure".
std::string EarlyEndWords(const SeasonLedger& ledger);

// Where the run ended relative to the season of a row an early end left
// (RowTelling::EarlyEnd), after the row in that line: ", in its season from
// 01-NOV-1986" (the season the early end cut short holds the row's day),
// ", before its season" (its component's season that would reach it never
// began); "their" for several rows. A row an earlier season applied says
// so: " (its season from A to B applied it)".
std::string EarlyEndRowWords(const SeasonLedger& ledger, const RowTelling& told, bool several);

// Where a told row was not reached, after "not reached in ": "its season
// from A to B" (the seasons that missed it, SeasonsMissedWords), "the
// run, whose last day is 31-DEC-2001" (RunEndWords), or "the run, which
// ended on 31-DEC-2001 before the component's season" (BeforeItsSeason).
std::string NotReachedWords(const SeasonLedger& ledger, const RowTelling& told,
                            const std::string& possessive, bool beforeTheRun);

// Where the year shift of the first season that missed a row moved it, for
// a row the run's end left (AfterLastDay, AfterEarlyEnd, EarlyEnd): "moved
// to 2002 by the year shift"; empty when that season's shift did not move it.
// For a row told with the seasons that missed it, the year they all moved
// it to; empty where they moved it to different years or one did not move
// it (each season's words then say it).
std::string MovedWords(const RowTelling& told);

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
  NotInSeason,    // a season of its component does not apply the row another season applied
};
struct RowTold {
  std::string Table;
  std::vector<std::int64_t> Rows;  // the row and its copies (dbnum)
  RowFate Fate = RowFate::NotApplied;
  // Told of the seasons that reach the row (their dates, which from some day
  // on only the run knows), not of the row's own dates, values or codes,
  // which the validation knows before any run.
  bool OfSeasons = false;
  // Told of a stop of the run that no validation can foresee (StopsUnforeseen:
  // its weather ended, a cancel, a failure): the run never reached the row.
  bool OfStop = false;
};
using RowToldListener = std::function<void(const RowTold&)>;
void SetRowToldListener(RowToldListener listener);
void NoteRowTold(const std::string& table, std::vector<std::int64_t> rows, RowFate fate,
                 bool ofSeasons = false, bool ofStop = false);

}  // namespace kelvo::data
