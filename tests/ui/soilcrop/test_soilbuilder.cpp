// The expert soil builder without a window: its estimates against values
// computed by hand from the texture relations (in single precision, as the
// soils are stored), the dictionary checks, the stops of a build with the
// file left as it was, and a five-layer soil built from texture and organic
// carbon that the model accepts and runs a bare year on with its water and
// nitrogen balances closed.
#include "ui/soilcrop/SoilBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/FieldAccess.h"
#include "foundation/Globals.h"
#include "foundation/Paths.h"
#include "foundation/RunLog.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "harness/crop/RunFixture.h"
#include "model/data/SoilReader.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/ui/ScriptedUi.h"

namespace kelvo::soilbuild {
namespace {

namespace fs = std::filesystem;
using kelvo::test::Bytes;

// ---------------------------------------------------------------------------
// Estimates

struct LayerCase {
  // The name goes into the trace, so a failing number can be tied to its row of the table.
  const char* name;
  // Clay, silt and stones are percentages and bd is the bulk density. They are floats because the
  // builder works in single precision, and double inputs would shift the last digits of the
  // expected values.
  float clay, silt, bd, oc, stones;
  // Estimates, then the values as written (LL, DUL, SAT "0.00"; SWCN,
  // KsMtrx "###0.0").
  double DUL, PESW, LL, SAT, SWCN;
  // The same estimates after rounding to the format they are stored with. For the loam, a DUL of
  // 0.24615 becomes 0.25 and a KsMtrx of 0.089744 becomes 0.1.
  double LLw, DULw, SATw, SWCNw, KsMtrxw;
  std::vector<std::string> warnings;
};

// Reading the lines must not depend on a warning having been given: with no status window the list
// is empty, which is what a layer without warnings is compared with.
std::vector<std::string> WarningLines() {
  return StatusWindowExists() ? StatusWindow().ListError() : std::vector<std::string>{};
}

// Each row goes through DeriveLayer and then EstimateWaterLimits, and is checked twice: as the raw
// estimate and as the rounded value that would be written.
TEST(SoilBuilderEstimates, WaterLimitsAndConductivityOfWorkedLayers) {
  // In each row PESW is DUL less LL, for the loam 0.24615 - 0.10932 = 0.13683, and the cap on DUL
  // is SAT less 0.01, for the dense clay 0.26038 - 0.01 = 0.25038. Where clay, sand or stones rule
  // an estimate out, DUL, PESW, LL and SWCN stay 0 while SAT is still computed, so two warnings
  // follow: the cause, then the zero DUL.
  const LayerCase cases[] = {
      {"loam", 20, 40, 1.4f, 1, 0, 0.24615, 0.13683, 0.10932, 0.43396, 0.89744,  //
       0.11, 0.25, 0.43, 0.9, 0.1, {}},
      // DUL above its cap 0.25038: LL keeps the uncapped estimate and lies above DUL.
      {"dense clay", 60, 30, 1.9f, 0.5f, 0, 0.25038, -0.07510, 0.32548, 0.26038, 0.00246,
       0.33, 0.25, 0.26, 0.0, 0.0,
       {"LL is above DUL:  Layer 1, LL = 0.33, DUL = 0.25"}},
      // Half stones at bulk density 1.325: the fine earth's water over 1.5 times its volume.
      {"stony", 20, 40, 1.325f, 1, 50, 0.15900, 0.09289, 0.06611, 0.46, 5.52474,  //
       0.07, 0.16, 0.46, 5.5, 0.6, {}},
      {"no clay", 0, 40, 1.3f, 1, 0, 0, 0, 0, 0.46868, 0,  //
       0, 0, 0.47, 0, 0,
       {"Clay is 0 or negative:  Layer 1, Clay = .0",
        "DUL and/or SAT are 0 or negative:  Layer 1, DUL = .0, SAT = .5"}},
      {"no sand", 60, 50, 1.3f, 1, 0, 0, 0, 0, 0.46868, 0,  //
       0, 0, 0.47, 0, 0,
       {"Sand is 0 or negative:  Layer 1, Sand = -10.0",
        "DUL and/or SAT are 0 or negative:  Layer 1, DUL = .0, SAT = .5"}},
      {"all stones", 20, 40, 1.4f, 1, 100, 0, 0, 0, 0.43396, 0,  //
       0, 0, 0.43, 0, 0,
       {"Stones are 100% or more:  Layer 1, Stones = 100.0",
        "DUL and/or SAT are 0 or negative:  Layer 1, DUL = .0, SAT = .4"}},
  };
  for (const LayerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Warnings gather in the one status window, so it is closed before each row; otherwise the
    // exact comparison at the end would also see the lines of the rows before.
    CloseStatusWindow();
    BuildLayers l;
    l.n = 1;
    // The layer arrays count from 1, and n must be set along with them.
    l.Zlyr[1] = 20, l.Clay[1] = c.clay, l.SILT[1] = c.silt, l.BD[1] = c.bd, l.OC[1] = c.oc;
    l.Stones[1] = c.stones;
    // This has to come before the estimates, since it works out the sand from clay and silt. In
    // the "no sand" row that is 100 - 60 - 50 = -10, the value its warning shows.
    DeriveLayer(l, 1);
    Estimates e;
    EstimateWaterLimits(l, 1, e);
    // The table gives five decimals, so half a unit of the fifth is allowed. SWCN gets ten times
    // that.
    EXPECT_NEAR(e.DUL[1], c.DUL, 5e-6);
    EXPECT_NEAR(e.PESW[1], c.PESW, 5e-6);
    EXPECT_NEAR(e.LL[1], c.LL, 5e-6);
    EXPECT_NEAR(e.SAT[1], c.SAT, 5e-6);
    EXPECT_NEAR(e.SWCN[1], c.SWCN, 5e-5);
    EXPECT_FLOAT_EQ(e.KsMtrx[1], e.SWCN[1] / 10);
    EXPECT_DOUBLE_EQ(Stored(e.LL[1], "0.00"), c.LLw);
    EXPECT_DOUBLE_EQ(Stored(e.DUL[1], "0.00"), c.DULw);
    EXPECT_DOUBLE_EQ(Stored(e.SAT[1], "0.00"), c.SATw);
    EXPECT_DOUBLE_EQ(Stored(e.SWCN[1], "###0.0"), c.SWCNw);
    EXPECT_DOUBLE_EQ(Stored(e.KsMtrx[1], "###0.0"), c.KsMtrxw);
    // The whole list is compared, so a surplus warning or a changed order fails as well as a
    // missing one.
    EXPECT_EQ(WarningLines(), c.warnings);
  }
  // This is the cap for the loam's bulk density: its SAT of 0.43396 less 0.01. The loam's own DUL
  // of 0.24615 lies well below it and is left alone.
  EXPECT_NEAR(DulMax(1.4f), 0.42396, 5e-6);
  CloseStatusWindow();
}

// 0.125, 2.5 and 0.25 are exact in binary, so they are true halves. Rounding halves to even would
// give 0.12, 2 and 0.2 instead. The last value is no tie; it is the total N of the worked layer
// further down.
TEST(SoilBuilderEstimates, FormatsRoundHalvesAwayFromZero) {
  EXPECT_DOUBLE_EQ(Stored(0.125f, "0.00"), 0.13);
  EXPECT_DOUBLE_EQ(Stored(-0.125f, "0.00"), -0.13);
  EXPECT_DOUBLE_EQ(Stored(2.5f, "###0"), 3);
  EXPECT_DOUBLE_EQ(Stored(0.25f, "###0.0"), 0.3);
  EXPECT_DOUBLE_EQ(Stored(0.101429f, "###0.00"), 0.1);
}

TEST(SoilBuilderEstimates, TextureGivesSandThicknessAndSoilMass) {
  BuildLayers l;
  l.n = 3;
  // The third bottom repeats the second on purpose, which gives that layer a thickness of 0.
  const float z[] = {20, 50, 50}, bd[] = {1.4f, 1.4f, 1.4f};
  for (int i = 1; i <= 3; ++i) {
    // A silt of -5 in the first layer makes its sand 100 - 40 + 5 = 65. Sand and clay then add up
    // to 105, which brings the one warning expected below.
    l.Zlyr[i] = z[i - 1], l.BD[i] = bd[i - 1], l.Clay[i] = 40, l.SILT[i] = i == 1 ? -5 : 30;
    DeriveLayer(l, i);
  }
  EXPECT_FLOAT_EQ(l.Sand[1], 65);
  EXPECT_FLOAT_EQ(l.Sand[2], 30);
  EXPECT_FLOAT_EQ(l.Thick[1], 20);
  // Thickness is the layer's bottom less the bottom above it: 50 - 20 = 30.
  EXPECT_FLOAT_EQ(l.Thick[2], 30);
  // The factor is one over a tenth of bulk density times thickness: 1.4 x 20 / 10 = 2.8 here, and
  // 1.4 x 30 / 10 = 4.2 for the second layer.
  EXPECT_FLOAT_EQ(l.SoilMassFactor[1], 1 / 2.8f);
  EXPECT_FLOAT_EQ(l.SoilMassFactor[2], 1 / 4.2f);
  EXPECT_EQ(l.SoilMassFactor[3], 0);  // no thickness: no soil mass
  EXPECT_EQ(WarningLines(), std::vector<std::string>{
                                "Impossible combination of sand and clay:  Layer 1, % sand = "
                                "65.0, % clay = 40.0"});
  CloseStatusWindow();
}

// A clay or silt left blank (read as -99) is warned as missing, never as a
// sand computed from the missing marker (100 + 99 + 99 = 298).
TEST(SoilBuilderEstimates, ABlankClayOrSiltIsWarnedAsMissing) {
  // The two markers are told apart in the text, so each combination of blank fields has its own
  // row.
  const struct {
    float clay, silt;
    const char* warning;
  } cases[] = {
      {-99, -99, "Sand cannot be computed:  Layer 1, % clay and % silt are missing."},
      {20, -99, "Sand cannot be computed:  Layer 1, % silt is missing."},
      {-99, 40, "Sand cannot be computed:  Layer 1, % clay is missing."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warning);
    CloseStatusWindow();
    BuildLayers l;
    l.n = 1;
    l.Zlyr[1] = 20, l.BD[1] = 1.4f, l.Clay[1] = c.clay, l.SILT[1] = c.silt;
    DeriveLayer(l, 1);
    // One line and no more: a missing value must not also be reported as an impossible combination
    // of sand and clay.
    EXPECT_EQ(WarningLines(), std::vector<std::string>{c.warning});
  }
  CloseStatusWindow();
}

// Builds a derived profile of loam layers that differ only in their bottoms. The bottoms must be
// given from the top down, because each layer's thickness is taken from the bottom of the one
// before, which the loop has already filled in.
BuildLayers Profile(std::vector<float> bottoms, float bd = 1.4f, float oc = 1) {
  BuildLayers l;
  l.n = static_cast<int>(bottoms.size());
  for (int i = 1; i <= l.n; ++i) {
    l.Zlyr[i] = bottoms[i - 1], l.BD[i] = bd, l.OC[i] = oc, l.Clay[i] = 20, l.SILT[i] = 40;
    DeriveLayer(l, i);
  }
  return l;
}

TEST(SoilBuilderEstimates, NitrogenAndPhosphorusOfTheTopLayers) {
  // The six values stand in the order of the builder's questions. The fourth is the years, the
  // fifth the number of the soil test and the sixth its reading.
  Management m{120, 30, 8000, 5, 2, 10};
  EXPECT_FLOAT_EQ(NSurplusOf(m), 40);
  EXPECT_FLOAT_EQ(PSurplusOf(m), 50);
  BuildLayers one = Profile({20});
  Estimates e;
  EstimateNutrients(one, m, e);
  // The surplus of 40 is spread over the layer's soil mass and added to the 0.1 that the layer has
  // without it: 0.1 + 40 / 2.8 x 0.0001 = 0.101429.
  EXPECT_NEAR(e.TotN[1], 0.101429, 5e-7);
  // The P surplus of 50 over the same soil mass is 50 / 2.8 = 17.857. A quarter of it goes to the
  // active pool, 4.4643, and three quarters to the slow pool, 13.3929.
  EXPECT_NEAR(e.P_ActIno[1], 4.4643, 5e-5);
  EXPECT_NEAR(e.P_SloIno[1], 13.3929, 5e-5);
  EXPECT_NEAR(e.P_Labile[1], 9.41, 5e-6);
  EXPECT_DOUBLE_EQ(Stored(e.TotN[1], "###0.00"), 0.10);
  EXPECT_DOUBLE_EQ(Stored(e.P_ActIno[1], "###0"), 4);
  EXPECT_DOUBLE_EQ(Stored(e.P_SloIno[1], "###0"), 13);
  EXPECT_DOUBLE_EQ(Stored(e.P_Labile[1], "###0"), 9);

  // No surplus when the grain took more N than was given; no P surplus
  // without years; a soil test below the line's intercept keeps 0.01.
  Management poor{0, 30, 10000, 0, 1, 2};
  // Nothing was given against a yield of 10000, so the difference is negative and is held at 0
  // rather than taken from the soil.
  EXPECT_EQ(NSurplusOf(poor), 0);
  EXPECT_EQ(PSurplusOf(poor), 0);
  Estimates p;
  EstimateNutrients(one, poor, p);
  // Without a surplus only the share that comes with an organic carbon of 1 is left.
  EXPECT_FLOAT_EQ(p.TotN[1], 0.1f);
  EXPECT_EQ(p.P_ActIno[1], 0);
  EXPECT_FLOAT_EQ(p.P_Labile[1], 0.01f);
  // The floor of 0.01 exists only in the estimate; whole-number rounding writes it as 0.
  EXPECT_DOUBLE_EQ(Stored(p.P_Labile[1], "###0"), 0);

  // The top layers end within 30 cm; a deeper first layer is the one top layer.
  struct {
    std::vector<float> bottoms;
    int top;
  } tops[] = {{{10, 20, 40}, 2}, {{45, 60}, 1}, {std::vector<float>(20, 0), 20}};
  // Twenty layers of 1.5 cm end exactly at 30 cm. The product is exact in a float, so this row
  // shows that a bottom at 30 still counts as a top layer.
  for (int i = 0; i < 20; ++i) tops[2].bottoms[i] = 1.5f * (i + 1);
  for (const auto& t : tops) EXPECT_EQ(TopLayersOf(Profile(t.bottoms)), t.top);
  BuildLayers three = Profile({10, 20, 40});
  Estimates e3;
  EstimateNutrients(three, m, e3);
  // Each of the two top layers gets half the surplus, over half the soil mass.
  EXPECT_NEAR(e3.TotN[1], 0.1 + 40 * 0.5 * (1 / 1.4) * 0.0001, 1e-7);
  // The third layer ends at 40 cm, below the top layers, so it gets no total N at all, not even
  // the share its organic carbon would give.
  EXPECT_EQ(e3.TotN[3], 0);
  EXPECT_EQ(e3.P_Labile[3], 0);
  CloseStatusWindow();
}

// ---------------------------------------------------------------------------
// Whole builds

class SoilBuildTest : public ::testing::Test {
 public:  // the stop table's set-ups reach the fixture from outside
  // The paths below are built from this member and from each other as the fixture is constructed,
  // so dir must stay declared before prog, and prog before gdb.
  TempDir dir;
  std::string prog = dir / "program";
  // The builder's input tables are read from here, while sdb is the soil file it writes to.
  std::string gdb = prog + "/Kelvo.Gdb";
  std::string sdb = dir / "soils.Sdb";
  // Stands in for the user: inputs feeds the questions, answers feeds the message boxes, and what
  // was shown is kept in messages and inputPrompts.
  ui::ScriptedUi ui;
  // Holds the state left by the last hook called, while disables counts the calls. Together they
  // show that a build disabled the windows and gave them back.
  bool formsDisabled = false;
  int disables = 0;

  // Gives each test its own program folder and soil file, so tests may change or delete them. The
  // program folder and the hooks are global, so their old values are kept before they are
  // replaced.
  void SetUp() override {
    fs::create_directories(prog);
    for (const char* name : {"Kelvo.Gdb", "Kelvo.Ddb"})
      fs::copy_file(std::string(KELVO_SCHEMA_DIR) + "/" + name, prog + "/" + name);
    fs::copy_file(std::string(KELVO_SCHEMA_DIR) + "/Template.Sdb", sdb);
    oldProgram_ = ProgramFolder();
    SetProgramFolder(prog);
    oldHooks_ = StatusHooks();
    // The hooks capture this fixture, so they must not outlive it; TearDown puts the old ones
    // back.
    StatusHooks().disableForms = [this] { formsDisabled = true, ++disables; };
    StatusHooks().enableForms = [this] { formsDisabled = false; };
    CloseStatusWindow();
  }
  // The status window is closed while this fixture's hooks are still in place, and only then are
  // the hooks and the program folder restored.
  void TearDown() override {
    CloseStatusWindow();
    StatusHooks() = oldHooks_;
    SetProgramFolder(oldProgram_);
  }

  void Exec(const std::string& file, const std::string& sql,
            const std::vector<db::Value>& params = {}) {
    db::Connection conn(file);
    conn.Execute(sql, params);
  }
  // Further columns go in as two matching texts, each starting with a comma: names in more, SQL
  // literals in values, in the same order and number.
  void Base(const std::string& id, const std::string& more = "", const std::string& values = "") {
    Exec(gdb, "INSERT INTO [BuildSoilBase] ([SoilID], [SlDesc], [PondMax]" + more +
                  ") VALUES (?, 'Built loam', 5" + values + ")",
         {id});
  }
  // A depth of nullopt is written as NULL. LayerNum is 1 in every row, so the tests depend on the
  // order of the rows: the "missing depth" stop speaks of layer 2 because its row was inserted
  // second.
  void Layer(std::optional<double> z, double clay = 20, double silt = 40, double bd = 1.4,
             double oc = 1, double stones = 0) {
    Exec(gdb,
         "INSERT INTO [BuildSoilLayers] ([LayerNum], [Zlyr], [SHF], [BD], [OC], [Clay], [Silt],"
         " [Stones], [pH], [SBioDepF]) VALUES (1, ?, 1, ?, ?, ?, ?, ?, 6.5, 1)",
         {z ? db::Value(*z) : db::Value(), bd, oc, clay, silt, stones});
  }
  // The six answers of the example build.
  void Answers(std::vector<std::optional<std::string>> answers = {"120", "30", "8000", "5", "2",
                                                                  "10"}) {
    // An answer of nullopt is Cancel, while an empty string is a question confirmed without a
    // value. Earlier inputs are replaced, not added to.
    ui.inputs.assign(answers.begin(), answers.end());
  }
  // The connection and both recordsets live until BuildSoil has returned, since it reads the rows
  // through them. countChosen tells it whether a number of layers was picked.
  BuildSoilResult Build(bool countChosen = true) {
    db::Connection conn(ConnectionText(gdb));
    db::Recordset base(conn, "BuildSoilBase");
    db::Recordset layers(conn, "BuildSoilLayers");
    return BuildSoil(base, layers, countChosen, sdb);
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& m : ui.messages) texts.push_back(m.text);
    return texts;
  }
  double Number(const std::string& sql) {
    db::Connection conn(sdb);
    return conn.QueryValue(sql).AsReal();
  }

 private:
  std::string oldProgram_;
  StatusWindowHooks oldHooks_;
};

TEST_F(SoilBuildTest, BuildsTheWorkedLayerIntoTheSoilFile) {
  // The columns that are not filled here matter too: below they must arrive in the soil file as
  // "-" or -99.
  Base("BUILT1", ", [SlTx], [SAlb]", ", 'L', .13");
  Layer(20);
  Answers();
  const BuildSoilResult r = Build();
  EXPECT_TRUE(r.built);
  EXPECT_EQ(r.soilId, "BUILT1");
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Soil information was built, check for accuracy."});
  // Six questions and no more: none was asked a second time.
  ASSERT_EQ(ui.inputPrompts.size(), 6u);
  EXPECT_EQ(ui.inputPrompts[4].substr(0, 47), "You may initialize labile P with a soil test:\r\n");

  db::Connection conn(sdb);
  db::Recordset base(conn, "Soil_Base");
  ASSERT_EQ(base.RecordCount(), 1);
  // The input row has no source, so this text comes from the build itself.
  EXPECT_EQ(base.GetValue("SlSour").ToText(), "ExpSoilBldr");
  EXPECT_EQ(base.GetValue("SlTx").ToText(), "L");
  EXPECT_EQ(base.GetValue("SlDesc").ToText(), "Built loam");
  EXPECT_EQ(base.GetValue("SCom").ToText(), "-");         // missing text
  EXPECT_EQ(base.GetValue("CN2").AsReal(), -99);          // missing number
  EXPECT_FLOAT_EQ(static_cast<float>(base.GetValue("PondMax").AsReal()), 5);
  db::Recordset layer(conn, "Soil_Layers");
  ASSERT_EQ(layer.RecordCount(), 1);
  const std::pair<const char*, double> written[] = {
      {"Zlyr", 20}, {"LL", 0.11}, {"DUL", 0.25}, {"SAT", 0.43}, {"SWCN", 0.9}, {"KsMtrx", 0.1},
      {"TotN", 0.1}, {"P_ActIno", 4}, {"P_SloIno", 13}, {"P_Labile", 9}, {"Silt", 40},
      {"CaCO", -99}, {"Slec", -99}};
  // These are the rounded values, not the estimates: total N is 0.1, not 0.101429. The tolerance
  // only makes room for numbers kept in single precision.
  for (const auto& [field, value] : written)
    EXPECT_NEAR(layer.GetValue(field).AsReal(), value, 1e-6) << field;
  EXPECT_EQ(layer.GetValue("MH").ToText(), "-");

  const RunStatus& s = StatusWindow();
  EXPECT_EQ(s.ListEvents(),
            (std::vector<std::string>{
                "Validating soil: BUILT1",
                "   First level of checking of minimum data set layer fields.",
                "   Second level of checking of minimum data set layer fields.",
                "   Estimating soil water limits and sat. hydraulic conductivity.",
                "   Estimating Total N, and P fractions."}));
  EXPECT_EQ(s.Label(StatusLabel::lblPct), "100%");
  EXPECT_EQ(s.Label(StatusLabel::lblTime), "1 of 1 layers");
  EXPECT_EQ(s.Caption(), " Soil build completed.");
  // The windows were disabled once for the whole build and are enabled again by its end.
  EXPECT_EQ(disables, 1);
  EXPECT_FALSE(formsDisabled);
  EXPECT_TRUE(s.GetButton(StatusButton::cmdClose).Enabled);
  EXPECT_FALSE(s.GetButton(StatusButton::CmdCancelRun).Enabled);
}

// Runs each way a build can end early through the same checks: the messages in order, where the
// focus goes, an unchanged soil file and enabled windows.
TEST_F(SoilBuildTest, StopsWriteNothingAndLeaveEveryWindowEnabled) {
  Exec(sdb, "INSERT INTO [Soil_Base] ([SoilID]) VALUES ('TAKEN')");
  Exec(sdb, "INSERT INTO [Soil_Layers] ([SoilID], [Zlyr]) VALUES ('TAKEN', 30)");
  // Taken after the two inserts above. Comparing the bytes of the file catches any write, even one
  // that is later undone by another.
  const std::string before = Bytes(sdb);
  struct Stop {
    const char* name;
    std::function<void(SoilBuildTest&)> setUp;
    std::vector<std::string> messages;  // every message, in order
    // Where the build asks for the focus to go, so that the user lands on what has to be put
    // right.
    BuildFocus focus;
    // Defaults to true, so only the row for a count that was not picked sets it.
    bool countChosen = true;
  };
  // Ended by the user (Cancel on a question), the build says so.
  const std::string stopped = "Soil build stopped; nothing was written.";
  // Two stops share this text: no count picked, and a count picked with no layer rows behind it.
  const std::string noLayers =
      "Layer information must be identified.  Select the number of layers from the drop-down "
      "list box.";
  // Three layers with rising depths that pass the checks, for stops that have to get as far as the
  // questions.
  auto layers = [](SoilBuildTest& t) { t.Layer(10), t.Layer(30), t.Layer(60); };
  // Makes a set-up that answers the questions before the given one, counted from 0, and then gives
  // up. The returned function keeps copies of layers and prompt because it runs after this call
  // has ended.
  auto cancelAt = [&](int prompt) {
    return [layers, prompt](SoilBuildTest& t) {
      t.Base("NEW1");
      layers(t);
      std::vector<std::optional<std::string>> a = {"120", "30", "8000", "5", "2", "10"};
      a.resize(prompt);
      // An odd index cancels and an even one answers with nothing, so both ways of giving up are
      // covered. For 3 the inputs are 120, 30, 8000 and then Cancel.
      a.push_back(prompt % 2 ? std::optional<std::string>() : std::string(""));
      t.Answers(a);
    };
  };
  const Stop stops[] = {
      {"no general row", [](SoilBuildTest&) {}, {"General information must be identified."},
       BuildFocus::BaseGrid},
      {"long id", [](SoilBuildTest& t) { t.Base("ELEVENCHARS"); }, 
       {"Soil ID cannot be more than 10 characters."}, BuildFocus::Builder},
      {"no layer count", [](SoilBuildTest& t) { t.Base("NEW1"); }, {noLayers},
       BuildFocus::LayerCount, false},
      {"no layer row", [](SoilBuildTest& t) { t.Base("NEW1"); }, {noLayers},
       BuildFocus::LayerCount},
      {"21 layers",
       [](SoilBuildTest& t) {
         t.Base("NEW1");
         // The depths rise from 5 to 105 cm, so nothing but the number of layers is wrong.
         for (int i = 1; i <= 21; ++i) t.Layer(5 * i);
       },
       {"A soil has at most 20 layers; the layer table holds 21.  Delete layers until 20 are "
        "left."},
       BuildFocus::Builder},
      {"depths not rising",
       [](SoilBuildTest& t) {
         t.Base("NEW1");
         // The depths run 10, 30, 20. The middle layer also has an extreme bulk density of 2.5,
         // yet the message about the depths must be the only one.
         t.Layer(10), t.Layer(30, 20, 40, 2.5), t.Layer(20);
       },
       {"Layer depth must be in ascending order."}, BuildFocus::Builder},
      {"missing depth",
       [](SoilBuildTest& t) {
         t.Base("NEW1");
         t.Layer(10), t.Layer(std::nullopt);
       },
       {"The bottom depth (Zlyr) of layer 2 is missing."}, BuildFocus::Builder},
      {"no dictionary",
       [](SoilBuildTest& t) {
         t.Base("NEW1");
         // The loop below copies the dictionary back after each stop, so the next one finds it
         // again.
         fs::remove(t.prog + "/Kelvo.Ddb");
       },
       {"Data dictionary file not found: " + prog + "/Kelvo.Ddb'.  Cannot continue."},
       BuildFocus::Builder},
      {"id in use after every question",
       [layers](SoilBuildTest& t) {
         // The file holds the id as TAKEN, so this also shows that ids are compared without regard
         // to case. The stop comes after the questions, so all six answers are needed.
         t.Base("taken");
         layers(t);
         t.Answers();
       },
       {"A soil exists with ID 'taken'.  Please specify a unique soil ID."}, BuildFocus::Builder},
      // Empty answers to the N fertilizer, yield and soil test questions,
      // Cancel to the other three.
      {"question 1", cancelAt(0), {stopped}, BuildFocus::Builder},
      {"question 2", cancelAt(1), {stopped}, BuildFocus::Builder},
      {"question 3", cancelAt(2), {stopped}, BuildFocus::Builder},
      {"question 4", cancelAt(3), {stopped}, BuildFocus::Builder},
      {"question 5", cancelAt(4), {stopped}, BuildFocus::Builder},
      {"question 6", cancelAt(5), {stopped}, BuildFocus::Builder},
      {"negative total N cancelled",
       [](SoilBuildTest& t) {
         t.Base("NEW1");
         // An organic carbon of -5 makes the total N negative, which brings up a box the user can
         // cancel.
         t.Layer(10, 20, 40, 1.4, -5);
         t.Answers();
         t.ui.answers = {ui::Answer::Cancel};
       },
       {"Something wrong with Total N, maybe forgot to initialize OC?", stopped},
       BuildFocus::Builder},
  };
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.name);
    // All stops share one fixture, so the input tables, the status window and the scripted user
    // are reset before each.
    Exec(gdb, "DELETE FROM [BuildSoilBase]");
    Exec(gdb, "DELETE FROM [BuildSoilLayers]");
    CloseStatusWindow();
    ui.messages.clear();
    ui.inputPrompts.clear();
    ui.inputs.clear();
    ui.answers.clear();
    disables = 0;
    // Must follow the resets, because a set-up may fill in inputs and answers.
    stop.setUp(*this);
    const BuildSoilResult r = Build(stop.countChosen);
    EXPECT_FALSE(r.built);
    EXPECT_EQ(r.focus, stop.focus);
    EXPECT_EQ(Messages(), stop.messages);
    EXPECT_EQ(Bytes(sdb), before);
    EXPECT_FALSE(formsDisabled);
    // Some stops may come before a status window is there; where there is one, it must say that
    // the build stopped and must let itself be closed.
    if (StatusWindowExists()) {
      EXPECT_EQ(StatusWindow().Caption(), " Soil build stopped.");
      EXPECT_TRUE(StatusWindow().GetButton(StatusButton::cmdClose).Enabled);
    }
    fs::copy_file(std::string(KELVO_SCHEMA_DIR) + "/Kelvo.Ddb", prog + "/Kelvo.Ddb",
                  fs::copy_options::overwrite_existing);
  }
}

TEST_F(SoilBuildTest, CheckersWarnAndBadAnswersAreAskedAgain) {
  // Too wide an albedo range, an unknown texture code, a pH above its limit
  // (a bulk density above its limit would leave LL above DUL, which stops
  // the build); a curve number at its limit passes.
  Base("NEW1", ", [SlTx], [SAlb], [CN2]", ", 'XX', .01, 25");
  Layer(20);
  Exec(gdb, "UPDATE [BuildSoilLayers] SET [pH] = 12");
  // Five of the eleven inputs are refused and their question is asked again: abc for the first,
  // 1e9 for the years, and 0, 7 and -1 for the soil test. That leaves 120, 30, 8000, 5, 3 and 10
  // as the six answers.
  Answers({"abc", "120", "30", "8000", "1e9", "5", "0", "7", "-1", "3", "10"});
  ASSERT_TRUE(Build().built);
  const char* notATest = " is not one of the soil tests: enter a number from 1 to 6.";
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "'abc' is not a number.",
                            "The answer must be a whole number from -32768 to 32767.",
                            "0" + std::string(notATest), "7" + std::string(notATest),
                            "-1" + std::string(notATest),
                            "Soil information was built, check for accuracy."}));
  // The menu came back for 0, 7 and -1, each time with the reason; the
  // years, with the reason, for a number beyond 16 bits.
  EXPECT_EQ(ui.inputPrompts.size(), 11u);
  const std::vector<std::string>& w = StatusWindow().ListError();
  // Only the presence of these lines is checked, so the build may warn of other things as well.
  for (const char* expected :
       {"Value for 'SlTx' is not valid.", "Value for 'SAlb' must be greater than .02.",
        "Value for 'pH' must be less than 11."})
    EXPECT_NE(std::find(w.begin(), w.end(), expected), w.end()) << expected;
  // The curve number of 25 lies right on its limit, so no line may name the field.
  for (const std::string& line : w) EXPECT_EQ(line.find("'CN2'"), std::string::npos) << line;
  // Weathered Bray (3) on 10 mg/kg: 0.41 x 10 + 5.55 = 9.65, written 10.
  EXPECT_DOUBLE_EQ(Number("SELECT [P_Labile] FROM [Soil_Layers]"), 10);
}

TEST_F(SoilBuildTest, LayersLeftUnderTheIdAreReplaced) {
  // These layers have no row in Soil_Base, so the id still counts as free and the build goes
  // ahead.
  Exec(sdb, "INSERT INTO [Soil_Layers] ([SoilID], [Zlyr]) VALUES ('NEW1', 15), ('NEW1', 99)");
  Base("NEW1");
  Layer(10), Layer(20), Layer(40);
  Answers();
  ASSERT_TRUE(Build().built);
  // Had the two old layers been kept, the count would be 5.
  EXPECT_EQ(Number("SELECT COUNT(*) FROM [Soil_Layers]"), 3);
  // Two top layers within 30 cm, the third keeps no N and P.
  EXPECT_DOUBLE_EQ(Number("SELECT [TotN] FROM [Soil_Layers] WHERE [Zlyr] = 40"), 0);
  EXPECT_DOUBLE_EQ(Number("SELECT [P_SloIno] FROM [Soil_Layers] WHERE [Zlyr] = 40"), 0);
  EXPECT_GT(Number("SELECT [P_SloIno] FROM [Soil_Layers] WHERE [Zlyr] = 20"), 0);
}

// ---------------------------------------------------------------------------
// A built soil in a run

TEST(BuiltSoil, FiveLayersFromTextureRunABareYearWithClosedBalances) {
  // Follows one soil all the way: built from texture, read by the model's own reader, then run for
  // a year whose water is added up from the results.
  crop::test::RunFiles f("builtsoil");
  f.Exec(f.Sdb, "DELETE FROM [Soil_Layers]");
  f.Exec(f.Sdb, "DELETE FROM [Soil_Base]");
  // The input tables are filled in a copy within the run's folder, so the schema's own file stays
  // as it is.
  const std::string gdb = f.Folder + "/Kelvo.Gdb";
  fs::copy_file(std::string(KELVO_SCHEMA_DIR) + "/Kelvo.Gdb", gdb);
  const std::string oldProgram = ProgramFolder();
  SetProgramFolder(KELVO_SCHEMA_DIR);  // its Kelvo.Ddb

  f.Exec(gdb,
         "INSERT INTO [BuildSoilBase] ([SoilID], [SlTx], [SlDp], [SlDesc], [SAlb], [U], [SWCON],"
         " [CN2], [Slnf], [Slpf], [PondMax], [SSite], [SCount], [SLat], [SLong], [Tacon], [SCom],"
         " [Smhb], [Smpx], [Smke]) VALUES ('LOAM1', 'L', 150, 'Built loam', .13, 6, .5, 70, 1, 1,"
         " 5, 'Test', 'USA', 40, -90, 'Loam', 'BN', 'IB001', 'IB001', 'IB001')");
  // One column per layer from the top down. Clay and silt leave 38 to 40 percent sand in every
  // layer, and the fifth bottom, 150, agrees with the SlDp given above.
  const double z[] = {10, 30, 60, 100, 150}, clay[] = {18, 20, 24, 28, 30},
               silt[] = {42, 40, 36, 34, 32}, bd[] = {1.35, 1.4, 1.45, 1.5, 1.55},
               oc[] = {1.5, 1.0, 0.6, 0.3, 0.2}, stones[] = {0, 0, 5, 10, 10},
               shf[] = {1, 0.8, 0.5, 0.3, 0.1};
  for (int i = 0; i < 5; ++i)
    f.Exec(gdb,
           "INSERT INTO [BuildSoilLayers] ([LayerNum], [Zlyr], [SHF], [BD], [OC], [Clay], [Silt],"
           " [Stones], [pH], [SBioDepF]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 6.5, 1)",
           {i + 1, z[i], shf[i], bd[i], oc[i], clay[i], silt[i], stones[i]});
  f.Ui.inputs = {"120", "30", "8000", "5", "2", "10"};
  {
    db::Connection conn(ConnectionText(gdb));
    db::Recordset base(conn, "BuildSoilBase");
    db::Recordset layers(conn, "BuildSoilLayers");
    ASSERT_TRUE(BuildSoil(base, layers, true, f.Sdb).built);
  }
  SetProgramFolder(oldProgram);
  // Any line the builder wrote counts as a failure here, so the profile has to pass every check
  // without a warning.
  for (const std::string& line : crop::test::ErrorLines()) ADD_FAILURE() << line;
  CloseStatusWindow();

  // The model takes the soil as it is.
  {
    auto profile = std::make_unique<soil::SoilProfile>();
    db::Connection conn(f.Sdb);
    bool ok = false;
    data::SetupSoil(conn, "LOAM1", *profile, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(profile->NLIn, 5);
  }
  // Starts the run with an empty list, so that the lines read after it are its own.
  CloseStatusWindow();

  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  f.Exec(f.Xdb,
         "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
         " [IIrrI], [IFerI], [IResI], [ITilI], [IHarI]) VALUES"
         " (?, 20260101120001, 1, 'Fallow', 'N', 'N', 'N', 'N', 'N', 'G')",
         {db::Value(f.ExpID)});
  f.Run();
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  // Less strict than after the build: other lines may appear, but none that speaks of a balance.
  // The nitrogen balance is checked only through these lines, while the water is also added up
  // below.
  for (const std::string& line : crop::test::ErrorLines())
    EXPECT_EQ(line.find("Balance"), std::string::npos) << line;

  // Water: what came in and went out between the first and the last day is
  // the change in storage of the ten simulation layers (SW x thickness x 10).
  const std::string last = " FROM [Results] ORDER BY [cDay] DESC LIMIT 1";
  const std::string first = " FROM [Results] ORDER BY [cDay] LIMIT 1";
  // The columns are running totals, so the last day less the first gives what fell between them.
  // The first day's own rain is left out, which fits a storage that is read from that same day on.
  const double in = f.Number("SELECT [PREC]" + last) - f.Number("SELECT [PREC]" + first);
  const double out = f.Number("SELECT [ROFC] + [DRNC] + [ESAC]" + last) -
                     f.Number("SELECT [ROFC] + [DRNC] + [ESAC]" + first);
  // The ten layers add up to 150 cm, the full depth of the soil that was built. A layer of 20 cm
  // with an SW of 0.25 holds 0.25 x 20 x 10 = 50 mm.
  const double thick[] = {2, 5, 8, 11, 14, 17, 20, 23, 25, 25};
  // Index 0 is the storage on the first day and index 1 that on the last, in the order of days
  // below.
  double storage[2] = {0, 0};
  const char* days[2] = {"MIN", "MAX"};
  for (int d = 0; d < 2; ++d)
    for (int layer = 1; layer <= 10; ++layer)
      storage[d] += thick[layer - 1] * 10 *
                    f.Number("SELECT [SW] FROM [Results_Layer] WHERE [Layer] = " +
                             std::to_string(layer) + " AND [Date] = (SELECT " + days[d] +
                             "([Date]) FROM [Results_Layer])");
  // Makes sure the year had real rain, since a dry run would close its balance without proving
  // much. It also keeps the tolerance of the next check, 0.02 percent of the rain, above 0.06 mm.
  EXPECT_GT(in, 300);
  EXPECT_NEAR(in - out, storage[1] - storage[0], 0.0002 * in);
}

}  // namespace
}  // namespace kelvo::soilbuild
