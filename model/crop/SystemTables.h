// The parameter tables of the system database that an experiment's
// scheduled rows will read: the implements of its tillage rows, the types of
// its fertilizer and residue rows, the names of the irrigation methods the
// run applies (dated rows and the automatic irrigation). A table that is
// missing would end the run on the day of the first such row, after it
// replaced the experiment's old results with a part of a season, and one
// that holds none of the codes the rows name (an emptied or foreign table;
// residue types excepted, whose unknown codes public experiments carry and
// the run skips row by row) would skip every such row; the run looks at them
// as it sets up and ends before its first day instead, and the experiment
// validation says so first, in the same words.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/data/Management.h"

namespace kelvo::crop {

// A table the rows need that cannot serve them.
struct TableShort {
  std::string Table;  // "Till_Par"
  bool Missing = false;  // the system database has no such table (else: none of the codes)
  const char* What = "";   // what the run reads there: "the implements"
  const char* OfRows = "";  // of which rows: "tillage rows"
  std::string Codes;        // the codes the rows name: "TImpl TI001, TI042"
  // The rows that need it (management table, dbnum), in the rotation's order.
  std::vector<std::pair<std::string, std::int64_t>> Rows;
};

// The tables the experiment's rows need that the system database (mgt.Gdb)
// cannot serve, looked at for the rows the run can reach: the rows its
// components' timing codes apply, less those dated after the run's last
// day (lastDay, a day serial), and the first automatic irrigation row of a
// component irrigated automatically. A row without a code names no row of
// the table (the run tells it on its day). Throws db::Error.
std::vector<TableShort> TablesShortOfTheRows(data::MgtDb& mgt, double ExpID, double lastDay);

// The sentence that tells it, naming the table and its file: "The system
// database 'F' has no table Till_Par, in which the run reads the
// implements of its tillage rows (TImpl TI001); the run ends before its
// first day", or "The table Till_Par of the system database 'F' holds none
// of the implements of the run's tillage rows (TImpl TI042); ...". Before
// the run (the validation) it ends "a run ends with a fatal error before its
// first day".
std::string TableShortText(const TableShort& t, const std::string& gdbFile, bool beforeTheRun);

}  // namespace kelvo::crop
