// Checks on the SQL text of an old file's declarations (see SchemaText.h).
#include "tabrix/SchemaText.h"

#include <regex>

namespace kelvo::tabrix {

std::string SafeDeclaredType(const std::string& declared) {
  static const std::regex type(R"(^[A-Za-z][A-Za-z0-9_ ]*(\(\s*\d+\s*(,\s*\d+\s*)?\))?$)");
  return std::regex_match(declared, type) ? declared : std::string();
}

std::string SafeDefault(const std::optional<std::string>& declared) {
  if (!declared) return "";
  static const std::regex literal(
      R"(^([+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?|'([^']|'')*'|NULL|TRUE|FALSE|)"
      R"(CURRENT_TIME|CURRENT_DATE|CURRENT_TIMESTAMP)$)",
      std::regex::icase);
  return std::regex_match(*declared, literal) ? *declared : std::string();
}

bool IsPlainName(const std::string& name) {
  static const std::regex plain(R"([A-Za-z_][A-Za-z0-9_]*)");
  return std::regex_match(name, plain);
}

bool CreatesTableOrIndex(const std::string& sql) {
  static const std::regex create(R"(^\s*CREATE\s+(UNIQUE\s+)?(TABLE|INDEX)\s)",
                                 std::regex::icase);
  return std::regex_search(sql, create);
}

bool CreatesViewOrTrigger(const std::string& sql) {
  static const std::regex create(R"(^\s*CREATE\s+(VIEW|TRIGGER)\s)", std::regex::icase);
  return std::regex_search(sql, create);
}

std::string CreatedIndexName(const std::string& sql) {
  static const std::regex named(R"(^\s*CREATE\s+(UNIQUE\s+)?INDEX\s+(IF\s+NOT\s+EXISTS\s+)?)"
                                R"(["\[`]?([^"\]`\s(]+))",
                                std::regex::icase);
  std::smatch m;
  return std::regex_search(sql, m, named) ? m[3].str() : std::string();
}

}  // namespace kelvo::tabrix
