// Helpers shared by the windows.
#include "ui/common/WindowUtil.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "foundation/Paths.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"

namespace kelvo {

namespace {

class EnterKeyFilter : public QObject {
 public:
  EnterKeyFilter(QObject* parent, std::function<void()> action)
      : QObject(parent), action_(std::move(action)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        action_();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> action_;
};

// Keeps in the frame's property whether the frame was maximised when it was
// last minimised.
constexpr const char* kMaximisedBeforeMinimised = "kelvoMaximisedBeforeMinimised";

class MinimiseStateFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange) {
      auto* frame = static_cast<QWidget*>(watched);
      const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
      if (frame->windowState() & Qt::WindowMinimized) {
        if (!(old & Qt::WindowMinimized))
          frame->setProperty(kMaximisedBeforeMinimised, bool(old & Qt::WindowMaximized));
      } else {
        frame->setProperty(kMaximisedBeforeMinimised, false);
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void TrackStateBeforeMinimised(QWidget* frame) {
  frame->installEventFilter(new MinimiseStateFilter(frame));
}

QPushButton* Button(const char* text, const char* tip, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  if (tip) b->setToolTip(tip);
  return b;
}

QWidget* FrameOf(QWidget* window) {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) return sub;
  return window;
}

void ShowInFront(QWidget* window) {
  QWidget* frame = FrameOf(window);
  // A maximised or normal window keeps its size; a minimised one comes back
  // as it was before it was minimised.
  const Qt::WindowStates state = frame->windowState();
  if (state & Qt::WindowMinimized) {
    if ((state & Qt::WindowMaximized) || frame->property(kMaximisedBeforeMinimised).toBool())
      frame->showMaximized();
    else
      frame->showNormal();
  } else {
    frame->show();
  }
  frame->raise();
  if (auto* sub = qobject_cast<QMdiSubWindow*>(frame); sub && sub->mdiArea())
    sub->mdiArea()->setActiveSubWindow(sub);
}

void OnEnterKey(QWidget* control, std::function<void()> action) {
  control->installEventFilter(new EnterKeyFilter(control, std::move(action)));
}

bool ShowOrReport(const std::string& what, const std::function<void()>& read) {
  try {
    read();
    return true;
  } catch (const std::exception& e) {
    ui::MsgBox("The " + what + " could not be shown: " + db::UserMessage(e), ui::Buttons::OK,
               ui::Icon::Exclamation);
    return false;
  }
}

std::optional<std::string> RequiredProgramFile(QWidget* window, const std::string& name,
                                               const std::string& what) {
  std::string path = JoinPath(ProgramFolder(), name);
  if (FileExists(path)) return path;
  ui::MsgBox(what + " not found: " + path + "'.  Cannot continue.", ui::Buttons::OK,
             ui::Icon::Exclamation);
  window->close();
  return std::nullopt;
}

}  // namespace kelvo
