// The management's reads of the run's databases (see MgtReads.h).
#include "model/data/MgtReads.h"

#include <utility>

#include "model/data/EnvMod.h"
#include "model/data/MgtInt.h"
#include "platform/db/Catalog.h"

namespace kelvo::data {

// Runs the management's queries and keeps what it can between calls, so that repeated lookups need
// not go to the database again. Every query on management rows goes through Rows, which keeps one
// prepared statement per connection and SQL text. KeptXdbRows and RowsByDate store the results
// with the connection's change count and read again once that count differs. The answers taken
// from Gdb, whether a table exists and what a code is called, are kept without such a check.
std::vector<MgtRow> MgtReads::Rows(db::Connection& conn, const std::string& sql,
                                   const std::vector<db::Value>& params) {
  auto key = std::make_pair(static_cast<const void*>(conn.handle()), sql);
  auto it = prepared_.find(key);
  if (it == prepared_.end()) {
    auto prepared = std::make_unique<Prepared>(Prepared{db::Statement(conn, sql), nullptr});
    auto columns = std::make_shared<MgtColumns>();
    columns->Sql = sql;
    for (int i = 0; i < prepared->Statement.ColumnCount(); ++i)
      columns->Names.push_back(prepared->Statement.ColumnName(i));
    prepared->Columns = std::move(columns);
    it = prepared_.emplace(std::move(key), std::move(prepared)).first;
  }
  Prepared& p = *it->second;
  // A kept statement must be reset before it is bound again, and clearing it leaves a parameter
  // not given now as null instead of its last value.
  p.Statement.Reset();
  p.Statement.ClearBindings();
  for (std::size_t i = 0; i < params.size(); ++i)
    p.Statement.Bind(static_cast<int>(i + 1), params[i]);
  std::vector<MgtRow> rows;
  const int n = static_cast<int>(p.Columns->Names.size());
  try {
    while (p.Statement.Step()) {
      MgtRow row{p.Columns, {}};
      row.Values.reserve(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) row.Values.push_back(p.Statement.ColumnValue(i));
      rows.push_back(std::move(row));
    }
  } catch (...) {
    p.Statement.Reset();
    throw;
  }
  p.Statement.Reset();  // ends the read at once, so no lock outlives the query
  return rows;
}

// One result is kept per SQL text, so a call with other parameters replaces it; alternating
// between two components reads each time.
std::vector<MgtRow> MgtReads::KeptXdbRows(const std::string& sql,
                                          const std::vector<db::Value>& params) {
  const std::int64_t changes = Xdb.TotalChanges();
  auto it = kept_.find(sql);
  if (it != kept_.end() && it->second.Changes == changes && it->second.Params == params)
    return it->second.Rows;
  auto rows = Rows(Xdb, sql, params);
  kept_[sql] = Kept{params, changes, rows};
  return rows;
}

// The reference points into the kept entry, so a later call for the same table and component
// refills it in place once the change count has moved.
const MgtReads::IndexedRows& MgtReads::RowsByDate(const std::string& table, double ExpID,
                                                  double RcID) {
  const std::int64_t changes = Xdb.TotalChanges();
  IndexedRows& kept = byDate_[{table, ExpID, RcID}];
  if (kept.Read && kept.Changes == changes) return kept;
  kept = IndexedRows{};
  kept.Rows = Rows(Xdb,
                   "SELECT * FROM " + db::QuoteName(table) +
                       " WHERE [ExpID] = ? AND [RcID] = ? ORDER BY [dbnum]",
                   {ExpID, RcID});
  kept.Changes = changes;
  // Set only after the query succeeded, so a read that throws is tried again on the next call.
  kept.Read = true;
  kept.DatesOf.reserve(kept.Rows.size());
  for (std::size_t i = 0; i < kept.Rows.size(); ++i) {
    const MgtRow& row = kept.Rows[i];
    kept.DatesOf.push_back({detail::RowInteger(row, "Year"), detail::RowInteger(row, "DOY"),
                            detail::RowInteger(row, "DAP")});
    // The indexes hold positions in Rows, ascending and so in dbnum order. A row with DOY 60 and a
    // null Year enters ByDoy under 60 but not ByYearDoy.
    if (!detail::RowIsNull(row, "DOY")) {
      kept.ByDoy[detail::RowInteger(row, "DOY")].push_back(i);
      if (!detail::RowIsNull(row, "Year"))
        kept.ByYearDoy[{detail::RowInteger(row, "Year"), detail::RowInteger(row, "DOY")}]
            .push_back(i);
    }
    if (!detail::RowIsNull(row, "DAP")) kept.ByDap[detail::RowInteger(row, "DAP")].push_back(i);
  }
  return kept;
}

bool MgtReads::SystemHasTable(const std::string& table) {
  const auto it = systemTables_.find(table);
  if (it != systemTables_.end()) return it->second;
  const bool has = db::FindTable(Gdb, table).has_value();
  systemTables_.emplace(table, has);
  return has;
}

void MgtReads::CodeName(const std::string& table, const std::string& code, std::string& name) {
  auto key = std::make_pair(table, code);
  const auto it = codeNames_.find(key);
  if (it != codeNames_.end()) {
    name = it->second;
    return;
  }
  // A name not read for a database failure is asked for again next time.
  if (ReadCodeName(Gdb, table, code, name)) codeNames_.emplace(std::move(key), name);
}

// Counts from 1 in dbnum order: among dbnums 4, 9 and 12, row 9 is number 2. A dbnum not among the
// component's rows gives 0.
int MgtReads::RowNumber(const std::string& table, double ExpID, double RcID, std::int64_t dbnum) {
  const auto rows = KeptXdbRows("SELECT [dbnum] FROM " + db::QuoteName(table) +
                                    " WHERE [ExpID] = ? AND [RcID] = ? ORDER BY [dbnum]",
                                {ExpID, RcID});
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (detail::RowDbnum(rows[i]) == dbnum) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace kelvo::data
