// The RTF reader and the rich-text box: text, formats, broken input, find.
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "platform/qt/RichTextBox.h"
#include "platform/qt/RtfReader.h"
#include "support/PersonInput.h"

using kelvo::qt::ReadRtf;
using kelvo::qt::RichTextBox;

namespace {

// Reads into a fresh document and drops the reader's result, so callers compare the text alone.
// The array is built from a C string and ends at the first zero byte, so input that contains one
// cannot go through here.
QString PlainOf(const char* rtf) {
  QTextDocument doc;
  ReadRtf(QByteArray(rtf), doc);
  return doc.toPlainText();
}

// The character format at plain-text position pos.
QTextCharFormat FormatAt(const QTextDocument& doc, int pos) {
  // The cursor constructor wants a non-const document; the cursor only selects and changes
  // nothing.
  QTextCursor c(const_cast<QTextDocument*>(&doc));
  c.setPosition(pos);
  // charFormat() describes the character before the cursor, so the cursor has to end one past pos.
  // For pos 1 it ends at 2 and reads character 1. The document must have a character at pos.
  c.setPosition(pos + 1, QTextCursor::KeepAnchor);
  return c.charFormat();
}

}  // namespace

TEST(RtfReader, TurnsRtfIntoPlainText) {
  struct Case {
    const char* name;
    // One blank after a control word ends the word and is not text, so \par Two gives "Two" with
    // no leading blank.
    const char* rtf;
    // Each \par ends a paragraph, so one at the very end leaves an empty last paragraph and a
    // trailing newline.
    const char* text;
  };
  const Case cases[] = {
      {"paragraphs", R"({\rtf1\ansi One\par Two\par})", "One\nTwo\n"},
      {"tab and line", R"({\rtf1 a\tab b\line c})", "a\tb\nc"},
      {"escaped symbols", R"({\rtf1 \{x\} \\ y})", "{x} \\ y"},
      {"windows-1252 escapes", R"({\rtf1 caf\'e9 \'80 \'93q\'94})",
       "caf\u00e9 \u20ac \u201cq\u201d"},
      {"unicode with stand-in", R"({\rtf1 \u8364?x \uc2\u-3913??y})",
       "\u20acx \uf0b7y"},
      {"unicode with hex stand-in", R"({\rtf1 \u233\'e9!})", "\u00e9!"},
      {"font table and info skipped",
       R"({\rtf1{\fonttbl{\f0\fswiss Arial;}}{\info{\title T}}\f0 Body})",
       "Body"},
      {"unknown starred destination skipped",
       R"({\rtf1 a{\*\generatorx Writer 1.0;}b{\*\unknown {nested} text}c})", "abc"},
      {"field shows its result",
       R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt Link}}})", "Link"},
      {"unknown words ignored", R"({\rtf1 \sa120\fi-360 Text})", "Text"},
      {"line ends in source ignored", "{\\rtf1 Hel\r\nlo}", "Hello"},
      {"picture data skipped", R"({\rtf1 A{\pict\pngblip 89504e47}B})", "AB"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlainOf(c.rtf).toStdString(), QString::fromUtf8(c.text).toStdString())
        << c.name;
}

TEST(RtfReader, KeepsCharacterFormatsPerGroup) {
  QTextDocument doc;
  const auto result = ReadRtf(
      R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue128;})"
      R"(N{\b B{\i I}}{\ul U\ulnone n}\fs40 L\cf1 R\cf2 D\plain P})",
      doc);
  EXPECT_TRUE(result.ok) << result.problem.toStdString();
  // The checks below go by position, N at 0 to P at 8, so a wrong text must stop the test here.
  ASSERT_EQ(doc.toPlainText(), "NBIUnLRDP");
  const auto at = [&](int i) { return FormatAt(doc, i); };
  EXPECT_EQ(at(0).fontWeight(), QFont::Normal);
  EXPECT_EQ(at(1).fontWeight(), QFont::Bold);
  EXPECT_FALSE(at(1).fontItalic());
  // The inner group inherits bold from the group around it and adds italic; B at 1, outside the
  // inner group, must stay upright.
  EXPECT_EQ(at(2).fontWeight(), QFont::Bold);
  EXPECT_TRUE(at(2).fontItalic());
  EXPECT_TRUE(at(3).fontUnderline());
  EXPECT_FALSE(at(4).fontUnderline());
  EXPECT_DOUBLE_EQ(at(0).fontPointSize(), 12.0);
  // \fs counts half points, so \fs40 is 20 points.
  EXPECT_DOUBLE_EQ(at(5).fontPointSize(), 20.0);
  // The colour table opens with an empty entry, which is number 0, so \cf1 is red and \cf2 the
  // dark blue.
  EXPECT_EQ(at(6).foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(at(7).foreground().color(), QColor(0, 0, 128));
  EXPECT_EQ(at(8).fontWeight(), QFont::Normal);
  EXPECT_DOUBLE_EQ(at(8).fontPointSize(), 12.0);
  // After \plain no colour may be set at all, not even black, so the text takes the view's own
  // colour.
  EXPECT_FALSE(at(8).hasProperty(QTextFormat::ForegroundBrush));
}

TEST(RtfReader, CentresParagraphs) {
  QTextDocument doc;
  // \pard resets the paragraph format; without it the centring would carry on into the second
  // paragraph.
  ReadRtf(R"({\rtf1\pard\qc Title\par\pard Body\par})", doc);
  // The mask drops the vertical alignment flags, so only the horizontal part is compared.
  EXPECT_EQ(doc.firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
            Qt::AlignHCenter);
  EXPECT_EQ(doc.firstBlock().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
            Qt::AlignLeft);
}

TEST(RtfReader, BadInputShowsWhatCouldBeRead) {
  struct Case {
    const char* name;
    QByteArray rtf;
    const char* text;
  };
  // Bad input must keep the text around it: in \'zz both false digits are dropped and the y stays.
  // The array with a zero byte is given its length of 11, since a plain C string would end at the
  // zero.
  const Case cases[] = {
      {"unclosed group", R"({\rtf1 Start {\b bold)", "Start bold"},
      {"extra closing brace", R"({\rtf1 a}} b})", "a b"},
      {"no header", "plain words", "plain words"},
      {"truncated escape", R"({\rtf1 x\')", "x"},
      {"bad hex", R"({\rtf1 x\'zzy})", "xy"},
      {"ends after backslash", "{\\rtf1 x\\", "x"},
      {"binary zero bytes", QByteArray("{\\rtf1 a\0b}", 11), "a\0b"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    QTextDocument doc;
    const auto result = ReadRtf(c.rtf, doc);
    // The zero-byte case may pass with ok either true or false. The other seven, empty input among
    // them, must not be ok.
    EXPECT_FALSE(result.ok && QByteArray(c.name) != "binary zero bytes") << c.name;
    if (!result.ok) {
      EXPECT_FALSE(result.problem.isEmpty()) << c.name;
    }
    // The text with a zero inside needs its length of 3 spelled out; -1 reads up to the
    // terminator.
    const QString expected =
        QString::fromUtf8(c.text, QByteArray(c.name) == "binary zero bytes" ? 3 : -1);
    EXPECT_EQ(doc.toPlainText().toStdString(), expected.toStdString()) << c.name;
  }
}

TEST(RtfReader, DeepNestingDoesNotOverflow) {
  QByteArray rtf = "{\\rtf1 ";
  // None of these groups is closed. A reader that called itself for each one would need 200000
  // nested calls and could exhaust the stack.
  rtf += QByteArray(200000, '{');
  rtf += "deep";
  QTextDocument doc;
  const auto result = ReadRtf(rtf, doc);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(doc.toPlainText(), "deep");
}

TEST(RichTextBox, LoadsRtfAndPlainFiles) {
  QTemporaryDir dir;
  const QString rtfPath = dir.filePath("help.rtf");
  const QString txtPath = dir.filePath("notes.txt");
  const QString ansiPath = dir.filePath("ansi.txt");
  // The file closes when f goes out of scope, so its bytes are on disk before LoadFile opens it.
  const auto write = [](const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  write(rtfPath, R"({\rtf1 [Topic]\par Text})");
  // C3 A9 is é in UTF-8. A lone E9 is not valid UTF-8, so the next file must be read in a
  // single-byte encoding to give the same text.
  write(txtPath, "Plain \xc3\xa9");
  write(ansiPath, "Plain \xe9");
  RichTextBox box;
  QString problem;
  EXPECT_TRUE(box.LoadFile(rtfPath, &problem));
  EXPECT_EQ(box.Text(), "[Topic]\nText");
  EXPECT_TRUE(box.LoadFile(txtPath, &problem));
  EXPECT_EQ(box.Text(), QString::fromUtf8("Plain \u00e9"));
  EXPECT_TRUE(box.LoadFile(ansiPath, &problem));
  EXPECT_EQ(box.Text(), QString::fromUtf8("Plain \u00e9"));
  EXPECT_FALSE(box.LoadFile(dir.filePath("missing.rtf"), &problem));
  EXPECT_TRUE(problem.contains("missing.rtf"));
  // A failed load empties the box instead of leaving the previous file's text on show.
  EXPECT_TRUE(box.Text().isEmpty());
  // An endless device, a folder and a file past the limit are refused by name.
  const QString zero = dir.filePath("zero.rtf");
  // Reading /dev/zero never reaches an end, so it must be refused before an attempt to read it
  // whole.
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  const QString large = dir.filePath("large.rtf");
  write(large, R"({\rtf1 )");
  // Resizing extends the file to one byte past the limit without writing that much data.
  ASSERT_TRUE(QFile(large).resize(RichTextBox::kMaxFileBytes + 1));
  for (const QString& path : {zero, dir.path(), large}) {
    // A good file is loaded on each turn, so that the empty box afterwards shows the refusal
    // cleared it.
    ASSERT_TRUE(box.LoadFile(rtfPath, &problem));
    EXPECT_FALSE(box.LoadFile(path, &problem)) << path.toStdString();
    EXPECT_TRUE(problem.contains("'" + path + "'")) << problem.toStdString();
    EXPECT_TRUE(box.Text().isEmpty());
  }
}

TEST(RichTextBox, FindSelectsSuccessiveMatchesAndWraps) {
  RichTextBox box;
  box.SetRtf(R"({\rtf1 Intro soil\par {\b Soil} text\par more SOIL})");
  const QString text = box.Text();
  ASSERT_EQ(text, "Intro soil\nSoil text\nmore SOIL");
  // indexOf minds letter case, so each spelling finds its own place: 6, 11 and 26. FindNext
  // ignores case and must visit all three.
  const int first = text.indexOf("soil");
  const int second = text.indexOf("Soil");
  const int third = text.indexOf("SOIL");
  // FindNext takes the start of the previous match, and -1 means there is none yet.
  int last = -1;
  last = box.FindNext("soil", last);
  EXPECT_EQ(last, first);
  EXPECT_EQ(box.SelText(), "soil");
  EXPECT_EQ(box.SelLength(), 4);
  last = box.FindNext("soil", last);
  EXPECT_EQ(last, second);
  EXPECT_EQ(box.SelStart(), second);
  last = box.FindNext("soil", last);
  EXPECT_EQ(last, third);
  last = box.FindNext("soil", last);
  EXPECT_EQ(last, first) << "wraps to the first match";
  EXPECT_EQ(box.FindNext("clay", last), -1);
  EXPECT_EQ(box.SelStart(), first) << "a failed search keeps the selection";
}

TEST(RichTextBox, WrapFindsAMatchAtTheFirstCharacter) {
  RichTextBox box;
  box.setPlainText("[Help] body [Other]");
  int last = box.FindNext("[help]", -1);
  EXPECT_EQ(last, 0);
  // The wrapped search stops short of the match it started from, so a single match is not reported
  // again.
  EXPECT_EQ(box.FindNext("[help]", last), -1) << "the only match is the current one";
  last = box.FindNext("[Other]", -1);
  // [Other] starts at 12 with no [Help] after it, so the search must wrap and take in position 0.
  EXPECT_EQ(box.FindNext("[Help]", last), 0);
  // An empty search text matches nothing, rather than matching at every position.
  EXPECT_EQ(box.Find("", 0), -1);
}

TEST(RichTextBox, NavigationOnlyDiscardsEditingKeys) {
  RichTextBox box;
  box.setPlainText("abc");
  box.SetNavigationOnly(true);
  // The cursor starts at 0, so the single Right key below must bring it to 1.
  box.MoveToStart();
  kelvo::test::KeyClicks(&box, "xy");
  kelvo::test::KeyClick(&box, Qt::Key_Delete);
  kelvo::test::KeyClick(&box, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(box.Text(), "abc");
  kelvo::test::KeyClick(&box, Qt::Key_Right);
  EXPECT_EQ(box.textCursor().position(), 1);
  kelvo::test::KeyClick(&box, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(box.textCursor().position(), 3);
  box.SetNavigationOnly(false);
  // The cursor was left at the end by Ctrl+End, so the typed d lands after abc.
  kelvo::test::KeyClicks(&box, "d");
  EXPECT_EQ(box.Text(), "abcd");
}
