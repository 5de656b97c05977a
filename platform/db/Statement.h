// A prepared SQL statement with bound parameters: the fast path for writing
// many rows (results of a run) and for reading rows without a recordset.
// Prepare once, then for each row bind, Step (or Execute) and Reset.
#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace kelvo::db {

class Statement {
 public:
  Statement(Connection& conn, const std::string& sql);
  ~Statement();
  Statement(Statement&&) noexcept;
  Statement& operator=(Statement&&) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are numbered from 1 in the order of their "?" in the text.
  int ParameterCount() const;
  // Number of a named parameter (":name", "@name", "?NNN"); 0 when none.
  int ParameterIndex(const std::string& name) const;

  Statement& Bind(int index, const Value& v);
  Statement& Bind(int index, double v);
  Statement& Bind(int index, std::int64_t v);
  Statement& Bind(int index, int v) { return Bind(index, static_cast<std::int64_t>(v)); }
  Statement& Bind(int index, long long v) { return Bind(index, static_cast<std::int64_t>(v)); }
  Statement& Bind(int index, float v) { return Bind(index, static_cast<double>(v)); }
  // A flag goes in as a Yes/No field holds it: -1 or 0.
  Statement& Bind(int index, bool v) { return Bind(index, static_cast<std::int64_t>(v ? -1 : 0)); }
  Statement& Bind(int index, std::string_view v);
  Statement& Bind(int index, const std::string& v) { return Bind(index, std::string_view(v)); }
  Statement& Bind(int index, const char* v) { return Bind(index, std::string_view(v)); }
  Statement& BindNull(int index);
  Statement& ClearBindings();

  // Runs the statement to its next row: true when a row is ready to read,
  // false when the statement has finished.
  bool Step();
  // Runs the statement to its end (a write) and resets it for the next use;
  // returns the rows it changed.
  int Execute();
  // Makes the statement ready to run again; the bindings stay.
  void Reset();

  int ColumnCount() const;
  std::string ColumnName(int index) const;  // from 0
  Value ColumnValue(int index) const;
  bool ColumnIsNull(int index) const;
  double ColumnDouble(int index) const;
  std::int64_t ColumnInteger(int index) const;
  std::string ColumnText(int index) const;

  const std::string& sql() const { return sql_; }

 private:
  void Checked(int rc);
  std::shared_ptr<detail::Link> link_;
  sqlite3_stmt* st_ = nullptr;
  std::string sql_;
};

}  // namespace kelvo::db
