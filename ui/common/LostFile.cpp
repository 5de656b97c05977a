// A window's watch over the data file it shows (see LostFile.h).
#include "ui/common/LostFile.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "platform/ui/Ui.h"
#include "ui/common/InputGate.h"

namespace kelvo {

namespace {

// The wait before a reload put off by an operation or a box looks again.
constexpr int kRetry = 100;  // [ms]

// Every watch of the program's windows.
std::vector<LostFileWatch*>& Watches() {
  static std::vector<LostFileWatch*> watches;
  return watches;
}

// Two paths of one name: equal once made whole (the folders' links
// resolved, the last name as it stands).
bool SameName(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code ea, eb;
  const std::filesystem::path wa = std::filesystem::weakly_canonical(a, ea);
  const std::filesystem::path wb = std::filesystem::weakly_canonical(b, eb);
  return !ea && !eb && wa == wb;
}

}  // namespace

LostFileWatch::LostFileWatch(QWidget* window, DataFileKind kind, std::function<std::string()> file,
                             std::vector<qt::DataControl*> controls, std::function<void()> reload)
    : QObject(window), window_(window), kind_(kind), file_(std::move(file)),
      reload_(std::move(reload)) {
  for (qt::DataControl* dc : controls) {
    controls_.emplace_back(dc);
    // A write refused because the file left its name: the window lets go
    // of it, and the user is told once, with the file named.
    connect(dc, &qt::DataControl::FileLost, this, [this] { ReloadLater(); });
  }
  Watches().push_back(this);
  // An operation that finds a file of a window lost lets the windows go of it.
  DataFileHooks().letGoOfLostFile = &LostFileWatch::LetGoOfLostFile;
  // The user comes back to this program from another, where the file may
  // have been replaced or removed: the program active again after it was
  // left (its first activation is no coming back).
  wasActive_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) {
      left_ = left_ || wasActive_;
      return;
    }
    wasActive_ = true;
    if (!left_) return;
    left_ = false;
    if (Lost()) ReloadLater();
  });
}

LostFileWatch::~LostFileWatch() {
  std::vector<LostFileWatch*>& all = Watches();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool LostFileWatch::ControlsLost() const {
  return std::any_of(controls_.begin(), controls_.end(),
                     [](const QPointer<qt::DataControl>& dc) { return dc && dc->FileLeftItsName(); });
}

bool LostFileWatch::Lost() const { return pending_ != FileAtName::Kept || ControlsLost(); }

void LostFileWatch::CloseControls() {
  for (const QPointer<qt::DataControl>& dc : controls_)
    if (dc) dc->Close();
}

std::vector<QPointer<LostFileWatch>> LostFileWatch::LetGoOfFile(const std::string& path,
                                                                LostFileWatch* except,
                                                                FileAtName& found) {
  // A name that now reaches one of the program's own files is not read.
  const bool there = FileExists(path);
  const std::string own = there ? OwnFileOpenRefusal(path) : std::string();
  found = there && own.empty() ? FileAtName::Replaced : FileAtName::Gone;
  // Every window of the file lets go of it now: the file at the name can be
  // opened only once none holds the lost one.
  std::vector<QPointer<LostFileWatch>> others;
  DataFileKind kind = DataFileKind::Unknown;
  for (LostFileWatch* other : Watches()) {
    if (other == except || !other->ControlsLost() || !SameName(other->file_(), path)) continue;
    other->CloseControls();
    other->pending_ = found;
    others.emplace_back(other);
    kind = other->kind_;
  }
  if (except) kind = except->kind_;
  const db::KelvoFileKind* row = DataFileKindRow(kind);
  const std::string file = "The " + std::string(row ? row->noun : "data") + " file '" + path + "'";
  if (found == FileAtName::Replaced)
    ui::MsgBox(file + " was replaced since this window opened it: the window now shows the file "
                      "at that name.",
               ui::Buttons::OK, ui::Icon::Exclamation);
  else if (!own.empty())
    ui::MsgBox(file + " was replaced since this window opened it, and the window no longer shows "
                      "it.\n" + own,
               ui::Buttons::OK, ui::Icon::Exclamation);
  else
    ui::MsgBox(file + " is no longer at its name: it was removed or moved since this window "
                      "opened it, and the window no longer shows it.",
               ui::Buttons::OK, ui::Icon::Exclamation);
  return others;
}

FileAtName LostFileWatch::LetGoIfLost() {
  if (pending_ != FileAtName::Kept) {
    const FileAtName found = pending_;
    pending_ = FileAtName::Kept;
    CloseControls();
    return found;
  }
  if (!ControlsLost()) return FileAtName::Kept;
  CloseControls();
  FileAtName found = FileAtName::Kept;
  const std::vector<QPointer<LostFileWatch>> others = LetGoOfFile(file_(), this, found);
  // The other windows read their file again now, as this one goes on to
  // (their reload takes the answer above without a word).
  for (const QPointer<LostFileWatch>& other : others)
    if (other && other->window_ && other->pending_ != FileAtName::Kept) other->reload_();
  return found;
}

bool LostFileWatch::LetGoOfLostFile(const std::string& path) {
  const bool held = std::any_of(Watches().begin(), Watches().end(), [&](LostFileWatch* w) {
    return w->ControlsLost() && SameName(w->file_(), path);
  });
  if (!held) return false;
  FileAtName found = FileAtName::Kept;
  // The windows read their file again once the operation that found it has
  // ended: it goes on with the file at the name meanwhile.
  for (const QPointer<LostFileWatch>& w : LetGoOfFile(path, nullptr, found))
    if (w) w->ReloadLater();
  return true;
}

void LostFileWatch::ReloadLater() {
  if (reloading_) return;  // a reload is due already
  reloading_ = true;
  // After the event that called for it: a box is not shown, nor the window
  // read again, in the middle of the program's activation; nor while an
  // operation goes on or a box waits, but as soon as they have ended.
  QTimer::singleShot(0, this, [this] {
    reloading_ = false;
    if (!window_ || !Lost()) return;
    if (InputGate::Instance().OperationGoesOn() || QApplication::activeModalWidget()) {
      reloading_ = true;
      QTimer::singleShot(kRetry, this, [this] {
        reloading_ = false;
        ReloadLater();
      });
      return;
    }
    reload_();
  });
}

}  // namespace kelvo
