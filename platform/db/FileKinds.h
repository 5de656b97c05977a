// The kinds of database file Kelvo makes, by their extension: the sweep of
// leftovers removes only what lies beside a file of one of these kinds, and
// Tabrix tells a file of one kind from a file of another by their main
// tables.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelvo::db {

struct KelvoFileKind {
  const char* extension;  // with its dot; compared without regard to case
  const char* noun;       // "experiment": "a KELVO experiment file"
  const char* mainTable;  // the table every file of the kind holds; nullptr: none named
};

inline constexpr KelvoFileKind kKelvoFileKinds[] = {
    {".Xdb", "experiment", "Experiments"}, {".Rdb", "results", "Results"},
    {".Sdb", "soil", "Soil_Base"},         {".Cdb", "crop", "Simple_Crop"},
    {".Wdb", "weather", "Stations"},       {".Gdb", "system", nullptr},
    {".Ddb", "dictionary", nullptr},       {".Udb", "user", nullptr},
};

// True when the file name (or path) ends with the extension of a Kelvo kind,
// in any letter case ("crops.cdb", "Trial.XDB"), after a non-empty stem.
inline bool IsKelvoFileName(std::string_view name) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (const KelvoFileKind& kind : kKelvoFileKinds) {
    const std::string_view ext(kind.extension);
    if (name.size() <= ext.size()) continue;
    const std::string_view tail = name.substr(name.size() - ext.size());
    const char before = name[name.size() - ext.size() - 1];
    if (before == '/') continue;
    bool same = true;
    for (std::size_t k = 0; k < ext.size() && same; ++k) same = lower(tail[k]) == lower(ext[k]);
    if (same) return true;
  }
  return false;
}

}  // namespace kelvo::db
