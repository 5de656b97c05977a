// The eliding path label (see PathLabel.h).
#include "ui/common/PathLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace kelvo {

namespace {
constexpr int kShortPathChars = 24;  // the width asked for: a short path
}  // namespace

PathLabel::PathLabel(QWidget* parent) : QLabel(parent) {
  // A path with characters that look like markup is then shown as it stands, and the width
  // measured in Elided() is that of the text drawn.
  setTextFormat(Qt::PlainText);
  setProperty("elidesText", true);  // its text may be wider than the label, on purpose
}

// Caps only the width: a text narrower than the cap keeps its own smaller hint.
QSize PathLabel::minimumSizeHint() const {
  QSize size = QLabel::minimumSizeHint();
  const int room = fontMetrics().averageCharWidth() * kShortPathChars + 2 * frameWidth();
  return {std::min(size.width(), room), size.height()};
}

QSize PathLabel::sizeHint() const {
  QSize size = QLabel::sizeHint();
  return {std::min(size.width(), minimumSizeHint().width()), size.height()};
}

// Measures against the same width paintEvent() draws in; with 200 pixels of room, a 200-pixel text
// is drawn whole and a 201-pixel one is elided.
bool PathLabel::Elided() const {
  return fontMetrics().horizontalAdvance(text()) > contentsRect().width() - 2 * margin();
}

void PathLabel::paintEvent(QPaintEvent* event) {
  if (!Elided()) {
    QLabel::paintEvent(event);
    return;
  }
  // Draws the frame alone: QLabel's own painting would put the full text under the shortened one.
  QFrame::paintEvent(event);
  QPainter painter(this);
  const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, room.width());
  style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()),
                        palette(), isEnabled(), shown, foregroundRole());
}

bool PathLabel::event(QEvent* event) {
  // A tooltip set on the label takes precedence and is left to QLabel.
  if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (Elided()) QToolTip::showText(help->globalPos(), text(), this);
    else QToolTip::hideText();
    return true;
  }
  return QLabel::event(event);
}

}  // namespace kelvo
