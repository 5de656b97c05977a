// The rich-text box: loading, finding and the navigation-only key filter.
#include "platform/qt/RichTextBox.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPrinter>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <memory>

#include "platform/qt/RtfWriter.h"

namespace kelvo::qt {

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(true);
}

bool RichTextBox::LoadFile(const QString& path, QString* problem) {
  // Returning false lets each refusal below empty the box, report and leave in one statement.
  auto refuse = [&](const QString& why) {
    clear();
    if (problem) *problem = why;
    return false;
  };
  // A device or a pipe would never end: only a regular file is read, and
  // only up to the size limit.
  const QFileInfo info(path);
  // A missing path passes this test on purpose and fails at the open below, whose error text gives
  // the reason.
  if (info.exists() && !info.isFile())
    return refuse("'" + path + "' is not a regular file and is not read.");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return refuse("Cannot read '" + path + "': " + file.errorString());
  // One byte beyond the limit is enough to tell: a file of exactly 67108864 bytes passes, while
  // any larger one yields 67108865 and is refused without reading the rest.
  const QByteArray bytes = file.read(kMaxFileBytes + 1);
  if (bytes.size() > kMaxFileBytes)
    return refuse("The file '" + path + "' is larger than " +
                  QString::number(kMaxFileBytes >> 20) + " MB and is not read.");
  if (LooksLikeRtf(bytes)) {
    const RtfReadResult result = SetRtf(bytes);
    // Malformed RTF does not go through refuse, which would clear the part that was read.
    if (problem) *problem = result.problem;
    // The reader wrote at the box's own cursor, which the text pushed to the
    // end: a loaded document shows from its start.
    MoveToStart();
    return result.ok;
  }
  // Stateless makes a sequence cut off at the end of the bytes count as an error instead of being
  // held for a next call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoder works only as its result is converted to QString, so the type must be spelled out
  // here: with auto, hasError would be asked before any decoding. A lone byte E9, for example, is
  // an error in UTF-8, and the whole file is then decoded again as Windows-1252.
  QString text = utf8(bytes);
  if (utf8.hasError()) text = DecodeWindows1252(bytes);
  setPlainText(text);
  if (problem) problem->clear();
  return true;
}

RtfReadResult RichTextBox::SetRtf(const QByteArray& rtf) {
  return ReadRtf(rtf, *document());
}

bool RichTextBox::SaveRtf(const QString& path, QString* problem) const {
  QSaveFile file(path);
  const QByteArray rtf = WriteRtf(*document());
  // QSaveFile writes to a temporary file that commit renames over the target; a failed open or
  // short write skips commit, and the old file stays as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size() || !file.commit()) {
    if (problem) *problem = "Cannot write '" + path + "': " + file.errorString();
    return false;
  }
  if (problem) problem->clear();
  return true;
}

bool RichTextBox::PrintText(QPrinter& printer) const {
  const QTextCursor cursor = textCursor();
  // Declared outside the if because doc may point into it until the printing is done.
  std::unique_ptr<QTextDocument> selection;
  const QTextDocument* doc = document();
  if (cursor.hasSelection() && printer.printRange() == QPrinter::Selection) {
    selection = std::make_unique<QTextDocument>();
    // A new document starts with the application's font, which text without a font of its own
    // would otherwise be printed in.
    selection->setDefaultFont(document()->defaultFont());
    QTextCursor(selection.get()).insertFragment(cursor.selection());
    doc = selection.get();
  }
  doc->print(&printer);
  return printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
}

QString RichTextBox::Text() const { return document()->toPlainText(); }

int RichTextBox::Find(const QString& text, int start) {
  if (text.isEmpty()) return -1;
  const QTextCursor found = document()->find(text, std::max(start, 0));
  if (found.isNull()) return -1;
  setTextCursor(found);
  return found.selectionStart();
}

// After the last match the search starts again at the first character, so a
// match there is found too.
int RichTextBox::FindNext(const QString& text, int lastFound) {
  // One past the last match's start, not its end, so overlapping matches count: "aa" in "aaa" is
  // found at 0, then at 1.
  const int start = lastFound > -1 ? lastFound + 1 : 0;
  int position = Find(text, start);
  if (position < 0 && start >= 2) position = Find(text, 0);
  return position;
}

int RichTextBox::SelStart() const { return textCursor().selectionStart(); }

int RichTextBox::SelLength() const {
  const QTextCursor c = textCursor();
  // Start and end are ordered by position, not by the direction of selecting, so the length is
  // never negative.
  return c.selectionEnd() - c.selectionStart();
}

QString RichTextBox::SelText() const {
  // Qt separates paragraphs here with U+2029 and lines with U+2028; each is replaced one for one,
  // so the length still agrees with SelLength.
  QString text = textCursor().selectedText();
  text.replace(QChar::ParagraphSeparator, '\n');
  text.replace(QChar::LineSeparator, '\n');
  return text;
}

void RichTextBox::MoveToStart() { moveCursor(QTextCursor::Start); }

void RichTextBox::MoveToEnd() { moveCursor(QTextCursor::End); }

void RichTextBox::keyPressEvent(QKeyEvent* event) {
  if (!navigationOnly_) {
    QTextEdit::keyPressEvent(event);
    return;
  }
  // Modifiers are not looked at, so Shift with an arrow key still extends the selection, while
  // Ctrl+C is dropped.
  switch (event->key()) {
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_End:
    case Qt::Key_Home: case Qt::Key_Left: case Qt::Key_Up:
    case Qt::Key_Right: case Qt::Key_Down:
      QTextEdit::keyPressEvent(event);
      return;
    default:
      break;
  }
  const QString typed = event->text();
  // Shift alone has no text and Escape gives a control character, so neither beeps.
  if (!typed.isEmpty() && typed.at(0).isPrint()) QApplication::beep();
  event->accept();
}

// The context menu's paste and a drop arrive here without a key press, out of the key filter's
// reach; LoadFile and SetRtf do not pass through here and still work in a viewer.
void RichTextBox::insertFromMimeData(const QMimeData* source) {
  if (navigationOnly_) return;  // no pasting or dropping into a viewer
  QTextEdit::insertFromMimeData(source);
}

}  // namespace kelvo::qt
