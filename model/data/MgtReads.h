// The management's reads of the run's databases: the experiment, system and
// crop connections, the queries prepared once and run again with new keys
// each day, and the rows read once and given again while the experiment
// database is unchanged (a component's rows of a table, indexed by their
// dates; a code's name in a parameter table; whether the system database
// holds a table). Owned by the run's MgtDb (MgtDb::Reads); it remembers no
// telling and no season.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Value.h"

namespace kelvo::data {

// One row read by a management query: the column names (shared by the rows
// of one query) and this row's values, with the query's text for messages.
struct MgtColumns {
  std::string Sql;                 // the query text (names the table in messages)
  std::vector<std::string> Names;  // column names in query order
};
struct MgtRow {
  std::shared_ptr<const MgtColumns> Columns;
  std::vector<db::Value> Values;
};

class MgtReads {
 public:
  MgtReads(db::Connection& XdbConn, db::Connection& GdbConn, db::Connection& CdbConn)
      : Xdb(XdbConn), Gdb(GdbConn), Cdb(CdbConn) {}
  MgtReads(const MgtReads&) = delete;
  MgtReads& operator=(const MgtReads&) = delete;

  db::Connection& Xdb;  // experiment database (management tables)
  db::Connection& Gdb;  // system database (parameter tables)
  db::Connection& Cdb;  // crop database of the run (species and cultivars)

  // The rows of a query on one of the connections, in the order the query
  // gives. The text comes from the management's fixed queries; the values
  // are bound. The statement is prepared the first time its text is used on
  // the connection. Database failures throw db::Error.
  std::vector<MgtRow> Rows(db::Connection& conn, const std::string& sql,
                           const std::vector<db::Value>& params);

  // Rows on the experiment database, read once and given again while the
  // query, its values and the database are unchanged (nothing written
  // through the connection since): the management asks for the same
  // component rows every simulated day, and they do not change during a run.
  std::vector<MgtRow> KeptXdbRows(const std::string& sql, const std::vector<db::Value>& params);

  // The rows of a scheduled table of one component (ExpID, RcID) in stored
  // order, read once and given again while nothing is written to the
  // experiment database, with their positions by the day of year, by the
  // year and day of year, and by the days after planting they hold (a Null
  // cell is in none that needs it): the day loop looks up a day's rows by
  // their date.
  struct IndexedRows {
    std::vector<MgtRow> Rows;
    // Each row's Year, DOY and DAP as the run reads them (RowInteger: -99
    // when missing), read once for the event list built every season.
    struct Dates {
      std::int16_t Year = 0, Doy = 0, Dap = 0;
    };
    std::vector<Dates> DatesOf;
    std::map<int, std::vector<std::size_t>> ByDoy, ByDap;
    std::map<std::pair<int, int>, std::vector<std::size_t>> ByYearDoy;
    std::int64_t Changes = 0;  // the connection's count of written rows when read
    bool Read = false;
  };
  const IndexedRows& RowsByDate(const std::string& table, double ExpID, double RcID);

  // The row's number among the component's rows of its table, in stored
  // order, from 1 (as the experiment editor's grid lists them); 0 when it is
  // not among them.
  int RowNumber(const std::string& table, double ExpID, double RcID, std::int64_t dbnum);

  // Whether the system database (Gdb) holds the table, read once for the
  // run. Database failures throw db::Error.
  bool SystemHasTable(const std::string& table);

  // The display name of a code of a system-database parameter table, as
  // LookupCodeName gives it; each name read is kept for the rest of the run
  // (the run opens the system database read-only), so an irrigation every
  // day does not query it every day.
  void CodeName(const std::string& table, const std::string& code, std::string& name);

 private:
  struct Prepared {
    db::Statement Statement;
    std::shared_ptr<MgtColumns> Columns;
  };
  std::map<std::pair<const void*, std::string>, std::unique_ptr<Prepared>> prepared_;
  struct Kept {
    std::vector<db::Value> Params;  // the values the rows were read with
    std::int64_t Changes = 0;       // the connection's count of written rows then
    std::vector<MgtRow> Rows;
  };
  std::map<std::string, Kept> kept_;  // by query text: one component's rows each
  std::map<std::tuple<std::string, double, double>, IndexedRows> byDate_;
  std::map<std::pair<std::string, std::string>, std::string> codeNames_;  // by table, code
  std::map<std::string, bool> systemTables_;  // whether the system database holds each
};

}  // namespace kelvo::data
