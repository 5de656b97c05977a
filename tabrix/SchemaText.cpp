// Checks on the SQL text of an old file's declarations (see SchemaText.h).
// Each is a single pass over the characters with a cursor; none recurses, so
// the length of a text costs time, never stack.
#include "tabrix/SchemaText.h"

#include <string_view>

namespace kelvo::tabrix {

namespace {

// The blanks of the C locale: space, tab, line feed, vertical tab, form
// feed, carriage return.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A position in a text, moved forward by what it takes.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool AtEnd() const { return at_ == text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }

  // Takes the character when it is c.
  bool Take(char c) {
    if (AtEnd() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  // Takes the characters for which the test holds; how many it took.
  template <typename Test>
  std::size_t TakeWhile(Test test) {
    const std::size_t from = at_;
    while (!AtEnd() && test(text_[at_])) ++at_;
    return at_ - from;
  }
  std::size_t Blanks() { return TakeWhile(IsBlank); }
  std::size_t Digits() { return TakeWhile(IsDigit); }
  // Takes the word in any letter case (the word given in capitals).
  bool Word(std::string_view word) {
    if (text_.size() - at_ < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
      if (Upper(text_[at_ + i]) != word[i]) return false;
    at_ += word.size();
    return true;
  }
  // Takes the word followed by at least one blank; takes nothing otherwise.
  bool WordAndBlanks(std::string_view word) {
    const std::size_t from = at_;
    if (Word(word) && Blanks() > 0) return true;
    at_ = from;
    return false;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// "(" digits ["," digits] ")" with blanks around the numbers, to the end.
bool IsSizeToEnd(Cursor c) {
  if (!c.Take('(')) return false;
  c.Blanks();
  if (c.Digits() == 0) return false;
  c.Blanks();
  if (c.Take(',')) {
    c.Blanks();
    if (c.Digits() == 0) return false;
    c.Blanks();
  }
  return c.Take(')') && c.AtEnd();
}

// [+-] (digits ["." digits] | "." digits) [("e"|"E") [+-] digits], whole.
bool IsNumber(std::string_view text) {
  Cursor c(text);
  if (!c.Take('+')) c.Take('-');
  if (c.Digits() > 0) {
    if (c.Take('.')) c.Digits();
  } else if (!c.Take('.') || c.Digits() == 0) {
    return false;
  }
  if (c.Take('e') || c.Take('E')) {
    if (!c.Take('+')) c.Take('-');
    if (c.Digits() == 0) return false;
  }
  return c.AtEnd();
}

// A text between single quotes, each quote inside doubled, whole.
bool IsQuotedText(std::string_view text) {
  if (text.size() < 2 || text.front() != '\'') return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] != '\'') continue;
    if (i == text.size() - 1) return true;  // the closing quote
    if (text[i + 1] != '\'') return false;  // a lone quote inside
    ++i;                                    // a doubled quote
  }
  return false;  // no closing quote
}

bool IsKeyword(std::string_view text) {
  for (std::string_view word : {"NULL", "TRUE", "FALSE", "CURRENT_TIME", "CURRENT_DATE",
                                "CURRENT_TIMESTAMP"}) {
    Cursor c(text);
    if (c.Word(word) && c.AtEnd()) return true;
  }
  return false;
}

// Blanks, CREATE and blanks: the start every copied statement has.
bool TakeCreate(Cursor& c) {
  c.Blanks();
  return c.WordAndBlanks("CREATE");
}

}  // namespace

std::string SafeDeclaredType(const std::string& declared) {
  Cursor c(declared);
  if (!IsLetter(c.Peek())) return "";
  c.TakeWhile([](char ch) { return IsLetter(ch) || IsDigit(ch) || ch == '_' || ch == ' '; });
  return c.AtEnd() || IsSizeToEnd(c) ? declared : std::string();
}

std::string SafeDefault(const std::optional<std::string>& declared) {
  if (!declared) return "";
  const std::string& text = *declared;
  return IsNumber(text) || IsQuotedText(text) || IsKeyword(text) ? text : std::string();
}

bool IsPlainName(const std::string& name) {
  if (name.empty() || IsDigit(name[0])) return false;
  Cursor c(name);
  c.TakeWhile([](char ch) { return IsLetter(ch) || IsDigit(ch) || ch == '_'; });
  return c.AtEnd();
}

bool CreatesTableOrIndex(const std::string& sql) {
  Cursor c(sql);
  if (!TakeCreate(c)) return false;
  c.WordAndBlanks("UNIQUE");
  if (!c.Word("TABLE") && !c.Word("INDEX")) return false;
  return IsBlank(c.Peek());
}

bool CreatesViewOrTrigger(const std::string& sql) {
  Cursor c(sql);
  if (!TakeCreate(c)) return false;
  if (!c.Word("VIEW") && !c.Word("TRIGGER")) return false;
  return IsBlank(c.Peek());
}

}  // namespace kelvo::tabrix
