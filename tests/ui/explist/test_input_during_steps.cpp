// Every step of the program that lets events run while it goes on (an
// editor's checks before a run, Validate..., a run, a run of several from
// the list, a page switch, the report, an editor's load, the making of a
// results window, the soil builder), and during it every input that could
// enter it or its windows again: the closes (the window's "X", its frame's
// close box, Ctrl+W where the focus is), Run (the editor's and the list's),
// Validate..., Report..., Results..., the list's Delete, the status window's
// "View results..." and "Save as...", and File > Exit (F12). Each step ends
// whole, as if nothing had been pressed: nothing is asked, told, written or
// opened by the inputs, the windows the step uses stay until it is done, the
// closes clicked are carried out once it is (a close key closes nothing),
// and F12 ends the program after the step (a run of several: after the run
// shown).
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "RerunFixture.h"
#include "foundation/DataFiles.h"
#include "model/crop/RunBatch.h"
#include "platform/db/Connection.h"
#include "support/Files.h"
#include "support/GridDriver.h"
#include "support/PersonInput.h"
#include "support/UiActions.h"
#include "ui/experiment/frmExp.h"
#include "ui/results/frmResults.h"
#include "ui/soilcrop/frmBuildSoil.h"
#include "ui/soilcrop/frmSoils.h"

namespace kelvo::test {
namespace {

// The files and windows of one pass of a step.
struct Scene {
  frmMDI* main = nullptr;
  std::unique_ptr<crop::test::RunFiles> f;
  std::vector<double> ids;
  QPointer<frmListExp> list;
  QPointer<frmExp> editor;  // the first experiment's
  QPointer<frmBuildSoil> builder;
  std::string report;  // the report file
};

std::string Id(double id) { return std::to_string(static_cast<long long>(id)); }

long Days(Scene& s, double id) {
  return s.f->Count("SELECT COUNT(*) FROM [Results] WHERE [ExpID] = " + Id(id));
}

long RunsStarted() {
  if (!StatusWindowExists()) return 0;
  const std::vector<std::string>& events = StatusWindow().ListEvents();
  return std::count_if(events.begin(), events.end(),
                       [](const std::string& e) { return e.rfind("Run started: ", 0) == 0; });
}

// The results windows open, by caption.
std::vector<std::string> ResultsWindows() {
  std::vector<std::string> captions;
  for (frmResults* w : frmResults::OpenWindows())
    captions.push_back(w->windowTitle().toStdString());
  std::sort(captions.begin(), captions.end());
  return captions;
}

frmExp* EditorOf(Scene& s, int k) {
  return qobject_cast<frmExp*>(ExpListHooks().findEditor(s.f->Xdb, Id(s.ids[k])));
}

QMdiSubWindow* FrameHolding(QWidget* w) {
  for (QWidget* p = w; p; p = p->parentWidget())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub;
  return nullptr;
}

// What a test looks at as a step ends, before the program's next events.
using Look = std::function<void()>;

// A click on the widget, when there is one on the screen (a window being
// made is not shown yet).
void ClickIfThere(QWidget* w) {
  if (w && w->isVisible()) Click(w);
}

// The click that starts a step; `look` runs as its release returns.
void StartBy(QWidget* w, const Look& look, QPoint at = {}) {
  ASSERT_NE(w, nullptr);
  ClickThenLook(w, look, at);
}

// A click on a row of the list; with Shift, the rows up to it.
void ClickRow(frmListExp* list, int row, Qt::KeyboardModifiers keys = {}) {
  QListWidget* rows = list->ListExp;
  Click(rows->viewport(), Qt::LeftButton, keys, rows->visualItemRect(rows->item(row)).center());
}

void RunFirst(Scene& s) {
  db::Connection conn(s.f->Xdb);
  db::Recordset row(conn, "SELECT * FROM [Experiments] WHERE [ExpID] = ?", {db::Value(s.ids[0])});
  crop::RunExperiment(row, s.f->Xdb, s.f->Wdb, s.f->Sdb, s.f->Cdb, s.f->Rdb, s.ids[0]);
}

// A step: what it needs besides the list and the first experiment's editor,
// its start (a click), the moments it lets events run at which the inputs
// come, the window it works in, and its outcome.
struct Step {
  const char* name;
  void (*prepare)(Scene&);
  // Starts the step with a click; `look` runs as its release returns.
  void (*start)(Scene&, const Look& look);
  bool (*during)(Scene&);  // nullptr: whenever it lets events run
  QWidget* (*window)(Scene&);
  // The step's outcome; `exited`: F12 was pressed during it.
  void (*outcome)(Scene&, bool exited);
  std::vector<std::string> told;  // what the step itself says
  // The moment F12 is pressed; nullptr: as `during`.
  bool (*exitMoment)(Scene&) = nullptr;
};
void PrintTo(const Step& s, std::ostream* os) { *os << s.name; }

void RunOutcome(Scene& s, bool) {
  EXPECT_EQ(Days(s, s.ids[0]), 53);
  EXPECT_EQ(RunsStarted(), 1);
  EXPECT_EQ(StatusWindow().Caption(), " Run completed.");
  EXPECT_EQ(ResultsWindows(), std::vector<std::string>{});
}

void NothingRun(Scene& s) {
  for (double id : s.ids) EXPECT_EQ(Days(s, id), 0);
  EXPECT_EQ(RunsStarted(), 0);
}

// The soil builder with a soil of three layers typed in, from the soil file's
// editor; the answers to its questions queued.
void PrepareBuilder(Scene& s) {
  bool shown = false;
  ShowSoilInForm(s.f->Sdb, "", shown);
  QMdiSubWindow* soilsSub = s.main->FindChild(DataFileCaption(DataFileKind::Soil, s.f->Sdb));
  ASSERT_NE(soilsSub, nullptr);
  Click(qobject_cast<frmSoils*>(soilsSub->widget())->cmdExpert_Soil_Builder);
  QApplication::processEvents();
  QMdiSubWindow* builderSub = s.main->FindChild("Expert Soil Builder");
  ASSERT_NE(builderSub, nullptr);
  s.builder = qobject_cast<frmBuildSoil*>(builderSub->widget());
  Click(s.builder->cmdAddSoil, Qt::LeftButton);
  QApplication::processEvents();
  TypeInto(s.builder->Dg_SBase, 0, "SoilID", "GATE1");
  s.builder->cboNumLayers->setFocus();
  KeyClicks(s.builder->cboNumLayers, "3");
  const char* depth[] = {"15", "40", "90"};
  for (int row = 0; row < 3; ++row) {
    TypeInto(s.builder->Dg1, row, "Zlyr", depth[row]);
    TypeInto(s.builder->Dg1, row, "Clay", "20");
    TypeInto(s.builder->Dg1, row, "Silt", "40");
    TypeInto(s.builder->Dg1, row, "BD", "1.4");
    TypeInto(s.builder->Dg1, row, "OC", "1");
  }
  s.f->Ui.inputs = {"120", "30", "8000", "5", "2", "10"};
}

const Step kSteps[] = {
    {"TheChecksOfARun", nullptr, [](Scene& s, const Look& look) { StartBy(s.editor->cmdRun, look); },
     [](Scene& s) { return s.editor && s.editor->windowTitle().startsWith("Looking for"); },
     [](Scene& s) -> QWidget* { return s.editor; }, RunOutcome, {}},
    {"Validate", nullptr,
     [](Scene& s, const Look& look) { StartBy(s.editor->cmdValidateExp, look); },
     [](Scene&) { return StatusWindow().Caption() == "Validating Rotation Components"; },
     [](Scene& s) -> QWidget* { return s.editor; },
     [](Scene& s, bool) {
       EXPECT_EQ(StatusWindow().Caption(), " Validation completed.");
       NothingRun(s);
     },
     {}},
    {"ARun", nullptr, [](Scene& s, const Look& look) { StartBy(s.editor->cmdRun, look); },
     [](Scene&) { return StatusWindow().Caption().rfind(" Running ", 0) == 0; },
     [](Scene& s) -> QWidget* { return s.editor; }, RunOutcome, {}},
    {"ARunOfSeveral",
     [](Scene& s) {
       ClickRow(s.list, 0);
       ClickRow(s.list, 2, Qt::ShiftModifier);
       s.f->Ui.answers = {ui::Answer::Yes};
     },
     [](Scene& s, const Look& look) { StartBy(s.list->cmdRun, look); }, nullptr,
     [](Scene& s) -> QWidget* { return s.list; },
     [](Scene& s, bool exited) {
       // Ended by the program's end after the run shown, the first.
       EXPECT_EQ(Days(s, s.ids[0]), 53);
       for (double id : {s.ids[1], s.ids[2]}) EXPECT_EQ(Days(s, id), exited ? 0 : 53);
       EXPECT_EQ(RunsStarted(), exited ? 1 : 3);
       if (!exited) {
         EXPECT_EQ(ResultsWindows(), std::vector<std::string>{"Results"});
         QMdiSubWindow* results = s.main->FindChild("Results");
         auto* w = results ? qobject_cast<frmResults*>(results->widget()) : nullptr;
         ASSERT_NE(w, nullptr);
         EXPECT_EQ(w->lblExpID, Id(s.ids[0]));
       }
     },
     {"You have selected to run 3 experiments.  Do you want to continue?"},
     // The first run shown, its Cancel offered.
     [](Scene&) {
       return StatusWindow().Caption().rfind(" Running First", 0) == 0 &&
              StatusWindow().GetButton(StatusButton::CmdCancelRun).Enabled;
     }},
    {"APageSwitch", nullptr,
     [](Scene& s, const Look& look) {
       // The tab bar shows the page as the tab is pressed.
       QTabBar* tabs = s.editor->SSTab1->tabBar();
       PressThenLook(tabs, look, tabs->tabRect(InitialConditionsPage).center());
     },
     nullptr, [](Scene& s) -> QWidget* { return s.editor; },
     [](Scene& s, bool) {
       ASSERT_TRUE(s.editor);
       EXPECT_EQ(s.editor->SSTab1->currentIndex(), InitialConditionsPage);
       NothingRun(s);
     },
     {}},
    {"TheReport", nullptr,
     [](Scene& s, const Look& look) {
       StartBy(s.editor->findChild<QPushButton*>("cmdReport"), look);
     },
     nullptr,
     [](Scene& s) -> QWidget* { return s.editor; },
     [](Scene& s, bool) {
       const std::string text = Bytes(s.report);
       EXPECT_NE(text.find("*** Rotation component:  1 ***"), std::string::npos) << text;
       NothingRun(s);
     },
     {}},
    {"AnEditorsLoad", [](Scene& s) { ClickRow(s.list, 1); },
     [](Scene& s, const Look& look) { StartBy(s.list->cmdOpenExp, look); }, nullptr,
     [](Scene& s) -> QWidget* {
       QWidget* second = EditorOf(s, 1);
       return second ? second : static_cast<QWidget*>(s.list);
     },
     [](Scene& s, bool) {
       frmExp* second = EditorOf(s, 1);
       ASSERT_NE(second, nullptr);
       EXPECT_EQ(second->Text1[TitleBox]->text(), "Second");
       NothingRun(s);
     },
     {}},
    {"MakingAResultsWindow", RunFirst,
     [](Scene& s, const Look& look) { StartBy(s.editor->cmdResults, look); }, nullptr,
     [](Scene&) -> QWidget* {
       const std::vector<frmResults*>& open = frmResults::OpenWindows();
       return open.empty() ? nullptr : open.back();
     },
     [](Scene& s, bool) {
       EXPECT_EQ(ResultsWindows(), std::vector<std::string>{"Results: First"});
       QMdiSubWindow* results = s.main->FindChild("Results: First");
       auto* w = results ? qobject_cast<frmResults*>(results->widget()) : nullptr;
       ASSERT_NE(w, nullptr);
       EXPECT_EQ(w->lblExpID, Id(s.ids[0]));
       EXPECT_EQ(w->cboX->findText("Date"), w->cboX->currentIndex()) << "its fields listed";
     },
     {}},
    {"TheSoilBuilder", PrepareBuilder,
     [](Scene& s, const Look& look) { StartBy(s.builder->cmdOK, look); }, nullptr,
     [](Scene& s) -> QWidget* { return s.builder; },
     [](Scene& s, bool) {
       EXPECT_EQ(Count(s.f->Sdb, "SELECT COUNT(*) FROM [Soil_Layers] WHERE [SoilID] = 'GATE1'"),
                 3);
       NothingRun(s);
     },
     {"Soil information was built, check for accuracy."}},
};

class InputDuringAStep : public RerunTest, public ::testing::WithParamInterface<Step> {
 protected:
  void SetUp() override {
    RerunTest::SetUp();
    // Reports open in a text editor that does nothing.
    const std::string editor = dir / "editor.sh";
    std::ofstream(editor) << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    std::ofstream(prog + "/notepad.ini") << "\"" << editor << "\"\r\n";
    OpenMainWithRunWindows();
    InstallExperimentList();
    InstallSoilEditor();
    main->activateWindow();  // the user is in Kelvo
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  }
  void TearDown() override {
    EndRunWindows();
    RerunTest::TearDown();
  }

  // Three experiments, their list and the first one's editor, and what the
  // step needs.
  void SetScene(Scene& s, const std::string& pass) {
    s.main = main.get();
    s.f = std::make_unique<crop::test::RunFiles>(std::string("gate") + GetParam().name + pass);
    s.ids = ThreeExperiments(*s.f);
    s.report = prog + "/Report.Txt";
    std::filesystem::remove(s.report);
    s.list = ListWithAllSelected(*s.f);
    ASSERT_TRUE(s.list);
    s.editor = OpenFromList(s.list, 0, *s.f, s.ids[0]);
    ASSERT_TRUE(s.editor);
    if (GetParam().prepare) GetParam().prepare(s);
    Flush();
    s.f->Ui.messages.clear();
  }

  // Runs the step; `input` comes at some of the moments it lets events run
  // (the first, then ever more sparsely, as long as `during` holds), and
  // `look` as the step ends, before the program's next events.
  void RunStep(Scene& s, const std::function<void()>& input, bool once, const Look& look) {
    const Step& step = GetParam();
    bool (*during)(Scene&) = once && step.exitMoment ? step.exitMoment : step.during;
    int pumps = 0, fired = 0;
    s.f->Ui.onDoEvents = [&] {
      const bool now = !during || during(s);
      if (now && (once ? fired == 0 : (pumps & (pumps - 1)) == 0)) {
        ++fired;
        input();
      }
      if (now) ++pumps;
      QCoreApplication::processEvents();
    };
    bool looked = false;
    step.start(s, [&] {
      s.f->Ui.onDoEvents = nullptr;
      EXPECT_GE(fired, 1) << "the step let no events run";
      looked = true;
      look();
    });
    s.f->Ui.onDoEvents = nullptr;
    EXPECT_TRUE(looked) << "the step was not started";
  }

  std::vector<std::string> Told(const Scene& s) {
    std::vector<std::string> texts;
    for (const auto& m : s.f->Ui.messages) texts.push_back(m.text);
    return texts;
  }
};

// Every input but F12, as often as the step lets events run: none reaches,
// the closes are carried out once the step is done.
TEST_P(InputDuringAStep, EndsWholeAndClosesWhatWasClosedOnceDone) {
  const Step& step = GetParam();
  Scene s;
  SetScene(s, "inputs");
  if (HasFatalFailure()) return;
  std::vector<QPointer<QWidget>> closed;  // the windows a close was clicked of
  std::vector<QPointer<QWidget>> keyed;   // the windows Ctrl+W was pressed in
  bool goneDuring = false;
  RunStep(
      s,
      [&] {
        for (const QPointer<QWidget>& w : closed) goneDuring = goneDuring || !w;
        if (FrmStatus* status = StatusForm()) {
          ClickIfThere(status->cmdSaveAs);
          ClickIfThere(status->cmdViewResults);
        }
        if (s.editor) {
          for (QPushButton* b : {s.editor->cmdValidateExp, s.editor->cmdRun,
                                 s.editor->cmdResults,
                                 s.editor->findChild<QPushButton*>("cmdReport")})
            ClickIfThere(b);
        }
        if (s.list) {
          ClickIfThere(s.list->cmdRun);
          KeyClick(s.list->ListExp, Qt::Key_Delete);
        }
        if (s.builder) ClickIfThere(s.builder->cmdOK);
        // The closes: the step's window's "X" and its frame's close box,
        // and Ctrl+W where the focus is. The close box of a window its
        // operation disabled (the other windows during a run or a
        // validation) is kept too.
        if (QWidget* focus = QApplication::focusWidget()) {
          if (QMdiSubWindow* sub = FrameHolding(focus)) keyed.emplace_back(sub);
          KeyClick(focus, Qt::Key_W, Qt::ControlModifier);
        }
        if (QWidget* window = step.window(s)) {
          QMdiSubWindow* sub = FrameHolding(window);
          if (sub) closed.emplace_back(sub);
          for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == "X") ClickIfThere(b);
          if (sub) ClickCloseBox(sub);
        }
      },
      false,
      // As the step ends: nothing it was asked meanwhile is done yet.
      [&] {
        EXPECT_FALSE(goneDuring) << "a window closed while the step went on";
        for (const QPointer<QWidget>& w : closed) EXPECT_TRUE(w && w->isVisible());
        EXPECT_EQ(Told(s), step.told);
        EXPECT_TRUE(s.f->Ui.fileDialogs.empty())
            << "Save as... or another file dialog was reached";
        EXPECT_EQ(
            db::Connection(s.f->Xdb).QueryValue("SELECT COUNT(*) FROM [Experiments]").AsInteger(),
            3);
        if (std::string(step.name) != "TheReport") {
          EXPECT_FALSE(std::filesystem::exists(s.report)) << "a report was written";
        }
        step.outcome(s, false);
        EXPECT_FALSE(closed.empty() && keyed.empty()) << "no close was asked for";
      });
  // Done: each close asked for is carried out (the windows deleted once
  // events run again).
  Flush();
  Flush();
  for (const QPointer<QWidget>& w : closed)
    EXPECT_TRUE(!w || !w->isVisible()) << w->windowTitle().toStdString();
  // A window only a close key was pressed in stays.
  for (const QPointer<QWidget>& w : keyed) {
    if (std::find(closed.begin(), closed.end(), w) == closed.end()) {
      EXPECT_TRUE(w && w->isVisible()) << "closed by a key";
    }
  }
  EXPECT_EQ(db::Connection(s.f->Xdb).QueryValue("SELECT COUNT(*) FROM [Experiments]").AsInteger(),
            3);
  EXPECT_EQ(Told(s), step.told) << "something pressed was carried out after the step";
}

// File > Exit's key during the step: the program ends after the step (after
// the run shown, in a run of several), which ends whole.
TEST_P(InputDuringAStep, F12EndsTheProgramAfterIt) {
  const Step& step = GetParam();
  Scene s;
  SetScene(s, "f12");
  if (HasFatalFailure()) return;
  RunStep(s, [&] { KeyClick(main.get(), Qt::Key_F12); }, true, [&] {
    EXPECT_FALSE(main->isVisible()) << "the program goes on";
    EXPECT_EQ(Told(s), step.told);
    step.outcome(s, true);
  });
  EXPECT_FALSE(main->isVisible()) << "the program goes on";
  Flush();
  Flush();
}

INSTANTIATE_TEST_SUITE_P(Steps, InputDuringAStep, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvo::test
