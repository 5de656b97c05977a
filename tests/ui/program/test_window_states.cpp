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
#include "support/PersonInput.h"
#include "support/ScopedEnv.h"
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
    // The list's command itself, not a click: a person reaches the list's
    // button only by first making the list the area's current window,
    // which changes the states under test.
    list->cmdOpenExp_Click();
    Flush();
    return Child<frmExp>();
  }
  frmMDI& Frame() { return *main; }
  // Maximises, minimises and sizes each window in turn, and brings it
  // forward by its command each time.
  void BringEveryWindowForward();
  QWidget* Front() { return Active(); }

  // Chooses the window's entry in the Window menu with the mouse.
  void ChooseFromWindowMenu(QWidget* window) {
    QMenu* menu = main->mnuWindow;
    OpenMenu(menu);
    const QString caption = FrameOf(window)->windowTitle();
    for (QAction* a : menu->actions())
      if (a->text().endsWith(" " + caption)) {
        Click(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        break;
      }
    Flush();
  }
};

struct BringForwardCase {
  const char* name;
  std::function<QWidget*(WindowStates&)> open;  // opens the window, or brings it forward
};

void WindowStates::BringEveryWindowForward() {
  const BringForwardCase cases[] = {
      {"View > Management Parameters",
       [](WindowStates& t) {
         ChooseMenuEntry(t.Frame().mnuUtilManPar);
         return t.Front();
       }},
      {"View > Setup",
       [](WindowStates& t) -> QWidget* {
         ChooseMenuEntry(t.Frame().mnuUtilSetup);
         return t.Frame().SetupWindow();
       }},
      {"File > Open...",
       [](WindowStates& t) -> QWidget* {
         ChooseMenuEntry(t.Frame().mnuFileOpen);
         return t.Frame().OpenFileWindow();
       }},
      {"Help > Using Kelvo",
       [](WindowStates& t) -> QWidget* {
         ChooseMenuEntry(t.Frame().mnuHelpKELVO);
         return t.Front();
       }},
      {"its entry in the Window menu",
       [](WindowStates& t) -> QWidget* {
         QMdiSubWindow* sub = t.Frame().FindChild("Management Parameters");
         if (!sub) {
           ChooseMenuEntry(t.Frame().mnuUtilManPar);
           return t.Front();
         }
         QMenu* menu = t.Frame().mnuWindow;
         OpenMenu(menu);
         for (QAction* a : menu->actions())
           if (a->text().endsWith(" Management Parameters")) {
             Click(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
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

TEST_F(WindowStates, BringingAWindowForwardKeepsItsSize) { BringEveryWindowForward(); }

// The same with a font whose lines are shorter than the buttons a maximised
// window puts into the menu bar (as some installed fonts draw the menus):
// the menu bar grows as a window is maximised, and the child area shrinks.
class WindowStatesSmallFont : public WindowStates {
 protected:
  void SetUp() override {
    saved_ = QApplication::font();
    QFont small = saved_;
    small.setPointSizeF(5);
    QApplication::setFont(small);
    WindowStates::SetUp();
  }
  void TearDown() override {
    WindowStates::TearDown();
    QApplication::setFont(saved_);
  }

 private:
  QFont saved_;
};

TEST_F(WindowStatesSmallFont, BringingAWindowForwardKeepsItsSize) { BringEveryWindowForward(); }

// Validate... and Run... from a maximised experiment editor that the user
// brought forward from the Window menu, with a report open in the document
// viewer among other windows: the status window comes in front of the
// editor, and once it is closed the editor is where it was, maximised and
// active (the validation minimises the document viewer on its way, which
// must not make the viewer the window the user returns to).
TEST_F(WindowStates, ValidateAndRunLeaveTheMaximisedEditorWhereItWas) {
  std::filesystem::create_directory(dir / "no-editor");
  NoTextEditor noEditor(dir / "no-editor");  // the report opens in the document viewer
  ASSERT_NE(RunnableMaizeList(), nullptr);
  ASSERT_NE(Experiment(), nullptr);
  frmExp* editor = Child<frmExp>();
  Click(editor->cmdReport, Qt::LeftButton);
  Flush();
  ASSERT_NE(Child<frmDocView>(), nullptr) << "the report is not in the document viewer";
  ui.forms.push_back("frmDocView");  // the window system finds it open
  ChooseMenuEntry(main->mnuUtilDataDict);
  ChooseMenuEntry(main->mnuUtilResults);
  Flush();

  for (QPushButton* command : {editor->cmdValidateExp, editor->cmdRun}) {
    SCOPED_TRACE(command->text().toStdString());
    // The area maximised on the report, and the editor brought forward.
    ChooseFromWindowMenu(Child<frmDocView>());
    FrameOf(Child<frmDocView>())->showMaximized();
    Flush();
    ChooseFromWindowMenu(editor);
    ASSERT_EQ(Front(), editor);
    ASSERT_TRUE(FrameOf(editor)->isMaximized());

    Click(command, Qt::LeftButton);
    Flush();
    FrmStatus* status = StatusForm();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(Front(), status);
    // Drawn whole: filling the area when maximised, else inside it.
    const QRect area = main->mdiArea()->viewport()->rect(), at = FrameOf(status)->geometry();
    EXPECT_TRUE(FrameOf(status)->isMaximized() ? at == area : area.contains(at))
        << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
    if (command == editor->cmdValidateExp) {
      EXPECT_EQ(StatusWindow().Caption(), " Validation completed.");
    }
    ASSERT_TRUE(status->cmdClose->isEnabled()) << StatusWindow().Caption();
    // Behind the status window, the editor as it was.
    const QList<QMdiSubWindow*> stack = main->mdiArea()->subWindowList(QMdiArea::StackingOrder);
    ASSERT_GE(stack.size(), 2);
    EXPECT_EQ(stack[stack.size() - 2], FrameOf(editor))
        << stack[stack.size() - 2]->windowTitle().toStdString();
    EXPECT_TRUE(FrameOf(editor)->isMaximized());
    Click(status->cmdClose, Qt::LeftButton);
    Flush();
    EXPECT_EQ(StatusForm(), nullptr);
    EXPECT_EQ(Front(), editor) << (Front() ? Front()->windowTitle().toStdString() : "no window");
    EXPECT_TRUE(FrameOf(editor)->isMaximized());
  }
}

}  // namespace
}  // namespace kelvo::test
