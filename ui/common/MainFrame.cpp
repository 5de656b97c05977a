// The main window's face towards the other windows (see MainFrame.h).
#include "ui/common/MainFrame.h"

#include <QApplication>
#include <QDrag>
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
  if (g_main == this) g_main = nullptr;
}

MainFrame* MainWindow() { return g_main; }

std::string WindowCaller::Caption() const {
  return window_ ? window_->windowTitle().toStdString() : std::string();
}

void WindowCaller::SetCaption(const std::string& caption) {
  if (window_) window_->setWindowTitle(QString::fromStdString(caption));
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
