// The main window: menus, recent files, hidden shared state, and the windows
// that show data files.
#include "ui/shell/frmMDI.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <malloc.h>

#include <algorithm>

#include "foundation/CopyExp.h"
#include "foundation/DataFilesInt.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/RecentFiles.h"
#include "foundation/RunLog.h"
#include "foundation/Util.h"
#include "model/crop/RunBatch.h"
#include "platform/db/FileKinds.h"
#include "platform/qt/QtUi.h"
#include "platform/ui/Ui.h"
#include "ui/common/InputGate.h"
#include "ui/common/WindowUtil.h"
#include "ui/shell/FileLists.h"
#include "ui/shell/NewFile.h"
#include "ui/shell/frmAbout.h"
#include "ui/shell/frmDocView.h"
#include "ui/shell/frmOpenFile.h"
#include "ui/shell/frmSetup.h"

namespace kelvo {

namespace {

// The open windows that show data files, by kind and canonical path.
struct OpenDataWindow {
  DataFileKind kind;
  std::string canonicalPath;
  QPointer<QMdiSubWindow> window;
};
std::vector<OpenDataWindow>& OpenDataWindows() {
  static std::vector<OpenDataWindow> windows;
  return windows;
}

QMdiSubWindow* DataWindowOf(DataFileKind kind, const std::string& canonicalPath) {
  for (const OpenDataWindow& w : OpenDataWindows())
    if (w.window && w.window->widget() && w.kind == kind && w.canonicalPath == canonicalPath)
      return w.window;
  return nullptr;
}

const char* KindNoun(DataFileKind kind) {
  const db::KelvoFileKind* row = DataFileKindRow(kind);
  return row ? row->noun : "this kind of";
}

void Warn(const std::string& text) { ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Exclamation); }

// The drive of a folder for the remembered import folders.
std::string DriveText(const std::string& folder) {
  return DriveOf(Q(folder)).toStdString();
}

}  // namespace

QIcon ProgramIcon() {
  static QIcon icon = [] {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xC0, 0xFF, 0xC0));
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.drawRoundedRect(1, 1, 30, 30, 6, 6);
    p.setBrush(QColor(0x8B, 0x5A, 0x2B));  // the soil
    p.setPen(Qt::NoPen);
    p.drawRect(3, 22, 26, 7);
    QPainterPath leaf;                        // the crop
    leaf.moveTo(16, 22);
    leaf.cubicTo(6, 16, 8, 6, 16, 3);
    leaf.cubicTo(24, 6, 26, 16, 16, 22);
    p.setBrush(QColor(0x2E, 0x8B, 0x2E));
    p.drawPath(leaf);
    return QIcon(pixmap);
  }();
  return icon;
}

frmMDI* MainMdiWindow() { return qobject_cast<frmMDI*>(MainWindow()); }

frmMDI::frmMDI(QWidget* parent) : MainFrame(parent), mdi_(new QMdiArea(this)) {
  setObjectName("frmMDI");
  setWindowIcon(ProgramIcon());
  setCentralWidget(mdi_);
  OwnCaption(mdi_);  // "Kelvo", and the maximised window's caption
  // When the active window closes, the window used before it takes over
  // (not the next one made). The lists below keep the order of creation.
  mdi_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
  mdi_->viewport()->setAcceptDrops(true);
  mdi_->viewport()->installEventFilter(this);
  connect(mdi_, &QMdiArea::subWindowActivated, this, &frmMDI::MDIForm_SubWindowActivated);
  BuildMenus();
  // The allocator keeps the memory the program frees for the program's own
  // later use; most of what hundreds of closed editors held (a run of
  // several experiments opens one for each) would stay with the program
  // for the rest of its life. Once the windows closed together are gone,
  // their memory goes back.
  giveBackMemory_ = new QTimer(this);
  giveBackMemory_->setSingleShot(true);
  giveBackMemory_->setInterval(200);
  connect(giveBackMemory_, &QTimer::timeout, this, [] { malloc_trim(0); });

  // The windows behind the data-file operations, the run status window and
  // the help topics.
  DataFileWindowHooks& hooks = DataFileHooks();
  hooks.isShown = [](DataFileKind kind, const std::string& canonical) {
    return DataWindowOf(kind, canonical) != nullptr;
  };
  hooks.create = [this](DataFileKind kind, const std::string& caption, const std::string& path) {
    auto type = DataFileWindowTypes().find(kind);
    if (type == DataFileWindowTypes().end() || !type->second.create) {
      Warn(std::string("There is no window for ") + KindNoun(kind) +
           " files in this version of Kelvo.  The file '" + path + "' was not shown.");
      return false;
    }
    QWidget* form = type->second.create(caption, path);
    if (!form) return false;
    if (form->windowTitle().isEmpty()) form->setWindowTitle(Q(caption));
    QMdiSubWindow* sub = AddChild(form);
    OpenDataWindows().push_back({kind, datafiles::CanonicalPath(path), sub});
    ShowInFront(form);
    return true;
  };
  hooks.activate = [](DataFileKind kind, const std::string& canonical) {
    if (QMdiSubWindow* sub = DataWindowOf(kind, canonical)) {
      ShowInFront(sub->widget());
      sub->widget()->setFocus();
    }
  };
  hooks.showId = [](DataFileKind kind, const std::string& canonical, const std::string& id) {
    QMdiSubWindow* sub = DataWindowOf(kind, canonical);
    auto type = DataFileWindowTypes().find(kind);
    if (sub && type != DataFileWindowTypes().end() && type->second.showId)
      type->second.showId(sub->widget(), id);
  };
  hooks.openEditors = [](EditorList list) {
    std::vector<OpenEditorList> editors;
    for (const OpenDataWindow& w : OpenDataWindows()) {
      auto type = DataFileWindowTypes().find(w.kind);
      if (!w.window || type == DataFileWindowTypes().end() || !type->second.editorList) continue;
      if (auto keys = type->second.editorList(w.window->widget(), list)) editors.push_back(*keys);
    }
    return editors;
  };
  hooks.setupFolder = [this](DataFileKind kind) {
    frmSetup* setup = SetupWindow();
    switch (kind) {
      case DataFileKind::Soil: return setup->Folder(SoilDir);
      case DataFileKind::Weather: return setup->Folder(WeatherDir);
      case DataFileKind::Crop: return setup->Folder(CropDir);
      default: return setup->Folder(ExpDir);
    }
  };
  hooks.recentFilesChanged = [this]() { MDI_SetFileList(); };

  // The run status window takes its place in the child area by itself (the
  // start-up wiring installs it); without a results window its "View
  // results" says so.
  if (!StatusHooks().openResults)
    StatusHooks().openResults = [](const std::string&, const std::string&, double,
                                   const std::string&, bool&) {
      ui::SetBusyPointer(false);
      Warn("There is no results window in this version of Kelvo.");
    };
  SetHelpTopicHandler([](const std::string& helpFile, const std::string& topic) {
    ShowHelpTopicIn(helpFile, topic);
  });
  // A report that no editor can show opens in the program's document viewer.
  SetDocumentViewerHandler(
      [](const std::string& path) { return ShowTextDocument(path) != nullptr; });

  InitMainWindow();
}

frmMDI::~frmMDI() {
  // The child area hides its windows while the frame goes: no activation
  // reaches this window then.
  disconnect(mdi_, &QMdiArea::subWindowActivated, this, &frmMDI::MDIForm_SubWindowActivated);
  CloseStatusWindow();
  DataFileHooks() = DataFileWindowHooks{};
  StatusHooks().created = nullptr;
  StatusHooks().closed = nullptr;
  StatusHooks().disableForms = nullptr;
  StatusHooks().enableForms = nullptr;
  SetHelpTopicHandler(nullptr);
  SetDocumentViewerHandler(nullptr);
  OpenDataWindows().clear();
}

void frmMDI::BuildMenus() {
  mnuFile = menuBar()->addMenu("&File");
  mnuFileNew = mnuFile->addAction("&New...", QKeySequence("Ctrl+N"), this,
                                  &frmMDI::NewFileFromTemplate);
  mnuFileOpen = mnuFile->addAction("&Open...", QKeySequence("Ctrl+O"), this,
                                   &frmMDI::ShowOpenFileWindow);
  mnuFileSaveAs = mnuFile->addAction("Save &as...", QKeySequence("Ctrl+S"), this,
                                     &frmMDI::mnuFileSaveAs_Click);
  mnuFileSaveAs->setEnabled(false);
  MnuSepList = mnuFile->addSeparator();
  MnuSepList->setVisible(false);
  for (int i = 0; i < 4; ++i) {
    mnuFileOpenHist[i] = mnuFile->addAction("", this, [this, i]() { OpenRecentFile(i); });
    mnuFileOpenHist[i]->setVisible(false);
  }
  mnuSep1 = mnuFile->addSeparator();
  mnuFileExit = mnuFile->addAction("E&xit", QKeySequence("F12"), this,
                                   &frmMDI::mnuFileExit_Click);
  // File > Exit and the close of this window are heard while an operation
  // lets events run: the program ends after the operation (the menu bar
  // leads to Exit; the other commands of the menus are not carried out).
  InputGate::Allow(menuBar());
  InputGate::Allow(mnuFileExit);
  InputGate::AllowClose(this);

  MnuUtil = menuBar()->addMenu("&View");
  mnuUtilSetup = MnuUtil->addAction("&Setup", this, &frmMDI::ShowSetupWindow);
  mnuUtilCropPar = MnuUtil->addAction("&Crop Parameters", this, &frmMDI::ShowCropParametersWindow);
  mnuUtilResults = MnuUtil->addAction("&Results", this, &frmMDI::mnuUtilResults_Click);
  mnuUtilDataDict = MnuUtil->addAction("&Data Dictionary", this, &frmMDI::ShowDataDictionaryWindow);
  mnuUtilManPar = MnuUtil->addAction("&Management Parameters", this,
                                     &frmMDI::ShowManagementParametersWindow);

  mnuWindow = menuBar()->addMenu("&Window");
  connect(mnuWindow, &QMenu::aboutToShow, this, &frmMDI::FillWindowMenu);

  mnuHelp = menuBar()->addMenu("&Help");
  mnuHelpKELVO = mnuHelp->addAction("Using &Kelvo...", QKeySequence("F1"), this,
                                    &frmMDI::StartHelpProgram);
  mnuHelpModelDoc = mnuHelp->addAction("&Model documentation...", this,
                                       &frmMDI::ShowModelDocumentation);
  mnuHelpAbout = mnuHelp->addAction("&About", this, &frmMDI::ShowAboutBox);
  // The help is read while an operation lets events run: it opens a
  // document viewer beside the operation's windows. The about box, a box
  // that would hold the operation until it is closed, waits.
  InputGate::Allow(mnuHelpKELVO);
  InputGate::Allow(mnuHelpModelDoc);
}

namespace {

// The Window menu names this many windows, by their number; past them one
// entry opens the list of every window (a menu of the windows of a large
// batch runs off the screen).
constexpr int kWindowsInMenu = 9;

}  // namespace

// The window system's list of the open child windows: the first nine, and
// one entry that lists them all when there are more.
void frmMDI::FillWindowMenu() {
  mnuWindow->clear();
  const QList<QMdiSubWindow*> windows = mdi_->subWindowList(QMdiArea::CreationOrder);
  for (int i = 0; i < windows.size() && i < kWindowsInMenu; ++i) {
    QMdiSubWindow* sub = windows[i];
    // Each entry carries its number as the access key; an "&" of a caption
    // is shown as it is.
    QString caption = ShownCaption(sub);
    caption.replace('&', "&&");
    QAction* action = mnuWindow->addAction(QString("&%1 %2").arg(i + 1).arg(caption), this,
                                           [this, sub = QPointer(sub)]() {
                                             if (sub) BringChosenWindowForward(sub);
                                           });
    action->setCheckable(true);
    action->setChecked(sub == mdi_->activeSubWindow());
  }
  if (windows.size() > kWindowsInMenu)
    mnuWindow->addAction("&More Windows...", this, &frmMDI::ChooseFromEveryWindow);
  if (windows.isEmpty()) mnuWindow->addAction("(no windows)")->setEnabled(false);
}

void frmMDI::BringChosenWindowForward(QMdiSubWindow* sub) {
  if (sub->widget()) {
    ShowInFront(sub->widget());  // a minimised window comes back as it was
    return;
  }
  if (sub->isMinimized()) sub->showNormal();
  mdi_->setActiveSubWindow(sub);
}

// Every open child window by its number and caption, the active one chosen;
// OK, Enter or a double click brings the chosen one forward.
void frmMDI::ChooseFromEveryWindow() {
  QDialog dialog(this);
  dialog.setObjectName("frmWindowList");
  dialog.setWindowTitle("Select Window");
  auto* ListWindows = new QListWidget(&dialog);
  ListWindows->setObjectName("ListWindows");
  std::vector<QPointer<QMdiSubWindow>> windows;
  for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder)) {
    windows.emplace_back(sub);
    ListWindows->addItem(QString("%1 %2").arg(windows.size()).arg(ShownCaption(sub)));
    if (sub == mdi_->activeSubWindow()) ListWindows->setCurrentRow(ListWindows->count() - 1);
  }
  if (ListWindows->currentRow() < 0) ListWindows->setCurrentRow(0);
  // Wide enough for the longest caption and high enough for 15 of them, in
  // the list's own font, as far as the screen allows; the list scrolls.
  const QRect screen = this->screen()->availableGeometry();
  int widest = 0;
  for (int i = 0; i < ListWindows->count(); ++i)
    widest = std::max(widest, ListWindows->fontMetrics().horizontalAdvance(
                                  ListWindows->item(i)->text()));
  const int frame = 2 * ListWindows->frameWidth();
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ListWindows);
  ListWindows->setMinimumSize(
      std::min(widest + bar + frame + 8, screen.width() * 3 / 4),
      std::min(std::min(15, ListWindows->count()) * ListWindows->sizeHintForRow(0) + frame,
               screen.height() / 2));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  connect(ListWindows, &QListWidget::itemActivated, &dialog, &QDialog::accept);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(ListWindows);
  layout->addWidget(buttons);
  ListWindows->setFocus();
  if (dialog.exec() != QDialog::Accepted) return;
  const int row = ListWindows->currentRow();
  // A window that closed meanwhile is not brought back.
  if (row >= 0 && row < static_cast<int>(windows.size()) && windows[row])
    BringChosenWindowForward(windows[row]);
}

// Load of the frame: the hidden file list starts in the program folder, the
// import folders start as the setup window's (which loads it), then the
// recent files.
void frmMDI::InitMainWindow() {
  MainFileList().Path = ProgramFolder();
  frmSetup* setup = SetupWindow();
  LastImpSoilDir = setup->Folder(ImpSoilDir);
  LastImpSoilDrv = DriveText(LastImpSoilDir);
  LastImpWthDir = setup->Folder(ImpWeaDir);
  LastImpWthDrv = DriveText(LastImpWthDir);
  LastImpXDir = setup->Folder(ImpXDir);
  LastImpXDrv = DriveText(LastImpXDir);
  MDI_SetFileList();
}

// The recent entries of the File menu. The remembered import folders are not
// touched: every import opens or lists the file it made, and resetting them
// here would forget the folder the user has just imported from. They follow
// the setup window's import boxes when those change (MirrorFolder).
void frmMDI::MDI_SetFileList() {

  MnuSepList->setVisible(false);
  for (QAction* entry : mnuFileOpenHist) {
    entry->setText("");
    entry->setVisible(false);
  }
  std::vector<std::string> recent = RecentFileMenuEntries(4);
  for (std::size_t i = 0; i < recent.size() && i < mnuFileOpenHist.size(); ++i) {
    mnuFileOpenHist[i]->setText(Q(recent[i]));
    mnuFileOpenHist[i]->setVisible(true);
    MnuSepList->setVisible(true);
  }
}

void frmMDI::MirrorFolder(SetupBox folder, const std::string& text) {
  txtFolders[folder] = text;
  switch (folder) {
    case ImpXDir: LastImpXDir = text; LastImpXDrv = DriveText(text); break;
    case ImpSoilDir: LastImpSoilDir = text; LastImpSoilDrv = DriveText(text); break;
    case ImpWeaDir: LastImpWthDir = text; LastImpWthDrv = DriveText(text); break;
    default: break;
  }
}

QMdiSubWindow* frmMDI::AddChild(QWidget* form) {
  form->setAttribute(Qt::WA_DeleteOnClose);
  if (form->windowIcon().isNull()) form->setWindowIcon(ProgramIcon());
  const bool sized = form->testAttribute(Qt::WA_Resized);
  const QSize size = form->size();
  QMdiSubWindow* sub = mdi_->addSubWindow(form);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  if (sized) sub->resize(size);  // a window's design size is its outer size
  sub->installEventFilter(this);  // fitted into the child area when shown
  KeepKeyboardInContent(form);
  TrackStateBeforeMinimised(sub);  // brought forward as it was before
  // A window that closes by itself (its own "X" or Cancel, or code that
  // closes it) takes its frame along once it is gone: an empty frame would
  // stay listed in the Window menu and be found by the window's caption.
  connect(
      form, &QObject::destroyed, this,
      [this, frame = QPointer<QMdiSubWindow>(sub)] {
        if (frame) frame->close();
        giveBackMemory_->start();
      },
      Qt::QueuedConnection);
  return sub;
}

void frmMDI::FitInChildArea(QMdiSubWindow* sub) {
  if (!sub || sub->isMaximized() || sub->isMinimized() || !sub->isVisible()) return;
  const QRect area = mdi_->viewport()->rect();
  // Large enough for every control at its smallest readable size, small
  // enough for the child area, and wholly inside it.
  QSize size = sub->size().expandedTo(sub->minimumSizeHint()).boundedTo(area.size());
  if (size != sub->size()) sub->resize(size);
  const int x = std::clamp(sub->x(), 0, std::max(0, area.width() - sub->width()));
  const int y = std::clamp(sub->y(), 0, std::max(0, area.height() - sub->height()));
  if (x != sub->x() || y != sub->y()) sub->move(x, y);
}

std::vector<QWidget*> frmMDI::Windows() const {
  std::vector<QWidget*> windows;
  for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder))
    windows.push_back(sub);
  return windows;
}

QMdiSubWindow* frmMDI::FindChild(const std::string& text) const {
  const QString wanted = Q(text);
  for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder)) {
    QWidget* form = sub->widget();
    if (!form) continue;  // a frame whose window has gone, about to close
    if (sub->windowTitle() == wanted || qt::TagOf(sub) == wanted ||
        form->windowTitle() == wanted || qt::TagOf(form) == wanted)
      return sub;
  }
  return nullptr;
}

bool frmMDI::DataHelpAtStart() { return SetupWindow()->ChkShowHelp->isChecked(); }

void frmMDI::EnableSaveAs(bool enabled) { mnuFileSaveAs->setEnabled(enabled); }

void frmMDI::MDIForm_SubWindowActivated(QMdiSubWindow* sub) {
  // By class name: the list lives in a library built on this one.
  EnableSaveAs(sub && sub->widget() && sub->widget()->inherits("kelvo::frmListExp"));
}

void frmMDI::DataWindowMoved(QWidget* form, DataFileKind kind, const std::string& path) {
  for (OpenDataWindow& w : OpenDataWindows()) {
    if (w.window && w.window->widget() == form) {
      w.canonicalPath = datafiles::CanonicalPath(path);
      return;
    }
  }
  if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
    OpenDataWindows().push_back({kind, datafiles::CanonicalPath(path), sub});
}

frmSetup* frmMDI::SetupWindow() {
  if (!setup_) {
    setup_ = new frmSetup();
    QMdiSubWindow* sub = AddChild(setup_);
    setup_->LoadSetup();
    sub->showMinimized();
  }
  return setup_;
}

frmOpenFile* frmMDI::LoadOpenFileWindow() {
  if (!openFile_) {
    openFile_ = new frmOpenFile();
    QMdiSubWindow* sub = AddChild(openFile_);
    openFile_->InitOpenFileWindow(sub);
  }
  return openFile_;
}

void frmMDI::ShowOpenFileWindow() {
  frmOpenFile* form = LoadOpenFileWindow();
  ui::SetBusyPointer(false);
  form->SSTab1->setCurrentIndex(0);
  form->ShowWindow();
}

void frmMDI::OpenRecentFile(int index) {
  if (index < 0 || index >= static_cast<int>(mnuFileOpenHist.size())) return;
  const std::string path = mnuFileOpenHist[index]->text().toStdString();
  if (!FileExists(path)) return;
  WindowCaller caller(this);
  bool ok = false;
  OpenDataFile(&caller, path, ok);
}

void frmMDI::NewFileFromTemplate() {
  const std::string types =
      "Experiment File (*.Xdb)|*.xdb|Crop File (*.Cdb)|*.cdb|Soil File (*.Sdb)|*.sdb|"
      "Weather File (*.Wdb)|*.wdb|";
  std::string folder, name;
  bool ok = false;
  int type = 1;
  // The dialog adds no extension of its own: a name typed without one takes
  // the extension of the kind chosen in the type list (the experiment's
  // where the list names no one kind).
  ShowSaveDialog("Create New File", types, folder, name, "", ok, "", OverwritePrompt::ByCaller,
                 &type);
  if (!ok) return;
  if (!Trim(name).empty() && name.find('.') == std::string::npos)
    name += "." + ExtensionOfType(types, type, "Xdb");
  const std::string ext = name.size() >= 3 ? name.substr(name.size() - 3) : name;
  const std::string target = JoinPath(folder, name);
  if (!NewFileTargetAllowed(name, target)) return;
  WindowCaller caller(this);
  if (!CopyTemplateToNewFile(&caller, ProgramTemplateOf(ext), target)) return;
  ui::DoEvents();
  ui::DoEvents();
  OpenDataFile(&caller, target, ok);
}

void frmMDI::mnuFileSaveAs_Click() {
  ui::FileDialogOptions options;
  options.title = "Save File As";
  options.filter = "Kelvo experiment (*.Xdb)|*.Xdb|All files (*.*)|*.*";
  options.defaultExt = "Xdb";
  // Asked below, once every refusal of the target has been said.
  options.overwritePrompt = false;
  std::optional<std::string> target = ui::SaveFileDialog(options);
  if (!target || target->empty()) return;
  const std::string source = lblXdbFile;
  if (!FileExists(source)) {
    Warn("Source file not found: " + source);
    return;
  }
  if (datafiles::SameFile(source, *target)) {
    Warn("A file cannot be saved over itself: " + source);
    return;
  }
  // The templates and the program's other files are never a user's copy.
  if (RefusedAsProgramFile(*target)) return;
  std::string failure;
  {
    ui::BusyPointer busy;
    WindowCaller caller(this);
    CaptionKeeper caption(&caller);
    // The progress text once the copy goes ahead: never while the question
    // whether to replace the file that stands there is on screen.
    const auto mayReplace = [&] {
      ui::SetBusyPointer(false);
      const bool yes = ConfirmReplacing(*target);
      ui::SetBusyPointer(true);
      if (yes) caption.Set("Copying " + source + " to " + *target + "...");
      return yes;
    };
    bool declined = false;
    failure = SaveExperimentFileAs(source, *target, mayReplace, declined);
    if (declined) return;
    // The copy runs as a new file does: into a results file of its own, made
    // from the template when none stands beside it (the source's results are
    // not copied).
    if (failure.empty() && datafiles::LowerAscii(Right(*target, 4)) == ".xdb")
      MakeResultsFileBeside(caption, *target);
  }
  if (!failure.empty()) Warn(failure);
}

void frmMDI::mnuFileExit_Click() { close(); }

void frmMDI::closeEvent(QCloseEvent* event) {
  // The program ends at once and asks nothing of its own. Each child window
  // first closes through its own close, as its "X" closes it, so that what
  // it keeps on closing is kept now too: the text typed into a box (the
  // focus leaves it first, so a cell editor hands its text to its grid), a
  // grid's unwritten cell, an experiment's base row.
  event->accept();
  // A batch that goes on runs nothing after the run working now: the
  // program is ending.
  crop::StopBatchAfterThisRun();
  if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
  ui::DoEvents();  // a refusal of that last cell is shown now, not lost
  // The newest first: an experiment's editor closes before its list, and the
  // setup window, which the others read, last.
  std::vector<QPointer<QMdiSubWindow>> children;
  for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder))
    children.emplace_back(sub);
  // They are only hidden, not deleted, until the frame goes: a run may still
  // be working in one of them (File > Exit reaches the program while an
  // operation lets events run; the closes asked for then wait for its end).
  for (auto sub = children.rbegin(); sub != children.rend(); ++sub) {
    if (!*sub) continue;
    (*sub)->setAttribute(Qt::WA_DeleteOnClose, false);
    if (QWidget* form = (*sub)->widget()) form->setAttribute(Qt::WA_DeleteOnClose, false);
    (*sub)->close();
  }
  for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder)) sub->hide();
}

void frmMDI::ShowSetupWindow() {
  ShowInFront(SetupWindow());
}

void frmMDI::ShowUtilityWindow(const std::string& caption) {
  if (QMdiSubWindow* sub = FindChild(caption)) {
    ShowInFront(sub->widget());
    sub->widget()->setFocus();
    return;
  }
  const std::function<QWidget*()> factory = UtilityWindow(caption);
  if (!factory) {
    ui::MsgBox("The " + caption + " window is not available in this version of Kelvo.",
               ui::Buttons::OK, ui::Icon::Information);
    return;
  }
  QWidget* form = factory();
  if (!form) return;
  if (form->windowTitle().isEmpty()) form->setWindowTitle(Q(caption));
  AddChild(form);
  ShowInFront(form);
}

void frmMDI::ShowCropParametersWindow() { ShowUtilityWindow("Crop Data"); }
void frmMDI::mnuUtilResults_Click() { ShowUtilityWindow("Results"); }
void frmMDI::ShowDataDictionaryWindow() { ShowUtilityWindow("Data Dictionary"); }
void frmMDI::ShowManagementParametersWindow() { ShowUtilityWindow("Management Parameters"); }

// The help document in the help window (there is no separate help program).
void frmMDI::StartHelpProgram() { ShowHelpWindow(PathNoCase(ProgramFolder(), "KELVO.rtf")); }

void frmMDI::ShowModelDocumentation() {
  const std::string path = PathNoCase(ProgramFolder(), "ModelDoc.Rtf");
  if (!FileExists(path)) {
    Warn("The Kelvo documentation file '" + path + "' was not found.");
    return;
  }
  ui::BusyPointer busy;
  const std::string caption = "Kelvo Model Documentation";
  if (QMdiSubWindow* sub = FindChild(caption)) {
    ShowInFront(sub->widget());
    return;
  }
  OpenDocumentViewer(caption, path);
}

void frmMDI::ShowAboutBox() {
  frmAbout about(this);
  about.cmdOK->setVisible(true);
  about.exec();
}

void frmMDI::OpenDroppedExperiments(const std::string& sourceControl) {
  if (sourceControl != "ListExp") return;
  if (QMdiSubWindow* sub = FindChild(lblFormCap); sub && sub->widget())
    QMetaObject::invokeMethod(sub->widget(), "cmdOpenExp_Click");
}

bool frmMDI::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    // After the window's own placement, which may wait for the first show.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(watched))
      QTimer::singleShot(0, sub, [this, sub] { FitInChildArea(sub); });
  }
  if (watched == mdi_->viewport()) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (drag->mimeData()->hasFormat(ControlDragMime)) {
        drag->acceptProposedAction();
        return true;
      }
    } else if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      if (drop->mimeData()->hasFormat(ControlDragMime)) {
        drop->acceptProposedAction();
        OpenDroppedExperiments(drop->mimeData()->data(ControlDragMime).toStdString());
        return true;
      }
    }
  }
  return MainFrame::eventFilter(watched, event);
}

}  // namespace kelvo
