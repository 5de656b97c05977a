// Typed access to database fields with their missing values, the field
// setter, and the recordset operations every editor and the run use:
// deleting all rows, counting rows by walking, copying an editor grid's
// current row, the columns a copy of a key's rows writes, and the free key a
// copied row takes. The getters never fail: a Null, absent or unconvertible value
// gives the missing value and, when the caller passes the report flag, a line
// in the run log (false: warning, true: fatal error).
#pragma once

#include "platform/db/Catalog.h"
#include "platform/db/Recordset.h"
#include "platform/db/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelvo {

// The connection text that opens every database file: this text followed
// directly by the file's full path.
inline constexpr std::string_view ConnectionTextPrefix =
    "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=";
std::string ConnectionText(const std::string& path);

// The optional report flag: absent (silent), false (warning) or true (fatal).
using ReportFlag = std::optional<bool>;

// Missing values of the getters.
inline constexpr double MissingNumber = -99;   // GetFieldDouble, GetFieldSingle, GetFieldInteger
inline constexpr const char* MissingText = "-";  // GetFieldString

// The cut-offs by which the model tells the missing value -99 (of the
// getters, and as imported files write it, also -99.9) from a number that
// may be negative:
// - a date of a management row, its year or day of year (also the window
//   and latest-harvest dates of the automatic management), below -89 is
//   missing: IsMissingDate(-99) is true, IsMissingDate(-89) false;
// - a measured or stored value below -90 is missing: a daily minimum or
//   maximum temperature, the days after planting of an environment
//   modification (IsMissingValue(-91) is true, IsMissingValue(-90) false);
//   a harvest percentage at or below it counts as 0.
inline constexpr double MissingDateBelow = -89;
inline constexpr double MissingValueBelow = -90;
constexpr bool IsMissingDate(double v) { return v < MissingDateBelow; }
constexpr bool IsMissingValue(double v) { return v < MissingValueBelow; }


// The table part of a recordset's source text for messages: "[SOIL_BASE]"
// for a selection from [Soil_Base] with a WHERE clause; "Unknown table" when
// the text has no FROM or no delimiter after the table name.
std::string SourceTableName(std::string_view source);

// Field getters: the current row's value of the named field (letter case
// ignored), converted; the missing value on Null, an absent field, no
// current row or a value that does not convert (or does not fit 16 bits for
// GetFieldInteger, which rounds halves to even). They do not move the row.
double GetFieldDouble(const db::Recordset& rs, std::string_view field, ReportFlag report = {});
float GetFieldSingle(const db::Recordset& rs, std::string_view field, ReportFlag report = {});
std::int16_t GetFieldInteger(const db::Recordset& rs, std::string_view field, ReportFlag report = {});
std::string GetFieldString(const db::Recordset& rs, std::string_view field, ReportFlag report = {});
bool GetFieldBoolean(const db::Recordset& rs, std::string_view field, ReportFlag report = {});

// The same conversions, missing values and reports for a value already read
// from a row (a prepared query's row, say): `value` is null when the row has
// no such field, and `source` is the query text, which names the table in
// the messages. FieldValueString writes a BIT value as "True"/"False" and a
// REAL one in its single-precision form when given that field type.
double FieldValueDouble(const db::Value* value, std::string_view field, std::string_view source,
                        ReportFlag report = {});
float FieldValueSingle(const db::Value* value, std::string_view field, std::string_view source,
                       ReportFlag report = {});
std::int16_t FieldValueInteger(const db::Value* value, std::string_view field,
                               std::string_view source, ReportFlag report = {});
std::string FieldValueString(const db::Value* value, std::string_view field,
                             std::string_view source, ReportFlag report = {},
                             int fieldType = db::adEmpty);

// Assigns a value (Null allowed) to the named field of the current row; the
// caller adds the row before and updates it after. A failure (no such
// field, a value the field refuses, a read-only recordset) is reported only
// with the flag and changes nothing.
void SetFieldValue(db::Recordset& rs, std::string_view field, const db::Value& value,
                   ReportFlag report = {});

// Deletes every row of the recordset from its table in one transaction,
// starting from the first row wherever the recordset stands. ok is true when
// all are gone; on a failure nothing is deleted and ok is false.
void DeleteAllRecords(db::Recordset& rs, bool& ok);

// Number of rows, counted by walking from the first to the end; leaves the
// recordset on its first row (an empty one is not moved). Failures reach the caller.
std::int32_t RecordCountByWalk(db::Recordset& rs);

// The editor grid whose row CopyCurrentRecord copies.
class EditorGrid {
 public:
  virtual ~EditorGrid() = default;
  // Lets the user add and update rows in the grid.
  virtual void AllowAddAndUpdate() = 0;
};

// The message of a copy that failed.
inline constexpr const char* kCopyFailedMessage = "An Error has occured while copying record.";

// The message of a copy ("C") that has no row to copy, with the reason:
// the rows shown (none: no rows at all) hold none, or none is current.
std::string NothingToCopyMessage(const db::Recordset* rs);

// Appends a copy of the row at `position` (1 = first row) to the recordset's
// table: every field but dbnum and GUID fields, "OrderNum" plus 1, and
// `fieldName` (letter case ignored) given `newValue` when both are passed.
// The copy is written whole or not at all; on a failure the message
// CopyFailedText is shown (without a current row, NothingToCopyMessage),
// with the default pointer. Then all rows are read again.
void CopyCurrentRecord(db::Recordset& rs, EditorGrid& grid, std::int32_t position,
                       std::optional<std::string> fieldName = {},
                       std::optional<db::Value> newValue = {});

// The message of a copy that failed: kCopyFailedMessage, followed on a
// line of its own by the cause, with the file
// named, when the file refused the copy (read-only, in use, a full disk, no
// longer at its name) or memory ran out; a row's own refusal (a repeated
// key) keeps the message alone.
std::string CopyFailedText(const std::exception& e);

// The columns of `table` other than dbnum and keyField (letter case
// ignored), each as ", [name]": the column list of an INSERT ... SELECT that
// copies rows under another key. Throws db::Error when the table cannot be
// read or a name cannot be quoted (the file comes from outside).
std::string ColumnsBesideKey(db::Connection& conn, const std::string& table,
                             const std::string& keyField);

// The key a copied row takes where the table's key must stay unique: `base`
// followed by "-2", "-3", ... (base cut so that the key holds at most
// maxChars characters), the first that no row of `table` holds in keyField
// (compared as the file compares), among the rows whose scopeField equals
// scopeValue when a scope field is given. Empty when none of the first 999
// is free. Throws db::Error when the table cannot be read.
std::string FreeCopyKey(db::Connection& conn, const std::string& table,
                        const std::string& keyField, const std::string& base,
                        std::size_t maxChars, const std::string& scopeField = {},
                        const db::Value& scopeValue = {});

}  // namespace kelvo
