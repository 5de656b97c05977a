// Helpers shared by the windows.
#include "ui/common/WindowUtil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

#include "foundation/Paths.h"
#include "platform/db/Connection.h"
#include "platform/db/Failure.h"
#include "platform/qt/ObjectProperty.h"
#include "platform/qt/WindowSystem.h"
#include "platform/ui/Ui.h"
#include "ui/common/InputGate.h"
#include "ui/common/MainFrame.h"

namespace kelvo {

namespace {

class EnterKeyFilter : public QObject {
 public:
  EnterKeyFilter(QObject* parent, std::function<void()> action)
      : QObject(parent), action_(std::move(action)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        action_();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> action_;
};

// Keeps in the frame's property whether the frame was maximised when it was
// last minimised.
constexpr const char* kMaximisedBeforeMinimised = "kelvoMaximisedBeforeMinimised";

class MinimiseStateFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange) {
      auto* frame = static_cast<QWidget*>(watched);
      const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
      if (frame->windowState() & Qt::WindowMinimized) {
        if (!(old & Qt::WindowMinimized))
          frame->setProperty(kMaximisedBeforeMinimised, bool(old & Qt::WindowMaximized));
      } else {
        frame->setProperty(kMaximisedBeforeMinimised, false);
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

// A paint device that draws nothing and keeps the texts painted on it, with
// the metrics of the widget it stands in for (the same resolution gives the
// same fonts, so the same elision).
class TextCatcher : public QPaintEngine {
 public:
  TextCatcher() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPath(const QPainterPath&) override {}
  void drawTextItem(const QPointF&, const QTextItem& item) override {
    texts.push_back(item.text());
  }
  Type type() const override { return QPaintEngine::User; }
  std::vector<QString> texts;
};

class TextDevice : public QPaintDevice {
 public:
  explicit TextDevice(const QWidget* like) : like_(like) {}
  QPaintEngine* paintEngine() const override { return &engine_; }
  const std::vector<QString>& Texts() const { return engine_.texts; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return like_->width();
      case PdmHeight: return like_->height();
      case PdmWidthMM: return like_->widthMM();
      case PdmHeightMM: return like_->heightMM();
      case PdmNumColors: return like_->colorCount();
      case PdmDepth: return like_->depth();
      case PdmDpiX: return like_->logicalDpiX();
      case PdmDpiY: return like_->logicalDpiY();
      case PdmPhysicalDpiX: return like_->physicalDpiX();
      case PdmPhysicalDpiY: return like_->physicalDpiY();
      case PdmDevicePixelRatio: return static_cast<int>(like_->devicePixelRatio());
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(like_->devicePixelRatio() * devicePixelRatioFScale());
    }
    return 0;
  }

 private:
  const QWidget* like_;
  mutable TextCatcher engine_;
};

}  // namespace

void CenterInArea(QMdiSubWindow* frame) {
  if (!frame || !frame->mdiArea() || frame->isMaximized() || frame->isMinimized()) return;
  const QSize area = frame->mdiArea()->viewport()->size();
  const ui::WindowPlace at =
      ui::CenterInMdi(area.width(), area.height(), frame->width(), frame->height());
  frame->move(std::max(0, static_cast<int>(at.left)), std::max(0, static_cast<int>(at.top)));
}

QString DrawnCaption(QMdiSubWindow* frame) {
  if (frame->windowTitle().isEmpty()) return {};
  // The frame alone, without the window it holds: its only text is the
  // caption of its title bar.
  TextDevice device(frame);
  frame->render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  QString drawn;
  for (const QString& text : device.Texts())
    if (text.size() > drawn.size()) drawn = text;
  return drawn;
}

QRect CloseBoxOf(const QMdiSubWindow* frame) {
  // A maximised frame draws no title bar: its buttons are the menu bar's.
  if (frame->isMaximized()) return {};
  // The title bar as the frame lays it out: below its border, as high as
  // its style draws a title bar.
  QStyleOptionTitleBar title;
  title.initFrom(frame);
  title.subControls = QStyle::SC_All;
  title.titleBarFlags = frame->windowFlags();
  title.titleBarState = frame->windowState();
  QStyle* style = frame->style();
  const int border = style->styleHint(QStyle::SH_TitleBar_NoBorder, &title, frame) ? 0 : 4;
  const int height = style->pixelMetric(QStyle::PM_TitleBarHeight, &title, frame) - border;
  title.rect = QRect(border, border, frame->width() - 2 * border, height);
  return style->subControlRect(QStyle::CC_TitleBar, &title, QStyle::SC_TitleBarCloseButton, frame);
}

void TrackStateBeforeMinimised(QWidget* frame) {
  frame->installEventFilter(new MinimiseStateFilter(frame));
}

QPushButton* Button(const char* text, const char* tip, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  if (tip) b->setToolTip(tip);
  return b;
}

QWidget* FrameOf(QWidget* window) {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) return sub;
  return window;
}

namespace {

// Sets the frame's state and shows it, as showMaximized, showNormal and
// showMinimized do. A state that holds Qt::WindowActive makes Qt ask the
// window system to activate the window (a child frame: the window its area
// lives in): a child frame never keeps it (the area keeps its active frame
// active without it), a window that stands alone only while the program is
// the active application.
void SetFrameState(QWidget* frame, Qt::WindowStates state, bool programActive) {
  if (!frame->isWindow() || !programActive) state &= ~Qt::WindowActive;
  frame->setWindowState(state);
  frame->show();
}

// ShowFrameAs, with whether the program is the active application.
void ShowFrameAs(QWidget* frame, Qt::WindowState state, bool programActive) {
  constexpr Qt::WindowStates kSizes =
      Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
  switch (state) {
    case Qt::WindowMaximized:
      // Through the normal state: Qt's step from minimised straight to
      // maximised leaves the frame normal when the menu bar grows to hold
      // the maximised window's buttons (a menu font shorter than those
      // buttons), since the child area shrinks under it.
      if (frame->isMinimized())
        SetFrameState(frame, frame->windowState() & ~kSizes, programActive);
      SetFrameState(frame,
                    (frame->windowState() & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) |
                        Qt::WindowMaximized,
                    programActive);
      break;
    case Qt::WindowMinimized:
      if (frame->isMinimized() && frame->isVisible()) return;
      SetFrameState(frame, (frame->windowState() & ~Qt::WindowActive) | Qt::WindowMinimized,
                    programActive);
      break;
    default:
      SetFrameState(frame, frame->windowState() & ~kSizes, programActive);
      break;
  }
}

}  // namespace

void ShowFrameAs(QWidget* frame, Qt::WindowState state) {
  ShowFrameAs(frame, state, ProgramIsActive());
}

void ShowInFront(QWidget* window) {
  QWidget* frame = FrameOf(window);
  const bool active = ProgramIsActive();
  // A maximised or normal window keeps its size; a minimised one comes back
  // as it was before it was minimised.
  const Qt::WindowStates state = frame->windowState();
  if (state & Qt::WindowMinimized) {
    if ((state & Qt::WindowMaximized) || frame->property(kMaximisedBeforeMinimised).toBool())
      ShowFrameAs(frame, Qt::WindowMaximized, active);
    else
      ShowFrameAs(frame, Qt::WindowNoState, active);
  } else {
    frame->show();
  }
  if (!frame->isWindow() || active) frame->raise();
  auto* sub = qobject_cast<QMdiSubWindow*>(frame);
  QMdiArea* area = sub ? sub->mdiArea() : nullptr;
  if (!area) return;
  // Made current while the user is in another program, the frame is not
  // maximised in place of a maximised current one, which keeps its state:
  // the user comes back to the windows as they were left.
  if (active)
    area->setActiveSubWindow(sub);
  else
    KeepingWindowStates(area, [area, sub] { area->setActiveSubWindow(sub); });
}

namespace {
int g_comeInBehind = 0;
// The main window's active child window as windows began to come in behind:
// the area may make a window active as it is added, before it is shown.
QPointer<QMdiSubWindow> g_activeBefore;

// Keeps a frame shown behind below the area's other windows, and not the
// area's active one, while it is off: the area itself stacks its windows
// anew as another comes (a help window opened meanwhile), which would lift
// it over the status window, and activates a window it shows, off or not,
// which would take the keyboard focus from the window the user is in. The
// window active before it becomes active again, its focus where it was.
class KeptBehind : public QObject {
 public:
  KeptBehind(QMdiSubWindow* frame, QMdiArea* area)
      : QObject(frame), frame_(frame), area_(area), before_(area->activeSubWindow()) {
    if (before_ == frame) before_ = g_activeBefore;
    frame->installEventFilter(this);
    link_ = connect(area, &QMdiArea::subWindowActivated, this,
                    [this](QMdiSubWindow* w) { Activated(w); });
  }

  // The frame has been shown: the area may have made it active.
  void Shown() { Activated(area_ ? area_->activeSubWindow() : nullptr); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ZOrderChange || lowering_) return false;
    if (Done()) return false;
    lowering_ = true;
    static_cast<QWidget*>(watched)->lower();
    lowering_ = false;
    return false;
  }

 private:
  // Switched on: its opener is done with keeping it behind.
  bool Done() {
    if (!frame_ || !frame_->isEnabled()) return !frame_;
    frame_->removeEventFilter(this);
    disconnect(link_);
    deleteLater();
    return true;
  }

  void Activated(QMdiSubWindow* w) {
    if (busy_ || !area_ || Done()) return;
    if (w != frame_) {
      before_ = w;
      return;
    }
    busy_ = true;
    QMdiArea* area = area_;
    QPointer<QMdiSubWindow> before = before_;
    KeepingWindowStates(area, [area, &before] { area->setActiveSubWindow(before); });
    busy_ = false;
    if (frame_) frame_->lower();
  }

  QPointer<QMdiSubWindow> frame_;
  QPointer<QMdiArea> area_;
  QPointer<QMdiSubWindow> before_;  // the active window it does not take the place of
  QMetaObject::Connection link_;
  bool busy_ = false;      // giving the active window back
  bool lowering_ = false;  // putting the frame back under
};
}  // namespace

// The main window's child area while windows come in behind, and whether it
// kept the windows' states on its own before.
QPointer<QMdiArea> g_behindArea;
bool g_behindAreaKept = false;

// While windows come in behind, the area keeps its windows' states as
// KeepingWindowStates does: a window it makes active as it adds it would
// otherwise take the place of a maximised one, set back to its normal size.
WindowsComeInBehind::WindowsComeInBehind() {
  if (g_comeInBehind++ > 0) return;
  MainFrame* main = MainWindow();
  QMdiArea* area = main ? main->mdiArea() : nullptr;
  g_behindArea = area;
  g_activeBefore = area ? area->activeSubWindow() : nullptr;
  if (!area) return;
  g_behindAreaKept = area->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
  area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
  area->setProperty(kKeepingWindowStates, area->property(kKeepingWindowStates).toInt() + 1);
}
WindowsComeInBehind::~WindowsComeInBehind() {
  if (--g_comeInBehind > 0 || !g_behindArea) return;
  QMdiArea* area = g_behindArea;
  area->setProperty(kKeepingWindowStates, area->property(kKeepingWindowStates).toInt() - 1);
  area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, g_behindAreaKept);
  g_behindArea = nullptr;
}
bool WindowsComeInBehind::Now() { return g_comeInBehind > 0; }

void ShowNewChild(QMdiSubWindow* frame) {
  if (!WindowsComeInBehind::Now()) {
    frame->show();
    return;
  }
  // Off before it is shown: a widget that is off takes no focus. The area
  // still makes a window it shows its active one: KeptBehind gives that
  // back at once.
  frame->setEnabled(false);
  QMdiArea* area = frame->mdiArea();
  KeptBehind* keeper = area ? new KeptBehind(frame, area) : nullptr;
  frame->show();
  frame->lower();
  if (keeper) keeper->Shown();
}

bool ProgramIsActive() {
  QWidget* active = qt::WindowWithKeyboardNow();
  if (!active) return false;
  const MainFrame* main = MainWindow();
  if (!main) return true;
  for (QWidget* w = active; w; w = w->parentWidget())
    if (w == main) return true;
  return false;
}

void ActivateWithinProgram(QWidget* window) {
  if (FrameOf(window)->isWindow() && ProgramIsActive()) window->activateWindow();
}

void MinimizeBehind(QWidget* window) {
  QWidget* frame = FrameOf(window);
  auto* sub = qobject_cast<QMdiSubWindow*>(frame);
  QMdiArea* area = sub ? sub->mdiArea() : nullptr;
  QMdiSubWindow* current = area ? area->currentSubWindow() : nullptr;
  if (!current || current == sub) {
    ShowFrameAs(frame, Qt::WindowMinimized);
    return;
  }
  const bool maximised = current->isMaximized();
  KeepingWindowStates(area, [&] {
    ShowFrameAs(sub, Qt::WindowMinimized);
    area->setActiveSubWindow(current);
    if (maximised && !current->isMaximized()) ShowFrameAs(current, Qt::WindowMaximized);
  });
}

namespace {

constexpr const char* kContent = "kelvoContent";
// The property of a button that took the focus by a mouse click, until it
// gives it back.
constexpr const char* kClickedFocus = "kelvoClickedFocus";

bool IsCommandButton(const QWidget* w) {
  const auto* button = qobject_cast<const QAbstractButton*>(w);
  return button && !button->isCheckable();
}

// Whether the widget can hold the window's keyboard as its content.
bool CanHoldContent(const QWidget* w, const QWidget* window) {
  return w && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window) &&
         !qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QTabBar*>(w) &&
         !qobject_cast<const QTabWidget*>(w) && !qobject_cast<const QComboBox*>(w);
}

// Gives the focus of the window to the widget: at once when the window has
// the keyboard, otherwise as the window next gets it.
void GiveFocus(QWidget* w) {
  if (w && !w->hasFocus()) w->setFocus(Qt::OtherFocusReason);
}

// Watches a child window's buttons: one that took the focus by a click gives
// it back as it is released.
//
// The widget that last had the window's focus is often one the press of the
// button deletes: a grid's cell editor, which the press ends (its value
// written) and the event loop deletes before the release. It is kept as a
// guarded pointer: the release finds it gone and gives the focus to the
// window's content.
class ContentKeeper : public QObject {
 public:
  ContentKeeper(QWidget* form) : QObject(form), form_(form) {
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
      if (button->isCheckable()) continue;
      button->installEventFilter(this);
      connect(button, &QAbstractButton::released, this, [this, button] { GiveBack(button); });
    }
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (now && form_->isAncestorOf(now) && !qobject_cast<QAbstractButton*>(now)) last_ = now;
    });
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn)
      watched->setProperty(kClickedFocus,
                           static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason);
    return QObject::eventFilter(watched, event);
  }

 private:
  void GiveBack(QAbstractButton* button) {
    if (!button->property(kClickedFocus).toBool() || !button->hasFocus()) return;
    button->setProperty(kClickedFocus, false);
    QWidget* to = CanHoldContent(last_, form_) ? last_.data() : ContentOf(form_);
    GiveFocus(to ? to : form_);  // a window without content keeps it itself
  }

  QWidget* form_;           // owns the keeper
  QPointer<QWidget> last_;  // the widget that last had the window's focus and is no button
};

}  // namespace

QWidget* ContentOf(QWidget* window) {
  // The named widget, or the first widget inside it that can hold the
  // keyboard (a page: its first field).
  QWidget* within = window;
  if (auto* named = qobject_cast<QWidget*>(qt::ObjectProperty(window, kContent))) {
    if (CanHoldContent(named, window)) return named;
    within = named;
  }
  for (QWidget* w = within->nextInFocusChain(); w && w != within; w = w->nextInFocusChain())
    if (within->isAncestorOf(w) && CanHoldContent(w, window)) return w;
  return nullptr;
}

void NameContent(QWidget* window, QWidget* content) {
  qt::SetObjectProperty(window, kContent, content);
}

void KeepKeyboardInContent(QWidget* form) {
  if (!form->focusWidget() || IsCommandButton(form->focusWidget())) GiveFocus(ContentOf(form));
  new ContentKeeper(form);
}

void OnEnterKey(QWidget* control, std::function<void()> action) {
  control->installEventFilter(new EnterKeyFilter(control, std::move(action)));
}

bool ShowOrReport(const std::string& what, const std::function<void()>& read) {
  try {
    read();
    return true;
  } catch (const std::exception& e) {
    ui::MsgBox(db::FailureText("The " + what + " could not be shown", e), ui::Buttons::OK,
               ui::Icon::Exclamation);
    return false;
  }
}

std::optional<std::string> RequiredProgramFile(QWidget* window, const std::string& name,
                                               const std::string& what) {
  std::string path = JoinPath(ProgramFolder(), name);
  if (FileExists(path)) return path;
  ui::MsgBox(what + " not found: " + path + "'.  Cannot continue.", ui::Buttons::OK,
             ui::Icon::Exclamation);
  window->close();
  return std::nullopt;
}

// Every window's input goes through the one gate while an operation lets
// events run: the gate is installed as the application starts.
static void InstallInputGate() { InputGate::Instance(); }
Q_COREAPP_STARTUP_FUNCTION(InstallInputGate)

}  // namespace kelvo
