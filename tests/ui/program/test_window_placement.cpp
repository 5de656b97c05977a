// Where windows come up and which window has the area: a window made while
// another is maximised comes up whole (maximised and filling the area, or
// normal and inside it), Stats brings the statistics window forward, closing
// the active maximised window hands the area to the window the user came
// from, and the run status window's title bar shows its whole caption.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidgetItem>

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "foundation/Calendar.h"
#include "ui/common/WindowUtil.h"
#include "platform/qt/TreeView.h"
#include "support/PersonInput.h"

namespace kelvo::test {
namespace {

class WindowPlacement : public ProgramWindows {
 protected:
  QMdiSubWindow* Sub(QWidget* window) {
    return window ? qobject_cast<QMdiSubWindow*>(FrameOf(window)) : nullptr;
  }
  QRect Area() const { return main->mdiArea()->viewport()->rect(); }

  // An experiment file with one experiment, its list open.
  frmListExp* ExperimentList(const std::string& name) { return MaizeList(name); }
};

struct NewWindowCase {
  const char* name;
  std::function<QWidget*(WindowPlacement&)> make;  // makes the window, returns it
};

// Open a soil file, maximise its window, then make each other kind of
// window: each comes up maximised and filling the area (or normal, whole
// and inside it), its title bar and buttons drawn, never a maximised frame
// drawn at a small size.
TEST_F(WindowPlacement, AWindowMadeBesideAMaximisedOneComesUpWhole) {
  // A main window with room for every window's controls.
  main->showNormal();
  main->resize(1400, 1000);
  Flush();
  auto* base = OpenNew<frmSoils>("base.Sdb");
  ASSERT_NE(base, nullptr);
  frmListExp* list = nullptr;
  const NewWindowCase cases[] = {
      {"experiment file",
       [this, &list](WindowPlacement&) -> QWidget* { return list = ExperimentList("trial.Xdb"); }},
      {"File > New experiment file",
       [this](WindowPlacement&) -> QWidget* {
         ui.saveFiles.push_back(dir / "new.Xdb");
         main->NewFileFromTemplate();
         Flush();
         return Active();
       }},
      {"soil file",
       [this](WindowPlacement&) -> QWidget* {
         OpenNew<frmSoils>("b.Sdb");
         return Active();
       }},
      {"crop file", [this](WindowPlacement&) -> QWidget* { return OpenNew<frmCrops>("c.Cdb"); }},
      {"weather file",
       [this](WindowPlacement&) -> QWidget* { return OpenNew<frmWeather>("w.Wdb"); }},
      {"experiment editor",
       [this, &list](WindowPlacement&) -> QWidget* {
         return list ? OpenExpEditor(list->lblXdbFile(), 20010101000000, "Maize") : Active();
       }},
      {"measured data",
       [this, &list](WindowPlacement&) -> QWidget* {
         if (list) Click(list->cmdMsdData);
         return Active();
       }},
      {"packaging window", [](WindowPlacement&) -> QWidget* { return frmPackage::LoadAndShow(); }},
      {"View > Setup",
       [this](WindowPlacement&) -> QWidget* {
         ChooseMenuEntry(main->mnuUtilSetup);
         return main->SetupWindow();
       }},
      {"View > Crop Parameters",
       [this](WindowPlacement&) -> QWidget* {
         ChooseMenuEntry(main->mnuUtilCropPar);
         return Active();
       }},
      {"View > Results",
       [this](WindowPlacement&) -> QWidget* {
         ChooseMenuEntry(main->mnuUtilResults);
         return Active();
       }},
      {"View > Data Dictionary",
       [this](WindowPlacement&) -> QWidget* {
         ChooseMenuEntry(main->mnuUtilDataDict);
         return Active();
       }},
      {"View > Management Parameters",
       [this](WindowPlacement&) -> QWidget* {
         ChooseMenuEntry(main->mnuUtilManPar);
         return Active();
       }},
      {"File > Open...",
       [this](WindowPlacement&) -> QWidget* {
         ChooseMenuEntry(main->mnuFileOpen);
         return main->OpenFileWindow();
       }},
      {"Help > Using Kelvo",
       [this](WindowPlacement&) -> QWidget* {
         ChooseMenuEntry(main->mnuHelpKELVO);
         return Active();
       }},
      {"Help > Model documentation",
       [this](WindowPlacement&) -> QWidget* {
         ChooseMenuEntry(main->mnuHelpModelDoc);
         return Active();
       }},
      {"statistics window",
       [](WindowPlacement&) -> QWidget* {
         return frmStats::Open({{"LAI"}, [](const std::string&) {
                                  return std::vector<double>{1, 2};
                                }, ""});
       }},
      {"time chart", [](WindowPlacement&) -> QWidget* { return frmTimeChart::Open(); }},
      {"run status window",
       [](WindowPlacement&) -> QWidget* {
         StatusWindow().Show();  // as a run shows it when it starts
         Flush();
         return StatusForm();
       }},
  };
  for (const NewWindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    QMdiSubWindow* baseFrame = Sub(base);
    ShowInFront(base);
    baseFrame->showMaximized();
    Flush();
    ASSERT_TRUE(baseFrame->isMaximized());

    QWidget* window = c.make(*this);
    Flush();
    ASSERT_NE(window, nullptr);
    QMdiSubWindow* frame = Sub(window);
    ASSERT_NE(frame, nullptr) << "not a child window";
    ASSERT_NE(frame, baseFrame) << "no new window";
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->isMinimized());
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), frame);
    const QRect at = frame->geometry();
    if (frame->isMaximized()) {
      EXPECT_EQ(at, Area()) << "maximised, drawn at " << at.x() << "," << at.y() << " "
                            << at.width() << "x" << at.height() << " in an area of "
                            << Area().width() << "x" << Area().height();
    } else {
      EXPECT_TRUE(Area().contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x"
                                       << at.height();
      EXPECT_GE(at.width(), frame->minimumSizeHint().width());
      EXPECT_GE(at.height(), frame->minimumSizeHint().height());
    }
    // The window fills its frame below the title bar.
    EXPECT_TRUE(frame->rect().contains(window->geometry()));
    EXPECT_GE(window->width(), window->minimumSizeHint().width());
  }
}

// Stats of a results window when the statistics window is already open
// behind it brings that window forward and makes it active: normal when the
// area shows normal windows, maximised when the area is maximised (and the
// results window keeps its state).
TEST_F(WindowPlacement, StatsBringsTheOpenStatisticsWindowForward) {
  namespace fs = std::filesystem;
  constexpr double kExp = 20010101000000;
  auto* list = ExperimentList("trial.Xdb");
  ASSERT_NE(list, nullptr);
  const std::string xdb = list->lblXdbFile();
  const std::string rdb = dir / "trial.Rdb";
  if (!fs::exists(rdb)) fs::copy_file(prog + "/Template.Rdb", rdb);
  {
    db::Connection c(rdb);
    for (int d = 1; d <= 5; ++d)
      c.Execute("INSERT INTO [Results] ([ExpID], [RcID], [Year], [DOY], [Date], [DAP], [LAI]) "
                "VALUES (?, 1, 2001, ?, ?, ?, ?)",
                {kExp, d, DateSerial(2001, 1, 1) + d - 1, d, d * 0.1});
  }
  bool shown = false;
  OpenResults(rdb, xdb, kExp, "Maize", shown);
  ASSERT_TRUE(shown);
  auto* results = Child<frmResults>();
  ASSERT_NE(results, nullptr);
  QTreeWidgetItem* lai = results->trvinfo->NodeByKey("LAI");
  ASSERT_NE(lai, nullptr);
  results->ToggleTreeNode(lai);
  results->SSTab1->setCurrentIndex(0);
  Click(results->cmdBuildChart);
  ASSERT_TRUE(results->cmdStats->isEnabled());
  Click(results->cmdStats, Qt::LeftButton);
  Flush();
  frmStats* stats = frmStats::Find();
  ASSERT_NE(stats, nullptr);
  QMdiSubWindow* statsFrame = Sub(stats);
  QMdiSubWindow* resultsFrame = Sub(results);
  ASSERT_NE(statsFrame, nullptr);

  for (const bool maximised : {false, true}) {
    SCOPED_TRACE(maximised ? "maximised area" : "normal area");
    // The results window in front, the statistics window behind it.
    ShowInFront(results);
    if (maximised) resultsFrame->showMaximized();
    else resultsFrame->showNormal();
    Flush();
    ASSERT_EQ(Active(), results);

    Click(results->cmdStats, Qt::LeftButton);
    Flush();
    EXPECT_EQ(frmStats::Find(), stats) << "a second statistics window";
    EXPECT_EQ(Active(), stats);
    EXPECT_EQ(main->mdiArea()->subWindowList(QMdiArea::StackingOrder).back(), statsFrame);
    EXPECT_EQ(statsFrame->isMaximized(), maximised);
    EXPECT_FALSE(statsFrame->isMinimized());
    if (maximised) {
      EXPECT_EQ(statsFrame->geometry(), Area());
    }
  }
}

// Closing the active maximised window gives the area to the window the user
// came from, not to the first window made (Setup), even less when that one
// is minimised.
TEST_F(WindowPlacement, ClosingAMaximisedWindowHandsTheAreaToTheWindowBefore) {
  ChooseMenuEntry(main->mnuUtilSetup);
  QMdiSubWindow* setup = Sub(main->SetupWindow());
  ASSERT_NE(setup, nullptr);
  setup->showMinimized();
  auto* soils = OpenNew<frmSoils>("a.Sdb");
  auto* crops = OpenNew<frmCrops>("b.Cdb");
  auto* weather = OpenNew<frmWeather>("c.Wdb");
  ASSERT_TRUE(soils && crops && weather);
  Flush();

  // The user works in the soil editor, maximised, then goes to the weather
  // editor and closes it.
  ShowInFront(soils);
  Sub(soils)->showMaximized();
  Flush();
  ShowInFront(weather);
  Flush();
  ASSERT_EQ(Active(), weather);
  ASSERT_TRUE(Sub(weather)->isMaximized());
  Sub(weather)->close();
  Flush();
  EXPECT_EQ(Active(), soils);
  EXPECT_TRUE(Sub(soils)->isMaximized());
  EXPECT_TRUE(setup->isMinimized());

  // Again from the crop editor, reached through the Window menu's order of
  // use: closing it goes back to the soil editor.
  ShowInFront(crops);
  Flush();
  ASSERT_EQ(Active(), crops);
  Sub(crops)->close();
  Flush();
  EXPECT_EQ(Active(), soils);
  EXPECT_TRUE(setup->isMinimized());
}

// The title bar of the run status window draws its whole caption after a
// run that stopped early, read from what the frame paints (its own style and
// title font), and a caption too long for a frame is drawn cut, so the
// reading tells the two apart.
TEST_F(WindowPlacement, TheRunStatusCaptionIsDrawnWhole) {
  main->showNormal();
  main->resize(1024, 700);
  Flush();
  RunStatus& status = StatusWindow();
  status.Show();
  const std::string caption =
      " Run stopped early on 01-JAN-1983: weather data ended on 31-DEC-1982.";
  status.SetCaption(caption);
  Flush();
  QMdiSubWindow* frame = Sub(StatusForm());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(DrawnCaption(frame).toStdString(), frame->windowTitle().toStdString());
  EXPECT_TRUE(Area().contains(frame->geometry()));

  // The reading itself: a frame too narrow for the caption draws it cut.
  auto* narrow = new QWidget;
  narrow->setWindowTitle(QString::fromStdString(caption));
  QMdiSubWindow* sub = main->AddChild(narrow);
  sub->show();
  sub->resize(260, 200);
  Flush();
  const QString drawn = DrawnCaption(sub);
  EXPECT_FALSE(drawn.isEmpty());
  EXPECT_NE(drawn, sub->windowTitle());
  EXPECT_TRUE(sub->windowTitle().startsWith(drawn.left(5)));
  sub->close();
}

}  // namespace
}  // namespace kelvo::test
