// Station maintenance writes (see WeatherStations.h).
#include "ui/weather/WeatherStations.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "foundation/Calendar.h"
#include "foundation/FieldAccess.h"
#include "foundation/Numeric.h"
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/Failure.h"
#include "platform/db/Recordset.h"
#include "platform/db/Statement.h"

namespace kelvo::weather {

namespace {

// The tables whose rows belong to a station, by its StationID; an optional
// one is missing from a weather file made before it existed (the lines the
// import skipped).
struct OwnedTable {
  const char* name;
  bool optional;
};
constexpr OwnedTable kOwnedTables[] = {
    {"Storm_Intensity", false}, {"Weather", false}, {"HourlyRain", false}, {"Skipped_Lines", true}};

// The owned tables of the file. An optional table is a record of hints: one
// without the columns a station's rows are found and kept in order by
// (StationID, dbnum) holds no rows of a station, and a station is copied,
// renamed or deleted without it; and a row of it that a constraint of the
// table refuses under the new id (a unique index, a CHECK) is left out of
// the copy, and out of the file when it cannot move with a renamed station,
// so that the hints never stop the station's own rows from moving.
struct OwnedTableOfFile {
  std::string name;
  bool hints = false;  // a record of hints (optional)
};
std::vector<OwnedTableOfFile> OwnedTables(db::Connection& conn) {
  std::vector<OwnedTableOfFile> tables;
  for (const OwnedTable& table : kOwnedTables) {
    if (table.optional) {
      const std::optional<std::string> found = db::FindTable(conn, table.name);
      if (!found) continue;
      const db::TableInfo info = db::DescribeTable(conn, *found);
      if (info.ColumnIndex("StationID") < 0 || info.ColumnIndex("dbnum") < 0) continue;
    }
    tables.push_back({table.name, table.optional});
  }
  return tables;
}

// The conflict clause of a write of an owned table's rows: a row of hints a
// constraint refuses is passed over; any other is the failure of the whole.
const char* OrIgnoreFor(const OwnedTableOfFile& table) { return table.hints ? " OR IGNORE" : ""; }

// Runs one write of an owned table's rows. A table of hints that refuses
// the write for a reason of its own (a trigger that aborts it) keeps its
// rows as they were, in a savepoint of the write's own, and the station's
// own rows go on; any other failure (of the file, or one that ended the
// whole transaction) and any failure of a table of the station's own rows
// is the failure of the whole.
void WriteRows(db::Connection& conn, const OwnedTableOfFile& table,
               const std::function<void()>& write) {
  if (!table.hints) return write();
  db::Transaction hints(conn);
  try {
    write();
    hints.Commit();
  } catch (const std::exception& e) {
    if (db::EndsTheWrites(e) || !conn.InTransaction()) throw;
    hints.Rollback();
  }
}

// The StationID of a Stations row (the empty text for Null).
std::string StationIdOf(db::Connection& conn, long long dbnum) {
  db::Recordset rs(conn, "SELECT [StationID] FROM [Stations] WHERE [dbnum] = ?", {dbnum});
  if (rs.RecordCount() == 0) throw std::runtime_error("The station is no longer in the file.");
  const db::Value& id = rs.GetValue(0);
  return id.IsNull() ? std::string() : id.ToText();
}

void WriteBlankDays(db::Connection& conn, const std::string& id, const DaySpan& span) {
  const bool oneYear = span.firstYear == span.lastYear;
  std::string where = " WHERE [StationID] = ? AND [Year] BETWEEN ? AND ?";
  std::vector<db::Value> params{id, span.firstYear, span.lastYear};
  if (oneYear) {
    where += " AND [DOY] BETWEEN ? AND ?";
    params.push_back(span.firstDay);
    params.push_back(span.lastDay);
  }
  conn.Execute("DELETE FROM [Weather]" + where, params);
  conn.Execute("DELETE FROM [HourlyRain]" + where, params);
  db::Statement day(conn, "INSERT INTO [Weather] ([StationID], [Year], [DOY]) VALUES (?, ?, ?)");
  db::Statement hour(conn,
                     "INSERT INTO [HourlyRain] ([StationID], [Year], [DOY]) VALUES (?, ?, ?)");
  for (int year = span.firstYear; year <= span.lastYear; ++year) {
    const int first = oneYear ? span.firstDay : 1;
    const int last = oneYear ? span.lastDay : (IsLeapYear(year) ? 366 : 365);
    for (int doy = first; doy <= last; ++doy) {
      day.Bind(1, id).Bind(2, year).Bind(3, doy).Execute();
      hour.Bind(1, id).Bind(2, year).Bind(3, doy).Execute();
    }
  }
}

// Deletes the storm-intensity, daily and hourly rows of an id: those of a
// deleted station, or rows left without a station before a station takes
// the id over.
void DeleteRowsOfId(db::Connection& conn, const std::string& id) {
  for (const OwnedTableOfFile& table : OwnedTables(conn))
    WriteRows(conn, table,
              [&] { conn.Execute("DELETE FROM [" + table.name + "] WHERE [StationID] = ?", {id}); });
}

}  // namespace

long DaySpan::Days() const {
  if (firstYear == lastYear) return lastDay >= firstDay ? lastDay - firstDay + 1 : 0;
  long days = 0;
  for (int year = firstYear; year <= lastYear; ++year) days += IsLeapYear(year) ? 366 : 365;
  return days;
}

bool StationExists(const std::string& wdbPath, const std::string& id, long long exceptDbnum) {
  db::Connection conn(wdbPath, db::Connection::Mode::ReadOnly);
  return conn.QueryValue("SELECT COUNT(*) FROM [Stations] WHERE [StationID] = ? AND [dbnum] <> ?",
                         {id, exceptDbnum})
             .AsInteger() > 0;
}

void AddStation(const std::string& wdbPath, const std::string& id, const std::string& name,
                const std::optional<DaySpan>& span) {
  db::Connection conn(wdbPath);
  db::Transaction t(conn);
  conn.Execute(
      "INSERT INTO [Stations] ([StationID], [Station_Name], [Lat], [Long], [Elev], [tav], [amp], "
      "[tmht], [wmht]) VALUES (?, ?, 0, 0, 0, 0, 0, 0, 0)",
      {id, name});
  conn.Execute("DELETE FROM [Storm_Intensity] WHERE [StationID] = ?", {id});
  db::Statement si(conn,
                   "INSERT INTO [Storm_Intensity] ([StationID], [Month], [SIValue]) VALUES (?, ?, -0.1)");
  for (int month = 1; month <= 12; ++month) si.Bind(1, id).Bind(2, month).Execute();
  if (span) WriteBlankDays(conn, id, *span);
  t.Commit();
}

void CopyStation(const std::string& wdbPath, long long stationDbnum, const std::string& newId) {
  db::Connection conn(wdbPath);
  db::Transaction t(conn);
  const std::string fromId = StationIdOf(conn, stationDbnum);
  DeleteRowsOfId(conn, newId);
  const std::string stationCols = ColumnsBesideKey(conn, "Stations", "StationID");
  conn.Execute("INSERT INTO [Stations] ([StationID]" + stationCols + ") SELECT ?" + stationCols +
                   " FROM [Stations] WHERE [dbnum] = ?",
               {newId, stationDbnum});
  for (const OwnedTableOfFile& table : OwnedTables(conn)) {
    const std::string cols = ColumnsBesideKey(conn, table.name, "StationID");
    WriteRows(conn, table, [&] {
      conn.Execute(std::string("INSERT") + OrIgnoreFor(table) + " INTO [" + table.name +
                       "] ([StationID]" + cols + ") SELECT ?" + cols + " FROM [" + table.name +
                       "] WHERE [StationID] = ? ORDER BY [dbnum]",
                   {newId, fromId});
    });
  }
  t.Commit();
}

void DeleteStation(const std::string& wdbPath, long long stationDbnum) {
  db::Connection conn(wdbPath);
  db::Transaction t(conn);
  const std::string id = StationIdOf(conn, stationDbnum);
  DeleteRowsOfId(conn, id);
  conn.Execute("DELETE FROM [Stations] WHERE [dbnum] = ?", {stationDbnum});
  t.Commit();
}

void RenameStation(const std::string& wdbPath, long long stationDbnum, const std::string& newId) {
  db::Connection conn(wdbPath);
  db::Transaction t(conn);
  const std::string oldId = StationIdOf(conn, stationDbnum);
  const bool otherId = UpperCase(oldId) != UpperCase(newId);
  if (otherId) DeleteRowsOfId(conn, newId);
  conn.Execute("UPDATE [Stations] SET [StationID] = ? WHERE [dbnum] = ?", {newId, stationDbnum});
  for (const OwnedTableOfFile& table : OwnedTables(conn)) {
    WriteRows(conn, table, [&] {
      conn.Execute(std::string("UPDATE") + OrIgnoreFor(table) + " [" + table.name +
                       "] SET [StationID] = ? WHERE [StationID] = ?",
                   {newId, oldId});
    });
    // Hints that could not move would be another station's, one that takes
    // the old id later.
    if (table.hints && otherId)
      WriteRows(conn, table, [&] {
        conn.Execute("DELETE FROM [" + table.name + "] WHERE [StationID] = ?", {oldId});
      });
  }
  t.Commit();
}

}  // namespace kelvo::weather
