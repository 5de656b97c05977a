// The main window's face towards the other windows (see MainFrame.h).
#include "ui/common/MainFrame.h"

#include <QApplication>
#include <QDrag>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QWindow>

#include <functional>

#include "ui/common/WindowUtil.h"

namespace kelvo {

namespace {

MainFrame* g_main = nullptr;

std::map<DataFileKind, DataFileWindowType>& WindowTypes() {
  static std::map<DataFileKind, DataFileWindowType> types;
  return types;
}

std::map<std::string, std::function<QWidget*()>>& UtilityWindows() {
  static std::map<std::string, std::function<QWidget*()>> windows;
  return windows;
}

// Sees every child window of the area (each is a child of its viewport) and
// has the caption worked out again when one changes in a way that may change
// the window drawn in front or what the caption says of it. A window that
// goes is looked at once it has gone. A window that comes is told to `added`
// before the area shows or activates it.
class CaptionWatch : public QObject {
 public:
  CaptionWatch(QObject* parent, QWidget* viewport, std::function<void()> show,
               std::function<void()> added)
      : QObject(parent), viewport_(viewport), show_(std::move(show)), added_(std::move(added)) {
    viewport->installEventFilter(this);
    for (QObject* child : viewport->children()) child->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ChildAdded:
        static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
        if (watched == viewport_) added_();
        break;
      case QEvent::ChildRemoved:
        QMetaObject::invokeMethod(this, [this] { show_(); }, Qt::QueuedConnection);
        break;
      case QEvent::WindowStateChange:
      case QEvent::WindowTitleChange:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::ZOrderChange:
        if (qobject_cast<QMdiSubWindow*>(watched)) show_();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QObject* viewport_;
  std::function<void()> show_;
  std::function<void()> added_;
};

}  // namespace

MainFrame::MainFrame(QWidget* parent) : QMainWindow(parent) { g_main = this; }

MainFrame::~MainFrame() {
  // The child area and its windows go after this part of the frame: nothing
  // they do then reaches the caption.
  disconnect(activationLink_);
  disconnect(maximiseLink_);
  disconnect(focusLink_);
  disconnect(stateLink_);
  delete captionWatch_;
  captionWatch_ = nullptr;
  captionArea_ = nullptr;
  if (g_main == this) g_main = nullptr;
}

void MainFrame::OwnCaption(QMdiArea* area) {
  captionArea_ = area;
  area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
  maximiseLink_ = connect(area, &QMdiArea::subWindowActivated, this,
                          [this](QMdiSubWindow* activated) { MaximiseAsTheAreaDoes(activated); });
  activationLink_ = connect(area, &QMdiArea::subWindowActivated, this, [this] { ShowCaption(); });
  // A window that comes while the user is in another program (one a run
  // opens) is kept from changing the other windows' states: the event loop
  // may not have heard yet that the user left.
  captionWatch_ = new CaptionWatch(
      this, area->viewport(), [this] { ShowCaption(); }, [this] { KeepStatesWhileAway(); });
  ShowCaption();
  focusLink_ = connect(qApp, &QGuiApplication::focusWindowChanged, this,
                       [this] { KeepStatesWhileAway(); });
  stateLink_ = connect(qApp, &QGuiApplication::applicationStateChanged, this,
                       [this] { KeepStatesWhileAway(); });
  KeepStatesWhileAway();
}

void MainFrame::KeepStatesWhileAway() {
  if (captionArea_) away_ = !ProgramIsActive();
}

void MainFrame::MaximiseAsTheAreaDoes(QMdiSubWindow* activated) {
  const QPointer<QMdiSubWindow> before = lastActivated_;
  if (activated) lastActivated_ = activated;
  QMdiArea* area = captionArea_;
  if (!area || !activated || activated == before || maximising_ || away_ ||
      area->property(kKeepingWindowStates).toInt() > 0)
    return;
  maximising_ = true;
  // The window active before may be on its way out (closed while
  // maximised): the area is maximised all the same.
  bool maximised = before && before->isMaximized();
  for (QMdiSubWindow* other : area->subWindowList()) {
    if (other == activated || !other->isVisible() || !other->isMaximized()) continue;
    maximised = true;
    // Set back to its normal size, the frame is shown again, which would
    // make it the active one: disabled meanwhile, it cannot be.
    const bool disabled = other->testAttribute(Qt::WA_Disabled);
    other->setEnabled(false);
    ShowFrameAs(other, Qt::WindowNoState);
    other->setEnabled(!disabled);
  }
  if (maximised) {
    if (activated->isMaximized())
      activated->raise();  // over the ones set back, which came in front
    else
      ShowFrameAs(activated, Qt::WindowMaximized);
  }
  maximising_ = false;
}

void MainFrame::SetPassingCaption(const std::string& text) {
  passing_ = QString::fromStdString(text);
  ShowCaption();
}

void MainFrame::ShowCaption() {
  if (!captionArea_) return;
  QString caption = passing_.isEmpty() ? QStringLiteral("Kelvo") : passing_;
  // The window drawn in front: the topmost one shown and not minimised.
  QMdiSubWindow* sub = nullptr;
  const QList<QMdiSubWindow*> stack = captionArea_->subWindowList(QMdiArea::StackingOrder);
  for (auto w = stack.crbegin(); w != stack.crend() && !sub; ++w)
    if ((*w)->isVisible() && !(*w)->isMinimized()) sub = *w;
  if (sub && sub->isMaximized()) {
    const QString child = ShownCaption(sub);
    if (!child.isEmpty()) caption += " - [" + child + "]";
  }
  // The area's own rewrite, answering this change, is put back in turn; the
  // depth stops a rewrite that would answer every change.
  if (windowTitle() == caption || captionDepth_ > 2) return;
  ++captionDepth_;
  setWindowTitle(caption);
  --captionDepth_;
}

void MainFrame::FocusOnReturn() {
  if (!captionArea_ || captionArea_->subWindowList().isEmpty()) return;
  QMdiSubWindow* current = captionArea_->currentSubWindow();
  QWidget* focus = focusWidget();
  if (focus && focus->isVisible() && focus->isEnabled()) {
    QMdiSubWindow* holder = nullptr;
    for (QWidget* w = focus; w && w != this && !holder; w = w->parentWidget())
      holder = qobject_cast<QMdiSubWindow*>(w);
    if (!holder || holder == current) return;
  }
  // The current window's frame passes the focus on to the widget that had it
  // in that window, if it still can take it.
  if (current && current->isVisible())
    current->setFocus(Qt::ActiveWindowFocusReason);
  else
    setFocus(Qt::ActiveWindowFocusReason);
}

void MainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowTitleChange) ShowCaption();
  // Sent as the frame becomes the active window, before the focus is given
  // back to one of its widgets.
  if (event->type() == QEvent::ActivationChange && QApplication::activeWindow() == this)
    FocusOnReturn();
}

QString ShownCaption(const QWidget* window) { return window->windowTitle().trimmed(); }

MainFrame* MainWindow() { return g_main; }

// The frame's progress texts are its passing caption; the rest of its
// caption is its own.
std::string WindowCaller::Caption() const {
  if (auto* main = qobject_cast<MainFrame*>(window_.data())) return main->PassingCaption();
  return window_ ? window_->windowTitle().toStdString() : std::string();
}

void WindowCaller::SetCaption(const std::string& caption) {
  if (auto* main = qobject_cast<MainFrame*>(window_.data()))
    main->SetPassingCaption(caption);
  else if (window_)
    window_->setWindowTitle(QString::fromStdString(caption));
}

void WindowCaller::Show() {
  if (window_) window_->show();
}

void RegisterDataFileWindow(DataFileKind kind, DataFileWindowType type) {
  WindowTypes()[kind] = std::move(type);
}

const std::map<DataFileKind, DataFileWindowType>& DataFileWindowTypes() { return WindowTypes(); }

void MoveDataFileWindow(QWidget* form, DataFileKind kind, const std::string& path) {
  if (MainFrame* main = MainWindow()) main->DataWindowMoved(form, kind, path);
}

void RegisterUtilityWindow(const std::string& caption, std::function<QWidget*()> create) {
  UtilityWindows()[caption] = std::move(create);
}

std::function<QWidget*()> UtilityWindow(const std::string& caption) {
  auto found = UtilityWindows().find(caption);
  return found == UtilityWindows().end() ? std::function<QWidget*()>() : found->second;
}

bool DragControlName(QWidget* source, QMouseEvent* event, const QPoint& pressPos, bool& pressed) {
  if (!pressed || !(event->buttons() & Qt::LeftButton) ||
      (event->position().toPoint() - pressPos).manhattanLength() <
          QApplication::startDragDistance())
    return false;
  pressed = false;
  auto* mime = new QMimeData;
  mime->setData(ControlDragMime, source->objectName().toUtf8());
  auto* drag = new QDrag(source);
  drag->setMimeData(mime);
  drag->exec(Qt::CopyAction);
  return true;
}

}  // namespace kelvo
