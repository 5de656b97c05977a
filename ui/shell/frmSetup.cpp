// The setup window and its settings.
#include "ui/shell/frmSetup.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include <stdexcept>

#include "foundation/Paths.h"
#include "foundation/Util.h"
#include "platform/db/Failure.h"
#include "platform/ui/Ui.h"
#include "ui/common/WindowUtil.h"
#include "ui/shell/frmMDI.h"

namespace kelvo {

namespace {

// Keeps the default folders and the data help switch in edit boxes and a check box, loading them
// with LoadSetupValues and writing them with SaveSetupValues. A SetupBox value serves as the
// common index for captions, buttons, boxes and stored folders, so all tables must keep the same
// order. Each change to a folder box is passed straight to the main window through MirrorFolder,
// whether typed, picked or loaded, and so takes effect there before anything is saved.
struct FolderRow {
  const char* caption;
  const char* buttonTip;
  const char* boxTip;
};
// Row i describes the button and box of SetupBox value i; a new folder needs its row at the
// matching place.
constexpr FolderRow kRows[SetupFolderCount] = {
    {"Soil files:", "Select soil file directory.", "Identify the default soil file directory."},
    {"Weather files:", "Select weather file directory.",
     "Identify the default weather file directory."},
    {"Crop files:", "Select crop file directory.", "Identify the default crop file directory."},
    {"Experiment files:", "Select experiment file directory.",
     "Identify the default experiment file directory."},
    {"Import File-X:", "Select imported DSSAT formated experiment file directory.",
     "Identify the default directory for importing DSSAT formatted experiment files."},
    {"Import soils:", "Select imported soil file directory.",
     "Identify the default directory for importing DSSAT formatted soil files."},
    {"Import weather:", "Select imported weather file directory.",
     "Identify the default directory for importing DSSAT formatted weather files."},
};

// The selection dialog of the four model folders: preset name, filter, title.
struct SelectDialog {
  const char* name;
  const char* filter;
  const char* title;
};
// Indexed by the same numbers as the first four rows of kRows: 0 soil, 1 weather, 2 crop, 3
// experiment.
constexpr SelectDialog kSelect[4] = {
    {"*.Sdb", "Kelvo soil files (*.Sdb)|*.Sdb|All files (*.*)|*.*",
     "Select a soil file in the default soil directory..."},
    {"*.Wdb", "Kelvo weather files (*.Wdb)|*.Wdb|All files (*.*)|*.*",
     "Select a weather file in the default weather directory..."},
    {"*.Cdb", "Kelvo crop files (*.Cdb)|*.Cdb|All files (*.*)|*.*",
     "Select a crop file in the default crop directory..."},
    {"*.Xdb", "Kelvo experiment files (*.Xdb)|*.Xdb|All files (*.*)|*.*",
     "Select an experiment file in the default experiment directory..."},
};

}  // namespace

frmSetup::frmSetup(QWidget* parent) : QWidget(parent) {
  setObjectName("frmSetup");
  setWindowTitle("Setup");
  setWindowIcon(ProgramIcon());

  auto* top = new QHBoxLayout;
  cmdClose = new QPushButton("X");
  cmdClose->setObjectName("cmdClose");
  cmdClose->setToolTip("Close");
  cmdSave = new QPushButton("Save");
  cmdSave->setToolTip("Save as default setup.");
  cmdHelp = new QPushButton("?");
  cmdHelp->setToolTip("Help");
  for (QPushButton* b : {cmdClose, cmdSave, cmdHelp}) top->addWidget(b);
  cmdClose->setFixedWidth(28);
  cmdHelp->setFixedWidth(28);
  top->addStretch();

  auto* folders = new QGroupBox(" Default directories: ");
  auto* grid = new QGridLayout(folders);
  // Addresses of the member pointers, so that the loop can create each box and store it in its
  // named field. The order must match SetupBox, or a box would get another folder's caption and
  // mirror.
  std::array<QLineEdit**, SetupFolderCount> boxes{&txtSoilDir, &txtWeatherDir, &txtCropDir,
                                                  &txtExpDir, &txtImpXDir, &txtImpSoilDir,
                                                  &txtImpWeaDir};
  QFont courier("Courier New");
  courier.setStyleHint(QFont::Monospace);
  courier.setPointSizeF(8.25);
  for (int i = 0; i < SetupFolderCount; ++i) {
    cmdSelect[i] = new QPushButton(kRows[i].caption);
    cmdSelect[i]->setToolTip(kRows[i].buttonTip);
    auto* box = new QLineEdit;
    box->setToolTip(kRows[i].boxTip);
    QPalette blue = box->palette();
    blue.setColor(QPalette::Text, QColor(0, 0, 0x80));
    box->setPalette(blue);
    // Only the boxes up to ExpDir, the four model folders, get the fixed-width font; the import
    // folders keep the default one.
    if (i <= ExpDir) box->setFont(courier);
    *boxes[i] = box;
    grid->addWidget(cmdSelect[i], i, 0);
    grid->addWidget(box, i, 1);
    // i is captured by value, so each button keeps its own index after the loop has ended.
    connect(cmdSelect[i], &QPushButton::clicked, this, [this, i]() { SelectDefaultDirectory(i); });
    // textChanged fires on every keystroke, so the mirror also receives half-typed paths.
    connect(box, &QLineEdit::textChanged, this, [i](const QString& text) {
      if (frmMDI* main = MainMdiWindow()) main->MirrorFolder(static_cast<SetupBox>(i),
                                                          text.toStdString());
    });
  }
  auto* other = new QGroupBox(" Other Setup: ");
  auto* otherLayout = new QHBoxLayout(other);
  ChkShowHelp = new QCheckBox("Show Data Help");
  ChkShowHelp->setChecked(true);
  otherLayout->addWidget(ChkShowHelp);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(folders);
  layout->addWidget(other);
  layout->addStretch();

  connect(cmdClose, &QPushButton::clicked, this, &frmSetup::MinimiseSetupWindow);
  connect(cmdSave, &QPushButton::clicked, this, &frmSetup::SaveSetup);
  connect(cmdHelp, &QPushButton::clicked, this, &frmSetup::ShowSetupHelp);
  // 412 by 360 pixels.
  resize(6180 / 15, 5400 / 15);
}

QLineEdit* frmSetup::Box(SetupBox folder) const {
  switch (folder) {
    case SoilDir: return txtSoilDir;
    case WeatherDir: return txtWeatherDir;
    case CropDir: return txtCropDir;
    case ExpDir: return txtExpDir;
    case ImpXDir: return txtImpXDir;
    case ImpSoilDir: return txtImpSoilDir;
    case ImpWeaDir: return txtImpWeaDir;
  }
  // Reached only by a value outside the enumerators; the soil box stands in so that callers never
  // get a null pointer.
  return txtSoilDir;
}

std::string frmSetup::Folder(SetupBox folder) const { return Box(folder)->text().toStdString(); }

void frmSetup::SetFolder(SetupBox folder, const std::string& text) {
  QLineEdit* box = Box(folder);
  // QLineEdit sends no textChanged when the new text equals the old one, so this case has to call
  // the mirror itself; in the other branch the signal does it.
  if (box->text() == Q(text)) {
    // The assignment still reaches the main window's mirror.
    if (frmMDI* main = MainMdiWindow()) main->MirrorFolder(folder, text);
  } else {
    box->setText(Q(text));
  }
}

void frmSetup::LoadSetup() {
  SetupValues values = LoadSetupValues();
  // Going through SetFolder makes sure the main window receives all the folders, even those whose
  // box text does not change.
  for (int i = 0; i < SetupFolderCount; ++i)
    SetFolder(static_cast<SetupBox>(i), values.folders[i]);
  ChkShowHelp->setChecked(values.showHelp);
}

void frmSetup::SaveSetup() {
  std::array<std::string, SetupFolderCount> boxes;
  for (int i = 0; i < SetupFolderCount; ++i) boxes[i] = Folder(static_cast<SetupBox>(i));
  try {
    // A returned value names the folder that was refused: the user gets its message and the cursor
    // lands in its box. An empty result needs no message.
    if (std::optional<SetupBox> missing = SaveSetupValues(boxes, ChkShowHelp->isChecked())) {
      ui::MsgBox(SetupFolderMessage(*missing), ui::Buttons::OK, ui::Icon::Exclamation);
      Box(*missing)->setFocus();
    }
  } catch (const std::runtime_error& e) {
    ui::MsgBox(db::FailureText("The settings could not be saved to '" + KelvoIniPath() + "'", e),
               ui::Buttons::OK, ui::Icon::Exclamation);
  }
}

void frmSetup::SelectDefaultDirectory(int index) {
  ui::FileDialogOptions options;
  options.fileMustExist = true;
  // The four model folders are chosen by picking a file inside them; the folder part of its path
  // is what gets stored.
  if (index >= 0 && index < 4) {
    options.fileName = kSelect[index].name;
    options.filter = kSelect[index].filter;
    options.title = kSelect[index].title;
    const std::string box = Folder(static_cast<SetupBox>(index));
    // Opens in the folder already entered if it exists, else in the data folder if that exists;
    // otherwise initialDir is left unset.
    if (!box.empty() && DirExists(box)) options.initialDir = box;
    else if (DirExists(DataFolder())) options.initialDir = DataFolder();
  } else if (index >= 4 && index < SetupFolderCount) {
    // The import folders are picked as folders.
    std::optional<std::string> folder =
        ui::FolderDialog(kRows[index].buttonTip, Folder(static_cast<SetupBox>(index)));
    // A cancelled or empty choice leaves the box as it was.
    if (folder && !folder->empty()) SetFolder(static_cast<SetupBox>(index), *folder);
    return;
  } else {
    return;
  }
  std::optional<std::string> file = ui::OpenFileDialog(options);
  // The preset name is a pattern such as "*.Sdb" and may come back unchanged; a name with an
  // asterisk is not a picked file.
  if (!file || file->empty() || file->find('*') != std::string::npos) return;
  if (!FileExists(*file)) return;
  // Cuts at the last separator of either kind: "C:/Data/Soils/a.Sdb" gives "C:/Data/Soils". A bare
  // file name has no folder part and gives an empty text.
  std::size_t cut = file->find_last_of("/\\");
  SetFolder(static_cast<SetupBox>(index), cut == std::string::npos ? "" : file->substr(0, cut));
}

void frmSetup::MinimiseSetupWindow() {
  // The window is minimised, not closed, because its boxes are still read while it is out of
  // sight: frmPackage asks it for the experiment folder. In the main window it is the MDI frame
  // that must shrink.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMinimized();
  else showMinimized();
}

void frmSetup::ShowSetupHelp() { ShowHelpTopic("Setup Form: General Information"); }

}  // namespace kelvo
