// What the experiment validation tells of each management row and of each
// rotation component's timing codes before a run, worked out by the run's own
// rules: the dates the run lists a row by (JudgeRowDates), the seasons that
// reach it (RotationPlan), the code it looks up in the system database, the
// amounts and depths it reads (RowValueIssues), the planting values it needs,
// the automatic rows it refuses (JudgeAutomaticRow) and the timing codes it
// takes (RunTakesTimingCode). The validation only words and lists what comes
// from here, so that it names first, with the same outcome, every row the run
// tells of.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/data/Management.h"
#include "model/data/MgtPlan.h"
#include "model/data/MgtRules.h"
#include "model/data/MgtSeasons.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace kelvo::data {

// One finding of a row, listed as "Value for '<Field>' <What><where>;
// <Consequence>." (no consequence: the sentence ends after where); a
// finding of the row's date (OfDate) names the row and its date first:
// "Row 3 (2002, day 10) in <table>, rotation component '<title>'[, <Moved>,]
// <What>; <Consequence>.".
struct RowFinding {
  std::string Field;        // the column it names: "ANFer"
  std::string What;         // "is negative (-60)", "(IB001) is not a code of Residue_Par"
  std::string Consequence;  // "the run skips the row"
  std::optional<RowFate> Fate;       // what becomes of the row; none: the run applies it
  std::vector<std::int64_t> Copies;  // the row and its copies it names (empty: the row alone)
  bool OfSeasons = false;            // of the seasons that reach the row (RowTold::OfSeasons)
  // Of the row's date (which the seasons or the run's end do not reach):
  // the row is named by its date; Field is the field it stands for (its
  // limits are not told again).
  bool OfDate = false;
  std::string Moved;  // OfDate: "moved to 1982 by the year shift", or empty
};

class ManagementFindings {
 public:
  // gdb: the system database whose parameter tables the run looks codes up
  // in (nullptr: no code is looked up); plan: the seasons of the rotation
  // worked out before the run (nullptr: not known); maximums: the data
  // dictionary's maximums of the amounts.
  ManagementFindings(db::Connection* gdb, const RotationPlan* plan, AmountMaximums maximums);
  ~ManagementFindings();
  ManagementFindings(const ManagementFindings&) = delete;
  ManagementFindings& operator=(const ManagementFindings&) = delete;

  // What the run will do with a row of a management table whose component's
  // timing code for it is `code` (upper-cased; "" for environment
  // modifications); first: the component's first row of the table, the one
  // the run plants from and reads of an automatic table. In the run's order:
  // its dates (a date that never comes due; a planting without a year plants
  // on its day every year), the seasons that miss it, a code the system
  // database lacks, an irrigation method the model does not use, its amounts
  // and depths, the planting values and crop model a planting by it needs;
  // for an automatic
  // table, what ends the run on its first day and an automatic irrigation
  // method the model does not use. A
  // fallow's empty planting row has none. Throws db::Error when the system
  // database cannot be read.
  std::vector<RowFinding> OfRow(const std::string& table, const std::string& code,
                                const MgtRow& row, bool first);

  // The timing codes of a component's row (Rotation_Components) that the run
  // does not take, each with what the run does then: it plants no crop in
  // the component (planting), applies none of the kind's rows (irrigation,
  // fertilizer, residue, tillage), or ends with a fatal error when the
  // component starts (harvest).
  std::vector<RowFinding> OfComponent(const MgtRow& component) const;

  // The parameter tables that hold none of the codes the experiment's rows
  // name (a run ends before its first day without them, as without a table
  // the system database lacks).
  void SetTablesShort(std::set<std::string> tables) { tablesShort_ = std::move(tables); }

 private:
  // Whether the run refuses the row wherever it comes due (a code it cannot
  // look up, a value it does not take, an irrigation method the model does
  // not use): no season applies it.
  bool RefusedWhereDue(const std::string& table, const std::string& code, const MgtRow& row);

  std::unique_ptr<MgtDb> gdb_;  // the run's look-ups, on the system database
  const RotationPlan* plan_;
  AmountMaximums maximums_;
  std::set<std::string> tablesShort_;
};

// Row `row` (from 0) of a recordset as the run reads a management row.
MgtRow RowOfRecordset(const db::Recordset& rs, long row);

}  // namespace kelvo::data
