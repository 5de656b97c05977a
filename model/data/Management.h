// The management of a rotation component: its event list (one MgtEvent per
// scheduled management row, built when the component starts), the year shift
// between the component's stored dates and the simulation calendar, the
// automatic planting, irrigation and harvest tried every day, and the
// application of a due scheduled event (planting, irrigation, fertilizer,
// residue, tillage, environment modification, harvest). The run driver owns
// every record and calls these in the day loop's order: ComputeYearShift and
// BuildEventList when a component starts; each day ApplyAutomaticManagement,
// then ApplyManagementEvent for every entry that EventIsDue, in list order.
//
// Where each part lives: the entry of one row (MgtEntries.cpp), the event
// list (MgtEventList.cpp), its cap (MgtEventCap.cpp), the due test
// (MgtDue.cpp), the year shift (MgtYearShift.cpp), the seasons' rows and
// the lines of the rows not applied (MgtRowsNotApplied.cpp), the automatic
// management (AutoMgt.cpp), the application of a due entry (MgtApply.cpp),
// the rows applied today (MgtInt.cpp); MgtDb's parts: the reads
// (MgtReads.cpp), what was told (MgtTold.cpp), the seasons (MgtSeasons.cpp).
// The map of the family is in ARCHITECTURE.md.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/Calendar.h"
#include "model/data/ComplexCrop.h"
#include "model/data/EnvMod.h"
#include "model/data/MgtReads.h"
#include "model/data/MgtRules.h"
#include "model/data/MgtSeasons.h"
#include "model/data/MgtTold.h"
#include "model/data/SimpleCrop.h"
#include "model/soil/NutrientUptake.h"
#include "model/soil/SoilBioFluxes.h"
#include "model/soil/SoilPools.h"
#include "model/soil/SoilProfile.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Statement.h"
#include "platform/db/Value.h"

namespace kelvo::data {

// One entry of a component's event list: which kind of management is due and
// when. Dated entries (ByDate true) are due on DOY of Year (a Year below 1:
// every year); the others on the day the run's DAP equals DAP. -99 marks the
// fields an entry does not use (Year and DOY of an entry by days after
// planting, DAP of a dated one). Example: a fertilizer row of day 121 of 1990
// in a component with YearShift -10 gives {2000, 121, -99, 'F', true}.
struct MgtEvent {
  std::int16_t Year = 0;  // simulation year of a dated entry; below 1 = every year
  std::int16_t DOY = 0;   // day of year of a dated entry; also the sort key [d]
  std::int16_t DAP = 0;   // days after planting of an entry that is not dated [d]
  char Kind = ' ';        // 'P' planting, 'I' irrigation, 'F' fertilizer, 'R' residue,
                          // 'T' tillage, 'E' environment modification, 'H' harvest
  bool ByDate = false;    // true: due by Year and DOY; false: due by DAP
  bool operator==(const MgtEvent&) const = default;
};

// The event list: entries 1..n, element 0 never an entry (zero-filled). At
// most 32 767 entries (a 16-bit count).
using MgtEventList = std::vector<MgtEvent>;
inline constexpr int kMaxMgtEvents = 32767;

// The scheduled rows of a component that its event list cannot hold: the
// list takes one entry for each distinct date of a kind (EventExists) that
// the run can reach (a row dated after the run's last day, MgtDb::LastDay,
// takes none), and holds at most kMaxMgtEvents; where the rows need more,
// the latest entries are left out (by their stored dates; the entries
// without a year of their own, by days after planting or every year, come
// first), and a row whose entry is left out is never applied (another entry
// of its day does not bring it in). Decided on the rows' stored dates, so
// that the same rows are left out in every season of the component (a day
// 366 that a season's year shift moves into a year without it keeps its
// place), and the experiment validation names the same rows before the run.
// Rows listed in the order the list is built (P, I, F, R, T, E, H; each
// table's rows in stored order).
struct RowsOverTheCap {
  struct Row {
    const char* Table = "";   // "Mgt_Fertilizer_App"
    const char* Noun = "";    // the kind in messages: "Fertilizer"
    std::int64_t Dbnum = -1;  // the row's key
    int Number = 0;           // its number among the component's rows of the table, from 1
    std::string Date;         // "day 60 of 1982", "30 days after planting"
  };
  std::vector<Row> Rows;  // in the order the list is built
  bool Has(std::string_view table, std::int64_t dbnum) const {
    const auto of = keys_.find(table);
    return of != keys_.end() && of->second.count(dbnum) > 0;
  }
  void Add(Row row) {
    keys_[row.Table].insert(row.Dbnum);
    Rows.push_back(std::move(row));
  }

 private:
  std::map<std::string, std::unordered_set<std::int64_t>, std::less<>> keys_;  // by table
};

// Number of entries n of a list (its size less element 0).
int EventCount(const MgtEventList& list);

// The run's management state, each part with its owner: the reads of the
// run's databases (Reads: connections, prepared queries, rows read once),
// what the run has told of its rows, once each (Told), the seasons and what
// each did with the followed rows (Seasons), the rows applied today, the
// rows an event list cannot hold and the rows the seasons follow (each
// worked out once from the reads), and the settings that bound the run
// (LastDay, Quiet, Maximums). The run driver makes one per run; the
// experiment validation makes its own, Quiet, for the seasons it works out
// before a run.
class MgtDb {
 public:
  MgtDb(db::Connection& XdbConn, db::Connection& GdbConn, db::Connection& CdbConn)
      : Reads(XdbConn, GdbConn, CdbConn) {}
  MgtDb(const MgtDb&) = delete;
  MgtDb& operator=(const MgtDb&) = delete;

  using IndexedRows = MgtReads::IndexedRows;

  // The database side: the connections and the rows read (MgtReads.h).
  MgtReads Reads;
  // What the run has told of its rows, each thing once (MgtTold.h).
  MgtTold Told;
  // The seasons of the run and what each did with the scheduled rows.
  SeasonLedger Seasons;

  // True the first time a row (table and dbnum) is applied on the current
  // simulated day; false when it was applied already today (a row is
  // applied at most once a day, even when two due entries select it).
  // Either way the row counts as reached in the current season (Seasons).
  bool FirstApplicationToday(const std::string& table, std::int64_t dbnum);
  // The same on the day `day` (a day serial), for a calendar worked out
  // without a run.
  bool FirstApplicationOn(double day, const std::string& table, std::int64_t dbnum);

  // The rows of component (ExpID, RcID) its event list cannot hold, by its
  // timing codes (codeOf(column): the code as GetFieldString reads it), worked
  // out once and given again while nothing is written to the experiment
  // database; the ledger (Seasons) then leaves them to the list's telling.
  // Database failures throw db::Error. (MgtEventCap.cpp)
  const RowsOverTheCap& OverTheCap(double ExpID, double RcID,
                                   const std::function<std::string(const char*)>& codeOf);
  // The same when already worked out for the component; nullptr when not.
  const RowsOverTheCap* KnownOverTheCap(double ExpID, double RcID) const;

  // The rows the ledger follows: every component's scheduled rows that can
  // come due, in the rotation's order, with the copies of one row in several
  // components given one identity (LedgerRow). Read once.
  // (MgtRowsNotApplied.cpp)
  const std::vector<LedgerRow>& FollowedRows(double ExpID);

  // The run's last day as the experiment's years fix it (a day serial,
  // RunLastDayOf its end date; 0: not known). A row dated after it
  // (DatedAfterLastDay), which no season reaches (a year shift only moves a
  // row later), takes no entry in its component's event list and is told
  // at the run's end (ReportRowsNotApplied).
  double LastDay = 0;

  // Set for the seasons the experiment validation works out before a run:
  // the management's procedures then report nothing and throw database
  // failures to their caller.
  bool Quiet = false;

  // The data dictionary's maximums of the amounts the run applies (none
  // until the run sets them).
  AmountMaximums Maximums;

 private:
  double appliedDay_ = -1e300;  // day serial of the rows in applied_
  std::set<std::pair<std::string, std::int64_t>> applied_;
  struct KeptOverTheCap {
    RowsOverTheCap Rows;
    std::int64_t Changes = 0;  // the connection's count of written rows when worked out
  };
  std::map<std::pair<double, double>, KeptOverTheCap> overTheCap_;  // by ExpID, RcID
  bool followedRead_ = false;
  std::vector<LedgerRow> followed_;
};

// The run's records that management reads and changes, all owned by the run
// driver and named as the run names them.
struct MgtRecords {
  soil::SoilProfile& Soil;            // SoilProfile
  soil::SoilBioParams& BioParams;     // SoilBioParams
  std::string& CropLetter;            // "S", "C", or what planting read
  SimpleCrop& Simple;                 // SimpleCrop
  ComplexSpecies& Species;            // ComplexSpecies
  PhaseLines& Phases;                 // PhaseLine array
  ComplexCrop& Complex;               // ComplexCrop
  soil::CropNutrient& NNutrient;      // nitrogen CropNutrient
  soil::CropNutrient& PNutrient;      // phosphorus CropNutrient
  EnvMod& Env;                        // EnvMod
  soil::ElementPools& C;              // carbon pools
  soil::ElementPools& N;              // nitrogen pools
  soil::ElementPools& P;              // phosphorus pools
  soil::ElementFluxes& CFluxes;       // carbon fluxes
  soil::ElementFluxes& NFluxes;       // nitrogen fluxes
  soil::ElementFluxes& PFluxes;       // phosphorus fluxes
  double& FertInC;                    // the day's fertilizer C [kg ha-1]
  double& FertInN;                    // the day's fertilizer N [kg ha-1]
  double& FertInP;                    // the day's fertilizer P [kg ha-1]
  double& ResidueInC;                 // the day's residue C [kg ha-1]
  double& ResidueInN;                 // the day's residue N [kg ha-1]
  double& ResidueInP;                 // the day's residue P [kg ha-1]
};

// A kind of scheduled management as the run reads it: its letter, its name
// in the run's messages, its table, and the column of the component's timing
// code for it (nullptr for environment modifications, whose rows are all
// listed).
struct ScheduledKind {
  char Kind = ' ';                   // 'P', 'I', 'F', 'R', 'T', 'E', 'H'
  const char* Noun = "";             // "Irrigation"
  const char* Table = nullptr;       // "Mgt_Irrigation_App"
  const char* CodeColumn = nullptr;  // "IIrrI"
};
// The kinds in the order the event list is built (P, I, F, R, T, E, H).
std::vector<ScheduledKind> ScheduledKinds();
// The kind of the letter (Table nullptr for a letter that is none).
ScheduledKind ScheduledKindOf(char kind);
// Whether the run takes a component's timing code of the kind (its first
// letter, upper-cased; "-" stands for a missing code): one that lists the
// kind's rows, or none by design (automatic, none). A code it does not take
// is a warning and the kind's rows are not applied; for the harvest it ends
// the run with a fatal error.
bool RunTakesTimingCode(char kind, std::string_view code);

// Rebuilds the component's event list from its rows of the seven management
// tables, with stored years moved by YearShift (environment modifications
// keep theirs), and sorts it with SortEvents. The timing codes of the
// rotation row select the kinds (first letter of the upper-cased code);
// unknown or missing codes are warnings (harvest: fatal). Identical entries
// are kept once (EventExists); a row dated after the run's last day (in
// this season, by its year shift) gives none (its entry leaves the sorted
// list, so that the others keep their order); the rows whose entries lie
// past the most the list holds (RowsOverTheCap) are left out, and told once
// per run in one line:
// "Rows of rotation component 'Maize' past the 32767 management events its
// event list holds, not applied: Irrigation rows, 2 from day 150 of 2001
// (row 32767) to day 151 of 2001 (row 32768); Fertilizer row 1: day 140 of
// 2001 [BuildEventList]". A row the run can never apply (a dated row
// without a day of year or with a day no year has, a row timed by days after
// planting without a count of 0 or more, an irrigation, fertilizer, residue
// or tillage row on reported dates without a year) is a warning that names
// the kind, the row's number among the component's rows of its table, its
// own date and what is wrong, once per run (not at every start of the
// component): "Irrigation row 2: day 400 of 1995 outside its year (DOY), row
// not applied [BuildEventList]". A day 366 that the year shift moves into a
// common year gives no entry in this season; the ledger (db.Seasons) keeps
// it, and the run tells it at its end only if no season applied the row
// (ReportRowsNotApplied). A planting row that plants nothing by design (a
// fallow's, empty) gives no entry and no warning; a planting without a year
// says, naming its component, that it plants on its day every year.
// Database failures are fatal reports.
void BuildEventList(MgtEventList& list, const db::Recordset& RotationRs, MgtDb& db,
                    const db::Recordset& ExpRs, int YearShift);

// True when one of the entries 1..count has the candidate's Kind, DAP, DOY
// and Year (ByDate is not compared).
bool EventExists(const MgtEventList& list, int count, const MgtEvent& candidate);

// Sorts the entries first..last in place by DOY with the recursive partition
// sort whose order of equal keys decides which same-day entry runs first.
void SortEvents(int first, int last, MgtEventList& list);

// A season of the current component begins on CurrentDate (its year shift
// already computed): at the run's start, or at the harvest of the component
// before, whose management had that day; the ledger (db.Seasons) follows it.
void BeginSeason(MgtDb& db, const db::Recordset& RotationRs, int YearShift, bool afterHarvest);

// The current season ends on `lastDay` (a day serial): at its harvest, or,
// when the run ends, on the last day whose management ran (`how` says how
// the run ended). The ledger then knows the rows of the component the season
// missed.
void EndSeason(MgtDb& db, SeasonEnd how, double lastDay);

// At the end of the run, which ended as `how` says after managing
// `lastDay` (plannedLastDay: the last day its years fix): a warning, once,
// for each scheduled row that a season of the run did not apply (TellingOf):
// a date outside the season, a day the year
// shift moved into a year without it, a date on the day its component
// started after that day's management, days after planting the season did
// not reach, a day after the run's last day. A row the file gives to
// several components is one row: applied on a day when any of them applied
// it that day. A row no season applied names the component(s) whose seasons
// missed it; a component the run starts again gets its rows anew, and a
// season of it that does not apply a row an earlier season applied is told,
// naming that season and the seasons that applied it. Rows of one component
// and table told alike are one line, with their count and their first and
// last dates: "Fertilizer row 2 of rotation component 'Maize': day 120 of
// 1976 not reached in its season from 01-JAN-1974 to 20-SEP-1974, row not
// applied [ReportRowsNotApplied]". A row dated after the run's last day
// (its component's season reached or not), with where its season's year
// shift moved it: "... day 50 of 2001, moved to 2002 by the year shift, not
// reached in the run, whose last day is 31-DEC-2001, row not applied";
// after an early end, the rows the run never reached are one line that says
// why (EarlyEndWords) and, row by row, where the end lies for the row's
// season: "Rows the run never reached, as it ended with a fatal error on
// 05-JUL-1978, not applied: Irrigation rows of ..., in their season from
// 01-JUN-1978; Fertilizer row 2 of ..., before its season", "..., as it
// stopped on 01-JAN-1983 when its weather data ended, ...", "..., as it
// was cancelled on 05-MAY-2000, ...". A row an earlier season applied is
// not told again for a season the run's last day cut short; one an early
// end cut short is told with the rest, naming the seasons that applied it.
// Harvest rows dated with a year are told only where the run's end left
// them (LedgerRow::RunEndOnly).
void ReportRowsNotApplied(MgtDb& db, const db::Recordset& ExpRs, SeasonEnd how, double lastDay,
                          double plannedLastDay);

// The days a row's irrigation method the model does not use added no water
// (MgtDb::NoteDayWithoutWater), told once per row with their count and the
// first and last of them: "Automatic irrigation row 1 of rotation component
// 'Maize': Drip not used by model (IAMe IR007), no water added on 128 days
// from 05-MAY-2000 to 30-SEP-2001, row not applied
// [ReportAutoIrrigationNotApplied]". The run's end tells them just before
// the rows not applied (ReportRowsNotApplied).
void ReportAutoIrrigationNotApplied(MgtDb& db);

// The year shift of the component that starts on CurrentDate: from its first
// automatic planting window, planting, irrigation ("R") or harvest ("R") row,
// the number of years that moves that stored date to its first occurrence
// after today (0 when it lies ahead; a warning when more than 367 days
// ahead). A missing planting row for an "A" or "R" planting is fatal and
// leaves YearShift unchanged. A reference row without year or day of year,
// or whose day lies outside its year, dates nothing: the next one is tried,
// and when none dates the component it is a warning (none for a fallow's
// empty planting row alone) and gives 0.
void ComputeYearShift(MgtDb& db, const db::Recordset& ExpRs, const db::Recordset& RotationRs,
                      int& YearShift);

// The day loop's due test, on CurrentDate and the run's DAP.
bool EventIsDue(const MgtEvent& event, int DAP);
// The same on the day `day`.
bool EventIsDueOn(const MgtEvent& event, int DAP, const DateRec& day);

// The entries of an event list by the days they can come due, worked out
// once for the list (when its component starts): an entry not dated (by
// days after planting) can come due on any day, a dated one only on its day
// of year. A day's entries are then found without testing every entry.
class DueEntries {
 public:
  DueEntries() = default;
  explicit DueEntries(const MgtEventList& list);
  // The positions (1..n, ascending) of the entries not dated.
  const std::vector<int>& AnyDay() const { return anyDay_; }
  // The positions (ascending) of the dated entries of day of year doy (1..366).
  const std::vector<int>& OnDay(int doy) const;

 private:
  std::vector<int> anyDay_;
  std::vector<std::vector<int>> byDoy_;  // 0..366
};

// The scheduled entries of the day in the order the day loop applies them:
// entries 1..n in list order, each when it is due (EventIsDueOn, with DAP
// as it stands at that moment); then, when an entry planted today (DAP 0
// after a planting entry), the irrigation, fertilizer, residue and tillage
// entries at 0 days after planting that came before the planting in the
// list (AppliedAtPlanting), again in list order. `due` is the list's
// DueEntries: only the entries it gives for the day are tested.
void ApplyDueEvents(const MgtEventList& list, const DueEntries& due, int& DAP,
                    const DateRec& day, const std::function<void(const MgtEvent&)>& apply);

// Whether the entry is an irrigation, fertilizer, residue or tillage entry
// at 0 days after planting: applied on the planting day after the planting,
// also where the list holds it before the planting's entry. (An
// environment modification keeps its own reading of day 0.)
bool AppliedAtPlanting(const MgtEvent& event);

// Whether a stored day of year lies inside its year: 1 to 365, or to 366 in
// a leap year; 1 to 366 when the row names no year (a year below 1, or the
// missing -99). A management row whose day lies outside its year (as the
// component's shift moves it, RunYearOf) is never applied: the run leaves it
// out with a warning that names it, and the experiment validation names it
// too.
bool DayInItsYear(int year, int doy);

// The simulation year of a stored year of a component's row: the stored
// year less the component's YearShift; a missing year (below -89) stays as
// it is, naming no year.
int RunYearOf(int storedYear, int YearShift);

// Automatic management of the day, before the scheduled events: planting
// within the window when the soil-water and soil-temperature tests pass
// (while DAP is below 0), irrigation by the soil-water deficit ("A") or a
// fixed amount ("F"), and harvest at maturity ("M") or after a delay ("A").
// A window that passes unplanted sets HarvestFlag ("Forced to next
// component"). A planting window or latest harvest day outside its year is
// a warning naming it, and the row is not used (as when the component has
// none: fatal); a missing or negative fixed irrigation amount is a warning
// (once per run) and no irrigation; so is an irrigation method the model
// does not use (IrrigationEffectOf), whose "IGNORED" line is written each
// time. PopulationX10 is the complex crop's plants m-2 x 10.
void ApplyAutomaticManagement(MgtDb& db, const db::Recordset& ExpRs,
                              const db::Recordset& RotationRs, MgtRecords& rec, int& DAP,
                              int ShiftedYear, bool CropFinished, int DaysSinceFinished,
                              bool& HarvestFlag, float CropShootMass, float CropHarvestIndex,
                              float PopulationX10);

// Applies one due entry: re-reads the component's rows of the entry's kind
// that belong to today (by the kind's timing code, the entry for environment
// modification) and applies each (at most once a day), with one event line
// each. Rows with a missing (Null or -99) or negative amount, a missing
// depth, a tillage depth below 0 or beyond the field (RowValueRules; warned
// once per run), a day outside their year, an unknown fertilizer, residue
// or tillage code, or an irrigation method the model does not use (its
// "IGNORED" line each time, the warning once per run), are warnings and
// change nothing; an amount above the dictionary's maximum
// (MgtDb::Maximums) is applied as stored and warned once per run, and so is
// a tillage depth of 0, which works the surface alone. A system database
// without the parameter table a row's code is looked up in is a fatal report
// that names the row, the file and the table; so are other database
// failures.
void ApplyManagementEvent(const MgtEvent& event, MgtDb& db, const db::Recordset& ExpRs,
                          const db::Recordset& RotationRs, int& DAP, MgtRecords& rec,
                          float CropShootMass, float CropHarvestIndex, int ShiftedYear,
                          bool& HarvestFlag);

}  // namespace kelvo::data
