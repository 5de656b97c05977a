// The codes of scheduled management rows that a run looks up in a parameter
// table of the system database (Kelvo.Gdb) before it applies the row: a
// fertilizer type, a residue type, a tillage implement. A code the table
// lacks leaves the row unapplied. The run, the experiment validation and the
// experiment import all decide here which table a row's code is looked up
// in, which code is looked up and by which query, so that the import's
// warning, Validate's finding and the run's refusal name the same rows.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Value.h"

namespace kelvo {

struct CodeLookup {
  const char* Table;     // the management table: "Mgt_Residue_App"
  const char* Column;    // its code column: "ResCode"
  const char* ParTable;  // the parameter table the code names a row of: "Residue_Par"
  const char* Noun;      // the row's kind in the run's warnings: "Residue"
  const char* Words;     // the code in the run's warnings: "Residue type"
};

// The look-up of a management table's rows; nullptr when they name no code
// the run looks up (an irrigation method is decided by IrrigationEffectOf).
const CodeLookup* CodeLookupOf(std::string_view table);

// The code looked up for a row whose code cell is `cell` (nullptr: the row
// has no such column): the cell's text without surrounding blanks, "-"
// (MissingText) when it is Null. " IB001 " is looked up as "IB001".
std::string LookedUpCodeOf(const db::Value* cell);

// The query of a code's parameter row: the first row of the lookup's
// parameter table with the code (bound as its one value; letter case
// ignored, as the column compares), in stored order.
std::string ParameterRowQuery(const CodeLookup& lookup);

// The parameter tables of the system database that a run reads, with what
// it reads in each and what a run does without it: the one list by which
// the experiment validation names, before the run, a table the system
// database lacks.
struct RunParameterTable {
  const char* Table;    // "Till_Par"
  const char* ReadFor;  // what the run reads in it: "the tillage implements of ..."
  const char* Without;  // what a run does when the table is missing
};
const std::vector<RunParameterTable>& RunParameterTables();

// Whether the system database holds a parameter row of each code asked
// for, on an open connection (not owned), each table and code read once:
// as the run reads it, by ParameterRowQuery, a code is held when the query
// gives a row (whatever the row's values). Database failures throw db::Error.
class ParameterCodes {
 public:
  explicit ParameterCodes(db::Connection& gdb) : gdb_(gdb) {}
  bool Holds(const CodeLookup& lookup, const std::string& code);

 private:
  db::Connection& gdb_;
  std::map<std::pair<std::string, std::string>, bool> read_;  // (ParTable, code)
};

}  // namespace kelvo
