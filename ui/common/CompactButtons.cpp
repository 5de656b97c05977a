// Compact button rows (see CompactButtons.h).
#include "ui/common/CompactButtons.h"

#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace kelvo {

// Sets each button's minimum width from the widest of its present and possible captions, measured
// in its own font without the mnemonic's ampersand, plus the style's margin and frame on both
// sides.
void CompactButtons(std::initializer_list<QPushButton*> buttons,
                    std::initializer_list<QString> captions) {
  for (QPushButton* b : buttons) {
    int widest = 0;
    QList<QString> texts(captions.begin(), captions.end());
    texts.prepend(b->text());
    for (QString text : texts) {
      text.remove('&');
      widest = std::max(widest, b->fontMetrics().horizontalAdvance(text));
    }
    QStyle* style = b->style();
    const int room = widest + 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                     2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b) + 4;
    // The hint's height is the floor, so a one-letter caption still leaves a button about as wide
    // as tall.
    b->setMinimumWidth(std::max(room, b->minimumSizeHint().height()));
  }
}

}  // namespace kelvo
