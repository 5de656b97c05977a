// RTF to QTextDocument: a single pass over the bytes with a stack of group
// states. Text runs are collected while the character format stays the same
// and written through a QTextCursor when it changes or a paragraph ends.
#include "platform/qt/RtfReader.h"

#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <vector>

namespace kelvo::qt {

// Turns RTF bytes into a QTextDocument and decodes Windows-1252. ReadRtf gives the input to a
// Reader, whose Step handles plain bytes and braces itself and sends backslash sequences through
// ControlSequence to ControlSymbol or ControlWord. Shown text goes through Character into
// pending_, and Flush writes that run with the format taken at its first character, so a format
// change has to flush first. Format and skipping belong to the group on top of the stack, while
// the read position, the colour table and the count of characters to skip are shared by all
// groups. Problem notes malformed input and reading goes on.
QChar Windows1252Char(unsigned char byte) {
  // 0x80..0x9F differ from Latin-1; 0x81, 0x8D, 0x8F, 0x90 and 0x9D are unused.
  static constexpr std::array<char16_t, 32> high = {
      0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  // The table starts at 0x80, so byte 0x93 reads high[19], the left double quote U+201C.
  if (byte >= 0x80 && byte <= 0x9F) return QChar(high[byte - 0x80]);
  return QChar(static_cast<char16_t>(byte));
}

QString DecodeWindows1252(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size());
  for (char c : bytes) text.append(Windows1252Char(static_cast<unsigned char>(c)));
  return text;
}

// Compares five bytes after the leading blanks; the version number and the rest of the input are
// not looked at.
bool LooksLikeRtf(const QByteArray& bytes) {
  return bytes.trimmed().startsWith("{\\rtf");
}

namespace {

enum class Align { Left, Right, Center, Justify };

// Formatting in force inside one group; a new group starts as a copy.
struct GroupState {
  // Nested groups inherit this through the copy, so a destination stays silent down to its own
  // closing brace.
  bool skip = false;      // inside a destination whose text is not shown
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int halfPoints = 24;    // font size [half points]; \fs24 = 12 pt
  int colour = 0;         // index into the colour table; 0 = automatic
  Align align = Align::Left;
  int ucSkip = 1;         // characters to skip after a \u (\ucN)
  bool colourTable = false;  // inside \colortbl
};

// Destinations whose content is not document text.
bool IsSkippedDestination(const QByteArray& word) {
  static const char* const names[] = {
      "fonttbl", "stylesheet", "info", "pict", "header", "headerl", "headerr",
      "headerf", "footer", "footerl", "footerr", "footerf", "fldinst", "object",
      "objdata", "listtable", "listoverridetable", "revtbl", "rsidtbl",
      "generator", "xmlnstbl", "themedata", "colorschememapping", "datastore",
      "latentstyles", "filetbl", "pgdsctbl", "footnote", "annotation",
      "nonshppict", "shppict", "bkmkstart", "bkmkend", "author", "title",
      "company", "operator", "keywords", "comment", "doccomm", "template"};
  for (const char* name : names)
    if (word == name) return true;
  return false;
}

class Reader {
 public:
  Reader(const QByteArray& in, QTextDocument& doc) : in_(in), cursor_(&doc) {
    doc.clear();
    cursor_ = QTextCursor(&doc);
    // This bottom state belongs to no group of the input and is not popped, so State() has an
    // element even after the last closing brace.
    stack_.push_back(GroupState{});
  }

  RtfReadResult Run() {
    // A missing signature is noted but does not stop the loop, so plain text still ends up in the
    // document.
    if (!LooksLikeRtf(in_)) Problem("the text does not start with {\\rtf");
    while (pos_ < in_.size()) Step();
    Flush();
    ApplyBlockFormat();
    if (stack_.size() > 1) Problem("the text ends inside an unclosed group");
    return result_;
  }

 private:
  // The reference points into the vector: it must not be kept across a push or pop of a group.
  GroupState& State() { return stack_.back(); }

  void Problem(const QString& text) {
    // The first problem is kept, since later ones are often its consequences.
    if (result_.ok) result_.problem = text;
    result_.ok = false;
  }

  void Step() {
    const char c = in_[pos_];
    if (c == '{') {
      ++pos_;
      GroupState copy = State();
      stack_.push_back(copy);
      groupStart_ = true;
      return;
    }
    if (c == '}') {
      ++pos_;
      if (stack_.size() <= 1) {
        Problem("a closing brace without its group");
        return;
      }
      const bool wasColourTable = State().colourTable;
      // Without this flush, text after the brace would join the run and take the inner group's
      // format. An opening brace needs none, because the new state is an equal copy.
      Flush();
      stack_.pop_back();
      // Groups nested in the colour table carry the flag too, so the table ends when the state
      // below no longer has it.
      if (wasColourTable && !State().colourTable) EndColourTable();
      groupStart_ = false;
      return;
    }
    if (c == '\\') {
      ControlSequence();
      return;
    }
    ++pos_;
    groupStart_ = false;
    if (c == '\r' || c == '\n') return;
    if (State().colourTable) {
      if (c == ';') EndColourEntry();
      return;
    }
    Character(Windows1252Char(static_cast<unsigned char>(c)));
  }

  // A backslash sequence: a control symbol or a word with an optional number.
  void ControlSequence() {
    ++pos_;  // the backslash
    if (pos_ >= in_.size()) {
      Problem("the text ends after a backslash");
      return;
    }
    const char c = in_[pos_];
    if (!IsLetter(c)) {
      ++pos_;
      ControlSymbol(c);
      return;
    }
    // A word is cut at 32 letters; what follows is then read as ordinary input.
    const qsizetype start = pos_;
    while (pos_ < in_.size() && IsLetter(in_[pos_]) && pos_ - start < 32) ++pos_;
    const QByteArray word = in_.mid(start, pos_ - start);
    bool hasParam = false;
    int param = 0;
    bool negative = false;
    if (pos_ < in_.size() && in_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    long long value = 0;
    while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') {
      // Further digits are consumed but no longer counted. The largest value that can arise is
      // 999999999, which fits an int.
      if (value < 100000000) value = value * 10 + (in_[pos_] - '0');
      hasParam = true;
      ++pos_;
    }
    param = static_cast<int>(negative ? -value : value);
    // Just one space belongs to the control word; a second one is text.
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiter
    ControlWord(word, hasParam, param);
  }

  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

  void ControlSymbol(char c) {
    // The flag is read before it is cleared, because \* counts only as the first thing in a group.
    const bool first = groupStart_;
    groupStart_ = false;
    switch (c) {
      case '\\': case '{': case '}':
        Character(QChar(c));
        break;
      case '~':
        Character(QChar(0x00A0));
        break;
      case '_':
        Character(QChar(0x2011));
        break;
      case '-':
        break;  // optional hyphen: not shown
      case '*':
        if (first) State().skip = true;  // an optional destination we do not know
        break;
      case '\'':
        Hex();
        break;
      // For a CR LF pair the CR makes the paragraph and Step then drops the LF, so the pair gives
      // one paragraph.
      case '\r': case '\n':
        Paragraph();  // a backslash before a line end is a paragraph mark
        break;
      default:
        break;
    }
  }

  void Hex() {
    if (pos_ + 2 > in_.size()) {
      Problem("the text ends inside a \\' escape");
      pos_ = in_.size();
      return;
    }
    bool ok = false;
    const int byte = in_.mid(pos_, 2).toInt(&ok, 16);
    // The two bytes are passed over even when they are not hex digits, so reading goes on behind
    // them.
    pos_ += 2;
    if (!ok) {
      Problem("a \\' escape without two hex digits");
      return;
    }
    if (pendingSkip_ > 0) {
      --pendingSkip_;
      return;
    }
    Character(Windows1252Char(static_cast<unsigned char>(byte)), false);
  }

  void ControlWord(const QByteArray& word, bool hasParam, int param) {
    const bool first = groupStart_;
    groupStart_ = false;
    GroupState& s = State();
    // The name matters only as the first word of a group; elsewhere a word such as "title" falls
    // through and is ignored.
    if (first && IsSkippedDestination(word)) {
      s.skip = true;
      return;
    }
    if (word == "colortbl") {
      s.colourTable = true;
      s.skip = true;
      // A new table replaces the earlier one, and the unset entry_ lets a leading semicolon store
      // an automatic colour at index 0.
      colours_.clear();
      entry_ = QColor();
      return;
    }
    if (s.colourTable) {
      const int v = std::clamp(param, 0, 255);
      // Starting from black makes omitted components 0, so \red255 alone gives pure red.
      if (!entry_.isValid()) entry_ = QColor(0, 0, 0);
      if (word == "red") entry_.setRed(v);
      else if (word == "green") entry_.setGreen(v);
      else if (word == "blue") entry_.setBlue(v);
      return;
    }
    if (word == "bin") {  // binary data: skip its bytes
      // The bytes may contain braces or backslashes that would upset the group stack, so they are
      // jumped over, at most to the end of the input.
      pos_ = std::min(in_.size(), pos_ + std::max(param, 0));
      return;
    }
    if (word == "uc") {
      s.ucSkip = std::max(param, 0);
      return;
    }
    if (word == "u") {
      // Codes above 32767 are written as negative 16-bit numbers: -4064 becomes 61472, which is
      // U+F020.
      const int code = param < 0 ? param + 65536 : param;
      Character(QChar(static_cast<char16_t>(code)), false);
      pendingSkip_ = s.ucSkip;
      return;
    }
    if (s.skip) return;
    // \b and \b1 switch on, \b0 switches off.
    const bool on = !hasParam || param != 0;
    if (word == "par") Paragraph();
    else if (word == "line") Character(QChar(QChar::LineSeparator));
    else if (word == "tab") Character(QChar('\t'));
    else if (word == "b") SetFormat(s.bold, on);
    else if (word == "i") SetFormat(s.italic, on);
    else if (word == "ul") SetFormat(s.underline, on);
    else if (word == "ulnone") SetFormat(s.underline, false);
    else if (word == "fs") SetSize(hasParam ? param : 24);
    else if (word == "cf") SetColour(param);
    else if (word == "plain") Plain();
    else if (word == "pard") s.align = Align::Left;
    else if (word == "ql") s.align = Align::Left;
    else if (word == "qr") s.align = Align::Right;
    else if (word == "qc") s.align = Align::Center;
    else if (word == "qj") s.align = Align::Justify;
    else if (word == "emdash") Character(QChar(0x2014));
    else if (word == "endash") Character(QChar(0x2013));
    else if (word == "bullet") Character(QChar(0x2022));
    else if (word == "lquote") Character(QChar(0x2018));
    else if (word == "rquote") Character(QChar(0x2019));
    else if (word == "ldblquote") Character(QChar(0x201C));
    else if (word == "rdblquote") Character(QChar(0x201D));
  }

  void SetFormat(bool& flag, bool on) {
    // An unchanged flag leaves the run whole; otherwise the collected text is written before the
    // flag changes.
    if (flag == on) return;
    Flush();
    flag = on;
  }

  void SetSize(int halfPoints) {
    // The limits correspond to 1 and 1500 points.
    halfPoints = std::clamp(halfPoints, 2, 3000);
    if (State().halfPoints == halfPoints) return;
    Flush();
    State().halfPoints = halfPoints;
  }

  void SetColour(int index) {
    if (State().colour == index) return;
    Flush();
    State().colour = index;
  }

  // Resets the character format but leaves the alignment, which \pard resets.
  void Plain() {
    Flush();
    GroupState& s = State();
    s.bold = s.italic = s.underline = false;
    s.halfPoints = 24;
    s.colour = 0;
  }

  void EndColourEntry() {
    colours_.push_back(entry_);  // an invalid colour stands for "automatic"
    entry_ = QColor();
  }

  void EndColourTable() {
    // Keeps a last colour that lacks its closing semicolon.
    if (entry_.isValid()) EndColourEntry();
  }

  // One character of document text. Counted characters are the ones that a
  // preceding \u asks to skip (its plain-text stand-in).
  void Character(QChar ch, bool counted = true) {
    if (counted && pendingSkip_ > 0) {
      --pendingSkip_;
      return;
    }
    if (State().skip) return;
    // Later characters share this format, which holds because format changes flush the run first.
    if (pending_.isEmpty()) pendingFormat_ = CurrentFormat();
    pending_.append(ch);
  }

  QTextCharFormat CurrentFormat() const {
    const GroupState& s = stack_.back();
    QTextCharFormat f;
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    f.setFontUnderline(s.underline);
    f.setFontPointSize(s.halfPoints / 2.0);
    // Index 0, an index past the table and an automatic entry leave the foreground unset, so the
    // default text colour applies.
    if (s.colour > 0 && s.colour < static_cast<int>(colours_.size()) &&
        colours_[s.colour].isValid())
      f.setForeground(colours_[s.colour]);
    return f;
  }

  void Flush() {
    if (pending_.isEmpty()) return;
    cursor_.insertText(pending_, pendingFormat_);
    pending_.clear();
  }

  void ApplyBlockFormat() {
    QTextBlockFormat f = cursor_.blockFormat();
    switch (State().align) {
      case Align::Left: f.setAlignment(Qt::AlignLeft); break;
      case Align::Right: f.setAlignment(Qt::AlignRight); break;
      case Align::Center: f.setAlignment(Qt::AlignHCenter); break;
      case Align::Justify: f.setAlignment(Qt::AlignJustify); break;
    }
    cursor_.setBlockFormat(f);
  }

  void Paragraph() {
    // A paragraph mark inside a silent destination must not split the visible text.
    if (State().skip) return;
    pendingSkip_ = 0;
    Flush();
    // Alignment is set on the block being finished, so the value in force at the paragraph mark
    // decides. The new block starts with a plain format.
    ApplyBlockFormat();
    cursor_.insertBlock(QTextBlockFormat(), CurrentFormat());
  }

  // Held by reference, so the bytes must outlive the Reader.
  const QByteArray& in_;
  qsizetype pos_ = 0;
  QTextCursor cursor_;
  std::vector<GroupState> stack_;
  std::vector<QColor> colours_;
  QColor entry_;
  QString pending_;
  QTextCharFormat pendingFormat_;
  int pendingSkip_ = 0;     // characters still to skip after a \u
  bool groupStart_ = false;  // the next control word is the first of a group
  RtfReadResult result_;
};

}  // namespace

RtfReadResult ReadRtf(const QByteArray& rtf, QTextDocument& doc) {
  Reader reader(rtf, doc);
  return reader.Run();
}

}  // namespace kelvo::qt
