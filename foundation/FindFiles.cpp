// The finders of the soil, weather and crop file that holds an id.
#include "foundation/FindFiles.h"

#include "foundation/DataFiles.h"
#include "foundation/DataFilesInt.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "platform/db/Catalog.h"
#include "platform/ui/Ui.h"

#include <functional>

namespace kelvo {

using datafiles::LowerAscii;

namespace {

// What a search needs to know of its kind.
struct Search {
  DataFileKind kind;
  const char* pattern;  // file pattern of the kind
  const char* table;    // table queried in a candidate file
  const char* key;      // its key column
};

// Step 1: the open editors that show the list, in their order; the first
// whose list holds a key equal to the id by the kind's rule.
bool SearchEditors(EditorList list, const std::string& id,
                   const std::function<bool(const std::string&, const std::string&)>& equal,
                   std::string& path) {
  const auto& hooks = DataFileHooks();
  if (!hooks.openEditors) return false;
  for (const OpenEditorList& editor : hooks.openEditors(list)) {
    for (const std::string& key : editor.keys) {
      if (equal(key, id)) {
        path = editor.file;
        return true;
      }
    }
  }
  return false;
}

// True when the candidate file has a row of the kind's table with the id. A
// file that is not a database or lacks the table holds nothing.
bool FileHolds(const std::string& file, const Search& search, const std::string& id) {
  try {
    db::Connection conn(file, db::Connection::Mode::ReadOnly);
    if (!db::FindTable(conn, search.table)) return false;
    db::Value n = conn.QueryValue("SELECT COUNT(*) FROM " + db::QuoteName(search.table) +
                                      " WHERE " + db::QuoteName(search.key) + " = ?",
                                  {db::Value(id)});
    return n.ToNumber().value_or(0) > 0;
  } catch (const std::exception&) {
    return false;
  }
}

// Searches the hidden file list's folder with its current pattern.
bool SearchList(const Search& search, const std::string& id, std::string& path) {
  const HiddenFileList& list = MainFileList();
  for (const std::string& name : list.List()) {
    std::string candidate = JoinPath(list.Path, name);
    if (FileHolds(candidate, search, id)) {
      path = candidate;
      return true;
    }
  }
  return false;
}

// Steps 5 and 6: the folder the hidden list shows, then the setup folder.
bool SearchFolders(const Search& search, const std::string& id, std::string& path) {
  HiddenFileList& list = MainFileList();
  list.Pattern = search.pattern;
  if (SearchList(search, id, path)) return true;
  std::string setup = SetupFolder(search.kind);
  if (!DirExists(setup)) return false;
  list.Path = setup;
  return SearchList(search, id, path);
}

void Inform(const std::string& text) {
  ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Information);
}

}  // namespace

void FindSoilFile(const std::string& soilId, std::string& path, bool& found) {
  found = false;
  auto equal = [](const std::string& a, const std::string& b) {
    return LowerAscii(a) == LowerAscii(b);
  };
  if (SearchEditors(EditorList::SoilBase, soilId, equal, path) ||
      SearchFolders({DataFileKind::Soil, "*.Sdb", "Soil_Base", "SoilID"}, soilId, path)) {
    found = true;
    return;
  }
  Inform("The specified soil id '" + soilId + "' was not found.  Please identify the " +
         " soil file to use by opening the soil file with the specified id.");
}

void FindWeatherFile(const std::string& stationId, std::string& path, bool& found, bool quiet) {
  found = false;
  auto equal = [](const std::string& a, const std::string& b) { return a == b; };
  if (SearchEditors(EditorList::Stations, stationId, equal, path) ||
      SearchFolders({DataFileKind::Weather, "*.Wdb", "Stations", "StationID"}, stationId, path)) {
    found = true;
    return;
  }
  if (!quiet)
    Inform("The specified weather station '" + stationId + "' was not found.  " +
           "Please identify the weather file to use by opening the weather " +
           "file with the specified station.");
}

void FindCropFile(db::Recordset& plantings, std::string& path, bool& found) {
  found = false;
  std::string mod;
  std::optional<std::string> species;
  if (!(plantings.Bof() && plantings.Eof())) {
    plantings.MoveFirst();
    const db::Value& m = plantings.GetValue("CropMod");
    const db::Value& s = plantings.GetValue("SpeciesID");
    if (!m.IsNull()) mod = UpperCase(m.ToText());
    if (!s.IsNull() && !s.ToText().empty()) species = s.ToText();
  }

  if (species && (mod == "S" || mod == "C")) {
    auto equal = [](const std::string& a, const std::string& b) {
      return UpperCase(a) == UpperCase(b);
    };
    EditorList list = mod == "S" ? EditorList::SimpleCrop : EditorList::ComplexSpeciesBase;
    if (SearchEditors(list, *species, equal, path)) {
      found = true;
      return;
    }
  }
  if (mod != "S" && mod != "C") {
    ui::MsgBox("Crop model must be identified.", ui::Buttons::OK, ui::Icon::Exclamation);
    return;
  }
  if (!species) {
    Inform("Species ID must be identified.");
    return;
  }
  Search search{DataFileKind::Crop, "*.Cdb", mod == "S" ? "Simple_Crop" : "Complex_Cultivar",
                "SpeciesID"};
  if (SearchFolders(search, *species, path)) {
    found = true;
    return;
  }
  Inform("The specified crop id  '" + *species + "' was not found.  Please identify the " +
         " crop file to use by opening the crop file with the specified crop.");
}

}  // namespace kelvo
