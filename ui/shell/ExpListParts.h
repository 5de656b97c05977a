// Parts the experiment list and the packaging window share: a list box that
// takes drops of an experiment list's selection, and their command buttons.
#pragma once

#include <QListWidget>
#include <QPushButton>

namespace kelvo {

// A list box that takes a drag of another window's control (the main
// window's control drag) when AcceptsDrop says so, and hands the dropped
// control to Dropped.
class ExperimentDropList : public QListWidget {
 public:
  using QListWidget::QListWidget;

 protected:
  virtual bool AcceptsDrop(const QWidget* source) const = 0;
  virtual void Dropped(QWidget* source) = 0;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool Accepts(const QDropEvent* event) const;
};

// A command button added to a panel's layout: name, caption, tooltip, and
// whether it starts enabled.
QPushButton* MakeButton(QWidget* panel, const char* name, const char* caption, const char* tip,
                        bool enabled);

template <class Window>
QPushButton* AddButton(QWidget* panel, Window* window, void (Window::*handler)(), const char* name,
                       const char* caption, const char* tip, bool enabled) {
  QPushButton* b = MakeButton(panel, name, caption, tip, enabled);
  QObject::connect(b, &QPushButton::clicked, window, handler);
  return b;
}

// Bold text of the size (the "X" and "?" buttons).
void SetBoldFont(QWidget* control, double points);

}  // namespace kelvo
