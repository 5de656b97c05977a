// The multi-file picker.
#include "ui/shell/frmSelectFiles.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/Paths.h"
#include "platform/qt/QtUi.h"
#include "platform/ui/Ui.h"
#include "ui/common/WindowUtil.h"
#include "ui/shell/FileLists.h"
#include "ui/shell/frmMDI.h"

namespace kelvo {

// Lets the user pick several files of one folder and leaves their full paths in the main window's
// ListFiles. Changes run one way through the controls: the drive sets the folder list, the folder
// list sets the file list, and the pattern box filters it. The caller is expected to call
// SetPattern and SetStartFolder before showing the dialog. OK stores the result and closes only
// when something is selected, while every other way out passes through reject, which empties
// ListFiles.
frmSelectFiles::frmSelectFiles(QWidget* parent) : QDialog(parent) {
  setObjectName("frmSelectFiles");
  qt::SetTag(this, "frmSelectFiles");
  setWindowTitle("Select Files");
  setWindowIcon(ProgramIcon());
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  setModal(true);

  cmdOK = new QPushButton("OK");
  cmdCancel = new QPushButton("Cancel");
  cmdReset = new QPushButton("Reset");
  cmdSelectAll = new QPushButton("Select All");
  cmdSelectNone = new QPushButton("Select None");
  // Holds the caller's pattern out of sight, so that Reset can bring it back after the user has
  // edited the box.
  lblDef = new QLabel;
  lblDef->setVisible(false);
  auto* strip = new QHBoxLayout;
  for (QPushButton* b : {cmdOK, cmdCancel, cmdReset, cmdSelectAll, cmdSelectNone})
    strip->addWidget(b);
  strip->addWidget(lblDef);
  strip->addStretch();

  QFont bold = font();
  bold.setBold(true);
  auto* dirs = new QGroupBox(" Directory List ");
  dirs->setFont(bold);
  Drive1 = new DriveList;
  Dir1 = new FolderList;
  auto* dirsLayout = new QVBoxLayout(dirs);
  dirsLayout->addWidget(Drive1);
  dirsLayout->addWidget(Dir1);

  auto* files = new QGroupBox("Files");
  files->setFont(bold);
  txtPattern = new QLineEdit;
  QPalette blue = txtPattern->palette();
  blue.setColor(QPalette::Text, QColor(0, 0, 0x80));
  txtPattern->setPalette(blue);
  File1 = new FileList;
  File1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* filesLayout = new QVBoxLayout(files);
  auto* patternRow = new QHBoxLayout;
  patternRow->addWidget(new QLabel("Pattern:"));
  patternRow->addWidget(txtPattern);
  filesLayout->addLayout(patternRow);
  filesLayout->addWidget(File1);
  // Child widgets inherit the group boxes' bold font; this gives the controls the dialog's normal
  // font again, leaving only the captions bold.
  for (QWidget* w : {static_cast<QWidget*>(Drive1), static_cast<QWidget*>(Dir1),
                     static_cast<QWidget*>(txtPattern), static_cast<QWidget*>(File1)})
    w->setFont(font());

  auto* lists = new QHBoxLayout;
  lists->addWidget(dirs);
  lists->addWidget(files);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(strip);
  layout->addLayout(lists);

  // The textChanged connection does not exist yet, so the first pattern has to be handed to File1
  // directly.
  txtPattern->setText("*.Shp;*.Tif");
  File1->SetPattern(txtPattern->text());
  connect(Drive1, &DriveList::DriveChanged, this, [this](const QString& drive) {
    Dir1->SetPath(drive);  // a drive that cannot be read leaves the folder list as it was
  });
  connect(Dir1, &FolderList::PathChanged, this, [this](const QString& path) {
    File1->SetPath(path);
  });
  connect(txtPattern, &QLineEdit::textChanged, this,
          [this](const QString& text) { File1->SetPattern(text); });
  connect(cmdOK, &QPushButton::clicked, this, &frmSelectFiles::AcceptFileSelection);
  connect(File1, &QListWidget::itemDoubleClicked, this, &frmSelectFiles::AcceptFileSelection);
  connect(cmdCancel, &QPushButton::clicked, this, &frmSelectFiles::CancelFileSelection);
  connect(cmdReset, &QPushButton::clicked, this, &frmSelectFiles::ResetFilePattern);
  connect(cmdSelectAll, &QPushButton::clicked, this, &frmSelectFiles::SelectAllFiles);
  connect(cmdSelectNone, &QPushButton::clicked, this, &frmSelectFiles::SelectNoFiles);

  // The designed size, or the room the lists need when more.
  const QSize least = minimumSizeHint();
  resize(std::max(Px(7425), least.width()), std::max(Px(4995), least.height()));
  if (parent) {
    // The place is worked out in the parent's coordinates, but a dialog is a top-level window and
    // moves in screen coordinates, hence mapToGlobal.
    ui::WindowPlace at = ui::CenterInMdi(parent->width(), parent->height(), width(), height());
    move(parent->mapToGlobal(QPoint(static_cast<int>(at.left), static_cast<int>(at.top))));
  }
}

void frmSelectFiles::SetPattern(const QString& pattern) {
  lblDef->setText(pattern);
  // Setting the text also filters File1 through textChanged.
  txtPattern->setText(pattern);
}

void frmSelectFiles::SetStartFolder(const QString& folder) {
  // The drive goes first: a DriveChanged raised here points Dir1 at the drive, and the next line
  // then sets the wanted folder over it.
  Drive1->SetDrive(DriveOf(folder));
  Dir1->SetPath(folder);
}

void frmSelectFiles::AcceptFileSelection() {
  frmMDI* main = MainMdiWindow();
  if (!main) return;
  // Drive and folder are stored before the checks, so they are kept even when OK is turned down
  // below.
  main->TmpDrv = Drive1->Drive().toStdString();
  main->TmpDir = Dir1->Path().toStdString();
  // Emptied on each attempt, so paths from an earlier one are not mixed in.
  main->ListFiles.clear();
  if (File1->count() == 0) {
    ui::MsgBox("No files are listed.", ui::Buttons::OK, ui::Icon::Information);
    return;
  }
  // Items hold bare file names; each selected one is joined to the folder just stored.
  for (int i = 0; i < File1->count(); ++i)
    if (File1->item(i)->isSelected())
      main->ListFiles.push_back(JoinPath(main->TmpDir, File1->item(i)->text().toStdString()));
  if (main->ListFiles.empty()) {
    ui::MsgBox("Files must be selected.", ui::Buttons::OK, ui::Icon::Information);
    return;
  }
  accept();
}

void frmSelectFiles::CancelFileSelection() { reject(); }

void frmSelectFiles::reject() {
  // The main window outlives the dialog, so an old list would otherwise look like this call's
  // choice.
  if (frmMDI* main = MainMdiWindow()) main->ListFiles.clear();
  QDialog::reject();
}

void frmSelectFiles::ResetFilePattern() { txtPattern->setText(lblDef->text()); }

void frmSelectFiles::SelectAllFiles() {
  if (File1->count() > 0) File1->selectAll();
}

void frmSelectFiles::SelectNoFiles() {
  if (File1->count() > 0) File1->clearSelection();
}

}  // namespace kelvo
