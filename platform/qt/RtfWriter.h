// A small writer of rich text: a QTextDocument as RTF that the program's own
// reader (RtfReader.h) and other word processors read back, with paragraphs,
// alignment, bold, italic, underline, font sizes and colours in the
// document's font. The statistics window saves its report with it.
#pragma once

#include <QByteArray>

class QTextDocument;

namespace kelvo::qt {

// The document as RTF text (plain ASCII bytes): characters of Windows-1252 as
// \'xx, any other as \uN with "?" for readers that lack Unicode.
QByteArray WriteRtf(const QTextDocument& doc);

}  // namespace kelvo::qt
