// The drop list and the command buttons of the experiment windows.
#include "ui/shell/ExpListParts.h"

#include <QDropEvent>
#include <QLayout>
#include <QMimeData>

#include "ui/common/CompactButtons.h"
#include "ui/shell/frmMDI.h"

namespace kelvo {

// Lets a list box take drags from other controls and builds the buttons and bold text its windows
// use. Enter, move and drop all ask this one test, so they agree on what is taken. The source is
// null when the drag comes from another application, and it is checked before AcceptsDrop, which
// therefore always gets a real widget.
bool ExperimentDropList::Accepts(const QDropEvent* event) const {
  auto* source = qobject_cast<QWidget*>(event->source());
  return event->mimeData()->hasFormat(ControlDragMime) && source && AcceptsDrop(source);
}

void ExperimentDropList::dragEnterEvent(QDragEnterEvent* event) {
  if (Accepts(event)) event->acceptProposedAction();
  else event->ignore();
}

void ExperimentDropList::dragMoveEvent(QDragMoveEvent* event) {
  if (Accepts(event)) event->acceptProposedAction();
  else event->ignore();
}

void ExperimentDropList::dropEvent(QDropEvent* event) {
  // Asked again at the drop, since Dropped must not receive a null or refused source.
  if (!Accepts(event)) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  Dropped(qobject_cast<QWidget*>(event->source()));
}

QPushButton* MakeButton(QWidget* panel, const char* name, const char* caption, const char* tip,
                        bool enabled) {
  auto* b = new QPushButton(caption, panel);
  b->setObjectName(name);
  b->setToolTip(tip);
  b->setEnabled(enabled);
  // In a dialog, an auto-default button could be pressed by Enter while the focus is elsewhere.
  b->setAutoDefault(false);
  CompactButtons({b});  // a row of many buttons in a small window
  // The panel must already have a layout; adding the button to it also places it after the earlier
  // ones.
  panel->layout()->addWidget(b);
  return b;
}

void SetBoldFont(QWidget* control, double points) {
  QFont font = control->font();
  font.setBold(true);
  font.setPointSizeF(points);
  control->setFont(font);
}

}  // namespace kelvo
