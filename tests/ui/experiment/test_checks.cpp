// The full validation behind "Validate...": the soil and component checks
// reported in the run status window, Stop during the checks, a timing code
// outside its valid values, and the limit, timing-code and crop rules on
// their own.
#include "ExpFixture.h"

#include <gtest/gtest.h>

#include <QTest>

#include "foundation/FieldAccess.h"
#include "model/data/MgtSeasons.h"
#include "ui/experiment/ExpChecks.h"
#include "ui/status/FrmStatus.h"
#include "support/PersonInput.h"

namespace kelvo::test {
namespace {

class ExpChecksTest : public ExpEditorTest {
 protected:
  void SetUp() override {
    ExpEditorTest::SetUp();
    Exec(dir / "soil.Sdb", "INSERT INTO [Soil_Layers] ([SoilID],[Zlyr]) VALUES ('IB001',20)");
    // The fixture's management rows hold the dates and values a run needs,
    // so that only what a test changes is named.
    Exec(xdb, "UPDATE [Mgt_Planting] SET [Year] = 1992, [DOY] = 120, [PPop] = 8, [SDepth] = 5, "
              "[RowSpc] = 75");
    Exec(xdb, "UPDATE [Mgt_Irrigation_App] SET [Year] = 1992, [DOY] = 150, [IrrCod] = 'IR001'");
    Exec(xdb, "UPDATE [Mgt_Irrigation_Auto] SET [IAMe] = 'IR001'");
    Exec(xdb, "UPDATE [Mgt_EnvMod_App] SET [DAP] = 10");
    InstallStatusWindow({});
  }
  void ClickValidate() {
    ui.messages.clear();
    Click(w->cmdValidateExp, Qt::LeftButton);
  }
  static std::vector<std::string> Warnings() { return StatusWindow().ListError(); }
  // Opens the editor, validates as the user clicks Validate, and closes the
  // editor and the status window again: the warnings that hold `part`.
  std::vector<std::string> ValidatedWarningsWith(const std::string& part) {
    std::vector<std::string> lines;
    if (!Open()) {
      ADD_FAILURE() << "the editor did not open";
      return lines;
    }
    ClickValidate();
    for (const std::string& line : Warnings())
      if (line.find(part) != std::string::npos) lines.push_back(line);
    EXPECT_EQ(StatusWindow().Caption(), " Validation completed.");
    w->close();
    delete w.data();
    CloseStatusWindow();
    return lines;
  }
  static std::vector<std::string> Events() { return StatusWindow().ListEvents(); }
};

TEST_F(ExpChecksTest, TwoFaultsOfEachKindGiveTheirWarningsAndTheCounts) {
  // Component 1: no order number or title, two values outside their limits,
  // two automatic records missing.
  Exec(xdb, "UPDATE [Rotation_Components] SET [OrderNum] = 0, [Title] = ' ', [IIrrI] = 'A', "
            "[IHarI] = 'a' WHERE [RcID] = ?", {kRc1});
  Exec(xdb, "UPDATE [Mgt_Planting] SET [Year] = 1700, [DOY] = 400");
  Exec(xdb, "DELETE FROM [Mgt_Irrigation_Auto]");
  Exec(xdb, "DELETE FROM [Mgt_Harvest_Auto]");
  // Component 2: a complex crop without species or cultivar.
  Exec(xdb, "UPDATE [Rotation_Components] SET [IPltI] = 'R' WHERE [RcID] = ?", {kRc2});
  Exec(xdb, "INSERT INTO [Mgt_Planting] ([ExpID],[RcID],[CropMod],[Year],[DOY],[PPop],[SDepth],"
            "[RowSpc]) VALUES (?,?,'c',1992,130,8,5,75)",
       {kExpId, kRc2});
  ASSERT_TRUE(Open());
  w->SSTab1->setCurrentIndex(NotesPage);
  ClickValidate();
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
  const std::vector<std::string> expected = {
      "Order number for component 1 is missing or invalid",
      "Title must be specified for rotation component.",
      "Value for 'DOY' lies outside its year in Mgt_Planting, rotation component ' ', row 1 "
      "(1700, day 400); the run skips the row.",
      "Value for 'Year' must be greater than 1800 in Mgt_Planting, rotation component ' ', row 1 "
      "(1700, day 400).",
      "An automatic irrigation record is needed for rotation component ' '.",
      "An automatic harvest record is needed for rotation component ' '.",
      // The run ends on its first day (no automatic irrigation record), before
      // the second component's season: its planting row is never reached.
      "Row 1 (1992, day 130) in Mgt_Planting, rotation component 'Second' is not reached in the "
      "run, which ends with a fatal error on 01-JAN-1992; the run skips the row.",
      "A species must be identified when running the complex crop model for rotation component "
      "'Second'.",
      "A cultivar must be identified when running the complex crop model for rotation component "
      "'Second'.",
  };
  EXPECT_EQ(Warnings(), expected);
  RunStatus& status = StatusWindow();
  EXPECT_EQ(status.Label(StatusLabel::lblNumWarnings), "9");
  EXPECT_EQ(status.Label(StatusLabel::lblNumErrors), "0");
  EXPECT_EQ(Events(), (std::vector<std::string>{"Validating soil IB001...", "Last soil layer is No. 1.",
                                                "Bottom of last soil layer is at 20 cm.",
                                                "Validating rotation component No. 1:  ",
                                                "Validating rotation component No. 2: Second"}));
  EXPECT_EQ(status.Label(StatusLabel::lblPct), "100%");
  EXPECT_EQ(status.Label(StatusLabel::lblTime), "2 of 2");
  EXPECT_EQ(status.Caption(), " Validation completed.");
  EXPECT_EQ(status.GetButton(StatusButton::CmdCancelRun).Caption, "Stop Validation");
  EXPECT_FALSE(status.GetButton(StatusButton::CmdCancelRun).Enabled);
  EXPECT_TRUE(status.GetButton(StatusButton::cmdClose).Enabled);
  // The editor is back as it was: its page, caption and component.
  EXPECT_EQ(w->SSTab1->currentIndex(), NotesPage);
  EXPECT_EQ(w->windowTitle(), "Experiment: Maize");
  EXPECT_EQ(w->Dc_Comp->Recordset().AbsolutePosition(), 1);
  EXPECT_EQ(w->Frame_Rc->title(), "Rotation Components: 1 of 2");
  EXPECT_TRUE(w->isEnabled());
}

TEST_F(ExpChecksTest, SoilAndCropLookUpsThatFindNothingWarnAndGoOn) {
  Exec(dir / "soil.Sdb", "DELETE FROM [Soil_Layers]");
  Exec(dir / "crop.Cdb", "UPDATE [Simple_Crop] SET [ISWSYM] = 'Y', [LAImax] = -5");
  std::filesystem::remove(prog + "/Kelvo.Gdb");
  ASSERT_TRUE(Open());
  ClickValidate();
  const std::string soil = dir / "soil.Sdb", crop = dir / "crop.Cdb";
  const std::vector<std::string> expected = {
      "Soil 'IB001' has no layers in '" + soil + "'; its layers were not checked.",
      "Value for 'LAImax' must be greater than 0.",
      "Species 'MZ' was not found in table N_Fix of '" + crop + "'; its limits were not checked.",
      "Global Parameters file not found: " + prog + "/Kelvo.Gdb",
      "* FILENAME: [ValidateExp]",
  };
  EXPECT_EQ(Warnings(), expected);
  EXPECT_EQ(StatusWindow().Label(StatusLabel::lblNumWarnings), "5");
  EXPECT_EQ(StatusWindow().Caption(), " Validation completed.");
}

// A layer whose total N is above its organic C (a C:N below 1) is named with
// both values, and with what becomes of the N the organic pools do not hold:
// labile N, unless the experiment's initial N by layer (given for every row)
// sets labile N. Layers below it, or missing either value, are not named.
TEST_F(ExpChecksTest, SoilLayerWithMoreNitrogenThanCarbonWarns) {
  Exec(dir / "soil.Sdb", "UPDATE [Soil_Layers] SET [TotN] = 4.88, [OC] = 2.83");
  Exec(dir / "soil.Sdb",
       "INSERT INTO [Soil_Layers] ([SoilID],[Zlyr],[TotN],[OC]) VALUES ('IB001',40,0.1,1.0),"
       " ('IB001',60,0.5,NULL), ('IB001',80,0.5,-99), ('IB001',100,0.4,0.4)");
  const struct {
    const char* initialN;  // of the two initial layer rows
    const char* ending;
  } cases[] = {
      {"NULL", "starts as labile N."},
      {"5", "is not used: the experiment's initial N by layer sets labile N."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.initialN);
    if (w) {
      w->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Exec(xdb, std::string("UPDATE [Mgt_InitialCond_Lay] SET [INinorg] = ") + c.initialN);
    ASSERT_TRUE(Open());
    ClickValidate();
    int told = 0;
    for (const std::string& line : Warnings()) {
      if (line.find("organic carbon") == std::string::npos) continue;
      ++told;
      EXPECT_EQ(line, std::string("Soil IB001, layer 1 (to 20 cm): total N 4.88 % is above "
                                  "organic carbon 2.83 %; the N the organic pools do not hold ") +
                          c.ending);
    }
    EXPECT_EQ(told, 1);
    EXPECT_EQ(StatusWindow().Caption(), " Validation completed.");
  }
}

TEST_F(ExpChecksTest, StopDuringTheChecksEndsAfterTheComponentUnderExamination) {
  for (int k = 3; k <= 5; ++k)
    Exec(xdb, "INSERT INTO [Rotation_Components] ([ExpID],[RcID],[OrderNum],[Title],[IPltI],"
              "[IIrrI],[IFerI],[IResI],[ITilI],[IHarI]) VALUES (?,?,?,?,'N','N','N','N','N','M')",
         {kExpId, kRc2 + k, k, "C" + std::to_string(k)});
  ASSERT_TRUE(Open());
  bool clicked = false;
  ui.onDoEvents = [&] {
    const auto& events = StatusWindow().ListEvents();
    if (clicked || events.empty() || events.back().rfind("Validating rotation component No. 2", 0) != 0)
      return;
    clicked = true;
    FrmStatus* form = StatusForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->CmdCancelRun->text(), "Stop Validation");
    Click(form->CmdCancelRun, Qt::LeftButton);
  };
  ClickValidate();
  ui.onDoEvents = nullptr;
  ASSERT_TRUE(clicked);
  const std::vector<std::string> events = Events();
  EXPECT_EQ(events.back(), "Validating rotation component No. 2: Second");
  EXPECT_EQ(StatusWindow().Label(StatusLabel::lblTime), "2 of 5");
  EXPECT_EQ(StatusWindow().Caption(), " Validation cancelled before completion.");
  EXPECT_FALSE(CancelRequested);
  EXPECT_EQ(w->Frame_Rc->title(), "Rotation Components: 1 of 5");
}

// "Stop Validation" is offered with the focus as soon as the status window
// comes up for the validation, also in a window an earlier validation left
// with its stop button off: Space, pressed in Kelvo at the first moment the
// button is on, stops the validation before its first component.
TEST_F(ExpChecksTest, StopValidationIsOfferedWithTheFocusAsTheWindowComesUp) {
  ASSERT_TRUE(Open());
  for (const char* window : {"just opened", "left by an ended validation"}) {
    SCOPED_TRACE(window);
    w->activateWindow();  // the user works in the editor
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    bool offered = false, focused = false;
    ui.onDoEvents = [&] {
      FrmStatus* form = StatusForm();
      if (offered || !form || !StatusWindow().Visible() || !form->CmdCancelRun->isEnabled() ||
          form->CmdCancelRun->text() != "Stop Validation")
        return;
      offered = true;
      focused = form->focusWidget() == form->CmdCancelRun;
      if (focused) KeyClick(form->CmdCancelRun, Qt::Key_Space);
    };
    ClickValidate();
    ui.onDoEvents = nullptr;
    EXPECT_TRUE(offered);
    EXPECT_TRUE(focused);
    for (const std::string& line : Events())
      EXPECT_EQ(line.rfind("Validating rotation component", 0), std::string::npos) << line;
    EXPECT_EQ(StatusWindow().Caption(), " Validation cancelled before completion.");
    EXPECT_FALSE(StatusWindow().GetButton(StatusButton::CmdCancelRun).Enabled);
    EXPECT_FALSE(CancelRequested);
  }
}

// A timing code outside its choices is a finding of the component's row,
// with what the run does then, and the validation goes on to its end: no
// box, the remaining components and pages checked. Letter case does not
// matter.
TEST_F(ExpChecksTest, ATimingCodeOutsideItsChoicesIsAFindingAndTheValidationGoesOn) {
  Exec(xdb, "UPDATE [Rotation_Components] SET [IPltI] = 'F', [IFerI] = 'q', [ITilI] = NULL, "
            "[IHarI] = 'W', [IIrrI] = 'r' WHERE [RcID] = ?",
       {kRc2});
  ASSERT_TRUE(Open());
  w->SSTab1->setCurrentIndex(NotesPage);
  ClickValidate();
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
  const std::string where = " in Rotation_Components, rotation component 'Second', row 2; ";
  EXPECT_EQ(Warnings(),
            (std::vector<std::string>{
                "Value for 'IPltI' (F) is not valid" + where +
                    "the run plants no crop in the component.",
                "Value for 'IFerI' (q) is not valid" + where +
                    "the run applies none of the component's Mgt_Fertilizer_App rows.",
                "Value for 'ITilI' is missing" + where +
                    "the run applies none of the component's Mgt_Tillage_App rows.",
                // The first component is harvested at maturity: whether the
                // run gets to the second, only the run knows.
                "Value for 'IHarI' (W) is not valid" + where +
                    "the run ends with a fatal error if it starts the component.",
            }));
  RunStatus& status = StatusWindow();
  EXPECT_EQ(status.Caption(), " Validation completed.");
  EXPECT_EQ(status.Label(StatusLabel::lblTime), "2 of 2");
  EXPECT_TRUE(status.GetButton(StatusButton::cmdClose).Enabled);
  EXPECT_FALSE(status.GetButton(StatusButton::CmdCancelRun).Enabled);
  EXPECT_EQ(w->SSTab1->currentIndex(), NotesPage);
  EXPECT_EQ(w->windowTitle(), "Experiment: Maize");
  EXPECT_TRUE(w->isEnabled());
}

// An automatic row the run refuses on the component's first day is named
// with the field at fault as ending the run, as the run ends on it.
TEST_F(ExpChecksTest, AutomaticRowsTheRunRefusesAreNamedAsEndingTheRun) {
  const struct {
    const char* codes;  // IPltI, IIrrI, IHarI of the first component
    const char* sql;
    const char* line;
  } cases[] = {
      {"ANM", "UPDATE [Mgt_Planting_Auto] SET [FYear] = 1992, [FDOY] = 100, [LDOY] = 150",
       "Value for 'LYear' is missing in Mgt_Planting_Auto, rotation component 'First', row 1; "
       "the run ends with a fatal error."},
      {"ANM",
       "UPDATE [Mgt_Planting_Auto] SET [FYear] = 1992, [FDOY] = 100, [LYear] = 1993, [LDOY] = 366",
       "Value for 'LDOY' lies outside its year in Mgt_Planting_Auto, rotation component 'First', "
       "row 1; the run ends with a fatal error."},
      {"RAM", "UPDATE [Mgt_Irrigation_Auto] SET [DSoil] = 0",
       "Value for 'DSoil' (0) is not above 0 in Mgt_Irrigation_Auto, rotation component 'First', "
       "row 1; the run ends with a fatal error."},
      {"RAM", "UPDATE [Mgt_Irrigation_Auto] SET [DSoil] = 1e308",
       "Value for 'DSoil' (1E+308) is beyond the largest depth the field holds in "
       "Mgt_Irrigation_Auto, rotation component 'First', row 1; the run ends with a fatal "
       "error."},
      {"RAM", "UPDATE [Mgt_Irrigation_Auto] SET [DSoil] = NULL",
       "Value for 'DSoil' is missing in Mgt_Irrigation_Auto, rotation component 'First', row 1; "
       "the run ends with a fatal error."},
      {"RNA", "UPDATE [Mgt_Harvest_Auto] SET [HLYear] = 1993, [HLDOY] = 400",
       "Value for 'HLDOY' lies outside its year in Mgt_Harvest_Auto, rotation component 'First', "
       "row 1; the run ends with a fatal error."},
  };
  Exec(xdb, "UPDATE [Mgt_Irrigation_Auto] SET [DSoil] = 30");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    const std::string codes = c.codes;
    Exec(xdb, "UPDATE [Rotation_Components] SET [IPltI] = ?, [IIrrI] = ?, [IHarI] = ? WHERE "
              "[RcID] = ?",
         {codes.substr(0, 1), codes.substr(1, 1), codes.substr(2, 1), kRc1});
    Exec(xdb, c.sql);
    EXPECT_EQ(ValidatedWarningsWith("_Auto, "), std::vector<std::string>{c.line});
    Exec(xdb, "UPDATE [Mgt_Irrigation_Auto] SET [DSoil] = 30");
  }
}

// An irrigation method the model does not use, of a dated row or of the
// automatic irrigation, is named with the row and what the run does then,
// and heard with that fate.
TEST_F(ExpChecksTest, IrrigationMethodsTheModelDoesNotUseAreNamedWithWhatTheRunDoes) {
  const struct {
    const char* irrigation;  // IIrrI of the first component
    const char* sql;
    const char* undo;
    const char* line;
    data::RowFate fate;
  } cases[] = {
      {"R", "UPDATE [Mgt_Irrigation_App] SET [IrrCod] = 'IR008' WHERE [Amt] = 20",
       "UPDATE [Mgt_Irrigation_App] SET [IrrCod] = 'IR001'",
       "Value for 'IrrCod' (IR008) is an irrigation method not used by model in "
       "Mgt_Irrigation_App, rotation component 'First', row 2 (1992, day 150); the run skips the "
       "row.",
       data::RowFate::NotApplied},
      {"A", "UPDATE [Mgt_Irrigation_Auto] SET [IAMe] = 'IR010', [DSoil] = 30",
       "UPDATE [Mgt_Irrigation_Auto] SET [IAMe] = 'IR001'",
       "Value for 'IAMe' (IR010) is an irrigation method not used by model in "
       "Mgt_Irrigation_Auto, rotation component 'First', row 1; the run applies no water by the "
       "automatic irrigation.",
       data::RowFate::NotApplied},
  };
  std::vector<data::RowTold> heard;
  data::SetRowToldListener([&](const data::RowTold& told) {
    if (told.Fate != data::RowFate::OnlyRunKnows) heard.push_back(told);
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    Exec(xdb, "UPDATE [Rotation_Components] SET [IIrrI] = ? WHERE [RcID] = ?",
         {c.irrigation, kRc1});
    Exec(xdb, c.sql);
    heard.clear();
    EXPECT_EQ(ValidatedWarningsWith("' ("), std::vector<std::string>{c.line});
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].Fate, c.fate);
    Exec(xdb, c.undo);
  }
  data::SetRowToldListener(nullptr);
}

// The limit rules on one row of a small table: a table of field, value and warning.
TEST_F(ExpChecksTest, LimitsCompareAsWrittenAndSkipWhatTheyCannotCheck) {
  const std::string db = dir / "limits.Xdb";
  {
    db::Connection c(db, db::Connection::Mode::Create);
    c.ExecuteScript(
        "CREATE TABLE [T] ([dbnum] INTEGER PRIMARY KEY AUTOINCREMENT, [Half] REAL, [AtMin] SMALLINT, "
        "[AtMax] REAL, [Dbl] DOUBLE, [Nul] INTEGER, [BadLim] INTEGER, [Big] BIGINT, [Code] CHAR(1), "
        "[Free] CHAR(1), [Other] VARCHAR(5));"
        "INSERT INTO [T] ([Half],[AtMin],[AtMax],[Dbl],[Nul],[BadLim],[Big],[Code],[Free],[Other]) "
        "VALUES (0.25, 3, 0.1, 99, NULL, 5, 7, 'x', 'q', 'zz');");
  }
  const std::string ddb = prog + "/Kelvo.Ddb";
  Exec(ddb, "INSERT INTO [Data_Dictionary] ([Table],[Field],[Min],[Max]) VALUES "
            "('T','Half',0.5,NULL), ('T','AtMin',3,9), ('T','AtMax',NULL,0.1), ('T','Dbl',0,1), "
            "('T','Nul',1,2), ('T','BadLim','lots',NULL), ('T','Big',NULL,-0.5)");
  Exec(ddb, "INSERT INTO [Data_Field_Choices] ([Field],[ValueStr]) VALUES ('Code','X'), ('Other','a')");
  std::vector<std::string> captions;
  FieldRules rules(ddb, [&](const std::string& c) { captions.push_back(c); });
  db::Connection conn(db);
  db::Recordset rs(conn, "T");
  RunStatus& status = StatusWindow();
  rules.CheckRecordLimits(rs, "T");
  EXPECT_EQ(status.ListError(),
            (std::vector<std::string>{
                "Value for 'Half' must be greater than .5.",
                "The Min of field 'BadLim' of table 'T' in the data dictionary '" + ddb +
                    "' is not a number: 'lots'.",
                "Value for 'Big' must be less than -.5."}));
  // Valid values: only fixed-length text with choices; 'x' matches 'X'.
  EXPECT_TRUE(rules.CheckRecordChoices(rs).empty());
  Exec(db, "UPDATE [T] SET [Code] = NULL");
  rs.Requery();
  EXPECT_EQ(rules.CheckRecordChoices(rs), std::vector<std::string>{"Code"});
  EXPECT_EQ(captions.front(), "Checking field limits, table = 'T'...");
  EXPECT_EQ(captions.back(), "Checking valid values, field = 'Big'...");
}

TEST(TimingCodes, EachPageAsksForItsTable) {
  struct Case {
    int page;
    const char* code;
    const char* table;
    bool required;
  };
  const Case cases[] = {
      {PlantingPage, "A", "Mgt_Planting_Auto", true},
      {PlantingPage, "R", "Mgt_Planting", true},
      {PlantingPage, "Y", "Mgt_Planting", false},
      {IrrigationPage, "A", "Mgt_Irrigation_Auto", true},
      {IrrigationPage, "D", "Mgt_Irrigation_App", false},
      {IrrigationPage, "F", "Mgt_Irrigation_Auto", true},
      {FertilizerPage, "F", "Mgt_Fertilizer_App", false},
      {FertilizerPage, "A", nullptr, false},
      {ResiduePage, "A", "Mgt_Residue_Auto", true},
      {ResiduePage, "Y", "Mgt_Residue_App", false},
      {TillagePage, "A", nullptr, false},
      {TillagePage, "R", "Mgt_Tillage_App", false},
      {EnvModPage, "", "Mgt_EnvMod_App", false},
      {HarvestPage, "A", "Mgt_Harvest_Auto", true},
      {HarvestPage, "M", nullptr, false},
      {HarvestPage, "G", nullptr, false},
      {HarvestPage, "D", "Mgt_Harvest_App", false},
      {HarvestPage, "-", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + c.code);
    const MgtRequirement r = RequirementOf(c.page, c.code);
    EXPECT_STREQ(r.table ? r.table : "", c.table ? c.table : "");
    EXPECT_EQ(r.required, c.required);
  }
  EXPECT_STREQ(TimingFieldOfPage(ResiduePage), "IResI");
  EXPECT_EQ(TimingFieldOfPage(EnvModPage), nullptr);
}

}  // namespace
}  // namespace kelvo::test
