// The kinds of database file Kelvo makes: a kind by its extension, and the
// words that refuse a file of another kind.
#include "platform/db/FileKinds.h"

#include <cstddef>

namespace kelvo::db {

namespace {

// Maps only A to Z, whatever the locale: 'X' becomes 'x', while digits, dots and bytes of
// non-ASCII letters come back unchanged.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(std::string_view a, std::string_view b) {
  // Equal lengths are what keep b[k] within range in the loop.
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (LowerAscii(a[k]) != LowerAscii(b[k])) return false;
  return true;
}

}  // namespace

// The pointer leads into the constant table, so it stays valid, and OtherKindsHeldText can
// recognise the kind by its address.
const KelvoFileKind* KelvoFileKindOfExtension(std::string_view extension) {
  for (const KelvoFileKind& kind : kKelvoFileKinds)
    if (SameNoCase(extension, kind.extension)) return &kind;
  return nullptr;
}

bool IsKelvoFileName(std::string_view name) {
  for (const KelvoFileKind& kind : kKelvoFileKinds) {
    const std::string_view ext(kind.extension);
    // Demands at least one character before the extension and keeps the index below from wrapping:
    // ".cdb" has 4 characters, no more than ".Cdb", and is passed over.
    if (name.size() <= ext.size()) continue;
    // An empty stem within a path: in "dir/.cdb" the index is 8 - 4 - 1 = 3, the slash.
    if (name[name.size() - ext.size() - 1] == '/') continue;
    if (SameNoCase(name.substr(name.size() - ext.size()), ext)) return true;
  }
  return false;
}

std::string NotAKelvoFileText(std::string_view file, std::string_view noun,
                              std::string_view table) {
  std::string text(file);
  text += " is not a KELVO ";
  text += noun;
  text += " file: it has no table ";
  text += table;
  return text;
}

std::string OtherKindsHeldText(const KelvoFileKind& kind,
                               const std::function<bool(const char* table)>& holds) {
  std::string text;
  for (const KelvoFileKind& other : kKelvoFileKinds) {
    // The kind itself is skipped by address, so `kind` must be an element of kKelvoFileKinds, not
    // a copy. Kinds without a main table are skipped before `holds` could be given nullptr.
    if (&other == &kind || !other.mainTable || !holds(other.mainTable)) continue;
    // "an experiment file", "a weather file"
    const bool vowel = std::string_view("aeiou").find(other.noun[0]) != std::string_view::npos;
    text += std::string(" (it holds the tables of ") + (vowel ? "an " : "a ") + other.noun +
            " file)";
  }
  return text;
}

}  // namespace kelvo::db
