// Runs in the main window with the windows connected as the program
// connects them: a run of an experiment whose results window is open closes
// the stale window, and "View results..." shows the new results; the list's
// Run of several experiments keeps the results of one its editor refuses and
// one run log of them all, refuses every other start of a run, a validation
// or a build while it goes on, and leaves the keyboard with the program the
// user works in meanwhile; and a validation starts its own log.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTreeWidgetItem>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "RerunFixture.h"
#include "support/GridDriver.h"
#include "harness/crop/RunFixture.h"
#include "model/crop/RunBatch.h"
#include "model/crop/RunExperiment.h"
#include "model/crop/RunValues.h"
#include "platform/db/FileReplace.h"
#include "platform/db/WriterClaim.h"
#include "platform/qt/TreeView.h"
#include "support/FileLimit.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "support/LostFiles.h"
#include "ui/common/MainFrame.h"
#include "ui/common/WindowUtil.h"
#include "ui/experiment/frmExp.h"
#include "support/ShellFixture.h"
#include "support/PersonInput.h"
#include "ui/results/frmResults.h"
#include "ui/experiment/frmExp.h"
#include "ui/shell/PackageExp.h"
#include "ui/shell/frmListExp.h"
#include "ui/soilcrop/frmBuildSoil.h"
#include "ui/soilcrop/frmSoils.h"
#include "ui/status/FrmStatus.h"
#include "ui/weather/frmWeather.h"
#include "ui/wiring/InstallWindows.h"

namespace kelvo::test {
namespace {

TEST_F(RerunTest, ARerunClosesTheExperimentsOpenResultsWindow) {
  OpenMainWithRunWindows();
  crop::test::RunFiles f("rerun");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 1);
  f.Exec(f.Xdb,
         "INSERT INTO [Rotation_Components] ([ExpID], [RcID], [OrderNum], [Title], [IPltI],"
         " [IHarI]) VALUES (?, 1, 1, 'Fallow', 'N', 'R')",
         {db::Value(f.ExpID)});
  auto viewResults = [this]() -> frmResults* {
    FrmStatus* status = StatusForm();
    EXPECT_NE(status, nullptr);
    if (!status) return nullptr;
    Click(status->cmdViewResults);
    Flush();
    QMdiSubWindow* sub = main->FindChild("Results: Rotation test");
    return sub ? qobject_cast<frmResults*>(sub->widget()) : nullptr;
  };

  f.Run();
  Flush();  // the run's operation has ended: "View results..." is on
  QPointer<frmResults> first = viewResults();
  ASSERT_TRUE(first) << (f.Ui.messages.empty() ? "" : f.Ui.messages.back().text);

  f.Exec(f.Xdb, "UPDATE [Experiments] SET [Frop] = 7");
  f.Run();
  Flush();
  EXPECT_FALSE(first) << "the run closed the window of the old results";
  EXPECT_EQ(main->FindChild("Results: Rotation test"), nullptr);
  QPointer<frmResults> second = viewResults();
  ASSERT_TRUE(second);
  EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 53);

  EndRunWindows();
}

// Three experiments of one file, run from the list with its Run button: the
// editor of the second finds its soil nowhere and refuses it, which keeps
// its old results; the first and the third run again, and the status window
// shows the lines of all three in the list's order, the second's refusal
// below its name, in the window, in the log it saves and in its printout.
TEST_F(RerunTest, RunOfSeveralKeepsTheResultsOfARefusedOneAndOneLog) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  crop::test::RunFiles f("listrun");
  const std::vector<double> ids = ThreeExperiments(f);
  for (double id : ids) RunOne(f, id);
  ASSERT_EQ(Days(f, ids[1]), 53);
  const std::string second = LayerRows(f, ids[1]);
  // A new output interval for them all, and no soil for the second.
  f.Exec(f.Xdb, "UPDATE [Experiments] SET [Frop] = 5");
  f.Exec(f.Xdb, "UPDATE [Experiments] SET [SoilID] = 'NOSOIL' WHERE [ExpID] = ?",
         {db::Value(ids[1])});

  frmListExp* list = ListWithAllSelected(f);
  ASSERT_NE(list, nullptr);
  f.Ui.messages.clear();
  f.Ui.answers = {ui::Answer::Yes};
  Click(list->cmdRun, Qt::LeftButton);
  Flush();

  std::string messages;
  for (const auto& m : f.Ui.messages) messages += m.text + "\n";
  EXPECT_NE(messages.find("You have selected to run 3 experiments."), std::string::npos) << messages;
  const std::string refusal =
      "The specified soil id 'NOSOIL' was not found.  Please identify the  soil file to use by "
      "opening the soil file with the specified id.";
  EXPECT_NE(messages.find(refusal), std::string::npos) << messages;
  EXPECT_EQ(Days(f, ids[0]), 73);
  EXPECT_EQ(Days(f, ids[1]), 53);
  EXPECT_TRUE(LayerRows(f, ids[1]) == second) << "the refused experiment's rows changed";
  EXPECT_EQ(Days(f, ids[2]), 73);

  FrmStatus* status = StatusForm();
  ASSERT_NE(status, nullptr);
  const std::vector<std::string> shown = Lines(status->ListEvents);
  auto at = [&](const std::string& line) {
    EXPECT_EQ(std::count(shown.begin(), shown.end(), line), 1) << line;
    return std::find(shown.begin(), shown.end(), line) - shown.begin();
  };
  const auto first = at("Experiment: First"), refused = at("Experiment: Second"),
             third = at("Experiment: Third");
  EXPECT_LT(first, refused);
  EXPECT_LT(refused, third);
  ASSERT_LT(refused + 3, static_cast<long>(shown.size()));
  EXPECT_EQ(shown[refused + 2], "Run refused: " + refusal);
  EXPECT_EQ(shown[refused + 3], "The results file keeps the results it held before this run.");
  // Its refusal is an error of the second experiment's in the warnings list.
  const std::vector<std::string> warnings = Lines(status->ListError);
  const auto named = std::find(warnings.begin(), warnings.end(), "Experiment: Second");
  ASSERT_NE(named, warnings.end());
  ASSERT_NE(named + 1, warnings.end());
  EXPECT_EQ(*(named + 1), "Run refused: " + refusal);

  // The saved log and the printout hold the same lines in the same order.
  const std::string saved = f.Folder + "/log.txt";
  f.Ui.saveFiles.push_back(saved);
  Click(status->cmdSaveAs, Qt::LeftButton);
  const std::string log = Bytes(saved);
  const std::size_t savedFirst = log.find("Experiment: First\r\n"),
                    savedRefused = log.find("Experiment: Second\r\n\r\nRun refused: " + refusal),
                    savedThird = log.find("Experiment: Third\r\n");
  EXPECT_NE(savedRefused, std::string::npos) << log;
  EXPECT_LT(savedFirst, savedRefused);
  EXPECT_LT(savedRefused, savedThird);
  EXPECT_NE(log.find("Experiment: Second\r\nRun refused: " + refusal), std::string::npos)
      << "the refusal below the experiment's name in the saved warnings";
  f.Ui.printed.clear();
  Click(status->cmdPrint, Qt::LeftButton);
  ASSERT_EQ(f.Ui.printed.size(), 1u);
  const std::vector<std::string>& printed = f.Ui.printed[0];
  const auto printedRefused = std::find(printed.begin(), printed.end(), "Experiment: Second");
  ASSERT_NE(printedRefused, printed.end());
  EXPECT_LT(std::find(printed.begin(), printed.end(), "Experiment: First"), printedRefused);
  EXPECT_LT(printedRefused, std::find(printed.begin(), printed.end(), "Experiment: Third"));
  // The batch over, the files its runs read are closed.
  const std::vector<std::string> open = OpenFilesIn(f.Folder);
  for (const std::string& file : {f.Sdb, f.Wdb, f.Cdb})
    EXPECT_EQ(std::count(open.begin(), open.end(), file), 0) << file;

  EndRunWindows();
}

// The experiments a run of several shows in its results window, the
// "Results" window: those that were run, in the list's order, the first one
// loaded and ticked. One the checks refused (here the first, whose soil is
// nowhere) has no place in it, in this batch or a later one that refuses it
// again; once it runs, it is shown. A batch that runs none opens no window.
TEST_F(RerunTest, ARunOfSeveralShowsTheExperimentsThatWereRun) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  crop::test::RunFiles f("shownafterbatch");
  const std::vector<double> ids = ThreeExperiments(f);
  frmListExp* list = ListWithAllSelected(f);
  ASSERT_NE(list, nullptr);
  auto batch = [&] {
    f.Ui.messages.clear();
    f.Ui.answers = {ui::Answer::Yes};
    Click(list->cmdRun, Qt::LeftButton);
    Flush();
    std::vector<std::string> told;
    for (const auto& m : f.Ui.messages) told.push_back(m.text);
    return told;
  };
  // The "Results" window's experiments, and the one it loaded.
  auto shown = [&](std::string& loaded) {
    std::vector<std::string> nodes;
    QMdiSubWindow* sub = main->FindChild("Results");
    auto* w = sub ? qobject_cast<frmResults*>(sub->widget()) : nullptr;
    if (!w) return nodes;
    loaded = w->lblExpID;
    QTreeWidgetItem* root = w->trvinfo->Node(1);
    for (int i = 0; i < root->childCount(); ++i)
      nodes.push_back(root->child(i)->text(0).toStdString() +
                      (w->trvinfo->ImageOf(root->child(i)) == frmResults::kTicked ? " ticked" : ""));
    return nodes;
  };
  const std::string noResults =
      "There are no results for the current experiment, you need to run the experiment first.";
  f.Exec(f.Xdb, "UPDATE [Experiments] SET [SoilID] = 'NOSOIL' WHERE [ExpID] = ?",
         {db::Value(ids[0])});
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "the first batch" : "a later batch");
    const std::vector<std::string> told = batch();
    EXPECT_EQ(std::count(told.begin(), told.end(), noResults), 0);
    EXPECT_EQ(Days(f, ids[0]), 0);
    std::string loaded;
    EXPECT_EQ(shown(loaded), (std::vector<std::string>{"1: Second ticked", "2: Third"}));
    EXPECT_EQ(loaded, IdText(ids[1]));
  }
  // Its soil found (and its editor, which showed the soil that was nowhere,
  // closed), the first one runs and comes first.
  f.Exec(f.Xdb, "UPDATE [Experiments] SET [SoilID] = (SELECT [SoilID] FROM [Experiments] WHERE"
                " [ExpID] = ?) WHERE [ExpID] = ?",
         {db::Value(ids[1]), db::Value(ids[0])});
  main->mdiArea()->closeAllSubWindows();
  Flush();
  list = ListWithAllSelected(f);
  ASSERT_NE(list, nullptr);
  batch();
  EXPECT_EQ(Days(f, ids[0]), 53);
  std::string loaded;
  EXPECT_EQ(shown(loaded), (std::vector<std::string>{"1: First ticked", "2: Second", "3: Third"}));
  EXPECT_EQ(loaded, IdText(ids[0]));

  // None of them runs: no results window.
  main->mdiArea()->closeAllSubWindows();
  Flush();
  list = ListWithAllSelected(f);
  ASSERT_NE(list, nullptr);
  f.Exec(f.Xdb, "UPDATE [Experiments] SET [SoilID] = 'NOSOIL'");
  const std::vector<std::string> told = batch();
  EXPECT_EQ(std::count(told.begin(), told.end(), noResults), 0);
  EXPECT_EQ(main->FindChild("Results"), nullptr);
  EndRunWindows();
}

// A batch whose "Results" window the user kept open, a field ticked in it, a
// year chosen and the chart built: the batch's end keeps that window with
// what the user chose and shows the batch's first experiment in it, loaded
// and the one experiment ticked, the tree open on it and the chart built
// again.
TEST_F(RerunTest, ABatchShowsItsFirstExperimentInTheUsersResultsWindow) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  crop::test::RunFiles f("resultstakenagain");
  std::vector<double> ids = ThreeExperiments(f);
  ids.push_back(ids[0] + 3);
  f.Exec(f.Xdb,
         "INSERT INTO [Experiments] ([ExpID], [Title], [NYrs], [SYear], [SDOY], [Frop], [SoilID],"
         " [StationID], [ISwWat], [ISwNit], [ISwPho]) SELECT ?, 'Fourth', [NYrs], [SYear], [SDOY],"
         " [Frop], [SoilID], [StationID], [ISwWat], [ISwNit], [ISwPho] FROM [Experiments]"
         " WHERE [ExpID] = ?",
         {db::Value(ids[3]), db::Value(ids[0])});
  AddMaize(f, ids[3], "Fourth");
  frmListExp* list = ListOf(f);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->ListExp->count(), 4);
  auto runRows = [&](int first) {
    Select(list, first);
    Click(list->ListExp->viewport(), Qt::LeftButton, Qt::ShiftModifier,
          list->ListExp->visualItemRect(list->ListExp->item(first + 1)).center());
    ASSERT_EQ(list->ListExp->selectedItems().size(), 2);
    f.Ui.answers = {ui::Answer::Yes};
    Click(list->cmdRun);
    Flush();
    for (QMdiSubWindow* s : main->mdiArea()->subWindowList())
      if (qobject_cast<frmExp*>(s->widget())) s->close();
    Flush();
  };
  auto nodes = [](frmResults* w) {
    QTreeWidgetItem* root = w->trvinfo->Node(1);
    std::vector<std::string> texts;
    for (int i = 0; i < root->childCount(); ++i)
      texts.push_back(root->child(i)->text(0).toStdString() +
                      (w->trvinfo->ImageOf(root->child(i)) == frmResults::kTicked ? " ticked" : ""));
    return texts;
  };

  runRows(0);
  QMdiSubWindow* sub = main->FindChild("Results");
  ASSERT_NE(sub, nullptr);
  QPointer<frmResults> w = qobject_cast<frmResults*>(sub->widget());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->lblExpID, IdText(ids[0]));
  EXPECT_EQ(nodes(w), (std::vector<std::string>{"1: First ticked", "2: Second"}));
  // The user opens the first module, ticks its first field, chooses the
  // year and builds the chart.
  QTreeWidgetItem* module = w->trvinfo->Node(2)->child(0);
  ASSERT_NE(module, nullptr);
  ASSERT_GT(module->childCount(), 0);
  w->trvinfo->expandItem(w->trvinfo->Node(2));
  w->trvinfo->expandItem(module);
  QTreeWidgetItem* field = module->child(0);
  const QString fieldKey = w->trvinfo->KeyOf(field);
  w->trvinfo->scrollToItem(field);
  Click(w->trvinfo->viewport(), Qt::LeftButton, {}, w->trvinfo->visualItemRect(field).center());
  ASSERT_EQ(w->trvinfo->ImageOf(field), frmResults::kTicked);
  ASSERT_EQ(w->cboYr->itemText(1), "2001");
  w->cboYr->setFocus();
  KeyClick(w->cboYr, Qt::Key_Down);
  ASSERT_EQ(w->txtFromDate->text(), "1/1/2001");
  Click(w->cmdBuildChart);
  ASSERT_TRUE(w->ChartShown());

  runRows(2);
  ASSERT_TRUE(w) << "the user's results window was closed";
  EXPECT_EQ(main->FindChild("Results"), sub);
  EXPECT_EQ(w->lblExpID, IdText(ids[2]));
  EXPECT_EQ(nodes(w), (std::vector<std::string>{"1: First", "2: Second", "3: Third ticked",
                                                "4: Fourth"}));
  EXPECT_TRUE(w->trvinfo->Node(1)->isExpanded());
  QTreeWidgetItem* again = w->trvinfo->NodeByKey(fieldKey);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(w->trvinfo->ImageOf(again), frmResults::kTicked);
  EXPECT_TRUE(again->parent()->isExpanded());
  EXPECT_EQ(w->cboYr->currentText(), "2001");
  EXPECT_EQ(w->txtFromDate->text(), "1/1/2001");
  EXPECT_TRUE(w->ChartShown());
  EXPECT_GT(w->ChartDataOf().rows, 0);
  EndRunWindows();
}

// A batch whose station and soil the user has open in a weather and a soil
// window, their files replaced by another program while the batch checks
// its first experiment: each lost file is told once, in the words the
// window says it with, and the windows let go of it at once, so that the
// batch goes on with the files now at the names and every experiment runs;
// once the batch has ended the windows show those files.
TEST_F(RerunTest, AFileLostDuringABatchIsToldOnceAndItsWindowsLetItGo) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  InstallWeatherEditor();
  InstallSoilEditor();
  crop::test::RunFiles f("lostinbatch");
  const std::vector<double> ids = ThreeExperiments(f);
  WindowCaller caller(main.get());
  for (const std::string& path : {f.Wdb, f.Sdb}) {
    bool ok = false;
    OpenDataFile(&caller, path, ok);
    ASSERT_TRUE(ok) << path;
    std::filesystem::copy_file(path, path + ".theirs");
  }
  QMdiSubWindow* weatherFrame = main->FindChild(DataFileCaption(DataFileKind::Weather, f.Wdb));
  ASSERT_NE(weatherFrame, nullptr);
  QPointer<frmWeather> weather = qobject_cast<frmWeather*>(weatherFrame->widget());
  ASSERT_NE(weather, nullptr);
  ASSERT_TRUE(weather->Dc_Stations->HasRecordset());
  frmListExp* list = ListWithAllSelected(f);
  ASSERT_NE(list, nullptr);
  f.Ui.messages.clear();

  bool replaced = false;
  bool letGoDuring = false;  // the weather window let go of its file before the batch's end
  f.Ui.onDoEvents = [&] {
    if (!replaced) {
      replaced = true;
      for (const std::string& path : {f.Wdb, f.Sdb}) {
        std::filesystem::rename(path, path + ".mine");
        std::filesystem::copy_file(path + ".theirs", path);
      }
    }
    letGoDuring = letGoDuring || (weather && !weather->Dc_Stations->HasRecordset());
  };
  f.Ui.answers = {ui::Answer::Yes};
  Click(list->cmdRun);
  f.Ui.onDoEvents = nullptr;
  ASSERT_TRUE(replaced);
  EXPECT_TRUE(letGoDuring);
  std::vector<std::string> told;
  for (const auto& m : f.Ui.messages) told.push_back(m.text);
  EXPECT_EQ(told,
            (std::vector<std::string>{"You have selected to run 3 experiments.  Do you want to "
                                      "continue?",
                                      ReplacedWords("soil", f.Sdb), ReplacedWords("weather", f.Wdb)}));
  for (double id : ids) EXPECT_EQ(Days(f, id), 53) << IdText(id);
  // The batch over, the window shows the file at the name.
  Flush();
  Flush();
  ASSERT_TRUE(weather);
  EXPECT_TRUE(weather->Dc_Stations->HasRecordset());
  EXPECT_FALSE(weather->Dc_Stations->FileLeftItsName());
  EndRunWindows();
}

// The stop button of a status window left shown stops a batch while it
// checks its experiments: nothing runs, every experiment keeps its old
// results, and the window says the run was cancelled.
TEST_F(RerunTest, TheStopButtonStopsABatchDuringItsChecks) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  crop::test::RunFiles f("stopchecks");
  const std::vector<double> ids = ThreeExperiments(f);
  RunOne(f, ids[0]);  // shows the status window, which stays
  const long before = Days(f, ids[0]);
  ASSERT_GT(before, 0);
  frmListExp* list = ListWithAllSelected(f);
  ASSERT_NE(list, nullptr);
  FrmStatus* form = StatusForm();
  ASSERT_NE(form, nullptr);
  bool offered = false, pressed = false;
  f.Ui.onDoEvents = [&] {
    if (pressed || !StatusWindow().Caption().starts_with(" Checking experiment 2")) return;
    offered = form->CmdCancelRun->isEnabled();
    if (!offered) return;
    pressed = true;
    Click(form->CmdCancelRun);
  };
  f.Ui.answers = {ui::Answer::Yes};
  Click(list->cmdRun);
  f.Ui.onDoEvents = nullptr;
  Flush();
  EXPECT_TRUE(offered) << "the stop button was off during the checks";
  ASSERT_TRUE(pressed);
  EXPECT_EQ(Days(f, ids[0]), before);
  EXPECT_EQ(Days(f, ids[1]), 0);
  EXPECT_EQ(Days(f, ids[2]), 0);
  EXPECT_EQ(StatusWindow().Caption(), " Run cancelled before completion.");
  EXPECT_FALSE(form->CmdCancelRun->isEnabled());
  EXPECT_TRUE(form->cmdClose->isEnabled());
  EXPECT_EQ(main->FindChild("Results"), nullptr);
  EndRunWindows();
}

// During a batch the user clicks into the editor of its first experiment
// (the click is held while the batch goes on): at the batch's end that
// editor is the active window, in front of the results window the batch
// opened, and the close key pressed the moment the batch has ended closes
// it, not the results window.
TEST_F(RerunTest, TheWindowClickedDuringABatchIsTheOneActiveAtItsEnd) {
  OpenActiveMainWithBatchWindows();
  if (HasFatalFailure()) return;
  crop::test::RunFiles f("clickedduring");
  const std::vector<double> ids = ThreeExperiments(f);
  frmListExp* list = ListWithAllSelected(f);
  ASSERT_NE(list, nullptr);
  QPointer<frmExp> clicked;
  f.Ui.onDoEvents = [&] {
    if (clicked || !crop::RunIsActive()) return;
    clicked = qobject_cast<frmExp*>(ExpListHooks().findEditor(f.Xdb, IdText(ids[0])));
    if (clicked) Click(clicked->Text1[TitleBox]);
  };
  f.Ui.answers = {ui::Answer::Yes};
  Click(list->cmdRun);
  f.Ui.onDoEvents = nullptr;
  ASSERT_TRUE(clicked);
  QMdiSubWindow* results = main->FindChild("Results");
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(main->mdiArea()->activeSubWindow(), FrameOf(clicked));
  QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : main.get();
  KeyClick(keys, Qt::Key_W, Qt::ControlModifier);
  Flush();
  EXPECT_FALSE(clicked && clicked->isVisible()) << "the editor clicked stayed";
  EXPECT_EQ(main->FindChild("Results"), results);
  for (double id : ids) EXPECT_EQ(Days(f, id), 53);
  EndRunWindows();
}

// The results window a batch opens in front at its end has the keyboard in
// its tree of fields: the Spaces the user presses next (typed ahead during
// the batch) neither close it nor run the batch again.
TEST_F(RerunTest, SpacesAfterABatchLeaveItsResultsWindowOpen) {
  OpenActiveMainWithBatchWindows();
  if (HasFatalFailure()) return;
  crop::test::RunFiles f("spacesafterbatch");
  ThreeExperiments(f);
  frmListExp* list = ListWithAllSelected(f);
  ASSERT_NE(list, nullptr);
  f.Ui.answers = {ui::Answer::Yes};
  Click(list->cmdRun, Qt::LeftButton);
  Flush();
  ASSERT_EQ(f.Ui.messages.size(), 1u);
  QPointer<QMdiSubWindow> results = main->mdiArea()->activeSubWindow();
  ASSERT_TRUE(results);
  auto* window = qobject_cast<frmResults*>(results->widget());
  ASSERT_NE(window, nullptr) << "the results window is not in front";
  EXPECT_EQ(QApplication::focusWidget(), window->trvinfo);
  for (int press = 0; press < 2; ++press) {
    KeyClick(QApplication::focusWidget(), Qt::Key_Space);
    Flush();
  }
  EXPECT_TRUE(results) << "a Space closed the results window";
  EXPECT_EQ(main->mdiArea()->activeSubWindow(), results);
  EXPECT_EQ(f.Ui.messages.size(), 1u) << "a Space ran the batch again";
}

// While a run of several checks its experiments, the status window an
// earlier run left shown tells the batch's checks, with the batch's own log:
// never " Validation completed." over the earlier run's lines, and of its
// buttons only the stop button offered. It stays in front of the editors the
// checks open, also after F1 pressed during the first check (the help the
// user asked for comes forward over it).
TEST_F(RerunTest, ABatchsChecksShowTheBatchNotAnEarlierRun) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  WriteFile(prog + "/KELVO.rtf", "{\\rtf1 [Experiment List] Help of Kelvo.\\par}");
  crop::test::RunFiles f("checksshown");
  const std::vector<double> ids = ThreeExperiments(f);
  RunOne(f, ids[2]);
  Flush();
  ASSERT_TRUE(StatusWindow().Visible());
  for (const bool helpKey : {false, true}) {
    SCOPED_TRACE(helpKey ? "F1 during the first check" : "nothing pressed");
    frmListExp* list = ListWithAllSelected(f);
    ASSERT_NE(list, nullptr);
    // What the status window shows while each experiment is checked and as
    // its check ends, and that it is in front of the windows the checks open.
    std::vector<std::string> captions;
    bool earlierLines = false, offered = false, stopOffered = true, covered = false;
    auto look = [&] {
      const RunStatus& w = StatusWindow();
      captions.push_back(w.Caption());
      // The status window is drawn over every other child window but the
      // help the user asked for: over the editor each check opens.
      QMdiSubWindow* top = nullptr;
      for (QMdiSubWindow* sub : main->mdiArea()->subWindowList(QMdiArea::StackingOrder))
        if (sub->isVisible() && !sub->isMinimized() && sub->windowTitle() != "Help") top = sub;
      covered = covered || !StatusForm() || top != FrameOf(StatusForm());
      const std::vector<std::string>& events = w.ListEvents();
      earlierLines = earlierLines || !events.empty();
      stopOffered = stopOffered && w.GetButton(StatusButton::CmdCancelRun).Enabled;
      for (StatusButton b :
           {StatusButton::cmdViewResults, StatusButton::cmdSaveAs, StatusButton::cmdPrint})
        offered = offered || w.GetButton(b).Enabled;
    };
    bool checking = false, pressed = false;
    ExperimentListHooks& hooks = ExpListHooks();
    const auto check = hooks.checkEditor;
    hooks.checkEditor = [&](QWidget* editor, std::string& why) {
      checking = true;
      const bool passed = check(editor, why);
      checking = false;
      look();
      return passed;
    };
    f.Ui.onDoEvents = [&] {
      if (checking && helpKey && !pressed) {
        pressed = true;
        KeyClick(main.get(), Qt::Key_F1);
      }
      QCoreApplication::processEvents();
      if (checking) look();
    };
    f.Ui.answers = {ui::Answer::Yes};
    Click(list->cmdRun);
    f.Ui.onDoEvents = nullptr;
    hooks.checkEditor = check;
    Flush();

    EXPECT_EQ(pressed, helpKey);
    if (helpKey) { EXPECT_NE(main->FindChild("Help"), nullptr); }
    ASSERT_FALSE(captions.empty());
    for (const std::string& caption : captions)
      EXPECT_EQ(caption.rfind(" Checking experiment ", 0), 0u) << caption;
    EXPECT_NE(std::find(captions.begin(), captions.end(), " Checking experiment 2 of 3: Second..."),
              captions.end());
    EXPECT_FALSE(earlierLines) << "the earlier run's log under the batch's checks";
    EXPECT_FALSE(offered);
    EXPECT_TRUE(stopOffered) << "the stop button was off during the checks";
    EXPECT_FALSE(covered) << "a window the checks opened covered the status window";
    for (double id : ids) EXPECT_EQ(Days(f, id), 53);
    // The windows the batch opened go; the status window stays for the next.
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
      if (!StatusForm() || sub != FrameOf(StatusForm())) sub->close();
    Flush();
  }
  EndRunWindows();
}

// "View results..." after a run that ended before it wrote any results (its
// weather missing) says so before it shows what the results file held from
// the run before; after a run that wrote some days before its fatal error,
// those days are shown without a word; when the file holds no results of
// the experiment at all, the results window alone says so.
TEST_F(RerunTest, ViewResultsSaysWhenTheRunWroteNoResults) {
  OpenMainWithRunWindows();
  crop::test::RunFiles f("viewfatal");
  const std::vector<double> ids = ThreeExperiments(f);
  RunOne(f, ids[0]);
  ASSERT_EQ(Days(f, ids[0]), 53);
  const struct {
    const char* name;
    const char* weather;  // what becomes of the weather before the run
    bool told;
    long days;  // the first experiment's daily rows after the run
  } cases[] = {
      {"no weather at all", "DELETE FROM [Weather]", true, 53},
      {"no maximum temperature on the last day",
       "UPDATE [Weather] SET [TMAX] = NULL WHERE [Year] = 2001 AND [DOY] = 365", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) != "no weather at all") f.AddWeather(2001, 2001);
    f.Exec(f.Wdb, c.weather);
    f.Exec(f.Xdb, "UPDATE [Experiments] SET [Frop] = 5");  // 73 daily rows when whole
    RunOne(f, ids[0]);
    Flush();
    EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
    if (c.days > 0) {
      EXPECT_EQ(Days(f, ids[0]), c.days) << "the old results are kept";
    } else {
      EXPECT_GT(Days(f, ids[0]), 53) << "the run's own days replace them";
    }
    f.Ui.messages.clear();
    FrmStatus* status = StatusForm();
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(status->cmdViewResults->isEnabled());
    Click(status->cmdViewResults, Qt::LeftButton);
    Flush();
    std::vector<std::string> told;
    for (const auto& m : f.Ui.messages) told.push_back(m.text);
    EXPECT_EQ(told, c.told ? std::vector<std::string>{kRunWroteNoResultsMessage}
                           : std::vector<std::string>{});
    EXPECT_NE(main->FindChild("Results: First"), nullptr);
    main->mdiArea()->closeAllSubWindows();
    Flush();
  }
  // An experiment that never had results: the one message that fits, the
  // results window's own.
  f.Exec(f.Wdb, "DELETE FROM [Weather]");
  ASSERT_EQ(Days(f, ids[1]), 0);
  RunOne(f, ids[1]);
  Flush();
  EXPECT_EQ(StatusWindow().Caption(), " Run terminated with fatal error.");
  f.Ui.messages.clear();
  ASSERT_NE(StatusForm(), nullptr);
  Click(StatusForm()->cmdViewResults, Qt::LeftButton);
  Flush();
  std::vector<std::string> told;
  for (const auto& m : f.Ui.messages) told.push_back(m.text);
  EXPECT_EQ(told, std::vector<std::string>{"There are no results for the current experiment, you "
                                           "need to run the experiment first."});
  EndRunWindows();
}

// An editor's Run and Validate... and the soil builder's Build Soil that
// reach their windows between two runs of a batch (pressed by the batch's own
// step here: a press of the user's while the batch lets events run reaches
// nothing) are refused with the run-in-progress message: nothing runs inside
// the batch, and its log keeps the first experiment's lines.
TEST_F(RerunTest, RunsValidationsAndBuildsStartedDuringABatchAreRefused) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  InstallSoilEditor();
  crop::test::RunFiles f("startsduringbatch");
  const std::vector<double> ids = ThreeExperiments(f);
  // The runs end with a fatal error on their last day: lines that a run or
  // a log started within the batch would take away.
  f.Exec(f.Wdb, "UPDATE [Weather] SET [TMAX] = NULL WHERE [Year] = 2001 AND [DOY] = 365");

  // The soil builder, opened from the soil file's editor, with a soil typed
  // in, ready to build.
  bool shown = false;
  ShowSoilInForm(f.Sdb, "", shown);
  QMdiSubWindow* soilsSub = main->FindChild(DataFileCaption(DataFileKind::Soil, f.Sdb));
  ASSERT_NE(soilsSub, nullptr);
  Click(qobject_cast<frmSoils*>(soilsSub->widget())->cmdExpert_Soil_Builder,
        Qt::LeftButton);
  Flush();
  QMdiSubWindow* builderSub = main->FindChild("Expert Soil Builder");
  ASSERT_NE(builderSub, nullptr);
  auto* builder = qobject_cast<frmBuildSoil*>(builderSub->widget());
  Click(builder->cmdAddSoil, Qt::LeftButton);
  QApplication::processEvents();
  TypeInto(builder->Dg_SBase, 0, "SoilID", "NEW1");
  const std::string soils = Bytes(f.Sdb);

  // The user's own editor of the third experiment, open beside the list.
  ASSERT_NE(OpenFromList(ListOf(f), 2, f, ids[2]), nullptr);
  frmListExp* list = ListWithAllSelected(f);
  ASSERT_NE(list, nullptr);
  // Before the second experiment's run: the third's editor and the builder
  // are clicked.
  ExperimentListHooks& hooks = ExpListHooks();
  const auto runChecked = hooks.runCheckedEditor;
  int runs = 0;
  std::vector<std::string> eventsBefore;
  hooks.runCheckedEditor = [&](QWidget* editor, std::string& why) {
    if (++runs == 2) {
      eventsBefore = StatusWindow().ListEvents();
      auto* third = qobject_cast<frmExp*>(hooks.findEditor(f.Xdb, IdText(ids[2])));
      EXPECT_NE(third, nullptr);
      if (third) {
        EXPECT_TRUE(third->cmdRun->isEnabled());
        Click(third->cmdRun, Qt::LeftButton);
        Click(third->cmdValidateExp, Qt::LeftButton);
      }
      EXPECT_TRUE(builder->cmdOK->isEnabled());
      Click(builder->cmdOK, Qt::LeftButton);
      EXPECT_EQ(StatusWindow().ListEvents(), eventsBefore);
    }
    return runChecked(editor, why);
  };
  f.Ui.messages.clear();
  f.Ui.answers = {ui::Answer::Yes};
  Click(list->cmdRun, Qt::LeftButton);
  Flush();

  EXPECT_EQ(runs, 3);
  std::vector<std::string> texts;
  for (const auto& m : f.Ui.messages) texts.push_back(m.text);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), crop::kRunInProgressMessage), 3);
  const std::vector<std::string>& events = StatusWindow().ListEvents();
  for (const char* title : {"Experiment: First", "Experiment: Second", "Experiment: Third"})
    EXPECT_EQ(std::count(events.begin(), events.end(), title), 1) << title;
  ASSERT_FALSE(eventsBefore.empty());
  EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + eventsBefore.size()),
            eventsBefore);
  const std::vector<std::string>& errors = StatusWindow().ListError();
  EXPECT_NE(std::find(errors.begin(), errors.end(), "Experiment: First"), errors.end());
  EXPECT_EQ(Bytes(f.Sdb), soils) << "nothing was built";
  for (double id : ids) EXPECT_GT(Days(f, id), 0);

  EndRunWindows();
}

// A Cancel belongs to the run shown when it was pressed. Pressed as a run of
// several ends, the click is delivered a moment late, when the next
// experiment's run has begun: its press and release both queued before that
// run began, or the release coming once it has begun. Neither cancels the
// next run: it runs whole, shown running (its Cancel on, its X off) while it
// goes, and keeps its old results until its new ones are written. Pressed
// during a run, Cancel ends that run after the day under way, its whole days
// kept, and the batch goes on.
TEST_F(RerunTest, ACancelEndsTheRunShownWhenItWasPressedAndNoOther) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  const double savedSeconds = crop::ResultsCommitSeconds;
  crop::ResultsCommitSeconds = 1e9;  // a run's results are committed at its end
  const struct {
    const char* name;
    int pressDay;            // day of the first run on which Cancel is pressed; 0: its last
    bool releasedInNextRun;  // the release comes once the next run has begun
    long firstDays;          // the first experiment's daily rows after the batch
  } cases[] = {
      {"click queued", 0, false, 73},
      {"released in the next run", 0, true, 73},
      // Output every 5 days from day 1: days 1, 6, ..., 101.
      {"pressed on day 100", 100, false, 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    crop::test::RunFiles f(std::string("cancelbelongs") + std::to_string(c.pressDay) +
                           (c.releasedInNextRun ? "release" : "click"));
    const std::vector<double> ids = ThreeExperiments(f);
    for (double id : ids) RunOne(f, id);
    ASSERT_EQ(Days(f, ids[1]), 53);
    const long seasonal =
        f.Count("SELECT COUNT(*) FROM [Results_Seasonal] WHERE [ExpID] = " + IdText(ids[1]));
    ASSERT_GT(seasonal, 0);
    f.Exec(f.Xdb, "UPDATE [Experiments] SET [Frop] = 5");
    frmListExp* list = ListWithAllSelected(f);
    ASSERT_NE(list, nullptr);

    // The status window's Cancel, pressed and released by the mouse; the
    // events wait in the queue until the program next lets events run.
    f.Ui.onDoEvents = [] { QCoreApplication::processEvents(); };
    bool pressed = false, released = false, secondSeen = false;
    long oldDaysWhileSecondRuns = -1;
    crop::SetDayObserver([&](const crop::RunContext& r) {
      FrmStatus* status = StatusForm();
      if (!status) return;
      const bool pressDay = c.pressDay > 0 ? r.cDay == c.pressDay
                                           : CurrentDate.DateValue + 1 >= r.EndDate.DateValue;
      if (r.ExpID == ids[0] && pressDay && !pressed) {
        EXPECT_TRUE(status->CmdCancelRun->isEnabled());
        QueuePress(status->CmdCancelRun);
        if (!c.releasedInNextRun) QueueRelease(status->CmdCancelRun);
        pressed = true;
      } else if (r.ExpID == ids[1] && r.cDay == 1 && c.releasedInNextRun) {
        QueueRelease(status->CmdCancelRun);
        released = true;
      } else if (r.ExpID == ids[1] && r.cDay == 3) {
        // The queued events have been delivered by now.
        secondSeen = true;
        EXPECT_TRUE(status->CmdCancelRun->isEnabled());
        EXPECT_FALSE(status->cmdClose->isEnabled());
        EXPECT_TRUE(RunInProgress);
        oldDaysWhileSecondRuns = Days(f, ids[1]);
      }
    });
    f.Ui.messages.clear();
    f.Ui.answers = {ui::Answer::Yes};
    Click(list->cmdRun, Qt::LeftButton);
    crop::SetDayObserver(nullptr);
    f.Ui.onDoEvents = nullptr;
    Flush();

    ASSERT_TRUE(pressed);
    EXPECT_EQ(released, c.releasedInNextRun);
    EXPECT_TRUE(secondSeen);
    EXPECT_EQ(oldDaysWhileSecondRuns, 53) << "the old results stay until the new ones are written";
    EXPECT_EQ(Days(f, ids[0]), c.firstDays);
    for (double id : {ids[1], ids[2]}) EXPECT_EQ(Days(f, id), 73) << IdText(id);
    EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Seasonal] WHERE [ExpID] = " + IdText(ids[1])),
              seasonal);
    const std::vector<std::string>& events = StatusWindow().ListEvents();
    auto lines = [&](const char* start) {
      return std::count_if(events.begin(), events.end(),
                           [&](const std::string& e) { return e.rfind(start, 0) == 0; });
    };
    const bool firstCancelled = c.pressDay > 0;
    EXPECT_EQ(lines("Run completed: "), firstCancelled ? 2 : 3);
    EXPECT_EQ(lines("Run cancelled before completion: "), firstCancelled ? 1 : 0);
    CloseStatusWindow();
    main->mdiArea()->closeAllSubWindows();
    Flush();
  }
  crop::ResultsCommitSeconds = savedSeconds;
  EndRunWindows();
}

// A Cancel pressed while the status window shows no run or checks going on
// stops nothing: pressed as a run's last day is written, and whenever the
// window shows the run before as ended (or the checks as done) while the
// next run has not begun. Each press, with the mouse or with Space, is
// handled when the program next lets events run, as a real press is. The
// window offers its Cancel only while it shows a run or the checks at work,
// and from its first day a run reads nothing of the run before in the time
// label. Every run completes whole.
TEST_F(RerunTest, ACancelPressedWhileNoRunIsShownStopsNothing) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  for (const bool space : {false, true}) {
    SCOPED_TRACE(space ? "Space" : "mouse");
    crop::test::RunFiles f(space ? "nocancelspace" : "nocancelclick");
    const std::vector<double> ids = ThreeExperiments(f);
    for (double id : ids) RunOne(f, id);
    const long seasonal = f.Count("SELECT COUNT(*) FROM [Results_Seasonal]");
    ASSERT_GT(seasonal, 0);
    f.Exec(f.Xdb, "UPDATE [Experiments] SET [Frop] = 5");  // 73 daily rows instead of 53
    frmListExp* list = ListWithAllSelected(f);
    ASSERT_NE(list, nullptr);

    int presses = 0;
    bool pressNext = false;  // the user presses before the program next lets events run
    // The checks at work: shown, and the last one not yet ended.
    std::size_t checked = 0;
    ExperimentListHooks& hooks = ExpListHooks();
    const auto check = hooks.checkEditor;
    hooks.checkEditor = [&](QWidget* editor, std::string& why) {
      const bool passed = check(editor, why);
      ++checked;
      return passed;
    };
    f.Ui.onDoEvents = [&] {
      FrmStatus* status = StatusForm();
      if (pressNext && status) {
        if (space)
          KeyClick(status->CmdCancelRun, Qt::Key_Space);
        else
          Click(status->CmdCancelRun, Qt::LeftButton);
        ++presses;
      }
      pressNext = false;
      QCoreApplication::processEvents();
      if (!status || !crop::RunsGoOn()) return;
      // What the window shows now, until the program next lets events run.
      const RunStatus& w = StatusWindow();
      const bool checking =
          w.Caption().rfind(" Checking experiment ", 0) == 0 && checked < ids.size();
      const bool stopShown = w.Caption().rfind(" Running ", 0) == 0 || checking;
      EXPECT_TRUE(stopShown || !w.GetButton(StatusButton::CmdCancelRun).Enabled)
          << "Cancel offered under \"" << w.Caption() << "\"";
      pressNext = !stopShown;
    };
    crop::SetDayObserver([&](const crop::RunContext& r) {
      if (r.cDay == 1) {
        EXPECT_EQ(StatusWindow().Label(StatusLabel::lblTime), "")
            << "the first day of " << IdText(r.ExpID);
      }
      if (CurrentDate.DateValue + 1 >= r.EndDate.DateValue) pressNext = true;
    });
    f.Ui.answers = {ui::Answer::Yes};
    Click(list->cmdRun, Qt::LeftButton);
    crop::SetDayObserver(nullptr);
    f.Ui.onDoEvents = nullptr;
    hooks.checkEditor = check;
    Flush();

    EXPECT_GE(presses, 2);
    for (double id : ids) EXPECT_EQ(Days(f, id), 73) << IdText(id);
    EXPECT_EQ(f.Count("SELECT COUNT(*) FROM [Results_Seasonal]"), seasonal);
    const std::vector<std::string>& events = StatusWindow().ListEvents();
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.rfind("Run completed: ", 0) == 0; }),
              3);
    CloseStatusWindow();
    main->mdiArea()->closeAllSubWindows();
    Flush();
  }
  EndRunWindows();
}

// File > Exit (F12) during a batch ends it after the run shown when it was
// pressed: that run completes whole, and the experiments after it keep their
// old results. Pressed as the first run's last day is written, the key is
// handled only once that run has ended: the second run, not yet shown, does
// not begin.
struct ExitCase {
  const char* name;
  int pressDay;  // day of the first run on which F12 is pressed; 0: its last
};
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ExitDuringABatch : public RerunTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitDuringABatch, EndsItAfterTheRunShown) {
  OpenActiveMainWithBatchWindows();
  if (HasFatalFailure()) return;
  crop::test::RunFiles f("exitbatch");
  const std::vector<double> ids = ThreeExperiments(f);
  for (double id : ids) RunOne(f, id);
  f.Exec(f.Xdb, "UPDATE [Experiments] SET [Frop] = 5");  // 73 daily rows instead of 53
  frmListExp* list = ListWithAllSelected(f);
  ASSERT_NE(list, nullptr);

  bool pressNext = false, pressed = false;
  f.Ui.onDoEvents = [&] {
    if (pressNext) KeyClick(main.get(), Qt::Key_F12);
    pressed = pressed || pressNext;
    pressNext = false;
    QCoreApplication::processEvents();
  };
  crop::SetDayObserver([&](const crop::RunContext& r) {
    const int day = GetParam().pressDay;
    if (r.ExpID == ids[0] &&
        (day > 0 ? r.cDay == day : CurrentDate.DateValue + 1 >= r.EndDate.DateValue))
      pressNext = true;
  });
  f.Ui.answers = {ui::Answer::Yes};
  Click(list->cmdRun, Qt::LeftButton);
  crop::SetDayObserver(nullptr);
  f.Ui.onDoEvents = nullptr;
  Flush();

  ASSERT_TRUE(pressed);
  EXPECT_FALSE(main->isVisible());
  EXPECT_EQ(Days(f, ids[0]), 73);
  EXPECT_EQ(Days(f, ids[1]), 53);
  EXPECT_EQ(Days(f, ids[2]), 53);
  EndRunWindows();
}

INSTANTIATE_TEST_SUITE_P(Moments, ExitDuringABatch,
                         ::testing::Values(ExitCase{"DuringTheFirstRun", 50},
                                           ExitCase{"AsItsLastDayIsWritten", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The program ended with F12 during a batch, as Kelvo ends (its own
// application, gone at the end of its main()): it ends without an error,
// and nothing touches the windows after the application has gone, which Qt
// would tell on the error output.
TEST(ProgramEnd, AnExitDuringABatchLeavesNothingForAfterTheApplication) {
  TempDir work;
  QProcess child;
  child.setProcessChannelMode(QProcess::SeparateChannels);
  child.start(KELVO_EXIT_CHILD, {QString::fromStdString(work.path.string())});
  ASSERT_TRUE(child.waitForFinished(180000)) << "the program did not end";
  const std::string errors = child.readAllStandardError().toStdString();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << errors;
  EXPECT_EQ(errors.find("Must construct"), std::string::npos) << errors;
}

// While a batch runs the user works in another program: the window the user
// activated there keeps the keyboard to the batch's end, and what is typed
// goes there. The status window shown for each experiment and the editors
// the batch opens to check them come forward inside the main window only,
// also where the area shows a maximised window. The same batch run again
// while Kelvo is the active program brings its status window forward with
// the keyboard, as before.
TEST_F(RerunTest, ABatchLeavesTheKeyboardWithTheProgramTheUserChose) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  crop::test::RunFiles f("keyboard");
  ThreeExperiments(f);

  // Another program's window, with a box to type into.
  QWidget other;
  other.setWindowTitle("Another program");
  auto* typed = new QLineEdit(&other);
  other.show();
  typed->setFocus();

  ExperimentListHooks& hooks = ExpListHooks();
  const auto check = hooks.checkEditor;
  for (const bool maximised : {false, true}) {
    SCOPED_TRACE(maximised ? "the list maximised" : "the list at its normal size");
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    frmListExp* list = ListWithAllSelected(f);
    ASSERT_NE(list, nullptr);
    if (maximised) FrameOf(list)->showMaximized();
    Flush();
    bool left = false;
    // As the batch checks its first experiment, the user goes to the other
    // program.
    hooks.checkEditor = [&](QWidget* editor, std::string& why) {
      if (!left) {
        other.activateWindow();
        left = QTest::qWaitForWindowActive(&other);
      }
      return check(editor, why);
    };
    f.Ui.answers = {ui::Answer::Yes};
    Click(list->cmdRun, Qt::LeftButton);
    Flush();
    ASSERT_TRUE(left);
    for (int k = 0; k < 3; ++k) EXPECT_GT(Days(f, f.ExpID + k), 0);
    ASSERT_NE(StatusForm(), nullptr);
    EXPECT_EQ(QApplication::activeWindow(), &other);
    typed->clear();
    KeyClicks(QApplication::focusWidget(), "Walk");
    EXPECT_EQ(typed->text(), "Walk");
  }

  // Back in Kelvo, the same batch: the status window comes forward, active
  // with the main window.
  hooks.checkEditor = check;
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  frmListExp* list = ListWithAllSelected(f);
  ASSERT_NE(list, nullptr);
  // After each run, the status window is in front with the keyboard.
  int inFront = 0;
  hooks.runCheckedEditor = [&, run = hooks.runCheckedEditor](QWidget* editor, std::string& why) {
    const bool ran = run(editor, why);
    QApplication::processEvents();
    QWidget* status = StatusForm() ? FrameOf(StatusForm()) : nullptr;
    if (status && main->mdiArea()->activeSubWindow() == status &&
        QApplication::activeWindow() == main.get() &&
        status->isAncestorOf(QApplication::focusWidget()))
      ++inFront;
    return ran;
  };
  f.Ui.answers = {ui::Answer::Yes};
  Click(list->cmdRun, Qt::LeftButton);
  Flush();
  EXPECT_EQ(inFront, 3);
  EXPECT_EQ(QApplication::activeWindow(), main.get());

  EndRunWindows();
}

// A validation starts its own log whatever a run left in the status
// window (finished, ended by a fatal error, or refused because another run
// writes its results file): Validate... in another experiment's editor
// shows only its own lines and counts.
TEST_F(RerunTest, AValidationStartsItsOwnLogAfterAnyRun) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  const struct {
    const char* name;
    const char* weather;  // SQL on the weather file before the run
    bool claimed;         // another run writes the results file
  } cases[] = {
      {"finished", "", false},
      {"fatal", "UPDATE [Weather] SET [TMAX] = NULL WHERE [Year] = 2001 AND [DOY] = 3", false},
      {"refused", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    crop::test::RunFiles f(std::string("validateafter") + c.name);
    const std::vector<double> ids = ThreeExperiments(f);
    if (*c.weather) f.Exec(f.Wdb, c.weather);
    {
      std::string why;
      std::unique_ptr<db::WriterClaim> claim;
      if (c.claimed) claim = db::WriterClaim::TryClaim(f.Rdb, why);
      RunOne(f, ids[0]);
    }
    FrmStatus* status = StatusForm();
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(StatusWindow().ListEvents().front(), "Experiment: First");
    if (*c.weather || c.claimed) {
      ASSERT_FALSE(StatusWindow().ListError().empty());
    }

    frmListExp* list = ListWithAllSelected(f);
    ASSERT_NE(list, nullptr);
    frmExp* second = OpenFromList(list, 1, f, ids[1]);
    ASSERT_NE(second, nullptr);
    f.Ui.messages.clear();
    Click(second->cmdValidateExp, Qt::LeftButton);
    Flush();
    const std::vector<std::string> events = Lines(status->ListEvents);
    EXPECT_EQ(StatusWindow().Caption(), " Validation completed.")
        << (f.Ui.messages.empty() ? "" : f.Ui.messages.back().text) << events.back();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().rfind("Validating soil ", 0), 0u) << events.front();
    for (const std::string& line : events)
      EXPECT_EQ(line.find("Experiment: First"), std::string::npos) << line;
    const std::vector<std::string> warnings = Lines(status->ListError);
    for (const std::string& line : warnings) EXPECT_EQ(line.find("FATAL"), std::string::npos) << line;
    EXPECT_EQ(StatusWindow().Label(StatusLabel::lblNumErrors), "0");
    EXPECT_EQ(StatusWindow().Label(StatusLabel::lblNumWarnings), std::to_string(warnings.size()));
    CloseStatusWindow();
    main->mdiArea()->closeAllSubWindows();
    Flush();
  }
  EndRunWindows();
}

// The list's Run, with the editors not open, of experiments whose soil or
// station no file holds: alone or in a run of several, each refusal is one
// message box (the editor opened for the run says nothing of it at its
// load; its check says it), and a run of several logs that same text.
TEST_F(RerunTest, ARefusedRunIsToldInOneMessageBox) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  const struct {
    const char* name;
    const char* field;  // the id made one no file holds, of the second experiment
    const char* refusal;
    bool all;  // the three run together, else the second alone
  } cases[] = {
      {"single", "StationID",
       "The specified weather station 'NOST' was not found.  Please identify the weather file "
       "to use by opening the weather file with the specified station.",
       false},
      {"batch", "SoilID",
       "The specified soil id 'NOST' was not found.  Please identify the  soil file to use by "
       "opening the soil file with the specified id.",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    crop::test::RunFiles f(std::string("refusedonce") + c.name);
    const std::vector<double> ids = ThreeExperiments(f);
    f.Exec(f.Xdb, std::string("UPDATE [Experiments] SET [") + c.field + "] = 'NOST' WHERE [ExpID] = ?",
           {db::Value(ids[1])});
    frmListExp* list = ListWithAllSelected(f);
    ASSERT_NE(list, nullptr);
    if (!c.all) Select(list, 1);
    f.Ui.messages.clear();
    f.Ui.answers = {ui::Answer::Yes};
    Click(list->cmdRun, Qt::LeftButton);
    Flush();
    std::vector<std::string> texts;
    for (const auto& m : f.Ui.messages) texts.push_back(m.text);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), c.refusal), 1) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts.size(), c.all ? 2u : 1u) << ::testing::PrintToString(texts);
    // The editor stays open, its file label empty.
    auto* second = qobject_cast<frmExp*>(ExpListHooks().findEditor(f.Xdb, IdText(ids[1])));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE((c.all ? second->lblSdbFile : second->lblWdbFile)->text().isEmpty());
    if (c.all) {
      const std::vector<std::string>& events = StatusWindow().ListEvents();
      EXPECT_EQ(std::count(events.begin(), events.end(), std::string("Run refused: ") + c.refusal), 1);
      for (double id : {ids[0], ids[2]}) EXPECT_GT(Days(f, id), 0);
    }
    EXPECT_EQ(Days(f, ids[1]), 0);
    // Opened by the user, an editor still says at its load that the id is
    // found nowhere; its Run says it again, once.
    FrameOf(second)->close();
    Flush();
    Select(list, 1);
    f.Ui.messages.clear();
    Click(list->cmdOpenExp, Qt::LeftButton);
    Flush();
    second = qobject_cast<frmExp*>(ExpListHooks().findEditor(f.Xdb, IdText(ids[1])));
    ASSERT_NE(second, nullptr);
    Click(second->cmdRun, Qt::LeftButton);
    Flush();
    texts.clear();
    for (const auto& m : f.Ui.messages) texts.push_back(m.text);
    EXPECT_EQ(texts, std::vector<std::string>(2, c.refusal));
    CloseStatusWindow();
    main->mdiArea()->closeAllSubWindows();
    Flush();
  }
  EndRunWindows();
}

// An experiment file marked read-only, nothing changed in its editor:
// Validate... works and writes nothing; Run runs into the results file
// beside it, and when that file is read-only too, the run is refused for it,
// named as such, and the experiment file is still not written.
TEST_F(RerunTest, AReadOnlyExperimentFileIsValidatedAndRunWithoutASave) {
  OpenMainWithRunWindows();
  InstallExperimentList();
  crop::test::RunFiles f("readonlyexp");
  const std::vector<double> ids = ThreeExperiments(f);
  // Notes rows, as an import makes them.
  f.Exec(f.Xdb, "INSERT INTO [Experiments_Notes] ([ExpID], [Notes]) SELECT [ExpID], '' FROM [Experiments]");
  namespace fs = std::filesystem;
  const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(f.Xdb, readOnly);
  const std::string before = Bytes(f.Xdb);
  frmListExp* list = ListWithAllSelected(f);
  ASSERT_NE(list, nullptr);
  frmExp* editor = OpenFromList(list, 0, f, ids[0]);
  ASSERT_NE(editor, nullptr);
  auto texts = [&] {
    std::string all;
    for (const auto& m : f.Ui.messages) all += m.text + "\n";
    return all;
  };

  f.Ui.messages.clear();
  Click(editor->cmdValidateExp, Qt::LeftButton);
  Flush();
  EXPECT_EQ(texts(), "");
  EXPECT_EQ(StatusWindow().Caption(), " Validation completed.");

  Click(editor->cmdRun, Qt::LeftButton);
  Flush();
  EXPECT_EQ(texts(), "");
  EXPECT_EQ(Days(f, ids[0]), 53);

  f.Exec(f.Rdb, "DELETE FROM [Results]");
  fs::permissions(f.Rdb, readOnly);
  Click(editor->cmdRun, Qt::LeftButton);
  Flush();
  EXPECT_EQ(texts(), "");
  const std::vector<std::string>& errors = StatusWindow().ListError();
  const std::string named = "The file '" + f.Rdb + "' is read-only.";
  EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& line) {
    return line.find(named) != std::string::npos;
  })) << ::testing::PrintToString(errors);
  EXPECT_EQ(Days(f, ids[0]), 0);
  EXPECT_EQ(Bytes(f.Xdb), before) << "the experiment file was written";

  FrameOf(editor)->close();
  Flush();
  EXPECT_EQ(Bytes(f.Xdb), before) << "closing wrote the experiment file";
  fs::permissions(f.Xdb, fs::perms::owner_write, fs::perm_options::add);
  fs::permissions(f.Rdb, fs::perms::owner_write, fs::perm_options::add);
  EndRunWindows();
}

// A package made and its experiment run from its editor: neither the
// packaging nor the run leaves a file of the package open once it is done
// (only the experiment file the editor shows), so another program may
// convert the crop, soil or weather file, and no replaced file lives on
// behind this program.
TEST_F(RerunTest, PackagingAndARunOfThePackageLeaveItsFilesClosed) {
  OpenMainWithRunWindows();
  crop::test::RunFiles f("packagerun");
  f.AddWeather(2001, 2001);
  f.AddExperiment(2001, 1, 1, 7);
  AddMaize(f, f.ExpID, "Packaged");
  PackageRequest request;
  request.entries = {{"Packaged", "20260101120000", f.Xdb}};
  request.folder = f.Folder + "/out";
  request.base = "Pkg";
  std::filesystem::create_directories(request.folder);
  const PackageResult packaged = PackageExperiments(nullptr, request);
  ASSERT_TRUE(packaged.ok) << packaged.message;
  EXPECT_EQ(OpenFilesIn(request.folder), std::vector<std::string>{});

  QPointer<frmExp> editor = OpenExpEditor(request.folder + "/Pkg.Xdb", f.ExpID, "Packaged");
  ASSERT_NE(editor, nullptr);
  f.Ui.messages.clear();
  Click(editor->cmdRun, Qt::LeftButton);
  Flush();
  ASSERT_EQ(f.Count("SELECT COUNT(*) FROM [Results]"), 0);  // the source's results untouched
  {
    db::Connection results(request.folder + "/Pkg.Rdb", db::Connection::Mode::ReadOnly);
    EXPECT_EQ(results.QueryValue("SELECT COUNT(*) FROM [Results]").ToNumber(), 53)
        << (f.Ui.messages.empty() ? "" : f.Ui.messages.back().text);
  }
  std::vector<std::string> held;
  for (const std::string& file : OpenFilesIn(request.folder))
    if (file.rfind(request.folder + "/Pkg.Xdb", 0) != 0) held.push_back(file);
  EXPECT_EQ(held, std::vector<std::string>{});

  editor->close();
  delete editor.data();
  Flush();
  crop::SetUnloadResultsWindowHandler(nullptr);
  StatusHooks().openResults = nullptr;
}

}  // namespace
}  // namespace kelvo::test
