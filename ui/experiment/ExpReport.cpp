// The experiment report: every stored value of the open experiment (its
// Experiments row, initial conditions, and each rotation component with the
// rows of its twelve management tables) written to Report.Txt in the
// program folder, one "name: value" line each, and opened in the text
// editor. The line layout is ReportFile's, shared with the soil and crop
// reports.
#include <QPointer>

#include <cstdint>

#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/ReportFile.h"
#include "foundation/Util.h"
#include "platform/ui/Ui.h"
#include "ui/experiment/ExpLogic.h"
#include "ui/experiment/frmExp.h"
#include "platform/db/Failure.h"

namespace kelvo {

namespace {

bool OnRow(qt::DataControl* dc) {
  return dc && dc->HasRecordset() && dc->Recordset().AbsolutePosition() > 0;
}

// The table a data control prints under: the bare name in its query.
std::string TableOf(qt::DataControl* dc) { return TableFromSql(dc->RecordSource()); }

// Prints every row of a control's recordset and puts its current row back.
void PrintTable(ReportFile& report, int indent, qt::DataControl* dc) {
  if (!dc->HasRecordset()) return;
  db::Recordset& rs = dc->Recordset();
  const long at = rs.AbsolutePosition();
  report.Table(indent + 2, indent + 4, TableOf(dc), rs);
  if (at > 0) rs.SetAbsolutePosition(at);
  else if (rs.RecordCount() > 0) rs.MoveFirst();
}

}  // namespace

void frmExp::ExpReport() {
  // The report lets events run while it writes: one operation to its end.
  ui::Operation operation;
  if (ReportFile::Busy()) {
    ui::MsgBox("A report is being written; try again when it is done.", ui::Buttons::OK,
               ui::Icon::Information);
    return;
  }
  if (!OnRow(Dc_Exp)) return;
  // The report prints the experiment as stored: a pending edit of the base
  // boxes is saved first (leaving the base page would save it too).
  if (ExpBaseModified) cmdSaveBase_Click();
  const std::string path = JoinPath(ProgramFolder(), kReportFileName);
  const std::string title = Caption();
  const long component = OnRow(Dc_Comp) ? Dc_Comp->Recordset().AbsolutePosition() : 0;
  // The report passes through the pages; the user's page comes back after,
  // with the field the user was in and the help the pane showed for it.
  const int page = SSTab1->currentIndex();
  QPointer<QWidget> focus = focusWidget();
  const QString helpTable = PicHelp->lblTable->text();
  const QString helpField = PicHelp->lblField->text();
  std::string failure;
  {
    ui::BusyPointer busy;
    try {
      ReportFile report(path);
      SSTab1->setCurrentIndex(BasePage);
      ui::DoEvents();
      report.Line(title);
      report.Line();
      report.TableLine(0, "Experiments");
      report.Fields(4, Dc_Exp->Recordset());
      SSTab1->setCurrentIndex(InitialConditionsPage);
      ui::DoEvents();
      PrintTable(report, 0, Grid("Mgt_InitialCond").dc);
      PrintTable(report, 0, Grid("Mgt_InitialCond_Lay").dc);
      SSTab1->setCurrentIndex(RotationPage);
      ui::DoEvents();
      report.Line();
      ReportComponents(report);
      report.End();
    } catch (const std::exception& e) {
      failure = db::FailureText("The report could not be written to '" + path + "'", e);
    }
  }
  // The component and the page shown before are shown again.
  if (Dc_Comp->HasRecordset() && component > 0 && component <= Dc_Comp->Recordset().RecordCount())
    Dc_Comp->MoveTo(component);
  SSTab1->setCurrentIndex(page);
  if (focus && focus->isVisible() && isAncestorOf(focus)) focus->setFocus(Qt::OtherFocusReason);
  if (PicHelp->lblTable->text() != helpTable) PicHelp->SetTable(helpTable);
  if (PicHelp->lblField->text() != helpField) PicHelp->SetField(helpField);
  if (!failure.empty()) {
    ui::MsgBox(failure, ui::Buttons::OK, ui::Icon::Exclamation);
    return;
  }
  std::int32_t task = 0;
  OpenInNotepad(ProgramFolder(), kReportFileName, 1, task);
}

void frmExp::ReportComponents(ReportFile& report) {
  if (!Dc_Comp->HasRecordset() || Dc_Comp->Recordset().RecordCount() <= 0) {
    report.Line("No rotation components are defined for this experiment.");
    return;
  }
  report.TableLine(2, TableOf(Dc_Comp));
  // Each move binds the management controls to the component.
  Dc_Comp->MoveFirst();
  for (long position = 1; OnRow(Dc_Comp); ++position) {
    report.Line();
    report.Line();
    report.Line("    *** Rotation component: " + Str(position) + " ***");
    report.Fields(4, Dc_Comp->Recordset());
    for (const char* table : kManagementTables) PrintTable(report, 2, Grid(table).dc);
    Dc_Comp->MoveNext();
  }
}

}  // namespace kelvo
