// The open-file window.
#include "ui/shell/frmOpenFile.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/DataFiles.h"
#include "foundation/DataFilesInt.h"
#include "foundation/Globals.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/RecentFiles.h"
#include "foundation/Util.h"
#include "platform/ui/Ui.h"
#include "ui/common/WindowUtil.h"
#include "ui/shell/FileLists.h"
#include "ui/shell/NewFile.h"
#include "ui/shell/frmAbout.h"
#include "ui/shell/frmMDI.h"
#include "ui/shell/frmSetup.h"

namespace kelvo {

namespace {

// These captions are also data: PatternOf takes the filter out of the brackets, and its last three
// characters become the extension that an opened file must have. A new entry therefore needs a
// bracketed pattern ending in a three-letter extension.
const char* const kFileTypes[] = {"Experiment file (*.Xdb)", "Weather file (*.Wdb)",
                                  "Soil file (*.Sdb)", "Crop file (*.Cdb)"};

// The pattern of a type: the text between its "(" and ")".
std::string PatternOf(const std::string& type) {
  // For "Soil file (*.Sdb)" the brackets are at 10 and 16, so the five characters from 11 are
  // returned: "*.Sdb". A caption without a proper pair of brackets gives an empty pattern.
  std::size_t open = type.find('('), close = type.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return "";
  return type.substr(open + 1, close - open - 1);
}

void Info(const std::string& text) { ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Information); }
void Warn(const std::string& text) { ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Exclamation); }

// The button is made without a parent; the tab layout it is later added to gives it one, and with
// that its owner.
QPushButton* MakeButton(const char* caption, const char* tip) {
  auto* b = new QPushButton(caption);
  b->setToolTip(tip);
  return b;
}

// A list of one choice whose entry drawn current is always its selected
// one, the entry Open takes: the view makes an entry current without
// selecting it (the keyboard focus coming into the list marks its first
// entry), and an entry unselected with Ctrl+click stays drawn current.
void KeepCurrentSelected(QListWidget* list) {
  QItemSelectionModel* selection = list->selectionModel();
  QObject::connect(selection, &QItemSelectionModel::currentChanged, list,
                   [selection](const QModelIndex& current) {
                     // The isSelected test leaves a normal click alone, where the entry is already
                     // selected. An invalid index arrives when the current entry is cleared, as
                     // the second handler does, and must not be selected.
                     if (current.isValid() && !selection->isSelected(current))
                       selection->select(current, QItemSelectionModel::ClearAndSelect);
                   });
  // Covers the Ctrl+click case: once nothing is selected, no entry may stay current either, so
  // Open reports a missing choice instead of taking an entry that only looks chosen.
  QObject::connect(selection, &QItemSelectionModel::selectionChanged, list, [selection] {
    if (!selection->hasSelection() && selection->currentIndex().isValid())
      selection->clearCurrentIndex();
  });
}

}  // namespace

// Builds the controls and their connections only. The file types, start folder and recent entries
// are filled in by InitOpenFileWindow, which relies on these connections being in place.
frmOpenFile::frmOpenFile(QWidget* parent) : QWidget(parent) {
  setObjectName("frmOpenFile");
  setWindowTitle("Open File");
  setWindowIcon(ProgramIcon());

  // The banner.
  auto* banner = new QWidget;
  // A plain child widget doesn't paint its palette's window colour by itself; without this the
  // green set below would not show.
  banner->setAutoFillBackground(true);
  QPalette green = banner->palette();
  green.setColor(QPalette::Window, QColor(0xC0, 0xFF, 0xC0));
  banner->setPalette(green);
  lblTitle = new QLabel("Kelvo");
  QFont titleFont("Tahoma");
  titleFont.setPointSizeF(15.75);
  titleFont.setBold(true);
  lblTitle->setFont(titleFont);
  QPalette grey = lblTitle->palette();
  grey.setColor(QPalette::WindowText, QColor(0x40, 0x40, 0x40));
  lblTitle->setPalette(grey);
  lblVersion = new QLabel(kVersionText);
  auto* bannerLayout = new QHBoxLayout(banner);
  bannerLayout->addWidget(lblTitle);
  bannerLayout->addWidget(lblVersion);
  bannerLayout->addStretch();
  auto* icon = new QLabel;
  icon->setPixmap(ProgramIcon().pixmap(32, 32));
  bannerLayout->addWidget(icon);

  // The position in this array is the command number RunOpenFileCommand switches on. 0, 1, 2 and 6
  // go on the "Existing" tab and 3, 4 and 5 on the "Recent" tab, so renumbering a button means
  // changing the switch, the two layout loops and the Escape key's handling together.
  cmdOpenFile[0] = MakeButton("Open", "Open the selected file.");
  cmdOpenFile[1] = MakeButton("Cancel", "Cancel, close this form.");
  cmdOpenFile[2] = MakeButton("Help", "Help on opening files.");
  cmdOpenFile[3] = MakeButton("Open", "Open the selected file.");
  cmdOpenFile[4] = MakeButton("Cancel", "Cancel, close this form.");
  cmdOpenFile[5] = MakeButton("Help", "Help on opening files.");
  cmdOpenFile[6] = MakeButton("New...", "Create a new file of the selected type.");
  for (int i = 0; i < 7; ++i)
    connect(cmdOpenFile[i], &QPushButton::clicked, this, [this, i]() { RunOpenFileCommand(i); });

  // Tab "Existing".
  auto* existing = new QWidget;
  Drive1 = new DriveList;
  Dir1 = new FolderList;
  cboFileType = new QComboBox;
  // "Experiment file (*.Xdb)" whole: the list is never narrower than its
  // longest type.
  cboFileType->setObjectName("cboFileType");
  cboFileType->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  cboFileType->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  File1 = new FileList;
  auto* grid = new QGridLayout(existing);
  grid->addWidget(new QLabel("Look in:"), 0, 0);
  grid->addWidget(Drive1, 1, 0);
  grid->addWidget(Dir1, 2, 0, 3, 1);
  grid->addWidget(new QLabel("Files of type:"), 0, 1);
  grid->addWidget(cboFileType, 1, 1);
  grid->addWidget(File1, 2, 1, 3, 1);
  auto* existingButtons = new QVBoxLayout;
  for (int i : {0, 1, 2, 6}) existingButtons->addWidget(cmdOpenFile[i]);
  existingButtons->addStretch();
  grid->addLayout(existingButtons, 0, 2, 5, 1);

  // Tab "Recent".
  auto* recent = new QWidget;
  ListRecent = new QListWidget;
  OptFileType[0] = new QRadioButton("All files");
  OptFileType[1] = new QRadioButton("Experiment files only (*.Xdb)");
  OptFileType[0]->setChecked(true);
  auto* recentLayout = new QGridLayout(recent);
  recentLayout->addWidget(ListRecent, 0, 0, 1, 2);
  recentLayout->addWidget(OptFileType[0], 1, 0);
  recentLayout->addWidget(OptFileType[1], 1, 1);
  auto* recentButtons = new QVBoxLayout;
  for (int i : {3, 4, 5}) recentButtons->addWidget(cmdOpenFile[i]);
  recentButtons->addStretch();
  recentLayout->addLayout(recentButtons, 0, 2, 2, 1);

  SSTab1 = new QTabWidget;
  SSTab1->addTab(existing, "Existing");
  SSTab1->addTab(recent, "Recent");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(banner);
  layout->addWidget(SSTab1);

  // A drive moves the folder list to it; a folder moves the drive list and
  // the file list, with the drive's change held back.
  connect(Drive1, &DriveList::DriveChanged, this, [this](const QString& drive) {
    // Without this test, picking a folder would update the drive list, and the drive's change
    // would send the folder list back to the drive, losing the folder just picked.
    if (!SuppressDataEvents) Dir1->SetPath(drive);
  });
  connect(Dir1, &FolderList::PathChanged, this, [this](const QString& path) {
    SuppressDataEvents = true;
    Drive1->SetDrive(DriveOf(path));
    File1->SetPath(path);
    SuppressDataEvents = false;
  });
  connect(cboFileType, &QComboBox::currentIndexChanged, this, &frmOpenFile::SetFileTypeFilter);
  // Uses clicked, not toggled: switching from one option to the other refills the list once, and
  // setting the default option in code doesn't fill it at all.
  connect(OptFileType[0], &QRadioButton::clicked, this, &frmOpenFile::SetListRecent);
  connect(OptFileType[1], &QRadioButton::clicked, this, &frmOpenFile::SetListRecent);
  connect(File1, &QListWidget::itemDoubleClicked, this, [this]() { RunOpenFileCommand(0); });
  connect(ListRecent, &QListWidget::itemDoubleClicked, this, [this]() { RunOpenFileCommand(3); });
  OnEnterKey(File1, [this]() { RunOpenFileCommand(0); });
  OnEnterKey(ListRecent, [this]() { RunOpenFileCommand(3); });
  KeepCurrentSelected(File1);
  KeepCurrentSelected(ListRecent);
}

// Sizes and places the window, then fills it. A null frame means the window stands on its own: it
// is resized itself and isn't centred.
void frmOpenFile::InitOpenFileWindow(QMdiSubWindow* frame) {
  QWidget* outer = frame ? static_cast<QWidget*>(frame) : this;
  // The designed size, or the room the lists and captions need when more.
  const QSize least = outer->minimumSizeHint();
  outer->resize(std::max(Px(6435), least.width()), std::max(Px(5205), least.height()));
  if (frame && frame->mdiArea()) {
    QMdiArea* area = frame->mdiArea();
    ui::WindowPlace at = ui::CenterInMdi(area->width(), area->height(), outer->width(),
                                         outer->height());
    // The size must be set before this point because centring depends on it. A window larger than
    // the child area would get a negative position, so it is held at 0 to keep its top left corner
    // in view.
    outer->move(std::max(0, static_cast<int>(at.left)), std::max(0, static_cast<int>(at.top)));
  }

  // Adding the first type to the empty box makes it current and already runs the filter through
  // the signal. The direct call below sets the pattern and extension without depending on that.
  for (const char* type : kFileTypes) cboFileType->addItem(type);
  cboFileType->setCurrentIndex(0);
  SetFileTypeFilter(0);

  // The start folder is the setup window's experiment folder, then "Data" under the program
  // folder, then the program folder itself. An empty or vanished folder falls through to the next
  // choice.
  std::string start = Trim(MainMdiWindow() ? MainMdiWindow()->SetupWindow()->Folder(ExpDir) : "");
  if (start.empty() || !DirExists(start))
    start = DirExists(JoinPath(ProgramFolder(), "Data")) ? JoinPath(ProgramFolder(), "Data")
                                                        : ProgramFolder();
  // Setting the folder list is enough: its PathChanged signal brings the drive list and file list
  // along.
  Dir1->SetPath(Q(start));

  // The list must be filled before the tab is chosen: with entries the window opens on "Recent"
  // with the first one ready for Enter, and with none on "Existing".
  SetListRecent();
  if (ListRecent->count() == 0) {
    SSTab1->setCurrentIndex(0);
  } else {
    SSTab1->setCurrentIndex(1);
    ListRecent->setCurrentRow(0);
  }
}

void frmOpenFile::ShowWindow() { ShowInFront(this); }

void frmOpenFile::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Escape presses the Cancel button of the tab in view, so it takes the same path as a mouse
    // click. The return follows at once because that click closes the window.
    cmdOpenFile[SSTab1->currentIndex() == 1 ? 4 : 1]->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void frmOpenFile::SetFileTypeFilter(int index) {
  // A combo box reports -1 when it has no current entry; that and any other index outside the list
  // leave the filter as it was.
  if (index < 0 || index >= cboFileType->count()) return;
  if (cboFileType->currentIndex() != index) {
    cboFileType->setCurrentIndex(index);  // comes back here through the signal
    return;
  }
  const std::string pattern = PatternOf(cboFileType->itemText(index).toStdString());
  File1->SetPattern(Q(pattern));
  // Kept in lower case for OpenExistingFile's comparison: "*.Wdb" gives "wdb".
  tag_ = datafiles::LowerAscii(Right(pattern, 3));
}

// Fills the list afresh from the recent-files list. Clearing comes first, so a missing list file
// leaves the tab empty. Files no longer on disk are left out of the view only; nothing is written
// back here.
void frmOpenFile::SetListRecent() {
  ui::BusyPointer busy;
  ListRecent->clear();
  if (!FileExists(RecentListPath())) {
    recentListFileMissing_ = true;
    cmdOpenFile[3]->setEnabled(false);
    return;
  }
  const bool experimentsOnly = OptFileType[1]->isChecked();
  for (const std::string& path : ReadRecentFiles()) {
    if (!FileExists(path)) continue;
    // Four characters are compared so that the dot counts: "trial.XDB" stays, while a name merely
    // ending in "xdb" without the dot is dropped.
    if (experimentsOnly && datafiles::LowerAscii(Right(path, 4)) != ".xdb") continue;
    ListRecent->addItem(Q(path));
  }
}

void frmOpenFile::RunOpenFileCommand(int index) {
  switch (index) {
    case 0: OpenExistingFile(); break;
    case 1:
    case 4: Unload(); break;
    case 2:
    case 5: ShowHelpTopic("Opening a Kelvo File"); break;
    case 3: OpenRecentFile(); break;
    case 6: NewFile(); break;
    default: break;
  }
}

// Closes the frame around the window, not just its contents. Callers must treat the window as
// possibly gone afterwards.
void frmOpenFile::Unload() { FrameOf(this)->close(); }

void frmOpenFile::OpenExistingFile() {
  const std::string name = File1->FileName().toStdString();
  if (name.empty()) {
    Info("A file must be selected.");
    return;
  }
  // The case of the name doesn't matter: "Field.WDB" passes while the weather type is chosen.
  if (datafiles::LowerAscii(Right(name, 3)) != tag_) {
    Warn("The selected file is not of the correct type.");
    return;
  }
  const std::string path = JoinPath(File1->Path().toStdString(), name);
  if (const std::string refusal = OwnFileOpenRefusal(path); !refusal.empty()) {
    Info(refusal + "  Please select another file.");
    return;
  }
  // Opening the file and DoEvents both can let this window be closed and destroyed. The guarded
  // pointer turns null then, and Unload is skipped. After a failed open the window stays for
  // another choice.
  QPointer<frmOpenFile> self(this);
  WindowCaller caller(this);
  bool ok = false;
  OpenDataFile(&caller, path, ok);
  ui::DoEvents();
  if (ok && self) Unload();
}

void frmOpenFile::OpenRecentFile() {
  QListWidgetItem* item = ListRecent->currentItem();
  // A current entry isn't necessarily a selected one, so both are required before its path is
  // used.
  if (!item || !item->isSelected()) {
    Info("A file must be selected from the list.");
    return;
  }
  const std::string path = item->text().toStdString();
  // The file was there when the list was filled but may have been deleted or moved since.
  if (!FileExists(path)) {
    Warn("File not found: " + path);
    return;
  }
  QPointer<frmOpenFile> self(this);
  WindowCaller caller(this);
  bool ok = false;
  OpenDataFile(&caller, path, ok);
  // Must come before any use of a member, as the window may have been destroyed during the open.
  if (!self) return;
  if (ok) {
    Unload();
    return;
  }
  // An entry refused as one of the program's own files was taken off the
  // list: the tab shows the list as it is now.
  const std::vector<std::string> listed = ReadRecentFiles();
  // Refilled only when the entry has gone from the list file, since a refill clears the user's
  // selection.
  if (std::find(listed.begin(), listed.end(), path) == listed.end()) SetListRecent();
}

void frmOpenFile::NewFile() {
  const int index = cboFileType->currentIndex();
  if (index < 0) {
    Info("A file type must be selected from the list.");
    cboFileType->setFocus();
    return;
  }
  const std::string type = cboFileType->itemText(index).toStdString();
  const std::string pattern = PatternOf(type);  // "*.Xdb"
  const std::string ext = Right(pattern, 3);     // "Xdb"
  // Mid counts from 1, so this joins the first letter in upper case to the rest in lower case.
  const std::string defaultExt =
      UpperCase(Left(ext, 1)) + datafiles::LowerAscii(Mid(ext, 2));
  std::string folder, name;
  bool ok = false;
  // ByCaller leaves the question of overwriting to this method, so NewFileTargetAllowed must agree
  // before the template is copied.
  ShowSaveDialog("New " + type, pattern + "|" + pattern + "|", folder, name, defaultExt, ok,
                 File1->Path().toStdString(), OverwritePrompt::ByCaller);
  if (!ok) return;
  // Any dot counts as the start of an extension. For "*.Xdb", "plot" becomes "plot.Xdb" and
  // "plot.xdb" is kept, but "plot.wdb" and "north.field" are refused.
  if (name.find('.') != std::string::npos) {
    if (datafiles::LowerAscii(Right(name, 4)) != datafiles::LowerAscii(Right(pattern, 4))) {
      Warn("The file extension must be identified. (" + pattern + ")");
      return;
    }
  } else {
    name += Right(pattern, 4);
  }
  const std::string target = JoinPath(folder, name);
  if (!NewFileTargetAllowed(name, target)) return;
  WindowCaller caller(this);
  // The window closes only once the copy has succeeded; otherwise it stays open for another try.
  if (!CopyTemplateToNewFile(&caller, ProgramTemplateOf(ext), target)) return;
  ui::DoEvents();
  Unload();
  ui::DoEvents();
  // This window may no longer exist after Unload, so the main window acts as the caller, and only
  // local values are used from here on.
  WindowCaller mainCaller(MainMdiWindow());
  OpenDataFile(&mainCaller, target, ok);
}

}  // namespace kelvo
