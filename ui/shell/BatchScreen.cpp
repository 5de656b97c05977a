// A batch on the screen: the editors it opens, checks and runs through, and
// what the user's input does to them meanwhile. The rules: BatchScreen.h.
#include "ui/shell/BatchScreen.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <map>
#include <optional>

#include "foundation/DataFiles.h"
#include "model/crop/RunBatch.h"
#include "model/crop/RunChecks.h"
#include "platform/db/Value.h"
#include "platform/ui/Ui.h"
#include "ui/common/WindowUtil.h"
#include "ui/shell/BatchScreenLogic.h"
#include "ui/shell/frmListExp.h"

namespace kelvo {

namespace {

// The editors a batch opens, by the experiment's id text, as windows: their
// lives are BatchEditorLives'; here the user's touch is heard (a click into
// an editor or its frame, a key or the wheel there: the click also chooses
// it for the batch's end) and an editor closes, at once, keeping the user's
// window and keyboard focus where they are. Those left at the batch's end
// are closed or switched on again as their lives say.
class BatchEditors : public QObject {
 public:
  BatchEditors() { qApp->installEventFilter(this); }
  ~BatchEditors() override {
    qApp->removeEventFilter(this);
    const auto [close, enable] = lives_.End();
    for (const std::string& id : close) Close(id);
    for (const std::string& id : enable)
      if (QWidget* frame = windows_[id].frame) frame->setEnabled(true);
  }
  BatchEditors(const BatchEditors&) = delete;
  BatchEditors& operator=(const BatchEditors&) = delete;

  // The editor of an experiment the batch opened now.
  void Opened(const std::string& id, QWidget* editor) {
    if (!editor) return;
    windows_[id] = {FrameOf(editor), editor};
    lives_.Opened(id);
  }
  // Whether the editor will close after its step.
  bool Closes(const std::string& id) const {
    auto it = windows_.find(id);
    return lives_.Closes(id) && it != windows_.end() && it->second.frame;
  }
  void Done(const std::string& id, bool passed) { lives_.Done(id, passed); }
  // A step begins: the editors whose step is done close, unless touched.
  // (Their close lets events run, which belong to that step.)
  void CloseThoseDone() {
    for (const std::string& id : lives_.CloseNow()) Close(id);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::Wheel:
        if (watched->isWidgetType() && !windows_.empty()) Touched(static_cast<QWidget*>(watched));
        break;
      default:
        break;
    }
    return false;
  }

 private:
  struct Editor {
    QPointer<QWidget> frame;
    QPointer<QWidget> editor;
  };

  void Touched(QWidget* widget) {
    for (const std::string& id : lives_.Known()) {
      const Editor& opened = windows_[id];
      if (opened.frame && (opened.frame == widget || opened.frame->isAncestorOf(widget)))
        lives_.Touched(id);
    }
  }

  // Closed, and gone at once: left to the program's next turn of its event
  // loop, it would be deleted when the batch ends.
  // The window the user is in keeps its place and its keyboard focus: the
  // area forgets its active window as one of its windows goes.
  void Close(const std::string& id) {
    auto found = windows_.find(id);
    if (found == windows_.end()) return;
    const Editor opened = found->second;
    windows_.erase(found);
    if (!opened.frame) return;
    auto* sub = qobject_cast<QMdiSubWindow*>(opened.frame.data());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    QPointer<QMdiSubWindow> active = area ? area->activeSubWindow() : nullptr;
    if (active == sub) active = nullptr;
    QPointer<QWidget> focus = QApplication::focusWidget();
    opened.frame->close();
    for (const QPointer<QWidget>& w : {opened.editor, opened.frame, opened.editor})
      if (w) QCoreApplication::sendPostedEvents(w, QEvent::DeferredDelete);
    if (area && active && area->activeSubWindow() != active && active->isVisible() &&
        active->isEnabled())
      KeepingWindowStates(area, [area, &active] { area->setActiveSubWindow(active); });
    if (focus && QApplication::focusWidget() != focus && focus->isVisible() &&
        focus->isEnabled())
      focus->setFocus(Qt::OtherFocusReason);
  }

  BatchEditorLives lives_;
  std::map<std::string, Editor> windows_;  // by the experiment's id text
};

}  // namespace

bool RunBatchOnScreen(const std::string& xdbFile, const std::vector<BatchRow>& rows,
                      const BatchEditorReach& reach, std::vector<bool>& ran) {
  const ExperimentListHooks& hooks = ExpListHooks();
  ran.assign(rows.size(), false);
  BatchEditors editors;
  // The editor of a step: the one open, else one opened behind.
  auto editorOf = [&](std::size_t i) -> QWidget* {
    if (QWidget* open = reach.find(rows[i])) return open;
    {
      const WindowsComeInBehind behind;
      reach.open(rows[i]);
    }
    QWidget* editor = reach.find(rows[i]);
    editors.Opened(rows[i].id, editor);
    return editor;
  };
  // What the check of an experiment whose editor closed after it found.
  std::vector<std::optional<crop::RunCheckFiles>> checks(rows.size());
  std::vector<double> ids;
  for (const BatchRow& row : rows) ids.push_back(db::ParseNumber(row.id).value_or(0));
  crop::BatchSteps steps;
  // A refusal is told in a message box by the editor, which gives its
  // reason back; the batch puts it into the run log.
  steps.check = [&](std::size_t i, std::string& why) {
    editors.CloseThoseDone();
    QWidget* editor = editorOf(i);
    const bool passed = editor && hooks.checkEditor && hooks.checkEditor(editor, why);
    if (passed && editors.Closes(rows[i].id) && hooks.takeCheck)
      checks[i] = hooks.takeCheck(editor);
    editors.Done(rows[i].id, passed);
    return passed;
  };
  LostRunFiles lost;
  steps.run = [&](std::size_t i, std::string& why) {
    editors.CloseThoseDone();
    QWidget* editor = editorOf(i);
    if (editor && checks[i] && hooks.giveCheck) hooks.giveCheck(editor, *checks[i]);
    checks[i].reset();
    ran[i] = editor && hooks.runCheckedEditor && hooks.runCheckedEditor(editor, why);
    if (!ran[i] && editor && hooks.lostFileOfRun) {
      const auto [kind, path] = hooks.lostFileOfRun(editor);
      if (!path.empty()) lost.Add(kind, path, rows[i].title);
    }
    editors.Done(rows[i].id, ran[i]);
    return ran[i];
  };
  steps.title = [&](std::size_t i) { return rows[i].title; };
  if (!crop::RunExperiments(ResultsFileOf(xdbFile), ids, steps)) return false;
  if (!lost.Empty()) {
    ui::SetBusyPointer(false);
    ui::MsgBox(lost.Text(), ui::Buttons::OK, ui::Icon::Exclamation);
  }
  return true;
}

}  // namespace kelvo
