// The data-dictionary window opened from the main window's menu on the
// generated Kelvo.Ddb: the table list, a row edited in the grid and shown by
// a data-help pane, adding, copying and deleting rows and valid values, and
// the messages for bad input.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>

#include <filesystem>

#include "RefDataFixture.h"
#include "support/DeadControls.h"
#include "support/PersonInput.h"
#include "ui/common/DataHelp.h"
#include "ui/refdata/frmDataDict.h"

namespace kelvo::test {
namespace {

class DataDictTest : public RefDataTest {
 protected:
  std::string ddb;

  void SetUp() override {
    RefDataTest::SetUp();
    ddb = prog + "/Kelvo.Ddb";
  }

  frmDataDict* OpenFromMenu() {
    ChooseMenuEntry(main->mnuUtilDataDict);
    QMdiSubWindow* sub = main->FindChild("Data Dictionary");
    return sub ? qobject_cast<frmDataDict*>(sub->widget()) : nullptr;
  }
  // Picks the entry of the combo in its drop-down list with the mouse.
  static void Choose(QComboBox* combo, const QString& text) {
    const int i = combo->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QModelIndex index = view->model()->index(i, combo->modelColumn());
    view->scrollTo(index);
    Click(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    QApplication::processEvents();
    // The closed drop-down hands the activation back to the window.
    combo->window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(combo->window()));
  }
  // The row of the upper grid whose field is the name; -1 when none.
  static int RowOf(frmDataDict* w, const QString& field) {
    for (int r = 0; r < w->Dg_FieldData->model()->rowCount(); ++r)
      if (Cell(w->Dg_FieldData, r, "Field") == field) return r;
    return -1;
  }
  // Moves the focus out of the grids (which writes their edits).
  static void LeaveGrids(frmDataDict* w) {
    w->cboTable->setFocus();
    QApplication::processEvents();
  }
};

TEST_F(DataDictTest, OpensOnTheFirstTableWithItsRowsOnly) {
  frmDataDict* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Data Dictionary");
  ASSERT_GT(w->cboTable->count(), 5);
  for (int i = 1; i < w->cboTable->count(); ++i)
    EXPECT_LT(w->cboTable->itemText(i - 1).compare(w->cboTable->itemText(i), Qt::CaseInsensitive), 0);
  const QString first = w->cboTable->itemText(0);
  EXPECT_EQ(w->cboTable->currentIndex(), 0);
  EXPECT_EQ(w->Frame1->title(), "Field data for table '" + first + "'");
  const long rows = static_cast<long>(
      Count(ddb, "SELECT COUNT(*) FROM [Data_Dictionary] WHERE [Table] = ?", {first.toStdString()}));
  EXPECT_EQ(w->Dg_FieldData->model()->rowCount(), rows);
  EXPECT_TRUE(w->Dg_FieldData->isColumnHidden(Column(w->Dg_FieldData, "dbnum")));
  EXPECT_EQ(w->lblFieldData->text().toStdString(), " 1 of " + Str(rows));
  EXPECT_EQ(UnconnectedControls(w), std::vector<std::string>{});

  // The menu entry again brings back the same window.
  const auto before = main->mdiArea()->subWindowList().size();
  EXPECT_EQ(OpenFromMenu(), w);
  EXPECT_EQ(main->mdiArea()->subWindowList().size(), before);
  EXPECT_FALSE(main->mnuFileSaveAs->isEnabled());
}

// A row edited in the grid is written when the grid loses the focus, and a
// data-help pane then shows the new short name and units.
TEST_F(DataDictTest, EditedRowIsShownByTheDataHelpPane) {
  frmDataDict* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  Choose(w->cboTable, "Measured_Data");
  EXPECT_EQ(w->Frame1->title(), "Field data for table 'Measured_Data'");
  const int row = RowOf(w, "Value");
  ASSERT_GE(row, 0);
  TypeInto(w->Dg_FieldData, row, "Short", "Observation");
  TypeInto(w->Dg_FieldData, row, "Units", "as the variable");
  LeaveGrids(w);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
  EXPECT_EQ(Query(ddb, "SELECT [Short] FROM [Data_Dictionary] WHERE [Table] = 'Measured_Data' AND "
                       "[Field] = 'Value'").ToText(),
            "Observation");

  DataHelpPane pane(DataHelpPane::Kind::Editor);
  pane.Connect(ddb);
  pane.show();
  pane.SetTable("Measured_Data");
  pane.SetField("Value");
  EXPECT_EQ(pane.lblShort->text(), "Observation");
  EXPECT_EQ(pane.lblUnits->text(), "as the variable");
}

TEST_F(DataDictTest, RowsAndValidValuesAreAddedCopiedAndDeleted) {
  frmDataDict* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  const long before = static_cast<long>(Count(ddb, "SELECT COUNT(*) FROM [Data_Dictionary]"));

  // A typed table name is not a chosen table.
  w->cboTable->lineEdit()->selectAll();
  KeyClicks(w->cboTable->lineEdit(), "Invented");
  Click(w->cmdAddField);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"A table must be selected first."});
  EXPECT_EQ(Count(ddb, "SELECT COUNT(*) FROM [Data_Dictionary]"), before);

  Choose(w->cboTable, "Measured_Data");
  const int shown = w->Dg_FieldData->model()->rowCount();
  Click(w->cmdAddField);
  ASSERT_EQ(w->Dg_FieldData->model()->rowCount(), shown + 1);
  EXPECT_EQ(w->Dc_FieldData->Recordset().AbsolutePosition(), shown + 1) << "the new row is current";
  EXPECT_EQ(w->lblFieldData->text(), "Field Data");
  EXPECT_EQ(w->Frame2->title(), "Data choices");
  EXPECT_EQ(w->Dg_DataChoices->model()->rowCount(), 0);
  Click(w->cmdAddDataChoice);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"A field must be selected first."});

  // The new row is named in the grid; its valid values follow.
  TypeInto(w->Dg_FieldData, shown, "Field", "Replicate");
  TypeInto(w->Dg_FieldData, shown, "Short", "Rep.");
  LeaveGrids(w);
  w->Dc_FieldData->MoveLast();
  EXPECT_EQ(w->Frame2->title(), "Data choices for field 'Replicate'");
  Click(w->cmdAddDataChoice);
  ASSERT_EQ(w->Dg_DataChoices->model()->rowCount(), 1);
  TypeInto(w->Dg_DataChoices, 0, "ValueStr", "1");
  TypeInto(w->Dg_DataChoices, 0, "Desc", "first replicate");
  LeaveGrids(w);
  EXPECT_EQ(Query(ddb, "SELECT [Desc] FROM [Data_Field_Choices] WHERE [Field] = 'Replicate'").ToText(),
            "first replicate");
  EXPECT_EQ(w->lblDataChoices->text(), " 1 of  1");

  // "C" copies the row without its field name (a table holds a field once).
  w->Dg_FieldData->setFocus();
  Click(w->CmdCopy_FieldData);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
  EXPECT_EQ(Count(ddb, "SELECT COUNT(*) FROM [Data_Dictionary] WHERE [Table] = 'Measured_Data' AND "
                       "[Short] = 'Rep.'"),
            2);
  EXPECT_EQ(w->Frame2->title(), "Data choices");
  w->Dc_FieldData->MovePrevious();
  w->Dg_DataChoices->setFocus();
  Click(w->CmdCopy_DataChoices);
  EXPECT_EQ(Count(ddb, "SELECT COUNT(*) FROM [Data_Field_Choices] WHERE [Field] = 'Replicate'"), 2);

  // "-" asks (No is the default, so Enter keeps the row); a dictionary row
  // goes without its valid values.
  Click(w->cmdDeleteField);
  EXPECT_EQ(Count(ddb, "SELECT COUNT(*) FROM [Data_Dictionary] WHERE [Field] = 'Replicate'"), 1);
  ui.answers = {ui::Answer::Yes};
  Click(w->cmdDeleteField);
  EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"Delete current record?", "Delete current record?"}));
  EXPECT_EQ(Count(ddb, "SELECT COUNT(*) FROM [Data_Dictionary] WHERE [Field] = 'Replicate'"), 0);
  EXPECT_EQ(Count(ddb, "SELECT COUNT(*) FROM [Data_Field_Choices] WHERE [Field] = 'Replicate'"), 2);
  EXPECT_EQ(UnconnectedControls(w), std::vector<std::string>{});
}

TEST_F(DataDictTest, ARowKeepsItsTable) {
  frmDataDict* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  Choose(w->cboTable, "Measured_Data");
  const int row = RowOf(w, "Value");
  ASSERT_GE(row, 0);
  TypeInto(w->Dg_FieldData, row, "Table", "");
  LeaveGrids(w);
  EXPECT_EQ(TakeMessages(),
            std::vector<std::string>{
                "A dictionary row must name its table; the table 'Measured_Data' is kept."});
  EXPECT_EQ(Count(ddb, "SELECT COUNT(*) FROM [Data_Dictionary] WHERE [Table] IS NULL"), 0);
  EXPECT_EQ(Cell(w->Dg_FieldData, row, "Table"), "Measured_Data");
}

TEST_F(DataDictTest, MissingDictionaryIsSaidAndNoWindowStays) {
  std::filesystem::remove(ddb);
  EXPECT_EQ(OpenFromMenu(), nullptr);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Data dictionary file not found: " + ddb +
                                                     "'.  Cannot continue."});
  Flush();
  EXPECT_EQ(main->FindChild("Data Dictionary"), nullptr);
}

}  // namespace
}  // namespace kelvo::test
