// Opening data files by kind and the window openers.
#include "foundation/DataFiles.h"

#include "foundation/DataFilesInt.h"
#include "foundation/Paths.h"
#include "foundation/ProgramFiles.h"
#include "foundation/RecentFiles.h"
#include "foundation/Upgrade.h"
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/Failure.h"
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace kelvo {

using datafiles::CanonicalPath;
using datafiles::LowerAscii;

namespace {

constexpr DataFileKind kDataFileKinds[] = {DataFileKind::Experiment, DataFileKind::Results,
                                           DataFileKind::Soil, DataFileKind::Crop,
                                           DataFileKind::Weather};

constexpr bool RowsInKindOrder() {
  constexpr std::string_view extensions[] = {".Xdb", ".Rdb", ".Sdb", ".Cdb", ".Wdb"};
  for (DataFileKind kind : kDataFileKinds)
    if (db::kKelvoFileKinds[static_cast<std::size_t>(kind) - 1].extension !=
        extensions[static_cast<std::size_t>(kind) - 1])
      return false;
  return true;
}
static_assert(RowsInKindOrder(), "the data files' rows of kKelvoFileKinds follow DataFileKind");

// The data file kind of a row of db::kKelvoFileKinds; Unknown for none or
// the row of a kind that is no data file.
DataFileKind KindOfRow(const db::KelvoFileKind* row) {
  for (DataFileKind kind : kDataFileKinds)
    if (row == DataFileKindRow(kind)) return kind;
  return DataFileKind::Unknown;
}

}  // namespace

const db::KelvoFileKind* DataFileKindRow(DataFileKind kind) {
  if (kind == DataFileKind::Unknown) return nullptr;
  return &db::kKelvoFileKinds[static_cast<std::size_t>(kind) - 1];
}

DataFileKind DataFileKindOf(const std::string& path) {
  if (path.size() < 3) return DataFileKind::Unknown;
  return KindOfRow(db::KelvoFileKindOfExtension("." + path.substr(path.size() - 3)));
}

DataFileKind DataFileKindOfExtension(const std::string& path) {
  if (path.size() < 4 || path[path.size() - 4] != '.') return DataFileKind::Unknown;
  return DataFileKindOf(path);
}

std::string NotOfKindText(const std::string& path, DataFileKind kind) {
  const db::KelvoFileKind* row = DataFileKindRow(kind);
  if (!row) return "The file '" + path + "' is not a data file.";
  return "The file '" + path + "' is not a " + row->noun + " file (*" + row->extension + ").";
}

std::string ResultsFileOf(const std::string& xdbPath) {
  if (xdbPath.size() < 4) return xdbPath + ".Rdb";
  return xdbPath.substr(0, xdbPath.size() - 4) + ".Rdb";
}

CaptionKeeper::CaptionKeeper(CallerWindow* window) : window_(window) {
  if (window_) kept_ = window_->Caption();
}

CaptionKeeper::~CaptionKeeper() {
  if (window_) window_->SetCaption(kept_);
}

void CaptionKeeper::Set(const std::string& caption) {
  if (window_) window_->SetCaption(caption);
}

DataFileWindowHooks& DataFileHooks() {
  static DataFileWindowHooks hooks;
  return hooks;
}

db::Connection OpenDataConnection(const std::string& connectionText,
                                  db::Connection::Mode mode) {
  try {
    return db::Connection(connectionText, mode);
  } catch (const db::Error& e) {
    const auto& letGo = DataFileHooks().letGoOfLostFile;
    if (!e.HeldFileLeftItsName() || !letGo || !letGo(db::DataSourceOf(connectionText))) throw;
  }
  return db::Connection(connectionText, mode);
}

namespace {

// "*" any run of characters, "?" one character; letter case ignored.
bool Matches(const std::string& pattern, const std::string& name) {
  std::string p = LowerAscii(pattern), n = LowerAscii(name);
  std::size_t pi = 0, ni = 0, star = std::string::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

std::string StartFolder() {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  return ec ? ProgramFolder() : cwd.string();
}

}  // namespace

std::vector<std::string> HiddenFileList::List() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(Path, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fe;
    if (!it->is_regular_file(fe)) continue;
    std::string name = it->path().filename().string();
    if (Matches(Pattern, name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

HiddenFileList& MainFileList() {
  static HiddenFileList list{StartFolder()};
  return list;
}

std::string SetupFolder(DataFileKind kind) {
  const auto& hooks = DataFileHooks();
  if (hooks.setupFolder) return hooks.setupFolder(kind);
  std::string program = ProgramFolder();
  if (kind == DataFileKind::Soil || kind == DataFileKind::Weather) {
    std::string data = JoinPath(program, "Data");
    if (DirExists(data)) return data;
  }
  return program;
}

std::string DataFileCaption(DataFileKind kind, const std::string& path) {
  const char* text = "";
  switch (kind) {
    case DataFileKind::Experiment: text = "Experiment file: "; break;
    case DataFileKind::Weather: text = "Weather file: "; break;
    case DataFileKind::Soil: text = "Soil file: "; break;
    case DataFileKind::Crop: text = "Crop file: "; break;
    default: break;
  }
  return text + LowerAscii(path);
}

namespace {

void Warn(const std::string& text) { ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Exclamation); }

// A file damaged inside (a page of a table or an index) may still open, its
// window showing too little or nothing; it is checked as its window opens
// and the user told at once. Only the windows come here, never a run.
void TellIfDamaged(DataFileKind kind, const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (kind != DataFileKind::Experiment && (ec || size > kQuickCheckLargest)) return;
  try {
    db::Connection conn(path, db::Connection::Mode::ReadOnly);
    db::QuickCheck(conn);
  } catch (const db::Error& e) {
    // A file that cannot be read at all, or is in use, is told by the
    // window's own reading of it, in the words of what it was reading.
    if (e.cause() == db::Cause::Damaged)
      Warn(db::FailureText("", e) + "  What its window shows may be incomplete.");
  }
}

// The shape the four window openers share; id is used by the soil and
// weather editors only.
void ShowInForm(DataFileKind kind, const std::string& path, const std::string* id, bool& ok) {
  ok = false;
  if (!FileExists(path)) {
    Warn("File not found: " + path);
    return;
  }
  const auto& hooks = DataFileHooks();
  std::string canonical = CanonicalPath(path);
  bool shown = hooks.isShown && hooks.isShown(kind, canonical);
  if (!shown) {
    TellIfDamaged(kind, path);
    if (!hooks.create || !hooks.create(kind, DataFileCaption(kind, path), path)) return;
    if (id && !id->empty() && hooks.showId) hooks.showId(kind, canonical, *id);
    AddRecentFile(path);
  } else {
    if (kind == DataFileKind::Experiment || kind == DataFileKind::Crop)
      ui::MsgBox("The selected file is already open.", ui::Buttons::OK, ui::Icon::Information);
    if (hooks.activate) hooks.activate(kind, canonical);
    // Without an id the window stays on the row it shows.
    if (id && !id->empty() && hooks.showId) hooks.showId(kind, canonical, *id);
  }
  ok = true;
}

// Points the hidden file list at the folder of the file (a path with a folder).
void FollowFile(const std::string& path) {
  std::size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos) return;
  MainFileList().Path = cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
}

}  // namespace

void ShowExpFileInForm(const std::string& path, bool& ok) {
  ShowInForm(DataFileKind::Experiment, path, nullptr, ok);
}

void ShowStationInForm(const std::string& path, const std::string& stationId, bool& ok) {
  ShowInForm(DataFileKind::Weather, path, &stationId, ok);
}

void ShowSoilInForm(const std::string& path, const std::string& soilId, bool& ok) {
  ShowInForm(DataFileKind::Soil, path, &soilId, ok);
}

void ShowCropFileInForm(const std::string& path, bool& ok) {
  ShowInForm(DataFileKind::Crop, path, nullptr, ok);
}

void OpenDataFile(CallerWindow* caller, const std::string& path, bool& ok) {
  ui::BusyPointer busy;
  ok = false;
  if (path.size() < 4) {
    ui::SetBusyPointer(false);
    Warn("File extension not recognized.");
    return;
  }
  if (path.find('.') == std::string::npos) {
    ui::SetBusyPointer(false);
    Warn("File must have a valid extension.");
    return;
  }
  std::string ext = LowerAscii(path.substr(path.size() - 3));
  // The program's own files are no user's data, whatever name reaches them;
  // nor is an experiment file whose results file beside it is one of them
  // (its runs would write there). Told before the version check asks
  // anything. A recent-list entry of one of the program's files is no file
  // to offer again; a user's experiment file stays on the list (its results
  // file may be put right).
  const std::string own = OwnFileOpenRefusal(path);
  std::string refusal = own;
  if (refusal.empty() && ext == "xdb") refusal = OwnFileOpenRefusal(ResultsFileOf(path));
  if (!refusal.empty()) {
    ui::SetBusyPointer(false);
    if (!own.empty()) DropRecentFile(path);
    Warn(refusal);
    return;
  }

  // A missing file of a known kind is named before its version is read.
  if (DataFileKindOf(path) != DataFileKind::Unknown && !FileExists(path)) {
    ui::SetBusyPointer(false);
    Warn("File not found: " + path);
    FollowFile(path);
    return;
  }

  // The experiment file and the results file beside it must both pass.
  CheckFileVersion(caller, path, ok);
  if (ext == "xdb") {
    std::string rdb = ResultsFileOf(path);
    if (FileExists(rdb)) {
      bool rdbOk = false;
      CheckFileVersion(caller, rdb, rdbOk);
      ok = ok && rdbOk;
    }
  }

  if (ok) {
    switch (DataFileKindOf(path)) {
      case DataFileKind::Experiment: ShowExpFileInForm(path, ok); break;
      case DataFileKind::Weather: ShowStationInForm(path, "", ok); break;
      case DataFileKind::Soil: ShowSoilInForm(path, "", ok); break;
      case DataFileKind::Crop: ShowCropFileInForm(path, ok); break;
      default:
        ok = false;
        ui::SetBusyPointer(false);
        Warn("File type not recognized: " + path);
        return;
    }
  }
  FollowFile(path);
}

}  // namespace kelvo
