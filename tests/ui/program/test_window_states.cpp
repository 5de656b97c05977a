// A window brought forward by the command that opens it (a menu entry, a data
// file opened again, an experiment opened again from its list, the Window
// menu) keeps the size the user gave it: a maximised window stays maximised,
// a normal one normal, and a minimised one comes back as it was before it
// was minimised.
#include <QListWidget>
#include <QMenu>
#include <QMdiSubWindow>
#include <QTest>

#include <filesystem>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "ui/common/WindowUtil.h"

namespace kelvo::test {
namespace {

class WindowStates : public ProgramWindows {
 public:
  // The data file, made from its template the first time, opened as the
  // open-file window opens it.
  template <class Window>
  Window* File(const std::string& name) {
    const std::string path = dir / name;
    if (!std::filesystem::exists(path)) return OpenNew<Window>(name);
    OpenExisting<Window>(path);
    Flush();
    return Child<Window>();
  }
  // The editor of the one experiment of an experiment file, opened with the
  // list's "Open" button.
  QWidget* Experiment() {
    auto* list = Child<frmListExp>();
    if (!list) {
      list = MaizeList();
      if (!list) return nullptr;
    }
    list->ListExp->clearSelection();
    list->ListExp->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    list->ListExp->item(0)->setSelected(true);
    QTest::mouseClick(list->cmdOpenExp, Qt::LeftButton);
    Flush();
    return Child<frmExp>();
  }
  frmMDI& Frame() { return *main; }
  QWidget* Front() { return Active(); }
};

struct BringForwardCase {
  const char* name;
  std::function<QWidget*(WindowStates&)> open;  // opens the window, or brings it forward
};

TEST_F(WindowStates, BringingAWindowForwardKeepsItsSize) {
  const BringForwardCase cases[] = {
      {"View > Management Parameters",
       [](WindowStates& t) {
         t.Frame().mnuUtilManPar->trigger();
         return t.Front();
       }},
      {"View > Setup",
       [](WindowStates& t) -> QWidget* {
         t.Frame().mnuUtilSetup->trigger();
         return t.Frame().SetupWindow();
       }},
      {"File > Open...",
       [](WindowStates& t) -> QWidget* {
         t.Frame().mnuFileOpen->trigger();
         return t.Frame().OpenFileWindow();
       }},
      {"Help > Using Kelvo",
       [](WindowStates& t) -> QWidget* {
         t.Frame().mnuHelpKELVO->trigger();
         return t.Front();
       }},
      {"its entry in the Window menu",
       [](WindowStates& t) -> QWidget* {
         QMdiSubWindow* sub = t.Frame().FindChild("Management Parameters");
         if (!sub) {
           t.Frame().mnuUtilManPar->trigger();
           return t.Front();
         }
         QMenu* menu = t.Frame().mnuWindow;
         menu->popup(t.Frame().mapToGlobal(QPoint(0, 0)));
         QApplication::processEvents();
         for (QAction* a : menu->actions())
           if (a->text().endsWith(" Management Parameters")) {
             QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
             break;
           }
         return t.Front();
       }},
      {"a soil file opened again",
       [](WindowStates& t) -> QWidget* { return t.File<frmSoils>("soils.Sdb"); }},
      {"an experiment opened again from its list",
       [](WindowStates& t) -> QWidget* { return t.Experiment(); }},
      {"the run status window shown by the next run",
       [](WindowStates&) -> QWidget* {
         StatusWindow().Show();  // as a run shows it when it starts
         Flush();
         return StatusForm();
       }},
  };
  for (const BringForwardCase& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* window = c.open(*this);
    ASSERT_NE(window, nullptr);
    QWidget* frame = FrameOf(window);
    ASSERT_NE(frame, window) << "not a child window";

    frame->showMaximized();
    Flush();
    EXPECT_EQ(c.open(*this), window);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), frame);

    frame->showMinimized();
    Flush();
    EXPECT_EQ(c.open(*this), window);
    EXPECT_FALSE(frame->isMinimized());
    EXPECT_TRUE(frame->isMaximized());

    // A normal window stays normal (the frame keeps its place and size).
    frame->showNormal();
    Flush();
    const QRect normal = frame->geometry();
    EXPECT_EQ(c.open(*this), window);
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->geometry(), normal);

    frame->showMinimized();
    Flush();
    EXPECT_EQ(c.open(*this), window);
    EXPECT_FALSE(frame->isMinimized());
    EXPECT_FALSE(frame->isMaximized());
  }
}

}  // namespace
}  // namespace kelvo::test
