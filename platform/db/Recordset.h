// A recordset: the rows of a query or a table, read into memory, with a
// current row, navigation, fields by name (letter case ignored) or index,
// and writes back to the table by the row's dbnum, one row at a time.
//
// A recordset is updatable when all its columns come from one table and
// dbnum is among them; otherwise it is read-only. A value assigned to a field
// is converted for the field's type and checked (text size, numbers, required
// fields; duplicate keys when the row is written), and a refusal throws
// db::Error naming the file, the table and the field. Moving off a changed
// row writes it at once, so no change waits behind the current row.
// Rows changed inside a transaction that is then rolled back stay changed in
// the recordset until Requery.
#pragma once

#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/RowStore.h"
#include "platform/db/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3_stmt;

namespace kelvo::db {

class Recordset;

// Positions that AbsolutePosition gives when there is no current row.
inline constexpr long adPosUnknown = -1;
inline constexpr long adPosBOF = -2;
inline constexpr long adPosEOF = -3;

enum class EditMode { None, InProgress, Add };

// One field of a recordset's current row: a light handle, valid while the
// recordset is open.
class Field {
 public:
  Field(Recordset* rs, int index) : rs_(rs), index_(index) {}
  const std::string& Name() const;
  int Index() const { return index_; }
  // The value in the current row; throws when there is no current row.
  const Value& GetValue() const;
  bool IsNull() const { return GetValue().IsNull(); }
  // Assigns a value to the current row (starts an edit); see Recordset::SetValue.
  void SetValue(const Value& v);
  int Type() const;              // AdoType code derived from the declared column type
  long DefinedSize() const;      // characters for text, bytes for numbers
  const std::string& DeclaredType() const;

 private:
  Recordset* rs_;
  int index_;
};

class Recordset {
 public:
  Recordset() = default;  // closed
  // Opens on a table name ("Soil_Base" or "[Soil_Base]", rows in stored
  // order) or on a query text with its "?" parameters.
  Recordset(Connection& conn, const std::string& source, std::vector<Value> params = {});
  Recordset(Recordset&&) noexcept;
  Recordset& operator=(Recordset&&) noexcept;
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;
  ~Recordset();

  void Open(Connection& conn, const std::string& source, std::vector<Value> params = {});
  // Closes; a change not yet written is dropped (as is one pending when the
  // recordset is destroyed): call Update first to keep it.
  void Close();
  bool IsOpen() const { return open_; }
  // The query text that gave the rows (for a table name: the query that reads it).
  const std::string& Source() const { return source_; }
  const std::string& path() const;
  // The connection the rows were read on (for a transaction around writes).
  Connection ActiveConnection() const;
  // The table that the rows are written to; empty when read-only.
  const std::string& TableName() const { return table_; }
  bool IsUpdatable() const { return !table_.empty(); }

  // Navigation. Bof: before the first row; Eof: after the last; both on an
  // empty recordset. MoveFirst and MoveLast on an empty recordset leave it so.
  bool Bof() const;
  bool Eof() const;
  void MoveFirst();
  void MoveLast();
  void MoveNext();      // throws at Eof
  void MovePrevious();  // throws at Bof
  long RecordCount() const;
  // 1 for the first row; adPosBOF or adPosEOF when there is no current row.
  long AbsolutePosition() const;
  void SetAbsolutePosition(long position);  // 1 .. RecordCount

  // Fields.
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  // Index of a field by name, letter case ignored; -1 when there is none.
  int FindField(std::string_view name) const;
  Field Fields(std::string_view name);  // throws when there is no such field
  Field Fields(int index);              // throws when out of range
  const std::string& FieldName(int index) const;
  int FieldType(int index) const;  // AdoType code of a field
  // Value of a field in the current row; throws without a current row.
  const Value& GetValue(int index) const;
  const Value& GetValue(std::string_view name) const;
  // Value of a field in any row (0 = first) without moving the current row,
  // for grids that show many rows; a row being added or edited shows its
  // pending values.
  const Value& ValueAt(long row, int index) const;
  // Assigns a field of the current row (or of the row being added). The
  // value is converted for the field's type; a refused value throws and
  // leaves the field as it was.
  void SetValue(int index, const Value& v);
  void SetValue(std::string_view name, const Value& v);

  // Changes. AddNew appends an empty row and makes it current; Edit starts
  // a change of the current row (assigning a field does it too); Update
  // writes the row (a new row gets its dbnum and the table's defaults);
  // CancelUpdate drops the change; Delete removes the current row from the
  // table at once (the row stays current, without values, until a move);
  // UpdateBatch writes a pending change like Update.
  void AddNew();
  void Edit();
  void Update();
  void UpdateBatch() { Update(); }
  void CancelUpdate();
  void Delete();
  // Deletes every row of the recordset from its table (a pending change is
  // dropped first); the recordset is then empty. Wrap it in a Transaction to
  // make it all or nothing.
  void DeleteAll();
  EditMode GetEditMode() const { return mode_; }

  // Runs the query again and stands on the first row.
  void Requery();
  // Reads every row again and keeps the current position where it still exists.
  void Resync();

 private:
  friend class Field;
  struct FieldMeta {
    std::string name;
    std::string declaredType;
    ColumnType type;
    std::string column;  // column of the base table, empty for an expression
    bool required = false;  // NOT NULL without a default
  };
  struct NameHash {
    size_t operator()(std::string_view s) const;
  };
  struct NameEq {
    bool operator()(std::string_view a, std::string_view b) const;
  };

  // The statement that writes the pending change, kept for the next change
  // of the same fields (writers assign the same fields row after row).
  struct WritePlan {
    EditMode mode = EditMode::None;
    std::vector<bool> dirty;
    std::vector<size_t> columns;  // fields written, in parameter order
    std::string sql;
    sqlite3_stmt* statement = nullptr;  // owned by the connection's cache
  };
  const WritePlan& PlanFor(EditMode mode);
  void Insert();
  void Rewrite();

  void Run();
  void RequireOpen() const;
  void RequireRow() const;
  void RequireWritable() const;
  Value* CurrentRow();
  const Value* CurrentRow() const;
  [[noreturn]] void FieldError(int index, const std::string& why) const;
  void CommitPendingBeforeMove();
  long Rows() const { return static_cast<long>(cells_.Rows()); }

  std::shared_ptr<detail::Link> link_;
  bool open_ = false;
  std::string source_;
  std::vector<Value> params_;
  std::string table_;
  int dbnumField_ = -1;
  std::vector<FieldMeta> fields_;
  std::unordered_map<std::string_view, int, NameHash, NameEq> byName_;
  detail::RowStore cells_;    // the rows, FieldCount values each
  long pos_ = 0;              // current row index; -1 Bof, Rows() Eof
  bool currentDeleted_ = false;
  EditMode mode_ = EditMode::None;
  long addedFrom_ = 0;        // current row before AddNew
  std::vector<Value> pending_;
  std::vector<bool> dirty_;
  WritePlan addPlan_, editPlan_;
};

}  // namespace kelvo::db
