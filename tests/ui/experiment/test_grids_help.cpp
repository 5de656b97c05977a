// The management and initial-condition grids with their buttons, the grid
// editing pattern and the data-help pane.
#include "ExpFixture.h"

#include "ui/common/GridPattern.h"

#include <gtest/gtest.h>

namespace kelvo::test {
namespace {

// Checks that grids, buttons, help pane and database stay in step. A grid shows the rows of the
// component on which Dc_Comp stands, and copying or deleting acts on the row its own dc stands on,
// so the tests place these before they call the window. The help pane works from a current table
// and field: the table is set first, the field is looked up in it, and a field the dictionary
// lacks is added there. Results are read from the files as well as from the widgets.
TEST_F(ExpEditorTest, EveryManagementGridAddsRowsOfTheCurrentComponent) {
  ASSERT_TRUE(Open());
  w->Dc_Comp->MoveTo(2);
  for (const char* table : kManagementTables) {
    const double before = Rows(table, kRc2);
    w->AddMgtRecord(table);
    EXPECT_EQ(Rows(table, kRc2), before + 1) << table;
    EXPECT_FALSE(w->Grid(table).dg->isHidden()) << table;
    EXPECT_TRUE(w->Grid(table).del->isEnabled()) << table;
    EXPECT_EQ(w->Grid(table).copy->isEnabled(), std::string(table) != "Mgt_Planting") << table;
    EXPECT_EQ(w->Grid(table).dc->Recordset().AbsolutePosition(), before + 1) << table;
  }
  EXPECT_EQ(Rows("Mgt_Irrigation_App", kRc1), 2);  // the other component is untouched
  // One planting per component.
  EXPECT_FALSE(w->Grid("Mgt_Planting").add->isEnabled());
  w->AddMgtRecord("Mgt_Planting");
  EXPECT_EQ(LastMessage(), "A record already exists for  20010101120002");
  EXPECT_EQ(Rows("Mgt_Planting", kRc2), 1);
  // Deleting it hides the grid and enables "+".
  w->DeletePlantingRecord();
  EXPECT_EQ(Rows("Mgt_Planting", kRc2), 0);
  EXPECT_TRUE(w->Grid("Mgt_Planting").dg->isHidden());
  EXPECT_TRUE(w->Grid("Mgt_Planting").add->isEnabled());
  // Another component with its planting disables "+" again.
  w->Dc_Comp->MoveFirst();
  EXPECT_FALSE(w->Grid("Mgt_Planting").add->isEnabled());
}

TEST_F(ExpEditorTest, CopyAndDeleteRowsOfAManagementGrid) {
  ASSERT_TRUE(Open());
  auto& g = w->Grid("Mgt_Irrigation_App");
  // The copy takes the current row, so the grid is moved to the second one, whose Amt is 20.
  // Afterwards two rows have that amount, and the grid stands on the copy in third place.
  g.dc->MoveTo(2);
  w->CopyGridRecord("Mgt_Irrigation_App");
  EXPECT_EQ(Count(xdb, "SELECT COUNT(*) FROM [Mgt_Irrigation_App] WHERE [RcID] = ? AND [Amt] = 20", {kRc1}), 2);
  EXPECT_EQ(g.dc->Recordset().AbsolutePosition(), 3);
  // Three deletes remove the two original rows and the copy; each works on the row that has become
  // current after the one before.
  w->DeleteGridRecord("Mgt_Irrigation_App");
  w->DeleteGridRecord("Mgt_Irrigation_App");
  w->DeleteGridRecord("Mgt_Irrigation_App");
  EXPECT_EQ(Rows("Mgt_Irrigation_App", kRc1), 0);
  const size_t messages = ui.messages.size();
  w->DeleteGridRecord("Mgt_Irrigation_App");  // no row: nothing, no message
  EXPECT_EQ(ui.messages.size(), messages);
  // Deleting the last row leaves this grid on screen, whereas the planting grid hides with its
  // only row.
  EXPECT_FALSE(g.dg->isHidden());
  EXPECT_EQ(Rows("Mgt_Irrigation_App", kRc2), 1);
}

TEST_F(ExpEditorTest, InitialConditionRowIsOnePerExperiment) {
  ASSERT_TRUE(Open());
  auto& ic = w->Grid("Mgt_InitialCond");
  w->DeleteInitialCondRecord();
  EXPECT_EQ(Rows("Mgt_InitialCond"), 0);
  EXPECT_TRUE(ic.dg->isHidden());
  // The add button is enabled only while the experiment has no such row, and it goes off again as
  // soon as one is added.
  EXPECT_TRUE(ic.add->isEnabled());
  EXPECT_FALSE(ic.del->isEnabled());
  w->AddInitialCondRecord("Mgt_InitialCond");
  EXPECT_EQ(Rows("Mgt_InitialCond"), 1);
  EXPECT_FALSE(ic.add->isEnabled());
  EXPECT_FALSE(ic.dg->isHidden());
  // The layer grid takes any number; it shows no copy button, which would
  // do nothing.
  w->AddInitialCondRecord("Mgt_InitialCond_Lay");
  EXPECT_EQ(Rows("Mgt_InitialCond_Lay"), 3);
  EXPECT_TRUE(w->Grid("Mgt_InitialCond_Lay").copy->isHidden());
  // The add takes the experiment id from this label. "abc" gives no id, so the add is refused and
  // the layers stay at three.
  w->lblExpID->setText("abc");
  w->AddInitialCondRecord("Mgt_InitialCond_Lay");
  EXPECT_EQ(LastMessage(), "Experiment id is not valued!");
  EXPECT_EQ(Rows("Mgt_InitialCond_Lay"), 3);
}

TEST_F(ExpEditorTest, GridDeleteAsksAndFocusSetsFrameAndButtons) {
  ASSERT_TRUE(Open());
  auto& g = w->Grid("Mgt_Irrigation_App");
  // No and Cancel must both keep the row. Each pass queues one answer, which its own question uses
  // up.
  for (ui::Answer a : {ui::Answer::No, ui::Answer::Cancel}) {
    ui.answers.push_back(a);
    EXPECT_FALSE(g.dg->DeleteCurrentRow());
  }
  EXPECT_EQ(LastMessage(), "Delete the current record?");
  EXPECT_EQ(ui.messages.back().buttons, ui::Buttons::YesNoCancel);
  EXPECT_EQ(ui.messages.back().defaultAnswer, ui::Answer::No);
  EXPECT_EQ(Rows("Mgt_Irrigation_App", kRc1), 2);
  ui.answers.push_back(ui::Answer::Yes);
  EXPECT_TRUE(g.dg->DeleteCurrentRow());
  EXPECT_EQ(Rows("Mgt_Irrigation_App", kRc1), 1);

  auto& p = w->Grid("Mgt_Planting");
  // The focus signals are emitted by hand, so the test needs neither a shown window nor the real
  // keyboard focus.
  emit p.dg->GotFocus();
  EXPECT_TRUE(p.frame->font().bold());
  EXPECT_TRUE(p.del->isEnabled());
  EXPECT_FALSE(p.copy->isEnabled());
  emit p.dg->LostFocus();
  EXPECT_FALSE(p.frame->font().bold());
  auto& ic = w->Grid("Mgt_InitialCond");
  emit ic.dg->GotFocus();
  emit ic.dg->LostFocus();
  EXPECT_TRUE(ic.frame->font().bold());  // the initial-condition frames stay emphasised
  // An empty grid: the frame is emphasised, the buttons stay as they were.
  auto& t = w->Grid("Mgt_Harvest_Auto");
  Exec(xdb, "DELETE FROM [Mgt_Harvest_Auto]");
  // The rows were deleted through another connection, so the grid has to read its table again
  // before it counts as empty.
  t.dc->Refresh();
  emit t.dg->GotFocus();
  EXPECT_TRUE(t.frame->font().bold());
  EXPECT_FALSE(t.del->isEnabled());
}

// The edit goes through the model, where a cell editor would also hand over its text. A good value
// is in the file as soon as setData returns true. A refused one returns false and changes neither
// the file nor the cell, which both keep 55.
TEST_F(ExpEditorTest, CellEditIsWrittenBackAndARefusedValueReported) {
  ASSERT_TRUE(Open());
  auto& g = w->Grid("Mgt_Irrigation_App");
  auto* model = g.dg->Model();
  int amt = -1;
  // The column is found by its header, so the test does not depend on the order of the columns.
  for (int c = 0; c < model->columnCount(); ++c)
    if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == "Amt") amt = c;
  ASSERT_GE(amt, 0);
  ASSERT_TRUE(model->setData(model->index(0, amt), "55", Qt::EditRole));
  EXPECT_EQ(Count(xdb, "SELECT COUNT(*) FROM [Mgt_Irrigation_App] WHERE [Amt] = 55"), 1);
  EXPECT_FALSE(model->setData(model->index(0, amt), "lots", Qt::EditRole));
  EXPECT_FALSE(ui.messages.empty());
  EXPECT_EQ(Count(xdb, "SELECT COUNT(*) FROM [Mgt_Irrigation_App] WHERE [Amt] = 55"), 1);
  EXPECT_EQ(model->Text(0, amt), "55");
}

TEST_F(ExpEditorTest, HelpPaneShowsFieldsAndAddsAMissingOneOnce) {
  ASSERT_TRUE(Open());
  DataHelpPane* pane = w->PicHelp;
  // Hidden pane: the labels follow, nothing is queried.
  w->ShowBaseFieldHelp(0);
  EXPECT_EQ(pane->lblTable->text(), "Experiments");
  EXPECT_EQ(pane->lblField->text(), "Title");
  EXPECT_EQ(pane->ListField->count(), 0);
  w->cmdDataHelp_Click();
  EXPECT_EQ(w->cmdDataHelp->text(), "&Hide data help");
  EXPECT_GT(pane->ListField->count(), 5);
  // The list may have a current item, but none may look selected while no field has been asked for
  // since the pane was shown.
  EXPECT_TRUE(pane->ListField->currentItem() == nullptr || !pane->ListField->currentItem()->isSelected());
  w->ShowBaseFieldHelp(3);
  EXPECT_EQ(pane->ListField->currentItem()->text(), "NYrs");
  EXPECT_EQ(pane->lblShort->text(), "Years");
  EXPECT_EQ(pane->lblUnits->text(), "yr");
  EXPECT_EQ(pane->txtComments->toPlainText(), "Number of years simulated.");
  EXPECT_FALSE(w->LabelID[0]->isVisibleTo(w));
  w->ShowBaseFieldHelp(5);
  // The same call that fills the pane also switches the id hint: box 5 shows it, and box 3 above
  // did not.
  EXPECT_TRUE(w->LabelID[0]->isVisibleTo(w));

  // Valid values in text order, value " = " description.
  pane->SetTable("Mgt_Planting");
  pane->SetField("cropmod");  // letter case ignored
  EXPECT_EQ(pane->ListField->currentItem()->text(), "CropMod");
  ASSERT_EQ(pane->ListVal->count(), 2);
  EXPECT_EQ(pane->ListVal->item(0)->text(), "C = Complex crop model");

  // A field the dictionary lacks: one row, one message, selected.
  const double before = Count(prog + "/Kelvo.Ddb", "SELECT COUNT(*) FROM [Data_Dictionary]");
  pane->SetField("NewField");
  EXPECT_EQ(LastMessage(), "Data dictionary updated for field 'NewField'");
  // The new row gets the field name as its short text and an empty text, not NULL, as its units.
  EXPECT_EQ(Count(prog + "/Kelvo.Ddb", "SELECT COUNT(*) FROM [Data_Dictionary] WHERE [Table]='Mgt_Planting' AND [Field]='NewField' AND [Short]='NewField' AND [Units]=''"), 1);
  EXPECT_EQ(pane->ListField->currentItem()->text(), "NewField");
  const size_t messages = ui.messages.size();
  pane->SetField("Title");
  pane->SetField("NewField");
  EXPECT_EQ(ui.messages.size(), messages + 1);  // "Title" is not a planting field
  // "NewField" and "Title" have added one row each. The second call for "NewField" found its row
  // and added nothing, so the total is two above the start.
  EXPECT_EQ(Count(prog + "/Kelvo.Ddb", "SELECT COUNT(*) FROM [Data_Dictionary]"), before + 2);

  // A table without rows shows the placeholder; a page change empties the labels.
  pane->SetTable("NoSuchTable");
  ASSERT_EQ(pane->ListField->count(), 1);
  EXPECT_EQ(pane->ListField->item(0)->text(), "No information found.");
  w->SSTab1->setCurrentIndex(RotationPage);
  EXPECT_EQ(pane->lblTable->text(), "");
  EXPECT_EQ(pane->lblField->text(), "");
}

// The trigger aborts each insert, so both unknown fields fail to get a row. One message must do
// for the two, the failed field must not appear in the list, and looking up a known field must
// still work.
TEST_F(ExpEditorTest, ADictionaryThatRefusesWritesGivesOneMessage) {
  Exec(prog + "/Kelvo.Ddb",
       "CREATE TRIGGER [ro] BEFORE INSERT ON [Data_Dictionary] BEGIN "
       "SELECT RAISE(ABORT, 'attempt to write a readonly database'); END");
  ASSERT_TRUE(Open());
  w->cmdDataHelp_Click();
  w->PicHelp->SetTable("Mgt_Planting");
  w->PicHelp->SetField("Unknown1");
  w->PicHelp->SetField("Unknown2");
  int failures = 0;
  for (const auto& m : ui.messages)
    if (m.text.find("could not be updated") != std::string::npos) ++failures;
  EXPECT_EQ(failures, 1);
  EXPECT_TRUE(w->PicHelp->ListField->findItems("Unknown1", Qt::MatchExactly).isEmpty());
  w->ShowBaseFieldHelp(0);  // still usable
  EXPECT_EQ(w->PicHelp->ListField->currentItem()->text(), "Title");
}

TEST_F(ExpEditorTest, GridMovesDriveTheHelpPaneAndValuesDrop) {
  ASSERT_TRUE(Open());
  w->cmdDataHelp_Click();
  auto& p = w->Grid("Mgt_Planting");
  auto* model = p.dg->Model();
  int cropMod = -1, species = -1;
  for (int c = 0; c < model->columnCount(); ++c) {
    if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == "CropMod") cropMod = c;
    if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == "SpeciesID") species = c;
  }
  // Moving the current cell is enough to set the pane: the grid gives the table, and the column
  // gives the field.
  p.dg->setCurrentIndex(model->index(0, cropMod));
  EXPECT_EQ(w->PicHelp->lblTable->text(), "Mgt_Planting");
  EXPECT_EQ(w->PicHelp->ListField->currentItem()->text(), "CropMod");
  // Drop "C" while the grid stands on another column: the pane's field receives it.
  p.dg->setCurrentIndex(model->index(0, species));
  w->PicHelp->SetField("CropMod");
  w->PicHelp->ListVal->setCurrentRow(0);
  // Two drops that must be refused: one that comes from the field list, which holds no values, and
  // one onto a grid whose table is not the pane's.
  EXPECT_FALSE(DropHelpValue(p.dg, w->PicHelp, "ListField"));
  EXPECT_FALSE(DropHelpValue(w->Grid("Mgt_Irrigation_App").dg, w->PicHelp, "ListVal"));
  EXPECT_TRUE(DropHelpValue(p.dg, w->PicHelp, "ListVal"));
  // The value went to CropMod, the field of the pane, although the grid's current column was
  // SpeciesID.
  EXPECT_EQ(Count(xdb, "SELECT COUNT(*) FROM [Mgt_Planting] WHERE [CropMod] = 'C'"), 1);
  // The value is the text before the first equals sign without the spaces around it, so a
  // description may itself contain one: "a = b = c" gives "a".
  EXPECT_EQ(HelpItemValue("  R = Reported dates "), "R");
  EXPECT_EQ(HelpItemValue("a = b = c"), "a");
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

// The pane of the soil, crop and weather editors: listed when shown, no
// placeholder, and a missing row added from a click in the field list.
TEST_F(ExpEditorTest, EditorKindOfThePaneKeepsItsDeviations) {
  // This pane stands alone, without the editor window, so the test connects it to the dictionary
  // itself before setting a table.
  DataHelpPane pane(DataHelpPane::Kind::Editor);
  pane.Connect(prog + "/Kelvo.Ddb");
  pane.SetTable("Soil_Base");  // hidden: nothing listed
  EXPECT_EQ(pane.ListField->count(), 0);
  pane.Toggle(nullptr);  // shown: the table's fields
  EXPECT_GT(pane.ListField->count(), 0);
  pane.SetTable("NoSuchTable");
  EXPECT_EQ(pane.ListField->count(), 0);
  pane.SetTable("Experiments");
  ASSERT_GT(pane.ListField->count(), 0);
  // A listed field whose row went away: the click adds Table and Field only.
  Exec(prog + "/Kelvo.Ddb", "DELETE FROM [Data_Dictionary] WHERE [Table]='Experiments' AND [Field]='Title'");
  // The list was filled before the row was deleted, so it still offers "Title". Asking for its
  // help then finds no row and adds one.
  pane.ListField->setCurrentItem(pane.ListField->findItems("Title", Qt::MatchExactly).front());
  pane.ShowFieldHelp();
  EXPECT_EQ(pane.txtComments->toPlainText(), "No information found.");
  EXPECT_EQ(LastMessage(), "Data dictionary updated for field 'Title'");
  // Short is NULL here because this kind of pane fills only the two key columns, where the
  // experiment editor's pane also writes the field name into Short.
  EXPECT_EQ(Count(prog + "/Kelvo.Ddb", "SELECT COUNT(*) FROM [Data_Dictionary] WHERE [Table]='Experiments' AND [Field]='Title' AND [Short] IS NULL"), 1);
}

}  // namespace
}  // namespace kelvo::test
