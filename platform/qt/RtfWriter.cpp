// QTextDocument to RTF: one pass over the blocks and their fragments; each
// fragment becomes a group with its character format.
#include "platform/qt/RtfWriter.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>

#include <vector>

#include "platform/qt/RtfReader.h"

namespace kelvo::qt {

namespace {

// The Windows-1252 byte of a character, or -1 when the code page lacks it.
int Windows1252Byte(QChar c) {
  const char16_t u = c.unicode();
  // In these ranges the byte and the Unicode value are equal.
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
  for (int b = 0x80; b <= 0x9F; ++b)
    if (Windows1252Char(static_cast<unsigned char>(b)) == c && c.unicode() != 0xFFFD) return b;
  return -1;
}

void AppendText(QByteArray& out, const QString& text) {
  static const char* hex = "0123456789abcdef";
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u == '\\' || u == '{' || u == '}') {
      out += '\\';
      out += static_cast<char>(u);
    } else if (u == '\t') {
      // The closing space is the delimiter the reader swallows. Without it, a tab before "le"
      // would read as the word \table.
      out += "\\tab ";
    } else if (u == QChar::LineSeparator || u == '\n') {
      out += "\\line ";
    } else if (u >= 0x20 && u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x20) {
      // Tab and line feed were handled above, so this drops only the remaining control characters.
      continue;  // other control characters have no place in the text
    } else if (const int b = Windows1252Byte(c); b >= 0) {
      out += "\\'";
      out += hex[b >> 4];
      out += hex[b & 15];
    } else {
      // The number is signed 16-bit, so U+F020 gives -4064. A character outside the basic plane
      // becomes two such escapes, one per surrogate, and the reader skips one "?" after each.
      out += "\\u" + QByteArray::number(static_cast<qint16>(u)) + "?";
    }
  }
}

// Returns an index from 1, adding the colour when it is new; index 0 is the automatic colour.
int ColourIndex(std::vector<QColor>& table, const QColor& colour) {
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i] == colour) return static_cast<int>(i) + 1;
  table.push_back(colour);
  return static_cast<int>(table.size());
}

}  // namespace

QByteArray WriteRtf(const QTextDocument& doc) {
  // The point size is not positive when the font was set in pixels; 12 points then stand in.
  const double basePoints =
      doc.defaultFont().pointSizeF() > 0 ? doc.defaultFont().pointSizeF() : 12.0;
  std::vector<QColor> colours;
  // Built before the header, because the colour table must precede the text but is complete only
  // after the last fragment.
  QByteArray body;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    // Alignment carries over from one paragraph to the next, so it is reset here and left
    // alignment needs no word.
    body += "\\pard";
    const Qt::Alignment align = block.blockFormat().alignment();
    if (align & Qt::AlignHCenter) body += "\\qc";
    else if (align & Qt::AlignRight) body += "\\qr";
    else if (align & Qt::AlignJustify) body += "\\qj";
    body += ' ';
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat f = fragment.charFormat();
      // The closing brace restores the outer format, so nothing has to be switched off.
      body += '{';
      if (f.fontWeight() >= QFont::Bold) body += "\\b";
      if (f.fontItalic()) body += "\\i";
      if (f.fontUnderline()) body += "\\ul";
      const double points = f.fontPointSize() > 0 ? f.fontPointSize() : basePoints;
      // Sizes are in half points: 10.5 points give \fs21, and finer steps are rounded.
      body += "\\fs" + QByteArray::number(qRound(points * 2));
      if (f.hasProperty(QTextFormat::ForegroundBrush))
        body += "\\cf" + QByteArray::number(ColourIndex(colours, f.foreground().color()));
      body += ' ';
      AppendText(body, fragment.text());
      body += '}';
    }
    // The mark separates paragraphs; one after the last block would read back as an extra empty
    // paragraph.
    if (block.next().isValid()) body += "\\par\r\n";
  }

  QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern ";
  AppendText(out, doc.defaultFont().family());
  out += ";}}\r\n";
  if (!colours.empty()) {
    // The leading semicolon fills index 0, so the first collected colour is \cf1.
    out += "{\\colortbl;";
    for (const QColor& c : colours)
      out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) +
             "\\blue" + QByteArray::number(c.blue()) + ";";
    out += "}\r\n";
  }
  out += "\\f0 ";
  out += body;
  out += "}\r\n";
  return out;
}

}  // namespace kelvo::qt
