// The program from the keyboard alone: Escape is the Cancel of a window
// that has one, a window that opens takes the focus, Tab follows the
// experiment editor's page as it reads, and the Window menu reaches every
// window, each of its access keys choosing one.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "support/GridDriver.h"
#include "support/PersonInput.h"
#include "support/ScopedEnv.h"
#include "ui/common/WindowUtil.h"

namespace kelvo::test {
namespace {

class Keyboard : public ProgramWindows {
 protected:
  void SetUp() override {
    ProgramWindows::SetUp();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  }
  // Presses the key where the keyboard is.
  static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "nothing has the focus";
    KeyClick(focus, key, modifiers);
    Flush();
  }
  static bool HasFocus(QWidget* window) {
    QWidget* focus = QApplication::focusWidget();
    return window && focus && (focus == window || window->isAncestorOf(focus));
  }
  // The soil builder, opened from a new soil file's editor with its button.
  frmBuildSoil* SoilBuilder() {
    auto* soils = OpenNew<frmSoils>("soils.Sdb");
    if (!soils) return nullptr;
    Click(soils->cmdExpert_Soil_Builder, Qt::LeftButton);
    Flush();
    return Child<frmBuildSoil>();
  }
};

TEST_F(Keyboard, EscapeClosesTheOpenFileWindowOnEitherTab) {
  for (int tab : {0, 1}) {
    SCOPED_TRACE(tab);
    ChooseMenuEntryByKeys(main->mnuFileOpen);
    Flush();
    QPointer<frmOpenFile> open = main->OpenFileWindow();
    ASSERT_TRUE(open);
    open->SSTab1->setCurrentIndex(tab);
    (tab == 0 ? static_cast<QWidget*>(open->cboFileType) : open->ListRecent)->setFocus();
    Flush();
    ASSERT_TRUE(HasFocus(open));
    Press(Qt::Key_Escape);
    EXPECT_TRUE(open.isNull() || !open->isVisible());
    EXPECT_TRUE(ui.messages.empty());
  }
}

// The soil builder the soil editor opens has the keyboard at once, and
// Escape is its Cancel: it closes and builds nothing.
TEST_F(Keyboard, SoilBuilderOpensWithTheFocusAndEscapeCancelsIt) {
  QPointer<frmBuildSoil> builder = SoilBuilder();
  ASSERT_TRUE(builder);
  EXPECT_TRUE(HasFocus(builder)) << (QApplication::focusWidget()
                                         ? QApplication::focusWidget()->objectName().toStdString()
                                         : std::string("no focus"));
  builder->Dg_SBase->setFocus();
  Flush();
  Press(Qt::Key_Escape);
  EXPECT_TRUE(builder.isNull() || !builder->isVisible());
  db::Connection c(dir / "soils.Sdb", db::Connection::Mode::ReadOnly);
  EXPECT_EQ(c.QueryValue("SELECT COUNT(*) FROM [Soil_Base]").AsInteger(), 0);
}

// Once a soil has been typed into the builder, Escape leaves the cell being
// typed and then closes nothing: the typed soil stays in the builder, and
// only its Cancel button closes it.
TEST_F(Keyboard, EscapeKeepsTheSoilTypedIntoTheBuilder) {
  QPointer<frmBuildSoil> builder = SoilBuilder();
  ASSERT_TRUE(builder);
  TypeInto(builder->Dg_SBase, 0, "SoilID", "MYSOIL");
  QLineEdit* open = nullptr;
  TypeIntoCellOnly(builder->Dg_SBase, 0, "SlDesc", "Deep loam", &open);
  ASSERT_NE(open, nullptr);
  for (int press = 0; press < 3; ++press) {
    Press(Qt::Key_Escape);
    ASSERT_TRUE(builder) << "closed by Escape " << press + 1;
    EXPECT_TRUE(builder->isVisible());
  }
  EXPECT_EQ(builder->Dc0->Recordset().RecordCount(), 1);
  EXPECT_EQ(builder->Dg_SBase->Model()->Text(0, Column(builder->Dg_SBase, "SoilID")), "MYSOIL");
  EXPECT_TRUE(ui.messages.empty());
  Click(builder->cmdCancel, Qt::LeftButton);
  Flush();
  EXPECT_TRUE(builder.isNull() || !builder->isVisible());
}

// Tab walks the base page top to bottom and left to right: the three
// full-width boxes, the run parameters on the left, then the soil and the
// weather frame on the right, each id box before its buttons.
TEST_F(Keyboard, TabFollowsTheExperimentEditorsBasePage) {
  auto* list = MaizeList();
  ASSERT_NE(list, nullptr);
  frmExp* editor = OpenExpEditor(list->lblXdbFile(), 20010101000000, "Maize");
  ASSERT_NE(editor, nullptr);
  Flush();
  editor->Text1[TitleBox]->setFocus();
  Flush();
  ASSERT_EQ(QApplication::focusWidget(), editor->Text1[TitleBox]);
  const std::vector<QWidget*> expected = {
      editor->Text1[PersonBox],  editor->Text1[LocationBox], editor->Text1[StartYearBox],
      editor->Text1[StartDayBox], editor->Text1[YearsBox],   editor->Text1[OutputBox],
      editor->Text1[SoilBox],    editor->cmdViewSoil,        editor->cmdSelectSoil,
      editor->Text1[StationBox], editor->cmdViewWeather,     editor->CmdSelectWeather};
  for (QWidget* next : expected) {
    Press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next)
        << "expected " << next->objectName().toStdString() << ", got "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string("nothing"));
  }
  Press(Qt::Key_Tab);
  QWidget* mode = QApplication::focusWidget();
  EXPECT_TRUE(mode && std::find(std::begin(editor->OptRunMode), std::end(editor->OptRunMode),
                                mode) != std::end(editor->OptRunMode));
}

// Every window stays reachable from the Window menu, however many a batch
// opens (186 here): the menu names the first nine, each with its number as
// access key (a caption's "&" is shown, not taken as a key), and fits on the
// screen; "More Windows..." lists them all, the active one chosen, and Enter
// brings the one chosen forward.
TEST_F(Keyboard, TheWindowMenuReachesEveryWindow) {
  for (int i = 0; i < 186; ++i) {
    auto* w = new QWidget();
    w->setWindowTitle(
        QString("Experiment: irrigated maize on a sandy loam, treatment %1 & more").arg(i + 1));
    main->AddChild(w)->show();
  }
  Flush();
  QStringList captions;  // of every window, in the order they were opened
  for (QMdiSubWindow* sub : main->mdiArea()->subWindowList(QMdiArea::CreationOrder))
    captions << sub->windowTitle();
  ASSERT_GT(captions.size(), 186);
  OpenMenuByKeys(main->mnuWindow);
  const QRect screen = main->screen()->availableGeometry();
  // The room its entries need (a menu is cut to the screen, its last
  // columns with it).
  const QSize needs = main->mnuWindow->sizeHint();
  EXPECT_LE(needs.width(), screen.width());
  EXPECT_LE(needs.height(), screen.height());
  LeaveMenu(main->mnuWindow);
  const QStringList entries = WindowMenu();
  ASSERT_EQ(entries.size(), 10) << entries.join(" | ").toStdString();
  for (int n = 1; n <= 9; ++n) {
    const QString caption = QString(captions[n - 1]).replace('&', "&&");
    EXPECT_EQ(entries[n - 1], QString("&%1 %2").arg(n).arg(caption));
  }
  EXPECT_EQ(entries[9], "&More Windows...");
  OpenMenuByKeys(main->mnuWindow);

  // The key of the fifth entry chooses the fifth window.
  KeyClick(main->mnuWindow, Qt::Key_5);
  Flush();
  ASSERT_NE(main->mdiArea()->activeSubWindow(), nullptr);
  EXPECT_EQ(main->mdiArea()->activeSubWindow()->windowTitle(), captions[4]);

  // The list of all, from the menu's "M": the active window chosen in it;
  // End and Enter bring the last window forward.
  OpenMenuByKeys(main->mnuWindow);
  QStringList listed;
  QString chosen;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    user.stop();
    auto* list = dialog->findChild<QListWidget*>("ListWindows");
    if (!list) return dialog->reject();
    for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
    chosen = list->currentItem() ? list->currentItem()->text() : QString();
    KeyClick(list, Qt::Key_End);
    KeyClick(list, Qt::Key_Return);
  });
  user.start(10);
  KeyClick(main->mnuWindow, Qt::Key_M);
  Flush();
  user.stop();
  ASSERT_EQ(listed.size(), captions.size());
  for (int i = 0; i < captions.size(); ++i)
    EXPECT_EQ(listed[i], QString("%1 %2").arg(i + 1).arg(captions[i]));
  EXPECT_EQ(chosen, QString("5 %1").arg(captions[4]));
  ASSERT_NE(main->mdiArea()->activeSubWindow(), nullptr);
  EXPECT_EQ(main->mdiArea()->activeSubWindow()->windowTitle(), captions.back());
}

// A window a command opens has the keyboard in its content, never on a
// button that closes it or starts something, and the window the command
// was given in keeps it out of the command's button: the Spaces the user
// presses afterwards (typed ahead as it ran) close nothing and start
// nothing again. Each command is clicked with the mouse, then Space is
// pressed twice where the keyboard is, in the window in front and, once the
// window the command opened is closed by its "X", in the window behind it.
TEST_F(Keyboard, SpacesAfterACommandCloseNothingAndStartNothing) {
  NoTextEditor noEditor(dir.path);  // reports open in the program's own viewer
  auto* list = MaizeList();
  ASSERT_NE(list, nullptr);
  const std::string mzx = std::string(KELVO_FIXTURES_DIR) + "/dssat/UFGA8201.MZX";
  const std::string xdb = list->lblXdbFile();
  struct Command {
    const char* name;
    std::function<QWidget*()> window;  // where it is clicked
    std::function<QPushButton*(QWidget*)> button;
    std::function<void()> script;  // the answers it asks for
    const char* opens;             // the caption of the window it opens; null: none
    std::function<bool()> ran = [] { return true; };  // it did its work
  };
  const std::vector<Command> commands = {
      {"Report... of the experiment editor",
       [&]() -> QWidget* { return OpenExpEditor(xdb, 20010101000000, "Maize"); },
       [](QWidget* w) { return w->findChild<QPushButton*>("cmdReport"); }, [] {}, "Report.Txt"},
      {"Open of the experiment list",
       [&]() -> QWidget* {
         list->ListExp->setCurrentRow(0);
         return list;
       },
       [&](QWidget*) { return list->cmdOpenExp; }, [] {}, "Experiment: Maize"},
      {"Import... of the experiment list", [&]() -> QWidget* { return list; },
       [&](QWidget*) { return list->cmdImport; },
       [&] {
         ui.openFiles = {mzx};
         ui.answers = {ui::Answer::Yes};
       },
       nullptr, [&] { return list->ListExp->count() > 1; }},
  };
  for (const Command& command : commands) {
    SCOPED_TRACE(command.name);
    main->mdiArea()->closeAllSubWindows();
    Flush();
    list = OpenExisting<frmListExp>(xdb);
    ASSERT_NE(list, nullptr);
    QPointer<QWidget> where = command.window();
    ASSERT_TRUE(where);
    kelvo::ShowInFront(where);
    Flush();
    QPushButton* button = command.button(where);
    ASSERT_NE(button, nullptr);
    ui.messages.clear();
    ui.fileDialogs.clear();
    command.script();
    Click(button, Qt::LeftButton);
    Flush();
    ASSERT_TRUE(command.ran());
    QPointer<QMdiSubWindow> front = main->mdiArea()->activeSubWindow();
    ASSERT_TRUE(front);
    if (command.opens) {
      ASSERT_EQ(front->windowTitle().toStdString(), command.opens);
    }
    // The keyboard is in the window in front, on no button.
    auto* onButton = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    EXPECT_TRUE(HasFocus(front)) << "the keyboard is not in the window in front";
    EXPECT_EQ(onButton, nullptr) << "the keyboard is on " << onButton->text().toStdString();
    const auto windows = main->mdiArea()->subWindowList().size();
    const size_t asked = ui.fileDialogs.size() + ui.messages.size();
    for (int press = 0; press < 2; ++press) Press(Qt::Key_Space);
    EXPECT_TRUE(front) << "a Space closed the window in front";
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), windows) << "a Space opened or closed a window";
    EXPECT_EQ(ui.fileDialogs.size() + ui.messages.size(), asked) << "a Space ran the command again";
    if (!command.opens || !front) continue;
    // The window the command opened closed by its "X": the keyboard is in
    // the window that comes in front, on no button, and Space closes and
    // starts nothing there either (the command's window is behind the
    // report; the list's new editor leaves the area's next window in front).
    QAbstractButton* x = nullptr;
    for (QAbstractButton* b : front->widget()->findChildren<QAbstractButton*>())
      if (b->text() == "X") x = b;
    ASSERT_NE(x, nullptr);
    Click(x, Qt::LeftButton);
    Flush();
    ASSERT_TRUE(where);
    QPointer<QMdiSubWindow> next = main->mdiArea()->activeSubWindow();
    onButton = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    EXPECT_EQ(onButton, nullptr) << "the keyboard is on " << onButton->text().toStdString();
    const auto behind = main->mdiArea()->subWindowList().size();
    for (int press = 0; press < 2; ++press) Press(Qt::Key_Space);
    EXPECT_TRUE(where) << "a Space closed the window the command was given in";
    EXPECT_TRUE(next) << "a Space closed the window in front";
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), behind) << "a Space opened or closed a window";
  }
}

}  // namespace
}  // namespace kelvo::test
