// File identity and the row copier shared by the upgrade, the experiment copy
// and the packaging copies.
#include "foundation/DataFilesInt.h"

#include "platform/db/Catalog.h"
#include "platform/db/Statement.h"
#include "platform/files/FileIdentity.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace kelvo::datafiles {

// Identifies files and moves table rows between databases. SameFile prefers the file system's
// identity and falls back on the text from CanonicalPath. CopyRows works in three stages: it reads
// the whole selection into memory, maps source columns to destination columns by name, then
// inserts row by row. DeleteRows removes rows and counts again to prove it. Failures in the row
// functions leave as exceptions, and neither function opens a transaction, so a caller that needs
// all or nothing must hold one around the call.
std::string CanonicalPath(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::path(path), ec);
  // Reached when the links cannot be resolved, for example in an unreadable folder. The path is
  // then only made absolute and its "." and ".." parts are folded as text.
  if (ec) p = fs::absolute(fs::path(path), ec).lexically_normal();
  return p.string();
}

bool SameFile(const std::string& a, const std::string& b) {
  const std::optional<files::FileId> first = files::IdOf(a), second = files::IdOf(b);
  // Identities decide only when both files have one; two hard links to one file then match
  // although their paths differ. Otherwise the paths are compared exactly, so letter case counts.
  if (first && second) return *first == *second;
  return CanonicalPath(a) == CanonicalPath(b);
}

namespace {

// Only the table name is quoted here. where and orderBy enter the SQL as they stand, so they must
// be valid SQL text, with the values left to "?" parameters.
std::string SelectText(const std::string& table, const std::string& where,
                       const std::string& orderBy) {
  std::string sql = "SELECT * FROM " + db::QuoteName(table);
  if (!where.empty()) sql += " WHERE " + where;
  sql += orderBy.empty() ? " ORDER BY [dbnum]" : " ORDER BY " + orderBy;
  return sql;
}

bool IsDbnum(const std::string& name) { return LowerAscii(name) == "dbnum"; }

}  // namespace

long CopyRows(db::Connection& src, db::Connection& dst, const std::string& table,
              const std::string& where, const std::vector<db::Value>& params,
              const std::string& orderBy, const RowCopyOptions& options) {
  // Both tables are looked up before anything is read or written, so the message can name the file
  // that lacks the table.
  if (!db::FindTable(src, table))
    throw std::runtime_error("Table '" + table + "' not found in '" + src.path() + "'.");
  if (!db::FindTable(dst, table))
    throw std::runtime_error("Table '" + table + "' not found in '" + dst.path() + "'.");
  db::TableInfo target = db::DescribeTable(dst, table);

  // Read every selected row first, so that a copy within one file never
  // sees the rows it adds.
  db::Statement select(src, SelectText(table, where, orderBy));
  // Parameter positions count from 1, the vector from 0.
  for (std::size_t i = 0; i < params.size(); ++i) select.Bind(static_cast<int>(i + 1), params[i]);
  std::vector<std::string> names;
  for (int c = 0; c < select.ColumnCount(); ++c) names.push_back(select.ColumnName(c));
  std::vector<std::vector<db::Value>> rows;
  while (select.Step()) {
    std::vector<db::Value> row;
    row.reserve(names.size());
    for (int c = 0; c < select.ColumnCount(); ++c) row.push_back(select.ColumnValue(c));
    rows.push_back(std::move(row));
  }

  // Destination column of each source column; -1 for one not written.
  std::vector<int> targetIndex(names.size(), -1);
  for (std::size_t c = 0; c < names.size(); ++c) {
    // Left at -1, so the destination gives the row its own number. A missing column, by contrast,
    // stops the copy below instead of being dropped silently.
    if (IsDbnum(names[c]) && !options.keepDbnum) continue;
    int t = target.ColumnIndex(names[c]);
    if (t < 0)
      throw std::runtime_error("Field '" + names[c] + "' of table '" + table +
                               "' does not exist in '" + dst.path() + "'.");
    targetIndex[c] = t;
  }
  std::vector<std::pair<int, db::Value>> fixed;
  // A fixed column needs to exist only in the destination; the source may lack it.
  for (const auto& [name, value] : options.set) {
    int t = target.ColumnIndex(name);
    if (t < 0)
      throw std::runtime_error("Field '" + name + "' of table '" + table +
                               "' does not exist in '" + dst.path() + "'.");
    fixed.emplace_back(t, value);
    // A fixed value replaces the source's, so the source column is unmapped; otherwise the INSERT
    // would name the column twice. With dbnum, ExpID, Name at 0, 1, 2 in both tables and ExpID
    // fixed, targetIndex ends as -1, -1, 2 and fixed holds column 1.
    for (std::size_t c = 0; c < names.size(); ++c)
      if (targetIndex[c] == t) targetIndex[c] = -1;
  }

  std::unique_ptr<db::Statement> insert;
  long n = 0;
  for (const auto& row : rows) {
    ++n;
    if (options.onRow) options.onRow(n);
    std::vector<int> columns;
    std::vector<db::Value> values;
    // Converts one value to the destination field's type and appends column and value together, so
    // that the i-th value always belongs to the i-th "?" below. A refused value ends the whole
    // copy, with the rows before it already inserted.
    auto add = [&](int t, const db::Value& v) {
      const db::ColumnInfo& col = target.columns[static_cast<std::size_t>(t)];
      std::string why;
      std::optional<db::Value> converted = db::ConvertForField(v, col.type, why);
      if (!converted)
        throw std::runtime_error("The value '" + v.ToText() + "' cannot be written to field '" +
                                 col.name + "' of table '" + table + "': " + why);
      columns.push_back(t);
      values.push_back(std::move(*converted));
    };
    for (const auto& [t, v] : fixed) add(t, v);
    for (std::size_t c = 0; c < names.size(); ++c) {
      if (targetIndex[c] < 0) continue;
      // Applies to source values only: a Null given through options.set is still written.
      if (options.skipNulls && row[c].IsNull()) continue;
      add(targetIndex[c], row[c]);
    }
    std::string sql = "INSERT INTO " + db::QuoteName(target.name);
    // Reached when no column is left for this row, for instance when all its values are skipped
    // Nulls. SQL has no INSERT with an empty column list, so the row is made of defaults.
    if (columns.empty()) {
      sql += " DEFAULT VALUES";
    } else {
      std::string marks;
      sql += " (";
      for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) {
          sql += ", ";
          marks += ", ";
        }
        sql += db::QuoteName(target.columns[static_cast<std::size_t>(columns[i])].name);
        marks += "?";
      }
      sql += ") VALUES (" + marks + ")";
    }
    // Without skipped Nulls every row names the same columns: prepare once.
    if (!insert || insert->sql() != sql) insert = std::make_unique<db::Statement>(dst, sql);
    for (std::size_t i = 0; i < values.size(); ++i) insert->Bind(static_cast<int>(i + 1), values[i]);
    insert->Execute();
  }
  return n;
}

void DeleteRows(db::Connection& dst, const std::string& table, const std::string& where,
                const std::vector<db::Value>& params) {
  if (!db::FindTable(dst, table))
    throw std::runtime_error("Table '" + table + "' not found in '" + dst.path() + "'.");
  // DELETE and COUNT share this text, so the check looks at exactly the rows that were meant to
  // go.
  std::string tail = " FROM " + db::QuoteName(table) + (where.empty() ? "" : " WHERE " + where);
  dst.Execute("DELETE" + tail, params);
  db::Value left = dst.QueryValue("SELECT COUNT(*)" + tail, params);
  if (left.ToNumber().value_or(0) != 0)
    throw std::runtime_error("The rows of table '" + table + "' could not be deleted in '" +
                             dst.path() + "'.");
}

}  // namespace kelvo::datafiles
