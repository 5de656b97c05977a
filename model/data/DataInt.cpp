// Helpers shared by the model-data readers.
#include "model/data/DataInt.h"

#include "foundation/Numeric.h"
#include "foundation/RunLog.h"
#include "platform/db/Catalog.h"
#include "platform/db/Failure.h"

namespace kelvo::data::detail {

db::Recordset OpenRows(db::Connection& conn, const std::string& table,
                       const std::vector<std::string>& keyColumns,
                       const std::vector<db::Value>& keys) {
  std::string sql = "SELECT * FROM " + db::QuoteName(table);
  for (std::size_t i = 0; i < keyColumns.size(); ++i)
    sql += (i == 0 ? " WHERE " : " AND ") + db::QuoteName(keyColumns[i]) + " = ?";
  sql += " ORDER BY [dbnum]";
  return db::Recordset(conn, sql, keys);
}

std::string FixedText(const std::string& text, std::size_t length) {
  std::string fixed = Left(text, length);
  const std::size_t have = Len(fixed);
  if (have < length) fixed.append(length - have, ' ');
  return fixed;
}

std::string FirstChar(const std::string& text) { return Left(text, 1); }

void ReportReadFailure(const std::exception& failure, const std::string& source) {
  // A failure of the statement itself (a table or column the file lacks)
  // names the file it was read from; the other causes name it already.
  const auto* error = dynamic_cast<const db::Error*>(&failure);
  const std::string file = error && error->cause() == db::Cause::Other && !error->file().empty()
                               ? " (file '" + error->file() + "')"
                               : std::string();
  ReportError(true, db::FailureText("Database error", failure) + file, source);
}

}  // namespace kelvo::data::detail
