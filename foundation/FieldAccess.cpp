// Field getters and setter with missing values and run-log reports, and the
// recordset operations of the editors and the run.
#include "foundation/FieldAccess.h"

#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/RunLog.h"
#include "platform/ui/Ui.h"

#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/Failure.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <vector>

namespace kelvo {

using db::Recordset;
using db::Value;


// Gives typed access to the current row of a recordset and carries out whole-row work on it. A
// getter fetches the value through Read, which turns failures into a null pointer, and hands it to
// Get, which converts it or falls back on the missing value. The report flag travels along to
// Report, and SourceTableName supplies the table for most messages. DeleteAllRecords and
// CopyCurrentRecord write inside a transaction and handle database failures themselves, while the
// counting and key helpers let theirs reach the caller.
std::string ConnectionText(const std::string& path) {
  return std::string(ConnectionTextPrefix) + path;
}

namespace {

void Report(const ReportFlag& report, const std::string& text) {
  // Tests whether the flag was passed, not its value: a flag holding false still reports, as a
  // warning.
  if (!report) return;
  ReportError(*report, text, "", 0);
}

// Position (from 1) of `what` in s at or after `from`; 0 when absent.
size_t InStr(const std::string& s, std::string_view what, size_t from) {
  // A start of 0 or past the end finds nothing. Positions count from 1, so 0 is free to mean
  // absent: "FROM" in "A FROM B" is at 3.
  if (from == 0 || from > s.size()) return 0;
  size_t p = s.find(what, from - 1);
  return p == std::string::npos ? 0 : p + 1;
}

// The smaller of two positions, where a missing one (0) is the smaller.
size_t Smaller(size_t a, size_t b) { return std::min(a, b); }

// The lengths are compared first because strncasecmp would otherwise accept a mere prefix, and a
// string_view need not end in a zero byte.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The value of the named field in the current row (and its type code when
// asked for); null when the field is absent or there is no current row.
const Value* Read(const Recordset& rs, std::string_view field, int* type = nullptr) {
  // An exception here, as when no row is current, is treated like an absent field; this is what
  // keeps the getters from failing.
  try {
    int index = rs.FindField(field);
    if (index < 0) return nullptr;
    const Value& v = rs.GetValue(index);
    if (type != nullptr) *type = rs.FieldType(index);
    return &v;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The shared getter: `value` is null for an absent field; conversion
// `convert` gives nothing for a value that does not convert. Messages are
// built only on the report path.
template <typename T, typename Convert>
T Get(const Value* value, std::string_view field, std::string_view source,
      const ReportFlag& report, T missing, bool flagMessages, Convert convert) {
  // Null is handled before conversion so that it gets its own message. A null pointer and a value
  // that does not convert share the second message below.
  if (value != nullptr && value->IsNull()) {
    if (report)
      Report(report, flagMessages ? "Missing data " + std::string(field)
                                  : SourceTableName(source) + ": missing data " +
                                        std::string(field));
    return missing;
  }
  if (value != nullptr)
    if (std::optional<T> r = convert(*value)) return *r;
  if (report)
    Report(report, flagMessages
                       ? std::string(field) + " is not a variable in the database."
                       : std::string(field) + " is not a variable in " +
                             SourceTableName(source) + ".");
  return missing;
}

std::optional<float> ToSingle(const Value& v) {
  auto n = v.ToNumber();
  // A double beyond the float range has no defined conversion, so 1e39 is refused and the getter
  // gives -99.
  if (!n || std::fabs(*n) > FLT_MAX) return std::nullopt;
  return static_cast<float>(*n);
}

std::optional<std::int16_t> ToInteger(const Value& v) {
  auto n = v.ToNumber();
  if (!n) return std::nullopt;
  double r = std::nearbyint(*n);  // halves to even
  // The range is tested after rounding: 32767.4 becomes 32767 and fits, 32767.5 becomes 32768 and
  // is refused. Written as a negated test, it also refuses NaN, for which both comparisons are
  // false.
  if (!(r >= -32768.0 && r <= 32767.0)) return std::nullopt;
  return static_cast<std::int16_t>(r);
}

std::optional<std::string> ToString(const Value& v, int type) {
  // The value itself is just a number; only the field type tells a Boolean from an ordinary 1 or
  // 0. Without a type, both special cases are passed over and ToText decides.
  if (type == db::adBoolean && v.IsNumber()) return *v.ToNumber() != 0 ? "True" : "False";
  // Narrowed to float before formatting, since a single held as a double carries extra digits: 0.1
  // would be 0.10000000149.
  if (type == db::adSingle && v.Kind() == db::ValueKind::Real)
    return db::FormatSingle(static_cast<float>(v.AsReal()));
  return v.ToText();
}

}  // namespace

std::string SourceTableName(std::string_view source) {
  std::string s(source);
  // The whole text is raised, so "from" is found in either case and the name returned is in upper
  // case.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string unknown = "Unknown table";
  size_t p = InStr(s, "FROM", 1);
  if (p == 0) return unknown;
  // For "SELECT * FROM [Soil_Base] WHERE ..." FROM is at 10, the blank at 14 and the bracket at
  // 15, so b is 14 and start 15. The closing bracket at 25 comes before the blank at 26, which
  // gives "[SOIL_BASE]".
  size_t b = Smaller(InStr(s, "[", p), InStr(s, " ", p));
  size_t start = b + 1;
  size_t e = Smaller(InStr(s, "]", start), InStr(s, " ", start));
  // Smaller lets an absent delimiter win as 0, so e falls to 0 when either the bracket or the
  // blank is not found, and the name counts as unknown.
  if (e <= start) return unknown;
  return s.substr(start - 1, e - start + 1);
}

double FieldValueDouble(const Value* value, std::string_view field, std::string_view source,
                        ReportFlag report) {
  return Get<double>(value, field, source, report, MissingNumber, false,
                     [](const Value& v) { return v.ToNumber(); });
}

float FieldValueSingle(const Value* value, std::string_view field, std::string_view source,
                       ReportFlag report) {
  return Get<float>(value, field, source, report, static_cast<float>(MissingNumber), false,
                    ToSingle);
}

std::int16_t FieldValueInteger(const Value* value, std::string_view field,
                               std::string_view source, ReportFlag report) {
  return Get<std::int16_t>(value, field, source, report,
                           static_cast<std::int16_t>(MissingNumber), false, ToInteger);
}

std::string FieldValueString(const Value* value, std::string_view field, std::string_view source,
                             ReportFlag report, int fieldType) {
  return Get<std::string>(value, field, source, report, MissingText, false,
                          [fieldType](const Value& v) { return ToString(v, fieldType); });
}

double GetFieldDouble(const Recordset& rs, std::string_view field, ReportFlag report) {
  return FieldValueDouble(Read(rs, field), field, rs.Source(), report);
}

float GetFieldSingle(const Recordset& rs, std::string_view field, ReportFlag report) {
  return FieldValueSingle(Read(rs, field), field, rs.Source(), report);
}

std::int16_t GetFieldInteger(const Recordset& rs, std::string_view field, ReportFlag report) {
  return FieldValueInteger(Read(rs, field), field, rs.Source(), report);
}

std::string GetFieldString(const Recordset& rs, std::string_view field, ReportFlag report) {
  int type = db::adEmpty;
  // Read runs in its own statement because C++ does not fix the order in which arguments are
  // evaluated; inside the call, type could be passed on before Read had set it.
  const Value* value = Read(rs, field, &type);
  return FieldValueString(value, field, rs.Source(), report, type);
}

bool GetFieldBoolean(const Recordset& rs, std::string_view field, ReportFlag report) {
  // The missing value is false, so a caller cannot tell a missing field from a stored False except
  // through the report. Any number other than 0, including -1, is true.
  return Get<bool>(Read(rs, field), field, rs.Source(), report, false, true,
                   [](const Value& v) -> std::optional<bool> {
                     auto n = v.ToNumber();
                     if (!n) return std::nullopt;
                     return *n != 0;
                   });
}

void SetFieldValue(Recordset& rs, std::string_view field, const Value& value, ReportFlag report) {
  try {
    rs.SetValue(field, value);
  } catch (const std::exception&) {
    // Without the flag the failure ends here, and the caller gets no sign that the field was not
    // set.
    if (!report) return;
    std::string shown = value.IsNull() ? "Null" : value.ToText();
    std::string table = SourceTableName(rs.Source());
    std::string name(field);
    Report(report, shown + " is not a valid field for " + name + " in " + table + " or " + name +
                       " does not" + " exist in " + table + ".");
  }
}

void DeleteAllRecords(Recordset& rs, bool& ok) {
  ok = false;
  try {
    // An empty recordset needs no transaction and counts as success.
    if (rs.RecordCount() != 0) {
      db::Connection conn = rs.ActiveConnection();
      db::Transaction tx(conn);
      try {
        rs.DeleteAll();
        tx.Commit();
      } catch (...) {
        // Undone explicitly, so that the Requery after it reads the restored rows. The return
        // leaves ok false, as set at the start.
        tx.Rollback();
        rs.Requery();  // the rows are back in the table: show them again
        return;
      }
    }
    ok = true;
  } catch (const std::exception&) {
    ok = false;
  }
}

std::int32_t RecordCountByWalk(Recordset& rs) {
  if (rs.Bof() && rs.Eof()) return 0;
  rs.MoveFirst();
  std::int32_t n = 0;
  while (!rs.Eof()) {
    ++n;
    rs.MoveNext();
  }
  // The walk ends past the last row; the row the caller stood on before is not restored.
  rs.MoveFirst();
  return n;
}

std::string NothingToCopyMessage(const db::Recordset* rs) {
  // A null recordset is tested first, so RecordCount is never called through it, and it counts as
  // having no rows.
  const bool none = !rs || rs->RecordCount() == 0;
  return std::string(kCopyFailedMessage) + "  " +
         (none ? "There is no record to copy." : "A record must be selected to be copied.");
}

void CopyCurrentRecord(Recordset& rs, EditorGrid& grid, std::int32_t position,
                       std::optional<std::string> fieldName, std::optional<Value> newValue) {
  auto setAdding = [](bool on) { AddingRecord = on; };
  auto setBusy = [](bool on) { ui::SetBusyPointer(on); };
  setAdding(true);
  grid.AllowAddAndUpdate();
  // Checked before the busy pointer is set and before any write, so this exit has only the
  // AddingRecord flag to clear.
  if (rs.Bof() || rs.Eof()) {
    // Nothing to copy: said, with the reason.
    ui::MsgBox(NothingToCopyMessage(&rs), ui::Buttons::OK, ui::Icon::None);
    setAdding(false);
    return;
  }
  setBusy(true);
  bool added = false;
  try {
    // The source row's values, taken before the new row exists.
    rs.SetAbsolutePosition(position);
    // All values are copied out here because AddNew makes the new row current, after which
    // GetValue would no longer read the source row.
    const int n = rs.FieldCount();
    std::vector<Value> source;
    for (int i = 0; i < n; ++i) source.push_back(rs.GetValue(i));

    db::Connection conn = rs.ActiveConnection();
    db::Transaction tx(conn);
    rs.MoveLast();
    rs.AddNew();
    // From here until the commit, a failure leaves an unsaved row in the recordset that the
    // handler must cancel.
    added = true;
    auto isKey = [&](int i) { return SameName(rs.FieldName(i), "dbnum"); };
    // A first column other than dbnum starts with a blank or a 0; the loop below then overwrites
    // it with the real value. A GUID column is left alone in both places.
    if (n > 0 && !isKey(0)) {
      int t = rs.Fields(0).Type();
      if (t == db::adChar) rs.SetValue(0, " ");
      else if (t != db::adGUID) rs.SetValue(0, 0);
    }
    for (int i = 0; i < n; ++i) {
      if (isKey(i) || rs.Fields(i).Type() == db::adGUID) continue;
      const std::string& name = rs.FieldName(i);
      Value v = source[static_cast<size_t>(i)];
      // Tested before fieldName, so newValue never applies to a column spelled exactly "OrderNum".
      // An order of 3 becomes 4; a value that is not a number is copied unchanged.
      if (name == "OrderNum") {
        if (auto num = v.ToNumber()) v = *num + 1;
      } else if (fieldName && newValue && SameName(*fieldName, name)) {
        v = *newValue;
      }
      rs.SetValue(i, v);
    }
    rs.Update();
    tx.Commit();
    // The row is now stored, so a failure in Resync must not try to cancel it.
    added = false;
    rs.Resync();
  } catch (const std::exception& e) {
    // The transaction has rolled back: drop the unsaved row from the recordset too.
    try {
      // This has its own try because a second exception thrown here would escape the function,
      // leaving the busy pointer and AddingRecord set.
      if (added) rs.CancelUpdate();
      if (added) rs.Resync();
    } catch (const std::exception&) {
      // Best effort: the message below already reports the failed copy, and
      // the file itself was rolled back whole.
    }
    // The box waits with the default pointer: the copy is over.
    setBusy(false);
    ui::MsgBox(CopyFailedText(e), ui::Buttons::OK, ui::Icon::None);
  }
  // Reached after success and failure alike, so both global states are reset on either path.
  setBusy(false);
  setAdding(false);
}

std::string CopyFailedText(const std::exception& e) {
  return db::EndsTheWrites(e) ? db::FailureText(std::string(kCopyFailedMessage) + "\n", e)
                              : std::string(kCopyFailedMessage);
}

std::string ColumnsBesideKey(db::Connection& conn, const std::string& table,
                             const std::string& keyField) {
  // The condition 0 selects no row, yet the recordset still describes the columns.
  Recordset rs(conn, "SELECT * FROM " + db::QuoteName(table) + " WHERE 0");
  std::string cols;
  for (int i = 0; i < rs.FieldCount(); ++i) {
    const std::string& name = rs.FieldName(i);
    if (UpperCase(name) == "DBNUM" || UpperCase(name) == UpperCase(keyField)) continue;
    // Each name brings its own leading comma, so the caller can put the key's column or value in
    // front. With dbnum, ID and Name and the key ID, the result is ", [Name]"; with no other
    // column it is empty.
    cols += ", " + db::QuoteName(name);
  }
  return cols;
}

std::string FreeCopyKey(db::Connection& conn, const std::string& table, const std::string& keyField,
                        const std::string& base, std::size_t maxChars,
                        const std::string& scopeField, const Value& scopeValue) {
  std::string sql =
      "SELECT COUNT(*) FROM " + db::QuoteName(table) + " WHERE " + db::QuoteName(keyField) + " = ?";
  // The scope's "?" comes second in the text, so its value must also be second in params below.
  if (!scopeField.empty()) sql += " AND " + db::QuoteName(scopeField) + " = ?";
  for (int n = 2; n < 1000; ++n) {
    const std::string suffix = "-" + std::to_string(n);
    // At least one character of base must fit before the suffix. Suffixes only grow longer, so no
    // later number could fit either.
    if (suffix.size() >= maxChars) break;
    // With at most 8 characters, "MAIZE001" gives "MAIZE0-2" first, and "MAIZE-10" once the suffix
    // takes three.
    const std::string candidate = Left(base, maxChars - suffix.size()) + suffix;
    std::vector<Value> params{Value(candidate)};
    if (!scopeField.empty()) params.push_back(scopeValue);
    // The key is only found free, not reserved; the caller must insert the row before asking for
    // another, or it gets the same key again.
    if (conn.QueryValue(sql, params).AsInteger() == 0) return candidate;
  }
  return {};
}

}  // namespace kelvo
