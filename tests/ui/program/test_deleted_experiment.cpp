// Deleting an experiment from its list while its editor is open: the editor
// closes with it (keeping nothing of the deleted experiment); the editor of
// an experiment that stays is left open. An experiment another program
// deleted while the list showed it is named by its title when it cannot be
// opened or copied.
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "support/UiActions.h"
#include "ui/common/WindowUtil.h"
#include "support/PersonInput.h"

namespace kelvo::test {
namespace {

TEST_F(ProgramWindows, DeletingAnExperimentClosesItsOpenEditor) {
  auto* list = OpenNew<frmListExp>("trial.Xdb");
  ASSERT_NE(list, nullptr);
  const std::string xdb = list->lblXdbFile();
  {
    db::Connection c(xdb);
    c.Execute("INSERT INTO [Experiments] ([ExpID], [Title], [NYrs]) VALUES "
              "(20010101000000, 'Maize', 1), (20010101000002, 'Wheat', 1)");
  }
  list->lblXdbFile_Change();
  auto openEditor = [&](int row) -> QPointer<frmExp> {
    QListWidget* box = list->ListExp;
    Click(box->viewport(), Qt::LeftButton, {},
          box->visualItemRect(box->item(row)).center());
    Click(list->cmdOpenExp, Qt::LeftButton);
    Flush();
    return qobject_cast<frmExp*>(Active());
  };
  QPointer<frmExp> maize = openEditor(0);
  QPointer<frmExp> wheat = openEditor(1);
  ASSERT_TRUE(maize && wheat);
  ASSERT_NE(maize, wheat);
  // An edit the Maize editor holds when the experiment is deleted.
  maize->Text1[YearsBox]->setFocus();
  maize->Text1[YearsBox]->selectAll();
  KeyClicks(maize->Text1[YearsBox], "4");

  ShowInFront(list);
  Click(list->ListExp->viewport(), Qt::LeftButton, {},
        list->ListExp->visualItemRect(list->ListExp->item(0)).center());
  ui.messages.clear();
  ui.answers = {ui::Answer::Yes};
  Click(list->cmdDeleteExp, Qt::LeftButton);
  Flush();
  Flush();

  EXPECT_EQ(MessageTexts(), std::vector<std::string>{
                                "Are you sure you want to delete the selected experiment? (Maize)"});
  EXPECT_TRUE(maize.isNull()) << "the deleted experiment's editor is still open";
  for (const std::string& caption : Captions()) EXPECT_NE(caption, "Experiment: Maize");
  ASSERT_FALSE(wheat.isNull());
  EXPECT_TRUE(wheat->isVisible());
  db::Connection c(xdb);
  for (const char* table : {"Experiments", "Experiments_Notes"})
    EXPECT_EQ(c.QueryValue(std::string("SELECT COUNT(*) FROM [") + table +
                           "] WHERE [ExpID] = 20010101000000")
                  .AsInteger(),
              0)
        << table;
  EXPECT_EQ(c.QueryValue("SELECT COUNT(*) FROM [Experiments_Notes] WHERE [ExpID] = "
                         "20010101000002")
                .AsInteger(),
            1);
  EXPECT_EQ(list->ListExp->count(), 1);
}

// Another program deletes an experiment the list shows: Open and Copy say
// that it is not there, naming it by the title the list shows and its file
// once, and nothing is opened or written.
TEST_F(ProgramWindows, AnExperimentDeletedMeanwhileIsNamedByItsTitle) {
  auto* list = OpenNew<frmListExp>("trial.Xdb");
  ASSERT_NE(list, nullptr);
  const std::string xdb = list->lblXdbFile();
  {
    db::Connection c(xdb);
    c.Execute("INSERT INTO [Experiments] ([ExpID], [Title], [NYrs]) VALUES "
              "(20010101000000, 'Maize', 1), (20010101000002, 'Wheat', 1)");
  }
  list->lblXdbFile_Change();
  db::Connection(xdb).Execute("DELETE FROM [Experiments] WHERE [Title] = 'Maize'");
  const struct {
    QPushButton* button;
    std::vector<std::string> said;
  } cases[] = {
      {list->cmdOpenExp, {"The experiment 'Maize' was not found in '" + xdb + "'."}},
      {list->cmdCopy,
       {"A copy of 'Maize' will be made in the current experiment file.  Do you want to "
        "continue?",
        "The experiment 'Maize' could not be copied: it is no longer in '" + xdb +
            "'.  Nothing was copied."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button->text().toStdString());
    ShowInFront(list);
    ASSERT_EQ(list->ListExp->item(0)->text().toStdString(), "Maize");
    Click(list->ListExp->viewport(), Qt::LeftButton, {},
          list->ListExp->visualItemRect(list->ListExp->item(0)).center());
    ui.messages.clear();
    ui.answers = {ui::Answer::Yes};
    Click(c.button);
    Flush();
    EXPECT_EQ(MessageTexts(), c.said);
    for (const std::string& caption : Captions()) EXPECT_NE(caption, "Experiment: Maize");
    EXPECT_EQ(db::Connection(xdb).QueryValue("SELECT COUNT(*) FROM [Experiments]").AsInteger(), 1);
  }
}

}  // namespace
}  // namespace kelvo::test
