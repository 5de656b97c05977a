// The management-parameter window (see frmManParam.h).
#include "ui/refdata/frmManParam.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Failure.h"
#include "platform/ui/Ui.h"
#include "ui/common/EditorGrids.h"
#include "ui/common/FileEditor.h"
#include "ui/common/GridPattern.h"
#include "ui/common/WindowUtil.h"

namespace kelvo {

// Edits six parameter tables, one per tab, through a single set of methods. Each entry of tabs
// ties a caption, a table and its key column to the data control, grid and buttons built for it,
// and the handlers receive only the tab's index. The constructor builds the pages first, then
// finds the file and loads the tables. The add and copy buttons commit pending edits, ask
// AskNewKey for an unused key and only then create the row.
frmManParam::frmManParam(QWidget* parent)
    : QWidget(parent),
      tabs{{{"Fertilizer", "Fert_Par", "Code"},
            {"Irrigation", "Irr_Par", "Code"},
            {"Residue", "Residue_Par", "Code"},
            {"Tillage", "Till_Par", "Code"},
            {"Crop", "Crop_Par", "Code"},
            {"SB Kinetic", "Soil_Bio_Kinetic_Par", "Element"}}} {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("frmManParam");
  setWindowTitle("Management Parameters");
  resize(Px(7500), Px(4800));

  auto* outer = new QVBoxLayout(this);
  SSTab1 = new QTabWidget(this);
  SSTab1->setObjectName("SSTab1");
  outer->addWidget(SSTab1);
  // The order must match tabs, since both are read with the same index: 2 pairs "Residue" with
  // "dg_Res".
  static const char* const gridNames[kTabs] = {"dg_Fert", "dg_Irr", "dg_Res",
                                               "dg_Till", "dg_CropPar", "dg_SBKinetic"};
  for (int i = 0; i < kTabs; ++i) {
    // A reference is needed here, so that the widgets created below are stored in tabs itself and
    // not in a copy.
    ParamTab& t = tabs[static_cast<std::size_t>(i)];
    auto* page = new QWidget(SSTab1);
    auto* row = new QHBoxLayout(page);
    auto* buttons = new QVBoxLayout();
    t.add = SmallButton("+", "Add a record.", page);
    t.remove = SmallButton("-", "Delete the current record.", page);
    t.copy = SmallButton("C", "Copy the current record.", page);
    QFont bold = t.copy->font();
    bold.setBold(true);
    t.copy->setFont(bold);
    for (QPushButton* b : {t.add, t.remove, t.copy}) buttons->addWidget(b);
    buttons->addStretch();
    row->addLayout(buttons);
    t.dc = new qt::DataControl(this);
    t.dg = new qt::DataGrid(page);
    t.dg->setObjectName(gridNames[i]);
    t.dg->SetTag(t.table);
    t.dg->SetDataControl(t.dc);
    t.dg->SetAllowAddNew(true);  // an empty line at the end where a new row is typed
    HideRowNumber(t.dg);
    row->addWidget(t.dg, 1);
    SSTab1->addTab(page, t.caption);

    // Enter moves on as Tab does; a cell edit is written at once, so that
    // nothing typed is lost when the window closes.
    GridPatternOptions o;
    o.commit = GridPatternOptions::Commit::AfterEdit;
    AttachGridPattern(t.dg, nullptr, o);
    // The index is captured by value, so each button keeps its own tab: the Tillage buttons pass 3
    // even after the loop has moved on.
    connect(t.add, &QPushButton::clicked, this, [this, i] { AddParamRecord(i); });
    connect(t.remove, &QPushButton::clicked, this, [this, i] { ConfirmDeleteRecord(i); });
    connect(t.copy, &QPushButton::clicked, this, [this, i] { CopyGridRecord(i); });
  }
  // The named members are second pointers to the widgets held in tabs, not further objects.
  // Reordering the initial list of tabs would make each of them point at another table's widgets.
  DC_Fert = tabs[0].dc, DC_Irr = tabs[1].dc, DC_Res = tabs[2].dc;
  DC_Till = tabs[3].dc, DC_CropPar = tabs[4].dc, DC_SB_Kinetic = tabs[5].dc;
  dg_Fert = tabs[0].dg, dg_Irr = tabs[1].dg, dg_Res = tabs[2].dg;
  dg_Till = tabs[3].dg, dg_CropPar = tabs[4].dg, dg_SBKinetic = tabs[5].dg;
  cmdAddFert = tabs[0].add, cmdRemoveFert = tabs[0].remove, cmdCopy_Fert = tabs[0].copy;
  cmdAddIrr = tabs[1].add, CmdRemoveIrr = tabs[1].remove, CmdCopy_Irr = tabs[1].copy;
  cmdAddRes = tabs[2].add, cmdRemoveRes = tabs[2].remove, CmdCopy_Res = tabs[2].copy;
  cmdAddTill = tabs[3].add, cmdRemoveTill = tabs[3].remove, CmdCopy_Till = tabs[3].copy;
  cmdAddCropPar = tabs[4].add, cmdRemoveCropPar = tabs[4].remove, cmdCopy_CropPar = tabs[4].copy;
  CmdAddSBK = tabs[5].add, CmdRemoveSBK = tabs[5].remove, cmdCopy_SBK = tabs[5].copy;
  // These repeat the member names letter for letter, including the mix of "cmd" and "Cmd", because
  // Qt compares object names with regard to case.
  const char* const names[kTabs][3] = {{"cmdAddFert", "cmdRemoveFert", "cmdCopy_Fert"},
                                       {"cmdAddIrr", "CmdRemoveIrr", "CmdCopy_Irr"},
                                       {"cmdAddRes", "cmdRemoveRes", "CmdCopy_Res"},
                                       {"cmdAddTill", "cmdRemoveTill", "CmdCopy_Till"},
                                       {"cmdAddCropPar", "cmdRemoveCropPar", "cmdCopy_CropPar"},
                                       {"CmdAddSBK", "CmdRemoveSBK", "cmdCopy_SBK"}};
  for (int i = 0; i < kTabs; ++i) {
    tabs[static_cast<std::size_t>(i)].add->setObjectName(names[i][0]);
    tabs[static_cast<std::size_t>(i)].remove->setObjectName(names[i][1]);
    tabs[static_cast<std::size_t>(i)].copy->setObjectName(names[i][2]);
  }
  SSTab1->setCurrentIndex(kTabs - 1);  // the window opens on "SB Kinetic"

  // Load: the system database of the program folder, each table whole.
  const std::optional<std::string> gdb = RequiredProgramFile(this, kSystemDbName, "Global file");
  if (!gdb) {
    usable_ = false;
    return;
  }
  gdbPath_ = *gdb;
  ui::BusyPointer busy;
  const QString caption = windowTitle();
  setWindowTitle(" Connecting...");
  std::string failed;
  for (ParamTab& t : tabs) {
    // The try block sits inside the loop, so one unreadable table does not keep the others from
    // loading. The failures are gathered and shown in one message after the last table.
    try {
      t.dc->SetConnectionString(gdbPath_);
      t.dc->SetRecordSource(t.table);
      t.dc->Refresh();
    } catch (const std::exception& e) {
      failed += "\n" + db::FailureText(t.table, e);
    }
  }
  ui::DoEvents();
  setWindowTitle(caption);
  if (!failed.empty()) {
    ui::SetBusyPointer(false);
    ui::MsgBox("These tables of the system database could not be read:" + failed, ui::Buttons::OK,
               ui::Icon::Exclamation);
  }
}

// A tab whose table could not be read has no recordset and is passed over; the other grids still
// write their edits.
void frmManParam::closeEvent(QCloseEvent* event) {
  for (ParamTab& t : tabs)
    if (t.dc->HasRecordset()) t.dg->Commit();
  QWidget::closeEvent(event);
}

// Asks until the key is usable and returns it trimmed. An empty string means that no row is to be
// made: the user cancelled, entered only blanks, or the check against the file failed. Callers
// must test for it before adding anything.
std::string frmManParam::AskNewKey(const ParamTab& t, const std::string& title) {
  // Only the table keyed by "Element" gets the element wording; the five others ask for a code.
  const bool element = std::string(t.key) == "Element";
  long size = 0;
  try {
    size = t.dc->Recordset().Fields(t.key).DefinedSize();
  } catch (const std::exception&) {
    // No size known: the key is taken at any length here, and the file's own
    // length check refuses a key too long for it when the row is added.
  }
  const std::string prompt =
      element ? "Please enter the element of the new record (C, N or P):"
              : "Please enter a unique code for the new record (1 - " + std::to_string(size) +
                    " characters):";
  for (;;) {
    std::optional<std::string> answer = ui::InputBox(prompt, title, "");
    if (!answer) return "";
    // Trimming comes before the tests, so outer blanks neither count towards the length nor make a
    // key look new: "  N " is checked and stored as "N".
    const std::string key = Trim(*answer);
    if (key.empty()) return "";
    // A size of 0 means unknown and skips this test. With a size of 5, a key of 6 characters is
    // refused and the question is asked again.
    if (size > 0 && Len(key) > static_cast<std::size_t>(size)) {
      ui::MsgBox(std::string(element ? "The element" : "The code") + " can have at most " +
                     std::to_string(size) + " characters, please respecify.",
                 ui::Buttons::OK, ui::Icon::Information);
      continue;
    }
    try {
      // The check reads the file through its own read-only connection and not the grid's rows.
      // Both callers commit the grid first, so that a key just typed there can be found too.
      db::Connection gdb(gdbPath_, db::Connection::Mode::ReadOnly);
      // Table and column names cannot be bound as parameters, so they come from the fixed entries
      // of tabs; the user's text goes in only through the question mark.
      const std::string sql =
          "SELECT COUNT(*) FROM [" + std::string(t.table) + "] WHERE [" + t.key + "] = ?";
      if (gdb.QueryValue(sql, {key}).AsInteger() > 0) {
        ui::MsgBox(std::string(element ? "The element '" : "The code '") + key +
                       "' is already in use, please specify another.",
                   ui::Buttons::OK, ui::Icon::Information);
        continue;
      }
    } catch (const std::exception& e) {
      ui::MsgBox(db::FailureText("The system database could not be read", e),
                 ui::Buttons::OK, ui::Icon::Exclamation);
      // Without an answer from the file the key cannot be called unused, so the whole action is
      // given up.
      return "";
    }
    return key;
  }
}

void frmManParam::AddParamRecord(int tab) {
  ParamTab& t = tabs[static_cast<std::size_t>(tab)];
  if (!t.dc->HasRecordset()) return;
  // Pending edits are written before the key is checked and before the rows are read again.
  t.dg->Commit();
  const std::string key = AskNewKey(t, "Add");
  if (key.empty()) return;
  ui::BusyPointer busy;
  SuppressDataEvents = true;
  std::vector<std::pair<std::string, db::Value>> values{{t.key, key}};
  // Tables keyed by "Code" also receive a Name of one blank; the "Element" table gets its key
  // alone.
  if (std::string(t.key) == "Code") values.emplace_back("Name", " ");
  const bool added = t.dg->AddRow(values);
  if (added) {
    try {
      t.dc->Refresh();
      t.dc->MoveLast();
    } catch (const std::exception& e) {
      // The flag and the pointer are both reset before the message, which waits for the user and
      // handles events meanwhile.
      SuppressDataEvents = false;
      ui::SetBusyPointer(false);
      ui::MsgBox(db::FailureText("The table could not be read again", e), ui::Buttons::OK,
                 ui::Icon::Exclamation);
      return;
    }
  }
  SuppressDataEvents = false;
  // The flag is already down here, so a failed add leaves the window working as before.
  if (!added) return;
  t.dg->setVisible(true);
  t.dg->setFocus();
}

void frmManParam::CopyGridRecord(int tab) {
  ParamTab& t = tabs[static_cast<std::size_t>(tab)];
  if (!t.dc->HasRecordset()) return;
  t.dg->Commit();
  db::Recordset& rs = t.dc->Recordset();
  // Without a current row the copy itself says it cannot copy.
  if (rs.AbsolutePosition() < 1) {
    // The namespace is required: inside the class, the plain name finds this method, which takes a
    // tab index, and hides the shared function.
    kelvo::CopyGridRecord(t.dg);
    return;
  }
  const std::string key = AskNewKey(t, "Copy");
  if (key.empty()) return;
  // The new key replaces the key column's value in the copy, which would otherwise repeat the key
  // of the row it came from.
  kelvo::CopyGridRecord(t.dg, std::string(t.key), db::Value(key));
}

void frmManParam::ConfirmDeleteRecord(int tab) {
  ParamTab& t = tabs[static_cast<std::size_t>(tab)];
  if (!t.dc->HasRecordset() || t.dc->Recordset().AbsolutePosition() < 1) return;
  if (!ui::AskDelete("Delete current record?"))
    return;
  // Written only once the deletion is confirmed, so that the row is not removed while the grid
  // still holds an edit for it.
  t.dg->Commit();
  DeleteGridRecord(t.dg);
}

}  // namespace kelvo
