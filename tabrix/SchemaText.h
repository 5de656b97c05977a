// What Tabrix takes from the SQL text an old file declares: a kept column's
// type, default and collation name, and the CREATE statements it copies into
// the converted file. Each check accepts only a plain form, so that a file
// cannot put anything else into a statement the conversion runs. The texts
// come from the user's file and may be of any length: every check is a loop
// over the characters (no recursive matcher), so a long text is checked like
// a short one.
#pragma once

#include <optional>
#include <string>

namespace kelvo::tabrix {

// A declared column type as it may go into ALTER TABLE: a name of letters,
// digits, '_' and blanks starting with a letter, with an optional size
// ("VARCHAR(10)", "DECIMAL(8, 2)"); anything else gives "".
std::string SafeDeclaredType(const std::string& declared);

// A default as it may go into a column declaration: a number, a quoted text
// (quotes inside doubled), NULL, TRUE, FALSE or a current date or time, in
// any letter case; anything else, and no default, gives "".
std::string SafeDefault(const std::optional<std::string>& declared);

// A name of letters, digits and '_' that does not start with a digit.
bool IsPlainName(const std::string& name);

// The statement starts with CREATE TABLE or CREATE [UNIQUE] INDEX (any letter
// case, blanks around the words).
bool CreatesTableOrIndex(const std::string& sql);

// The statement starts with CREATE VIEW or CREATE TRIGGER.
bool CreatesViewOrTrigger(const std::string& sql);

}  // namespace kelvo::tabrix
