// Qt dialogs behind the user-interface services.
#include "platform/qt/QtUi.h"
#include "platform/qt/ObjectProperty.h"
#include "platform/qt/WindowSystem.h"
#include "platform/qt/QtText.h"
#include "platform/files/MemoryRoom.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QInputDialog>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QThreadPool>
#include <QTextDocument>
#include <QTimer>
#include <QVariant>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace kelvo::qt {

using ui::Answer;
using ui::Buttons;
using ui::Icon;

namespace {

QString TitleOr(const std::string& title) {
  return title.empty() ? QApplication::applicationDisplayName() : Q(title);
}

// A place to break a line that is neither seen nor copied: the zero-width
// space.
constexpr char16_t kBreak = 0x200B;

// A run without blanks longer than this (a path with a long file name) gets
// places to break: a message box wraps its text at blanks only, and such a
// run would go on past the box's edge.
constexpr qsizetype kLongRun = 40;

// Appends a long run with places to break after its path separators, and
// between any two characters of a part between separators that is itself
// long (never inside a character of two code units, nor before a mark).
void AppendBreakable(QString& out, QStringView run) {
  qsizetype from = 0;
  for (qsizetype k = 0; k <= run.size(); ++k) {
    const bool end = k == run.size();
    if (!end && run[k] != u'/' && run[k] != u'\\') continue;
    const QStringView part = run.mid(from, (end ? k : k + 1) - from);
    for (qsizetype c = 0; c < part.size(); ++c) {
      out += part[c];
      if (c + 1 == part.size()) {
        if (!end) out += QChar(kBreak);  // after the separator
      } else if (part.size() > kLongRun && !part[c].isHighSurrogate() && !part[c + 1].isMark()) {
        out += QChar(kBreak);
      }
    }
    from = k + 1;
  }
}

// The text of a message box with places to break its long runs.
QString BreakableText(const QString& text) {
  QString out;
  out.reserve(text.size() + text.size() / 2);
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !text[i].isSpace()) continue;
    const QStringView run = QStringView(text).mid(start, i - start);
    if (run.size() > kLongRun)
      AppendBreakable(out, run);
    else
      out += run;
    if (i < text.size()) out += text[i];
    start = i + 1;
  }
  return out;
}

bool HasCancel(Buttons buttons) {
  return buttons == Buttons::OKCancel || buttons == Buttons::YesNoCancel ||
         buttons == Buttons::RetryCancel;
}

// The width a top-level window needs for its caption to read whole in a
// title bar that also holds the window's icon and three buttons, each a
// square of the title bar's height, with a margin at either end of the
// caption (in the bold title font).
int CaptionWidthNeeded(const QWidget* window) {
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);  // as most title bars draw their caption
  const int bar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
  constexpr int kMargin = 8;  // [px] at either end of the caption
  return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + 4 * bar + 2 * kMargin;
}

// Called with each box before it is shown (a test's hook); empty: none.
std::function<void(QWidget*)> g_beforeBoxShows;

// The property of the stand-in of a box (below) that names the box.
constexpr const char* kShownBox = "kelvoShownBox";

// A box that waits for the user's answer (a question, the message a batch's
// checks stop on) while the program's other windows wait with it, shown so
// that only the user's own moves give it the keyboard.
//
// Qt shows a modal box by asking the window manager to activate it as it
// maps, and again whenever a window the box blocks gains or loses the
// keyboard, the user leaving it too. A window manager that activates
// windows on request grants each such request when it comes to it, also
// after the user has turned to another program meanwhile: the box takes the
// keyboard there, and the keys typed in the other program answer it. Under
// such a window manager the wait is held by a stand-in that is never on the
// screen (a modal dialog that blocks the program's windows, which Qt never
// asks to activate since it is never exposed), and the box is shown as a
// window of its own that the window manager knows as the modal dialog of the
// program's window it belongs to (transient for it, in the modal state).
// The window manager itself then decides, as it maps the box, whether the
// box gets the keyboard (only while that window has it: the user is in the
// program), stacks the box just above that window (so behind the program
// the user works in), and hands it the keyboard once the user comes back to
// that window; and where it hands the keyboard to another window of the
// program, or the user clicks one, the box keeps it (KeyboardToBox), as a
// box that blocks its program does. The window manager decides by the
// window it last knew to hold the keyboard: the box is mapped only once the
// window manager has acted on every switch to another program asked for
// before, with none able to come between (ShowWithWindowManagerCurrent), so
// that a switch the user asked for just before the box shows is not lost
// to it, whatever the load of the machine. Elsewhere the box is a modal box
// as Qt shows it.
//
// While the user works in another program, the program's windows ask for
// the user's attention (a blinking task-bar entry) until the user comes
// back. Looked at as the box shows, whenever the event loop hears that the
// keyboard moved, and every tenth of a second while the box waits.
class WaitingBox : public QObject {
 public:
  explicit WaitingBox(QDialog* box) : box_(box) {
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { Look(); });
    connect(&look_, &QTimer::timeout, this, [this] { Look(); });
  }
  ~WaitingBox() override { Unmark(); }
  WaitingBox(const WaitingBox&) = delete;
  WaitingBox& operator=(const WaitingBox&) = delete;

  // Runs the box until it is answered; the answer (QDialog::exec's).
  int Exec() {
    if (g_beforeBoxShows) g_beforeBoxShows(box_);
    look_.start(0);
    if (!WindowManagerActivatesOnRequest()) return box_->exec();
    QDialog stand(box_->parentWidget());
    stand.setAttribute(Qt::WA_DontShowOnScreen);
    stand.setWindowTitle(box_->windowTitle());
    SetObjectProperty(&stand, kShownBox, box_);
    stand.winId();
    box_->setWindowModality(Qt::NonModal);
    MarkModalForWindowManager(box_);
    connect(box_, &QDialog::finished, &stand, &QDialog::done);
    // Shown transient for the window it belongs to, for the window manager,
    // once that has acted on every switch the user asked for before; then,
    // inside the program, transient for the stand-in, which thus does not
    // block it.
    ShowWithWindowManagerCurrent(box_);
    box_->windowHandle()->setTransientParent(stand.windowHandle());
    const KeyboardToBox keyboard(box_);
    const int answer = stand.exec();
    box_->hide();
    return answer;
  }

 private:
  void Look() {
    const Keyboard keyboard = KeyboardNow();
    if (keyboard == Keyboard::ThisProgram) {
      Unmark();
    } else if (keyboard == Keyboard::AnotherProgram && marked_.empty()) {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->testAttribute(Qt::WA_DontShowOnScreen)) continue;
        AskForAttention(window, true);
        marked_.emplace_back(window);
      }
    }
    look_.start(100);
  }

  void Unmark() {
    for (const QPointer<QWidget>& window : marked_)
      if (window) AskForAttention(window, false);
    marked_.clear();
  }

  QDialog* box_;
  std::vector<QPointer<QWidget>> marked_;  // the windows that ask for attention
  QTimer look_;
};

// The window a box belongs to: the active window, or, when the program has
// none (the user works in another program), its main window.
QWidget* BoxParent() {
  if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) return active;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(window) && window->isVisible()) return window;
  return nullptr;
}

}  // namespace

QMessageBox::StandardButtons StandardButtonsOf(Buttons buttons) {
  switch (buttons) {
    case Buttons::OK: return QMessageBox::Ok;
    case Buttons::OKCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::AbortRetryIgnore:
      return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(Icon icon) {
  switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButton StandardButtonOf(Answer answer) {
  switch (answer) {
    case Answer::OK: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Abort: return QMessageBox::Abort;
    case Answer::Retry: return QMessageBox::Retry;
    case Answer::Ignore: return QMessageBox::Ignore;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
  }
  return QMessageBox::Ok;
}

Answer AnswerOf(QMessageBox::StandardButton pressed, Buttons buttons) {
  switch (pressed) {
    case QMessageBox::Ok: return Answer::OK;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Abort: return Answer::Abort;
    case QMessageBox::Retry: return Answer::Retry;
    case QMessageBox::Ignore: return Answer::Ignore;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return HasCancel(buttons) ? Answer::Cancel : ui::ButtonAt(buttons, 1);
  }
}

QStringList NameFiltersOf(const std::string& filter) {
  const QStringList parts = Q(filter).split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& part : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
      const QString pattern = part.trimmed();
      // "*.*" stands for every file, names without an extension included.
      if (!pattern.isEmpty()) patterns << (pattern == "*.*" ? QString("*") : pattern);
    }
    const QString description = parts[i].trimmed();
    filters << (description.isEmpty() ? patterns.join(' ') : description) + " (" +
                   patterns.join(' ') + ")";
  }
  if (filters.isEmpty() && !filter.empty()) filters << Q(filter);
  return filters;
}

bool PrintLinesTo(QPrinter& printer, const std::string& documentName,
                  const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& line : lines) text << Q(line);
  QTextDocument doc;
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(10);
  doc.setDefaultFont(font);
  doc.setPlainText(text.join('\n'));
  printer.setDocName(Q(documentName));
  doc.print(&printer);
  return printer.printerState() != QPrinter::Error &&
         printer.printerState() != QPrinter::Aborted;
}

void SetTag(QWidget* window, const QString& tag) { window->setProperty("Tag", tag); }

QWidget* BoxWaitedOn() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return nullptr;
  if (auto* box = qobject_cast<QWidget*>(ObjectProperty(modal, kShownBox))) return box;
  return modal;
}

bool InBoxWaitedOn(const QWidget* widget) {
  for (QWidget* box : {QApplication::activeModalWidget(), BoxWaitedOn()})
    if (box && (box == widget || box->isAncestorOf(widget))) return true;
  return false;
}

void SetBeforeBoxShows(std::function<void(QWidget* box)> hook) {
  g_beforeBoxShows = std::move(hook);
}

QString TagOf(const QWidget* window) { return window->property("Tag").toString(); }

QtUi::~QtUi() {
  if (busy_) QApplication::restoreOverrideCursor();
  if (ui::Installed() == this) ui::Install(nullptr);
}

Answer QtUi::MsgBox(const std::string& text, Buttons buttons, Icon icon,
                    const std::string& title, int defaultButton) {
  QMessageBox box(IconOf(icon), TitleOr(title), BreakableText(Q(text)),
                  StandardButtonsOf(buttons), BoxParent());
  // The places to break are for the eye: text copied from the box is the
  // text as written.
  QClipboard* clipboard = QGuiApplication::clipboard();
  QObject::connect(clipboard, &QClipboard::dataChanged, &box, [clipboard] {
    const QString copied = clipboard->text();
    if (copied.contains(QChar(kBreak))) clipboard->setText(QString(copied).remove(QChar(kBreak)));
  });
  box.setDefaultButton(StandardButtonOf(ui::ButtonAt(buttons, defaultButton)));
  // A short message makes a narrow box: widen it so that its caption reads
  // whole, up to the screen's width.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    const QMargins margins = grid->contentsMargins();
    const QScreen* screen = box.screen();
    const int most = screen ? screen->availableGeometry().width() : CaptionWidthNeeded(&box);
    const int width = std::min(CaptionWidthNeeded(&box), most) - margins.left() - margins.right();
    auto* spacer =
        new QSpacerItem(std::max(0, width), 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    grid->addItem(spacer, grid->rowCount(), 0, 1, grid->columnCount());
  }
  WaitingBox waiting(&box);
  const int pressed = waiting.Exec();
  return AnswerOf(static_cast<QMessageBox::StandardButton>(pressed), buttons);
}

std::optional<std::string> QtUi::InputBox(const std::string& prompt, const std::string& title,
                                          const std::string& defaultText) {
  QInputDialog box(BoxParent());
  box.setWindowTitle(TitleOr(title));
  box.setLabelText(Q(prompt));
  box.setTextValue(Q(defaultText));
  WaitingBox waiting(&box);
  if (waiting.Exec() != QDialog::Accepted) return std::nullopt;
  return box.textValue().toStdString();
}

namespace {

// The 1-based index of the filter the dialog says was chosen: the dialog
// names it whole, or as its list shows it, without its patterns; 1 when none
// matches.
int ChosenFilter(const QStringList& filters, const QString& chosen) {
  for (qsizetype i = 0; i < filters.size(); ++i)
    if (filters[i] == chosen) return static_cast<int>(i) + 1;
  for (qsizetype i = 0; i < filters.size(); ++i) {
    const qsizetype patterns = filters[i].lastIndexOf('(');
    if (patterns > 0 && filters[i].left(patterns).simplified() == chosen.simplified())
      return static_cast<int>(i) + 1;
  }
  return 1;
}

}  // namespace

std::optional<std::string> QtUi::FileDialog(const ui::FileDialogOptions& options, bool save,
                                            int* type) {
  QFileDialog dialog(QApplication::activeWindow());
  if (!options.title.empty()) dialog.setWindowTitle(Q(options.title));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save || !options.fileMustExist ? QFileDialog::AnyFile
                                                    : QFileDialog::ExistingFile);
  // Qt's own dialog: it shows each filter's description as written and
  // lists by the patterns behind it, matching names without regard to case
  // (DSSAT names are upper case on disk, patterns often are not).
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  const QStringList filters = NameFiltersOf(options.filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const int index = std::clamp(options.filterIndex, 1, static_cast<int>(filters.size()));
    dialog.selectNameFilter(filters[index - 1]);
  }
  if (!options.initialDir.empty()) dialog.setDirectory(Q(options.initialDir));
  if (!options.fileName.empty()) dialog.selectFile(Q(options.fileName));
  if (!options.defaultExt.empty()) dialog.setDefaultSuffix(Q(options.defaultExt));
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(save && options.overwritePrompt));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  if (type) *type = ChosenFilter(filters, dialog.selectedNameFilter());
  return dialog.selectedFiles().first().toStdString();
}

std::optional<std::string> QtUi::OpenFileDialog(const ui::FileDialogOptions& options) {
  return FileDialog(options, false);
}

std::optional<std::string> QtUi::SaveFileDialog(const ui::FileDialogOptions& options) {
  return FileDialog(options, true);
}

std::optional<ui::FileChoice> QtUi::SaveFileChoice(const ui::FileDialogOptions& options) {
  int type = 1;
  std::optional<std::string> path = FileDialog(options, true, &type);
  if (!path) return std::nullopt;
  return ui::FileChoice{*path, type};
}

std::optional<std::string> QtUi::FolderDialog(const std::string& title,
                                              const std::string& startFolder) {
  // Qt's own dialog, made and run here as the file dialogs are (not one of
  // its static pickers, which run a loop of their own past the checks).
  QFileDialog dialog(QApplication::activeWindow(), TitleOr(title), Q(startFolder));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

bool QtUi::PrintLines(const std::string& documentName, const std::vector<std::string>& lines) {
  QPrinter printer;
  QPrintDialog dialog(&printer, QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return false;
  return PrintLinesTo(printer, documentName, lines);
}

void QtUi::SetBusyPointer(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

void QtUi::DoEvents() { QCoreApplication::processEvents(); }

int QtUi::FindForm(const std::string& text) {
  std::vector<QWidget*> windows;
  if (windows_) {
    windows = windows_();
  } else {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) windows.push_back(w);
  }
  const QString wanted = Q(text);
  for (size_t i = 0; i < windows.size(); ++i) {
    const QWidget* w = windows[i];
    if (TagOf(w) == wanted || w->windowTitle() == wanted) return static_cast<int>(i);
    // An MDI child's tag may sit on the form inside its frame.
    if (const auto* sub = qobject_cast<const QMdiSubWindow*>(w); sub && sub->widget())
      if (TagOf(sub->widget()) == wanted || sub->widget()->windowTitle() == wanted)
        return static_cast<int>(i);
  }
  return -1;
}

// The toolkit draws large areas on the threads of the global pool, and a
// thread takes a descriptor of its own as it starts: started while the
// program has none left (a batch stopped at the open-files limit shows its
// box), the start ends the program. With one thread the pool starts at most
// one, which the box's room counts.
QtUi::QtUi() { QThreadPool::globalInstance()->setMaxThreadCount(1); }

long QtUi::FilesOfABox() const { return 3 + QThreadPool::globalInstance()->maxThreadCount(); }

// A box is a window of its own: the toolkit paints it into an image of its
// size (in the system's shared memory under an X server) with its fonts and
// style, and may start the pool's thread to draw it, whose stack is mapped
// whole as the thread starts. A thread that cannot start leaves the painting
// waiting on it for ever, and an allocation that fails in the painting ends
// the program. A batch's stopping box rose the address space by 1.1 MB at
// most under an X server (0.5 MB offscreen); two leave room for a larger one.
long long QtUi::MemoryOfABox() const {
  constexpr long long kPaintingOfABox = 2LL * 1024 * 1024;
  return kPaintingOfABox +
         QThreadPool::globalInstance()->maxThreadCount() * files::ThreadStackSize();
}

}  // namespace kelvo::qt
