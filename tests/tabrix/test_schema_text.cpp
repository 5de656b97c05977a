// What Tabrix accepts of the SQL text an old file declares (a kept column's
// type, default and collation, the CREATE statements it copies), case by
// case, and the same checks on texts of 100,000 characters.
#include "tabrix/SchemaText.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <type_traits>

namespace kelvo::test {
namespace {

using namespace tabrix;

// Runs tables of SQL texts, each paired with its verdict, through the schema text checks. A test
// hands its table and one check to ExpectEach, which derives the expected value from the check's
// return type, so checks returning text and checks returning bool share one table format. The
// tests share no state and can run in any order.
struct Case {
  std::string text;
  bool accepted;
};

// Each case through the check: an accepted text comes back whole from a
// check that keeps a text ("" for a refused one), or gives true from a check
// that says yes or no (false for a refused one).
template <typename Check>
void ExpectEach(std::span<const Case> cases, Check check) {
  for (const Case& c : cases) {
    // A long text is labelled by its first 20 characters and its length, which keeps a failure
    // among the 100,000-character cases readable.
    SCOPED_TRACE(c.text.size() <= 80
                     ? "'" + c.text + "'"
                     : c.text.substr(0, 20) + "... " + std::to_string(c.text.size()));
    // Decided at compile time, so only the matching comparison is instantiated; a plain if would
    // also have to compile a bool against a string.
    if constexpr (std::is_same_v<std::invoke_result_t<Check, const std::string&>, bool>)
      EXPECT_EQ(check(c.text), c.accepted);
    else
      EXPECT_EQ(check(c.text), c.accepted ? c.text : "");
  }
}

TEST(SchemaText, DeclaredTypesKeptAreANameWithAnOptionalSize) {
  // A blank counts as part of the name, so "INT " and "TEXT DEFAULT 1" pass, while nothing may
  // follow the closing parenthesis. One literal is split before its B because the hex escape would
  // otherwise take that letter as another digit.
  const Case cases[] = {
      {"INTEGER", true},           {"VARCHAR(10)", true},        {"DECIMAL(8,2)", true},
      {"DECIMAL( 8 , 2 )", true},  {"varchar (10)", true},       {"LONG TEXT", true},
      {"INT ", true},              {"A_1", true},                {"X(\t10\n)", true},
      {"T(0010)", true},           {"TEXT DEFAULT 1", true},     {"", false},
      {" INT", false},             {"1INT", false},              {"_INT", false},
      {"VARCHAR(10) ", false},     {"VARCHAR(10", false},        {"VARCHAR()", false},
      {"VARCHAR(10,)", false},     {"VARCHAR(1,2,3)", false},    {"VARCHAR(-1)", false},
      {"VARCHAR(+1)", false},      {"VARCHAR(1.5)", false},      {"INT; DROP TABLE x", false},
      {"INT\n", false},            {"CHAR(10)(5)", false},       {"\xC3\x84" "B", false},
      {"INT-X", false},            {"INT(10) COLLATE x", false}, {"VARCHAR(\xD9\xA1)", false},
  };
  ExpectEach(cases, SafeDeclaredType);
}

TEST(SchemaText, DefaultsKeptAreANumberAQuotedTextOrAKeyword) {
  // A number needs a digit on at least one side of the point and after an exponent: "3." and ".5"
  // pass, "." and "1e+" do not. A quote inside a quoted text must be doubled, so four quotes in a
  // row are one quote within its delimiters, and three are a text left open.
  const Case cases[] = {
      {"0", true},          {"-1", true},           {"+2.5", true},
      {"3.", true},         {".5", true},           {"1e10", true},
      {"1E-3", true},       {"-.5e+2", true},       {"''", true},
      {"'a'", true},        {"'it''s'", true},      {"''''", true},
      {"'a\nb'", true},     {"NULL", true},         {"null", true},
      {"True", true},       {"false", true},        {"CURRENT_TIME", true},
      {"current_date", true}, {"Current_Timestamp", true}, {"'COLLATE xyz'", true},
      {"'\xC3\xBC'", true}, {"", false},            {".", false},
      {"-", false},         {"1e", false},          {"e5", false},
      {"1.2.3", false},     {"0x10", false},        {"1 ", false},
      {" 1", false},        {"'", false},           {"'''", false},
      {"'a'b'", false},     {"'a' || 'b'", false},  {"NULL ", false},
      {"CURRENT_TIMESTAMPS", false}, {"CURRENT", false}, {"(1)", false},
      {"abs(-1)", false},   {"1; DROP TABLE x", false}, {"'a", false},
      {"a'", false},        {"--1", false},         {"1e+", false},
      {"+.e1", false},      {"'ab''", false},       {"\"a\"", false},
  };
  ExpectEach(cases, SafeDefault);
  // A column without a default gives the same empty result as a refused one, whereas an accepted
  // empty text comes back as its two quotes.
  EXPECT_EQ(SafeDefault(std::nullopt), "");
}

TEST(SchemaText, CollationNamesKeptArePlainNames) {
  // An underscore may lead here, unlike in a declared type, where "_INT" is refused.
  const Case cases[] = {{"NOCASE", true}, {"_x", true},     {"a1_", true},   {"BINARY", true},
                        {"", false},      {"1a", false},    {"a b", false},  {"a-b", false},
                        {"RTRIM ", false}, {"\xC3\xA9", false}};
  ExpectEach(cases, IsPlainName);
}

TEST(SchemaText, OnlyCreateStatementsOfTheirKindAreCopied) {
  // The match is tied to the start of the text, not of a line, so a statement after a comment or
  // another line is refused. A blank must follow the kind, which rules out a bare "CREATE TABLE".
  const Case tableOrIndex[] = {
      {"CREATE TABLE x", true},         {"create table [x]", true},
      {"  CREATE\n\tTABLE x", true},    {"CREATE UNIQUE INDEX i ON t(a)", true},
      {"CREATE INDEX i ON t(a)", true}, {"CREATE UNIQUE TABLE x", true},
      {"CREATE TABLE\tx", true},        {"CREATE TABLEx", false},
      {"CREATE TABLE", false},          {"CREATE TEMP TABLE x", false},
      {"CREATE VIEW v AS SELECT 1", false}, {"DROP TABLE x", false},
      {"xCREATE TABLE x", false},       {"CREATETABLE x", false},
      {"CREATE UNIQUEINDEX i ON t(a)", false}, {"-- c\nCREATE TABLE x", false},
      {"x\nCREATE TABLE x", false},     {"", false},
  };
  ExpectEach(tableOrIndex, CreatesTableOrIndex);
  // UNIQUE is refused here, though the other check lets it stand before TABLE as well as INDEX.
  const Case viewOrTrigger[] = {
      {"CREATE VIEW v AS SELECT 1", true}, {"create trigger t AFTER INSERT ON x BEGIN END", true},
      {" CREATE  VIEW\nv", true},          {"CREATE TEMP VIEW v AS SELECT 1", false},
      {"CREATE UNIQUE VIEW v", false},     {"CREATE TABLE x", false},
      {"CREATE VIEW", false},              {"x\nCREATE VIEW v AS SELECT 1", false},
  };
  ExpectEach(viewOrTrigger, CreatesViewOrTrigger);
}

// Texts of 100,000 characters are checked as short ones are: each is
// accepted or refused by the same rule, without running out of stack.
TEST(SchemaText, TextsOfAHundredThousandCharactersAreCheckedByTheSameRule) {
  constexpr std::size_t n = 100000;
  const std::string letters(n, 'T'), digits(n, '7'), blanks(n, ' ');
  // The refused texts go wrong only at their very end: a stray last character, or a parenthesis
  // never closed.
  const Case types[] = {
      {letters, true},
      {"VARCHAR" + blanks + "(10)", true},
      {"DECIMAL(" + digits + "," + digits + ")", true},
      {letters + "!", false},
      {"VARCHAR(" + digits, false},
  };
  ExpectEach(types, SafeDeclaredType);
  std::string doubled = "'";
  // After one round the text is 'a'' and still open, since its last two quotes are a doubled pair;
  // one more quote closes it. All 50,000 rounds give 150,001 characters before that closing quote.
  for (std::size_t i = 0; i < n / 2; ++i) doubled += "a''";
  const Case defaults[] = {
      {"'" + letters + "'", true},
      {doubled + "'", true},
      {"-" + digits + "." + digits + "e+" + digits, true},
      {"'" + letters, false},
      {doubled, false},
      {digits + "x", false},
  };
  ExpectEach(defaults, SafeDefault);
  EXPECT_TRUE(IsPlainName(letters));
  EXPECT_FALSE(IsPlainName(letters + "-"));
  EXPECT_TRUE(CreatesTableOrIndex(blanks + "CREATE" + blanks + "TABLE" + blanks + "x"));
  EXPECT_FALSE(CreatesTableOrIndex("CREATE" + blanks + "VIEW x"));
  EXPECT_TRUE(CreatesViewOrTrigger(blanks + "CREATE" + blanks + "VIEW" + blanks + "v"));
}

}  // namespace
}  // namespace kelvo::test
