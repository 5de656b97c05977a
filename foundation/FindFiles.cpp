// The finders of the soil, weather and crop file that holds an id.
#include "foundation/FindFiles.h"

#include "foundation/DataFiles.h"
#include "foundation/DataFilesInt.h"
#include "foundation/Numeric.h"
#include "foundation/Paths.h"
#include "platform/db/Catalog.h"
#include "platform/ui/Ui.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace kelvo {

using datafiles::LowerAscii;
namespace fs = std::filesystem;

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

// Searches the files of one folder that match the kind's pattern, in name
// order.
bool SearchFolder(const std::string& folder, const Search& search, const std::string& id,
                  std::string& path) {
  HiddenFileList list{folder, search.pattern};
  for (const std::string& name : list.List()) {
    std::string candidate = JoinPath(folder, name);
    if (FileHolds(candidate, search, id)) {
      path = candidate;
      return true;
    }
  }
  return false;
}

// The folders a search looks in, in order, each once: the experiment file's
// folder (when the caller names one), the folder of the data file opened
// last (what the main window's hidden file list shows), then the kind's
// setup folder when it exists. A search moves nothing, so the next search,
// of whatever kind, starts from the same places.
bool SearchFolders(const Search& search, const std::string& id, const std::string& expFile,
                   std::string& path) {
  std::vector<std::string> folders;
  if (!expFile.empty()) {
    std::string folder = fs::path(expFile).parent_path().string();
    folders.push_back(folder.empty() ? "." : folder);
  }
  folders.push_back(MainFileList().Path);
  std::string setup = SetupFolder(search.kind);
  if (DirExists(setup)) folders.push_back(setup);
  for (size_t i = 0; i < folders.size(); ++i) {
    bool seen = false;
    for (size_t j = 0; j < i && !seen; ++j) seen = datafiles::SameFile(folders[i], folders[j]);
    if (!seen && SearchFolder(folders[i], search, id, path)) return true;
  }
  return false;
}

// The file the experiment names for the kind ("Set..."), when it exists and
// holds the id.
bool SearchNamedFile(const std::string& named, const std::string& expFile, const Search& search,
                     const std::string& id, std::string& path) {
  const std::string file = NamedFilePath(named, expFile);
  if (file.empty() || !FileExists(file) || !FileHolds(file, search, id)) return false;
  path = file;
  return true;
}

void Tell(const SearchMiss& miss) { ui::MsgBox(miss.message, ui::Buttons::OK, miss.icon); }

}  // namespace

std::string NamedFileOf(const db::Recordset& experiment, const char* field) {
  if (experiment.FindField(field) < 0) return {};  // an older file without the field
  const db::Value& v = experiment.GetValue(field);
  return v.IsNull() ? std::string() : Trim(v.ToText());
}

std::string NamedFilePath(const std::string& named, const std::string& expFile) {
  // Either separator marks a folder, as in the program's other paths: a
  // path an experiment brought from elsewhere ("C:\Data\Trial.Sdb") is
  // not a name of this folder's files.
  if (named.empty() || expFile.empty() || named.find_first_of("/\\") != std::string::npos)
    return named;
  const std::string folder = fs::path(expFile).parent_path().string();
  return folder.empty() ? named : JoinPath(folder, named);
}

SearchMiss SoilNotFound(const std::string& soilId) {
  return {"The specified soil id '" + soilId + "' was not found.  Please identify the " +
          " soil file to use by opening the soil file with the specified id."};
}

SearchMiss StationNotFound(const std::string& stationId) {
  return {"The specified weather station '" + stationId + "' was not found.  " +
          "Please identify the weather file to use by opening the weather " +
          "file with the specified station."};
}

SearchMiss CropNotFound(const std::string& speciesId) {
  return {"The specified crop id  '" + speciesId + "' was not found.  Please identify the " +
          " crop file to use by opening the crop file with the specified crop."};
}

std::optional<SearchMiss> CropSearchProblem(const std::string& cropMod,
                                            const std::optional<std::string>& speciesId) {
  if (cropMod != "S" && cropMod != "C")
    return SearchMiss{"Crop model must be identified.", ui::Icon::Exclamation};
  if (!speciesId || speciesId->empty()) return SearchMiss{"Species ID must be identified."};
  return std::nullopt;
}

bool LocateSoilFile(const std::string& soilId, std::string& path, const std::string& expFile,
                    const std::string& namedFile) {
  auto equal = [](const std::string& a, const std::string& b) {
    return LowerAscii(a) == LowerAscii(b);
  };
  const Search search{DataFileKind::Soil, "*.Sdb", "Soil_Base", "SoilID"};
  return SearchNamedFile(namedFile, expFile, search, soilId, path) ||
         SearchEditors(EditorList::SoilBase, soilId, equal, path) ||
         SearchFolders(search, soilId, expFile, path);
}

bool LocateWeatherFile(const std::string& stationId, std::string& path,
                       const std::string& expFile, const std::string& namedFile) {
  auto equal = [](const std::string& a, const std::string& b) { return a == b; };
  const Search search{DataFileKind::Weather, "*.Wdb", "Stations", "StationID"};
  return SearchNamedFile(namedFile, expFile, search, stationId, path) ||
         SearchEditors(EditorList::Stations, stationId, equal, path) ||
         SearchFolders(search, stationId, expFile, path);
}

bool LocateCropFile(const std::string& cropMod, const std::string& speciesId, std::string& path,
                    const std::string& expFile) {
  auto equal = [](const std::string& a, const std::string& b) {
    return UpperCase(a) == UpperCase(b);
  };
  const EditorList list = cropMod == "S" ? EditorList::SimpleCrop : EditorList::ComplexSpeciesBase;
  if (SearchEditors(list, speciesId, equal, path)) return true;
  const Search search{DataFileKind::Crop, "*.Cdb",
                      cropMod == "S" ? "Simple_Crop" : "Complex_Cultivar", "SpeciesID"};
  return SearchFolders(search, speciesId, expFile, path);
}

void FindSoilFile(const std::string& soilId, std::string& path, bool& found,
                  const std::string& expFile, const std::string& namedFile) {
  found = LocateSoilFile(soilId, path, expFile, namedFile);
  if (!found) Tell(SoilNotFound(soilId));
}

void FindWeatherFile(const std::string& stationId, std::string& path, bool& found, bool quiet,
                     const std::string& expFile, const std::string& namedFile) {
  found = LocateWeatherFile(stationId, path, expFile, namedFile);
  if (!found && !quiet) Tell(StationNotFound(stationId));
}

void FindCropFile(db::Recordset& plantings, std::string& path, bool& found,
                  const std::string& expFile) {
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
  if (const auto problem = CropSearchProblem(mod, species)) return Tell(*problem);
  found = LocateCropFile(mod, *species, path, expFile);
  if (!found) Tell(CropNotFound(*species));
}

}  // namespace kelvo
