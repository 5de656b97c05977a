// What an editor shows of its base row is what its file keeps and what its
// run gets: a run-mode choice and typed base values are stored on closing
// and before a run, also after an earlier save and whatever another editor
// saved meanwhile.
#include "ExpFixture.h"
#include "support/DbFailures.h"
#include "support/PersonInput.h"
#include "support/UiActions.h"

#include <gtest/gtest.h>

#include <QTabBar>
#include <QTest>

namespace kelvo::test {
namespace {

constexpr double kOtherExp = 20010101120009;

class ExpBaseEditsTest : public ExpEditorTest {
 protected:
  // What each run was given: "title|years|switches of the row|model
  // switches", and the file's base row at that moment.
  std::vector<std::string> runRows;
  std::vector<std::string> storedAtRun;

  void SetUp() override {
    ExpEditorTest::SetUp();
    ExpHooks().runExperiment = [this](const db::Recordset& exp, const std::string&,
                                      const std::string&, const std::string&, const std::string&,
                                      const std::string&, double id) {
      std::string flags;
      for (bool on : {PhosphorusOn, NitrogenOn, WaterBalanceOn}) flags += on ? "Y" : "N";
      runRows.push_back(exp.GetValue("Title").ToText() + "|" + exp.GetValue("NYrs").ToText() +
                        "|" + exp.GetValue("ISwPho").ToText() + exp.GetValue("ISwNit").ToText() +
                        exp.GetValue("ISwWat").ToText() + "|" + flags);
      storedAtRun.push_back(Stored(id));
    };
  }

  // The experiment's stored title, years and switches: "title|years|switches".
  std::string Stored(double id = kExpId) const {
    db::Connection c(xdb, db::Connection::Mode::ReadOnly);
    return c.QueryValue("SELECT [Title] || '|' || [NYrs] || '|' || [ISwPho] || [ISwNit] || "
                        "[ISwWat] FROM [Experiments] WHERE [ExpID] = ?",
                        {id})
        .ToText();
  }

  // A second experiment in the same file that validates: a component with a planting.
  void AddOtherExperiment() {
    Exec(xdb,
         "INSERT INTO [Experiments] ([ExpID],[Title],[SoilID],[StationID],[SYear],[SDOY],[NYrs],"
         "[Frop],[ISwPho],[ISwNit],[ISwWat]) VALUES (?,'Wheat','IB001','UFGA',1995,1,1,1,'Y','Y','Y')",
         {kOtherExp});
    Exec(xdb,
         "INSERT INTO [Rotation_Components] ([ExpID],[RcID],[OrderNum],[Title],[IPltI],[IIrrI],"
         "[IFerI],[IResI],[ITilI],[IHarI]) VALUES (?,?,1,'Only','R','N','N','N','N','M')",
         {kOtherExp, kRc1 + 100});
    Exec(xdb,
         "INSERT INTO [Mgt_Planting] ([ExpID],[RcID],[CropMod],[SpeciesID]) VALUES (?,?,'S','MZ')",
         {kOtherExp, kRc1 + 100});
  }

  // Runs the deletions of closed windows.
  static void Flush() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // A click on the option's round button.
  static void ClickOption(QRadioButton* option) {
    Click(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
  }
  // Replaces the text of a base box as the user does: a click into it,
  // select all, type.
  static void Type(QLineEdit* box, const char* text) {
    Click(box);
    KeyClick(box, Qt::Key_A, Qt::ControlModifier);
    KeyClicks(box, text);
  }
};

// Open, page 1 and back (which saves the base row), "Model plant growth
// only", then close or run: the file keeps the new switches, and the run
// gets them in its row and in the model switches.
TEST_F(ExpBaseEditsTest, ARunModeChosenAfterASaveIsStoredAndRun) {
  for (const bool run : {false, true}) {
    SCOPED_TRACE(run ? "Run" : "X");
    Exec(xdb, "UPDATE [Experiments] SET [ISwPho]='Y', [ISwNit]='Y', [ISwWat]='Y'");
    runRows.clear();
    storedAtRun.clear();
    ASSERT_TRUE(Open());
    ClickTab(w->SSTab1, InitialConditionsPage);
    ClickTab(w->SSTab1, BasePage);
    ClickOption(w->OptRunMode[3]);
    ASSERT_TRUE(w->OptRunMode[3]->isChecked());
    if (run) {
      Click(w->cmdRun, Qt::LeftButton);
      EXPECT_EQ(runRows, std::vector<std::string>{"Maize|2|NNN|NNN"});
      EXPECT_EQ(storedAtRun, std::vector<std::string>{"Maize|2|NNN"});
    }
    Click(w->cmdClose, Qt::LeftButton);
    Flush();
    EXPECT_FALSE(w);
    EXPECT_EQ(Stored(), "Maize|2|NNN");
  }
}

// Editor A has a typed title and 5 years; Validate in editor B saves B's
// row only. Closing A then stores A's values, and a Run in A runs them.
TEST_F(ExpBaseEditsTest, AnotherEditorsSaveLeavesTheEditsOfThisOne) {
  AddOtherExperiment();
  for (const bool run : {false, true}) {
    SCOPED_TRACE(run ? "Run" : "X");
    Exec(xdb, "UPDATE [Experiments] SET [Title]='Maize', [NYrs]=2 WHERE [ExpID] = ?", {kExpId});
    runRows.clear();
    storedAtRun.clear();
    ASSERT_TRUE(Open());
    QPointer<frmExp> other = OpenExpEditor(xdb, kOtherExp, "Wheat");
    ASSERT_TRUE(other);
    Type(w->Text1[TitleBox], "Maize irrigated");
    Type(w->Text1[YearsBox], "5");
    Click(other->cmdValidateExp, Qt::LeftButton);
    ASSERT_EQ(StatusWindow().Caption(), " Validation completed.");
    EXPECT_EQ(Stored(kOtherExp), "Wheat|1|YYY");
    EXPECT_EQ(w->Text1[TitleBox]->text(), "Maize irrigated");
    if (run) {
      Click(w->cmdRun, Qt::LeftButton);
      EXPECT_EQ(runRows, std::vector<std::string>{"Maize irrigated|5|YYY|YYY"});
      EXPECT_EQ(storedAtRun, std::vector<std::string>{"Maize irrigated|5|YYY"});
    }
    Click(w->cmdClose, Qt::LeftButton);
    other->close();
    Flush();
    EXPECT_FALSE(w);
    EXPECT_EQ(Stored(), "Maize irrigated|5|YYY");
    CloseStatusWindow();
  }
}

// A base value typed into a read-only experiment file: leaving the page
// says that the experiment could not be saved, why in lower case after the
// colon, and which file; the file keeps its row.
TEST_F(ExpBaseEditsTest, ABaseEditOfAReadOnlyFileSaysWhyNamingTheFile) {
  const std::string before = Stored();
  // The row of notes an editor adds to an experiment without one.
  Exec(xdb, "INSERT INTO [Experiments_Notes] ([ExpID], [Notes]) SELECT ?, '' WHERE NOT EXISTS "
            "(SELECT 1 FROM [Experiments_Notes] WHERE [ExpID] = ?)",
       {kExpId, kExpId});
  FailingFiles readOnly(DbFailure::ReadOnly, {xdb});
  ASSERT_TRUE(Open());
  ui.messages.clear();
  Type(w->Text1[YearsBox], "5");
  ClickTab(w->SSTab1, InitialConditionsPage);
  Flush();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The experiment could not be saved: the "
                                                     "file '" + xdb + "' is read-only."});
  EXPECT_EQ(Stored(), before);
}

}  // namespace
}  // namespace kelvo::test
