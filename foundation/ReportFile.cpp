// The layout of Report.Txt shared by the three reports.
#include "foundation/ReportFile.h"

#include <charconv>
#include <stdexcept>

#include "platform/db/Catalog.h"
#include "platform/db/Recordset.h"

namespace kelvo {

namespace {

// Follows the life of a ReportFile rather than its writing: the busy_ member sets it on
// construction and clears it on destruction. A finished report therefore still blocks the next one
// until its object is gone.
bool g_busy = false;

// Shortest general form with at most `digits` significant digits.
std::string Significant(double v, int digits) {
  char buf[40];
  // General form drops trailing zeros and changes to an exponent once the number needs more than
  // `digits` digits before the point. With 15 digits, 12345678901234 prints whole and 1e15 prints
  // as 1e+15.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
  if (ec != std::errc()) return db::FormatNumber(v);
  return std::string(buf, end);
}


}  // namespace

std::optional<std::string> ReportValueText(const db::Recordset& rs, int index) {
  const db::Value& v = rs.GetValue(index);
  if (v.IsNull()) return std::nullopt;
  if (!v.IsNumber()) return v.ToText();
  switch (rs.FieldType(index)) {
    case db::adBoolean: return v.AsReal() != 0 ? "True" : "False";
    case db::adSingle: return Significant(static_cast<float>(v.AsReal()), 7);
    default:
      // Integers bypass Significant, so a long one keeps every digit.
      if (v.Kind() == db::ValueKind::Integer) return std::to_string(v.AsInteger());
      return Significant(v.AsReal(), 15);
  }
}

ReportFile::BusyFlag::BusyFlag() {
  if (g_busy)
    throw std::runtime_error("Another report is being written; try again when it is done.");
  // Set only after the check. A constructor that throws runs no destructor, so a refused second
  // report leaves the first one's flag set.
  g_busy = true;
}

ReportFile::BusyFlag::~BusyFlag() { g_busy = false; }

ReportFile::ReportFile(const std::string& path) : writer_(path) {}

bool ReportFile::Busy() { return g_busy; }

void ReportFile::Write(std::string_view text) {
  written_ = true;
  writer_.WriteLine(text);
}

void ReportFile::Line(std::string_view text) { Write(text); }

void ReportFile::TableLine(int indent, std::string_view table) {
  Write(std::string(indent, ' ') + "Table: " + std::string(table));
}

void ReportFile::Fields(int indent, const db::Recordset& rs) {
  Write("");
  const std::string pad(indent, ' ');
  for (int i = 0; i < rs.FieldCount(); ++i) {
    const std::optional<std::string> text = ReportValueText(rs, i);
    Write(pad + rs.FieldName(i) + (text ? ": " + *text : std::string(":  NULL")));
  }
}

void ReportFile::Table(int indent, int fieldIndent, std::string_view table, db::Recordset& rs) {
  if (rs.RecordCount() <= 0) return;
  Write("");
  TableLine(indent, table);
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) Fields(fieldIndent, rs);
}

void ReportFile::End() {
  Write("");
  Write("End of report.");
  writer_.Commit();
}

void ReportFile::EndEmpty() {
  // Write sets written_ for End's own lines too, so this also refuses a call made after End.
  if (written_) throw std::logic_error("A report with lines cannot end empty");
  writer_.Commit();
}

}  // namespace kelvo
