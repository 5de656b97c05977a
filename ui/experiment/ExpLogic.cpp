// The experiment editor's rules that need no window (see ExpLogic.h).
#include "ui/experiment/ExpLogic.h"

#include "foundation/Globals.h"
#include "platform/db/Catalog.h"
#include "platform/db/Failure.h"

namespace kelvo {

BaseBox BoxOfRunParameter(crop::RunParameter parameter) {
  switch (parameter) {
    case crop::RunParameter::StartYear: return StartYearBox;
    case crop::RunParameter::StartDay: return StartDayBox;
    case crop::RunParameter::Years: return YearsBox;
    case crop::RunParameter::OutputInterval: return OutputBox;
  }
  // Reached only by a value that none of the cases names; the function must still return some box.
  return StartYearBox;
}

bool DeleteComponentRows(db::Connection& conn, double expId, double rcId, std::string& error,
                         const std::function<void(const std::string&)>& progress) {
  try {
    // Declared inside the try, so an exception destroys it uncommitted before the handler runs,
    // and the deletes already made are undone.
    db::Transaction tx(conn);
    // Matching no row is no failure: the loop still clears the component's rows elsewhere.
    conn.Execute("DELETE FROM [Rotation_Components] WHERE [ExpID] = ? AND [RcID] = ?",
                 {expId, rcId});
    for (const char* table : kComponentTables) {
      // An older file may lack a table: it has no rows to delete.
      const auto found = db::FindTable(conn, table);
      if (!found) continue;
      if (progress) progress(table);
      // A table name cannot be a bound parameter, so the name found in the file is quoted into the
      // text.
      conn.Execute("DELETE FROM " + db::QuoteName(*found) + " WHERE [ExpID] = ? AND [RcID] = ?",
                   {expId, rcId});
    }
    tx.Commit();
    return true;
  } catch (const std::exception& e) {
    error = db::FailureText("", e);
    return false;
  }
}

}  // namespace kelvo
