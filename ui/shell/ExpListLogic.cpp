// Reading the experiment list of a file and deleting experiments across all
// their tables in one transaction.
#include "ui/shell/ExpListLogic.h"

#include "foundation/DataFilesInt.h"
#include "foundation/Util.h"
#include "platform/db/Connection.h"
#include "platform/db/Failure.h"
#include "platform/db/Recordset.h"

namespace kelvo {

// Reads and deletes experiments directly on the database file, without a window. Reading opens the
// file read-only and lets errors reach the caller, while deleting turns them into a returned
// message. The ids a caller passes to the delete are the numeric ExpID values the read puts in
// each row.
std::vector<ExperimentListRow> ReadExperimentList(const std::string& xdbPath) {
  db::Connection conn(xdbPath, db::Connection::Mode::ReadOnly);
  db::Recordset rs(conn, "Experiments");
  std::vector<ExperimentListRow> rows;
  for (; !rs.Eof(); rs.MoveNext()) {
    ExperimentListRow row;
    const db::Value& title = rs.GetValue("Title");
    row.titleNull = title.IsNull();
    row.title = title.ToText();
    const db::Value& id = rs.GetValue("ExpID");
    // An id that gives no number leaves 0 and an empty idText, and the row is still listed.
    if (auto n = id.ToNumber()) {
      row.id = *n;
      row.idText = IdText(*n);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string DeleteExperiments(const std::string& xdbPath, const std::vector<double>& ids,
                              const std::function<void(std::size_t)>& progress) {
  try {
    db::Connection conn(xdbPath);
    // One transaction spans every id and table; an exception leaves the block before Commit, so
    // none of the deletes stay.
    db::Transaction tx(conn);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      // Called inside the try, so a std::exception thrown by the callback also abandons the whole
      // delete and comes back as the message.
      if (progress) progress(i);
      for (const char* table : ExperimentDeleteTables)
        datafiles::DeleteRows(conn, table, "[ExpID] = ?", {ids[i]});
    }
    tx.Commit();
  } catch (const std::exception& e) {
    return db::FailureText("The experiments could not be deleted from '" + xdbPath + "'", e);
  }
  return "";
}

}  // namespace kelvo
