// The soil report: the current soil's Soil_Base row and all its layers as
// text in Report.Txt, in the layout the experiment and crop reports share.
// The soil file editor's "Report..." button writes it from the rows it shows
// and opens it in the text editor.
#pragma once

#include <string>

namespace kelvo {

namespace db {
class Recordset;
}

// Writes the report of the soil on the current row of `base` and the rows of
// `layers` (from the first; the recordset is left after its last row) to
// `path`: "Soil data: " and the soil's title, the Soil_Base block, the
// Soil_Layers blocks when there are layers, and "End of report.". The table
// lines name the tables the two recordsets read. The file replaces an earlier
// report only when it is complete; throws std::runtime_error (and keeps the
// earlier report) when it cannot be written.
void WriteSoilReport(const std::string& path, const db::Recordset& base, db::Recordset& layers);

}  // namespace kelvo
