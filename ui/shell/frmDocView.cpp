// The document viewer and the help window.
#include "ui/shell/frmDocView.h"

#include <filesystem>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

#include <algorithm>

#include "foundation/Paths.h"
#include "platform/qt/QtUi.h"
#include "platform/ui/Ui.h"
#include "ui/common/InputGate.h"
#include "ui/common/WindowUtil.h"
#include "ui/shell/frmMDI.h"

namespace kelvo {

namespace {

// Builds a document window around a read-only text box, with a tool bar above and a topic bar
// below that shows only when the document has bracketed topics. Setting the path loads the
// document, rebuilds the topic list and lays the window out again. The find button, the Enter key,
// a topic choice and the help lookup all search through cmdFind_Click, which keeps the last match
// in lblStartPnt. ShowTextDocument and ShowHelpWindow look for an open viewer by its caption
// before they make a new one.
QPushButton* ToolButton(const char* caption, const char* tip, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setToolTip(tip);
  return b;
}

}  // namespace

// For "[Soil] [Crop]" the brackets at 0 and 5 give "Soil", those at 7 and 12 give "Crop", and the
// sorted result is Crop, Soil. A "[" with no "]" after it adds nothing.
QStringList DocumentTopics(const QString& text) {
  QStringList topics;
  qsizetype p = 0;
  for (;;) {
    qsizetype open = text.indexOf('[', p);
    if (open < 0) break;
    qsizetype close = text.indexOf(']', open + 2);
    if (close >= 0) topics << text.mid(open + 1, close - open - 1).trimmed();
    // Scanning resumes just after this "[" and not after its "]", so "[a[b]" yields both "a[b" and
    // "b". The position grows on every pass, which ends the loop.
    p = open + 2;
  }
  // Topics that differ only in case compare equal and keep their document order, as the sort is
  // stable.
  std::stable_sort(topics.begin(), topics.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  return topics;
}

frmDocView::frmDocView(QWidget* parent) : QWidget(parent) {
  setObjectName("frmDocView");
  qt::SetTag(this, "frmDocView");
  setWindowIcon(ProgramIcon());

  PicTop = new QWidget(this);
  auto* top = new QHBoxLayout(PicTop);
  top->setContentsMargins(2, 2, 2, 2);
  CmdClose = ToolButton("X", "Close", PicTop);
  CmdClose->setObjectName("CmdClose");
  QFont bold = CmdClose->font();
  bold.setBold(true);
  CmdClose->setFont(bold);
  CmdClose->setFixedWidth(28);
  cmdTop = ToolButton("&Top", "Go to the top of the document.", PicTop);
  cmdBottom = ToolButton("&Bottom", "Go to the end of the document.", PicTop);
  cmdPrint = ToolButton("&Print...", "Print the current document.", PicTop);
  cmdFileInfo = ToolButton("File &Info", "Show the path of the current document.", PicTop);
  cmdFind = ToolButton("&Find:", "Find the next occurence of the specified text...", PicTop);
  txtFind = new QLineEdit(PicTop);
  txtFind->setToolTip("Enter text to find.");
  QFont courier("Courier New");
  courier.setStyleHint(QFont::Monospace);
  courier.setPointSizeF(8.25);
  txtFind->setFont(courier);
  QPalette blue = txtFind->palette();
  blue.setColor(QPalette::Text, QColor(0, 0, 0x80));
  txtFind->setPalette(blue);
  for (QWidget* w : std::initializer_list<QWidget*>{CmdClose, cmdTop, cmdBottom, cmdPrint,
                                                    cmdFileInfo, cmdFind, txtFind})
    top->addWidget(w);

  RTBox1 = new qt::RichTextBox(this);
  RTBox1->setObjectName("RTBox1");
  RTBox1->SetNavigationOnly(true);
  NameContent(this, RTBox1);

  PicBot = new QWidget(this);
  auto* bot = new QHBoxLayout(PicBot);
  bot->setContentsMargins(4, 2, 4, 2);
  bot->addWidget(new QLabel("Topic:", PicBot));
  cboTopic = new QComboBox(PicBot);
  cboTopic->setToolTip("Select a topic from this list.");
  bot->addWidget(cboTopic, 1);
  PicBot->setVisible(false);

  connect(CmdClose, &QPushButton::clicked, this, &frmDocView::CloseDocument);
  connect(cmdTop, &QPushButton::clicked, this, &frmDocView::GoToDocumentTop);
  connect(cmdBottom, &QPushButton::clicked, this, &frmDocView::cmdBottom_Click);
  connect(cmdPrint, &QPushButton::clicked, this, &frmDocView::PrintDocument);
  connect(cmdFileInfo, &QPushButton::clicked, this, &frmDocView::ShowDocumentFileInfo);
  connect(cmdFind, &QPushButton::clicked, this, &frmDocView::cmdFind_Click);
  // The activated signal comes only from a choice by the user, so refilling the box in
  // LoadDocument or setting its index in ShowHelpTopicIn starts no search.
  connect(cboTopic, &QComboBox::activated, this,
          [this](int index) { GoToTopic(cboTopic->itemText(index)); });
  OnEnterKey(txtFind, [this]() { cmdFind_Click(); });  // FindOnEnter
  // Reading a document is heard while an operation lets events run: finding
  // and moving in it change nothing else.
  for (QWidget* w : std::initializer_list<QWidget*>{RTBox1, cmdTop, cmdBottom, cmdFind, txtFind,
                                                    cboTopic})
    InputGate::Allow(w);

  resize(Px(9495), Px(7470));
}

void frmDocView::SetLblFileName(const QString& path) {
  // Stored before loading because LoadDocument reads it. There is no test for an unchanged path,
  // so setting the same one again rereads the file.
  fileName_ = path;
  LoadDocument();
}

void frmDocView::LoadDocument() {
  QString problem;
  // The message needs a failed load, a problem text and an empty box together; a failure that
  // still left text in the box is not reported.
  if (!RTBox1->LoadFile(fileName_, &problem) && !problem.isEmpty() && RTBox1->Text().isEmpty())
    ui::MsgBox("The document '" + fileName_.toStdString() + "' could not be read: " +
                   problem.toStdString(),
               ui::Buttons::OK, ui::Icon::Exclamation);
  cboTopic->clear();
  cboTopic->addItems(DocumentTopics(RTBox1->Text()));
  PicBot->setVisible(cboTopic->count() > 0);
  // Showing or hiding the topic bar does not resize the window, so no resizeEvent would come to
  // give the text box its new height.
  Form_Resize();
}

void frmDocView::GoToTopic(const QString& topic) {
  if (topic.isEmpty()) return;
  // The brackets make the search match the topic's mark rather than a plain mention of the same
  // words.
  txtFind->setText("[" + topic + "]");
  // This only affects scrolling: the search starts from lblStartPnt, not from the caret.
  cmdBottom_Click();
  cmdFind_Click();
}

// Finds after the last match; after the last match the search wraps once to
// the start. A failed search leaves the position at -1, so the next Find
// starts at the beginning.
void frmDocView::cmdFind_Click() {
  const QString text = txtFind->text();
  const int found = RTBox1->FindNext(text, lblStartPnt.toInt());
  // Kept on failure too: a match at 120 makes the next search continue from 120, and a failure
  // stores "-1".
  lblStartPnt = QString::number(found);
  if (found >= 0) {
    RTBox1->setFocus();
    return;
  }
  ui::MsgBox("Text not found: '" + text.toStdString() + "'", ui::Buttons::OK,
             ui::Icon::Information);
}

void frmDocView::cmdBottom_Click() {
  RTBox1->setFocus();
  RTBox1->MoveToEnd();
}

void frmDocView::GoToDocumentTop() {
  RTBox1->setFocus();
  RTBox1->MoveToStart();
}

void frmDocView::ShowDocumentFileInfo() {
  ui::MsgBox("The current file is \n\r\n\r'" + fileName_.toStdString() + "'.", ui::Buttons::OK,
             ui::Icon::Information);
}

// The selection, or the whole document when nothing is selected; a cancelled
// dialog prints nothing.
void frmDocView::PrintDocument() {
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  const bool hasSelection = RTBox1->textCursor().hasSelection();
  dialog.setOption(QAbstractPrintDialog::PrintSelection, hasSelection);
  // Only preselects the selection; the user can still choose to print everything. The text box's
  // print follows the range left in the printer.
  if (hasSelection) dialog.setPrintRange(QAbstractPrintDialog::Selection);
  if (dialog.exec() != QDialog::Accepted) return;
  RTBox1->print(&printer);
}

void frmDocView::CloseDocument() {
  // The viewer may be deleted as a result of closing, so nothing after this may use its members.
  FrameOf(this)->close();
  ui::DoEvents();
}

void frmDocView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

void frmDocView::Form_Resize() {
  if (FrameOf(this)->isMinimized()) return;
  const int topHeight = PicTop->sizeHint().height();
  PicTop->setGeometry(0, 0, width(), topHeight);
  // isHidden reports the bar's own setting even before the window is shown, when isVisible would
  // be false for every child and the bar would get no room.
  const int botHeight = PicBot->isHidden() ? 0 : PicBot->sizeHint().height();
  if (!PicBot->isHidden()) PicBot->setGeometry(0, height() - botHeight, width(), botHeight);
  const int boxHeight = height() - topHeight - botHeight;
  // With bars of 30 and 28 in a window 500 high the text box gets 442; when the bars use up all
  // the height it keeps its last geometry.
  if (boxHeight <= 0 || width() <= 0) return;
  RTBox1->setGeometry(0, topHeight, width(), boxHeight);
}

frmDocView* OpenDocumentViewer(const std::string& caption, const std::string& path) {
  auto* view = new frmDocView();
  view->setWindowTitle(Q(caption));
  if (frmMDI* main = MainMdiWindow()) {
    main->AddChild(view);
    view->SetLblFileName(Q(path));
    ShowInFront(view);
  } else {
    // Without a main window nothing else owns the viewer, so it deletes itself on closing, and the
    // returned pointer must not be used after that.
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->SetLblFileName(Q(path));
    view->show();
  }
  return view;
}

frmDocView* ShowTextDocument(const std::string& path) {
  // Only the file name identifies the viewer, so files of the same name in two folders share one
  // window, which shows the one asked for last.
  const std::string caption = std::filesystem::path(path).filename().string();
  frmDocView* view = nullptr;
  if (frmMDI* main = MainMdiWindow()) {
    // A child with this caption that is not a document viewer casts to null, and a new viewer is
    // then opened.
    if (QMdiSubWindow* sub = main->FindChild(caption)) view = qobject_cast<frmDocView*>(sub->widget());
  } else {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* v = qobject_cast<frmDocView*>(w); v && v->windowTitle() == Q(caption)) view = v;
  }
  if (!view) return OpenDocumentViewer(caption, path);
  view->SetLblFileName(Q(path));
  ShowInFront(view);
  return view;
}

frmDocView* ShowHelpWindow(const std::string& helpFile) {
  frmDocView* view = nullptr;
  if (frmMDI* main = MainMdiWindow()) {
    if (QMdiSubWindow* sub = main->FindChild("Help")) {
      view = qobject_cast<frmDocView*>(sub->widget());
      if (view) ShowInFront(view);
    }
  } else {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* v = qobject_cast<frmDocView*>(w); v && v->windowTitle() == "Help") view = v;
    if (view) ShowInFront(view);
  }
  // An open help window is returned before the file is looked for, and without reloading, so it
  // stays usable even if the file has since gone.
  if (view) return view;
  if (!FileExists(helpFile)) {
    ui::SetBusyPointer(false);
    ui::MsgBox("The Kelvo help file '" + helpFile + "' was not found.", ui::Buttons::OK,
               ui::Icon::Exclamation);
    return nullptr;
  }
  return OpenDocumentViewer("Help", helpFile);
}

void ShowHelpTopicIn(const std::string& helpFile, const std::string& topic) {
  frmDocView* view = ShowHelpWindow(helpFile);
  if (!view) return;
  if (topic.empty()) return;  // a window without its own topic: the help as it stands
  // The window may still hold a match from an earlier lookup, and the search would carry on after
  // it instead of from the beginning.
  view->lblStartPnt = "-1";
  view->txtFind->setText(Q(topic));
  // The topic box names the topic shown, or none when the document does
  // not list it: never the topic of another window.
  view->cboTopic->setCurrentIndex(
      view->cboTopic->findText(Q(topic), Qt::MatchExactly | Qt::MatchCaseSensitive));
  view->cmdBottom_Click();
  view->cmdFind_Click();
}

}  // namespace kelvo
