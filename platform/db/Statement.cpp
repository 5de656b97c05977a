// Prepared statements: binding, stepping and reading columns.
#include "platform/db/Statement.h"

#include "platform/db/DbInternal.h"

#include <sqlite3.h>

#include <utility>

namespace kelvo::db {

// Holds its own share of the link, so the connection behind it lasts at least as long as the
// compiled statement. The text is kept in sql_ because later failures are reported with it.
Statement::Statement(Connection& conn, const std::string& sql) : link_(conn.link()), sql_(sql) {
  int rc = sqlite3_prepare_v3(link_->db, sql.c_str(), static_cast<int>(sql.size()),
                              SQLITE_PREPARE_PERSISTENT, &st_, nullptr);
  // On an error SQLite leaves st_ null, so a constructor that ends here leaves nothing to
  // finalize.
  if (rc != SQLITE_OK) detail::Fail(link_->db, rc, link_->path, sql);
  // Text with nothing to run, such as blanks or a comment, compiles without an error but gives no
  // statement.
  if (!st_) throw Error("Empty statement", link_->path, sql);
}

// The statement is finalized in the body, before the members go, so link_ is still held at that
// moment.
Statement::~Statement() {
  if (st_) sqlite3_finalize(st_);
}

// The source is left with a null st_, so only one of the two objects finalizes the statement.
Statement::Statement(Statement&& o) noexcept
    : link_(std::move(o.link_)), st_(std::exchange(o.st_, nullptr)), sql_(std::move(o.sql_)) {}

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    // Must come before link_ is replaced: the old link may be the last share of the connection
    // this statement belongs to.
    if (st_) sqlite3_finalize(st_);
    link_ = std::move(o.link_);
    st_ = std::exchange(o.st_, nullptr);
    sql_ = std::move(o.sql_);
  }
  return *this;
}

// For calls that answer SQLITE_OK on success. Step and Execute test their codes themselves, since
// a row or the end of a run is no failure there.
void Statement::Checked(int rc) {
  if (rc != SQLITE_OK) detail::Fail(link_->db, rc, link_->path, sql_);
}

int Statement::ParameterCount() const { return sqlite3_bind_parameter_count(st_); }

int Statement::ParameterIndex(const std::string& name) const {
  return sqlite3_bind_parameter_index(st_, name.c_str());
}

Statement& Statement::Bind(int index, const Value& v) {
  Checked(detail::BindValue(st_, index, v));
  return *this;
}

Statement& Statement::Bind(int index, double v) {
  Checked(sqlite3_bind_double(st_, index, v));
  return *this;
}

Statement& Statement::Bind(int index, std::int64_t v) {
  Checked(sqlite3_bind_int64(st_, index, v));
  return *this;
}

Statement& Statement::Bind(int index, std::string_view v) {
  // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's view need not
  // live until the statement runs.
  Checked(sqlite3_bind_text(st_, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
  return *this;
}

Statement& Statement::BindNull(int index) {
  Checked(sqlite3_bind_null(st_, index));
  return *this;
}

Statement& Statement::ClearBindings() {
  sqlite3_clear_bindings(st_);
  return *this;
}

// The end of the rows does not reset the statement; call Reset before binding again, as SQLite
// refuses a bind on a statement that has been stepped.
bool Statement::Step() {
  int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  sqlite3_reset(st_);
  detail::Fail(link_->db, rc, link_->path, sql_);
}

int Statement::Execute() {
  int rc;
  while ((rc = sqlite3_step(st_)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    sqlite3_reset(st_);
    detail::Fail(link_->db, rc, link_->path, sql_);
  }
  // SQLite keeps this count for the connection, not the statement, so it is read before anything
  // else can run there.
  int changed = sqlite3_changes(link_->db);
  sqlite3_reset(st_);
  return changed;
}

void Statement::Reset() { sqlite3_reset(st_); }

int Statement::ColumnCount() const { return sqlite3_column_count(st_); }

std::string Statement::ColumnName(int index) const {
  const char* n = sqlite3_column_name(st_, index);
  return n ? n : "";
}

Value Statement::ColumnValue(int index) const { return detail::ColumnValue(st_, index); }

// Ask this before reading the column as another type: after a conversion SQLite no longer defines
// the column's type.
bool Statement::ColumnIsNull(int index) const {
  return sqlite3_column_type(st_, index) == SQLITE_NULL;
}

double Statement::ColumnDouble(int index) const { return sqlite3_column_double(st_, index); }

std::int64_t Statement::ColumnInteger(int index) const { return sqlite3_column_int64(st_, index); }

std::string Statement::ColumnText(int index) const {
  // The text is fetched before its length, because fetching may convert the value and change its
  // byte count. Taking the length from SQLite also keeps zero bytes inside the text.
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(st_, index));
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st_, index))) : std::string();
}

}  // namespace kelvo::db
