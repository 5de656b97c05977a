// The kinds of database file Kelvo makes, in one table: the extension, the
// noun a message names the kind by, and the main table. The sweep of
// leftovers removes only what lies beside a file of one of these kinds;
// Kelvo tells its data files apart by them, and Kelvo and Tabrix tell a file
// of one kind from a file of another by their main tables, with the same
// words.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kelvo::db {

struct KelvoFileKind {
  const char* extension;  // with its dot; compared without regard to case
  const char* noun;       // "experiment": "a KELVO experiment file"
  const char* mainTable;  // the table every file of the kind holds; nullptr: none named
};

// The data files come first, in the order of foundation's DataFileKind.
inline constexpr KelvoFileKind kKelvoFileKinds[] = {
    {".Xdb", "experiment", "Experiments"}, {".Rdb", "results", "Results"},
    {".Sdb", "soil", "Soil_Base"},         {".Cdb", "crop", "Simple_Crop"},
    {".Wdb", "weather", "Stations"},       {".Gdb", "system", nullptr},
    {".Ddb", "dictionary", nullptr},       {".Udb", "user", nullptr},
};

// The kind whose extension is `extension` (its dot included), in any letter
// case (".cdb", ".XDB"); nullptr when it is no kind's.
const KelvoFileKind* KelvoFileKindOfExtension(std::string_view extension);

// True when the file name (or path) ends with the extension of a Kelvo kind,
// in any letter case ("crops.cdb", "Trial.XDB"), after a non-empty stem.
bool IsKelvoFileName(std::string_view name);

// The words that refuse a file that lacks a table every file of a kind
// holds: "<file> is not a KELVO <noun> file: it has no table <table>". The
// caller names the file ("File 'a.Xdb'", "The file") and the table as its
// message shows it (in quotes or not), and ends the sentence.
std::string NotAKelvoFileText(std::string_view file, std::string_view noun,
                              std::string_view table);

// What a file refused as one of `kind` holds instead: " (it holds the tables
// of a <noun> file)" for every other kind whose main table `holds` finds in
// it, in the order of kKelvoFileKinds; "" when it holds none.
std::string OtherKindsHeldText(const KelvoFileKind& kind,
                               const std::function<bool(const char* table)>& holds);

}  // namespace kelvo::db
