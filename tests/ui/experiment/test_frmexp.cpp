// The experiment editor window: opening and finding it again, the base row,
// notes and run mode, and the rotation components with their tables.
#include "ExpFixture.h"
#include "support/PersonInput.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QTest>

namespace kelvo::test {
namespace {

// Checks the experiment editor by driving its controls and methods and then reading the experiment
// file through a connection of the test's own, so that what is compared is what reached the file.
// SQL run before the window opens sets up the starting state. Messages gather in ui.messages, and
// an answer to a question is queued in ui.answers before the call that asks it. Where a write has
// to fail, a trigger aborts it; dropping the trigger lets the same window try again.
TEST_F(ExpEditorTest, OpensTheExperimentAndReopeningBringsTheSameWindow) {
  ASSERT_TRUE(Open());
  EXPECT_EQ(w->windowTitle(), "Experiment: Maize");
  EXPECT_EQ(w->Tag, "20010101120000");
  EXPECT_EQ(w->lblExpID->text(), "20010101120000");
  EXPECT_TRUE(w->lblRdbFile->text().endsWith("exp.Rdb"));
  EXPECT_EQ(w->Text1[TitleBox]->text(), "Maize");
  EXPECT_EQ(w->Text1[StartYearBox]->text(), "1992");
  EXPECT_FALSE(w->Dg_Comp->isHidden());
  EXPECT_EQ(w->Frame_Rc->title(), "Rotation Components: 1 of 2");
  EXPECT_FALSE(w->Grid("Mgt_Planting").dg->isHidden());
  EXPECT_FALSE(w->Grid("Mgt_Planting").add->isEnabled());
  EXPECT_EQ(GridRows("Mgt_Irrigation_App"), 2);
  EXPECT_FALSE(w->Grid("Mgt_InitialCond").add->isEnabled());
  EXPECT_EQ(GridRows("Mgt_InitialCond_Lay"), 2);
  EXPECT_EQ(w->Grid("Mgt_InitialCond_Lay").dc->Recordset().GetValue("DLayrI").AsReal(), 10);
  EXPECT_EQ(w->lblSdbFile->text().toStdString(), dir / "soil.Sdb");
  EXPECT_EQ(w->lblWdbFile->text().toStdString(), dir / "weather.Wdb");
  EXPECT_TRUE(w->OptRunMode[0]->isChecked());
  EXPECT_TRUE(PhosphorusOn);
  // A notes row is made on opening; the loading boxes mark the base row.
  EXPECT_EQ(Rows("Experiments_Notes"), 1);
  EXPECT_TRUE(w->ExpBaseModified);
  // Key columns are hidden.
  auto* model = w->Grid("Mgt_Irrigation_App").dg->model();
  for (int c = 0; c < model->columnCount(); ++c) {
    const QString f = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    // The comparison works both ways: a key column that shows fails, and so does a data column
    // that is hidden.
    EXPECT_EQ(w->Grid("Mgt_Irrigation_App").dg->isColumnHidden(c),
              f == "dbnum" || f == "ExpID" || f == "RcID") << f.toStdString();
  }

  EXPECT_EQ(OpenExpEditor(xdb, kExpId, "Maize"), w.data());
  // The same id in another file is another experiment.
  const std::string other = NewFile("other.Xdb");
  Exec(other, "INSERT INTO [Experiments] ([ExpID],[Title]) VALUES (?,'Other')", {kExpId});
  QPointer<frmExp> second = OpenExpEditor(other, kExpId, "Other");
  ASSERT_TRUE(second);
  EXPECT_NE(second.data(), w.data());
  delete second.data();
}

TEST_F(ExpEditorTest, WithoutDataDictionaryNoEditorStays) {
  std::filesystem::remove(prog + "/Kelvo.Ddb");
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(LastMessage(), "Data dictionary not found: " + prog + "/Kelvo.Ddb'.  Cannot continue.");
  // The failed opening must also leave nothing behind that a later search by file and id would
  // find.
  EXPECT_EQ(FindExpEditor(xdb, kExpId), nullptr);
}

TEST_F(ExpEditorTest, UnknownExperimentIdIsReportedAndTheWindowCloses) {
  EXPECT_EQ(OpenExpEditor(xdb, 19990101000000, "None"), nullptr);
  EXPECT_NE(LastMessage().find("was not found"), std::string::npos);
}

// Four boxes change before one save, to show that a refused value does not hold back the others.
// The title is stored, the emptied person becomes NULL and 2.5 is cut to 2, while 'abc' is refused
// and its box returns to the stored 2. A false result therefore means that some value was refused,
// not that nothing was written.
TEST_F(ExpEditorTest, BaseFieldsAreSavedAndRefusedValuesReverted) {
  ASSERT_TRUE(Open());
  w->Text1[TitleBox]->setText("Maize 2");
  w->Text1[YearsBox]->setText("abc");
  w->Text1[PersonBox]->setText("");
  w->Text1[StartDayBox]->setText("2.5");  // stored as 2
  EXPECT_FALSE(w->cmdSaveBase_Click());  // one value was refused
  EXPECT_EQ(LastMessage(), "Number of years: 'abc' is not a number.");
  EXPECT_EQ(w->Text1[YearsBox]->text(), "2");
  EXPECT_EQ(w->Text1[StartDayBox]->text(), "2");
  db::Connection c(xdb);
  EXPECT_EQ(c.QueryValue("SELECT [Title] FROM [Experiments]").AsText(), "Maize 2");
  EXPECT_EQ(c.QueryValue("SELECT [NYrs] FROM [Experiments]").AsInteger(), 2);
  EXPECT_TRUE(c.QueryValue("SELECT [Person] FROM [Experiments]").IsNull());

  // Leaving the base page saves; closing saves too.
  w->Text1[LocationBox]->setText("Gainesville");
  w->SSTab1->setCurrentIndex(NotesPage);
  // Nothing calls the save here; the change of page alone has written the row.
  EXPECT_EQ(c.QueryValue("SELECT [Location] FROM [Experiments]").AsText(), "Gainesville");
  w->Text1[LocationBox]->setText("Quincy");
  w->close();
  EXPECT_EQ(c.QueryValue("SELECT [Location] FROM [Experiments]").AsText(), "Quincy");
}

// The flags follow the chosen mode, not each stored switch. The file holds N, Y, N for phosphorus,
// nitrogen and water, which opens as mode 1 with the water balance on although its switch says
// 'N'. Choosing mode 3 changes the flags at once, and the save then writes the switches as "NNN".
TEST_F(ExpEditorTest, RunModeWritesTheSwitchesAndFlags) {
  Exec(xdb, "UPDATE [Experiments] SET [ISwPho]='N', [ISwNit]='Y', [ISwWat]='N'");
  ASSERT_TRUE(Open());
  EXPECT_TRUE(w->OptRunMode[1]->isChecked());
  EXPECT_FALSE(PhosphorusOn);
  EXPECT_TRUE(NitrogenOn);
  EXPECT_TRUE(WaterBalanceOn);
  Click(w->OptRunMode[3]);
  EXPECT_FALSE(NitrogenOn);
  EXPECT_FALSE(WaterBalanceOn);
  ASSERT_TRUE(w->cmdSaveBase_Click());
  db::Connection c(xdb);
  EXPECT_EQ(c.QueryValue("SELECT [ISwPho] || [ISwNit] || [ISwWat] FROM [Experiments]").AsText(), "NNN");
}

TEST_F(ExpEditorTest, NotesAreWrittenOnEveryChange) {
  ASSERT_TRUE(Open());
  w->txtNotes->setPlainText("Irrigated plot");
  db::Connection c(xdb);
  EXPECT_EQ(c.QueryValue("SELECT [Notes] FROM [Experiments_Notes]").AsText(), "Irrigated plot");
}

// The steps build on each other in one window, so their order matters: two components become three
// by adding and four by copying, stay four after the failed id and the declined delete, and end as
// three.
TEST_F(ExpEditorTest, AddCopyAndDeleteComponents) {
  ASSERT_TRUE(Open());
  w->AddRotationComponent();
  // The query selects OrderNum, so the 3 is the new component's order number and not a number of
  // rows.
  EXPECT_EQ(Count(xdb, "SELECT [OrderNum] FROM [Rotation_Components] WHERE [RcID] = ?", {20020101000000.0}), 3);
  EXPECT_EQ(w->Frame_Rc->title(), "Rotation Components: 3 of 3");
  EXPECT_TRUE(w->Grid("Mgt_Planting").dg->isHidden());
  EXPECT_TRUE(w->Grid("Mgt_Planting").add->isEnabled());
  EXPECT_TRUE(w->Grid("Mgt_Irrigation_App").dg->isHidden());
  EXPECT_TRUE(w->cmdDelete_Comp->isEnabled());
  EXPECT_TRUE(w->cmdCopy_Comp->isEnabled());

  // Copy the second component: a new id, the next order number, no management rows.
  w->Dc_Comp->MoveTo(2);
  EXPECT_EQ(w->Frame_Rc->title(), "Rotation Components: 2 of 3");
  EXPECT_EQ(GridRows("Mgt_Irrigation_App"), 1);
  w->CopyRotationComponent();
  db::Connection c(xdb);
  const double copy = 20020101000001.0;
  // Three columns are joined into one text: "Second3N" is the title "Second", the order number 3
  // and the irrigation switch 'N'.
  EXPECT_EQ(c.QueryValue("SELECT [Title] || [OrderNum] || [IIrrI] FROM [Rotation_Components] WHERE [RcID] = ?", {copy}).AsText(), "Second3N");
  EXPECT_EQ(w->Dc_Comp->Recordset().GetValue("RcID").AsReal(), copy);
  EXPECT_EQ(w->Frame_Rc->title(), "Rotation Components: 4 of 4");
  EXPECT_EQ(Rows("Mgt_Irrigation_App", copy), 0);

  // A failed id adds nothing.
  idFails = true;
  w->AddRotationComponent();
  EXPECT_EQ(LastMessage(), "Error obtaining id value.");
  EXPECT_EQ(Rows("Rotation_Components"), 4);

  // Delete the first component: declined, then confirmed.
  w->Dc_Comp->MoveFirst();
  w->DeleteRotationComponent();  // Enter answers No, the default
  EXPECT_EQ(ui.messages.back().defaultAnswer, ui::Answer::No);
  EXPECT_EQ(Rows("Rotation_Components"), 4);
  ui.answers.push_back(ui::Answer::Yes);
  w->DeleteRotationComponent();
  EXPECT_EQ(Rows("Rotation_Components"), 3);
  for (const char* t : kComponentTables) {
    EXPECT_EQ(Rows(t, kRc1), 0) << t;
    // The second component starts without a planting row, so there is none that could survive the
    // delete. In the other tables its rows must still be there.
    if (std::string(t) != "Mgt_Planting") {
      EXPECT_GE(Rows(t, kRc2), 1) << t;
    }
  }
  // The initial conditions belong to the experiment and not to a component, so deleting a
  // component must leave them alone.
  EXPECT_EQ(Rows("Mgt_InitialCond"), 1);
  EXPECT_EQ(Rows("Mgt_InitialCond_Lay"), 2);
  EXPECT_EQ(w->windowTitle(), "Experiment: Maize");
  EXPECT_EQ(w->Frame_Rc->title(), "Rotation Components: 1 of 3");
  // The list now stands on the former second component, which has moved up to the first place.
  EXPECT_EQ(w->Dc_Comp->Recordset().GetValue("RcID").AsReal(), kRc2);
}

TEST_F(ExpEditorTest, DeletingTheLastComponentLeavesAnEmptyVisibleList) {
  Exec(xdb, "DELETE FROM [Rotation_Components] WHERE [RcID] = ?", {kRc2});
  ASSERT_TRUE(Open());
  ui.answers.push_back(ui::Answer::Yes);
  w->DeleteRotationComponent();
  EXPECT_EQ(Rows("Rotation_Components"), 0);
  EXPECT_FALSE(w->Dg_Comp->isHidden());
  EXPECT_TRUE(w->Grid("Mgt_Planting").dg->isHidden());
  // The count is compared because the last message would still be the question of the first
  // delete, whether or not a second one was asked.
  const size_t messages = ui.messages.size();
  w->DeleteRotationComponent();  // nothing to delete, nothing asked
  EXPECT_EQ(ui.messages.size(), messages);
  w->AddMgtRecord("Mgt_Tillage_App");
  EXPECT_EQ(LastMessage(), "A rotation component must be added or selected first.");
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

// The id is set to NULL before opening, so the component is listed but has no key for its
// management rows. Its grids must then stay empty and hidden, and an add must be refused as if no
// component were selected.
TEST_F(ExpEditorTest, AComponentWithoutIdShowsNoRowsAndTakesNone) {
  Exec(xdb, "UPDATE [Rotation_Components] SET [RcID] = NULL WHERE [RcID] = ?", {kRc1});
  ASSERT_TRUE(Open());
  EXPECT_EQ(GridRows("Mgt_Irrigation_App"), 0);  // not every experiment's rows
  EXPECT_TRUE(w->Grid("Mgt_Irrigation_App").dg->isHidden());
  w->AddMgtRecord("Mgt_Irrigation_App");
  EXPECT_EQ(LastMessage(), "A rotation component must be added or selected first.");
  EXPECT_EQ(ui.messages.back().icon, ui::Icon::Information);
  // Two rows of the first component and one of the second: the refused add has not written a row
  // without an id.
  EXPECT_EQ(Rows("Mgt_Irrigation_App"), 3);
}

TEST_F(ExpEditorTest, IdHintsAndFileLabels) {
  ASSERT_TRUE(Open());
  w->ShowIdHintOnMove(5);
  // The window has not been shown, so isVisible would be false for its children. isVisibleTo asks
  // whether the label would show if the window did.
  EXPECT_TRUE(w->LabelID[0]->isVisibleTo(w));
  w->ShowIdHintOnMove(6);
  EXPECT_FALSE(w->LabelID[0]->isVisibleTo(w));
  EXPECT_TRUE(w->LabelID[1]->isVisibleTo(w));
  w->HideIdHintsOnFrameMove(0);
  EXPECT_FALSE(w->LabelID[1]->isVisibleTo(w));
  w->lblSdbFile->clear();
  w->ShowSoilFilePath();
  EXPECT_EQ(LastMessage(), "");
  EXPECT_EQ(ui.messages.back().icon, ui::Icon::Information);
}

// Each change of the text tries a write, so two changes fail here but only one message may appear.
// The typed text stays in the box, and the first change after the trigger is gone stores the whole
// text, "abc", with what the failed writes had missed.
TEST_F(ExpEditorTest, NotesThatCannotBeWrittenAreReportedOnceAndKept) {
  ASSERT_TRUE(Open());
  Exec(xdb, "CREATE TRIGGER [ro] BEFORE UPDATE ON [Experiments_Notes] BEGIN "
            "SELECT RAISE(ABORT, 'the file is read-only'); END");
  w->txtNotes->setPlainText("a");
  w->txtNotes->setPlainText("ab");
  int failures = 0;
  // Only messages with this text are counted, so that others cannot disturb the result.
  for (const auto& m : ui.messages)
    if (m.text.find("The notes could not be saved") != std::string::npos) ++failures;
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(w->txtNotes->toPlainText(), "ab");
  Exec(xdb, "DROP TRIGGER [ro]");
  w->txtNotes->setPlainText("abc");
  db::Connection c(xdb);
  EXPECT_EQ(c.QueryValue("SELECT [Notes] FROM [Experiments_Notes]").AsText(), "abc");
}

// A caption that promises more ends in three dots, Results as the others.
TEST_F(ExpEditorTest, ButtonCaptionsEndInThreeDots) {
  ASSERT_TRUE(Open());
  bool results = false;
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
    const QString text = b->text();
    if (text.endsWith('.')) {
      EXPECT_TRUE(text.endsWith("...")) << text.toStdString();
    }
    // The ampersand marks the shortcut letter and is part of what text() returns. Once found, the
    // flag stays true for the rest of the loop.
    results = results || text == "R&esults...";
  }
  EXPECT_TRUE(results);
}

TEST_F(ExpEditorTest, FullValidationEndsInTheStatusWindow) {
  ASSERT_TRUE(Open());
  w->ValidateExperiment();
  RunStatus& status = StatusWindow();
  EXPECT_EQ(status.Caption(), " Validation completed.");
  EXPECT_EQ(status.GetButton(StatusButton::CmdCancelRun).Caption, "Stop Validation");
  // After the run the stop button keeps its validation caption but is disabled, and only now can
  // the window be closed by its button.
  EXPECT_FALSE(status.GetButton(StatusButton::CmdCancelRun).Enabled);
  EXPECT_TRUE(status.GetButton(StatusButton::cmdClose).Enabled);
  EXPECT_EQ(w->SSTab1->currentIndex(), BasePage);
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

TEST_F(ExpEditorTest, AMissingExperimentFileIsReportedAndNoEditorStays) {
  EXPECT_EQ(OpenExpEditor(dir / "gone.Xdb", kExpId, "Gone"), nullptr);
  EXPECT_NE(LastMessage().find("The experiment could not be opened"), std::string::npos);
  // SQLite creates a missing database when it is opened in its default mode, so this checks that
  // the failed opening left no empty file under that name.
  EXPECT_FALSE(std::filesystem::exists(dir / "gone.Xdb"));
}

// Shown on screen with the pane; KELVO_EXP_PICTURE names a file for a picture of it.
TEST_F(ExpEditorTest, ShowsWithTheHelpPaneBesideThePages) {
  ASSERT_TRUE(Open());
  w->cmdDataHelp_Click();
  const char* page = std::getenv("KELVO_EXP_PAGE");
  // The page number comes from the environment if it is set; atoi turns a text that is no number
  // into 0, the first page.
  w->SSTab1->setCurrentIndex(page ? std::atoi(page) : RotationPage);
  w->resize(900, 600);
  w->show();
  // The pending events are handled first so that the layout has placed the pages and the pane
  // before their edges are compared.
  QApplication::processEvents();
  EXPECT_TRUE(w->PicHelp->isVisible());
  EXPECT_LE(w->SSTab1->geometry().right(), w->PicHelp->geometry().left());
  if (const char* out = std::getenv("KELVO_EXP_PICTURE")) w->grab().save(out);
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

// Here the file refuses the whole row, unlike a value that is no number. The typed title must
// therefore stay in its box instead of going back to the stored one, so that a second save can
// write it without typing it again.
TEST_F(ExpEditorTest, ABaseRowTheFileRefusesIsReportedAndTheWindowStaysUsable) {
  ASSERT_TRUE(Open());
  Exec(xdb, "CREATE TRIGGER [ro] BEFORE UPDATE ON [Experiments] BEGIN "
            "SELECT RAISE(ABORT, 'the file is read-only'); END");
  w->Text1[TitleBox]->setText("Changed");
  EXPECT_FALSE(w->cmdSaveBase_Click());
  EXPECT_NE(LastMessage().find("The experiment could not be saved"), std::string::npos);
  EXPECT_EQ(w->Text1[TitleBox]->text(), "Changed");
  Exec(xdb, "DROP TRIGGER [ro]");
  EXPECT_TRUE(w->cmdSaveBase_Click());
  db::Connection c(xdb);
  EXPECT_EQ(c.QueryValue("SELECT [Title] FROM [Experiments]").AsText(), "Changed");
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

// The -99 of an imported soil is a missing value: Validate... reports no
// limit for it, and still reports a value that is really out of its limits.
TEST_F(ExpEditorTest, ValidateReportsNoLimitForAMissingSoilValue) {
  // The first layer has -99 in LL, DUL and TotN and a real pH of 1.5, which is below the limit of
  // 2. The second layer has no value that is reported. Taken as numbers, the -99 values would add
  // limit lines of their own.
  Exec(dir / "soil.Sdb",
       "INSERT INTO [Soil_Layers] ([SoilID],[Zlyr],[LL],[DUL],[SAT],[BD],[TotN],[pH]) VALUES "
       "('IB001', 20, -99, -99, 0.4, 1.3, -99, 1.5), ('IB001', 40, 0.1, 0.2, 0.4, 1.3, 0.1, 6)");
  ASSERT_TRUE(Open());
  Click(w->cmdValidateExp, Qt::LeftButton);
  EXPECT_EQ(StatusWindow().Caption(), " Validation completed.");
  std::vector<std::string> limits;
  for (const std::string& line : StatusWindow().ListError())
    if (line.find("' must be ") != std::string::npos) limits.push_back(line);
  // The whole list is compared, so one extra limit line, such as one for a -99, fails the test as
  // surely as a missing pH line.
  EXPECT_EQ(limits, std::vector<std::string>{"Value for 'pH' must be greater than 2."});
}

}  // namespace
}  // namespace kelvo::test
