// Every child window closed with its own close or Cancel button takes its
// frame along: no empty frame is left in the child area or listed in the
// Window menu, and the window opens again as one window.
#include <QAbstractButton>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "ui/common/WindowUtil.h"
#include "support/PersonInput.h"

namespace kelvo::test {
namespace {

// Opens child windows of the main frame the way the program does, presses each one's own close
// button and checks that nothing of the window remains in the child area or the Window menu. A
// table pairs an opener with a button caption, and one parameterised test walks it by index. The
// openers are lambdas outside the class, so the fixture passes itself to them and keeps the
// helpers they call public. A separate test follows one window through a repeated press, a close
// and a reopening.
class ChildFrames : public ProgramWindows {
 public:
  // What the table's openers use. The experiment list of a file with one
  // experiment:
  frmListExp* List() { return MaizeList(); }
  template <class Window>
  Window* File(const std::string& name) {
    return OpenNew<Window>(name);
  }
  template <class Window>
  Window* Shown() {
    Flush();
    return Child<Window>();
  }
  QWidget* Front() { return Active(); }
  frmMDI& Frame() { return *main; }

 protected:
  // The visible button of the window with the caption, as the user sees it.
  static QAbstractButton* ButtonCaptioned(QWidget* window, const QString& caption) {
    // The search goes through nested children too and takes the first match. The text is compared
    // exactly, mnemonic mark included, so "&Cancel" does not find a button whose text is "Cancel".
    // A hidden button with the same caption is passed over.
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
      if (b->text() == caption && b->isVisible()) return b;
    return nullptr;
  }
};

struct ChildWindowCase {
  const char* name;
  const char* button;  // caption of the window's own close or Cancel button
  // Returns the window inside the frame, not the frame itself; null means it could not be opened,
  // and the test stops there.
  std::function<QWidget*(ChildFrames&)> open;
};

const std::vector<ChildWindowCase>& ChildWindows() {
  // Built on the first call and kept, so the suite's size, the case names and the test bodies all
  // index the same table. It outlives each fixture, so an opener must take the fixture as its
  // argument and never capture one.
  static const std::vector<ChildWindowCase> cases = {
      {"ExperimentList", "X", [](ChildFrames& t) -> QWidget* { return t.List(); }},
      {"ExperimentEditor", "X",
       [](ChildFrames& t) -> QWidget* {
         frmListExp* list = t.List();
         return list ? OpenExpEditor(list->lblXdbFile(), 20010101000000, "Maize") : nullptr;
       }},
      {"Packaging", "X", [](ChildFrames&) -> QWidget* { return frmPackage::LoadAndShow(); }},
      {"Results", "X",
       [](ChildFrames& t) -> QWidget* {
         t.Frame().mnuUtilResults_Click();
         return t.Shown<frmResults>();
       }},
      {"Statistics", "X",
       [](ChildFrames&) -> QWidget* {
         // The callback gives the values 1 and 2 for whatever name it is asked, so this window
         // needs no results of a run.
         return frmStats::Open(
             {{"LAI"}, [](const std::string&) { return std::vector<double>{1, 2}; }, ""});
       }},
      {"MeasuredData", "X",
       [](ChildFrames& t) -> QWidget* {
         frmListExp* list = t.List();
         if (!list) return nullptr;
         Click(list->cmdMsdData, Qt::LeftButton);
         return t.Front();
       }},
      {"DataDictionary", "X",
       [](ChildFrames& t) -> QWidget* {
         ChooseMenuEntry(t.Frame().mnuUtilDataDict);
         return t.Front();
       }},
      {"CropParameters", "X",
       [](ChildFrames& t) -> QWidget* {
         ChooseMenuEntry(t.Frame().mnuUtilCropPar);
         return t.Front();
       }},
      {"SoilEditor", "X",
       [](ChildFrames& t) -> QWidget* { return t.File<frmSoils>("soils.Sdb"); }},
      {"CropEditor", "X",
       [](ChildFrames& t) -> QWidget* { return t.File<frmCrops>("crops.Cdb"); }},
      {"WeatherEditor", "X",
       [](ChildFrames& t) -> QWidget* { return t.File<frmWeather>("weather.Wdb"); }},
      {"TimeChart", "X", [](ChildFrames&) -> QWidget* { return frmTimeChart::Open(); }},
      {"SoilBuilder", "&Cancel",
       [](ChildFrames& t) -> QWidget* {
         // The builder is reached through the soil editor, which stays open behind it; only the
         // builder is returned and closed.
         frmSoils* soils = t.File<frmSoils>("soils.Sdb");
         if (!soils) return nullptr;
         Click(soils->cmdExpert_Soil_Builder, Qt::LeftButton);
         return t.Shown<frmBuildSoil>();
       }},
      {"HelpViewer", "X",
       [](ChildFrames& t) -> QWidget* {
         ChooseMenuEntry(t.Frame().mnuHelpKELVO);
         return t.Shown<frmDocView>();
       }},
      {"ModelDocumentation", "X",
       [](ChildFrames& t) -> QWidget* {
         ChooseMenuEntry(t.Frame().mnuHelpModelDoc);
         return t.Front();
       }},
      {"RunStatus", "X",
       [](ChildFrames& t) -> QWidget* {
         StatusWindow().Show();
         // As a finished run leaves it: its "X" enabled.
         StatusWindow().SetButtonEnabled(StatusButton::cmdClose, true);
         t.Front();
         return StatusForm();
       }},
      {"OpenFile", "Cancel",
       [](ChildFrames& t) -> QWidget* { return t.Frame().OpenFileWindow(); }},
  };
  return cases;
}

// The parameter is added here and not in the base, so that plain tests can use the base fixture
// without one.
class ChildFrameCases : public ChildFrames, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ChildFrameCases, ItsOwnCloseButtonLeavesNoEmptyFrame) {
  const ChildWindowCase& c = ChildWindows()[GetParam()];
  QWidget* window = c.open(*this);
  Flush();
  ASSERT_NE(window, nullptr);
  // The guarded pointer turns null when the frame is deleted, which is what the test checks after
  // the click.
  QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
  ASSERT_NE(frame, nullptr) << "not a child window";
  const QString caption = frame->windowTitle();
  // The filter matches any entry that contains the caption, so the entry may carry more text, but
  // another window whose caption includes this one would be counted too.
  ASSERT_EQ(WindowMenu().filter(caption).size(), 1) << WindowMenu().join(" | ").toStdString();

  QAbstractButton* close = ButtonCaptioned(window, c.button);
  ASSERT_NE(close, nullptr) << c.button;
  Click(close, Qt::LeftButton);
  Flush();
  Flush();

  EXPECT_TRUE(frame.isNull()) << "the frame stays, holding " << (frame && frame->widget());
  // Looks at all frames still open, not just the one closed, so a window opened on the way is
  // covered as well.
  for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
    EXPECT_NE(sub->widget(), nullptr) << "an empty frame: " << sub->windowTitle().toStdString();
  EXPECT_EQ(WindowMenu().filter(caption).size(), 0) << WindowMenu().join(" | ").toStdString();
}

// The end of the range is excluded: 17 cases give the indexes 0 to 16.
INSTANTIATE_TEST_SUITE_P(EveryChildWindow, ChildFrameCases,
                         ::testing::Range<std::size_t>(0, ChildWindows().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::string(ChildWindows()[info.param].name);
                         });

// Measured data... brings the file's open window forward; after its "X" the
// next press opens one new window.
TEST_F(ChildFrames, MeasuredDataOpensOneWindowPerFile) {
  frmListExp* list = List();
  ASSERT_NE(list, nullptr);
  const QString caption = QString::fromStdString("Measured data: " + list->lblXdbFile());
  auto frames = [&] {
    int n = 0;
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList()) n += sub->windowTitle() == caption;
    return n;
  };
  Click(list->cmdMsdData, Qt::LeftButton);
  Flush();
  QWidget* first = Active();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->windowTitle(), caption);
  // Without this the first window would still be active from the earlier press, and the next check
  // would pass even if the second press did nothing.
  ShowInFront(list);
  Click(list->cmdMsdData, Qt::LeftButton);
  EXPECT_EQ(Active(), first);
  EXPECT_EQ(frames(), 1);

  Click(ButtonCaptioned(first, "X"), Qt::LeftButton);
  Flush();
  Flush();
  EXPECT_EQ(frames(), 0);
  Click(list->cmdMsdData, Qt::LeftButton);
  Flush();
  EXPECT_EQ(frames(), 1);
  EXPECT_EQ(WindowMenu().filter(caption).size(), 1);
}

}  // namespace
}  // namespace kelvo::test
