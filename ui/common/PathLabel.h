// A label that shows a file path: when the path is wider than the label, the
// middle of it gives way to an ellipsis and the whole path shows as the
// label's tooltip. text() stays the whole path, so code that reads the label
// reads the file's path. The label asks for no more width than a short path,
// so a long path never widens its window.
#pragma once

#include <QLabel>

namespace kelvo {

class PathLabel : public QLabel {
 public:
  explicit PathLabel(QWidget* parent = nullptr);

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  bool Elided() const;
};

}  // namespace kelvo
