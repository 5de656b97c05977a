// The run's side of the ledger of seasons: a season begins and ends
// (BeginSeason, EndSeason), the rows the seasons follow (MgtDb::FollowedRows)
// and, at the run's end, the lines of the rows no season applied
// (ReportRowsNotApplied).
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/Calendar.h"
#include "foundation/FieldAccess.h"
#include "foundation/Numeric.h"
#include "foundation/RunLog.h"
#include "foundation/TimingCodes.h"
#include "model/data/DataInt.h"
#include "model/data/MgtListInt.h"
#include "platform/db/Catalog.h"
#include "platform/db/Failure.h"

namespace kelvo::data {

using detail::ComponentKey;
using detail::RowInteger;

using detail::HasLetter;
using detail::KindInfo;
using detail::kKinds;

namespace {

// What a row holds besides its keys, as one text: the copies of a row that a
// file gives to several components hold the same.
std::string RowContent(const MgtRow& row) {
  std::string text;
  const auto& names = row.Columns->Names;
  for (std::size_t i = 0; i < names.size() && i < row.Values.size(); ++i) {
    if (db::SameName(names[i], "dbnum") || db::SameName(names[i], "ExpID") ||
        db::SameName(names[i], "RcID"))
      continue;
    text += row.Values[i].IsNull() ? std::string("\x01") : row.Values[i].ToText();
    text += '\x1f';
  }
  return text;
}

// The harvest rows of a component the ledger follows (LedgerRow::RunEndOnly):
// those dated with a year, on a dated harvest code, whose day lies in its
// year. A harvest row harvests as its entry comes due (HarvestRowsReached).
void AddFollowedHarvestRows(MgtDb& db, double ExpID, const MgtRow& comp,
                            std::vector<LedgerRow>& out) {
  const std::string code = UpperCase(detail::RowString(comp, "IHarI"));
  if (code.empty() || !HasLetter(kHarvestCodesDated, code.substr(0, 1))) return;
  const KindInfo& kind = kKinds[6];
  const double RcID = detail::RowDouble(comp, "RcID");
  std::map<std::string, int> seen;  // copies of one content within the component
  int number = 0;
  for (const MgtRow& row : db.Reads.RowsByDate(kind.Table, ExpID, RcID).Rows) {
    ++number;
    const std::string content = RowContent(row);
    const int occurrence = seen[content]++;
    const int year = detail::RowInteger(row, "Year"), doy = detail::RowInteger(row, "DOY");
    if (IsMissingDate(year) || IsMissingDate(doy) || !DayInItsYear(year, doy)) continue;
    LedgerRow r;
    r.Table = kind.Table;
    r.Noun = kind.Noun;
    r.Dbnum = detail::RowDbnum(row);
    r.RcID = RcID;
    r.Title = detail::RowString(comp, "Title");
    r.Number = number;
    r.Code = code[0];
    r.Year = year;
    r.Doy = doy;
    r.Identity = std::string(kind.Table) + "\x1e" + content + "\x1e" + std::to_string(occurrence);
    r.RunEndOnly = true;
    out.push_back(std::move(r));
  }
}

// The rows of a component that the run's seasons follow (LedgerRow).
void AddFollowedRows(MgtDb& db, double ExpID, const MgtRow& comp, std::vector<LedgerRow>& out) {
  const double RcID = detail::RowDouble(comp, "RcID");
  const std::string title = detail::RowString(comp, "Title");
  for (const KindInfo& kind : kKinds) {
    if (!KindIsFollowed(kind.Kind)) continue;
    const std::string whole = UpperCase(detail::RowString(comp, kind.CodeColumn));
    const char letter = whole.empty() ? ' ' : whole[0];
    // The planting goes by its code's first letter (its entries); the other
    // kinds apply their rows by the whole code.
    const bool planting = kind.Kind == 'P';
    const char code = planting ? letter : (whole.size() == 1 ? letter : ' ');
    if (code != 'R' && code != 'Y' && (planting || code != 'D')) continue;
    const std::vector<MgtRow>& rows = db.Reads.RowsByDate(kind.Table, ExpID, RcID).Rows;
    std::map<std::string, int> seen;  // copies of one content within the component
    int number = 0;
    for (const MgtRow& row : rows) {
      ++number;
      const std::string content = RowContent(row);
      const int occurrence = seen[content]++;
      // The planting plants from the component's first row only.
      if (planting && number > 1) break;
      LedgerRow r;
      r.Table = kind.Table;
      r.Noun = kind.Noun;
      r.Dbnum = detail::RowDbnum(row);
      r.RcID = RcID;
      r.Title = title;
      r.Number = number;
      r.Code = code;
      const int year = detail::RowInteger(row, "Year"), doy = detail::RowInteger(row, "DOY"),
                dap = detail::RowInteger(row, "DAP");
      if (planting && PlantsNothingByDesign(detail::RowNumbers(row))) continue;
      // A row whose dates never let it come due is told when the list is
      // built; the seasons do not follow it. A day 366 that a season's
      // shift decides on is followed.
      if (JudgeRowDates(kind.Kind, code, year, doy, dap, std::nullopt).Problem !=
          DateProblem::None)
        continue;
      if (code == 'D') {
        r.Dap = dap;
      } else {
        const bool everyYear = IsMissingDate(year) || (planting && code == 'Y');
        r.Year = everyYear ? -99 : year;
        r.Doy = doy;
      }
      r.Identity = std::string(kind.Table) + "\x1e" + content + "\x1e" + std::to_string(occurrence);
      out.push_back(std::move(r));
    }
  }
  AddFollowedHarvestRows(db, ExpID, comp, out);
}

// The rows of a line (of one component and table): the first, the last and
// how many, as the line names them: "Irrigation row 2 of rotation component
// 'Maize': day 260 of 2001", or "Irrigation rows of rotation component
// 'Maize', 5 from day 160 of 2001 (row 2) to day 260 of 2001 (row 6)".
std::string RowsWords(const RowGroup& first, const LedgerRow& last, std::size_t count) {
  const LedgerRow& row = *first.Copies.front();
  const std::string component =
      " of rotation component '" + row.Title + "'" + CopiesWords(first);
  if (count == 1)
    return std::string(row.Noun) + " row " + std::to_string(row.Number) + component + ": " +
           RowDateWords(row);
  return std::string(row.Noun) + " rows" + component + ", " + std::to_string(count) + " from " +
         RowDateWords(row) + " (row " + std::to_string(row.Number) + ") to " +
         RowDateWords(last) + " (row " + std::to_string(last.Number) + ")";
}

// A told row as its listener hears it: its table and the row with its copies.
struct ToldRow {
  std::string Table;
  std::vector<std::int64_t> Keys;
};
ToldRow ToldRowOf(const RowTelling& t) {
  ToldRow told{t.Group.Copies.front()->Table, {}};
  for (const LedgerRow* copy : t.Group.Copies) told.Keys.push_back(copy->Dbnum);
  return told;
}

// ofStop: told of an early stop no validation can foresee (StopsUnforeseen).
void NoteTold(const std::vector<ToldRow>& rows, RowFate fate, bool ofStop = false) {
  for (const ToldRow& row : rows) NoteRowTold(row.Table, row.Keys, fate, true, ofStop);
}

// The lines of the rows the run did not apply, told once at its end: the
// rows of one component and table told alike in one line, wherever they
// stand among the table's rows (rows stored in no order of their dates, each
// missed by many seasons, are still a line for each thing told, not one for
// each row); the rows an early end (a fatal error, the end of the weather, a
// cancel, a failure) left unreached all in one line, which says why, and,
// row by row, where the run ended relative to their seasons. The tellings
// come one at a time (TellingOf), in the rows' order; a line keeps its first
// telling, and each of its rows only their keys. The lines are told in the
// order of their first rows.
class RowLines {
 public:
  explicit RowLines(const MgtDb& db) : db_(db), ledger_(db.Seasons) {}

  void Add(RowTelling t) {
    // A row the seasons reached and refused every time (its code, a value,
    // its irrigation method) was applied by none: the seasons that missed
    // it are all there is to tell of its dates.
    if (t.Told == Telling::NotInSeasons &&
        std::all_of(t.Group.Copies.begin(), t.Group.Copies.end(), [&](const LedgerRow* c) {
          return db_.Told.WasRefused(c->Table, c->Dbnum);
        })) {
      t.Told = Telling::NotApplied;
      t.AppliedIn.clear();
    }
    const LedgerRow& row = *t.Group.Copies.front();
    // What puts the row in a line: its component and table, what is told of
    // it, and what the line's words say of its rows (Reason).
    std::string key = std::to_string(row.RcID) + "\x1f" + row.Table + "\x1f" +
                      std::to_string(static_cast<int>(t.Told)) + (t.EarlyEnd ? "E" : "-") +
                      "\x1f" + CopiesWords(t.Group) + "\x1f" + Reason(t);
    ToldRow told = ToldRowOf(t);
    const auto [it, added] = lineOf_.emplace(std::move(key), lines_.size());
    if (added) lines_.push_back({std::move(t), nullptr, {}});
    Line& line = lines_[it->second];
    line.Rows.push_back(std::move(told));
    line.Last = &row;  // a followed row, kept by the run's MgtDb
  }

  void Finish() {
    for (Line& line : lines_) Flush(line);
    lines_.clear();
    lineOf_.clear();
    if (unreached_.empty()) return;
    ReportError(false, "Rows the run never reached, " + EarlyEndWords(ledger_) +
                           ", not applied: " + unreached_ + " [ReportRowsNotApplied]");
    const bool unforeseen = StopsUnforeseen(ledger_.RunEnd());
    for (const auto& [row, fate] : unreachedRows_)
      NoteRowTold(row.Table, row.Keys, fate, true, unforeseen);
  }

 private:
  struct Line {
    RowTelling First;                      // the telling of its first row
    const LedgerRow* Last = nullptr;       // its last row so far
    std::vector<ToldRow> Rows;             // its rows, in order
  };

  // What a line says of a row besides the row itself, as a key: rows whose
  // keys are equal are told in the same words. The seasons that missed a
  // row are keyed by what their words give of them (SeasonsMissedWords),
  // those that applied it likewise (SeasonsAppliedWords), so that the words
  // are made once for a line, not for each of its rows.
  std::string Reason(const RowTelling& t) const {
    std::string key = MovedWords(t) + "|";
    if (t.EarlyEnd) return key + EarlyEndRowWords(ledger_, t, false);
    if (t.Told == Telling::NotApplied || t.Told == Telling::NotInSeasons)
      for (const RowMiss& m : t.Group.Misses) {
        // The note of a season: the year, and whether the shift moved it
        // there, where the words give them.
        std::string note;
        if (m.Kind == MissKind::OutsideYear)
          note = (m.Moved ? "m" : "") + std::to_string(m.RunYear);
        else if (m.Kind == MissKind::NotReached && m.Moved && m.RunYear != 0)
          note = std::to_string(m.RunYear);
        key += std::to_string(m.Season) + ":" + std::to_string(static_cast<int>(m.Kind)) + note +
               ",";
      }
    if (t.Told == Telling::NotInSeasons) {
      // The first season and how many, past two (SeasonsAppliedWords).
      key += "|";
      const std::vector<int>& in = t.AppliedIn;
      for (std::size_t k = 0; k < in.size() && (in.size() <= 2 || k < 1); ++k)
        key += std::to_string(in[k]) + ",";
      if (in.size() > 2) key += "+" + std::to_string(in.size());
    }
    return key;
  }

  void Flush(Line& line) {
    const RowTelling& first = line.First;
    const LedgerRow& row = *first.Group.Copies.front();
    const bool several = line.Rows.size() > 1;
    const std::string words = RowsWords(first.Group, *line.Last, line.Rows.size());
    // The rows, with where the year shift moved them: "...: day 100 of 1981,
    // moved to 1982 by the year shift," or "... (row 4), moved to 1982 by
    // the year shift:".
    const std::string moved = MovedWords(first);
    if (first.EarlyEnd) {
      // Heard after the one line that tells every row an early end left.
      unreached_ += (unreached_.empty() ? "" : "; ") + words +
                    (moved.empty() ? "" : ", " + moved) +
                    EarlyEndRowWords(ledger_, first, several);
      const RowFate fate =
          first.Told == Telling::NotInSeasons ? RowFate::NotInSeason : RowFate::NotApplied;
      for (ToldRow& r : line.Rows) unreachedRows_.emplace_back(std::move(r), fate);
    } else {
      const std::string rows = words +
                               (moved.empty() ? "" : ", " + moved + (several ? "" : ",")) +
                               (several ? ":" : "");
      if (first.Told == Telling::NotInSeasons) {
        const bool seasons = first.Group.Misses.size() > 1;
        ReportError(false, rows + " not reached in " +
                               NotReachedWords(ledger_, first, "its", false) + ", " +
                               (several ? "rows" : "row") + " not applied in " +
                               (seasons ? "those seasons" : "that season") + "; " +
                               SeasonsAppliedWords(ledger_, first.AppliedIn, "its", row.RcID) +
                               (several ? " applied them" : " applied it") +
                               " [ReportRowsNotApplied]");
        NoteTold(line.Rows, RowFate::NotInSeason);
      } else {
        ReportError(false, rows + " not reached in " +
                               NotReachedWords(ledger_, first, "its", false) + ", " +
                               (several ? "rows" : "row") + " not applied [ReportRowsNotApplied]");
        NoteTold(line.Rows, RowFate::NotApplied);
      }
    }
    line.Rows.clear();
  }

  const MgtDb& db_;
  const SeasonLedger& ledger_;
  std::vector<Line> lines_;                        // in the order of their first rows
  std::unordered_map<std::string, std::size_t> lineOf_;  // index into lines_, by what they say
  // The rows an early end left, as their one line names them, and as they
  // are heard after it: not applied, or not applied in a season.
  std::string unreached_;
  std::vector<std::pair<ToldRow, RowFate>> unreachedRows_;
};

}  // namespace

const std::vector<LedgerRow>& MgtDb::FollowedRows(double ExpID) {
  if (followedRead_) return followed_;
  followedRead_ = true;
  const auto rotation = Reads.Rows(
      Reads.Xdb,
      "SELECT * FROM [Rotation_Components] WHERE [ExpID] = ? ORDER BY [OrderNum], [dbnum]", {ExpID});
  for (const MgtRow& comp : rotation) AddFollowedRows(*this, ExpID, comp, followed_);
  for (const LedgerRow& row : followed_)
    if (row.Table == "Mgt_Planting") Seasons.FollowPlanting(row);
  return followed_;
}

namespace {

// A read of the rows to tell that fails, after the run ended on a failure,
// for a cause of a file or of the machine (memory used up) meets that
// failure again: the run's own report tells it, once.
bool FailsAgain(SeasonEnd how, const std::exception& failure) {
  return (how == SeasonEnd::Fatal || how == SeasonEnd::Failed) && db::EndsTheWrites(failure);
}

}  // namespace

void BeginSeason(MgtDb& db, const db::Recordset& RotationRs, int YearShift, bool afterHarvest) {
  db.Seasons.Begin(GetFieldDouble(RotationRs, "RcID"), GetFieldString(RotationRs, "Title"),
                   CurrentDate.DateValue, afterHarvest, YearShift);
}

void EndSeason(MgtDb& db, SeasonEnd how, double lastDay) { db.Seasons.End(lastDay, how); }

void ReportRowsNotApplied(MgtDb& db, const db::Recordset& ExpRs, SeasonEnd how,
                          double lastDay, double plannedLastDay) {
  db.Seasons.RunEnded(lastDay, how, plannedLastDay);
  try {
    const std::vector<LedgerRow>& rows = db.FollowedRows(GetFieldDouble(ExpRs, "ExpID"));
    RowLines lines(db);
    for (RowGroup& group : RowGroups(rows))
      if (std::optional<RowTelling> told = TellingOf(db.Seasons, std::move(group)))
        lines.Add(std::move(*told));
    lines.Finish();
  } catch (const std::exception& failure) {
    if (!FailsAgain(how, failure)) detail::ReportReadFailure(failure, "ReportRowsNotApplied");
  }
}

}  // namespace kelvo::data
