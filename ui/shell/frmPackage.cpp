// The packaging window: its controls, the package list, the destination
// folder, and the Package command (the work itself is PackageExperiments).
#include "ui/shell/frmPackage.h"

#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPointer>
#include <QVBoxLayout>

#include <filesystem>

#include "foundation/DataFilesInt.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/Util.h"
#include "platform/qt/QtUi.h"
#include "platform/ui/Ui.h"
#include "ui/common/WindowUtil.h"
#include "ui/shell/PackageExp.h"
#include "ui/shell/frmListExp.h"
#include "ui/shell/frmMDI.h"

namespace kelvo {

namespace {

// Gathers experiments into a list, takes a destination folder, a base name and the kinds of file
// wanted, and passes them as one request to PackageExperiments. Experiments come in through
// AddExpToList, which reads what MdiTransfer holds; a drop ends up there too. ListExp, ListExpID
// and ListXdbFile run in parallel: row i in each is the same experiment, so they must be added to,
// removed from and cleared together. The destination is dir1Path_, not the tree's current row; the
// tree only follows it or, on a user's choice, sets it.
constexpr int kTwipsPerPixel = 15;
// A QPointer turns null by itself when its window is destroyed, so after a close Instance answers
// nullptr and LoadAndShow builds a new window.
QPointer<frmPackage> g_package;

void Info(const std::string& text) { ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Information); }
void Warn(const std::string& text) { ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Exclamation); }

// True when the folder holds a file named base + "." + anything (letter case ignored).
bool BaseNameFilesExist(const std::string& folder, const std::string& base) {
  // The dot belongs to the prefix: base "Trial" matches "trial.xdb" but not "Trial2.xdb".
  const std::string prefix = datafiles::LowerAscii(base + ".");
  std::error_code ec;
  // When the folder cannot be opened, ec takes the error and the loop has no entries, so the
  // answer is false.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = datafiles::LowerAscii(entry.path().filename().string());
    // A subfolder whose name happens to match does not count, only regular files do.
    if (entry.is_regular_file(ec) && name.starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace

// ---- The package list ----

PackageListBox::PackageListBox(frmPackage* owner) : owner_(owner) {
  setObjectName("ListExp");
  setSelectionMode(QAbstractItemView::SingleSelection);
  setAcceptDrops(true);
}

// The source is recognised by its object name alone and must not be null here.
bool PackageListBox::AcceptsDrop(const QWidget* source) const {
  return source->objectName() == "ListExp";
}

// The source widget only identifies the drop; the experiments themselves are read from MdiTransfer
// by the owner.
void PackageListBox::Dropped(QWidget* source) { owner_->AddDroppedExperiments(source); }

// ---- The window ----

frmPackage::frmPackage(QWidget* parent) : QWidget(parent) {
  setObjectName("frmPackage");
  setWindowTitle("Package Experiment");
  setWindowIcon(ProgramIcon());

  auto button = [this](QWidget* panel, const char* name, const char* caption, const char* tip,
                       bool enabled, void (frmPackage::*handler)()) {
    return AddButton(panel, this, handler, name, caption, tip, enabled);
  };
  auto* PicTop = new QWidget(this);
  new QHBoxLayout(PicTop);
  PicTop->layout()->setContentsMargins(0, 0, 0, 0);
  CmdClose = button(PicTop, "CmdClose", "X", "Close", true, &frmPackage::ClosePackageWindow);
  SetBoldFont(CmdClose, 9.75);
  // Remove, Remove All and Package start disabled. A click on a list row enables the first, a
  // filled list the second, and a key press in the base name box the third.
  cmdRemove = button(PicTop, "cmdRemove", "Remove...",
                     "Remove the selected experiment from the list.", false,
                     &frmPackage::RemovePackageExperiment);
  cmdRemoveAll = button(PicTop, "cmdRemoveAll", "Remove All",
                        "Remove all experiments from the list.", false,
                        &frmPackage::ClearPackageList);
  cmdPackage = button(PicTop, "cmdPackage", "Package...",
                      "Package selected experiments and file types.", false,
                      &frmPackage::cmdPackage_Click);
  cmdHelp = button(PicTop, "cmdHelp", "?", "Help", true, &frmPackage::ShowPackageHelp);
  SetBoldFont(cmdHelp, 12);

  auto* experiments = new QGroupBox(" Experiments ", this);
  ListExp = new PackageListBox(this);
  (new QVBoxLayout(experiments))->addWidget(ListExp);
  connect(ListExp, &QListWidget::itemClicked, this, &frmPackage::EnableRemoveButton);

  auto* types = new QGroupBox(" File types to include in package: ", this);
  auto* typesLayout = new QVBoxLayout(types);
  // The order is fixed: box i becomes request.kinds[i] in cmdPackage_Click, and PackRdb is used as
  // an index into the same array.
  const char* const captions[5] = {"Experiment File (*.Xdb)", "Results File (*.Rdb)",
                                   "Soils File (*.Sdb)", "Crop File (*.Cdb)",
                                   "Weather File (*.Wdb) "};
  for (int i = 0; i < 5; ++i) {
    chkType[i] = new QCheckBox(captions[i], types);
    chkType[i]->setObjectName(QString("chkType%1").arg(i));
    // Every kind starts ticked except the results file.
    chkType[i]->setChecked(i != PackRdb);
    typesLayout->addWidget(chkType[i]);
  }
  chkType[PackRdb]->setToolTip("Check to copy current results to pakaged file.");

  auto* target = new QGroupBox(" Package To: ", this);
  auto* targetLayout = new QVBoxLayout(target);
  auto* folderRow = new QWidget(target);
  new QHBoxLayout(folderRow);
  folderRow->layout()->setContentsMargins(0, 0, 0, 0);
  cmdNewFolder = button(folderRow, "cmdNewFolder", "New folder...",
                        "Create a new folder in the destination folder.", true,
                        &frmPackage::CreatePackageFolder);
  targetLayout->addWidget(folderRow);
  dirModel_ = new QFileSystemModel(this);
  dirModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  dirModel_->setRootPath("/");
  // The folder list catches up with the disk in the background and may drop
  // a folder for a moment (one just made by "New folder..." among them); the
  // tree then moves its current row elsewhere. That is not the user's
  // choice: the chosen folder stays the destination and is shown again once
  // the list holds it. Connected before the tree's own handlers, so the flag
  // is up while they move the current row.
  connect(dirModel_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          [this] { modelMovesCurrent_ = true; });
  connect(dirModel_, &QAbstractItemModel::rowsRemoved, this, [this] { modelMovesCurrent_ = false; });
  // Queued, so that ShowDir1Path runs from the event loop after the insertion is complete, not in
  // the middle of the model's change.
  connect(dirModel_, &QAbstractItemModel::rowsInserted, this, &frmPackage::ShowDir1Path,
          Qt::QueuedConnection);
  Dir1 = new QTreeView(target);
  Dir1->setObjectName("Dir1");
  Dir1->setModel(dirModel_);
  // Column 0 holds the folder name; the model's further columns are hidden.
  for (int c = 1; c < dirModel_->columnCount(); ++c) Dir1->hideColumn(c);
  Dir1->header()->hide();
  // Must come after setModel, which gives the tree a new selection model; a connection made to an
  // earlier one would never see the current row change.
  connect(Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& index) {
            if (index.isValid() && !modelMovesCurrent_)
              dir1Path_ = dirModel_->filePath(index).toStdString();
          });
  targetLayout->addWidget(Dir1, 1);
  targetLayout->addWidget(new QLabel("Base name for all files:", target));
  txtTitle = new QLineEdit(target);
  txtTitle->setObjectName("txtTitle");
  QFont mono("Courier New");
  mono.setPointSizeF(8.25);
  txtTitle->setFont(mono);
  txtTitle->setStyleSheet("color: #000080;");
  txtTitle->setToolTip("Enter the title for the set of packaged files.");
  // Sends the box's key presses through eventFilter, which handles Enter.
  txtTitle->installEventFilter(this);
  targetLayout->addWidget(txtTitle);

  auto* Label2 = new QLabel(
      "The 'Package' utility is used to package all experiments and/or associated data files in "
      "the 'Experiment List' to a new file set with the title and location specified.  You can "
      "drag-drop from open experiment files to add to the list.",
      this);
  Label2->setWordWrap(true);

  auto* middle = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(experiments, 1);
  left->addWidget(types);
  middle->addLayout(left, 1);
  middle->addWidget(target, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PicTop);
  layout->addLayout(middle, 1);
  layout->addWidget(Label2);
  // Comes last because it sets the destination, which needs both the folder model and the tree.
  InitPackageWindow();
}

frmPackage::~frmPackage() {
  // The test leaves the pointer alone when the window being destroyed is not the one LoadAndShow
  // made.
  if (g_package == this) g_package = nullptr;
}

frmPackage* frmPackage::Instance() { return g_package; }

frmPackage* frmPackage::LoadAndShow() {
  // A window already loaded is only brought to the front, with its list and destination untouched.
  if (!g_package) {
    g_package = new frmPackage();
    // With a main window, the new window becomes an MDI child and is activated there; without one
    // it is shown on its own below.
    if (frmMDI* main = MainMdiWindow()) {
      QMdiSubWindow* sub = main->AddChild(g_package);
      sub->show();
      main->mdiArea()->setActiveSubWindow(sub);
      return g_package;
    }
    // A window standing alone must delete itself on close. Otherwise it would only be hidden, and
    // g_package would still point to it.
    g_package->setAttribute(Qt::WA_DeleteOnClose);
  }
  ShowInFront(g_package);
  return g_package;
}

void frmPackage::InitPackageWindow() {
  // In pixels this is 7860 / 15 = 524 wide and 5520 / 15 = 368 high.
  resize(7860 / kTwipsPerPixel, 5520 / kTwipsPerPixel);
  std::string folder = ProgramFolder();
  std::string expDir;
  if (frmMDI* main = MainMdiWindow()) expDir = Trim(main->SetupWindow()->Folder(ExpDir));
  // The setup window's experiment folder is preferred if it exists, then "Data" under the program
  // folder if that exists; failing both, the program folder itself stays.
  if (!expDir.empty() && DirExists(expDir)) folder = expDir;
  else if (DirExists(JoinPath(ProgramFolder(), "Data"))) folder = JoinPath(ProgramFolder(), "Data");
  SetDir1Path(folder);
}

void frmPackage::SetDir1Path(const std::string& path) {
  // Set before ShowDir1Path, which looks this path up. A folder the model does not hold yet still
  // becomes the destination; the tree catches up when rowsInserted calls ShowDir1Path again.
  dir1Path_ = path;
  ShowDir1Path();
  dir1Path_ = path;
}

// Makes the destination folder the tree's current row, when the folder list
// holds it.
void frmPackage::ShowDir1Path() {
  const QModelIndex index = dirModel_->index(Q(dir1Path_));
  // Also ends the call when the row is already current, so the repeated calls from rowsInserted do
  // not keep scrolling the tree back while the user browses.
  if (!index.isValid() || index == Dir1->currentIndex()) return;
  // setCurrentIndex fires currentChanged, whose handler overwrites dir1Path_ with the model's
  // spelling of the path. The copy puts back the text as it was given.
  const std::string chosen = dir1Path_;
  Dir1->setCurrentIndex(index);
  Dir1->scrollTo(index);
  dir1Path_ = chosen;
}

bool frmPackage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtTitle && event->type() == QEvent::KeyPress) {
    // Happens on any key press, before the box has taken the key in, so Package can be enabled
    // while the base name is still empty; cmdPackage_Click checks for that itself.
    cmdPackage->setEnabled(true);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      cmdPackage_Click();
      // True swallows the Enter key. Other keys go on to the box as usual.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- The package list ----

void frmPackage::AddExpToList() {
  const ExperimentTransferRefs transfer = MdiTransfer();
  for (std::size_t i = 0; i < transfer.ListExpID.size(); ++i) {
    const std::string& id = transfer.ListExpID[i];
    // An id already listed is skipped, so dropping the same experiments twice adds no second row.
    if (std::find(ListExpID.begin(), ListExpID.end(), id) != ListExpID.end()) continue;
    // Titles may be fewer than ids: with ids "3" and "5" and one title, the first row shows that
    // title and the second shows "5".
    ListExp->addItem(Q(i < transfer.ListExpTitle.size() ? transfer.ListExpTitle[i] : id));
    // Both vectors grow in the same pass as the list, which keeps the rows parallel.
    ListExpID.push_back(id);
    ListXdbFile.push_back(transfer.lblXdbFile);
  }
  cmdRemoveAll->setEnabled(ListExp->count() > 0);
}

void frmPackage::AddDroppedExperiments(QWidget* source) {
  if (source && source->objectName() == "ListExp") AddExpToList();
}

void frmPackage::EnableRemoveButton() { cmdRemove->setEnabled(true); }

void frmPackage::RemovePackageExperiment() {
  // currentRow is -1 when nothing is current, hence the range check before row is used as an
  // index.
  const int row = ListExp->currentRow();
  if (row < 0 || row >= ListExp->count()) {
    Info("An experiment must be selected.");
    return;
  }
  // Only Yes goes on; No and Cancel both leave the list as it is.
  if (ui::MsgBox("Remove '" + ListExp->item(row)->text().toStdString() +
                     "' from the list of experiments?",
                 ui::Buttons::YesNoCancel, ui::Icon::Question) != ui::Answer::Yes)
    return;
  // The row number was read once beforehand, because taking the item out of the list can move the
  // current row.
  ListXdbFile.erase(ListXdbFile.begin() + row);
  ListExpID.erase(ListExpID.begin() + row);
  // takeItem hands ownership of the item to the caller, so it has to be deleted here.
  delete ListExp->takeItem(row);
}

void frmPackage::ClearPackageList() {
  ListExp->clear();
  ListExpID.clear();
  ListXdbFile.clear();
  cmdRemoveAll->setEnabled(false);
}

void frmPackage::ShowPackageHelp() { ShowHelpTopic("Other Topics: Packaging An Experiment"); }

void frmPackage::ClosePackageWindow() {
  // Inside the main window the MDI frame has to be closed, since closing only this widget would
  // leave an empty frame behind.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
  else close();
}

void frmPackage::CreatePackageFolder() {
  std::optional<std::string> name = ui::InputBox(
      "Enter folder name for new folder in directory '" + dir1Path_ + "'.", "New folder", "");
  // A cancelled or empty entry ends quietly. An entry of blanks gets past this test, is trimmed to
  // nothing and is then refused with the warning.
  if (!name || name->empty()) return;
  const std::string trimmed = Trim(*name);
  const std::string path = JoinPath(dir1Path_, trimmed);
  std::error_code ec;
  // Keeps the new folder directly under the destination: "Run1" passes, while "a/b" and ".." are
  // refused.
  const bool plainName = !trimmed.empty() && trimmed.find_first_of("/\\") == std::string::npos &&
                         trimmed != "." && trimmed != "..";
  // create_directory also returns false, without an error, when the folder already exists, so an
  // existing name gets the same warning.
  if (!plainName || !std::filesystem::create_directory(path, ec) || ec) {
    Warn("There was an error creating a new folder.");
    return;
  }
  // The new folder becomes the destination at once, even if the tree does not list it yet.
  SetDir1Path(path);
}

// ---- Package ----

void frmPackage::cmdPackage_Click() {
  // The button and the Enter key both lead here, so each input is checked again whatever the
  // button's state.
  if (ListExp->count() == 0) {
    Info("There are no experiments in the Experiment List.  You need to add experiments from an "
         "open experiment file.");
    return;
  }
  PackageRequest request;
  request.base = Trim(txtTitle->text().toStdString());
  request.folder = dir1Path_;
  if (request.base.empty()) {
    Info("A base name must be specified.");
    txtTitle->setFocus();
    return;
  }
  if (request.base.find('.') != std::string::npos) {
    Info("Periods or file extensions are not allowed in the file name.  Please specify the base "
         "name, the package utility will add appropriate extensions.");
    txtTitle->setFocus();
    return;
  }
  for (int i = 0; i < 5; ++i) request.kinds[i] = chkType[i]->isChecked();
  // Joins the three parallel lists by row; entry i of the request is therefore row i of ListExp,
  // which the progress callback relies on.
  for (int i = 0; i < ListExp->count(); ++i)
    request.entries.push_back({ListExp->item(i)->text().toStdString(), ListExpID[i],
                               ListXdbFile[i]});
  // An empty text means no objection; otherwise the text is the reason shown to the user.
  if (std::string refusal = PackageRefusal(request); !refusal.empty()) {
    Warn(refusal);
    txtTitle->setFocus();
    return;
  }
  const std::string where =
      "Files will be packaged as '" + request.base + "' in directory '" + request.folder + "'.";
  // Yes to replacing existing files deletes them: Enter answers No there.
  const bool replaces = BaseNameFilesExist(request.folder, request.base);
  const std::string question =
      replaces ? where + "\n\rExisting files of the same base name will be replaced.\n\rDo you "
                         "want to continue?"
               : where + "  Do you want to continue?";
  const bool go = replaces ? ui::AskDelete(question)
                            : ui::MsgBox(question, ui::Buttons::YesNoCancel, ui::Icon::Question) ==
                                  ui::Answer::Yes;
  if (!go) return;

  PackageResult result;
  {
    // The block ends before the result is shown, so these three objects are destroyed before the
    // message box opens.
    ui::BusyPointer busy;
    WindowCaller caller(this);
    CaptionKeeper caption(&caller);
    // The callback receives an entry's position and makes the matching row current.
    result = PackageExperiments(&caller, request, [this](std::size_t i) {
      ListExp->setCurrentRow(static_cast<int>(i));
    });
  }
  // The plain information box needs both success and an empty notPackaged; a partly finished
  // package is shown as a warning.
  if (result.ok && result.notPackaged.empty()) Info(result.message);
  else Warn(result.message);
}

}  // namespace kelvo
