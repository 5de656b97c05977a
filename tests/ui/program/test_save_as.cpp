// The File menu's "Save as..." saves the experiment list's file: with every
// window of the program open, it is enabled while a list is the active child
// window and disabled while any other child window is.
#include <QPointer>

#include <gtest/gtest.h>

#include "ProgramFixture.h"

namespace kelvo::test {
namespace {

TEST_F(ProgramWindows, SaveAsIsEnabledOnlyWhileAnExperimentListIsActive) {
  QPointer<QMdiSubWindow> listFrame;
  auto activate = [this](QMdiSubWindow* sub) {
    main->mdiArea()->setActiveSubWindow(sub);
    Flush();
  };
  OpenEveryWindow([&](const std::string& name, QWidget* window) {
    SCOPED_TRACE(name);
    auto* sub = window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
    if (!sub) return;  // not a child window
    if (qobject_cast<frmListExp*>(window)) {
      listFrame = sub;
      activate(sub);
      EXPECT_TRUE(main->mnuFileSaveAs->isEnabled());
      return;
    }
    if (listFrame) {
      activate(listFrame);
      ASSERT_TRUE(main->mnuFileSaveAs->isEnabled());
    }
    activate(sub);
    EXPECT_FALSE(main->mnuFileSaveAs->isEnabled());
  });
  ASSERT_FALSE(listFrame.isNull());
}

}  // namespace
}  // namespace kelvo::test
