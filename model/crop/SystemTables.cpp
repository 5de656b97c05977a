// The parameter tables an experiment's rows need (see SystemTables.h).
#include "model/crop/SystemTables.h"

#include <algorithm>

#include "foundation/Calendar.h"
#include "foundation/FieldAccess.h"
#include "foundation/IrrigationMethods.h"
#include "foundation/Numeric.h"
#include "foundation/ParameterCodes.h"
#include "platform/db/Catalog.h"
#include "platform/db/Statement.h"

namespace kelvo::crop {

namespace {

// A kind of row and the table of its codes, in the order they are told.
// A residue type the table lacks is a row the run skips with a warning on
// its day, as public experiments rely on (a DSSAT residue code no table
// here lists): only a missing Residue_Par ends the run before its first
// day. Irrigation rows need the names of the methods the run applies; a
// method it does not apply is logged as ignored, named or not.
struct NeededTable {
  const char* RowTable;  // "Mgt_Tillage_App"
  const char* Column;    // "TImpl"
  const char* ParTable;  // "Till_Par"
  const char* What;
  const char* OfRows;
  bool OnlyWhenMissing;  // a table without the codes still serves the rows
};
constexpr NeededTable kNeeded[] = {
    {"Mgt_Tillage_App", "TImpl", "Till_Par", "the implements", "tillage rows", false},
    {"Mgt_Fertilizer_App", "IFType", "Fert_Par", "the fertilizer types", "fertilizer rows", false},
    {"Mgt_Residue_App", "ResCode", "Residue_Par", "the residue types", "residue rows", true},
    {"Mgt_Irrigation_App", "IrrCod", "Irr_Par", "the names of the irrigation methods",
     "irrigation rows", false},
};
constexpr std::size_t kIrrigation = 3;

// The code a row names in `column`, as the run looks it up: trimmed, "-"
// when empty.
std::string CodeOfRow(db::Connection& xdb, const char* table, const char* column,
                      std::int64_t dbnum) {
  db::Statement query(xdb, "SELECT " + db::QuoteName(column) + " FROM " + db::QuoteName(table) +
                               " WHERE [dbnum] = ?");
  query.Bind(1, dbnum);
  if (!query.Step()) return MissingText;
  const db::Value cell = query.ColumnValue(0);
  return LookedUpCodeOf(&cell);
}

// Whether the table holds a row of the code (letter case ignored, as the
// column compares).
bool HoldsCode(db::Connection& gdb, const char* table, const std::string& code) {
  db::Statement query(gdb, "SELECT 1 FROM " + db::QuoteName(table) + " WHERE [Code] = ? LIMIT 1");
  query.Bind(1, code);
  return query.Step();
}

// The codes and rows of one kind that need its table.
struct Needs {
  std::vector<std::pair<std::string, std::vector<std::string>>> codesByColumn;  // column, codes
  std::vector<std::pair<std::string, std::int64_t>> rows;
  void Add(const std::string& column, const std::string& code, const char* table,
           std::int64_t dbnum) {
    rows.emplace_back(table, dbnum);  // without the table, its day ends the run
    if (code.empty() || code == MissingText) return;
    auto it = std::find_if(codesByColumn.begin(), codesByColumn.end(),
                           [&](const auto& c) { return c.first == column; });
    if (it == codesByColumn.end()) it = codesByColumn.insert(codesByColumn.end(), {column, {}});
    if (std::find(it->second.begin(), it->second.end(), code) == it->second.end())
      it->second.push_back(code);
  }
};

// Whether a dated row, with its year, lies after the run's last day: no
// season reaches it, as a year shift only moves a row later.
bool DatedAfter(const data::LedgerRow& row, double lastDay) {
  if (row.Year == -99 || row.Doy == -99) return false;
  DateRec d;
  SetDateFromYearDoy(row.Year, row.Doy, d);
  return d.DateValue > lastDay;
}

}  // namespace

std::vector<TableShort> TablesShortOfTheRows(data::MgtDb& mgt, double ExpID, double lastDay) {
  Needs needs[std::size(kNeeded)];
  for (const data::LedgerRow& row : mgt.FollowedRows(ExpID)) {
    if (row.RunEndOnly || DatedAfter(row, lastDay)) continue;
    for (std::size_t k = 0; k < std::size(kNeeded); ++k) {
      if (row.Table != kNeeded[k].RowTable) continue;
      const std::string code =
          CodeOfRow(mgt.Reads.Xdb, kNeeded[k].RowTable, kNeeded[k].Column, row.Dbnum);
      if (k == kIrrigation && IrrigationEffectOf(code) == IrrigationEffect::NotApplied) continue;
      needs[k].Add(kNeeded[k].Column, code, kNeeded[k].RowTable, row.Dbnum);
    }
  }
  // The automatic irrigation of a component reads the method of its first
  // automatic row.
  {
    db::Statement components(mgt.Reads.Xdb,
                             "SELECT [RcID], [IIrrI] FROM [Rotation_Components] WHERE [ExpID] = ?"
                             " ORDER BY [OrderNum], [dbnum]");
    components.Bind(1, ExpID);
    std::vector<double> automatic;
    while (components.Step())
      if (!components.ColumnIsNull(1) &&
          RunIrrigatesAutomatically(Trim(components.ColumnValue(1).ToText())))
        automatic.push_back(components.ColumnValue(0).ToNumber().value_or(0));
    for (const double RcID : automatic) {
      db::Statement first(mgt.Reads.Xdb,
                          "SELECT [dbnum], [IAMe] FROM [Mgt_Irrigation_Auto] WHERE [ExpID] = ?"
                          " AND [RcID] = ? ORDER BY [dbnum] LIMIT 1");
      first.Bind(1, ExpID);
      first.Bind(2, RcID);
      if (!first.Step()) continue;
      const db::Value cell = first.ColumnValue(1);
      const std::string code = LookedUpCodeOf(&cell);
      if (IrrigationEffectOf(code) == IrrigationEffect::NotApplied) continue;
      needs[kIrrigation].Add("IAMe", code, "Mgt_Irrigation_Auto",
                             static_cast<std::int64_t>(first.ColumnValue(0).ToNumber().value_or(0)));
    }
  }
  std::vector<TableShort> shorts;
  for (std::size_t k = 0; k < std::size(kNeeded); ++k) {
    const Needs& n = needs[k];
    if (n.rows.empty()) continue;
    TableShort t;
    t.Table = kNeeded[k].ParTable;
    t.What = kNeeded[k].What;
    t.OfRows = kNeeded[k].OfRows;
    t.Rows = n.rows;
    bool held = false;
    t.Missing = !db::FindTable(mgt.Reads.Gdb, t.Table).has_value();
    for (const auto& [column, codes] : n.codesByColumn) {
      t.Codes += (t.Codes.empty() ? "" : "; ") + column + " ";
      for (std::size_t i = 0; i < codes.size(); ++i) {
        t.Codes += (i ? ", " : "") + codes[i];
        held = held || (!t.Missing && HoldsCode(mgt.Reads.Gdb, kNeeded[k].ParTable, codes[i]));
      }
    }
    // A table is judged by the codes the rows name; rows that name none
    // are skipped on their day, told there, when it is there.
    if (t.Missing || (!held && !n.codesByColumn.empty() && !kNeeded[k].OnlyWhenMissing))
      shorts.push_back(std::move(t));
  }
  return shorts;
}

std::string TableShortText(const TableShort& t, const std::string& gdbFile, bool beforeTheRun) {
  const std::string end = beforeTheRun ? "a run ends with a fatal error before its first day"
                                       : "the run ends before its first day";
  const std::string codes = t.Codes.empty() ? "" : " (" + t.Codes + ")";
  if (t.Missing)
    return "The system database '" + gdbFile + "' has no table " + t.Table +
           ", in which the run reads " + t.What + " of its " + t.OfRows + codes + "; " + end;
  return "The table " + t.Table + " of the system database '" + gdbFile + "' holds none of " +
         t.What + " of the run's " + t.OfRows + codes + "; " + end;
}

}  // namespace kelvo::crop
