// The crop file editor's work on a crop database (see CropLogic.h).
#include "ui/soilcrop/CropLogic.h"

#include <stdexcept>
#include <vector>

#include "foundation/Numeric.h"
#include "foundation/ReportFile.h"
#include "foundation/Util.h"

namespace kelvo::crops {

void DeleteSpecies(db::Connection& conn, long long dbnum, const db::Value& speciesId) {
  db::Transaction t(conn);
  if (!speciesId.IsNull())
    for (const char* table : kSpeciesDetailTables)
      conn.Execute(std::string("DELETE FROM [") + table + "] WHERE [SpeciesID] = ?", {speciesId});
  conn.Execute("DELETE FROM [Complex_Species_Base] WHERE [dbnum] = ?", {db::Value(dbnum)});
  t.Commit();
}

void WriteSpeciesRow(db::Recordset& rs) {
  if (rs.GetEditMode() != db::EditMode::InProgress) {
    rs.Update();  // a new row has no detail rows yet
    return;
  }
  db::Connection conn = rs.ActiveConnection();
  const db::Value dbnum = rs.GetValue("dbnum");
  const db::Value renamed = rs.GetValue("SpeciesID");
  const db::Value stored =
      conn.QueryValue("SELECT [SpeciesID] FROM [Complex_Species_Base] WHERE [dbnum] = ?", {dbnum});
  db::Transaction t(conn);
  // Exact comparison: a change of letter case or blanks renames the details too.
  const bool keyChanged = !stored.IsNull() && !(stored == renamed);
  if (keyChanged)
    for (const char* table : kSpeciesDetailTables)
      conn.Execute(std::string("UPDATE [") + table + "] SET [SpeciesID] = ? WHERE [SpeciesID] = ?",
                   {renamed, stored});
  rs.Update();
  t.Commit();
}

namespace {

// Walks a detail recordset for the report and puts it back where it stood.
void ReportDetail(ReportFile& report, db::Recordset& rs) {
  const long position = rs.AbsolutePosition();
  report.Table(4, 6, TableFromSql(rs.Source()), rs);
  if (position >= 1 && position <= rs.RecordCount()) rs.SetAbsolutePosition(position);
}

}  // namespace

bool WriteCropReport(const std::string& path, CropPage page, const CropReportRows& rows) {
  ReportFile report(path);
  db::Recordset* main = rows.main;
  if (!main || !main->IsOpen() || main->RecordCount() == 0) {
    report.EndEmpty();
    return false;
  }
  if (main->Bof() || main->Eof())
    throw std::runtime_error("The crop table has no current row to report");
  report.Line(page == CropPage::Simple ? "Crop Data: Simple Crop Model"
                                       : "Crop Data: Complex Crop Model");
  report.Line();
  report.TableLine(4, TableFromSql(main->Source()));
  report.Fields(6, *main);
  if (page == CropPage::Complex)
    for (db::Recordset* detail : rows.details)
      if (detail && detail->IsOpen()) ReportDetail(report, *detail);
  report.End();
  return true;
}

}  // namespace kelvo::crops
