// Recordsets: reading a query's rows into memory, navigation, field access
// by name or index, and writing changed, added and deleted rows back to their
// table by dbnum through cached prepared statements.
#include "platform/db/Recordset.h"

#include "platform/db/DbInternal.h"

#include <sqlite3.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace kelvo::db {

using detail::Upper;

namespace {

const char* const kNoCurrentRow =
    "Either BOF or EOF is True, or the current record has been deleted";

// A source that is only a table name: "Soil_Base" or "[Chart-Fields]".
std::optional<std::string> TableNameOnly(const std::string& source) {
  auto f = source.find_first_not_of(" \t\r\n");
  if (f == std::string::npos) return std::nullopt;
  auto l = source.find_last_not_of(" \t\r\n");
  std::string s = source.substr(f, l - f + 1);
  if (s.size() > 2 && s.front() == '[' && s.back() == ']') {
    std::string inner = s.substr(1, s.size() - 2);
    // A bracket inside the outer pair means there is more than one name, as in "[a],[b]", so it is
    // not taken as a table.
    if (inner.find_first_of("[]") == std::string::npos) return inner;
    return std::nullopt;
  }
  for (char c : s)
    if (std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == '[' || c == ']' ||
        c == ';' || c == ',' || c == '\'' || c == '"')
      return std::nullopt;
  return s;
}

// Run and Insert both ask this, so that a value has the same kind whether it came with the query
// or was read back after an insert. Dates count as real numbers here.
bool IsRealType(int type) {
  return type == adSingle || type == adDouble || type == adCurrency || type == adDate ||
         type == adNumeric;
}

}  // namespace

// Folds each character to upper case before mixing it in, because names that NameEq calls equal
// must hash alike: "dbnum" and "DBNUM" give the same value. A change to how one of the two treats
// case has to be made in the other as well.
size_t Recordset::NameHash::operator()(std::string_view s) const {
  size_t h = 1469598103934665603ull;
  for (char c : s) {
    h ^= static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
    h *= 1099511628211ull;
  }
  return h;
}

bool Recordset::NameEq::operator()(std::string_view a, std::string_view b) const {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

Recordset::Recordset(Connection& conn, const std::string& source, std::vector<Value> params) {
  Open(conn, source, std::move(params));
}

Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::~Recordset() = default;

// Returns a reference, so a recordset without a link needs an empty string that outlives the call.
// The checks below use this for their messages and must be able to call it in any state.
const std::string& Recordset::path() const {
  static const std::string none;
  return link_ ? link_->path : none;
}

Connection Recordset::ActiveConnection() const {
  RequireOpen();
  return Connection(link_);
}

// Everything of the previous query is dropped first, and open_ is set only after Run has
// succeeded, so an Open that throws leaves the recordset closed. The source and parameters are
// kept in members because Requery and Resync run the same query again.
void Recordset::Open(Connection& conn, const std::string& source, std::vector<Value> params) {
  Close();
  link_ = conn.link();
  params_ = std::move(params);
  if (auto name = TableNameOnly(source)) {
    const TableInfo* t = link_->Table(*name);
    if (!t) throw Error("Table '" + *name + "' not found", link_->path, source);
    source_ = "SELECT * FROM " + QuoteName(t->name);
    // Without an order SQLite may return the rows in whatever order it finds them; sorting by
    // dbnum makes positions repeatable for tables that have it.
    if (t->ColumnIndex("dbnum") >= 0) source_ += " ORDER BY [dbnum]";
    if (!params_.empty()) throw Error("A table takes no parameters", link_->path, source);
  } else {
    source_ = source;
  }
  Run();
  open_ = true;
}

// Leaves link_ and source_ in place, so an error raised on the closed recordset can still name its
// file and query. The write plans stay too; the next Run clears them before they can be used.
void Recordset::Close() {
  open_ = false;
  mode_ = EditMode::None;
  cells_.Reset(0);
  fields_.clear();
  byName_.clear();
  pending_.clear();
  dirty_.clear();
  table_.clear();
  dbnumField_ = -1;
  pos_ = 0;
  currentDeleted_ = false;
}

// Prepares and reads the whole query into local variables and replaces the members only at the
// end. Any failure on the way throws with the previous fields and rows untouched, which is what
// lets Requery and Resync fail without emptying the recordset.
void Recordset::Run() {
  auto& L = *link_;
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(L.db, source_.c_str(), static_cast<int>(source_.size()), &st, nullptr);
  if (rc != SQLITE_OK) detail::Fail(L.db, rc, L.path, source_);
  // SQLite reports success but gives no statement for text that holds only blanks or comments.
  if (!st) throw Error("Empty query", L.path, source_);
  // Finalizes the statement on every way out, including the throws below. That also ends the
  // statement's hold on the file's read lock.
  struct Finalizer {
    sqlite3_stmt* st;
    ~Finalizer() { sqlite3_finalize(st); }
  } fin{st};
  // SQLite treats an unbound parameter as NULL, so too few values would quietly change the result
  // instead of failing.
  if (static_cast<int>(params_.size()) != sqlite3_bind_parameter_count(st))
    throw Error("Query expects " + std::to_string(sqlite3_bind_parameter_count(st)) +
                    " parameters, " + std::to_string(params_.size()) + " given",
                L.path, source_);
  for (size_t i = 0; i < params_.size(); ++i) {
    rc = detail::BindValue(st, static_cast<int>(i + 1), params_[i]);
    if (rc != SQLITE_OK) detail::Fail(L.db, rc, L.path, source_);
  }

  // Fields, and the one table they all come from (if any).
  const int n = sqlite3_column_count(st);
  std::vector<FieldMeta> fields(static_cast<size_t>(n));
  std::string table;
  bool oneTable = true;
  for (int i = 0; i < n; ++i) {
    auto& f = fields[static_cast<size_t>(i)];
    const char* name = sqlite3_column_name(st, i);
    f.name = name ? name : "";
    const char* decl = sqlite3_column_decltype(st, i);
    f.declaredType = decl ? decl : "";
    f.type = ParseDeclaredType(f.declaredType);
    // Table and origin names come from the schema, not from the query's aliases: for "SELECT dbnum
    // AS id FROM Soil" the field is named "id" while its column is "dbnum". Both are null for an
    // expression, which therefore gets no column and does not count against the one-table rule.
    const char* tn = sqlite3_column_table_name(st, i);
    const char* origin = sqlite3_column_origin_name(st, i);
    if (tn && origin) {
      f.column = origin;
      if (table.empty()) table = tn;
      else if (Upper(table) != Upper(tn)) oneTable = false;
    }
  }
  // The first row is read before the table is looked up in the catalogue:
  // the statement then holds the file's read lock, and the catalogue is
  // read in the same read of the file as the rows (not in a read of its own
  // before them).
  rc = sqlite3_step(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) detail::Fail(L.db, rc, L.path, source_);
  const TableInfo* info = oneTable && !table.empty() ? L.Table(table) : nullptr;
  int dbnum = -1;
  if (info) {
    for (int i = 0; i < n; ++i) {
      auto& f = fields[static_cast<size_t>(i)];
      if (f.column.empty()) continue;
      // Matched on the origin column, so dbnum is found under an alias too. The first such field
      // becomes the key for all writes.
      if (dbnum < 0 && Upper(f.column) == "DBNUM") dbnum = i;
      // A field is required only when nothing else would fill it: a NOT NULL column with a default
      // or an automatic number may be left out of an insert.
      if (const ColumnInfo* c = info->Column(f.column))
        f.required = c->notNull && !c->defaultValue && !c->autoIncrement;
    }
  }
  if (!info || dbnum < 0)
    for (auto& f : fields) f.column.clear();  // read-only: no field writes back

  // Real fields (Single, Double, Date, ...) give reals even where SQLite
  // stored a whole number as an integer.
  std::vector<bool> real(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) real[static_cast<size_t>(i)] = IsRealType(fields[static_cast<size_t>(i)].type.type);
  detail::RowStore cells;
  cells.Reset(static_cast<size_t>(n));
  // The first step was taken above, so the loop starts with its result and steps at the end of
  // each round.
  for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
    Value* row = cells.Append();
    for (int i = 0; i < n; ++i) {
      if (real[static_cast<size_t>(i)] && sqlite3_column_type(st, i) == SQLITE_INTEGER)
        row[i] = static_cast<double>(sqlite3_column_int64(st, i));
      else
        row[i] = detail::ColumnValue(st, i);
    }
  }
  // The loop also ends on an error in the middle of the rows. Those read so far are then discarded
  // rather than shown as a complete result.
  if (rc != SQLITE_DONE) detail::Fail(L.db, rc, L.path, source_);

  // A column without a declared type (an expression) takes the type of its values.
  for (int i = 0; i < n; ++i) {
    auto& f = fields[static_cast<size_t>(i)];
    if (!f.declaredType.empty()) continue;
    // The first value that is not Null decides. A first value of 7 gives adInteger, while
    // 3000000000 does not fit 32 bits and gives adBigInt. With no rows, or only Nulls, the type
    // parsed from the empty declaration stays.
    for (size_t r = 0; r < cells.Rows(); ++r) {
      const Value& v = cells.Row(r)[i];
      if (v.IsNull()) continue;
      switch (v.Kind()) {
        case ValueKind::Integer:
          f.type = v.AsInteger() >= INT32_MIN && v.AsInteger() <= INT32_MAX
                       ? ColumnType{adInteger, 4, 0, 0}
                       : ColumnType{adBigInt, 8, 0, 0};
          break;
        case ValueKind::Real: f.type = {adDouble, 8, 0, 0}; break;
        case ValueKind::Text: f.type = {adVarWChar, 255, 0, 0}; break;
        default: f.type = {adLongVarBinary, 2147483647, 0, 0}; break;
      }
      break;
    }
  }

  fields_ = std::move(fields);
  cells_ = std::move(cells);
  byName_.clear();
  for (int i = 0; i < n; ++i) byName_.emplace(fields_[static_cast<size_t>(i)].name, i);
  // An empty table_ is the mark of a read-only recordset, which RequireWritable tests. Past that
  // check dbnumField_ is a valid index.
  table_ = info && dbnum >= 0 ? info->name : std::string();
  dbnumField_ = dbnum;
  // PlanFor compares only the mode and the changed fields, not the table or columns, so plans made
  // for the earlier result must not survive a new one.
  addPlan_ = {};
  editPlan_ = {};
  pos_ = 0;
  currentDeleted_ = false;
  mode_ = EditMode::None;
  pending_.clear();
  dirty_.clear();
}

void Recordset::RequireOpen() const {
  if (!open_) throw Error("Operation is not allowed when the recordset is closed", path(), source_);
}

// A row being added counts as current even though it is not stored yet. Otherwise there must be a
// row at pos_, and it must not be the place of one just deleted.
void Recordset::RequireRow() const {
  RequireOpen();
  if (mode_ == EditMode::Add) return;
  if (currentDeleted_ || Rows() == 0 || pos_ < 0 || pos_ >= Rows())
    throw Error(kNoCurrentRow, path(), source_);
}

void Recordset::RequireWritable() const {
  RequireOpen();
  if (table_.empty())
    throw Error("The recordset is read-only (its rows do not come from one table with dbnum)",
                path(), source_);
}

// While an edit or add is open, reads and writes go to pending_, and cells_ keeps the stored
// values until the write succeeds. Does no check itself: callers go through RequireRow first,
// since pos_ may be -1 or Rows().
Value* Recordset::CurrentRow() {
  if (mode_ != EditMode::None) return pending_.data();
  return cells_.Row(static_cast<size_t>(pos_));
}

const Value* Recordset::CurrentRow() const {
  if (mode_ != EditMode::None) return pending_.data();
  return cells_.Row(static_cast<size_t>(pos_));
}

// Always throws. Callers rely on that and go on to use the value they have just tested without a
// return of their own.
void Recordset::FieldError(int index, const std::string& why) const {
  const std::string& name = fields_[static_cast<size_t>(index)].name;
  std::string table = table_.empty() ? std::string("(read-only query)") : table_;
  throw Error("Field '" + name + "' of table '" + table + "': " + why, path(), source_)
      .ForField(name, why);
}

// pos_ runs from -1 (before the first row) to Rows() (after the last). An empty recordset is at
// both ends at once, and the place of a deleted row is at neither, so a loop that deletes as it
// goes still reaches its MoveNext.
bool Recordset::Bof() const {
  RequireOpen();
  if (currentDeleted_) return false;
  return Rows() == 0 || pos_ < 0;
}

bool Recordset::Eof() const {
  RequireOpen();
  if (currentDeleted_) return false;
  return Rows() == 0 || pos_ >= Rows();
}

// Moving away saves an open edit. The moves call this before they touch pos_, so when the write
// throws, the position and the pending values are still there to correct or cancel.
void Recordset::CommitPendingBeforeMove() {
  if (mode_ != EditMode::None) Update();
}

void Recordset::MoveFirst() {
  RequireOpen();
  CommitPendingBeforeMove();
  currentDeleted_ = false;
  pos_ = 0;
}

void Recordset::MoveLast() {
  RequireOpen();
  CommitPendingBeforeMove();
  currentDeleted_ = false;
  pos_ = Rows() == 0 ? 0 : Rows() - 1;
}

// Moving on from the last row is allowed and gives Eof; only a further step from there throws.
void Recordset::MoveNext() {
  RequireOpen();
  CommitPendingBeforeMove();
  if (currentDeleted_) {  // the next row has slid into the deleted row's place
    currentDeleted_ = false;
    return;
  }
  if (Eof()) throw Error(kNoCurrentRow, path(), source_);
  ++pos_;
}

// After a delete pos_ already points at the following row, so one step back reaches the row before
// the deleted one. If that was the first row, pos_ becomes -1 and Bof holds.
void Recordset::MovePrevious() {
  RequireOpen();
  CommitPendingBeforeMove();
  if (currentDeleted_) {
    currentDeleted_ = false;
    --pos_;
    return;
  }
  if (Bof()) throw Error(kNoCurrentRow, path(), source_);
  --pos_;
}

long Recordset::RecordCount() const {
  RequireOpen();
  return Rows();
}

// Positions count from 1 for the caller and from 0 in pos_. Bof is asked first, so an empty
// recordset reports adPosBOF.
long Recordset::AbsolutePosition() const {
  RequireOpen();
  if (currentDeleted_) return adPosUnknown;
  if (Bof()) return adPosBOF;
  if (Eof()) return adPosEOF;
  return pos_ + 1;
}

// The range is checked before the pending edit is saved, so a bad position writes nothing and
// leaves the edit open.
void Recordset::SetAbsolutePosition(long position) {
  RequireOpen();
  if (position < 1 || position > Rows())
    throw Error("Absolute position " + std::to_string(position) + " is outside 1 to " +
                    std::to_string(Rows()),
                path(), source_);
  CommitPendingBeforeMove();
  currentDeleted_ = false;
  pos_ = position - 1;
}

int Recordset::FindField(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? -1 : it->second;
}

Field Recordset::Fields(std::string_view name) {
  RequireOpen();
  int i = FindField(name);
  if (i < 0)
    throw Error("Item '" + std::string(name) + "' cannot be found in the fields of the recordset",
                path(), source_);
  // The handle holds only this recordset's address and the index, so it shows whichever row is
  // current when it is used. It must not outlive the recordset.
  return Field(this, i);
}

Field Recordset::Fields(int index) {
  RequireOpen();
  if (index < 0 || index >= FieldCount())
    throw Error("Field index " + std::to_string(index) + " is out of range", path(), source_);
  return Field(this, index);
}

const std::string& Recordset::FieldName(int index) const {
  if (index < 0 || index >= FieldCount())
    throw Error("Field index " + std::to_string(index) + " is out of range", path(), source_);
  return fields_[static_cast<size_t>(index)].name;
}

int Recordset::FieldType(int index) const {
  FieldName(index);  // range check
  return fields_[static_cast<size_t>(index)].type.type;
}

const Value& Recordset::GetValue(int index) const {
  RequireRow();
  if (index < 0 || index >= FieldCount())
    throw Error("Field index " + std::to_string(index) + " is out of range", path(), source_);
  return CurrentRow()[index];
}

const Value& Recordset::ValueAt(long row, int index) const {
  RequireOpen();
  if (row < 0 || row >= Rows() || index < 0 || index >= FieldCount())
    throw Error("Row " + std::to_string(row) + ", field " + std::to_string(index) +
                    " is outside the recordset",
                path(), source_);
  // The row being edited or added is shown with its unsaved values; its cells still hold the old
  // ones, or nothing yet for an added row.
  if (mode_ != EditMode::None && row == pos_) return pending_[static_cast<size_t>(index)];
  return cells_.Row(static_cast<size_t>(row))[index];
}

const Value& Recordset::GetValue(std::string_view name) const {
  int i = FindField(name);
  if (i < 0)
    throw Error("Item '" + std::string(name) + "' cannot be found in the fields of the recordset",
                path(), source_);
  return GetValue(i);
}

void Recordset::SetValue(std::string_view name, const Value& v) {
  int i = FindField(name);
  if (i < 0)
    throw Error("Item '" + std::string(name) + "' cannot be found in the fields of the recordset",
                path(), source_);
  SetValue(i, v);
}

// The value is converted to the field's type before anything changes, so a refused value neither
// opens an edit nor marks the field as changed. A stored row goes into edit mode by itself at the
// first accepted value.
void Recordset::SetValue(int index, const Value& v) {
  RequireRow();
  if (index < 0 || index >= FieldCount())
    throw Error("Field index " + std::to_string(index) + " is out of range", path(), source_);
  RequireWritable();
  const FieldMeta& f = fields_[static_cast<size_t>(index)];
  if (f.column.empty()) FieldError(index, "the field is read-only (it is no column of the table)");
  // dbnum is the key Rewrite finds the row by, so it may be chosen only while the row is being
  // added.
  if (index == dbnumField_ && mode_ != EditMode::Add)
    FieldError(index, "the row number of a stored row cannot be changed");
  std::string why;
  auto converted = ConvertForField(v, f.type, why);
  if (!converted) FieldError(index, why);
  if (mode_ == EditMode::None) Edit();
  pending_[static_cast<size_t>(index)] = std::move(*converted);
  dirty_[static_cast<size_t>(index)] = true;
}

void Recordset::AddNew() {
  RequireWritable();
  CommitPendingBeforeMove();
  // Remembers where CancelUpdate returns to. With rows at 0 to 2 and pos_ 1, the new row takes
  // position 3, and cancelling goes back to 1. After a delete there is no current row to return
  // to, so the start is used.
  addedFrom_ = currentDeleted_ ? 0 : pos_;
  currentDeleted_ = false;
  // A place for the new row is appended at once, so Rows() counts it and Insert has somewhere to
  // put the values. CancelUpdate takes it away again.
  cells_.Append();
  pos_ = Rows() - 1;
  pending_.assign(fields_.size(), Value());
  dirty_.assign(fields_.size(), false);
  mode_ = EditMode::Add;
}

// Copies the stored row into pending_ with nothing marked as changed. Calling it during an open
// edit or add does nothing, so values already set are kept.
void Recordset::Edit() {
  RequireRow();
  RequireWritable();
  if (mode_ != EditMode::None) return;
  const Value* row = CurrentRow();
  pending_.assign(row, row + fields_.size());
  dirty_.assign(fields_.size(), false);
  mode_ = EditMode::InProgress;
}

// Gives the statement that writes exactly the changed fields. Rows that change the same fields one
// after another reuse the last plan and skip building the SQL. With Name and Depth changed,
// quoting aside, an add gives "INSERT INTO Soil (Name,Depth) VALUES (?,?)" and an edit "UPDATE
// Soil SET Name=?,Depth=? WHERE dbnum=?". Values are bound in the order of plan.columns, with the
// key last.
const Recordset::WritePlan& Recordset::PlanFor(EditMode mode) {
  WritePlan& plan = mode == EditMode::Add ? addPlan_ : editPlan_;
  if (plan.statement && plan.mode == mode && plan.dirty == dirty_) return plan;
  plan.mode = mode;
  plan.dirty = dirty_;
  plan.columns.clear();
  for (size_t i = 0; i < fields_.size(); ++i)
    if (dirty_[i] && !fields_[i].column.empty()) plan.columns.push_back(i);
  const std::string table = QuoteName(table_);
  std::string list, marks;
  for (size_t c : plan.columns) {
    list += (list.empty() ? "" : ",") + QuoteName(fields_[c].column) +
            (mode == EditMode::Add ? "" : "=?");
    marks += marks.empty() ? "?" : ",?";
  }
  const std::string key = QuoteName(fields_[static_cast<size_t>(dbnumField_)].column);
  // An insert with no field set cannot have an empty column list in SQLite, so it takes the
  // DEFAULT VALUES form.
  if (mode == EditMode::Add)
    plan.sql = plan.columns.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                                    : "INSERT INTO " + table + " (" + list + ") VALUES (" + marks + ")";
  else
    plan.sql = "UPDATE " + table + " SET " + list + " WHERE " + key + "=?";
  // Cleared first so that, if Cached throws, the plan does not pair its new columns with the old
  // statement on the next call.
  plan.statement = nullptr;
  plan.statement = link_->Cached(plan.sql);
  return plan;
}

// Writes the row being added, then reads back what the table filled in
// (dbnum, defaults) unless every column was given.
void Recordset::Insert() {
  auto& L = *link_;
  const size_t n = fields_.size();
  const WritePlan& plan = PlanFor(EditMode::Add);
  sqlite3_stmt* st = plan.statement;
  for (size_t k = 0; k < plan.columns.size(); ++k)
    detail::BindValue(st, static_cast<int>(k + 1), pending_[plan.columns[k]]);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) detail::Fail(L.db, rc, L.path, plan.sql);
  // Read before any other insert runs on this connection, which would replace it.
  sqlite3_int64 id = sqlite3_last_insert_rowid(L.db);

  Value* row = cells_.Row(static_cast<size_t>(pos_));
  // Columns left unset may have been given a default by the table, so any such field calls for the
  // read-back. dbnum does not, since its value is taken from the insert itself.
  bool complete = true;
  for (size_t i = 0; i < n; ++i)
    if (!fields_[i].column.empty() && !dirty_[i] && static_cast<int>(i) != dbnumField_) complete = false;
  for (size_t i = 0; i < n; ++i) row[i] = std::move(pending_[i]);
  row[dbnumField_] = Value(static_cast<long long>(id));
  if (complete) return;

  std::string names;
  std::vector<size_t> stored;
  for (size_t i = 0; i < n; ++i)
    if (!fields_[i].column.empty()) {
      names += (names.empty() ? "" : ",") + QuoteName(fields_[i].column);
      stored.push_back(i);
    }
  std::string back = "SELECT " + names + " FROM " + QuoteName(table_) + " WHERE " +
                     QuoteName(fields_[static_cast<size_t>(dbnumField_)].column) + "=?";
  st = L.Cached(back);
  sqlite3_bind_int64(st, 1, id);
  rc = sqlite3_step(st);
  // If the row is no longer there, the step returns SQLITE_DONE and the values that were written
  // stay in the row.
  if (rc == SQLITE_ROW)
    for (size_t k = 0; k < stored.size(); ++k) {
      Value v = detail::ColumnValue(st, static_cast<int>(k));
      if (v.Kind() == ValueKind::Integer && IsRealType(fields_[stored[k]].type.type))
        v = static_cast<double>(v.AsInteger());
      row[stored[k]] = std::move(v);
    }
  sqlite3_reset(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) detail::Fail(L.db, rc, L.path, back);
}

// Writes the changed fields of a stored row, found by its dbnum.
void Recordset::Rewrite() {
  auto& L = *link_;
  const size_t n = fields_.size();
  Value* row = cells_.Row(static_cast<size_t>(pos_));
  bool any = false;
  // When nothing was changed, no statement runs at all; an UPDATE with an empty SET list would not
  // be valid SQL.
  for (size_t i = 0; i < n; ++i) any = any || (dirty_[i] && !fields_[i].column.empty());
  if (any) {
    const WritePlan& plan = PlanFor(EditMode::InProgress);
    sqlite3_stmt* st = plan.statement;
    for (size_t k = 0; k < plan.columns.size(); ++k)
      detail::BindValue(st, static_cast<int>(k + 1), pending_[plan.columns[k]]);
    // The key comes from the stored cells and goes after the column values, matching the last "?"
    // of the plan.
    detail::BindValue(st, static_cast<int>(plan.columns.size() + 1), row[dbnumField_]);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) detail::Fail(L.db, rc, L.path, plan.sql);
    // SQLite counts the rows the WHERE matched even when the new values equal the old, so zero
    // means that no row has this dbnum any more.
    if (sqlite3_changes(L.db) == 0)
      throw Error("The row of table '" + table_ + "' was deleted by another user; it was not changed",
                  L.path, plan.sql);
  }
  for (size_t i = 0; i < n; ++i) row[i] = std::move(pending_[i]);
}

// Does nothing without an open edit. When SQLite refuses the INSERT or UPDATE itself, the throw
// comes before pending_ is moved into the row and before the mode is reset, so the edit stays
// open.
void Recordset::Update() {
  RequireOpen();
  if (mode_ == EditMode::None) return;
  const size_t n = fields_.size();
  // A stored row may already hold a Null in a required field; that is reported only if the field
  // was set in this edit, so the other fields can still be saved.
  for (size_t i = 0; i < n; ++i)
    if (fields_[i].required && pending_[i].IsNull() && (mode_ == EditMode::Add || dirty_[i]))
      FieldError(static_cast<int>(i), "the field is required and cannot be Null");
  if (mode_ == EditMode::Add) Insert();
  else Rewrite();
  mode_ = EditMode::None;
  pending_.clear();
  dirty_.clear();
}

void Recordset::CancelUpdate() {
  RequireOpen();
  if (mode_ == EditMode::Add) {
    cells_.PopBack();
    // Clamped to the valid range after the added row is gone. Someone who was at Eof before AddNew
    // is at Eof again.
    pos_ = std::clamp(addedFrom_, -1L, Rows());
  }
  mode_ = EditMode::None;
  pending_.clear();
  dirty_.clear();
}

// A row still being added exists only in memory, so deleting it just cancels the add. An edit of a
// stored row is dropped first, without being written.
void Recordset::Delete() {
  RequireOpen();
  if (mode_ == EditMode::Add) {
    CancelUpdate();
    return;
  }
  if (mode_ == EditMode::InProgress) CancelUpdate();
  RequireRow();
  RequireWritable();
  auto& L = *link_;
  std::string sql = "DELETE FROM " + QuoteName(table_) + " WHERE " +
                    QuoteName(fields_[static_cast<size_t>(dbnumField_)].column) + "=?";
  sqlite3_stmt* st = L.Cached(sql);
  detail::BindValue(st, 1, cells_.Row(static_cast<size_t>(pos_))[dbnumField_]);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) detail::Fail(L.db, rc, L.path, sql);
  // The later rows close up. Deleting B from A, B, C leaves pos_ 1 pointing at C, and
  // currentDeleted_ keeps C from being taken as current until a move: MoveNext then stays at 1,
  // MovePrevious goes to A.
  cells_.Erase(static_cast<size_t>(pos_));
  currentDeleted_ = true;
}

// Deletes the rows this recordset has read, one by one by dbnum, not the whole table: rows its
// query left out, or that were added elsewhere since, remain.
void Recordset::DeleteAll() {
  RequireWritable();
  // Cancelling also removes the place of a row being added, which has no dbnum to delete by.
  if (mode_ != EditMode::None) CancelUpdate();
  auto& L = *link_;
  std::string sql = "DELETE FROM " + QuoteName(table_) + " WHERE " +
                    QuoteName(fields_[static_cast<size_t>(dbnumField_)].column) + "=?";
  sqlite3_stmt* st = L.Cached(sql);
  for (size_t r = 0; r < cells_.Rows(); ++r) {
    detail::BindValue(st, 1, cells_.Row(r)[dbnumField_]);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) detail::Fail(L.db, rc, L.path, sql);
  }
  cells_.Reset(fields_.size());
  pos_ = 0;
  currentDeleted_ = false;
}

void Recordset::Requery() {
  RequireOpen();
  CommitPendingBeforeMove();
  Run();
}

// Like Requery, but returns to the same position, not to the same record: if rows were added or
// removed before it, another record stands there. Position 7 with only 5 rows left becomes 5,
// which is Eof.
void Recordset::Resync() {
  RequireOpen();
  CommitPendingBeforeMove();
  long keep = pos_;
  Run();
  pos_ = std::clamp(keep, -1L, Rows());
}

const std::string& Field::Name() const { return rs_->FieldName(index_); }
const Value& Field::GetValue() const { return rs_->GetValue(index_); }
void Field::SetValue(const Value& v) { rs_->SetValue(index_, v); }
// Type and size belong to the field, not to a row, so they can be read without a current row,
// unlike the value.
int Field::Type() const { return rs_->fields_[static_cast<size_t>(index_)].type.type; }
long Field::DefinedSize() const { return rs_->fields_[static_cast<size_t>(index_)].type.size; }
const std::string& Field::DeclaredType() const {
  return rs_->fields_[static_cast<size_t>(index_)].declaredType;
}

}  // namespace kelvo::db
