// The about box.
#include "ui/shell/frmAbout.h"

#include <QFrame>
#include <QGridLayout>

#include "ui/shell/frmMDI.h"

namespace kelvo {

// Builds a small fixed-size modal dialog with the program's icon, name and version, and positions
// it against its parent. The constructor only makes the controls; the place is worked out in
// showEvent, because the parent may have moved or changed size since.
frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName("frmAbout");
  setWindowTitle("About Kelvo");
  setModal(true);
  setFixedSize(4545 / 15, 1935 / 15);

  auto* picture = new QLabel;
  // A label does not fill its background by default, so the green would not show without this.
  picture->setAutoFillBackground(true);
  QPalette green = picture->palette();
  green.setColor(QPalette::Window, QColor(0xC0, 0xFF, 0xC0));
  picture->setPalette(green);
  picture->setPixmap(ProgramIcon().pixmap(32, 32));
  picture->setAlignment(Qt::AlignCenter);
  picture->setFixedSize(44, 44);

  lblTitle = new QLabel("Kelvo");
  QFont titleFont = lblTitle->font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(9.75);
  lblTitle->setFont(titleFont);
  QPalette dark = lblTitle->palette();
  dark.setColor(QPalette::WindowText, QColor(0x40, 0x40, 0x40));
  lblTitle->setPalette(dark);
  lblVersion = new QLabel(kVersionText);
  Label1_0 = new QLabel("(Beta)");
  Label1_0->setObjectName("Label1_0");
  QPalette grey = Label1_0->palette();
  grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
  Label1_0->setPalette(grey);
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  cmdOK = new QPushButton("OK");
  cmdOK->setVisible(false);
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

  auto* grid = new QGridLayout(this);
  grid->addWidget(picture, 0, 0, 3, 1, Qt::AlignTop);
  grid->addWidget(lblTitle, 0, 1);
  grid->addWidget(lblVersion, 1, 1);
  grid->addWidget(Label1_0, 2, 1);
  grid->addWidget(line, 3, 0, 1, 3);
  grid->addWidget(cmdOK, 4, 2, Qt::AlignRight);
}

void frmAbout::showEvent(QShowEvent* event) {
  // Must come before QDialog's showEvent, which centres a dialog on its parent unless it has
  // already been moved.
  PlaceAboutBox();
  QDialog::showEvent(event);
}

// A third of the way down the main window and centred across it.
void frmAbout::PlaceAboutBox() {
  QWidget* frame = parentWidget();
  if (!frame) return;
  const QRect f = frame->frameGeometry();
  // For a frame of 1200 by 900 at (0, 0) and this box of 303 by 129, x is 600 - 151 = 449 and y is
  // 300 - 43 = 257.
  move(f.left() + f.width() / 2 - width() / 2, f.top() + f.height() / 3 - height() / 3);
}

}  // namespace kelvo
