// The schema catalogue of a database file (tables, columns with declared
// types, defaults, required flags, keys and indexes) and the field types the
// declared column types stand for, and the quick check of a file's
// structure. Tabrix, the upgrade and the recordsets read it; table and field
// names used in SQL come from here.
#pragma once

#include "platform/db/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::db {

class Connection;

// Type codes of the field types a declared column type stands for: what
// Field::Type gives and what the windows test (numbers, dates, text).
enum AdoType : int {
  adEmpty = 0,
  adSmallInt = 2,         // SMALLINT: Integer, 16 bits
  adInteger = 3,          // INTEGER: Long, 32 bits
  adSingle = 4,           // REAL: Single
  adDouble = 5,           // DOUBLE
  adCurrency = 6,         // CURRENCY
  adDate = 7,             // DATETIME: day serial, days since 30 Dec 1899
  adBoolean = 11,         // BIT: Yes/No, -1 or 0
  adVariant = 12,         // no declared type
  adUnsignedTinyInt = 17, // BYTE
  adBigInt = 20,          // BIGINT
  adGUID = 72,            // GUID
  adChar = 129,           // CHAR(n): coded text of fixed size
  adNumeric = 131,        // DECIMAL(p,s)
  adVarWChar = 202,       // VARCHAR(n): Text(n)
  adLongVarWChar = 203,   // LONGTEXT: Memo
  adLongVarBinary = 205,  // BLOB
};

// Defined size that a long-text (Memo) field reports, in characters.
inline constexpr long kLongTextSize = 536870910;

// What a declared column type stands for.
struct ColumnType {
  int type = adVariant;  // AdoType code
  long size = 0;         // defined size: characters for text, bytes for numbers
  int precision = 0;     // DECIMAL(p,s): digits in all
  int scale = 0;         // DECIMAL(p,s): digits after the point
};

// Derives the field type from a declared column type such as "VARCHAR(10)",
// "SMALLINT" or "DECIMAL(8,2)" (any letter case). Unknown names follow
// SQLite's affinity rules (…INT… Long, …CHAR/TEXT… text, …REAL/FLOA/DOUB…
// Double); an empty declaration is adVariant.
ColumnType ParseDeclaredType(std::string_view declared);

// Whether values of a field type are numbers (integer or real kinds).
bool IsNumericType(int type);
bool IsIntegerType(int type);
bool IsTextType(int type);

// Converts a value for storing into a field of the given type: numbers into
// text fields become text, numeric text into number fields becomes a number,
// reals into integer fields round to the nearest integer with halves to even,
// a Single is rounded to 32 bits, a flag is stored as -1 or 0. Null passes
// unchanged. Returns nothing and sets `why` when the field refuses the value
// (text longer than the field's size, a non-number for a number field, out
// of range).
std::optional<Value> ConvertForField(const Value& v, const ColumnType& type, std::string& why);

struct ColumnInfo {
  std::string name;           // as declared
  std::string declaredType;   // as declared, e.g. "VARCHAR(10)"
  ColumnType type;            // derived from declaredType
  std::optional<std::string> defaultValue;  // default expression as declared
  bool notNull = false;       // required field
  bool primaryKey = false;    // part of the primary key
  bool autoIncrement = false; // the INTEGER PRIMARY KEY AUTOINCREMENT column
  std::string collation;      // the collating sequence SQLite compares it with ("BINARY" when none is declared)
};

struct IndexInfo {
  std::string name;
  bool unique = false;
  bool primaryKey = false;           // the index that stands for the primary key
  std::vector<std::string> columns;  // in key order
};

// True when two table or field names are equal with ASCII letter case
// ignored, as the database compares them. Compared in place, without copies:
// the results writers and management look names up every simulated day.
inline bool SameName(std::string_view a, std::string_view b) {
  auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (fold(a[k]) != fold(b[k])) return false;
  return true;
}

struct TableInfo {
  std::string name;  // as declared
  std::vector<ColumnInfo> columns;  // in table order
  std::vector<IndexInfo> indexes;   // unique keys and other indexes
  // Index of a column by name, letter case ignored; -1 when none.
  int ColumnIndex(std::string_view column) const;
  const ColumnInfo* Column(std::string_view column) const;
};

// Names of the user tables of the file, in the order they were created.
std::vector<std::string> TableNames(Connection& conn);

// The declared name of a table whose name matches without regard to case.
std::optional<std::string> FindTable(Connection& conn, std::string_view name);

// The full description of one table; throws db::Error when there is no such table.
TableInfo DescribeTable(Connection& conn, std::string_view name);

// Every user table of the file, described.
std::vector<TableInfo> ReadCatalog(Connection& conn);

// SQLite's quick check of the file: every page, table and index read and
// its structure checked (not whether each index holds exactly its table's
// rows). It reads the whole file, so its cost grows with the file's size.
// Throws Error of Cause::Damaged naming the file, with SQLite's first
// finding as its message, when the check finds damage; a file too damaged
// to be read at all throws as any read of it does.
void QuickCheck(Connection& conn);

// A table or field name in square brackets for SQL text. Refuses a name that
// holds "]" or is empty (names come from fixed lists or the catalogue).
std::string QuoteName(std::string_view name);

}  // namespace kelvo::db
