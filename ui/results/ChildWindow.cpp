// Child windows of results analysis (see ChildWindow.h).
#include "ui/results/ChildWindow.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "platform/qt/QtUi.h"
#include "ui/common/MainFrame.h"
#include "ui/common/WindowUtil.h"

namespace kelvo {

QWidget* FindOpenWindow(const std::string& text) {
  const QString wanted = QString::fromStdString(text);
  auto matches = [&](const QWidget* w) {
    return w && (qt::TagOf(w) == wanted || w->windowTitle() == wanted);
  };
  if (MainFrame* main = MainWindow()) {
    for (QWidget* w : main->Windows()) {
      auto* sub = qobject_cast<QMdiSubWindow*>(w);
      if (sub && sub->isHidden()) continue;  // closed, waiting to be deleted
      QWidget* form = sub ? sub->widget() : w;
      if (matches(form)) return form;
    }
    return nullptr;
  }
  for (QWidget* w : QApplication::topLevelWidgets())
    if (!w->isHidden() && matches(w)) return w;
  return nullptr;
}

void ShowAsChild(QWidget* form) {
  if (MainFrame* main = MainWindow()) {
    QMdiSubWindow* sub = main->AddChild(form);
    sub->show();
    main->mdiArea()->setActiveSubWindow(sub);
  } else {
    form->show();
  }
}

void RestoreWindow(QWidget* form) {
  QWidget* frame = FrameOf(form);
  auto* sub = qobject_cast<QMdiSubWindow*>(frame);
  QMdiArea* area = sub ? sub->mdiArea() : nullptr;
  // While the area shows a maximised window, the window comes forward
  // maximised too: shown normal there, it would set every window back to
  // normal.
  QMdiSubWindow* active = area ? area->activeSubWindow() : nullptr;
  if (frame->isMaximized() || (active && active->isMaximized()))
    ShowFrameAs(frame, Qt::WindowMaximized);
  else
    ShowFrameAs(frame, Qt::WindowNoState);
  ShowInFront(form);
  ActivateWithinProgram(form);
}

}  // namespace kelvo
