// The soil file editor's work on a soil database (see SoilLogic.h).
#include "ui/soilcrop/SoilLogic.h"

#include "foundation/FieldAccess.h"
#include "platform/db/Connection.h"

namespace kelvo::soils {

// Looks up, copies, deletes and renames soils in a soil database. A Soil_Base row is picked by its
// dbnum, but its Soil_Layers rows are tied to it only by the SoilID text, so the writing functions
// change both tables in one transaction. Each call opens its own connection from the path.
bool SoilIdTaken(const std::string& sdbPath, const std::string& id, long long exceptDbnum) {
  db::Connection conn(sdbPath, db::Connection::Mode::ReadOnly);
  return conn.QueryValue("SELECT COUNT(*) FROM [Soil_Base] WHERE [SoilID] = ? AND [dbnum] <> ?",
                         {id, exceptDbnum})
             .AsInteger() > 0;
}

void CopySoil(const std::string& sdbPath, long long soilDbnum, const std::string& soilId,
              const std::string& newId) {
  db::Connection conn(sdbPath);
  // The column list must bring its own leading comma, since it is appended straight after [SoilID]
  // and after the ? that supplies newId.
  const std::string baseCols = ColumnsBesideKey(conn, "Soil_Base", "SoilID");
  const std::string layerCols = ColumnsBesideKey(conn, "Soil_Layers", "SoilID");
  db::Transaction t(conn);
  conn.Execute("INSERT INTO [Soil_Base] ([SoilID]" + baseCols + ") SELECT ?" + baseCols +
                   " FROM [Soil_Base] WHERE [dbnum] = ?",
               {newId, soilDbnum});
  // Layers are inserted from the top down, with dbnum settling equal depths.
  conn.Execute("INSERT INTO [Soil_Layers] ([SoilID]" + layerCols + ") SELECT ?" + layerCols +
                   " FROM [Soil_Layers] WHERE [SoilID] = ? ORDER BY [Zlyr], [dbnum]",
               {newId, soilId});
  t.Commit();
}

void DeleteSoil(const std::string& sdbPath, long long soilDbnum, const std::string& soilId) {
  db::Connection conn(sdbPath);
  db::Transaction t(conn);
  // Layers go by id, so soilId must be the one held by row soilDbnum.
  conn.Execute("DELETE FROM [Soil_Layers] WHERE [SoilID] = ?", {soilId});
  conn.Execute("DELETE FROM [Soil_Base] WHERE [dbnum] = ?", {soilDbnum});
  t.Commit();
}

void RenameSoil(const std::string& sdbPath, long long soilDbnum, const std::string& newId) {
  db::Connection conn(sdbPath);
  db::Transaction t(conn);
  // Read before the update, because afterwards the base row no longer tells which layers to
  // rename.
  const db::Value old =
      conn.QueryValue("SELECT [SoilID] FROM [Soil_Base] WHERE [dbnum] = ?", {soilDbnum});
  conn.Execute("UPDATE [Soil_Base] SET [SoilID] = ? WHERE [dbnum] = ?", {newId, soilDbnum});
  if (!old.IsNull())
    conn.Execute("UPDATE [Soil_Layers] SET [SoilID] = ? WHERE [SoilID] = ?", {newId, old});
  t.Commit();
}

std::string FreeSoilCopyId(const std::string& sdbPath, const std::string& soilId) {
  db::Connection conn(sdbPath, db::Connection::Mode::ReadOnly);
  return FreeCopyKey(conn, "Soil_Base", "SoilID", soilId, kSoilIdLength);
}

}  // namespace kelvo::soils
