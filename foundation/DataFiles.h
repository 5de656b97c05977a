// Opening data files by kind: the kind from the extension, the refusal of the
// program folder's templates, the version check, and the window that shows
// each file (one per file). The windows live in the Qt layer; this module
// reaches them through DataFileHooks(), a set of callbacks the windows
// install, and keeps the main window's hidden file list as plain state.
#pragma once

#include "platform/db/Connection.h"
#include "platform/db/FileKinds.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kelvo {

// The kinds of data file. Each has its row of db::kKelvoFileKinds (in the
// same order): its extension, the noun messages name it by, its main table.
enum class DataFileKind { Unknown, Experiment, Results, Soil, Crop, Weather };

// The row of db::kKelvoFileKinds of a kind; nullptr for Unknown.
const db::KelvoFileKind* DataFileKindRow(DataFileKind kind);

// The kind by the last three letters of the path: "xdb" Experiment, "rdb"
// Results, "sdb" Soil, "cdb" Crop, "wdb" Weather (letter case ignored);
// anything else Unknown.
DataFileKind DataFileKindOf(const std::string& path);

// The kind by the path's extension: a dot and the three letters of a kind
// at its end ("a.CDB" Crop); Unknown otherwise, also for "aCdb".
DataFileKind DataFileKindOfExtension(const std::string& path);

// "The file '<path>' is not a <noun> file (*<extension>).": the refusal of
// a file chosen as one of `kind` whose name says it is not.
std::string NotOfKindText(const std::string& path, DataFileKind kind);

// The results file beside an experiment file: the path with its last four
// characters replaced by ".Rdb".
std::string ResultsFileOf(const std::string& xdbPath);

// The window a file operation reports its progress in: its caption carries
// the progress texts and is put back at the end. Callers may pass nullptr.
class CallerWindow {
 public:
  virtual ~CallerWindow() = default;
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // Shows the window (brings it up before a long operation).
  virtual void Show() {}
};

// Keeps a window's caption and puts it back when it ends (also by an exception).
class CaptionKeeper {
 public:
  explicit CaptionKeeper(CallerWindow* window);
  ~CaptionKeeper();
  CaptionKeeper(const CaptionKeeper&) = delete;
  CaptionKeeper& operator=(const CaptionKeeper&) = delete;
  void Set(const std::string& caption);

 private:
  CallerWindow* window_;
  std::string kept_;
};

// The list an open editor shows and the finders search: the soil editor's
// Soil_Base rows, the weather editor's listed Stations rows, the crop
// editor's Simple_Crop or Complex_Species_Base rows.
enum class EditorList { SoilBase, Stations, SimpleCrop, ComplexSpeciesBase };

// One open editor as the finders see it: the file its label names and the
// key values of its list in the list's order.
struct OpenEditorList {
  std::string file;               // full path of the editor's database (its file label)
  std::vector<std::string> keys;  // SoilID, StationID or SpeciesID of each listed row
};

// What the windows provide to the file operations. Every callback may be
// left empty: a program without windows then opens no window, finds no open
// editor and uses the default data folders.
struct DataFileWindowHooks {
  // True when a window of the kind shows the file (by its canonical path).
  std::function<bool(DataFileKind, const std::string& canonicalPath)> isShown;
  // Creates the window of the kind with the caption, loads the file into it
  // (its file label) and shows it in normal size; the experiment list puts
  // the focus on its list when that list has entries. True when the window
  // shows the file; false (after its own message) when there is no window
  // for the kind or it could not be made.
  std::function<bool(DataFileKind, const std::string& caption, const std::string& path)> create;
  // Brings the file's window to normal size and gives it the focus.
  std::function<void(DataFileKind, const std::string& canonicalPath)> activate;
  // Positions the soil or weather editor of the file on a soil or station id.
  std::function<void(DataFileKind, const std::string& canonicalPath, const std::string& id)> showId;
  // The open editors that show the list, in the order the windows were opened.
  std::function<std::vector<OpenEditorList>(EditorList)> openEditors;
  // The setup window's live folder for soil, weather or crop files.
  std::function<std::string(DataFileKind)> setupFolder;
  // KELVO.LST was rewritten: the main window refreshes its File menu.
  std::function<void()> recentFilesChanged;
  // An open of the path was refused because the windows hold a file that
  // has since left that name: every window that shows it lets go of it at
  // once (the user is told once) and shows the file at the name when no
  // operation goes on. True when a window held it.
  std::function<bool(const std::string& path)> letGoOfLostFile;
};
DataFileWindowHooks& DataFileHooks();

// Opens a connection to a data file as db::Connection does. When the open is
// refused because a window holds a file that has since left the name (another
// was put there while the window showed it), the windows let go of it
// (letGoOfLostFile) and the name is opened again, once: an operation meets a
// lost file once, and then reads the file at the name.
db::Connection OpenDataConnection(const std::string& connectionText,
                                  db::Connection::Mode mode);

// The main window's hidden folder and file list: a folder, a file-name
// pattern, and the names of the folder's files that match it. Opening a data
// file moves it to the file's folder; the finders read its folder and
// change nothing.
struct HiddenFileList {
  std::string Path;     // the folder listed; at start-up the current folder
  std::string Pattern = "*.*";  // "*" and "?" wildcards, letter case ignored
  // The names (without folder) of the regular files of Path that match the
  // pattern, in alphabetical order; an unreadable folder gives none.
  std::vector<std::string> List() const;
};
HiddenFileList& MainFileList();

// The setup folder of soil, weather or crop files: the hook's text when the
// windows installed one, else the program folder's "Data" subfolder for soil
// and weather when it exists, else the program folder.
std::string SetupFolder(DataFileKind kind);

// The caption of the window that shows a file: "Experiment file: ", "Weather
// file: ", "Soil file: " or "Crop file: " and the lower-cased path.
std::string DataFileCaption(DataFileKind kind, const std::string& path);

// The largest soil, crop or weather file given the quick check as its window
// opens, in bytes: the check reads the whole file (8 MB take 25 to 35 ms
// once the file is in memory, bench_import), and larger files of these kinds
// are opened unchecked. An experiment file, which holds no daily rows, is
// always checked (every public experiment in one file, 0.8 MB: 3 ms).
inline constexpr std::uintmax_t kQuickCheckLargest = 8u << 20;

// Opens a data file by its path: refuses a path without an extension and the
// program folder's templates, checks the version (for an experiment file also
// that of the results file beside it; both must pass), then shows the file in
// the window of its kind. ok is true only when the file is shown. The hidden
// file list moves to the file's folder, also when the file is not shown.
void OpenDataFile(CallerWindow* caller, const std::string& path, bool& ok);

// The window openers: "File not found: " and the path for a missing file;
// else the file's window is created (and the file entered into the recent
// list) or, when it is open, brought back. ok true when the file is shown: a
// file whose window could not be made (no window for its kind, no windows at
// all) is not opened, and does not enter the recent list. Before a window is
// made for it, the file is given SQLite's quick check (an experiment file
// always; a soil, crop or weather file up to kQuickCheckLargest bytes), and
// a damaged file is told at once: "The file '...' is damaged.  What its
// window shows may be incomplete."; its window opens all the same.
void ShowExpFileInForm(const std::string& path, bool& ok);
void ShowStationInForm(const std::string& path, const std::string& stationId, bool& ok);
void ShowSoilInForm(const std::string& path, const std::string& soilId, bool& ok);
void ShowCropFileInForm(const std::string& path, bool& ok);

}  // namespace kelvo
