// Typing into the editor's grids with the keyboard, as a user does, with the
// real message boxes: a refused value confirmed with Enter is reported, the
// old value stays and the editor goes on.
#include "ExpFixture.h"
#include "support/GridDriver.h"
#include "support/PersonInput.h"
#include "support/UiActions.h"

#include "platform/qt/QtUi.h"

#include <QMessageBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace kelvo::test {
namespace {

TEST_F(ExpEditorTest, EnterOnARefusedNumberInAGridShowsTheRefusalAndGoesOn) {
  Exec(xdb, "UPDATE [Mgt_Fertilizer_App] SET [DFert] = 5");
  ASSERT_TRUE(Open());
  w->show();
  w->SSTab1->setCurrentIndex(RotationPage);
  w->SSTab2->setCurrentIndex(FertilizerPage);
  qt::DataGrid* grid = w->Grid("Mgt_Fertilizer_App").dg;
  const int dfert = Column(grid, "DFert");
  ASSERT_GE(dfert, 0);

  std::vector<std::string> shown;
  {
    // The user reads each box once it has taken the focus from the cell
    // editor and closes it with Enter.
    UserAtTheBoxes user(UserAtTheBoxes::Once::Active);
    for (int attempt = 0; attempt < 2; ++attempt) {
      QApplication::setActiveWindow(w);
      grid->setFocus();
      grid->setCurrentIndex(grid->Model()->index(0, dfert));
      for (char c : std::string("abc")) KeyClick(QApplication::focusWidget(), c);
      KeyClick(QApplication::focusWidget(), Qt::Key_Return);
      QTRY_COMPARE_WITH_TIMEOUT(user.seen.size(), size_t(attempt + 1), 5000);
      QTest::qWait(50);
    }
    shown = user.seen;
  }
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "Field 'DFert': 'abc' is not a number.");
  EXPECT_EQ(grid->Model()->Text(0, dfert), "5");
  EXPECT_EQ(Count(xdb, "SELECT COUNT(*) FROM [Mgt_Fertilizer_App] WHERE [DFert] = 5 AND [RcID] = ?",
                  {kRc1}),
            1);
  EXPECT_TRUE(w->isVisible());
}

}  // namespace
}  // namespace kelvo::test
