// Finding, making and closing results windows: OpenResults for the run
// status window, the experiment editor and the experiment list; closing a
// window before a run replaces its results; the "Results" window that the
// main window's View > Results makes.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidgetItem>

#include <filesystem>

#include "foundation/Globals.h"
#include "foundation/Paths.h"
#include "foundation/RunLog.h"
#include "foundation/Util.h"
#include "model/crop/RunBatch.h"
#include "model/crop/RunExperiment.h"
#include "platform/qt/TreeView.h"
#include "platform/ui/Ui.h"
#include "ui/common/MainFrame.h"
#include "ui/common/WindowUtil.h"
#include "ui/results/frmResults.h"

namespace kelvo {

namespace {

namespace fs = std::filesystem;

// The widget that carries the window's state: its MDI frame when it has one.
QWidget* Frame(frmResults* w) {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) return sub;
  return w;
}

void BringToFront(frmResults* w) {
  QWidget* f = Frame(w);
  if (f->isMinimized()) ShowFrameAs(f, Qt::WindowNoState);
  f->show();
  w->show();
  if (auto* sub = qobject_cast<QMdiSubWindow*>(f); sub && sub->mdiArea())
    sub->mdiArea()->setActiveSubWindow(sub);
  else
    f->raise();
}

void ShowNew(frmResults* w) {
  if (MainFrame* mdi = MainWindow()) mdi->AddChild(w);
  BringToFront(w);
}

// The file a results path names, as the window found it: the name looked up
// without regard to letter case, then the canonical path.
std::string ResolvedPath(const std::string& path) {
  if (path.empty()) return path;
  std::string folder, name;
  bool exists = false;
  SplitPath(path, folder, name, exists);
  std::error_code ec;
  fs::path p = fs::weakly_canonical(
      fs::path(exists || name.empty() ? path : PathNoCase(folder, name)), ec);
  return ec ? path : p.string();
}

frmResults* FindResultsWindow(const std::string& rdbFile, double expId) {
  std::string wanted = ResolvedPath(rdbFile);
  for (frmResults* w : frmResults::OpenWindows())
    if (w->ExpIdValue() == expId && ResolvedPath(w->lblRdbFile) == wanted) return w;
  return nullptr;
}

}  // namespace

void OpenResults(const std::string& rdbFile, const std::string& xdbFile, double expId,
                 const std::string& title, bool& shown) {
  ui::Operation operation;
  shown = false;
  frmResults* w = FindResultsWindow(rdbFile, expId);
  if (w) {
    BringToFront(w);
  } else {
    w = frmResults::Create();
    if (!w) {
      SuppressDataEvents = false;
      ui::SetBusyPointer(false);
      return;  // the data dictionary is missing: the window said so and is gone
    }
    w->setWindowTitle(QString::fromStdString("Results: " + title));
    ShowNew(w);
    ui::DoEvents();
    w->lblRdbFile = rdbFile;
    w->lblXdbFile = xdbFile;
    w->SetExpID(IdText(expId));
  }
  if (w->ListExpID.empty()) {
    w->AddExperimentNode(title, frmResults::kTicked);
    w->ListExpID.push_back(IdText(expId));
    w->ListXdbFile.push_back(xdbFile);
    w->AddMsdData(xdbFile, expId);
    w->lblExpID_Change();
  }
  shown = true;
  SuppressDataEvents = false;
  ui::SetBusyPointer(false);
}

void UnloadResultsWindow(double expId, const std::string& rdbFile) {
  frmResults* w = FindResultsWindow(rdbFile, expId);
  if (!w) return;
  // A run of several experiments keeps the results window the user was in
  // last, with what the user chose in it: its end shows its results there,
  // read anew.
  if (crop::BatchIsActive() && w == LastActiveResultsWindow()) return;
  Frame(w)->close();
}

frmResults* LastActiveResultsWindow() {
  MainFrame* mdi = MainWindow();
  if (!mdi || !mdi->mdiArea()) {
    const std::vector<frmResults*>& open = frmResults::OpenWindows();
    return open.empty() ? nullptr : open.back();
  }
  const QList<QMdiSubWindow*> subs =
      mdi->mdiArea()->subWindowList(QMdiArea::ActivationHistoryOrder);
  for (auto it = subs.crbegin(); it != subs.crend(); ++it)
    if (auto* w = qobject_cast<frmResults*>((*it)->widget())) return w;
  return nullptr;
}

}  // namespace kelvo
