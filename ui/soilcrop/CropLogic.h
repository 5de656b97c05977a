// What the crop file editor does to a crop database beyond showing its rows:
// the species cascade (a species' cultivar, phase and temperature-factor rows
// follow its key when it is renamed and go with it when it is deleted) and
// the crop report. No Qt: the window frmCrops calls these with its
// connection and recordsets.
#pragma once

#include <string>

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Value.h"

namespace kelvo::crops {

// The complex-crop tables whose rows belong to a species through SpeciesID,
// in the order the editor stacks them.
inline constexpr const char* kSpeciesDetailTables[3] = {
    "Complex_Cultivar", "Complex_Species_Phases", "Complex_Species_TempFactors"};

// Deletes the Complex_Species_Base row `dbnum` and every detail row whose
// SpeciesID equals speciesId (the file's text rule: letter case ignored,
// blanks count), all in one transaction. Throws db::Error; nothing is
// removed then.
void DeleteSpecies(db::Connection& conn, long long dbnum, const db::Value& speciesId);

// Writes the pending change of the current row of a Complex_Species_Base
// recordset. When the change gives the species another SpeciesID, the
// species' detail rows take the new id in the same transaction, so that none
// is left behind under the old one. Throws db::Error when the row is refused
// (a duplicate species id, a value too long); nothing is written then and
// the change stays pending for the caller to cancel. Nothing happens without
// a pending change.
void WriteSpeciesRow(db::Recordset& rs);

// The page of the editor the report describes.
enum class CropPage { Simple = 0, Complex = 1 };

// The rows the report is made of: the page's main recordset (Simple_Crop or
// Complex_Species_Base), whose current row is reported, and on the complex
// page the detail recordsets of that species (each may be null), reported
// whole.
struct CropReportRows {
  db::Recordset* main = nullptr;
  db::Recordset* details[3] = {nullptr, nullptr, nullptr};
};

// Writes the crop report to `path` (Report.Txt): the title "Crop Data:
// Simple Crop Model" or "Crop Data: Complex Crop Model", the main table's
// current row, and on the complex page every row of each detail table that
// has rows, in the shared report layout. Returns false, leaving an empty
// file, when the main recordset has no rows. Throws std::runtime_error or
// db::Error when the file cannot be written, another report is being
// written, or the main recordset has no current row; the earlier report is
// then kept. The detail recordsets are walked and put back on the row they
// stood on.
bool WriteCropReport(const std::string& path, CropPage page, const CropReportRows& rows);

}  // namespace kelvo::crops
