// The program from the keyboard alone: Escape is the Cancel of a window
// that has one, a window that opens takes the focus, Tab follows the
// experiment editor's page as it reads, and the Window menu reaches every
// window, each of its access keys choosing one.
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

#include "ProgramFixture.h"
#include "support/GridDriver.h"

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
    QTest::keyClick(focus, key, modifiers);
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
    QTest::mouseClick(soils->cmdExpert_Soil_Builder, Qt::LeftButton);
    Flush();
    return Child<frmBuildSoil>();
  }
};

TEST_F(Keyboard, EscapeClosesTheOpenFileWindowOnEitherTab) {
  for (int tab : {0, 1}) {
    SCOPED_TRACE(tab);
    main->mnuFileOpen->trigger();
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
  QTest::mouseClick(builder->cmdCancel, Qt::LeftButton);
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
  main->mnuWindow->popup(main->mapToGlobal(QPoint(0, 0)));
  Flush();
  const QRect screen = main->screen()->availableGeometry();
  // The room its entries need (a menu is cut to the screen, its last
  // columns with it).
  const QSize needs = main->mnuWindow->sizeHint();
  EXPECT_LE(needs.width(), screen.width());
  EXPECT_LE(needs.height(), screen.height());
  main->mnuWindow->hide();
  const QStringList entries = WindowMenu();
  ASSERT_EQ(entries.size(), 10) << entries.join(" | ").toStdString();
  for (int n = 1; n <= 9; ++n) {
    const QString caption = QString(captions[n - 1]).replace('&', "&&");
    EXPECT_EQ(entries[n - 1], QString("&%1 %2").arg(n).arg(caption));
  }
  EXPECT_EQ(entries[9], "&More Windows...");
  main->mnuWindow->popup(main->mapToGlobal(QPoint(0, 0)));
  Flush();

  // The key of the fifth entry chooses the fifth window.
  QTest::keyClick(main->mnuWindow, Qt::Key_5);
  Flush();
  ASSERT_NE(main->mdiArea()->activeSubWindow(), nullptr);
  EXPECT_EQ(main->mdiArea()->activeSubWindow()->windowTitle(), captions[4]);

  // The list of all, from the menu's "M": the active window chosen in it;
  // End and Enter bring the last window forward.
  main->mnuWindow->popup(main->mapToGlobal(QPoint(0, 0)));
  Flush();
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
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_Return);
  });
  user.start(10);
  QTest::keyClick(main->mnuWindow, Qt::Key_M);
  Flush();
  user.stop();
  ASSERT_EQ(listed.size(), captions.size());
  for (int i = 0; i < captions.size(); ++i)
    EXPECT_EQ(listed[i], QString("%1 %2").arg(i + 1).arg(captions[i]));
  EXPECT_EQ(chosen, QString("5 %1").arg(captions[4]));
  ASSERT_NE(main->mdiArea()->activeSubWindow(), nullptr);
  EXPECT_EQ(main->mdiArea()->activeSubWindow()->windowTitle(), captions.back());
}

}  // namespace
}  // namespace kelvo::test
