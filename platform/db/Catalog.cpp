// Reading the schema catalogue of a database file, and the field types and
// assignment rules that declared column types stand for.
#include "platform/db/Catalog.h"

#include "platform/db/Connection.h"
#include "platform/db/DbInternal.h"

#include <sqlite3.h>

#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>

namespace kelvo::db {

using detail::Upper;

namespace {

// One row of the table below. The names must be in capitals, because ParseDeclaredType puts a
// declaration in capitals before it compares.
struct Named {
  const char* name;
  int type;
  long size;
};

// Declared type names and the field types they stand for; the size of a
// text type comes from its "(n)".
constexpr Named kTypes[] = {
    {"CHAR", adChar, 255},          {"NCHAR", adChar, 255},
    {"VARCHAR", adVarWChar, 255},   {"NVARCHAR", adVarWChar, 255},
    {"TEXT", adLongVarWChar, kLongTextSize}, {"LONGTEXT", adLongVarWChar, kLongTextSize},
    {"MEMO", adLongVarWChar, kLongTextSize}, {"CLOB", adLongVarWChar, kLongTextSize},
    {"SMALLINT", adSmallInt, 2},    {"SHORT", adSmallInt, 2},
    {"INTEGER", adInteger, 4},      {"INT", adInteger, 4},
    {"LONG", adInteger, 4},         {"REAL", adSingle, 4},
    {"SINGLE", adSingle, 4},        {"FLOAT4", adSingle, 4},
    {"DOUBLE", adDouble, 8},        {"DOUBLE PRECISION", adDouble, 8},
    {"FLOAT", adDouble, 8},         {"FLOAT8", adDouble, 8},
    {"CURRENCY", adCurrency, 8},    {"MONEY", adCurrency, 8},
    {"DATETIME", adDate, 8},        {"DATE", adDate, 8},
    {"BIT", adBoolean, 2},          {"YESNO", adBoolean, 2},
    {"BOOLEAN", adBoolean, 2},      {"BYTE", adUnsignedTinyInt, 1},
    {"TINYINT", adUnsignedTinyInt, 1}, {"BIGINT", adBigInt, 8},
    {"DECIMAL", adNumeric, 19},     {"NUMERIC", adNumeric, 19},
    {"GUID", adGUID, 16},           {"UNIQUEIDENTIFIER", adGUID, 16},
    {"BLOB", adLongVarBinary, 2147483647}, {"LONGBINARY", adLongVarBinary, 2147483647},
};

// Reads a whole number with spaces around it, as in " 2 " from "DECIMAL(8, 2)". The result of
// from_chars is not looked at: text that is empty, does not begin with a number or overflows gives
// 0, and reading stops at the first character that is no digit.
long ParseLong(std::string_view s) {
  auto f = s.find_first_not_of(' ');
  auto l = s.find_last_not_of(' ');
  if (f == std::string_view::npos) return 0;
  s = s.substr(f, l - f + 1);
  long v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// Counts characters of UTF-8 text by skipping continuation bytes (10xxxxxx): "é" is two bytes but
// counts as 1.
size_t CharCount(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

// Splits the declaration at "(" into a name and arguments, looks the name up in kTypes, falls back
// on parts of the name, and lets the arguments adjust size or precision last. "varchar(10)"
// becomes VARCHAR with "10": adVarWChar, first of size 255, then 10.
ColumnType ParseDeclaredType(std::string_view declared) {
  std::string up = Upper(declared);
  auto open = up.find('(');
  std::string name = up.substr(0, open);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(name.begin());
  std::string args;
  if (open != std::string::npos) {
    auto close = up.find(')', open);
    // Without a closing bracket the arguments run to the end of the text.
    args = up.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  }
  ColumnType t;
  bool known = false;
  for (const auto& k : kTypes)
    if (name == k.name) {
      t.type = k.type;
      t.size = k.size;
      known = true;
      break;
    }
  // The order of these tests decides: "INT" is looked for first, so a name such as POINT is an
  // integer. An unknown text name is a long text without "(n)" and a sized text with it, so
  // VARCHAR2(20) ends as adVarWChar of size 20.
  if (!known) {
    // A declared name of no known field type follows SQLite's affinity rules.
    if (name.empty()) t = {adVariant, 0, 0, 0};
    else if (name.find("INT") != std::string::npos) t = {adInteger, 4, 0, 0};
    else if (name.find("CHAR") != std::string::npos || name.find("TEXT") != std::string::npos ||
             name.find("CLOB") != std::string::npos)
      t = {open == std::string::npos ? adLongVarWChar : adVarWChar,
           open == std::string::npos ? kLongTextSize : 255, 0, 0};
    else if (name.find("BLOB") != std::string::npos) t = {adLongVarBinary, 2147483647, 0, 0};
    else t = {adDouble, 8, 0, 0};
  }
  if (!args.empty()) {
    auto comma = args.find(',');
    long first = ParseLong(std::string_view(args).substr(0, comma));
    // DECIMAL(8,2) gives precision 8 and scale 2; DECIMAL(8) gives scale 0.
    if (t.type == adNumeric) {
      t.precision = static_cast<int>(first);
      t.scale = comma == std::string::npos ? 0 : static_cast<int>(ParseLong(args.substr(comma + 1)));
    } else if (IsTextType(t.type) && first > 0) {
      // TEXT is a long text in kTypes, but TEXT(50) becomes a sized text, so that ConvertForField
      // enforces the 50. LONGTEXT, MEMO and CLOB keep kLongTextSize whatever stands in brackets,
      // and a length of 0 or one that cannot be read leaves the size as it was.
      if (t.type == adLongVarWChar && name == "TEXT") t.type = adVarWChar;  // TEXT(n)
      if (t.type != adLongVarWChar) t.size = first;
    }
  } else if (t.type == adNumeric) {
    t.precision = 18;
  }
  return t;
}

// Flags count as integers here, though ConvertForField treats them apart because they hold only -1
// or 0.
bool IsIntegerType(int type) {
  return type == adSmallInt || type == adInteger || type == adBoolean ||
         type == adUnsignedTinyInt || type == adBigInt;
}

// Dates are numbers too, since they are stored as day serials.
bool IsNumericType(int type) {
  return IsIntegerType(type) || type == adSingle || type == adDouble || type == adCurrency ||
         type == adDate || type == adNumeric;
}

// The three bare codes have no name in AdoType, and ParseDeclaredType gives none of them.
bool IsTextType(int type) {
  return type == adChar || type == adVarWChar || type == adLongVarWChar || type == 130 ||
         type == 200 || type == 201;
}

// Settles the cases in order: null, text fields, fields that take anything, whole numbers into
// integer fields, and the rest by way of a double. `why` is written only on refusal, so it means
// nothing after a success.
std::optional<Value> ConvertForField(const Value& v, const ColumnType& t, std::string& why) {
  if (v.IsNull()) return v;
  if (IsTextType(t.type)) {
    std::string s = v.Kind() == ValueKind::Real ? FormatNumber(v.AsReal()) : v.ToText();
    // The limit applies to the text form and counts characters, not bytes: the integer 12345 is
    // refused by a VARCHAR(4).
    if (t.type != adLongVarWChar && t.size > 0 && CharCount(s) > static_cast<size_t>(t.size)) {
      why = "the text of " + std::to_string(CharCount(s)) +
            " characters is longer than the field's size of " + std::to_string(t.size);
      return std::nullopt;
    }
    if (v.Kind() == ValueKind::Text) return v;
    return std::optional<Value>(std::in_place, std::move(s));
  }
  if (!IsNumericType(t.type)) return v;  // variant, GUID, binary: stored as given

  // Whole numbers are checked as 64-bit integers, because a double is exact only up to 2^53 and
  // would turn 9007199254740993 into 9007199254740992. Flags go on to the switch, where 5 becomes
  // -1.
  if (IsIntegerType(t.type) && v.Kind() == ValueKind::Integer && t.type != adBoolean) {
    std::int64_t i = v.AsInteger();
    bool fits = t.type == adBigInt ||
                (t.type == adSmallInt && i >= -32768 && i <= 32767) ||
                (t.type == adInteger && i >= INT32_MIN && i <= INT32_MAX) ||
                (t.type == adUnsignedTinyInt && i >= 0 && i <= 255);
    if (!fits) {
      why = "the number " + std::to_string(i) + " is out of the field's range";
      return std::nullopt;
    }
    return v;
  }
  auto n = v.ToNumber();
  // Infinities and NaN stop here, so the range tests and casts below see finite numbers only.
  if (!n || !std::isfinite(*n)) {
    std::string shown = v.Kind() == ValueKind::Blob ? "binary data" : "'" + v.ToText() + "'";
    why = shown + " is not a number";
    return std::nullopt;
  }
  double x = *n;
  auto outOfRange = [&] {
    why = "the number " + FormatNumber(x) + " is out of the field's range";
    return std::nullopt;
  };
  switch (t.type) {
    // Tested without rounding first, so 0.3 is stored as -1.
    case adBoolean: return Value(static_cast<long long>(x != 0 ? -1 : 0));
    case adSmallInt:
    case adInteger:
    case adUnsignedTinyInt:
    case adBigInt: {
      // Rounding comes before the range test: for a BYTE, 255.4 becomes 255 and is stored, while
      // 255.5 becomes 256 and is refused.
      double r = std::nearbyint(x);  // halves to even
      double lo = t.type == adSmallInt ? -32768.0
                  : t.type == adInteger ? -2147483648.0
                  : t.type == adUnsignedTinyInt ? 0.0 : -9223372036854775808.0;
      // For BIGINT the upper limit is the largest double below 2^63. The largest 64-bit integer
      // itself would round up to 2^63 as a double, and casting that to long long is undefined.
      double hi = t.type == adSmallInt ? 32767.0
                  : t.type == adInteger ? 2147483647.0
                  : t.type == adUnsignedTinyInt ? 255.0 : 9223372036854774784.0;
      if (r < lo || r > hi) return outOfRange();
      return Value(static_cast<long long>(r));
    }
    case adSingle:
      // Tested before the cast, since casting a double beyond the range of float is undefined.
      if (std::fabs(x) > FLT_MAX) return outOfRange();
      return Value(static_cast<double>(static_cast<float>(x)));
    // Keeps four decimals: 1.23456 becomes 1.2346.
    case adCurrency: return Value(std::nearbyint(x * 10000.0) / 10000.0);
    case adNumeric: {
      double scale = std::pow(10.0, t.scale);
      double r = std::nearbyint(x * scale) / scale;
      // The limit is for the digits before the point, after rounding. DECIMAL(8,2) allows less
      // than 10^6, so 1234.567 is stored as 1234.57, but 999999.996 rounds to 1000000 and is
      // refused. A precision of 0 sets no limit.
      if (t.precision > 0 && std::fabs(r) >= std::pow(10.0, t.precision - t.scale)) return outOfRange();
      return Value(r);
    }
    // Doubles and dates arrive here; an integer given to them is stored as a real.
    default: return Value(x);
  }
}

int TableInfo::ColumnIndex(std::string_view column) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (SameName(columns[i].name, column)) return static_cast<int>(i);
  return -1;
}

// The pointer leads into `columns`, so it lasts only as long as this TableInfo and its vector stay
// unchanged.
const ColumnInfo* TableInfo::Column(std::string_view column) const {
  int i = ColumnIndex(column);
  return i < 0 ? nullptr : &columns[static_cast<size_t>(i)];
}

std::string QuoteName(std::string_view name) {
  // SQLite has no escape for "]" within square brackets: the first one would end the name and
  // leave the rest to be read as SQL.
  if (name.empty() || name.find(']') != std::string_view::npos)
    throw Error("Invalid table or field name '" + std::string(name) + "'", {}, {});
  return "[" + std::string(name) + "]";
}

namespace {

// Runs a query and hands each row's statement to f.
template <typename F>
void ForEachRow(detail::Link& L, const std::string& sql, const std::vector<Value>& params, F f) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(L.db, sql.c_str(), -1, &st, nullptr);
  if (rc != SQLITE_OK) detail::Fail(L.db, rc, L.path, sql);
  // SQLite numbers parameters from 1, the vector from 0.
  for (size_t i = 0; i < params.size(); ++i) detail::BindValue(st, static_cast<int>(i + 1), params[i]);
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) f(st);
  // Finalized before the test because Fail throws; rc still holds the result of the last step.
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) detail::Fail(L.db, rc, L.path, sql);
}

// Copies the column's text, since SQLite's pointer does not outlive the next step. An SQL NULL
// gives an empty string.
std::string Text(sqlite3_stmt* st, int i) {
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  return p ? p : "";
}

// The underscore is escaped because LIKE takes a bare one for any character, which would also hide
// a user table named "sqlites".
std::vector<std::string> Names(detail::Link& L) {
  std::vector<std::string> names;
  ForEachRow(L,
             "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' "
             "ESCAPE '\\' ORDER BY rowid",
             {}, [&](sqlite3_stmt* st) { names.push_back(Text(st, 0)); });
  return names;
}

// Needs the name exactly as declared, because sqlite_master is searched with "=", which heeds
// letter case. Link::Table finds that spelling through Names.
TableInfo Describe(detail::Link& L, const std::string& declaredName) {
  TableInfo t;
  t.name = declaredName;
  std::string createSql;
  ForEachRow(L, "SELECT sql FROM sqlite_master WHERE type='table' AND name=?", {declaredName},
             [&](sqlite3_stmt* st) { createSql = Upper(Text(st, 0)); });
  int pkCount = 0;
  ForEachRow(L, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)",
             {declaredName}, [&](sqlite3_stmt* st) {
               ColumnInfo c;
               c.name = Text(st, 0);
               c.declaredType = Text(st, 1);
               c.type = ParseDeclaredType(c.declaredType);
               c.notNull = sqlite3_column_int(st, 2) != 0;
               // Left unset when the column declares no default.
               if (sqlite3_column_type(st, 3) != SQLITE_NULL) c.defaultValue = Text(st, 3);
               // SQLite gives the column's place in the key, counted from 1, and 0 for a column
               // outside it.
               c.primaryKey = sqlite3_column_int(st, 4) != 0;
               if (c.primaryKey) ++pkCount;
               t.columns.push_back(std::move(c));
             });
  // The collation as SQLite itself reads it from the declaration (a text in
  // a default or a check that reads "COLLATE x" is no collation).
  for (auto& c : t.columns) {
    const char* collation = nullptr;
    const int rc = sqlite3_table_column_metadata(L.db, "main", declaredName.c_str(),
                                                 c.name.c_str(), nullptr, &collation, nullptr,
                                                 nullptr, nullptr);
    if (rc != SQLITE_OK) detail::Fail(L.db, rc, L.path, "column " + c.name + " of " + declaredName);
    c.collation = collation ? collation : "BINARY";
  }
  // A single key column declared exactly INTEGER is normally the rowid itself, for which SQLite
  // lists no index. An entry named "PrimaryKey" is added so that callers find the key among the
  // indexes as for other tables. An INT key or one of several columns has an index of its own.
  bool rowidKey = false;
  for (auto& c : t.columns)
    if (c.primaryKey && pkCount == 1 && Upper(c.declaredType) == "INTEGER") {
      rowidKey = true;
      c.autoIncrement = createSql.find("AUTOINCREMENT") != std::string::npos;
      t.indexes.push_back({"PrimaryKey", true, true, {c.name}});
    }
  std::vector<IndexInfo> found;
  ForEachRow(L, "SELECT name, \"unique\", origin FROM pragma_index_list(?) ORDER BY seq DESC",
             {declaredName}, [&](sqlite3_stmt* st) {
               IndexInfo ix;
               ix.name = Text(st, 0);
               ix.unique = sqlite3_column_int(st, 1) != 0;
               ix.primaryKey = Text(st, 2) == "pk";
               found.push_back(std::move(ix));
             });
  for (auto& ix : found) {
    // A table WITHOUT ROWID lists a key index even for an INTEGER key; skipping it keeps the key
    // from appearing twice.
    if (ix.primaryKey && rowidKey) continue;
    // Ordered by place in the key. A part that is an expression has no name and comes out as an
    // empty string.
    ForEachRow(L, "SELECT name FROM pragma_index_info(?) ORDER BY seqno", {ix.name},
               [&](sqlite3_stmt* st) { ix.columns.push_back(Text(st, 0)); });
    t.indexes.push_back(std::move(ix));
  }
  return t;
}

// SQLite changes this number with every change of the schema, whichever connection makes it.
int SchemaVersion(detail::Link& L) {
  int v = 0;
  ForEachRow(L, "PRAGMA schema_version", {}, [&](sqlite3_stmt* st) { v = sqlite3_column_int(st, 0); });
  return v;
}

}  // namespace

// Looks a table up in the connection's cache and describes it on first use. The version is read on
// each call, so tables changed by any connection are described anew. The pointer returned leads
// into the cache: a later call that finds another version clears it, so don't keep the pointer
// across calls.
const TableInfo* detail::Link::Table(std::string_view name) {
  int version = SchemaVersion(*this);
  if (version != catalogueVersion) {
    tables.clear();
    catalogueVersion = version;
  }
  std::string key = Upper(name);
  auto it = tables.find(key);
  if (it != tables.end()) return &it->second;
  // The cache key is in capitals, but Describe gets the declared spelling. A name that is not
  // found is not remembered, so asking again reads the list again.
  for (const auto& n : Names(*this))
    if (Upper(n) == key) return &tables.emplace(key, Describe(*this, n)).first->second;
  return nullptr;
}

// Reads the file's list each time, past the cache.
std::vector<std::string> TableNames(Connection& conn) { return Names(*conn.link()); }

std::optional<std::string> FindTable(Connection& conn, std::string_view name) {
  const TableInfo* t = conn.link()->Table(name);
  if (!t) return std::nullopt;
  return t->name;
}

// Returns a copy, which stays valid when the cache is cleared.
TableInfo DescribeTable(Connection& conn, std::string_view name) {
  const TableInfo* t = conn.link()->Table(name);
  if (!t) throw Error("Table '" + std::string(name) + "' not found", conn.path(), {});
  return *t;
}

// The list and the descriptions are separate reads: a table dropped by another connection in
// between makes DescribeTable throw, unless the caller holds a transaction.
std::vector<TableInfo> ReadCatalog(Connection& conn) {
  std::vector<TableInfo> all;
  for (const auto& n : TableNames(conn)) all.push_back(DescribeTable(conn, n));
  return all;
}

void QuickCheck(Connection& conn) {
  // The 1 stops the check at its first finding. A file without findings gives the single row "ok",
  // so the first value is enough to decide.
  static const std::string kCheck = "PRAGMA quick_check(1)";
  const std::string finding = conn.QueryValue(kCheck).ToText();
  if (finding != "ok") throw Error(finding, conn.path(), kCheck, Cause::Damaged);
}

}  // namespace kelvo::db
