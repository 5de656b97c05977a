// The rich-text box: a QTextEdit that shows an RTF or plain-text document,
// finds text in it and, for a viewer, can be limited to navigation keys.
// The document viewer and the help lookup use it.
#pragma once

#include <QTextEdit>

#include "platform/qt/RtfReader.h"

class QPrinter;

namespace kelvo::qt {

class RichTextBox : public QTextEdit {
  Q_OBJECT

 public:
  explicit RichTextBox(QWidget* parent = nullptr);

  // Loads the file at path: rich text when it starts with "{\rtf", else plain
  // text (UTF-8 when valid, else Windows-1252). Returns false with a message in
  // problem when the file cannot be read (the box is then emptied) or when its
  // RTF is malformed (the box shows what could be read).
  // A folder, device or pipe, or a file larger than kMaxFileBytes, is refused.
  // The box shows the document from its start.
  bool LoadFile(const QString& path, QString* problem = nullptr);
  static constexpr qint64 kMaxFileBytes = qint64{64} << 20;

  // Shows rtf; the result tells whether it was read cleanly.
  RtfReadResult SetRtf(const QByteArray& rtf);

  // The document as plain text; paragraphs end with "\n". Positions used by
  // Find and the selection count characters of this text from 0.
  QString Text() const;

  // Finds text at or after position start (any letter case, also inside
  // words). A match becomes the selection and its position is returned; no
  // match gives -1 and leaves the selection alone. Empty text never matches.
  int Find(const QString& text, int start);

  // The viewer's Find command: searches after lastFound (-1: from the start);
  // when nothing is found after a previous match it wraps once to the start.
  // Returns the match's position or -1.
  int FindNext(const QString& text, int lastFound);

  int SelStart() const;
  int SelLength() const;
  QString SelText() const;

  // Saves the document as rich text (RtfWriter.h) at path; the file is
  // replaced only when it is complete. False with the reason in problem.
  bool SaveRtf(const QString& path, QString* problem = nullptr) const;

  // Prints on the printer the range chosen in its dialog: the selected text
  // when the range is "Selection" and text is selected, else all of it.
  // False when the printer could not be drawn on.
  bool PrintText(QPrinter& printer) const;

  // Moves the caret to the start or the end of the document.
  void MoveToStart();
  void MoveToEnd();

  // When on, only the page, home, end and arrow keys reach the box; every
  // other key is discarded and a character key beeps.
  void SetNavigationOnly(bool on) { navigationOnly_ = on; }
  bool NavigationOnly() const { return navigationOnly_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  bool navigationOnly_ = false;
};

}  // namespace kelvo::qt
