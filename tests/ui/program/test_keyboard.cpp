// The program from the keyboard alone: Escape is the Cancel of a window
// that has one, a window that opens takes the focus, Tab follows the
// experiment editor's page as it reads, and each access key of the Window
// menu chooses one window.
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>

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

// Entries 1 to 9 of the Window menu carry their number as access key; the
// entries past them carry none (ten windows no longer share "1"), and a
// caption's "&" is shown, not taken as a key.
TEST_F(Keyboard, WindowMenuEntriesPastNineHaveNoNumberKey) {
  for (int i = 0; i < 11; ++i) {
    auto* w = new QWidget();
    w->setWindowTitle(QString("Notes %1 & more").arg(i));
    main->AddChild(w)->show();
  }
  Flush();
  const QStringList entries = WindowMenu();
  ASSERT_GE(entries.size(), 12);
  for (int n = 1; n <= entries.size(); ++n) {
    SCOPED_TRACE(entries[n - 1].toStdString());
    const QString entry = entries[n - 1];
    if (n <= 9)
      EXPECT_TRUE(entry.startsWith(QString("&%1 ").arg(n)));
    else
      EXPECT_TRUE(entry.startsWith(QString("%1 ").arg(n)));
    // No other access key: every other "&" is doubled.
    QString rest = entry.mid(n <= 9 ? 1 : 0);
    rest.replace("&&", "");
    EXPECT_FALSE(rest.contains('&'));
  }
  // The key of the third entry chooses the third window.
  const QString third = entries[2];
  main->mnuWindow->popup(main->mapToGlobal(QPoint(0, 0)));
  Flush();
  QTest::keyClick(main->mnuWindow, Qt::Key_3);
  Flush();
  QMdiSubWindow* active = main->mdiArea()->activeSubWindow();
  ASSERT_NE(active, nullptr);
  EXPECT_TRUE(third.endsWith(active->windowTitle().replace('&', "&&")));
}

}  // namespace
}  // namespace kelvo::test
