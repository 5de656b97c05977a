// Base validation (message, page, focus), Run and Results.
#include "ExpFixture.h"
#include "support/PersonInput.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvo::test {
namespace {

// Drives the experiment editor through its checks and its Run and Results buttons, and compares
// what the user would see: message, tab page, focus, status caption. The first test walks a table
// of these cases, each spoiling one thing in the file or in a box; the others cover a soil id that
// is not found, a run followed by its results, and the search for files in two folders. They read
// the messages from the scripted ui, and the arguments of stubbed runs from runs and runFiles.
struct BaseCase {
  const char* name;
  const char* sql;    // makes the experiment fail (run before opening)
  int box;            // BaseBox to type into after opening (-1: none)
  const char* text;
  std::string message;
  int page;           // ExpPage
  // "soil" and "weather" stand for the two select buttons, compared by pointer; an empty string
  // skips the focus check.
  std::string focus;  // object name, or "Text1_n"
};

TEST_F(ExpEditorTest, BaseValidationCases) {
  // Day of year is tried just outside both ends, 0 and 367, so a limit moved by one day at either
  // end shows up here.
  const BaseCase cases[] = {
      {"soil empty", "UPDATE [Experiments] SET [SoilID] = '   '", -1, "", "A soil must be identified.", BasePage, "soil"},
      {"station null", "UPDATE [Experiments] SET [StationID] = NULL", -1, "", "A weather station must be identified.", BasePage, "weather"},
      {"start year", "", StartYearBox, "abc", "Start year must be identified.", BasePage, "Text1_7"},
      {"doy 0", "", StartDayBox, "0", "Valid Start day of year (DOY) must be entered.", BasePage, "Text1_8"},
      {"doy 367", "", StartDayBox, "367", "Valid Start day of year (DOY) must be entered.", BasePage, "Text1_8"},
      {"years", "", YearsBox, "0", "Number of years must be identified.", BasePage, "Text1_3"},
      {"output", "", OutputBox, "", "Output frequency (days) must be identified.", BasePage, "Text1_4"},
      {"no components", "DELETE FROM [Rotation_Components]", -1, "", "Rotation components must be identified.", RotationPage, ""},
      {"no planting", "DELETE FROM [Mgt_Planting]", -1, "", "A planting record must be added for each rotation component.", RotationPage, "cmdAdd_Mgt_Planting"},
  };
  for (const BaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The SQL cases change the file itself, so each case works from this copy's state and puts it
    // back at the end; without that, one case's damage would fail the next with the wrong message.
    const std::string saved = dir / "saved.Xdb";
    std::filesystem::copy_file(xdb, saved, std::filesystem::copy_options::overwrite_existing);
    if (*c.sql) Exec(xdb, c.sql);
    MainFileList().Path = dir.path.string();  // a failed search moves it to the setup folder
    ASSERT_TRUE(Open());
    // Set again so that the validation's own search starts here, whatever opening did to the path.
    MainFileList().Path = dir.path.string();
    // No case expects the notes page, so the page check below passes only if the validation itself
    // switched tabs.
    w->SSTab1->setCurrentIndex(NotesPage);
    if (c.box >= 0) w->Text1[c.box]->setText(c.text);  // typed, not saved
    EXPECT_FALSE(ValidateBase());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, c.message);
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(w->SSTab1->currentIndex(), c.page);
    QWidget* focus = w->FocusTarget();
    if (c.focus == "soil") {
      EXPECT_EQ(focus, w->cmdSelectSoil);
    } else if (c.focus == "weather") {
      EXPECT_EQ(focus, w->CmdSelectWeather);
    } else if (!c.focus.empty()) {
      // With no focus target the name becomes "", which fails the comparison instead of
      // dereferencing null.
      EXPECT_EQ(focus ? focus->objectName().toStdString() : "", c.focus);
    }
    if (c.focus == "cmdAdd_Mgt_Planting") {
      EXPECT_EQ(w->SSTab2->currentIndex(), PlantingPage);
    }
    EXPECT_EQ(w->windowTitle(), "Experiment: Maize");
    EXPECT_FALSE(ui.busy);
    // The editor goes before its file is replaced, and the next case opens a new one on the
    // restored data.
    delete w.data();
    std::filesystem::copy_file(saved, xdb, std::filesystem::copy_options::overwrite_existing);
  }
}

TEST_F(ExpEditorTest, SoilNotFoundShowsOnlyTheFindersMessage) {
  Exec(xdb, "UPDATE [Experiments] SET [SoilID] = 'NONE'");
  ASSERT_TRUE(Open());
  EXPECT_FALSE(ValidateBase());
  // Exactly one message: the validation must not add its own "A soil must be identified." to the
  // finder's.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("The specified soil id 'NONE' was not found."), std::string::npos);
  // Focus goes to the id box here, unlike the empty soil case, where it goes to the select button.
  EXPECT_EQ(w->FocusTarget(), w->Text1[SoilBox]);
  EXPECT_EQ(w->lblSdbFile->text(), "");
}

TEST_F(ExpEditorTest, RunValidatesThenRunsAndResultsOpenAfterwards) {
  ASSERT_TRUE(Open());
  w->SSTab1->setCurrentIndex(InitialConditionsPage);
  // Another editor changed the switches: the run uses this experiment's.
  PhosphorusOn = NitrogenOn = WaterBalanceOn = false;
  // The title is typed and not saved by the test, yet both the run and the results must receive
  // it.
  w->Text1[TitleBox]->setText("Maize run");
  ui.messages.clear();
  w->cmdRun_Click();
  EXPECT_TRUE(ui.messages.empty());
  ASSERT_EQ(runs, 1);
  EXPECT_EQ(runFiles, xdb + "|" + (dir / "weather.Wdb") + "|" + (dir / "soil.Sdb") + "|" +
                          (dir / "crop.Cdb") + "|" + (dir / "exp.Rdb") + "|20010101120000|Maize run");
  EXPECT_TRUE(PhosphorusOn);
  // A validation that passes leaves the user's page alone.
  EXPECT_EQ(w->SSTab1->currentIndex(), InitialConditionsPage);
  EXPECT_EQ(StatusWindow().Caption(), " Validation completed.");
  EXPECT_TRUE(StatusWindow().GetButton(StatusButton::cmdClose).Enabled);
  w->cmdResults_Click();
  EXPECT_EQ(resultsOpened, 1);
  EXPECT_EQ(resultsArgs, (dir / "exp.Rdb") + "|" + xdb + "|20010101120000|Maize run");

  // A failed validation does not run.
  w->Text1[StartYearBox]->setText("");
  w->cmdRun_Click();
  // Still 1, the count from the first run.
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(LastMessage(), "Start year must be identified.");
}

// The soil lies beside the experiment, the weather in the weather setup
// folder: pressing Validate... and then Run... (the real buttons) finds both
// every time, however the earlier searches ended.
TEST_F(ExpEditorTest, RunAfterValidationFindsTheSoilBesideTheExperiment) {
  const std::string setup = dir / "setup";
  std::filesystem::create_directories(setup);
  // With the weather file moved away, its search has to go on to the setup folder, which holds no
  // soil file; a later soil search that started there would miss the one beside the experiment.
  std::filesystem::rename(dir / "weather.Wdb", setup + "/weather.Wdb");
  DataFileHooks().setupFolder = [setup](DataFileKind) { return setup; };
  ASSERT_TRUE(Open());
  ui.messages.clear();
  // An ASSERT in this lambda returns from the lambda alone, so the presses after a failed one
  // still happen.
  auto press = [this](const QString& caption) {
    QPushButton* button = nullptr;
    for (auto* b : w->findChildren<QPushButton*>())
      if (b->text() == caption) button = b;
    ASSERT_NE(button, nullptr) << caption.toStdString();
    Click(button, Qt::LeftButton);
    // Lets work queued by the click finish before the messages and the soil label are read.
    QApplication::processEvents();
    EXPECT_TRUE(ui.messages.empty()) << caption.toStdString() << ": " << LastMessage();
    EXPECT_EQ(w->lblSdbFile->text().toStdString(), dir / "soil.Sdb");
  };
  press("&Validate...");
  press("&Run...");
  MainFileList().Path = prog;  // another data file was opened since
  press("&Run...");
  // Three presses but two runs, since Validate... does not start one.
  EXPECT_EQ(runs, 2);
  // Cut before the experiment id, so that just the five file paths are compared, not the id and
  // title.
  EXPECT_EQ(runFiles.substr(0, runFiles.find("|20010101120000")),
            xdb + "|" + setup + "/weather.Wdb|" + (dir / "soil.Sdb") + "|" + (dir / "crop.Cdb") +
                "|" + (dir / "exp.Rdb"));
}

}  // namespace
}  // namespace kelvo::test
