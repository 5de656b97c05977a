// The run status window over the run log's status model.
#include "ui/status/FrmStatus.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "foundation/Globals.h"
#include "platform/ui/Ui.h"
#include "ui/common/InputGate.h"
#include "ui/common/MainFrame.h"
#include "ui/common/WindowUtil.h"

namespace kelvo {

namespace {

FrmStatus* g_form = nullptr;
StatusWindowPlace g_place;

// The child area that holds the status window; nullptr: a top-level window.
QMdiArea* Area() {
  if (g_place.area) return g_place.area;
  MainFrame* main = MainWindow();
  return main ? main->mdiArea() : nullptr;
}

// The stop button: while a press of it is held, it looks pressed, whatever
// the operation does meanwhile (a button loses its pressed look as it loses
// the focus or is switched off, as the end of a batch's checks switches it
// off until the first run offers it).
class StopButton : public QPushButton {
 public:
  using QPushButton::QPushButton;
  void Hold(bool held) {
    held_ = held;
    setDown(held);
  }

 protected:
  void focusOutEvent(QFocusEvent* event) override {
    QPushButton::focusOutEvent(event);
    if (held_) setDown(true);
  }
  void changeEvent(QEvent* event) override {
    QPushButton::changeEvent(event);
    if (held_ && event->type() == QEvent::EnabledChange) setDown(true);
  }

 private:
  bool held_ = false;
};

// A button of the top panel, at least as wide as the design gives it and as
// its caption needs.
template <class Button = QPushButton>
QPushButton* MakeButton(QWidget* parent, const RunStatus::Button& b, int width) {
  auto* button = new Button(Q(b.Caption), parent);
  button->setToolTip(Q(b.ToolTip));
  button->setMinimumWidth(std::max(width, button->sizeHint().width()));
  parent->layout()->addWidget(button);
  return button;
}

// The lines of one list of the run log, as its list shows them: read from
// the log where they are kept, not copied into the list (a batch's log holds
// tens of thousands of lines). The list shows the lines the log had when it
// was last told (Sync); the log's lines only grow until it is emptied.
class LogLines : public QAbstractListModel {
 public:
  LogLines(QObject* parent, const std::vector<std::string>& lines)
      : QAbstractListModel(parent), lines_(lines) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : shown_;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= shown_ ||
        static_cast<std::size_t>(index.row()) >= lines_.size())
      return {};
    return QString::fromStdString(lines_[static_cast<std::size_t>(index.row())]);
  }

  // Shows the lines the log gained; a log emptied meanwhile shows afresh.
  // Whether the list was emptied.
  bool Sync() {
    const int lines = static_cast<int>(lines_.size());
    const bool emptied = lines < shown_;
    if (emptied) {
      beginResetModel();
      shown_ = 0;
      endResetModel();
    }
    if (lines > shown_) {
      beginInsertRows(QModelIndex(), shown_, lines - 1);
      shown_ = lines;
      endInsertRows();
    }
    return emptied;
  }

 private:
  const std::vector<std::string>& lines_;
  int shown_ = 0;
};

// The size of each line of a list, measured once for each width it wraps
// in. A list lays all its lines out again whenever a line is added, and
// measuring a wrapped line's text is what that costs: measured each time, the
// log of a run of many experiments (one log, thousands of lines) made every
// line added cost more than the one before, and each run slower than the run
// before it. The sizes are kept by line, for the last few widths; another
// font, or a list emptied, measures them afresh.
class LineSizes : public QStyledItemDelegate {
 public:
  explicit LineSizes(QAbstractItemView* list) : QStyledItemDelegate(list) {
    connect(list->model(), &QAbstractItemModel::modelReset, this, [this] { sizes_.clear(); });
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int width = option.rect.width();
    if (option.font != font_ || (!sizes_.contains(width) && sizes_.size() >= kWidthsKept)) {
      sizes_.clear();
      font_ = option.font;
    }
    std::vector<QSize>& sizes = sizes_[width];
    const auto row = static_cast<std::size_t>(index.row());
    if (row < sizes.size() && sizes[row].isValid()) return sizes[row];
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (row >= sizes.size()) sizes.resize(row + 1);
    sizes[row] = size;
    return size;
  }

 private:
  static constexpr qsizetype kWidthsKept = 4;
  mutable QHash<int, std::vector<QSize>> sizes_;  // by the width wrapped in [px], by line
  mutable QFont font_;
};

// A list of the run log that lays out the lines added to its end in blocks
// while an operation goes on. A list view lays out all its lines again
// whenever lines are added (where each one goes, wrapped in the width), and
// the run lets events run each simulated day: with a line added on most
// days, a run with a long log spent its time laying out the log again, the
// more the longer it had grown. A short log is laid out as lines come; in a
// long one, lines added within a pause of the last layout wait for the next
// one, due that long after it: meanwhile the list shows the lines it showed,
// and the lines themselves are in it at once (counted, selected and copied).
// Whatever asks where a waiting line is (to scroll to it, to click it) lays
// the lines out first. The pause is kLayoutEveryMs, or kLayoutShare times
// what the last layout took where that is longer: a layout costs in
// proportion to the lines the log holds, so that in the log of a batch of
// many experiments laying it out would otherwise take a larger share of
// each run the more experiments ran before it.
class LogList : public QListView {
 public:
  LogList(QWidget* parent, const std::vector<std::string>& lines) : QListView(parent) {
    setModel(new LogLines(this, lines));
    release_.setSingleShot(true);
    connect(&release_, &QTimer::timeout, this, [this] { LayOutWaiting(); });
  }

  int count() const { return model()->rowCount(); }

  // Shows the lines its log gained; whether the log was emptied meanwhile.
  bool Sync() { return static_cast<LogLines*>(model())->Sync(); }

  // Whether the row waits for its layout.
  bool Waits(int row) const { return waitFrom_ >= 0 && row >= waitFrom_; }

  // Lays the waiting lines out, then tells `laidOut`.
  void LayOutWaiting() {
    release_.stop();
    if (waitFrom_ < 0) return;
    const int from = waitFrom_;
    waitFrom_ = -1;
    if (from < count()) {
      QElapsedTimer took;
      took.start();
      QListView::rowsInserted(QModelIndex(), from, count() - 1);
      // Laid out now, to time it; a hidden list is laid out when shown.
      if (isVisible()) {
        executeDelayedItemsLayout();
        pauseMs_ = std::max(kLayoutEveryMs, kLayoutShare * took.elapsed());
      }
    }
    laidOutAt_.start();
    if (laidOut) laidOut();
  }

  std::function<void()> laidOut;

  QRect visualRect(const QModelIndex& index) const override {
    if (index.isValid() && Waits(index.row())) const_cast<LogList*>(this)->LayOutWaiting();
    return QListView::visualRect(index);
  }

  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override {
    if (index.isValid() && Waits(index.row())) LayOutWaiting();
    QListView::scrollTo(index, hint);
  }

 protected:
  void rowsInserted(const QModelIndex& parent, int start, int end) override {
    if (!parent.isValid() && end == count() - 1 && Holds()) {
      if (waitFrom_ < 0) waitFrom_ = start;
      if (!release_.isActive()) {
        const qint64 due = std::max<qint64>(0, pauseMs_ - laidOutAt_.elapsed());
        release_.start(static_cast<int>(due));
      }
      return;
    }
    if (waitFrom_ >= 0 && !parent.isValid()) start = std::min(start, waitFrom_);
    waitFrom_ = -1;
    release_.stop();
    laidOutAt_.start();
    QListView::rowsInserted(parent, start, end);
  }

  void reset() override {
    waitFrom_ = -1;
    release_.stop();
    QListView::reset();
  }

 private:
  static constexpr qint64 kLayoutEveryMs = 100;
  static constexpr qint64 kLayoutShare = 10;  // at most about a tenth of the time goes to layouts
  static constexpr int kShortLog = 1000;  // lines laid out as they come, whatever their pace

  // Lines wait while an operation goes on, the log is long and the last
  // layout is recent.
  bool Holds() const {
    return count() > kShortLog && (RunInProgress || InputGate::Instance().OperationGoesOn()) &&
           laidOutAt_.isValid() && laidOutAt_.elapsed() < pauseMs_;
  }

  QTimer release_;
  QElapsedTimer laidOutAt_;
  int waitFrom_ = -1;  // the first line waiting for its layout; -1: none
  qint64 pauseMs_ = kLayoutEveryMs;  // the least time from one layout to the next [ms]
};

// A list whose long lines (a fatal report with the path of a file) wrap
// within its width, so each line reads whole without scrolling sideways; a
// resized window wraps them again.
QListView* MakeList(QWidget* parent, const std::vector<std::string>& lines) {
  auto* list = new LogList(parent, lines);
  list->setItemDelegate(new LineSizes(list));
  QFont font("Courier New");
  font.setStyleHint(QFont::Monospace);
  font.setPointSizeF(8.25);
  list->setFont(font);
  list->setWordWrap(true);
  list->setResizeMode(QListView::Adjust);
  return list;
}

// Widens the frame when its title bar cannot show the whole caption (a run
// that stopped early says on which day and why), up to the width of the
// child area and kept inside it; a frame never gets narrower. What fits is
// read from what the title bar draws, with its own style and font.
void FitCaption(QMdiSubWindow* sub) {
  if (!sub || !sub->mdiArea() || sub->isMaximized() || sub->isMinimized()) return;
  const QString title = sub->windowTitle();
  const QFontMetrics fm(QApplication::font("QMdiSubWindowTitleBar"));
  const int areaWidth = sub->mdiArea()->viewport()->width();
  for (int step = 0; step < 8; ++step) {
    const QString drawn = DrawnCaption(sub);
    if (drawn == title || sub->width() >= areaWidth) return;
    // The part cut off, and room for the ellipsis the shorter text had.
    const QString shown = drawn.endsWith(QChar(0x2026)) ? drawn.chopped(1) : drawn;
    const int shortfall = std::max(fm.horizontalAdvance(title) - fm.horizontalAdvance(shown) +
                                       fm.horizontalAdvance(QChar(0x2026)),
                                   fm.averageCharWidth());
    const int width = std::min(sub->width() + shortfall, areaWidth);
    const int left = std::max(0, std::min(sub->x(), areaWidth - width));
    sub->setGeometry(left, sub->y(), width, sub->height());
  }
}

std::vector<QWidget*> OtherWindows() {
  std::vector<QWidget*> windows;
  if (g_place.otherWindows) return g_place.otherWindows();
  if (QMdiArea* area = Area())
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder))
      windows.push_back(sub);
  return windows;
}

// The MDI frame of the window and its area; nullptr when it stands alone.
QMdiSubWindow* SubWindowOf(QWidget* window) {
  auto* sub = qobject_cast<QMdiSubWindow*>(FrameOf(window));
  return sub && sub->mdiArea() ? sub : nullptr;
}

void SetFormsEnabled(bool enabled) {
  QWidget* own = g_form ? FrameOf(g_form) : nullptr;
  for (QWidget* w : OtherWindows())
    if (w != own || enabled) w->setEnabled(enabled);
  if (own) own->setEnabled(true);
}

// A list's state kept on it: a scroll to its newest line is due when events
// next run; the view's place when it was asked for; the row the program
// selected last (the newest line as it came; -1: none).
constexpr const char* kPending = "kelvoShowCurrentPending";
constexpr const char* kPlaceAsked = "kelvoPlaceWhenAsked";
constexpr const char* kProgramRow = "kelvoProgramRow";

int ProgramRow(const QListView* list) {
  const QVariant row = list->property(kProgramRow);
  return row.isValid() ? row.toInt() : -1;
}

// Whether the user has selected lines of their own: any but the one the
// program selected.
bool UserSelected(const QListView* list) {
  const int program = ProgramRow(list);
  const QModelIndexList selected = list->selectionModel()->selectedIndexes();
  return std::any_of(selected.begin(), selected.end(),
                     [program](const QModelIndex& index) { return index.row() != program; });
}

// Whether the list follows its newest line: only while the user is at its
// end (the view shows its last line, or is about to) and has selected no
// line of their own. A user who scrolled back, or selected lines to read or
// copy them, keeps the place and the selection while lines come.
bool FollowsItsEnd(const QListView* list) {
  if (UserSelected(list)) return false;
  if (list->property(kPending).toBool()) return true;
  const QScrollBar* bar = list->verticalScrollBar();
  return bar->value() >= bar->maximum();
}

// Shows the list's current row and scrolls to it when events next run: once,
// however many lines came meanwhile; not when the user scrolled back or
// selected lines meanwhile.
void ShowCurrentRowSoon(QListView* list) {
  if (list->property(kPending).toBool()) return;
  list->setProperty(kPending, true);
  list->setProperty(kPlaceAsked, list->verticalScrollBar()->value());
  QTimer::singleShot(0, list, [list] {
    // A line that waits for its layout is shown once it is laid out: the
    // list goes on following its end meanwhile.
    const auto* log = dynamic_cast<const LogList*>(list);
    if (log && log->Waits(list->currentIndex().row())) return;
    list->setProperty(kPending, false);
    list->viewport()->update();
    // Lines added move no view back: a place above the one asked from is
    // the user's.
    if (UserSelected(list) || list->verticalScrollBar()->value() < list->property(kPlaceAsked).toInt())
      return;
    if (const QModelIndex current = list->currentIndex(); current.isValid()) list->scrollTo(current);
  });
}

// Shows the lines the list does not show yet (the lists only grow while the
// window lives, unless the log is emptied) and, while the list follows its
// end, selects the model's selected line.
void SyncList(QListView* list, int selected) {
  auto* log = static_cast<LogList*>(list);
  const bool follows = FollowsItsEnd(list);
  if (log->Sync()) list->setProperty(kProgramRow, -1);  // the lists were emptied
  if (!follows || selected < 0 || selected >= log->count()) return;
  // The row is current and selected at once; the view, which would lay out
  // every line of the list again to repaint the old and the new row, shows
  // it when events next run (a run lets them run each day), so that a line
  // added costs the same however long the log of a batch has grown.
  {
    const QSignalBlocker quiet(list->selectionModel());
    list->selectionModel()->setCurrentIndex(list->model()->index(selected, 0),
                                            QItemSelectionModel::ClearAndSelect);
  }
  list->setProperty(kProgramRow, selected);
  ShowCurrentRowSoon(list);
}

// The selected lines of a list, in their order.
QStringList SelectedLines(const QListView* list) {
  QStringList lines;
  if (!list) return lines;
  QModelIndexList selected = list->selectionModel()->selectedIndexes();
  std::sort(selected.begin(), selected.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  for (const QModelIndex& index : selected) lines << index.data(Qt::DisplayRole).toString();
  return lines;
}

// Ctrl+C in the window copies the lines the user selected last, one a line,
// from the list the user selected them in (`chosen`), wherever the keyboard
// is in the window: the key goes to whatever has the focus, which an
// operation moves as it brings its windows forward. With no such choice, a
// list copies its own selected lines.
class CopySelectedLines : public QObject {
 public:
  CopySelectedLines(QObject* parent, std::function<QListView*()> chosen)
      : QObject(parent), chosen_(std::move(chosen)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) return false;
    // The window's own key: no shortcut of another window takes it.
    event->accept();
    if (type == QEvent::ShortcutOverride) return true;
    QStringList lines = SelectedLines(chosen_());
    if (lines.isEmpty()) lines = SelectedLines(qobject_cast<QListView*>(watched));
    if (!lines.isEmpty()) QGuiApplication::clipboard()->setText(lines.join('\n'));
    return true;
  }

 private:
  std::function<QListView*()> chosen_;
};

}  // namespace

FrmStatus::FrmStatus(RunStatus& status, QWidget* parent) : QWidget(parent), status_(status) {
  setWindowTitle(Q(status.Caption()));
  setObjectName("FrmStatus");

  // The top panel of buttons, the progress with its two labels, the events
  // list and the bottom panel with the warnings, which share the room left.
  PicTop = new QWidget(this);
  PicTop->setObjectName("PicTop");
  auto* top = new QHBoxLayout(PicTop);
  top->setContentsMargins(0, 1, 0, 0);
  top->setSpacing(Px(15));
  using B = StatusButton;
  cmdClose = MakeButton(PicTop, status.GetButton(B::cmdClose), Px(315));
  cmdClose->setObjectName("cmdClose");
  QFont bold = cmdClose->font();
  bold.setBold(true);
  bold.setPointSizeF(9.75);
  cmdClose->setFont(bold);
  cmdClose->setFixedWidth(std::max(Px(315), cmdClose->fontMetrics().horizontalAdvance("X") + 12));
  CmdCancelRun = MakeButton<StopButton>(PicTop, status.GetButton(B::CmdCancelRun), Px(1275));
  cmdViewResults = MakeButton(PicTop, status.GetButton(B::cmdViewResults), Px(1365));
  cmdSaveAs = MakeButton(PicTop, status.GetButton(B::cmdSaveAs), Px(975));
  cmdPrint = MakeButton(PicTop, status.GetButton(B::cmdPrint), Px(975));
  top->addStretch();

  StatusBar = new QProgressBar(this);
  StatusBar->setFixedHeight(Px(315));
  StatusBar->setTextVisible(false);
  lblPct = new QLabel(this);
  lblPct->setMinimumWidth(Px(1335));
  lblTime = new QLabel(this);
  Label2 = new QLabel("Events:", this);
  ListEvents = MakeList(this, status.ListEvents());
  ListEvents->setObjectName("ListEvents");

  PicBot = new QWidget(this);
  Label1 = new QLabel("Warnings:", PicBot);
  ListError = MakeList(PicBot, status.ListError());
  ListError->setObjectName("ListError");
  ListError->setMinimumHeight(Px(900));
  ListError->setSelectionMode(QAbstractItemView::ExtendedSelection);
  QPalette red = ListError->palette();
  red.setColor(QPalette::Text, QColor(192, 0, 0));
  ListError->setPalette(red);
  auto* bottom = new QVBoxLayout(PicBot);
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->setSpacing(0);
  bottom->addWidget(Label1);
  bottom->addWidget(ListError);

  auto* progress = new QHBoxLayout();
  progress->addWidget(lblPct);
  progress->addWidget(lblTime, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(Px(60), 0, Px(230), Px(60));
  layout->setSpacing(Px(60));
  layout->addWidget(PicTop);
  layout->addWidget(StatusBar);
  layout->addLayout(progress);
  layout->addWidget(Label2);
  // A larger window gives both lists more lines, two thirds to the events.
  layout->addWidget(ListEvents, 2);
  layout->addWidget(PicBot, 1);

  connect(CmdCancelRun, &QPushButton::clicked, this, &FrmStatus::CancelRun);
  // The stop button is heard while its operation lets events run, and the
  // two lists are read then: scrolled, their lines selected and copied.
  InputGate::Allow(CmdCancelRun);
  // Lines laid out after they waited are followed as lines are.
  for (QListView* list : {ListEvents, ListError})
    if (auto* log = dynamic_cast<LogList*>(list))
      log->laidOut = [list] {
        const bool follows = FollowsItsEnd(list);  // a scroll asked for meanwhile counts
        list->setProperty(kPending, false);
        if (follows) ShowCurrentRowSoon(list);
      };
  // Ctrl+C copies from the list the user selected lines in last.
  const auto chosen = [this]() -> QListView* { return chosenList_; };
  for (QListView* list : {ListEvents, ListError}) {
    InputGate::Allow(list);
    list->setCursor(Qt::ArrowCursor);
    list->installEventFilter(new CopySelectedLines(list, chosen));
    // The program selects its newest line with the selection's signals
    // held: a selection told here is the user's.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, list] {
      if (list->selectionModel()->hasSelection()) chosenList_ = list;
      else if (chosenList_ == list) chosenList_ = nullptr;
    });
  }
  // The window and its buttons (an operation gives its stop button the
  // keyboard as it begins) take Ctrl+C too.
  auto* copier = new CopySelectedLines(this, chosen);
  installEventFilter(copier);
  for (QPushButton* b : {cmdClose, CmdCancelRun, cmdViewResults, cmdSaveAs, cmdPrint})
    b->installEventFilter(copier);
  connect(cmdClose, &QPushButton::clicked, this, &FrmStatus::CloseStatusWindow);
  connect(cmdViewResults, &QPushButton::clicked, this, &FrmStatus::ViewRunResults);
  connect(cmdPrint, &QPushButton::clicked, this, &FrmStatus::PrintRunLog);
  connect(cmdSaveAs, &QPushButton::clicked, this, &FrmStatus::SaveRunLog);
  CmdCancelRun->setCursor(Qt::ArrowCursor);
  // The release of a press of the stop button is heard wherever it goes.
  qApp->installEventFilter(this);

  // PlaceStatusWindow's size.
  resize(Px(7605), Px(6750));
  for (StatusChange c : {StatusChange::Caption, StatusChange::Events, StatusChange::Errors,
                         StatusChange::Label, StatusChange::Button, StatusChange::Progress})
    Refresh(c);
  status_.SetListener([this](StatusChange what) { Refresh(what); });
}

// A window deleted with its frame while its model lives (the main window
// went first) lets go of the model.
FrmStatus::~FrmStatus() {
  qApp->removeEventFilter(this);
  if (g_form == this) {
    status_.SetListener(nullptr);
    g_form = nullptr;
  }
}

QPushButton* FrmStatus::ButtonOf(StatusButton b) {
  switch (b) {
    case StatusButton::CmdCancelRun: return CmdCancelRun;
    case StatusButton::cmdViewResults: return cmdViewResults;
    case StatusButton::cmdSaveAs: return cmdSaveAs;
    case StatusButton::cmdPrint: return cmdPrint;
    case StatusButton::cmdClose: return cmdClose;
  }
  return cmdClose;
}

void FrmStatus::Refresh(StatusChange what) {
  switch (what) {
    case StatusChange::Caption:
      setWindowTitle(Q(status_.Caption()));
      FitCaption(SubWindowOf(this));
      break;
    case StatusChange::Shown:
      ShowOverStarter();
      break;
    case StatusChange::Events:
      SyncList(ListEvents, status_.ListEventsIndex());
      break;
    case StatusChange::Errors:
      SyncList(ListError, status_.ListErrorIndex());
      break;
    case StatusChange::Label:
      lblPct->setText(Q(status_.Label(StatusLabel::lblPct)));
      lblTime->setText(Q(status_.Label(StatusLabel::lblTime)));
      break;
    case StatusChange::Button:
      for (StatusButton b : {StatusButton::CmdCancelRun, StatusButton::cmdViewResults,
                             StatusButton::cmdSaveAs, StatusButton::cmdPrint,
                             StatusButton::cmdClose}) {
        const RunStatus::Button& model = status_.GetButton(b);
        ButtonOf(b)->setText(Q(model.Caption));
        ButtonOf(b)->setEnabled(model.Enabled);
      }
      break;
    case StatusChange::Progress:
      StatusBar->setRange(status_.ProgressMin(), status_.ProgressMax());
      StatusBar->setValue(status_.ProgressValue());
      break;
    case StatusChange::Offered:
      // The buttons held during the operation are on. The focus goes to the
      // one the operation's end named only while this window is still the
      // one in front: a window the operation opened after (a batch's
      // results) keeps it.
      if (QMdiSubWindow* sub = SubWindowOf(this); sub && sub->mdiArea()->currentSubWindow() != sub)
        break;
      [[fallthrough]];
    case StatusChange::Focus:
      // The keyboard focus only while the user is in this program: given
      // while the user works in another one, it would be where the keys go
      // once the window system hands the keyboard back. The stop button an
      // operation offers is the exception: it is this window's focus from
      // the operation's start, so that Space on it acts as the user comes
      // back; set while the program's window is not active, the focus only
      // marks it so (the window system is asked for nothing).
      if (!ProgramIsActive()) {
        if (status_.Focus() == StatusButton::CmdCancelRun)
          CmdCancelRun->setFocus(Qt::OtherFocusReason);
        break;
      }
      // The focus activates this window's frame; the others keep their state.
      if (QMdiSubWindow* sub = SubWindowOf(this))
        KeepingWindowStates(sub->mdiArea(), [this] { ButtonOf(status_.Focus())->setFocus(); });
      else
        ButtonOf(status_.Focus())->setFocus();
      break;
  }
  ShowBusyPointer();
}

void FrmStatus::ShowOverStarter() {
  QMdiSubWindow* sub = SubWindowOf(this);
  FitCaption(sub);
  if (!sub) {
    ShowInFront(this);
    ActivateWithinProgram(this);
    return;
  }
  QMdiArea* area = sub->mdiArea();
  QMdiSubWindow* current = area->currentSubWindow();
  if (current && current != sub) {
    starter_ = current;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !current->isAncestorOf(focus))
      focus = current->widget() ? current->widget()->focusWidget() : nullptr;
    starterFocus_ = focus;
  }
  KeepingWindowStates(area, [this] { ShowInFront(this); });
  ActivateWithinProgram(this);
}

void FrmStatus::ReturnToStarter() {
  QMdiSubWindow* sub = SubWindowOf(this);
  if (!sub || !starter_ || sub->mdiArea()->currentSubWindow() != sub) return;
  if (!starter_->isVisible() || !starter_->isEnabled()) return;
  // Made active before this frame goes, so that the area does not pick
  // another window to activate in its place.
  QMdiArea* area = sub->mdiArea();
  QMdiSubWindow* starter = starter_;
  KeepingWindowStates(area, [area, starter] { area->setActiveSubWindow(starter); });
  QWidget* focus = starterFocus_;
  if (focus && focus->isVisible() && focus->isEnabled() && starter->isAncestorOf(focus))
    focus->setFocus(Qt::OtherFocusReason);
}

// The hourglass over the window while an operation works; the cancel button
// and the two lists, which the user's input reaches then, keep the default
// pointer.
void FrmStatus::ShowBusyPointer() {
  // Told at every line of the log: the pointer is set only when it changes.
  const bool busy = RunInProgress;
  if (busy == testAttribute(Qt::WA_SetCursor) && (!busy || cursor().shape() == Qt::WaitCursor))
    return;
  if (busy) setCursor(Qt::WaitCursor);
  else unsetCursor();
}

void FrmStatus::CancelRun() { status_.CancelRun(); }

void FrmStatus::CloseStatusWindow() { kelvo::CloseStatusWindow(); }

void FrmStatus::ViewRunResults() { status_.ViewRunResults(); }

void FrmStatus::PrintRunLog() { status_.PrintRunLog(); }

void FrmStatus::SaveRunLog() { status_.SaveRunLog(); }

// The window's own close box acts as "X" once "X" is enabled; while an
// operation works the window stays.
void FrmStatus::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (cmdClose->isEnabled()) kelvo::CloseStatusWindow();
}

void FrmStatus::HoldStopPress(bool held) { static_cast<StopButton*>(CmdCancelRun)->Hold(held); }

// A person's press and release of the stop button lie on both sides of
// whatever the operation does as events run between them: a batch ends its
// checks, opens the next experiment's editor, begins a run; a window comes
// forward, the focus moves. The button itself forgets a press as it loses
// the focus or is switched off, and a release it finds not pressed does
// nothing: the stop was lost without a sign. So the press (the button on,
// with the mouse's left button or Space) is noted here as the stop's rules
// take it (whose it is: PressStop), the button looks pressed while it is
// held, and its release, for the mouse over the button, is given back to
// those rules (ReleaseStop), which act on it once or drop it. Returns
// whether the release goes no further: when it acted (a Space released over
// another button would press that one), and whenever it reaches the stop
// button (which would click itself by its own rules).
bool FrmStatus::StopPressReleased(QObject* receiver, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease;
  if (mouse) {
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
  } else {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Space || key->isAutoRepeat() || key->modifiers() != Qt::NoModifier)
      return false;
  }
  const PressedBy by = mouse ? PressedBy::Mouse : PressedBy::Key;
  if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress) {
    if (receiver == CmdCancelRun && CmdCancelRun->isEnabled()) {
      stopPress_ = PressStop();
      if (stopPress_.Made()) {
        stopPressedBy_ = by;
        HoldStopPress(true);
      }
    }
    return false;
  }
  if (stopPressedBy_ != by) return false;
  stopPressedBy_ = PressedBy::None;
  HoldStopPress(false);
  const StopPress press = stopPress_;
  stopPress_ = {};
  bool over = CmdCancelRun->isVisible();
  if (mouse && over) {
    const QPoint at = CmdCancelRun->mapFromGlobal(
        static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    over = CmdCancelRun->rect().contains(at);
  }
  const bool acted = over && ReleaseStop(press);
  return acted || receiver == CmdCancelRun;
}

bool FrmStatus::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      if (!watched->isWidgetType()) break;
      // Acted on here: the release goes no further (a Space released over
      // another button would press that one).
      if (StopPressReleased(watched, event)) {
        event->accept();
        return true;
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

FrmStatus* StatusForm() { return g_form; }

void InstallStatusWindow(const StatusWindowPlace& place) {
  g_place = place;
  StatusWindowHooks& hooks = StatusHooks();
  hooks.created = [](RunStatus& status) {
    auto* form = new FrmStatus(status);
    g_form = form;
    if (QMdiArea* area = Area()) {
      QMdiSubWindow* sub = area->addSubWindow(form);
      sub->setAttribute(Qt::WA_DeleteOnClose);
      TrackStateBeforeMinimised(sub);  // the next run brings it back as it was
      sub->resize(Px(7605), Px(6750));
      ui::WindowPlace at = ui::CenterInMdi(area->width(), area->height(),
                                           sub->width(), sub->height());
      sub->move(std::max(0, static_cast<int>(at.left)), std::max(0, static_cast<int>(at.top)));
      sub->hide();
    } else {
      form->setAttribute(Qt::WA_DeleteOnClose, false);
    }
  };
  hooks.closed = []() {
    FrmStatus* form = g_form;
    if (!form) return;
    g_form = nullptr;
    form->Status().SetListener(nullptr);
    QWidget* frame = FrameOf(form);
    form->ReturnToStarter();
    frame->hide();
    frame->deleteLater();
  };
  hooks.disableForms = []() { SetFormsEnabled(false); };
  hooks.enableForms = []() { SetFormsEnabled(true); };
}

}  // namespace kelvo
