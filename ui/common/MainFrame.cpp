// The main window's face towards the other windows (see MainFrame.h).
#include "ui/common/MainFrame.h"

#include <QApplication>
#include <QDrag>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>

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

}  // namespace

MainFrame::MainFrame(QWidget* parent) : QMainWindow(parent) { g_main = this; }

MainFrame::~MainFrame() {
  // The child area and its windows go after this part of the frame: nothing
  // they do then reaches the caption.
  for (const QMetaObject::Connection& link : {activationLink_, titleLink_, stateLink_})
    disconnect(link);
  captionArea_ = nullptr;
  if (g_main == this) g_main = nullptr;
}

void MainFrame::OwnCaption(QMdiArea* area) {
  captionArea_ = area;
  activationLink_ = connect(area, &QMdiArea::subWindowActivated, this, [this] { FollowWindow(); });
  FollowWindow();
}

void MainFrame::SetPassingCaption(const std::string& text) {
  passing_ = QString::fromStdString(text);
  ShowCaption();
}

// The current window's caption and state make the frame's caption (the
// current window stays current while the program is not the active one).
void MainFrame::FollowWindow() {
  disconnect(titleLink_);
  disconnect(stateLink_);
  if (QMdiSubWindow* sub = captionArea_ ? captionArea_->currentSubWindow() : nullptr) {
    titleLink_ = connect(sub, &QWidget::windowTitleChanged, this, [this] { ShowCaption(); });
    stateLink_ = connect(sub, &QMdiSubWindow::windowStateChanged, this, [this] { ShowCaption(); });
  }
  ShowCaption();
}

void MainFrame::ShowCaption() {
  if (!captionArea_) return;
  QString caption = passing_.isEmpty() ? QStringLiteral("Kelvo") : passing_;
  QMdiSubWindow* sub = captionArea_->currentSubWindow();
  if (sub && sub->isMaximized() && !sub->isMinimized()) {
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

void MainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowTitleChange) ShowCaption();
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
