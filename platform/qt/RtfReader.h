// A small reader for the rich text that Kelvo writes (help and documentation
// files): it turns RTF into a QTextDocument with paragraphs, bold, italic,
// underline, font sizes and colours. Unknown destinations are skipped; broken
// input never throws, the document holds whatever could be read.
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace kelvo::qt {

// What ReadRtf found wrong with its input; problem is empty for clean input.
struct RtfReadResult {
  bool ok = true;   // false when the input was malformed or cut short
  QString problem;  // a short description of the first problem found
};

// Replaces the content of doc with the text of rtf.
// Understood: groups, \par, \line, \tab, \b \i \ul (with 0 to switch off),
// \ulnone, \plain, \pard, \ql \qr \qc \qj, \fsN (half points), \colortbl with
// \cfN, \'xx (Windows-1252), \uN with \ucN, \~ \- \_ and escaped \\ \{ \}.
// Skipped: font table, style sheet, info, pictures, headers, footers, field
// instructions and every {\* ...} destination; other control words are
// ignored. Missing "{\rtf", unbalanced braces or a truncated file give
// ok = false and a problem text; the document still holds what was read.
RtfReadResult ReadRtf(const QByteArray& rtf, QTextDocument& doc);

// True when the bytes start (after blanks) with the "{\rtf" signature.
bool LooksLikeRtf(const QByteArray& bytes);

// Decodes Windows-1252 bytes (the code page of the files the program reads).
QString DecodeWindows1252(const QByteArray& bytes);

// One Windows-1252 byte as a character; undefined bytes give U+FFFD.
QChar Windows1252Char(unsigned char byte);

}  // namespace kelvo::qt
