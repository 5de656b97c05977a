// The soil report (see SoilReport.h).
#include "ui/soilcrop/SoilReport.h"

#include "foundation/ReportFile.h"
#include "foundation/Util.h"
#include "platform/db/Recordset.h"

namespace kelvo {

void WriteSoilReport(const std::string& path, const db::Recordset& base, db::Recordset& layers) {
  ReportFile report(path);
  const int title = base.FindField("SlDesc");
  // A missing SlDesc column counts as Null, leaving the title blank; the reference keeps the
  // temporary value alive.
  const db::Value& desc = title >= 0 ? base.GetValue(title) : db::Value();
  report.Line("Soil data: " + (desc.IsNull() ? std::string() : desc.ToText()));
  report.Line();
  // Fields is given no table name, unlike Table below, so this heading goes first.
  report.TableLine(4, TableFromSql(base.Source()));
  report.Fields(6, base);
  report.Table(4, 6, TableFromSql(layers.Source()), layers);
  // An exception above skips this call.
  report.End();
}

}  // namespace kelvo
