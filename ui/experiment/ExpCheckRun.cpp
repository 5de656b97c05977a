// The full validation's checks as the experiment editor runs them: the soil,
// then each rotation component in turn with its progress in the run status
// window, the management page under examination shown, and a click on "Stop
// Validation" heard between the pages. The checks themselves are in
// ExpChecks.cpp.
#include <memory>
#include <set>
#include <string>

#include "foundation/Calendar.h"
#include "foundation/FieldAccess.h"
#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/RunLog.h"
#include "platform/ui/Ui.h"
#include "model/crop/RunExperiment.h"
#include "model/crop/SystemTables.h"
#include "model/data/MgtFindings.h"
#include "model/data/MgtPlan.h"
#include "ui/experiment/ExpChecks.h"
#include "ui/experiment/frmExp.h"
#include "platform/db/Failure.h"

namespace kelvo {

namespace {

bool OnRow(qt::DataControl* dc) {
  return dc && dc->HasRecordset() && dc->Recordset().AbsolutePosition() > 0;
}

// The seasons of the experiment's rotation as a run of its stored dates
// would give them; nullptr when the run would refuse those dates, and, with a
// warning, when the file cannot be read.
std::unique_ptr<data::RotationPlan> PlanOfExperiment(const std::string& xdbFile, double expId) {
  try {
    db::Connection conn(xdbFile, db::Connection::Mode::ReadOnly);
    db::Recordset exp(conn, "SELECT * FROM [Experiments] WHERE [ExpID] = ? ORDER BY [dbnum]",
                      {db::Value(expId)});
    if (exp.Eof()) return nullptr;
    const double sy = GetFieldDouble(exp, "SYear"), sd = GetFieldDouble(exp, "SDOY"),
                 ny = GetFieldDouble(exp, "NYRS");
    if (sy <= MissingNumber || sd <= MissingNumber || ny <= MissingNumber)
      return nullptr;  // the run refuses the experiment: no season to work out
    int year = static_cast<int>(sy), doy = static_cast<int>(sd), endYear = 0, endDoy = 0;
    crop::RunStartDay(year, doy);
    crop::RunEndDate(year, doy, static_cast<int>(ny), endYear, endDoy);
    DateRec start, end;
    SetDateFromYearDoy(year, doy, start);
    SetDateFromYearDoy(endYear, endDoy, end);
    return std::make_unique<data::RotationPlan>(conn, expId, start, end);
  } catch (const std::exception& e) {
    ReportError(false, db::FailureText("The seasons of the rotation could not be worked out "
                                       "from '" + xdbFile + "'; the rows they miss were not named",
                                       e));
    return nullptr;
  }
}

// The system database the run looks its codes up in, opened for the
// validation; nullptr when it is missing (the run refuses to start without
// it, and the crop checks name it), and, with a warning, when it cannot be
// read.
std::unique_ptr<db::Connection> OpenSystemDatabase(const std::string& gdbFile) {
  if (!FileExists(gdbFile)) return nullptr;
  try {
    return std::make_unique<db::Connection>(gdbFile, db::Connection::Mode::ReadOnly);
  } catch (const std::exception& e) {
    ReportError(false, db::FailureText("The system database '" + gdbFile +
                                           "' could not be read; the codes of the management "
                                           "rows were not looked up",
                                       e));
    return nullptr;
  }
}

// The parameter tables that hold none of the codes the experiment's rows
// name, told as the run will tell them (a table the system database lacks
// is told by CheckSystemDatabase); their names, for the rows' findings.
std::set<std::string> TellTablesShort(const std::string& xdbFile, double expId,
                                      db::Connection& gdb, const std::string& gdbFile) {
  std::set<std::string> tables;
  try {
    db::Connection conn(xdbFile, db::Connection::Mode::ReadOnly);
    db::Recordset exp(conn, "SELECT * FROM [Experiments] WHERE [ExpID] = ? ORDER BY [dbnum]",
                      {db::Value(expId)});
    if (exp.Eof()) return tables;
    const double sy = GetFieldDouble(exp, "SYear"), sd = GetFieldDouble(exp, "SDOY"),
                 ny = GetFieldDouble(exp, "NYRS");
    if (sy <= MissingNumber || sd <= MissingNumber || ny <= MissingNumber) return tables;
    int year = static_cast<int>(sy), doy = static_cast<int>(sd), endYear = 0, endDoy = 0;
    crop::RunEndDate(year, doy, static_cast<int>(ny), endYear, endDoy);
    DateRec end;
    SetDateFromYearDoy(endYear, endDoy, end);
    data::MgtDb mgt(conn, gdb, gdb);
    mgt.Quiet = true;
    for (const crop::TableShort& t : crop::TablesShortOfTheRows(mgt, expId, end.DateValue - 1)) {
      if (!t.Missing) ReportError(false, crop::TableShortText(t, gdbFile, true) + ".");
      tables.insert(t.Table);
    }
  } catch (const std::exception& e) {
    ReportError(false, db::FailureText("The codes of the management rows could not be looked "
                                       "up in '" + gdbFile + "'",
                                       e));
  }
  return tables;
}

// The component's title as the warnings end with it: empty when it has none.
std::string TitleOf(const db::Recordset& comp) {
  const int i = comp.FindField("Title");
  return i < 0 || comp.GetValue(i).IsNull() ? std::string() : comp.GetValue(i).ToText();
}

}  // namespace

void frmExp::RunComponentChecks(const std::string& cdbFile) {
  FieldRules rules(ddbPath_, [this](const std::string& caption) { SetCaption(caption); });
  CheckSoil(Trim(Text1[SoilBox]->text().toStdString()), lblSdbFile->text().toStdString(),
            lblXdbFile->text().toStdString(), ExpIdValue(), rules);
  const std::string gdbFile = SystemDatabaseFile();
  const std::unique_ptr<data::RotationPlan> plan =
      PlanOfExperiment(lblXdbFile->text().toStdString(), ExpIdValue());
  const std::unique_ptr<db::Connection> gdb = OpenSystemDatabase(gdbFile);
  if (gdb) CheckSystemDatabase(*gdb, gdbFile);
  data::ManagementFindings findings(gdb.get(), plan.get(), rules.Maximums());
  if (gdb)
    findings.SetTablesShort(
        TellTablesShort(lblXdbFile->text().toStdString(), ExpIdValue(), *gdb, gdbFile));

  // The component shown now is shown again when the checks end.
  const long shown = OnRow(Dc_Comp) ? Dc_Comp->Recordset().AbsolutePosition() : 0;
  try {
    Dc_Comp->Refresh();  // stands on the first component and binds its tables
  } catch (const std::exception& e) {
    ReportError(false, db::FailureText("The rotation components could not be read", e));
    return;
  }
  const long n = RecordCountByWalk(Dc_Comp->Recordset());
  long j = 0;
  bool toldOpen = false;  // the line from where only the run can tell
  while (OnRow(Dc_Comp) && !CancelRequested) {
    const db::Recordset& comp = Dc_Comp->Recordset();
    ++j;
    const std::string title = TitleOf(comp);
    AddEventLine("Validating rotation component No. " + std::to_string(j) + ": " +
                 GetFieldString(comp, "Title"));
    const long pct = j * 100 / n;
    RunStatus& status = StatusWindow();
    status.SetProgressValue(static_cast<int>(pct));
    status.SetLabel(StatusLabel::lblPct, std::to_string(pct) + "%");
    status.SetLabel(StatusLabel::lblTime, std::to_string(j) + " of " + std::to_string(n));
    if (GetFieldInteger(comp, "OrderNum") < 1)
      ReportError(false, "Order number for component " + std::to_string(j) + " is missing or invalid");
    if (Trim(title).empty()) ReportError(false, "Title must be specified for rotation component.");
    // Where the seasons stop being known before the run's end, the log says
    // once, under the component whose season starts there, from where only
    // the run can tell.
    if (plan && !toldOpen && !plan->Complete() && !plan->UnknownRows().empty() &&
        GetFieldDouble(comp, "RcID") == plan->OpenRcID()) {
      toldOpen = true;
      AddEventLine(OnlyTheRunKnowsText(*plan));
      for (const auto& [table, dbnum] : plan->UnknownRows())
        data::NoteRowTold(table, {dbnum}, data::RowFate::OnlyRunKnows);
    }
    CheckComponentRow(comp, j, title, findings, rules);
    for (int page = 0; page < MgtPageCount; ++page)
      CheckManagementPage(page, comp, title, findings, cdbFile, gdbFile, rules);
    Dc_Comp->MoveNext();
  }
  if (shown > 0 && shown <= Dc_Comp->Recordset().RecordCount()) Dc_Comp->MoveTo(shown);
}

void frmExp::CheckManagementPage(int page, const db::Recordset& comp, const std::string& title,
                                 data::ManagementFindings& findings, const std::string& cdbFile,
                                 const std::string& gdbFile, FieldRules& rules) {
  SSTab2->setCurrentIndex(page);
  // Pending events run after the pages with a timing code (Stop is heard here).
  if (page != TillagePage && page != EnvModPage) ui::DoEvents();
  const char* timing = TimingFieldOfPage(page);
  const std::string code = timing ? UpperCase(Trim(GetFieldString(comp, timing))) : std::string();
  const MgtRequirement need = RequirementOf(page, code);
  if (!need.table) return;
  qt::DataControl* dc = Grid(need.table).dc;
  const long rows = dc->HasRecordset() ? RecordCountByWalk(dc->Recordset()) : 0;
  if (rows > 0) {
    CheckManagementRows(dc->Recordset(), need.table, code, title, findings, rules);
    if (page == PlantingPage && code == "R")
      CheckPlantingCrop(dc->Recordset(), title, cdbFile, gdbFile, rules);
  } else if (need.required) {
    ReportError(false, std::string(need.missing) + title + "'.");
  }
}

}  // namespace kelvo
