// A window's watch over the data file it shows (see LostFile.h).
#include "ui/common/LostFile.h"

#include <QApplication>
#include <QTimer>

#include "foundation/Paths.h"
#include "platform/ui/Ui.h"
#include "ui/common/InputGate.h"

namespace kelvo {

LostFileWatch::LostFileWatch(QWidget* window, DataFileKind kind, std::function<std::string()> file,
                             std::vector<qt::DataControl*> controls, std::function<void()> reload)
    : QObject(window), window_(window), kind_(kind), file_(std::move(file)),
      reload_(std::move(reload)) {
  for (qt::DataControl* dc : controls) controls_.emplace_back(dc);
  // The keyboard comes into the window from elsewhere (another window,
  // another program, a box): the user looks at it again.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (!window_ || !now || (now != window_ && !window_->isAncestorOf(now))) return;
    if (old && (old == window_ || window_->isAncestorOf(old))) return;
    KeyboardCameIn();
  });
}

bool LostFileWatch::Lost() const {
  for (const QPointer<qt::DataControl>& dc : controls_)
    if (dc && dc->FileLeftItsName()) return true;
  return false;
}

FileAtName LostFileWatch::LetGoIfLost() {
  if (!Lost()) return FileAtName::Kept;
  for (const QPointer<qt::DataControl>& dc : controls_)
    if (dc) dc->Close();
  const std::string path = file_();
  const db::KelvoFileKind* row = DataFileKindRow(kind_);
  const std::string file =
      "The " + std::string(row ? row->noun : "data") + " file '" + path + "'";
  if (FileExists(path)) {
    ui::MsgBox(file + " was replaced since this window opened it: the window now shows the file "
                      "at that name.",
               ui::Buttons::OK, ui::Icon::Exclamation);
    return FileAtName::Replaced;
  }
  ui::MsgBox(file + " is no longer at its name: it was removed or moved since this window opened "
                    "it, and the window no longer shows it.",
             ui::Buttons::OK, ui::Icon::Exclamation);
  return FileAtName::Gone;
}

void LostFileWatch::KeyboardCameIn() {
  if (looking_) return;
  looking_ = true;
  // After the event that moved the keyboard: a box is not shown, nor the
  // window read again, in the middle of a change of focus.
  QTimer::singleShot(0, this, [this] {
    looking_ = false;
    if (!window_ || InputGate::Instance().OperationGoesOn() || QApplication::activeModalWidget())
      return;
    if (Lost()) reload_();
  });
}

}  // namespace kelvo
